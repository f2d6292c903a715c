/*
 * Serves a square table of the distances between points. A cell request runs from data through
 * CellText to Metres, which works the distance out anew from the two coordinate texts; nothing is
 * cached. The points are set in the constructor and not changed afterwards, so the model sends no
 * change signals.
 */
#include "DistanceTable.h"

#include "Format.h"
#include "Tools.h"

QString FormatDistanceKm(int metres)
{
    return FormatText(QStringLiteral("%.2n km"), {metres / 1000.0});
}

ZDistanceModel::ZDistanceModel(std::vector<ZDistancePoint> points, QObject *parent)
    : QAbstractTableModel(parent), FPoints(std::move(points))
{
}

int ZDistanceModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children; columnCount relies on this too.
    return parent.isValid() ? 0 : static_cast<int>(FPoints.size());
}

int ZDistanceModel::columnCount(const QModelIndex &parent) const
{
    return rowCount(parent);
}

int ZDistanceModel::Metres(int column, int row) const
{
    const ZDistancePoint &a = FPoints.at(static_cast<size_t>(column));
    const ZDistancePoint &b = FPoints.at(static_cast<size_t>(row));
    return CalcDistance(a.Latitude, a.Longitude, b.Latitude, b.Longitude);
}

QString ZDistanceModel::CellText(int column, int row) const
{
    if (column == row)
        return QString();
    return FormatDistanceKm(Metres(column, row));
}

QVariant ZDistanceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return CellText(index.column(), index.row());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

QVariant ZDistanceModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section < 0 || section >= static_cast<int>(FPoints.size()))
        return {};
    if (role == Qt::DisplayRole)
        return FPoints[static_cast<size_t>(section)].Label;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

ZGridFit FitDistanceGrid(int points, int columnWidth, int rowHeight)
{
    ZGridFit fit;
    // One more than the points, for the fixed row or column. With 9 points and the default sizes
    // the width is 4 + 10 * 81 = 814, too wide, and the height 4 + 10 * 21 = 214, which fits.
    const int cells = points + 1;
    fit.Width = 4 + cells * (columnWidth + 1);
    fit.Height = 4 + cells * (rowHeight + 1);
    fit.FitsWidth = fit.Width < 800;
    fit.FitsHeight = fit.Height < 600;
    return fit;
}
