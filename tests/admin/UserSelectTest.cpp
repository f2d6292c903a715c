// Outside text in statements, on both backends: selects the user wrote (texts that hide a second
// statement behind a comment or a quote are refused before the server sees them, the backend runs
// nothing but one select even when handed more, and nothing the user's text does ends its
// read-only transaction), and searches whose "%" and "_" are letters.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"
#include "entities/Entry.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"

#include <QStringList>

namespace user_select_test {

using columndata::tBilder;

class UserSelectOnBackend : public ::testing::TestWithParam<uint8_t>
{
protected:
    void SetUp() override
    {
        if (GetParam() == sqlMySql) {
            ORVENA_REQUIRE_MARIADB();
            FServer = std::make_unique<ZMariaDbTestDatabase>();
            ASSERT_TRUE(FServer->Ok()) << FServer->Error().toStdString();
            FDataBase = OpenMariaDbCatalogue(*FServer);
        } else {
            FDataBase = OpenFirebirdCatalogue(QStringLiteral("userselect"));
        }
        ASSERT_NE(FDataBase, nullptr);
        for (const char *caption : {"Eins", "Zwei"}) {
            std::unique_ptr<ZDataRecord> picture = FDataBase->GetTable(tBilder)->CreateRecord();
            picture->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
            picture->FieldByID(FieldIdCaption)->SetAsString(QString::fromLatin1(caption));
            picture->InsertRecord();
        }
    }

    int Pictures() { return FDataBase->GetTable(tBilder)->CountAll(); }

    // The pictures the user's select lists; -1 when it was refused.
    int RunUserSelect(const QString &text)
    {
        int read = 0;
        try {
            FDataBase->QueryUserPicturesEach(text, [&read](std::unique_ptr<ZDataRecord>) {
                ++read;
                return true;
            });
        } catch (const EDatabaseError &) {
            read = -1;
        }
        EXPECT_FALSE(FDataBase->InTransaction()) << text.toStdString();
        return read;
    }

    ZScriptedPrompter FPrompter;
    std::unique_ptr<ZMariaDbTestDatabase> FServer;
    std::unique_ptr<ZDataBase> FDataBase;
};

// Each text passed the old check (";" outside quotes only), and each would delete on one server
// or the other once split into statements. What a server reads as one harmless select may run.
TEST_P(UserSelectOnBackend, TextsThatHideAStatementAreRefusedAndDeleteNothing)
{
    struct Case
    {
        const char *Name;
        const char *Text;
        int FirebirdRows; // -1: refused
        int MariaDbRows;
    };
    const QList<Case> hostile = {
        {"line comment hides a quote", "select * from bilder -- '\n; commit; delete from bilder; -- '", -1, -1},
        {"block comment hides a quote", "select * from bilder /* ' */ ; commit; delete from bilder; /* ' */", -1, -1},
        {"hash comment hides a quote", "select * from bilder # '\n; commit; delete from bilder; # '", -1, -1},
        {"backslash ends no text", "select * from bilder where caption = 'a\\'' ; delete from bilder; -- '", 0, -1},
        {"executable comment", "select * from bilder /*! ; delete from bilder */", 2, -1},
        {"q quote hides a quote", "select q'{'}' from bilder; delete from bilder; --'", -1, -1},
    };
    for (const Case &c : hostile) {
        EXPECT_EQ(RunUserSelect(QString::fromUtf8(c.Text)), GetParam() == sqlMySql ? c.MariaDbRows : c.FirebirdRows)
            << c.Name;
        EXPECT_EQ(Pictures(), 2) << c.Name;
    }
}

TEST_P(UserSelectOnBackend, SelectsWithCommentsAndQuotedSemicolonsRun)
{
    const QList<std::pair<const char *, int>> cases = {
        {"select * from bilder -- every picture\n", 2},
        {"select * from bilder /* ; */ where caption = 'Eins';", 1},
        {"select * from bilder where caption = 'a;b' or caption = 'Zwei' -- ';'", 1},
        {"select * from bilder; -- done", 2},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(RunUserSelect(QString::fromUtf8(text)), expected) << text;
}

// Past the text check, the backend itself: handed a second statement, a commit or a write, it
// runs none of them.
TEST_P(UserSelectOnBackend, TheBackendRunsOneSelectAndNothingElse)
{
    ZBackend &backend = *FDataBase->Backend();
    const QStringList refused = {
        QStringLiteral("select * from bilder; delete from bilder"),
        QStringLiteral("commit"),
        QStringLiteral("delete from bilder"),
        QStringLiteral("update bilder set caption = 'x'"),
    };
    for (const QString &text : refused) {
        backend.StartReadOnlyTransaction();
        EXPECT_THROW(backend.SelectUserRows(text, [](const ZResultColumns &) { return true; }), EDatabaseError)
            << text.toStdString();
        // Still in the read-only transaction the user's text could not end: a write fails.
        EXPECT_THROW(backend.Execute(QStringLiteral("update bilder set caption = ?"), {QStringLiteral("x")}),
                     EDatabaseError)
            << text.toStdString();
        backend.Rollback();
        EXPECT_EQ(Pictures(), 2) << text.toStdString();
        EXPECT_EQ(ReadColumn(backend, QStringLiteral("select caption from bilder where caption = 'x'")), QStringList())
            << text.toStdString();
    }
    int rows = 0;
    backend.SelectUserRows(QStringLiteral("select caption from bilder"), [&rows](const ZResultColumns &) {
        ++rows;
        return true;
    });
    EXPECT_EQ(rows, 2);
}

// Every call on the session is one statement: a text with a second one behind a ";" fails whole
// (QMYSQL connects with several statements per call allowed).
TEST_P(UserSelectOnBackend, NoCallRunsTwoStatements)
{
    ZBackend &backend = *FDataBase->Backend();
    EXPECT_THROW(backend.Execute(QStringLiteral("delete from bilder where 1 = 0; delete from bilder"), {}),
                 EDatabaseError);
    EXPECT_EQ(Pictures(), 2);
}

// Each server's LIKE, with the escape every dialect takes as written.
TEST_P(UserSelectOnBackend, LikeAnywhereTakesWildcardsAsThemselves)
{
    for (const char *caption : {"100% Natur", "Jahr_1", "Hallo!", "Back\\slash"}) {
        std::unique_ptr<ZDataRecord> picture = FDataBase->GetTable(tBilder)->CreateRecord();
        picture->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        picture->FieldByID(FieldIdCaption)->SetAsString(QString::fromUtf8(caption));
        picture->InsertRecord();
    }
    const QList<std::pair<const char *, QStringList>> cases = {
        {"%", {QStringLiteral("100% Natur")}},
        {"_", {QStringLiteral("Jahr_1")}},
        {"!", {QStringLiteral("Hallo!")}},
        {"\\", {QStringLiteral("Back\\slash")}},
        {"r_1", {QStringLiteral("Jahr_1")}},
        {"", {QStringLiteral("100% Natur"), QStringLiteral("Back\\slash"), QStringLiteral("Eins"), QStringLiteral("Hallo!"),
              QStringLiteral("Jahr_1"), QStringLiteral("Zwei")}},
    };
    for (const auto &[text, expected] : cases) {
        const QString select = QStringLiteral("select caption from bilder where ") +
                               LikeAnywhereCondition(QStringLiteral("caption")) + QStringLiteral(" order by caption");
        EXPECT_EQ(ReadColumn(*FDataBase->Backend(), select, {LikeAnywhere(QString::fromUtf8(text))}), expected) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, UserSelectOnBackend, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         [](const ::testing::TestParamInfo<uint8_t> &info) {
                             return info.param == sqlFirebird ? std::string("Firebird") : std::string("MariaDb");
                         });

TEST(UserSelectText, EachDialectReadsQuotesAndCommentsAsItsServerDoes)
{
    struct Case
    {
        const char *Name;
        const char *Text;
        uint8_t Dialect;
        const char *Expected; // empty: not one select
    };
    const QList<Case> cases = {
        {"closing semicolon and comment dropped", "select * from bilder; -- x", sqlFirebird, "select * from bilder"},
        {"trailing line comment dropped", "select * from bilder -- x", sqlMySql, "select * from bilder"},
        {"inner comment kept", "select * /* ; */ from bilder", sqlFirebird, "select * /* ; */ from bilder"},
        {"MySQL minus minus without blank", "select 1--1 from bilder", sqlMySql, "select 1--1 from bilder"},
        {"Firebird hash is no comment", "select * from bilder # ;\n delete", sqlFirebird, ""},
        {"MySQL backslash quote", "select 'a\\';' from bilder", sqlMySql, "select 'a\\';' from bilder"},
        {"Firebird backslash is a character", "select 'a\\';' from bilder", sqlFirebird, ""},
        {"MySQL backtick identifier", "select `a;b` from bilder", sqlMySql, "select `a;b` from bilder"},
        {"Firebird q quote", "select q'(it's; ok)' from rdb$database", sqlFirebird,
         "select q'(it's; ok)' from rdb$database"},
        {"SQL Server bracket identifier", "select ['] from x; delete from x; [']", sqlMsSql, ""},
        {"unclosed comment", "select * from bilder /* ", sqlFirebird, ""},
        {"statement after the semicolon", "select * from bilder; select 1", sqlMySql, ""},
        {"comment before select", "/* x */ select * from bilder", sqlFirebird, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZDataBase::SingleSelectText(QString::fromUtf8(c.Text), c.Dialect), QString::fromUtf8(c.Expected))
            << c.Name;
}

} // namespace user_select_test
