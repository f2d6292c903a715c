#include "export/ExportHtml.h"

#include "Cp1252.h"
#include "Tools.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <cerrno>
#include <functional>
#include <iconv.h>

namespace {

const QString kLoopMarker = QStringLiteral("<!--$LOOP-->");
const QString kEndLoopMarker = QStringLiteral("<!--$ENDLOOP-->");

QRegularExpressionMatch CharsetDeclaration(const QString &page)
{
    static const QRegularExpression charset(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_:.-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return charset.match(page);
}

QString DeclaredCharset(const QString &page)
{
    const QRegularExpressionMatch match = CharsetDeclaration(page);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// The names under which pages are Windows-1252, written through our own code page.
bool IsLatinCharset(const QString &charset)
{
    return charset == QLatin1String("windows-1252") || charset == QLatin1String("iso-8859-1")
           || charset == QLatin1String("latin1") || charset == QLatin1String("cp1252");
}

bool IsUtf8Charset(const QString &charset)
{
    // Browsers read a page whose meta tag names UTF-16 or UTF-32 as UTF-8.
    return charset == QLatin1String("utf-8") || charset == QLatin1String("utf8") || charset.startsWith(QLatin1String("utf-16"))
           || charset.startsWith(QLatin1String("utf-32")) || charset.startsWith(QLatin1String("ucs-"));
}

// A conversion of the C library from one charset to another, closed with it.
class ZCharsetConversion
{
public:
    ZCharsetConversion(const QByteArray &to, const QByteArray &from) : FHandle(iconv_open(to.constData(), from.constData())) {}
    ~ZCharsetConversion()
    {
        if (Valid())
            iconv_close(FHandle);
    }
    ZCharsetConversion(const ZCharsetConversion &) = delete;
    ZCharsetConversion &operator=(const ZCharsetConversion &) = delete;
    bool Valid() const { return FHandle != iconv_t(-1); }

    // A sequence the target cannot hold goes to the refusal, which gives what stands in its
    // place (in the target's bytes) and how many input bytes that consumed, or false to give up.
    using Refusal = std::function<bool(const char *at, size_t left, QByteArray &replacement, size_t &consumed)>;
    bool Convert(const QByteArray &input, QByteArray &output, const Refusal &refuse)
    {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        output.clear();
        QByteArray buffer(qsizetype(input.size()) * 4 + 16, Qt::Uninitialized);
        char *in = const_cast<char *>(input.constData());
        size_t inLeft = size_t(input.size());
        while (true) {
            char *out = buffer.data();
            size_t outLeft = size_t(buffer.size());
            const size_t done = iconv(FHandle, &in, &inLeft, &out, &outLeft);
            const int error = errno;
            output.append(buffer.constData(), out - buffer.data());
            if (done != size_t(-1) && inLeft == 0) {
                // A charset with shift states returns to its first one.
                out = buffer.data();
                outLeft = size_t(buffer.size());
                iconv(FHandle, nullptr, nullptr, &out, &outLeft);
                output.append(buffer.constData(), out - buffer.data());
                return true;
            }
            if (done != size_t(-1) || error == E2BIG)
                continue;
            QByteArray replacement;
            size_t consumed = 0;
            if ((error != EILSEQ && error != EINVAL) || !refuse || !refuse(in, inLeft, replacement, consumed)
                || consumed == 0 || consumed > inLeft)
                return false;
            output.append(replacement);
            in += consumed;
            inLeft -= consumed;
        }
    }

private:
    iconv_t FHandle;
};

// The code point of the UTF-8 sequence at the bytes, and its length.
char32_t Utf8CodePoint(const char *at, size_t left, size_t &length)
{
    const auto lead = static_cast<unsigned char>(at[0]);
    length = std::min<size_t>(lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4, left);
    char32_t code = length == 1 ? lead : lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(at[i]) & 0x3f);
    return code;
}

QByteArray CharacterReference(char32_t code)
{
    return "&#" + QByteArray::number(uint(code)) + ';';
}

// The page in a charset the C library knows, each character it lacks as a numeric reference;
// false for a charset it does not know or one that writes the markup's own letters otherwise.
bool EncodeInCharset(const QString &page, const QString &charset, QByteArray &bytes)
{
    ZCharsetConversion conversion(charset.toLatin1(), "UTF-8");
    if (!conversion.Valid())
        return false;
    const QByteArray markup = "<meta charset=\"\">&#;0123456789";
    QByteArray probe;
    if (!conversion.Convert(markup, probe, {}) || probe != markup)
        return false;
    return conversion.Convert(page.toUtf8(), bytes, [](const char *at, size_t left, QByteArray &replacement, size_t &consumed) {
        replacement = CharacterReference(Utf8CodePoint(at, left, consumed));
        return true;
    });
}

bool DecodeFromCharset(const QByteArray &bytes, const QString &charset, QString &text)
{
    ZCharsetConversion conversion("UTF-8", charset.toLatin1());
    QByteArray utf8;
    if (!conversion.Valid() || !conversion.Convert(bytes, utf8, {}))
        return false;
    text = QString::fromUtf8(utf8);
    return true;
}

// Where the meta tag of a page without a head goes: behind the doctype, which must stay first.
qsizetype MetaPosition(const QString &page)
{
    static const QRegularExpression doctype(QStringLiteral("^\\s*<!doctype[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = doctype.match(page);
    return match.hasMatch() ? match.capturedEnd() : -1;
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
    if (utf8.hasError()) {
        // Not UTF-8: the charset the template names, else Windows-1252.
        const QString charset = DeclaredCharset(QString::fromLatin1(bytes));
        if (charset.isEmpty() || IsLatinCharset(charset) || IsUtf8Charset(charset)
            || !DecodeFromCharset(bytes, charset, decoded))
            decoded = Cp1252ToString(bytes);
    }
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
    if (IsLatinCharset(charset)) {
        QString safe;
        safe.reserve(text.size());
        // By code points: an emoji is one character and one reference, not two halves.
        for (const char32_t code : text.toUcs4()) {
            const QString c = QString::fromUcs4(&code, 1);
            if (code != U'?' && StringToCp1252(c).contains('?'))
                safe += QString::fromLatin1(CharacterReference(code));
            else
                safe += c;
        }
        return StringToCp1252(safe);
    }
    if (!charset.isEmpty() && !IsUtf8Charset(charset)) {
        QByteArray bytes;
        if (EncodeInCharset(text, charset, bytes))
            return bytes;
        // A charset nothing here can write: the page names the one it is written in instead.
        const QRegularExpressionMatch match = CharsetDeclaration(text);
        text.replace(match.capturedStart(1), match.capturedLength(1), QStringLiteral("utf-8"));
    }
    if (charset.isEmpty()) {
        const QString meta = QStringLiteral("<meta charset=\"utf-8\">");
        static const QRegularExpression head(QStringLiteral("<head(\\s[^>]*)?>"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = head.match(text);
        if (match.hasMatch())
            text.insert(match.capturedEnd(), QStringLiteral("\r\n") + meta);
        else if (const qsizetype at = MetaPosition(text); at >= 0)
            text.insert(at, QStringLiteral("\r\n") + meta);
        else
            text.prepend(meta + QStringLiteral("\r\n"));
    }
    return text.toUtf8();
}
