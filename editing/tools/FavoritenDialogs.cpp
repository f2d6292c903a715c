/*
 * Lets the user pick favourites for pictures and take one picture out of favourites that hold it.
 * Both forms share a list whose items own their favourite records, so clearing the list or
 * destroying the form frees them. The Execute functions drive a form: create it, fill it from the
 * database, run it modally and read the result before it is destroyed. The choice hands back keys
 * and leaves their use to the caller, while the removal changes the database itself after OK.
 */
#include "tools/FavoritenDialogs.h"

#include "framework/ChoiceList.h"
#include "framework/Eigenschaften.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Favoriten.h"
#include "fields/Fields.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

using columndata::tFavbilder;
using columndata::tFavoriten;

namespace {

constexpr int kPictureCaptionText = 102;
constexpr int kNoFavouriteTickedText = 104;
constexpr int kNoFavouriteChosenText = 105;

class ZFavouriteItem : public QStandardItem
{
public:
    // The base class reads the caption through the pointer before the member takes the record
    // over: bases are built before members, so the move cannot come first. The favourite must not
    // be null; AddFavourite sees to that.
    explicit ZFavouriteItem(std::unique_ptr<ZFavorit> favourite)
        : QStandardItem(favourite->FieldByID(FieldIdCaption)->AsString()), FFavourite(std::move(favourite))
    {
        setEditable(false);
    }
    ZFavorit *Favourite() const { return FFavourite.get(); }
    bool operator<(const QStandardItem &other) const override
    {
        return QString::localeAwareCompare(text().toLower(), other.text().toLower()) < 0;
    }

private:
    std::unique_ptr<ZFavorit> FFavourite;
};

// The favourite of the key as a record of its own; none when it is gone.
std::unique_ptr<ZFavorit> LoadFavourite(const QString &key)
{
    // Needs an open database, which both callers check. The cast is tested before the record is
    // released: a record of another type stays with its first owner and is freed there.
    std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tFavoriten)->FindByUkey(key);
    if (!dynamic_cast<ZFavorit *>(record.get()))
        return nullptr;
    return std::unique_ptr<ZFavorit>(static_cast<ZFavorit *>(record.release()));
}

} // namespace

// ---- the list both forms share ----

TDlgFavoritenListe::TDlgFavoritenListe(const QString &formName, bool checkable, QWidget *parent)
    : TDlgOrvena(formName, parent), FCheckable(checkable)
{
    auto *layout = new QVBoxLayout(this);
    ListView = new TOrvenaListView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    FModel = new QStandardItemModel(0, 1, this);
    FModel->setHorizontalHeaderLabels({QStringLiteral("Favorit")});
    ListView->setModel(FModel);
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->header()->setStretchLastSection(true);
    layout->addWidget(ListView);
    resize(340, 300);
}

void TDlgFavoritenListe::AddButtonRow(std::initializer_list<QAction *> actions)
{
    for (QAction *action : actions) {
        // The shortcuts belong to the form, so Enter and Esc work while the list has the focus.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut with this context listens on the widgets its action was added to; without
        // this call the form itself would not be among them.
        addAction(action);
    }
    AddChoiceButtons(this, static_cast<QVBoxLayout *>(layout()), actions);
}

// Takes the record over. Null adds no row, so callers can pass a failed LoadFavourite straight in.
// The new item goes to the end of the list until SortList runs.
void TDlgFavoritenListe::AddFavourite(std::unique_ptr<ZFavorit> favourite)
{
    if (!favourite)
        return;
    auto *item = new ZFavouriteItem(std::move(favourite));
    if (FCheckable) {
        item->setCheckable(true);
        item->setCheckState(Qt::Checked);
    }
    FModel->appendRow(item);
}

void TDlgFavoritenListe::SortList()
{
    // Rows are renumbered here but the items stay, with their ticks and records; a row number from
    // before the sort may no longer fit.
    FModel->sort(0);
}

int TDlgFavoritenListe::FavouriteCount() const
{
    return FModel->rowCount();
}

ZFavorit *TDlgFavoritenListe::Favourite(int row) const
{
    // The cast holds because rows enter the model through AddFavourite. A row outside the list
    // gives nullptr.
    const auto *item = static_cast<const ZFavouriteItem *>(FModel->item(row, 0));
    return item ? item->Favourite() : nullptr;
}

bool TDlgFavoritenListe::Ticked(int row) const
{
    const QStandardItem *item = FModel->item(row, 0);
    return item && item->checkState() == Qt::Checked;
}

void TDlgFavoritenListe::SetTicked(int row, bool ticked)
{
    // Meant for checkable lists: a state set on an item makes the view draw a box even when the
    // user cannot tick it, hence the FMultiSelect tests at the callers.
    if (QStandardItem *item = FModel->item(row, 0))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QStringList TDlgFavoritenListe::ListedCaptions() const
{
    QStringList captions;
    for (int row = 0; row < FModel->rowCount(); ++row)
        captions.append(FModel->item(row, 0)->text());
    return captions;
}

// ---- the choice ----

TDlgFavoritenAuswaehlen::TDlgFavoritenAuswaehlen(bool multiSelect, QWidget *parent)
    : TDlgFavoritenListe(QStringLiteral("DlgFavoritenAuswaehlen"), multiSelect, parent), FMultiSelect(multiSelect)
{
    setWindowTitle(QStringLiteral("Favoriten auswählen"));
    Action_Apply = new QAction(QStringLiteral("Übernehmen"), this);
    Action_Apply->setObjectName(QStringLiteral("Action_Apply"));
    Action_Apply->setToolTip(QStringLiteral("Den markierten Favoriten übernehmen"));
    Action_Apply->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Action_Neu = new QAction(QStringLiteral("Neuer Favorit"), this);
    Action_Neu->setObjectName(QStringLiteral("Action_Neu"));
    Action_Neu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    Action_Cancel = new QAction(QStringLiteral("Abbrechen"), this);
    Action_Cancel->setObjectName(QStringLiteral("Action_Cancel"));
    Action_Cancel->setToolTip(QStringLiteral("Den Vorgang abbrechen"));
    Action_Cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    AddButtonRow({Action_Neu, Action_Apply, Action_Cancel});
    Action_Apply->setEnabled(false);

    connect(ListView, &TOrvenaListView::OnChange, this, [this] { ListViewSelectItem(); });
    connect(ListView, &QAbstractItemView::doubleClicked, this, &TDlgFavoritenAuswaehlen::ListViewDblClick);
    connect(Action_Apply, &QAction::triggered, this, &TDlgFavoritenAuswaehlen::Action_ApplyExecute);
    connect(Action_Neu, &QAction::triggered, this, &TDlgFavoritenAuswaehlen::Action_NeuExecute);
    connect(Action_Cancel, &QAction::triggered, this, &TDlgFavoritenAuswaehlen::Action_CancelExecute);
}

void TDlgFavoritenAuswaehlen::LoadFavourites()
{
    FModel->removeRows(0, FModel->rowCount());
    if (DataBase) {
        // The set hands its records over: each item keeps the one it shows.
        const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tFavoriten)->SelectAll(false);
        // Each record read here must find an owner: the item for a favourite, the delete below for
        // a record of another type. Otherwise it would leak.
        while (rows->Next())
            if (auto *favourite = dynamic_cast<ZFavorit *>(rows->Current())) {
                AddFavourite(std::unique_ptr<ZFavorit>(favourite));
                // AddFavourite has just ticked the item. It is still the last row because sorting
                // waits until the loop is done: with 3 rows before, the count is now 4 and row 3
                // is cleared.
                if (FMultiSelect)
                    SetTicked(FavouriteCount() - 1, false);
            } else {
                delete rows->Current();
            }
    }
    SortList();
    SelectFirst();
}

QStringList TDlgFavoritenAuswaehlen::TickedKeys() const
{
    QStringList keys;
    for (int row = 0; row < FavouriteCount(); ++row)
        if (Ticked(row))
            keys.append(Favourite(row)->Ukey());
    return keys;
}

void TDlgFavoritenAuswaehlen::SelectFirst()
{
    SelectFirstListItem(ListView);
}

ZFavorit *TDlgFavoritenAuswaehlen::SelectedFavourite() const
{
    // The record still belongs to its item, so the returned pointer ends with the row or the form.
    const QModelIndexList rows = ListView->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : Favourite(rows.first().row());
}

void TDlgFavoritenAuswaehlen::ListViewSelectItem()
{
    Action_Apply->setEnabled(SelectedFavourite() != nullptr);
}

void TDlgFavoritenAuswaehlen::ListViewDblClick(const QModelIndex &)
{
    // Goes through the same checks as the button: with tick boxes a double click closes the form
    // only when something is ticked.
    Action_ApplyExecute();
}

void TDlgFavoritenAuswaehlen::Action_ApplyExecute()
{
    if (FMultiSelect) {
        if (TickedKeys().isEmpty()) {
            ShowLangError(kNoFavouriteTickedText);
            return;
        }
    } else if (!SelectedFavourite()) {
        ShowLangError(kNoFavouriteChosenText);
        return;
    }
    done(mrOk);
}

void TDlgFavoritenAuswaehlen::Action_CancelExecute()
{
    done(mrCancel);
}

void TDlgFavoritenAuswaehlen::Action_NeuExecute()
{
    const QString key = RunPropertyDialog(NewEntityRecord(QStringLiteral("1004")));
    if (!key.isEmpty() && DataBase) {
        // LoadFavourite may find nothing, and then no row is added. The count tells: with 4 rows
        // before and after, row 3 is an old favourite and must keep its tick.
        const int before = FavouriteCount();
        AddFavourite(LoadFavourite(key));
        if (FMultiSelect && FavouriteCount() > before)
            SetTicked(FavouriteCount() - 1, false);
        SortList();
        SelectFirst();
    }
    ListView->setFocus();
}

void ExecuteChooseFavourites(QString &favouriteKey)
{
    ExecuteChooseFavourites(false, nullptr, favouriteKey);
}

void ExecuteChooseFavourites(bool multiSelect, QStringList *keys, QString &favouriteKey)
{
    // Emptied before the form opens, so the early returns below leave the caller without a stale
    // key.
    favouriteKey.clear();
    if (keys)
        keys->clear();
    // exec runs its own event loop, in which the form can be destroyed, for instance along with
    // its owner. The QPointer then turns null and the result is dropped instead of touching a dead
    // form.
    QPointer<TDlgFavoritenAuswaehlen> dialog =
        TDlgOrvena::create<TDlgFavoritenAuswaehlen>(multiSelect, ActiveOwnerForm());
    dialog->LoadFavourites();
    const int result = dialog->exec();
    if (!dialog)
        return;
    // From here the form is freed on each way out. The keys are copied first, since the favourites
    // go with it.
    const std::unique_ptr<TDlgFavoritenAuswaehlen> owned(dialog.data());
    if (result != mrOk)
        return;
    if (multiSelect) {
        if (keys)
            keys->append(owned->TickedKeys());
    } else if (const ZFavorit *favourite = owned->SelectedFavourite()) {
        favouriteKey = favourite->Ukey();
    }
}

// ---- the removal ----

TDlgFavoritenBildEntfernen::TDlgFavoritenBildEntfernen(QWidget *parent)
    : TDlgFavoritenListe(QStringLiteral("DlgFavoritenBildEntfernen"), true, parent)
{
    setWindowTitle(QStringLiteral("Bild von den Favoriten entfernen"));
    Action_Okay = new QAction(QStringLiteral("OK"), this);
    Action_Okay->setObjectName(QStringLiteral("Action_Okay"));
    Action_Okay->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Action_Cancel = new QAction(QStringLiteral("Abbrechen"), this);
    Action_Cancel->setObjectName(QStringLiteral("Action_Cancel"));
    Action_Cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    AddButtonRow({Action_Okay, Action_Cancel});
    connect(Action_Okay, &QAction::triggered, this, &TDlgFavoritenBildEntfernen::Action_OkayExecute);
    connect(Action_Cancel, &QAction::triggered, this, &TDlgFavoritenBildEntfernen::Action_CancelExecute);
}

// Reads the memberships of the picture and loads each favourite by its key. The rows start ticked,
// so OK without a change takes the picture out of all listed favourites, and unticking one keeps
// the picture there.
void TDlgFavoritenBildEntfernen::LoadFavouritesOf(const ZBild &picture)
{
    ListView->setUpdatesEnabled(false);
    FModel->removeRows(0, FModel->rowCount());
    if (DataBase) {
        const std::unique_ptr<ZResultSet> rows =
            DataBase->GetTable(tFavbilder)->SelectWhere(QStringLiteral("bild = ?"), true, {picture.Ukey()});
        // A membership whose favourite is gone lists nothing.
        while (rows->Next())
            AddFavourite(LoadFavourite(rows->Current()->FieldByID(ZFavoritenBilder::FieldFavorit)->AsString()));
    }
    SortList();
    ListView->setUpdatesEnabled(true);
    setWindowTitle(FormatLangText(kPictureCaptionText, {picture.GetFilmPosText()}));
}

void TDlgFavoritenBildEntfernen::RemoveFromTicked(const QString &pictureKey) const
{
    // An error ends the loop with the earlier favourites already changed; the caller's transaction
    // has to undo them.
    for (int row = 0; row < FavouriteCount(); ++row)
        if (Ticked(row))
            Favourite(row)->RemovePicture(pictureKey);
}

void TDlgFavoritenBildEntfernen::Action_OkayExecute()
{
    done(mrOk);
}

void TDlgFavoritenBildEntfernen::Action_CancelExecute()
{
    done(mrCancel);
}

void ExecuteRemoveFromFavourites(const ZBild &picture)
{
    QPointer<TDlgFavoritenBildEntfernen> dialog = TDlgOrvena::create<TDlgFavoritenBildEntfernen>(ActiveOwnerForm());
    dialog->LoadFavouritesOf(picture);
    const int result = dialog->exec();
    if (!dialog)
        return;
    // The dialog goes however the removal ends: an error passes on to the caller's rollback.
    const std::unique_ptr<TDlgFavoritenBildEntfernen> owned(dialog.data());
    // Runs after the form has closed but before it is freed, because the ticks and records are
    // read from it.
    if (result == mrOk)
        owned->RemoveFromTicked(picture.Ukey());
}
