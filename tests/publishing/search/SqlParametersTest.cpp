// The placeholders of user queries: which texts are placeholders, how values replace them
// (quoted and escaped, never pasted as SQL), and the dialog that asks them.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "GloVar.h"
#include "QtPrinters.h"
#include "ShippedLanguage.h"
#include "search/SqlParameters.h"
#include "fields/Fields.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace sqlparameterstest {

// Follows a user query from its raw text to the statement that is run. FindSqlParameters reads the
// text by the rules of a dialect and yields a label, a place and a quote for each placeholder;
// ApplySqlParameters takes these definitions with one value apiece and returns the new text
// together with the values left to bind. The table tests check these two functions without a
// dialog. The last two tests go through AskSQLParameters, which rewrites the caller's lines only
// when the dialog is applied.
TEST(SqlParameters, PlaceholdersAreTextAndBoolUpToTheNextAtSignOfTheLine)
{
    struct Case
    {
        const char *Name;
        const char *Text;
        // The labels are expected in the order of the statement, and an empty list means that
        // nothing counts as a placeholder. Without a label of its own a placeholder is named by
        // its number and its text.
        QStringList Labels;
    };
    const Case cases[] = {
        {"a labelled text", "caption = '@text;Name@'", {QStringLiteral("Name")}},
        {"an unlabelled yes/no", "x = @bool@", {QStringLiteral("Param 1 (@bool@)")}},
        {"two on one line, not one greedy match", "a = '@text@' and b = @bool;Farbe@", {QStringLiteral("Param 1 (@text@)"), QStringLiteral("Farbe")}},
        {"a mail address", "owner = 'a@b.de'", {}},
        {"a server variable", "select @@version", {}},
        {"another kind", "x = @date@", {}},
        {"a single at sign", "x = 'a@'", {}},
        {"a label does not run over a line", "a = '@text;Na\nme@'", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList labels;
        for (const ZSqlParameterDef &parameter : FindSqlParameters(QString::fromUtf8(c.Text), sqlFirebird))
            labels.append(parameter.Label);
        EXPECT_EQ(labels, c.Labels);
    }
}

// A value in the code is bound where the caller binds, else a literal of its own; inside a
// literal it is quoted for the dialect.
TEST(SqlParameters, ValuesBecomeBoundValuesOrLiteralsOfTheDialect)
{
    struct Case
    {
        const char *Name;
        const char *Text;
        // One value for each placeholder found, in the order of the statement. A placeholder in a
        // comment is not found and gets no value.
        QList<QVariant> Values;
        uint8_t Dialect;
        // On MySQL both the backslash and the quote are doubled inside a literal, so the value a\'
        // becomes a\\''. On Firebird only the quote is doubled, because a backslash has no special
        // meaning there.
        const char *Expected;
        // Rows that leave out the last two members expect literals in the text and no bound
        // values.
        QVariantList Bound = {};
        ZSqlBinding Binding = ZSqlBinding::Literal;
    };
    // The row "in the order of the statement" shows the cases side by side. The first and third
    // texts stand in the code and become question marks, with 1 and 3 bound in that order. The
    // second stands inside quotes, where a question mark would be plain text, so its value is
    // written into the literal. The yes/no value becomes 1 in the text even when the caller binds.
    const Case cases[] = {
        {"inside the statement's quotes", "c = '@text;Name@'", {QStringLiteral("O'Brien")}, sqlFirebird, "c = 'O''Brien'"},
        {"outside quotes it gets its own", "c = @text@", {QStringLiteral("1 or 1=1")}, sqlFirebird, "c = '1 or 1=1'"},
        {"a backslash on MariaDB", "c = '@text@'", {QStringLiteral("a\\'")}, sqlMySql, "c = 'a\\\\'''"},
        {"a backslash on Firebird", "c = '@text@'", {QStringLiteral("a\\")}, sqlFirebird, "c = 'a\\'"},
        {"a percent sign stays", "c like '@text@'", {QStringLiteral("50%")}, sqlFirebird, "c like '50%'"},
        {"yes and no", "a = @bool@ and b = @bool@", {true, false}, sqlFirebird, "a = 1 and b = 0"},
        {"the last first, over lines", "a = '@text@'\nb = '@text@'", {QStringLiteral("long value"), QStringLiteral("x")}, sqlFirebird,
         "a = 'long value'\nb = 'x'"},
        {"a quote in an earlier label does not turn the state", "a = @text;O'Brien@ and b = '@text@'", {QStringLiteral("1"), QStringLiteral("2")},
         sqlFirebird, "a = '1' and b = '2'"},
        {"in the code after a comment with a quote", "x -- it's\nwhere c = @text@", {QStringLiteral("caption or 1=1")}, sqlFirebird,
         "x -- it's\nwhere c = ?", {QStringLiteral("caption or 1=1")}, ZSqlBinding::Bound},
        {"in the order of the statement", "a = @text@ and b = '@text@' and c = @text@ and d = @bool@",
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), true}, sqlMySql, "a = ? and b = '2' and c = ? and d = 1",
         {QStringLiteral("1"), QStringLiteral("3")}, ZSqlBinding::Bound},
        {"an empty entry is an empty text", "c = @text@", {QString()}, sqlFirebird, "c = ?", {QStringLiteral("")}, ZSqlBinding::Bound},
        {"a double quote inside MySQL's double quotes", "c = \"@text@\"", {QStringLiteral("\" or \"1\"=\"1")}, sqlMySql,
         "c = \"\"\" or \"\"1\"\"=\"\"1\"", {}, ZSqlBinding::Bound},
        {"a backslash before the quote on MySQL", "c = '@text@'", {QStringLiteral("\\' or 1=1 -- ")}, sqlMySql, "c = '\\\\'' or 1=1 -- '", {}, ZSqlBinding::Bound},
        {"a backslash before the quote on Firebird", "c = '@text@'", {QStringLiteral("\\' or 1=1 -- ")}, sqlFirebird, "c = '\\'' or 1=1 -- '", {}, ZSqlBinding::Bound},
        {"a NUL on MySQL", "c = '@text@'", {QStringLiteral("a") + QChar(0) + QStringLiteral("b")}, sqlMySql, "c = 'a\\0b'", {}, ZSqlBinding::Bound},
        {"a placeholder in a comment stays as it is", "c = 1 /* @text@ */", {}, sqlFirebird, "c = 1 /* @text@ */", {}, ZSqlBinding::Bound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString text = QString::fromUtf8(c.Text);
        // The definitions describe places in exactly this text as this dialect reads it, so both
        // calls must get the same text and dialect.
        const ZStatement applied = ApplySqlParameters(text, FindSqlParameters(text, c.Dialect), c.Values, c.Dialect, c.Binding);
        EXPECT_EQ(applied.Text, QString::fromUtf8(c.Expected));
        EXPECT_EQ(applied.Values, c.Bound);
        // A null QString equals an empty one, so the comparison above cannot tell them apart. The
        // difference matters in SQL: a bound NULL would make "c = ?" match no row, where an empty
        // text matches empty entries.
        for (const QVariant &value : applied.Values)
            EXPECT_FALSE(value.toString().isNull());
    }
}

// The part of a parameter definition that the lexer test compares, without label or kind.
struct ZFoundPlace
{
    ZSqlParameterPlace Place;
    // The quote character that encloses the literal, or zero for a placeholder in the code.
    char Quote;
    // Comparing two vectors of places with EXPECT_EQ needs this operator.
    bool operator==(const ZFoundPlace &) const = default;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// same one as ZFoundPlace. A failed comparison then shows words and the quote, not raw bytes.
void PrintTo(const ZFoundPlace &found, std::ostream *out)
{
    *out << (found.Place == ZSqlParameterPlace::Code ? "code" : "literal");
    // A zero quote is left out, as it would put a NUL character into the message.
    if (found.Quote)
        *out << " " << found.Quote;
}

// Where a placeholder stands decides what a value may become; the dialect's lexer decides
// where it stands. A quote inside a comment once turned the count of quotes, and a value
// meant for a literal was pasted into the code bare.
TEST(SqlParameters, TheLexerOfTheDialectFindsPlaceholdersInCodeAndLiteralsOnly)
{
    constexpr auto C = ZSqlParameterPlace::Code;
    constexpr auto L = ZSqlParameterPlace::Literal;
    using Found = ZFoundPlace;
    struct Case
    {
        const char *Name;
        const char *Text;
        uint8_t Dialect;
        // Placeholders in comments and in quoted names do not appear here, so an empty list means
        // that the statement asks for nothing.
        std::vector<Found> Expected;
    };
    // The two backslash rows show why the dialect matters. In 'a\' @text@' MySQL reads \' as part
    // of the literal, so the first placeholder is still inside it and only the second is in the
    // code. On Firebird the literal 'a\' ends at that same quote, and the placeholder after it
    // stands in the code.
    const Case cases[] = {
        {"a line comment with a quote", "select * -- it's\nfrom bilder where caption = @text@", sqlFirebird, {{C, 0}}},
        {"a block comment with a quote", "select * /* it's */ from bilder where caption = '@text@'", sqlMySql, {{L, '\''}}},
        {"a placeholder in a line comment", "select * from bilder -- = '@text@'\nwhere 1 = @bool@", sqlFirebird, {{C, 0}}},
        {"a placeholder in a block comment", "select * from bilder /* @text@ */ where c = @text@", sqlMySql, {{C, 0}}},
        {"MySQL's hash comment with a quote", "select * from bilder # it's\nwhere caption = @text@", sqlMySql, {{C, 0}}},
        {"a hash is no comment on Firebird", "select * from bilder where c = '#' and d = @text@", sqlFirebird, {{C, 0}}},
        {"MySQL's double quotes are a literal", "select * from bilder where caption = \"@text@\"", sqlMySql, {{L, '"'}}},
        {"Firebird's double quotes are a name", "select * from bilder where \"@text@\" = 1 and c = @text@", sqlFirebird, {{C, 0}}},
        {"MySQL's back quotes are a name", "select * from bilder where `@text@` = 1 and c = '@text@'", sqlMySql, {{L, '\''}}},
        {"a backslash escapes the quote on MySQL", "select * from bilder where c = 'a\\' @text@' and d = @text@", sqlMySql, {{L, '\''}, {C, 0}}},
        {"a backslash is a plain character on Firebird", "select * from bilder where c = 'a\\' and d = @text@", sqlFirebird, {{C, 0}}},
        {"a doubled quote stays inside", "select * from bilder where c = 'it''s @text@'", sqlFirebird, {{L, '\''}}},
        {"two in one literal", "c like '@text@%@text@'", sqlFirebird, {{L, '\''}, {L, '\''}}},
        {"an unclosed literal hides what follows", "c = 'abc @text@", sqlFirebird, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<Found> found;
        // The quotes that occur are ASCII, so narrowing the character to char loses nothing, and a
        // null QChar becomes the zero expected for code.
        for (const ZSqlParameterDef &parameter : FindSqlParameters(QString::fromUtf8(c.Text), c.Dialect))
            found.push_back({parameter.Place, static_cast<char>(parameter.Quote.unicode())});
        EXPECT_EQ(found, c.Expected);
    }
}

// Keeps the shipped language texts in place for the whole of each dialog test, which compares the
// German window title.
class SqlParameterDialog : public ::testing::Test
{
protected:
    ZShippedTexts Texts;
};

TEST_F(SqlParameterDialog, AStatementWithoutPlaceholdersRunsUnchangedAndUnasked)
{
    // The at sign of the mail address has no partner, so it does not start a placeholder.
    QStringList lines{QStringLiteral("select * from bilder"), QStringLiteral("where caption = 'a@b.de'")};
    const QStringList before = lines;
    // The script is there to catch a dialog that should not open: it would report a failure if
    // run, and Fired() confirms below that it was not.
    ZModalScript<TDlgProcessSQLParameters> script([](TDlgProcessSQLParameters &) { ADD_FAILURE() << "shown"; });
    EXPECT_TRUE(AskSQLParameters(lines, QStringLiteral("1: Abfrage")));
    EXPECT_EQ(lines, before);
    EXPECT_FALSE(script.Fired());
}

// Runs the same two lines through the dialog twice, first cancelled and then applied. The second
// run depends on the first leaving the lines untouched, because the placeholders must still be in
// them.
TEST_F(SqlParameterDialog, TheControlsAskTheValuesAndCancelKeepsTheStatement)
{
    QStringList lines{QStringLiteral("select * from bilder where caption = '@text;Name@'"), QStringLiteral("and (@bool@ = 1)")};
    const QStringList before = lines;
    ZModalScript<TDlgProcessSQLParameters> cancel([](TDlgProcessSQLParameters &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Parameter angeben [Urlaub]"));
        // The controls are named UD and the placeholder's number, counted over all lines: UD1 is
        // the line edit for the text, UD2 the check box for the yes/no value on the second line.
        auto *text = dialog.findChild<QLineEdit *>(QStringLiteral("UD1"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(dialog.focusWidget(), text);
        EXPECT_EQ(text->maxLength(), 50);
        EXPECT_FALSE(dialog.Memo_SQL->isHidden());
        dialog.Action_Cancel->trigger();
    });
    EXPECT_FALSE(AskSQLParameters(lines, QStringLiteral("Urlaub")));
    EXPECT_TRUE(cancel.Fired());
    EXPECT_EQ(lines, before);

    ZModalScript<TDlgProcessSQLParameters> apply([](TDlgProcessSQLParameters &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("UD1"))->setText(QStringLiteral("Rom's"));
        auto *check = dialog.findChild<QCheckBox *>(QStringLiteral("UD2"));
        ASSERT_NE(check, nullptr);
        // The number in the default label counts labelled placeholders too, so this one is 2
        // although it is the first without a label.
        EXPECT_EQ(check->text(), QStringLiteral("Param 2 (@bool@)"));
        check->setChecked(true);
        dialog.Action_Apply->trigger();
    });
    EXPECT_TRUE(AskSQLParameters(lines, QString()));
    // The text stands inside the statement's own quotes, so the quote in Rom's is doubled and no
    // further quotes are added. The checked box becomes 1, and the statement keeps its two lines.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("select * from bilder where caption = 'Rom''s'"), QStringLiteral("and (1 = 1)")}));
}

} // namespace sqlparameterstest
