// The EXIF and IPTC read of one file at once against the two readers on their own, and the
// reader's tags looked up through its index of the file against the library's own lookup by key,
// on a table of generated files: a camera file with a maker note, IPTC only, no metadata,
// damaged EXIF, a file cut after its EXIF segment, a camera file described by its companion.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ExifReader.h"
#include "ExifTestFiles.h"
#include "imaging/FormatRegistry.h"

#include <exiv2/exiv2.hpp>

#include <cctype>
#include <functional>
#include <set>
#include "QtPrinters.h"

namespace ExifReaderOneReadTest {

void FillCamera(Exiv2::ExifData &data)
{
    data["Exif.Image.Make"] = std::string("Canon");
    data["Exif.Image.Model"] = std::string("Canon EOS 10D");
    data["Exif.Image.Orientation"] = uint16_t(6);
    data["Exif.Image.XResolution"] = Exiv2::URational(72, 1);
    data["Exif.Image.YResolution"] = Exiv2::URational(72, 1);
    data["Exif.Image.ResolutionUnit"] = uint16_t(2);
    data["Exif.Image.Software"] = std::string("Firmware 1.1.0");
    data["Exif.Image.DateTime"] = std::string("2005:06:07 08:09:10");
    data["Exif.Image.Artist"] = std::string("Eva Maier");
    data["Exif.Image.Copyright"] = std::string("Eva Maier 2005");
    data["Exif.Image.WhitePoint"] = std::string("313/1000 329/1000");
    data["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    data["Exif.Photo.FNumber"] = Exiv2::URational(56, 10);
    data["Exif.Photo.ExposureProgram"] = uint16_t(2);
    data["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    data["Exif.Photo.DateTimeOriginal"] = std::string("2005:06:07 08:09:10");
    data["Exif.Photo.DateTimeDigitized"] = std::string("2005:06:07 08:09:11");
    data["Exif.Photo.ShutterSpeedValue"] = Exiv2::Rational(797, 100);
    data["Exif.Photo.ApertureValue"] = Exiv2::URational(5, 1);
    data["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-1, 3);
    data["Exif.Photo.MeteringMode"] = uint16_t(5);
    data["Exif.Photo.Flash"] = uint16_t(9);
    data["Exif.Photo.FocalLength"] = Exiv2::URational(85, 1);
    data["Exif.Photo.PixelXDimension"] = uint32_t(3072);
    data["Exif.Photo.PixelYDimension"] = uint32_t(2048);
    data["Exif.Photo.SubSecTimeOriginal"] = std::string("12");
    Exiv2::UShortValue settings, shot;
    settings.read(Numbers({66, 1, 0, 3, 0, 0, 0, 1}));
    shot.read(Numbers({40, 0, 0, 0, 0, 0, 0, 2}));
    data.add(Exiv2::ExifKey("Exif.Canon.CameraSettings"), &settings);
    data.add(Exiv2::ExifKey("Exif.Canon.ShotInfo"), &shot);
    data["Exif.Canon.OwnerName"] = std::string("Hans Huber");
    data["Exif.Canon.FileNumber"] = uint32_t(1000123);
}

void FillIptc(Exiv2::IptcData &data)
{
    AddIptc(data, 2, 105, "Am Rhein");
    AddIptc(data, 2, 120, "Ein Bild vom Rhein bei Bonn");
    AddIptc(data, 2, 90, "Bonn");
    AddIptc(data, 2, 25, "Rhein");
    AddIptc(data, 2, 25, "Sommer");
}

struct ZFileCase
{
    const char *Name;
    const char *FileName;
    // Writes the file (and what lies beside it) into the folder.
    std::function<void(const QString &folder, const QString &file)> Write;
    // The file whose EXIF the library reads whole (the companion of a camera file), compared with
    // its lookup by key; nullptr when the library gives up on it.
    const char *LibraryFile;
};

std::vector<ZFileCase> FileCases()
{
    return {
        {"camera with a maker note and IPTC", "camera.jpg",
         [](const QString &, const QString &file) {
             WriteJpegWithExif(file, FillCamera);
             WriteIptc(file, FillIptc);
         },
         "camera.jpg"},
        {"IPTC only", "iptc.jpg",
         [](const QString &, const QString &file) {
             WritePlainJpeg(file);
             WriteIptc(file, FillIptc);
         },
         "iptc.jpg"},
        {"no metadata", "plain.jpg", [](const QString &, const QString &file) { WritePlainJpeg(file); }, "plain.jpg"},
        {"EXIF without IPTC, a maker note of another make", "acme.jpg",
         [](const QString &, const QString &file) {
             WriteJpegWithExif(file, [](Exiv2::ExifData &data) {
                 data["Exif.Image.Make"] = std::string("Acme");
                 data["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
                 SetBytes(data, "Exif.Photo.MakerNote", Exiv2::undefined, QByteArray("ACME\x01\x02\x03\x04", 8));
             });
         },
         "acme.jpg"},
        {"damaged EXIF: a Canon maker note of garbage, a text with bytes of no code", "damaged.jpg",
         [](const QString &, const QString &file) {
             WriteJpegWithExif(file, [](Exiv2::ExifData &data) {
                 data["Exif.Image.Make"] = std::string("Canon");
                 SetBytes(data, "Exif.Image.Model", Exiv2::asciiString, QByteArray("Kamera \xE4\xFF\x01", 10));
                 SetBytes(data, "Exif.Photo.MakerNote", Exiv2::undefined, QByteArray("\xFF\xFF\x01\x00\x02\x00", 6));
                 data["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 0);
             });
             WriteIptc(file, FillIptc);
         },
         "damaged.jpg"},
        {"cut after its EXIF segment", "cut.jpg",
         [](const QString &, const QString &file) {
             WriteJpegWithExif(file, FillCamera);
             WriteIptc(file, [](Exiv2::IptcData &data) { AddIptc(data, 2, 120, QByteArray(3000, 'x')); });
             const QByteArray whole = ReadAll(file);
             const qsizetype iptcAt = whole.indexOf(QByteArray("Photoshop 3.0", 13));
             ASSERT_GT(iptcAt, 0);
             WriteAll(file, whole.left(iptcAt + 200));
         },
         nullptr},
        {"camera file described by its companion", "IMG_1.tst",
         [](const QString &folder, const QString &file) {
             WritePlainJpeg(file);
             WriteIptc(file, FillIptc);
             WriteJpegWithExif(QDir(folder).filePath(QStringLiteral("IMG_1.thm")), FillCamera);
         },
         "IMG_1.thm"},
        {"no registered picture format", "letter.txt",
         [](const QString &, const QString &file) {
             WriteJpegWithExif(file, FillCamera);
             WriteIptc(file, FillIptc);
         },
         "letter.txt"},
    };
}

class ExifReaderOneRead : public ::testing::TestWithParam<ZFileCase>
{
protected:
    void SetUp() override
    {
        // A camera format of the registry, as the RAW reader registers one.
        ZImageFormat camera;
        camera.FileType = 11078;
        camera.FullName = QStringLiteral("Test camera files");
        camera.Extensions = QStringLiteral("tst");
        RegisterImageFormat(camera);
        file = QDir(dir.path()).filePath(QString::fromLatin1(GetParam().FileName));
        GetParam().Write(dir.path(), file);
    }
    void TearDown() override { UnregisterImageFormat(11078); }

    QTemporaryDir dir;
    QString file;
};

// Both lists and both answers as the two readers give them on their own, also onto lists that
// hold entries already.
TEST_P(ExifReaderOneRead, GivesWhatTheTwoReadersGive)
{
    for (const QStringList &before : {QStringList(), QStringList({QStringLiteral("zz=1"), QStringLiteral("Aa=2")})}) {
        QStringList exifAlone = before, iptcAlone = before;
        const bool exifFound = ReadExifData(file, exifAlone);
        const bool iptcFound = ReadIptcData(file, iptcAlone);
        QStringList exif = before, iptc = before;
        const ZMetadataFound found = ReadExifAndIptcData(file, &exif, &iptc);
        EXPECT_EQ(found.Exif, exifFound);
        EXPECT_EQ(found.Iptc, iptcFound);
        EXPECT_EQ(exif, exifAlone);
        EXPECT_EQ(iptc, iptcAlone);

        // Either read alone through it.
        QStringList exifOnly = before, iptcOnly = before;
        EXPECT_EQ(ReadExifAndIptcData(file, &exifOnly, nullptr).Exif, exifFound);
        EXPECT_EQ(ReadExifAndIptcData(file, nullptr, &iptcOnly).Iptc, iptcFound);
        EXPECT_EQ(exifOnly, exifAlone);
        EXPECT_EQ(iptcOnly, iptcAlone);
    }
}

// Every rule's tag the library finds by its key with a value gives the rule's entry, and a tag
// it does not find gives none.
TEST_P(ExifReaderOneRead, FindsEveryRuleTagTheLibraryFindsByKey)
{
    if (!GetParam().LibraryFile)
        GTEST_SKIP() << "the library does not read this file whole";
    const QString source = QDir(dir.path()).filePath(QString::fromLatin1(GetParam().LibraryFile));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(source).toStdString());
    image->readMetadata();
    const Exiv2::ExifData &data = image->exifData();
    QStringList list;
    ReadExifData(file, list);
    std::set<QString> names;
    for (const QString &entry : std::as_const(list))
        names.insert(entry.section(u'=', 0, 0));
    const bool registered = QFileInfo(file).suffix() != u"txt";
    int compared = 0;
    for (const ZExifKeyRule &rule : ExifKeyRules()) {
        const auto found = data.findKey(Exiv2::ExifKey(rule.Key));
        const bool hasValue = found != data.end() && found->count() > 0 && found->toString() != "0" &&
                              found->toString() != "1/0" && !found->toString().empty();
        SCOPED_TRACE(rule.Key);
        EXPECT_EQ(names.count(QString::fromLatin1(rule.Name)) == 1, registered && hasValue);
        compared += hasValue ? 1 : 0;
    }
    // A maker note: its tag with bytes, or the directories the library decoded from it.
    const auto note = data.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote"));
    bool makerNote = note != data.end() && note->size() > 0;
    for (const Exiv2::Exifdatum &datum : data)
        makerNote = makerNote || Exiv2::ExifTags::isMakerGroup(datum.groupName());
    EXPECT_EQ(names.count(QStringLiteral("MakerNoteFound")) == 1, registered && makerNote);
    if (QString::fromLatin1(GetParam().Name).startsWith(u"camera")) {
        EXPECT_GE(compared, 25);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ExifReaderOneRead, ::testing::ValuesIn(FileCases()),
                         [](const ::testing::TestParamInfo<ZFileCase> &info) {
                             std::string name;
                             for (const char *c = info.param.Name; *c; ++c)
                                 name += std::isalnum(uchar(*c)) ? *c : '_';
                             return name;
                         });

} // namespace ExifReaderOneReadTest

namespace ExifReaderOneReadTest {

// The merged list in the order QString::compare ignoring case gives, letters beyond ASCII among
// them; an entry equal ignoring case to one there is not added, a list's own entries all stay.
TEST(ExifReaderOrder, SortedAsQtComparesIgnoringCaseWithoutRepeats)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("camera.jpg"));
    WriteJpegWithExif(file, FillCamera);
    const QStringList before = {QStringLiteral("zeta=1"), QStringLiteral("\u00C4pfel=2"), QStringLiteral("\u00E4rger=3"),
                                QStringLiteral("_x=4"), QStringLiteral("make=canon"), QStringLiteral("MODEL=X"),
                                QStringLiteral("model=x")};
    for (const QStringList &start : {QStringList(), before}) {
        QStringList list = start;
        ASSERT_TRUE(ReadExifData(file, list));
        for (qsizetype i = 1; i < list.size(); ++i)
            EXPECT_LE(QString::compare(list[i - 1], list[i], Qt::CaseInsensitive), 0) << list[i - 1].toStdString() << " " << list[i].toStdString();
        EXPECT_EQ(list.contains(QStringLiteral("Make=Canon")), start.isEmpty());
        for (const QString &entry : start)
            EXPECT_TRUE(list.contains(entry)) << entry.toStdString();
        EXPECT_TRUE(list.contains(QStringLiteral("Model=Canon EOS 10D")));
        EXPECT_EQ(list.count(QStringLiteral("MakerNoteFound=Yes")), 1);
    }
}

} // namespace ExifReaderOneReadTest
