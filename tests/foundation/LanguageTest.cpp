/*
 * Checks how a text source of comma-separated lines becomes a scrambled language file and how its
 * texts are found again. BuildLanguageFile turns the UTF-8 source into the file's bytes, the
 * fixture writes them to a temporary folder, and LoadLanguageFileFrom fills the global
 * LanguageList that the lookups read. That list is shared by the whole process, so a test loads
 * before it looks anything up and the fixture frees the list afterwards. The builder and its
 * reverse are also tested without loading. The last tests cover Qt's process-wide German settings
 * and the choice between singular and plural texts.
 */
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include "GloVar.h"
#include "Language.h"
#include "LanguageSource.h"
#include "OrvenaApplication.h"
#include "strcrypt.h"

namespace {

// A line holds context, item and text; numbered texts use the context constant and a number of at
// least five digits. An unquoted space separates fields just as a comma does, so a text with
// spaces needs its quotes. Btn_OK stands twice in different letter case for the duplicate rule,
// and #10 becomes a line break in the text looked up.
const char kLanguageSource[] =
    "constant,00005,Fünf\n"
    "constant,00329,DE\n"
    "constant,00599,\"Kartendateien (*.omap)|*.omap\"\n"
    "constant,00700,\"Bild %d von %d\"\n"
    "constant,00701,\"Film %s#10enthält %.5d Bilder\"\n"
    "constant,12345,Fünfstellig\n"
    "constant,123456,Sechsstellig\n"
    "DlgTest,Caption,\"Test-Dialog\"\n"
    "DlgTest,Btn_OK,Erster\n"
    "dlgtest,BTN_ok,Zweiter\n"
    "DlgTest,Label1,\"Erste Zeile#10Zweite Zeile\"\n"
    "DlgTest,Lbl_Info__hint__,\"Größe, Maß und 100 €\"\n"
    "DlgTest,ListView1__0__,Name\n"
    "DlgTest,Empty,\"\"\n"
    "DlgÄnderung,Btn_Über,Geändert\n";

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed build
// the calling test goes on with whatever lng holds.
QByteArray BuildOrFail(const QByteArray &source)
{
    QByteArray lng;
    QString error;
    EXPECT_TRUE(BuildLanguageFile(source, lng, error)) << error.toStdString();
    return lng;
}

// The loaded list and the map filter are globals, so TearDown resets both and no test inherits the
// texts of the one before.
class Language : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override
    {
        // LoadedOnceAndFreed has already freed the list when this runs, so a second call has to
        // work.
        FreeLanguageFile();
        MapFileFilter.clear();
    }

    QString write(const QByteArray &lng, const QString &name = QStringLiteral("orvena.lng"))
    {
        const QString path = m_dir.filePath(name);
        // Closed by its destructor on return, which flushes the bytes before a loader opens the
        // path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lng);
        return path;
    }

    // A failed ASSERT leaves just this helper; the calling test still runs on to its lookups.
    void load(const QByteArray &lng) { ASSERT_TRUE(LoadLanguageFileFrom(write(lng))); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Language, FormTextsByContextAndItem)
{
    load(BuildOrFail(kLanguageSource));
    struct Case
    {
        const char *name;
        const char *context;
        const char *item;
        const char *expected;
    };
    // Context and item are joined into one key that ignores letter case, so Dlg with TestCaption
    // finds the same line as DlgTest with Caption. Of two lines with one key the first wins,
    // whichever spelling asks. A missing key and a stored empty text both give an empty string, so
    // a caller cannot tell them apart.
    const Case cases[] = {
        {"caption", "DlgTest", "Caption", "Test-Dialog"},
        {"other letter case in the lookup", "DLGTEST", "caption", "Test-Dialog"},
        {"first of two lines with one key", "DlgTest", "Btn_OK", "Erster"},
        {"first also for the later spelling", "dlgtest", "BTN_ok", "Erster"},
        {"line break", "DlgTest", "Label1", "Erste Zeile\nZweite Zeile"},
        {"hint with umlauts, comma and euro", "DlgTest", "Lbl_Info__hint__", "Größe, Maß und 100 €"},
        {"column item", "DlgTest", "ListView1__0__", "Name"},
        {"key is context followed by item", "Dlg", "TestCaption", "Test-Dialog"},
        {"quoted empty text", "DlgTest", "Empty", ""},
        {"key with umlauts", "DlgÄnderung", "Btn_Über", "Geändert"},
        {"key with umlauts in other letter cases", "DLGÄNDERUNG", "btn_über", "Geändert"},
        // U+212A, the Kelvin sign, folds to a plain k.
        {"lookup with a letter that folds to ASCII", "DlgTest", "Btn_O\u212A", "Erster"},
        {"missing item", "DlgTest", "Btn_Cancel", ""},
        {"missing form", "DlgOther", "Caption", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetFormText(QString::fromUtf8(c.context), QString::fromUtf8(c.item)), QString::fromUtf8(c.expected))
            << c.name;
}

TEST_F(Language, NumberedTexts)
{
    load(BuildOrFail(kLanguageSource));
    struct Case
    {
        const char *name;
        int number;
        const char *expected;
    };
    // The number is padded with zeros to five digits to form the item: 5 looks for 00005 and 329
    // for 00329, while 123456 is longer and stays as it is. Neither 0 nor 6 has a line in the
    // source, so both give an empty text.
    const Case cases[] = {
        {"one digit padded to five", 5, "Fünf"},
        {"three digits padded", 329, "DE"},
        {"five digits as they are", 12345, "Fünfstellig"},
        {"six digits unpadded", 123456, "Sechsstellig"},
        {"line break expanded", 701, "Film %s\nenthält %.5d Bilder"},
        {"missing number", 6, ""},
        {"zero", 0, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LookupLangConstant(c.number), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(GetLangText(c.number), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST_F(Language, FormattedTexts)
{
    load(BuildOrFail(kLanguageSource));
    EXPECT_EQ(FormatLangText(700, {3, 17}), QStringLiteral("Bild 3 von 17"));
    // The precision in %.5d pads 42 to 00042.
    EXPECT_EQ(FormatLangText(701, {QStringLiteral("F-12"), 42}), QStringLiteral("Film F-12\nenthält 00042 Bilder"));
    // A missing text must not turn into the arguments alone.
    EXPECT_EQ(FormatLangText(6, {QStringLiteral("x")}), QString());
    // With one argument for two placeholders, the second placeholder stays in the text as written.
    EXPECT_EQ(FormatLangText(700, {3}), QStringLiteral("Bild 3 von %d"));
}

TEST_F(Language, LanguageCodeAndMapFilter)
{
    load(BuildOrFail(kLanguageSource));
    EXPECT_EQ(GetLanguageCode(), QStringLiteral("DE"));
    // Fills the global from the loaded texts, here number 599, so it has to run after the load.
    InitMapFileFilter();
    EXPECT_EQ(MapFileFilter, QStringLiteral("Kartendateien (*.omap)|*.omap"));
}

TEST_F(Language, FileHoldsWindows1252Bytes)
{
    const QByteArray lng = BuildOrFail("constant,00001,\"Größe €\"\n");
    const QByteArray line = LanguageFileLines(lng).value(0);
    EXPECT_TRUE(lng.endsWith("\r\n"));
    // The first line has index 0 and is unscrambled with key 0. In Windows-1252 the characters ö,
    // ß and € are the single bytes F6, DF and 80. The literal is split after DF because the e that
    // follows is a hexadecimal digit and would be read into the escape.
    EXPECT_EQ(UnscrambleString(line, 0), QByteArray("constant,00001,\"Gr\xF6\xDF" "e \x80\""));
    load(lng);
    EXPECT_EQ(GetLangText(1), QStringLiteral("Größe €"));
}

TEST_F(Language, LineFeedOnlyFileLoads)
{
    QByteArray lng = BuildOrFail(kLanguageSource);
    // The builder ends its lines with CR LF, so the plain LF variant has to be made from its
    // result.
    lng.replace("\r\n", "\n");
    load(lng);
    EXPECT_EQ(GetLangText(329), QStringLiteral("DE"));
    EXPECT_EQ(GetFormText(QStringLiteral("DlgTest"), QStringLiteral("Empty")), QString());
    EXPECT_EQ(GetFormText(QStringLiteral("DlgTest"), QStringLiteral("ListView1__0__")), QStringLiteral("Name"));
}

// The key of a line is its number: a skipped line must not shift the keys of the lines after it.
TEST_F(Language, LineWithoutThreeFieldsIsSkipped)
{
    // Scrambled by hand, since BuildLanguageFile refuses a line without exactly three fields.
    // Index 1 has two fields and index 2 has four; the line at index 3 must still be read with key
    // 3, not with 1 for being the second one accepted.
    QByteArray lng;
    const QByteArray lines[] = {"constant,00001,Eins", "constant,00002", "constant,00003,Drei,Vier",
                                "constant,00004,Vier"};
    for (int i = 0; i < 4; ++i)
        lng += ScrambleString(lines[i], static_cast<uint16_t>(i)) + "\r\n";
    load(lng);
    EXPECT_EQ(LanguageList->Count(), 2);
    EXPECT_EQ(GetLangText(1), QStringLiteral("Eins"));
    EXPECT_EQ(GetLangText(2), QString());
    EXPECT_EQ(GetLangText(3), QString());
    EXPECT_EQ(GetLangText(4), QStringLiteral("Vier"));
}

TEST_F(Language, KeysWrapAfter65536Lines)
{
    // The key has 16 bits: 65537 lines have the indices 0 to 65536, and the last comes round to
    // key 0. Item40000 lies above 32767, where a signed 16-bit key would turn negative.
    QByteArray source;
    for (int i = 0; i < 65537; ++i)
        source += "Dlg,Item" + QByteArray::number(i) + ",T" + QByteArray::number(i) + "\n";
    const QByteArray lng = BuildOrFail(source);
    EXPECT_EQ(LanguageFileLines(lng).value(65536), ScrambleString("Dlg,Item65536,T65536", 0));
    load(lng);
    EXPECT_EQ(GetFormText(QStringLiteral("Dlg"), QStringLiteral("Item65536")), QStringLiteral("T65536"));
    EXPECT_EQ(GetFormText(QStringLiteral("Dlg"), QStringLiteral("Item40000")), QStringLiteral("T40000"));
}

TEST_F(Language, LoadedOnceAndFreed)
{
    load(BuildOrFail(kLanguageSource));
    const TLanguageList *list = LanguageList;
    LoadLanguageFile(); // the list exists: the program folder's file is not read
    EXPECT_EQ(LanguageList, list);
    FreeLanguageFile();
    EXPECT_EQ(LanguageList, nullptr);
}

TEST_F(Language, UnreadableFileGivesEmptyTexts)
{
    // A failed load still leaves an empty list in place, so the lookups after it return empty
    // texts.
    EXPECT_FALSE(LoadLanguageFileFrom(m_dir.filePath(QStringLiteral("missing.lng"))));
    ASSERT_NE(LanguageList, nullptr);
    EXPECT_EQ(LanguageList->Count(), 0);
    EXPECT_EQ(GetLangText(329), QString());
}

TEST(LanguageSource, DumpGivesTheSourceBack)
{
    // Compared byte for byte, so quotes, #10 and lines with a duplicate key must survive the round
    // trip. An empty source builds without error.
    const QByteArray source(kLanguageSource);
    EXPECT_EQ(DumpLanguageFile(BuildOrFail(source)), source);
    EXPECT_EQ(DumpLanguageFile(BuildOrFail(QByteArray())), QByteArray());
}

TEST(LanguageSource, BuildRefusesFaultySources)
{
    struct Case
    {
        const char *name;
        QByteArray source;
        const char *message; // part of the error
    };
    // Lines and columns count from 1: nine characters stand before the foreign one in the first
    // case, which puts it at column 10. In the four-field case the unquoted space splits the last
    // part in two.
    const Case cases[] = {
        {"character outside Windows-1252", "a,b,c\nDlg,Lbl,\"\xE4\xB8\xAD\"\n", "line 2: character U+4E2D at column 10"},
        {"carriage return", "a,b,c\r\n", "line 1: carriage return"},
        {"two fields", "a,b,c\nconstant,00001\n", "line 2: 2 fields"},
        {"four fields", "a,b,c d\n", "line 1: 4 fields"},
        {"blank line", "a,b,c\n\nd,e,f\n", "line 2: 0 fields"},
        {"no line feed at the end", "a,b,c\nd,e,f", "line 2: no line feed"},
        {"invalid UTF-8", "a,b,\xC3\n", "line 1: not valid UTF-8"},
        {"byte-order mark", "\xEF\xBB\xBF" "a,b,c\n", "line 1: character U+FEFF at column 1"},
    };
    for (const Case &c : cases) {
        QByteArray lng = "old";
        QString error;
        EXPECT_FALSE(BuildLanguageFile(c.source, lng, error)) << c.name;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.name << ": " << error.toStdString();
    }
}

// Qt's dialogs and the number and date texts speak German whatever LANG says.
TEST(GermanConventions, QtTextsNumbersAndDatesAreGerman)
{
    // The default locale and the translators belong to the whole process. The German results are
    // therefore collected first, then the old state is put back, and the checks come last.
    const QLocale saved;
    const QString lookIn = QStringLiteral("Look in:");
    const bool loaded = UseGermanConventions();
    const QString fileDialogText = QCoreApplication::translate("QFileDialog", "Look in:");
    const QString number = QLocale().toString(4000);
    const QString date = QLocale().toString(QDate(2026, 12, 15), QStringLiteral("dd.MM.yyyy"));
    const QString shortDate = QLocale().dateFormat(QLocale::ShortFormat);
    // The other tests of this run keep the locale and the texts they started with.
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>())
        delete translator;
    QLocale::setDefault(saved);

    EXPECT_TRUE(loaded) << "Qt's German translation (Debian package qt6-translations-l10n) is missing";
    EXPECT_NE(fileDialogText, lookIn);
    EXPECT_EQ(number, QStringLiteral("4.000"));
    EXPECT_EQ(date, QStringLiteral("15.12.2026"));
    EXPECT_EQ(shortDate, QStringLiteral("dd.MM.yy"));
    // English again, which shows that deleting the application's translators really removed them:
    // a QTranslator uninstalls itself when destroyed.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
}

#include "ShippedLanguage.h"

// The counts the user reads in the status bar, the import dialog and the captions of the
// picture dialogs: "1 Bilder" reads wrong.
TEST(ShippedCounts, OneTakesTheSingularEveryOtherCountThePlural)
{
    ZShippedTexts texts;
    struct Case
    {
        const char *Name;
        // Numbers of the two texts CountLangText chooses between.
        int Singular, Plural;
        qint64 Count;
        const char *Expected;
    };
    const Case cases[] = {
        {"listed pictures, one", 8520, 8, 1, "1 Bild"},
        {"listed pictures, none", 8520, 8, 0, "0 Bilder"},
        {"listed pictures, many", 8520, 8, 25, "25 Bilder"},
        {"files to import, one", 8521, 751, 1, "1 Bild"},
        {"files to import, two", 8521, 751, 2, "2 Bilder"},
        {"listed files, one", 8523, 7, 1, "1 Datei"},
        {"listed files, two", 8523, 7, 2, "2 Dateien"},
    };
    // The count is used twice, to choose the text number and to fill the placeholder: 1 picks 8520
    // and gives "1 Bild", while 0 and 25 pick 8.
    for (const Case &c : cases)
        EXPECT_EQ(FormatLangText(CountLangText(c.Count, c.Singular, c.Plural), {double(c.Count)}), QString::fromUtf8(c.Expected))
            << c.Name;
    // The count of pictures alone decides the form; the 3 is just the second argument.
    EXPECT_EQ(FormatLangText(CountLangText(1, 8522, 757), {1, 3}), QStringLiteral("1 Bild ausgewählt, 3 MB"));
    EXPECT_EQ(GetLangText(CountLangText(1, 8519, 62)), QStringLiteral("Bild"));
    EXPECT_EQ(GetLangText(CountLangText(3, 8519, 62)), QStringLiteral("Bilder"));
}
