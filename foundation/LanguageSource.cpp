#include "LanguageSource.h"

#include <QStringDecoder>

#include "Cp1252.h"
#include "StringList.h"
#include "strcrypt.h"

namespace {

uint16_t LineKey(qsizetype index)
{
    return static_cast<uint16_t>(index & 0xFFFF);
}

QString LineError(qsizetype index, const QString &message)
{
    return QStringLiteral("line %1: %2").arg(index + 1).arg(message);
}

// The first character that Windows-1252 cannot hold, as "U+XXXX at column N"; empty when none.
QString UnmappableCharacter(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        const uint cp = codePoints.at(i);
        bool mapped = false;
        if (cp <= 0xFFFF) {
            const QString one(QChar(static_cast<char16_t>(cp)));
            mapped = Cp1252ToString(StringToCp1252(one)) == one;
        }
        if (!mapped)
            return QStringLiteral("U+%1 at column %2")
                .arg(QString::number(cp, 16).toUpper().rightJustified(4, QLatin1Char('0')))
                .arg(i + 1);
    }
    return QString();
}

} // namespace

QList<QByteArray> LanguageFileLines(const QByteArray &file)
{
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

QString DescrambleLanguageLine(const QByteArray &line, qsizetype index)
{
    return Cp1252ToString(UnscrambleString(line, LineKey(index)));
}

bool BuildLanguageFile(const QByteArray &source, QByteArray &lng, QString &error)
{
    lng.clear();
    error.clear();
    if (source.isEmpty())
        return true;
    QList<QByteArray> lines = source.split('\n');
    if (!lines.last().isEmpty()) {
        // The dump ends every line with a line feed; and a line appended to such a file would
        // run on in the same line.
        error = LineError(lines.size() - 1, QStringLiteral("no line feed at the end of the last line"));
        return false;
    }
    lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &bytes = lines.at(i);
        if (bytes.contains('\r')) {
            error = LineError(i, QStringLiteral("carriage return; the source has LF line ends"));
            return false;
        }
        // An initial byte-order mark stays a character, so it is refused below like any other
        // character without a Windows-1252 code instead of vanishing from the dump. Stateless,
        // so a sequence cut off at the end of the line is an error and not kept for later.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
        const QString text = decoder(bytes);
        if (decoder.hasError()) {
            error = LineError(i, QStringLiteral("not valid UTF-8"));
            return false;
        }
        const QString unmappable = UnmappableCharacter(text);
        if (!unmappable.isEmpty()) {
            error = LineError(i, QStringLiteral("character %1 has no Windows-1252 code").arg(unmappable));
            return false;
        }
        const qsizetype fields = ListFromCommaText(text).size();
        if (fields != 3) {
            error = LineError(i, QStringLiteral("%1 fields instead of the three context,item,text: %2")
                                     .arg(fields)
                                     .arg(text));
            return false;
        }
        lng += ScrambleString(StringToCp1252(text), LineKey(i));
        lng += "\r\n";
    }
    return true;
}

QByteArray DumpLanguageFile(const QByteArray &lng)
{
    QByteArray source;
    const QList<QByteArray> lines = LanguageFileLines(lng);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        source += DescrambleLanguageLine(lines.at(i), i).toUtf8();
        source += '\n';
    }
    return source;
}
