// The EXIF and IPTC import on real catalogues (Firebird and MariaDB): the kept tags replaced, the
// camera found by make and model only for a picture without one, the shooting values with their
// codes and warnings, EXIF attributes and user fields, keywords, and the topics made once.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"

#include "ExifImport.h"
#include "ExifTestFiles.h"
#include "entities/BildLinks.h"
#include "entities/Stammdaten.h"

#include <ostream>
#include "QtPrinters.h"

namespace {

// Key of the topic group for topics made from categories. The topics test looks the group row up
// by this key and expects it again in the themengruppe column of a new topic.
const QString kIptcGroup = QStringLiteral("2CF5EF7A609848398005105E09860BF8");

// Puts an expected list into the order Column returns. Lists that contain row keys need it,
// because keys are known only at run time and their order cannot be written down in the test.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Fixture for the import tests, run once per backend. A test writes a JPEG with ExifFile or
// IptcFile, inserts a row with Picture, passes both to Imported and checks the record read back,
// or reads other tables through Column. The pictures of a test share one film and are numbered
// through Position.
class ExifImport : public ZStoreOnBackend
{
protected:
    void SetUp() override
    {
        ZStoreOnBackend::SetUp();
        // A skip or fatal failure inside the base SetUp leaves only that function, so it has to be
        // asked for here before Store is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // All switches the tests rely on start on, and a test turns off what it examines: 3 is the
        // EXIF part as a whole, 4 to 7 are exposure, aperture, focal length and date, 8 is the
        // camera, 19 the IPTC part, 20 to 22 cover headline, caption text and keywords, and 24
        // allows new topics.
        for (int flag : {3, 4, 5, 6, 7, 8, 19, 20, 21, 22, 23, 24})
            Store->Settings->SetBool1Flag(flag, true);
        Film = Store->AddFilm(1);
    }

    QString File(const QString &name) const { return Store->Path(name); }

    // Writes a JPEG whose EXIF data is what fill puts in and returns its full path. A name may be
    // used again within a test: KeptTagsAreReplacedOnEveryImport writes tags.jpg three times and
    // expects the newest content each time.
    QString ExifFile(const QString &name, const std::function<void(Exiv2::ExifData &)> &fill)
    {
        const QString file = File(name);
        WriteJpegWithExif(file, fill);
        return file;
    }

    // Writes the JPEG first and then puts the IPTC data into it, so the order of the two calls
    // matters. Returns the full path, as ExifFile does.
    QString IptcFile(const QString &name, const std::function<void(Exiv2::IptcData &)> &fill)
    {
        const QString file = File(name);
        WritePlainJpeg(file);
        WriteIptc(file, fill);
        return file;
    }

    // A picture row as the import engine has inserted it.
    std::unique_ptr<ZBild> Picture(const std::function<void(ZBild &)> &fill = {})
    {
        // The position is raised before use, so the first picture of a test gets 1 and no two
        // pictures of the film share one.
        std::unique_ptr<ZBild> picture = Store->NewPicture(Film, ++Position);
        // The preset runs before the insert, so its values are already in the row when the import
        // starts and a test can tell a kept value from a replaced one.
        if (fill)
            fill(*picture);
        picture->InsertRecord();
        return picture;
    }

    // The import as its callers run it: the metadata, then the record written.
    std::unique_ptr<ZBild> Imported(std::unique_ptr<ZBild> picture, const QString &file)
    {
        // The import sets the picture's fields in memory, and UpdateRecord then writes them. The
        // record returned is a fresh read by key, so the expectations see what the database
        // stored. The object passed in is owned here and gone afterwards; callers go on with the
        // returned one.
        ImportPictureMetadata(*picture, file);
        picture->UpdateRecord();
        return Store->Read<ZBild>(picture->Ukey());
    }

    // Runs a select and returns each row as one text with its columns joined by a bar, for example
    // "fnumber|5.6", so that a whole result can be compared with a string list.
    QStringList Column(const QString &select, const QVariantList &values = {})
    {
        QStringList rows;
        Store->Db->RunSelect(QStringLiteral("test"), {select, values}, [&rows](const ZDataRow &row) {
            QStringList columns;
            // Stops at the first index without a value, which spares a column count. Trimming
            // keeps padding blanks, which may differ between the backends, out of the comparison.
            for (int i = 0; row.ColumnText(i).has_value(); ++i)
                columns.append(row.ColumnText(i)->trimmed());
            rows.append(columns.join(u'|'));
            return true;
        });
        // The selects have no order by, so the servers may return the rows in any order; sorting
        // makes the comparison stable.
        rows.sort();
        return rows;
    }

    // Adds one entry to the list of kept tags. Field 101 holds the tag, which is handed on as
    // given, blanks and capitals included, so that the import has to cope with them.
    QString AddExifImportTag(const QString &tag)
    {
        return Store->AddRow(TableIndex("exifimport"), QStringLiteral("Beschreibung ") + tag,
                             [&](ZDataRecord &r) { r.FieldByID(101)->SetAsString(tag); });
    }

    // Adds a camera with the make and model the import compares with the file. The returned key is
    // what a picture's camera field must hold after a match.
    QString AddCamera(const QString &make, const QString &model)
    {
        return Store->AddRow(TableIndex("hardware"), model, [&](ZDataRecord &r) {
            r.FieldByID(ZHardware::FieldExifMake)->SetAsString(make);
            r.FieldByID(ZHardware::FieldExifModel)->SetAsString(model);
        });
    }

    ZShippedTexts Texts;
    // Collects the messages the import raises. Each test gets a new fixture, so an empty list at
    // the end of a test means that none of its imports warned, unless the test called Clear in
    // between.
    ZScriptedPrompter Prompter;
    QString Film;
    int Position = 0;
};

TEST_P(ExifImport, KeptTagsAreReplacedOnEveryImport)
{
    AddExifImportTag(QStringLiteral("model"));
    // Blanks and capitals in the list entry must not matter: the row is expected under the tag
    // "fnumber", with 56/10 written as 5.6.
    AddExifImportTag(QStringLiteral(" FNumber "));
    AddExifImportTag(QStringLiteral("artist")); // the file has none: no row
    const auto file = [&](const char *model) {
        return ExifFile(QStringLiteral("tags.jpg"), [&](Exiv2::ExifData &data) {
            data["Exif.Image.Make"] = std::string("Acme");
            data["Exif.Image.Model"] = std::string(model);
            data["Exif.Photo.FNumber"] = std::string("56/10");
        });
    };
    std::unique_ptr<ZBild> picture = Picture();
    const QString key = picture->Ukey();
    const QString select = QStringLiteral("select tag, data from exifdata where bild = ?");
    picture = Imported(std::move(picture), file("Box 1"));
    EXPECT_EQ(Column(select, {key}), QStringList({"fnumber|5.6", "model|Box 1"}));

    // Another picture is imported between the two imports of the first one. Its rows must survive
    // the second import, which shows that the replacing is limited to the picture's own rows.
    std::unique_ptr<ZBild> other = Imported(Picture(), file("Box 9"));
    picture = Imported(std::move(picture), file("Box 2"));
    EXPECT_EQ(Column(select, {key}), QStringList({"fnumber|5.6", "model|Box 2"}));
    EXPECT_EQ(Column(select, {other->Ukey()}), QStringList({"fnumber|5.6", "model|Box 9"}));
}

// Compares make and model regardless of case and outer blanks, and takes a camera only when
// exactly one row matches and the picture has none yet.
TEST_P(ExifImport, CameraByMakeAndModelOnlyForAPictureWithout)
{
    // Stored in capitals while the file says " acme " and "Box 1", so the first expectation below
    // covers both trimming and case.
    const QString acme = AddCamera(QStringLiteral("ACME"), QStringLiteral("BOX 1"));
    const QString owned = AddCamera(QStringLiteral("OTHER"), QStringLiteral("CAM"));
    AddCamera(QStringLiteral("TWIN"), QStringLiteral("T"));
    AddCamera(QStringLiteral("TWIN"), QStringLiteral("T"));
    // A make and model with quotes are values like any other.
    const QString quoted = AddCamera(QStringLiteral("O'NEIL \"PRO\""), QStringLiteral("D'3' OR '1'='1"));
    const auto file = [&](const char *name, const char *make, const char *model) {
        return ExifFile(QString::fromLatin1(name), [&](Exiv2::ExifData &data) {
            data["Exif.Image.Make"] = std::string(make);
            data["Exif.Image.Model"] = std::string(model);
        });
    };
    const auto cameraOf = [](const ZBild &picture) { return picture.FieldByID(ZBild::FieldKamera)->AsString(); };

    EXPECT_EQ(cameraOf(*Imported(Picture(), file("a.jpg", " acme ", "Box 1"))), acme);
    // The file matches the ACME camera, but the picture already has another one, and that one must
    // stay.
    EXPECT_EQ(cameraOf(*Imported(Picture([&](ZBild &p) { p.FieldByID(ZBild::FieldKamera)->LoadStorageText(owned); }),
                                 file("b.jpg", "Acme", "Box 1"))),
              owned);
    EXPECT_TRUE(Imported(Picture(), file("c.jpg", "Twin", "T"))->FieldByID(ZBild::FieldKamera)->IsNull())
        << "two rows match: none is taken";
    EXPECT_EQ(cameraOf(*Imported(Picture(), file("d.jpg", "O'Neil \"Pro\"", "D'3' or '1'='1"))), quoted);
    // As a plain value this make equals no stored one, so the camera stays empty. Were it pasted
    // into the statement's text, its second condition could match rows.
    EXPECT_TRUE(Imported(Picture(), file("e.jpg", "Acme' OR '1'='1", "Box 1"))->FieldByID(ZBild::FieldKamera)->IsNull());

    // With switch 8 off, a make and model that matched before must now give no camera. The empty
    // message list after it shows that neither a missing nor an ambiguous match warns.
    Store->Settings->SetBool1Flag(8, false);
    EXPECT_TRUE(Imported(Picture(), file("f.jpg", "Acme", "Box 1"))->FieldByID(ZBild::FieldKamera)->IsNull());
    EXPECT_TRUE(Prompter.Messages().isEmpty());
}

// One row of the table in ExposureApertureAndFocalLength: a file content and the three values
// expected from it. Zero means that the file gives no such value.
struct ZShotCase
{
    const char *Name;
    std::function<void(Exiv2::ExifData &)> Fill;
    // The exposure code: a negative number is a fraction of a second, a positive one whole
    // seconds. 1/125 is -125 and 2/1 is 2.
    int Exposure;
    double Aperture;
    double FocalLength;
};

TEST_P(ExifImport, ExposureApertureAndFocalLength)
{
    const auto tag = [](const char *key, const char *value) {
        // Captures by value because the returned function runs long after this call has ended;
        // references to key and value would then dangle. The pointers themselves lead to string
        // literals, which last.
        return [=](Exiv2::ExifData &data) {
            data["Exif.Image.Make"] = std::string("Acme");
            data[key] = std::string(value);
        };
    };
    // Shutter speed and aperture values are logarithmic (APEX). 797/100 means 1/2^7.97 s, about
    // 1/250.7, hence -251. An aperture value of 5 means 2^2.5, about 5.657, and 5.6 is expected,
    // not the rounded 5.7. An exposure of 5/2 is 2.5 s, neither whole seconds nor one over a whole
    // number, so it has no code and gives 0.
    const QList<ZShotCase> cases = {
        {"Fraction", tag("Exif.Photo.ExposureTime", "1/125"), -125, 0, 0},
        {"WholeSeconds", tag("Exif.Photo.ExposureTime", "2/1"), 2, 0, 0},
        {"DecimalSecondsGiveNone", tag("Exif.Photo.ExposureTime", "5/2"), 0, 0, 0},
        {"ShutterSpeedWithoutExposureTime", tag("Exif.Photo.ShutterSpeedValue", "797/100"), -251, 0, 0},
        {"FNumber", tag("Exif.Photo.FNumber", "56/10"), 0, 5.6, 0},
        {"ApertureValueWithoutFNumber", tag("Exif.Photo.ApertureValue", "5/1"), 0, 5.6, 0},
        {"FocalLength", tag("Exif.Photo.FocalLength", "50/1"), 0, 0, 50},
        {"All",
         [](Exiv2::ExifData &data) {
             data["Exif.Photo.ExposureTime"] = std::string("1/60");
             // Would give 1/256 s if it were used. The expected -60 shows that the exposure time
             // comes first; in the same way FNumber 2.8 comes before the aperture value, which
             // would give 5.6.
             data["Exif.Photo.ShutterSpeedValue"] = std::string("8/1");
             data["Exif.Photo.FNumber"] = std::string("28/10");
             data["Exif.Photo.ApertureValue"] = std::string("5/1");
             data["Exif.Photo.FocalLength"] = std::string("135/1");
         },
         -60, 2.8, 135},
    };
    for (const ZShotCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<ZBild> picture =
            Imported(Picture(), ExifFile(QString::fromLatin1(c.Name) + QStringLiteral(".jpg"), c.Fill));
        EXPECT_EQ(picture->FieldByID(ZBild::FieldBelichtungszeit)->AsInteger(), c.Exposure);
        EXPECT_DOUBLE_EQ(picture->FieldByID(ZBild::FieldBlende)->AsFloat(), c.Aperture);
        EXPECT_DOUBLE_EQ(picture->FieldByID(ZBild::FieldBrennweite)->AsFloat(), c.FocalLength);
    }
    // No case may warn, not even the 2.5 s without a code.
    EXPECT_TRUE(Prompter.Messages().isEmpty());
}

// Each value only with its switch, and nothing at all without the EXIF switch.
TEST_P(ExifImport, SwitchesOfTheShootingValues)
{
    // The tag is in the list and in the file, so the empty exifdata result at the end can come
    // only from the EXIF switch being off.
    AddExifImportTag(QStringLiteral("make"));
    const QString file = ExifFile(QStringLiteral("all.jpg"), [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Acme");
        data["Exif.Photo.ExposureTime"] = std::string("1/60");
        data["Exif.Photo.FNumber"] = std::string("28/10");
        data["Exif.Photo.FocalLength"] = std::string("135/1");
        data["Exif.Photo.DateTimeOriginal"] = std::string("2005:06:07 08:09:10");
    });
    // Values that differ from those in the file, so each expectation can tell a kept value from an
    // imported one.
    const auto preset = [](ZBild &p) {
        p.FieldByID(ZBild::FieldBelichtungszeit)->SetAsInteger(-30);
        p.FieldByID(ZBild::FieldBlende)->SetAsFloat(8);
        p.FieldByID(ZBild::FieldBrennweite)->SetAsFloat(24);
        p.FieldByID(ZBild::FieldMakeDate)->SetAsDate(QDate(1999, 1, 2));
    };
    // Each pass leaves just one of the four switches on and takes a new picture. With flag 4, for
    // example, the exposure becomes -60 while aperture 8, focal length 24 and the 1999 date stay.
    for (int flag : {4, 5, 6, 7}) {
        SCOPED_TRACE(flag);
        for (int other : {4, 5, 6, 7})
            Store->Settings->SetBool1Flag(other, other == flag);
        const std::unique_ptr<ZBild> picture = Imported(Picture(preset), file);
        EXPECT_EQ(picture->FieldByID(ZBild::FieldBelichtungszeit)->AsInteger(), flag == 4 ? -60 : -30);
        EXPECT_DOUBLE_EQ(picture->FieldByID(ZBild::FieldBlende)->AsFloat(), flag == 5 ? 2.8 : 8);
        EXPECT_DOUBLE_EQ(picture->FieldByID(ZBild::FieldBrennweite)->AsFloat(), flag == 6 ? 135 : 24);
        EXPECT_EQ(picture->FieldByID(ZBild::FieldMakeDate)->AsDate(), flag == 7 ? QDate(2005, 6, 7) : QDate(1999, 1, 2));
    }
    // The loop ends with only 7 on. All four are turned on again, so that switch 3 alone explains
    // why the last picture keeps its values.
    for (int flag : {4, 5, 6, 7})
        Store->Settings->SetBool1Flag(flag, true);
    Store->Settings->SetBool1Flag(3, false);
    const std::unique_ptr<ZBild> untouched = Imported(Picture(preset), file);
    EXPECT_EQ(untouched->FieldByID(ZBild::FieldBelichtungszeit)->AsInteger(), -30);
    EXPECT_EQ(untouched->FieldByID(ZBild::FieldMakeDate)->AsDate(), QDate(1999, 1, 2));
    EXPECT_TRUE(Column(QStringLiteral("select tag from exifdata where bild = ?"), {untouched->Ukey()}).isEmpty());
}

// Covers which date tag counts, and the difference between an unknown date, which is passed over
// silently, and an invalid one, which warns. In both cases the picture keeps the date and time it
// had.
TEST_P(ExifImport, ShootingDateAndItsWarnings)
{
    const auto file = [&](const char *name, const char *original, const char *digitized) {
        return ExifFile(QString::fromLatin1(name), [&](Exiv2::ExifData &data) {
            data["Exif.Image.Make"] = std::string("Acme");
            // An empty argument leaves the tag out of the file altogether, which is not the same
            // as a tag with an empty value.
            if (*original)
                data["Exif.Photo.DateTimeOriginal"] = std::string(original);
            if (*digitized)
                data["Exif.Photo.DateTimeDigitized"] = std::string(digitized);
        });
    };
    const auto preset = [](ZBild &p) {
        p.FieldByID(ZBild::FieldMakeDate)->SetAsDate(QDate(1999, 1, 2));
        p.FieldByID(ZBild::FieldMakeTime)->SetAsTime(QTime(3, 4, 5));
    };
    std::unique_ptr<ZBild> shot = Imported(Picture(preset), file("ok.jpg", "2005:06:07 08:09:10", "2006:01:01 01:01:01"));
    EXPECT_EQ(shot->FieldByID(ZBild::FieldMakeDate)->AsDate(), QDate(2005, 6, 7));
    EXPECT_EQ(shot->FieldByID(ZBild::FieldMakeTime)->AsTime(), QTime(8, 9, 10));
    // Without DateTimeOriginal the digitized date is used; in the file before, which has both, the
    // original one was taken.
    shot = Imported(Picture(preset), file("digitized.jpg", "", "2006:01:02 03:04:05"));
    EXPECT_EQ(shot->FieldByID(ZBild::FieldMakeDate)->AsDate(), QDate(2006, 1, 2));
    // The unknown date of the first value wins over the second's: nothing is stored.
    shot = Imported(Picture(preset), file("zero.jpg", "0000:00:00 00:00:00", "2006:01:02 03:04:05"));
    EXPECT_EQ(shot->FieldByID(ZBild::FieldMakeDate)->AsDate(), QDate(1999, 1, 2));
    EXPECT_EQ(shot->FieldByID(ZBild::FieldMakeTime)->AsTime(), QTime(3, 4, 5));
    EXPECT_TRUE(Prompter.Messages().isEmpty());

    // A bad time leaves the date alone too; the import goes on with the other values.
    const QString badTime = ExifFile(QStringLiteral("badtime.jpg"), [](Exiv2::ExifData &data) {
        data["Exif.Photo.DateTimeOriginal"] = std::string("2005:06:07 25:00:00");
        data["Exif.Photo.FNumber"] = std::string("4/1");
    });
    // The order counts: badTime comes last because the check after the loop reads its aperture
    // from shot.
    for (const QString &bad : {file("month.jpg", "2005:13:01 10:00:00", ""), badTime}) {
        // Dropping the earlier messages makes the count of one below hold for each file on its
        // own.
        Prompter.Clear();
        shot = Imported(Picture(preset), bad);
        EXPECT_EQ(shot->FieldByID(ZBild::FieldMakeDate)->AsDate(), QDate(1999, 1, 2));
        EXPECT_EQ(shot->FieldByID(ZBild::FieldMakeTime)->AsTime(), QTime(3, 4, 5));
        // ASSERT rather than EXPECT, because front() on an empty list is undefined.
        ASSERT_EQ(Prompter.Messages().size(), 1);
        EXPECT_EQ(Prompter.Messages().front().Kind, ZMessageKind::Warning);
        EXPECT_EQ(Prompter.Messages().front().Text, QStringLiteral("Ungültiges \"DateTimeOriginal\" in\n") + bad);
    }
    EXPECT_DOUBLE_EQ(shot->FieldByID(ZBild::FieldBlende)->AsFloat(), 4);
}

// An exposure too short for the code: the warning names the tag read, and 0 is stored.
TEST_P(ExifImport, ExposureBeyondTheCodeWarnsAndStoresNone)
{
    const QString file = ExifFile(QStringLiteral("short.jpg"), [](Exiv2::ExifData &data) {
        // The code would be -4294967295, which is below the lowest 32-bit int, -2147483648.
        data["Exif.Photo.ExposureTime"] = std::string("1/4294967295");
    });
    const std::unique_ptr<ZBild> picture =
        Imported(Picture([](ZBild &p) { p.FieldByID(ZBild::FieldBelichtungszeit)->SetAsInteger(-30); }), file);
    // The preset -30 is replaced by 0. This differs from an invalid date, which leaves the stored
    // value as it was.
    EXPECT_EQ(picture->FieldByID(ZBild::FieldBelichtungszeit)->AsInteger(), 0);
    ASSERT_EQ(Prompter.Messages().size(), 1);
    EXPECT_EQ(Prompter.Messages().front().Text, QStringLiteral("Ungültiges \"ExposureTime\" in\n") + file);
}

// Two groups with EXIF attributes for pictures: the picture's two rows of the first both get
// the values, the second group's row is made; values of an earlier import go.
TEST_P(ExifImport, ExifAttributesFillEveryRowOfTheirGroups)
{
    ZDataBase &db = *Store->Db;
    // Adds an attribute with its data type in field 101 and its EXIF code in 108. In this test
    // attributes of type 6 take values from the file and the one of type 1 does not.
    const auto attribute = [&](int dataType, const QString &exifCode) {
        return Store->AddRow(TableIndex("attributes"), exifCode, [&](ZDataRecord &r) {
            r.FieldByID(101)->SetAsInteger(dataType);
            r.FieldByID(108)->SetAsString(exifCode);
        });
    };
    // Builds a group in three tables: the group with its enabled flag, a row that assigns it to
    // object type 1000, the pictures, and one row for each attribute in it.
    const auto group = [&](const QStringList &attributes, bool enabled) {
        const QString key = Store->AddRow(TableIndex("attrgroups"), QStringLiteral("Gruppe"),
                                          [&](ZDataRecord &r) { r.FieldByID(101)->SetAsBoolean(enabled); });
        Store->AddRow(TableIndex("attrgrpobj"), QString(), [&](ZDataRecord &r) {
            r.FieldByID(101)->SetAsString(key);
            r.FieldByID(102)->SetAsString(QStringLiteral("1000"));
        });
        for (const QString &a : attributes)
            Store->AddRow(TableIndex("attrgrpattr"), QString(), [&](ZDataRecord &r) {
                r.FieldByID(101)->LoadStorageText(key);
                r.FieldByID(103)->LoadStorageText(a);
            });
        return key;
    };
    const QString fnumber = attribute(6, QStringLiteral("FNUMBER"));
    const QString model = attribute(6, QStringLiteral("MODEL"));
    // Has the same code as model but another type, so it must get no row although the file has a
    // model. The attribute after it has the right type, but the file has no artist.
    const QString note = attribute(1, QStringLiteral("MODEL"));
    const QString missing = attribute(6, QStringLiteral("ARTIST"));
    const QString camera = group({fnumber, note, missing}, true);
    const QString body = group({model}, true);
    // A disabled group: the file has a make, yet neither a group row nor a value may come from it.
    group({attribute(6, QStringLiteral("MAKE"))}, false);

    std::unique_ptr<ZBild> picture = Picture();
    const QString key = picture->Ukey();
    const auto objectGroup = [&](const QString &groupKey, int sortpos) {
        return Store->AddRow(TableIndex("attrobjgroups"), QString(), [&](ZDataRecord &r) {
            r.FieldByID(101)->SetAsString(key);
            r.FieldByID(102)->SetAsString(QStringLiteral("1000"));
            r.FieldByID(103)->SetAsInteger(sortpos);
            r.FieldByID(104)->LoadStorageText(groupKey);
        });
    };
    const QString first = objectGroup(camera, 1);
    // Positions 1 and 4 leave a gap on purpose. The row made for the second group is expected at
    // 5, one after the highest, where counting the rows would give 3.
    const QString second = objectGroup(camera, 4);
    // A value from an earlier import. It must give way to 5.6, and the last check shows that the
    // row itself is gone and was not just overwritten.
    const QString old = Store->AddRow(TableIndex("attrobjdata"), QString(), [&](ZDataRecord &r) {
        r.FieldByID(101)->LoadStorageText(first);
        r.FieldByID(102)->LoadStorageText(fnumber);
        r.FieldByID(103)->SetAsString(QStringLiteral("22"));
    });
    const QString file = ExifFile(QStringLiteral("attributes.jpg"), [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Acme");
        data["Exif.Image.Model"] = std::string("Box 1");
        data["Exif.Photo.FNumber"] = std::string("56/10");
    });
    picture = Imported(std::move(picture), file);

    const QStringList groups = db.GetObjectAttrGroups(body, key);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(Column(QStringLiteral("select objtype, sortpos from attrobjgroups where ukey = ?"), {groups.front()}),
              QStringList({"1000|5"}));
    // Reads the whole table without a condition, so the three rows listed are all there may be.
    // That also proves that the type 1 attribute, the missing artist and the disabled group left
    // nothing.
    EXPECT_EQ(Column(QStringLiteral("select objgroup, attribute, attrdata from attrobjdata")),
              Sorted({first + u'|' + fnumber + QStringLiteral("|5.6"), second + u'|' + fnumber + QStringLiteral("|5.6"),
                      groups.front() + u'|' + model + QStringLiteral("|Box 1")}));
    EXPECT_EQ(db.GetTable(TableIndex("attrobjdata"))->FindByUkey(old), nullptr);
}

TEST_P(ExifImport, ExifUserFieldsTakeTheirValueEvenWhenEmpty)
{
    ZDataBase &db = *Store->Db;
    // Stores a user field for pictures, then reads the row back, because both calls that put the
    // field into use take the stored record. This has to happen before the first Picture call,
    // whose preset already writes to fields 902 and 903.
    const auto define = [&](int number, int dataType, const QString &exifCode) {
        const QString key = Store->AddRow(TableIndex("userdata"), exifCode, [&](ZDataRecord &r) {
            r.FieldByID(101)->SetAsInteger(number);
            r.FieldByID(102)->SetAsString(QStringLiteral("1000"));
            r.FieldByID(103)->SetAsInteger(dataType);
            r.FieldByID(104)->SetAsInteger(50);
            r.FieldByID(109)->SetAsString(exifCode);
        });
        const std::unique_ptr<ZDataRecord> row = db.GetTable(TableIndex("userdata"))->FindByUkey(key);
        db.AddUserColumn(*row);
        db.AddUserDataDef(*row);
    };
    define(901, 3, QStringLiteral("Model"));
    define(902, 3, QStringLiteral("Artist"));
    define(903, 0, QStringLiteral("Model"));
    const QString file = ExifFile(QStringLiteral("user.jpg"), [](Exiv2::ExifData &data) {
        data["Exif.Image.Model"] = std::string("Box 1");
    });
    // Both fields start with a text: 902 must be emptied because its tag is not in the file, while
    // 903, which has another data type, must keep it.
    const auto preset = [](ZBild &p) {
        for (uint32_t id : {902u, 903u})
            p.FieldByID(id)->SetAsString(QStringLiteral("vorher"));
    };
    const std::unique_ptr<ZBild> picture = Imported(Picture(preset), file);
    EXPECT_EQ(picture->FieldByID(901)->AsString(), QStringLiteral("Box 1"));
    EXPECT_TRUE(picture->FieldByID(902)->AsString().isEmpty()) << "the file has no artist";
    EXPECT_EQ(picture->FieldByID(903)->AsString(), QStringLiteral("vorher")) << "a text field is no EXIF field";
}

TEST_P(ExifImport, HeadlineCaptionTextAndKeywords)
{
    // Longer than the 2000 characters that are kept, so the stored text has to be cut.
    const QString longText = QString(2500, u'x');
    const QString file = IptcFile(QStringLiteral("iptc.jpg"), [&](Exiv2::IptcData &data) {
        // Dataset 1:90 declares the character set, and ESC % G stands for UTF-8, the encoding of
        // the values below. The length is given because the value is raw bytes.
        AddIptc(data, 1, 90, QByteArray("\x1B%G", 3));
        AddIptc(data, 2, 105, "  Am Dom  ");
        AddIptc(data, 2, 120, longText.toUtf8());
        // The keywords are split at semicolons, trimmed and reduced to capitals without accents.
        // The three values hold four words, and since "Zürich" and "zürich" both become ZURICH,
        // three rows remain.
        AddIptc(data, 2, 25, QStringLiteral("Zürich").toUtf8());
        AddIptc(data, 2, 25, QStringLiteral(" Café; über").toUtf8());
        AddIptc(data, 2, 25, QStringLiteral("zürich").toUtf8());
    });
    std::unique_ptr<ZBild> picture = Picture([](ZBild &p) { p.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("IMG_1")); });
    const QString key = picture->Ukey();
    picture = Imported(std::move(picture), file);
    EXPECT_EQ(picture->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Am Dom"));
    // The memo holds it as its one line.
    EXPECT_EQ(picture->GetMemoField(ZBild::FieldLangText)->AsStrings(), QStringList{longText.left(2000)});
    const QString words = QStringLiteral("select normiert, stichwort from bildwoerter where bild = ? and stichwort = '1'");
    EXPECT_EQ(Column(words, {key}), QStringList({"CAFE|1", "UBER|1", "ZURICH|1"}));
    picture = Imported(std::move(picture), file);
    EXPECT_EQ(Column(words, {key}), QStringList({"CAFE|1", "UBER|1", "ZURICH|1"})) << "a second import adds no rows";

    for (int flag : {20, 21, 22})
        Store->Settings->SetBool1Flag(flag, false);
    // A new picture with the same file: its own caption must stay, and neither a text nor keywords
    // may appear.
    const std::unique_ptr<ZBild> off =
        Imported(Picture([](ZBild &p) { p.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("IMG_2")); }), file);
    EXPECT_EQ(off->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("IMG_2"));
    EXPECT_TRUE(off->FieldByID(ZBild::FieldLangText)->AsString().isEmpty());
    EXPECT_TRUE(Column(words, {off->Ukey()}).isEmpty());
}

TEST_P(ExifImport, TopicsFromCategoriesMadeOnce)
{
    // An existing topic whose code is in small letters. The file names it as "Winter Games" in
    // quotation marks, so quotes and case must be dropped before the comparison, or a second topic
    // would be made.
    const QString winter = Store->AddRow(TableIndex("themen"), QStringLiteral("Wintersport"),
                                         [](ZDataRecord &r) { r.FieldByID(ZThema::FieldIptcCode)->SetAsString(QStringLiteral("winter games")); });
    const QString file = IptcFile(QStringLiteral("topics.jpg"), [](Exiv2::IptcData &data) {
        AddIptc(data, 2, 20, "Sport");
        AddIptc(data, 2, 20, "\"Winter Games\"");
        AddIptc(data, 2, 20, "o'hara");
    });
    const QString topicsOf = QStringLiteral("select thema from bildthemen where bild = ?");
    const QString sportTopic = QStringLiteral("select ukey, caption, themengruppe from themen where iptccode = ?");

    const std::unique_ptr<ZBild> first = Imported(Picture(), file);
    const QStringList sport = Column(sportTopic, {QStringLiteral("sport")});
    ASSERT_EQ(sport.size(), 1);
    // Column joins key, caption and group with bars: section 0 is the topic's key, and the rest is
    // compared as one text.
    const QString sportKey = sport.front().section(u'|', 0, 0);
    EXPECT_EQ(sport.front().section(u'|', 1), QStringLiteral("IPTC: Sport|") + kIptcGroup);
    EXPECT_EQ(Column(QStringLiteral("select caption from themengruppen where ukey = ?"), {kIptcGroup}),
              QStringList({"IPTC"}));
    const QStringList hara = Column(QStringLiteral("select ukey, caption from themen where iptccode = ?"), {QStringLiteral("o'hara")});
    ASSERT_EQ(hara.size(), 1);
    // Three links: the new sport topic, the existing winter one and the new one for o'hara, whose
    // apostrophe has to reach the database as part of the value.
    EXPECT_EQ(Column(topicsOf, {first->Ukey()}), Sorted({sportKey, winter, hara.front().section(u'|', 0, 0)}));

    const std::unique_ptr<ZBild> second = Imported(Picture(), file);
    // Compares the whole row including its key, so a topic deleted and made again would fail here
    // too.
    EXPECT_EQ(Column(sportTopic, {QStringLiteral("sport")}), sport) << "the second picture reuses the topic";
    EXPECT_EQ(Column(topicsOf, {second->Ukey()}), Column(topicsOf, {first->Ukey()}));
    EXPECT_EQ(Column(QStringLiteral("select ukey from themengruppen where ukey = ?"), {kIptcGroup}).size(), 1);

    // Without the switch for new topics only existing ones are linked.
    Store->Settings->SetBool1Flag(24, false);
    const QString other = IptcFile(QStringLiteral("other.jpg"), [](Exiv2::IptcData &data) {
        // Neither this value nor either part of it is the code of a topic: "winter" is only the
        // beginning of "winter games". Only sport may be linked.
        AddIptc(data, 2, 20, "tennis,winter");
        AddIptc(data, 2, 20, "sport");
    });
    const std::unique_ptr<ZBild> third = Imported(Picture(), other);
    EXPECT_TRUE(Column(sportTopic, {QStringLiteral("tennis")}).isEmpty());
    EXPECT_EQ(Column(topicsOf, {third->Ukey()}), QStringList{sportKey});
}

TEST_P(ExifImport, NoDataOrSwitchOffChangesNothing)
{
    AddExifImportTag(QStringLiteral("make"));
    WritePlainJpeg(File(QStringLiteral("plain.jpg")));
    std::unique_ptr<ZBild> picture = Picture([](ZBild &p) { p.FieldByID(ZBild::FieldBelichtungszeit)->SetAsInteger(-30); });
    // Calls the import directly, because Imported would write the record and read a new one, and
    // Modified would then say nothing about the import.
    ImportPictureMetadata(*picture, File(QStringLiteral("plain.jpg")));
    // A missing file is treated like one without data: no exception, no message and no change.
    ImportPictureMetadata(*picture, File(QStringLiteral("missing.jpg")));
    EXPECT_FALSE(picture->Modified());

    const QString file = IptcFile(QStringLiteral("headline.jpg"), [](Exiv2::IptcData &data) { AddIptc(data, 2, 105, "Titel"); });
    Store->Settings->SetBool1Flag(19, false);
    // Calls the IPTC part alone on a file that does have a headline, so only switch 19 can keep
    // the record unchanged.
    ImportIptcData(*picture, file);
    EXPECT_FALSE(picture->Modified());
    EXPECT_TRUE(Prompter.Messages().isEmpty());
}

TEST_P(ExifImport, KeptTagListIsReplacedAsAWhole)
{
    AddExifImportTag(QStringLiteral("artist"));
    const QString select = QStringLiteral("select tag, caption from exifimport");
    // The new list takes the place of the old one, so "artist" must go. Tags and descriptions are
    // trimmed, and an entry may have an empty description.
    ReplaceExifImportList(*Store->Db, {{QStringLiteral(" model "), QStringLiteral(" Modell ")},
                                       {QStringLiteral("canon.whitebalance"), QString()}});
    EXPECT_EQ(Column(select), QStringList({"canon.whitebalance|", "model|Modell"}));
    // Called without an open transaction, the function must leave none open behind it.
    EXPECT_FALSE(Store->Db->InTransaction());

    // Within a caller's transaction it is the caller's: its rollback keeps the list as it was.
    Store->Db->BeginTransaction();
    ReplaceExifImportList(*Store->Db, {{QStringLiteral("make"), QStringLiteral("Marke")}});
    Store->Db->RollbackTransaction();
    EXPECT_EQ(Column(select), QStringList({"canon.whitebalance|", "model|Modell"}));
    // An empty list is valid and clears the table.
    ReplaceExifImportList(*Store->Db, {});
    EXPECT_TRUE(Column(select).isEmpty());
}

// Runs every test above once on Firebird and once on MySQL or MariaDB; StoreBackendName supplies
// the part of the test name that tells them apart.
INSTANTIATE_TEST_SUITE_P(Backends, ExifImport, ::testing::Values(sqlFirebird, sqlMySql), StoreBackendName);

} // namespace
