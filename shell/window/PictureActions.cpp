// The commands on the browser's selected pictures.
#include "window/PictureActions.h"
#include "window/PictureFiles.h"

#include "browser/Browser.h"
#include "DlgSindSieSicher.h"
#include "DirectoryBrowser.h"
#include "browser/FileListModel.h"
#include "GloVar.h"
#include "Fortschrittanzeige.h"
#include "Language.h"
#include "window/Main.h"
#include "MessageBoxes.h"
#include "PrgConfig.h"
#include "Prompter.h"
#include "browser/ThumbCache.h"
#include "explorer/ExplorerGuards.h"
#include "viewer/ViewPicture.h"
#include "Tools.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Favoriten.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "fields/Fields.h"
#include "imaging/Bitmap.h"
#include "records/RecordLock.h"
#include "records/Tables.h"

#include <QDesktopServices>
#include <QFile>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// The message takes two arguments: the file's name and the system's error text.
constexpr int kTextCopyNotWritten = 9950;

// Looks a table up by name for callers that need it to exist. A closed database and an unknown
// name end in the same internal error, which must not return, since the pointer is dereferenced
// right after it.
ZTable &Table(const char *name)
{
    ZTable *table = DataBase ? DataBase->TableByName(QString::fromLatin1(name)) : nullptr;
    if (!table)
        ShowInternalError("5A0C7E2B7F3D4B5C9E16A2D0C4B8E731");
    return *table;
}

// A coordinate counts as set when the field exists, is not null and its text is neither empty nor
// the coordinate field's own text for an empty value.
bool CoordinateSet(const ZBild &picture, uint32_t field)
{
    const ZField *coordinate = picture.FieldByID(field);
    return coordinate && coordinate->IsNotNull() && coordinate->AsString() != ZCoordField::EmptyText
           && !coordinate->AsString().isEmpty();
}

// The name a copy takes: the file name part only, so that nothing in a stored name can lead
// out of the chosen folder.
QString CopyName(const ZBild &picture)
{
    QString name;
    if (HasOwnFile(picture))
        name = QFileInfo(picture.GetFullFileName()).fileName();
    else
        name = QFileInfo(ReplaceFileExt(picture.FieldByID(ZBild::FieldOrgNam)->AsString(), QStringLiteral(".jpg")))
                   .fileName();
    // An empty original name leaves just ".jpg", and "." and ".." name folders. In these cases the
    // record's key serves as the name: "AB12" gives "ab12.jpg".
    if (name.isEmpty() || name == QLatin1String(".jpg") || name == QLatin1String("..") || name == QLatin1String("."))
        name = picture.Ukey().toLower() + QStringLiteral(".jpg");
    return name;
}

} // namespace

// Finds a name that no file has at the moment of the call. That is no reservation, so CopyFilesTo
// still opens the file with NewOnly and asks again if another file got there first.
QString FreeCopyTarget(const QString &path)
{
    QString target = path;
    for (int n = 1; QFileInfo::exists(target); ++n) {
        // Each round extends the name tried last, not the original one: if "a.jpg" exists it tries
        // "a_1.jpg", and if that exists too, "a_1_2.jpg". Only the last suffix is split off, so
        // "a.tar.gz" becomes "a.tar_1.gz"; a name without a suffix, "scan", becomes "scan_1".
        const QFileInfo info(target);
        const QString suffix = info.suffix();
        const QString stem = suffix.isEmpty() ? target : target.left(target.size() - suffix.size() - 1);
        target = stem + QLatin1Char('_') + QString::number(n) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    }
    return target;
}

ZPictureActions::ZPictureActions(TDlgBrowser &browser, ZPictureDialogs dialogs)
    : FBrowser(browser), FDialogs(std::move(dialogs))
{
}

QStringList ZPictureActions::SelectedKeys() const
{
    QStringList keys;
    for (const auto &picture : FBrowser.GetSelectedRecords())
        keys.append(picture->Ukey());
    return keys;
}

// Mode 0 flips the grayscale flag of each picture, any other mode removes its clipping. The steps
// depend on their order: lock the pictures, ask for confirmation, write the records and previews,
// commit, and only then refresh the cache and the browser. A return before the commit rolls the
// transaction back, so either the whole command takes effect or none of it.
void ZPictureActions::SwitchPictureDisplay(int mode)
{
    if (!DataBase)
        return;
    ZDataBase &database = *DataBase;
    const ZPictureList selected = FBrowser.GetSelectedRecords();
    ZCommandTransaction transaction(database);
    QStringList work;
    {
        auto hourglass = std::make_unique<ZWaitCursor>();
        // The question about pictures that cannot be locked comes once, at the first of them. With
        // five selected and two locked elsewhere, a yes leaves three keys in work and the second
        // locked picture is passed over silently; a no rolls back the locks already taken.
        bool asked = false;
        for (const auto &picture : selected) {
            if (picture->LockForEdit()) {
                work.append(picture->Ukey());
                continue;
            }
            if (asked)
                continue;
            asked = true;
            // The wait cursor is taken away while the question is open and comes back after a yes.
            hourglass.reset();
            if (AskYesNoLang(369) != mrYes) {
                transaction.Rollback();
                return;
            }
            hourglass = std::make_unique<ZWaitCursor>();
        }
    }
    const QString key = mode == 0 ? QStringLiteral("PICTURE_SWITCH_GRAYSCALE") : QStringLiteral("PICTURE_DISPLAY_DETAIL_REMOVE");
    bool updateNow = true;
    // With nothing locked the confirmation is not asked at all. Besides the answer, the dialog
    // fills updateNow, which decides whether the browser redraws the pictures at the end.
    if (work.isEmpty() || !ConfirmActionWithUpdate(key, updateNow)) {
        transaction.Rollback();
        return;
    }
    ZTable &pictures = Table("bilder");
    // The browser redraws from the store's files and the cache, which only the commit brings
    // up to date: the records wait for it.
    std::vector<std::unique_ptr<ZDataRecord>> changed;
    {
        ZProgressGuard progress(GetLangText(544), static_cast<int>(work.size()), true, false);
        for (const QString &pictureKey : work) {
            StepProgress();
            // The change is made on a record read afresh by its key, not on the browser's object.
            // A picture that is no longer found is skipped.
            std::unique_ptr<ZDataRecord> record = pictures.FindByUkey(pictureKey);
            auto *picture = dynamic_cast<ZBild *>(record.get());
            if (!picture)
                continue;
            // Only a clipping that was really there calls for new previews. A grayscale switch, or
            // a picture without clipping, saves the record and leaves the preview files alone.
            bool newPreviews = false;
            if (mode == 0) {
                ZField *gray = picture->FieldByID(ZBild::FieldGrayscale);
                gray->SetAsBoolean(!gray->AsBoolean());
            } else if (ZField *clipping = picture->FieldByID(ZBild::FieldClipping); clipping->IsNotNull()) {
                clipping->Clear();
                newPreviews = true;
            }
            picture->SetSaveAnyway(true);
            picture->UpdateRecord();
            if (newPreviews) {
                ZBitmap original;
                bool aborted = false;
                const bool read = database.LoadOriginal(*picture, original, aborted);
                // An abort differs from an original that cannot be read: it undoes the pictures
                // already handled too, while an unreadable one merely keeps its old preview and
                // thumbnail. The list of changed records is dropped with the return, so the cache
                // is not touched.
                if (aborted) {
                    transaction.Rollback();
                    return;
                }
                // A placeholder for an original that does not decode never replaces a good view.
                if (read) {
                    database.WritePreview(*picture, original);
                    database.WriteThumbnail(*picture, original);
                }
            }
            changed.push_back(std::move(record));
        }
    }
    transaction.Commit();
    // The cached thumbnail goes even when the user wants no redraw now; otherwise a later drawing
    // could still bring up the old view from the cache.
    for (const auto &record : changed) {
        if (ThumbnailCache)
            ThumbnailCache->RemoveEntry(record->Ukey());
        if (updateNow)
            FBrowser.RefreshPicture(static_cast<const ZBild &>(*record));
    }
}

// Deletes the selected pictures one at a time, with no transaction opened around the loop here.
// Cancelling the progress window takes effect between two pictures, not within one.
void ZPictureActions::DeleteFromDatabase()
{
    if (!DataBase || !FDialogs.AskPictureDeletion)
        return;
    bool deleteFiles = false;
    if (!FDialogs.AskPictureDeletion(deleteFiles))
        return;
    ZDataBase &database = *DataBase;
    const ZPictureList selected = FBrowser.GetSelectedRecords();
    // A guard object, so that the database's deleting flag is taken back on each way out, an
    // exception included.
    struct ZDeletingFlag
    {
        ZDataBase &Database;
        explicit ZDeletingFlag(ZDataBase &database) : Database(database) { Database.SetDeleting(true); }
        ~ZDeletingFlag() { Database.SetDeleting(false); }
    } deleting(database);
    ZProgressGuard progress(GetLangText(462), static_cast<int>(selected.size()), false, false);
    ZWaitCursor hourglass;
    bool ended = false;
    for (const auto &picture : selected) {
        if (ProgressCancelled())
            break;
        StepProgress();
        // A result other than Deleted ends the loop and leaves the browser where it stands. After
        // a cancel or a full run, ended is still false and the browser goes to the first picture.
        if (DeletePicture(*picture, deleteFiles, &FBrowser) != ZPictureDeletion::Deleted) {
            ended = true;
            break;
        }
    }
    if (!ended)
        FBrowser.ShowFirstPicture();
}

// The locks are all or nothing: if one selected picture or the film cannot be locked, no picture
// is moved. SwitchPictureDisplay, in contrast, offers to go on without the locked ones.
void ZPictureActions::AssignToAnotherFilm()
{
    if (!DataBase || !FDialogs.ExecuteChooseFilm)
        return;
    const QString filmKey = FDialogs.ExecuteChooseFilm(1);
    if (filmKey.isEmpty())
        return;
    const ZPictureList selected = FBrowser.GetSelectedRecords();
    {
        ZWaitCursor hourglass;
        ZCommandTransaction transaction(*DataBase);
        bool locked = true;
        for (const auto &picture : selected)
            if (!TryLockForEdit(*picture)) {
                locked = false;
                break;
            }
        // When a lock failed, film stays null; the cast of null gives null as well, so both that
        // case and a missing film end in the rollback branch below.
        std::unique_ptr<ZDataRecord> film = locked ? Table("filme").FindByUkey(filmKey) : nullptr;
        auto *target = dynamic_cast<ZEntry *>(film.get());
        if (!target || !TryLockForEdit(*target)) {
            transaction.Rollback();
        } else {
            const bool removeMoved = Config && Config->GetRemoveAtDragDrop();
            for (const auto &picture : selected) {
                bool cancel = false;
                if (picture->AssignTo(*target, cancel) && removeMoved)
                    FBrowser.RemovePictures(*picture);
                // A cancel stops the remaining pictures only. Those assigned before it are kept,
                // since the commit follows in either case.
                if (cancel)
                    break;
            }
            transaction.Commit();
        }
    }
    FBrowser.ShowFirstPicture();
}

// Shared by the favourites and the export definitions: the caller names the table and passes the
// dialog that returns the key of the chosen record. An empty key means the user chose nothing, and
// a record gone in the meantime ends the command quietly.
void ZPictureActions::AddToCollection(int tableIndex, const std::function<QString()> &choose)
{
    if (!DataBase || !choose)
        return;
    const QString key = choose();
    if (key.isEmpty())
        return;
    std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tableIndex)->FindByUkey(key);
    if (!record)
        return;
    // A record of a kind that cannot collect pictures means the command was wired to the wrong
    // table, so it is reported as an internal error and not as a user's mistake.
    auto *collector = dynamic_cast<ZPictureCollector *>(record.get());
    if (!collector)
        ShowInternalError("0F5B2E9C61A84D7FB3C0D9E4A7152B68");
    ZCommandTransaction transaction(*DataBase);
    if (!collector->TryLockForPictures()) {
        transaction.Rollback();
        return;
    }
    const bool removeAdded = Config && Config->GetRemoveAtDragDrop();
    // A picture that AddPicture does not accept stays in the browser, even when the setting
    // removes the added ones.
    for (const auto &picture : FBrowser.GetSelectedRecords())
        if (collector->AddPicture(picture->Ukey()) && removeAdded)
            FBrowser.RemovePictures(*picture);
    transaction.Commit();
    // As long as something is still selected, the user's place in the list is kept; the first
    // picture is shown only when nothing is selected any more.
    if (FBrowser.SelectedCount() == 0)
        FBrowser.ShowFirstPicture();
}

// For each selected picture the number of favourites that hold it decides: none, nothing happens;
// exactly one, the picture is taken out of it without a question; two or more, the dialog lets the
// user choose. The dialogs run inside the open transaction, so what they change is committed
// together with the direct removals.
void ZPictureActions::RemoveFromFavorites()
{
    if (!DataBase || !FDialogs.ExecuteRemoveFromFavourites)
        return;
    ZTable &memberships = Table("favbilder");
    ZTable &favourites = Table("favoriten");
    ZCommandTransaction transaction(*DataBase);
    for (const auto &picture : FBrowser.GetSelectedRecords()) {
        QStringList keys;
        std::unique_ptr<ZResultSet> rows = memberships.SelectWhere(QStringLiteral("bild = ?"), true, {picture->Ukey()});
        // The keys are collected first because their number decides what happens, and the count is
        // known only after the last row.
        while (rows->Next())
            keys.append(rows->Current()->FieldByID(ZFavoritenBilder::FieldFavorit)->AsString());
        if (keys.size() > 1) {
            FDialogs.ExecuteRemoveFromFavourites(*picture);
        } else if (keys.size() == 1) {
            std::unique_ptr<ZDataRecord> record = favourites.FindByUkey(keys.first());
            if (auto *favourite = dynamic_cast<ZFavorit *>(record.get()))
                favourite->RemovePicture(picture->Ukey());
        }
    }
    transaction.Commit();
}

void ZPictureActions::RemoveFromList()
{
    // The destructor shows the first picture once the loop is done, also when a removal throws.
    struct ZShowFirst
    {
        TDlgBrowser &Browser;
        ~ZShowFirst() { Browser.ShowFirstPicture(); }
    } showFirst{FBrowser};
    for (const auto &picture : FBrowser.GetSelectedRecords())
        FBrowser.RemovePictures(*picture);
}

// Copies the selected originals into a folder under names that are free there. Cancelling keeps
// the copies made so far, and a write error ends the command after its message, also without
// taking earlier copies back.
void ZPictureActions::CopyFilesTo()
{
    if (!DataBase)
        return;
    const QString folder = BrowseForFolder(GetLangText(235), Config ? Config->GetCopyToDirectory() : QString(), QString());
    if (folder.isEmpty())
        return;
    const ZPictureList selected = FBrowser.GetSelectedRecords();
    ZWaitCursor hourglass;
    ZProgressGuard progress(GetLangText(337), static_cast<int>(selected.size()), false, true);
    // Stored before the copying, so the folder is offered again next time even when the run is
    // cancelled or fails.
    if (Config)
        Config->SetCopyToDirectory(folder);
    for (const auto &picture : selected) {
        if (ProgressCancelled())
            break;
        StepProgress();
        // The name is appended without a separator, so the folder has to end in a slash.
        QString target = folder + CopyName(*picture);
        SetProgressPath(target);
        QByteArray bytes;
        bool aborted = false;
        // A false result without an abort means the bytes are a placeholder bitmap and not the
        // original, so the ending must say .bmp whatever the original was called.
        if (!DataBase->LoadOriginalStream(*picture, bytes, aborted))
            target = ReplaceFileExt(target, QStringLiteral(".bmp"));
        // Skips this one picture; whether the whole run ends is asked at the head of the loop.
        if (aborted)
            continue;
        // The free name is looked for after the ending is final, so a placeholder never
        // replaces a bitmap that is there already; NewOnly catches a file made meanwhile.
        QFile file;
        // NewOnly refuses a file that exists. If opening fails and the file is there, another
        // program made it after the search, so a new name is looked for. If opening fails and
        // there is no such file, the cause is something else, such as a folder without write
        // permission, and repeating would never end.
        for (;;) {
            file.setFileName(FreeCopyTarget(target));
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.exists())
                break;
        }
        // QFile buffers its writes, so a full disk may show up only at the flush; without it an
        // incomplete copy could pass for a good one.
        if (!file.isOpen() || file.write(bytes) != bytes.size() || !file.flush()) {
            const QString name = file.fileName();
            if (file.isOpen()) {
                file.close();
                // The file was created by this loop, so removing it loses nothing of the user's;
                // it only keeps a truncated picture from staying behind.
                QFile::remove(name);
            }
            ShowLangErrorFmt(kTextCopyNotWritten, {name, file.errorString()});
            return;
        }
    }
}

void ZPictureActions::OpenExternal()
{
    // The command works on catalogue pictures, which page 0 shows. Being called on another page
    // means the command was enabled wrongly, hence an internal error.
    if (FBrowser.ActivePage() != 0)
        ShowInternalError("C8A1F0D35E2B4C7A96D3B7E0F1A2C495");
    const std::shared_ptr<ZBild> picture = FBrowser.GetSelectedPicture();
    if (!picture)
        return;
    const QString file = PictureOriginalFile(*picture);
    // A function supplied with the dialogs takes precedence over the desktop service; OpenInEditor
    // treats its program start the same way.
    if (FDialogs.OpenWithAssociatedProgram)
        FDialogs.OpenWithAssociatedProgram(file);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// The number is that of the editor command, 1 to 3, as Install binds them. When no program is set
// for it or no picture is selected, nothing happens.
void ZPictureActions::OpenInEditor(int number)
{
    const QString program = Config ? Config->GetExtPixProc(number) : QString();
    const std::shared_ptr<ZBild> picture = FBrowser.GetSelectedPicture();
    if (program.isEmpty() || !picture)
        return;
    // An argument list, never a command line: a file name cannot turn into options or commands.
    const QStringList arguments{PictureOriginalFile(*picture)};
    if (FDialogs.StartProgram)
        FDialogs.StartProgram(program, arguments);
    else
        QProcess::startDetached(program, arguments);
}

void ZPictureActions::ReloadExternalToInternal()
{
    if (!FDialogs.ExecuteLoadExternalPictures)
        return;
    QStringList keys;
    // Only pictures outside any volume, with a file of their own that exists at this moment, can
    // be taken in. The others are passed over silently; the message comes only when none remains.
    for (const auto &picture : FBrowser.GetSelectedRecords())
        if (!picture->GetVolume() && HasOwnFile(*picture) && QFileInfo::exists(picture->GetFullFileName()))
            keys.append(picture->Ukey());
    if (keys.isEmpty())
        ShowLangInfo(323);
    else
        FDialogs.ExecuteLoadExternalPictures(keys);
}

// Replaces the image of one picture with a file the user picks. A picture on a volume is refused
// before anything is locked. The browser and the cache are brought up to date after the commit,
// and only if a file was really loaded.
void ZPictureActions::ReloadInternalImage()
{
    const std::shared_ptr<ZBild> picture = FBrowser.GetSelectedPicture();
    if (!DataBase || !picture || !FDialogs.ImportPictureData)
        return;
    if (picture->GetVolume()) {
        ShowLangError(543);
        return;
    }
    bool reloaded = false;
    {
        ZCommandTransaction transaction(*DataBase);
        if (!TryLockForEdit(*picture)) {
            transaction.Rollback();
            return;
        }
        ZBrowseRequest request;
        request.StartPath = Config ? Config->GetPixOpenDirectory() : QString();
        request.FileMode = true;
        // The file dialog runs while the picture is locked, so nobody else can edit it between the
        // choice and the update. If the user cancels, the commit below ends the transaction with
        // the record unchanged.
        const QString file = Prompter().browse(request);
        if (!file.isEmpty()) {
            ZWaitCursor hourglass;
            if (Config)
                Config->SetPixOpenDirectory(QFileInfo(file).absolutePath() + QLatin1Char('/'));
            // File and picture data are both put into the record before the single UpdateRecord,
            // so they are saved together. The 0 sets this call apart from ReloadExternalImage,
            // which passes 1.
            picture->LoadPictureFile(file, 0);
            FDialogs.ImportPictureData(*picture, file);
            picture->UpdateRecord();
            reloaded = true;
        }
        transaction.Commit();
    }
    // The new store files exist from the commit on.
    if (reloaded) {
        if (ThumbnailCache)
            ThumbnailCache->RemoveEntry(picture->Ukey());
        FBrowser.RefreshPicture(*picture);
    }
}

// Points one picture to another external file. The choice starts in the volume's folder if the
// picture has a volume, otherwise in the folder used last, and failing that in the program folder.
void ZPictureActions::ReloadExternalImage()
{
    const std::shared_ptr<ZBild> picture = FBrowser.GetSelectedPicture();
    if (!DataBase || !picture || !FDialogs.ExecuteOpenPictures || !FDialogs.ImportPictureData)
        return;
    QString start = Config ? Config->GetPixOpenDirectory() : QString();
    // Begun before the lock, so the lock and the update end with one commit or rollback.
    ZCommandTransaction transaction(*DataBase);
    if (!TryLockForEdit(*picture)) {
        transaction.Rollback();
        return;
    }
    const std::unique_ptr<ZVolume> volume = picture->GetVolume();
    if (volume) {
        start = volume->ResolveVolumePath();
        // The volume may not be at hand, for example a disk that is not inserted. The rollback
        // comes before the message, so the lock is not held while the message waits for the user.
        if (!QFileInfo(start).isDir()) {
            transaction.Rollback();
            ShowLangErrorFmt(240, {start, volume->FieldByID(FieldIdCaption)->AsString()});
            return;
        }
    }
    if (start.isEmpty())
        start = ProgramDir;
    const QStringList files = FDialogs.ExecuteOpenPictures(volume.get(), start);
    if (files.isEmpty()) {
        transaction.Rollback();
        return;
    }
    {
        ZWaitCursor hourglass;
        // The dialog can return several files, but one picture takes just the first.
        picture->LoadPictureFile(files.first(), 1);
        FDialogs.ImportPictureData(*picture, files.first());
        picture->UpdateRecord();
        transaction.Commit();
    }
    if (ThumbnailCache)
        ThumbnailCache->RemoveEntry(picture->Ukey());
    FBrowser.RefreshPicture(*picture);
}

void ZPictureActions::EquipSlideTray()
{
    if (!DataBase || !FDialogs.ExecuteChooseSlideTray || !FDialogs.FillSlideTray)
        return;
    const QString key = FDialogs.ExecuteChooseSlideTray();
    if (key.isEmpty())
        return;
    std::unique_ptr<ZDataRecord> tray = Table("diamagazine").FindByUkey(key);
    if (!tray)
        return;
    ZCommandTransaction transaction(*DataBase);
    // FillSlideTray gets the key and not this record. The record is locked here to keep others
    // from editing the tray for as long as the dialog is open.
    if (!TryLockForEdit(*tray)) {
        transaction.Rollback();
        return;
    }
    FDialogs.FillSlideTray(key);
    transaction.Commit();
}

// A picture needs both latitude and longitude to be included; the order of the selection is kept.
ZPictureList ZPictureActions::PicturesWithCoordinates() const
{
    ZPictureList pictures;
    for (const auto &picture : FBrowser.GetSelectedRecords())
        if (CoordinateSet(*picture, ZBild::FieldLatitude) && CoordinateSet(*picture, ZBild::FieldLongitude))
            pictures.push_back(picture);
    return pictures;
}

void ZPictureActions::ViewInMap()
{
    if (!DataBase || !FDialogs.ExecuteViewMap)
        return;
    // Two different obstacles get two different warnings: no map in the database at all, and no
    // selected picture with coordinates. The maps are checked first, as without one the
    // coordinates are of no use.
    if (Table("landkarten").CountAll() == 0) {
        ShowLangWarning(604);
        return;
    }
    const ZPictureList pictures = PicturesWithCoordinates();
    if (pictures.empty())
        ShowLangWarning(601);
    else
        FDialogs.ExecuteViewMap(pictures);
}

void ZPictureActions::MeasureDistances()
{
    if (!FDialogs.ExecuteDistanceTable)
        return;
    const ZPictureList pictures = PicturesWithCoordinates();
    // A distance needs two points. With three pictures selected and one of them without
    // coordinates, two remain and the table opens; with two of them lacking coordinates it does
    // not.
    if (pictures.size() < 2)
        ShowLangWarning(587);
    else
        FDialogs.ExecuteDistanceTable(pictures);
}

// Runs an editing dialog on the selected picture while it is locked. The transaction is committed
// whatever the dialog returns: the result does not mean undo, it only decides whether the docked
// panels get the picture. They get it after the commit, as the same object the dialog worked on.
void ZPictureActions::RunLockedPictureDialog(const std::function<bool(ZBild &)> &dialog, bool handToPanels)
{
    const std::shared_ptr<ZBild> picture = FBrowser.GetSelectedPicture();
    if (!DataBase || !picture || !dialog)
        return;
    ZCommandTransaction transaction(*DataBase);
    if (!TryLockForEdit(*picture)) {
        transaction.Rollback();
        return;
    }
    const bool ok = dialog(*picture);
    transaction.Commit();
    if (ok && handToPanels && MainForm)
        MainForm->SetPanelsPicture(picture);
}

void ZPictureActions::ViewFullscreen()
{
    // Page 1 lists files from folders rather than catalogue pictures. The viewer gets the complete
    // list with marks for the selected and the current rows, so it can move on to files outside
    // the selection.
    if (FBrowser.ActivePage() == 1) {
        QList<ZShellListItem> items;
        const ZFileListModel *files = FBrowser.FileModel();
        QItemSelectionModel *selection = FBrowser.SystemListViewEx->selectionModel();
        const int current = selection->currentIndex().row();
        for (int row = 0; row < files->rowCount(); ++row)
            items.append({files->Entry(row).Path, selection->isRowSelected(row, QModelIndex()), row == current});
        if (TDlgViewExternalPicture *viewer = TDlgViewExternalPicture::CreateFromShellList(MainForm, items)) {
            // As the viewer moves to another file, the list's current row follows it. A path that
            // is no longer in the list gives a negative row and leaves the selection as it is.
            viewer->OnSelectFile = [this](const QString &path) {
                const int row = FBrowser.FileModel()->RowOfPath(path);
                if (row >= 0)
                    FBrowser.SystemListViewEx->setCurrentIndex(FBrowser.FileModel()->index(row, 0));
            };
            viewer->exec();
        }
        return;
    }
    if (FBrowser.ActivePage() != 0)
        ShowInternalError("7D2E9A4C18B64F03A5E1C7B9D0F24A86");
    if (FBrowser.SelectedCount() == 0)
        return;
    QPointer<TDlgViewPicture> viewer = TDlgViewPicture::Create(MainForm, 0, FBrowser, FDialogs);
    if (viewer->LoadAborted()) {
        // This viewer was never shown, so no close will delete it. One that is shown gets
        // WA_DeleteOnClose and may be gone when exec returns, so it must not be used after that.
        delete viewer;
        return;
    }
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->exec();
}

void ZPictureActions::ViewSlideShow()
{
    // The slide show asks for the number of pictures in the browser, not for a selection, so it
    // also starts when nothing is selected.
    if (FBrowser.PictureCount() == 0)
        return;
    QPointer<TDlgViewPicture> viewer = TDlgViewPicture::Create(MainForm, 1, FBrowser, FDialogs);
    if (viewer->LoadAborted()) {
        delete viewer;
        return;
    }
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->exec();
}

// Binds each picture command to its handler. The handlers capture this object and read the
// selection when the command runs, not now, so the object has to live as long as they are
// installed.
void ZPictureActions::Install(TMainForm &form)
{
    // A command whose dialog is missing gets no handler and so stays disabled.
    auto keysCommand = [this, &form](ZAppAction command, const std::function<void(const QStringList &)> &dialog) {
        if (!dialog) {
            form.SetActionHandler(command, {});
            return;
        }
        // The dialog is copied into the handler, because the reference passed in ends with this
        // call.
        form.SetActionHandler(command, [this, dialog] { dialog(SelectedKeys()); });
    };
    auto command = [&form](ZAppAction action, bool available, std::function<void()> handler) {
        form.SetActionHandler(action, available ? std::move(handler) : std::function<void()>());
    };
    const ZPictureDialogs &d = FDialogs;
    // The wrapper is built only around a dialog that exists. Built in any case, it would never be
    // empty, and keysCommand could not tell that the command has to stay disabled.
    keysCommand(actImageProperties, d.ExecutePictureProperties ? std::function<void(const QStringList &)>(
                                                                     [f = d.ExecutePictureProperties](const QStringList &keys) { f(keys); })
                                                               : std::function<void(const QStringList &)>());
    keysCommand(actImageTopics, d.ExecutePictureTopics);
    keysCommand(actImageKeywords, d.ExecutePictureKeywords);
    keysCommand(actImageLocation, d.ExecutePictureLocation);
    keysCommand(actImageShooting, d.ExecuteShootingData);
    keysCommand(actImageLaboratory, d.ExecuteLabData);
    keysCommand(actImageInventoryControl, d.ExecuteStorageData);
    keysCommand(actImageRotate, d.ExecuteRotatePictures);
    // Four commands share one dialog function, told apart by the kind number. It is copied into
    // each handler, since the loop variable is gone when the handler runs.
    const std::pair<ZAppAction, int> assignments[] = {
        {actAssignPersons, 0}, {actAssignAnimals, 1}, {actAssignObjects, 2}, {actAssignHardware, 3}};
    for (const auto &[action, kind] : assignments)
        keysCommand(action, d.EditAssignments ? std::function<void(const QStringList &)>(
                                                    [f = d.EditAssignments, k = kind](const QStringList &keys) { f(k, keys); })
                                              : std::function<void(const QStringList &)>());
    keysCommand(actImageAttributes, d.EditObjectAttributes ? std::function<void(const QStringList &)>(
                                                                 [f = d.EditObjectAttributes](const QStringList &keys) {
                                                                     f(QStringLiteral("1000"), keys);
                                                                 })
                                                           : std::function<void(const QStringList &)>());
    command(actImageExposureCorrection, bool(d.ExecuteExposureCorrection),
            [this] { RunLockedPictureDialog(FDialogs.ExecuteExposureCorrection, true); });
    command(actImageClipping, bool(d.ExecuteClipping), [this] {
        ZWaitCursor hourglass;
        RunLockedPictureDialog(FDialogs.ExecuteClipping, true);
    });
    // The wallpaper dialog gives no result here, so the wrapper returns false; the picture is not
    // handed to the panels.
    command(actCreateDesktopImage, bool(d.ExecuteMakeWallpaper), [this] {
        RunLockedPictureDialog(
            [this](ZBild &picture) {
                FDialogs.ExecuteMakeWallpaper(picture);
                return false;
            },
            false);
    });
    command(actSwitchGrayscaling, true, [this] { SwitchPictureDisplay(0); });
    command(actRemoveClipping, true, [this] { SwitchPictureDisplay(1); });
    command(actDeleteFromDatabase, bool(d.AskPictureDeletion), [this] { DeleteFromDatabase(); });
    command(actAssignToAnotherFilm, bool(d.ExecuteChooseFilm), [this] { AssignToAnotherFilm(); });
    // The table is looked up when the command runs. Looked up here, it would fail with an internal
    // error whenever no database is open at installation.
    command(actAddToFavorites, bool(d.ExecuteChooseFavourite),
            [this] { AddToCollection(Table("favoriten").RegistryIndex(), FDialogs.ExecuteChooseFavourite); });
    command(actRemoveFromFavorites, bool(d.ExecuteRemoveFromFavourites), [this] { RemoveFromFavorites(); });
    command(actAddToExport, bool(d.ExecuteChooseExport),
            [this] { AddToCollection(Table("exportdefs").RegistryIndex(), FDialogs.ExecuteChooseExport); });
    command(actRemoveFromList, true, [this] { RemoveFromList(); });
    command(actReloadExternalToInternal, bool(d.ExecuteLoadExternalPictures), [this] { ReloadExternalToInternal(); });
    command(actReloadInternalImage, bool(d.ImportPictureData), [this] { ReloadInternalImage(); });
    command(actReloadExternalImage, bool(d.ExecuteOpenPictures) && bool(d.ImportPictureData),
            [this] { ReloadExternalImage(); });
    command(actImageOpenExternal, true, [this] { OpenExternal(); });
    const ZAppAction editors[] = {actImageExternal1, actImageExternal2, actImageExternal3};
    // n is the editor's number in the settings, counted from 1, while the array counts from 0:
    // editor 1 is editors[0].
    for (int n = 1; n <= 3; ++n)
        command(editors[n - 1], true, [this, n] { OpenInEditor(n); });
    command(actCopyFilesTo, true, [this] { CopyFilesTo(); });
    command(actExportList, bool(d.ExportSelectedPictures), [this] {
        // Fewer than two rows selected: the whole browser is meant.
        ZPictureList pictures = FBrowser.GetSelectedRecords();
        if (pictures.size() < 2) {
            pictures.clear();
            for (int row = 0; row < FBrowser.PictureCount(); ++row)
                pictures.push_back(FBrowser.Picture(row));
        }
        FDialogs.ExportSelectedPictures(pictures);
    });
    command(actEquipSlideTray, bool(d.ExecuteChooseSlideTray) && bool(d.FillSlideTray), [this] { EquipSlideTray(); });
    command(actViewLightbox, bool(d.ExecuteLightTable), [this] {
        const ZPictureList selected = FBrowser.GetSelectedRecords();
        // The light table takes up to twelve pictures; with thirteen or more the command does
        // nothing.
        if (selected.size() <= 12)
            FDialogs.ExecuteLightTable(selected);
    });
    command(actViewInMap, bool(d.ExecuteViewMap), [this] { ViewInMap(); });
    command(actViewFullscreen, true, [this] { ViewFullscreen(); });
    command(actViewSlideShow, true, [this] { ViewSlideShow(); });
    command(actMeasureDistances, bool(d.ExecuteDistanceTable), [this] { MeasureDistances(); });
}

namespace {
// Keeps the object alive that the installed handlers point to.
std::unique_ptr<ZPictureActions> InstalledActions;
}

void InstallPictureActions(TMainForm &form, TDlgBrowser &browser, ZPictureDialogs dialogs)
{
    // A second installation destroys the earlier object here. Its handlers must not run after
    // that, so Install has to follow at once; it sets a handler, even if an empty one, for the
    // same commands again. The browser is held by reference and has to outlive this object.
    InstalledActions = std::make_unique<ZPictureActions>(browser, std::move(dialogs));
    InstalledActions->Install(form);
}
