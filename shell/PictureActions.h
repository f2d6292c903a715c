#pragma once
// The main window's commands on the pictures selected in the browser: display switches,
// deleting, moving to another film, favourites and export definitions, copying the originals
// to a folder, external programs, the viewer and the slide show. The dialogs of the import,
// editing and publishing subsystems come in through ZPictureDialogs; a command whose dialog is
// not installed stays disabled.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDlgBrowser;
class TMainForm;
class ZBild;

using ZPictureList = std::vector<std::shared_ptr<ZBild>>;

struct ZPictureDialogs
{
    // The dialogs for the selected keys; each locks, edits and saves the pictures itself.
    std::function<bool(const QStringList &keys)> ExecutePictureProperties;
    std::function<void(const QStringList &keys)> ExecutePictureTopics;
    std::function<void(const QStringList &keys)> ExecutePictureKeywords;
    std::function<void(const QStringList &keys)> ExecutePictureLocation;
    std::function<void(const QStringList &keys)> ExecuteShootingData;
    std::function<void(const QStringList &keys)> ExecuteLabData;
    std::function<void(const QStringList &keys)> ExecuteStorageData;
    std::function<void(const QStringList &keys)> ExecuteRotatePictures;
    // kind 0 persons, 1 animals, 2 objects, 3 hardware.
    std::function<void(int kind, const QStringList &keys)> EditAssignments;
    std::function<void(const QString &typeCode, const QStringList &keys)> EditObjectAttributes;
    // For one picture; the caller holds transaction and row lock. True on OK.
    std::function<bool(ZBild &picture)> ExecuteExposureCorrection;
    std::function<bool(ZBild &picture)> ExecuteClipping;
    std::function<void(ZBild &picture)> ExecuteMakeWallpaper;
    // True when "Löschen" was pressed; deleteFiles: the pictures' external files go too.
    std::function<bool(bool &deleteFiles)> AskPictureDeletion;
    // The chosen film's key (at least minimumFree free positions), empty for none.
    std::function<QString(int minimumFree)> ExecuteChooseFilm;
    // The chosen favourite, export definition or slide tray; empty for none.
    std::function<QString()> ExecuteChooseFavourite;
    std::function<QString()> ExecuteChooseExport;
    std::function<QString()> ExecuteChooseSlideTray;
    // For a picture in several favourites: the user unticks those it stays in, the rest lose it.
    // The caller holds the transaction.
    std::function<void(ZBild &picture)> ExecuteRemoveFromFavourites;
    // The caller holds a transaction and the tray's edit lock.
    std::function<void(const QString &trayKey)> FillSlideTray;
    std::function<void(const QStringList &keys)> ExecuteLoadExternalPictures;
    // The files chosen in the import's picture open dialog, on the volume (none: any), from the
    // folder; empty when cancelled.
    std::function<QStringList(class ZVolume *volume, const QString &startFolder)> ExecuteOpenPictures;
    // Reads the file's EXIF and IPTC data into the picture (the import's ImportExifData and
    // ImportIptcData); the record is not saved.
    std::function<void(ZBild &picture, const QString &file)> ImportPictureData;
    std::function<void(const ZPictureList &pictures)> ExecuteLightTable;
    std::function<void(const ZPictureList &pictures)> ExecuteViewMap;
    std::function<void(const ZPictureList &pictures)> ExecuteDistanceTable;
    std::function<void(const ZPictureList &pictures)> ExportSelectedPictures;
    // The picture's file goes to the program the system associates with it, or to a configured
    // editor as its only argument. Without them QDesktopServices and QProcess do it.
    std::function<bool(const QString &file)> OpenWithAssociatedProgram;
    std::function<bool(const QString &program, const QStringList &arguments)> StartProgram;
};

// A choice dialog that fills in the chosen key, as the hook that returns it.
inline std::function<QString()> KeyChooser(void (*choose)(QString &key))
{
    return [choose] {
        QString key;
        choose(key);
        return key;
    };
}

// The original of a picture: the stored copy while the picture has no file of its own, else
// the full path of its external file.
QString PictureOriginalFile(const ZBild &picture);

// The first free target for a copy: the path as given, else with "_1", "_1_2", ... put before
// its ending, each round on the result of the one before.
QString FreeCopyTarget(const QString &path);

// Deletes the picture in a transaction of its own under its delete lock and takes it out of the
// browser; with deleteFiles its external file goes to the trash afterwards, unless another
// picture still names that file. Locked: the lock box was shown and nothing changed;
// TrashFailed: the row is gone and the warning was shown.
enum class ZPictureDeletion { Locked, Deleted, TrashFailed };
ZPictureDeletion DeletePicture(ZBild &picture, bool deleteFiles, TDlgBrowser *browser);

class ZPictureActions
{
public:
    // Works on the browser's selection; the dialogs are kept.
    ZPictureActions(TDlgBrowser &browser, ZPictureDialogs dialogs);

    // Puts the handlers of the commands whose dialogs are there into the window.
    void Install(TMainForm &form);

    // mode 0 switches the grey-scale display, 1 removes the clipping.
    void SwitchPictureDisplay(int mode);
    void DeleteFromDatabase();
    void AssignToAnotherFilm();
    // Favourites ("1004") and export definitions ("1005").
    void AddToCollection(int tableIndex, const std::function<QString()> &choose);
    // Each selected picture leaves its one favourite; one in several asks from which. The
    // pictures stay listed.
    void RemoveFromFavorites();
    void RemoveFromList();
    void CopyFilesTo();
    void OpenExternal();
    // number 1 to 3: the configured editor.
    void OpenInEditor(int number);
    void ReloadExternalToInternal();
    // A new stored copy from a file the user chooses; only for pictures on no volume.
    void ReloadInternalImage();
    // The picture points at another file the user chooses.
    void ReloadExternalImage();
    void EquipSlideTray();
    void ViewInMap();
    void MeasureDistances();
    // Runs the dialog for the selected picture inside a transaction and its row lock.
    void RunLockedPictureDialog(const std::function<bool(ZBild &)> &dialog, bool handToPanels);
    void ViewFullscreen();
    void ViewSlideShow();

    const ZPictureDialogs &Dialogs() const { return FDialogs; }

private:
    QStringList SelectedKeys() const;
    ZPictureList PicturesWithCoordinates() const;

    TDlgBrowser &FBrowser;
    ZPictureDialogs FDialogs;
};

// The picture commands for the main window's browser, once both exist; the dialogs are kept and
// may be installed again when a subsystem adds its own.
void InstallPictureActions(TMainForm &form, TDlgBrowser &browser, ZPictureDialogs dialogs);
