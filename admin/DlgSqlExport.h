#pragma once
// The four export dialogs, one per target dialect, around the engine of SqlExport.h: the table
// list and options, the script file, the target server's fields, and the runs with their
// progress window.
#include "OrvenaBaseDialog.h"
#include "SqlExport.h"

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class ZBackend;

class TDlgMySQLExport : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgMySQLExport(QWidget *parent = nullptr);
    ~TDlgMySQLExport() override;

    QTabWidget *PageControl;
    QWidget *Tab_Tabellen;
    QWidget *Tab_Skript;
    QWidget *Tab_Direkt;
    QListWidget *Lb_Tabellen;
    QPushButton *Btn_Alle;
    QCheckBox *Chk_Struktur;
    QCheckBox *Chk_DropTable;
    QCheckBox *Chk_ExportData;
    QCheckBox *Chk_EmptyTable;
    QCheckBox *Chk_SplitSQLFiles;
    QLineEdit *Edit_Skript;
    QPushButton *Btn_Skript;
    QGroupBox *Grp_Anmeldung;
    QLineEdit *Edit_Host;
    QLineEdit *Edit_Datenbank;
    QLineEdit *Edit_Username;
    QLineEdit *Edit_Password;
    QAction *Action_Exportieren;
    QAction *Action_Close;

    uint8_t TargetDialect() const { return FDialect; }
    // The option rules; the action's state also follows the page shown.
    void ApplyOptionRules();
    // The options and the list as the engine takes them.
    ZSqlExportOptions Options() const;
    std::vector<ZSqlExportEntry> Entries() const;
    // The date and time line of a script: the system's short date and long time.
    static QString StampText();

    virtual void ExportToScript();
    virtual void ExportToServer();

    // Shows the page the dialog opens on: "Tabellen" for MySQL, "Direkt" for the others. After
    // the translation, which turns every tab widget to its first page.
    void ShowFirstPage();

protected:
    TDlgMySQLExport(const QString &formName, uint8_t dialect, QWidget *parent);
    // The connected target of a direct export; errors raise.
    virtual std::unique_ptr<ZBackend> ConnectTarget();
    QWidget *FFirstPage = nullptr;
    void done(int result) override;

    QWidget *FTargetFields;

private:
    void Action_ExportierenExecute();
    void Btn_SkriptClick();
    // The remembered control states: options, file and server fields, never the password.
    QList<QObject *> RememberedControls() const;

    uint8_t FDialect;
};

class TDlgFirebirdExport : public TDlgMySQLExport
{
    Q_OBJECT
public:
    explicit TDlgFirebirdExport(QWidget *parent = nullptr);

    QToolButton *Btn_Datenbank;

protected:
    // An empty host writes into the file through the embedded engine.
    std::unique_ptr<ZBackend> ConnectTarget() override;

private:
    void Btn_DatenbankClick();
};

class TDlgADOExport : public TDlgMySQLExport
{
    Q_OBJECT
public:
    explicit TDlgADOExport(QWidget *parent = nullptr);

    QGroupBox *Grp_Verbindung;
    QLineEdit *Edit_Connection;

protected:
    TDlgADOExport(const QString &formName, uint8_t dialect, QWidget *parent);
    std::unique_ptr<ZBackend> ConnectTarget() override;
};

class TDlgOracleExport : public TDlgADOExport
{
    Q_OBJECT
public:
    explicit TDlgOracleExport(QWidget *parent = nullptr);
};

// Each creates its dialog over the active form, shows it modally and frees it.
void ExecuteMySQLExport();
void ExecuteADOExport();
void ExecuteOracleExport();
void ExecuteFirebirdExport();
