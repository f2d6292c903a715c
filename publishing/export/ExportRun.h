#pragma once
// The export run without its dialog: the checks before a run, the pictures rendered or copied
// and written, and the HTML pages built from the templates. The dialog hands it the options and
// the entries in list order; tests and the benchmark drive it directly.
#include "export/ExportHtml.h"
#include "export/ExportIndexPages.h"
#include "export/ExportNames.h"
#include "export/ExportOptions.h"
#include "export/ExportReplace.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class ZBild;
class ZBitmap;
class ZDataBase;

// One row of the export list.
struct ZExportItem
{
    QString Type = kExportPictureEntry;
    QString PictureKey;
    QString HeaderFile; // header: its template
    QString Param1;     // header: its caption; table: the column count
};

// The run's own texts.
constexpr int kExportBadNameText = 8700;
constexpr int kExportDuplicateNameText = 8701;
constexpr int kExportProtectedFolderText = 8702;
constexpr int kExportOwnSourceText = 8703;
constexpr int kExportPictureMissingText = 8704;
constexpr int kExportFolderNotWritableText = 9050;
constexpr int kExportFileNotWrittenText = 9051;

// What names a picture's files: its film position, names and macro values, and its entry's
// position (from 1) among count entries.
ZExportNameSource ExportNameSourceOf(const ZBild &picture, const ZExportOptions &options, int position, int count);

// The files a run writes for a picture entry under the ".jpg" names, as removing its row looks
// for them: the main picture, its page and its preview; empty where no name results.
struct ZExportedFiles
{
    QString Main;
    QString Page;
    QString Preview;
};
ZExportedFiles ExportedFilesOf(const ZBild &picture, const ZExportOptions &options, int position, int count);

// Why no file can be made in the folder (the system's words), empty when one can.
QString FolderWriteError(const QString &folder);

// The watermark tab's preview of a picture: processed as a main picture with the main
// options, the fast linear filter always, the watermark drawn whatever its box says; false when
// the user cancelled the medium request.
bool RenderWaterMarkPreview(ZDataBase &database, ZBild &picture, const ZExportOptions &options, ZBitmap &bitmap);

class ZExportRun
{
public:
    ZExportRun(ZDataBase &database, const ZExportOptions &options, std::vector<ZExportItem> items);
    ~ZExportRun();
    ZExportRun(const ZExportRun &) = delete;
    ZExportRun &operator=(const ZExportRun &) = delete;

    void SetAsker(ZReplaceProtocol::Asker asker) { FReplace = ZReplaceProtocol(std::move(asker)); }
    void SetHtmlOnly(bool htmlOnly) { FHtmlOnly = htmlOnly; }
    // Told before each entry (index from 0) and when a file's path is known.
    std::function<void(int entry)> OnEntry;
    std::function<void(const QString &path)> OnFile;
    // Polled between entries; true ends the run there.
    std::function<bool()> Cancelled;

    // The checks of the options in the dialog's order, without touching files.
    ZExportProblem Validate() const;
    // Templates, the overview page, the pictures and every target name: refused when a name is
    // empty or leaves its folder, when two entries would write one file, or when a target is a
    // picture's own file or lies in a volume or the picture store.
    ZExportProblem Prepare();
    // Validate, Prepare and Execute; the problem (shown by the caller) or a finished run.
    // Execute's result: false when the run ended early (cancel, a file not written).
    bool Execute();

    // What the run wrote, in order, for the caller's report and the tests.
    const QStringList &WrittenFiles() const { return FWritten; }
    // The size of each entry's main picture as written (empty for entries that are no picture).
    QSize MainSize(int entry) const { return FEntries[size_t(entry)].MainSize; }

private:
    struct Entry
    {
        ZExportItem Item;
        std::unique_ptr<ZBild> Picture;
        QString MainPath, MainName;       // main file
        QString PreviewPath, PreviewName; // preview file
        QString PagePath, PageName;       // picture page
        QSize MainSize;
        QSize PreviewSize;
    };

    ZExportNameSource NameSource(const Entry &entry, int index) const;
    ZExportProblem CheckTargets();
    bool ExportPicture(int index, bool preview);
    bool CopyOriginal(int index);
    bool WritePicturePage(int index);
    void AddIndexEntry(int index);
    QString PictureLink(int index, int step) const;
    QString WaterMarkText(const ZBild &picture) const;
    ZWriteDecision WriteDecisionFor(const QString &path);
    bool WritePage(const QString &path, const QString &page);

    ZDataBase &FDataBase;
    ZExportOptions FOptions;
    std::vector<Entry> FEntries;
    ZReplaceProtocol FReplace;
    bool FHtmlOnly = false;
    QStringList FWritten;

    // HTML state of a run
    QString FEmbedTemplate;
    ZExportIndexPages FPages;
    QString FMainPageLink;
};
