#include "FilmAuswaehlen.h"

#include "ActionButtons.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "database/CustomisingLoad.h"
#include "OrvenaBaseDialog.h"
#include "database/DataBase.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "records/TableRegistry.h"
#include "records/Tables.h"
#include "ObjectTypes.h"

#include <QAction>
#include <QHeaderView>
#include <QKeySequence>
#include <QLocale>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "TargetListRow.h"

namespace {

const QString kFilmRightCode = QStringLiteral("0100");
constexpr int kRightCreate = 1;
constexpr int kForeignVolumeText = 627;

ZTable *FilmTable()
{
    const ZTableDecl *decl = TableDeclByName(QStringLiteral("filme"));
    return DataBase && decl ? DataBase->GetTable(decl->index) : nullptr;
}

QString FreeText(ZFilm &film, ZVolume *volume)
{
    const int free = film.Capacity() - film.FieldByID(ZFilm::FieldBilder)->AsInteger();
    if (volume && volume->FieldByID(ZVolume::FieldMaxSize)->AsInteger() > 0) {
        const qint64 room = volume->FieldByID(ZVolume::FieldMaxSize)->AsInteger() - volume->UsedSpace();
        return QStringLiteral("%1 (%2 MB)").arg(free).arg(QLocale(QLocale::German).toString(room));
    }
    return QString::number(free);
}

QString Choose(int minimumFree, const QString &condition, const QVariantList &values,
               const std::function<bool(ZFilm &)> &listed, const std::function<void(TDlgFilmAuswaehlen &)> &targets)
{
    ZTable *table = FilmTable();
    if (!table)
        return QString();
    QPointer<TDlgFilmAuswaehlen> dialog = TDlgOrvena::create<TDlgFilmAuswaehlen>(ActiveOwnerForm());
    targets(*dialog);
    const std::unique_ptr<ZResultSet> rows = condition.isEmpty() ? table->SelectAll(true)
                                                                 : table->SelectWhere(condition, true, values);
    while (rows->Next()) {
        auto *film = dynamic_cast<ZFilm *>(rows->Current());
        if (film && listed(*film) && (minimumFree <= 0 || film->FreePositionCount() >= minimumFree))
            dialog->AddFilmRecord(*film);
    }
    dialog->SortAndSelectFirst();
    const bool ok = dialog->exec() == QDialog::Accepted;
    const QString key = dialog && ok ? dialog->SelectedKey() : QString();
    delete dialog;
    return key;
}

} // namespace

TDlgFilmAuswaehlen::TDlgFilmAuswaehlen(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgFilmAuswaehlen"), parent)
{
    setWindowTitle(QStringLiteral("Film auswählen"));
    auto *layout = new QVBoxLayout(this);
    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setRootIsDecorated(false);
    List->setHeaderLabels({QStringLiteral("Nummer"), QStringLiteral("Film"), QStringLiteral("Volume"), QStringLiteral("Frei")});
    List->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    List->setSortingEnabled(true);
    List->setMinimumSize(460, 260);
    layout->addWidget(List);
    Action_OK = new QAction(QStringLiteral("OK"), this);
    Action_OK->setObjectName(QStringLiteral("Action_OK"));
    Action_OK->setToolTip(QStringLiteral("Den markierten Film übernehmen"));
    Action_OK->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Action_Cancel = new QAction(QStringLiteral("Abbrechen"), this);
    Action_Cancel->setObjectName(QStringLiteral("Action_Cancel"));
    Action_Cancel->setToolTip(QStringLiteral("Den Vorgang abbrechen"));
    Action_Cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(Action_OK, &QAction::triggered, this, [this] {
        if (!SelectedKey().isEmpty())
            accept();
    });
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    Action_NewFilm = new QAction(QStringLiteral("Neuer Film"), this);
    Action_NewFilm->setObjectName(QStringLiteral("Action_NewFilm"));
    Action_NewFilm->setToolTip(QStringLiteral("Einen neuen Film anlegen"));
    Action_NewFilm->setEnabled(HasRight(kFilmRightCode, kRightCreate));
    connect(Action_NewFilm, &QAction::triggered, this, &TDlgFilmAuswaehlen::NewFilm);
    connect(List, &QTreeWidget::itemDoubleClicked, Action_OK, &QAction::trigger);
    auto update = [this] { Action_OK->setEnabled(!SelectedKey().isEmpty()); };
    connect(List, &QTreeWidget::itemSelectionChanged, this, update);
    connect(List, &QTreeWidget::currentItemChanged, this, update);
    Action_OK->setEnabled(false);
    layout->addLayout(NewActionButtonRow(this, {Action_NewFilm, Action_OK, Action_Cancel}));
}


void TDlgFilmAuswaehlen::AddFilm(const QString &key, int number, const QString &caption, const QString &volume,
                                 const QString &freeText, int free)
{
    auto *row = new ZTargetListRow(List, {QString::number(number), caption, volume, freeText});
    row->setData(0, Qt::UserRole, key);
    row->setData(0, Qt::UserRole + 1, number);
    row->setData(3, Qt::UserRole + 1, free);
    row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
}

void TDlgFilmAuswaehlen::SetTargets(const QString &volumeKey, const QStringList &candidates, bool candidatesGiven)
{
    FVolumeKey = volumeKey;
    FCandidates = candidates;
    FCandidatesGiven = candidatesGiven;
}

bool TDlgFilmAuswaehlen::AddFilmRecord(ZFilm &film)
{
    const std::unique_ptr<ZVolume> volume = film.GetVolume();
    const QString volumeKey = film.FieldByID(ZFilm::FieldVolume)->AsString();
    if (volume && FCandidatesGiven && !FCandidates.contains(volumeKey)) {
        ShowLangWarning(kForeignVolumeText);
        return false;
    }
    AddFilm(film.Ukey(), film.FieldByID(ZFilm::FieldNummer)->AsInteger(), film.FieldByID(FieldIdCaption)->AsString(),
            volume ? volume->FieldByID(FieldIdCaption)->AsString() : QString(), FreeText(film, volume.get()),
            film.Capacity() - film.FieldByID(ZFilm::FieldBilder)->AsInteger());
    return true;
}

void TDlgFilmAuswaehlen::NewFilm()
{
    ZTable *table = FilmTable();
    if (!table)
        return;
    std::unique_ptr<ZDataRecord> record = table->CreateRecord();
    auto *entry = dynamic_cast<ZEntry *>(record.get());
    if (!entry)
        return;
    record.release();
    std::unique_ptr<ZEntry> film(entry);
    film->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    if (!FVolumeKey.isEmpty())
        film->FieldByID(ZFilm::FieldVolume)->LoadStorageText(FVolumeKey);
    QString key;
    EditEntity(std::move(film), key);
    if (!key.isEmpty()) {
        DataBase->ClearFilmCache();
        std::unique_ptr<ZDataRecord> saved = table->FindByUkey(key);
        if (auto *newFilm = dynamic_cast<ZFilm *>(saved.get()); newFilm && AddFilmRecord(*newFilm)) {
            List->sortByColumn(List->sortColumn(), List->header()->sortIndicatorOrder());
            SelectRowOfKey(*List, key);
        }
    }
    List->setFocus();
}

void TDlgFilmAuswaehlen::SortAndSelectFirst()
{
    List->sortByColumn(0, Qt::AscendingOrder);
    if (QTreeWidgetItem *first = List->topLevelItem(0)) {
        List->setCurrentItem(first);
        first->setSelected(true);
    }
}

QString TDlgFilmAuswaehlen::SelectedKey() const
{
    return FocusedRowKey(*List);
}

QStringList TDlgFilmAuswaehlen::ListedKeys() const
{
    QStringList keys;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        keys.append(List->topLevelItem(i)->data(0, Qt::UserRole).toString());
    return keys;
}

QString ExecuteChooseFilm(int minimumFree, const QStringList &volumeCandidates)
{
    const bool noCandidates = volumeCandidates.isEmpty();
    return Choose(
        minimumFree, QString(), {},
        [&](ZFilm &film) {
            const QString volume = film.FieldByID(ZFilm::FieldVolume)->AsString();
            return noCandidates || !IsRecordKey(volume) || volumeCandidates.contains(volume);
        },
        [&](TDlgFilmAuswaehlen &dialog) { dialog.SetTargets(QString(), volumeCandidates, !noCandidates); });
}

QString ExecuteChooseFilmOnVolume(int minimumFree, const QString &volumeKey)
{
    const auto all = [](ZFilm &) { return true; };
    const auto targets = [&](TDlgFilmAuswaehlen &dialog) { dialog.SetTargets(volumeKey, {}, false); };
    if (volumeKey.isEmpty())
        return Choose(minimumFree, QStringLiteral("noimport = '0'"), {}, all, targets);
    return Choose(minimumFree, QStringLiteral("volume = ? and noimport = '0'"), {volumeKey}, all, targets);
}
