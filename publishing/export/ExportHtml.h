#pragma once
// The HTML of a picture export: templates with their markers, the img and link tags, and the
// page text as it is written.
#include <QByteArray>
#include <QString>

// A template read whole, its line ends made CR LF; UTF-8 when the bytes are valid UTF-8, else
// the charset its meta tag names when the C library knows it, else Windows-1252. False when it
// cannot be read.
bool LoadExportTemplate(const QString &path, QString &text);

// A loop template cut at its markers: the page without the loop and where pieces go.
struct ZLoopTemplate
{
    QString Page;
    QString Body;
    qsizetype InsertPos = 0;
    void Insert(const QString &piece)
    {
        Page.insert(InsertPos, piece);
        InsertPos += piece.size();
    }
};
// False, with the missing marker, when "<!--$LOOP-->" or "<!--$ENDLOOP-->" (after it) is absent.
bool PrepareLoopTemplate(const QString &text, ZLoopTemplate &loop, QString &missingMarker);

// A file name or relative link as an attribute value: "/" separators, every other character
// outside the unreserved set percent-encoded (UTF-8), then HTML-escaped.
QString HtmlLinkValue(const QString &relativePath);
// Text for an attribute value or the page: &, <, >, " escaped, and the named entities of
// HtmlEncode for the rest.
QString HtmlText(const QString &text);

// `<img src="FILE" width="W" height="H" OPTIONS alt="CAPTION">` with the parts the options ask
// for; options are the user's and go in unchanged.
QString ExportImgTag(const QString &fileName, int width, int height, bool withSize, const QString &options,
                     bool withAlt, const QString &caption);
// `<a href="PAGE" target="FRAME">TEXT</a>`, the target left out without a frame; the text is
// put in as given.
QString ExportLinkTag(const QString &page, const QString &frame, const QString &text);

// The bytes of a page: the charset the page names itself is kept (the four Latin names through
// Windows-1252, others through the C library) and each character it lacks becomes one numeric
// reference; a charset that cannot be written is renamed utf-8 in its tag. Else UTF-8, with a
// meta charset put into the head, behind the doctype, or in front, when the page names none.
// One CR LF after the last line.
QByteArray ExportPageBytes(const QString &page);
