/*
 * Lets the user choose a slide tray and fill its slots with pictures from films, topics,
 * favourites or other trays. LoadTray must succeed first: it sets the tray record and makes one
 * row for each slot, row 0 standing for slot 1. The chosen kind of source fills the combo box, a
 * source chosen there fills the candidates, and the slot actions move pictures between rows. The
 * first item of a row owns its picture, so taking, showing and removing rows also decides how long
 * records live. Changes are written at once in the caller's transaction, which the close question
 * can roll back.
 */
#include "tools/Diamagazin.h"

#include "framework/ChoiceList.h"
#include "framework/Eigenschaften.h"
#include "framework/NamedWidgets.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Diamagazine.h"
#include "entities/EntrySupport.h"
#include "entities/Stammdaten.h"
#include "fields/Fields.h"
#include "imaging/Bitmap.h"
#include "records/ColumnTable.h"
#include "records/RecordLock.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using columndata::tBilder;
using columndata::tDiamagazine;
using columndata::tFavoriten;
using columndata::tFilme;
using columndata::tThemen;

namespace {

constexpr int kNoFillableTrayText = 86;
constexpr int kReplaceSlideText = 87;
constexpr int kDiscardFillingText = 381;
constexpr int kPreviewSize = 220;

// A slot or a candidate: the first column's item owns the picture shown in the row (none for a
// free slot).
class ZPictureRowItem : public QStandardItem
{
public:
    explicit ZPictureRowItem(const QString &text) : QStandardItem(text) { setEditable(false); }
    std::unique_ptr<ZBild> Picture;
};

// A source record shown under a text of its own (a film's number, a topic's path).
class ZSourceItem : public ZRecordItem
{
public:
    ZSourceItem(std::unique_ptr<ZDataRecord> record, const QString &text) : ZRecordItem(std::move(record)), FText(text) {}
    QString ItemText() const override { return FText; }

private:
    QString FText;
};

QStandardItem *TextItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// The cast holds because column 0 of both models is filled with ZPictureRowItem alone. A row out
// of range gives nullptr, so callers may pass the -1 of SelectedRow without a check.
ZPictureRowItem *RowItem(QStandardItemModel *model, int row)
{
    return row >= 0 && row < model->rowCount() ? static_cast<ZPictureRowItem *>(model->item(row, 0)) : nullptr;
}

// Takes the record over in any case: one that is not a picture is freed on return, and nullptr
// comes back.
std::unique_ptr<ZBild> AsPicture(std::unique_ptr<ZDataRecord> record)
{
    if (!dynamic_cast<ZBild *>(record.get()))
        return nullptr;
    return std::unique_ptr<ZBild>(static_cast<ZBild *>(record.release()));
}

std::unique_ptr<ZBild> ReadPicture(const QString &key)
{
    return AsPicture(DataBase->GetTable(tBilder)->FindByUkey(key));
}

// Gives -1 when no row is selected, which the other methods accept as no slot or no candidate.
int SelectedRow(const TOrvenaListView *list)
{
    const QModelIndexList rows = list->selectionModel() ? list->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SelectRow(TOrvenaListView *list, int row)
{
    QAbstractItemModel *model = list->model();
    // A row outside the list clears the selection, so asking for row 0 of an empty list is
    // allowed.
    if (row < 0 || row >= model->rowCount()) {
        list->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model->index(row, 0);
    list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->setCurrentIndex(index);
    list->scrollTo(index);
}

} // namespace

// ---- the tray choice ----

TDlgDiamagazinAuswaehlen::TDlgDiamagazinAuswaehlen(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgDiamagazinAuswaehlen"), parent)
{
    setWindowTitle(QStringLiteral("Diamagazin auswählen"));
    auto *layout = new QVBoxLayout(this);
    // Triggering a checkable action toggles it before the handler runs, so isChecked already gives
    // the new state.
    Action_BestueckbareOnly = NewFormAction(this, "Action_BestueckbareOnly", QStringLiteral("Nur Bestückbare"), {}, {},
                                            [this] { Action_BestueckbareOnlyExecute(Action_BestueckbareOnly->isChecked()); });
    Action_BestueckbareOnly->setCheckable(true);
    Action_Okay = NewFormAction(this, "Action_Okay", QStringLiteral("OK"), {},
                                {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this] { accept(); });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), {}, {QKeySequence(Qt::Key_Escape)},
                                  [this] { done(QDialog::Rejected); });
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager"));
    bar->setMovable(false);
    bar->addWidget(NewActionButton(bar, Action_BestueckbareOnly));
    layout->addWidget(bar);

    FModel = new QStandardItemModel(0, 2, this);
    FModel->setHorizontalHeaderLabels({QStringLiteral("Nummer"), QStringLiteral("Bezeichnung")});
    ListView = NewSelectList(this, QStringLiteral("ListView"), FModel);
    layout->addWidget(ListView);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(NewActionButton(this, Action_Okay));
    buttons->addWidget(NewActionButton(this, Action_Cancel));
    layout->addLayout(buttons);
    resize(380, 340);

    connect(ListView, &TOrvenaListView::OnChange, this,
            [this](const QModelIndex &row) { Action_Okay->setEnabled(row.isValid()); });
    // A double click accepts only where the OK button would.
    connect(ListView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &row) {
        if (row.isValid() && Action_Okay->isEnabled())
            accept();
    });
    Action_Okay->setEnabled(false);
}

void TDlgDiamagazinAuswaehlen::Action_BestueckbareOnlyExecute(bool fillableOnly)
{
    // The list is rebuilt from the table at each toggle; the old rows take their records with
    // them.
    FModel->removeRows(0, FModel->rowCount());
    if (DataBase) {
        ZTable *trays = DataBase->GetTable(tDiamagazine);
        // Fillable means at least one free slot and no block on filling: a tray with 50
        // steckplaetze and 50 bilder gives 0 and is left out.
        std::unique_ptr<ZResultSet> rows =
            fillableOnly
                ? trays->SelectWhere(QStringLiteral("((steckplaetze - bilder) > 0) and (keinebestueckung = '0')"), false)
                : trays->SelectAll(false);
        rows->Reset();
        while (rows->Next()) {
            std::unique_ptr<ZDataRecord> tray(rows->Current());
            // Caption and number are read here because the record moves into the row item below.
            // Padding to four digits makes the order of the texts that of the numbers: "0007"
            // stands before "0012", where "7" would come after "12".
            const QString caption = tray->FieldByID(FieldIdCaption)->AsString();
            const QString number =
                QStringLiteral("%1").arg(tray->FieldByID(ZDiaMagazin::FieldNummer)->AsInteger(), 4, 10, QLatin1Char('0'));
            FModel->appendRow({new ZRecordListItem(std::move(tray), number), TextItem(caption)});
        }
    }
    FModel->sort(0);
    // Switched off first; selecting the first row switches it on again through OnChange, so an
    // empty list leaves it off.
    Action_Okay->setEnabled(false);
    if (FModel->rowCount() > 0)
        SelectRow(ListView, 0);
}

int TDlgDiamagazinAuswaehlen::TrayCount() const
{
    return FModel->rowCount();
}

QString TDlgDiamagazinAuswaehlen::SelectedTrayKey() const
{
    const int row = SelectedRow(ListView);
    const ZDataRecord *tray = row < 0 ? nullptr : RecordOfRow(FModel->item(row, 0));
    return tray ? tray->Ukey() : QString();
}

void ExecuteChooseSlideTray(QString &trayKey)
{
    // Cleared at the start, so the caller gets an empty key when there is no tray to offer and
    // when the user cancels.
    trayKey.clear();
    std::unique_ptr<TDlgDiamagazinAuswaehlen> dialog(TDlgOrvena::create<TDlgDiamagazinAuswaehlen>(ActiveOwnerForm()));
    // Checks the action and thereby runs its handler, which is what fills the list for the first
    // time. The count below relies on it.
    dialog->Action_BestueckbareOnly->trigger();
    if (dialog->TrayCount() == 0) {
        ShowLangError(kNoFillableTrayText);
        return;
    }
    if (dialog->exec() == QDialog::Accepted)
        trayKey = dialog->SelectedTrayKey();
}

// ---- the filling ----

TDlgDiamagazinBestuecken::TDlgDiamagazinBestuecken(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgDiamagazinBestuecken"), parent)
{
    // LoadTray replaces the %s with the caption of the tray.
    setWindowTitle(QStringLiteral("Diamagazin \"%s\" bestücken"));
    auto *layout = new QGridLayout(this);

    FSlots = new QStandardItemModel(0, 3, this);
    FSlots->setHorizontalHeaderLabels({QStringLiteral("Platz"), QStringLiteral("Film-Pos."), QStringLiteral("Bezeichnung")});
    Lv_Bestueckung = NewSelectList(this, QStringLiteral("Lv_Bestueckung"), FSlots);
    Lv_Bestueckung->setMinimumSize(320, 380);
    FCandidates = new QStandardItemModel(0, 2, this);
    FCandidates->setHorizontalHeaderLabels({QStringLiteral("Film-Pos."), QStringLiteral("Bezeichnung")});
    Lv_AvailableFotos = NewSelectList(this, QStringLiteral("Lv_AvailableFotos"), FCandidates);
    Lv_AvailableFotos->setMinimumSize(300, 200);

    auto *sources = new QGroupBox(this);
    sources->setObjectName(QStringLiteral("Gb_Auswahl"));
    sources->setTitle(QStringLiteral("Dias aus"));
    auto *sourceLayout = new QVBoxLayout(sources);
    auto *radios = new QHBoxLayout;
    auto radio = [&](const char *name, const QString &text) {
        auto *button = new QRadioButton(text, sources);
        button->setObjectName(QString::fromLatin1(name));
        radios->addWidget(button);
        return button;
    };
    Rb_Filme = radio("Rb_Filme", QStringLiteral("Filme"));
    Rb_Themen = radio("Rb_Themen", QStringLiteral("Themen"));
    Rb_Favoriten = radio("Rb_Favoriten", QStringLiteral("Favoriten"));
    Rb_Diamagazine = radio("Rb_Diamagazine", QStringLiteral("Diamagazine"));
    // Checking the button in code sends no clicked signal, so this fills nothing; LoadTray calls
    // Rb_FilmeClick for that.
    Rb_Filme->setChecked(true);
    sourceLayout->addLayout(radios);
    Cb_Auswahl_ = new TRecordComboBox(sources);
    Cb_Auswahl_->setObjectName(QStringLiteral("Cb_Auswahl_"));
    Cb_Auswahl_->setMaxVisibleItems(15);
    sourceLayout->addWidget(Cb_Auswahl_);

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFixedSize(kPreviewSize, kPreviewSize);
    Image->setAlignment(Qt::AlignCenter);
    Image->setAutoFillBackground(true);

    Action_AddFoto = NewFormAction(this, "Action_AddFoto", QStringLiteral("Hinzufügen"), {}, {}, [this] { Action_AddFotoExecute(); });
    Action_RemFoto = NewFormAction(this, "Action_RemFoto", QStringLiteral("Entfernen"), {}, {QKeySequence(Qt::CTRL | Qt::Key_Delete)}, [this] { Action_RemFotoExecute(); });
    Action_MoveFotoUp = NewFormAction(this, "Action_MoveFotoUp", QStringLiteral("Dia hoch"), {}, {}, [this] { Action_MoveFotoUpExecute(); });
    Action_MoveAllFotoUp = NewFormAction(this, "Action_MoveAllFotoUp", QStringLiteral("Alle hoch"), {}, {}, [this] { Action_MoveAllFotoUpExecute(); });
    Action_Einfuegen = NewFormAction(this, "Action_Einfuegen", QStringLiteral("Einfügen"), {}, {}, [this] { Action_EinfuegenExecute(); });
    Action_Schliessen = NewFormAction(this, "Action_Schliessen", QStringLiteral("Schließen"), {}, {QKeySequence(Qt::Key_Escape)}, [this] { Action_SchliessenExecute(); });
    auto *slotButtons = new QHBoxLayout;
    for (QAction *action : {Action_AddFoto, Action_RemFoto, Action_MoveFotoUp, Action_MoveAllFotoUp, Action_Einfuegen})
        slotButtons->addWidget(NewActionButton(this, action));
    slotButtons->addStretch();
    slotButtons->addWidget(NewActionButton(this, Action_Schliessen));

    layout->addWidget(Lv_Bestueckung, 0, 0, 3, 1);
    layout->addWidget(sources, 0, 1);
    layout->addWidget(Lv_AvailableFotos, 1, 1);
    layout->addWidget(Image, 2, 1, Qt::AlignCenter);
    layout->addLayout(slotButtons, 3, 0, 1, 2);

    for (QAction *action : {Action_AddFoto, Action_RemFoto, Action_MoveFotoUp, Action_MoveAllFotoUp, Action_Einfuegen})
        action->setEnabled(false);
    connect(Rb_Filme, &QRadioButton::clicked, this, &TDlgDiamagazinBestuecken::Rb_FilmeClick);
    connect(Rb_Themen, &QRadioButton::clicked, this, &TDlgDiamagazinBestuecken::Rb_ThemenClick);
    connect(Rb_Favoriten, &QRadioButton::clicked, this, &TDlgDiamagazinBestuecken::Rb_FavoritenClick);
    connect(Rb_Diamagazine, &QRadioButton::clicked, this, &TDlgDiamagazinBestuecken::Rb_DiamagazineClick);
    // Both signals lead to the same handler. It rebuilds the candidates from nothing, so a second
    // call for one choice does not double them.
    connect(Cb_Auswahl_, &QComboBox::activated, this, &TDlgDiamagazinBestuecken::Cb_Auswahl_Change);
    connect(Cb_Auswahl_, &TRecordComboBox::OnChange, this, &TDlgDiamagazinBestuecken::Cb_Auswahl_Change);
    connect(Lv_Bestueckung, &TOrvenaListView::OnChange, this, [this] { SlotChanged(); });
    connect(Lv_AvailableFotos, &TOrvenaListView::OnChange, this, [this] { CandidateChanged(); });
    // The view sends the double click even while the action is off, so the state is asked here.
    connect(Lv_AvailableFotos, &QAbstractItemView::doubleClicked, this, [this] {
        if (Action_AddFoto->isEnabled())
            Action_AddFotoExecute();
    });

    if (Config)
        Config->RestoreFormPosition(this);
    // The label paints its own background; it takes the window colour of the dialog so that the
    // space around a narrow preview does not stand out.
    QPalette palette = Image->palette();
    palette.setColor(QPalette::Window, this->palette().color(QPalette::Window));
    Image->setPalette(palette);
    Image->hide();
}

TDlgDiamagazinBestuecken::~TDlgDiamagazinBestuecken()
{
    // Has to happen in this body, while the combo box still exists: child widgets are destroyed
    // only after it.
    ClearComboRecords(Cb_Auswahl_);
}

bool TDlgDiamagazinBestuecken::LoadTray(const QString &trayKey)
{
    std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tDiamagazine)->FindByUkey(trayKey);
    // A key that leads to no tray gives false before anything in the dialog is changed.
    if (!dynamic_cast<ZDiaMagazin *>(record.get()))
        return false;
    FTray.reset(static_cast<ZDiaMagazin *>(record.release()));
    Rb_FilmeClick();
    // The rows come from the tray's own slot count, not from its pictures, so free slots are shown
    // too.
    const int slotCount = FTray->FieldByID(ZDiaMagazin::FieldSteckplaetze)->AsInteger();
    FSlots->removeRows(0, FSlots->rowCount());
    for (int slot = 1; slot <= slotCount; ++slot)
        FSlots->appendRow({new ZPictureRowItem(QStringLiteral("%1").arg(slot, 3, 10, QLatin1Char('0'))), TextItem({}),
                           TextItem({})});
    std::unique_ptr<ZResultSet> rows =
        DataBase->GetTable(tBilder)->SelectWhere(QStringLiteral("diamagazin = ?"), false, {trayKey});
    rows->Reset();
    while (rows->Next()) {
        std::unique_ptr<ZBild> picture = AsPicture(std::unique_ptr<ZDataRecord>(rows->Current()));
        // A record that is not a picture counts as slot 0, which the range test rejects. If two
        // pictures name the same slot, the first one read is shown and the other is left out.
        const int slot = picture ? picture->FieldByID(ZBild::FieldDiaMagazinPos)->AsInteger() : 0;
        // A slot number outside the tray has no row to show it in.
        if (slot >= 1 && slot <= slotCount && !SlotPicture(slot - 1))
            ShowInSlot(slot - 1, std::move(picture));
    }
    // The placeholder is gone after this, so a second LoadTray on the same dialog would keep the
    // first caption.
    setWindowTitle(windowTitle().replace(QLatin1String("%s"), FTray->FieldByID(FieldIdCaption)->AsString()));
    SelectSlot(0);
    Lv_Bestueckung->setFocus();
    return true;
}

int TDlgDiamagazinBestuecken::SelectedSlot() const
{
    return SelectedRow(Lv_Bestueckung);
}

void TDlgDiamagazinBestuecken::SelectSlot(int row)
{
    SelectRow(Lv_Bestueckung, row);
}

int TDlgDiamagazinBestuecken::SlotCount() const
{
    return FSlots->rowCount();
}

ZBild *TDlgDiamagazinBestuecken::SlotPicture(int row) const
{
    ZPictureRowItem *item = RowItem(FSlots, row);
    return item ? item->Picture.get() : nullptr;
}

int TDlgDiamagazinBestuecken::CandidateCount() const
{
    return FCandidates->rowCount();
}

ZBild *TDlgDiamagazinBestuecken::Candidate(int row) const
{
    ZPictureRowItem *item = RowItem(FCandidates, row);
    return item ? item->Picture.get() : nullptr;
}

void TDlgDiamagazinBestuecken::SelectCandidate(int row)
{
    SelectRow(Lv_AvailableFotos, row);
}

void TDlgDiamagazinBestuecken::ShowInSlot(int row, std::unique_ptr<ZBild> picture)
{
    // The texts are taken before the picture moves into the item. A null picture empties the row.
    // A picture the row held before is destroyed by the assignment, so pointers got earlier from
    // SlotPicture for this row are no longer valid.
    ZPictureRowItem *item = RowItem(FSlots, row);
    if (!item)
        return;
    FSlots->item(row, 1)->setText(picture ? picture->GetFilmPosText() : QString());
    FSlots->item(row, 2)->setText(picture ? picture->GetDisplayCaption() : QString());
    item->Picture = std::move(picture);
}

std::unique_ptr<ZBild> TDlgDiamagazinBestuecken::TakeFromSlot(int row)
{
    // Changes the row only and hands the picture to the caller; writing the tray or the picture is
    // left to the caller.
    ZPictureRowItem *item = RowItem(FSlots, row);
    std::unique_ptr<ZBild> picture = item ? std::move(item->Picture) : nullptr;
    ShowInSlot(row, nullptr);
    return picture;
}

// ---- the sources ----

void TDlgDiamagazinBestuecken::FillSources(int kind)
{
    // Remembered because later steps depend on it: Cb_Auswahl_Change picks its query by it, and
    // Action_AddFotoExecute sees from a 3 that the picture has to leave another tray.
    FSourceKind = kind;
    ZWaitCursor hourglass;
    // The candidates belong to the old source, so they go together with the combo's records.
    ClearComboRecords(Cb_Auswahl_);
    FCandidates->removeRows(0, FCandidates->rowCount());
    std::unique_ptr<ZResultSet> rows;
    switch (kind) {
    case 0:
        // Films of framed kinds with pictures not yet in a tray.
        rows = DataBase->GetTable(tFilme)->SelectWhere(
            QStringLiteral("(bilder > 0) and filmtyp in (select ft.ukey from filmtypen ft, filmarten fa "
                           "where (ft.filmart = fa.ukey) and (fa.rahmbar = '1')) "
                           "and ukey in (select b.film from bilder b where b.diamagazin = '-')"),
            false);
        break;
    case 1:
        rows = DataBase->GetTable(tThemen)->SelectAll(false);
        break;
    case 2:
        rows = DataBase->GetTable(tFavoriten)->SelectAll(false);
        break;
    default:
        // The tray being filled cannot be its own source, so FTray must be set before this kind is
        // used.
        rows = DataBase->GetTable(tDiamagazine)->SelectWhere(QStringLiteral("ukey <> ?"), false, {FTray->Ukey()});
        break;
    }
    rows->Reset();
    while (rows->Next()) {
        std::unique_ptr<ZDataRecord> record(rows->Current());
        // The text is fetched while the record is still held here, before it moves into the combo
        // item. A topic shows its path, a favourite its caption, films and trays their display
        // text.
        QString text;
        if (kind == 1) {
            if (auto *topic = dynamic_cast<ZThema *>(record.get()))
                topic->GetPath(text);
        } else if (kind == 2) {
            text = record->FieldByID(FieldIdCaption)->AsString();
        } else if (auto *entry = dynamic_cast<ZEntry *>(record.get())) {
            text = entry->GetDisplayText();
        }
        Cb_Auswahl_->AddRecord(std::make_unique<ZSourceItem>(std::move(record), text));
    }
    Cb_Auswahl_->model()->sort(0);
    // A combo box makes the first item added to it current. Resetting that leaves no source chosen
    // until the user picks one.
    Cb_Auswahl_->setCurrentIndex(-1);
}

void TDlgDiamagazinBestuecken::Rb_FilmeClick()
{
    FillSources(0);
}

void TDlgDiamagazinBestuecken::Rb_ThemenClick()
{
    FillSources(1);
}

void TDlgDiamagazinBestuecken::Rb_FavoritenClick()
{
    FillSources(2);
}

void TDlgDiamagazinBestuecken::Rb_DiamagazineClick()
{
    FillSources(3);
}

void TDlgDiamagazinBestuecken::Cb_Auswahl_Change()
{
    // Emptied before the checks, so without a chosen source the list stays empty.
    FCandidates->removeRows(0, FCandidates->rowCount());
    ZDataRecord *source = SelectedComboRecord(Cb_Auswahl_);
    if (!source || !DataBase)
        return;
    auto add = [this](std::unique_ptr<ZDataRecord> record) {
        std::unique_ptr<ZBild> picture = AsPicture(std::move(record));
        if (!picture)
            return true;
        // The position text and the caption are read before the picture moves into the item, which
        // then owns it.
        auto *item = new ZPictureRowItem(picture->GetFilmPosText());
        const QString caption = picture->GetDisplayCaption();
        item->Picture = std::move(picture);
        FCandidates->appendRow({item, TextItem(caption)});
        return true;
    };
    {
        ZWaitCursor hourglass;
        const QString key = source->Ukey();
        // Shared end of the topic and favourite queries: only pictures in no tray, and only from
        // films whose kind is marked rahmbar. Both sources can mix films, so this is tested for
        // each picture. It uses the aliases b, f, ft and fa, which the query in front has to
        // declare.
        static const QString framed = QStringLiteral(
            " and (b.film = f.ukey) and (b.diamagazin = '-') and (f.filmtyp = ft.ukey)"
            " and (ft.filmart = fa.ukey) and (fa.rahmbar = '1')");
        // For a film the tray test is enough, since FillSources has already listed only films of
        // framed kinds. For another tray the pictures are wanted just because they are in it, so
        // nothing further is filtered.
        if (FSourceKind == 1)
            DataBase->QueryPicturesEach(QStringLiteral("select b.* from bilder b, bildthemen bt, filme f, filmtypen ft, filmarten fa"
                                                       " where (bt.thema = ?) and (bt.bild = b.ukey)")
                                            + framed,
                                        {key}, add);
        else if (FSourceKind == 2)
            DataBase->QueryPicturesEach(QStringLiteral("select b.* from bilder b, favbilder fb, filme f, filmtypen ft, filmarten fa"
                                                       " where (fb.favorit = ?) and (fb.bild = b.ukey)")
                                            + framed,
                                        {key}, add);
        else
            DataBase->QueryPicturesEach(FSourceKind == 0 ? QStringLiteral("select * from bilder where film = ? and diamagazin = '-'")
                                                         : QStringLiteral("select * from bilder where diamagazin = ?"),
                                        {key}, add);
    }
    FCandidates->sort(0);
    Lv_AvailableFotos->setFocus();
    SelectCandidate(0);
    // With no rows the selection may not change and no signal comes; this call then hides the old
    // preview and switches off adding.
    if (FCandidates->rowCount() == 0)
        CandidateChanged();
}

// ---- enabling and preview ----

void TDlgDiamagazinBestuecken::ShowPreview(ZBild *picture)
{
    if (!picture) {
        Image->hide();
        return;
    }
    // During a bulk move the selection may pass over many rows, and loading an image for each
    // would be wasted work. Hiding above still happens.
    if (FBulk || !DataBase)
        return;
    ZBitmap preview;
    DataBase->LoadPreview(*picture, preview, 0);
    // Scaled to fit the square of 220 with its proportions kept: 440 x 330 becomes 220 x 165.
    Image->setPixmap(QPixmap::fromImage(preview.ToQImage().scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    Image->show();
}

void TDlgDiamagazinBestuecken::UpdateSlotActions()
{
    const int row = SelectedSlot();
    const bool filled = SlotPicture(row) != nullptr;
    // A filled slot does not prevent adding; Action_AddFotoExecute asks before it replaces the
    // picture.
    Action_AddFoto->setEnabled(row >= 0 && SelectedRow(Lv_AvailableFotos) >= 0);
    Action_RemFoto->setEnabled(row >= 0 && filled);
    // Moving up needs a free slot directly above. With slots 1 and 3 filled and 2 free, the
    // picture in slot 3 can move, while the one in slot 1 has nowhere to go.
    const bool up = row > 0 && filled && !SlotPicture(row - 1);
    Action_MoveFotoUp->setEnabled(up);
    Action_MoveAllFotoUp->setEnabled(up);
    // Inserting pushes the pictures towards the end, so the last slot must be free or its picture
    // would drop out of the tray.
    Action_Einfuegen->setEnabled(row >= 0 && SlotCount() > 0 && !SlotPicture(SlotCount() - 1));
}

void TDlgDiamagazinBestuecken::SlotChanged()
{
    UpdateSlotActions();
    const int row = SelectedSlot();
    if (row < 0 || !SlotPicture(row))
        Image->hide();
    else
        ShowPreview(SlotPicture(row));
}

// Both lists share one preview label, so it shows the picture of the list whose selection changed
// last.
void TDlgDiamagazinBestuecken::CandidateChanged()
{
    UpdateSlotActions();
    ShowPreview(Candidate(SelectedRow(Lv_AvailableFotos)));
}

// ---- slot actions ----

void TDlgDiamagazinBestuecken::Action_AddFotoExecute()
{
    const int slot = SelectedSlot();
    const int candidateRow = SelectedRow(Lv_AvailableFotos);
    ZBild *candidate = Candidate(candidateRow);
    // The lock is tried last, so nothing is locked when the slot or the candidate is missing.
    // Without the lock the picture is left alone.
    if (slot < 0 || !candidate || !TryLockForEdit(*candidate))
        return;
    if (SlotPicture(slot)) {
        if (AskYesNoLang(kReplaceSlideText) != mrYes)
            return;
        // The old picture leaves the tray and is saved before the new one is placed, so the slot
        // is free for PlacePicture.
        RemoveFromSlot(slot);
    }
    ZBild &picture = *candidate;
    // Written whatever fails on the way, so that tray and picture never disagree.
    try {
        // A picture from another tray must leave that one first. The other tray is read afresh
        // from the table and written only if it really gave the picture up.
        if (FSourceKind == 3) {
            std::unique_ptr<ZDataRecord> other =
                DataBase->GetTable(tDiamagazine)->FindByUkey(SelectedComboRecord(Cb_Auswahl_)->Ukey());
            if (auto *otherTray = dynamic_cast<ZDiaMagazin *>(other.get()); otherTray && otherTray->RemovePicture(picture))
                otherTray->UpdateRecord();
        }
        // Rows count from 0 and slots from 1: row 4 is slot 5.
        FTray->PlacePicture(picture, slot + 1);
        // If the tray has a LagerOrt of its own, the picture's LagerOrt, LagerPlatz and Ablage are
        // emptied; otherwise the picture keeps them.
        if (entrysupport::IsKey(FTray->FieldByID(ZDiaMagazin::FieldLagerOrt)->AsString())) {
            picture.FieldByID(ZBild::FieldLagerOrt)->SetAsDataRecord(nullptr);
            picture.FieldByID(ZBild::FieldLagerPlatz)->SetAsDataRecord(nullptr);
            picture.FieldByID(ZBild::FieldAblage)->SetAsString(QString());
        }
    } catch (...) {
        FTray->SavePlacement(picture);
        throw;
    }
    FTray->SavePlacement(picture);
    // The candidate row owns the picture and is removed below, so the slot gets a copy first.
    // After removeRow neither candidate nor picture may be used.
    std::unique_ptr<ZBild> copy = ZEntry::CreateCopy<ZBild>(DataBase, picture);
    ShowInSlot(slot, std::move(copy));
    FCandidates->removeRow(candidateRow);
    // Goes on to the next slot, so that repeated adding fills slots one after another; on the last
    // slot the selection stays.
    SelectSlot(slot + 1 < SlotCount() ? slot + 1 : slot);
    UpdateSlotActions();
}

// Takes the picture out of the row, out of the tray and saves both records. The picture object is
// destroyed on return, so callers that still need it must keep its key. An empty slot is left as
// it is.
void TDlgDiamagazinBestuecken::RemoveFromSlot(int row)
{
    std::unique_ptr<ZBild> picture = TakeFromSlot(row);
    if (!picture)
        return;
    FTray->RemovePicture(*picture);
    FTray->SavePlacement(*picture);
}

void TDlgDiamagazinBestuecken::Action_RemFotoExecute()
{
    const int row = SelectedSlot();
    if (!SlotPicture(row))
        return;
    RemoveFromSlot(row);
    // The selection stays on the same row and sends no change, so preview and actions are brought
    // up to date by hand.
    Image->hide();
    Action_RemFoto->setEnabled(false);
    UpdateSlotActions();
}

void TDlgDiamagazinBestuecken::MoveUp(int row)
{
    // Expects a filled row with a free one above it; the callers check this. The key is copied
    // because RemoveFromSlot destroys the picture, which is then read again from the table as it
    // was saved.
    const QString key = SlotPicture(row)->Ukey();
    RemoveFromSlot(row);
    std::unique_ptr<ZBild> picture = ReadPicture(key);
    if (!picture)
        return;
    // The target is row - 1, whose slot number is row: a picture in row 4, slot 5, goes to slot 4
    // and is shown in row 3.
    FTray->PlacePicture(*picture, row);
    FTray->SavePlacement(*picture);
    ShowInSlot(row - 1, std::move(picture));
}

void TDlgDiamagazinBestuecken::Action_MoveFotoUpExecute()
{
    const int row = SelectedSlot();
    if (row <= 0 || !SlotPicture(row) || SlotPicture(row - 1))
        return;
    MoveUp(row);
    // Selects the row below the old place, so the next picture can follow at once: after row 3 has
    // moved to row 2, row 4 is selected and has the free row 3 above it.
    SelectSlot(row + 1 < SlotCount() ? row + 1 : row);
    UpdateSlotActions();
}

void TDlgDiamagazinBestuecken::Action_MoveAllFotoUpExecute()
{
    const int start = SelectedSlot();
    if (start <= 0 || !SlotPicture(start) || SlotPicture(start - 1))
        return;
    FBulk = true;
    int first = -1;
    try {
        // Works downwards from the selected row, so the row above is free whenever a picture
        // moves: it was empty or has just been emptied. Gaps are kept: with rows 2, 3 and 5 filled
        // and a start at 2, the pictures end in rows 1, 2 and 4.
        for (int row = start; row < SlotCount(); ++row) {
            if (!SlotPicture(row))
                continue;
            MoveUp(row);
            if (first < 0)
                first = row - 1;
        }
    } catch (...) {
        // Must be reset on an exception too, or the dialog would show no new previews from then
        // on.
        FBulk = false;
        throw;
    }
    FBulk = false;
    // first is the row the selected picture moved to, so the selection follows that picture.
    SelectSlot(first);
    SlotChanged();
}

void TDlgDiamagazinBestuecken::Action_EinfuegenExecute()
{
    const int start = SelectedSlot();
    const int last = SlotCount() - 1;
    // On the last slot there is nothing to push down, and a picture in the last slot would have no
    // place to go.
    if (start < 0 || start >= last || SlotPicture(last))
        return;
    FBulk = true;
    try {
        // Runs from the end towards the selected row, so the row below is empty when a picture
        // arrives. With five rows, rows 1 and 2 filled and a start at 1, row 2 goes to row 3, then
        // row 1 to row 2, and row 1 is free.
        for (int row = last - 1; row >= start; --row) {
            std::unique_ptr<ZBild> picture = TakeFromSlot(row);
            if (picture) {
                // The tray keeps its count: only the slot number changes.
                picture->FieldByID(ZBild::FieldDiaMagazinPos)->SetAsInteger(row + 2);
                picture->UpdateRecord();
            }
            // Empty rows are carried down as well, with a null picture, so the gaps between
            // pictures stay as they were.
            ShowInSlot(row + 1, std::move(picture));
        }
    } catch (...) {
        FBulk = false;
        throw;
    }
    FBulk = false;
    // The selection has not moved, but its row is now empty, so preview and actions are refreshed
    // by hand.
    SlotChanged();
}

// ---- closing ----

void TDlgDiamagazinBestuecken::Action_SchliessenExecute()
{
    switch (AskYesNoCancelLang(kDiscardFillingText)) {
    case mrYes:
        // Everything the dialog wrote goes; the caller's commit then finds nothing to keep.
        DataBase->RollbackTransaction();
        break;
    // No keeps what has been written and closes the dialog; any other answer leaves it open with
    // the transaction untouched.
    case mrNo:
        break;
    default:
        return;
    }
    // Set before closing, so that a reject coming after this does not ask the question again.
    FClosing = true;
    done(QDialog::Rejected);
}

void TDlgDiamagazinBestuecken::reject()
{
    // Escape is the close action, with its question.
    if (FClosing)
        TDlgOrvena::reject();
    else
        Action_SchliessenExecute();
}

void TDlgDiamagazinBestuecken::closeEvent(QCloseEvent *event)
{
    // The close box asks nothing and keeps the changes.
    FClosing = true;
    // Closing a QDialog runs reject, which sees FClosing and goes to the base class without
    // asking.
    TDlgOrvena::closeEvent(event);
}

void FillSlideTray(const QString &trayKey)
{
    if (!DataBase)
        return;
    std::unique_ptr<TDlgDiamagazinBestuecken> dialog(TDlgOrvena::create<TDlgDiamagazinBestuecken>(ActiveOwnerForm()));
    // When the key leads to no tray, the function ends without showing a dialog.
    if (!dialog->LoadTray(trayKey))
        return;
    // The result is not needed: the changes were written while the dialog ran, and a rollback has
    // already been done inside it.
    dialog->exec();
    if (Config)
        Config->SaveFormPosition(dialog.get());
}
