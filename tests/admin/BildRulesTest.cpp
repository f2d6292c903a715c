// The picture's rules on real catalogues: assigning it to every kind of dropped record, the move
// to another film with its refusals, counters and store files, the word index and the manual
// keywords, the delete cascade on Firebird and MariaDB, and its XML form.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "entities/BildLinks.h"
#include "entities/OrtePersonen.h"
#include "entities/Stammdaten.h"
#include "MessageBoxes.h"
#include "records/RecordLock.h"
#include "records/TableRegistry.h"
#include "xmlWrapper.h"

namespace {

// Number of the settings flag that lets a picture take over the coordinates of the place it is
// assigned to. The tests switch it through SetBool1Flag.
constexpr int kPlaceCoordinatesFlag = 31;
// The same text is written with SetAsString and expected back from AsStorageText, so it has to be
// in exactly the form the coordinate field stores.
const QString kCologneLatitude = QStringLiteral("140:56:0000:N");
const QString kCologneLongitude = QStringLiteral("186:57:0000:E");

// A favourite, export definition or gallery object as the picture sees it: it records what it
// was given and may refuse its lock.
class ZRecordingCollector : public ZEntry, public ZPictureCollector
{
public:
    explicit ZRecordingCollector(ZRecordContext *database) : ZEntry(database, QStringLiteral("1004")) {}
    // Grants the lock unless the test sets Refuse. AssignTo must ask here before it hands over a
    // picture, and a refusal has to reach the caller as a cancel.
    bool TryLockForPictures() override
    {
        ++Locks;
        return !Refuse;
    }
    // The key is recorded before the answer is given, so Added lists the calls made, including
    // those answered with false.
    bool AddPicture(const QString &pictureKey) override
    {
        Added.append(pictureKey);
        return Answer;
    }
    int Locks = 0;
    bool Refuse = false;
    bool Answer = true;
    QStringList Added;
};

class ZRecordingBrowser : public ZPictureBrowserLink
{
public:
    // The link is one global pointer. It is set for the lifetime of this object and cleared again
    // at its end, not put back to an earlier value, so two of these must not overlap.
    ZRecordingBrowser() { SetPictureBrowserLink(this); }
    ~ZRecordingBrowser() override { SetPictureBrowserLink(nullptr); }
    // Keeps the key and not the reference, since the picture may be gone by the time the test
    // looks.
    void RefreshPicture(const ZBild &picture) override { Refreshed.append(picture.Ukey()); }
    QStringList Refreshed;
};

// Each test gets a catalogue of its own, and a scripted prompter that records message boxes so the
// tests can check what the user would have seen. The helpers read pictures and films back from the
// catalogue, so the checks see what was stored and not what a record in memory holds.
class BildRulesFixture : public ::testing::Test
{
protected:
    ZStoreCatalogue Store;
    ZShippedTexts Texts;
    ZScriptedPrompter Prompter;

    // Reads the row as the class its table stands for and returns it as a drop target. A missing
    // row or a class that is not a ZEntry marks the test as failed and gives an empty pointer.
    std::unique_ptr<ZEntry> Entity(const char *table, const QString &key)
    {
        std::unique_ptr<ZDataRecord> record = Store.Db->GetTable(TableIndex(table))->FindByUkey(key);
        auto *entity = dynamic_cast<ZEntry *>(record.get());
        EXPECT_NE(entity, nullptr) << table;
        // Ownership moves from the ZDataRecord pointer to the ZEntry pointer for the same object.
        // Without the release both would delete it.
        record.release();
        return std::unique_ptr<ZEntry>(entity);
    }

    QString Add(const char *table, const QString &caption, const std::function<void(ZDataRecord &)> &fill = {})
    {
        return Store.AddRow(TableIndex(table), caption, fill);
    }

    // The predefined number belongs to the hardware type, so the hardware row has to point to a
    // type row for the picture's rules to see it. Both rows are new on each call: two calls with 1
    // give two different cameras.
    QString HardwareOfType(int predefined)
    {
        const QString type = Add("hardwaretypen", QStringLiteral("Typ %1").arg(predefined),
                                 [&](ZDataRecord &r) { r.FieldByID(ZHardwareTyp::FieldPredefinedTyp)->SetAsInteger(predefined); });
        return Add("hardware", QStringLiteral("Gerät %1").arg(predefined),
                   [&](ZDataRecord &r) { r.FieldByID(ZHardware::FieldHardwareTyp)->LoadStorageText(type); });
    }

    // Counts the link rows between one picture and one target: 0 means not linked, 1 linked, and 2
    // would be a duplicate.
    int Links(const char *table, const char *column, const QString &picture, const QString &key)
    {
        return Store.Db->GetTable(TableIndex(table))
            ->CountWhere(QStringLiteral("bild = ? and ") + QString::fromLatin1(column) + QStringLiteral(" = ?"), {picture, key});
    }

    QString Text(const QString &picture, uint32_t field) { return Store.Read<ZBild>(picture)->FieldByID(field)->AsString(); }

    // Reads the picture anew for each call, so an assignment starts from the stored state and not
    // from what an earlier call left in memory. The return value and cancel are separate answers:
    // false alone means nothing was added, while cancel tells the caller to stop with the
    // remaining pictures.
    bool Assign(const QString &picture, ZEntry &target, bool &cancel)
    {
        std::unique_ptr<ZBild> read = Store.Read<ZBild>(picture);
        return read->AssignTo(target, cancel);
    }

    // The automatic (0) and manual (1) rows of the picture as "WORD:flag:caption", sorted.
    QStringList Words(const QString &picture)
    {
        QStringList words;
        const std::unique_ptr<ZResultSet> rows =
            Store.Db->GetTable(TableIndex("bildwoerter"))->SelectWhere(QStringLiteral("bild = ?"), true, {picture});
        while (rows->Next()) {
            const ZDataRecord &row = *rows->Current();
            words.append(row.FieldByID(ZBildWort::FieldNormiert)->AsString() + QLatin1Char(':')
                         + (row.FieldByID(ZBildWort::FieldStichwort)->AsBoolean() ? QLatin1Char('1') : QLatin1Char('0'))
                         + QLatin1Char(':') + row.FieldByID(FieldIdCaption)->AsString());
        }
        // The query asks for no order, so the list is sorted to make it comparable. Digits come
        // before letters, which puts "2005:0:" ahead of "DOM:0:".
        words.sort();
        return words;
    }
};

// ---- targets that are not films ----

TEST_F(BildRulesFixture, EachTargetClassAssignsWhatItStandsFor)
{
    // The targets are made once and shared, but each case below assigns a picture of its own, so
    // what one case leaves behind cannot satisfy the check of another.
    const QString film = Store.AddFilm(1);
    const QString country = Add("laender", QStringLiteral("Deutschland"));
    const QString region = Add("regionen", QStringLiteral("NRW"), [&](ZDataRecord &r) { r.FieldByID(ZRegion::FieldLand)->LoadStorageText(country); });
    // The city names its country and region and has coordinates, so one assignment can fill five
    // columns of the picture.
    const QString city = Add("staedte", QStringLiteral("Köln"), [&](ZDataRecord &r) {
        r.FieldByID(ZStadt::FieldLand)->LoadStorageText(country);
        r.FieldByID(ZStadt::FieldRegion)->LoadStorageText(region);
        r.FieldByID(ZStadt::FieldLatitude)->SetAsString(kCologneLatitude);
        r.FieldByID(ZStadt::FieldLongitude)->SetAsString(kCologneLongitude);
    });
    const QString group = Add("geogroups", QStringLiteral("Dom"), [&](ZDataRecord &r) {
        r.Fields().FieldByName(QStringLiteral("stadt"))->LoadStorageText(city);
    });
    // This object names a region and a group but no city. The city has to come from the group,
    // while the object after it has no group and must rely on its own region and coordinates.
    const QString grouped = Add("geoobjekte", QStringLiteral("Portal"), [&](ZDataRecord &r) {
        r.Fields().FieldByName(QStringLiteral("geogroup"))->LoadStorageText(group);
        r.Fields().FieldByName(QStringLiteral("region"))->LoadStorageText(region);
    });
    const QString alone = Add("geoobjekte", QStringLiteral("Turm"), [&](ZDataRecord &r) {
        r.Fields().FieldByName(QStringLiteral("region"))->LoadStorageText(region);
        r.Fields().FieldByName(QStringLiteral("latitude"))->SetAsString(kCologneLatitude);
        r.Fields().FieldByName(QStringLiteral("longitude"))->SetAsString(kCologneLongitude);
    });
    const QString person = Add("personen", QStringLiteral("Anna"));
    const QString animal = Add("tiere", QStringLiteral("Bello"));
    const QString object = Add("objekte", QStringLiteral("Brunnen"));
    const QString topic = Add("themen", QStringLiteral("Kirchen"));
    // The predefined number decides where hardware ends up: 3 goes to the picture's lens column, 1
    // to its camera column, 7 becomes a link row, and 4 is accepted without leaving a link row.
    const QString tripod = HardwareOfType(7);
    const QString lens = HardwareOfType(3);
    const QString paper = HardwareOfType(4);
    const QString camera = HardwareOfType(1);
    const QString quality = Add("qualitaeten", QStringLiteral("Gut"));
    // Has to be set before the loop, otherwise the city and the geo object would be assigned
    // without their coordinates and those two checks would fail.
    Store.Settings->SetBool1Flag(kPlaceCoordinatesFlag, true);

    struct Case
    {
        const char *Name;
        const char *Table;
        QString Target;
        bool Result;
        std::function<void(const QString &picture)> Check;
    };
    const Case cases[] = {
        {"person", "personen", person, true, [&](const QString &p) { EXPECT_EQ(Links("bildpersonen", "person", p, person), 1); }},
        {"animal", "tiere", animal, true, [&](const QString &p) { EXPECT_EQ(Links("bildtiere", "tier", p, animal), 1); }},
        {"object", "objekte", object, true, [&](const QString &p) { EXPECT_EQ(Links("bildobjekte", "objekt", p, object), 1); }},
        {"topic", "themen", topic, true,
         [&](const QString &p) {
             EXPECT_EQ(Links("bildthemen", "thema", p, topic), 1);
             // A topic leaves two traces, the link row and the number of topics kept in the
             // picture's own row. The two have to agree.
             EXPECT_EQ(Store.Read<ZBild>(p)->FieldByID(ZBild::FieldThemen)->AsInteger(), 1);
         }},
        {"other hardware", "hardware", tripod, true,
         [&](const QString &p) {
             EXPECT_EQ(Links("bildhardware", "hardware", p, tripod), 1);
             // The link row holds the predefined type in a column of its own, so it must be filled
             // in when the link is made.
             EXPECT_EQ(Store.Db->GetTable(TableIndex("bildhardware"))->CountWhere(QStringLiteral("bild = ? and predefinedtyp = 7"), {p}), 1);
         }},
        {"lens", "hardware", lens, true,
         [&](const QString &p) {
             EXPECT_EQ(Text(p, ZBild::FieldObjektiv), lens);
             EXPECT_EQ(Links("bildhardware", "hardware", p, lens), 0);
         }},
        {"photo paper", "hardware", paper, true, [&](const QString &p) { EXPECT_EQ(Links("bildhardware", "hardware", p, paper), 0); }},
        {"camera, film without one", "hardware", camera, true, [&](const QString &p) { EXPECT_EQ(Text(p, ZBild::FieldKamera), camera); }},
        {"country", "laender", country, true,
         [&](const QString &p) {
             EXPECT_EQ(Text(p, ZBild::FieldLand), country);
             // A link column that names nothing reads as "-", not as an empty text. A country says
             // nothing about the region, so that column stays unset.
             EXPECT_EQ(Text(p, ZBild::FieldRegion), QStringLiteral("-"));
         }},
        {"region completes the country", "regionen", region, true,
         [&](const QString &p) {
             EXPECT_EQ(Text(p, ZBild::FieldRegion), region);
             // The country was not dropped on the picture; it is taken from the region's own link.
             EXPECT_EQ(Text(p, ZBild::FieldLand), country);
         }},
        {"city with its coordinates", "staedte", city, true,
         [&](const QString &p) {
             EXPECT_EQ(Text(p, ZBild::FieldStadt), city);
             EXPECT_EQ(Text(p, ZBild::FieldRegion), region);
             EXPECT_EQ(Text(p, ZBild::FieldLand), country);
             EXPECT_EQ(Store.Read<ZBild>(p)->FieldByID(ZBild::FieldLatitude)->AsStorageText(), kCologneLatitude);
         }},
        {"geo object takes its group's city", "geoobjekte", grouped, true,
         [&](const QString &p) { EXPECT_EQ(Text(p, ZBild::FieldStadt), city); }},
        {"geo object without group, its own region and coordinates", "geoobjekte", alone, true,
         [&](const QString &p) {
             EXPECT_EQ(Text(p, ZBild::FieldRegion), region);
             EXPECT_EQ(Text(p, ZBild::FieldStadt), QStringLiteral("-"));
             EXPECT_EQ(Store.Read<ZBild>(p)->FieldByID(ZBild::FieldLongitude)->AsStorageText(), kCologneLongitude);
         }},
        {"quality level", "qualitaeten", quality, true, [&](const QString &p) { EXPECT_EQ(Text(p, ZBild::FieldQualitaet), quality); }},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        const QString picture = Store.AddPicture(film, 1);
        std::unique_ptr<ZEntry> target = Entity(row.Table, row.Target);
        // Starts out as true so that the check below shows AssignTo clearing it, and not merely
        // leaving it alone.
        bool cancel = true;
        EXPECT_EQ(Assign(picture, *target, cancel), row.Result);
        EXPECT_FALSE(cancel);
        // No transaction was open before the call, so whatever AssignTo began for itself must be
        // finished by now.
        EXPECT_FALSE(Store.Db->InTransaction());
        row.Check(picture);
    }
    EXPECT_TRUE(Prompter.Messages().isEmpty());
}

// Repeating an assignment is no error and does not cancel. A person reports true again without a
// second link, whereas a topic that is already linked and a level that is already set report
// false.
TEST_F(BildRulesFixture, AssigningTwiceAddsNoSecondLinkAndASecondTopicOrLevelReturnsFalse)
{
    const QString picture = Store.AddPicture(Store.AddFilm(1), 1);
    std::unique_ptr<ZEntry> person = Entity("personen", Add("personen", QStringLiteral("Anna")));
    std::unique_ptr<ZEntry> topic = Entity("themen", Add("themen", QStringLiteral("Kirchen")));
    std::unique_ptr<ZEntry> quality = Entity("qualitaeten", Add("qualitaeten", QStringLiteral("Gut")));
    ZRecordingBrowser browser;
    bool cancel = false;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(Assign(picture, *person, cancel));
        EXPECT_EQ(Assign(picture, *topic, cancel), round == 0);
        EXPECT_FALSE(cancel);
        EXPECT_EQ(Assign(picture, *quality, cancel), round == 0);
        EXPECT_FALSE(cancel);
    }
    EXPECT_EQ(Links("bildpersonen", "person", picture, person->Ukey()), 1);
    EXPECT_EQ(Links("bildthemen", "thema", picture, topic->Ukey()), 1);
    // Only a changed level redraws the picture.
    EXPECT_EQ(browser.Refreshed, QStringList{picture});
}

// A place's coordinates are taken as a pair or not at all. If the picture has a latitude of its
// own, the longitude stays empty, because filling it from the city would describe a spot that is
// neither.
TEST_F(BildRulesFixture, CoordinatesComeOnlyWithTheFlagAndOnlyWhereBothAreMissing)
{
    const QString city = Add("staedte", QStringLiteral("Köln"), [&](ZDataRecord &r) {
        r.FieldByID(ZStadt::FieldLatitude)->SetAsString(kCologneLatitude);
        r.FieldByID(ZStadt::FieldLongitude)->SetAsString(kCologneLongitude);
    });
    const QString film = Store.AddFilm(1);
    // Differs from the city's latitude, so that overwriting it would show in the last case.
    const QString elsewhere = QStringLiteral("130:00:0000:N");
    struct Case
    {
        const char *Name;
        bool Flag;
        QString Latitude;
        QString ExpectedLatitude;
        QString ExpectedLongitude;
    };
    const Case cases[] = {
        {"flag clear", false, QString(), ZCoordField::EmptyText, ZCoordField::EmptyText},
        {"flag set, both missing", true, QString(), kCologneLatitude, kCologneLongitude},
        {"flag set, latitude only", true, elsewhere, elsewhere, ZCoordField::EmptyText},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        Store.Settings->SetBool1Flag(kPlaceCoordinatesFlag, row.Flag);
        const QString picture = Store.AddPicture(film, 1, [&](ZBild &p) {
            if (!row.Latitude.isEmpty())
                p.FieldByID(ZBild::FieldLatitude)->SetAsString(row.Latitude);
        });
        bool cancel = false;
        // The temporary made by Entity lives until the end of the full expression, so the
        // reference stays valid throughout the call.
        EXPECT_TRUE(Assign(picture, *Entity("staedte", city), cancel));
        std::unique_ptr<ZBild> read = Store.Read<ZBild>(picture);
        EXPECT_EQ(read->FieldByID(ZBild::FieldLatitude)->AsStorageText(), row.ExpectedLatitude);
        EXPECT_EQ(read->FieldByID(ZBild::FieldLongitude)->AsStorageText(), row.ExpectedLongitude);
    }
}

// The counterpart to the camera case above, where the film has none. Here the film already names a
// camera, so the drop reports true but the picture keeps the one it had.
TEST_F(BildRulesFixture, ACameraOnAFilmWithACameraLeavesThePictureAlone)
{
    const QString filmCamera = HardwareOfType(1);
    const QString film = Store.AddFilm(1, QString(), [&](ZFilm &f) { f.FieldByID(ZFilm::FieldKamera)->LoadStorageText(filmCamera); });
    const QString picture = Store.AddPicture(film, 1, [&](ZBild &p) { p.FieldByID(ZBild::FieldKamera)->LoadStorageText(filmCamera); });
    bool cancel = false;
    EXPECT_TRUE(Assign(picture, *Entity("hardware", HardwareOfType(1)), cancel));
    EXPECT_EQ(Text(picture, ZBild::FieldKamera), filmCamera);
}

// A collector's answer from AddPicture is passed on as the result and does not cancel. A refused
// lock gives false as well but sets cancel, which is how a caller with several pictures tells the
// two apart.
TEST_F(BildRulesFixture, CollectorsGetThePictureKeyAndARefusedLockStopsTheCaller)
{
    const QString picture = Store.AddPicture(Store.AddFilm(1), 1);
    ZRecordingCollector collector(Store.Db.get());
    bool cancel = true;
    collector.Answer = false;
    EXPECT_FALSE(Assign(picture, collector, cancel));
    EXPECT_FALSE(cancel);
    collector.Answer = true;
    EXPECT_TRUE(Assign(picture, collector, cancel));
    EXPECT_EQ(collector.Added, (QStringList{picture, picture}));
    collector.Refuse = true;
    EXPECT_FALSE(Assign(picture, collector, cancel));
    EXPECT_TRUE(cancel);
    // Still two entries after three calls: the refused lock stopped the third before AddPicture
    // was reached.
    EXPECT_EQ(collector.Added.size(), 2);
    EXPECT_FALSE(Store.Db->InTransaction());
}

// The object has no group, region or other place to give, so there is nothing the picture could
// take. The rule treats this as an internal error: it throws, reports it once and leaves no
// transaction open.
TEST_F(BildRulesFixture, AGeoObjectThatNamesNoPlaceIsAnInternalErrorAndRollsBack)
{
    const QString picture = Store.AddPicture(Store.AddFilm(1), 1);
    std::unique_ptr<ZEntry> nowhere = Entity("geoobjekte", Add("geoobjekte", QStringLiteral("Nirgends")));
    bool cancel = false;
    EXPECT_THROW(Assign(picture, *nowhere, cancel), EInternalError);
    EXPECT_FALSE(Store.Db->InTransaction());
    EXPECT_EQ(Prompter.InternalErrors().size(), 1);
}

// ---- the move to another film ----

class FilmMoveFixture : public BildRulesFixture
{
protected:
    // A picture of the film with a stored copy, preview and thumbnail file in the store.
    QString PictureWithFiles(const QString &film, int position, int64_t bytes)
    {
        // The size is in bytes here, whereas films count in megabytes. The row is then read back
        // so that the file names are asked of the stored picture.
        const QString picture = Store.AddPicture(film, position, [&](ZBild &p) { p.FieldByID(ZBild::FieldSize)->SetAsInt64(bytes); });
        std::unique_ptr<ZBild> read = Store.Read<ZBild>(picture);
        for (const QString &name : {read->GetPixFileName(), read->GetPreviewFileName(), read->GetThumbnailFileName()}) {
            QFile file(name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
            // The content does not matter, since the tests look only at whether a file exists.
            // QFile closes the file when it goes out of scope at the end of each turn.
            file.write("jpeg");
        }
        return picture;
    }

    // Sets the film's counters by hand, since AddPicture does not raise them: the target film in
    // the first test below starts at 2, gets two pictures and must stand at 3 after one move.
    QString AddCountedFilm(int number, int pictures, int megabytes, const QString &volume = QString())
    {
        return Store.AddFilm(number, volume, [&](ZFilm &f) {
            f.FieldByID(ZFilm::FieldBilder)->SetAsInteger(pictures);
            f.FieldByID(ZFilm::FieldSize)->SetAsInteger(megabytes);
        });
    }

    int Counter(const QString &film, uint32_t field) { return Store.Read<ZFilm>(film)->FieldByID(field)->AsInteger(); }
};

// The picture has 3 * 1048576 + 17 bytes, which counts as 3 whole megabytes. The old film
// therefore goes from 5 to 2 and the new one from 1 to 4. Positions 1 and 2 are taken in the new
// film, so the picture gets 3.
TEST_F(FilmMoveFixture, AMovedPictureTakesTheFirstFreePositionBothCountersAndItsFiles)
{
    const QString from = AddCountedFilm(1, 1, 5);
    const QString to = AddCountedFilm(2, 2, 1);
    Store.AddPicture(to, 1);
    Store.AddPicture(to, 2);
    const QString picture = PictureWithFiles(from, 1, 3 * 1048576 + 17);
    std::unique_ptr<ZBild> before = Store.Read<ZBild>(picture);
    // The names must be taken before the move, because they depend on the film and the record
    // gives others afterwards.
    const QStringList oldNames{before->GetPixFileName(), before->GetPreviewFileName(), before->GetThumbnailFileName()};

    // The test plays the command that moves several pictures in one transaction. AssignTo must
    // then work inside it and neither commit nor roll it back.
    Store.Db->BeginTransaction();
    std::unique_ptr<ZEntry> target = Entity("filme", to);
    bool cancel = false;
    EXPECT_TRUE(before->AssignTo(*target, cancel));
    EXPECT_FALSE(cancel);
    // The outer transaction is the caller's: the files wait for its commit.
    EXPECT_TRUE(Store.Db->InTransaction());
    for (const QString &name : oldNames)
        EXPECT_TRUE(QFileInfo::exists(name)) << name.toStdString();
    Store.Db->CommitTransaction();

    // Read anew after the commit, so that the film, the position and the file names come from the
    // stored row.
    std::unique_ptr<ZBild> after = Store.Read<ZBild>(picture);
    EXPECT_EQ(after->FieldByID(ZBild::FieldFilm)->AsString(), to);
    EXPECT_EQ(after->FieldByID(ZBild::FieldFilmPos)->AsInteger(), 3);
    EXPECT_EQ(Counter(from, ZFilm::FieldBilder), 0);
    EXPECT_EQ(Counter(to, ZFilm::FieldBilder), 3);
    EXPECT_EQ(Counter(from, ZFilm::FieldSize), 2);
    EXPECT_EQ(Counter(to, ZFilm::FieldSize), 4);
    const QStringList newNames{after->GetPixFileName(), after->GetPreviewFileName(), after->GetThumbnailFileName()};
    // Both lists hold copy, preview and thumbnail in the same order, so equal indexes compare the
    // same kind of file. The new path contains the film's key in lower case.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(QFileInfo::exists(oldNames.at(i))) << oldNames.at(i).toStdString();
        EXPECT_TRUE(QFileInfo::exists(newNames.at(i))) << newNames.at(i).toStdString();
        EXPECT_TRUE(newNames.at(i).contains(to.toLower()));
    }
    EXPECT_TRUE(Prompter.Messages().isEmpty());
}

TEST_F(FilmMoveFixture, ARolledBackMoveLeavesTheFilesAndAFailedFileMoveIsReported)
{
    const QString from = AddCountedFilm(1, 1, 0);
    const QString to = AddCountedFilm(2, 0, 0);
    const QString picture = PictureWithFiles(from, 1, 10);
    std::unique_ptr<ZBild> before = Store.Read<ZBild>(picture);
    const QString preview = before->GetPreviewFileName();

    Store.Db->BeginTransaction();
    bool cancel = false;
    EXPECT_TRUE(Store.Read<ZBild>(picture)->AssignTo(*Entity("filme", to), cancel));
    // The rollback has to drop the pending file moves together with the row changes. Otherwise the
    // files would lie under the new film while the picture still belongs to the old one.
    Store.Db->RollbackTransaction();
    EXPECT_TRUE(QFileInfo::exists(preview));
    EXPECT_EQ(Text(picture, ZBild::FieldFilm), from);

    // A preview of that name is in the way at the target: it is not replaced, and the user hears
    // which file stayed.
    QDir().mkpath(Store.PreviewsDir() + to.toLower());
    // Built by hand as the path the moved preview would get: the previews folder, the film's key
    // and the picture's key, both in lower case. An empty file there is enough to block the move.
    const QString blocking = Store.PreviewsDir() + to.toLower() + QLatin1Char('/') + picture.toLower() + QStringLiteral(".prv.jpg");
    QFile file(blocking);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Set up before the call, because a box shown during AssignTo must find its answer waiting.
    Prompter.Answer(mrNo);
    // No outer transaction is open this time, so the commit inside AssignTo is the final one and
    // the files are moved before the call returns.
    EXPECT_TRUE(Store.Read<ZBild>(picture)->AssignTo(*Entity("filme", to), cancel));
    EXPECT_TRUE(QFileInfo::exists(preview));
    const QString report = FormatLangText(9601, {preview, blocking});
    bool reported = false;
    // Searches the whole list, as the report need not be the last or the sole message shown.
    for (const ZScriptedPrompter::Message &message : Prompter.Messages())
        reported = reported || (message.Kind == ZMessageKind::Error && message.Text == report);
    EXPECT_TRUE(reported);
    // The row keeps its new film although a file stayed behind: the files are moved after the
    // commit, when the change can no longer be taken back.
    EXPECT_EQ(Text(picture, ZBild::FieldFilm), to);
}

// Each refusal shows exactly one warning, sets cancel so that the caller stops, and leaves the
// film link and the counter as they were.
TEST_F(FilmMoveFixture, RefusedMovesWarnCancelAndChangeNothing)
{
    const QString volume = Store.AddVolume(QStringLiteral("Platte"), Store.Path(QStringLiteral("vol/")), 0);
    const QString from = AddCountedFilm(1, 1, 0);
    const QString onVolume = AddCountedFilm(2, 0, 0, volume);
    const QString closed = Store.AddFilm(3, QString(), [](ZFilm &f) { f.FieldByID(ZFilm::FieldNoImport)->SetAsBoolean(true); });
    // Room for one picture, which the next line takes. A full film gives the same text as one that
    // takes no imports.
    const QString full = Store.AddFilm(4, QString(), [](ZFilm &f) { f.FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(1); });
    Store.AddPicture(full, 1);
    const QString picture = Store.AddPicture(from, 1);
    struct Case
    {
        const char *Name;
        QString Film;
        int Text;
    };
    const Case cases[] = {
        {"same film", from, 633},
        {"other volume", onVolume, 634},
        {"film takes no pictures", closed, 635},
        {"no free position", full, 635},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        // The prompter gathers messages over all the cases, so each case compares with the number
        // there was before it.
        const int shown = Prompter.Messages().size();
        bool cancel = false;
        EXPECT_FALSE(Assign(picture, *Entity("filme", row.Film), cancel));
        EXPECT_TRUE(cancel);
        EXPECT_FALSE(Store.Db->InTransaction());
        // An ASSERT and not an EXPECT, because last() below needs a list that is not empty.
        ASSERT_EQ(Prompter.Messages().size(), shown + 1);
        EXPECT_EQ(Prompter.Messages().last().Kind, ZMessageKind::Warning);
        EXPECT_EQ(Prompter.Messages().last().Text, GetLangText(row.Text));
        EXPECT_EQ(Text(picture, ZBild::FieldFilm), from);
        EXPECT_EQ(Counter(from, ZFilm::FieldBilder), 1);
    }
}

// The second picture is already on the target film and is refused as in the case "same film"
// above. That must undo the refused call alone, not the move made earlier in the same outer
// transaction.
TEST_F(FilmMoveFixture, ARefusalInsideTheCommandsTransactionKeepsWhatEarlierPicturesDid)
{
    const QString from = AddCountedFilm(1, 2, 0);
    const QString to = AddCountedFilm(2, 0, 0);
    const QString first = Store.AddPicture(from, 1);
    const QString onTarget = Store.AddPicture(to, 5);
    Store.Db->BeginTransaction();
    std::unique_ptr<ZEntry> target = Entity("filme", to);
    bool cancel = false;
    EXPECT_TRUE(Store.Read<ZBild>(first)->AssignTo(*target, cancel));
    EXPECT_FALSE(Store.Read<ZBild>(onTarget)->AssignTo(*target, cancel));
    EXPECT_TRUE(cancel);
    // The depth is back at the test's own level, so the refused call has closed what it opened.
    // The commit that follows must not throw, which it would if the refusal had ended or spoiled
    // the outer transaction.
    EXPECT_EQ(Store.Db->TransactionDepth(), 1);
    EXPECT_NO_THROW(Store.Db->CommitTransaction());
    EXPECT_EQ(Text(first, ZBild::FieldFilm), to);
    // Counts the moved picture alone: the film's counter started at 0, and the picture put there
    // by AddPicture was not added to it.
    EXPECT_EQ(Counter(to, ZFilm::FieldBilder), 1);
}

// ---- word index and keywords ----

TEST_F(BildRulesFixture, TheTextsMakeTheAutomaticWords)
{
    const QString film = Store.AddFilm(1);
    // Words are stored in capitals with the umlaut reduced to its base letter, so "Köln" becomes
    // KOLN. The two-letter "am" gives no row, while the number does.
    const QString picture = Store.AddPicture(film, 1, [](ZBild &p) { p.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Köln 2005 am Dom")); });
    EXPECT_EQ(Words(picture), (QStringList{"2005:0:", "DOM:0:", "KOLN:0:"}));

    std::unique_ptr<ZBild> edited = Store.Read<ZBild>(picture);
    edited->FieldByID(ZBild::FieldLangText)->SetAsString(QStringLiteral("Der Dom, im Winter."));
    edited->FieldByID(ZBild::FieldStandpunkt)->SetAsString(QStringLiteral("Deutzer Brücke"));
    edited->UpdateRecord();
    // The index covers caption, long text and standpunkt together. "Dom" stands in two of them but
    // gives one row, the comma and the full stop are cut off, and "im" is left out like "am"
    // before.
    EXPECT_EQ(Words(picture), (QStringList{"2005:0:", "BRUCKE:0:", "DER:0:", "DEUTZER:0:", "DOM:0:", "KOLN:0:", "WINTER:0:"}));
}

// The steps build on each other: each starts from the rows the step before left. A word has one
// row, which is either automatic with an empty caption or manual with the spelling the user gave.
// Adding and removing a keyword turns that row over, and it is deleted when no text of the picture
// contains the word.
TEST_F(BildRulesFixture, ManualKeywordsTurnRowsOverAndSurviveSaves)
{
    // One word comes from the caption and one from standpunkt, so the removals below can show that
    // both texts are looked at before a row is deleted.
    const QString picture = Store.AddPicture(Store.AddFilm(1), 1, [](ZBild &p) {
        p.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Köln"));
        p.FieldByID(ZBild::FieldStandpunkt)->SetAsString(QStringLiteral("Rheinufer"));
    });
    auto picture_ = [&] { return Store.Read<ZBild>(picture); };
    struct Step
    {
        const char *Name;
        std::function<void(ZBild &)> Action;
        QStringList Words;
    };
    // AddKeyword takes the spelling to show and the normalised form used to find the row;
    // RemoveKeyword takes the normalised form alone. DOM is in no text and vanishes when removed,
    // whereas KOLN and RHEINUFER fall back to automatic rows.
    const Step steps[] = {
        {"an automatic word becomes manual", [](ZBild &p) { p.AddKeyword(QStringLiteral("Köln"), QStringLiteral("KOLN")); },
         {"KOLN:1:Köln", "RHEINUFER:0:"}},
        {"a save keeps it and adds no automatic twin",
         [](ZBild &p) {
             // No field has changed in this step, so the save is asked for explicitly. It makes
             // the word index run again over a word that is manual by now.
             p.SetSaveAnyway(true);
             p.UpdateRecord();
         },
         {"KOLN:1:Köln", "RHEINUFER:0:"}},
        {"adding it again changes nothing", [](ZBild &p) { p.AddKeyword(QStringLiteral("Köln"), QStringLiteral("KOLN")); },
         {"KOLN:1:Köln", "RHEINUFER:0:"}},
        {"a new keyword is a new row", [](ZBild &p) { p.AddKeyword(QStringLiteral("Dom"), QStringLiteral("DOM")); },
         {"DOM:1:Dom", "KOLN:1:Köln", "RHEINUFER:0:"}},
        {"removed while in the caption it turns automatic", [](ZBild &p) { p.RemoveKeyword(QStringLiteral("KOLN")); },
         {"DOM:1:Dom", "KOLN:0:", "RHEINUFER:0:"}},
        {"removed while in no text it goes", [](ZBild &p) { p.RemoveKeyword(QStringLiteral("DOM")); },
         {"KOLN:0:", "RHEINUFER:0:"}},
        {"a word of standpunkt made manual", [](ZBild &p) { p.AddKeyword(QStringLiteral("Rheinufer"), QStringLiteral("RHEINUFER")); },
         {"KOLN:0:", "RHEINUFER:1:Rheinufer"}},
        {"turns automatic again, as a save would make it", [](ZBild &p) { p.RemoveKeyword(QStringLiteral("RHEINUFER")); },
         {"KOLN:0:", "RHEINUFER:0:"}},
        {"an automatic row is not removed", [](ZBild &p) { p.RemoveKeyword(QStringLiteral("KOLN")); },
         {"KOLN:0:", "RHEINUFER:0:"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.Name);
        // The picture is read anew for each step, so an action cannot lean on what the record
        // before it had in memory.
        step.Action(*picture_());
        EXPECT_EQ(Words(picture), step.Words);
    }
}

// The automatic and the manual row for DOM have to be merged into one, and the save that follows
// must not bring an automatic twin back.
TEST_F(BildRulesFixture, SeveralRowsOfOneWordBecomeOneManualRow)
{
    const QString picture = Store.AddPicture(Store.AddFilm(1), 1, [](ZBild &p) { p.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Dom")); });
    // As an import may have left them: a manual row beside the automatic one.
    Add("bildwoerter", QStringLiteral("Dom"), [&](ZDataRecord &r) {
        r.FieldByID(ZBildWort::FieldBild)->LoadStorageText(picture);
        r.FieldByID(ZBildWort::FieldNormiert)->SetAsString(QStringLiteral("DOM"));
        r.FieldByID(ZBildWort::FieldStichwort)->SetAsBoolean(true);
    });
    Store.Read<ZBild>(picture)->AddKeyword(QStringLiteral("Dom"), QStringLiteral("DOM"));
    EXPECT_EQ(Words(picture), QStringList{"DOM:1:Dom"});
    std::unique_ptr<ZBild> saved = Store.Read<ZBild>(picture);
    saved->SetSaveAnyway(true);
    saved->UpdateRecord();
    EXPECT_EQ(Words(picture), QStringList{"DOM:1:Dom"});
}

// ---- XML ----

TEST_F(BildRulesFixture, TheXmlFormListsTheLinkRowsAfterTheFields)
{
    // The two words of the caption account for the two bildwoerter items counted below.
    const QString picture = Store.AddPicture(Store.AddFilm(1), 1, [](ZBild &p) { p.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Dom Köln")); });
    std::unique_ptr<ZBild> read = Store.Read<ZBild>(picture);
    read->AddPerson(*Entity("personen", Add("personen", QStringLiteral("Anna"))));
    // A topic is linked as well although the expected lists hold none for topics, so the test
    // would notice if one appeared.
    read->AddTopic(*Entity("themen", Add("themen", QStringLiteral("Kirchen"))));
    ZXmlDocument document = NewXmlDocument();
    ZXmlNode root = NewDocElement(document, "bild");
    SetRootElement(document, root);
    read->WriteXml(root, false);
    QList<QByteArray> lists;
    // Walks the direct children alone, so the root, which is itself named "bild", is not counted.
    // The comparison also fixes the order of the lists and shows that a list without rows is still
    // written.
    for (ZXmlNode child = FirstChildElement(root); child; child = NextElement(child))
        if (GetNodeName(child).startsWith("bild"))
            lists.append(GetNodeName(child));
    EXPECT_EQ(lists, (QList<QByteArray>{"bildhardware", "bildobjekte", "bildpersonen", "bildtiere", "bildwoerter"}));
    // Counts the item elements below the list of the given name, which must be a child of the
    // root.
    auto items = [&](const QByteArray &name) {
        int count = 0;
        for (ZXmlNode item = FindChildElement(FindChildElement(root, name), "item"); item; item = FindNextElement(item, "item"))
            ++count;
        return count;
    };
    EXPECT_EQ(items("bildpersonen"), 1);
    EXPECT_EQ(items("bildwoerter"), 2);
    EXPECT_EQ(items("bildhardware"), 0);
    // The document is freed by hand and last, because the root and the nodes reached from it
    // belong to it.
    FreeXmlDocument(document);
}

// ---- the delete cascade on both backends ----

class PictureDeleteOnBackend : public ZStoreOnBackend
{
};

// Two pictures with the same links lie on one film, and one is deleted. The film's count goes from
// 2 to 1, and its size from 9 to 4, since 5 * 1048576 + 3 bytes count as 5 megabytes. The
// diamagazine row goes from 4 to 3.
TEST_P(PictureDeleteOnBackend, ADeletedPictureTakesItsRowsAndCountsAndItsFilesAfterTheCommit)
{
    ZStoreCatalogue &store = *Store;
    const QString tray = store.AddRow(TableIndex("diamagazine"), QStringLiteral("Magazin"),
                                      [](ZDataRecord &r) { r.Fields().FieldByName(QStringLiteral("bilder"))->SetAsInteger(4); });
    const QString film = store.AddFilm(1, QString(), [](ZFilm &f) {
        f.FieldByID(ZFilm::FieldBilder)->SetAsInteger(2);
        f.FieldByID(ZFilm::FieldSize)->SetAsInteger(9);
    });
    auto picture = [&](int position) {
        return store.AddPicture(film, position, [&](ZBild &p) {
            p.FieldByID(ZBild::FieldSize)->SetAsInt64(5 * 1048576 + 3);
            p.FieldByID(ZBild::FieldDiaMagazin)->LoadStorageText(tray);
            p.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Dom"));
        });
    };
    const QString doomed = picture(1);
    const QString kept = picture(2);
    // The tables whose rows point at a picture, each with the column that does so; galleryimages
    // uses source instead of bild. The word index is missing here because saving the captioned
    // pictures has filled it already, and it is checked by itself below.
    const std::vector<std::pair<const char *, const char *>> referrers = {
        {"favbilder", "bild"},   {"bildobjekte", "bild"}, {"bildpersonen", "bild"}, {"bildtiere", "bild"},
        {"bildthemen", "bild"},  {"bildhardware", "bild"}, {"exifdata", "bild"},    {"galleryimages", "source"},
        {"exportdefentries", "bild"},
    };
    // Adds one row per table for each of the two pictures, so a cascade that takes too much shows
    // up as clearly as one that takes too little. The column is captured by an initialiser because
    // a structured binding cannot be captured by name in older language standards.
    for (const auto &[table, column] : referrers)
        for (const QString &key : {doomed, kept})
            store.AddRow(TableIndex(table), QString(), [&, column = column](ZDataRecord &r) {
                r.Fields().FieldByName(QString::fromLatin1(column))->LoadStorageText(key);
            });
    std::unique_ptr<ZBild> record = store.Read<ZBild>(doomed);
    const QString preview = record->GetPreviewFileName();
    // QFile does not create missing folders, so the path has to exist before the file can be
    // written.
    QDir().mkpath(QFileInfo(preview).path());
    QFile file(preview);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    store.Db->BeginTransaction();
    record->DeleteRecord();
    // The rows are deleted but the transaction is still open, so the file must stay: a rollback
    // could bring the picture back, but not a deleted file.
    EXPECT_TRUE(QFileInfo::exists(preview));
    store.Db->CommitTransaction();

    EXPECT_FALSE(QFileInfo::exists(preview));
    EXPECT_EQ(store.Read<ZBild>(doomed), nullptr);
    EXPECT_NE(store.Read<ZBild>(kept), nullptr);
    for (const auto &[table, column] : referrers) {
        SCOPED_TRACE(table);
        ZTable &rows = *store.Db->GetTable(TableIndex(table));
        const QString condition = QString::fromLatin1(column) + QStringLiteral(" = ?");
        EXPECT_EQ(rows.CountWhere(condition, {doomed}), 0);
        EXPECT_EQ(rows.CountWhere(condition, {kept}), 1);
    }
    // The caption "Dom" gave each picture one word row, so the kept picture still has exactly one.
    EXPECT_EQ(store.Db->GetTable(TableIndex("bildwoerter"))->CountWhere(QStringLiteral("bild = ?"), {doomed}), 0);
    EXPECT_EQ(store.Db->GetTable(TableIndex("bildwoerter"))->CountWhere(QStringLiteral("bild = ?"), {kept}), 1);
    std::unique_ptr<ZFilm> counted = store.Read<ZFilm>(film);
    EXPECT_EQ(counted->FieldByID(ZFilm::FieldBilder)->AsInteger(), 1);
    EXPECT_EQ(counted->FieldByID(ZFilm::FieldSize)->AsInteger(), 4);
    std::unique_ptr<ZDataRecord> trayRow = store.Db->GetTable(TableIndex("diamagazine"))->FindByUkey(tray);
    EXPECT_EQ(trayRow->Fields().FieldByName(QStringLiteral("bilder"))->AsInteger(), 3);
}

// The counterpart to the test above: after a rollback the row is back, and the pending removal of
// the thumbnail must have been dropped with it.
TEST_P(PictureDeleteOnBackend, ARolledBackDeleteKeepsTheStoreFiles)
{
    const QString picture = Store->AddPicture(Store->AddFilm(1), 1);
    std::unique_ptr<ZBild> record = Store->Read<ZBild>(picture);
    const QString thumbnail = record->GetThumbnailFileName();
    QDir().mkpath(QFileInfo(thumbnail).path());
    QFile file(thumbnail);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Store->Db->BeginTransaction();
    record->DeleteRecord();
    Store->Db->RollbackTransaction();
    EXPECT_TRUE(QFileInfo::exists(thumbnail));
    EXPECT_NE(Store->Read<ZBild>(picture), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, PictureDeleteOnBackend, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         StoreBackendName);

// ---- a gallery that another session holds ----

class ZGalleryObjectStandIn : public ZEntry, public ZPictureCollector
{
public:
    // Keeps a reference to the gallery's record, which must therefore outlive this object.
    ZGalleryObjectStandIn(ZRecordContext *database, ZDataRecord &gallery) : ZEntry(database, QStringLiteral("0045")), FGallery(gallery) {}
    // The lock is taken on the gallery's row and not on the object itself, so a session that holds
    // the gallery blocks its objects too.
    bool TryLockForPictures() override { return TryLockForEdit(FGallery); }
    bool AddPicture(const QString &pictureKey) override
    {
        Added.append(pictureKey);
        return true;
    }
    QStringList Added;

private:
    ZDataRecord &FGallery;
};

TEST(PictureOnLockedGallery, IsRefusedWithTheLockedBoxAndStopsTheCaller)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    std::unique_ptr<ZDataBase> mine = OpenMariaDbCatalogue(server);
    ASSERT_NE(mine, nullptr);
    ZDataBase other;
    // A second connection to the same database is a session of its own, so a row lock it holds
    // stands against the first one.
    other.AttachBackend(OpenMySqlDatabase(server.Params()), false);
    ZScriptedPrompter prompter;

    const QString gallery = AddCaptionedRow(*mine, TableIndex("galleries"), QStringLiteral("Reise"));
    const QString film = AddCaptionedRow(*mine, TableIndex("filme"), QStringLiteral("Film"));
    const QString picture = AddCaptionedRow(*mine, TableIndex("bilder"), QStringLiteral("Dom"),
                                            [&](ZDataRecord &r) { r.FieldByID(ZBild::FieldFilm)->LoadStorageText(film); });

    // The lock lasts as long as this transaction, so it stays open while the first session tries.
    other.BeginTransaction();
    ASSERT_TRUE(other.LockRows(*other.GetTable(TableIndex("galleries")), QStringLiteral("ukey = ?"), {gallery}));

    std::unique_ptr<ZDataRecord> galleryRow = mine->GetTable(TableIndex("galleries"))->FindByUkey(gallery);
    ZGalleryObjectStandIn object(mine.get(), *galleryRow);
    std::unique_ptr<ZDataRecord> read = mine->GetTable(TableIndex("bilder"))->FindByUkey(picture);
    bool cancel = false;
    // The cast to a reference throws if the row was not read as a picture, so no null check is
    // needed.
    EXPECT_FALSE(dynamic_cast<ZBild &>(*read).AssignTo(object, cancel));
    EXPECT_TRUE(cancel);
    // The lock is asked for before the picture is handed over, so a refusal leaves the object
    // untouched.
    EXPECT_TRUE(object.Added.isEmpty());
    EXPECT_EQ(prompter.RecordLockedBoxes().size(), 1);
    EXPECT_FALSE(mine->InTransaction());

    // Ending the transaction frees the gallery. The same picture record and the same object are
    // used again, which shows that a refused attempt leaves both fit for another try.
    other.RollbackTransaction();
    EXPECT_TRUE(dynamic_cast<ZBild &>(*read).AssignTo(object, cancel));
    EXPECT_FALSE(cancel);
    EXPECT_EQ(object.Added, QStringList{picture});
}

} // namespace
