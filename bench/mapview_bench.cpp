// The map view with many pictures on a generated map:
//   mapview_bench [--pictures N]
// N pictures (10,000 by default) with positions spread over a generated 4000 x 3000 map, as the
// view gets them once read from the catalogue: timed from handing them over until the view is
// painted (best map, map picture, markers, thumbnail strip), and a zoom step until it is painted
// again. The floor is the same markers (symbol and label) as plain ellipse and text items on a
// bare QGraphicsScene over the same map picture, painted in a view of the same size, in the same
// run. Last line: "ratio=<ours / bare>" of the sums of both timings.
#include "BenchTiming.h"

#include "maps/ViewMap.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kMapWidth = 4000;
constexpr int kMapHeight = 3000;
const ZMapArea kArea{130, 145, 180, 200, 200};

QString WriteMap(const QTemporaryDir &dir)
{
    QImage map(kMapWidth, kMapHeight, QImage::Format_RGB32);
    map.fill(QColor(222, 236, 200));
    QPainter painter(&map);
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    for (int x = 0; x < kMapWidth; x += 100)
        painter.drawLine(x, 0, x, kMapHeight);
    for (int y = 0; y < kMapHeight; y += 100)
        painter.drawLine(0, y, kMapWidth, y);
    painter.end();
    const QString path = dir.filePath(QStringLiteral("map.png"));
    map.save(path);
    return path;
}

std::vector<ZMapPicture> Pictures(int count)
{
    QRandomGenerator random(48);
    QImage thumbnail(120, 90, QImage::Format_RGB32);
    thumbnail.fill(QColor(90, 120, 170));
    std::vector<ZMapPicture> pictures(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ZMapPicture &p = pictures[static_cast<size_t>(i)];
        p.Marker.Position = {kArea.MinLatitude + random.bounded(kArea.MaxLatitude - kArea.MinLatitude),
                             kArea.MinLongitude + random.bounded(kArea.MaxLongitude - kArea.MinLongitude)};
        p.Marker.Caption = QStringLiteral("Bild %1").arg(i + 1);
        p.Marker.Style.Shape = i % 5;
        p.Marker.Style.NoBackground = i % 2;
        p.Thumbnail = thumbnail;
    }
    return pictures;
}

void Paint(QWidget &widget)
{
    widget.repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int count = 10000;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--pictures")
            count = std::max(1, atoi(argv[i + 1]));
    QTemporaryDir dir;
    const QString map = WriteMap(dir);
    const std::vector<ZMapPicture> pictures = Pictures(count);

    std::vector<double> oursOpen, oursZoom, bareOpen, bareZoom;
    for (int round = 0; round < 3; ++round) {
        {
            QElapsedTimer timer;
            timer.start();
            TDlgViewMap view;
            view.resize(1400, 900);
            view.SetMaps({{QStringLiteral("Karte"), map, kArea}});
            view.SetPictures(pictures, QSize(120, 90));
            view.ChooseBestMap();
            view.LoadMapPicture();
            view.FillThumbnails();
            view.show();
            view.SelectPicture(0);
            Paint(view);
            oursOpen.push_back(Milliseconds(timer));
            timer.restart();
            view.SetZoom(50);
            Paint(view);
            oursZoom.push_back(Milliseconds(timer));
        }
        {
            QElapsedTimer timer;
            timer.start();
            QGraphicsScene scene;
            QImage picture(map);
            scene.addPixmap(QPixmap::fromImage(picture));
            const double kx = kMapWidth / (kArea.MaxLongitude - kArea.MinLongitude);
            const double ky = kMapHeight / (kArea.MaxLatitude - kArea.MinLatitude);
            for (const ZMapPicture &p : pictures) {
                const double x = (p.Marker.Position.Longitude - kArea.MinLongitude) * kx;
                const double y = kMapHeight - (p.Marker.Position.Latitude - kArea.MinLatitude) * ky;
                scene.addEllipse(x - 5, y - 5, 10, 10, QPen(Qt::red), QBrush(Qt::red));
                scene.addSimpleText(p.Marker.Caption)->setPos(x + 10, y - 20);
            }
            QGraphicsView view(&scene);
            view.resize(1400, 900);
            view.show();
            Paint(view);
            bareOpen.push_back(Milliseconds(timer));
            timer.restart();
            view.setTransform(QTransform::fromScale(0.5, 0.5));
            Paint(view);
            bareZoom.push_back(Milliseconds(timer));
        }
    }
    const double ours = Median(oursOpen) + Median(oursZoom);
    const double bare = Median(bareOpen) + Median(bareZoom);
    std::printf("pictures=%d\n", count);
    std::printf("ours_open_ms=%.1f ours_zoom_ms=%.1f\n", Median(oursOpen), Median(oursZoom));
    std::printf("bare_open_ms=%.1f bare_zoom_ms=%.1f\n", Median(bareOpen), Median(bareZoom));
    std::printf("ratio=%.2f\n", bare > 0 ? ours / bare : 0.0);
    return 0;
}
