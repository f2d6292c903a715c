// The metadata of 2,000 generated JPEG files (a camera's EXIF tags, a Canon maker note on every
// other file, IPTC caption, place and keywords) read through ReadExifAndIptcData as the import
// reads them, against the library's own read of the same files in the same process (per file
// open, readMetadata, one pass over every EXIF and IPTC datum's key and text), after one untimed
// run of each, five rounds with the sides in turn, medians of each, the ratio the median of the
// rounds' own ratios (each side beside the other). The entries are compared:
// every entry the library lists that the reader's rules keep (an EXIF key of ExifKeyRules with
// a value, an IPTC dataset of IPTCItemTable, a maker note) must be among ours for that file, and
// a sample of values (model, caption, f-number) must agree; the run prints the counts and fails
// otherwise. Last line: ratio=<ours / library>.
#include "BenchTiming.h"
#include "ExifReader.h"
#include "IptcItems.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Also the divisor of the per-file times printed at the end. The file names pad the number to four
// digits, so they keep one width up to 10,000 files.
constexpr int kFiles = 2000;
// An odd number, so a median is the time of a round that was really measured, not a mean of two.
constexpr int kRounds = 5;

// Ends the process with status 1, so callers need no return after it; the checks in both rounds
// and in main rely on that.
[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Builds the blank-separated text that Exiv2's value read() parses: first, then count numbers
// cycling through value, value + 1 and value + 2. Numbers(66, 32, 1) gives "66 1 2 3 1 2 3 ...",
// 33 numbers in all. In each call here first equals the byte size of the finished array of 16-bit
// numbers: 33 * 2 = 66, 20 * 2 = 40, 14 * 2 = 28. Whoever changes a count has to change first with
// it.
std::string Numbers(int first, int count, int value)
{
    std::string text = std::to_string(first);
    for (int i = 0; i < count; ++i)
        text += ' ' + std::to_string(value + i % 3);
    return text;
}

// Puts the tags into the JPEG at path, which must exist already. The number i alone decides the
// contents, so every run generates the same metadata, while neighbouring files differ in model,
// exposure, f-number, focal length and caption.
void WriteMetadata(const QString &path, int i)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    // Read before anything is set: writeMetadata writes what the image object holds, so whatever
    // the file already carried has to be in there first.
    image->readMetadata();
    Exiv2::ExifData &exif = image->exifData();
    // Even numbers become Canon files with a maker note, odd ones go without. Make has to say
    // Canon for these, as the library chooses the maker note's decoder by it.
    const bool canon = i % 2 == 0;
    exif["Exif.Image.Make"] = std::string(canon ? "Canon" : "Acme");
    // The suffix runs from 0 to 6: file 8 is "Canon EOS 10D1", file 9 is "Box 2". The model is one
    // of the values compared later, so it must not be the same everywhere.
    exif["Exif.Image.Model"] = std::string(canon ? "Canon EOS 10D" : "Box ") + std::to_string(i % 7);
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Image.XResolution"] = Exiv2::URational(72, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(72, 1);
    exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    exif["Exif.Image.Software"] = std::string("Firmware 1.1.0");
    exif["Exif.Image.DateTime"] = std::string("2005:06:07 08:09:10");
    exif["Exif.Image.Artist"] = std::string("Eva Maier");
    exif["Exif.Image.YCbCrPositioning"] = uint16_t(1);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 60 + i % 200);
    // Runs from 28/10 to 77/10; file 7 gets 35/10, which DifferingValues compares as 3.50.
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28 + i % 50, 10);
    exif["Exif.Photo.ExposureProgram"] = uint16_t(2);
    // The shift gives 100, 200, 400 or 800.
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(100 << (i % 4));
    exif["Exif.Photo.DateTimeOriginal"] = std::string("2005:06:07 08:09:10");
    exif["Exif.Photo.DateTimeDigitized"] = std::string("2005:06:07 08:09:10");
    exif["Exif.Photo.ShutterSpeedValue"] = Exiv2::Rational(797, 100);
    exif["Exif.Photo.ApertureValue"] = Exiv2::URational(5, 1);
    exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-1, 3);
    exif["Exif.Photo.MaxApertureValue"] = Exiv2::URational(3, 1);
    exif["Exif.Photo.MeteringMode"] = uint16_t(5);
    exif["Exif.Photo.Flash"] = uint16_t(i % 2 ? 9 : 16);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(50 + i % 150, 1);
    exif["Exif.Photo.ColorSpace"] = uint16_t(1);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(3072);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(2048);
    exif["Exif.Photo.FocalPlaneXResolution"] = Exiv2::URational(3072000, 1290);
    exif["Exif.Photo.FocalPlaneYResolution"] = Exiv2::URational(2048000, 860);
    exif["Exif.Photo.FocalPlaneResolutionUnit"] = uint16_t(2);
    exif["Exif.Photo.SensingMethod"] = uint16_t(2);
    exif["Exif.Photo.SubSecTimeOriginal"] = std::string("12");
    if (canon) {
        // The arrays need a typed value: assigning a plain string would not make them 16-bit
        // numbers. add() stores a copy, so these locals may end with the block.
        Exiv2::UShortValue settings, shot, custom;
        settings.read(Numbers(66, 32, 1));
        shot.read(Numbers(40, 19, 2));
        custom.read(Numbers(28, 13, 0));
        exif.add(Exiv2::ExifKey("Exif.Canon.CameraSettings"), &settings);
        exif.add(Exiv2::ExifKey("Exif.Canon.ShotInfo"), &shot);
        exif.add(Exiv2::ExifKey("Exif.Canon.CustomFunctions"), &custom);
        exif["Exif.Canon.ImageType"] = std::string("IMG:EOS 10D JPEG");
        exif["Exif.Canon.FirmwareVersion"] = std::string("Firmware 2.0.0");
        exif["Exif.Canon.OwnerName"] = std::string("Hans Huber");
        exif["Exif.Canon.FileNumber"] = uint32_t(1000000 + i);
        exif["Exif.Canon.SerialNumber"] = uint32_t(560123456);
    }
    Exiv2::IptcData &iptc = image->iptcData();
    iptc["Iptc.Application2.Headline"] = std::string("Bild ") + std::to_string(i);
    iptc["Iptc.Application2.Caption"] = std::string("Ein Bild vom Rhein bei Bonn, Nummer ") + std::to_string(i);
    iptc["Iptc.Application2.City"] = std::string("Bonn");
    iptc["Iptc.Application2.Byline"] = std::string("Eva Maier");
    // Keywords is a repeatable dataset, so each one is added. The subscript used for the other
    // datasets finds an existing datum and overwrites it, which would leave only the last keyword.
    for (const char *keyword : {"Rhein", "Fluss", "Sommer", "Bonn"}) {
        Exiv2::StringValue value(keyword);
        iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &value);
    }
    iptc["Iptc.Application2.SuppCategory"] = std::string("reise");
    // Up to here the tags exist only in memory; this call changes the file.
    image->writeMetadata();
}

using ZNamesByFile = std::map<QString, std::set<QString>>;
using ZValuesByFile = std::vector<std::map<QString, QString>>;

// Reads all files once and returns the milliseconds. Only the reading, the joining of the two
// lists and the counting are timed; the sets and maps for the later comparison are built after the
// clock has been read. names and values are replaced on each call, so after the last round they
// describe that round.
double OursRound(const QStringList &files, qint64 &entries, ZNamesByFile &names, ZValuesByFile &values)
{
    entries = 0;
    // Made before the clock starts, one list per file, and kept until after it stops, so that
    // freeing them is not timed either.
    std::vector<QStringList> lists(static_cast<size_t>(files.size()));
    QElapsedTimer timer;
    timer.start();
    for (qsizetype i = 0; i < files.size(); ++i) {
        QStringList &list = lists[static_cast<size_t>(i)];
        QStringList iptc;
        const ZMetadataFound found = ReadExifAndIptcData(files[i], &list, &iptc);
        // Each generated file carries both kinds, so one missing means the reader failed and its
        // time would be worthless.
        if (!found.Exif || !found.Iptc)
            Fail("a generated file gave no metadata");
        list += iptc;
        entries += list.size();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    names.clear();
    values.assign(static_cast<size_t>(files.size()), {});
    for (qsizetype i = 0; i < files.size(); ++i)
        for (const QString &entry : lists[static_cast<size_t>(i)]) {
            // An entry is split at its first equals sign only: "ImageCaption=a=b" gives the name
            // ImageCaption and the value a=b. When a name comes more than once in a file, the set
            // holds it once and the map keeps the last value.
            const QString name = entry.section(u'=', 0, 0);
            names[files[i]].insert(name);
            values[static_cast<size_t>(i)][name] = entry.section(u'=', 1);
        }
    return ms;
}

// Holds copies of the strings, because the image that owns the datum is destroyed at the end of
// each pass of FloorRound's loop.
struct ZFloorDatum
{
    std::string Key;
    std::string Text;
};
using ZFloorListing = std::vector<std::vector<ZFloorDatum>>;

// The library's own read: open, parse, every datum's key and text.
double FloorRound(const std::vector<std::string> &paths, ZFloorListing &listing)
{
    // Frees the previous round's strings before the clock starts, and leaves one empty slot per
    // file, in the order of paths.
    listing.assign(paths.size(), {});
    QElapsedTimer timer;
    timer.start();
    for (size_t i = 0; i < paths.size(); ++i) {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(paths[i]);
        image->readMetadata();
        std::vector<ZFloorDatum> &data = listing[i];
        for (const Exiv2::Exifdatum &datum : image->exifData())
            data.push_back({datum.key(), datum.toString()});
        for (const Exiv2::Iptcdatum &datum : image->iptcData())
            data.push_back({datum.key(), datum.toString()});
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // Checked outside the timed part: a file read as empty would make the library look faster than
    // it is.
    for (const std::vector<ZFloorDatum> &data : listing)
        if (data.empty())
            Fail("the library read no metadata of a generated file");
    return ms;
}

// The entries of the library's listing the reader's rules keep, as entry names per file.
ZNamesByFile KeptByRules(const ZFloorListing &listing, const QStringList &files, qint64 &listed)
{
    std::map<std::string, QString> exifNames;
    for (const ZExifKeyRule &rule : ExifKeyRules())
        exifNames[rule.Key] = QString::fromLatin1(rule.Name);
    // The reader's table names datasets by number, the library by text, so both are brought to the
    // pair of record and dataset: Iptc.Application2.Caption is (2, 120).
    std::map<std::pair<int, int>, QString> iptcNames;
    for (const ZIPTCItem &item : IPTCItemTable)
        iptcNames[{item.RecordNo, item.DataSetNo}] = QString::fromLatin1(item.Key);

    ZNamesByFile kept;
    listed = 0;
    for (size_t i = 0; i < listing.size(); ++i) {
        const QString &file = files[qsizetype(i)];
        for (const ZFloorDatum &datum : listing[i]) {
            ++listed;
            const std::string &key = datum.Key;
            const QByteArray value = QByteArray::fromStdString(datum.Text).trimmed();
            // A datum that is blank or just "0" counts as having no value and is not demanded of
            // ours.
            const bool hasValue = !value.isEmpty() && value != "0";
            // This test comes first, so a Canon key is never looked up in the rules. The prefix
            // has no closing dot on purpose of matching: it also takes groups such as
            // Exif.CanonCs, into which the library splits the camera settings. However many such
            // data a file has, they ask for the single entry MakerNoteFound, whatever their
            // values.
            if (key.rfind("Exif.Canon", 0) == 0 || key == "Exif.Photo.MakerNote") {
                kept[file].insert(QStringLiteral("MakerNoteFound"));
            } else if (key.rfind("Iptc.", 0) == 0) {
                const Exiv2::IptcKey iptc(key);
                const auto name = iptcNames.find({int(iptc.record()), int(iptc.tag())});
                if (name != iptcNames.end() && hasValue)
                    kept[file].insert(name->second);
            } else if (const auto name = exifNames.find(key); name != exifNames.end() && hasValue) {
                kept[file].insert(name->second);
            }
        }
    }
    // A file of which nothing was kept has no entry at all; main relies on this when it compares
    // the sizes.
    return kept;
}

// Returns the first datum with this key, or null when there is none. The pointer goes into data
// and holds only as long as the listing is not refilled.
const std::string *FloorText(const std::vector<ZFloorDatum> &data, const char *key)
{
    for (const ZFloorDatum &datum : data)
        if (datum.Key == key)
            return &datum.Text;
    return nullptr;
}

// A sample of values on both sides: the model and the caption as text, the f-number as the
// library's rational against our decimal.
qint64 DifferingValues(const ZFloorListing &listing, const ZValuesByFile &ours, const QStringList &files)
{
    qint64 differing = 0;
    const auto differs = [&](size_t i, const char *what, const QString &theirs, const QString &mine) {
        if (theirs == mine)
            return;
        // Every difference is counted, but only the first ten are printed.
        if (++differing <= 10)
            std::fprintf(stderr, "%s of %s: library '%s', ours '%s'\n", what, qPrintable(files[qsizetype(i)]),
                         qPrintable(theirs), qPrintable(mine));
    };
    for (size_t i = 0; i < listing.size(); ++i) {
        const std::map<QString, QString> &mine = ours[i];
        // A name ours lacks yields an empty string, which then differs from the library's text and
        // is counted.
        const auto value = [&mine](const char *name) {
            const auto it = mine.find(QString::fromLatin1(name));
            return it == mine.end() ? QString() : it->second;
        };
        const std::string *model = FloorText(listing[i], "Exif.Image.Model");
        const std::string *caption = FloorText(listing[i], "Iptc.Application2.Caption");
        const std::string *fnumber = FloorText(listing[i], "Exif.Photo.FNumber");
        if (!model || !caption || !fnumber) {
            // The two texts are never equal, so a file lacking any of the three counts as exactly
            // one difference, and its values are not compared.
            differs(i, "presence", QStringLiteral("missing"), QStringLiteral("model, caption and f-number"));
            continue;
        }
        differs(i, "Model", QString::fromStdString(*model), value("Model"));
        differs(i, "ImageCaption", QString::fromStdString(*caption), value("ImageCaption"));
        // The library writes the rational as "35/10"; divided and rounded to two decimals it is
        // "3.50", the same as our "3.5" after formatting. Text without a single slash becomes 0.
        const QStringList parts = QString::fromStdString(*fnumber).split(u'/');
        const double number = parts.size() == 2 ? parts[0].toDouble() / parts[1].toDouble() : 0;
        differs(i, "FNumber", QString::number(number, 'f', 2), QString::number(value("FNumber").toDouble(), 'f', 2));
    }
    return differing;
}

} // namespace

// Generates the files, runs each side once untimed and then in timed rounds, and only afterwards
// compares the contents, using what the last round left in listing, names and values.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        Fail("no temporary folder");

    ZBitmap bitmap(64, 48);
    // The factors keep the colours within a byte: 63 * 4 = 252 and 47 * 5 = 235.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            bitmap.SetPixel(x, y, uint8_t(x * 4), uint8_t(y * 5), 128);
    // The same files in the form each side takes, encoded here so that the conversion is not
    // timed. Both lists must keep the same order, since listing and values are matched with files
    // by index.
    QStringList files;
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        // The picture has to be saved first, as WriteMetadata opens an existing file.
        SaveJpegFile(bitmap, path, 85);
        WriteMetadata(path, i);
        files.append(path);
        paths.push_back(QFile::encodeName(path).toStdString());
    }
    std::printf("files=%d folder=%s\n", kFiles, qPrintable(dir.path()));

    std::vector<double> oursTimes, floorTimes;
    qint64 entries = 0;
    ZFloorListing listing;
    ZNamesByFile names;
    ZValuesByFile values;
    std::printf("load %s\n", qPrintable(MachineLoad()));
    // Each side once untimed: the first run fills the library's tables and ours, which no later
    // round pays again.
    FloorRound(paths, listing);
    OursRound(files, entries, names, values);
    // The counts of the untimed run are the measure for every later round.
    const qint64 firstEntries = entries;
    qint64 floorData = 0;
    for (const std::vector<ZFloorDatum> &data : listing)
        floorData += qint64(data.size());
    for (int round = 0; round < kRounds; ++round) {
        // The sides in turn, so that neither always meets the files just read by the other.
        double f = 0, o = 0;
        InTurn(round, [&] { f = FloorRound(paths, listing); }, [&] { o = OursRound(files, entries, names, values); });
        std::printf("round %d: library_ms=%.1f ours_ms=%.1f (load %s)\n", round + 1, f, o, qPrintable(MachineLoad()));
        floorTimes.push_back(f);
        oursTimes.push_back(o);
        qint64 data = 0;
        for (const std::vector<ZFloorDatum> &fileData : listing)
            data += qint64(fileData.size());
        // A round that read less would only seem faster, so its time must not enter the medians.
        if (entries != firstEntries || data != floorData)
            Fail("a round read another number of entries than the first");
    }

    qint64 listed = 0;
    const ZNamesByFile kept = KeptByRules(listing, files, listed);
    qint64 keptCount = 0, missing = 0;
    for (const auto &[file, wanted] : kept)
        for (const QString &name : wanted) {
            // Checks one direction only: entries of ours that the library does not list are no
            // error.
            ++keptCount;
            if (names[file].count(name))
                continue;
            if (++missing <= 10)
                std::fprintf(stderr, "missing in ours: %s of %s\n", qPrintable(name), qPrintable(file));
        }
    const qint64 differing = DifferingValues(listing, values, files);
    std::printf("library_entries=%lld kept_by_rules=%lld ours_entries=%lld missing=%lld differing_values=%lld\n",
                static_cast<long long>(listed), static_cast<long long>(keptCount), static_cast<long long>(entries),
                static_cast<long long>(missing), static_cast<long long>(differing));
    // Guards the check for missing entries, which would pass with nothing to look for if the rules
    // matched no key.
    if (qsizetype(kept.size()) != files.size())
        Fail("the library listed nothing the reader's rules keep for some files");
    if (missing > 0)
        Fail("entries that the library lists and the reader's rules keep are missing");
    if (differing > 0)
        Fail("values of ours differ from the library's");
    const double floor = Median(floorTimes);
    const double ours = Median(oursTimes);
    std::printf("median: library_ms=%.1f ours_ms=%.1f (load %s)\n", floor, ours, qPrintable(MachineLoad()));
    std::printf("library_ms_per_file=%.3f ours_ms_per_file=%.3f\n", floor / kFiles, ours / kFiles);
    std::printf("ratio of the medians %.3f\n", ours / floor);
    // Pairs the times of the same round, which a drifting machine slows alike. With library times
    // 100, 200, 100 and ours 120, 220, 150 the ratios are 1.2, 1.1 and 1.5, so this prints 1.200,
    // while the medians 150 / 100 would give 1.500.
    std::printf("ratio=%.3f\n", MedianOfRatios(oursTimes, floorTimes));
    return 0;
}
