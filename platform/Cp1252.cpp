#include "Cp1252.h"

#include <cstdint>
#include <cstring>

namespace {

// 0x80..0x9F; 0 marks the five unassigned bytes, which map to the same C1 code point.
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

char16_t decode(unsigned char b)
{
    if (b < 0x80 || b >= 0xA0)
        return b;
    const char16_t c = kHigh[b - 0x80];
    return c ? c : b;
}

} // namespace

QString Cp1252ToString(const QByteArray &bytes)
{
    // Windows-1252 is Latin-1 but for 0x80..0x9F: Qt widens Latin-1 in whole vectors, and only
    // those few bytes are looked up afterwards. The whole language file comes through here.
    QString out = QString::fromLatin1(bytes);
    const char *in = bytes.constData();
    const qsizetype size = bytes.size();
    QChar *d = nullptr;
    for (qsizetype i = 0; i < size;) {
        // Eight plain ASCII bytes at a time are passed over.
        if (i + 8 <= size) {
            uint64_t word;
            std::memcpy(&word, in + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(in[i]);
        if (b >= 0x80 && b < 0xA0) {
            if (!d)
                d = out.data();
            d[i] = QChar(decode(b));
        }
        ++i;
    }
    return out;
}

QByteArray StringToCp1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i) {
            if (kHigh[i] == u || (kHigh[i] == 0 && u == 0x80 + i)) {
                b = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.append(b);
    }
    return out;
}
