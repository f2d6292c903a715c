// The rows of the table registry and its index definitions, and the lookups over them.
#include "records/TableRegistry.h"

#include <algorithm>

namespace {

// Two constant arrays, one row per table and one row per index, are checked while compiling and
// then only read, so the lookups share no mutable state and need no set-up or call order. A table
// is found by position from its number, or by scanning for its type code or name; the indexes of a
// table are found as one run of neighbouring rows. Both ways depend on row order, which the static
// asserts enforce. Lookups hand out pointers and spans into the arrays, so nothing is copied and
// callers own nothing.
constexpr ZTableDecl Tables[] = {
    {1, "userdata", "8888", "ZUserData", "ZUserDataTable"},
    {2, "filme", "0100", "ZFilm", "ZFilmTable"},
    {3, "bilder", "1000", "ZBild", "ZTable"},
    {4, "filmtypen", "0102", "ZFilmTyp", "ZTable"},
    {5, "filmarten", "0101", "ZFilmArt", "ZTable"},
    {6, "diamagazine", "0600", "ZDiaMagazin", "ZTable"},
    {7, "favoriten", "1004", "ZFavorit", "ZTable"},
    {8, "gattungen", "0201", "ZGattung", "ZTable"},
    {9, "tiere", "0200", "ZTier", "ZTable"},
    {10, "personengruppen", "0501", "ZPersonenGruppe", "ZTable"},
    {11, "personen", "0500", "ZPerson", "ZTable"},
    {12, "objekte", "0300", "ZObjekt", "ZTable"},
    {13, "objektarten", "0301", "ZObjektArt", "ZTable"},
    {14, "hersteller", "0001", "ZHersteller", "ZTable"},
    {15, "themen", "1001", "ZThema", "ZTable"},
    {16, "themengruppen", "1003", "ZThemenGruppe", "ZTable"},
    {17, "hardware", "0400", "ZHardware", "ZTable"},
    {18, "hardwaretypen", "0401", "ZHardwareTyp", "ZTable"},
    {19, "qualitaeten", "1002", "ZQualitaet", "ZTable"},
    {20, "exportdefs", "1005", "ZExportDef", "ZTable"},
    {21, "volumes", "2100", "ZVolume", "ZVolumeTable"},
    {22, "lagerorte", "0700", "ZLagerOrt", "ZTable"},
    {23, "lagerplaetze", "0701", "ZLagerPlatz", "ZTable"},
    {24, "laender", "0800", "ZLand", "ZTable"},
    {25, "regionen", "0801", "ZRegion", "ZTable"},
    {26, "staedte", "0802", "ZStadt", "ZTable"},
    {27, "baeder", "0420", "ZBad", "ZTable"},
    {28, "rezepturen", "0410", "ZRezeptur", "ZTable"},
    {29, "chemikalien", "0009", "ZChemikalie", "ZTable"},
    {30, "prozesse", "0430", "ZProzess", "ZTable"},
    {31, "prozessbaeder", "0010", "ZProzessBad", "ZTable"},
    {32, "favbilder", "1008", "ZFavoritenBilder", "ZTable"},
    {33, "config", "9999", "ZConfig", "ZTable"},
    {34, "bildobjekte", "0002", "ZBildObjekt", "ZBildObjekteTable"},
    {35, "bildpersonen", "0003", "ZBildPerson", "ZBildPersonenTable"},
    {36, "bildtiere", "0004", "ZBildTier", "ZBildTiereTable"},
    {37, "bildhardware", "0005", "ZBildHardware", "ZBildHardwareTable"},
    {38, "exportdefentries", "0006", "ZExportDefEntry", "ZTable"},
    {39, "bildthemen", "0007", "ZBildThema", "ZBildThemenTable"},
    {40, "userqueries", "0011", "ZUserQuery", "ZTable"},
    {41, "sperren", "0016", "ZSperre", "ZTable"},
    {42, "benutzer", "0017", "ZBenutzer", "ZTable"},
    {43, "verbindungen", "0018", "ZVerbindung", "ZTable"},
    {44, "rollen", "0019", "ZRolle", "ZTable"},
    {45, "rechte", "0020", "ZRecht", "ZTable"},
    {46, "exportgroups", "0021", "ZExportGroup", "ZTable"},
    {47, "bildwoerter", "0022", "ZBildWort", "ZBildWoerterTable"},
    {48, "filmgroups", "0023", "ZFilmGroup", "ZTable"},
    {49, "diagroups", "0024", "ZDiaGroup", "ZTable"},
    {50, "exifdata", "0034", "ZExifData", "ZExifDataTable"},
    {51, "exifimport", "0035", "ZExifImport", "ZTable"},
    {52, "geoobjekte", "0037", "ZGeoObjekt", "ZTable"},
    {53, "landkarten", "0038", "ZLandkarte", "ZTable"},
    {54, "customising", "0039", "ZCustomise", "ZTable"},
    {55, "geoprojektionen", "0040", "ZGeoProjektion", "ZTable"},
    {56, "geogroups", "0041", "ZGeoGroup", "ZTable"},
    {57, "stichworte", "0042", "ZStichwort", "ZTable"},
    {58, "dateiformate", "0043", "ZDateiformat", "ZTable"},
    {59, "galleries", "0044", "ZGallery", "ZTable"},
    {60, "galleryobjects", "0045", "ZGalleryObject", "ZTable"},
    {61, "galleryimages", "0046", "ZGalleryImage", "ZTable"},
    {62, "galleryincludes", "0047", "ZGalleryInclude", "ZTable"},
    {63, "galleryvariables", "0048", "ZGalleryVariable", "ZTable"},
    {64, "attributes", "0049", "ZAttribute", "ZTable"},
    {65, "attrvalues", "0050", "ZAttrValue", "ZTable"},
    {66, "attrgroups", "0051", "ZAttrGroup", "ZTable"},
    {67, "attrgrpobj", "0052", "ZAttrGroupObject", "ZTable"},
    {68, "attrgrpattr", "0054", "ZAttrGroupAttr", "ZTable"},
    {69, "attrobjgroups", "0055", "ZAttrObjGroup", "ZTable"},
    {70, "attrobjdata", "0056", "ZAttrObjData", "ZTable"},
    {71, "inquiries", "0057", "ZInquiry", "ZTable"},
    {72, "inquirydata", "0058", "ZInquiryData", "ZTable"},
};
// The array takes its size from its rows, so a row added or dropped without changing
// RegistryTableCount stops the build here. TableDeclOf relies on this equality, since it checks
// its argument against the constant and not against the array.
static_assert(std::size(Tables) == RegistryTableCount);

// Evaluated by the compiler through the static assert below. Numbers start at 1 and positions at
// 0, so position 0 must hold table 1 and position 71 table 72. If the rows of filme and bilder
// were swapped, position 1 would hold index 3 instead of 2 and the build would fail.
constexpr bool InIndexOrder()
{
    for (size_t i = 0; i < std::size(Tables); ++i)
        if (Tables[i].index != static_cast<int>(i) + 1)
            return false;
    return true;
}
static_assert(InIndexOrder(), "row i - 1 is table i");

// Each row names a table by its registry number, then one column. The rows of a table must stay
// adjacent and the table numbers ascending, so a new index goes beside the others of its table,
// not at the end. Within a table the order is free as far as the checks go, and is the order in
// which IndexDeclsOf returns the rows.
constexpr ZIndexDecl Indexes[] = {
    {2, "filmtyp", false},
    {2, "kamera", false},
    {2, "copyright", false},
    {2, "lagerort", false},
    {2, "lagerplatz", false},
    {2, "volume", false},
    {2, "negativprozess", false},
    {2, "positivprozess", false},
    {2, "filmgroup", false},
    {3, "film", false},
    {3, "diamagazin", false},
    {3, "qualitaet", false},
    {3, "lagerort", false},
    {3, "lagerplatz", false},
    {3, "land", false},
    {3, "region", false},
    {3, "stadt", false},
    {3, "copyright", false},
    {3, "positivprozess", false},
    {3, "kamera", false},
    {3, "objektiv", false},
    {3, "crc32", false},
    {3, "latitude", false},
    {3, "longitude", false},
    // The import-date search and the date filter ask by these; without an index each read
    // every picture.
    {3, "imported", false},
    {3, "makedate", false},
    {4, "hersteller", false},
    {4, "filmart", false},
    {6, "hersteller", false},
    {6, "lagerort", false},
    {6, "lagerplatz", false},
    {6, "diagroup", false},
    {9, "gattung", false},
    {9, "besitzer", false},
    {11, "personengruppe", false},
    {12, "objektart", false},
    {12, "besitzer", false},
    {15, "themengruppe", false},
    {15, "iptccode", false},
    {16, "themengruppe", false},
    {17, "besitzer", false},
    {17, "hardwaretyp", false},
    {17, "hersteller", false},
    {20, "exportgroup", false},
    {21, "basevolume", false},
    {23, "lagerort", false},
    {25, "land", false},
    {26, "land", false},
    {26, "region", false},
    {27, "rezeptur", false},
    {27, "filmtyp", false},
    {27, "fotopapier", false},
    {28, "hersteller", false},
    {29, "rezeptur", false},
    {30, "filmtyp", false},
    {30, "fotopapier", false},
    {31, "prozess", false},
    {31, "bad", false},
    {32, "favorit", false},
    {32, "bild", false},
    {34, "bild", false},
    {34, "objekt", false},
    {35, "bild", false},
    {35, "person", false},
    {36, "bild", false},
    {36, "tier", false},
    {37, "bild", false},
    {37, "hardware", false},
    {38, "exportdef", false},
    {38, "bild", false},
    {39, "bild", false},
    {39, "thema", false},
    {41, "lockkey", true},
    {42, "kurzzeichen", true},
    {42, "rolle", false},
    {45, "rolle", false},
    {47, "bild", false},
    {47, "normiert", false},
    {50, "bild", false},
    {52, "geogroup", false},
    {52, "land", false},
    {52, "region", false},
    {52, "stadt", false},
    {54, "custkey", true},
    {56, "land", false},
    {56, "region", false},
    {56, "stadt", false},
    {60, "gallery", false},
    {60, "baseobject", false},
    {61, "gallery", false},
    {61, "galobject", false},
    {61, "source", false},
    {62, "gallery", false},
    {62, "galowner", false},
    {63, "gallery", false},
    {63, "galowner", false},
    {64, "datatype", false},
    {65, "attribute", false},
    {67, "attrgroup", false},
    {68, "attrgroup", false},
    {68, "attribute", false},
    {69, "objekt", false},
    {69, "objtype", false},
    {69, "attrgroup", false},
    {70, "objgroup", false},
    {70, "attribute", false},
    {72, "inquiry", false},
    {72, "objekt", false},
};

// Equal neighbours pass, because a table may have several indexes; a number lower than the one
// before it fails. Ascending order guarantees that no table's rows are split into two runs, of
// which IndexDeclsOf would return only the first.
constexpr bool GroupedByTable()
{
    // Starts at 1 because each row is compared with its predecessor.
    for (size_t i = 1; i < std::size(Indexes); ++i)
        if (Indexes[i].tableIndex < Indexes[i - 1].tableIndex)
            return false;
    return true;
}
static_assert(GroupedByTable(), "the index definitions of a table stand together");

} // namespace

std::span<const ZTableDecl> AllTableDecls()
{
    return Tables;
}

// Table numbers count from 1, so 1 gives the first row and 72 the last, while 0, 73 and negative
// numbers give null. Callers with an unchecked number must test the result.
const ZTableDecl *TableDeclOf(int index)
{
    // Has to come before the array access, which does no range check of its own.
    if (index < 1 || index > RegistryTableCount)
        return nullptr;
    return &Tables[index - 1];
}

// Codes are compared as text, so leading zeros count: "0100" finds filme, "100" finds nothing. The
// codes do not follow the table numbers, which is why this scans instead of computing a position.
// An empty or unknown code gives null.
const ZTableDecl *TableDeclByTypeCode(const QString &typeCode)
{
    if (typeCode.isEmpty())
        return nullptr;
    for (const ZTableDecl &table : Tables)
        if (typeCode == QLatin1String(table.typeCode))
            return &table;
    return nullptr;
}

// The comparison is exact and case-sensitive: "filme" finds table 2, "Filme" gives null.
const ZTableDecl *TableDeclByName(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    for (const ZTableDecl &table : Tables)
        if (name == QLatin1String(table.name))
            return &table;
    return nullptr;
}

std::span<const ZIndexDecl> AllIndexDecls()
{
    return Indexes;
}

// For table 4 the run starts at its hersteller row and stops before the first row of table 6,
// which gives two rows. A table without indexes, such as 5, or an unknown number gives an empty
// span.
std::span<const ZIndexDecl> IndexDeclsOf(int tableIndex)
{
    const auto first = std::find_if(std::begin(Indexes), std::end(Indexes),
                                    [=](const ZIndexDecl &d) { return d.tableIndex == tableIndex; });
    // Searching on from first makes the edge cases work out: with no match, first is already the
    // end, so last is too; for table 72 no other table follows and the run reaches the end of the
    // array.
    const auto last = std::find_if(first, std::end(Indexes),
                                   [=](const ZIndexDecl &d) { return d.tableIndex != tableIndex; });
    return std::span<const ZIndexDecl>(first, last);
}

// The table name is part of the result because several tables index a column of the same name:
// hersteller gives idx_filmtypen_hersteller for table 4 and idx_hardware_hersteller for table 17.
QString IndexName(const ZIndexDecl &decl)
{
    const ZTableDecl *table = TableDeclOf(decl.tableIndex);
    // A declaration with a number outside the registry leaves the table part empty instead of
    // dereferencing null.
    const QString name = table != nullptr ? QString::fromLatin1(table->name) : QString();
    return QStringLiteral("idx_") + name + QLatin1Char('_') + QString::fromLatin1(decl.column);
}
