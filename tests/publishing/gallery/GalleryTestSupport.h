#pragma once
// What the gallery tests share: the export tests' catalogue with film 12 and generated pictures,
// a gallery whose output and source folders lie in the test's folder, objects added to its
// tree, stylesheets written into the source folder, and a progress that records the log.
#include "publishing/export/ExportTestSupport.h"

#include "entities/Galerie.h"
#include "gallery/OrvenaGallery.h"
#include "records/TableNumbers.h"
#include "xmlWrapper.h"

#include <QDirIterator>
#include <QFile>
#include <functional>

class ZRecordingProgress : public ZGalleryProgress
{
public:
    void AddLog(const QString &text) override
    {
        Lines.append(text);
        if (CancelAfterLines > 0 && Lines.size() >= CancelAfterLines)
            Cancel = true;
    }
    bool Cancelled() const override { return Cancel; }
    void SetCounter(Counter, int, int) override {}
    void StepCounter(Counter) override {}

    QStringList Lines;
    int CancelAfterLines = 0;
    bool Cancel = false;
};

class GalleryCatalogueTest : public ExportCatalogueTest
{
protected:
    void SetUp() override
    {
        ExportCatalogueTest::SetUp();
        if (HasFatalFailure())
            return;
        FSource = FFiles.filePath(QStringLiteral("xsl")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(FSource));
        FGallery = AddCaptionedRow(*FDb, columndata::tGalleries, QStringLiteral("Urlaub & \"Meer\""), [&](ZDataRecord &r) {
            r.FieldByID(ZGallery::FieldOutputFolder)->SetAsString(FOut);
            r.FieldByID(ZGallery::FieldSourceFolder)->SetAsString(FSource);
            r.FieldByID(ZGallery::FieldFileExtension)->SetAsString(QStringLiteral("html"));
        });
    }

    // A gallery object below the parent (empty: top level); fill sets the rest.
    QString AddObject(const QString &caption, int kind, const QString &parent, int position,
                      const std::function<void(ZDataRecord &)> &fill = {})
    {
        return AddCaptionedRow(*FDb, columndata::tGalleryobjects, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldGallery)->LoadStorageText(FGallery);
            r.FieldByID(ZGalleryObject::FieldBaseObject)->LoadStorageText(parent.isEmpty() ? QStringLiteral("-") : parent);
            r.FieldByID(ZGalleryObject::FieldObjectType)->SetAsInteger(kind);
            r.FieldByID(ZGalleryObject::FieldPosition)->SetAsInteger(position);
            r.FieldByID(ZGalleryObject::FieldLinesPerPage)->SetAsInteger(3);
            r.FieldByID(ZGalleryObject::FieldImagesPerLine)->SetAsInteger(3);
            if (fill)
                fill(r);
        });
    }

    // A volume shown in the volume choices, on the test's folder.
    QString AddVolume(const QString &caption)
    {
        return AddCaptionedRow(*FDb, columndata::tVolumes, caption, [&](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("path"))->SetAsString(FFiles.path());
            r.Fields().FieldByName(QStringLiteral("hidden"))->SetAsBoolean(false);
        });
    }

    void SetGalleryBase(const QString &object)
    {
        std::unique_ptr<ZDataRecord> gallery = FDb->GetTable(columndata::tGalleries)->FindByUkey(FGallery);
        gallery->FieldByID(ZGallery::FieldBaseObject)->LoadStorageText(object);
        gallery->UpdateRecord();
    }

    void SetGalleryColumn(const char *column, const std::function<void(ZField &)> &set)
    {
        std::unique_ptr<ZDataRecord> gallery = FDb->GetTable(columndata::tGalleries)->FindByUkey(FGallery);
        set(*gallery->Fields().FieldByName(QString::fromLatin1(column)));
        gallery->UpdateRecord();
    }

    void AddFilmSource(const QString &object)
    {
        std::unique_ptr<ZDataRecord> row = FDb->GetTable(columndata::tGalleryobjects)->FindByUkey(object);
        dynamic_cast<ZGalleryObject &>(*row).AddGalleryPicture(QStringLiteral("0100"), FFilm);
    }

    void WriteSource(const QString &name, const QByteArray &text)
    {
        QFile file(FSource + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A stylesheet that lists the thumbnails and fillers and shows the page's variables.
    void WriteListStylesheet(const QString &name, const QByteArray &doctype = "-//W3C//DTD HTML 4.01//EN")
    {
        WriteSource(name, "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                          "<xsl:output method=\"html\" encoding=\"UTF-8\" doctype-public=\"" + doctype + "\"/>\n"
                          "<xsl:template match=\"/\"><html><head><title><xsl:value-of select=\"orvena/gallery/title\"/></title></head><body>"
                          "<p class=\"per-line\"><xsl:value-of select=\"$imagesPerLine\"/></p>"
                          "<xsl:for-each select=\"orvena/images/item\"><xsl:choose>"
                          "<xsl:when test=\"fillonly\"><span class=\"fill\"/></xsl:when>"
                          "<xsl:otherwise><a href=\"{image/source}\"><img src=\"{thumb/source}\" width=\"{thumb/width}\"/></a></xsl:otherwise>"
                          "</xsl:choose></xsl:for-each></body></html></xsl:template>\n</xsl:stylesheet>\n");
    }

    // Film 12 with the pictures and a top-level stylesheet page "album" that shows it through
    // index.xsl; returns the page's key.
    QString AddFilmAlbum(int pictures)
    {
        for (int i = 1; i <= pictures; ++i)
            AddPicture(i, QStringLiteral("Bild %1").arg(i), 160, 120);
        WriteListStylesheet(QStringLiteral("index.xsl"));
        const QString album = AddObject(QStringLiteral("Album"), ZGalleryObject::KindXslFolder, {}, 1, [](ZDataRecord &r) {
            r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("album"));
            r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
        });
        AddFilmSource(album);
        return album;
    }

    // Every file below the output folder, relative, sorted.
    QStringList OutputFiles() const
    {
        QStringList files;
        QDirIterator it(FOut, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next().mid(FOut.size()));
        files.sort();
        return files;
    }

    static QByteArray ReadAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString FSource;
    QString FGallery;
};

// The document as indented "name: text" lines; "data" elements show as "data ..." only, so a
// golden text does not depend on every column of the catalogue.
inline void DescribeXml(ZXmlNode node, int depth, QStringList &lines)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    const QByteArray name = GetNodeName(node);
    if (name == "data") {
        lines.append(indent + QStringLiteral("data ..."));
        return;
    }
    ZXmlNode child = FirstChildElement(node);
    if (!child) {
        lines.append(indent + QString::fromUtf8(name) + QStringLiteral(": ") + QString::fromUtf8(GetNodeText(node)));
        return;
    }
    lines.append(indent + QString::fromUtf8(name));
    for (; child; child = NextElement(child))
        DescribeXml(child, depth + 1, lines);
}

inline QString DescribeXml(ZXmlNode node)
{
    QStringList lines;
    DescribeXml(node, 0, lines);
    return lines.join(QLatin1Char('\n'));
}
