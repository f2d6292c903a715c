// The map view on a generated catalogue:
//   mapview_bench --gencat PATH [--pictures N] [--keep DIR]
// gencat makes N pictures (5,000 by default, in films of 500) with their store thumbnails; the
// bench gives them positions (every twentieth off the map), a map of 3000 x 1500 pixels in the
// catalogue's map folder with its row, a display style for the towns and 50 geo objects in it.
// Ours: the whole "ExecuteViewMap" for the pictures, as the picture list hands them over, timed
// from the call until the view is painted: its reads of maps, towns, geo objects and styles, every
// thumbnail from the store, the best map loaded, the markers and the thumbnail strip made, the
// first picture selected, the window painted. The floor, in the same run: the same rows read bare
// through the client library (no records), the same thumbnail files read and decoded, the map
// picture decoded, and the same scene (map picture, a symbol and a label for each marker on the
// map, a strip of the thumbnails beside it) painted in a plain window of the view's size. Seven
// rounds with the sides in turn (the one that starts changing), after an untimed one of each,
// the medians and the machine's load printed. Each side is checked as it is painted: the markers
// on the map counted (towns, geo objects and the pictures on the map), a sample of markers at the
// pixel of their position, every picture in the strip, and a sample of the strip's thumbnails
// showing their store file's pixels; a failed check fails the run.
// The last line is "ratio=<ours / floor>", the median of the rounds' own ratios (each side beside
// the other).
#include "BenchMain.h"
#include "BenchTiming.h"
#include "GloVar.h"
#include "Language.h"
#include "ObjectTypes.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "database/backends/Backend.h"
#include "entities/Bild.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"
#include "imaging/FormatRegistry.h"
#include "maps/ViewMap.h"
#include "records/Query.h"
#include "records/TableNumbers.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

using namespace columndata;

namespace {

constexpr int kPicturesPerFilm = 500;
constexpr int kRounds = 7;
constexpr int kGeoObjects = 50;
constexpr int kMapWidth = 3000;
constexpr int kMapHeight = 1500;
// Shifted degrees (north latitude plus 90, east longitude plus 180): the Alps and around, where
// three of the generated towns lie.
constexpr double kMinLatitude = 136.0;
constexpr double kMaxLatitude = 139.0;
constexpr double kMinLongitude = 186.0;
constexpr double kMaxLongitude = 192.0;
const QString kMapFile = QStringLiteral("benchkarte.png");
// Every this many pictures one lies off the map; every this many a marker and a thumbnail are
// compared.
constexpr int kOffMapEvery = 20;
constexpr int kSampleEvery = 97;

// "DDD:MM:SSSS:H": shifted degrees, minutes and hundredths of seconds, the hemisphere.
QString CoordinateText(double shifted, bool latitude)
{
    const int degrees = int(shifted);
    const double minutes = (shifted - degrees) * 60.0;
    const int wholeMinutes = int(minutes);
    const int hundredths = std::min(5999, int(std::lround((minutes - wholeMinutes) * 6000.0)));
    const char hemisphere = latitude ? (shifted >= 90.0 ? 'N' : 'S') : (shifted >= 180.0 ? 'E' : 'W');
    return QStringLiteral("%1:%2:%3:%4")
        .arg(degrees, 3, 10, QLatin1Char('0'))
        .arg(wholeMinutes, 2, 10, QLatin1Char('0'))
        .arg(hundredths, 4, 10, QLatin1Char('0'))
        .arg(QLatin1Char(hemisphere));
}

// The floor's reading of the same text; false for no position.
bool ParseCoordinate(const QString &text, double &shifted)
{
    if (text.size() < 13 || text.at(12) == QLatin1Char('0'))
        return false;
    const QStringView view(text);
    shifted = view.mid(0, 3).toInt() + view.mid(4, 2).toInt() / 60.0 + view.mid(7, 4).toInt() / 360000.0;
    return true;
}

// The calibration's pixel rule: the offsets from the low corner truncated, y counted from the top.
QPoint ExpectedPixel(double latitude, double longitude)
{
    return {int(std::trunc((longitude - kMinLongitude) * (kMapWidth / (kMaxLongitude - kMinLongitude)))),
            kMapHeight - int(std::trunc((latitude - kMinLatitude) * (kMapHeight / (kMaxLatitude - kMinLatitude))))};
}

bool OnMap(QPoint pixel)
{
    return pixel.x() >= 0 && pixel.y() >= 0 && pixel.x() < kMapWidth && pixel.y() < kMapHeight;
}

std::unique_ptr<ZDataRecord> NewCaptionedRow(ZDataBase &database, int table, const QString &caption)
{
    std::unique_ptr<ZDataRecord> row = database.GetTable(table)->CreateRecord();
    row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    row->FieldByID(FieldIdCaption)->SetAsString(caption);
    return row;
}

void SetColumn(ZDataRecord &record, const char *column, const QString &value)
{
    ZField *field = record.Fields().FieldByName(QString::fromLatin1(column));
    if (!field)
        throw std::runtime_error(std::string("no column ") + column);
    field->SetAsString(value);
}

// What the bench adds to the generated catalogue once: the map folder and the map, positions for
// every picture, a style for the towns and geo objects.
void PrepareMaps(ZDataBase &database, const QString &catalogueFile)
{
    QString made;
    CreateInternalVolume(database, InternalMapVolumeKey, QFileInfo(catalogueFile).completeBaseName(), made);
    database.ReloadMapsVolume();
    const QString folder = database.GetMapsDir();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw std::runtime_error("no map folder");
    QImage map(kMapWidth, kMapHeight, QImage::Format_RGB32);
    map.fill(QColor(222, 236, 200));
    {
        QPainter painter(&map);
        painter.setPen(QPen(QColor(150, 150, 150), 1));
        for (int x = 0; x < kMapWidth; x += 100)
            painter.drawLine(x, 0, x, kMapHeight);
        for (int y = 0; y < kMapHeight; y += 100)
            painter.drawLine(0, y, kMapWidth, y);
    }
    if (!map.save(QDir(folder).filePath(kMapFile)))
        throw std::runtime_error("cannot write the map picture");

    database.BeginTransaction();
    std::unique_ptr<ZDataRecord> row = NewCaptionedRow(database, tLandkarten, QStringLiteral("Alpen"));
    SetColumn(*row, "graphic", kMapFile);
    SetColumn(*row, "minlatitude", CoordinateText(kMinLatitude, true));
    SetColumn(*row, "maxlatitude", CoordinateText(kMaxLatitude, true));
    SetColumn(*row, "minlongitude", CoordinateText(kMinLongitude, false));
    SetColumn(*row, "maxlongitude", CoordinateText(kMaxLongitude, false));
    row->Fields().FieldByName(QStringLiteral("pixperdegree"))->SetAsInteger(kMapWidth / int(kMaxLongitude - kMinLongitude));
    row->InsertRecord();

    std::unique_ptr<ZDataRecord> style = NewCaptionedRow(database, tGeoprojektionen, QStringLiteral("Orte"));
    style->Fields().FieldByName(QStringLiteral("symbolcolor"))->SetAsInt64(0x0000FF);
    style->InsertRecord();
    const QString styleKey = style->Ukey();
    database.ExecSql(QStringLiteral("update staedte set projektion = ?"), {}, {styleKey});
    QRandomGenerator random(59);
    const auto inside = [&random](double low, double high) { return low + random.bounded(high - low); };
    for (int i = 0; i < kGeoObjects; ++i) {
        std::unique_ptr<ZDataRecord> object = NewCaptionedRow(database, tGeoobjekte, QStringLiteral("Gipfel %1").arg(i + 1));
        SetColumn(*object, "projektion", styleKey);
        SetColumn(*object, "geogroup", QStringLiteral("-"));
        SetColumn(*object, "latitude", CoordinateText(inside(kMinLatitude, kMaxLatitude), true));
        SetColumn(*object, "longitude", CoordinateText(inside(kMinLongitude, kMaxLongitude), false));
        object->InsertRecord();
    }
    QStringList keys;
    database.Backend()->SelectRows(QStringLiteral("select ukey from bilder"), {}, [&keys](const ZResultColumns &r) {
        keys.append(r.FieldText(0));
        return true;
    });
    for (int i = 0; i < keys.size(); ++i) {
        const bool off = i % kOffMapEvery == kOffMapEvery - 1;
        const double latitude = off ? 130.0 : inside(kMinLatitude, kMaxLatitude);
        const double longitude = inside(kMinLongitude, kMaxLongitude);
        database.ExecSql(QStringLiteral("update bilder set latitude = ?, longitude = ? where ukey = ?"), {},
                         {CoordinateText(latitude, true), CoordinateText(longitude, false), keys[i]});
    }
    database.CommitTransaction();
}

// What the floor is handed: the same pictures as values, as the list's records hold them.
struct ZFloorPicture
{
    QString Caption;
    QString Latitude;
    QString Longitude;
    QString ThumbnailFile;
};

// Stops the clock when the window with the given map view has been painted: the paint of the
// view's viewport comes within the window's one repaint, and the zero timer after it runs once
// that repaint is done.
class ZPaintedWatch : public QObject
{
public:
    std::function<bool(QObject *)> IsTheView;
    std::function<void(QObject *)> OnPainted;
    QElapsedTimer Timer;
    double Ms = -1;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && Ms < 0 && !FPending && IsTheView(watched)) {
            FPending = true;
            QPointer<QObject> view(watched);
            QTimer::singleShot(0, this, [this, view] {
                Ms = Milliseconds(Timer);
                if (view)
                    OnPainted(view);
            });
        }
        return false;
    }

private:
    bool FPending = false;
};

struct ZExpected
{
    int Markers = 0; // towns, geo objects and pictures on the map
    std::vector<QPoint> Pixels; // of each picture
    std::vector<bool> Off;      // each picture off the map
    std::map<int, QImage> Thumbnails; // the sampled pictures' store thumbnails, decoded
};

// A thumbnail in the strip shows its store file: the middle of the icon against the file's
// middle (the strip may fit the thumbnail into its box and cross a picture off the map).
bool SameThumbnail(const QImage &icon, const QImage &stored, int index, const char *side)
{
    const QImage a = icon.convertToFormat(QImage::Format_RGB32);
    const QImage b = stored.scaled(a.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const int ox = (a.width() - b.width()) / 2;
    const int oy = (a.height() - b.height()) / 2;
    double difference = 0;
    int count = 0;
    for (int y = b.height() / 4; y < b.height() * 3 / 4; ++y)
        for (int x = b.width() / 4; x < b.width() * 3 / 4; ++x) {
            // The cross of a picture off the map runs through the middle: only the rows above it.
            if (std::abs((x - b.width() / 2) * b.height() - (y - b.height() / 2) * b.width()) < 8 * b.width() ||
                std::abs((x - b.width() / 2) * b.height() + (y - b.height() / 2) * b.width()) < 8 * b.width())
                continue;
            const QRgb p = a.pixel(ox + x, oy + y);
            const QRgb q = b.pixel(x, y);
            difference += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            ++count;
        }
    if (count == 0 || difference / (3.0 * count) > 4.0) {
        std::fprintf(stderr, "%s: the thumbnail of picture %d differs from its store file (%.1f a channel)\n", side, index,
                     count ? difference / (3.0 * count) : 0.0);
        return false;
    }
    return true;
}

bool CheckOurs(const TDlgViewMap &view, const ZExpected &expected, int places)
{
    const auto &markers = view.MarkerItems();
    if (int(markers.size()) != expected.Markers || view.ThumbViewer->count() != int(expected.Pixels.size())) {
        std::fprintf(stderr, "ours: %zu markers of %d, %d thumbnails of %zu\n", markers.size(), expected.Markers,
                     view.ThumbViewer->count(), expected.Pixels.size());
        return false;
    }
    // The pictures' markers follow the places', in the pictures' order, those off the map left out.
    int marker = places;
    for (size_t i = 0; i < expected.Pixels.size(); ++i) {
        if (expected.Off[i])
            continue;
        if (int(i) % kSampleEvery == 0) {
            const QPoint centre = markers[size_t(marker)]->Outline().Box.center();
            if ((centre - expected.Pixels[i]).manhattanLength() > 2) {
                std::fprintf(stderr, "ours: picture %zu's marker at %d, %d, its position is at %d, %d\n", i, centre.x(),
                             centre.y(), expected.Pixels[i].x(), expected.Pixels[i].y());
                return false;
            }
        }
        ++marker;
    }
    for (const auto &[index, stored] : expected.Thumbnails) {
        const QListWidgetItem *item = view.ThumbViewer->item(index);
        if (!SameThumbnail(item->icon().pixmap(view.ThumbViewer->iconSize()).toImage(), stored, index, "ours"))
            return false;
    }
    return true;
}

double OurRound(const std::vector<std::shared_ptr<ZBild>> &pictures, const ZExpected &expected, int places, bool &ok)
{
    ZPaintedWatch watch;
    watch.IsTheView = [](QObject *watched) {
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *view = widget ? qobject_cast<TDlgViewMap *>(widget->window()) : nullptr;
        return view && watched == view->Map->viewport();
    };
    ok = false;
    watch.OnPainted = [&](QObject *watched) {
        auto *view = qobject_cast<TDlgViewMap *>(qobject_cast<QWidget *>(watched)->window());
        ok = CheckOurs(*view, expected, places);
        view->close();
    };
    qApp->installEventFilter(&watch);
    watch.Timer.start();
    ExecuteViewMap(pictures);
    qApp->removeEventFilter(&watch);
    if (watch.Ms < 0) {
        std::fprintf(stderr, "ours: the view was never painted\n");
        ok = false;
    }
    return watch.Ms;
}

struct ZFloorPlace
{
    QString Caption;
    double Latitude = 0;
    double Longitude = 0;
};

double FloorRound(ZBackend &backend, const QString &mapsDir, const std::vector<ZFloorPicture> &pictures,
                  const ZExpected &expected, bool &ok)
{
    QElapsedTimer timer;
    timer.start();
    // The rows, bare: the maps, the styles, the towns with a style, the groups, the geo objects.
    QString mapFile;
    double area[4] = {};
    backend.SelectRows(QStringLiteral("select caption, graphic, minlatitude, maxlatitude, minlongitude, maxlongitude, "
                                      "pixperdegree from landkarten"),
                       {}, [&](const ZResultColumns &row) {
                           mapFile = QDir(mapsDir).filePath(row.FieldText(1));
                           for (int c = 0; c < 4; ++c)
                               ParseCoordinate(row.FieldText(2 + c), area[c]);
                           return true;
                       });
    std::map<QString, QColor> styles;
    backend.SelectRows(QStringLiteral("select * from geoprojektionen"), {}, [&](const ZResultColumns &row) {
        QString key;
        qint64 colour = 0;
        for (int c = 0; c < row.FieldCount(); ++c) {
            const QString name = row.FieldName(c).toLower();
            if (name == QLatin1String("ukey"))
                key = row.FieldText(c);
            else if (name == QLatin1String("symbolcolor"))
                colour = row.FieldValue(c).toLongLong();
        }
        styles[key] = QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
        return true;
    });
    std::vector<ZFloorPlace> places;
    const auto place = [&](const ZResultColumns &row) {
        ZFloorPlace p{row.FieldText(0)};
        if (ParseCoordinate(row.FieldText(1), p.Latitude) && ParseCoordinate(row.FieldText(2), p.Longitude) &&
            styles.count(row.FieldText(3)))
            places.push_back(p);
        return true;
    };
    backend.SelectRows(QStringLiteral("select caption, latitude, longitude, projektion from staedte where projektion <> ?"),
                       {QStringLiteral("-")}, place);
    std::map<QString, QString> groups;
    backend.SelectRows(QStringLiteral("select ukey, projektion from geogroups"), {}, [&](const ZResultColumns &row) {
        groups[row.FieldText(0)] = row.FieldText(1);
        return true;
    });
    backend.SelectRows(QStringLiteral("select caption, latitude, longitude, projektion, geogroup from geoobjekte"), {}, place);

    // The map picture and the scene.
    ZBitmap mapBitmap;
    LoadImageFile(mapFile, mapBitmap);
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    scene.addPixmap(QPixmap::fromImage(mapBitmap.ToQImage()))->setZValue(-1);
    const double kx = mapBitmap.Width() / (area[3] - area[2]);
    const double ky = mapBitmap.Height() / (area[1] - area[0]);
    int markers = 0;
    std::vector<QPointF> pictureMarkers;
    const auto addMarker = [&](const QString &caption, double latitude, double longitude) {
        const double x = std::trunc((longitude - area[2]) * kx);
        const double y = mapBitmap.Height() - std::trunc((latitude - area[0]) * ky);
        if (x < 0 || y < 0 || x >= mapBitmap.Width() || y >= mapBitmap.Height())
            return false;
        scene.addEllipse(x - 5, y - 5, 10, 10, QPen(Qt::red), QBrush(Qt::red));
        scene.addSimpleText(caption)->setPos(x + 8, y - 8);
        ++markers;
        pictureMarkers.emplace_back(x, y);
        return true;
    };
    for (const ZFloorPlace &p : places)
        addMarker(p.Caption, p.Latitude, p.Longitude);
    pictureMarkers.clear();

    // The window: the strip of thumbnails, each read from its store file and decoded, beside the map.
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *strip = new QListWidget(&window);
    strip->setViewMode(QListView::IconMode);
    strip->setFlow(QListView::TopToBottom);
    strip->setWrapping(false);
    auto *view = new QGraphicsView(&scene, &window);
    layout->addWidget(strip);
    layout->addWidget(view, 1);
    std::vector<int> markerOf(pictures.size(), -1);
    QSize iconSize;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const ZFloorPicture &picture = pictures[i];
        double latitude = 0, longitude = 0;
        ParseCoordinate(picture.Latitude, latitude);
        ParseCoordinate(picture.Longitude, longitude);
        if (addMarker(picture.Caption, latitude, longitude))
            markerOf[i] = int(pictureMarkers.size()) - 1;
        ZBitmap thumbnail;
        LoadImageFile(picture.ThumbnailFile, thumbnail);
        if (iconSize.isEmpty()) {
            iconSize = QSize(thumbnail.Width(), thumbnail.Height());
            strip->setIconSize(iconSize);
        }
        strip->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail.ToQImage())), picture.Caption));
    }
    strip->setCurrentRow(0);
    if (markerOf[0] >= 0)
        view->centerOn(pictureMarkers[size_t(markerOf[0])]);

    ZPaintedWatch watch;
    watch.Timer = timer;
    QEventLoop loop;
    watch.IsTheView = [view](QObject *watched) { return watched == view->viewport(); };
    ok = false;
    watch.OnPainted = [&](QObject *) {
        ok = true;
        if (markers != expected.Markers || strip->count() != int(pictures.size())) {
            std::fprintf(stderr, "floor: %d markers of %d, %d thumbnails of %zu\n", markers, expected.Markers, strip->count(),
                         pictures.size());
            ok = false;
        }
        for (size_t i = 0; ok && i < pictures.size(); i += kSampleEvery) {
            if (expected.Off[i] != (markerOf[i] < 0)) {
                std::fprintf(stderr, "floor: picture %zu on the map wrongly\n", i);
                ok = false;
            } else if (markerOf[i] >= 0 && (pictureMarkers[size_t(markerOf[i])].toPoint() - expected.Pixels[i]).manhattanLength() > 2) {
                std::fprintf(stderr, "floor: picture %zu's marker at the wrong pixel\n", i);
                ok = false;
            }
        }
        for (const auto &[index, stored] : expected.Thumbnails)
            ok = ok && SameThumbnail(strip->item(index)->icon().pixmap(iconSize).toImage(), stored, index, "floor");
        loop.quit();
    };
    qApp->installEventFilter(&watch);
    window.resize(1000, 700);
    window.show();
    loop.exec();
    qApp->removeEventFilter(&watch);
    return watch.Ms;
}

int Run(const QString &gencat, int count, const QString &folder)
{
    if (count < kPicturesPerFilm || count % kPicturesPerFilm != 0)
        throw std::runtime_error("the number of pictures must be a multiple of " + std::to_string(kPicturesPerFilm));
    const QString file = folder + QStringLiteral("/mapview.fdb");
    const bool fresh = !QFileInfo::exists(file);
    if (fresh && !GenerateCatalogue(gencat, count / kPicturesPerFilm, kPicturesPerFilm, file))
        return 1;
    ZBenchSession session;
    if (!session.Open(file, folder))
        return 1;
    ZDataBase &database = session.Database;
    PrepareOnce(database, file, fresh, [&](ZDataBase &db) { PrepareMaps(db, file); });
    const QString mapsDir = database.GetMapsDir();

    // The pictures as the picture list hands them to the view, and the same as values for the floor.
    std::vector<std::shared_ptr<ZBild>> pictures;
    std::vector<ZFloorPicture> values;
    ZExpected expected;
    {
        std::unique_ptr<ZResultSet> rows = database.GetTable(tBilder)->SelectWhere(QStringLiteral("1 = 1 order by filmpos"), false);
        while (rows->Next()) {
            std::shared_ptr<ZBild> picture(dynamic_cast<ZBild *>(rows->Current()));
            if (!picture)
                throw std::runtime_error("a picture row is no picture");
            values.push_back({picture->FieldByID(FieldIdCaption)->AsString(),
                              picture->FieldByID(ZBild::FieldLatitude)->AsStorageText(),
                              picture->FieldByID(ZBild::FieldLongitude)->AsStorageText(), picture->GetThumbnailFileName()});
            double latitude = 0, longitude = 0;
            if (!ParseCoordinate(values.back().Latitude, latitude) || !ParseCoordinate(values.back().Longitude, longitude))
                throw std::runtime_error("a picture has no position");
            expected.Pixels.push_back(ExpectedPixel(latitude, longitude));
            expected.Off.push_back(!OnMap(expected.Pixels.back()));
            pictures.push_back(std::move(picture));
        }
    }
    if (int(pictures.size()) != count)
        throw std::runtime_error("the catalogue has " + std::to_string(pictures.size()) + " pictures");
    int places = 0;
    {
        const auto countPlace = [&](const ZResultColumns &row) {
            double latitude = 0, longitude = 0;
            if (ParseCoordinate(row.FieldText(0), latitude) && ParseCoordinate(row.FieldText(1), longitude) &&
                OnMap(ExpectedPixel(latitude, longitude)))
                ++places;
            return true;
        };
        database.Backend()->SelectRows(QStringLiteral("select latitude, longitude from staedte"), {}, countPlace);
        database.Backend()->SelectRows(QStringLiteral("select latitude, longitude from geoobjekte"), {}, countPlace);
    }
    expected.Markers = places;
    for (bool off : expected.Off)
        expected.Markers += off ? 0 : 1;
    for (int i = 0; i < count; i += kSampleEvery) {
        QImage stored(values[size_t(i)].ThumbnailFile);
        if (stored.isNull())
            throw std::runtime_error("picture " + std::to_string(i) + " has no thumbnail in the store");
        expected.Thumbnails[i] = stored;
    }
    std::printf("pictures=%d off_map=%d places_on_map=%d markers=%d load=%s\n", count,
                int(std::count(expected.Off.begin(), expected.Off.end(), true)), places, expected.Markers,
                qPrintable(MachineLoad()));

    bool ok = false;
    // An untimed round of each: the files in the system's cache, the fonts and the first layouts.
    OurRound(pictures, expected, places, ok);
    if (!ok)
        return 1;
    FloorRound(*database.Backend(), mapsDir, values, expected, ok);
    if (!ok)
        return 1;
    std::vector<double> ours, floor;
    for (int round = 0; round < kRounds; ++round) {
        bool oursOk = false, floorOk = false;
        InTurn(round, [&] { ours.push_back(OurRound(pictures, expected, places, oursOk)); },
               [&] { floor.push_back(FloorRound(*database.Backend(), mapsDir, values, expected, floorOk)); });
        if (!oursOk || !floorOk)
            return 1;
        std::printf("round %d: ours_ms=%.1f floor_ms=%.1f\n", round + 1, ours.back(), floor.back());
    }
    const double oursMedian = Median(ours);
    const double floorMedian = Median(floor);
    std::printf("median ours_ms=%.1f floor_ms=%.1f (%.3f and %.3f ms a picture) load=%s\n", oursMedian, floorMedian,
                oursMedian / count, floorMedian / count, qPrintable(MachineLoad()));
    pictures.clear();
    std::printf("ratio of the medians %.2f\n", oursMedian / floorMedian);
    std::printf("ratio=%.2f\n", MedianOfRatios(ours, floor));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "mapview_bench", QStringLiteral("pictures"), QStringLiteral("pictures in the view"),
                          QStringLiteral("5000"), Run);
}
