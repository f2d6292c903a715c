#include "ByteSize.h"

#include "Format.h"

QString FormatByteSize(int64_t bytes)
{
    constexpr int64_t kKiB = 1024;
    constexpr int64_t kMiB = kKiB * 1024;
    constexpr int64_t kGiB = kMiB * 1024;
    if (bytes <= 0)
        return FormatText(QStringLiteral("%.0n KB"), {0.0});
    // 1023.96 KiB would round to "1.024 KB"; from there on it is megabytes, likewise below GiB.
    if (bytes <= kMiB - kKiB)
        return FormatText(QStringLiteral("%.0n KB"), {double((bytes + kKiB - 1) / kKiB)});
    if (bytes < kGiB - kMiB / 20)
        return FormatText(QStringLiteral("%.1n MB"), {double(bytes) / double(kMiB)});
    return FormatText(QStringLiteral("%.1n GB"), {double(bytes) / double(kGiB)});
}
