/*
 * Converts between the program's values and the texts it stores, shows or searches: HTML,
 * keywords, sort keys, paths, date stamps, font texts, file names and dialog filters. The
 * functions keep no state of their own; results are returned or written to the caller's arguments.
 * Several belong in pairs that must change together: ParseDateStamp reads what DateStamp writes,
 * FontFromText reads what FontToText writes, and NormalizeKeyword cuts words where
 * IsKeywordSeparator says so.
 */
#include "Tools.h"

#include "Language.h"
#include "StringList.h"
#include "imaging/FormatRegistry.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QTime>

#include <algorithm>

namespace {

const QChar kSeparator = QLatin1Char('/');

// The width is a minimum: 7 in width 2 gives "07", but a longer number is not cut.
QString Digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The characters a keyword of the word index may hold; the accented capitals of Windows-1252
// fall back to their letters, everything else goes.
void AppendKeywordChar(QChar c, QString &word)
{
    // Expects upper-cased text, as small letters are dropped. A dropped character does not end the
    // word: "AB;CD" becomes "ABCD".
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/' || u == '_')
        word += c;
    else if (u >= 0x00C0 && u <= 0x00C6)
        word += QLatin1Char('A');
    else if (u == 0x00C7)
        word += QLatin1Char('C');
    else if (u >= 0x00C8 && u <= 0x00CB)
        word += QLatin1Char('E');
    else if ((u >= 0x00D2 && u <= 0x00D6) || u == 0x00D8)
        word += QLatin1Char('O');
    else if (u >= 0x00D9 && u <= 0x00DC)
        word += QLatin1Char('U');
    else if (u == 0x00DF)
        word += QLatin1String("SS");
}

bool IsAllDigits(const QString &text)
{
    // The test for empty is needed because all_of is true for an empty range. Only ASCII digits
    // pass, so a sign or blank that toInt() would accept is refused.
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The order is that of the styles array in FontToText and of the indexes used in FontFromText.
const char *const kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

} // namespace

QString HtmlEncode(const QString &text)
{
    QString encoded;
    encoded.reserve(text.size());
    // One pass over the source text, so the "&" of an inserted entity is not encoded again.
    for (const QChar c : text) {
        const char *entity = nullptr;
        switch (c.unicode()) {
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '|': entity = "&brvbar;"; break;
        case 0x00A7: entity = "&sect;"; break;
        case 0x00A9: entity = "&copy;"; break;
        case 0x00AB: entity = "&laquo;"; break;
        case 0x00B0: entity = "&deg;"; break;
        case 0x00B1: entity = "&plusmn;"; break;
        case 0x00BB: entity = "&raquo;"; break;
        case 0x00C0: entity = "&Agrave;"; break;
        case 0x00C4: entity = "&Auml;"; break;
        case 0x00D2: entity = "&Ograve;"; break;
        case 0x00D6: entity = "&Ouml;"; break;
        case 0x00D8: entity = "&Oslash;"; break;
        case 0x00D9: entity = "&Ugrave;"; break;
        case 0x00DC: entity = "&Uuml;"; break;
        case 0x00DF: entity = "&szlig;"; break;
        case 0x00E4: entity = "&auml;"; break;
        case 0x00F6: entity = "&ouml;"; break;
        case 0x00F8: entity = "&oslash;"; break;
        case 0x00FC: entity = "&uuml;"; break;
        default: break;
        }
        if (entity)
            encoded += QLatin1String(entity);
        else
            encoded += c;
    }
    return encoded;
}

bool IsKeywordSeparator(QChar c)
{
    // "/" and "_" are not listed, so "24/7" stays one word of the index.
    switch (c.unicode()) {
    case ' ': case '!': case '"': case '%': case '&': case '\'': case '(': case ')':
    case '+': case ',': case '-': case '.': case ':': case '=':
        return true;
    default:
        return false;
    }
}

void NormalizeKeyword(const QString &text, QStringList &words)
{
    const QString upper = text.toUpper().trimmed();
    QString word;
    // The length is measured after the reduction to index characters. "Köln-Süd am See" gives
    // KOLN, SUD and SEE; AM is too short.
    const auto flush = [&] {
        if (word.size() > 2)
            words.append(word);
        word.clear();
    };
    for (const QChar c : upper) {
        if (IsKeywordSeparator(c))
            flush();
        else
            AppendKeywordChar(c, word);
    }
    // The last word has no separator behind it and would be lost without this.
    flush();
}

// The umlauts spelt out, so "Müller" and "MUELLER" sort as one name.
QString ExpandUmlauts(const QString &text)
{
    // Upper-casing comes first, so the replacements below need to know only the capital forms.
    QString upper = text.toUpper();
    upper.replace(QChar(0x00C4), QLatin1String("AE"));
    upper.replace(QChar(0x00C5), QLatin1String("A"));
    upper.replace(QChar(0x00D6), QLatin1String("OE"));
    upper.replace(QChar(0x00DC), QLatin1String("UE"));
    upper.replace(QChar(0x00DF), QLatin1String("SS"));
    return upper;
}

int CompareUmlaut(const QString &a, const QString &b)
{
    // Compared by character code, not by the rules of a language. Names that differ only in case
    // or umlaut spelling count as equal.
    return QString::compare(ExpandUmlauts(a), ExpandUmlauts(b), Qt::CaseSensitive);
}

void ReplaceCharByText(QChar character, const QString &text, QString &string)
{
    string.replace(character, text);
}

QString ReplaceFileExt(const QString &fileName, const QString &newExtension)
{
    // Without a separator this is 0, and a missing dot is -1, which stays below it. In "a.b/c" the
    // dot at 1 lies before the name at 4, so the new extension is appended to the whole path.
    const qsizetype nameStart = fileName.lastIndexOf(kSeparator) + 1;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString withoutExtension = dot >= nameStart ? fileName.left(dot) : fileName;
    return withoutExtension + newExtension;
}

QString GetParentFolder(const QString &folder)
{
    QString path = folder;
    // Stops at one character, so the root is not chopped to an empty text.
    while (path.size() > 1 && path.endsWith(kSeparator))
        path.chop(1);
    if (path == kSeparator)
        return path;
    const qsizetype slash = path.lastIndexOf(kSeparator);
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString DateTimeStamp(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // An invalid QTime reports -1 for its parts, which must not get into the stamp; zeros are
    // written instead.
    const bool hasTime = date.isValid() && time.isValid();
    return DateStamp(date) + Digits(hasTime ? time.hour() : 0, 2) + Digits(hasTime ? time.minute() : 0, 2)
        + Digits(hasTime ? time.second() : 0, 2);
}

QString DateStamp(const QDate &date)
{
    if (!date.isValid())
        return QStringLiteral("00000000");
    return Digits(date.year(), 4) + Digits(date.month(), 2) + Digits(date.day(), 2);
}

QDate ParseDateStamp(const QString &text)
{
    const QString year = text.mid(0, 4);
    const QString month = text.mid(4, 2);
    const QString day = text.mid(6, 2);
    // The length is tested too, because "2024031" would pass the digit tests with the day "1".
    // Characters after the eighth are ignored, so the text of DateTimeStamp can be read as well.
    if (text.size() < 8 || !IsAllDigits(year) || !IsAllDigits(month) || !IsAllDigits(day))
        return QDate();
    // The stored "00000000" passes the digit tests and becomes a null date here, as it has no
    // valid month or day.
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    return date.isValid() ? date : QDate();
}

void SplitSeconds(int seconds, int &hours, int &minutes, int &remainingSeconds)
{
    // 3725 seconds give 1, 2 and 5. Division truncates toward zero, so a negative count gives
    // parts that are negative or 0.
    hours = seconds / 3600;
    minutes = (seconds % 3600) / 60;
    remainingSeconds = seconds % 60;
}

QString FontToText(const QFont &font, int32_t color)
{
    const bool styles[] = {font.bold(), font.italic(), font.underline(), font.strikeOut()};
    QStringList styleNames;
    for (int i = 0; i < 4; ++i)
        if (styles[i])
            styleNames.append(QLatin1String(kFontStyleNames[i]));
    return CommaTextFromList({QStringLiteral("Name=") + font.family(),
                              QStringLiteral("Size=") + QString::number(font.pointSize()),
                              QStringLiteral("Color=") + QString::number(color),
                              QStringLiteral("Style=") + styleNames.join(QLatin1Char(' '))});
}

void FontFromText(const QString &text, QFont &font, int32_t &color)
{
    // Stays empty when the text has no "Style" item, and then all four styles are switched off
    // below.
    QString style;
    for (const QString &item : ListFromCommaText(text)) {
        // The first "=" splits the item, so a value may contain further ones. Items without any
        // are skipped.
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = item.left(equals);
        const QString value = item.mid(equals + 1);
        bool ok = false;
        if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
            font.setFamily(value);
        } else if (name.compare(QLatin1String("Size"), Qt::CaseInsensitive) == 0) {
            const int size = value.toInt(&ok);
            if (ok && size > 0)
                font.setPointSize(size);
        } else if (name.compare(QLatin1String("Color"), Qt::CaseInsensitive) == 0) {
            const int32_t number = value.toInt(&ok);
            if (ok)
                color = number;
        } else if (name.compare(QLatin1String("Style"), Qt::CaseInsensitive) == 0) {
            style = value;
        }
    }
    // A plain search for each name, so the order and the characters between the names do not
    // matter, but their case does.
    font.setBold(style.contains(QLatin1String(kFontStyleNames[0])));
    font.setItalic(style.contains(QLatin1String(kFontStyleNames[1])));
    font.setUnderline(style.contains(QLatin1String(kFontStyleNames[2])));
    font.setStrikeOut(style.contains(QLatin1String(kFontStyleNames[3])));
}

QString BoolToDigit(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

QString RepeatChar(QChar character, int count)
{
    return count > 0 ? QString(count, character) : QString();
}

int32_t MinInt(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

uint8_t IntToSortDirection(int32_t stored)
{
    return stored == 1 ? 1 : 0;
}

QString ExpandNameTemplate(const ZNameTemplateValues &picture, const QString &nameTemplate)
{
    const QDate &date = picture.ShootingDate;
    const bool dated = date.isValid();
    QString expanded;
    expanded.reserve(nameTemplate.size());
    for (qsizetype i = 0; i < nameTemplate.size(); ++i) {
        const QChar c = nameTemplate.at(i);
        // A "%" at the very end gets a null character here, matches no macro and is kept.
        const QChar macro = i + 1 < nameTemplate.size() ? nameTemplate.at(i + 1) : QChar();
        if (c != QLatin1Char('%')) {
            expanded += c;
            continue;
        }
        switch (macro.unicode()) {
        case 'c': expanded += picture.RightsHolderText; break;
        case 'J': if (dated) expanded += Digits(date.year(), 4); break;
        // Two digits whatever the century: 2100 gives "00", not "100".
        case 'j': if (dated) expanded += Digits(date.year() % 100, 2); break;
        case 'm': if (dated) expanded += QString::number(date.month()); break;
        case 'M': if (dated) expanded += Digits(date.month(), 2); break;
        default:
            // Only the "%" is written; the character behind it is looked at again in the next
            // round. With the year 2005, "%%j" therefore gives "%05".
            expanded += c;
            continue;
        }
        ++i; // the macro letter is used up
    }
    return expanded;
}

QString BuildPictureFileFilter(const QList<ZReadableFormat> &formats)
{
    QStringList allMasks;
    QStringList entries;
    for (const ZReadableFormat &format : formats) {
        QStringList masks;
        for (const QString &extension : format.Extensions)
            masks.append(QStringLiteral("*.") + extension.toLower());
        // An extension that two formats share appears twice in the combined mask.
        allMasks += masks;
        const QString joined = masks.join(QLatin1Char(';'));
        // "Photo" with JPG and JPEG gives "Photo (*.jpg;*.jpeg)|*.jpg;*.jpeg": the part before the
        // bar is shown, the part behind it filters.
        entries.append(format.Description + QStringLiteral(" (") + joined + QStringLiteral(")|") + joined);
    }
    std::sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // The two general entries are put in front after the sort, so they stay first whatever the
    // descriptions are.
    QString filter = GetLangText(275) + QLatin1Char('|') + allMasks.join(QLatin1Char(';'))
        + QLatin1Char('|') + GetLangText(788) + QStringLiteral("|*.*");
    for (const QString &entry : entries)
        filter += QLatin1Char('|') + entry;
    return filter;
}

QString BuildPictureFileFilter()
{
    QList<ZReadableFormat> formats;
    // Empty parts are skipped, as a stray ";" in the extension list would otherwise add the mask
    // "*.".
    for (const ZImageFormat &format : ImageFormats())
        formats.append({format.FullName, format.Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)});
    return BuildPictureFileFilter(formats);
}
