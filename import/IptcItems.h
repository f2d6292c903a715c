#pragma once
// The IPTC-IIM datasets the program reads from picture files, in the order the reader lists them:
// the EXIF panel, the EXIF browser and the IPTC import key on these names.
#include <array>

struct ZIPTCItem
{
    int RecordNo;
    int DataSetNo;
    const char *Key;         // the name in the Name=Value list
    const char *DisplayName;
};

constexpr int IPTCItemCount = 38;
extern const std::array<ZIPTCItem, IPTCItemCount> IPTCItemTable;
