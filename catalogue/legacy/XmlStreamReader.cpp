// The streaming XML reader of the old-file import, over libxml2's xmlTextReader.
#include "legacy/XmlStreamReader.h"

#include <QFile>
#include <libxml/xmlreader.h>

namespace {

// Gives the libxml2 node types as plain ints, the type xmlTextReaderNodeType returns, so the code
// below can compare and switch on them without casts.
enum : int {
    kElement = XML_READER_TYPE_ELEMENT,
    kEndElement = XML_READER_TYPE_END_ELEMENT,
    kText = XML_READER_TYPE_TEXT,
    kCData = XML_READER_TYPE_CDATA,
    kWhitespace = XML_READER_TYPE_WHITESPACE,
    kSignificantWhitespace = XML_READER_TYPE_SIGNIFICANT_WHITESPACE,
};

// A null text becomes a null QString. The text is copied and not freed here, so a caller that owns
// it still has to free it.
QString Utf8(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

// The reader's first error is kept: the ones after it only follow from it.
void CollectError(void *arg, const char *message, xmlParserSeverities severity, xmlTextReaderLocatorPtr locator)
{
    // Warnings and validity messages stop here, so they can neither fill the error text nor take
    // the place of a real error.
    if (severity != XML_PARSER_SEVERITY_ERROR)
        return;
    // The argument is the address of FError, as registered in Open.
    auto *error = static_cast<QString *>(arg);
    if (!error->isEmpty())
        return;
    *error = QString::fromUtf8(message).trimmed();
    if (locator)
        *error += QStringLiteral(" (line %1)").arg(xmlTextReaderLocatorLineNumber(locator));
}

} // namespace

// Keeps the libxml2 type out of the header, so users of the class need not include the library.
struct ZXmlStreamReader::Impl
{
    xmlTextReaderPtr Reader = nullptr;
};

ZXmlStreamReader::ZXmlStreamReader() : FImpl(new Impl) {}

ZXmlStreamReader::~ZXmlStreamReader()
{
    // The reader goes first, while FError, which its error handler points to, still exists:
    // members are destroyed only after this body.
    if (FImpl->Reader)
        xmlFreeTextReader(FImpl->Reader);
    delete FImpl;
}

// Success means only that the file could be opened. No node has been read yet, so the caller
// starts with Read, and malformed XML shows up there or in Next.
bool ZXmlStreamReader::Open(const QString &fileName)
{
    // The library only says that it failed; the file system says why.
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly)) {
        FError = probe.errorString();
        return false;
    }
    probe.close();
    // The null encoding leaves the parser to detect it from the byte order mark or the XML
    // declaration.
    FImpl->Reader = xmlReaderForFile(QFile::encodeName(fileName).constData(), nullptr, XML_PARSE_NONET);
    if (!FImpl->Reader) {
        FError = QStringLiteral("cannot read %1").arg(fileName);
        return false;
    }
    xmlTextReaderSetErrorHandler(FImpl->Reader, CollectError, &FError);
    return true;
}

// Turns libxml2's result into the bool of Read and Next: 1 is a node, 0 the end of the document, a
// negative value an error. Both 0 and an error give false, so only FFailed tells them apart.
bool ZXmlStreamReader::Advance(int result)
{
    if (result < 0) {
        FFailed = true;
        // CollectError has usually stored the precise message by now; this text stands in when it
        // got none.
        if (FError.isEmpty())
            FError = QStringLiteral("XML error");
    }
    return result == 1;
}

bool ZXmlStreamReader::Read()
{
    // A failure is final: after it no further step reaches the library.
    if (!FImpl->Reader || FFailed)
        return false;
    return Advance(xmlTextReaderRead(FImpl->Reader));
}

bool ZXmlStreamReader::Next()
{
    if (!FImpl->Reader || FFailed)
        return false;
    return Advance(xmlTextReaderNext(FImpl->Reader));
}

ZXmlStreamReader::NodeType ZXmlStreamReader::Type() const
{
    // Without a reader the -1 matches no case and ends as Other, like text, comments and blanks.
    switch (FImpl->Reader ? xmlTextReaderNodeType(FImpl->Reader) : -1) {
    case kElement: return NodeType::Element;
    case kEndElement: return NodeType::EndElement;
    default: return NodeType::Other;
    }
}

// The name is the qualified one, with its prefix if the element has any.
QString ZXmlStreamReader::Name() const
{
    return FImpl->Reader ? Utf8(xmlTextReaderConstName(FImpl->Reader)) : QString();
}

int ZXmlStreamReader::Depth() const
{
    // The root element has depth 0, and an end element has the depth of its start element;
    // ReadElementText relies on that.
    return FImpl->Reader ? xmlTextReaderDepth(FImpl->Reader) : -1;
}

bool ZXmlStreamReader::IsEmptyElement() const
{
    // Compared with 1 because the library answers -1 on an error, which would otherwise count as
    // true.
    return FImpl->Reader && xmlTextReaderIsEmptyElement(FImpl->Reader) == 1;
}

QString ZXmlStreamReader::Attribute(const char *name) const
{
    if (!FImpl->Reader)
        return QString();
    // This call returns a newly allocated string, unlike the Const calls, so it is freed below
    // once the text is copied.
    xmlChar *value = xmlTextReaderGetAttribute(FImpl->Reader, reinterpret_cast<const xmlChar *>(name));
    const QString text = Utf8(value);
    xmlFree(value);
    return text;
}

// On anything but a non-empty element it returns at once without moving. If the document breaks
// off inside the element, the text gathered so far is returned, so the caller has to ask Failed().
QString ZXmlStreamReader::ReadElementText()
{
    if (Type() != NodeType::Element || IsEmptyElement())
        return QString();
    const int depth = Depth();
    QByteArray text;
    while (Read()) {
        const int type = xmlTextReaderNodeType(FImpl->Reader);
        const int nodeDepth = xmlTextReaderDepth(FImpl->Reader);
        // The depth is needed because end elements of inner elements pass by as well; theirs is
        // greater.
        if (type == kEndElement && nodeDepth == depth)
            break;
        // With the element at depth 0, <a>x<b>y</b>z</a> gives "xz": x and z are at depth 1, y is
        // at depth 2.
        if (nodeDepth == depth + 1 &&
            (type == kText || type == kCData || type == kWhitespace || type == kSignificantWhitespace))
            text += reinterpret_cast<const char *>(xmlTextReaderConstValue(FImpl->Reader));
    }
    return QString::fromUtf8(text);
}
