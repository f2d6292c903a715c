// Paging through the full-screen viewer, on a generated catalogue:
//   viewer_bench --gencat PATH [--pictures N]
// Every picture of the film points at a generated 4000 x 3000 JPEG of its own. The viewer fills a
// 1920 x 1080 window; each Page Down is timed from the key until the new picture is painted. Five
// rounds on pictures of their own, in each the floor and paging without a dwell in turn (the one
// that starts changing every round), then a few pages with a dwell: the floor is a bare decode of
// the files at the scale the viewer decodes at, on as many worker threads as the viewer decodes
// ahead on (which follow the CPUs the process may use), its time per file the round's time over
// its files; paging without a dwell sends each key as soon as the picture of the one before is
// painted, its time per page the counted pages' time over their number, after the first pages
// have brought the read-ahead into its running pace; paging with a dwell waits shorter than a
// person looks at a picture (0.4 s) before each key. Every page is checked (the picture shown
// must be the next one of the list; a sample of them and every page with a dwell must show the
// pixels of the reference decode) and so is the floor (every file decoded at the viewer's size,
// one of them with the pixels the viewer showed for it); a wrong one fails the run. The medians
// of each side with their processor time and the machine's load are printed,
// "dwell_ratio=<dwell / decode>", and as the last line "ratio=<paging without a dwell / decode>",
// the median of the rounds' own ratios (each round's paging against its decode beside it).
#include "BenchCatalogue.h"
#include "BenchMain.h"
#include "BenchTiming.h"
#include "browser/Browser.h"
#include "GloVar.h"
#include "Language.h"
#include "browser/ThumbCache.h"
#include "viewer/ViewPicture.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "imaging/Codecs.h"
#include "imaging/DisplayImage.h"
#include "imaging/FormatRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QThread>

#include <atomic>
#include <thread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int tBilder = 3;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Distinct files of one size: a gradient with a block of its own colour in each.
QStringList WritePictures(const QString &folder, int count)
{
    ZBitmap base(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t *row = base.ScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            row[3 * x] = uint8_t(x * 255 / kWidth);
            row[3 * x + 1] = uint8_t(y * 255 / kHeight);
            row[3 * x + 2] = uint8_t((x ^ y) & 0xFF);
        }
    }
    QStringList files;
    for (int i = 0; i < count; ++i) {
        ZBitmap block(400, 300);
        block.Fill(qRgb((i * 37) & 0xFF, (i * 91) & 0xFF, (i * 13) & 0xFF));
        ZBitmap picture = base;
        picture.Draw(block, (i * 173) % (kWidth - 400), (i * 97) % (kHeight - 300));
        const QString path = folder + QStringLiteral("/pic%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(EncodeJpeg(picture, 85)) < 0)
            throw std::runtime_error("cannot write " + path.toStdString());
        files.append(path);
    }
    return files;
}

constexpr int kRounds = 5;
// Counted pages without a dwell per round, at least.
constexpr int kCountedPages = 48;
// A person looks at a picture longer than this; the read-ahead has that long.
constexpr unsigned long kDwellMs = 400;
constexpr int kDwellPages = 12;
// Every this many pages without a dwell the pixels shown are checked, and the first page's.
constexpr int kPixelSample = 8;

struct ZPaged
{
    QString Key;
    QString File;
    QImage Shown; // null where the page's pixels are not checked
};

// Sends Page Down and waits for the painted picture; the key shown is kept for the check, and
// the picture where keepPixels says so. Each picture kept holds its memory from the pages that
// follow, which a viewer alone would have taken for them: so only a sample is.
double PageDown(TDlgViewPicture &viewer, std::vector<ZPaged> &paged, const QString &file, bool keepPixels)
{
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &press);
    viewer.ImageViewer->repaint();
    const double ms = Milliseconds(timer);
    paged.push_back({viewer.CurrentPicture() ? viewer.CurrentPicture()->Ukey() : QString(), file,
                     keepPixels ? viewer.ImageViewer->Picture() : QImage()});
    return ms;
}

// Each page must show the picture that follows in the list, and the pages kept the pixels of a
// reference decode of their file.
bool CheckPaged(const std::vector<ZPaged> &paged, const std::vector<QString> &keys, int first,
                const ZImageLoadOptions &options, const char *side)
{
    int checked = 0;
    for (size_t i = 0; i < paged.size(); ++i) {
        const QString &wanted = keys[size_t(first) + i];
        if (paged[i].Key != wanted) {
            std::fprintf(stderr, "%s: page %d shows %s, %s expected\n", side, first + int(i), qPrintable(paged[i].Key),
                         qPrintable(wanted));
            return false;
        }
        if (paged[i].Shown.isNull())
            continue;
        ZBitmap reference;
        LoadImageFile(paged[i].File, reference, options);
        if (paged[i].Shown.convertToFormat(QImage::Format_RGB888) != reference.ToQImage()) {
            std::fprintf(stderr, "%s: page %d (%s) differs from the reference decode of %s\n", side, first + int(i),
                         qPrintable(wanted), qPrintable(paged[i].File));
            return false;
        }
        ++checked;
    }
    if (checked == 0) {
        std::fprintf(stderr, "%s: no page's pixels were checked\n", side);
        return false;
    }
    return true;
}

// The floor: the files decoded on worker threads straight into display pixels, as the viewer
// decodes them, and resampled smoothly to the size the view shows them at, which every page needs
// before it can be painted; each worker takes the next file into an image of its own that it frees
// again, as the program's freed memory is kept for the next; the time of the whole over the files.
// Every decode must come out at the size of the reference and every resample at the view's; the
// first file's decoded pixels are kept for a check against the viewer's.
double FloorPerFile(const QStringList &files, int first, int count, int workers, const ZImageLoadOptions &options,
                    QSize decodedSize, QSize view, QImage &sample, bool &ok)
{
    std::vector<QSize> sizes(static_cast<size_t>(count)), resampled(static_cast<size_t>(count));
    const double fit = std::min(double(view.width()) / decodedSize.width(), double(view.height()) / decodedSize.height());
    const QSize shown = QSizeF(decodedSize.width() * fit, decodedSize.height() * fit).toSize();
    std::atomic<int> next{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++) {
                QImage image = LoadDisplayImage(files[first + i], options);
                sizes[size_t(i)] = image.size();
                resampled[size_t(i)] = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).size();
                if (i == 0)
                    sample = std::move(image);
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    const double ms = Milliseconds(timer);
    ok = true;
    for (int i = 0; i < count; ++i)
        if (sizes[size_t(i)] != decodedSize || resampled[size_t(i)] != shown) {
            std::fprintf(stderr, "floor: %s decoded at %d x %d and resampled to %d x %d, %d x %d and %d x %d expected\n",
                         qPrintable(files[first + i]), sizes[size_t(i)].width(), sizes[size_t(i)].height(),
                         resampled[size_t(i)].width(), resampled[size_t(i)].height(), decodedSize.width(),
                         decodedSize.height(), shown.width(), shown.height());
            ok = false;
        }
    return ms / count;
}

int Run(const QString &gencat, int count, const QString &folder)
{
    const QString file = folder + QStringLiteral("/viewer.fdb");
    if (!GenerateOneFilmCatalogue(gencat, count, file))
        return 1;
    ZBenchSession session;
    if (!session.Open(file, folder))
        return 1;
    ZDataBase &database = session.Database;
    CreateThumbnailCache(20);

    QElapsedTimer made;
    made.start();
    const QStringList files = WritePictures(folder, count);
    std::printf("%d files of %d x %d written in %.1f s\n", count, kWidth, kHeight, double(made.elapsed()) / 1000);

    TDlgBrowser browser;
    {
        std::unique_ptr<ZResultSet> rows =
            database.GetTable(tBilder)->SelectWhere(QStringLiteral("1 = 1 order by filmpos"), true);
        int i = 0;
        while (rows->Next() && i < files.size()) {
            auto *picture = dynamic_cast<ZBild *>(rows->Current());
            database.ExecSql(QStringLiteral("update bilder set filename = ? where ukey = ?"), {}, {files[i], picture->Ukey()});
            ++i;
        }
        if (i != files.size()) {
            std::fprintf(stderr, "the catalogue has %d pictures, %lld wanted\n", i, static_cast<long long>(files.size()));
            return 1;
        }
        rows = database.GetTable(tBilder)->SelectWhere(QStringLiteral("1 = 1 order by filmpos"), false);
        browser.BeginFill();
        while (rows->Next())
            browser.AppendPicture(std::unique_ptr<ZBild>(static_cast<ZBild *>(rows->Current())));
        browser.EndFill();
    }
    if (browser.PictureCount() != count) {
        std::fprintf(stderr, "%d pictures listed, %d generated\n", browser.PictureCount(), count);
        return 1;
    }
    std::vector<QString> keys;
    for (int row = 0; row < browser.PictureCount(); ++row)
        keys.push_back(browser.Picture(row)->Ukey());

    std::unique_ptr<TDlgViewPicture> viewer(TDlgViewPicture::Create(nullptr, 0, browser));
    viewer->setGeometry(0, 0, 1920, 1080);
    viewer->show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    if (!viewer->CurrentPicture() || viewer->CurrentPicture()->Ukey() != keys[0]) {
        std::fprintf(stderr, "the viewer does not start at the first picture\n");
        return 1;
    }
    const ZImageLoadOptions options =
        FullscreenDecodeOptions(files[0], viewer->ImageViewer->width(), viewer->ImageViewer->height());

    // Each round pages through pictures of its own: a run without a dwell, then a shorter one
    // with it; the floor decodes the files of the run without a dwell.
    const int workers = viewer->ReadAheadWorkers();
    const int perRound = (count - 1) / kRounds;
    const int fastPages = perRound - kDwellPages;
    // The keys as fast as the viewer takes them: the first take what the read-ahead made while
    // the last picture of the round before was looked at, and the next the pictures that were
    // then started all at once; only after them do the workers run as they do while paging goes
    // on, which is what is counted. The pages under way when the count begins were partly made
    // before it, as those under way when it ends are partly made inside it: in that pace the two
    // about cancel out, where a count begun on fresh workers gave ours a few pages' work more.
    const int warmUp = 2 * workers;
    if (fastPages - warmUp < kCountedPages) {
        std::fprintf(stderr, "%d pictures are too few for %d rounds of %d pages on %d workers\n", count, kRounds,
                     warmUp + kCountedPages + kDwellPages, workers);
        return 1;
    }
    // As many files for each worker: a last file on one worker while the others wait would
    // lengthen the floor's round.
    const int floorFiles = fastPages / workers * workers;
    ZBitmap reference;
    LoadImageFile(files[1], reference, options);
    const QSize decodedSize(reference.Width(), reference.Height());
    const QSize viewSize(viewer->ImageViewer->width(), viewer->ImageViewer->height());
    // Paging without a dwell per round: its pages' time over their number, as the floor's, since
    // pages decoded side by side come in bursts (one waits, the next is there) that a median of
    // pages would halve. The processor time of each side beside it: where ours takes about the
    // floor's but longer on the clock, its processors stood idle.
    std::vector<double> decodes, fast, pageTimes, dwelt, floorCpu, oursCpu;
    int position = 0; // of the picture shown
    for (int round = 0; round < kRounds; ++round) {
        std::vector<ZPaged> paged;
        QImage floorSample;
        bool floorOk = false;
        // Before each side the viewer's workers finish what they make ahead, off the clock.
        const auto settle = [] {
            QThread::msleep(kDwellMs);
            QApplication::processEvents();
        };
        const auto floorSide = [&] {
            settle();
            const double cpu = ProcessCpuSeconds();
            decodes.push_back(FloorPerFile(files, position + 1, floorFiles, workers, options, decodedSize, viewSize,
                                           floorSample, floorOk));
            floorCpu.push_back((ProcessCpuSeconds() - cpu) * 1000 / floorFiles);
        };
        const auto oursSide = [&] {
            settle();
            double total = 0, cpu = 0;
            for (int i = 1; i <= fastPages; ++i) {
                if (i == warmUp + 1)
                    cpu = ProcessCpuSeconds();
                const double ms = PageDown(*viewer, paged, files[position + i], i == 1 || i % kPixelSample == 0);
                if (i > warmUp) {
                    pageTimes.push_back(ms);
                    total += ms;
                }
            }
            fast.push_back(total / (fastPages - warmUp));
            oursCpu.push_back((ProcessCpuSeconds() - cpu) * 1000 / (fastPages - warmUp));
        };
        InTurn(round, floorSide, oursSide);
        std::printf("round %d: decode %.2f ms per file (CPU %.2f ms), paging %.2f ms per page (CPU %.2f ms) (load %s)\n",
                    round + 1, decodes.back(), floorCpu.back(), fast.back(), oursCpu.back(), qPrintable(MachineLoad()));
        if (!floorOk)
            return 1;
        if (!CheckPaged(paged, keys, position + 1, options, "without a dwell"))
            return 1;
        // Both sides decoded the round's first file alike.
        if (paged.front().Shown.convertToFormat(QImage::Format_RGB888) != floorSample.convertToFormat(QImage::Format_RGB888)) {
            std::fprintf(stderr, "floor: %s differs from the picture the viewer showed\n", qPrintable(files[position + 1]));
            return 1;
        }
        position += fastPages;

        paged.clear();
        for (int i = 1; i <= kDwellPages; ++i) {
            QThread::msleep(kDwellMs);
            QApplication::processEvents();
            dwelt.push_back(PageDown(*viewer, paged, files[position + i], true));
        }
        if (!CheckPaged(paged, keys, position + 1, options, "with a dwell"))
            return 1;
        position += kDwellPages;
    }
    const double decode = Median(decodes);
    const double page = Median(fast);
    const double dwell = Median(dwelt);
    std::printf("view %d x %d, decoded %d pixels wide, %d rounds, every page's key checked, the pixels of every %dth "
                "page without a dwell and of every page with one\n",
                viewer->ImageViewer->width(), viewer->ImageViewer->height(), decodedSize.width(), kRounds, kPixelSample);
    std::printf("bare decode and resample on %d workers: median %.2f ms per file (CPU %.2f ms), max %.2f ms (%zu rounds "
                "of %d files)\n",
                workers, decode, Median(floorCpu), *std::max_element(decodes.begin(), decodes.end()), decodes.size(),
                floorFiles);
    std::printf("paging without a dwell:  median %.2f ms per page (CPU %.2f ms), max %.2f ms per page (%zu rounds of %d "
                "pages after %d), slowest page %.2f ms\n",
                page, Median(oursCpu), *std::max_element(fast.begin(), fast.end()), fast.size(), fastPages - warmUp,
                warmUp, *std::max_element(pageTimes.begin(), pageTimes.end()));
    std::printf("paging, dwell %lu ms:    median %.2f ms, max %.2f ms (%zu pages)\n", kDwellMs, dwell,
                *std::max_element(dwelt.begin(), dwelt.end()), dwelt.size());
    std::printf("load: %s\n", qPrintable(MachineLoad()));
    viewer.reset();
    browser.ClearPictures();
    std::printf("dwell_ratio=%.3f\n", dwell / decode);
    std::printf("ratio of the medians %.3f\n", page / decode);
    std::printf("ratio=%.3f\n", MedianOfRatios(fast, decodes));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "viewer_bench", QStringLiteral("pictures"), QStringLiteral("pictures of the film"),
                          QStringLiteral("400"), Run);
}
