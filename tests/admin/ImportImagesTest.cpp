// The import dialog over a real catalogue and real folders: how its tree fills, which copy
// state a folder gets, when the film bar turns red, how duplicates are found, and the run
// through the import engine.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"

#include "DialogTestSupport.h"
#include "ImageList.h"
#include "ImportImages.h"
#include "PrgConfig.h"
#include "SqlTrace.h"

#include "Fortschrittanzeige.h"
#include "Tools.h"

#include <QApplication>
#include <QBuffer>
#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Time stands still until the dialog has asked the catalogue once; from then on the fill has
// run for five seconds.
class ZAfterFirstQueryClock : public ZTimingClock
{
public:
    // Constructing the clock installs it as the dialog class's fill clock and destroying it
    // removes it again. The hook belongs to the class and not to one dialog, so a clock that is
    // left installed would also time the dialogs of later tests.
    ZAfterFirstQueryClock() { TDlgImportImages::SetFillClock(this); }
    ~ZAfterFirstQueryClock() override { TDlgImportImages::SetFillClock(nullptr); }
    // The counter depends on the dialog's query count and not on real time. With 1000 ticks a
    // second, 5000 means five seconds, past the 4000 ms after which the fill reads the checksums
    // at once. While Dialog is unset or already gone, QPointer yields null and the counter stays
    // at 0.
    int64_t Counter() const override { return Dialog && Dialog->CrcQueryCount() > 0 ? 5000 : 0; }
    int64_t Frequency() const override { return 1000; }
    QPointer<TDlgImportImages> Dialog;
};

// The fixture gives each test a fresh catalogue, a scripted prompter and its own Config. Tests
// write real files below the store's folder, let the dialog read them and then compare its rows,
// or the rows of the bilder table, with what went in.
class ImportImagesTest : public ::testing::Test
{
protected:
    // Config is a global pointer, so the old value is kept and a configuration in the store's
    // folder takes its place; what a dialog remembers then stays out of the surrounding one. The
    // three flags start as false so that a test states itself when it wants no stored copy (2),
    // the duplicate filter (17) or the forced filter (18). The 8 stored under 10012 is the same
    // value that Crc() passes to GetFileCrc32.
    void SetUp() override
    {
        ASSERT_NE(Store.Db, nullptr);
        FOldConfig = Config;
        Config = new TPrgConfig(Store.Path(QStringLiteral("settings.reg")));
        for (int flag : {2, 17, 18})
            Store.Settings->SetBool1Flag(flag, false);
        Store.Settings->SetInteger(10012, 8);
    }

    void TearDown() override
    {
        // The test's own configuration is deleted before the old pointer comes back; the other way
        // round the deletion would hit the surrounding one. Dialogs are locals of the test bodies
        // and are gone by now, so none of them can still reach it.
        delete Config;
        Config = FOldConfig;
    }

    QString Folder(const QString &name)
    {
        const QString path = Store.Path(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Writes count small JPEGs and returns their paths in name order. Width and height run with
    // periods of 5 and 3, so the pair repeats only after 15 files: number 1 is 9 x 7, number 2 is
    // 10 x 8. Files of one call with up to 15 pictures therefore differ in content, which the
    // checksum tests rely on when they catalogue some files of a folder and expect the others to
    // stay.
    QStringList Pictures(const QString &folder, int count, const QString &stem = QStringLiteral("p"))
    {
        QStringList paths;
        for (int i = 1; i <= count; ++i) {
            // The number is padded to four digits, p0001 to p0010, so that sorting by name and
            // sorting by number agree. Tests that compare whole path lists or name a single file
            // such as p0002.jpg depend on this.
            const QString path = QStringLiteral("%1/%2%3.jpg").arg(folder, stem).arg(i, 4, 10, QLatin1Char('0'));
            EXPECT_TRUE(WriteQtPicture(path, 8 + i % 5, 6 + i % 3, "JPG"));
            paths.append(path);
        }
        return paths;
    }

    // The dialog is shown without a modal loop, so the test body keeps control and calls its
    // methods directly. The caller owns it; it goes at the end of the caller's scope.
    std::unique_ptr<TDlgImportImages> NewDialog()
    {
        auto dialog = std::unique_ptr<TDlgImportImages>(TDlgOrvena::create<TDlgImportImages>());
        dialog->show();
        return dialog;
    }

    // Queues the paths and then calls the timer's handler by hand. The rows exist when this
    // returns, without an event loop having to run until the timer fires.
    static void Fill(TDlgImportImages &dialog, const QStringList &paths)
    {
        dialog.AddPendingPaths(paths);
        dialog.ImportTimerTimer();
    }

    // A drop as the window system delivers it, from outside the program: the widget that takes
    // the drag's entry is the one the drop goes to.
    static bool Drop(TDlgImportImages &dialog, const QStringList &paths)
    {
        // The events keep just a pointer to the mime data, so it has to outlive both of them. It
        // is a local declared ahead of them for that reason.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The events go to the list's viewport, since in a scroll area that is the widget under
        // the mouse. Sending to the dialog itself would pass over the question of which widget
        // takes the drag.
        QApplication::sendEvent(dialog.ImageList->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.ImageList->viewport(), &event);
        if (!event.isAccepted())
            return false;
        // The drop handler merely queues the paths; the handler of the timer turns them into rows.
        // A false result above means that one of the events was not accepted, and then no fill was
        // run either.
        dialog.ImportTimerTimer();
        return true;
    }

    // Computes the checksum with the import's own function, so a value put into the catalogue is
    // the one the filter will look for. A file that cannot be read fails the test with the
    // function's error text.
    QString Crc(const QString &path)
    {
        QString crc, error;
        EXPECT_TRUE(GetFileCrc32(8, path, crc, error)) << error.toStdString();
        return crc;
    }

    // A catalogued picture with the checksum.
    void Catalogue(const QString &crc)
    {
        // The film that holds catalogued pictures is made at the first call and reused afterwards.
        // Tests that never call this keep an empty picture table, which the count of 0 in the
        // confirmation test needs.
        if (CrcFilm.isEmpty())
            CrcFilm = Store.AddFilm(90);
        // The position is raised before use, so the pictures take positions 1, 2 and so on within
        // the shared film and do not collide.
        Store.AddPicture(CrcFilm, ++CrcPosition, [&crc](ZBild &picture) {
            picture.FieldByID(ZBild::FieldCrc32)->SetAsString(crc);
        });
    }

    QStringList Column(const QString &select) { return ReadColumn(*Store.Db->Backend(), select); }

    // Store is declared first and is therefore destroyed last. The texts and the prompter are
    // built on top of a finished store and go before it.
    ZStoreCatalogue Store;
    ZShippedTexts Texts;
    ZScriptedPrompter Prompter;
    QString CrcFilm;
    int CrcPosition = 0;
    TPrgConfig *FOldConfig = nullptr;
};

TEST_F(ImportImagesTest, AFolderDroppedTwiceIsOneRowWithItsFilesOnceAndNonPicturesLeaveNoRow)
{
    const QString in = Folder(QStringLiteral("in"));
    Pictures(in, 3);
    const QString texts = Folder(QStringLiteral("texts"));
    QFile note(texts + QStringLiteral("/note.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("no picture");
    note.close();

    auto dialog = NewDialog();
    ASSERT_TRUE(Drop(*dialog, {in, texts}));
    // The folder's three files are already listed. If the second drop were added blindly the count
    // would be 6 and there would be two top rows; the dialog has to recognise paths it knows.
    ASSERT_TRUE(Drop(*dialog, {in}));
    EXPECT_EQ(dialog->TopLevelRowCount(), 1);
    EXPECT_EQ(dialog->FileCount(), 3);
    ASSERT_NE(dialog->RowData(in), nullptr);
    EXPECT_EQ(dialog->RowText(in, 1), QStringLiteral("3"));
    EXPECT_EQ(dialog->RowData(texts), nullptr);

    // A single file of the folder dropped again is no second row either.
    ASSERT_TRUE(Drop(*dialog, {in + QStringLiteral("/p0002.jpg")}));
    EXPECT_EQ(dialog->FileCount(), 3);
    EXPECT_EQ(dialog->TopLevelRowCount(), 1);
}

// A folder on a removable medium: its row, its subfolders' and its files' rows carry the
// removable icon; a folder on a fixed disk keeps the folder and file icons.
TEST_F(ImportImagesTest, RowsOnARemovableMediumCarryItsIcon)
{
    const QString card = Folder(QStringLiteral("karte"));
    Pictures(card, 1);
    const QString fixed = Folder(QStringLiteral("platte"));
    Pictures(fixed, 1);
    QStringList asked;
    // The hook replaces the real question to the system, so no removable drive is needed. It also
    // records which folders were asked about, for the count at the end.
    SetRemovableMediumTest([&](const QString &folder) {
        asked.append(folder);
        return folder == card;
    });
    // The hook is global and its lambda refers to locals of this test. The guard is declared after
    // those locals, so it clears the hook before they go, also when an ASSERT leaves the test
    // early.
    const auto restore = qScopeGuard([] { SetRemovableMediumTest({}); });
    auto dialog = NewDialog();
    Fill(*dialog, {card, fixed});
    ASSERT_NE(dialog->RowData(card), nullptr);
    ASSERT_NE(dialog->RowData(fixed), nullptr);
    EXPECT_TRUE(dialog->RowData(card)->IsRemovable);
    EXPECT_EQ(ImportRowImageIndex(*dialog->RowData(card), 0), 173);
    EXPECT_TRUE(dialog->RowData(card + QStringLiteral("/p0001.jpg"))->IsRemovable);
    EXPECT_FALSE(dialog->RowData(fixed)->IsRemovable);
    EXPECT_EQ(ImportRowImageIndex(*dialog->RowData(fixed + QStringLiteral("/p0001.jpg")), 0), 150);
    // Two folders with one file each make four rows but just two questions. The file rows take the
    // answer from their folder, so the medium is not asked again for each picture.
    EXPECT_EQ(asked.size(), 2);
}

// The decision rests on the drag's source alone: a null source means the drag came from another
// program. Passing the dialog stands for a drag that began in a window of this one.
TEST_F(ImportImagesTest, DropsAreTakenOnlyFromOutsideTheProgram)
{
    auto dialog = NewDialog();
    EXPECT_TRUE(dialog->AcceptsDrop(nullptr));
    // A drag that started in one of the program's own windows has a source.
    EXPECT_FALSE(dialog->AcceptsDrop(dialog.get()));
}

TEST_F(ImportImagesTest, SubfoldersBecomeChildRowsOnlyWhenScannedAndReachTheEngineBeforeTheirParentsFiles)
{
    const QString in = Folder(QStringLiteral("in"));
    Pictures(in, 2, QStringLiteral("top"));
    const QString sub = Folder(QStringLiteral("in/sub"));
    Pictures(sub, 2, QStringLiteral("sub"));
    {
        // The first dialog runs without subfolders and lives in its own block, so its list is gone
        // before the second dialog reads the same folder with the option on.
        auto dialog = NewDialog();
        dialog->Action_ScanSubFolders->setChecked(false);
        Fill(*dialog, {in});
        EXPECT_EQ(dialog->FileCount(), 2);
        EXPECT_EQ(dialog->RowData(sub), nullptr);
    }
    // Pictures of a film without volume stay where they are (no stored copy).
    Store.Settings->SetBool1Flag(2, true);
    // The tests that run the import with flag 2 set save the settings as well. The test of the
    // copy states stops before the import and gets by with setting the flag.
    ASSERT_TRUE(Store.Settings->SaveCustomising());
    const QString film = Store.AddFilm(1);
    auto dialog = NewDialog();
    dialog->Action_ScanSubFolders->setChecked(true);
    dialog->SetFilm(film);
    Fill(*dialog, {in});
    EXPECT_EQ(dialog->FileCount(), 4);
    ASSERT_NE(dialog->RowData(sub), nullptr);
    EXPECT_EQ(dialog->RowItem(sub)->parent(), dialog->RowItem(in));
    // A folder's count includes its subfolders: two files of its own and two of sub make 4. State
    // 5, in place, follows from a film without volume together with flag 2.
    EXPECT_EQ(dialog->RowText(in, 1), QStringLiteral("4"));
    EXPECT_EQ(dialog->RowData(in)->CopyState, 5);

    // The answer has to be queued before the action runs, because the confirmation is asked inside
    // the call and nobody could reply to it later.
    Prompter.Answer(mrYes); // IMPORT_IMAGES
    dialog->ActionImportExecute();
    // Ordering by filmpos shows the order in which the engine received the files. The subfolder's
    // pictures come first although the parent folder was the one added; the stored names are the
    // full source paths, as the files were left in place.
    EXPECT_EQ(Column(QStringLiteral("select filename from bilder where film = '%1' order by filmpos").arg(film)),
              (QStringList{sub + QStringLiteral("/sub0001.jpg"), sub + QStringLiteral("/sub0002.jpg"),
                           in + QStringLiteral("/top0001.jpg"), in + QStringLiteral("/top0002.jpg")}));
    // The tree shrank with every imported file; the presets went after the run.
    EXPECT_EQ(dialog->TopLevelRowCount(), 0);
    EXPECT_EQ(dialog->FileCount(), 0);
    // The preset film is dropped after the run as well, so the emptied dialog starts again without
    // a target and the import action is disabled.
    EXPECT_EQ(dialog->Film(), nullptr);
    EXPECT_FALSE(dialog->Action_Import->isEnabled());
}

// Files cut inside their picture data: the header the list reads is whole, so only the import's
// decode finds them unreadable.
TEST_F(ImportImagesTest, UnreadableFilesLeaveTheListAfterTheRunWithOneBoxForAll)
{
    const QString in = Folder(QStringLiteral("in"));
    Pictures(in, 2);
    // A noisy picture at quality 95 compresses badly, so the picture data makes up most of the
    // file. Cutting at half the length then falls within that data and leaves the header whole; a
    // plain picture could be too small for that.
    QImage noise(96, 96, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 53) % 256));
    QByteArray whole;
    {
        QBuffer buffer(&whole);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(noise.save(&buffer, "JPG", 95));
    }
    for (const char *name : {"/kaputt1.jpg", "/kaputt2.jpg", "/kaputt3.jpg"}) {
        QFile bad(in + QLatin1String(name));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(whole.left(whole.size() / 2));
    }
    Store.Settings->SetBool1Flag(2, true);
    ASSERT_TRUE(Store.Settings->SaveCustomising());
    const QString film = Store.AddFilm(1);
    auto dialog = NewDialog();
    dialog->SetFilm(film);
    Fill(*dialog, {in});
    // All five files are listed, the three cut ones included, because filling the list reads no
    // further than the header.
    ASSERT_EQ(dialog->FileCount(), 5);
    Prompter.Answer(mrYes); // IMPORT_IMAGES
    dialog->ActionImportExecute();
    EXPECT_EQ(Column(QStringLiteral("select count(*) from bilder where film = '%1'").arg(film)), QStringList{QStringLiteral("2")});
    // Two messages for the whole run: the confirmation and one box for the three bad files
    // together. A box for each file would make four.
    ASSERT_EQ(Prompter.Messages().size(), 2) << Prompter.Texts().join(QLatin1Char('\n')).toStdString();
    // Comparing just the start checks the text and the number 3 and leaves open what the box says
    // after them.
    EXPECT_TRUE(Prompter.Texts().last().startsWith(FormatLangText(8517, {3, QString()})));
    EXPECT_EQ(dialog->FileCount(), 0);
    EXPECT_EQ(dialog->TopLevelRowCount(), 0);
}

// Files that carry a picture's extension but no picture a reader can make out (empty, text,
// a header of another kind cut short) are left out as the list fills and counted beside the
// listed files; listed, the import would refuse them only after "Importieren".
TEST_F(ImportImagesTest, FilesWithoutPictureDataAreLeftOutOfTheListAndCounted)
{
    const QString in = Folder(QStringLiteral("in"));
    const QStringList pictures = Pictures(in, 3);
    struct Damaged
    {
        const char *Name;
        QByteArray Bytes;
    };
    const QList<Damaged> damaged{
        {"/leer.jpg", QByteArray()},
        {"/text.jpg", QByteArray("kein Bild, nur Text")},
        {"/png-kopf.png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"/nur-soi.jpg", QByteArray("\xff\xd8\xff", 3)},
    };
    for (const Damaged &file : damaged) {
        QFile bad(in + QLatin1String(file.Name));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(file.Bytes);
    }
    const QString film = Store.AddFilm(10);
    auto dialog = NewDialog();
    dialog->SetFilm(film);
    Fill(*dialog, {in});
    EXPECT_EQ(dialog->FileCount(), 3);
    EXPECT_EQ(dialog->ListedFilePaths(), pictures);
    QStringList left;
    for (const Damaged &file : damaged)
        left.append(in + QLatin1String(file.Name));
    // The dialog reports the left-out files in path order, so the expected list is sorted too:
    // leer, nur-soi, png-kopf, text. The array above is in a different order.
    left.sort();
    EXPECT_EQ(dialog->WithoutPictureData(), left);
    const auto *count = dialog->findChild<QLabel *>(QStringLiteral("StatusPanel0_"));
    ASSERT_NE(count, nullptr);
    // The text is built in two steps: the inner one words the 3 listed files, and the outer one
    // puts the 4 left-out files beside it.
    EXPECT_EQ(count->text(), FormatLangText(9211, {FormatLangText(751, {3}), 4}));

    // Listed again they are not counted twice.
    Fill(*dialog, {in});
    // The second fill meets the same four files again. A plain counter would now stand at 8; the
    // dialog keeps paths and takes each of them once.
    EXPECT_EQ(dialog->WithoutPictureData().size(), 4);

    Prompter.Answer(mrYes); // IMPORT_IMAGES
    dialog->ActionImportExecute();
    EXPECT_EQ(Column(QStringLiteral("select count(*) from bilder where film = '%1'").arg(film)), QStringList{QStringLiteral("3")});
    // The confirmation is the single message. The damaged files never reached the engine, so there
    // is no box about unreadable ones as in the test with the cut files.
    EXPECT_EQ(Prompter.Messages().size(), 1) << Prompter.Texts().join(QLatin1Char('\n')).toStdString();
}

// One file of 1.6 MiB reads the same in its row, its folder's row, the total and the selection;
// they showed "1.638 KB", "1,6 MB", "1.638 KB" and "1 MB".
TEST_F(ImportImagesTest, OneFilesSizeReadsTheSameInEveryColumnAndPanel)
{
    const QString in = Folder(QStringLiteral("in"));
    const QString path = in + QStringLiteral("/gross.jpg");
    ASSERT_TRUE(WriteQtPicture(path, 40, 30, "JPG"));
    {
        // Bytes after the picture's end: the size is the file's, the picture stays readable.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // 1.6 x 1048576 is 1677721.6, so 1677722 bytes is the first whole size that reaches 1.6
        // MiB. A JPEG reader stops at the end marker and does not mind the padding behind it.
        ASSERT_TRUE(file.resize(1677722));
    }
    const QLocale before;
    // The expected text has a decimal comma, so the default locale is set to German before the
    // dialog is made. The guard puts the former one back, since the default holds for the whole
    // process.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    auto dialog = NewDialog();
    Fill(*dialog, {in});
    ASSERT_EQ(dialog->FileCount(), 1);
    const QString size = QStringLiteral("1,6 MB");
    EXPECT_EQ(dialog->RowText(path, 2), size) << "the file's row";
    EXPECT_EQ(dialog->RowText(in, 2), size) << "the folder's row";
    const auto *total = dialog->findChild<QLabel *>(QStringLiteral("StatusPanel1_"));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text(), size);
    // Making the row current also selects it, and that is what updates the selection panel. The
    // panel then speaks of 1 file with the same size text as the other three places.
    dialog->ImageList->setCurrentItem(dialog->RowItem(path));
    const auto *selection = dialog->findChild<QLabel *>(QStringLiteral("StatusPanel2_"));
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->text(), FormatLangText(9214, {1, size}));
}

TEST_F(ImportImagesTest, ClosingKeepsTheListForTheNextOpening)
{
    const QString in = Folder(QStringLiteral("in"));
    Pictures(in, 3);
    // ExecuteImportImages creates the dialog itself and does not return until it is closed. The
    // work inside it has to be registered beforehand, and the callback must end with reject() or
    // the call would not come back.
    WhenShown<TDlgImportImages>([&](TDlgImportImages &dialog) {
        Fill(dialog, {in});
        EXPECT_EQ(dialog.FileCount(), 3);
        dialog.reject();
    });
    ExecuteImportImages(QString(), QString(), {});
    ASSERT_TRUE(QFile::remove(in + QStringLiteral("/p0002.jpg")));
    // The start value -1 is no possible count, so a callback that never ran shows up as a failure
    // and is not mistaken for an empty list.
    int again = -1;
    WhenShown<TDlgImportImages>([&](TDlgImportImages &dialog) {
        // No path is added here. Whatever the timer handler lists comes from the list that the
        // first dialog left behind when it closed.
        dialog.ImportTimerTimer();
        again = dialog.FileCount();
        dialog.reject();
    });
    ExecuteImportImages(QString(), QString(), {});
    // The file that went meanwhile is not listed again.
    EXPECT_EQ(again, 2);
}

TEST_F(ImportImagesTest, ImportNeedsTheConfirmation)
{
    const QString in = Folder(QStringLiteral("in"));
    Pictures(in, 1);
    auto dialog = NewDialog();
    Fill(*dialog, {in});
    // With the answer no, the picture table stays empty and the list keeps its file, so the user
    // can go on from the same state.
    Prompter.Answer(mrNo);
    dialog->ActionImportExecute();
    EXPECT_EQ(Column(QStringLiteral("select count(*) from bilder")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(dialog->FileCount(), 1);
}

TEST_F(ImportImagesTest, TheCopyStateOfAFolderFollowsVolumeFilmAndTheRequestedMode)
{
    const QString volumeFolder = Folder(QStringLiteral("volume"));
    const QString inside = Folder(QStringLiteral("volume/inside"));
    const QString outside = Folder(QStringLiteral("outside"));
    for (const QString &folder : {volumeFolder, inside, outside})
        Pictures(folder, 1);
    const QString volume = Store.AddVolume(QStringLiteral("Ziel"), volumeFolder, ZVolume::PathAbsolute);
    const QString filmOnVolume = Store.AddFilm(1, volume);
    const QString filmWithoutVolume = Store.AddFilm(2);

    // Each case names a preset, the requested mode, whether a stored copy is switched off, and the
    // folder added. The expected states are 0 undecided, 2 copy, 3 move, 4 relative path, 5 in
    // place and 6 stored copy only.
    struct Case
    {
        const char *Name;
        enum { OnVolume, OnFilmOnVolume, OnFilmAlone, Nothing } Preset;
        int LoadMode; // key 10020: 0 copy, 1 move, 2 relative path
        bool NoStoredCopy;
        QString Folder;
        int Expected;
    };
    // The volume's own folder gives 5 whatever mode is asked, as its files are already there. Mode
    // 2 gives 4 for a folder below it but falls back to 2 for one outside, which no relative path
    // can reach. Without a volume the mode has no effect: flag 2 decides between 6 and 5. With no
    // preset the state stays 0.
    const Case cases[] = {
        {"VolumeFolderItselfIsInPlace", Case::OnVolume, 2, false, volumeFolder, 5},
        {"VolumeFolderItselfEvenWhenCopyIsAsked", Case::OnVolume, 0, false, volumeFolder, 5},
        {"RelativeInsideTheVolumeFolder", Case::OnVolume, 2, false, inside, 4},
        {"RelativeOutsideTheVolumeFolderCopies", Case::OnVolume, 2, false, outside, 2},
        {"MoveAsked", Case::OnVolume, 1, false, outside, 3},
        {"CopyAsked", Case::OnVolume, 0, false, inside, 2},
        {"TheFilmsVolumeCounts", Case::OnFilmOnVolume, 2, false, outside, 2},
        {"FilmWithoutVolumeStoresACopy", Case::OnFilmAlone, 2, false, outside, 6},
        {"FilmWithoutVolumeAndNoStoredCopyIsInPlace", Case::OnFilmAlone, 2, true, outside, 5},
        {"NoPresetLeavesItUndecided", Case::Nothing, 2, false, outside, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Store.Settings->SetInteger(10020, c.LoadMode);
        Store.Settings->SetBool1Flag(2, c.NoStoredCopy);
        // Here the row exists first and the preset comes afterwards, so the dialog has to
        // recompute the states of rows it already has. The second dialog below takes the steps in
        // reverse order; both paths must end in the same state.
        auto dialog = NewDialog();
        Fill(*dialog, {c.Folder});
        switch (c.Preset) {
        case Case::OnVolume: dialog->SetVolume(volume); break;
        case Case::OnFilmOnVolume: dialog->SetFilm(filmOnVolume); break;
        case Case::OnFilmAlone: dialog->SetFilm(filmWithoutVolume); break;
        case Case::Nothing: break;
        }
        ASSERT_NE(dialog->RowData(c.Folder), nullptr);
        EXPECT_EQ(dialog->RowData(c.Folder)->CopyState, c.Expected);
        // A row added after the preset gets the same state.
        auto later = NewDialog();
        switch (c.Preset) {
        case Case::OnVolume: later->SetVolume(volume); break;
        case Case::OnFilmOnVolume: later->SetFilm(filmOnVolume); break;
        case Case::OnFilmAlone: later->SetFilm(filmWithoutVolume); break;
        case Case::Nothing: break;
        }
        Fill(*later, {c.Folder});
        ASSERT_NE(later->RowData(c.Folder), nullptr);
        EXPECT_EQ(later->RowData(c.Folder)->CopyState, c.Expected);
    }
}

TEST_F(ImportImagesTest, TheCopyActionsSetTheSelectedFoldersAndClearingDropsBackToUndecided)
{
    const QString volumeFolder = Folder(QStringLiteral("volume"));
    const QString outside = Folder(QStringLiteral("outside"));
    const QString sub = Folder(QStringLiteral("outside/sub"));
    Pictures(outside, 1);
    Pictures(sub, 1);
    Store.Settings->SetInteger(10020, 0);
    const QString volume = Store.AddVolume(QStringLiteral("Ziel"), volumeFolder, ZVolume::PathAbsolute);
    auto dialog = NewDialog();
    dialog->Action_ScanSubFolders->setChecked(true);
    // Without a film or volume there is no target, so the copy actions are disabled. They become
    // available once a volume is set and a folder is listed.
    EXPECT_FALSE(dialog->Action_FileMove->isEnabled());
    dialog->SetVolume(volume);
    Fill(*dialog, {outside});
    EXPECT_TRUE(dialog->Action_FileMove->isEnabled());
    dialog->RowItem(outside)->setSelected(true);
    dialog->Action_FileMove->trigger();
    // The state goes down to the subfolders of a selected folder.
    EXPECT_EQ(dialog->RowData(outside)->CopyState, 3);
    EXPECT_EQ(dialog->RowData(sub)->CopyState, 3);
    // Asking for a relative path does not force it. The folder lies outside the volume's folder,
    // so the state becomes 2, copy, and not 4, by the same rule as for a requested mode.
    dialog->Action_FileRelative->trigger();
    EXPECT_EQ(dialog->RowData(sub)->CopyState, 2);
    EXPECT_EQ(dialog->RowText(outside, 3), GetLangText(337));
    dialog->Action_Clear->trigger();
    // Clearing takes the volume away and with it the basis for any state, so rows that were set by
    // hand return to 0 too and the actions are disabled again.
    EXPECT_EQ(dialog->RowData(sub)->CopyState, 0);
    EXPECT_FALSE(dialog->Action_Clear->isEnabled());
    EXPECT_FALSE(dialog->Action_FileCopy->isEnabled());
}

TEST_F(ImportImagesTest, AFilmWith990PicturesTurnsRedAndRefusesTheImportAtTheTenthFile)
{
    Store.Settings->SetBool1Flag(11, true);
    // The film already holds 990 of at most 999 pictures, so nine places are left. The numbers are
    // written straight into the record; no 990 pictures have to exist.
    const QString film = Store.AddFilm(1, QString(), [](ZFilm &f) {
        f.FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(999);
        f.FieldByID(ZFilm::FieldBilder)->SetAsInteger(990);
    });
    const QString in = Folder(QStringLiteral("in"));
    const QStringList files = Pictures(in, 10);
    auto dialog = NewDialog();
    dialog->SetFilm(film);
    Fill(*dialog, files.mid(0, 9));
    // The bar ends one above the limit, at 1000, so that a list that is too long can still be told
    // from a full film. With nine files it stands at 990 + 9 = 999, still green and allowed; the
    // tenth brings 1000, red and refused.
    EXPECT_EQ(dialog->Pb_Film->maximum(), 1000);
    EXPECT_EQ(dialog->Pb_Film->value(), 999);
    EXPECT_EQ(dialog->FilmBarColor(), QColor(0, 128, 0));
    EXPECT_TRUE(dialog->Action_Import->isEnabled());
    EXPECT_EQ(dialog->Panel_Film->text(), FormatLangText(755, {999, 999}));

    Fill(*dialog, files.mid(9));
    EXPECT_EQ(dialog->Pb_Film->value(), 1000);
    EXPECT_EQ(dialog->FilmBarColor(), QColor(255, 0, 0));
    EXPECT_FALSE(dialog->Action_Import->isEnabled());

    // Removing a file gives the room back.
    dialog->RowItem(files.last())->setSelected(true);
    // The bar and the import action are worked out again from the remaining rows: 990 + 9 is 999
    // once more, and the refusal is lifted.
    dialog->ActionRemoveExecute();
    EXPECT_EQ(dialog->FileCount(), 9);
    EXPECT_EQ(dialog->FilmBarColor(), QColor(0, 128, 0));
    EXPECT_TRUE(dialog->Action_Import->isEnabled());
}

TEST_F(ImportImagesTest, AVolumeWithAMaximumSizeRefusesAListThatDoesNotFit)
{
    const QString volumeFolder = Folder(QStringLiteral("volume"));
    const QString volume = Store.AddVolume(QStringLiteral("Ziel"), volumeFolder, ZVolume::PathAbsolute, QString(),
                                           NewRecordKey(), false,
                                           [](ZVolume &v) { v.FieldByID(ZVolume::FieldMaxSize)->SetAsInteger(1); });
    // The volume's used space comes from the sizes of its films, so one film of 1 MB fills the
    // volume of 1 MB without any large file on disk.
    Store.AddFilm(1, volume, [](ZFilm &f) { f.FieldByID(ZFilm::FieldSize)->SetAsInteger(1); });
    const QString in = Folder(QStringLiteral("in"));
    Pictures(in, 1);
    auto dialog = NewDialog();
    dialog->SetVolume(volume);
    Fill(*dialog, {in});
    // 1 MB used of 1 MB: the small file still fits (rounded to 0 MB), the bar is at its end.
    EXPECT_EQ(dialog->Pb_Volume->maximum(), 2);
    EXPECT_TRUE(dialog->Action_Import->isEnabled());
    // A picture padded to a megabyte: a file of no picture data would not be listed at all.
    ASSERT_TRUE(WriteQtPicture(in + QStringLiteral("/big.jpg"), 8, 6, "JPG"));
    QFile big(in + QStringLiteral("/big.jpg"));
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    // Exactly 1 MiB counts as a full megabyte. Used and listed space then come to 1 + 1 = 2
    // against a limit of 1, so the bar turns red and the import is refused.
    ASSERT_TRUE(big.resize(1024 * 1024));
    big.close();
    Fill(*dialog, {in + QStringLiteral("/big.jpg")});
    EXPECT_FALSE(dialog->Action_Import->isEnabled());
    EXPECT_EQ(dialog->VolumeBarColor(), QColor(255, 0, 0));
}

TEST_F(ImportImagesTest, TheForcedDuplicateFilterNeverListsACataloguedFileAndSwitchesToThePreloadedChecksums)
{
    Store.Settings->SetBool1Flag(17, true);
    Store.Settings->SetBool1Flag(18, true);
    const QString in = Folder(QStringLiteral("in"));
    const QStringList files = Pictures(in, 4);
    Catalogue(Crc(files[0]));
    Catalogue(Crc(files[2]));

    // The clock is declared before the dialog and so outlives it: the dialog never runs with a
    // removed clock, and the normal clock returns only after the dialog is gone.
    ZAfterFirstQueryClock clock;
    auto dialog = NewDialog();
    // Until this assignment the clock reads 0. It must be made before Fill, or time would never
    // advance and the switch to the preloaded checksums would not happen.
    clock.Dialog = dialog.get();
    // With flag 18 set in addition to 17, the filter is checked from the start and its action
    // disabled, so the user cannot switch it off.
    EXPECT_TRUE(dialog->Action_FilterDublets->isChecked());
    EXPECT_FALSE(dialog->Action_FilterDublets->isEnabled());
    Fill(*dialog, {in});
    // The first file was asked for by a query; after the fill had run 4000 ms the checksums
    // were read at once and the second duplicate was found among them.
    EXPECT_EQ(dialog->CrcQueryCount(), 1);
    EXPECT_EQ(dialog->FileCount(), 2);
    EXPECT_EQ(dialog->RowData(files[0]), nullptr);
    EXPECT_NE(dialog->RowData(files[1]), nullptr);
    EXPECT_EQ(dialog->RowData(files[2]), nullptr);
    EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST_F(ImportImagesTest, WithoutChecksumsTheFilterIsOffAndSwitchingItOnRemovesTheCataloguedRows)
{
    const QString in = Folder(QStringLiteral("in"));
    const QStringList files = Pictures(in, 3);
    Catalogue(Crc(files[1]));
    {
        auto dialog = NewDialog();
        EXPECT_FALSE(dialog->Action_FilterDublets->isChecked());
        EXPECT_FALSE(dialog->Action_FilterDublets->isEnabled());
    }
    // The flag is set before a second dialog is made. The one in the block above had found it
    // false and kept its filter action off and disabled.
    Store.Settings->SetBool1Flag(17, true);
    auto dialog = NewDialog();
    ASSERT_TRUE(dialog->Action_FilterDublets->isEnabled());
    Fill(*dialog, {in});
    EXPECT_EQ(dialog->FileCount(), 3);
    // Switching on goes through the rows already listed and removes files[1], so 3 becomes 2. Rows
    // are deleted and not hidden, which is why switching off later cannot bring them back.
    dialog->Action_FilterDublets->trigger();
    EXPECT_TRUE(dialog->Action_FilterDublets->isChecked());
    EXPECT_EQ(dialog->FileCount(), 2);
    EXPECT_EQ(dialog->RowData(files[1]), nullptr);
    // Off again brings nothing back.
    dialog->Action_FilterDublets->trigger();
    EXPECT_EQ(dialog->FileCount(), 2);

    // A folder whose files are all catalogued goes with them.
    const QString other = Folder(QStringLiteral("other"));
    const QStringList copies = Pictures(other, 1, QStringLiteral("q"));
    Catalogue(Crc(copies[0]));
    // The filter has to be off while the second folder is added, otherwise its catalogued file
    // would be left out at once and there would be no row to remove.
    dialog->Action_FilterDublets->setChecked(false);
    Fill(*dialog, {other});
    ASSERT_NE(dialog->RowData(other), nullptr);
    dialog->Action_FilterDublets->trigger();
    EXPECT_EQ(dialog->RowData(other), nullptr);
}

// The rows draw the program's shared pictures: a kind of row per icon in the first column and
// a copy state per icon in "Methode".
TEST(ImportRowImages, IndexesByKindAndCopyState)
{
    // The function is tested without a dialog or a catalogue, as it needs nothing but the row's
    // data and the column. A result of -1 means that the cell has no icon.
    struct Case
    {
        const char *Name;
        bool Folder;
        bool Removable;
        uint8_t State;
        int Column;
        int Expected;
    };
    // Column 0 looks at the kind of row and column 3 at the copy state. The same picture can serve
    // both: 164 is the folder and also the state in place. A file gets -1 in column 3, although an
    // undecided folder with the same state 0 gets 63.
    const Case cases[] = {
        {"file", false, false, 0, 0, 150},
        {"folder", true, false, 0, 0, 164},
        {"removable folder", true, true, 0, 0, 173},
        {"copy", true, false, 2, 3, 177},
        {"move", true, false, 3, 3, 176},
        {"relative path", true, false, 4, 3, 95},
        {"in place", true, false, 5, 3, 164},
        {"stored copy only", true, false, 6, 3, 105},
        {"undecided", true, false, 0, 3, 63},
        {"a file has no method", false, false, 0, 3, -1},
        {"pictures column", true, false, 2, 1, -1},
        {"origin column", false, false, 0, 5, -1},
    };
    for (const Case &c : cases) {
        ZImportNodeData row;
        row.IsFolder = c.Folder;
        row.IsRemovable = c.Removable;
        row.CopyState = c.State;
        EXPECT_EQ(ImportRowImageIndex(row, c.Column), c.Expected) << c.Name;
    }
}

TEST_F(ImportImagesTest, TheRowsCarryTheIconsOfTheProgramsImageList)
{
    // A picture per index the dialog uses, each of its own colour, as the installation keeps them.
    QTemporaryDir icons;
    ASSERT_TRUE(icons.isValid());
    for (int index : {63, 95, 105, 150, 164, 173, 176, 177}) {
        QImage image(16, 16, QImage::Format_RGB32);
        // The hue is index * 7 modulo 360, for example 63 gives 81 and 177 gives 159. The eight
        // indexes all get different hues, so the screenshot shows at a glance which picture a row
        // drew.
        image.fill(QColor::fromHsv(index * 7 % 360, 200, 220));
        // The index is padded to three digits, so 63 becomes 063-bild.png.
        ASSERT_TRUE(image.save(icons.filePath(QStringLiteral("%1-bild.png").arg(index, 3, 10, QLatin1Char('0')))));
    }
    ZImageList images;
    images.LoadFromFolder(icons.path());
    const QString volumeFolder = Folder(QStringLiteral("volume"));
    const QString inside = Folder(QStringLiteral("volume/inside"));
    const QString outside = Folder(QStringLiteral("outside"));
    const QString moved = Folder(QStringLiteral("moved"));
    const QString file = Pictures(outside, 1).front();
    for (const QString &folder : {volumeFolder, inside, moved})
        Pictures(folder, 1);
    Store.Settings->SetInteger(10020, 2);
    const QString volume = Store.AddVolume(QStringLiteral("Ziel"), volumeFolder, ZVolume::PathAbsolute);

    struct Case
    {
        const char *Name;
        QString Path;
        int Column;
        int Expected; // -1: no icon
    };
    const Case cases[] = {
        {"file row", file, 0, 150},
        {"folder row", outside, 0, 164},
        {"the volume folder itself, in place", volumeFolder, 3, 164},
        {"relative path inside the volume", inside, 3, 95},
        {"relative path outside the volume copies", outside, 3, 177},
        {"moved", moved, 3, 176},
        {"a file row has no method", file, 3, -1},
        {"the size column has none", outside, 2, -1},
    };
    // Copies of a QIcon share their cache key, so equal keys prove that the row carries the list's
    // own icon, without comparing pixels. A cell without decoration gives -1.
    const auto iconKey = [](const QTreeWidgetItem *item, int column) {
        const QVariant decoration = item->data(column, Qt::DecorationRole);
        return decoration.isValid() ? decoration.value<QIcon>().cacheKey() : qint64(-1);
    };
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "with the list" : "without a list");
        SetProgramImageList(installed ? &images : nullptr);
        // The program's list is a global pointer to the local images. The guard is made before the
        // dialog, so the dialog goes first and the pointer is cleared afterwards, while images
        // still exists.
        const auto restore = qScopeGuard([] { SetProgramImageList(nullptr); });
        auto dialog = NewDialog();
        dialog->Action_ScanSubFolders->setChecked(true);
        dialog->SetVolume(volume);
        // The folder inside is not added itself. Its row comes from scanning the volume folder's
        // subfolders, which is why that option is switched on above.
        Fill(*dialog, {volumeFolder, outside, moved});
        dialog->ImageList->expandAll();
        ASSERT_NE(dialog->RowItem(moved), nullptr);
        // Moving is set by hand for this one folder. The preset mode 2 would have given it 2,
        // copy, like the other folder outside the volume.
        dialog->RowItem(moved)->setSelected(true);
        dialog->Action_FileMove->trigger();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.Name);
            const QTreeWidgetItem *item = dialog->RowItem(c.Path);
            ASSERT_NE(item, nullptr);
            // Without an installed list each cell is expected to be without an icon, whatever
            // index its case names; the rows must still be built in that situation.
            const qint64 expected = installed && c.Expected >= 0 ? images.Icon(c.Expected).cacheKey() : qint64(-1);
            EXPECT_EQ(iconKey(item, c.Column), expected);
        }
        if (installed) {
            dialog->resize(900, 400);
            SaveScreenshot(*dialog, QStringLiteral("import-icons.png"));
        }
    }
}

TEST_F(ImportImagesTest, LoadFilesQueuesTheChosenFilesAndRemembersTheirFolder)
{
    const QString in = Folder(QStringLiteral("in"));
    const QStringList files = Pictures(in, 2);
    auto dialog = NewDialog();
    Prompter.AnswerOpenFiles(files);
    dialog->Action_LoadFiles->trigger();
    const QList<ZOpenFilesRequest> &requests = Prompter.OpenFilesRequests();
    // Choosing files merely queues them and starts the timer, just as a drop does. The handler is
    // then called by hand, and the rows appear.
    EXPECT_TRUE(dialog->ImportTimer->isActive());
    dialog->ImportTimerTimer();
    EXPECT_EQ(dialog->FileCount(), 2);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].Filter.startsWith(QStringLiteral("Allgemeine Bilddateien|")));
    ASSERT_NE(Config, nullptr);
    // The remembered folder ends with a slash. It lands in the Config made by SetUp, so the choice
    // does not reach the surrounding configuration.
    EXPECT_EQ(Config->GetPixOpenDirectory(), in + QLatin1Char('/'));
}

} // namespace
