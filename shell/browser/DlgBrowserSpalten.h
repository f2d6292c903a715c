#pragma once
// The browser's column dialog: which detail columns the picture list shows and in which order.
#include "OrvenaBaseDialog.h"

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;

class TDlgBrowserSpalten : public TDlgOrvena
{
    Q_OBJECT
public:
    // Fills the assigned list from BrowserColumns and the available list with the other types.
    explicit TDlgBrowserSpalten(QWidget *parent = nullptr);

    QLabel *Lbl_AssignedColumns = nullptr;
    QLabel *Lbl_AvailableColumns = nullptr;
    // Each item carries its column type (Qt::UserRole) and width (Qt::UserRole + 1).
    QListWidget *AssignedColumns_ = nullptr;
    QListWidget *AvailableColumns_ = nullptr;
    QAction *Action_Remove = nullptr;
    QAction *Action_Before = nullptr;
    QAction *Action_Add = nullptr;
    QAction *Action_After = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

    void Action_RemoveExecute();
    void Action_BeforeExecute();
    void Action_AddExecute();
    void Action_AfterExecute();
    // With no column assigned nothing happens; otherwise BrowserColumns takes the assigned
    // columns in list order and the dialog closes with OK.
    void Action_OkayExecute();

private:
    void MoveAssigned(int step);
    void InsertAvailableSorted(QListWidgetItem *item);
};

// True on OK; BrowserColumns then holds the new columns.
bool ExecuteBrowserColumns();
