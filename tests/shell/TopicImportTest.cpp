// Importing a list of names as topics or topic groups: the cleaning of the list, the rights, the
// question and the records made in the catalogue.
#include "ExplorerTestSupport.h"

#include "explorer/DlgImportTopics.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

using R = ZCatalogueRows;

// Runs on a Firebird catalogue with one topic group, "Natur", and a dialog opened for that group.
// The tests fill the dialog's text field, call its action methods directly and then read the
// tables to see what was made.
class TopicImportTest : public ExplorerTest
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        ASSERT_TRUE(OpenFirebird());
        GrantAllRights();
        Group = &Rows->Add("themengruppen", QStringLiteral("Natur"));
        // The dialog is given the group's key, so the row has to be made first.
        Dialog = std::make_unique<TDlgImportTopics>(Group->Ukey());
    }
    void TearDown() override
    {
        SetAllRightsReader({});
        // The dialog goes before the base class takes down what it was set up on.
        Dialog.reset();
        ExplorerTest::TearDown();
    }

    QStringList Lines() const { return Dialog->DataLines->toPlainText().split(QLatin1Char('\n')); }

    // Reads the captions of the rows that lie in the group, sorted so that the order the database
    // returns them in does not matter. The table name goes into the text because a bound parameter
    // can stand for a value but not for a table.
    QStringList Captions(const char *table)
    {
        QStringList captions;
        DataBase->RunSelect(QStringLiteral("test"),
                            {QStringLiteral("select caption from %1 where themengruppe = ?").arg(QString::fromLatin1(table)),
                             {Group->Ukey()}},
                            [&](const ZDataRow &row) {
                                captions.append(row.ColumnText(0).value_or(QString()).trimmed());
                                return true;
                            });
        captions.sort();
        return captions;
    }

    ZDataRecord *Group = nullptr;
    std::unique_ptr<TDlgImportTopics> Dialog;
};

TEST_F(TopicImportTest, TheListIsTrimmedCutSortedAndFreeOfRepeats)
{
    const QString fortyNine(49, QLatin1Char('x'));
    // Seven lines go in and five come out: the blank one and the second Wald fall away, and the
    // last line loses its control character.
    Dialog->DataLines->setPlainText(QStringLiteral("  Wald \nBerg\n\n\tWald\nberg\n") + fortyNine
                                    + QStringLiteral(" ist zu lang\nAlpen\x01"));
    Dialog->NormaliseTopicLines();
    // Letter case sorts alike but both spellings stay; the long line loses its cut-off blank.
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("Alpen"), QStringLiteral("Berg"), QStringLiteral("berg"),
                                     QStringLiteral("Wald"), fortyNine}));

    QApplication::clipboard()->setText(QStringLiteral("Tal\n Tal \nSee"));
    // Pasting replaces the five lines from before, and the two forms of Tal become one once
    // trimmed.
    Dialog->Action_PasteExecute();
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("See"), QStringLiteral("Tal")}));
}

TEST_F(TopicImportTest, ImportMakesTopicsOrGroupsInTheGroupAfterTheQuestion)
{
    Dialog->DataLines->setPlainText(QStringLiteral("Wald\nBerg\nWald"));
    Boxes.AnswerConfirm({mrNo, false, false});
    Dialog->Action_ExecuteExecute();
    EXPECT_TRUE(Captions("themen").isEmpty());
    EXPECT_EQ(Dialog->result(), 0);
    ASSERT_EQ(Boxes.Confirmations().size(), 1);
    EXPECT_EQ(Boxes.Confirmations()[0].Key, QStringLiteral("IMPORT_TOPICS"));

    Boxes.AnswerConfirm({mrYes, false, false});
    // The list still names Wald twice, yet one topic comes of it although the test does not call
    // NormaliseTopicLines here.
    Dialog->Action_ExecuteExecute();
    EXPECT_EQ(Captions("themen"), (QStringList{QStringLiteral("Berg"), QStringLiteral("Wald")}));
    EXPECT_EQ(Dialog->result(), int(QDialog::Accepted));

    TDlgImportTopics groups(Group->Ukey());
    groups.Rb_TopicGroups->setChecked(true);
    groups.DataLines->setPlainText(QStringLiteral("Flora\nFauna"));
    Boxes.AnswerConfirm({mrYes, false, false});
    groups.Action_ExecuteExecute();
    // Natur itself is not among the captions, since the query asks for groups that lie in Natur.
    EXPECT_EQ(Captions("themengruppen"), (QStringList{QStringLiteral("Fauna"), QStringLiteral("Flora")}));
    EXPECT_EQ(Captions("themen").size(), 2);
}

TEST_F(TopicImportTest, OnlyTheKindsTheUserMayCreateCanBeChosen)
{
    {
        ZRightsScope rights({{QStringLiteral("1003"), true, true, false, false}});
        TDlgImportTopics dialog(Group->Ukey());
        dialog.ApplyRights();
        EXPECT_FALSE(dialog.Rb_Topics->isEnabled());
        EXPECT_TRUE(dialog.Rb_TopicGroups->isEnabled());
        // With topics barred the choice must move to groups, or the dialog would stand on a kind
        // that cannot be made.
        EXPECT_TRUE(dialog.Rb_TopicGroups->isChecked());
    }
    {
        ZRightsScope rights({{QStringLiteral("1001"), true, true, false, false}});
        TDlgImportTopics dialog(Group->Ukey());
        dialog.ApplyRights();
        EXPECT_TRUE(dialog.Rb_Topics->isChecked());
        EXPECT_FALSE(dialog.Rb_TopicGroups->isEnabled());
    }
    GrantAllRights();
    Dialog->ApplyRights();
    EXPECT_TRUE(Dialog->Rb_Topics->isEnabled());
    EXPECT_TRUE(Dialog->Rb_TopicGroups->isEnabled());
    EXPECT_TRUE(Dialog->Rb_Topics->isChecked());
}

} // namespace
