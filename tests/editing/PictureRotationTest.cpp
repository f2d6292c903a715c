// The rotation of many pictures with their previews and thumbnails rebuilt, and the quality
// level of one picture, on a real catalogue with a picture store and generated JPEG files.
#include "PropertyDialogTestSupport.h"

#include "tools/BilderDrehen.h"
#include "DialogTestSupport.h"
#include "FormTexts.h"
#include "OrvenaListView.h"
#include "OwnSettingsFolder.h"
#include "PrgConfig.h"
#include "database/CustomisingLoad.h"
#include "entities/Bild.h"
#include "entities/Stammdaten.h"
#include "imaging/Codecs.h"
#include "store/PictureStore.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using columndata::tBilder;
using columndata::tFilme;

namespace picturerotationtest {

// Where the red half of a picture that is red on the left and blue on the right lies now; "?"
// when it is neither.
QString RedSide(const ZBitmap &bitmap)
{
    // An empty bitmap gets an answer of its own, so a load that gave nothing shows up differently
    // from a picture whose halves are merely unclear.
    if (bitmap.IsEmpty())
        return QStringLiteral("empty");
    // Thresholds instead of exact colours, because JPEG is lossy: pure red written as 255, 0, 0
    // may come back a little off.
    auto red = [&](int x, int y) {
        const QRgb pixel = bitmap.Pixel(x, y);
        return qRed(pixel) > 180 && qBlue(pixel) < 80;
    };
    auto blue = [&](int x, int y) {
        const QRgb pixel = bitmap.Pixel(x, y);
        return qBlue(pixel) > 180 && qRed(pixel) < 80;
    };
    // The samples lie in the middle of each half, as far from the colour edge as they can. In the
    // 120 x 60 original they are (30, 30) and (90, 30); after a quarter turn to 60 x 120 they are
    // (30, 30) and (30, 90). Both points of a pair must match, so a picture of one colour fits no
    // side.
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (red(w / 4, h / 2) && blue(3 * w / 4, h / 2))
        return QStringLiteral("left");
    if (blue(w / 4, h / 2) && red(3 * w / 4, h / 2))
        return QStringLiteral("right");
    if (red(w / 2, h / 4) && blue(w / 2, 3 * h / 4))
        return QStringLiteral("top");
    if (blue(w / 2, h / 4) && red(w / 2, 3 * h / 4))
        return QStringLiteral("bottom");
    return QStringLiteral("?");
}

// Where a stored rotation puts the red half of the file's picture.
QString SideOfRotation(int rotation)
{
    // Indexed by the rotation, counted in clockwise quarter turns: red starts on the left at 0,
    // goes to the top at 1, to the right at 2 and to the bottom at 3. The rotation must be 0 to 3,
    // as it is used as the index unchecked.
    const char *sides[] = {"left", "top", "right", "bottom"};
    return QString::fromLatin1(sides[rotation]);
}

// Records what the browser was asked to redraw, and how the thumbnail looked then.
class ZRecordingBrowser : public ZPictureBrowserLink
{
public:
    // The object is the registered browser link for exactly as long as it lives, so a test has to
    // keep it in scope over the whole run of the dialog.
    ZRecordingBrowser() { SetPictureBrowserLink(this); }
    // Sets the link to null instead of putting an earlier one back, so two of these must not
    // overlap.
    ~ZRecordingBrowser() override { SetPictureBrowserLink(nullptr); }
    void RefreshPicture(const ZBild &picture) override
    {
        Refreshed.append(picture.Ukey());
        InTransaction.append(DataBase->InTransaction());
        // The row is fetched afresh because LoadThumbnail takes a picture it may change, while the
        // one passed in is const.
        std::unique_ptr<ZDataRecord> copy = DataBase->GetTable(tBilder)->FindByUkey(picture.Ukey());
        ThumbnailSides.append(RedSide(DataBase->LoadThumbnail(dynamic_cast<ZBild &>(*copy))));
    }
    // The three lists grow together, one entry for each call, so the same index in each belongs to
    // the same redraw.
    QStringList Refreshed;
    QList<bool> InTransaction;
    QStringList ThumbnailSides;
};

// Fixture with a catalogue whose store has volumes for pictures, previews and thumbnails, one
// film, and a JPEG that is red on the left and blue on the right. The tests add pictures with
// AddPicture, run the dialog through Rotate, and then judge the result by reading rows and stored
// images back, mostly as the side on which red lies.
class PictureRotation : public PropertyDialogTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since the steps below already work on FDb, which this class only
        // inherits.
        PropertyDialogTest::SetUp();
        ASSERT_TRUE(FFiles.isValid());
        // Made before Config and released after it in TearDown, so the folder outlives the
        // settings object.
        FSettings = std::make_unique<ZOwnSettingsFolder>();
        ASSERT_TRUE(FSettings->IsValid());
        Config = new TPrgConfig();
        LoadCustomising();
        ASSERT_TRUE(Customising);
        // The store folder lies beside the catalogue file and takes its name without the last
        // suffix: "a.db" gives "a_store". The volumes are created with this bare name, while
        // mkpath makes the folder relative to the catalogue's directory.
        const QString catalogue = FDb->DatabaseFileName();
        const QString store = QFileInfo(catalogue).completeBaseName() + QStringLiteral("_store");
        ASSERT_TRUE(QDir(QFileInfo(catalogue).absolutePath()).mkpath(store));
        for (const QString &key : {InternalPictureVolumeKey, InternalPreviewVolumeKey, InternalThumbVolumeKey}) {
            QString made;
            CreateInternalVolume(*FDb, key, store, made);
        }
        // The volumes were added behind the back of the open catalogue, so it has to read them
        // again; the check for a previews folder shows that it did.
        FDb->ReloadStoreVolumes();
        ASSERT_FALSE(FDb->GetPreviewsDir().isEmpty());
        FFilm = AddCaptionedRow(*FDb, tFilme, QStringLiteral("Film 1"),
                                [](ZDataRecord &r) { r.Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(1); });
        FOriginal = FFiles.filePath(QStringLiteral("red-blue.jpg"));
        // Filled blue first, then columns 0 to 59 are painted red, which leaves 60 to 119 blue.
        // The quality of 95 keeps both colours well inside the limits that RedSide tests.
        ZBitmap bitmap(120, 60);
        bitmap.Fill(qRgb(0, 0, 255));
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                bitmap.SetPixel(x, y, qRgb(255, 0, 0));
        SaveJpegFile(bitmap, FOriginal, 95);
    }

    void TearDown() override
    {
        // Has to come before LoadCustomising, which frees the customising only while no database
        // is set.
        DataBase = nullptr;
        LoadCustomising(); // frees it without a database
        // The pointer is global, so it is cleared after the delete and nothing can reach the freed
        // object through it.
        delete Config;
        Config = nullptr;
        FSettings.reset();
        PropertyDialogTest::TearDown();
    }

    // A picture of the film with the file (none: the stored copy) and the rotation, whose preview
    // and thumbnail show it turned so. A picture with a marker gets a plain green preview instead,
    // so a rebuilt one shows.
    QString AddPicture(int rotation, const QString &file, bool marker = false)
    {
        // Held in a local because the lambda below passes on a bare pointer to it while the row is
        // being added.
        std::unique_ptr<ZDataRecord> film = FDb->GetTable(tFilme)->FindByUkey(FFilm);
        // The counter goes up while the caption is built, before the lambda runs, so caption and
        // film position agree: the first picture is "Bild 1" at position 1.
        const QString key = AddCaptionedRow(*FDb, tBilder, QStringLiteral("Bild %1").arg(++FPictures), [&](ZDataRecord &r) {
            r.FieldByID(ZBild::FieldFilm)->SetAsDataRecord(film.get());
            r.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(FPictures);
            r.FieldByID(ZBild::FieldRotation)->SetAsInteger(rotation);
            if (!file.isEmpty())
                r.FieldByID(ZBild::FieldFileName)->SetAsString(file);
        });
        // The images are written for the row as it was stored, not for the record that the lambda
        // filled.
        std::unique_ptr<ZBild> picture = Read(key);
        ZBitmap source;
        if (marker) {
            source = ZBitmap(30, 30);
            source.Fill(qRgb(0, 255, 0));
            // Only this copy in memory is set to 0. It is never written back, so the row keeps the
            // rotation that the caller asked for.
            picture->FieldByID(ZBild::FieldRotation)->SetAsInteger(0);
        } else {
            ZBitmap original;
            bool aborted = false;
            // Needs the file to be present and readable, so tests that remove or damage a file do
            // so only after AddPicture. With rotation 1 the red-blue file ends up as a preview
            // with red at the top.
            FDb->LoadOriginal(*picture, original, aborted);
            source = std::move(original);
        }
        FDb->WritePreview(*picture, source);
        FDb->WriteThumbnail(*picture, source);
        return key;
    }

    // Fetches the row on each call and hands the record to the caller, so a check sees what the
    // catalogue holds and not an object that the dialog has changed. The key must belong to an
    // existing picture, as the callers use the result without a test for null.
    std::unique_ptr<ZBild> Read(const QString &key)
    {
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(tBilder)->FindByUkey(key);
        return std::unique_ptr<ZBild>(dynamic_cast<ZBild *>(record.release()));
    }

    int Rotation(const QString &key) { return Read(key)->FieldByID(ZBild::FieldRotation)->AsInteger(); }

    // The stored preview as it lies in its file: "green" for the marker, else where red is.
    QString PreviewSide(const QString &key)
    {
        std::unique_ptr<ZBild> picture = Read(key);
        ZBitmap preview;
        FDb->LoadPreview(*picture, preview, loNoCorrections);
        // The marker is 30 x 30, so its width and the green of its centre give it away. The width
        // is compared first, so no pixel of an empty preview is read; that case goes on to RedSide
        // and comes back as "empty".
        if (preview.Width() == 30 && qGreen(preview.Pixel(15, 15)) > 180)
            return QStringLiteral("green");
        return RedSide(preview);
    }

    // The counterpart of PreviewSide for the thumbnail. It relies on the 30 x 30 marker being
    // stored at its own size, since the width is part of the test.
    QString ThumbnailSide(const QString &key)
    {
        std::unique_ptr<ZBild> picture = Read(key);
        const ZBitmap &thumbnail = FDb->LoadThumbnail(*picture);
        if (thumbnail.Width() == 30 && qGreen(thumbnail.Pixel(15, 15)) > 180)
            return QStringLiteral("green");
        return RedSide(thumbnail);
    }

    // Takes the rotation as the index of the radio button, so the buttons have to be found in the
    // order 0 to 3; the last check proves that they were. A failed ASSERT leaves only this
    // function, and the caller's lambda runs on.
    static void Choose(TDlgBilderDrehen &dialog, int rotation)
    {
        const QList<QRadioButton *> radios = dialog.Rg_Rotation->findChildren<QRadioButton *>();
        ASSERT_EQ(radios.size(), 4);
        radios[rotation]->click();
        ASSERT_EQ(dialog.ChosenRotation(), rotation);
    }

    // Runs the rotation of the keys; act plays the user's part once the dialog shows.
    bool Rotate(const QStringList &keys, const std::function<void(TDlgBilderDrehen &)> &act)
    {
        // Stays false if no dialog appeared. The tests assert the result, so a run in which act
        // was never called cannot pass unnoticed.
        bool shown = false;
        // Set up before ExecuteRotatePictures, because the dialog opens and closes inside that
        // call. Each act used here therefore ends by closing the dialog.
        WhenShown<TDlgBilderDrehen>([&](TDlgBilderDrehen &dialog) {
            shown = true;
            act(dialog);
        });
        ExecuteRotatePictures(keys);
        return shown;
    }

    // Holds the generated JPEG files and removes them together with the fixture.
    QTemporaryDir FFiles;
    std::unique_ptr<ZOwnSettingsFolder> FSettings;
    // The key of the one film that all added pictures belong to.
    QString FFilm;
    QString FOriginal;
    // Starts at 0 for each test, since GoogleTest builds a new fixture object every time.
    int FPictures = 0;
};

// Pictures already at the chosen rotation must be left alone. They carry the green marker, which
// would vanish if their preview or thumbnail were rebuilt. In the second case the pictures start
// at 0, 1, 0 and 1 is chosen: the outer two turn to "top", the middle one stays "green".
TEST_F(PictureRotation, OkTurnsThePicturesThatDifferAndRebuildsTheirPreviewsAndThumbnails)
{
    struct Case
    {
        const char *Name;
        // Start, Marker, Rotations and Previews run in parallel, with one entry for each picture
        // of the case.
        QList<int> Start;
        int Chosen;
        QList<bool> Marker; // a preview that only a rebuild replaces
        QList<int> Rotations;
        QStringList Previews;
    };
    const Case cases[] = {
        {"Ohne for turned pictures and one at 0",
         {1, 2, 3, 0},
         0,
         {false, false, false, true},
         {0, 0, 0, 0},
         {QStringLiteral("left"), QStringLiteral("left"), QStringLiteral("left"), QStringLiteral("green")}},
        {"90° Rechts for pictures at 0 and one already there",
         {0, 1, 0},
         1,
         {false, true, false},
         {1, 1, 1},
         {QStringLiteral("top"), QStringLiteral("green"), QStringLiteral("top")}},
        {"90° Links", {2}, 3, {false}, {3}, {QStringLiteral("bottom")}},
        {"180°", {3, 0}, 2, {false, false}, {2, 2}, {QStringLiteral("right"), QStringLiteral("right")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList keys;
        for (int i = 0; i < c.Start.size(); ++i)
            keys.append(AddPicture(c.Start[i], FOriginal, c.Marker[i]));
        ZScriptedPrompter prompter;
        // Queued before the run because the question comes up inside it. The last value, false,
        // leaves the redraw switched on; the test further down passes true there to go without it.
        prompter.AnswerConfirm({mrYes, false, false});
        ZRecordingBrowser browser;
        ASSERT_TRUE(Rotate(keys, [&](TDlgBilderDrehen &dialog) {
            // The title counts the pictures and uses the singular for one: "(1 Bild)" for the
            // third case, "(4 Bilder)" for the first.
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bilder drehen (%1 %2)").arg(keys.size()).arg(keys.size() == 1 ? QStringLiteral("Bild") : QStringLiteral("Bilder")));
            // The dialog opens on 0 whatever the pictures have stored, so here even pictures at 1,
            // 2 and 3 start with that choice.
            EXPECT_EQ(dialog.ChosenRotation(), 0);
            Choose(dialog, c.Chosen);
            dialog.Action_Okay->trigger();
            EXPECT_FALSE(dialog.isVisible());
        }));
        // One question covers the whole run, however many pictures it has. This is an ASSERT
        // because the next lines read the first entry.
        ASSERT_EQ(prompter.Confirmations().size(), 1);
        EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("PICTURE_ROTATE"));
        EXPECT_TRUE(prompter.Confirmations()[0].WithUpdate);
        EXPECT_FALSE(FDb->InTransaction());
        QStringList refreshed;
        for (int i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Rotation(keys[i]), c.Rotations[i]);
            EXPECT_EQ(PreviewSide(keys[i]), c.Previews[i]);
            EXPECT_EQ(ThumbnailSide(keys[i]), c.Previews[i]);
            // A picture that was not turned is not redrawn either, so only the others are
            // expected, in the order of the keys.
            if (!c.Marker[i])
                refreshed.append(keys[i]);
        }
        // Redrawn once the commit has written the new files, never before.
        EXPECT_EQ(browser.Refreshed, refreshed);
        EXPECT_EQ(browser.InTransaction, QList<bool>(refreshed.size(), false));
        QStringList sides;
        // The recorder read each thumbnail during the redraw itself, so this shows that the new
        // one was in place by then and not just at the end of the run.
        for (int i = 0; i < keys.size(); ++i)
            if (!c.Marker[i])
                sides.append(c.Previews[i]);
        EXPECT_EQ(browser.ThumbnailSides, sides);
    }
}

TEST_F(PictureRotation, APictureWhoseFileIsMissingKeepsItsRotationAndTheRunGoesOn)
{
    const QString gone = FFiles.filePath(QStringLiteral("gone.jpg"));
    // A copy of its own, so that removing it leaves the file of the other two pictures intact.
    QFile::copy(FOriginal, gone);
    const QString first = AddPicture(1, FOriginal);
    // Placed between two good pictures: the one after it can only reach 0 if the run goes on past
    // the failure.
    const QString missing = AddPicture(1, gone);
    const QString last = AddPicture(1, FOriginal);
    ASSERT_TRUE(QFile::remove(gone));
    ZScriptedPrompter prompter;
    prompter.AnswerConfirm({mrYes, false, false});
    ASSERT_TRUE(Rotate({first, missing, last}, [](TDlgBilderDrehen &dialog) {
        Choose(dialog, 0);
        dialog.Action_Okay->trigger();
    }));
    EXPECT_EQ(Rotation(first), 0);
    EXPECT_EQ(Rotation(missing), 1);
    // Still the view for rotation 1, so the stored rotation and the preview agree.
    EXPECT_EQ(PreviewSide(missing), QStringLiteral("top"));
    EXPECT_EQ(Rotation(last), 0);
    EXPECT_EQ(PreviewSide(last), QStringLiteral("left"));
    // The missing file is passed over without a message to the user; if one does appear, its text
    // is printed with the failure.
    EXPECT_TRUE(prompter.Messages().isEmpty()) << prompter.Texts().join(QLatin1Char('|')).toStdString();
}

// The loader draws a placeholder for an original it cannot decode; written as the preview, it
// would be the only view of the picture left.
TEST_F(PictureRotation, APictureWhoseFileNoLongerDecodesKeepsItsRotationAndItsPreview)
{
    const QString damaged = FFiles.filePath(QStringLiteral("damaged.jpg"));
    QFile::copy(FOriginal, damaged);
    const QString key = AddPicture(1, damaged);
    // Makes sure that red starts at the top. Otherwise the same result at the end would not prove
    // that the preview was kept.
    ASSERT_EQ(PreviewSide(key), QStringLiteral("top"));
    {
        // The block ends the life of the file object, which closes it and writes its buffer out
        // before the dialog reads the file.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture any more");
    }
    ZScriptedPrompter prompter;
    prompter.AnswerConfirm({mrYes, false, false});
    ASSERT_TRUE(Rotate({key}, [](TDlgBilderDrehen &dialog) {
        Choose(dialog, 0);
        dialog.Action_Okay->trigger();
    }));
    // 0 was chosen and confirmed, yet rotation, preview and thumbnail all stay as they were for 1.
    EXPECT_EQ(Rotation(key), 1);
    EXPECT_EQ(PreviewSide(key), QStringLiteral("top"));
    EXPECT_EQ(ThumbnailSide(key), QStringLiteral("top"));
}

// Each case starts with a picture at 1 and chooses 0, so an end value of 1 means that nothing was
// done and 0 that the run took place.
TEST_F(PictureRotation, CancelDeclinedConfirmationAndNoRefreshLeaveWhatTheyShould)
{
    struct Case
    {
        const char *Name;
        // Empty where the dialog is left without pressing OK, because no question is expected
        // then.
        QList<ZConfirmAnswer> Answers;
        std::function<void(TDlgBilderDrehen &)> Act;
        int Rotation;
        bool Refreshed;
    };
    const Case cases[] = {
        {"Abbrechen", {}, [](TDlgBilderDrehen &d) { d.Action_Cancel->trigger(); }, 1, false},
        {"Esc", {}, [](TDlgBilderDrehen &d) { QTest::keyClick(&d, Qt::Key_Escape); }, 1, false},
        {"the confirmation declined keeps the dialog open",
         {{mrNo, false, false}},
         [](TDlgBilderDrehen &d) {
             // After the No the dialog is still open with its choice, so the case has to cancel it
             // to let the run return.
             d.Action_Okay->trigger();
             EXPECT_TRUE(d.isVisible());
             d.Action_Cancel->trigger();
         },
         1,
         false},
        {"OK without the refresh at once",
         {{mrYes, false, true}},
         [](TDlgBilderDrehen &d) { d.Action_Okay->trigger(); },
         0,
         false},
        {"Enter with the refresh",
         {{mrYes, false, false}},
         [](TDlgBilderDrehen &d) {
             // Qt matches window shortcuts only in the active window, so the key is held back
             // until the dialog is active.
             d.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
             QTest::keyClick(&d, Qt::Key_Return);
         },
         0,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString key = AddPicture(1, FOriginal);
        ZScriptedPrompter prompter;
        for (const ZConfirmAnswer &answer : c.Answers)
            prompter.AnswerConfirm(answer);
        ZRecordingBrowser browser;
        ASSERT_TRUE(Rotate({key}, [&](TDlgBilderDrehen &dialog) {
            // Chosen before every act, the cancelling ones included, so that Cancel and Esc have a
            // real choice to throw away.
            Choose(dialog, 0);
            c.Act(dialog);
        }));
        EXPECT_FALSE(FDb->InTransaction());
        EXPECT_EQ(Rotation(key), c.Rotation);
        EXPECT_EQ(PreviewSide(key), SideOfRotation(c.Rotation));
        // Without the redraw the picture is still turned and its preview rebuilt; only the call to
        // the browser is left out.
        EXPECT_EQ(browser.Refreshed, c.Refreshed ? QStringList{key} : QStringList());
        // The lock went with the transaction: another user may edit the picture now.
        std::unique_ptr<ZBild> picture = Read(key);
        // The lock is tried in a transaction of the test's own, and the rollback gives it up
        // again.
        FDb->BeginTransaction();
        EXPECT_TRUE(picture->LockForEdit());
        FDb->RollbackTransaction();
    }
}

// The preview pair is judged from the first picture, whose stored rotation runs from 0 to 3.
// Before must show red on the left each time, so the stored rotation has no part in it.
TEST_F(PictureRotation, BeforeShowsTheFileUnturnedAndAfterEveryChoice)
{
    for (int stored = 0; stored <= 3; ++stored) {
        SCOPED_TRACE(stored);
        const QString first = AddPicture(stored, FOriginal);
        const QString second = AddPicture(0, FOriginal);
        ZScriptedPrompter prompter;
        ASSERT_TRUE(Rotate({first, second}, [&](TDlgBilderDrehen &dialog) {
            EXPECT_EQ(RedSide(dialog.ImageViewerBefore->Bitmap()), QStringLiteral("left"));
            EXPECT_EQ(RedSide(dialog.ImageViewerAfter->Bitmap()), QStringLiteral("left"));
            // Each choice turns the file's picture anew and does not add to the last one: 2 after
            // 1 gives "right", where adding up would give 3 and "bottom". The closing 0 checks the
            // way back to the unturned picture.
            for (int chosen : {1, 2, 3, 0}) {
                SCOPED_TRACE(chosen);
                Choose(dialog, chosen);
                EXPECT_EQ(RedSide(dialog.ImageViewerBefore->Bitmap()), QStringLiteral("left"));
                EXPECT_EQ(RedSide(dialog.ImageViewerAfter->Bitmap()), SideOfRotation(chosen));
            }
            // One screenshot is enough, taken with a quarter turn so that the two viewers differ.
            if (stored == 1) {
                Choose(dialog, 1);
                SaveScreenshot(dialog, QStringLiteral("DlgBilderDrehen.png"));
            }
            EXPECT_EQ(dialog.ImageViewerBefore->backgroundRole(), QPalette::Button);
            dialog.Action_Cancel->trigger();
        }));
        // Trying out the choices must not reach the catalogue when the dialog is cancelled.
        EXPECT_EQ(Rotation(first), stored);
    }
}

// ---- the quality level ----

class QualityLevel : public PictureRotation
{
protected:
    // The level given here is the rank that orders the list; the returned key is what a picture
    // stores to refer to the row.
    QString AddQuality(const QString &caption, int level)
    {
        return AddCaptionedRow(*FDb, tQualitaeten, caption,
                               [level](ZDataRecord &r) { r.FieldByID(ZQualitaet::FieldStufe)->SetAsInteger(level); });
    }

    // Read row by row through the dialog, so the result is in the order of the list.
    static QStringList Captions(const TDlgBildQualitaetsstufeSetzen &dialog)
    {
        QStringList captions;
        for (int row = 0; row < dialog.QualityCount(); ++row)
            captions.append(dialog.Quality(row)->FieldByID(FieldIdCaption)->AsString());
        return captions;
    }

    // No selection becomes an empty string, which lets the cases name it as QString().
    static QString Caption(const ZQualitaet *quality)
    {
        return quality ? quality->FieldByID(FieldIdCaption)->AsString() : QString();
    }

    static QModelIndex RowIndex(TDlgBildQualitaetsstufeSetzen &dialog, int row)
    {
        return dialog.ListView->model()->index(row, 0);
    }

    // Gives the key of the level as the row holds it, or "-" for a picture that has none.
    QString Level(const QString &picture) { return Read(picture)->FieldByID(ZBild::FieldQualitaet)->AsString(); }
};

// The rows are added with ranks 3, 1, 2 and their names sort as Alpha, Mike, Zulu. The expected
// Zulu, Mike, Alpha therefore comes from neither the order of adding nor the rising alphabet.
TEST_F(QualityLevel, TheListFollowsTheRankAndShowsThePicturesLevel)
{
    AddQuality(QStringLiteral("Alpha"), 3);
    const QString one = AddQuality(QStringLiteral("Zulu"), 1);
    const QString two = AddQuality(QStringLiteral("Mike"), 2);
    struct Case
    {
        const char *Name;
        QString Level;
        QString Selected;
        // Kept apart from Selected because the two can differ: without a level, row 0 is current
        // but no row is selected.
        int Current;
    };
    const Case cases[] = {
        {"with level 2", two, QStringLiteral("Mike"), 1},
        {"with level 1", one, QStringLiteral("Zulu"), 0},
        {"without a level", QStringLiteral("-"), QString(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString key = AddPicture(0, FOriginal);
        std::unique_ptr<ZBild> picture = Read(key);
        picture->FieldByID(ZBild::FieldQualitaet)->SetAsString(c.Level);
        // Written to the row as well, since Level at the end of the case reads the catalogue and
        // not this object.
        picture->UpdateRecord();
        bool shown = false;
        WhenShown<TDlgBildQualitaetsstufeSetzen>([&](TDlgBildQualitaetsstufeSetzen &dialog) {
            shown = true;
            EXPECT_EQ(Captions(dialog), (QStringList{QStringLiteral("Zulu"), QStringLiteral("Mike"), QStringLiteral("Alpha")}));
            EXPECT_EQ(Caption(dialog.SelectedQuality()), c.Selected);
            EXPECT_EQ(dialog.ListView->currentIndex().row(), c.Current);
            EXPECT_EQ(dialog.Action_Okay->isEnabled(), !c.Selected.isEmpty());
            if (c.Selected.isEmpty()) {
                // Enter does nothing while no row is selected.
                dialog.Action_Okay->trigger();
                EXPECT_TRUE(dialog.isVisible());
                SaveScreenshot(dialog, QStringLiteral("DlgBildQualitaetsstufeSetzen.png"));
                // visualRect is in coordinates of the viewport, so the click goes there and not to
                // the list itself. Row 2 holds rank 3, "Alpha", and selecting it switches OK on.
                QTest::mouseClick(dialog.ListView->viewport(), Qt::LeftButton, {},
                                  dialog.ListView->visualRect(RowIndex(dialog, 2)).center());
                EXPECT_EQ(Caption(dialog.SelectedQuality()), QStringLiteral("Alpha"));
                EXPECT_TRUE(dialog.Action_Okay->isEnabled());
            }
            dialog.Action_Cancel->trigger();
        });
        // In the case without a level, "Alpha" was selected before the cancel, and the picture
        // must still be stored with "-".
        EXPECT_FALSE(ExecuteSetQuality(*picture));
        EXPECT_TRUE(shown);
        EXPECT_EQ(Level(key), c.Level);
    }
}

// Every picture starts with "Gut", rank 1 in row 0; the cases that move go to row 1, "Sehr gut"
// with rank 2. OK on the unchanged level still counts as accepted and returns true.
TEST_F(QualityLevel, OkSetsTheChosenLevelAndCancelChangesNothing)
{
    const QString good = AddQuality(QStringLiteral("Gut"), 1);
    const QString fine = AddQuality(QStringLiteral("Sehr gut"), 2);
    struct Case
    {
        const char *Name;
        std::function<void(TDlgBildQualitaetsstufeSetzen &)> Act;
        bool Result;
        QString Level;
    };
    const Case cases[] = {
        {"OK on the picture's own", [](TDlgBildQualitaetsstufeSetzen &d) { d.Action_Okay->trigger(); }, true, good},
        {"double click on another",
         [](TDlgBildQualitaetsstufeSetzen &d) {
             const QPoint at = d.ListView->visualRect(RowIndex(d, 1)).center();
             // The single click selects row 1 first, so the double click falls on a row that is
             // already selected.
             QTest::mouseClick(d.ListView->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(d.ListView->viewport(), Qt::LeftButton, {}, at);
         },
         true,
         fine},
        {"another selected, then Abbrechen",
         [](TDlgBildQualitaetsstufeSetzen &d) {
             d.ListView->selectionModel()->setCurrentIndex(RowIndex(d, 1), QItemSelectionModel::ClearAndSelect);
             d.Action_Cancel->trigger();
         },
         false,
         good},
        {"Esc", [](TDlgBildQualitaetsstufeSetzen &d) { QTest::keyClick(d.ListView, Qt::Key_Escape); }, false, good},
    };
    // A plain widget with the dialog's object name is enough to ask for the stored position. The
    // answer must be no before the first run and yes after the last.
    QWidget probe;
    probe.setObjectName(QStringLiteral("DlgBildQualitaetsstufeSetzen"));
    ASSERT_FALSE(Config->RestoreFormPosition(&probe)) << "no place stored before the dialog ran";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString key = AddPicture(0, FOriginal);
        std::unique_ptr<ZBild> picture = Read(key);
        picture->FieldByID(ZBild::FieldQualitaet)->SetAsString(good);
        picture->UpdateRecord();
        WhenShown<TDlgBildQualitaetsstufeSetzen>(c.Act);
        EXPECT_EQ(ExecuteSetQuality(*picture), c.Result);
        // Both are checked: the object that the caller passed in and the row in the catalogue have
        // to carry the same level.
        EXPECT_EQ(picture->FieldByID(ZBild::FieldQualitaet)->AsString(), c.Level);
        EXPECT_EQ(Level(key), c.Level);
    }
    // The dialog keeps its place for the next time.
    EXPECT_TRUE(Config->RestoreFormPosition(&probe));
}

TEST_F(QualityLevel, ANewLevelJoinsTheListInRankWithTheFirstRowSelected)
{
    AddQuality(QStringLiteral("Gut"), 2);
    struct Case
    {
        const char *Name;
        int Rank; // 0: the property dialog is cancelled
        QStringList Listed;
        QString Selected;
    };
    const Case cases[] = {
        {"a rank below the others", 1, {QStringLiteral("Neu"), QStringLiteral("Gut")}, QStringLiteral("Neu")},
        {"a rank above the others", 7, {QStringLiteral("Gut"), QStringLiteral("Neu")}, QStringLiteral("Gut")},
        // Nothing new, so the selection stays as it was: none.
        {"cancelled", 0, {QStringLiteral("Gut")}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString key = AddPicture(0, FOriginal);
        std::unique_ptr<ZBild> picture = Read(key);
        const int before = Rows(tQualitaeten);
        bool saved = false;
        WhenShown<TDlgBildQualitaetsstufeSetzen>([&](TDlgBildQualitaetsstufeSetzen &dialog) {
            // A picture added without a level opens the list with nothing selected, which the
            // cancelled case relies on below.
            EXPECT_EQ(dialog.SelectedQuality(), nullptr);
            // Has to stand ready before Action_Neu is triggered, as the property dialog opens and
            // closes inside that call.
            ZDialogScript script([&](TDlgEigenschaften &properties) {
                if (c.Rank == 0) {
                    properties.Action_Cancel->trigger();
                    return;
                }
                properties.Edit_Bezeichnung->setText(QStringLiteral("Neu"));
                properties.Control<QSpinBox>(QStringLiteral("Edit_Stufe"))->setValue(c.Rank);
                saved = properties.Action_OkayExecute();
            });
            dialog.Action_Neu->trigger();
            // Proves that the property dialog really opened; in the cancelled case the unchanged
            // list would look the same without it.
            EXPECT_TRUE(script.Fired());
            EXPECT_EQ(Captions(dialog), c.Listed);
            // The selection goes to the first row, not to the new level: with rank 7 "Neu" is
            // listed second, and "Gut" is selected.
            EXPECT_EQ(Caption(dialog.SelectedQuality()), c.Selected);
            EXPECT_EQ(dialog.Action_Okay->isEnabled(), !c.Selected.isEmpty());
            // Row 0 is selected outright, so that OK also works after the cancelled case, where
            // nothing was selected.
            dialog.ListView->selectionModel()->setCurrentIndex(RowIndex(dialog, 0), QItemSelectionModel::ClearAndSelect);
            dialog.Action_Okay->trigger();
        });
        EXPECT_TRUE(ExecuteSetQuality(*picture));
        EXPECT_EQ(saved, c.Rank != 0);
        EXPECT_EQ(Rows(tQualitaeten), before + (c.Rank != 0 ? 1 : 0));
        // The picture stores the key, so the caption is looked up: "Neu" for rank 1, "Gut" for the
        // other two cases.
        EXPECT_EQ(Column(tQualitaeten, Level(key), QStringLiteral("caption")), c.Listed.first());
        // Leaves only "Gut" for the next case, whose expected list would otherwise hold an
        // additional "Neu".
        if (c.Rank != 0)
            FDb->GetTable(tQualitaeten)->DeleteWhere(QStringLiteral("caption = ?"), {QStringLiteral("Neu")});
    }
}

TEST_F(QualityLevel, EveryTextOfBothFormsComesFromTheLanguageFile)
{
    ExpectFormTextsOfEach({{"rotation", FormMaker<TDlgBilderDrehen>()},
                           {"quality", FormMaker<TDlgBildQualitaetsstufeSetzen>()}});
    // Created directly and never shown: the column heading is in the list's model and can be read
    // without running the dialog.
    std::unique_ptr<TDlgBildQualitaetsstufeSetzen> quality(TDlgOrvena::create<TDlgBildQualitaetsstufeSetzen>());
    EXPECT_EQ(quality->ListView->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Qualitätsstufe"));
}

} // namespace picturerotationtest
