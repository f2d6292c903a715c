#include "ObjectTypes.h"

#include <QUuid>
#include <utility>

// Columns: code, name text, type text, list text, accepts drop, no browser refresh,
// user columns, attributes, can copy, rights apply; the rights start cleared.
std::array<TGlobalObjectData, GlobalObjectCount> GlobalObjectTable = {{
    {QStringLiteral("0049"), 763, 764, 765, false,  true, false, false, false, false}, // attributes ZAttribute
    {QStringLiteral("0050"),   0,   0,   0, false,  true, false, false, false, false}, // attrvalues ZAttrValue
    {QStringLiteral("0051"), 769, 770, 771, false,  true, false, false, false, false}, // attrgroups ZAttrGroup
    {QStringLiteral("0052"),   0,   0,   0, false,  true, false, false, false, false}, // attrgrpobj ZAttrGroupObject
    {QStringLiteral("0054"),   0,   0,   0, false,  true, false, false, false, false}, // attrgrpattr ZAttrGroupAttr
    {QStringLiteral("0055"),   0,   0,   0, false,  true, false, false, false, false}, // attrobjgroups ZAttrObjGroup
    {QStringLiteral("0056"),   0,   0,   0, false,  true, false, false, false, false}, // attrobjdata ZAttrObjData
    {QStringLiteral("0420"), 282, 292, 280, false, false,  true,  true,  true,  true}, // baeder ZBad
    {QStringLiteral("0017"), 394, 368, 368, false, false, false, false, false, false}, // benutzer ZBenutzer
    {QStringLiteral("1000"),   0, 293,  62, false, false,  true,  true, false,  true}, // bilder ZBild
    {QStringLiteral("0005"),   0,   0,   0, false, false, false, false, false, false}, // bildhardware ZBildHardware
    {QStringLiteral("0002"),   0,   0,   0, false, false, false, false, false, false}, // bildobjekte ZBildObjekt
    {QStringLiteral("0003"),   0,   0,   0, false, false, false, false, false, false}, // bildpersonen ZBildPerson
    {QStringLiteral("0007"),   0,   0,   0, false, false, false, false, false, false}, // bildthemen ZBildThema
    {QStringLiteral("0004"),   0,   0,   0, false, false, false, false, false, false}, // bildtiere ZBildTier
    {QStringLiteral("0022"),   0,   0,   0, false, false, false, false, false, false}, // bildwoerter ZBildWort
    {QStringLiteral("0009"),   0, 379,   0, false, false, false, false, false, false}, // chemikalien ZChemikalie
    {QStringLiteral("9999"),   0, 380,   0, false, false, false, false, false, false}, // config ZConfig
    {QStringLiteral("0039"),   0, 603,   0, false, false, false, false, false, false}, // customising ZCustomise
    {QStringLiteral("0012"),   0,   0,   0, false, false, false, false, false, false}, // record base
    {QStringLiteral("0043"),   0,   0,   0, false, false, false, false, false, false}, // dateiformate ZDateiformat
    {QStringLiteral("0024"), 478, 479, 480, false, false,  true,  true, false,  true}, // diagroups ZDiaGroup
    {QStringLiteral("0600"), 198,  79,  17, false, false,  true,  true,  true,  true}, // diamagazine ZDiaMagazin
    {QStringLiteral("0013"),   0,   0,   0, false, false, false, false, false, false}, // entity base
    {QStringLiteral("0034"),   0,   0,   0, false, false, false, false, false, false}, // exifdata ZExifData
    {QStringLiteral("0035"),   0,   0,   0, false, false, false, false, false, false}, // exifimport ZExifImport
    {QStringLiteral("0021"), 436, 437, 438, false, false,  true,  true, false,  true}, // exportgroups ZExportGroup
    {QStringLiteral("1005"), 199,  80,   9,  true, false,  true,  true,  true,  true}, // exportdefs ZExportDef
    {QStringLiteral("0006"),   0,   0,   0, false, false, false, false, false, false}, // exportdefentries ZExportDefEntry
    {QStringLiteral("1006"),   0,   0,   0, false, false, false, false, false, false}, // export definition entry kind
    {QStringLiteral("1007"),   0,   0,   0, false, false, false, false, false, false}, // export definition entry kind
    {QStringLiteral("1008"),   0, 378,   0, false, false, false, false, false, false}, // favbilder ZFavoritenBilder
    {QStringLiteral("1004"), 200, 294,  10,  true, false,  true,  true, false,  true}, // favoriten ZFavorit
    {QStringLiteral("0014"),   0, 377,   0, false, false, false, false, false, false}, // no table
    {QStringLiteral("0100"), 201, 295,  11,  true, false,  true,  true,  true,  true}, // filme ZFilm
    {QStringLiteral("0101"), 202,  71, 296, false, false,  true,  true,  true,  true}, // filmarten ZFilmArt
    {QStringLiteral("0023"), 474, 475, 476, false, false,  true,  true, false,  true}, // filmgroups ZFilmGroup
    {QStringLiteral("0102"), 203,  74, 297, false, false,  true,  true,  true,  true}, // filmtypen ZFilmTyp
    {QStringLiteral("0044"), 678, 679, 680, false, false,  true,  true,  true,  true}, // galleries ZGallery
    {QStringLiteral("0045"), 684, 685, 685,  true, false,  true,  true, false, false}, // galleryobjects ZGalleryObject
    {QStringLiteral("0046"),   0,   0,   0, false, false, false, false, false, false}, // galleryimages ZGalleryImage
    {QStringLiteral("0047"), 693,   0,   0, false, false, false, false, false, false}, // galleryincludes ZGalleryInclude
    {QStringLiteral("0048"), 692,   0,   0, false, false, false, false, false, false}, // galleryvariables ZGalleryVariable
    {QStringLiteral("0201"), 204, 298, 299, false, false,  true,  true, false,  true}, // gattungen ZGattung
    {QStringLiteral("0041"), 611, 612, 613, false,  true,  true,  true, false,  true}, // geogroups ZGeoGroup
    {QStringLiteral("0037"), 590, 591, 592,  true,  true,  true,  true,  true,  true}, // geoobjekte ZGeoObjekt
    {QStringLiteral("0040"), 607, 605, 606, false, false, false, false, false, false}, // geoprojektionen ZGeoProjektion
    {QStringLiteral("0400"), 206,  16,  16,  true, false,  true,  true,  true,  true}, // hardware ZHardware
    {QStringLiteral("0401"), 207, 300, 301, false, false,  true,  true, false,  true}, // hardwaretypen ZHardwareTyp
    {QStringLiteral("0001"), 205,  14,  14, false, false,  true,  true,  true,  true}, // hersteller ZHersteller
    {QStringLiteral("0057"),   0, 789, 790, false, false, false, false, false,  true}, // inquiries ZInquiry
    {QStringLiteral("0058"),   0,   0,   0, false, false, false, false, false, false}, // inquirydata ZInquiryData
    {QStringLiteral("0700"), 208, 302,  20, false, false,  true,  true, false,  true}, // lagerorte ZLagerOrt
    {QStringLiteral("0701"), 209, 303, 304, false, false,  true,  true, false,  true}, // lagerplaetze ZLagerPlatz
    {QStringLiteral("0800"), 210,  81, 305,  true, false,  true,  true, false,  true}, // laender ZLand
    {QStringLiteral("0038"),   0, 600, 609, false, false, false, false, false, false}, // landkarten ZLandkarte
    {QStringLiteral("0015"),   0,   0,   0, false, false, false, false, false, false}, // no table
    {QStringLiteral("0300"), 212, 306,  21,  true, false,  true,  true,  true,  true}, // objekte ZObjekt
    {QStringLiteral("0301"), 211,  75, 307, false, false,  true,  true, false,  true}, // objektarten ZObjektArt
    {QStringLiteral("0500"), 213,  77,  22,  true, false,  true,  true,  true,  true}, // personen ZPerson
    {QStringLiteral("0501"), 214,  76, 308, false, false,  true,  true, false,  true}, // personengruppen ZPersonenGruppe
    {QStringLiteral("0430"), 284, 309, 281, false, false,  true,  true,  true,  true}, // prozesse ZProzess
    {QStringLiteral("0010"),   0,   0,   0, false, false, false, false, false, false}, // prozessbaeder ZProzessBad
    {QStringLiteral("1002"), 215,  72,  24,  true, false,  true,  true, false,  true}, // qualitaeten ZQualitaet
    {QStringLiteral("0801"), 216,  82, 310,  true, false,  true,  true, false,  true}, // regionen ZRegion
    {QStringLiteral("0410"), 283, 311, 279, false, false,  true,  true,  true,  true}, // rezepturen ZRezeptur
    {QStringLiteral("0019"), 391,   0,   0, false, false, false, false, false, false}, // rollen ZRolle
    {QStringLiteral("0020"), 392,   0,   0, false, false, false, false, false, false}, // rechte ZRecht
    {QStringLiteral("0016"),   0,   0,   0, false, false, false, false, false, false}, // sperren ZSperre
    {QStringLiteral("0802"), 217,  83, 312,  true, false,  true,  true, false,  true}, // staedte ZStadt
    {QStringLiteral("0042"),   0,   0,   0, false, false, false, false, false, false}, // stichworte ZStichwort
    {QStringLiteral("1001"), 219,  73,  25,  true, false,  true,  true, false,  true}, // themen ZThema
    {QStringLiteral("1003"), 220, 313, 314, false, false,  true,  true, false,  true}, // themengruppen ZThemenGruppe
    {QStringLiteral("0200"), 218,  78,  23,  true, false,  true,  true,  true,  true}, // tiere ZTier
    {QStringLiteral("8888"), 291, 289, 289, false, false, false, false, false, false}, // userdata ZUserData
    {QStringLiteral("0011"), 342, 343, 344, false, false, false, false,  true,  true}, // userqueries ZUserQuery
    {QStringLiteral("0018"),   0, 376,   0, false, false, false, false, false, false}, // verbindungen ZVerbindung
    {QStringLiteral("2100"), 223, 224, 221, false, false,  true,  true, false,  true}, // volumes ZVolume
}};

// Columns: referenced type, referencing type, column; the comment names the referencing table.
const std::array<TObjectDependency, ObjectDependencyCount> ObjectDependencyTable = {{
    {QStringLiteral("0420"), QStringLiteral("0010"), QStringLiteral("bad")}, // prozessbaeder
    {QStringLiteral("0024"), QStringLiteral("0600"), QStringLiteral("diagroup")}, // diamagazine
    {QStringLiteral("0600"), QStringLiteral("1000"), QStringLiteral("diamagazin")}, // bilder
    {QStringLiteral("0021"), QStringLiteral("1005"), QStringLiteral("exportgroup")}, // exportdefs
    {QStringLiteral("1004"), QStringLiteral("1008"), QStringLiteral("favorit")}, // favbilder
    {QStringLiteral("0100"), QStringLiteral("1000"), QStringLiteral("film")}, // bilder
    {QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("filmart")}, // filmtypen
    {QStringLiteral("0023"), QStringLiteral("0100"), QStringLiteral("filmgroup")}, // filme
    {QStringLiteral("0102"), QStringLiteral("0420"), QStringLiteral("filmtyp")}, // baeder
    {QStringLiteral("0102"), QStringLiteral("0100"), QStringLiteral("filmtyp")}, // filme
    {QStringLiteral("0102"), QStringLiteral("0430"), QStringLiteral("filmtyp")}, // prozesse
    {QStringLiteral("0201"), QStringLiteral("0200"), QStringLiteral("gattung")}, // tiere
    {QStringLiteral("0400"), QStringLiteral("0420"), QStringLiteral("fotopapier")}, // baeder
    {QStringLiteral("0400"), QStringLiteral("1000"), QStringLiteral("kamera")}, // bilder
    {QStringLiteral("0400"), QStringLiteral("1000"), QStringLiteral("objektiv")}, // bilder
    {QStringLiteral("0400"), QStringLiteral("0005"), QStringLiteral("hardware")}, // bildhardware
    {QStringLiteral("0400"), QStringLiteral("0100"), QStringLiteral("kamera")}, // filme
    {QStringLiteral("0400"), QStringLiteral("0430"), QStringLiteral("fotopapier")}, // prozesse
    {QStringLiteral("0401"), QStringLiteral("0400"), QStringLiteral("hardwaretyp")}, // hardware
    {QStringLiteral("0001"), QStringLiteral("0600"), QStringLiteral("hersteller")}, // diamagazine
    {QStringLiteral("0001"), QStringLiteral("0102"), QStringLiteral("hersteller")}, // filmtypen
    {QStringLiteral("0001"), QStringLiteral("0400"), QStringLiteral("hersteller")}, // hardware
    {QStringLiteral("0001"), QStringLiteral("0410"), QStringLiteral("hersteller")}, // rezepturen
    {QStringLiteral("0700"), QStringLiteral("1000"), QStringLiteral("lagerort")}, // bilder
    {QStringLiteral("0700"), QStringLiteral("0600"), QStringLiteral("lagerort")}, // diamagazine
    {QStringLiteral("0700"), QStringLiteral("0100"), QStringLiteral("lagerort")}, // filme
    {QStringLiteral("0700"), QStringLiteral("0701"), QStringLiteral("lagerort")}, // lagerplaetze
    {QStringLiteral("0701"), QStringLiteral("1000"), QStringLiteral("lagerplatz")}, // bilder
    {QStringLiteral("0701"), QStringLiteral("0600"), QStringLiteral("lagerplatz")}, // diamagazine
    {QStringLiteral("0701"), QStringLiteral("0100"), QStringLiteral("lagerplatz")}, // filme
    {QStringLiteral("0800"), QStringLiteral("1000"), QStringLiteral("land")}, // bilder
    {QStringLiteral("0800"), QStringLiteral("0801"), QStringLiteral("land")}, // regionen
    {QStringLiteral("0800"), QStringLiteral("0802"), QStringLiteral("land")}, // staedte
    {QStringLiteral("0300"), QStringLiteral("0002"), QStringLiteral("objekt")}, // bildobjekte
    {QStringLiteral("0301"), QStringLiteral("0300"), QStringLiteral("objektart")}, // objekte
    {QStringLiteral("0500"), QStringLiteral("1000"), QStringLiteral("copyright")}, // bilder
    {QStringLiteral("0500"), QStringLiteral("0003"), QStringLiteral("person")}, // bildpersonen
    {QStringLiteral("0500"), QStringLiteral("0100"), QStringLiteral("copyright")}, // filme
    {QStringLiteral("0500"), QStringLiteral("0400"), QStringLiteral("besitzer")}, // hardware
    {QStringLiteral("0500"), QStringLiteral("0300"), QStringLiteral("besitzer")}, // objekte
    {QStringLiteral("0500"), QStringLiteral("0200"), QStringLiteral("besitzer")}, // tiere
    {QStringLiteral("0501"), QStringLiteral("0500"), QStringLiteral("personengruppe")}, // personen
    {QStringLiteral("0430"), QStringLiteral("1000"), QStringLiteral("positivprozess")}, // bilder
    {QStringLiteral("0430"), QStringLiteral("0100"), QStringLiteral("negativprozess")}, // filme
    {QStringLiteral("0430"), QStringLiteral("0100"), QStringLiteral("positivprozess")}, // filme
    {QStringLiteral("0430"), QStringLiteral("0010"), QStringLiteral("prozess")}, // prozessbaeder
    {QStringLiteral("1002"), QStringLiteral("1000"), QStringLiteral("qualitaet")}, // bilder
    {QStringLiteral("0801"), QStringLiteral("1000"), QStringLiteral("region")}, // bilder
    {QStringLiteral("0801"), QStringLiteral("0802"), QStringLiteral("region")}, // staedte
    {QStringLiteral("0410"), QStringLiteral("0420"), QStringLiteral("rezeptur")}, // baeder
    {QStringLiteral("0410"), QStringLiteral("0009"), QStringLiteral("rezeptur")}, // chemikalien
    {QStringLiteral("0019"), QStringLiteral("0017"), QStringLiteral("rolle")}, // benutzer
    {QStringLiteral("0019"), QStringLiteral("0020"), QStringLiteral("rolle")}, // rechte
    {QStringLiteral("0802"), QStringLiteral("1000"), QStringLiteral("stadt")}, // bilder
    {QStringLiteral("1001"), QStringLiteral("0007"), QStringLiteral("thema")}, // bildthemen
    {QStringLiteral("1003"), QStringLiteral("1001"), QStringLiteral("themengruppe")}, // themen
    {QStringLiteral("1003"), QStringLiteral("1003"), QStringLiteral("themengruppe")}, // themengruppen
    {QStringLiteral("0200"), QStringLiteral("0004"), QStringLiteral("tier")}, // bildtiere
    {QStringLiteral("2100"), QStringLiteral("0100"), QStringLiteral("volume")}, // filme
    {QStringLiteral("2100"), QStringLiteral("2100"), QStringLiteral("basevolume")}, // volumes
}};

namespace {

ZAllRightsReader &AllRightsReader()
{
    static ZAllRightsReader reader;
    return reader;
}

TGlobalObjectData *FindObjectType(const QString &code)
{
    for (TGlobalObjectData &entry : GlobalObjectTable)
        if (entry.Code == code)
            return &entry;
    return nullptr;
}

} // namespace

void GetObjectTypeData(const QString &code, TGlobalObjectData &data)
{
    if (const TGlobalObjectData *entry = FindObjectType(code))
        data = *entry;
}

bool HasRight(const QString &code, int level, bool allRights)
{
    if (allRights)
        return true;
    // Includes, variables, pictures and objects of a gallery are edited with the gallery itself.
    const bool galleryPart = code == QLatin1String("0045") || code == QLatin1String("0046")
                             || code == QLatin1String("0047") || code == QLatin1String("0048");
    TGlobalObjectData data;
    GetObjectTypeData(galleryPart ? QStringLiteral("0044") : code, data);
    switch (level) {
    case 0:
        return data.RightView;
    case 1:
        return data.RightCreate;
    case 2:
        return data.RightEdit;
    case 3:
        return data.RightDelete;
    default:
        return false;
    }
}

bool HasRight(const QString &code, int level)
{
    // The rights belong to the session; with none there is nobody to hold them.
    const ZAllRightsReader &reader = AllRightsReader();
    if (!reader)
        return false;
    return HasRight(code, level, reader());
}

void SetAllRightsReader(ZAllRightsReader reader)
{
    AllRightsReader() = std::move(reader);
}

void ClearRights()
{
    for (TGlobalObjectData &entry : GlobalObjectTable) {
        entry.RightView = false;
        entry.RightCreate = false;
        entry.RightEdit = false;
        entry.RightDelete = false;
    }
}

void LoadRoleRights(ZRoleRightsSource &source, const QString &userShortSign)
{
    ClearRights();
    QString roleKey;
    if (!source.FindUserRole(userShortSign, roleKey))
        return;
    for (const ZRoleRight &row : source.RoleRights(roleKey)) {
        // A row of a code this program does not know grants nothing.
        TGlobalObjectData *entry = FindObjectType(row.Code);
        if (!entry)
            continue;
        entry->RightView = row.View;
        entry->RightCreate = row.Create;
        entry->RightEdit = row.Edit;
        entry->RightDelete = row.Delete;
    }
}

QString NewRecordKey()
{
    // Id128 is the braced text form without braces and dashes, in the same digit order.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

void NewRecordKey(QString &key)
{
    key = NewRecordKey();
}

bool IsRecordKey(const QString &text)
{
    if (text.size() != 32)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}
