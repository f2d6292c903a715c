// The coordinate kind: shifted degrees as sortable text, and the conversions around it.
#include "MessageBoxes.h"
#include "fields/FieldSupport.h"
#include "fields/Fields.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace FieldSupport;

namespace {

// Length of one degree along a meridian, or of a degree of longitude at the equator.
constexpr double kMetresPerDegree = 111120.0;
// A longitude's degree shrinks toward the poles; this far it is still a tenth of one at the equator.
constexpr int kMaxCosineLatitude = 84;
constexpr double kMaxMovedLatitude = 84.0;
constexpr int64_t kHundredthsPerDegree = 360000;

QChar HemisphereLetter(int hemisphere, const char *errorId)
{
    // Indexed by the hemisphere constant, so the letters must stay in the order none, south,
    // north, west, east. AsDisplayText has a parallel table.
    static const char kLetters[] = "0SNWE";
    if (hemisphere < hsNone || hemisphere > hsEast)
        ShowInternalError(errorId);
    return QLatin1Char(kLetters[hemisphere]);
}

// Shifted degrees from a magnitude on its hemisphere, and back.
double Shift(double magnitude, int hemisphere)
{
    // South and west count down from the zero line, north and east count up, so plain text order
    // runs south to north and west to east: 10 S is 80, 10 N is 100, 10 W is 170 and 10 E is 190.
    switch (hemisphere) {
    case hsSouth: return 90.0 - magnitude;
    case hsNorth: return 90.0 + magnitude;
    case hsWest: return 180.0 - magnitude;
    case hsEast: return 180.0 + magnitude;
    default: return magnitude;
    }
}

double Unshift(double shifted, int hemisphere)
{
    switch (hemisphere) {
    case hsSouth: return 90.0 - shifted;
    case hsNorth: return shifted - 90.0;
    case hsWest: return 180.0 - shifted;
    case hsEast: return shifted - 180.0;
    default: return 0.0;
    }
}

// Accepts ASCII digits only. The range must lie inside the text, which is why IsCoordText tests
// the length first.
bool IsDigits(const QString &text, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// ---- storage and the field protocol ----

QString ZCoordField::AsString() const
{
    return FValue;
}

QString ZCoordField::AsCopyText() const
{
    return FValue;
}

QString ZCoordField::AsStorageText() const
{
    // Null has a text of its own because the column is declared not null; LoadStorageText turns
    // that text back into null.
    return FIsNull ? EmptyText : FValue;
}

QVariant ZCoordField::AsVariant() const
{
    return FIsNull ? QVariant() : QVariant(FValue);
}

QString ZCoordField::AsDisplayText() const
{
    if (FIsNull)
        return QString();
    static const char kLetters[] = "?SNWE";
    const int hemisphere = GetHemisphere();
    Parts parts;
    // Shows the magnitude, not the stored shifted digits: 080:00:0000:S appears as 10 degrees
    // south.
    SplitDegrees(GetDecimalDegrees(), parts);
    const QString seconds = FormatScaled(parts.Hundredths, 2, UserLocale().decimalPoint().at(0));
    return QStringLiteral("%1 %2\u00B0 %3' %4\"")
        .arg(QLatin1Char(kLetters[hemisphere]))
        .arg(parts.Degrees)
        .arg(parts.Minutes)
        .arg(seconds);
}

// The form is three digits of shifted degrees, two of minutes, four of hundredths of a second and
// the hemisphere letter. 10 degrees 30' 15.25" north is 100:30:1525:N.
bool ZCoordField::IsCoordText(const QString &text)
{
    if (text.size() != 13 || text.at(3) != QLatin1Char(':') || text.at(6) != QLatin1Char(':')
        || text.at(11) != QLatin1Char(':') || !IsDigits(text, 0, 3) || !IsDigits(text, 4, 2) || !IsDigits(text, 7, 4))
        return false;
    const int64_t degrees = text.left(3).toInt();
    const int64_t minutes = text.mid(4, 2).toInt();
    const int64_t hundredths = text.mid(7, 4).toInt();
    if (minutes >= 60 || hundredths >= 6000)
        return false;
    // Compared as whole hundredths of a second, so the limits are exact: 100:30:1525 gives
    // 36181525, between 32400000 (90 degrees) and 64800000 (180), hence valid with N. The zero
    // line itself is valid with either letter of its pair.
    const int64_t total = (degrees * 60 + minutes) * 6000 + hundredths;
    const int64_t h90 = 90 * kHundredthsPerDegree;
    switch (text.at(12).unicode()) {
    case u'0': return total == 0;
    case u'S': return total <= h90;
    case u'N': return total >= h90 && total <= 2 * h90;
    case u'W': return total <= 2 * h90;
    case u'E': return total >= 2 * h90 && total <= 4 * h90;
    default: return false;
    }
}

bool ZCoordField::SetCoordText(const QString &text)
{
    if (!IsCoordText(text))
        return false;
    // The change notifications are sent only when the text differs; a malformed text has already
    // been turned away with the field as it was.
    if (text != FValue) {
        BeginChange();
        FValue = text;
        FIsNull = false;
        EndChange();
    }
    return true;
}

void ZCoordField::SetAsString(const QString &value)
{
    if (!SetCoordText(value))
        throw EConvertError(QStringLiteral("'%1' is not a valid coordinate").arg(value));
}

void ZCoordField::SetAsVariant(const QVariant &value)
{
    if (!IsNullVariant(value)) {
        SetAsString(value.toString());
        return;
    }
    // A field never set holds the empty text: already the zero value, so no change.
    if (FValue != EmptyText && !(FIsNull && FValue.isEmpty())) {
        BeginChange();
        FValue = EmptyText;
        EndChange();
    } else {
        Changing(); // a field never set takes the empty text here
    }
    // Also covers the branch without a change, where the value may still be an empty string.
    FValue = EmptyText;
    FIsNull = true;
}

void ZCoordField::AddFieldDef(ZFieldDefs &defs) const
{
    defs.append({ColumnName(), ZFieldDefType::String, 13});
}

void ZCoordField::LoadStorageText(const QString &text)
{
    Changing();
    FValue = text.isEmpty() ? EmptyText : text;
    FIsNull = FValue == EmptyText;
    Loaded();
}

QString ZCoordField::GetColumnDdl(uint8_t dialect) const
{
    return ColumnDdl(dialect, VarcharType(dialect, 13), QStringLiteral("default '%1' not null").arg(EmptyText));
}

// ---- reading the parts ----

int ZCoordField::GetHemisphere() const
{
    if (FIsNull)
        return hsNone;
    // A text of the wrong length is mapped to a character no case knows, so it ends in the same
    // internal error as an unknown letter.
    switch (FValue.size() == 13 ? FValue.at(12).unicode() : u'\0') {
    case u'0': return hsNone;
    case u'S': return hsSouth;
    case u'N': return hsNorth;
    case u'W': return hsWest;
    case u'E': return hsEast;
    default: ShowInternalError("39AACA17819C41EEB515AAE4886C317B");
    }
}

double ZCoordField::GetDecimalDegrees() const
{
    const int hemisphere = GetHemisphere();
    if (hemisphere == hsNone)
        return 0.0;
    // 100:30:1525 becomes 100 + 30/60 + 15.25/3600 = 100.504236, and for N Unshift leaves
    // 10.504236. The result is a magnitude without sign; the side is told by GetHemisphere alone.
    const double shifted = TextToInt(FValue.left(3)) + TextToInt(FValue.mid(4, 2)) / 60.0
                           + (TextToInt(FValue.mid(7, 4)) / 100.0) / 3600.0;
    return Unshift(shifted, hemisphere);
}

int ZCoordField::GetDegrees() const
{
    if (FIsNull)
        return 0;
    Parts parts;
    // The stored digits cannot be used directly, since south and west hold the complement:
    // 079:30:0000:S is 10 degrees 30', not 79. GetMinutes and GetSeconds split again for the same
    // reason.
    SplitDegrees(GetDecimalDegrees(), parts);
    return parts.Degrees;
}

int ZCoordField::GetMinutes() const
{
    if (FIsNull)
        return 0;
    Parts parts;
    SplitDegrees(GetDecimalDegrees(), parts);
    return parts.Minutes;
}

double ZCoordField::GetSeconds() const
{
    if (FIsNull)
        return 0.0;
    Parts parts;
    SplitDegrees(GetDecimalDegrees(), parts);
    return parts.Hundredths / 100.0;
}

double ZCoordField::GetShiftedDegrees() const
{
    return Shift(DmsToDegrees(GetDegrees(), GetMinutes(), GetSeconds()), GetHemisphere());
}

// ---- setting the parts ----

void ZCoordField::Rebuild(int degrees, int minutes, int hemisphere, double seconds)
{
    // Built before BeginChange, so an invalid hemisphere is reported before a change is opened.
    const QString text = BuildCoordText(degrees, minutes, hemisphere, seconds);
    BeginChange();
    FValue = text;
    FIsNull = false;
    EndChange();
}

// Keeps the magnitude and mirrors the digits: 080:00:0000:S set to north becomes 100:00:0000:N.
// Setting no hemisphere discards degrees, minutes and seconds.
void ZCoordField::SetHemisphere(int hemisphere)
{
    if (hemisphere != GetHemisphere())
        Rebuild(GetDegrees(), GetMinutes(), hemisphere, GetSeconds());
}

void ZCoordField::SetDegrees(int degrees)
{
    if (degrees != GetDegrees())
        Rebuild(degrees, GetMinutes(), GetHemisphere(), GetSeconds());
}

void ZCoordField::SetMinutes(int minutes)
{
    if (minutes != GetMinutes())
        Rebuild(GetDegrees(), minutes, GetHemisphere(), GetSeconds());
}

void ZCoordField::SetSeconds(double seconds)
{
    // An exact comparison works for values from DegreesToDms, because both sides are then whole
    // hundredths divided by 100.0.
    if (seconds != GetSeconds())
        Rebuild(GetDegrees(), GetMinutes(), GetHemisphere(), seconds);
}

void ZCoordField::SetDms(int degrees, int minutes, int hemisphere, double seconds)
{
    // The hemisphere has to come first: while there is none, BuildCoordText returns the empty text
    // whatever the parts, and the degrees would be lost. Each setter that finds a difference makes
    // a change of its own.
    SetHemisphere(hemisphere);
    SetDegrees(degrees);
    SetMinutes(minutes);
    SetSeconds(seconds);
}

void ZCoordField::SetShiftedLatitude(double shifted)
{
    // 79.5 becomes 10.5 south and 100.5 becomes 10.5 north; exactly 90 counts as north. Values
    // outside 0 to 180 end at the nearer pole.
    const bool north = shifted >= 90.0;
    SetMagnitude(std::clamp(north ? shifted - 90.0 : 90.0 - shifted, 0.0, 90.0), north ? hsNorth : hsSouth);
}

void ZCoordField::SetShiftedLongitude(double shifted)
{
    // Exactly 180 is the zero meridian and counts as east; 170 becomes 10 west.
    const bool east = shifted >= 180.0;
    SetMagnitude(std::clamp(east ? shifted - 180.0 : 180.0 - shifted, 0.0, 180.0), east ? hsEast : hsWest);
}

void ZCoordField::SetMagnitude(double magnitude, int hemisphere)
{
    int degrees = 0, minutes = 0;
    double seconds = 0.0;
    DegreesToDms(magnitude, degrees, minutes, seconds);
    SetDms(degrees, minutes, hemisphere, seconds);
}

void ZCoordField::MoveByMetres(double metres, int latitudeDegrees)
{
    int hemisphere = GetHemisphere();
    if (hemisphere == hsNone)
        return;
    // The cosine is of radians, and a pole would make a longitude's degree zero metres long.
    const int latitude = std::clamp(latitudeDegrees, -kMaxCosineLatitude, kMaxCosineLatitude);
    const double cosine = std::cos(latitude * std::numbers::pi / 180.0);
    // Positive metres enlarge the magnitude, so they lead away from the zero line on either side.
    // 11112 metres are 0.1 degree at latitude 0 and 0.2 at latitude 60. The cosine is applied to
    // latitudes too, so there a latitudeDegrees of 0 gives the unscaled step.
    double c = GetDecimalDegrees() + metres / (cosine * kMetresPerDegree);
    double magnitude = 0.0;
    switch (hemisphere) {
    case hsNorth:
    case hsSouth:
        // A negative result has crossed the equator: 0.05 north moved by -0.1 degree is 0.05
        // south.
        if (c < 0)
            hemisphere = hemisphere == hsNorth ? hsSouth : hsNorth;
        magnitude = std::min(std::fabs(c), kMaxMovedLatitude);
        break;
    default:
        if (c < 0) {
            hemisphere = hemisphere == hsEast ? hsWest : hsEast;
        } else if (c > 180.0) {
            hemisphere = hemisphere == hsEast ? hsWest : hsEast;
            // Past the 180th meridian the count runs back on the other side: 180.05 east is 179.95
            // west.
            c = 360.0 - c;
        }
        magnitude = std::min(std::fabs(c), 180.0);
        break;
    }
    // Hemisphere before the parts, for the same reason as in SetDms.
    SetHemisphere(hemisphere);
    int degrees = 0, minutes = 0;
    double seconds = 0.0;
    DegreesToDms(magnitude, degrees, minutes, seconds);
    SetDegrees(degrees);
    SetMinutes(minutes);
    SetSeconds(seconds);
}

// ---- conversions ----

double ZCoordField::DmsToDegrees(double degrees, double minutes, double seconds)
{
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

void ZCoordField::SplitDegrees(double x, Parts &parts)
{
    const double magnitude = std::fabs(x);
    const double whole = std::trunc(magnitude);
    // Minutes to five decimals, then the seconds of their fraction to hundredths; both steps
    // in integers after the first product, so the digits do not depend on the processor.
    int64_t minutes5 = 0;
    if (!ScaleExact((magnitude - whole) * 60.0, 5, Rounding::HalfAwayFromZero, minutes5))
        minutes5 = 0;
    int64_t minutes = minutes5 / 100000;
    // Hundred-thousandths of a minute times 6 / 100 are hundredths of a second, and 50 rounds to
    // the nearest. For 10.504236, minutes5 is 3025416, so 30 minutes remain and 25416 gives 1525,
    // which is 15.25 seconds.
    int64_t hundredths = ((minutes5 % 100000) * 6 + 50) / 100;
    int64_t degrees = static_cast<int64_t>(whole);
    // Rounding up to a full minute or degree carries over.
    if (hundredths >= 6000) {
        hundredths -= 6000;
        ++minutes;
    }
    // Tested after the seconds, whose carry can fill the minute: a minutes5 of 5999999 gives 59
    // minutes and 6000 hundredths, which ends as the next full degree.
    if (minutes >= 60) {
        minutes -= 60;
        ++degrees;
    }
    // The sign goes on every part, so that -0.5 keeps it in the minutes although its degrees are
    // 0.
    const int sign = x < 0 ? -1 : 1;
    parts.Degrees = sign * static_cast<int>(degrees);
    parts.Minutes = sign * static_cast<int>(minutes);
    parts.Hundredths = sign * static_cast<int>(hundredths);
}

void ZCoordField::DegreesToDms(double x, int &degrees, int &minutes, double &seconds)
{
    Parts parts;
    SplitDegrees(x, parts);
    degrees = parts.Degrees;
    minutes = parts.Minutes;
    seconds = parts.Hundredths / 100.0;
}

QString ZCoordField::BuildCoordText(int degrees, int minutes, int hemisphere, double seconds)
{
    const QChar letter = HemisphereLetter(hemisphere, "FDA4958F20894111A39CB198C5D1497B");
    if (hemisphere == hsNone)
        return EmptyText;
    // Parts are set one after the other, so 90 degrees may meet the minutes of the value
    // before; the magnitude stays inside the hemisphere, or the text would lose its form.
    const double maximum = (hemisphere == hsSouth || hemisphere == hsNorth) ? 90.0 : 180.0;
    // Negative sums are raised to zero, since direction is expressed by the hemisphere only.
    const double magnitude = std::clamp(DmsToDegrees(degrees, minutes, seconds), 0.0, maximum);
    Parts parts;
    SplitDegrees(Shift(magnitude, hemisphere), parts);
    // The fixed widths with leading zeros keep the text at 13 characters and let it sort like the
    // number: 10 degrees 30' south is shifted to 79.5 and written 079:30:0000:S.
    return QString::asprintf("%.3d:%.2d:%.4d:", parts.Degrees, parts.Minutes, parts.Hundredths) + letter;
}
