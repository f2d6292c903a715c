/*
 * Checks the lookup tables behind the commands, the node kinds of the tree and the IPTC items.
 * Commands and node kinds are turned from value to name and back, so a name that has slipped
 * against its value shows up. Command names are looked up with their prefix, node kinds without
 * it. The tests share no state and can run in any order.
 */
#include <QSet>
#include <gtest/gtest.h>

#include "window/Defs.h"

namespace {

// The menu definition names commands by these value names and the file format depends on
// their order, so a shifted entry would bind menu items to the wrong command.
TEST(DefsTest, CommandNamesFollowTheValueOrder)
{
    struct Row
    {
        ZAppAction Action;
        int Value;
        const char *Name;
    };
    // Fixed points spread over the value range. An entry added between 21 and 58 leaves
    // actViewInMap right but moves actInsertFilm to 59, so the first failing row shows roughly
    // where the shift began.
    const Row rows[] = {
        {actNone, 0, "actNone"},
        {actQuit, 1, "actQuit"},
        {actImageProperties, 6, "actImageProperties"},
        {actViewInMap, 21, "actViewInMap"},
        {actInsertFilm, 58, "actInsertFilm"},
        {actInsertGallery, 90, "actInsertGallery"},
        {actOrvenaInfo, 117, "actOrvenaInfo"},
        {actFixToolbars, 136, "actFixToolbars"},
        {actLockings, 143, "actLockings"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(static_cast<int>(row.Action), row.Value) << row.Name;
        EXPECT_EQ(AppActionName(row.Action), QString::fromLatin1(row.Name));
    }
    QSet<QString> names;
    for (int i = 0; i < AppActionCount; ++i) {
        const QString name = AppActionName(static_cast<ZAppAction>(i));
        ASSERT_TRUE(name.startsWith(QLatin1String("act"))) << i;
        // Lower case, because the lookup ignores case: two names differing only in capitals would
        // fall together and make the set smaller than the number of commands.
        names.insert(name.toLower());
        EXPECT_EQ(AppActionByName(name), i) << name.toStdString();
    }
    EXPECT_EQ(names.size(), AppActionCount) << "names differ even without regard to case";
}

TEST(DefsTest, CommandLookupIgnoresCaseAndKnowsNoOtherNames)
{
    struct Row
    {
        const char *Name;
        int Expected;
    };
    const Row rows[] = {
        {"actimageproperties", actImageProperties},
        {"ACTQUIT", actQuit},
        {"actNone", actNone},
        {"ImageProperties", -1}, // the prefix belongs to the name
        {"actImageProperty", -1},
        {"", -1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(AppActionByName(QString::fromLatin1(row.Name)), row.Expected) << row.Name;
}

TEST(DefsTest, EveryCommandCarriesOneOfTheTwelveCategories)
{
    struct Row
    {
        const char *Category;
        int Count;
    };
    // The counts add up to 143, the value of actLockings, since the loop starts at 1 and leaves
    // out actNone, which has no category. A new command therefore needs its category's count
    // raised here.
    const Row rows[] = {
        {"Anwendung", 5}, {"Bearbeiten", 24}, {"Ansicht", 18}, {"Dateiablage", 7},
        {"Administration", 14}, {"Extras", 4}, {"Browser", 7}, {"Suchen", 11},
        {"Einfügen", 33}, {"Datenbank", 15}, {"Hilfe", 4}, {"Explorer", 1},
    };
    QHash<QString, int> counts;
    for (int i = 1; i < AppActionCount; ++i)
        ++counts[AppActionCategory(static_cast<ZAppAction>(i))];
    EXPECT_EQ(counts.size(), 12);
    for (const Row &row : rows)
        EXPECT_EQ(counts.value(QString::fromUtf8(row.Category)), row.Count) << row.Category;
    EXPECT_TRUE(AppActionCategory(actNone).isEmpty());
    EXPECT_EQ(AppActionCategory(actExplorerRefresh), QStringLiteral("Explorer"));
    EXPECT_EQ(AppActionCategory(actCopyFilesTo), QStringLiteral("Datenbank"));
}

TEST(DefsTest, NodeKindsAreFoundByTheirNamesWithoutPrefix)
{
    struct Row
    {
        const char *Name;
        int Expected;
    };
    const Row rows[] = {
        {"Film", niFilm},
        {"film", niFilm},
        {"Userdata", niUserdata},
        {"UserDatas", niUserDatas}, // one letter apart, and a kind of its own
        {"Volume", niVolume},
        {"None", niNone},
        {"niFilm", -1},
        {"Nothing", -1},
        {"", -1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(NodeIdByName(QString::fromLatin1(row.Name)), row.Expected) << row.Name;
    for (int i = 0; i < NodeIdCount; ++i) {
        const QString name = NodeIdName(static_cast<ZNodeId>(i));
        ASSERT_TRUE(name.startsWith(QLatin1String("ni"))) << i;
        // mid(2) cuts off the prefix, so niFilm is looked up as Film. The prefixed form has to
        // fail, as the row with niFilm shows.
        EXPECT_EQ(NodeIdByName(name.mid(2)), i) << name.toStdString();
    }
    EXPECT_EQ(NodeIdName(niGalleryObject), QStringLiteral("niGalleryObject"));
}

TEST(DefsTest, IptcDatasetsAreUnique)
{
    QSet<QString> keys;
    QSet<int> datasets;
    for (const ZIPTCItem &item : IPTCItemTable) {
        keys.insert(QString::fromLatin1(item.Key));
        // Joins both numbers into one key: record 2 with data set 5 becomes 2005. This stays
        // unique because IPTC data set numbers are below 1000.
        datasets.insert(item.RecordNo * 1000 + item.DataSetNo);
    }
    EXPECT_EQ(keys.size(), IPTCItemCount);
    EXPECT_EQ(datasets.size(), IPTCItemCount);
    EXPECT_STREQ(IPTCItemTable.front().Key, "ObjectName");
    EXPECT_EQ(IPTCItemTable.back().RecordNo, 8);
}

} // namespace
