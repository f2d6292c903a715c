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

// A film with two pictures, a gallery with one page, and the explorer and the browser side by side
// in a shown window, the film and the gallery expanded.
struct ZDropScene
{
    std::unique_ptr<ZDataRecord> Film;
    QString Second;
    QString Page;
    std::unique_ptr<ZCatalogueRows> Rows;
    // Before the window: the explorer in it lists into this until it goes.
    ZFakeBrowser Listed;
    std::unique_ptr<QWidget> Window;
    TDlgExplorer *Explorer = nullptr;
    TDlgBrowser *Browser = nullptr;

    ZExplorerNode *Root(const QString &caption) const
    {
        for (int row = 0; row < Explorer->Model->RootCount(); ++row)
            if (Explorer->Model->Root(row)->Data.Caption == caption)
                return Explorer->Model->Root(row);
        return nullptr;
    }
    QPoint PointOf(ZExplorerNode *node) const
    {
        const QModelIndex index = Explorer->Model->IndexOf(node);
        Explorer->VTree->scrollTo(index);
        return Explorer->VTree->visualRect(index).center();
    }
    QWidget *Tree() const { return Explorer->VTree->viewport(); }
    // The browser lists both pictures as thumbnails, none selected; the centre of the second.
    QPoint SecondThumbnail(std::vector<std::unique_ptr<ZBild>> pictures)
    {
        Config->SetBrowserViewStyle(0);
        Browser->SetActivePage(0);
        Browser->BeginFill();
        for (auto &picture : pictures)
            Browser->AppendPicture(std::move(picture));
        Browser->EndFill();
        Browser->Selection()->clearSelection();
        QApplication::processEvents();
        return Browser->ThumbViewer->visualRect(Browser->Model()->index(1, 0)).center();
    }
};

// A press on the source, then the pointer over each waypoint in the target and a release on the
// last one, as a hand moves it: across whatever lies between.
void DragAlong(QWidget *source, QPoint from, QWidget *target, const QList<QPoint> &path)
{
    bool released = false;
    QTimer::singleShot(100, [&] {
        for (const QPoint &point : path) {
            QTest::mouseMove(target, point - QPoint(0, 2));
            QTest::mouseMove(target, point);
        }
        QTest::mouseRelease(target, Qt::LeftButton, {}, path.last());
        released = true;
    });
    QTest::mousePress(source, Qt::LeftButton, {}, from);
    QTest::mouseMove(source, from + QPoint(3, 0));
    QTest::mouseMove(source, from + QPoint(QApplication::startDragDistance() + 20, 6));
    EXPECT_TRUE(WaitUntil([&] { return released; })) << "the drag did not end";
    QApplication::processEvents();
}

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

    void BuildScene(ZDropScene &scene)
    {
        scene.Film = InsertFilm(7);
        InsertPicture(*scene.Film, 1, QStringLiteral("Bild 1"));
        scene.Second = InsertPicture(*scene.Film, 2, QStringLiteral("Bild 2"));
        scene.Rows = std::make_unique<ZCatalogueRows>(*FDataBase);
        ZDataRecord &gallery = scene.Rows->Add("galleries", QStringLiteral("Rom"));
        ZDataRecord &page = scene.Rows->Add("galleryobjects", QStringLiteral("Seite"), [&](ZDataRecord &r) {
            R::Ref(r, "gallery", gallery);
            R::Int(r, "objecttype", ZGalleryObject::KindXslFolder);
            R::Text(r, "directory", QStringLiteral("seite"));
        });
        scene.Page = page.Ukey();

        scene.Window = std::make_unique<QWidget>();
        auto *layout = new QHBoxLayout(scene.Window.get());
        scene.Explorer = new TDlgExplorer(scene.Window.get());
        scene.Browser = new TDlgBrowser(scene.Window.get());
        layout->addWidget(scene.Explorer, 2);
        layout->addWidget(scene.Browser, 3);
        const ZDefinition definition = ZDefinition::FromFile(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"));
        const ZXmlDocument document = definition.Document();
        scene.Explorer->SetDefinitionSource([document] { return document; });
        scene.Explorer->SetPictureSink(&scene.Listed);
        TDlgBrowser *browser = scene.Browser;
        scene.Explorer->SetDragSourceClassifier([browser](const QObject *source) {
            const bool fromBrowser = source == browser->ThumbViewer || source == browser->ThumbViewer->viewport()
                                     || source == browser->ListViewer || source == browser->ListViewer->viewport();
            return fromBrowser ? ZDragSource::Browser : ZDragSource::Other;
        });
        SetExplorerTree(scene.Explorer);
        scene.Window->resize(1100, 700);
        scene.Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.Window.get()));

        scene.Explorer->RebuildExplorerTree();
        ZExplorerNode *films = scene.Root(QStringLiteral("Filme"));
        ZExplorerNode *galleries = scene.Root(QStringLiteral("Galerien"));
        ASSERT_TRUE(films && galleries);
        scene.Explorer->ExpandNode(galleries);
        scene.Explorer->ExpandNode(scene.Explorer->FindNodeByKey(gallery.Ukey()));
        scene.Explorer->ExpandNode(films);
        ASSERT_TRUE(scene.Explorer->FindNodeByKey(scene.Film->Ukey()) && scene.Explorer->FindNodeByKey(scene.Page));
        QApplication::processEvents();
    }
};

TEST_F(GalleryPictureDropTest, AFilmNodeAndAThumbnailDraggedOntoAPageBecomeItsSources)
{
    if (!RealDragsRun())
        GTEST_SKIP() << "a real drag needs a real window system: xvfb-run with QT_QPA_PLATFORM=xcb";
    ZDropScene scene;
    BuildScene(scene);
    QWidget *tree = scene.Tree();
    ZExplorerNode *pageNode = scene.Explorer->FindNodeByKey(scene.Page);

    // The film from the tree: a source of type film.
    DragWithMouse(tree, scene.PointOf(scene.Explorer->FindNodeByKey(scene.Film->Ukey())), tree, scene.PointOf(pageNode));
    EXPECT_EQ(SourceTypes(scene.Page), QStringList{QStringLiteral("0100")});

    // The second thumbnail, not selected before the press: a source of type picture.
    const QPoint thumb = scene.SecondThumbnail(AllPictures());
    ASSERT_TRUE(scene.Browser->ThumbnailViewVisible());
    DragWithMouse(scene.Browser->ThumbViewer->viewport(), thumb, tree, scene.PointOf(pageNode));
    EXPECT_EQ(SourceTypes(scene.Page), (QStringList{QStringLiteral("0100"), QStringLiteral("1000")}));
    EXPECT_EQ(ReadColumn(*FDataBase->Backend(), QStringLiteral("select source from galleryimages where sourcetype = '1000'")),
              QStringList{scene.Second});
    SaveScreenshot(*scene.Window, QStringLiteral("gallery-picture-drop.png"));
}

// Qt hands the moves and the drop only to a widget that took the drag's enter. A hand never
// enters the tree right over the page: it crosses the nodes in between, the film's own node and
// the root "Galerien" among them, and neither takes a film or a picture.
TEST_F(GalleryPictureDropTest, ADragThatCrossesNodesThatRefuseItStillReachesThePage)
{
    if (!RealDragsRun())
        GTEST_SKIP() << "a real drag needs a real window system: xvfb-run with QT_QPA_PLATFORM=xcb";
    ZDropScene scene;
    BuildScene(scene);
    QWidget *tree = scene.Tree();
    const QPoint film = scene.PointOf(scene.Explorer->FindNodeByKey(scene.Film->Ukey()));
    const QPoint galleries = scene.PointOf(scene.Root(QStringLiteral("Galerien")));
    const QPoint page = scene.PointOf(scene.Explorer->FindNodeByKey(scene.Page));

    DragAlong(tree, film, tree, {film + QPoint(0, 4), galleries, page});
    EXPECT_EQ(SourceTypes(scene.Page), QStringList{QStringLiteral("0100")}) << "the film, over its own node and the root";

    const QPoint thumb = scene.SecondThumbnail(AllPictures());
    DragAlong(scene.Browser->ThumbViewer->viewport(), thumb, tree, {galleries, page});
    EXPECT_EQ(SourceTypes(scene.Page), (QStringList{QStringLiteral("0100"), QStringLiteral("1000")}))
        << "the thumbnail, over the root";
}

} // namespace gallerypicturedroptest
