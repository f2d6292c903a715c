#pragma once
// The program's only door to XML: thin routines over libxml2 (parse, walk, build, save) and
// libxslt (compile, apply, save the result). Handles are the libraries' own pointers, held
// opaque here so the library headers stay out of every file that includes this one.
//
// Names, values and texts are byte strings: what goes in is handed on unchanged, what comes out
// is the library's UTF-8, unconverted. Only XmlEscape converts (from Windows-1252 to UTF-8).
// One exception keeps every built document well-formed: the characters XML 1.0 forbids (controls
// other than tab, line feed and carriage return, U+FFFE, U+FFFF, lone surrogates) are dropped
// from every text and attribute value that goes in, and bytes that are no UTF-8 become U+FFFD.
// File names are the program's own paths and may hold any character.
//
// No routine changes a process-wide switch of the libraries: every parse states its own options,
// never fetches from the network and loads no external DTD. The libraries' global state is
// released once, at process end (CleanupXmlLibraries).
#include <QByteArray>
#include <QString>

struct _xmlDoc;
struct _xmlNode;
struct _xsltStylesheet;

using ZXmlDocument = _xmlDoc *;
using ZXmlNode = _xmlNode *;
using ZXsltStylesheet = _xsltStylesheet *;

// Options of ParseXmlFile, combined as flags. Without any, blank text nodes are kept and
// entity references stay references.
enum ZXmlParseOption : int {
    xpoNone = 0,
    xpoNoBlanks = 1,           // drop blank text nodes, so a save indents the document anew
    xpoSubstituteEntities = 2, // replace entity references by their text; external ones are read
                               // from local files only, never from the network
};

// ---- documents ----

// The parsed document, or none when the file cannot be read or parsed; the reason is then
// GetXmlLastError().
ZXmlDocument ParseXmlFile(const QString &fileName, int options = xpoNone);
// The message of the libraries' last error, without its line end; empty when there was none.
QByteArray GetXmlLastError();
// Where the last ParseXmlFile failed: its first error, since those after it follow from it, with
// the file (empty when none was named) and the line (0 when unknown); empty after a parse that
// succeeded.
struct ZXmlErrorPlace
{
    QString File;
    int Line = 0;
    QByteArray Message;
};
ZXmlErrorPlace GetXmlParseErrorPlace();
// Frees the document with all its nodes; none is allowed.
void FreeXmlDocument(ZXmlDocument document);
// A new empty document of version "1.0".
ZXmlDocument NewXmlDocument();
// Writes the document indented in that encoding (e.g. "UTF-8", "ISO-8859-1"; empty: the
// document's own encoding, else UTF-8). Returns the number of bytes written, or -1.
int SaveXmlFile(const QString &fileName, ZXmlDocument document, const QByteArray &encoding);

// ---- walking ----
// Node arguments must be valid nodes; test what the find routines return before going on.

ZXmlNode GetRootElement(ZXmlDocument document);
// The first child (FindChildElement) or following sibling (FindNextElement) that is an element
// named exactly so (case-sensitive), or none.
ZXmlNode FindChildElement(ZXmlNode node, const QByteArray &name);
ZXmlNode FindNextElement(ZXmlNode node, const QByteArray &name);
// The same for an element of any name, for readers that take children in document order.
ZXmlNode FirstChildElement(ZXmlNode node);
ZXmlNode NextElement(ZXmlNode node);
QByteArray GetNodeName(ZXmlNode node);
// The line of the node in the file it was parsed from; 0 for a node built in memory.
int GetNodeLine(ZXmlNode node);
// The content of the element's first text child without leading and trailing blanks and control
// characters; empty when it has no text child.
QByteArray GetNodeText(ZXmlNode element);
// The attribute's value; empty when the attribute is missing.
QByteArray GetAttribute(ZXmlNode element, const QByteArray &name);
// The same as text (UTF-8); also empty without an element.
QString Attribute(ZXmlNode element, const char *name);
// "true" in any letter case, or a number other than 0; anything else is false.
bool BoolAttribute(ZXmlNode element, const char *name);

// ---- building ----

// A new element of the document without namespace or content, not yet linked.
ZXmlNode NewDocElement(ZXmlDocument document, const QByteArray &name);
// Makes the element the document's root; a former root is freed.
void SetRootElement(ZXmlDocument document, ZXmlNode element);
// A new empty child element, appended, in the parent's namespace (so a child of an XSLT
// stylesheet's root is an XSLT element).
ZXmlNode AddChildElement(ZXmlNode parent, const QByteArray &name);
// The same with content: the text must already be escaped (XmlEscape), entity references in it
// become the characters they stand for.
ZXmlNode AddTextElement(ZXmlNode parent, const QByteArray &name, const QByteArray &text);
// The same for a plain text: it becomes one text node as it stands (UTF-8), never read for markup
// or references.
ZXmlNode AddPlainTextElement(ZXmlNode parent, const QByteArray &name, const QString &text);
// A new attribute; the value is taken as it stands and escaped when written.
void AddAttribute(ZXmlNode element, const QByteArray &name, const QByteArray &value);
// A copy of the node, with its attributes and everything below it when recursive. The copy
// belongs to no document until it is appended, so its source may be freed first.
ZXmlNode CopyXmlNode(ZXmlNode node, bool recursive);
// Appends a node that belongs to no parent (a copy, a new element) as the last child; returns it.
ZXmlNode AddChildNode(ZXmlNode parent, ZXmlNode child);
// Takes the node with everything below it from where it is (another document's too) and appends
// it as the last child of parent, without copying.
void MoveXmlNode(ZXmlNode node, ZXmlNode parent);

// ---- XSLT ----

// Compiles a stylesheet from a parsed document. The stylesheet takes the document over, also
// when compiling fails (then the document is freed and none returned). xsl:import and
// xsl:include may read local files, never the network. What the libraries report meanwhile goes
// into report when one is given (their own lines with file, line and element), else nowhere.
ZXsltStylesheet ParseStylesheetDoc(ZXmlDocument document, QByteArray *report = nullptr);
// Frees the stylesheet and its document; none is allowed.
void FreeStylesheet(ZXsltStylesheet stylesheet);
// Whether applying the stylesheet or one it imports removes blank text nodes from the document
// it is applied to (xsl:strip-space): only such a stylesheet changes its input.
bool StylesheetStripsSpace(ZXsltStylesheet stylesheet);
// The transformation result, or none; no stylesheet parameters. The stylesheet may read local
// files (document()) but reaches no network and writes no files: results are saved by the
// caller (SaveXsltResult). Reports go into report as with ParseStylesheetDoc.
ZXmlDocument ApplyStylesheet(ZXsltStylesheet stylesheet, ZXmlDocument document, QByteArray *report = nullptr);
// Writes the result through the stylesheet's output settings (method, encoding, indentation);
// compression 0 writes plain text, 1 to 9 gzip. With omitDoctype no DOCTYPE line is written
// (the result keeps its document type). Returns the bytes written, or -1.
int SaveXsltResult(const QString &fileName, ZXmlDocument result, ZXsltStylesheet stylesheet,
                   bool omitDoctype, int compression);

// ---- texts ----

// The text with '"', '&', '\'', '<' and '>' as "&quot;", "&amp;", "&apos;", "&lt;", "&gt;",
// converted from Windows-1252 to UTF-8.
QByteArray XmlEscape(const QByteArray &ansiText);

// Releases the libraries' global state. Once, at process end, after every document and
// stylesheet is freed; never per document.
void CleanupXmlLibraries();
