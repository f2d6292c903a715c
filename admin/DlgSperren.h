#pragma once
// The lists of lock rows and of connection rows that sessions leave in a shared catalogue, for
// deleting the stale ones of sessions that ended without cleaning up.
#include "OrvenaBaseDialog.h"

#include <QString>

class QAction;
class QStandardItemModel;
class TOrvenaListView;
class ZDataBase;
class ZDataRecord;

// What the two share: the list of one table's rows, refresh, delete and close.
class ZRowListForm : public TDlgOrvena
{
    Q_OBJECT
public:
    TOrvenaListView *ListView;
    QAction *Action_Refresh;
    QAction *Action_Delete;
    QAction *Action_Close;

    void Action_RefreshExecute();
    void Action_DeleteExecute();
    int RowCount() const;
    // The row key of the list's row, and the current row (-1: none).
    QString RowKey(int row) const;
    int CurrentRow() const;
    void SetCurrentRow(int row);

protected:
    ZRowListForm(const QString &formName, ZDataBase &database, int table, const QString &condition,
                 const QStringList &headers, QWidget *parent);
    virtual QStringList RowTexts(const ZDataRecord &record) const = 0;
    // True when the user agreed to delete the row.
    virtual bool ConfirmDelete(const ZDataRecord &record) = 0;
    // A row of this session, shown in bold.
    virtual bool IsOwnRow(const ZDataRecord &) const { return false; }
    ZDataBase &FDataBase;

private:
    QStandardItemModel *FModel;
    int FTable;
    QString FCondition;
};

class TDlgSperren : public ZRowListForm
{
    Q_OBJECT
public:
    explicit TDlgSperren(ZDataBase &database, QWidget *parent = nullptr);

protected:
    QStringList RowTexts(const ZDataRecord &record) const override;
    bool ConfirmDelete(const ZDataRecord &record) override;
};

class TDlgVerbindungen : public ZRowListForm
{
    Q_OBJECT
public:
    explicit TDlgVerbindungen(ZDataBase &database, QWidget *parent = nullptr);

protected:
    QStringList RowTexts(const ZDataRecord &record) const override;
    bool ConfirmDelete(const ZDataRecord &record) override;
    bool IsOwnRow(const ZDataRecord &record) const override;
    void done(int result) override;
};

// Administrators only: without all rights they do nothing.
void ExecuteRecordLocks();
void ExecuteConnections();
