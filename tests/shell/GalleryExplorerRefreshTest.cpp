// The gallery maintenance and the explorer: a gallery opened in the explorer of the shipped
// definition shows what the maintenance dialog wrote, after a new folder, a new base, the base's
// deletion and a duplicated folder. A node the explorer had opened keeps its children until they
// are read again, so without the refresh it keeps showing the tree as it was.
#include "DialogScript.h"
#include "DialogTestSupport.h"
#include "ExplorerTestSupport.h"

#include "Language.h"
#include "entities/Galerie.h"
#include "framework/Eigenschaften.h"
#include "gallery/GalerieEigenschaften.h"
#include "gallery/GaleriePflegen.h"
#include "gallery/GalleryChoice.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>

namespace galleryexplorerrefreshtest {

using R = ZCatalogueRows;

class GalleryExplorerRefreshTest : public ExplorerTest
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        InstallPropertyDialogs();
        RegisterGalleryDialogs();
        GrantAllRights();
    }

    void TearDown() override
    {
        SetEntityEditor(nullptr);
        SetPropertyDialogFactory(nullptr);
        SetAllRightsReader({});
        ExplorerTest::TearDown();
    }

    // The captions below the gallery's node as the explorer lists them when it is opened; a node
    // given by caption path is opened below it first.
    QStringList Listed(const QStringList &path = {})
    {
        ZExplorerNode *node = Explorer->FindNodeByKey(GalleryKey);
        if (!node) {
            ADD_FAILURE() << "the gallery has no node";
            return {};
        }
        Explorer->ExpandNode(node);
        for (const QString &caption : path) {
            node = ChildByCaption(node, caption);
            if (!node) {
                ADD_FAILURE() << "no node " << caption.toStdString();
                return {};
            }
            Explorer->ExpandNode(node);
        }
        QStringList captions = Captions(node);
        std::sort(captions.begin(), captions.end());
        return captions;
    }

    QTreeWidgetItem *Find(QTreeWidget *tree, const QString &caption)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == caption)
                return *it;
        return nullptr;
    }

    QString GalleryKey;
};

TEST_F(GalleryExplorerRefreshTest, TheOpenedGalleryShowsWhatTheMaintenanceWrote)
{
    ASSERT_TRUE(OpenFirebird());
    ZDataRecord &gallery = Rows->Add("galleries", QStringLiteral("Rom"));
    GalleryKey = gallery.Ukey();
    Rows->Add("galleryobjects", QStringLiteral("Seite"), [&](ZDataRecord &r) {
        R::Ref(r, "gallery", gallery);
        R::Int(r, "objecttype", ZGalleryObject::KindXslFolder);
        R::Text(r, "directory", QStringLiteral("seite"));
        R::Int(r, FDataBase->SpezialFields().PositionColumnName().toLatin1().constData(), 1000);
    });
    const ZDefinition definition = ZDefinition::FromFile(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"));
    MakeExplorer(definition);
    Explorer->RebuildExplorerTree();
    ZExplorerNode *galleries = nullptr;
    for (int row = 0; row < Explorer->Model->RootCount(); ++row)
        if (Root(row)->Data.Caption == QStringLiteral("Galerien"))
            galleries = Root(row);
    ASSERT_NE(galleries, nullptr);
    Explorer->ExpandNode(galleries);
    ASSERT_EQ(Listed(), QStringList{QStringLiteral("Seite")});

    std::unique_ptr<TDlgGaleriePflegen> dialog(TDlgOrvena::create<TDlgGaleriePflegen>(GalleryKey, false));
    dialog->LoadTree();
    dialog->show();

    // "Neuer Ordner" on the root: a top-level folder.
    {
        ZModalScript<TDlgGalleryFolderInput> name([](TDlgGalleryFolderInput &d) {
            d.Edit_Directory->setText(QStringLiteral("bilder"));
            d.Action_OK->trigger();
        });
        dialog->VTree->setCurrentItem(dialog->VTree->topLevelItem(0));
        dialog->Action_NewFolder->trigger();
        ASSERT_TRUE(name.Fired());
    }
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Seite"), QStringLiteral("bilder")}));

    // "Basis erzeugen": every top-level object goes below the base.
    {
        ZDialogScript base([](TDlgEigenschaften &form) {
            auto &page = dynamic_cast<TDlgGalFolderEigenschaften &>(form);
            page.Edit_XSLIndexFile->setText(QStringLiteral("index.xsl"));
            EXPECT_TRUE(form.Action_OkayExecute());
        });
        dialog->Action_NewBase->trigger();
        ASSERT_TRUE(base.Fired());
    }
    const QString baseCaption = GetLangText(683);
    ASSERT_FALSE(baseCaption.isEmpty());
    EXPECT_EQ(Listed(), QStringList{baseCaption});
    EXPECT_EQ(Listed({baseCaption}), (QStringList{QStringLiteral("Seite"), QStringLiteral("bilder")}));

    // Deleting the base brings its children back to the top level.
    dialog->VTree->setCurrentItem(dialog->VTree->topLevelItem(0)->child(0));
    Boxes.AnswerConfirm({mrYes, false, false});
    dialog->Action_DeleteFolder->trigger();
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Seite"), QStringLiteral("bilder")}));

    // "Ordner duplizieren" asks the copy's name first.
    {
        ZModalScript<TDlgGalleryFolderInput> name([](TDlgGalleryFolderInput &d) {
            d.Edit_Directory->setText(QStringLiteral("kopie"));
            d.Action_OK->trigger();
        });
        dialog->VTree->setCurrentItem(Find(dialog->VTree, QStringLiteral("bilder")));
        ASSERT_TRUE(dialog->Action_DuplicateFolder->isEnabled());
        dialog->Action_DuplicateFolder->trigger();
        ASSERT_TRUE(name.Fired());
    }
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Seite"), QStringLiteral("bilder"), QStringLiteral("kopie")}));
}

} // namespace galleryexplorerrefreshtest
