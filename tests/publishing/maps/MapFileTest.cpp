/*
 * Checks how a map calibration is written to and read from its ini file, which name it is saved
 * under, and how two reference points become the edges of the map. AlpenNord supplies a complete
 * calibration, which the tests alter in single values before they hand it on. ComputeMapEdges
 * returns false for a calibration it cannot use and reports the reason as a text number. Written
 * values reach the disk with UpdateFile, so the tests call it before they look at the bytes.
 */
#include "maps/MapFile.h"

#include "IniFile.h"
#include "fields/Fields.h"

#include <QFile>
#include <functional>
#include <limits>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mapfiletest {

ZMapCalibration AlpenNord()
{
    ZMapCalibration c;
    c.Caption = QStringLiteral("Alpen Nord");
    c.FileName = QStringLiteral("alpen.jpg");
    c.Width = 1200;
    c.Height = 900;
    c.Reference[0] = {QStringLiteral("137:30:0000:N"), QStringLiteral("190:00:0000:E"), 100, 120};
    c.Reference[1] = {QStringLiteral("136:00:0000:N"), QStringLiteral("196:00:0000:E"), 1100, 800};
    return c;
}

// Goes through ZCoordField, so the expected degrees come from the same parsing that coordinate
// fields use.
double Shifted(const char *text)
{
    ZCoordField f(nullptr, QStringLiteral("c"), 0);
    f.SetCoordText(QString::fromLatin1(text));
    return f.GetShiftedDegrees();
}

} // namespace mapfiletest

using namespace mapfiletest;

TEST(MapFile, RewriteKeepsForeignKeysAndWritesWindows1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alpen.omap"));
    {
        // Opened without QIODevice::Text, so the line ends stay as given. The block closes the
        // file, which puts the bytes on disk before ZIniFile opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Misc]\r\nCaption=alt\r\nAuthor=Vermessungsamt\r\n[Notes]\r\nText=bleibt\r\n");
    }
    ZMapCalibration c = AlpenNord();
    c.Caption = QStringLiteral("Höhenzüge");
    {
        ZIniFile ini(path);
        WriteMapCalibration(ini, c);
        ASSERT_TRUE(ini.UpdateFile());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // In Windows-1252 ö is the byte F6 and ü is FC; UTF-8 would take two bytes for either. A hex
    // escape runs on as long as hex digits follow, which works here because h and g are none.
    // Another word with a letter from a to f after the umlaut would need a split literal.
    EXPECT_TRUE(bytes.contains("Caption=H\xf6henz\xfcge"));
    // WriteMapCalibration replaces the keys it knows, such as Caption, and must leave other keys
    // and sections alone.
    EXPECT_TRUE(bytes.contains("Author=Vermessungsamt"));
    EXPECT_TRUE(bytes.contains("[Notes]\r\nText=bleibt"));
    // The writer's order inside the reference sections.
    EXPECT_TRUE(bytes.contains("[Reference 1]\r\nLatitude=137:30:0000:N\r\nLongitude=190:00:0000:E\r\nX=100\r\nY=120"));

    ZIniFile again(path);
    const ZMapCalibration read = ReadMapCalibration(again);
    EXPECT_EQ(read.Caption, c.Caption);
    EXPECT_EQ(read.FileName, c.FileName);
    EXPECT_EQ(read.Width, 1200);
    EXPECT_EQ(read.Height, 900);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.Reference[i].Latitude, c.Reference[i].Latitude);
        EXPECT_EQ(read.Reference[i].Longitude, c.Reference[i].Longitude);
        EXPECT_EQ(read.Reference[i].X, c.Reference[i].X);
        EXPECT_EQ(read.Reference[i].Y, c.Reference[i].Y);
    }
}

TEST(MapFile, MissingKeysReadAsDefaults)
{
    // The braces matter: with QString() in their place the line would declare a function instead
    // of an object. The text is set directly, so no file is involved.
    ZIniFile ini(QString{});
    ini.SetText("[Graphic]\r\nFileName=karte.png\r\n");
    const ZMapCalibration c = ReadMapCalibration(ini);
    EXPECT_EQ(c.Caption, QString());
    EXPECT_EQ(c.FileName, QStringLiteral("karte.png"));
    EXPECT_EQ(c.Width, 0);
    // A missing coordinate reads as EmptyText, not as a position, so IsSet can tell an absent
    // reference from a real one.
    EXPECT_EQ(c.Reference[1].Latitude, ZCoordField::EmptyText);
    EXPECT_EQ(c.Reference[1].Longitude, ZCoordField::EmptyText);
    EXPECT_EQ(c.Reference[1].X, 0);
    EXPECT_FALSE(c.Reference[0].IsSet());
}

TEST(MapFile, SaveNameRules)
{
    // The last part of the typed path counts, with slash and backslash both as separators. The
    // extension is recognised in either case and appended, never exchanged: alpen.txt becomes
    // alpen.txt.omap. Where no file name remains, as with a path ending in a separator, the result
    // is empty, so a caller has to expect that.
    struct Case
    {
        const char *name;
        const char *typed;
        const char *saved;
    } cases[] = {
        {"bare name", "alpen", "alpen.omap"},
        {"extension kept", "alpen.omap", "alpen.omap"},
        {"extension in capitals", "Alpen.OMAP", "Alpen.OMAP"},
        {"other extension gets ours behind", "alpen.txt", "alpen.txt.omap"},
        {"folder dropped", "/tmp/karten/alpen", "alpen.omap"},
        {"backslash folder dropped", "..\\..\\alpen.omap", "alpen.omap"},
        {"parent only", "../..", ""},
        {"folder only", "karten/", ""},
        {"empty", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MapFileSaveName(QString::fromLatin1(c.typed)), QString::fromLatin1(c.saved)) << c.name;
}

TEST(MapImport, EdgesOfTheAlpsExampleInEitherReferenceOrder)
{
    ZMapCalibration forward = AlpenNord();
    ZMapCalibration swapped = forward;
    std::swap(swapped.Reference[0], swapped.Reference[1]);
    // Degrees of latitude per pixel row: 137.5 - 136 = 1.5 degrees over 800 - 120 = 680 rows.
    // Swapping the references turns the sign of both differences, and the quotient stays the same.
    const double kLat = 1.5 / 680;
    for (const ZMapCalibration *c : {&forward, &swapped}) {
        ZMapEdges e;
        int text = 0;
        ASSERT_TRUE(ComputeMapEdges(*c, e, text));
        EXPECT_NEAR(e.MinLatitude, 136.0 - kLat * 100, 1e-9);
        EXPECT_NEAR(e.MaxLatitude, 136.0 - kLat * 100 + kLat * 900, 1e-9);
        EXPECT_NEAR(e.MinLongitude, 189.4, 1e-9);
        EXPECT_NEAR(e.MaxLongitude, 196.6, 1e-9);
        // The scale is taken along the longitude, 1000 / 6 = 166.67 cut to 166; along the latitude
        // it would be 680 / 1.5 = 453.
        EXPECT_EQ(e.PixPerDegree, 166);
    }
    EXPECT_DOUBLE_EQ(Shifted("137:30:0000:N"), 137.5);
}

TEST(MapImport, DegenerateCalibrationsAreRefused)
{
    // Each entry spoils one property of a fresh AlpenNord, so the text number shows which check
    // refused it. The references must differ in X, Y, latitude and longitude alike, because a zero
    // difference in one of them leaves an axis without a scale.
    struct Case
    {
        const char *name;
        std::function<void(ZMapCalibration &)> spoil;
        int text;
    } cases[] = {
        {"no width", [](ZMapCalibration &c) { c.Width = 0; }, kMapNoPictureSizeText},
        {"no height", [](ZMapCalibration &c) { c.Height = -3; }, kMapNoPictureSizeText},
        {"no references", [](ZMapCalibration &c) { c.Reference[0] = c.Reference[1] = {ZCoordField::EmptyText, ZCoordField::EmptyText, 0, 0}; }, kMapReferenceMissingText},
        {"second longitude missing", [](ZMapCalibration &c) { c.Reference[1].Longitude = ZCoordField::EmptyText; }, kMapReferenceMissingText},
        {"same row", [](ZMapCalibration &c) { c.Reference[1].Y = c.Reference[0].Y; }, kMapReferencesInLineText},
        {"same column", [](ZMapCalibration &c) { c.Reference[1].X = c.Reference[0].X; }, kMapReferencesInLineText},
        {"same latitude", [](ZMapCalibration &c) { c.Reference[1].Latitude = c.Reference[0].Latitude; }, kMapReferencesInLineText},
        {"same longitude", [](ZMapCalibration &c) { c.Reference[1].Longitude = c.Reference[0].Longitude; }, kMapReferencesInLineText},
    };
    for (const Case &c : cases) {
        ZMapCalibration calibration = AlpenNord();
        c.spoil(calibration);
        ZMapEdges edges;
        // A marker that no calculation yields: still -7 after the refusal, it shows that the
        // caller's edges were not overwritten.
        edges.PixPerDegree = -7;
        int text = 0;
        EXPECT_FALSE(ComputeMapEdges(calibration, edges, text)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(edges.PixPerDegree, -7) << c.name << ": edges untouched";
    }
}

TEST(MapImport, TinyMapKeepsItsScaleInsideTheColumn)
{
    ZMapCalibration c = AlpenNord();
    c.Reference[0] = {QStringLiteral("137:30:0000:N"), QStringLiteral("190:00:0000:E"), 0, 0};
    // 0001 is a hundredth of a second, 1/360000 degree. 2000000000 pixels over that make 7.2e14
    // pixels per degree, far more than an int holds, so the scale stops at the largest int instead
    // of overflowing.
    c.Reference[1] = {QStringLiteral("137:30:0001:N"), QStringLiteral("190:00:0001:E"), 2000000000, 1};
    ZMapEdges e;
    int text = 0;
    ASSERT_TRUE(ComputeMapEdges(c, e, text));
    EXPECT_EQ(e.PixPerDegree, std::numeric_limits<int>::max());
}
