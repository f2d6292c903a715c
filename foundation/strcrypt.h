#pragma once
// Reversible scrambling that keeps texts of our own files out of plain sight: a 6-bit text
// encoding (three bytes to four printable characters) and a 16-bit running-key scrambler.
// Obfuscation, not cryptography. Texts are byte strings (Windows-1252).
#include <QByteArray>
#include <QString>
#include <cstdint>

// Every fixed value of the two scramblers lives here, the password scrambler's included.
// Writers and readers of existing files depend on them: a changed value makes every language
// file, connection file and stored password written before unreadable.
namespace ScrambleConstants {
// Running-key scrambler: r = Addend - (r + y) * Multiplier (mod 65536).
inline constexpr uint16_t Addend = 0x3A71;
inline constexpr uint16_t Multiplier = 0x6D2B;
// Key of the "connect" value of connection files, the same for writing and reading.
inline constexpr uint16_t ConnectKey = 0x5C1E;
// What ReadConnectValue is given when a section has no "connect" value.
inline constexpr char ConnectValueDefault[] = "<invalid>";

// Password scrambler: keystream generator and the filler that pads a password to 30 characters.
inline constexpr float PasswordGeneratorStart = 0.4142135f;
inline constexpr char PasswordSeed[] = "kontaktbild";
inline constexpr int PasswordMultiplier = 827;
inline constexpr char PasswordFiller[] = "7C3A91E05BD4F2866A1D9E47C0B35F28";
inline constexpr int PasswordLength = 30;
} // namespace ScrambleConstants

QByteArray EncodeText(const QByteArray &text);
// Characters outside the alphabet decode as 0; a lone last character yields no byte.
QByteArray DecodeText(const QByteArray &encoded);

QByteArray ScrambleText(const QByteArray &text, uint16_t key);
QByteArray UnscrambleText(const QByteArray &encoded, uint16_t key);
// The names the connection-file writers and the language-file reader call.
QByteArray ScrambleString(const QByteArray &text, uint16_t key);
QByteArray UnscrambleString(const QByteArray &encoded, uint16_t key);

// connectText is the value "connect" of a connection file's section as the ini reader gives
// it, or ScrambleConstants::ConnectValueDefault when the section has none. The result is the
// unscrambled Windows-1252 text; a missing value gives a meaningless text, never a failure.
QString ReadConnectValue(const QString &connectText, uint16_t key = ScrambleConstants::ConnectKey);
