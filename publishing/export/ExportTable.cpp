/*
 * Asks for a table's column count in a small modal dialog and remembers the confirmed value.
 * EditExportTable picks the starting value, runs the dialog and reads the spin box; a cancelled
 * dialog leaves both count and the stored setting alone.
 */
#include "export/ExportTable.h"

#include "ActionButtons.h"
#include "Fortschrittanzeige.h"
#include "PrgConfig.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

TDlgExportTable::TDlgExportTable(int count, QWidget *parent) : TDlgOrvena(QStringLiteral("DlgExportTable"), parent)
{
    setWindowTitle(QStringLiteral("Tabelle"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    Lbl_RowCount = new QLabel(QStringLiteral("Anzahl Spalten"), this);
    Lbl_RowCount->setObjectName(QStringLiteral("Lbl_RowCount"));
    Edit_RowCount = new QSpinBox(this);
    Edit_RowCount->setObjectName(QStringLiteral("Edit_RowCount"));
    // The range comes first because setValue clamps to it: a count of 25 is shown as 20.
    Edit_RowCount->setRange(1, 20);
    Edit_RowCount->setValue(count);
    Lbl_RowCount->setBuddy(Edit_RowCount);
    row->addWidget(Lbl_RowCount);
    row->addWidget(Edit_RowCount);
    Action_Okay = NewDialogAction(this, "Action_Okay", QStringLiteral("OK"), ConfirmKeys());
    Action_Cancel = NewDialogAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), CancelKeys());
    connect(Action_Okay, &QAction::triggered, this, &QDialog::accept);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    layout->addLayout(NewActionButtonRow(this, {Action_Okay, Action_Cancel}));
}

bool EditExportTable(int &count)
{
    const QString key = QStringLiteral("LastRowCount");
    // This bare object lends its name to the setting, which is read before the dialog exists.
    QObject settingsKey;
    settingsKey.setObjectName(QStringLiteral("DlgExportTable"));
    int shown = count;
    if (shown == 0)
        shown = Config ? Config->ReadDialogInteger(&settingsKey, key, 5) : 5;
    QPointer<TDlgExportTable> dialog = TDlgOrvena::create<TDlgExportTable>(shown, ActiveOwnerForm());
    // The pointer turns null if the dialog is destroyed during exec, which then counts as a
    // cancel.
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    if (ok) {
        // Takes over digits still being typed.
        dialog->Edit_RowCount->interpretText();
        count = dialog->Edit_RowCount->value();
        if (Config)
            Config->WriteDialogInteger(&settingsKey, key, count);
    }
    delete dialog;
    return ok;
}
