#pragma once
// The enabled, visible and caption state of every command, computed from what the main window
// knows: the database, the browser's page and selection, the role's rights and the settings.
// No widget is touched here, so the whole rule table can be checked case by case.
#include "window/Defs.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

// What the picture browser reports about its page and selection.
struct ZBrowserState
{
    int Page = 0;             // 0 the database page, 1 the file page
    int PictureCount = 0;     // pictures listed on the database page
    int SelectedPictures = 0; // of those, selected
    int FileCount = 0;        // entries of the file list on the file page
    int SelectedFiles = 0;    // of those, selected
};

// One of the three configured external editors.
struct ZExternalEditor
{
    QString Program;
    QString MenuCaption;
};

struct ZActionContext
{
    bool DatabaseOpen = false;
    bool ReadOnly = false;  // the database was opened read-only
    bool Server = false;    // the database is not a local file
    bool LoggedIn = false;  // the session has a user short sign
    bool AllRights = false; // the session holds all rights (also without any users)
    // The role's rights: object type code and level (0 view, 1 create, 2 edit, 3 delete).
    // Asked only without all rights; none refuses everything.
    std::function<bool(const QString &code, int level)> HasRight;
    ZBrowserState Browser;
    bool CustomisingLoaded = false;
    bool ImportWithoutCopy = false; // per-database flag 2 of the first flag string
    bool ChecksumsAtImport = false; // flag 17
    bool SkipDuplicates = false;    // flag 18
    std::array<ZExternalEditor, 3> Editors;
};

struct ZActionState
{
    bool Enabled = true;
    bool Visible = true;
    std::optional<QString> Caption; // none: the action keeps its caption
};

// The browser's own actions that follow the same rules; they sit on the browser form.
struct ZBrowserActionStates
{
    bool SelectAllEnabled = false;
    bool RefreshEnabled = false;
    bool ImportEnabled = false;
    bool RotateLosslessEnabled = false;
    bool DuplicateFilterEnabled = false;
    std::optional<bool> DuplicateFilterChecked; // none: the user's choice stays
};

struct ZActionStates
{
    std::array<ZActionState, AppActionCount> Actions;
    ZBrowserActionStates Browser;

    const ZActionState &operator[](ZAppAction action) const { return Actions[action]; }
};

// The states of all actions for the context. A browser page other than 0 or 1 is an internal
// error. A command without a rule of its own is always enabled.
ZActionStates ComputeActionStates(const ZActionContext &context);

// The object type code whose create right a create command needs; empty for other commands.
QString InsertActionTypeCode(ZAppAction action);
