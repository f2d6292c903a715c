#include "window/ImportCommands.h"

#include "browser/Browser.h"
#include "DatabaseImportieren.h"
#include "explorer/Explorer.h"
#include "explorer/ExplorerCommands.h"
#include "Import.h"
#include "ImportImages.h"
#include "window/Main.h"
#include "window/MainCommands.h"
#include "panels/Panels.h"
#include "system/SystemExplorer.h"
#include "ObjectTypes.h"
#include "database/DataBase.h"

namespace {

// Every way into the import (the file page, the folder tree, a drop, the explorer's popup) is
// checked here when it runs: the states of their buttons and entries were set earlier.
bool MayImport()
{
    return DataBase && !DataBase->ReadOnly() && HasRight(QStringLiteral("1000"), 1);
}

// The pictures may have gone into the film the browser lists: it shows them at once.
void ImportAndRelist(const QString &filmKey, const QString &volumeKey, const QStringList &files)
{
    if (!MayImport())
        return;
    ExecuteImportImages(filmKey, volumeKey, files);
    if (DlgExplorer && DataBase)
        DlgExplorer->RelistShownNode();
}

} // namespace

void InstallImportCommands(TMainForm &form)
{
    const auto import = [](const QStringList &files) { ImportAndRelist(QString(), QString(), files); };
    if (DlgBrowser)
        DlgBrowser->ImportFiles = import;
    if (DlgSystemExplorer)
        DlgSystemExplorer->ImportFiles = import;
    if (DlgExplorer)
        DlgExplorer->SetImportHandler(ImportAndRelist);
    InstalledExplorerCommands().ImportImages = [](const QString &filmKey, const QString &volumeKey) {
        ImportAndRelist(filmKey, volumeKey, {});
    };
    SetExifTagCaptionsChangedHandler(&TDlgExifDatenAnzeige::ClearTagCaptions);
    SetImportedFileHandler([](const QString &source) {
        if (DlgBrowser)
            DlgBrowser->UpdateImportedFile(source);
    });

    // The window's command is the file page's: with the file list focused it takes the
    // selected files, otherwise none.
    form.SetActionHandler(actImportImages, [] {
        if (DlgBrowser)
            DlgBrowser->ActionImportImagesExecute();
    });
    form.SetActionHandler(actDatabaseImporting, [&form] {
        if (!RunUnderLock(QStringLiteral("CONFIGURATION"), ShowImportSettings))
            return;
        form.ClearPanels();
        if (DlgBrowser)
            DlgBrowser->ShowFirstPicture();
    });
    form.UpdateActions();
}
