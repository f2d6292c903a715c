#pragma once
// The main window's database controller: the commands new, open and close, and what the window
// does around an open and a close (menus, title, actions, views). The views that fill from the
// open catalogue (explorer, browser, panels) hook in through ZViewHooks.
#include "window/DatabaseCommands.h"
#include "window/DatabaseOpener.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TMainForm;

// The administration dialogs: the login, and the reorganisation, which says so until it has
// its own dialog.
class ZMainOpenServices : public ZOpenServices
{
public:
    bool Login(ZDataBase &database) override;
    bool AskReorgRequired() override;
    bool Reorganise(ZDataBase &database) override;
};

// Empties the browser and the thumbnail cache: a reorganisation makes every picture's
// thumbnail and preview again.
void ClearPictureViews();

struct ZViewHooks
{
    std::function<void()> Reset;    // back to no database, before the database goes
    std::function<void()> SetUp;    // filled for the open database
    std::function<void(bool)> SuppressRebuild;
    std::function<void()> FormatsChanged; // the picture library's formats changed
};

class ZMainDatabase : public ZDatabaseCommands, public ZOpenHost
{
public:
    // Without services the real ones serve.
    explicit ZMainDatabase(TMainForm &form, std::unique_ptr<ZOpenServices> services = nullptr);
    ~ZMainDatabase() override;
    ZMainDatabase(const ZMainDatabase &) = delete;
    ZMainDatabase &operator=(const ZMainDatabase &) = delete;

    void SetViewHooks(ZViewHooks hooks) { FHooks = std::move(hooks); }

    // The path of the catalogue the new-database wizard made, empty when cancelled;
    // ExecuteNewDatabaseWizard unless a test replaces it.
    std::function<QString()> NewDatabaseWizard;
    ZDatabaseOpener &Opener() { return FOpener; }

    // ZDatabaseCommands
    // The new-database wizard; the catalogue it made is opened.
    void NewDatabase() override;
    void OpenDatabase() override;
    void CloseDatabase(bool rebuildMenus) override;
    void OpenDatabaseFile(const QString &fileName, bool readOnly) override;

    // ZOpenHost
    bool BuildMenus(const QString &roleMenuFile) override;
    void UpdateActions() override;
    void SetTitle(const QString &title) override;
    void SetExplorerCaption(const QString &caption) override;
    void SetExplorerRebuildSuppressed(bool suppressed) override;
    void ResetViews() override;
    void SetUpViews() override;
    void FileFormatsChanged() override;
    void BringToFront() override;

private:
    // Closes the open catalogue, once the user agreed, and opens the file.
    void ReplaceOpenCatalogue(const QString &fileName, bool readOnly);

    // The window may go first at the end of the run; from then on the host does nothing.
    QPointer<TMainForm> FForm;
    // Where a termination signal's close is posted; it goes with the controller, and so do
    // close requests that have not been delivered yet.
    std::unique_ptr<QObject> FSignalContext;
    std::unique_ptr<ZOpenServices> FServices;
    ZDatabaseOpener FOpener;
    ZViewHooks FHooks;
};
