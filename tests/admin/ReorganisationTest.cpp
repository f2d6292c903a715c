// The reorganisation: container data moved out into stored copies, previews and thumbnails made
// again, films recounted, store files a crash left missing, the cancel, and the dialog's forced
// mode.
#include "DlgReorganisieren.h"
#include "OrvenaListView.h"
#include "Reorganisation.h"
#include "Tools.h"
#include "SqlLogCapture.h"
#include "StoreTestSupport.h"
#include "records/ColumnTableData.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>

namespace {

// Encodes the test bitmap into memory as a JPEG of quality 90, so a test can place the same bytes
// in a container or a file and later compare them byte for byte. The buffer writes straight into
// the array that is returned. The check is an EXPECT because an ASSERT cannot stand in a function
// that returns a value.
QByteArray JpegBytes(int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(TestBitmap(width, height).ToQImage().save(&buffer, "JPG", 90));
    return bytes;
}

// The batch window as a script: cancel is pressed after the pictures named.
class ZScriptedHost : public ZReorgHost
{
public:
    QStringList Steps;
    QList<int> CancelAfter; // step numbers from 1
    int Resets = 0;
    // Called by the run once for each picture. The number of entries is also the step count that
    // the cancel answer depends on, so each call must add exactly one.
    void Step(const QString &filmText, const QString &pictureText) override
    {
        Steps.append(filmText + QStringLiteral(" | ") + pictureText);
    }
    // Answers from the number of steps so far and consumes nothing: asked twice after the same
    // step, it gives the same answer twice. With CancelAfter {1, 2} it is true after the first and
    // second step and false after the third.
    bool CancelRequested() override { return CancelAfter.contains(static_cast<int>(Steps.size())); }
    // Only counts the call. The cancel wish disappears by itself once the next step raises the
    // count to a number that is not listed.
    void ResetCancel() override { ++Resets; }
};

class ReorganisationTest : public ZFilmStoreTest
{
protected:
    ZReorgFolders Folders() const { return {Store.PicturesDir(), Store.PreviewsDir(), Store.ThumbnailsDir()}; }
    // Builds the path of one store file of the test film. The folder from FilmFolder already ends
    // with a separator, so the key follows directly; the key is put in lower case because the
    // store's file names are.
    QString InFilm(const QString &root, const QString &key, const char *ending) const
    {
        return FilmFolder(root) + key.toLower() + QLatin1String(ending);
    }
    std::unique_ptr<ZFilm> ReadFilm(const QString &key) { return Store.Read<ZFilm>(key); }
    // Every test that calls the run directly goes through here. The forced update is on only while
    // the run works, so later reads and changes in the test happen without it. The store's pending
    // writes are finished before returning because the tests look at the files straight
    // afterwards.
    ZReorgResult Run(const QStringList &films, const ZReorgActions &actions, ZScriptedHost &host)
    {
        Store.Db->SetForceUpdate(true);
        ZReorgResult result = RunReorganisation(*Store.Db, films, actions, Folders(), host);
        Store.Db->SetForceUpdate(false);
        Store.Db->FinishStoreWrites();
        return result;
    }
};

TEST_F(ReorganisationTest, ContainerDataBecomesStoredCopiesWithPreviewsAndADamagedLocatorIsSkipped)
{
    const QByteArray first = JpegBytes(320, 240);
    const QByteArray second = JpegBytes(200, 300);
    // The filler keeps the first picture away from offset 0, so a run that ignored the offset
    // would copy the wrong bytes. The first picture starts at 100, the second at 100 plus the
    // length of the first.
    QByteArray container(100, '\xAA');
    const int firstOffset = container.size();
    container += first;
    const int secondOffset = container.size();
    container += second;
    QFile file(Store.Db->GetPixFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(container);
    file.close();
    const QString a = Store.AddPicture(Film, 1, [&](ZBild &p) {
        // The second argument is the offset in the container and the third the length in bytes.
        p.FieldByID(ZBild::FieldPixFile)->SetAsFileData(MakeFileData(0, firstOffset, first.size(), 0));
    });
    const QString b = Store.AddPicture(Film, 2, [&](ZBild &p) {
        p.FieldByID(ZBild::FieldPixFile)->SetAsFileData(MakeFileData(0, secondOffset, second.size(), 0));
    });
    // Reaches past the end of the container.
    const QString damaged = Store.AddPicture(Film, 3, [&](ZBild &p) {
        // The caption shows up in the list of unrepaired pictures, after the film position. The
        // second picture ends exactly at the end of the container, so a length one byte greater is
        // the smallest possible overrun.
        p.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("kaputt"));
        p.FieldByID(ZBild::FieldPixFile)->SetAsFileData(MakeFileData(0, secondOffset, second.size() + 1, 0));
    });
    ZScriptedPrompter prompter;
    ZScriptedHost host;
    ZReorgActions actions;
    actions.Preview = true;
    actions.Thumbs = true;
    const ZReorgResult result = Run({Film}, actions, host);
    EXPECT_EQ(result.Outcome, ZReorgOutcome::Completed);
    // The damaged locator is reported through the result only; it neither asks the user anything
    // nor stops the run.
    EXPECT_TRUE(prompter.Messages().isEmpty());
    // The damaged picture counts as a step too.
    EXPECT_EQ(host.Steps.size(), 3);
    ASSERT_EQ(result.Unrepaired.size(), 1) << result.Unrepaired.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.Unrepaired[0], FormatLangText(9921, {Store.Read<ZBild>(damaged)->GetFilmPosText()
                                                           + QStringLiteral(" - kaputt")}));
    for (const auto &[key, bytes, size] : {std::tuple{a, first, QSize(320, 240)}, std::tuple{b, second, QSize(200, 300)}}) {
        SCOPED_TRACE(key.toStdString());
        QFile copy(InFilm(Store.PicturesDir(), key, ".pix.jpg"));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), bytes);
        // Both previews come out 200 high, the one in landscape format as well as the one in
        // portrait format: for previews the height decides.
        EXPECT_EQ(ReadPicture(InFilm(Store.PreviewsDir(), key, ".prv.jpg")).size().height(), 200);
        const QSize thumb = ReadPicture(InFilm(Store.ThumbnailsDir(), key, ".thb.jpg")).size();
        // For thumbnails the longer side decides: 320 x 240 is limited by its width, 200 x 300 by
        // its height.
        EXPECT_EQ(std::max(thumb.width(), thumb.height()), 100);
        // Once the data lies in its own file, the locator is zeroed, so the record no longer
        // points into the container.
        EXPECT_EQ(Store.Read<ZBild>(key)->FieldByID(ZBild::FieldPixFile)->AsString(), QStringLiteral("0,0,0,0"));
    }
    // The damaged picture keeps its locator, as no copy was made that could take its place.
    EXPECT_NE(Store.Read<ZBild>(damaged)->FieldByID(ZBild::FieldPixFile)->AsString(), QStringLiteral("0,0,0,0"));
    EXPECT_FALSE(QFile::exists(InFilm(Store.PicturesDir(), damaged, ".pix.jpg")));
    const std::unique_ptr<ZFilm> film = ReadFilm(Film);
    // The count covers the picture records, including the one whose data could not be moved.
    EXPECT_EQ(film->FieldByID(ZFilm::FieldBilder)->AsInteger(), 3);
    EXPECT_EQ(film->FieldByID(ZFilm::FieldSize)->AsInteger(), 0);
}

TEST_F(ReorganisationTest, FilmOfThreePicturesOfTwoPointSixMillionBytesGetsSizeTwo)
{
    // Together 2600000 bytes. The film's size is formed from the sum: reducing each picture to
    // whole millions first would give 1 + 0 + 0 = 1, and rounding the sum to the nearest million
    // would give 3. Each size must be larger than the small JPEG, since the difference is filled
    // up with zero bytes.
    const QList<int> sizes{1000000, 900000, 700000};
    QStringList keys;
    for (int i = 0; i < sizes.size(); ++i) {
        const QString path = Store.Path(QStringLiteral("in/p%1.jpg").arg(i));
        QByteArray bytes = JpegBytes(64, 48);
        // Bytes after the end marker: the decoders stop before them, the size counts them.
        bytes.append(QByteArray(sizes[i] - bytes.size(), '\0'));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        std::unique_ptr<ZBild> picture = Store.NewPicture(Film, i + 1);
        Store.Db->BeginTransaction();
        // With 1 the picture stays with its own file; with 0 a copy goes into the store. The run
        // therefore reads size and checksum from the file under this path.
        picture->LoadPictureFile(path, 1);
        picture->InsertRecord();
        Store.Db->CommitTransaction();
        keys.append(picture->Ukey());
    }
    // A size the import did not know: the run writes what the file says.
    {
        std::unique_ptr<ZBild> stale = Store.Read<ZBild>(keys[0]);
        stale->FieldByID(ZBild::FieldSize)->SetAsInt64(1);
        stale->FieldByID(ZBild::FieldCrc32)->SetAsString(QStringLiteral("x"));
        stale->UpdateRecord();
    }
    ZScriptedHost host;
    ZReorgActions actions;
    actions.FileSize = true;
    actions.Crc32 = true;
    // Must match the 64 passed to GetFileCrc32 below, or the two checksums would not be
    // comparable.
    actions.CrcKilobytes = 64;
    EXPECT_EQ(Run({Film}, actions, host).Outcome, ZReorgOutcome::Completed);
    const std::unique_ptr<ZFilm> film = ReadFilm(Film);
    EXPECT_EQ(film->FieldByID(ZFilm::FieldBilder)->AsInteger(), 3);
    EXPECT_EQ(film->FieldByID(ZFilm::FieldSize)->AsInteger(), 2);
    const std::unique_ptr<ZBild> first = Store.Read<ZBild>(keys[0]);
    EXPECT_EQ(first->FieldByID(ZBild::FieldSize)->AsInt64(), 1000000);
    QString crc, reason;
    // The expected value comes from the same function on the same file, so this checks that the
    // record follows the file, not how the checksum is calculated.
    ASSERT_TRUE(GetFileCrc32(64, Store.Path(QStringLiteral("in/p0.jpg")), crc, reason));
    EXPECT_EQ(first->FieldByID(ZBild::FieldCrc32)->AsString(), crc);
}

TEST_F(ReorganisationTest, MissingStoreFilesAreMadeAgainFromTheSourceAndTheRestIsListed)
{
    const QString path = Store.Path(QStringLiteral("in/own.jpg"));
    ASSERT_TRUE(WriteQtPicture(path, 160, 120, "JPG"));
    std::unique_ptr<ZBild> own = Store.NewPicture(Film, 1);
    std::unique_ptr<ZBild> stored = Store.NewPicture(Film, 2);
    Store.Db->BeginTransaction();
    own->LoadPictureFile(path, 1);
    own->InsertRecord();
    // Same source file, but taken in as a stored copy, so this picture depends on the copy and not
    // on the source.
    stored->LoadPictureFile(path, 0);
    stored->InsertRecord();
    Store.Db->CommitTransaction();
    // As after a crash between the commit and the writing of the files.
    ASSERT_TRUE(QFile::remove(InFilm(Store.PreviewsDir(), own->Ukey(), ".prv.jpg")));
    // This picture loses both its copy and its thumbnail, which leaves nothing to make the
    // thumbnail from. The other one loses just its preview and still has its source.
    ASSERT_TRUE(QFile::remove(InFilm(Store.PicturesDir(), stored->Ukey(), ".pix.jpg")));
    ASSERT_TRUE(QFile::remove(InFilm(Store.ThumbnailsDir(), stored->Ukey(), ".thb.jpg")));
    ZScriptedHost host;
    // No action is chosen: missing store files are made again even then.
    const ZReorgResult result = Run({Film}, {}, host);
    EXPECT_EQ(result.Outcome, ZReorgOutcome::Completed);
    EXPECT_TRUE(QFile::exists(InFilm(Store.PreviewsDir(), own->Ukey(), ".prv.jpg")));
    EXPECT_FALSE(QFile::exists(InFilm(Store.ThumbnailsDir(), stored->Ukey(), ".thb.jpg")))
        << "a placeholder written as the thumbnail";
    // Only the picture without its copy is listed. The repaired one is not mentioned, and the
    // source file still lying on disk does not help the stored picture.
    ASSERT_EQ(result.Unrepaired.size(), 1);
    EXPECT_TRUE(result.Unrepaired[0].startsWith(stored->GetFilmPosText()));
}

// An original that is gone or cut short: the loader draws its placeholder, which must not become
// the picture's preview or thumbnail, and the damaged file's size and checksum must not replace
// the stored ones. Every such picture is listed.
TEST_F(ReorganisationTest, AMissingOrDamagedOriginalKeepsItsPreviewThumbnailAndChecksumAndIsListed)
{
    Store.Settings->SetBool1Flag(17, true);
    struct Case
    {
        const char *Name;
        bool OwnFile; // else a stored copy
        bool Remove;  // else cut short
    };
    // The fourth combination, a stored copy that is gone, is covered by the test before this one.
    for (const Case &c : {Case{"own file cut short", true, false}, Case{"own file gone", true, true},
                          Case{"stored copy cut short", false, false}}) {
        SCOPED_TRACE(c.Name);
        const QString path = Store.Path(QStringLiteral("in/%1.jpg").arg(QString::fromLatin1(c.Name).replace(' ', '_')));
        ASSERT_TRUE(WriteQtPicture(path, 160, 120, "JPG"));
        std::unique_ptr<ZBild> picture = Store.NewPicture(Film, 1);
        picture->FieldByID(FieldIdCaption)->SetAsString(QString::fromLatin1(c.Name));
        Store.Db->BeginTransaction();
        picture->LoadPictureFile(path, c.OwnFile ? 1 : 0);
        picture->InsertRecord();
        Store.Db->CommitTransaction();
        Store.Db->FinishStoreWrites();
        const QString key = picture->Ukey();
        // The file the picture really depends on: its own file or the copy in the store. Damaging
        // the source of a stored picture would not touch that copy.
        const QString original = c.OwnFile ? path : InFilm(Store.PicturesDir(), key, ".pix.jpg");
        // Returns an empty array when the file cannot be opened. The checks for non-empty contents
        // below are therefore needed: without them, a preview missing both before and after the
        // run would count as unchanged.
        auto bytes = [](const QString &file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray preview = bytes(InFilm(Store.PreviewsDir(), key, ".prv.jpg"));
        const QByteArray thumb = bytes(InFilm(Store.ThumbnailsDir(), key, ".thb.jpg"));
        ASSERT_FALSE(preview.isEmpty());
        ASSERT_FALSE(thumb.isEmpty());
        // Checksum and size are read before the file is damaged, as the values that must survive
        // the run.
        const QString crc = Store.Read<ZBild>(key)->FieldByID(ZBild::FieldCrc32)->AsString();
        const int64_t size = Store.Read<ZBild>(key)->FieldByID(ZBild::FieldSize)->AsInt64();
        if (c.Remove) {
            ASSERT_TRUE(QFile::remove(original));
        } else {
            // Half the file is left, so it still exists and opens but its picture data is
            // incomplete. A mere test for existence would not notice this.
            ASSERT_TRUE(QFile::resize(original, QFileInfo(original).size() / 2));
        }
        ZScriptedPrompter prompter;
        ZScriptedHost host;
        ZReorgActions actions;
        actions.Preview = true;
        actions.Thumbs = true;
        actions.FileSize = true;
        actions.Crc32 = true;
        actions.CrcKilobytes = 1;
        const ZReorgResult result = Run({Film}, actions, host);
        EXPECT_EQ(result.Outcome, ZReorgOutcome::Completed);
        // Compared byte for byte: even a fresh encoding of the same picture would be noticed, not
        // just a placeholder.
        EXPECT_EQ(bytes(InFilm(Store.PreviewsDir(), key, ".prv.jpg")), preview);
        EXPECT_EQ(bytes(InFilm(Store.ThumbnailsDir(), key, ".thb.jpg")), thumb);
        const std::unique_ptr<ZBild> after = Store.Read<ZBild>(key);
        EXPECT_EQ(after->FieldByID(ZBild::FieldCrc32)->AsString(), crc);
        EXPECT_EQ(after->FieldByID(ZBild::FieldSize)->AsInt64(), size);
        // The whole list is compared, so the picture must appear exactly once and nothing else may
        // be listed.
        EXPECT_EQ(result.Unrepaired, QStringList{FormatLangText(8104, {after->GetFilmPosText() + QStringLiteral(" - ")
                                                                      + QString::fromLatin1(c.Name)})});
        // Clears the pictures for the next case, which uses position 1 again and expects a list
        // with only its own picture.
        Store.Db->ExecSql(QStringLiteral("delete from bilder"));
    }
}

TEST_F(ReorganisationTest, ConfirmedCancelKeepsTheFilmSoFarAndLeavesTheNextUntouched)
{
    const QString second = Store.AddFilm(2);
    const QString path = Store.Path(QStringLiteral("in/a.jpg"));
    ASSERT_TRUE(WriteQtPicture(path, 80, 60, "JPG"));
    QString later;
    Store.Db->BeginTransaction();
    // Pictures 1 to 3 go into the first film, picture 4 into the second. After the loop the key
    // kept is that of picture 4, the one the run must not reach.
    for (int i = 1; i <= 4; ++i) {
        std::unique_ptr<ZBild> picture = Store.NewPicture(i < 4 ? Film : second, i);
        picture->LoadPictureFile(path, 0);
        picture->InsertRecord();
        later = picture->Ukey();
    }
    Store.Db->CommitTransaction();
    // Importing has already made thumbnails. They are removed with their folders, so those found
    // after the run show how far it got.
    for (const QString &folder : {FilmFolder(Store.ThumbnailsDir()), Store.ThumbnailsDir() + second.toLower()})
        ASSERT_TRUE(QDir(folder).removeRecursively());
    // The first question is answered with no, the second with yes. After step 1 the run resets the
    // cancel and goes on; after step 2 it stops, with picture 3 and the second film still to do.
    ZScriptedPrompter prompter({mrNo, mrYes});
    ZScriptedHost host;
    host.CancelAfter = {1, 2};
    ZReorgActions actions;
    actions.Thumbs = true;
    const ZReorgResult result = Run({Film, second}, actions, host);
    EXPECT_EQ(result.Outcome, ZReorgOutcome::Cancelled);
    EXPECT_EQ(host.Steps.size(), 2);
    // Only the refused cancel is reset; the confirmed one ends the run.
    EXPECT_EQ(host.Resets, 1);
    // Two questions and the closing message that the run was cancelled.
    ASSERT_EQ(prompter.Messages().size(), 3);
    EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(459));
    EXPECT_EQ(prompter.Messages()[2].Kind, ZMessageKind::SevereError);
    EXPECT_EQ(prompter.Messages()[2].Text, GetLangText(458));
    EXPECT_FALSE(Store.Db->InTransaction());
    // The film under way was committed as far as it got: its first two thumbnails are there.
    EXPECT_EQ(QDir(FilmFolder(Store.ThumbnailsDir())).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(QFile::exists(Store.ThumbnailsDir() + second.toLower() + QLatin1Char('/') + later.toLower()
                               + QStringLiteral(".thb.jpg")));
}

TEST_F(ReorganisationTest, FilmFolderThatCannotBeMadeEndsTheRunAsSevereError)
{
    Store.AddPicture(Film, 1);
    // A file where the film's folder would go.
    QDir(FilmFolder(Store.PreviewsDir())).removeRecursively();
    // The trailing separator is cut off so that a plain file can take the very name the folder
    // needs.
    QFile blocker(FilmFolder(Store.PreviewsDir()).chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ZScriptedPrompter prompter;
    ZScriptedHost host;
    // No action is chosen, yet the film's folder is still needed, and failing to make it ends the
    // run instead of adding a line to the unrepaired list.
    EXPECT_EQ(Run({Film}, {}, host).Outcome, ZReorgOutcome::Failed);
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::SevereError);
    EXPECT_EQ(prompter.Messages()[0].Text,
              FormatLangText(456, {FilmFolder(Store.PreviewsDir()).chopped(1), ReadFilm(Film)->FieldByID(ZFilm::FieldNummer)->AsInteger()}));
    // The failure must not leave a transaction open, or later work on the same connection would
    // run inside it.
    EXPECT_FALSE(Store.Db->InTransaction());
}

TEST_F(ReorganisationTest, ContainerDataForcesEveryFilmAndTheActionsAndQualitiesRoundDown)
{
    Store.AddPicture(Film, 1, [](ZBild &p) {
        // A locator that is not all zero is enough to force the mode. The container file itself is
        // not needed, because the dialog is prepared but never run.
        p.FieldByID(ZBild::FieldPixFile)->SetAsFileData(MakeFileData(0, 10, 10, 0));
    });
    Store.Settings->SetInteger(10002, 85);
    Store.Settings->SetBool1Flag(3, true);
    Store.Settings->SetBool1Flag(19, false);
    std::unique_ptr<TDlgReorganisieren> dialog(TDlgOrvena::create<TDlgReorganisieren>());
    // Works out the mode and fills the controls, so it has to come before all the checks.
    dialog->Prepare();
    EXPECT_TRUE(dialog->Forced());
    // In forced mode the choice of films and actions is locked, so the user cannot leave out a
    // film whose data is still in the container.
    EXPECT_FALSE(dialog->Lv_Filme->isEnabled());
    EXPECT_FALSE(dialog->Tab_Aktionen->isEnabled());
    EXPECT_FALSE(dialog->Action_AlleFilme->isEnabled());
    EXPECT_TRUE(dialog->Chk_DoPreview->isChecked());
    EXPECT_TRUE(dialog->Chk_DoThumbs->isChecked());
    EXPECT_TRUE(dialog->Chk_DoFileSize->isChecked());
    EXPECT_TRUE(dialog->Chk_DoEXIF->isChecked());
    // Forced does not mean that every action is ticked: this one stays off and cannot be switched
    // on.
    EXPECT_FALSE(dialog->Chk_DoIPTC->isChecked());
    EXPECT_FALSE(dialog->Chk_DoIPTC->isEnabled());
    // The stored 85 appears as 80: the slider takes the value rounded down.
    EXPECT_EQ(dialog->Tb_PicCompression->value(), 80);
    EXPECT_EQ(dialog->CheckedFilms(), QStringList{Film});
    EXPECT_TRUE(dialog->PageControl->isTabVisible(dialog->PageControl->indexOf(dialog->Tab_Vorschau)));
    // The tab follows its check box at once, without preparing the dialog again.
    dialog->Chk_DoPreview->setChecked(false);
    EXPECT_FALSE(dialog->PageControl->isTabVisible(dialog->PageControl->indexOf(dialog->Tab_Vorschau)));
}

TEST_F(ReorganisationTest, NormalModeLetsTheUserChooseAndARunStoresTheSettings)
{
    Store.AddPicture(Film, 1);
    Store.Settings->SetInteger(10002, 85);
    Store.Settings->SaveCustomising();
    ZScriptedPrompter prompter({mrYes});
    std::unique_ptr<TDlgReorganisieren> dialog(TDlgOrvena::create<TDlgReorganisieren>());
    dialog->Prepare();
    EXPECT_FALSE(dialog->Forced());
    EXPECT_TRUE(dialog->Lv_Filme->isEnabled());
    EXPECT_FALSE(dialog->Chk_DoPreview->isChecked());
    // All films are unticked first, so the run below can only work on the film because the next
    // action ticked it again.
    dialog->Action_KeineFilme->trigger();
    EXPECT_TRUE(dialog->CheckedFilms().isEmpty());
    dialog->Action_AlleFilme->trigger();
    // The run is over when this call returns, so the result can be checked directly.
    dialog->Action_Ausfuehren->trigger();
    EXPECT_TRUE(dialog->Completed());
    // The rounded slider value is written back: 85 was loaded as 80 and is saved as 80, although
    // nobody moved the slider.
    EXPECT_EQ(Store.Settings->GetInteger(10002), 80);
    // The recounted film shows that the run really took place.
    EXPECT_EQ(ReadFilm(Film)->FieldByID(ZFilm::FieldBilder)->AsInteger(), 1);
}

// Settings that cannot be saved: the error is shown, the run does not start and the settings in
// memory stay as they are stored.
TEST_F(ReorganisationTest, SettingsThatCannotBeSavedAreShownAndTheRunDoesNotStart)
{
    Store.AddPicture(Film, 1);
    Store.Settings->SetInteger(10002, 60);
    // Must come before the writes are blocked: 60 has to be stored, as it is the value memory
    // should still hold after the failed save.
    ASSERT_TRUE(Store.Settings->SaveCustomising());
    BlockCustomisingWrites(*Store.Db);
    ZScriptedPrompter prompter({mrYes});
    std::unique_ptr<TDlgReorganisieren> dialog(TDlgOrvena::create<TDlgReorganisieren>());
    dialog->Prepare();
    // Differs from the stored 60, so a setting changed in memory but not saved would be noticed
    // below.
    dialog->Tb_PicCompression->setValue(30);
    dialog->Action_Ausfuehren->trigger();
    EXPECT_FALSE(dialog->Completed());
    // The first message is the one answered with yes; the error follows when saving fails.
    ASSERT_EQ(prompter.Messages().size(), 2);
    EXPECT_EQ(prompter.Messages()[1].Kind, ZMessageKind::Error);
    EXPECT_TRUE(prompter.Messages()[1].Text.contains(QStringLiteral("Einstellungen gesperrt")));
    EXPECT_EQ(Store.Settings->GetInteger(10002), 60);
    // A run would have set the count to 1, as in normal mode above. The 0 shows that it never
    // reached the film.
    EXPECT_EQ(ReadFilm(Film)->FieldByID(ZFilm::FieldBilder)->AsInteger(), 0);
    EXPECT_FALSE(Store.Db->InTransaction());
}

// The statistics are recomputed on the catalogue's connection, handed to the statistics as a
// bare connection: their statements must still reach the monitor and the trace.
TEST_F(ReorganisationTest, TheIndexStatisticsAfterTheRunAreMonitoredAndTraced)
{
    Store.AddPicture(Film, 1);
    // Created just before the run so that the run's statements are captured.
    ZSqlLogCapture logs;
    ZScriptedHost host;
    EXPECT_EQ(Run({Film}, ZReorgActions(), host).Outcome, ZReorgOutcome::Completed);
    // At least one statement must be there, or the comparison below would also hold with 0 on both
    // sides.
    EXPECT_GE(logs.Monitored({QStringLiteral("set statistics index")}), 1) << logs.Both().toStdString();
    // Equal counts mean that no statement reaches the monitor without its trace entry, or the
    // other way round.
    EXPECT_EQ(logs.Monitored({QStringLiteral("set statistics index")}),
              logs.Traced({QStringLiteral("IndexStatistics"), QStringLiteral("set statistics index")}));
}

} // namespace
