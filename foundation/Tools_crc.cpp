#include "Tools.h"

#include "MessageBoxes.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Large CRC sizes are read piecewise, so a big setting does not allocate a big buffer.
constexpr qint64 ReadChunkSize = 64 * 1024;

constexpr double MetresPerDegree = 111120.0;
// acos and the conversion back to degrees leave whole distances a hair short
// (one degree comes out as 111119.99999998); truncation must not cost them a metre.
constexpr double TruncationSlack = 1e-6;

// Signed decimal degrees of a coordinate text: the shift of its hemisphere removed, south and
// west negative, 0 for no hemisphere or an empty text.
double SignedDegrees(const QString &text)
{
    if (text.isEmpty())
        return 0.0;
    const QChar hemisphere = text.size() >= 13 ? text.at(12) : QChar();
    double shift = 0.0;
    switch (hemisphere.unicode()) {
    case '0':
        return 0.0;
    case 'S':
    case 'N':
        shift = 90.0;
        break;
    case 'W':
    case 'E':
        shift = 180.0;
        break;
    default:
        ShowInternalError("A29476CCDF4248D286EA6648DC824180");
    }
    // Views, not copies: the radius search parses two texts a listed picture.
    const QStringView view(text);
    const double x = view.mid(0, 3).toInt() + view.mid(4, 2).toInt() / 60.0
                     + (view.mid(7, 4).toInt() / 100.0) / 3600.0;
    const bool negative = hemisphere == QLatin1Char('S') || hemisphere == QLatin1Char('W');
    const double magnitude = negative ? shift - x : x - shift;
    return negative ? -magnitude : magnitude;
}

uint32_t Crc32Continue(uint32_t crc, QByteArrayView data)
{
    // zlib's CRC is the same CRC-32, several bytes a step instead of one; it takes its length
    // as a 32-bit count, so a larger view goes in parts.
    const auto *bytes = reinterpret_cast<const Bytef *>(data.data());
    qsizetype left = data.size();
    uLong value = crc;
    while (left > 0) {
        const uInt part = static_cast<uInt>(std::min<qsizetype>(left, qsizetype(1) << 30));
        value = crc32(value, bytes, part);
        bytes += part;
        left -= part;
    }
    return static_cast<uint32_t>(value);
}

} // namespace

uint32_t Crc32(QByteArrayView data)
{
    return Crc32Continue(0, data);
}

bool FileCrc32(int kib, const QString &fileName, QString &crcText, QString &errorText)
{
    crcText.clear();
    errorText.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = file.errorString();
        return false;
    }
    qint64 remaining = qint64(std::max(kib, 1)) * 1024;
    QByteArray chunk(std::min(remaining, ReadChunkSize), Qt::Uninitialized);
    uint32_t crc = 0;
    // A read may deliver less than asked without being at the end, so keep reading until the
    // count is reached or the file says it has no more.
    while (remaining > 0) {
        const qint64 got = file.read(chunk.data(), std::min<qint64>(remaining, chunk.size()));
        if (got < 0) {
            errorText = file.errorString();
            return false;
        }
        if (got == 0)
            break;
        crc = Crc32Continue(crc, QByteArrayView(chunk.constData(), got));
        remaining -= got;
    }
    crcText = QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
    return true;
}

bool GetFileCrc32(int kib, const QString &fileName, QString &crcText, QString &errorText)
{
    return FileCrc32(kib, fileName, crcText, errorText);
}

int32_t CalcDistance(const QString &latitude1, const QString &longitude1,
                     const QString &latitude2, const QString &longitude2)
{
    if (latitude1 == latitude2 && longitude1 == longitude2)
        return 0;
    return CalcDistanceDegrees(SignedDegrees(latitude1), SignedDegrees(longitude1),
                               SignedDegrees(latitude2), SignedDegrees(longitude2));
}

int32_t CalcDistanceDegrees(double latitude1, double longitude1, double latitude2, double longitude2)
{
    constexpr double Radians = std::numbers::pi / 180.0;
    const double phi1 = latitude1 * Radians;
    const double phi2 = latitude2 * Radians;
    const double deltaLambda = (longitude2 - longitude1) * Radians;
    // Two distinct but very close points can round the cosine above 1, where acos has no value.
    const double cosine = std::clamp(std::sin(phi1) * std::sin(phi2)
                                         + std::cos(phi1) * std::cos(phi2) * std::cos(deltaLambda),
                                     -1.0, 1.0);
    const double metres = std::acos(cosine) / Radians * MetresPerDegree;
    return static_cast<int32_t>(metres + TruncationSlack);
}
