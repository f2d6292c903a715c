/*
 * Drives the map calibration dialog the way a user would and checks what it refuses, what it keeps
 * and what lands in the .omap file. A test writes JPEG pictures into a temporary map folder, opens
 * the dialog on that folder, then chooses a reference, a pixel and coordinates and stores them.
 * Answers to the file name and overwrite questions are queued in the scripted prompter before
 * SaveMap asks, and the prompter also records messages, which are compared by text number. Saved
 * calibrations are read back with ZIniFile or through a second dialog.
 */
#include "maps/CalibrateMap.h"

#include "maps/MapForms.h"
#include "masterdata/CoordinateEdits.h"
#include "CatalogueFixture.h"
#include "DialogTestSupport.h"
#include "OpenDialog.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"

#include "Format.h"
#include "GloVar.h"
#include "IniFile.h"
#include "Language.h"
#include "OrvenaEdit.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace calibratemaptest {

// gtest builds a new fixture for each test, so the map folder starts out empty and files left by
// one test cannot turn up in another.
class CalibrateMapTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a folder that
    // could not be created.
    void SetUp() override { ASSERT_TRUE(FMaps.isValid()); }

    // The flat colour is enough because the tests look at the picture's size and never at its
    // pixels. The name may contain a subfolder, which has to exist already.
    void Picture(const char *name, int width, int height)
    {
        ZBitmap bitmap(width, height);
        bitmap.Fill(qRgb(200, 220, 180));
        SaveJpegFile(bitmap, FMaps.filePath(QString::fromLatin1(name)), 90);
    }

    // Fills the fields without storing a reference; that takes Btn_SetValueClick afterwards.
    // Direction is an index into the combo box: 1 gives N for a latitude and E for a longitude, as
    // the saved values show.
    static void Enter(ZCoordinateEdits &edits, int degrees, int minutes, double seconds, int direction)
    {
        edits.Degrees->SetValue(degrees);
        edits.Minutes->SetValue(minutes);
        edits.Seconds->SetValue(seconds);
        edits.Direction->setCurrentIndex(direction);
    }

    // Both references of the Alps example set on the loaded picture.
    void SetAlps(TDlgCalibrateMap &dialog)
    {
        // The reference is chosen before the point and the coordinates are entered, because
        // Btn_SetValueClick stores them into whichever reference is selected at that moment.
        dialog.Rb_Ref1->click();
        dialog.SetCurrentPoint({100, 120});
        Enter(*dialog.Latitude, 47, 30, 0, 1);
        Enter(*dialog.Longitude, 10, 0, 0, 1);
        dialog.Btn_SetValueClick();
        dialog.Rb_Ref2->click();
        // Needs a picture larger than 1100 x 800, so the tests that call this use one of 1200 x
        // 900. Both the pixel and the coordinates differ from those of reference 1.
        dialog.SetCurrentPoint({1100, 800});
        Enter(*dialog.Latitude, 46, 0, 0, 1);
        Enter(*dialog.Longitude, 16, 0, 0, 1);
        dialog.Btn_SetValueClick();
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir FMaps;
    ZShippedTexts FTexts;
};

} // namespace calibratemaptest

using namespace calibratemaptest;

TEST_F(CalibrateMapTest, PicturesSmallerThanTheDetailAreRefused)
{
    // 200 is the smallest side accepted. The second picture is one pixel too narrow but tall
    // enough, so its refusal shows that the sides are checked separately and not by area.
    Picture("square.jpg", 200, 200);
    Picture("narrow.jpg", 199, 500);
    ZScriptedPrompter prompter;
    TDlgCalibrateMap dialog(FMaps.path());
    EXPECT_TRUE(dialog.LoadPicture(QStringLiteral("square.jpg")));
    // A newly loaded picture starts with the current point in its centre: 200 / 2 = 100 on both
    // axes.
    EXPECT_EQ(dialog.CurrentPoint(), QPoint(100, 100));
    EXPECT_EQ(dialog.StatusPanel[0]->text(), QStringLiteral("200 x 200"));
    EXPECT_FALSE(dialog.LoadPicture(QStringLiteral("narrow.jpg")));
    EXPECT_FALSE(dialog.LoadPicture(QStringLiteral("missing.jpg")));
    // One message for the narrow picture and one for the missing file; the accepted picture adds
    // none.
    ASSERT_EQ(prompter.Messages().size(), 2);
    EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(598));
    EXPECT_EQ(dialog.Picture().width(), 200) << "the refused picture leaves the loaded one";

    // The refused names used to be recorded beside the shown picture's size, so a save wrote
    // one file's name with the other's size.
    dialog.Rb_Ref1->click();
    // Both points lie within the 200 x 200 picture and on different pixels, so nothing but the
    // recorded name and size is at stake in the save below.
    dialog.SetCurrentPoint({20, 30});
    Enter(*dialog.Latitude, 47, 30, 0, 1);
    Enter(*dialog.Longitude, 10, 0, 0, 1);
    dialog.Btn_SetValueClick();
    dialog.Rb_Ref2->click();
    dialog.SetCurrentPoint({180, 170});
    Enter(*dialog.Latitude, 46, 0, 0, 1);
    Enter(*dialog.Longitude, 16, 0, 0, 1);
    dialog.Btn_SetValueClick();
    dialog.Edit_Caption->setText(QStringLiteral("Quadrat"));
    // Typed without an extension; SaveMap appends .omap.
    prompter.AnswerText(QStringLiteral("quadrat"));
    ASSERT_TRUE(dialog.SaveMap());
    const ZIniFile saved(FMaps.filePath(QStringLiteral("quadrat.omap")));
    EXPECT_EQ(saved.ReadString(QStringLiteral("Graphic"), QStringLiteral("FileName"), {}), QStringLiteral("square.jpg"));
    EXPECT_EQ(saved.ReadInteger(QStringLiteral("Graphic"), QStringLiteral("Width"), 0), 200);
    EXPECT_EQ(saved.ReadInteger(QStringLiteral("Graphic"), QStringLiteral("Height"), 0), 200);
}

TEST_F(CalibrateMapTest, ReferencesAreSetOnlyFromValidCoordinates)
{
    Picture("alpen.jpg", 1200, 900);
    ZScriptedPrompter prompter;
    TDlgCalibrateMap dialog(FMaps.path());
    ASSERT_TRUE(dialog.LoadPicture(QStringLiteral("alpen.jpg")));
    // No radio button is clicked first: reference 1 is the selected one in a new dialog, which is
    // why index 0 is checked below.
    Enter(*dialog.Latitude, 0, 0, 0, 1);
    Enter(*dialog.Longitude, 10, 0, 0, 1);
    dialog.Btn_SetValueClick();
    EXPECT_FALSE(dialog.ReferenceSet(0)) << "on the equator nothing is set, without a message";
    // One second beyond 84 degrees is refused with a message, while exactly 84 is accepted below,
    // so the limit itself belongs to the valid range.
    Enter(*dialog.Latitude, 84, 0, 1, 1);
    dialog.Btn_SetValueClick();
    EXPECT_FALSE(dialog.ReferenceSet(0));
    Enter(*dialog.Latitude, 84, 0, 0, 1);
    dialog.Btn_SetValueClick();
    EXPECT_TRUE(dialog.ReferenceSet(0));
    // A single text for three attempts: the equator was refused silently and the valid value needs
    // no message.
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(588)});
    // One reference is not enough to save. With both set the action is enabled even though the
    // caption is still empty, since SaveMap checks that itself.
    EXPECT_FALSE(dialog.Action_SaveMap->isEnabled());
    SetAlps(dialog);
    EXPECT_TRUE(dialog.Action_SaveMap->isEnabled());
    // Degrees are stored with an offset that keeps them positive: 90 for latitude, so 47 becomes
    // 137, and 180 for longitude, so 16 becomes 196. This also shows that SetAlps replaced the 84
    // degrees set before.
    EXPECT_EQ(dialog.Calibration().Reference[0].Latitude, QStringLiteral("137:30:0000:N"));
    EXPECT_EQ(dialog.Calibration().Reference[1].X, 1100);
    EXPECT_TRUE(dialog.Rb_Ref2->text().contains(QStringLiteral("(800)")));
}

TEST_F(CalibrateMapTest, SavingChecksCaptionAndPixelAndKeepsForeignKeys)
{
    Picture("alpen.jpg", 1200, 900);
    {
        // The inner scope closes the file, so its text is on disk before the dialog reads it.
        // Author is a key the dialog does not set, and it has to survive the overwrite.
        QFile existing(FMaps.filePath(QStringLiteral("alpen.txt.omap")));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("[Misc]\r\nAuthor=Amt\r\n");
    }
    ZScriptedPrompter prompter;
    TDlgCalibrateMap dialog(FMaps.path());
    ASSERT_TRUE(dialog.LoadPicture(QStringLiteral("alpen.jpg")));
    SetAlps(dialog);
    EXPECT_FALSE(dialog.SaveMap()) << "no caption";
    dialog.Edit_Caption->setText(QStringLiteral("Alpen Nord"));
    // An empty optional stands for a cancelled name prompt, as opposed to an empty name.
    prompter.AnswerText(std::nullopt);
    EXPECT_FALSE(dialog.SaveMap()) << "cancelled";
    // A folder part is dropped and the file stays in the map folder; the existing file is asked for.
    prompter.AnswerText(QStringLiteral("../../alpen.txt"));
    // Answers the overwrite question that follows the name. After a No the save is abandoned, so
    // the next attempt needs both answers queued again.
    prompter.Answer(mrNo);
    EXPECT_FALSE(dialog.SaveMap());
    prompter.AnswerText(QStringLiteral("../../alpen.txt"));
    prompter.Answer(mrYes);
    EXPECT_TRUE(dialog.SaveMap());
    // The extension is appended and does not replace the typed one: alpen.txt becomes
    // alpen.txt.omap.
    EXPECT_EQ(dialog.MapFileName(), QStringLiteral("alpen.txt.omap"));
    const ZIniFile saved(FMaps.filePath(QStringLiteral("alpen.txt.omap")));
    EXPECT_EQ(saved.ReadString(QStringLiteral("Misc"), QStringLiteral("Author"), {}), QStringLiteral("Amt"));
    EXPECT_EQ(saved.ReadString(QStringLiteral("Misc"), QStringLiteral("Caption"), {}), QStringLiteral("Alpen Nord"));
    EXPECT_EQ(saved.ReadInteger(QStringLiteral("Graphic"), QStringLiteral("Width"), 0), 1200);
    EXPECT_EQ(saved.ReadString(QStringLiteral("Reference 2"), QStringLiteral("Longitude"), {}), QStringLiteral("196:00:0000:E"));
    EXPECT_FALSE(QFileInfo::exists(QDir(FMaps.path()).filePath(QStringLiteral("../../alpen.txt.omap"))));

    // Both references on one pixel.
    dialog.Rb_Ref2->click();
    // Moves reference 2 onto the pixel of reference 1. Storing it is allowed; the clash is found
    // by SaveMap.
    dialog.SetCurrentPoint({100, 120});
    dialog.Btn_SetValueClick();
    EXPECT_FALSE(dialog.SaveMap());
    // Messages are kept in order over the whole test, so the first is still the missing caption
    // from the first save attempt.
    EXPECT_EQ(prompter.Messages().first().Text, GetLangText(88));
    EXPECT_EQ(prompter.Messages().last().Text, GetLangText(602));

    // A second dialog shares no state with the first, so what it shows comes from the file. The
    // stored 137 has to come back as 47 degrees.
    TDlgCalibrateMap reopened(FMaps.path());
    reopened.OpenMap(QStringLiteral("alpen.txt.omap"));
    EXPECT_EQ(reopened.Edit_Caption->text(), QStringLiteral("Alpen Nord"));
    EXPECT_EQ(reopened.CurrentPoint(), QPoint(100, 120)) << "reference 1 chosen and shown";
    EXPECT_EQ(reopened.Latitude->Degrees->GetAsInteger(), 47);
    EXPECT_TRUE(reopened.Action_SaveMap->isEnabled());
}

// A calibration file with a value the writer never writes is refused before anything of it is
// taken over.
TEST_F(CalibrateMapTest, OpeningAFaultyCalibrationFileChangesNothing)
{
    Picture("alpen.jpg", 1200, 900);
    {
        QFile file(FMaps.filePath(QStringLiteral("kaputt.omap")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Caption and picture are valid and come before the bad X. A reader that applied values as
        // it went would already have changed the dialog by then, which the checks below would
        // notice.
        file.write("[Misc]\r\nCaption=Kaputt\r\n[Graphic]\r\nFileName=alpen.jpg\r\nWidth=1200\r\nHeight=900\r\n"
                   "[Reference 1]\r\nLatitude=137:30:0000:N\r\nLongitude=190:00:0000:E\r\nX=zehn\r\nY=120\r\n");
    }
    ZScriptedPrompter prompter;
    TDlgCalibrateMap dialog(FMaps.path());
    EXPECT_FALSE(dialog.OpenMap(QStringLiteral("kaputt.omap")));
    EXPECT_TRUE(dialog.MapFileName().isEmpty());
    EXPECT_TRUE(dialog.Edit_Caption->text().isEmpty());
    EXPECT_FALSE(dialog.Action_SaveMap->isEnabled());
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Text, FormatText(GetLangText(kMapFileFaultText),
                                                      {QStringLiteral("kaputt.omap"), QStringLiteral("zehn"),
                                                       QStringLiteral("Reference 1"), QStringLiteral("X")}));
}

// "Bild importieren" keeps to the map folder: the chooser opens there and cannot leave it, and a
// picture of a subfolder is refused with the reason instead of a failed load of a file that is
// not where the calibration would look for it.
TEST_F(CalibrateMapTest, PicturesAreChosenInsideTheMapFolder)
{
    std::unique_ptr<ZDataBase> db = OpenFirebirdCatalogue(QStringLiteral("calibrate"));
    ASSERT_NE(db, nullptr);
    // The global merely borrows the catalogue; db owns it.
    DataBase = db.get();
    Picture("alpen.jpg", 1200, 900);
    ASSERT_TRUE(QDir(FMaps.path()).mkpath(QStringLiteral("alt")));
    Picture("alt/alt.jpg", 1200, 900);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // Resolves symbolic links, since a temporary folder can be reached by more than one path and a
    // plain text comparison could then fail for the same folder.
    const auto canonical = [](const QString &folder) { return QFileInfo(folder).canonicalFilePath(); };

    ZScriptedPrompter prompter;
    TDlgCalibrateMap dialog(FMaps.path());
    dialog.show();
    QString startedAt;
    QString outside;
    // Registered before the action is triggered, because the chooser is operated while trigger()
    // is still running; the values captured here are read right after it returns.
    WhenShown<TDlgOpenDialog>([&](TDlgOpenDialog &d) {
        startedAt = d.CurrentFolder();
        // The attempt to leave is expected to have no effect, so the folder is read back here and
        // compared after the chooser has closed.
        d.BrowseTo(elsewhere.path());
        outside = d.CurrentFolder();
        d.BrowseTo(FMaps.filePath(QStringLiteral("alt")));
        ASSERT_EQ(d.ListedNames(), QStringList{QStringLiteral("alt.jpg")});
        d.ListView->item(0)->setSelected(true);
        d.Action_Open->trigger();
    });
    dialog.Action_OpenPicture->trigger();
    EXPECT_EQ(canonical(startedAt), canonical(FMaps.path()));
    EXPECT_EQ(canonical(outside), canonical(FMaps.path())) << "the tree keeps to the map folder";
    EXPECT_TRUE(dialog.Picture().isNull());
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Text,
              FormatText(GetLangText(8252), {QStringLiteral("alt.jpg"), QDir::toNativeSeparators(FMaps.path())}));

    WhenShown<TDlgOpenDialog>([&](TDlgOpenDialog &d) {
        // indexOf gives -1 for a name that is not listed, and item(-1) would be null, hence the
        // check before the row is used.
        const int row = static_cast<int>(d.ListedNames().indexOf(QStringLiteral("alpen.jpg")));
        ASSERT_GE(row, 0);
        d.ListView->item(row)->setSelected(true);
        d.Action_Open->trigger();
    });
    dialog.Action_OpenPicture->trigger();
    EXPECT_EQ(dialog.Picture().width(), 1200);
    // Still the one message from the refused picture: the accepted one adds none.
    EXPECT_EQ(prompter.Messages().size(), 1);
    // Cleared before db is destroyed at the end of the scope, so the global does not point to a
    // deleted catalogue.
    DataBase = nullptr;
}

// Without a map volume the warning says where the map folder is set.
TEST(MapFolderMessage, SaysWhereTheFolderIsSet)
{
    // Loads the texts first, since this test has no fixture to do it.
    ZShippedTexts texts;
    const QString message = NoMapFolderMessage();
    EXPECT_TRUE(message.startsWith(GetLangText(629)));
    EXPECT_TRUE(message.contains(QStringLiteral("Bildordner"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Landkarten"))) << message.toStdString();
}

TEST_F(CalibrateMapTest, Screenshot)
{
    const QString shots = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "screenshots only when asked for";
    ZBitmap bitmap(1200, 900);
    bitmap.Fill(qRgb(220, 232, 200));
    // Vertical lines every 100 pixels, from x = 0 to 1100, give the otherwise flat picture
    // something to see in the screenshot.
    for (int y = 0; y < 900; ++y)
        for (int x = 0; x < 1200; x += 100)
            bitmap.SetPixel(x, y, qRgb(120, 120, 120));
    SaveJpegFile(bitmap, FMaps.filePath(QStringLiteral("alpen.jpg")), 90);
    ZScriptedPrompter prompter;
    auto *dialog = TDlgOrvena::create<TDlgCalibrateMap>(FMaps.path());
    dialog->show();
    ASSERT_TRUE(dialog->LoadPicture(QStringLiteral("alpen.jpg")));
    SetAlps(*dialog);
    dialog->Edit_Caption->setText(QStringLiteral("Alpen Nord"));
    // Lets pending layout and paint events run, so the grabbed image shows the values just set.
    QApplication::processEvents();
    dialog->grab().save(QDir(shots).filePath(QStringLiteral("calibrate.png")));
    delete dialog;
}
