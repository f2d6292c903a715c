#pragma once
// The main window: the docking site of the ten docked forms, the owner of the menus, toolbars
// and status bar, and the owner of the run's settings object. Creating it sets up the window
// with its saved position and layouts; destroying it saves them and frees what it owns.
#include <QByteArray>
#include <QMainWindow>
#include <QString>

#include <memory>

class QCloseEvent;
class QDockWidget;
class QShowEvent;
class QStatusBar;
class QTimer;
class ZRegistryStore;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // Sets MainForm to the new window first, so that what it creates may already reach it.
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;
    TMainForm(const TMainForm &) = delete;
    TMainForm &operator=(const TMainForm &) = delete;

    // The dock panels; each hosts one docked form.
    QDockWidget *dxPanelExplorer = nullptr;
    QDockWidget *dxPanelSystem = nullptr;
    QDockWidget *dxPanelBrowser = nullptr;
    QDockWidget *dxPanelPreview = nullptr;
    QDockWidget *dxPanelEXIFData = nullptr;
    QDockWidget *dxPanelProperties = nullptr;
    QDockWidget *dxPanelFilter = nullptr;
    QDockWidget *dxPanelDescription = nullptr;
    QDockWidget *dxPanelAssignment = nullptr;
    QDockWidget *dxPanelTechnicalInfo = nullptr;
    QStatusBar *StatusBar = nullptr;
    // One shot, 100 ms after the first show: opens the start database.
    QTimer *AutoOpenTimer = nullptr;

    // The menu definition in use, relative to ProgramDir; empty before the first build.
    QString MenuFileName;
    // The "id" of the definition's "appmenu" element; names the saved bar layout.
    QString MenuId = QStringLiteral("factory");
    // The dock layout as designed, taken before the saved one is applied.
    QByteArray FactoryDockLayout;
    // The bar layout as built from the menu definition, taken before the saved one is applied.
    QByteArray FactoryBarLayout;

    // For the menu building, once the toolbars of the definition exist: keeps them as built in
    // FactoryBarLayout and applies the bar layout saved under MenuId, if any.
    void ApplySavedBarLayout();
    // The bar layout to MenuKeyPath + MenuId, the dock layout to LayoutKeyPath; always in the
    // registry, also when the settings live in an ini file.
    void SaveBarLayout();
    void SaveDockLayout();

    // Always allows closing; sets Closing. The commands that replace the open database call it
    // too and clear Closing again.
    bool FormCloseQuery();

    // The database the auto-open timer opens: the start file of the command line, else the
    // remembered database when remembering is on and the file still exists; empty for none.
    QString AutoOpenFileName() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void AutoOpenTimerTimer();

    QDockWidget *createDockPanel(const char *name);
    void arrangeDesignedDocks();
    QString barLayoutKey() const;

    // The layouts go to the registry whatever the settings object uses.
    std::unique_ptr<ZRegistryStore> FLayoutStore;
    // The hosts of the docked forms, in the order of the dock panels above.
    QList<QWidget *> FDockedForms;
    bool FShown = false;
};

// The program's main window while it exists; created by the program's start.
extern TMainForm *MainForm;
// Set once the main window has been asked to close, and true to the end of the run.
extern bool Closing;
