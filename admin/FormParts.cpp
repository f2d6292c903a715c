/*
 * Builds named Qt widgets, actions and model cells, ready to place in a form. The specialised
 * makers start from the plain ones: a chosen-password edit is a password edit, which is a named
 * edit. Qt deletes what has a parent; a cell has none and stays the caller's until a model takes
 * it.
 */
#include "FormParts.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItem>
#include <QToolButton>

namespace {

void ShowInCase(QLineEdit *edit, bool upper)
{
    // textEdited fires for typing but not for setText, so the handler does not trigger itself, and
    // text set by code keeps its case.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, upper](const QString &text) {
        // setText moves the cursor to the end; without this, typing in mid-word would jump there.
        const int cursor = edit->cursorPosition();
        edit->setText(upper ? text.toUpper() : text.toLower());
        edit->setCursorPosition(cursor);
    });
}

} // namespace

QLabel *NewLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QLineEdit *NewEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QLineEdit *NewPasswordEdit(const QString &name, QWidget *parent)
{
    QLineEdit *edit = NewEdit(name, parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton *NewPushButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

QAction *NewAction(const QString &name, const QString &text, const QString &hint, QObject *parent)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(name);
    action->setToolTip(hint);
    return action;
}

QToolButton *NewButton(const QString &name, QAction *action, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    // Text, tooltip and enabled state come from the action and follow its later changes.
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(90);
    return button;
}

void ShowUpperCase(QLineEdit *edit)
{
    ShowInCase(edit, true);
}

void ShowLowerCase(QLineEdit *edit)
{
    ShowInCase(edit, false);
}

QStandardItem *NewCell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

QLineEdit *NewChosenPasswordEdit(const QString &name, QWidget *parent)
{
    QLineEdit *edit = NewPasswordEdit(name, parent);
    edit->setMaxLength(30);
    ShowUpperCase(edit);
    return edit;
}

void AddFieldRows(QGridLayout *grid, QWidget *parent, std::initializer_list<ZFieldRow> rows)
{
    // An empty grid also reports one row, so count() decides: an empty one starts at 0, one with
    // two rows continues at 2.
    int line = grid->rowCount() == 1 && grid->count() == 0 ? 0 : grid->rowCount();
    for (const ZFieldRow &row : rows) {
        grid->addWidget(NewLabel(row.LabelName, row.LabelText, parent), line, 0);
        grid->addWidget(row.Field, line, 1);
        ++line;
    }
}

QLabel *NewHeader(const QString &name, const QString &text, QWidget *parent)
{
    QLabel *header = NewLabel(name, text, parent);
    // font() returns a const reference, so a copy is changed and set back.
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    return header;
}
