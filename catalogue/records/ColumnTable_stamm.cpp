// Columns of the master data and the smaller catalogue tables: film kinds and types, species,
// animals, objects, quality levels, topics, hardware, favourites, the old settings row, slide
// trays, export definitions, places, makers, persons, lab data, user data and queries, EXIF
// rows, geo rows, maps, file formats and saved searches.
#include "records/ColumnTableData.h"

namespace columndata {

namespace {

// Initial values are canonical storage text, not display text: blendevon has 1 decimal but starts
// from "1.000", and a Bool that starts set is written "1". A row without one leaves the new field
// at its kind's zero value, because LoadInitialValue then returns at once. A table may refer to
// itself, as themengruppen does with column 101, which lets its rows form a tree. The position
// columns go through IntReserved, because on Firebird they are called "iposition"; a plain Int
// would use "position" on every backend. The textfont default is one text whose inner quotes are
// escaped.
constexpr ZColumnDecl kMasterDataRows[] = {
    // filmarten, filmtypen
    Bool(tFilmarten, 101, "rahmbar"),
    Ref(tFilmtypen, 101, "hersteller", tHersteller),
    Ref(tFilmtypen, 102, "filmart", tFilmarten),
    Int(tFilmtypen, 103, "iso"),
    Int(tFilmtypen, 104, "fotos"),

    // gattungen: none; tiere
    Ref(tTiere, 101, "gattung", tGattungen),
    Ref(tTiere, 102, "besitzer", tPersonen),

    // objektarten: none; objekte
    Ref(tObjekte, 101, "objektart", tObjektarten),
    Ref(tObjekte, 102, "besitzer", tPersonen),

    // qualitaeten
    Int(tQualitaeten, 101, "stufe"),
    Int64(tQualitaeten, 102, "thumbcolor"),

    // themengruppen, themen
    Ref(tThemengruppen, 101, "themengruppe", tThemengruppen),
    Memo(tThemengruppen, 102, "beschreibung"),
    Ref(tThemen, 101, "themengruppe", tThemengruppen),
    Str(tThemen, 102, "iptccode", 50),
    Memo(tThemen, 103, "beschreibung"),

    // hardwaretypen, hardware
    Int(tHardwaretypen, 102, "predefinedtyp"),
    Ref(tHardware, 101, "besitzer", tPersonen),
    Ref(tHardware, 103, "hardwaretyp", tHardwaretypen),
    Ref(tHardware, 104, "hersteller", tHersteller),
    Date(tHardware, 106, "gekauft"),
    Bool(tHardware, 200, "festbrennweite"),
    Int(tHardware, 201, "brennweitevon", "1"),
    Int(tHardware, 202, "brennweitebis", "9999"),
    Float(tHardware, 203, "blendevon", 1, "1.000"),
    Float(tHardware, 204, "blendebis", 1, "92.000"),
    Int(tHardware, 250, "height"),
    Int(tHardware, 251, "width"),
    Str(tHardware, 252, "surface", 50),
    Str(tHardware, 253, "typ", 50),
    Bool(tHardware, 300, "digital"),
    Bool(tHardware, 301, "flash"),
    Bool(tHardware, 302, "externalflash"),
    Bool(tHardware, 303, "externallense"),
    Str(tHardware, 304, "exifmake", 200),
    Str(tHardware, 305, "exifmodel", 200),
    Int(tHardware, 306, "brennweitedigital"),
    Int(tHardware, 307, "brennweitekleinbild"),
    Float(tHardware, 308, "belichtungszeitvon", 1, "-16000.000"),
    Float(tHardware, 309, "belichtungszeitbis", 1, "3600.000"),

    // favoriten: none; favbilder
    Ref(tFavbilder, 101, "favorit", tFavoriten),
    Ref(tFavbilder, 102, "bild", tBilder),

    // config
    Int(tConfig, 101, "picturecompression"),
    Int(tConfig, 102, "previewcompression"),
    Int(tConfig, 103, "thumbcompression"),
    Bool(tConfig, 104, "shrinkpicture"),
    Int(tConfig, 105, "shrinkhorz"),
    Int(tConfig, 106, "shrinkvert"),
    Bool(tConfig, 107, "donotstore"),
    Int(tConfig, 108, "iconheight"),
    Int(tConfig, 109, "iconwidth"),
    Int(tConfig, 110, "thumbheight"),
    Int(tConfig, 111, "thumbwidth"),
    Bool(tConfig, 112, "importexifdata"),
    Bool(tConfig, 113, "exifbelichtungszeit"),
    Bool(tConfig, 114, "exifblende"),
    Bool(tConfig, 115, "exifbrennweite"),
    Bool(tConfig, 116, "exifdatetime"),
    Bool(tConfig, 117, "exifkamera"),
    Bool(tConfig, 118, "thumbnoframe"),
    Bool(tConfig, 120, "delpixafterimport"),
    Bool(tConfig, 121, "bilderprofilm"),
    Int(tConfig, 122, "previewantialiasing"),
    Int(tConfig, 123, "thumbantialiasing"),
    Bool(tConfig, 124, "browsernoframe"),
    Bool(tConfig, 125, "importusefiledate"),
    Bool(tConfig, 126, "importusefilename"),
    Int(tConfig, 128, "cust_personen_anzeige"),
    Bool(tConfig, 129, "filmkameraconverted"),
    Bool(tConfig, 130, "filmnoimport"),
    Str(tConfig, 131, "bool1", 50),
    Int(tConfig, 132, "crcsize"),
    Str(tConfig, 133, "mandatory1", 50),
    Str(tConfig, 134, "version", 16),

    // diagroups, exportgroups: none; diamagazine
    Int(tDiamagazine, 101, "nummer"),
    Int(tDiamagazine, 102, "steckplaetze"),
    Str(tDiamagazine, 103, "typ", 30),
    Ref(tDiamagazine, 104, "hersteller", tHersteller),
    Bool(tDiamagazine, 105, "keinebestueckung"),
    Ref(tDiamagazine, 106, "lagerort", tLagerorte),
    Ref(tDiamagazine, 107, "lagerplatz", tLagerplaetze),
    Int(tDiamagazine, 108, "bilder"),
    Ref(tDiamagazine, 109, "diagroup", tDiagroups),

    // exportdefentries
    Ref(tExportdefentries, 101, "exportdef", tExportdefs),
    IntReserved(tExportdefentries, 102, "position", ZReservedColumn::Position),
    Str(tExportdefentries, 103, "typ", 4),
    Ref(tExportdefentries, 104, "bild", tBilder),
    Str(tExportdefentries, 105, "filename", 200),
    Str(tExportdefentries, 106, "param1", 200),

    // exportdefs (there is no 101); a new definition starts as the export dialog opens without one
    Int(tExportdefs, 102, "filename"),
    Int(tExportdefs, 103, "maxheight", "400"),
    Int(tExportdefs, 104, "maxwidth", "600"),
    Int(tExportdefs, 105, "framesize", "8"),
    Int(tExportdefs, 106, "compression", "20"),
    Str(tExportdefs, 107, "htmlembedfile", 255),
    Int(tExportdefs, 108, "previewmaxheight", "100"),
    Int(tExportdefs, 109, "previewmaxwidth", "100"),
    Int(tExportdefs, 110, "previewframesize", "3"),
    Int(tExportdefs, 111, "previewcompression", "20"),
    Str(tExportdefs, 112, "previewprefix", 20),
    Str(tExportdefs, 113, "previewsuffix", 20),
    Str(tExportdefs, 114, "htmlindexfilein", 255),
    Str(tExportdefs, 115, "htmlindexfileout", 50),
    Str(tExportdefs, 116, "destination", 255),
    Str(tExportdefs, 117, "previewdestination", 255),
    Str(tExportdefs, 118, "htmlindexframe", 20),
    Str(tExportdefs, 119, "htmloverviewframe", 20),
    Str(tExportdefs, 120, "htmlembedframe", 20),
    Str(tExportdefs, 124, "previewimgoptions", 200),
    Str(tExportdefs, 125, "previewtableoptions", 200),
    Str(tExportdefs, 126, "imgoptions", 200),
    Str(tExportdefs, 127, "previewtablerowoptions", 200),
    Str(tExportdefs, 128, "previewtablecoloptions", 200),
    Str(tExportdefs, 129, "htmloverviewfilein", 200),
    Str(tExportdefs, 130, "htmloverviewfileout", 200),
    Str(tExportdefs, 131, "linkprevpicture", 200),
    Str(tExportdefs, 132, "linkindex", 200),
    Str(tExportdefs, 133, "linknextpicture", 200),
    Str(tExportdefs, 134, "watermarktext", 200),
    Int(tExportdefs, 135, "watermarkpos", "256"),
    Str(tExportdefs, 136, "watermarkfont", 200),
    Int(tExportdefs, 137, "watermarktrans", "20"),
    Int(tExportdefs, 138, "outputformat"),
    Bool(tExportdefs, 139, "clipping", "1"),
    Bool(tExportdefs, 140, "exposure", "1"),
    Bool(tExportdefs, 141, "frames"),
    Bool(tExportdefs, 142, "grayscale"),
    Bool(tExportdefs, 143, "htmlembed"),
    Bool(tExportdefs, 144, "htmlindex"),
    Bool(tExportdefs, 145, "lowercase"),
    Bool(tExportdefs, 146, "preview"),
    Bool(tExportdefs, 147, "imgalt"),
    Bool(tExportdefs, 148, "imgsize"),
    Bool(tExportdefs, 149, "htmloverview"),
    Bool(tExportdefs, 150, "previewimgalt"),
    Bool(tExportdefs, 151, "previewimgsize"),
    Bool(tExportdefs, 153, "rotation", "1"),
    Bool(tExportdefs, 154, "watermark"),
    Bool(tExportdefs, 155, "watermarkfitin"),
    Bool(tExportdefs, 156, "copyorgs"),
    Ref(tExportdefs, 157, "exportgroup", tExportgroups),
    Bool(tExportdefs, 158, "nopictures"),
    Bool(tExportdefs, 159, "previewframes"),
    Int(tExportdefs, 160, "framecolor", "16777215"),
    Int(tExportdefs, 161, "previewframecolor", "16777215"),
    Bool(tExportdefs, 162, "sizelimit"),
    Int(tExportdefs, 163, "antialiasing", "0"),
    Bool(tExportdefs, 164, "previewsizelimit"),
    Int(tExportdefs, 165, "previewantialiasing", "0"),
    Int(tExportdefs, 166, "resizing"),
    Int(tExportdefs, 167, "previewresizing"),
    Bool(tExportdefs, 168, "uppercase"),
    Str(tExportdefs, 169, "filenamemacro", 255),

    // laender, regionen, staedte
    Str(tLaender, 101, "laenderkennzeichen", 3),
    Ref(tRegionen, 101, "land", tLaender),
    Ref(tStaedte, 101, "land", tLaender),
    Ref(tStaedte, 102, "region", tRegionen),
    Coord(tStaedte, 103, "latitude"),
    Coord(tStaedte, 104, "longitude"),
    Ref(tStaedte, 105, "projektion", tGeoprojektionen),

    // hersteller
    Bool(tHersteller, 101, "auchfilme"),
    Bool(tHersteller, 102, "nurfilme"),

    // personengruppen: none; personen
    Str(tPersonen, 101, "name1", 50),
    Str(tPersonen, 102, "name2", 50),
    Ref(tPersonen, 103, "personengruppe", tPersonengruppen),
    Str(tPersonen, 104, "copyright", 50),
    Bool(tPersonen, 105, "forcopyright"),

    // rezepturen, chemikalien, baeder, prozesse, prozessbaeder
    Ref(tRezepturen, 101, "hersteller", tHersteller),
    Float(tRezepturen, 102, "zielmenge", 1),
    Ref(tChemikalien, 101, "rezeptur", tRezepturen),
    IntReserved(tChemikalien, 102, "position", ZReservedColumn::Position),
    Float(tChemikalien, 103, "menge", 1),
    Int(tChemikalien, 104, "einheit"),
    Ref(tBaeder, 101, "rezeptur", tRezepturen),
    Int(tBaeder, 102, "dauer"),
    Float(tBaeder, 103, "mengejefilm", 1),
    Float(tBaeder, 104, "temperatur", 1),
    Memo(tBaeder, 105, "anwendung"),
    Ref(tBaeder, 106, "filmtyp", tFilmtypen),
    Ref(tBaeder, 107, "fotopapier", tHardware),
    Int(tBaeder, 108, "prozesstyp"),
    Int(tProzesse, 101, "prozesstyp"),
    Ref(tProzesse, 102, "filmtyp", tFilmtypen),
    Ref(tProzesse, 103, "fotopapier", tHardware),
    Ref(tProzessbaeder, 101, "prozess", tProzesse),
    IntReserved(tProzessbaeder, 102, "position", ZReservedColumn::Position),
    Ref(tProzessbaeder, 103, "bad", tBaeder),

    // userdata, userqueries
    Int(tUserdata, 101, "nummer"),
    Str(tUserdata, 102, "objekt", 4),
    Int(tUserdata, 103, "datatyp"),
    Int(tUserdata, 104, "groesse"),
    Int(tUserdata, 105, "dezimal"),
    Float(tUserdata, 106, "minvalue", 3),
    Float(tUserdata, 107, "maxvalue", 3),
    Str(tUserdata, 108, "einheit", 20),
    Str(tUserdata, 109, "exifcode", 50),
    Memo(tUserqueries, 101, "sqlquery"),

    // exifdata, exifimport
    Ref(tExifdata, 101, "bild", tBilder),
    Str(tExifdata, 102, "tag", 50),
    Str(tExifdata, 103, "data", 150),
    Str(tExifimport, 101, "tag", 50),

    // geoprojektionen, geogroups, geoobjekte
    Int(tGeoprojektionen, 101, "symbolshape", "0"),
    Int(tGeoprojektionen, 102, "symbolsize", "10"),
    Int64(tGeoprojektionen, 103, "symbolcolor", "255"),
    Str(tGeoprojektionen, 104, "textfont", 200, "\"Name=Small Fonts\",Size=7,Color=-16777208,Style="),
    Int64(tGeoprojektionen, 105, "textbkcolor", "536870911"),
    Bool(tGeoprojektionen, 106, "textbknone", "1"),
    Int(tGeoprojektionen, 107, "textmaxwidth", "80"),
    Str(tGeoprojektionen, 108, "textposition", 2, "20"),
    Ref(tGeogroups, 101, "land", tLaender),
    Ref(tGeogroups, 102, "region", tRegionen),
    Ref(tGeogroups, 103, "stadt", tStaedte),
    Ref(tGeogroups, 104, "projektion", tGeoprojektionen),
    Ref(tGeoobjekte, 101, "geogroup", tGeogroups),
    Ref(tGeoobjekte, 102, "land", tLaender),
    Ref(tGeoobjekte, 103, "region", tRegionen),
    Ref(tGeoobjekte, 104, "stadt", tStaedte),
    Coord(tGeoobjekte, 105, "latitude"),
    Coord(tGeoobjekte, 106, "longitude"),
    Ref(tGeoobjekte, 107, "projektion", tGeoprojektionen),

    // landkarten
    Coord(tLandkarten, 101, "minlatitude"),
    Coord(tLandkarten, 102, "minlongitude"),
    Coord(tLandkarten, 103, "maxlatitude"),
    Coord(tLandkarten, 104, "maxlongitude"),
    Str(tLandkarten, 105, "graphic", 255),
    Int(tLandkarten, 106, "pixperdegree"),

    // dateiformate
    Str(tDateiformate, 101, "extensions", 50),

    // inquiries: none; inquirydata
    Ref(tInquirydata, 101, "inquiry", tInquiries),
    Int(tInquirydata, 102, "sortpos"),
    Bool(tInquirydata, 103, "issummery"),
    Int(tInquirydata, 104, "searchtype"),
    Str(tInquirydata, 105, "objekt", 32),
    Int(tInquirydata, 106, "logicoperator"),
    Str(tInquirydata, 107, "value1", 200),
    Str(tInquirydata, 108, "value2", 200),
};
// BuildIndex depends on the table range checked here. It walks the sorted rows with one iterator
// while counting tables from 1 to 72 and takes a row only when its table is the current one. A row
// with table 0 would sort to the front, match no table and hold back every entity row behind it.
// The check does not look at the initial texts: for a Float such as blendevon it tests that the
// length is 0, the decimals 1 and the reference 0, but not that "1.000" can be loaded.
static_assert(ValidRows(kMasterDataRows));

} // namespace

// Joined with PictureColumns and SystemColumns in BuildIndex, where the sort makes the order of
// the three parts irrelevant. Each table then gets its six base columns followed by its rows from
// here: tiere ends up with ids 0, 1, 3, 4, 5, 6, 101 and 102. That ascending order is what the
// binary search by field id in FindColumnDecl needs. A table without rows, such as gattungen,
// still gets its base columns.
std::span<const ZColumnDecl> MasterColumns()
{
    // Only a view of the constant array is returned; the caller neither owns nor frees anything.
    return kMasterDataRows;
}

} // namespace columndata
