#pragma once
// The distances between every two of a list of positions, computed when a cell is shown.
#include <QAbstractTableModel>
#include <QSize>
#include <QString>

#include <vector>

struct ZDistancePoint
{
    QString Label;     // film number and position of the picture
    QString Latitude;  // coordinate texts
    QString Longitude;
};

// "%.2n km" of the metres divided by 1000, in the user's number format.
QString FormatDistanceKm(int metres);

// Row and column i stand for point i; the headers carry the labels, the diagonal stays empty.
class ZDistanceModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ZDistanceModel(std::vector<ZDistancePoint> points, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Whole metres between the points of column and row.
    int Metres(int column, int row) const;
    // The cell's text; empty on the diagonal.
    QString CellText(int column, int row) const;

private:
    std::vector<ZDistancePoint> FPoints;
};

// The grid's size with n points and its fixed row and column, each cell one pixel of line
// beside it, and whether it fits below 800 x 600 on each axis (width, height).
struct ZGridFit
{
    int Width = 0;
    int Height = 0;
    bool FitsWidth = false;
    bool FitsHeight = false;
};
ZGridFit FitDistanceGrid(int points, int columnWidth = 80, int rowHeight = 20);
