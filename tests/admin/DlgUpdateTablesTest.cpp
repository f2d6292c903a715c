// The table-update dialogs: the unattended protocol (the dialog closes itself, whatever the
// outcome, and says whether the run succeeded), the confirmation of an interactive run, and the
// connect actions of the ADO dialog.
#include "CatalogueFixture.h"
#include "DlgUpdateTables.h"
#include "FirebirdTestEnv.h"
#include "GloVar.h"
#include "MariaDbTestServer.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "SqlLogCapture.h"
#include "database/DataBase.h"
#include "database/backends/FirebirdBackend.h"
#include "database/backends/QtSqlBackend.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// SetUp puts this text into ProgVersion.Text, and a successful run must leave exactly it in the
// customising row with custkey 30000. The tests thereby tie the stored version to the global at
// the time of the run.
const QString kVersion = QStringLiteral("0006000100000099");

// A dialog that stays open would hang the test in its modal loop: the guard fails the test and
// ends the loop instead.
class ZModalGuard
{
public:
    // Starts counting at once, so the guard is created right before the call that may block. It
    // has to be declared after the dialog: it is then destroyed first, and its timer cannot fire
    // for a dialog that is already gone.
    explicit ZModalGuard(QDialog *dialog)
    {
        FTimer.setSingleShot(true);
        // The QPointer turns null when the dialog is deleted, so a late timeout still records the
        // failure but does not touch a dead object. done() ends the modal loop with Rejected,
        // which lets the test go on to its own checks.
        QObject::connect(&FTimer, &QTimer::timeout, [guarded = QPointer<QDialog>(dialog)] {
            ADD_FAILURE() << "the unattended dialog was left open";
            if (guarded)
                guarded->done(QDialog::Rejected);
        });
        // 300000 ms are five minutes. A timer fires only while an event loop runs, and the
        // dialog's own modal loop is one, so the guard works although the test itself is blocked
        // in the call.
        FTimer.start(300000);
    }

private:
    // Owned by value: destroying the guard destroys the timer, and with it the connection and any
    // pending timeout.
    QTimer FTimer;
};

// The table update's own connection is opened apart from the catalogue's: its statements must
// still reach the monitor and the trace, under the dialog's name. Its checks read through the
// connection's dataset or its row reads, its steps run as its statements.
// createPictures: the start of the picture table's create statement; read: a select of the run.
void ExpectTableUpdateSeen(const ZSqlLogCapture &logs, const QString &formName, const QString &createPictures,
                           const QString &read)
{
    // Exactly one entry is wanted: none would mean the run's own connection is not observed, two
    // that a statement is reported twice. The trace entry must also carry the form name, which the
    // monitor check does not ask for.
    EXPECT_EQ(logs.Monitored({createPictures}), 1) << logs.Both().toStdString();
    EXPECT_EQ(logs.Traced({formName, createPictures}), 1);
    // Only a lower bound, because a run may issue the same read more than once. The same goes for
    // the index statements below, whose number depends on the schema.
    EXPECT_GE(logs.Monitored({read}), 1) << logs.Both().toStdString();
    EXPECT_GE(logs.Traced({formName, read}), 1);
    EXPECT_GE(logs.Monitored({QStringLiteral("create"), QStringLiteral(" index ")}), 1);
    // The version row is written once per run; the text looked for is the update of customising
    // together with its key 30000.
    EXPECT_EQ(logs.Monitored({QStringLiteral("update customising"), QStringLiteral("30000")}), 1);
    // One connect and one disconnect for the whole capture. This holds only if the log capture
    // starts after the test database has been created, since connections opened for the
    // preparation would be counted too.
    EXPECT_EQ(logs.MonitorEntries(QStringLiteral("connect")), 1);
    EXPECT_EQ(logs.MonitorEntries(QStringLiteral("disconnect")), 1);
}

// Common ground of the dialog tests: it swaps the global program version around each test and
// builds dialogs whose connection fields are already filled in. The helpers only prepare; opening
// the connection is left to the dialog, because that is part of what is tested.
class DlgUpdateTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ProgVersion is global to the test program, so the old text is kept and TearDown puts it
        // back; otherwise later tests would see kVersion.
        FSavedVersion = ProgVersion.Text;
        ProgVersion.Text = kVersion;
    }
    void TearDown() override { ProgVersion.Text = FSavedVersion; }

    // An empty local database file, detached again so that the dialog attaches on its own.
    static QString EmptyFirebirdFile()
    {
        // The folder of the embedded engine has to be set before the first Firebird call, here the
        // creation of the file.
        SetEmbeddedFirebirdFolder(FirebirdTestFolder());
        ZConnectParams params;
        params.Database = NewTestDatabasePath(QStringLiteral("dlg"));
        params.User = QStringLiteral("sysdba");
        CreateFirebirdDatabase(params);
        // Only the path leaves this function. The dialog gets it as plain text and has to make its
        // own connection from it.
        return params.Database;
    }

    static std::unique_ptr<TDlgFirebirdUpdateTables> FirebirdDialog(const QString &file)
    {
        std::unique_ptr<TDlgFirebirdUpdateTables> dialog(TDlgOrvena::create<TDlgFirebirdUpdateTables>());
        // Host and password are emptied explicitly, so the run does not depend on what the form
        // holds after its creation. That matches EmptyFirebirdFile, which creates the file with
        // just a path and a user.
        dialog->Edit_Host->clear();
        dialog->Edit_Datenbank->setText(file);
        dialog->Edit_Username->setText(QStringLiteral("sysdba"));
        dialog->Edit_Password->clear();
        return dialog;
    }

    static std::unique_ptr<TDlgMySQLUpdateTables> MySqlDialog(const ZConnectParams &params)
    {
        std::unique_ptr<TDlgMySQLUpdateTables> dialog(TDlgOrvena::create<TDlgMySQLUpdateTables>());
        // The dialog has no separate field for the port here: host and port go into one text, so
        // localhost and 3307 become "localhost:3307".
        dialog->Edit_Host->setText(params.Host + QLatin1Char(':') + QString::number(params.Port));
        dialog->Edit_Datenbank->setText(params.Database);
        dialog->Edit_Username->setText(params.User);
        dialog->Edit_Password->setText(params.Password);
        return dialog;
    }

private:
    QString FSavedVersion;
};

TEST_F(DlgUpdateTablesTest, UnattendedFirebirdRunBuildsTheSchemaAndClosesAccepted)
{
    // The file must exist before the run; the next test shows that a path without a database ends
    // in a rejected dialog.
    const QString file = EmptyFirebirdFile();
    ZScriptedPrompter prompter;
    auto dialog = FirebirdDialog(file);
    ZModalGuard guard(dialog.get());
    EXPECT_TRUE(dialog->ExecuteUnattended());
    EXPECT_TRUE(dialog->Succeeded());
    // The return value, Succeeded() and the dialog result are three ways of reporting the same
    // outcome, and callers may use any of them, so they are checked to agree.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(prompter.Messages().isEmpty());
    EXPECT_TRUE(dialog->Memo->toPlainText().contains(QStringLiteral("Firebird> Table ´inquirydata´ created...")));

    // The result is read over a new connection, so the checks see what the run left in the file
    // and not the state of the dialog.
    ZConnectParams params;
    params.Database = file;
    params.User = QStringLiteral("sysdba");
    std::unique_ptr<ZBackend> backend = OpenFirebirdDatabase(params);
    // rdb$system_flag = 0 leaves out the engine's own relations. The 72 that remain are the same
    // number the MariaDB run expects; a table added to the schema changes both places.
    EXPECT_EQ(ReadColumn(*backend, QStringLiteral("select rdb$relation_name from rdb$relations where rdb$system_flag = 0")).size(), 72);
    EXPECT_EQ(ReadColumn(*backend, QStringLiteral("select custdata from customising where custkey = 30000")), QStringList{kVersion});
}

TEST_F(DlgUpdateTablesTest, UnattendedRunThatCannotConnectShowsOneInfoBoxAndClosesRejected)
{
    SetEmbeddedFirebirdFolder(FirebirdTestFolder());
    ZScriptedPrompter prompter;
    // NewTestDatabasePath only supplies a path. Without the CreateFirebirdDatabase call of
    // EmptyFirebirdFile there is no database behind it, so the open fails.
    auto dialog = FirebirdDialog(NewTestDatabasePath(QStringLiteral("missing")));
    ZModalGuard guard(dialog.get());
    EXPECT_FALSE(dialog->ExecuteUnattended());
    EXPECT_FALSE(dialog->Succeeded());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    // An assertion and not an expectation, because the following lines index the first message.
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Information);
    EXPECT_FALSE(prompter.Messages()[0].Text.isEmpty());
    // The log stays empty since the failure comes before the first table step; the reason is given
    // in the message box alone.
    EXPECT_TRUE(dialog->Memo->toPlainText().isEmpty());
}

TEST_F(DlgUpdateTablesTest, InteractiveRunLeavesTheDialogOpenAfterAnError)
{
    SetEmbeddedFirebirdFolder(FirebirdTestFolder());
    ZScriptedPrompter prompter;
    auto dialog = FirebirdDialog(NewTestDatabasePath(QStringLiteral("missing")));
    dialog->show();
    // The timer's handler is called directly, so the run happens synchronously and needs neither
    // an event loop nor the timer's interval. For the same reason the dialog is opened with
    // show(), which returns at once, and no guard is needed.
    dialog->ExecuteTimerTimer();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->Succeeded());
    // The timer must be idle after the failure: the dialog stays open, and a timer still running
    // would start the failed run again.
    EXPECT_FALSE(dialog->ExecuteTimer->isActive());
    EXPECT_EQ(prompter.Messages().size(), 1);
    dialog->hide();
}

TEST_F(DlgUpdateTablesTest, ExecuteAsksTheQuestionAndStartsTheTimerOnlyOnYes)
{
    struct Case
    {
        const char *name;
        ZModalResult answer;
        bool started;
    };
    const Case cases[] = {{"yes", mrYes, true}, {"no", mrNo, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The prompter gives the scripted answer in place of a real message box, so trigger()
        // returns without anybody clicking.
        ZScriptedPrompter prompter({c.answer});
        std::unique_ptr<TDlgMySQLUpdateTables> dialog(TDlgOrvena::create<TDlgMySQLUpdateTables>());
        dialog->Action_Execute->trigger();
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Confirmation);
        EXPECT_EQ(prompter.Messages()[0].Buttons, mbYes | mbNo);
        EXPECT_EQ(dialog->ExecuteTimer->isActive(), c.started);
        // Stopped before control can return to an event loop. In the "yes" case the timer is
        // armed, and a timeout would start a run with connection fields that were never filled in.
        dialog->ExecuteTimer->stop();
    }
}

TEST_F(DlgUpdateTablesTest, TimersIntervalsAndDialectsAreThoseOfTheBackend)
{
    std::unique_ptr<ZUpdateTablesForm> forms[] = {
        std::unique_ptr<ZUpdateTablesForm>(TDlgOrvena::create<TDlgFirebirdUpdateTables>()),
        std::unique_ptr<ZUpdateTablesForm>(TDlgOrvena::create<TDlgMySQLUpdateTables>()),
        std::unique_ptr<ZUpdateTablesForm>(TDlgOrvena::create<TDlgADOUpdateTables>()),
        std::unique_ptr<ZUpdateTablesForm>(TDlgOrvena::create<TDlgOracleUpdateTables>()),
    };
    // Milliseconds, in the order of the forms above. That order matters twice: the index i is also
    // the expected Dialect() value, so Firebird has to stay at 0, MySQL at 1, ADO at 2 and Oracle
    // at 3.
    const int intervals[] = {100, 100, 500, 500};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(forms[i]->objectName().toStdString());
        EXPECT_EQ(forms[i]->Dialect(), i);
        EXPECT_EQ(forms[i]->ExecuteTimer->interval(), intervals[i]);
        EXPECT_FALSE(forms[i]->ExecuteTimer->isActive());
    }
}

TEST_F(DlgUpdateTablesTest, AdoConnectIsEnabledFromTenCharactersOn)
{
    struct Case
    {
        const char *name;
        QString text;
        bool connect;
    };
    const Case cases[] = {
        {"ten characters", QStringLiteral("0123456789"), true},
        {"nine characters", QStringLiteral("012345678"), false},
        {"empty", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TDlgADOUpdateTables> dialog(TDlgOrvena::create<TDlgADOUpdateTables>());
        // QLineEdit signals a change only when the text differs. Setting "x" first makes the empty
        // case a real change; otherwise an empty text on an empty line would test just the initial
        // state of the action.
        dialog->Edit_Verbindung->setText(QStringLiteral("x"));
        dialog->Edit_Verbindung->setText(c.text);
        EXPECT_EQ(dialog->Action_Connect->isEnabled(), c.connect);
        // Ten characters allow a connect attempt but not a run: executing stays disabled as long
        // as there is no connection.
        EXPECT_FALSE(dialog->Action_Execute->isEnabled());
    }
}

// There is no ODBC driver here: the open fails, which is what an unreachable server gives too.
TEST_F(DlgUpdateTablesTest, AdoFailedConnectShowsTheErrorAndTheUnattendedRunStillCloses)
{
    ZScriptedPrompter prompter;
    std::unique_ptr<TDlgOracleUpdateTables> dialog(TDlgOrvena::create<TDlgOracleUpdateTables>());
    dialog->Edit_Verbindung->setText(QStringLiteral("Provider=OraOLEDB.Oracle;Data Source=nowhere;User ID=u;Password=p"));
    dialog->Action_ConnectExecute();
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
    EXPECT_FALSE(dialog->Connected());
    // After the failure the actions are back where they were before it, so the user can correct
    // the text and try again.
    EXPECT_TRUE(dialog->Action_Connect->isEnabled());
    EXPECT_FALSE(dialog->Action_Execute->isEnabled());

    ZModalGuard guard(dialog.get());
    // The second half of the test: without a connection the unattended run has to report failure
    // and close, and it must not add a second box to the one from the connect.
    EXPECT_FALSE(dialog->ExecuteUnattended());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(prompter.Messages().size(), 1); // the connect has said why
}

// The engine's own text was the whole box, in English; now it stands below what failed and what to do.
TEST_F(DlgUpdateTablesTest, AFailedConnectOrRunSaysInGermanWhatFailedWithTheEnginesTextBelow)
{
    // Held for its lifetime only, which has to span the loop below: the expected sentences are
    // looked up there with GetLangText.
    const ZShippedTexts texts;
    SetEmbeddedFirebirdFolder(FirebirdTestFolder());
    struct Case
    {
        const char *Name;
        // Each case creates and destroys its dialog inside the function, while the prompter that
        // collects the messages is made by the loop and outlives it.
        std::function<void()> Run;
        ZMessageKind Kind;
        int Sentence;
    };
    const Case cases[] = {
        {"a run whose database is missing",
         [] {
             auto dialog = FirebirdDialog(NewTestDatabasePath(QStringLiteral("missing")));
             ZModalGuard guard(dialog.get());
             dialog->ExecuteUnattended();
         },
         ZMessageKind::Information, 9259},
        {"a connect through a driver that is not there",
         [] {
             std::unique_ptr<TDlgOracleUpdateTables> dialog(TDlgOrvena::create<TDlgOracleUpdateTables>());
             dialog->Edit_Verbindung->setText(QStringLiteral("Provider=OraOLEDB.Oracle;Data Source=nowhere;User ID=u;Password=p"));
             dialog->Action_ConnectExecute();
         },
         ZMessageKind::Error, 9260},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZScriptedPrompter prompter;
        c.Run();
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages()[0].Kind, c.Kind);
        const QString sentence = GetLangText(c.Sentence);
        // Guards the comparison: every text starts with an empty string, so a missing sentence
        // would make the startsWith check below much weaker.
        ASSERT_FALSE(sentence.isEmpty());
        // Formatting text 9250 with an empty argument gives just the words that lead in the
        // detail. With a pattern such as "Detail: %1" this would be "Detail: ", so the check works
        // as long as the placeholder stands last.
        const QString detailLead = QStringLiteral("\n\n") + FormatLangText(9250, {QString()});
        const QString &text = prompter.Messages()[0].Text;
        EXPECT_TRUE(text.startsWith(sentence + detailLead)) << text.toStdString();
        EXPECT_GT(text.size(), (sentence + detailLead).size()) << "the engine's text is missing";
    }
}

TEST_F(DlgUpdateTablesTest, UnattendedMySqlRunBuildsTheSchemaAndAWrongPasswordLeavesTheDatabaseEmpty)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase database;
    ASSERT_TRUE(database.Ok()) << database.Error().toStdString();
    // Opens a connection of its own at every call, so it counts what is stored on the server,
    // independently of the dialog's connection. database() limits the list to the schema of this
    // test.
    const auto countTables = [&database] {
        std::unique_ptr<ZBackend> backend = OpenMySqlDatabase(database.Params());
        return ReadColumn(*backend, QStringLiteral("select table_name from information_schema.tables "
                                                   "where table_schema = database()"))
            .size();
    };
    {
        ZScriptedPrompter prompter;
        ZConnectParams wrong = database.Params();
        // Appending makes the password differ from the right one even if that is empty. This block
        // has to come first: its check for 0 tables only means something before the successful run
        // creates the 72.
        wrong.Password += QStringLiteral("-wrong");
        auto dialog = MySqlDialog(wrong);
        ZModalGuard guard(dialog.get());
        EXPECT_FALSE(dialog->ExecuteUnattended());
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Information);
        EXPECT_EQ(countTables(), 0);
    }
    {
        ZScriptedPrompter prompter;
        auto dialog = MySqlDialog(database.Params());
        ZModalGuard guard(dialog.get());
        EXPECT_TRUE(dialog->ExecuteUnattended());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(prompter.Messages().isEmpty());
        EXPECT_EQ(countTables(), 72);
        std::unique_ptr<ZBackend> backend = OpenMySqlDatabase(database.Params());
        EXPECT_EQ(ReadColumn(*backend, QStringLiteral("select custdata from customising where custkey = 30000")),
                  QStringList{kVersion});
    }
}

// The new-catalogue wizard and the conversion run this dialog unattended.
TEST_F(DlgUpdateTablesTest, FirebirdRunIsMonitoredAndTraced)
{
    // Created before the capture begins, so that the connect and disconnect of the preparation
    // stay out of the counts, which allow one of each.
    const QString file = EmptyFirebirdFile();
    ZSqlLogCapture logs;
    ZScriptedPrompter prompter;
    auto dialog = FirebirdDialog(file);
    ASSERT_TRUE(dialog->ExecuteHidden()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    // The lists of existing tables are read through the connection's dataset.
    ExpectTableUpdateSeen(logs, QStringLiteral("DlgFirebirdUpdateTables"), QStringLiteral("create table bilder ("),
                          QStringLiteral("select rdb$relation_name from rdb$relations"));
    // ExpectTableUpdateSeen has found a single connect in all; this one shows that it names the
    // file given to the dialog.
    EXPECT_EQ(logs.MonitorEntries(QStringLiteral("connect"), file), 1);
}

TEST_F(DlgUpdateTablesTest, MySqlRunIsMonitoredAndTraced)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase database;
    ASSERT_TRUE(database.Ok()) << database.Error().toStdString();
    // Starts after the test database is set up, for the same reason as in the Firebird test: only
    // the dialog's connection may be counted.
    ZSqlLogCapture logs;
    ZScriptedPrompter prompter;
    auto dialog = MySqlDialog(database.Params());
    ASSERT_TRUE(dialog->ExecuteHidden()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    // The index statistics' selects come through the connection's row reads.
    ExpectTableUpdateSeen(logs, QStringLiteral("DlgMySQLUpdateTables"), QStringLiteral("create table `bilder` ("),
                          QStringLiteral("analyze table `bilder`"));
    // The password is the user's secret: neither log holds it.
    EXPECT_FALSE(logs.Both().contains(database.Params().Password));
}

} // namespace
