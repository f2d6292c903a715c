// The version-6 upgrade: the null-text statement of every field kind, and whole runs through the
// entry routine on a local catalogue with empty texts and nulls in it.
#include "CatalogueFixture.h"
#include "DlgUpgradeToVersion6.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Records the calls and stores nothing, so a test can check what the upgrade did to the settings.
// Each list keeps the order of its own calls; the order between Remove, SetBool2Flag and
// SaveCustomising is not recorded.
class ZFakeUpgradeSettings : public ZUpgradeSettings
{
public:
    QList<int> Removed;
    QList<std::pair<int, bool>> Flags;
    int Saves = 0;

    void Remove(int key) override { Removed.append(key); }
    void SetBool2Flag(int flag, bool value) override { Flags.append({flag, value}); }
    void SaveCustomising() override { ++Saves; }
};

// A kind the upgrade does not know.
class ZOddField : public ZField
{
public:
    using ZField::ZField;
};

TEST(NullTextStatementTest, EveryFieldKindGetsItsNullText)
{
    ZDataBase database;
    database.SetSqlDialect(sqlFirebird);
    // The cases below keep bare pointers to fields added to this record, so it has to stay alive
    // until the loop is through.
    ZDataRecord record(&database);
    struct Case
    {
        const char *name;
        ZField *field;
        QString text; // empty: no statement
        QVariant value;
    };
    // Two shapes of statement: columns kept as text can hold an empty text or null, and both are
    // replaced. A number column has no empty text to compare with, so its condition asks for null
    // alone. The date case, for example, takes the first shape and binds "00000000".
    const QString text = QStringLiteral("update t set c = ? where (c = '') or (c is null)");
    const QString number = QStringLiteral("update t set c = ? where c is null");
    const Case cases[] = {
        {"boolean", record.AddBooleanField(101, QStringLiteral("c")), text, QStringLiteral("0")},
        {"date", record.AddDateField(102, QStringLiteral("c")), text, QStringLiteral("00000000")},
        {"date-time", record.AddDateTimeField(103, QStringLiteral("c")), text, QStringLiteral("00000000000000")},
        {"time", record.AddTimeField(104, QStringLiteral("c")), text, QStringLiteral("000000")},
        {"reference", record.AddDataRecordField(105, QStringLiteral("c"), nullptr), text, QStringLiteral("-")},
        {"integer", record.AddIntegerField(106, QStringLiteral("c")), number, QVariant(0)},
        {"64-bit integer", record.AddInt64Field(107, QStringLiteral("c")), number, QVariant(qlonglong(0))},
        {"float", record.AddFloatField(108, QStringLiteral("c"), 3), number, QVariant(0.0)},
        {"rectangle", record.AddRectField(109, QStringLiteral("c"), nullptr), text, QStringLiteral("0,0,0,0")},
        {"file locator", record.AddFileDataField(110, QStringLiteral("c")), text, QStringLiteral("0,0,0,0")},
        {"coordinate", record.AddCoordField(111, QStringLiteral("c")), text, QStringLiteral("000:00:0000:0")},
        {"text", record.AddStringField(112, QStringLiteral("c"), 40), QString(), QVariant()},
        {"not-null text", record.AddNotNullStringField(113, QStringLiteral("c"), 40), QString(), QVariant()},
        {"memo", record.AddMemoField(114, QStringLiteral("c")), QString(), QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.field, nullptr);
        const std::optional<ZStatement> statement = NullTextStatement(*c.field, QStringLiteral("t"), sqlFirebird);
        if (c.text.isEmpty()) {
            // Plain texts and memos get no statement, because an empty text is a legitimate value
            // for them; the whole run further down checks the same on real rows.
            EXPECT_FALSE(statement.has_value());
            continue;
        }
        ASSERT_TRUE(statement.has_value());
        EXPECT_EQ(statement->Text, c.text);
        ASSERT_EQ(statement->Values.size(), 1);
        EXPECT_EQ(statement->Values[0], c.value);
        // Needed besides the comparison above: QVariant compares numbers across types, so an int 0
        // would pass as the 64-bit 0 or as 0.0. The type decides how the value is bound.
        EXPECT_EQ(statement->Values[0].typeId(), c.value.typeId());
    }
}

TEST(NullTextStatementTest, NamesAreSpelledAndQuotedForTheDialectAndTheLogShowsTheLiteral)
{
    ZDataBase database;
    database.SetSqlDialect(sqlMySql);
    ZDataRecord record(&database);
    const std::optional<ZStatement> reference =
        NullTextStatement(*record.AddDataRecordField(101, QStringLiteral("film"), nullptr), QStringLiteral("bilder"), sqlMySql);
    // Asserted before the dereferences that follow, since an empty optional must not be read.
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(reference->Text, QStringLiteral("update `bilder` set `film` = ? where (`film` = '') or (`film` is null)"));
    // The statement itself keeps the question mark and binds the value; the log line puts the
    // literal in its place, quoted for a text. It is meant for reading, not for execution.
    EXPECT_EQ(NullTextLogLine(*reference), QStringLiteral("update `bilder` set `film` = '-' where (`film` = '') or (`film` is null)"));
    const std::optional<ZStatement> amount =
        NullTextStatement(*record.AddFloatField(102, QStringLiteral("menge"), 3), QStringLiteral("bilder"), sqlMySql);
    // A number appears without quotes and with the decimals of its field: the 3 passed to
    // AddFloatField gives 0.000.
    EXPECT_EQ(NullTextLogLine(*amount), QStringLiteral("update `bilder` set `menge` = 0.000 where `menge` is null"));
}

TEST(NullTextStatementTest, AnUnknownKindIsAnInternalError)
{
    ZScriptedPrompter prompter;
    // Matches none of the known field classes, and belongs to no record. The point is that a kind
    // added later without a null text fails loudly and is not skipped like a text or memo.
    ZOddField odd(nullptr, QStringLiteral("c"), 101);
    EXPECT_THROW(NullTextStatement(odd, QStringLiteral("t"), sqlFirebird), EInternalError);
    // The error is reported to the prompter as well as thrown, and exactly once.
    EXPECT_EQ(prompter.InternalErrors().size(), 1);
}

// ---- whole runs ----

// The first field of each kind in bilder, with its column name.
struct ZKindColumns
{
    // An empty name means "not found yet"; SetUp relies on this to take the first column of a kind
    // and to check that every kind was found.
    QString Reference, Date, Boolean, Integer, Text, Memo;
};

// Sets up a fresh local catalogue whose picture table is loosened to the state of an old one, then
// drives the upgrade through its entry routine. InsertPicture prepares rows, RunUpgrade operates
// the modal dialog from inside its own loop, and Value reads the rows back; the settings go to the
// recording fake.
class UpgradeToVersion6Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEmbeddedFirebirdFolder(FirebirdTestFolder());
        Database = OpenFirebirdCatalogue(QStringLiteral("upgrade"));
        ASSERT_NE(Database, nullptr);
        // The columns are taken from the fields of an empty picture record, so the tests follow
        // the schema and need no column names of their own.
        const std::unique_ptr<ZDataRecord> picture = Database->GetTable(3)->CreateRecord();
        for (const auto &field : picture->GetFields()) {
            const QString name = field->ColumnName();
            QString *slot = nullptr;
            // The first cast that fits decides, so a field fills at most one slot. The text branch
            // at the end excludes the not-null texts explicitly, as these pass the cast to
            // ZStringField too.
            if (dynamic_cast<ZDataRecordField *>(field.get()))
                slot = &Columns.Reference;
            else if (dynamic_cast<ZDateField *>(field.get()))
                slot = &Columns.Date;
            else if (dynamic_cast<ZBooleanField *>(field.get()))
                slot = &Columns.Boolean;
            else if (dynamic_cast<ZIntegerField *>(field.get()))
                slot = &Columns.Integer;
            else if (dynamic_cast<ZMemoField *>(field.get()))
                slot = &Columns.Memo;
            else if (dynamic_cast<ZStringField *>(field.get()) && !dynamic_cast<ZNotNullStringField *>(field.get()))
                slot = &Columns.Text;
            // Keeps the first column of each kind; later ones find the slot taken. Kinds without a
            // slot, such as floats, leave the pointer null.
            if (slot && slot->isEmpty())
                *slot = name;
            // These columns accept no null, so InsertPicture has to supply a text for each of
            // them. ukey is left out because it gets the row's key.
            if (dynamic_cast<ZNotNullStringField *>(field.get()) && name != QLatin1String("ukey"))
                RequiredTexts.append(name);
        }
        // A kind missing from the table would leave an empty name, and the statements built from
        // it would fail later with a much less clear error.
        ASSERT_FALSE(Columns.Reference.isEmpty() || Columns.Date.isEmpty() || Columns.Boolean.isEmpty()
                     || Columns.Integer.isEmpty() || Columns.Text.isEmpty() || Columns.Memo.isEmpty());
        // An old catalogue's columns allowed nulls.
        for (const QString &column : {Columns.Reference, Columns.Date, Columns.Boolean, Columns.Integer})
            Exec(QStringLiteral("alter table bilder alter %1 drop not null").arg(column));
    }

    void Exec(const QString &text, const QVariantList &values = {}) { Database->Backend()->Execute(text, values); }

    // A picture row whose columns of the chosen kinds hold the empty text, or null.
    void InsertPicture(const QString &key, bool nulls)
    {
        // Both lists grow in step: the value at position i belongs to the column at position i,
        // since the insert binds by position.
        QStringList columns{QStringLiteral("ukey")};
        QVariantList values{key};
        // A default QVariant binds null, whereas a QVariant that holds a QString binds the empty
        // text. The two make up the cases the null-text condition has to catch.
        const QVariant empty = nulls ? QVariant() : QVariant(QString());
        for (const QString &column : {Columns.Reference, Columns.Date, Columns.Boolean, Columns.Text, Columns.Memo}) {
            columns.append(column);
            values.append(empty);
        }
        columns.append(Columns.Integer);
        // An integer column cannot hold an empty text, so the row without nulls gets 7. The number
        // must survive the upgrade, while a null becomes 0.
        values.append(nulls ? QVariant() : QVariant(7));
        for (const QString &column : std::as_const(RequiredTexts)) {
            columns.append(column);
            values.append(QStringLiteral("x"));
        }
        // One mark per column: three columns give "?,?,?". Only the names are spliced into the
        // text, the values are bound.
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        Exec(QStringLiteral("insert into bilder (%1) values (%2)").arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values);
    }

    QVariant Value(const QString &key, const QString &column)
    {
        ZDataSet &data = Database->Backend()->DataSet();
        // The key is bound, but a column name cannot be a parameter and is therefore put into the
        // text.
        data.SetStatement(QStringLiteral("select %1 from bilder where ukey = ?").arg(column), {key});
        data.Open();
        // A marker of its own for a missing row; without it, a lost row could be mistaken for one
        // that holds null or an empty text.
        const QVariant value = data.Eof() ? QVariant(QStringLiteral("<no row>")) : data.FieldValue(0);
        // The data set belongs to the backend and is used again at the next call, so it is closed
        // once the value has been copied out.
        data.Close();
        return value;
    }

    // Runs the entry routine; while its dialog is shown, act() gets it.
    bool RunUpgrade(const std::function<void(TDlgUpgradeToVersion6 *)> &act)
    {
        bool reached = false;
        // Queued before the blocking call below: the zero timer fires once the dialog's modal loop
        // runs, which is the only chance to operate the dialog. Capturing by reference is fine
        // because this function does not return before that loop ends.
        QTimer::singleShot(0, [&] {
            // The cast fails if some other modal window is in front. Then act() is not called, and
            // the check of reached after the run reports it.
            auto *dialog = qobject_cast<TDlgUpgradeToVersion6 *>(QApplication::activeModalWidget());
            reached = dialog != nullptr;
            if (dialog)
                act(dialog);
        });
        // A dialog left standing would hang the run: the guard ends it and fails the test.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            ADD_FAILURE() << "a modal dialog was left open";
            // Windows can be stacked, a message box over the dialog for instance, so the top one
            // is ended until none is left. A modal widget that is no QDialog has no done(); the
            // break keeps the loop from spinning on it forever.
            while (QWidget *modal = QApplication::activeModalWidget())
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->done(QDialog::Rejected);
                else
                    break;
        });
        guard.start(300000);
        const bool result = ExecuteUpgradeToVersion6(*Database, Settings);
        // Without this check a run that returned before showing its dialog would skip act() and
        // everything it was to do, and a test expecting false could pass for the wrong reason.
        EXPECT_TRUE(reached);
        return result;
    }

    std::unique_ptr<ZDataBase> Database;
    ZKindColumns Columns;
    // The not-null text columns of bilder apart from ukey, filled once by SetUp.
    QStringList RequiredTexts;
    ZFakeUpgradeSettings Settings;
};

TEST_F(UpgradeToVersion6Test, RunFillsNullTextsKeepsTextsRemovesOldKeysAndMarksTheCatalogue)
{
    // Row A has the empty texts, row B the nulls; after the run both must show the same null
    // texts, which proves both halves of the condition.
    InsertPicture(QStringLiteral("A"), false);
    InsertPicture(QStringLiteral("B"), true);
    // The schema step restores a column an old catalogue lacked.
    Exec(QStringLiteral("drop index idx_bilder_crc32"));
    // The index has to go first, because Firebird refuses to drop a column that an index still
    // uses.
    Exec(QStringLiteral("alter table bilder drop crc32"));

    // A single scripted answer, since a successful run asks one question and reports nothing more.
    ZScriptedPrompter prompter({mrOk});
    QString log;
    EXPECT_TRUE(RunUpgrade([&log](TDlgUpgradeToVersion6 *dialog) {
        dialog->Action_Ausfuehren->trigger();
        // Read inside the callback, while the dialog still exists. trigger() works synchronously,
        // so the log is complete here. The callback does not close the dialog: after a success it
        // has to close by itself, or the guard fails the test.
        log = dialog->Memo->toPlainText();
    }));
    ASSERT_EQ(prompter.Messages().size(), 1); // the question, nothing else
    EXPECT_EQ(prompter.Messages()[0].Buttons, mbOK | mbCancel);

    for (const QString &key : {QStringLiteral("A"), QStringLiteral("B")}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(Value(key, Columns.Reference).toString(), QStringLiteral("-"));
        EXPECT_EQ(Value(key, Columns.Date).toString(), QStringLiteral("00000000"));
        EXPECT_EQ(Value(key, Columns.Boolean).toString(), QStringLiteral("0"));
        // Added again; a text column keeps the null of the rows that were there.
        EXPECT_TRUE(Value(key, QStringLiteral("crc32")).isNull());
    }
    EXPECT_EQ(Value(QStringLiteral("A"), Columns.Integer).toInt(), 7);
    EXPECT_EQ(Value(QStringLiteral("B"), Columns.Integer).toInt(), 0);
    // Needed in addition to the line above, as toInt() gives 0 for null as well.
    EXPECT_FALSE(Value(QStringLiteral("B"), Columns.Integer).isNull());
    // Texts and memos keep what they hold, empty or null.
    EXPECT_EQ(Value(QStringLiteral("A"), Columns.Text), QVariant(QString()));
    EXPECT_TRUE(Value(QStringLiteral("B"), Columns.Text).isNull());
    EXPECT_TRUE(Value(QStringLiteral("B"), Columns.Memo).isNull());

    // The expected list holds 20001 followed by 45000 to 45030, both ends included, so 32 keys in
    // all. The comparison also fixes the order of the removals.
    QList<int> removed{20001};
    for (int key = 45000; key <= 45030; ++key)
        removed.append(key);
    EXPECT_EQ(Settings.Removed, removed);
    // One flag, set once, marks the catalogue as upgraded, and the settings are saved once. The
    // failing runs below must leave both untouched.
    EXPECT_EQ(Settings.Flags, (QList<std::pair<int, bool>>{{1, true}}));
    EXPECT_EQ(Settings.Saves, 1);
    // arg() replaces every occurrence of %1, so one call fills in the column name at all three
    // places.
    EXPECT_TRUE(log.contains(QStringLiteral("update bilder set %1 = '-' where (%1 = '') or (%1 is null)").arg(Columns.Reference)));
    EXPECT_FALSE(log.contains(QStringLiteral("set %1 =").arg(Columns.Memo)));
}

TEST_F(UpgradeToVersion6Test, RefusedStatementShowsTheSevereErrorAndLeavesTheCatalogueUnmarked)
{
    InsertPicture(QStringLiteral("A"), false);
    Exec(QStringLiteral("create exception e_upgrade_stop 'refused by the test'"));
    // The trigger refuses updates but not inserts. The upgrade therefore gets as far as its first
    // update of the row, and the engine's message carries the text looked for below.
    Exec(QStringLiteral("create trigger t_upgrade_stop for bilder before update as begin exception e_upgrade_stop; end"));

    ZScriptedPrompter prompter({mrOk});
    bool stayedOpen = false;
    EXPECT_FALSE(RunUpgrade([&stayedOpen](TDlgUpgradeToVersion6 *dialog) {
        dialog->Action_Ausfuehren->trigger();
        stayedOpen = dialog->isVisible();
        // After a failure the dialog stays open and has to be closed by hand, or the modal loop
        // would run until the guard ends it.
        dialog->Action_Close->trigger();
    }));
    EXPECT_TRUE(stayedOpen);
    // The first message is the question, the second the error.
    ASSERT_EQ(prompter.Messages().size(), 2);
    EXPECT_EQ(prompter.Messages()[1].Kind, ZMessageKind::SevereError);
    EXPECT_TRUE(prompter.Messages()[1].Text.contains(QStringLiteral("refused by the test")));
    EXPECT_TRUE(Settings.Flags.isEmpty());
    EXPECT_EQ(Settings.Saves, 0);
    EXPECT_TRUE(Settings.Removed.isEmpty());
}

// A view where a table belongs lists as existing, and no column can be added to it.
TEST_F(UpgradeToVersion6Test, FailedTableUpdateStopsTheUpgradeWithItsLogShown)
{
    InsertPicture(QStringLiteral("A"), false);
    // Tables and views share one set of names in Firebird, so the table has to go before the view
    // can take its name. The view offers ukey alone, which leaves the other columns to be added,
    // and each such attempt is refused.
    Exec(QStringLiteral("drop table userdata"));
    Exec(QStringLiteral("create view userdata (ukey) as select ukey from filme"));

    ZScriptedPrompter prompter({mrOk});
    bool stayedOpen = false;
    QString log;
    EXPECT_FALSE(RunUpgrade([&](TDlgUpgradeToVersion6 *dialog) {
        dialog->Action_Ausfuehren->trigger();
        stayedOpen = dialog->isVisible();
        // Copied before the dialog is closed. The refused statement must be readable there,
        // because no message box reports it.
        log = dialog->Memo->toPlainText();
        dialog->Action_Close->trigger();
    }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(prompter.Messages().size(), 1); // the question; the failures are in the log
    EXPECT_TRUE(log.contains(QStringLiteral("alter table userdata add ")));
    EXPECT_EQ(Value(QStringLiteral("A"), Columns.Reference).toString(), QString()); // no null texts filled
    EXPECT_TRUE(Settings.Flags.isEmpty());
    EXPECT_EQ(Settings.Saves, 0);
}

TEST_F(UpgradeToVersion6Test, CancellingTheQuestionOrTheDialogChangesNothing)
{
    InsertPicture(QStringLiteral("A"), false);
    // Only the question is answered with cancel. That leaves the dialog open, so the callback
    // closes it afterwards; one run thus covers both ways of backing out.
    ZScriptedPrompter prompter({mrCancel});
    EXPECT_FALSE(RunUpgrade([](TDlgUpgradeToVersion6 *dialog) {
        dialog->Action_Ausfuehren->trigger(); // answered with cancel
        dialog->Action_Close->trigger();
    }));
    EXPECT_EQ(prompter.Messages().size(), 1);
    // Row A was inserted with an empty text in this column; a "-" here would mean that the update
    // ran in spite of the cancel.
    EXPECT_EQ(Value(QStringLiteral("A"), Columns.Reference).toString(), QString());
    EXPECT_TRUE(Settings.Removed.isEmpty());
    EXPECT_TRUE(Settings.Flags.isEmpty());
    EXPECT_EQ(Settings.Saves, 0);
}

} // namespace
