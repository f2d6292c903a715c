// Loading externally referenced pictures into the store: which pictures the dialog lists, what a
// run writes, and that only the dialog's OK commits.
#include "DlgLoadExternalPictures.h"
#include "PictureDataImport.h"
#include "StoreTestSupport.h"
#include "OrvenaListView.h"
#include "OtherSession.h"
#include "records/ColumnTableData.h"

#include <QAction>
#include <QApplication>
#include <QStandardItemModel>
#include <QTimer>

namespace {

// Takes the place of the metadata import for as long as it lives: the constructor installs it, the
// destructor installs null. It must therefore be created before the run it is to observe. Calls
// keeps the order of the calls, which the test compares as well as their arguments.
class ZRecordingImport : public ZPictureDataImport
{
public:
    ZRecordingImport() { SetPictureDataImport(this); }
    ~ZRecordingImport() override { SetPictureDataImport(nullptr); }
    QStringList Calls;
    void ImportExifData(ZBild &picture, const QString &fileName) override
    {
        Calls.append(QStringLiteral("exif ") + picture.Ukey() + QLatin1Char(' ') + fileName);
    }
    void ImportIptcData(ZBild &picture, const QString &fileName) override
    {
        Calls.append(QStringLiteral("iptc ") + picture.Ukey() + QLatin1Char(' ') + fileName);
    }
};

// What the test does with the dialog once it is shown; shown stays false when none came up.
void WhenDialogShows(bool &shown, std::function<void(TDlgLoadExternalPictures &)> act)
{
    shown = false;
    // ExecuteLoadExternalPictures blocks in the dialog's modal event loop, so the act is queued
    // beforehand and this zero timer fires inside that loop. The flag is captured by reference and
    // must still exist when the timer fires; so must whatever act itself captured by reference.
    QTimer::singleShot(0, [&shown, act] {
        auto *dialog = qobject_cast<TDlgLoadExternalPictures *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        act(*dialog);
    });
}

class LoadExternalTest : public ::testing::TestWithParam<uint8_t>
{
protected:
    void SetUp() override
    {
        if (GetParam() == sqlMySql)
            ORVENA_REQUIRE_MARIADB();
        Store = std::make_unique<ZStoreCatalogue>(GetParam());
        ASSERT_TRUE(Store->Db);
        // The run reloads the settings from the catalogue.
        Store->Settings->SaveCustomising();
        Film = Store->AddFilm(1);
        ASSERT_TRUE(QDir().mkpath(Store->Path(QStringLiteral("ext"))));
        // Keys and Files grow together, so Keys[i] is the picture loaded from Files[i]: index 2 is
        // p2.jpg with the caption Bild 2. Each picture is committed by itself, so a rollback in a
        // test cannot take these rows away.
        for (int i = 0; i < 3; ++i) {
            const QString file = Store->Path(QStringLiteral("ext/p%1.jpg").arg(i));
            ASSERT_TRUE(WriteQtPicture(file, 160, 120, "JPG"));
            std::unique_ptr<ZBild> picture = Store->NewPicture(Film, i + 1);
            picture->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Bild %1").arg(i));
            Store->Db->BeginTransaction();
            picture->LoadPictureFile(file, 1);
            picture->InsertRecord();
            Store->Db->CommitTransaction();
            Keys.append(picture->Ukey());
            Files.append(file);
        }
    }

    // Film and picture key appear in lower case in the store's path. On a file system that tells
    // case apart, a key left as it is would name no file, and the checks that no copy exists would
    // then prove nothing.
    QString StoredCopy(const QString &key) const
    {
        return Store->PicturesDir() + Film.toLower() + QLatin1Char('/') + key.toLower() + QStringLiteral(".pix.jpg");
    }
    QString FileNameOf(const QString &key) { return Store->Read<ZBild>(key)->FieldByID(ZBild::FieldFileName)->AsString(); }

    std::unique_ptr<ZStoreCatalogue> Store;
    ZShippedTexts Texts;
    QString Film;
    QStringList Keys;
    QStringList Files;
};

TEST_P(LoadExternalTest, TickedPicturesGoIntoTheStoreAndTheRecordsNoLongerNameTheFile)
{
    ZRecordingImport import;
    ZScriptedPrompter prompter({mrYes});
    // Deleted since the browser listed it: neither listed nor asked about.
    const QStringList given{Keys[2], QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), Keys[0], Keys[1]};
    bool shown = false;
    QStringList listed;
    WhenDialogShows(shown, [&](TDlgLoadExternalPictures &dialog) {
        // A row that is not ticked adds an empty string, so the one comparison of listed below
        // checks the order, the keys and that the rows start ticked.
        for (int row = 0; row < dialog.Count(); ++row)
            listed.append(dialog.Model->item(row, 0)->checkState() == Qt::Checked ? dialog.Picture(row)->Ukey()
                                                                                   : QString());
        EXPECT_EQ(dialog.Model->item(0, 1)->text(), QStringLiteral("Bild 2"));
        EXPECT_EQ(dialog.Model->item(0, 2)->text(), Files[2]);
        // Unticked: skipped, but it still advances the batch window.
        dialog.Model->item(2, 0)->setCheckState(Qt::Unchecked);
        // Row 2 is Keys[1], the unticked one. The scripted yes answers the confirmation, and a run
        // without failure closes the dialog, which lets ExecuteLoadExternalPictures return.
        dialog.Action_Execute->trigger();
    });
    EXPECT_TRUE(ExecuteLoadExternalPictures(given));
    EXPECT_TRUE(shown);
    EXPECT_EQ(listed, (QStringList{Keys[2], Keys[0], Keys[1]}));
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Text, QStringLiteral("PICTURE_LOAD_EXTERNAL_INTERNAL"));
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(FileNameOf(Keys[i]).isEmpty());
        EXPECT_TRUE(QFile::exists(StoredCopy(Keys[i])));
        EXPECT_TRUE(QFile::exists(Files[i])) << "the external file stays where it is";
    }
    EXPECT_EQ(FileNameOf(Keys[1]), Files[1]);
    EXPECT_FALSE(QFile::exists(StoredCopy(Keys[1])));
    // Exif comes before iptc for each picture, pictures follow the dialog's rows, and the unticked
    // Keys[1] is absent. Both calls get the external file's path, though the record no longer
    // names it after the run.
    EXPECT_EQ(import.Calls, (QStringList{QStringLiteral("exif ") + Keys[2] + QLatin1Char(' ') + Files[2],
                                         QStringLiteral("iptc ") + Keys[2] + QLatin1Char(' ') + Files[2],
                                         QStringLiteral("exif ") + Keys[0] + QLatin1Char(' ') + Files[0],
                                         QStringLiteral("iptc ") + Keys[0] + QLatin1Char(' ') + Files[0]}));
    EXPECT_FALSE(Store->Db->InTransaction());
}

TEST_P(LoadExternalTest, AnUnreadableFileKeepsTheDialogOpenAndClosingItRollsEverythingBack)
{
    // The middle file is missing, so the run succeeds with Keys[0] before it fails at Keys[1];
    // only that order shows whether finished work is undone.
    ASSERT_TRUE(QFile::remove(Files[1]));
    ZScriptedPrompter prompter({mrYes});
    bool shown = false;
    bool openAfterRun = false;
    WhenDialogShows(shown, [&](TDlgLoadExternalPictures &dialog) {
        dialog.Action_Execute->trigger();
        // QDialog::Rejected is 0, also the result of a dialog that has not ended, so isVisible is
        // what tells an open dialog from a closed one.
        openAfterRun = dialog.isVisible() && dialog.result() == QDialog::Rejected;
        // Without this the modal loop would not end and the call below would not return.
        dialog.Action_Cancel->trigger();
    });
    EXPECT_FALSE(ExecuteLoadExternalPictures(Keys));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(openAfterRun);
    ASSERT_EQ(prompter.Messages().size(), 2);
    EXPECT_EQ(prompter.Messages()[1].Text, FormatLangText(69, {Files[1]}));
    // The first picture was loaded before the failure: rolled back, and its files never written.
    EXPECT_EQ(FileNameOf(Keys[0]), Files[0]);
    EXPECT_FALSE(QFile::exists(StoredCopy(Keys[0])));
    EXPECT_FALSE(Store->Db->InTransaction());
}

TEST_P(LoadExternalTest, CancelBeforeTheRunChangesNothing)
{
    bool shown = false;
    WhenDialogShows(shown, [](TDlgLoadExternalPictures &dialog) { dialog.Action_Cancel->trigger(); });
    EXPECT_FALSE(ExecuteLoadExternalPictures(Keys));
    EXPECT_TRUE(shown);
    for (const QString &key : Keys)
        EXPECT_FALSE(FileNameOf(key).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, LoadExternalTest, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         StoreBackendName);

// Inherits the three pictures and the helpers; the tests of LoadExternalTest are not repeated
// here, as gtest ties each TEST_P to its own fixture's name.
class LoadExternalLockedTest : public LoadExternalTest
{
protected:
    // A second user who holds the picture's row in an open transaction.
    void HoldInOtherSession(const QStringList &keys)
    {
        // A connection of its own to the same database: a row lock does not stop the session that
        // holds it, so Store's connection could not play the other user.
        FOther = std::make_unique<ZOtherSession>(Store->Db->Backend()->Params());
        FOther->Hold(columndata::tBilder, keys);
    }
    void TearDown() override { FOther.reset(); }
    std::unique_ptr<ZOtherSession> FOther;
};

TEST_P(LoadExternalLockedTest, PicturesAnotherUserHoldsAreLeftOutAfterOneQuestion)
{
    HoldInOtherSession({Keys[0], Keys[2]});
    {
        // Declined: nothing is shown and nothing stays locked.
        ZScriptedPrompter prompter({mrNo});
        bool shown = false;
        WhenDialogShows(shown, [](TDlgLoadExternalPictures &dialog) { dialog.reject(); });
        EXPECT_FALSE(ExecuteLoadExternalPictures(Keys));
        // No dialog means no modal loop, so the queued timer may still be waiting. It has to fire
        // here, while shown exists, and only then does shown prove anything.
        QApplication::processEvents();
        EXPECT_FALSE(shown);
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(369));
        EXPECT_FALSE(Store->Db->InTransaction());
    }
    // Two questions this time: the first yes leaves the held pictures out, the second confirms the
    // run for Keys[1].
    ZScriptedPrompter prompter({mrYes, mrYes});
    bool shown = false;
    QStringList listed;
    WhenDialogShows(shown, [&](TDlgLoadExternalPictures &dialog) {
        for (int row = 0; row < dialog.Count(); ++row)
            listed.append(dialog.Picture(row)->Ukey());
        dialog.Action_Execute->trigger();
    });
    EXPECT_TRUE(ExecuteLoadExternalPictures(Keys));
    EXPECT_TRUE(shown);
    EXPECT_EQ(listed, QStringList{Keys[1]});
    // Asked once for both locked pictures, then the confirmation of the run.
    EXPECT_EQ(prompter.Messages().size(), 2);
    EXPECT_TRUE(FileNameOf(Keys[1]).isEmpty());
    EXPECT_FALSE(FileNameOf(Keys[0]).isEmpty());
}

TEST_P(LoadExternalLockedTest, AllPicturesLockedShowsNoDialog)
{
    HoldInOtherSession(Keys);
    ZScriptedPrompter prompter({mrYes});
    bool shown = false;
    WhenDialogShows(shown, [](TDlgLoadExternalPictures &dialog) { dialog.reject(); });
    // The yes agrees to go on without the held pictures, but none remain, so the call still ends
    // with false.
    EXPECT_FALSE(ExecuteLoadExternalPictures(Keys));
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(prompter.Messages().size(), 1);
}

// Row locks exist only on a server catalogue.
INSTANTIATE_TEST_SUITE_P(Server, LoadExternalLockedTest, ::testing::Values(uint8_t(sqlMySql)), StoreBackendName);

} // namespace
