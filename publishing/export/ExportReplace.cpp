/*
 * Decides for each export target whether it is written, skipped or ends the run. A free path is
 * written without asking; an occupied one is settled by a remembered answer or by the asker, and a
 * yes still has to pass MayReplace.
 */
#include "export/ExportReplace.h"

#include "Language.h"
#include "MessageBoxes.h"
#include "export/ReplaceFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kCannotReplaceText = 147;

} // namespace

ZReplaceProtocol::ZReplaceProtocol(Asker asker) : FAsker(std::move(asker))
{
    // An empty asker is swapped for the dialog, so MayWriteFile can call FAsker unchecked.
    if (!FAsker)
        FAsker = [](const QString &path) { return AskReplaceFile(path); };
}

void ZReplaceProtocol::Reset()
{
    FYesForAll = false;
    FNoForAll = false;
}

bool ZReplaceProtocol::MayReplace(const QString &path)
{
    const QFileInfo info(path);
    // The folder must be writable too, because the replacement is renamed into it.
    if (info.isFile() && info.isWritable() && QFileInfo(info.absolutePath()).isWritable())
        return true;
    ShowLangErrorFmt(kCannotReplaceText, {QDir::toNativeSeparators(path)});
    return false;
}

ZWriteDecision ZReplaceProtocol::MayWriteFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return ZWriteDecision::Write;
    if (FYesForAll)
        return MayReplace(path) ? ZWriteDecision::Write : ZWriteDecision::EndRun;
    if (FNoForAll)
        return ZWriteDecision::Skip;
    switch (FAsker(path)) {
    case raYes: return MayReplace(path) ? ZWriteDecision::Write : ZWriteDecision::EndRun;
    case raNo: return ZWriteDecision::Skip;
    case raNoForAll: FNoForAll = true; return ZWriteDecision::Skip;
    case raYesForAll:
        FYesForAll = true;
        return MayReplace(path) ? ZWriteDecision::Write : ZWriteDecision::EndRun;
    // Any value not listed above, raCancel included, ends the run.
    default: return ZWriteDecision::EndRun;
    }
}

ZWriteDecision ZReplaceProtocol::WriteWhenMissing(const QString &path)
{
    return QFileInfo::exists(path) ? ZWriteDecision::Skip : ZWriteDecision::Write;
}
