// The export dialogs: the option rules that decide what may be exported, and the runs of the
// script and the direct export as the user starts them.
#include "CatalogueFixture.h"
#include "DlgSqlExport.h"
#include "GloVar.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "SqlLogCapture.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every test gets a Firebird catalogue, which is made the global DataBase while the test runs.
// Dialogs come from Create, are set up through their public controls, and run when
// Action_Exportieren is triggered. Questions and reports go to a ZScriptedPrompter that each test
// creates itself, since the answers differ from run to run.
class DlgSqlExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FDatabase = OpenFirebirdCatalogue(QStringLiteral("dlgsqlexport"));
        ASSERT_NE(FDatabase, nullptr);
        DataBase = FDatabase.get();
    }
    // Runs after the test's local dialogs are gone and before FDatabase is destroyed, so the
    // global never points to a deleted catalogue.
    void TearDown() override { DataBase = nullptr; }

    // Calls ShowFirstPage by hand, because the page a dialect opens on is part of what is tested.
    // The caller owns the dialog.
    template <class T> std::unique_ptr<T> Create()
    {
        std::unique_ptr<T> dialog(TDlgOrvena::create<T>());
        dialog->ShowFirstPage();
        return dialog;
    }
    void SelectTable(TDlgMySQLExport &dialog, const QString &name)
    {
        // Clearing first leaves exactly one table selected, whatever was selected before.
        dialog.Lb_Tabellen->clearSelection();
        const QList<QListWidgetItem *> items = dialog.Lb_Tabellen->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        items.first()->setSelected(true);
    }
    // The private MariaDB as the direct export's target.
    static void EnterTarget(TDlgMySQLExport &dialog, const ZConnectParams &params)
    {
        // Host and port share one edit, joined by a colon: host "localhost" and port 3307 give
        // "localhost:3307".
        dialog.Edit_Host->setText(QStringLiteral("%1:%2").arg(params.Host).arg(params.Port));
        dialog.Edit_Datenbank->setText(params.Database);
        dialog.Edit_Username->setText(params.User);
        dialog.Edit_Password->setText(params.Password);
    }

    ZShippedTexts FTexts;
    std::unique_ptr<ZDataBase> FDatabase;
};

TEST_F(DlgSqlExportTest, ListHoldsEveryTableSortedAndEachDialectOpensOnItsPage)
{
    const auto mysql = Create<TDlgMySQLExport>();
    ASSERT_EQ(mysql->Lb_Tabellen->count(), ZDataBase::TableCount());
    QStringList names;
    for (int i = 0; i < mysql->Lb_Tabellen->count(); ++i)
        names.append(mysql->Lb_Tabellen->item(i)->text());
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    // The list is sorted by name, so a row number says nothing about the table. Each item carries
    // the registry index of its table as user data instead.
    EXPECT_EQ(mysql->Lb_Tabellen->item(0)->data(Qt::UserRole).toInt(),
              FDatabase->TableByName(names.first())->RegistryIndex());
    EXPECT_EQ(mysql->PageControl->currentWidget(), mysql->Tab_Tabellen);
    EXPECT_EQ(mysql->windowTitle(), QStringLiteral("MySQL - Export"));
    EXPECT_EQ(mysql->Chk_DropTable->text(), QStringLiteral("Inklusive \"DROP TABLE\""));
    const auto firebird = Create<TDlgFirebirdExport>();
    EXPECT_EQ(firebird->PageControl->currentWidget(), firebird->Tab_Direkt);
    EXPECT_EQ(firebird->TargetDialect(), sqlFirebird);
    const auto oracle = Create<TDlgOracleExport>();
    EXPECT_EQ(oracle->PageControl->currentWidget(), oracle->Tab_Direkt);
    EXPECT_EQ(oracle->Grp_Verbindung->title(), QStringLiteral("Verbindung zur Oracle-Datenbank"));
    // isHidden tells that the group itself was hidden. isVisible would also be false merely
    // because the dialog is not on the screen.
    EXPECT_TRUE(oracle->Grp_Anmeldung->isHidden());
}

TEST_F(DlgSqlExportTest, OptionRulesFollowTheTwoMainBoxesAndThePage)
{
    const auto dialog = Create<TDlgMySQLExport>();
    struct Case
    {
        const char *name;
        bool struktur, data;
        int page; // 0 Tabellen, 1 Skript, 2 Direkt
        bool exportEnabled, dropEnabled, emptyEnabled;
    };
    // The table reads as three rules. Exporting needs at least one main box and a page other than
    // the table page. Dropping follows the structure box alone. Emptying needs data without
    // structure, since a table about to be created has nothing to empty.
    const Case cases[] = {
        {"nothing ticked", false, false, 1, false, false, false},
        {"on the table page", true, true, 0, false, true, false},
        {"structure only", true, false, 1, true, true, false},
        {"data only", false, true, 2, true, false, true},
        {"both", true, true, 1, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialog->Chk_Struktur->setChecked(c.struktur);
        dialog->Chk_ExportData->setChecked(c.data);
        dialog->PageControl->setCurrentIndex(c.page);
        // setChecked does not emit clicked, so the rules are applied by hand here. The click()
        // calls further down work without this call.
        dialog->ApplyOptionRules();
        EXPECT_EQ(dialog->Action_Exportieren->isEnabled(), c.exportEnabled);
        EXPECT_EQ(dialog->Chk_DropTable->isEnabled(), c.dropEnabled);
        EXPECT_EQ(dialog->Chk_EmptyTable->isEnabled(), c.emptyEnabled);
    }
    // Ticking the structure takes the emptying away; unticking it takes the drop away.
    dialog->Chk_Struktur->setChecked(false);
    dialog->Chk_ExportData->setChecked(true);
    dialog->ApplyOptionRules();
    // Allowed only in the state just set up, data without structure.
    dialog->Chk_EmptyTable->setChecked(true);
    dialog->Chk_Struktur->click();
    EXPECT_FALSE(dialog->Chk_EmptyTable->isChecked());
    dialog->Chk_DropTable->setChecked(true);
    dialog->Chk_Struktur->click();
    EXPECT_FALSE(dialog->Chk_DropTable->isChecked());
    // The structure is off again after the last click, so emptying is allowed once more, and
    // unticking the data must take it away.
    dialog->Chk_EmptyTable->setChecked(true);
    dialog->Chk_ExportData->click();
    EXPECT_FALSE(dialog->Chk_EmptyTable->isChecked());
}

TEST_F(DlgSqlExportTest, ScriptExportAsksForTheFileAndReportsTheEnd)
{
    // With an empty table the insert count below would match at zero without a single row
    // exported.
    ASSERT_GT(FDatabase->TableByName(QStringLiteral("customising"))->CountAll(), 0);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.sql"));
    const auto dialog = Create<TDlgFirebirdExport>();
    SelectTable(*dialog, QStringLiteral("customising"));
    dialog->Chk_ExportData->setChecked(true);
    dialog->PageControl->setCurrentWidget(dialog->Tab_Skript);
    // Without a file name in the edit the export has to ask for one.
    dialog->Edit_Skript->clear();
    {
        ZScriptedPrompter prompter;
        // An empty file name stands for a cancelled save dialog: the export ends without a message
        // and without a file. The block ends this prompter before the next one is created.
        prompter.AnswerSave(QString());
        dialog->Action_Exportieren->trigger();
        EXPECT_TRUE(prompter.Messages().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(file));
    ZScriptedPrompter prompter;
    prompter.AnswerSave(file);
    dialog->Action_Exportieren->trigger();
    EXPECT_EQ(dialog->Edit_Skript->text(), file);
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Information);
    EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(255));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.contains("-- Data for table `customising`"));
    // One insert statement is expected for each row of the table.
    EXPECT_EQ(text.count("insert into customising "), FDatabase->TableByName(QStringLiteral("customising"))->CountAll());
    // A table that was not selected must not appear in the script.
    EXPECT_FALSE(text.contains("`bilder`"));
}

TEST_F(DlgSqlExportTest, DirectExportAsksFirstAndShowsAFailedTableAsSevere)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    const auto dialog = Create<TDlgMySQLExport>();
    SelectTable(*dialog, QStringLiteral("customising"));
    dialog->Chk_ExportData->setChecked(true);
    dialog->PageControl->setCurrentWidget(dialog->Tab_Direkt);
    const ZConnectParams params = server.Params();
    EnterTarget(*dialog, params);
    {
        // Answering no leaves the question as the only message, so neither an end nor an error is
        // reported.
        ZScriptedPrompter prompter({mrNo});
        dialog->Action_Exportieren->trigger();
        EXPECT_EQ(prompter.Messages().size(), 1);
    }
    // Data without structure into a database without the table: the table's insert fails.
    ZScriptedPrompter prompter({mrYes});
    dialog->Action_Exportieren->trigger();
    ASSERT_EQ(prompter.Messages().size(), 2);
    EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(49));
    EXPECT_EQ(prompter.Messages()[1].Kind, ZMessageKind::SevereError);
    // Drops the messages of the failed run, so that the count below covers the next run only. That
    // run asks again and needs its own answer.
    prompter.Clear();
    dialog->Chk_Struktur->setChecked(true);
    dialog->Chk_ExportData->setChecked(true);
    prompter.Answer(mrYes);
    dialog->Action_Exportieren->trigger();
    // The question alone: with the structure ticked the table is created first and no error
    // follows.
    EXPECT_EQ(prompter.Messages().size(), 1);
    // Counts over a connection of its own, so only rows the export has committed are seen.
    std::unique_ptr<ZBackend> target = OpenMySqlDatabase(params);
    EXPECT_EQ(ReadColumn(*target, QStringLiteral("select count(*) from customising")).value(0).toInt(),
              FDatabase->TableByName(QStringLiteral("customising"))->CountAll());
}

// The target is a connection of the export's own, opened apart from the catalogue's: its
// statements and transactions must still reach the monitor and the trace, and so must the error
// of a failed insert.
TEST_F(DlgSqlExportTest, TheDirectExportsStatementsAreMonitoredAndTracedWithItsTransactionsAndErrors)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    const int rows = FDatabase->TableByName(QStringLiteral("customising"))->CountAll();
    ASSERT_GT(rows, 0);
    const auto dialog = Create<TDlgMySQLExport>();
    SelectTable(*dialog, QStringLiteral("customising"));
    dialog->Chk_Struktur->setChecked(false);
    dialog->Chk_ExportData->setChecked(true);
    dialog->PageControl->setCurrentWidget(dialog->Tab_Direkt);
    EnterTarget(*dialog, server.Params());
    // Triggering a disabled action does nothing, and the log counts below would then fail for a
    // misleading reason.
    ASSERT_TRUE(dialog->Action_Exportieren->isEnabled());
    // The backticks are the quoting of the target's dialect, so the pattern picks out the export's
    // own inserts.
    const QString insert = QStringLiteral("insert into `customising`");
    {
        // Data without structure: the target has no such table, the first insert fails and
        // the table's transaction is rolled back.
        ZSqlLogCapture logs;
        ZScriptedPrompter prompter({mrYes});
        dialog->Action_Exportieren->trigger();
        ASSERT_EQ(prompter.Messages().size(), 2);
        // One insert although the table may have more rows: the export of a table stops at its
        // first error.
        EXPECT_EQ(logs.Monitored({insert}), 1) << logs.Both().toStdString();
        EXPECT_EQ(logs.Traced({QStringLiteral("DlgMySQLExport"), insert}), 1);
        // The insert's error, and again the catalogue's select whose rows it was inserting.
        EXPECT_EQ(logs.MonitorEntries(QStringLiteral("error"), QStringLiteral("customising")), 2) << logs.Both().toStdString();
        EXPECT_EQ(logs.MonitorEntries(QStringLiteral("rollback")), 1);
        EXPECT_EQ(logs.MonitorEntries(QStringLiteral("commit")), 0);
    }
    dialog->Chk_Struktur->setChecked(true);
    dialog->Chk_ExportData->setChecked(true);
    // A new capture, so the counts below belong to the second run alone.
    ZSqlLogCapture logs;
    ZScriptedPrompter prompter({mrYes});
    dialog->Action_Exportieren->trigger();
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(logs.Monitored({QStringLiteral("create table"), QStringLiteral("customising")}), 1) << logs.Both().toStdString();
    // Every row must reach both the monitor and the trace, and the trace has to name the dialog as
    // the source.
    EXPECT_EQ(logs.Monitored({insert}), rows);
    EXPECT_EQ(logs.Traced({QStringLiteral("DlgMySQLExport"), insert}), rows);
    // All rows of the table share one transaction, so there is one start and one commit however
    // many inserts ran.
    EXPECT_EQ(logs.MonitorEntries(QStringLiteral("start transaction")), 1);
    EXPECT_EQ(logs.MonitorEntries(QStringLiteral("commit")), 1);
    EXPECT_EQ(logs.MonitorEntries(QStringLiteral("error")), 0);
    // The catalogue has been open since SetUp, so the one connect and the one disconnect belong to
    // the export's target.
    EXPECT_EQ(logs.MonitorEntries(QStringLiteral("connect")), 1);
    EXPECT_EQ(logs.MonitorEntries(QStringLiteral("disconnect")), 1);
    // The connection is logged, but its password must appear in neither log.
    EXPECT_FALSE(logs.Both().contains(server.Params().Password));
}

} // namespace
