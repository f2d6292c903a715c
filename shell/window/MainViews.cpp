/*
 * Builds the docked views of the main window and ties them to its commands and to the opening and
 * closing of a catalogue. InstallMainViews creates browser, explorer, folder view, information
 * panels and filter, then installs action handlers and hands four hooks to the database
 * controller. The views reach each other mostly through global pointers such as DlgBrowser and
 * DlgExplorer, which handlers and adapters read when they run and check for null. The small
 * adapter classes pass calls from the explorer, the searches and the picture dialogs on to the
 * browser. The order of creation matters, because later views are linked to earlier ones.
 */
#include "window/MainViews.h"

#include "tools/AskForDeletion.h"
#include "pictures/Aufnahmetechnik.h"
#include "AusschnittWaehlen.h"
#include "BelichtungsKorrektur.h"
#include "tools/BilderDrehen.h"
#include "pictures/BildEigenschaften.h"
#include "browser/Browser.h"
#include "window/Defs.h"
#include "browser/DlgBrowserAdjustThumbs.h"
#include "browser/DlgBrowserSortieren.h"
#include "browser/DlgBrowserSpalten.h"
#include "panels/DlgFilter.h"
#include "DlgDatabaseFolders.h"
#include "DlgLoadExternalPictures.h"
#include "explorer/Explorer.h"
#include "tools/ExportAuswaehlen.h"
#include "export/ListeExportieren.h"
#include "gallery/GaleriePflegen.h"
#include "gallery/GalleryCommands.h"
#include "maps/BerechneEntfernungen.h"
#include "maps/ViewMap.h"
#include "ExifImport.h"
#include "explorer/ExplorerListing.h"
#include "explorer/SearchDialogs.h"
#include "tools/Diamagazin.h"
#include "attributes/DlgAttribute.h"
#include "viewer/Leuchtpult.h"
#include "explorer/ExplorerCommands.h"
#include "tools/FavoritenDialogs.h"
#include "tools/FilmSortieren.h"
#include "FilmAuswaehlen.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "pictures/Labordaten.h"
#include "pictures/Lagerverwaltung.h"
#include "MessageBoxes.h"
#include "window/Main.h"
#include "window/MainDatabase.h"
#include "MakeWallpaper.h"
#include "OpenDialog.h"
#include "OrvenaListView.h"
#include "panels/Panels.h"
#include "window/PictureActions.h"
#include "window/PictureFiles.h"
#include "PrgConfig.h"
#include "RotateJPGLossless.h"
#include "search/BildRecherche.h"
#include "search/SearchParameterDialogs.h"
#include "search/SqlParameters.h"
#include "pictures/Stichworte.h"
#include "pictures/Standort.h"
#include "system/SystemExplorer.h"
#include "pictures/ThemenPflegen.h"
#include "browser/ThumbCache.h"
#include "UserFileFormats.h"
#include "pictures/Zuordnung.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "Tools.h"

#include <QAction>
#include <QDockWidget>
#include <QLayout>
#include <QListView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// These numbers go into the configuration as the view style and come back in the SetUp hook when a
// catalogue opens. Changing one makes styles already stored select the wrong view or none.
constexpr int kThumbnailViewStyle = 0;
constexpr int kDetailViewStyle = 3;

// The picture dialogs of the import layer behind the picture commands and the viewer.
// The explorer lists into the browser's database page.
class ZBrowserSink : public ZPictureSink
{
public:
    void ClearPictures() override
    {
        if (DlgBrowser)
            DlgBrowser->ClearPictures();
    }
    void BeginFill() override
    {
        if (DlgBrowser)
            DlgBrowser->BeginFill();
    }
    void AppendPicture(std::unique_ptr<ZBild> picture) override
    {
        // The sink owns the picture it is given: without a browser it is destroyed when this call
        // returns, and the listing goes on.
        if (DlgBrowser)
            DlgBrowser->AppendPicture(std::move(picture));
    }
    void EndFill() override
    {
        if (DlgBrowser)
            DlgBrowser->EndFill();
    }
    int PictureCount() const override { return DlgBrowser ? DlgBrowser->PictureCount() : 0; }
    int FillCount() const override { return DlgBrowser ? DlgBrowser->FillCount() : 0; }
    std::shared_ptr<ZBild> SelectedPicture() const override
    {
        return DlgBrowser ? DlgBrowser->GetSelectedPicture() : nullptr;
    }
    void RemovePicture(const QString &key) override
    {
        if (!DlgBrowser)
            return;
        // Searches the rows for the key and stops at the first match, since a removal shifts the
        // rows behind it. The shared pointer keeps the picture alive while the browser drops its
        // own hold on it, so the reference passed to RemovePictures stays valid. An unknown key
        // removes nothing.
        for (int row = 0; row < DlgBrowser->PictureCount(); ++row)
            if (const std::shared_ptr<ZBild> picture = DlgBrowser->Picture(row); picture && picture->Ukey() == key) {
                DlgBrowser->RemovePictures(*picture);
                return;
            }
    }
    // Page 1 is the file system page and page 0 the database page; the handlers for select-all and
    // refresh below switch on the same numbers.
    bool ShowsFileSystemPage() const override { return DlgBrowser && DlgBrowser->ActivePage() == 1; }
    void ShowDatabasePage() override
    {
        if (DlgBrowser)
            DlgBrowser->SetActivePage(0);
    }
};

// Handed to the explorer by address, so it lives at file scope and outlasts InstallMainViews. It
// holds no state of its own.
ZBrowserSink BrowserSink;

// Gives the dock's content widget, making it and a layout without margins where they are missing.
// Callers add their view through layout() without a check and rely on it never being null. A
// widget or layout that is already there is kept as it is.
QWidget *DockContent(QDockWidget *dock)
{
    QWidget *content = dock->widget();
    if (!content) {
        content = new QWidget(dock);
        dock->setWidget(content);
    }
    if (!content->layout()) {
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return content;
}

// Empties the list before the tree is rebuilt, so that no pictures of the former tree stay listed.
// It serves both the refresh command and the SetUp hook.
void RefreshExplorer()
{
    if (DlgBrowser)
        DlgBrowser->ClearPictures();
    if (DlgExplorer)
        DlgExplorer->RebuildExplorerTree();
}

// The view the user picks is the one the next open applies, each page keeping its own.
void StoreBrowserViewStyle(int style)
{
    if (!Config)
        return;
    // A missing browser counts as the database page, so the style then goes to the catalogue's
    // setting.
    if (DlgBrowser && DlgBrowser->ActivePage() != 0)
        Config->SetSystemBrowserViewStyle(style);
    else
        Config->SetBrowserViewStyle(style);
}

// A trigger toggles the checkable action, so a second click on the view shown would release its
// button and leave the other view's down: the view shown decides which of the two is checked.
void MarkBrowserView(TMainForm &form)
{
    // Has to run after the view was switched, because it asks the browser which view is visible.
    // Without a browser the detail button is the checked one. setChecked does not emit triggered,
    // so marking the buttons does not run their handlers again.
    const bool thumbnails = DlgBrowser && DlgBrowser->ThumbnailViewVisible();
    form.Action(actBrowserThumbNails)->setChecked(thumbnails);
    form.Action(actBrowserDetailView)->setChecked(!thumbnails);
}

// The explorer's searches ask through the search layer's dialogs.
class ZPublishingSearchDialogs : public ZSearchDialogs
{
public:
    bool AskFullTextSearch(QString &term, bool &wholeWords, bool &allWords) override
    {
        // The leading :: picks the free function of the same name; without it the method would
        // call itself without end. The other three methods depend on it in the same way.
        return ::AskFullTextSearch(term, wholeWords, allWords);
    }
    bool AskImportDateRange(QDate &from, QDate &to) override { return ::AskImportDateRange(from, to); }
    bool AskSearchRadius(int &radius, const ZCoordField &latitude, const ZCoordField &longitude) override
    {
        return ::AskSearchRadius(radius, latitude, longitude);
    }
    bool AskSQLParameters(QStringList &lines, const QString &captionSuffix) override
    {
        return ::AskSQLParameters(lines, captionSuffix);
    }
};

ZPublishingSearchDialogs PublishingSearchDialogs;

constexpr int kFoundMoreThanShownText = 8601;

// The picture search lists its result in the browser's database page.
class ZMainSearchBrowser : public ZSearchBrowser
{
public:
    void BeginFill() override
    {
        if (!DlgBrowser)
            return;
        // The page is switched and the old list cleared before the fill begins, so a search
        // started from the file page shows its result on the database page and does not add to
        // earlier pictures.
        DlgBrowser->SetActivePage(0);
        DlgBrowser->ClearPictures();
        DlgBrowser->BeginFill();
    }
    bool AppendPicture(std::unique_ptr<ZBild> picture) override
    {
        if (!DlgBrowser)
            return false;
        // Whether the browser took the picture is read from its count: with 500 listed and the
        // next one refused, the count stays 500 and the answer is false; when it grows to 501 the
        // answer is true.
        const int before = DlgBrowser->PictureCount();
        DlgBrowser->AppendPicture(std::move(picture));
        return DlgBrowser->PictureCount() > before;
    }
    int PictureCount() const override { return DlgBrowser ? DlgBrowser->PictureCount() : 0; }
    void EndFill(int found) override
    {
        if (!DlgBrowser)
            return;
        DlgBrowser->EndFill();
        // Counted after the fill has ended. With 1200 found and 1000 shown the status names both
        // numbers; with 1000 of 1000, or with none shown, it gives the plain picture count.
        const int shown = DlgBrowser->PictureCount();
        if (!MainForm)
            return;
        // A full browser says how many more the search found than it shows.
        if (shown > 0 && found > shown)
            MainForm->SetStatus(0, FormatLangText(kFoundMoreThanShownText, {QString::number(found), QString::number(shown)}));
        else
            MainForm->ShowPictureCount(shown);
    }
};

ZMainSearchBrowser MainSearchBrowser;

// Each search command runs the explorer's search of the same purpose; the picture search opens
// its dialog.
void InstallSearchActions(TMainForm &form)
{
    SetSearchDialogs(&PublishingSearchDialogs);
    SetSearchBrowser(&MainSearchBrowser);
    form.SetActionHandler(actSearchInquiry, [] { ShowSearchDialog(); });
    // Pairs each command with a member function of the explorer, so a further search needs just
    // one more row here.
    const std::pair<ZAppAction, void (TDlgExplorer::*)()> searches[] = {
        {actSearchAllWithoutFilter, &TDlgExplorer::SearchAllWithoutFilterExecute},
        {actSearchAllWithFilter, &TDlgExplorer::SearchAllWithFilterExecute},
        {actSearchWithClipping, &TDlgExplorer::SearchWithDetailsExecute},
        {actSearchFulltext, &TDlgExplorer::SearchFullTextExecute},
        {actSearchWithoutDesignation, &TDlgExplorer::SearchWithoutCaptionExecute},
        {actSearchWithoutMakeDate, &TDlgExplorer::SearchWithoutMakedateExecute},
        {actSearchWithoutQuality, &TDlgExplorer::SearchWithoutQualityExecute},
        {actSearchWithoutTopic, &TDlgExplorer::SearchWithoutTopicExecute},
        {actSearchByImportDate, &TDlgExplorer::SearchImportDateExecute},
        {actSearchPerimeter, &TDlgExplorer::SearchPerimeterImageExecute},
    };
    for (const auto &[command, search] : searches)
        form.SetActionHandler(command, [search] {
            // The explorer is looked up when the command runs, not when it is installed. The
            // handler keeps its own copy of the member pointer, as the table is gone once this
            // function returns.
            if (DlgExplorer)
                (DlgExplorer->*search)();
        });
}

// The catalogue and the dialogs below redraw a changed picture through this; it reaches the
// main window's browser while there is one.
class ZMainBrowserLink : public ZPictureBrowserLink
{
public:
    void RefreshPicture(const ZBild &picture) override
    {
        if (DlgBrowser)
            DlgBrowser->RefreshPicture(picture);
    }
};

ZMainBrowserLink MainBrowserLink;

// The dialogs of the neighbouring layers that the picture commands open, as far as those layers
// have them; a command whose dialog is missing stays disabled.
ZPictureDialogs SubsystemPictureDialogs()
{
    // Functions whose signature already fits are assigned directly; the lambdas and KeyChooser
    // adapt the others.
    ZPictureDialogs dialogs;
    dialogs.ExecuteChooseFilm = [](int minimumFree) { return ExecuteChooseFilm(minimumFree, {}); };
    dialogs.ExecuteLoadExternalPictures = [](const QStringList &keys) { ExecuteLoadExternalPictures(keys); };
    dialogs.ImportPictureData = ImportPictureMetadata;
    dialogs.ExecuteExposureCorrection = ExecuteExposureCorrection;
    dialogs.ExecuteClipping = ExecuteClipping;
    dialogs.ExecuteMakeWallpaper = ExecuteMakeWallpaper;
    dialogs.ExecuteOpenPictures = [](ZVolume *volume, const QString &startFolder) {
        QStringList files;
        // The dialog fills the list, and the list is the whole answer; the call's own result, if
        // any, is not looked at.
        ExecuteOpenPictures(files, volume, startFolder);
        return files;
    };
    dialogs.AskPictureDeletion = [](bool &deleteFiles) { return AskPictureDeletion(deleteFiles, ActiveOwnerForm()); };
    dialogs.ExecuteChooseFavourite = KeyChooser(ExecuteChooseFavourites);
    dialogs.ExecuteRemoveFromFavourites = [](ZBild &picture) { ExecuteRemoveFromFavourites(picture); };
    dialogs.ExecuteChooseSlideTray = KeyChooser(ExecuteChooseSlideTray);
    dialogs.FillSlideTray = FillSlideTray;
    dialogs.ExecuteLightTable = [](const ZPictureList &pictures) {
        // The three functions are matched to the light table's fields by position, so their order
        // must follow the declaration there.
        ExecuteLightTable(pictures, {ExecuteExposureCorrection, ExecuteClipping, ExecuteSetQuality});
    };
    dialogs.EditAssignments = EditAssignments;
    dialogs.ExecuteRotatePictures = ExecuteRotatePictures;
    dialogs.ExecuteChooseExport = KeyChooser(ExecuteChooseExport);
    dialogs.ExecuteLabData = ExecuteLabData;
    dialogs.ExecuteStorageData = ExecuteStorageData;
    dialogs.ExecutePictureProperties = ExecutePictureProperties;
    dialogs.ExecutePictureTopics = ExecutePictureTopics;
    dialogs.ExecutePictureKeywords = ExecutePictureKeywords;
    dialogs.ExecutePictureLocation = ExecutePictureLocation;
    dialogs.ExecuteShootingData = ExecuteShootingData;
    dialogs.EditObjectAttributes = EditObjectAttributes;
    dialogs.ExportSelectedPictures = [](const ZPictureList &pictures) {
        QStringList keys;
        // Keys keep the order of the selection, and null entries are skipped. The export is called
        // even when no key is left.
        for (const std::shared_ptr<ZBild> &picture : pictures)
            if (picture)
                keys.append(picture->Ukey());
        ExportSelectedPictures(keys);
    };
    dialogs.ExecuteViewMap = [](const ZPictureList &pictures) { ExecuteViewMap(pictures); };
    dialogs.ExecuteDistanceTable = [](const ZPictureList &pictures) { ExecuteDistanceTable(pictures); };
    return dialogs;
}

} // namespace

// The browser comes first because the folder view, the panels' handlers and the picture actions
// are given it; the explorer gets its filter source only once the filter panel exists. The view
// hooks come last: until they are set the controller skips them, so a catalogue opened earlier
// would leave these views unfilled.
void InstallMainViews(TMainForm &form, ZMainDatabase &controller)
{
    // Without a configuration the cache gets the size 20.
    CreateThumbnailCache(Config ? Config->GetThumbCacheSize() : 20);

    QWidget *browserHost = DockContent(form.dxPanelBrowser);
    auto *browser = new TDlgBrowser(browserHost);
    browserHost->layout()->addWidget(browser);
    DlgBrowser = browser;
    SetPictureBrowserLink(&MainBrowserLink);

    TDlgExplorer *explorer = TDlgExplorer::CreateExplorer(DockContent(form.dxPanelExplorer));
    explorer->SetPictureSink(&BrowserSink);
    explorer->SetDragSourceClassifier([](const QObject *source) {
        // A drag may name either the view or its viewport as its source, so both are compared. A
        // null source, as with a drag from another program, matches no view and ends as Other.
        auto is = [source](const QAbstractScrollArea *view) {
            return view && (source == view || source == view->viewport());
        };
        if (DlgBrowser && (is(DlgBrowser->ThumbViewer) || is(DlgBrowser->ListViewer)))
            return ZDragSource::Browser;
        if (DlgBrowser && is(DlgBrowser->SystemListViewEx))
            return ZDragSource::FileList;
        if (DlgSystemExplorer && is(DlgSystemExplorer->VShellTree))
            return ZDragSource::FolderTree;
        return ZDragSource::Other;
    });

    QWidget *systemHost = DockContent(form.dxPanelSystem);
    auto *system = new TDlgSystemExplorer(systemHost);
    systemHost->layout()->addWidget(system);
    DlgSystemExplorer = system;
    system->LinkFileList(browser);
    // Set here for the start and again by the FormatsChanged hook, so that formats changed later
    // reach the file list too.
    browser->SetFileTypeFilters(BuildPictureFileFilter());
    browser->RotateJpgLossless = ExecuteRotateJPGLossless;
    // A turned file shows its new state in the list and in the panels showing it, and the
    // pictures it is the original of get store files made of it as it is now.
    SetRotatedFileHandler([](const QString &file) {
        if (DlgBrowser)
            DlgBrowser->RefreshFile(file);
        // The file list above is refreshed with or without a catalogue; pictures made from the
        // file can be reloaded only while one is open.
        if (DataBase)
            ReloadPicturesOfFile(file, DlgBrowser);
    });
    // TMainForm::UpdateActions emits this signal at its end, so the browser's own action states
    // follow each full update of the main window's.
    QObject::connect(&form, &TMainForm::BrowserActionsUpdated, browser, &TDlgBrowser::ApplyBrowserActionStates);

    CreateInformationPanels(form);

    QWidget *filterHost = DockContent(form.dxPanelFilter);
    TDlgFilter *filter = TDlgOrvena::create<TDlgFilter>(filterHost);
    filterHost->layout()->addWidget(filter);
    DlgFilter = filter;
    explorer->SetFilterSource(filter);
    SetFilterPanelLink(filter);
    if (Config)
        filter->LoadDates(Config->GetFromDate(), Config->GetToDate());

    // Asked anew each time the window computes its action states, also just before most commands
    // run. Without a browser a default state is given.
    form.SetBrowserStateSource([] { return DlgBrowser ? DlgBrowser->BrowserState() : ZBrowserState(); });
    form.SetActionHandler(actBrowserThumbNails, [&form] {
        StoreBrowserViewStyle(kThumbnailViewStyle);
        if (DlgBrowser)
            DlgBrowser->ShowThumbnailView();
        // Comes after the switch, since the marks follow the view that is visible by then.
        MarkBrowserView(form);
    });
    form.SetActionHandler(actBrowserDetailView, [&form] {
        StoreBrowserViewStyle(kDetailViewStyle);
        if (DlgBrowser)
            DlgBrowser->ShowDetailView();
        MarkBrowserView(form);
    });
    // The file page has its own select-all and refresh; the database page selects the listed
    // pictures and lists the explorer node's pictures again.
    form.SetActionHandler(actSelectAllImages, [] {
        if (!DlgBrowser)
            return;
        switch (DlgBrowser->ActivePage()) {
        case 0: DlgBrowser->SelectAll(); break;
        case 1: DlgBrowser->ActionSelectAllImagesExecute(); break;
        // A page other than 0 and 1 is a program error; the text identifies this place in the
        // error message.
        default: ShowInternalError("8E0A61F49BF844758173264A2A21D603");
        }
    });
    form.SetActionHandler(actBrowserColumns, [] {
        if (!DlgBrowser)
            return;
        // The current layout is stored before the dialog opens, so this happens even when the user
        // cancels. Only a confirmed dialog rebuilds the columns, and they are saved after that.
        DlgBrowser->StoreColumnLayout();
        if (ExecuteBrowserColumns()) {
            DlgBrowser->BuildColumns();
            DlgBrowser->SaveColumns();
        }
    });
    form.SetActionHandler(actBrowserSort, [] {
        if (ExecuteBrowserSort() && DlgBrowser)
            DlgBrowser->ApplySort();
    });
    form.SetActionHandler(actBrowserAdjustThumbs, [&form] {
        if (!DlgBrowser)
            return;
        // Switches to the thumbnails without storing the style, unlike the two view commands: the
        // next open still applies the view chosen before. Cancelling the dialog does not switch
        // back.
        DlgBrowser->ShowThumbnailView();
        MarkBrowserView(form);
        ExecuteBrowserAdjustThumbs(*DlgBrowser);
    });
    InstallPictureActions(form, *browser, SubsystemPictureDialogs());
    InstalledExplorerCommands().FillSlideTray = FillSlideTray;
    InstalledExplorerCommands().SortFilmPictures = SortFilmPictures;
    InstalledExplorerCommands().EditObjectAttributes = EditObjectAttributes;
    InstalledExplorerCommands().OpenExportDefinition = OpenExportDefinition;
    // The run belongs to the main window, whichever window is active when the popup is used.
    InstalledExplorerCommands().GenerateGallery = [&form](const QString &key) { GenerateGallery(key, &form); };
    InstalledExplorerCommands().MaintainGallery = MaintainGallery;
    form.SetActionHandler(actExplorerRefresh, RefreshExplorer);
    form.SetActionHandler(actExplorerFullCollapse, [] {
        if (DlgExplorer)
            DlgExplorer->Pop_FullCollapseClick();
    });
    InstallSearchActions(form);
    form.SetActionHandler(actBrowserRefresh, [] {
        if (!DlgBrowser)
            return;
        switch (DlgBrowser->ActivePage()) {
        case 0:
            // Listing the node's pictures needs both the catalogue and the explorer; without
            // either the refresh does nothing.
            if (DataBase && DlgExplorer)
                DlgExplorer->ShowNodePictures();
            break;
        case 1: DlgBrowser->RefreshFiles(); break;
        default: ShowInternalError("71C3F50CEA9242809514603000D4EFF5");
        }
    });

    ZViewHooks hooks;
    // Run by the controller's ResetViews, after the window has cleared its panels and status.
    hooks.Reset = [] {
        if (DlgBrowser)
            DlgBrowser->ResetBrowser();
        if (DlgFilter)
            DlgFilter->ResetFilters();
        if (DlgExplorer)
            DlgExplorer->ClearTree();
        TDlgExifDatenAnzeige::ClearTagCaptions();
        if (DlgSystemExplorer)
            DlgSystemExplorer->ResetVolumeMarks();
    };
    // Run by the controller's SetUpViews. The columns are loaded before they are built, and the
    // sort is applied to the finished columns. Tree and action states follow, and the stored view
    // is chosen last.
    hooks.SetUp = [&form] {
        if (DlgSystemExplorer)
            DlgSystemExplorer->ReloadVolumeMarks();
        if (DlgBrowser) {
            DlgBrowser->ResetThumbSize();
            DlgBrowser->LoadColumns();
            DlgBrowser->BuildColumns();
            DlgBrowser->ApplySort();
        }
        form.UpdateActions();
        RefreshExplorer();
        const int style = Config ? Config->GetBrowserViewStyle() : kThumbnailViewStyle;
        // Triggering the action takes the same way as a click, through RunAction and its state
        // check, so the handler shows the view and marks the buttons. Style 0 gives thumbnails and
        // 3 the detail view; with another value, such as 1, the view stays as it is.
        if (style == kThumbnailViewStyle)
            form.Action(actBrowserThumbNails)->trigger();
        else if (style == kDetailViewStyle)
            form.Action(actBrowserDetailView)->trigger();
    };
    hooks.SuppressRebuild = [](bool suppressed) {
        if (DlgExplorer)
            DlgExplorer->RebuildSuppressed = suppressed;
    };
    hooks.FormatsChanged = [] {
        if (DlgBrowser)
            DlgBrowser->SetFileTypeFilters(BuildPictureFileFilter());
    };
    controller.SetViewHooks(std::move(hooks));
}
