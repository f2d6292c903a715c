// The HTML of an export run against golden files: a picture page for embedding only, an index
// with a 3-column table and 7 pictures, an overview with the headers H1 and H2, previous and
// next links across headers; the encoding rules of links, texts and the page itself; and the
// index pages built without pictures.
#include "ExportTestSupport.h"

#include "export/ExportHtml.h"
#include "export/ExportIndexPages.h"
#include "export/ExportRun.h"

#include <QFile>
#include <QTemporaryDir>

namespace exporthtmltest {

// The macro has to be a string literal, since it is joined to the path at compile time. Golden
// files are thus read, and rewritten, in the source tree whatever the working directory is.
QString GoldenPath(const QString &name)
{
    return QStringLiteral(ORVENA_SOURCE_DIR "/tests/publishing/export/golden/") + name;
}

// Fixture for whole export runs: a test fills FOptions, calls Run() with its items and compares
// the written pages with golden files. Large pictures and previews go to sibling folders under
// "site", so links between an index page and the pictures have to climb a level. Templates lie
// outside "site" and stay out of the exported result.
class ExportHtml : public ExportCatalogueTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the paths below are built from its FFiles.
        ExportCatalogueTest::SetUp();
        // The closing slash matters: the tests form page paths by plain joining, as in FMain +
        // "12-002.html".
        FMain = FFiles.filePath(QStringLiteral("site/gross")) + QLatin1Char('/');
        FPreview = FFiles.filePath(QStringLiteral("site/klein")) + QLatin1Char('/');
        QDir().mkpath(FMain);
        QDir().mkpath(FPreview);
        FOptions.Folder = FMain;
        FOptions.PreviewFolder = FPreview;
        FOptions.Preview.Resizing = erLongSide;
        FOptions.Preview.MaxWidth = 60;
    }

    // Writes the bytes unchanged, without newline translation, so the test decides on encoding and
    // line ends. A second call with the same name replaces the file. The returned path goes
    // straight into an option or an item.
    QString Template(const QString &name, const QByteArray &text)
    {
        const QString path = FFiles.filePath(QStringLiteral("templates/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // The fixed date keeps golden pages that print the year independent of the day of the run. The
    // type is not set, so a new ZExportItem has to stand for a picture by default.
    ZExportItem Picture(int position, const QString &caption)
    {
        ZExportItem item;
        item.PictureKey = AddPicture(position, caption, 120, 80, [](ZDataRecord &r) {
            r.FieldByID(ZBild::FieldMakeDate)->SetAsDate(QDate(2003, 7, 14));
        });
        return item;
    }

    // Each call writes the same header.html with the same text, so several headers in one run can
    // share the file; they differ only in Param1, which holds the caption.
    ZExportItem Header(const QString &caption)
    {
        ZExportItem item;
        item.Type = kExportHeaderEntry;
        item.HeaderFile = Template(QStringLiteral("header.html"), "<h2><!--$CAPTION--></h2>\n");
        item.Param1 = caption;
        return item;
    }

    static ZExportItem Table(int columns)
    {
        ZExportItem item;
        item.Type = kExportTableEntry;
        // Param1 is text, so the number of columns travels as "3" rather than 3.
        item.Param1 = QString::number(columns);
        return item;
    }

    // Set FOptions before the call, as the run is built from them here. Validate, Prepare and
    // Execute follow in that order, and the first problem stops the sequence. A failed ASSERT
    // leaves only this helper, not the test, so the golden comparisons after it may report
    // failures of their own.
    void Run(std::vector<ZExportItem> items)
    {
        ZExportRun run(*FDb, FOptions, std::move(items));
        // Answers yes to whatever the run asks, so no test waits for a person.
        run.SetAsker([](const QString &) { return int(raYes); });
        ZExportProblem problem = run.Validate();
        if (problem.Ok())
            problem = run.Prepare();
        ASSERT_TRUE(problem.Ok()) << problem.Text;
        ASSERT_TRUE(run.Execute()) << FPrompter.Texts().join(QLatin1Char('\n')).toStdString();
    }

    // The written page against its golden file; with ORVENA_UPDATE_GOLDEN set the golden file is
    // written instead, and the test fails: a rewritten file is read by a person before it counts.
    void ExpectGolden(const QString &page, const QString &golden)
    {
        QFile written(page);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << page.toStdString();
        const QByteArray bytes = written.readAll();
        // Any non-empty value counts. The failure added below is not fatal, so a test with several
        // pages rewrites all its golden files in one run.
        if (!qEnvironmentVariable("ORVENA_UPDATE_GOLDEN").isEmpty()) {
            QFile out(GoldenPath(golden));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            ADD_FAILURE() << golden.toStdString() << " rewritten: read it, then run again without ORVENA_UPDATE_GOLDEN";
            return;
        }
        QFile expected(GoldenPath(golden));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
        // Compared as text rather than as bytes, so that a difference prints readably.
        EXPECT_EQ(QString::fromUtf8(bytes), QString::fromUtf8(expected.readAll())) << golden.toStdString();
    }

    // The letters A and B and the brackets are landmarks: they show in the golden page what lies
    // before, inside and after the loop.
    QString IndexTemplate()
    {
        return Template(QStringLiteral("index.html"),
                        "<html><head><title>Index</title></head>\n<body>A\n<!--$LOOP-->[<!--$IMAGE-->]<!--$ENDLOOP-->\nB</body></html>\n");
    }

    ZExportOptions FOptions;
    QString FMain;
    QString FPreview;
};

// The captions also serve as file names here, so one run covers three treatments of the same text:
// in the page, in the file name and in the links between the two pages.
TEST_F(ExportHtml, APicturePageForEmbeddingOnly)
{
    FOptions.HtmlEmbed = true;
    FOptions.HtmlEmbedFile = Template(QStringLiteral("page.html"),
                                      "<html>\n<head><title><!--$CAPTION--></title></head>\n<body>\n"
                                      "<!--$IMAGE-->\n<p><!--$CAPTION--> <!--$XSIZE-->x<!--$YSIZE--> <!--$MAKEYEAR--></p>\n"
                                      "<p><!--$PREV--> <!--$INDEX--> <!--$NEXT--></p>\n</body>\n</html>");
    FOptions.ImgAlt = FOptions.ImgSize = true;
    // The blanks at both ends are deliberate: they test how the options are fitted between the
    // other attributes.
    FOptions.ImgOptions = QStringLiteral("  class=\"bild\"  ");
    // Link texts are taken as finished HTML, so the sign has to be given as an entity here.
    FOptions.LinkPrevPicture = QStringLiteral("&lt;");
    FOptions.LinkNextPicture = QStringLiteral("&gt;");
    FOptions.NameMode = enMacro;
    FOptions.FileNameMacro = QStringLiteral("%cpt%");
    Run({Picture(1, QString::fromUtf8("Bäume & Sträucher")), Picture(2, QStringLiteral("Zwei <b> #1"))});
    // File names keep the umlaut, the ampersand and the number sign, while the angle brackets of
    // "<b>" become underscores: "Zwei _b_ #1.html". The links have to percent-encode what the
    // names keep.
    ExpectGolden(FMain + QString::fromUtf8("Bäume & Sträucher.html"), QStringLiteral("embed-1.html"));
    ExpectGolden(FMain + QStringLiteral("Zwei _b_ #1.html"), QStringLiteral("embed-2.html"));
}

TEST_F(ExportHtml, AnIndexWithAThreeColumnTableAndSevenPictures)
{
    FOptions.DoPreview = true;
    FOptions.Prefix = QStringLiteral("tn_");
    FOptions.HtmlIndex = true;
    FOptions.HtmlIndexFile = IndexTemplate();
    FOptions.HtmlIndexOutFile = QStringLiteral("index.html");
    FOptions.HtmlIndexFrame = QStringLiteral("haupt");
    FOptions.PreviewImgSize = true;
    FOptions.PreviewTableOptions = QStringLiteral("border=\"0\"");
    // The table comes before the pictures it is to hold. Seven pictures in three columns give rows
    // of 3, 3 and 1, so the last row ends short.
    std::vector<ZExportItem> items{Table(3)};
    for (int i = 1; i <= 7; ++i)
        items.push_back(Picture(i, QStringLiteral("Bild %1").arg(i)));
    Run(items);
    // The index page is written beside the previews, not beside the large pictures.
    ExpectGolden(FPreview + QStringLiteral("index.html"), QStringLiteral("index-table.html"));
    // For a look in a browser: the site goes where the screenshots go.
    if (const QString shots = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR"); !shots.isEmpty()) {
        // The whole "site" folder is copied, since the index page needs the previews next to it
        // and the large pictures in the sibling folder.
        EXPECT_TRUE(CopyFolderInto(FFiles.filePath(QStringLiteral("site")), QDir(shots).filePath(QStringLiteral("site"))));
    }
}

// Two headers split the index into two pages: index1.html with A and B, index2.html with C. The
// overview page, start.html, lists both.
TEST_F(ExportHtml, AnOverviewWithTwoHeaders)
{
    FOptions.DoPreview = true;
    FOptions.Prefix = QStringLiteral("tn_");
    FOptions.HtmlIndex = FOptions.HtmlOverview = true;
    FOptions.HtmlIndexFile = IndexTemplate();
    FOptions.HtmlIndexOutFile = QStringLiteral("index.html");
    FOptions.HtmlOverviewFile =
        Template(QStringLiteral("overview.html"), "<html><body><ul>\n<!--$LOOP--><li><!--$LINK--></li>\n<!--$ENDLOOP--></ul></body></html>\n");
    FOptions.HtmlOverviewOutFile = QStringLiteral("start.html");
    FOptions.HtmlOverviewFrame = QStringLiteral("inhalt");
    FOptions.HtmlEmbed = true;
    // The bars keep the three places apart, so a missing link shows as an empty place.
    FOptions.HtmlEmbedFile = Template(QStringLiteral("page.html"), "<p><!--$PREV-->|<!--$INDEX-->|<!--$NEXT--></p>\n<!--$IMAGE-->\n");
    FOptions.LinkPrevPicture = QStringLiteral("zurück");
    FOptions.LinkIndex = QStringLiteral("Index");
    FOptions.LinkNextPicture = QStringLiteral("weiter");
    Run({Header(QStringLiteral("H1")), Picture(1, QStringLiteral("A")), Picture(2, QStringLiteral("B")),
         Header(QStringLiteral("H2")), Picture(3, QStringLiteral("C"))});
    ExpectGolden(FPreview + QStringLiteral("index1.html"), QStringLiteral("overview-index1.html"));
    ExpectGolden(FPreview + QStringLiteral("index2.html"), QStringLiteral("overview-index2.html"));
    ExpectGolden(FPreview + QStringLiteral("start.html"), QStringLiteral("overview-start.html"));
    // With the index on, a header ends the walk: the first picture after H2 has no previous.
    ExpectGolden(FMain + QStringLiteral("12-002.html"), QStringLiteral("overview-page2.html"));
    // Page 12-002 is B: it has A before it but no next, as H2 follows. Page 12-003 is C, behind
    // H2, and has neither neighbour.
    ExpectGolden(FMain + QStringLiteral("12-003.html"), QStringLiteral("overview-page3.html"));
}

// The counterpart of the test above: a header and a table stand between the two pictures, yet the
// page of B still has to link back to A, because no index page divides them.
TEST_F(ExportHtml, WithoutTheIndexPreviousAndNextPassHeaders)
{
    FOptions.HtmlEmbed = true;
    FOptions.HtmlEmbedFile = Template(QStringLiteral("page.html"), "<p><!--$PREV-->|<!--$NEXT--></p>\n<!--$IMAGE-->\n");
    FOptions.LinkPrevPicture = QStringLiteral("zurück");
    FOptions.LinkNextPicture = QStringLiteral("weiter");
    Run({Picture(1, QStringLiteral("A")), Header(QStringLiteral("H")), Table(2), Picture(2, QStringLiteral("B"))});
    ExpectGolden(FMain + QStringLiteral("12-002.html"), QStringLiteral("prevnext-2.html"));
}

TEST(ExportHtmlText, LinksAndTextsAreEncoded)
{
    // The inner replace turns "%26amp;" into "%26", so the expected link is
    // "../gross/B%C3%A4ume%20%26%20Co%20%231.html". The ampersand is percent-encoded directly and
    // not written as an HTML entity first; slashes and dots stay, or the path would break.
    EXPECT_EQ(HtmlLinkValue(QStringLiteral("../gross/Bäume & Co #1.html")),
              QStringLiteral("../gross/B%C3%A4ume%20%26amp;%20Co%20%231.html").replace(QStringLiteral("%26amp;"),
                                                                                       QStringLiteral("%26")));
    // A backslash becomes a slash, and a double quote becomes %22 so that it cannot end the href
    // or src attribute.
    EXPECT_EQ(HtmlLinkValue(QStringLiteral("a\\b\"c.jpg")), QStringLiteral("a/b%22c.jpg"));
    // With both switches off, the sizes 1 and 2 are passed but not written, and no alt attribute
    // appears.
    EXPECT_EQ(ExportImgTag(QStringLiteral("x.jpg"), 1, 2, false, QString(), false, QString()),
              QStringLiteral("<img src=\"x.jpg\">"));
    // The options " b=1 " end up with one blank before them and two behind. The alt text is plain
    // text and is escaped, unlike the options.
    EXPECT_EQ(ExportImgTag(QStringLiteral("x.jpg"), 10, 20, true, QStringLiteral(" b=1 "), true, QStringLiteral("\"A\" & B")),
              QStringLiteral("<img src=\"x.jpg\" width=\"10\" height=\"20\" b=1  alt=\"&quot;A&quot; &amp; B\">"));
    // A second argument of one blank adds nothing to the tag. The third is inserted as HTML, so
    // its bold markup survives.
    EXPECT_EQ(ExportLinkTag(QStringLiteral("p.html"), QStringLiteral(" "), QStringLiteral("<b>x</b>")),
              QStringLiteral("<a href=\"p.html\"><b>x</b></a>"));
}

TEST(ExportHtmlText, PagesStateTheirEncoding)
{
    // The meta tag goes directly behind the opening head tag, ahead of the title, so that a
    // browser knows the encoding before it meets the first umlaut. The page also gets a closing
    // line end.
    EXPECT_EQ(ExportPageBytes(QString::fromUtf8("<html><head><title>ä</title></head></html>")),
              QByteArray("<html><head>\r\n<meta charset=\"utf-8\"><title>\xc3\xa4</title></head></html>\r\n"));
    // Without a head, the tag goes to the very front.
    EXPECT_EQ(ExportPageBytes(QStringLiteral("<p>x</p>")), QByteArray("<meta charset=\"utf-8\">\r\n<p>x</p>\r\n"));
    // A page that names Windows-1252 is written so; what that code page lacks becomes a reference.
    EXPECT_EQ(ExportPageBytes(QString::fromUtf8("<meta charset=\"windows-1252\">ä€Ω")),
              QByteArray("<meta charset=\"windows-1252\">\xe4\x80&#937;\r\n"));
}

TEST(ExportHtmlText, PagesAreWrittenInTheCharsetTheyName)
{
    // U+1F600, decimal 128512. A QString holds it as two UTF-16 units, so encoding unit by unit
    // would give two broken references instead of one.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Each case pairs a page with the exact bytes expected. Take care when editing the byte
    // strings: a hex escape runs on as long as hex digits follow, so no digit or letter from a to
    // f may stand directly behind one.
    const struct
    {
        const char *name;
        QString page;
        QByteArray bytes;
    } cases[] = {
        {"an emoji in Windows-1252 is one reference", QStringLiteral("<meta charset=\"windows-1252\">") + emoji,
         "<meta charset=\"windows-1252\">&#128512;\r\n"},
        {"Latin-9 holds the euro sign at A4", QString::fromUtf8("<meta charset=\"ISO-8859-15\">\xE2\x82\xAC\xC3\xA4\xCE\xA9"),
         "<meta charset=\"ISO-8859-15\">\xA4\xE4&#937;\r\n"},
        {"an emoji in Latin-9 is one reference", QStringLiteral("<meta charset=iso-8859-15>") + emoji,
         "<meta charset=iso-8859-15>&#128512;\r\n"},
        {"Shift_JIS", QString::fromUtf8("<meta charset=\"shift_jis\">\xE6\x97\xA5\xC3\xA4"),
         "<meta charset=\"shift_jis\">\x93\xFA&#228;\r\n"},
        {"UTF-8 as named", QString::fromUtf8("<meta charset=\"UTF-8\">\xC3\xA4") + emoji,
         "<meta charset=\"UTF-8\">\xC3\xA4\xF0\x9F\x98\x80\r\n"},
        {"a charset nobody knows is renamed", QString::fromUtf8("<meta charset=\"x-unknown-7\">\xC3\xA4"),
         "<meta charset=\"utf-8\">\xC3\xA4\r\n"},
        {"the meta tag goes behind the doctype", QString::fromUtf8("<!DOCTYPE html>\n<p>\xC3\xA4</p>"),
         "<!DOCTYPE html>\r\n<meta charset=\"utf-8\">\n<p>\xC3\xA4</p>\r\n"},
    };
    // Two cases change the page itself. An unknown charset name is replaced by utf-8, so that name
    // and bytes agree again. A doctype has to stay first, so the meta tag follows it; the single
    // line feed of the page remains behind the tag.
    for (const auto &c : cases)
        EXPECT_EQ(ExportPageBytes(c.page), c.bytes) << c.name;
}

TEST(ExportHtmlText, TemplatesAreReadInTheCharsetTheyName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("latin9.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Raw bytes: A4 is the euro sign in Latin-9 but would be the general currency sign in Latin-1,
    // so a wrong reading shows.
    file.write("<meta charset=\"iso-8859-15\">\xA4\n");
    // Closed before the load, as buffered bytes might otherwise not be on disk when the path is
    // opened again.
    file.close();
    QString text;
    ASSERT_TRUE(LoadExportTemplate(path, text));
    // Reading turns A4 into the euro sign and the bare line feed into CR LF.
    EXPECT_EQ(text, QString::fromUtf8("<meta charset=\"iso-8859-15\">\xE2\x82\xAC\r\n"));
    // Writing gives A4 again. The text already ends in CR LF, so no second line end is added.
    EXPECT_EQ(ExportPageBytes(text), QByteArray("<meta charset=\"iso-8859-15\">\xA4\r\n"));
}

TEST(ExportHtmlText, LoopTemplatesNeedBothMarkers)
{
    ZLoopTemplate loop;
    QString missing;
    // Both markers are there, but the end stands before the start. The end is looked for behind
    // the start, so it is the one reported missing.
    EXPECT_FALSE(PrepareLoopTemplate(QStringLiteral("a<!--$ENDLOOP-->b<!--$LOOP-->"), loop, missing));
    EXPECT_EQ(missing, QStringLiteral("<!--$ENDLOOP-->"));
    // With neither marker present, the start is named, as it is checked first.
    EXPECT_FALSE(PrepareLoopTemplate(QStringLiteral("a"), loop, missing));
    EXPECT_EQ(missing, QStringLiteral("<!--$LOOP-->"));
    ASSERT_TRUE(PrepareLoopTemplate(QStringLiteral("A<!--$LOOP-->[x]<!--$ENDLOOP-->B"), loop, missing));
    EXPECT_EQ(loop.Body, QStringLiteral("[x]"));
    // Page has lost its loop by now and is "AB". Each Insert goes behind the one before: "A1B",
    // then "A12B"; a fixed insert position would give "A21B".
    loop.Insert(QStringLiteral("1"));
    loop.Insert(QStringLiteral("2"));
    EXPECT_EQ(loop.Page, QStringLiteral("A12B"));
}

// The index and overview pages without pictures: the table state over a run of previews, the
// pages an overview splits into, and the refusals of its templates.
class ExportIndexPages : public ::testing::Test
{
protected:
    // Unlike the helper of the export fixture, this one creates no folders, so the name must be a
    // plain file name.
    QString Template(const QString &name, const QByteArray &text)
    {
        const QString path = FDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // A minimal valid setup with the index on and the overview off. Tests change the returned copy
    // before they build ZExportIndexPages from it. The index template is written anew on each
    // call.
    ZExportOptions Options()
    {
        ZExportOptions options;
        options.DoPreview = options.HtmlIndex = true;
        options.HtmlIndexFile = Template(QStringLiteral("index.html"), "A<!--$LOOP-->[<!--$IMAGE-->]<!--$ENDLOOP-->B");
        options.HtmlIndexOutFile = QStringLiteral("index.html");
        return options;
    }

    // Removed with the fixture, so templates do not carry over from one test to the next.
    QTemporaryDir FDir;
};

TEST_F(ExportIndexPages, ATableOfThreeColumnsOverSevenPreviews)
{
    ZExportOptions options = Options();
    options.PreviewTableOptions = QStringLiteral(" border=0 ");
    ZExportIndexPages pages(options);
    // An empty list of headers is fine as long as the overview is off.
    ASSERT_TRUE(pages.Prepare({}).Ok());
    pages.BeginEntry();
    // No table is open yet, so this must write nothing: the expected page goes from "A" straight
    // to the table tag.
    pages.CloseTable();
    pages.AddTable(3);
    for (int i = 1; i <= 7; ++i) {
        pages.BeginEntry();
        // Opening a cell also opens a row when one is needed, before previews 1, 4 and 7; the row
        // is closed after the third cell.
        pages.OpenCell();
        pages.AddPreview(QString::number(i));
        pages.CloseCell();
    }
    // The third row and the table are still open here, since a closed cell cannot know that it was
    // the last. Asking for the finished pages has to close both.
    const std::vector<ZExportIndexPages::Page> finished = pages.FinishedPages();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].Name, QStringLiteral("index.html"));
    const QString row = QStringLiteral("<tr >\r\n");
    auto cell = [](int i) { return QStringLiteral("<td >\r\n[%1]</td>\r\n").arg(i); };
    // Full rows end directly behind their third cell. The short row has an extra line end before
    // its closing tag, which is part of the expected text. Tags without options keep a blank, as
    // in "<tr >".
    EXPECT_EQ(finished[0].Text, QStringLiteral("A<table border=0 >\r\n") + row + cell(1) + cell(2) + cell(3)
                                    + QStringLiteral("</tr>\r\n") + row + cell(4) + cell(5) + cell(6)
                                    + QStringLiteral("</tr>\r\n") + row + cell(7)
                                    + QStringLiteral("\r\n</tr>\r\n</table>\r\nB"));
}

TEST_F(ExportIndexPages, AnOverviewSplitsThePagesAtItsHeaders)
{
    ZExportOptions options = Options();
    options.HtmlOverview = true;
    options.HtmlOverviewFile = Template(QStringLiteral("overview.html"), "<ul><!--$LOOP--><li><!--$LINK--></li><!--$ENDLOOP--></ul>");
    options.HtmlOverviewOutFile = QStringLiteral("Start.html");
    options.HtmlOverviewFrame = QStringLiteral("inhalt");
    // Applies to file names only: "Start.html" becomes "start.html", while the captions in the
    // links keep their capitals.
    options.NameCase = ecLower;
    // The caption marker stands here twice on purpose: only the first is replaced, and the second
    // stays in the page as it is.
    const QString header = Template(QStringLiteral("header.html"), "<h2><!--$CAPTION--></h2><!--$CAPTION-->");
    ZExportIndexPages pages(options);
    ASSERT_TRUE(pages.Prepare({QStringLiteral("H1"), QStringLiteral("Bäume & Co")}).Ok());
    // The number goes between name and extension. Asking for page 3 works although the two headers
    // need only two pages.
    EXPECT_EQ(pages.PageName(3), QStringLiteral("index3.html"));

    std::vector<ZExportIndexPages::Page> written;
    for (const QString &caption : {QStringLiteral("H1"), QStringLiteral("Bäume & Co")}) {
        pages.BeginEntry();
        // The first header finds an empty page and stays on index1.html; the second starts a new
        // one. The current page has to be taken before NextPage(), which moves on to the next.
        if (pages.HeaderStartsPage()) {
            written.push_back(pages.CurrentPage());
            ASSERT_TRUE(pages.NextPage());
        }
        ASSERT_TRUE(pages.AddHeader(header, caption));
        pages.BeginEntry();
        pages.AddPreview(caption.left(1));
    }
    // One page was taken inside the loop; this adds the last index page and the overview, which
    // makes three. A first header that started a page of its own would make it four.
    for (const ZExportIndexPages::Page &page : pages.FinishedPages())
        written.push_back(page);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].Name, QStringLiteral("index1.html"));
    EXPECT_EQ(written[0].Text, QStringLiteral("A<h2>H1</h2><!--$CAPTION-->[H]B"));
    EXPECT_EQ(written[1].Name, QStringLiteral("index2.html"));
    EXPECT_EQ(written[1].Text, QStringLiteral("A<h2>B&auml;ume &amp; Co</h2><!--$CAPTION-->[B]B"));
    EXPECT_EQ(written[2].Name, QStringLiteral("start.html"));
    // The link texts are the captions, escaped as in the headers, and the target is the overview's
    // frame name.
    EXPECT_EQ(written[2].Text, QStringLiteral("<ul><li><a href=\"index1.html\" target=\"inhalt\">H1</a></li>"
                                              "<li><a href=\"index2.html\" target=\"inhalt\">B&auml;ume &amp; Co</a></li></ul>"));
}

// Each case breaks one thing in otherwise valid options and expects the number of the message
// together with the name of the input field concerned. The case without headers sets no overview
// template either and still gets 163, so the headers are checked before that template.
TEST_F(ExportIndexPages, TemplatesAreRefusedWithTheirTexts)
{
    const struct
    {
        const char *name;
        std::function<void(ZExportOptions &)> change;
        QStringList headers;
        int text;
        const char *field;
    } cases[] = {
        {"index template missing", [](ZExportOptions &o) { o.HtmlIndexFile = QStringLiteral("/nonexistent/i.html"); }, {}, 153,
         "Edit_HTMLIndexFile"},
        {"index without its end marker",
         [this](ZExportOptions &o) { o.HtmlIndexFile = Template(QStringLiteral("cut.html"), "A<!--$LOOP-->"); }, {}, 154,
         "Edit_HTMLIndexFile"},
        {"overview without headers", [](ZExportOptions &o) { o.HtmlOverview = true; }, {}, 163, "Files"},
        {"overview template missing",
         [](ZExportOptions &o) {
             o.HtmlOverview = true;
             o.HtmlOverviewFile = QStringLiteral("/nonexistent/o.html");
         },
         {QStringLiteral("H")}, 153, "Edit_HTMLOverviewFile"},
    };
    for (const auto &c : cases) {
        // Fresh options for each case, so that one case's change cannot hide the refusal another
        // expects.
        ZExportOptions options = Options();
        c.change(options);
        ZExportIndexPages pages(options);
        const ZExportProblem problem = pages.Prepare(c.headers);
        EXPECT_EQ(problem.Text, c.text) << c.name;
        EXPECT_EQ(problem.Field, QString::fromLatin1(c.field)) << c.name;
    }
}

} // namespace exporthtmltest
