#pragma once
// The list control of most dialogs: a flat tree view in report mode. The form supplies texts,
// check boxes, images and sorting through its model; the rows usually carry a record or a key.
#include <QModelIndex>
#include <QTreeView>

class TOrvenaListView : public QTreeView
{
    Q_OBJECT
public:
    explicit TOrvenaListView(QWidget *parent = nullptr);

signals:
    // The selection changed: Node is the row that became selected (column 0), invalid when
    // rows were only deselected or there is none. Forms connect here once, whatever selection
    // model the view is given later.
    void OnChange(const QModelIndex &Node);

protected:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
};
