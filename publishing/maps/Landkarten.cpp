/*
 * Lists the catalogue's map records and lets the user import calibration files as new records or
 * delete selected ones. An import reads the file, computes the map's edges, commits a new record
 * and only then hands it to the list. Each list item owns its record, so removing an item frees
 * the record with it. ExecuteMapImport is the way in: it makes sure of a map folder, fills the
 * list and leaves the run and the freeing of the dialog to RunMapDialog.
 */
#include "maps/Landkarten.h"

#include "DlgSindSieSicher.h"
#include "Format.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "IniFile.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "SelectFile.h"
#include "database/DataBase.h"
#include "entities/Geo.h"
#include "fields/Fields.h"
#include "maps/MapFile.h"
#include "maps/MapForms.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"
#include "entities/EntrySupport.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using columndata::tLandkarten;

const QString kMapMask = QStringLiteral("*.omap;");

// The list's item owns the map record it shows.
class ZMapItem : public QTreeWidgetItem
{
public:
    // The texts are taken from the record once, here, so a later change to the record does not
    // show in the list. The order north, south, west, east must match the header labels set in the
    // dialog's constructor.
    explicit ZMapItem(std::unique_ptr<ZDataRecord> map) : FMap(std::move(map))
    {
        setText(0, FMap->FieldByID(FieldIdCaption)->AsString());
        setText(1, FMap->FieldByID(ZLandkarte::FieldMaxLatitude)->AsDisplayText());
        setText(2, FMap->FieldByID(ZLandkarte::FieldMinLatitude)->AsDisplayText());
        setText(3, FMap->FieldByID(ZLandkarte::FieldMinLongitude)->AsDisplayText());
        setText(4, FMap->FieldByID(ZLandkarte::FieldMaxLongitude)->AsDisplayText());
    }
    ZDataRecord *Map() const { return FMap.get(); }
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // Compares the captions whatever column the tree is sorted by, in the order of the user's
        // locale.
        return QString::localeAwareCompare(text(0), other.text(0)) < 0;
    }

private:
    std::unique_ptr<ZDataRecord> FMap;
};

void SetShifted(ZDataRecord &map, uint32_t fieldId, double shifted, bool latitude)
{
    // The shifted setters belong to ZCoordField, hence the cast; a field of another type, or none,
    // is left as it is.
    auto *field = dynamic_cast<ZCoordField *>(map.FieldByID(fieldId));
    if (!field)
        return;
    if (latitude)
        field->SetShiftedLatitude(shifted);
    else
        field->SetShiftedLongitude(shifted);
}

} // namespace

TDlgLandkarten::TDlgLandkarten(const QString &mapsDir, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgLandkarten"), parent), FMapsDir(mapsDir)
{
    setWindowTitle(QStringLiteral("Landkarten"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager"));
    Action_Importieren = NewFormAction(this, "Action_Importieren", QStringLiteral("Importieren"),
                                       QStringLiteral("Landkarte importieren"), {QKeySequence(Qt::CTRL | Qt::Key_I)},
                                       [this] { Action_ImportierenExecute(); });
    Action_Remove = NewFormAction(this, "Action_Remove", QStringLiteral("Entfernen"),
                                  QStringLiteral("Landkarte aus Datenbank entfernen"), {QKeySequence(Qt::CTRL | Qt::Key_E)},
                                  [this] { Action_RemoveExecute(); });
    Action_Close = NewFormAction(this, "Action_Close", QStringLiteral("Schließen"), QStringLiteral("Das Fenster schließen"),
                                 {QKeySequence(Qt::Key_Escape)}, [this] { close(); });
    bar->addAction(Action_Importieren);
    bar->addAction(Action_Remove);
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    bar->addAction(Action_Close);
    layout->addWidget(bar);

    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setHeaderLabels({QStringLiteral("Landkarte"), QStringLiteral("Norden"), QStringLiteral("Süden"),
                               QStringLiteral("Westen"), QStringLiteral("Osten")});
    ListView->header()->resizeSection(0, 200);
    // Starts at 1 because the caption column keeps its own width of 200, set just above.
    for (int column = 1; column < ListView->columnCount(); ++column)
        ListView->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    layout->addWidget(ListView, 1);
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, &TDlgLandkarten::SelectionChanged);
    // Nothing has been selected yet, so no signal has come; this call puts the remove action into
    // its disabled starting state.
    SelectionChanged();
    resize(760, 420);
    // Comes after resize, so that the default size cannot overwrite what is restored.
    if (Config)
        Config->RestoreFormPosition(this);
}

void TDlgLandkarten::AddItem(std::unique_ptr<ZDataRecord> map)
{
    // The tree takes ownership of the item, and the item that of the record. New items go to the
    // end, so callers sort when they are done adding.
    ListView->addTopLevelItem(new ZMapItem(std::move(map)));
}

void TDlgLandkarten::FillList()
{
    // Deletes the old items together with their records; pointers got earlier from RowRecord are
    // invalid from here on.
    ListView->clear();
    if (!DataBase)
        return;
    std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tLandkarten)->SelectAll(false);
    rows->Reset();
    while (rows->Next())
        AddItem(std::unique_ptr<ZDataRecord>(rows->Current()));
    ListView->sortItems(0, Qt::AscendingOrder);
    // topLevelItem gives null for an empty list, in which case nothing is selected.
    if (QTreeWidgetItem *first = ListView->topLevelItem(0)) {
        ListView->setCurrentItem(first);
        first->setSelected(true);
    }
}

ZDataRecord *TDlgLandkarten::RowRecord(int row) const
{
    // The cast holds because AddItem puts nothing but ZMapItem objects into the tree. The item
    // keeps ownership, so the returned pointer lives only as long as the row does.
    auto *item = static_cast<ZMapItem *>(ListView->topLevelItem(row));
    return item ? item->Map() : nullptr;
}

void TDlgLandkarten::SelectionChanged()
{
    Action_Remove->setEnabled(!ListView->selectedItems().isEmpty());
}

bool TDlgLandkarten::ImportMapFile(const QString &fileName)
{
    const ZIniFile ini(QDir(FMapsDir).filePath(fileName));
    ZMapFileFault fault;
    const ZMapCalibration calibration = ReadMapCalibration(ini, &fault);
    // Tested before the edges are computed: a faulty number has been read as 0 and would otherwise
    // be reported as a missing picture size or the like, not as the value that caused it.
    if (fault.IsSet()) {
        ShowMapFileFault(fileName, fault);
        return false;
    }
    ZMapEdges edges;
    int refusal = 0;
    // For a file that did not load, ComputeMapEdges is skipped and refusal stays 0, so the message
    // falls back to the text for a missing reference.
    if (!ini.Loaded() || !ComputeMapEdges(calibration, edges, refusal)) {
        ShowErrorMessage(FormatText(GetLangText(refusal ? refusal : kMapReferenceMissingText), {fileName}));
        return false;
    }
    std::unique_ptr<ZDataRecord> map = DataBase->GetTable(tLandkarten)->CreateRecord();
    map->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    map->FieldByID(FieldIdCaption)->SetAsString(calibration.Caption);
    map->FieldByID(ZLandkarte::FieldGraphic)->SetAsString(calibration.FileName);
    SetShifted(*map, ZLandkarte::FieldMinLatitude, edges.MinLatitude, true);
    SetShifted(*map, ZLandkarte::FieldMaxLatitude, edges.MaxLatitude, true);
    SetShifted(*map, ZLandkarte::FieldMinLongitude, edges.MinLongitude, false);
    SetShifted(*map, ZLandkarte::FieldMaxLongitude, edges.MaxLongitude, false);
    map->FieldByID(ZLandkarte::FieldPixPerDegree)->SetAsInteger(edges.PixPerDegree);
    // The insert stands in a transaction of its own. If it throws, the rollback runs, the
    // exception goes on to the caller and AddItem is not reached, so the list gains no row that
    // was not committed.
    DataBase->BeginTransaction();
    try {
        map->InsertRecord();
        DataBase->CommitTransaction();
    } catch (...) {
        DataBase->RollbackTransaction();
        throw;
    }
    AddItem(std::move(map));
    return true;
}

void TDlgLandkarten::Action_ImportierenExecute()
{
    QStringList names;
    if (!ChooseFilesInFolder(FMapsDir, kMapMask, names))
        return;
    // A refused file is reported and the others are still imported.
    for (const QString &name : names)
        ImportMapFile(name);
    // One sort after the loop is enough, since ImportMapFile only appends.
    ListView->sortItems(0, Qt::AscendingOrder);
}

void TDlgLandkarten::Action_RemoveExecute()
{
    // The selection is tested first, so that the question is not asked when there is nothing to
    // remove.
    if (ListView->selectedItems().isEmpty() || !ConfirmAction(QStringLiteral("MAP_DELETE")))
        return;
    // The loop head has no increment because deleting an item moves the next one into its row.
    // With A and B of A, B, C selected, row 0 deletes A, then B, then finds C there and steps on
    // to row 1, which ends the loop.
    for (int row = 0; row < ListView->topLevelItemCount();) {
        auto *item = static_cast<ZMapItem *>(ListView->topLevelItem(row));
        if (!item->isSelected()) {
            ++row;
            continue;
        }
        {
            // Each map is deleted and committed by itself, and its item goes only afterwards; an
            // exception on the way leaves the item of that map in the list.
            entrysupport::ZWriteLevel level(*DataBase);
            item->Map()->DeleteRecord();
            level.Commit();
        }
        // Deleting the item also takes it out of the tree and frees its record.
        delete item;
    }
    SelectionChanged();
}

void ExecuteMapImport()
{
    const QString mapsDir = MapFolderOrWarn();
    // The folder is empty as well when no catalogue is open, so the dialog is not created without
    // DataBase, which ImportMapFile uses untested.
    if (mapsDir.isEmpty())
        return;
    auto *dialog = TDlgOrvena::create<TDlgLandkarten>(mapsDir, ActiveOwnerForm());
    dialog->FillList();
    // Frees the dialog, so the pointer must not be used after this call.
    RunMapDialog(dialog);
}
