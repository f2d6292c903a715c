/*
 * Prepares a catalogue for each test and makes it the program's open one by setting the globals
 * Session, DataBase and Config, which TearDown restores or clears. SetUp must have run before a
 * test calls AddPicture, which needs the open database and the key of the film row made there.
 * Generated source images go below "src" and exported files below "out" in the same temporary
 * folder, so the two never mix.
 */
#pragma once
// What the export tests share: a catalogue on the embedded Firebird as the open database with
// its picture store, a film 12 whose pictures have generated JPEG files, the shipped texts and
// a scripted prompter, and an output folder.
#include "CatalogueFixture.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"

#include "GloVar.h"
#include "PrgConfig.h"
#include "database/CustomisingLoad.h"
#include "entities/Bild.h"
#include "imaging/Codecs.h"
#include "records/Session.h"
#include "records/TableNumbers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class ExportCatalogueTest : public ::testing::Test
{
protected:
    static constexpr int kFilmTable = columndata::tFilme;
    static constexpr int kPictureTable = columndata::tBilder;

    void SetUp() override
    {
        ASSERT_TRUE(FFiles.isValid());
        // Kept so that TearDown can put it back: Session points to a member from here on and would
        // dangle once the fixture is destroyed.
        FPreviousSession = Session;
        Session = &FSession;
        FDb = OpenFirebirdCatalogue(QStringLiteral("export"));
        ASSERT_NE(FDb, nullptr);
        DataBase = FDb.get();
        Config = new TPrgConfig();
        LoadCustomising();
        const QString catalogue = FDb->DatabaseFileName();
        // A catalogue file "x.fdb" gives the store name "x_store", and the folder is made beside
        // the database file.
        const QString store = QFileInfo(catalogue).completeBaseName() + QStringLiteral("_store");
        ASSERT_TRUE(QDir(QFileInfo(catalogue).absolutePath()).mkpath(store));
        // The three kinds of picture file share the one store folder. The volumes are created
        // first and read in by ReloadStoreVolumes afterwards.
        for (const QString &key : {InternalPictureVolumeKey, InternalPreviewVolumeKey, InternalThumbVolumeKey}) {
            QString made;
            CreateInternalVolume(*FDb, key, store, made);
        }
        FDb->ReloadStoreVolumes();
        // The number 12 and the film position together give the names that the tests expect, such
        // as 12-003 for position 3.
        FFilm = AddCaptionedRow(*FDb, kFilmTable, QStringLiteral("Film 12"),
                                [](ZDataRecord &r) { r.Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(12); });
        // Out() appends the file name directly, so the folder has to end in a slash.
        FOut = FFiles.filePath(QStringLiteral("out")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(FOut));
    }

    void TearDown() override
    {
        // The global is cleared while FDb still owns the database, so nothing is left pointing at
        // it when the member is destroyed.
        DataBase = nullptr;
        LoadCustomising();
        delete Config;
        Config = nullptr;
        Session = FPreviousSession;
    }

    // A picture at the film position whose file is a generated JPEG (red left half, blue right)
    // of the size; fill sets further fields. Its key.
    QString AddPicture(int position, const QString &caption, int width = 120, int height = 80,
                       const std::function<void(ZDataRecord &)> &fill = {})
    {
        // Position 3 gives IMG_0003.JPG. A second picture at the same position would overwrite the
        // file of the first.
        const QString file = FFiles.filePath(QStringLiteral("src/IMG_%1.JPG").arg(position, 4, 10, QLatin1Char('0')));
        QDir().mkpath(QFileInfo(file).absolutePath());
        ZBitmap bitmap(width, height);
        bitmap.Fill(qRgb(0, 0, 255));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x)
                bitmap.SetPixel(x, y, qRgb(255, 0, 0));
        SaveJpegFile(bitmap, file, 92);
        // The row below is linked to the film through a raw pointer, so this record has to live
        // until AddCaptionedRow returns.
        std::unique_ptr<ZDataRecord> film = FDb->GetTable(kFilmTable)->FindByUkey(FFilm);
        return AddCaptionedRow(*FDb, kPictureTable, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZBild::FieldFilm)->SetAsDataRecord(film.get());
            r.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(position);
            r.FieldByID(ZBild::FieldFileName)->SetAsString(file);
            r.FieldByID(ZBild::FieldOrgNam)->SetAsString(QFileInfo(file).fileName());
            r.FieldByID(ZBild::FieldWidth)->SetAsInteger(width);
            r.FieldByID(ZBild::FieldHeight)->SetAsInteger(height);
            // Runs last, so a test can also override the fields set above.
            if (fill)
                fill(r);
        });
    }

    QString Out(const QString &name) const { return FOut + name; }

    ZSession FSession; // all rights
    ZSession *FPreviousSession = nullptr;
    ZShippedTexts FTexts;
    ZScriptedPrompter FPrompter;
    QTemporaryDir FFiles;
    std::unique_ptr<ZDataBase> FDb;
    QString FFilm;
    QString FOut;
};
