// The metadata of 2,000 generated JPEG files (a camera's EXIF tags, a Canon maker note on every
// other file, IPTC caption, place and keywords) read through ReadExifData and ReadIptcData as
// the import and the EXIF panel read them, against one run of the Exiv2 tool "exiv2 -pa" over the
// same files in the same run, after one untimed run of each, five rounds with the sides in turn,
// medians of each. The entries are compared: every entry "exiv2 -pa" lists that the reader's
// rules keep (an EXIF key of ExifKeyRules with a value, an IPTC dataset of IPTCItemTable, a maker
// note) must be among ours for that file; the run prints the counts and fails when one is
// missing. Last line: ratio=<ours / exiv2>.
#include "BenchTiming.h"
#include "ExifReader.h"
#include "IptcItems.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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

constexpr int kFiles = 2000;
constexpr int kRounds = 5;

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

std::string Numbers(int first, int count, int value)
{
    std::string text = std::to_string(first);
    for (int i = 0; i < count; ++i)
        text += ' ' + std::to_string(value + i % 3);
    return text;
}

void WriteMetadata(const QString &path, int i)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData &exif = image->exifData();
    const bool canon = i % 2 == 0;
    exif["Exif.Image.Make"] = std::string(canon ? "Canon" : "Acme");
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
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28 + i % 50, 10);
    exif["Exif.Photo.ExposureProgram"] = uint16_t(2);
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
    for (const char *keyword : {"Rhein", "Fluss", "Sommer", "Bonn"}) {
        Exiv2::StringValue value(keyword);
        iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &value);
    }
    iptc["Iptc.Application2.SuppCategory"] = std::string("reise");
    image->writeMetadata();
}

using ZNamesByFile = std::map<QString, std::set<QString>>;

double OursRound(const QStringList &files, qint64 &entries, ZNamesByFile &names)
{
    entries = 0;
    std::vector<QStringList> lists(static_cast<size_t>(files.size()));
    QElapsedTimer timer;
    timer.start();
    for (qsizetype i = 0; i < files.size(); ++i) {
        QStringList &list = lists[static_cast<size_t>(i)];
        if (!ReadExifData(files[i], list) || !ReadIptcData(files[i], list))
            Fail("a generated file gave no metadata");
        entries += list.size();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    names.clear();
    for (qsizetype i = 0; i < files.size(); ++i)
        for (const QString &entry : lists[static_cast<size_t>(i)])
            names[files[i]].insert(entry.section(u'=', 0, 0));
    return ms;
}


// The entries of exiv2's listing the reader's rules keep, as entry names per file. A line is
// "<file> <key> <type> <count> <value>" when several files are listed.
ZNamesByFile KeptByRules(const QByteArray &listing, const QStringList &files, qint64 &listed)
{
    std::map<std::string, QString> exifNames;
    for (const ZExifKeyRule &rule : ExifKeyRules())
        exifNames[rule.Key] = QString::fromLatin1(rule.Name);
    std::map<std::pair<int, int>, QString> iptcNames;
    for (const ZIPTCItem &item : IPTCItemTable)
        iptcNames[{item.RecordNo, item.DataSetNo}] = QString::fromLatin1(item.Key);
    const std::set<QString> known(files.begin(), files.end());

    ZNamesByFile kept;
    listed = 0;
    for (const QByteArray &raw : listing.split('\n')) {
        const QList<QByteArray> parts = raw.simplified().split(' ');
        if (parts.size() < 4)
            continue;
        const QString file = QString::fromLocal8Bit(parts[0]);
        if (!known.count(file))
            Fail("exiv2 listed a line of no generated file");
        ++listed;
        const std::string key = parts[1].toStdString();
        const QByteArray value = parts.mid(4).join(' ').trimmed();
        const bool hasValue = !value.isEmpty() && value != "0";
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
    return kept;
}

double ExivRound(const QString &tool, const QStringList &files, QByteArray &listing)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(tool, QStringList{QStringLiteral("-q"), QStringLiteral("-pa")} + files);
    if (!process.waitForStarted())
        Fail("exiv2 did not start");
    QByteArray output;
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(1000);
        output += process.readAllStandardOutput();
    }
    output += process.readAllStandardOutput();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        Fail("exiv2 failed");
    listing = output;
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    if (tool.isEmpty())
        Fail("the exiv2 tool is missing (Debian package exiv2, scripts/install brings it)");
    QTemporaryDir dir;
    if (!dir.isValid())
        Fail("no temporary folder");

    ZBitmap bitmap(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            bitmap.SetPixel(x, y, uint8_t(x * 4), uint8_t(y * 5), 128);
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        SaveJpegFile(bitmap, path, 85);
        WriteMetadata(path, i);
        files.append(path);
    }
    std::printf("files=%d folder=%s\n", kFiles, qPrintable(dir.path()));

    std::vector<double> oursTimes, floorTimes;
    qint64 entries = 0;
    QByteArray listing;
    ZNamesByFile names;
    std::printf("load %s\n", qPrintable(MachineLoad()));
    // Each side once untimed: the first run of the tool loads it and its libraries from the
    // disk and the first run of ours fills Exiv2's tables, which no later round pays again.
    ExivRound(tool, files, listing);
    OursRound(files, entries, names);
    for (int round = 0; round < kRounds; ++round) {
        // The sides in turn, so that neither always meets the files just read by the other.
        double f = 0, o = 0;
        InTurn(round, [&] { f = ExivRound(tool, files, listing); }, [&] { o = OursRound(files, entries, names); });
        std::printf("round %d: exiv2_ms=%.1f ours_ms=%.1f (load %s)\n", round + 1, f, o, qPrintable(MachineLoad()));
        floorTimes.push_back(f);
        oursTimes.push_back(o);
    }

    qint64 listed = 0;
    const ZNamesByFile kept = KeptByRules(listing, files, listed);
    qint64 keptCount = 0, missing = 0;
    for (const auto &[file, wanted] : kept)
        for (const QString &name : wanted) {
            ++keptCount;
            if (names[file].count(name))
                continue;
            if (++missing <= 10)
                std::fprintf(stderr, "missing in ours: %s of %s\n", qPrintable(name), qPrintable(file));
        }
    std::printf("exiv2_entries=%lld kept_by_rules=%lld ours_entries=%lld missing=%lld\n", static_cast<long long>(listed),
                static_cast<long long>(keptCount), static_cast<long long>(entries), static_cast<long long>(missing));
    if (keptCount == 0)
        Fail("exiv2 listed nothing the reader's rules keep");
    if (missing > 0)
        Fail("entries that exiv2 lists and the reader's rules keep are missing");
    const double floor = Median(floorTimes);
    const double ours = Median(oursTimes);
    std::printf("median: exiv2_ms=%.1f ours_ms=%.1f (load %s)\n", floor, ours, qPrintable(MachineLoad()));
    std::printf("exiv2_ms_per_file=%.3f ours_ms_per_file=%.3f\n", floor / kFiles, ours / kFiles);
    std::printf("ratio=%.3f\n", ours / floor);
    return 0;
}
