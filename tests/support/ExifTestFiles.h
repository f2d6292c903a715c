#pragma once
// Picture files with metadata for the tests: a small real JPEG, its EXIF and IPTC blocks written
// through Exiv2 as a camera or a tool would have written them, and raw bytes in and out.
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <functional>
#include <string>

inline void WritePlainJpeg(const QString &path)
{
    ZBitmap bitmap(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bitmap.SetPixel(x, y, uint8_t(x * 30), uint8_t(y * 30), 128);
    SaveJpegFile(bitmap, path, 90);
}

inline void WriteExif(const QString &path, const std::function<void(Exiv2::ExifData &)> &fill)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    fill(image->exifData());
    image->writeMetadata();
}

inline void WriteJpegWithExif(const QString &path, const std::function<void(Exiv2::ExifData &)> &fill)
{
    WritePlainJpeg(path);
    WriteExif(path, fill);
}

// One IPTC dataset as raw bytes, repeated datasets as several calls.
inline void AddIptc(Exiv2::IptcData &data, int record, int dataset, const QByteArray &bytes)
{
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::string);
    value->read(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()), Exiv2::bigEndian);
    data.add(Exiv2::IptcKey(uint16_t(dataset), uint16_t(record)), value.get());
}

inline void WriteIptc(const QString &path, const std::function<void(Exiv2::IptcData &)> &fill)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    fill(image->iptcData());
    image->writeMetadata();
}

inline void SetBytes(Exiv2::ExifData &data, const char *key, Exiv2::TypeId type, const QByteArray &bytes)
{
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
    value->read(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()), Exiv2::littleEndian);
    data.add(Exiv2::ExifKey(key), value.get());
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

inline void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// "n n n ..." as Exiv2 reads the numbers of an array value.
inline std::string Numbers(const QList<int> &values)
{
    QStringList parts;
    for (int v : values)
        parts.append(QString::number(v));
    return parts.join(u' ').toStdString();
}
