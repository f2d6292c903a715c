#pragma once
// The question before an existing export file is replaced, with the answers for all further
// files of a run.
#include <QString>

#include <functional>

// The results of the replace question.
enum ZReplaceAnswer : int { raCancel = 2, raYes = 6, raNo = 7, raNoForAll = 9, raYesForAll = 10 };

enum class ZWriteDecision { Write, Skip, EndRun };

class ZReplaceProtocol
{
public:
    // Asks about one path; the default shows TDlgReplaceFile.
    using Asker = std::function<int(const QString &path)>;
    explicit ZReplaceProtocol(Asker asker = {});

    // Both "for all" answers are forgotten: every run asks again.
    void Reset();
    // No file at the path: write. Otherwise by the answers given earlier in the run, else by the
    // question. The existing file is kept until its replacement is complete (the writers rename
    // over it); a file the program may not replace gives text 147 and ends the run.
    ZWriteDecision MayWriteFile(const QString &path);
    // The rule of "Nur HTML erzeugen": a file is written only when none exists.
    static ZWriteDecision WriteWhenMissing(const QString &path);

private:
    bool MayReplace(const QString &path);

    Asker FAsker;
    bool FYesForAll = false;
    bool FNoForAll = false;
};
