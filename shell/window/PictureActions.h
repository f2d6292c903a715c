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

#include "window/PictureDialogs.h"

class TDlgBrowser;
class TMainForm;
class ZBild;

// A choice dialog that fills in the chosen key, as the hook that returns it.
inline std::function<QString()> KeyChooser(void (*choose)(QString &key))
{
    return [choose] {
        QString key;
        choose(key);
        return key;
    };
}

// The first free target for a copy: the path as given, else with "_1", "_1_2", ... put before
// its ending, each round on the result of the one before.
QString FreeCopyTarget(const QString &path);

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
