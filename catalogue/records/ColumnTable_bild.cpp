// Columns of pictures, films, film groups and the picture link tables.
#include "records/ColumnTableData.h"

namespace columndata {

namespace {

// Each row is one column: table, field id, name, then what its kind needs. The number after the
// name is the maximum length for Str and the decimals for Float; for Ref the last argument is the
// referenced table. A text after the name of an Int is the initial value: gamma becomes an Integer
// with length, decimals and reference 0 that starts at "100". The order of rows is free, since
// BuildIndex sorts them by table and id, and gaps in the ids do no harm. The names are matched
// exactly and case-sensitively by FindColumnDecl, so changing one changes what callers must ask
// for.
constexpr ZColumnDecl kPictureRows[] = {
    // bilder
    Int(tBilder, 101, "diamagazinpos"),
    Str(tBilder, 112, "gruppe", 30),
    Ref(tBilder, 113, "qualitaet", tQualitaeten),
    Int(tBilder, 114, "filmpos"),
    // A file's own name has at most 255 bytes, so never more characters.
    Str(tBilder, 115, "orgnam", 255),
    Int(tBilder, 116, "width"),
    Int(tBilder, 117, "height"),
    Int(tBilder, 125, "gamma", "100"),
    Rect(tBilder, 126, "clipping"),
    Bool(tBilder, 131, "grayscale"),
    Int(tBilder, 132, "brightness"),
    Int(tBilder, 133, "contrast"),
    Int(tBilder, 134, "brightnessred"),
    Int(tBilder, 135, "brightnessgreen"),
    Int(tBilder, 136, "brightnessblue"),
    Str(tBilder, 137, "captionexport", 200),
    Str(tBilder, 138, "ablage", 50),
    Ref(tBilder, 139, "lagerort", tLagerorte),
    Ref(tBilder, 140, "lagerplatz", tLagerplaetze),
    Date(tBilder, 141, "makedate"),
    Time(tBilder, 142, "maketime"),
    Date(tBilder, 143, "imported"),
    // A path below the volume, folders included. Not the system's 4096 bytes: Firebird sorts
    // rows at their declared width, and MariaDB's row limit is shared with the user columns.
    Str(tBilder, 144, "filename", 1024),
    Ref(tBilder, 148, "land", tLaender),
    Ref(tBilder, 149, "region", tRegionen),
    Ref(tBilder, 150, "stadt", tStaedte),
    Str(tBilder, 151, "standpunkt", 200),
    Ref(tBilder, 154, "copyright", tPersonen),
    Int(tBilder, 155, "rotation"),
    Float(tBilder, 157, "blende", 1),
    Float(tBilder, 158, "brennweite", 0),
    Ref(tBilder, 159, "positivprozess", tProzesse),
    Float(tBilder, 160, "vergroesserung", 1),
    Float(tBilder, 161, "labblende", 1),
    Float(tBilder, 162, "labzeit", 1),
    Str(tBilder, 163, "gradation", 2),
    Int(tBilder, 164, "filtercyan"),
    Int(tBilder, 165, "filtermagenta"),
    Int(tBilder, 166, "filteryellow"),
    Float(tBilder, 167, "belichtungszeit", 1),
    FileData(tBilder, 168, "pixfile"),
    FileData(tBilder, 169, "thumbfile"),
    FileData(tBilder, 170, "previewfile"),
    Memo(tBilder, 171, "langtext"),
    Ref(tBilder, 172, "diamagazin", tDiamagazine),
    Ref(tBilder, 173, "film", tFilme),
    Int(tBilder, 174, "themen"),
    Ref(tBilder, 175, "kamera", tHardware),
    Ref(tBilder, 176, "objektiv", tHardware),
    IntReserved(tBilder, 177, "size", ZReservedColumn::Size),
    Str(tBilder, 178, "crc32", 8),
    Int(tBilder, 179, "sortorder1"),
    Int(tBilder, 180, "sortorder2"),
    Int(tBilder, 181, "sortorder3"),
    Coord(tBilder, 182, "latitude"),
    Coord(tBilder, 183, "longitude"),
    Ref(tBilder, 184, "projektion", tGeoprojektionen),

    // bildobjekte, bildpersonen, bildtiere, bildhardware, bildthemen, bildwoerter
    Ref(tBildobjekte, 101, "bild", tBilder),
    Ref(tBildobjekte, 102, "objekt", tObjekte),
    Ref(tBildpersonen, 101, "bild", tBilder),
    Ref(tBildpersonen, 102, "person", tPersonen),
    Ref(tBildtiere, 101, "bild", tBilder),
    Ref(tBildtiere, 102, "tier", tTiere),
    Ref(tBildhardware, 101, "bild", tBilder),
    Int(tBildhardware, 102, "predefinedtyp"),
    Ref(tBildhardware, 103, "hardware", tHardware),
    Ref(tBildthemen, 101, "bild", tBilder),
    Ref(tBildthemen, 102, "thema", tThemen),
    Ref(tBildwoerter, 101, "bild", tBilder),
    Str(tBildwoerter, 102, "normiert", 50),
    Bool(tBildwoerter, 103, "stichwort"),
    // stichworte: the keyword is the caption, no own columns

    // filme
    Int(tFilme, 101, "nummer"),
    Ref(tFilme, 102, "filmtyp", tFilmtypen),
    Bool(tFilme, 105, "noimport"),
    Bool(tFilme, 106, "hidepics"),
    Ref(tFilme, 107, "kamera", tHardware),
    Date(tFilme, 108, "gekauft"),
    Date(tFilme, 109, "eingelegt"),
    Ref(tFilme, 110, "copyright", tPersonen),
    Ref(tFilme, 111, "lagerort", tLagerorte),
    Ref(tFilme, 112, "lagerplatz", tLagerplaetze),
    Ref(tFilme, 113, "volume", tVolumes),
    Ref(tFilme, 115, "negativprozess", tProzesse),
    Date(tFilme, 116, "entwickelt"),
    Ref(tFilme, 117, "positivprozess", tProzesse),
    Int(tFilme, 118, "bilder"),
    Int(tFilme, 119, "maxpics", "999"),
    IntReserved(tFilme, 120, "size", ZReservedColumn::Size),
    Ref(tFilme, 121, "filmgroup", tFilmgroups),

    // filmgroups
    Bool(tFilmgroups, 101, "nofilms"),
};
// Stops the build on a bad row. A string needs a length above 0 and other kinds must have 0,
// decimals stay within 0 to 4 and belong to Float alone, and a Ref needs a target from 1 to 72. An
// id may occur once per table, so bildobjekte and bildpersonen can both have a 101. The comparison
// covers this array only, by table and id and not by name.
static_assert(ValidRows(kPictureRows));

} // namespace

// BuildIndex takes these rows once, on first use of the index, and copies them into its own list.
// Lookups return those copies. IndexRowOf recognises a declaration by its address, so one taken
// straight from this span counts as foreign and has its name text made anew instead of shared.
std::span<const ZColumnDecl> PictureColumns()
{
    // The span takes its size from the array, so a new row needs no count changed. The array has
    // static storage, so the view stays valid after the return.
    return kPictureRows;
}

} // namespace columndata
