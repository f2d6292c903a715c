// The picture export on a generated catalogue:
//   export_run_bench --gencat PATH [--pictures N]
// Every picture of the film points at a generated 4000 x 3000 JPEG of its own. The export run
// writes them as JPEG with the long side limited to 600 pixels (Lanczos3), a frame and a
// watermark at compression 20. The floor is a bare loop over the same files with the same
// libraries doing the least the result needs: libjpeg-turbo's scaled decode to the smallest size
// not below the target, Lanczos3 to the target, the same watermark and frame, the encode at the
// same quality and a plain write. The export run renders on the calling thread alone, so the floor
// is one loop on one thread too. Seven rounds with the sides in turn (the one that starts changing),
// the medians and the machine's load printed, the ratio the median of the rounds' own ratios (each
// export against the loop beside it). Every output file's size is checked on both sides,
// and sampled files of each side are decoded: the frame must be white, the watermark must darken
// its corner and nothing else against the same picture rendered without one, and ours must show
// the floor's pixels. Last line: "ratio=<export / bare loop>".
#include "BenchCatalogue.h"
#include "BenchMain.h"
#include "BenchPictures.h"
#include "BenchTiming.h"
#include "GloVar.h"
#include "Language.h"
#include "OrvenaGraphics.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "export/ExportRender.h"
#include "export/ExportRun.h"
#include "imaging/Codecs.h"
#include "imaging/Resample.h"
#include "records/TableNumbers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>

#include <algorithm>
#include <cstdio>

using columndata::tBilder;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kTargetWidth = 600;
constexpr int kTargetHeight = 450;
constexpr int kRounds = 7;
// Every this many pictures one output file of each side is decoded and its pixels checked.
constexpr int kSampleEvery = 50;

ZExportOptions Options(const QString &folder)
{
    ZExportOptions o;
    o.Folder = folder;
    o.OutputFormat = efJpg;
    o.Main.Resizing = erLongSide;
    o.Main.MaxWidth = kTargetWidth;
    o.Main.AntiAliasing = 2;
    o.Main.Compression = 20;
    o.Main.Frame = true;
    o.Main.FrameSize = 8;
    o.Main.FrameColor = Qt::white;
    o.DoWaterMark = true;
    o.WaterMarkText = QStringLiteral("(c) Orvena 2026");
    o.WaterMarkPositions = 1 << 8;
    o.WaterMarkStrength = 50;
    o.WaterMarkFont = QFont(QStringLiteral("DejaVu Sans"), 14);
    return o;
}

bool CheckSizes(const QStringList &files)
{
    for (const QString &path : files) {
        const ZImageInfo info = ReadJpegInfo(path);
        if (info.Width != kTargetWidth || info.Height != kTargetHeight) {
            std::fprintf(stderr, "%s is %d x %d\n", qPrintable(path), info.Width, info.Height);
            return false;
        }
    }
    return true;
}

// The floor's scaled decode of a source and its Lanczos3 to the target size.
ZBitmap ScaledSource(const QString &source)
{
    ZBitmap bitmap;
    ZImageLoadOptions decode;
    decode.MinWidth = kTargetWidth;
    decode.MinHeight = kTargetHeight;
    LoadJpegFile(source, bitmap, decode);
    return ResampleBitmap(bitmap, kTargetWidth, kTargetHeight, ZResampleFilter::Lanczos3);
}

// The picture as the export renders it but without a watermark: what the watermark is measured
// against.
ZBitmap UnmarkedReference(const QString &source, const ZExportOptions &options)
{
    ZBitmap bitmap = ScaledSource(source);
    DrawExportFrame(bitmap, options.Main.FrameSize, options.Main.FrameColor);
    return bitmap;
}

int Luminance(const uint8_t *bgr)
{
    return (bgr[0] * 8 + bgr[1] * 71 + bgr[2] * 21) / 100;
}

// The frame white all round, the watermark's pixels darker than the unmarked picture in the
// bottom right corner where its text goes and nowhere else, and, when given, the pixels of the
// other side's file (the encodes may differ in their rounding only). False after saying why.
bool CheckPixels(const QString &path, const ZBitmap &unmarked, const ZExportOptions &options, const ZBitmap *other)
{
    ZBitmap bitmap;
    LoadJpegFile(path, bitmap);
    if (bitmap.Width() != unmarked.Width() || bitmap.Height() != unmarked.Height()) {
        std::fprintf(stderr, "%s: decoded to another size\n", qPrintable(path));
        return false;
    }
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    const int band = options.Main.FrameSize;
    // The outer part of the band: the encode may bleed colour a pixel or two into its inner edge.
    const int outer = band / 2;
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (!(y < outer || y >= h - outer || x < outer || x >= w - outer))
                continue;
            if (*std::min_element(row + x * 3, row + x * 3 + 3) < 215) {
                std::fprintf(stderr, "%s: the frame is not white at %d, %d\n", qPrintable(path), x, y);
                return false;
            }
        }
    }
    const QImage probe(1, 1, QImage::Format_RGB888);
    const QFontMetrics metrics(options.WaterMarkFont, &probe);
    const QRect mark(w - metrics.horizontalAdvance(options.WaterMarkText), h - metrics.height(),
                     metrics.horizontalAdvance(options.WaterMarkText), metrics.height());
    int darkInside = 0;
    int darkOutside = 0;
    double otherDifference = 0;
    for (int y = band; y < h - band; ++y) {
        const uint8_t *row = bitmap.ScanLine(y);
        const uint8_t *plain = unmarked.ScanLine(y);
        for (int x = band; x < w - band; ++x) {
            const bool dark = Luminance(plain + x * 3) - Luminance(row + x * 3) > 25;
            if (dark)
                ++(mark.contains(x, y) ? darkInside : darkOutside);
            if (other) {
                const uint8_t *theirs = other->ScanLine(y) + x * 3;
                for (int c = 0; c < 3; ++c)
                    otherDifference += std::abs(int(row[x * 3 + c]) - int(theirs[c]));
            }
        }
    }
    // The text covers a good part of its box; the encode's noise alone darkens next to nothing.
    const int box = mark.intersected(QRect(band, band, w - 2 * band, h - 2 * band)).width() *
                    mark.intersected(QRect(band, band, w - 2 * band, h - 2 * band)).height();
    if (darkInside < box / 10 || darkOutside > w * h / 1000) {
        std::fprintf(stderr, "%s: %d watermark pixels in its box of %d, %d darkened elsewhere\n", qPrintable(path),
                     darkInside, box, darkOutside);
        return false;
    }
    if (other) {
        const double mean = otherDifference / (double(w - 2 * band) * (h - 2 * band) * 3);
        if (mean > 2.0) {
            std::fprintf(stderr, "%s: differs from the floor's file by %.2f per channel\n", qPrintable(path), mean);
            return false;
        }
    }
    return true;
}

double BareLoop(const QStringList &sources, const QString &folder, const ZExportOptions &options, QStringList &written)
{
    written.clear();
    QElapsedTimer timer;
    timer.start();
    int n = 0;
    for (const QString &source : sources) {
        ZBitmap bitmap = ScaledSource(source);
        DrawWatermark(bitmap, options.WaterMarkText, 9, options.WaterMarkFont, options.WaterMarkColor, false,
                      options.WaterMarkStrength);
        DrawExportFrame(bitmap, options.Main.FrameSize, options.Main.FrameColor);
        const QByteArray jpeg = EncodeJpeg(bitmap, 81);
        const QString path = folder + QStringLiteral("bare%1.jpg").arg(++n, 4, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            throw std::runtime_error("cannot write " + path.toStdString());
        written.append(path);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double ExportRound(ZDataBase &database, const std::vector<ZExportItem> &items, const ZExportOptions &options,
                   QStringList &written)
{
    QElapsedTimer timer;
    timer.start();
    ZExportRun run(database, options, items);
    // Every round writes over the files of the round before.
    run.SetAsker([](const QString &) { return int(raYesForAll); });
    if (const ZExportProblem problem = run.Prepare(); !problem.Ok())
        throw std::runtime_error("the export refused to run: text " + std::to_string(problem.Text));
    if (!run.Execute())
        throw std::runtime_error("the export run ended early");
    written = run.WrittenFiles();
    return double(timer.nsecsElapsed()) / 1e6;
}

int Run(const QString &gencat, int count, const QString &folder)
{
    const QString file = folder + QStringLiteral("/export.fdb");
    if (!GenerateOneFilmCatalogue(gencat, count, file))
        return 1;
    ZBenchSession session;
    if (!session.Open(file, folder))
        return 1;
    ZDataBase &database = session.Database;

    QStringList sources;
    for (int i = 0; i < count; ++i)
        sources.append(folder + QStringLiteral("/src/pic%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    QDir().mkpath(folder + QStringLiteral("/src"));
    QElapsedTimer made;
    made.start();
    GeneratePictures(sources, kWidth, kHeight);
    std::printf("%d files of %d x %d written in %.1f s\n", count, kWidth, kHeight, double(made.elapsed()) / 1000);

    std::vector<ZExportItem> items;
    {
        std::unique_ptr<ZResultSet> rows = database.GetTable(tBilder)->SelectWhere(QStringLiteral("1 = 1 order by filmpos"), true);
        int i = 0;
        while (rows->Next() && i < sources.size()) {
            auto *picture = dynamic_cast<ZBild *>(rows->Current());
            database.ExecSql(QStringLiteral("update bilder set filename = ? where ukey = ?"), {}, {sources[i], picture->Ukey()});
            ZExportItem item;
            item.PictureKey = picture->Ukey();
            items.push_back(item);
            ++i;
        }
        if (i != count) {
            std::fprintf(stderr, "the catalogue has %d pictures, %d wanted\n", i, count);
            return 1;
        }
    }
    const QString exportFolder = folder + QStringLiteral("/out/");
    const QString bareFolder = folder + QStringLiteral("/bare/");
    QDir().mkpath(exportFolder);
    QDir().mkpath(bareFolder);
    const ZExportOptions options = Options(exportFolder);

    std::vector<std::pair<int, ZBitmap>> references;
    for (int i = 0; i < count; i += kSampleEvery)
        references.emplace_back(i, UnmarkedReference(sources[i], options));
    if (count > 1)
        references.emplace_back(count - 1, UnmarkedReference(sources[count - 1], options));

    std::vector<double> oursTimes;
    std::vector<double> floorTimes;
    for (int round = 0; round < kRounds; ++round) {
        QStringList bare;
        QStringList exported;
        InTurn(round, [&] { floorTimes.push_back(BareLoop(sources, bareFolder, options, bare)); },
               [&] { oursTimes.push_back(ExportRound(database, items, options, exported)); });
        if (exported.size() != count || bare.size() != count || !CheckSizes(exported) || !CheckSizes(bare)) {
            std::fprintf(stderr, "round %d: %lld exported, %lld bare files of the wrong number or size\n", round + 1,
                         static_cast<long long>(exported.size()), static_cast<long long>(bare.size()));
            return 1;
        }
        // The run writes in the items' order, as the floor does.
        for (const auto &[index, unmarked] : references) {
            ZBitmap floorPixels;
            LoadJpegFile(bare[index], floorPixels);
            if (!CheckPixels(bare[index], unmarked, options, nullptr) ||
                !CheckPixels(exported[index], unmarked, options, &floorPixels)) {
                std::fprintf(stderr, "round %d: picture %d is rendered wrongly\n", round + 1, index + 1);
                return 1;
            }
        }
        std::printf("round %d: bare_ms=%.1f export_ms=%.1f\n", round + 1, floorTimes.back(), oursTimes.back());
    }
    const double ours = Median(oursTimes);
    const double floor = Median(floorTimes);
    std::printf("pixel checks per side and round: %zu files\n", references.size());
    std::printf("median bare_ms=%.1f export_ms=%.1f load=%s\n", floor, ours, qPrintable(MachineLoad()));
    std::printf("bare_ms_per_picture=%.2f export_ms_per_picture=%.2f\n", floor / count, ours / count);
    std::printf("ratio of the medians %.3f\n", ours / floor);
    std::printf("ratio=%.3f\n", MedianOfRatios(oursTimes, floorTimes));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "export_run_bench", QStringLiteral("pictures"), QStringLiteral("pictures of the film"),
                          QStringLiteral("300"), Run);
}
