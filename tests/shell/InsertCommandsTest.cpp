// The insert commands against a real catalogue: which references the focused explorer node
// pre-fills, and which commands refuse without their parent.
#include "CatalogueFixture.h"
#include "framework/Eigenschaften.h"
#include "GloVar.h"
#include "window/Actions.h"
#include "window/InsertCommands.h"
#include "Language.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "records/ColumnTable.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

// Each test gets its own Firebird catalogue filled with a small web of related rows, whose keys
// are kept under short names. PrepareInsert is then called with a command and an optional focused
// key, and its result is read back as either a record with reference fields or an error text
// number. The first test traces chosen pairs of command and focus, the second walks the action
// range without a focus, and the third goes through RunInsertCommand to see the message and the
// untouched table. The global DataBase has to point at the fixture's catalogue while they run.
class InsertCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallPropertyDialogs();
        FDb = OpenFirebirdCatalogue(QStringLiteral("insert"));
        ASSERT_NE(FDb, nullptr);
        // The global only borrows the catalogue; FDb keeps the ownership.
        DataBase = FDb.get();
        // Parents are added before the rows that refer to them, since a child stores its parent's
        // key in the callback. The number is the type code of the table, the same one GetTable
        // takes.
        FKeys["topicgroup"] = AddCaptionedRow(*FDb, 16, QStringLiteral("Reisen"));
        FKeys["persongroup"] = AddCaptionedRow(*FDb, 10, QStringLiteral("Familie"));
        FKeys["person"] = AddCaptionedRow(*FDb, 11, QStringLiteral("Ute"));
        FKeys["objectkind"] = AddCaptionedRow(*FDb, 13, QStringLiteral("Fahrzeug"));
        FKeys["species"] = AddCaptionedRow(*FDb, 8, QStringLiteral("Katze"));
        FKeys["filmkind"] = AddCaptionedRow(*FDb, 5, QStringLiteral("Dia"));
        FKeys["maker"] = AddCaptionedRow(*FDb, 14, QStringLiteral("Werk"));
        FKeys["hardwaretype"] = AddCaptionedRow(*FDb, 18, QStringLiteral("Kamera"));
        FKeys["location"] = AddCaptionedRow(*FDb, 22, QStringLiteral("Keller"));
        const QString location = FKeys["location"];
        // The place carries its location in field 101. The slide tray case relies on this link:
        // focusing the place alone must yield both keys.
        FKeys["place"] = AddCaptionedRow(*FDb, 23, QStringLiteral("Regal 2"),
                                         [&](ZDataRecord &r) { r.FieldByID(101)->SetAsString(location); });
        FKeys["country"] = AddCaptionedRow(*FDb, 24, QStringLiteral("Norwegen"));
        const QString country = FKeys["country"];
        FKeys["region"] = AddCaptionedRow(*FDb, 25, QStringLiteral("Nordland"),
                                          [&](ZDataRecord &r) { r.FieldByID(101)->SetAsString(country); });
        const QString region = FKeys["region"];
        // A town holds its country in 101 and its region in 102, and the region holds the same
        // country, so the three rows agree with each other.
        FKeys["town"] = AddCaptionedRow(*FDb, 26, QStringLiteral("Bodø"), [&](ZDataRecord &r) {
            r.FieldByID(101)->SetAsString(country);
            r.FieldByID(102)->SetAsString(region);
        });
    }
    // Runs before the fixture's members are destroyed, so the global never points at a deleted
    // catalogue.
    void TearDown() override { DataBase = nullptr; }

    std::unique_ptr<ZDataBase> FDb;
    std::map<std::string, QString> FKeys;
};

struct PrefillCase
{
    const char *Name;
    ZAppAction Command;
    const char *Focused; // fixture row, "" for a key of no table, nullptr for no focused node
    // Expected references: field and the fixture row whose key it holds ("" for empty).
    std::vector<std::pair<uint32_t, const char *>> Fields;
    // 0 means a record is expected; any other value is the number of the language text the refusal
    // must report, and Fields is then not looked at.
    int ErrorText = 0;
};

TEST_F(InsertCommandsTest, FocusedNodePrefillsTheNewRecordOrRefusesIt)
{
    // Some references are derived from the focused row, not equal to it: "town in region" focuses
    // the region, which goes into 102, while 101 gets the country read from that region's own row.
    // A missing focus and an unsuitable one can differ too: a geo object without a focus is made
    // with three unset references, but with a person focused it is refused with 595.
    const PrefillCase cases[] = {
        {"topic in group", actInsertTopic, "topicgroup", {{101, "topicgroup"}}},
        {"topic group under group", actInsertTopicGroup, "topicgroup", {{101, "topicgroup"}}},
        {"topic with a person focused", actInsertTopic, "person", {{101, ""}}},
        {"person in group", actInsertPerson, "persongroup", {{103, "persongroup"}}},
        {"person with a person focused", actInsertPerson, "person", {{103, ""}}},
        {"object of kind", actInsertObject, "objectkind", {{101, "objectkind"}, {102, ""}}},
        {"object of owner", actInsertObject, "person", {{101, ""}, {102, "person"}}},
        {"animal of species", actInsertAnimal, "species", {{101, "species"}, {102, ""}}},
        {"animal of owner", actInsertAnimal, "person", {{101, ""}, {102, "person"}}},
        {"film type of kind", actInsertFilmType, "filmkind", {{102, "filmkind"}, {101, ""}}},
        {"film type of maker", actInsertFilmType, "maker", {{102, ""}, {101, "maker"}}},
        {"hardware of owner", actInsertHardware, "person", {{101, "person"}, {104, ""}, {103, ""}}},
        {"hardware of maker", actInsertHardware, "maker", {{101, ""}, {104, "maker"}, {103, ""}}},
        {"hardware of type", actInsertHardware, "hardwaretype", {{101, ""}, {104, ""}, {103, "hardwaretype"}}},
        {"slide tray of maker", actInsertSlideTray, "maker", {{104, "maker"}, {106, ""}, {107, ""}}},
        {"slide tray in location", actInsertSlideTray, "location", {{104, ""}, {106, "location"}, {107, ""}}},
        {"slide tray in place", actInsertSlideTray, "place", {{104, ""}, {106, "location"}, {107, "place"}}},
        {"slide tray, nothing focused", actInsertSlideTray, nullptr, {{104, ""}, {106, ""}, {107, ""}}},
        {"storage place in location", actInsertStoragePlace, "location", {{101, "location"}}},
        {"storage place, nothing focused", actInsertStoragePlace, nullptr, {}, 3},
        {"storage place, person focused", actInsertStoragePlace, "person", {}, 3},
        {"region in country", actInsertRegion, "country", {{101, "country"}}},
        {"region, nothing focused", actInsertRegion, nullptr, {}, 5},
        {"town in region", actInsertTown, "region", {{102, "region"}, {101, "country"}}},
        {"town, country focused", actInsertTown, "country", {}, 4},
        {"town, nothing focused", actInsertTown, nullptr, {}, 4},
        {"town, key of no table", actInsertTown, "", {}, 4},
        {"geo object in country", actInsertGeoObject, "country", {{102, "country"}, {103, ""}, {104, ""}}},
        {"geo object in region", actInsertGeoObject, "region", {{102, ""}, {103, "region"}, {104, ""}}},
        {"geo object in town", actInsertGeoObject, "town", {{102, ""}, {103, ""}, {104, "town"}}},
        {"geo object, nothing focused", actInsertGeoObject, nullptr, {{102, ""}, {103, ""}, {104, ""}}},
        {"geo object, person focused", actInsertGeoObject, "person", {}, 595},
    };
    for (const PrefillCase &c : cases) {
        SCOPED_TRACE(c.Name);
        std::optional<QString> focused;
        // Three states come out of one pointer: nullptr leaves the optional empty, "" gives a
        // fresh key that no row has, and a name gives that row's key. A misspelt name throws in
        // at() instead of quietly adding an empty key.
        if (c.Focused)
            focused = *c.Focused ? FKeys.at(c.Focused) : NewRecordKey();
        ZPreparedInsert prepared = PrepareInsert(c.Command, focused);
        EXPECT_EQ(prepared.ErrorText, c.ErrorText);
        // A refusal must not hand out a half-filled record along with its error number.
        if (c.ErrorText != 0) {
            EXPECT_EQ(prepared.Record, nullptr);
            continue;
        }
        ASSERT_NE(prepared.Record, nullptr);
        EXPECT_EQ(prepared.Record->GetTypeCode(), InsertActionTypeCode(c.Command));
        // Just the listed fields are compared, so a case says nothing about the record's other
        // references. Those expected to stay unset must be listed with "".
        for (const auto &[field, row] : c.Fields) {
            ASSERT_NE(prepared.Record->FieldByID(field), nullptr) << field;
            // An unset reference of a new record reads "-".
            EXPECT_EQ(prepared.Record->FieldByID(field)->AsString(), *row ? FKeys.at(row) : QStringLiteral("-")) << field;
        }
    }
}

TEST_F(InsertCommandsTest, EveryInsertCommandMakesARecordOfItsTable)
{
    int commands = 0;
    // Starts at 1, so the action with value 0 is not tried.
    for (int i = 1; i < AppActionCount; ++i) {
        const auto command = static_cast<ZAppAction>(i);
        const QString code = InsertActionTypeCode(command);
        ZPreparedInsert prepared = PrepareInsert(command, std::nullopt);
        // An empty type code marks an action that inserts nothing; PrepareInsert must give no
        // record for it.
        if (code.isEmpty()) {
            EXPECT_EQ(prepared.Record, nullptr) << AppActionName(command).toStdString();
            continue;
        }
        // Counted before the refusal check below, so commands that need a parent, such as the
        // region with error 5, are part of the total as well.
        ++commands;
        SCOPED_TRACE(AppActionName(command).toStdString());
        if (prepared.ErrorText != 0)
            continue;
        ASSERT_NE(prepared.Record, nullptr);
        EXPECT_EQ(prepared.Record->GetTypeCode(), code);
    }
    // Keeps the loop from passing emptily if the type codes were lost. Adding or removing an
    // insert command changes this number.
    EXPECT_EQ(commands, 33);
}

TEST_F(InsertCommandsTest, RefusedInsertShowsItsTextAndWritesNothing)
{
    ZShippedTexts texts;
    ZScriptedPrompter prompter;
    // Taken after the fixture has added its own region, so the later comparison is against this
    // count and not against zero.
    const int regions = FDb->GetTable(25)->CountAll();
    // A person is no country, so this also covers a wrong focus for the region command, which the
    // table of cases above tries only with a country and with nothing.
    RunInsertCommand(actInsertRegion, FKeys.at("person"));
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages().front().Kind, ZMessageKind::Error);
    EXPECT_EQ(prompter.Messages().front().Text, GetLangText(5));
    // Without this, the comparison above would also hold if both texts were empty because the
    // language text was not found.
    EXPECT_FALSE(GetLangText(5).isEmpty());
    EXPECT_EQ(FDb->GetTable(25)->CountAll(), regions);
}

} // namespace
