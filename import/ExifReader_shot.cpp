// The few EXIF values of the browser's file list: one open of the file, no formatting of the
// other tags, since a folder of thousands of pictures reads them row by row as they scroll in.
#include "ExifReader.h"

#include <exiv2/exiv2.hpp>

#include <QFile>

#include <cmath>

namespace {

double Number(const Exiv2::ExifData &data, const char *key)
{
    const auto it = data.findKey(Exiv2::ExifKey(key));
    if (it == data.end() || it->count() == 0)
        return 0;
    const Exiv2::TypeId type = it->typeId();
    if (type == Exiv2::unsignedRational || type == Exiv2::signedRational) {
        const Exiv2::Rational r = it->toRational(0);
        if (r.second == 0)
            return 0;
        return static_cast<double>(r.first) / r.second;
    }
    const double value = it->toFloat(0);
    return std::isfinite(value) ? value : 0;
}

QString Text(const Exiv2::ExifData &data, const char *key)
{
    const auto it = data.findKey(Exiv2::ExifKey(key));
    if (it == data.end())
        return QString();
    return QString::fromLatin1(it->toString().c_str()).trimmed();
}

bool ReadShotValues(Exiv2::Image::AutoPtr image, ZExifShotValues &values)
{
    if (!image.get())
        return false;
    image->readMetadata();
    values.PixelWidth = image->pixelWidth();
    values.PixelHeight = image->pixelHeight();
    const Exiv2::ExifData &data = image->exifData();
    if (data.empty())
        return true;
    for (const char *key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
        values.DateTime = Text(data, key);
        if (!values.DateTime.isEmpty())
            break;
    }
    values.FocalLength = Number(data, "Exif.Photo.FocalLength");
    values.FNumber = Number(data, "Exif.Photo.FNumber");
    values.ApertureValue = Number(data, "Exif.Photo.ApertureValue");
    values.ExposureTime = Number(data, "Exif.Photo.ExposureTime");
    values.ShutterSpeedValue = Number(data, "Exif.Photo.ShutterSpeedValue");
    return true;
}

} // namespace

bool ReadExifShotValues(const QString &fileName, ZExifShotValues &values)
{
    try {
        return ReadShotValues(Exiv2::ImageFactory::open(QFile::encodeName(fileName).toStdString()), values);
    } catch (const std::exception &) {
        // Exiv2 raises for files it cannot read; such a file simply has no values.
        return false;
    }
}

bool ReadExifShotValuesInMemory(QByteArrayView content, ZExifShotValues &values)
{
    if (content.isEmpty())
        return false;
    try {
        return ReadShotValues(Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(content.data()),
                                                        static_cast<long>(content.size())),
                              values);
    } catch (const std::exception &) {
        return false;
    }
}
