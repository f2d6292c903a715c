// The main window's commands: one action per command, the lookup by name, the handlers the
// subsystems install, and the update of all action states.
#include "window/Main.h"

#include "window/DatabaseCommands.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "records/Session.h"

#include <QAction>
#include <QDockWidget>

void TMainForm::CreateActions()
{
    for (int i = 1; i < AppActionCount; ++i) {
        const auto command = static_cast<ZAppAction>(i);
        const QString name = AppActionName(command).mid(3);
        auto *action = new QAction(this);
        action->setObjectName(QStringLiteral("Action") + name);
        // Placeholders until the window's translation sets caption, hint and category.
        action->setText(name);
        action->setProperty("category", AppActionCategory(command));
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, command] { RunAction(command); });
        FActions[static_cast<size_t>(i)] = action;
    }
    // The commands whose handlers set a checked state.
    for (ZAppAction command : {actBrowserThumbNails, actBrowserDetailView, actFixToolbars})
        FActions[command]->setCheckable(true);
}

void TMainForm::InstallOwnHandlers()
{
    FHandlers[actFixToolbars] = [this] { ActionFixToolbarsExecute(); };
    FHandlers[actRestoreLayout] = [this] { ActionRestoreLayoutExecute(); };
    const std::pair<ZAppAction, QDockWidget *> panels[] = {
        {actShowExplorerWindow, dxPanelExplorer},
        {actShowSystemExplorerWindow, dxPanelSystem},
        {actShowBrowserWindow, dxPanelBrowser},
        {actShowPreviewWindow, dxPanelPreview},
        {actShowExifWindow, dxPanelEXIFData},
        {actShowPropertiesWindow, dxPanelProperties},
        {actShowFilterWindow, dxPanelFilter},
        {actShowDescriptionWindow, dxPanelDescription},
        {actShowAssignmentWindow, dxPanelAssignment},
        {actShowTechInfoWindow, dxPanelTechnicalInfo},
    };
    for (const auto &[command, dock] : panels) {
        QDockWidget *panel = dock;
        FHandlers[command] = [panel] {
            panel->show();
            panel->raise();
        };
    }
}

QAction *TMainForm::Action(ZAppAction command) const
{
    return static_cast<int>(command) < AppActionCount ? FActions[command] : nullptr;
}

QAction *TMainForm::ActionByName(const QString &name)
{
    const int command = AppActionByName(QStringLiteral("act") + name);
    if (command <= actNone) {
        ShowErrorMessage(QStringLiteral("Invalid property action=\"") + name + QLatin1Char('"'));
        return nullptr;
    }
    return FActions[static_cast<size_t>(command)];
}

void TMainForm::SetActionHandler(ZAppAction command, std::function<void()> handler)
{
    if (command == actNone || static_cast<int>(command) >= AppActionCount)
        return;
    FHandlers[command] = std::move(handler);
    // The handler is all that changed: the action's state as last computed decides. Every
    // state again, settings and rights read anew, cost the start as much as the open once for
    // each of the hundred handlers the subsystems install.
    if (FStatesEnabled)
        FActions[command]->setEnabled((*FStatesEnabled)[command] && HasHandler(command));
    else
        UpdateActions();
}

void TMainForm::SetDatabaseCommands(ZDatabaseCommands *commands)
{
    FDatabaseCommands = commands;
    UpdateActions();
}

void TMainForm::SetBrowserStateSource(std::function<ZBrowserState()> source)
{
    FBrowserStateSource = std::move(source);
}

bool TMainForm::HasHandler(ZAppAction command) const
{
    switch (command) {
    case actQuit: return true;
    case actNew: return FDatabaseCommands != nullptr && FDatabaseCommands->CanCreateDatabase();
    case actOpen:
    case actClose: return FDatabaseCommands != nullptr;
    default: return static_cast<bool>(FHandlers[command]);
    }
}

void TMainForm::RunAction(ZAppAction command)
{
    switch (command) {
    case actQuit:
        RequestQuit();
        return;
    case actNew:
        if (FDatabaseCommands)
            FDatabaseCommands->NewDatabase();
        return;
    case actOpen:
        if (FDatabaseCommands)
            FDatabaseCommands->OpenDatabase();
        return;
    case actClose:
        if (FDatabaseCommands && DataBase)
            FDatabaseCommands->CloseDatabase(true);
        return;
    default:
        // The states again, as the menus would show them now: an action left enabled since the
        // rights or the selection changed (another login, a shortcut, a stale menu) runs nothing
        // its state forbids.
        if (FHandlers[command] && ComputeActionStates(CurrentActionContext())[command].Enabled)
            FHandlers[command]();
    }
}

void TMainForm::CloseDatabase(bool rebuildMenus)
{
    if (FDatabaseCommands) {
        FDatabaseCommands->CloseDatabase(rebuildMenus);
        return;
    }
    // Without the controller no database can have been opened: what is left to reset is what
    // the window shows and the session's login, whose role menu file the menus follow.
    ClearPanels();
    ResetStatus();
    if (Session)
        Session->Reset();
    if (rebuildMenus && !BuildMenus())
        return;
    UpdateActions();
}

ZActionContext TMainForm::CurrentActionContext() const
{
    ZActionContext context;
    context.DatabaseOpen = DataBase != nullptr;
    if (DataBase) {
        context.ReadOnly = DataBase->ReadOnly();
        context.Server = DataBase->IsServer();
    }
    context.LoggedIn = Session && !Session->UserShortSign.isEmpty();
    context.AllRights = !Session || Session->AllRights;
    context.HasRight = [](const QString &code, int level) { return HasRight(code, level, false); };
    if (FBrowserStateSource)
        context.Browser = FBrowserStateSource();
    if (Customising) {
        context.CustomisingLoaded = true;
        context.ImportWithoutCopy = Customising->GetBool1Flag(2);
        context.ChecksumsAtImport = Customising->GetBool1Flag(17);
        context.SkipDuplicates = Customising->GetBool1Flag(18);
    }
    if (Config)
        for (int n = 1; n <= 3; ++n)
            context.Editors[static_cast<size_t>(n - 1)] = {Config->GetExtPixProc(n), Config->GetExtPixProcName(n)};
    return context;
}

void TMainForm::UpdateActions()
{
    const ZActionStates states = ComputeActionStates(CurrentActionContext());
    FStatesEnabled.emplace();
    for (int i = 1; i < AppActionCount; ++i) {
        const auto command = static_cast<ZAppAction>(i);
        const ZActionState &state = states[command];
        QAction *action = FActions[command];
        if (state.Caption)
            action->setText(*state.Caption);
        action->setVisible(state.Visible);
        action->setEnabled(state.Enabled && HasHandler(command));
        (*FStatesEnabled)[command] = state.Enabled;
    }
    FBrowserActionStates = states.Browser;
    emit BrowserActionsUpdated(FBrowserActionStates);
}

bool TMainForm::CanInsert(const QString &typeCode) const
{
    return DataBase && HasRight(typeCode, 1);
}
