// The export templates and gallery stylesheets that ship with the program, run as a new user
// runs them: an export with headers, a table, picture pages, index and overview pages, and a
// gallery with a base page, an album over two index pages and its image pages. Every page must
// parse without an error, every local link and picture must resolve, and every picture must be
// on its pages; the offer of the shipped stylesheets in an empty source folder is checked too.
#include "gallery/GalleryTestSupport.h"

#include "GloVar.h"
#include "ShippedTemplates.h"
#include "export/ExportRun.h"
#include "export/ListeExportieren.h"
#include "DialogScript.h"
#include "DialogTestSupport.h"
#include "SelectFile.h"
#include "framework/DialogRegistry.h"
#include "gallery/GalerieEigenschaften.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <QDirIterator>
#include <QSet>
#include <QRegularExpression>
#include <QUrl>

#include <libxml/HTMLparser.h>
#include <libxml/xmlerror.h>

#include <gtest/gtest.h>

namespace shippedtemplatestest {

// The macro is a string literal joined to the path at compile time. The templates come straight
// from the source tree, so the tests see the files as they stand there. Users of the constant
// append to it directly and rely on the slash at its end.
const QString kSourceTemplates = QStringLiteral(ORVENA_SOURCE_DIR "/resources/templates/");

// The program folder of a test, with the shipped gallery stylesheets in it, for as long as it lives.
class ZProgramFolderWithStylesheets
{
public:
    // The old value is taken in the initializer, before the body changes the global ProgramDir.
    // Code that asks for the shipped files while the object lives gets the test's folder.
    explicit ZProgramFolderWithStylesheets(const QString &folder) : FPrevious(ProgramDir)
    {
        // Has to come before the copy, whose target depends on ProgramDir. The slash belongs to
        // the value, since folder names are appended to it directly.
        ProgramDir = folder + QLatin1Char('/');
        // EXPECT and not ASSERT, because the ASSERT macros return from the function and do not
        // compile in a constructor.
        EXPECT_TRUE(CopyFolderInto(kSourceTemplates + QStringLiteral("gallery"), ShippedGalleryStylesheetFolder()));
    }
    ~ZProgramFolderWithStylesheets() { ProgramDir = FPrevious; }
    // A copy would put the old folder back when it ended, while the first object was still in use.
    ZProgramFolderWithStylesheets(const ZProgramFolderWithStylesheets &) = delete;
    ZProgramFolderWithStylesheets &operator=(const ZProgramFolderWithStylesheets &) = delete;

private:
    QString FPrevious;
};


// What a page gave: the parser's complaints, the local links and pictures it names.
struct ZPageCheck
{
    // Also takes "not read" for a page that gave no document, so an empty list means that the page
    // was read and drew no complaint beyond the HTML5 names.
    QStringList Errors;
    // Kept as written in the page, in document order. An element without href adds an empty
    // string, which LocalTarget treats like a link that leaves the output.
    QStringList Links;  // href of a and link
    QStringList Images; // src of img
};

// libxml2's HTML parser knows the elements of HTML 4 only; the sectioning elements of HTML5 are
// the one complaint a current page may draw.
bool IsHtml5Element(const char *name)
{
    static const QSet<QByteArray> elements{"header", "footer", "main", "nav", "section", "article",
                                           "aside", "figure", "figcaption", "picture", "time"};
    // The parser's errors need not carry a name, so null has to be taken here and counts as no
    // HTML5 element.
    return name && elements.contains(QByteArray(name));
}

// Called by libxml2 for each error, with the context given when the handler was set, here the
// Errors list of the page being parsed. Only the unknown tag code is let through for HTML5 names;
// a nesting error at the same element still counts.
void CollectParserError(void *context, xmlErrorPtr error)
{
    if (!error || (error->code == XML_HTML_UNKNOWN_TAG && IsHtml5Element(error->str1)))
        return;
    // The messages of libxml2 end in a line break, which trimmed() removes so that the lines can
    // be joined later.
    static_cast<QStringList *>(context)->append(
        QStringLiteral("line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed()));
}

// Goes along siblings in the loop and down to children by recursion, so the call depth follows the
// nesting of the page and not its number of elements. An element is recorded before its children,
// which gives document order. A null node ends the loop at once, so an empty root needs no check
// by the caller.
void CollectReferences(xmlNodePtr node, ZPageCheck &check)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const QByteArray name(reinterpret_cast<const char *>(node->name));
        const auto attribute = [node](const char *attr) {
            // xmlGetProp returns a copy that the caller must free. The text is converted first,
            // and a missing attribute gives null, which xmlFree takes as well.
            xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(attr));
            const QString text = value ? QString::fromUtf8(reinterpret_cast<const char *>(value)) : QString();
            xmlFree(value);
            return text;
        };
        if (name == "a" || name == "link")
            check.Links.append(attribute("href"));
        // An img without src adds an empty string, and CheckPagesBelow then fails the page, unlike
        // for a link without href.
        if (name == "img")
            check.Images.append(attribute("src"));
        CollectReferences(node->children, check);
    }
}

// Parses one page and gathers its errors and references. The result holds copies, so nothing in it
// points into the document freed at the end.
ZPageCheck CheckPage(const QString &path)
{
    ZPageCheck check;
    // libxml2 keeps the handler and its context beyond this call. It is taken off right after
    // parsing, because the context points to a local variable and later parsing would write into
    // it.
    xmlSetStructuredErrorFunc(&check.Errors, &CollectParserError);
    // No encoding is passed, so the page's own charset declaration counts. HTML_PARSE_NONET keeps
    // the parser from fetching anything over the network.
    htmlDocPtr document = htmlReadFile(QFile::encodeName(path).constData(), nullptr, HTML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!document) {
        check.Errors.append(QStringLiteral("not read"));
        return check;
    }
    CollectReferences(xmlDocGetRootElement(document), check);
    xmlFreeDoc(document);
    return check;
}

// A reference that names a file of the output, without its fragment, decoded; empty for links
// that leave the output (other schemes, fragments of the same page).
QString LocalTarget(const QString &pageFolder, const QString &reference)
{
    // A colon stands for a scheme such as https: or mailto:. The check is made on the reference as
    // written, before an encoded %23 or %3A turns into a plain character.
    if (reference.isEmpty() || reference.startsWith(QLatin1Char('#')) || reference.contains(QLatin1Char(':')))
        return QString();
    // Fragment and query are cut before decoding, so an encoded # stays part of the file name. For
    // a page in /s, b%C3%BCcher/x.html#oben becomes /s/bücher/x.html.
    QString file = reference.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('?'), 0, 0);
    return QDir(pageFolder).absoluteFilePath(QUrl::fromPercentEncoding(file.toUtf8()));
}

// Catalogue with eleven pictures whose texts hold umlauts, an ampersand, angle brackets and a line
// break, so a template or export step that fails to escape them shows up in the page checks.
class ShippedTemplates : public GalleryCatalogueTest
{
protected:
    void SetUp() override
    {
        GalleryCatalogueTest::SetUp();
        // A fatal failure in the base class returns from its SetUp alone; without this check the
        // pictures would be added to a catalogue that was not set up.
        if (HasFatalFailure())
            return;
        // Eleven is more than the nine that fit on a gallery index page of 3 x 3, so a second page
        // is needed. The number also serves as the day of the month, which gives each picture its
        // own date.
        for (int i = 1; i <= 11; ++i)
            FPictures.append(AddPicture(i, QStringLiteral("Bild %1 – Küste & Meer").arg(i), 640, 480, [i](ZDataRecord &r) {
                r.FieldByID(ZBild::FieldMakeDate)->SetAsDate(QDate(2024, 7, i));
                r.FieldByID(ZBild::FieldLangText)->SetAsString(QStringLiteral("Am Strand <%1>\nZweite Zeile").arg(i));
            }));
    }

    // Every .html page below the folder checked: no parser error, every link and picture there.
    // The pictures named, as absolute paths.
    static QSet<QString> CheckPagesBelow(const QString &folder)
    {
        // The checks in this function are EXPECT, because it returns a value and ASSERT needs
        // void. It also means that one run reports the faults of all pages.
        QSet<QString> pictures;
        QDirIterator it(folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
        // Counted because a run that wrote no page at all would pass every check inside the loop.
        int pages = 0;
        while (it.hasNext()) {
            const QString page = it.next();
            ++pages;
            const QString pageFolder = QFileInfo(page).absolutePath();
            const ZPageCheck check = CheckPage(page);
            EXPECT_TRUE(check.Errors.isEmpty()) << page.toStdString() << ":\n" << check.Errors.join(QLatin1Char('\n')).toStdString();
            for (const QString &link : check.Links) {
                const QString target = LocalTarget(pageFolder, link);
                // An empty target is allowed for a link, as it may lead out of the output or to a
                // place in the same page.
                EXPECT_TRUE(target.isEmpty() || QFileInfo(target).isFile()) << page.toStdString() << " links to " << link.toStdString();
            }
            for (const QString &image : check.Images) {
                const QString target = LocalTarget(pageFolder, image);
                // Stricter than for links: a picture has to be a local file, so an outside address
                // or a missing src fails.
                EXPECT_FALSE(target.isEmpty()) << page.toStdString() << " shows " << image.toStdString();
                EXPECT_TRUE(QFileInfo(target).isFile()) << page.toStdString() << " shows " << image.toStdString();
                // Stored as absolute paths, so the tests can look pictures up through Out()
                // whatever folder the page lies in. A picture shown on several pages is one entry.
                pictures.insert(QFileInfo(target).absoluteFilePath());
            }
            // A marker left in a page would mean a template uses a name the export does not know.
            EXPECT_FALSE(ReadAll(page).contains("<!--$")) << page.toStdString();
            EXPECT_TRUE(ReadAll(page).contains("name=\"viewport\"")) << page.toStdString();
        }
        EXPECT_GT(pages, 0) << folder.toStdString();
        return pictures;
    }

    static QString Template(const char *name) { return kSourceTemplates + QStringLiteral("export/") + QString::fromLatin1(name); }

    // Keys in the order the pictures were added: index 0 belongs to "Bild 1", index 10 to "Bild
    // 11".
    QStringList FPictures;
};

// Exports pictures, previews, picture pages, two index pages and an overview into one folder, then
// checks the pages as a whole before looking at single texts.
TEST_F(ShippedTemplates, AnExportWithEveryPageKindGivesCleanPagesThatShowEveryPicture)
{
    ZExportOptions options;
    options.Folder = FOut;
    options.Main.Resizing = erLongSide;
    options.Main.MaxWidth = 320;
    options.DoPreview = true;
    options.PreviewFolder = FOut;
    // Pictures and previews go into the same folder; the prefix keeps 12-001.jpg and vs_12-001.jpg
    // apart.
    options.Prefix = QStringLiteral("vs_");
    options.Preview.Resizing = erLongSide;
    options.Preview.MaxWidth = 120;
    options.HtmlEmbed = true;
    options.HtmlEmbedFile = Template("bild.html");
    options.ImgAlt = options.ImgSize = true;
    options.LinkPrevPicture = QStringLiteral("‹ zurück");
    options.LinkIndex = QStringLiteral("Übersicht");
    options.LinkNextPicture = QStringLiteral("weiter ›");
    options.HtmlIndex = true;
    options.HtmlIndexFile = Template("index.html");
    options.HtmlIndexOutFile = QStringLiteral("index.html");
    options.PreviewImgAlt = options.PreviewImgSize = true;
    options.PreviewTableOptions = QStringLiteral("class=\"bildtabelle\"");
    options.HtmlOverview = true;
    options.HtmlOverviewFile = Template("uebersicht.html");
    options.HtmlOverviewOutFile = QStringLiteral("uebersicht.html");

    // A header, six pictures, a second header, a table of four columns and five pictures.
    std::vector<ZExportItem> items;
    const auto header = [&](const QString &caption) {
        ZExportItem item;
        item.Type = kExportHeaderEntry;
        item.HeaderFile = Template("ueberschrift.html");
        item.Param1 = caption;
        items.push_back(item);
    };
    // Type stays at its default, which makes the entry a picture; headers and tables set it
    // themselves.
    const auto picture = [&](const QString &key) {
        ZExportItem item;
        item.PictureKey = key;
        items.push_back(item);
    };
    header(QStringLiteral("Sommer & Sonne"));
    for (int i = 0; i < 6; ++i)
        picture(FPictures[i]);
    header(QStringLiteral("Herbst"));
    ZExportItem table;
    table.Type = kExportTableEntry;
    // The column count travels as text in Param1. Five pictures follow, so the table has one full
    // row of four and a last row with a single picture.
    table.Param1 = QStringLiteral("4");
    items.push_back(table);
    for (int i = 6; i < 11; ++i)
        picture(FPictures[i]);

    ZExportRun run(*FDb, options, items);
    // The three steps build on each other, so each must succeed before the next. The problem's
    // text goes into the message, as a bare false would not tell which option was refused.
    ASSERT_TRUE(run.Validate().Ok()) << run.Validate().Text;
    const ZExportProblem problem = run.Prepare();
    ASSERT_TRUE(problem.Ok()) << problem.Text;
    ASSERT_TRUE(run.Execute());

    const QSet<QString> shown = CheckPagesBelow(FOut);
    // The one output name index.html becomes index1.html and index2.html, one page for each of the
    // two headers.
    for (const char *page : {"uebersicht.html", "index1.html", "index2.html"})
        EXPECT_TRUE(QFileInfo::exists(Out(QString::fromLatin1(page)))) << page;
    for (int i = 1; i <= 11; ++i) {
        // Pads the number to three digits: 3 gives 12-003.
        const QString base = QStringLiteral("12-%1").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_TRUE(shown.contains(Out(base + QStringLiteral(".jpg")))) << "picture page of " << base.toStdString();
        // The preview must be shown as well as the picture. One found without the other would mean
        // that index pages or picture pages miss it.
        EXPECT_TRUE(shown.contains(Out(QStringLiteral("vs_") + base + QStringLiteral(".jpg")))) << "index of " << base.toStdString();
        EXPECT_TRUE(QFileInfo::exists(Out(base + QStringLiteral(".html")))) << base.toStdString();
    }
    // The table was placed under the second header, so it belongs on the second index page.
    EXPECT_TRUE(ReadAll(Out(QStringLiteral("index2.html"))).contains("<table class=\"bildtabelle\""));
    const QByteArray page = ReadAll(Out(QStringLiteral("12-003.html")));
    // The caption's ü and & come out as entities, while the link text in the next check stands as
    // the option gave it. Picture 3 lies under the first header, hence index1.html.
    EXPECT_TRUE(page.contains("<figcaption>Bild 3 – K&uuml;ste &amp; Meer</figcaption>")) << page.constData();
    EXPECT_TRUE(page.contains("<a href=\"index1.html\">Übersicht</a>")) << page.constData();
}

// Runs a gallery of one base page and two albums with the shipped stylesheets, checks all pages,
// then compares one image page with its XML document.
TEST_F(ShippedTemplates, AGalleryWithTheShippedStylesheetsGivesCleanPagesThatShowEveryPicture)
{
    ASSERT_TRUE(CopyFolderInto(kSourceTemplates + QStringLiteral("gallery"), FSource));
    // Stored with its full path, yet the pages must link to it relatively, which the check for
    // ../styles.css below covers.
    SetGalleryColumn("cssfile", [&](ZField &f) { f.SetAsString(FSource + QStringLiteral("styles.css")); });
    // The base object has no directory of its own, so its index page lies at the top of the
    // output. The albums are placed below it and need its key, so it is made first.
    const QString base = AddObject(QStringLiteral("Start"), ZGalleryObject::KindXslFolder, {}, 0, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldIsBaseObject)->SetAsBoolean(true);
        r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
    });
    SetGalleryBase(base);
    const auto album = [&](const QString &caption, const QString &folder, int position) {
        return AddObject(caption, ZGalleryObject::KindXslFolder, base, position, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(folder);
            r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
            r.FieldByID(ZGalleryObject::FieldXslImageFile)->SetAsString(QStringLiteral("image.xsl"));
            // Keeps the page documents beside the pages; the date check below reads
            // kueste/image0005.xml.
            r.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->SetAsBoolean(true);
        });
    };
    // 11 pictures on 3 x 3 give two index pages; a second album shows the menu's levels.
    AddFilmSource(album(QStringLiteral("Küste & Meer"), QStringLiteral("kueste"), 1000));
    // Gets no pictures, and must still give an index page of its own.
    album(QStringLiteral("Leer"), QStringLiteral("leer"), 2000);

    ZRecordingProgress progress;
    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.Run(progress);
    // The run reports trouble in its progress lines, so they are searched for the German word for
    // error, and the whole log is shown if it turns up.
    ASSERT_FALSE(progress.Lines.join(QLatin1Char('\n')).contains(QStringLiteral("Fehler"))) << progress.Lines.join(QLatin1Char('\n')).toStdString();

    const QSet<QString> shown = CheckPagesBelow(FOut);
    // The first index page has no number: eleven pictures give index.html with nine and
    // index1.html with the other two.
    for (const char *page : {"index.html", "kueste/index.html", "kueste/index1.html", "kueste/image0011.html", "leer/index.html"})
        EXPECT_TRUE(QFileInfo::exists(Out(QString::fromLatin1(page)))) << page;
    for (const QString &key : FPictures) {
        // The files are named after the key in lower case and lie in res, beside the album
        // folders. Thumbnail and picture are looked for separately, since each is named by a
        // different kind of page.
        EXPECT_TRUE(shown.contains(Out(QStringLiteral("res/thumbs/%1.jpg").arg(key.toLower())))) << "thumbnail of " << key.toStdString();
        EXPECT_TRUE(shown.contains(Out(QStringLiteral("res/images/%1.jpg").arg(key.toLower())))) << "picture of " << key.toStdString();
    }
    const QByteArray page = ReadAll(Out(QStringLiteral("kueste/image0005.html")));
    EXPECT_TRUE(page.contains("<!DOCTYPE html")) << page.constData();
    EXPECT_TRUE(page.contains("href=\"../styles.css\"")) << page.constData();
    EXPECT_TRUE(page.contains("Am Strand &lt;5&gt;")) << page.constData();
    // The date as the page document gives it.
    const ZXmlDocumentPtr document(ParseXmlFile(Out(QStringLiteral("kueste/image0005.xml"))));
    ASSERT_TRUE(document);
    ZXmlNode data = GetRootElement(document.get());
    // Goes down one element per step. A missing element gives null, which is carried through the
    // remaining steps to the single check below.
    for (const char *step : {"images", "this", "data", "makedate"})
        data = data ? FindChildElement(data, step) : nullptr;
    ASSERT_TRUE(data);
    // Checked first because an empty date would let the next comparison pass on an empty
    // paragraph.
    EXPECT_FALSE(GetNodeText(data).isEmpty());
    // Compared with the document's own text, so the test does not depend on how dates are
    // formatted.
    EXPECT_TRUE(page.contains("<p class=\"datum\">" + GetNodeText(data) + "</p>")) << page.constData();
    EXPECT_TRUE(ReadAll(Out(QStringLiteral("kueste/index.html"))).contains("--spalten: 3"));
}

// Most pictures have no caption after an import. Their image pages came out with an empty
// title element, which HTML does not allow, their pictures and thumbnail links without a name,
// and an empty caption below each.
TEST_F(ShippedTemplates, PicturesWithoutACaptionStillGiveNamedPagesAndLinks)
{
    ASSERT_TRUE(CopyFolderInto(kSourceTemplates + QStringLiteral("gallery"), FSource));
    // The null caption is the point of this picture; the eleven from SetUp keep theirs for
    // comparison.
    const QString bare = AddPicture(12, QString(), 640, 480);
    const QString album = AddObject(QStringLiteral("Küste"), ZGalleryObject::KindXslFolder, {}, 1000, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("kueste"));
        r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
        r.FieldByID(ZGalleryObject::FieldXslImageFile)->SetAsString(QStringLiteral("image.xsl"));
        r.FieldByID(ZGalleryObject::FieldLinesPerPage)->SetAsInteger(4);
    });
    std::unique_ptr<ZDataRecord> row = FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(album);
    // Places the bare picture in the album directly, ahead of the film's pictures. As it also
    // comes with the film, the album has 12 + 1 = 13 entries: image0001 is the bare one, image0002
    // is "Bild 1".
    dynamic_cast<ZGalleryObject &>(*row).AddGalleryPicture(QStringLiteral("1000"), bare);
    AddFilmSource(album);

    ZRecordingProgress progress;
    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.Run(progress);
    CheckPagesBelow(FOut);

    const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
    const QByteArray bareGallery = ReadAll(Out(QStringLiteral("kueste/image0001.html")));
    const QRegularExpressionMatch named = title.match(QString::fromUtf8(bareGallery));
    ASSERT_TRUE(named.hasMatch()) << bareGallery.constData();
    // The captured text is not decoded: the ampersand is still an entity, while quotes may stand
    // plain in element text. The position in the album takes the place of the missing caption.
    EXPECT_EQ(named.captured(1), QStringLiteral("Urlaub &amp; \"Meer\" – Bild 1 von 13"));
    EXPECT_TRUE(bareGallery.contains("alt=\"Bild 1 von 13\"")) << bareGallery.constData();
    EXPECT_FALSE(bareGallery.contains("<figcaption></figcaption>")) << bareGallery.constData();
    // A captioned picture keeps its caption as title, alternative text and caption.
    const QByteArray captioned = ReadAll(Out(QStringLiteral("kueste/image0002.html")));
    EXPECT_TRUE(captioned.contains("<title>Bild 1 – Küste &amp; Meer</title>")) << captioned.constData();
    EXPECT_TRUE(captioned.contains("<figcaption>Bild 1 – Küste &amp; Meer</figcaption>")) << captioned.constData();

    const QByteArray index = ReadAll(Out(QStringLiteral("kueste/index.html")));
    // The index page names the bare picture by its number alone, without the total that the image
    // page gives.
    EXPECT_TRUE(index.contains("alt=\"Bild 1\"")) << index.constData();
    EXPECT_FALSE(index.contains("<span class=\"titel\"></span>")) << index.constData();
    EXPECT_TRUE(index.contains("<span class=\"titel\">Bild 1 – Küste &amp; Meer</span>")) << index.constData();
}

TEST_F(ShippedTemplates, AnEmptySourceFolderIsOfferedTheShippedStylesheets)
{
    // Has to stay alive through the whole test, as both the offer and the comparison at the end of
    // the loop read the shipped files through ProgramDir.
    const ZProgramFolderWithStylesheets program(FFiles.filePath(QStringLiteral("program")));
    const QString own = FFiles.filePath(QStringLiteral("own")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(own));
    // In alphabetical order, since the returned list is compared including its order.
    const QStringList all{QStringLiteral("image.xsl"), QStringLiteral("index.xsl"), QStringLiteral("navigation.xsl"),
                          QStringLiteral("styles.css")};

    // A new gallery's source folder is a name typed into it, not yet a folder on the disk: without
    // the offer the stylesheet choice would list nothing at all.
    const struct
    {
        const char *name;
        ZModalResult answer;
        // Whether the folder exists before the offer; madeAfter tells whether it must exist
        // afterwards. The two differ only for the folder that is made on yes.
        bool made;
        bool ownStylesheet;
        // Number of questions expected, 0 or 1. It also decides whether an answer is put ready.
        qsizetype asked;
        QStringList copied;
        bool madeAfter;
    } cases[] = {
        {"no answered copies nothing", mrNo, true, false, 1, {}, true},
        {"yes copies every shipped file", mrYes, true, false, 1, all, true},
        {"a folder with a stylesheet of its own is not asked", mrYes, true, true, 0, {}, true},
        {"a folder not made yet is made on yes", mrYes, false, false, 1, all, true},
        {"a folder not made yet stays unmade on no", mrNo, false, false, 1, {}, false},
    };
    for (const auto &c : cases) {
        // Each row gets its own folder, named after the row with blanks turned into underscores,
        // so files copied for one row cannot count as another's own stylesheet.
        const QString folder = own + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char('/');
        if (c.made) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        if (c.ownStylesheet) {
            // The file closes at the end of this block, before the offer looks into the folder.
            // The four bytes of <x/> are counted to catch a short write.
            QFile own(folder + QStringLiteral("mine.xsl"));
            ASSERT_TRUE(own.open(QIODevice::WriteOnly) && own.write("<x/>") == 4);
        }
        // The prompter collects messages over all rows, so the row's own count is the difference.
        const qsizetype before = FPrompter.Messages().size();
        // No answer is put ready for the row that expects no question, so none can be left over
        // for a later one.
        if (c.asked)
            FPrompter.Answer(c.answer);
        EXPECT_EQ(OfferShippedStylesheets(folder), c.copied) << c.name;
        EXPECT_EQ(FPrompter.Messages().size() - before, c.asked) << c.name;
        // The count is tested again because last() needs a list that is not empty, and a failed
        // EXPECT does not stop the row.
        if (c.asked && FPrompter.Messages().size() > before) {
            EXPECT_TRUE(FPrompter.Messages().last().Text.contains(QDir::toNativeSeparators(folder))) << c.name;
        }
        EXPECT_EQ(QFileInfo(folder).isDir(), c.madeAfter) << c.name;
        for (const QString &name : c.copied)
            EXPECT_EQ(ReadAll(folder + name), ReadAll(ShippedGalleryStylesheetFolder() + name)) << c.name;
    }

    // A gallery without a base volume names its folder relative to nothing: nothing is asked and
    // nothing made where the program happens to run.
    const qsizetype before = FPrompter.Messages().size();
    // No answer is put ready here either. A relative name would be resolved against the current
    // directory, so the last check looks there for a folder made by mistake.
    EXPECT_TRUE(OfferShippedStylesheets(QStringLiteral("vorlagen/")).isEmpty());
    EXPECT_EQ(FPrompter.Messages().size(), before);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("vorlagen")));
}

TEST_F(ShippedTemplates, TheExportDialogsTemplateChoiceStartsAmongTheShippedTemplates)
{
    std::unique_ptr<TDlgListeExportieren> dialog(TDlgOrvena::create<TDlgListeExportieren>(nullptr, nullptr));
    dialog->AddPictures(FPictures);
    dialog->FormShow();
    dialog->show();
    // Both tab pages are brought to the front first, so that the check box is shown and can be
    // clicked.
    dialog->PageControl->setCurrentWidget(dialog->Sheet_Bild);
    dialog->PageControl_Bild->setCurrentWidget(dialog->Sheet_HTML);
    // Clicks near the left edge, on the box itself: a check box can be wider than its text, and a
    // click on the empty part to the right does not toggle it.
    QTest::mouseClick(dialog->Chk_DoHTMLEmbed, Qt::LeftButton, {}, QPoint(8, dialog->Chk_DoHTMLEmbed->height() / 2));
    // The button depends on the check box; a click on a disabled button would do nothing and leave
    // the request list empty.
    ASSERT_TRUE(dialog->Btn_HTMLEmbedFile->isEnabled());

    const QString shipped = ShippedExportTemplateFolder() + QStringLiteral("bild.html");
    // The answer must be ready before the click, which asks for the file and goes on with the
    // answer at once.
    FPrompter.AnswerOpenFile(shipped);
    QTest::mouseClick(dialog->Btn_HTMLEmbedFile, Qt::LeftButton);
    ASSERT_EQ(FPrompter.OpenFileRequests().size(), 1);
    EXPECT_EQ(FPrompter.OpenFileRequests().last().StartFolder, ShippedExportTemplateFolder());
    EXPECT_EQ(dialog->Edit_HTMLEmbedFile->text(), shipped);

    // A template named already: the choice starts in its folder.
    dialog->Edit_HTMLEmbedFile->setText(FSource + QStringLiteral("meine.html"));
    FPrompter.AnswerOpenFile(QString());
    QTest::mouseClick(dialog->Btn_HTMLEmbedFile, Qt::LeftButton);
    ASSERT_EQ(FPrompter.OpenFileRequests().size(), 2);
    // The start folder comes without a slash at its end while FSource has one, so it is added for
    // the comparison.
    EXPECT_EQ(FPrompter.OpenFileRequests().last().StartFolder + QLatin1Char('/'), FSource);
}

// Runs two dialogs one inside the other: the script of the property dialog clicks the button,
// which first raises the question about the stylesheets and then opens the file choice with its
// own script.
TEST_F(ShippedTemplates, ChoosingAStylesheetInAnEmptySourceFolderOffersTheShippedOnes)
{
    InstallPropertyDialogs();
    RegisterGalleryDialogs();
    const ZProgramFolderWithStylesheets program(FFiles.filePath(QStringLiteral("program")));
    const QString page = AddObject(QStringLiteral("Seite"), ZGalleryObject::KindXslFolder, {}, 1);
    std::unique_ptr<ZDataRecord> row = FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(page);
    // Takes the record over from row as a ZEntry; it is handed on to RunPropertyDialog below,
    // after which entry is empty.
    std::unique_ptr<ZEntry> entry(dynamic_cast<ZEntry *>(row.release()));
    ASSERT_TRUE(entry);

    FPrompter.Answer(mrYes);
    QStringList listed;
    ZModalScript<TDlgSelectFile> choice([&](TDlgSelectFile &files) {
        for (int i = 0; i < files.ListView->topLevelItemCount(); ++i)
            listed.append(files.ListView->topLevelItem(i)->text(0));
        // Looked up by name, not by row, so the choice does not depend on the order of the list.
        // The ASSERT leaves the lambda only, not the test.
        const QList<QTreeWidgetItem *> index = files.ListView->findItems(QStringLiteral("index.xsl"), Qt::MatchExactly);
        ASSERT_EQ(index.size(), 1);
        files.ListView->setCurrentItem(index.first());
        files.Action_Okay->trigger();
    });
    QString chosen;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        auto *form = dynamic_cast<TDlgGalFolderEigenschaften *>(&dialog);
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(form->Btn_GetXSLIndexFile, Qt::LeftButton);
        // Read before the dialog is cancelled, while the form still exists.
        chosen = form->Edit_XSLIndexFile->text();
        dialog.Action_CancelExecute();
    });
    RunPropertyDialog(std::move(entry));
    // Tells a dialog that did not open apart from one that opened with wrong contents.
    EXPECT_TRUE(script.Fired());
    EXPECT_TRUE(choice.Fired());
    EXPECT_EQ(chosen, QStringLiteral("index.xsl"));
    // The styles.css copied along is left out, as the choice lists stylesheets by their .xsl
    // extension; the last check shows that it was copied all the same.
    EXPECT_EQ(listed, QStringList({QStringLiteral("image.xsl"), QStringLiteral("index.xsl"), QStringLiteral("navigation.xsl")}));
    ASSERT_FALSE(FPrompter.Messages().isEmpty());
    EXPECT_TRUE(FPrompter.Messages().last().Text.contains(QDir::toNativeSeparators(FSource)));
    EXPECT_TRUE(QFileInfo::exists(FSource + QStringLiteral("styles.css")));
}

// The check itself: a page with a misplaced end tag draws a complaint, one with the sectioning
// elements of HTML5 does not.
TEST(ShippedTemplatesPageCheck, AMisplacedEndTagIsAnErrorAndHtml5ElementsAreNot)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Puts the body into a page that is complete and valid otherwise, so a complaint can only come
    // from the body under test.
    const auto check = [&](const char *name, const QByteArray &body) {
        QFile page(folder.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>t</title></head><body>" + body
                   + "</body></html>\n");
        // Writes out what is still buffered; CheckPage opens the file again by its name.
        page.close();
        return CheckPage(page.fileName());
    };
    EXPECT_TRUE(check("gut.html", "<header><nav><a href=\"x.html\">x</a></nav></header><main><figure><img src=\"a.jpg\" alt=\"\">"
                                  "<figcaption>a</figcaption></figure></main>").Errors.isEmpty());
    // The end tag closes a div that was not opened, an error other than an unknown tag, so it is
    // not let through.
    EXPECT_FALSE(check("falsch.html", "<main><p>offen</div></main>").Errors.isEmpty());
    const ZPageCheck links = check("links.html", "<a href=\"b%C3%BCcher/x.html#oben\">x</a><img src=\"bild.jpg\"><a href=\"https://example.org/\">w</a>");
    EXPECT_EQ(links.Images, QStringList{QStringLiteral("bild.jpg")});
    // value() gives an empty string if the link was not found, so the test fails here and does not
    // run past the end of the list.
    EXPECT_EQ(LocalTarget(QStringLiteral("/s"), links.Links.value(0)), QStringLiteral("/s/bücher/x.html"));
    EXPECT_TRUE(LocalTarget(QStringLiteral("/s"), links.Links.value(1)).isEmpty());
}

TEST(ShippedTemplatesStart, AnEmptyTemplateFieldStartsTheChoiceAmongTheShippedTemplates)
{
    EXPECT_EQ(ExportTemplateChoiceStart(QString()), ProgramDir + QStringLiteral("templates/export/"));
    EXPECT_EQ(ExportTemplateChoiceStart(QStringLiteral("  ")), ProgramDir + QStringLiteral("templates/export/"));
    // Worked out from the text alone, as the test makes no such folder. The result has no slash at
    // its end, unlike the shipped folder above.
    EXPECT_EQ(ExportTemplateChoiceStart(QStringLiteral("/home/a/vorlagen/seite.html")), QStringLiteral("/home/a/vorlagen"));
}

} // namespace shippedtemplatestest
