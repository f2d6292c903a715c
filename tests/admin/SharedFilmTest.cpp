// The film of listed pictures on a real catalogue: the pictures of one film read one shared
// record out of the database's film cache, a picture that asks for a film it may change gets a
// copy of its own, and a record made from a row finds each of its columns by name whatever the
// select's column order and whichever record of another layout the same row loaded before.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "records/ColumnTable.h"

#include <QStringList>

#include <memory>
#include <vector>
#include "records/TableNumbers.h"

namespace {

using columndata::tFilme;
using columndata::tBilder;

class SharedFilmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FDataBase = OpenFirebirdCatalogue(QStringLiteral("sharedfilm"));
        ASSERT_TRUE(FDataBase);
        FFilm = AddFilm(7);
        FOther = AddFilm(8);
        for (int position = 1; position <= 3; ++position)
            AddPicture(FFilm, position, QStringLiteral("Bild %1").arg(position));
    }

    QString AddFilm(int number)
    {
        const QString key = NewRecordKey();
        FDataBase->ExecSql(QStringLiteral("insert into filme (ukey, caption, nummer) values (?, ?, ?)"), {},
                           {key, QStringLiteral("Film %1").arg(number), number});
        return key;
    }

    QString AddPicture(const QString &film, int position, const QString &caption)
    {
        const QString key = NewRecordKey();
        FDataBase->ExecSql(QStringLiteral("insert into bilder (ukey, caption, film, filmpos) values (?, ?, ?, ?)"), {},
                           {key, caption, film, position});
        return key;
    }

    // The pictures of the film in film order, as a listing makes them.
    std::vector<std::unique_ptr<ZBild>> ListFilm(const QString &film)
    {
        std::vector<std::unique_ptr<ZBild>> pictures;
        FDataBase->QueryPicturesEach(QStringLiteral("select * from bilder where film = ? order by filmpos"), {film},
                                     [&](std::unique_ptr<ZDataRecord> record) {
                                         auto *picture = dynamic_cast<ZBild *>(record.get());
                                         EXPECT_NE(picture, nullptr);
                                         if (picture) {
                                             record.release();
                                             pictures.emplace_back(picture);
                                         }
                                         return true;
                                     });
        return pictures;
    }

    static int Number(const ZFilm *film) { return film ? film->FieldByID(ZFilm::FieldNummer)->AsInteger() : -1; }

    ZScriptedPrompter FPrompter;
    std::unique_ptr<ZDataBase> FDataBase;
    QString FFilm;
    QString FOther;
};

TEST_F(SharedFilmTest, ThePicturesOfOneFilmReadOneRecordOfTheCache)
{
    FDataBase->ClearFilmCache();
    const std::vector<std::unique_ptr<ZBild>> pictures = ListFilm(FFilm);
    ASSERT_EQ(pictures.size(), 3u);
    const ZFilm *film = pictures[0]->SharedFilm();
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(film->Ukey(), FFilm);
    EXPECT_EQ(film, FDataBase->FindCachedFilm(FFilm)) << "the cache's record itself, not a copy";
    for (const auto &picture : pictures) {
        EXPECT_EQ(picture->SharedFilm(), film);
        EXPECT_EQ(picture->GetFilmPosText(), QStringLiteral("7-%1").arg(picture->FieldByID(ZBild::FieldFilmPos)->AsInteger(), 3, 10, QLatin1Char('0')));
    }
    EXPECT_EQ(FDataBase->FilmCacheCount(), 1);
}

TEST_F(SharedFilmTest, APictureThatMayChangeItsFilmGetsACopyTheOthersDoNotSee)
{
    FDataBase->ClearFilmCache();
    const std::vector<std::unique_ptr<ZBild>> pictures = ListFilm(FFilm);
    ASSERT_EQ(pictures.size(), 3u);
    const ZFilm *shared = pictures[1]->SharedFilm();
    ZFilm *own = pictures[0]->GetFilm();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->Ukey(), FFilm);
    EXPECT_FALSE(own->Modified());
    EXPECT_EQ(pictures[0]->GetFilm(), own) << "one copy per picture and film";

    own->FieldByID(ZFilm::FieldNummer)->SetAsInteger(9);
    // From now on the picture reads its own copy, the others and the cache the stored film.
    EXPECT_EQ(pictures[0]->SharedFilm(), own);
    EXPECT_EQ(pictures[0]->GetFilmPosText(), QStringLiteral("9-001"));
    EXPECT_EQ(pictures[1]->GetFilmPosText(), QStringLiteral("7-002"));
    EXPECT_EQ(Number(pictures[2]->SharedFilm()), 7);
    EXPECT_EQ(Number(dynamic_cast<ZFilm *>(FDataBase->FindCachedFilm(FFilm))), 7);
}

TEST_F(SharedFilmTest, AReadFilmStaysThePicturesSnapshotWhenTheCacheLetsGo)
{
    FDataBase->ClearFilmCache();
    const std::vector<std::unique_ptr<ZBild>> pictures = ListFilm(FFilm);
    ASSERT_EQ(pictures.size(), 3u);
    for (const auto &picture : pictures)
        ASSERT_EQ(Number(picture->SharedFilm()), 7);
    const std::vector<std::unique_ptr<ZBild>> unread = ListFilm(FFilm);
    ASSERT_EQ(unread.size(), 3u);

    // The film is renumbered through a record of its own: writing it drops the cached row.
    std::unique_ptr<ZDataRecord> stored = FDataBase->GetTable(tFilme)->FindByUkey(FFilm);
    ASSERT_NE(stored, nullptr);
    stored->FieldByID(ZFilm::FieldNummer)->SetAsInteger(11);
    ASSERT_NO_THROW(stored->UpdateRecord());
    EXPECT_EQ(FDataBase->FindCachedFilm(FFilm), nullptr);

    // The listed pictures keep what they read, as their own copies did; so does the copy one
    // of them makes of it now.
    EXPECT_EQ(Number(pictures[0]->SharedFilm()), 7);
    EXPECT_EQ(Number(pictures[1]->GetFilm()), 7);
    FDataBase->ClearFilmCache();
    EXPECT_EQ(Number(pictures[2]->SharedFilm()), 7);

    // A picture that had not read its film yet, and a new listing, read the row as it is now.
    EXPECT_EQ(Number(unread[0]->SharedFilm()), 11);
    const std::vector<std::unique_ptr<ZBild>> again = ListFilm(FFilm);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(Number(again[0]->SharedFilm()), 11);
    EXPECT_EQ(again[0]->SharedFilm(), unread[0]->SharedFilm());
}

TEST_F(SharedFilmTest, AnotherFilmKeyDropsTheFilmThePictureHeld)
{
    const std::vector<std::unique_ptr<ZBild>> pictures = ListFilm(FFilm);
    ASSERT_EQ(pictures.size(), 3u);
    ZBild &picture = *pictures[0];
    ASSERT_EQ(Number(picture.SharedFilm()), 7);
    ASSERT_EQ(Number(pictures[1]->GetFilm()), 7);

    struct Case
    {
        const char *name;
        ZBild *picture;
    };
    // One held the shared record, the other its own copy.
    for (const Case &c : {Case{"shared", &picture}, Case{"own copy", pictures[1].get()}}) {
        SCOPED_TRACE(c.name);
        c.picture->FieldByID(ZBild::FieldFilm)->LoadStorageText(FOther);
        EXPECT_EQ(Number(c.picture->SharedFilm()), 8);
        EXPECT_EQ(Number(c.picture->GetFilm()), 8);
        c.picture->FieldByID(ZBild::FieldFilm)->LoadStorageText(QStringLiteral("-"));
        EXPECT_EQ(c.picture->SharedFilm(), nullptr);
        EXPECT_EQ(c.picture->GetFilm(), nullptr);
    }
}

TEST_F(SharedFilmTest, EachRecordFindsItsColumnsByNameInAnyOrderAndLayout)
{
    const QString key = AddPicture(FOther, 4, QStringLiteral("Turm"));
    ZTable *pictures = FDataBase->GetTable(tBilder);
    // Every column of the picture, in the reverse of the record's field order.
    QStringList columns;
    const std::unique_ptr<ZDataRecord> layout = pictures->CreateRecord();
    for (const auto &field : layout->Fields())
        columns.prepend(field->ColumnName());
    int rows = 0;
    // The plain record has six fields, the picture dozens: the row answers both, taking turns.
    FDataBase->RunSelect(QStringLiteral("test"),
                         {QStringLiteral("select %1 from bilder where ukey = ?").arg(columns.join(QStringLiteral(", "))), {key}},
                         [&](const ZDataRow &row) {
                             ++rows;
                             for (int turn = 0; turn < 2; ++turn) {
                                 SCOPED_TRACE(turn);
                                 ZDataRecord plain(FDataBase.get());
                                 plain.LoadFromDataSet(row);
                                 EXPECT_EQ(plain.Ukey(), key);
                                 EXPECT_EQ(plain.FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Turm"));
                                 std::unique_ptr<ZDataRecord> record = pictures->CreateRecord();
                                 record->LoadFromDataSet(row);
                                 EXPECT_EQ(record->Ukey(), key);
                                 EXPECT_EQ(record->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Turm"));
                                 EXPECT_EQ(record->FieldByID(ZBild::FieldFilm)->AsString(), FOther);
                                 EXPECT_EQ(record->FieldByID(ZBild::FieldFilmPos)->AsInteger(), 4);
                                 EXPECT_FALSE(record->Modified());
                             }
                             return true;
                         });
    EXPECT_EQ(rows, 1);
}

TEST_F(SharedFilmTest, ARowWithoutOneOfTheRecordsColumnsIsAnError)
{
    ZTable *pictures = FDataBase->GetTable(tBilder);
    int rows = 0;
    FDataBase->RunSelect(QStringLiteral("test"), {QStringLiteral("select ukey, caption from bilder where film = ?"), {FFilm}},
                         [&](const ZDataRow &row) {
                             ++rows;
                             // Twice: the second load answers from the row's map of the layout.
                             for (int turn = 0; turn < 2; ++turn) {
                                 SCOPED_TRACE(turn);
                                 std::unique_ptr<ZDataRecord> record = pictures->CreateRecord();
                                 try {
                                     record->LoadFromDataSet(row);
                                     ADD_FAILURE() << "a picture loaded from two columns";
                                 } catch (const EDatabaseError &error) {
                                     EXPECT_EQ(QString::fromStdString(error.what()), QStringLiteral("Field 'updated' not found"));
                                 }
                             }
                             return false;
                         });
    EXPECT_EQ(rows, 1);
}

} // namespace
