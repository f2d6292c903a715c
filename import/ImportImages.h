#pragma once
// The import dialog: the user gathers files and folders (file choice, folder choice, files
// dropped from outside the program or handed over by the caller) into a tree of folder rows
// with their file rows, presets the film or volume that takes them and the copy method per
// folder, sees whether they fit, and hands everything to the import engine.
//
// The tree fills from a timer, processing events after every file, so thousands of files
// appear as they are read while the window stays usable; a fill that runs long switches the
// duplicate test from one query per file to the catalogue's checksums read once.
#include "OrvenaBaseDialog.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

class QAction;
class QLabel;
class QMimeData;
class QProgressBar;
class QStatusBar;
class QTimer;
class TDlgImportImages;
class ZFilm;
class ZOrvenaImport;
class ZTimingClock;
class ZVolume;

// The row data of the tree.
struct ZImportNodeData
{
    bool IsFolder = false;
    bool IsRemovable = false;
    uint8_t CopyState = 0; // folder rows: the import copy mode 0, 2, 3, 4, 5 or 6
    QString Name;
    QString Path;     // folders without a trailing separator
    QString SizeText; // files: FormatByteSize
    int64_t Size = 0;
    QString Modified;
};

// A row of the tree; its texts are computed when shown, so the folder counts follow the fill.
// Freed, it leaves the dialog's lists of listed files and top-level folders.
class ZImportRow : public QTreeWidgetItem
{
public:
    ZImportRow(TDlgImportImages *dialog, ZImportNodeData data) : FDialog(dialog), Data(std::move(data)) {}
    ~ZImportRow() override;
    QVariant data(int column, int role) const override;
    // Folders first, then by name, ignoring case, by the locale's comparison.
    bool operator<(const QTreeWidgetItem &other) const override;
    // The file rows below it at all levels and their bytes, added to the two.
    void Totals(int &files, int64_t &bytes) const;

    TDlgImportImages *FDialog;
    ZImportNodeData Data;
};

// Takes files dropped from outside the program, asking the dialog whether it takes them now.
class ZImportTree : public QTreeWidget
{
public:
    explicit ZImportTree(TDlgImportImages *dialog);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TDlgImportImages *FDialog;
};

// The tree's columns: "Name", "Bilder", "Größe", "Methode", "Geändert", "Herkunft".
QString ImportRowText(const ZImportRow &row, int column);
// The "Methode" text of a copy state; another state is an internal error.
QString CopyStateText(uint8_t state);
// The index in the program's image list of a row's icon in the column; -1 for none.
int ImportRowImageIndex(const ZImportNodeData &row, int column);

class TDlgImportImages : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgImportImages(QWidget *parent = nullptr);
    ~TDlgImportImages() override;

    QTreeWidget *ImageList;
    QLabel *Label_Film;
    QLabel *Label_Volume;
    QProgressBar *Pb_Film;
    QProgressBar *Pb_Volume;
    QLabel *Panel_Film;
    QLabel *Panel_Volume;
    QLabel *ImageViewer;
    QStatusBar *StatusBar;
    QTimer *ImportTimer;

    QAction *Action_LoadFiles;
    QAction *Action_LoadFolder;
    QAction *Action_ScanSubFolders;
    QAction *Action_FilterDublets;
    QAction *Action_SelectFilm;
    QAction *Action_SelectVolume;
    QAction *Action_Clear;
    QAction *Action_FileCopy;
    QAction *Action_FileMove;
    QAction *Action_FileRelative;
    QAction *Action_Remove;
    QAction *Action_Import;
    QAction *Action_HideMainform;
    QAction *Action_Close;

    // Presets; the film's volume comes with the film.
    void SetFilm(const QString &filmKey);
    void SetVolume(const QString &volumeKey);
    const ZFilm *Film() const { return FFilm.get(); }
    const ZVolume *Volume() const { return FVolume.get(); }

    // Queued, in sorted order without repeats, and added when the timer fires.
    void AddPendingPaths(const QStringList &paths);
    // What a drop onto the tree would do: accepted only from outside the program and only while
    // no fill runs; the dropped paths replace the queue.
    bool AcceptsDrop(const QObject *source) const;
    void DropPaths(const QMimeData &data);
    // The timer's work; tests call it instead of waiting for the timer.
    void ImportTimerTimer();
    bool Filling() const { return FFilling; }

    int FileCount() const { return FFileCount; }
    // The files the fills left out because they hold no picture their reader can make out,
    // sorted; the status bar counts them beside the listed ones.
    QStringList WithoutPictureData() const;
    int64_t TotalSize() const { return FTotalSize; }
    int TopLevelRowCount() const;
    // The row of the path (a folder without trailing separator); nullptr when none.
    const ZImportNodeData *RowData(const QString &path) const;
    // The files still listed, sorted.
    QStringList ListedFilePaths() const;
    QTreeWidgetItem *RowItem(const QString &path) const;
    // The column text as the tree shows it.
    QString RowText(const QString &path, int column) const;
    // The bars' last colours.
    QColor FilmBarColor() const { return FFilmBarColor; }
    QColor VolumeBarColor() const { return FVolumeBarColor; }
    // Per-file checksum queries of the fills and the filter so far; with the checksums
    // preloaded there are none.
    int CrcQueryCount() const { return FCrcQueries; }

    // The clock of the 4000 ms switch (not owned); nullptr restores the monotonic one.
    static void SetFillClock(ZTimingClock *clock);

    void ActionFilterDubletsExecute();
    void ActionRemoveExecute();
    void ActionImportExecute();
    // The copy mode (2, 3 or 4) asked for the selected folder rows.
    void ApplyCopyModeToSelection(uint8_t requested);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    friend class ZImportRow;

    ZImportRow *AddFolderRow(QTreeWidgetItem *parent, const QString &path);
    ZImportRow *FindOrAddFolderNode(const QString &path, bool isFolder);
    void ScanFolder(ZImportRow *row, const QString &folder);
    void AddFile(ZImportRow *row, const QString &path);
    bool IsListedOrDuplicate(const QString &path);
    bool IsCataloguedCrc(const QString &crc);
    void PreloadCrcs();
    // The 4000 ms rule: the checksums preloaded and the progress window opened once the fill
    // has run that long.
    void CheckFillTime();
    bool FillCancelled() const;
    static int64_t NowMs();
    int64_t ElapsedMs() const;
    void RemoveEmptyFolders();
    void Recount();
    void DeleteRow(QTreeWidgetItem *item);
    void RemoveImportedFile(const QString &path);
    // The actions that change the rows are off while a fill adds to them.
    void SetRowActionsEnabled(bool enabled);
    void AddFolderToImport(ZOrvenaImport &engine, QTreeWidgetItem *row);

    uint8_t CopyStateFor(const QString &folder, uint8_t requested) const;
    void SetCopyState(QTreeWidgetItem *row, uint8_t requested);
    void RecomputeCopyStates();
    void LoadPresets(std::unique_ptr<ZFilm> film, std::unique_ptr<ZVolume> volume);
    void ActionClearExecute();
    void ActionLoadFilesExecute();
    void ActionLoadFolderExecute();
    void ActionHideMainformExecute();

    void UpdateLabels();
    void UpdateFilmPanel();
    void UpdateVolumePanel();
    void UpdateImportAction();
    void UpdateSelectionPanel();
    void UpdatePreview();
    void SetFileCount(int count);
    void ShowFileCount();
    void SetTotalSize(int64_t size);
    void SetBarColor(QProgressBar *bar, QColor &last, const QColor &color);
    int64_t TotalSizeMB() const;
    int Crc32KiB() const;

    std::unique_ptr<ZFilm> FFilm;
    std::unique_ptr<ZVolume> FVolume;
    QString FVolumePath; // resolved once per preset
    int64_t FVolumeUsedMB = 0;
    int FFileCount = 0;
    int64_t FTotalSize = 0;
    std::set<QString> FPendingPaths;
    QSet<QString> FCrcCache;
    bool FCrcPreloaded = false;
    int FCrcQueries = 0;
    bool FFilling = false;
    bool FClosed = false;
    int64_t FFillStart = 0; // NowMs() at the start of a fill or filter
    bool FProgressShown = false;
    QColor FFilmBarColor;
    QColor FVolumeBarColor;
    // The paths of all file rows and the top-level folder rows by path; a row leaves them when
    // it is freed.
    QHash<QString, ZImportRow *> FListedFiles;
    std::set<QString> FWithoutPictureData;
    QMap<QString, ZImportRow *> FFolderIndex;
};

// The picture files the user chooses, several at once, starting in the folder last used for
// picture files, which then becomes the first file's folder; none when cancelled.
QStringList ChoosePictureFiles(const QString &caption);

// Whether a folder lies on a removable medium, which its rows show by their icon; tests install
// their own. An empty function restores the answer of the folder's drive.
void SetRemovableMediumTest(std::function<bool(const QString &folder)> test);

// The import dialog, modal; the film, else the volume preset, the files queued. Shows the main
// window again when the dialog left it hidden.
void ExecuteImportImages(const QString &filmKey = QString(), const QString &volumeKey = QString(),
                         const QStringList &files = QStringList());
