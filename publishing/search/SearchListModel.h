#pragma once
// The model behind each list of the picture search: a tree of search rows, shown in the columns
// of its kind, sorted by order or caption, with plain and tri-state check boxes.
#include "search/SearchRows.h"

#include <QAbstractItemModel>

#include <functional>

class ZSearchListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum class Kind { Total, Criterion, Check };

    ZSearchListModel(uint8_t searchType, Kind kind, const QString &itemColumn, QObject *parent = nullptr);

    uint8_t SearchType() const { return FSearchType; }
    Kind ListKind() const { return FKind; }
    ZSearchRows &Rows() { return FRows; }
    const ZSearchRows &Rows() const { return FRows; }

    void Clear();
    ZSearchRow *Append(std::unique_ptr<ZSearchRow> row, ZSearchRow *parent = nullptr);
    void Remove(ZSearchRow *row);
    // Sorts every level; the views keep their current and selected rows.
    void Sort();
    void RowChanged(ZSearchRow *row);
    void AllChanged();
    QModelIndex IndexOf(const ZSearchRow *row) const;
    static ZSearchRow *RowOf(const QModelIndex &index);
    // Checks or unchecks the row as a click does, with the group rules.
    void SetChecked(ZSearchRow *row, bool checked);

    // Runs before a check box changes (the dialog drops the list's result row).
    std::function<void()> BeforeCheck;
    // The image of a row's first column; -1 for none.
    std::function<int(const ZSearchRow &)> ImageIndex;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;

    // The text of a cell as the list shows it.
    QString CellText(const ZSearchRow &row, int column) const;
    // CompareNodes: below zero when a sorts before b.
    int CompareRows(const ZSearchRow &a, const ZSearchRow &b) const;

private:
    const ZSearchRows &Siblings(const ZSearchRow *parent) const;
    ZSearchRows &Siblings(ZSearchRow *parent);
    int RowIndex(const ZSearchRow *row) const;
    void SortLevel(ZSearchRows &rows);
    void ApplyCheck(ZSearchRow *row, int state);

    uint8_t FSearchType;
    Kind FKind;
    QStringList FHeaders;
    ZSearchRows FRows;
};
