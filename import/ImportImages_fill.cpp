// Filling the import dialog's tree, the duplicate filter, removing rows and the import run.
#include "ImportImages.h"

#include "ByteSize.h"

#include "DlgSindSieSicher.h"
#include "Fortschrittanzeige.h"
#include "Import.h"
#include "Language.h"
#include "Tools.h"
#include "WaitCursor.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "imaging/FormatRegistry.h"
#include "records/Tables.h"
#include "GloVar.h"
#include "RemovableMedia.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QTreeWidgetItemIterator>

namespace {

// The limit is passed only when more time has gone by: at exactly 4000 ms a fill still asks the
// catalogue file by file, at 4001 ms it switches.
constexpr int64_t kPreloadAfterMs = 4000;
constexpr int kProgressSteps = 200;
constexpr int kSearchingDuplicatesText = 797;
constexpr int kCrcSizeKey = 10012;

// Held in a function so that it is built on first use and exists even for a caller that runs
// during static initialisation. The reference lets SetRemovableMediumTest assign to it.
std::function<bool(const QString &)> &RemovableMediumTest()
{
    static std::function<bool(const QString &)> test;
    return test;
}

bool IsRemovableMedium(const QString &folder)
{
    return RemovableMediumTest() ? RemovableMediumTest()(folder) : IsOnRemovableMedium(folder);
}

// Path is made absolute and cleaned because it is the key of FListedFiles and FFolderIndex; every
// lookup must clean its path the same way or it misses the row. A folder keeps Size 0 and an empty
// SizeText.
ZImportNodeData NodeData(const QFileInfo &info, bool folder)
{
    ZImportNodeData data;
    data.IsFolder = folder;
    data.Name = info.fileName();
    data.Path = QDir::cleanPath(info.absoluteFilePath());
    data.Modified = QLocale(QLocale::German).toString(info.lastModified(), QStringLiteral("dd.MM.yyyy HH:mm"));
    if (!folder) {
        data.Size = info.size();
        data.SizeText = FormatByteSize(data.Size);
    }
    return data;
}

// Returns the item only when no row above it is selected, else nullptr. Freeing a row frees the
// rows below it, so with folder P and its file P/a.jpg both selected only P may be deleted;
// deleting both would free the file row twice.
QTreeWidgetItem *TopMostSelected(QTreeWidgetItem *item, const QSet<QTreeWidgetItem *> &selection)
{
    for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
        if (selection.contains(up))
            return nullptr;
    return item;
}

} // namespace

void SetRemovableMediumTest(std::function<bool(const QString &folder)> test)
{
    RemovableMediumTest() = std::move(test);
}

// The fill and the filter both pass this value to GetFileCrc32, so their checksums are formed
// alike. Without Customising it is 8.
int TDlgImportImages::Crc32KiB() const
{
    return Customising ? Customising->GetInteger(kCrcSizeKey) : 8;
}

// ---- rows ----

ZImportRow *TDlgImportImages::AddFolderRow(QTreeWidgetItem *parent, const QString &path)
{
    auto *row = new ZImportRow(this, NodeData(QFileInfo(path), true));
    // A folder below a removable one is on the same medium.
    const auto *above = static_cast<const ZImportRow *>(parent);
    row->Data.IsRemovable = above ? above->Data.IsRemovable : IsRemovableMedium(row->Data.Path);
    // The customised mode, or 2 without Customising, is only a request; CopyStateFor decides what
    // this folder gets.
    const auto requested = static_cast<uint8_t>(Customising ? Customising->GetVolumeLoadMode() : 2);
    row->Data.CopyState = CopyStateFor(row->Data.Path, requested);
    if (parent)
        parent->addChild(row);
    else
        ImageList->addTopLevelItem(row);
    return row;
}

// A file leads to the folder holding it, so /p/a.jpg and /p/b.jpg share the row /p. Only top-level
// rows are indexed: if /p/sub is queued after /p was read with its subfolders, it gets a top-level
// row of its own, AddFile skips the files already listed, and a row left empty goes at the end of
// the fill.
ZImportRow *TDlgImportImages::FindOrAddFolderNode(const QString &path, bool isFolder)
{
    const QFileInfo info(path);
    const QString folder = QDir::cleanPath(isFolder ? info.absoluteFilePath() : info.absolutePath());
    if (ZImportRow *row = FFolderIndex.value(folder))
        return row;
    ZImportRow *row = AddFolderRow(nullptr, folder);
    FFolderIndex.insert(folder, row);
    return row;
}

// Deleting the item takes it out of the tree and frees all rows below it, so a caller must not use
// pointers to those afterwards. The current row is reset first so that the tree does not keep a
// row about to be freed as its current one.
void TDlgImportImages::DeleteRow(QTreeWidgetItem *item)
{
    if (ImageList->currentItem() == item)
        ImageList->setCurrentItem(nullptr);
    delete item;
}

void TDlgImportImages::RemoveEmptyFolders()
{
    // Removing a folder can empty the one above it, so passes repeat until one finds nothing. For
    // a/b/c without files, the first pass removes c, the second b, the third a, and the fourth
    // ends the loop.
    for (bool removed = true; removed;) {
        removed = false;
        // Collected first and deleted afterwards, so the iterator never stands on a freed row.
        QList<QTreeWidgetItem *> empty;
        for (QTreeWidgetItemIterator it(ImageList); *it; ++it)
            if (static_cast<ZImportRow *>(*it)->Data.IsFolder && (*it)->childCount() == 0)
                empty.append(*it);
        for (QTreeWidgetItem *item : empty)
            DeleteRow(item);
        removed = !empty.isEmpty();
    }
}

// Takes the totals from the rows themselves instead of subtracting per deletion. Code that deletes
// rows has to call it once it is done, or the counts shown stay at their old values.
void TDlgImportImages::Recount()
{
    int files = 0;
    int64_t bytes = 0;
    for (int i = 0; i < ImageList->topLevelItemCount(); ++i)
        static_cast<ZImportRow *>(ImageList->topLevelItem(i))->Totals(files, bytes);
    SetFileCount(files);
    SetTotalSize(bytes);
    UpdateSelectionPanel();
}

// Calls must come in pairs, false then true. Disabling remembers the filter action's state in a
// property; a second disabling in a row would remember "off" and the filter would stay off.
// UpdateImportAction runs after the general enabling, so what it sets for the import action is
// what remains.
void TDlgImportImages::SetRowActionsEnabled(bool enabled)
{
    Action_Remove->setEnabled(enabled);
    Action_Import->setEnabled(enabled);
    if (!enabled) {
        Action_FilterDublets->setProperty("enabledBeforeFill", Action_FilterDublets->isEnabled());
        Action_FilterDublets->setEnabled(false);
    } else {
        Action_FilterDublets->setEnabled(Action_FilterDublets->property("enabledBeforeFill").toBool());
        UpdateImportAction();
    }
}

// ---- filling ----

namespace {

// An exception from the reader means the same as a zero width or height, so one damaged file does
// not end the whole fill.
bool HoldsPictureData(const QString &path)
{
    try {
        const ZImageInfo info = ReadImageInfo(path);
        return info.Width > 0 && info.Height > 0;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// The progress window is asked only while this fill has it open; before that, only closing the
// dialog ends a fill.
bool TDlgImportImages::FillCancelled() const
{
    return FClosed || (FProgressShown && ProgressCancelled());
}

// FProgressShown makes this happen once per fill. With the filter off PreloadCrcs does nothing,
// but the progress window still opens.
void TDlgImportImages::CheckFillTime()
{
    if (FProgressShown || ElapsedMs() <= kPreloadAfterMs)
        return;
    PreloadCrcs();
    ShowProgress(windowTitle(), kProgressSteps, false, true);
    FProgressShown = true;
}

void TDlgImportImages::ImportTimerTimer()
{
    ImportTimer->stop();
    // AddFile processes events, so the timer can fire in the middle of a fill. The queue is then
    // left untouched, and the running fill restarts the timer when it ends.
    if (FFilling || FClosed)
        return;
    FFillStart = NowMs();
    FFilling = true;
    FCrcCache.clear();
    FCrcPreloaded = false;
    SetRowActionsEnabled(false);
    ZWaitCursor wait;
    // What the user queues while this fill runs waits for the next one.
    const std::set<QString> pending = std::move(FPendingPaths);
    // A moved-from set is valid but not guaranteed to be empty.
    FPendingPaths.clear();
    // The clean-up sits in a destructor so that it runs however the fill ends: finished, cancelled
    // or by an exception. Empty folders go before sorting and counting, and FFilling is reset
    // before the timer is restarted, because a timer call during a fill returns at once.
    struct ZFillEnd
    {
        TDlgImportImages *Dialog;
        ~ZFillEnd()
        {
            Dialog->RemoveEmptyFolders();
            Dialog->ImageList->sortItems(0, Qt::AscendingOrder);
            if (Dialog->FProgressShown)
                CloseProgress();
            Dialog->FProgressShown = false;
            Dialog->FCrcCache.clear();
            Dialog->FCrcPreloaded = false;
            Dialog->FFilling = false;
            Dialog->Recount();
            Dialog->SetRowActionsEnabled(true);
            if (!Dialog->FPendingPaths.empty() && !Dialog->FClosed)
                Dialog->ImportTimer->start();
        }
    } end{this};
    for (const QString &path : pending) {
        if (FillCancelled())
            break;
        CheckFillTime();
        // A path that is neither folder nor file, such as one deleted since it was queued, is
        // passed over.
        const QFileInfo info(path);
        if (info.isDir()) {
            ScanFolder(FindOrAddFolderNode(path, true), info.absoluteFilePath());
        } else if (info.isFile()) {
            AddFile(FindOrAddFolderNode(path, false), info.absoluteFilePath());
        }
    }
}

// Adds the folder's own files first, then descends into its subfolders if that is switched on.
// Each level tests for cancellation after every file and every subfolder, so a cancelled scan
// unwinds without reading further.
void TDlgImportImages::ScanFolder(ZImportRow *row, const QString &folder)
{
    if (FillCancelled())
        return;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &file : files) {
        CheckFillTime();
        AddFile(row, file.absoluteFilePath());
        if (FillCancelled())
            return;
    }
    if (!Action_ScanSubFolders->isChecked())
        return;
    // A link back to a folder above would make the scan endless; each real folder is read once.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (QTreeWidgetItem *up = row->parent(); up; up = up->parent())
        if (QFileInfo(static_cast<ZImportRow *>(up)->Data.Path).canonicalFilePath() == canonical)
            return;
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &sub : folders) {
        if (sub.fileName().startsWith(QLatin1Char('.')))
            continue;
        ZImportRow *child = AddFolderRow(row, sub.absoluteFilePath());
        ScanFolder(child, sub.absoluteFilePath());
        if (FillCancelled())
            return;
    }
}

// The tests run from cheap to costly: the extension, the list, the checksum if the filter is on,
// and last the picture header. A file with an unknown extension leaves no trace, not even a
// progress step.
void TDlgImportImages::AddFile(ZImportRow *row, const QString &path)
{
    if (!FindFormatByExtension(path))
        return;
    if (IsListedOrDuplicate(path)) {
        if (FProgressShown)
            StepProgress();
        return;
    }
    // A file whose reader cannot make out a picture would only be refused by the import after
    // the user chose it; its header is read now, the pixels are left to the import.
    if (!HoldsPictureData(path)) {
        // The set reports whether the path is new, so a file met again in a later fill is not
        // counted twice.
        if (FWithoutPictureData.insert(QDir::cleanPath(path)).second)
            ShowFileCount();
        if (FProgressShown)
            StepProgress();
        return;
    }
    auto *file = new ZImportRow(this, NodeData(QFileInfo(path), false));
    file->Data.IsRemovable = row->Data.IsRemovable;
    row->addChild(file);
    if (FProgressShown) {
        SetProgressPath(path);
        StepProgress();
    }
    FListedFiles.insert(file->Data.Path, file);
    SetFileCount(FFileCount + 1);
    SetTotalSize(FTotalSize + file->Data.Size);
    // Comes last, when the row, the index and the totals agree, because event handlers may read
    // them. The dialog may be closed or the fill cancelled in here, which is why the callers test
    // FillCancelled afterwards.
    QCoreApplication::processEvents();
}

// ---- duplicates ----

bool TDlgImportImages::IsListedOrDuplicate(const QString &path)
{
    // A path already listed is refused even with the filter off, and without reading the file.
    if (FListedFiles.contains(QDir::cleanPath(path)))
        return true;
    if (!Action_FilterDublets->isChecked())
        return false;
    QString crc, error;
    // A file that cannot be read has no checksum: the import reports it.
    if (!GetFileCrc32(Crc32KiB(), path, crc, error))
        return false;
    return IsCataloguedCrc(crc);
}

// Looks in the preloaded set or asks the table, and counts only the latter. Without a catalogue or
// its picture table nothing is a duplicate.
bool TDlgImportImages::IsCataloguedCrc(const QString &crc)
{
    if (FCrcPreloaded)
        return FCrcCache.contains(crc);
    ZTable *pictures = DataBase ? DataBase->TableByTypeCode(QStringLiteral("1000")) : nullptr;
    if (!pictures)
        return false;
    ++FCrcQueries;
    return pictures->ValueExists(ZBild(DataBase).FieldByID(ZBild::FieldCrc32)->ColumnName(), crc);
}

void TDlgImportImages::PreloadCrcs()
{
    if (!Action_FilterDublets->isChecked() || !DataBase)
        return;
    ZTable *pictures = DataBase->TableByTypeCode(QStringLiteral("1000"));
    if (!pictures)
        return;
    const QString column = ZBild(DataBase).FieldByID(ZBild::FieldCrc32)->ColumnName();
    const QString quoted = ZField::QuoteIdentifier(DataBase->SqlDialect(), column);
    const QString select = QStringLiteral("select distinct ") + quoted + QStringLiteral(" from ") +
                           ZField::QuoteIdentifier(DataBase->SqlDialect(), pictures->Name());
    DataBase->RunSelect(pictures->Name(), {select, {}}, [this](const ZDataRow &row) {
        // Missing and blank checksums stay out of the set. The others are trimmed, since they are
        // looked up by exact match.
        if (const std::optional<QString> crc = row.ColumnText(0); crc && !crc->trimmed().isEmpty())
            FCrcCache.insert(crc->trimmed());
        return true;
    });
    // Set only after the whole column is read: from here on IsCataloguedCrc relies on the set
    // alone, and a half-filled one would let duplicates through.
    FCrcPreloaded = true;
}

void TDlgImportImages::ActionFilterDubletsExecute()
{
    // The action toggled itself: only switching the filter on removes rows.
    if (!Action_FilterDublets->isChecked() || FFilling)
        return;
    FCrcCache.clear();
    FCrcPreloaded = false;
    FFillStart = NowMs();
    ZWaitCursor wait;
    ShowProgress(windowTitle(), kProgressSteps, true, true);
    SetProgressInfo(GetLangText(kSearchingDuplicatesText));
    QList<QTreeWidgetItem *> files;
    for (QTreeWidgetItemIterator it(ImageList); *it; ++it)
        if (!static_cast<ZImportRow *>(*it)->Data.IsFolder)
            files.append(*it);
    const int kib = Crc32KiB();
    for (QTreeWidgetItem *item : files) {
        if (FClosed)
            break;
        QString crc, error;
        // A file without a readable checksum stays listed, as in a fill.
        if (GetFileCrc32(kib, static_cast<ZImportRow *>(item)->Data.Path, crc, error) && IsCataloguedCrc(crc)) {
            DeleteRow(item);
            StepProgress();
        }
        if (!FCrcPreloaded && ElapsedMs() > kPreloadAfterMs) {
            PreloadCrcs();
            QApplication::beep();
        }
        QCoreApplication::processEvents();
    }
    // Dropped so that the next filter or fill reads the catalogue as it stands then.
    FCrcCache.clear();
    FCrcPreloaded = false;
    RemoveEmptyFolders();
    Recount();
    CloseProgress();
    UpdateImportAction();
}

// ---- removing and importing ----

void TDlgImportImages::ActionRemoveExecute()
{
    const QList<QTreeWidgetItem *> selected = ImageList->selectedItems();
    const QSet<QTreeWidgetItem *> selection(selected.begin(), selected.end());
    QList<QTreeWidgetItem *> doomed;
    for (QTreeWidgetItem *item : selected)
        if (QTreeWidgetItem *top = TopMostSelected(item, selection))
            doomed.append(top);
    // Freed only after the whole selection has been examined, because TopMostSelected walks up
    // through the parents.
    for (QTreeWidgetItem *item : doomed)
        DeleteRow(item);
    RemoveEmptyFolders();
    Recount();
    UpdatePreview();
    UpdateImportAction();
}

// Called from the engine's callbacks during the run. The parent is fetched before the row is
// freed, and the tree is searched for empty folders only when this folder ran empty. The totals
// wait for the Recount after the run.
void TDlgImportImages::RemoveImportedFile(const QString &path)
{
    ZImportRow *row = FListedFiles.value(QDir::cleanPath(path));
    if (!row)
        return;
    QTreeWidgetItem *parent = row->parent();
    DeleteRow(row);
    if (parent && parent->childCount() == 0)
        RemoveEmptyFolders();
}

// The engine gets paths, names and copy states but no row pointers, so rows may be freed while it
// runs. Subfolders are handed over before their parent's own files: for /p with a.jpg and
// sub/b.jpg, first /p/sub with b.jpg, then /p with a.jpg. A folder holding only subfolders is not
// passed on itself.
void TDlgImportImages::AddFolderToImport(ZOrvenaImport &engine, QTreeWidgetItem *item)
{
    const auto *row = static_cast<const ZImportRow *>(item);
    QStringList names;
    for (int i = 0; i < row->childCount(); ++i) {
        const auto *child = static_cast<const ZImportRow *>(row->child(i));
        if (child->Data.IsFolder)
            AddFolderToImport(engine, row->child(i));
        else
            names.append(child->Data.Name);
    }
    if (!names.isEmpty())
        engine.AddFolder(row->Data.Path, names, row->Data.CopyState);
}

void TDlgImportImages::ActionImportExecute()
{
    if (FFilling || !DataBase || !ConfirmAction(QStringLiteral("IMPORT_IMAGES")))
        return;
    ZWaitCursor wait;
    ImageList->expandAll();
    {
        ZOrvenaImport engine(*DataBase);
        engine.OnFileImported = [this](const QString &path) { RemoveImportedFile(path); };
        // A file that cannot be read would fail the same way again: it leaves the list too.
        engine.OnFileRefused = [this](const QString &path) { RemoveImportedFile(path); };
        // The film takes precedence; the volume counts only without one, and with neither both
        // keys stay as the engine set them.
        if (FFilm)
            engine.FilmKey = FFilm->Ukey();
        else if (FVolume)
            engine.VolumeKey = FVolume->Ukey();
        for (int i = 0; i < ImageList->topLevelItemCount(); ++i)
            AddFolderToImport(engine, ImageList->topLevelItem(i));
        try {
            engine.Execute();
        } catch (...) {
            // The presets stay for another try; the rows show what is still to import.
            RemoveEmptyFolders();
            Recount();
            UpdateImportAction();
            throw;
        }
    }
    ActionClearExecute();
    RemoveEmptyFolders();
    Recount();
    UpdateImportAction();
}
