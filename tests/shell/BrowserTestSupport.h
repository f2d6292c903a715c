/*
 * Gives shell tests an open Firebird catalogue together with the process-wide objects the program
 * reads: Config, DataBase, Customising, ThumbnailCache, BrowserColumns and BrowserSortOrder. SetUp
 * fills or empties these in order of dependence, and TearDown takes them down again so that
 * nothing leaks into the next test. In between, the insert helpers write films, qualities and
 * pictures through FDataBase, and Select reads pictures back as objects the caller owns. A film or
 * quality has to be inserted before the picture that refers to it.
 */
#pragma once
// A browser over a real local catalogue: films and pictures written through the entity layer,
// thumbnails written into the catalogue's own picture store, the settings in a folder of the
// test's own.
#include "CatalogueFixture.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "ShellTestSupport.h"
#include "browser/ThumbCache.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "entities/Bild.h"
#include "records/ColumnTable.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

class BrowserCatalogueTest : public ShellTest
{
protected:
    static constexpr int tFilme = 2;
    static constexpr int tBilder = 3;
    static constexpr int tQualitaeten = 19;

    void SetUp() override
    {
        ShellTest::SetUp();
        Config = new TPrgConfig();
        FDataBase = OpenFirebirdCatalogue(QStringLiteral("browser"), &FFile);
        ASSERT_TRUE(FDataBase);
        // The global only borrows the database. FDataBase owns it, so the global has to be cleared
        // before FDataBase is reset.
        DataBase = FDataBase.get();
        LoadCustomising();
        ASSERT_TRUE(Customising);
        Customising->SetInteger(10007, 60); // height
        Customising->SetInteger(10008, 80); // width
        // The store folder lies beside the catalogue file and takes its name: a file x.fdb gets
        // the folder x_store.
        const QString store = QFileInfo(FFile).completeBaseName() + QStringLiteral("_store");
        ASSERT_TRUE(QDir(QFileInfo(FFile).absolutePath()).mkpath(store));
        QString made;
        CreateInternalVolume(*FDataBase, InternalThumbVolumeKey, store, made);
        // The volume was written after the database had been opened, so the volumes are read again
        // before GetThumbnailsDir is asked.
        FDataBase->ReloadStoreVolumes();
        ASSERT_FALSE(FDataBase->GetThumbnailsDir().isEmpty());
        if (ThumbnailCache)
            ThumbnailCache->ClearCache();
        // qDeleteAll frees the columns but leaves their pointers in the list, so clear has to
        // follow at once.
        qDeleteAll(BrowserColumns);
        BrowserColumns.clear();
        ResetSortOrder();
    }

    void TearDown() override
    {
        if (ThumbnailCache)
            ThumbnailCache->ClearCache();
        qDeleteAll(BrowserColumns);
        BrowserColumns.clear();
        ResetSortOrder();
        // Has to come before LoadCustomising, which would otherwise load the settings again, and
        // before the reset below, which would leave the global dangling.
        DataBase = nullptr;
        LoadCustomising(); // frees it without a database
        FDataBase.reset();
        delete Config;
        Config = nullptr;
        ShellTest::TearDown();
    }

    static void ResetSortOrder()
    {
        // Six values are copied, so BrowserSortOrder needs room for at least six.
        const uint8_t start[6] = {3, 0, 0, 0, 0, 0};
        std::copy(std::begin(start), std::end(start), std::begin(BrowserSortOrder));
    }

    std::unique_ptr<ZDataRecord> InsertFilm(int number)
    {
        // The record stays with the caller after the insert and can be passed straight to
        // InsertPicture. InsertFilm(7) writes the caption "Film 7" and the number 7.
        std::unique_ptr<ZDataRecord> film = FDataBase->GetTable(tFilme)->CreateRecord();
        film->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        film->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Film %1").arg(number));
        film->Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(number);
        film->InsertRecord();
        return film;
    }

    std::unique_ptr<ZDataRecord> InsertQuality(int level, int64_t colorCode)
    {
        std::unique_ptr<ZDataRecord> quality = FDataBase->GetTable(tQualitaeten)->CreateRecord();
        quality->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        quality->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Stufe %1").arg(level));
        quality->Fields().FieldByName(QStringLiteral("stufe"))->SetAsInteger(level);
        quality->Fields().FieldByName(QStringLiteral("thumbcolor"))->SetAsInt64(colorCode);
        quality->InsertRecord();
        return quality;
    }

    // The picture's thumbnail file is a plain colour, so a drawn cell shows whose it is.
    QString InsertPicture(const ZDataRecord &film, int position, const QString &caption, QRgb thumbColor = qRgb(0, 128, 255),
                          const ZDataRecord *quality = nullptr)
    {
        std::unique_ptr<ZDataRecord> record = FDataBase->GetTable(tBilder)->CreateRecord();
        // A cast to a reference throws if the table creates something other than a ZBild, so a
        // wrong table number fails here.
        auto &picture = dynamic_cast<ZBild &>(*record);
        const QString key = NewRecordKey();
        picture.FieldByID(FieldIdUkey)->SetAsString(key);
        picture.FieldByID(FieldIdCaption)->SetAsString(caption);
        picture.FieldByID(ZBild::FieldFilm)->SetAsDataRecord(&film);
        picture.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(position);
        if (quality)
            picture.FieldByID(ZBild::FieldQualitaet)->SetAsDataRecord(quality);
        picture.InsertRecord();
        // Same size as the width of 80 and height of 60 put into the settings by SetUp.
        ZBitmap thumb(80, 60);
        thumb.Fill(thumbColor);
        FDataBase->WriteThumbnail(picture, thumb);
        return key;
    }

    // The pictures of the select as the listing callers hand them to the browser, in the
    // select's order.
    std::vector<std::unique_ptr<ZBild>> Select(const QString &select, const QVariantList &values = {})
    {
        std::vector<std::unique_ptr<ZBild>> pictures;
        ZTable *table = FDataBase->GetTable(tBilder);
        FDataBase->RunSelect(QStringLiteral("test"), {select, values}, [&](const ZDataRow &row) {
            std::unique_ptr<ZDataRecord> record = table->CreateRecord();
            record->LoadFromDataSet(row);
            // release passes the object from the base pointer to the ZBild pointer; without it the
            // record would be deleted at the end of each row.
            pictures.emplace_back(dynamic_cast<ZBild *>(record.release()));
            return true;
        });
        return pictures;
    }

    std::vector<std::unique_ptr<ZBild>> AllPictures(const QString &order = QStringLiteral("filmpos"))
    {
        // The order is joined on as SQL text, so a list such as "film, filmpos desc" works too.
        return Select(QStringLiteral("select * from bilder order by ") + order);
    }

    std::unique_ptr<ZDataBase> FDataBase;
    QString FFile;
};
