/*
 * Checks how the main window turns an XML definition into menus, toolbars and the browser popup,
 * and how the entries behave afterwards. A window test puts its definition in ProgramDir, makes a
 * TMainForm, which builds the menus in its constructor, and finds entries by object name: "menu",
 * "button" or "toolBar" followed by the id from the XML. The role file tests then set fields of
 * the global Session and call BuildMenus() again, comparing messages and the file in use.
 * ProgramDir, Session, Config and Closing are shared globals, so whatever a build reads must be
 * set before it starts.
 */
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "window/DatabaseCommands.h"
#include "DlgSindSieSicher.h"
#include "window/MenuBuilder.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "Tools.h"
#include "records/Session.h"

namespace {

// Each test has a session (the role menu file lives there) and a prompter that records every
// box, so an unexpected message fails instead of blocking on a modal dialog.
class MenuBuildingTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Session = new ZSession();
    }
    void TearDown() override
    {
        // Clearing the global after the delete leaves no dangling pointer for the base TearDown.
        delete Session;
        Session = nullptr;
        ShellTest::TearDown();
    }

    // The name is simply appended to ProgramDir, which therefore has to end in a slash; a name
    // such as "../role.xml" lands one folder up. Opening with WriteOnly truncates, so a second Put
    // replaces the whole file. A failed open and a short write both give false, and callers assert
    // on that.
    static bool Put(const QString &name, const QByteArray &content)
    {
        QFile file(ProgramDir + name);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    // Uses the limit 512, the same reach that the role file check has, so the result can serve as
    // Session->RoleMenuCrc. The failure is reported with EXPECT because ASSERT needs a function
    // returning void; the caller then goes on with whatever crc holds.
    static QString CrcOf(const QString &name)
    {
        QString crc;
        QString error;
        EXPECT_TRUE(GetFileCrc32(512, ProgramDir + name, crc, error)) << error.toStdString();
        return crc;
    }

    // As a member it exists before the test body makes a form, so messages raised inside the
    // form's constructor are recorded too. Tests that compare texts in several stages clear it in
    // between.
    ZScriptedPrompter Boxes;
};

// Searches the whole tree below the form and gives null when no object has both this name and this
// type. Tests use the null to show that an entry was not built or that an old bar is gone.
template <class T>
T *Named(const TMainForm &form, const QString &name)
{
    return form.findChild<T *>(name);
}

// The entries of a menu and its sub-menus, depth first.
QList<ZBarItem *> ItemsBelow(const QMenu *menu)
{
    QList<ZBarItem *> items;
    for (QAction *entry : menu->actions()) {
        // A sub-menu adds its contents but not its own action, and separators fail the cast and
        // drop out. A size taken from this list therefore counts commands only.
        if (QMenu *sub = entry->menu())
            items += ItemsBelow(sub);
        else if (auto *item = qobject_cast<ZBarItem *>(entry))
            items.append(item);
    }
    return items;
}

// Keeps the order of the list, so comparing the result checks the order of the bars as well as
// their names.
QStringList Names(const QList<QToolBar *> &bars)
{
    QStringList names;
    for (const QToolBar *bar : bars)
        names.append(bar->objectName());
    return names;
}

// A definition in the shipped format with the role's own bars.
QByteArray RoleDefinition(const char *barId)
{
    // barId shows up in the object name of the built bar, "toolBarRolle" for "Rolle", and the
    // appmenu id "role" shows up as MenuId. These two tell a window built from the role file from
    // one built from the standard file.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orvena><appmenu id=\"role\">"
                      "<menu id=\"Main\"><submenu id=\"Datei\" caption=\"&amp;Datei\">"
                      "<item id=\"Quit\" caption=\"Beenden\" action=\"Quit\"/></submenu></menu>"
                      "<toolbar id=\"")
           + barId + "\" caption=\"Rolle\"><item id=\"Open\" action=\"Open\"/></toolbar></appmenu></orvena>\n";
}

// Takes the place of the database controller and only notes what reaches it. Since CloseDatabase
// does nothing more than append its flag, a form using this object gets no session reset and no
// new menus from a close.
class RecordingCommands : public ZDatabaseCommands
{
public:
    void NewDatabase() override { ++News; }
    void OpenDatabase() override { ++Opens; }
    void CloseDatabase(bool rebuildMenus) override { Closes.append(rebuildMenus); }
    void OpenDatabaseFile(const QString &fileName, bool) override { Opened.append(fileName); }
    int News = 0;
    QStringList Opened;
    int Opens = 0;
    QList<bool> Closes;
};

// The program folder as installed: the definition and the icons beside it.
void PutShippedIcons()
{
    // A failing ASSERT leaves only this helper; the calling test still runs on, then without some
    // of its icons.
    ASSERT_TRUE(QDir().mkpath(ProgramDir + QStringLiteral("icons")));
    const QDir source(QStringLiteral(ORVENA_SOURCE_DIR "/resources/icons"));
    for (const QString &name : source.entryList({QStringLiteral("*.png")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), ProgramDir + QStringLiteral("icons/") + name));
}

// Pins the shipped definition. Bar names, menu titles, the number of categories and several
// captions are literals here, so a deliberate change to that definition needs the same change in
// this test.
TEST_F(MenuBuildingTest, ShippedDefinitionBuildsMenusToolbarsAndPopup)
{
    // The icons have to lie in the program folder before the form is made, because the constructor
    // already builds the bars.
    PutShippedIcons();
    TMainForm form;
    EXPECT_TRUE(Boxes.Messages().isEmpty()) << Boxes.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form.MenuFileName, QStringLiteral("orvena.xml"));
    EXPECT_EQ(form.MenuId, QStringLiteral("factory"));
    EXPECT_NE(form.MenuDocument.get(), nullptr);

    // The main menu first, alone in its row; the toolbars that fit share the next one.
    const QList<QToolBar *> bars = form.Bars();
    EXPECT_EQ(Names(bars), QStringList({QStringLiteral("menuBarMain"), QStringLiteral("toolBarStandard"),
                                        QStringLiteral("toolBarBilder"), QStringLiteral("toolBarAnsicht")}));
    // Fatal, because the lines below index bars[1] to bars[3].
    ASSERT_EQ(bars.size(), 4);
    // toolBarBreak() tells whether a row break stands before a bar. The standard bar therefore
    // opens the second row, and the two bars after it stay in that row.
    EXPECT_TRUE(form.toolBarBreak(bars[1]));
    EXPECT_FALSE(form.toolBarBreak(bars[2]));
    EXPECT_FALSE(form.toolBarBreak(bars[3]));
    for (QToolBar *bar : bars) {
        EXPECT_EQ(form.toolBarArea(bar), Qt::TopToolBarArea);
        EXPECT_FALSE(bar->isHidden()) << bar->objectName().toStdString();
    }
    EXPECT_EQ(bars[1]->windowTitle(), QStringLiteral("Standard"));

    // The QMenuBar sits inside the first toolbar and is looked up there. QMainWindow::menuBar()
    // would be no substitute, since it creates an empty bar when the window has none.
    auto *menuBar = bars[0]->findChild<QMenuBar *>();
    ASSERT_NE(menuBar, nullptr);
    QStringList titles;
    for (QAction *top : menuBar->actions())
        titles.append(top->text());
    EXPECT_EQ(titles, QStringList({QStringLiteral("&Datei"), QStringLiteral("&Bearbeiten"), QStringLiteral("&Ansicht"),
                                   QStringLiteral("&Suchen"), QString::fromUtf8("&Einfügen"), QStringLiteral("E&xtras"),
                                   QStringLiteral("Ad&ministration"), QStringLiteral("&Hilfe")}));

    // Captions hold umlauts and are read as UTF-8, while names and shortcuts are plain ASCII and
    // go through fromLatin1.
    struct Row
    {
        const char *Name;
        const char *Caption;
        const char *Shortcut;
        ZAppAction Action;
    };
    const Row rows[] = {
        {"menuOpen", "Ö&ffnen...", "Ctrl+O", actOpen},
        {"menuQuit", "&Beenden", "Ctrl+Q", actQuit},
        {"menuFirebirdExport", "&Datenbank exportieren...", "", actFirebirdExport},
        {"menuSearchFulltext", "&Volltextsuche...", "Ctrl+Shift+F", actSearchFulltext},
        {"menuBrowserRefresh", "A&ktualisieren", "F5", actBrowserRefresh},
        {"menuInsertGallery", "&Galerie...", "", actInsertGallery},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        auto *item = Named<ZBarItem>(form, QString::fromLatin1(row.Name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QString::fromUtf8(row.Caption));
        // An empty text makes an empty QKeySequence, so the rows with "" check that the entry has
        // no shortcut.
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(row.Shortcut)));
        // An entry is an object of its own that points to the form's shared action. The test
        // compares the pointers, as equal captions would not prove that the right command is
        // wired.
        EXPECT_EQ(item->Target(), form.Action(row.Action));
        EXPECT_EQ(item->property("category"), form.Action(row.Action)->property("category"));
    }
    auto *server = Named<QMenu>(form, QStringLiteral("menuServer"));
    ASSERT_NE(server, nullptr);
    // The lookup by name finds a menu at any depth, so only the comparison of the parent shows
    // that this one is nested in menuServer.
    EXPECT_EQ(Named<QMenu>(form, QStringLiteral("menuFirebird"))->parent(), server);

    // Every command is reachable from the main menu, and each main-menu name is made once.
    QSet<QAction *> reached;
    QSet<QString> menuNames;
    for (QAction *top : menuBar->actions())
        for (ZBarItem *item : ItemsBelow(top->menu())) {
            // Collects the shared actions and not the entries, so a command offered under two ids
            // still counts as one reached command.
            reached.insert(item->Target());
            EXPECT_FALSE(menuNames.contains(item->objectName())) << item->objectName().toStdString();
            menuNames.insert(item->objectName());
        }
    // Sub-menus and items share the prefix "menu", so their ids must differ across both.
    QSet<QString> allMenuNames;
    // findChildren walks the whole tree below the main bar, so sub-menus at every depth are met
    // and toolbar buttons are not. The casts drop other objects whose name happens to begin with
    // "menu".
    for (QObject *object : bars[0]->findChildren<QObject *>()) {
        const QString name = object->objectName();
        if (!name.startsWith(QLatin1String("menu")) || !(qobject_cast<QMenu *>(object) || qobject_cast<ZBarItem *>(object)))
            continue;
        EXPECT_FALSE(allMenuNames.contains(name)) << name.toStdString();
        allMenuNames.insert(name);
    }
    // Guards the loop above: had it met no objects, the check for duplicates would have passed
    // without testing anything.
    EXPECT_GT(allMenuNames.size(), 150);
    // Runs from 1 to AppActionCount - 1 and leaves out value 0. A new ZAppAction value without an
    // entry in the shipped main menu fails here, with its name in the message.
    for (int i = 1; i < AppActionCount; ++i)
        EXPECT_TRUE(reached.contains(form.Action(static_cast<ZAppAction>(i))))
            << AppActionName(static_cast<ZAppAction>(i)).toStdString();
    EXPECT_EQ(form.BarCategories.size(), 12);
    EXPECT_EQ(form.BarCategories.first(), QStringLiteral("Anwendung"));
    EXPECT_TRUE(form.BarCategories.contains(QString::fromUtf8("Einfügen")));

    // Toolbar buttons of the shipped bars show their image; the hint is the tool tip.
    auto *open = Named<ZBarItem>(form, QStringLiteral("buttonOpen"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->toolTip(), QString::fromUtf8("Datenbank öffnen"));
    EXPECT_EQ(open->text(), form.Action(actOpen)->text()) << "no caption of its own: the action's";
    auto *thumbs = Named<ZBarItem>(form, QStringLiteral("buttonBrowserThumbNails"));
    ASSERT_NE(thumbs, nullptr);
    EXPECT_EQ(thumbs->CheckGroup(), 2);

    // The popup: top-level entries, separators before the entries marked so, sub-menus.
    const QList<QAction *> popup = form.BrowserPopup->actions();
    ASSERT_GE(popup.size(), 3);
    EXPECT_EQ(popup[0]->text(), QStringLiteral("&Eigenschaften..."));
    EXPECT_EQ(popup[0]->toolTip(), QStringLiteral("Eigenschaften der markierten Bilder"));
    ASSERT_NE(popup[1]->menu(), nullptr);
    EXPECT_EQ(popup[1]->text(), QStringLiteral("&Bearbeiten"));
    EXPECT_EQ(ItemsBelow(popup[1]->menu()).size(), 7);
    EXPECT_TRUE(popup[3]->isSeparator()) << "before \"Vollbild\"";
    EXPECT_EQ(popup[4]->text(), QStringLiteral("&Vollbild"));
    EXPECT_TRUE(popup.last()->text() == QStringLiteral("&Alle markieren"));
}

// One definition holds a case for each attribute, with unusable values beside good ones, and the
// ids name the cases. It also places elements where the builder must pass over them: an item
// directly in the main menu and a submenu in a toolbar.
TEST_F(MenuBuildingTest, EntriesTakeTheirAttributes)
{
    ASSERT_TRUE(QDir().mkpath(ProgramDir + QStringLiteral("icons")));
    // The digits at the front of the file name become the image index, so this single file is what
    // image="0" refers to.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVENA_SOURCE_DIR "/resources/icons/000-document-new.png"),
                            ProgramDir + QStringLiteral("icons/000-document-new.png")));
    ASSERT_TRUE(Put(QStringLiteral("orvena.xml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <appmenu>
    <menu id="M" caption="Menü">
      <item id="Stray" caption="ignored: a bar takes sub-menus only" action="Quit"/>
      <submenu id="S" caption="&amp;Sub">
        <item id="RadioA" caption="A" action="OrvenaInfo" check="2"/>
        <item id="RadioB" caption="B" action="TableOfContent" check="2" devider="1"/>
        <item id="Single" caption="Allein" action="NumberImages" check="0"/>
        <item id="Word" action="ExifBrowser" check="yes"/>
        <item id="NoAction" caption="Ohne" image="0"/>
        <item id="Unknown" caption="Unbekannt" action="Nonsense" image="abc"/>
        <item id="NoneName" caption="Keins" action="None"/>
        <item id="Lower" caption="Klein" action="imageproperties" shortcut="Ctrl+Shift+P"/>
        <submenu id="Inner" caption="Innen" devider="1">
          <item id="Deep" caption="Tief" action="Options"/>
        </submenu>
      </submenu>
    </menu>
    <toolbar id="T" caption="Leiste">
      <submenu caption="ignored: a toolbar takes items only"/>
      <item id="Plain" image="0" action="OrvenaInfo"/>
      <item id="Captioned" caption="Mit Text" image="0" action="OrvenaInfo" hint="Hinweis"/>
      <item id="TextOnly" caption="Nur Text" action="OrvenaInfo" style="Caption" devider="1"/>
      <item id="ImageOnly" caption="Bild" image="0" action="OrvenaInfo" style="CAPTIONINMENU"/>
      <item id="Both" image="0" action="OrvenaInfo" style="captionglyph"/>
    </toolbar>
  </appmenu>
  <browser>
    <popup>
      <item action="OrvenaInfo" hint="Oben"/>
      <submenu caption="Unter" devider="1">
        <item caption="Eins" action="Options"/>
        <item caption="Zwei" action="Quit" devider="1" check="1"/>
      </submenu>
    </popup>
  </browser>
</root>
)"));
    TMainForm form;
    // The messages come in the order of the file. A name that is not known and the word None are
    // both reported, whereas the item without an action attribute is accepted silently; comparing
    // the whole list proves that too.
    EXPECT_EQ(Boxes.Texts(), QStringList({QStringLiteral("Invalid property action=\"Nonsense\""),
                                             QStringLiteral("Invalid property action=\"None\"")}));
    EXPECT_EQ(form.MenuId, QStringLiteral("factory")) << "an appmenu without id";
    EXPECT_EQ(Named<ZBarItem>(form, QStringLiteral("menuStray")), nullptr);

    auto item = [&form](const char *name) { return Named<ZBarItem>(form, QString::fromLatin1(name)); };
    ASSERT_NE(item("menuRadioA"), nullptr);
    // The numbers in check are kept as they are, 2 for the radio pair and 0 for the single button.
    // An entry without the attribute, like menuLower, is not checkable at all.
    EXPECT_EQ(item("menuRadioA")->CheckGroup(), 2);
    EXPECT_EQ(item("menuSingle")->CheckGroup(), 0);
    EXPECT_EQ(item("menuWord")->CheckGroup(), 1) << "a check text that is no number";
    EXPECT_FALSE(item("menuLower")->isCheckable());
    EXPECT_EQ(item("menuWord")->text(), QString()) << "main-menu captions are set even when empty";
    EXPECT_EQ(item("menuLower")->Target(), form.Action(actImageProperties)) << "names ignore letter case";
    EXPECT_EQ(item("menuLower")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    // No action, an unknown one and None end alike: the entry is still built, but it has no target
    // and stays disabled.
    for (const char *name : {"menuNoAction", "menuUnknown", "menuNoneName"}) {
        EXPECT_EQ(item(name)->Target(), nullptr) << name;
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    }
    // This entry has no target, so the icon can only come from its own image attribute.
    EXPECT_FALSE(item("menuNoAction")->icon().isNull());
    EXPECT_TRUE(item("menuUnknown")->icon().isNull()) << "an image that is no number";

    auto *sub = Named<QMenu>(form, QStringLiteral("menuS"));
    ASSERT_NE(sub, nullptr);
    const QList<QAction *> entries = sub->actions();
    // A separator is an action of its own and stands before the entry marked devider="1". RadioA
    // is at 0, the line at 1 and RadioB at 2; the sub-menu Inner comes last with its line just
    // before it.
    EXPECT_EQ(entries[0], item("menuRadioA"));
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_EQ(entries[2], item("menuRadioB"));
    EXPECT_TRUE(entries[entries.size() - 2]->isSeparator());
    EXPECT_EQ(entries.last()->menu(), Named<QMenu>(form, QStringLiteral("menuInner")));

    // Toolbar buttons: how each paints follows caption and style.
    struct ButtonRow
    {
        const char *Name;
        Qt::ToolButtonStyle Style;
    };
    // Without a style the caption decides: none gives the image alone, as in Plain, and one gives
    // text beside the image, as in Captioned. With a style the style decides: CaptionInMenu shows
    // the image alone although "Bild" is given, and CaptionGlyph shows text as well although the
    // item has no caption. The mixed spellings show that letter case does not matter.
    const ButtonRow buttonRows[] = {
        {"buttonPlain", Qt::ToolButtonIconOnly},
        {"buttonCaptioned", Qt::ToolButtonTextBesideIcon},
        {"buttonTextOnly", Qt::ToolButtonTextOnly},
        {"buttonImageOnly", Qt::ToolButtonIconOnly},
        {"buttonBoth", Qt::ToolButtonTextBesideIcon},
    };
    auto *bar = Named<QToolBar>(form, QStringLiteral("toolBarT"));
    ASSERT_NE(bar, nullptr);
    // The submenu inside the toolbar element adds nothing. The six are Plain, Captioned, TextOnly,
    // ImageOnly, Both and the line before TextOnly.
    EXPECT_EQ(bar->actions().size(), 6) << "five buttons and one group line";
    for (const ButtonRow &row : buttonRows) {
        SCOPED_TRACE(row.Name);
        ZBarItem *button = item(row.Name);
        ASSERT_NE(button, nullptr);
        // The paint style belongs to the widget that the toolbar makes for an action and not to
        // the action, so the button has to be fetched from the bar.
        auto *tool = qobject_cast<QToolButton *>(bar->widgetForAction(button));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->toolButtonStyle(), row.Style);
    }
    // A toolbar button without a caption shows the text of its action, unlike menuWord above,
    // whose text stays empty.
    EXPECT_EQ(item("buttonPlain")->text(), form.Action(actOrvenaInfo)->text());
    EXPECT_EQ(item("buttonCaptioned")->text(), QStringLiteral("Mit Text"));
    EXPECT_EQ(item("buttonCaptioned")->toolTip(), QStringLiteral("Hinweis"));

    // The popup: a separator before the sub-menu marked so; no check buttons there.
    const QList<QAction *> popup = form.BrowserPopup->actions();
    // The entry, the separator and the sub-menu; the lines below index all three.
    ASSERT_EQ(popup.size(), 3);
    EXPECT_EQ(popup[0]->text(), form.Action(actOrvenaInfo)->text());
    EXPECT_EQ(popup[0]->toolTip(), QStringLiteral("Oben"));
    EXPECT_TRUE(popup[1]->isSeparator());
    ASSERT_NE(popup[2]->menu(), nullptr);
    const QList<QAction *> inner = popup[2]->menu()->actions();
    ASSERT_EQ(inner.size(), 3);
    EXPECT_TRUE(inner[1]->isSeparator());
    // This is "Zwei", which carries check="1" in the definition; the main menu would make a check
    // entry of it.
    EXPECT_FALSE(inner[2]->isCheckable());
}

// Group 2 joins menuA, menuB and the toolbar's buttonA, and group 0 holds menuSingle. The id A can
// appear twice because menu entries and toolbar buttons get different name prefixes.
TEST_F(MenuBuildingTest, CheckButtonsOfOneGroupActAsRadioButtons)
{
    ASSERT_TRUE(Put(QStringLiteral("orvena.xml"), R"(<root><appmenu><menu id="M">
      <submenu id="S" caption="S">
        <item id="A" caption="A" action="OrvenaInfo" check="2"/>
        <item id="B" caption="B" action="TableOfContent" check="2"/>
        <item id="Single" caption="C" action="NumberImages" check="0"/>
      </submenu></menu>
      <toolbar id="T"><item id="A" action="OrvenaInfo" check="2"/></toolbar>
    </appmenu></root>)"));
    TMainForm form;
    int infos = 0;
    int contents = 0;
    form.SetActionHandler(actOrvenaInfo, [&infos] { ++infos; });
    form.SetActionHandler(actTableOfContent, [&contents] { ++contents; });
    // An entry whose action has no handler is disabled, so this action gets one as well, though
    // nothing is counted for it.
    form.SetActionHandler(actNumberImages, [] {});
    auto *a = Named<ZBarItem>(form, QStringLiteral("menuA"));
    auto *b = Named<ZBarItem>(form, QStringLiteral("menuB"));
    auto *single = Named<ZBarItem>(form, QStringLiteral("menuSingle"));
    auto *button = Named<ZBarItem>(form, QStringLiteral("buttonA"));
    ASSERT_TRUE(a && b && single && button);
    ASSERT_TRUE(a->isEnabled());

    a->trigger();
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(button->isChecked()) << "the toolbar button of the same action goes down with it";
    EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(infos, 1);
    b->trigger();
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(a->isChecked());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(contents, 1);
    // Triggering the entry that is already down runs its handler again, so contents goes from 1 to
    // 2, while the check mark stays where it is.
    b->trigger();
    EXPECT_TRUE(b->isChecked()) << "a radio button stays down";
    EXPECT_EQ(contents, 2);

    // Outside a radio group each trigger flips the mark: down after the first, up after the
    // second, without touching menuB.
    single->trigger();
    EXPECT_TRUE(single->isChecked());
    EXPECT_TRUE(b->isChecked()) << "group 0 is no radio group";
    single->trigger();
    EXPECT_FALSE(single->isChecked());
}

// The same form is used from start to end without building its menus again. Each change is made on
// an action, its handler or the configuration, and the entries found at the start must show it.
TEST_F(MenuBuildingTest, EntriesFollowTheirActionAndCommandsWithoutHandlerStayDisabled)
{
    TMainForm form;
    auto *info = Named<ZBarItem>(form, QStringLiteral("menuOrvenaInfo"));
    auto *open = Named<ZBarItem>(form, QStringLiteral("menuOpen"));
    auto *restore = Named<ZBarItem>(form, QStringLiteral("menuRestoreLayout"));
    ASSERT_TRUE(info && open && restore);
    EXPECT_FALSE(info->isEnabled()) << "the about box is not there yet";
    EXPECT_FALSE(open->isEnabled()) << "no database controller yet";
    // The form handles restoring the layout and showing the filter window by itself, so these two
    // are enabled before any handler or controller is set.
    EXPECT_TRUE(restore->isEnabled());
    EXPECT_TRUE(Named<ZBarItem>(form, QStringLiteral("menuShowFilterWindow"))->isEnabled());

    int shown = 0;
    form.SetActionHandler(actOrvenaInfo, [&shown] { ++shown; });
    EXPECT_TRUE(info->isEnabled());
    info->trigger();
    EXPECT_EQ(shown, 1);

    RecordingCommands commands;
    form.SetDatabaseCommands(&commands);
    EXPECT_TRUE(open->isEnabled());
    open->trigger();
    // Goes through the toolbar button this time, so both kinds of entry are seen to reach the
    // commands object.
    Named<ZBarItem>(form, QStringLiteral("buttonNew"))->trigger();
    EXPECT_EQ(commands.Opens, 1);
    EXPECT_EQ(commands.News, 1);
    form.Action(actClose)->trigger();
    EXPECT_TRUE(commands.Closes.isEmpty()) << "closing without a database does nothing";
    // commands is declared after form and is destroyed first, so its pointer is taken out of the
    // form while both are still alive.
    form.SetDatabaseCommands(nullptr);

    // A caption the action takes later reaches its entries; hiding it hides them.
    Config->SetExtPixProc(1, QStringLiteral("/usr/bin/gimp"));
    Config->SetExtPixProcName(1, QStringLiteral("GIMP"));
    // The new name reaches the action, and from there its entry, when the actions are updated
    // after the settings were written. Slot 2 was given no program, and its entry is hidden.
    form.UpdateActions();
    auto *editor = Named<ZBarItem>(form, QStringLiteral("menuImageExternal1"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("GIMP"));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(Named<ZBarItem>(form, QStringLiteral("menuImageExternal2"))->isVisible());
}

TEST_F(MenuBuildingTest, RoleMenuFileIsUsedWhenItsChecksumMatches)
{
    ASSERT_TRUE(Put(QStringLiteral("role.xml"), RoleDefinition("Rolle")));
    TMainForm form;
    // Set only after the form was made, so the form starts with the standard file and BuildMenus()
    // has something to replace.
    Session->RoleMenuFile = QStringLiteral("role.xml");
    // The checksum is accepted in lower case here and exactly as CrcOf() returns it in the next
    // test.
    Session->RoleMenuCrc = CrcOf(QStringLiteral("role.xml")).toLower();
    ASSERT_TRUE(form.BuildMenus());
    EXPECT_TRUE(Boxes.Messages().isEmpty()) << Boxes.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form.MenuFileName, QStringLiteral("role.xml"));
    EXPECT_EQ(form.MenuId, QStringLiteral("role"));
    EXPECT_EQ(Names(form.Bars()), QStringList({QStringLiteral("menuBarMain"), QStringLiteral("toolBarRolle")}));
    EXPECT_EQ(Named<QToolBar>(form, QStringLiteral("toolBarStandard")), nullptr) << "the old bars are gone";

    // The file in use is not built again.
    const QList<QToolBar *> bars = form.Bars();
    // Success is also reported when there is nothing to do. The lists hold pointers, so equal
    // lists mean that the very same bars are still there.
    ASSERT_TRUE(form.BuildMenus());
    EXPECT_EQ(form.Bars(), bars);

    // Closing resets the session, and the standard file comes back.
    form.CloseDatabase();
    // No commands object is set here, so the form itself carries out the close, resetting the
    // session and then building from orvena.xml.
    EXPECT_TRUE(Session->RoleMenuFile.isEmpty());
    EXPECT_EQ(form.MenuFileName, QStringLiteral("orvena.xml"));
    EXPECT_NE(Named<QToolBar>(form, QStringLiteral("toolBarStandard")), nullptr);
}

// The checksum is taken once from the unchanged file. LoadMenuFile() then gets copies that differ
// in one byte, and it may refuse only those whose changed byte lies within the checked part.
TEST_F(MenuBuildingTest, RoleChecksumCoversTheFirst512KiB)
{
    // The padding sits in a comment, so every changed byte keeps the file well-formed.
    QByteArray content = RoleDefinition("Rolle");
    // The comment goes in behind the XML declaration, which must stay first in the file. The 39
    // bytes of the declaration line and the 4 of the comment opening put the first x at offset 43,
    // and 600 KiB of them run to 614442, so the offsets used below all fall inside the padding.
    content.insert(content.indexOf("<orvena>"), "<!--" + QByteArray(600 * 1024, 'x') + "-->\n");
    ASSERT_GT(content.size(), 512 * 1024 + 100);
    ASSERT_TRUE(Put(QStringLiteral("role.xml"), content));
    const QString crc = CrcOf(QStringLiteral("role.xml"));

    struct Row
    {
        const char *Name;
        qsizetype Offset;
        bool Accepted;
    };
    // 512 * 1024 is 524288, so the checked bytes have the offsets 0 to 524287. The row for offset
    // 524287 must be refused and the one for 524298 accepted, which fixes the limit from both
    // sides.
    const Row rows[] = {
        {"unchanged", -1, true},
        {"changed after 512 KiB", 512 * 1024 + 10, true},
        {"changed at the last byte checked", 512 * 1024 - 1, false},
        {"changed near the start", 200, false},
    };
    TMainForm form;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        QByteArray changed = content;
        if (row.Offset >= 0)
            changed[row.Offset] = 'y';
        ASSERT_TRUE(Put(QStringLiteral("role.xml"), changed));
        // Taken anew for each row, because an accepted row before this one may have put another
        // document in use.
        ZXmlDocument before = form.MenuDocument.get();
        EXPECT_EQ(form.LoadMenuFile(QStringLiteral("role.xml"), crc), row.Accepted);
        if (!row.Accepted) {
            EXPECT_EQ(form.MenuDocument.get(), before) << "a failed checksum keeps the document in use";
        }
    }
    // LoadMenuFile() reports a checksum that does not match only through its result; the message
    // about a broken file appears when BuildMenus() does the loading.
    EXPECT_TRUE(Boxes.Messages().isEmpty());
}

TEST_F(MenuBuildingTest, BrokenRoleFileFallsBackOrClosesTheDatabase)
{
    // The program folder one level down, so that "../role.xml" is a real file outside it.
    const QString outside = ProgramDir;
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("program")));
    ProgramDir = outside + QStringLiteral("program/");
    // A form needs the standard file in the program folder, and that folder has just moved.
    ASSERT_TRUE(QFile::copy(outside + QStringLiteral("orvena.xml"), ProgramDir + QStringLiteral("orvena.xml")));
    ASSERT_TRUE(Put(QStringLiteral("role.xml"), RoleDefinition("Rolle")));
    ASSERT_TRUE(Put(QStringLiteral("bad.xml"), "<orvena><appmenu></orvena>"));
    // Resolves to the folder above ProgramDir, so the file does exist. When the form still reports
    // it as not found, the name itself was turned down.
    ASSERT_TRUE(Put(QStringLiteral("../role.xml"), RoleDefinition("Draussen")));
    struct Row
    {
        const char *Name;
        const char *File;
        bool WrongCrc;
        bool AllRights;
        QStringList Messages;
        bool Result;
    };
    // A wrong checksum gives one message, whereas a file that is not found or not well-formed
    // gives two, the cause first and the consequence second. AllRights decides the consequence:
    // with it the form stays on orvena.xml and BuildMenus() gives true, without it the database is
    // closed and the result is false.
    const Row rows[] = {
        {"wrong checksum, all rights", "role.xml", true, true,
         {QStringLiteral("File \"role.xml\" is broken, as admin using \"orvena.xml\"")}, true},
        {"wrong checksum, restricted user", "role.xml", true, false,
         {QStringLiteral("File \"role.xml\" is broken, closing database...")}, false},
        {"missing file", "gone.xml", false, false,
         {QStringLiteral("XML-File \"gone.xml\" not found!"),
          QStringLiteral("File \"gone.xml\" is broken, closing database...")},
         false},
        {"a name leading out of the program folder", "../role.xml", false, false,
         {QStringLiteral("XML-File \"../role.xml\" not found!"),
          QStringLiteral("File \"../role.xml\" is broken, closing database...")},
         false},
        {"not well-formed, all rights", "bad.xml", false, true,
         {QStringLiteral("The XML-File \"bad.xml\" is not well formed!"),
          QStringLiteral("File \"bad.xml\" is broken, as admin using \"orvena.xml\"")},
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        // Made while the session names no role file, so each row starts from the standard menus.
        // The Reset() at the end of the loop keeps that true for the next row.
        TMainForm form;
        Boxes.Clear();
        Session->RoleMenuFile = QString::fromLatin1(row.File);
        Session->RoleMenuCrc = row.WrongCrc ? QStringLiteral("00000000") : QString();
        Session->AllRights = row.AllRights;
        EXPECT_EQ(form.BuildMenus(), row.Result);
        EXPECT_EQ(Boxes.Texts(), row.Messages);
        // Either way the standard menus are up: kept, or built again by the close.
        EXPECT_EQ(form.MenuFileName, QStringLiteral("orvena.xml"));
        EXPECT_NE(form.MenuDocument.get(), nullptr);
        EXPECT_NE(Named<QToolBar>(form, QStringLiteral("toolBarStandard")), nullptr);
        EXPECT_EQ(Session->RoleMenuFile.isEmpty(), !row.Result) << "only the close resets the session";
        // A broken role file alone never ends the program in these rows, since the standard file
        // can still be read.
        EXPECT_FALSE(Closing);
        Session->Reset();
    }
}

// With a commands object set, the form hands the close over to it. The list must hold exactly one
// true: one close, with the request to build the menus again.
TEST_F(MenuBuildingTest, RestrictedUserWithBrokenRoleFileClosesThroughTheDatabaseCommands)
{
    TMainForm form;
    RecordingCommands commands;
    form.SetDatabaseCommands(&commands);
    Session->RoleMenuFile = QStringLiteral("gone.xml");
    Session->AllRights = false;
    EXPECT_FALSE(form.BuildMenus());
    EXPECT_EQ(commands.Closes, QList<bool>({true}));
    form.SetDatabaseCommands(nullptr);
}

// Covers two ways to meet a broken standard file: at the start, when the window has no menus at
// all, and later, when it is needed in place of a role file that failed.
TEST_F(MenuBuildingTest, BrokenStandardFileEndsTheProgram)
{
    {
        ASSERT_TRUE(Put(QStringLiteral("orvena.xml"), "<orvena><appmenu>"));
        TMainForm form;
        EXPECT_TRUE(Closing) << "the window closed while it was being made";
        EXPECT_EQ(Boxes.Texts(), QStringList({QStringLiteral("The XML-File \"orvena.xml\" is not well formed!"),
                                                 QStringLiteral("File \"orvena.xml\" is broken, terminating application...")}));
        EXPECT_TRUE(form.Bars().isEmpty());
    }
    // The first case has set this global. Left alone, it would let the check of Closing at the end
    // pass whatever the second case does.
    Closing = false;
    Boxes.Clear();
    // QFile::copy does not overwrite, so the broken file has to go before the good one can take
    // its place.
    ASSERT_TRUE(QFile::remove(ProgramDir + QStringLiteral("orvena.xml")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"), ProgramDir + QStringLiteral("orvena.xml")));
    TMainForm form;
    ASSERT_TRUE(Boxes.Messages().isEmpty());
    // A role file that fails and a standard file broken since the start.
    ASSERT_TRUE(Put(QStringLiteral("orvena.xml"), "<orvena>"));
    Session->RoleMenuFile = QStringLiteral("gone.xml");
    // All rights lead to orvena.xml in place of closing the database. That file is read from disk
    // again, although menus built from its good version are still up, and so the damage is found;
    // "also" in the last text marks this second failure.
    Session->AllRights = true;
    EXPECT_FALSE(form.BuildMenus());
    EXPECT_TRUE(Closing);
    EXPECT_EQ(Boxes.Texts(), QStringList({QStringLiteral("XML-File \"gone.xml\" not found!"),
                                             QStringLiteral("File \"gone.xml\" is broken, as admin using \"orvena.xml\""),
                                             QStringLiteral("The XML-File \"orvena.xml\" is not well formed!"),
                                             QStringLiteral("File \"orvena.xml\" is also broken, terminating application...")}));
}

// The setting is visible in four places that must agree after each trigger: the bars, Config, the
// action and its menu entry.
TEST_F(MenuBuildingTest, FixingToolbarsTogglesAndIsStored)
{
    TMainForm form;
    QAction *fix = form.Action(actFixToolbars);
    ASSERT_TRUE(fix->isEnabled());
    EXPECT_FALSE(fix->isChecked());
    fix->trigger();
    for (QToolBar *bar : form.Bars()) {
        EXPECT_FALSE(bar->isMovable()) << bar->objectName().toStdString();
        EXPECT_FALSE(bar->isFloatable());
        EXPECT_EQ(bar->allowedAreas(), Qt::NoToolBarArea);
    }
    EXPECT_TRUE(Config->GetFixedToolbars());
    EXPECT_TRUE(fix->isChecked());
    EXPECT_TRUE(Named<ZBarItem>(form, QStringLiteral("menuFixToolbars"))->isChecked());

    // The way back goes through the menu entry, which shows that it runs the same command as its
    // action.
    Named<ZBarItem>(form, QStringLiteral("menuFixToolbars"))->trigger();
    for (QToolBar *bar : form.Bars())
        EXPECT_TRUE(bar->isMovable()) << bar->objectName().toStdString();
    EXPECT_EQ(form.Bars().first()->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea)
        << "a menu bar lies along the top or the bottom only";
    // Bars() has the main menu first, so the last one is an ordinary toolbar and may dock on any
    // side.
    EXPECT_EQ(form.Bars().last()->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_FALSE(Config->GetFixedToolbars());
    EXPECT_FALSE(fix->isChecked());
    EXPECT_FALSE(Named<ZBarItem>(form, QStringLiteral("menuFixToolbars"))->isChecked());

    // The stored setting fixes the bars of every new build.
    Config->SetFixedToolbars(true);
    TMainForm next;
    for (QToolBar *bar : next.Bars())
        EXPECT_FALSE(bar->isMovable()) << bar->objectName().toStdString();
    EXPECT_TRUE(next.Action(actFixToolbars)->isChecked());
}

TEST_F(MenuBuildingTest, FixingToolbarsWithNoBarsStillToggles)
{
    TMainForm form;
    // Deleting the bars must also take them out of Bars(); the next line checks this, as the
    // command would otherwise work on freed objects.
    qDeleteAll(form.Bars());
    ASSERT_TRUE(form.Bars().isEmpty());
    QAction *fix = form.Action(actFixToolbars);
    // Without a first bar to ask, the second run must not fix the bars again.
    for (const bool fixed : {true, false}) {
        // The setting starts out off, so the first run gives true and the second false.
        fix->trigger();
        EXPECT_EQ(Config->GetFixedToolbars(), fixed);
        EXPECT_EQ(fix->isChecked(), fixed);
    }
}

TEST_F(MenuBuildingTest, RestoringTheLayoutAsksFirst)
{
    struct Row
    {
        const char *Name;
        bool Remembered;
        QList<ZModalResult> Answers;
        bool Restored;
    };
    // The row with the remembered answer queues none, because no box may appear. It stands last,
    // so that its stored choice cannot reach a row that expects the question.
    const Row rows[] = {
        {"declined", false, {mrNo}, false},
        {"confirmed", false, {mrYes}, true},
        {"always yes chosen before", true, {}, true},
    };
    PutShippedIcons();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        TMainForm form;
        if (row.Remembered)
            RememberConfirmation(QStringLiteral("RESTORE_APP_LAYOUT"));
        QToolBar *pictures = Named<QToolBar>(form, QStringLiteral("toolBarBilder"));
        ASSERT_NE(pictures, nullptr);
        // Adding a bar or panel that the window already has moves it. Both go to the left, where
        // the standard layout has neither, so a restore shows up as a bar at the top and a panel
        // on the right.
        form.addToolBar(Qt::LeftToolBarArea, pictures);
        form.addDockWidget(Qt::LeftDockWidgetArea, form.dxPanelFilter);
        Boxes.Clear();
        for (ZModalResult answer : row.Answers)
            Boxes.Answer(answer);
        form.Action(actRestoreLayout)->trigger();
        // One box for each queued answer: one when declined, one when confirmed and none when the
        // choice was remembered.
        EXPECT_EQ(Boxes.Messages().size(), row.Answers.size());
        EXPECT_EQ(form.toolBarArea(pictures), row.Restored ? Qt::TopToolBarArea : Qt::LeftToolBarArea);
        EXPECT_EQ(form.dockWidgetArea(form.dxPanelFilter),
                  row.Restored ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea);
        if (row.Restored) {
            // Being back on the right is not enough; the filter panel must also share its tabs
            // with the preview panel.
            EXPECT_TRUE(form.tabifiedDockWidgets(form.dxPanelPreview).contains(form.dxPanelFilter));
            EXPECT_FALSE(form.toolBarBreak(pictures)) << "back beside the standard bar";
        }
    }
}

// Needs no window or session, only a folder of files, so it runs without the fixture.
TEST(ImageListTest, IndexesComeFromTheFileNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString icon = QStringLiteral(ORVENA_SOURCE_DIR "/resources/icons/000-document-new.png");
    // A usable name is a number, a dash and the ending .png. Here "7.png" lacks the dash,
    // "ohne-nummer.png" the number and "011-kein.txt" the ending, while index 10 is given twice.
    for (const char *name : {"003-drei.png", "010-zehn.png", "010-doppelt.png", "ohne-nummer.png", "7.png", "011-kein.txt"})
        ASSERT_TRUE(QFile::copy(icon, dir.filePath(QString::fromLatin1(name)))) << name;
    ZImageList images;
    images.LoadFromFolder(dir.path());
    // The count is the highest index plus one, 10 + 1, and not the number of files; gaps between
    // the indexes are part of it.
    EXPECT_EQ(images.Count(), 11);
    EXPECT_FALSE(images.Icon(3).isNull());
    EXPECT_FALSE(images.Icon(10).isNull());
    // Indexes 0, 7 and 9 are gaps, and -1 and 11 lie just outside the range. All of them give a
    // null icon, so callers need not check an index first.
    for (int index : {-1, 0, 7, 9, 11})
        EXPECT_TRUE(images.Icon(index).isNull()) << index;
    // Loading replaces the earlier content even when the folder does not exist, so the list ends
    // up empty instead of keeping the old icons.
    images.LoadFromFolder(dir.filePath(QStringLiteral("missing")));
    EXPECT_EQ(images.Count(), 0);
}

// Runs each text through all three attribute readers, so every row is three cases, including texts
// that make sense for only one of them.
TEST_F(MenuBuildingTest, MenuHelpers)
{
    struct Row
    {
        const char *Text;
        int Image;
        int Check;
        int Style;
    };
    // Where no number can be read, the readers differ: "x" gives image -1, meaning none, but check
    // group 1, and only an empty text gives check -1. A negative number such as "-3" gives image
    // -1 and group 0. For the style, a text that is not one of the three known words falls back to
    // 0, as "standard" does.
    const Row rows[] = {
        {"", -1, -1, 0},      {"0", 0, 0, 0},        {"12", 12, 12, 0},      {"x", -1, 1, 0},
        {"-3", -1, 0, 0},     {"caption", -1, 1, 1}, {"CaptionInMenu", -1, 1, 2}, {"CAPTIONGLYPH", -1, 1, 3},
        {"standard", -1, 1, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(MenuImageIndex(row.Text), row.Image);
        EXPECT_EQ(MenuCheckGroup(row.Text), row.Check);
        EXPECT_EQ(MenuPaintStyle(row.Text), row.Style);
    }
}

} // namespace
