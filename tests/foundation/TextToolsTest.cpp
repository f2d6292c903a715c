/*
 * Checks helpers for text, paths, dates, fonts, name templates and file filters, mainly through
 * tables of named cases that run in one loop. The loops print the case's name or input with a
 * failure and go on, so one run reports all failing rows. Some helpers return their result, others
 * write into their arguments, and those arguments are set up afresh for each row. The file filter
 * also needs loaded language texts, which its fixture provides before each test and frees
 * afterwards.
 */
#include <gtest/gtest.h>

#include "Language.h"
#include "LanguageSource.h"
#include "Tools.h"

#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>

// ---- HTML ----

TEST(HtmlEncode, ReplacesTheTableCharactersOnly)
{
    struct Case
    {
        const char *name;
        QString text;
        QString encoded;
    };
    // Characters without an entry, such as é and €, go through as they are. The text is taken
    // literally, so encoding twice changes the result. An ampersand made by the helper itself must
    // not be encoded, though: replacing & after < would turn the start of <b> into &amp;lt;b.
    const Case cases[] = {
        {"vertical bar", QStringLiteral("|"), QStringLiteral("&brvbar;")},
        {"word with umlaut and sharp s", QStringLiteral("Größe"), QStringLiteral("Gr&ouml;&szlig;e")},
        {"markup characters", QStringLiteral("\"a\" & <b>"), QStringLiteral("&quot;a&quot; &amp; &lt;b&gt;")},
        {"signs", QStringLiteral("§©«°±»"), QStringLiteral("&sect;&copy;&laquo;&deg;&plusmn;&raquo;")},
        {"capitals", QStringLiteral("ÀÄÒÖØÙÜ"),
         QStringLiteral("&Agrave;&Auml;&Ograve;&Ouml;&Oslash;&Ugrave;&Uuml;")},
        {"small letters", QStringLiteral("äöøü"), QStringLiteral("&auml;&ouml;&oslash;&uuml;")},
        {"not in the table", QStringLiteral("é'€ÁÈàò"), QStringLiteral("é'€ÁÈàò")},
        {"an entity is encoded again", QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HtmlEncode(c.text), c.encoded) << c.name;
}

// ---- keywords and sorting ----

TEST(NormalizeKeyword, GivesTheWordsOfTheIndex)
{
    struct Case
    {
        const char *name;
        QString text;
        QStringList words;
    };
    // Known accented vowels become their base letter and ß becomes SS. Characters without a rule
    // vanish but do not split the word: Ñandú#1;x loses Ñ, # and the semicolon and stays one word,
    // ANDU1X. Words need three characters, counted after this step, so Île shrinks to LE and is
    // left out.
    const Case cases[] = {
        {"names with hyphen and comma", QStringLiteral("Müller-Lüdenscheid, Anna"),
         {QStringLiteral("MULLER"), QStringLiteral("LUDENSCHEID"), QStringLiteral("ANNA")}},
        {"sharp s", QStringLiteral("Straße"), {QStringLiteral("STRASSE")}},
        {"two letters are no word", QStringLiteral("ab Cde"), {QStringLiteral("CDE")}},
        {"two letters after normalising", QStringLiteral("Île"), {}},
        {"every separator", QStringLiteral("aaa bbb!ccc\"ddd%eee&fff'ggg(hhh)iii+jjj,kkk-lll.mmm:nnn=ooo"),
         {QStringLiteral("AAA"), QStringLiteral("BBB"), QStringLiteral("CCC"), QStringLiteral("DDD"),
          QStringLiteral("EEE"), QStringLiteral("FFF"), QStringLiteral("GGG"), QStringLiteral("HHH"),
          QStringLiteral("III"), QStringLiteral("JJJ"), QStringLiteral("KKK"), QStringLiteral("LLL"),
          QStringLiteral("MMM"), QStringLiteral("NNN"), QStringLiteral("OOO")}},
        {"slash, underscore and digits stay", QStringLiteral("A/B_1 2024"),
         {QStringLiteral("A/B_1"), QStringLiteral("2024")}},
        {"other characters are dropped", QStringLiteral("Ñandú#1;x"), {QStringLiteral("ANDU1X")}},
        {"accented capitals", QStringLiteral("àáâãäåæ ç èéêë òóôõöø ùúûü"),
         {QStringLiteral("AAAAAAA"), QStringLiteral("EEEE"), QStringLiteral("OOOOOO"), QStringLiteral("UUUU")}},
        {"repeats are kept", QStringLiteral("Haus haus"), {QStringLiteral("HAUS"), QStringLiteral("HAUS")}},
        {"blanks round the text", QStringLiteral("   Bild   "), {QStringLiteral("BILD")}},
        {"nothing", QString(), {}},
    };
    for (const Case &c : cases) {
        // Has to be a fresh list for each row, because NormalizeKeyword appends and does not
        // clear.
        QStringList words;
        NormalizeKeyword(c.text, words);
        EXPECT_EQ(words, c.words) << c.name;
    }
}

TEST(NormalizeKeyword, AppendsToTheList)
{
    QStringList words{QStringLiteral("ALT")};
    NormalizeKeyword(QStringLiteral("neu"), words);
    EXPECT_EQ(words, (QStringList{QStringLiteral("ALT"), QStringLiteral("NEU")}));
}

TEST(CompareUmlaut, ComparesWithUmlautsSpeltOut)
{
    struct Case
    {
        const char *name;
        QString a;
        QString b;
        int sign;
    };
    // Umlauts count as two letters here: Öl is compared as OEL and comes after Od, since E follows
    // D, but before Zebra, where plain character codes would put Ö behind Z. NormalizeKeyword
    // differs, making MULLER and not MUELLER of Müller, so the two forms must not be mixed.
    const Case cases[] = {
        {"umlaut and spelt out", QStringLiteral("Müller"), QStringLiteral("MUELLER"), 0},
        {"capital umlaut", QStringLiteral("Ärger"), QStringLiteral("aerger"), 0},
        {"ring", QStringLiteral("Åse"), QStringLiteral("ase"), 0},
        {"sharp s", QStringLiteral("Straße"), QStringLiteral("STRASSE"), 0},
        {"letter case does not count", QStringLiteral("abc"), QStringLiteral("ABC"), 0},
        {"ordered", QStringLiteral("Anna"), QStringLiteral("Berta"), -1},
        {"umlaut sorts as its spelling", QStringLiteral("Öl"), QStringLiteral("Od"), 1},
        {"umlaut before later letters", QStringLiteral("Öl"), QStringLiteral("Zebra"), -1},
        {"prefix first", QStringLiteral("Bild"), QStringLiteral("Bilder"), -1},
        {"empty first", QString(), QStringLiteral("a"), -1},
    };
    for (const Case &c : cases) {
        const int result = CompareUmlaut(c.a, c.b);
        // Only the sign of the result counts; this reduces it to -1, 0 or 1, for example -7 to 0 -
        // 1 = -1. The reversed call must give the opposite sign, or a sort with this comparison
        // would have no defined order.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.name;
        const int reverse = CompareUmlaut(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.name << " (reversed)";
    }
}

// ---- paths ----

TEST(ReplaceFileExt, ReplacesTheLastExtension)
{
    struct Case
    {
        const char *name;
        QString file;
        QString extension;
        QString result;
    };
    // The extension starts at the last dot of the file name. A dot in a folder, as in /x.y/photo,
    // does not count, and the new text is then just appended. That text need not begin with a dot,
    // so " (Rotated).jpg" adds a suffix to the name and an extension in one call.
    const Case cases[] = {
        {"plain", QStringLiteral("/x/photo.jpg"), QStringLiteral(".xmp"), QStringLiteral("/x/photo.xmp")},
        // The name was cut at the first occurrence of the extension's text, so "a.jpg.jpg"
        // lost everything from its first ".jpg" and a companion file got a wrong name.
        {"extension twice", QStringLiteral("/x/a.jpg.jpg"), QStringLiteral(".xmp"), QStringLiteral("/x/a.jpg.xmp")},
        {"extension text inside the name", QStringLiteral("/x/my.jpgfiles.jpg"), QStringLiteral(".thm"),
         QStringLiteral("/x/my.jpgfiles.thm")},
        {"empty extension removes it", QStringLiteral("/data/katalog.fdb"), QString(), QStringLiteral("/data/katalog")},
        {"name without extension", QStringLiteral("/x.y/photo"), QStringLiteral(".xmp"), QStringLiteral("/x.y/photo.xmp")},
        {"name without extension, empty extension", QStringLiteral("/x.y/photo"), QString(), QStringLiteral("/x.y/photo")},
        {"suffix as extension", QStringLiteral("/x/a.jpg"), QStringLiteral(" (Rotated).jpg"),
         QStringLiteral("/x/a (Rotated).jpg")},
        {"trailing dot", QStringLiteral("photo."), QStringLiteral(".jpg"), QStringLiteral("photo.jpg")},
        {"no folder", QStringLiteral("IMG_0001.CR2"), QStringLiteral(".thm"), QStringLiteral("IMG_0001.thm")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReplaceFileExt(c.file, c.extension), c.result) << c.name;
}

TEST(GetParentFolder, GivesTheParentWithASeparator)
{
    struct Case
    {
        const char *name;
        QString folder;
        QString parent;
    };
    // A parent ends in a separator, so a name can be appended directly. The root is its own
    // parent, so code that climbs upwards has to stop when the folder no longer changes. A bare
    // name gives an empty text.
    const Case cases[] = {
        {"folder", QStringLiteral("/a/b"), QStringLiteral("/a/")},
        {"folder with separator", QStringLiteral("/a/b/"), QStringLiteral("/a/")},
        {"folder below the root", QStringLiteral("/a"), QStringLiteral("/")},
        {"root stays the root", QStringLiteral("/"), QStringLiteral("/")},
        {"doubled separators", QStringLiteral("/a/b//"), QStringLiteral("/a/")},
        {"relative", QStringLiteral("a/b"), QStringLiteral("a/")},
        {"no separator", QStringLiteral("name"), QString()},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetParentFolder(c.folder), c.parent) << c.name;
}

// ---- dates ----

TEST(DateStamps, WriteDigitsOfDateAndTime)
{
    struct Case
    {
        const char *name;
        QDateTime dateTime;
        QString stamp;
    };
    // Each field is padded with zeros to a fixed width, 14 digits in all, so the year 999 becomes
    // 0999 and stamps sort as text in order of time. An invalid value gives zeros of the same
    // length, not an empty text.
    const Case cases[] = {
        {"7 January 2005", QDateTime(QDate(2005, 1, 7), QTime(9, 5, 3)), QStringLiteral("20050107090503")},
        {"end of a year", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), QStringLiteral("19991231235959")},
        {"three-digit year", QDateTime(QDate(999, 1, 1), QTime(0, 0)), QStringLiteral("09990101000000")},
        {"invalid", QDateTime(), QStringLiteral("00000000000000")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DateTimeStamp(c.dateTime), c.stamp) << c.name;
        EXPECT_EQ(DateStamp(c.dateTime.date()), c.stamp.left(8)) << c.name;
    }
}

TEST(DateStamps, ParseGivesTheDateOrNull)
{
    struct Case
    {
        const char *name;
        QString text;
        QDate date; // null: no date
    };
    // The first eight characters have to be digits that form a real date; a time after them is
    // ignored. The rows with a sign and a blank matter because an ordinary number conversion
    // accepts +205 and a leading blank. Eight zeros, which DateStamp writes for an invalid date,
    // lead back to a null date.
    const Case cases[] = {
        {"date", QStringLiteral("20050107"), QDate(2005, 1, 7)},
        {"date-time stamp", QStringLiteral("20050107093000"), QDate(2005, 1, 7)},
        {"leap day", QStringLiteral("20240229"), QDate(2024, 2, 29)},
        {"month 13", QStringLiteral("20051307"), QDate()},
        {"no leap day", QStringLiteral("20230229"), QDate()},
        {"day 0", QStringLiteral("20050100"), QDate()},
        {"stored empty date", QStringLiteral("00000000"), QDate()},
        {"too short", QStringLiteral("2005017"), QDate()},
        {"letter", QStringLiteral("2005a107"), QDate()},
        {"sign", QStringLiteral("+2050107"), QDate()},
        {"blank", QStringLiteral("2005 107"), QDate()},
        {"empty", QString(), QDate()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseDateStamp(c.text), c.date) << c.name;
    EXPECT_EQ(ParseDateStamp(DateStamp(QDate(1987, 6, 15))), QDate(1987, 6, 15));
}

TEST(SplitSeconds, GivesHoursMinutesAndSeconds)
{
    struct Case
    {
        int seconds, hours, minutes, rest;
    };
    // 3661 is 1 * 3600 + 1 * 60 + 1. Hours are not wrapped at a day: 90000 seconds are 25 hours.
    const Case cases[] = {{0, 0, 0, 0},     {59, 0, 0, 59},     {60, 0, 1, 0},
                          {3661, 1, 1, 1},  {86399, 23, 59, 59}, {90000, 25, 0, 0}};
    for (const Case &c : cases) {
        // Starting at -1 exposes an output that was not written, which zeros would hide in the
        // first row.
        int hours = -1, minutes = -1, rest = -1;
        SplitSeconds(c.seconds, hours, minutes, rest);
        EXPECT_EQ(hours, c.hours) << c.seconds;
        EXPECT_EQ(minutes, c.minutes) << c.seconds;
        EXPECT_EQ(rest, c.rest) << c.seconds;
    }
}

// ---- fonts ----

TEST(FontText, WritesTheStoredForm)
{
    QFont font(QStringLiteral("Small Fonts"), 7);
    // A field that contains a blank is quoted as a whole, key included, so the quote stands before
    // Name and not before the value. Style is written even when it is empty.
    EXPECT_EQ(FontToText(font, -16777208), QStringLiteral("\"Name=Small Fonts\",Size=7,Color=-16777208,Style="));

    QFont styled(QStringLiteral("Arial"), 12);
    styled.setBold(true);
    styled.setItalic(true);
    styled.setUnderline(true);
    styled.setStrikeOut(true);
    EXPECT_EQ(FontToText(styled, 255),
              QStringLiteral("Name=Arial,Size=12,Color=255,\"Style=fsBold fsItalic fsUnderline fsStrikeOut\""));
}

TEST(FontText, ReadsWhatIsThereAndSetsStylesAnew)
{
    struct Case
    {
        const char *name;
        QString text;
        QString family;
        int size;
        int32_t color;
        bool bold, italic, underline, strikeOut;
    };
    // Starts from Arial 10, colour 1, bold and underlined.
    const Case cases[] = {
        {"stored default", QStringLiteral("\"Name=Small Fonts\",Size=7,Color=-16777208,Style="),
         QStringLiteral("Small Fonts"), 7, -16777208, false, false, false, false},
        {"two styles", QStringLiteral("Name=Times,Size=9,Color=0,\"Style=fsItalic fsStrikeOut\""),
         QStringLiteral("Times"), 9, 0, false, true, false, true},
        {"only a size: the rest stays, the styles go", QStringLiteral("Size=14"),
         QStringLiteral("Arial"), 14, 1, false, false, false, false},
        {"size and colour that are no numbers", QStringLiteral("Size=big,Color=red,Style=fsBold"),
         QStringLiteral("Arial"), 10, 1, true, false, false, false},
        {"empty text", QString(), QStringLiteral("Arial"), 10, 1, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // FontFromText changes the font and colour in place, so each row starts from the same
        // values. Bold and underline are set beforehand to prove that styles are cleared: Size=14
        // names no style, yet both are gone, while family and colour stay.
        QFont font(QStringLiteral("Arial"), 10);
        font.setBold(true);
        font.setUnderline(true);
        int32_t color = 1;
        // A number that cannot be read leaves the old value, so Size=big keeps 10 and Color=red
        // keeps 1, and the fields after it are still read: fsBold takes effect.
        FontFromText(c.text, font, color);
        EXPECT_EQ(font.family(), c.family);
        EXPECT_EQ(font.pointSize(), c.size);
        EXPECT_EQ(color, c.color);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.underline(), c.underline);
        EXPECT_EQ(font.strikeOut(), c.strikeOut);
    }
}

TEST(FontText, RoundTrips)
{
    QFont font(QStringLiteral("DejaVu Sans"), 11);
    font.setItalic(true);
    // The lowest 32-bit value is written as a difference because 2147483648 by itself does not fit
    // into an int.
    const QString text = FontToText(font, -2147483647 - 1);
    QFont back;
    int32_t color = 0;
    FontFromText(text, back, color);
    // Compares texts instead of fonts, since a QFont has attributes that the stored form leaves
    // out.
    EXPECT_EQ(FontToText(back, color), text);
}

// ---- file-name templates ----

TEST(ExpandNameTemplate, PutsInThePicturesValues)
{
    struct Case
    {
        const char *name;
        QString rightsHolder;
        QDate date;
        QString nameTemplate;
        QString expanded;
    };
    // %J is the full year and %j its last two digits, so 2100 gives 00; %M has a leading zero, %m
    // has none. The template is gone through once, so a %J inside the rights holder's text stays.
    // A doubled percent sign is no escape: in %%J the first sign is kept and %J expands, giving
    // %2000. Without a date the date macros vanish, but the characters between them stay.
    const Case cases[] = {
        {"5 March 2000", {}, QDate(2000, 3, 5), QStringLiteral("%J-%M %j"), QStringLiteral("2000-03 00")},
        {"1999", {}, QDate(1999, 11, 1), QStringLiteral("%j"), QStringLiteral("99")},
        // Year minus 2000 gave "100" for 2100 and "-50" for 1850.
        {"2100 has two digits", {}, QDate(2100, 1, 1), QStringLiteral("%j"), QStringLiteral("00")},
        {"1850 has two digits", {}, QDate(1850, 1, 1), QStringLiteral("%j"), QStringLiteral("50")},
        {"2007", {}, QDate(2007, 1, 1), QStringLiteral("%j"), QStringLiteral("07")},
        {"month without and with zero", {}, QDate(2000, 3, 5), QStringLiteral("%m/%M"), QStringLiteral("3/03")},
        {"two-digit month", {}, QDate(2000, 12, 5), QStringLiteral("%m/%M"), QStringLiteral("12/12")},
        {"no date: date macros give nothing", QStringLiteral("Anna"), QDate(), QStringLiteral("%J-%j-%m-%M %c"),
         QStringLiteral("--- Anna")},
        {"rights holder", QStringLiteral("© Anna Muster"), QDate(2000, 3, 5), QStringLiteral("%c %J"),
         QStringLiteral("© Anna Muster 2000")},
        {"no rights holder", {}, QDate(2000, 3, 5), QStringLiteral("[%c]"), QStringLiteral("[]")},
        {"inserted values are not expanded again", QStringLiteral("100%J"), QDate(2000, 3, 5),
         QStringLiteral("%c/%J"), QStringLiteral("100%J/2000")},
        {"every occurrence", {}, QDate(2000, 3, 5), QStringLiteral("%J%J"), QStringLiteral("20002000")},
        {"other percent signs stay", {}, QDate(2000, 3, 5), QStringLiteral("50% %x %%J %"),
         QStringLiteral("50% %x %2000 %")},
        {"macros are case-sensitive", {}, QDate(2000, 3, 5), QStringLiteral("%C"), QStringLiteral("%C")},
    };
    for (const Case &c : cases) {
        const ZNameTemplateValues picture{c.rightsHolder, c.date};
        EXPECT_EQ(ExpandNameTemplate(picture, c.nameTemplate), c.expanded) << c.name;
    }
}

// ---- picture file filter ----

class PictureFileFilterTest : public ::testing::Test
{
protected:
    // BuildPictureFileFilter takes its two general labels from the loaded language texts, so each
    // test loads a file with just these entries. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        QByteArray lng;
        QString error;
        ASSERT_TRUE(BuildLanguageFile("constant,00275,\"Alle Bilddateien\"\n"
                                      "constant,00788,\"Alle Dateien\"\n",
                                      lng, error))
            << error.toStdString();
        QFile file(dir.filePath(QStringLiteral("test.lng")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lng);
        // Closed before loading, so that the buffered bytes are in the file when
        // LoadLanguageFileFrom reads it.
        file.close();
        ASSERT_TRUE(LoadLanguageFileFrom(file.fileName()));
    }
    void TearDown() override { FreeLanguageFile(); }

    QTemporaryDir dir;
};

TEST_F(PictureFileFilterTest, ListsAllMasksFirstThenTheFormatsSorted)
{
    const QList<ZReadableFormat> formats{
        {QStringLiteral("JPEG Bitmap"), {QStringLiteral("JPG"), QStringLiteral("jpeg")}},
        {QStringLiteral("Windows Bitmap"), {QStringLiteral("bmp")}},
        {QStringLiteral("animierte Grafik"), {QStringLiteral("gif")}},
    };
    // Labels and masks alternate, separated by bars. The first mask joins all extensions in the
    // order given, in lower case, so JPG becomes *.jpg. The single formats are sorted without
    // regard to case: by character codes animierte would come after Windows, since a is 97 and W
    // is 87.
    EXPECT_EQ(BuildPictureFileFilter(formats),
              QStringLiteral("Alle Bilddateien|*.jpg;*.jpeg;*.bmp;*.gif|Alle Dateien|*.*"
                             "|animierte Grafik (*.gif)|*.gif"
                             "|JPEG Bitmap (*.jpg;*.jpeg)|*.jpg;*.jpeg"
                             "|Windows Bitmap (*.bmp)|*.bmp"));
}

TEST_F(PictureFileFilterTest, WithoutFormatsOnlyTheTwoGeneralEntriesRemain)
{
    // The empty mask keeps its place between two bars; without it the labels and masks that follow
    // would pair up wrongly.
    EXPECT_EQ(BuildPictureFileFilter({}), QStringLiteral("Alle Bilddateien||Alle Dateien|*.*"));
}

// ---- one-line helpers ----

TEST(SmallHelpers, GiveTheirValues)
{
    EXPECT_EQ(BoolToDigit(true), QStringLiteral("1"));
    EXPECT_EQ(BoolToDigit(false), QStringLiteral("0"));

    EXPECT_EQ(RepeatChar(QLatin1Char('-'), 3), QStringLiteral("---"));
    EXPECT_EQ(RepeatChar(QChar(0x00E4), 2), QStringLiteral("ää"));
    EXPECT_EQ(RepeatChar(QLatin1Char('-'), 0), QString());
    EXPECT_EQ(RepeatChar(QLatin1Char('-'), -2), QString());

    EXPECT_EQ(MinInt(3, 5), 3);
    EXPECT_EQ(MinInt(5, 3), 3);
    EXPECT_EQ(MinInt(-7, 2), -7);

    struct Direction
    {
        int32_t stored;
        uint8_t direction;
    };
    // Only a stored 1 gives 1; 2 and -1 fall back to 0, where a bare cast would turn -1 into 255.
    for (const Direction d : {Direction{1, 1}, Direction{0, 0}, Direction{2, 0}, Direction{-1, 0}})
        EXPECT_EQ(IntToSortDirection(d.stored), d.direction) << d.stored;

    QString text = QStringLiteral("a;b;;c");
    // Neighbouring characters are replaced one by one, so the empty field in b;;c remains as an
    // empty line.
    ReplaceCharByText(QLatin1Char(';'), QStringLiteral("\r\n"), text);
    EXPECT_EQ(text, QStringLiteral("a\r\nb\r\n\r\nc"));
    QString unchanged = QStringLiteral("abc");
    ReplaceCharByText(QLatin1Char(';'), QStringLiteral("x"), unchanged);
    EXPECT_EQ(unchanged, QStringLiteral("abc"));
}
