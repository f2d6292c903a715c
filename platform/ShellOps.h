#pragma once
// Copy, move, rename and delete to the trash, in place of the Windows shell's file operations.
//
// The rules they keep: a copy is written under a temporary name in the target folder, checked
// against its source (size and content) and only then renamed to its name, so a failed copy
// leaves no half file behind; a move that cannot rename (another device) copies that way and
// removes the source only after the copy is complete and checked; nothing is replaced unless
// the overwrite question said yes; a delete goes to the freedesktop trash, never for good.
// Paths are taken as they stand: no "*" or "?" is ever expanded here except by
// ShellMatchPattern, which callers use only for a pattern the program wrote itself.
#include <QString>
#include <QStringList>

#include <functional>

enum class ZShellError : int {
    None = 0,
    Cancelled = 1,          // a question was answered No; what was agreed to is done
    NotFound = 2,           // a source, or a folder it is to go into, is not there
    SameFile = 3,           // source and target are one file
    TargetInsideSource = 4, // a folder into itself
    TargetExists = 5,       // a rename target, or a file where a folder is (or the other way round)
    NotSupported = 6,       // neither file, folder nor link (pipe, socket, device)
    CreateFolder = 7,
    Read = 8,
    Write = 9,
    Verify = 10,       // the copy does not match its source; the source is kept
    Rename = 11,       // a rename (the source's, or the finished copy's) failed
    RemoveSource = 12, // copied and checked, but the source could not be removed
    Trash = 13,
    BadArgument = 14, // no source, no target, or a source without a name
};

struct ZShellResult
{
    ZShellError Error = ZShellError::None;
    QString Path;   // the file or folder the error is about
    QString Reason; // the system's reason in the user's language, when it gave one
    bool Ok() const { return Error == ZShellError::None; }
};

// Failures the machine running the tests cannot produce on its own: root reads every file,
// and a second device is not always there.
struct ZShellFaults
{
    bool RenameAcrossDevices = false; // moving a source by rename fails as between two devices
    QString UnreadableFile;           // opening this file for reading fails
};

struct ZShellOptions
{
    // Asked before an existing file is replaced. Without it nothing is replaced: the answer
    // counts as No.
    std::function<bool(const QString &target)> ConfirmOverwrite;
    // Asked before a missing target folder is created; without it the folder is created.
    std::function<bool(const QString &folder)> ConfirmCreateFolder;
    const ZShellFaults *Faults = nullptr;
};

// Copies the files and folders (folders with everything in them) to the target. With one
// source the target is its new path, unless the target is an existing folder or ends with a
// separator: then, as with several sources, the target is the folder they go into, created
// when missing. A folder whose counterpart exists in the target is merged into it. A top-level
// link is copied as what it points to, a link inside a folder as a link.
// Sources are done in order; the first error ends the run, and what that source had created
// by then is removed again. A file the user would not let be replaced is left alone, the run
// goes on, and the result is Cancelled.
ZShellResult ShellCopy(const QStringList &sources, const QString &target, const ZShellOptions &options = {});
// The same as a move: a rename where the file system allows it, else a checked copy followed
// by the removal of the source. A link is moved as a link.
ZShellResult ShellMove(const QStringList &sources, const QString &target, const ZShellOptions &options = {});
// Gives the file or folder the target path, in the same folder or another; never replaces
// anything and never puts the source into a folder named by the target.
ZShellResult ShellRename(const QString &source, const QString &target, const ZShellOptions &options = {});
// Moves the files and folders to the user's trash ($XDG_DATA_HOME/Trash, or the trash of the
// disk they lie on). All must exist; the first failure ends the run.
ZShellResult ShellTrash(const QStringList &paths);

// The entries of a folder matching a pattern in the last path segment, as the Windows shell
// read one: "*" any run of characters, "?" one character, letter case ignored, "*.*"
// everything. Hidden entries count; "." and ".." do not. The folder part is never expanded.
// Sorted by name; empty when nothing matches. A last segment without "*" or "?" names just
// that entry.
QStringList ShellMatchPattern(const QString &pattern);
