/*
 * Turns the data of a picture and the export options into a file name, and joins it to the main or
 * preview folder. BuildExportPath asks ExportFileName, which takes the base name from
 * ExportBaseName, applies the case, adds prefix, suffix and ending and keeps the whole within the
 * byte limit. User text and macro values pass through CleanPathSegment on the way, so a separator
 * in them cannot open another folder. PathLiesInFolder then checks the joined path once more. The
 * functions keep no state between calls.
 */
#include "export/ExportNames.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>

namespace {

// Windows refuses names that end in a blank or a dot.
void TrimSegmentEnds(QString &text)
{
    // Blanks and dots may be mixed, so " ..a. " gives "a"; a text of nothing else ends with begin
    // equal to end and becomes empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == QLatin1Char(' ') || text[begin] == QLatin1Char('.')))
        ++begin;
    while (end > begin && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('.')))
        --end;
    text = text.mid(begin, end - begin);
}

qsizetype Utf8Size(const QString &text)
{
    return text.toUtf8().size();
}

// The last character boundary at or before the UTF-16 position.
qsizetype BoundaryAtOrBefore(const QString &text, qsizetype position)
{
    if (position >= text.size())
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    if (finder.isAtBoundary())
        return position;
    // Without an earlier boundary the finder returns -1, which counts as the start of the text.
    const qsizetype before = finder.toPreviousBoundary();
    return before < 0 ? 0 : before;
}

} // namespace

QString CutToUtf8Bytes(const QString &text, int bytes)
{
    if (Utf8Size(text) <= bytes)
        return text;
    // The UTF-16 position where the byte budget runs out, then back to a character boundary.
    qsizetype used = 0;
    // Example with a budget of 5 bytes: "aé€" needs 1 + 2 + 3, so the loop stops before the third
    // character with at = 2 and "aé" remains.
    qsizetype at = 0;
    while (at < text.size()) {
        // A surrogate pair is one character of 4 bytes; its halves counted singly would come to 3
        // bytes each.
        const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : char32_t(text[at].unicode());
        const int size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (used + size > bytes)
            break;
        used += size;
        at += pair ? 2 : 1;
    }
    // The budget can run out between a letter and its combining accent; stepping back then drops
    // the letter as well.
    return text.left(BoundaryAtOrBefore(text, at));
}

// For example " a/b..jpg. " becomes "a_b.jpg": the slash is replaced, the second dot skipped and
// both ends trimmed.
QString CleanPathSegment(const QString &value, int limit)
{
    QString clean;
    clean.reserve(value.size());
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            continue;
        static const QString refused = QStringLiteral("/\\:*?\"<>|");
        // The dot test below looks at the cleaned text, not at the input, so two dots with a
        // control character between them also shrink to one.
        if (refused.contains(c))
            clean += QLatin1Char('_');
        else if (c == QLatin1Char('.') && clean.endsWith(QLatin1Char('.')))
            continue;
        else
            clean += c;
    }
    TrimSegmentEnds(clean);
    // The limit counts UTF-16 units and kExportNameBytes counts bytes, so both are tested. The cut
    // may leave a blank or dot at the new end, hence the second trim.
    if (clean.size() > limit || Utf8Size(clean) > kExportNameBytes) {
        clean = CutToUtf8Bytes(clean.left(BoundaryAtOrBefore(clean, limit)), kExportNameBytes);
        TrimSegmentEnds(clean);
    }
    return clean;
}

// The digits are a minimum width, and 0 means no padding: position 7 of 120 gives "007", position
// 7 of 9 gives "7".
QString RunningNumberText(int position, int count)
{
    int digits = 0;
    if (count > 9 && count <= 99)
        digits = 2;
    else if (count > 99 && count <= 999)
        digits = 3;
    else if (count > 999 && count <= 9999)
        digits = 4;
    else if (count > 9999 && count <= 99999)
        digits = 5;
    return QStringLiteral("%1").arg(position, digits, 10, QLatin1Char('0'));
}

// In "a%FIL%b%x" the "a" is copied, "%fil%" is looked up, and the rest "b%x" is copied as it
// stands because its "%" has no partner. "%%" is looked up as a key too and does not stand for a
// percent sign.
QString ExpandFileNameMacro(const QString &macro, const ZExportNameSource &source)
{
    QString result;
    qsizetype from = 0;
    while (from < macro.size()) {
        const qsizetype open = macro.indexOf(QLatin1Char('%'), from);
        const qsizetype close = open < 0 ? -1 : macro.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            result += macro.mid(from);
            break;
        }
        result += macro.mid(from, open - from);
        const QString key = macro.mid(open, close - open + 1).toLower();
        QString value;
        if (key == QLatin1String("%cfp%"))
            value = RunningNumberText(source.EntryPosition, source.EntryCount);
        else if (source.MacroValue)
            value = source.MacroValue(key);
        result += CleanPathSegment(value);
        from = close + 1;
    }
    return result;
}

QString ExportBaseName(const ZExportOptions &options, const ZExportNameSource &source)
{
    QString base;
    switch (options.NameMode) {
    case enOriginalName: {
        // Only the last ending goes: "scan.001.tif" gives "scan.001", while ".tif" leaves nothing.
        const qsizetype dot = source.OrgName.lastIndexOf(QLatin1Char('.'));
        base = dot < 0 ? source.OrgName : source.OrgName.left(dot);
        break;
    }
    case enInternalKey: base = source.Key; break;
    case enMacro: {
        base = ExpandFileNameMacro(options.FileNameMacro.trimmed(), source).trimmed();
        // A macro value that is empty between two blanks leaves a pair of blanks, which becomes
        // one.
        base.replace(QStringLiteral("  "), QStringLiteral(" "));
        break;
    }
    default: base = source.FilmPosText; break;
    }
    // The literal parts of a macro and the stored names are the user's too: the whole base name
    // stays one segment of the chosen folder.
    return CleanPathSegment(base, kExportNameBytes);
}

QString ApplyNameCase(const ZExportOptions &options, const QString &name)
{
    if (options.NameCase == ecLower)
        return name.toLower();
    if (options.NameCase == ecUpper)
        return name.toUpper();
    return name;
}

QString ExportFileName(const ZExportOptions &options, const ZExportNameSource &source, bool preview,
                       const QString &ending)
{
    // Cased before the cut: a change of case may change the number of bytes.
    QString base = ApplyNameCase(options, ExportBaseName(options, source));
    if (base.isEmpty())
        return QString();
    QString prefix;
    QString suffix;
    if (preview) {
        prefix = ApplyNameCase(options, CleanPathSegment(options.Prefix.trimmed(), 20));
        suffix = ApplyNameCase(options, CleanPathSegment(options.Suffix.trimmed(), 20));
    }
    const QString cased = ApplyNameCase(options, ending);
    // The prefix "tn_" with the ending ".jpg" leaves 255 - 3 - 0 - 10 = 242 bytes, as the reserve
    // is larger than the 4 bytes of the ending.
    const qsizetype room = kExportNameBytes - Utf8Size(prefix) - Utf8Size(suffix)
                           - std::max<qsizetype>(Utf8Size(cased), kExportEndingReserve);
    base = CutToUtf8Bytes(base, int(std::max<qsizetype>(room, 0)));
    // The cut may end at a blank or dot, and trimming may leave nothing, so emptiness is tested
    // again.
    TrimSegmentEnds(base);
    if (base.isEmpty())
        return QString();
    return prefix + base + suffix + cased;
}

// Works on the text of the paths, so the file need not exist and links are not followed. For
// "/out", "/out/a.jpg" passes, while "/out/sub/a.jpg" and "/out/../a.jpg" have another parent and
// fail.
bool PathLiesInFolder(const QString &path, const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    const QString cleanFolder = QDir::cleanPath(QDir(folder).absolutePath());
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return QFileInfo(cleanPath).absolutePath() == cleanFolder && QFileInfo(cleanPath).fileName() != QLatin1String("..")
           && !QFileInfo(cleanPath).fileName().isEmpty();
}

bool PathLiesBelow(const QString &path, const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    // An existing path is compared with its links resolved, one that does not exist yet by its
    // absolute path.
    auto canonical = [](const QString &p) {
        const QFileInfo info(p);
        const QString resolved = info.exists() ? info.canonicalFilePath() : QString();
        return QDir::cleanPath(resolved.isEmpty() ? info.absoluteFilePath() : resolved);
    };
    const QString f = canonical(folder);
    const QString p = canonical(path);
    // The slash after the folder keeps "/out2/a.jpg" from counting as below "/out"; a root folder
    // has its slash already.
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

ZExportPath BuildExportPath(const ZExportOptions &options, const ZExportNameSource &source, bool preview,
                            const QString &ending)
{
    ZExportPath result;
    const QString folder = preview ? options.PreviewFolder : options.Folder;
    const QString name = ExportFileName(options, source, preview, ending);
    if (name.isEmpty() || name == ending) {
        result.Error = QStringLiteral("empty");
        return result;
    }
    QString path = folder;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QDir::separator()))
        path += QLatin1Char('/');
    path += name;
    // An empty folder fails this check as well, so it is refused as "outside" and not taken as the
    // current directory.
    if (!PathLiesInFolder(path, folder)) {
        result.Error = QStringLiteral("outside");
        return result;
    }
    result.Path = path;
    return result;
}
