#pragma once
// A row of the import target lists: columns with a number under Qt::UserRole + 1 sort by it,
// the others by their text, ignoring case by the locale's comparison. The record key is kept
// under Qt::UserRole of column 0.
#include <QTreeWidget>
#include <QTreeWidgetItem>

class ZTargetListRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant number = data(column, Qt::UserRole + 1);
        if (number.isValid())
            return number.toLongLong() < other.data(column, Qt::UserRole + 1).toLongLong();
        return QString::localeAwareCompare(text(column).toLower(), other.text(column).toLower()) < 0;
    }
};

// The key of the focused row while it is selected; empty otherwise.
inline QString FocusedRowKey(const QTreeWidget &list)
{
    const QTreeWidgetItem *row = list.currentItem();
    return row && row->isSelected() ? row->data(0, Qt::UserRole).toString() : QString();
}

// Focuses and selects the row of the key alone.
inline void SelectRowOfKey(QTreeWidget &list, const QString &key)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->data(0, Qt::UserRole).toString() == key) {
            list.clearSelection();
            list.setCurrentItem(list.topLevelItem(i));
            list.topLevelItem(i)->setSelected(true);
        }
}
