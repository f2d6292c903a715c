/*
 * Checks a coordinate field that keeps latitude or longitude as fixed-width text of degrees,
 * minutes, hundredths of a second and a hemisphere letter. The degrees are shifted so that they
 * never go negative: latitudes count from 0 at the south pole to 180 at the north pole, longitudes
 * from 0 at 180 west to 360 at 180 east. Tests put a value in by loading, setting parts, setting
 * text or moving by metres, then compare the resulting text, null state and parts. Fake records
 * and hook counters show whether a step counted as a change; loading must not.
 */
#include <gtest/gtest.h>

#include "FieldFakes.h"
#include "MessageBoxes.h"
#include "ScriptedPrompter.h"
#include "fields/Fields.h"

#include <cstdlib>

namespace {

// Passes a text through a fresh field and returns what that field would store, so a copied text
// can be checked without touching the field it came from. The null record shows that a field works
// without an owner.
QString Loaded(const QString &text)
{
    ZCoordField field(nullptr, QStringLiteral("breite"), 101);
    field.LoadStorageText(text);
    return field.AsStorageText();
}

TEST(Coordinate, StoredFormOfDegreesMinutesAndSeconds)
{
    struct Case
    {
        const char *name;
        int degrees, minutes, hemisphere;
        double seconds;
        const char *text;
    };
    // South and west are subtracted from the shift, so minutes and seconds change too: 90 degrees
    // less 47:22:12.50 gives 042:37:4750, while north simply adds 90 to the degrees. The poles and
    // 180 east mark the ends of the two scales.
    const QList<Case> cases = {
        {"47 22 12.5 north", 47, 22, hsNorth, 12.5, "137:22:1250:N"},
        {"47 22 12.5 south", 47, 22, hsSouth, 12.5, "042:37:4750:S"},
        {"8 32 east", 8, 32, hsEast, 0, "188:32:0000:E"},
        {"8 32 west", 8, 32, hsWest, 0, "171:28:0000:W"},
        {"10 north on a null field", 10, 0, hsNorth, 0, "100:00:0000:N"},
        {"0.29 seconds south", 0, 0, hsSouth, 0.29, "089:59:5971:S"},
        {"the north pole", 90, 0, hsNorth, 0, "180:00:0000:N"},
        {"180 east", 180, 0, hsEast, 0, "360:00:0000:E"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new record and a null field for each row, so the modified flag can only come from this
        // row's SetDms.
        ZFakeRecord record;
        ZCoordField field(&record, QStringLiteral("breite"), 101);
        field.SetDms(c.degrees, c.minutes, c.hemisphere, c.seconds);
        EXPECT_EQ(field.AsString(), QString::fromLatin1(c.text));
        EXPECT_TRUE(ZCoordField::IsCoordText(field.AsString()));
        EXPECT_FALSE(field.IsNull());
        EXPECT_TRUE(record.Modified);
        // Read back, the parts are the ones given.
        EXPECT_EQ(field.GetHemisphere(), c.hemisphere);
        EXPECT_EQ(field.GetDegrees(), c.degrees);
        EXPECT_EQ(field.GetMinutes(), c.minutes);
        EXPECT_DOUBLE_EQ(field.GetSeconds(), c.seconds);
    }
}

TEST(Coordinate, HundredthsAreCountedNotTruncatedFromAFloat)
{
    // 0.29 x 100 is 28.999... in binary; the stored hundredths must still be 29.
    EXPECT_EQ(ZCoordField::BuildCoordText(0, 0, hsNorth, 0.29), QStringLiteral("090:00:0029:N"));
    EXPECT_EQ(ZCoordField::BuildCoordText(12, 34, hsEast, 56.57), QStringLiteral("192:34:5657:E"));
    // Without a hemisphere there is no side to shift to, so the other parts are dropped and the
    // empty form is built.
    EXPECT_EQ(ZCoordField::BuildCoordText(12, 34, hsNone, 56.57), ZCoordField::EmptyText);
}

TEST(Coordinate, ReadingALoadedText)
{
    ZCoordField field(nullptr, QStringLiteral("breite"), 101);
    field.LoadStorageText(QStringLiteral("137:22:1250:N"));
    EXPECT_EQ(field.GetHemisphere(), hsNorth);
    EXPECT_NEAR(field.GetDecimalDegrees(), 47.0 + 22.0 / 60 + 12.5 / 3600, 1e-12);
    // The shifted value is the decimal one plus 90 for north, about 137.3701 against 47.3701. West
    // runs the other way: 180 less 8:32 is 171:28, so the getters below must undo the subtraction
    // to return 8 and 32.
    EXPECT_NEAR(field.GetShiftedDegrees(), 137.0 + 22.0 / 60 + 12.5 / 3600, 1e-9);
    field.LoadStorageText(QStringLiteral("171:28:0000:W"));
    EXPECT_EQ(field.GetHemisphere(), hsWest);
    EXPECT_EQ(field.GetDegrees(), 8);
    EXPECT_EQ(field.GetMinutes(), 32);
    EXPECT_NEAR(field.GetShiftedDegrees(), 171.0 + 28.0 / 60, 1e-9);
}

TEST(Coordinate, EmptyTextIsNull)
{
    // Pins the decimal separator, because the display text at the end of this test expects a
    // point.
    ZLocaleScope locale(QLocale::c());
    ZFakeRecord record;
    ZCoordField field(&record, QStringLiteral("breite"), 101);
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(field.AsString(), QString()) << "never set: empty";
    // A null field has two text forms: AsString is an empty string, while storage gets the fixed
    // empty form.
    EXPECT_EQ(field.AsStorageText(), ZCoordField::EmptyText);
    EXPECT_EQ(Loaded(field.AsCopyText()), ZCoordField::EmptyText) << "a copy of it is null again";

    ZHookCounter hooks;
    hooks.Attach(field);
    field.LoadStorageText(QString());
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(field.AsDisplayText(), QString());
    EXPECT_EQ(field.GetDegrees(), 0);
    EXPECT_EQ(field.GetHemisphere(), hsNone);
    EXPECT_EQ(field.AsVariant(), QVariant());
    // Loading reports through its own hook, once, and leaves both change hooks and the record
    // alone.
    EXPECT_EQ(hooks.Loaded, 1);
    EXPECT_EQ(hooks.Before + hooks.After, 0);
    EXPECT_EQ(record.ModifiedCalls, 0) << "loading is no change";

    // Hemisphere none is set like every part: not null, shown with a question mark.
    field.LoadStorageText(QStringLiteral("137:22:1250:N"));
    field.SetHemisphere(hsNone);
    // The storage text is now the same as that of a null field, so it can't tell the two states
    // apart; only IsNull does.
    EXPECT_EQ(field.AsStorageText(), ZCoordField::EmptyText);
    EXPECT_FALSE(field.IsNull());
    EXPECT_EQ(field.AsDisplayText(), QStringLiteral("? 0\u00B0 0' 0.00\""));
}

TEST(Coordinate, DisplayTextUsesTheSystemSeparator)
{
    ZLocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    ZCoordField field(nullptr, QStringLiteral("breite"), 101);
    field.LoadStorageText(QStringLiteral("137:22:1250:N"));
    EXPECT_EQ(field.AsDisplayText(), QStringLiteral("N 47\u00B0 22' 12,50\""));
    field.LoadStorageText(QStringLiteral("171:28:0000:W"));
    EXPECT_EQ(field.AsDisplayText(), QStringLiteral("W 8\u00B0 32' 0,00\""));
}

TEST(Coordinate, UnknownHemisphereLetterIsAnInternalError)
{
    ZScriptedPrompter prompter;
    ZCoordField field(nullptr, QStringLiteral("breite"), 101);
    field.LoadStorageText(QStringLiteral("137:22:1250:X")); // loading takes what the column holds
    EXPECT_THROW(field.GetHemisphere(), EInternalError);
    EXPECT_THROW(field.GetDegrees(), EInternalError);
    EXPECT_THROW(field.AsDisplayText(), EInternalError);
    // Each of the three failing calls also puts one message to the prompter, which is why it has
    // to exist before they run.
    EXPECT_EQ(prompter.Messages().size(), 3);
}

TEST(Coordinate, TextWithoutTheStoredFormIsRefusedWhenSet)
{
    // Beyond wrong separators, letters and lengths, the degrees must suit the hemisphere: north
    // takes 90 to 180, south 0 to 90, east 180 to 360 and west 0 to 180. So 089 with N fails
    // although 089 with S would be possible. Minutes and seconds must stay below 60, and the
    // letter 0 doesn't go with 090.
    const QStringList refused = {
        "137:22:1250:X", "137-22:1250:N", "137:22:1250N", "1a7:22:1250:N", "137:60:0000:N", "137:22:6000:N",
        "181:00:0000:N", "089:00:0000:N", "091:00:0000:S", "179:00:0000:E", "361:00:0000:E", "181:00:0000:W",
        "090:00:0000:0", "", " 137:22:1250:N",
    };
    for (const QString &text : refused) {
        SCOPED_TRACE(text.toStdString());
        ZFakeRecord record;
        ZCoordField field(&record, QStringLiteral("breite"), 101);
        field.LoadStorageText(QStringLiteral("137:22:1250:N"));
        ZHookCounter hooks;
        hooks.Attach(field);
        // The same refusal shows in two ways: SetCoordText returns false, the general setters
        // throw. Either way it must come before any hook runs, and the old value must survive.
        EXPECT_FALSE(field.SetCoordText(text));
        EXPECT_THROW(field.SetAsString(text), EConvertError);
        EXPECT_THROW(field.SetAsVariant(text), EConvertError);
        EXPECT_EQ(field.AsString(), QStringLiteral("137:22:1250:N"));
        EXPECT_EQ(hooks.Before + hooks.After, 0);
        EXPECT_EQ(record.ModifiedCalls, 0);
    }
    // The limits belong to both sides: 090 is the equator as N or S, and 180 is Greenwich as E.
    const QStringList accepted = {
        "000:00:0000:0", "000:00:0000:S", "090:00:0000:S", "090:00:0000:N", "180:00:0000:N",
        "000:00:0000:W", "180:00:0000:E", "360:00:0000:E", "359:59:5999:E",
    };
    for (const QString &text : accepted) {
        SCOPED_TRACE(text.toStdString());
        ZCoordField field(nullptr, QStringLiteral("breite"), 101);
        EXPECT_TRUE(field.SetCoordText(text));
        EXPECT_EQ(field.AsString(), text);
        EXPECT_FALSE(field.IsNull());
    }
}

TEST(Coordinate, ChangeProtocolOfTheParts)
{
    ZFakeRecord record;
    ZCoordField field(&record, QStringLiteral("breite"), 101);
    field.LoadStorageText(QStringLiteral("137:22:1250:N"));
    ZHookCounter hooks;
    hooks.Attach(field);
    // Replaces the counter's own before hook, so it must count for itself. It also proves the
    // order: the hook still sees the old text while a change is under way.
    field.OnBeforeChange() = [&](ZField *) {
        ++hooks.Before;
        EXPECT_EQ(field.AsString(), QStringLiteral("137:22:1250:N"));
    };

    field.SetDegrees(47);
    field.SetMinutes(22);
    field.SetSeconds(12.5);
    field.SetHemisphere(hsNorth);
    EXPECT_EQ(hooks.Before + hooks.After, 0) << "the same parts are no change";

    field.SetDegrees(48);
    EXPECT_EQ(field.AsString(), QStringLiteral("138:22:1250:N"));
    EXPECT_EQ(hooks.Before, 1);
    EXPECT_EQ(hooks.After, 1);
    EXPECT_EQ(record.ModifiedCalls, 1);

    // The hook expects the text from before the first change, which is now 138:22:1250:N, so it
    // has to go before the next one.
    field.OnBeforeChange() = nullptr;
    field.SetAsVariant(QVariant());
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(field.AsStorageText(), ZCoordField::EmptyText);
    EXPECT_EQ(hooks.After, 2);
}

TEST(Coordinate, MoveByMetres)
{
    struct Case
    {
        const char *name;
        const char *start;
        double metres;
        int latitude;
        const char *end;
    };
    const double degree = 111120.0;
    // Positive metres lead away from the equator or Greenwich on the field's current side,
    // negative ones back towards it and across. From 10 north, minus 20 degrees ends at 10 south,
    // stored as 080. Latitudes stop at 84 degrees, so 10 plus 90 north gives 174.
    const QList<Case> cases = {
        {"north beyond 84 stops there", "100:00:0000:N", degree * 90, 0, "174:00:0000:N"},
        {"north across the equator", "100:00:0000:N", -degree * 20, 0, "080:00:0000:S"},
        {"south beyond 84 stops there", "080:00:0000:S", degree * 80, 0, "006:00:0000:S"},
        {"south across the equator", "080:00:0000:S", -degree * 15, 0, "095:00:0000:N"},
        {"east across 180", "359:00:0000:E", degree * 2, 0, "001:00:0000:W"},
        {"east across Greenwich", "181:00:0000:E", -degree * 2, 0, "179:00:0000:W"},
        {"west across 180", "001:00:0000:W", degree * 2, 0, "359:00:0000:E"},
        {"a degree of longitude at 60 degrees is half as long", "190:00:0000:E", degree / 2, 60, "191:00:0000:E"},
        {"near the pole the latitude is clamped", "180:00:0000:E", 1000, 90, "180:05:0994:E"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZCoordField field(nullptr, QStringLiteral("pos"), 1);
        field.LoadStorageText(QString::fromLatin1(c.start));
        field.MoveByMetres(c.metres, c.latitude);
        EXPECT_EQ(field.AsString(), QString::fromLatin1(c.end));
    }
    ZCoordField none(nullptr, QStringLiteral("pos"), 1);
    none.MoveByMetres(degree, 0);
    EXPECT_TRUE(none.IsNull()) << "no hemisphere: nothing moves";
}

TEST(Coordinate, SetShiftedDegrees)
{
    ZCoordField field(nullptr, QStringLiteral("pos"), 1);
    field.SetShiftedLatitude(200);
    EXPECT_EQ(field.AsString(), QStringLiteral("180:00:0000:N")) << "capped at 90 north";
    field.SetShiftedLatitude(137.0 + 22.0 / 60 + 12.5 / 3600);
    EXPECT_EQ(field.AsString(), QStringLiteral("137:22:1250:N"));
    field.SetShiftedLatitude(-3);
    EXPECT_EQ(field.AsString(), QStringLiteral("000:00:0000:S")) << "capped at 90 south";
    field.SetShiftedLongitude(-5);
    EXPECT_EQ(field.AsString(), QStringLiteral("000:00:0000:W")) << "180 west";
    field.SetShiftedLongitude(171.0 + 28.0 / 60);
    EXPECT_EQ(field.AsString(), QStringLiteral("171:28:0000:W"));
    field.SetShiftedLongitude(400);
    EXPECT_EQ(field.AsString(), QStringLiteral("360:00:0000:E"));

    // From a value with minutes, 90 degrees meets them before they are set to 0.
    field.LoadStorageText(QStringLiteral("137:22:1250:N"));
    field.SetShiftedLatitude(-3);
    EXPECT_EQ(field.AsString(), QStringLiteral("000:00:0000:S"));
    field.LoadStorageText(QStringLiteral("188:32:0000:E"));
    field.SetShiftedLongitude(0);
    EXPECT_EQ(field.AsString(), QStringLiteral("000:00:0000:W"));
}

TEST(Coordinate, PartsOutsideTheHemisphereStayInsideIt)
{
    // At the limit of 90 or 180 degrees, minutes and seconds are dropped, larger degrees are cut
    // to the limit and negative ones become 0.
    EXPECT_EQ(ZCoordField::BuildCoordText(90, 22, hsSouth, 12.5), QStringLiteral("000:00:0000:S"));
    EXPECT_EQ(ZCoordField::BuildCoordText(95, 0, hsNorth, 0), QStringLiteral("180:00:0000:N"));
    EXPECT_EQ(ZCoordField::BuildCoordText(180, 30, hsEast, 0), QStringLiteral("360:00:0000:E"));
    EXPECT_EQ(ZCoordField::BuildCoordText(-1, 0, hsWest, 0), QStringLiteral("180:00:0000:W"));
}

TEST(Coordinate, RoundingCarriesInsteadOfSixty)
{
    struct Case
    {
        const char *name;
        double x;
        int degrees, minutes;
        double seconds;
    };
    // Seconds are rounded to hundredths before the split is final: 59.996 becomes 60.00 and
    // carries into the minute, which may carry into the degree, while 59.994 stays at 59.99.
    const QList<Case> cases = {
        {"minutes round up to 60", 10 + 59.999999 / 60, 11, 0, 0.0},
        {"seconds round up to 60.00", 10 + 22.0 / 60 + 59.996 / 3600, 10, 23, 0.0},
        {"both carry into the degree", 10 + 59.0 / 60 + 59.9999 / 3600, 11, 0, 0.0},
        {"just below the carry", 10 + 22.0 / 60 + 59.994 / 3600, 10, 22, 59.99},
        {"half a degree", 0.5, 0, 30, 0.0},
        {"a place", 47.0 + 22.0 / 60 + 12.5 / 3600, 47, 22, 12.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting values that no row expects, so an output left unwritten fails the check.
        int degrees = -1, minutes = -1;
        double seconds = -1;
        ZCoordField::DegreesToDms(c.x, degrees, minutes, seconds);
        EXPECT_EQ(degrees, c.degrees);
        EXPECT_EQ(minutes, c.minutes);
        EXPECT_DOUBLE_EQ(seconds, c.seconds);
    }
    EXPECT_EQ(ZCoordField::BuildCoordText(10, 59, hsNorth, 59.999), QStringLiteral("101:00:0000:N"));

    // Every hundredth around each minute's end of two degrees builds a text of the stored
    // form, at most one hundredth from the value given.
    for (int minute = 0; minute < 120; ++minute) {
        for (int offset = -30; offset <= 30; ++offset) {
            // Counting in whole hundredths keeps the expected value exact; a degree has 360000 and
            // a minute 6000. With minute 0 and offset -30 the total is 6125970, which splits into
            // 17 degrees, 0 minutes and 5970 hundredths.
            const int total = 17 * 360000 + (minute + 1) * 6000 + offset; // hundredths of a second
            const int d = total / 360000, m = total / 6000 % 60, h = total % 6000;
            const QString text = ZCoordField::BuildCoordText(d, m, hsEast, h / 100.0);
            // Stops the test on a malformed text, since the fixed positions cut out below would
            // mean nothing in it.
            ASSERT_TRUE(ZCoordField::IsCoordText(text)) << text.toStdString();
            const int stored = (text.left(3).toInt() - 180) * 360000 + text.mid(4, 2).toInt() * 6000
                               + text.mid(7, 4).toInt();
            EXPECT_LE(std::abs(stored - total), 1) << text.toStdString();
        }
    }
}

} // namespace
