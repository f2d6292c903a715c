// Every branch of opening a catalogue from the main window, with faked dialogs of the
// administration layer and a host that records what the window was told.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "window/DatabaseOpener.h"
#include "GloVar.h"
#include "IniFile.h"
#include "Language.h"
#include "LanguageSource.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "entities/Users.h"
#include "records/ColumnTable.h"
#include "records/Session.h"

#include <QTemporaryDir>
#include "records/TableNumbers.h"

namespace {

using columndata::tBenutzer;
using columndata::tSperren;
using columndata::tVerbindungen;

// Stands in for the dialogs and long jobs of the opener. The public flags set each answer before
// an Open, and the counters show afterwards which steps the opener really took.
class ZFakeServices : public ZOpenServices
{
public:
    bool LoginResult = true;
    bool LoginAllRights = true;
    bool ReorgAnswer = false;
    bool UpgradeResult = true;
    int Logins = 0;
    int Upgrades = 0;
    int TableUpdates = 0;
    bool Login(ZDataBase &) override
    {
        ++Logins;
        // Fills the session as a login does, but only on success, so a failed login leaves the
        // short sign and the rights as they were.
        if (LoginResult && Session) {
            Session->UserShortSign = QStringLiteral("MM");
            Session->AllRights = LoginAllRights;
        }
        return LoginResult;
    }
    bool AskReorgRequired() override { return ReorgAnswer; }
    // Reports failure every time, so an open that depends on a finished reorganisation cannot
    // succeed with this fake.
    bool Reorganise(ZDataBase &) override { return false; }
    bool UpgradeToVersion6(ZDataBase &, ZCustomising &settings) override
    {
        ++Upgrades;
        if (UpgradeResult) {
            // The flag is saved into the catalogue and not just kept in memory. That is how a
            // later Open, with new settings objects, knows that the upgrade is done. When
            // UpgradeResult is false nothing is stored.
            settings.SetBool2Flag(1, true);
            settings.SaveCustomising();
        }
        return UpgradeResult;
    }
    bool UpdateFirebirdTables(const ZConnectParams &params) override
    {
        ++TableUpdates;
        // Only counts the call and then runs the real update, so the tests can check the repaired
        // schema itself.
        return ZOpenServices::UpdateFirebirdTables(params);
    }
};

class ZFakeHost : public ZOpenHost
{
public:
    QString Title;
    QString ExplorerCaption;
    QStringList MenuFiles;
    int ViewsSetUp = 0;
    bool BuildMenus(const QString &roleMenuFile) override
    {
        MenuFiles.append(roleMenuFile);
        return true;
    }
    void UpdateActions() override {}
    void SetTitle(const QString &title) override { Title = title; }
    void SetExplorerCaption(const QString &caption) override { ExplorerCaption = caption; }
    void SetUpViews() override { ++ViewsSetUp; }
};

// Each test gets a new catalogue file and drives the opener through Open. The catalogue is
// prepared or inspected through OnCatalogue, on a separate connection, so what the tests see there
// is what was really stored.
class DatabaseOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Session = &FSession;
        // Fixed here so that the titles and version comparisons do not depend on the version being
        // built.
        ProgVersion = ParseProgramVersion(QStringLiteral("6.1.0.0"));
        FFile = NewFirebirdCatalogueFile(QStringLiteral("opener"));
        ASSERT_FALSE(FFile.isEmpty());
    }
    void TearDown() override
    {
        // The opener goes first, while the session, the host and the services it works with still
        // exist.
        FOpener.reset();
        Session = nullptr;
    }

    // Runs something on the catalogue file with a database object of its own.
    void OnCatalogue(const std::function<void(ZDataBase &)> &work, const QString &file = QString())
    {
        // Lives only for this call, so changes are made and the object is gone before a following
        // Open. If the connection fails, the assertion leaves this helper without running the
        // work, but the calling test goes on.
        ZDataBase db;
        db.SetDatabaseFileName(file.isEmpty() ? FFile : file);
        ASSERT_TRUE(db.Connect(file.isEmpty() ? sqlFirebird : sqlFirebird));
        work(db);
    }

    // The one-time upgrade done, a version stamp and a caption, as a catalogue in use has them.
    void MarkUpgraded(const QString &versionText = QStringLiteral("0006000100000000"))
    {
        MarkCatalogueInUse(FFile, QStringLiteral("Archiv"), versionText);
    }

    // One row in the user table is enough to make the opener ask for a login. The short sign is
    // the one the fake login puts into the session.
    void AddUser()
    {
        OnCatalogue([](ZDataBase &db) {
            std::unique_ptr<ZDataRecord> user = db.GetTable(tBenutzer)->CreateRecord();
            user->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
            user->Fields().FieldByName(QStringLiteral("kurzzeichen"))->SetAsString(QStringLiteral("MM"));
            user->InsertRecord();
        });
    }

    QString ServerFile()
    {
        // Describes the same catalogue file as a server catalogue: an ini file whose database
        // entry is FFile and whose host is empty. Tests can so open one catalogue both ways and
        // compare how locks and connection rows are treated.
        const QString fbc = FDir.filePath(QStringLiteral("server.fbc"));
        ZIniFile ini(fbc);
        ini.WriteString(QStringLiteral("database"), QStringLiteral("host"), QString());
        ini.WriteString(QStringLiteral("database"), QStringLiteral("database"), FFile);
        ini.WriteString(QStringLiteral("database"), QStringLiteral("user"), QStringLiteral("SYSDBA"));
        // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(ini.UpdateFile());
        return fbc;
    }

    void Open(const QString &file)
    {
        // The new opener is built first, then the assignment destroys the one from an earlier
        // Open, and only then is the file opened. Tests can therefore call Open repeatedly without
        // closing in between.
        FOpener = std::make_unique<ZDatabaseOpener>(FHost, FServices);
        FOpener->OpenDatabaseFile(file, false);
    }

    ZScriptedPrompter FPrompter;
    ZSession FSession;
    QTemporaryDir FDir;
    QString FFile;
    ZFakeHost FHost;
    ZFakeServices FServices;
    // Declared last, so it would also be destroyed before the host and services it was given.
    std::unique_ptr<ZDatabaseOpener> FOpener;
};

// A minor version of 0 is dropped, so 6 and 0 give "6" while 6 and 1 give "6.1". The database name
// is added in square brackets.
TEST(MainWindowTitle, NamesVersionAndDatabase)
{
    EXPECT_EQ(MainWindowTitle(6, 1, QString(), false), QStringLiteral("Orvena 6.1"));
    EXPECT_EQ(MainWindowTitle(6, 0, QString(), false), QStringLiteral("Orvena 6"));
    EXPECT_EQ(MainWindowTitle(6, 1, QStringLiteral("Archiv"), true), QStringLiteral("Orvena 6.1 [Archiv]"));
}

// With no user rows there is nobody to log in, so the session gets all rights without Login being
// called. Closing must undo all that opening set: both globals become null, and the title and the
// explorer caption return to their state without a catalogue.
TEST_F(DatabaseOpenerTest, AnUpgradedCatalogueWithoutUsersOpensWithAllRights)
{
    MarkUpgraded();
    Open(FFile);
    ASSERT_NE(DataBase, nullptr);
    EXPECT_EQ(FServices.Logins, 0);
    EXPECT_TRUE(FSession.AllRights);
    EXPECT_EQ(FHost.Title, QStringLiteral("Orvena 6.1 [Archiv]"));
    EXPECT_EQ(FHost.ViewsSetUp, 1);
    EXPECT_TRUE(FPrompter.Messages().isEmpty());
    FOpener->CloseDatabase();
    EXPECT_EQ(DataBase, nullptr);
    EXPECT_EQ(Customising, nullptr);
    EXPECT_EQ(FHost.Title, QStringLiteral("Orvena 6.1"));
    EXPECT_EQ(FHost.ExplorerCaption, GetLangText(645));
}

TEST_F(DatabaseOpenerTest, TheSameVersionOpensANewerOneIsRefused)
{
    MarkUpgraded(QStringLiteral("0006000100000001"));
    Open(FFile);
    EXPECT_EQ(DataBase, nullptr);
    ASSERT_EQ(FPrompter.Messages().size(), 1);
    EXPECT_EQ(FPrompter.Messages()[0].Text, FormatLangText(716, {6, 1}));
}

// The same lock row is met twice. Through the server file it stops the open with message 383;
// opened directly as a local file, the catalogue ignores it. The row names no session, so it
// cannot be taken for one left by a session that has ended.
TEST_F(DatabaseOpenerTest, AServerCatalogueClosedForLoginsIsRefusedALocalFileIsNot)
{
    MarkUpgraded();
    OnCatalogue([](ZDataBase &db) {
        std::unique_ptr<ZDataRecord> lock = db.GetTable(tSperren)->CreateRecord();
        lock->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        lock->Fields().FieldByName(QStringLiteral("lockkey"))->SetAsString(QStringLiteral("LOGIN_DISABLED"));
        lock->InsertRecord();
    });
    Open(ServerFile());
    EXPECT_EQ(DataBase, nullptr);
    ASSERT_EQ(FPrompter.Messages().size(), 1);
    EXPECT_EQ(FPrompter.Messages()[0].Text, GetLangText(383));
    Open(FFile);
    EXPECT_NE(DataBase, nullptr);
}

// A maintenance run that crashed left its lock: no attachment of its session is left, so the
// row bars nobody and goes.
TEST_F(DatabaseOpenerTest, ALoginLockOfASessionThatIsGoneBarsNobody)
{
    MarkUpgraded();
    OnCatalogue([](ZDataBase &db) {
        std::unique_ptr<ZDataRecord> lock = db.GetTable(tSperren)->CreateRecord();
        lock->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        lock->Fields().FieldByName(QStringLiteral("lockkey"))->SetAsString(QStringLiteral("LOGIN_DISABLED"));
        // A freshly made key belongs to no live attachment, which is what marks the lock as left
        // over.
        lock->Fields().FieldByName(QStringLiteral("session"))->SetAsString(NewRecordKey());
        lock->InsertRecord();
    });
    Open(ServerFile());
    EXPECT_NE(DataBase, nullptr);
    EXPECT_TRUE(FPrompter.Messages().isEmpty());
    ASSERT_NE(DataBase, nullptr);
    // Zero rows show that the opener deleted the stale lock instead of merely passing over it.
    EXPECT_EQ(DataBase->GetTable(tSperren)->CountAll(), 0);
}

TEST_F(DatabaseOpenerTest, AServerCatalogueGetsAConnectionRowForTheRun)
{
    MarkUpgraded();
    Open(ServerFile());
    ASSERT_NE(DataBase, nullptr);
    ASSERT_NE(FOpener->CurrentConnection(), nullptr);
    EXPECT_EQ(DataBase->GetTable(tVerbindungen)->CountAll(), 1);
    FOpener->CloseDatabase();
    // DataBase is null after the close, so the count needs a connection of its own. It proves that
    // the row is removed with the run and does not pile up.
    OnCatalogue([](ZDataBase &db) { EXPECT_EQ(db.GetTable(tVerbindungen)->CountAll(), 0); });
}

// The first Open fails at the login and leaves no catalogue behind. The second logs in without all
// rights, which is enough here because the upgrade is already marked as done.
TEST_F(DatabaseOpenerTest, UsersMeanALoginAndAFailedOneClosesTheCatalogue)
{
    MarkUpgraded();
    AddUser();
    FServices.LoginResult = false;
    Open(FFile);
    EXPECT_EQ(DataBase, nullptr);
    EXPECT_EQ(FServices.Logins, 1);
    FServices.LoginResult = true;
    FServices.LoginAllRights = false;
    Open(FFile);
    ASSERT_NE(DataBase, nullptr);
    EXPECT_EQ(FSession.UserShortSign, QStringLiteral("MM"));
}

// The catalogue is not marked as upgraded, and its state carries over from one Open to the next,
// so the order of the steps matters. First a user without all rights is turned away with message
// 644, then the question is declined, then the upgrade runs, and at last the catalogue opens
// without a further upgrade.
TEST_F(DatabaseOpenerTest, TheUpgradeRunsOnceAndOnlyForAllRights)
{
    AddUser();
    FServices.LoginAllRights = false;
    Open(FFile);
    EXPECT_EQ(DataBase, nullptr);
    ASSERT_FALSE(FPrompter.Messages().isEmpty());
    EXPECT_EQ(FPrompter.Messages().last().Text, GetLangText(644));

    FServices.LoginAllRights = true;
    // With all rights but a declined question, the opener has to give up before it calls the
    // upgrade, so the counter stays at 0.
    FServices.ReorgAnswer = false;
    Open(FFile);
    EXPECT_EQ(DataBase, nullptr);
    EXPECT_EQ(FServices.Upgrades, 0);

    // The upgrade does not make the store folders; without them the open asks for the
    // reorganisation, which the fake does not complete.
    FServices.ReorgAnswer = true;
    Open(FFile);
    EXPECT_EQ(DataBase, nullptr);
    EXPECT_EQ(FServices.Upgrades, 1);

    // Makes the folders the reorganisation would have made. The next Open succeeds, and the
    // counter stays at 1 because the upgrade flag was saved in the previous round.
    OnCatalogue([&](ZDataBase &db) { CreateStoreVolumes(db, FFile); });
    Open(FFile);
    ASSERT_NE(DataBase, nullptr);
    EXPECT_EQ(FServices.Upgrades, 1);
    Open(FFile);
    ASSERT_NE(DataBase, nullptr);
    EXPECT_EQ(FServices.Upgrades, 1);
}

TEST_F(DatabaseOpenerTest, AnIncompleteSchemaIsOfferedTheTableUpdate)
{
    MarkUpgraded();
    OnCatalogue([](ZDataBase &db) {
        // The index has to go first: Firebird refuses to drop a column that an index still uses.
        db.ExecSql(QStringLiteral("drop index idx_bilder_crc32"));
        db.ExecSql(QStringLiteral("alter table bilder drop crc32"));
        EXPECT_FALSE(CheckFirebirdSchema(db));
    });
    // The answer is queued before the Open that will ask for it. No leaves the catalogue closed
    // and the schema untouched, so the second Open finds the same fault and asks again.
    FPrompter.Answer(mrNo);
    Open(FFile);
    EXPECT_EQ(DataBase, nullptr);
    EXPECT_EQ(FServices.TableUpdates, 0);

    FPrompter.Answer(mrYes);
    Open(FFile);
    EXPECT_EQ(FServices.TableUpdates, 1);
    ASSERT_NE(DataBase, nullptr);
    EXPECT_TRUE(CheckFirebirdSchema(*DataBase));
}

// All columns are still there, so only the comparison of indexes can notice the loss. Creating the
// index again under the same name and column makes the check pass.
TEST_F(DatabaseOpenerTest, AMissingIndexAloneFailsTheSchemaCheck)
{
    OnCatalogue([](ZDataBase &db) {
        EXPECT_TRUE(CheckFirebirdSchema(db));
        db.ExecSql(QStringLiteral("drop index idx_bilder_crc32"));
        EXPECT_FALSE(CheckFirebirdSchema(db));
        db.ExecSql(QStringLiteral("create index idx_bilder_crc32 on bilder (crc32)"));
        EXPECT_TRUE(CheckFirebirdSchema(db));
    });
}

// The tables are known by the columns the check reads: a table that is gone has none.
TEST_F(DatabaseOpenerTest, AMissingTableFailsTheSchemaCheck)
{
    OnCatalogue([](ZDataBase &db) {
        EXPECT_TRUE(CheckFirebirdSchema(db));
        // Takes the table whose number equals the table count, so the test needs no fixed name.
        // The name is printed if the check wrongly passes.
        const QString name = db.GetTable(ZDataBase::TableCount())->Name();
        db.ExecSql(QStringLiteral("drop table ") + name);
        EXPECT_FALSE(CheckFirebirdSchema(db)) << qPrintable(name);
    });
}

// A catalogue filled after its indexes were made (an old one, or one filled by another program)
// tells the optimiser its tables are empty: the open recomputes what it finds stale.
TEST_F(DatabaseOpenerTest, StaleIndexStatisticsAreRecomputedAtOpen)
{
    MarkUpgraded();
    // Reads the selectivity Firebird has stored for the film index. The start value of -1 can be
    // told from a stored 0 if the query never runs. The name is in capitals because Firebird
    // stores unquoted names that way.
    const auto filmSelectivity = [this] {
        double selectivity = -1;
        OnCatalogue([&selectivity](ZDataBase &db) {
            selectivity = ReadColumn(*db.Backend(), QStringLiteral("select rdb$statistics from rdb$indices where rdb$index_name = ?"),
                                     {QStringLiteral("IDX_BILDER_FILM")})
                              .value(0)
                              .toDouble();
        });
        return selectivity;
    };
    OnCatalogue([](ZDataBase &db) {
        // i % 2 spreads four pictures over two films: FILM0, FILM1, FILM0, FILM1. Two distinct
        // values give a selectivity of 1 / 2, the 0.5 expected at the end.
        for (int i = 0; i < 4; ++i)
            db.Backend()->Execute(QStringLiteral("insert into bilder (ukey, film) values (?, ?)"),
                                  {QStringLiteral("OPENPIC%1").arg(i), QStringLiteral("FILM%1").arg(i % 2)});
    });
    // Inserting rows does not refresh the statistics in Firebird, so the index still carries the
    // value from when the table was empty. Without this check the test could pass although the
    // open had done nothing.
    ASSERT_EQ(filmSelectivity(), 0.0);
    Open(FFile);
    ASSERT_NE(DataBase, nullptr);
    FOpener->CloseDatabase();
    EXPECT_NEAR(filmSelectivity(), 0.5, 1e-6);
}

// A catalogue from before the picture names were widened: its table update widens them.
TEST_F(DatabaseOpenerTest, ATextColumnNarrowerThanDeclaredFailsTheSchemaCheck)
{
    OnCatalogue([](ZDataBase &db) {
        EXPECT_TRUE(CheckFirebirdSchema(db));
        // Dropped and added again because Firebird does not let alter column shorten a varchar.
        // Widening, as in the steps below, works in place.
        db.ExecSql(QStringLiteral("alter table bilder drop orgnam"));
        db.ExecSql(QStringLiteral("alter table bilder add orgnam varchar(200)"));
        EXPECT_FALSE(CheckFirebirdSchema(db));
        db.ExecSql(QStringLiteral("alter table bilder alter column orgnam type varchar(255)"));
        EXPECT_TRUE(CheckFirebirdSchema(db));
        // Wider than declared is no fault.
        db.ExecSql(QStringLiteral("alter table bilder alter column orgnam type varchar(300)"));
        EXPECT_TRUE(CheckFirebirdSchema(db));
    });
}

// The check goes one way: what is declared has to exist, but columns a user has added do not count
// as a fault.
TEST_F(DatabaseOpenerTest, AnExtraColumnStillPassesTheSchemaCheck)
{
    OnCatalogue([](ZDataBase &db) {
        EXPECT_TRUE(CheckFirebirdSchema(db));
        db.ExecSql(QStringLiteral("alter table bilder add eigenes varchar(10)"));
        EXPECT_TRUE(CheckFirebirdSchema(db));
    });
}

} // namespace
