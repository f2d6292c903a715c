// The assignment nodes of the shipped explorer definition list their pictures through a join on
// the assignment's rows, so the engine starts from the assignment's index. The selects they
// replace (`ukey in (select ...)`) are kept here: on a generated catalogue where pictures carry
// several members of one group, each node's select must find the same pictures, each once.
#include "ExplorerTestSupport.h"
#include "entities/ExplorerLink.h"

#include <QMap>

namespace explorer_join_select_test {

using R = ZCatalogueRows;

// The definition's former selects, in the order of its <images> elements.
const char *const kFormerSelects[] = {
    "select * from bilder where ukey in (select bild from bildpersonen where person = '${key}')",
    "select * from bilder where ukey in (select bp.bild from bildpersonen bp, personen p where bp.person = p.ukey and "
    "p.personengruppe = '${key}')",
    "select * from bilder where ukey in (select bild from bildpersonen where person = '${key}')",
    "select * from bilder where ukey in (select bild from bildtiere where tier = '${key}')",
    "select * from bilder where ukey in (select bt.bild from bildtiere bt, tiere t where bt.tier = t.ukey and t.gattung = '${key}')",
    "select * from bilder where ukey in (select bild from bildtiere where tier = '${key}')",
    "select * from bilder where ukey in (select bild from bildobjekte where objekt = '${key}')",
    "select * from bilder where ukey in (select bo.bild from bildobjekte bo, objekte o where bo.objekt = o.ukey and "
    "o.objektart = '${key}')",
    "select * from bilder where ukey in (select bild from bildobjekte where objekt = '${key}')",
    "select * from bilder where ukey in (select bild from bildthemen where thema = '${key}')",
    "select * from bilder where ukey in (select bt.bild from bildthemen bt, themen t where bt.thema = t.ukey and "
    "t.themengruppe = '${key}')",
    "select * from bilder where ukey in (select bild from bildthemen where thema = '${key}')",
    "select * from bilder where ukey in (select bild from favbilder where favorit = '${key}')",
    "select * from bilder where ukey in (select bild from exportdefentries where exportdef = '${key}')",
    "select * from bilder where ukey in (select bild from exportdefentries where exportdef = '${key}')",
};

// Walks the tree depth first and tests an element before its own children, so the texts come out
// in document order. The test pairs them by index with kFormerSelects, so a new or moved node in
// the definition needs the same change in that array.
void CollectJoinSelects(ZXmlNode element, QStringList &found)
{
    for (ZXmlNode child = FirstChildElement(element); child; child = NextElement(child)) {
        if (GetNodeName(child) == "images" && GetAttribute(child, "func") == "sql") {
            // The join is recognised by its literal text, spaces and aliases included. A select
            // that spells it differently is passed over without a message here and shows up later
            // as a wrong count.
            const QString text = QString::fromUtf8(GetNodeText(child)).trimmed();
            if (text.contains(QStringLiteral(" x on (x.bild = b.ukey)")))
                found.append(text);
        }
        CollectJoinSelects(child, found);
    }
}

// Runs once per backend named at the end of the file. The catalogue is generated anew for each
// test, and Keys collects the values with which the selects are then compared.
class ExplorerJoinSelectTest : public ExplorerBackendTest
{
protected:
    void SetUp() override
    {
        ExplorerBackendTest::SetUp();
        // A skip or a failed assertion in the base SetUp leaves just that function, so it has to
        // be asked for here. Without the check Generate would go on to write into a catalogue that
        // may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        Generate();
    }

    // 40 pictures; per kind two groups of three members and two members without a group.
    // Picture i carries member m when (i + m) % 3 == 0 or (i * m) % 5 == 1, so most pictures
    // have two members of one group and a few have none.
    void Generate()
    {
        ZCatalogueRows &rows = *Rows;
        ZDataRecord &film = rows.Add("filme", QStringLiteral("Film"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
        // The addresses of added records are kept while more rows are added, here and for the
        // members below. This relies on Rows leaving its records where they are.
        std::vector<ZDataRecord *> pictures;
        for (int i = 0; i < 40; ++i)
            pictures.push_back(&rows.Add("bilder", QStringLiteral("Bild %1").arg(i), [&](ZDataRecord &r) {
                R::Ref(r, "film", film);
                R::Int(r, "filmpos", i + 1);
            }));
        struct Kind
        {
            // groupTable and groupColumn are null together. The column is read only when a group
            // was created, so the null never reaches R::Ref.
            const char *groupTable, *table, *groupColumn, *linkTable, *linkColumn;
        };
        const Kind kinds[] = {
            {"personengruppen", "personen", "personengruppe", "bildpersonen", "person"},
            {"gattungen", "tiere", "gattung", "bildtiere", "tier"},
            {"objektarten", "objekte", "objektart", "bildobjekte", "objekt"},
            {"themengruppen", "themen", "themengruppe", "bildthemen", "thema"},
            {"exportgroups", "exportdefs", "exportgroup", "exportdefentries", "exportdef"},
            {nullptr, "favoriten", nullptr, "favbilder", "favorit"},
        };
        for (const Kind &kind : kinds) {
            std::vector<ZDataRecord *> members;
            // The third round never has a group and adds two members, which gives 3 + 3 + 2 = 8
            // per grouped kind. The favourites have no group table, so all three rounds add two
            // members and make 6.
            for (int g = 0; g < 3; ++g) {
                ZDataRecord *group = nullptr;
                if (kind.groupTable && g < 2) {
                    group = &rows.Add(kind.groupTable, QStringLiteral("Gruppe %1").arg(g));
                    Keys.append(group->Ukey());
                }
                for (int m = 0; m < (group ? 3 : 2); ++m)
                    members.push_back(&rows.Add(kind.table, QStringLiteral("M %1 %2").arg(g).arg(m), [&](ZDataRecord &r) {
                        if (group)
                            R::Ref(r, kind.groupColumn, *group);
                    }));
            }
            for (size_t m = 0; m < members.size(); ++m) {
                Keys.append(members[m]->Ukey());
                // Picture 1 shows why the pattern is useful: it carries members 2 and 5 by the
                // first rule and 1 and 6 by the second. Members 1 and 2 share group 0, so a plain
                // join on that group would return the picture twice where the former select
                // returns it once.
                for (size_t i = 0; i < pictures.size(); ++i)
                    if ((i + m) % 3 == 0 || (i * m) % 5 == 1)
                        rows.Add(kind.linkTable, QString(), [&](ZDataRecord &r) {
                            R::Ref(r, "bild", *pictures[i]);
                            R::Ref(r, kind.linkColumn, *members[m]);
                        });
            }
        }
        Keys.append(QString()); // the node of no record: "-"
    }

    QStringList PictureKeys(const QString &select, const QString &key)
    {
        // The bound statement keeps its text and its values apart, and both must go to the backend
        // together.
        const ZStatement statement = BindNodeKey(select, key);
        QStringList keys = ReadColumn(*FDataBase->Backend(), statement.Text, statement.Values);
        // The former selects have no ORDER BY, so the two statements may return the same rows in
        // different order. Sorting removes that difference and keeps duplicates.
        keys.sort();
        return keys;
    }

    QStringList Keys;
};

TEST_P(ExplorerJoinSelectTest, EveryAssignmentNodeFindsWhatItsFormerSelectFound)
{
    // Reads the definition from the source tree and not a copy made for the test, so an edit to
    // the shipped file is checked by the next run.
    const ZDefinition definition = ZDefinition::FromFile(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"));
    ASSERT_NE(definition.Document(), nullptr);
    QStringList selects;
    CollectJoinSelects(FindChildElement(GetRootElement(definition.Document()), "explorer"), selects);
    // Must stop the test on a mismatch, because the loop below indexes kFormerSelects with the
    // positions of selects.
    ASSERT_EQ(selects.size(), static_cast<qsizetype>(std::size(kFormerSelects)));
    for (qsizetype n = 0; n < selects.size(); ++n) {
        SCOPED_TRACE(selects[n].toStdString());
        const QString former = QString::fromLatin1(kFormerSelects[n]);
        int found = 0;
        // Each select meets the keys of all kinds, not just its own, so the two versions must also
        // agree on keys that belong to another table.
        for (const QString &key : Keys) {
            const QStringList was = PictureKeys(former, key);
            const QStringList now = PictureKeys(selects[n], key);
            // Sorted, so a picture listed twice shows as a longer list.
            EXPECT_EQ(now.join(QLatin1Char(' ')).toStdString(), was.join(QLatin1Char(' ')).toStdString())
                << "key " << key.toStdString();
            // Counts what the former select found over all keys. Two empty lists compare as equal,
            // so without this sum a select that never matches would pass unnoticed.
            found += static_cast<int>(was.size());
        }
        EXPECT_GT(found, 0) << "the catalogue does not reach this select";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ExplorerJoinSelectTest, ::testing::Values(sqlFirebird, sqlMySql),
                         [](const ::testing::TestParamInfo<uint8_t> &info) {
                             // Names must differ within the suite, and whatever is not sqlMySql is
                             // called Firebird here. A third backend needs a name of its own.
                             return info.param == sqlMySql ? std::string("MariaDb") : std::string("Firebird");
                         });

} // namespace explorer_join_select_test
