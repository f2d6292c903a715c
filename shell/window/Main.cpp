#include "window/Main.h"

#include "window/DatabaseCommands.h"

#include "window/BarLayout.h"
#include "GloVar.h"
#include "window/MenuBuilder.h"
#include "MessageBoxes.h"
#include "OrvenaBaseDialog.h"
#include "panels/PanelHandOver.h"
#include "PrgConfig.h"
#include "RegistryStore.h"
#include "database/DataBase.h"

#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <cmath>

TMainForm *MainForm = nullptr;
bool Closing = false;

namespace {

const QString kDockLayoutValue = QStringLiteral("DockLayout");
// The tree's share of the window's width, in hundred-thousandths, saved with the dock layout.
const QString kExplorerShareValue = QStringLiteral("ExplorerShare");
constexpr double kShareScale = 100000.0;
const QString kBarLayoutValue = QStringLiteral("BarLayout");
constexpr int kRejectedStartFileText = 9500;

// Fusion paints the buttons of a dock's title from built-in images that it parses anew at every
// request, and a dock asks at each layout of its title: some 190 times before the first film is
// listed, 13 M instructions. These four depend on nothing but the style and are kept; every
// other request passes to the style itself.
class ZDockTitleStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (icon) {
        case SP_TitleBarNormalButton:
        case SP_TitleBarMinButton:
        case SP_TitleBarCloseButton:
        case SP_DockWidgetCloseButton: {
            auto known = FIcons.constFind(icon);
            if (known == FIcons.cend())
                known = FIcons.insert(icon, QProxyStyle::standardIcon(icon, option, widget));
            return *known;
        }
        default:
            return QProxyStyle::standardIcon(icon, option, widget);
        }
    }

private:
    mutable QHash<int, QIcon> FIcons;
};

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Orvena"));
    resize(1024, 700);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);

    dxPanelExplorer = createDockPanel("dxPanelExplorer");
    dxPanelSystem = createDockPanel("dxPanelSystem");
    dxPanelBrowser = createDockPanel("dxPanelBrowser");
    dxPanelPreview = createDockPanel("dxPanelPreview");
    dxPanelEXIFData = createDockPanel("dxPanelEXIFData");
    dxPanelProperties = createDockPanel("dxPanelProperties");
    dxPanelFilter = createDockPanel("dxPanelFilter");
    dxPanelDescription = createDockPanel("dxPanelDescription");
    dxPanelAssignment = createDockPanel("dxPanelAssignment");
    dxPanelTechnicalInfo = createDockPanel("dxPanelTechnicalInfo");
    // Only Fusion's images are known to depend on nothing else. Made after the docks, so that it
    // is deleted after them.
    if (style()->name() == QLatin1String("fusion")) {
        auto *titleStyle = new ZDockTitleStyle(QStyleFactory::create(QStringLiteral("fusion")));
        titleStyle->setParent(this);
        for (QDockWidget *dock : findChildren<QDockWidget *>(Qt::FindDirectChildrenOnly))
            dock->setStyle(titleStyle);
    }
    arrangeDesignedDocks();

    StatusBar = new TOrvenaStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);

    BrowserPopup = new QMenu(this);
    BrowserPopup->setObjectName(QStringLiteral("BrowserPopup"));
    BrowserPopup->setToolTipsVisible(true);
    FBarItems = new ZBarItems(this);
    Images.LoadFromFolder(ProgramDir + QStringLiteral("icons"));
    SetProgramImageList(&Images);
    CreateActions();
    for (QDockWidget *dock : PicturePanels())
        connect(dock, &QDockWidget::visibilityChanged, this, [this, dock](bool visible) {
            if (ZDockPanelTarget *target = visible ? PanelTarget(dock) : nullptr)
                target->ShowPendingItem();
        });

    AutoOpenTimer = new QTimer(this);
    AutoOpenTimer->setObjectName(QStringLiteral("AutoOpenTimer"));
    AutoOpenTimer->setInterval(100);
    connect(AutoOpenTimer, &QTimer::timeout, this, &TMainForm::AutoOpenTimerTimer);

    TranslateForm(this);
    FormCreate();
    InstallQuitKeys();
}

TMainForm::~TMainForm()
{
    FormDestroy();
    EndLocalEngineWarmUp();
    if (MainForm == this) {
        SetDatabaseActivityHandler({});
        SetTransactionIndicatorHandler({});
    }
    if (MainForm == this)
        MainForm = nullptr;
    if (ProgramImageList() == &Images)
        SetProgramImageList(nullptr);
}

QDockWidget *TMainForm::createDockPanel(const char *name)
{
    auto *dock = new QDockWidget(this);
    dock->setObjectName(QLatin1String(name));
    return dock;
}

// Left the database tree above the system folders; beside them the browser above the tabs of
// the seven information panels, the preview in front.
void TMainForm::arrangeDesignedDocks()
{
    addDockWidget(Qt::LeftDockWidgetArea, dxPanelExplorer);
    splitDockWidget(dxPanelExplorer, dxPanelSystem, Qt::Vertical);
    addDockWidget(Qt::RightDockWidgetArea, dxPanelBrowser);
    splitDockWidget(dxPanelBrowser, dxPanelPreview, Qt::Vertical);
    QDockWidget *previous = dxPanelPreview;
    for (QDockWidget *dock : {dxPanelEXIFData, dxPanelProperties, dxPanelFilter, dxPanelDescription,
                              dxPanelAssignment, dxPanelTechnicalInfo}) {
        tabifyDockWidget(previous, dock);
        previous = dock;
    }
    dxPanelPreview->raise();
    resizeDocks({dxPanelExplorer, dxPanelBrowser}, {260, 764}, Qt::Horizontal);
    FExplorerShare = 260.0 / 1024.0;
    dxPanelExplorer->installEventFilter(this);
    resizeDocks({dxPanelExplorer, dxPanelSystem}, {380, 240}, Qt::Vertical);
    resizeDocks({dxPanelBrowser, dxPanelPreview}, {400, 220}, Qt::Vertical);
}

void TMainForm::FormCreate()
{
    // The bar framework's German dialog and menu texts are in the language file (context
    // "dxBarManager"); Qt's toolbars bring no customisation dialog or menu that shows such
    // texts, so there is nothing to replace yet.
    Config = new TPrgConfig();
    FLayoutStore = std::make_unique<ZRegistryStore>();

    FactoryDockLayout = saveState();
    Config->RestoreFormPosition(this);
    if (const std::optional<QByteArray> saved = FLayoutStore->ReadBinary(LayoutKeyPath, kDockLayoutValue)) {
        if (restoreState(*saved)) { // an unreadable layout leaves the designed one
            // The restored sizes belong to the width the window had when it was left; a maximised
            // window is first laid out at its normal width, and a share taken from that first
            // layout made the tree wider at each start. The share saved with the layout holds.
            const int share = FLayoutStore->ReadInteger(LayoutKeyPath, kExplorerShareValue).value_or(0);
            FExplorerShare = share > 0 && share < kShareScale ? share / kShareScale : 0.0;
        }
    }

    const QList<QDockWidget *> panels = {dxPanelExplorer,    dxPanelSystem,      dxPanelBrowser,
                                         dxPanelPreview,     dxPanelEXIFData,    dxPanelProperties,
                                         dxPanelFilter,      dxPanelDescription, dxPanelAssignment,
                                         dxPanelTechnicalInfo};
    for (QDockWidget *panel : panels) {
        auto *form = new QWidget(panel);
        form->setContentsMargins(0, 0, 0, 0);
        panel->setWidget(form);
        form->show();
        FDockedForms.append(form);
    }

    // The database layer calls these around every statement and transaction.
    SetDatabaseActivityHandler([](bool active) {
        if (MainForm)
            MainForm->SetStatus(2, active ? QStringLiteral("IN") : QStringLiteral("OUT"));
    });
    SetTransactionIndicatorHandler([](bool open) {
        if (MainForm)
            MainForm->SetStatus(1, open ? QStringLiteral("TA") : QString());
    });
    InstallOwnHandlers();
    // No database is open yet: this puts the window into its no-database state, with the
    // menus and toolbars of "orvena.xml".
    CloseDatabase();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Without a central widget Qt shares a change of the window's width among the dock areas by
// their sizes, and the tree grows as much as the browser beside it; the browser's tabs were
// cut to a few letters then.
void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FLaidOutWidth = width();
    if (!ExplorerBesideBrowser() || width() <= 0)
        return;
    if (FExplorerShare <= 0.0) {
        FExplorerShare = double(dxPanelExplorer->width()) / width();
        return;
    }
    // Sizes that fit beside the separator are taken as they are; more would be shared out
    // again, and the tree lose a few pixels at every start.
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const int left = int(std::lround(FExplorerShare * width()));
    resizeDocks({dxPanelExplorer, dxPanelBrowser}, {left, width() - left - separator}, Qt::Horizontal);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // A new width of the tree in a window of the same width is the user's drag of the separator.
    if (watched == dxPanelExplorer && event->type() == QEvent::Resize && width() == FLaidOutWidth && width() > 0
        && ExplorerBesideBrowser())
        FExplorerShare = double(dxPanelExplorer->width()) / width();
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::ExplorerBesideBrowser() const
{
    return dockWidgetArea(dxPanelExplorer) == Qt::LeftDockWidgetArea && dockWidgetArea(dxPanelBrowser) == Qt::RightDockWidgetArea
           && !dxPanelExplorer->isFloating() && !dxPanelBrowser->isFloating() && dxPanelExplorer->isVisible()
           && dxPanelBrowser->isVisible();
}

void TMainForm::FormShow()
{
    if (FShown)
        return;
    FShown = true;
    AutoOpenTimer->start();
    // The engine sets itself up on the catalogue while the timer runs.
    if (FDatabaseCommands)
        WarmUpLocalEngine(AutoOpenFileName());
}

void TMainForm::AutoOpenTimerTimer()
{
    AutoOpenTimer->stop();
    if (!ProgramParameters.RejectedStartFile.isEmpty())
        ShowLangErrorFmt(kRejectedStartFileText, {QDir::toNativeSeparators(ProgramParameters.RejectedStartFile)});
    const QString fileName = AutoOpenFileName();
    if (FDatabaseCommands && !fileName.isEmpty())
        FDatabaseCommands->OpenDatabaseFile(fileName, false);
    // Only now: what the open does must still know it runs as part of the start.
    Starting = false;
}

QString TMainForm::AutoOpenFileName() const
{
    return AutoOpenDatabaseFile(ProgramParameters.StartFile, Config);
}

bool TMainForm::FormCloseQuery()
{
    Closing = true;
    return true;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

QString TMainForm::barLayoutKey() const
{
    return MenuKeyPath + MenuId;
}

void TMainForm::ApplySavedBarLayout()
{
    FactoryBarLayout = SaveToolBarLayout(this);
    if (const std::optional<QByteArray> saved = FLayoutStore->ReadBinary(barLayoutKey(), kBarLayoutValue))
        RestoreToolBarLayout(this, *saved); // an unreadable layout leaves the bars as built
}

void TMainForm::SaveBarLayout()
{
    FLayoutStore->WriteBinary(barLayoutKey(), kBarLayoutValue, SaveToolBarLayout(this));
}

void TMainForm::SaveDockLayout()
{
    FLayoutStore->WriteBinary(LayoutKeyPath, kDockLayoutValue, saveState());
    double share = FExplorerShare;
    if (ExplorerBesideBrowser() && width() > 0)
        share = double(dxPanelExplorer->width()) / width();
    FLayoutStore->WriteInteger(LayoutKeyPath, kExplorerShareValue, int(std::lround(share * kShareScale)));
}

void TMainForm::FormDestroy()
{
    // The views and the settings the close writes to are still there.
    CloseDatabase(false);
    if (Config)
        Config->SaveFormPosition(this);
    SaveBarLayout();
    SaveDockLayout();

    // The browser's file list and the system folder tree are linked both ways: the browser goes
    // first, then the information panels and the explorer, the system folder tree last.
    const int order[] = {2, 9, 8, 7, 6, 5, 4, 3, 0, 1};
    for (int index : order)
        delete FDockedForms.value(index);
    FDockedForms.clear();

    delete Config;
    Config = nullptr;
}
