/*
 * Builds small galleries in a test catalogue and compares what ZOrvenaGallery makes of them, from
 * page XML and menus to prepared stylesheets and written files, with literal expectations. The
 * first two tests need no catalogue and check relative web paths and the clean-up of temporary
 * files. The others add their rows first, then construct the gallery, call LoadTree and fetch
 * objects by key; rows must be in place before the tree is loaded. XML is compared through
 * DescribeXml, which prints an element as indented text and shortens a data element to "data ...".
 */
#include "GalleryTestSupport.h"

#include <gtest/gtest.h>

namespace {

// One row of the navigation table. Pages count from 1, and expected is the DescribeXml text of the
// resulting page element.
struct NavigationCase
{
    const char *name;
    int page;
    int pages;
    const char *expected;
};

} // namespace

TEST(GalleryWebPath, RelativeToThePageFolder)
{
    // The result drops the leading folders both paths share and adds one "../" for each folder
    // left in the second path. For /o/res/images/ab.jpg seen from /o/a/b/, the shared part is /o/,
    // and a and b are left, which gives ../../res/images/ab.jpg.
    EXPECT_EQ(ToWebPath(QStringLiteral("/o/res/"), QStringLiteral("/o/")), QStringLiteral("res/"));
    EXPECT_EQ(ToWebPath(QStringLiteral("/o/res/"), QStringLiteral("/o/album/")), QStringLiteral("../res/"));
    EXPECT_EQ(ToWebPath(QStringLiteral("/o/res/images/ab.jpg"), QStringLiteral("/o/a/b/")), QStringLiteral("../../res/images/ab.jpg"));
    // Folders are matched without regard to case, so /O/Album/ and /o/album/ count as the same
    // one. A folder seen from itself gives "./" and not an empty string.
    EXPECT_EQ(ToWebPath(QStringLiteral("/O/Album/index.html"), QStringLiteral("/o/album/")), QStringLiteral("index.html"));
    EXPECT_EQ(ToWebPath(QStringLiteral("/o/"), QStringLiteral("/o/")), QStringLiteral("./"));
}

// The XML library resolves ".." in the names it writes to and rename() does not: a page written
// through a folder that does not exist stayed behind as its ".part" file. A writer that throws
// left its temporary file too.
TEST(GalleryWriteFile, NoTemporaryFileStaysBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    // The writer leaves four bytes on disk and then throws. The exception must reach the caller
    // with its type intact, and the half-written file must be gone by then.
    EXPECT_THROW(WriteGalleryFile(folder + QStringLiteral("thrown.html"),
                                  [](const QString &partial) -> bool {
                                      QFile file(partial);
                                      if (file.open(QIODevice::WriteOnly))
                                          file.write("half");
                                      throw std::runtime_error("stopped");
                                  }),
                 std::runtime_error);
    const ZXmlDocumentPtr document(NewXmlDocument());
    SetRootElement(document.get(), NewDocElement(document.get(), "orvena"));
    // The folder "missing" is never created, yet the name resolves to page.xml in the folder
    // itself. The writer reports success as true, taking a negative result of SaveXmlFile as
    // failure.
    WriteGalleryFile(folder + QStringLiteral("missing/../page.xml"),
                     [&](const QString &partial) { return SaveXmlFile(partial, document.get(), "UTF-8") >= 0; });
    // Hidden entries and folders are listed as well, so one comparison covers both calls: no
    // thrown.html, no temporary file of either write and no folder named "missing" may turn up.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("page.xml")});
}

class GalleryPages : public GalleryCatalogueTest
{
};

TEST_F(GalleryPages, IndexPageNavigation)
{
    const QString page = AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, {}, 1,
                                   [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("album")); });
    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.LoadTree();
    // Page 1 is index.html and page n is index(n-1).html, so page 3 is index2.html. The first page
    // has no first or prior entry and the last page has no next or last entry, which leaves a
    // single page with "this" alone.
    const NavigationCase cases[] = {
        {"first of three", 1, 3, "page\n  page: 1\n  pages: 3\n  this: index.html\n  next: index1.html\n  last: index2.html"},
        {"second of three", 2, 3,
         "page\n  page: 2\n  pages: 3\n  this: index1.html\n  first: index.html\n  prior: index.html\n  next: index2.html\n  last: index2.html"},
        {"third of three", 3, 3, "page\n  page: 3\n  pages: 3\n  this: index2.html\n  first: index.html\n  prior: index1.html"},
        {"single page", 1, 1, "page\n  page: 1\n  pages: 1\n  this: index.html"},
    };
    for (const NavigationCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new document; otherwise the page elements of earlier cases would still
        // sit under the same root.
        ZXmlDocumentPtr document = gallery.NewPageDocument(FOut + QStringLiteral("album/"));
        gallery.AddPageNavigation(document.get(), *gallery.ObjectByKey(page), c.page, c.pages);
        EXPECT_EQ(DescribeXml(FindChildElement(GetRootElement(document.get()), "page")), QString::fromLatin1(c.expected));
    }
}

TEST_F(GalleryPages, GalleryElementHoldsTheTitleAsTextAndPathsFromThePage)
{
    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.LoadTree();
    ZXmlDocumentPtr document = gallery.NewPageDocument(FOut + QStringLiteral("album/"));
    // The folder given above lies one level below the output folder, hence "../" before each
    // resource path. The title holds an ampersand and quotes and must come back unchanged, neither
    // escaped twice nor read as markup.
    EXPECT_EQ(DescribeXml(FindChildElement(GetRootElement(document.get()), "gallery")),
              QStringLiteral("gallery\n  title: Urlaub & \"Meer\"\n  css: \n  res: ../res/\n  img: ../res/images/\n  thb: ../res/thumbs/\n  data ..."));
}

TEST_F(GalleryPages, ImagePageFiveOfTwelve)
{
    const QString page = AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, {}, 1, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("album"));
        r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
        r.FieldByID(ZGalleryObject::FieldXslImageFile)->SetAsString(QStringLiteral("image.xsl"));
    });
    // The vector gets its full size at once because shown keeps pointers into it; growing it later
    // could move the entries and leave those pointers dangling.
    std::vector<ZOrvenaGallery::PictureEntry> entries(12);
    std::vector<ZOrvenaGallery::PictureEntry *> shown;
    for (int i = 0; i < 12; ++i) {
        const QString key = AddPicture(i + 1, QStringLiteral("Bild %1").arg(i + 1), 40, 30);
        std::unique_ptr<ZDataRecord> row = FDb->GetTable(kPictureTable)->FindByUkey(key);
        // release() passes ownership of the row on to the entry. The cast relies on the picture
        // table producing ZBild records.
        entries[size_t(i)].Picture.reset(dynamic_cast<ZBild *>(row.release()));
        // Each entry gets its own width, so the dump shows whose size was used: picture 5 is index
        // 4 and has width 404. The source picture is 40 by 30, which tells the rendered size from
        // the original one.
        entries[size_t(i)].ImageWidth = 400 + i;
        entries[size_t(i)].ImageHeight = 300;
        shown.push_back(&entries[size_t(i)]);
    }
    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.LoadTree();
    // Picture 5 is counted from 1 and is entries[4]. It lies on the first of two index pages, so
    // the page element names index.html as "this" and index1.html as both next and last.
    ZXmlDocumentPtr document = gallery.NewImagePageDocument(*gallery.ObjectByKey(page), FOut + QStringLiteral("album/"), shown, 5, 2);
    ZXmlNode root = GetRootElement(document.get());
    EXPECT_EQ(DescribeXml(FindChildElement(root, "page")),
              QStringLiteral("page\n  page: 1\n  pages: 2\n  this: index.html\n  next: index1.html\n  last: index1.html"));
    QString images = DescribeXml(FindChildElement(root, "images"));
    // The rendered file is named after the row's key in lower case. The key differs from run to
    // run, so a fixed word takes its place before the comparison.
    images.replace(entries[4].Picture->Ukey().toLower(), QStringLiteral("KEY5"));
    // All five positions carry a page name, padded to four digits, and their data. The image
    // element with path and size belongs to "this" alone.
    EXPECT_EQ(images, QStringLiteral("images\n  image: 5\n  images: 12\n"
                                     "  first\n    source: image0001.html\n    data ...\n"
                                     "  prior\n    source: image0004.html\n    data ...\n"
                                     "  this\n    source: image0005.html\n    image\n      source: ../res/images/KEY5.jpg\n"
                                     "      width: 404\n      height: 300\n    data ...\n"
                                     "  next\n    source: image0006.html\n    data ...\n"
                                     "  last\n    source: image0012.html\n    data ..."));
    // The picture's data carries its columns, its caption as text.
    ZXmlNode data = FindChildElement(FindChildElement(FindChildElement(root, "images"), "this"), "data");
    // The dump above shortens the data element, so its content is checked on the node itself. The
    // test must stop here on null, as the next lines look inside it.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(GetNodeText(FindChildElement(data, "caption")), QByteArray("Bild 5"));
    EXPECT_NE(FindChildElement(data, "bildwoerter"), nullptr);
}

TEST_F(GalleryPages, ThreeLevelMenu)
{
    // The returned lambda outlives this call and copies the pointer, not the text. That holds
    // because the names passed in are string literals.
    const auto dir = [](const char *name) {
        return [name](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QString::fromLatin1(name)); };
    };
    const QString base = AddObject(QStringLiteral("Start"), ZGalleryObject::KindXslFolder, {}, 1,
                                   [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldIsBaseObject)->SetAsBoolean(true); });
    // The base object is marked in its own row and also entered in the gallery. It has no
    // directory, so its page is index.html in the output folder, and the menu's home entry leads
    // there.
    SetGalleryBase(base);
    const QString a = AddObject(QStringLiteral("A"), ZGalleryObject::KindXslFolder, base, 1, dir("a"));
    // The characters <, & and > in the title must appear in the menu as plain text. C has a child,
    // but C is not on the way to the current page, so C1 stays out of the menu.
    const QString c = AddObject(QStringLiteral("C <&>"), ZGalleryObject::KindXslFolder, base, 2, dir("c"));
    AddObject(QStringLiteral("C1"), ZGalleryObject::KindXslFolder, c, 1, dir("c1"));
    // A plain folder has no page of its own. Neither it nor the page inside it may appear in the
    // menu.
    const QString folder = AddObject(QStringLiteral("Ordner"), ZGalleryObject::KindFolder, base, 3, dir("f"));
    AddObject(QStringLiteral("In Ordner"), ZGalleryObject::KindXslFolder, folder, 1, dir("g"));
    AddObject(QStringLiteral("Über"), ZGalleryObject::KindHtmlPage, base, 4,
              [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldFileName)->SetAsString(QStringLiteral("about")); });
    // These children of A are added after C, yet they must be listed directly below A. The menu
    // follows the tree and the position numbers, not the order of insertion.
    const QString a1 = AddObject(QStringLiteral("A1"), ZGalleryObject::KindXslFolder, a, 1, dir("a1"));
    AddObject(QStringLiteral("A2"), ZGalleryObject::KindXslFolder, a, 2, dir("a2"));
    const QString a11 = AddObject(QStringLiteral("A11"), ZGalleryObject::KindXslFolder, a1, 1, dir("a11"));
    AddObject(QStringLiteral("A111"), ZGalleryObject::KindXslFolder, a11, 1, dir("a111"));
    // A picture is a child of the current object too, but it gives no menu item.
    AddObject(QStringLiteral("Bild"), ZGalleryObject::KindPicture, a11, 2);

    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.LoadTree();
    const ZGalleryObject &current = *gallery.ObjectByKey(a11);
    // The folder is made of the directories from the top down: a, a1 and a11. The base object adds
    // nothing, as it has no directory.
    EXPECT_EQ(gallery.OutputFolderOf(current), FOut + QStringLiteral("a/a1/a11/"));
    ZXmlDocumentPtr document = gallery.NewPageDocument(gallery.OutputFolderOf(current));
    ZXmlNode menu = AddChildElement(GetRootElement(document.get()), "menu");
    gallery.AddMenu(current, menu);
    QString described = DescribeXml(menu);
    // The path entries are absolute and start with the test's output folder, which is replaced by
    // a fixed "O/".
    described.replace(FOut, QStringLiteral("O/"));
    // Levels count from the children of the base object, so A is level 0. Branches open along the
    // way to the current object and one step below it: A, A1, A11, A111. Sources are relative to
    // a/a1/a11/, so A2 is two folders up and then down into a2. The HTML page has no folder of its
    // own and keeps path "O/".
    EXPECT_EQ(described, QStringLiteral("menu\n"
                                        "  home\n    source: ../../../index.html\n"
                                        "  item\n    level: 0\n    title: A\n    source: ../../index.html\n    path: O/a/\n"
                                        "  item\n    level: 1\n    title: A1\n    source: ../index.html\n    path: O/a/a1/\n"
                                        "  item\n    level: 2\n    active: 1\n    title: A11\n    source: index.html\n    path: O/a/a1/a11/\n"
                                        "  item\n    level: 3\n    title: A111\n    source: a111/index.html\n    path: O/a/a1/a11/a111/\n"
                                        "  item\n    level: 1\n    title: A2\n    source: ../../a2/index.html\n    path: O/a/a2/\n"
                                        "  item\n    level: 0\n    title: C <&>\n    source: ../../../c/index.html\n    path: O/c/\n"
                                        "  item\n    level: 0\n    title: Über\n    source: ../../../about.html\n    path: O/"));
    // A second page of the same object gets the same menu from the run's cache.
    ZXmlNode again = AddChildElement(GetRootElement(document.get()), "menu");
    // The second call is given a different parent element, so the cached menu has to be copied
    // into it, including the active mark and the relative sources.
    gallery.AddMenu(current, again);
    QString second = DescribeXml(again);
    second.replace(FOut, QStringLiteral("O/"));
    EXPECT_EQ(second, described);
}

TEST_F(GalleryPages, WithoutBaseObjectNoHome)
{
    const QString page = AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, {}, 1,
                                   [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("album")); });
    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.LoadTree();
    ZXmlDocumentPtr document = gallery.NewPageDocument(FOut + QStringLiteral("album/"));
    ZXmlNode menu = AddChildElement(GetRootElement(document.get()), "menu");
    // No object is marked as base and SetGalleryBase is not called, so there is no target for a
    // home entry and the element must be left out.
    gallery.AddMenu(*gallery.ObjectByKey(page), menu);
    EXPECT_EQ(FindChildElement(menu, "home"), nullptr);
}

TEST_F(GalleryPages, StylesheetGetsTheMostSpecificVariablesAndTheIncludedTemplates)
{
    const QString parent = AddObject(QStringLiteral("Oben"), ZGalleryObject::KindXslFolder, {}, 1,
                                     [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("oben")); });
    const QString page = AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, parent, 1, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("album"));
        // The column holds 0, and the stylesheet must get 1 for it. The gallery's own variable
        // imagesPerLine with value 7, added below, must not win over the value from the column.
        r.FieldByID(ZGalleryObject::FieldImagesPerLine)->SetAsInteger(0);
    });
    // Adds one variable row. The owner is the key of the gallery or of an object in it, and
    // bequeath says whether objects below the owner get the variable too.
    const auto variable = [&](const QString &owner, const char *name, const char *value, bool bequeath) {
        AddCaptionedRow(*FDb, columndata::tGalleryvariables, QString::fromLatin1(name), [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryVariable::FieldGallery)->LoadStorageText(FGallery);
            r.FieldByID(ZGalleryVariable::FieldGalOwner)->LoadStorageText(owner);
            r.FieldByID(ZGalleryVariable::FieldBequeath)->SetAsBoolean(bequeath);
            r.FieldByID(ZGalleryVariable::FieldVarName)->SetAsString(QString::fromLatin1(name));
            r.FieldByID(ZGalleryVariable::FieldVarValue)->SetAsString(QString::fromUtf8(value));
        });
    };
    // The nearest owner wins, whatever the order of the rows. For title the gallery's row comes
    // first and for colour the parent's, yet the page gets its own title and the parent's "blau".
    // The page's title counts although it is not bequeathed, because the page owns it; the
    // parent's "hidden" is not passed down and must be missing.
    variable(FGallery, "title", "Galerie", true);
    variable(page, "title", "Seite <b>&amp;", false);
    variable(parent, "colour", "blau", true);
    variable(parent, "hidden", "nein", false);
    variable(FGallery, "colour", "rot", true);
    variable(FGallery, "imagesPerLine", "7", true);
    // Adds one include row with the same rules for owner and bequeath as the variables. Both rows
    // below belong to owners above the page and reach it by being bequeathed.
    const auto include = [&](const QString &owner, const char *file, bool bequeath) {
        AddCaptionedRow(*FDb, columndata::tGalleryincludes, QString::fromLatin1(file), [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryInclude::FieldGallery)->LoadStorageText(FGallery);
            r.FieldByID(ZGalleryInclude::FieldGalOwner)->LoadStorageText(owner);
            r.FieldByID(ZGalleryInclude::FieldBequeath)->SetAsBoolean(bequeath);
            r.FieldByID(ZGalleryInclude::FieldFileName)->SetAsString(QString::fromLatin1(file));
        });
    };
    // The file holds an output element besides its two templates. The templates alone may reach
    // the page's stylesheet.
    WriteSource(QStringLiteral("two.xsl"), "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                           "<xsl:output method=\"xml\"/><xsl:template name=\"one\"><b/></xsl:template>"
                                           "<xsl:template name=\"two\"><i/></xsl:template></xsl:stylesheet>");
    // This text cannot be parsed. The include must then add nothing, and loading the page's
    // stylesheet must still succeed.
    WriteSource(QStringLiteral("broken.xsl"), "<xsl:stylesheet");
    include(parent, "two.xsl", true);
    include(FGallery, "broken.xsl", true);
    WriteSource(QStringLiteral("page.xsl"), "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"/>");

    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.LoadTree();
    ZXmlDocumentPtr sheet = gallery.LoadStylesheet(*gallery.ObjectByKey(page), FSource + QStringLiteral("page.xsl"));
    // The children of the prepared stylesheet become lines such as "variable colour=blau" and are
    // sorted, so the test does not depend on the order in which they were added. Templates show no
    // text after the equals sign because they hold nothing but empty elements.
    QStringList added;
    for (ZXmlNode child = FirstChildElement(GetRootElement(sheet.get())); child; child = NextElement(child))
        added.append(QStringLiteral("%1 %2=%3").arg(QString::fromUtf8(GetNodeName(child)), Attribute(child, "name"),
                                                     QString::fromUtf8(GetNodeText(child))));
    added.sort();
    EXPECT_EQ(added, QStringList({QStringLiteral("template one="), QStringLiteral("template two="),
                                  QStringLiteral("variable colour=blau"), QStringLiteral("variable imagesPerLine=1"),
                                  QStringLiteral("variable title=Seite <b>&amp;")}));
    // The prepared stylesheet compiles: no global is defined twice.
    EXPECT_NE(ParseStylesheetDoc(sheet.release()), nullptr);
}

TEST_F(GalleryPages, UnparsableStylesheetGivesTheParsersMessage)
{
    const QString page = AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, {}, 1);
    // The oops element is never closed, so the parser must reject the file.
    WriteSource(QStringLiteral("bad.xsl"), "<xsl:stylesheet><oops></xsl:stylesheet>");
    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.LoadTree();
    // A try block is used in place of EXPECT_THROW because the message is examined. If nothing is
    // thrown, FAIL ends the test.
    try {
        gallery.LoadStylesheet(*gallery.ObjectByKey(page), FSource + QStringLiteral("bad.xsl"));
        FAIL() << "no error";
    } catch (const EGalleryError &error) {
        EXPECT_FALSE(error.Message().isEmpty());
    }
}

TEST_F(GalleryPages, DoctypeIsWrittenOrLeftOut)
{
    const QString page = AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, {}, 1,
                                   [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->SetAsBoolean(true); });
    WriteListStylesheet(QStringLiteral("list.xsl"));
    for (const bool suppress : {false, true}) {
        SCOPED_TRACE(suppress ? "suppressed" : "written");
        // The column is changed before the gallery is constructed, and each round makes a new
        // gallery, so the second one works with the changed row.
        SetGalleryColumn("suppdoctype", [&](ZField &f) { f.SetAsBoolean(suppress); });
        ZOrvenaGallery gallery(*FDb, FGallery);
        gallery.LoadTree();
        ZXmlDocumentPtr document = gallery.NewPageDocument(FOut);
        const QString file = FOut + QStringLiteral("page.html");
        // Both rounds write to the same names. The second round therefore also shows that existing
        // files are replaced.
        gallery.TransformAndSave(*gallery.ObjectByKey(page), document.get(), QStringLiteral("list.xsl"), file,
                                 FOut + QStringLiteral("page.xml"), true);
        const QByteArray html = ReadAll(file);
        // The DOCTYPE must be there exactly when it is not suppressed. In the title the ampersand
        // is escaped and the quotes stay as they are, as is usual for text in HTML output.
        EXPECT_EQ(html.contains("<!DOCTYPE"), !suppress) << html.constData();
        EXPECT_TRUE(html.contains("<title>Urlaub &amp; \"Meer\"</title>")) << html.constData();
        EXPECT_TRUE(ReadAll(FOut + QStringLiteral("page.xml")).contains("encoding=\"ISO-8859-1\""));
        // The page is first written under a ".part" name; after a successful save that name must
        // be gone.
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".part")));
    }
}

TEST_F(GalleryPages, StylesheetMayNotWriteFiles)
{
    const QString page = AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, {}, 1);
    const QString outside = FFiles.filePath(QStringLiteral("outside.txt"));
    // xsl:document tells the processor to open another output file during the transform, here with
    // an absolute path. The template also produces a p element, so there is an ordinary result
    // beside the refused file.
    WriteSource(QStringLiteral("write.xsl"),
                "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                "<xsl:template match=\"/\"><xsl:document href=\"" + outside.toUtf8() + "\"><x/></xsl:document><p/></xsl:template>"
                "</xsl:stylesheet>");
    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.LoadTree();
    ZXmlDocumentPtr document = gallery.NewPageDocument(FOut);
    try {
        gallery.TransformAndSave(*gallery.ObjectByKey(page), document.get(), QStringLiteral("write.xsl"),
                                 FOut + QStringLiteral("p.html"), FOut + QStringLiteral("p.xml"), false);
    } catch (const EGalleryError &) {
        // Refused writes may end the transform; what matters is the file below.
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
}
