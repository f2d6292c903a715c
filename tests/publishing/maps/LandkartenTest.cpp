#include "maps/Landkarten.h"

#include "CatalogueFixture.h"
#include "ScriptedPrompter.h"

#include "GloVar.h"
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
        FPreviousSession = Session;
        Session = &FSession;
        FDb = OpenFirebirdCatalogue(QStringLiteral("maps"));
        ASSERT_NE(FDb, nullptr);
        DataBase = FDb.get();
    }
    void TearDown() override
    {
        DataBase = nullptr;
        Session = FPreviousSession;
    }

    void WriteFile(const QString &name, const ZMapCalibration &calibration)
    {
        ZIniFile ini(FMaps.filePath(name));
        WriteMapCalibration(ini, calibration);
        ASSERT_TRUE(ini.UpdateFile());
    }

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

    int Rows() { return FDb->GetTable(columndata::tLandkarten)->CountAll(); }

    QTemporaryDir FMaps;
    ZSession FSession; // all rights
    ZSession *FPreviousSession = nullptr;
    std::unique_ptr<ZDataBase> FDb;
};

double Shifted(ZDataRecord &map, uint32_t id)
{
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
    ASSERT_TRUE(dialog.ImportMapFile(QStringLiteral("a.omap")));
    EXPECT_EQ(Rows(), 3);

    dialog.FillList();
    ASSERT_EQ(dialog.ListView->topLevelItemCount(), 3);
    for (int row = 0; row < 3; ++row) {
        ZDataRecord &map = *dialog.RowRecord(row);
        EXPECT_EQ(map.FieldByID(ZLandkarte::FieldGraphic)->AsString(), QStringLiteral("alpen.jpg"));
        // Stored to hundredths of a second.
        EXPECT_NEAR(Shifted(map, ZLandkarte::FieldMinLatitude), 136.0 - 1.5 / 680 * 100, 1.0 / 360000);
        EXPECT_NEAR(Shifted(map, ZLandkarte::FieldMaxLatitude), 136.0 - 1.5 / 680 * 100 + 1.5 / 680 * 900, 1.0 / 360000);
        EXPECT_NEAR(Shifted(map, ZLandkarte::FieldMinLongitude), 189.4, 1.0 / 360000);
        EXPECT_NEAR(Shifted(map, ZLandkarte::FieldMaxLongitude), 196.6, 1.0 / 360000);
        EXPECT_EQ(map.FieldByID(ZLandkarte::FieldPixPerDegree)->AsInteger(), 166);
    }
    EXPECT_EQ(dialog.ListView->topLevelItem(0)->text(0), QStringLiteral("Alpen Nord"));
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

TEST_F(MapListTest, DegenerateFileIsRefusedWithAMessageAndWritesNothing)
{
    ZMapCalibration flat = Alps(false);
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

TEST_F(MapListTest, RemoveDeletesTheSelectedRowsAfterTheQuestion)
{
    WriteFile(QStringLiteral("a.omap"), Alps(false));
    ZScriptedPrompter prompter;
    TDlgLandkarten dialog(FMaps.path());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(dialog.ImportMapFile(QStringLiteral("a.omap")));
    dialog.FillList();
    EXPECT_TRUE(dialog.Action_Remove->isEnabled());
    dialog.ListView->clearSelection();
    EXPECT_FALSE(dialog.Action_Remove->isEnabled());
    dialog.ListView->topLevelItem(0)->setSelected(true);
    dialog.ListView->topLevelItem(2)->setSelected(true);

    prompter.AnswerConfirm({mrNo});
    dialog.Action_RemoveExecute();
    EXPECT_EQ(Rows(), 3);
    prompter.AnswerConfirm({mrYes});
    dialog.Action_RemoveExecute();
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(dialog.ListView->topLevelItemCount(), 1);
    ASSERT_EQ(prompter.Confirmations().size(), 2);
    EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("MAP_DELETE"));
}
