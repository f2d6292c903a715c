/*
 * Builds the text of a server connection file and writes it to disk with access for its owner
 * only. Writing checks the password's length, takes the finished line list, encodes it as
 * Windows-1252 with CRLF and sends the bytes through a POSIX descriptor; a failed open, mode
 * change, write or close ends in a std::runtime_error. The kind decides whether four server fields
 * or one connection string follow the header, and the wizard flag picks the comment language and
 * the trimming. Password and connection string are scrambled while the list is built, so the list
 * already carries them in stored form.
 */
#include "ConnectionFile.h"

#include "Cp1252.h"
#include "Language.h"
#include "Tools.h"
#include "strcrypt.h"

#include <QFile>
#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int kPasswordTooLongText = 9650;

struct ZKindLines
{
    const char *WizardKind;
    const char *WizardPurpose;
    const char *DialogKind;
    const char *DialogPurpose;
};

const ZKindLines &KindLines(ZConnectionKind kind)
{
    // The rows stand in the order of ZConnectionKind, because the enumerator's number is the
    // index: Ado is 2 and gets the third row. The index isn't range-checked, so a new kind needs
    // its row at the matching place.
    static const ZKindLines lines[] = {
        {"# Firebird-Connection file from Orvena", "# for a connection to a Firebird-Database",
         "# Firebird-Verbindungsdatei von Orvena", "# für eine Verbindung zu einer Firebird-Datenbank"},
        {"# MySQL-Connection file from Orvena", "# for a connection to a MySQL-Database",
         "# MySQL-Verbindungsdatei von Orvena", "# für eine Verbindung zu einer MySQL-Datenbank"},
        {"# SQL2000-Connection file from Orvena", "# for a connection to a SQL2000-Database",
         "# ADO-Verbindungsdatei von Orvena", "# für eine Verbindung zu einer ADO-Datenbank"},
        {"# Oracle-Connection file from Orvena", "# for a connection to a Oracle-Database via ADO",
         "# Oracle-Verbindungsdatei von Orvena", "# für eine Verbindung zu einer Oracle-Datenbank via ADO"},
    };
    return lines[static_cast<int>(kind)];
}

// The length check and the line builder both go through here, so the check measures the password
// as it will be stored: from the wizard " abc " counts as 3 characters, from a dialog as 5.
QString Value(const QString &text, bool trim)
{
    return trim ? text.trimmed() : text;
}

} // namespace

QString ConnectionFileExtension(ZConnectionKind kind)
{
    switch (kind) {
    case ZConnectionKind::Firebird: return QStringLiteral(".fbc");
    case ZConnectionKind::MySql: return QStringLiteral(".mysql");
    case ZConnectionKind::Ado: return QStringLiteral(".ado");
    case ZConnectionKind::Oracle: return QStringLiteral(".ora");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

bool HasServerFields(ZConnectionKind kind)
{
    return kind == ZConnectionKind::Firebird || kind == ZConnectionKind::MySql;
}

QStringList ConnectionFileLines(ZConnectionKind kind, bool fromWizard, const ZConnectionValues &values,
                                const QDateTime &createdAt)
{
    const ZKindLines &kindLines = KindLines(kind);
    const QLocale locale = QLocale::system();
    const QString stamp = locale.toString(createdAt.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(createdAt.time(), QLocale::LongFormat);
    QStringList lines;
    // The header is nine lines, ending with the section name. Four fields or one follow, then an
    // empty line, which gives 14 lines for the server kinds and 11 for the others.
    lines << QString::fromUtf8(fromWizard ? kindLines.WizardKind : kindLines.DialogKind)
          << QString::fromUtf8(fromWizard ? kindLines.WizardPurpose : kindLines.DialogPurpose) << QStringLiteral("#")
          << (fromWizard ? QStringLiteral("# This file holds the server's login: keep it private.")
                         : QStringLiteral("# Diese Datei enthält die Anmeldung am Server: bitte vertraulich behandeln."))
          << QStringLiteral("#") << (fromWizard ? QStringLiteral("# Created at: ") : QStringLiteral("# Erzeugt am: ")) + stamp
          << QStringLiteral("#") << QString() << QStringLiteral("[database]");
    if (HasServerFields(kind)) {
        lines << QStringLiteral("host     = ") + Value(values.Host, fromWizard)
              << QStringLiteral("database = ") + Value(values.Database, fromWizard)
              << QStringLiteral("user     = ") + Value(values.User, fromWizard)
              << QStringLiteral("password = ") + ScramblePassword(Value(values.Password, fromWizard), true);
    } else {
        const QByteArray scrambled =
            ScrambleString(StringToCp1252(Value(values.Connect, fromWizard)), ScrambleConstants::ConnectKey);
        lines << QStringLiteral("connect = ") + QString::fromLatin1(scrambled);
    }
    lines << QString();
    return lines;
}

void WriteConnectionFile(const QString &fileName, ZConnectionKind kind, bool fromWizard, const ZConnectionValues &values)
{
    // The scrambler holds a fixed number of characters; a longer password would be stored cut
    // and the file would never connect.
    if (HasServerFields(kind)
        && StringToCp1252(Value(values.Password, fromWizard)).size() > ScrambleConstants::PasswordLength)
        throw std::runtime_error(FormatLangText(kPasswordTooLongText, {ScrambleConstants::PasswordLength}).toStdString());
    const QStringList lines = ConnectionFileLines(kind, fromWizard, values);
    QByteArray content;
    for (const QString &line : lines)
        content += StringToCp1252(line) + "\r\n";

    const QByteArray path = QFile::encodeName(fileName);
    // The mode given here applies only when the file is created. O_TRUNC empties an existing file
    // at once, and O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // The system's reason of the first failure: the callers put it below their own sentence.
    int failure = fd >= 0 ? 0 : errno;
    if (fd >= 0) {
        // An existing file keeps its mode on open: narrow it before the credential goes in.
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
            failure = errno;
        qsizetype offset = 0;
        // One write may take fewer bytes than asked: with 300 bytes and a first result of 200, the
        // next round sends the remaining 100 from offset 200. A failed fchmod skips the loop
        // entirely.
        while (failure == 0 && offset < content.size()) {
            const ssize_t n = ::write(fd, content.constData() + offset, size_t(content.size() - offset));
            if (n < 0)
                failure = errno;
            else
                offset += n;
        }
        // The descriptor is closed after a failure too. Close can itself report a late write
        // error, which counts only if nothing failed before.
        if (::close(fd) != 0 && failure == 0)
            failure = errno;
    }
    if (failure != 0)
        throw std::runtime_error(std::strerror(failure));
}
