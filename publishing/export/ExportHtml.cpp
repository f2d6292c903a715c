#include "export/ExportHtml.h"

#include "Cp1252.h"
#include "Tools.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace {

const QString kLoopMarker = QStringLiteral("<!--$LOOP-->");
const QString kEndLoopMarker = QStringLiteral("<!--$ENDLOOP-->");

QString DeclaredCharset(const QString &page)
{
    static const QRegularExpression charset(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_:.-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(page);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

} // namespace

bool LoadExportTemplate(const QString &path, QString &text)
{
    QFile file(path);
    if (path.trimmed().isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError())
        decoded = Cp1252ToString(bytes);
    if (decoded.startsWith(QChar(0xfeff)))
        decoded.remove(0, 1);
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    decoded.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    decoded.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text = decoded;
    return true;
}

bool PrepareLoopTemplate(const QString &text, ZLoopTemplate &loop, QString &missingMarker)
{
    const qsizetype start = text.indexOf(kLoopMarker);
    if (start < 0) {
        missingMarker = kLoopMarker;
        return false;
    }
    const qsizetype end = text.indexOf(kEndLoopMarker, start + kLoopMarker.size());
    if (end < 0) {
        missingMarker = kEndLoopMarker;
        return false;
    }
    loop.Body = text.mid(start + kLoopMarker.size(), end - start - kLoopMarker.size());
    loop.Page = text.left(start) + text.mid(end + kEndLoopMarker.size());
    loop.InsertPos = start;
    return true;
}

QString HtmlText(const QString &text)
{
    // HtmlEncode names the quote, ampersand and angle brackets too.
    return HtmlEncode(text);
}

QString HtmlLinkValue(const QString &relativePath)
{
    QString slashed = relativePath;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return HtmlText(QString::fromLatin1(QUrl::toPercentEncoding(slashed, "/")));
}

QString ExportImgTag(const QString &fileName, int width, int height, bool withSize, const QString &options,
                     bool withAlt, const QString &caption)
{
    QString tag = QStringLiteral("<img src=\"%1\"").arg(HtmlLinkValue(fileName));
    if (withSize)
        tag += QStringLiteral(" width=\"%1\" height=\"%2\"").arg(width).arg(height);
    if (!options.trimmed().isEmpty())
        tag += QLatin1Char(' ') + options.trimmed() + QLatin1Char(' ');
    if (withAlt)
        tag += QStringLiteral(" alt=\"%1\"").arg(HtmlText(caption));
    return tag + QLatin1Char('>');
}

QString ExportLinkTag(const QString &page, const QString &frame, const QString &text)
{
    QString tag = QStringLiteral("<a href=\"%1\"").arg(HtmlLinkValue(page));
    if (!frame.trimmed().isEmpty())
        tag += QStringLiteral(" target=\"%1\"").arg(HtmlText(frame.trimmed()));
    return tag + QLatin1Char('>') + text + QStringLiteral("</a>");
}

QByteArray ExportPageBytes(const QString &page)
{
    QString text = page;
    if (!text.endsWith(QStringLiteral("\r\n")))
        text += QStringLiteral("\r\n");
    const QString charset = DeclaredCharset(text);
    if (charset == QLatin1String("windows-1252") || charset == QLatin1String("iso-8859-1")
        || charset == QLatin1String("latin1") || charset == QLatin1String("cp1252")) {
        QString safe;
        safe.reserve(text.size());
        for (const QChar c : text) {
            if (c != QLatin1Char('?') && StringToCp1252(QString(c)) == "?")
                safe += QStringLiteral("&#%1;").arg(c.unicode());
            else
                safe += c;
        }
        return StringToCp1252(safe);
    }
    if (charset.isEmpty()) {
        const QString meta = QStringLiteral("<meta charset=\"utf-8\">");
        static const QRegularExpression head(QStringLiteral("<head(\\s[^>]*)?>"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = head.match(text);
        if (match.hasMatch())
            text.insert(match.capturedEnd(), QStringLiteral("\r\n") + meta);
        else
            text.prepend(meta + QStringLiteral("\r\n"));
    }
    return text.toUtf8();
}
