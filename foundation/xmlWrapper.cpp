#include "xmlWrapper.h"

#include "Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

namespace {

const xmlChar *Chars(const QByteArray &bytes)
{
    return reinterpret_cast<const xmlChar *>(bytes.constData());
}

QByteArray Bytes(const xmlChar *chars)
{
    return chars ? QByteArray(reinterpret_cast<const char *>(chars)) : QByteArray();
}

// libxml2 opens a file name that fails as given once more with its %XX sequences decoded, and
// writes to the decoded name first: "100%41.xml" would be written as "100A.xml". A name without
// '%' is the same either way; one with '%' goes as a file URL, whose decoding is the name itself.
QByteArray LibraryFileName(const QString &fileName)
{
    const QString path = QFileInfo(fileName).absoluteFilePath();
    if (path.contains(QLatin1Char('%')))
        return QUrl::fromLocalFile(path).toEncoded();
    return QFile::encodeName(path);
}

// What may stand in a document. XML 1.0 allows tab, line feed, carriage return and every
// character from U+0020 on except the surrogate halves, U+FFFE and U+FFFF; any other character
// makes a saved document unreadable for every parser whatever its encoding (raw in UTF-8, a
// character reference such as "&#1;" in a code page such as Windows-1252). Catalogue texts may
// hold any of them, so every text, value and attribute put into a document here loses them: they
// are dropped, and bytes that are no UTF-8 become U+FFFD.
bool IsXmlChar(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return (c < 0xD800 || (c > 0xDFFF && c < 0xFFFE)) || (c >= 0x10000 && c <= 0x10FFFF);
}

QString XmlCharsOnly(const QString &text)
{
    QString kept;
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        qsizetype length = 1;
        bool allowed = IsXmlChar(unit);
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            length = 2;
            allowed = true;
        }
        if (!allowed && !changed) {
            kept = text.left(i);
            changed = true;
        } else if (allowed && changed) {
            kept += QStringView(text).mid(i, length);
        }
        i += length - 1;
    }
    return changed ? kept : text;
}

QByteArray XmlCharsOnly(const QByteArray &utf8)
{
    bool clean = QUtf8StringView(utf8).isValidUtf8();
    for (qsizetype i = 0; clean && i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20)
            clean = IsXmlChar(byte);
        else if (byte == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF)
            clean = static_cast<unsigned char>(utf8[i + 2]) < 0xBE; // U+FFFE, U+FFFF
    }
    return clean ? utf8 : XmlCharsOnly(QString::fromUtf8(utf8)).toUtf8();
}

bool IsElementNamed(const xmlNode *node, const QByteArray &name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, Chars(name)) == 0;
}

// Blanks and control characters, as the text of a definition file is trimmed everywhere.
QByteArray TrimControl(const QByteArray &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && static_cast<unsigned char>(text.at(first)) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text.at(last - 1)) <= ' ')
        --last;
    return text.mid(first, last - first);
}

// One set of rights for every compile and transformation: local files may be read (document(),
// xsl:import), nothing travels over the network and nothing is written; the caller saves the
// result itself.
xsltSecurityPrefsPtr &SecurityPrefsSlot()
{
    static xsltSecurityPrefsPtr slot = nullptr;
    return slot;
}

xsltSecurityPrefsPtr SecurityPrefs()
{
    xsltSecurityPrefsPtr &prefs = SecurityPrefsSlot();
    if (!prefs) {
        prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    }
    return prefs;
}

// Takes what libxml2 and libxslt report through their generic error handlers while it lives,
// and puts the previous handlers back when it goes: the handlers are process-wide, so none of
// ours may stay behind. libxslt writes a report in pieces (the place, then the text).
class ZXsltReportCapture
{
public:
    explicit ZXsltReportCapture(QByteArray *report)
        : FReport(report), FXmlHandler(xmlGenericError), FXmlContext(xmlGenericErrorContext),
          FXsltHandler(xsltGenericError), FXsltContext(xsltGenericErrorContext)
    {
        xmlSetGenericErrorFunc(this, &ZXsltReportCapture::Take);
        xsltSetGenericErrorFunc(this, &ZXsltReportCapture::Take);
    }
    ~ZXsltReportCapture()
    {
        xmlSetGenericErrorFunc(FXmlContext, FXmlHandler);
        xsltSetGenericErrorFunc(FXsltContext, FXsltHandler);
        if (FReport)
            *FReport = FText.trimmed();
    }
    ZXsltReportCapture(const ZXsltReportCapture &) = delete;
    ZXsltReportCapture &operator=(const ZXsltReportCapture &) = delete;

    static void Take(void *self, const char *format, ...)
    {
        char line[2048];
        va_list args;
        va_start(args, format);
        const int length = vsnprintf(line, sizeof line, format, args);
        va_end(args);
        if (length > 0)
            static_cast<ZXsltReportCapture *>(self)->FText.append(line, std::min<int>(length, sizeof line - 1));
    }

private:
    QByteArray *FReport;
    QByteArray FText;
    xmlGenericErrorFunc FXmlHandler;
    void *FXmlContext;
    xmlGenericErrorFunc FXsltHandler;
    void *FXsltContext;
};

ZXmlErrorPlace &FirstParseError()
{
    static ZXmlErrorPlace first;
    return first;
}

void TakeFirstParseError(void *, xmlErrorPtr error)
{
    ZXmlErrorPlace &first = FirstParseError();
    if (!error || error->level < XML_ERR_ERROR || !first.Message.isEmpty())
        return;
    if (error->file)
        first.File = QFile::decodeName(error->file);
    first.Line = std::max(0, error->line);
    first.Message = error->message ? QByteArray(error->message).trimmed() : QByteArray("?");
}

} // namespace

// ---- documents ----

ZXmlDocument ParseXmlFile(const QString &fileName, int options)
{
    // Errors are kept as the last error for the caller's message, not printed.
    int parseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (options & xpoNoBlanks)
        parseOptions |= XML_PARSE_NOBLANKS;
    if (options & xpoSubstituteEntities)
        parseOptions |= XML_PARSE_NOENT;
    xmlResetLastError();
    FirstParseError() = ZXmlErrorPlace();
    // The handler is process-wide: it stands in for the one call only.
    const xmlStructuredErrorFunc previous = xmlStructuredError;
    void *previousContext = xmlStructuredErrorContext;
    xmlSetStructuredErrorFunc(nullptr, &TakeFirstParseError);
    xmlDocPtr document = xmlReadFile(LibraryFileName(fileName).constData(), nullptr, parseOptions);
    xmlSetStructuredErrorFunc(previousContext, previous);
    if (document)
        FirstParseError() = ZXmlErrorPlace();
    return document;
}

QByteArray GetXmlLastError()
{
    const xmlError *error = xmlGetLastError();
    if (!error || !error->message)
        return {};
    return QByteArray(error->message).trimmed();
}

ZXmlErrorPlace GetXmlParseErrorPlace()
{
    return FirstParseError();
}

void FreeXmlDocument(ZXmlDocument document)
{
    if (document)
        xmlFreeDoc(document);
}

ZXmlDocument NewXmlDocument()
{
    return xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
}

int SaveXmlFile(const QString &fileName, ZXmlDocument document, const QByteArray &encoding)
{
    return xmlSaveFormatFileEnc(LibraryFileName(fileName).constData(), document,
                                encoding.isEmpty() ? nullptr : encoding.constData(), 1);
}

// ---- walking ----

ZXmlNode GetRootElement(ZXmlDocument document)
{
    return xmlDocGetRootElement(document);
}

ZXmlNode FindChildElement(ZXmlNode node, const QByteArray &name)
{
    for (xmlNode *child = node->children; child; child = child->next)
        if (IsElementNamed(child, name))
            return child;
    return nullptr;
}

ZXmlNode FindNextElement(ZXmlNode node, const QByteArray &name)
{
    for (xmlNode *sibling = node->next; sibling; sibling = sibling->next)
        if (IsElementNamed(sibling, name))
            return sibling;
    return nullptr;
}

ZXmlNode FirstChildElement(ZXmlNode node)
{
    for (xmlNode *child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            return child;
    return nullptr;
}

ZXmlNode NextElement(ZXmlNode node)
{
    for (xmlNode *sibling = node->next; sibling; sibling = sibling->next)
        if (sibling->type == XML_ELEMENT_NODE)
            return sibling;
    return nullptr;
}

QByteArray GetNodeName(ZXmlNode node)
{
    return Bytes(node->name);
}

int GetNodeLine(ZXmlNode node)
{
    const long line = xmlGetLineNo(node);
    return line > 0 ? static_cast<int>(line) : 0;
}

QByteArray GetNodeText(ZXmlNode element)
{
    for (xmlNode *child = element->children; child; child = child->next)
        if (child->type == XML_TEXT_NODE)
            return TrimControl(Bytes(child->content));
    return {};
}

QByteArray GetAttribute(ZXmlNode element, const QByteArray &name)
{
    xmlChar *value = xmlGetProp(element, Chars(name));
    if (!value)
        return {};
    const QByteArray result = Bytes(value);
    xmlFree(value);
    return result;
}

QString Attribute(ZXmlNode element, const char *name)
{
    return element ? QString::fromUtf8(GetAttribute(element, name)) : QString();
}

bool BoolAttribute(ZXmlNode element, const char *name)
{
    const QString value = Attribute(element, name).trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && number != 0;
}

// ---- building ----

ZXmlNode NewDocElement(ZXmlDocument document, const QByteArray &name)
{
    return xmlNewDocNode(document, nullptr, Chars(name), nullptr);
}

void SetRootElement(ZXmlDocument document, ZXmlNode element)
{
    if (xmlNode *former = xmlDocSetRootElement(document, element))
        xmlFreeNode(former);
}

ZXmlNode AddChildElement(ZXmlNode parent, const QByteArray &name)
{
    return xmlNewChild(parent, nullptr, Chars(name), nullptr);
}

ZXmlNode AddTextElement(ZXmlNode parent, const QByteArray &name, const QByteArray &text)
{
    return xmlNewChild(parent, nullptr, Chars(name), Chars(XmlCharsOnly(text)));
}

ZXmlNode AddPlainTextElement(ZXmlNode parent, const QByteArray &name, const QString &text)
{
    return xmlNewTextChild(parent, nullptr, Chars(name), Chars(XmlCharsOnly(text).toUtf8()));
}

void AddAttribute(ZXmlNode element, const QByteArray &name, const QByteArray &value)
{
    xmlNewProp(element, Chars(name), Chars(XmlCharsOnly(value)));
}

ZXmlNode CopyXmlNode(ZXmlNode node, bool recursive)
{
    // xmlCopyNode, not xmlDocCopyNode: the copy's names are its own, not entries of the source
    // document's dictionary, so the source document may be freed before the copy is used.
    return xmlCopyNode(node, recursive ? 1 : 0);
}

ZXmlNode AddChildNode(ZXmlNode parent, ZXmlNode child)
{
    return xmlAddChild(parent, child);
}

void MoveXmlNode(ZXmlNode node, ZXmlNode parent)
{
    xmlUnlinkNode(node);
    xmlAddChild(parent, node);
}

// ---- XSLT ----

ZXsltStylesheet ParseStylesheetDoc(ZXmlDocument document, QByteArray *report)
{
    if (!document)
        return nullptr;
    const ZXsltReportCapture capture(report);
    // xsl:import and xsl:include are checked against the default rights while compiling; ours
    // stand in for the call only, so no process-wide setting is left behind.
    xsltSecurityPrefsPtr previous = xsltGetDefaultSecurityPrefs();
    xsltSetDefaultSecurityPrefs(SecurityPrefs());
    xsltStylesheetPtr stylesheet = xsltParseStylesheetDoc(document);
    xsltSetDefaultSecurityPrefs(previous);
    // On failure libxslt leaves the document to the caller; taking it over either way gives
    // callers one rule.
    if (!stylesheet)
        xmlFreeDoc(document);
    return stylesheet;
}

void FreeStylesheet(ZXsltStylesheet stylesheet)
{
    if (stylesheet)
        xsltFreeStylesheet(stylesheet);
}

bool StylesheetStripsSpace(ZXsltStylesheet stylesheet)
{
    for (xsltStylesheetPtr style = stylesheet; style; style = xsltNextImport(style))
        if (style->stripSpaces || style->stripAll == 1)
            return true;
    return false;
}

ZXmlDocument ApplyStylesheet(ZXsltStylesheet stylesheet, ZXmlDocument document, QByteArray *report)
{
    if (!stylesheet || !document)
        return nullptr;
    const ZXsltReportCapture capture(report);
    xsltTransformContextPtr context = xsltNewTransformContext(stylesheet, document);
    if (!context)
        return nullptr;
    xsltSetCtxtSecurityPrefs(SecurityPrefs(), context);
    // Documents read by document() get the same care as ours: no network, no external DTD, no
    // entity expansion (libxslt's own default does all three).
    xsltSetCtxtParseOptions(context, XML_PARSE_NONET | XML_PARSE_NOCDATA);
    xmlDocPtr result = xsltApplyStylesheetUser(stylesheet, document, nullptr, nullptr, nullptr, context);
    xsltFreeTransformContext(context);
    return result;
}

int SaveXsltResult(const QString &fileName, ZXmlDocument result, ZXsltStylesheet stylesheet,
                   bool omitDoctype, int compression)
{
    if (!result || !stylesheet)
        return -1;
    xmlNode *doctype = nullptr;
    xmlNode *doctypeNext = nullptr;
    if (omitDoctype && result->intSubset) {
        doctype = reinterpret_cast<xmlNode *>(result->intSubset);
        doctypeNext = doctype->next;
        xmlUnlinkNode(doctype); // also clears result->intSubset
    }
    const int written = xsltSaveResultToFilename(LibraryFileName(fileName).constData(), result,
                                                 stylesheet, compression);
    if (doctype) {
        if (doctypeNext)
            xmlAddPrevSibling(doctypeNext, doctype);
        else
            xmlAddChild(reinterpret_cast<xmlNode *>(result), doctype);
        result->intSubset = reinterpret_cast<xmlDtd *>(doctype);
    }
    return written;
}

// ---- texts ----

QByteArray XmlEscape(const QByteArray &ansiText)
{
    QByteArray escaped;
    escaped.reserve(ansiText.size());
    for (const char c : ansiText) {
        switch (c) {
        case '"': escaped += "&quot;"; break;
        case '&': escaped += "&amp;"; break;
        case '\'': escaped += "&apos;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c; break;
        }
    }
    return Cp1252ToString(escaped).toUtf8();
}

void CleanupXmlLibraries()
{
    if (SecurityPrefsSlot()) {
        xsltFreeSecurityPrefs(SecurityPrefsSlot());
        SecurityPrefsSlot() = nullptr;
    }
    xsltCleanupGlobals();
    xmlCleanupParser();
}
