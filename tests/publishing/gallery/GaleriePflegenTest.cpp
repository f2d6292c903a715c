// The gallery maintenance: the enablement table, the drag rules, the tree of a gallery and the
// sheets beside it. With ORVENA_SCREENSHOT_DIR set, gallery-maintenance.png and
// gallery-maintenance-page.png go there.
#include "GalleryTestSupport.h"

#include "DialogScript.h"
#include "DialogTestSupport.h"
#include "Format.h"
#include "FormTexts.h"
#include "ObjectTypes.h"
#include "Language.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "PictureView.h"
#include "Tools.h"
#include "gallery/GalerieEigenschaften.h"
#include "gallery/GaleriePflegen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace galeriepflegentest {

// Calls the rule function directly, without a dialog or a catalogue. Each row gives the kind of
// the selected node, the two conditions and the seven resulting states.
TEST(GalleryMaintenanceRules, EnablementTable)
{
    struct Case
    {
        const char *name;
        int kind;
        bool readOnly;
        bool hasBase;
        // New objects go below the base, a page, a folder, or the gallery while it has no base.
        // Duplicating is for pages and folders, and the base object can be neither duplicated nor
        // moved. A new base is offered as long as there is none, whatever node is selected. Read
        // only leaves just the properties.
        bool newObjects, properties, remove, duplicate, up, down, newBase;
    } const cases[] = {
        {"gallery without base", gnGallery, false, false, true, true, false, false, false, false, true},
        {"gallery with base", gnGallery, false, true, false, true, false, false, false, false, false},
        {"base object", gnBase, false, true, true, true, true, false, false, false, false},
        {"gallery page", gnPage, false, true, true, true, true, true, true, true, false},
        {"folder", gnFolder, false, true, true, true, true, true, true, true, false},
        {"picture", gnPicture, false, true, false, true, true, false, true, true, false},
        {"xsl page", gnXslPage, false, false, false, true, true, false, true, true, true},
        {"read only page", gnPage, true, false, false, true, false, false, false, false, false},
        {"read only gallery", gnGallery, true, false, false, true, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The last two arguments say whether the node could move up and down at its place. Both
        // are true here, so an Up or Down of false in the table comes from the kind or from read
        // only.
        const ZGalleryActionStates s = GalleryActionStatesOf(c.kind, c.readOnly, c.hasBase, true, true);
        EXPECT_EQ(s.NewObjects, c.newObjects);
        EXPECT_EQ(s.Properties, c.properties);
        EXPECT_EQ(s.Delete, c.remove);
        EXPECT_EQ(s.Duplicate, c.duplicate);
        EXPECT_EQ(s.Up, c.up);
        EXPECT_EQ(s.Down, c.down);
        EXPECT_EQ(s.NewBase, c.newBase);
    }
    // The other half of the rule: a page that may move by its kind still cannot go up or down when
    // its place among its siblings does not allow it.
    EXPECT_FALSE(GalleryActionStatesOf(gnPage, false, true, false, true).Up);
    EXPECT_FALSE(GalleryActionStatesOf(gnPage, false, true, true, false).Down);
}

TEST(GalleryMaintenanceRules, SheetsAndListActions)
{
    // Several kinds share a sheet: the base object uses that of a gallery page, and an HTML page
    // that of a resource. A folder has no details to show and gets the empty one.
    const std::pair<int, int> sheets[] = {{gnGallery, gsGallery}, {gnBase, gsXslFolder},   {gnPage, gsXslFolder},
                                          {gnPicture, gsImage},   {gnResource, gsResource}, {gnHtmlPage, gsResource},
                                          {gnXslPage, gsXslPage}, {gnFolder, gsEmpty}};
    for (const auto &[kind, sheet] : sheets)
        EXPECT_EQ(GallerySheetOf(kind), sheet) << kind;

    // One table for two rule functions: sources picks the function. The columns first and last
    // matter to picture sources alone, as include files and variables have no order of their own
    // to change.
    struct Case
    {
        const char *name;
        bool sources;
        bool readOnly;
        int selected;
        bool first, last;
        bool add, edit, remove, up, down;
    } const cases[] = {
        {"entries, nothing selected", false, false, 0, false, false, true, false, false, false, false},
        {"entries, one selected", false, false, 1, false, false, true, true, true, false, false},
        {"entries read only", false, true, 1, false, false, false, false, false, false, false},
        {"sources, nothing selected", true, false, 0, false, false, false, false, false, false, false},
        {"sources, a middle one", true, false, 1, false, false, false, false, true, true, true},
        {"sources, the first", true, false, 1, true, false, false, false, true, false, true},
        {"sources, the last", true, false, 1, false, true, false, false, true, true, false},
        {"sources, the only one", true, false, 1, true, true, false, false, true, false, false},
        {"sources, two", true, false, 2, false, false, false, false, true, false, false},
        {"sources read only", true, true, 1, false, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The entry lists just want to know whether exactly one row is selected, whereas the
        // sources take the number: two selected sources can be removed together but not moved. A
        // source that is first and last at once can be removed and goes neither up nor down.
        const ZGalleryListStates s = c.sources ? GallerySourceListStatesOf(c.readOnly, c.selected, c.first, c.last)
                                               : GalleryEntryListStatesOf(c.readOnly, c.selected == 1);
        EXPECT_EQ(s.Add, c.add);
        EXPECT_EQ(s.Edit, c.edit);
        EXPECT_EQ(s.Remove, c.remove);
        EXPECT_EQ(s.Up, c.up);
        EXPECT_EQ(s.Down, c.down);
    }
}

// Again a function without a tree: the caller works out how the two nodes stand to each other, and
// the rule decides from these facts.
TEST(GalleryMaintenanceRules, DragRules)
{
    struct Case
    {
        const char *name;
        int dragged;
        int target;
        // below means that the target lies somewhere under the dragged node, where a drop would
        // cut the branch off from the tree. isParent means that the node already hangs there and a
        // drop would change nothing.
        bool below;
        bool isParent;
        bool hasBase;
        // Matters for the root as target. A node with a parent may be dropped there while the
        // gallery has no base; one that is already at the top level is refused, and with a base
        // the root takes none.
        bool draggedHasParent;
        bool allowed;
    } const cases[] = {
        {"page onto page", gnPage, gnPage, false, false, true, true, true},
        {"page onto folder", gnPage, gnFolder, false, false, true, true, true},
        {"page onto base", gnPage, gnBase, false, false, true, true, true},
        {"onto its own descendant", gnFolder, gnPage, true, false, true, true, false},
        {"onto its parent", gnPage, gnPage, false, true, true, true, false},
        {"onto a picture", gnPage, gnPicture, false, false, true, true, false},
        {"onto a resource", gnPage, gnResource, false, false, true, true, false},
        {"onto an html page", gnPage, gnHtmlPage, false, false, true, true, false},
        {"onto an xsl page", gnPage, gnXslPage, false, false, true, true, false},
        {"onto the root with a base", gnPage, gnGallery, false, false, true, true, false},
        {"onto the root without base", gnPage, gnGallery, false, false, false, true, true},
        {"top level onto the root", gnPage, gnGallery, false, false, false, false, false},
        {"the base node", gnBase, gnPage, false, false, true, false, false},
        {"the root", gnGallery, gnPage, false, false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GalleryDropAllowed(c.dragged, c.target, c.below, c.isParent, c.hasBase, c.draggedHasParent), c.allowed);
    }
}

// Besides the dialogs, the fixture offers lookups by key. The tests compare the tree with the
// catalogue through them, since a move has to arrive in both.
class GalleryMaintenance : public GalleryCatalogueTest
{
protected:
    void SetUp() override
    {
        GalleryCatalogueTest::SetUp();
        InstallPropertyDialogs();
        RegisterGalleryDialogs();
    }

    // Visits the whole tree, closed branches included, and returns null when the key is not there.
    // The tests look nodes up again after a move instead of relying on their old place.
    QTreeWidgetItem *Find(QTreeWidget *tree, const QString &key)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (TDlgGaleriePflegen::KeyOf(*it) == key)
                return *it;
        return nullptr;
    }
    // Reads the row anew on each call, so it shows what was stored and not what the tree displays.
    // The key has to exist, as the row is used without a check.
    int Position(const QString &key)
    {
        return FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(key)->FieldByID(ZGalleryObject::FieldPosition)->AsInteger();
    }
    // The storage text of the reference to the parent object. An object at the top level has "-"
    // here, not an empty string.
    QString Parent(const QString &key)
    {
        return FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(key)->FieldByID(ZGalleryObject::FieldBaseObject)->AsStorageText();
    }
};

TEST_F(GalleryMaintenance, EveryTextComesFromTheLanguageFile)
{
    ExpectFormTextsOf<TDlgGaleriePflegen>(FGallery, false);
}

// A folder's lists end in the narrow "Vererben" column, which Qt's first widths cut off.
TEST_F(GalleryMaintenance, TheFolderListsShowTheirInheritColumnWhole)
{
    std::unique_ptr<TDlgGaleriePflegen> dialog(TDlgOrvena::create<TDlgGaleriePflegen>(FGallery, false));
    dialog->show();
    for (TOrvenaListView *list : {dialog->Lv_Folder_Includes, dialog->Lv_Folder_Variablen}) {
        // The folder's sheet in front, as a folder chosen in the tree puts it.
        QWidget *sheet = list;
        // Climbs from the list to the widget directly below PageControl, because setCurrentWidget
        // takes one of its pages and not a widget deeper inside. If the list were elsewhere, the
        // loop would end without a parent and the check below would fail.
        while (sheet->parentWidget() && sheet->parentWidget() != dialog->PageControl)
            sheet = sheet->parentWidget();
        ASSERT_EQ(sheet->parentWidget(), dialog->PageControl);
        dialog->PageControl->setCurrentWidget(sheet);
        const QHeaderView *header = list->header();
        const int last = header->count() - 1;
        const QString text = list->model()->headerData(last, Qt::Horizontal).toString();
        ASSERT_FALSE(text.isEmpty());
        // The widths are settled by events after the sheet comes to the front, so the check is
        // repeated for a while instead of being made once.
        QTRY_VERIFY2(header->sectionSize(last) >= QFontMetrics(header->font()).horizontalAdvance(text), qPrintable(text));
        // A wide enough column may still stick out at the right. Its start plus its width must
        // therefore also lie within the visible part of the list.
        EXPECT_LE(header->sectionPosition(last) + header->sectionSize(last), list->viewport()->width()) << qPrintable(text);
    }
}

TEST_F(GalleryMaintenance, TreeMovesAndDrops)
{
    // The tree to be built: the base holds A at 1000, B at 2000 and the HTML page H at 3000; A
    // holds the folder f, which holds In. B is added before A so that the order in the tree has to
    // come from the positions.
    const QString base = AddObject(QStringLiteral("Start"), ZGalleryObject::KindXslFolder, {}, 0,
                                   [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldIsBaseObject)->SetAsBoolean(true); });
    SetGalleryBase(base);
    // Returns a function that fills in the directory. The pointer is kept by value and the names
    // are string literals, so it stays valid until AddObject runs the function.
    const auto dir = [](const char *name) {
        return [name](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QString::fromLatin1(name)); };
    };
    const QString b = AddObject(QStringLiteral("B"), ZGalleryObject::KindXslFolder, base, 2000, dir("b"));
    const QString a = AddObject(QStringLiteral("A"), ZGalleryObject::KindXslFolder, base, 1000, dir("a"));
    const QString folder = AddObject(QStringLiteral("f"), ZGalleryObject::KindFolder, a, 1000, dir("f"));
    const QString inner = AddObject(QStringLiteral("In"), ZGalleryObject::KindXslFolder, folder, 1000, dir("in"));
    const QString html = AddObject(QStringLiteral("H"), ZGalleryObject::KindHtmlPage, base, 3000);

    std::unique_ptr<TDlgGaleriePflegen> dialog(TDlgOrvena::create<TDlgGaleriePflegen>(FGallery, false));
    dialog->LoadTree();
    QTreeWidgetItem *root = dialog->VTree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // All other objects hang below the base, so the root has this one child.
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem *baseNode = root->child(0);
    EXPECT_EQ(TDlgGaleriePflegen::KindOf(baseNode), gnBase);
    ASSERT_EQ(baseNode->childCount(), 3);
    EXPECT_EQ(TDlgGaleriePflegen::KeyOf(baseNode->child(0)), a); // sorted by position
    EXPECT_EQ(TDlgGaleriePflegen::KeyOf(baseNode->child(2)), html);
    // The root of a gallery with base takes no new objects; "Basis erzeugen" is off.
    EXPECT_FALSE(dialog->Action_NewGalleryPage->isEnabled());
    EXPECT_FALSE(dialog->Action_NewBase->isEnabled());

    dialog->VTree->setCurrentItem(Find(dialog->VTree, a));
    EXPECT_FALSE(dialog->Action_FolderUp->isEnabled());
    EXPECT_TRUE(dialog->Action_FolderDown->isEnabled());
    // One step down exchanges the positions with the next sibling: A goes from 1000 to 2000 and B
    // from 2000 to 1000. The node of A changes its place to match, and H at 3000 is not touched.
    dialog->MoveFocused(1);
    EXPECT_EQ(Position(a), 2000);
    EXPECT_EQ(Position(b), 1000);
    EXPECT_EQ(TDlgGaleriePflegen::KeyOf(baseNode->child(1)), a);
    // The next free position is 1000 after the last child: H is at 3000, which gives 4000.
    EXPECT_EQ(dialog->NextChildPosition(baseNode), 4000);

    // A folder onto its own descendant is refused; onto a sibling page it moves as the last child.
    EXPECT_FALSE(dialog->DropOn(Find(dialog->VTree, folder), Find(dialog->VTree, inner)));
    // An HTML page takes no children, so the folder stays below A after both refusals.
    EXPECT_FALSE(dialog->DropOn(Find(dialog->VTree, folder), Find(dialog->VTree, html)));
    // B has no children yet, so the folder gets the first position, 1000. The stored parent and
    // the node in the tree are checked separately, as the drop has to change both.
    EXPECT_TRUE(dialog->DropOn(Find(dialog->VTree, folder), Find(dialog->VTree, b)));
    EXPECT_EQ(Parent(folder), b);
    EXPECT_EQ(Position(folder), 1000);
    EXPECT_EQ(Find(dialog->VTree, folder)->parent(), Find(dialog->VTree, b));

    dialog->VTree->setCurrentItem(Find(dialog->VTree, b));
    dialog->resize(1000, 640);
    const QString shots = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        dialog->VTree->expandAll();
        dialog->show();
        QApplication::processEvents();
        dialog->grab().save(QDir(shots).filePath(QStringLiteral("gallery-maintenance.png")));
    }
}

// The siblings are sorted by taking them out of the tree and putting them back, and the view
// forgets what was open among what it took: the base node came up closed, and moving a page
// closed its open neighbours.
TEST_F(GalleryMaintenance, SortingKeepsTheOpenBranchesOpen)
{
    const QString base = AddObject(QStringLiteral("Start"), ZGalleryObject::KindXslFolder, {}, 0,
                                   [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldIsBaseObject)->SetAsBoolean(true); });
    SetGalleryBase(base);
    const auto dir = [](const char *name) {
        return [name](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QString::fromLatin1(name)); };
    };
    const QString a = AddObject(QStringLiteral("A"), ZGalleryObject::KindXslFolder, base, 1000, dir("a"));
    const QString b = AddObject(QStringLiteral("B"), ZGalleryObject::KindXslFolder, base, 2000, dir("b"));
    const QString folder = AddObject(QStringLiteral("f"), ZGalleryObject::KindFolder, a, 1000, dir("f"));
    AddObject(QStringLiteral("In"), ZGalleryObject::KindXslFolder, folder, 1000, dir("in"));

    std::unique_ptr<TDlgGaleriePflegen> dialog(TDlgOrvena::create<TDlgGaleriePflegen>(FGallery, false));
    dialog->LoadTree();
    dialog->show();
    // The window has to be up before the branches are checked, since it is the view, and not the
    // item, that holds whether a branch is open.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_TRUE(dialog->VTree->topLevelItem(0)->isExpanded()) << "the root";
    EXPECT_TRUE(Find(dialog->VTree, base)->isExpanded()) << "the base node";

    // Opens the branch that will not be moved, two levels deep. Moving B then takes its neighbour
    // A out of the tree as well, so A and the folder below it have to be opened again.
    Find(dialog->VTree, a)->setExpanded(true);
    Find(dialog->VTree, folder)->setExpanded(true);
    dialog->VTree->setCurrentItem(Find(dialog->VTree, b));
    // B goes up from 2000 to 1000. The stored position is asserted first: without a move, the open
    // branches would prove nothing.
    dialog->MoveFocused(-1);
    ASSERT_EQ(Position(b), 1000);
    EXPECT_TRUE(Find(dialog->VTree, base)->isExpanded()) << "the base node, after the move";
    EXPECT_TRUE(Find(dialog->VTree, a)->isExpanded()) << "the moved page's neighbour";
    EXPECT_TRUE(Find(dialog->VTree, folder)->isExpanded()) << "a folder below the neighbour";
}

// A folder dragged with the mouse onto another page moves there with its subtree, in the tree
// and in the catalogue. The view's own drag removes the rows it dragged once the drop reports a
// move, and the drop has moved them already: without the tree's own drag they vanish. The
// offscreen platform ends every drag at once, so this runs under xvfb-run with
// QT_QPA_PLATFORM=xcb; with ORVENA_SCREENSHOT_DIR set, gallery-maintenance-drag.png goes there.
TEST_F(GalleryMaintenance, AMouseDragMovesTheNodeWithItsSubtree)
{
    // Skipped rather than failed, so a run on the offscreen platform stays green without claiming
    // to have tested the drag.
    if (!RealDragsRun())
        GTEST_SKIP() << "a real drag needs a real window system: xvfb-run with QT_QPA_PLATFORM=xcb";
    const auto dir = [](const char *name) {
        return [name](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QString::fromLatin1(name)); };
    };
    // This gallery has no base, so A and B stand at the top level. The dragged folder brings two
    // further levels along, In and Tief, which shows a subtree lost at either depth.
    const QString a = AddObject(QStringLiteral("A"), ZGalleryObject::KindXslFolder, {}, 1000, dir("a"));
    const QString b = AddObject(QStringLiteral("B"), ZGalleryObject::KindXslFolder, {}, 2000, dir("b"));
    const QString folder = AddObject(QStringLiteral("f"), ZGalleryObject::KindFolder, a, 1000, dir("f"));
    const QString inner = AddObject(QStringLiteral("In"), ZGalleryObject::KindXslFolder, folder, 1000, dir("in"));
    AddObject(QStringLiteral("Tief"), ZGalleryObject::KindXslFolder, inner, 1000, dir("tief"));

    std::unique_ptr<TDlgGaleriePflegen> dialog(TDlgOrvena::create<TDlgGaleriePflegen>(FGallery, false));
    dialog->LoadTree();
    // A node in a closed branch has no rectangle on the screen, so the branches have to be open
    // before the points are taken.
    dialog->VTree->expandAll();
    dialog->resize(1000, 640);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QWidget *viewport = dialog->VTree->viewport();
    // Both points are in the coordinates of the viewport, which is therefore the widget handed to
    // the drag. They are taken after the window is exposed and laid out.
    const QPoint from = dialog->VTree->visualItemRect(Find(dialog->VTree, folder)).center();
    const QPoint to = dialog->VTree->visualItemRect(Find(dialog->VTree, b)).center();

    DragWithMouse(viewport, from, viewport, to);

    // Just the folder gets a new parent. In still belongs to the folder, as the rows below a moved
    // node are left as they are.
    EXPECT_EQ(Parent(folder), b);
    EXPECT_EQ(Parent(inner), folder);
    // Looked up again by key: if the view had removed the dragged rows after the drop, nothing
    // would be found here.
    QTreeWidgetItem *moved = Find(dialog->VTree, folder);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->parent(), Find(dialog->VTree, b));
    ASSERT_NE(Find(dialog->VTree, inner), nullptr);
    EXPECT_EQ(Find(dialog->VTree, inner)->parent(), moved);
    ASSERT_EQ(Find(dialog->VTree, inner)->childCount(), 1);
    EXPECT_EQ(Find(dialog->VTree, a)->childCount(), 0);
    // A, B, f, In and Tief: five rows before and after, so the drag has neither copied nor deleted
    // a row.
    EXPECT_EQ(FDb->GetTable(columndata::tGalleryobjects)->CountWhere(QStringLiteral("gallery = ?"), {FGallery}), 5);
    dialog->VTree->expandAll();
    SaveScreenshot(*dialog, QStringLiteral("gallery-maintenance-drag.png"));
}

// The gallery's volume chosen in its dialog from the maintenance, before and after "Basis
// erzeugen", stays with the gallery beside its base object.
TEST_F(GalleryMaintenance, TheVolumeChosenHereStaysBesideTheBase)
{
    const QString first = AddVolume(QStringLiteral("Erste Platte"));
    const QString second = AddVolume(QStringLiteral("Zweite Platte"));
    // Reads the gallery from its table each time, so a value that just lives on in the open
    // maintenance dialog would not pass.
    const auto stored = [&](uint32_t field) {
        return FDb->GetTable(columndata::tGalleries)->FindByUkey(FGallery)->FieldByID(field)->AsStorageText();
    };
    std::unique_ptr<TDlgGaleriePflegen> dialog(TDlgOrvena::create<TDlgGaleriePflegen>(FGallery, false));
    dialog->LoadTree();
    dialog->show();
    const auto chooseVolume = [&](const QString &volume) {
        // The properties action works on the current node, and for the root that is the gallery's
        // own dialog. A different dialog would make the cast to the reference throw.
        dialog->VTree->setCurrentItem(dialog->VTree->topLevelItem(0));
        ZDialogScript choose([&](TDlgEigenschaften &form) {
            auto &gallery = dynamic_cast<TDlgGalerieEigenschaften &>(form);
            gallery.Cb_Volumes_->setCurrentIndex(-1);
            SelectComboKey(gallery.Cb_Volumes_, volume);
            EXPECT_TRUE(form.Action_OkayExecute());
        });
        dialog->Action_Properties->trigger();
        ASSERT_TRUE(choose.Fired());
    };
    chooseVolume(first);
    EXPECT_EQ(stored(ZGallery::FieldBaseVolume), first);
    // The script must be in place before the action is triggered, since the dialog opens inside
    // that call. A base object needs no directory, so the index stylesheet is enough for OK.
    ZDialogScript base([](TDlgEigenschaften &form) {
        dynamic_cast<TDlgGalFolderEigenschaften &>(form).Edit_XSLIndexFile->setText(QStringLiteral("index.xsl"));
        EXPECT_TRUE(form.Action_OkayExecute());
    });
    dialog->Action_NewBase->trigger();
    ASSERT_TRUE(base.Fired());
    const QString baseKey = stored(ZGallery::FieldBaseObject);
    // "-" is how an empty reference reads, so this shows that the gallery now points to its new
    // base.
    EXPECT_NE(baseKey, QStringLiteral("-"));
    // Creating the base and choosing the volume both change the gallery's row. Each one has to
    // keep what the other wrote, so the volume is checked after the base and the base after the
    // second volume.
    EXPECT_EQ(stored(ZGallery::FieldBaseVolume), first);
    chooseVolume(second);
    EXPECT_EQ(stored(ZGallery::FieldBaseVolume), second);
    EXPECT_EQ(stored(ZGallery::FieldBaseObject), baseKey);
}

// Starts with a page and one page below it. The copy doubles that to four rows, and deleting the
// copy brings it back to two.
TEST_F(GalleryMaintenance, DuplicatedPageKeepsItsDirectoryAndDeleteTakesTheSubtree)
{
    const QString page = AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, {}, 1000,
                                   [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("album")); });
    AddObject(QStringLiteral("Unter"), ZGalleryObject::KindXslFolder, page, 1000,
              [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("unter")); });
    std::unique_ptr<TDlgGaleriePflegen> dialog(TDlgOrvena::create<TDlgGaleriePflegen>(FGallery, false));
    dialog->LoadTree();
    QTreeWidgetItem *root = dialog->VTree->topLevelItem(0);
    dialog->VTree->setCurrentItem(Find(dialog->VTree, page));
    ASSERT_TRUE(dialog->Action_DuplicateFolder->isEnabled());
    // The answer is laid ready beforehand, because the question comes up while DuplicateFocused is
    // running.
    FPrompter.AnswerConfirm({mrYes});
    dialog->DuplicateFocused();
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem *copy = root->child(1);
    const QString copyKey = TDlgGaleriePflegen::KeyOf(copy);
    std::unique_ptr<ZDataRecord> stored = FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(copyKey);
    // The copy stands beside the original and still has the same directory; it is the caption that
    // tells them apart, with a text from the language file in front. Its position is 2000, the
    // original's 1000 plus 1000.
    EXPECT_EQ(stored->FieldByID(ZGalleryObject::FieldDirectory)->AsString(), QStringLiteral("album"));
    EXPECT_EQ(stored->FieldByID(FieldIdCaption)->AsString(), GetLangText(702) + QStringLiteral(" Album"));
    EXPECT_EQ(Position(copyKey), 2000);
    EXPECT_EQ(copy->childCount(), 1);

    dialog->VTree->setCurrentItem(copy);
    FPrompter.AnswerConfirm({mrYes});
    // The catalogue must lose the child of the copy too. If just the copy's own row went, three
    // rows would remain instead of two.
    dialog->DeleteFocused();
    EXPECT_EQ(root->childCount(), 1);
    EXPECT_EQ(FDb->GetTable(columndata::tGalleryobjects)->CountWhere(QStringLiteral("gallery = ?"), {FGallery}), 2);
}

// Checks the actions and also the methods behind them, which have to refuse by themselves when
// they are called without an action.
TEST_F(GalleryMaintenance, ReadOnlyBrowsesButChangesNothing)
{
    const QString a = AddObject(QStringLiteral("A"), ZGalleryObject::KindXslFolder, {}, 1000,
                                [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("a")); });
    const QString b = AddObject(QStringLiteral("B"), ZGalleryObject::KindXslFolder, {}, 2000,
                                [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("b")); });
    std::unique_ptr<TDlgGaleriePflegen> dialog(TDlgOrvena::create<TDlgGaleriePflegen>(FGallery, true));
    dialog->LoadTree();
    EXPECT_FALSE(dialog->Action_NewBase->isEnabled());
    dialog->VTree->setCurrentItem(Find(dialog->VTree, a));
    // Properties stays on, as the details may still be looked at.
    EXPECT_TRUE(dialog->Action_Properties->isEnabled());
    EXPECT_FALSE(dialog->Action_DeleteFolder->isEnabled());
    EXPECT_FALSE(dialog->Action_FolderDown->isEnabled());
    EXPECT_FALSE(dialog->Action_NewFolder->isEnabled());
    // A stands before B, so in an editable gallery this call would exchange the two. The same
    // holds for the drop below: onto a sibling page it would be allowed.
    dialog->MoveFocused(1);
    EXPECT_EQ(Position(a), 1000);
    EXPECT_FALSE(dialog->DropOn(Find(dialog->VTree, a), Find(dialog->VTree, b)));
    EXPECT_EQ(Parent(a), QStringLiteral("-"));
}

namespace {

// The texts as the list displays them, from top to bottom. As the rows come in the order of the
// model, comparing the result also checks the sorting.
QStringList Column(const TOrvenaListView *list, int column)
{
    QStringList texts;
    const QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, column).data().toString());
    return texts;
}

// Replaces the selection with whole rows, counted in the current order of the list. After an entry
// is added or moved, the same number can mean another entry.
void SelectRows(TOrvenaListView *list, std::initializer_list<int> rows)
{
    list->selectionModel()->clearSelection();
    for (const int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The object name tells which sheet is in front, so the tests need no pointer to the sheet.
QString Sheet(const TDlgGaleriePflegen &dialog)
{
    return dialog.PageControl->currentWidget()->objectName();
}

// The sheets mark a missing file or folder by the text colour, and this reads it from the label's
// palette. Another shade of red would not count.
bool Red(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

} // namespace

// Derived from the maintenance fixture for its lookups; the tests of that fixture do not run again
// here. The additions create entries and pages and open the dialog on them.
class GallerySheets : public GalleryMaintenance
{
protected:
    // Writes a variable or an include file, depending on the table. Gallery, owner and "Vererben"
    // are set by the field ids of the variable for both, so the helper relies on the two record
    // types sharing these ids. The value is used for variables and ignored for include files.
    QString AddEntryRow(int table, const QString &owner, const QString &name, const QString &value, bool bequeath)
    {
        return AddCaptionedRow(*FDb, table, name, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryVariable::FieldGallery)->LoadStorageText(FGallery);
            r.FieldByID(ZGalleryVariable::FieldGalOwner)->LoadStorageText(owner);
            r.FieldByID(ZGalleryVariable::FieldBequeath)->SetAsBoolean(bequeath);
            if (table == columndata::tGalleryvariables) {
                r.FieldByID(ZGalleryVariable::FieldVarName)->SetAsString(name);
                r.FieldByID(ZGalleryVariable::FieldVarValue)->SetAsString(value);
            } else {
                r.FieldByID(ZGalleryInclude::FieldFileName)->SetAsString(name);
            }
        });
    }
    QString AddVariable(const QString &owner, const QString &name, const QString &value, bool bequeath = false)
    {
        return AddEntryRow(columndata::tGalleryvariables, owner, name, value, bequeath);
    }
    QString AddInclude(const QString &owner, const QString &name, bool bequeath = false)
    {
        return AddEntryRow(columndata::tGalleryincludes, owner, name, QString(), bequeath);
    }
    // Loads the tree but does not show the window. Tests that ask for isVisible have to call
    // show() themselves. Rows have to be added before this call to be in the tree.
    std::unique_ptr<TDlgGaleriePflegen> Open(bool readOnly = false)
    {
        std::unique_ptr<TDlgGaleriePflegen> dialog(TDlgOrvena::create<TDlgGaleriePflegen>(FGallery, readOnly));
        dialog->resize(1000, 640);
        dialog->LoadTree();
        return dialog;
    }
    void Select(TDlgGaleriePflegen &dialog, const QString &key) { dialog.VTree->setCurrentItem(Find(dialog.VTree, key)); }
    std::unique_ptr<ZDataRecord> Row(int table, const QString &key) { return FDb->GetTable(table)->FindByUkey(key); }
    // A top-level page with its directory and both stylesheets filled in. The stylesheets are just
    // names: a test that wants one to be found has to write the file itself.
    QString Page(const QString &caption, const QString &directory, int position = 1000)
    {
        return AddObject(caption, ZGalleryObject::KindXslFolder, {}, position, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(directory);
            r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
            r.FieldByID(ZGalleryObject::FieldXslImageFile)->SetAsString(QStringLiteral("bild.xsl"));
        });
    }
};

// The gallery's sheet: its folders in red where they are missing, and only its own include files
// and variables, sorted by their first column; adding, editing and removing go to the catalogue.
TEST_F(GallerySheets, TheGallerySheetShowsItsPathsAndEditsItsOwnEntries)
{
    // A path that nothing has created, so the label for the resources has to turn red, while the
    // output folder exists and stays in the normal colour.
    SetGalleryColumn("resfolder", [&](ZField &f) { f.SetAsString(FFiles.filePath(QStringLiteral("fehlt"))); });
    SetGalleryColumn("cssfile", [&](ZField &f) { f.SetAsString(FSource + QStringLiteral("stil.css")); });
    const QString page = Page(QStringLiteral("Album"), QStringLiteral("album"));
    AddInclude(FGallery, QStringLiteral("menu.xsl"));
    AddInclude(FGallery, QStringLiteral("Kopf.xsl"));
    AddVariable(FGallery, QStringLiteral("titel"), QStringLiteral("Urlaub"));
    // This one belongs to the page and must not turn up in the gallery's list, although its row
    // names the same gallery.
    AddVariable(page, QStringLiteral("nurseite"), QStringLiteral("x"));
    std::unique_ptr<TDlgGaleriePflegen> dialog = Open();
    dialog->show();
    // No node has been chosen yet: after loading, the root is the current one and its sheet is in
    // front.
    ASSERT_EQ(Sheet(*dialog), QStringLiteral("Sheet_Galerie_"));
    EXPECT_EQ(dialog->Lbl_Galerie_Caption->text(), QStringLiteral("Urlaub & \"Meer\""));
    EXPECT_EQ(dialog->Lbl_OutputDir->Path(), FOut);
    EXPECT_FALSE(Red(dialog->Lbl_OutputDir));
    EXPECT_TRUE(Red(dialog->Lbl_ResourceDir));
    EXPECT_TRUE(Red(dialog->Lbl_StyleSheet));
    // The label shows a path shortened to its width. Running the expected path through the same
    // function keeps the check independent of font and window size.
    EXPECT_EQ(dialog->Lbl_StyleSheet->text(), FitPathToLabel(FSource + QStringLiteral("stil.css"), dialog->Lbl_StyleSheet));
    EXPECT_EQ(Column(dialog->Lv_Galerie_Includes, 0), (QStringList{QStringLiteral("Kopf.xsl"), QStringLiteral("menu.xsl")}));
    EXPECT_EQ(Column(dialog->Lv_Galerie_Variablen, 0), QStringList{QStringLiteral("titel")});
    EXPECT_EQ(Column(dialog->Lv_Galerie_Variablen, 1), QStringList{QStringLiteral("Urlaub")});

    // A CSS file that appears is black once the sheet is shown again.
    WriteSource(QStringLiteral("stil.css"), "body {}");
    // Leaving the node and coming back fills the sheet again, which is when the file is looked
    // for.
    dialog->VTree->setCurrentItem(Find(dialog->VTree, page));
    dialog->VTree->setCurrentItem(dialog->VTree->topLevelItem(0));
    EXPECT_FALSE(Red(dialog->Lbl_StyleSheet));

    EXPECT_TRUE(dialog->Action_Galerie_AddVariable->isEnabled());
    EXPECT_FALSE(dialog->Action_Galerie_EditVariable->isEnabled());
    // Starts with the value the test does not want, so the later check can only pass if the script
    // has really set it.
    bool bequeathShown = true;
    ZDialogScript add([&](TDlgEigenschaften &form) {
        auto &variable = dynamic_cast<TDlgGalVariableEigenschaften &>(form);
        bequeathShown = variable.Chk_Bequeath->isVisibleTo(&form);
        variable.Edit_VarName->setText(QStringLiteral("autor"));
        variable.Edit_VarValue->setText(QStringLiteral("Anna"));
        EXPECT_TRUE(form.Action_OkayExecute());
    });
    dialog->Action_Galerie_AddVariable->trigger();
    ASSERT_TRUE(add.Fired());
    EXPECT_FALSE(bequeathShown);
    // The new variable takes its place in the sorting, before "titel", instead of being added at
    // the end.
    EXPECT_EQ(Column(dialog->Lv_Galerie_Variablen, 0), (QStringList{QStringLiteral("autor"), QStringLiteral("titel")}));
    const int variables = columndata::tGalleryvariables;
    // The dialog offered no check box at gallery level, but the row is stored with bequeath = 1.
    EXPECT_EQ(FDb->GetTable(variables)->CountWhere(QStringLiteral("galowner = ? and varname = ? and bequeath = ?"),
                                                   {FGallery, QStringLiteral("autor"), QStringLiteral("1")}),
              1);

    // The new row is the selected one: editing refreshes its texts in place.
    ASSERT_TRUE(dialog->Action_Galerie_EditVariable->isEnabled());
    ZDialogScript edit([&](TDlgEigenschaften &form) {
        auto &variable = dynamic_cast<TDlgGalVariableEigenschaften &>(form);
        // Shows that the edit dialog was opened for the new row and not for "titel", the other one
        // in the list.
        EXPECT_EQ(variable.Edit_VarValue->text(), QStringLiteral("Anna"));
        variable.Edit_VarValue->setText(QStringLiteral("Ben"));
        EXPECT_TRUE(form.Action_OkayExecute());
    });
    dialog->Action_Galerie_EditVariable->trigger();
    ASSERT_TRUE(edit.Fired());
    EXPECT_EQ(Column(dialog->Lv_Galerie_Variablen, 1), (QStringList{QStringLiteral("Ben"), QStringLiteral("Urlaub")}));

    // A cancelled dialog adds nothing.
    ZDialogScript cancel([](TDlgEigenschaften &form) { form.Action_CancelExecute(); });
    // The gallery had two include files before, so both the list and the table must still hold
    // two.
    dialog->Action_Galerie_AddInclude->trigger();
    ASSERT_TRUE(cancel.Fired());
    EXPECT_EQ(dialog->Lv_Galerie_Includes->model()->rowCount(), 2);
    EXPECT_EQ(FDb->GetTable(columndata::tGalleryincludes)->CountAll(), 2);

    // Removing asks its own question; a no keeps the row.
    SelectRows(dialog->Lv_Galerie_Includes, {0});
    // Row 0 is "Kopf.xsl", because the list is sorted. The selection outlasts the no, so the
    // second attempt removes the same row.
    FPrompter.AnswerConfirm({mrNo});
    dialog->Action_Galerie_RemInclude->trigger();
    EXPECT_EQ(FDb->GetTable(columndata::tGalleryincludes)->CountAll(), 2);
    FPrompter.AnswerConfirm({mrYes});
    dialog->Action_Galerie_RemInclude->trigger();
    ASSERT_EQ(FPrompter.Confirmations().size(), 2);
    // Each kind of entry has its own key for the question; this is the one for include files.
    EXPECT_EQ(FPrompter.Confirmations()[1].Key, QStringLiteral("GALLERY_DELETE_INC"));
    EXPECT_EQ(Column(dialog->Lv_Galerie_Includes, 0), QStringList{QStringLiteral("menu.xsl")});
    EXPECT_EQ(FDb->GetTable(columndata::tGalleryincludes)->CountWhere(QStringLiteral("filename = ?"), {QStringLiteral("Kopf.xsl")}), 0);
    // The removed row took the selection with it, so there is nothing left to edit.
    EXPECT_FALSE(dialog->Action_Galerie_EditInclude->isEnabled());
}

// A gallery page: its stylesheets (red when missing), its pictures per page, its picture sources
// by position with their type and caption, and its entries with "Vererben" as Ja or Nein.
TEST_F(GallerySheets, APageSheetListsItsSourcesAndMovesAndRemovesThem)
{
    // Only the index stylesheet is written. The page's other one, "bild.xsl", is missing, so one
    // label must be normal and the other red.
    WriteListStylesheet(QStringLiteral("index.xsl"));
    const QString page = Page(QStringLiteral("Album"), QStringLiteral("album"));
    const QString other = AddCaptionedRow(*FDb, kFilmTable, QStringLiteral("Film 13"),
                                          [](ZDataRecord &r) { r.Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(13); });
    AddFilmSource(page);
    {
        // The added source is the second one, after the film from AddFilmSource. The block lets go
        // of the record before the dialog reads the catalogue.
        std::unique_ptr<ZDataRecord> row = FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(page);
        dynamic_cast<ZGalleryObject &>(*row).AddGalleryPicture(QStringLiteral("0100"), other);
    }
    AddInclude(page, QStringLiteral("seite.xsl"), true);
    AddVariable(page, QStringLiteral("farbe"), QStringLiteral("blau"), false);
    std::unique_ptr<TDlgGaleriePflegen> dialog = Open();
    dialog->show();
    Select(*dialog, page);
    ASSERT_EQ(Sheet(*dialog), QStringLiteral("Sheet_XSLFolder_"));
    EXPECT_EQ(dialog->Lbl_Folder_Caption->text(), QStringLiteral("Album"));
    EXPECT_EQ(dialog->Lbl_Folder_Directory->text(), QStringLiteral("album"));
    EXPECT_EQ(dialog->Lbl_XSL_IndexFile->Path(), QStringLiteral("index.xsl"));
    EXPECT_FALSE(Red(dialog->Lbl_XSL_IndexFile));
    EXPECT_TRUE(Red(dialog->Lbl_XSL_ImageFile));
    // The page was created without figures for its rows and columns, so this is what it shows by
    // default: 3 times 3 gives 9.
    EXPECT_EQ(dialog->Lbl_PixPerPage->text(), QStringLiteral("9 (3 x 3)"));
    TGlobalObjectData film;
    GetObjectTypeData(QStringLiteral("0100"), film);
    // Guards the comparison of the type column below, which would also pass if both sides were
    // empty.
    ASSERT_FALSE(GetLangText(film.NameText).isEmpty());
    EXPECT_EQ(Column(dialog->Lv_Bilder, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(Column(dialog->Lv_Bilder, 1), (QStringList{GetLangText(film.NameText), GetLangText(film.NameText)}));
    // Asks the film record for its display text, which the list has to show for it. The check for
    // "Film 12" below makes sure this text really names the film.
    const auto shownAs = [&](const QString &key) {
        std::unique_ptr<ZDataRecord> row = FDb->GetTable(kFilmTable)->FindByUkey(key);
        return dynamic_cast<ZEntry &>(*row).GetDisplayText();
    };
    const QString film12 = shownAs(FFilm);
    const QString film13 = shownAs(other);
    ASSERT_TRUE(film12.contains(QStringLiteral("Film 12")));
    EXPECT_EQ(Column(dialog->Lv_Bilder, 2), (QStringList{film12, film13}));
    // The include file was added with "Vererben" and the variable without, so the two lists show
    // the two different texts.
    EXPECT_EQ(Column(dialog->Lv_Folder_Includes, 1), QStringList{GetLangText(690)});
    EXPECT_EQ(Column(dialog->Lv_Folder_Variablen, 2), QStringList{GetLangText(691)});
    SaveScreenshot(*dialog, QStringLiteral("gallery-maintenance-page.png"));

    // Nothing selected: no move, no removal; the first can go down only.
    EXPECT_FALSE(dialog->Action_RemPicture->isEnabled());
    SelectRows(dialog->Lv_Bilder, {0});
    EXPECT_FALSE(dialog->Action_PictureUp->isEnabled());
    ASSERT_TRUE(dialog->Action_PictureDown->isEnabled());
    dialog->Action_PictureDown->trigger();
    // The films change places while the numbers in the first column stay 1 and 2: the numbers are
    // positions, not names of the sources.
    EXPECT_EQ(Column(dialog->Lv_Bilder, 2), (QStringList{film13, film12}));
    EXPECT_EQ(Column(dialog->Lv_Bilder, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    const QString position = FDb->SpezialFields().PositionColumnName();
    // Goes past the records straight to the table to see that the new position was stored. The
    // column is called differently from the logical field, so its name is asked for and put into
    // the statement.
    EXPECT_EQ(ReadColumn(*FDb->Backend(), QStringLiteral("select %1 from galleryimages where source = ?").arg(position), {FFilm}),
              QStringList{QStringLiteral("2")});
    // The moved source stays selected, now the last.
    EXPECT_TRUE(dialog->Action_PictureUp->isEnabled());
    // Moving on with the same button is only possible because the selection follows the source to
    // its new row.
    EXPECT_FALSE(dialog->Action_PictureDown->isEnabled());

    SelectRows(dialog->Lv_Bilder, {0, 1});
    // Moving is for a single source, so two selected rows switch both directions off and leave the
    // removal on.
    EXPECT_FALSE(dialog->Action_PictureUp->isEnabled());
    EXPECT_FALSE(dialog->Action_PictureDown->isEnabled());
    ASSERT_TRUE(dialog->Action_RemPicture->isEnabled());
    FPrompter.AnswerConfirm({mrYes});
    dialog->Action_RemPicture->trigger();
    // One question for both rows, not one for each.
    ASSERT_EQ(FPrompter.Confirmations().size(), 1);
    EXPECT_EQ(FPrompter.Confirmations()[0].Key, QStringLiteral("GALLERY_DELETE_IMAGESOURCE"));
    EXPECT_EQ(dialog->Lv_Bilder->model()->rowCount(), 0);
    EXPECT_EQ(FDb->GetTable(columndata::tGalleryimages)->CountAll(), 0);
    EXPECT_FALSE(dialog->Action_RemPicture->isEnabled());
}

// Both rows of a move, and all rows of a removal, go in one transaction: when the catalogue
// refuses the second, the first stays as it was, and so does the list.
// A picture dragged from the browser is a source of its own: the list names its kind as the
// picture lists are headed, not by the bare type code, and it by film and position, as most
// pictures have no caption after an import.
TEST_F(GallerySheets, APictureSourceIsNamedByItsKindAndItsFilmPosition)
{
    const QString page = Page(QStringLiteral("Album"), QStringLiteral("album"));
    // An empty caption, so the list has to fall back on film and position.
    const QString picture = AddPicture(3, QString());
    {
        std::unique_ptr<ZDataRecord> row = FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(page);
        dynamic_cast<ZGalleryObject &>(*row).AddGalleryPicture(QStringLiteral("1000"), picture);
    }
    std::unique_ptr<TDlgGaleriePflegen> dialog = Open();
    Select(*dialog, page);
    TGlobalObjectData pictures;
    GetObjectTypeData(QStringLiteral("1000"), pictures);
    // Fixes the expected word itself: comparing the column just with the looked-up text would not
    // notice a wrong entry in the type table.
    ASSERT_EQ(GetLangText(pictures.ListText), QStringLiteral("Bilder"));
    EXPECT_EQ(Column(dialog->Lv_Bilder, 1), QStringList{QStringLiteral("Bilder")});
    std::unique_ptr<ZDataRecord> row = FDb->GetTable(kPictureTable)->FindByUkey(picture);
    const QString filmPosition = dynamic_cast<ZBild &>(*row).GetFilmPosCaption();
    // Film 12, third picture: the number of the picture is filled up to three digits, which gives
    // "12-003".
    EXPECT_TRUE(filmPosition.startsWith(QStringLiteral("12-003"))) << filmPosition.toStdString();
    EXPECT_EQ(Column(dialog->Lv_Bilder, 2), QStringList{filmPosition});
}

// Database triggers stand in for a catalogue that fails halfway. They reject one of the two rows,
// so a write that had already succeeded for the other has to be taken back.
TEST_F(GallerySheets, AMoveOrRemovalTheCatalogueRefusesChangesNothing)
{
    const QString page = Page(QStringLiteral("Album"), QStringLiteral("album"));
    AddFilmSource(page);
    AddFilmSource(page);
    const QString position = FDb->SpezialFields().PositionColumnName();
    FDb->ExecSql(QStringLiteral("create exception e_source_blocked 'Bildquelle gesperrt'"));
    // The condition looks at the old position, so the source at position 2 refuses the change
    // while the one at position 1 accepts it. The second trigger does the same for deleting.
    FDb->ExecSql(QStringLiteral("create trigger t_source_blocked_update for galleryimages before update as "
                                "begin if (old.%1 = 2) then exception e_source_blocked; end").arg(position));
    FDb->ExecSql(QStringLiteral("create trigger t_source_blocked_delete for galleryimages before delete as "
                                "begin if (old.%1 = 2) then exception e_source_blocked; end").arg(position));
    // The positions in the order of the keys: a half-done swap shows as two equal ones.
    const QString select = QStringLiteral("select %1 from galleryimages order by ukey").arg(position);
    // Taken before the dialog touches anything, as the measure for both failures. The positions
    // have to differ, or an exchange could not be seen at all.
    const QStringList before = ReadColumn(*FDb->Backend(), select);
    ASSERT_EQ(before.size(), 2);
    ASSERT_NE(before[0], before[1]);
    std::unique_ptr<TDlgGaleriePflegen> dialog = Open();
    Select(*dialog, page);
    SelectRows(dialog->Lv_Bilder, {0});
    // The error reaches the caller, but by then the transaction must be closed again and both
    // positions must be as before.
    EXPECT_THROW(dialog->MovePictureSource(1), EDatabaseError);
    EXPECT_FALSE(FDb->InTransaction());
    EXPECT_EQ(ReadColumn(*FDb->Backend(), select), before);
    EXPECT_EQ(Column(dialog->Lv_Bilder, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    SelectRows(dialog->Lv_Bilder, {0, 1});
    FPrompter.AnswerConfirm({mrYes});
    // The deletion of the row at position 1 would have gone through, so finding both rows again
    // shows that it was undone. The list keeps its two rows as well.
    EXPECT_THROW(dialog->RemovePictureSources(), EDatabaseError);
    EXPECT_FALSE(FDb->InTransaction());
    EXPECT_EQ(ReadColumn(*FDb->Backend(), select), before);
    EXPECT_EQ(dialog->Lv_Bilder->model()->rowCount(), 2);

    // What the catalogue still holds can be moved once it no longer refuses.
    FDb->ExecSql(QStringLiteral("drop trigger t_source_blocked_update"));
    // The row is selected anew because the attempt to remove had both selected, and a move needs
    // exactly one. This time the two positions are exchanged: in key order the list reads the
    // other way round.
    SelectRows(dialog->Lv_Bilder, {0});
    dialog->MovePictureSource(1);
    EXPECT_EQ(ReadColumn(*FDb->Backend(), select), (QStringList{before[1], before[0]}));
}

// An XSL page passes nothing on: its variables are saved without "Vererben", which its dialog
// does not offer; its file name is the page's name with the extension it inherits.
TEST_F(GallerySheets, AnXslPageKeepsItsEntriesToItself)
{
    const QString xsl = AddObject(QStringLiteral("Impressum"), ZGalleryObject::KindXslPage, {}, 1000, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldFileName)->SetAsString(QStringLiteral("impressum"));
        r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("text.xsl"));
    });
    std::unique_ptr<TDlgGaleriePflegen> dialog = Open();
    Select(*dialog, xsl);
    ASSERT_EQ(Sheet(*dialog), QStringLiteral("Sheet_XSLPage_"));
    EXPECT_EQ(dialog->Lbl_XSLPage_Caption->text(), QStringLiteral("Impressum"));
    // The page itself was given no extension; ".html" comes from above it.
    EXPECT_EQ(dialog->Lbl_XSLPage_FileName->text(), QStringLiteral("impressum.html"));
    EXPECT_EQ(dialog->Lbl_XSLPage_Template->text(), QStringLiteral("text.xsl"));
    bool bequeathShown = true;
    ZDialogScript add([&](TDlgEigenschaften &form) {
        auto &variable = dynamic_cast<TDlgGalVariableEigenschaften &>(form);
        bequeathShown = variable.Chk_Bequeath->isVisibleTo(&form);
        variable.Edit_VarName->setText(QStringLiteral("stand"));
        variable.Edit_VarValue->setText(QStringLiteral("2026"));
        EXPECT_TRUE(form.Action_OkayExecute());
    });
    dialog->Action_XSLPage_AddVariable->trigger();
    ASSERT_TRUE(add.Fired());
    EXPECT_FALSE(bequeathShown);
    EXPECT_EQ(Column(dialog->Lv_XSLPage_Variablen, 0), QStringList{QStringLiteral("stand")});
    const int variables = columndata::tGalleryvariables;
    // The counterpart to the gallery's own variables: the check box is hidden here too, but the
    // value stored is 0.
    EXPECT_EQ(FDb->GetTable(variables)->CountWhere(QStringLiteral("galowner = ? and bequeath = ?"), {xsl, QStringLiteral("0")}), 1);
    FPrompter.AnswerConfirm({mrYes});
    // No row is selected by the test: the variable just added is still the selected one.
    dialog->Action_XSLPage_RemVariable->trigger();
    ASSERT_EQ(FPrompter.Confirmations().size(), 1);
    // An XSL page asks its own question, with a key different from those of the other sheets.
    EXPECT_EQ(FPrompter.Confirmations()[0].Key, QStringLiteral("GALLERY_XSLPAGE_DELETE_VARIABLE"));
    EXPECT_EQ(FDb->GetTable(variables)->CountAll(), 0);
}

// A picture shows its preview; a resource its size and, when it is a picture, the picture; an
// HTML page only its file; a missing file is red with "?" for its size.
TEST_F(GallerySheets, PicturesAndResourcesShowWhatTheirFilesHold)
{
    const QString pictureKey = AddPicture(1, QStringLiteral("Strand"));
    {
        std::unique_ptr<ZDataRecord> row = FDb->GetTable(kPictureTable)->FindByUkey(pictureKey);
        // A preview of a size and colour that appear nowhere else in the test, so that it can be
        // recognised on the sheet.
        ZBitmap preview(40, 30);
        preview.Fill(qRgb(0, 255, 0));
        FDb->WritePreview(dynamic_cast<ZBild &>(*row), preview);
    }
    const QString picture = AddObject(QString(), ZGalleryObject::KindPicture, {}, 1000, [&](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldPicture)->LoadStorageText(pictureKey);
    });
    ZBitmap logo(16, 8);
    logo.Fill(qRgb(255, 0, 0));
    SaveJpegFile(logo, FSource + QStringLiteral("logo.jpg"), 95);
    // A known length of four digits, so that the size shown later has to contain a thousands
    // separator.
    WriteSource(QStringLiteral("seite.html"), QByteArray(1234, 'x'));
    const auto resource = [&](int kind, const char *name, int position) {
        return AddObject(QString(), kind, {}, position, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldResName)->SetAsString(QString::fromLatin1(name));
            r.FieldByID(ZGalleryObject::FieldFileName)->SetAsString(QStringLiteral("seite"));
        });
    };
    // Three objects for one sheet: a picture file, an HTML page and a name without a file. They
    // differ in kind or in what is on the disk, and each shows a different side of the sheet.
    const QString jpeg = resource(ZGalleryObject::KindResource, "logo.jpg", 2000);
    const QString html = resource(ZGalleryObject::KindHtmlPage, "seite.html", 3000);
    const QString missing = resource(ZGalleryObject::KindResource, "weg.png", 4000);
    const QString folder = AddObject(QStringLiteral("f"), ZGalleryObject::KindFolder, {}, 5000,
                                     [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("f")); });
    std::unique_ptr<TDlgGaleriePflegen> dialog = Open();
    dialog->show();

    Select(*dialog, picture);
    ASSERT_EQ(Sheet(*dialog), QStringLiteral("Sheet_Image_"));
    ASSERT_EQ(dialog->Image->PictureWidth(), 40);
    // The pixel in the middle. Limits instead of exact values leave room for colours that do not
    // come back precisely after storing.
    const QRgb shown = dialog->Image->Bitmap().Pixel(20, 15);
    EXPECT_GT(qGreen(shown), 200);
    EXPECT_LT(qRed(shown), 60);

    Select(*dialog, jpeg);
    ASSERT_EQ(Sheet(*dialog), QStringLiteral("Sheet_Resource_"));
    EXPECT_FALSE(Red(dialog->Lbl_Resource_FileName));
    // The size is taken from the file itself, because the length of a compressed picture is not
    // known beforehand.
    EXPECT_EQ(dialog->Lbl_Resource_Size->text(),
              FormatText(QStringLiteral("%.0n Byte"), {double(QFileInfo(FSource + QStringLiteral("logo.jpg")).size())}));
    // isVisible is true only if the window is shown as well, which is why this test calls show().
    EXPECT_TRUE(dialog->Image_Resource->isVisible());
    EXPECT_EQ(dialog->Image_Resource->PictureWidth(), 16);

    Select(*dialog, html);
    ASSERT_EQ(Sheet(*dialog), QStringLiteral("Sheet_Resource_"));
    EXPECT_EQ(dialog->Lbl_Resource_Size->text(), FormatText(QStringLiteral("%.0n Byte"), {1234.0}));
    // The line before uses the same formatting function on both sides and would not notice a
    // missing separator; this one does.
    EXPECT_NE(dialog->Lbl_Resource_Size->text(), QStringLiteral("1234 Byte"));
    // The picture of the resource selected before has to disappear, as both nodes use the same
    // sheet.
    EXPECT_FALSE(dialog->Image_Resource->isVisible());

    // The missing file must give an unknown size instead of 0 or the size of the node before it.
    Select(*dialog, missing);
    EXPECT_TRUE(Red(dialog->Lbl_Resource_FileName));
    EXPECT_EQ(dialog->Lbl_Resource_Size->text(), QStringLiteral("?"));
    EXPECT_FALSE(dialog->Image_Resource->isVisible());

    Select(*dialog, folder);
    EXPECT_EQ(Sheet(*dialog), QStringLiteral("Sheet_Empty_"));
}

// With the resources outside the volume, "Eigenschaften" of a resource takes any file by its full
// name, as "Resource importieren" does, and the sheet shows the new file at once.
TEST_F(GallerySheets, AResourceOutsideIsChosenAsAnyFileAndTheSheetFollows)
{
    // The stored name is then a full path of its own and not one below the resource folder.
    SetGalleryColumn("resoutside", [](ZField &f) { f.SetAsBoolean(true); });
    const QString resource = AddObject(QString(), ZGalleryObject::KindResource, {}, 1000, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldResName)->SetAsString(QStringLiteral("/nirgends/alt.png"));
    });
    const QString chosen = FFiles.filePath(QStringLiteral("extern.txt"));
    {
        // The block closes the file before the dialog reads its size. While it is open, the five
        // bytes may still sit in the buffer.
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12345");
    }
    std::unique_ptr<TDlgGaleriePflegen> dialog = Open();
    Select(*dialog, resource);
    EXPECT_TRUE(Red(dialog->Lbl_Resource_FileName));
    // A resource asks for a file instead of opening a property dialog, so the answer goes to the
    // prompter and no dialog script is needed.
    FPrompter.AnswerOpenFile(chosen);
    dialog->Properties();
    EXPECT_EQ(Row(columndata::tGalleryobjects, resource)->FieldByID(ZGalleryObject::FieldResName)->AsString(), chosen);
    // The node has stayed selected throughout, so the sheet was filled again without a change of
    // node. Size and colour have to follow the new file too.
    EXPECT_EQ(dialog->Lbl_Resource_FileName->Path(), chosen);
    EXPECT_FALSE(Red(dialog->Lbl_Resource_FileName));
    EXPECT_EQ(dialog->Lbl_Resource_Size->text(), FormatText(QStringLiteral("%.0n Byte"), {5.0}));
}

// Read only: the lists can be looked at, but not one of their actions is on, nor runs.
TEST_F(GallerySheets, ReadOnlyListsChangeNothing)
{
    const QString page = Page(QStringLiteral("Album"), QStringLiteral("album"));
    // Two sources, so that a move would be possible if the gallery could be edited. An include
    // file and a variable do the same for the entry lists.
    AddFilmSource(page);
    AddFilmSource(page);
    AddInclude(page, QStringLiteral("seite.xsl"));
    AddVariable(FGallery, QStringLiteral("titel"), QStringLiteral("Urlaub"));
    std::unique_ptr<TDlgGaleriePflegen> dialog = Open(true);
    // A row is selected on purpose: without one, edit and remove would be off for that reason and
    // not because of read only.
    SelectRows(dialog->Lv_Galerie_Variablen, {0});
    for (QAction *action : {dialog->Action_Galerie_AddVariable, dialog->Action_Galerie_EditVariable, dialog->Action_Galerie_RemVariable})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    Select(*dialog, page);
    EXPECT_EQ(dialog->Lv_Bilder->model()->rowCount(), 2);
    SelectRows(dialog->Lv_Bilder, {0});
    SelectRows(dialog->Lv_Folder_Includes, {0});
    for (QAction *action : {dialog->Action_PictureUp, dialog->Action_PictureDown, dialog->Action_RemPicture,
                            dialog->Action_Folder_AddInclude, dialog->Action_Folder_EditInclude, dialog->Action_Folder_RemInclude})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    // The removals are triggered although they are off, and the move is called directly. None of
    // them may reach the catalogue, so all rows are counted afterwards.
    dialog->Action_RemPicture->trigger();
    dialog->Action_Folder_RemInclude->trigger();
    dialog->MovePictureSource(1);
    EXPECT_EQ(FDb->GetTable(columndata::tGalleryimages)->CountAll(), 2);
    EXPECT_EQ(FDb->GetTable(columndata::tGalleryincludes)->CountAll(), 1);
    // Not even a question came up: the removals end before they ask.
    EXPECT_TRUE(FPrompter.Confirmations().isEmpty());
}

} // namespace galeriepflegentest
