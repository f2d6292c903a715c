#pragma once
// User and role management: a page per table, the property dialogs for new and changed rows,
// and the guards that keep a catalogue from locking its users out.
#include "OrvenaBaseDialog.h"

#include <QString>

class QAction;
class QStandardItemModel;
class QTabWidget;
class TOrvenaListView;
class ZDataBase;
class ZDataRecord;

class TDlgBenutzerverwaltung : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgBenutzerverwaltung(ZDataBase &database, QWidget *parent = nullptr);

    QTabWidget *PageControl;
    QWidget *Sheet_Rollen;
    QWidget *Sheet_Benutzer;
    TOrvenaListView *ListRollen;
    TOrvenaListView *ListBenutzer;
    QAction *Action_Neu;
    QAction *Action_Edit;
    QAction *Action_Delete;
    QAction *Action_Close;

    void LoadRoles();
    void LoadUsers();
    void Action_NeuExecute();
    void Action_EditExecute();
    void Action_DeleteExecute();

    // The active page's list: its rows' keys and the current row (-1: none).
    bool OnRolesPage() const;
    int RowCount() const;
    QString RowKey(int row) const;
    int CurrentRow() const;
    void SetCurrentRow(int row);

private:
    QStandardItemModel *ActiveModel() const;
    TOrvenaListView *ActiveList() const;
    void FillUserRow(int row, const ZDataRecord &user);
    // 399 when the user is the last active administrator of several users.
    bool IsLastActiveAdministrator(const ZDataRecord &user);

    ZDataBase &FDataBase;
    QStandardItemModel *FRoles;
    QStandardItemModel *FUsers;
};

// Administrators only (all rights); otherwise it does nothing.
void ExecuteUserManagement();
