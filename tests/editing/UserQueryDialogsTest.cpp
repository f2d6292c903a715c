// User data fields and user queries through their real dialogs on a real catalogue: numbers,
// kinds and types of a field and its column, and a query's text files and its test run, which
// can read but never change the catalogue.
#include "PropertyDialogTestSupport.h"

#include "framework/DialogRegistry.h"
#include "DialogTestSupport.h"
#include "Language.h"
#include "OrvenaEdit.h"
#include "masterdata/UserDataDialogs.h"
#include "entities/UserData.h"
#include "records/TableNumbers.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace user_query_dialogs_test {

using columndata::tFilmarten;
using columndata::tUserdata;
using columndata::tUserqueries;

// Answers the placeholders' question as a test tells it.
class ZAskingHost : public ZPropertyDialogHost
{
public:
    // The host installs itself for its lifetime, and the destructor sets none rather than an
    // earlier one. So one host at a time, alive for as long as a dialog may ask it.
    ZAskingHost() { SetPropertyDialogHost(this); }
    ~ZAskingHost() override { SetPropertyDialogHost(nullptr); }
    void ClearPictures() override {}
    void AddVolumeMark(ZVolume &) override {}
    bool AskSQLParameters(QStringList &lines, const QString &) override
    {
        // Counted before the answer is decided, so a cancelled question counts too.
        ++Asked;
        if (!Run)
            return false;
        // Changes the caller's lines in place, wherever the placeholder stands. With Value "Berg",
        // the line where caption = '@text@' becomes where caption = 'Berg'; lines without it stay
        // as they are.
        lines.replaceInStrings(QStringLiteral("@text@"), Value);
        return true;
    }
    int Asked = 0;
    bool Run = true;
    QString Value;
};

class UserQueryDialogsTest : public PropertyDialogTest
{
protected:
    // The dialog is built but not run modally, so a test can click its buttons directly without a
    // script. The returned pointer owns it.
    std::unique_ptr<TDlgUserQueryEigenschaften> NewQueryDialog()
    {
        std::unique_ptr<TDlgUserQueryEigenschaften> dialog(
            static_cast<TDlgUserQueryEigenschaften *>(CreateRegisteredDialog(QStringLiteral("0011"), nullptr)));
        // The record goes in before PrepareForRecord, which takes no argument and works on the
        // record set here.
        dialog->SetEditedRecord(NewEntityRecord(QStringLiteral("0011")));
        dialog->PrepareForRecord();
        return dialog;
    }
    // The test run of each statement: a select tells its rows, anything else shows an error, and
    // the film kinds stay as they were either way.
    void ExpectTestRunsOnlyRead(ZDataBase &db)
    {
        // Two rows with known captions catch both kinds of damage: an update would turn "Dia" into
        // "Weg", a delete would lower the count of 2.
        const QString kind = AddCaptionedRow(db, tFilmarten, QStringLiteral("Dia"));
        AddCaptionedRow(db, tFilmarten, QStringLiteral("Negativ"));
        // Declared before the dialog is used, because each click on the test button below asks
        // this host.
        ZAskingHost host;
        auto dialog = NewQueryDialog();
        struct Case
        {
            const char *Name;
            const char *Sql;
            bool Runs;
        };
        // A semicolon at the end is allowed, but a second statement behind it is not. The delete
        // inside the brackets starts with a harmless looking select, so looking at the first word
        // would not be enough.
        const Case cases[] = {
            {"a select", "select * from bilder", true},
            {"a select with a closing semicolon", "select * from bilder;", true},
            {"an update", "update filmarten set caption = 'Weg'", false},
            {"a delete behind a select", "select * from bilder; delete from filmarten", false},
            {"a delete hidden in a select", "select * from bilder where ukey in (delete from filmarten)", false},
            {"a syntax error", "select * frm bilder", false},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.Name);
            ZScriptedPrompter prompter;
            dialog->Memo_SQLQuery->setPlainText(QString::fromLatin1(c.Sql));
            dialog->Btn_Test->click();
            // An assertion rather than an expectation, since the next line reads the first message
            // and needs it to be there.
            ASSERT_EQ(prompter.Messages().size(), 1);
            const auto &message = prompter.Messages()[0];
            if (c.Runs) {
                EXPECT_EQ(message.Kind, ZMessageKind::Information);
                // Just the part of the text before its first % is compared, so the check holds for
                // any number of rows.
                EXPECT_TRUE(message.Text.startsWith(GetLangText(346).section(QLatin1Char('%'), 0, 0)))
                    << message.Text.toStdString();
            } else {
                EXPECT_EQ(message.Kind, ZMessageKind::Error);
            }
            // Nothing written, and no transaction left behind for the dialog's save.
            EXPECT_EQ(db.GetTable(tFilmarten)->CountAll(), 2);
            std::unique_ptr<ZDataRecord> stored = db.GetTable(tFilmarten)->FindByUkey(kind);
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Dia"));
            EXPECT_FALSE(db.InTransaction());
        }
        // The host is asked once for each of the six cases, though none of them has a placeholder
        // and four end in an error.
        EXPECT_EQ(host.Asked, int(std::size(cases)));
    }
    // Runs a new field's dialog; the key when saved.
    QString NewField(const std::function<void(TDlgUserDataEigenschaften &)> &act)
    {
        // The action may save, be refused or leave the dialog open; the cancel below ends the last
        // two, and the key then stays empty.
        ZDialogScript script([&act](TDlgEigenschaften &dialog) {
            act(static_cast<TDlgUserDataEigenschaften &>(dialog));
            if (dialog.isVisible())
                dialog.Action_CancelExecute();
        });
        QString key;
        NewEntityOfType(QStringLiteral("8888"), key);
        EXPECT_TRUE(script.Fired());
        return key;
    }
};

} // namespace user_query_dialogs_test

using namespace user_query_dialogs_test;

TEST_F(UserQueryDialogsTest, TheTestRunReadsOneSelectAndCanChangeNothing)
{
    ExpectTestRunsOnlyRead(*FDb);
}

TEST_F(UserQueryDialogsTest, OnAServerTheTestRunReadsOneSelectAndCanChangeNothing)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    std::unique_ptr<ZDataBase> remote = OpenMariaDbCatalogue(server);
    ASSERT_NE(remote, nullptr);
    // NewQueryDialog is given no catalogue, so DataBase has to point to the server's before the
    // dialog is made. Otherwise the statements would not run against the rows that are checked.
    DataBase = remote.get();
    ExpectTestRunsOnlyRead(*remote);
}

TEST_F(UserQueryDialogsTest, TheTestRunAsksThePlaceholdersAndRunsNothingWhenCancelled)
{
    ZAskingHost host;
    auto dialog = NewQueryDialog();
    dialog->Memo_SQLQuery->setPlainText(QStringLiteral("select * from bilder\nwhere caption = '@text@'"));
    {
        ZScriptedPrompter prompter;
        // With the question cancelled, the run must end in silence: neither a result nor an error
        // is shown.
        host.Run = false;
        dialog->Btn_Test->click();
        EXPECT_EQ(host.Asked, 1);
        EXPECT_TRUE(prompter.Messages().isEmpty());
    }
    {
        ZScriptedPrompter prompter;
        host.Run = true;
        host.Value = QStringLiteral("Berg");
        dialog->Btn_Test->click();
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Information);
    }
    // The memo keeps its placeholders: only a copy was filled in.
    EXPECT_TRUE(dialog->Memo_SQLQuery->toPlainText().contains(QLatin1String("@text@")));
}

TEST_F(UserQueryDialogsTest, TheQueryTextIsSavedLoadedFromFilesAndStoredAsTyped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("suche.sql"));
    ZScriptedPrompter prompter;
    // Save and load are given the same file, so the text makes a round trip through it.
    prompter.AnswerSave(file);
    prompter.AnswerOpenFile(file);
    QString key;
    ZDialogScript script([&](TDlgEigenschaften &form) {
        auto &query = static_cast<TDlgUserQueryEigenschaften &>(form);
        query.Edit_Bezeichnung->setText(QStringLiteral("  Größte Bilder"));
        query.Memo_SQLQuery->setPlainText(QStringLiteral("select * from bilder\nwhere breite > 3000"));
        query.Btn_Save->click();
        // Emptied in between, so that the text compared below can come from nowhere but the file.
        query.Memo_SQLQuery->clear();
        query.Btn_Load->click();
        EXPECT_EQ(query.Memo_SQLQuery->toPlainText(), QStringLiteral("select * from bilder\nwhere breite > 3000"));
        EXPECT_TRUE(query.Action_OkayExecute());
    });
    NewEntityOfType(QStringLiteral("0011"), key);
    ASSERT_TRUE(script.Fired());
    ASSERT_FALSE(key.isEmpty());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The memo separates lines with a line feed alone, while the file gets carriage return and
    // line feed, with none added after the last line. Loading turns them back.
    EXPECT_EQ(written.readAll(), QByteArray("select * from bilder\r\nwhere breite > 3000"));
    const std::unique_ptr<ZEntry> stored = ReadEntry(tUserqueries, key);
    // The two leading blanks belong to the caption as typed and must not be trimmed.
    EXPECT_EQ(stored->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("  Größte Bilder"));
    // The statement is held as a list with one entry for each line of the memo, without the line
    // ends.
    EXPECT_EQ(stored->FieldByID(ZUserQuery::FieldSqlQuery)->AsStrings(),
              (QStringList{QStringLiteral("select * from bilder"), QStringLiteral("where breite > 3000")}));
    ASSERT_EQ(prompter.SaveRequests().size(), 1);
    EXPECT_EQ(prompter.SaveRequests()[0].DefaultSuffix, QStringLiteral("sql"));
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// The dialog works with the short number and the catalogue with the number raised by 900: 5 is
// stored as 905, names the column user905 and is displayed as (05).
TEST_F(UserQueryDialogsTest, AFieldNumberIsStoredAbove900OncePerKindAndGetsItsColumn)
{
    ZScriptedPrompter prompter;
    const QString key = NewField([](TDlgUserDataEigenschaften &field) {
        field.Edit_Nummer->setValue(5);
        field.Edit_Bezeichnung->setText(QStringLiteral("Archiv"));
        field.ChooseKind(QStringLiteral("0101"));
        field.ChooseType(0);
        // The size is set after the type, because choosing a type changes the size by itself.
        field.Edit_Groesse->SetValue(20);
        EXPECT_TRUE(field.Action_OkayExecute());
    });
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(Column(tUserdata, key, QStringLiteral("nummer")), QStringLiteral("905"));
    EXPECT_EQ(Column(tUserdata, key, QStringLiteral("groesse")), QStringLiteral("20"));
    EXPECT_EQ(ReadEntry(tUserdata, key)->GetDisplayText(), QStringLiteral("(05) Archiv"));
    // The column is there: the kind's table takes a value in it.
    FDb->ExecSql(QStringLiteral("update filmarten set user905 = ?"), {}, {QStringLiteral("x")});

    // The same number for the same kind is refused; for another kind it is free.
    EXPECT_TRUE(NewField([](TDlgUserDataEigenschaften &field) {
                    field.Edit_Nummer->setValue(5);
                    field.Edit_Bezeichnung->setText(QStringLiteral("Doppelt"));
                    field.ChooseKind(QStringLiteral("0101"));
                    // Number and kind together have to be unique. This one meets 905 for the kind
                    // 0101 from above, while the next field takes the same number for 0201.
                    EXPECT_FALSE(field.Action_OkayExecute());
                }).isEmpty());
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(319)});
    EXPECT_FALSE(NewField([](TDlgUserDataEigenschaften &field) {
                     field.Edit_Nummer->setValue(5);
                     field.Edit_Bezeichnung->setText(QStringLiteral("Anderswo"));
                     field.ChooseKind(QStringLiteral("0201"));
                     EXPECT_TRUE(field.Action_OkayExecute());
                 }).isEmpty());

    // A stored field keeps its number, kind and type.
    ZDialogScript script([](TDlgEigenschaften &form) {
        auto &field = static_cast<TDlgUserDataEigenschaften &>(form);
        // The stored 905 comes back as 5, so the 900 is taken off again when the field is loaded.
        EXPECT_EQ(field.Edit_Nummer->value(), 5);
        EXPECT_EQ(field.ChosenKind(), QStringLiteral("0101"));
        EXPECT_FALSE(field.Edit_Nummer->isEnabled());
        EXPECT_FALSE(field.Cb_Objekt->isEnabled());
        EXPECT_FALSE(field.Cb_Datentyp_->isEnabled());
        EXPECT_EQ(field.Edit_Groesse->GetAsInteger(), 20);
        field.Action_CancelExecute();
    });
    EXPECT_TRUE(RunPropertyDialog(ReadEntry(tUserdata, key)).isEmpty());
    EXPECT_TRUE(script.Fired());
}

// One dialog goes through all four types in the order 0, 1, 0, 3, 2, so the checks cover what a
// change leaves behind as well as what each type allows.
TEST_F(UserQueryDialogsTest, TheTypeDecidesWhichSizeRangeAndExifControlsTakeInput)
{
    ZScriptedPrompter prompter;
    NewField([&](TDlgUserDataEigenschaften &field) {
        // The types in their code order, not sorted.
        ASSERT_EQ(field.Cb_Datentyp_->count(), 4);
        EXPECT_EQ(field.Cb_Datentyp_->itemText(3), GetLangText(326));
        EXPECT_EQ(field.Edit_Groesse->GetAsInteger(), 1);
        // Type 1 takes a range and decimals but no size, so the size is set to 0 along with being
        // disabled.
        field.ChooseType(1);
        EXPECT_EQ(field.Edit_Groesse->GetAsInteger(), 0);
        EXPECT_FALSE(field.Edit_Groesse->isEnabled());
        EXPECT_TRUE(field.Edit_MinValue->isEnabled());
        EXPECT_TRUE(field.Edit_Dezimal->isEnabled());
        field.Edit_Dezimal->SetValue(2);
        // A minimum of 5 above a maximum of 1 is what makes the OK below fail, with the first of
        // the two refusals.
        field.Edit_MinValue->SetValue(5);
        field.Edit_MaxValue->SetValue(1);
        field.Edit_Bezeichnung->setText(QStringLiteral("Gewicht"));
        EXPECT_FALSE(field.Action_OkayExecute());
        field.ChooseType(0);
        // Back at type 0 the size returns from 0 to its starting value 1, and the minimum of 5
        // entered for type 1 is reset to 0 and does not linger in a disabled edit.
        EXPECT_EQ(field.Edit_Groesse->GetAsInteger(), 1);
        EXPECT_TRUE(field.Edit_Groesse->isEnabled());
        EXPECT_FALSE(field.Edit_MinValue->isEnabled());
        EXPECT_EQ(field.Edit_MinValue->GetValue().toDouble(), 0);
        field.ChooseType(3);
        EXPECT_TRUE(field.Edit_ExifCode->isEnabled());
        // Refused while the Exif code is still empty, which type 3 does not accept.
        EXPECT_FALSE(field.Action_OkayExecute());
        field.ChooseType(2);
        EXPECT_FALSE(field.Edit_ExifCode->isEnabled());
        EXPECT_FALSE(field.Edit_Groesse->isEnabled());
        field.Action_CancelExecute();
    });
    EXPECT_EQ(prompter.Texts(), (QStringList{GetLangText(320), GetLangText(9661)}));
    // Neither of the two refused saves may leave a row.
    EXPECT_EQ(Rows(tUserdata), 0);
}
