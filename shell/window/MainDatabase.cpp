#include "window/MainDatabase.h"

#include "DlgLogin.h"
#include "DlgNewInternalDatabase.h"
#include "browser/Browser.h"
#include "DlgReorgRequired.h"
#include "DlgReorganisieren.h"
#include "GloVar.h"
#include "Language.h"
#include "window/Main.h"
#include "MessageBoxes.h"
#include "OrvenaApplication.h"
#include "PrgConfig.h"
#include "Prompter.h"
#include "ProgramEnd.h"
#include "TerminationSignals.h"
#include "browser/ThumbCache.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "database/backends/FirebirdBackend.h"

#include <QDockWidget>
#include <QFileInfo>

namespace {

constexpr int kOpenFilterText = 469;
constexpr int kReplaceOpenCatalogueText = 9560;

// New and Open close the open catalogue before they open theirs; the user may keep it.
bool MayReplaceOpenCatalogue()
{
    return !DataBase || AskYesNoLang(kReplaceOpenCatalogueText) == mrYes;
}

} // namespace

bool ZMainOpenServices::Login(ZDataBase &database)
{
    return ExecuteLogin(database);
}

bool ZMainOpenServices::AskReorgRequired()
{
    return ::AskReorgRequired();
}

bool ZMainOpenServices::Reorganise(ZDataBase &)
{
    return ExecuteReorganisation(ClearPictureViews);
}

void ClearPictureViews()
{
    if (DlgBrowser)
        DlgBrowser->ClearPictures();
    if (ThumbnailCache)
        ThumbnailCache->ClearCache();
}

ZMainDatabase::ZMainDatabase(TMainForm &form, std::unique_ptr<ZOpenServices> services)
    : FForm(&form), FSignalContext(std::make_unique<QObject>()),
      FServices(services ? std::move(services) : std::make_unique<ZMainOpenServices>()), FOpener(*this, *FServices)
{
    FForm->SetDatabaseCommands(this);
    // The desktop lists the program by its main window, so that window shows the application
    // title (a batch run's percentage too).
    SetApplicationTitleHook([this](const QString &title) {
        if (FForm)
            FForm->setWindowTitle(title);
    });
    // A termination signal (a logout, a kill) closes the window as the user would, and the
    // catalogue is closed in order. The program catches the signal itself: the client library's
    // signal thread may miss a signal that comes early, and where it took one, the detach at the
    // end never returned. The library sets its catch up first, so that ours replaces it; should
    // its thread see a signal all the same, it leaves the attachments alone.
    SetFirebirdSignalHandler([] {});
    QObject *context = FSignalContext.get();
    SetTerminationSignalHandler([this, context] {
        // The work running now stops after its current picture, not after the next ones.
        RequestProgramEnd();
        QMetaObject::invokeMethod(
            context,
            [this] {
                if (FForm)
                    FForm->RequestQuit();
            },
            Qt::QueuedConnection);
    });
}

ZMainDatabase::~ZMainDatabase()
{
    SetFirebirdSignalHandler({});
    SetTerminationSignalHandler({});
    SetApplicationTitleHook({});
    if (FForm)
        FForm->SetDatabaseCommands(nullptr);
    FOpener.CloseDatabase(false);
}

void ZMainDatabase::OpenDatabase()
{
    if (!FForm)
        return;
    ZOpenFileRequest request;
    request.FormName = QStringLiteral("DlgOpenDataBase");
    request.Filter = GetLangText(kOpenFilterText);
    // Until the user has opened a catalogue from a folder, the documents are the start: the
    // program's own folder holds no catalogues on this platform.
    if (Config && Config->IsOpenDirectoryRemembered())
        request.StartFolder = Config->GetOpenDirectory();
    request.ShowReadOnly = true;
    const ZOpenFileAnswer chosen = Prompter().openFile(request);
    if (chosen.FileName.isEmpty())
        return;
    if (Config)
        Config->SetOpenDirectory(QFileInfo(chosen.FileName).absolutePath());
    if (!MayReplaceOpenCatalogue())
        return;
    ReplaceOpenCatalogue(chosen.FileName, chosen.ReadOnly);
}

void ZMainDatabase::NewDatabase()
{
    if (!FForm)
        return;
    QString path;
    if (NewDatabaseWizard)
        path = NewDatabaseWizard();
    else
        ExecuteNewDatabaseWizard(path);
    if (path.isEmpty() || !MayReplaceOpenCatalogue())
        return;
    ReplaceOpenCatalogue(path, false);
}

void ZMainDatabase::ReplaceOpenCatalogue(const QString &fileName, bool readOnly)
{
    if (DataBase)
        FOpener.CloseDatabase();
    FOpener.OpenDatabaseFile(fileName, readOnly);
}

void ZMainDatabase::CloseDatabase(bool rebuildMenus)
{
    FOpener.CloseDatabase(rebuildMenus);
}

void ZMainDatabase::OpenDatabaseFile(const QString &fileName, bool readOnly)
{
    FOpener.OpenDatabaseFile(fileName, readOnly);
}

bool ZMainDatabase::BuildMenus(const QString &)
{
    if (!FForm)
        return false;

    // The window reads the role's file from the session itself.
    return FForm->BuildMenus();
}

void ZMainDatabase::UpdateActions()
{
    if (!FForm)
        return;

    FForm->UpdateActions();
}

void ZMainDatabase::SetTitle(const QString &title)
{
    if (!FForm)
        return;

    FForm->setWindowTitle(title);
    SetApplicationTitle(title);
}

void ZMainDatabase::SetExplorerCaption(const QString &caption)
{
    if (!FForm)
        return;

    if (FForm->dxPanelExplorer)
        FForm->dxPanelExplorer->setWindowTitle(caption);
}

void ZMainDatabase::SetExplorerRebuildSuppressed(bool suppressed)
{
    if (FHooks.SuppressRebuild)
        FHooks.SuppressRebuild(suppressed);
}

void ZMainDatabase::ResetViews()
{
    if (!FForm)
        return;

    FForm->ClearPanels();
    FForm->ResetStatus();
    if (FHooks.Reset)
        FHooks.Reset();
}

void ZMainDatabase::FileFormatsChanged()
{
    if (FForm && FHooks.FormatsChanged)
        FHooks.FormatsChanged();
}

void ZMainDatabase::SetUpViews()
{
    if (FHooks.SetUp)
        FHooks.SetUp();
}

void ZMainDatabase::BringToFront()
{
    if (!FForm)
        return;

    if (FForm->isVisible()) {
        FForm->raise();
        FForm->activateWindow();
    }
}
