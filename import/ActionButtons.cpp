/*
 * Builds the parts the small dialogs share: actions owned by the dialog, their usual keys, and a
 * button row whose layout belongs to nobody until the caller adds it.
 */
#include "ActionButtons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>
#include <QWidget>

QHBoxLayout *NewActionButtonRow(QWidget *dialog, std::initializer_list<QAction *> actions)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QAction *action : actions) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut works only below widgets that carry the action. Without this line only its
        // button would, and the key would need the focus there.
        dialog->addAction(action);
        auto *button = new QToolButton(dialog);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(90);
        row->addWidget(button);
    }
    return row;
}

QAction *NewDialogAction(QWidget *dialog, const char *name, const QString &text, const QList<QKeySequence> &shortcuts)
{
    auto *action = new QAction(text, dialog);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(shortcuts);
    return action;
}

QList<QKeySequence> ConfirmKeys()
{
    return {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
}

QList<QKeySequence> CancelKeys()
{
    return {QKeySequence(Qt::Key_Escape)};
}
