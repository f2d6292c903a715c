// A server catalogue across a restart of its MariaDB: the named locks work again without the
// catalogue being reopened, and every outage reads as a German message that says what to do,
// with the client library's text beside it. The server is the suite's own (scripts/test-db in a
// temporary folder), so stopping it disturbs no other suite of the run.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "Language.h"
#include "OwnMariaDbServer.h"
#include "ShippedLanguage.h"
#include "database/backends/QtSqlBackend.h"
#include "entities/Users.h"
#include "records/Session.h"
#include "records/TableNumbers.h"

#include <functional>
#include <optional>

namespace serverrestarttest {

std::optional<EDatabaseError> ErrorOfCall(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EDatabaseError &error) {
        return error;
    }
    return std::nullopt;
}

// The text before the first argument of a numbered text: what the user reads first.
QString Lead(int number)
{
    return GetLangText(number).section(QStringLiteral("%"), 0, 0);
}

class ServerRestart : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { FServer = new ZOwnMariaDbServer; }
    static void TearDownTestSuite()
    {
        delete FServer;
        FServer = nullptr;
    }

    void SetUp() override { ORVENA_REQUIRE_OWN_MARIADB(*FServer); }

    void TearDown() override
    {
        // A failed step must not leave the next test without its server.
        if (FServer && FServer->Paused())
            FServer->Resume();
        Session = nullptr;
    }

    static bool Pause() { return FServer->Pause(); }
    static bool Resume() { return FServer->Resume(); }

    static ZOwnMariaDbServer *FServer;
    ZShippedTexts FTexts;
    ZSession FSession;
};

ZOwnMariaDbServer *ServerRestart::FServer = nullptr;

TEST_F(ServerRestart, NamedLocksAreTakenAgainAfterARestart)
{
    Session = &FSession;
    ZMariaDbTestDatabase database(FServer->Params());
    ASSERT_TRUE(database.Ok()) << database.Error().toStdString();
    std::unique_ptr<ZDataBase> catalogue = OpenMariaDbCatalogue(database);
    ASSERT_NE(catalogue, nullptr);
    ASSERT_TRUE(catalogue->IsServer());
    // The lock connection is opened by the first named lock and lives on.
    ASSERT_TRUE(ZSperre::CreateLock(*catalogue, QStringLiteral("CONFIGURATION"))->Held());

    ASSERT_TRUE(Pause());
    ASSERT_TRUE(Resume());

    std::unique_ptr<ZSperre> lock;
    const auto error = ErrorOfCall([&] { lock = ZSperre::CreateLock(*catalogue, QStringLiteral("USER_MANAGEMENT")); });
    ASSERT_FALSE(error) << error->what();
    EXPECT_TRUE(lock->Held());
    EXPECT_EQ(catalogue->GetTable(columndata::tSperren)->CountAll(), 1);
    lock.reset();
    EXPECT_EQ(catalogue->GetTable(columndata::tSperren)->CountAll(), 0);
}

// Each outage as the server makes it: the German text of its kind first, the library's text after.
TEST_F(ServerRestart, EveryOutageSpeaksGermanWithTheLibrarysText)
{
    ZMariaDbTestDatabase database(FServer->Params());
    ASSERT_TRUE(database.Ok()) << database.Error().toStdString();
    const ZConnectParams params = database.Params();
    std::unique_ptr<ZBackend> beforeStop = OpenMySqlDatabase(params);
    std::unique_ptr<ZBackend> beforeRestart = OpenMySqlDatabase(params);

    struct Case
    {
        const char *name;
        std::function<void()> call;
        QList<int> codes;
        int text;
        QString named; // what the text names of the connection
        const char *detail; // words of the library's own text
    };
    ZConnectParams wrongPassword = params;
    wrongPassword.Password += QStringLiteral("-falsch");
    ZConnectParams noDatabase = params;
    noDatabase.Database += QStringLiteral("_fehlt");
    const QString hostAndPort = QStringLiteral("„%1“ an Port %2").arg(params.Host).arg(params.Port);

    const auto check = [&](const Case &c) {
        SCOPED_TRACE(c.name);
        const auto error = ErrorOfCall(c.call);
        ASSERT_TRUE(error);
        const QString message = QString::fromUtf8(error->what());
        EXPECT_TRUE(c.codes.contains(error->Code())) << error->Code() << " " << error->what();
        const int text = c.text ? c.text : (error->Code() == 2006 ? 9101 : 9100);
        EXPECT_TRUE(message.startsWith(Lead(text))) << error->what();
        EXPECT_TRUE(message.contains(c.named)) << error->what();
        EXPECT_TRUE(message.contains(QLatin1String(c.detail), Qt::CaseInsensitive)) << error->what();
    };

    check({"access denied", [&] { OpenMySqlDatabase(wrongPassword); }, {1045}, 9104,
           QStringLiteral("„%1“").arg(params.User), "Access denied"});
    check({"unknown database", [&] { OpenMySqlDatabase(noDatabase); }, {1049}, 9103,
           QStringLiteral("„%1“").arg(noDatabase.Database), "Unknown database"});

    ASSERT_TRUE(Pause());
    check({"cannot connect", [&] { OpenMySqlDatabase(params); }, {2002, 2003}, 9102, hostAndPort, "connect"});
    // The session of a stopped server: the library says it lost the connection or the server is gone.
    check({"stopped server", [&] { beforeStop->Execute(QStringLiteral("select 1"), {}); }, {2006, 2013}, 0,
           QString(), "server"});
    ASSERT_TRUE(Resume());
    check({"restarted server", [&] { beforeRestart->Execute(QStringLiteral("select 1"), {}); }, {2006, 2013}, 0,
           QString(), "server"});
    // The ping opens the session again, and the session works.
    beforeRestart->Ping();
    EXPECT_NO_THROW(beforeRestart->Execute(QStringLiteral("select 1"), {}));
}

// The two texts of a dropped session, each from its own number.
TEST(ServerOutageTexts, LostAndGoneAreToldApart)
{
    ZShippedTexts texts;
    ZConnectParams params;
    params.Host = QStringLiteral("archiv.example");
    params.Database = QStringLiteral("bilder");
    params.User = QStringLiteral("kurt");
    const struct
    {
        const char *name;
        int code;
        int text;
    } cases[] = {
        {"lost", 2013, 9100},          {"gone away", 2006, 9101}, {"no socket", 2002, 9102}, {"no host", 2003, 9102},
        {"unknown database", 1049, 9103}, {"access denied", 1045, 9104}, {"database denied", 1044, 9104},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = MySqlOutageText(c.code, params, QStringLiteral("client text"));
        EXPECT_TRUE(message.startsWith(Lead(c.text))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("client text"))) << message.toStdString();
    }
    EXPECT_TRUE(MySqlOutageText(2003, params, QString()).contains(QStringLiteral("„archiv.example“ an Port 3306")));
    EXPECT_TRUE(MySqlOutageText(1062, params, QStringLiteral("Duplicate")).isEmpty()) << "not an outage";
}

} // namespace serverrestarttest
