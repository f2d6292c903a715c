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

TEST(SqlParameters, PlaceholdersAreTextAndBoolUpToTheNextAtSignOfTheLine)
{
    struct Case
    {
        const char *Name;
        const char *Text;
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
        for (const ZSqlParameterDef &parameter : FindSqlParameters(QString::fromUtf8(c.Text)))
            labels.append(parameter.Label);
        EXPECT_EQ(labels, c.Labels);
    }
}

TEST(SqlParameters, ValuesBecomeLiteralsOfTheDialect)
{
    struct Case
    {
        const char *Name;
        const char *Text;
        QList<QVariant> Values;
        uint8_t Dialect;
        const char *Expected;
    };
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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString text = QString::fromUtf8(c.Text);
        EXPECT_EQ(ApplySqlParameters(text, FindSqlParameters(text), c.Values, c.Dialect), QString::fromUtf8(c.Expected));
    }
}

class SqlParameterDialog : public ::testing::Test
{
protected:
    ZShippedTexts Texts;
};

TEST_F(SqlParameterDialog, AStatementWithoutPlaceholdersRunsUnchangedAndUnasked)
{
    QStringList lines{QStringLiteral("select * from bilder"), QStringLiteral("where caption = 'a@b.de'")};
    const QStringList before = lines;
    ZModalScript<TDlgProcessSQLParameters> script([](TDlgProcessSQLParameters &) { ADD_FAILURE() << "shown"; });
    EXPECT_TRUE(AskSQLParameters(lines, QStringLiteral("1: Abfrage")));
    EXPECT_EQ(lines, before);
    EXPECT_FALSE(script.Fired());
}

TEST_F(SqlParameterDialog, TheControlsAskTheValuesAndCancelKeepsTheStatement)
{
    QStringList lines{QStringLiteral("select * from bilder where caption = '@text;Name@'"), QStringLiteral("and (@bool@ = 1)")};
    const QStringList before = lines;
    ZModalScript<TDlgProcessSQLParameters> cancel([](TDlgProcessSQLParameters &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Parameter angeben [Urlaub]"));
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
        EXPECT_EQ(check->text(), QStringLiteral("Param 2 (@bool@)"));
        check->setChecked(true);
        dialog.Action_Apply->trigger();
    });
    EXPECT_TRUE(AskSQLParameters(lines, QString()));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("select * from bilder where caption = 'Rom''s'"), QStringLiteral("and (1 = 1)")}));
}

} // namespace sqlparameterstest
