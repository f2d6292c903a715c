#pragma once
// The placeholders of user-written queries ("@text;Name@", "@bool@") and the dialog that asks
// their values before the statement runs.
#include "OrvenaBaseDialog.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <cstdint>

class QCheckBox;
class QPlainTextEdit;
class QScrollArea;

// Only the two kinds, up to the next "@" on the same line: an e-mail address or a server
// variable ("@@version") is no placeholder.
const QRegularExpression &SqlParameterPattern();

enum class ZSqlParameterKind : uint8_t { Text, Bool };

struct ZSqlParameterDef
{
    qsizetype Position = 0; // 0-based, in the lines joined by line breaks
    qsizetype Length = 0;
    ZSqlParameterKind Kind = ZSqlParameterKind::Text;
    QString Label;
};

// The placeholders of the text in order, numbered from 1 by their place in the list.
QList<ZSqlParameterDef> FindSqlParameters(const QString &text);

// The text with every placeholder replaced, the last first: a yes/no by "1" or "0", a text by
// the value as the text of a literal for the dialect (inside the statement's own quotes as it
// stands, elsewhere between quotes of its own), so that no value can change the statement.
QString ApplySqlParameters(const QString &text, const QList<ZSqlParameterDef> &parameters,
                           const QList<QVariant> &values, uint8_t dialect);

// True when the statement may run; its placeholders are then replaced in place. Without any the
// dialog is not shown.
bool AskSQLParameters(QStringList &lines, const QString &title);

class TDlgProcessSQLParameters : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgProcessSQLParameters(const QStringList &lines, const QString &title, QWidget *parent = nullptr);

    int ParameterCount() const { return static_cast<int>(FParameters.size()); }
    // The statement as applied; set once Action_Apply ran.
    QStringList AppliedLines() const { return FApplied; }

    QScrollArea *ScrollBox = nullptr;
    QPlainTextEdit *Memo_SQL = nullptr;
    QAction *Action_Apply = nullptr;
    QAction *Action_Cancel = nullptr;

    // One control per placeholder, built after the form's texts were set: their names are no
    // components of the language file.
    void BuildParameterControls();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Action_ApplyExecute();

    QString FText;
    QString FTitle;
    QList<ZSqlParameterDef> FParameters;
    QStringList FApplied;
};
