#pragma once
// The named components the administration dialogs are built from: every one gets the
// component name its form's texts are looked up under.
#include <QString>

#include <initializer_list>

class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QStandardItem;
class QToolButton;
class QWidget;

QLabel *NewLabel(const QString &name, const QString &text, QWidget *parent);
QLineEdit *NewEdit(const QString &name, QWidget *parent);
// Masked with "*".
QLineEdit *NewPasswordEdit(const QString &name, QWidget *parent);
QPushButton *NewPushButton(const QString &name, const QString &text, QWidget *parent);
QAction *NewAction(const QString &name, const QString &text, const QString &hint, QObject *parent);
// A text button that shows and runs the action.
QToolButton *NewButton(const QString &name, QAction *action, QWidget *parent);
// What is typed into the edit shows in upper respectively lower case.
void ShowUpperCase(QLineEdit *edit);
void ShowLowerCase(QLineEdit *edit);
// A read-only cell of a list's model.
QStandardItem *NewCell(const QString &text);
// A password edit for a new program password: masked, upper case, at most 30 characters.
QLineEdit *NewChosenPasswordEdit(const QString &name, QWidget *parent);

// One line of a form's field grid: the named label and its field.
struct ZFieldRow
{
    QString LabelName;
    QString LabelText;
    QWidget *Field;
};
// The rows from the grid's first row on, labels in column 0, fields in column 1.
void AddFieldRows(QGridLayout *grid, QWidget *parent, std::initializer_list<ZFieldRow> rows);

// A bold label, the head line of a form.
QLabel *NewHeader(const QString &name, const QString &text, QWidget *parent);
