#pragma once
// The placeholders of user-written queries ("@text;Name@", "@bool@") and the dialog that asks
// their values before the statement runs.
#include "OrvenaBaseDialog.h"
#include "records/Records.h"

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
// Where a placeholder stands: in the statement's code, where a value goes, or inside a text
// literal, whose quotes surround what is typed.
enum class ZSqlParameterPlace : uint8_t { Code, Literal };

struct ZSqlParameterDef
{
    qsizetype Position = 0; // 0-based, in the lines joined by line breaks
    qsizetype Length = 0;
    ZSqlParameterKind Kind = ZSqlParameterKind::Text;
    QString Label;
    ZSqlParameterPlace Place = ZSqlParameterPlace::Code;
    QChar Quote; // the literal's own quote
};

// The placeholders of the statement in order, numbered from 1 by their place in the list, as
// the dialect's lexer reads it: in the code and inside text literals, never inside a comment or
// a quoted identifier ("..." on Firebird, `...` on MySQL), whose text no value may enter.
QList<ZSqlParameterDef> FindSqlParameters(const QString &text, uint8_t dialect);

// The value as the inside of a text literal of the dialect between the given quotes: the quote
// doubled, and on MySQL, whose literals read backslash escapes, the backslash and NUL escaped.
QString SqlLiteralText(const QString &value, QChar quote, uint8_t dialect);

// How a text standing in the code becomes part of the statement.
enum class ZSqlBinding : uint8_t {
    Bound,   // a "?" mark, the value in the statement's values
    Literal, // a literal of its own, for callers that take the statement as text
};

// The statement with every placeholder replaced: a yes/no by "1" or "0", a text inside a
// literal by SqlLiteralText, a text in the code as the binding says. No value can change what
// the statement does.
ZStatement ApplySqlParameters(const QString &text, const QList<ZSqlParameterDef> &parameters,
                              const QList<QVariant> &values, uint8_t dialect, ZSqlBinding binding);

// True when the statement may run; its placeholders are then replaced in place, texts in the
// code as literals. Without any the dialog is not shown.
bool AskSQLParameters(QStringList &lines, const QString &title);
// The same for a statement that binds: its text comes in, and when true its text and values
// go out, texts in the code as "?" marks.
bool AskSQLParameterValues(ZStatement &statement, const QString &title);

class TDlgProcessSQLParameters : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgProcessSQLParameters(const QStringList &lines, const QString &title, QWidget *parent = nullptr);

    int ParameterCount() const { return static_cast<int>(FParameters.size()); }
    // The statement as applied; set once Action_Apply ran.
    QStringList AppliedLines() const { return Applied(ZSqlBinding::Literal).Text.split(QLatin1Char('\n')); }
    ZStatement Applied(ZSqlBinding binding) const;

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
    uint8_t FDialect;
    QList<ZSqlParameterDef> FParameters;
    QList<QVariant> FValues;
};
