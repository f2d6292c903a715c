#pragma once
// Sizes in bytes as the program shows them.
#include <QString>

#include <cstdint>

// A size in bytes as every list, panel and status bar shows it, so one file reads the same
// everywhere: "0 KB"; below 1 MiB whole kilobytes rounded up ("1 KB" for a byte); from there
// megabytes, from 1 GiB gigabytes, with one decimal, rounded ("1,6 MB").
QString FormatByteSize(int64_t bytes);
