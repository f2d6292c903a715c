#include "GalleryTestSupport.h"
#include "OneProcessor.h"

#include "Language.h"
#include "database/DataBase.h"
#include "entities/BildLinks.h"
#include "entities/OrtePersonen.h"
#include "records/Records.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <map>

class GalleryRun : public GalleryCatalogueTest
{
protected:
    // Ten pictures on film 12 and a gallery page "album" of 3 x 3 with index and image
    // stylesheets that shows them.
    void MakeAlbum(const std::function<void(ZDataRecord &)> &fill = {})
    {
        for (int i = 1; i <= 10; ++i)
            FPictures.append(AddPicture(i, QStringLiteral("Bild %1").arg(i), 160, 120));
        WriteListStylesheet(QStringLiteral("index.xsl"));
        WriteListStylesheet(QStringLiteral("image.xsl"));
        FAlbum = AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, {}, 1, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("album"));
            r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
            r.FieldByID(ZGalleryObject::FieldXslImageFile)->SetAsString(QStringLiteral("image.xsl"));
            r.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->SetAsBoolean(true);
            if (fill)
                fill(r);
        });
        AddFilmSource(FAlbum);
    }

    int Run(ZRecordingProgress &progress)
    {
        ZOrvenaGallery gallery(*FDb, FGallery);
        gallery.Run(progress);
        return gallery.RenderedPictures();
    }

    QStringList ExpectedFiles() const
    {
        QStringList files{QStringLiteral("album/index.html"), QStringLiteral("album/index.xml"),
                          QStringLiteral("album/index1.html"), QStringLiteral("album/index1.xml")};
        for (int i = 1; i <= 10; ++i) {
            files.append(QStringLiteral("album/image%1.html").arg(i, 4, 10, QLatin1Char('0')));
            files.append(QStringLiteral("album/image%1.xml").arg(i, 4, 10, QLatin1Char('0')));
        }
        for (const QString &key : FPictures) {
            files.append(QStringLiteral("res/images/%1.jpg").arg(key.toLower()));
            files.append(QStringLiteral("res/thumbs/%1.jpg").arg(key.toLower()));
        }
        files.sort();
        return files;
    }

    // A person of that name assigned to the picture; the assignment row's key.
    QString AddPerson(const QString &picture, const QString &name)
    {
        const QString key = AddCaptionedRow(*FDb, columndata::tPersonen, name);
        return AddCaptionedRow(*FDb, columndata::tBildpersonen, name, [&](ZDataRecord &r) {
            r.FieldByID(ZBildPerson::FieldBild)->LoadStorageText(picture);
            r.FieldByID(ZBildPerson::FieldPerson)->LoadStorageText(key);
        });
    }

    QStringList FPictures;
    QString FAlbum;
};

TEST_F(GalleryRun, TenPicturesOnThreeByThreeGiveTwoIndexPagesWithTwoFillers)
{
    MakeAlbum();
    ZRecordingProgress progress;
    EXPECT_EQ(Run(progress), 10);
    EXPECT_EQ(OutputFiles(), ExpectedFiles());

    const ZXmlDocumentPtr first(ParseXmlFile(FOut + QStringLiteral("album/index.xml")));
    const ZXmlDocumentPtr second(ParseXmlFile(FOut + QStringLiteral("album/index1.xml")));
    ASSERT_TRUE(first && second);
    const auto count = [](ZXmlDocument document, bool fillers) {
        int n = 0;
        for (ZXmlNode item = FindChildElement(FindChildElement(GetRootElement(document), "images"), "item"); item;
             item = FindNextElement(item, "item"))
            n += (FindChildElement(item, "fillonly") != nullptr) == fillers ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(first.get(), false), 9);
    EXPECT_EQ(count(first.get(), true), 0);
    EXPECT_EQ(count(second.get(), false), 1);
    EXPECT_EQ(count(second.get(), true), 2);
    EXPECT_EQ(GetNodeText(FindChildElement(FindChildElement(GetRootElement(second.get()), "page"), "prior")), QByteArray("index.html"));

    const QByteArray page = ReadAll(FOut + QStringLiteral("album/index1.html"));
    EXPECT_EQ(page.count("class=\"fill\""), 2) << page.constData();
    EXPECT_TRUE(page.contains("<p class=\"per-line\">3</p>"));
    // Thumbnails fit the 100 x 100 box with the aspect kept.
    const ZImageInfo thumb = ReadJpegInfo(FOut + QStringLiteral("res/thumbs/%1.jpg").arg(FPictures.first().toLower()));
    EXPECT_EQ(thumb.Width, 100);
    EXPECT_EQ(thumb.Height, 75);
    EXPECT_TRUE(ReadAll(FOut + QStringLiteral("album/index.html")).contains("width=\"100\""));
    // With ORVENA_SCREENSHOT_DIR set the output goes there as gallery-out, to be looked at.
    const QString shots = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(CopyFolderInto(FOut, QDir(shots).filePath(QStringLiteral("gallery-out"))));
    }
}

TEST_F(GalleryRun, ASecondRunRendersNoPictureAndForcingRendersAgain)
{
    MakeAlbum();
    ZRecordingProgress progress;
    ASSERT_EQ(Run(progress), 10);
    EXPECT_EQ(Run(progress), 0);
    EXPECT_EQ(OutputFiles(), ExpectedFiles());
    // Sizes come from the files that are there.
    EXPECT_TRUE(ReadAll(FOut + QStringLiteral("album/index.html")).contains("width=\"100\""));
    ZOrvenaGallery forced(*FDb, FGallery);
    forced.ForceThumbnails = true;
    forced.Run(progress);
    EXPECT_EQ(forced.RenderedPictures(), 10);
}

TEST_F(GalleryRun, ImagePagesCarryTheDataOfTheirOwnPictureAndNeighbours)
{
    MakeAlbum();
    ZRecordingProgress progress;
    Run(progress);
    const ZXmlDocumentPtr page(ParseXmlFile(FOut + QStringLiteral("album/image0005.xml")));
    ASSERT_NE(page, nullptr);
    ZXmlNode images = FindChildElement(GetRootElement(page.get()), "images");
    ASSERT_NE(images, nullptr);
    for (const auto &[element, caption] : {std::pair{"first", "Bild 1"}, std::pair{"prior", "Bild 4"}, std::pair{"this", "Bild 5"},
                                           std::pair{"next", "Bild 6"}, std::pair{"last", "Bild 10"}}) {
        SCOPED_TRACE(element);
        ZXmlNode neighbour = FindChildElement(images, element);
        ASSERT_NE(neighbour, nullptr);
        ZXmlNode data = FindChildElement(neighbour, "data");
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(GetNodeText(FindChildElement(data, "caption")), QByteArray(caption));
        EXPECT_NE(FindChildElement(data, "bildwoerter"), nullptr);
    }
    // The index pages show the same pictures' data once more.
    const ZXmlDocumentPtr index(ParseXmlFile(FOut + QStringLiteral("album/index1.xml")));
    ASSERT_NE(index, nullptr);
    ZXmlNode item = FindChildElement(FindChildElement(GetRootElement(index.get()), "images"), "item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(GetNodeText(FindChildElement(FindChildElement(item, "data"), "caption")), QByteArray("Bild 10"));
}

TEST_F(GalleryRun, PicturesAreFittedFromTheirClippingAndTurn)
{
    // Red left half, blue right half, 1600 x 1200.
    struct FitCase
    {
        const char *name;
        int rotation;
        ZRect clipping; // no area: none
        int imageWidth, imageHeight, thumbWidth, thumbHeight;
        bool blueOnly;
    };
    const FitCase cases[] = {
        {"plain", 0, {}, 640, 480, 100, 75, false},
        {"turned a quarter", 1, {}, 360, 480, 75, 100, false},
        {"right half clipped", 0, {801, 1, 1600, 1200}, 320, 480, 67, 100, true},
    };
    WriteListStylesheet(QStringLiteral("index.xsl"));
    FAlbum = AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, {}, 1, [&](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("album"));
        r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
    });
    AddFilmSource(FAlbum);
    int position = 0;
    for (const FitCase &c : cases)
        FPictures.append(AddPicture(++position, QString::fromLatin1(c.name), 1600, 1200, [&](ZDataRecord &r) {
            r.FieldByID(ZBild::FieldRotation)->SetAsInteger(c.rotation);
            if (c.clipping.Right > 0)
                r.FieldByID(ZBild::FieldClipping)->SetAsRect(c.clipping);
        }));
    ZRecordingProgress progress;
    EXPECT_EQ(Run(progress), 3);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const FitCase &c = cases[i];
        SCOPED_TRACE(c.name);
        const QString name = FPictures[qsizetype(i)].toLower() + QStringLiteral(".jpg");
        ZBitmap image;
        LoadJpegFile(FOut + QStringLiteral("res/images/") + name, image);
        EXPECT_EQ(image.Width(), c.imageWidth);
        EXPECT_EQ(image.Height(), c.imageHeight);
        const ZImageInfo thumb = ReadJpegInfo(FOut + QStringLiteral("res/thumbs/") + name);
        EXPECT_NEAR(thumb.Width, c.thumbWidth, 1);
        EXPECT_NEAR(thumb.Height, c.thumbHeight, 1);
        if (c.rotation == 0) {
            // The left of the picture: red, or blue where the clipping took the right half.
            const QRgb left = image.Pixel(image.Width() / 8, image.Height() / 2);
            EXPECT_EQ(qRed(left) > 200, !c.blueOnly);
            EXPECT_EQ(qBlue(left) > 200, c.blueOnly);
        } else {
            // Turned, the two halves lie above each other.
            const QRgb top = image.Pixel(image.Width() / 2, image.Height() / 8);
            const QRgb bottom = image.Pixel(image.Width() / 2, image.Height() * 7 / 8);
            EXPECT_NE(qRed(top) > 200, qRed(bottom) > 200);
        }
    }
}

TEST_F(GalleryRun, AMissingOriginalGetsThePlaceholderAndTheOthersTheirPictures)
{
    MakeAlbum();
    // Picture 4 has no file; picture 5's file is no JPEG, found only when it is decoded.
    QFile::remove(FFiles.filePath(QStringLiteral("src/IMG_0004.JPG")));
    QFile broken(FFiles.filePath(QStringLiteral("src/IMG_0005.JPG")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();
    ZRecordingProgress progress;
    EXPECT_EQ(Run(progress), 10);
    EXPECT_EQ(OutputFiles(), ExpectedFiles());
    for (int i = 0; i < FPictures.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const bool missing = i == 3 || i == 4;
        const ZImageInfo image = ReadJpegInfo(FOut + QStringLiteral("res/images/%1.jpg").arg(FPictures[i].toLower()));
        // The placeholder is 600 x 400 and fits the 640 x 480 box as it is.
        EXPECT_EQ(image.Width, missing ? 600 : 160);
        EXPECT_EQ(image.Height, missing ? 400 : 120);
    }
}

TEST_F(GalleryRun, ACancelDuringThePicturesLeavesTheFilesOfTheLoggedPicturesOnly)
{
    MakeAlbum();
    const QRegularExpression pictureLine(QStringLiteral("^Bild \\S+ Bild \\d+$"));
    for (const int after : {11, 13, 16}) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(QDir(FOut).removeRecursively());
        ZRecordingProgress progress;
        progress.CancelAfterLines = after;
        ZOrvenaGallery gallery(*FDb, FGallery);
        EXPECT_THROW(gallery.Run(progress), EGalleryError);
        const qsizetype logged = progress.Lines.filter(pictureLine).size();
        EXPECT_GT(logged, 0);
        EXPECT_LT(logged, 10);
        EXPECT_EQ(QDir(FOut + QStringLiteral("res/images")).entryList(QDir::Files).size(), logged);
        EXPECT_EQ(QDir(FOut + QStringLiteral("res/thumbs")).entryList(QDir::Files).size(), logged);
    }
}

TEST_F(GalleryRun, CancelStopsWithItsTextAndLeavesNoHalfWrittenFile)
{
    MakeAlbum();
    for (const int after : {3, 12, 25}) {
        SCOPED_TRACE(after);
        ZRecordingProgress progress;
        progress.CancelAfterLines = after;
        ZOrvenaGallery gallery(*FDb, FGallery);
        try {
            gallery.Run(progress);
            FAIL() << "not cancelled";
        } catch (const EGalleryError &error) {
            EXPECT_EQ(error.Message(), GetLangText(8903));
        }
        for (const QString &file : OutputFiles())
            EXPECT_FALSE(file.endsWith(QStringLiteral(".part"))) << file.toStdString();
        for (const QString &file : OutputFiles()) {
            if (file.endsWith(QStringLiteral(".xml"))) {
                EXPECT_NE(ZXmlDocumentPtr(ParseXmlFile(FOut + file)), nullptr) << file.toStdString();
            }
        }
    }
}

TEST_F(GalleryRun, FolderNamesThatLeaveTheirFolderAreRefused)
{
    for (const char *name : {"..", "../outside", "a/b", "a\\b", "c:x"}) {
        SCOPED_TRACE(name);
        const QString object = AddObject(QStringLiteral("Böse"), ZGalleryObject::KindFolder, {}, 1,
                                         [&](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QString::fromLatin1(name)); });
        ZRecordingProgress progress;
        ZOrvenaGallery gallery(*FDb, FGallery);
        EXPECT_THROW(gallery.Run(progress), EDatabaseError);
        EXPECT_FALSE(QFileInfo::exists(FFiles.filePath(QStringLiteral("outside"))));
        EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("a")));
        FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(object)->DeleteRecord();
    }
}

namespace GalleryRunTest {

// Every file and folder below the folder, relative, sorted, leaving out what lies below skip.
QStringList EverythingBelow(const QString &folder, const QString &skip)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(skip))
            found.append(path.mid(folder.size()));
    }
    found.sort();
    return found;
}

} // namespace GalleryRunTest

// A name from the catalogue that would take a path out of the output folder: before the run
// writes anything, for gallery pages, XSL pages and every other kind alike. Without the check
// an extension of path parts wrote an index page beside the output folder, and its temporary
// ".part" file stayed there when the rename failed.
TEST_F(GalleryRun, NamesThatWouldLeaveTheOutputFolderRefuseTheRunAndWriteNothing)
{
    using GalleryRunTest::EverythingBelow;
    // Four levels deep, so three steps up still land in the test's own folder.
    const QString out = FFiles.filePath(QStringLiteral("one/two/three/out")) + QLatin1Char('/');
    SetGalleryColumn("outputfolder", [&](ZField &f) { f.SetAsString(out); });
    for (int i = 1; i <= 2; ++i)
        FPictures.append(AddPicture(i, QStringLiteral("Bild %1").arg(i), 160, 120));
    WriteListStylesheet(QStringLiteral("index.xsl"));
    WriteListStylesheet(QStringLiteral("image.xsl"));
    WriteSource(QStringLiteral("about.htm"), "<p>about</p>");
    WriteSource(QStringLiteral("logo.png"), "png");

    enum Where { Gallery, Page, XslPage, HtmlPage, Folder, Resource };
    struct NameCase
    {
        const char *name;
        Where where;
        const char *column;
        QString value;
    };
    // Within the columns' widths (extension 10, directory 30, file name 50 characters).
    const NameCase cases[] = {
        {"gallery's extension climbing out", Gallery, "fileextension", QStringLiteral("/../../x")},
        {"gallery's extension behind a name", Gallery, "fileextension", QStringLiteral("h/../../x")},
        {"gallery's extension with backslashes", Gallery, "fileextension", QStringLiteral("h\\..\\..\\x")},
        {"gallery's extension an absolute path", Gallery, "fileextension", QStringLiteral("/tmp/x")},
        {"gallery's extension two dots", Gallery, "fileextension", QStringLiteral("..")},
        {"gallery's extension one dot", Gallery, "fileextension", QStringLiteral(".")},
        {"page's extension climbing out", Page, "fileextension", QStringLiteral("/../../x")},
        {"page's directory two dots", Page, "directory", QStringLiteral("..")},
        {"page's directory climbing out", Page, "directory", QStringLiteral("../../x")},
        {"page's directory two parts", Page, "directory", QStringLiteral("a/b")},
        {"page's directory absolute", Page, "directory", QStringLiteral("/tmp/x")},
        {"page's directory empty", Page, "directory", QString()},
        {"page's directory one dot", Page, "directory", QStringLiteral(".")},
        {"page's stylesheet outside the source folder", Page, "xslindexfile", QStringLiteral("../xsl/index.xsl")},
        {"XSL page's extension climbing out", XslPage, "fileextension", QStringLiteral("/../../x")},
        {"XSL page's file name climbing out", XslPage, "filename", QStringLiteral("../../x")},
        {"XSL page's file name absolute", XslPage, "filename", QStringLiteral("/tmp/x")},
        {"XSL page's file name empty", XslPage, "filename", QString()},
        {"XSL page's file name two dots", XslPage, "filename", QStringLiteral("..")},
        {"HTML page's file name climbing out", HtmlPage, "filename", QStringLiteral("../../x")},
        {"HTML page's extension climbing out", HtmlPage, "fileextension", QStringLiteral("x/../../x")},
        {"HTML page's source outside the source folder", HtmlPage, "resname", QStringLiteral("../xsl/about.htm")},
        {"folder's directory climbing out", Folder, "directory", QStringLiteral("../../x")},
        {"folder's directory with a backslash", Folder, "directory", QStringLiteral("..\\x")},
        {"folder's directory absolute", Folder, "directory", QStringLiteral("/tmp/x")},
        {"resource outside the source folder", Resource, "resname", QStringLiteral("../xsl/logo.png")},
    };
    // The tree with the case's name put in; the keys of its top-level objects.
    const auto makeTree = [&](const NameCase *c) {
        const auto put = [c](Where where) {
            return [c, where](ZDataRecord &r) {
                if (c && c->where == where)
                    r.Fields().FieldByName(QString::fromLatin1(c->column))->SetAsString(c->value);
            };
        };
        SetGalleryColumn("fileextension", [&](ZField &f) { f.SetAsString(QStringLiteral("html")); });
        if (c && c->where == Gallery)
            SetGalleryColumn(c->column, [&](ZField &f) { f.SetAsString(c->value); });
        QStringList top;
        top.append(AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, {}, 1, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("album"));
            r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
            r.FieldByID(ZGalleryObject::FieldXslImageFile)->SetAsString(QStringLiteral("image.xsl"));
            r.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->SetAsBoolean(true);
            put(Page)(r);
        }));
        AddFilmSource(top.last());
        top.append(AddObject(QStringLiteral("Seite"), ZGalleryObject::KindXslPage, {}, 2, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
            r.FieldByID(ZGalleryObject::FieldFileName)->SetAsString(QStringLiteral("seite"));
            r.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->SetAsBoolean(true);
            put(XslPage)(r);
        }));
        top.append(AddObject(QStringLiteral("Über"), ZGalleryObject::KindHtmlPage, {}, 3, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldResName)->SetAsString(QStringLiteral("about.htm"));
            r.FieldByID(ZGalleryObject::FieldFileName)->SetAsString(QStringLiteral("about"));
            put(HtmlPage)(r);
        }));
        top.append(AddObject(QStringLiteral("Ordner"), ZGalleryObject::KindFolder, {}, 4, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("sub"));
            put(Folder)(r);
        }));
        AddObject(QStringLiteral("Logo"), ZGalleryObject::KindResource, top.last(), 1, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldResName)->SetAsString(QStringLiteral("logo.png"));
            put(Resource)(r);
        });
        return top;
    };
    const auto removeTree = [&](const QStringList &top) {
        for (const QString &key : top)
            FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(key)->DeleteRecord();
    };

    // The same tree with sound names writes its pages, so each refusal below is the name's.
    const QString outPath = out.chopped(1);
    ASSERT_TRUE(QDir().mkpath(FFiles.filePath(QStringLiteral("one/two/three"))));
    const QStringList before = EverythingBelow(FFiles.path(), outPath);
    QStringList tree = makeTree(nullptr);
    {
        ZRecordingProgress progress;
        ZOrvenaGallery gallery(*FDb, FGallery);
        ASSERT_NO_THROW(gallery.Run(progress));
    }
    const QStringList written = EverythingBelow(out, QStringLiteral("\n"));
    for (const char *file : {"album/index.html", "album/image0001.html", "seite.html", "about.html", "sub/logo.png"})
        EXPECT_TRUE(written.contains(QString::fromLatin1(file))) << file;
    removeTree(tree);
    ASSERT_TRUE(QDir(out).removeRecursively());

    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        tree = makeTree(&c);
        ZRecordingProgress progress;
        ZOrvenaGallery gallery(*FDb, FGallery);
        try {
            gallery.Run(progress);
            ADD_FAILURE() << "the run was not refused";
        } catch (const std::exception &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), FormatLangText(9860, {c.value}));
        }
        EXPECT_EQ(EverythingBelow(FFiles.path(), outPath), before);
        EXPECT_EQ(EverythingBelow(out, QStringLiteral("\n")), QStringList());
        removeTree(tree);
        QDir(out).removeRecursively();
    }
}

// Captions and titles may hold characters XML 1.0 forbids. Saved raw (UTF-8) or as character
// references (a code page), they made page documents that no parser reads back.
TEST_F(GalleryRun, CharactersXmlForbidsLeaveEveryPageDocumentWellFormedInEachCodePage)
{
    MakeAlbum();
    const QString caption = QStringLiteral("Strand\x01" "bild\x0B") + QChar(0xFFFE) + QStringLiteral(" am Meer") + QChar(0xFFFF);
    FDb->ExecSql(QStringLiteral("update bilder set caption = ? where ukey = ?"), {}, {caption, FPictures[0]});
    SetGalleryColumn("caption", [](ZField &f) { f.SetAsString(QStringLiteral("Urlaub\x02\x1F am Meer")); });
    WriteSource(QStringLiteral("image.xsl"),
                "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                "<xsl:output method=\"html\" encoding=\"UTF-8\"/>"
                "<xsl:template match=\"/\"><p><xsl:value-of select=\"orvena/images/this/data/caption\"/></p></xsl:template>"
                "</xsl:stylesheet>\n");
    for (const char *codePage : {"UTF-8", "WINDOWS-1252", "ISO-8859-1"}) {
        SCOPED_TRACE(codePage);
        SetGalleryColumn("codepage", [&](ZField &f) { f.SetAsString(QString::fromLatin1(codePage)); });
        ASSERT_TRUE(QDir(FOut).removeRecursively());
        ZRecordingProgress progress;
        Run(progress);
        int documents = 0;
        for (const QString &file : OutputFiles()) {
            if (!file.endsWith(QLatin1String(".xml")))
                continue;
            ++documents;
            EXPECT_TRUE(ReadAll(FOut + file).startsWith("<?xml version=\"1.0\" encoding=\"" + QByteArray(codePage) + "\"?>"))
                << file.toStdString();
            EXPECT_NE(ZXmlDocumentPtr(ParseXmlFile(FOut + file)), nullptr) << file.toStdString() << ": " << GetXmlLastError().constData();
        }
        EXPECT_EQ(documents, 12);
        const ZXmlDocumentPtr page(ParseXmlFile(FOut + QStringLiteral("album/image0001.xml")));
        ASSERT_NE(page, nullptr);
        ZXmlNode shown = FindChildElement(FindChildElement(FindChildElement(GetRootElement(page.get()), "images"), "this"), "data");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(QString::fromUtf8(GetNodeText(FindChildElement(shown, "caption"))), QStringLiteral("Strandbild am Meer"));
        EXPECT_EQ(QString::fromUtf8(GetNodeText(FindChildElement(FindChildElement(GetRootElement(page.get()), "gallery"), "title"))),
                  QStringLiteral("Urlaub am Meer"));
        EXPECT_TRUE(ReadAll(FOut + QStringLiteral("album/image0001.html")).contains("<p>Strandbild am Meer</p>"));
        EXPECT_TRUE(ReadAll(FOut + QStringLiteral("album/index.html")).contains("<title>Urlaub am Meer</title>"));
    }
}

TEST_F(GalleryRun, ZeroLinesOrPicturesPerLineCountAsOne)
{
    MakeAlbum([](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldLinesPerPage)->SetAsInteger(0);
        r.FieldByID(ZGalleryObject::FieldImagesPerLine)->SetAsInteger(0);
        r.FieldByID(ZGalleryObject::FieldXslImageFile)->SetAsString(QString());
    });
    ZRecordingProgress progress;
    Run(progress);
    EXPECT_TRUE(QFileInfo::exists(FOut + QStringLiteral("album/index9.html")));
    EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("album/index10.html")));
    EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("album/image0001.html")));
}

TEST_F(GalleryRun, EmptyIndexXslPageResourcesAndPicturesInFolders)
{
    SetGalleryColumn("imagesinfolders", [](ZField &f) { f.SetAsBoolean(true); });
    for (int i = 1; i <= 2; ++i)
        FPictures.append(AddPicture(i, QStringLiteral("Bild %1").arg(i), 160, 120));
    WriteListStylesheet(QStringLiteral("index.xsl"));
    WriteSource(QStringLiteral("logo.png"), "png");
    WriteSource(QStringLiteral("about.htm"), "<p>about</p>");
    const QString base = AddObject(QStringLiteral("Start"), ZGalleryObject::KindXslFolder, {}, 1, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldIsBaseObject)->SetAsBoolean(true);
        r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
        r.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->SetAsBoolean(true);
    });
    SetGalleryBase(base);
    const QString album = AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, base, 1, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("album"));
        r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
    });
    AddFilmSource(album);
    AddObject(QStringLiteral("Seite"), ZGalleryObject::KindXslPage, base, 2, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
        r.FieldByID(ZGalleryObject::FieldFileName)->SetAsString(QStringLiteral("seite"));
        r.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->SetAsBoolean(true);
    });
    AddObject(QStringLiteral("Logo"), ZGalleryObject::KindResource, base, 3,
              [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldResName)->SetAsString(QStringLiteral("logo.png")); });
    AddObject(QStringLiteral("Fehlt"), ZGalleryObject::KindResource, base, 4,
              [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldResName)->SetAsString(QStringLiteral("missing.png")); });
    AddObject(QStringLiteral("Über"), ZGalleryObject::KindHtmlPage, base, 5, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldResName)->SetAsString(QStringLiteral("about.htm"));
        r.FieldByID(ZGalleryObject::FieldFileName)->SetAsString(QStringLiteral("about"));
    });
    ZRecordingProgress progress;
    EXPECT_EQ(Run(progress), 2);
    EXPECT_EQ(OutputFiles(), QStringList({QStringLiteral("about.html"), QStringLiteral("album/image0001.jpg"),
                                          QStringLiteral("album/image0002.jpg"), QStringLiteral("album/index.html"),
                                          QStringLiteral("album/thumb0001.jpg"), QStringLiteral("album/thumb0002.jpg"),
                                          QStringLiteral("index.html"), QStringLiteral("index.xml"), QStringLiteral("logo.png"),
                                          QStringLiteral("seite.html"), QStringLiteral("seite.xml")}));
    EXPECT_TRUE(progress.Lines.contains(FormatLangText(744, {FSource + QStringLiteral("missing.png")})));

    // The empty index of the base object and the XSL page: gallery and menu only.
    for (const char *file : {"index.xml", "seite.xml"}) {
        SCOPED_TRACE(file);
        const ZXmlDocumentPtr document(ParseXmlFile(FOut + QString::fromLatin1(file)));
        ASSERT_NE(document, nullptr);
        QStringList children;
        for (ZXmlNode child = FirstChildElement(GetRootElement(document.get())); child; child = NextElement(child))
            children.append(QString::fromUtf8(GetNodeName(child)));
        EXPECT_EQ(children, QStringList({QStringLiteral("gallery"), QStringLiteral("menu")}));
        QString menu = DescribeXml(FindChildElement(GetRootElement(document.get()), "menu"));
        menu.replace(FOut, QStringLiteral("O/"));
        const bool page = QByteArray(file) == "seite.xml";
        EXPECT_EQ(menu, QStringLiteral("menu\n  home\n    source: index.html\n"
                                       "  item\n    level: 0\n    title: Album\n    source: album/index.html\n    path: O/album/\n"
                                       "  item\n    level: 0\n%1    title: Seite\n    source: seite.html\n    path: O/\n"
                                       "  item\n    level: 0\n    title: Über\n    source: about.html\n    path: O/")
                            .arg(page ? QStringLiteral("    active: 1\n") : QString()));
    }
    const QByteArray albumPage = ReadAll(FOut + QStringLiteral("album/index.html"));
    EXPECT_TRUE(albumPage.contains("src=\"thumb0002.jpg\"")) << albumPage.constData();
    EXPECT_TRUE(albumPage.contains("href=\"image0001.jpg\"")) << albumPage.constData();
}

namespace {

// Every element below the node as "name: text" lines, nothing left out.
void DescribeAll(ZXmlNode node, int depth, QStringList &lines)
{
    ZXmlNode child = FirstChildElement(node);
    lines.append(QString(depth * 2, QLatin1Char(' ')) + QString::fromUtf8(GetNodeName(node)) +
                 (child ? QString() : QStringLiteral(": ") + QString::fromUtf8(GetNodeText(node))));
    for (; child; child = NextElement(child))
        DescribeAll(child, depth + 1, lines);
}

QString DescribeAll(ZXmlNode node)
{
    QStringList lines;
    DescribeAll(node, 0, lines);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST_F(GalleryRun, PictureDataIsThePicturesOwnXmlWithItsReferencesAndAssignments)
{
    MakeAlbum();
    // Pictures 1 and 2 share a country and a city that refers to it again; picture 1 has two
    // persons and picture 2 one, so rows read for one picture must not show on the other.
    const QString country = AddCaptionedRow(*FDb, columndata::tLaender, QStringLiteral("Dänemark"));
    const QString city = AddCaptionedRow(*FDb, columndata::tStaedte, QStringLiteral("Ribe"), [&](ZDataRecord &r) {
        r.FieldByID(ZStadt::FieldLand)->LoadStorageText(country);
    });
    for (int i = 0; i < 2; ++i)
        FDb->ExecSql(QStringLiteral("update bilder set land = ?, stadt = ? where ukey = ?"), {}, {country, city, FPictures[i]});
    AddPerson(FPictures[0], QStringLiteral("Anna"));
    AddPerson(FPictures[0], QStringLiteral("Bent"));
    AddPerson(FPictures[1], QStringLiteral("Carl"));

    ZRecordingProgress progress;
    Run(progress);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<ZDataRecord> picture = FDb->GetTable(kPictureTable)->FindByUkey(FPictures[i]);
        const ZXmlDocumentPtr expected(NewXmlDocument());
        ZXmlNode data = NewDocElement(expected.get(), "data");
        SetRootElement(expected.get(), data);
        picture->WriteXml(data, true);
        const QString text = DescribeAll(data);
        ASSERT_TRUE(text.contains(QStringLiteral("bildpersonen\n    item")) == (i < 2));
        ASSERT_EQ(text.contains(QStringLiteral("caption: Dänemark")), i < 2);
        const ZXmlDocumentPtr page(ParseXmlFile(FOut + QStringLiteral("album/image%1.xml").arg(i + 1, 4, 10, QLatin1Char('0'))));
        ASSERT_NE(page, nullptr);
        ZXmlNode shown = FindChildElement(FindChildElement(FindChildElement(GetRootElement(page.get()), "images"), "this"), "data");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(DescribeAll(shown), text);
    }
}

// Pictures lend their data to one page after another: every saved document, written after the
// pages before it were transformed, must still hold the whole data of each picture it shows, also
// when the image stylesheet strips blank text from the documents it reads (from its own documents
// it does, before they are saved, but never from the index pages'). Picture 5's caption is blank;
// it shows on index page 1 and on image pages 4 (next), 5 (this) and 6 (prior).
TEST_F(GalleryRun, EverySavedPageDocumentHoldsTheWholeDataOfItsPictures)
{
    MakeAlbum();
    FDb->ExecSql(QStringLiteral("update bilder set caption = ? where ukey = ?"), {}, {QStringLiteral("   "), FPictures[4]});
    std::map<QByteArray, QString> expected; // by caption
    for (const QString &key : FPictures) {
        std::unique_ptr<ZDataRecord> picture = FDb->GetTable(kPictureTable)->FindByUkey(key);
        const ZXmlDocumentPtr holder(NewXmlDocument());
        ZXmlNode data = NewDocElement(holder.get(), "data");
        SetRootElement(holder.get(), data);
        picture->WriteXml(data, true);
        expected[GetNodeText(FindChildElement(data, "caption"))] = DescribeAll(data);
    }
    ASSERT_EQ(expected.size(), size_t(10));
    for (const QByteArray &strip : {QByteArray(), QByteArray("<xsl:strip-space elements=\"*\"/>")}) {
        std::map<QString, int> blankCaptions{{QStringLiteral("index.xml"), 1}};
        if (strip.isEmpty())
            for (const char *page : {"image0004.xml", "image0005.xml", "image0006.xml"})
                blankCaptions[QString::fromLatin1(page)] = 1;
        SCOPED_TRACE(strip.constData());
        WriteSource(QStringLiteral("image.xsl"),
                    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">" + strip +
                        "<xsl:template match=\"/\"><p><xsl:value-of select=\"orvena/images/this/data/caption\"/></p></xsl:template>"
                        "</xsl:stylesheet>\n");
        ASSERT_TRUE(QDir(FOut).removeRecursively());
        ZRecordingProgress progress;
        Run(progress);
        int documents = 0;
        for (const QString &file : OutputFiles()) {
            if (!file.endsWith(QLatin1String(".xml")))
                continue;
            SCOPED_TRACE(file.toStdString());
            ++documents;
            const QString name = QFileInfo(file).fileName();
            const auto blank = blankCaptions.find(name);
            EXPECT_EQ(ReadAll(FOut + file).count("<caption>   </caption>"), blank == blankCaptions.end() ? 0 : blank->second);
            const ZXmlDocumentPtr page(ParseXmlFile(FOut + file));
            ASSERT_NE(page, nullptr);
            int shown = 0;
            for (ZXmlNode part = FirstChildElement(FindChildElement(GetRootElement(page.get()), "images")); part; part = NextElement(part))
                if (ZXmlNode data = FindChildElement(part, "data")) {
                    ++shown;
                    const auto picture = expected.find(GetNodeText(FindChildElement(data, "caption")));
                    ASSERT_NE(picture, expected.end());
                    EXPECT_EQ(DescribeAll(data), picture->second);
                }
            // Index pages 1 and 2, image pages 1 and 10 with their two neighbours, the others with four.
            const int wanted = name == QLatin1String("index.xml") ? 9 : name == QLatin1String("index1.xml") ? 1
                               : (name == QLatin1String("image0001.xml") || name == QLatin1String("image0010.xml")) ? 3 : 5;
            EXPECT_EQ(shown, wanted);
        }
        EXPECT_EQ(documents, 12);
    }
}

TEST_F(GalleryRun, AReadCacheReadsEachRowOnceAndHandsOutCopies)
{
    MakeAlbum();
    const QString anna = AddPerson(FPictures[0], QStringLiteral("Anna"));
    AddPerson(FPictures[0], QStringLiteral("Bent"));
    AddPerson(FPictures[1], QStringLiteral("Carl"));
    const auto captions = [](const std::vector<std::unique_ptr<ZDataRecord>> &rows) {
        QStringList texts;
        for (const auto &row : rows)
            texts.append(row->FieldByID(FieldIdCaption)->AsString());
        texts.sort();
        return texts;
    };
    const QString ukey = QStringLiteral("ukey");
    {
        ZReadCache cache(*FDb);
        std::vector<std::unique_ptr<ZDataRecord>> film = FDb->CachedRowsByKey(kFilmTable, ukey, FFilm);
        ASSERT_EQ(film.size(), 1u);
        EXPECT_EQ(film.front()->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Film 12"));
        // A copy changed by its caller leaves the cached row as read.
        film.front()->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("changed"));
        FDb->PrefetchRowsByKey(columndata::tBildpersonen, QStringLiteral("bild"), {FPictures[0], FPictures[1], FPictures[2]});
        // Rows changed behind the cache's back after they were read are not read again.
        FDb->ExecSql(QStringLiteral("update filme set caption = ? where ukey = ?"), {}, {QStringLiteral("Film 13"), FFilm});
        FDb->ExecSql(QStringLiteral("delete from bildpersonen where ukey = ?"), {}, {anna});
        EXPECT_EQ(captions(FDb->CachedRowsByKey(kFilmTable, ukey, FFilm)), QStringList{QStringLiteral("Film 12")});
        EXPECT_EQ(captions(FDb->CachedRowsByKey(columndata::tBildpersonen, QStringLiteral("bild"), FPictures[0])),
                  (QStringList{QStringLiteral("Anna"), QStringLiteral("Bent")}));
        EXPECT_EQ(captions(FDb->CachedRowsByKey(columndata::tBildpersonen, QStringLiteral("bild"), FPictures[1])),
                  QStringList{QStringLiteral("Carl")});
        EXPECT_TRUE(FDb->CachedRowsByKey(columndata::tBildpersonen, QStringLiteral("bild"), FPictures[2]).empty());
    }
    // Closed, the cache is gone and the rows are read as they are now.
    EXPECT_EQ(captions(FDb->CachedRowsByKey(kFilmTable, ukey, FFilm)), QStringList{QStringLiteral("Film 13")});
    EXPECT_EQ(captions(FDb->CachedRowsByKey(columndata::tBildpersonen, QStringLiteral("bild"), FPictures[0])),
              QStringList{QStringLiteral("Bent")});
}

// The workers rendering ahead follow the processors the run may use, not the machine's count:
// pinned to one processor, one worker, and never more than eight.
TEST(GalleryRenderWorkers, FollowTheAffinityMask)
{
    EXPECT_EQ(ZOrvenaGallery::RenderWorkers(), std::min(8, AffinityProcessors()));
    EXPECT_EQ(OnOneProcessor([] { return ZOrvenaGallery::RenderWorkers(); }), 1);
}
