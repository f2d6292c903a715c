#pragma once
// Opening and closing the one catalogue of the program from the main window: the database
// object, the schema check with the table update offer, the per-database settings, the refusal
// of newer catalogues and of server catalogues closed for logins, the login and the role's
// rights and menu, the connection row, the one-time upgrade and the reorganisation, and the
// views; closing undoes all of it.
#include "Prompter.h"

#include <QString>
#include <memory>

class ZCustomising;
class ZDataBase;
class ZEntry;
struct ZConnectParams;

// What the open asks of the administration dialogs. The real ones are the default; tests fake
// every branch.
class ZOpenServices
{
public:
    virtual ~ZOpenServices() = default;
    // The login dialog: true when a user logged in (the session then holds the user).
    virtual bool Login(ZDataBase &database) = 0;
    // The maintenance question: true for the reorganise button.
    virtual bool AskReorgRequired() = 0;
    // The reorganisation: true when it completed.
    virtual bool Reorganise(ZDataBase &database) = 0;
    // The one-time upgrade: true when it ended with OK.
    virtual bool UpgradeToVersion6(ZDataBase &database, ZCustomising &settings);
    // The unattended Firebird table update of a closed catalogue: true when it succeeded.
    virtual bool UpdateFirebirdTables(const ZConnectParams &params);
};

// What the main window does around an open and a close; the views that do not exist yet keep
// the defaults, which do nothing.
class ZOpenHost
{
public:
    virtual ~ZOpenHost() = default;
    // Builds the menus of the role's definition file (empty: the standard one); false when it
    // closed the database itself.
    virtual bool BuildMenus(const QString &roleMenuFile) = 0;
    virtual void UpdateActions() = 0;
    virtual void SetTitle(const QString &title) = 0;
    virtual void SetExplorerCaption(const QString &caption) { (void)caption; }
    // While set, the explorer does not rebuild its tree (an upgrade or reorganisation runs).
    virtual void SetExplorerRebuildSuppressed(bool suppressed) { (void)suppressed; }
    // Status bar, browser, explorer, panels and filters back to no database.
    virtual void ResetViews() {}
    // Explorer, browser and panels filled for the open database.
    virtual void SetUpViews() {}
    // The picture library's formats changed: the catalogue's own came or went.
    virtual void FileFormatsChanged() {}
    virtual void BringToFront() {}
};

// The window title: "Orvena 6.1" ("Orvena 6" for minor version 0), with " [caption]" while a
// database is open.
QString MainWindowTitle(int major, int minor, const QString &databaseCaption, bool open);

// Whether every registered table, column and index exists in the open Firebird database.
bool CheckFirebirdSchema(ZDataBase &database);

class ZDatabaseOpener
{
public:
    ZDatabaseOpener(ZOpenHost &host, ZOpenServices &services);
    ~ZDatabaseOpener();
    ZDatabaseOpener(const ZDatabaseOpener &) = delete;
    ZDatabaseOpener &operator=(const ZDatabaseOpener &) = delete;

    // Opens the file (closing what is open first); the failures have been shown and leave no
    // database. The last database setting remembers the file actually opened.
    void OpenDatabaseFile(const QString &fileName, bool readOnly);
    // Safe with no database. Without rebuildMenus the bars stay (the standard file is broken).
    void CloseDatabase(bool rebuildMenus = true);
    bool IsOpen() const { return FDataBase != nullptr; }
    void UpdateTitle();
    // This run's row in table verbindungen on a server catalogue.
    ZEntry *CurrentConnection() const { return FConnection.get(); }

private:
    // False when the open stopped (the database is closed then), or a re-open was run instead.
    bool AfterDatabaseOpen(const QString &fileName, bool readOnly);

    ZOpenHost &FHost;
    ZOpenServices &FServices;
    std::unique_ptr<ZEntry> FConnection;
    std::unique_ptr<ZDataBase> FDataBase;
    std::unique_ptr<ZCustomising> FCustomising;
};
