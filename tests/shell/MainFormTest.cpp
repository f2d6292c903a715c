/*
 * Checks the main window without a real catalogue: its dock panels, the saving and restoring of
 * its position and layouts, the auto-open at the start, and closing. Most restart tests let one
 * window go out of scope, which writes its state, and then build another that reads it from the
 * registry or the ini file. The dock layout returns in the window's constructor, while toolbars
 * must be added first and then placed by ApplySavedBarLayout. The globals MainForm and Config live
 * with the window, so settings can be changed only while one exists, whereas program parameters
 * are set before it.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>

#include "window/BarLayout.h"
#include "window/DatabaseCommands.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"

namespace {

using MainFormTest = ShellTest;

// The toolbars the menu building would add, named as toolbars of the definition are.
QToolBar *AddBar(TMainForm &form, const char *name)
{
    QToolBar *bar = form.addToolBar(QString::fromLatin1(name));
    // Each window gets new toolbar objects, so a saved place can be found again only by a name
    // that stays the same.
    bar->setObjectName(QString::fromLatin1(name));
    return bar;
}

void ShowAndWait(TMainForm &form)
{
    form.show();
    // The tests go on only when the window is really on screen, since sizes and positions before
    // that are not yet final.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
}

TEST_F(MainFormTest, BuildsTheTenDockPanelsAsDesigned)
{
    // Held by pointer so that the window can be destroyed in the middle of the test and the
    // globals checked afterwards.
    auto form = std::make_unique<TMainForm>();
    EXPECT_EQ(MainForm, form.get());
    EXPECT_EQ(form->objectName(), QStringLiteral("MainForm"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orvena"));
    ASSERT_NE(form->StatusBar, nullptr);
    EXPECT_EQ(form->statusBar(), form->StatusBar);
    EXPECT_EQ(form->StatusBar->objectName(), QStringLiteral("StatusBar"));
    EXPECT_NE(Config, nullptr);

    struct Row
    {
        QDockWidget *Dock;
        const char *Name;
        const char *Title;
        Qt::DockWidgetArea Area;
    };
    const Row rows[] = {
        {form->dxPanelExplorer, "dxPanelExplorer", "Datenbank", Qt::LeftDockWidgetArea},
        {form->dxPanelSystem, "dxPanelSystem", "System", Qt::LeftDockWidgetArea},
        {form->dxPanelBrowser, "dxPanelBrowser", "Bilder", Qt::RightDockWidgetArea},
        {form->dxPanelPreview, "dxPanelPreview", "Vorschau", Qt::RightDockWidgetArea},
        {form->dxPanelEXIFData, "dxPanelEXIFData", "Exif-Daten", Qt::RightDockWidgetArea},
        {form->dxPanelProperties, "dxPanelProperties", "Eigenschaften", Qt::RightDockWidgetArea},
        {form->dxPanelFilter, "dxPanelFilter", "Filter", Qt::RightDockWidgetArea},
        {form->dxPanelDescription, "dxPanelDescription", "Beschreibung", Qt::RightDockWidgetArea},
        {form->dxPanelAssignment, "dxPanelAssignment", "Zuordnung", Qt::RightDockWidgetArea},
        {form->dxPanelTechnicalInfo, "dxPanelTechnicalInfo", "Technische Info", Qt::RightDockWidgetArea},
    };
    // Guards against a panel missing from the table below, which by itself would only check those
    // it lists.
    EXPECT_EQ(form->findChildren<QDockWidget *>().size(), 10);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_NE(row.Dock, nullptr);
        EXPECT_EQ(row.Dock->objectName(), QString::fromLatin1(row.Name));
        EXPECT_EQ(row.Dock->windowTitle(), QString::fromUtf8(row.Title));
        EXPECT_EQ(form->dockWidgetArea(row.Dock), row.Area);
        EXPECT_NE(row.Dock->widget(), nullptr) << "each panel hosts its docked form";
    }
    // The seven information panels share one tab container; browser and explorers stand alone.
    const QList<QDockWidget *> tabs = form->tabifiedDockWidgets(form->dxPanelPreview);
    EXPECT_EQ(tabs.size(), 6);
    for (int i = 4; i < 10; ++i)
        EXPECT_TRUE(tabs.contains(rows[i].Dock)) << rows[i].Name;
    EXPECT_TRUE(form->tabifiedDockWidgets(form->dxPanelBrowser).isEmpty());
    EXPECT_TRUE(form->tabifiedDockWidgets(form->dxPanelExplorer).isEmpty());

    form.reset();
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(Config, nullptr) << "the settings live as long as the main window";
}

// The explorer's share of the width is kept when the window grows or shrinks, and a drag of
// the separator sets a new share.
TEST_F(MainFormTest, TheTreeKeepsItsShareOfTheWidthThroughResizes)
{
    TMainForm form;
    form.resize(1024, 700);
    ShowAndWait(form);
    // The layout follows a resize only when events run, hence the short wait. The width is checked
    // because the window system may refuse a size, and the share would then be measured at another
    // width.
    const auto settle = [&](int width) {
        form.resize(width, 700);
        QTest::qWait(50);
        ASSERT_EQ(form.width(), width);
    };
    const auto share = [&] { return double(form.dxPanelExplorer->width()) / form.width(); };
    settle(1024);
    const double designed = share();
    // 260 of 1024 is about 0.25. At 1600 the same share is about 406 pixels and at 900 about 229,
    // so a tree of fixed width would miss the tolerance at 1600.
    EXPECT_NEAR(designed, 260.0 / 1024.0, 0.03);
    settle(1600);
    EXPECT_NEAR(share(), designed, 0.02) << "the tree grew by far more than its share";
    settle(900);
    EXPECT_NEAR(share(), designed, 0.02);

    // The window is 900 wide here and the two sizes add up to that, so the share becomes about
    // 0.44, well above the 0.35 asked for below. At 1400 the tree must then be about 620 wide.
    form.resizeDocks({form.dxPanelExplorer, form.dxPanelBrowser}, {400, 500}, Qt::Horizontal); // the user's drag
    QTest::qWait(50);
    const double dragged = share();
    EXPECT_GT(dragged, designed + 0.1);
    settle(1400);
    EXPECT_NEAR(share(), dragged, 0.02);
}

TEST_F(MainFormTest, EndSavesPositionAndLayoutsAndTheNextStartRestoresThem)
{
    const QRect placed(40, 30, 700, 500);
    QPoint framePosition;
    {
        TMainForm first;
        AddBar(first, "Standard");
        QToolBar *pictures = AddBar(first, "Bilder");
        first.ApplySavedBarLayout();
        ShowAndWait(first);
        first.setGeometry(placed);
        first.addDockWidget(Qt::LeftDockWidgetArea, first.dxPanelFilter);
        first.addToolBar(Qt::LeftToolBarArea, pictures);
        // pos() includes the window frame and geometry() does not; the two differ wherever the
        // window system draws a frame.
        framePosition = first.pos();
        first.close();
    }
    const ZRegistryStore registry = Registry();
    EXPECT_TRUE(registry.ValueExists(LayoutKeyPath, QStringLiteral("DockLayout")));
    EXPECT_TRUE(registry.ValueExists(MenuKeyPath + QStringLiteral("factory"), QStringLiteral("BarLayout")));

    TMainForm second;
    // The dock layout is back as soon as the window exists, before any toolbar.
    EXPECT_EQ(second.dockWidgetArea(second.dxPanelFilter), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(second.tabifiedDockWidgets(second.dxPanelPreview).contains(second.dxPanelFilter));
    // The position is stored as the frame's, the size as the client's.
    EXPECT_EQ(second.pos(), framePosition);
    EXPECT_EQ(second.size(), placed.size());
    ShowAndWait(second);
    EXPECT_EQ(second.pos(), framePosition);
    EXPECT_EQ(second.geometry(), placed);

    AddBar(second, "Standard");
    QToolBar *pictures = AddBar(second, "Bilder");
    // Called after both toolbars exist, as it can only move those already in the window.
    second.ApplySavedBarLayout();
    EXPECT_EQ(second.toolBarArea(pictures), Qt::LeftToolBarArea);

    // The factory layouts are what the window had before the saved ones came back.
    ASSERT_TRUE(RestoreToolBarLayout(&second, second.FactoryBarLayout));
    EXPECT_EQ(second.toolBarArea(pictures), Qt::TopToolBarArea);
    ASSERT_TRUE(second.restoreState(second.FactoryDockLayout));
    EXPECT_EQ(second.dockWidgetArea(second.dxPanelFilter), Qt::RightDockWidgetArea);
    EXPECT_TRUE(second.tabifiedDockWidgets(second.dxPanelPreview).contains(second.dxPanelFilter));
}

TEST_F(MainFormTest, TheStoredLayoutComesBackUnchangedOverThreeRestarts)
{
    struct ZSizes
    {
        QSize Window;
        int Explorer, Browser, System, Preview;
        bool operator==(const ZSizes &) const = default;
    };
    const auto measure = [](const TMainForm &form) {
        return ZSizes{form.size(), form.dxPanelExplorer->width(), form.dxPanelBrowser->width(),
                      form.dxPanelSystem->height(), form.dxPanelPreview->height()};
    };
    const auto print = [](const ZSizes &s) {
        return QStringLiteral("window %1x%2 explorer %3 browser %4 system %5 preview %6")
            .arg(s.Window.width()).arg(s.Window.height()).arg(s.Explorer).arg(s.Browser).arg(s.System).arg(s.Preview)
            .toStdString();
    };
    // Outlives the first window and is not changed afterwards, so all three restarts are compared
    // with the same sizes.
    ZSizes left;
    {
        TMainForm first;
        AddBar(first, "Standard");
        first.ApplySavedBarLayout();
        first.resize(1500, 900);
        ShowAndWait(first);
        // The user's drag of both separators.
        const ZSizes factory = measure(first);
        // The two widths add up to the window's 1500.
        first.resizeDocks({first.dxPanelExplorer, first.dxPanelBrowser}, {330, 1170}, Qt::Horizontal);
        first.resizeDocks({first.dxPanelBrowser, first.dxPanelPreview}, {500, 300}, Qt::Vertical);
        // Without this wait the undragged sizes could be taken as the ones to restore, and the
        // test would prove nothing about a drag.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(measure(first) == factory); }))
            << "the drag did not reach the docks: " << print(measure(first));
        left = measure(first);
        first.close();
    }
    // Each round saves on closing what it has just restored, so an error of a few pixels per start
    // would add up and show by the third.
    for (int start = 1; start <= 3; ++start) {
        TMainForm next;
        AddBar(next, "Standard");
        next.ApplySavedBarLayout();
        // A maximised window is first laid out at its normal size and only then made large.
        next.resize(1000, 700);
        ShowAndWait(next);
        // The layout at the normal size must be done before the window grows, as on a desktop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        next.resize(left.Window);
        // The sizes may take a few events to settle; a failure shows the last ones.
        (void)QTest::qWaitFor([&] { return measure(next) == left; });
        const ZSizes now = measure(next);
        EXPECT_EQ(now, left) << "start " << start << ": " << print(now) << " instead of " << print(left);
        next.close();
    }
}

TEST_F(MainFormTest, EveryMenuDefinitionKeepsItsOwnBarLayout)
{
    // MenuId picks the registry entry a layout is kept under, so it is set before
    // ApplySavedBarLayout.
    struct Row
    {
        const char *MenuId;
        Qt::ToolBarArea Area;
    };
    const Row rows[] = {{"factory", Qt::LeftToolBarArea}, {"admin", Qt::RightToolBarArea}};
    for (const Row &row : rows) {
        TMainForm form;
        form.MenuId = QString::fromLatin1(row.MenuId);
        QToolBar *bar = AddBar(form, "Standard");
        form.ApplySavedBarLayout();
        // For "admin" this also proves the separation: the layout of "factory" has already been
        // saved on the left by then, yet the bar stays at the top.
        EXPECT_EQ(form.toolBarArea(bar), Qt::TopToolBarArea) << row.MenuId << ": nothing saved yet";
        // The window is neither shown nor closed here; its destruction at the end of the round is
        // what saves the layout.
        form.addToolBar(row.Area, bar);
    }
    // A second loop, so that both layouts have been written before either is read back; had they
    // shared an entry, "factory" would come back on the right.
    for (const Row &row : rows) {
        TMainForm form;
        form.MenuId = QString::fromLatin1(row.MenuId);
        QToolBar *bar = AddBar(form, "Standard");
        form.ApplySavedBarLayout();
        EXPECT_EQ(form.toolBarArea(bar), row.Area) << row.MenuId;
    }
}

TEST_F(MainFormTest, UnreadableSavedLayoutsLeaveTheDesignedAndBuiltOnes)
{
    ZRegistryStore registry = Registry();
    // Written before the window is made, because the constructor already reads the dock layout.
    ASSERT_TRUE(registry.WriteBinary(LayoutKeyPath, QStringLiteral("DockLayout"), QByteArray("not a layout")));
    // The length is given because the bytes contain zeros, at the first of which a plain C string
    // would end.
    ASSERT_TRUE(registry.WriteBinary(MenuKeyPath + QStringLiteral("factory"), QStringLiteral("BarLayout"),
                                     QByteArray("\x4f\x42\x4c\x31\x00\x00\x00\x07", 8)));

    TMainForm form;
    EXPECT_EQ(form.dockWidgetArea(form.dxPanelExplorer), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(form.tabifiedDockWidgets(form.dxPanelPreview).contains(form.dxPanelFilter));
    QToolBar *bar = AddBar(form, "Standard");
    form.ApplySavedBarLayout();
    EXPECT_EQ(form.toolBarArea(bar), Qt::TopToolBarArea);
    // isHidden() rather than isVisible(): the window itself is not shown, so no bar in it would
    // count as visible.
    EXPECT_FALSE(bar->isHidden());
}

TEST_F(MainFormTest, LayoutsGoToTheRegistryAlsoWhenTheSettingsUseAnIniFile)
{
    // Set before the window, which chooses the place of its settings when it is made.
    ProgramParameters.UseIniFile = true;
    ProgramParameters.IniFileName = ConfigPath(QStringLiteral("orvena.ini"));
    {
        // The window has to be gone before the checks, since its destruction writes the layouts
        // and the position.
        TMainForm form;
        AddBar(form, "Standard");
        form.ApplySavedBarLayout();
        ShowAndWait(form);
        form.setGeometry(QRect(10, 20, 600, 400));
    }
    const ZRegistryStore registry = Registry();
    EXPECT_TRUE(registry.ValueExists(LayoutKeyPath, QStringLiteral("DockLayout")));
    EXPECT_TRUE(registry.ValueExists(MenuKeyPath + QStringLiteral("factory"), QStringLiteral("BarLayout")));

    // The window position is a setting like any other and went to the ini file.
    QFile ini(ProgramParameters.IniFileName);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("[MainForm]")) << text.constData();
    EXPECT_TRUE(text.contains("Position=")) << text.constData();
}

TEST_F(MainFormTest, AutoOpenTimerRunsOnceAfterTheFirstShow)
{
    TMainForm form;
    ASSERT_NE(form.AutoOpenTimer, nullptr);
    EXPECT_EQ(form.AutoOpenTimer->objectName(), QStringLiteral("AutoOpenTimer"));
    EXPECT_EQ(form.AutoOpenTimer->interval(), 100);
    EXPECT_FALSE(form.AutoOpenTimer->isActive()) << "disabled until the window is on screen";
    EXPECT_TRUE(Starting);

    // Connected before the show, so that the first timeout cannot be missed.
    QSignalSpy fired(form.AutoOpenTimer, &QTimer::timeout);
    ShowAndWait(form);
    EXPECT_TRUE(form.AutoOpenTimer->isActive());
    // The form's own handler hangs on the same signal and has run by the time wait() returns, so
    // Starting can be checked at once.
    ASSERT_TRUE(fired.wait());
    EXPECT_FALSE(Starting);
    EXPECT_FALSE(form.AutoOpenTimer->isActive()) << "the timer runs once";

    // Showing again must not start the timer a second time, or a hidden and reshown window would
    // open a catalogue again.
    form.hide();
    ShowAndWait(form);
    EXPECT_FALSE(form.AutoOpenTimer->isActive()) << "only the first show starts it";
    EXPECT_EQ(fired.size(), 1);
}

TEST_F(MainFormTest, AutoOpenTakesTheStartFileBeforeTheRememberedDatabase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString startFile = dir.filePath(QStringLiteral("start.fdb"));
    const QString lastFile = dir.filePath(QStringLiteral("last.fdb"));
    const QString deletedFile = dir.filePath(QStringLiteral("deleted.fdb"));
    // Empty files will do: the choice of the name asks only whether a file is there, not whether
    // it is a catalogue.
    for (const QString &path : {startFile, lastFile}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Row
    {
        const char *Name;
        QString StartFile;
        bool Remember;
        QString LastDataBase;
        QString Expected;
    };
    // A start file wins whatever the setting says. Without one, the remembered name counts only if
    // remembering is on and it names an existing file; a missing name, a deleted file or a folder
    // gives an empty result.
    const Row rows[] = {
        {"start file, remembering off", startFile, false, lastFile, startFile},
        {"start file wins over the remembered one", startFile, true, lastFile, startFile},
        {"remembered database", QString(), true, lastFile, lastFile},
        {"remembered database deleted", QString(), true, deletedFile, QString()},
        {"remembering off", QString(), false, lastFile, QString()},
        {"nothing remembered", QString(), true, QString(), QString()},
        {"remembered name is a folder", QString(), true, dir.path(), QString()},
    };
    // One window serves all rows, as the parameters and settings are read anew on each call.
    TMainForm form;
    for (const Row &row : rows) {
        ProgramParameters.StartFile = row.StartFile;
        Config->SetRememberLastDataBase(row.Remember);
        Config->SetDataBase(row.LastDataBase);
        EXPECT_EQ(form.AutoOpenFileName(), row.Expected) << row.Name;
    }
}

// Records what the auto-open asks of the controller and whether the start was still on then.
class ZRecordingCommands : public ZDatabaseCommands
{
public:
    void NewDatabase() override {}
    void OpenDatabase() override {}
    void OpenDatabaseFile(const QString &fileName, bool) override
    {
        Opened.append(fileName);
        // Sampled during the call, because afterwards Starting is false in any case and the order
        // could not be told.
        StartingDuringOpen = Starting;
    }
    void CloseDatabase(bool) override {}
    QStringList Opened;
    bool StartingDuringOpen = false;
};

TEST_F(MainFormTest, AutoOpenReportsARejectedStartFileAndEndsTheStartAfterTheOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lastFile = dir.filePath(QStringLiteral("last.fdb"));
    // The temporary object creates the file and closes it again at the end of the statement. The
    // file must exist, or the remembered name would be passed over.
    QFile(lastFile).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath(QStringLiteral("gibt-es-nicht.fdb"));
    ProgramParameters.RejectedStartFile = missing;

    ZScriptedPrompter prompter;
    // Declared before the window, so it outlives the pointer the window holds to it.
    ZRecordingCommands commands;
    TMainForm form; // makes the settings object
    Config->SetRememberLastDataBase(true);
    Config->SetDataBase(lastFile);
    form.SetDatabaseCommands(&commands);
    QSignalSpy fired(form.AutoOpenTimer, &QTimer::timeout);
    ShowAndWait(form);
    ASSERT_TRUE(fired.wait());

    // Said in German with the path, then the remembered catalogue opens as before.
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages().first().Kind, ZMessageKind::Error);
    EXPECT_TRUE(prompter.Messages().first().Text.contains(QDir::toNativeSeparators(missing)));
    EXPECT_TRUE(prompter.Messages().first().Text.contains(QStringLiteral("gibt es nicht")));
    EXPECT_EQ(commands.Opened, QStringList{lastFile});
    EXPECT_TRUE(commands.StartingDuringOpen) << "the open is still part of the start";
    EXPECT_FALSE(Starting);
    form.SetDatabaseCommands(nullptr);
}

TEST_F(MainFormTest, ClosingIsAlwaysAllowedAndSetsClosing)
{
    TMainForm form;
    ShowAndWait(form);
    EXPECT_FALSE(Closing);
    // close() returns true only if the window accepted the closing.
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(Closing);
    EXPECT_FALSE(form.isVisible());
}

// Under Fusion the docks keep the images of their title buttons in a style of their own, which
// must paint each title bar, with its float and close buttons, pixel for pixel as the
// application's style does: the user sees no difference.
TEST_F(MainFormTest, TheDocksTitleBarsLookAsTheApplicationStylePaintsThem)
{
    if (QApplication::style()->name() != QLatin1String("fusion"))
        GTEST_SKIP() << "the docks keep their own style only under Fusion";
    TMainForm form;
    ShowAndWait(form);
    // Takes the top 40 pixels, which hold the title bar, and the icons of both buttons. A button
    // that is not found gives a null image, so that the list keeps its length.
    const auto look = [](QDockWidget *dock) {
        QList<QImage> images{dock->grab(QRect(0, 0, dock->width(), 40)).toImage()};
        for (const char *name : {"qt_dockwidget_floatbutton", "qt_dockwidget_closebutton"}) {
            auto *button = dock->findChild<QAbstractButton *>(QLatin1String(name));
            images.append(button ? button->icon().pixmap(16).toImage() : QImage());
        }
        return images;
    };
    for (QDockWidget *dock : {form.dxPanelExplorer, form.dxPanelBrowser, form.dxPanelPreview}) {
        SCOPED_TRACE(dock->objectName().toStdString());
        // If the dock already had the application's style, the comparison would set that style
        // against itself and always pass.
        ASSERT_NE(dock->style(), QApplication::style());
        const QList<QImage> own = look(dock);
        // Without a style of its own the dock falls back to the application's. The first images
        // have to be taken before this, as the dock's own style is then no longer in use.
        dock->setStyle(nullptr);
        ASSERT_EQ(dock->style(), QApplication::style());
        const QList<QImage> application = look(dock);
        ASSERT_EQ(own.size(), application.size());
        for (qsizetype i = 0; i < own.size(); ++i) {
            // Two missing buttons would give two null images that compare equal, so each image
            // must first be shown to exist.
            EXPECT_FALSE(own[i].isNull()) << i;
            EXPECT_EQ(own[i], application[i]) << i;
        }
    }
}

} // namespace
