/*
 * Shows a small set of pictures in a grid of cells and lets the user change them from a toolbar or
 * context menu. The form keeps the pictures and the view keeps a pixmap, caption and selected flag
 * per cell; cell i always stands for picture i, so a selected cell number doubles as an index into
 * the picture list. The first show fills the view: the layout is set, then each picture is loaded,
 * corrected and shrunk to the box that layout gives. Selection changes flow back by signal to
 * enable the actions. Edits run inside a transaction with the row locked.
 */
#include "viewer/Leuchtpult.h"

#include "DlgSindSieSicher.h"
#include "explorer/ExplorerGuards.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaGraphics.h"
#include "PrgConfig.h"
#include "viewer/ViewPicture.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "fields/Fields.h"
#include "records/RecordLock.h"

#include <QAction>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace leuchtpult {

constexpr int kLoadingText = 448;
constexpr int kGrayscaleText = 85;
// The margins and caption sizes are used both by PictureBox, which sets the size pictures are
// shrunk to, and by paintEvent, which places them. A change in only one of the two would make
// pixmaps and boxes disagree.
constexpr int kMarginLeft = 10;
constexpr int kMarginRight = 10;
constexpr int kMarginTop = 10;
constexpr int kCaptionGap = 10;
constexpr int kCaptionHeight = 16;
constexpr int kMarginBottom = 10;
// The gap left of the first column, above the first row and between neighbouring cells.
constexpr int kViewBorder = 5;
const char *const kOnePictureError = "3E06F252031B46CB9F74ABBF8F51E9CC";

struct ZGrid
{
    int Count;
    int Columns;
    int Rows;
};
// A grid may have more places than pictures: 5 pictures in 3 by 2 leave one free, 10 in 4 by 3
// leave two. Each count occurs once, so the search below may run on after its match.
constexpr ZGrid kGrids[] = {{2, 2, 1}, {3, 2, 2}, {4, 2, 2}, {5, 3, 2},  {6, 3, 2},  {7, 4, 2},
                            {8, 4, 2}, {9, 3, 3}, {10, 4, 3}, {11, 4, 3}, {12, 4, 3}};

} // namespace leuchtpult

using namespace leuchtpult;

ZLightTableLayout LightTableLayout(int count, int width, int height)
{
    ZLightTableLayout layout;
    // One picture has no entry in the table, so after the error box the layout still comes back
    // all zero.
    if (count == 1)
        ShowInternalError(kOnePictureError);
    // Five pictures in a view of 1000 by 800 take 3 columns and 2 rows: the width is 1000 / 3 =
    // 333 - 10 = 323, the height 800 / 2 - 10 = 390. The 10 taken off each cell makes room for the
    // borders CellRect adds.
    for (const ZGrid &grid : kGrids) {
        if (grid.Count != count)
            continue;
        layout.Columns = grid.Columns;
        layout.Rows = grid.Rows;
        // A half goes to the even neighbour, as the width always has.
        layout.ThumbWidth = int(std::nearbyint(double(width) / grid.Columns)) - 10;
        layout.ThumbHeight = height / grid.Rows - 10;
    }
    return layout;
}

QString FitCaption(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    QString cut = text;
    const QString dots = QStringLiteral("...");
    // Drops one character at a time and measures with the dots included. When not even the dots
    // fit, the loop ends on the empty text and the dots alone are returned.
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut + dots) > width)
        cut.chop(1);
    return cut + dots;
}

// ---- the view ----

ZLightTableView::ZLightTableView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ThumbViewer"));
    setFocusPolicy(Qt::StrongFocus);
}

void ZLightTableView::Clear()
{
    // The selection goes with the cells, but no SelectionChanged is sent; a caller that depends on
    // it must refresh its own state.
    FCells.clear();
    update();
}

void ZLightTableView::AddCell(const QPixmap &picture, const QString &caption)
{
    FCells.push_back({picture, caption, false});
    update();
}

void ZLightTableView::SetCellPicture(int cell, const QPixmap &picture)
{
    // A cell number outside the current cells is ignored. Caption and selection stay, and only
    // this cell's rectangle is repainted.
    if (cell >= 0 && cell < CellCount()) {
        FCells[size_t(cell)].Picture = picture;
        update(CellRect(cell));
    }
}

QSize ZLightTableView::PictureBox() const
{
    // A cell of 323 by 390 leaves 323 - 20 = 303 by 390 - 46 = 344 for the picture. The lower
    // bound of 1 keeps the size positive when the view is tiny or the layout is still zero.
    return {std::max(1, FLayout.ThumbWidth - kMarginLeft - kMarginRight),
            std::max(1, FLayout.ThumbHeight - kMarginTop - kCaptionGap - kCaptionHeight - kMarginBottom)};
}

QRect ZLightTableView::CellRect(int cell) const
{
    // An all-zero layout would otherwise divide by zero in the next two lines.
    if (FLayout.Columns <= 0)
        return {};
    // Cells fill row by row. With 3 columns, cell 4 lands in column 1, row 1; at 323 by 390 its
    // corner is 5 + 328 = 333 across and 5 + 395 = 400 down.
    const int column = cell % FLayout.Columns;
    const int row = cell / FLayout.Columns;
    return {kViewBorder + column * (FLayout.ThumbWidth + kViewBorder), kViewBorder + row * (FLayout.ThumbHeight + kViewBorder),
            FLayout.ThumbWidth, FLayout.ThumbHeight};
}

QList<int> ZLightTableView::Selected() const
{
    // The numbers come out in ascending order whatever order the user clicked in, so the first
    // entry is the lowest selected cell.
    QList<int> cells;
    for (int i = 0; i < CellCount(); ++i)
        if (FCells[size_t(i)].Selected)
            cells.append(i);
    return cells;
}

void ZLightTableView::Select(const QList<int> &cells)
{
    // Replaces the whole selection. Numbers without a cell are ignored, and the signal is sent
    // even when nothing changed.
    for (int i = 0; i < CellCount(); ++i)
        FCells[size_t(i)].Selected = cells.contains(i);
    update();
    emit SelectionChanged();
}

void ZLightTableView::mousePressEvent(QMouseEvent *event)
{
    // Borders separate the cells, so at most one contains the point. A click between cells or on a
    // free place keeps the selection.
    for (int i = 0; i < CellCount(); ++i) {
        if (!CellRect(i).contains(event->position().toPoint()))
            continue;
        if (event->modifiers() & Qt::ControlModifier) {
            QList<int> cells = Selected();
            if (cells.contains(i))
                cells.removeAll(i);
            else
                cells.append(i);
            Select(cells);
        } else {
            Select({i});
        }
        return;
    }
}

void ZLightTableView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    QFont font = this->font();
    font.setPointSize(8);
    // The metrics must come from the same font the caption is drawn with, or the cut text would
    // not match the space.
    const QFontMetrics metrics(font);
    for (int i = 0; i < CellCount(); ++i) {
        const ZCell &cell = FCells[size_t(i)];
        const QRect r = CellRect(i);
        const int left = r.left();
        const int top = r.top();
        const int tw = r.width();
        const int th = r.height();
        painter.fillRect(QRect(QPoint(left, top), QPoint(left + tw - 3, top + th - 3)),
                         cell.Selected ? colours.color(QPalette::Highlight) : colours.color(QPalette::Button));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRect(QRect(QPoint(left + 1, top + 1), QPoint(left + tw, top + th)));
        // Drawn after the white frame, which lies one pixel further right and down, so the grey
        // line stays on top where they meet.
        painter.setPen(QPen(Qt::gray, 1));
        painter.drawRect(QRect(QPoint(left, top), QPoint(left + tw - 1, top + th - 1)));

        const QRect caption(QPoint(left + kMarginLeft, top + th - kMarginBottom - kCaptionHeight),
                            QPoint(left + tw - kMarginRight, top + th - kMarginBottom));
        painter.fillRect(caption, colours.color(QPalette::Base));
        painter.setPen(Qt::gray);
        painter.drawLine(caption.topLeft(), caption.topRight());
        painter.drawLine(caption.topLeft(), caption.bottomLeft());
        painter.setPen(Qt::white);
        painter.drawLine(caption.bottomLeft(), caption.bottomRight());
        painter.drawLine(caption.topRight(), caption.bottomRight());
        // Clip, font and pen apply to the caption only. Without the restore, the clip would cut
        // away the picture below and the cells that follow.
        painter.save();
        painter.setClipRect(caption);
        painter.setFont(font);
        painter.setPen(colours.color(QPalette::WindowText));
        const QString text = FitCaption(cell.Caption, metrics, caption.width() - 4);
        painter.drawText(QRect(caption.left() + 2, caption.top() + 2, caption.width() - 4, caption.height() - 2),
                         Qt::AlignHCenter | Qt::AlignTop, text);
        painter.restore();

        // The same area as PictureBox, placed within this cell.
        const QRect box(left + kMarginLeft, top + kMarginTop, tw - kMarginLeft - kMarginRight,
                        th - kMarginTop - kMarginBottom - kCaptionHeight - kCaptionGap);
        if (!cell.Picture.isNull()) {
            // Scaled to fit but never beyond the pixmap's own size: 200 by 100 in a box of 303 by
            // 344 would grow to 303 by 151 and is held at 200 by 100, then centred at offset 51,
            // 122. A null pixmap leaves the box empty.
            const QSize size = cell.Picture.size().scaled(box.size(), Qt::KeepAspectRatio).boundedTo(cell.Picture.size());
            painter.drawPixmap(QRect(QPoint(box.left() + (box.width() - size.width()) / 2,
                                            box.top() + (box.height() - size.height()) / 2),
                                     size),
                               cell.Picture);
        }
    }
}

// ---- the form ----

TDlgLeuchtpult::TDlgLeuchtpult(const ZPictureList &pictures, ZLightTableDialogs dialogs, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgLeuchtpult"), parent), FPictures(pictures), FDialogs(std::move(dialogs))
{
    setWindowTitle(QStringLiteral("LEUCHTPULT"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each call also appends to the toolbar, so the order of the calls is the order of the
    // buttons.
    auto newAction = [this](const char *name, const QString &text, const std::function<void()> &execute,
                            QList<QKeySequence> keys = {}) {
        QAction *action = NewFormAction(this, name, text, {}, keys, execute);
        ToolBar->addAction(action);
        return action;
    };
    Action_Belichtungskorrektur = newAction("Action_Belichtungskorrektur", QStringLiteral("Belichtung"), [this] { Action_BelichtungskorrekturExecute(); });
    Action_Ausschnitt = newAction("Action_Ausschnitt", QStringLiteral("Ausschnitt"), [this] { Action_AusschnittExecute(); });
    Action_Grayscale = newAction("Action_Grayscale", QStringLiteral("Graustufen"), [this] { Action_GrayscaleExecute(); });
    Action_Quality = newAction("Action_Quality", QStringLiteral("Qualität"), [this] { Action_QualityExecute(); });
    ToolBar->addSeparator();
    Cb_AntiAliasing = new QComboBox(ToolBar);
    Cb_AntiAliasing->setObjectName(QStringLiteral("Cb_AntiAliasing"));
    // The position in this list is the value stored in the configuration and handed to
    // ShrinkBitmap, so reordering the entries changes what a stored choice means.
    Cb_AntiAliasing->addItems({QStringLiteral("Ohne Kantenglättung"), QStringLiteral("Schnelle Anzeige"), QStringLiteral("Hohe Qualität")});
    ToolBar->addWidget(Cb_AntiAliasing);
    ToolBar->addSeparator();
    Action_Close = newAction("Action_Close", QStringLiteral("Schließen"), [this] { done(QDialog::Accepted); }, {QKeySequence(Qt::Key_Escape)});
    layout->addWidget(ToolBar);

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto *panelLayout = new QVBoxLayout(Panel);
    panelLayout->setContentsMargins(20, 20, 20, 20);
    ThumbViewer = new ZLightTableView(Panel);
    ThumbViewer->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *action : {Action_Belichtungskorrektur, Action_Ausschnitt, Action_Grayscale, Action_Quality, Action_Close})
        ThumbViewer->addAction(action);
    panelLayout->addWidget(ThumbViewer);
    layout->addWidget(Panel, 1);

    connect(ThumbViewer, &ZLightTableView::SelectionChanged, this, &TDlgLeuchtpult::UpdateActions);
    // No cell exists yet, so this greys the editing actions until the first selection.
    UpdateActions();
}

void TDlgLeuchtpult::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    if (FShown)
        return;
    // Filling waits for the first show because the layout is computed from the view's actual size;
    // later shows keep the cells as they are.
    FShown = true;
    bool ok = false;
    const int stored = Config ? Config->ReadDialogString(this, QStringLiteral("AntiAliasing")).toInt(&ok) : 0;
    // A missing, non-numeric or out-of-range stored value falls back to the first entry.
    Cb_AntiAliasing->setCurrentIndex(ok && stored >= 0 && stored < Cb_AntiAliasing->count() ? stored : 0);
    // Attached only now, so that setting the stored choice does not fill twice.
    connect(Cb_AntiAliasing, &QComboBox::currentIndexChanged, this, &TDlgLeuchtpult::FillView);
    // Placed before filling, since FillView measures the view.
    PlaceFormOnMonitor(Config && Config->Viewer ? Config->Viewer->GetMonitor() : 0, this);
    FillView();
    ThumbViewer->Select({0});
}

void TDlgLeuchtpult::closeEvent(QCloseEvent *event)
{
    if (Config)
        Config->WriteDialogString(this, QStringLiteral("AntiAliasing"), QString::number(Cb_AntiAliasing->currentIndex()));
    TDlgOrvena::closeEvent(event);
}

QPixmap TDlgLeuchtpult::Prepared(ZBild &picture) const
{
    ZBitmap bitmap;
    if (!DataBase)
        return {};
    // The clipping's own rectangle, as the export and the wallpaper cut it.
    bool aborted = false;
    const ZField *clipping = picture.FieldByID(ZBild::FieldClipping);
    if (clipping->IsNotNull())
        static_cast<const ZRectField *>(clipping)->LoadClippedPicture(bitmap, aborted);
    else
        DataBase->LoadOriginal(picture, bitmap, aborted);
    // An aborted load gives a null pixmap; the cell then keeps its frame and caption without a
    // picture.
    if (aborted)
        return {};
    // The corrections work on the loaded bitmap before it is shrunk to the cell.
    ApplyViewerRecipe(bitmap, ViewerRecipe(picture, ZViewerSwitches()));
    const QSize box = ThumbViewer->PictureBox();
    ZDataBase::ShrinkBitmap(bitmap, box.width(), box.height(), Cb_AntiAliasing->currentIndex());
    return QPixmap::fromImage(bitmap.ToQImage());
}

void TDlgLeuchtpult::FillView()
{
    const int count = int(FPictures.size());
    ZWaitCursor hourglass;
    ZProgressGuard progress(GetLangText(kLoadingText), count, false, false);
    ThumbViewer->Clear();
    // Must precede the loop: Prepared shrinks to PictureBox, which reads this layout.
    ThumbViewer->SetLayout(LightTableLayout(count, ThumbViewer->width(), ThumbViewer->height()));
    for (const auto &picture : FPictures) {
        StepProgress();
        // A picture that could not be loaded still gets its cell; skipping it would shift the
        // later cells against FPictures. A cancel only leaves cells off the end, so the numbering
        // holds.
        ThumbViewer->AddCell(Prepared(*picture), picture->GetDisplayCaption());
        if (ProgressCancelled())
            break;
    }
    // Clear dropped the selection without a signal, so the actions are brought up to date here.
    UpdateActions();
}

void TDlgLeuchtpult::UpdateActions()
{
    const int selected = int(ThumbViewer->Selected().size());
    Action_Belichtungskorrektur->setEnabled(selected == 1 && bool(FDialogs.ExecuteExposureCorrection));
    Action_Ausschnitt->setEnabled(selected == 1 && bool(FDialogs.ExecuteClipping));
    Action_Grayscale->setEnabled(selected >= 1);
    Action_Quality->setEnabled(selected >= 1 && bool(FDialogs.ExecuteSetQuality));
}

void TDlgLeuchtpult::Redraw(int cell)
{
    // The picture is prepared anew from its fields, so the cell shows the edit; the browser, if
    // linked, is refreshed too.
    ThumbViewer->SetCellPicture(cell, Prepared(*FPictures[size_t(cell)]));
    if (PictureBrowserLink())
        PictureBrowserLink()->RefreshPicture(*FPictures[size_t(cell)]);
}

void TDlgLeuchtpult::EditOne(const std::function<bool(ZBild &picture)> &dialog)
{
    const QList<int> selected = ThumbViewer->Selected();
    if (selected.size() != 1 || !dialog || !DataBase)
        return;
    ZBild &picture = *FPictures[size_t(selected.first())];
    // Opened before the lock is taken and kept across the dialog, so lock and edit belong to the
    // same transaction. If the lock fails, the function leaves without a commit.
    ZCommandTransaction transaction;
    if (!TryLockForEdit(picture))
        return;
    if (dialog(picture))
        Redraw(selected.first());
    // Reached when the dialog reports no change as well; only the redraw depends on its answer.
    transaction.Commit();
}

void TDlgLeuchtpult::Action_BelichtungskorrekturExecute()
{
    EditOne(FDialogs.ExecuteExposureCorrection);
}

void TDlgLeuchtpult::Action_AusschnittExecute()
{
    EditOne(FDialogs.ExecuteClipping);
}

void TDlgLeuchtpult::Action_GrayscaleExecute()
{
    const QList<int> selected = ThumbViewer->Selected();
    // The question comes before the transaction starts, so none stays open while the user decides.
    if (selected.isEmpty() || !DataBase || !ConfirmAction(QStringLiteral("LIGHTBOX_GRAYSCALE")))
        return;
    ZCommandTransaction transaction;
    {
        ZProgressGuard progress(GetLangText(kGrayscaleText), int(selected.size()), true, false);
        ZWaitCursor hourglass;
        for (int cell : selected) {
            StepProgress();
            ZBild &picture = *FPictures[size_t(cell)];
            // Unlike the quality command, a picture that cannot be locked is passed over and the
            // others are still changed.
            if (!TryLockForEdit(picture))
                continue;
            ZField *gray = picture.FieldByID(ZBild::FieldGrayscale);
            // Each picture flips its own value, so a mixed selection is swapped, not made uniform.
            gray->SetAsBoolean(!gray->AsBoolean());
            picture.UpdateRecord();
            Redraw(cell);
        }
    }
    transaction.Commit();
}

void TDlgLeuchtpult::Action_QualityExecute()
{
    const QList<int> selected = ThumbViewer->Selected();
    if (selected.isEmpty() || !DataBase || !FDialogs.ExecuteSetQuality)
        return;
    ZCommandTransaction transaction;
    // All or none: one picture another user holds leaves every quality as it was.
    for (int cell : selected)
        if (!TryLockForEdit(*FPictures[size_t(cell)]))
            return;
    // The dialog edits only the picture in the lowest selected cell; its resulting quality serves
    // as the pattern for the others.
    ZBild &first = *FPictures[size_t(selected.first())];
    if (!FDialogs.ExecuteSetQuality(first)) {
        transaction.Commit();
        return;
    }
    const QString quality = first.FieldByID(ZBild::FieldQualitaet)->AsString();
    // Starts at the second cell, since the first already has the value from the dialog. The cells
    // are not prepared again here; only the browser is refreshed.
    for (int cell : selected.mid(1)) {
        ZBild &picture = *FPictures[size_t(cell)];
        picture.FieldByID(ZBild::FieldQualitaet)->SetAsString(quality);
        picture.UpdateRecord();
        if (PictureBrowserLink())
            PictureBrowserLink()->RefreshPicture(picture);
    }
    transaction.Commit();
}

void ExecuteLightTable(const ZPictureList &pictures, const ZLightTableDialogs &dialogs)
{
    // A single picture is a caller's error; its box comes before any window opens.
    if (pictures.size() == 1)
        LightTableLayout(1, 0, 0);
    // The form is owned here and destroyed on return; exec holds the caller until it is closed.
    std::unique_ptr<TDlgLeuchtpult> form(TDlgOrvena::create<TDlgLeuchtpult>(pictures, dialogs, ActiveOwnerForm()));
    form->exec();
}
