/*
 * Builds a window with a read-only grid of distances between pictures and sizes it to its content.
 * ExecuteDistanceTable drives it in a fixed order: create the dialog, fill it, let the layout run,
 * fit the window, then run it. Filling turns the pictures into points and hands them to a
 * ZDistanceModel, which the view shows. The fitting step relies on the section sizes that the
 * constructor gives the headers, so both must be changed together.
 */
#include "maps/BerechneEntfernungen.h"

#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "PrgConfig.h"
#include "entities/Bild.h"
#include "maps/DistanceTable.h"
#include "maps/MapForms.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kGridColumnWidth = 80;
constexpr int kGridRowHeight = 20;

// The grid's columns are 80 pixels wide unless the widest distance text ("20.001,60 km",
// half the earth's circumference) needs more in the font in use: a cut number misleads.
int ColumnWidth(const QFontMetrics &metrics)
{
    return std::max(kGridColumnWidth, metrics.horizontalAdvance(FormatDistanceKm(99999990)) + 10);
}

} // namespace

TDlgBerechneEntfernungen::TDlgBerechneEntfernungen(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgBerechneEntfernungen"), parent)
{
    setWindowTitle(QStringLiteral("Entfernungstabelle"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager"));
    Action_Close = NewFormAction(this, "Action_Close", QStringLiteral("Schließen"), QStringLiteral("Fenster schließen"),
                                 {QKeySequence(Qt::Key_Escape)}, [this] { close(); });
    bar->addAction(Action_Close);
    layout->addWidget(bar);

    StringGrid = new QTableView(this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setShowGrid(true);
    const int columnWidth = ColumnWidth(StringGrid->fontMetrics());
    StringGrid->horizontalHeader()->setDefaultSectionSize(columnWidth);
    // The minimum equals the default and the resize mode below is Fixed, so the sections keep the
    // size from which FitToGrid calculates the window.
    StringGrid->horizontalHeader()->setMinimumSectionSize(columnWidth);
    StringGrid->horizontalHeader()->setFixedHeight(kGridRowHeight);
    StringGrid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    StringGrid->verticalHeader()->setMinimumSectionSize(kGridRowHeight);
    // The row header is as wide as a data column because FitDistanceGrid is given a single column
    // width for the whole grid.
    StringGrid->verticalHeader()->setFixedWidth(columnWidth);
    StringGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    layout->addWidget(StringGrid, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);
    resize(800, 600);
    // Restoring comes after the resize, so that a stored position wins over 800 x 600.
    if (Config)
        Config->RestoreFormPosition(this);
}

void TDlgBerechneEntfernungen::FillDistanceTable(const std::vector<std::shared_ptr<ZBild>> &pictures)
{
    // Null pictures are skipped, so the grid can have fewer rows than the vector has entries.
    std::vector<ZDistancePoint> points;
    points.reserve(pictures.size());
    for (const std::shared_ptr<ZBild> &picture : pictures)
        if (picture)
            points.push_back({picture->GetFilmPosText(), picture->FieldByID(ZBild::FieldLatitude)->AsString(),
                              picture->FieldByID(ZBild::FieldLongitude)->AsString()});
    FillDistanceTable(std::move(points));
}

void TDlgBerechneEntfernungen::FillDistanceTable(std::vector<ZDistancePoint> points)
{
    // The model is a child of the dialog and would otherwise stay alive until the dialog goes; on
    // the first call FModel is null and the delete does nothing.
    delete FModel;
    FModel = new ZDistanceModel(std::move(points), this);
    StringGrid->setModel(FModel);
}

void TDlgBerechneEntfernungen::FitToGrid()
{
    const ZGridFit fit = FitDistanceGrid(FModel ? FModel->rowCount() : 0,
                                       StringGrid->horizontalHeader()->defaultSectionSize(), kGridRowHeight);
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect frame = geometry();
    if (fit.FitsWidth) {
        // An axis that does not fit keeps its present size and place. A width of 500 on a desktop
        // 1920 wide starts 710 pixels from its left edge.
        frame.setWidth(fit.Width);
        frame.moveLeft(desktop.left() + (desktop.width() - fit.Width) / 2);
    }
    if (fit.FitsHeight) {
        // The grid's top edge stands for the height of the tool bar above it, which is why the
        // layout must have run before.
        const int height = fit.Height + StringGrid->geometry().top() + StatusBar->sizeHint().height();
        frame.setHeight(height);
        frame.moveTop(desktop.top() + (desktop.height() - height) / 2);
    }
    setGeometry(frame);
}

void ExecuteDistanceTable(const std::vector<std::shared_ptr<ZBild>> &pictures)
{
    auto *dialog = TDlgOrvena::create<TDlgBerechneEntfernungen>(ActiveOwnerForm());
    dialog->FillDistanceTable(pictures);
    // The layout places the grid below the tool bar only once it has run.
    dialog->layout()->activate();
    // On an axis that fits, this replaces the size and position restored by the constructor.
    dialog->FitToGrid();
    RunMapDialog(dialog);
}
