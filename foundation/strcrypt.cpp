/*
 * Turns byte strings into printable text and back. Scrambling XORs each byte with the high half of
 * a 16-bit running key, then packs the bytes into characters; unscrambling unpacks first and then
 * runs through the same keys. The key advances by the scrambled byte, which both directions have
 * at hand, so they stay in step when started from the same key.
 */
#include "strcrypt.h"

#include "Cp1252.h"

#include <algorithm>
#include <array>

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<uint8_t, 256> MakeAlphabetValues()
{
    // Zero-filled, so a character outside the alphabet reads like 'A'.
    std::array<uint8_t, 256> values{};
    for (int i = 0; i < 64; ++i)
        values[static_cast<uint8_t>(Alphabet[i])] = static_cast<uint8_t>(i);
    return values;
}

constexpr std::array<uint8_t, 256> AlphabetValues = MakeAlphabetValues();

uint16_t NextKey(uint16_t r, uint8_t scrambled)
{
    // Unsigned arithmetic wraps, and the cut to 16 bits gives the result modulo 65536: r 0x0100
    // with scrambled byte 0x40 leads to 0xC4B1.
    return static_cast<uint16_t>(uint32_t(ScrambleConstants::Addend)
                                 - (uint32_t(r) + scrambled) * ScrambleConstants::Multiplier);
}

} // namespace

QByteArray EncodeText(const QByteArray &text)
{
    QByteArray result;
    result.reserve((text.size() + 2) / 3 * 4);
    for (qsizetype pos = 0; pos < text.size(); pos += 3) {
        const qsizetype n = std::min<qsizetype>(3, text.size() - pos);
        uint32_t v = 0;
        // The first byte takes the lowest bits, unlike standard Base64, and n bytes give n + 1
        // characters without padding: a lone "A" (65) becomes "BB".
        for (qsizetype k = 0; k < n; ++k)
            v |= uint32_t(static_cast<uint8_t>(text[pos + k])) << (8 * k);
        for (qsizetype k = 0; k <= n; ++k)
            result.append(Alphabet[(v >> (6 * k)) & 63]);
    }
    return result;
}

QByteArray DecodeText(const QByteArray &encoded)
{
    // Written in place: the whole language file passes through here at every start, and an
    // append per byte was a good part of its load.
    const qsizetype size = encoded.size();
    const qsizetype tail = size % 4;
    // A tail of 2 or 3 characters yields 1 or 2 bytes, so 7 characters give 3 + 2 = 5. The buffer
    // starts uninitialized, so this size must match what the loops write.
    QByteArray result(size / 4 * 3 + (tail > 1 ? tail - 1 : 0), Qt::Uninitialized);
    const auto *in = reinterpret_cast<const uint8_t *>(encoded.constData());
    char *out = result.data();
    const qsizetype whole = size - tail;
    for (qsizetype pos = 0; pos < whole; pos += 4) {
        const uint32_t v = uint32_t(AlphabetValues[in[pos]]) | uint32_t(AlphabetValues[in[pos + 1]]) << 6
                           | uint32_t(AlphabetValues[in[pos + 2]]) << 12 | uint32_t(AlphabetValues[in[pos + 3]]) << 18;
        out[0] = static_cast<char>(v & 0xFF);
        out[1] = static_cast<char>((v >> 8) & 0xFF);
        out[2] = static_cast<char>((v >> 16) & 0xFF);
        out += 3;
    }
    uint32_t v = 0;
    for (qsizetype k = 0; k < tail; ++k)
        v |= uint32_t(AlphabetValues[in[whole + k]]) << (6 * k);
    // Without a tail the bound is -1, and the signed index keeps the loop from running.
    for (qsizetype k = 0; k < tail - 1; ++k)
        *out++ = static_cast<char>((v >> (8 * k)) & 0xFF);
    return result;
}

QByteArray ScrambleText(const QByteArray &text, uint16_t key)
{
    QByteArray scrambled(text.size(), Qt::Uninitialized);
    uint16_t r = key;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto y = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) ^ (r >> 8));
        scrambled[i] = static_cast<char>(y);
        r = NextKey(r, y);
    }
    return EncodeText(scrambled);
}

QByteArray UnscrambleText(const QByteArray &encoded, uint16_t key)
{
    QByteArray text = DecodeText(encoded);
    uint16_t r = key;
    char *bytes = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The scrambled byte is saved before it is overwritten, because the next key depends on
        // it.
        const auto y = static_cast<uint8_t>(bytes[i]);
        bytes[i] = static_cast<char>(y ^ (r >> 8));
        r = NextKey(r, y);
    }
    return text;
}

QByteArray ScrambleString(const QByteArray &text, uint16_t key)
{
    return ScrambleText(text, key);
}

QByteArray UnscrambleString(const QByteArray &encoded, uint16_t key)
{
    return UnscrambleText(encoded, key);
}

// The default "<invalid>" takes the same path: its nine characters decode to six bytes of noise.
QString ReadConnectValue(const QString &connectText, uint16_t key)
{
    // The scrambled text is pure alphabet, so the round trip through the ini reader's QString
    // is lossless; anything else decodes as 0 either way.
    return Cp1252ToString(UnscrambleString(StringToCp1252(connectText), key));
}
