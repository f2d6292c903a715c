#include "SelectVolume.h"

#include "ActionButtons.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "TargetListRow.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "entities/Volume.h"
#include "records/TableRegistry.h"
#include "records/Tables.h"

#include <QAction>
#include <algorithm>
#include <QHeaderView>
#include <QKeySequence>
#include <QLocale>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kVolumeRightCode = QStringLiteral("2100");
constexpr int kRightCreate = 1;

ZTable *VolumeTable()
{
    const ZTableDecl *decl = TableDeclByName(QStringLiteral("volumes"));
    return DataBase && decl ? DataBase->GetTable(decl->index) : nullptr;
}

QString Megabytes(int64_t value)
{
    return QStringLiteral("%1 MB").arg(QLocale(QLocale::German).toString(qlonglong(value)));
}

} // namespace

TDlgSelectVolume::TDlgSelectVolume(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgSelectVolume"), parent)
{
    setWindowTitle(QStringLiteral("Volume auswählen"));
    auto *layout = new QVBoxLayout(this);
    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setRootIsDecorated(false);
    List->setHeaderLabels({QStringLiteral("Volume"), QStringLiteral("Kapazität"), QStringLiteral("Frei"), QStringLiteral("Pfad")});
    for (int column : {1, 2})
        List->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    List->setSortingEnabled(true);
    List->setMinimumSize(520, 260);
    layout->addWidget(List);
    Action_NewVolume = new QAction(QStringLiteral("Neues Volume"), this);
    Action_NewVolume->setObjectName(QStringLiteral("Action_NewVolume"));
    Action_NewVolume->setToolTip(QStringLiteral("Einen neues Volume anlegen"));
    Action_NewVolume->setEnabled(HasRight(kVolumeRightCode, kRightCreate));
    Action_OK = new QAction(QStringLiteral("OK"), this);
    Action_OK->setObjectName(QStringLiteral("Action_OK"));
    Action_OK->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Action_Cancel = new QAction(QStringLiteral("Abbrechen"), this);
    Action_Cancel->setObjectName(QStringLiteral("Action_Cancel"));
    Action_Cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(Action_NewVolume, &QAction::triggered, this, &TDlgSelectVolume::NewVolume);
    connect(Action_OK, &QAction::triggered, this, [this] {
        if (!SelectedKey().isEmpty())
            accept();
    });
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    connect(List, &QTreeWidget::itemDoubleClicked, Action_OK, &QAction::trigger);
    auto update = [this] { Action_OK->setEnabled(!SelectedKey().isEmpty()); };
    connect(List, &QTreeWidget::itemSelectionChanged, this, update);
    connect(List, &QTreeWidget::currentItemChanged, this, update);
    Action_OK->setEnabled(false);
    layout->addLayout(NewActionButtonRow(this, {Action_NewVolume, Action_OK, Action_Cancel}));
    if (Config)
        Config->RestoreFormPosition(this);
}

void TDlgSelectVolume::done(int result)
{
    if (Config)
        Config->SaveFormPosition(this);
    TDlgOrvena::done(result);
}

void TDlgSelectVolume::AddVolume(ZVolume &volume)
{
    const int64_t capacity = std::max(0, volume.FieldByID(ZVolume::FieldMaxSize)->AsInteger());
    const int64_t room = capacity > 0 ? capacity - volume.UsedSpace() : 0;
    auto *row = new ZTargetListRow(List, {volume.FieldByID(FieldIdCaption)->AsString(),
                                          capacity > 0 ? Megabytes(capacity) : QString(),
                                          capacity > 0 ? Megabytes(room) : QString(), volume.ResolveVolumePath()});
    row->setData(0, Qt::UserRole, volume.Ukey());
    row->setData(1, Qt::UserRole + 1, qlonglong(capacity));
    row->setData(2, Qt::UserRole + 1, qlonglong(room));
    for (int column : {1, 2})
        row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
}

void TDlgSelectVolume::SortAndSelectFirst()
{
    List->sortByColumn(0, Qt::AscendingOrder);
    if (QTreeWidgetItem *first = List->topLevelItem(0))
        SelectRowOfKey(*List, first->data(0, Qt::UserRole).toString());
}

QString TDlgSelectVolume::SelectedKey() const
{
    return FocusedRowKey(*List);
}

QStringList TDlgSelectVolume::ListedKeys() const
{
    QStringList keys;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        keys.append(List->topLevelItem(i)->data(0, Qt::UserRole).toString());
    return keys;
}

void TDlgSelectVolume::NewVolume()
{
    ZTable *table = VolumeTable();
    if (!table)
        return;
    std::unique_ptr<ZDataRecord> record = table->CreateRecord();
    auto *entry = dynamic_cast<ZEntry *>(record.get());
    if (!entry)
        return;
    record.release();
    std::unique_ptr<ZEntry> volume(entry);
    volume->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    QString key;
    EditEntity(std::move(volume), key);
    if (key.isEmpty())
        return;
    std::unique_ptr<ZDataRecord> saved = table->FindByUkey(key);
    if (auto *newVolume = dynamic_cast<ZVolume *>(saved.get())) {
        AddVolume(*newVolume);
        List->sortByColumn(List->sortColumn(), List->header()->sortIndicatorOrder());
        SelectRowOfKey(*List, key);
    }
    List->setFocus();
}

QString ExecuteSelectVolume()
{
    ZTable *table = VolumeTable();
    if (!table)
        return QString();
    QPointer<TDlgSelectVolume> dialog = TDlgOrvena::create<TDlgSelectVolume>(ActiveOwnerForm());
    const std::unique_ptr<ZResultSet> rows = table->SelectWhere(QStringLiteral("nofilms = '0' and hidden = '0'"), true);
    while (rows->Next())
        if (auto *volume = dynamic_cast<ZVolume *>(rows->Current()); volume && !volume->IsFull())
            dialog->AddVolume(*volume);
    dialog->SortAndSelectFirst();
    const bool ok = dialog->exec() == QDialog::Accepted;
    const QString key = dialog && ok ? dialog->SelectedKey() : QString();
    delete dialog;
    return key;
}
