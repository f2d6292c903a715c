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
    return QStringLiteral("Reference %1").arg(index + 1);
}

double ShiftedDegrees(const QString &text)
{
    ZCoordField field(nullptr, QStringLiteral("coordinate"), 0);
    if (!field.SetCoordText(text))
        return 0;
    return field.GetShiftedDegrees();
}

} // namespace

bool ZMapReference::IsSet() const
{
    return !Latitude.isEmpty() && Latitude != ZCoordField::EmptyText;
}

ZMapCalibration ReadMapCalibration(const ZIniFile &ini)
{
    ZMapCalibration calibration;
    calibration.Caption = ini.ReadString(kMisc, QStringLiteral("Caption"), QString());
    calibration.FileName = ini.ReadString(kGraphic, QStringLiteral("FileName"), QString());
    calibration.Width = ini.ReadInteger(kGraphic, QStringLiteral("Width"), 0);
    calibration.Height = ini.ReadInteger(kGraphic, QStringLiteral("Height"), 0);
    for (int i = 0; i < 2; ++i) {
        ZMapReference &reference = calibration.Reference[i];
        const QString section = ReferenceSection(i);
        reference.Latitude = ini.ReadString(section, QStringLiteral("Latitude"), ZCoordField::EmptyText);
        reference.Longitude = ini.ReadString(section, QStringLiteral("Longitude"), ZCoordField::EmptyText);
        reference.X = ini.ReadInteger(section, QStringLiteral("X"), 0);
        reference.Y = ini.ReadInteger(section, QStringLiteral("Y"), 0);
    }
    return calibration;
}

void WriteMapCalibration(ZIniFile &ini, const ZMapCalibration &calibration)
{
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
    QString name = typed.mid(slash + 1).trimmed();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QString();
    if (!name.toLower().endsWith(QStringLiteral(".omap")))
        name += QStringLiteral(".omap");
    return name;
}

bool ComputeMapEdges(const ZMapCalibration &calibration, ZMapEdges &edges, int &textNumber)
{
    if (calibration.Width <= 0 || calibration.Height <= 0) {
        textNumber = kMapNoPictureSizeText;
        return false;
    }
    const ZMapReference &r1 = calibration.Reference[0];
    const ZMapReference &r2 = calibration.Reference[1];
    auto set = [](const ZMapReference &r) {
        return r.IsSet() && !r.Longitude.isEmpty() && r.Longitude != ZCoordField::EmptyText;
    };
    if (!set(r1) || !set(r2)) {
        textNumber = kMapReferenceMissingText;
        return false;
    }
    // The fixed-width text sorts as its shifted value; with equal texts the second counts as
    // the southern (western) one.
    const bool firstSouth = r1.Latitude < r2.Latitude;
    const ZMapReference &south = firstSouth ? r1 : r2;
    const ZMapReference &north = firstSouth ? r2 : r1;
    const bool firstWest = r1.Longitude < r2.Longitude;
    const ZMapReference &west = firstWest ? r1 : r2;
    const ZMapReference &east = firstWest ? r2 : r1;

    const double latS = ShiftedDegrees(south.Latitude);
    const double latN = ShiftedDegrees(north.Latitude);
    const double lonW = ShiftedDegrees(west.Longitude);
    const double lonE = ShiftedDegrees(east.Longitude);
    if (latS == latN || lonW == lonE || south.Y == north.Y || west.X == east.X) {
        textNumber = kMapReferencesInLineText;
        return false;
    }
    const double kLat = (latN - latS) / std::abs(north.Y - south.Y);
    const double bottom = latS - kLat * (calibration.Height - south.Y);
    const double top = bottom + kLat * calibration.Height;
    const double kLon = (lonE - lonW) / (east.X - west.X);
    const double left = lonW - kLon * west.X;
    const double right = left + kLon * calibration.Width;
    const double perDegree = calibration.Width / std::abs(right - left);

    edges.MinLatitude = bottom;
    edges.MaxLatitude = top;
    edges.MinLongitude = left;
    edges.MaxLongitude = right;
    // A map a few pixels across a hundredth of a second would overflow the column.
    edges.PixPerDegree = perDegree >= std::numeric_limits<int>::max()
                             ? std::numeric_limits<int>::max()
                             : static_cast<int>(perDegree);
    return true;
}
