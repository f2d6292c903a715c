// The picture export on a generated catalogue:
//   export_run_bench --gencat PATH [--pictures N]
// Every picture of the film points at a generated 4000 x 3000 JPEG of its own. The export run
// writes them as JPEG with the long side limited to 600 pixels (Lanczos3), a frame and a
// watermark at compression 20. The floor is a bare loop over the same files with the same
// libraries doing the least the result needs: libjpeg-turbo's scaled decode to the smallest size
// not below the target, Lanczos3 to the target, the same watermark and frame, the encode at the
// same quality and a plain write. Every output file's size is checked. Last line:
// "ratio=<export time / bare loop time>".
#include "BenchCatalogue.h"
#include "BenchMain.h"
#include "BenchPictures.h"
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

#include <algorithm>
#include <cstdio>

using columndata::tBilder;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kTargetWidth = 600;
constexpr int kTargetHeight = 450;
constexpr int kRounds = 2;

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

double BareLoop(const QStringList &sources, const QString &folder, const ZExportOptions &options, QStringList &written)
{
    written.clear();
    QElapsedTimer timer;
    timer.start();
    int n = 0;
    for (const QString &source : sources) {
        ZBitmap bitmap;
        ZImageLoadOptions decode;
        decode.MinWidth = kTargetWidth;
        decode.MinHeight = kTargetHeight;
        LoadJpegFile(source, bitmap, decode);
        bitmap = ResampleBitmap(bitmap, kTargetWidth, kTargetHeight, ZResampleFilter::Lanczos3);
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

    double ours = 1e300;
    double floor = 1e300;
    for (int round = 1; round <= kRounds; ++round) {
        QStringList bare;
        QStringList exported;
        const double f = BareLoop(sources, bareFolder, options, bare);
        const double o = ExportRound(database, items, options, exported);
        if (exported.size() != count || bare.size() != count || !CheckSizes(exported) || !CheckSizes(bare)) {
            std::fprintf(stderr, "round %d: %lld exported, %lld bare files of the wrong number or size\n", round,
                         static_cast<long long>(exported.size()), static_cast<long long>(bare.size()));
            return 1;
        }
        std::printf("round %d: bare_ms=%.1f export_ms=%.1f\n", round, f, o);
        floor = std::min(floor, f);
        ours = std::min(ours, o);
    }
    std::printf("bare_ms_per_picture=%.2f export_ms_per_picture=%.2f\n", floor / count, ours / count);
    Customising = nullptr;
    DataBase = nullptr;
    std::printf("ratio=%.3f\n", ours / floor);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "export_run_bench", QStringLiteral("pictures"), QStringLiteral("pictures of the film"),
                          QStringLiteral("300"), Run);
}
