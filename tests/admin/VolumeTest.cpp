// Volumes and storage places on a real catalogue: path resolution through path types and base
// volumes (a cycle included), the display path, ancestors, used space on both backends, the
// volume of a path, the insert-medium request with a scripted dialog and clock, and the clean-ups
// of deleting a volume, a storage location and a storage place.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "records/Session.h"
#include "records/TableNumbers.h"

namespace {

using columndata::tBilder;
using columndata::tDiamagazine;
using columndata::tFilme;
using columndata::tLagerorte;
using columndata::tLagerplaetze;

// ProgramDir for one test.
class ZProgramDir
{
public:
    // The initializer copies the old value before the body overwrites the global, so nesting
    // works: the inner object puts back what the outer one had set.
    explicit ZProgramDir(const QString &folder) : FOld(ProgramDir) { ProgramDir = folder; }
    ~ZProgramDir() { ProgramDir = FOld; }

private:
    QString FOld;
};

// Keeps the closing slash, so a relative path can be appended as it is: "/tmp/x/cat.fdb" gives
// "/tmp/x/". A name without any slash gives an empty text, because lastIndexOf then answers -1 and
// left(0) takes nothing.
QString FolderOf(const QString &fileName)
{
    return fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

// Gives a test a fresh catalogue, a known program folder and a session. Members are built in the
// order written and destroyed in reverse, so the catalogue exists before the other two and goes
// last.
class VolumeFixture : public ::testing::Test
{
protected:
    ZStoreCatalogue Store;
    // The closing slash matters: the expected paths put "$prog" directly in front of a relative
    // path, so "$progbilder/" has to become "/opt/orvena/bilder/".
    ZProgramDir Program{QStringLiteral("/opt/orvena/")};
    // The rights come from the session, as in the program: without one there are none.
    ZSession Session;

    // A key without a row answers with a marker text instead of dereferencing null, so a missing
    // volume shows up as a readable mismatch and not as a crash.
    QString Resolve(const QString &key)
    {
        const std::unique_ptr<ZVolume> volume = Store.Read<ZVolume>(key);
        return volume ? volume->ResolveVolumePath() : QStringLiteral("<no volume>");
    }
};

// ---- resolution ----

struct ZResolveCase
{
    const char *Name;
    // Path types as the rows use them: 0 takes the path as it stands, 1 puts the program folder in
    // front, 2 the resolved path of the base volume, 3 the database's folder.
    int OwnType;
    const char *OwnPath;
    int BaseType;       // -1: no base
    const char *BasePath;
    int BaseBaseType;   // -1: the base has no base
    const char *BaseBasePath;
    const char *Expected; // "$db" stands for the database's folder, "$prog" for the program's
};

// The two "ignores its base" rows give types 1 and 3 a base on purpose: "/mnt/cd/" must not appear
// in the result. "two bases up" needs real recursion: the top gives "/mnt/", the middle adds "a/",
// the volume itself "b/", together "/mnt/a/b/".
const ZResolveCase kResolve[] = {
    {"absolute", 0, "/data/fotos/", -1, "", -1, "", "/data/fotos/"},
    {"program folder", 1, "bilder/", -1, "", -1, "", "$progbilder/"},
    {"program folder ignores its base", 1, "bilder/", 0, "/mnt/cd/", -1, "", "$progbilder/"},
    {"database folder", 3, "store/", -1, "", -1, "", "$dbstore/"},
    {"database folder ignores its base", 3, "store/", 0, "/mnt/cd/", -1, "", "$dbstore/"},
    {"on a base in the database folder", 2, "fotos/", 3, "archiv/", -1, "", "$dbarchiv/fotos/"},
    {"on a base in the program folder", 2, "fotos/", 1, "archiv/", -1, "", "$progarchiv/fotos/"},
    {"two bases up", 2, "b/", 2, "a/", 0, "/mnt/", "/mnt/a/b/"},
    {"a base that is absolute", 2, "2004/", 0, "/media/dvd/", -1, "", "/media/dvd/2004/"},
};

TEST_F(VolumeFixture, PathsFollowTheirTypeAndTheChainOfBases)
{
    const QString db = FolderOf(Store.Db->DatabaseFileName());
    for (const ZResolveCase &row : kResolve) {
        SCOPED_TRACE(row.Name);
        QString base;
        // The chain is stored from its top down, because a volume can be given its base only once
        // that base has a key. An empty key means no base.
        if (row.BaseType >= 0) {
            QString baseBase;
            if (row.BaseBaseType >= 0)
                baseBase = Store.AddVolume(QStringLiteral("Ganz oben"), QString::fromUtf8(row.BaseBasePath), row.BaseBaseType);
            base = Store.AddVolume(QStringLiteral("Basis"), QString::fromUtf8(row.BasePath), row.BaseType, baseBase);
        }
        const QString own = Store.AddVolume(QStringLiteral("Eigen"), QString::fromUtf8(row.OwnPath), row.OwnType, base);
        QString expected = QString::fromUtf8(row.Expected);
        // The markers are replaced as plain text, which works because both folders end in a slash.
        // For the row on a base in the program folder, "$progarchiv/fotos/" turns into
        // "/opt/orvena/archiv/fotos/".
        expected.replace(QLatin1String("$db"), db).replace(QLatin1String("$prog"), ProgramDir);
        EXPECT_EQ(Resolve(own), expected);
    }
}

// Covers a ring of two volumes, A on B and B on A, and the shortest ring, a volume that is its own
// base. A walk up the bases that kept no check would run forever on either.
TEST_F(VolumeFixture, AChainThatComesBackToItselfEndsWithAnErrorInsteadOfHanging)
{
    ZShippedTexts texts;
    // Both keys are drawn before any row exists, since A has to name B as its base while B is
    // still to be stored. AddVolume takes the base's key first and the volume's own key after it.
    const QString a = NewRecordKey();
    const QString b = NewRecordKey();
    Store.AddVolume(QStringLiteral("A"), QStringLiteral("a/"), 2, b, a);
    Store.AddVolume(QStringLiteral("B"), QStringLiteral("b/"), 2, a, b);
    const QString self = NewRecordKey();
    Store.AddVolume(QStringLiteral("Selbst"), QStringLiteral("s/"), 2, self, self);
    for (const QString &key : {a, self}) {
        const std::unique_ptr<ZVolume> volume = Store.Read<ZVolume>(key);
        // The exception object is needed for its text, which EXPECT_THROW does not hand out.
        // Reaching the line after the call means no error came, and that is reported as a failure.
        try {
            volume->ResolveVolumePath();
            ADD_FAILURE() << "no error for a cycle";
        } catch (const EVolumeError &error) {
            // The message must carry the caption of the volume the walk began at, so that a user
            // can find the record to repair.
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(volume->FieldByID(FieldIdCaption)->AsString()));
        }
        // The other walks end too.
        EXPECT_FALSE(volume->HasAncestor(*Store.Create<ZVolume>()));
        // A ring raises no error here, unlike in ResolveVolumePath: a list that shows the volume
        // still gets some text.
        EXPECT_FALSE(volume->GetDisplayPath().isEmpty());
    }
}

// The text in front comes from the path type at the top of the chain, not from the volume's own:
// "Fotos" has type 2, yet starts with text 645 because its base "Archiv" has type 3. An absolute
// volume gets no such text.
TEST_F(VolumeFixture, TheDisplayPathNamesTheChainByCaptions)
{
    ZShippedTexts texts;
    const QString archive = Store.AddVolume(QStringLiteral("Archiv"), QStringLiteral("archiv/"), 3);
    const QString photos = Store.AddVolume(QStringLiteral("Fotos"), QStringLiteral("fotos/"), 2, archive);
    const QString program = Store.AddVolume(QStringLiteral("Beispiele"), QStringLiteral("bsp/"), 1);
    const QString plain = Store.AddVolume(QStringLiteral("Platte"), QStringLiteral("/data/"), 0);
    EXPECT_EQ(Store.Read<ZVolume>(photos)->GetDisplayPath(), GetLangText(645) + QStringLiteral(" / Archiv / Fotos"));
    EXPECT_EQ(Store.Read<ZVolume>(program)->GetDisplayPath(), QStringLiteral("Programmordner / Beispiele"));
    EXPECT_EQ(Store.Read<ZVolume>(plain)->GetDisplayPath(), QStringLiteral("Platte"));
}

// The relation is strict and has one direction: a volume is not its own ancestor, and a base does
// not have the volumes built on it as ancestors. The top is found through the middle one, so more
// than one step is walked.
TEST_F(VolumeFixture, AncestorsAreTheBasesUpTheChain)
{
    const QString top = Store.AddVolume(QStringLiteral("Oben"), QStringLiteral("/mnt/"), 0);
    const QString middle = Store.AddVolume(QStringLiteral("Mitte"), QStringLiteral("m/"), 2, top);
    const QString low = Store.AddVolume(QStringLiteral("Unten"), QStringLiteral("u/"), 2, middle);
    const QString other = Store.AddVolume(QStringLiteral("Daneben"), QStringLiteral("/x/"), 0);
    const std::unique_ptr<ZVolume> lowVolume = Store.Read<ZVolume>(low);
    EXPECT_TRUE(lowVolume->HasAncestor(*Store.Read<ZVolume>(middle)));
    EXPECT_TRUE(lowVolume->HasAncestor(*Store.Read<ZVolume>(top)));
    EXPECT_FALSE(lowVolume->HasAncestor(*Store.Read<ZVolume>(other)));
    EXPECT_FALSE(lowVolume->HasAncestor(*lowVolume));
    EXPECT_FALSE(Store.Read<ZVolume>(top)->HasAncestor(*lowVolume));
}

TEST_F(VolumeFixture, SettingABaseMakesThePathRelativeToItAndMarksTheChange)
{
    const QString base = Store.AddVolume(QStringLiteral("Basis"), QStringLiteral("/mnt/"), 0);
    std::unique_ptr<ZVolume> volume = Store.Create<ZVolume>();
    EXPECT_FALSE(volume->BaseVolumeChanged());
    // The record read here lives until the end of this statement, long enough for the field to
    // take its reference. Setting it also changes the path type and raises the change mark,
    // without a further call.
    volume->FieldByID(ZVolume::FieldBaseVolume)->SetAsDataRecord(Store.Read<ZVolume>(base).get());
    EXPECT_EQ(volume->FieldByID(ZVolume::FieldPathType)->AsInteger(), ZVolume::PathBaseVolume);
    EXPECT_TRUE(volume->BaseVolumeChanged());
    // Type and mark are both put back first, so that the next step shows what clearing the base
    // does by itself: it raises the mark again but leaves the path type at 0.
    volume->FieldByID(ZVolume::FieldPathType)->SetAsInteger(0);
    volume->SetBaseVolumeChanged(false);
    volume->FieldByID(ZVolume::FieldBaseVolume)->SetAsDataRecord(nullptr);
    EXPECT_TRUE(volume->BaseVolumeChanged());
    EXPECT_EQ(volume->FieldByID(ZVolume::FieldPathType)->AsInteger(), 0);
}

// ---- the volume of a path ----

TEST_F(VolumeFixture, APathFindsTheFirstVisibleVolumeWhateverItsBlanksAndSeparatorButInItsCase)
{
    const QString visible = Store.AddVolume(QStringLiteral("Fotos"), QStringLiteral("/data/fotos/"), 0);
    // Stored without a closing slash and asked for with one further down, the reverse of the first
    // volume, so the separator is shown not to matter on either side.
    const QString capitals = Store.AddVolume(QStringLiteral("Groß"), QStringLiteral("/data/Fotos"), 0);
    // The empty text stands for no base, then comes the volume's own key, and the last argument
    // hides the volume.
    Store.AddVolume(QStringLiteral("Versteckt"), QStringLiteral("/data/geheim/"), 0, QString(), NewRecordKey(), true);
    EXPECT_EQ(Store.Db->FindVolumeByPath(QStringLiteral("  /data/fotos ")), visible);
    EXPECT_EQ(Store.Db->FindVolumeByPath(QStringLiteral("/data/fotos/")), visible);
    // Two folders that differ only in case are two folders here.
    EXPECT_EQ(Store.Db->FindVolumeByPath(QStringLiteral("/data/Fotos/")), capitals);
    EXPECT_EQ(Store.Db->FindVolumeByPath(QStringLiteral("/DATA/fotos")), QString());
    EXPECT_EQ(Store.Db->FindVolumeByPath(QStringLiteral("/data/geheim")), QString());
    // The parent of a volume's folder finds nothing: the whole path has to match, a common
    // beginning is not enough.
    EXPECT_EQ(Store.Db->FindVolumeByPath(QStringLiteral("/data")), QString());
    // The store's own volumes are hidden.
    EXPECT_EQ(Store.Db->FindVolumeByPath(Store.PicturesDir()), QString());
}

// ---- the medium request ----

class MediumFixture : public VolumeFixture
{
protected:
    // The path of the volume plays no part in the search for the file: AskForMedium is told which
    // file to look for. What counts here is the demand flag and the drive name shown to the user.
    QString AddRemovable(bool demand)
    {
        return Store.AddVolume(QStringLiteral("CD 17"), QStringLiteral("/media/cd17/"), 0, QString(), NewRecordKey(), false,
                               [demand](ZVolume &v) {
                                   v.FieldByID(ZVolume::FieldDemand)->SetAsBoolean(demand);
                                   v.FieldByID(ZVolume::FieldDriveName)->SetAsString(QStringLiteral("Urlaub 2004"));
                               });
    }
    // Lies in the test's own store folder and does not exist until Insert creates it, so
    // "inserting the medium" needs no real drive.
    QString MissingFile() const { return Store.Path(QStringLiteral("cd/bild.jpg")); }
    // Opening for writing creates an empty file, which is enough because the request looks for
    // presence and not for content. The folder has to be made first, as QFile does not create one.
    void Insert() const
    {
        QDir().mkpath(Store.Path(QStringLiteral("cd")));
        QFile file(MissingFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(MediumFixture, AVolumeThatDoesNotAskAnswersAtOnce)
{
    // Neither the dialog nor the clock is passed to AskForMedium, so both objects must be alive
    // while the call runs.
    ZMediumScript dialog;
    ZCountingClock clock;
    // Starts as true so that a call which never writes the flag fails the check below.
    bool aborted = true;
    // The result says whether the file is there, the flag whether the user wants to stop. False
    // with the flag unset therefore means: go on without this file.
    EXPECT_FALSE(Store.Read<ZVolume>(AddRemovable(false))->AskForMedium(MissingFile(), aborted));
    EXPECT_FALSE(aborted);
    EXPECT_TRUE(dialog.Showings.isEmpty());
    EXPECT_TRUE(clock.Waits.isEmpty());
}

TEST_F(MediumFixture, AFileThatIsThereNeedsNeitherDialogNorWaiting)
{
    ZMediumScript dialog;
    ZCountingClock clock;
    Insert();
    bool aborted = true;
    EXPECT_TRUE(Store.Read<ZVolume>(AddRemovable(true))->AskForMedium(MissingFile(), aborted));
    EXPECT_FALSE(aborted);
    EXPECT_TRUE(dialog.Showings.isEmpty());
    EXPECT_TRUE(clock.Waits.isEmpty());
}

TEST_F(MediumFixture, RetryLooksAgainUntilTheMediumIsInserted)
{
    ZMediumScript dialog;
    // Two rounds are scripted. Each has one showing and one pause of 1000, and the file turns up
    // in the second pause, so the call ends with true without asking for a third reply.
    dialog.Replies = {{ZMediumAnswer::Retry, false}, {ZMediumAnswer::Retry, false}};
    ZCountingClock clock;
    // The medium arrives during the second pause.
    clock.OnWait = [this](int count) {
        if (count == 2)
            Insert();
    };
    bool aborted = true;
    EXPECT_TRUE(Store.Read<ZVolume>(AddRemovable(true))->AskForMedium(MissingFile(), aborted));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(clock.Waits, (QList<int>{1000, 1000}));
    // Fatal, because the lines below index the list and would read past its end if the dialog had
    // not been shown.
    ASSERT_EQ(dialog.Showings.size(), 2);
    EXPECT_EQ(dialog.Showings[0].File, MissingFile());
    EXPECT_EQ(dialog.Showings[0].Drive, QStringLiteral("Urlaub 2004"));
}

struct ZGiveUpCase
{
    const char *Name;
    ZMediumAnswer Answer;
    bool TickBox;
    bool Aborted;
    bool StillDemands;
};

TEST_F(MediumFixture, CancelAbortsIgnoreDoesNotAndTheBoxStopsFurtherRequests)
{
    // Two independent effects are crossed: the answer alone decides the abort flag, the box alone
    // decides whether the volume goes on demanding. So "cancel, never again" aborts and still
    // switches the demand off.
    const ZGiveUpCase cases[] = {
        {"cancel", ZMediumAnswer::Cancel, false, true, true},
        {"ignore", ZMediumAnswer::Ignore, false, false, true},
        {"ignore, never again", ZMediumAnswer::Ignore, true, false, false},
        {"cancel, never again", ZMediumAnswer::Cancel, true, true, false},
    };
    for (const ZGiveUpCase &row : cases) {
        SCOPED_TRACE(row.Name);
        ZMediumScript dialog;
        dialog.Replies = {{row.Answer, row.TickBox}};
        ZCountingClock clock;
        // A new volume for each row, since a ticked box switches the demand off and the next row
        // would then not ask at all.
        const QString key = AddRemovable(true);
        // Starts as the opposite of the expected value, so the check proves that the call wrote it
        // in either case.
        bool aborted = !row.Aborted;
        EXPECT_FALSE(Store.Read<ZVolume>(key)->AskForMedium(MissingFile(), aborted));
        EXPECT_EQ(aborted, row.Aborted);
        EXPECT_EQ(clock.Waits.size(), 1);
        // Read again by key, as the record that asked is gone by now: the flag must have been
        // stored and not just changed in memory.
        EXPECT_EQ(Store.Read<ZVolume>(key)->FieldByID(ZVolume::FieldDemand)->AsBoolean(), row.StillDemands);
    }
}

TEST_F(MediumFixture, TheBoxTickedInAnEarlierRoundCountsWhenTheFileAppears)
{
    ZMediumScript dialog;
    // Retry normally leads to another look and nothing more. Here it comes with the box ticked and
    // the file is found in the same round, so the tick must be kept although no giving-up answer
    // follows.
    dialog.Replies = {{ZMediumAnswer::Retry, true}};
    // The user inserts the medium, ticks the box and answers retry.
    dialog.OnShow = [this] { Insert(); };
    ZCountingClock clock;
    const QString key = AddRemovable(true);
    bool aborted = true;
    EXPECT_TRUE(Store.Read<ZVolume>(key)->AskForMedium(MissingFile(), aborted));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(dialog.Showings.size(), 1);
    EXPECT_FALSE(Store.Read<ZVolume>(key)->FieldByID(ZVolume::FieldDemand)->AsBoolean());
}

TEST_F(MediumFixture, APrompterWithoutTheDialogAsksAPlainQuestion)
{
    ZShippedTexts texts;
    // Yes plays the part of retry and no that of ignore: the first answer leads to a second
    // question, the second ends the request with false and without an abort.
    ZScriptedPrompter prompter({mrYes, mrNo});
    ZCountingClock clock;
    bool aborted = true;
    EXPECT_FALSE(Store.Read<ZVolume>(AddRemovable(true))->AskForMedium(MissingFile(), aborted));
    EXPECT_FALSE(aborted);
    ASSERT_EQ(prompter.Messages().size(), 2);
    EXPECT_EQ(prompter.Messages()[0].Buttons, mbYes | mbNo | mbCancel);
    EXPECT_TRUE(prompter.Messages()[0].Text.contains(QStringLiteral("Urlaub 2004")));
    EXPECT_TRUE(prompter.Messages()[0].Text.contains(MissingFile()));
}

// ---- deleting ----

TEST_F(VolumeFixture, ADeletedVolumeLeavesItsFilmsWithAbsoluteFileNames)
{
    const QString volume = Store.AddVolume(QStringLiteral("Platte"), QStringLiteral("/data/fotos/"), 0);
    const QString film = Store.AddFilm(1, volume);
    const QString picture = Store.AddPicture(film, 1, [](ZBild &p) {
        // Relative to the volume. With the volume gone nothing could complete it, so the deletion
        // has to write "/data/fotos/" and "2004/a.jpg" together into the picture.
        p.FieldByID(ZBild::FieldFileName)->SetAsString(QStringLiteral("2004/a.jpg"));
    });
    // The deletion changes the volume, its film and the film's picture, so they are committed
    // together.
    Store.Db->BeginTransaction();
    Store.Read<ZVolume>(volume)->DeleteRecord();
    Store.Db->CommitTransaction();
    EXPECT_EQ(Store.Read<ZVolume>(volume), nullptr);
    EXPECT_FALSE(Store.Read<ZFilm>(film)->HasVolume());
    EXPECT_EQ(Store.Read<ZBild>(picture)->FieldByID(ZBild::FieldFileName)->AsString(), QStringLiteral("/data/fotos/2004/a.jpg"));
}

TEST_F(VolumeFixture, ADeletedStorageLocationTakesItsPlacesAndTheirReferencesWithIt)
{
    const QString location = Store.AddRow(tLagerorte, QStringLiteral("Keller"));
    const QString place = Store.AddRow(tLagerplaetze, QStringLiteral("Regal"),
                                       [&](ZDataRecord &r) { r.FieldByID(ZLagerPlatz::FieldLagerOrt)->LoadStorageText(location); });
    // Belongs to no storage location and must survive, which shows that only the places of the
    // deleted one go.
    const QString otherPlace = Store.AddRow(tLagerplaetze, QStringLiteral("Schrank"));
    // The three tables have record types of their own but share these two column names, so the
    // fields are fetched by name and one function serves all of them.
    auto stored = [&](ZDataRecord &r) {
        r.Fields().FieldByName(QStringLiteral("lagerort"))->LoadStorageText(location);
        r.Fields().FieldByName(QStringLiteral("lagerplatz"))->LoadStorageText(place);
    };
    const QString film = Store.AddFilm(1, QString(), [&](ZFilm &f) { stored(f); });
    const QString picture = Store.AddPicture(film, 1, [&](ZBild &p) { stored(p); });
    const QString tray = Store.AddRow(tDiamagazine, QStringLiteral("Magazin"), stored);

    Store.Db->BeginTransaction();
    Store.Read<ZLagerOrt>(location)->DeleteRecord();
    Store.Db->CommitTransaction();

    EXPECT_EQ(Store.Read<ZLagerOrt>(location), nullptr);
    EXPECT_EQ(Store.Read<ZLagerPlatz>(place), nullptr);
    EXPECT_NE(Store.Read<ZLagerPlatz>(otherPlace), nullptr);
    for (const auto &[table, key] : {std::pair{tBilder, picture}, std::pair{tFilme, film}, std::pair{tDiamagazine, tray}}) {
        SCOPED_TRACE(table);
        // Emptied before the lookup, so that a film still held in memory cannot answer with the
        // references it had before the deletion.
        Store.Db->ClearFilmCache();
        const std::unique_ptr<ZDataRecord> row = Store.Db->GetTable(table)->FindByUkey(key);
        ASSERT_NE(row, nullptr);
        // "-" is how a reference without a target reads.
        EXPECT_EQ(row->Fields().FieldByName(QStringLiteral("lagerort"))->AsString(), QStringLiteral("-"));
        EXPECT_EQ(row->Fields().FieldByName(QStringLiteral("lagerplatz"))->AsString(), QStringLiteral("-"));
    }
}

TEST_F(VolumeFixture, KindsAndNodes)
{
    EXPECT_EQ(Store.Create<ZVolume>()->GetTypeCode(), QStringLiteral("2100"));
    EXPECT_EQ(Store.Create<ZVolume>()->GetNodeId(), niVolume);
    EXPECT_EQ(Store.Create<ZLagerOrt>()->GetTypeCode(), QStringLiteral("0700"));
    EXPECT_EQ(Store.Create<ZLagerOrt>()->GetNodeId(), niStorageLocation);
    EXPECT_EQ(Store.Create<ZLagerPlatz>()->GetTypeCode(), QStringLiteral("0701"));
    EXPECT_EQ(Store.Create<ZLagerPlatz>()->GetNodeId(), niStoragePlace);
}

// ---- used space, on both backends ----

class UsedSpace : public ::testing::TestWithParam<uint8_t>
{
protected:
    void SetUp() override
    {
        if (GetParam() == sqlMySql)
            ORVENA_REQUIRE_MARIADB();
        // Created here and not as a plain member, because the check for a MariaDB server has to
        // come first.
        Store = std::make_unique<ZStoreCatalogue>(GetParam());
        ASSERT_NE(Store->Db, nullptr);
    }
    std::unique_ptr<ZStoreCatalogue> Store;
};

TEST_P(UsedSpace, IsTheSumOfTheFilmSizesAndFullOnlyWithACapacity)
{
    const QString volume = Store->AddVolume(QStringLiteral("Platte"), QStringLiteral("/data/"), 0);
    const QString other = Store->AddVolume(QStringLiteral("Andere"), QStringLiteral("/other/"), 0);
    // A volume without films gives plain 0.
    EXPECT_EQ(Store->Read<ZVolume>(volume)->UsedSpace(), 0);
    for (const auto &[number, key, size] : {std::tuple{1, volume, 3}, std::tuple{2, volume, 4}, std::tuple{3, other, 50}})
        Store->AddFilm(number, key, [size](ZFilm &f) { f.FieldByID(ZFilm::FieldSize)->SetAsInteger(size); });
    std::unique_ptr<ZVolume> read = Store->Read<ZVolume>(volume);
    EXPECT_EQ(read->UsedSpace(), 7);
    // The films add up to 3 + 4 = 7, and the 50 of the other volume stay out. A capacity of 0
    // means no limit, 8 leaves room, 7 is reached exactly and already counts as full, 6 is
    // exceeded.
    for (const auto &[capacity, full] : {std::pair{0, false}, std::pair{8, false}, std::pair{7, true}, std::pair{6, true}}) {
        read->FieldByID(ZVolume::FieldMaxSize)->SetAsInteger(capacity);
        EXPECT_EQ(read->IsFull(), full) << capacity;
    }
    // A volume that was never stored has no films to count and answers 0 as well.
    EXPECT_EQ(Store->Create<ZVolume>()->UsedSpace(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, UsedSpace, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         [](const ::testing::TestParamInfo<uint8_t> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must differ from one another.
                             return info.param == sqlMySql ? std::string("MariaDb") : std::string("Firebird");
                         });

} // namespace
