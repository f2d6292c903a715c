#pragma once
// What the film and the volume choice share: their sortable list of records, the OK and
// Abbrechen actions that follow its focused row, the new record made through its property
// dialog, and the modal run that returns the chosen key.
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

#include <functional>

class QAction;
class QDialog;
class QTreeWidget;
class QWidget;
class ZEntry;
class ZTable;

// A row: columns with a number under Qt::UserRole + 1 sort by it, the others by their text,
// ignoring case by the locale's comparison. The record key is kept under Qt::UserRole of
// column 0.
class ZTargetListRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override;
};

QTreeWidget *NewTargetList(QWidget *dialog, const QStringList &columns, std::initializer_list<int> rightAligned);
// The key of the focused row while it is selected; empty otherwise.
QString FocusedRowKey(const QTreeWidget &list);
QStringList ListedRowKeys(const QTreeWidget &list);
// Focuses and selects the row of the key alone.
void SelectRowOfKey(QTreeWidget &list, const QString &key);
// Sorted by the first column, its first row chosen.
void SortAndSelectFirstRow(QTreeWidget &list);

struct ZChoiceActions
{
    QAction *OK;
    QAction *Cancel;
};
// OK (also a double-click) is enabled only while a row is focused and selected.
ZChoiceActions NewChoiceActions(QDialog *dialog, QTreeWidget *list, const QString &okHint, const QString &cancelHint);

// A new record of the table, filled and shown in its property dialog, which inserts it; its key
// when saved, else empty.
QString EditNewRecord(ZTable &table, const std::function<void(ZEntry &)> &fill);
// The table of the registry's name; none without an open catalogue.
ZTable *TargetTable(const char *name);
// After a new record's row was added: sorted again as the user had it, the new row chosen.
void ResortAndSelect(QTreeWidget &list, const QString &key);

// Runs the dialog modally and frees it; the focused row's key after OK, else empty.
QString RunChoice(QDialog *dialog, QTreeWidget *list);
