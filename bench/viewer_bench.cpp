// Paging through the full-screen viewer, on a generated catalogue:
//   viewer_bench --gencat PATH [--pictures N]
// Every picture of the film points at a generated 4000 x 3000 JPEG of its own. The viewer fills a
// 1920 x 1080 window; each Page Down is timed from the key until the new picture is painted,
// after a pause shorter than a person looks at a picture (0.4 s). The floor is a bare decode of the same
// files at the scale the viewer decodes at, in the same run. Last line:
// "ratio=<median paging / median decode>".
#include "BenchCatalogue.h"
#include "BenchMain.h"
#include "browser/Browser.h"
#include "GloVar.h"
#include "Language.h"
#include "browser/ThumbCache.h"
#include "viewer/ViewPicture.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "imaging/Codecs.h"
#include "imaging/FormatRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int tBilder = 3;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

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

int Run(const QString &gencat, int count, const QString &folder)
{
    const QString file = folder + QStringLiteral("/viewer.fdb");
    if (!GenerateOneFilmCatalogue(gencat, count, file))
        return 1;
    ZDataBase database;
    if (!AttachLocalCatalogue(database, file))
        return 1;
    DataBase = &database;
    ZCustomising settings(&database);
    Customising = &settings;
    CreateThumbnailCache(20);
    LoadLanguageFileFrom(folder + QStringLiteral("/none.lng"));

    QElapsedTimer made;
    made.start();
    const QStringList files = WritePictures(folder, count);
    std::printf("%d files of %d x %d written in %.1f s\n", count, kWidth, kHeight, double(made.elapsed()) / 1000);

    TDlgBrowser browser;
    {
        std::vector<std::unique_ptr<ZBild>> pictures;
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

    std::unique_ptr<TDlgViewPicture> viewer(TDlgViewPicture::Create(nullptr, 0, browser));
    viewer->setGeometry(0, 0, 1920, 1080);
    viewer->show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const ZImageLoadOptions options =
        FullscreenDecodeOptions(files[0], viewer->ImageViewer->width(), viewer->ImageViewer->height());

    // The floor: each file decoded alone at the viewer's scale.
    std::vector<double> decodes;
    int decodedWidth = 0;
    for (const QString &path : files) {
        ZBitmap bitmap;
        QElapsedTimer timer;
        timer.start();
        LoadImageFile(path, bitmap, options);
        decodes.push_back(double(timer.nsecsElapsed()) / 1e6);
        decodedWidth = bitmap.Width();
    }
    const double decode = Median(decodes);
    // A person looks at a picture longer than this; the read-ahead has that long.
    const unsigned long dwellMs = 400;

    std::vector<double> pages;
    for (int step = 1; step < count; ++step) {
        const QString before = viewer->CurrentPicture()->Ukey();
        QThread::msleep(dwellMs);
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(viewer.get(), &press);
        viewer->ImageViewer->repaint();
        pages.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (viewer->CurrentPicture()->Ukey() == before || viewer->PicturePosition() != step + 1) {
            std::fprintf(stderr, "page %d did not move on\n", step);
            return 1;
        }
    }
    const double page = Median(pages);
    std::printf("view %d x %d, decoded %d pixels wide, dwell %lu ms\n", viewer->ImageViewer->width(),
                viewer->ImageViewer->height(), decodedWidth, dwellMs);
    std::printf("bare decode: median %.2f ms, max %.2f ms (%zu files)\n", decode,
                *std::max_element(decodes.begin(), decodes.end()), decodes.size());
    std::printf("paging: median %.2f ms, max %.2f ms (%zu pages)\n", page,
                *std::max_element(pages.begin(), pages.end()), pages.size());
    viewer.reset();
    browser.ClearPictures();
    Customising = nullptr;
    DataBase = nullptr;
    std::printf("ratio=%.3f\n", decode > 0 ? page / decode : 0.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "viewer_bench", QStringLiteral("pictures"), QStringLiteral("pictures of the film"),
                          QStringLiteral("200"), Run);
}
