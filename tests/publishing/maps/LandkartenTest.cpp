/*
 * Checks the map list dialog against a Firebird catalogue: importing calibration files, refusing
 * faulty ones and deleting rows. The dialog finds its database and rights through the globals
 * DataBase and Session, so the fixture points them at its own objects before a test and releases
 * them afterwards. A test writes a calibration file into the temporary folder, has a
 * TDlgLandkarten on that folder import it, then compares the table with what the scripted prompter
 * recorded. FillList has to run before rows are read from the list.
 */
#include "maps/Landkarten.h"

#include "CatalogueFixture.h"
#include "ScriptedPrompter.h"

#include "Format.h"
#include "GloVar.h"
#include "Language.h"
#include "ShippedLanguage.h"
#include "IniFile.h"
#include "PrgConfig.h"
#include "entities/Geo.h"
#include "fields/Fields.h"
#include "maps/MapFile.h"
#include "records/ColumnTable.h"
#include "records/Session.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace landkartentest {

class MapListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FMaps.isValid());
        // Kept so that TearDown can hand the former session back; FSession lives no longer than
        // the fixture.
        FPreviousSession = Session;
        Session = &FSession;
        FDb = OpenFirebirdCatalogue(QStringLiteral("maps"));
        ASSERT_NE(FDb, nullptr);
        DataBase = FDb.get();
    }
    void TearDown() override
    {
        // Both globals must let go here, because gtest destroys the fixture, and FDb and FSession
        // with it, after TearDown.
        DataBase = nullptr;
        Session = FPreviousSession;
    }

    void WriteFile(const QString &name, const ZMapCalibration &calibration)
    {
        ZIniFile ini(FMaps.filePath(name));
        WriteMapCalibration(ini, calibration);
        // A fatal assertion needs a void function and leaves just this helper; the calling test
        // runs on, with the failure recorded.
        ASSERT_TRUE(ini.UpdateFile());
    }

    // The two references are 1000 pixels and 6 degrees apart across, 680 pixels and 1.5 degrees
    // apart down. With southEastFirst the same two points change places, so the import must give
    // the same edges.
    static ZMapCalibration Alps(bool southEastFirst)
    {
        ZMapCalibration c;
        c.Caption = QStringLiteral("Alpen Nord");
        c.FileName = QStringLiteral("alpen.jpg");
        c.Width = 1200;
        c.Height = 900;
        c.Reference[0] = {QStringLiteral("137:30:0000:N"), QStringLiteral("190:00:0000:E"), 100, 120};
        c.Reference[1] = {QStringLiteral("136:00:0000:N"), QStringLiteral("196:00:0000:E"), 1100, 800};
        if (southEastFirst)
            std::swap(c.Reference[0], c.Reference[1]);
        return c;
    }

    // Counts the rows in the database, not those in the list, so it holds without a call of
    // FillList.
    int Rows() { return FDb->GetTable(columndata::tLandkarten)->CountAll(); }

    QTemporaryDir FMaps;
    ZSession FSession; // all rights
    ZSession *FPreviousSession = nullptr;
    std::unique_ptr<ZDataBase> FDb;
};

double ShiftedDegrees(ZDataRecord &map, uint32_t id)
{
    // The cast to a reference throws std::bad_cast if the field is no coordinate field, which
    // fails the test instead of comparing a wrong number.
    return dynamic_cast<ZCoordField &>(*map.FieldByID(id)).GetShiftedDegrees();
}

} // namespace landkartentest

using namespace landkartentest;

TEST_F(MapListTest, ImportWritesTheEdgesAndEveryImportIsANewRow)
{
    WriteFile(QStringLiteral("a.omap"), Alps(false));
    WriteFile(QStringLiteral("b.omap"), Alps(true));
    ZScriptedPrompter prompter;
    TDlgLandkarten dialog(FMaps.path());
    ASSERT_TRUE(dialog.ImportMapFile(QStringLiteral("a.omap")));
    ASSERT_TRUE(dialog.ImportMapFile(QStringLiteral("b.omap")));
    // The same file again: an import does not look for an earlier row of the same map, so three
    // calls make three rows.
    ASSERT_TRUE(dialog.ImportMapFile(QStringLiteral("a.omap")));
    EXPECT_EQ(Rows(), 3);

    dialog.FillList();
    ASSERT_EQ(dialog.ListView->topLevelItemCount(), 3);
    for (int row = 0; row < 3; ++row) {
        ZDataRecord &map = *dialog.RowRecord(row);
        // The loop expects the same values in all three rows, so the order in which the list shows
        // them does not matter.
        EXPECT_EQ(map.FieldByID(ZLandkarte::FieldGraphic)->AsString(), QStringLiteral("alpen.jpg"));
        // Stored to hundredths of a second.
        EXPECT_NEAR(ShiftedDegrees(map, ZLandkarte::FieldMinLatitude), 136.0 - 1.5 / 680 * 100, 1.0 / 360000);
        // The lower edge lies 100 pixels below the reference at Y 800 and the upper edge 900
        // pixels above that: 136 - 0.2206 = 135.7794 and 135.7794 + 1.9853 = 137.7647.
        EXPECT_NEAR(ShiftedDegrees(map, ZLandkarte::FieldMaxLatitude), 136.0 - 1.5 / 680 * 100 + 1.5 / 680 * 900, 1.0 / 360000);
        // One pixel is 6 / 1000 = 0.006 degrees, so the west edge is 190 - 100 * 0.006 = 189.4 and
        // the east edge 189.4 + 1200 * 0.006 = 196.6.
        EXPECT_NEAR(ShiftedDegrees(map, ZLandkarte::FieldMinLongitude), 189.4, 1.0 / 360000);
        EXPECT_NEAR(ShiftedDegrees(map, ZLandkarte::FieldMaxLongitude), 196.6, 1.0 / 360000);
        // 1000 pixels / 6 degrees = 166.67, cut to a whole number.
        EXPECT_EQ(map.FieldByID(ZLandkarte::FieldPixPerDegree)->AsInteger(), 166);
    }
    EXPECT_EQ(dialog.ListView->topLevelItem(0)->text(0), QStringLiteral("Alpen Nord"));
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

TEST_F(MapListTest, DegenerateFileIsRefusedWithAMessageAndWritesNothing)
{
    ZMapCalibration flat = Alps(false);
    // With both references in one pixel row there is no latitude per pixel to compute.
    flat.Reference[1].Y = flat.Reference[0].Y;
    WriteFile(QStringLiteral("flat.omap"), flat);
    ZMapCalibration sizeless = Alps(false);
    sizeless.Width = 0;
    WriteFile(QStringLiteral("sizeless.omap"), sizeless);
    ZScriptedPrompter prompter;
    TDlgLandkarten dialog(FMaps.path());
    EXPECT_FALSE(dialog.ImportMapFile(QStringLiteral("flat.omap")));
    EXPECT_FALSE(dialog.ImportMapFile(QStringLiteral("sizeless.omap")));
    EXPECT_FALSE(dialog.ImportMapFile(QStringLiteral("missing.omap")));
    EXPECT_EQ(Rows(), 0);
    ASSERT_EQ(prompter.Messages().size(), 3);
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
}

// A value the writer never writes used to be taken as 0 or as a coordinate out of order, which
// imported maps with swapped or empty edges.
TEST_F(MapListTest, FaultyValuesAreRefusedNamingFileAndKey)
{
    // One value is spoilt per case. Seconds are written in hundredths, so 6000 means 60.00 and is
    // out of range, like minute 60. 080 with N contradicts itself, since shifted latitudes below
    // 90 are south. 8O0 holds the letter O, and 4294967296 is 2 to the 32nd, which would wrap to 0
    // in 32 bits.
    struct Case
    {
        const char *name;
        const char *section;
        const char *key;
        const char *value;
    } cases[] = {
        {"latitude not a coordinate", "Reference 1", "Latitude", "siebenundvierzig"},
        {"latitude with a longitude's letter", "Reference 1", "Latitude", "190:00:0000:E"},
        {"longitude with a latitude's letter", "Reference 2", "Longitude", "136:00:0000:N"},
        {"unknown hemisphere", "Reference 2", "Latitude", "136:00:0000:X"},
        {"minutes out of range", "Reference 1", "Latitude", "137:60:0000:N"},
        {"seconds out of range", "Reference 1", "Longitude", "190:00:6000:E"},
        {"north below the equator", "Reference 1", "Latitude", "080:00:0000:N"},
        {"short text", "Reference 2", "Latitude", "136:0:0:N"},
        {"X not a number", "Reference 1", "X", "hundert"},
        {"Y with a letter", "Reference 2", "Y", "8O0"},
        {"X hexadecimal", "Reference 1", "X", "0x64"},
        {"X overflows", "Reference 2", "X", "99999999999"},
        {"X left of the picture", "Reference 1", "X", "-1"},
        {"X right of the picture", "Reference 2", "X", "1201"},
        {"Y below the picture", "Reference 2", "Y", "901"},
        {"width not a number", "Graphic", "Width", "breit"},
        {"height negative", "Graphic", "Height", "-900"},
        {"width overflows", "Graphic", "Width", "4294967296"},
        {"picture in another folder", "Graphic", "FileName", "../alpen.jpg"},
    };
    ZShippedTexts texts;
    TDlgLandkarten dialog(FMaps.path());
    for (const Case &c : cases) {
        const QString file = QStringLiteral("kaputt.omap");
        {
            ZIniFile ini(FMaps.filePath(file));
            // The complete calibration goes in first, since the file still holds the fault of the
            // previous case; then one key is overwritten. The other way round the fault would be
            // lost.
            WriteMapCalibration(ini, Alps(false));
            ini.WriteString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QString::fromLatin1(c.value));
            ASSERT_TRUE(ini.UpdateFile());
        }
        // A new prompter per case, so the message count starts from zero.
        ZScriptedPrompter prompter;
        EXPECT_FALSE(dialog.ImportMapFile(file)) << c.name;
        ASSERT_EQ(prompter.Messages().size(), 1) << c.name;
        EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error) << c.name;
        // The message takes file, value, section and key in this order, and quotes the value
        // exactly as it stands in the file.
        EXPECT_EQ(prompter.Messages()[0].Text,
                  FormatText(GetLangText(kMapFileFaultText), {file, QString::fromLatin1(c.value), QString::fromLatin1(c.section),
                                                              QString::fromLatin1(c.key)}))
            << c.name;
    }
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(dialog.ListView->topLevelItemCount(), 0);

    // The cross-hair reaches one past the last pixel; a map there is still a map.
    ZMapCalibration edge = Alps(false);
    edge.Reference[1].X = 1200;
    edge.Reference[1].Y = 900;
    WriteFile(QStringLiteral("rand.omap"), edge);
    ZScriptedPrompter prompter;
    EXPECT_TRUE(dialog.ImportMapFile(QStringLiteral("rand.omap")));
    EXPECT_EQ(Rows(), 1);
}

TEST_F(MapListTest, RemoveDeletesTheSelectedRowsAfterTheQuestion)
{
    WriteFile(QStringLiteral("a.omap"), Alps(false));
    ZScriptedPrompter prompter;
    TDlgLandkarten dialog(FMaps.path());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(dialog.ImportMapFile(QStringLiteral("a.omap")));
    dialog.FillList();
    // The action follows the selection: it is on straight after FillList and goes off once nothing
    // is selected.
    EXPECT_TRUE(dialog.Action_Remove->isEnabled());
    dialog.ListView->clearSelection();
    EXPECT_FALSE(dialog.Action_Remove->isEnabled());
    dialog.ListView->topLevelItem(0)->setSelected(true);
    // The two rows are not neighbours, so the list has to allow several selected rows and the
    // deletion must not treat them as a range.
    dialog.ListView->topLevelItem(2)->setSelected(true);

    prompter.AnswerConfirm({mrNo});
    dialog.Action_RemoveExecute();
    EXPECT_EQ(Rows(), 3);
    prompter.AnswerConfirm({mrYes});
    dialog.Action_RemoveExecute();
    // 3 - 2 = 1. The list has to shrink too, without the test calling FillList again.
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(dialog.ListView->topLevelItemCount(), 1);
    // Two calls, two questions: the user is asked once per deletion, not once per row.
    ASSERT_EQ(prompter.Confirmations().size(), 2);
    EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("MAP_DELETE"));
}
