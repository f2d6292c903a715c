/*
 * Drives the main window's status bar and its docked panels, and reads back what they show, paint
 * or receive. Status changes go in through SetStatus as a kind and a text, or come from a real
 * database running a transaction and a statement; event filters catch the paints that happen
 * during the call. Pictures and files go in through the form's panel methods and arrive at fake
 * panels that log each call. The tests build their own form on the shell fixture, and within a
 * test the steps build on the state left by earlier ones.
 */
#include <QDockWidget>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QWindow>
#include <memory>

#include "FirebirdTestEnv.h"
#include "panels/PanelHandOver.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "database/DataBase.h"

namespace {

using StatusPanelsTest = ShellTest;

TEST_F(StatusPanelsTest, StatusTextAndLightsFollowTheirKinds)
{
    TMainForm form;
    TOrvenaStatusBar &bar = *form.StatusBar;
    struct Row
    {
        const char *Name;
        int Kind;
        const char *Text;
        // Expected state of the light after the call, not an input.
        bool Transaction;
        bool Statement;
        // Expected text after the call; it stays "12 Bilder" through the rows of kinds 1 and 2,
        // because only kind 0 writes it.
        const char *StatusText;
    };
    // Each row runs on the state the row before left.
    const Row rows[] = {
        {"status text", 0, "12 Bilder", false, false, "12 Bilder"},
        {"transaction begins", 1, "TA", true, false, "12 Bilder"},
        {"statement starts", 2, "IN", true, true, "12 Bilder"},
        {"lower case changes nothing", 2, "out", true, true, "12 Bilder"},
        {"another text changes nothing", 2, "TA", true, true, "12 Bilder"},
        {"statement ends", 2, "OUT", true, false, "12 Bilder"},
        {"transaction ends", 1, "", false, false, "12 Bilder"},
        {"any text lights the transaction", 1, "x", true, false, "12 Bilder"},
        {"empty text clears", 0, "", true, false, ""},
        {"unknown kind", 7, "IN", true, false, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        // Kind 1 lights the transaction for any non-empty text, while kind 2 obeys only the exact
        // words "IN" and "OUT". So "out" after "IN" leaves the statement light on, and "x" under
        // kind 1 switches the transaction light on. Kind 7 changes nothing.
        form.SetStatus(row.Kind, QString::fromLatin1(row.Text));
        EXPECT_EQ(bar.TransactionLight->IsOn(), row.Transaction);
        EXPECT_EQ(bar.StatementLight->IsOn(), row.Statement);
        EXPECT_EQ(bar.StatusText->text(), QString::fromLatin1(row.StatusText));
    }
    // Gives the closing something to reset: the transaction light is still on from the row with
    // "x", and these two calls add the statement light and a text.
    form.SetStatus(2, QStringLiteral("IN"));
    form.SetStatus(0, QStringLiteral("Suche"));
    form.CloseDatabase();
    EXPECT_FALSE(bar.TransactionLight->IsOn()) << "closing resets the status bar";
    EXPECT_FALSE(bar.StatementLight->IsOn());
    EXPECT_TRUE(bar.StatusText->text().isEmpty());
}

TEST_F(StatusPanelsTest, StatusBarHasItsFivePanelsInOrder)
{
    TMainForm form;
    TOrvenaStatusBar &bar = *form.StatusBar;
    // The positions and widths compared below need a window that has been laid out, so the form is
    // shown first.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QWidget *panels[] = {bar.TransactionLight, bar.StatementLight, bar.StatusText, bar.KeyboardState, bar.FreeText};
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(panels[i - 1]->geometry().x(), panels[i]->geometry().x()) << i;
    // A light has one exact width, while the text panel only has a lower bound.
    EXPECT_EQ(bar.TransactionLight->width(), 25);
    EXPECT_GE(bar.StatusText->width(), 150);
    QStringList keys;
    // The labels come in the order they were added as children, so the list checks that order and
    // not their place on the screen.
    for (const QLabel *label : bar.KeyboardState->findChildren<QLabel *>())
        keys.append(label->text());
    EXPECT_EQ(keys, QStringList({QStringLiteral("CAPS"), QStringLiteral("NUM"), QStringLiteral("SCRL"), QStringLiteral("INS")}));

    // The insert key switches between insert and overwrite, counted once per key press.
    QTest::keyClick(form.windowHandle(), Qt::Key_Insert);
    // A key counted twice on its way through the window would already be back at insert here.
    EXPECT_TRUE(bar.KeyboardState->Overwrite());
    // The last label is the insert one, as the list above established.
    EXPECT_TRUE(bar.KeyboardState->findChildren<QLabel *>().last()->text() == QStringLiteral("OVR"));
    QTest::keyClick(form.windowHandle(), Qt::Key_Insert);
    EXPECT_FALSE(bar.KeyboardState->Overwrite());
}

// The lights are fed by the database layer itself: a transaction on a real catalogue file, and
// a statement during which the statement light has to be painted at once.
TEST_F(StatusPanelsTest, DatabaseActivityDrivesTheLights)
{
    const QString engine = FirebirdTestFolder();
    ASSERT_FALSE(engine.isEmpty());
    SetEmbeddedFirebirdFolder(engine);
    ZConnectParams params;
    params.Database = NewTestDatabasePath(QStringLiteral("lights"));
    params.User = QStringLiteral("sysdba");
    // Declared before the form, so it is destroyed after it.
    ZDataBase database;
    database.SetDatabaseFileName(params.Database);
    database.AttachBackend(CreateFirebirdDatabase(params), true);

    TMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ZStatusLight *statement = form.StatusBar->StatementLight;
    struct PaintProbe : QObject
    {
        QList<bool> Painted;
        ZStatusLight *Light = nullptr;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The filter runs before the light handles the event, so it notes the state about to
            // be painted. Returning false lets the painting go on.
            if (event->type() == QEvent::Paint)
                Painted.append(Light->IsOn());
            return false;
        }
    } probe;
    // Has to be set before the filter is installed, since the filter reads the light through this
    // pointer.
    probe.Light = statement;
    statement->installEventFilter(&probe);

    database.BeginTransaction();
    EXPECT_TRUE(form.StatusBar->TransactionLight->IsOn());
    database.ExecSql(QStringLiteral("create table probe (a integer)"));
    // The light is off again once ExecSql returns, so a paint put off until later would have noted
    // false. A true in the list can only come from a paint while the statement ran.
    EXPECT_TRUE(probe.Painted.contains(true)) << "painted while the statement ran";
    EXPECT_FALSE(statement->IsOn());
    database.CommitTransaction();
    EXPECT_FALSE(form.StatusBar->TransactionLight->IsOn());
    statement->removeEventFilter(&probe);
    database.CloseBackend();
}

// Every statement switches the statement light on and off: what is painted at once is the
// panel that changed, and a status that stays as it is paints nothing.
TEST_F(StatusPanelsTest, AStatusChangePaintsOnlyItsPanel)
{
    TMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TOrvenaStatusBar &bar = *form.StatusBar;
    struct PaintCounter : QObject
    {
        // Paint events per watched object; value() gives 0 for an object that has no entry.
        QHash<QObject *, int> Paints;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++Paints[watched];
            return false;
        }
    } counter;
    QWidget *const panels[] = {bar.TransactionLight, bar.StatementLight, bar.StatusText, bar.KeyboardState, bar.FreeText};
    bar.installEventFilter(&counter);
    for (QWidget *panel : panels)
        panel->installEventFilter(&counter);
    struct Row
    {
        const char *Name;
        int Kind;
        const char *Text;
        // The one panel expected to paint during the call.
        QWidget *Painted; // nullptr: nothing
    };
    // Changes are followed by the same call again, which must paint nothing. The order matters:
    // "IN" counts as a change only while the light is off.
    const Row rows[] = {
        {"statement starts", 2, "IN", bar.StatementLight},
        {"statement light already on", 2, "IN", nullptr},
        {"statement ends", 2, "OUT", bar.StatementLight},
        {"statement light already off", 2, "OUT", nullptr},
        {"transaction begins", 1, "TA", bar.TransactionLight},
        {"transaction light already on", 1, "TA", nullptr},
        {"status text", 0, "3 Bilder", bar.StatusText},
        {"the same status text", 0, "3 Bilder", nullptr},
        {"unknown kind", 7, "IN", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        // Works off paints still waiting from the showing or the row before, and the clearing then
        // drops them from the count. No events are processed after SetStatus, so an update that
        // was merely scheduled would count as 0 and fail the row.
        QCoreApplication::processEvents();
        counter.Paints.clear();
        form.SetStatus(row.Kind, QString::fromLatin1(row.Text));
        // The bar behind a lamp may paint its part of it; with nothing changed it paints nothing.
        if (!row.Painted) {
            EXPECT_EQ(counter.Paints.value(&bar), 0);
        }
        for (QWidget *panel : panels)
            EXPECT_EQ(counter.Paints.value(panel), panel == row.Painted ? 1 : 0) << panel->metaObject()->className();
    }
    bar.removeEventFilter(&counter);
    for (QWidget *panel : panels)
        panel->removeEventFilter(&counter);
}

// Logs each call as a short text, in order. Take hands the log over and leaves it empty, so a
// check sees only the calls since the last Take.
class FakePanel : public ZDockPanelTarget
{
public:
    void SetDockPicture(const std::shared_ptr<ZBild> &picture) override { Calls.append(picture ? QStringLiteral("picture") : QStringLiteral("none")); }
    void SetDockFile(const QString &path) override { Calls.append(QStringLiteral("file ") + path); }
    void ResetDockWindow() override { Calls.append(QStringLiteral("reset")); }
    void ShowPendingItem() override { Calls.append(QStringLiteral("pending")); }
    QStringList Take() { return std::exchange(Calls, {}); }
    QStringList Calls;
};

TEST_F(StatusPanelsTest, PanelsGetPicturesAndFiles)
{
    // The panels outlive the form: closing the form resets them once more.
    FakePanel preview, exif, properties, description, assignment, technical, filter;
    TMainForm form;
    const std::pair<QDockWidget *, FakePanel *> panels[] = {
        {form.dxPanelPreview, &preview},         {form.dxPanelEXIFData, &exif},
        {form.dxPanelProperties, &properties},   {form.dxPanelDescription, &description},
        {form.dxPanelAssignment, &assignment},   {form.dxPanelTechnicalInfo, &technical},
        {form.dxPanelFilter, &filter},
    };
    for (const auto &[dock, panel] : panels)
        form.SetDockPanelTarget(dock, panel);

    // Never looked at: the hand-over only compares and passes the pointer on.
    int pictureStandIn = 0;
    // Shares ownership with an empty pointer, so nothing is ever deleted, yet the pointer itself
    // is not null and the fake panel logs "picture". The address is that of an int and must not be
    // read as a picture.
    const std::shared_ptr<ZBild> picture(std::shared_ptr<void>(),
                                         static_cast<ZBild *>(static_cast<void *>(&pictureStandIn)));
    form.SetPanelsPicture(picture);
    for (FakePanel *panel : {&preview, &exif, &properties, &description, &assignment, &technical})
        EXPECT_EQ(panel->Take(), QStringList({QStringLiteral("picture")}));
    EXPECT_EQ(form.PanelPicture, picture);
    EXPECT_TRUE(filter.Take().isEmpty()) << "the filter panel takes no part";

    const QString path = QStringLiteral("/bilder/Urlaub.jpg");
    form.SetPanelsFile(path);
    EXPECT_EQ(preview.Take(), QStringList({QStringLiteral("file ") + path}));
    EXPECT_EQ(exif.Take(), QStringList({QStringLiteral("file ") + path}));
    for (FakePanel *panel : {&properties, &description, &assignment, &technical})
        EXPECT_EQ(panel->Take(), QStringList({QStringLiteral("reset")})) << "a file empties the picture panels";
    // Picture and file exclude each other: handing over a file drops the picture that was kept.
    EXPECT_EQ(form.PanelPicture, nullptr);
    EXPECT_EQ(form.PanelFile, path);

    form.RefreshPanelsFile(QStringLiteral("/bilder/urlaub.jpg"));
    EXPECT_TRUE(preview.Take().isEmpty()) << "another letter case is another file";
    form.RefreshPanelsFile(path);
    EXPECT_EQ(preview.Take(), QStringList({QStringLiteral("reset"), QStringLiteral("file ") + path}));
    // A refresh resets the panels and then hands the file over again. Preview therefore logs a
    // reset and the file, while properties logs two resets, the second being what a file means to
    // a picture panel.
    EXPECT_EQ(properties.Take(), QStringList({QStringLiteral("reset"), QStringLiteral("reset")}));

    // These four still hold the calls of the refresh, which would otherwise show up in the check
    // after ClearPanels.
    for (FakePanel *panel : {&exif, &description, &assignment, &technical})
        panel->Take();
    form.ClearPanels();
    for (FakePanel *panel : {&preview, &exif, &properties, &description, &assignment, &technical})
        EXPECT_EQ(panel->Take(), QStringList({QStringLiteral("reset")}));
    EXPECT_TRUE(form.PanelFile.isEmpty());

    // A panel brought to the front shows what was kept for it.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Drops whatever showing the window logged, so that "pending" has to come from raising the
    // panel.
    exif.Take();
    form.dxPanelEXIFData->raise();
    QCoreApplication::processEvents();
    // Looks only for the call among the others, as raising may log more than one.
    EXPECT_TRUE(exif.Take().contains(QStringLiteral("pending")));
}

} // namespace
