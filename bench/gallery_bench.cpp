// The gallery generator on a generated catalogue:
//   gallery_bench --gencat PATH [--pictures N] [--keep DIR]
// Ten films of N / 10 pictures (2,000 in all by default), each picture pointing at a generated
// 1600 x 1200 JPEG of its own. The gallery has a base page and ten gallery pages of 3 x 3, one
// per film, with index and image stylesheets, its XML page documents saved, and a variable of
// its own. The first run renders every picture and thumbnail into the shared store and writes
// every page; the second run over the same output renders no picture again and writes the pages
// alone. Both timed runs have the run option "XML-Datei nicht speichern" on: the floor reads the
// page documents from files and writes none, so our side builds them in memory and writes none
// either. One untimed run with the option off saves them for the floor beforehand.
// The floors, in the same run: for the pages the same prepared stylesheets applied through
// libxslt, as xsltproc applies them, to the page documents the untimed run saved (parsed,
// transformed, saved); for the pictures a bare loop with the same libraries (libjpeg-turbo's
// scaled decode to the smallest size not below the image, linear resampling to image and
// thumbnail, the encodes at the same quality, plain writes) on as many worker threads as the run
// renders ahead on (one per processor the process may use). The sides run in turn for five
// rounds; the untimed run's output must hold every page and page document, each round checks the
// output's file list, the sizes of every picture and thumbnail, and that every page the floor
// made is the run's page byte for byte, and that a sample of the run's pictures and thumbnails
// shows the floor's pixels and the floor's their originals'. Each run takes its turn beside its
// floor: the first run and the picture floor, then the second and the page floor. The first run is
// set against pictures plus pages, the second against pages, each the median of the rounds'
// ratios; the last line is the worse: "ratio=<ours / floor>".
#include "BenchMain.h"
#include "BenchPictures.h"
#include "BenchTiming.h"
#include "GloVar.h"
#include "Language.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "entities/Galerie.h"
#include "gallery/OrvenaGallery.h"
#include "imaging/Codecs.h"
#include "imaging/Resample.h"
#include "records/TableNumbers.h"
#include "xmlWrapper.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace columndata;

namespace {

constexpr int kGalleryPages = 10;
constexpr int kSourceWidth = 1600;
constexpr int kSourceHeight = 1200;
constexpr int kImageWidth = 640;
constexpr int kImageHeight = 480;
constexpr int kThumbBox = 100;
constexpr int kQuality = 80;
constexpr int kPerLine = 3;
constexpr int kLines = 3;
// Five rounds; at the default 2,000 pictures a round takes about a minute on one busy processor
// (two runs and the floors, the first run and the picture floor each decoding every picture), so
// the bench stays well under ten minutes.
constexpr int kRounds = 5;

[[noreturn]] void Fail(const std::string &message)
{
    throw std::runtime_error(message);
}

// An index page: menu, navigation, the pictures in lines of $imagesPerLine with the fillers.
const char kIndexXsl[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8" doctype-public="-//W3C//DTD HTML 4.01//EN"/>
<xsl:template match="/">
<html><head><title><xsl:value-of select="orvena/gallery/title"/></title></head>
<body>
<xsl:call-template name="menu"/>
<xsl:for-each select="orvena/page">
<p class="nav">Seite <xsl:value-of select="page"/> von <xsl:value-of select="pages"/>
<xsl:if test="first"> <a href="{first}">Anfang</a></xsl:if>
<xsl:if test="prior"> <a href="{prior}">Zurück</a></xsl:if>
<xsl:if test="next"> <a href="{next}">Weiter</a></xsl:if>
<xsl:if test="last"> <a href="{last}">Ende</a></xsl:if></p>
</xsl:for-each>
<table>
<xsl:for-each select="orvena/images/item[position() mod $imagesPerLine = 1]">
<tr><xsl:for-each select=". | following-sibling::item[position() &lt; $imagesPerLine]">
<xsl:choose>
<xsl:when test="fillonly"><td class="fill"/></xsl:when>
<xsl:otherwise><td><a href="{image/source}"><img src="{thumb/source}" width="{thumb/width}" height="{thumb/height}" alt="{data/caption}"/></a>
<br/><xsl:value-of select="data/caption"/> (<xsl:value-of select="data/film/caption"/>, <xsl:value-of select="data/filmpos"/>)</td></xsl:otherwise>
</xsl:choose></xsl:for-each></tr>
</xsl:for-each>
</table>
<p class="foot"><xsl:value-of select="$copyright"/></p>
</body></html>
</xsl:template>
<xsl:template name="menu">
<ul class="menu">
<xsl:for-each select="orvena/menu/home"><li><a href="{source}">Start</a></li></xsl:for-each>
<xsl:for-each select="orvena/menu/item"><li class="level{level}">
<xsl:if test="active"><xsl:attribute name="id">active</xsl:attribute></xsl:if>
<a href="{source}"><xsl:value-of select="title"/></a></li></xsl:for-each>
</ul>
</xsl:template>
</xsl:stylesheet>
)";

// An image page: menu, neighbours, the picture with its caption, text lines, film, camera and people.
const char kImageXsl[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8" doctype-public="-//W3C//DTD HTML 4.01//EN"/>
<xsl:template match="/">
<xsl:variable name="this" select="orvena/images/this"/>
<html><head><title><xsl:value-of select="$this/data/caption"/> - <xsl:value-of select="orvena/gallery/title"/></title></head>
<body>
<ul class="menu">
<xsl:for-each select="orvena/menu/home"><li><a href="{source}">Start</a></li></xsl:for-each>
<xsl:for-each select="orvena/menu/item"><li class="level{level}"><a href="{source}"><xsl:value-of select="title"/></a></li></xsl:for-each>
</ul>
<p class="nav">Bild <xsl:value-of select="orvena/images/image"/> von <xsl:value-of select="orvena/images/images"/>
<xsl:for-each select="orvena/page"> - <a href="{this}">Übersicht</a></xsl:for-each>
<xsl:for-each select="orvena/images/first"> <a href="{source}" title="{data/caption}">Anfang</a></xsl:for-each>
<xsl:for-each select="orvena/images/prior"> <a href="{source}" title="{data/caption}">Zurück</a></xsl:for-each>
<xsl:for-each select="orvena/images/next"> <a href="{source}" title="{data/caption}">Weiter</a></xsl:for-each>
<xsl:for-each select="orvena/images/last"> <a href="{source}" title="{data/caption}">Ende</a></xsl:for-each></p>
<img src="{$this/image/source}" width="{$this/image/width}" height="{$this/image/height}" alt="{$this/data/caption}"/>
<h1><xsl:value-of select="$this/data/caption"/></h1>
<xsl:for-each select="$this/data/langtext/line"><p><xsl:value-of select="."/></p></xsl:for-each>
<table class="facts">
<tr><td>Film</td><td><xsl:value-of select="$this/data/film/caption"/> / <xsl:value-of select="$this/data/filmpos"/></td></tr>
<tr><td>Datum</td><td><xsl:value-of select="$this/data/makedate"/> <xsl:value-of select="$this/data/maketime"/></td></tr>
<tr><td>Kamera</td><td><xsl:value-of select="$this/data/kamera/caption"/></td></tr>
<tr><td>Objektiv</td><td><xsl:value-of select="$this/data/objektiv/caption"/></td></tr>
<tr><td>Blende</td><td><xsl:value-of select="$this/data/blende"/></td></tr>
<tr><td>Personen</td><td><xsl:for-each select="$this/data/bildpersonen/item"><xsl:value-of select="person"/><xsl:text> </xsl:text></xsl:for-each></td></tr>
<tr><td>Stichwörter</td><td><xsl:for-each select="$this/data/bildwoerter/item"><xsl:value-of select="wort"/><xsl:text> </xsl:text></xsl:for-each></td></tr>
</table>
<p class="foot"><xsl:value-of select="$copyright"/></p>
</body></html>
</xsl:template>
</xsl:stylesheet>
)";

class ZQuietProgress : public ZGalleryProgress
{
public:
    void AddLog(const QString &) override { ++Lines; }
    bool Cancelled() const override { return false; }
    void SetCounter(Counter, int, int) override {}
    void StepCounter(Counter) override {}
    int Lines = 0;
};

struct ZBenchGallery
{
    QString Key;
    QString Output; // with a trailing "/"
    QString Source;
    QStringList PageFolders; // "filmNN/" each, in gallery order
    std::vector<QStringList> PicturesOfPage; // picture keys, in the page's order
    std::vector<QString> Originals;          // the generated file of every picture, by picture
    std::vector<QString> Keys;               // the same pictures' keys
    QString IndexXsl;                        // the prepared stylesheets
    QString ImageXsl;
};

void WriteText(const QString &path, const char *text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != qint64(std::strlen(text)))
        Fail("cannot write " + path.toStdString());
}

std::unique_ptr<ZDataRecord> InsertRow(ZDataBase &database, int table, const QString &caption,
                                       const std::function<void(ZDataRecord &)> &fill)
{
    std::unique_ptr<ZDataRecord> row = entrysupport::NewRow(&database, table);
    row->FieldByID(FieldIdCaption)->SetAsString(caption);
    fill(*row);
    row->InsertRecord();
    return row;
}

// The gallery's rows, made once per catalogue.
void MakeGallery(ZDataBase &database, const QString &folder)
{
    const QString output = folder + QStringLiteral("/out/");
    const QString source = folder + QStringLiteral("/xsl/");
    const std::unique_ptr<ZDataRecord> gallery = InsertRow(database, tGalleries, QStringLiteral("Reisen & Ausflüge"), [&](ZDataRecord &r) {
        r.FieldByID(ZGallery::FieldOutputFolder)->SetAsString(output);
        r.FieldByID(ZGallery::FieldSourceFolder)->SetAsString(source);
        r.FieldByID(ZGallery::FieldFileExtension)->SetAsString(QStringLiteral("html"));
    });
    const QString galleryKey = gallery->Ukey();
    InsertRow(database, tGalleryvariables, QStringLiteral("copyright"), [&](ZDataRecord &r) {
        r.FieldByID(ZGalleryVariable::FieldGallery)->LoadStorageText(galleryKey);
        r.FieldByID(ZGalleryVariable::FieldGalOwner)->LoadStorageText(galleryKey);
        r.FieldByID(ZGalleryVariable::FieldBequeath)->SetAsBoolean(true);
        r.FieldByID(ZGalleryVariable::FieldVarName)->SetAsString(QStringLiteral("copyright"));
        r.FieldByID(ZGalleryVariable::FieldVarValue)->SetAsString(QStringLiteral("Alle Bilder (c) Orvena 2026"));
    });
    const auto object = [&](const QString &caption, const QString &parent, int position, const std::function<void(ZDataRecord &)> &fill) {
        return InsertRow(database, tGalleryobjects, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldGallery)->LoadStorageText(galleryKey);
            r.FieldByID(ZGalleryObject::FieldBaseObject)->LoadStorageText(parent);
            r.FieldByID(ZGalleryObject::FieldObjectType)->SetAsInteger(ZGalleryObject::KindXslFolder);
            r.FieldByID(ZGalleryObject::FieldPosition)->SetAsInteger(position);
            r.FieldByID(ZGalleryObject::FieldLinesPerPage)->SetAsInteger(kLines);
            r.FieldByID(ZGalleryObject::FieldImagesPerLine)->SetAsInteger(kPerLine);
            r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
            r.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->SetAsBoolean(true);
            fill(r);
        });
    };
    const std::unique_ptr<ZDataRecord> base = object(QStringLiteral("Start"), QStringLiteral("-"), 1, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldIsBaseObject)->SetAsBoolean(true);
    });
    gallery->FieldByID(ZGallery::FieldBaseObject)->LoadStorageText(base->Ukey());
    gallery->UpdateRecord();

    std::vector<QString> films;
    {
        const std::unique_ptr<ZResultSet> rows = database.GetTable(tFilme)->SelectWhere(QStringLiteral("1 = 1 order by nummer"), true);
        while (rows->Next())
            films.push_back(rows->Current()->Ukey());
    }
    if (int(films.size()) != kGalleryPages)
        Fail("the catalogue has " + std::to_string(films.size()) + " films");
    for (int i = 0; i < kGalleryPages; ++i) {
        const std::unique_ptr<ZDataRecord> page = object(QStringLiteral("Film %1").arg(i + 1), base->Ukey(), i + 1, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("film%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            r.FieldByID(ZGalleryObject::FieldXslImageFile)->SetAsString(QStringLiteral("image.xsl"));
        });
        dynamic_cast<ZGalleryObject &>(*page).AddGalleryPicture(QStringLiteral("0100"), films[size_t(i)]);
    }
}

// The gallery as made, its pictures pointed at generated files (written when missing) and the
// prepared stylesheets saved for the floor.
ZBenchGallery LoadGallery(ZDataBase &database, const QString &folder)
{
    ZBenchGallery bench;
    {
        const std::unique_ptr<ZResultSet> rows = database.GetTable(tGalleries)->SelectWhere(QStringLiteral("1 = 1"), true);
        if (!rows->Next())
            Fail("no gallery");
        bench.Key = rows->Current()->Ukey();
        bench.Output = rows->Current()->FieldByID(ZGallery::FieldOutputFolder)->AsString();
        bench.Source = rows->Current()->FieldByID(ZGallery::FieldSourceFolder)->AsString();
    }
    QDir().mkpath(bench.Source);
    WriteText(bench.Source + QStringLiteral("index.xsl"), kIndexXsl);
    WriteText(bench.Source + QStringLiteral("image.xsl"), kImageXsl);

    ZOrvenaGallery gallery(database, bench.Key);
    gallery.LoadTree();
    const QString position = database.SpezialFields().PositionColumnName();
    const std::unique_ptr<ZResultSet> pages = database.GetTable(tGalleryobjects)->SelectWhere(
        QStringLiteral("gallery = ? order by %1").arg(position), true, {bench.Key});
    QString pageKey;
    while (pages->Next()) {
        auto *page = dynamic_cast<ZGalleryObject *>(pages->Current());
        if (!page || page->FieldByID(ZGalleryObject::FieldIsBaseObject)->AsBoolean())
            continue;
        pageKey = page->Ukey();
        bench.PageFolders.append(page->FieldByID(ZGalleryObject::FieldDirectory)->AsString() + QLatin1Char('/'));
        int sources = 0;
        QStringList keys;
        for (const auto &picture : page->GetPictureList(sources)) {
            keys.append(picture->Ukey());
            bench.Keys.push_back(picture->Ukey());
        }
        bench.PicturesOfPage.push_back(keys);
    }
    if (bench.PageFolders.size() != kGalleryPages)
        Fail("the gallery has " + std::to_string(bench.PageFolders.size()) + " gallery pages");

    QDir().mkpath(folder + QStringLiteral("/src"));
    QStringList missing;
    for (size_t i = 0; i < bench.Keys.size(); ++i) {
        const QString file = folder + QStringLiteral("/src/pic%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        bench.Originals.push_back(file);
        database.ExecSql(QStringLiteral("update bilder set filename = ? where ukey = ?"), {}, {file, bench.Keys[i]});
        if (!QFileInfo::exists(file))
            missing.append(file);
    }
    QElapsedTimer made;
    made.start();
    GeneratePictures(missing, kSourceWidth, kSourceHeight);
    std::printf("%lld files of %d x %d written in %.1f s\n", static_cast<long long>(missing.size()), kSourceWidth,
                kSourceHeight, double(made.elapsed()) / 1000);

    // Every gallery page has the same stylesheets and variables: the last one's serve all.
    const ZGalleryObject &page = *gallery.ObjectByKey(pageKey);
    bench.IndexXsl = folder + QStringLiteral("/prepared-index.xsl");
    bench.ImageXsl = folder + QStringLiteral("/prepared-image.xsl");
    for (const auto &[name, target] : {std::pair{"index.xsl", bench.IndexXsl}, std::pair{"image.xsl", bench.ImageXsl}}) {
        const ZXmlDocumentPtr prepared = gallery.LoadStylesheet(page, bench.Source + QLatin1String(name));
        if (SaveXmlFile(target, prepared.get(), "UTF-8") < 0)
            Fail("cannot write " + target.toStdString());
    }
    return bench;
}

int IndexPages(int pictures)
{
    return (pictures + kPerLine * kLines - 1) / (kPerLine * kLines);
}

// Every file the run must leave in the output folder, relative, sorted; the page documents only
// when the run saves them.
QStringList ExpectedFiles(const ZBenchGallery &bench, bool withDocuments)
{
    QStringList files{QStringLiteral("index.html")};
    if (withDocuments)
        files.append(QStringLiteral("index.xml"));
    for (const QString &key : bench.Keys) {
        files.append(QStringLiteral("res/images/%1.jpg").arg(key.toLower()));
        files.append(QStringLiteral("res/thumbs/%1.jpg").arg(key.toLower()));
    }
    for (int p = 0; p < bench.PageFolders.size(); ++p) {
        const int count = int(bench.PicturesOfPage[size_t(p)].size());
        for (int m = 1; m <= IndexPages(count); ++m) {
            const QString stem = bench.PageFolders[p] + (m == 1 ? QStringLiteral("index") : QStringLiteral("index%1").arg(m - 1));
            files.append(stem + QStringLiteral(".html"));
            if (withDocuments)
                files.append(stem + QStringLiteral(".xml"));
        }
        for (int n = 1; n <= count; ++n) {
            const QString stem = bench.PageFolders[p] + QStringLiteral("image%1").arg(n, 4, 10, QLatin1Char('0'));
            files.append(stem + QStringLiteral(".html"));
            if (withDocuments)
                files.append(stem + QStringLiteral(".xml"));
        }
    }
    files.sort();
    return files;
}

QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(folder.size()));
    files.sort();
    return files;
}

void CheckFiles(const ZBenchGallery &bench, const QStringList &expected)
{
    const QStringList found = FilesBelow(bench.Output);
    if (found == expected)
        return;
    int shown = 0;
    for (const QString &file : expected)
        if (!found.contains(file) && ++shown <= 10)
            std::fprintf(stderr, "missing: %s\n", qPrintable(file));
    for (const QString &file : found)
        if (!expected.contains(file) && ++shown <= 20)
            std::fprintf(stderr, "not expected: %s\n", qPrintable(file));
    Fail("the output holds " + std::to_string(found.size()) + " files, " + std::to_string(expected.size()) + " expected");
}

void FitSize(int width, int height, int box, int boxHeight, int &fittedWidth, int &fittedHeight)
{
    const double scale = std::min({1.0, double(box) / width, double(boxHeight) / height});
    fittedWidth = std::max(1, int(std::lround(width * scale)));
    fittedHeight = std::max(1, int(std::lround(height * scale)));
}

void CheckSizes(const QString &folder, const std::vector<QString> &keys)
{
    int imageWidth = 0, imageHeight = 0, thumbWidth = 0, thumbHeight = 0;
    FitSize(kSourceWidth, kSourceHeight, kImageWidth, kImageHeight, imageWidth, imageHeight);
    FitSize(kSourceWidth, kSourceHeight, kThumbBox, kThumbBox, thumbWidth, thumbHeight);
    for (const QString &key : keys) {
        const ZImageInfo image = ReadJpegInfo(folder + QStringLiteral("images/%1.jpg").arg(key.toLower()));
        const ZImageInfo thumb = ReadJpegInfo(folder + QStringLiteral("thumbs/%1.jpg").arg(key.toLower()));
        if (image.Width != imageWidth || image.Height != imageHeight || thumb.Width != thumbWidth || thumb.Height != thumbHeight)
            Fail("the picture " + key.toStdString() + " is " + std::to_string(image.Width) + " x " + std::to_string(image.Height) +
                 ", its thumbnail " + std::to_string(thumb.Width) + " x " + std::to_string(thumb.Height));
    }
}

double OurRun(ZDataBase &database, const ZBenchGallery &bench, int expectedRendered, bool saveDocuments)
{
    ZQuietProgress progress;
    QElapsedTimer timer;
    timer.start();
    int rendered = 0;
    {
        ZOrvenaGallery gallery(database, bench.Key);
        gallery.DontSaveXmlFiles = !saveDocuments;
        gallery.Run(progress);
        rendered = gallery.RenderedPictures();
    }
    const double ms = Milliseconds(timer);
    if (rendered != expectedRendered)
        Fail("the run rendered " + std::to_string(rendered) + " pictures, " + std::to_string(expectedRendered) + " expected");
    return ms;
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        Fail("cannot write " + path.toStdString());
}

// The picture floor: decode at the scale the image needs, resample to image and thumbnail,
// encode, write; on as many worker threads as the run renders on, each taking the next picture.
double BarePictures(const ZBenchGallery &bench, const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("images"));
    QDir().mkpath(folder + QStringLiteral("thumbs"));
    QElapsedTimer timer;
    timer.start();
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        try {
            for (size_t i = next++; i < bench.Originals.size() && !failed; i = next++) {
                ZBitmap decoded;
                ZImageLoadOptions decode;
                decode.MinWidth = kImageWidth;
                decode.MinHeight = kImageHeight;
                const ZImageInfo info = LoadJpegFile(bench.Originals[i], decoded, decode);
                int width = 0, height = 0;
                FitSize(info.Width, info.Height, kImageWidth, kImageHeight, width, height);
                const QString name = bench.Keys[i].toLower() + QStringLiteral(".jpg");
                WriteBytes(folder + QStringLiteral("images/") + name,
                           EncodeJpeg(ResampleBitmap(decoded, width, height, ZResampleFilter::Linear), kQuality));
                FitSize(info.Width, info.Height, kThumbBox, kThumbBox, width, height);
                WriteBytes(folder + QStringLiteral("thumbs/") + name,
                           EncodeJpeg(ResampleBitmap(decoded, width, height, ZResampleFilter::Linear), kQuality));
            }
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            failed = true;
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < ZOrvenaGallery::RenderWorkers(); ++t)
        workers.emplace_back(work);
    for (std::thread &worker : workers)
        worker.join();
    if (failed)
        Fail("the picture floor failed");
    return Milliseconds(timer);
}

// The page floor: each page document the untimed run saved, parsed as xsltproc parses it,
// transformed by its prepared stylesheet (each compiled once) and the result saved under the
// page's name.
double BarePages(const ZBenchGallery &bench, const QStringList &documents, const QString &documentFolder,
                 const QString &folder)
{
    for (const QString &page : bench.PageFolders)
        QDir().mkpath(folder + page);
    QElapsedTimer timer;
    timer.start();
    xsltStylesheetPtr index = xsltParseStylesheetFile(reinterpret_cast<const xmlChar *>(QFile::encodeName(bench.IndexXsl).constData()));
    xsltStylesheetPtr image = xsltParseStylesheetFile(reinterpret_cast<const xmlChar *>(QFile::encodeName(bench.ImageXsl).constData()));
    if (!index || !image)
        Fail("the prepared stylesheets do not compile");
    for (const QString &document : documents) {
        xsltStylesheetPtr style = QFileInfo(document).fileName().startsWith(QLatin1String("image")) ? image : index;
        xmlDocPtr input = xmlReadFile(QFile::encodeName(documentFolder + document).constData(), nullptr, XSLT_PARSE_OPTIONS);
        if (!input)
            Fail("cannot parse " + document.toStdString());
        xmlDocPtr result = xsltApplyStylesheet(style, input, nullptr);
        const QString target = folder + document.left(document.size() - 3) + QStringLiteral("html");
        if (!result || xsltSaveResultToFilename(QFile::encodeName(target).constData(), result, style, 0) < 0)
            Fail("cannot transform " + document.toStdString());
        xmlFreeDoc(result);
        xmlFreeDoc(input);
    }
    xsltFreeStylesheet(index);
    xsltFreeStylesheet(image);
    return Milliseconds(timer);
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every page the floor made must be the run's page.
void ComparePages(const ZBenchGallery &bench, const QStringList &documents, const QString &floorFolder)
{
    int differing = 0;
    for (const QString &document : documents) {
        const QString page = document.left(document.size() - 3) + QStringLiteral("html");
        const QByteArray ours = ReadAll(bench.Output + page);
        if (ours.isEmpty() || ours != ReadAll(floorFolder + page)) {
            if (++differing <= 5)
                std::fprintf(stderr, "the floor's %s differs from the run's\n", qPrintable(page));
        }
    }
    if (differing > 0)
        Fail(std::to_string(differing) + " pages of the floor differ from the run's");
}

// The mean difference a channel of two pictures of one size; a large value for another size.
double MeanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 1e9;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            sum += std::abs(qRed(p[column]) - qRed(q[column])) + std::abs(qGreen(p[column]) - qGreen(q[column])) +
                   std::abs(qBlue(p[column]) - qBlue(q[column]));
    }
    return sum / (3.0 * x.width() * x.height());
}

// A sample of pictures and thumbnails: the run's must show the floor's pixels (its resampling
// filter is the gallery's own, so within a few levels), and the floor's its original's, decoded
// by Qt and scaled smoothly (another resampling: a looser bound).
void ComparePictures(const ZBenchGallery &bench, const QString &floorFolder)
{
    constexpr int kSampleEvery = 97;
    for (size_t i = 0; i < bench.Keys.size(); i += kSampleEvery) {
        const QString name = bench.Keys[i].toLower() + QStringLiteral(".jpg");
        const QImage original(bench.Originals[i]);
        for (const char *kind : {"images/", "thumbs/"}) {
            const QImage ours(bench.Output + QStringLiteral("res/") + QLatin1String(kind) + name);
            const QImage floor(floorFolder + QStringLiteral("res/") + QLatin1String(kind) + name);
            const double againstFloor = MeanDifference(ours, floor);
            const double againstOriginal =
                MeanDifference(floor, original.scaled(floor.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            if (againstFloor > 5.0 || againstOriginal > 8.0)
                Fail("picture " + std::to_string(i) + " (" + kind + "): " + std::to_string(againstFloor) +
                     " a channel from the floor's, the floor's " + std::to_string(againstOriginal) + " from its original");
        }
    }
}

int Run(const QString &gencat, int count, const QString &folder)
{
    if (count < kGalleryPages || count % kGalleryPages != 0)
        Fail("the number of pictures must be a multiple of " + std::to_string(kGalleryPages));
    const QString file = folder + QStringLiteral("/gallery.fdb");
    const bool fresh = !QFileInfo::exists(file);
    if (fresh && !GenerateCatalogue(gencat, kGalleryPages, count / kGalleryPages, file))
        return 1;
    ZBenchSession session;
    if (!session.Open(file, folder))
        return 1;
    ZDataBase &database = session.Database;
    PrepareOnce(database, file, fresh, [&](ZDataBase &db) { MakeGallery(db, folder); });
    const ZBenchGallery bench = LoadGallery(database, folder);
    if (int(bench.Keys.size()) != count)
        Fail("the gallery shows " + std::to_string(bench.Keys.size()) + " pictures, " + std::to_string(count) + " wanted");

    const QStringList expected = ExpectedFiles(bench, false);
    const QStringList expectedWithDocuments = ExpectedFiles(bench, true);
    QStringList documents;
    for (const QString &name : expectedWithDocuments)
        if (name.endsWith(QLatin1String(".xml")))
            documents.append(name);
    const QString floorFolder = folder + QStringLiteral("/floor/");
    const QString documentFolder = folder + QStringLiteral("/documents/");
    const auto clearOutput = [&] {
        if (!QDir(bench.Output).removeRecursively())
            Fail("cannot empty the output folder");
    };
    // The base page's index and every gallery page's index and image pages.
    std::printf("pictures=%d gallery_pages=%d index_pages=%d image_pages=%d files=%lld render_workers=%d\n", count,
                kGalleryPages, int(documents.size()) - count - 1, count, static_cast<long long>(expected.size()),
                ZOrvenaGallery::RenderWorkers());

    // The floor's page documents, from a run that saves them, kept out of the timed runs' output.
    clearOutput();
    OurRun(database, bench, count, true);
    CheckFiles(bench, expectedWithDocuments);
    if (!QDir(documentFolder).removeRecursively())
        Fail("cannot empty the document folder");
    for (const QString &document : documents) {
        QDir().mkpath(QFileInfo(documentFolder + document).path());
        if (!QFile::rename(bench.Output + document, documentFolder + document))
            Fail("cannot move " + document.toStdString());
    }

    std::vector<double> oursFirst, oursSecond, floorPictures, floorPages, firstRatios, secondRatios;
    std::printf("load %s\n", qPrintable(MachineLoad()));
    for (int round = 0; round < kRounds; ++round) {
        double first = 0, second = 0, pictures = 0, pages = 0;
        const auto ourFirst = [&] {
            clearOutput();
            first = OurRun(database, bench, count, false);
            CheckFiles(bench, expected);
            CheckSizes(bench.Output + QStringLiteral("res/"), bench.Keys);
        };
        const auto ourSecond = [&] {
            second = OurRun(database, bench, 0, false);
            CheckFiles(bench, expected);
        };
        const auto barePictures = [&] {
            pictures = BarePictures(bench, floorFolder + QStringLiteral("res/"));
            CheckSizes(floorFolder + QStringLiteral("res/"), bench.Keys);
        };
        const auto barePages = [&] { pages = BarePages(bench, documents, documentFolder, floorFolder); };
        // Each run next to its floor and the sides in turn: the machine's speed changes over a
        // round, and neither side may always meet the files just read by the other.
        InTurn(round, ourFirst, barePictures);
        InTurn(round, ourSecond, barePages);
        ComparePages(bench, documents, floorFolder);
        ComparePictures(bench, floorFolder);
        firstRatios.push_back(first / (pictures + pages));
        secondRatios.push_back(second / pages);
        std::printf("round %d: first_ms=%.0f second_ms=%.0f bare_pictures_ms=%.0f bare_pages_ms=%.0f first %.3f second %.3f "
                    "(load %s)\n",
                    round + 1, first, second, pictures, pages, firstRatios.back(), secondRatios.back(),
                    qPrintable(MachineLoad()));
        oursFirst.push_back(first);
        oursSecond.push_back(second);
        floorPictures.push_back(pictures);
        floorPages.push_back(pages);
    }
    std::printf("median: first_ms=%.0f second_ms=%.0f bare_pictures_ms=%.0f bare_pages_ms=%.0f (load %s)\n",
                Median(oursFirst), Median(oursSecond), Median(floorPictures), Median(floorPages),
                qPrintable(MachineLoad()));
    // The medians of the rounds' own ratios: a run and its floor run side by side.
    const double firstRatio = Median(firstRatios);
    const double secondRatio = Median(secondRatios);
    std::printf("first_ratio=%.3f second_ratio=%.3f\n", firstRatio, secondRatio);
    std::printf("ratio=%.3f\n", std::max(firstRatio, secondRatio));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "gallery_bench", QStringLiteral("pictures"), QStringLiteral("pictures of the gallery"),
                          QStringLiteral("2000"), Run);
}
