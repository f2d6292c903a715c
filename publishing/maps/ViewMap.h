#pragma once
// The map view (TDlgViewMap, "Bilder in Landkarte"): pictures, towns and geo objects on the
// calibrated map that holds most of the pictures, a strip of the pictures' thumbnails, the map
// and zoom choice. The markers are scene items made once per loaded map; a selection moves the
// one highlight item, so nothing piles up however often the user clicks.
#include "OrvenaBaseDialog.h"
#include "maps/MapGeometry.h"
#include "maps/MapMarkers.h"

#include <QImage>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QListWidget;
class QStatusBar;
class ZBild;
class ZCustomising;
class ZDataBase;

struct ZMapEntry
{
    QString Caption;
    QString FileName; // the map picture with its folder
    ZMapArea Area;
    int Count = 0;
};

struct ZMapPicture
{
    ZMapMarker Marker;
    QString LatitudeText; // display texts for the status bar
    QString LongitudeText;
    QImage Thumbnail;
};

class TDlgViewMap : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgViewMap(QWidget *parent = nullptr);
    ~TDlgViewMap() override;

    QComboBox *ComboMaps = nullptr;
    QComboBox *ZoomCombo_ = nullptr;
    QAction *Action_Close = nullptr;
    QListWidget *ThumbViewer = nullptr;
    QGraphicsView *Map = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPanel[5] = {};

    // The maps in any order (listed by caption), the markers drawn before the pictures (towns,
    // then geo objects), and the pictures in the caller's order.
    void SetMaps(std::vector<ZMapEntry> maps);
    void SetPlaces(std::vector<ZMapMarker> places);
    void SetPictures(std::vector<ZMapPicture> pictures, const QSize &thumbnailSize);
    void SetHighlightColour(const QColor &colour) { FHighlight = colour; }

    // Counts the pictures in each map and selects the best one in ComboMaps; -1 for no maps.
    int ChooseBestMap();
    // Loads the chosen map and makes its markers; false (with the message shown) when the map
    // cannot be shown.
    bool LoadMapPicture();
    // Marks the thumbnails of pictures outside the current map with a cross.
    void FillThumbnails();
    // Highlights the picture's marker and scrolls to it; beeps for one off the map.
    void SelectPicture(int index);
    // The zoom entry's number in percent.
    void SetZoom(int percent);

    const ZMapEntry *CurrentMap() const;
    const ZMapScale &Scale() const { return FScale; }
    QGraphicsScene *Scene() const { return FScene; }
    // The marker items of the loaded map, in drawing order, and the highlight.
    const std::vector<ZMarkerItem *> &MarkerItems() const { return FMarkers; }
    const ZMarkerItem *HighlightItem() const { return FHighlightItem; }
    int Zoom() const { return FZoom; }
    int BeepCount() const { return FBeeps; }
    bool ThumbnailCrossed(int index) const;

private:
    void ClearMarkers();
    void DrawAllMarkers();
    ZMarkerItem *AddMarker(const ZMarkerStyle &style, const QString &caption, ZGeoPoint position);
    void ComboMapsChange();
    void ThumbnailChange();
    void ZoomComboChange();

    std::vector<ZMapEntry> FMaps; // by caption: the combo's order
    std::vector<ZMapMarker> FPlaces;
    std::vector<ZMapPicture> FPictures;
    std::vector<bool> FCrossed;
    QSize FThumbnailSize{120, 90};
    QColor FHighlight{0, 255, 0};
    QGraphicsScene *FScene = nullptr;
    QGraphicsPixmapItem *FPicture = nullptr;
    std::vector<ZMarkerItem *> FMarkers;
    ZMarkerItem *FHighlightItem = nullptr;
    ZMapScale FScale;
    bool FMapLoaded = false;
    bool FFillingThumbnails = false;
    int FZoom = 100;
    int FBeeps = 0;
};

// What the view shows, read from the catalogue.
struct ZMapViewData
{
    std::vector<ZMapEntry> Maps;       // every map row, in the table's order
    std::vector<ZMapMarker> Places;    // the towns with a style and both coordinates, then the
                                       // geo objects in their group's style or their own
    std::vector<ZMapPicture> Pictures; // the given pictures in their order, each with its thumbnail
    QSize ThumbnailSize;               // empty without settings
    std::optional<QColor> Highlight;
};

// The maps, places and pictures of the view; settings may be null (no thumbnail size, default
// style and highlight of their own then).
ZMapViewData GatherMapViewData(ZDataBase &database, const ZCustomising *settings, const QString &mapsDir,
                               const std::vector<std::shared_ptr<ZBild>> &pictures);

// The view for the given pictures with positions over the catalogue's maps, towns and geo
// objects; the message 629 instead when the catalogue has no map folder.
void ExecuteViewMap(const std::vector<std::shared_ptr<ZBild>> &pictures);
