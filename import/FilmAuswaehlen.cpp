/*
 * Builds and runs the dialog in which the user picks a film, and returns the key of the chosen
 * one. Both Execute functions end in Choose, which hands the dialog its volume limits, reads the
 * films table, filters the rows and starts the modal choice. SetTargets has to come before the
 * first row, because AddFilmRecord tests each film against the stored candidates. A film created
 * from within the dialog passes through the same AddFilmRecord, so existing and new films get
 * identical rows and the same volume check.
 */
#include "FilmAuswaehlen.h"

#include "ActionButtons.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "TargetList.h"
#include "database/DataBase.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "records/ColumnTable.h"
#include "records/Tables.h"

#include <QAction>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kFilmRightCode = QStringLiteral("0100");
constexpr int kForeignVolumeText = 627;

// Free positions, followed by the room left on the volume when that has a size limit. With
// capacity 100, 36 pictures, a limit of 5000 and 1200 used, the text is "64 (3.800 MB)"; without a
// volume or limit it is "64".
QString FreeText(ZFilm &film, ZVolume *volume)
{
    const int free = film.Capacity() - film.FieldByID(ZFilm::FieldBilder)->AsInteger();
    if (volume && volume->FieldByID(ZVolume::FieldMaxSize)->AsInteger() > 0) {
        const qint64 room = volume->FieldByID(ZVolume::FieldMaxSize)->AsInteger() - volume->UsedSpace();
        return QStringLiteral("%1 (%2 MB)").arg(free).arg(QLocale(QLocale::German).toString(room));
    }
    return QString::number(free);
}

// An empty condition reads the whole table; otherwise values fill its placeholders. A missing
// table gives the same empty key as a cancelled choice.
QString Choose(int minimumFree, const QString &condition, const QVariantList &values,
               const std::function<bool(ZFilm &)> &listed, const std::function<void(TDlgFilmAuswaehlen &)> &targets)
{
    ZTable *table = TargetTable("filme");
    if (!table)
        return QString();
    auto *dialog = TDlgOrvena::create<TDlgFilmAuswaehlen>(ActiveOwnerForm());
    targets(*dialog);
    const std::unique_ptr<ZResultSet> rows = condition.isEmpty() ? table->SelectAll(true)
                                                                 : table->SelectWhere(condition, true, values);
    // A minimumFree of 0 or less turns the space test off. The listed filter runs before
    // AddFilmRecord, which would otherwise show its warning once for every film on a foreign
    // volume.
    while (rows->Next()) {
        auto *film = dynamic_cast<ZFilm *>(rows->Current());
        if (film && listed(*film) && (minimumFree <= 0 || film->FreePositionCount() >= minimumFree))
            dialog->AddFilmRecord(*film);
    }
    SortAndSelectFirstRow(*dialog->List);
    return RunChoice(dialog, dialog->List);
}

} // namespace

TDlgFilmAuswaehlen::TDlgFilmAuswaehlen(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgFilmAuswaehlen"), parent)
{
    setWindowTitle(QStringLiteral("Film auswählen"));
    auto *layout = new QVBoxLayout(this);
    List = NewTargetList(this, {QStringLiteral("Nummer"), QStringLiteral("Film"), QStringLiteral("Volume"), QStringLiteral("Frei")},
                         {3});
    layout->addWidget(List);
    const ZChoiceActions actions =
        NewChoiceActions(this, List, QStringLiteral("Den markierten Film übernehmen"), QStringLiteral("Den Vorgang abbrechen"));
    Action_OK = actions.OK;
    Action_Cancel = actions.Cancel;
    Action_NewFilm = new QAction(QStringLiteral("Neuer Film"), this);
    Action_NewFilm->setObjectName(QStringLiteral("Action_NewFilm"));
    Action_NewFilm->setToolTip(QStringLiteral("Einen neuen Film anlegen"));
    // A disabled action does not trigger, which keeps NewFilm from users without the create right.
    Action_NewFilm->setEnabled(HasRight(kFilmRightCode, kRightCreate));
    connect(Action_NewFilm, &QAction::triggered, this, &TDlgFilmAuswaehlen::NewFilm);
    layout->addLayout(NewActionButtonRow(this, {Action_NewFilm, Action_OK, Action_Cancel}));
}

void TDlgFilmAuswaehlen::AddFilm(const QString &key, int number, const QString &caption, const QString &volume,
                                 const QString &freeText, int free)
{
    auto *row = new ZTargetListRow(List, {QString::number(number), caption, volume, freeText});
    row->setData(0, Qt::UserRole, key);
    row->setData(0, Qt::UserRole + 1, number);
    // The column's text may carry the volume's room as well, so the bare count is kept beside it
    // as a number.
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
    // A film without a volume passes even when candidates were given.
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
    ZTable *table = TargetTable("filme");
    if (!table)
        return;
    // The volume is only preset when SetTargets received one; otherwise the field keeps what the
    // new record has.
    const QString key = EditNewRecord(*table, [this](ZEntry &film) {
        if (!FVolumeKey.isEmpty())
            film.FieldByID(ZFilm::FieldVolume)->LoadStorageText(FVolumeKey);
    });
    if (!key.isEmpty()) {
        DataBase->ClearFilmCache();
        std::unique_ptr<ZDataRecord> saved = table->FindByUkey(key);
        // A film refused here has already been saved: it stays in the database and is merely not
        // listed or selected.
        if (auto *film = dynamic_cast<ZFilm *>(saved.get()); film && AddFilmRecord(*film))
            ResortAndSelect(*List, key);
    }
    List->setFocus();
}

QString TDlgFilmAuswaehlen::SelectedKey() const
{
    return FocusedRowKey(*List);
}

QStringList TDlgFilmAuswaehlen::ListedKeys() const
{
    return ListedRowKeys(*List);
}

QString ExecuteChooseFilm(int minimumFree, const QStringList &volumeCandidates, bool candidatesGiven)
{
    // An empty list with candidatesGiven false lists every film; with true, only films without a
    // volume. A filled list restricts the choice whatever the flag says.
    const bool noCandidates = !candidatesGiven && volumeCandidates.isEmpty();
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
    // With no candidates given, AddFilmRecord accepts a new film on whatever volume it was saved
    // with.
    const auto targets = [&](TDlgFilmAuswaehlen &dialog) { dialog.SetTargets(volumeKey, {}, false); };
    if (volumeKey.isEmpty())
        return Choose(minimumFree, QStringLiteral("noimport = '0'"), {}, all, targets);
    return Choose(minimumFree, QStringLiteral("volume = ? and noimport = '0'"), {volumeKey}, all, targets);
}
