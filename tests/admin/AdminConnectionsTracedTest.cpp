// The administration dialogs' own connections (the table update, which the new-catalogue wizard
// runs too, and the SQL export's target) send their statements through the catalogue's statement
// path: with the monitor and the trace on, both show them, with the transactions and the error
// of a failed statement. These connections are opened apart from the catalogue's, so nothing
// else would make them seen.
#include "CatalogueFixture.h"
#include "DlgSqlExport.h"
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
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>

namespace admin_connections_traced_test {

// The monitor's entries of one category ("| commit |") that hold the fragment.
int Entries(const ZSqlLogCapture &logs, const QString &category, const QString &fragment = {})
{
    int count = 0;
    for (const QString &line : logs.MonitorLines())
        count += line.contains(QStringLiteral(" | ") + category + QStringLiteral(" | ")) && line.contains(fragment) ? 1 : 0;
    return count;
}

// The table update's checks read through the connection's dataset, its steps through its
// statements; both must be seen, under the dialog's name.
// createPictures: the start of the picture table's create statement; read: a select of the run.
void ExpectTableUpdateSeen(const ZSqlLogCapture &logs, const QString &formName, const QString &createPictures,
                           const QString &read)
{
    EXPECT_EQ(logs.Monitored({createPictures}), 1) << logs.Both().toStdString();
    EXPECT_EQ(logs.Traced({formName, createPictures}), 1);
    EXPECT_GE(logs.Monitored({read}), 1) << logs.Both().toStdString();
    EXPECT_GE(logs.Traced({formName, read}), 1);
    EXPECT_GE(logs.Monitored({QStringLiteral("create"), QStringLiteral(" index ")}), 1);
    EXPECT_EQ(logs.Monitored({QStringLiteral("update customising"), QStringLiteral("30000")}), 1);
    EXPECT_EQ(Entries(logs, QStringLiteral("connect")), 1);
    EXPECT_EQ(Entries(logs, QStringLiteral("disconnect")), 1);
}

class AdminConnectionsTraced : public ::testing::Test
{
protected:
    ZShippedTexts FTexts;
};

} // namespace admin_connections_traced_test

using namespace admin_connections_traced_test;

TEST_F(AdminConnectionsTraced, FirebirdTableUpdateAsTheWizardRunsItIsMonitoredAndTraced)
{
    SetEmbeddedFirebirdFolder(FirebirdTestFolder());
    ZConnectParams params;
    params.Database = NewTestDatabasePath(QStringLiteral("traced"));
    params.User = QStringLiteral("sysdba");
    CreateFirebirdDatabase(params);

    ZSqlLogCapture logs;
    ZScriptedPrompter prompter;
    std::unique_ptr<TDlgFirebirdUpdateTables> dialog(TDlgOrvena::create<TDlgFirebirdUpdateTables>());
    dialog->Edit_Host->clear();
    dialog->Edit_Datenbank->setText(params.Database);
    dialog->Edit_Username->setText(params.User);
    dialog->Edit_Password->clear();
    ASSERT_TRUE(dialog->ExecuteHidden()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    // The lists of existing tables are read through the connection's dataset.
    ExpectTableUpdateSeen(logs, QStringLiteral("DlgFirebirdUpdateTables"), QStringLiteral("create table bilder ("),
                          QStringLiteral("select rdb$relation_name from rdb$relations"));
    EXPECT_EQ(Entries(logs, QStringLiteral("connect"), params.Database), 1);
}

TEST_F(AdminConnectionsTraced, MySqlTableUpdateIsMonitoredAndTraced)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    const ZConnectParams params = server.Params();

    ZSqlLogCapture logs;
    ZScriptedPrompter prompter;
    std::unique_ptr<TDlgMySQLUpdateTables> dialog(TDlgOrvena::create<TDlgMySQLUpdateTables>());
    dialog->Edit_Host->setText(params.Host + QLatin1Char(':') + QString::number(params.Port));
    dialog->Edit_Datenbank->setText(params.Database);
    dialog->Edit_Username->setText(params.User);
    dialog->Edit_Password->setText(params.Password);
    ASSERT_TRUE(dialog->ExecuteHidden()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    // The index statistics' selects come through the connection's row-by-row reads.
    ExpectTableUpdateSeen(logs, QStringLiteral("DlgMySQLUpdateTables"), QStringLiteral("create table `bilder` ("),
                          QStringLiteral("analyze table `bilder`"));
    // The password is the user's secret: neither log holds it.
    EXPECT_FALSE(logs.Both().contains(params.Password));
}

TEST_F(AdminConnectionsTraced, SqlExportToTheServerIsMonitoredAndTracedWithItsTransactionsAndErrors)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    std::unique_ptr<ZDataBase> catalogue = OpenFirebirdCatalogue(QStringLiteral("tracedexport"));
    ASSERT_NE(catalogue, nullptr);
    DataBase = catalogue.get();
    struct ZResetDataBase { ~ZResetDataBase() { DataBase = nullptr; } } reset;
    const int rows = catalogue->TableByName(QStringLiteral("customising"))->CountAll();
    ASSERT_GT(rows, 0);

    std::unique_ptr<TDlgMySQLExport> dialog(TDlgOrvena::create<TDlgMySQLExport>());
    dialog->ShowFirstPage();
    dialog->Lb_Tabellen->clearSelection();
    const QList<QListWidgetItem *> items = dialog->Lb_Tabellen->findItems(QStringLiteral("customising"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    items.first()->setSelected(true);
    dialog->Chk_Struktur->setChecked(false);
    dialog->Chk_ExportData->setChecked(true);
    dialog->PageControl->setCurrentWidget(dialog->Tab_Direkt);
    const ZConnectParams params = server.Params();
    dialog->Edit_Host->setText(QStringLiteral("%1:%2").arg(params.Host).arg(params.Port));
    dialog->Edit_Datenbank->setText(params.Database);
    dialog->Edit_Username->setText(params.User);
    dialog->Edit_Password->setText(params.Password);
    ASSERT_TRUE(dialog->Action_Exportieren->isEnabled());
    {
        // Data without structure: the target has no such table, the first insert fails and
        // the table's transaction is rolled back.
        ZSqlLogCapture logs;
        ZScriptedPrompter prompter({mrYes});
        dialog->Action_Exportieren->trigger();
        ASSERT_EQ(prompter.Messages().size(), 2);
        EXPECT_EQ(logs.Monitored({QStringLiteral("insert into `customising`")}), 1) << logs.Both().toStdString();
        EXPECT_EQ(logs.Traced({QStringLiteral("DlgMySQLExport"), QStringLiteral("insert into `customising`")}), 1);
        // The insert's error, and again the catalogue's select whose rows it was inserting.
        EXPECT_EQ(Entries(logs, QStringLiteral("error"), QStringLiteral("customising")), 2) << logs.Both().toStdString();
        EXPECT_EQ(Entries(logs, QStringLiteral("rollback")), 1);
        EXPECT_EQ(Entries(logs, QStringLiteral("commit")), 0);
    }
    dialog->Chk_Struktur->setChecked(true);
    dialog->Chk_ExportData->setChecked(true);
    ZSqlLogCapture logs;
    ZScriptedPrompter prompter({mrYes});
    dialog->Action_Exportieren->trigger();
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(logs.Monitored({QStringLiteral("create table"), QStringLiteral("customising")}), 1) << logs.Both().toStdString();
    EXPECT_EQ(logs.Monitored({QStringLiteral("insert into `customising`")}), rows);
    EXPECT_EQ(logs.Traced({QStringLiteral("DlgMySQLExport"), QStringLiteral("insert into `customising`")}), rows);
    EXPECT_EQ(Entries(logs, QStringLiteral("start transaction")), 1);
    EXPECT_EQ(Entries(logs, QStringLiteral("commit")), 1);
    EXPECT_EQ(Entries(logs, QStringLiteral("error")), 0);
    EXPECT_EQ(Entries(logs, QStringLiteral("connect")), 1);
    EXPECT_EQ(Entries(logs, QStringLiteral("disconnect")), 1);
}
