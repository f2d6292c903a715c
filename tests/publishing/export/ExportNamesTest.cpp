// The names of exported files: the four name modes, the file-name macros expanded once from left
// to right, every value made one clean path segment, and the path kept inside its folder.
#include "export/ExportNames.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace exportnamestest {

// Gives each test the same starting source, entry 7 of 120 at film position 12-005, so a case has
// to set only what it is about. Tests that need another original name overwrite OrgName on the
// returned object.
ZExportNameSource Source(const QHash<QString, QString> &values = {})
{
    ZExportNameSource source;
    source.FilmPosText = QStringLiteral("12-005");
    source.OrgName = QStringLiteral("IMG.0815.JPG");
    source.Key = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    source.EntryPosition = 7;
    source.EntryCount = 120;
    // The lambda keeps its own copy of the hash, so the source stays usable after the caller's
    // temporary is gone. An unknown key yields an empty string. The lookup is case-sensitive and
    // the keys here are lower case, so the expansion has to lower a key before asking; "%FIP%"
    // finds its value only that way.
    source.MacroValue = [values](const QString &key) { return values.value(key); };
    return source;
}

// One row of the mode table. The values feed the macro callback, and the row's name is printed
// when the row fails.
struct NameCase
{
    const char *name;
    int mode;
    const char *macro;
    const char *orgName;
    QHash<QString, QString> values;
    const char *expected;
};

TEST(ExportNames, BaseNameByModeAndMacro)
{
    const QHash<QString, QString> film{{QStringLiteral("%fil%"), QStringLiteral("12")},
                                       {QStringLiteral("%fip%"), QStringLiteral("5")}};
    // Several rows pin down details. Only the last extension is cut, so "x.jpgy.jpg" keeps its
    // inner ".jpg". "%cfp%" gives "007" although its hash is empty, because it comes from the
    // entry position and count. Four blanks become two, since pairs are halved in one pass and not
    // until none are left. In "../../etc/passwd" the slashes turn into underscores, the leading
    // dots go and the inner pair shrinks to one dot.
    const NameCase cases[] = {
        {"film position", enFilmPosition, "", "IMG.0815.JPG", {}, "12-005"},
        {"original name without its last extension", enOriginalName, "", "IMG.0815.JPG", {}, "IMG.0815"},
        {"original name with a dot inside", enOriginalName, "", "x.jpgy.jpg", {}, "x.jpgy"},
        {"internal key", enInternalKey, "", "", {}, "0123456789ABCDEF0123456789ABCDEF"},
        {"macro keys in any case, unknown key vanishes", enMacro, "%fil%_%FIP%-%xyz%", "", film, "12_5-"},
        {"running number with three digits for 120 entries", enMacro, "%cfp%", "", {}, "007"},
        {"double blanks shrink once, ends trimmed", enMacro, "  %fil%    %fip%  ", "", film, "12  5"},
        {"an unclosed percent stays", enMacro, "%fil% 100%", "", film, "12 100%"},
        {"a value with separators stays one segment", enMacro, "%cpt%", "",
         {{QStringLiteral("%cpt%"), QStringLiteral("a/b\\c:d")}}, "a_b_c_d"},
        {"a value climbing up stays in the folder", enMacro, "%cpt%", "",
         {{QStringLiteral("%cpt%"), QStringLiteral("../../etc/passwd")}}, "_._etc_passwd"},
        {"control characters go", enMacro, "%cpt%", "", {{QStringLiteral("%cpt%"), QStringLiteral("a\tb\nc\x01")}}, "abc"},
        {"an original name with separators", enOriginalName, "", "../up/x.jpg", {}, "_up_x"},
        {"literal separators of the macro text", enMacro, "../%fil%/x", "", film, "_12_x"},
    };
    for (const NameCase &c : cases) {
        ZExportOptions options;
        options.NameMode = c.mode;
        options.FileNameMacro = QString::fromUtf8(c.macro);
        ZExportNameSource source = Source(c.values);
        source.OrgName = QString::fromUtf8(c.orgName);
        EXPECT_EQ(ExportBaseName(options, source), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(ExportNames, ValuesAreNotExpandedAgain)
{
    // A caption holding macros is text: expanding it again would let data pick other values.
    ZExportOptions options;
    options.NameMode = enMacro;
    options.FileNameMacro = QStringLiteral("%cpt%-%fil%");
    const ZExportNameSource source = Source({{QStringLiteral("%cpt%"), QStringLiteral("%c and %fil%")},
                                             {QStringLiteral("%fil%"), QStringLiteral("12")}});
    // Only the "%fil%" of the macro text becomes 12. The caption holds three percent signs, an odd
    // number, so a second scan would also pair its last sign with text behind the caption.
    EXPECT_EQ(ExportBaseName(options, source), QStringLiteral("%c and %fil%-12"));
}

TEST(ExportNames, SegmentsAreCapped)
{
    // The check needs a value longer than the limit, so kExportSegmentLimit may not grow beyond
    // 500 without a longer string here.
    const QString longValue(500, QLatin1Char('a'));
    EXPECT_EQ(CleanPathSegment(longValue).size(), kExportSegmentLimit);
    // Dots and blanks alone leave nothing, so callers have to expect an empty segment.
    // PathsStayInsideTheirFolder shows the path builder turning an empty name into an error.
    EXPECT_EQ(CleanPathSegment(QStringLiteral("..")), QString());
    EXPECT_EQ(CleanPathSegment(QStringLiteral(" . ")), QString());
}

TEST(ExportNames, NamesFitTheBytesOfAFileSystemAndKeepTheirCharacters)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");        // one code point, two UTF-16 units
    const QString accented = QString::fromUtf8("e\xCC\x81");             // e and a combining acute
    const struct
    {
        const char *name;
        QString orgName;
        QString unit; // what the base name is made of, whole
    } cases[] = {
        {"200 umlauts", QString(200, QChar(0xe4)) + QStringLiteral(".jpg"), QString(QChar(0xe4))},
        {"ASCII beyond the limit", QString(300, QLatin1Char('a')) + QStringLiteral(".jpg"), QStringLiteral("a")},
        {"emoji", emoji.repeated(100) + QStringLiteral(".jpg"), emoji},
        {"letters with combining accents", accented.repeated(120) + QStringLiteral(".jpg"), accented},
        {"three-byte letters", QString(150, QChar(0x20ac)) + QStringLiteral(".jpg"), QString(QChar(0x20ac))},
    };
    for (const auto &c : cases) {
        ZExportOptions options;
        options.NameMode = enOriginalName;
        // The prefix is 10 UTF-16 units but 11 bytes, so code that counts units instead of bytes
        // shows up in the preview names.
        options.Prefix = QString::fromUtf8("vorschau_\xC3\xA4");
        ZExportNameSource source = Source();
        source.OrgName = c.orgName;
        for (const bool preview : {false, true})
            for (const char *ending : {".jpg", ".html", ".jpg.bmp"}) {
                const QString name = ExportFileName(options, source, preview, QString::fromLatin1(ending));
                // Takes the ending and, for previews, the prefix off again, which leaves the cut
                // base name. This counts in UTF-16 units, as QString does, while the limits are in
                // bytes.
                const QString base = name.chopped(qsizetype(strlen(ending))).mid(preview ? options.Prefix.size() : 0);
                EXPECT_LE(name.toUtf8().size(), kExportNameBytes) << c.name << ending;
                // The cut may waste only the reserve for endings plus three bytes. The widest unit
                // has four bytes, so stopping in front of one that no longer fits loses three at
                // most.
                EXPECT_GT(name.toUtf8().size(), kExportNameBytes - kExportEndingReserve - 4) << c.name << ending;
                // Emoji and accented letters take two UTF-16 units each. An odd length therefore
                // means half a surrogate pair or a letter that lost its accent.
                EXPECT_EQ(base.size() % c.unit.size(), 0) << c.name << ending << ": cut inside a character";
                EXPECT_EQ(base, c.unit.repeated(base.size() / c.unit.size())) << c.name << ending;
            }
        // The picture, its page and its missing-original mark share one base name.
        EXPECT_EQ(ExportFileName(options, source, false, QStringLiteral(".jpg")).chopped(4),
                  ExportFileName(options, source, false, QStringLiteral(".html")).chopped(5))
            << c.name;
    }
    // A text that fits exactly stays whole. In the next lines the limit falls inside a character,
    // which then goes entirely: the umlaut would end at byte 3 of 2, the second emoji at byte 8 of
    // 7. For the accented letter the bare "e" would fit, but it is dropped with its accent and
    // nothing remains.
    EXPECT_EQ(CutToUtf8Bytes(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    EXPECT_EQ(CutToUtf8Bytes(QString::fromUtf8("a\xC3\xA4"), 2), QStringLiteral("a"));
    EXPECT_EQ(CutToUtf8Bytes(emoji + emoji, 7), emoji);
    EXPECT_EQ(CutToUtf8Bytes(accented, 2), QString());
}

TEST(ExportNames, RunningNumberDigitsFollowTheEntryCount)
{
    const struct
    {
        int position, count;
        const char *expected;
    } cases[] = {{3, 9, "3"}, {3, 10, "03"}, {7, 120, "007"}, {7, 9999, "0007"}, {7, 99999, "00007"}, {7, 100000, "7"}};
    for (const auto &c : cases)
        EXPECT_EQ(RunningNumberText(c.position, c.count), QString::fromLatin1(c.expected)) << c.count;
}

TEST(ExportNames, PreviewPrefixSuffixEndingAndCase)
{
    ZExportOptions options;
    options.Prefix = QStringLiteral(" tn_ ");
    options.Suffix = QStringLiteral("_k");
    options.NameCase = ecUpper;
    // The blanks around the prefix are trimmed, and the case is applied last, to prefix, name,
    // suffix and ending alike.
    EXPECT_EQ(ExportFileName(options, Source(), true, QStringLiteral(".jpg")), QStringLiteral("TN_12-005_K.JPG"));
    options.NameCase = ecLower;
    options.NameMode = enOriginalName;
    // Prefix and suffix are still set but belong to previews only, so the main file shows neither.
    EXPECT_EQ(ExportFileName(options, Source(), false, QStringLiteral(".png")), QStringLiteral("img.0815.png"));
}

TEST(ExportNames, PathsStayInsideTheirFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZExportOptions options;
    options.Folder = dir.path() + QLatin1Char('/');
    options.NameMode = enMacro;
    options.FileNameMacro = QStringLiteral("%cpt%");
    const ZExportPath inside =
        BuildExportPath(options, Source({{QStringLiteral("%cpt%"), QStringLiteral("../../x")}}), false, QStringLiteral(".jpg"));
    ASSERT_FALSE(inside.Path.isEmpty());
    EXPECT_TRUE(PathLiesInFolder(inside.Path, options.Folder));
    // The file has to sit directly in the folder, which proves that no part of "../../x" was taken
    // as a directory.
    EXPECT_EQ(QFileInfo(inside.Path).absolutePath(), QDir(dir.path()).absolutePath());

    // Without a caption the macro expands to nothing. The result is an error and an empty path,
    // not a file called just ".jpg".
    const ZExportPath empty = BuildExportPath(options, Source({}), false, QStringLiteral(".jpg"));
    EXPECT_TRUE(empty.Path.isEmpty());
    EXPECT_FALSE(empty.Error.isEmpty());

    // PathLiesInFolder accepts direct children only, so both the parent and a subfolder fail.
    // PathLiesBelow accepts deeper levels as well. The last check uses a sibling folder whose name
    // merely starts with the same text, which a plain string prefix comparison would let through.
    EXPECT_FALSE(PathLiesInFolder(dir.path() + QStringLiteral("/../x.jpg"), options.Folder));
    EXPECT_FALSE(PathLiesInFolder(dir.path() + QStringLiteral("/sub/x.jpg"), options.Folder));
    EXPECT_TRUE(PathLiesBelow(dir.path() + QStringLiteral("/sub/x"), dir.path()));
    EXPECT_FALSE(PathLiesBelow(dir.path() + QStringLiteral("x/y"), dir.path()));
}

} // namespace exportnamestest
