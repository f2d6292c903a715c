/*
 * Runs the window in which one gallery is maintained: a tree of its objects beside a stack of
 * sheets that show the current node. LoadTree reads the gallery and builds the nodes recursively.
 * A node carries just its kind, key and position; the object's record is loaded again by key when
 * it is needed. Moving, deleting and dropping write the database first, then adjust the nodes and
 * refresh the actions. Button states and drop rules are plain functions of node kinds and flags.
 * MaintainGallery is the entry and holds the gallery's lock while the window is open.
 */
#include "gallery/GaleriePflegen.h"

#include "DlgSindSieSicher.h"
#include "framework/Eigenschaften.h"
#include "GloVar.h"
#include "ImageList.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "PictureView.h"
#include "PrgConfig.h"
#include "Prompter.h"
#include "SelectFile.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "entities/ExplorerLink.h"
#include "entities/Galerie.h"
#include "entities/Users.h"
#include "gallery/GalerieExecParam.h"
#include "gallery/GalleryChoice.h"
#include "gallery/GalleryCommands.h"
#include "gallery/OrvenaGallery.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace columndata;
using namespace entrysupport;

namespace {

constexpr int kBaseCaptionText = 683;
constexpr int kCopyCaptionText = 702;
// All three roles are stored in column 0 of a node; column 1 has only text.
constexpr int kRoleKind = Qt::UserRole;
constexpr int kRoleKey = Qt::UserRole + 1;
constexpr int kRolePosition = Qt::UserRole + 2;

// Gives null when there is no row or the row is of another class, so callers must test the result.
// The row lets go of the object only after a successful cast; that way exactly one pointer owns it
// at the end, and a row of the wrong class is freed here.
std::unique_ptr<ZGalleryObject> LoadGalleryObject(const QString &key)
{
    std::unique_ptr<ZDataRecord> row = DataBase->GetTable(tGalleryobjects)->FindByUkey(key);
    auto *object = dynamic_cast<ZGalleryObject *>(row.get());
    if (object)
        row.release();
    return std::unique_ptr<ZGalleryObject>(object);
}

QIcon GalleryIcon(int index)
{
    const ZImageList *images = ProgramImageList();
    return images ? images->Icon(index) : QIcon();
}

// The tree hands drops of its own nodes to the dialog, which decides and moves.
class ZGalleryTree : public QTreeWidget
{
public:
    // The tree is created while the dialog is still under construction, so the pointer may only be
    // stored here, not used.
    ZGalleryTree(TDlgGaleriePflegen *dialog, QWidget *parent) : QTreeWidget(parent), FDialog(dialog) {}

protected:
    // The selection does not follow the mouse while a node is dragged. The drop moves the node
    // itself, so the view must not: the view's own drag removes the dragged rows once a drop
    // reports a move, and those rows are by then the moved node with its subtree.
    void startDrag(Qt::DropActions) override
    {
        const QList<QTreeWidgetItem *> items = selectedItems();
        if (items.isEmpty())
            return;
        // While this flag is set VTreeChange returns at once, so no sheet is loaded during the
        // drag. It has to be cleared after exec(), or the sheets would stop following the
        // selection.
        FDialog->SetDragging(true);
        // The QPointer becomes null if the drag object is deleted during exec(), which keeps
        // deleteLater() from touching a dead object.
        QPointer<QDrag> drag = new QDrag(this);
        drag->setMimeData(mimeData(items));
        drag->exec(Qt::MoveAction);
        if (drag)
            drag->deleteLater();
        FDialog->SetDragging(false);
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        // Over an empty area itemAt() gives null, which CanDrop refuses. The test of the source
        // keeps out drags from other widgets.
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        if (event->source() == this && FDialog->CanDrop(currentItem(), target))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent *event) override
    {
        // DropOn checks the rules again and does the move, so the event is accepted only when the
        // node has really moved.
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        if (event->source() == this && FDialog->DropOn(currentItem(), target))
            event->acceptProposedAction();
        else
            event->ignore();
    }

private:
    TDlgGaleriePflegen *FDialog;
};

} // namespace

// The base flag wins over the type. NewBase stores its object as KindXslFolder, the same type as a
// gallery page, and only the flag makes it gnBase instead of gnPage.
int GalleryNodeKindOf(int objectType, bool isBaseObject)
{
    if (isBaseObject)
        return gnBase;
    switch (objectType) {
    case ZGalleryObject::KindXslFolder: return gnPage;
    case ZGalleryObject::KindPicture: return gnPicture;
    case ZGalleryObject::KindResource: return gnResource;
    case ZGalleryObject::KindHtmlPage: return gnHtmlPage;
    case ZGalleryObject::KindXslPage: return gnXslPage;
    case ZGalleryObject::KindFolder: return gnFolder;
    default: ShowInternalError("2B7E0A4D9C1F46E3B8A5D0C7F2E9B416");
    }
}

// Decides the states from its arguments alone. Flags that a kind does not set keep the defaults of
// the structure. Example: a picture in a writable gallery with a base, with a previous but no next
// neighbour, gets Up and Delete but neither Down nor NewBase.
ZGalleryActionStates GalleryActionStatesOf(int kind, bool readOnly, bool hasBase, bool hasPrevious, bool hasNext)
{
    ZGalleryActionStates states;
    states.NewBase = !hasBase && !readOnly;
    states.Properties = true;
    // The gallery is the root and the base has its fixed place, so neither can trade places with a
    // neighbour.
    const bool movable = kind != gnGallery && kind != gnBase;
    states.Up = movable && hasPrevious && !readOnly;
    states.Down = movable && hasNext && !readOnly;
    switch (kind) {
    // Once there is a base, new objects belong below it, and the gallery node stops offering them.
    case gnGallery: states.NewObjects = !hasBase && !readOnly; break;
    // Duplicate is left out on purpose of the rule that a gallery refers to a single base object.
    case gnBase:
        states.NewObjects = !readOnly;
        states.Delete = !readOnly;
        break;
    case gnPage:
    case gnFolder:
        states.NewObjects = !readOnly;
        states.Delete = !readOnly;
        states.Duplicate = !readOnly;
        break;
    default: states.Delete = !readOnly; break;
    }
    return states;
}

// First come the refusals that hold for any target: the gallery and the base stay where they are,
// a node cannot go below itself, since that would cut its subtree off in a loop, and a drop on the
// present parent would not change the parent. Then the target decides: pictures, resources, HTML
// and XSL pages take no children. Example: a picture inside a folder may be dropped on the gallery
// node only if there is no base.
bool GalleryDropAllowed(int draggedKind, int targetKind, bool targetIsDraggedOrBelow, bool targetIsParent, bool hasBase,
                        bool draggedHasParent)
{
    if (draggedKind == gnGallery || draggedKind == gnBase || targetIsDraggedOrBelow || targetIsParent)
        return false;
    switch (targetKind) {
    case gnPicture:
    case gnResource:
    case gnHtmlPage:
    case gnXslPage: return false;
    case gnGallery: return !hasBase && draggedHasParent;
    default: return true;
    }
}

// ShowSheet passes the result straight to setCurrentIndex, so the gs values must match the order
// of the pages in the stack. Some kinds share a sheet: base and gallery page, and resource and
// HTML page. A folder has nothing to show and gets the empty sheet.
int GallerySheetOf(int kind)
{
    switch (kind) {
    case gnGallery: return gsGallery;
    case gnBase:
    case gnPage: return gsXslFolder;
    case gnPicture: return gsImage;
    case gnResource:
    case gnHtmlPage: return gsResource;
    case gnXslPage: return gsXslPage;
    case gnFolder: return gsEmpty;
    default: ShowInternalError("5587A6792278443BB6F17D7D49E01565");
    }
}

// Builds the controls and actions only. The tree stays empty until LoadTree is called, which
// MaintainGallery does before it shows the window.
TDlgGaleriePflegen::TDlgGaleriePflegen(const QString &galleryKey, bool readOnly, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgGaleriePflegen"), parent), VTree(new ZGalleryTree(this, this)),
      FPageControl(new QStackedWidget(this)), FGallerySheet(new ZGalleryMainSheet(this, FPageControl, galleryKey, readOnly)),
      FFolderSheet(new ZGalleryFolderSheet(this, FPageControl, galleryKey, readOnly)),
      FPictureSheet(new ZGalleryPictureSheet(FPageControl)), FResourceSheet(new ZGalleryResourceSheet(FPageControl)),
      FXslPageSheet(new ZGalleryXslPageSheet(this, FPageControl, galleryKey, readOnly)), FGalleryKey(galleryKey),
      FReadOnly(readOnly)
{
    setWindowTitle(QStringLiteral("Galerie pflegen"));
    resize(1000, 640);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar_"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    const auto action = [this](const char *name, const char *text, const std::function<void()> &run) {
        return NewFormAction(this, name, QString::fromUtf8(text), QString(), {}, run);
    };
    Action_NewGalleryPage = action("Action_NewGalleryPage", "Neue Galerie - Seite", [this] { NewObject(ZGalleryObject::KindXslFolder); });
    Action_NewFolder = action("Action_NewFolder", "Neuer Ordner", [this] { NewObject(ZGalleryObject::KindFolder); });
    Action_NewPicture = action("Action_NewPicture", "Bild einfügen", [this] { NewObject(ZGalleryObject::KindPicture); });
    Action_NewResource = action("Action_NewResource", "Resource importieren", [this] { NewObject(ZGalleryObject::KindResource); });
    Action_NewHtmlPage = action("Action_NewHtmlPage", "Neue HTML-Seite", [this] { NewObject(ZGalleryObject::KindHtmlPage); });
    Action_NewXslPage = action("Action_NewXslPage", "Neue XSL-Seite", [this] { NewObject(ZGalleryObject::KindXslPage); });
    auto *menu = new QMenu(this);
    for (QAction *entry : {Action_NewGalleryPage, Action_NewFolder, Action_NewPicture, Action_NewResource, Action_NewHtmlPage,
                           Action_NewXslPage})
        menu->addAction(entry);
    // This action does nothing when triggered; it only carries the menu of the six new-object
    // actions.
    Action_AddObject = action("Action_AddObject", "Neu", [] {});
    Action_AddObject->setMenu(menu);
    Action_NewBase = action("Action_NewBase", "Basis erzeugen", [this] { NewBase(); });
    Action_Properties = action("Action_Properties", "Eigenschaften", [this] { Properties(); });
    Action_DeleteFolder = action("Action_DeleteFolder", "Löschen", [this] { DeleteFocused(); });
    Action_DuplicateFolder = action("Action_DuplicateFolder", "Ordner duplizieren", [this] { DuplicateFocused(); });
    Action_FolderUp = action("Action_FolderUp", "Hoch", [this] { MoveFocused(-1); });
    Action_FolderDown = action("Action_FolderDown", "Runter", [this] { MoveFocused(1); });
    Action_CreateGallery = action("Action_CreateGallery", "Erzeugen", [this] { CreateGallery(); });
    Action_Close = action("Action_Close", "Schließen", [this] { accept(); });
    for (QAction *entry : {Action_AddObject, Action_NewBase, Action_Properties, Action_DeleteFolder, Action_DuplicateFolder, Action_FolderUp,
                           Action_FolderDown, Action_CreateGallery, Action_Close})
        bar->addAction(entry);
    // The tool bar creates the button when the action is added, so it can be fetched only after
    // the loop above. InstantPopup opens the menu on a plain click.
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(Action_AddObject)))
        button->setPopupMode(QToolButton::InstantPopup);

    auto *row = new QHBoxLayout;
    VTree->setObjectName(QStringLiteral("VTree"));
    VTree->setColumnCount(2);
    VTree->setHeaderLabels({QStringLiteral("Objekt"), QStringLiteral("Ausgabe")});
    VTree->setColumnWidth(0, 260);
    // With read-only access dragging is switched off here, and CanDrop refuses it as well.
    VTree->setDragEnabled(!FReadOnly);
    VTree->setAcceptDrops(!FReadOnly);
    VTree->setDragDropMode(QAbstractItemView::InternalMove);
    row->addWidget(VTree, 2);
    FPageControl->setObjectName(QStringLiteral("PageControl_"));
    // The index this page receives must be gsEmpty, because ShowSheet selects it by that value.
    auto *empty = new QWidget(FPageControl);
    empty->setObjectName(QStringLiteral("Sheet_Empty_"));
    FPageControl->addWidget(empty);
    // Both picture views take the form's colour.
    for (ZPictureView *view : {Image, Image_Resource})
        view->SetBackgroundColor(palette().color(QPalette::Window));
    row->addWidget(FPageControl, 3);
    layout->addLayout(row, 1);
    connect(VTree, &QTreeWidget::currentItemChanged, this, [this] { VTreeChange(); });
    if (Config)
        Config->RestoreFormPosition(this);
}

TDlgGaleriePflegen::~TDlgGaleriePflegen() = default;

// No node gives -1, a value UpdateActions has to clamp before it asks for the states.
int TDlgGaleriePflegen::KindOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kRoleKind).toInt() : -1;
}

QString TDlgGaleriePflegen::KeyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kRoleKey).toString() : QString();
}

// Runs on a change of the current node, and is also called directly by Properties, where the node
// stays the same but its contents may have changed.
void TDlgGaleriePflegen::VTreeChange()
{
    if (FDragging)
        return;
    UpdateActions();
    ShowSheet(VTree->currentItem());
}

// The sheet is loaded before it is brought to the front, so the old contents of another object are
// not shown first. Without a node, or when the object's record cannot be loaded, the empty sheet
// appears. The list actions are updated on each of these ways out.
void TDlgGaleriePflegen::ShowSheet(QTreeWidgetItem *node)
{
    if (!node) {
        PageControl->setCurrentIndex(gsEmpty);
        UpdateListActions();
        return;
    }
    const int kind = KindOf(node);
    const int sheet = GallerySheetOf(kind);
    // The gallery comes from the record the dialog holds; any other node is read from the database
    // anew.
    if (kind == gnGallery) {
        FGallerySheet->Load(FGallery.get());
    } else {
        const std::unique_ptr<ZGalleryObject> object = LoadGalleryObject(KeyOf(node));
        if (!object) {
            PageControl->setCurrentIndex(gsEmpty);
            UpdateListActions();
            return;
        }
        switch (sheet) {
        case gsXslFolder: FFolderSheet->Load(*object); break;
        case gsImage: FPictureSheet->Load(*object); break;
        // Resources and HTML pages share this sheet; the last argument tells it which of the two
        // it shows.
        case gsResource: FResourceSheet->Load(*object, FGallery.get(), kind == gnResource); break;
        case gsXslPage: FXslPageSheet->Load(*object); break;
        default: break;
        }
    }
    PageControl->setCurrentIndex(sheet);
    UpdateListActions();
}

void TDlgGaleriePflegen::UpdateListActions() const
{
    FGallerySheet->UpdateActions();
    FFolderSheet->UpdateActions();
    FXslPageSheet->UpdateActions();
}

// Rebuilds the whole tree and reads the gallery record again, so a base that was just created or
// deleted is seen. If the gallery cannot be loaded, the tree stays empty and FGallery is null,
// which is why other methods test it.
void TDlgGaleriePflegen::LoadTree()
{
    std::unique_ptr<ZDataRecord> row = DataBase->GetTable(tGalleries)->FindByUkey(FGalleryKey);
    FGallery.reset(dynamic_cast<ZGallery *>(row.get()));
    // For a moment both pointers hold the same record; without this release it would be deleted
    // twice.
    if (FGallery)
        row.release();
    VTree->clear();
    FHasBase = false;
    if (!FGallery)
        return;
    auto *root = new QTreeWidgetItem(VTree);
    root->setText(0, CaptionOf(FGallery.get()));
    root->setData(0, kRoleKind, gnGallery);
    root->setData(0, kRoleKey, FGalleryKey);
    root->setIcon(0, GalleryIcon(60));
    // With a base the tree is gallery, base, objects; without one the objects hang directly below
    // the gallery. A reference whose object cannot be loaded counts as no base. The base is thus
    // the only child of the root, and NewObject relies on that.
    const QString base = ReferenceKey(*FGallery, ZGallery::FieldBaseObject);
    if (!base.isEmpty() && LoadGalleryObject(base)) {
        QTreeWidgetItem *node = AddNode(root, base);
        FHasBase = true;
        AddChildren(node, base);
        node->setExpanded(true);
    } else {
        // A dash is the stored parent key of an object that lies directly below the gallery.
        AddChildren(root, QStringLiteral("-"));
    }
    SortChildren(root);
    root->setExpanded(true);
    // This can trigger VTreeChange at once, so the nodes and FHasBase must be complete by now.
    VTree->setCurrentItem(root);
    UpdateActions();
}

// Appends the node at the end of the parent; the caller sorts afterwards. The key has to be set
// first, because RefreshNode loads the object by it.
QTreeWidgetItem *TDlgGaleriePflegen::AddNode(QTreeWidgetItem *parent, const QString &objectKey)
{
    auto *node = new QTreeWidgetItem(parent);
    node->setData(0, kRoleKey, objectKey);
    RefreshNode(node);
    return node;
}

// Brings kind, position, texts and icon of a node in line with its stored object. If the object
// cannot be loaded, the node stays as it was. The base shows a fixed caption from the language
// texts and no output file.
void TDlgGaleriePflegen::RefreshNode(QTreeWidgetItem *node)
{
    const std::unique_ptr<ZGalleryObject> object = LoadGalleryObject(KeyOf(node));
    if (!object)
        return;
    const bool base = object->FieldByID(ZGalleryObject::FieldIsBaseObject)->AsBoolean();
    const int kind = GalleryNodeKindOf(object->ObjectType(), base);
    node->setData(0, kRoleKind, kind);
    node->setData(0, kRolePosition, object->FieldByID(ZGalleryObject::FieldPosition)->AsInteger());
    node->setText(0, base ? GetLangText(kBaseCaptionText) : object->GetTreeCaption());
    QString file;
    // The file name can fail with an exception. It is caught here and shown as a question mark, so
    // one such object does not stop the building of the tree.
    try {
        file = base ? QString() : object->GetFileName();
    } catch (const std::exception &) {
        file = QStringLiteral("?");
    }
    node->setText(1, file);
    node->setIcon(0, GalleryIcon(base ? 104 : object->GetTypeImageIndex()));
    node->setFlags(node->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

// Reads the direct children of one parent and goes down into pages and folders, the kinds that can
// hold objects below them. The field "baseobject" holds the parent's key.
void TDlgGaleriePflegen::AddChildren(QTreeWidgetItem *node, const QString &parentKey)
{
    // The keys are gathered first, so loading the nodes and descending start no further queries
    // inside the row loop.
    QStringList keys;
    ForEachRow(DataBase, tGalleryobjects, QStringLiteral("gallery = ? and baseobject = ?"), {FGalleryKey, parentKey},
               [&](ZDataRecord &row) { keys.append(row.Ukey()); });
    for (const QString &key : keys) {
        QTreeWidgetItem *child = AddNode(node, key);
        const int kind = KindOf(child);
        if (kind == gnPage || kind == gnFolder)
            AddChildren(child, key);
    }
    SortChildren(node);
}

// Orders the direct children by their stored position. The sort is stable: with positions 2000,
// 1000, 1000 the two equal ones come first and keep their order between themselves.
void TDlgGaleriePflegen::SortChildren(QTreeWidgetItem *node)
{
    // The view forgets what was open among the items it gives up, down to the last level.
    QList<QTreeWidgetItem *> open;
    const std::function<void(QTreeWidgetItem *)> note = [&](QTreeWidgetItem *item) {
        for (int i = 0; i < item->childCount(); ++i) {
            if (item->child(i)->isExpanded())
                open.append(item->child(i));
            note(item->child(i));
        }
    };
    // The open nodes must be noted before takeChildren() and opened after addChildren(), since the
    // open state belongs to the view and is lost in between.
    note(node);
    QList<QTreeWidgetItem *> children = node->takeChildren();
    std::stable_sort(children.begin(), children.end(), [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return a->data(0, kRolePosition).toInt() < b->data(0, kRolePosition).toInt();
    });
    node->addChildren(children);
    for (QTreeWidgetItem *item : open)
        item->setExpanded(true);
}

// Works out the neighbours of the current node and sets the actions from GalleryActionStatesOf. It
// has to run after every change to the tree, because the action handlers test these enabled states
// before they act.
void TDlgGaleriePflegen::UpdateActions()
{
    QTreeWidgetItem *node = VTree->currentItem();
    const int kind = KindOf(node);
    QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    const int index = parent ? parent->indexOfChild(node) : -1;
    // A base node in front does not count as a neighbour to trade places with.
    const bool hasPrevious = index > 0 && KindOf(parent->child(index - 1)) != gnBase;
    const bool hasNext = parent && index >= 0 && index + 1 < parent->childCount();
    // Without a node the kind is -1 and is raised to 0 here. The "node &&" below then disables
    // everything but NewBase, which depends on the gallery alone.
    const ZGalleryActionStates states = GalleryActionStatesOf(std::max(kind, 0), FReadOnly, FHasBase, hasPrevious, hasNext);
    for (QAction *entry : {Action_NewGalleryPage, Action_NewFolder, Action_NewPicture, Action_NewResource, Action_NewHtmlPage,
                           Action_NewXslPage})
        entry->setEnabled(node && states.NewObjects);
    Action_NewBase->setEnabled(states.NewBase);
    Action_Properties->setEnabled(node && states.Properties);
    Action_DeleteFolder->setEnabled(node && states.Delete);
    Action_DuplicateFolder->setEnabled(node && states.Duplicate);
    Action_FolderUp->setEnabled(node && states.Up);
    Action_FolderDown->setEnabled(node && states.Down);
    UpdateListActions();
}

// Gives a position behind the last child. It relies on the children being sorted, so the last one
// has the highest value: with a last child at 3000 the result is 4000, and with no children it is
// 1000. Call it before the new node is added, or that node would itself be taken as the last.
int TDlgGaleriePflegen::NextChildPosition(QTreeWidgetItem *node) const
{
    if (!node || node->childCount() == 0)
        return 1000;
    return node->child(node->childCount() - 1)->data(0, kRolePosition).toInt() + 1000;
}

// Opens no write level of its own; MoveFocused wraps its two calls in one. A missing object is
// skipped.
void TDlgGaleriePflegen::SetPosition(const QString &objectKey, int position)
{
    std::unique_ptr<ZGalleryObject> object = LoadGalleryObject(objectKey);
    if (!object)
        return;
    object->FieldByID(ZGalleryObject::FieldPosition)->SetAsInteger(position);
    object->UpdateRecord();
}

// Translates a tree node into the key stored as parent. The gallery node stands for its base if
// there is one and for the dash otherwise; any other node stands for itself.
QString TDlgGaleriePflegen::ParentKeyFor(QTreeWidgetItem *node) const
{
    if (KindOf(node) == gnGallery)
        return FHasBase ? ReferenceKey(*FGallery, ZGallery::FieldBaseObject) : QStringLiteral("-");
    return KeyOf(node);
}

// Moves a node by trading positions with its neighbour; step is -1 for up and 1 for down. Example:
// moving up a node at 2000 behind one at 1000 leaves them at 1000 and 2000, and no other sibling
// has to be written.
void TDlgGaleriePflegen::MoveFocused(int step)
{
    QTreeWidgetItem *node = VTree->currentItem();
    QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    if (!parent || !Action_FolderUp || (step < 0 ? !Action_FolderUp->isEnabled() : !Action_FolderDown->isEnabled()))
        return;
    QTreeWidgetItem *other = parent->child(parent->indexOfChild(node) + step);
    if (!other)
        return;
    const int mine = node->data(0, kRolePosition).toInt();
    const int theirs = other->data(0, kRolePosition).toInt();
    // Both positions are written in one level and committed together, so the order is not changed
    // by halves. The nodes follow only after the commit.
    ZWriteLevel level(*DataBase);
    SetPosition(KeyOf(node), theirs);
    SetPosition(KeyOf(other), mine);
    level.Commit();
    node->setData(0, kRolePosition, theirs);
    other->setData(0, kRolePosition, mine);
    SortChildren(parent);
    // Sorting took the nodes out of the tree for a moment, so the moved one is made current again.
    VTree->setCurrentItem(node);
    UpdateActions();
}

void TDlgGaleriePflegen::DeleteFocused()
{
    QTreeWidgetItem *node = VTree->currentItem();
    if (!node || !Action_DeleteFolder->isEnabled() || !ConfirmAction(QStringLiteral("GALLERY_DELETE_FOLDER")))
        return;
    std::unique_ptr<ZGalleryObject> object = LoadGalleryObject(KeyOf(node));
    if (!object)
        return;
    ZWriteLevel level(*DataBase);
    object->DeleteRecord();
    level.Commit();
    // Losing the base changes the shape of the whole tree, so it is read again instead of removing
    // a single node.
    if (KindOf(node) == gnBase) {
        LoadTree();
        UpdateGalleryExplorerNodes();
        return;
    }
    QTreeWidgetItem *parent = node->parent();
    // The index is needed after the node is gone, when the next sibling has moved into its place.
    // With children 0 to 2, deleting 1 selects the former 2, deleting 2 selects 1, and deleting an
    // only child selects the parent. The parent exists, because Delete is not enabled for the
    // gallery node.
    const int index = parent->indexOfChild(node);
    // Deleting the item also takes it out of its parent and deletes the nodes below it.
    delete node;
    QTreeWidgetItem *next = parent->child(index) ? parent->child(index) : index > 0 ? parent->child(index - 1) : parent;
    VTree->setCurrentItem(next);
    UpdateActions();
}

// Copies a page or folder with everything below it and puts the copy last among its siblings. A
// folder needs a name first, while a page only needs a confirmation and gets a caption with a
// prefix.
void TDlgGaleriePflegen::DuplicateFocused()
{
    QTreeWidgetItem *node = VTree->currentItem();
    QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    if (!parent || !Action_DuplicateFolder->isEnabled() || !FGallery)
        return;
    std::unique_ptr<ZGalleryObject> object = LoadGalleryObject(KeyOf(node));
    if (!object)
        return;
    const int kind = KindOf(node);
    QString directory;
    if (kind == gnFolder) {
        directory = object->FieldByID(ZGalleryObject::FieldDirectory)->AsString();
        if (!AskGalleryFolderName(GalleryFolderSiblings(FGalleryKey, ReferenceKey(*object, ZGalleryObject::FieldBaseObject)),
                                  directory))
            return;
    } else if (kind == gnPage) {
        if (!ConfirmAction(QStringLiteral("GALLERY_DUPLICATE_FOLDER")))
            return;
    } else {
        ShowInternalError("C0E6B3A9F2D5417C8E1B4A7D0F3C6E92");
    }
    // Null stands for a copy directly below the gallery, which is no gallery object itself.
    const std::unique_ptr<ZGalleryObject> parentObject =
        KindOf(parent) == gnGallery ? nullptr : LoadGalleryObject(KeyOf(parent));
    QString copyKey;
    ZWriteLevel level(*DataBase);
    // The gallery is passed as source and as target, since the copy stays in the same gallery. The
    // key of the new top object comes back in copyKey.
    FGallery->CopyObjectTree(*FGallery, *object, parentObject.get(), copyKey, *FGallery);
    std::unique_ptr<ZGalleryObject> copy = LoadGalleryObject(copyKey);
    if (!copy)
        return;
    if (kind == gnFolder)
        copy->FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(directory);
    else
        copy->FieldByID(FieldIdCaption)->SetAsString(
            QStringLiteral("%1 %2").arg(GetLangText(kCopyCaptionText), object->FieldByID(FieldIdCaption)->AsString()));
    // The node of the copy is not in the tree yet, so this is the position behind the present last
    // child.
    copy->FieldByID(ZGalleryObject::FieldPosition)->SetAsInteger(NextChildPosition(parent));
    copy->UpdateRecord();
    level.Commit();
    UpdateGalleryExplorerNodes();
    QTreeWidgetItem *added = AddNode(parent, copyKey);
    AddChildren(added, copyKey);
    added->setExpanded(false);
    SortChildren(parent);
    UpdateActions();
}

// Creates an object below the current node in one of two ways. Gallery, HTML and XSL pages go
// through the property dialog, which returns the key. Folders, pictures and resources need a
// single choice and are inserted here. Cancelling either way leaves the tree unchanged.
void TDlgGaleriePflegen::NewObject(int objectType)
{
    QTreeWidgetItem *node = VTree->currentItem();
    // The state of this one action stands for all six, because UpdateActions sets them alike.
    if (!node || !Action_NewGalleryPage->isEnabled())
        return;
    // The node that receives the child must match the key from ParentKeyFor: for a gallery with a
    // base that is the base node, the first child of the root.
    QTreeWidgetItem *under = KindOf(node) == gnGallery && FHasBase ? node->child(0) : node;
    const QString parentKey = ParentKeyFor(node);
    std::unique_ptr<ZDataRecord> row = DataBase->GetTable(tGalleryobjects)->CreateRecord();
    row->FieldByID(ZGalleryObject::FieldGallery)->LoadStorageText(FGalleryKey);
    row->FieldByID(ZGalleryObject::FieldIsBaseObject)->SetAsBoolean(false);
    row->FieldByID(ZGalleryObject::FieldBaseObject)->LoadStorageText(parentKey);
    row->FieldByID(ZGalleryObject::FieldPosition)->SetAsInteger(NextChildPosition(under));
    row->FieldByID(ZGalleryObject::FieldObjectType)->SetAsInteger(objectType);
    QString key;
    if (objectType == ZGalleryObject::KindXslFolder || objectType == ZGalleryObject::KindHtmlPage ||
        objectType == ZGalleryObject::KindXslPage) {
        // The row is handed over here and must not be used afterwards.
        key = RunPropertyDialog(AsEntry(std::move(row)));
    } else {
        if (objectType == ZGalleryObject::KindFolder) {
            QString name;
            // Leaving here drops the new row before anything has been inserted.
            if (!AskGalleryFolderName(GalleryFolderSiblings(FGalleryKey, parentKey), name))
                return;
            row->FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(name);
            row->FieldByID(FieldIdCaption)->SetAsString(name);
        } else if (objectType == ZGalleryObject::KindPicture) {
            QString picture;
            if (!ChoosePicture(picture) || picture.isEmpty())
                return;
            row->FieldByID(ZGalleryObject::FieldPicture)->LoadStorageText(picture);
        } else {
            QString name;
            if (!ChooseResource(name))
                return;
            row->FieldByID(ZGalleryObject::FieldResName)->SetAsString(name);
        }
        // A record inserted here gets its key before the insert, and the same key then finds it
        // for the new node.
        key = NewRecordKey();
        row->FieldByID(FieldIdUkey)->SetAsString(key);
        ZWriteLevel level(*DataBase);
        row->InsertRecord();
        level.Commit();
        UpdateGalleryExplorerNodes();
    }
    if (key.isEmpty())
        return;
    QTreeWidgetItem *added = AddNode(under, key);
    SortChildren(under);
    under->setExpanded(true);
    VTree->setCurrentItem(added);
    UpdateActions();
}

// The base is stored as a top object with the dash as parent and position 0, ahead of the 1000
// that NextChildPosition gives first. After the dialog the tree is read anew, because objects now
// hang below the base and FHasBase has to change.
void TDlgGaleriePflegen::NewBase()
{
    if (!Action_NewBase->isEnabled())
        return;
    std::unique_ptr<ZDataRecord> row = DataBase->GetTable(tGalleryobjects)->CreateRecord();
    row->FieldByID(ZGalleryObject::FieldGallery)->LoadStorageText(FGalleryKey);
    row->FieldByID(ZGalleryObject::FieldIsBaseObject)->SetAsBoolean(true);
    row->FieldByID(ZGalleryObject::FieldBaseObject)->LoadStorageText(QStringLiteral("-"));
    row->FieldByID(ZGalleryObject::FieldPosition)->SetAsInteger(0);
    row->FieldByID(ZGalleryObject::FieldObjectType)->SetAsInteger(ZGalleryObject::KindXslFolder);
    row->FieldByID(FieldIdCaption)->SetAsString(GetLangText(kBaseCaptionText));
    if (RunPropertyDialog(AsEntry(std::move(row))).isEmpty())
        return;
    LoadTree();
    UpdateGalleryExplorerNodes();
}

// Opens the dialog or chooser that fits the current node, then refreshes the node and its sheet.
void TDlgGaleriePflegen::Properties()
{
    QTreeWidgetItem *node = VTree->currentItem();
    if (!node)
        return;
    const int kind = KindOf(node);
    if (kind == gnGallery) {
        // The dialog takes over the record it is given, so it gets one of its own and FGallery
        // stays with this class.
        std::unique_ptr<ZDataRecord> row = DataBase->GetTable(tGalleries)->FindByUkey(FGalleryKey);
        if (!RunPropertyDialog(AsEntry(std::move(row))).isEmpty()) {
            // FGallery still has the old values after the dialog, so it is replaced by a freshly
            // read record.
            std::unique_ptr<ZDataRecord> reloaded = DataBase->GetTable(tGalleries)->FindByUkey(FGalleryKey);
            if (auto *gallery = dynamic_cast<ZGallery *>(reloaded.get())) {
                reloaded.release();
                FGallery.reset(gallery);
                node->setText(0, CaptionOf(gallery));
            }
        }
        VTreeChange();
        return;
    }
    std::unique_ptr<ZGalleryObject> object = LoadGalleryObject(KeyOf(node));
    if (!object)
        return;
    bool changed = false;
    // These three kinds have no property dialog; their one value is chosen again and written here,
    // which read-only access rules out beforehand.
    if (kind == gnPicture || kind == gnResource || kind == gnFolder) {
        if (FReadOnly)
            return;
        if (kind == gnPicture) {
            QString picture;
            if (ChoosePicture(picture) && !picture.isEmpty()) {
                object->FieldByID(ZGalleryObject::FieldPicture)->SetAsString(picture);
                changed = true;
            }
        } else if (kind == gnResource) {
            QString name = object->FieldByID(ZGalleryObject::FieldResName)->AsString();
            if (ChooseResource(name)) {
                object->FieldByID(ZGalleryObject::FieldResName)->SetAsString(name);
                changed = true;
            }
        } else {
            QString name = object->FieldByID(ZGalleryObject::FieldDirectory)->AsString();
            if (AskGalleryFolderName(GalleryFolderSiblings(FGalleryKey, ReferenceKey(*object, ZGalleryObject::FieldBaseObject)), name)) {
                object->FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(name);
                changed = true;
            }
        }
        if (changed) {
            ZWriteLevel level(*DataBase);
            object->UpdateRecord();
            level.Commit();
        }
    } else {
        // The object is moved into the dialog; from here on only the node may be used.
        changed = !RunPropertyDialog(std::move(object)).isEmpty();
    }
    if (changed)
        RefreshNode(node);
    // The current node has not changed, so no signal comes and the sheet must be reloaded by hand.
    VTreeChange();
}

void TDlgGaleriePflegen::UpdateGalleryExplorerNodes()
{
    // A gallery the explorer has not listed reads its objects when it is opened; adding its node
    // now would leave its siblings out of the list.
    ZExplorerTree *tree = ExplorerTree();
    if (FGallery && tree && tree->FindNodeByKey(FGalleryKey))
        FGallery->UpdateExplorerNodes();
}

// Returns true only if a file was chosen. With "resoutside" set the file may come from any folder
// and its name is taken as the file dialog gives it; otherwise the choice is made in the gallery's
// source folder.
bool TDlgGaleriePflegen::ChooseResource(QString &name)
{
    if (!FGallery)
        return false;
    if (FGallery->Fields().FieldByName(QStringLiteral("resoutside"))->AsBoolean()) {
        ZOpenFileRequest request;
        request.FormName = QStringLiteral("OpenResource");
        request.Filter = QStringLiteral("*.*|*.*");
        const QString chosen = Prompter().openFile(request).FileName;
        if (chosen.isEmpty())
            return false;
        name = chosen;
        return true;
    }
    return ChooseFileInFolder(FGallery->GetSourceFolder(), QString(), name);
}

bool TDlgGaleriePflegen::CanDrop(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const
{
    if (FReadOnly || !dragged || !target)
        return false;
    bool below = false;
    // Walks from the target up to the root. Meeting the dragged node means that the target is that
    // node itself or lies below it.
    for (QTreeWidgetItem *step = target; step; step = step->parent())
        if (step == dragged)
            below = true;
    // This is false for a node directly below the gallery, since such an object has no other
    // object as its parent. With a base in place its objects hang below the base, so for them it
    // is true.
    const bool draggedHasParent = KindOf(dragged->parent()) != gnGallery;
    return GalleryDropAllowed(KindOf(dragged), KindOf(target), below, dragged->parent() == target, FHasBase, draggedHasParent);
}

// Gives the dragged object a new parent and the last position there, in the database first and
// then in the tree.
bool TDlgGaleriePflegen::DropOn(QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    if (!CanDrop(dragged, target))
        return false;
    std::unique_ptr<ZGalleryObject> object = LoadGalleryObject(KeyOf(dragged));
    if (!object)
        return false;
    // Taken before the node moves, so it counts the target's present children only.
    const int position = NextChildPosition(target);
    // A setter that marks the change, so the update writes it.
    object->FieldByID(ZGalleryObject::FieldBaseObject)->SetAsString(KindOf(target) == gnGallery ? QStringLiteral("-") : KeyOf(target));
    object->FieldByID(ZGalleryObject::FieldPosition)->SetAsInteger(position);
    ZWriteLevel level(*DataBase);
    object->UpdateRecord();
    level.Commit();
    UpdateGalleryExplorerNodes();
    // A tree item that still has a parent cannot be added elsewhere, so it is removed first.
    // removeChild() does not delete it, and its subtree goes along.
    dragged->parent()->removeChild(dragged);
    dragged->setData(0, kRolePosition, position);
    target->addChild(dragged);
    SortChildren(target);
    VTree->setCurrentItem(dragged);
    UpdateActions();
    return true;
}

void TDlgGaleriePflegen::CreateGallery()
{
    if (!FGallery)
        return;
    // The dialog is created once and kept, so the ticks of the last run are offered again.
    if (!FExecParam)
        FExecParam = TDlgOrvena::create<TDlgGalerieExecParam>(this);
    const ZField *resources = FGallery->Fields().FieldByName(QStringLiteral("resfolder"));
    // A missing field, a null value and an empty text all count as no resource folder.
    FExecParam->SetHasResourceFolder(resources && !resources->IsNull() && !resources->AsString().isEmpty());
    if (!FExecParam->Execute())
        return;
    // An exception from setting up or running the generation ends in a message, and the
    // maintenance window stays open.
    try {
        ZOrvenaGallery gallery(*DataBase, FGalleryKey);
        FExecParam->ApplyTo(gallery);
        gallery.Generate(this);
    } catch (const std::exception &error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
    }
}

void MaintainGallery(const QString &galleryKey)
{
    if (!DataBase)
        return;
    // The lock lives in this local until the function returns, so it outlasts the dialog. Without
    // a lock no window opens.
    const std::unique_ptr<ZSperre> lock = LockGallery(galleryKey);
    if (!lock)
        return;
    // The parent window may be destroyed while the dialog runs and take the dialog with it. The
    // QPointer is then null, so the position is not saved and the delete below does nothing.
    QPointer<TDlgGaleriePflegen> dialog =
        TDlgOrvena::create<TDlgGaleriePflegen>(galleryKey, !HasRight(QStringLiteral("0044"), 2), QApplication::activeWindow());
    dialog->LoadTree();
    dialog->exec();
    if (dialog && Config)
        Config->SaveFormPosition(dialog);
    delete dialog;
}
