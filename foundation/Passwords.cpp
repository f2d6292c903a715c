/*
 * Turns a typed password into its stored form and checks one against it. Both directions pass
 * through NormalisedPassword first, so a change there would make existing hashes stop matching.
 * PasswordMatches picks the comparison by the stored text's prefix: bcrypt, or the older scrambled
 * form.
 */
#include "Passwords.h"

#include "Tools.h"

#include <crypt.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// bcrypt's work factor: a login takes a few hundredths of a second, a guess as long.
constexpr unsigned long kBcryptCost = 10;

bool IsBcrypt(const QString &stored)
{
    return stored.startsWith(QLatin1String("$2"));
}

// Compares without stopping at the first difference, so the time says nothing about the hash.
bool SameText(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString NormalisedPassword(const QString &password)
{
    return password.trimmed().toUpper();
}

QString HashPassword(const QString &password)
{
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$2b$", kBcryptCost, nullptr, 0, salt, sizeof salt))
        throw std::runtime_error("crypt_gensalt_rn failed");
    auto data = std::make_unique<crypt_data>();
    const QByteArray phrase = NormalisedPassword(password).toUtf8();
    const char *hash = crypt_rn(phrase.constData(), salt, data.get(), sizeof(crypt_data));
    // Failure shows either as a null pointer or as a text beginning with an asterisk.
    if (!hash || hash[0] == '*')
        throw std::runtime_error("crypt_rn failed");
    // The hash lies inside data, so it is copied before the block is zeroed.
    const QString result = QString::fromLatin1(hash);
    std::memset(data.get(), 0, sizeof(crypt_data));
    return result;
}

bool PasswordMatches(const QString &password, const QString &stored, bool *legacy)
{
    if (legacy)
        *legacy = false;
    if (stored.isEmpty())
        return false;
    if (!IsBcrypt(stored)) {
        const bool matches = SameText(ScramblePassword(NormalisedPassword(password), false).toLatin1(),
                                      stored.trimmed().toUpper().toLatin1());
        // Set only on a match, so a wrong password never prompts a replacement.
        if (legacy)
            *legacy = matches;
        return matches;
    }
    auto data = std::make_unique<crypt_data>();
    const QByteArray phrase = NormalisedPassword(password).toUtf8();
    // A bcrypt hash begins with its own prefix, cost and salt, so the stored text doubles as the
    // setting; hashes made with another cost still verify.
    const QByteArray setting = stored.toLatin1();
    const char *hash = crypt_rn(phrase.constData(), setting.constData(), data.get(), sizeof(crypt_data));
    const bool matches = hash && hash[0] != '*' && SameText(QByteArray(hash), setting);
    std::memset(data.get(), 0, sizeof(crypt_data));
    return matches;
}
