/*
 * Gathers maps, places and pictures from the catalogue and shows them in a dialog with a map, a
 * thumbnail strip and a zoom box. GatherMapViewData turns table rows into plain values, and
 * ExecuteViewMap hands these to the dialog, which then picks a map, loads it, fills the strip and
 * selects the first picture, in that order. Loading sets FScale and FMapLoaded, on which the
 * markers, the crosses and the selection all depend. A click on a thumbnail and a row set by code
 * both reach SelectPicture through the list's row signal.
 */
#include "maps/ViewMap.h"

#include "maps/MapFile.h"
#include "maps/MapForms.h"

#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Geo.h"
#include "entities/OrtePersonen.h"
#include "Format.h"
#include "records/ColumnTable.h"
#include "fields/Fields.h"
#include "imaging/Bitmap.h"
#include "imaging/FormatRegistry.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QWheelEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <optional>

namespace {

using columndata::tGeogroups;
using columndata::tGeoobjekte;
using columndata::tGeoprojektionen;
using columndata::tLandkarten;
using columndata::tStaedte;

constexpr int kMapNotLoadedText = 8803;
constexpr int kMapWithoutExtentText = 8804;
constexpr int kDefaultStyleSetting = 30001;
constexpr int kHighlightColourSetting = 10018;
constexpr int kThumbnailWidthSetting = 10008;
constexpr int kThumbnailHeightSetting = 10007;
const QColor kCrossColour(255, 184, 149);

// The map picture and the zoomed view keep their zoom against the wheel: only the zoom box
// changes it.
class ZMapGraphicsView : public QGraphicsView
{
public:
    using QGraphicsView::QGraphicsView;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        // Accepting the event ends it here, so it is not passed on to a parent widget. Without
        // Ctrl the wheel scrolls as usual.
        if (event->modifiers() & Qt::ControlModifier) {
            event->accept();
            return;
        }
        QGraphicsView::wheelEvent(event);
    }
};

QImage CrossedThumbnail(const QImage &thumbnail, const QSize &size, bool crossed)
{
    // A new QImage holds undefined pixels, so it is filled before anything is drawn; the fill also
    // shows as the border beside a picture of other proportions. A picture of 400 by 200 in a size
    // of 120 by 90 is scaled to 120 by 60 and drawn 15 pixels down.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QApplication::palette().color(QPalette::Base));
    QPainter painter(&image);
    if (!thumbnail.isNull()) {
        const QImage scaled = thumbnail.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    }
    if (crossed) {
        painter.setPen(QPen(kCrossColour, 4));
        const int w = size.width();
        const int h = size.height();
        painter.drawLine(10, 10, w - 10, h - 10);
        painter.drawLine(10, h - 10, w - 10, 10);
    }
    return image;
}

} // namespace

TDlgViewMap::TDlgViewMap(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgViewMap"), parent)
{
    setWindowTitle(QStringLiteral("Bilder in Landkarte"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager"));
    ComboMaps = new QComboBox(bar);
    ComboMaps->setObjectName(QStringLiteral("ComboMaps"));
    ComboMaps->setMinimumContentsLength(24);
    bar->addWidget(ComboMaps);
    ZoomCombo_ = new QComboBox(bar);
    ZoomCombo_->setObjectName(QStringLiteral("ZoomCombo_"));
    for (const char *zoom : {"10%", "20%", "50%", "100%", "200%", "400%", "800%"})
        ZoomCombo_->addItem(QString::fromLatin1(zoom));
    // Entry 3 is 100%, which matches the start value of FZoom and the view's untouched transform.
    ZoomCombo_->setCurrentIndex(3);
    bar->addWidget(ZoomCombo_);
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    Action_Close = NewFormAction(this, "Action_Close", QStringLiteral("Schließen"), QStringLiteral("Fenster schließen"),
                                 {QKeySequence(Qt::Key_Escape)}, [this] { close(); });
    bar->addAction(Action_Close);
    layout->addWidget(bar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    ThumbViewer = new QListWidget(this);
    ThumbViewer->setObjectName(QStringLiteral("ThumbViewer"));
    ThumbViewer->setViewMode(QListView::IconMode);
    ThumbViewer->setFlow(QListView::TopToBottom);
    ThumbViewer->setWrapping(false);
    ThumbViewer->setMovement(QListView::Static);
    ThumbViewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ThumbViewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(ThumbViewer);

    FScene = new QGraphicsScene(this);
    // Ten thousand items that never move: the index only slows the building of the scene.
    FScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    Map = new ZMapGraphicsView(FScene, this);
    Map->setObjectName(QStringLiteral("Map"));
    Map->setDragMode(QGraphicsView::ScrollHandDrag);
    Map->setRenderHint(QPainter::SmoothPixmapTransform, true);
    Map->setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    Map->setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    // The painter is handed from item to item without being restored, which is quicker with many
    // markers but obliges each item to set all the painter state it uses.
    Map->setOptimizationFlag(QGraphicsView::DontSavePainterState, true);
    body->addWidget(Map, 1);
    layout->addLayout(body, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // The first two panels are wider because SelectPicture writes the latitude and longitude
    // there; the last one takes the remaining width.
    for (int i = 0; i < 5; ++i) {
        StatusPanel[i] = new QLabel(StatusBar);
        StatusPanel[i]->setMinimumWidth(i < 2 ? 160 : 60);
        StatusBar->addWidget(StatusPanel[i], i == 4 ? 1 : 0);
    }
    layout->addWidget(StatusBar);

    // The activated signal comes from the user's choice only. Setting the index by code, as
    // ChooseBestMap does, loads no map, so the caller has to call LoadMapPicture itself.
    connect(ComboMaps, &QComboBox::activated, this, &TDlgViewMap::ComboMapsChange);
    connect(ZoomCombo_, &QComboBox::activated, this, &TDlgViewMap::ZoomComboChange);
    // Unlike activated, this signal also fires when code changes the row. FillThumbnails therefore
    // raises a flag while it rebuilds the list.
    connect(ThumbViewer, &QListWidget::currentRowChanged, this, &TDlgViewMap::ThumbnailChange);

    // The default size comes first, so that a stored form position can replace it.
    resize(1000, 700);
    if (Config)
        Config->RestoreFormPosition(this);
}

TDlgViewMap::~TDlgViewMap() = default;

// Sorting happens before the combo is filled, so a combo index is also an index into FMaps;
// CurrentMap and ChooseBestMap rely on this. Maps of equal caption keep the order they came in.
void TDlgViewMap::SetMaps(std::vector<ZMapEntry> maps)
{
    std::stable_sort(maps.begin(), maps.end(), [](const ZMapEntry &a, const ZMapEntry &b) {
        return QString::localeAwareCompare(a.Caption, b.Caption) < 0;
    });
    FMaps = std::move(maps);
    ComboMaps->clear();
    for (const ZMapEntry &map : FMaps)
        ComboMaps->addItem(map.Caption);
}

void TDlgViewMap::SetPlaces(std::vector<ZMapMarker> places)
{
    FPlaces = std::move(places);
}

void TDlgViewMap::SetPictures(std::vector<ZMapPicture> pictures, const QSize &thumbnailSize)
{
    FPictures = std::move(pictures);
    // An empty or invalid size, as it comes without settings, leaves the 120 by 90 default in
    // place.
    if (thumbnailSize.width() > 0 && thumbnailSize.height() > 0)
        FThumbnailSize = thumbnailSize;
    ThumbViewer->setIconSize(FThumbnailSize);
    const int frame = 2 * ThumbViewer->frameWidth();
    // The strip is just wide enough for one column beside the scroll bar that is always shown.
    // With a frame of 1 and a bar of 16, a thumbnail width of 120 gives 120 + 2 + 16 + 13 = 151.
    ThumbViewer->setFixedWidth(FThumbnailSize.width() + frame + ThumbViewer->verticalScrollBar()->sizeHint().width() + 5 + 8);
}

int TDlgViewMap::ChooseBestMap()
{
    std::vector<ZMapArea> areas;
    for (const ZMapEntry &map : FMaps)
        areas.push_back(map.Area);
    std::vector<ZGeoPoint> points;
    for (const ZMapPicture &picture : FPictures)
        points.push_back(picture.Marker.Position);
    std::vector<int> counts;
    // The leading colons reach the free function; without them the name would find this method.
    // Areas go in by FMaps order, so counts[i] belongs to FMaps[i].
    const int best = ::ChooseBestMap(areas, points, &counts);
    for (size_t i = 0; i < FMaps.size(); ++i)
        FMaps[i].Count = counts[i];
    // With no maps the index is -1, which clears the selection; CurrentMap then gives null and
    // LoadMapPicture returns false without a message.
    ComboMaps->setCurrentIndex(best);
    return best;
}

// The pointer leads into FMaps and holds only until the next SetMaps.
const ZMapEntry *TDlgViewMap::CurrentMap() const
{
    const int index = ComboMaps->currentIndex();
    return index >= 0 && index < static_cast<int>(FMaps.size()) ? &FMaps[static_cast<size_t>(index)] : nullptr;
}

void TDlgViewMap::ClearMarkers()
{
    // Deleting the scene's items one by one makes it look up each; clearing is one step.
    FScene->clear();
    // The scene has deleted the items, so every pointer to them must go as well: SelectPicture
    // deletes FHighlightItem and would otherwise delete it twice. With FMapLoaded false, no
    // picture can be selected until a map is loaded again.
    FMarkers.clear();
    FPicture = nullptr;
    FHighlightItem = nullptr;
    FMapLoaded = false;
}

bool TDlgViewMap::LoadMapPicture()
{
    // Clearing comes before any check, so a failed load leaves an empty scene rather than the
    // former map under a new caption.
    ClearMarkers();
    const ZMapEntry *map = CurrentMap();
    if (!map)
        return false;
    ZBitmap bitmap;
    {
        // The inner block ends the wait cursor before a message box can appear.
        ZWaitCursor hourglass;
        try {
            LoadImageFile(map->FileName, bitmap);
        } catch (const std::exception &) {
            // A failed read becomes an empty bitmap, so the size check below handles it together
            // with a picture that has no pixels.
            bitmap = ZBitmap();
        }
    }
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) {
        ShowErrorMessage(FormatText(GetLangText(kMapNotLoadedText), {map->FileName}));
        return false;
    }
    if (!MakeMapScale(map->Area, bitmap.Width(), bitmap.Height(), FScale)) {
        ShowErrorMessage(FormatText(GetLangText(kMapWithoutExtentText), {map->Caption}));
        return false;
    }
    FPicture = FScene->addPixmap(QPixmap::fromImage(bitmap.ToQImage()));
    FPicture->setTransformationMode(Qt::SmoothTransformation);
    // The map lies below the markers, which stay at 0, and the highlight, which is at 1.
    FPicture->setZValue(-1);
    // One scene unit is one map pixel, so marker pixels serve as scene positions. The fixed
    // rectangle also keeps labels that stick out over the edge from widening the scroll range.
    FScene->setSceneRect(0, 0, bitmap.Width(), bitmap.Height());
    FMapLoaded = true;
    DrawAllMarkers();
    return true;
}

// Null means that the position is off the loaded map and nothing was added. The scene owns the
// item; FMarkers only refers to it.
ZMarkerItem *TDlgViewMap::AddMarker(const ZMarkerStyle &style, const QString &caption, ZGeoPoint position)
{
    const QPoint pixel = MapPixel(FScale, position.Latitude, position.Longitude);
    if (!PixelOnMap(FScale, pixel))
        return nullptr;
    auto *item = new ZMarkerItem(style, caption, pixel);
    if (!item->Valid()) {
        delete item;
        ShowInternalError("6A0C2F1E9B3D4C7A8E5F1B2D3C4A5E6F");
    }
    FScene->addItem(item);
    FMarkers.push_back(item);
    return item;
}

void TDlgViewMap::DrawAllMarkers()
{
    // This is an upper bound, since positions off the map get no item. For the same reason an
    // index into FMarkers does not lead to the picture of that index.
    FMarkers.reserve(FPlaces.size() + FPictures.size());
    // Items of equal height stack in the order they are added, so pictures come last and are
    // painted over towns and geo objects.
    for (const ZMapMarker &place : FPlaces)
        AddMarker(place.Style, place.Caption, place.Position);
    for (const ZMapPicture &picture : FPictures)
        AddMarker(picture.Marker.Style, picture.Marker.Caption, picture.Marker.Position);
}

void TDlgViewMap::FillThumbnails()
{
    // Clearing, adding and restoring the row all change the current row. The flag keeps
    // ThumbnailChange from taking this for a selection, which would move the map or beep.
    FFillingThumbnails = true;
    const int current = ThumbViewer->currentRow();
    ThumbViewer->clear();
    FCrossed.assign(FPictures.size(), false);
    for (size_t i = 0; i < FPictures.size(); ++i) {
        const ZMapPicture &picture = FPictures[i];
        const QPoint pixel = MapPixel(FScale, picture.Marker.Position.Latitude, picture.Marker.Position.Longitude);
        // Without a loaded map FScale says nothing about the current choice, so every picture is
        // crossed.
        FCrossed[i] = !FMapLoaded || !PixelOnMap(FScale, pixel);
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(CrossedThumbnail(picture.Thumbnail, FThumbnailSize, FCrossed[i]))),
                                         picture.Marker.Caption);
        // There is room for the thumbnail, two lines of caption and a margin: 120 by 90 with a
        // font height of 15 gives 128 by 128.
        item->setSizeHint(QSize(FThumbnailSize.width() + 8, FThumbnailSize.height() + 2 * fontMetrics().height() + 8));
        ThumbViewer->addItem(item);
    }
    if (current >= 0 && current < ThumbViewer->count())
        ThumbViewer->setCurrentRow(current);
    FFillingThumbnails = false;
}

// An index out of range, or a call before the strip was first filled, counts as not crossed.
bool TDlgViewMap::ThumbnailCrossed(int index) const
{
    return index >= 0 && index < static_cast<int>(FCrossed.size()) && FCrossed[static_cast<size_t>(index)];
}

void TDlgViewMap::SelectPicture(int index)
{
    // Row -1 arrives here whenever the selection is cleared, so it returns without a beep.
    if (index < 0 || index >= static_cast<int>(FPictures.size()) || !FMapLoaded)
        return;
    const ZMapPicture &picture = FPictures[static_cast<size_t>(index)];
    const QPoint pixel = MapPixel(FScale, picture.Marker.Position.Latitude, picture.Marker.Position.Longitude);
    // The marker of a picture on the map's very first row or column is drawn, but the view
    // treats it as off the map, as it always has.
    if (pixel.x() < 1 || pixel.y() < 1 || pixel.x() >= FScale.Width || pixel.y() >= FScale.Height) {
        // A picture off the map leaves the former highlight and the coordinates in the status bar
        // as they were.
        ++FBeeps;
        QApplication::beep();
        return;
    }
    // A graphics item takes itself out of its scene when deleted, and deleting null does nothing,
    // so the first selection needs no case of its own.
    delete FHighlightItem;
    ZMarkerStyle style = picture.Marker.Style;
    // Only the colour differs from the picture's style. With the same shape and size at the same
    // pixel, the highlight covers the marker's symbol exactly.
    style.Color = FHighlight;
    // The symbol only: the picture's own marker below already shows its label, and a second
    // copy drawn over it would show it twice, heavier than the others.
    FHighlightItem = new ZMarkerItem(style, QString(), pixel);
    FHighlightItem->setZValue(1);
    FScene->addItem(FHighlightItem);
    Map->centerOn(pixel);
    StatusPanel[0]->setText(picture.LatitudeText);
    StatusPanel[1]->setText(picture.LongitudeText);
}

void TDlgViewMap::SetZoom(int percent)
{
    FZoom = percent;
    // The transform is replaced, not multiplied: 50 followed by 200 gives a factor of 2, not 1. It
    // belongs to the view, so the zoom stays when another map is loaded. The zoom box is not
    // updated from here.
    Map->setTransform(QTransform::fromScale(percent / 100.0, percent / 100.0));
}

void TDlgViewMap::ComboMapsChange()
{
    if (LoadMapPicture()) {
        FillThumbnails();
        // FillThumbnails has restored the former row, which may already be 0, and setting the same
        // row again sends no signal. Going through -1 forces one, so the first picture is
        // highlighted on the new map.
        ThumbViewer->setCurrentRow(-1);
        ThumbViewer->setCurrentRow(0);
    } else {
        // The load failed, so this only crosses all thumbnails; no picture is selected.
        FillThumbnails();
    }
}

void TDlgViewMap::ThumbnailChange()
{
    if (!FFillingThumbnails)
        SelectPicture(ThumbViewer->currentRow());
}

void TDlgViewMap::ZoomComboChange()
{
    QString text = ZoomCombo_->currentText();
    // The entries end in a percent sign, which toInt would refuse: "50%" becomes 50.
    text.chop(1);
    bool ok = false;
    const int percent = text.toInt(&ok);
    if (ok && percent > 0)
        SetZoom(percent);
}

// ---- what the view shows, and the entry routine ----

namespace {

// A coordinate of the row in shifted degrees; false for an unset one and for a stored text that
// is no coordinate of its axis, which then never reaches the field's own arithmetic.
bool ShiftedOf(const ZDataRecord &record, uint32_t fieldId, bool latitude, double &shifted)
{
    const ZField *field = record.FieldByID(fieldId);
    shifted = 0;
    return field && ShiftedCoordinate(field->AsStorageText(), latitude, shifted);
}

ZGeoPoint RowPosition(const ZDataRecord &record, uint32_t latitudeId, uint32_t longitudeId, bool *set = nullptr)
{
    ZGeoPoint point;
    // Both axes are read before they are combined, so a missing latitude does not keep the
    // longitude from being filled in. Callers that pass no flag take the point as it is.
    const bool latitude = ShiftedOf(record, latitudeId, true, point.Latitude);
    const bool longitude = ShiftedOf(record, longitudeId, false, point.Longitude);
    if (set)
        *set = latitude && longitude;
    return point;
}

QString DisplayTextOf(const ZDataRecord &record, uint32_t fieldId, bool latitude)
{
    double shifted = 0;
    return ShiftedOf(record, fieldId, latitude, shifted) ? record.FieldByID(fieldId)->AsDisplayText() : QString();
}

// The display styles by key, each read once.
class ZStyleCache
{
public:
    explicit ZStyleCache(ZDataBase &database) : FTable(*database.GetTable(tGeoprojektionen)) {}
    const ZMarkerStyle *Find(const QString &key)
    {
        // An empty key and "-" both stand for no style and need no table access.
        if (key.isEmpty() || key == QStringLiteral("-"))
            return nullptr;
        auto it = FStyles.find(key);
        if (it == FStyles.end()) {
            std::unique_ptr<ZDataRecord> record = FTable.FindByUkey(key);
            // A key without a record is kept as an empty entry, so it is not searched for again on
            // each row that names it.
            it = FStyles.emplace(key, record ? std::optional<ZMarkerStyle>(StyleFromRecord(*record)) : std::nullopt).first;
        }
        // Entries of a std::map stay where they are when others are added, so the pointer holds as
        // long as the cache does.
        return it->second ? &*it->second : nullptr;
    }

private:
    ZTable &FTable;
    std::map<QString, std::optional<ZMarkerStyle>> FStyles;
};

template <class Each> void ForEachRow(std::unique_ptr<ZResultSet> rows, const Each &each)
{
    rows->Reset();
    while (rows->Next()) {
        // The record lives only for one call of each, so the callback must copy what it wants to
        // keep.
        std::unique_ptr<ZDataRecord> record(rows->Current());
        each(*record);
    }
}

} // namespace

ZMapViewData GatherMapViewData(ZDataBase &database, const ZCustomising *settings, const QString &mapsDir,
                               const std::vector<std::shared_ptr<ZBild>> &pictures)
{
    ZMapViewData data;
    ZStyleCache styles(database);
    ZMarkerStyle defaultStyle;
    // The default style comes from the configured key if that has a record, else from a newly
    // created record of the style table, else from the initial values of ZMarkerStyle.
    const ZMarkerStyle *configured = settings ? styles.Find(settings->GetString(kDefaultStyleSetting)) : nullptr;
    if (configured)
        defaultStyle = *configured;
    else if (std::unique_ptr<ZDataRecord> fresh = database.GetTable(tGeoprojektionen)->CreateRecord())
        defaultStyle = StyleFromRecord(*fresh);

    ForEachRow(database.GetTable(tLandkarten)->SelectAll(false), [&](ZDataRecord &map) {
        ZMapEntry entry;
        entry.Caption = map.FieldByID(FieldIdCaption)->AsString();
        entry.FileName = QDir(mapsDir).filePath(map.FieldByID(ZLandkarte::FieldGraphic)->AsString());
        const ZGeoPoint low = RowPosition(map, ZLandkarte::FieldMinLatitude, ZLandkarte::FieldMinLongitude);
        const ZGeoPoint high = RowPosition(map, ZLandkarte::FieldMaxLatitude, ZLandkarte::FieldMaxLongitude);
        // The area is filled by position: lowest and highest latitude, lowest and highest
        // longitude, then the pixels per degree. Maps without a usable extent are listed too;
        // LoadMapPicture reports them when no scale can be made.
        entry.Area = {low.Latitude, high.Latitude, low.Longitude, high.Longitude,
                      map.FieldByID(ZLandkarte::FieldPixPerDegree)->AsInteger()};
        data.Maps.push_back(entry);
    });

    // Towns with a style and both coordinates set: the coordinates are tested as numbers, since
    // a text that merely sorts above the empty value need not be a position at all.
    ForEachRow(database.GetTable(tStaedte)->SelectWhere(QStringLiteral("projektion <> ?"), false, {QStringLiteral("-")}),
               [&](ZDataRecord &town) {
                   bool set = false;
                   const ZGeoPoint position = RowPosition(town, ZStadt::FieldLatitude, ZStadt::FieldLongitude, &set);
                   if (!set)
                       return;
                   // The query has left out "-" only; towns with an empty or unknown style key
                   // drop out here.
                   if (const ZMarkerStyle *style = styles.Find(town.FieldByID(ZStadt::FieldProjektion)->AsString()))
                       data.Places.push_back({position, town.FieldByID(FieldIdCaption)->AsString(), *style});
               });
    // The groups are read first, so each geo object finds its group's style key without a query of
    // its own.
    std::map<QString, QString> groupStyles;
    ForEachRow(database.GetTable(tGeogroups)->SelectAll(false), [&](ZDataRecord &group) {
        groupStyles[group.Ukey()] = group.FieldByID(ZGeoGroup::FieldProjektion)->AsString();
    });
    ForEachRow(database.GetTable(tGeoobjekte)->SelectAll(false), [&](ZDataRecord &object) {
        const auto group = groupStyles.find(object.FieldByID(ZGeoObjekt::FieldGeoGroup)->AsString());
        const ZMarkerStyle *style = group != groupStyles.end() ? styles.Find(group->second) : nullptr;
        // The group's style wins. The object's own one counts when the group is unknown, has "-"
        // or names a style that does not exist: group "-" and object "12" gives style 12.
        if (!style)
            style = styles.Find(object.FieldByID(ZGeoObjekt::FieldProjektion)->AsString());
        if (style)
            data.Places.push_back({RowPosition(object, ZGeoObjekt::FieldLatitude, ZGeoObjekt::FieldLongitude),
                                   object.FieldByID(FieldIdCaption)->AsString(), *style});
    });

    for (const std::shared_ptr<ZBild> &picture : pictures) {
        // Null entries are skipped, so positions in data.Pictures can differ from those in the
        // list passed in.
        if (!picture)
            continue;
        ZMapPicture entry;
        const ZMarkerStyle *own = styles.Find(picture->FieldByID(ZBild::FieldProjektion)->AsString());
        entry.Marker = {RowPosition(*picture, ZBild::FieldLatitude, ZBild::FieldLongitude),
                        picture->FieldByID(FieldIdCaption)->AsString(), own ? *own : defaultStyle};
        entry.LatitudeText = DisplayTextOf(*picture, ZBild::FieldLatitude, true);
        entry.LongitudeText = DisplayTextOf(*picture, ZBild::FieldLongitude, false);
        // The database hands out one thumbnail bitmap that the next load overwrites: copied here.
        entry.Thumbnail = database.LoadThumbnailOrPlaceholder(*picture).ToQImage();
        data.Pictures.push_back(std::move(entry));
    }
    // Without settings the size stays invalid and the highlight unset, and the dialog keeps its
    // own 120 by 90 and green.
    if (settings) {
        data.ThumbnailSize = QSize(settings->GetInteger(kThumbnailWidthSetting), settings->GetInteger(kThumbnailHeightSetting));
        data.Highlight = ColourFromNumber(settings->GetInteger(kHighlightColourSetting));
    }
    return data;
}

void ExecuteViewMap(const std::vector<std::shared_ptr<ZBild>> &pictures)
{
    const QString mapsDir = MapFolderOrWarn();
    if (mapsDir.isEmpty())
        return;
    auto *dialog = TDlgOrvena::create<TDlgViewMap>(ActiveOwnerForm());
    {
        // The wait cursor covers the gathering only; LoadMapPicture sets its own and ends it
        // before any message.
        ZWaitCursor hourglass;
        ZMapViewData data = GatherMapViewData(*DataBase, Customising, mapsDir, pictures);
        dialog->SetMaps(std::move(data.Maps));
        dialog->SetPlaces(std::move(data.Places));
        dialog->SetPictures(std::move(data.Pictures), data.ThumbnailSize);
        if (data.Highlight)
            dialog->SetHighlightColour(*data.Highlight);
    }
    // The choice counts pictures per map, so both maps and pictures must have been set by now.
    dialog->ChooseBestMap();
    // The result is not needed: if the map cannot be shown, the dialog still opens, with all
    // thumbnails crossed.
    dialog->LoadMapPicture();
    // The crosses depend on the scale of the loaded map, so the strip is filled after loading.
    dialog->FillThumbnails();
    dialog->show();
    // The row is set after show, when the view has its laid-out size and can centre on the marker.
    // The row signal leads to SelectPicture, which highlights the first picture or beeps if it is
    // off the map.
    dialog->ThumbViewer->setCurrentRow(0);
    RunMapDialog(dialog);
}
