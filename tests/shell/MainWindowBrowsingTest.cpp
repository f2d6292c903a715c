// The real main window at 1280 x 800 on a generated catalogue of one film of 500 pictures, put
// together as the program's start does it (window, database controller, docked views, start
// file on the command line): a click on the film in the explorer lists it, the thumbnail grid
// and the detail list show it with their buttons down in turn, and a thumbnail reached with the
// cursor keys or clicked goes to the docked panels. One picture was imported from a JPEG file with EXIF data and has assignments, a
// location and a description, so every panel has something to show.
//
// With ORVENA_SCREENSHOT_DIR set, the window is also saved there as browse-thumbnails.png,
// browse-details.png, panels.png and one panel-<name>.png per information tab; run it under a
// real X server (xvfb-run, QT_QPA_PLATFORM=xcb) for pictures with the platform's fonts.
#include "BenchCatalogue.h"
#include "tools/AskForDeletion.h"
#include "pictures/BildEigenschaften.h"
#include "tools/BilderDrehen.h"
#include "pictures/Aufnahmetechnik.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "CatalogueFixture.h"
#include "attributes/DlgAttribute.h"
#include "DlgDatabaseFolders.h"
#include "panels/DlgFilter.h"
#include "panels/DlgPreview.h"
#include "ExifReader.h"
#include "Language.h"
#include "explorer/Explorer.h"
#include "tools/ExportAuswaehlen.h"
#include "tools/FavoritenDialogs.h"
#include "browser/FileListModel.h"
#include "FilmAuswaehlen.h"
#include "FirebirdTestEnv.h"
#include "window/MainDatabase.h"
#include "window/MainCommands.h"
#include "window/MainViews.h"
#include "ObjectTypes.h"
#include "OrvenaEdit.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "panels/Panels.h"
#include "PictureCorrections.h"
#include "PrgConfig.h"
#include "RotateJPGLossless.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "StartedMainWindow.h"
#include "window/StatusBar.h"
#include "system/SystemExplorer.h"
#include "pictures/Standort.h"
#include "browser/ThumbCache.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Attribute.h"
#include "entities/Bild.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"
#include "imaging/FormatRegistry.h"
#include "records/Session.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDateTime>
#include <QDockWidget>
#include <QFile>
#include <QFocusEvent>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLinearGradient>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <exiv2/exiv2.hpp>

#include <functional>
#include <memory>
#include "records/TableNumbers.h"
#include "DialogTestSupport.h"
#include "Tools.h"

namespace {

using columndata::tBilder;
using columndata::tTiere;
using columndata::tPersonen;
using columndata::tObjekte;
using columndata::tHardware;
using columndata::tBildobjekte;
using columndata::tBildpersonen;
using columndata::tBildtiere;
using columndata::tExifdata;

constexpr int kPictures = 500;
// The imported picture: on the first page of the grid, not the first row (which the fill
// hands over by itself).
constexpr int kImportedPosition = 7;
const QString kDescription = QStringLiteral("Blick vom Turm über die Altstadt.\nAufgenommen am Nachmittag.");
const QString kStandpoint = QStringLiteral("Marienplatz");

// A picture with sky, sun and hills, so the preview looks like one.
QImage LandscapePicture()
{
    QImage image(1200, 900, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(40, 90, 180));
    sky.setColorAt(1, QColor(250, 200, 140));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 230, 120));
    painter.drawEllipse(QPoint(850, 260), 90, 90);
    painter.setBrush(QColor(60, 120, 60));
    painter.drawEllipse(QRect(-300, 520, 1100, 800));
    painter.setBrush(QColor(40, 95, 50));
    painter.drawEllipse(QRect(400, 600, 1200, 700));
    return image;
}

bool WriteExifJpeg(const QString &file)
{
    if (!LandscapePicture().save(file, "JPG", 90))
        return false;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        exif["Exif.Image.Make"] = std::string("Canon");
        exif["Exif.Image.Model"] = std::string("Canon EOS 5D Mark II");
        exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:17 14:32:05");
        exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, 250);
        exif["Exif.Photo.FNumber"] = Exiv2::Rational(56, 10);
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
        exif["Exif.Photo.FocalLength"] = Exiv2::Rational(50, 1);
        image->writeMetadata();
    } catch (const std::exception &error) {
        ADD_FAILURE() << error.what();
        return false;
    }
    return true;
}

void SetText(ZDataRecord &row, const char *column, const QString &value)
{
    row.Fields().FieldByName(QString::fromLatin1(column))->LoadStorageText(value);
}

// What the catalogue of the suite holds beyond what the generator wrote.
struct ZSampleCatalogue
{
    QString File;
    QString ImportedKey;
    QString ImportedCaption;
    QString OriginalFile;
    QStringList ExifLines;   // the file's EXIF entries as the reader gives them
    QStringList Persons;     // assigned to the imported picture, the generator's one included
};

// Gives the picture at kImportedPosition an original file with EXIF data and its EXIF rows,
// two more persons, an animal, an object, a camera, a standpoint and a description.
void EnrichCatalogue(ZSampleCatalogue &sample, const QString &folder)
{
    ZDataBase database;
    ASSERT_TRUE(AttachLocalCatalogue(database, sample.File));
    DataBase = &database;
    ZCustomising settings(&database);
    Customising = &settings;
    struct Restore
    {
        ~Restore()
        {
            Customising = nullptr;
            DataBase = nullptr;
        }
    } restore;

    std::unique_ptr<ZBild> picture;
    database.RunSelect(QStringLiteral("test"),
                       {QStringLiteral("select * from bilder where filmpos = ?"), {kImportedPosition}},
                       [&](const ZDataRow &row) {
                           std::unique_ptr<ZDataRecord> record = database.GetTable(tBilder)->CreateRecord();
                           record->LoadFromDataSet(row);
                           picture.reset(dynamic_cast<ZBild *>(record.release()));
                           return false;
                       });
    ASSERT_NE(picture, nullptr);
    sample.ImportedKey = picture->Ukey();
    sample.ImportedCaption = picture->FieldByID(FieldIdCaption)->AsString();

    sample.OriginalFile = folder + QStringLiteral("/IMG_4711.JPG");
    ASSERT_TRUE(WriteExifJpeg(sample.OriginalFile));
    ASSERT_TRUE(ReadExifData(sample.OriginalFile, sample.ExifLines));
    ASSERT_GE(sample.ExifLines.size(), 5);

    const QString camera = AddCaptionedRow(database, tHardware, QStringLiteral("Canon EOS 5D Mark II"));
    database.BeginTransaction();
    picture->LoadPictureFile(sample.OriginalFile, 0);
    picture->FieldByID(ZBild::FieldKamera)->LoadStorageText(camera);
    picture->FieldByID(ZBild::FieldStandpunkt)->SetAsString(kStandpoint);
    picture->FieldByID(ZBild::FieldLangText)->SetAsString(kDescription);
    picture->UpdateRecord();
    database.CommitTransaction();
    database.RunCommitActions();

    // The import's rows replace those the generator gave the picture; without the generator's
    // tag captions the panel shows each tag by its own name.
    database.ExecSql(QStringLiteral("delete from exifdata where bild = ?"), {}, {sample.ImportedKey});
    database.ExecSql(QStringLiteral("delete from exifimport"), {}, {});
    for (const QString &line : std::as_const(sample.ExifLines)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        AddCaptionedRow(database, tExifdata, QString(), [&](ZDataRecord &row) {
            SetText(row, "bild", sample.ImportedKey);
            SetText(row, "tag", line.left(equals));
            SetText(row, "data", line.mid(equals + 1));
        });
    }
    database.RunSelect(QStringLiteral("test"),
                       {QStringLiteral("select p.caption from bildpersonen b join personen p on p.ukey = b.person "
                                       "where b.bild = ?"),
                        {sample.ImportedKey}},
                       [&](const ZDataRow &row) {
                           sample.Persons.append(row.ColumnText(QStringLiteral("caption")).value_or(QString()));
                           return true;
                       });
    for (const QString &name : {QStringLiteral("Lena Vogt"), QStringLiteral("Paul Weber")}) {
        const QString person = AddCaptionedRow(database, tPersonen, name);
        AddCaptionedRow(database, tBildpersonen, QString(), [&](ZDataRecord &row) {
            SetText(row, "bild", sample.ImportedKey);
            SetText(row, "person", person);
        });
        sample.Persons.append(name);
    }
    const QString cat = AddCaptionedRow(database, tTiere, QStringLiteral("Katze"));
    AddCaptionedRow(database, tBildtiere, QString(), [&](ZDataRecord &row) {
        SetText(row, "bild", sample.ImportedKey);
        SetText(row, "tier", cat);
    });
    const QString tower = AddCaptionedRow(database, tObjekte, QStringLiteral("Rathausturm"));
    AddCaptionedRow(database, tBildobjekte, QString(), [&](ZDataRecord &row) {
        SetText(row, "bild", sample.ImportedKey);
        SetText(row, "objekt", tower);
    });
}

// Made once for the suite: the generator takes a while for 500 pictures with their store files,
// so one process of the run generates them and every process works on a copy of its own.
const ZSampleCatalogue &SampleCatalogue()
{
    static QTemporaryDir folder;
    static ZSampleCatalogue sample;
    static bool made = false;
    if (!made) {
        made = true;
        EXPECT_TRUE(folder.isValid());
        const QString generated = MadeOncePerRun(QStringLiteral("browse"), QString(), [](const QString &path) {
            return QDir().mkpath(path) &&
                   GenerateOneFilmCatalogue(QStringLiteral(ORVENA_GENCAT), kPictures, path + QStringLiteral("/browse.fdb"));
        });
        if (generated.isEmpty() || !CopyFolderInto(generated, folder.path())) {
            ADD_FAILURE() << "the catalogue generator failed";
            return sample;
        }
        sample.File = folder.filePath(QStringLiteral("browse.fdb"));
        EnrichCatalogue(sample, folder.path());
        if (::testing::Test::HasFailure())
            sample.File.clear();
    }
    return sample;
}

class MainWindowBrowsingTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetEmbeddedFirebirdFolder(FirebirdTestFolder());
        ProgVersion = ParseProgramVersion(QStringLiteral("6.1.0.0"));
        FPrompter = std::make_unique<ZScriptedPrompter>();
        const ZSampleCatalogue &sample = SampleCatalogue();
        ASSERT_FALSE(sample.File.isEmpty());
        Sample = &sample;
        qDeleteAll(BrowserColumns);
        BrowserColumns.clear();
        Session = &FSession;
        InstallPictureCorrections();
        TDlgExifDatenAnzeige::ClearTagCaptions();

        // The icons beside the program, so the bars and the tree look as they do in the program.
        const QDir icons(QStringLiteral(ORVENA_SOURCE_DIR "/resources/icons"));
        ASSERT_TRUE(QDir().mkpath(ProgramDir + QStringLiteral("icons")));
        for (const QString &name : icons.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(icons.filePath(name), ProgramDir + QStringLiteral("icons/") + name));

        StartProgram();
    }

    // As the program starts: the window, its database controller, the views, then the start
    // file of the command line opened by the auto-open timer once the window shows.
    void StartProgram()
    {
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(Sample->File, {1280, 800}, Form, Controller));
        ASSERT_NE(DlgBrowser, nullptr);
        ASSERT_NE(DlgExplorer, nullptr);
        EXPECT_TRUE(FPrompter->Messages().isEmpty())
            << "opening asked: " << FPrompter->Messages().value(0).Text.toStdString();
    }

    // The program's end: the window first (it closes the catalogue through the controller),
    // then the controller.
    void EndProgram()
    {
        Form.reset();
        Controller.reset();
    }

    void TearDown() override
    {
        EndProgram();
        FPrompter.reset();
        SetPictureCorrections(nullptr);
        TDlgExifDatenAnzeige::ClearTagCaptions();
        qDeleteAll(BrowserColumns);
        BrowserColumns.clear();
        const uint8_t start[6] = {3, 0, 0, 0, 0, 0};
        std::copy(std::begin(start), std::end(start), std::begin(BrowserSortOrder));
        Session = nullptr;
        ShellTest::TearDown();
    }

    // Opens "Filme" and clicks the generated film's node, as the user does.
    void ClickFilmNode()
    {
        ZExplorerModel *model = DlgExplorer->Model;
        ZExplorerNode *films = nullptr;
        for (int row = 0; row < model->RootCount(); ++row)
            if (model->Root(row)->Data.Caption == QStringLiteral("Filme"))
                films = model->Root(row);
        ASSERT_NE(films, nullptr);
        DlgExplorer->ExpandNode(films);
        ZExplorerNode *film = nullptr;
        for (const auto &child : films->Children)
            if (child->Data.Caption.contains(QStringLiteral("Film 1")))
                film = child.get();
        ASSERT_NE(film, nullptr) << "no node for the generated film";
        QTreeView *tree = DlgExplorer->VTree;
        const QModelIndex index = model->IndexOf(film);
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
        ASSERT_EQ(DlgBrowser->PictureCount(), kPictures);
        EXPECT_EQ(DlgExplorer->NodeOf(DlgExplorer->CurrentPictureNode), film);
    }

    // The film clicked and its imported picture selected alone, as before a picture command.
    void SelectImportedPicture()
    {
        ClickFilmNode();
        const int row = RowOfKey(Sample->ImportedKey);
        ASSERT_GE(row, 0);
        DlgBrowser->Selection()->select(DlgBrowser->Model()->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        Form->UpdateActions();
    }

    // The grid's cells that lie wholly inside its viewport.
    QList<int> WhollyVisibleCells() const
    {
        QListView *grid = DlgBrowser->ThumbViewer;
        QList<int> rows;
        for (int row = 0; row < DlgBrowser->Model()->Count(); ++row)
            if (grid->viewport()->rect().contains(grid->visualRect(DlgBrowser->Model()->index(row, 0))))
                rows.append(row);
        return rows;
    }

    int RowOfKey(const QString &key) const
    {
        const QVector<int> rows = DlgBrowser->Model()->RowsWithKey(key);
        return rows.isEmpty() ? -1 : rows.first();
    }

    template <class T> T *Panel() const { return Form->findChild<T *>(); }

    void Activate(QDockWidget *dock)
    {
        dock->raise();
        QCoreApplication::processEvents();
    }

    const ZSampleCatalogue *Sample = nullptr;
    ZSession FSession;
    std::unique_ptr<ZScriptedPrompter> FPrompter;
    std::unique_ptr<TMainForm> Form;
    std::unique_ptr<ZMainDatabase> Controller;
};

TEST_F(MainWindowBrowsingTest, TheFilmFillsAPageOfStoredThumbnailsThenTheDetailList)
{
    ClickFilmNode();
    QListView *grid = DlgBrowser->ThumbViewer;
    QAction *thumbnails = Form->Action(actBrowserThumbNails);
    QAction *details = Form->Action(actBrowserDetailView);
    // The settings' default view is the detail list; its button is down from the open on.
    EXPECT_FALSE(DlgBrowser->ThumbnailViewVisible());
    EXPECT_TRUE(details->isChecked());
    EXPECT_FALSE(thumbnails->isChecked());
    thumbnails->trigger();
    ASSERT_TRUE(DlgBrowser->ThumbnailViewVisible());
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(DlgBrowser->ListViewer->isVisible());
    EXPECT_TRUE(thumbnails->isChecked());
    EXPECT_FALSE(details->isChecked());
    // A second click on the view shown keeps its button down.
    thumbnails->trigger();
    EXPECT_TRUE(thumbnails->isChecked());
    EXPECT_FALSE(details->isChecked());
    EXPECT_EQ(grid->model()->rowCount(), kPictures);
    grid->viewport()->repaint();

    // 1280 x 800 leaves the browser room for at least three full rows of six cells.
    const QList<int> visible = WhollyVisibleCells();
    EXPECT_GE(visible.size(), 18) << "cell " << DlgBrowser->CellSize().width() << " x " << DlgBrowser->CellSize().height()
                                  << " in a grid of " << grid->viewport()->width() << " x " << grid->viewport()->height();
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_EQ(visible.first(), 0);
    // Each painted cell shows the picture's own thumbnail from the store: a placeholder would be
    // the size of the thumbnail box (100 x 100), the generator's pictures are 4 : 3.
    for (const int row : visible) {
        SCOPED_TRACE(row);
        const ZBitmap *shown = DlgBrowser->RowThumbnail(row);
        ASSERT_NE(shown, nullptr);
        const ZBitmap painted = *shown;
        EXPECT_EQ(QSize(painted.Width(), painted.Height()), QSize(100, 75));
        const std::shared_ptr<ZBild> picture = DlgBrowser->Picture(row);
        ZBitmap stored;
        ASSERT_NO_THROW(stored = DataBase->LoadThumbnail(*picture)) << "no thumbnail file in the store";
        EXPECT_TRUE(painted == stored);
    }
    EXPECT_FALSE(ThumbnailCache->Contains(DlgBrowser->Picture(kPictures - 1)->Ukey()))
        << "only painted cells read their thumbnails";
    SaveScreenshot(*Form, QStringLiteral("browse-thumbnails.png"));

    details->trigger();
    EXPECT_FALSE(DlgBrowser->ThumbnailViewVisible());
    EXPECT_TRUE(details->isChecked());
    EXPECT_FALSE(thumbnails->isChecked());
    EXPECT_FALSE(grid->isVisible());
    QTreeView *list = DlgBrowser->ListViewer;
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->model()->rowCount(), kPictures);
    // The default columns, each with its title; the cells show the records' values, the
    // imported picture's own size and standpoint among them.
    const ZBrowserModel *model = DlgBrowser->Model();
    ASSERT_GE(model->columnCount(), 5);
    EXPECT_EQ(DlgBrowser->Picture(0)->FieldByID(ZBild::FieldFilmPos)->AsInteger(), 1) << "sorted by film position";
    auto rowTexts = [model](int row) {
        QStringList texts;
        for (int column = 0; column < model->columnCount(); ++column)
            texts.append(model->data(model->index(row, column), Qt::DisplayRole).toString());
        return texts;
    };
    for (int column = 0; column < model->columnCount(); ++column)
        EXPECT_FALSE(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty()) << column;
    const QStringList first = rowTexts(0);
    EXPECT_TRUE(first.contains(QStringLiteral("1-001"))) << first.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(first.contains(DlgBrowser->Picture(0)->FieldByID(FieldIdCaption)->AsString()));
    EXPECT_TRUE(first.contains(QStringLiteral("4000 x 3000")));
    const QStringList imported = rowTexts(RowOfKey(Sample->ImportedKey));
    EXPECT_TRUE(imported.contains(Sample->ImportedCaption)) << imported.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(imported.contains(QStringLiteral("1200 x 900")));
    EXPECT_TRUE(imported.contains(kStandpoint));
    EXPECT_GT(list->viewport()->height() / qMax(1, list->sizeHintForRow(0)), 10) << "a page of rows";
    SaveScreenshot(*Form, QStringLiteral("browse-details.png"));

    thumbnails->trigger();
    EXPECT_TRUE(DlgBrowser->ThumbnailViewVisible());
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(thumbnails->isChecked());
    EXPECT_FALSE(details->isChecked());
}

TEST_F(MainWindowBrowsingTest, EscapeInTheTreeLeavesTheTreeShown)
{
    // The explorer is a form docked into the window: Escape used to reject it as a dialog, which
    // hid it until the program restarted.
    struct Case
    {
        const char *name;
        Qt::MouseButton button;
    };
    const Case cases[] = {{"a top-level node selected, then Escape", Qt::LeftButton},
                          {"a node right-clicked, then Escape", Qt::RightButton}};
    QTreeView *tree = DlgExplorer->VTree;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZExplorerModel *model = DlgExplorer->Model;
        ASSERT_GT(model->RootCount(), 0);
        const QModelIndex films = model->IndexOf(model->Root(0));
        QTest::mouseClick(tree->viewport(), c.button, {}, tree->visualRect(films).center());
        QTest::keyClick(tree, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(DlgExplorer->isVisible());
        EXPECT_TRUE(tree->isVisible());
        EXPECT_TRUE(tree->visualRect(films).isValid());
    }
    SaveScreenshot(*Form, QStringLiteral("tree-after-escape.png"));
}

TEST_F(MainWindowBrowsingTest, FullCollapseClosesEveryNodeOfTheTree)
{
    QTreeView *tree = DlgExplorer->VTree;
    ZExplorerModel *model = DlgExplorer->Model;
    ASSERT_GT(model->RootCount(), 0);
    const QModelIndex films = model->IndexOf(model->Root(0));
    tree->expand(films);
    ASSERT_TRUE(tree->isExpanded(films));
    QAction *collapse = Form->Action(actExplorerFullCollapse);
    ASSERT_TRUE(collapse->isEnabled());
    collapse->trigger();
    EXPECT_FALSE(tree->isExpanded(films));
}

TEST_F(MainWindowBrowsingTest, BeendenIsEnabledAndClosesTheWindow)
{
    QAction *quit = Form->Action(actQuit);
    ASSERT_NE(quit, nullptr);
    SaveScreenshot(*Form, QStringLiteral("quit-enabled.png"));
    EXPECT_TRUE(quit->isEnabled()) << "an action without a handler is never enabled";
    quit->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Closing);
}

TEST_F(MainWindowBrowsingTest, TheChosenBrowserViewIsTheNextStartsView)
{
    struct Case
    {
        const char *name;
        ZAppAction chosen;
        bool thumbnails;
    };
    const Case cases[] = {{"thumbnails", actBrowserThumbNails, true}, {"details", actBrowserDetailView, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form->Action(c.chosen)->trigger();
        ASSERT_EQ(DlgBrowser->ThumbnailViewVisible(), c.thumbnails);
        EndProgram();
        Closing = false;
        StartProgram();
        ASSERT_NE(DlgBrowser, nullptr);
        EXPECT_EQ(DlgBrowser->ThumbnailViewVisible(), c.thumbnails);
        EXPECT_TRUE(Form->Action(c.chosen)->isChecked());
        SaveScreenshot(*Form, QStringLiteral("restart-%1.png").arg(QLatin1String(c.name)));
    }
}

TEST_F(MainWindowBrowsingTest, TheFocusedThumbnailReachesTheDockedPanels)
{
    ClickFilmNode();
    Form->Action(actBrowserThumbNails)->trigger();
    const int row = RowOfKey(Sample->ImportedKey);
    ASSERT_GT(row, 0);
    QListView *grid = DlgBrowser->ThumbViewer;
    ASSERT_TRUE(grid->viewport()->rect().contains(grid->visualRect(DlgBrowser->Model()->index(row, 0))))
        << "on the first page";

    // The cursor keys walk from the first cell to the imported picture's; every step starts the
    // delay again, and the picture the walk ends on is the one the panels get.
    QSignalSpy handed(DlgBrowser, &TDlgBrowser::PictureHandedOver);
    grid->setFocus();
    for (int step = 0; step < 2 * row && DlgBrowser->Selection()->currentIndex().row() < row; ++step)
        QTest::keyClick(grid, Qt::Key_Right);
    ASSERT_EQ(DlgBrowser->Selection()->currentIndex().row(), row);
    EXPECT_EQ(DlgBrowser->SelectedCount(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !handed.isEmpty() && !DlgBrowser->ThumbViewerSelectTimer->isActive(); }));
    EXPECT_EQ(handed.last().first().value<std::shared_ptr<ZBild>>()->Ukey(), Sample->ImportedKey);
    ASSERT_NE(Form->PanelPicture, nullptr);
    EXPECT_EQ(Form->PanelPicture->Ukey(), Sample->ImportedKey);

    // The preview is the front tab: it shows the stored preview of the imported file at once.
    auto *preview = Panel<TDlgPreview>();
    ASSERT_TRUE(preview->DockVisible());
    EXPECT_EQ(preview->ImageViewer->Image().size(), QSize(266, 200)) << "the 4 : 3 file fitted into 300 x 200";
    EXPECT_TRUE(preview->ImageViewer->isVisible());
    SaveScreenshot(*Form, QStringLiteral("panels.png"));

    struct Tab
    {
        const char *Name;
        QDockWidget *Dock;
        std::function<void()> Check;
    };
    const Tab tabs[] = {
        {"exif", Form->dxPanelEXIFData,
         [&] {
             auto *exif = Panel<TDlgExifDatenAnzeige>();
             ASSERT_EQ(exif->ListModel->rowCount(), Sample->ExifLines.size());
             QStringList shown;
             for (int r = 0; r < exif->ListModel->rowCount(); ++r)
                 shown.append(exif->ListModel->item(r, 0)->text() + QLatin1Char('=') + exif->ListModel->item(r, 1)->text());
             for (const QString &line : Sample->ExifLines)
                 EXPECT_TRUE(shown.contains(line)) << line.toStdString();
         }},
        {"properties", Form->dxPanelProperties,
         [&] {
             auto *properties = Panel<TDlgImageProperties>();
             EXPECT_EQ(properties->Lbl_Standpunkt->text(), kStandpoint);
             EXPECT_FALSE(properties->Lbl_Stadt->text().isEmpty()) << "the generator's town";
             EXPECT_FALSE(properties->Lbl_Copyright->text().isEmpty()) << "the generator's rights holder";
         }},
        {"description", Form->dxPanelDescription,
         [&] { EXPECT_EQ(Panel<TDlgDescription>()->Memo_Beschreibung->toPlainText(), kDescription); }},
        {"assignment", Form->dxPanelAssignment,
         [&] {
             auto *assignment = Panel<TDlgAssignment>();
             QStringList persons;
             for (int r = 0; r < assignment->Lb_Personen->count(); ++r)
                 persons.append(assignment->Lb_Personen->item(r)->text());
             persons.sort();
             QStringList expected = Sample->Persons;
             expected.sort();
             EXPECT_EQ(persons, expected);
             ASSERT_EQ(assignment->Lb_Tiere->count(), 1);
             EXPECT_EQ(assignment->Lb_Tiere->item(0)->text(), QStringLiteral("Katze"));
             ASSERT_EQ(assignment->Lb_Objekte->count(), 1);
             EXPECT_EQ(assignment->Lb_Objekte->item(0)->text(), QStringLiteral("Rathausturm"));
             ASSERT_GE(assignment->Lb_Hardware->count(), 1);
             EXPECT_EQ(assignment->Lb_Hardware->item(0)->text(), QStringLiteral("Canon EOS 5D Mark II")) << "the camera first";
         }},
        {"technical", Form->dxPanelTechnicalInfo,
         [&] {
             auto *technical = Panel<TDlgTechnicalInfo>();
             EXPECT_EQ(technical->FileNameText(), QStringLiteral("IMG_4711.JPG")) << "a stored copy: the import name";
             EXPECT_EQ(technical->Lbl_Breite->text(), QStringLiteral("1,200"));
             EXPECT_EQ(technical->Lbl_Hoehe->text(), QStringLiteral("900"));
         }},
    };
    for (const Tab &tab : tabs) {
        SCOPED_TRACE(tab.Name);
        Activate(tab.Dock);
        tab.Check();
        SaveScreenshot(*Form, QStringLiteral("panel-%1.png").arg(QLatin1String(tab.Name)));
    }
}

// A click on a cell selects it and, 40 ms later, shows it in the panels, as the cursor keys do.
TEST_F(MainWindowBrowsingTest, AClickedThumbnailReachesThePanels)
{
    ClickFilmNode();
    Form->Action(actBrowserThumbNails)->trigger();
    const int row = RowOfKey(Sample->ImportedKey);
    ASSERT_GT(row, 0);
    QListView *grid = DlgBrowser->ThumbViewer;
    const QRect cell = grid->visualRect(DlgBrowser->Model()->index(row, 0));
    ASSERT_TRUE(grid->viewport()->rect().contains(cell)) << "on the first page";
    QSignalSpy handed(DlgBrowser, &TDlgBrowser::PictureHandedOver);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(DlgBrowser->SelectedCount(), 1);
    ASSERT_EQ(DlgBrowser->Selection()->currentIndex().row(), row);
    EXPECT_EQ(handed.count(), 0) << "not before the delay";
    ASSERT_TRUE(handed.wait(2000)) << "the click never reached the panels";
    EXPECT_EQ(handed.last().first().value<std::shared_ptr<ZBild>>()->Ukey(), Sample->ImportedKey);
}

// ---- the file page in the window ----

// Runs the modal dialog of type T that the next command opens: work gets it, then it is gone.
template <class T> void OnNextDialog(std::function<void(T &)> work)
{
    QTimer::singleShot(0, [work] {
        if (T *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            work(*dialog);
        else if (QWidget *other = QApplication::activeModalWidget())
            other->close();
    });
}

// The command opens its dialog of type T, which is then cancelled.
template <class T> void ExpectOpenedAndCancelled(TMainForm &form, ZAppAction command, const char *what)
{
    bool shown = false;
    OnNextDialog<T>([&shown](T &dialog) {
        shown = true;
        dialog.reject();
    });
    form.Action(command)->trigger();
    EXPECT_TRUE(shown) << what << " did not open";
}

// On the file page the view buttons switch the file list and store its style, not the
// picture list's; each page comes back in its own view.
TEST_F(MainWindowBrowsingTest, TheViewButtonsOnTheFilePageSwitchTheFileListAndStoreItsOwnStyle)
{
    ASSERT_NE(Config, nullptr);
    Form->Action(actBrowserDetailView)->trigger();
    ASSERT_EQ(Config->GetBrowserViewStyle(), 3);
    DlgBrowser->SetActivePage(1);
    Form->Action(actBrowserThumbNails)->trigger();
    EXPECT_FALSE(DlgBrowser->FileThumbViewer->isHidden());
    EXPECT_TRUE(DlgBrowser->SystemListViewEx->isHidden());
    EXPECT_TRUE(Form->Action(actBrowserThumbNails)->isChecked());
    EXPECT_EQ(Config->GetSystemBrowserViewStyle(), 0);
    EXPECT_EQ(Config->GetBrowserViewStyle(), 3) << "the picture list's style changed with the file list's";

    DlgBrowser->SetActivePage(0);
    EXPECT_FALSE(DlgBrowser->ThumbnailViewVisible());
    EXPECT_TRUE(Form->Action(actBrowserDetailView)->isChecked());
    DlgBrowser->SetActivePage(1);
    EXPECT_FALSE(DlgBrowser->FileThumbViewer->isHidden()) << "the file page came back in the report";
    EXPECT_TRUE(Form->Action(actBrowserThumbNails)->isChecked());

    Form->Action(actBrowserDetailView)->trigger();
    EXPECT_FALSE(DlgBrowser->SystemListViewEx->isHidden());
    EXPECT_TRUE(DlgBrowser->FileThumbViewer->isHidden());
    EXPECT_EQ(Config->GetSystemBrowserViewStyle(), 3);
}

// On the file page the window's refresh and select-all are the page's own; refreshing works
// without a catalogue.
TEST_F(MainWindowBrowsingTest, RefreshAndSelectAllOnTheFilePageAreThePagesOwn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ZBitmap bitmap(16, 16);
    bitmap.Fill(qRgb(200, 40, 40));
    SaveJpegFile(bitmap, folder.filePath(QStringLiteral("eins.jpg")), 90);
    DlgBrowser->SetActivePage(1);
    DlgBrowser->SetFileFolder(folder.path());
    ASSERT_EQ(DlgBrowser->FileCount(), 1);
    SaveJpegFile(bitmap, folder.filePath(QStringLiteral("zwei.jpg")), 90);
    Controller->CloseDatabase(true);
    ASSERT_EQ(DataBase, nullptr);
    ASSERT_TRUE(Form->Action(actBrowserRefresh)->isEnabled());
    Form->Action(actBrowserRefresh)->trigger();
    ASSERT_EQ(DlgBrowser->FileCount(), 2);
    ASSERT_TRUE(Form->Action(actSelectAllImages)->isEnabled());
    Form->Action(actSelectAllImages)->trigger();
    EXPECT_EQ(DlgBrowser->SelectedFiles().size(), 2);
}

// "Drehen" on the file page turns the file through the rotation dialog, and the list and the
// panels show the file turned.
TEST_F(MainWindowBrowsingTest, DrehenTurnsTheSelectedJpegAndTheListShowsItTurned)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("quer.jpg"));
    ZBitmap bitmap(64, 32);
    bitmap.Fill(qRgb(20, 90, 160));
    SaveJpegFile(bitmap, file, 90);
    // A day old, so that the turn's new time shows in the list.
    {
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadWrite));
        ASSERT_TRUE(written.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    DlgBrowser->SetActivePage(1);
    DlgBrowser->ActionShowEXIFData->setChecked(true);
    DlgBrowser->SetFileTypeFilters(BuildPictureFileFilter());
    DlgBrowser->SetFileFolder(folder.path());
    ASSERT_EQ(DlgBrowser->FileCount(), 1);
    ZFileListModel *model = DlgBrowser->FileModel();
    const QModelIndex dimension = model->index(0, ZFileListModel::ColDimension);
    ASSERT_EQ(model->data(dimension, Qt::DisplayRole).toString(), QStringLiteral("64 x 32"));
    DlgBrowser->ActionSelectAllImages->trigger();
    ASSERT_EQ(Form->PanelFile, file);
    ASSERT_TRUE(DlgBrowser->ActionRotateJPGLossless->isEnabled());

    FPrompter->AnswerConfirm({mrYes, false, false});
    bool shown = false;
    OnNextDialog<TDlgRotateJPGLossless>([&shown](TDlgRotateJPGLossless &dialog) {
        shown = true;
        dialog.SetItemIndex(0); // a quarter turn clockwise
        dialog.Action_ExecuteExecute();
    });
    DlgBrowser->ActionRotateJPGLossless->trigger();
    ASSERT_TRUE(shown) << "the rotation dialog did not open";
    EXPECT_EQ(ReadImageInfo(file).Width, 32) << "the file was not turned";
    EXPECT_EQ(model->data(dimension, Qt::DisplayRole).toString(), QStringLiteral("32 x 64"))
        << "the list kept the values of the file before the turn";
    const QFileInfo turned(file);
    EXPECT_EQ(model->Entry(0).Size, turned.size());
    EXPECT_EQ(model->Entry(0).Modified, turned.lastModified());
    EXPECT_EQ(model->data(model->index(0, ZFileListModel::ColModified), Qt::DisplayRole).toString(),
              QLocale().toString(turned.lastModified(), QLocale::ShortFormat))
        << "the list kept the time of the file before the turn";
    EXPECT_EQ(Form->PanelFile, file);
}

// A file turned on the file page that is a catalogued picture's original is the same picture
// turned: its thumbnail and preview in the store are made again from the turned file, and the
// record and the browser's row take its new size. Without it they showed the picture as it was
// until its original was loaded again by hand.
TEST_F(MainWindowBrowsingTest, DrehenOfAPicturesOriginalTurnsItsStoredThumbnailAndPreview)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("links-rot.jpg"));
    ZBitmap bitmap(96, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 96; ++x)
            bitmap.SetPixel(x, y, x < 48 ? qRgb(220, 20, 20) : qRgb(20, 20, 220));
    SaveJpegFile(bitmap, file, 95);

    // The film's last picture (off the first page, so no other case sees it) gets the file as
    // its original, as an import that leaves the files where they are makes it.
    ClickFilmNode();
    const QString key = DlgBrowser->Picture(kPictures - 1)->Ukey();
    auto read = [&key] {
        std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tBilder)->FindByUkey(key);
        return std::unique_ptr<ZBild>(dynamic_cast<ZBild *>(record.release()));
    };
    {
        std::unique_ptr<ZBild> picture = read();
        ASSERT_NE(picture, nullptr);
        DataBase->BeginTransaction();
        picture->LoadPictureFile(file, 1);
        picture->FieldByID(ZBild::FieldImported)->SetAsDate(QDate(2020, 2, 29));
        picture->UpdateRecord();
        DataBase->CommitTransaction();
    }
    const std::unique_ptr<ZBild> before = read();
    ASSERT_EQ(before->GetFullFileName(), file);
    const QString thumbnail = before->GetThumbnailFileName();
    const QString preview = before->GetPreviewFileName();
    ASSERT_GT(QImage(thumbnail).width(), QImage(thumbnail).height());

    DlgBrowser->SetActivePage(1);
    DlgBrowser->SetFileTypeFilters(BuildPictureFileFilter());
    DlgBrowser->SetFileFolder(folder.path());
    ASSERT_EQ(DlgBrowser->FileCount(), 1);
    DlgBrowser->ActionSelectAllImages->trigger();
    ASSERT_TRUE(DlgBrowser->ActionRotateJPGLossless->isEnabled());
    FPrompter->AnswerConfirm({mrYes, false, false});
    OnNextDialog<TDlgRotateJPGLossless>([](TDlgRotateJPGLossless &dialog) {
        dialog.SetItemIndex(0); // a quarter turn clockwise: the left half goes to the top
        dialog.Action_ExecuteExecute();
    });
    DlgBrowser->ActionRotateJPGLossless->trigger();
    ASSERT_EQ(ReadImageInfo(file).Width, 48) << "the file was not turned";
    EXPECT_TRUE(FPrompter->Messages().isEmpty()) << FPrompter->Messages().value(0).Text.toStdString();

    const std::unique_ptr<ZBild> after = read();
    EXPECT_EQ(after->FieldByID(ZBild::FieldWidth)->AsInteger(), 48);
    EXPECT_EQ(after->FieldByID(ZBild::FieldHeight)->AsInteger(), 96);
    EXPECT_EQ(after->FieldByID(ZBild::FieldImported)->AsDate(), QDate(2020, 2, 29)) << "a turn is no new import";
    EXPECT_EQ(after->GetFullFileName(), file);
    for (const QString &stored : {thumbnail, preview}) {
        const QImage image(stored);
        ASSERT_FALSE(image.isNull()) << stored.toStdString();
        EXPECT_LT(image.width(), image.height()) << stored.toStdString() << " was not made again";
        const QColor top = image.pixelColor(image.width() / 2, image.height() / 4);
        const QColor bottom = image.pixelColor(image.width() / 2, image.height() * 3 / 4);
        EXPECT_GT(top.red(), 150) << stored.toStdString();
        EXPECT_LT(top.blue(), 100) << stored.toStdString();
        EXPECT_GT(bottom.blue(), 150) << stored.toStdString();
        EXPECT_LT(bottom.red(), 100) << stored.toStdString();
    }
    EXPECT_EQ(DlgBrowser->Picture(kPictures - 1)->FieldByID(ZBild::FieldWidth)->AsInteger(), 48)
        << "the browser's row kept the size before the turn";
    ASSERT_NE(ThumbnailCache, nullptr);
    const ZBitmap *cached = nullptr;
    if (ThumbnailCache->GetThumb(key, cached)) {
        EXPECT_LT(cached->Width(), cached->Height()) << "the cache keeps the thumbnail before the turn";
    }
}

// The status bar counts what the browser's page shows: the files on the file page, the pictures
// again once the explorer tree takes the focus back. It kept the file count before.
TEST_F(MainWindowBrowsingTest, TheStatusBarCountsWhatTheBrowsersPageShows)
{
    ClickFilmNode();
    QLabel *status = Form->StatusBar->StatusText;
    const QString pictures = FormatLangText(8, {double(kPictures)});
    ASSERT_EQ(status->text(), pictures);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ZBitmap bitmap(16, 16);
    bitmap.Fill(qRgb(40, 200, 40));
    for (const char *name : {"eins.jpg", "zwei.jpg"})
        SaveJpegFile(bitmap, folder.filePath(QLatin1String(name)), 90);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(DlgSystemExplorer->VShellTree, &in);
    ASSERT_EQ(DlgBrowser->ActivePage(), 1);
    DlgBrowser->SetFileFolder(folder.path());
    ASSERT_EQ(DlgBrowser->FileCount(), 2);
    EXPECT_EQ(status->text(), FormatLangText(7, {2.0}));

    QApplication::sendEvent(DlgExplorer->VTree, &in);
    ASSERT_EQ(DlgBrowser->ActivePage(), 0);
    EXPECT_EQ(status->text(), pictures) << "the file page's count stood for the pictures";

    // Back on the file page, its count again.
    QApplication::sendEvent(DlgSystemExplorer->VShellTree, &in);
    EXPECT_EQ(status->text(), FormatLangText(7, {2.0}));
}

// The location and shooting-data commands run their real dialogs on the selected picture, and
// what OK writes is in the catalogue once the dialog's transaction is committed.
TEST_F(MainWindowBrowsingTest, TheLocationAndShootingDataCommandsWriteThroughTheirDialogs)
{
    const QString iceland = AddCaptionedRow(*DataBase, columndata::tLaender, QStringLiteral("Island"));
    SelectImportedPicture();
    ASSERT_TRUE(Form->Action(actImageLocation)->isEnabled());
    ASSERT_TRUE(Form->Action(actImageShooting)->isEnabled());

    FPrompter->AnswerConfirm({mrYes, false, false});
    bool locationShown = false;
    OnNextDialog<TDlgStandort>([&](TDlgStandort &dialog) {
        locationShown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Standort (1 Bild)"));
        const int index = dialog.Cb_Land_->findText(QStringLiteral("Island"));
        ASSERT_GE(index, 0);
        dialog.Cb_Land_->setCurrentIndex(index);
        emit dialog.Cb_Land_->activated(index);
        dialog.Edit_Standpunkt->setText(QStringLiteral("Geysir"));
        dialog.Action_Okay->trigger();
    });
    Form->Action(actImageLocation)->trigger();
    ASSERT_TRUE(locationShown) << "the location dialog did not open";

    FPrompter->AnswerConfirm({mrYes, false, false});
    bool shootingShown = false;
    OnNextDialog<TDlgAufnahmetechnik>([&](TDlgAufnahmetechnik &dialog) {
        shootingShown = true;
        dialog.Edit_Brennweite->setText(QStringLiteral("85"));
        dialog.Action_Okay->trigger();
    });
    Form->Action(actImageShooting)->trigger();
    ASSERT_TRUE(shootingShown) << "the shooting-data dialog did not open";

    EXPECT_FALSE(DataBase->InTransaction());
    std::unique_ptr<ZDataRecord> stored = DataBase->TableByName(QStringLiteral("bilder"))->FindByUkey(Sample->ImportedKey);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->FieldByID(ZBild::FieldLand)->AsString(), iceland);
    EXPECT_EQ(stored->FieldByID(ZBild::FieldStandpunkt)->AsString(), QStringLiteral("Geysir"));
    EXPECT_EQ(stored->FieldByID(ZBild::FieldBrennweite)->AsInteger(), 85);
}

// The formats saved in "Dateiformate" are offered by the file page's type filter at once, and
// a removed one is gone from it.
// The picture commands whose dialogs the import, administration and editing layers have are enabled in
// the window and open those dialogs; the others wait for theirs.
TEST_F(MainWindowBrowsingTest, ThePictureCommandsWithTheirDialogsAtHandAreEnabledAndOpenThem)
{
    SelectImportedPicture();
    const int row = RowOfKey(Sample->ImportedKey);
    ASSERT_GE(row, 0);
    const ZAppAction available[] = {actAssignToAnotherFilm, actReloadInternalImage, actReloadExternalToInternal,
                                    actAddToFavorites,      actRemoveFromFavorites, actDeleteFromDatabase,
                                    actAddToExport,         actImageRotate,         actImageProperties};
    const ZAppAction waiting[] = {actReloadExternalImage};
    for (ZAppAction command : available)
        EXPECT_TRUE(Form->Action(command)->isEnabled()) << AppActionName(command).toStdString();
    for (ZAppAction command : waiting)
        EXPECT_FALSE(Form->Action(command)->isEnabled()) << AppActionName(command).toStdString();
    // The dialogs redraw what they changed through the link to this browser.
    ASSERT_NE(PictureBrowserLink(), nullptr);
    {
        std::unique_ptr<ZDataRecord> changed =
            DataBase->TableByName(QStringLiteral("bilder"))->FindByUkey(Sample->ImportedKey);
        ASSERT_NE(changed, nullptr);
        changed->FieldByID(ZBild::FieldRotation)->SetAsInteger(2);
        PictureBrowserLink()->RefreshPicture(static_cast<const ZBild &>(*changed));
        EXPECT_EQ(DlgBrowser->Picture(row)->FieldByID(ZBild::FieldRotation)->AsInteger(), 2);
    }

    const QString film = DlgBrowser->Picture(row)->FieldByID(ZBild::FieldFilm)->AsString();
    bool chooserShown = false;
    OnNextDialog<TDlgFilmAuswaehlen>([&chooserShown](TDlgFilmAuswaehlen &dialog) {
        chooserShown = true;
        dialog.reject();
    });
    Form->Action(actAssignToAnotherFilm)->trigger();
    EXPECT_TRUE(chooserShown) << "the film choice did not open";
    std::unique_ptr<ZDataRecord> stored = DataBase->TableByName(QStringLiteral("bilder"))->FindByUkey(Sample->ImportedKey);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->FieldByID(ZBild::FieldFilm)->AsString(), film) << "cancelled: the picture stays";
    EXPECT_FALSE(DataBase->InTransaction());

    ExpectOpenedAndCancelled<TDlgFavoritenAuswaehlen>(*Form, actAddToFavorites, "the favourite choice");
    ExpectOpenedAndCancelled<TDlgExportAuswaehlen>(*Form, actAddToExport, "the export choice");
    ExpectOpenedAndCancelled<TDlgBilderDrehen>(*Form, actImageRotate, "the rotation");
    ExpectOpenedAndCancelled<TDlgBildEigenschaften>(*Form, actImageProperties, "the picture properties");
    EXPECT_FALSE(DataBase->InTransaction());
    bool deletionAsked = false;
    OnNextDialog<TDlgAskForDeletion>([&deletionAsked](TDlgAskForDeletion &dialog) {
        deletionAsked = true;
        dialog.Chk_DeleteFiles->setChecked(true);
        dialog.Btn_Cancel->click();
    });
    Form->Action(actDeleteFromDatabase)->trigger();
    EXPECT_TRUE(deletionAsked) << "the deletion question did not open";
    EXPECT_NE(DataBase->TableByName(QStringLiteral("bilder"))->FindByUkey(Sample->ImportedKey), nullptr)
        << "declined: the picture stays";
    EXPECT_FALSE(DataBase->InTransaction());
}

// A turn writes a new preview and thumbnail after its commit: the preview panel and the
// picture's cell show them at once, not only once another picture was selected.
TEST_F(MainWindowBrowsingTest, ATurnedPictureShowsTurnedInThePreviewPanelAndTheBrowserAtOnce)
{
    ClickFilmNode();
    const int row = RowOfKey(Sample->ImportedKey);
    ASSERT_GE(row, 0);
    DlgBrowser->FocusPicture(*DlgBrowser->Picture(row));
    Activate(Form->dxPanelPreview);
    auto *preview = Panel<TDlgPreview>();
    ASSERT_TRUE(preview->DockVisible());
    ASSERT_EQ(preview->ImageViewer->Image().size(), QSize(266, 200)) << "the 4 : 3 file fitted into 300 x 200";
    const ZBitmap *before = DlgBrowser->RowThumbnail(row);
    ASSERT_NE(before, nullptr);
    ASSERT_GT(before->Width(), before->Height());

    FPrompter->AnswerConfirm({mrYes, false, false});
    bool shown = false;
    OnNextDialog<TDlgBilderDrehen>([&shown](TDlgBilderDrehen &dialog) {
        shown = true;
        dialog.SetChosenRotation(3); // a quarter turn
        dialog.Action_Okay->trigger();
    });
    Form->Action(actImageRotate)->trigger();
    ASSERT_TRUE(shown) << "the rotation dialog did not open";
    ASSERT_EQ(DlgBrowser->Picture(row)->FieldByID(ZBild::FieldRotation)->AsInteger(), 3);
    EXPECT_EQ(preview->ImageViewer->Image().size(), QSize(150, 200)) << "the panel kept the preview before the turn";
    const ZBitmap *after = DlgBrowser->RowThumbnail(row);
    ASSERT_NE(after, nullptr);
    EXPECT_LT(after->Width(), after->Height()) << "the cell kept the thumbnail before the turn";
}

TEST_F(MainWindowBrowsingTest, SavedFileFormatsReachTheFilePagesTypeFilter)
{
    auto entries = [] {
        QStringList names;
        for (int i = 0; i < DlgBrowser->Cb_FileTypesEx->count(); ++i)
            names.append(DlgBrowser->Cb_FileTypesEx->itemText(i));
        return names.join(QLatin1Char('|'));
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile own(folder.filePath(QStringLiteral("skizze.tfx")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("eigenes Format");
    own.close();
    DlgBrowser->SetActivePage(1);
    DlgBrowser->SetFileFolder(folder.path());
    ASSERT_FALSE(entries().contains(QStringLiteral("Testformat")));
    EXPECT_EQ(DlgBrowser->FileCount(), 0);

    const struct
    {
        const char *Name;
        std::function<void(TDlgDatabaseDateiformate &)> Edit;
        bool Offered;
    } cases[] = {
        {"added", [](TDlgDatabaseDateiformate &d) { d.AddFormat(QStringLiteral("Testformat"), QStringLiteral("*.tfx")); }, true},
        {"removed",
         [](TDlgDatabaseDateiformate &d) {
             for (int row = 0; row < d.FormatCount(); ++row)
                 if (d.FormatName(row) == QLatin1String("Testformat"))
                     d.SetCurrentRow(row);
             d.Action_DeleteExecute();
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        FPrompter->AnswerConfirm({mrYes, false, false});
        bool shown = false;
        const auto edit = c.Edit;
        OnNextDialog<TDlgDatabaseDateiformate>([&shown, edit](TDlgDatabaseDateiformate &dialog) {
            shown = true;
            edit(dialog);
            dialog.Action_OkayExecute();
        });
        Form->Action(actFileFormats)->trigger();
        ASSERT_TRUE(shown) << "the file-format dialog did not open";
        EXPECT_EQ(entries().contains(QStringLiteral("Testformat")), c.Offered) << entries().toStdString();
        EXPECT_EQ(DlgBrowser->Cb_FileTypesEx->currentIndex(), 0);
        EXPECT_EQ(DlgBrowser->FileCount(), c.Offered ? 1 : 0) << "entry 0 lists what the library reads by name";
    }
}

// The picture-attributes command and the explorer's "Attribute..." open the attribute editor for
// the selected pictures and for the clicked film; what it saves is committed.
TEST_F(MainWindowBrowsingTest, TheAttributeCommandsOpenTheAttributeEditor)
{
    const QString motif = AddCaptionedRow(*DataBase, columndata::tAttributes, QStringLiteral("Motiv"), [](ZDataRecord &r) {
        r.FieldByID(ZAttribute::FieldDataType)->SetAsInteger(atString);
        r.FieldByID(ZAttribute::FieldAllChars)->SetAsBoolean(true);
    });
    const QString group = AddCaptionedRow(*DataBase, columndata::tAttrgroups, QStringLiteral("Bildinfo"), [](ZDataRecord &r) {
        r.FieldByID(ZAttrGroup::FieldEnabled)->SetAsBoolean(true);
    });
    for (const char *code : {"1000", "0100"})
        AddCaptionedRow(*DataBase, columndata::tAttrgrpobj, QString(), [&](ZDataRecord &r) {
            r.FieldByID(ZAttrGroupObject::FieldAttrGroup)->SetAsString(group);
            r.FieldByID(ZAttrGroupObject::FieldObjekt)->SetAsString(QString::fromLatin1(code));
        });
    AddCaptionedRow(*DataBase, columndata::tAttrgrpattr, QString(), [&](ZDataRecord &r) {
        r.FieldByID(ZAttrGroupAttr::FieldAttrGroup)->SetAsString(group);
        r.FieldByID(ZAttrGroupAttr::FieldSortPos)->SetAsInteger(1);
        r.FieldByID(ZAttrGroupAttr::FieldAttribute)->SetAsString(motif);
    });
    SelectImportedPicture();
    ASSERT_TRUE(Form->Action(actImageAttributes)->isEnabled());

    FPrompter->AnswerConfirm({mrYes, false, false});
    bool shown = false;
    OnNextDialog<TDlgAttribute>([&](TDlgAttribute &dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Attribute"));
        dialog.Action_Add->trigger();
        QStandardItem *value = dialog.Model()->item(0, 0)->child(0, 0);
        ASSERT_NE(value, nullptr);
        dialog.EditNode(value);
        ASSERT_NE(dialog.EditLink(), nullptr);
        QTest::keyClicks(dialog.EditLink()->Editor(), QStringLiteral("Gletscher"));
        QTest::keyClick(dialog.EditLink()->Editor(), Qt::Key_Return);
        SaveScreenshot(dialog, QStringLiteral("attribute-editor-picture.png"));
        dialog.Action_Save->trigger();
    });
    Form->Action(actImageAttributes)->trigger();
    ASSERT_TRUE(shown) << "the attribute editor did not open";
    EXPECT_FALSE(DataBase->InTransaction());
    EXPECT_EQ(ReadColumn(*DataBase->Backend(),
                         QStringLiteral("select d.attrdata from attrobjdata d, attrobjgroups g where d.objgroup = g.ukey "
                                        "and g.objekt = ? and g.objtype = '1000'"),
                         {Sample->ImportedKey}),
              QStringList{QStringLiteral("Gletscher")});

    ZExplorerNode *film = DlgExplorer->NodeOf(DlgExplorer->CurrentPictureNode);
    ASSERT_NE(film, nullptr);
    ASSERT_NE(DlgExplorer->VTreeGetPopupMenu(film), nullptr);
    QAction *entry = DlgExplorer->PopupAction(QStringLiteral("Pop_Attribute"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isVisible());
    bool filmShown = false;
    OnNextDialog<TDlgAttribute>([&](TDlgAttribute &dialog) {
        filmShown = true;
        EXPECT_EQ(dialog.Cb_AttributeGroups_->currentText(), QStringLiteral("Bildinfo")) << "offered for films too";
        EXPECT_EQ(dialog.Model()->rowCount(), 0) << "the film has no attachments";
        dialog.Action_Cancel->trigger();
    });
    entry->trigger();
    EXPECT_TRUE(filmShown) << "the explorer's entry did not open the editor";
    EXPECT_FALSE(DataBase->InTransaction());
}

// The filter panel sits behind the preview's tab at start and makes its pages when its tab is
// first shown; from then on they work as the user uses them: the person page lists the persons,
// and a person's filter switched on lists the clicked film again with that person's pictures only.
TEST_F(MainWindowBrowsingTest, TheFilterTabMadeWhenFirstShownFiltersTheFilmByAPerson)
{
    auto *filter = Panel<TDlgFilter>();
    ASSERT_NE(filter, nullptr);
    QDockWidget *dock = Form->dxPanelFilter;
    EXPECT_EQ(filter->PageControl, nullptr) << "the hidden tab's pages were made at start";
    EXPECT_EQ(dock->windowTitle(), GetLangText(360)) << "the tab's caption waits for the pages";
    ASSERT_NO_FATAL_FAILURE(ClickFilmNode());

    Activate(dock);
    ASSERT_NE(filter->PageControl, nullptr);
    ASSERT_TRUE(filter->PageControl->isVisible());
    ASSERT_TRUE(filter->Lv_Qualitaeten->isVisible()) << "the first page shows at once";
    EXPECT_EQ(filter->TBtn_PersonenFilterActive->text(),
              GetFormText(QStringLiteral("DlgFilter"), QStringLiteral("TBtn_PersonenFilterActive")))
        << "the pages made later are translated too";
    QTabBar *tabs = filter->PageControl->tabBar();
    const int personsTab = filter->PageControl->indexOf(filter->Sheet_Personen);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(personsTab).center());
    ASSERT_EQ(filter->PageControl->currentWidget(), filter->Sheet_Personen);
    QStringList persons;
    for (int row = 0; row < filter->Lv_Personen->count(); ++row)
        persons.append(filter->Lv_Personen->item(row)->text());
    ASSERT_TRUE(persons.contains(QStringLiteral("Lena Vogt"))) << persons.join(QLatin1Char(',')).toStdString();

    for (int row = 0; row < filter->Lv_Personen->count(); ++row) {
        QListWidgetItem *item = filter->Lv_Personen->item(row);
        item->setCheckState(item->text() == QStringLiteral("Lena Vogt") ? Qt::Checked : Qt::Unchecked);
    }
    QToolButton *active = filter->TBtn_PersonenFilterActive;
    QTest::mouseClick(active, Qt::LeftButton);
    ASSERT_TRUE(active->isChecked());
    ASSERT_EQ(DlgBrowser->PictureCount(), 1) << "the film was not listed again through the filter";
    EXPECT_EQ(DlgBrowser->Picture(0)->Ukey(), Sample->ImportedKey);
    EXPECT_EQ(dock->windowTitle(), FormatLangText(361, {1}));

    QTest::mouseClick(active, Qt::LeftButton);
    EXPECT_FALSE(active->isChecked());
    EXPECT_EQ(DlgBrowser->PictureCount(), kPictures);
    EXPECT_EQ(dock->windowTitle(), GetLangText(360));
}

} // namespace
