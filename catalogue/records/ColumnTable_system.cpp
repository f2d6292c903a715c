// Columns of the per-database settings, volumes and storage places, users, roles, rights,
// connection and lock rows, the gallery tables and the attribute tables.
#include "records/ColumnTableData.h"

namespace columndata {

namespace {

// Holds column declarations as compile-time data, one row per column, which other code reads
// through the span that SystemColumns returns. A row is built by a helper named for the kind of
// column and gives the table, a number and the column name, then, where the kind calls for it, a
// length, a target table or a value written as text, such as "640" for imagewidth. Numbers are
// counted per table, so 101 recurs and only table and number together single out a row. The rows
// of a table stand together in ascending number order.
constexpr ZColumnDecl kSystemRows[] = {
    // customising
    Int(tCustomising, 101, "custkey"),
    Str(tCustomising, 102, "custtype", 1),
    Str(tCustomising, 103, "custdata", 255),

    // volumes (there is no 106)
    Str(tVolumes, 101, "path", 255),
    Ref(tVolumes, 102, "basevolume", tVolumes),
    Bool(tVolumes, 103, "isremovable"),
    Bool(tVolumes, 104, "demand"),
    Str(tVolumes, 105, "drivename", 255),
    Int(tVolumes, 107, "maxsize"),
    Int(tVolumes, 108, "pathtype"),
    Bool(tVolumes, 109, "uncnotation"),
    Bool(tVolumes, 110, "nofilms"),
    Bool(tVolumes, 111, "hidden"),
    Bool(tVolumes, 112, "novolumes"),

    // lagerorte: none; lagerplaetze
    Ref(tLagerplaetze, 101, "lagerort", tLagerorte),

    // benutzer
    Ref(tBenutzer, 101, "rolle", tRollen),
    Str(tBenutzer, 102, "kurzzeichen", 12),
    Bool(tBenutzer, 103, "aktiv"),
    Str(tBenutzer, 104, "passwort", 60),
    Bool(tBenutzer, 105, "passaendern"),
    BoolReserved(tBenutzer, 106, "admin", ZReservedColumn::Admin),
    Date(tBenutzer, 107, "aktivbis"),
    Str(tBenutzer, 108, "email", 100),

    // rollen, rechte
    Bool(tRollen, 101, "aktiv"),
    Str(tRollen, 102, "xmlmenu", 50),
    Str(tRollen, 103, "xmlmenucrc", 8),
    Ref(tRechte, 101, "rolle", tRollen),
    Str(tRechte, 102, "objekt", 4),
    Bool(tRechte, 103, "anzeigen"),
    Bool(tRechte, 104, "erzeugen"),
    Bool(tRechte, 105, "bearbeiten"),
    Bool(tRechte, 106, "loeschen"),

    // verbindungen (there is no 101), sperren
    StrReserved(tVerbindungen, 102, "session", 32, ZReservedColumn::Session),
    Str(tVerbindungen, 103, "host", 50),
    Str(tSperren, 101, "lockkey", 50),
    StrReserved(tSperren, 102, "session", 32, ZReservedColumn::Session),
    Str(tSperren, 103, "iuser", 12),
    Str(tSperren, 104, "host", 50),

    // galleries
    Ref(tGalleries, 101, "baseobject", tGalleryobjects),
    Ref(tGalleries, 102, "basevolume", tVolumes),
    Str(tGalleries, 103, "outputfolder", 255),
    Str(tGalleries, 104, "sourcefolder", 255),
    Str(tGalleries, 105, "resfolder", 255),
    Str(tGalleries, 106, "cssfile", 255),
    Str(tGalleries, 107, "codepage", 30, "ISO-8859-1"),
    Str(tGalleries, 108, "fileextension", 10, "html"),
    Int(tGalleries, 109, "imagewidth", "640"),
    Int(tGalleries, 110, "imageheight", "480"),
    Int(tGalleries, 111, "imagecomp", "80"),
    Int(tGalleries, 112, "imagefilter", "1"),
    Int(tGalleries, 113, "thumbwidth", "100"),
    Int(tGalleries, 114, "thumbheight", "100"),
    Int(tGalleries, 115, "thumbcomp", "80"),
    Int(tGalleries, 116, "thumbfilter", "1"),
    Bool(tGalleries, 117, "imagesinfolders"),
    Bool(tGalleries, 118, "resoutside"),
    Bool(tGalleries, 119, "suppdoctype"),

    // galleryobjects
    Ref(tGalleryobjects, 101, "gallery", tGalleries),
    Bool(tGalleryobjects, 102, "isbaseobject"),
    Ref(tGalleryobjects, 103, "baseobject", tGalleryobjects),
    IntReserved(tGalleryobjects, 104, "position", ZReservedColumn::Position),
    Int(tGalleryobjects, 105, "objecttype", "0"),
    Str(tGalleryobjects, 106, "directory", 30),
    Str(tGalleryobjects, 107, "xslindexfile", 50),
    Str(tGalleryobjects, 108, "xslimagefile", 50),
    Int(tGalleryobjects, 109, "linesperpage", "3"),
    Int(tGalleryobjects, 110, "imagesperline", "3"),
    Bool(tGalleryobjects, 111, "savexmlfiles"),
    Str(tGalleryobjects, 112, "fileextension", 10),
    Ref(tGalleryobjects, 113, "picture", tBilder),
    Str(tGalleryobjects, 114, "resname", 255),
    Str(tGalleryobjects, 115, "filename", 50),

    // galleryimages, galleryincludes, galleryvariables
    Ref(tGalleryimages, 101, "gallery", tGalleries),
    Ref(tGalleryimages, 102, "galobject", tGalleryobjects),
    IntReserved(tGalleryimages, 103, "position", ZReservedColumn::Position),
    Str(tGalleryimages, 104, "sourcetype", 4),
    Str(tGalleryimages, 105, "source", 32),
    Ref(tGalleryincludes, 101, "gallery", tGalleries),
    Str(tGalleryincludes, 102, "galowner", 32),
    Bool(tGalleryincludes, 103, "bequeath"),
    Str(tGalleryincludes, 104, "filename", 50),
    Ref(tGalleryvariables, 101, "gallery", tGalleries),
    Str(tGalleryvariables, 102, "galowner", 32),
    Bool(tGalleryvariables, 103, "bequeath"),
    Str(tGalleryvariables, 104, "varname", 50),
    Str(tGalleryvariables, 105, "varvalue", 100),

    // attributes
    Int(tAttributes, 101, "datatype", "1"),
    Bool(tAttributes, 102, "mandatory"),
    Bool(tAttributes, 103, "forsearch", "1"),
    Int(tAttributes, 104, "datasize", "50"),
    Int(tAttributes, 105, "dezimals"),
    Str(tAttributes, 106, "einheit", 20),
    Str(tAttributes, 107, "datamask", 50),
    Str(tAttributes, 108, "exifcode", 50),
    Float(tAttributes, 109, "minvalue", 3),
    Float(tAttributes, 110, "maxvalue", 3),
    Bool(tAttributes, 111, "allchars"),
    Bool(tAttributes, 112, "charsatoz"),
    Bool(tAttributes, 113, "chars0to9"),
    Str(tAttributes, 114, "specialchars", 200),
    Int(tAttributes, 115, "charcase"),

    // attrvalues, attrgroups, attrgrpobj, attrgrpattr, attrobjgroups, attrobjdata
    Str(tAttrvalues, 101, "attribute", 32),
    Bool(tAttrgroups, 101, "enabled"),
    Bool(tAttrgroups, 102, "varcaption"),
    Bool(tAttrgroups, 103, "byexifonly"),
    Str(tAttrgrpobj, 101, "attrgroup", 32),
    Str(tAttrgrpobj, 102, "objekt", 4),
    Ref(tAttrgrpattr, 101, "attrgroup", tAttrgroups),
    Int(tAttrgrpattr, 102, "sortpos"),
    Ref(tAttrgrpattr, 103, "attribute", tAttributes),
    Str(tAttrobjgroups, 101, "objekt", 32),
    Str(tAttrobjgroups, 102, "objtype", 4),
    Int(tAttrobjgroups, 103, "sortpos"),
    Ref(tAttrobjgroups, 104, "attrgroup", tAttrgroups),
    Ref(tAttrobjdata, 101, "objgroup", tAttrobjgroups),
    Ref(tAttrobjdata, 102, "attribute", tAttributes),
    Str(tAttrobjdata, 103, "attrdata", 200),
};
// Runs while compiling: ValidRows must accept the whole array or the build stops, so a list it
// rejects never gets into a program. For this the check and the helpers that build the rows have
// to stay usable in constant expressions. A column's number can't be worked out from the count of
// rows, because numbers have gaps: volumes has 11 rows, yet its last number is 112, so 101 plus 11
// would hit a number already taken.
static_assert(ValidRows(kSystemRows));

} // namespace

// Gives a read-only view and copies nothing; the array lives as long as the program, so the span
// may be kept. A reader can't count on the target of a reference having come earlier: benutzer
// points to rollen, which follows it, galleries and galleryobjects point to each other, and
// volumes points to itself. Some targets, such as lagerorte, have no rows in this span at all.
std::span<const ZColumnDecl> SystemColumns()
{
    // The span takes its length from the array type, so a row added above is included with no
    // count to maintain. The admin, position and session rows also carry a ZReservedColumn mark,
    // because the spelling of those columns depends on the dialect; code that names columns from
    // these rows has to heed the mark and not just the plain name.
    return kSystemRows;
}

} // namespace columndata
