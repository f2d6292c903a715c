/*
 * Runs file operations through the platform's shell functions and puts the user's questions and
 * the error boxes around them. The bool functions translate their switches into flags and call
 * ShellFileOperation, directly or after a pattern has been expanded to paths. From there
 * AskingOptions supplies the questions asked during the work, and Finish shows a failure and turns
 * the result into a number. The flags decide what is asked and shown, but they do not change the
 * number returned.
 */
#include "Tools.h"

#include "Language.h"
#include "MessageBoxes.h"
#include "ShellOps.h"

#include <QVariantList>

namespace {

// Language texts of the questions and errors the Windows shell used to show itself.
enum : int {
    TxtAskOverwrite = 9300,
    TxtAskCreateFolder = 9301,
    TxtAskTrashOne = 9302,
    TxtAskTrashMany = 9303,
    TxtNotFound = 9304,
    TxtSameFile = 9305,
    TxtTargetInsideSource = 9306,
    TxtTargetExists = 9307,
    TxtNotSupported = 9308,
    TxtCreateFolder = 9309,
    TxtRead = 9310,
    TxtWrite = 9311,
    TxtVerify = 9312,
    TxtRename = 9313,
    TxtRemoveSource = 9314,
    TxtTrash = 9315,
    TxtBadArgument = 9316,
};

ZShellOptions AskingOptions(int flags)
{
    ZShellOptions options;
    // The shell's "yes to all" (FOF_NOCONFIRMATION) would replace files unasked; here the user
    // says yes to every file that is replaced.
    options.ConfirmOverwrite = [](const QString &target) {
        return AskYesNoLangFmt(TxtAskOverwrite, {target}) == mrYes;
    };
    // Either flag is enough to leave the callback unset, which means that a missing folder is
    // created without a question.
    if (!(flags & (FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR))) {
        options.ConfirmCreateFolder = [](const QString &folder) {
            return AskYesNoLangFmt(TxtAskCreateFolder, {folder}) == mrYes;
        };
    }
    return options;
}

// None and Cancelled have no text and give 0; Finish sorts both out before it asks for a number. A
// new ZShellError value needs a case here, or its box would be looked up under text 0.
int ErrorTextNumber(ZShellError error)
{
    switch (error) {
    case ZShellError::NotFound: return TxtNotFound;
    case ZShellError::SameFile: return TxtSameFile;
    case ZShellError::TargetInsideSource: return TxtTargetInsideSource;
    case ZShellError::TargetExists: return TxtTargetExists;
    case ZShellError::NotSupported: return TxtNotSupported;
    case ZShellError::CreateFolder: return TxtCreateFolder;
    case ZShellError::Read: return TxtRead;
    case ZShellError::Write: return TxtWrite;
    case ZShellError::Verify: return TxtVerify;
    case ZShellError::Rename: return TxtRename;
    case ZShellError::RemoveSource: return TxtRemoveSource;
    case ZShellError::Trash: return TxtTrash;
    case ZShellError::BadArgument: return TxtBadArgument;
    case ZShellError::None:
    case ZShellError::Cancelled: break;
    }
    return 0;
}

// Shows the error unless the caller wants none; a question answered No is no error.
int Finish(const ZShellResult &result, int flags)
{
    if (!result.Ok() && result.Error != ZShellError::Cancelled && !(flags & FOF_NOERRORUI)) {
        QString text = FormatLangText(ErrorTextNumber(result.Error), {result.Path, result.Reason});
        // A reason the system did not give leaves no empty last line.
        while (text.endsWith(u'\n'))
            text.chop(1);
        ShowErrorMessage(text);
    }
    // The error is returned even when its box was suppressed. Cancelled goes back as well, so
    // callers that compare with 0 see a No as not done.
    return static_cast<int>(result.Error);
}

// One path is named in the question, several are only counted. The list is not empty here, because
// ShellFileOperation refuses an empty one first.
bool AskTrash(const QStringList &paths, int flags)
{
    if (flags & FOF_NOCONFIRMATION)
        return true;
    const ZModalResult answer = paths.size() == 1
                                    ? AskYesNoLangFmt(TxtAskTrashOne, {paths.constFirst()})
                                    : AskYesNoLangFmt(TxtAskTrashMany, {static_cast<int>(paths.size())});
    return answer == mrYes;
}

// Error boxes vanish only when Silent is set and Confirm is not: that pair gives 0x654, while
// Silent with Confirm gives 0x44 and still reports errors.
int FlagsOf(bool Silent, bool Confirm)
{
    int flags = FOF_ALLOWUNDO;
    if (Silent)
        flags |= FOF_SILENT;
    if (!Confirm)
        flags |= FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;
    if (Silent && !Confirm)
        flags |= FOF_NOERRORUI;
    return flags;
}

} // namespace

int ShellFileOperation(int operation, const QStringList &sources, const QString &target, int flags)
{
    switch (operation) {
    case FO_COPY:
        return Finish(ShellCopy(sources, target, AskingOptions(flags)), flags);
    case FO_MOVE:
        return Finish(ShellMove(sources, target, AskingOptions(flags)), flags);
    case FO_RENAME:
        // Checked before the call because only the first source is handed on; the joined names
        // show in the error which ones were given.
        if (sources.size() != 1)
            return Finish({ZShellError::BadArgument, sources.join(u' '), {}}, flags);
        return Finish(ShellRename(sources.constFirst(), target, AskingOptions(flags)), flags);
    case FO_DELETE:
        // Refused before the question, so the user is not asked about zero files.
        if (sources.isEmpty())
            return Finish({ZShellError::BadArgument, QString(), {}}, flags);
        // Returned without Finish: the user's No needs no box.
        if (!AskTrash(sources, flags))
            return static_cast<int>(ZShellError::Cancelled);
        return Finish(ShellTrash(sources), flags);
    default:
        return Finish({ZShellError::BadArgument, QString::number(operation), {}}, flags);
    }
}

int ShellFileOperationMatching(int operation, const QString &pattern, const QString &target, int flags)
{
    // The pattern is expanded once, before anything is copied or moved, and the operation then
    // works on that fixed list of plain paths.
    const QStringList sources = ShellMatchPattern(pattern);
    if (sources.isEmpty())
        return Finish({ZShellError::NotFound, pattern, {}}, flags);
    // Like the shell with a wildcard: the target is a folder, also when one entry matches.
    const bool intoFolder = (operation == FO_COPY || operation == FO_MOVE) && !target.isEmpty() && !target.endsWith(u'/');
    // The added separator marks the target as a folder: "out" becomes "out/". An empty target
    // stays empty, since a separator alone would name the root.
    return ShellFileOperation(operation, sources, intoFolder ? target + u'/' : target, flags);
}

bool CopyFiles(const QStringList &files, const QString &target, bool Silent, bool Confirm)
{
    return ShellFileOperation(FO_COPY, files, target, FlagsOf(Silent, Confirm)) == 0;
}

bool CopyFilesMatching(const QString &pattern, const QString &target, bool Silent, bool Confirm)
{
    return ShellFileOperationMatching(FO_COPY, pattern, target, FlagsOf(Silent, Confirm)) == 0;
}

bool MoveFiles(const QStringList &files, const QString &target, bool Silent, bool Confirm)
{
    return ShellFileOperation(FO_MOVE, files, target, FlagsOf(Silent, Confirm)) == 0;
}

bool MoveFilesMatching(const QString &pattern, const QString &target, bool Silent, bool Confirm)
{
    return ShellFileOperationMatching(FO_MOVE, pattern, target, FlagsOf(Silent, Confirm)) == 0;
}

bool DeleteToRecycleBin(const QStringList &files, bool Silent)
{
    // Without Silent none of the suppressing flags is set, so AskTrash asks and Finish reports
    // errors.
    const int flags = Silent ? FOF_ALLOWUNDO | FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI : FOF_ALLOWUNDO;
    return ShellFileOperation(FO_DELETE, files, QString(), flags) == 0;
}

bool RenameFiles(const QString &source, const QString &target, bool Silent)
{
    // Confirm is passed as false so that Silent alone decides about the error box; FlagsOf would
    // keep the box if Confirm were set.
    return ShellFileOperation(FO_RENAME, {source}, target, FlagsOf(Silent, false)) == 0;
}
