/*
 * Converts attribute values between their stored text, the text a user sees and the text a user
 * types. What counts as a start value, a missing value or a display text depends on the
 * definition's DataType, while the stored-number and stored-date helpers form the one format these
 * rules share. Typed characters pass a filter and a case rule, and the same case rule is applied
 * again to the finished text. For masked text TranslateEditMask must run first, because
 * EditMaskValue reads the edit's text by the literal positions recorded there.
 */
#include "attributes/AttributeValues.h"

#include "Language.h"
#include "OrvenaEdit.h"
#include "entities/Attribute.h"
#include "fields/Fields.h"
#include "records/Records.h"

#include <QLocale>

#include <cmath>

namespace attributevalues {

constexpr int kYesText = 690;
constexpr int kNoText = 691;
constexpr int kDeletedValueText = 798;
// StoredAttrNumber multiplies by 1000.0 for its zero test, so changing this count means changing
// that factor too.
constexpr int kStoredDecimals = 3;

// The first character of the format that is not one of the letters.
QChar SeparatorOf(const QString &format, const QString &letters, QChar fallback)
{
    // With the letters "dMy" the format "dd.MM.yyyy" yields ".". Quotes are passed over because
    // they only enclose literal text in a format.
    for (const QChar c : format)
        if (!letters.contains(c) && c != QLatin1Char('\''))
            return c;
    return fallback;
}

bool IsAsciiLetter(QChar c)
{
    // Umlauts and accented letters fail this test; a text attribute takes them only through
    // AllChars or SpecialChars.
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool IsAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept the digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Characters with a meaning in a Qt input mask; as literals they need a backslash.
bool IsQtMaskChar(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;").contains(c);
}

} // namespace attributevalues


ZAttrDefinition ZAttrDefinition::FromRecord(const ZDataRecord &attribute)
{
    // Replaces each default of the struct, so a member added there keeps its default until it is
    // read here as well.
    ZAttrDefinition d;
    d.DataType = attribute.FieldByID(ZAttribute::FieldDataType)->AsInteger();
    d.Mandatory = attribute.FieldByID(ZAttribute::FieldMandatory)->AsBoolean();
    d.DataSize = attribute.FieldByID(ZAttribute::FieldDataSize)->AsInteger();
    d.Dezimals = attribute.FieldByID(ZAttribute::FieldDezimals)->AsInteger();
    d.Einheit = attribute.FieldByID(ZAttribute::FieldEinheit)->AsString();
    d.DataMask = attribute.FieldByID(ZAttribute::FieldDataMask)->AsString();
    d.MinValue = attribute.FieldByID(ZAttribute::FieldMinValue)->AsFloat();
    d.MaxValue = attribute.FieldByID(ZAttribute::FieldMaxValue)->AsFloat();
    d.AllChars = attribute.FieldByID(ZAttribute::FieldAllChars)->AsBoolean();
    d.CharsAtoZ = attribute.FieldByID(ZAttribute::FieldCharsAtoZ)->AsBoolean();
    d.Chars0to9 = attribute.FieldByID(ZAttribute::FieldChars0to9)->AsBoolean();
    d.SpecialChars = attribute.FieldByID(ZAttribute::FieldSpecialChars)->AsString();
    d.CharCase = attribute.FieldByID(ZAttribute::FieldCharCase)->AsInteger();
    return d;
}

QString NoAttrDate()
{
    return QStringLiteral("00000000");
}

QString StoredAttrNumber(double value)
{
    // A value that rounds to nothing is stored without a minus sign.
    if (std::round(std::fabs(value) * 1000.0) == 0)
        value = 0.0;
    return QString::number(value, 'f', attributevalues::kStoredDecimals);
}

std::optional<double> StoredAttrNumberValue(const QString &stored)
{
    QString plain = stored.trimmed();
    // Values written before the stored form was fixed may carry the decimal comma.
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // "12,5" reads as 12.5, but "1.234,5" has become "1.234.5" and fails, since a stored number
    // has no group separators.
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString StoredAttrDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : NoAttrDate();
}

QDate StoredAttrDateValue(const QString &stored)
{
    return QDate::fromString(stored.trimmed(), QStringLiteral("yyyyMMdd"));
}

QString InitialAttrValue(const ZAttrDefinition &definition, bool newAttachment)
{
    switch (definition.DataType) {
    case atBoolean: return newAttachment ? QStringLiteral("0") : QString();
    case atDigit:
        // With a positive bound the value starts at the minimum: 5 to 10 gives "5.000", -5 to 10
        // gives "-5.000". Without one it starts at "0.000".
        return StoredAttrNumber(definition.MinValue > 0 || definition.MaxValue > 0 ? definition.MinValue : 0.0);
    case atDate: return NoAttrDate();
    default: return QString();
    }
}

bool AttrValueMissing(const ZAttrDefinition &definition, const QString &value)
{
    switch (definition.DataType) {
    case atString:
    case atMask:
    case atSelection:
    case atDigit: return value.trimmed().isEmpty();
    // The date is parsed, not tested for empty text, because "00000000" is filled and still holds
    // no date.
    case atDate: return !StoredAttrDateValue(value).isValid();
    // The remaining types, yes/no among them, are not reported as missing, so the mandatory flag
    // has no effect on them.
    default: return false;
    }
}

QString AttrDisplayText(const ZAttrDefinition &definition, const QString &value,
                        const QHash<QString, QString> &selectionCaptions)
{
    switch (definition.DataType) {
    // Anything except "1", an empty value included, shows as no.
    case atBoolean: return GetLangText(value == QLatin1String("1") ? attributevalues::kYesText : attributevalues::kNoText);
    case atSelection:
        if (value.isEmpty())
            return QString();
        return selectionCaptions.contains(value) ? selectionCaptions.value(value) : GetLangText(attributevalues::kDeletedValueText);
    case atDigit: {
        const std::optional<double> number = StoredAttrNumberValue(value);
        // An unreadable number is shown as it is stored instead of being hidden.
        if (!number)
            return value;
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // With two decimals and the unit kg, "1234.500" shows as "1234,50 kg" in a German locale.
        // Trimming removes the blank left by an empty unit.
        return (locale.toString(*number, 'f', std::max(0, definition.Dezimals)) + QLatin1Char(' ') + definition.Einheit)
            .trimmed();
    }
    case atDate: {
        const QDate date = StoredAttrDateValue(value);
        return date.isValid() ? date.toString(TBDBDateEdit::DateFormat()) : QString();
    }
    default: return value;
    }
}

bool AttrCharAllowed(const ZAttrDefinition &definition, QChar c)
{
    // Backspace and tab pass whatever the character set, so a restricted editor can still be
    // corrected and left.
    if (c == QLatin1Char('\b') || c == QLatin1Char('\t') || definition.AllChars)
        return true;
    return definition.SpecialChars.contains(c) || (definition.CharsAtoZ && attributevalues::IsAsciiLetter(c)) ||
           (definition.Chars0to9 && attributevalues::IsAsciiDigit(c));
}

QChar AttrTypedCase(const ZAttrDefinition &definition, QChar c, bool wordStart)
{
    switch (definition.CharCase) {
    case 1: return c.toUpper();
    case 2: return c.toLower();
    case 3: return wordStart ? c.toUpper() : c.toLower();
    default: return c;
    }
}

bool AttrAtWordStart(const QString &text, int insertPosition, bool wholeTextSelected)
{
    // In "ab cd" position 3 follows the blank and is a word start. The size test must come before
    // at(), which needs a valid index.
    return wholeTextSelected || insertPosition <= 0 ||
           (insertPosition <= text.size() && text.at(insertPosition - 1) == QLatin1Char(' '));
}

QString AttrApplyCase(const ZAttrDefinition &definition, const QString &text)
{
    switch (definition.CharCase) {
    case 1: return text.toUpper();
    case 2: return text.toLower();
    case 3: {
        // Lowering the whole text first turns "VON berg" into "Von Berg". Only a blank starts a
        // word, as in AttrAtWordStart, so "anna-maria" becomes "Anna-maria".
        QString result = text.toLower();
        for (int i = 0; i < result.size(); ++i)
            if (i == 0 || result.at(i - 1) == QLatin1Char(' '))
                result[i] = result.at(i).toUpper();
        return result;
    }
    default: return text;
    }
}

QString StoredAttrText(const ZAttrDefinition &definition, const QString &text)
{
    return AttrApplyCase(definition, text.trimmed());
}

ZEditMask TranslateEditMask(const QString &mask)
{
    ZEditMask result;
    // A literal ";" in the mask comes escaped, so every plain one ends a field.
    QStringList fields;
    QString field;
    for (int i = 0; i < mask.size(); ++i) {
        if (mask.at(i) == QLatin1Char('\\') && i + 1 < mask.size()) {
            // The pair keeps its backslash, because the second pass over the body needs it to tell
            // a literal from a mask letter.
            field += mask.mid(i, 2);
            ++i;
        } else if (mask.at(i) == QLatin1Char(';')) {
            fields.append(field);
            field.clear();
        } else {
            field += mask.at(i);
        }
    }
    fields.append(field);
    const QString body = fields.value(0);
    // Any other text, or a missing second field, leaves the literals saved.
    if (fields.size() > 1 && fields.at(1).trimmed() == QLatin1String("0"))
        result.SaveLiterals = false;
    if (fields.size() > 2 && !fields.at(2).isEmpty())
        result.Blank = fields.at(2).at(0);

    const QChar dateSeparator = attributevalues::SeparatorOf(TBDBDateEdit::DateFormat(), QStringLiteral("dMy"), QLatin1Char('.'));
    const QChar timeSeparator =
        attributevalues::SeparatorOf(QLocale().timeFormat(QLocale::ShortFormat), QStringLiteral("HhmsapAP "), QLatin1Char(':'));
    QString out;
    // Adds one Literal entry per visible position. The escaping backslash takes no position in the
    // edit, so it gets no entry; the same goes for the case marks below.
    auto literal = [&](QChar c) {
        if (attributevalues::IsQtMaskChar(c))
            out += QLatin1Char('\\');
        out += c;
        result.Literal.append(true);
    };
    auto input = [&](char qt) {
        out += QLatin1Char(qt);
        result.Literal.append(false);
    };
    // With "." as date separator, "!99/99/0000;1;_" becomes "00.00.9999;_": the two syntaxes use
    // "0" and "9" with opposite meanings.
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        switch (c.unicode()) {
        case '\\':
            if (i + 1 < body.size())
                literal(body.at(++i));
            break;
        case '!': break; // where optional blanks show has no counterpart
        case '<':
            if (i + 1 < body.size() && body.at(i + 1) == QLatin1Char('>')) {
                // Qt ends a case conversion with "!", which is what "<>" does in the stored
                // syntax.
                out += QLatin1Char('!');
                ++i;
            } else {
                out += QLatin1Char('<');
            }
            break;
        case '>': out += QLatin1Char('>'); break;
        case 'L': input('A'); break;
        case 'l': input('a'); break;
        case 'A': input('N'); break;
        case 'a': input('n'); break;
        case 'C': input('X'); break;
        case 'c': input('x'); break;
        case '0': input('9'); break;
        case '9': input('0'); break;
        case '#': input('#'); break;
        case '/': literal(dateSeparator); break;
        case ':': literal(timeSeparator); break;
        case '_': literal(QLatin1Char(' ')); break;
        default: literal(c);
        }
    }
    if (out.isEmpty()) {
        result.Literal.clear();
        return result;
    }
    result.InputMask = out + QLatin1Char(';') + result.Blank;
    return result;
}

QString EditMaskValue(const ZEditMask &mask, const QString &displayText)
{
    if (mask.InputMask.isEmpty())
        return displayText.trimmed();
    QString value;
    bool typed = false;
    for (int i = 0; i < displayText.size(); ++i) {
        // Tested before the blank, so a fixed character that equals the blank is not taken for an
        // unfilled position.
        const bool isLiteral = i < mask.Literal.size() && mask.Literal.at(i);
        const QChar c = displayText.at(i);
        if (isLiteral) {
            if (mask.SaveLiterals)
                value += c;
            continue;
        }
        if (c == mask.Blank) {
            value += QLatin1Char(' ');
            continue;
        }
        typed = true;
        value += c;
    }
    // An untouched "__.__.____" gives an empty value; without the flag its saved literals would
    // remain as ".  .". A partly filled "12.__.____" gives "12.  .", or "12" when literals are not
    // saved.
    return typed ? value.trimmed() : QString();
}
