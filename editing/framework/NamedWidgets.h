#pragma once
// Components built in code carry the component names the texts and the wiring look up: the one
// set of factories the dialogs of the editing and publishing layers build them with.
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QToolButton;
class QWidget;
class TOrvenaListView;

template <class T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// buddy, when given, is the control the label names (its mnemonic moves the focus there).
QLabel *NewNamedLabel(QWidget *parent, const char *name, const QString &text, QWidget *buddy = nullptr);
QLineEdit *NewNamedEdit(QWidget *parent, const char *name, int maxLength);
QSpinBox *NewNamedSpin(QWidget *parent, const char *name, int minimum, int maximum);
QCheckBox *NewNamedCheck(QWidget *parent, const char *name, const QString &text);
QPushButton *NewNamedButton(QWidget *parent, const char *name, const QString &text);
// The text button of a button row that shows and runs the action.
QToolButton *NewActionButton(QWidget *parent, QAction *action);

// A page of the tab control, added at its end with the text.
QWidget *NewTabPage(QTabWidget *tabs, const char *name, const QString &text);

// The read-only list of whole rows of which one is chosen at a time, over the model (not owned),
// without a root decoration, its last column stretched.
TOrvenaListView *NewSelectList(QWidget *parent, const QString &name, QStandardItemModel *model);
