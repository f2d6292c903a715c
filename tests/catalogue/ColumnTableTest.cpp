/*
 * Checks the declared catalogue of tables, indexes and columns against expected values written out
 * by hand, and against itself. The first tests pin the registry: 72 tables counted from 1, found
 * by index, type code or name, together with their index definitions. The later ones pin the
 * columns, then turn each declaration into a field through ZMadeField and compare the column
 * names, definitions and initial values which that field gives. Several totals are fixed numbers,
 * such as 108 indexes and 49 initial values, so a schema change has to be carried into the lists
 * and totals here as well.
 */
#include <gtest/gtest.h>

#include "FieldFakes.h"
#include "ObjectTypes.h"
#include "fields/Fields.h"
#include "records/ColumnTable.h"
#include "records/TableRegistry.h"

#include <QSet>
#include <QStringList>

namespace {

QString Text(const char *s)
{
    return QString::fromLatin1(s);
}

// Failures then print the texts instead of their bytes.
std::string S(const QString &text)
{
    return text.toStdString();
}
// Declarations use a null pointer for an absent text, and building a std::string from null is
// undefined, so null becomes an empty string. Comparisons through this overload therefore treat
// null and "" as equal.
std::string S(const char *text)
{
    return text != nullptr ? text : "";
}

// A field of the column on a scratch record, named for the dialect.
struct ZMadeField
{
    // The field is created with the addresses of Record and Target, so both are declared before
    // it. Members are destroyed in reverse order, which means the field goes first and its two
    // partners outlive it.
    ZFakeRecord Record;
    ZFakeTable Target;
    std::unique_ptr<ZField> Field;

    ZMadeField(const ZColumnDecl &decl, uint8_t dialect)
    {
        // The target table is handed over for every kind of column, so callers need not tell
        // references from plain values.
        Field = CreateColumnField(decl, &Record, dialect, &Target);
    }
};

// ---- the registry ----

TEST(TableRegistry, HasTheSeventyTwoTablesInIndexOrderWithTheirTypeCodes)
{
    // The type codes of tables 1 to 72 as the registry lists them.
    const QStringList codes = QStringLiteral(
        "8888 0100 1000 0102 0101 0600 1004 0201 0200 0501 0500 0300 0301 0001 1001 1003 0400 0401 "
        "1002 1005 2100 0700 0701 0800 0801 0802 0420 0410 0009 0430 0010 1008 9999 0002 0003 0004 "
        "0005 0006 0007 0011 0016 0017 0018 0019 0020 0021 0022 0023 0024 0034 0035 0037 0038 0039 "
        "0040 0041 0042 0043 0044 0045 0046 0047 0048 0049 0050 0051 0052 0054 0055 0056 0057 0058")
                                  .split(QLatin1Char(' '));
    // Both sizes are asserted, not just expected, because the loop below indexes the two lists up
    // to 71 and would read past the end of a shorter one.
    ASSERT_EQ(codes.size(), 72);
    const auto tables = AllTableDecls();
    ASSERT_EQ(tables.size(), 72u);
    QSet<QString> names;
    QSet<QString> seenCodes;
    for (int i = 1; i <= 72; ++i) {
        // Table indexes count from 1 while the list counts from 0, so table 3 sits in slot 2,
        // where the expected code is 1000.
        const ZTableDecl &table = tables[static_cast<size_t>(i - 1)];
        SCOPED_TRACE(table.name);
        EXPECT_EQ(table.index, i);
        EXPECT_EQ(S(table.typeCode), S(codes[i - 1]));
        // This compares addresses: the lookup must return the entry of the list itself, not an
        // equal copy. Other tests here rely on that when they compare two lookups by pointer.
        EXPECT_EQ(TableDeclOf(i), &table);
        // A name must equal its own trimmed, lower-case form. Lookups by name are case-sensitive,
        // so a stray capital or blank in a declaration would make the table impossible to find
        // under its usual name.
        EXPECT_EQ(S(table.name), S(Text(table.name).trimmed().toLower()));
        EXPECT_TRUE(Text(table.entityClass).startsWith(QLatin1Char('Z')));
        EXPECT_TRUE(Text(table.tableClass).startsWith(QLatin1Char('Z')));
        names.insert(Text(table.name));
        seenCodes.insert(Text(table.typeCode));
    }
    // A set drops duplicates, so a size of 72 after 72 inserts proves that no name and no type
    // code occurs twice. A repeated code would leave the lookup by type code ambiguous.
    EXPECT_EQ(names.size(), 72);
    EXPECT_EQ(seenCodes.size(), 72);
}

// The cases hold every table with a table class of its own plus four that keep ZTable, among them
// bilder, whose entity class is special although its table class is not.
TEST(TableRegistry, NamesTheEntityAndTableClassesOfTheSpecialTables)
{
    struct Case
    {
        int index;
        const char *name, *entity, *tableClass;
    };
    const Case cases[] = {
        {1, "userdata", "ZUserData", "ZUserDataTable"},
        {2, "filme", "ZFilm", "ZFilmTable"},
        {3, "bilder", "ZBild", "ZTable"},
        {21, "volumes", "ZVolume", "ZVolumeTable"},
        {33, "config", "ZConfig", "ZTable"},
        {34, "bildobjekte", "ZBildObjekt", "ZBildObjekteTable"},
        {35, "bildpersonen", "ZBildPerson", "ZBildPersonenTable"},
        {36, "bildtiere", "ZBildTier", "ZBildTiereTable"},
        {37, "bildhardware", "ZBildHardware", "ZBildHardwareTable"},
        {39, "bildthemen", "ZBildThema", "ZBildThemenTable"},
        {47, "bildwoerter", "ZBildWort", "ZBildWoerterTable"},
        {50, "exifdata", "ZExifData", "ZExifDataTable"},
        {54, "customising", "ZCustomise", "ZTable"},
        {72, "inquirydata", "ZInquiryData", "ZTable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZTableDecl *table = TableDeclOf(c.index);
        ASSERT_NE(table, nullptr);
        EXPECT_STREQ(table->name, c.name);
        EXPECT_STREQ(table->entityClass, c.entity);
        EXPECT_STREQ(table->tableClass, c.tableClass);
    }
    // Every other table is a plain ZTable.
    int special = 0;
    // Each comparison yields a bool that adds 0 or 1. The cases above name ten classes other than
    // ZTable, so a total of ten leaves no room for an eleventh among the tables not listed.
    for (const ZTableDecl &table : AllTableDecls())
        special += Text(table.tableClass) != QLatin1String("ZTable");
    EXPECT_EQ(special, 10);
}

// A failed lookup gives null for an unknown code, a name in the wrong case, an empty text or an
// index out of range; callers have to test for it.
TEST(TableRegistry, LooksTablesUpByTypeCodeAndName)
{
    EXPECT_EQ(TableDeclByTypeCode(QStringLiteral("2100")), TableDeclOf(21));
    EXPECT_EQ(TableDeclByTypeCode(QStringLiteral("1000")), TableDeclOf(3));
    // The plain record and entity codes name no table; there is no 0053.
    EXPECT_EQ(TableDeclByTypeCode(QStringLiteral("0012")), nullptr);
    EXPECT_EQ(TableDeclByTypeCode(QStringLiteral("0013")), nullptr);
    EXPECT_EQ(TableDeclByTypeCode(QStringLiteral("0053")), nullptr);
    EXPECT_EQ(TableDeclByTypeCode(QString()), nullptr);

    EXPECT_EQ(TableDeclByName(QStringLiteral("bilder")), TableDeclOf(3));
    EXPECT_EQ(TableDeclByName(QStringLiteral("Bilder")), nullptr); // names compare case-sensitively
    EXPECT_EQ(TableDeclByName(QString()), nullptr);
    // 0 and 73 are the neighbours of the valid range 1 to 72. The null for 0 matters beyond this
    // test, because a column that references nothing stores 0 as its refTable and is resolved
    // through the same call.
    EXPECT_EQ(TableDeclOf(0), nullptr);
    EXPECT_EQ(TableDeclOf(73), nullptr);
}

// Each table's index columns are joined into one text, so a missing, extra, reordered or wrongly
// unique index all show up as a difference in a single comparison. Table 1 covers the table
// without indexes, which must give an empty range.
TEST(TableRegistry, IndexDefinitionsStandInDeclaredOrderWithTheirNames)
{
    struct Case
    {
        int table;
        const char *columns; // in declared order, "*" marks a unique index
    };
    const Case cases[] = {
        {1, ""},
        {2, "filmtyp kamera copyright lagerort lagerplatz volume negativprozess positivprozess filmgroup"},
        {3, "film diamagazin qualitaet lagerort lagerplatz land region stadt copyright positivprozess kamera "
            "objektiv crc32 latitude longitude imported makedate"},
        {16, "themengruppe"},
        {41, "lockkey*"},
        {42, "kurzzeichen* rolle"},
        {54, "custkey*"},
        {61, "gallery galobject source"},
        {69, "objekt objtype attrgroup"},
        {72, "inquiry objekt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        QStringList got;
        // A unique index gets its star directly after the column: table 42 gives "kurzzeichen*
        // rolle", a unique index followed by an ordinary one.
        for (const ZIndexDecl &index : IndexDeclsOf(c.table))
            got << Text(index.column) + (index.unique ? QStringLiteral("*") : QString());
        EXPECT_EQ(S(got.join(QLatin1Char(' '))), S(c.columns));
    }
    // These totals cover the tables that have no case above. The three unique indexes are the
    // starred ones: lockkey, kurzzeichen and custkey.
    EXPECT_EQ(AllIndexDecls().size(), 108u);
    int unique = 0;
    for (const ZIndexDecl &index : AllIndexDecls())
        unique += index.unique;
    EXPECT_EQ(unique, 3);
    // An index name is built from the prefix idx, the table name and the column name, joined by
    // underscores.
    EXPECT_EQ(S(IndexName(IndexDeclsOf(3)[0])), S(QStringLiteral("idx_bilder_film")));
    EXPECT_EQ(S(IndexName(IndexDeclsOf(42)[0])), S(QStringLiteral("idx_benutzer_kurzzeichen")));
}

TEST(TableRegistry, EveryIndexNamesAColumnOfItsTable)
{
    QSet<QString> names;
    for (const ZIndexDecl &index : AllIndexDecls()) {
        SCOPED_TRACE(IndexName(index).toStdString());
        // An index refers to its column by text only, so nothing but this lookup ties the two
        // lists together. Renaming a column without its index fails here.
        EXPECT_NE(FindColumnDecl(index.tableIndex, Text(index.column)), nullptr);
        names.insert(IndexName(index));
    }
    // Index names are global in a database, so two definitions must never meet.
    EXPECT_EQ(names.size(), static_cast<qsizetype>(AllIndexDecls().size()));
}

// ---- the columns ----

TEST(ColumnTable, EveryTableHasTheBaseColumnsFirst)
{
    struct Base
    {
        uint32_t id;
        const char *column;
        ZFieldKind kind;
        int length;
    };
    // The ids jump from 1 to 3, so a position in this list is not a field id: slot 2 holds
    // "updated" with id 3.
    const Base base[] = {
        {0, "ukey", ZFieldKind::NotNullString, 32}, {1, "caption", ZFieldKind::String, 50},
        {3, "updated", ZFieldKind::DateTime, 0},    {4, "created", ZFieldKind::DateTime, 0},
        {5, "creator", ZFieldKind::String, 12},     {6, "editor", ZFieldKind::String, 12},
    };
    for (int table = 1; table <= 72; ++table) {
        SCOPED_TRACE(TableDeclOf(table)->name);
        const auto columns = ColumnDeclsOf(table);
        // The loop below reads six entries without a further check, so a shorter list has to end
        // the test here.
        ASSERT_GE(columns.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(columns[i].tableIndex, table);
            EXPECT_EQ(columns[i].fieldId, base[i].id);
            EXPECT_STREQ(columns[i].column, base[i].column);
            EXPECT_EQ(columns[i].kind, base[i].kind);
            EXPECT_EQ(columns[i].length, base[i].length);
        }
        EXPECT_EQ(FindColumnDecl(table, 2u), nullptr); // there is no field 2
        // Whatever follows the six base columns must start at FirstEntityFieldId or above, which
        // keeps the low ids free of entity fields and lets base fields have the same id in every
        // table.
        for (size_t i = 6; i < columns.size(); ++i)
            EXPECT_GE(columns[i].fieldId, FirstEntityFieldId) << columns[i].column;
    }
}

// A column can be spelled differently per dialect, so uniqueness is checked over all spellings and
// not just the plain names. Ids need no set of their own, since strictly ascending order already
// rules out duplicates.
TEST(ColumnTable, FieldIdsAscendAndIdsAndNamesAreUniquePerTable)
{
    size_t total = 0;
    for (int table = 1; table <= 72; ++table) {
        SCOPED_TRACE(TableDeclOf(table)->name);
        const auto columns = ColumnDeclsOf(table);
        total += columns.size();
        QSet<QString> names;
        for (size_t i = 0; i < columns.size(); ++i) {
            const ZColumnDecl &decl = columns[i];
            EXPECT_EQ(decl.tableIndex, table);
            if (i > 0) {
                EXPECT_LT(columns[i - 1].fieldId, decl.fieldId) << decl.column;
            }
            EXPECT_EQ(S(decl.column), S(Text(decl.column).toLower()));
            // Every spelling a dialect gives the column must be free in the table.
            QSet<QString> spellings;
            // The dialect constants are taken as a gapless run from sqlFirebird to sqlOracle. For
            // the picture size column the set ends up with two entries, "isize" and "size",
            // because equal spellings collapse.
            for (uint8_t dialect = sqlFirebird; dialect <= sqlOracle; ++dialect)
                spellings.insert(ColumnNameFor(decl, dialect));
            spellings.insert(Text(decl.column));
            for (const QString &name : spellings) {
                EXPECT_FALSE(names.contains(name)) << name.toStdString();
                // The lookup takes no dialect, so it must find the same declaration under each
                // spelling, including those of dialects other than the one in use.
                EXPECT_EQ(FindColumnDecl(table, name), &decl) << name.toStdString();
            }
            // The spellings are added only after the checks above; done earlier, each column would
            // collide with itself.
            names.unite(spellings);
            EXPECT_EQ(FindColumnDecl(table, decl.fieldId), &decl);
        }
    }
    // The per-table ranges together must cover the whole list. A column filed under an index
    // outside 1 to 72 would be in no range and make the sums differ.
    EXPECT_EQ(AllColumnDecls().size(), total);
}

TEST(ColumnTable, EachTableHasItsNumberOfEntityColumns)
{
    // The six base columns are not counted. Table 3 has 57 here and therefore 63 declarations in
    // all, while a 0, as for table 7, means that the table has the base columns only.
    const int counts[72] = {
        9, 18, 57, 4, 1, 9, 0, 0, 2, 0, 5, 2, 0, 2, 3, 2, 23, 1, 2, 64, 11, 0, 1, 1,  //  1-24
        1, 5, 8, 2, 4, 3, 3, 2, 32, 2, 2, 2, 3, 6, 2, 1, 4, 8, 2, 3, 6, 0, 3, 1,      // 25-48
        0, 3, 1, 7, 6, 3, 8, 4, 0, 1, 19, 15, 5, 4, 5, 15, 1, 3, 2, 3, 4, 3, 0, 8,    // 49-72
    };
    for (int table = 1; table <= 72; ++table)
        EXPECT_EQ(ColumnDeclsOf(table).size(), static_cast<size_t>(6 + counts[table - 1]))
            << TableDeclOf(table)->name;
}

TEST(ColumnTable, SpotChecksAgainstTheEntityDeclarations)
{
    struct Case
    {
        const char *name;
        int table;
        uint32_t id;
        const char *column;
        ZFieldKind kind;
        // A length is given only where the declaration sets it; 0 leaves the width to the kind.
        // The decimals are not the stored scale: blende has 1 here, yet its column is
        // decimal(13,3), and blendevon, also with 1, starts as "1.000".
        int length, decimals;
        const char *target; // referenced table, "" for none
        ZReservedColumn reserved;
        const char *initial;
    };
    using K = ZFieldKind;
    using R = ZReservedColumn;
    const Case cases[] = {
        {"slide tray slot", 3, 101, "diamagazinpos", K::Integer, 0, 0, "", R::None, nullptr},
        {"picture gamma starts at 100", 3, 125, "gamma", K::Integer, 0, 0, "", R::None, "100"},
        {"picture clipping", 3, 126, "clipping", K::Rect, 0, 0, "", R::None, nullptr},
        {"shooting date", 3, 141, "makedate", K::Date, 0, 0, "", R::None, nullptr},
        {"shooting time", 3, 142, "maketime", K::Time, 0, 0, "", R::None, nullptr},
        {"aperture", 3, 157, "blende", K::Float, 0, 1, "", R::None, nullptr},
        {"focal length", 3, 158, "brennweite", K::Float, 0, 0, "", R::None, nullptr},
        {"container locator", 3, 168, "pixfile", K::FileData, 0, 0, "", R::None, nullptr},
        {"long text", 3, 171, "langtext", K::Memo, 0, 0, "", R::None, nullptr},
        {"picture film", 3, 173, "film", K::DataRecord, 0, 0, "filme", R::None, nullptr},
        {"picture size", 3, 177, "size", K::Integer, 0, 0, "", R::Size, nullptr},
        {"picture crc", 3, 178, "crc32", K::String, 8, 0, "", R::None, nullptr},
        {"picture latitude", 3, 182, "latitude", K::Coord, 0, 0, "", R::None, nullptr},
        {"picture map style", 3, 184, "projektion", K::DataRecord, 0, 0, "geoprojektionen", R::None, nullptr},
        {"film capacity", 2, 119, "maxpics", K::Integer, 0, 0, "", R::None, "999"},
        {"film volume", 2, 113, "volume", K::DataRecord, 0, 0, "volumes", R::None, nullptr},
        {"film size", 2, 120, "size", K::Integer, 0, 0, "", R::Size, nullptr},
        {"volume base", 21, 102, "basevolume", K::DataRecord, 0, 0, "volumes", R::None, nullptr},
        {"user admin flag", 42, 106, "admin", K::Boolean, 0, 0, "", R::Admin, nullptr},
        {"user short sign", 42, 102, "kurzzeichen", K::String, 12, 0, "", R::None, nullptr},
        {"lock session", 41, 102, "session", K::String, 32, 0, "", R::Session, nullptr},
        {"connection session", 43, 102, "session", K::String, 32, 0, "", R::Session, nullptr},
        {"settings key", 54, 101, "custkey", K::Integer, 0, 0, "", R::None, nullptr},
        {"settings value", 54, 103, "custdata", K::String, 255, 0, "", R::None, nullptr},
        {"quality colour", 19, 102, "thumbcolor", K::Int64, 0, 0, "", R::None, nullptr},
        {"topic group parent", 16, 101, "themengruppe", K::DataRecord, 0, 0, "themengruppen", R::None, nullptr},
        {"hardware type", 18, 102, "predefinedtyp", K::Integer, 0, 0, "", R::None, nullptr},
        {"shortest exposure", 17, 308, "belichtungszeitvon", K::Float, 0, 1, "", R::None, "-16000.000"},
        {"widest aperture", 17, 203, "blendevon", K::Float, 0, 1, "", R::None, "1.000"},
        {"export naming rule", 20, 102, "filename", K::Integer, 0, 0, "", R::None, nullptr},
        {"export watermark", 20, 135, "watermarkpos", K::Integer, 0, 0, "", R::None, "256"},
        {"export entry position", 38, 102, "position", K::Integer, 0, 0, "", R::Position, nullptr},
        {"process step position", 31, 102, "position", K::Integer, 0, 0, "", R::Position, nullptr},
        {"gallery object position", 60, 104, "position", K::Integer, 0, 0, "", R::Position, nullptr},
        {"gallery code page", 59, 107, "codepage", K::String, 30, 0, "", R::None, "ISO-8859-1"},
        {"geo style font", 55, 104, "textfont", K::String, 200, 0, "", R::None,
         "\"Name=Small Fonts\",Size=7,Color=-16777208,Style="},
        {"geo style no background", 55, 106, "textbknone", K::Boolean, 0, 0, "", R::None, "1"},
        {"attribute search flag", 64, 103, "forsearch", K::Boolean, 0, 0, "", R::None, "1"},
        {"attribute of a value is a key text", 65, 101, "attribute", K::String, 32, 0, "", R::None, nullptr},
        {"attribute value group", 70, 101, "objgroup", K::DataRecord, 0, 0, "attrobjgroups", R::None, nullptr},
        {"old settings flags", 33, 131, "bool1", K::String, 50, 0, "", R::None, nullptr},
        {"user field bounds", 1, 106, "minvalue", K::Float, 0, 3, "", R::None, nullptr},
        {"saved query", 40, 101, "sqlquery", K::Memo, 0, 0, "", R::None, nullptr},
        {"search criterion typo kept", 72, 103, "issummery", K::Boolean, 0, 0, "", R::None, nullptr},
        {"map corner", 53, 101, "minlatitude", K::Coord, 0, 0, "", R::None, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZColumnDecl *decl = FindColumnDecl(c.table, c.id);
        // A missing column ends the whole test, so the cases after it are not run. Going on would
        // dereference null.
        ASSERT_NE(decl, nullptr);
        EXPECT_STREQ(decl->column, c.column);
        EXPECT_EQ(decl->kind, c.kind);
        EXPECT_EQ(decl->length, c.length);
        EXPECT_EQ(decl->decimals, c.decimals);
        // A column without a reference has refTable 0, which gives a null table and then an empty
        // text, matching the "" in the cases. For the picture's film the index leads to "filme".
        const ZTableDecl *target = TableDeclOf(decl->refTable);
        EXPECT_EQ(S(target ? target->name : nullptr), S(c.target));
        EXPECT_EQ(decl->reserved, c.reserved);
        // Null and "" look the same here. Whether a column has an initial value at all is decided
        // by the null check in InitialValuesAreCanonicalStorageTexts.
        EXPECT_EQ(S(decl->initial), S(c.initial));
    }
    // Ids the schema leaves out stay free.
    EXPECT_EQ(FindColumnDecl(43, 101u), nullptr); // verbindungen starts at 102
    EXPECT_EQ(FindColumnDecl(20, 101u), nullptr); // exportdefs starts at 102
    EXPECT_EQ(FindColumnDecl(18, 101u), nullptr); // hardwaretypen has 102 only
    EXPECT_EQ(FindColumnDecl(21, 106u), nullptr);
}

// The dialect value is used directly as the position in names, so the order Firebird, MySQL, MS
// SQL, Oracle has to follow the constants, starting at 0. Which dialects need the "i" prefix
// differs per word: size takes it in Firebird and Oracle, session in Oracle only.
TEST(ColumnTable, ReservedColumnsTakeEachDialectsSpelling)
{
    struct Case
    {
        ZReservedColumn which;
        const char *names[4]; // Firebird, MySQL, MS SQL, Oracle
    };
    const Case cases[] = {
        {ZReservedColumn::Admin, {"iadmin", "admin", "admin", "admin"}},
        {ZReservedColumn::Position, {"iposition", "position", "position", "position"}},
        {ZReservedColumn::Session, {"session", "session", "session", "isession"}},
        {ZReservedColumn::Size, {"isize", "size", "size", "isize"}},
    };
    for (const Case &c : cases)
        for (uint8_t dialect = sqlFirebird; dialect <= sqlOracle; ++dialect)
            EXPECT_EQ(S(ReservedColumnName(c.which, dialect)), S(c.names[dialect])) << int(dialect);
    EXPECT_EQ(S(ReservedColumnName(ZReservedColumn::None, sqlFirebird)), S(QString()));

    // The plain name of a reserved column is its MySQL name.
    for (const ZColumnDecl &decl : AllColumnDecls()) {
        // Since the declaration carries the MySQL spelling, the reserved mark is what leads to the
        // others. A column named "size" without the mark would keep that name in Firebird too.
        if (decl.reserved != ZReservedColumn::None) {
            EXPECT_EQ(S(decl.column), S(ReservedColumnName(decl.reserved, sqlMySql)));
        }
    }

    EXPECT_EQ(FindColumnDecl(3, QStringLiteral("isize")), FindColumnDecl(3, 177u));
    EXPECT_EQ(FindColumnDecl(42, QStringLiteral("iadmin")), FindColumnDecl(42, 106u));
    EXPECT_EQ(FindColumnDecl(41, QStringLiteral("isession")), FindColumnDecl(41, 102u));
    EXPECT_EQ(FindColumnDecl(3, QStringLiteral("Size")), nullptr); // names compare exactly
    // A prefixed spelling is known only in a table that has the reserved column; table 3 has a
    // size column but no admin flag.
    EXPECT_EQ(FindColumnDecl(3, QStringLiteral("iadmin")), nullptr);
    // An index outside the range gives an empty range, so a caller can loop over it without
    // checking first.
    EXPECT_TRUE(ColumnDeclsOf(0).empty());
    EXPECT_TRUE(ColumnDeclsOf(73).empty());
}

// refTable is set for DataRecord columns and for no other kind. Changing a column's kind to or
// from a reference therefore means changing its refTable along with it.
TEST(ColumnTable, ReferencesPointIntoTheRegistry)
{
    for (const ZColumnDecl &decl : AllColumnDecls()) {
        if (decl.kind == ZFieldKind::DataRecord) {
            EXPECT_NE(TableDeclOf(decl.refTable), nullptr) << decl.column;
        } else {
            EXPECT_EQ(decl.refTable, 0) << decl.column;
        }
    }
}

// Each entry is followed through three steps: its referencing type code to a table, its column
// name to a declaration, and that declaration's refTable to the table whose type code must equal
// ReferencedType. A key kept as plain text, such as "attribute" in table 65, could not be listed
// because the kind check would reject it.
TEST(ColumnTable, EveryObjectDependencyIsAReferenceColumnToItsType)
{
    // The deletes and row locks walk this table; a column missing here would leave rows
    // pointing at deleted records.
    for (const TObjectDependency &dependency : ObjectDependencyTable) {
        SCOPED_TRACE((dependency.ReferencingType + QLatin1Char('.') + dependency.Column).toStdString());
        const ZTableDecl *referencing = TableDeclByTypeCode(dependency.ReferencingType);
        ASSERT_NE(referencing, nullptr);
        const ZColumnDecl *column = FindColumnDecl(referencing->index, dependency.Column);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->kind, ZFieldKind::DataRecord);
        const ZTableDecl *referenced = TableDeclOf(column->refTable);
        ASSERT_NE(referenced, nullptr);
        EXPECT_EQ(S(referenced->typeCode), S(dependency.ReferencedType));
    }
}

TEST(ColumnTable, EveryColumnMakesAFieldWithAColumnDefinitionInEachDialect)
{
    for (const ZColumnDecl &decl : AllColumnDecls()) {
        SCOPED_TRACE((Text(TableDeclOf(decl.tableIndex)->name) + QLatin1Char('.') + Text(decl.column)).toStdString());
        for (uint8_t dialect = sqlFirebird; dialect <= sqlOracle; ++dialect) {
            // A new record, target and field are made for each column and dialect, so nothing set
            // on one field can carry over to the next.
            ZMadeField made(decl, dialect);
            ASSERT_NE(made.Field, nullptr);
            EXPECT_EQ(made.Field->Id(), decl.fieldId);
            EXPECT_EQ(S(made.Field->ColumnName()), S(ColumnNameFor(decl, dialect)));
            // A field starts out null even when its declaration has an initial value; that value
            // arrives only through LoadInitialValue.
            EXPECT_TRUE(made.Field->IsNull());
            const QString ddl = made.Field->GetColumnDdl(dialect);
            // The trailing blank belongs to the head, so a definition for "size" cannot pass with
            // a longer name that merely begins the same way. The size check below then requires
            // some text after the name, without fixing the type.
            const QString head = ZField::QuoteIdentifier(dialect, ColumnNameFor(decl, dialect)) + QLatin1Char(' ');
            EXPECT_TRUE(ddl.startsWith(head)) << ddl.toStdString();
            EXPECT_GT(ddl.size(), head.size());
        }
    }
}

// Full definitions are compared for Firebird and Oracle, which differ in type words and in
// reserved names. In these cases plain strings and the memo may be null and have no default, ukey
// is not null without a default, and the other kinds are not null with a zero-like default or, for
// a reference, '-'. Date, time and coordinate defaults fill the whole width, as '00000000' does in
// varchar(8).
TEST(ColumnTable, ColumnDefinitionsCarryLengthsDecimalsAndReservedNames)
{
    struct Case
    {
        int table;
        uint32_t id;
        const char *firebird;
        const char *oracle;
    };
    const Case cases[] = {
        {3, 0, "ukey varchar(32) not null", "ukey varchar2(32) not null"},
        {3, 1, "caption varchar(50)", "caption varchar2(50)"},
        {3, 3, "updated varchar(14) default '00000000000000' not null",
         "updated varchar2(14) default '00000000000000' not null"},
        {3, 5, "creator varchar(12)", "creator varchar2(12)"},
        {3, 112, "gruppe varchar(30)", "gruppe varchar2(30)"},
        {3, 126, "clipping varchar(43) default '0,0,0,0' not null", "clipping varchar2(43) default '0,0,0,0' not null"},
        {3, 131, "grayscale varchar(1) default '0' not null", "grayscale varchar2(1) default '0' not null"},
        {3, 141, "makedate varchar(8) default '00000000' not null", "makedate varchar2(8) default '00000000' not null"},
        {3, 142, "maketime varchar(6) default '000000' not null", "maketime varchar2(6) default '000000' not null"},
        {3, 157, "blende decimal(13,3) default 0.000 not null", "blende number(13,3) default 0.000 not null"},
        {3, 168, "pixfile varchar(43) default '0,0,0,0' not null", "pixfile varchar2(43) default '0,0,0,0' not null"},
        {3, 171, "langtext varchar(2000)", "langtext varchar2(2000)"},
        {3, 173, "film varchar(32) default '-' not null", "film varchar2(32) default '-' not null"},
        {3, 177, "isize integer default 0 not null", "isize number(10) default 0 not null"},
        {3, 182, "latitude varchar(13) default '000:00:0000:0' not null",
         "latitude varchar2(13) default '000:00:0000:0' not null"},
        {19, 102, "thumbcolor bigint default 0 not null", "thumbcolor number(38) default 0 not null"},
        {42, 106, "iadmin varchar(1) default '0' not null", "admin varchar2(1) default '0' not null"},
        {41, 102, "session varchar(32)", "isession varchar2(32)"},
        {29, 102, "iposition integer default 0 not null", "position number(10) default 0 not null"},
        {54, 102, "custtype varchar(1)", "custtype varchar2(1)"},
    };
    for (const Case &c : cases) {
        const ZColumnDecl *decl = FindColumnDecl(c.table, c.id);
        ASSERT_NE(decl, nullptr) << c.firebird;
        // The temporary lives until the end of the full expression, so its field is still valid
        // while the definition is built and copied into the std::string. The dialect is given
        // twice because both the field's column name and the type words depend on it, and the two
        // must agree.
        EXPECT_EQ(S(ZMadeField(*decl, sqlFirebird).Field->GetColumnDdl(sqlFirebird)), S(c.firebird));
        EXPECT_EQ(S(ZMadeField(*decl, sqlOracle).Field->GetColumnDdl(sqlOracle)), S(c.oracle));
    }
}

// Each initial value is loaded into a field and written out again, and the text must come back
// unchanged. That is why blendevon declares "1.000", with all three places.
TEST(ColumnTable, InitialValuesAreCanonicalStorageTexts)
{
    // A value that the kind would store differently would make a new record differ from the
    // same record read back.
    int withInitial = 0;
    for (const ZColumnDecl &decl : AllColumnDecls()) {
        ZMadeField made(decl, sqlMySql);
        LoadInitialValue(*made.Field, decl);
        // Null means that there is no initial value, and loading must then leave the field null.
        // The definition's default does not count here: an integer column may default to 0 in the
        // database while its new field is still null.
        if (decl.initial == nullptr) {
            EXPECT_TRUE(made.Field->IsNull()) << decl.column;
            continue;
        }
        ++withInitial;
        EXPECT_EQ(S(made.Field->AsStorageText()), S(decl.initial)) << decl.column;
    }
    // The fixed count shows that the comparison above really ran for 49 columns. If the initial
    // values were lost from the declarations, each column would take the null branch and pass.
    EXPECT_EQ(withInitial, 49);
}

} // namespace
