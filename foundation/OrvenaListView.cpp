#include "OrvenaListView.h"

#include <QHeaderView>
#include <QItemSelection>

TOrvenaListView::TOrvenaListView(QWidget *parent) : QTreeView(parent)
{
    // Report mode: rows without a tree, the whole row selected, the last column taking the
    // rest of the width. A right click selects the row under the mouse, as the item views do.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(true);
}

void TOrvenaListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    const QModelIndexList indexes = selected.indexes();
    emit OnChange(indexes.isEmpty() ? QModelIndex() : indexes.first().siblingAtColumn(0));
}
