#pragma once
// The distance table (TDlgBerechneEntfernungen, "Entfernungstabelle"): the distances between
// every two of the given pictures in a square grid.
#include "OrvenaBaseDialog.h"

#include <memory>
#include <vector>

class QAction;
class QStatusBar;
class QTableView;
class ZBild;
class ZDistanceModel;

class TDlgBerechneEntfernungen : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgBerechneEntfernungen(QWidget *parent = nullptr);

    QTableView *StringGrid = nullptr;
    QStatusBar *StatusBar = nullptr;
    QAction *Action_Close = nullptr;

    // The grid's model over the pictures' positions; the pictures stay the caller's.
    void FillDistanceTable(const std::vector<std::shared_ptr<ZBild>> &pictures);
    void FillDistanceTable(std::vector<struct ZDistancePoint> points);
    // Fits the window to the grid on each axis where the grid stays below 800 x 600.
    void FitToGrid();
    ZDistanceModel *Model() const { return FModel; }

private:
    ZDistanceModel *FModel = nullptr;
};

void ExecuteDistanceTable(const std::vector<std::shared_ptr<ZBild>> &pictures);
