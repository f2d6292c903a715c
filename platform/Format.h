#pragma once
// Format strings in the style the language texts are written in (Delphi's Format), so a text
// such as "Bild %d von %d" or "%-10s|%.5d" comes out as it did for the translators.
#include <QString>
#include <QVariantList>

// Specifier: "%" [index ":"] ["-"] [width] ["." precision] type; width and precision may be "*"
// (taken from the next argument); "%%" is a percent sign. Types, in either case:
//   s  text; precision = most characters
//   d  integer; precision = fewest digits (zero-padded behind the sign)
//   u  integer read as unsigned (a negative 32-bit value as its 32-bit pattern)
//   x  hexadecimal with upper-case digits, whatever the case of the type; precision as for d
//   f  fixed point, precision = decimals (2 when missing); n the same with group separators
//   e  scientific "d.dddE+ddd", precision = significant digits (15 when missing)
//   g  the shorter of fixed and scientific, precision = significant digits (15), zeros dropped
// Width pads with blanks on the left, or on the right with "-". An index-free specifier takes
// the argument after the one used last. Numbers that the user reads use the separators of the
// user's locale, so never format a stored or SQL value with f, n, e or g.
// Nothing here fails: a specifier without its argument stays in the text as written, an
// argument that does not fit its type is shown as its plain text, and so is an unknown type.
QString FormatText(const QString &format, const QVariantList &args);
