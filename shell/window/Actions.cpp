/*
 * Derives every command state in one pass from a context passed in by the caller. The context is
 * first reduced to short booleans, then groups of actions are enabled from them, and last come the
 * browser's own actions. An action that no assignment reaches keeps the defaults of ZActionState,
 * enabled and visible. One table of insert codes serves both the code lookup and the create-right
 * check, so the two cannot disagree. Nothing is kept between calls.
 */
#include "window/Actions.h"

#include "MessageBoxes.h"

#include <initializer_list>

namespace {

struct InsertCode
{
    ZAppAction Action;
    const char *Code;
};

// Adding a row gives a command both its lookup and its create-right rule. An insert command left
// out would stay enabled by default, even without a database.
constexpr InsertCode kInsertCodes[] = {
    {actInsertFilm, "0100"},          {actInsertTopic, "1001"},         {actInsertObject, "0300"},
    {actInsertPerson, "0500"},        {actInsertAnimal, "0200"},        {actInsertFilmGroup, "0023"},
    {actInsertFilmType, "0102"},      {actInsertFilmKind, "0101"},      {actInsertVolume, "2100"},
    {actInsertManufacturer, "0001"},  {actInsertHardwareType, "0401"},  {actInsertHardware, "0400"},
    {actInsertSlideTrayGroup, "0024"}, {actInsertSlideTray, "0600"},    {actInsertRecipe, "0410"},
    {actInsertBath, "0420"},          {actInsertProcess, "0430"},       {actInsertStorageLocation, "0700"},
    {actInsertStoragePlace, "0701"},  {actInsertQuality, "1002"},       {actInsertObjectKind, "0301"},
    {actInsertPersonGroup, "0501"},   {actInsertTopicGroup, "1003"},    {actInsertSpecies, "0201"},
    {actInsertTown, "0802"},          {actInsertRegion, "0801"},        {actInsertCountry, "0800"},
    {actInsertGeoObject, "0037"},     {actInsertExportGroup, "0021"},   {actInsertExport, "1005"},
    {actInsertFavourite, "1004"},     {actInsertUserQuery, "0011"},     {actInsertGallery, "0044"},
};
// Has to be changed together with the table, so a row lost by accident stops the build.
static_assert(std::size(kInsertCodes) == 33);

} // namespace

// Scans the table and returns at the first match; a command without a row gives a null string,
// which also tests as empty.
QString InsertActionTypeCode(ZAppAction action)
{
    for (const InsertCode &entry : kInsertCodes)
        if (entry.Action == action)
            return QString::fromLatin1(entry.Code);
    return QString();
}

ZActionStates ComputeActionStates(const ZActionContext &c)
{
    const int page = c.Browser.Page;
    // Should the call return, any other page makes both databasePage and Fp false: commands bound
    // to a selection come out disabled, while those that need only an open database still follow
    // D.
    if (page != 0 && page != 1)
        ShowInternalError("066785336B08405BBE970430E367D30B");

    // All rights win before the callback is asked. The callback is tested first because calling an
    // empty std::function throws.
    auto right = [&c](const char *code, int level) {
        return c.AllRights || (c.HasRight && c.HasRight(QString::fromLatin1(code), level));
    };
    const bool D = c.DatabaseOpen;
    const bool W = D && !c.ReadOnly;
    const bool U = D && c.LoggedIn;
    const bool A = D && c.AllRights;
    const bool Srv = D && c.Server;
    const bool Fp = page == 1;
    const bool Fl = Fp && c.Browser.FileCount > 0;
    const bool Fs = Fp && c.Browser.SelectedFiles > 0;
    // Picture counts matter only while their page is shown, so a selection left behind on the
    // database page enables nothing while the file page is in front.
    const bool databasePage = page == 0 && D;
    const int selected = c.Browser.SelectedPictures;
    const bool P = databasePage && c.Browser.PictureCount > 0;
    const bool S = databasePage && selected > 0;
    const bool M = databasePage && selected > 1;
    const bool O = databasePage && selected == 1;
    // Also true for no or one picture, so it is used together with M: the lightbox takes 2 to 12
    // pictures, and 13 disable it.
    const bool T = databasePage && selected < 13;
    // Holds the edit right alone, not a selection; the rules below pair it with S or O.
    const bool E = D && right("1000", 2);
    // Without settings loaded the per-database flags read as off.
    const bool withoutCopy = c.CustomisingLoaded && c.ImportWithoutCopy;

    ZActionStates states;
    // Writes Enabled only, leaving Visible and Caption alone. If an action is listed twice, the
    // later call wins.
    auto set = [&states](std::initializer_list<ZAppAction> actions, bool enabled) {
        for (ZAppAction action : actions)
            states.Actions[action].Enabled = enabled;
    };

    set({actNew, actOpen, actOptions, actQuit}, true);
    set({actClose}, D);
    set({actImageProperties, actImageAttributes, actImageTopics, actImageKeywords, actImageLocation,
         actImageShooting, actImageLaboratory, actImageInventoryControl},
        S);
    set({actAssignPersons, actAssignAnimals, actAssignObjects, actAssignHardware}, S);
    set({actImageRotate, actSwitchGrayscaling, actRemoveClipping, actAssignToAnotherFilm}, S && E);
    set({actImageExposureCorrection, actImageClipping, actImageOpenExternal}, O && E);
    // The order has to match c.Editors, since one index picks both the action and its
    // configuration.
    const ZAppAction editors[] = {actImageExternal1, actImageExternal2, actImageExternal3};
    for (int i = 0; i < 3; ++i) {
        ZActionState &state = states.Actions[editors[i]];
        const ZExternalEditor &editor = c.Editors[static_cast<size_t>(i)];
        state.Enabled = O && E;
        // An editor shows only with both a program and a caption. Enabled is worked out
        // separately, so a hidden entry can still be enabled.
        state.Visible = !editor.Program.isEmpty() && !editor.MenuCaption.isEmpty();
        state.Caption = editor.MenuCaption;
    }
    set({actReloadInternalImage}, O && E && !withoutCopy);
    set({actReloadExternalImage}, O && E && withoutCopy);
    set({actReloadExternalToInternal}, S && E && !withoutCopy);
    set({actDeleteFromDatabase}, S && right("1000", 3));
    set({actAddToFavorites, actRemoveFromFavorites}, S && right("1004", 2));
    set({actAddToExport}, S && right("1005", 2));
    set({actSelectAllImages}, P || Fl);
    set({actSearchFulltext, actSearchInquiry, actSearchAllWithFilter, actSearchAllWithoutFilter,
         actSearchWithClipping, actSearchByImportDate, actSearchWithoutTopic, actSearchWithoutQuality,
         actSearchWithoutMakeDate, actSearchWithoutDesignation},
        D);
    set({actSearchPerimeter}, O);
    set({actViewFullscreen}, S || Fs);
    set({actViewLightbox}, M && T);
    set({actViewSlideShow, actExportList}, P);
    set({actViewInMap, actRemoveFromList, actCopyFilesTo}, S);
    set({actMeasureDistances}, M);
    set({actCreateDesktopImage}, O);
    set({actExplorerRefresh, actBrowserColumns, actBrowserSort, actBrowserAdjustThumbs}, D);
    set({actBrowserThumbNails, actBrowserDetailView}, D || Fp);
    set({actBrowserRefresh, actFixToolbars, actRestoreLayout}, true);
    // Each create command asks level 1 of its own type code, so a role may create, say, films but
    // not persons.
    for (const InsertCode &entry : kInsertCodes)
        states.Actions[entry.Action].Enabled = D && right(entry.Code, 1);
    set({actImportImages}, D && right("1000", 1) && W);
    set({actEquipSlideTray}, D && right("0600", 2));
    set({actChangePassword}, U);
    set({actDatabaseOptions, actDatabaseImporting, actDatabaseFolders, actUserManagement, actRegisterMaps,
         actImportMaps, actDisplayParametersForMaps, actAttributes, actKeywords, actFileFormats,
         actConvertUserData},
        A);
    set({actConnections, actLockings}, A && Srv);
    set({actReorganise}, A && W);
    set({actFirebirdExport, actMySQLExport, actSql2000Export, actOracleExport}, A);
    set({actFirebirdFile, actFirebirdUpdate, actMySQLFile, actMySQLUpdate, actSql2000File, actSql2000Update,
         actOracleFile, actOracleUpdate},
        true);
    set({actNumberImages, actExifBrowser, actTableOfContent, actOrvenaInternet, actOrvenaForum, actOrvenaInfo},
        true);
    // No rule above covers this entry, and without the line it would keep the default of enabled.
    states.Actions[actNone].Enabled = false;

    ZBrowserActionStates &browser = states.Browser;
    browser.SelectAllEnabled = P || Fl;
    browser.RefreshEnabled = true;
    // The same three conditions as actImportImages; the two should change together.
    browser.ImportEnabled = D && right("1000", 1) && W;
    browser.RotateLosslessEnabled = Fp && Fs;
    if (D && c.CustomisingLoaded) {
        browser.DuplicateFilterEnabled = true;
        // Without checksums the filter is forced off and locked. With checksums and SkipDuplicates
        // it is forced on and locked. With checksums alone it is enabled and Checked stays empty,
        // which keeps the user's choice.
        if (!c.ChecksumsAtImport) {
            browser.DuplicateFilterChecked = false;
            browser.DuplicateFilterEnabled = false;
        } else if (c.SkipDuplicates) {
            browser.DuplicateFilterChecked = true;
            browser.DuplicateFilterEnabled = false;
        }
    } else {
        browser.DuplicateFilterChecked = false;
        browser.DuplicateFilterEnabled = false;
    }
    return states;
}
