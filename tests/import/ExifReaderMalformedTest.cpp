// Files no camera should write but some do, and damaged ones: directories that point at
// themselves or at each other, offsets and counts beyond the block, short Canon arrays, IPTC
// lengths that overrun their segment, and a seeded loop of damaged copies of a rich file. The
// readers answer "no data" or what is still sound; they never raise, hang or crash.
#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "ExifReader.h"
#include "ExifTestFiles.h"

#include <ostream>
#include <random>
#include "QtPrinters.h"

namespace {

// ---- hand-made TIFF blocks (little-endian) ----

struct ZIfdEntry
{
    uint16_t Tag;
    uint16_t Type; // 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL
    uint32_t Count;
    uint32_t Value; // the value itself when it fits into four bytes, else its offset
};

void PutU16(QByteArray &bytes, uint16_t value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

void PutU32(QByteArray &bytes, uint32_t value)
{
    PutU16(bytes, uint16_t(value & 0xFFFF));
    PutU16(bytes, uint16_t(value >> 16));
}

void PutIfd(QByteArray &bytes, const QList<ZIfdEntry> &entries, uint32_t next)
{
    PutU16(bytes, uint16_t(entries.size()));
    for (const ZIfdEntry &entry : entries) {
        PutU16(bytes, entry.Tag);
        PutU16(bytes, entry.Type);
        PutU32(bytes, entry.Count);
        PutU32(bytes, entry.Value);
    }
    PutU32(bytes, next);
}

QByteArray TiffHeader(uint32_t firstIfd = 8)
{
    QByteArray bytes("II*\0", 4);
    PutU32(bytes, firstIfd);
    return bytes;
}

constexpr uint32_t IfdSize(int entries)
{
    return 2 + 12 * uint32_t(entries) + 4;
}

// "Box\0" fits into the entry itself.
constexpr ZIfdEntry ModelBox{0x0110, 2, 4, 0x00786F42};

QByteArray JpegWithSegment(const QString &plainPath, uint8_t marker, const QByteArray &payload)
{
    const QByteArray plain = ReadAll(plainPath);
    QByteArray segment;
    segment.append(char(0xFF));
    segment.append(char(marker));
    const int length = int(payload.size()) + 2;
    segment.append(char((length >> 8) & 0xFF));
    segment.append(char(length & 0xFF));
    segment.append(payload);
    return plain.left(2) + segment + plain.mid(2);
}

QByteArray ExifPayload(const QByteArray &tiff)
{
    return QByteArray("Exif\0\0", 6) + tiff;
}

// One IIM dataset; a length of 0x8000 and above is the extended form, written as it is.
QByteArray Dataset(int record, int dataset, const QByteArray &data, int length = -1)
{
    QByteArray bytes;
    bytes.append(char(0x1C));
    bytes.append(char(record));
    bytes.append(char(dataset));
    const int declared = length < 0 ? int(data.size()) : length;
    bytes.append(char((declared >> 8) & 0xFF));
    bytes.append(char(declared & 0xFF));
    return bytes + data;
}

QByteArray PhotoshopPayload(const QByteArray &iim, int declaredSize = -1)
{
    QByteArray bytes("Photoshop 3.0\0", 14);
    bytes += "8BIM";
    bytes.append(char(0x04));
    bytes.append(char(0x04));
    bytes.append(2, '\0'); // empty name, padded
    uint32_t size = declaredSize < 0 ? uint32_t(iim.size()) : uint32_t(declaredSize);
    size = qToBigEndian(size);
    bytes.append(reinterpret_cast<const char *>(&size), 4);
    bytes += iim;
    if (iim.size() % 2)
        bytes.append('\0');
    return bytes;
}

struct ZMalformedCase
{
    const char *Name;
    uint8_t Marker; // 0xE1 EXIF, 0xED IPTC
    QByteArray Payload;
    // What must come out: the entries that are still sound. A list may hold fewer of them when
    // the library gives up on the whole block, never others.
    QStringList MayKeep;
};

QList<ZMalformedCase> MalformedCases()
{
    QList<ZMalformedCase> cases;
    const QStringList box{QStringLiteral("Model=Box")};
    {
        QByteArray tiff = TiffHeader();
        PutIfd(tiff, {ModelBox}, 8);
        cases.append({"Ifd0PointsAtItself", 0xE1, ExifPayload(tiff), box});
    }
    {
        QByteArray tiff = TiffHeader();
        PutIfd(tiff, {ModelBox, {0x8769, 4, 1, 8}}, 0);
        cases.append({"ExifIfdIsIfd0", 0xE1, ExifPayload(tiff), box});
    }
    {
        // IFD0 -> IFD1 -> IFD0.
        const uint32_t ifd1 = 8 + IfdSize(1);
        QByteArray tiff = TiffHeader();
        PutIfd(tiff, {ModelBox}, ifd1);
        PutIfd(tiff, {{0x0103, 3, 1, 6}}, 8);
        cases.append({"Ifd1PointsBackToIfd0", 0xE1, ExifPayload(tiff), box});
    }
    {
        // The EXIF directory's interoperability pointer leads back to the EXIF directory.
        const uint32_t exifIfd = 8 + IfdSize(2);
        QByteArray tiff = TiffHeader();
        PutIfd(tiff, {ModelBox, {0x8769, 4, 1, exifIfd}}, 0);
        PutIfd(tiff, {{0x8827, 3, 1, 400}, {0xA005, 4, 1, exifIfd}}, 0);
        cases.append({"InteropPointsAtExifIfd", 0xE1, ExifPayload(tiff),
                      {QStringLiteral("ISOSpeedRatings=400"), QStringLiteral("Model=Box")}});
    }
    {
        QByteArray tiff = TiffHeader();
        PutIfd(tiff, {ModelBox, {0x8769, 4, 1, 0x7FFFFFF0}}, 0);
        cases.append({"ExifIfdBeyondTheEnd", 0xE1, ExifPayload(tiff), box});
    }
    {
        QByteArray tiff = TiffHeader();
        PutIfd(tiff, {ModelBox, {0x013B, 2, 20, 0x00FFFFFF}}, 0);
        cases.append({"ValueOffsetBeyondTheEnd", 0xE1, ExifPayload(tiff), box});
    }
    {
        QByteArray tiff = TiffHeader();
        PutIfd(tiff, {ModelBox, {0x013B, 2, 0xFFFFFFF0u, 26}, {0x011A, 5, 0x40000000, 26}}, 0);
        cases.append({"HugeCounts", 0xE1, ExifPayload(tiff), box});
    }
    {
        QByteArray tiff = TiffHeader();
        PutU16(tiff, 0xFFFF);
        PutU16(tiff, 0x0110);
        tiff += QByteArray(10, 'x');
        cases.append({"EntryCountBeyondTheBlock", 0xE1, ExifPayload(tiff), {}});
    }
    {
        QByteArray tiff = TiffHeader(0xFFFFFF00);
        PutIfd(tiff, {ModelBox}, 0);
        cases.append({"Ifd0BeyondTheEnd", 0xE1, ExifPayload(tiff), {}});
    }
    cases.append({"OnlyTheHeader", 0xE1, ExifPayload(QByteArray("II*\0", 4)), {}});
    cases.append({"NoTiffAtAll", 0xE1, ExifPayload(QByteArray(40, '\xFF')), {}});

    const QStringList city{QStringLiteral("City=Bonn")};
    cases.append({"DatasetLongerThanTheResource", 0xED,
                  PhotoshopPayload(Dataset(2, 90, "Bonn") + Dataset(2, 25, "abc", 5000)), city});
    cases.append({"ResourceLongerThanTheSegment", 0xED, PhotoshopPayload(Dataset(2, 90, "Bonn"), 100000), {}});
    cases.append({"ExtendedLengthDataset", 0xED,
                  PhotoshopPayload(Dataset(2, 90, "Bonn") + Dataset(2, 25, QByteArray("\0\0\0\xFF", 4) + "ab", 0x8004)),
                  city});
    cases.append({"ResourceWithoutData", 0xED, QByteArray("Photoshop 3.0\0" "8BIM\x04\x04", 20), {}});
    return cases;
}

class ExifReaderMalformed : public ::testing::TestWithParam<ZMalformedCase>
{
protected:
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

void ExpectOnlySoundEntries(const QStringList &list, const QStringList &mayKeep)
{
    for (const QString &entry : list)
        EXPECT_TRUE(mayKeep.contains(entry)) << entry.toStdString() << " came out of a damaged block";
}

TEST_P(ExifReaderMalformed, GivesWhatIsSoundAndNoException)
{
    const ZMalformedCase &c = GetParam();
    WritePlainJpeg(path(QStringLiteral("plain.jpg")));
    const QString file = path(QStringLiteral("bad.jpg"));
    WriteAll(file, JpegWithSegment(path(QStringLiteral("plain.jpg")), c.Marker, c.Payload));

    QStringList exif, iptc;
    bool exifFound = false, iptcFound = false;
    EXPECT_NO_THROW(exifFound = ReadExifData(file, exif));
    EXPECT_NO_THROW(iptcFound = ReadIptcData(file, iptc));
    EXPECT_EQ(exifFound, !exif.isEmpty());
    EXPECT_EQ(iptcFound, !iptc.isEmpty());
    ExpectOnlySoundEntries(exif + iptc, c.MayKeep);
}

INSTANTIATE_TEST_SUITE_P(Table, ExifReaderMalformed, ::testing::ValuesIn(MalformedCases()),
                         [](const ::testing::TestParamInfo<ZMalformedCase> &info) { return std::string(info.param.Name); });

// Where the first EXIF segment of a JPEG ends; 0 without one.
qsizetype ExifSegmentEnd(const QByteArray &jpeg)
{
    const qsizetype exif = jpeg.indexOf(QByteArray("Exif\0\0", 6));
    if (exif < 4 || uchar(jpeg[exif - 4]) != 0xFF || uchar(jpeg[exif - 3]) != 0xE1)
        return 0;
    return exif - 2 + ((uchar(jpeg[exif - 2]) << 8) | uchar(jpeg[exif - 1]));
}

class ExifReaderDamaged : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

// A Canon array shorter than the table's positions gives the items it has and none beyond.
TEST_F(ExifReaderDamaged, ShortCanonArrays)
{
    const QString file = path(QStringLiteral("short.jpg"));
    WriteJpegWithExif(file, [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Canon");
        Exiv2::UShortValue settings, shot, custom;
        settings.read(Numbers({6, 1, 0}));   // macro, self-timer off; nothing from position 3 on
        shot.read(Numbers({400, 0, 0, 0})); // the length entry lies; positions 7 and up are missing
        custom.read(Numbers({2}));           // the length entry alone
        data.add(Exiv2::ExifKey("Exif.Canon.CameraSettings"), &settings);
        data.add(Exiv2::ExifKey("Exif.Canon.ShotInfo"), &shot);
        data.add(Exiv2::ExifKey("Exif.Canon.CustomFunctions"), &custom);
    });
    QStringList list;
    bool found = false;
    EXPECT_NO_THROW(found = ReadExifData(file, list));
    EXPECT_TRUE(found);
    EXPECT_EQ(list, QStringList({"Canon.MacroMode=Macro", "Canon.SelfTimer=Off", "Make=Canon", "MakerNoteFound=Yes"}));
}

// A Canon maker note that is no directory at all is still a maker note, but says nothing.
TEST_F(ExifReaderDamaged, CanonMakerNoteOfGarbage)
{
    const QString file = path(QStringLiteral("garbage.jpg"));
    WriteJpegWithExif(file, [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Canon");
        SetBytes(data, "Exif.Photo.MakerNote", Exiv2::undefined, QByteArray("\xFF\xFF\x01\x00\x02\x00", 6));
    });
    QStringList list;
    EXPECT_NO_THROW(ReadExifData(file, list));
    ExpectOnlySoundEntries(list, {QStringLiteral("Make=Canon"), QStringLiteral("MakerNoteFound=Yes")});
    EXPECT_TRUE(list.contains(QStringLiteral("Make=Canon")));
}

// A file cut short anywhere after its EXIF segment (a download broken off, a card pulled) keeps
// every EXIF value: the segment itself is whole, though the library gives up on the file.
TEST_F(ExifReaderDamaged, AFileCutAfterTheExifSegmentKeepsItsExifValues)
{
    const QString source = path(QStringLiteral("whole.jpg"));
    WriteJpegWithExif(source, [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Canon");
        data["Exif.Image.Model"] = std::string("Canon EOS 10D");
        data["Exif.Photo.ExposureTime"] = std::string("1/250");
        data["Exif.Photo.DateTimeOriginal"] = std::string("2005:06:07 08:09:10");
        data["Exif.Canon.OwnerName"] = std::string("Hans Huber");
    });
    WriteIptc(source, [](Exiv2::IptcData &data) { AddIptc(data, 2, 120, QByteArray(3000, 'x')); });
    const QByteArray whole = ReadAll(source);
    QStringList expected;
    ASSERT_TRUE(ReadExifData(source, expected));
    ASSERT_TRUE(expected.contains(QStringLiteral("Canon.OwnerName=Hans Huber")));
    ASSERT_TRUE(expected.contains(QStringLiteral("Model=Canon EOS 10D")));
    const qsizetype exifEnd = ExifSegmentEnd(whole);
    const qsizetype iptcAt = whole.indexOf(QByteArray("Photoshop 3.0", 13));
    const qsizetype scanAt = whole.indexOf(QByteArray("\xFF\xDA", 2), exifEnd);
    ASSERT_GT(exifEnd, 0);
    ASSERT_GT(iptcAt, exifEnd);
    ASSERT_GT(scanAt, iptcAt);
    const QList<std::pair<const char *, qsizetype>> cuts = {
        {"right after the EXIF segment", exifEnd},
        {"inside the length of the next segment", exifEnd + 3},
        {"inside the IPTC segment", iptcAt + 1000},
        {"inside the tables before the image data", scanAt - 10},
        {"inside the image data", scanAt + 20},
    };
    const QString file = path(QStringLiteral("cut.jpg"));
    for (const auto &[name, size] : cuts) {
        WriteAll(file, whole.left(size));
        QStringList list;
        bool found = false;
        EXPECT_NO_THROW(found = ReadExifData(file, list)) << name;
        EXPECT_TRUE(found) << name;
        EXPECT_EQ(list, expected) << name;
    }
}

// A file with most of what the readers decode, damaged at seeded random places of its metadata
// (bytes changed, runs overwritten, cut short). Every copy must read without an exception, give
// an answer that matches its list, and only well-formed entries.
TEST_F(ExifReaderDamaged, SeededDamageLoop)
{
    const QString source = path(QStringLiteral("rich.jpg"));
    WriteJpegWithExif(source, [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Canon");
        data["Exif.Image.Model"] = std::string("Canon EOS 10D");
        data["Exif.Image.Artist"] = std::string("Eva Maier");
        data["Exif.Photo.ExposureTime"] = std::string("1/250");
        data["Exif.Photo.FNumber"] = std::string("56/10");
        data["Exif.Photo.ISOSpeedRatings"] = std::string("400");
        data["Exif.Photo.DateTimeOriginal"] = std::string("2005:06:07 08:09:10");
        data["Exif.Image.WhitePoint"] = std::string("313/1000 329/1000");
        QList<int> settings(33, 1);
        settings[0] = 66;
        QList<int> shot(20, 2);
        shot[0] = 40;
        Exiv2::UShortValue cs, si;
        cs.read(Numbers(settings));
        si.read(Numbers(shot));
        data.add(Exiv2::ExifKey("Exif.Canon.CameraSettings"), &cs);
        data.add(Exiv2::ExifKey("Exif.Canon.ShotInfo"), &si);
        data["Exif.Canon.OwnerName"] = std::string("Hans Huber");
    });
    WriteIptc(source, [](Exiv2::IptcData &data) {
        AddIptc(data, 2, 25, "alpha");
        AddIptc(data, 2, 25, "beta");
        AddIptc(data, 2, 90, "Bonn");
        AddIptc(data, 2, 120, "Ein langer Text");
    });
    const QByteArray whole = ReadAll(source);
    QStringList original;
    ASSERT_TRUE(ReadExifData(source, original));
    const QStringList originalExif = original;
    ASSERT_TRUE(ReadIptcData(source, original));
    ASSERT_TRUE(original.contains(QStringLiteral("Canon.OwnerName=Hans Huber")));
    const qsizetype exifEnd = ExifSegmentEnd(whole);
    ASSERT_GT(exifEnd, 0);

    // The metadata segments come before the first quantisation table.
    const qsizetype metadataEnd = whole.indexOf(QByteArray("\xFF\xDB", 2));
    ASSERT_GT(metadataEnd, 100);

    std::mt19937 random(20261216);
    const QString file = path(QStringLiteral("damaged.jpg"));
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = whole;
        const int kind = int(random() % 4);
        const auto place = [&] { return qsizetype(4 + random() % uint32_t(metadataEnd - 4)); };
        if (kind == 0) {
            for (int i = 0, n = 1 + int(random() % 8); i < n; ++i)
                bytes[place()] = char(random() & 0xFF);
        } else if (kind == 1) {
            const qsizetype at = place();
            const char fill = (random() & 1) ? '\xFF' : '\0';
            for (qsizetype i = at; i < std::min(at + 4, qsizetype(bytes.size())); ++i)
                bytes[i] = fill;
        } else if (kind == 2) {
            bytes.truncate(place());
        } else {
            // A 32-bit offset or count somewhere replaced by a large one.
            const qsizetype at = place();
            const uint32_t value = 0x7FFF0000u + uint32_t(random() % 0xFFFF);
            for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
                bytes[at + i] = char((value >> (8 * i)) & 0xFF);
        }
        WriteAll(file, bytes);
        QStringList exif, iptc;
        bool exifFound = false, iptcFound = false;
        EXPECT_NO_THROW(exifFound = ReadExifData(file, exif)) << "round " << round;
        EXPECT_NO_THROW(iptcFound = ReadIptcData(file, iptc)) << "round " << round;
        EXPECT_EQ(exifFound, !exif.isEmpty()) << "round " << round;
        EXPECT_EQ(iptcFound, !iptc.isEmpty()) << "round " << round;
        // Cut short after the EXIF segment, the file still has all of its EXIF data.
        if (kind == 2 && bytes.size() >= exifEnd) {
            EXPECT_EQ(exif, originalExif) << "round " << round << ", cut at " << bytes.size();
        }
        for (const QString &entry : exif + iptc) {
            const qsizetype equals = entry.indexOf(u'=');
            EXPECT_GT(equals, 0) << "round " << round << ": " << entry.toStdString();
            // Values come trimmed of blanks and control characters, and an empty one is no entry.
            const QString value = entry.mid(equals + 1);
            EXPECT_TRUE(!value.isEmpty() && value.front().unicode() > u' ' && value.back().unicode() > u' ')
                << "round " << round << ": " << entry.toStdString();
        }
    }
}

} // namespace
