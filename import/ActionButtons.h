#pragma once
// The button row the small dialogs of this subsystem end with: one text button per action,
// right-aligned, each action the dialog's own with its shortcut bound to the dialog.
#include <QKeySequence>
#include <QList>
#include <QString>

#include <initializer_list>

class QAction;
class QHBoxLayout;
class QWidget;

QHBoxLayout *NewActionButtonRow(QWidget *dialog, std::initializer_list<QAction *> actions);

// An action of the dialog: its component name, placeholder text and shortcuts.
QAction *NewDialogAction(QWidget *dialog, const char *name, const QString &text,
                         const QList<QKeySequence> &shortcuts = {});
// The shortcuts of the actions that confirm a dialog (Enter on both keys) and that cancel it.
QList<QKeySequence> ConfirmKeys();
QList<QKeySequence> CancelKeys();
