/*
 * Checks the EXIF reader from the inside out: single values first, then whole files. The
 * formatters and parsers are called directly from tables of inputs and expected results, and the
 * Canon decoder gets a ZCanonMakerNotes filled in memory, so those tests touch no disk. The file
 * tests write JPEG files into a temporary folder, let Exiv2 put tags into them, call ReadExifData
 * and compare the whole "Name=value" list with its answer. Two tests change state shared by the
 * process, the default locale and the registry of image formats, and put it back before they end.
 */
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ExifReader.h"
#include "ExifTestFiles.h"
#include "fields/Fields.h"
#include "imaging/Codecs.h"
#include "imaging/FormatRegistry.h"

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include "QtPrinters.h"

namespace {

// ---- helpers ----

QByteArray Utf16Le(const QString &text)
{
    // Each UTF-16 unit goes out low byte first, so "ö" (U+00F6) becomes F6 00. A character beyond
    // U+FFFF is already two QChars in the string and comes out as two units.
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    // The closing zero is one UTF-16 unit, hence two bytes. A caller that needs the bare text
    // takes it off again with chopped(2).
    bytes.append(2, '\0');
    return bytes;
}

// Picks the entries of one name in list order, repeats included. The "=" belongs to the
// comparison: without it "SubSecTime" would also pick up "SubSecTimeOriginal=12". The comparison
// respects case.
QStringList EntriesNamed(const QStringList &list, const QString &name)
{
    QStringList found;
    for (const QString &entry : list)
        if (entry.startsWith(name + u'='))
            found.append(entry);
    return found;
}

// GoogleTest builds a new fixture for every test, so each one has an empty folder of its own that
// goes away with it. File names may therefore repeat between tests, but files written within one
// test do see each other, which matters for companion files.
class ExifReaderFiles : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

} // namespace

// ---- formatters ----

struct FormatCase
{
    // Becomes the last part of the test's name, so it must be unique in its table and hold nothing
    // but letters and digits. The other case structs below use their Name in the same way.
    const char *Name;
    // A plain function pointer lets one table cover all formatters; one with another parameter
    // type needs an adapter such as FormatIntegerOfDouble.
    QString (*Format)(double);
    double Value;
    // An empty text stands for "no value to show". QString compares null and empty as equal, so a
    // formatter may return either.
    const char *Expected;
};

class ExifFormatters : public ::testing::TestWithParam<FormatCase>
{
};

// Fits the integer formatter to the table's signature. The cast drops decimals and is undefined
// for NaN, infinity and values beyond 64 bits, so rows using it must hold ordinary whole numbers.
QString FormatIntegerOfDouble(double value)
{
    return FormatExifInteger(static_cast<int64_t>(value));
}

TEST_P(ExifFormatters, GiveTheListedText)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(c.Format(c.Value), QString::fromLatin1(c.Expected));
}

// NaN is unequal to everything and fails each ordered comparison, so a formatter's test for zero
// or for a negative value does not catch it. The NaN rows make sure that it is handled on its own.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The tie rows use 0.125 and 0.375 because a double holds both exactly; they are true halves and
// go to the even digit, 0.12 and 0.38. Shutter speeds are powers of two: 2^7.97 is 250.7, shown as
// 1/251, and a value of -1 gives 2^1, two seconds. Apertures are powers of the square root of two
// cut after one decimal: 5 gives 5.657 and so "5.6", where rounding would give "5.7".
INSTANTIATE_TEST_SUITE_P(
    Table, ExifFormatters,
    ::testing::Values(FormatCase{"IntegerDigits", FormatIntegerOfDouble, 640, "640"},
                      FormatCase{"IntegerNegative", FormatIntegerOfDouble, -3, "-3"},
                      FormatCase{"IntegerZeroIsEmpty", FormatIntegerOfDouble, 0, ""},
                      FormatCase{"DecimalOneDecimal", FormatExifDecimal, 2.8, "2.8"},
                      FormatCase{"DecimalTwoDecimals", FormatExifDecimal, 1.0 / 3, "0.33"},
                      FormatCase{"DecimalWholeNumber", FormatExifDecimal, 100, "100"},
                      FormatCase{"DecimalNegative", FormatExifDecimal, -1.0 / 3, "-0.33"},
                      FormatCase{"DecimalTieRoundsToEvenDown", FormatExifDecimal, 0.125, "0.12"},
                      FormatCase{"DecimalTieRoundsToEvenUp", FormatExifDecimal, 0.375, "0.38"},
                      FormatCase{"DecimalRoundingToZeroIsEmpty", FormatExifDecimal, 0.004, ""},
                      FormatCase{"DecimalZeroIsEmpty", FormatExifDecimal, 0, ""},
                      FormatCase{"DecimalNaNIsEmpty", FormatExifDecimal, NaN, ""},
                      FormatCase{"DecimalInfiniteIsEmpty", FormatExifDecimal, Inf, ""},
                      FormatCase{"ExposureFraction", FormatExposureTime, 0.004, "1/250"},
                      FormatCase{"ExposureThird", FormatExposureTime, 1.0 / 3, "1/3"},
                      FormatCase{"ExposureOneSecond", FormatExposureTime, 1, "1"},
                      FormatCase{"ExposureSeconds", FormatExposureTime, 2.5, "2.5"},
                      FormatCase{"ExposureZeroIsEmpty", FormatExposureTime, 0, ""},
                      FormatCase{"ExposureNaNIsEmpty", FormatExposureTime, NaN, ""},
                      FormatCase{"ShutterWholeApex", FormatShutterSpeed, 8, "1/256"},
                      FormatCase{"ShutterRounded", FormatShutterSpeed, 7.97, "1/251"},
                      FormatCase{"ShutterNegativeIsSeconds", FormatShutterSpeed, -1, "2"},
                      FormatCase{"ShutterEightSeconds", FormatShutterSpeed, -3, "8"},
                      FormatCase{"ShutterZeroIsEmpty", FormatShutterSpeed, 0, ""},
                      FormatCase{"ShutterInfiniteIsEmpty", FormatShutterSpeed, Inf, ""},
                      FormatCase{"ApertureTruncated", FormatAperture, 5, "5.6"},
                      FormatCase{"ApertureWhole", FormatAperture, 6, "8"},
                      FormatCase{"ApertureRootTwo", FormatAperture, 1, "1.4"},
                      FormatCase{"ApertureTruncatesNotRounds", FormatAperture, 3, "2.8"},
                      FormatCase{"ApertureZeroIsEmpty", FormatAperture, 0, ""},
                      FormatCase{"ApertureNaNIsEmpty", FormatAperture, NaN, ""}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.Name); });

// A German default locale writes "5,6" through the locale-aware number routines.
TEST(ExifFormattersLocale, DecimalPointWhateverTheLocale)
{
    // A QLocale built without arguments copies the current default, so it has to be taken before
    // setDefault changes that.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString decimal = FormatExifDecimal(5.6);
    const QString aperture = FormatAperture(5);
    // Put back before the checks: the default locale belongs to the whole process, and tests that
    // run later would otherwise format numbers the German way.
    QLocale::setDefault(saved);
    EXPECT_EQ(decimal, u"5.6");
    EXPECT_EQ(aperture, u"5.6");
}

// ---- parsers ----

struct RationalCase
{
    const char *Name;
    const char *Text;
    // Times written as 1/n are coded as -n and whole seconds as a positive number, so -250 means
    // 1/250 s and 3 means three seconds. ParseRationalErrors reuses the struct and never looks at
    // this field.
    int Expected;
};

class ParseRationalValues : public ::testing::TestWithParam<RationalCase>
{
};

TEST_P(ParseRationalValues, GiveTheExposureCode)
{
    EXPECT_EQ(ParseRational(QString::fromLatin1(GetParam().Text)), GetParam().Expected);
}

// Both sides round halves to the even number. 5/2 is 2.5 and gives 2, while 7/2 is 3.5 and gives
// 4; below one second the inverse is rounded, so 10/2501 is 1/250.1 and gives -250, and 2/3 is
// 1/1.5 and gives -2. Exactly one second falls on the fraction side: 1/1 gives -1, not 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseRationalValues,
    ::testing::Values(RationalCase{"Fraction", "1/250", -250}, RationalCase{"OneOverOne", "1/1", -1},
                      RationalCase{"WholeSecondsTieToEven", "5/2", 2}, RationalCase{"WholeSecondsRounded", "10/3", 3},
                      RationalCase{"SecondsTieUpToEven", "7/2", 4}, RationalCase{"FractionRounded", "10/2501", -250},
                      RationalCase{"FractionTieToEven", "2/3", -2}, RationalCase{"ScaledFraction", "10/1250", -125}),
    [](const ::testing::TestParamInfo<RationalCase> &info) { return std::string(info.param.Name); });

// A fixture of its own although the rows have the same type: a table is bound to a fixture, and
// these texts must not run through the test that expects a value.
class ParseRationalErrors : public ::testing::TestWithParam<RationalCase>
{
};

TEST_P(ParseRationalErrors, Raise)
{
    EXPECT_THROW(ParseRational(QString::fromLatin1(GetParam().Text)), EConvertError);
}

// A zero on either side raises, not only in the denominator: 0/5 has no inverse and so no code.
// The slash and digits on both sides of it are required, so a bare "250" is an error too and is
// not read as seconds.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseRationalErrors,
    ::testing::Values(RationalCase{"ZeroDenominator", "1/0", 0}, RationalCase{"ZeroNumerator", "0/5", 0},
                      RationalCase{"LettersInNumerator", "a/5", 0}, RationalCase{"LettersInDenominator", "1/x", 0},
                      RationalCase{"NoDenominator", "1/", 0}, RationalCase{"NoSlash", "250", 0},
                      RationalCase{"Empty", "", 0}),
    [](const ::testing::TestParamInfo<RationalCase> &info) { return std::string(info.param.Name); });

struct DateTimeCase
{
    const char *Name;
    const char *Text;
    // A default-built QDate is invalid and stands for "no date" in the rows with year 0.
    QDate Date;
    QTime Time;
};

class ParseExifDateTimeValues : public ::testing::TestWithParam<DateTimeCase>
{
};

TEST_P(ParseExifDateTimeValues, SetDateAndTime)
{
    // Both start with values that the texts in the table do not contain. A result of 1999-01-01 or
    // 01:02:03 can then only mean that the parser left the variable alone.
    QDate date(1999, 1, 1);
    QTime time(1, 2, 3);
    ParseExifDateTime(QString::fromLatin1(GetParam().Text), date, time);
    EXPECT_EQ(date, GetParam().Date);
    EXPECT_EQ(time, GetParam().Time);
}

// The fields sit at fixed places: year at 0, month at 5, day at 8, hour at 11, minute at 14 and
// second at 17. The text needs 19 characters, and what follows them, such as ".55", is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseExifDateTimeValues,
    ::testing::Values(
        DateTimeCase{"Ordinary", "2005:06:07 08:09:10", QDate(2005, 6, 7), QTime(8, 9, 10)},
        DateTimeCase{"Midnight", "2004:02:29 00:00:00", QDate(2004, 2, 29), QTime(0, 0, 0)},
        DateTimeCase{"EndOfDay", "2010:12:31 23:59:59", QDate(2010, 12, 31), QTime(23, 59, 59)},
        // Year 0 is the unknown date: no date, and the time the caller had stays.
        DateTimeCase{"UnknownDate", "0000:00:00 00:00:00", QDate(), QTime(1, 2, 3)},
        DateTimeCase{"UnknownDateKeepsTimeOfText", "0000:00:00 12:30:00", QDate(), QTime(1, 2, 3)},
        // Digits are taken by position; the separators are not checked.
        DateTimeCase{"OtherSeparators", "2005-06-07T08.09.10", QDate(2005, 6, 7), QTime(8, 9, 10)},
        DateTimeCase{"TrailingSubSeconds", "2005:06:07 08:09:10.55", QDate(2005, 6, 7), QTime(8, 9, 10)}),
    [](const ::testing::TestParamInfo<DateTimeCase> &info) { return std::string(info.param.Name); });

struct DateTimeErrorCase
{
    const char *Name;
    const char *Text;
    QDate DateAfter; // what the date holds after the error (1999-01-01 = untouched)
};

class ParseExifDateTimeErrors : public ::testing::TestWithParam<DateTimeErrorCase>
{
};

// The error must not leave a half-set time behind, so the time is compared with its start value in
// every row, while the date depends on how far the parser got.
TEST_P(ParseExifDateTimeErrors, RaiseAndKeepTheTime)
{
    QDate date(1999, 1, 1);
    QTime time(1, 2, 3);
    EXPECT_THROW(ParseExifDateTime(QString::fromLatin1(GetParam().Text), date, time), EConvertError);
    EXPECT_EQ(date, GetParam().DateAfter);
    EXPECT_EQ(time, QTime(1, 2, 3));
}

// The rows pin down the order of work. All digits are read first, so a blank in the seconds or a
// missing time leaves even a valid date unset. Then the date is encoded, and only after that the
// time, which is why hour 25 raises with 2005-02-28 already stored. 2005 is no leap year, so its
// 29 February fails where that of 2004 above passes.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseExifDateTimeErrors,
    ::testing::Values(
        DateTimeErrorCase{"MonthThirteen", "2005:13:01 10:00:00", QDate(1999, 1, 1)},
        DateTimeErrorCase{"NoLeapDay", "2005:02:29 10:00:00", QDate(1999, 1, 1)},
        DateTimeErrorCase{"DayZero", "2005:01:00 10:00:00", QDate(1999, 1, 1)},
        // The date is encoded before the time, so it stays set.
        DateTimeErrorCase{"HourTwentyFive", "2005:02:28 25:00:00", QDate(2005, 2, 28)},
        DateTimeErrorCase{"MinuteSixty", "2005:02:28 10:60:00", QDate(2005, 2, 28)},
        DateTimeErrorCase{"LetterInMonth", "2005:0a:01 10:00:00", QDate(1999, 1, 1)},
        DateTimeErrorCase{"BlankInSecond", "2005:01:01 10:00: 5", QDate(1999, 1, 1)},
        DateTimeErrorCase{"DateOnly", "2005:01:01", QDate(1999, 1, 1)},
        DateTimeErrorCase{"Empty", "", QDate(1999, 1, 1)}),
    [](const ::testing::TestParamInfo<DateTimeErrorCase> &info) { return std::string(info.param.Name); });

// ---- Canon maker-note decoding ----

namespace {

// Every position holds 256, a value no table knows, so only the item under test can answer.
constexpr uint16_t kUnknown = 256;

// The lengths cover the highest positions that the table below writes: 32, 19 and 13. A new row
// with a higher position needs a longer array here. Texts and plain numbers of the notes are left
// as they are by default.
ZCanonMakerNotes NeutralNotes()
{
    ZCanonMakerNotes notes;
    notes.CameraSettings = QList<uint16_t>(33, kUnknown);
    notes.ShotInfo = QList<uint16_t>(20, kUnknown);
    notes.CustomFunctions = QList<uint16_t>(14, kUnknown);
    return notes;
}

// Returns a reference into the notes, so an assignment through it changes them; it must not
// outlive them. Any tag other than 1 and 4 ends up at the custom functions, which the table
// addresses with 15.
QList<uint16_t> &ArrayOf(ZCanonMakerNotes &notes, int tag)
{
    return tag == 1 ? notes.CameraSettings : tag == 4 ? notes.ShotInfo : notes.CustomFunctions;
}

} // namespace

struct CanonCase
{
    const char *Name;
    // The entry name without its "Canon." prefix; the test adds that when it filters the list.
    const char *Item;
    int Tag;
    // Positions count from the start of the array, with the length entry at 0. They are written
    // with operator[], which does not grow a list, so they must lie within the lengths of
    // NeutralNotes. Values are narrowed to 16 bits, and negative ones are given as their unsigned
    // form: 65535 for -1.
    QList<std::pair<int, int>> Values; // position, value
    QStringList Expected;              // the entries of Item, in order
};

class CanonMakerNoteItems : public ::testing::TestWithParam<CanonCase>
{
};

TEST_P(CanonMakerNoteItems, DecodeAsTheTablesSay)
{
    const CanonCase &c = GetParam();
    ZCanonMakerNotes notes = NeutralNotes();
    for (const auto &[position, value] : c.Values)
        ArrayOf(notes, c.Tag)[position] = uint16_t(value);
    QStringList list;
    ReadCanonMakerNotes(notes, list);
    // Only the entries of the item under test are compared, since the decoder runs over all
    // positions and the filler may bring out other items.
    EXPECT_EQ(EntriesNamed(list, QStringLiteral("Canon.") + QString::fromLatin1(c.Item)), c.Expected);
}

// Some rows rest on arithmetic. Focal lengths are divided by the units at position 25: 280 / 10
// and 705 / 10 give "28 - 70.5", and with 0 units nothing comes out. Flash bias is signed in steps
// of 1/32: 65504 is -32, so -1 EV. Bit fields give one entry per set bit, highest bit first:
// 0x2010 has bits 13 and 4, giving Internal Flash before FP Sync Enabled, and AF point 6 has bits
// 2 and 1, giving Left before Center.
INSTANTIATE_TEST_SUITE_P(
    Table, CanonMakerNoteItems,
    ::testing::Values(
        CanonCase{"MacroMode", "MacroMode", 1, {{1, 1}}, {"Canon.MacroMode=Macro"}},
        CanonCase{"MacroModeUnknownValue", "MacroMode", 1, {{1, 7}}, {}},
        CanonCase{"SelfTimerTenths", "SelfTimer", 1, {{2, 25}}, {"Canon.SelfTimer=2.5 s"}},
        CanonCase{"SelfTimerOff", "SelfTimer", 1, {{2, 0}}, {"Canon.SelfTimer=Off"}},
        CanonCase{"QualitySuperfine", "Quality", 1, {{3, 5}}, {"Canon.Quality=Superfine"}},
        CanonCase{"FlashModeExternal", "FlashMode", 1, {{4, 16}}, {"Canon.FlashMode=External Flash"}},
        CanonCase{"FlashModeNotFired", "FlashMode", 1, {{4, 0}}, {"Canon.FlashMode=Flash Not Fired"}},
        CanonCase{"DriveContinuous", "ContinuousDriveMode", 1, {{5, 1}}, {"Canon.ContinuousDriveMode=Continuous"}},
        // Two items share the name; each answers from its own position.
        CanonCase{"FocusModeFirst", "FocusMode", 1, {{7, 2}}, {"Canon.FocusMode=AI Focus"}},
        CanonCase{"FocusModeSecond", "FocusMode", 1, {{32, 1}}, {"Canon.FocusMode=Continuous"}},
        CanonCase{"FocusModeBoth", "FocusMode", 1, {{7, 3}, {32, 0}},
                  {"Canon.FocusMode=Manual Focus", "Canon.FocusMode=Single"}},
        CanonCase{"ImageSizeSmall", "ImageSize", 1, {{10, 2}}, {"Canon.ImageSize=Small"}},
        CanonCase{"EasyShootingPanFocus", "EasyShootingMode", 1, {{11, 11}}, {"Canon.EasyShootingMode=Pan Focus"}},
        CanonCase{"DigitalZoom", "DigitalZoom", 1, {{12, 1}}, {"Canon.DigitalZoom=2x"}},
        CanonCase{"ContrastLowIsMinusOne", "Contrast", 1, {{13, 65535}}, {"Canon.Contrast=Low"}},
        CanonCase{"SaturationHigh", "Saturation", 1, {{14, 1}}, {"Canon.Saturation=High"}},
        CanonCase{"SharpnessNormal", "Sharpness", 1, {{15, 0}}, {"Canon.Sharpness=Normal"}},
        CanonCase{"Iso", "ISO", 1, {{16, 17}}, {"Canon.ISO=100"}},
        CanonCase{"MeteringCenter", "MeteringMode", 1, {{17, 5}}, {"Canon.MeteringMode=Center Weighted"}},
        CanonCase{"FocusTypeLocked", "FocusType", 1, {{18, 8}}, {"Canon.FocusType=Locked (Pan Mode)"}},
        CanonCase{"AFPointSelected", "AFPointSelected", 1, {{19, 12291}}, {"Canon.AFPointSelected=Center"}},
        CanonCase{"ExposureModeADep", "ExposureMode", 1, {{20, 5}}, {"Canon.ExposureMode=A-DEP"}},
        CanonCase{"FocalLengthRange", "FocalLength", 1, {{25, 10}, {24, 280}, {23, 705}},
                  {"Canon.FocalLength=28 - 70.5"}},
        CanonCase{"FocalLengthWithoutUnits", "FocalLength", 1, {{25, 0}, {24, 280}, {23, 700}}, {}},
        CanonCase{"FlashActivityFired", "FlashActivity", 1, {{28, 1}}, {"Canon.FlashActivity=Fired"}},
        CanonCase{"FlashDetailsTwoBits", "FlashDetails", 1, {{29, 0x2010}},
                  {"Canon.FlashDetails=Internal Flash", "Canon.FlashDetails=FP Sync Enabled"}},
        CanonCase{"FlashDetailsRearCurtain", "FlashDetails", 1, {{29, 0x0080}},
                  {"Canon.FlashDetails=2nd(\"rear\")-Curtain Sync Used"}},
        CanonCase{"FlashDetailsAllBits", "FlashDetails", 1, {{29, 0x6890}},
                  {"Canon.FlashDetails=External E-TTL", "Canon.FlashDetails=Internal Flash",
                   "Canon.FlashDetails=FP Sync Used", "Canon.FlashDetails=2nd(\"rear\")-Curtain Sync Used",
                   "Canon.FlashDetails=FP Sync Enabled"}},
        CanonCase{"WhiteBalance", "WhiteBalance", 4, {{7, 4}}, {"Canon.WhiteBalance=Flourescent"}},
        CanonCase{"SequenceNumber", "SequenceNumber", 4, {{9, 3}}, {"Canon.SequenceNumber=3"}},
        CanonCase{"SequenceNumberZero", "SequenceNumber", 4, {{9, 0}}, {}},
        CanonCase{"AFPointUsedTwo", "AFPointUsed", 4, {{14, 6}}, {"Canon.AFPointUsed=Left", "Canon.AFPointUsed=Center"}},
        CanonCase{"AFPointUsedNone", "AFPointUsed", 4, {{14, 0}}, {}},
        CanonCase{"FlashBiasMinusOne", "FlashBias", 4, {{15, 65504}}, {"Canon.FlashBias=-1 EV"}},
        CanonCase{"FlashBiasZero", "FlashBias", 4, {{15, 0}}, {"Canon.FlashBias=0 EV"}},
        CanonCase{"SubjectDistance", "SubjectDistance", 4, {{19, 1234}}, {"Canon.SubjectDistance=1234"}},
        CanonCase{"NoiseReduction", "LongExposureNoiseReduction", 15, {{1, 1}},
                  {"Canon.LongExposureNoiseReduction=On"}},
        CanonCase{"Bracketting", "AutoExposureBracketting", 15, {{7, 2}},
                  {"Canon.AutoExposureBracketting=-,0,+/Enabled"}},
        CanonCase{"SetButton", "SETBtnFunctionShooting", 15, {{12, 3}},
                  {"Canon.SETBtnFunctionShooting=Select Parameters"}},
        CanonCase{"SensorCleaning", "SensorCleaning", 15, {{13, 1}}, {"Canon.SensorCleaning=Disable"}}),
    [](const ::testing::TestParamInfo<CanonCase> &info) { return std::string(info.param.Name); });

// Only the first of the three arrays is filled, and only up to position 3; the other two stay
// empty. The decoder has to check each position against the actual size of its array, and neither
// a short nor an empty one may bring out an entry.
TEST(CanonMakerNotes, PositionsBeyondTheArrayGiveNothing)
{
    ZCanonMakerNotes notes;
    notes.CameraSettings = {4, 1, 0, 3}; // length entry, macro, self-timer, quality
    QStringList list;
    ReadCanonMakerNotes(notes, list);
    EXPECT_EQ(list, QStringList({"Canon.MacroMode=Macro", "Canon.SelfTimer=Off", "Canon.Quality=Fine"}));
}

TEST(CanonMakerNotes, TextsAndNumbersTrimmedAndEmptyOnesLeftOut)
{
    ZCanonMakerNotes notes;
    notes.ImageType = QStringLiteral("  IMG:EOS 10D JPEG  ");
    // A missing text and a serial number of 0 are treated alike: both mean that the camera gave no
    // value, and no entry with an empty right side appears.
    notes.FirmwareVersion = QString();
    notes.OwnerName = QStringLiteral("Hans Huber\t");
    notes.ImageNumber = 1000123;
    notes.CameraSerialNumber = 0;
    QStringList list;
    ReadCanonMakerNotes(notes, list);
    // The order is that of decoding, not of the alphabet, which would put ImageNumber before
    // ImageType. Sorting is left to ReadExifData.
    EXPECT_EQ(list, QStringList({"Canon.ImageType=IMG:EOS 10D JPEG", "Canon.ImageNumber=1000123",
                                 "Canon.OwnerName=Hans Huber"}));
}

// ReadExifData may hand over a list that already has entries in it. The entry that was there stays
// first, although "Canon" sorts before "Make".
TEST(CanonMakerNotes, AppendsWithoutClearing)
{
    ZCanonMakerNotes notes;
    notes.OwnerName = QStringLiteral("Eva");
    QStringList list{QStringLiteral("Make=Canon")};
    ReadCanonMakerNotes(notes, list);
    EXPECT_EQ(list, QStringList({"Make=Canon", "Canon.OwnerName=Eva"}));
}

// ---- reading files ----

struct ExifTagCase
{
    const char *Name;
    // Exiv2's full key: family, group and tag. The name in the entry is the reader's own and can
    // differ from the tag part, as with FlashPixVersion.
    const char *Key;
    // For tags of undefined type the text lists byte values, so "48 50 50 49" stands for the
    // characters 0221.
    const char *Value;     // as Exiv2 reads the tag's value from text
    const char *Expected;  // the one entry, or empty for none
};

class ExifTagEntries : public ::testing::TestWithParam<ExifTagCase>
{
protected:
    QTemporaryDir dir;
};

TEST_P(ExifTagEntries, OneTagGivesItsEntry)
{
    const ExifTagCase &c = GetParam();
    const QString file = QDir(dir.path()).filePath(QStringLiteral("tag.jpg"));
    // Assigning a std::string to a new tag makes Exiv2 parse it as the tag's own type. "1/250" is
    // thus stored as a rational, not as text, and the reader meets what a camera would write.
    WriteJpegWithExif(file, [&](Exiv2::ExifData &data) { data[c.Key] = std::string(c.Value); });
    QStringList list;
    const bool found = ReadExifData(file, list);
    const QString expected = QString::fromUtf8(c.Expected);
    if (expected.isEmpty()) {
        EXPECT_FALSE(found);
        EXPECT_TRUE(list.isEmpty()) << list.join(u'|').toStdString();
    } else {
        EXPECT_TRUE(found);
        // Comparing the whole list also shows that the single tag brings no further entry with it.
        EXPECT_EQ(list, QStringList{expected});
    }
}

// Numbers are rounded to two decimals and lose trailing zeros: 300/7 gives 42.86, 3072000/1290
// gives 2381.4, and 299/1000 gives 0.3. The two rows with large rationals would break if the parts
// were read as signed: 4294967295 would become -1, and 4000000000 would turn the focal length of
// 40 negative. Tags with several values join them with semicolons, but for ISO only the first
// counts. A number that is zero gives no entry at all.
INSTANTIATE_TEST_SUITE_P(
    Table, ExifTagEntries,
    ::testing::Values(
        ExifTagCase{"ExposureFraction", "Exif.Photo.ExposureTime", "1/250", "ExposureTime=1/250"},
        ExifTagCase{"ExposureSeconds", "Exif.Photo.ExposureTime", "5/2", "ExposureTime=2.5"},
        ExifTagCase{"ExposureZeroDenominator", "Exif.Photo.ExposureTime", "1/0", ""},
        // The unsigned parts of a rational above 2^31 stay unsigned.
        ExifTagCase{"ExposureLargeDenominator", "Exif.Photo.ExposureTime", "1/4294967295", "ExposureTime=1/4294967295"},
        ExifTagCase{"FocalLengthLargeNumerator", "Exif.Photo.FocalLength", "4000000000/100000000", "FocalLength=40"},
        ExifTagCase{"ShutterSpeed", "Exif.Photo.ShutterSpeedValue", "797/100", "ShutterSpeedValue=1/251"},
        ExifTagCase{"ShutterSpeedLong", "Exif.Photo.ShutterSpeedValue", "-1/1", "ShutterSpeedValue=2"},
        ExifTagCase{"Aperture", "Exif.Photo.ApertureValue", "5/1", "ApertureValue=5.6"},
        ExifTagCase{"MaxAperture", "Exif.Photo.MaxApertureValue", "3/1", "MaxApertureValue=2.8"},
        ExifTagCase{"FNumber", "Exif.Photo.FNumber", "56/10", "FNumber=5.6"},
        ExifTagCase{"FocalLength", "Exif.Photo.FocalLength", "1000/3", "FocalLength=333.33"},
        ExifTagCase{"Brightness", "Exif.Photo.BrightnessValue", "-133/100", "BrightnessValue=-1.33"},
        ExifTagCase{"ExposureBias", "Exif.Photo.ExposureBiasValue", "-1/3", "ExposureBiasValue=-0.33"},
        ExifTagCase{"ExposureBiasZero", "Exif.Photo.ExposureBiasValue", "0/3", ""},
        ExifTagCase{"SubjectDistance", "Exif.Photo.SubjectDistance", "7/2", "SubjectDistance=3.5"},
        ExifTagCase{"CompressedBits", "Exif.Photo.CompressedBitsPerPixel", "5/1", "CompressedBitsPerPixel=5"},
        ExifTagCase{"ExposureIndex", "Exif.Photo.ExposureIndex", "200/1", "ExposureIndex=200"},
        ExifTagCase{"FocalPlaneX", "Exif.Photo.FocalPlaneXResolution", "3072000/1290", "FocalPlaneXResolution=2381.4"},
        ExifTagCase{"FocalPlaneY", "Exif.Photo.FocalPlaneYResolution", "2048000/860", "FocalPlaneYResolution=2381.4"},
        ExifTagCase{"FocalPlaneUnitKeepsItsName", "Exif.Photo.FocalPlaneResolutionUnit", "2",
                    "FicalPlaneResolutionUnit=2"},
        ExifTagCase{"IsoFirstValue", "Exif.Photo.ISOSpeedRatings", "400 800", "ISOSpeedRatings=400"},
        ExifTagCase{"FlashZeroGivesNothing", "Exif.Photo.Flash", "0", ""},
        ExifTagCase{"FlashFired", "Exif.Photo.Flash", "9", "Flash=9"},
        ExifTagCase{"ColorSpace", "Exif.Photo.ColorSpace", "1", "ColorSpace=1"},
        ExifTagCase{"ExposureProgram", "Exif.Photo.ExposureProgram", "2", "ExposureProgram=2"},
        ExifTagCase{"LightSource", "Exif.Photo.LightSource", "10", "LightSource=10"},
        ExifTagCase{"MeteringMode", "Exif.Photo.MeteringMode", "5", "MeteringMode=5"},
        ExifTagCase{"SensingMethod", "Exif.Photo.SensingMethod", "2", "SensingMethod=2"},
        ExifTagCase{"FileSourceByte", "Exif.Photo.FileSource", "3", "FileSource=3"},
        ExifTagCase{"SceneTypeByte", "Exif.Photo.SceneType", "1", "SceneType=1"},
        ExifTagCase{"PixelX", "Exif.Photo.PixelXDimension", "3072", "PixelXDimension=3072"},
        ExifTagCase{"PixelY", "Exif.Photo.PixelYDimension", "2048", "PixelYDimension=2048"},
        ExifTagCase{"Orientation", "Exif.Image.Orientation", "6", "Orientation=6"},
        ExifTagCase{"ResolutionUnit", "Exif.Image.ResolutionUnit", "2", "ResolutionUnit=2"},
        ExifTagCase{"XResolution", "Exif.Image.XResolution", "72/1", "XResolution=72"},
        ExifTagCase{"YResolution", "Exif.Image.YResolution", "300/7", "YResolution=42.86"},
        ExifTagCase{"YCbCrPositioning", "Exif.Image.YCbCrPositioning", "1", "YCbCrPositioning=1"},
        ExifTagCase{"ArtistTrimmed", "Exif.Image.Artist", "  Anna Maier  ", "Artist=Anna Maier"},
        ExifTagCase{"ArtistOnlyBlanks", "Exif.Image.Artist", "    ", ""},
        ExifTagCase{"CopyrightUtf8", "Exif.Image.Copyright", "\xC2\xA9 J\xC3\xBCrgen", "Copyright=\xC2\xA9 J\xC3\xBCrgen"},
        ExifTagCase{"DateTime", "Exif.Image.DateTime", "2005:06:07 08:09:10", "DateTime=2005:06:07 08:09:10"},
        ExifTagCase{"DateTimeOriginal", "Exif.Photo.DateTimeOriginal", "2005:06:07 08:09:10",
                    "DateTimeOriginal=2005:06:07 08:09:10"},
        ExifTagCase{"DateTimeDigitized", "Exif.Photo.DateTimeDigitized", "2006:01:02 03:04:05",
                    "DateTimeDigitized=2006:01:02 03:04:05"},
        ExifTagCase{"Software", "Exif.Image.Software", "Firmware 1.1.0", "Software=Firmware 1.1.0"},
        ExifTagCase{"SubSecTime", "Exif.Photo.SubSecTime", "55", "SubSecTime=55"},
        ExifTagCase{"SubSecTimeOriginal", "Exif.Photo.SubSecTimeOriginal", "12", "SubSecTimeOriginal=12"},
        ExifTagCase{"SubSecTimeDigitized", "Exif.Photo.SubSecTimeDigitized", "07", "SubSecTimeDigitized=07"},
        ExifTagCase{"RelatedSoundFile", "Exif.Photo.RelatedSoundFile", "SND00001.WAV", "RelatedSoundFile=SND00001.WAV"},
        ExifTagCase{"ExifVersion", "Exif.Photo.ExifVersion", "48 50 50 49", "ExifVersion=0221"},
        ExifTagCase{"FlashpixVersionName", "Exif.Photo.FlashpixVersion", "48 49 48 48", "FlashPixVersion=0100"},
        ExifTagCase{"WhitePoint", "Exif.Image.WhitePoint", "313/1000 329/1000", "WhitePoint=0.31;0.33"},
        ExifTagCase{"WhitePointAllZero", "Exif.Image.WhitePoint", "0/1 0/1", ""},
        ExifTagCase{"Chromaticities", "Exif.Image.PrimaryChromaticities",
                    "64/100 33/100 21/100 71/100 15/100 6/100", "PrimaryChromaticities=0.64;0.33;0.21;0.71;0.15;0.06"},
        ExifTagCase{"YCbCrCoefficients", "Exif.Image.YCbCrCoefficients", "299/1000 587/1000 114/1000",
                    "YCbCrCoefficients=0.3;0.59;0.11"},
        // A 0 among the values formats to nothing but keeps its place.
        ExifTagCase{"ReferenceBlackWhiteWithZero", "Exif.Image.ReferenceBlackWhite",
                    "0/1 255/1 128/1 255/1 128/1 255/1", "ReferenceBlackWhite=;255;128;255;128;255"}),
    [](const ::testing::TestParamInfo<ExifTagCase> &info) { return std::string(info.param.Name); });

// The comparison is exact, so this also shows that a file without a maker note gets no
// "MakerNoteFound" entry.
TEST_F(ExifReaderFiles, OnlyMakeAndModelGiveExactlyTheseTwo)
{
    const QString file = path(QStringLiteral("two.jpg"));
    WriteJpegWithExif(file, [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Acme");
        data["Exif.Image.Model"] = std::string("Box 1");
    });
    QStringList list;
    EXPECT_TRUE(ReadExifData(file, list));
    EXPECT_EQ(list, QStringList({"Make=Acme", "Model=Box 1"}));
}

TEST_F(ExifReaderFiles, TextCutAtNulAndTrimmed)
{
    const QString file = path(QStringLiteral("nul.jpg"));
    WriteJpegWithExif(file, [](Exiv2::ExifData &data) {
        // The length has to be given because the QByteArray constructor would otherwise stop at
        // the zero byte. The cut comes before the trimming: first "rest of buffer" goes, then the
        // two blanks that end up last.
        SetBytes(data, "Exif.Image.Model", Exiv2::asciiString, QByteArray("EOS 10D  \0rest of buffer", 24));
        // With the zero byte in front nothing is left after the cut, so Make must be missing from
        // the result.
        SetBytes(data, "Exif.Image.Make", Exiv2::asciiString, QByteArray("\0Hidden", 7));
    });
    QStringList list;
    EXPECT_TRUE(ReadExifData(file, list));
    EXPECT_EQ(list, QStringList({"Model=EOS 10D"}));
}

TEST_F(ExifReaderFiles, WindowsTagsAreUtf16)
{
    const QString file = path(QStringLiteral("xp.jpg"));
    WriteJpegWithExif(file, [](Exiv2::ExifData &data) {
        // These tags are stored as plain bytes, so the UTF-16 text is written as unsignedByte and
        // the encoding is left to the reader. The blanks around this title must be trimmed after
        // decoding, when they are characters again.
        SetBytes(data, "Exif.Image.XPTitle", Exiv2::unsignedByte, Utf16Le(QStringLiteral(" Sommer in Köln ")));
        SetBytes(data, "Exif.Image.XPAuthor", Exiv2::unsignedByte, Utf16Le(QStringLiteral("Jürgen")));
        SetBytes(data, "Exif.Image.XPComment", Exiv2::unsignedByte, Utf16Le(QStringLiteral("Nachts")));
        SetBytes(data, "Exif.Image.XPKeywords", Exiv2::unsignedByte, Utf16Le(QStringLiteral("Dom;Rhein")));
        SetBytes(data, "Exif.Image.XPSubject", Exiv2::unsignedByte, Utf16Le(QStringLiteral("Reise")));
    });
    QStringList list;
    EXPECT_TRUE(ReadExifData(file, list));
    EXPECT_EQ(list, QStringList({QStringLiteral("XPAuthor=Jürgen"), QStringLiteral("XPComment=Nachts"),
                                 QStringLiteral("XPKeywords=Dom;Rhein"), QStringLiteral("XPSubject=Reise"),
                                 QStringLiteral("XPTitle=Sommer in Köln")}));
}

// A comment begins with eight bytes that name its character code, and the text follows. The reader
// makes two entries of it, one for each part.
TEST_F(ExifReaderFiles, UserCommentTextAndCode)
{
    struct Case
    {
        const char *Name;
        QByteArray Bytes;
        QStringList Expected;
    };
    // The lengths are spelled out because the codes are padded with zero bytes: "ASCII" needs
    // three and "UNICODE" one to fill eight. The Unicode text goes without its terminator, so it
    // has to be read by its length rather than up to a zero.
    const QList<Case> cases = {
        {"Ascii", QByteArray("ASCII\0\0\0Am See  ", 16), {"UserComment=Am See", "UserCommentCode=ASCII"}},
        {"Unicode", QByteArray("UNICODE\0", 8) + Utf16Le(QStringLiteral("Grüße")).chopped(2),
         {QStringLiteral("UserComment=Grüße"), "UserCommentCode=UNICODE"}},
        // Cameras fill the comment with blanks behind an undefined code: nothing to show.
        {"BlankUndefined", QByteArray(8, '\0') + QByteArray(20, ' '), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = path(QString::fromLatin1(c.Name) + QStringLiteral(".jpg"));
        WriteJpegWithExif(file, [&](Exiv2::ExifData &data) {
            SetBytes(data, "Exif.Photo.UserComment", Exiv2::undefined, c.Bytes);
        });
        QStringList list;
        // A comment without visible text counts as no data, so the blank case must answer false as
        // well as leave the list empty.
        EXPECT_EQ(ReadExifData(file, list), !c.Expected.isEmpty());
        EXPECT_EQ(list, c.Expected);
    }
}

TEST_F(ExifReaderFiles, ManyTagsComeSortedIgnoringCase)
{
    const QString file = path(QStringLiteral("many.jpg"));
    WriteJpegWithExif(file, [](Exiv2::ExifData &data) {
        // The tags are set in an order unlike the expected one, so the result can only come from
        // sorting, not from the order of insertion.
        data["Exif.Image.Model"] = std::string("Box 1");
        data["Exif.Image.Make"] = std::string("Acme");
        data["Exif.Photo.FNumber"] = std::string("28/10");
        data["Exif.Photo.ExposureTime"] = std::string("1/60");
        data["Exif.Photo.ApertureValue"] = std::string("3/1");
        data["Exif.Image.Artist"] = std::string("Eva");
    });
    QStringList list;
    ASSERT_TRUE(ReadExifData(file, list));
    // "FNumber" sorts among the F's without regard to the capital N.
    EXPECT_EQ(list, QStringList({"ApertureValue=2.8", "Artist=Eva", "ExposureTime=1/60", "FNumber=2.8", "Make=Acme",
                                 "Model=Box 1"}));
}

// The list works as a sorted list without repeats for the time of the call: what the caller
// had is sorted in, and an entry already there (in any case) is not added twice.
TEST_F(ExifReaderFiles, ExistingEntriesAreSortedAndNotRepeated)
{
    const QString file = path(QStringLiteral("merge.jpg"));
    WriteJpegWithExif(file, [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Acme");
        data["Exif.Image.Model"] = std::string("Box 1");
    });
    // The whole entry is compared, name and value. "make=ACME" equals the file's "Make=Acme" when
    // case is ignored, so the caller's spelling stays and the new one is dropped. It also has to
    // sort before "Model", which a comparison with case would reverse.
    QStringList list{QStringLiteral("zoom=3"), QStringLiteral("make=ACME"), QStringLiteral("Artist=Eva")};
    EXPECT_TRUE(ReadExifData(file, list));
    EXPECT_EQ(list, QStringList({"Artist=Eva", "make=ACME", "Model=Box 1", "zoom=3"}));
}

TEST_F(ExifReaderFiles, CanonMakerNoteIsDecoded)
{
    const QString file = path(QStringLiteral("canon.jpg"));
    // As in NeutralNotes, 256 fills the positions that are not under test, here written into a
    // real maker note that Exiv2 has to encode and decode.
    QList<int> settings(33, 256);
    settings[0] = 66; // the length entry: 33 values of two bytes
    settings[1] = 1;  // macro
    settings[3] = 3;  // fine
    // Long end, short end and units per millimetre: 70 / 10 and 300 / 10 give "7 - 30".
    settings[23] = 300;
    settings[24] = 70;
    settings[25] = 10;
    settings[29] = 0x2010;
    QList<int> shotInfo(20, 256);
    shotInfo[0] = 40;
    shotInfo[7] = 5;   // flash
    shotInfo[14] = 2;  // centre point
    // As a signed 16-bit number this is -12, Canon's code for a third of a stop. The expected text
    // is therefore -0.33 EV and not the -0.375 that a division by 32 would give.
    shotInfo[15] = 65524;
    QList<int> customFunctions(14, 256);
    customFunctions[0] = 28;
    customFunctions[13] = 0;
    WriteJpegWithExif(file, [&](Exiv2::ExifData &data) {
        // The make decides whether the note is decoded: with "Acme", as in
        // OtherMakersNoteIsOnlyFound, the reader would only report that a note exists.
        data["Exif.Image.Make"] = std::string("Canon");
        data["Exif.Image.Model"] = std::string("Canon EOS 10D");
        Exiv2::UShortValue cs, si, cf;
        cs.read(Numbers(settings));
        si.read(Numbers(shotInfo));
        cf.read(Numbers(customFunctions));
        // Exiv2's add clones the value it is given, so the pointers to these locals need not stay
        // valid after the lambda returns.
        data.add(Exiv2::ExifKey("Exif.Canon.CameraSettings"), &cs);
        data.add(Exiv2::ExifKey("Exif.Canon.ShotInfo"), &si);
        data.add(Exiv2::ExifKey("Exif.Canon.CustomFunctions"), &cf);
        data["Exif.Canon.ImageType"] = std::string("IMG:EOS 10D JPEG");
        data["Exif.Canon.FirmwareVersion"] = std::string("Firmware 2.0.0");
        data["Exif.Canon.OwnerName"] = std::string("Hans Huber ");
        // Exiv2's tag names differ from the entry names here: FileNumber comes out as
        // Canon.ImageNumber and SerialNumber as Canon.CameraSerialNumber.
        data["Exif.Canon.FileNumber"] = uint32_t(1000123);
        data["Exif.Canon.SerialNumber"] = uint32_t(560123456);
    });
    QStringList list;
    ASSERT_TRUE(ReadExifData(file, list));
    // Written in the order of decoding and looked up one by one, because the list comes back
    // sorted and the filler may add entries that are not named here.
    const QStringList expected = {"MakerNoteFound=Yes",
                                  "Canon.MacroMode=Macro",
                                  "Canon.Quality=Fine",
                                  "Canon.FocalLength=7 - 30",
                                  "Canon.WhiteBalance=Flash",
                                  "Canon.AFPointUsed=Center",
                                  "Canon.FlashBias=-0.33 EV",
                                  "Canon.SensorCleaning=Enable",
                                  "Canon.ImageType=IMG:EOS 10D JPEG",
                                  "Canon.FirmwareVersion=Firmware 2.0.0",
                                  "Canon.ImageNumber=1000123",
                                  "Canon.OwnerName=Hans Huber",
                                  "Canon.CameraSerialNumber=560123456"};
    for (const QString &entry : expected)
        EXPECT_TRUE(list.contains(entry)) << entry.toStdString() << " in " << list.join(u'|').toStdString();
    // FP Sync Enabled comes first here, though the decoder alone gives the higher bit, Internal
    // Flash, first: ReadExifData has sorted the list by then.
    EXPECT_EQ(EntriesNamed(list, QStringLiteral("Canon.FlashDetails")),
              QStringList({"Canon.FlashDetails=FP Sync Enabled", "Canon.FlashDetails=Internal Flash"}));
    // The filler 256 is no value of these tables.
    EXPECT_TRUE(EntriesNamed(list, QStringLiteral("Canon.FlashMode")).isEmpty());
    // std::is_sorted needs a strict "less than"; entries that are equal when case is ignored may
    // still stand side by side.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }));
}

TEST_F(ExifReaderFiles, OtherMakersNoteIsOnlyFound)
{
    const QString file = path(QStringLiteral("acme.jpg"));
    WriteJpegWithExif(file, [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Acme");
        // The six bytes form no known maker note. The reader must report that a note is there
        // without trying Canon's tables on it.
        SetBytes(data, "Exif.Photo.MakerNote", Exiv2::undefined, QByteArray("\x01\x02\x03\x04\x05\x06", 6));
    });
    QStringList list;
    EXPECT_TRUE(ReadExifData(file, list));
    EXPECT_EQ(list, QStringList({"Make=Acme", "MakerNoteFound=Yes"}));
}

TEST_F(ExifReaderFiles, CompanionFileDescribesTheCameraFile)
{
    // A camera format of the registry, as the RAW reader or a user format registers one.
    ZImageFormat raw;
    // Has to match the number given to UnregisterImageFormat below, or the test format would stay
    // registered.
    raw.FileType = 11077;
    raw.FullName = QStringLiteral("Test camera files");
    raw.Extensions = QStringLiteral("crw;tst");
    RegisterImageFormat(raw);
    // The registry outlives this test, so a guard removes the format when the scope is left, also
    // by an exception. Otherwise later tests would take ".crw" and ".tst" for this format.
    struct Unregister
    {
        ~Unregister() { UnregisterImageFormat(11077); }
    } unregister;

    // Returns the full list and not just the model, so the comparisons below also fail when
    // entries of two files get mixed.
    const auto modelOf = [](const QString &file) {
        QStringList list;
        ReadExifData(file, list);
        return list;
    };
    // The inner lambda keeps the pointer, not a copy of the text. That holds here because string
    // literals are passed, which live as long as the program.
    const auto withModel = [](const char *model) {
        return [model](Exiv2::ExifData &data) { data["Exif.Image.Model"] = std::string(model); };
    };

    // The camera file has no readable content, so any entry must come from a neighbour. Both kinds
    // of companion are present, and the ".thm" has to win over the ".jpg".
    WriteAll(path(QStringLiteral("IMG_1.crw")), QByteArray("not a picture at all"));
    WriteJpegWithExif(path(QStringLiteral("IMG_1.thm")), withModel("from thm"));
    WriteJpegWithExif(path(QStringLiteral("IMG_1.jpg")), withModel("from jpg"));
    EXPECT_EQ(modelOf(path(QStringLiteral("IMG_1.crw"))), QStringList({"Model=from thm"}));

    WriteAll(path(QStringLiteral("IMG_2.crw")), QByteArray("not a picture at all"));
    WriteJpegWithExif(path(QStringLiteral("IMG_2.jpg")), withModel("from jpg"));
    EXPECT_EQ(modelOf(path(QStringLiteral("IMG_2.crw"))), QStringList({"Model=from jpg"}));

    // Without a companion the camera file itself is read; this one has nothing to read.
    WriteAll(path(QStringLiteral("IMG_3.crw")), QByteArray("not a picture at all"));
    QStringList list;
    EXPECT_FALSE(ReadExifData(path(QStringLiteral("IMG_3.crw")), list));
    EXPECT_TRUE(list.isEmpty());

    // A TIFF file with a JPEG file of the same name beside it.
    WriteAll(path(QStringLiteral("scan.tif")), QByteArray("II*\0garbage", 11));
    WriteJpegWithExif(path(QStringLiteral("scan.jpg")), withModel("scanner jpg"));
    EXPECT_EQ(modelOf(path(QStringLiteral("scan.tif"))), QStringList({"Model=scanner jpg"}));

    // A JPEG file with a ".thm" beside it is described by the ".thm".
    WriteJpegWithExif(path(QStringLiteral("IMG_4.jpg")), withModel("own"));
    WriteJpegWithExif(path(QStringLiteral("IMG_4.thm")), withModel("thumbnail"));
    EXPECT_EQ(modelOf(path(QStringLiteral("IMG_4.jpg"))), QStringList({"Model=thumbnail"}));
}

TEST_F(ExifReaderFiles, UnknownExtensionLeavesTheListAlone)
{
    const QString picture = path(QStringLiteral("real.jpg"));
    WriteJpegWithExif(picture, [](Exiv2::ExifData &data) { data["Exif.Image.Make"] = std::string("Acme"); });
    const QString renamed = path(QStringLiteral("real.txt"));
    // The copy has the same bytes as a file the reader would accept, so only the extension can be
    // the reason for the refusal.
    ASSERT_TRUE(QFile::copy(picture, renamed));
    // Deliberately out of order: a reader that sorted the list before looking at the extension
    // would be noticed. The answer is false although the list holds entries, unlike for a picture
    // file without data.
    QStringList list{QStringLiteral("b=2"), QStringLiteral("a=1")};
    EXPECT_FALSE(ReadExifData(renamed, list));
    EXPECT_EQ(list, QStringList({"b=2", "a=1"}));
}

TEST_F(ExifReaderFiles, FilesWithoutDataGiveFalseAndNoException)
{
    // A JPEG whose EXIF block is cut off in the middle, and one whose TIFF header is garbage.
    const QString source = path(QStringLiteral("source.jpg"));
    WriteJpegWithExif(source, [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Acme");
        // The long text makes the EXIF block far longer than 200 bytes, so the cut made below
        // falls inside it.
        data["Exif.Image.Artist"] = std::string(2000, 'x');
    });
    const QByteArray whole = ReadAll(source);
    const qsizetype exifAt = whole.indexOf(QByteArray("Exif\0\0", 6));
    // indexOf gives -1 when the mark is missing; the offsets below would then point at the wrong
    // bytes, so the test stops here.
    ASSERT_GT(exifAt, 0);
    QByteArray badHeader = whole;
    // Skips the six bytes of the mark and overwrites the TIFF header: byte order, magic number and
    // the offset of the first directory. Without these the rest of the block cannot be
    // interpreted, although the segment around it is intact.
    badHeader.replace(exifAt + 6, 8, QByteArray("\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xF8", 8));

    WritePlainJpeg(path(QStringLiteral("plain.jpg")));
    WriteAll(path(QStringLiteral("text.jpg")), QByteArray("This is a letter, not a picture.\n"));
    WriteAll(path(QStringLiteral("empty.jpg")), QByteArray());
    WriteAll(path(QStringLiteral("truncated.jpg")), whole.left(exifAt + 200));
    WriteAll(path(QStringLiteral("badheader.jpg")), badHeader);

    // "missing.jpg" is never written: a file that does not exist gives the same answer as one
    // without data, not an error.
    for (const char *name : {"plain.jpg", "text.jpg", "empty.jpg", "truncated.jpg", "badheader.jpg", "missing.jpg"}) {
        SCOPED_TRACE(name);
        QStringList list;
        // Starts as true so that a call that throws, and so never assigns, fails the next check as
        // well.
        bool found = true;
        EXPECT_NO_THROW(found = ReadExifData(path(QString::fromLatin1(name)), list));
        EXPECT_FALSE(found);
        EXPECT_TRUE(list.isEmpty()) << list.join(u'|').toStdString();
    }
}

// The answer is about the list, not the file: entries the caller had make it true.
TEST_F(ExifReaderFiles, AnswerTellsWhetherTheListHoldsEntries)
{
    // The same kind of file gives false in the test before, where the list starts empty; only the
    // caller's entry makes the difference.
    WritePlainJpeg(path(QStringLiteral("plain.jpg")));
    QStringList list{QStringLiteral("Make=Acme")};
    EXPECT_TRUE(ReadExifData(path(QStringLiteral("plain.jpg")), list));
    EXPECT_EQ(list, QStringList({"Make=Acme"}));
}

namespace {

// A key Exiv2 does not know makes it raise, and the reader then gives the file no data at all;
// a name used twice would make two keys one entry.
TEST(ExifKeyRules, NameKeysExiv2KnowsAndDistinctEntries)
{
    const QList<ZExifKeyRule> rules = ExifKeyRules();
    // Without this an empty table would pass, as the loop would have nothing to check.
    ASSERT_FALSE(rules.isEmpty());
    QStringList names;
    for (const ZExifKeyRule &rule : rules) {
        SCOPED_TRACE(rule.Key);
        // Exiv2 checks the group and tag names while it builds the key, so building it is enough;
        // no file is needed.
        EXPECT_NO_THROW(Exiv2::ExifKey{std::string(rule.Key)});
        // Case is ignored because the reader's list ignores it too: two names that differ only in
        // case would lose an entry whenever their values agree.
        EXPECT_FALSE(names.contains(QString::fromLatin1(rule.Name), Qt::CaseInsensitive));
        // Added only after the check, or every name would find itself.
        names.append(QString::fromLatin1(rule.Name));
    }
}

} // namespace
