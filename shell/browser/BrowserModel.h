#pragma once
// The rows of the picture browser, shown by its thumbnail grid and its detail list alike: one
// row per listed picture, one column per entry of BrowserColumns. The grid shows column 0 and
// paints the cell itself (ZThumbDelegate).
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class ZBild;

// A detail column: its type (1 to 46), title and alignment as the picture entity gives them.
struct ZBrowserColumn
{
    int Type = 0;
    QString Title;
    bool RightAligned = false;
};

struct ZBrowserRow
{
    std::shared_ptr<ZBild> Picture;
    // The row's place in the thumbnail grid as of its last build.
    int32_t ThumbIndex = -1;
};

class ZBrowserModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The column type (1 to 46) of a header section.
    static constexpr int ColumnTypeRole = Qt::UserRole + 2;

    explicit ZBrowserModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    // A bulk update: the views are told once, at EndReset.
    void BeginReset();
    void EndReset();
    bool Resetting() const { return FResetDepth > 0; }

    // Outside a bulk update each of these tells the views itself.
    void Append(std::shared_ptr<ZBild> picture);
    void Clear();
    void RemoveRow(int row);

    int Count() const { return static_cast<int>(FRows.size()); }
    const ZBrowserRow &Row(int row) const { return FRows[static_cast<size_t>(row)]; }
    ZBrowserRow &Row(int row) { return FRows[static_cast<size_t>(row)]; }
    std::shared_ptr<ZBild> Picture(int row) const;
    // The rows whose picture has the key, in list order.
    QVector<int> RowsWithKey(const QString &key) const;
    // The first of them, -1 without one. A listed picture builds its key field when first
    // asked: the first picture of a listing is found without building every row's.
    int FirstRowWithKey(const QString &key) const;

    // The columns shown; setting them tells the views.
    void SetColumns(const QVector<ZBrowserColumn> &columns);
    const QVector<ZBrowserColumn> &Columns() const { return FColumns; }
    // 0 outside the columns.
    int ColumnType(int column) const;

    // Sorts stably by ComparePictures; each row's keys are made once, as numbers where they can be.
    void Sort();
    // The row's cells changed (all columns).
    void RowChanged(int row);

    // The picture of the first column in the detail list.
    void SetListIcon(const QIcon &icon) { FListIcon = icon; }

    // The thumbnail cell colour of the picture: its quality's colour, silver without one. Each
    // quality is read once per listing.
    QColor ThumbColor(const ZBild &picture) const;
    void ForgetThumbColors() { FQualityColors.clear(); }

private:
    std::vector<ZBrowserRow> FRows;
    QVector<ZBrowserColumn> FColumns;
    QIcon FListIcon;
    int FResetDepth = 0;
    mutable QHash<QString, QColor> FQualityColors;
};

// The colour code of the framework (0x00BBGGRR) as a colour.
QColor ColorFromColorCode(int64_t code);
