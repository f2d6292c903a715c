/*
 * Builds the main window's command set from one X-macro, so the enum here and the name and
 * category table in Defs.cpp get the same rows in the same order. A row's position is the enum
 * value and the index into that table, which is how AppActionName and AppActionCategory find their
 * text without a search. AppActionByName goes the other way through a hash of case-folded names
 * and returns a plain int, so a caller must test for -1 before casting. Two static assertions,
 * here and in Defs.cpp, tie the count to the list. ZFilterItem shares no state with them.
 */
#pragma once
// The vocabulary the main window shares with its neighbours: the commands (ZAppAction) with
// their names and categories, the filter panel's list item and the IPTC datasets the program
// reads. The menu definition file names the commands by their value names without "act", so
// names and order are part of that file format. The explorer's node kinds (ZNodeId) live in
// the catalogue, which answers them for its entities: NodeId.h.
#include "IptcItems.h"
#include "entities/NodeId.h"

#include <QString>
#include <array>
#include <cstdint>

// One list of the commands in value order, with the category each action carries (the bar
// manager lists the categories); the enumeration and both tables are made from it, so they
// cannot drift apart.
#define ORVENA_APP_ACTIONS(X)                                                                      \
    X(None, "")                                                                                    \
    X(Quit, "Anwendung")                                                                           \
    X(New, "Anwendung")                                                                            \
    X(Open, "Anwendung")                                                                           \
    X(Close, "Anwendung")                                                                          \
    X(Options, "Anwendung")                                                                        \
    X(ImageProperties, "Bearbeiten")                                                               \
    X(ViewFullscreen, "Ansicht")                                                                   \
    X(ViewLightbox, "Ansicht")                                                                     \
    X(ImageTopics, "Bearbeiten")                                                                   \
    X(ImageKeywords, "Bearbeiten")                                                                 \
    X(ImageInventoryControl, "Bearbeiten")                                                         \
    X(ImageLocation, "Bearbeiten")                                                                 \
    X(ImageShooting, "Bearbeiten")                                                                 \
    X(ImageLaboratory, "Bearbeiten")                                                               \
    X(ImageRotate, "Bearbeiten")                                                                   \
    X(SwitchGrayscaling, "Bearbeiten")                                                             \
    X(ImageExposureCorrection, "Bearbeiten")                                                       \
    X(ImageClipping, "Bearbeiten")                                                                 \
    X(AssignPersons, "Bearbeiten")                                                                 \
    X(AssignAnimals, "Bearbeiten")                                                                 \
    X(ViewInMap, "Ansicht")                                                                        \
    X(AssignObjects, "Bearbeiten")                                                                 \
    X(AssignHardware, "Bearbeiten")                                                                \
    X(RemoveClipping, "Bearbeiten")                                                                \
    X(RemoveFromFavorites, "Bearbeiten")                                                           \
    X(AssignToAnotherFilm, "Bearbeiten")                                                           \
    X(DeleteFromDatabase, "Bearbeiten")                                                            \
    X(ImageOpenExternal, "Dateiablage")                                                            \
    X(ImageExternal1, "Dateiablage")                                                               \
    X(ImageExternal2, "Dateiablage")                                                               \
    X(ImageExternal3, "Dateiablage")                                                               \
    X(ReloadInternalImage, "Dateiablage")                                                          \
    X(DatabaseOptions, "Administration")                                                           \
    X(DatabaseImporting, "Administration")                                                         \
    X(ReloadExternalImage, "Dateiablage")                                                          \
    X(ReloadExternalToInternal, "Dateiablage")                                                     \
    X(AddToFavorites, "Bearbeiten")                                                                \
    X(AddToExport, "Bearbeiten")                                                                   \
    X(CreateDesktopImage, "Extras")                                                                \
    X(SelectAllImages, "Browser")                                                                  \
    X(RemoveFromList, "Ansicht")                                                                   \
    X(BrowserThumbNails, "Browser")                                                                \
    X(BrowserDetailView, "Browser")                                                                \
    X(BrowserColumns, "Browser")                                                                   \
    X(BrowserSort, "Browser")                                                                      \
    X(BrowserRefresh, "Browser")                                                                   \
    X(SearchFulltext, "Suchen")                                                                    \
    X(SearchPerimeter, "Suchen")                                                                   \
    X(SearchAllWithFilter, "Suchen")                                                               \
    X(SearchAllWithoutFilter, "Suchen")                                                            \
    X(SearchWithClipping, "Suchen")                                                                \
    X(SearchByImportDate, "Suchen")                                                                \
    X(SearchWithoutTopic, "Suchen")                                                                \
    X(SearchWithoutQuality, "Suchen")                                                              \
    X(SearchWithoutMakeDate, "Suchen")                                                             \
    X(SearchWithoutDesignation, "Suchen")                                                          \
    X(ViewSlideShow, "Ansicht")                                                                    \
    X(InsertFilm, "Einfügen")                                                                      \
    X(InsertTopic, "Einfügen")                                                                     \
    X(InsertObject, "Einfügen")                                                                    \
    X(InsertPerson, "Einfügen")                                                                    \
    X(InsertAnimal, "Einfügen")                                                                    \
    X(InsertFilmGroup, "Einfügen")                                                                 \
    X(InsertFilmType, "Einfügen")                                                                  \
    X(InsertFilmKind, "Einfügen")                                                                  \
    X(InsertVolume, "Einfügen")                                                                    \
    X(InsertManufacturer, "Einfügen")                                                              \
    X(InsertHardwareType, "Einfügen")                                                              \
    X(InsertHardware, "Einfügen")                                                                  \
    X(InsertSlideTrayGroup, "Einfügen")                                                            \
    X(InsertSlideTray, "Einfügen")                                                                 \
    X(InsertRecipe, "Einfügen")                                                                    \
    X(InsertBath, "Einfügen")                                                                      \
    X(InsertProcess, "Einfügen")                                                                   \
    X(InsertStorageLocation, "Einfügen")                                                           \
    X(InsertStoragePlace, "Einfügen")                                                              \
    X(InsertQuality, "Einfügen")                                                                   \
    X(InsertObjectKind, "Einfügen")                                                                \
    X(InsertPersonGroup, "Einfügen")                                                               \
    X(InsertTopicGroup, "Einfügen")                                                                \
    X(InsertSpecies, "Einfügen")                                                                   \
    X(InsertTown, "Einfügen")                                                                      \
    X(InsertRegion, "Einfügen")                                                                    \
    X(InsertCountry, "Einfügen")                                                                   \
    X(InsertGeoObject, "Einfügen")                                                                 \
    X(InsertExportGroup, "Einfügen")                                                               \
    X(InsertExport, "Einfügen")                                                                    \
    X(InsertFavourite, "Einfügen")                                                                 \
    X(InsertUserQuery, "Einfügen")                                                                 \
    X(InsertGallery, "Einfügen")                                                                   \
    X(ImportImages, "Bearbeiten")                                                                  \
    X(EquipSlideTray, "Datenbank")                                                                 \
    X(ExportList, "Bearbeiten")                                                                    \
    X(ChangePassword, "Datenbank")                                                                 \
    X(DatabaseFolders, "Administration")                                                           \
    X(UserManagement, "Administration")                                                            \
    X(RegisterMaps, "Administration")                                                              \
    X(ImportMaps, "Administration")                                                                \
    X(DisplayParametersForMaps, "Administration")                                                  \
    X(Keywords, "Administration")                                                                  \
    X(FileFormats, "Administration")                                                               \
    X(Connections, "Administration")                                                               \
    X(Reorganise, "Administration")                                                                \
    X(MySQLFile, "Datenbank")                                                                      \
    X(MySQLExport, "Datenbank")                                                                    \
    X(MySQLUpdate, "Datenbank")                                                                    \
    X(ConvertUserData, "Administration")                                                           \
    X(Sql2000File, "Datenbank")                                                                    \
    X(Sql2000Export, "Datenbank")                                                                  \
    X(Sql2000Update, "Datenbank")                                                                  \
    X(MeasureDistances, "Extras")                                                                  \
    X(NumberImages, "Extras")                                                                      \
    X(ExifBrowser, "Extras")                                                                       \
    X(TableOfContent, "Hilfe")                                                                     \
    X(OrvenaInternet, "Hilfe")                                                                     \
    X(OrvenaForum, "Hilfe")                                                                        \
    X(OrvenaInfo, "Hilfe")                                                                         \
    X(ExplorerRefresh, "Explorer")                                                                 \
    X(RestoreLayout, "Ansicht")                                                                    \
    X(BrowserAdjustThumbs, "Browser")                                                              \
    X(OracleFile, "Datenbank")                                                                     \
    X(OracleExport, "Datenbank")                                                                   \
    X(OracleUpdate, "Datenbank")                                                                   \
    X(ShowExplorerWindow, "Ansicht")                                                               \
    X(ExplorerFullCollapse, "Ansicht")                                                             \
    X(ShowSystemExplorerWindow, "Ansicht")                                                         \
    X(ShowBrowserWindow, "Ansicht")                                                                \
    X(ShowPreviewWindow, "Ansicht")                                                                \
    X(ShowExifWindow, "Ansicht")                                                                   \
    X(ShowPropertiesWindow, "Ansicht")                                                             \
    X(ShowFilterWindow, "Ansicht")                                                                 \
    X(ShowDescriptionWindow, "Ansicht")                                                            \
    X(ShowAssignmentWindow, "Ansicht")                                                             \
    X(ShowTechInfoWindow, "Ansicht")                                                               \
    X(CopyFilesTo, "Datenbank")                                                                    \
    X(FixToolbars, "Ansicht")                                                                      \
    X(FirebirdFile, "Datenbank")                                                                   \
    X(FirebirdExport, "Datenbank")                                                                 \
    X(FirebirdUpdate, "Datenbank")                                                                 \
    X(Attributes, "Administration")                                                                \
    X(ImageAttributes, "Bearbeiten")                                                               \
    X(SearchInquiry, "Suchen")                                                                     \
    X(Lockings, "Administration")

// The main window's commands; actNone means no command.
enum ZAppAction : uint8_t {
// Turns one row into an enumerator by pasting act before the name, so the row Quit gives actQuit;
// the category is dropped here and used by the table in Defs.cpp. The name has to be unique in the
// list and fit into an identifier, or the enum does not compile. Defs.cpp makes a string of the
// same name, "act" plus "Quit", so renaming a row changes the enumerator and the text it is looked
// up by together. Because the enum is unscoped, its values convert to int without a cast, which
// the table index and the assertion below rely on.
#define ORVENA_APP_ACTION_VALUE(name, category) act##name,
    // No enumerator is given a value, so values follow the row order from 0: actNone is 0, actQuit
    // 1, actNew 2, and the last, actLockings, 143. A row put in the middle renumbers those after
    // it; with a new row right after Quit, actNew would become 3. actNone has to stay first,
    // because the loop that installs the insert commands starts at 1 to pass over it. The comma
    // left after the last enumerator is legal. The fixed uint8_t type holds values up to 255, so
    // the list can grow to 256 rows before the enum stops compiling.
    ORVENA_APP_ACTIONS(ORVENA_APP_ACTION_VALUE)
#undef ORVENA_APP_ACTION_VALUE
};

constexpr int AppActionCount = 144;
// Ties the count to the last row by name. A row inserted before Lockings moves actLockings from
// 143 to 144, the sum becomes 145 and the build stops here. A row added after Lockings leaves this
// sum at 144 and passes; the check in Defs.cpp on the size of the table, then 145, is what stops
// it. After such an addition the new last enumerator has to be named here as well as the count
// raised. Two earlier rows that change places satisfy both checks while their values are
// exchanged, so the order has to be watched by hand.
static_assert(actLockings + 1 == AppActionCount);

// The value name with its prefix, as "actQuit".
QString AppActionName(ZAppAction action);
// The value named exactly so, prefix included, letter case ignored; -1 when there is none.
// "actNone" is found like any other name: the callers decide what it means to them.
int AppActionByName(const QString &valueName);
// The category the action carries before translation; empty for actNone.
QString AppActionCategory(ZAppAction action);

// The data behind one entry of the filter panel's lists.
class ZFilterItem
{
public:
    // For lists that need just the key; Value keeps its default of 0, so reading it is defined for
    // such an item too. Explicit stops a QString from turning into an item unnoticed where an item
    // is expected, for instance in a function call. With these two constructors declared there is
    // no default constructor, so an item cannot be made without giving a key, though the key may
    // be an empty string, which is not checked.
    explicit ZFilterItem(const QString &key) : Key(key) {}
    // Takes the sort number together with the key. The number is stored as given, negative values
    // included, and two items may carry the same one. As this constructor is not explicit, the
    // braced form {key, 3} is accepted where a ZFilterItem is expected; the one-argument form has
    // to name the type.
    ZFilterItem(const QString &key, int value) : Key(key), Value(value) {}

    // The item holds its own QString, so the string passed to the constructor may change or go
    // away afterwards. It is public and not const, so a holder can replace it. Nothing in the item
    // says which kind of record the key belongs to; code reading it has to know which list the
    // item came from before it looks the key up in a table.
    QString Key;   // record key of the listed quality level, person, object or animal
    // The initialiser applies when the one-argument constructor is used; the two-argument one
    // overrides it. A 0 therefore cannot be told apart from a level number of 0 that was passed
    // in. Kept as an int, the level sorts as a number, so 10 comes after 9, where the same levels
    // compared as text would put "10" before "9".
    int Value = 0; // the quality list sorts by the level number kept here
};

// The IPTC datasets the program reads (ZIPTCItem, IPTCItemTable) live with the reader.

