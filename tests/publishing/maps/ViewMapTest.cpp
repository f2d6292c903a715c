/*
 * Tests a map dialog from two sides. One fixture fills the dialog by hand with maps, places and
 * pictures and drives its widgets; the other builds a Firebird catalogue and checks what
 * GatherMapViewData reads from it, without any dialog. Coordinates are kept with an offset, 90 for
 * latitude and 180 for longitude, so 138 / 195 means 48 north, 15 east. In the dialog tests a map
 * is chosen first, LoadMapPicture then creates the markers, and only after that are pictures
 * selected. The catalogue fixture replaces the globals Session, DataBase and Customising and has
 * to put them back.
 */
#include "maps/ViewMap.h"

#include "maps/BerechneEntfernungen.h"
#include "maps/DistanceTable.h"

#include "CatalogueFixture.h"
#include "ScriptedPrompter.h"

#include "GloVar.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "entities/Bild.h"
#include "entities/Geo.h"
#include "fields/Fields.h"
#include "imaging/Bitmap.h"
#include "records/ColumnTable.h"
#include "records/Session.h"
#include "records/TableNumbers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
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
    // One vertical line per degree of longitude on the "Alpen" extent, as 1200 pixels cover 12
    // degrees; the horizontal lines below are half a degree of latitude apart, as 800 pixels cover
    // 4.
    for (int x = 0; x < 1200; x += 100)
        painter.drawLine(x, 0, x, 800);
    for (int y = 0; y < 800; y += 100)
        painter.drawLine(0, y, 1200, y);
    // Painting is finished before the image is saved, so no painter is still active on it.
    painter.end();
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// Fills a style without a database. The size stays at 14, so a symbol reaches 7 pixels to each
// side of its point, which the position checks rely on. The flag box is the reverse of
// NoBackground, and a maxWidth of 0 stands for a marker without a label.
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

// Builds a picture from offset coordinates and derives its texts by taking the offset away: 138
// gives "N 48", 195 gives "E 15". The letters are fixed, so latitudes below 90 and longitudes
// below 180 do not suit this helper.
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

// A dialog filled by hand, with no database behind it. The order of the places and pictures is
// part of the fixture: tests address markers and thumbnails by index, for instance place 2 for the
// long pass name and picture 3 for the one south of the "Alpen" map.
class ViewMapFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FDialog = std::make_unique<TDlgViewMap>();
        const QString alps = WriteMapPicture(FDir, QStringLiteral("alpen.png"));
        // Both maps share one picture file and differ in their extent: smallest and largest
        // latitude, smallest and largest longitude, pixels per degree. They are given out of
        // alphabetical order, while the dialog lists them by caption.
        FDialog->SetMaps({{QStringLiteral("Europa"), alps, {125, 160, 170, 220, 20}},
                          {QStringLiteral("Alpen"), alps, {135, 139, 185, 197, 100}}});
        FDialog->SetPlaces({{{137.8, 186.5}, QStringLiteral("Stadt"), Style(1, QColor(0, 0, 200), "21", false)},
                            {{136.5, 188.0}, QStringLiteral("Gipfel"), Style(2, QColor(120, 60, 0), "11", true)},
                            {{138.3, 190.5}, QStringLiteral("Pass mit sehr langem Namen"), Style(3, QColor(150, 0, 150), "02", true, 60)},
                            {{136.2, 194.0}, QStringLiteral("Hütte"), Style(4, QColor(200, 100, 0), "00", true)},
                            {{137.0, 192.0}, QStringLiteral("ohne Text"), Style(0, QColor(0, 120, 0), "20", true, 0)}});
        // Chosen around the "Alpen" extent of 135 to 139 and 185 to 197: two pictures lie well
        // inside, "Westrand" sits exactly on the western limit of 185, and the last one at 134 is
        // below the southern limit. "Europa" covers all four.
        FDialog->SetPictures({Picture(137.5, 190.0, "Bergsee"), Picture(138.0, 195.0, "Gletscher"),
                              Picture(137.0, 185.0, "Westrand"), Picture(134.0, 186.0, "südlich der Karte")},
                             QSize(120, 90));
    }

    // Declared before the dialog and therefore destroyed after it, so the map files outlive the
    // dialog that shows them.
    QTemporaryDir FDir;
    std::unique_ptr<TDlgViewMap> FDialog;
};

// The view's data read from a real catalogue: styles, maps, towns, geo objects and pictures with
// their thumbnails in the catalogue's own store.
class ViewMapCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything can fail: GoogleTest calls TearDown even after a fatal failure in
        // SetUp, and TearDown puts this pointer back.
        FPreviousSession = Session;
        Session = &FSession;
        FDb = OpenFirebirdCatalogue(QStringLiteral("viewmap"));
        ASSERT_NE(FDb, nullptr);
        // The global must be set before LoadCustomising, which takes no argument and depends on
        // it; the next assertion checks that settings were loaded.
        DataBase = FDb.get();
        LoadCustomising();
        ASSERT_NE(Customising, nullptr);
        const QString catalogue = FDb->DatabaseFileName();
        // The store folder lies beside the database file and is named after it: "x.fdb" gets
        // "x_store".
        const QString store = QFileInfo(catalogue).completeBaseName() + QStringLiteral("_store");
        ASSERT_TRUE(QDir(QFileInfo(catalogue).absolutePath()).mkpath(store));
        QString made;
        CreateInternalVolume(*FDb, InternalThumbVolumeKey, store, made);
        // The volumes are read again after the new one was created; the assertion that follows
        // makes sure the database now knows a thumbnail folder, which AddPicture needs.
        FDb->ReloadStoreVolumes();
        ASSERT_FALSE(FDb->GetThumbnailsDir().isEmpty());
        // The store files of a picture lie in its film's folder.
        FFilm = FDb->GetTable(columndata::tFilme)->CreateRecord();
        FFilm->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        FFilm->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Film 7"));
        FFilm->Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(7);
        FFilm->InsertRecord();
    }
    void TearDown() override
    {
        // Cleared before the call below, because LoadCustomising frees the settings only when it
        // finds no database. The database object itself lives on until the fixture is destroyed.
        DataBase = nullptr;
        LoadCustomising(); // frees it without a database
        Session = FPreviousSession;
    }

    static void Set(ZDataRecord &record, const char *column, const QString &value)
    {
        record.Fields().FieldByName(QString::fromLatin1(column))->SetAsString(value);
    }

    // A display parameter set whose symbol colour tells it apart.
    QString AddStyle(const QString &caption, int colourNumber)
    {
        // The colour is a number with red in the lowest byte, unlike QRgb: 0x0000FF is expected
        // back as QColor(255, 0, 0) and 0xFF0000 as QColor(0, 0, 255).
        return AddCaptionedRow(*FDb, columndata::tGeoprojektionen, caption, [&](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("symbolcolor"))->SetAsInt64(colourNumber);
        });
    }

    // Adds a town or a geo object and returns its key. "-" as style or group means that none is
    // assigned. The group is written for geo objects only and ignored for towns.
    QString AddPlace(int table, const QString &caption, const QString &style, const QString &latitude,
                     const QString &longitude, const QString &group = QStringLiteral("-"))
    {
        return AddCaptionedRow(*FDb, table, caption, [&](ZDataRecord &r) {
            Set(r, "projektion", style);
            // An empty text leaves the column untouched, so the row keeps whatever a new record
            // holds there; the towns without a latitude or longitude are made this way.
            if (!latitude.isEmpty())
                Set(r, "latitude", latitude);
            if (!longitude.isEmpty())
                Set(r, "longitude", longitude);
            if (table == columndata::tGeoobjekte)
                Set(r, "geogroup", group);
        });
    }

    // A picture with its coordinates and a thumbnail of one colour in the store.
    std::shared_ptr<ZBild> AddPicture(const QString &caption, QRgb colour, const QString &style = QStringLiteral("-"))
    {
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(columndata::tBilder)->CreateRecord();
        // The table hands the record out under its base type; release passes the ownership on to
        // the shared pointer. This relies on the table creating ZBild objects.
        std::shared_ptr<ZBild> picture(dynamic_cast<ZBild *>(record.release()));
        picture->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        picture->FieldByID(FieldIdCaption)->SetAsString(caption);
        picture->FieldByID(ZBild::FieldLatitude)->SetAsString(QStringLiteral("137:30:0000:N"));
        picture->FieldByID(ZBild::FieldLongitude)->SetAsString(QStringLiteral("190:00:0000:E"));
        picture->FieldByID(ZBild::FieldProjektion)->SetAsString(style);
        // The film has to be set before WriteThumbnail, since it decides the folder of the
        // picture's store files.
        picture->FieldByID(ZBild::FieldFilm)->SetAsDataRecord(FFilm.get());
        picture->InsertRecord();
        ZBitmap thumb(80, 60);
        thumb.Fill(colour);
        FDb->WriteThumbnail(*picture, thumb);
        return picture;
    }

    ZSession FSession; // all rights
    ZSession *FPreviousSession = nullptr;
    // Members are destroyed in reverse order: the film record goes before the database it came
    // from, and the database before the session that was current while it was open.
    std::unique_ptr<ZDataBase> FDb;
    std::unique_ptr<ZDataRecord> FFilm;
};

// Returns the first place with this caption, or null if there is none, so callers assert on the
// result before using it. The pointer leads into data.Places and is valid only as long as data is
// left unchanged.
const ZMapMarker *PlaceNamed(const ZMapViewData &data, const char *caption)
{
    for (const ZMapMarker &place : data.Places)
        if (place.Caption == QString::fromUtf8(caption))
            return &place;
    return nullptr;
}

// Which of red, green and blue leads: the store's JPEG and the load's corrections move the
// exact values, not that.
int Strongest(QColor colour)
{
    // The result is an index: 0 for red, 1 for green, 2 for blue. On a tie the earlier channel
    // wins, because max_element returns the first largest value. For example, (200, 30, 30) gives
    // 0.
    const int channels[] = {colour.red(), colour.green(), colour.blue()};
    return static_cast<int>(std::max_element(std::begin(channels), std::end(channels)) - std::begin(channels));
}

} // namespace viewmaptest

using namespace viewmaptest;

TEST_F(ViewMapFixture, ChoosesTheBestMapAndDrawsEachMarkerOnce)
{
    // The list is by caption: "Alpen" first; it holds three pictures, Europe all four.
    ASSERT_EQ(FDialog->ChooseBestMap(), 1);
    EXPECT_EQ(FDialog->ComboMaps->currentText(), QStringLiteral("Europa"));
    // Changing the entry only selects "Alpen"; the picture and its markers come with
    // LoadMapPicture, so the order of these two calls matters.
    FDialog->ComboMaps->setCurrentIndex(0);
    ASSERT_TRUE(FDialog->LoadMapPicture());
    FDialog->FillThumbnails();
    // Five places and the three pictures on the map (the south one is off it).
    ASSERT_EQ(FDialog->MarkerItems().size(), 8u);
    // Counted before the first selection, so whatever the twenty selections below add shows up as
    // a difference.
    const qsizetype items = FDialog->Scene()->items().size();
    // Five rounds over four pictures. Pictures 2 and 3 beep each time they are selected, which
    // makes the 10 beeps expected below; pictures 0 and 1 do not.
    for (int round = 0; round < 5; ++round)
        for (int i = 0; i < 4; ++i)
            FDialog->SelectPicture(i);
    EXPECT_EQ(FDialog->Scene()->items().size(), items + 1) << "only the one highlight item is added";
    // The picture on column 0 is drawn but only beeps; the one south of the map too.
    EXPECT_EQ(FDialog->BeepCount(), 10);
    // A thumbnail is crossed out when its picture is off the map. Picture 3 is; picture 2 on the
    // western limit still counts as on the map, although selecting it beeps.
    EXPECT_TRUE(FDialog->ThumbnailCrossed(3));
    EXPECT_FALSE(FDialog->ThumbnailCrossed(2));
    // The loop ended on picture 3, which lies off the map, so one that can be highlighted is
    // selected again. Its pixel follows from the extent: x = (195 - 185) / 12 * 1200 = 1000, y =
    // (139 - 138) / 4 * 800 = 200, counted from the northern edge.
    FDialog->SelectPicture(1);
    ASSERT_NE(FDialog->HighlightItem(), nullptr);
    EXPECT_EQ(FDialog->StatusPanel[0]->text(), QStringLiteral("N 48"));
    // Pixel (1000, 200); the symbol's box starts half its size before it.
    EXPECT_EQ(FDialog->HighlightItem()->Outline().Box.topLeft(), QPoint(993, 193));
    // Each label shows once: the highlight covers the symbol, the picture's marker keeps the label.
    EXPECT_TRUE(FDialog->HighlightItem()->LabelRect().isEmpty());
    // Counts the markers that lie exactly on the highlight and carry a label: 0 would mean the
    // label was lost.
    int gletscherLabels = 0;
    for (const ZMarkerItem *marker : FDialog->MarkerItems())
        if (marker->Outline().Box == FDialog->HighlightItem()->Outline().Box && !marker->LabelRect().isEmpty())
            ++gletscherLabels;
    EXPECT_EQ(gletscherLabels, 1);
}

TEST_F(ViewMapFixture, LabelsFollowTheirStyle)
{
    FDialog->ComboMaps->setCurrentIndex(0);
    ASSERT_TRUE(FDialog->LoadMapPicture());
    // The markers of the places come first, in the order given to SetPlaces, so the indexes 0, 2
    // and 4 are "Stadt", the long pass name and "ohne Text".
    const auto &markers = FDialog->MarkerItems();
    // "ohne Text" has a maximum width of 0: symbol only.
    EXPECT_TRUE(markers[4]->LabelRect().isEmpty());
    // The long pass name keeps within its style's 60 pixels on more lines than one, not cut off.
    EXPECT_LE(markers[2]->LabelRect().width(), 60);
    // Higher than one line of the same font means that the caption was wrapped.
    EXPECT_GT(markers[2]->LabelRect().height(), QFontMetrics(QFont(QApplication::font().family(), 9)).height());
    // "21": right of the symbol, centred on it, without a box the gap is 1.
    const QRect town = markers[0]->LabelRect();
    // From the left edge of the symbol 7 pixels lead to its centre, 7 more to its right edge, and
    // 1 is the gap. A symbol box starting at 143 puts the label at 158.
    EXPECT_EQ(town.left(), markers[0]->Outline().Box.left() + 7 + 7 + 1);
}

TEST_F(ViewMapFixture, ZoomComesFromTheZoomBoxOnly)
{
    FDialog->ComboMaps->setCurrentIndex(0);
    ASSERT_TRUE(FDialog->LoadMapPicture());
    FDialog->ZoomCombo_->setCurrentIndex(4);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the test
    // sends the signal itself.
    emit FDialog->ZoomCombo_->activated(4);
    EXPECT_EQ(FDialog->Zoom(), 200);
    // m11 is the horizontal scale of the view: 200 percent must arrive there as 2.0.
    EXPECT_DOUBLE_EQ(FDialog->Map->transform().m11(), 2.0);
}

TEST_F(ViewMapFixture, MapWithoutExtentIsRefusedNotDivided)
{
    // Smallest and largest latitude are both 136, so the extent is 136 - 136 = 0 degrees high and
    // no pixel position can be calculated from it.
    FDialog->SetMaps({{QStringLiteral("Flach"), WriteMapPicture(FDir, QStringLiteral("f.png")), {136, 136, 185, 197, 1}}});
    FDialog->ChooseBestMap();
    // Created before the map is loaded, so that it receives the error message; exactly one is
    // expected.
    ZScriptedPrompter prompter;
    EXPECT_FALSE(FDialog->LoadMapPicture());
    EXPECT_TRUE(FDialog->MarkerItems().empty());
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
}

// Fills the catalogue with rows that differ in one respect each, gathers once and compares the
// whole result. The rows to be left out matter as much as the others: the counts of maps, places
// and pictures fail as soon as one slips through.
TEST_F(ViewMapCatalogueTest, GathersStylesMapsPlacesAndOneThumbnailPerPicture)
{
    using namespace columndata;
    const QString red = AddStyle(QStringLiteral("Rot"), 0x0000FF);
    const QString blue = AddStyle(QStringLiteral("Blau"), 0xFF0000);
    const QString fallback = AddStyle(QStringLiteral("Vorgabe"), 0x00FF00);
    // These settings come back in the checks at the end: 30001 is the style of pictures that have
    // none of their own, 10008 and 10007 are the thumbnail's width and height, and 10018 is the
    // highlight colour, again with red in the lowest byte.
    Customising->SetString(30001, fallback);
    Customising->SetInteger(10008, 90);
    Customising->SetInteger(10007, 70);
    Customising->SetInteger(10018, 0x00FFFF);

    AddCaptionedRow(*FDb, tLandkarten, QStringLiteral("Alpen"), [](ZDataRecord &r) {
        // Only the bare file name is stored. The folder is passed to GatherMapViewData, which puts
        // it in front: "/karten/" and "alpen.png" become "/karten/alpen.png".
        Set(r, "graphic", QStringLiteral("alpen.png"));
        Set(r, "minlatitude", QStringLiteral("135:00:0000:N"));
        Set(r, "maxlatitude", QStringLiteral("139:00:0000:N"));
        Set(r, "minlongitude", QStringLiteral("185:00:0000:E"));
        Set(r, "maxlongitude", QStringLiteral("197:00:0000:E"));
        r.Fields().FieldByName(QStringLiteral("pixperdegree"))->SetAsInteger(100);
    });

    // The towns' coordinate filter: only a town with a style and two real coordinates is drawn.
    AddPlace(tStaedte, QStringLiteral("Wien"), red, QStringLiteral("138:12:0000:N"), QStringLiteral("196:22:0000:E"));
    AddPlace(tStaedte, QStringLiteral("ohne Stil"), QStringLiteral("-"), QStringLiteral("138:00:0000:N"), QStringLiteral("196:00:0000:E"));
    AddPlace(tStaedte, QStringLiteral("ohne Breite"), red, QString(), QStringLiteral("196:00:0000:E"));
    AddPlace(tStaedte, QStringLiteral("ohne Länge"), red, QStringLiteral("138:00:0000:N"), QString());
    // This style key belongs to no row, so the town names a style but has none to be drawn with.
    AddPlace(tStaedte, QStringLiteral("Stil fehlt"), NewRecordKey(), QStringLiteral("138:00:0000:N"), QStringLiteral("196:00:0000:E"));
    // Texts that sort above the empty coordinate but are none: a text comparison lets them pass.
    const QString broken = AddPlace(tStaedte, QStringLiteral("kaputt"), red, QStringLiteral("138:00:0000:N"), QStringLiteral("196:00:0000:E"));
    const QString swapped = AddPlace(tStaedte, QStringLiteral("vertauscht"), red, QStringLiteral("138:00:0000:N"), QStringLiteral("196:00:0000:E"));
    // The rows were added with valid coordinates and are overwritten by SQL, past the record's
    // fields. "1" does not have the form of a coordinate, and the second statement puts a northern
    // latitude into the longitude column.
    FDb->ExecSql(QStringLiteral("update staedte set latitude = ? where ukey = ?"), {}, {QStringLiteral("1"), broken});
    FDb->ExecSql(QStringLiteral("update staedte set longitude = ? where ukey = ?"), {}, {QStringLiteral("138:00:0000:N"), swapped});

    const QString group = AddCaptionedRow(*FDb, tGeogroups, QStringLiteral("Gipfel"),
                                          [&](ZDataRecord &r) { Set(r, "projektion", blue); });
    // The group without a style covers the third case: "Großglockner" takes blue from its group,
    // "Pass" has no group, and "Hütte" has one that offers no style, so the last two stay red.
    const QString plainGroup = AddCaptionedRow(*FDb, tGeogroups, QStringLiteral("Hütten"));
    AddPlace(tGeoobjekte, QStringLiteral("Großglockner"), red, QStringLiteral("137:04:3000:N"), QStringLiteral("192:41:3000:E"), group);
    AddPlace(tGeoobjekte, QStringLiteral("Pass"), red, QStringLiteral("137:00:0000:N"), QStringLiteral("190:00:0000:E"));
    AddPlace(tGeoobjekte, QStringLiteral("Hütte"), red, QStringLiteral("136:30:0000:N"), QStringLiteral("191:00:0000:E"), plainGroup);
    AddPlace(tGeoobjekte, QStringLiteral("ohne Stil"), QStringLiteral("-"), QStringLiteral("137:00:0000:N"), QStringLiteral("190:00:0000:E"));

    // A braced list is evaluated from left to right, so the pictures are inserted and passed on in
    // this order, and the indexes below depend on it. Only the first has a style of its own; the
    // other two fall back to the default.
    const std::vector<std::shared_ptr<ZBild>> pictures{AddPicture(QStringLiteral("Bergsee"), qRgb(200, 30, 30), blue),
                                                       AddPicture(QStringLiteral("Gletscher"), qRgb(30, 200, 30)),
                                                       AddPicture(QStringLiteral("Alm"), qRgb(30, 30, 200))};

    ZScriptedPrompter prompter;
    const ZMapViewData data = GatherMapViewData(*FDb, Customising, QStringLiteral("/karten/"), pictures);
    // Rows that cannot be drawn are left out silently: no message may appear for them.
    EXPECT_TRUE(prompter.Messages().isEmpty());

    ASSERT_EQ(data.Maps.size(), 1u);
    EXPECT_EQ(data.Maps[0].FileName, QStringLiteral("/karten/alpen.png"));
    EXPECT_DOUBLE_EQ(data.Maps[0].Area.MinLatitude, 135.0);
    EXPECT_DOUBLE_EQ(data.Maps[0].Area.MaxLongitude, 197.0);
    EXPECT_EQ(data.Maps[0].Area.PixPerDegree, 100);

    // The one town first, then the three geo objects with a style.
    ASSERT_EQ(data.Places.size(), 4u);
    EXPECT_EQ(data.Places[0].Caption, QStringLiteral("Wien"));
    // Minutes are sixtieths of a degree: 138:12 is 138 + 12 / 60 = 138.2.
    EXPECT_NEAR(data.Places[0].Position.Latitude, 138.2, 1e-9);
    EXPECT_NEAR(data.Places[0].Position.Longitude, 196.0 + 22.0 / 60, 1e-9);
    EXPECT_EQ(data.Places[0].Style.Color, QColor(255, 0, 0));
    ASSERT_NE(PlaceNamed(data, "Großglockner"), nullptr);
    EXPECT_EQ(PlaceNamed(data, "Großglockner")->Style.Color, QColor(0, 0, 255)) << "the group's style wins";
    ASSERT_NE(PlaceNamed(data, "Pass"), nullptr);
    EXPECT_EQ(PlaceNamed(data, "Pass")->Style.Color, QColor(255, 0, 0));
    ASSERT_NE(PlaceNamed(data, "Hütte"), nullptr);
    EXPECT_EQ(PlaceNamed(data, "Hütte")->Style.Color, QColor(255, 0, 0)) << "a group without a style leaves the own";

    ASSERT_EQ(data.Pictures.size(), 3u);
    EXPECT_EQ(data.Pictures[0].Marker.Caption, QStringLiteral("Bergsee"));
    EXPECT_EQ(data.Pictures[0].Marker.Style.Color, QColor(0, 0, 255));
    // Added with "-" as its style, so it gets the green one named by setting 30001.
    EXPECT_EQ(data.Pictures[1].Marker.Style.Color, QColor(0, 255, 0)) << "the configured default style";
    EXPECT_NEAR(data.Pictures[2].Marker.Position.Latitude, 137.5, 1e-9);
    EXPECT_FALSE(data.Pictures[2].LatitudeText.isEmpty());
    // Each picture keeps its own thumbnail, although the database reuses one bitmap.
    const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200)};
    for (size_t i = 0; i < 3; ++i) {
        const QImage &thumb = data.Pictures[i].Thumbnail;
        // Fatal, because the pixel in the middle is read next, and a null image has none.
        ASSERT_FALSE(thumb.isNull()) << i;
        EXPECT_EQ(Strongest(thumb.pixelColor(thumb.width() / 2, thumb.height() / 2)), Strongest(QColor(colours[i]))) << i;
    }
    EXPECT_EQ(data.ThumbnailSize, QSize(90, 70));
    ASSERT_TRUE(data.Highlight.has_value());
    EXPECT_EQ(*data.Highlight, QColor(255, 255, 0));
}

// Writes pictures of the dialogs for people to look at; apart from loading the map it checks
// nothing. It runs only when the environment variable names a folder, and is reported as skipped
// otherwise.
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
    // Lets Qt handle the pending layout and paint events before the window is grabbed.
    QApplication::processEvents();
    FDialog->grab().save(QDir(shots).filePath(QStringLiteral("viewmap-100.png")));
    FDialog->ZoomCombo_->setCurrentIndex(5);
    emit FDialog->ZoomCombo_->activated(5);
    // Selected after the zoom was changed, so the second picture shows the selection at the larger
    // scale.
    FDialog->SelectPicture(0);
    QApplication::processEvents();
    FDialog->grab().save(QDir(shots).filePath(QStringLiteral("viewmap-400.png")));

    // A default-constructed QLocale is a copy of the current default, kept to be restored at the
    // end; the distance dialog is built and shown under German settings.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TDlgBerechneEntfernungen distances;
    // The points cover special cases too: the first and the last share their coordinates, so their
    // distance is zero, and the third lies south of the equator, where 89 - 90 gives 1 degree
    // south.
    distances.FillDistanceTable(std::vector<ZDistancePoint>{{QStringLiteral("12-001"), QStringLiteral("137:30:0000:N"), QStringLiteral("190:00:0000:E")},
                                      {QStringLiteral("12-002"), QStringLiteral("138:00:0000:N"), QStringLiteral("195:00:0000:E")},
                                      {QStringLiteral("12-003"), QStringLiteral("089:00:0000:S"), QStringLiteral("190:00:0000:E")},
                                      {QStringLiteral("13-001"), QStringLiteral("137:30:0000:N"), QStringLiteral("190:00:0000:E")}});
    // The layout is calculated now, as the window has not been shown yet and its widgets would
    // otherwise not have their final sizes when FitToGrid runs.
    distances.layout()->activate();
    distances.FitToGrid();
    distances.show();
    QApplication::processEvents();
    distances.grab().save(QDir(shots).filePath(QStringLiteral("distances.png")));
    QLocale::setDefault(saved);
}
