/*
 * Drives the number, exposure-time, date, time and text edits with key, focus and property calls,
 * then checks the text shown, the value read back and the signals sent. Tests about leaving an
 * edit run in a shown, active window with a second control to move to; tests about values and
 * formats use a bare edit that is not shown. The edits take their formats from the default
 * QLocale, so a locale guard has to exist before such an edit and outlive it. Refused input
 * arrives by two signals: OnMinMaxError for a number outside the bounds, OnInputError for text
 * that cannot be accepted at all.
 */
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "OrvenaEdit.h"

namespace {

// The edits read and write the user's formats; the tests pin them to German.
class ZGermanLocale
{
public:
    // The initializer copies the default locale before the body replaces it. The destructor puts
    // that copy back, so a guard leaves later tests the locale it found, and nested guards unwind
    // in reverse order.
    ZGermanLocale() : FFormer(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~ZGermanLocale() { QLocale::setDefault(FFormer); }

private:
    QLocale FFormer;
};

// A small active window: the edit under test and a plain line edit after it that Tab moves to.
template <class Edit>
class ZEditWindow
{
public:
    // The edit is created before the plain one because Qt's default tab order follows creation
    // order. The wait can time out, so each test asserts active first: without an active window
    // the application has no focus widget and the focus checks would mean nothing.
    ZEditWindow() : FWindow(std::make_unique<QWidget>())
    {
        auto *layout = new QVBoxLayout(FWindow.get());
        edit = new Edit(FWindow.get());
        edit->setObjectName(QStringLiteral("EditUnderTest"));
        next = new QLineEdit(FWindow.get());
        next->setObjectName(QStringLiteral("Next"));
        layout->addWidget(edit);
        layout->addWidget(next);
        FWindow->show();
        FWindow->activateWindow();
        active = QTest::qWaitForWindowActive(FWindow.get());
    }

    // The user enters the edit, replaces its text by typing and presses Tab.
    void Type(const QString &keys)
    {
        // Entering comes first, because an edit that was never entered does not check itself when
        // the focus goes.
        edit->setFocus(Qt::TabFocusReason);
        // The selection makes the first key replace the old text. A new number edit already shows
        // "0,00", and typing 150 without the selection would add to that.
        edit->selectAll();
        QTest::keyClicks(edit, keys);
    }
    // The key goes to the edit, which checks its text as the focus leaves. A refused text brings
    // the focus back, so the two queries below tell the outcome once this returns.
    void Leave() { QTest::keyClick(edit, Qt::Key_Tab); }
    bool FocusStayed() const { return QApplication::focusWidget() == edit; }
    bool FocusMovedOn() const { return QApplication::focusWidget() == next; }

    // Both controls belong to FWindow as its children and are valid only as long as this object.
    Edit *edit;
    QLineEdit *next;
    bool active = false;

private:
    // Members are destroyed in reverse order, so the window and its edits are gone before the
    // former locale returns.
    ZGermanLocale FLocale; // before the edits: they read the formats when created
    std::unique_ptr<QWidget> FWindow;
};

// ---- number edit ----

// Decimals 1, range 1 to 92: the bounds set one at a time in an order the rules accept.
TEST(FloatEdit, RefusesAValueBelowTheRangeOnLeavingAndKeepsTheFocus)
{
    ZEditWindow<TBDBFloatEdit> w;
    ASSERT_TRUE(w.active);
    w.edit->SetDecimals(1);
    // Max has to come first. Both bounds start at 0, and SetMin(1) would be compared with the
    // stored Max 0 and refused.
    w.edit->SetMax(92);
    w.edit->SetMin(1);
    QSignalSpy minMax(w.edit, &TBDBRangeEdit::OnMinMaxError);
    QSignalSpy input(w.edit, &TBDBEdit::OnInputError);

    w.Type(QStringLiteral("0.5"));
    EXPECT_EQ(w.edit->text(), QStringLiteral("0,5")) << "the point becomes the user's separator";
    w.Leave();

    EXPECT_TRUE(w.FocusStayed());
    // The signal carries the edit and then both bounds as text, written with the edit's own
    // decimals and separator: with one decimal, 1 arrives as "1,0".
    ASSERT_EQ(minMax.count(), 1);
    EXPECT_EQ(minMax.at(0).at(0).value<TBDBEdit *>(), w.edit);
    EXPECT_EQ(minMax.at(0).at(1).toString(), QStringLiteral("1,0"));
    EXPECT_EQ(minMax.at(0).at(2).toString(), QStringLiteral("92,0"));
    EXPECT_EQ(input.count(), 0);

    // The typed text was refused, but a value set by the program is pulled to the nearest bound
    // instead: 100 becomes 92.
    w.edit->SetValue(100);
    EXPECT_EQ(w.edit->text(), QStringLiteral("92,0"));
}

TEST(FloatEdit, AValidNumberIsStoredAndRewrittenWhenTheFocusLeaves)
{
    ZEditWindow<TBDBFloatEdit> w;
    ASSERT_TRUE(w.active);
    w.edit->SetRange(1, 92);
    QSignalSpy minMax(w.edit, &TBDBRangeEdit::OnMinMaxError);

    w.Type(QStringLiteral("42,5"));
    w.Leave();

    EXPECT_TRUE(w.FocusMovedOn());
    EXPECT_EQ(minMax.count(), 0);
    // Leaving rewrites an accepted text in the edit's format. Decimals is still at its default of
    // 2, so the typed "42,5" gains a zero while the value stays 42.5.
    EXPECT_EQ(w.edit->text(), QStringLiteral("42,50"));
    EXPECT_DOUBLE_EQ(w.edit->GetValue().toDouble(), 42.5);
}

// The user's typing is checked against the range; the program's own values are only clamped
// when both bounds are set.
TEST(FloatEdit, ARangeFromZeroRefusesTypingButNotSetValue)
{
    ZEditWindow<TBDBFloatEdit> w;
    ASSERT_TRUE(w.active);
    // Min keeps its initial 0. The range error still reports it as "0,00", but for SetValue a
    // bound of 0 counts as not set, so 150 goes through unclamped.
    w.edit->SetMax(100);
    QSignalSpy minMax(w.edit, &TBDBRangeEdit::OnMinMaxError);

    w.Type(QStringLiteral("150"));
    w.Leave();
    EXPECT_TRUE(w.FocusStayed());
    ASSERT_EQ(minMax.count(), 1);
    EXPECT_EQ(minMax.at(0).at(1).toString(), QStringLiteral("0,00"));
    EXPECT_EQ(minMax.at(0).at(2).toString(), QStringLiteral("100,00"));

    w.edit->SetValue(150);
    EXPECT_EQ(w.edit->text(), QStringLiteral("150,00"));
}

TEST(FloatEdit, TextThatIsNoNumberFiresTheInputErrorWithTheText)
{
    ZEditWindow<TBDBFloatEdit> w;
    ASSERT_TRUE(w.active);
    QSignalSpy input(w.edit, &TBDBEdit::OnInputError);
    // The edit is entered by hand rather than through Type, whose key clicks would lose the second
    // comma in the filter.
    w.edit->setFocus(Qt::TabFocusReason);
    w.edit->setText(QStringLiteral("1,2,3")); // pasted: the filter never saw it
    w.Leave();

    EXPECT_TRUE(w.FocusStayed());
    ASSERT_EQ(input.count(), 1);
    EXPECT_EQ(input.at(0).at(1).toString(), QStringLiteral("1,2,3"));
    EXPECT_FALSE(w.edit->IsValid(false));
    // Nothing valid was entered since the edit was created, so the last valid value is the initial
    // 0.
    EXPECT_DOUBLE_EQ(w.edit->GetValue().toDouble(), 0.0) << "an invalid text gives the last valid value";
}

TEST(FloatEdit, AnEmptyTextIsNullWhenNullableAndZeroOtherwise)
{
    ZGermanLocale locale;
    TBDBFloatEdit nullable;
    nullable.SetNullable(true);
    nullable.setText(QString());
    EXPECT_TRUE(nullable.IsValid(false));
    EXPECT_TRUE(nullable.GetValue().isNull());

    TBDBFloatEdit plain;
    plain.setText(QString());
    // Without Nullable an empty text still yields a value, a QVariant holding 0.0. The caller can
    // therefore not tell an emptied edit from a typed zero; only the Nullable edit above makes
    // that difference.
    const QVariant value = plain.GetValue();
    EXPECT_FALSE(value.isNull());
    EXPECT_DOUBLE_EQ(value.toDouble(), 0.0);

    nullable.SetValue(QVariant());
    EXPECT_EQ(nullable.text(), QString());
}

// In a Nullable edit 0 means "none": it must not keep the previous record's number on screen,
// nor be clamped into the range.
TEST(FloatEdit, ZeroInANullableEditWithARangeShowsEmpty)
{
    ZGermanLocale locale;
    TBDBFloatEdit edit;
    edit.SetNullable(true);
    edit.SetRange(1, 92);
    // The 50 goes in first so that the empty text below proves it was removed. The next value, 0,
    // lies below Min 1, where clamping would give "1,00" instead of an empty edit.
    edit.SetValue(50);
    ASSERT_EQ(edit.text(), QStringLiteral("50,00"));

    edit.SetValue(0);
    EXPECT_EQ(edit.text(), QString());
    EXPECT_TRUE(edit.GetValue().isNull());
}

TEST(FloatEdit, ANewCreatedEditShowsZeroRightAligned)
{
    // The text is already formatted when the edit is created, so the guard has to stand before it.
    // With a locale that uses a point the first check would see "0.00".
    ZGermanLocale locale;
    TBDBFloatEdit edit;
    EXPECT_EQ(edit.text(), QStringLiteral("0,00"));
    EXPECT_EQ(edit.GetDecimals(), 2);
    EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
    EXPECT_EQ(edit.sizeHint().width(), 75);
}

// One formatting case: the value is written with the given number of decimals and compared with
// the text, which is UTF-8.
struct FormatCase
{
    const char *name;
    int decimals;
    double value;
    const char *text;
};

class FloatFormat : public ::testing::TestWithParam<FormatCase>
{
};

// FormatValue is asked directly and its result compared, so the edit's own text and value play no
// part here.
TEST_P(FloatFormat, WritesFixedPointInTheUsersFormat)
{
    ZGermanLocale locale;
    TBDBFloatEdit edit;
    edit.SetDecimals(GetParam().decimals);
    EXPECT_EQ(edit.FormatValue(GetParam().value), QString::fromUtf8(GetParam().text));
}

// The value -7.25 lies exactly between two results and goes away from zero, to -7,3. The value
// -0.001 rounds to zero and loses its sign, so "-0,00" never shows. The last row keeps ten
// significant digits: nine stand before the separator, which leaves one decimal, and the second
// place is filled with 0. The lambda names the tests after their rows; GoogleTest allows only
// letters, digits and underscores there and needs the names to be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatFormat,
    ::testing::Values(FormatCase{"TwoDecimals", 2, 1234.5, "1234,50"},
                      FormatCase{"NoDecimalsRounds", 0, 2.6, "3"},
                      FormatCase{"Negative", 1, -7.25, "-7,3"},
                      FormatCase{"TinyNegativeHasNoSign", 2, -0.001, "0,00"},
                      FormatCase{"TenSignificantDigits", 2, 123456789.126, "123456789,10"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FloatEdit, SetDecimalsShowsTheValueAgain)
{
    ZGermanLocale locale;
    TBDBFloatEdit edit;
    edit.SetValue(3.14159);
    // The edit shows "3,14" at this point. Getting "3,142" requires the unrounded value to be
    // kept; reading the number back from the text would give "3,140".
    edit.SetDecimals(3);
    EXPECT_EQ(edit.text(), QStringLiteral("3,142"));
    edit.SetDecimals(0);
    EXPECT_EQ(edit.text(), QStringLiteral("3"));
}

TEST(FloatEdit, GetAsIntegerTruncates)
{
    ZGermanLocale locale;
    TBDBFloatEdit edit;
    edit.setText(QStringLiteral("2,7"));
    EXPECT_EQ(edit.GetAsInteger(), 2);
    // The fraction is cut towards zero, so -2,7 gives -2 where rounding down would give -3.
    edit.setText(QStringLiteral("-2,7"));
    EXPECT_EQ(edit.GetAsInteger(), -2);
    edit.SetNullable(true);
    // The value is null here, and as an integer null reads as 0.
    edit.setText(QString());
    EXPECT_EQ(edit.GetAsInteger(), 0);
}

// ---- range rules ----

// One bound at a time, the other bound's 0 refuses a range below 0 when Max comes first; set
// together the range is what was asked for.
TEST(FloatEditRange, ANegativeRangeSetTogetherStaysAsGiven)
{
    ZGermanLocale locale;
    TBDBFloatEdit edit;
    edit.SetRange(-50, -10);
    EXPECT_DOUBLE_EQ(edit.GetMin(), -50);
    EXPECT_DOUBLE_EQ(edit.GetMax(), -10);
    EXPECT_EQ(edit.text(), QStringLiteral("-10,00")) << "the value 0 is re-applied and clamped";

    // Negative bounds check a text like others do: -30 lies between -50 and -10, while -5 lies
    // above the Max of -10.
    edit.setText(QStringLiteral("-30"));
    EXPECT_TRUE(edit.IsValid(false));
    edit.setText(QStringLiteral("-5"));
    EXPECT_FALSE(edit.IsValid(false));
}

TEST(FloatEditRange, SetRangeRefusesMinAboveMax)
{
    ZGermanLocale locale;
    TBDBFloatEdit edit;
    edit.SetRange(1, 92);
    // The refused call has to leave both bounds alone. Taking over the -10 before noticing the
    // conflict would leave a range of -10 to 92.
    edit.SetRange(-10, -50);
    EXPECT_DOUBLE_EQ(edit.GetMin(), 1);
    EXPECT_DOUBLE_EQ(edit.GetMax(), 92);
}

// One call of SetMin or SetMax on a fixed starting range, with both bounds expected afterwards, so
// a row also shows that the other bound stayed put.
struct BoundCase
{
    const char *name;
    bool setMin; // else Max
    double value;
    double min, max; // after the call, starting from 10 .. 20
};

class FloatEditBounds : public ::testing::TestWithParam<BoundCase>
{
};

TEST_P(FloatEditBounds, FollowTheRules)
{
    ZGermanLocale locale;
    TBDBFloatEdit edit;
    // The starting range is set in one call, because SetMin(10) on a new edit would be refused
    // against the stored Max 0.
    edit.SetRange(10, 20);
    if (GetParam().setMin)
        edit.SetMin(GetParam().value);
    else
        edit.SetMax(GetParam().value);
    EXPECT_DOUBLE_EQ(edit.GetMin(), GetParam().min);
    EXPECT_DOUBLE_EQ(edit.GetMax(), GetParam().max);
}

// A new bound may reach the other one but not pass it: Min 20 is accepted beside Max 20 and Min 21
// is refused. A refused bound is dropped rather than adjusted, so Max 5 against Min 10 leaves 10
// to 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatEditBounds,
    ::testing::Values(BoundCase{"MinBelowMaxAccepted", true, 15, 15, 20},
                      BoundCase{"MinEqualToMaxAccepted", true, 20, 20, 20},
                      BoundCase{"MinAboveMaxRefused", true, 21, 10, 20},
                      BoundCase{"MaxAboveMinAccepted", false, 30, 10, 30},
                      BoundCase{"MaxBelowMinRefused", false, 5, 10, 20},
                      BoundCase{"MaxBelowZeroWhileMinIsZeroRefused", false, -5, 10, 20}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FloatEditRange, AnAcceptedBoundClampsThePresentValue)
{
    ZGermanLocale locale;
    TBDBFloatEdit edit;
    edit.SetRange(10, 20);
    edit.SetValue(18);
    // Max 15 is accepted because it is not below Min 10. The present 18 is then applied again
    // under the new range and becomes 15 without another SetValue.
    edit.SetMax(15);
    EXPECT_EQ(edit.text(), QStringLiteral("15,00"));
}

TEST(FloatEditRange, TheFormDeliversTheBoundsWhenAsked)
{
    ZGermanLocale locale;
    TBDBFloatEdit edit;
    double formMax = 5;
    // The handler gets the edit and a reference to write the bound into. It captures formMax by
    // reference, so a later change of that variable changes the answer.
    edit.OnGetMaxValue = [&](TBDBEdit *sender, double &value) {
        EXPECT_EQ(sender, &edit);
        value = formMax;
    };
    edit.SetMin(1);
    EXPECT_DOUBLE_EQ(edit.GetMin(), 0) << "the rule compares with the stored Max (0), not the asked one";
    // SetRange compares only its two arguments, so Min 1 gets in here. GetMax still answers with
    // the handler's 5 instead of the 1000 just given.
    edit.SetRange(1, 1000);
    EXPECT_DOUBLE_EQ(edit.GetMax(), 5);
    edit.setText(QStringLiteral("7"));
    EXPECT_FALSE(edit.IsValid(false));
    // Neither the text nor the stored range changes, only what the handler will say. The same 7
    // was above 5 and is now within 10, which shows that the bound is asked for at each check.
    formMax = 10;
    EXPECT_TRUE(edit.IsValid(false));
}

// ---- exposure-time edit ----

TEST(ExposureTimeEdit, OneNthSecondReadsNegativeAndShowsBackUnchanged)
{
    // Times of one Nth of a second are held as the negative number -N and whole seconds as
    // positive numbers. Longer times are thereby larger numbers, -8000 < -250 < 2, and the
    // ordinary range comparison works on them.
    ZEditWindow<TBDBExposureTimeEdit> w;
    ASSERT_TRUE(w.active);
    w.Type(QStringLiteral("1/250"));
    EXPECT_DOUBLE_EQ(w.edit->GetValue().toDouble(), -250);
    w.Leave();
    EXPECT_TRUE(w.FocusMovedOn());
    EXPECT_EQ(w.edit->text(), QStringLiteral("1/250"));
}

TEST(ExposureTimeEdit, SecondsShowWithOneDecimal)
{
    ZEditWindow<TBDBExposureTimeEdit> w;
    ASSERT_TRUE(w.active);
    w.Type(QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(w.edit->GetValue().toDouble(), 2);
    w.Leave();
    EXPECT_EQ(w.edit->text(), QStringLiteral("2,0"));
}

// A text the exposure-time edit has to refuse. It is compared with the text carried by the error
// signal, so it must arrive there unchanged.
struct BadExposure
{
    const char *name;
    const char *text;
};

class ExposureTimeInput : public ::testing::TestWithParam<BadExposure>
{
};

// Pasted texts: the filter would not let them be typed.
TEST_P(ExposureTimeInput, IsRefusedAndKeepsTheFocus)
{
    ZEditWindow<TBDBExposureTimeEdit> w;
    ASSERT_TRUE(w.active);
    QSignalSpy input(w.edit, &TBDBEdit::OnInputError);
    w.edit->setFocus(Qt::TabFocusReason);
    w.edit->setText(QString::fromUtf8(GetParam().text));
    w.Leave();
    EXPECT_TRUE(w.FocusStayed());
    ASSERT_EQ(input.count(), 1);
    EXPECT_EQ(input.at(0).at(1).toString(), QString::fromUtf8(GetParam().text));
}

// After "1/" only a whole N above 0 counts, which rules out 1/0, 1/2,5 and 1/-4. The text "-5" is
// refused although SetValue takes negative numbers: the sign belongs to the stored form of 1/5,
// not to what a user may write.
INSTANTIATE_TEST_SUITE_P(Cases, ExposureTimeInput,
                         ::testing::Values(BadExposure{"ZeroNth", "1/0"}, BadExposure{"NothingAfterSlash", "1/"},
                                           BadExposure{"NotOneOverN", "2/3"}, BadExposure{"FractionalN", "1/2,5"},
                                           BadExposure{"NegativeN", "1/-4"}, BadExposure{"NegativeSeconds", "-5"},
                                           BadExposure{"NoNumber", "kurz"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ExposureTimeEdit, RangeErrorShowsBoundsInTheExposureForm)
{
    ZEditWindow<TBDBExposureTimeEdit> w;
    ASSERT_TRUE(w.active);
    // The bounds are 1/8000 s and 30 s in the stored form. The text 1/10000 reads as -10000, which
    // is below -8000, so a time that is too short fails at Min.
    w.edit->SetRange(-8000, 30);
    QSignalSpy minMax(w.edit, &TBDBRangeEdit::OnMinMaxError);
    w.Type(QStringLiteral("1/10000"));
    w.Leave();
    EXPECT_TRUE(w.FocusStayed());
    ASSERT_EQ(minMax.count(), 1);
    // The bounds pass through the edit's own formatting, so the user reads "1/8000" and not the
    // stored -8000.
    EXPECT_EQ(minMax.at(0).at(1).toString(), QStringLiteral("1/8000"));
    EXPECT_EQ(minMax.at(0).at(2).toString(), QStringLiteral("30,0"));
}

TEST(ExposureTimeEdit, SetValueClampsAndFormats)
{
    ZGermanLocale locale;
    TBDBExposureTimeEdit edit;
    EXPECT_EQ(edit.text(), QStringLiteral("0,0"));
    edit.SetValue(-60);
    EXPECT_EQ(edit.text(), QStringLiteral("1/60"));
    edit.SetRange(-8000, 30);
    // Clamping works on the stored numbers: 45 is above 30 and shows as "30,0", and -16000 below
    // is under -8000 and shows as "1/8000".
    edit.SetValue(45);
    EXPECT_EQ(edit.text(), QStringLiteral("30,0"));
    edit.SetValue(-16000);
    EXPECT_EQ(edit.text(), QStringLiteral("1/8000"));
}

// ---- keystroke filters ----

struct KeyCase
{
    const char *name;
    // Only the number edit's test applies this; the rows for the other edits leave it at 0.
    int decimals;
    // Set with setText, which the keystroke filter does not see, so a row can start from any text.
    const char *before;
    int caret;    // -1: the whole text selected
    // Sent one character at a time. A refused character leaves text and caret as they were, and
    // the next one is tried from there.
    const char *keys;
    const char *after;
};

// Puts an edit into a row's starting state and types into it. The caret is placed after the text
// because setText moves it to the end. The keys go straight to the widget, so it needs neither a
// window nor the focus.
template <class Edit>
void TypeAt(Edit &edit, const KeyCase &c)
{
    edit.setText(QString::fromUtf8(c.before));
    if (c.caret < 0)
        edit.selectAll();
    else
        edit.setCursorPosition(c.caret);
    QTest::keyClicks(&edit, QString::fromUtf8(c.keys));
}

class FloatKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(FloatKeys, FilterTypedCharacters)
{
    ZGermanLocale locale;
    TBDBFloatEdit edit;
    edit.SetDecimals(GetParam().decimals);
    TypeAt(edit, GetParam());
    EXPECT_EQ(edit.text(), QString::fromUtf8(GetParam().after));
}

// What a key may do depends on the caret as well as the text. With "1,23" a digit at the end would
// be a third decimal and is refused, while a 9 at the start gives "91,23". In the row with
// everything selected, the 7 replaces "1,5" and takes its comma along, so the new comma is the
// only one and is accepted. In "a 1e" just the 1 gets through.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatKeys,
    ::testing::Values(KeyCase{"PointBecomesComma", 2, "1", 1, ".", "1,"},
                      KeyCase{"NoSeparatorWithoutDecimals", 0, "12", 2, ".", "12"},
                      KeyCase{"NoThirdDecimal", 2, "1,23", 4, "4", "1,23"},
                      KeyCase{"DigitsBeforeTheSeparatorStillGo", 2, "1,23", 0, "9", "91,23"},
                      KeyCase{"NoSeparatorAtTheStart", 2, "5", 0, ",", "5"},
                      KeyCase{"NoSecondSeparator", 2, "1,5", 1, ",", "1,5"},
                      KeyCase{"SeparatorReplacingTheSelectionGoesWhereTheTextHoldsNone", 2, "1,5", -1, "7,2", "7,2"},
                      KeyCase{"SignAtTheStart", 2, "5", 0, "-", "-5"},
                      KeyCase{"NoSignInside", 2, "5", 1, "-", "5"},
                      KeyCase{"NoSecondSign", 2, "-5", 0, "+", "-5"},
                      KeyCase{"NoDigitBeforeTheSign", 2, "-5", 0, "3", "-5"},
                      KeyCase{"LettersAndBlanksRefused", 2, "", 0, "a 1e", "1"}),
    [](const auto &info) { return std::string(info.param.name); });

class ExposureKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(ExposureKeys, FilterTypedCharacters)
{
    ZGermanLocale locale;
    TBDBExposureTimeEdit edit;
    TypeAt(edit, GetParam());
    EXPECT_EQ(edit.text(), QString::fromUtf8(GetParam().after));
}

// A slash is accepted only directly after a single leading 1. In "2/5" it is dropped and the 5
// still follows, giving "25". After "1/2" the point is dropped in the same way, which gives
// "1/25". "0.25" stops at "0,2" because seconds have one decimal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExposureKeys,
    ::testing::Values(KeyCase{"OneOverN", 0, "", 0, "1/250", "1/250"},
                      KeyCase{"SlashOnlyAfterAOne", 0, "", 0, "2/5", "25"},
                      KeyCase{"SlashOnlyAtTheSecondPlace", 0, "", 0, "12/", "12"},
                      KeyCase{"NoSeparatorAfterTheSlash", 0, "1/2", 3, ".5", "1/25"},
                      KeyCase{"NoSlashAfterTheSeparator", 0, "1,5", 1, "/", "1,5"},
                      KeyCase{"OneDecimalOnly", 0, "", 0, "0.25", "0,2"},
                      KeyCase{"NoSign", 0, "", 0, "-3", "3"}),
    [](const auto &info) { return std::string(info.param.name); });

class DateKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(DateKeys, OverwriteAndFilter)
{
    ZGermanLocale locale;
    TBDBDateEdit edit;
    TypeAt(edit, GetParam());
    EXPECT_EQ(edit.text(), QString::fromUtf8(GetParam().after));
}

// Typing replaces the character after the caret instead of inserting: "15" at the start of
// "01.02.2003" changes just the day. Both "-" and "/" turn into the German point. With the caret
// behind the tenth character there is nothing left to replace, so the 4 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateKeys,
    ::testing::Values(KeyCase{"TypedIntoEmpty", 0, "", 0, "1-2/2003", "1.2.2003"},
                      KeyCase{"OverwritesAtTheCaret", 0, "01.02.2003", 0, "15", "15.02.2003"},
                      KeyCase{"LettersRefused", 0, "01.02.2003", 0, "x", "01.02.2003"},
                      KeyCase{"TenCharactersAtMost", 0, "01.02.2003", 10, "4", "01.02.2003"}),
    [](const auto &info) { return std::string(info.param.name); });

class TimeKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(TimeKeys, OverwriteAndFilter)
{
    ZGermanLocale locale;
    TBDBTimeEdit edit;
    TypeAt(edit, GetParam());
    EXPECT_EQ(edit.text(), QString::fromUtf8(GetParam().after));
}

// A key replaces only its own kind, digit over digit and separator over separator, which keeps the
// colons in place. In ",4" at caret 2 the comma becomes a colon over the colon, the caret moves on
// to 3, and the 4 replaces the 3, giving "12:40:00".
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeKeys,
    ::testing::Values(KeyCase{"TypedIntoEmpty", 0, "", 0, "9.5", "9:5"},
                      KeyCase{"DigitOverwritesDigit", 0, "12:30:00", 0, "0", "02:30:00"},
                      KeyCase{"DigitDoesNotReplaceASeparator", 0, "12:30:00", 2, "5", "12:30:00"},
                      KeyCase{"SeparatorReplacesASeparator", 0, "12:30:00", 2, ",4", "12:40:00"},
                      KeyCase{"SeparatorDoesNotReplaceADigit", 0, "12:30:00", 0, ":", "12:30:00"},
                      KeyCase{"LettersRefused", 0, "", 0, "a1", "1"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- focus ----

// Tab from an invalid edit puts the focus back, which first sends a focus-out to the control
// that was about to get it. That one must not complain: it was never entered.
TEST(EditFocus, TheControlTheFocusBouncesOffDoesNotCheckItself)
{
    ZGermanLocale locale;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new TBDBStringEdit(&window);
    auto *second = new TBDBStringEdit(&window);
    first->SetRequired(true);
    // The second edit is required and empty too, so it would report an error if it checked itself.
    // Without this line the zero count below would prove nothing.
    second->SetRequired(true);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy firstErrors(first, &TBDBEdit::OnInputError);
    QSignalSpy secondErrors(second, &TBDBEdit::OnInputError);

    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);

    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(firstErrors.count(), 1);
    EXPECT_EQ(secondErrors.count(), 0);

    // One character makes the first edit valid. The Tab now goes through, and the count of 1 is
    // still the error from before.
    QTest::keyClicks(first, QStringLiteral("x"));
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(firstErrors.count(), 1);
}

// A message box from the form's error handler takes the window's focus for a while; that is
// no leaving, or the handler would be asked again while its box is open.
TEST(EditFocus, LosingTheActiveWindowChecksNothing)
{
    ZEditWindow<TBDBStringEdit> w;
    ASSERT_TRUE(w.active);
    w.edit->SetRequired(true);
    w.edit->setFocus(Qt::TabFocusReason);
    QSignalSpy input(w.edit, &TBDBEdit::OnInputError);

    // The event is made by hand and sent straight to the edit, so the reason is the only thing
    // that says the window lost the focus. The edit is required and empty, and a check would fire
    // at once.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w.edit, &out);
    EXPECT_EQ(input.count(), 0);

    w.Leave();
    EXPECT_EQ(input.count(), 1) << "the edit was still entered";
}

TEST(EditFocus, AClickElsewhereIsLeavingToo)
{
    ZEditWindow<TBDBDateEdit> w;
    ASSERT_TRUE(w.active);
    QSignalSpy input(w.edit, &TBDBEdit::OnInputError);
    // These characters all pass the date filter, which looks at single keys. That February has no
    // 31st day comes out only when the edit is left.
    w.Type(QStringLiteral("31.02.2003"));
    w.next->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(w.FocusStayed());
    ASSERT_EQ(input.count(), 1);
    EXPECT_EQ(input.at(0).at(1).toString(), QStringLiteral("31.02.2003"));
}

// ---- text edit ----

struct StringCase
{
    const char *name;
    // 0 means no limit.
    int maxLength;
    TEditCharCase charCase;
    const char *value;
    const char *shown;
};

class StringEditValue : public ::testing::TestWithParam<StringCase>
{
};

TEST_P(StringEditValue, ShowsAndReturnsTheValue)
{
    TBDBStringEdit edit;
    edit.SetMaxLength(GetParam().maxLength);
    edit.SetCharCase(GetParam().charCase);
    edit.SetValue(QString::fromUtf8(GetParam().value));
    EXPECT_EQ(edit.text(), QString::fromUtf8(GetParam().shown));
    // The edit returns what it shows. Characters cut off by the limit or changed by the letter
    // case are gone, and the original value cannot be had back.
    EXPECT_EQ(edit.GetValue(), QString::fromUtf8(GetParam().shown));
}

// Upper case may lengthen a text: the six letters of "Straße" become the seven of "STRASSE".
INSTANTIATE_TEST_SUITE_P(
    Cases, StringEditValue,
    ::testing::Values(StringCase{"NoLimitKeepsAll", 0, ecNormal, "Ein sehr langer Text", "Ein sehr langer Text"},
                      StringCase{"CutToMaxLength", 5, ecNormal, "Abcdefgh", "Abcde"},
                      StringCase{"UpperCase", 0, ecUpperCase, "Straße", "STRASSE"},
                      StringCase{"LowerCase", 0, ecLowerCase, "ÄBC", "äbc"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StringEdit, GetValueTrimsAndWritesBack)
{
    TBDBStringEdit edit;
    edit.setText(QStringLiteral("  abc  "));
    // Reading has a side effect: the trimmed text replaces what the edit shows, as the next check
    // confirms.
    EXPECT_EQ(edit.GetValue(), QStringLiteral("abc"));
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
}

TEST(StringEdit, ARequiredEditWithBlanksOnlyGivesTheLastValidText)
{
    TBDBStringEdit edit;
    edit.SetRequired(true);
    edit.SetValue(QStringLiteral("Müller"));
    // Blanks count as empty once trimmed, so a required edit refuses them and GetValue falls back
    // to the name set before.
    edit.setText(QStringLiteral("   "));
    EXPECT_FALSE(edit.IsValid(false));
    EXPECT_EQ(edit.GetValue(), QStringLiteral("Müller"));
}

TEST(StringEdit, TypingFollowsCharCaseAndPasswordCharHides)
{
    TBDBStringEdit edit;
    edit.SetCharCase(ecUpperCase);
    QTest::keyClicks(&edit, QStringLiteral("abc"));
    EXPECT_EQ(edit.text(), QStringLiteral("ABC"));
    edit.SetPasswordChar(QLatin1Char('*'));
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    // A null character switches the hiding off again; any text stays as it was typed.
    edit.SetPasswordChar(QChar());
    EXPECT_EQ(edit.echoMode(), QLineEdit::Normal);
}

// ---- date and time edits ----

TEST(DateEdit, ValuesShowInTheShortDateFormat)
{
    ZGermanLocale locale;
    TBDBDateEdit edit;
    EXPECT_EQ(edit.maxLength(), 10);
    edit.SetValue(QDate(2003, 2, 1));
    EXPECT_EQ(edit.text(), QStringLiteral("01.02.2003"));
    EXPECT_EQ(edit.GetDate(), QDate(2003, 2, 1));

    edit.SetNullable(true);
    edit.SetValue(QVariant());
    EXPECT_EQ(edit.text(), QString());
    EXPECT_TRUE(edit.GetValue().isNull());
    // An invalid QDate stands for the date 0. It is a different input from the null QVariant
    // above, but both leave the edit empty.
    edit.SetValue(QDate());
    EXPECT_EQ(edit.text(), QString()) << "the date 0 shows empty";
}

TEST(DateEdit, EmptyGivesTheDateZeroWhenNotNullable)
{
    ZGermanLocale locale;
    TBDBDateEdit edit;
    edit.setText(QString());
    const QVariant value = edit.GetValue();
    // There are two levels of null here: the QVariant does hold a value, and the QDate inside it
    // is the null one. Code that tests only the variant would take this for a real date.
    EXPECT_FALSE(value.isNull());
    EXPECT_TRUE(value.toDate().isNull());
    EXPECT_TRUE(edit.GetDate().isNull());
}

TEST(DateEdit, ATypedDateIsRewrittenOnLeaving)
{
    ZEditWindow<TBDBDateEdit> w;
    ASSERT_TRUE(w.active);
    // The filter has turned this into "1.2.2003" by the time Tab comes; leaving reads it day first
    // and pads it to ten characters.
    w.Type(QStringLiteral("1-2-2003"));
    w.Leave();
    EXPECT_TRUE(w.FocusMovedOn());
    EXPECT_EQ(w.edit->text(), QStringLiteral("01.02.2003"));
    EXPECT_EQ(w.edit->GetDate(), QDate(2003, 2, 1));
}

TEST(DateEdit, AnInvalidTextGivesTheLastValidDate)
{
    ZGermanLocale locale;
    TBDBDateEdit edit;
    edit.SetValue(QDate(2010, 5, 4));
    edit.setText(QStringLiteral("31.02.2003"));
    EXPECT_FALSE(edit.IsValid(false));
    EXPECT_EQ(edit.GetDate(), QDate(2010, 5, 4));
}

TEST(TimeEdit, ValuesShowInTheLongTimeFormatAndMidnightEmpty)
{
    ZGermanLocale locale;
    TBDBTimeEdit edit;
    EXPECT_EQ(edit.maxLength(), 8);
    edit.SetValue(QTime(12, 30, 5));
    EXPECT_EQ(edit.text(), QStringLiteral("12:30:05"));
    // Midnight and an empty edit are the same thing here: QTime(0, 0) shows no text, and no text
    // reads back as QTime(0, 0).
    edit.SetValue(QTime(0, 0));
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(edit.GetValue(), QTime(0, 0));
}

TEST(TimeEdit, ATypedTimeWithoutSecondsIsRewrittenOnLeaving)
{
    ZEditWindow<TBDBTimeEdit> w;
    ASSERT_TRUE(w.active);
    // The part after the separator is a number of minutes, not a fraction of the hour: 9.5 is five
    // past nine. The missing seconds become 00.
    w.Type(QStringLiteral("9.5"));
    w.Leave();
    EXPECT_TRUE(w.FocusMovedOn());
    EXPECT_EQ(w.edit->text(), QStringLiteral("09:05:00"));
    EXPECT_EQ(w.edit->GetValue(), QTime(9, 5));
}

TEST(TimeEdit, AnImpossibleTimeKeepsTheFocus)
{
    ZEditWindow<TBDBTimeEdit> w;
    ASSERT_TRUE(w.active);
    QSignalSpy input(w.edit, &TBDBEdit::OnInputError);
    // The filter lets any digits through, so hour 25 is typed without trouble and refused only on
    // leaving.
    w.Type(QStringLiteral("25:00:00"));
    w.Leave();
    EXPECT_TRUE(w.FocusStayed());
    EXPECT_EQ(input.count(), 1);
}

// ---- the settings reach the edits through their Value property ----

TEST(EditValueProperty, CarriesTheValue)
{
    ZGermanLocale locale;
    TBDBFloatEdit number;
    // The name has to match a declared property exactly. For an unknown name setProperty would
    // merely store a dynamic property and the edit's text would stay "0,00", which is why the text
    // is checked as well.
    number.setProperty("Value", 2.5);
    EXPECT_EQ(number.text(), QStringLiteral("2,50"));
    EXPECT_DOUBLE_EQ(number.property("Value").toDouble(), 2.5);

    TBDBStringEdit text;
    text.setProperty("Value", QStringLiteral("Film"));
    EXPECT_EQ(text.property("Value").toString(), QStringLiteral("Film"));
}

} // namespace
