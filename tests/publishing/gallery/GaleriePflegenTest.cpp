// The gallery maintenance: the enablement table, the drag rules and the tree of a gallery. With
// ORVENA_SCREENSHOT_DIR set, gallery-maintenance.png goes there.
#include "GalleryTestSupport.h"

#include "FormTexts.h"
#include "ObjectTypes.h"
#include "Language.h"
#include "gallery/GaleriePflegen.h"

#include <QAction>
#include <QApplication>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace galeriepflegentest {

TEST(GalleryMaintenanceRules, EnablementTable)
{
    struct Case
    {
        const char *name;
        int kind;
        bool readOnly;
        bool hasBase;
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
        const ZGalleryActionStates s = GalleryActionStatesOf(c.kind, c.readOnly, c.hasBase, true, true);
        EXPECT_EQ(s.NewObjects, c.newObjects);
        EXPECT_EQ(s.Properties, c.properties);
        EXPECT_EQ(s.Delete, c.remove);
        EXPECT_EQ(s.Duplicate, c.duplicate);
        EXPECT_EQ(s.Up, c.up);
        EXPECT_EQ(s.Down, c.down);
        EXPECT_EQ(s.NewBase, c.newBase);
    }
    EXPECT_FALSE(GalleryActionStatesOf(gnPage, false, true, false, true).Up);
    EXPECT_FALSE(GalleryActionStatesOf(gnPage, false, true, true, false).Down);
}

TEST(GalleryMaintenanceRules, DragRules)
{
    struct Case
    {
        const char *name;
        int dragged;
        int target;
        bool below;
        bool isParent;
        bool hasBase;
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

class GalleryMaintenance : public GalleryCatalogueTest
{
protected:
    QTreeWidgetItem *Find(QTreeWidget *tree, const QString &key)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (TDlgGaleriePflegen::KeyOf(*it) == key)
                return *it;
        return nullptr;
    }
    int Position(const QString &key)
    {
        return FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(key)->FieldByID(ZGalleryObject::FieldPosition)->AsInteger();
    }
    QString Parent(const QString &key)
    {
        return FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(key)->FieldByID(ZGalleryObject::FieldBaseObject)->AsStorageText();
    }
};

TEST_F(GalleryMaintenance, EveryTextComesFromTheLanguageFile)
{
    auto *design = new TDlgGaleriePflegen(FGallery, false);
    auto *shown = TDlgOrvena::create<TDlgGaleriePflegen>(FGallery, false);
    EXPECT_EQ(MissingFormLines(*design, *shown).join(QLatin1Char('\n')).toStdString(), "");
    delete design;
    delete shown;
}

TEST_F(GalleryMaintenance, TreeMovesAndDrops)
{
    const QString base = AddObject(QStringLiteral("Start"), ZGalleryObject::KindXslFolder, {}, 0,
                                   [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldIsBaseObject)->SetAsBoolean(true); });
    SetGalleryBase(base);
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
    dialog->MoveFocused(1);
    EXPECT_EQ(Position(a), 2000);
    EXPECT_EQ(Position(b), 1000);
    EXPECT_EQ(TDlgGaleriePflegen::KeyOf(baseNode->child(1)), a);
    EXPECT_EQ(dialog->NextChildPosition(baseNode), 4000);

    // A folder onto its own descendant is refused; onto a sibling page it moves as the last child.
    EXPECT_FALSE(dialog->DropOn(Find(dialog->VTree, folder), Find(dialog->VTree, inner)));
    EXPECT_FALSE(dialog->DropOn(Find(dialog->VTree, folder), Find(dialog->VTree, html)));
    EXPECT_TRUE(dialog->DropOn(Find(dialog->VTree, folder), Find(dialog->VTree, b)));
    EXPECT_EQ(Parent(folder), b);
    EXPECT_EQ(Position(folder), 1000);
    EXPECT_EQ(Find(dialog->VTree, folder)->parent(), Find(dialog->VTree, b));

    dialog->VTree->setCurrentItem(Find(dialog->VTree, b));
    dialog->resize(700, 420);
    const QString shots = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        dialog->VTree->expandAll();
        dialog->show();
        QApplication::processEvents();
        dialog->grab().save(QDir(shots).filePath(QStringLiteral("gallery-maintenance.png")));
    }
}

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
    FPrompter.AnswerConfirm({mrYes});
    dialog->DuplicateFocused();
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem *copy = root->child(1);
    const QString copyKey = TDlgGaleriePflegen::KeyOf(copy);
    std::unique_ptr<ZDataRecord> stored = FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(copyKey);
    EXPECT_EQ(stored->FieldByID(ZGalleryObject::FieldDirectory)->AsString(), QStringLiteral("album"));
    EXPECT_EQ(stored->FieldByID(FieldIdCaption)->AsString(), GetLangText(702) + QStringLiteral(" Album"));
    EXPECT_EQ(Position(copyKey), 2000);
    EXPECT_EQ(copy->childCount(), 1);

    dialog->VTree->setCurrentItem(copy);
    FPrompter.AnswerConfirm({mrYes});
    dialog->DeleteFocused();
    EXPECT_EQ(root->childCount(), 1);
    EXPECT_EQ(FDb->GetTable(columndata::tGalleryobjects)->CountWhere(QStringLiteral("gallery = ?"), {FGallery}), 2);
}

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
    EXPECT_TRUE(dialog->Action_Properties->isEnabled());
    EXPECT_FALSE(dialog->Action_DeleteFolder->isEnabled());
    EXPECT_FALSE(dialog->Action_FolderDown->isEnabled());
    EXPECT_FALSE(dialog->Action_NewFolder->isEnabled());
    dialog->MoveFocused(1);
    EXPECT_EQ(Position(a), 1000);
    EXPECT_FALSE(dialog->DropOn(Find(dialog->VTree, a), Find(dialog->VTree, b)));
    EXPECT_EQ(Parent(a), QStringLiteral("-"));
}

} // namespace galeriepflegentest
