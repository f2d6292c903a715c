// The value rules of the attribute data types, by type: stored form, display, initial value,
// the missing check, the keystrokes of a text and the translation of the edit masks.
#include "attributes/AttributeValues.h"

#include "ShippedLanguage.h"
#include "entities/Attribute.h"

#include <QLineEdit>
#include <QLocale>
#include <gtest/gtest.h>

namespace attributevaluestest {

// Only the data type is set here, so every other field keeps the default of ZAttrDefinition. A
// test sets just the fields its rule depends on, and a plain Of(...) row therefore checks the
// defaults as well.
ZAttrDefinition Of(int type)
{
    ZAttrDefinition d;
    d.DataType = type;
    return d;
}

// The user's locale with a decimal comma for the whole test.
class GermanLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QLocale() is a copy of the current default, so it has to be taken before setDefault
        // replaces that default. The default locale applies to the whole process; without the
        // restore in TearDown the German one would leak into tests that run later.
        FPrevious = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { QLocale::setDefault(FPrevious); }

    QLocale FPrevious;
    // As a fixture member it is constructed before SetUp and destroyed after TearDown, so it
    // exists for the whole test body but is created while the previous locale is still the
    // default.
    ZShippedTexts FTexts;
};

} // namespace attributevaluestest

using namespace attributevaluestest;

using AttributeValues = GermanLocale;

TEST_F(AttributeValues, StoredNumbersHaveThreeDecimalsAndAPoint)
{
    EXPECT_EQ(StoredAttrNumber(3.5), "3.500");
    EXPECT_EQ(StoredAttrNumber(-12.3456), "-12.346");
    EXPECT_EQ(StoredAttrNumber(-0.0001), "0.000") << "no minus sign for a value that rounds to nothing";
    EXPECT_EQ(StoredAttrNumberValue("3.500"), 3.5);
    // Reading accepts a comma as well as a point, while writing gives a point even under the
    // German locale.
    EXPECT_EQ(StoredAttrNumberValue("3,5"), 3.5);
    EXPECT_FALSE(StoredAttrNumberValue(""));
    EXPECT_FALSE(StoredAttrNumberValue("abc"));
}

TEST_F(AttributeValues, StoredDatesAreEightDigits)
{
    EXPECT_EQ(StoredAttrDate(QDate(2026, 3, 7)), "20260307");
    // An invalid date is stored as eight zeros, not as an empty text, and those zeros read back as
    // an invalid date.
    EXPECT_EQ(StoredAttrDate(QDate()), "00000000");
    EXPECT_EQ(StoredAttrDateValue("20260307"), QDate(2026, 3, 7));
    EXPECT_FALSE(StoredAttrDateValue("00000000").isValid());
}

TEST_F(AttributeValues, InitialValueAndMissingCheckPerType)
{
    // With a range of 5 to 10 the number starts at the lower bound, stored as 5.000.
    ZAttrDefinition ranged = Of(atDigit);
    ranged.MinValue = 5;
    ranged.MaxValue = 10;
    ZAttrDefinition negative = Of(atDigit);
    negative.MinValue = -5;
    negative.MaxValue = -1;
    struct Case
    {
        const char *Name;
        ZAttrDefinition Definition;
        // The expected results for true and false as second argument. Of these rows only yes/no
        // differs: it starts as "0" in a new group but stays empty in a stored one.
        QString InNewGroup;
        QString InStoredGroup;
    } cases[] = {
        {"text", Of(atString), "", ""},
        {"mask", Of(atMask), "", ""},
        {"yes/no", Of(atBoolean), "0", ""},
        {"selection", Of(atSelection), "", ""},
        {"number without range", Of(atDigit), "0.000", "0.000"},
        {"number from 5", ranged, "5.000", "5.000"},
        // Neither bound is above 0: the number starts at 0, outside the range.
        {"number below 0", negative, "0.000", "0.000"},
        {"exif", Of(atExif), "", ""},
        {"date", Of(atDate), "00000000", "00000000"},
    };
    // EXPECT_EQ does not end the test, so all rows run and the streamed name tells which one
    // failed.
    for (const Case &c : cases) {
        EXPECT_EQ(InitialAttrValue(c.Definition, true), c.InNewGroup) << c.Name;
        EXPECT_EQ(InitialAttrValue(c.Definition, false), c.InStoredGroup) << c.Name;
    }

    // What counts as missing depends on the type: a number of 0.000 is a value, a date of eight
    // zeros is not, and a text of blanks counts as empty.
    struct Missing
    {
        const char *Name;
        int Type;
        QString Value;
        bool IsMissing;
    } missing[] = {
        {"empty text", atString, "", true},        {"blank text", atString, "  ", true},
        {"text", atString, "a", false},            {"empty mask", atMask, "", true},
        {"empty selection", atSelection, "", true}, {"empty number", atDigit, "", true},
        {"zero", atDigit, "0.000", false},         {"no date", atDate, "00000000", true},
        {"date", atDate, "20260101", false},       {"yes/no never", atBoolean, "", false},
        {"exif never", atExif, "", false},
    };
    for (const Missing &m : missing)
        EXPECT_EQ(AttrValueMissing(Of(m.Type), m.Value), m.IsMissing) << m.Name;
}

TEST_F(AttributeValues, DisplayTextPerType)
{
    // One decimal and a unit: 1234.560 is rounded to 1234,6 with the decimal comma of the locale
    // and no thousands separator, then a blank and the unit follow.
    ZAttrDefinition length = Of(atDigit);
    length.Dezimals = 1;
    length.Einheit = QStringLiteral("cm");
    ZAttrDefinition count = Of(atDigit);
    // Maps the stored key of a selection to its caption. K2 is left out on purpose for the row
    // with the placeholder text; an empty key shows nothing instead.
    const QHash<QString, QString> captions{{QStringLiteral("K1"), QStringLiteral("Rot")}};
    struct Case
    {
        const char *Name;
        ZAttrDefinition Definition;
        QString Value;
        QString Shown;
    } cases[] = {
        {"yes", Of(atBoolean), "1", "Ja"},
        {"no", Of(atBoolean), "0", "Nein"},
        {"never edited yes/no", Of(atBoolean), "", "Nein"},
        {"selection", Of(atSelection), "K1", "Rot"},
        {"deleted selection value", Of(atSelection), "K2", "(gelöschter Auswahlwert)"},
        {"no selection", Of(atSelection), "", ""},
        {"number with unit", length, "1234.560", "1234,6 cm"},
        {"number without unit or decimals", count, "3.500", "4"},
        {"date", Of(atDate), "20260307", "07.03.2026"},
        {"no date", Of(atDate), "00000000", ""},
        {"text as stored", Of(atString), "Abc", "Abc"},
        {"exif as stored", Of(atExif), "Canon", "Canon"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AttrDisplayText(c.Definition, c.Value, captions), c.Shown) << c.Name;
}

TEST_F(AttributeValues, CharacterFilterOfText)
{
    // AllChars has to be off for the single character groups to count. The last row, with the
    // default definition, lets even an umlaut pass.
    ZAttrDefinition letters = Of(atString);
    letters.AllChars = false;
    letters.CharsAtoZ = true;
    ZAttrDefinition digitsAndDash = Of(atString);
    digitsAndDash.AllChars = false;
    digitsAndDash.Chars0to9 = true;
    digitsAndDash.SpecialChars = QStringLiteral("-");
    struct Case
    {
        const char *Name;
        // A reference, unlike in the other tables. The temporary Of(atString) in the last row
        // still lives as long as the array, because it is bound in a braced aggregate
        // initialization; giving Case a constructor would end that.
        const ZAttrDefinition &Definition;
        QChar Typed;
        bool Passes;
    } cases[] = {
        {"letter", letters, QLatin1Char('q'), true},
        {"upper letter", letters, QLatin1Char('Q'), true},
        {"umlaut is no A-Z letter", letters, QChar(0x00E4), false},
        {"digit among letters", letters, QLatin1Char('1'), false},
        {"backspace", letters, QLatin1Char('\b'), true},
        {"tab", letters, QLatin1Char('\t'), true},
        {"digit", digitsAndDash, QLatin1Char('7'), true},
        {"special", digitsAndDash, QLatin1Char('-'), true},
        {"blank not listed", digitsAndDash, QLatin1Char(' '), false},
        {"all characters", Of(atString), QChar(0x00E4), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AttrCharAllowed(c.Definition, c.Typed), c.Passes) << c.Name;
}

TEST_F(AttributeValues, CaseRulesWhileTypingAndOverTheWholeText)
{
    // CharCase 1 gives upper case, 2 lower case and 3 a capital at each word start; the default
    // leaves the letters as typed.
    ZAttrDefinition upper = Of(atString), lower = Of(atString), words = Of(atString);
    upper.CharCase = 1;
    lower.CharCase = 2;
    words.CharCase = 3;
    // The last argument says whether the character starts a word. Only the word rule heeds it, and
    // that rule also lowers a capital typed inside a word.
    EXPECT_EQ(AttrTypedCase(upper, QLatin1Char('a'), false), QLatin1Char('A'));
    EXPECT_EQ(AttrTypedCase(lower, QLatin1Char('A'), true), QLatin1Char('a'));
    EXPECT_EQ(AttrTypedCase(words, QLatin1Char('a'), true), QLatin1Char('A'));
    EXPECT_EQ(AttrTypedCase(words, QLatin1Char('A'), false), QLatin1Char('a'));
    EXPECT_EQ(AttrTypedCase(Of(atString), QLatin1Char('A'), false), QLatin1Char('A'));

    EXPECT_TRUE(AttrAtWordStart(QString(), 0, false));
    EXPECT_TRUE(AttrAtWordStart(QStringLiteral("ab "), 3, false));
    EXPECT_FALSE(AttrAtWordStart(QStringLiteral("ab"), 2, false));
    EXPECT_TRUE(AttrAtWordStart(QStringLiteral("ab"), 0, true)) << "typed over the whole text";

    // Blanks at both ends go, the double blank between the words stays, and letters after the
    // first of a word are lowered, umlauts included.
    EXPECT_EQ(StoredAttrText(words, QStringLiteral("  hANS  peter mÜller ")), "Hans  Peter Müller");
    EXPECT_EQ(StoredAttrText(upper, QStringLiteral(" abc ")), "ABC");
    EXPECT_EQ(StoredAttrText(lower, QStringLiteral("AbC")), "abc");
    EXPECT_EQ(StoredAttrText(Of(atString), QStringLiteral(" AbC ")), "AbC");
}

TEST_F(AttributeValues, EditMasksBecomeQtInputMasks)
{
    struct Case
    {
        const char *Name;
        // Up to three parts separated by semicolons: the mask, the flag for saving literals and
        // the blank character. Without the last two, literals are saved and the blank is an
        // underscore.
        QString Stored;
        // The digits swap their meaning: a stored 0 is a required digit, which Qt writes as 9, and
        // a stored 9 an optional one, which Qt writes as 0. So 000-99 becomes 999-00. An empty
        // mask stays empty and gets no blank character.
        QString InputMask;
        bool SaveLiterals;
    } cases[] = {
        {"required and optional digits", "000-99;1;_", "999-00;_", true},
        {"letters, alphanumerics, any", "LlAaCc", "AaNnXx;_", true},
        {"case switches", ">LL<ll<>L", ">AA<aa!A;_", true},
        {"literal that Qt would read as input", "\\0N-0", "\\0\\N-9;_", true},
        {"date separator of the locale", "00/00/0000;0;*", "99.99.9999;*", false},
        {"blank inserts a space", "0_0", "9 9;_", true},
        {"leading-blank switch has no counterpart", "!999", "000;_", true},
        {"no mask", "", "", true},
    };
    for (const Case &c : cases) {
        const ZEditMask mask = TranslateEditMask(c.Stored);
        EXPECT_EQ(mask.InputMask, c.InputMask) << c.Name;
        EXPECT_EQ(mask.SaveLiterals, c.SaveLiterals) << c.Name;
    }
}

// The value is read from a real Qt edit, so the positions of the translation must be those Qt
// gives the text.
TEST_F(AttributeValues, MaskedValueFromTheEdit)
{
    struct Case
    {
        const char *Name;
        QString Stored;
        QString Typed;
        QString Value;
        // Comes from Qt, separately from the value: 123 in 00-00 yields the value 12-3, yet the
        // input is not acceptable because a required digit is open.
        bool Acceptable;
    } cases[] = {
        {"literals saved", "00-00;1;_", "1234", "12-34", true},
        {"literals dropped", "00-00;0;_", "1234", "1234", true},
        {"nothing typed stores nothing", "00-00;1;_", "", "", false},
        {"required digit missing", "00-00;1;_", "123", "12-3", false},
        {"optional part left out", "LL99;1;_", "ab", "ab", true},
    };
    for (const Case &c : cases) {
        const ZEditMask mask = TranslateEditMask(c.Stored);
        QLineEdit edit;
        // The mask has to be set before the text, so that Qt fits the typed characters into it and
        // adds the literals: 1234 becomes 12-34.
        edit.setInputMask(mask.InputMask);
        edit.setText(c.Typed);
        // displayText() keeps the blanks of unfilled positions, so each character stays at its
        // place in the mask; text() would take them out. With nothing typed it is __-__, which
        // must give an empty value and not a lone dash.
        EXPECT_EQ(EditMaskValue(mask, edit.displayText()), c.Value) << c.Name;
        EXPECT_EQ(edit.hasAcceptableInput(), c.Acceptable) << c.Name;
    }
}
