#pragma once
// A forward-only reader of a large XML file over libxml2's streaming reader (xmlTextReader): an
// old ".oxf" catalogue holds a whole catalogue, so it is read node by node instead of being
// parsed into one document. Like the XML layer it fetches nothing from the network and loads no
// external DTD. Names and texts come out as UTF-8 decoded.
#include <QString>

class ZXmlStreamReader
{
public:
    enum class NodeType { Other, Element, EndElement };

    ZXmlStreamReader();
    ~ZXmlStreamReader();
    ZXmlStreamReader(const ZXmlStreamReader &) = delete;
    ZXmlStreamReader &operator=(const ZXmlStreamReader &) = delete;

    // False when the file cannot be opened; the reason is then ErrorText().
    bool Open(const QString &fileName);
    // The next node; false at the end of the document or on an error (Failed()).
    bool Read();
    // The node after the current one and everything inside it; false as Read.
    bool Next();

    NodeType Type() const;
    QString Name() const;
    int Depth() const;
    // <name/>: no end element follows.
    bool IsEmptyElement() const;
    // The attribute of the current element; empty when it has none.
    QString Attribute(const char *name) const;
    // The text directly inside the current element, up to its end element, where the reader then
    // stands; blanks kept, elements inside passed over. Empty for an empty element (the reader
    // stays on it).
    QString ReadElementText();

    // The document was not well-formed where the reader stopped.
    bool Failed() const { return FFailed; }
    QString ErrorText() const { return FError; }

private:
    bool Advance(int result);

    struct Impl;
    Impl *FImpl;
    bool FFailed = false;
    QString FError;
};
