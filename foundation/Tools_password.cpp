/*
 * Turns a password into hexadecimal text of fixed width and back by XOR with a keystream. XOR with
 * the same byte undoes itself, so both directions use the one table from PasswordKeys(), and a
 * change to the generator makes stored texts unreadable. The text goes through Windows-1252 first,
 * which makes one character one byte. Only the length prefix tells the password from its filler
 * when reading back.
 */
#include "Tools.h"

#include "Cp1252.h"
#include "strcrypt.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace ScrambleConstants;

using KeyStream = std::array<uint8_t, PasswordLength>;

// The generator's state is single precision and every step stores back into it. The product
// s * multiplier needs at most 24 + 10 bits, so double holds it exactly and the keystream does
// not depend on whether the CPU computes in extended precision.
KeyStream MakeKeyStream()
{
    float s = PasswordGeneratorStart;
    double scale = 1.0;
    for (const char *c = PasswordSeed; *c != '\0'; ++c) {
        // Each character adds its code divided by a growing power of ten: a 65 in first place adds
        // 6.5, in second place 0.65.
        scale *= 10.0;
        s = static_cast<float>(double(s) + double(static_cast<uint8_t>(*c)) / scale);
    }
    s = static_cast<float>(double(s) - std::floor(double(s)));

    KeyStream keys{};
    for (uint8_t &key : keys) {
        const double product = double(s) * PasswordMultiplier;
        s = static_cast<float>(product - std::floor(product));
        // The state is a fraction, so 256 times it, cut to a whole number, is the key byte: 0.5
        // gives 128.
        key = static_cast<uint8_t>(std::trunc(double(s) * 256.0));
    }
    return keys;
}

const KeyStream &PasswordKeys()
{
    // Built at the first call and shared by the later ones.
    static const KeyStream keys = MakeKeyStream();
    return keys;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// The caller makes sure that pos + 1 is still inside the text.
int HexByte(const QByteArray &text, qsizetype pos)
{
    return HexDigit(text[pos]) * 16 + HexDigit(text[pos + 1]);
}

void AppendHexByte(QString &out, int value)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    out.append(QLatin1Char(Digits[(value >> 4) & 15]));
    out.append(QLatin1Char(Digits[value & 15]));
}

} // namespace

QString ScramblePassword(const QString &password, bool withLength)
{
    const QByteArray bytes = StringToCp1252(password);
    // The filler has to be long enough to complete even an empty password, since PasswordLength
    // bytes are read from the result.
    const QByteArray padded = (bytes + QByteArray(PasswordFiller)).left(PasswordLength);
    const KeyStream &keys = PasswordKeys();

    QString result;
    result.reserve(2 + 2 * PasswordLength);
    // Two digits are all the prefix has room for; anything from 30 up reads back as 30 anyway.
    if (withLength)
        AppendHexByte(result, static_cast<int>(std::min<qsizetype>(bytes.size(), 255)));
    for (int i = 0; i < PasswordLength; ++i)
        AppendHexByte(result, static_cast<uint8_t>(padded[i]) ^ keys[i]);
    return result;
}

QString UnscramblePassword(const QString &scrambled)
{
    const QByteArray text = scrambled.toLatin1();
    if (text.size() < 2)
        return QString();
    // A single digit left over is ignored: nine characters hold the prefix and three pairs, so a
    // prefix of "05" is cut to 3.
    const qsizetype pairs = std::min<qsizetype>((text.size() - 2) / 2, PasswordLength);
    const qsizetype length = std::min<qsizetype>(HexByte(text, 0), pairs);
    const KeyStream &keys = PasswordKeys();

    QByteArray bytes(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(HexByte(text, 2 + 2 * i) ^ keys[i]);
    return Cp1252ToString(bytes);
}

bool IsValidPassword(const QString &password)
{
    if (password.size() <= 4)
        return false;
    bool hasLetter = false;
    bool hasDigit = false;
    for (const QChar c : password) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            hasLetter = true;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            hasDigit = true;
        else
            return false;
    }
    return hasLetter && hasDigit;
}
