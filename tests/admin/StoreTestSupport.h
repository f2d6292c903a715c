#pragma once
// What the tests of volumes, films and the picture store share: a real catalogue as the global
// DataBase with its per-database settings as the global Customising, the three store volumes in
// a temporary folder, the shipped texts, a trash of its own, rows made through the entities, and
// picture files with distinct channel values written by the tests.
#include "CatalogueFixture.h"
#include "GloVar.h"
#include "Language.h"
#include "LanguageSource.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "imaging/Bitmap.h"
#include "records/ColumnTable.h"
#include "records/TableRegistry.h"
#include "store/PictureStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <functional>
#include <memory>

// A colour per pixel whose three channels all differ and change with x and y differently, so a
// swapped channel, a mirrored row or a turned picture shows.
inline QRgb TestColour(int x, int y)
{
    return qRgb((20 * x + 7 * y + 11) % 256, (100 + 9 * x + 23 * y) % 256, (250 - 13 * x - 31 * y + 512) % 256);
}

inline ZBitmap TestBitmap(int width, int height)
{
    ZBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, TestColour(x, y));
    return bitmap;
}

inline bool WriteQtPicture(const QString &path, int width, int height, const char *format)
{
    return TestBitmap(width, height).ToQImage().save(path, format, 95);
}

// An 8-bit RGB TIFF in strips, written with libtiff itself.
inline bool WriteTiffPicture(const QString &path, int width, int height)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    std::vector<uint8_t> row(size_t(width) * 3);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb colour = TestColour(x, y);
            row[size_t(x) * 3] = uint8_t(qRed(colour));
            row[size_t(x) * 3 + 1] = uint8_t(qGreen(colour));
            row[size_t(x) * 3 + 2] = uint8_t(qBlue(colour));
        }
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

inline QImage ReadPicture(const QString &path)
{
    return QImage(path);
}

// Records what the loaders ask of the corrections of the import layer. Grey turns every pixel
// into (0, 0, 0) and exposure adds the brightness to the red channel, so a test sees from the
// pixels too which ran last.
class ZRecordingCorrections : public ZPictureCorrections
{
public:
    struct Exposure
    {
        int Brightness, Red, Green, Blue, Contrast, Gamma;
        bool operator==(const Exposure &) const = default;
    };
    QStringList Calls;
    QList<Exposure> Exposures;

    ZRecordingCorrections() { SetPictureCorrections(this); }
    ~ZRecordingCorrections() override { SetPictureCorrections(nullptr); }

    void ApplyExposureCorrection(ZBitmap &, int brightness, int red, int green, int blue, int contrast,
                                 int gamma) override
    {
        Calls.append(QStringLiteral("exposure"));
        Exposures.append({brightness, red, green, blue, contrast, gamma});
    }
    void ConvertToGrayscale(ZBitmap &) override { Calls.append(QStringLiteral("grey")); }
};

// The insert-medium dialog, scripted: one reply per showing.
class ZMediumScript : public ZScriptedPrompter, public ZMediumPrompter
{
public:
    struct Showing
    {
        QString File;
        QString Drive;
        bool BoxWas;
    };
    struct Reply
    {
        ZMediumAnswer Answer;
        bool TickBox;
    };
    QList<Reply> Replies;
    QList<Showing> Showings;
    std::function<void()> OnShow;

    ~ZMediumScript() override { EXPECT_TRUE(Replies.isEmpty()) << "unused medium answers"; }

    ZMediumAnswer askForMedium(const QString &fileName, const QString &driveName, bool &noAskAnymore) override
    {
        Showings.append({fileName, driveName, noAskAnymore});
        if (Replies.isEmpty()) {
            ADD_FAILURE() << "unscripted medium request";
            return ZMediumAnswer::Cancel;
        }
        const Reply reply = Replies.takeFirst();
        if (OnShow)
            OnShow();
        if (reply.TickBox)
            noAskAnymore = true;
        return reply.Answer;
    }
};

class ZCountingClock : public ZMediumClock
{
public:
    ZCountingClock() { SetMediumClock(this); }
    ~ZCountingClock() override { SetMediumClock(nullptr); }
    void Wait(int milliseconds) override
    {
        Waits.append(milliseconds);
        if (OnWait)
            OnWait(Waits.size());
    }
    QList<int> Waits;
    std::function<void(int)> OnWait;
};

// A catalogue with its picture store in a temporary folder, as the global database.
class ZStoreCatalogue
{
public:
    // dialect: sqlFirebird or sqlMySql (the caller has checked that the server is there).
    explicit ZStoreCatalogue(uint8_t dialect = sqlFirebird)
    {
        EXPECT_TRUE(FDir.isValid());
        FHadXdgData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        FOldXdgData = qgetenv("XDG_DATA_HOME");
        // The trash of this test; Qt wants its data folder to exist.
        QDir().mkpath(FDir.filePath(QStringLiteral("xdg-data")));
        qputenv("XDG_DATA_HOME", FDir.filePath(QStringLiteral("xdg-data")).toLocal8Bit());
        if (dialect == sqlMySql) {
            FServer = std::make_unique<ZMariaDbTestDatabase>();
            EXPECT_TRUE(FServer->Ok()) << FServer->Error().toStdString();
            Db = OpenMariaDbCatalogue(*FServer);
            if (Db)
                Db->SetDatabaseFileName(FDir.filePath(QStringLiteral("catalogue.mysql")));
        } else {
            Db = OpenFirebirdCatalogue(QStringLiteral("store"));
        }
        if (!Db) {
            ADD_FAILURE() << "no catalogue";
            return;
        }
        FOldDataBase = DataBase;
        DataBase = Db.get();
        Settings = new ZCustomising(Db.get());
        FOldCustomising = Customising;
        Customising = Settings;
        Settings->SetInteger(10002, 90);
        Settings->SetInteger(10003, 90);
        Settings->SetInteger(10004, 90);
        Settings->SetInteger(10005, 1600);
        Settings->SetInteger(10006, 1200);
        Settings->SetInteger(10007, 100);
        Settings->SetInteger(10008, 100);
        Settings->SetInteger(10009, 1);
        Settings->SetInteger(10010, 1);
        Settings->SetInteger(10012, 64);
        Settings->SetInteger(10013, 300);
        Settings->SetInteger(10014, 200);
        Settings->SetInteger(10015, 1);
        Settings->SetInteger(10016, 0);
        Settings->SetBool1Flag(17, true);
        for (const auto &[key, folder] : {std::pair{InternalPictureVolumeKey, "pix"}, std::pair{InternalPreviewVolumeKey, "prv"},
                                          std::pair{InternalThumbVolumeKey, "thb"}}) {
            EXPECT_TRUE(QDir().mkpath(FDir.filePath(QString::fromLatin1(folder))));
            AddVolume(QString::fromLatin1(folder), FDir.filePath(QString::fromLatin1(folder)) + QLatin1Char('/'),
                      ZVolume::PathAbsolute, QString(), key, true);
        }
    }

    ~ZStoreCatalogue()
    {
        if (Customising == Settings)
            Customising = FOldCustomising;
        delete Settings;
        if (DataBase == Db.get())
            DataBase = FOldDataBase;
        Db.reset();
        if (FHadXdgData)
            qputenv("XDG_DATA_HOME", FOldXdgData);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    QString Path(const QString &name) const { return FDir.filePath(name); }
    QString PicturesDir() const { return FDir.filePath(QStringLiteral("pix")) + QLatin1Char('/'); }
    QString PreviewsDir() const { return FDir.filePath(QStringLiteral("prv")) + QLatin1Char('/'); }
    QString ThumbnailsDir() const { return FDir.filePath(QStringLiteral("thb")) + QLatin1Char('/'); }
    QString TrashFiles() const { return FDir.filePath(QStringLiteral("xdg-data/Trash/files")); }

    template <class T> std::unique_ptr<T> Create()
    {
        std::unique_ptr<ZDataRecord> record = Db->TableByTypeCode(T(nullptr).GetTypeCode())->CreateRecord();
        auto *entity = dynamic_cast<T *>(record.get());
        EXPECT_NE(entity, nullptr);
        record.release();
        return std::unique_ptr<T>(entity);
    }

    template <class T> std::unique_ptr<T> Read(const QString &key)
    {
        Db->ClearFilmCache();
        std::unique_ptr<ZDataRecord> record = Db->TableByTypeCode(T(nullptr).GetTypeCode())->FindByUkey(key);
        auto *entity = dynamic_cast<T *>(record.get());
        record.release();
        return std::unique_ptr<T>(entity);
    }

    QString AddVolume(const QString &caption, const QString &path, int pathType, const QString &base = QString(),
                      const QString &key = NewRecordKey(), bool hidden = false,
                      const std::function<void(ZVolume &)> &fill = {})
    {
        std::unique_ptr<ZVolume> volume = Create<ZVolume>();
        volume->FieldByID(FieldIdUkey)->SetAsString(key);
        volume->FieldByID(FieldIdCaption)->SetAsString(caption);
        volume->FieldByID(ZVolume::FieldPath)->SetAsString(path);
        if (!base.isEmpty())
            volume->FieldByID(ZVolume::FieldBaseVolume)->LoadStorageText(base);
        volume->FieldByID(ZVolume::FieldPathType)->SetAsInteger(pathType);
        volume->FieldByID(ZVolume::FieldHidden)->SetAsBoolean(hidden);
        if (fill)
            fill(*volume);
        volume->InsertRecord();
        return key;
    }

    QString AddFilm(int number, const QString &volume = QString(), const std::function<void(ZFilm &)> &fill = {})
    {
        std::unique_ptr<ZFilm> film = Create<ZFilm>();
        const QString key = NewRecordKey();
        film->FieldByID(FieldIdUkey)->SetAsString(key);
        film->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Film %1").arg(number));
        film->FieldByID(ZFilm::FieldNummer)->SetAsInteger(number);
        if (!volume.isEmpty())
            film->FieldByID(ZFilm::FieldVolume)->LoadStorageText(volume);
        if (fill)
            fill(*film);
        film->InsertRecord();
        return key;
    }

    // A picture row of the film, not loaded from any file.
    QString AddPicture(const QString &film, int position, const std::function<void(ZBild &)> &fill = {})
    {
        std::unique_ptr<ZBild> picture = NewPicture(film, position);
        if (fill)
            fill(*picture);
        picture->InsertRecord();
        return picture->Ukey();
    }

    std::unique_ptr<ZBild> NewPicture(const QString &film, int position)
    {
        std::unique_ptr<ZBild> picture = Create<ZBild>();
        picture->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        picture->FieldByID(ZBild::FieldFilm)->LoadStorageText(film);
        picture->FieldByID(ZBild::FieldFilmPos)->SetAsInteger(position);
        return picture;
    }

    // A row with a caption in any captioned table.
    QString AddRow(int table, const QString &caption, const std::function<void(ZDataRecord &)> &fill = {})
    {
        return AddCaptionedRow(*Db, table, caption, fill);
    }

    std::unique_ptr<ZDataBase> Db;
    ZCustomising *Settings = nullptr;
    // The test database on MariaDB, for a second session; none on Firebird.
    ZMariaDbTestDatabase *Server() const { return FServer.get(); }

private:
    QTemporaryDir FDir;
    bool FHadXdgData = false;
    QByteArray FOldXdgData;
    std::unique_ptr<ZMariaDbTestDatabase> FServer;
    ZDataBase *FOldDataBase = nullptr;
    ZCustomising *FOldCustomising = nullptr;
};

// The store catalogue with one film and a folder "in" for the files the tests import.
class ZFilmStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Store.Db, nullptr);
        Film = Store.AddFilm(1);
        ASSERT_TRUE(QDir().mkpath(Store.Path(QStringLiteral("in"))));
    }

    // The film's folder below one of the store's roots.
    QString FilmFolder(const QString &root) const { return root + Film.toLower() + QLatin1Char('/'); }

    ZStoreCatalogue Store;
    ZShippedTexts Texts;
    QString Film;
};

// From now on every write of the settings rows fails (on Firebird), as a lost connection or a
// full disk would make it fail.
inline void BlockCustomisingWrites(ZDataBase &database)
{
    database.ExecSql(QStringLiteral("create exception e_customising_blocked 'Einstellungen gesperrt'"));
    database.ExecSql(QStringLiteral("create trigger t_customising_blocked for customising before insert as "
                                    "begin exception e_customising_blocked; end"));
}

// The registry index of a table by its name.
inline int TableIndex(const char *name)
{
    const ZTableDecl *decl = TableDeclByName(QString::fromLatin1(name));
    EXPECT_NE(decl, nullptr) << name;
    return decl ? decl->index : 0;
}

// The explorer popup as the entities prepare it.
class ZRecordedMenu : public ZExplorerMenu
{
public:
    QMap<QString, bool> Visible;
    QMap<QString, QString> Captions;
    void SetCommandVisible(const QString &name, bool visible) override { Visible.insert(name, visible); }
    void SetCommandCaption(const QString &name, const QString &caption) override { Captions.insert(name, caption); }
};

// A store catalogue on the backend of the test's parameter (sqlFirebird or sqlMySql); skipped
// without the test MariaDB.
class ZStoreOnBackend : public ::testing::TestWithParam<uint8_t>
{
protected:
    void SetUp() override
    {
        if (GetParam() == sqlMySql)
            ORVENA_REQUIRE_MARIADB();
        Store = std::make_unique<ZStoreCatalogue>(GetParam());
        ASSERT_TRUE(Store->Db);
    }
    std::unique_ptr<ZStoreCatalogue> Store;
};

inline std::string StoreBackendName(const ::testing::TestParamInfo<uint8_t> &info)
{
    return info.param == sqlFirebird ? std::string("Firebird") : std::string("MariaDb");
}
