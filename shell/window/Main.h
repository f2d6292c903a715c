#pragma once
// The main window: the docking site of the ten docked forms, the owner of the menus, toolbars
// and status bar, and the owner of the run's settings object. Creating it sets up the window
// with its saved position and layouts; destroying it saves them and frees what it owns.
#include "window/Actions.h"
#include "ImageList.h"
#include "window/StatusBar.h"
#include "xmlWrapper.h"

#include <QByteArray>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCloseEvent;
class QDockWidget;
class QMenu;
class QMenuBar;
class QShowEvent;
class QTimer;
class QToolBar;
class ZBarItem;
class ZBarItems;
class ZBild;
class ZDatabaseCommands;
class ZDockPanelTarget;
class ZRegistryStore;

struct ZXmlDocumentDeleter
{
    void operator()(_xmlDoc *document) const { FreeXmlDocument(document); }
};
using ZMenuDocument = std::unique_ptr<_xmlDoc, ZXmlDocumentDeleter>;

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
    // Five panels: the two activity lights, the status text, the keyboard state, free text.
    TOrvenaStatusBar *StatusBar = nullptr;
    // The picture browser's context menu, built from the menu definition.
    QMenu *BrowserPopup = nullptr;
    // The pictures of menus, toolbars, popup and explorer, by the definitions' indexes.
    ZImageList Images;
    // One shot, 100 ms after the first show: opens the start database.
    QTimer *AutoOpenTimer = nullptr;

    // The parsed menu definition in use; the explorer reads its explorer element too.
    ZMenuDocument MenuDocument;
    // The menu definition in use, relative to ProgramDir; empty before the first build.
    QString MenuFileName;
    // The "id" of the definition's "appmenu" element; names the saved bar layout.
    QString MenuId = QStringLiteral("factory");
    // The dock layout as designed, taken before the saved one is applied.
    QByteArray FactoryDockLayout;
    // The bar layout as built from the menu definition, taken before the saved one is applied.
    QByteArray FactoryBarLayout;

    // The categories of the actions placed in the main menu, in the order first met.
    QStringList BarCategories;
    // What the information panels were last given; at most one of the two is set.
    std::shared_ptr<ZBild> PanelPicture;
    QString PanelFile;

    // ---- commands (Main_actions.cpp) ----
    // The action of the command, named "Action" + its name without "act"; none for actNone.
    QAction *Action(ZAppAction command) const;
    // The action named by a menu definition ("Quit", any letter case); none, after the error
    // box, for an unknown name and for "None".
    QAction *ActionByName(const QString &name);
    // Installs what a command does; a command without one stays disabled (its subsystem is
    // not there yet). New, open and close go to the database commands instead.
    void SetActionHandler(ZAppAction command, std::function<void()> handler);
    void SetDatabaseCommands(ZDatabaseCommands *commands); // not owned; nullptr removes
    // The browser's page and selection for the action states; without one, the database
    // page with nothing listed.
    void SetBrowserStateSource(std::function<ZBrowserState()> source);
    // Sets enabled, visible and caption of every action from the current state.
    void UpdateActions();
    ZActionContext CurrentActionContext() const;
    // The states of the browser's own actions, as of the last update.
    const ZBrowserActionStates &BrowserActionStates() const { return FBrowserActionStates; }
    // A database is open and the role may create records of the object type.
    bool CanInsert(const QString &typeCode) const;
    // Closes the open database through the database commands; without them only what the
    // window shows is reset: panels, status bar, session, menus and action states.
    void CloseDatabase(bool rebuildMenus = true);

    // ---- menus and toolbars (Main_menus.cpp) ----
    // Loads ProgramDir + fileName as MenuDocument. A checksum text given must be the file's
    // CRC-32 over its first 512 KiB (letter case ignored), else false at once with the document
    // in use kept; a missing or broken file shows its error box and leaves no document.
    bool LoadMenuFile(const QString &fileName, const QString &checksum);
    // Chooses the menu file for the session (the role's file, else "orvena.xml"), loads it
    // unless it is in use and rebuilds bars and popup. False when the database was closed or
    // the program is ending.
    bool BuildMenus();
    // The bars built from the definition, in document order.
    QList<QToolBar *> Bars() const;
    void ActionFixToolbarsExecute();
    void ActionRestoreLayoutExecute();

    // ---- status bar and panel hand-over (Main_status.cpp) ----
    // kind 0: the status text; 1: the transaction light, on for any text; 2: the statement
    // light, on for "IN" and off for "OUT" exactly. Paints at once.
    void SetStatus(int kind, const QString &text);
    void ResetStatus();
    // The status text after the browser's pictures changed: "1 Bild", "16 Bilder"; empty for
    // none, so that no count of an earlier list stays.
    void ShowPictureCount(int count);
    // The information panel form of a dock panel that takes pictures (not owned).
    void SetDockPanelTarget(QDockWidget *dock, ZDockPanelTarget *target);
    void SetPanelsPicture(const std::shared_ptr<ZBild> &picture);
    void SetPanelsFile(const QString &path);
    // Hands the file again when it is the one the panels show (exact comparison).
    void RefreshPanelsFile(const QString &path);
    void ClearPanels();

    // For the menu building, once the toolbars of the definition exist: keeps them as built in
    // FactoryBarLayout and applies the bar layout saved under MenuId, if any.
    void ApplySavedBarLayout();
    // The bar layout to MenuKeyPath + MenuId, the dock layout to LayoutKeyPath; always in the
    // registry, also when the settings live in an ini file.
    void SaveBarLayout();
    void SaveDockLayout();

    // The quit command, its keys under a dialog and a termination signal: the running work
    // stops after its current unit (see RequestProgramEnd), the modal dialogs are rejected, and
    // then the window closes by its normal path. Main_quit.cpp.
    void RequestQuit();
    bool QuitRequested() const { return FQuitRequested; }

    // Always allows closing; sets Closing. The commands that replace the open database call it
    // too and clear Closing again.
    bool FormCloseQuery();

    // The database the auto-open timer opens: the start file of the command line, else the
    // remembered database when remembering is on and the file still exists; empty for none.
    QString AutoOpenFileName() const;

signals:
    // The browser applies these to its own actions.
    void BrowserActionsUpdated(const ZBrowserActionStates &states);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void AutoOpenTimerTimer();
    void InstallQuitKeys();
    void ContinueQuit();

    QDockWidget *createDockPanel(const char *name);
    void arrangeDesignedDocks();
    QString barLayoutKey() const;

    void CreateActions();
    void InstallOwnHandlers();
    void RunAction(ZAppAction command);
    bool HasHandler(ZAppAction command) const;

    void DiscardBars();
    void BuildMenuBar(ZXmlNode node);
    void BuildMainSubMenu(ZXmlNode node, QMenu *parentMenu, QMenuBar *bar);
    void BuildToolBar(ZXmlNode node);
    void BuildPopupSubMenu(ZXmlNode node, QMenu *parent);
    void BuildPopup(ZXmlNode popup);
    ZBarItem *MakeItem(ZXmlNode node, QObject *parent, bool withCheck);
    void RegisterCategory(ZBarItem *item);
    void ArrangeBarRows();
    void SetBarsFixed(bool fixed);

    QList<QDockWidget *> PicturePanels() const;
    ZDockPanelTarget *PanelTarget(QDockWidget *dock) const;

    // The layouts go to the registry whatever the settings object uses.
    std::unique_ptr<ZRegistryStore> FLayoutStore;
    // The hosts of the docked forms, in the order of the dock panels above.
    QList<QWidget *> FDockedForms;
    bool FShown = false;
    bool FQuitRequested = false;
    // The explorer's part of the window's width, kept through resizes of the window and moved
    // by the user's drag of the separator; 0 until a restored layout has been measured.
    double FExplorerShare = 0.0;
    int FLaidOutWidth = 0;
    bool ExplorerBesideBrowser() const;

    std::array<QAction *, AppActionCount> FActions{};
    std::array<std::function<void()>, AppActionCount> FHandlers;
    // Each action's enabled state from the last UpdateActions, before its handler is asked for.
    std::optional<std::array<bool, AppActionCount>> FStatesEnabled;
    ZDatabaseCommands *FDatabaseCommands = nullptr;
    std::function<ZBrowserState()> FBrowserStateSource;
    ZBrowserActionStates FBrowserActionStates;
    ZBarItems *FBarItems = nullptr;
    QList<QPointer<QToolBar>> FBars;
    QHash<QDockWidget *, ZDockPanelTarget *> FPanelTargets;
};

// The program's main window while it exists; created by the program's start.
extern TMainForm *MainForm;
// Set once the main window has been asked to close, and true to the end of the run.
extern bool Closing;
