/*
 * Supplies the parts from which a choice dialog over records is built: the list, its row order,
 * the OK and cancel actions and the modal run. The record key stored in column 0 ties them
 * together, because selection, the state of OK and the result all go through it. A dialog first
 * creates the list, then the actions that watch it, then fills and sorts it, and finally runs. New
 * records pass through their property dialog and come back as a key.
 */
#include "TargetList.h"

#include "GloVar.h"
#include "ObjectTypes.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "entities/Entry.h"
#include "records/TableRegistry.h"
#include "records/Tables.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QPointer>
#include <QTreeWidget>

// This row's value picks the kind of comparison for both sides, and a missing number on the other
// side reads as 0. A column should therefore carry numbers in all its rows or in none, or the
// order becomes contradictory.
bool ZTargetListRow::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QVariant number = data(column, Qt::UserRole + 1);
    if (number.isValid())
        return number.toLongLong() < other.data(column, Qt::UserRole + 1).toLongLong();
    return QString::localeAwareCompare(text(column).toLower(), other.text(column).toLower()) < 0;
}

QTreeWidget *NewTargetList(QWidget *dialog, const QStringList &columns, std::initializer_list<int> rightAligned)
{
    auto *list = new QTreeWidget(dialog);
    list->setObjectName(QStringLiteral("List"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    for (int column : rightAligned)
        list->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    list->setSortingEnabled(true);
    list->setMinimumSize(500, 260);
    return list;
}

// A row can stay current after its selection was cleared; it then gives no key, so OK cannot
// accept a row that is not highlighted.
QString FocusedRowKey(const QTreeWidget &list)
{
    const QTreeWidgetItem *row = list.currentItem();
    return row && row->isSelected() ? row->data(0, Qt::UserRole).toString() : QString();
}

// Follows the displayed order, so the result changes when the user sorts differently.
QStringList ListedRowKeys(const QTreeWidget &list)
{
    QStringList keys;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        keys.append(list.topLevelItem(i)->data(0, Qt::UserRole).toString());
    return keys;
}

// A key that is not listed leaves the current selection alone. If several rows share a key, the
// last one ends up selected.
void SelectRowOfKey(QTreeWidget &list, const QString &key)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->data(0, Qt::UserRole).toString() == key) {
            list.clearSelection();
            list.setCurrentItem(list.topLevelItem(i));
            list.topLevelItem(i)->setSelected(true);
        }
}

namespace {
void FitTargetColumns(QTreeWidget &list)
{
    for (int column = 0; column < list.columnCount(); ++column)
        list.resizeColumnToContents(column);
}
} // namespace

void SortAndSelectFirstRow(QTreeWidget &list)
{
    list.sortByColumn(0, Qt::AscendingOrder);
    FitTargetColumns(list);
    // An empty list has no first row, so nothing gets selected and OK stays disabled.
    if (QTreeWidgetItem *first = list.topLevelItem(0))
        SelectRowOfKey(list, first->data(0, Qt::UserRole).toString());
}

ZChoiceActions NewChoiceActions(QDialog *dialog, QTreeWidget *list, const QString &okHint, const QString &cancelHint)
{
    auto *ok = new QAction(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("Action_OK"));
    ok->setToolTip(okHint);
    ok->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    auto *cancel = new QAction(QStringLiteral("Abbrechen"), dialog);
    cancel->setObjectName(QStringLiteral("Action_Cancel"));
    cancel->setToolTip(cancelHint);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    // The key is tested again at the moment of triggering, so accept cannot run without a row for
    // RunChoice to return.
    QObject::connect(ok, &QAction::triggered, dialog, [dialog, list] {
        if (!FocusedRowKey(*list).isEmpty())
            dialog->accept();
    });
    QObject::connect(cancel, &QAction::triggered, dialog, &QDialog::reject);
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, ok, &QAction::trigger);
    // The key depends on both the current row and its selection, which change through separate
    // signals. Listening to both means the later one settles the state of OK.
    auto update = [ok, list] { ok->setEnabled(!FocusedRowKey(*list).isEmpty()); };
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, ok, update);
    QObject::connect(list, &QTreeWidget::currentItemChanged, ok, update);
    // No signal has arrived yet, so OK starts disabled; the list should be connected here before a
    // row is selected.
    ok->setEnabled(false);
    return {ok, cancel};
}

QString EditNewRecord(ZTable &table, const std::function<void(ZEntry &)> &fill)
{
    std::unique_ptr<ZDataRecord> record = table.CreateRecord();
    auto *entry = dynamic_cast<ZEntry *>(record.get());
    if (!entry)
        return QString();
    // Ownership moves from the base pointer to the entry pointer; without the release both would
    // delete the same object. A record that is not a ZEntry is freed by the early return above.
    record.release();
    std::unique_ptr<ZEntry> owned(entry);
    // Without a key: the dialog takes a keyed record for a stored one and would update a row
    // that is not there.
    if (fill)
        fill(*owned);
    QString key;
    // The record is moved away here, so a caller that needs it must load it again by the key.
    EditEntity(std::move(owned), key);
    return key;
}

// Gives nullptr for an unknown name as well as without an open database, so callers have to test
// the result.
ZTable *TargetTable(const char *name)
{
    const ZTableDecl *decl = TableDeclByName(QString::fromLatin1(name));
    return DataBase && decl ? DataBase->GetTable(decl->index) : nullptr;
}

void ResortAndSelect(QTreeWidget &list, const QString &key)
{
    // Repeats the column and direction shown in the header, so the user's own sorting survives the
    // new row.
    list.sortByColumn(list.sortColumn(), list.header()->sortIndicatorOrder());
    // A row made from the choice may be wider than the columns sized for the first rows,
    // or for none in a new catalogue.
    FitTargetColumns(list);
    SelectRowOfKey(list, key);
}

QString RunChoice(QDialog *dialog, QTreeWidget *list)
{
    QPointer<QDialog> guard = dialog;
    const bool ok = dialog->exec() == QDialog::Accepted;
    // The list belongs to the dialog, so the key is read before the delete, and only if the dialog
    // outlived its event loop.
    const QString key = guard && ok ? FocusedRowKey(*list) : QString();
    delete guard;
    return key;
}
