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

constexpr int kHideUserQuerySqlFlag = 4;
constexpr int kRowStep = 25;
constexpr int kMaxTextLength = 50;

// A value as the inside of a text literal of the dialect.
QString EscapedText(const QString &value, uint8_t dialect)
{
    QString escaped = value;
    // MariaDB reads a backslash in a literal as an escape unless the session says otherwise;
    // ours does not.
    if (dialect == sqlMySql)
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return escaped;
}

// Whether the position lies inside a text literal of the statement, the placeholders before it
// read as opaque.
bool InsideLiteral(const QString &text, const QList<ZSqlParameterDef> &parameters, qsizetype position)
{
    bool inside = false;
    qsizetype i = 0;
    int next = 0;
    while (i < position) {
        if (next < parameters.size() && parameters[next].Position == i) {
            i += parameters[next].Length;
            ++next;
            continue;
        }
        if (text.at(i) == QLatin1Char('\''))
            inside = !inside;
        ++i;
    }
    return inside;
}

QString DefaultLabel(int number, ZSqlParameterKind kind)
{
    return QStringLiteral("Param %1 (@%2@)").arg(number).arg(kind == ZSqlParameterKind::Bool ? QLatin1String("bool") : QLatin1String("text"));
}

} // namespace sqlparameters

const QRegularExpression &SqlParameterPattern()
{
    static const QRegularExpression pattern(QStringLiteral("@(text|bool)(;[^@\\r\\n]*)?@"));
    return pattern;
}

QList<ZSqlParameterDef> FindSqlParameters(const QString &text)
{
    QList<ZSqlParameterDef> parameters;
    QRegularExpressionMatchIterator matches = SqlParameterPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        ZSqlParameterDef parameter;
        parameter.Position = match.capturedStart();
        parameter.Length = match.capturedLength();
        parameter.Kind = match.captured(1) == QLatin1String("bool") ? ZSqlParameterKind::Bool : ZSqlParameterKind::Text;
        const QString label = match.captured(2).mid(1);
        parameter.Label = match.capturedLength(2) > 0 ? label
                                                      : sqlparameters::DefaultLabel(static_cast<int>(parameters.size()) + 1, parameter.Kind);
        parameters.append(parameter);
    }
    return parameters;
}

QString ApplySqlParameters(const QString &text, const QList<ZSqlParameterDef> &parameters, const QList<QVariant> &values,
                           uint8_t dialect)
{
    QString result = text;
    // The last first, so that the positions of the earlier ones stay valid.
    for (qsizetype n = parameters.size() - 1; n >= 0; --n) {
        const ZSqlParameterDef &parameter = parameters[n];
        const QVariant value = n < values.size() ? values[n] : QVariant();
        QString inserted;
        if (parameter.Kind == ZSqlParameterKind::Bool) {
            inserted = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        } else {
            inserted = sqlparameters::EscapedText(value.toString(), dialect);
            if (!sqlparameters::InsideLiteral(text, parameters, parameter.Position))
                inserted = QLatin1Char('\'') + inserted + QLatin1Char('\'');
        }
        result.replace(parameter.Position, parameter.Length, inserted);
    }
    return result;
}

bool AskSQLParameters(QStringList &lines, const QString &title)
{
    if (FindSqlParameters(lines.join(QLatin1Char('\n'))).isEmpty())
        return true;
    QPointer<TDlgProcessSQLParameters> dialog =
        TDlgOrvena::create<TDlgProcessSQLParameters>(lines, title, QApplication::activeWindow());
    dialog->BuildParameterControls();
    const bool applied = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return false;
    if (applied)
        lines = dialog->AppliedLines();
    delete dialog;
    return applied;
}

TDlgProcessSQLParameters::TDlgProcessSQLParameters(const QStringList &lines, const QString &title, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgProcessSQLParameters"), parent), FText(lines.join(QLatin1Char('\n')))
{
    setWindowTitle(QStringLiteral("Parameter angeben"));
    FParameters = FindSqlParameters(FText);
    auto *layout = new QVBoxLayout(this);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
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

void TDlgProcessSQLParameters::Action_ApplyExecute()
{
    QList<QVariant> values;
    for (int n = 0; n < FParameters.size(); ++n) {
        QObject *control = findChild<QObject *>(QStringLiteral("UD%1").arg(n + 1));
        if (auto *check = qobject_cast<QCheckBox *>(control))
            values.append(check->isChecked());
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            values.append(edit->text());
        else
            values.append(QVariant());
    }
    FApplied = ApplySqlParameters(FText, FParameters, values, DataBase ? DataBase->SqlDialect() : static_cast<uint8_t>(sqlFirebird)).split(QLatin1Char('\n'));
    accept();
}
