// A stylesheet that cannot be read, compiled or applied ends the run with text 726 and, on the
// next line, what the library found in its own words: the file, the line and the text.
#include "GalleryTestSupport.h"

#include "Language.h"

#include <QDir>
#include <gtest/gtest.h>

namespace GalleryStylesheetErrorsTest {

struct Case
{
    const char *Name;
    QByteArray Body;        // the stylesheet's template, on its third line
    int Frame;              // the text around the library's report
    QStringList LibraryHas; // in the library's own words
};

const QByteArray kHead = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                         "<xsl:output method=\"html\"/>\n";

} // namespace GalleryStylesheetErrorsTest

class GalleryStylesheetErrors : public GalleryCatalogueTest, public ::testing::WithParamInterface<GalleryStylesheetErrorsTest::Case>
{
};

// Text 726 alone named a stylesheet the user had to guess the fault of; the library printed its
// reason to a console nobody sees.
TEST_P(GalleryStylesheetErrors, TheRunEndsWithTheLibrarysReason)
{
    const GalleryStylesheetErrorsTest::Case c = GetParam();
    WriteSource(QStringLiteral("seite.xsl"), GalleryStylesheetErrorsTest::kHead + c.Body + "\n</xsl:stylesheet>\n");
    AddObject(QStringLiteral("Seite"), ZGalleryObject::KindXslPage, {}, 1, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("seite.xsl"));
        r.FieldByID(ZGalleryObject::FieldFileName)->SetAsString(QStringLiteral("seite"));
    });
    ZOrvenaGallery gallery(*FDb, FGallery);
    ZRecordingProgress progress;
    QString message;
    try {
        gallery.Run(progress);
    } catch (const EGalleryError &error) {
        message = error.Message();
    }
    const QString file = QDir::toNativeSeparators(FSource + QStringLiteral("seite.xsl"));
    const QStringList lines = message.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2) << message.toStdString();
    EXPECT_EQ(lines.first(), FormatLangText(726, {file}));
    const QString frame = GetLangText(c.Frame);
    EXPECT_TRUE(lines.at(1).startsWith(frame.left(frame.indexOf(QLatin1Char('%'))))) << message.toStdString();
    EXPECT_TRUE(message.mid(lines.first().size()).contains(file)) << message.toStdString();
    for (const QString &part : c.LibraryHas)
        EXPECT_TRUE(message.contains(part)) << part.toStdString() << " in " << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("seite.html")));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GalleryStylesheetErrors,
    ::testing::Values(
        GalleryStylesheetErrorsTest::Case{"NotWellFormed", "<xsl:template match=\"/\"><p></xsl:template>", 8001,
             {QStringLiteral("Zeile 3"), QStringLiteral("mismatch")}},
        GalleryStylesheetErrorsTest::Case{"DoesNotCompile", "<xsl:template match=\"/\"><xsl:value-of/></xsl:template>", 8000,
             {QStringLiteral("compilation error"), QStringLiteral("line 3"), QStringLiteral("select")}},
        GalleryStylesheetErrorsTest::Case{"FailsAtRunTime", "<xsl:template match=\"/\"><xsl:value-of select=\"$nirgends\"/></xsl:template>", 8000,
             {QStringLiteral("runtime error"), QStringLiteral("line 3"), QStringLiteral("nirgends")}}),
    [](const ::testing::TestParamInfo<GalleryStylesheetErrorsTest::Case> &info) { return std::string(info.param.Name); });
