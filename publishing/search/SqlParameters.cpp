/*
 * Finds the placeholders in an SQL statement, asks the user for their values and builds the
 * statement to run. AskAndApply scans the text and opens the dialog only if there is something to
 * ask; the dialog scans the same text again, builds one control per placeholder and collects the
 * values in that order. ApplySqlParameters then splices them in by position, so text, placeholder
 * list and values must belong together. Depending on the caller, a value in the code becomes a
 * quoted literal or a question mark with a bound value.
 */
#include "search/SqlParameters.h"

#include "GloVar.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "PrgConfig.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "fields/Fields.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sqlparameters {

// In order: the Customising flag that hides the statement from the user, the pixels from one
// control row to the next, and the character limit of a text entry.
constexpr int kHideUserQuerySqlFlag = 4;
constexpr int kRowStep = 25;
constexpr int kMaxTextLength = 50;

// Whether a quote the dialect's lexer reads opens a text literal rather than an identifier:
// MySQL's double quotes quote texts, as ours runs without ANSI_QUOTES.
bool OpensTextLiteral(QChar quote, uint8_t dialect)
{
    return quote == QLatin1Char('\'') || (dialect == sqlMySql && quote == QLatin1Char('"'));
}

// Number 2 of kind Bool gives "Param 2 (@bool@)".
QString DefaultLabel(int number, ZSqlParameterKind kind)
{
    return QStringLiteral("Param %1 (@%2@)").arg(number).arg(kind == ZSqlParameterKind::Bool ? QLatin1String("bool") : QLatin1String("text"));
}

} // namespace sqlparameters

// The first group is the kind, in lower case only, the second an optional label with its
// semicolon: "@text;Name@" gives "text" and ";Name". A label ends at the next @ and cannot cross a
// line break.
const QRegularExpression &SqlParameterPattern()
{
    static const QRegularExpression pattern(QStringLiteral("@(text|bool)(;[^@\\r\\n]*)?@"));
    return pattern;
}

// Scans once from left to right, so the result is ordered by position and free of overlaps, as
// ApplySqlParameters needs it.
QList<ZSqlParameterDef> FindSqlParameters(const QString &text, uint8_t dialect)
{
    QList<ZSqlParameterDef> parameters;
    const QRegularExpression &pattern = SqlParameterPattern();
    auto add = [&](const QRegularExpressionMatch &match, ZSqlParameterPlace place, QChar quote) {
        ZSqlParameterDef parameter;
        parameter.Position = match.capturedStart();
        parameter.Length = match.capturedLength();
        parameter.Kind = match.captured(1) == QLatin1String("bool") ? ZSqlParameterKind::Bool : ZSqlParameterKind::Text;
        // Drops the semicolon from the label. A placeholder without one is numbered among all
        // placeholders, whatever their kind.
        parameter.Label = match.capturedLength(2) > 0 ? match.captured(2).mid(1)
                                                      : sqlparameters::DefaultLabel(static_cast<int>(parameters.size()) + 1, parameter.Kind);
        parameter.Place = place;
        parameter.Quote = quote;
        parameters.append(parameter);
    };
    qsizetype i = 0;
    while (i < text.size()) {
        // A placeholder in the code is read whole first: a quote in its label opens nothing.
        if (text.at(i) == QLatin1Char('@')) {
            // Anchored at i: an unanchored match could find a later placeholder inside a quote or
            // comment and take it for code. An @ that starts no placeholder is handled as an
            // ordinary character below.
            const QRegularExpressionMatch here =
                pattern.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (here.hasMatch()) {
                add(here, ZSqlParameterPlace::Code, QChar());
                i = here.capturedEnd();
                continue;
            }
        }
        const qsizetype end = ZDataBase::QuotedOrCommentEnd(text, i, dialect);
        // What follows an unclosed quote or comment is no code the server would run.
        if (end < 0)
            break;
        // Zero means that no quote or comment starts here; a positive value is the offset just
        // past its end.
        if (end == 0) {
            ++i;
            continue;
        }
        const QChar quote = text.at(i);
        // Comments and quoted identifiers are skipped whole, and placeholders in them stay as they
        // are.
        if (sqlparameters::OpensTextLiteral(quote, dialect)) {
            // Cutting the text before the closing quote keeps a match inside the literal, while
            // offsets still count from the start of the statement. For 'a @text@' at offset 0, end
            // is 10 and the match is found at 3.
            QRegularExpressionMatchIterator inside = pattern.globalMatch(text.left(end - 1), i + 1);
            while (inside.hasNext())
                add(inside.next(), ZSqlParameterPlace::Literal, quote);
        }
        i = end;
    }
    return parameters;
}

// Escapes the content only; the surrounding quotes are the caller's. With a single quote, O'Neil
// becomes O''Neil, while inside double quotes it stays unchanged.
QString SqlLiteralText(const QString &value, QChar quote, uint8_t dialect)
{
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (const QChar c : value) {
        if (c == quote) {
            escaped += c;
        } else if (dialect == sqlMySql && c == QLatin1Char('\\')) {
            // MySQL reads a backslash as an escape by default: a single one at the end of the
            // value would swallow the closing quote.
            escaped += QLatin1Char('\\');
        } else if (dialect == sqlMySql && c.isNull()) {
            escaped += QLatin1String("\\0");
            continue;
        }
        escaped += c;
    }
    return escaped;
}

// Copies the text between the placeholders and replaces each one. "a = @text@ and b = @bool@" with
// x and true becomes "a = ? and b = 1" plus the value x when bound, or "a = 'x' and b = 1" as
// literals.
ZStatement ApplySqlParameters(const QString &text, const QList<ZSqlParameterDef> &parameters, const QList<QVariant> &values,
                              uint8_t dialect, ZSqlBinding binding)
{
    ZStatement applied;
    qsizetype from = 0;
    for (qsizetype n = 0; n < parameters.size(); ++n) {
        const ZSqlParameterDef &parameter = parameters[n];
        // A missing value is not an error: it ends up as an empty text or as 0.
        const QVariant value = n < values.size() ? values[n] : QVariant();
        applied.Text += text.mid(from, parameter.Position - from);
        from = parameter.Position + parameter.Length;
        // An empty entry is an empty text, never a null.
        const QString typed = value.toString().isNull() ? QLatin1String("") : value.toString();
        if (parameter.Kind == ZSqlParameterKind::Bool) {
            applied.Text += value.toBool() ? QLatin1Char('1') : QLatin1Char('0');
        } else if (parameter.Place == ZSqlParameterPlace::Literal) {
            // Applies to both bindings, because a question mark inside quotes would be plain text
            // to the server. The quotes are already in the statement.
            applied.Text += SqlLiteralText(typed, parameter.Quote, dialect);
        } else if (binding == ZSqlBinding::Bound) {
            applied.Text += QLatin1Char('?');
            // Appended in step with the question marks, so the values match them by position.
            applied.Values.append(typed);
        } else {
            applied.Text += QLatin1Char('\'') + SqlLiteralText(typed, QLatin1Char('\''), dialect) + QLatin1Char('\'');
        }
    }
    applied.Text += text.mid(from);
    return applied;
}

namespace sqlparameters {

// Falls back to Firebird without a database. AskAndApply and the dialog both use it, so their
// scans follow the same quoting rules.
uint8_t CurrentDialect()
{
    return DataBase ? DataBase->SqlDialect() : static_cast<uint8_t>(sqlFirebird);
}

// Shows the dialog for the statement; true with the dialog's values applied as binding says.
bool AskAndApply(const QString &text, const QString &title, ZSqlBinding binding, ZStatement &applied)
{
    if (FindSqlParameters(text, CurrentDialect()).isEmpty()) {
        applied = {text, {}};
        return true;
    }
    QPointer<TDlgProcessSQLParameters> dialog =
        TDlgOrvena::create<TDlgProcessSQLParameters>(text.split(QLatin1Char('\n')), title, QApplication::activeWindow());
    // Must run before exec: the values are later read from these controls by name.
    dialog->BuildParameterControls();
    const bool ok = dialog->exec() == QDialog::Accepted;
    // The dialog may have been destroyed with its parent while exec ran, so the pointer is tested
    // before its values are read.
    if (!dialog)
        return false;
    if (ok)
        applied = dialog->Applied(binding);
    delete dialog;
    return ok;
}

} // namespace sqlparameters

// Uses literals because the result goes back as plain lines, which have no place for bound values.
// A cancel leaves the lines unchanged.
bool AskSQLParameters(QStringList &lines, const QString &title)
{
    ZStatement applied;
    if (!sqlparameters::AskAndApply(lines.join(QLatin1Char('\n')), title, ZSqlBinding::Literal, applied))
        return false;
    lines = applied.Text.split(QLatin1Char('\n'));
    return true;
}

bool AskSQLParameterValues(ZStatement &statement, const QString &title)
{
    ZStatement applied;
    if (!sqlparameters::AskAndApply(statement.Text, title, ZSqlBinding::Bound, applied))
        return false;
    statement = applied;
    return true;
}

TDlgProcessSQLParameters::TDlgProcessSQLParameters(const QStringList &lines, const QString &title, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgProcessSQLParameters"), parent), FText(lines.join(QLatin1Char('\n'))),
      FDialect(sqlparameters::CurrentDialect())
{
    setWindowTitle(QStringLiteral("Parameter angeben"));
    FParameters = FindSqlParameters(FText, FDialect);
    auto *layout = new QVBoxLayout(this);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // The box of controls keeps its own size, so the area scrolls when there are more rows than
    // fit.
    ScrollBox->setWidgetResizable(false);
    layout->addWidget(ScrollBox, 1);

    Memo_SQL = new QPlainTextEdit(this);
    Memo_SQL->setObjectName(QStringLiteral("Memo_SQL"));
    Memo_SQL->setReadOnly(true);
    Memo_SQL->setPlainText(FText);
    layout->addWidget(Memo_SQL, 1);
    if (Customising && Customising->GetBool2Flag(sqlparameters::kHideUserQuerySqlFlag))
        Memo_SQL->hide();

    Action_Apply = NewFormAction(this, "Action_Apply", QStringLiteral("Übernehmen"), QString(),
                                 {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this] { Action_ApplyExecute(); });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), QString(), {QKeySequence(Qt::Key_Escape)},
                                  [this] { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QAction *action : {Action_Apply, Action_Cancel}) {
        auto *button = new QPushButton(action->text(), this);
        // Cuts off "Action_", so Action_Apply gets the button Btn_Apply.
        button->setObjectName(QStringLiteral("Btn_") + action->objectName().mid(7));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    if (!title.isEmpty())
        FTitle = title;
    resize(360, 300);
}

// Names the controls UD1, UD2 and so on by placeholder order, which is how Action_ApplyExecute
// finds them. Rows start at 5 and step by 25, so three rows make a box 85 high. The scroll area
// takes ownership of the box.
void TDlgProcessSQLParameters::BuildParameterControls()
{
    auto *box = new QWidget;
    int top = 5;
    for (int n = 0; n < FParameters.size(); ++n, top += sqlparameters::kRowStep) {
        const ZSqlParameterDef &parameter = FParameters[n];
        const QString name = QStringLiteral("UD%1").arg(n + 1);
        if (parameter.Kind == ZSqlParameterKind::Text) {
            auto *label = new QLabel(parameter.Label, box);
            label->setGeometry(5, top + 4, 110, 13);
            auto *edit = new TBDBStringEdit(box);
            edit->setObjectName(name);
            edit->SetMaxLength(sqlparameters::kMaxTextLength);
            edit->setGeometry(120, top, 200, 21);
            label->setBuddy(edit);
        } else {
            auto *check = new QCheckBox(parameter.Label, box);
            check->setObjectName(name);
            check->setGeometry(120, top, 200, 21);
        }
    }
    box->resize(330, top + 5);
    ScrollBox->setWidget(box);
}

void TDlgProcessSQLParameters::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    // The caption is the language file's, the title goes after it.
    if (!FTitle.isEmpty() && !windowTitle().endsWith(QLatin1Char(']')))
        setWindowTitle(windowTitle() + QStringLiteral(" [") + FTitle + QLatin1Char(']'));
    if (QWidget *first = findChild<QWidget *>(QStringLiteral("UD1")))
        first->setFocus();
}

// The values are there only after Action_ApplyExecute has run.
ZStatement TDlgProcessSQLParameters::Applied(ZSqlBinding binding) const
{
    return ApplySqlParameters(FText, FParameters, FValues, FDialect, binding);
}

void TDlgProcessSQLParameters::Action_ApplyExecute()
{
    // Starts afresh, then adds one entry per placeholder; a control that is not found still adds
    // an invalid value, so the later ones keep their index.
    FValues.clear();
    for (int n = 0; n < FParameters.size(); ++n) {
        QObject *control = findChild<QObject *>(QStringLiteral("UD%1").arg(n + 1));
        if (auto *check = qobject_cast<QCheckBox *>(control))
            FValues.append(check->isChecked());
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            FValues.append(edit->text());
        else
            FValues.append(QVariant());
    }
    accept();
}
