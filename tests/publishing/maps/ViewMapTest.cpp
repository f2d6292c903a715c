#include "maps/ViewMap.h"

#include "maps/BerechneEntfernungen.h"
#include "maps/DistanceTable.h"

#include "ScriptedPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace viewmaptest {

// A drawn map of 1200 x 800 pixels over 4 degrees of latitude and 12 of longitude.
QString WriteMapPicture(const QTemporaryDir &dir, const QString &name)
{
    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(QColor(222, 236, 200));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(120, 160, 220), 6));
    painter.drawLine(0, 600, 1200, 300);
    painter.setPen(QPen(QColor(170, 170, 170), 1));
    for (int x = 0; x < 1200; x += 100)
        painter.drawLine(x, 0, x, 800);
    for (int y = 0; y < 800; y += 100)
        painter.drawLine(0, y, 1200, y);
    painter.end();
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

ZMarkerStyle Style(int shape, QColor colour, const char *position, bool box, int maxWidth = 80)
{
    ZMarkerStyle style;
    style.Shape = shape;
    style.Size = 14;
    style.Color = colour;
    style.Position = QString::fromLatin1(position);
    style.NoBackground = !box;
    style.BackgroundColor = QColor(255, 255, 210);
    style.MaxWidth = maxWidth;
    style.Font = QFont(QApplication::font().family(), 9);
    return style;
}

ZMapPicture Picture(double lat, double lon, const char *caption)
{
    ZMapPicture picture;
    picture.Marker = {{lat, lon}, QString::fromUtf8(caption), Style(0, Qt::red, "20", true)};
    picture.LatitudeText = QStringLiteral("N %1").arg(lat - 90);
    picture.LongitudeText = QStringLiteral("E %1").arg(lon - 180);
    QImage thumb(120, 90, QImage::Format_RGB32);
    thumb.fill(QColor(90, 120, 170));
    picture.Thumbnail = thumb;
    return picture;
}

class ViewMapFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FDialog = std::make_unique<TDlgViewMap>();
        const QString alps = WriteMapPicture(FDir, QStringLiteral("alpen.png"));
        FDialog->SetMaps({{QStringLiteral("Europa"), alps, {125, 160, 170, 220, 20}},
                          {QStringLiteral("Alpen"), alps, {135, 139, 185, 197, 100}}});
        FDialog->SetPlaces({{{137.8, 186.5}, QStringLiteral("Stadt"), Style(1, QColor(0, 0, 200), "21", false)},
                            {{136.5, 188.0}, QStringLiteral("Gipfel"), Style(2, QColor(120, 60, 0), "11", true)},
                            {{138.3, 190.5}, QStringLiteral("Pass mit sehr langem Namen"), Style(3, QColor(150, 0, 150), "02", true, 60)},
                            {{136.2, 194.0}, QStringLiteral("Hütte"), Style(4, QColor(200, 100, 0), "00", true)},
                            {{137.0, 192.0}, QStringLiteral("ohne Text"), Style(0, QColor(0, 120, 0), "20", true, 0)}});
        FDialog->SetPictures({Picture(137.5, 190.0, "Bergsee"), Picture(138.0, 195.0, "Gletscher"),
                              Picture(137.0, 185.0, "Westrand"), Picture(134.0, 186.0, "südlich der Karte")},
                             QSize(120, 90));
    }

    QTemporaryDir FDir;
    std::unique_ptr<TDlgViewMap> FDialog;
};

} // namespace viewmaptest

using namespace viewmaptest;

TEST_F(ViewMapFixture, ChoosesTheBestMapAndDrawsEachMarkerOnce)
{
    // The list is by caption: "Alpen" first; it holds three pictures, Europe all four.
    ASSERT_EQ(FDialog->ChooseBestMap(), 1);
    EXPECT_EQ(FDialog->ComboMaps->currentText(), QStringLiteral("Europa"));
    FDialog->ComboMaps->setCurrentIndex(0);
    ASSERT_TRUE(FDialog->LoadMapPicture());
    FDialog->FillThumbnails();
    // Five places and the three pictures on the map (the south one is off it).
    ASSERT_EQ(FDialog->MarkerItems().size(), 8u);
    const qsizetype items = FDialog->Scene()->items().size();
    for (int round = 0; round < 5; ++round)
        for (int i = 0; i < 4; ++i)
            FDialog->SelectPicture(i);
    EXPECT_EQ(FDialog->Scene()->items().size(), items + 1) << "only the one highlight item is added";
    // The picture on column 0 is drawn but only beeps; the one south of the map too.
    EXPECT_EQ(FDialog->BeepCount(), 10);
    EXPECT_TRUE(FDialog->ThumbnailCrossed(3));
    EXPECT_FALSE(FDialog->ThumbnailCrossed(2));
    FDialog->SelectPicture(1);
    ASSERT_NE(FDialog->HighlightItem(), nullptr);
    EXPECT_EQ(FDialog->StatusPanel[0]->text(), QStringLiteral("N 48"));
    // Pixel (1000, 200); the symbol's box starts half its size before it.
    EXPECT_EQ(FDialog->HighlightItem()->Outline().Box.topLeft(), QPoint(993, 193));
}

TEST_F(ViewMapFixture, LabelsFollowTheirStyle)
{
    FDialog->ComboMaps->setCurrentIndex(0);
    ASSERT_TRUE(FDialog->LoadMapPicture());
    const auto &markers = FDialog->MarkerItems();
    // "ohne Text" has a maximum width of 0: symbol only.
    EXPECT_TRUE(markers[4]->LabelRect().isEmpty());
    // The long pass name is cut to its style's 60 pixels.
    EXPECT_EQ(markers[2]->LabelRect().width(), 60);
    // "21": right of the symbol, centred on it, without a box the gap is 1.
    const QRect town = markers[0]->LabelRect();
    EXPECT_EQ(town.left(), markers[0]->Outline().Box.left() + 7 + 7 + 1);
}

TEST_F(ViewMapFixture, ZoomComesFromTheZoomBoxOnly)
{
    FDialog->ComboMaps->setCurrentIndex(0);
    ASSERT_TRUE(FDialog->LoadMapPicture());
    FDialog->ZoomCombo_->setCurrentIndex(4);
    emit FDialog->ZoomCombo_->activated(4);
    EXPECT_EQ(FDialog->Zoom(), 200);
    EXPECT_DOUBLE_EQ(FDialog->Map->transform().m11(), 2.0);
}

TEST_F(ViewMapFixture, MapWithoutExtentIsRefusedNotDivided)
{
    FDialog->SetMaps({{QStringLiteral("Flach"), WriteMapPicture(FDir, QStringLiteral("f.png")), {136, 136, 185, 197, 1}}});
    FDialog->ChooseBestMap();
    ZScriptedPrompter prompter;
    EXPECT_FALSE(FDialog->LoadMapPicture());
    EXPECT_TRUE(FDialog->MarkerItems().empty());
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
}

TEST_F(ViewMapFixture, Screenshots)
{
    const QString shots = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "screenshots only when asked for";
    FDialog->ComboMaps->setCurrentIndex(0);
    ASSERT_TRUE(FDialog->LoadMapPicture());
    FDialog->FillThumbnails();
    FDialog->resize(1300, 900);
    FDialog->show();
    FDialog->ThumbViewer->setCurrentRow(0);
    QApplication::processEvents();
    FDialog->grab().save(QDir(shots).filePath(QStringLiteral("viewmap-100.png")));
    FDialog->ZoomCombo_->setCurrentIndex(5);
    emit FDialog->ZoomCombo_->activated(5);
    FDialog->SelectPicture(0);
    QApplication::processEvents();
    FDialog->grab().save(QDir(shots).filePath(QStringLiteral("viewmap-400.png")));

    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TDlgBerechneEntfernungen distances;
    distances.FillDistanceTable(std::vector<ZDistancePoint>{{QStringLiteral("12-001"), QStringLiteral("137:30:0000:N"), QStringLiteral("190:00:0000:E")},
                                      {QStringLiteral("12-002"), QStringLiteral("138:00:0000:N"), QStringLiteral("195:00:0000:E")},
                                      {QStringLiteral("12-003"), QStringLiteral("089:00:0000:S"), QStringLiteral("190:00:0000:E")},
                                      {QStringLiteral("13-001"), QStringLiteral("137:30:0000:N"), QStringLiteral("190:00:0000:E")}});
    distances.layout()->activate();
    distances.FitToGrid();
    distances.show();
    QApplication::processEvents();
    distances.grab().save(QDir(shots).filePath(QStringLiteral("distances.png")));
    QLocale::setDefault(saved);
}
