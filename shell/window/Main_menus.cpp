// The main window's menus, toolbars and browser popup, built from the menu definition file,
// and the two layout commands that work on the bars.
#include "window/Main.h"

#include "window/BarLayout.h"
#include "DlgSindSieSicher.h"
#include "GloVar.h"
#include "window/MenuBuilder.h"
#include "MessageBoxes.h"
#include "PrgConfig.h"
#include "Tools.h"
#include "records/Session.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Used when the role names no menu file, and as the fallback of an all-rights role whose own file
// fails. BuildMenus also compares it with MenuFileName to see whether a rebuild is needed.
const QString kStandardMenuFile = QStringLiteral("orvena.xml");
// The role files' checksum covers this much of the file.
constexpr int kMenuCrcKiB = 512;
// Marks the bars that hold a main menu: a menu bar lies only along the top or the bottom.
const char *const kMainMenuProperty = "OrvenaMainMenu";

// Exactly "1" asks for a separator; an absent attribute or a text such as "true" does not. The
// builders put the separator before the entry that carries the attribute.
bool Devider(ZXmlNode node)
{
    return GetAttribute(node, "devider") == "1";
}

// Generated names must be free for the next build while the old objects wait for deletion.
void Unname(QObject *object)
{
    object->setObjectName(QString());
    // findChildren searches recursively, so nested menus and their entries give up their names as
    // well as the bar itself.
    for (QObject *child : object->findChildren<QObject *>())
        child->setObjectName(QString());
}

void Discard(QObject *object)
{
    Unname(object);
    // The object lives on until control is back in the event loop, so a handler of one of its
    // entries can still finish.
    object->deleteLater();
}

// The role's menu file name comes from the database: a name that leads out of the program
// folder names no file.
QString MenuFilePath(const QString &fileName)
{
    // cleanPath resolves "..", and the slash added for the comparison keeps a sibling folder from
    // matching. With ProgramDir "/opt/app/", the name "../app2/x.xml" becomes "/opt/app2/x.xml",
    // which does not begin with "/opt/app/", so the result is empty. The name is appended without
    // a separator, so ProgramDir has to end in a slash.
    const QString folder = QDir::cleanPath(ProgramDir);
    const QString path = QDir::cleanPath(ProgramDir + fileName);
    return path.startsWith(folder + QLatin1Char('/')) ? path : QString();
}

} // namespace

// Returns true only when MenuDocument holds the newly parsed file. The failures differ in what
// they leave behind: a wrong checksum returns before the old document is dropped and shows no
// message here, while a missing or malformed file is reported and leaves no document. MenuFileName
// is the caller's to set after a success.
bool TMainForm::LoadMenuFile(const QString &fileName, const QString &checksum)
{
    const QString path = MenuFilePath(fileName);
    // An empty checksum skips the comparison, which is how the standard file gets loaded. Letter
    // case does not matter: "1A2B" matches "1a2b".
    if (!checksum.isEmpty()) {
        QString crc;
        QString error;
        GetFileCrc32(kMenuCrcKiB, path, crc, error);
        if (crc.compare(checksum, Qt::CaseInsensitive) != 0)
            return false;
    }
    // Dropped before the next two checks, so that after a failure BuildMenus cannot take the old
    // tree for the requested file.
    MenuDocument.reset();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        ShowFatalMessage(QStringLiteral("XML-File \"%1\" not found!").arg(fileName));
        return false;
    }
    ZXmlDocument document = ParseXmlFile(path, xpoNoBlanks);
    if (!document) {
        ShowFatalMessage(QStringLiteral("The XML-File \"%1\" is not well formed!").arg(fileName));
        return false;
    }
    MenuDocument.reset(document);
    return true;
}

// Chooses the definition file first and only then replaces the bars and the popup, so a load that
// fails returns before the rebuild begins. True means the menus match the current role, whether
// they were just built or already stood; false means the database has been closed.
bool TMainForm::BuildMenus()
{
    const QString roleFile = Session ? Session->RoleMenuFile : QString();
    bool roleFileUsed = false;
    bool roleFileBroken = false;
    if (!roleFile.isEmpty()) {
        // The name and the document together tell which file the present bars were built from. If
        // it is the role's file already, the bars stay, with the places the user gave them.
        if (MenuFileName == roleFile && MenuDocument)
            return true;
        if (LoadMenuFile(roleFile, Session->RoleMenuCrc)) {
            MenuFileName = roleFile;
            roleFileUsed = true;
        } else if (!Session->AllRights) {
            // Without all rights there is no falling back to the standard menus: the database is
            // closed instead. Only an all-rights session goes on to the standard file below.
            ShowWarningMessage(QStringLiteral("File \"%1\" is broken, closing database...").arg(roleFile));
            CloseDatabase();
            return false;
        } else {
            ShowWarningMessage(QStringLiteral("File \"%1\" is broken, as admin using \"orvena.xml\"").arg(roleFile));
            roleFileBroken = true;
        }
    }
    if (!roleFileUsed) {
        // This also serves an all-rights session whose role file failed its checksum: LoadMenuFile
        // left the standard document in place, so the bars built from it are kept.
        if (MenuFileName == kStandardMenuFile && MenuDocument)
            return true;
        // The standard file has no checksum, so it fails only when it is missing or not well
        // formed. Nothing is left to fall back on then, and the window closes along with the
        // database.
        if (!LoadMenuFile(kStandardMenuFile, QString())) {
            CloseDatabase(false);
            close();
            ShowWarningMessage(roleFileBroken
                                   ? QStringLiteral("File \"orvena.xml\" is also broken, terminating application...")
                                   : QStringLiteral("File \"orvena.xml\" is broken, terminating application..."));
            return false;
        }
        MenuFileName = kStandardMenuFile;
    }

    // This is the layout ActionRestoreLayoutExecute goes back to. It describes the bars about to
    // be discarded, so it must not outlive them.
    FactoryBarLayout.clear();
    // Painting stays off from the teardown until the rows are arranged, so the half-built bars are
    // not drawn. A return added in between would have to switch it on again.
    setUpdatesEnabled(false);
    DiscardBars();
    ZXmlNode root = GetRootElement(MenuDocument.get());
    if (ZXmlNode appmenu = root ? FindChildElement(root, "appmenu") : nullptr) {
        MenuId = Attribute(appmenu, "id");
        if (MenuId.isEmpty())
            MenuId = QStringLiteral("factory");
        // Document order matters beyond looks: it becomes the order of FBars, whose first bar gets
        // its own row in ArrangeBarRows and is the one asked in ActionFixToolbarsExecute.
        for (ZXmlNode child = FirstChildElement(appmenu); child; child = NextElement(child)) {
            const QByteArray name = GetNodeName(child);
            if (name == "menu")
                BuildMenuBar(child);
            else if (name == "toolbar")
                BuildToolBar(child);
        }
    }
    if (ZXmlNode browser = root ? FindChildElement(root, "browser") : nullptr)
        for (ZXmlNode popup = FindChildElement(browser, "popup"); popup; popup = FindNextElement(popup, "popup"))
            BuildPopup(popup);
    ArrangeBarRows();
    // The command is a toggle, and new toolbars start out movable. With the stored choice true, it
    // finds the first bar loose, fixes the bars and stores true again.
    if (Config && Config->GetFixedToolbars())
        ActionFixToolbarsExecute();
    setUpdatesEnabled(true);
    // Comes last because a saved layout can only be applied to bars that exist and carry their
    // object names; it then goes over the default rows made above.
    ApplySavedBarLayout();
    return true;
}

QList<QToolBar *> TMainForm::Bars() const
{
    QList<QToolBar *> bars;
    for (const QPointer<QToolBar> &bar : FBars)
        if (bar)
            bars.append(bar);
    return bars;
}

// Deleted later: the build may run from a handler of an entry that is about to go.
void TMainForm::DiscardBars()
{
    BarCategories.clear();
    // The old entries still exist until the event loop deletes them. Forgotten here, they are no
    // longer reached by changes of the actions or by the radio groups of the new entries.
    FBarItems->Forget();
    for (QToolBar *bar : Bars()) {
        removeToolBar(bar);
        // Outside the window's object tree the waiting entries are no longer found by a search
        // through its children, such as the one the quit key filter makes for shortcuts.
        bar->setParent(nullptr);
        Discard(bar);
    }
    FBars.clear();
    // Entries and separators have the popup as parent and are discarded here. The action that
    // stands for a submenu belongs to its own menu, so it is only taken out and goes with that
    // menu in the next loop.
    for (QAction *entry : BrowserPopup->actions()) {
        BrowserPopup->removeAction(entry);
        if (entry->parent() == BrowserPopup)
            Discard(entry);
    }
    // Direct children are enough, since deeper menus are deleted along with the menu that owns
    // them.
    for (QMenu *menu : BrowserPopup->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        Discard(menu);
}

// Creates an entry with what menus, toolbars and the popup have in common; the caller adds
// caption, hint and name. Without an action name the target is null and the entry stays disabled.
// The popup builders pass withCheck as false, so a "check" attribute has no effect there.
ZBarItem *TMainForm::MakeItem(ZXmlNode node, QObject *parent, bool withCheck)
{
    const QString actionName = Attribute(node, "action");
    QAction *target = actionName.isEmpty() ? nullptr : ActionByName(actionName);
    const int checkGroup = withCheck ? MenuCheckGroup(GetAttribute(node, "check")) : -1;
    ZBarItem *item = FBarItems->Create(target, checkGroup, parent);
    item->setIcon(Images.Icon(MenuImageIndex(GetAttribute(node, "image"))));
    // PortableText reads key names such as "Ctrl+S" the same way whatever language the user
    // interface has.
    item->setShortcut(QKeySequence::fromString(Attribute(node, "shortcut"), QKeySequence::PortableText));
    return item;
}

// Collects the categories of the actions in order of first appearance, each one once. Only the
// main menus call it, so an action that appears just on a toolbar or in the popup adds no
// category.
void TMainForm::RegisterCategory(ZBarItem *item)
{
    if (!item->Target())
        return;
    const QString category = item->Target()->property("category").toString();
    if (!BarCategories.contains(category))
        BarCategories.append(category);
    item->setProperty("category", category);
}

void TMainForm::BuildMenuBar(ZXmlNode node)
{
    auto *bar = new QToolBar(this);
    // Qt finds toolbars again by object name when it restores a window state, so the id in the
    // definition has to stay the same and be unique.
    bar->setObjectName(QStringLiteral("menuBar") + Attribute(node, "id"));
    bar->setWindowTitle(Attribute(node, "caption"));
    bar->setProperty(kMainMenuProperty, true);
    bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    auto *menuBar = new QMenuBar(bar);
    // A native menu bar, as on macOS, would leave the toolbar and move to the top of the screen.
    menuBar->setNativeMenuBar(false);
    menuBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(menuBar);
    addToolBar(Qt::TopToolBarArea, bar);
    FBars.append(bar);
    for (ZXmlNode child = FindChildElement(node, "submenu"); child; child = FindNextElement(child, "submenu"))
        BuildMainSubMenu(child, nullptr, menuBar);
}

// Exactly one of parentMenu and bar is set: the bar for a top-level menu, the parent menu in the
// recursion. The new menu belongs to whichever it is, so deleting the bar deletes the whole tree
// with its entries.
void TMainForm::BuildMainSubMenu(ZXmlNode node, QMenu *parentMenu, QMenuBar *bar)
{
    auto *menu = new QMenu(parentMenu ? static_cast<QWidget *>(parentMenu) : bar);
    menu->setObjectName(QStringLiteral("menu") + Attribute(node, "id"));
    menu->setTitle(Attribute(node, "caption"));
    menu->setToolTipsVisible(true);
    if (parentMenu) {
        // A menu bar would show an image in place of the caption, so only nested menus get one.
        menu->setIcon(Images.Icon(MenuImageIndex(GetAttribute(node, "image"))));
        if (Devider(node))
            parentMenu->addSeparator();
        parentMenu->addMenu(menu);
    } else {
        bar->addMenu(menu);
    }
    for (ZXmlNode child = FirstChildElement(node); child; child = NextElement(child)) {
        const QByteArray name = GetNodeName(child);
        if (name == "submenu") {
            BuildMainSubMenu(child, menu, nullptr);
        } else if (name == "item") {
            ZBarItem *item = MakeItem(child, menu, true);
            item->setObjectName(QStringLiteral("menu") + Attribute(child, "id"));
            RegisterCategory(item);
            item->setText(Attribute(child, "caption"));
            if (Devider(child))
                menu->addSeparator();
            menu->addAction(item);
        }
    }
}

void TMainForm::BuildToolBar(ZXmlNode node)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolBar") + Attribute(node, "id"));
    bar->setWindowTitle(Attribute(node, "caption"));
    addToolBar(Qt::TopToolBarArea, bar);
    FBars.append(bar);
    for (ZXmlNode child = FindChildElement(node, "item"); child; child = FindNextElement(child, "item")) {
        ZBarItem *item = MakeItem(child, bar, true);
        item->setObjectName(QStringLiteral("button") + Attribute(child, "id"));
        const QString caption = Attribute(child, "caption");
        // Without a caption of its own the entry keeps the action's text, which its constructor
        // has already set.
        if (!caption.isEmpty())
            item->setText(caption);
        const QString hint = Attribute(child, "hint");
        if (!hint.isEmpty())
            item->setToolTip(hint);
        if (Devider(child))
            bar->addSeparator();
        bar->addAction(item);
        // The button exists only once the entry has been added to the bar, so the style has to
        // come after addAction. With no "style" attribute, a caption "Print" gives image and text;
        // no caption gives the image alone.
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(item)))
            button->setToolButtonStyle(ToolButtonStyleOf(MenuPaintStyle(GetAttribute(child, "style")), !caption.isEmpty()));
    }
}

// Unlike the main menus, the popup's menus and entries get no object names and register no
// category.
void TMainForm::BuildPopupSubMenu(ZXmlNode node, QMenu *parent)
{
    if (Devider(node))
        parent->addSeparator();
    auto *menu = new QMenu(parent);
    menu->setTitle(Attribute(node, "caption"));
    menu->setIcon(Images.Icon(MenuImageIndex(GetAttribute(node, "image"))));
    parent->addMenu(menu);
    for (ZXmlNode child = FirstChildElement(node); child; child = NextElement(child)) {
        const QByteArray name = GetNodeName(child);
        if (name == "submenu") {
            BuildPopupSubMenu(child, menu);
        } else if (name == "item") {
            ZBarItem *item = MakeItem(child, menu, false);
            item->setText(Attribute(child, "caption"));
            if (Devider(child))
                menu->addSeparator();
            menu->addAction(item);
        }
    }
}

// Several popup elements in the definition all add to the one BrowserPopup, one after the other;
// DiscardBars has emptied it before.
void TMainForm::BuildPopup(ZXmlNode popup)
{
    for (ZXmlNode child = FirstChildElement(popup); child; child = NextElement(child)) {
        const QByteArray name = GetNodeName(child);
        if (name == "submenu") {
            BuildPopupSubMenu(child, BrowserPopup);
        } else if (name == "item") {
            ZBarItem *item = MakeItem(child, BrowserPopup, false);
            const QString caption = Attribute(child, "caption");
            if (!caption.isEmpty())
                item->setText(caption);
            const QString hint = Attribute(child, "hint");
            if (!hint.isEmpty())
                item->setToolTip(hint);
            if (Devider(child))
                BrowserPopup->addSeparator();
            BrowserPopup->addAction(item);
        }
    }
}

// The first bar keeps a row of its own; the others share rows as far as they fit into the
// window's width, in document order.
void TMainForm::ArrangeBarRows()
{
    const QList<QToolBar *> bars = Bars();
    if (bars.isEmpty())
        return;
    // removeToolBar also hides the bar, which is why each one needs show() after it is put back.
    for (QToolBar *bar : bars)
        removeToolBar(bar);
    addToolBar(Qt::TopToolBarArea, bars.first());
    bars.first()->show();
    const int available = width();
    // Starting full makes the second bar begin a new row. With a width of 1000 and further bars of
    // 300, 500 and 400, the first breaks and fills 300, the next brings the row to 800, and the
    // last would reach 1200, so it breaks again and starts at 400. A bar wider than the window
    // gets a row to itself.
    int used = available;
    for (qsizetype i = 1; i < bars.size(); ++i) {
        QToolBar *bar = bars.at(i);
        const int barWidth = bar->sizeHint().width();
        if (used + barWidth > available) {
            addToolBarBreak(Qt::TopToolBarArea);
            used = 0;
        }
        addToolBar(Qt::TopToolBarArea, bar);
        bar->show();
        used += barWidth;
    }
}

void TMainForm::SetBarsFixed(bool fixed)
{
    for (QToolBar *bar : Bars()) {
        bar->setMovable(!fixed);
        bar->setFloatable(!fixed);
        // Loosening has to give each kind of bar its own areas back; the property set in
        // BuildMenuBar tells them apart.
        if (fixed)
            bar->setAllowedAreas(Qt::NoToolBarArea);
        else if (bar->property(kMainMenuProperty).toBool())
            bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
        else
            bar->setAllowedAreas(Qt::AllToolBarAreas);
    }
}

void TMainForm::ActionFixToolbarsExecute()
{
    // BuildMenus calls this with painting already off, so the former state is put back rather than
    // painting simply switched on.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    const QList<QToolBar *> bars = Bars();
    // With no bars at all there is no first bar to ask; the stored choice says what the bars
    // are. (The action's own check has already flipped when its handler runs.)
    const bool fixedNow = bars.isEmpty() ? Config && Config->GetFixedToolbars() : !bars.first()->isMovable();
    SetBarsFixed(!fixedNow);
    if (Config)
        Config->SetFixedToolbars(!fixedNow);
    // Set outright, not flipped: after a click the check already has this value, while the call
    // from BuildMenus comes without a click. The change reaches the bar entries through the
    // action's toggled signal.
    Action(actFixToolbars)->setChecked(!fixedNow);
    setUpdatesEnabled(updates);
}

void TMainForm::ActionRestoreLayoutExecute()
{
    if (!ConfirmAction(QStringLiteral("RESTORE_APP_LAYOUT")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The docks first: the designed dock layout knows no toolbars, the bar layout puts them.
    restoreState(FactoryDockLayout);
    RestoreToolBarLayout(this, FactoryBarLayout);
    QApplication::restoreOverrideCursor();
}
