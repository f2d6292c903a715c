#pragma once
// The map calibration file (".omap", an ini file in the map folder) and what the map import
// makes of it: the map's edges in shifted degrees and its scale.
#include <QString>

class ZIniFile;

// One of the two points of the map picture tied to a position; coordinates as coordinate texts.
struct ZMapReference
{
    QString Latitude;
    QString Longitude;
    int X = 0; // pixel column, 0 at the left edge
    int Y = 0; // pixel row, 0 at the top edge
    // A reference counts as set once it has a latitude.
    bool IsSet() const;
};

struct ZMapCalibration
{
    QString Caption;
    QString FileName; // the picture's name in the map folder, without folder
    int Width = 0;
    int Height = 0;
    ZMapReference Reference[2];
};

// The first value of a calibration file that cannot be taken as it stands.
struct ZMapFileFault
{
    QString Section;
    QString Key;
    QString Value;
    bool IsSet() const { return !Key.isEmpty(); }
};

// Missing keys read as empty texts, the empty coordinate and 0. A value that is there must be
// what the writer writes: a bare file name, decimal integers (sizes not negative, pixels inside
// the picture), coordinate texts of their own axis; the first that is not fills fault (when
// given), and the calibration is then not to be used.
ZMapCalibration ReadMapCalibration(const ZIniFile &ini, ZMapFileFault *fault = nullptr);
// The keys in the file's order; other sections and keys of the file stay as they are.
void WriteMapCalibration(ZIniFile &ini, const ZMapCalibration &calibration);

// The shifted degrees of a coordinate text of the axis (latitude "S"/"N", longitude "W"/"E");
// false for the empty coordinate and for any text that is not one.
bool ShiftedCoordinate(const QString &text, bool latitude, double &shifted);

// The bare file name a typed name is saved under: any folder part dropped, ".omap" appended
// unless the name already ends in it (in any letter case). Empty when nothing is left.
QString MapFileSaveName(const QString &typed);

// The edges and scale of a map row, in shifted degrees (latitude grows to the north, longitude
// to the east).
struct ZMapEdges
{
    double MinLatitude = 0;  // bottom edge
    double MaxLatitude = 0;  // top edge
    double MinLongitude = 0; // left edge
    double MaxLongitude = 0; // right edge
    int PixPerDegree = 0;    // picture pixels per degree of longitude
};

// The edges from the two references and the picture size. A calibration that gives no finite
// scale is refused: false, and textNumber says why (no picture size, a reference missing, or
// the references sharing a latitude, a longitude, a row or a column).
bool ComputeMapEdges(const ZMapCalibration &calibration, ZMapEdges &edges, int &textNumber);

// The catalogue has no map volume: the map dialogs do not open.
constexpr int kNoMapFolderText = 629;
// Language texts of the refusals.
constexpr int kMapNoPictureSizeText = 8800;
constexpr int kMapReferenceMissingText = 8801;
constexpr int kMapReferencesInLineText = 8802;
constexpr int kMapFileFaultText = 8250;
