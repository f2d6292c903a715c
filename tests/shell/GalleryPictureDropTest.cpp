// Pictures reach a gallery page the two ways the explorer takes them, driven with the mouse: a
// film node dragged in the tree onto the page, and a thumbnail dragged from the browser onto it,
// one that was not selected before the press as well. The offscreen platform ends every drag at
// once, so this runs under xvfb-run with QT_QPA_PLATFORM=xcb; with ORVENA_SCREENSHOT_DIR set,
// gallery-picture-drop.png goes there.
#include "BrowserTestSupport.h"
#include "CatalogueRows.h"
#include "DialogTestSupport.h"
#include "ExplorerTestSupport.h"

#include "OrvenaListView.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "entities/Galerie.h"

#include <QHBoxLayout>

namespace gallerypicturedroptest {

using R = ZCatalogueRows;

class GalleryPictureDropTest : public BrowserCatalogueTest
{
protected:
    void SetUp() override
    {
        BrowserCatalogueTest::SetUp();
        GrantAllRights();
    }
    void TearDown() override
    {
        SetExplorerTree(nullptr);
        SetAllRightsReader({});
        BrowserCatalogueTest::TearDown();
    }

    QStringList SourceTypes(const QString &page)
    {
        QStringList types = ReadColumn(*FDataBase->Backend(),
                                       QStringLiteral("select sourcetype from galleryimages where galobject = ?"), {page});
        types.sort();
        return types;
    }
};

TEST_F(GalleryPictureDropTest, AFilmNodeAndAThumbnailDraggedOntoAPageBecomeItsSources)
{
    if (!RealDragsRun())
        GTEST_SKIP() << "a real drag needs a real window system: xvfb-run with QT_QPA_PLATFORM=xcb";
    std::unique_ptr<ZDataRecord> film = InsertFilm(7);
    InsertPicture(*film, 1, QStringLiteral("Bild 1"));
    const QString second = InsertPicture(*film, 2, QStringLiteral("Bild 2"));
    ZCatalogueRows rows(*FDataBase);
    ZDataRecord &gallery = rows.Add("galleries", QStringLiteral("Rom"));
    ZDataRecord &page = rows.Add("galleryobjects", QStringLiteral("Seite"), [&](ZDataRecord &r) {
        R::Ref(r, "gallery", gallery);
        R::Int(r, "objecttype", ZGalleryObject::KindXslFolder);
        R::Text(r, "directory", QStringLiteral("seite"));
    });

    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *explorer = new TDlgExplorer(&window);
    auto *browser = new TDlgBrowser(&window);
    layout->addWidget(explorer, 2);
    layout->addWidget(browser, 3);
    const ZDefinition definition = ZDefinition::FromFile(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"));
    const ZXmlDocument document = definition.Document();
    explorer->SetDefinitionSource([document] { return document; });
    ZFakeBrowser listed;
    explorer->SetPictureSink(&listed);
    explorer->SetDragSourceClassifier([browser](const QObject *source) {
        const bool fromBrowser = source == browser->ThumbViewer || source == browser->ThumbViewer->viewport()
                                 || source == browser->ListViewer || source == browser->ListViewer->viewport();
        return fromBrowser ? ZDragSource::Browser : ZDragSource::Other;
    });
    SetExplorerTree(explorer);
    window.resize(1100, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    explorer->RebuildExplorerTree();
    const auto root = [&](const QString &caption) -> ZExplorerNode * {
        for (int row = 0; row < explorer->Model->RootCount(); ++row)
            if (explorer->Model->Root(row)->Data.Caption == caption)
                return explorer->Model->Root(row);
        return nullptr;
    };
    ZExplorerNode *films = root(QStringLiteral("Filme"));
    ZExplorerNode *galleries = root(QStringLiteral("Galerien"));
    ASSERT_TRUE(films && galleries);
    explorer->ExpandNode(galleries);
    explorer->ExpandNode(explorer->FindNodeByKey(gallery.Ukey()));
    explorer->ExpandNode(films);
    ZExplorerNode *filmNode = explorer->FindNodeByKey(film->Ukey());
    ZExplorerNode *pageNode = explorer->FindNodeByKey(page.Ukey());
    ASSERT_TRUE(filmNode && pageNode);
    QApplication::processEvents();
    const auto pointOf = [&](ZExplorerNode *node) {
        const QModelIndex index = explorer->Model->IndexOf(node);
        explorer->VTree->scrollTo(index);
        return explorer->VTree->visualRect(index).center();
    };
    QWidget *tree = explorer->VTree->viewport();

    // The film from the tree: a source of type film.
    DragWithMouse(tree, pointOf(filmNode), tree, pointOf(pageNode));
    EXPECT_EQ(SourceTypes(page.Ukey()), QStringList{QStringLiteral("0100")});

    // The second thumbnail, not selected before the press: a source of type picture.
    Config->SetBrowserViewStyle(0);
    browser->SetActivePage(0);
    browser->BeginFill();
    for (auto &picture : AllPictures())
        browser->AppendPicture(std::move(picture));
    browser->EndFill();
    ASSERT_TRUE(browser->ThumbnailViewVisible());
    browser->Selection()->clearSelection();
    QApplication::processEvents();
    const QPoint thumb = browser->ThumbViewer->visualRect(browser->Model()->index(1, 0)).center();
    DragWithMouse(browser->ThumbViewer->viewport(), thumb, tree, pointOf(pageNode));
    EXPECT_EQ(SourceTypes(page.Ukey()), (QStringList{QStringLiteral("0100"), QStringLiteral("1000")}));
    EXPECT_EQ(ReadColumn(*FDataBase->Backend(), QStringLiteral("select source from galleryimages where sourcetype = '1000'")),
              QStringList{second});
    SaveScreenshot(window, QStringLiteral("gallery-picture-drop.png"));
}

} // namespace gallerypicturedroptest
