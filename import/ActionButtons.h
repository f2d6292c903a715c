#pragma once
// The button row the small dialogs of this subsystem end with: one text button per action,
// right-aligned, each action the dialog's own with its shortcut bound to the dialog.
#include <initializer_list>

class QAction;
class QHBoxLayout;
class QWidget;

QHBoxLayout *NewActionButtonRow(QWidget *dialog, std::initializer_list<QAction *> actions);
