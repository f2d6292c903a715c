// The browser's file page on a folder of generated JPEG files with EXIF:
//   filepage_bench --gencat PATH [--files N]
// The page lists the folder with the EXIF columns and the duplicate filter on (against a
// generated catalogue of as many pictures) and is scrolled through a page at a time, each page
// painted, until every row is filled: the pass a user waits for. The floor, in the same run, is
// the plainest way to the same rows on screen: a listing of the folder, one Exiv2 read of each
// file into a plain item model of the same columns, and the same paging through a plain view; it
// does the duplicate filter's work too: the CRC-32 of each file's first KiB as the setting asks
// (zlib), the catalogue's checksum column read bare through the client library, the files found
// there left out. Every tenth file's checksum is given to a picture of the catalogue, so both
// sides must hide exactly those files and list the others by name. After one untimed pass of each (files, fonts and the catalogue's pages warm), seven rounds run
// the sides in turn, the order swapped every round; the medians of each side and the machine's load are printed, with the
// unpainted figures of both beside them. The run fails when a pass leaves a row unfilled, lists
// another set of files than the duplicate filter leaves, or the floor reads other values.
// The last line is "ratio=<painted page / floor>", the median of the rounds' own ratios (a round's
// passes ran side by side).
#include "BenchCatalogue.h"
#include "BenchMain.h"
#include "BenchTiming.h"
#include "browser/Browser.h"
#include "browser/FileListModel.h"
#include "GloVar.h"
#include "Language.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "database/backends/Backend.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"
#include "Tools.h"

#include <exiv2/exiv2.hpp>
#include <zlib.h>

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 7;
// Every file whose number leaves this remainder by ten is catalogued already.
constexpr int kCataloguedRemainder = 4;
// The setting of the KiB the duplicate filter's checksum covers.
constexpr int kCrcKiBSetting = 10012;

QString FileName(int i)
{
    return QStringLiteral("bild%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
}

// The CRC-32 of the file's first kib KiB as the checksum column holds it: eight upper-case hex digits.
QString HeadCrc(const QString &path, int kib)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray head = file.read(qint64(kib) * 1024);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(head.constData()), uInt(head.size()));
    return QStringLiteral("%1").arg(uint32_t(crc), 8, 16, QLatin1Char('0')).toUpper();
}

// Gives every tenth file's checksum to a picture of the catalogue; the names the filter must leave.
QStringList CatalogueEveryTenthFile(ZDataBase &database, const QString &folder, int count, int kib)
{
    QStringList keys;
    database.Backend()->SelectRows(QStringLiteral("select ukey from bilder order by filmpos"), {},
                                   [&keys](const ZResultColumns &row) {
                                       keys.append(row.FieldText(0));
                                       return true;
                                   });
    if (keys.size() < count)
        throw std::runtime_error("the catalogue has too few pictures");
    QStringList kept;
    database.BeginTransaction();
    for (int i = 0; i < count; ++i) {
        if (i % 10 == kCataloguedRemainder)
            database.ExecSql(QStringLiteral("update bilder set crc32 = ? where ukey = ?"), {},
                             {HeadCrc(folder + QLatin1Char('/') + FileName(i), kib), keys[i]});
        else
            kept.append(FileName(i));
    }
    database.CommitTransaction();
    return kept;
}

void WriteFiles(const QString &folder, int count)
{
    ZBitmap bitmap(320, 240);
    for (int i = 0; i < count; ++i) {
        bitmap.Fill(qRgb(i % 256, (i * 7) % 256, (i * 13) % 256));
        const QString file = folder + QLatin1Char('/') + FileName(i);
        SaveJpegFile(bitmap, file, 85);
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        exif["Exif.Image.Make"] = std::string("Bench");
        exif["Exif.Image.Model"] = std::string("Generator 1");
        exif["Exif.Photo.DateTimeOriginal"] = QStringLiteral("2024:%1:%2 10:11:12")
                                                  .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                                  .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                                  .toStdString();
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28 + i % 50, 10);
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 60 + i % 500);
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(180 + i % 1000, 10);
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(100);
        image->writeMetadata();
    }
}

// Scrolls the view through its rows a page at a time and paints each, as a user pages down.
void PaintPages(QTreeView *view)
{
    QScrollBar *bar = view->verticalScrollBar();
    // The view lays its new rows out on its next event round, as it does on screen.
    QApplication::processEvents();
    view->doItemsLayout();
    view->viewport()->repaint();
    for (int value = bar->minimum(); value < bar->maximum();) {
        value = std::min(bar->maximum(), value + bar->pageStep());
        bar->setValue(value);
        view->viewport()->repaint();
    }
    // The first page again: its first paint can come before the view has laid its rows out.
    bar->setValue(bar->minimum());
    view->viewport()->repaint();
}

// The plainest way to the same rows on screen: list the folder, let Exiv2 read each file's
// values into a plain item model of the same columns, and page through a plain view of it.
// The duplicate filter's work beside: each file's checksum, the catalogue's checksums read bare,
// the files found there left out. read: the time until the model is filled; listed: the names.
double Floor(const QString &folder, QTreeView &view, ZBackend &catalogue, int kib, int &values, double &read,
             QStringList &listed)
{
    QElapsedTimer timer;
    timer.start();
    auto *model = new QStandardItemModel(0, ZFileListModel::ColumnCount, &view);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    std::vector<QString> crcs;
    crcs.reserve(size_t(files.size()));
    for (const QFileInfo &file : files)
        crcs.push_back(HeadCrc(file.absoluteFilePath(), kib));
    QSet<QString> catalogued;
    catalogue.SelectRows(QStringLiteral("select crc32 from bilder"), {}, [&catalogued](const ZResultColumns &row) {
        catalogued.insert(row.FieldText(0));
        return true;
    });
    values = 0;
    listed.clear();
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (catalogued.contains(crcs[size_t(i)]))
            continue;
        const QFileInfo &file = files[i];
        listed.append(file.fileName());
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(file.absoluteFilePath()).toStdString());
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        QList<QStandardItem *> row{new QStandardItem(file.fileName()), new QStandardItem(QString::number(file.size())),
                                   new QStandardItem(QStringLiteral("%1 x %2").arg(image->pixelWidth()).arg(image->pixelHeight())),
                                   new QStandardItem(file.lastModified().toString())};
        for (const char *key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.FocalLength", "Exif.Photo.FNumber",
                                "Exif.Photo.ExposureTime"}) {
            const auto found = exif.findKey(Exiv2::ExifKey(key));
            values += found != exif.end() ? 1 : 0;
            row.append(new QStandardItem(found != exif.end() ? QString::fromStdString(found->toString()) : QString()));
        }
        values += image->pixelWidth() > 0 ? 1 : 0;
        model->appendRow(row);
    }
    QAbstractItemModel *old = view.model();
    view.setModel(model);
    delete old;
    read = Milliseconds(timer);
    PaintPages(&view);
    return Milliseconds(timer);
}

// The page lists the folder; then every row is filled. painted: the view is scrolled through a
// page at a time and paints each; otherwise each row's columns are asked of the model as a
// paint asks them, without the text drawing of the platform.
double Page(TDlgBrowser &browser, const QString &folder, bool painted, int &filled, QStringList &listed)
{
    browser.ClearFiles();
    QElapsedTimer timer;
    timer.start();
    browser.SetFileFolder(folder);
    QTreeView *view = browser.SystemListViewEx;
    ZFileListModel *model = browser.FileModel();
    if (painted) {
        PaintPages(view);
    } else {
        for (int row = 0; row < model->Count(); ++row)
            for (int column = 0; column < ZFileListModel::ColumnCount; ++column)
                (void)model->data(model->index(row, column), Qt::DisplayRole);
    }
    const double ms = Milliseconds(timer);
    filled = 0;
    listed.clear();
    for (int row = 0; row < browser.FileCount(); ++row) {
        filled += model->ExDataRead(row) && !model->ExData(row).DateText.isEmpty() ? 1 : 0;
        listed.append(model->Entry(row).Name);
    }
    listed.sort();
    return ms;
}

int Run(const QString &gencat, int count, const QString &work)
{
    const QString folder = work + QStringLiteral("/bilder");
    QDir().mkpath(folder);
    WriteFiles(folder, count);
    const QString file = work + QStringLiteral("/filepage.fdb");
    if (!GenerateOneFilmCatalogue(gencat, count, file))
        return 1;
    ZBenchSession session;
    if (!session.Open(file, work))
        return 1;
    const int kib = session.Globals->Settings.GetInteger(kCrcKiBSetting);
    const QStringList kept = CatalogueEveryTenthFile(session.Database, folder, count, kib);

    {
        TDlgBrowser browser;
        browser.resize(1000, 700);
        browser.SetActivePage(1);
        browser.show();
        QApplication::processEvents();
        browser.SetFileTypeFilters(BuildPictureFileFilter());
        browser.ActionShowEXIFData->setChecked(true);
        browser.ActionFilterDublets->setChecked(true);

        // The floor's view: as the page's, without its model and delegate.
        QTreeView plain;
        plain.setRootIsDecorated(false);
        plain.setItemsExpandable(false);
        plain.setUniformRowHeights(true);
        plain.setSelectionBehavior(QAbstractItemView::SelectRows);
        plain.resize(browser.SystemListViewEx->size());
        plain.show();
        QApplication::processEvents();

        int values = 0;
        double read = 0;
        int filled[2] = {0, 0};
        QStringList listed;
        ZBackend &catalogue = *session.Database.Backend();
        // The first pass of each pays once what later ones find ready: the files and the
        // catalogue's pages in the system's cache, the fonts and the view's first layout.
        Floor(folder, plain, catalogue, kib, values, read, listed);
        Page(browser, folder, true, filled[1], listed);
        std::vector<double> bare, painted, floors, reads;
        const auto check = [&](int side) {
            if (listed != kept) {
                std::fprintf(stderr, "the page listed %lld files, the duplicate filter leaves %lld\n",
                             static_cast<long long>(listed.size()), static_cast<long long>(kept.size()));
                return false;
            }
            if (filled[side] == kept.size() && browser.FileCount() == kept.size())
                return true;
            std::fprintf(stderr, "the page listed %d files and filled %d of %lld\n", browser.FileCount(), filled[side],
                         static_cast<long long>(kept.size()));
            return false;
        };
        const auto floorPass = [&] {
            floors.push_back(Floor(folder, plain, catalogue, kib, values, read, listed));
            reads.push_back(read);
            if (listed != kept) {
                std::fprintf(stderr, "the floor listed %lld files, the duplicate filter leaves %lld\n",
                             static_cast<long long>(listed.size()), static_cast<long long>(kept.size()));
                return false;
            }
            if (values != 5 * kept.size()) {
                std::fprintf(stderr, "the floor read %d of %lld values\n", values, static_cast<long long>(5 * kept.size()));
                return false;
            }
            return true;
        };
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 1 && !floorPass())
                return 1;
            painted.push_back(Page(browser, folder, true, filled[1], listed));
            if (!check(1))
                return 1;
            bare.push_back(Page(browser, folder, false, filled[0], listed));
            if (!check(0))
                return 1;
            if (round % 2 == 0 && !floorPass())
                return 1;
        }
        const double page = Median(painted);
        const double floor = Median(floors);
        std::printf("files:                  %d (CRC over the first %d KiB), %lld listed, %d rounds\n", count, kib,
                    static_cast<long long>(kept.size()), kRounds);
        std::printf("file page, painted:     median %.1f ms (%.3f ms a file)\n", page, page / count);
        std::printf("file page, rows filled: median %.1f ms (%.3f ms a file), not painted\n", Median(bare),
                    Median(bare) / count);
        std::printf("floor, painted:         median %.1f ms (%.3f ms a file, %d values)\n", floor, floor / count, values);
        std::printf("floor, listing plus Exiv2 into the model: median %.1f ms (%.3f ms a file), not painted\n",
                    Median(reads), Median(reads) / count);
        std::printf("load: %s\n", qPrintable(MachineLoad()));
        std::printf("ratio of the medians %.2f\n", page / floor);
        std::printf("ratio=%.2f\n", MedianOfRatios(painted, floors));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "filepage_bench", QStringLiteral("files"), QStringLiteral("JPEG files in the folder"),
                          QStringLiteral("2000"), Run);
}
