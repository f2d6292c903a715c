/*
 * Lets the user put the pictures of one film into a new order. SortFilmPictures opens a
 * transaction, locks the film's picture rows, has the form load and run, and commits or rolls back
 * by its result. Each node carries a working position next to its picture; the move actions and a
 * drop change these numbers and sort the model by them. The list widget turns a drop into a call
 * of DropOnto, and the delegate paints from the nodes. The records stay unchanged until
 * Action_SaveExecute writes the positions that differ.
 */
#include "tools/FilmSortieren.h"

#include "DlgDatensatzGesperrt.h"
#include "DlgSindSieSicher.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaListView.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "fields/Fields.h"
#include "imaging/Bitmap.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using columndata::tBilder;
using columndata::tFilme;

namespace filmsortieren {

constexpr int kNoPicturesText = 111;
constexpr int kCaptionText = 112;
constexpr int kNodeHeight = 60;
constexpr int kThumbBox = 50;
constexpr int kLanczos = 2;
// Far outside any film's positions: the renumbering of a drop goes through them.
constexpr int kBefore = -100000;
// The three ranges of a drop, down from kBefore, up from 1 and up from kAfter, stay apart as long
// as the dragged block holds fewer than 100000 pictures.
constexpr int kAfter = 100000;

// A node: the picture's position in the new order and the picture, which the node owns.
class ZOrderItem : public QStandardItem
{
public:
    ZOrderItem(std::unique_ptr<ZBild> picture, int position) : Picture(std::move(picture)), Position(position)
    {
        setEditable(false);
        setDropEnabled(false);
    }
    bool operator<(const QStandardItem &other) const override
    {
        return Position < static_cast<const ZOrderItem &>(other).Position;
    }
    std::unique_ptr<ZBild> Picture;
    // The working position. The picture's own FieldFilmPos keeps the stored value until the save,
    // which compares the two.
    int Position;
};

ZOrderItem *ItemAt(const QStandardItemModel *model, int row)
{
    return row >= 0 && row < model->rowCount() ? static_cast<ZOrderItem *>(model->item(row)) : nullptr;
}

// Thumbnail, position, caption and size of each picture, 60 pixels high.
class ZOrderDelegate : public QStyledItemDelegate
{
public:
    ZOrderDelegate(const QStandardItemModel *model, QObject *parent) : QStyledItemDelegate(parent), FModel(model) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kNodeHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // The style draws the plain row with its selection colour; the text is emptied so that the
        // style leaves the writing to the lines painted below.
        background.text.clear();
        background.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);
        ZOrderItem *item = ItemAt(FModel, index.row());
        if (!item || !item->Picture)
            return;
        const QRect box = option.rect;
        const QPixmap &thumb = Thumbnail(*item->Picture);
        // Centred in height: a thumbnail 40 pixels high starts (60 - 40) / 2 = 10 pixels below the
        // top of the row.
        painter->drawPixmap(box.left() + 10, box.top() + (kNodeHeight - thumb.height()) / 2, thumb);
        painter->save();
        painter->setPen(option.state & QStyle::State_Selected ? option.palette.color(QPalette::HighlightedText)
                                                               : option.palette.color(QPalette::WindowText));
        QFont bold = option.font;
        bold.setBold(true);
        const int left = box.left() + 80;
        // drawText takes the baseline, so the ascent is added to make 10, 25 and 40 the top edges
        // of the three lines.
        const int ascent = QFontMetrics(option.font).ascent();
        painter->setFont(bold);
        painter->drawText(left, box.top() + 10 + ascent, QStringLiteral("Pos: %1").arg(item->Position));
        painter->setFont(option.font);
        painter->drawText(left, box.top() + 25 + ascent, item->Picture->GetDisplayCaption());
        painter->drawText(left, box.top() + 40 + ascent, item->Picture->GetSizeText());
        painter->restore();
    }

private:
    // Each thumbnail is made once per dialog, fitted into its box without the clipping.
    const QPixmap &Thumbnail(ZBild &picture) const
    {
        // Keyed by picture and not by row, so the cache stays right when the list is sorted again.
        const QString key = picture.Ukey();
        auto found = FThumbs.find(key);
        if (found != FThumbs.end())
            return *found;
        QPixmap pixmap;
        if (DataBase) {
            const ZBitmap &source = DataBase->LoadThumbnailOrPlaceholder(picture);
            ZBitmap fitted;
            DataBase->FitBitmap(picture, source, false, fitted, kLanczos, kThumbBox, kThumbBox);
            pixmap = QPixmap::fromImage(fitted.ToQImage());
        }
        return *FThumbs.insert(key, pixmap);
    }

    const QStandardItemModel *FModel;
    mutable QHash<QString, QPixmap> FThumbs;
};

// The list drops only its own nodes, above or below a node that is not selected.
class ZOrderList : public TOrvenaListView
{
public:
    ZOrderList(TDlgFilmSortieren *form, QWidget *parent) : TOrvenaListView(parent), FForm(form) {}

protected:
    // Refuses drags from other widgets, the empty area below the last row, and a target inside the
    // dragged block, which DropOnto would turn down as well.
    bool Acceptable(QDropEvent *event)
    {
        if (event->source() != this)
            return false;
        const QModelIndex target = indexAt(event->position().toPoint());
        const DropIndicatorPosition mark = dropIndicatorPosition();
        return target.isValid() && (mark == AboveItem || mark == BelowItem)
               && !selectionModel()->isSelected(target);
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        // The base class goes first because it works out the drop indicator that Acceptable reads.
        // Its own verdict on the event is then replaced.
        TOrvenaListView::dragMoveEvent(event);
        if (Acceptable(event)) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
    void dropEvent(QDropEvent *event) override
    {
        // Target and side are taken before DropOnto, which sorts the model and so changes what
        // lies under the cursor.
        const QModelIndex target = indexAt(event->position().toPoint());
        const bool below = dropIndicatorPosition() == BelowItem;
        if (Acceptable(event))
            FForm->DropOnto(target.row(), below);
        // The model never moves rows itself: the form renumbered them.
        event->setDropAction(Qt::IgnoreAction);
        // A drag that ends as a move makes Qt's view remove the dragged rows, and the pictures
        // owned by them would go too; the ignore action prevents that.
        event->accept();
        // The base class is not called, so its tidying up is done here: end the scrolling, leave
        // the dragging state and wipe the indicator line.
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
    }

private:
    TDlgFilmSortieren *FForm;
};

} // namespace filmsortieren

using namespace filmsortieren;

TDlgFilmSortieren::TDlgFilmSortieren(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgFilmSortieren"), parent)
{
    setWindowTitle(QStringLiteral("Film sortieren"));
    auto *layout = new QVBoxLayout(this);
    Action_Aufwaerts = NewFormAction(this, "Action_Aufwaerts", QStringLiteral("Rauf"), {}, {QKeySequence(Qt::CTRL | Qt::Key_U)},
                                     [this] { Action_AufwaertsExecute(); });
    Action_Abwaerts = NewFormAction(this, "Action_Abwaerts", QStringLiteral("Runter"), {}, {QKeySequence(Qt::CTRL | Qt::Key_D)},
                                    [this] { Action_AbwaertsExecute(); });
    Action_Save = NewFormAction(this, "Action_Save", QStringLiteral("Speichern"), {}, {}, [this] { Action_SaveExecute(); });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), {}, {QKeySequence(Qt::Key_Escape)},
                                  [this] { done(QDialog::Rejected); });
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *action : {Action_Aufwaerts, Action_Abwaerts, Action_Save, Action_Cancel})
        bar->addAction(action);
    layout->addWidget(bar);

    FModel = new QStandardItemModel(0, 1, this);
    auto *list = new ZOrderList(this, this);
    ListView = list;
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setModel(FModel);
    ListView->setHeaderHidden(true);
    ListView->setRootIsDecorated(false);
    ListView->setUniformRowHeights(true);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setDragEnabled(true);
    ListView->setAcceptDrops(true);
    ListView->setDropIndicatorShown(true);
    ListView->setDragDropMode(QAbstractItemView::InternalMove);
    ListView->setItemDelegate(new ZOrderDelegate(FModel, ListView));
    layout->addWidget(ListView);
    setFixedWidth(400);
    resize(400, 520);

    connect(ListView, &TOrvenaListView::OnChange, this, &TDlgFilmSortieren::ListViewChange);
    ListViewChange();
    if (Config)
        Config->RestoreFormPosition(this);
}

TDlgFilmSortieren::~TDlgFilmSortieren()
{
    if (Config)
        Config->SaveFormPosition(this);
}

int TDlgFilmSortieren::LoadFilm(const QString &filmKey)
{
    FFilm = DataBase->GetTable(tFilme)->FindByUkey(filmKey);
    setWindowTitle(FormatLangText(kCaptionText, {FFilm ? FFilm->FieldByID(FieldIdCaption)->AsString() : QString()}));
    FModel->removeRows(0, FModel->rowCount());
    {
        ZWaitCursor hourglass;
        std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tBilder)->SelectWhere(QStringLiteral("film = ?"), false, {filmKey});
        rows->Reset();
        while (rows->Next()) {
            std::unique_ptr<ZDataRecord> record(rows->Current());
            auto *picture = dynamic_cast<ZBild *>(record.get());
            if (!picture)
                continue;
            // Until the cast has succeeded the unique pointer holds the record, so one of another
            // type is freed by the continue. From here the node takes it over.
            record.release();
            const int position = picture->FieldByID(ZBild::FieldFilmPos)->AsInteger();
            FModel->appendRow(new ZOrderItem(std::unique_ptr<ZBild>(picture), position));
        }
    }
    SortByPosition();
    if (FModel->rowCount() > 0) {
        SelectRows({0});
        ListView->setFocus();
    }
    return FModel->rowCount();
}

int TDlgFilmSortieren::NodeCount() const
{
    return FModel->rowCount();
}

int TDlgFilmSortieren::Position(int row) const
{
    ZOrderItem *item = ItemAt(FModel, row);
    return item ? item->Position : 0;
}

ZBild *TDlgFilmSortieren::Picture(int row) const
{
    ZOrderItem *item = ItemAt(FModel, row);
    return item ? item->Picture.get() : nullptr;
}

QList<int> TDlgFilmSortieren::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : ListView->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model need not report rows from top to bottom. Sorted, first() is the topmost
    // row and a dropped block keeps its order in the list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TDlgFilmSortieren::SelectRows(const QList<int> &rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(FModel->index(row, 0), FModel->index(row, 0));
    ListView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        ListView->selectionModel()->setCurrentIndex(FModel->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
    ListViewChange();
}

void TDlgFilmSortieren::SortByPosition()
{
    // The selection follows its items through the sort, so a moved picture stays selected and can
    // be moved again at once.
    FModel->sort(0);
}

void TDlgFilmSortieren::ListViewChange()
{
    const QList<int> rows = SelectedRows();
    const bool one = rows.size() == 1;
    Action_Aufwaerts->setEnabled(one && rows.first() > 0);
    Action_Abwaerts->setEnabled(one && rows.first() < FModel->rowCount() - 1);
}

void TDlgFilmSortieren::Exchange(int row, int other)
{
    ZOrderItem *item = ItemAt(FModel, row);
    ZOrderItem *neighbour = ItemAt(FModel, other);
    if (!item || !neighbour)
        return;
    // The numbers change hands, not the rows: positions 3 and 7 become 7 and 3, and the sort then
    // swaps the nodes. Gaps in the numbering stay as they are.
    std::swap(item->Position, neighbour->Position);
    SortByPosition();
    ListView->scrollTo(FModel->indexFromItem(item));
    // The painted position is not model data, so its change does not trigger a redraw by itself.
    ListView->viewport()->update();
    ListViewChange();
}

void TDlgFilmSortieren::Action_AufwaertsExecute()
{
    const QList<int> rows = SelectedRows();
    if (!rows.isEmpty() && rows.first() > 0)
        Exchange(rows.first(), rows.first() - 1);
}

void TDlgFilmSortieren::Action_AbwaertsExecute()
{
    const QList<int> rows = SelectedRows();
    if (!rows.isEmpty() && rows.first() < FModel->rowCount() - 1)
        Exchange(rows.first(), rows.first() + 1);
}

bool TDlgFilmSortieren::DropOnto(int targetRow, bool below)
{
    const QList<int> selected = SelectedRows();
    if (!ItemAt(FModel, targetRow) || selected.isEmpty() || selected.contains(targetRow))
        return false;
    // Before the mark counting backwards, after it forwards, the block from 1: sorted, the block
    // sits at the mark and the rest keep their order.
    const int lastBefore = below ? targetRow : targetRow - 1;
    // With A to E in rows 0 to 4 and D and E dropped above B, lastBefore is 0: A gets -100000, B
    // to E get 100000 to 100003, then D and E get 1 and 2. Sorted, that is A, D, E, B, C. Dropped
    // below B, lastBefore is 1: B gets -100000 and A -100001, which gives A, B, D, E, C.
    int number = kBefore;
    for (int row = lastBefore; row >= 0; --row)
        ItemAt(FModel, row)->Position = number--;
    number = kAfter;
    for (int row = lastBefore + 1; row < FModel->rowCount(); ++row)
        ItemAt(FModel, row)->Position = number++;
    number = 1;
    // Must come after both loops, which number the block's rows as well, and before the sort,
    // while the selected row numbers still fit.
    for (int row : selected)
        ItemAt(FModel, row)->Position = number++;
    SortByPosition();
    // The helper numbers become 1 to n. Gaps that the stored positions had are closed too, so a
    // drop may renumber pictures far from the mark.
    for (int row = 0; row < FModel->rowCount(); ++row)
        ItemAt(FModel, row)->Position = row + 1;
    ListView->viewport()->update();
    ListViewChange();
    return true;
}

void TDlgFilmSortieren::Action_SaveExecute()
{
    if (!ConfirmAction(QStringLiteral("SORT_FILM_SAVE")))
        return;
    {
        ZWaitCursor hourglass;
        for (int row = 0; row < FModel->rowCount(); ++row) {
            ZOrderItem *item = ItemAt(FModel, row);
            ZField *position = item->Picture->FieldByID(ZBild::FieldFilmPos);
            // Unchanged pictures are not written: after one move up in a film numbered 1 to 36,
            // two records are updated.
            if (position->AsInteger() == item->Position)
                continue;
            position->SetAsInteger(item->Position);
            item->Picture->UpdateRecord();
        }
    }
    done(QDialog::Accepted);
}

// True only when the new order was saved and committed. Without a database, with rows that cannot
// be locked, an empty film or Cancel it is false; an error is rolled back and passed on.
bool SortFilmPictures(const QString &filmKey)
{
    if (!DataBase)
        return false;
    ZDataBase &database = *DataBase;
    database.BeginTransaction();
    try {
        // Locked before LoadFilm reads the rows, so the order the user sees is the one under lock.
        if (!database.LockRows(*database.GetTable(tBilder), QStringLiteral("film = ?"), {filmKey})) {
            ShowRecordLocked();
            database.RollbackTransaction();
            return false;
        }
        std::unique_ptr<TDlgFilmSortieren> dialog(TDlgOrvena::create<TDlgFilmSortieren>(ActiveOwnerForm()));
        if (dialog->LoadFilm(filmKey) == 0) {
            dialog.reset();
            ShowLangInfo(kNoPicturesText);
            database.RollbackTransaction();
            return false;
        }
        const bool saved = dialog->exec() == QDialog::Accepted;
        dialog.reset();
        if (saved)
            database.CommitTransaction();
        else
            database.RollbackTransaction();
        return saved;
    } catch (...) {
        // The commit or a rollback may itself have thrown after the transaction ended, so a
        // rollback is made here only while one is open.
        if (database.InTransaction())
            database.RollbackTransaction();
        throw;
    }
}
