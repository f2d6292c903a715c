/*
 * Builds a whole BMP file in memory, header fields first and then the rows from bottom to top, and
 * hands it to WriteImageFileAtomically. An error raised without a file name gets one on the way
 * out.
 */
#include "imaging/Codecs.h"
#include "imaging/CodecSupport.h"

#include <cstring>

namespace {

// Lowest byte first, whatever the machine's own order: 54 in 4 bytes becomes 36 00 00 00 in hex.
void PutLittle(QByteArray &bytes, qsizetype at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

} // namespace

QByteArray EncodeBmp(const ZBitmap &bitmap)
{
    if (bitmap.IsEmpty())
        throw EImageError(ZImageErrorKind::Write, QString(), QStringLiteral("BMP: the bitmap is empty"));
    // Rows are padded to whole 32-bit words and stored bottom-up; the format's size fields are
    // 32 bits, which the pixel cap keeps us far below.
    const qint64 rowBytes = (qint64(bitmap.Width()) * 3 + 3) & ~qint64(3);
    const qint64 imageBytes = rowBytes * bitmap.Height();
    constexpr int kHeaderBytes = 14 + 40;
    if (imageBytes + kHeaderBytes > qint64(UINT32_MAX))
        throw EImageError(ZImageErrorKind::TooLarge, QString(), QStringLiteral("BMP: the picture is too large"));
    // Zero-filled, so the header fields not set below, among them compression (0 for none), and
    // the row padding already have their values.
    QByteArray bytes(qsizetype(kHeaderBytes + imageBytes), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittle(bytes, 2, uint32_t(bytes.size()), 4);
    PutLittle(bytes, 10, kHeaderBytes, 4);
    PutLittle(bytes, 14, 40, 4);
    PutLittle(bytes, 18, uint32_t(bitmap.Width()), 4);
    PutLittle(bytes, 22, uint32_t(bitmap.Height()), 4);
    PutLittle(bytes, 26, 1, 2);  // planes
    PutLittle(bytes, 28, 24, 2); // bits per pixel
    PutLittle(bytes, 34, uint32_t(imageBytes), 4);
    PutLittle(bytes, 38, 2835, 4); // 72 dpi
    PutLittle(bytes, 42, 2835, 4);
    char *pixels = bytes.data() + kHeaderBytes;
    // At width 5 a row puts 15 bytes in a 16-byte slot; with 3 rows, row 0 goes to slot 2, the
    // last.
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(pixels + (bitmap.Height() - 1 - y) * rowBytes, bitmap.ScanLine(y), size_t(bitmap.RowBytes()));
    return bytes;
}

void SaveBmpFile(const ZBitmap &bitmap, const QString &fileName)
{
    try {
        WriteImageFileAtomically(fileName, EncodeBmp(bitmap));
    } catch (const EImageError &error) {
        // EncodeBmp has no file name to report; write errors carry theirs and pass unchanged.
        if (!error.FileName().isEmpty())
            throw;
        throw EImageError(error.Kind(), fileName, error.Reason());
    }
}
