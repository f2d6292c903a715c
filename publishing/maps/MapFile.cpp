/*
 * Reads and writes map calibration files and turns two reference points into the edges and scale
 * of the whole picture. ReadMapCalibration takes its values through ZStrictReader, which notes the
 * first bad one but reads on, so the caller must look at the fault before using the result.
 * ComputeMapEdges then converts the coordinate texts with ShiftedCoordinate, the same check the
 * reader applies, and extends the line through both points to the picture's borders. Values in
 * shifted degrees can be compared and subtracted directly, which the texts cannot.
 */
#include "MapFile.h"

#include "IniFile.h"
#include "fields/Fields.h"

#include <cmath>
#include <limits>

namespace {

const QString kMisc = QStringLiteral("Misc");
const QString kGraphic = QStringLiteral("Graphic");

QString ReferenceSection(int index)
{
    // Sections are numbered from 1 and the array from 0: index 0 is "Reference 1".
    return QStringLiteral("Reference %1").arg(index + 1);
}

// Reads the calibration file's keys and remembers the first value that is not what the writer
// writes.
class ZStrictReader
{
public:
    ZStrictReader(const ZIniFile &ini, ZMapFileFault *fault) : FIni(ini), FFault(fault) {}

    bool Failed() const { return FFailed; }

    QString Text(const QString &section, const char *key)
    {
        return FIni.ReadString(section, QString::fromLatin1(key), QString());
    }

    // Only decimal digits with an optional sign: the ini reader's hexadecimal forms and a
    // number that does not fit are no pixel count.
    int Integer(const QString &section, const char *key, int low, int high)
    {
        const QString name = QString::fromLatin1(key);
        // A missing key is a plain 0 without a fault, whereas a key with an empty value fails
        // below because it has no digits to convert.
        if (!FIni.ValueExists(section, name))
            return 0;
        const QString value = FIni.ReadString(section, name, QString());
        bool ok = false;
        // Converted in 64 bits so that a value such as 3000000000 is still read and then refused
        // by the range test, not cut down to an int.
        const qlonglong number = value.trimmed().toLongLong(&ok, 10);
        if (!ok || number < low || number > high) {
            Fail(section, name, value);
            return 0;
        }
        return static_cast<int>(number);
    }

    QString Coordinate(const QString &section, const char *key, bool latitude)
    {
        const QString name = QString::fromLatin1(key);
        const QString value = FIni.ReadString(section, name, ZCoordField::EmptyText);
        double shifted = 0;
        // The empty coordinate passes without a fault, as it stands for a reference not yet set. A
        // bad text is returned all the same; only the fault tells it from a good one.
        if (value != ZCoordField::EmptyText && !ShiftedCoordinate(value, latitude, shifted))
            Fail(section, name, value);
        return value;
    }

    void Fail(const QString &section, const QString &key, const QString &value)
    {
        // Later faults are dropped, so the report names the first one in reading order.
        if (FFailed)
            return;
        FFailed = true;
        if (FFault)
            *FFault = {section, key, value};
    }

private:
    const ZIniFile &FIni;
    ZMapFileFault *FFault;
    bool FFailed = false;
};

} // namespace

bool ZMapReference::IsSet() const
{
    return !Latitude.isEmpty() && Latitude != ZCoordField::EmptyText;
}

bool ShiftedCoordinate(const QString &text, bool latitude, double &shifted)
{
    // Must come before the last character is looked at, which only means a hemisphere in a text of
    // the right form. On every false return shifted keeps its old value.
    if (!ZCoordField::IsCoordText(text))
        return false;
    const QChar hemisphere = text.at(text.size() - 1);
    const bool ofAxis = latitude ? hemisphere == QLatin1Char('S') || hemisphere == QLatin1Char('N')
                                 : hemisphere == QLatin1Char('W') || hemisphere == QLatin1Char('E');
    if (!ofAxis)
        return false;
    // A field made only for the conversion, so that the text is shifted by the same class that
    // holds the map records' coordinates.
    ZCoordField field(nullptr, QStringLiteral("coordinate"), 0);
    field.SetCoordText(text);
    shifted = field.GetShiftedDegrees();
    return true;
}

ZMapCalibration ReadMapCalibration(const ZIniFile &ini, ZMapFileFault *fault)
{
    constexpr int kLargest = std::numeric_limits<int>::max();
    ZStrictReader read(ini, fault);
    ZMapCalibration calibration;
    calibration.Caption = read.Text(kMisc, "Caption");
    calibration.FileName = read.Text(kGraphic, "FileName");
    // The picture is looked for in the map folder: a name with a folder part would reach out of it.
    if (calibration.FileName.contains(QLatin1Char('/')) || calibration.FileName.contains(QLatin1Char('\\'))
        || calibration.FileName == QStringLiteral(".") || calibration.FileName == QStringLiteral(".."))
        read.Fail(kGraphic, QStringLiteral("FileName"), calibration.FileName);
    // The size is read before the references because it limits their pixels. A Width of 800 allows
    // X from 0 to 800; without a Width the limit is the largest int.
    calibration.Width = read.Integer(kGraphic, "Width", 0, kLargest);
    calibration.Height = read.Integer(kGraphic, "Height", 0, kLargest);
    for (int i = 0; i < 2; ++i) {
        ZMapReference &reference = calibration.Reference[i];
        const QString section = ReferenceSection(i);
        reference.Latitude = read.Coordinate(section, "Latitude", true);
        reference.Longitude = read.Coordinate(section, "Longitude", false);
        // The cross-hair runs from the first to one past the last pixel of each axis.
        reference.X = read.Integer(section, "X", 0, calibration.Width > 0 ? calibration.Width : kLargest);
        reference.Y = read.Integer(section, "Y", 0, calibration.Height > 0 ? calibration.Height : kLargest);
    }
    return calibration;
}

void WriteMapCalibration(ZIniFile &ini, const ZMapCalibration &calibration)
{
    // Section and key names must stay the same as those ReadMapCalibration asks for, since a key
    // it does not find counts as missing and raises no fault.
    ini.WriteString(kMisc, QStringLiteral("Caption"), calibration.Caption);
    ini.WriteString(kGraphic, QStringLiteral("FileName"), calibration.FileName);
    ini.WriteInteger(kGraphic, QStringLiteral("Width"), calibration.Width);
    ini.WriteInteger(kGraphic, QStringLiteral("Height"), calibration.Height);
    for (int i = 0; i < 2; ++i) {
        const ZMapReference &reference = calibration.Reference[i];
        const QString section = ReferenceSection(i);
        ini.WriteString(section, QStringLiteral("Latitude"), reference.Latitude);
        ini.WriteString(section, QStringLiteral("Longitude"), reference.Longitude);
        ini.WriteInteger(section, QStringLiteral("X"), reference.X);
        ini.WriteInteger(section, QStringLiteral("Y"), reference.Y);
    }
}

QString MapFileSaveName(const QString &typed)
{
    // Both separators count: a name typed on the other system must not reach outside the folder.
    const qsizetype slash = std::max(typed.lastIndexOf(QLatin1Char('/')), typed.lastIndexOf(QLatin1Char('\\')));
    // Without a separator slash is -1 and the whole text is kept. "maps\Nord" becomes "Nord" and
    // then "Nord.omap", while "maps/" leaves nothing and gives the empty result.
    QString name = typed.mid(slash + 1).trimmed();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QString();
    if (!name.toLower().endsWith(QStringLiteral(".omap")))
        name += QStringLiteral(".omap");
    return name;
}

bool ComputeMapEdges(const ZMapCalibration &calibration, ZMapEdges &edges, int &textNumber)
{
    // The edges are written only at the very end, so a refusal leaves them untouched; textNumber
    // is set only on a refusal.
    if (calibration.Width <= 0 || calibration.Height <= 0) {
        textNumber = kMapNoPictureSizeText;
        return false;
    }
    const ZMapReference &r1 = calibration.Reference[0];
    const ZMapReference &r2 = calibration.Reference[1];
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    if (!ShiftedCoordinate(r1.Latitude, true, lat1) || !ShiftedCoordinate(r1.Longitude, false, lon1)
        || !ShiftedCoordinate(r2.Latitude, true, lat2) || !ShiftedCoordinate(r2.Longitude, false, lon2)) {
        textNumber = kMapReferenceMissingText;
        return false;
    }
    // Ordered by their values, not by their texts; with equal values the second counts as the
    // southern (western) one.
    const bool firstSouth = lat1 < lat2;
    const ZMapReference &south = firstSouth ? r1 : r2;
    const ZMapReference &north = firstSouth ? r2 : r1;
    const double latS = firstSouth ? lat1 : lat2;
    const double latN = firstSouth ? lat2 : lat1;
    const bool firstWest = lon1 < lon2;
    const ZMapReference &west = firstWest ? r1 : r2;
    const ZMapReference &east = firstWest ? r2 : r1;
    const double lonW = firstWest ? lon1 : lon2;
    const double lonE = firstWest ? lon2 : lon1;
    // Equal rows or columns would divide by zero below, and equal latitudes or longitudes would
    // give a map without extent.
    if (latS == latN || lonW == lonE || south.Y == north.Y || west.X == east.X) {
        textNumber = kMapReferencesInLineText;
        return false;
    }
    // Pixel differences in double: two positions far apart must not overflow an int.
    const double kLat = (latN - latS) / std::abs(double(north.Y) - double(south.Y));
    // Rows count downwards and latitude upwards, hence Height - south.Y as the distance to the
    // bottom. With latitude 50 at row 800, 53 at row 200 and a height of 1000, kLat is 3 / 600 =
    // 0.005, bottom 50 - 0.005 * 200 = 49 and top 49 + 5 = 54.
    const double bottom = latS - kLat * (double(calibration.Height) - south.Y);
    const double top = bottom + kLat * calibration.Height;
    const double kLon = (lonE - lonW) / (double(east.X) - double(west.X));
    // Columns run the same way as longitude, so no turning is needed. With longitude 10 at column
    // 100, 12 at column 500 and a width of 1000, kLon is 0.005, left 9.5, right 14.5 and perDegree
    // 1000 / 5 = 200.
    const double left = lonW - kLon * west.X;
    const double right = left + kLon * calibration.Width;
    const double perDegree = calibration.Width / std::abs(right - left);
    if (!std::isfinite(bottom) || !std::isfinite(top) || !std::isfinite(left) || !std::isfinite(right)) {
        textNumber = kMapReferencesInLineText;
        return false;
    }

    edges.MinLatitude = bottom;
    edges.MaxLatitude = top;
    edges.MinLongitude = left;
    edges.MaxLongitude = right;
    // A map a few pixels across a hundredth of a second would overflow the column.
    edges.PixPerDegree = !std::isfinite(perDegree) || perDegree >= std::numeric_limits<int>::max()
                             ? std::numeric_limits<int>::max()
                             : static_cast<int>(perDegree);
    return true;
}
