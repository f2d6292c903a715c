/*
 * Lets the user pick a volume from a sortable list and returns its key. The entry function filters
 * the stored volumes, hands each to the dialog as a row, sorts once and then leaves the modal run
 * and the freeing to RunChoice. Rows hold copied texts, sort numbers and the record key, so the
 * volume objects are not needed once their row is built. A volume created from the dialog goes
 * through the same row building and is selected at once.
 */
#include "SelectVolume.h"

#include "ActionButtons.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "TargetList.h"
#include "entities/Volume.h"
#include "records/ColumnTable.h"
#include "records/Tables.h"

#include <QAction>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kVolumeRightCode = QStringLiteral("2100");
constexpr int kVolumeRightCreate = 1;

// German grouping puts a dot between thousands: 12500 becomes "12.500 MB".
QString Megabytes(int64_t value)
{
    return QStringLiteral("%1 MB").arg(QLocale(QLocale::German).toString(qlonglong(value)));
}

} // namespace

TDlgSelectVolume::TDlgSelectVolume(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgSelectVolume"), parent)
{
    setWindowTitle(QStringLiteral("Volume auswählen"));
    auto *layout = new QVBoxLayout(this);
    List = NewTargetList(this, {QStringLiteral("Volume"), QStringLiteral("Kapazität"), QStringLiteral("Frei"), QStringLiteral("Pfad")},
                         {1, 2});
    layout->addWidget(List);
    const ZChoiceActions actions = NewChoiceActions(this, List, QStringLiteral("Den markierten Film übernehmen"), QStringLiteral("Den Vorgang abbrechen"));
    Action_OK = actions.OK;
    Action_Cancel = actions.Cancel;
    Action_NewVolume = new QAction(QStringLiteral("Neues Volume"), this);
    Action_NewVolume->setObjectName(QStringLiteral("Action_NewVolume"));
    Action_NewVolume->setToolTip(QStringLiteral("Einen neues Volume anlegen"));
    // Without the right the button stays visible but disabled.
    Action_NewVolume->setEnabled(HasRight(kVolumeRightCode, kVolumeRightCreate));
    connect(Action_NewVolume, &QAction::triggered, this, &TDlgSelectVolume::NewVolume);
    layout->addLayout(NewActionButtonRow(this, {Action_NewVolume, Action_OK, Action_Cancel}));
    if (Config)
        Config->RestoreFormPosition(this);
}

// Both accept and reject end here, so the window position is saved whichever way the dialog
// closes.
void TDlgSelectVolume::done(int result)
{
    if (Config)
        Config->SaveFormPosition(this);
    TDlgOrvena::done(result);
}

// A capacity of zero or less counts as none: both size columns stay blank and sort as 0. With a
// capacity of 1000 and 300 used, the row shows "1.000 MB" and "700 MB".
void TDlgSelectVolume::AddVolume(ZVolume &volume)
{
    const int64_t capacity = std::max(0, volume.FieldByID(ZVolume::FieldMaxSize)->AsInteger());
    const int64_t room = capacity > 0 ? capacity - volume.UsedSpace() : 0;
    auto *row = new ZTargetListRow(List, {volume.FieldByID(FieldIdCaption)->AsString(),
                                          capacity > 0 ? Megabytes(capacity) : QString(),
                                          capacity > 0 ? Megabytes(room) : QString(), volume.ResolveVolumePath()});
    row->setData(0, Qt::UserRole, volume.Ukey());
    // The plain numbers drive the sorting; by text, "1.000 MB" would come before "900 MB".
    row->setData(1, Qt::UserRole + 1, qlonglong(capacity));
    row->setData(2, Qt::UserRole + 1, qlonglong(room));
    for (int column : {1, 2})
        row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
}

QString TDlgSelectVolume::SelectedKey() const
{
    return FocusedRowKey(*List);
}

QStringList TDlgSelectVolume::ListedKeys() const
{
    return ListedRowKeys(*List);
}

// The new record was given away to its property dialog, so the saved one is read back by its key.
// The row is added without the IsFull test that the initial listing applies. An empty key means
// nothing was saved and leaves the list as it was.
void TDlgSelectVolume::NewVolume()
{
    ZTable *table = TargetTable("volumes");
    if (!table)
        return;
    const QString key = EditNewRecord(*table, {});
    if (!key.isEmpty()) {
        std::unique_ptr<ZDataRecord> saved = table->FindByUkey(key);
        if (auto *volume = dynamic_cast<ZVolume *>(saved.get())) {
            AddVolume(*volume);
            ResortAndSelect(*List, key);
        }
    }
    List->setFocus();
}

QString ExecuteSelectVolume()
{
    // Checked before the dialog is created, so the early return has nothing to free.
    ZTable *table = TargetTable("volumes");
    if (!table)
        return QString();
    auto *dialog = TDlgOrvena::create<TDlgSelectVolume>(ActiveOwnerForm());
    const std::unique_ptr<ZResultSet> rows = table->SelectWhere(QStringLiteral("nofilms = '0' and hidden = '0'"), true);
    // Fullness is tested on each loaded object, after the query has dropped hidden volumes and
    // those without films.
    while (rows->Next())
        if (auto *volume = dynamic_cast<ZVolume *>(rows->Current()); volume && !volume->IsFull())
            dialog->AddVolume(*volume);
    SortAndSelectFirstRow(*dialog->List);
    // RunChoice deletes the dialog, so the pointer must not be used afterwards.
    return RunChoice(dialog, dialog->List);
}
