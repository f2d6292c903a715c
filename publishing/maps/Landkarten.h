#pragma once
// The map list (TDlgLandkarten, "Landkarten"): the catalogue's maps, calibration files of the
// map folder imported as new rows, rows removed.
#include "OrvenaBaseDialog.h"

class QAction;
class QTreeWidget;
class ZDataRecord;

class TDlgLandkarten : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgLandkarten(const QString &mapsDir, QWidget *parent = nullptr);

    QTreeWidget *ListView = nullptr;
    QAction *Action_Importieren = nullptr;
    QAction *Action_Remove = nullptr;
    QAction *Action_Close = nullptr;

    // Every row of landkarten, sorted by caption, the first selected.
    void FillList();
    // Reads one calibration file of the map folder and inserts its row; false, with the
    // message shown, for a file that gives no finite scale.
    bool ImportMapFile(const QString &fileName);
    // The record of the list's row.
    ZDataRecord *RowRecord(int row) const;

    void Action_ImportierenExecute();
    void Action_RemoveExecute();

private:
    void AddItem(std::unique_ptr<ZDataRecord> map);
    void SelectionChanged();

    QString FMapsDir;
};

void ExecuteMapImport();
