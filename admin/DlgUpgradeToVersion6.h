#pragma once
// The one-time upgrade of a catalogue written by an older program version: the tables brought up
// to the schema, every null or empty value given its field kind's null text, the settings keys
// of old versions removed, and the catalogue marked as upgraded.
#include "OrvenaBaseDialog.h"
#include "records/Records.h"

#include <QString>
#include <cstdint>
#include <optional>

class ZCustomising;

class QAction;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class ZDataBase;
class ZField;

// What the upgrade needs of the per-database settings object. The caller hands in the open
// catalogue's settings.
class ZUpgradeSettings
{
public:
    virtual ~ZUpgradeSettings() = default;
    virtual void Remove(int key) = 0;
    // Flag n (from 1) of the second flag string (key 20002).
    virtual void SetBool2Flag(int flag, bool value) = 0;
    // Writes the settings; this also stamps key 30000 with the program's version.
    virtual void SaveCustomising() = 0;
};

// The statement that gives the column's nulls (and, for the kinds stored as text, its empty
// texts) the null text of the field's kind, the null text bound; none for the kinds that keep
// theirs (texts and memos). A kind outside the known ones is an internal error.
std::optional<ZStatement> NullTextStatement(const ZField &field, const QString &table, uint8_t dialect);
// The statement as the log shows it, the bound value written in as a literal.
QString NullTextLogLine(const ZStatement &statement);

class TDlgUpgradeToVersion6 : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgUpgradeToVersion6(ZDataBase &database, ZUpgradeSettings &settings, QWidget *parent = nullptr);

    QLabel *Lbl_Hinweis;
    QPlainTextEdit *Memo;
    QAction *Action_Ausfuehren;
    QAction *Action_Close;
    QToolButton *Btn_Ausfuehren;
    QToolButton *Btn_Close;

    // After the confirmation: the table update, the null texts, the settings; ends the dialog
    // with OK when everything went through, otherwise the dialog stays open with the reason.
    void Action_AusfuehrenExecute();

protected:
    void done(int result) override;

private:
    // The unattended table update of the open database's dialect; true when it succeeded.
    bool UpdateTables();
    void FillNullTexts();

    ZDataBase &FDataBase;
    ZUpgradeSettings &FSettings;
};

// Shows the dialog modally over the active form; true when it ended with OK, which only a
// completed run does.
bool ExecuteUpgradeToVersion6(ZDataBase &database, ZUpgradeSettings &settings);
// The same on the open catalogue's own settings.
bool ExecuteUpgradeToVersion6(ZDataBase &database, ZCustomising &settings);
