// The picture entity without a database: the 46 list columns (titles, texts, keys of present
// and missing values, alignment), the captions, the film texts, the fields in force, the sort
// order of the galleries and the consistency of country, region and city.
#include <gtest/gtest.h>

#include "PictureFakes.h"

#include "GloVar.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "SortKeys.h"

#include <QLocale>
#include <QTemporaryDir>
#include "records/TableNumbers.h"

namespace {

using columndata::tFilme;
using columndata::tDiamagazine;
using columndata::tPersonen;
using columndata::tHardware;
using columndata::tQualitaeten;
using columndata::tVolumes;
using columndata::tLagerorte;
using columndata::tLagerplaetze;
using columndata::tLaender;
using columndata::tRegionen;
using columndata::tStaedte;
using columndata::tProzesse;
using columndata::tGeoprojektionen;

// Fixed keys for the rows the tests refer to by name. The film exists in every test of the
// fixture, as SetUp adds it; the volume exists only after FullPicture has run.
const QString kPicture = QStringLiteral("AAAA0000000000000000000000000001");
const QString kFilm = QStringLiteral("F11M0000000000000000000000000001");
const QString kVolume = QStringLiteral("B0100000000000000000000000000001");

// The title numbers of the 46 columns, and whether the column is right-aligned.
struct ZColumnLayout
{
    int Title;
    bool Right;
};
// Position n in this list describes column n + 1, so the order must not change. The second entry,
// for example, says that column 2 has title number 555 and is right-aligned.
const ZColumnLayout kLayout[46] = {
    {295, false}, {555, true},  {293, false}, {79, true},   {556, true},  {530, false}, {557, false}, {564, false},
    {558, true},  {72, false},  {534, false}, {535, false}, {559, false}, {560, true},  {561, true},  {562, false},
    {563, false}, {302, false}, {303, false}, {579, false}, {580, false}, {81, false},  {82, false},  {83, false},
    {578, false}, {577, true},  {576, true},  {575, false}, {574, true},  {573, true},  {572, true},  {571, true},
    {569, true},  {570, true},  {568, true},  {567, true},  {566, false}, {565, false}, {532, true},  {224, false},
    {581, true},  {582, true},  {583, true},  {584, false}, {585, false}, {610, false},
};

// Each title number gets the text "T<number>", so a title taken from the wrong number shows.
class ZTitleTexts
{
public:
    // Builds a language file from text, writes it to a temporary folder and loads it. The checks
    // are EXPECT and not ASSERT because a fatal check returns from the function, which a
    // constructor does not allow.
    ZTitleTexts()
    {
        EXPECT_TRUE(FDir.isValid());
        QByteArray source;
        // Number 79 becomes the line "constant,00079,T79": the first argument is padded with zeros
        // to five digits, the second stays as it is.
        for (const ZColumnLayout &column : kLayout)
            source += QStringLiteral("constant,%1,T%2\n").arg(column.Title, 5, 10, QLatin1Char('0')).arg(column.Title).toUtf8();
        QByteArray lng;
        QString error;
        EXPECT_TRUE(BuildLanguageFile(source, lng, error)) << error.toStdString();
        QFile file(FDir.filePath(QStringLiteral("orvena.lng")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lng);
        // Closed before loading, as bytes still held in the write buffer would be missing from the
        // file.
        file.close();
        EXPECT_TRUE(LoadLanguageFileFrom(file.fileName()));
    }
    // The destructor's body runs before the members are destroyed, so the texts are released while
    // the temporary folder still exists.
    ~ZTitleTexts() { FreeLanguageFile(); }

private:
    QTemporaryDir FDir;
};

// Program settings in a registry file of their own, installed as Config.
class ZTestConfig
{
public:
    // Members are initialized in the order they are declared: the folder first, then the settings
    // whose file lies in it, then the previous Config. The global is switched last, when the new
    // object is complete.
    ZTestConfig() : FConfig(FDir.filePath(QStringLiteral("registry"))), FPrevious(Config) { Config = &FConfig; }
    // Config is put back before FConfig is destroyed, so the global never points to a dead object.
    ~ZTestConfig() { Config = FPrevious; }
    TPrgConfig &operator*() { return FConfig; }
    TPrgConfig *operator->() { return &FConfig; }

private:
    QTemporaryDir FDir;
    TPrgConfig FConfig;
    TPrgConfig *FPrevious;
};

class PictureFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both options change what a picture shows, so they are set to known values here. A test
        // that needs others sets them itself, and since the settings belong to the fixture,
        // nothing carries over to the next test.
        FConfig->SetDesignation(0);
        FConfig->SetUseImportDate(false);
        FContext.Add(tFilme, kFilm, [](ZDataRecord &film) { Store(film, ZFilm::FieldNummer, QStringLiteral("7")); });
    }

    // A picture of film 7 with only its key.
    std::unique_ptr<ZBild> NewPicture(const QString &key = kPicture)
    {
        // The picture finds the rows it refers to through this context, so a reference is good
        // only if the matching row was added to it.
        auto picture = std::make_unique<ZBild>(&FContext);
        Store(*picture, FieldIdUkey, key);
        Store(*picture, ZBild::FieldFilm, kFilm);
        return picture;
    }

    // A row with a caption in a table of captioned master data.
    QString Row(int table, const QString &caption, const std::function<void(ZDataRecord &)> &fill = {})
    {
        // The key is drawn here and returned, so a call can stand directly as the value of a
        // reference field. The extra function runs after the caption is set and can therefore
        // replace it.
        const QString key = NewRecordKey();
        FContext.Add(table, key, [&](ZDataRecord &row) {
            Store(row, FieldIdCaption, caption);
            if (fill)
                fill(row);
        });
        return key;
    }

    // Every column that can hold a value holds one.
    std::unique_ptr<ZBild> FullPicture()
    {
        // Takes the film row that SetUp added and changes it in place. Volume and file path reach
        // the picture through the film, so they cannot be set on the picture itself.
        ZDataRecord &film = *FContext.Table(tFilme).Rows.at(kFilm);
        FContext.Add(tVolumes, kVolume, [](ZDataRecord &volume) {
            Store(volume, FieldIdCaption, QStringLiteral("Archiv"));
            Store(volume, ZVolume::FieldPath, QStringLiteral("/archiv/"));
        });
        Store(film, ZFilm::FieldVolume, kVolume);

        std::unique_ptr<ZBild> p = NewPicture();
        Store(*p, ZBild::FieldFilmPos, QStringLiteral("12"));
        // Field 101 of the tray row is the number column 4 shows and sorts by: 3 becomes the key
        // "0000000003". The caption "Magazin" does not appear there.
        Store(*p, ZBild::FieldDiaMagazin,
              Row(tDiamagazine, QStringLiteral("Magazin"), [](ZDataRecord &r) { Store(r, 101, QStringLiteral("3")); }));
        Store(*p, ZBild::FieldDiaMagazinPos, QStringLiteral("5"));
        Store(*p, FieldIdCaption, QStringLiteral("Hafen"));
        Store(*p, ZBild::FieldMakeDate, QStringLiteral("20050607"));
        Store(*p, ZBild::FieldMakeTime, QStringLiteral("131415"));
        Store(*p, ZBild::FieldWidth, QStringLiteral("3000"));
        Store(*p, ZBild::FieldHeight, QStringLiteral("2000"));
        // For a quality the text and the key have different sources: column 10 shows the caption
        // "Gut" but sorts by field 101, giving "0000000002".
        Store(*p, ZBild::FieldQualitaet,
              Row(tQualitaeten, QStringLiteral("Gut"), [](ZDataRecord &r) { Store(r, 101, QStringLiteral("2")); }));
        Store(*p, ZBild::FieldGruppe, QStringLiteral("Urlaub"));
        Store(*p, ZBild::FieldStandpunkt, QStringLiteral("Mole"));
        Store(*p, ZBild::FieldOrgNam, QStringLiteral("IMG_0001.JPG"));
        Store(*p, ZBild::FieldCaptionExport, QStringLiteral("Export"));
        Store(*p, ZBild::FieldAblage, QStringLiteral("Kasten 2"));
        Store(*p, ZBild::FieldLagerOrt, Row(tLagerorte, QStringLiteral("Keller")));
        Store(*p, ZBild::FieldLagerPlatz, Row(tLagerplaetze, QStringLiteral("Regal")));
        Store(*p, ZBild::FieldImported, QStringLiteral("20240102"));
        Store(*p, ZBild::FieldFileName, QStringLiteral("a/b.jpg"));
        Store(*p, ZBild::FieldLand, Row(tLaender, QStringLiteral("Italien")));
        Store(*p, ZBild::FieldRegion, Row(tRegionen, QStringLiteral("Ligurien")));
        Store(*p, ZBild::FieldStadt, Row(tStaedte, QStringLiteral("Genua")));
        Store(*p, ZBild::FieldCopyright, Row(tPersonen, QStringLiteral("Anna")));
        // Decimal values are stored with three places, and the sort keys count in thousandths:
        // 5.600 becomes "0000005600".
        Store(*p, ZBild::FieldBlende, QStringLiteral("5.600"));
        Store(*p, ZBild::FieldBrennweite, QStringLiteral("50.000"));
        Store(*p, ZBild::FieldPositivProzess, Row(tProzesse, QStringLiteral("Cibachrome")));
        Store(*p, ZBild::FieldVergroesserung, QStringLiteral("2.500"));
        Store(*p, ZBild::FieldLabBlende, QStringLiteral("8.000"));
        Store(*p, ZBild::FieldLabZeit, QStringLiteral("12.500"));
        Store(*p, ZBild::FieldGradation, QStringLiteral("3"));
        Store(*p, ZBild::FieldFilterCyan, QStringLiteral("10"));
        Store(*p, ZBild::FieldFilterMagenta, QStringLiteral("-20"));
        Store(*p, ZBild::FieldFilterYellow, QStringLiteral("30"));
        // A negative exposure time stands for a fraction of a second: -250 is shown as "1/250".
        Store(*p, ZBild::FieldBelichtungszeit, QStringLiteral("-250.000"));
        Store(*p, ZBild::FieldKamera, Row(tHardware, QStringLiteral("F3")));
        Store(*p, ZBild::FieldObjektiv, Row(tHardware, QStringLiteral("Nikkor")));
        Store(*p, ZBild::FieldSize, QStringLiteral("5242880"));
        // The second sort number is left out, so column 42 has no row in the table of present
        // values and is checked among the missing ones.
        Store(*p, ZBild::FieldSortOrder1, QStringLiteral("4"));
        Store(*p, ZBild::FieldSortOrder3, QStringLiteral("9"));
        Store(*p, ZBild::FieldLatitude, QStringLiteral("134:24:3000:N"));
        Store(*p, ZBild::FieldLongitude, QStringLiteral("188:55:0000:E"));
        Store(*p, ZBild::FieldProjektion, Row(tGeoprojektionen, QStringLiteral("Stecknadel")));
        return p;
    }

    ZTestConfig FConfig;
    ZPictureContext FContext;
};

// ---- the columns of a picture that has every value ----

struct ZPresentCase
{
    int Column;
    const char *Text; // empty: the field's own display text, given by DisplayOf
    const char *Key;
};

// Dates, times, floats, coordinates and the size show in their fields' text forms, which follow
// the user's locale; the table names those columns' fields.
QString DisplayOf(const ZBild &picture, int column)
{
    // A column without a case gives an empty text. The test checks for that first, so a table row
    // with neither a text nor a case here fails instead of comparing empty with empty.
    switch (column) {
    case 7: return picture.FieldByID(ZBild::FieldMakeDate)->AsDisplayText();
    case 8: return picture.FieldByID(ZBild::FieldMakeTime)->AsDisplayText();
    case 20: return picture.FieldByID(ZBild::FieldImported)->AsDisplayText();
    case 26: return picture.FieldByID(ZBild::FieldBlende)->AsDisplayText();
    case 27: return picture.FieldByID(ZBild::FieldBrennweite)->AsDisplayText();
    case 29: return picture.FieldByID(ZBild::FieldVergroesserung)->AsDisplayText();
    case 30: return picture.FieldByID(ZBild::FieldLabBlende)->AsDisplayText();
    case 31: return picture.FieldByID(ZBild::FieldLabZeit)->AsDisplayText();
    case 39: return QLocale().toString(5.0, 'f', 1) + QStringLiteral(" MB"); // 5 MiB, as every size shows
    case 44: return picture.FieldByID(ZBild::FieldLatitude)->AsDisplayText();
    case 45: return picture.FieldByID(ZBild::FieldLongitude)->AsDisplayText();
    default: return QString();
    }
}

// Keys are compared as texts, so numbers are padded to a fixed width. Column 9 sorts by the pixel
// count, 3000 x 2000 = 6000000, written "0006000000". Column 3 joins the film number in ten digits
// with the position in three. Column 36 subtracts the fraction's divisor from 999999 and puts a
// minus in front: 999999 - 250 = 999749.
const ZPresentCase kPresent[] = {
    {1, "7", "0000000007"},
    {2, "12", "012"},
    {3, "7-012", "0000000007-012"},
    {4, "3", "0000000003"},
    {5, "5", "0000000005"},
    {6, "Hafen", "Hafen"},
    {7, "", "20050607"},
    {8, "", "131415"},
    {9, "3000 x 2000", "0006000000"},
    {10, "Gut", "0000000002"},
    {11, "Urlaub", "Urlaub"},
    {12, "Mole", "Mole"},
    {13, "IMG_0001.JPG", "IMG_0001.JPG"},
    {14, "3000", "0000003000"},
    {15, "2000", "0000002000"},
    {16, "Export", "Export"},
    {17, "Kasten 2", "Kasten 2"},
    {18, "Keller", "Keller"},
    {19, "Regal", "Regal"},
    {20, "", "20240102"},
    {21, "/archiv/a/b.jpg", "/archiv/a/b.jpg"},
    {22, "Italien", "Italien"},
    {23, "Ligurien", "Ligurien"},
    {24, "Genua", "Genua"},
    {25, "Anna", "Anna"},
    {26, "", "0000005600"},
    {27, "", "0000050000"},
    {28, "Cibachrome", "Cibachrome"},
    {29, "", "0000002500"},
    {30, "", "0000008000"},
    {31, "", "0000012500"},
    {32, "3", "3"},
    {33, "10", "0000010000"},
    {34, "-20", "-0000020000"},
    {35, "30", "0000030000"},
    {36, "1/250", "-0000999749"},
    {37, "F3", "F3"},
    {38, "Nikkor", "Nikkor"},
    {39, "", "0005242880"},
    {40, "Archiv", "Archiv"},
    {41, "4", "00000004"},
    {43, "9", "00000009"},
    {44, "", "134:24:3000:N"},
    {45, "", "188:55:0000:E"},
    {46, "Stecknadel", "Stecknadel"},
};

// The last argument of GetColumnValue asks for the key of a descending list. It matters just for
// missing values, so a present value must give the same key with either setting.
TEST_F(PictureFixture, ColumnsOfPresentValuesShowTheirTextAndSortTheSameBothWays)
{
    const std::unique_ptr<ZBild> picture = FullPicture();
    for (const ZPresentCase &row : kPresent) {
        SCOPED_TRACE(testing::Message() << "column " << row.Column);
        const QString text = *row.Text ? QString::fromUtf8(row.Text) : DisplayOf(*picture, row.Column);
        // Guards the table itself: an empty expectation would also be met by a column that shows
        // nothing.
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnText, row.Column), text);
        EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnSortKey, row.Column, false), QString::fromUtf8(row.Key));
        EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnSortKey, row.Column, true), QString::fromUtf8(row.Key));
    }
}

// ---- the columns of a picture that has none ----

struct ZMissingCase
{
    // Both keys aim at the same place, the end of the list. Ascending needs a key larger than real
    // ones, descending a smaller one.
    int Column;
    const char *Ascending;
    const char *Descending;
};

// Number columns use nines and text columns a row of "Z", each above ordinary keys of that column;
// descending, an empty text or zeros lie below them. The coordinates use "999:99:9999:Z", which
// keeps their shape and is larger than a key such as "134:24:3000:N".
const ZMissingCase kMissing[] = {
    {4, "9999999999", ""},  {5, "9999999999", "0000000000"}, {7, "99999999", ""},    {8, "999999", ""},
    {10, "9999999999", ""}, {11, "ZZZZZZZZZZ", ""},          {12, "ZZZZZZZZZZ", ""}, {13, "ZZZZZZZZZZ", ""},
    {17, "ZZZZZZZZZZ", ""}, {18, "ZZZZZZZZZZ", ""},          {19, "ZZZZZZZZZZ", ""}, {20, "99999999", ""},
    {21, "99999999", ""},   {22, "ZZZZZZZZZZ", ""},          {23, "ZZZZZZZZZZ", ""}, {24, "ZZZZZZZZZZ", ""},
    {25, "ZZZZZZZZZZ", ""}, {26, "9999999999", "0"},         {27, "9999999999", "0"}, {28, "ZZZZZZZZZZ", ""},
    {29, "9999999999", "0"}, {30, "9999999999", "0"},        {31, "9999999999", "0"}, {32, "ZZZZZZZZZZ", ""},
    {33, "9999999999", "0"}, {34, "9999999999", "0"},        {35, "9999999999", "0"}, {36, "ZZZZZZZZZZ", ""},
    {37, "ZZZZZZZZZZ", ""}, {38, "ZZZZZZZZZZ", ""},          {39, "9999999999", "0"}, {40, "ZZZZZZZZZZ", ""},
    {41, "99999999", "0"},  {42, "99999999", "0"},           {43, "99999999", "0"},  {44, "999:99:9999:Z", ""},
    {45, "999:99:9999:Z", ""}, {46, "ZZZZZZZZZZ", ""},
};

TEST_F(PictureFixture, MissingValuesShowNothingAndSortLastInBothDirections)
{
    // Has nothing but its own key and the film. Columns that show something even so, such as the
    // film number, are not in the table.
    const std::unique_ptr<ZBild> picture = NewPicture();
    for (const ZMissingCase &row : kMissing) {
        SCOPED_TRACE(testing::Message() << "column " << row.Column);
        EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnText, row.Column), QString());
        EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnSortKey, row.Column, false), QString::fromUtf8(row.Ascending));
        EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnSortKey, row.Column, true), QString::fromUtf8(row.Descending));
    }
}

// The browser sorts by these numbers in place of the key texts: a digit written otherwise than
// the text has it (a padding, the minus sign, the joining "-") would move rows.
TEST_F(PictureFixture, TheDigitKeysOfFilmNumberAndPositionAreTheirKeyTexts)
{
    struct Case
    {
        const char *name;
        const char *film;     // the film's number; null: the picture has no film
        const char *position; // null: none stored
    };
    // The values sit where the written form changes: 999 fills the three places of the position
    // and 1000 exceeds them, a minus sign adds a character, and the two ends of the 32-bit range
    // give the longest numbers. A stored 0 and no position at all are separate cases, as are film
    // 0 and no film.
    const Case cases[] = {
        {"small position", "7", "9"},
        {"two digits", "7", "10"},
        {"three digits", "7", "999"},
        {"four digits", "7", "1000"},
        {"position 0", "7", "0"},
        {"no position", "7", nullptr},
        {"negative position", "7", "-1"},
        {"negative position of four digits", "7", "-1000"},
        {"largest position", "7", "2147483647"},
        {"smallest position", "7", "-2147483648"},
        {"film 0", "0", "5"},
        {"negative film", "-3", "5"},
        {"film of ten digits", "2147483647", "1000"},
        {"no film", nullptr, "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drawn for each case, but the row is added only if the case has a film. Without one the
        // picture's reference is emptied too, since NewPicture has already set it to film 7.
        const QString film = NewRecordKey();
        if (c.film)
            FContext.Add(tFilme, film, [&c](ZDataRecord &row) { Store(row, ZFilm::FieldNummer, QString::fromLatin1(c.film)); });
        std::unique_ptr<ZBild> picture = NewPicture(NewRecordKey());
        Store(*picture, ZBild::FieldFilm, c.film ? film : QString());
        // For null the field is left untouched, which is not the same as storing "0".
        if (c.position)
            Store(*picture, ZBild::FieldFilmPos, QString::fromLatin1(c.position));
        for (const int column : {1, 3}) {
            ZDigitSortKey fromText;
            // The key text is the reference: it is turned into digits and compared with what the
            // picture computes directly. A failed conversion ends the test, as comparing an
            // unfilled key would say nothing.
            ASSERT_TRUE(ZDigitSortKey::FromText(picture->GetColumnValue(ZBild::ColumnSortKey, column), fromText));
            ZDigitSortKey key;
            ASSERT_TRUE(picture->GetColumnSortDigits(column, key)) << "column " << column;
            EXPECT_EQ(key.Packed(), fromText.Packed()) << "column " << column;
        }
    }
    // The other columns' keys come only as texts, also where those are digits.
    const std::unique_ptr<ZBild> picture = FullPicture();
    // Column 14, for instance, has the key "0000003000", all digits, and must still answer false.
    // A caller can therefore not tell from the look of a key which way to take and has to go by
    // the result.
    for (int column = 1; column <= ZBild::ColumnCount; ++column) {
        ZDigitSortKey key;
        EXPECT_EQ(picture->GetColumnSortDigits(column, key), column == 1 || column == 3) << "column " << column;
    }
}

TEST_F(PictureFixture, ThePlacedPicturesSortBeforeOneOutsideAnyTrayEitherWay)
{
    std::unique_ptr<ZBild> placed = NewPicture();
    // Position 80 gives "0000000080", which lies between "0000000000" and "9999999999", the two
    // keys of a picture without a position.
    Store(*placed, ZBild::FieldDiaMagazinPos, QStringLiteral("80"));
    const std::unique_ptr<ZBild> outside = NewPicture();
    EXPECT_LT(placed->GetColumnValue(ZBild::ColumnSortKey, 5, false), outside->GetColumnValue(ZBild::ColumnSortKey, 5, false));
    // Descending, the larger key comes first: the placed picture is still ahead.
    EXPECT_GT(placed->GetColumnValue(ZBild::ColumnSortKey, 5, true), outside->GetColumnValue(ZBild::ColumnSortKey, 5, true));
}

TEST_F(PictureFixture, TitlesAndAlignmentFollowTheColumnTable)
{
    // Must live through the whole loop, since its destructor frees the texts the titles come from.
    ZTitleTexts texts;
    const std::unique_ptr<ZBild> picture = NewPicture();
    for (int column = 1; column <= ZBild::ColumnCount; ++column) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        // Columns count from 1, the array from 0.
        const ZColumnLayout &layout = kLayout[column - 1];
        EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnTitle, column), QStringLiteral("T%1").arg(layout.Title));
        EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnAlignment, column), layout.Right ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

TEST_F(PictureFixture, AColumnOutsideTheTableAnswersUnknownToEveryRequest)
{
    const std::unique_ptr<ZBild> picture = NewPicture();
    // 0 and 47 are the direct neighbours of the valid range 1 to 46, and -1 would reach in front
    // of the table if it were used as an index.
    for (int column : {0, 47, -1})
        for (int request = 0; request <= 3; ++request)
            EXPECT_EQ(picture->GetColumnValue(request, column), QStringLiteral("<unknown column>")) << column << "/" << request;
}

TEST_F(PictureFixture, ExposureTimesSortFractionsFirstShorterOnesFirst)
{
    // Gives the ascending sort key of a picture whose single value besides key and film is the
    // exposure time.
    auto keyOf = [this](const char *seconds) {
        std::unique_ptr<ZBild> picture = NewPicture();
        Store(*picture, ZBild::FieldBelichtungszeit, QString::fromLatin1(seconds));
        return picture->GetColumnValue(ZBild::ColumnSortKey, 36);
    };
    const QString fast = keyOf("-250.000");
    const QString slow = keyOf("-60.000");
    const QString second = keyOf("1.000");
    const QString long2 = keyOf("2.500");
    // 1/250 has the key "-0000999749" and 1/60 has "-0000999939". As texts they first differ at 7
    // against 9, so the shorter time comes first. The minus sign sorts before any digit, which
    // puts all fractions ahead of whole seconds.
    EXPECT_LT(fast, slow);
    EXPECT_LT(slow, second);
    EXPECT_LT(second, long2);
    // The half second does not reach the key: 2.500 gives 2, so times within the same second are
    // not told apart by it.
    EXPECT_EQ(long2, QStringLiteral("0000000002"));
}

TEST_F(PictureFixture, FloatColumnsShowOnlyFromTheirThreshold)
{
    std::unique_ptr<ZBild> picture = NewPicture();
    // The two thresholds differ: an aperture of 0.9 still counts as missing and gets the key of a
    // missing value, while an enlargement of 0.1 is shown and has the key of 100 thousandths.
    Store(*picture, ZBild::FieldBlende, QStringLiteral("0.900"));
    Store(*picture, ZBild::FieldVergroesserung, QStringLiteral("0.100"));
    EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnText, 26), QString());
    EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnSortKey, 26), QStringLiteral("9999999999"));
    EXPECT_NE(picture->GetColumnValue(ZBild::ColumnText, 29), QString());
    EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnSortKey, 29), QStringLiteral("0000000100"));
}

TEST_F(PictureFixture, TheImportDateStandsInForAMissingShootingDateOnlyWhenTheOptionSaysSo)
{
    std::unique_ptr<ZBild> picture = NewPicture();
    Store(*picture, ZBild::FieldImported, QStringLiteral("20240102"));
    EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnText, 7), QString());
    // The option is changed while the same picture is in use, so the column has to look at the
    // setting at each call and must not keep an earlier text.
    FConfig->SetUseImportDate(true);
    EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnText, 7), picture->FieldByID(ZBild::FieldImported)->AsDisplayText());
    // The key stays that of the shooting date.
    EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnSortKey, 7), QStringLiteral("99999999"));
}

// ---- captions ----

struct ZCaptionCase
{
    const char *Name;
    // The options build on one another: 0 gives dots, 1 the import name, 2 adds the size, 3 adds
    // the date.
    int Designation;
    bool ShootingDate;
    const char *Expected; // "%d" stands for the shooting date's text
};

// In the last row option 3 meets a picture without a shooting date: the date is dropped together
// with the blank before it, leaving the same text as option 2.
const ZCaptionCase kCaptions[] = {
    {"dots", 0, true, "<...>"},
    {"import name", 1, true, "<IMG_0001.JPG>"},
    {"name and size", 2, true, "<IMG_0001.JPG 3000x2000>"},
    {"name, size and date", 3, true, "<IMG_0001.JPG 3000x2000 %d>"},
    {"no date: name and size", 3, false, "<IMG_0001.JPG 3000x2000>"},
};

TEST_F(PictureFixture, APictureWithoutCaptionIsNamedAsTheDesignationOptionSays)
{
    for (const ZCaptionCase &row : kCaptions) {
        SCOPED_TRACE(row.Name);
        std::unique_ptr<ZBild> picture = NewPicture();
        Store(*picture, ZBild::FieldOrgNam, QStringLiteral("IMG_0001.JPG"));
        Store(*picture, ZBild::FieldWidth, QStringLiteral("3000"));
        Store(*picture, ZBild::FieldHeight, QStringLiteral("2000"));
        if (row.ShootingDate)
            Store(*picture, ZBild::FieldMakeDate, QStringLiteral("20050607"));
        FConfig->SetDesignation(row.Designation);
        QString expected = QString::fromUtf8(row.Expected);
        // The date's text depends on the locale, so it is taken from the field. Where the expected
        // text has no "%d", the replacement changes nothing.
        expected.replace(QLatin1String("%d"), picture->FieldByID(ZBild::FieldMakeDate)->AsDisplayText());
        EXPECT_EQ(picture->GetDisplayCaption(), expected);
    }
}

TEST_F(PictureFixture, TheCaptionWinsAndAnUnknownOptionKeepsTheLastText)
{
    std::unique_ptr<ZBild> picture = NewPicture();
    // 60 characters are more than fit: "<" and 49 of them make 50, and the rest falls away
    // together with the closing ">".
    Store(*picture, ZBild::FieldOrgNam, QString(60, QLatin1Char('x')));
    FConfig->SetDesignation(1);
    // The text is held in a field of 50 characters.
    EXPECT_EQ(picture->GetDisplayCaption(), QLatin1Char('<') + QString(49, QLatin1Char('x')));
    // 9 is none of the known options, so no new text is built and the one from the call before
    // stays. That ties this check to the order of the two calls.
    FConfig->SetDesignation(9);
    EXPECT_EQ(picture->GetDisplayCaption(), QLatin1Char('<') + QString(49, QLatin1Char('x')));
    Store(*picture, FieldIdCaption, QStringLiteral("Hafen"));
    EXPECT_EQ(picture->GetDisplayCaption(), QStringLiteral("Hafen"));
}

TEST_F(PictureFixture, TheExportCaptionFallsBackToTheCaption)
{
    std::unique_ptr<ZBild> picture = NewPicture();
    // With neither caption the export text is empty: the "<...>" that stands in on screen must not
    // end up in exported data.
    EXPECT_EQ(picture->GetExportCaption(), QString());
    Store(*picture, FieldIdCaption, QStringLiteral("Hafen"));
    EXPECT_EQ(picture->GetExportCaption(), QStringLiteral("Hafen"));
    Store(*picture, ZBild::FieldCaptionExport, QStringLiteral("Hafen von Genua"));
    EXPECT_EQ(picture->GetExportCaption(), QStringLiteral("Hafen von Genua"));
}

TEST_F(PictureFixture, FilmTextsSizeAndCameraComeFromTheReferencedRows)
{
    std::unique_ptr<ZBild> picture = NewPicture();
    Store(*picture, FieldIdCaption, QStringLiteral("Hafen"));
    Store(*picture, ZBild::FieldFilmPos, QStringLiteral("4"));
    Store(*picture, ZBild::FieldWidth, QStringLiteral("640"));
    Store(*picture, ZBild::FieldHeight, QStringLiteral("480"));
    // Two steps lie between picture and maker: the picture names a hardware row, and field 104 of
    // that row names this one in table 14.
    const QString maker = Row(14, QStringLiteral("Nikon"));
    Store(*picture, ZBild::FieldKamera,
          Row(tHardware, QStringLiteral("F3"), [&](ZDataRecord &r) { Store(r, 104, maker); }));
    // The position is padded to three digits, 4 becoming "004", and the film number stays as it
    // is, unlike in the sort key.
    EXPECT_EQ(picture->GetFilmPosText(), QStringLiteral("7-004"));
    EXPECT_EQ(picture->GetPositionText(), QStringLiteral("004"));
    EXPECT_EQ(picture->GetFilmPosCaption(), QStringLiteral("7-004 - Hafen"));
    EXPECT_EQ(picture->GetSizeText(), QStringLiteral("640 x 480"));
    EXPECT_EQ(picture->GetPixelCount(), 307200);
    EXPECT_EQ(picture->GetCameraName(), QStringLiteral("F3"));
    EXPECT_EQ(picture->GetCameraMakerName(), QStringLiteral("Nikon"));
    // "-" is the stored form of an empty reference. It must be taken as no camera and not looked
    // up as a key.
    Store(*picture, ZBild::FieldKamera, QStringLiteral("-"));
    EXPECT_EQ(picture->GetCameraName(), QString());
    EXPECT_EQ(picture->GetCameraMakerName(), QString());
}

TEST_F(PictureFixture, AFilmIsReadOnceForItsPictureUntilTheFilmKeyChanges)
{
    std::unique_ptr<ZBild> picture = NewPicture();
    // Taken after the picture was built, so the difference counts just the lookups of the four
    // requests below.
    const int before = FContext.Table(tFilme).Lookups;
    // Columns 1 and 3 both need the film's number. Four requests may cost one lookup, which keeps
    // long lists from reading the same film again for each cell.
    for (int column : {1, 3, 1, 3})
        picture->GetColumnValue(ZBild::ColumnText, column);
    EXPECT_EQ(FContext.Table(tFilme).Lookups, before + 1);
    const QString other = NewRecordKey();
    FContext.Add(tFilme, other, [](ZDataRecord &film) { Store(film, ZFilm::FieldNummer, QStringLiteral("8")); });
    // The film held so far belongs to the old key. If the change did not drop it, the column would
    // go on showing 7.
    Store(*picture, ZBild::FieldFilm, other);
    EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnText, 1), QStringLiteral("8"));
}

struct ZCorrectionCase
{
    const char *Name;
    uint32_t Field;
    const char *Value;
    bool Corrected;
};

TEST_F(PictureFixture, CorrectionsAreAnyExposureValueAwayFromNeutral)
{
    // Neutral is 100 for gamma and 0 for the others, and a stored gamma of 0 does not count as a
    // correction either. Greyscale changes the look but is no exposure value, so by itself it
    // gives false.
    const ZCorrectionCase cases[] = {
        {"neutral", ZBild::FieldGamma, "100", false},     {"gamma", ZBild::FieldGamma, "120", true},
        {"gamma of 0 stored", ZBild::FieldGamma, "0", false},
        {"brightness", ZBild::FieldBrightness, "5", true}, {"red", ZBild::FieldBrightnessRed, "-3", true},
        {"green", ZBild::FieldBrightnessGreen, "1", true}, {"blue", ZBild::FieldBrightnessBlue, "2", true},
        {"contrast", ZBild::FieldContrast, "10", true},    {"grey alone", ZBild::FieldGrayscale, "1", false},
    };
    for (const ZCorrectionCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // A new picture for each row, so that exactly one value differs from neutral.
        std::unique_ptr<ZBild> picture = NewPicture();
        Store(*picture, row.Field, QString::fromLatin1(row.Value));
        EXPECT_EQ(picture->HasCorrections(), row.Corrected);
    }
}

TEST_F(PictureFixture, ANewPictureHasNeutralGammaAStoredZeroStaysAndOnlyANullOneReadsNeutral)
{
    // A record that was never loaded starts with 100, not with the 0 an integer would otherwise
    // have.
    EXPECT_EQ(ZBild(&FContext).FieldByID(ZBild::FieldGamma)->AsInteger(), 100);
    const struct
    {
        const char *name;
        const char *stored;
        int loaded;
    } cases[] = {{"zero", "0", 0}, {"null", "", 100}, {"a correction", "140", 140}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZBild loaded(&FContext);
        ZFakeRow row;
        // The row gets a value for every column of the record, taken from a new picture, so
        // loading finds each column it asks for.
        for (const auto &field : loaded.Fields())
            row.Named.insert(field->ColumnName(), field->AsStorageText());
        // Must follow the loop, which has just written the default gamma. An empty text stands for
        // null here, and it is the one case where the value read differs from the one stored.
        row.Named[QStringLiteral("gamma")] = QString::fromLatin1(c.stored);
        loaded.LoadFromDataSet(row);
        EXPECT_EQ(loaded.FieldByID(ZBild::FieldGamma)->AsInteger(), c.loaded);
        // Replacing null by 100 happens while loading and must not count as an edit, or merely
        // opening an old picture would make it due for saving.
        EXPECT_FALSE(loaded.Modified());
        // What the row held is what the record holds: a save leaves the gamma out, and a dump
        // writes what was stored.
        QString dump;
        loaded.FieldByID(ZBild::FieldGamma)->AppendLiteral(sqlFirebird, dump);
        // The literal is written in quotes, so the three cases give '0', '100' and '140'.
        EXPECT_EQ(dump, QStringLiteral("'%1'").arg(c.loaded));
        const ZStatement update = loaded.BuildUpdateStatement(ZSqlTextMode::Literal);
        EXPECT_FALSE(update.Text.contains(QStringLiteral("gamma"))) << update.Text.toStdString();
    }
}

// ---- the fields in force ----

TEST_F(PictureFixture, TheFilmsCopyrightHolderAndProcessWinOverThePicturesOwn)
{
    std::unique_ptr<ZBild> picture = NewPicture();
    Store(*picture, ZBild::FieldCopyright, Row(tPersonen, QStringLiteral("Anna")));
    Store(*picture, ZBild::FieldPositivProzess, Row(tProzesse, QStringLiteral("Cibachrome")));
    EXPECT_EQ(picture->GetEffectiveCopyright(), picture->FieldByID(ZBild::FieldCopyright));
    EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnText, 25), QStringLiteral("Anna"));
    EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnText, 28), QStringLiteral("Cibachrome"));

    const QString film = NewRecordKey();
    const QString holder = Row(tPersonen, QStringLiteral("Bernd"));
    const QString process = Row(tProzesse, QStringLiteral("Ilfochrome"));
    // The holder and process rows are drawn first, since the film needs their keys.
    FContext.Add(tFilme, film, [&](ZDataRecord &f) {
        Store(f, ZFilm::FieldCopyright, holder);
        Store(f, ZFilm::FieldPositivProzess, process);
    });
    // Moving the picture to this film is the only change. Its own entries stay stored but are no
    // longer the ones in force.
    Store(*picture, ZBild::FieldFilm, film);
    // The field now comes from the film, so it is compared by the key it holds and not by its
    // address.
    EXPECT_EQ(picture->GetEffectiveCopyright()->AsString(), holder);
    EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnText, 25), QStringLiteral("Bernd"));
    EXPECT_EQ(picture->GetColumnValue(ZBild::ColumnText, 28), QStringLiteral("Ilfochrome"));
}

// ---- gallery order ----

TEST_F(PictureFixture, GalleriesOrderByTheSortNumbersThenFilmAndPosition)
{
    // Builds a picture from its two sort numbers and its position; "0" means no number. The film
    // is the same for all, so the position decides whenever the sort numbers do not.
    auto picture = [this](const char *sort1, const char *sort2, const char *position) {
        std::unique_ptr<ZBild> p = NewPicture(NewRecordKey());
        Store(*p, ZBild::FieldSortOrder1, QString::fromLatin1(sort1));
        Store(*p, ZBild::FieldSortOrder2, QString::fromLatin1(sort2));
        Store(*p, ZBild::FieldFilmPos, QString::fromLatin1(position));
        return p;
    };
    // Without a first number both have the key 99999999 and the second number decides.
    EXPECT_LT(ComparePicturesBySortOrder(*picture("0", "1", "9"), *picture("0", "2", "1")), 0);
    // The first number 3 gives "00000003", far below the 99999999 of a picture without one, so it
    // comes first although its position 9 is higher than 1.
    EXPECT_LT(ComparePicturesBySortOrder(*picture("3", "0", "9"), *picture("0", "0", "1")), 0);
    // Without any sort number film and position decide.
    EXPECT_GT(ComparePicturesBySortOrder(*picture("0", "0", "9"), *picture("0", "0", "1")), 0);
    // The two pictures have different keys and still compare as equal: the record key does not
    // break a tie.
    EXPECT_EQ(ComparePicturesBySortOrder(*picture("0", "0", "5"), *picture("0", "0", "5")), 0);
}

// ---- place consistency ----

class PlaceFixture : public PictureFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, as it sets the options and adds film 7, to which NewPicture
        // refers.
        PictureFixture::SetUp();
        Italy = Row(tLaender, QStringLiteral("Italien"));
        France = Row(tLaender, QStringLiteral("Frankreich"));
        // Field 101 of a region names its country. The rows are added from country to region to
        // city because each one needs the keys of those above it.
        Liguria = Row(tRegionen, QStringLiteral("Ligurien"), [&](ZDataRecord &r) { Store(r, 101, Italy); });
        Provence = Row(tRegionen, QStringLiteral("Provence"), [&](ZDataRecord &r) { Store(r, 101, France); });
        Genoa = Row(tStaedte, QStringLiteral("Genua"), [&](ZDataRecord &r) {
            // A city names its country in field 101 and its region in field 102, which is what
            // lets the choice of a city fill both other fields.
            Store(r, 101, Italy);
            Store(r, 102, Liguria);
        });
    }

    // Sets a reference through the change protocol, as a dialog does.
    void Set(ZBild &picture, uint32_t id, int table, const QString &key)
    {
        // An empty key means clearing, which the change protocol expresses as a null record.
        if (key.isEmpty()) {
            picture.FieldByID(id)->SetAsDataRecord(nullptr);
            return;
        }
        // SetAsDataRecord is given the whole row and not just the key, because the country and
        // region to fill in are read from it. The row is released when this function returns.
        std::unique_ptr<ZDataRecord> record = FContext.Table(table).FindByUkey(key);
        picture.FieldByID(id)->SetAsDataRecord(record.get());
    }

    QString Key(const ZBild &picture, uint32_t id) { return picture.FieldByID(id)->AsString(); }

    QString Italy, France, Liguria, Provence, Genoa;
};

TEST_F(PlaceFixture, ACityFillsRegionAndCountryAnotherCountryClearsBoth)
{
    std::unique_ptr<ZBild> picture = NewPicture();
    // One call fills three fields: the city itself, Liguria from its field 102 and Italy from its
    // field 101.
    Set(*picture, ZBild::FieldStadt, tStaedte, Genoa);
    EXPECT_EQ(Key(*picture, ZBild::FieldStadt), Genoa);
    EXPECT_EQ(Key(*picture, ZBild::FieldRegion), Liguria);
    EXPECT_EQ(Key(*picture, ZBild::FieldLand), Italy);

    // Liguria does not lie in France, so the region can't stay, and Genoa, which lies in Liguria,
    // goes with it.
    Set(*picture, ZBild::FieldLand, tLaender, France);
    EXPECT_EQ(Key(*picture, ZBild::FieldLand), France);
    EXPECT_EQ(Key(*picture, ZBild::FieldRegion), QStringLiteral("-"));
    EXPECT_EQ(Key(*picture, ZBild::FieldStadt), QStringLiteral("-"));
}

TEST_F(PlaceFixture, ARegionOfAnotherCountryTakesItsCountryAndDropsTheCity)
{
    std::unique_ptr<ZBild> picture = NewPicture();
    Set(*picture, ZBild::FieldStadt, tStaedte, Genoa);
    // The new region wins over what was there: its field 101 names France, which replaces Italy,
    // and Genoa is dropped because it lies in another region.
    Set(*picture, ZBild::FieldRegion, tRegionen, Provence);
    EXPECT_EQ(Key(*picture, ZBild::FieldRegion), Provence);
    EXPECT_EQ(Key(*picture, ZBild::FieldLand), France);
    EXPECT_EQ(Key(*picture, ZBild::FieldStadt), QStringLiteral("-"));
}

TEST_F(PlaceFixture, ClearingTheRegionClearsTheCityButKeepsTheCountry)
{
    std::unique_ptr<ZBild> picture = NewPicture();
    Set(*picture, ZBild::FieldStadt, tStaedte, Genoa);
    // Clearing works downwards: a city without its region would be inconsistent, a country without
    // a region is not.
    Set(*picture, ZBild::FieldRegion, tRegionen, QString());
    EXPECT_EQ(Key(*picture, ZBild::FieldStadt), QStringLiteral("-"));
    EXPECT_EQ(Key(*picture, ZBild::FieldLand), Italy);
}

TEST_F(PlaceFixture, TheCountryOfTheRegionKeepsRegionAndCity)
{
    std::unique_ptr<ZBild> picture = NewPicture();
    Set(*picture, ZBild::FieldStadt, tStaedte, Genoa);
    // Setting the same country again is no change; a country that contains the region is kept too.
    Set(*picture, ZBild::FieldLand, tLaender, Italy);
    EXPECT_EQ(Key(*picture, ZBild::FieldRegion), Liguria);
    EXPECT_EQ(Key(*picture, ZBild::FieldStadt), Genoa);
    // The opposite end of the rule: no country can't contain Liguria, so region and city are
    // cleared, just as if a foreign country had been set.
    Set(*picture, ZBild::FieldLand, tLaender, QString());
    EXPECT_EQ(Key(*picture, ZBild::FieldRegion), QStringLiteral("-"));
    EXPECT_EQ(Key(*picture, ZBild::FieldStadt), QStringLiteral("-"));
}

} // namespace
