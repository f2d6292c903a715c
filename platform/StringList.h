#pragma once
// The comma text of a string list, in the rules of the VCL's TStrings.CommaText, which the
// language file and stored memo fields are written in.
#include <QString>
#include <QStringList>

// Fields joined by ","; a field holding a blank, a control character, a comma or a double quote
// is put in double quotes with inner quotes doubled; other fields, empty ones too, stand bare.
// A list of one empty field is "\"\"" (so it differs from the empty list, which is "").
QString CommaTextFromList(const QStringList &list);

// Fields are separated by a comma or by unquoted blanks and control characters; blanks round a
// field are dropped; a quoted field ends at a quote that is not doubled, and one whose closing
// quote is missing runs to the end of the text. A comma at the very end adds an empty field,
// as does a comma with nothing but another comma after it. A NUL character ends the text.
QStringList ListFromCommaText(const QString &text);
