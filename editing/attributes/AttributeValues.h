#pragma once
// The value rules of the attribute data types: how a value is stored, shown, started, found
// missing, and how the typed characters of a text and the edit mask of a masked text behave.
// Pure functions, so the editor, and anything else that writes values, agree on them.
#include <QChar>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class ZDataRecord;

// What an attribute's definition says about its values.
struct ZAttrDefinition
{
    int DataType = 1;
    bool Mandatory = false;
    int DataSize = 50;
    int Dezimals = 0;
    QString Einheit;
    QString DataMask;
    double MinValue = 0;
    double MaxValue = 0;
    bool AllChars = true;
    bool CharsAtoZ = false;
    bool Chars0to9 = false;
    QString SpecialChars;
    int CharCase = 0;

    static ZAttrDefinition FromRecord(const ZDataRecord &attribute);
    // Both bounds 0 mean no range.
    bool HasRange() const { return MinValue != 0 || MaxValue != 0; }
};

// "00000000": a date attribute without a date.
QString NoAttrDate();

// A number in stored form: three decimals and "." whatever the locale.
QString StoredAttrNumber(double value);
// The number of a stored value; none for an empty or unreadable text.
std::optional<double> StoredAttrNumberValue(const QString &stored);
QString StoredAttrDate(const QDate &date);
// Invalid for "00000000" and for anything that is no date.
QDate StoredAttrDateValue(const QString &stored);

// The value of an attribute row before anything is stored: yes/no starts as "0" only in a
// group attached just now (a stored attachment without a value row stores none until edited).
QString InitialAttrValue(const ZAttrDefinition &definition, bool newAttachment);
// Whether a mandatory attribute's value counts as not given.
bool AttrValueMissing(const ZAttrDefinition &definition, const QString &value);
// The value column's text; selectionCaptions maps value keys to their captions.
QString AttrDisplayText(const ZAttrDefinition &definition, const QString &value,
                        const QHash<QString, QString> &selectionCaptions);

// The keystroke rules of a text attribute. wordStart: the character lands at the start of the
// text, after a blank or over a selection of the whole text.
bool AttrCharAllowed(const ZAttrDefinition &definition, QChar c);
QChar AttrTypedCase(const ZAttrDefinition &definition, QChar c, bool wordStart);
bool AttrAtWordStart(const QString &text, int insertPosition, bool wholeTextSelected);
// The case rule over the whole text once the entry ends.
QString AttrApplyCase(const ZAttrDefinition &definition, const QString &text);
// What a text attribute stores: trimmed, then the case rule.
QString StoredAttrText(const ZAttrDefinition &definition, const QString &text);

// An attribute's edit mask, written in the mask syntax of the forms the masks were made with
// ("mask;save literals;blank", "0" required digit, "9" optional digit, "L" letter, "A" letter or
// digit, "C" any character, "\" literal, ">" "<" "<>" case), as a Qt input mask.
struct ZEditMask
{
    QString InputMask;     // empty: no mask
    bool SaveLiterals = true;
    QChar Blank = QLatin1Char('_');
    QList<bool> Literal;   // per position of the edit's text: a fixed character of the mask
};
ZEditMask TranslateEditMask(const QString &mask);
// What a masked text stores from the edit's display text (blanks as the mask's blank
// character): literals only when the mask saves them, trimmed; empty while nothing was typed.
QString EditMaskValue(const ZEditMask &mask, const QString &displayText);
