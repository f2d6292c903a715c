// The per-database settings on both real backends: defaults, the load rules, the save that
// replaces the table's rows, the move of an old catalogue's config record, the internal volumes
// of a catalogue in a temporary folder, and the role's rights from the users and rights tables.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "database/RoleRights.h"
#include "records/ColumnTable.h"
#include "records/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <map>
#include "records/TableNumbers.h"

namespace {

using columndata::tVolumes;
using columndata::tConfig;
using columndata::tBenutzer;
using columndata::tRollen;
using columndata::tRechte;
using columndata::tCustomising;

// Goes by the field's class: a ZDataRecordField takes the value as storage text, any other field
// takes the variant itself. ASSERT_NE only returns from this helper, so an unknown column marks
// the test as failed while the caller carries on with its next step.
void Set(ZDataRecord &record, const char *column, const QVariant &value)
{
    ZField *field = record.Fields().FieldByName(QString::fromLatin1(column));
    ASSERT_NE(field, nullptr) << column;
    if (dynamic_cast<ZDataRecordField *>(field))
        field->LoadStorageText(value.toString());
    else
        field->SetAsVariant(value);
}

// An unknown column gives a marker text instead of a null access, so a wrong name shows up as a
// failed comparison that prints "<no column>".
QString Text(const ZDataRecord &record, const char *column)
{
    const ZField *field = record.GetFields().FieldByName(QString::fromLatin1(column));
    return field ? field->AsString() : QStringLiteral("<no column>");
}

// Inserts one row and returns its key, which callers pass on as the value of a referring column
// such as rolle or basevolume. The default key is made anew at each call, so rows inserted without
// an explicit key do not share one. The key is set before fill runs, so fill could still replace
// it, but the returned key would then be wrong.
QString InsertRow(ZDataBase &database, int table, const std::function<void(ZDataRecord &)> &fill = {},
                  const QString &key = NewRecordKey())
{
    std::unique_ptr<ZDataRecord> record = database.GetTable(table)->CreateRecord();
    record->FieldByID(FieldIdUkey)->SetAsString(key);
    if (fill)
        fill(*record);
    record->InsertRecord();
    return key;
}

// Data goes in as text for both types, as custdata holds it: an "I" row carries "640", not a
// number. The caption is left unset.
void InsertSetting(ZDataBase &database, int key, const QString &type, const QString &data)
{
    InsertRow(database, tCustomising, [&](ZDataRecord &r) {
        Set(r, "custkey", key);
        Set(r, "custtype", type);
        Set(r, "custdata", data);
    });
}

struct ZStoredSetting
{
    QString Caption;
    QString Type;
    QString Data;
    // Compares all three texts. The standard map comparison relies on it when
    // AFailedSaveKeepsTheOldRowsAndIsNotRaised compares the whole table before and after.
    bool operator==(const ZStoredSetting &) const = default;
};

// The rows of table customising by key; a key stored twice shows as "<twice>".
std::map<int, ZStoredSetting> StoredSettings(ZDataBase &database)
{
    std::map<int, ZStoredSetting> rows;
    const std::unique_ptr<ZResultSet> set = database.GetTable(tCustomising)->SelectAll(true);
    while (set->Next()) {
        const ZDataRecord &row = *set->Current();
        const ZStoredSetting setting{Text(row, "caption"), Text(row, "custtype"), Text(row, "custdata")};
        // emplace leaves an existing entry alone and reports false, so a second row with the same
        // key ends up here. Only the caption is overwritten; type and data stay those of the first
        // row read. The map's size therefore does not reveal a double key, but a comparison with
        // the caption does.
        if (!rows.emplace(Text(row, "custkey").toInt(), setting).second)
            rows[Text(row, "custkey").toInt()].Caption = QStringLiteral("<twice>");
    }
    return rows;
}

// Positions count from 1, as in GetBool1Flag, and must lie between 1 and 32. Flags({2, 28}) sets
// the characters at index 1 and 27 and leaves the other thirty at '0'.
QString Flags(std::initializer_list<int> positions)
{
    QString flags(32, QLatin1Char('0'));
    for (int position : positions)
        flags[position - 1] = QLatin1Char('1');
    return flags;
}

// The same key seen from another workstation: its open transaction holds the rows it touched.
class ZOtherSession
{
public:
    // Opens a second connection with the parameters of the first and starts its transaction at
    // once, so whatever Touch updates stays locked until Release or the destructor.
    explicit ZOtherSession(ZDataBase &database)
    {
        const ZConnectParams &params = database.Backend()->Params();
        FBackend = database.SqlDialect() == sqlFirebird ? OpenFirebirdDatabase(params) : OpenMySqlDatabase(params);
        FBackend->StartTransaction();
    }
    // Release may already have ended the transaction, so the rollback is made only when one is
    // still open.
    ~ZOtherSession()
    {
        if (FBackend->InTransaction())
            FBackend->Rollback();
    }
    // Setting ukey to itself changes no data but still makes the server lock the matching rows for
    // this transaction. Table and column are joined into the text because a placeholder can stand
    // only for a value; the value itself is bound.
    void Touch(const QString &table, const QString &column, const QVariant &value)
    {
        FBackend->Execute(QStringLiteral("update ") + table + QStringLiteral(" set ukey = ukey where ") + column
                              + QStringLiteral(" = ?"),
                          {value});
    }
    void Release() { FBackend->Rollback(); }

private:
    std::unique_ptr<ZBackend> FBackend;
};

// A catalogue on each backend as the global DataBase, with the table update's version row
// removed unless a test keeps it; Customising is freed afterwards.
class CustomisingOnBackend : public ::testing::TestWithParam<uint8_t>
{
protected:
    void SetUp() override
    {
        FVersion = ProgVersion;
        ProgVersion = ParseProgramVersion(QStringLiteral("6.1.2.345"));
        if (GetParam() == sqlMySql) {
            ORVENA_REQUIRE_MARIADB();
            FServer = std::make_unique<ZMariaDbTestDatabase>();
            ASSERT_TRUE(FServer->Ok()) << FServer->Error().toStdString();
            FDataBase = OpenMariaDbCatalogue(*FServer);
            ASSERT_NE(FDataBase, nullptr);
            // The name is set by hand because the default of key 30005 is the file name without
            // folder and suffix, here "Reisen 2004".
            FDataBase->SetDatabaseFileName(QStringLiteral("/srv/kataloge/Reisen 2004.mysql"));
            FBaseName = QStringLiteral("Reisen 2004");
        } else {
            QString path;
            FDataBase = OpenFirebirdCatalogue(QStringLiteral("custom"), &path);
            ASSERT_NE(FDataBase, nullptr);
            FBaseName = QFileInfo(path).completeBaseName();
        }
        // Only a borrowed pointer: FDataBase keeps ownership, and TearDown clears the global
        // before the member is destroyed.
        DataBase = FDataBase.get();
    }

    // GoogleTest calls this even when SetUp failed or the test body stopped at an ASSERT, so it
    // has to cope with a Customising that was not created; deleting null does nothing. The
    // settings go while FDataBase still exists, since members are destroyed only after TearDown.
    void TearDown() override
    {
        delete Customising;
        Customising = nullptr;
        DataBase = nullptr;
        ProgVersion = FVersion;
    }

    // Lets a test count rows from zero and keeps a stored version from standing in for a default.
    void ClearSettingsTable() { FDataBase->ExecSql(QStringLiteral("delete from customising")); }

    ZScriptedPrompter FPrompter;
    ZProgVersion FVersion;
    // Members are destroyed in reverse order, so FDataBase closes its connection before the test
    // database it is connected to goes. Keep FServer declared ahead of FDataBase.
    std::unique_ptr<ZMariaDbTestDatabase> FServer;
    std::unique_ptr<ZDataBase> FDataBase;
    QString FBaseName;
};

// ---- loading ----

TEST_P(CustomisingOnBackend, AnEmptyTableGivesTheDefaults)
{
    ClearSettingsTable();
    const ZCustomising settings(FDataBase.get());
    const std::pair<int, int32_t> integers[] = {{10013, 300}, {10014, 200}, {10015, 1}, {10016, 0}, {10018, 65280},
                                                {10020, 0},   {10002, 0}};
    for (const auto &[key, value] : integers)
        EXPECT_EQ(settings.GetInteger(key), value) << key;
    // Key 10020 does not hold the mode itself: its default 0 reads as mode 2.
    EXPECT_EQ(settings.GetVolumeLoadMode(), 2);
    EXPECT_EQ(settings.GetString(30002), QStringLiteral("(Auto)"));
    EXPECT_EQ(settings.GetString(30005), FBaseName);
    EXPECT_EQ(settings.Bool1(), Flags({27}));
    EXPECT_EQ(settings.Bool2(), Flags({}));
    EXPECT_EQ(settings.GetDatabaseVersion(), 0);
    // The defaults reach the table only with the next save.
    EXPECT_EQ(FDataBase->GetTable(tCustomising)->CountAll(), 0);
}

TEST_P(CustomisingOnBackend, StoredRowsAreReadByTheirType)
{
    ClearSettingsTable();
    InsertSetting(*FDataBase, 10013, QStringLiteral("I"), QStringLiteral("640"));
    InsertSetting(*FDataBase, 10002, QStringLiteral("I"), QStringLiteral("-7"));
    // Umlauts, typographic quotes, both plain quotes and a backslash: text that would come back
    // changed if it were pasted unescaped into SQL or passed through a narrower character set.
    InsertSetting(*FDataBase, 30002, QStringLiteral("S"), QStringLiteral("Archiv „Süd“ 'x' \"y\" \\"));
    // Digits in an "S" row: the stored type decides how the entry is read, not what the text looks
    // like, so GetInteger below gives 0 instead of 12.
    InsertSetting(*FDataBase, 30003, QStringLiteral("S"), QStringLiteral("12"));
    // Read as one decimal number, so the leading zeros drop out: 0006000100020345 becomes
    // 6000100020345.
    InsertSetting(*FDataBase, 30000, QStringLiteral("S"), QStringLiteral("0006000100020345"));
    InsertSetting(*FDataBase, 20000, QStringLiteral("S"), Flags({2, 28}));
    // Two characters only: position 2 is set, position 1 is clear, and position 30 lies past the
    // end, which must read as clear and not as an error.
    InsertSetting(*FDataBase, 20002, QStringLiteral("S"), QStringLiteral("01"));
    const ZCustomising settings(FDataBase.get());

    EXPECT_EQ(settings.GetInteger(10013), 640) << "a stored value is not replaced by its default";
    EXPECT_EQ(settings.GetInteger(10002), -7);
    EXPECT_EQ(settings.GetString(30002), QStringLiteral("Archiv „Süd“ 'x' \"y\" \\"));
    EXPECT_EQ(settings.GetInteger(30003), 0) << "a text entry has no integer";
    EXPECT_EQ(settings.GetString(10013), QString()) << "an integer entry has no text";
    EXPECT_EQ(settings.GetDatabaseVersion(), 6000100020345LL);
    // Position 28 is an import strategy of its own: 27 stays clear.
    EXPECT_EQ(settings.Bool1(), Flags({2, 28}));
    EXPECT_FALSE(settings.Contains(20000)) << "the flag strings are kept apart from the keys";
    EXPECT_FALSE(settings.Contains(20002));
    EXPECT_TRUE(settings.GetBool2Flag(2));
    EXPECT_FALSE(settings.GetBool2Flag(1));
    EXPECT_FALSE(settings.GetBool2Flag(30)) << "beyond a short string every flag is clear";
}

// The unique index has to go before the second insert, which it would refuse. MySQL index names
// belong to a table, so the statement must name it; Firebird index names stand for themselves in
// the whole database.
TEST_P(CustomisingOnBackend, AKeyStoredTwiceFailsTheLoad)
{
    ClearSettingsTable();
    // Only a catalogue made without the program's schema lacks the unique index.
    FDataBase->ExecSql(GetParam() == sqlMySql ? QStringLiteral("drop index idx_customising_custkey on customising")
                                              : QStringLiteral("drop index idx_customising_custkey"));
    InsertSetting(*FDataBase, 10013, QStringLiteral("I"), QStringLiteral("1"));
    InsertSetting(*FDataBase, 10013, QStringLiteral("I"), QStringLiteral("2"));
    // The constructor does the loading, so the exception comes out of the declaration itself and
    // no half-filled object is left behind.
    EXPECT_THROW(ZCustomising settings(FDataBase.get()), ECustomisingError);
}

// ---- access in memory ----

TEST_P(CustomisingOnBackend, FlagsVersionAndVolumeModeInMemory)
{
    ClearSettingsTable();
    InsertSetting(*FDataBase, 20000, QStringLiteral("S"), QStringLiteral("0100"));
    ZCustomising settings(FDataBase.get());
    EXPECT_TRUE(settings.GetBool1Flag(2));
    EXPECT_TRUE(settings.GetBool1Flag(27)) << "the load rule sets 27 in a short string too";
    // Together with position 2 from the stored "0100" this gives 010001 for the first six
    // characters.
    settings.SetBool1Flag(6, true);
    EXPECT_EQ(settings.Bool1().left(6), QStringLiteral("010001"));
    settings.SetBool1Flag(2, false);
    EXPECT_FALSE(settings.GetBool1Flag(2));

    struct Case
    {
        const char *name;
        QString stored;
        int64_t version;
    };
    // Text that does not parse as a number counts as version 0, the same as an empty or removed
    // entry, so callers get no error to handle.
    const Case versions[] = {
        {"sixteen digits", QStringLiteral("0005000200030004"), 5000200030004LL},
        {"not a number", QStringLiteral("6.1.2.3"), 0},
        {"empty", QString(), 0},
    };
    for (const Case &c : versions) {
        settings.SetString(30000, c.stored);
        EXPECT_EQ(settings.GetDatabaseVersion(), c.version) << c.name;
    }
    settings.Remove(30000);
    EXPECT_EQ(settings.GetDatabaseVersion(), 0);
    settings.Remove(30000); // nothing to remove is no error

    // Modes 3, 4 and 2 are stored as 1, 2 and 0. An unknown mode such as 7 is stored as 0 too and
    // therefore comes back as mode 2.
    const std::pair<int32_t, int32_t> modes[] = {{3, 1}, {4, 2}, {2, 0}, {7, 0}};
    for (const auto &[mode, stored] : modes) {
        settings.SetVolumeLoadMode(mode);
        EXPECT_EQ(settings.GetInteger(10020), stored) << mode;
        EXPECT_EQ(settings.GetVolumeLoadMode(), mode == 7 ? 2 : mode);
    }
    // A stored number that belongs to no mode, here 5, also reads as mode 2.
    settings.SetInteger(10020, 5);
    EXPECT_EQ(settings.GetVolumeLoadMode(), 2);
}

// ---- saving ----

TEST_P(CustomisingOnBackend, ASaveWritesOneRowPerKeyTheFlagRowsAndTheVersion)
{
    ClearSettingsTable();
    ZCustomising settings(FDataBase.get());
    settings.SetInteger(10002, 85);
    settings.SetString(30003, QStringLiteral("ÄÖÜ 'filmgruppe'"));
    settings.SetBool1Flag(3, true);
    settings.SetBool2Flag(1, true);
    ASSERT_TRUE(settings.SaveCustomising());
    // Called without an open transaction, the save must close the one it used. The next test
    // covers a caller that brings its own.
    EXPECT_FALSE(FDataBase->InTransaction());

    const std::map<int, ZStoredSetting> rows = StoredSettings(*FDataBase);
    // Count covers the keyed entries, the version included. The two flag strings are kept outside
    // them and add the rows 20000 and 20002.
    EXPECT_EQ(static_cast<int>(rows.size()), settings.Count() + 2);
    ASSERT_TRUE(rows.count(20000) && rows.count(20002) && rows.count(30000));
    // Position 3 was set above and 27 came from the load rule. The parentheses around the braced
    // value are needed because the preprocessor would otherwise split the macro arguments at its
    // commas.
    EXPECT_EQ(rows.at(20000), (ZStoredSetting{QStringLiteral("BOOL1"), QStringLiteral("S"), Flags({3, 27})}));
    EXPECT_EQ(rows.at(20002), (ZStoredSetting{QStringLiteral("BOOL2"), QStringLiteral("S"), Flags({1})}));
    EXPECT_EQ(rows.at(30000).Data, QStringLiteral("0006000100020345"));
    EXPECT_EQ(rows.at(10002), (ZStoredSetting{QString(), QStringLiteral("I"), QStringLiteral("85")}));
    EXPECT_EQ(rows.at(10018).Data, QStringLiteral("65280")) << "the defaults are written with the save";
    EXPECT_EQ(rows.at(30003), (ZStoredSetting{QString(), QStringLiteral("S"), QStringLiteral("ÄÖÜ 'filmgruppe'")}));

    // A second object reads the table afresh, so these checks cover what was stored and not what
    // the first object still holds in memory.
    const ZCustomising reloaded(FDataBase.get());
    EXPECT_EQ(reloaded.GetInteger(10002), 85);
    EXPECT_EQ(reloaded.GetString(30003), QStringLiteral("ÄÖÜ 'filmgruppe'"));
    EXPECT_EQ(reloaded.Bool1(), settings.Bool1());
    EXPECT_EQ(reloaded.Bool2(), settings.Bool2());
    EXPECT_EQ(reloaded.GetDatabaseVersion(), ProgVersion.Number);

    // The save replaces all rows instead of updating single ones, which is why a key that is gone
    // from memory also goes from the table.
    settings.Remove(10002);
    ASSERT_TRUE(settings.SaveCustomising());
    EXPECT_EQ(StoredSettings(*FDataBase).count(10002), 0u) << "a removed key leaves the table";
}

TEST_P(CustomisingOnBackend, ASaveInsideTheCallersTransactionLeavesItOpen)
{
    ClearSettingsTable();
    ZCustomising settings(FDataBase.get());
    FDataBase->BeginTransaction();
    EXPECT_TRUE(settings.SaveCustomising());
    // Still the caller's one level: the save neither ended the outer transaction nor left a level
    // of its own open.
    EXPECT_EQ(FDataBase->TransactionDepth(), 1);
    FDataBase->RollbackTransaction();
    EXPECT_EQ(FDataBase->GetTable(tCustomising)->CountAll(), 0) << "the caller's rollback takes the rows back";
}

TEST_P(CustomisingOnBackend, AFailedSaveKeepsTheOldRowsAndIsNotRaised)
{
    ClearSettingsTable();
    ZCustomising settings(FDataBase.get());
    settings.SetInteger(10002, 70);
    ASSERT_TRUE(settings.SaveCustomising());
    // Taken before the other session locks anything, as the state the failed save has to leave
    // behind.
    const std::map<int, ZStoredSetting> before = StoredSettings(*FDataBase);

    ZOtherSession other(*FDataBase);
    // Row 10002 is now held by the other transaction, so the save cannot replace it and has to
    // give up.
    other.Touch(QStringLiteral("customising"), QStringLiteral("custkey"), 10002);
    settings.SetInteger(10002, 90);
    // Starts as true so that an exception, which would skip the assignment, also fails the check
    // below.
    bool saved = true;
    EXPECT_NO_THROW(saved = settings.SaveCustomising());
    EXPECT_FALSE(saved);
    EXPECT_FALSE(FDataBase->InTransaction());
    // Ends the lock before the table is read again. The destructor later finds no open transaction
    // and does nothing.
    other.Release();
    EXPECT_EQ(StoredSettings(*FDataBase), before);
    EXPECT_EQ(settings.GetInteger(10002), 90) << "the value stays in memory for the next save";
}

// ---- LoadCustomising and the old config record ----

// An old record with every column it hands over; neighbouring flags differ, so a shifted
// position shows.
void InsertOldSettings(ZDataBase &database, const QString &key = OldSettingsRecordKey)
{
    InsertRow(
        database, tConfig,
        [](ZDataRecord &r) {
            // In this order the first eleven columns go to the keys 10002 to 10012, from
            // picturecompression 71 to crcsize 64, as ExpectMigratedValues lists them. Change the
            // two lists together.
            const std::pair<const char *, int> integers[] = {
                {"picturecompression", 71}, {"previewcompression", 72}, {"thumbcompression", 73},
                {"shrinkhorz", 1600},       {"shrinkvert", 1200},       {"thumbheight", 120},
                {"thumbwidth", 160},        {"previewantialiasing", 2}, {"thumbantialiasing", 1},
                {"cust_personen_anzeige", 2}, {"crcsize", 64},          {"iconheight", 33},
            };
            for (const auto &[column, value] : integers)
                Set(r, column, value);
            const std::pair<const char *, bool> flags[] = {
                {"shrinkpicture", true},     {"donotstore", false},        {"importexifdata", true},
                {"exifbelichtungszeit", false}, {"exifblende", true},      {"exifbrennweite", false},
                {"exifdatetime", true},      {"exifkamera", false},        {"delpixafterimport", true},
                {"bilderprofilm", false},    {"browsernoframe", true},     {"importusefiledate", false},
                {"importusefilename", true}, {"filmkameraconverted", false}, {"filmnoimport", true},
                {"thumbnoframe", true},
            };
            for (const auto &[column, value] : flags)
                Set(r, column, value);
            // Characters 2, 20, 22 and 24 set; 1, 3, 21, 23 and 25 clear.
            QString bool1(25, QLatin1Char('0'));
            // Positions count from 1 here as well, while the string index starts at 0.
            for (int position : {2, 20, 22, 24})
                bool1[position - 1] = QLatin1Char('1');
            Set(r, "bool1", bool1);
            Set(r, "mandatory1", QStringLiteral("10"));
            Set(r, "version", QStringLiteral("0005000000000007"));
        },
        key);
}

void ExpectMigratedValues(const ZCustomising &settings)
{
    const std::pair<int, int32_t> integers[] = {{10002, 71}, {10003, 72}, {10004, 73}, {10005, 1600},
                                                {10006, 1200}, {10007, 120}, {10008, 160}, {10009, 2},
                                                {10010, 1},  {10011, 2},  {10012, 64}};
    for (const auto &[key, value] : integers)
        EXPECT_EQ(settings.GetInteger(key), value) << key;
    // Fourteen positions: nine for the flag columns that are true in the old record, four for the
    // characters set in its bool1, and 27 from the load rule. A flag that lands one place off
    // changes the string.
    EXPECT_EQ(settings.Bool1(), Flags({1, 3, 5, 7, 10, 12, 14, 16, 17, 19, 21, 23, 25, 27}));
    // The version of the old record is carried over, in memory and in the table. It also replaces
    // the version row that one case of TheOldRecordMovesIntoTheSettingsTable stores beforehand.
    EXPECT_EQ(settings.GetString(30000), QStringLiteral("0005000000000007"));
}

// Same preparation, but these tests call LoadCustomising, which works on the globals DataBase and
// Customising. The object it creates is freed by the inherited TearDown.
class LoadCustomisingOnBackend : public CustomisingOnBackend
{
};

TEST_P(LoadCustomisingOnBackend, WithoutADatabaseThereAreNoSettings)
{
    LoadCustomising();
    ASSERT_NE(Customising, nullptr);
    // Only the global is cleared; the fixture still owns the open database. The second load must
    // then drop the object made by the first.
    DataBase = nullptr;
    LoadCustomising();
    EXPECT_EQ(Customising, nullptr);
}

TEST_P(LoadCustomisingOnBackend, TheOldRecordMovesIntoTheSettingsTable)
{
    struct Case
    {
        const char *name;
        bool keepVersionRow; // what the table update leaves in a catalogue it gave the table
    };
    // A version row alone does not count as existing settings, so the move has to happen in both
    // cases. Compare ExistingSettingsWinAndTheOldRecordGoes, where one other row prevents it.
    for (const Case c : {Case{"empty settings table", false}, Case{"only the version row", true}}) {
        SCOPED_TRACE(c.name);
        ClearSettingsTable();
        // Both rounds share one catalogue, so the tables are emptied each time. Customising is
        // still set from the first round, which makes the second one a load into an existing
        // object.
        FDataBase->ExecSql(QStringLiteral("delete from config"));
        if (c.keepVersionRow)
            InsertSetting(*FDataBase, 30000, QStringLiteral("S"), QStringLiteral("0006000100020345"));
        InsertOldSettings(*FDataBase);
        LoadCustomising();
        ASSERT_NE(Customising, nullptr);
        ExpectMigratedValues(*Customising);
        EXPECT_EQ(FDataBase->GetTable(tConfig)->CountAll(), 0);
        EXPECT_FALSE(FDataBase->InTransaction());
        // A temporary object loads from the table, which shows that the moved values were saved
        // and not only taken into memory.
        ExpectMigratedValues(ZCustomising(FDataBase.get()));
        const std::map<int, ZStoredSetting> rows = StoredSettings(*FDataBase);
        EXPECT_EQ(static_cast<int>(rows.size()), Customising->Count() + 2);
        EXPECT_EQ(rows.count(30000), 1u);
    }
}

TEST_P(LoadCustomisingOnBackend, ConfigRowsOfAnotherKeyAreKeptAndNothingMoves)
{
    ClearSettingsTable();
    // The same contents under a fresh key: the old record is recognised by OldSettingsRecordKey,
    // not by its columns. So 10002 keeps its default 0 instead of 71, and the row stays.
    InsertOldSettings(*FDataBase, NewRecordKey());
    LoadCustomising();
    ASSERT_NE(Customising, nullptr);
    EXPECT_EQ(Customising->GetInteger(10002), 0);
    EXPECT_EQ(FDataBase->GetTable(tConfig)->CountAll(), 1);
    EXPECT_EQ(FDataBase->GetTable(tCustomising)->CountAll(), 0);
}

TEST_P(LoadCustomisingOnBackend, ExistingSettingsWinAndTheOldRecordGoes)
{
    ClearSettingsTable();
    // One real setting is enough to rule out the move. 10002 stays 55 instead of becoming 71, and
    // 10003 reads 0 instead of 72, so nothing is merged in from the old record either.
    InsertSetting(*FDataBase, 10002, QStringLiteral("I"), QStringLiteral("55"));
    InsertOldSettings(*FDataBase);
    LoadCustomising();
    ASSERT_NE(Customising, nullptr);
    EXPECT_EQ(Customising->GetInteger(10002), 55);
    EXPECT_EQ(Customising->GetInteger(10003), 0);
    EXPECT_EQ(FDataBase->GetTable(tConfig)->CountAll(), 0);
    // Still the one row inserted above: loading deletes the old record but writes no defaults.
    EXPECT_EQ(FDataBase->GetTable(tCustomising)->CountAll(), 1);
}

TEST_P(LoadCustomisingOnBackend, AFailedMoveRollsBackAndKeepsTheLoadedSettings)
{
    ClearSettingsTable();
    // Loaded before the old record exists, so the object holds plain defaults. Those are the
    // values that must still be there after the failed move.
    LoadCustomising();
    ZCustomising *const held = Customising;
    ASSERT_NE(held, nullptr);
    InsertOldSettings(*FDataBase);
    {
        // Holds the config row, which the move has to delete. The inner block ends this session
        // and frees the row before the second attempt further down.
        ZOtherSession other(*FDataBase);
        other.Touch(QStringLiteral("config"), QStringLiteral("ukey"), OldSettingsRecordKey);
        EXPECT_NO_THROW(LoadCustomising());
    }
    EXPECT_EQ(Customising, held) << "the settings object everyone holds stays the same";
    // Still the default, not 71: the failure must not leave moved values behind in memory when the
    // table was rolled back.
    EXPECT_EQ(Customising->GetInteger(10002), 0);
    EXPECT_EQ(Customising->Bool1(), Flags({27}));
    EXPECT_FALSE(FDataBase->InTransaction());
    EXPECT_EQ(FDataBase->GetTable(tConfig)->CountAll(), 1) << "the old record stays for the next opening";
    EXPECT_EQ(FDataBase->GetTable(tCustomising)->CountAll(), 0);

    // The next opening tries again, into the same object.
    LoadCustomising();
    EXPECT_EQ(Customising, held);
    ExpectMigratedValues(*Customising);
    EXPECT_EQ(FDataBase->GetTable(tConfig)->CountAll(), 0);
}

TEST_P(LoadCustomisingOnBackend, AReloadFillsTheSameObjectWithTheStoredValues)
{
    ClearSettingsTable();
    LoadCustomising();
    ZCustomising *const held = Customising;
    // Set in memory only, without a save, so the table has no row for it.
    held->SetInteger(10002, 42);
    LoadCustomising();
    EXPECT_EQ(Customising, held);
    EXPECT_EQ(Customising->GetInteger(10002), 0) << "unsaved values are dropped by a reload";
}

// Becomes the suffix of each test's name. GoogleTest accepts only letters and digits there, and
// the names within a suite must differ.
const auto BackendName = [](const ::testing::TestParamInfo<uint8_t> &info) {
    return info.param == sqlFirebird ? std::string("Firebird") : std::string("MariaDb");
};
INSTANTIATE_TEST_SUITE_P(Backends, CustomisingOnBackend, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         BackendName);
// Parameters belong to the suite's name and are not inherited with the fixture class, so the
// derived suite needs its own line.
INSTANTIATE_TEST_SUITE_P(Backends, LoadCustomisingOnBackend,
                         ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)), BackendName);

// ---- internal volumes ----

// Plays the volume property dialog: records what it was shown, may change and save the row,
// and answers with its key or with a cancel.
class ZFakeVolumeDialog : public ZEntityEditor
{
public:
    // Registers this object as the editor for as long as it lives, so code under test that opens a
    // dialog ends up in EditEntity. Copying is ruled out because the registration refers to this
    // one address.
    ZFakeVolumeDialog() { SetEntityEditor(this); }
    ~ZFakeVolumeDialog() override { SetEntityEditor(nullptr); }
    ZFakeVolumeDialog(const ZFakeVolumeDialog &) = delete;
    ZFakeVolumeDialog &operator=(const ZFakeVolumeDialog &) = delete;

    // Key and path are noted before Change runs, so the lists show what the dialog was opened
    // with. Change is saved even when Confirm is false; a cancel only means that the returned key
    // is empty.
    QString EditEntity(std::unique_ptr<ZEntry> record) override
    {
        Shown.append(record->Ukey());
        ShownPaths.append(Text(*record, "path"));
        if (Change) {
            Change(*record);
            record->UpdateRecord();
        }
        return Confirm ? record->Ukey() : QString();
    }

    QStringList Shown;
    QStringList ShownPaths;
    bool Confirm = true;
    // Stays in place for later calls until a test replaces it.
    std::function<void(ZDataRecord &)> Change;
};

class InternalVolumes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // Resolves symbolic links in the temporary path, so that the file name and the expected
        // paths start with the same folder text. The closing slash is part of FFolder.
        FFolder = QDir(FDir.path()).canonicalPath() + QLatin1Char('/');
        const QString source = NewFirebirdCatalogueFile(QStringLiteral("volumes"));
        ASSERT_FALSE(source.isEmpty());
        // The internal volumes take their folder name from this file: photos.fdb leads to photos/.
        FFile = FFolder + QStringLiteral("photos.fdb");
        ASSERT_TRUE(QFile::rename(source, FFile));
        ZConnectParams params;
        params.Database = FFile;
        params.User = QStringLiteral("sysdba");
        FDataBase = std::make_unique<ZDataBase>();
        FDataBase->SetDatabaseFileName(FFile);
        FDataBase->AttachBackend(OpenFirebirdDatabase(params), true);
        DataBase = FDataBase.get();
    }
    void TearDown() override { DataBase = nullptr; }

    std::unique_ptr<ZDataRecord> Volume(const QString &key)
    {
        FDataBase->ClearFilmCache();
        return FDataBase->GetTable(tVolumes)->FindByUkey(key);
    }

    ZScriptedPrompter FPrompter;
    // Declared before FDataBase and so destroyed after it: the database is closed before the
    // folder with its file is deleted.
    QTemporaryDir FDir;
    QString FFolder;
    QString FFile;
    std::unique_ptr<ZDataBase> FDataBase;
    ZFakeVolumeDialog FDialog;
};

TEST_F(InternalVolumes, AMissingStoreVolumeIsMadeInAFolderNamedAfterTheCatalogue)
{
    // All three volumes share one folder, so in the second and third round it already exists and
    // must be accepted.
    const std::pair<QString, const char *> volumes[] = {
        {InternalPictureVolumeKey, "Internal Picture Volume"},
        {InternalPreviewVolumeKey, "Internal Preview Volume"},
        {InternalThumbVolumeKey, "Internal Thumb Volume"},
    };
    for (const auto &[key, name] : volumes) {
        SCOPED_TRACE(name);
        QString path;
        GetInternalVolumePath(key, path);
        EXPECT_EQ(path, FFolder + QStringLiteral("photos/"));
        EXPECT_TRUE(QFileInfo(FFolder + QStringLiteral("photos")).isDir());
        const std::unique_ptr<ZDataRecord> volume = Volume(key);
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(Text(*volume, "caption"), QString::fromLatin1(name));
        // The row holds the folder relative to the catalogue, marked by pathtype 3, while
        // GetInternalVolumePath returns it with the catalogue's folder in front.
        EXPECT_EQ(Text(*volume, "path"), QStringLiteral("photos/"));
        EXPECT_EQ(Text(*volume, "pathtype"), QStringLiteral("3"));
        EXPECT_EQ(Text(*volume, "nofilms"), QStringLiteral("1"));
        EXPECT_EQ(Text(*volume, "hidden"), QStringLiteral("1"));
    }
    EXPECT_TRUE(FDialog.Shown.isEmpty()) << "a volume made by itself needs no dialog";
}

TEST_F(InternalVolumes, AnExistingVolumeIsShownInItsDialog)
{
    QString path;
    // The first call makes the volume without a dialog. Only the second finds it present and asks.
    GetInternalVolumePath(InternalPreviewVolumeKey, path);
    ASSERT_FALSE(path.isEmpty());

    GetInternalVolumePath(InternalPreviewVolumeKey, path);
    EXPECT_EQ(FDialog.Shown, QStringList{InternalPreviewVolumeKey});
    EXPECT_EQ(path, FFolder + QStringLiteral("photos/"));

    // What the user changed in the dialog is what the path says, not the row read before it.
    FDialog.Change = [](ZDataRecord &r) { Set(r, "path", QStringLiteral("vorschau/")); };
    GetInternalVolumePath(InternalPreviewVolumeKey, path);
    EXPECT_EQ(path, FFolder + QStringLiteral("vorschau/"));

    // Change is still set, so the row is saved once more. The empty answer alone decides that path
    // is cleared.
    FDialog.Confirm = false;
    GetInternalVolumePath(InternalPreviewVolumeKey, path);
    EXPECT_EQ(path, QString()) << "a cancelled dialog gives no path";
}

TEST_F(InternalVolumes, AFolderThatCannotBeMadeLeavesTheChoiceToTheDialog)
{
    // A plain file takes the name photos, so no folder of that name can be made there.
    QFile blocker(FFolder + QStringLiteral("photos"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FDialog.Change = [](ZDataRecord &r) {
        Set(r, "path", QStringLiteral("/mnt/speicher/bilder/"));
        // With pathtype 0 the path is taken as it stands, without the catalogue's folder in front.
        Set(r, "pathtype", 0);
    };
    QString path;
    GetInternalVolumePath(InternalPictureVolumeKey, path);
    EXPECT_EQ(FDialog.Shown, QStringList{InternalPictureVolumeKey});
    EXPECT_EQ(FDialog.ShownPaths, QStringList{QString()}) << "the dialog starts from an empty folder";
    EXPECT_EQ(path, QStringLiteral("/mnt/speicher/bilder/"));
    // The volume's row was made, with its usual caption, although its folder could not be.
    EXPECT_EQ(Text(*Volume(InternalPictureVolumeKey), "caption"), QStringLiteral("Internal Picture Volume"));
}

TEST_F(InternalVolumes, TheMapVolumeIsMadeWithoutAPathAndAlwaysShown)
{
    FDialog.Confirm = false;
    // Filled beforehand to show that a cancel empties the caller's variable instead of leaving the
    // old text.
    QString path = QStringLiteral("alt");
    GetInternalMapVolumePath(path);
    EXPECT_EQ(path, QString());
    const std::unique_ptr<ZDataRecord> volume = Volume(InternalMapVolumeKey);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(Text(*volume, "caption"), QStringLiteral("Internal Map Volume"));
    EXPECT_EQ(Text(*volume, "path"), QString());
    EXPECT_EQ(Text(*volume, "nofilms"), QStringLiteral("1"));
    EXPECT_EQ(Text(*volume, "hidden"), QStringLiteral("1"));

    // Based on a volume beside the catalogue, the path runs through the base.
    const QString base = InsertRow(*FDataBase, tVolumes, [](ZDataRecord &r) {
        Set(r, "path", QStringLiteral("archiv/"));
        Set(r, "pathtype", 3);
    });
    FDialog.Confirm = true;
    // The base resolves to the catalogue's folder plus archiv/, and pathtype 2 puts karten/ behind
    // it. The key is captured by value because the function is kept in FDialog, which outlives the
    // local variable.
    FDialog.Change = [base](ZDataRecord &r) {
        Set(r, "path", QStringLiteral("karten/"));
        Set(r, "basevolume", base);
        Set(r, "pathtype", 2);
    };
    GetInternalMapVolumePath(path);
    EXPECT_EQ(FDialog.Shown, (QStringList{InternalMapVolumeKey, InternalMapVolumeKey}));
    EXPECT_EQ(path, FFolder + QStringLiteral("archiv/karten/"));
    // The second call found the volume made by the cancelled first one and did not add another.
    EXPECT_EQ(FDataBase->GetTable(tVolumes)->CountWhere(QStringLiteral("ukey = ?"), {InternalMapVolumeKey}), 1);
}

TEST_F(InternalVolumes, CreateInternalVolumeAddsTheSeparator)
{
    QString key;
    // A missing slash is added, and the call below shows that an existing one is not doubled. The
    // key comes back through the last argument.
    CreateInternalVolume(*FDataBase, InternalThumbVolumeKey, QStringLiteral("daumen"), key);
    EXPECT_EQ(key, InternalThumbVolumeKey);
    EXPECT_EQ(Text(*Volume(key), "path"), QStringLiteral("daumen/"));
    CreateInternalVolume(*FDataBase, InternalMapVolumeKey, QStringLiteral("karten/"), key);
    EXPECT_EQ(Text(*Volume(key), "path"), QStringLiteral("karten/"));
    EXPECT_EQ(Text(*Volume(key), "caption"), QString()) << "only the store volumes are named";
    // A volume with this key was made above; the second attempt is refused with an exception and
    // does not replace the row.
    EXPECT_THROW(CreateInternalVolume(*FDataBase, InternalThumbVolumeKey, QStringLiteral("x"), key), EDatabaseError);
}

// ---- the role's rights ----

class RoleRightsOnBackend : public CustomisingOnBackend
{
protected:
    QString InsertRole() { return InsertRow(*FDataBase, tRollen); }
    // The user is found by the short sign and refers to the role by the role row's key, which is
    // why InsertRole returns it.
    void InsertUser(const QString &sign, const QString &role)
    {
        InsertRow(*FDataBase, tBenutzer, [&](ZDataRecord &r) {
            Set(r, "kurzzeichen", sign);
            Set(r, "rolle", role);
        });
    }
    void InsertRight(const QString &role, const QString &code, bool view, bool create, bool edit, bool remove)
    {
        InsertRow(*FDataBase, tRechte, [&](ZDataRecord &r) {
            Set(r, "rolle", role);
            Set(r, "objekt", code);
            Set(r, "anzeigen", view);
            Set(r, "erzeugen", create);
            Set(r, "bearbeiten", edit);
            Set(r, "loeschen", remove);
        });
    }
    // The loaded rights are global and would outlast the database, so they are cleared for the
    // next test. The override hides the base version, which therefore has to be called explicitly.
    void TearDown() override
    {
        ClearRights();
        CustomisingOnBackend::TearDown();
    }
};

// The order is view, create, edit, delete, the same as the arguments of InsertRight. An empty
// array in a comparison means all four are false.
std::array<bool, 4> RightsOf(const QString &code)
{
    TGlobalObjectData data;
    GetObjectTypeData(code, data);
    return {data.RightView, data.RightCreate, data.RightEdit, data.RightDelete};
}

TEST_P(RoleRightsOnBackend, TheRowsOfTheUsersRoleAndNoOthersGrantRights)
{
    const QString editors = InsertRole();
    const QString guests = InsertRole();
    const QString others = InsertRole();
    InsertUser(QStringLiteral("MUE"), editors);
    InsertUser(QStringLiteral("GAST"), guests);
    InsertRight(editors, QStringLiteral("0100"), true, false, true, false);
    InsertRight(editors, QStringLiteral("1000"), true, true, true, true);
    InsertRight(editors, QStringLiteral("ABCD"), true, true, true, true);
    InsertRight(others, QStringLiteral("0200"), true, true, true, true);

    LoadRoleRights(*FDataBase, QStringLiteral("MUE"));
    EXPECT_EQ(RightsOf(QStringLiteral("0100")), (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(RightsOf(QStringLiteral("1000")), (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(RightsOf(QStringLiteral("0200")), (std::array<bool, 4>{})) << "another role's row";
    // The number matches the place in RightsOf counted from 0: 1 is create, not granted for 0100,
    // and 2 is edit, which is.
    EXPECT_FALSE(HasRight(QStringLiteral("0100"), 1, false));
    EXPECT_TRUE(HasRight(QStringLiteral("0100"), 2, false));

    struct Case
    {
        const char *name;
        QString sign;
    };
    const Case cleared[] = {{"a role without rows", QStringLiteral("GAST")}, {"no such user", QStringLiteral("NIEMAND")}};
    for (const Case &c : cleared) {
        // Loads real rights first, so the check shows that the next load takes them away and does
        // not pass merely because nothing was set.
        LoadRoleRights(*FDataBase, QStringLiteral("MUE"));
        LoadRoleRights(*FDataBase, c.sign);
        for (const char *code : {"0100", "1000", "0200"})
            EXPECT_EQ(RightsOf(QString::fromLatin1(code)), (std::array<bool, 4>{})) << c.name << " " << code;
    }

    // After a login the session names the user.
    ZSession session;
    session.UserShortSign = QStringLiteral("MUE");
    // Session points to a local object for one call and is put back before any check, so the
    // global does not outlive the object. The loop left all rights cleared, so those seen below
    // can come only from this load.
    ZSession *const previous = Session;
    Session = &session;
    LoadRoleRights();
    Session = previous;
    EXPECT_EQ(RightsOf(QStringLiteral("1000")), (std::array<bool, 4>{true, true, true, true}));
}

INSTANTIATE_TEST_SUITE_P(Backends, RoleRightsOnBackend, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         BackendName);

} // namespace
