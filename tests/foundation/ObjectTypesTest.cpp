/*
 * Checks the object type table, the dependency table, the rights lookup and the record key helpers
 * that ObjectTypes.h declares. The table tests compare sample rows at fixed indexes, so adding or
 * moving a row means changing the expectations here as well. The rights tests put grants into
 * GlobalObjectTable, either directly or by running LoadRoleRights on a fake source, and then ask
 * HasRight or count the flags that are set. They share that table and the installed reader, which
 * the fixture resets before and after each test. The key tests need no shared state.
 */
#include <gtest/gtest.h>

#include "ObjectTypes.h"

#include <QSet>

namespace {

bool IsTypeCode(const QString &code)
{
    if (code.size() != 4)
        return false;
    for (const QChar c : code)
        if (!c.isDigit())
            return false;
    return true;
}

// Linear scan that returns the first match, or -1 when no entry has the code. Callers test for a
// negative result before they index the table or to prove that a code is known.
int IndexOfCode(const QString &code)
{
    for (int i = 0; i < GlobalObjectCount; ++i)
        if (GlobalObjectTable[i].Code == code)
            return i;
    return -1;
}

// Every test that touches rights starts and ends with a cleared table and no reader, so the
// global state never leaks between tests.
class ObjectRightsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearRights();
        // An empty reader means there is no session, and the two-argument HasRight then refuses
        // everything. A test that wants table answers from that form has to install its own reader
        // first.
        SetAllRightsReader({});
    }
    void TearDown() override
    {
        ClearRights();
        SetAllRightsReader({});
    }

    static void Grant(const QString &code, bool view, bool create, bool edit, bool del)
    {
        const int i = IndexOfCode(code);
        // A failed ASSERT returns from this helper only, not from the calling test. That is enough
        // to keep an index of -1 away from the writes below, and the test is still reported as
        // failed.
        ASSERT_GE(i, 0) << code.toStdString();
        GlobalObjectTable[i].RightView = view;
        GlobalObjectTable[i].RightCreate = create;
        GlobalObjectTable[i].RightEdit = edit;
        GlobalObjectTable[i].RightDelete = del;
    }

    static int GrantedRights()
    {
        int n = 0;
        // Each bool counts as 0 or 1 in the sum, so the result is the number of single rights, not
        // of entries: an entry with all four set adds 4.
        for (const TGlobalObjectData &e : GlobalObjectTable)
            n += e.RightView + e.RightCreate + e.RightEdit + e.RightDelete;
        return n;
    }
};

// A catalogue with one user and one role that also notes what it was asked. Tests can therefore
// check the arguments LoadRoleRights passed on and whether it reached the second query at all.
class FakeRightsSource : public ZRoleRightsSource
{
public:
    QString UserShortSign; // the only user the catalogue knows
    QString RoleKey;
    QList<ZRoleRight> Rows;
    QString AskedUser;
    QString AskedRole;
    int RightsQueries = 0;

    bool FindUserRole(const QString &userShortSign, QString &roleKey) override
    {
        AskedUser = userShortSign;
        // For any other user roleKey stays untouched, and false is the only sign that nothing was
        // found.
        if (userShortSign != UserShortSign)
            return false;
        roleKey = RoleKey;
        return true;
    }
    QList<ZRoleRight> RoleRights(const QString &roleKey) override
    {
        // The same rows come back whatever key is passed, so a wrong key shows up only when a test
        // compares AskedRole.
        AskedRole = roleKey;
        ++RightsQueries;
        return Rows;
    }
};

} // namespace

// A row left out of the initialiser list would silently be an empty entry at the end, so the
// count alone proves nothing: every entry must carry a real code.
TEST(ObjectTypeTable, EveryEntryHasAUniqueFourDigitCode)
{
    ASSERT_EQ(GlobalObjectTable.size(), 78u);
    QSet<QString> seen;
    for (const TGlobalObjectData &e : GlobalObjectTable) {
        EXPECT_TRUE(IsTypeCode(e.Code)) << e.Code.toStdString();
        EXPECT_FALSE(seen.contains(e.Code)) << "duplicate " << e.Code.toStdString();
        seen.insert(e.Code);
    }
}

TEST(ObjectTypeTable, RowsSitWhereTheyBelongWithTheirTextsAndFlags)
{
    struct Row
    {
        const char *name;
        int index;
        TGlobalObjectData expected;
    };
    // The samples run from the first entry to the last, index 77 of 78. A row inserted in the
    // middle shifts all later ones, so the first failing name narrows down where it went in.
    // RightsApply is not compared here; the last test of the table covers it.
    const Row rows[] = {
        {"first attributes", 0, {QStringLiteral("0049"), 763, 764, 765, false, true, false, false, false}},
        {"baths", 7, {QStringLiteral("0420"), 282, 292, 280, false, false, true, true, true}},
        {"pictures", 9, {QStringLiteral("1000"), 0, 293, 62, false, false, true, true, false}},
        {"record base", 19, {QStringLiteral("0012"), 0, 0, 0, false, false, false, false, false}},
        {"export definitions", 27, {QStringLiteral("1005"), 199, 80, 9, true, false, true, true, true}},
        {"gallery objects", 39, {QStringLiteral("0045"), 684, 685, 685, true, false, true, true, false}},
        {"gallery includes", 41, {QStringLiteral("0047"), 693, 0, 0, false, false, false, false, false}},
        {"geo objects set every flag", 45, {QStringLiteral("0037"), 590, 591, 592, true, true, true, true, true}},
        {"user queries copy only", 75, {QStringLiteral("0011"), 342, 343, 344, false, false, false, false, true}},
        {"volumes last", 77, {QStringLiteral("2100"), 223, 224, 221, false, false, true, true, false}},
    };
    for (const Row &r : rows) {
        // All rows fail at the same source lines, so the name in the trace is what tells them
        // apart.
        SCOPED_TRACE(r.name);
        const TGlobalObjectData &e = GlobalObjectTable[r.index];
        EXPECT_EQ(e.Code, r.expected.Code);
        EXPECT_EQ(e.NameText, r.expected.NameText);
        EXPECT_EQ(e.TypeText, r.expected.TypeText);
        EXPECT_EQ(e.ListText, r.expected.ListText);
        EXPECT_EQ(e.AcceptsDrop, r.expected.AcceptsDrop);
        EXPECT_EQ(e.NoBrowserRefresh, r.expected.NoBrowserRefresh);
        EXPECT_EQ(e.UserColumns, r.expected.UserColumns);
        EXPECT_EQ(e.Attributes, r.expected.Attributes);
        EXPECT_EQ(e.CanCopy, r.expected.CanCopy);
    }
}

TEST(ObjectDependencyTable, EveryReferenceIsUniqueAndNamesKnownTypes)
{
    ASSERT_EQ(ObjectDependencyTable.size(), 60u);
    QSet<QString> seen;
    for (const TObjectDependency &d : ObjectDependencyTable) {
        // The column has to be part of the key because one pair of types can be linked more than
        // once: 0400 is referenced by 1000 through both kamera and objektiv.
        const QString what = d.ReferencedType + ' ' + d.ReferencingType + ' ' + d.Column;
        EXPECT_GE(IndexOfCode(d.ReferencedType), 0) << what.toStdString();
        EXPECT_GE(IndexOfCode(d.ReferencingType), 0) << what.toStdString();
        EXPECT_FALSE(d.Column.isEmpty()) << what.toStdString();
        EXPECT_FALSE(seen.contains(what)) << "duplicate " << what.toStdString();
        seen.insert(what);
    }
}

TEST(ObjectDependencyTable, RowsSitWhereTheyBelong)
{
    struct Row
    {
        int index;
        const char *referenced;
        const char *referencing;
        const char *column;
    };
    // Index 59 is the last of the 60 rows. The rows at 56 and 59 show that a type may refer to
    // itself.
    const Row rows[] = {
        {0, "0420", "0010", "bad"},
        {8, "0102", "0420", "filmtyp"},
        {35, "0500", "1000", "copyright"},
        {56, "1003", "1003", "themengruppe"},
        {59, "2100", "2100", "basevolume"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.index);
        const TObjectDependency &d = ObjectDependencyTable[r.index];
        EXPECT_EQ(d.ReferencedType, QLatin1String(r.referenced));
        EXPECT_EQ(d.ReferencingType, QLatin1String(r.referencing));
        EXPECT_EQ(d.Column, QLatin1String(r.column));
    }
}

TEST(ObjectDependencyTable, DeletingAHardwareRowFollowsAllSixReferences)
{
    QStringList columns;
    for (const TObjectDependency &d : ObjectDependencyTable)
        if (d.ReferencedType == QLatin1String("0400"))
            columns << d.ReferencingType + '.' + d.Column;
    // The list comparison includes the order, so moving these rows among themselves in the table
    // fails here even when all six are still present.
    EXPECT_EQ(columns, QStringList({"0420.fotopapier", "1000.kamera", "1000.objektiv",
                                    "0005.hardware", "0100.kamera", "0430.fotopapier"}));
}

TEST(GetObjectTypeData, KnownCodeCopiesItsEntry)
{
    TGlobalObjectData data;
    GetObjectTypeData(QStringLiteral("0100"), data);
    EXPECT_EQ(data.Code, QLatin1String("0100"));
    EXPECT_EQ(data.NameText, 201);
    EXPECT_EQ(data.TypeText, 295);
    EXPECT_EQ(data.ListText, 11);
    EXPECT_TRUE(data.AcceptsDrop);
    EXPECT_FALSE(data.NoBrowserRefresh);
    EXPECT_TRUE(data.CanCopy);
}

TEST(GetObjectTypeData, UnknownCodeLeavesTheRecordAsItWas)
{
    TGlobalObjectData empty;
    GetObjectTypeData(QStringLiteral("4711"), empty);
    EXPECT_TRUE(empty.Code.isEmpty());
    EXPECT_EQ(empty.NameText, 0);
    EXPECT_EQ(empty.TypeText, 0);
    EXPECT_EQ(empty.ListText, 0);
    EXPECT_FALSE(empty.AcceptsDrop || empty.NoBrowserRefresh || empty.UserColumns
                 || empty.Attributes || empty.CanCopy);

    // A record that already holds another type's data keeps it.
    TGlobalObjectData film;
    GetObjectTypeData(QStringLiteral("0100"), film);
    // A null string is just another unknown code: table codes have four digits, so it matches no
    // entry. Callers that reuse a record therefore can't tell a miss from a hit by looking at
    // whether it is filled.
    GetObjectTypeData(QString(), film);
    EXPECT_EQ(film.Code, QLatin1String("0100"));
    EXPECT_EQ(film.NameText, 201);
}

TEST_F(ObjectRightsTest, AnswersFromTheTableWithItsFallBacks)
{
    Grant(QStringLiteral("1000"), true, false, true, false);
    Grant(QStringLiteral("0044"), true, true, false, false);
    // The part type's own entry must be ignored in favour of the gallery's.
    Grant(QStringLiteral("0047"), false, false, true, true);

    struct Case
    {
        const char *name;
        const char *code;
        int level;
        bool allRights;
        bool expected;
    };
    // Levels 0 to 3 ask for view, create, edit and delete, and any other level is refused. Codes
    // 0045 to 0048 are answered from the entry of 0044: 0047 at level 2 is false because 0044
    // lacks edit, although 0047's own entry has it. The all-rights flag wins before the code
    // matters, so even an unknown or empty code passes.
    const Case cases[] = {
        {"view granted", "1000", 0, false, true},
        {"create not granted", "1000", 1, false, false},
        {"edit granted", "1000", 2, false, true},
        {"delete not granted", "1000", 3, false, false},
        {"level below range", "1000", -1, false, false},
        {"level above range", "1000", 4, false, false},
        {"type without rights", "0100", 0, false, false},
        {"unknown code", "4711", 0, false, false},
        {"gallery object as gallery", "0045", 1, false, true},
        {"gallery picture as gallery", "0046", 0, false, true},
        {"gallery include as gallery, view", "0047", 0, false, true},
        {"gallery include as gallery, edit", "0047", 2, false, false},
        {"gallery variable as gallery", "0048", 3, false, false},
        {"all rights, type without rights", "0100", 3, true, true},
        {"all rights, unknown code", "4711", 2, true, true},
        {"all rights, empty code", "", 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasRight(QString::fromLatin1(c.code), c.level, c.allRights), c.expected);
    }
}

TEST_F(ObjectRightsTest, ReadsTheSessionFlagThroughTheInstalledReader)
{
    // Without a session nobody holds a right, not even one left granted in the table: the old
    // default of "all rights" let any code path that ran before login or after close do anything.
    EXPECT_FALSE(HasRight(QStringLiteral("1000"), 3));
    Grant(QStringLiteral("0100"), true, true, true, true);
    EXPECT_FALSE(HasRight(QStringLiteral("0100"), 0));
    // Taken back so that the later checks on 0100 depend on the session flag alone.
    Grant(QStringLiteral("0100"), false, false, false, false);

    bool allRights = false;
    // The flag is captured by reference, so changing it below takes effect without installing the
    // reader again, which shows that HasRight asks anew on each call. The reader must not be
    // called once this local is gone; TearDown removes it.
    SetAllRightsReader([&allRights] { return allRights; });
    EXPECT_FALSE(HasRight(QStringLiteral("1000"), 3));
    Grant(QStringLiteral("1000"), false, false, false, true);
    EXPECT_TRUE(HasRight(QStringLiteral("1000"), 3));
    EXPECT_FALSE(HasRight(QStringLiteral("0100"), 0));
    allRights = true;
    EXPECT_TRUE(HasRight(QStringLiteral("0100"), 0));
}

TEST_F(ObjectRightsTest, ClearRightsClearsEveryEntry)
{
    // Starting with every flag set means an entry that ClearRights skipped would show in the
    // count.
    for (TGlobalObjectData &e : GlobalObjectTable)
        e.RightView = e.RightCreate = e.RightEdit = e.RightDelete = true;
    ClearRights();
    EXPECT_EQ(GrantedRights(), 0);
}

TEST_F(ObjectRightsTest, LoadRoleRightsSetsTheRoleRowsAndNothingElse)
{
    Grant(QStringLiteral("0100"), true, true, true, true); // left over from an earlier login

    FakeRightsSource source;
    source.UserShortSign = QStringLiteral("MUE");
    source.RoleKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    // The flags follow the code in the order view, create, edit, delete. 1000 gets two rights and
    // 0044 gets two, which makes the 4 expected at the end. Storing the unknown 4711 would add
    // four more, and so would keeping the old grants of 0100.
    source.Rows = {{QStringLiteral("1000"), true, false, true, false},
                   {QStringLiteral("4711"), true, true, true, true},
                   {QStringLiteral("0044"), false, true, false, true}};
    LoadRoleRights(source, QStringLiteral("MUE"));

    EXPECT_EQ(source.AskedUser, QLatin1String("MUE"));
    EXPECT_EQ(source.AskedRole, source.RoleKey);
    EXPECT_TRUE(HasRight(QStringLiteral("1000"), 0, false));
    EXPECT_FALSE(HasRight(QStringLiteral("1000"), 1, false));
    EXPECT_TRUE(HasRight(QStringLiteral("1000"), 2, false));
    EXPECT_FALSE(HasRight(QStringLiteral("1000"), 3, false));
    // 0048 has no row of its own in the role; the answer comes from the create right loaded for
    // 0044.
    EXPECT_TRUE(HasRight(QStringLiteral("0048"), 1, false));
    EXPECT_TRUE(HasRight(QStringLiteral("0044"), 3, false));
    EXPECT_FALSE(HasRight(QStringLiteral("0100"), 0, false));
    EXPECT_EQ(GrantedRights(), 4); // the unknown code granted nothing
}

TEST_F(ObjectRightsTest, RoleWithoutRowsHasNoRightButAllRightsStillPass)
{
    Grant(QStringLiteral("1000"), true, true, true, true);
    FakeRightsSource source;
    source.UserShortSign = QStringLiteral("GAST");
    source.RoleKey = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");
    // With no rows to apply, the only visible effect of the load is that the earlier grants on
    // 1000 are gone.
    LoadRoleRights(source, QStringLiteral("GAST"));

    EXPECT_EQ(GrantedRights(), 0);
    EXPECT_FALSE(HasRight(QStringLiteral("1000"), 0, false));
    EXPECT_TRUE(HasRight(QStringLiteral("1000"), 0, true));
}

TEST_F(ObjectRightsTest, UnknownUserKeepsNoRightsAndNoRoleIsRead)
{
    Grant(QStringLiteral("1000"), true, true, true, true);
    FakeRightsSource source;
    source.UserShortSign = QStringLiteral("MUE");
    // Filled on purpose: if the rows were read despite the failed user lookup, they would set four
    // rights and the count below would not be 0.
    source.Rows = {{QStringLiteral("1000"), true, true, true, true}};
    LoadRoleRights(source, QStringLiteral("XYZ"));

    EXPECT_EQ(source.RightsQueries, 0);
    // A failed lookup must still clear the table, otherwise the rights of the previous user would
    // stay in force.
    EXPECT_EQ(GrantedRights(), 0);
}

TEST(RecordKey, IsRecordKeyAcceptsOnlyThirtyTwoUpperCaseHexDigits)
{
    struct Case
    {
        const char *name;
        const char *text;
        bool expected;
    };
    // The braces and blank cases are exactly 32 characters long, so they pass a length check and
    // only the test of each character can reject them. The lower-case f and the G stand in the
    // last position, which proves that the check runs to the end.
    const Case cases[] = {
        {"upper-case key", "0123456789ABCDEF0123456789ABCDEF", true},
        {"all zeros", "00000000000000000000000000000000", true},
        {"lower-case digits", "0123456789abcdef0123456789abcdef", false},
        {"one lower-case digit", "0123456789ABCDEF0123456789ABCDEf", false},
        {"with dashes", "01234567-89AB-CDEF-0123-456789ABCDEF", false},
        {"with braces", "{0123456789ABCDEF0123456789ABCD}", false},
        {"31 digits", "0123456789ABCDEF0123456789ABCDE", false},
        {"33 digits", "0123456789ABCDEF0123456789ABCDEF0", false},
        {"letter after F", "0123456789ABCDEF0123456789ABCDEG", false},
        {"blank inside", "0123456789ABCDEF 123456789ABCDEF", false},
        {"no-reference mark", "-", false},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsRecordKey(QString::fromLatin1(c.text)), c.expected);
    }
    // Full-width digits are digits to Unicode but not to a record key.
    EXPECT_FALSE(IsRecordKey(QString(32, QChar(0xFF10))));
}

TEST(RecordKey, NewRecordKeysAreValidDistinctAndInGuidDigitOrder)
{
    QSet<QString> keys;
    for (int i = 0; i < 1000; ++i) {
        QString key;
        NewRecordKey(key);
        // Must stop the test on failure, because reading positions 12 and 16 below needs a key of
        // full length.
        ASSERT_TRUE(IsRecordKey(key)) << key.toStdString();
        // Version 4 and the RFC variant sit where the braced form puts them: a shuffled or
        // truncated group would move them.
        EXPECT_EQ(key.at(12), QLatin1Char('4')) << key.toStdString();
        // The groups before the variant digit have 8, 4 and 4 digits, which puts it at index 16,
        // just as 8 and 4 put the version at 12. The top two bits of the variant are 1 and 0,
        // which leaves 8, 9, A or B.
        EXPECT_TRUE(QStringLiteral("89AB").contains(key.at(16))) << key.toStdString();
        keys.insert(key);
    }
    // The set drops repeats, so a size below 1000 means that a key came up twice.
    EXPECT_EQ(keys.size(), 1000);
    EXPECT_TRUE(IsRecordKey(NewRecordKey()));
}

// The role dialog offers exactly these kinds; administration rows and child rows are none of them.
TEST(ObjectTypeTable, RightsApplyToTheKindsUsersWorkWithButNotToTheAdministrationsOwn)
{
    struct Row
    {
        const char *Code;
        bool Rights;
    };
    const Row rows[] = {
        {"1000", true},  {"0100", true},  {"2100", true},  {"0057", true},  {"0420", true},
        {"0011", true},  {"0017", false}, {"0019", false}, {"0020", false}, {"8888", false},
        {"0009", false}, {"0010", false}, {"0045", false}, {"0040", false},
    };
    for (const Row &r : rows) {
        // A new record for each row is needed because an unknown code leaves the record alone: a
        // reused one would still hold the previous row's flag and could hide a mistyped code.
        TGlobalObjectData data;
        GetObjectTypeData(QString::fromLatin1(r.Code), data);
        EXPECT_EQ(data.RightsApply, r.Rights) << r.Code;
    }
    // Each kind a right can name is offered by a name.
    for (const TGlobalObjectData &e : GlobalObjectTable) {
        // The rule runs one way only. 0012 has a TypeText of 0 and so may not carry rights, while
        // 0045 has text 685 and still carries none.
        if (e.RightsApply) {
            EXPECT_NE(e.TypeText, 0) << e.Code.toStdString();
        }
    }
}
