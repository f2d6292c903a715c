#include <QFile>
#include <QMap>
#include <QString>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "ImageList.h"
#include "ImportImages.h"
#include "window/MenuBuilder.h"

namespace shippedicons {

// An index without a file draws nothing and says nothing, so a picture missing from the
// installed folder only shows as an empty spot in some tree: these tests name the spot.
ZImageList ShippedImages()
{
    ZImageList images;
    images.LoadFromFolder(QStringLiteral(ORVENA_SOURCE_DIR "/resources/icons"));
    return images;
}

// Every "image" attribute of the shipped definition file, with the element that names it.
QMap<int, QString> DefinitionImages()
{
    QMap<int, QString> indexes;
    QFile file(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return indexes;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || !xml.attributes().hasAttribute(QStringLiteral("image")))
            continue;
        const int index = MenuImageIndex(xml.attributes().value(QStringLiteral("image")).toUtf8());
        if (index >= 0 && !indexes.contains(index))
            indexes.insert(index, QStringLiteral("%1 in line %2").arg(xml.name().toString()).arg(xml.lineNumber()));
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return indexes;
}

TEST(ShippedIconsTest, EveryIndexOfTheDefinitionFileHasAPicture)
{
    const ZImageList images = ShippedImages();
    const QMap<int, QString> indexes = DefinitionImages();
    ASSERT_FALSE(indexes.isEmpty()) << "no image attribute read from orvena.xml";
    for (auto it = indexes.cbegin(); it != indexes.cend(); ++it)
        EXPECT_FALSE(images.Icon(it.key()).isNull()) << "image " << it.key() << ", " << it.value().toStdString();
}

TEST(ShippedIconsTest, EveryRowOfTheImportTreeHasAPicture)
{
    // Each kind of row and every copy mode a folder row can hold; the method column of a file
    // row draws nothing on purpose.
    struct Row
    {
        const char *Name;
        bool Folder;
        bool Removable;
        uint8_t State;
        int Column;
    };
    const Row rows[] = {
        {"file", false, false, 0, 0},
        {"folder", true, false, 0, 0},
        {"removable medium", true, true, 0, 0},
        {"method not decided", true, false, 0, 3},
        {"method copy", true, false, 2, 3},
        {"method move", true, false, 3, 3},
        {"method relative path", true, false, 4, 3},
        {"method in place", true, false, 5, 3},
        {"method stored copy", true, false, 6, 3},
    };
    const ZImageList images = ShippedImages();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        ZImportNodeData data;
        data.IsFolder = row.Folder;
        data.IsRemovable = row.Removable;
        data.CopyState = row.State;
        const int index = ImportRowImageIndex(data, row.Column);
        ASSERT_GE(index, 0);
        EXPECT_FALSE(images.Icon(index).isNull()) << "image " << index;
    }
}

TEST(ShippedIconsTest, TheIndexesTheWindowsNameThemselvesHaveAPicture)
{
    // These indexes are constants inside the code that draws them (the filter panel, the
    // browser list, the explorer's vanished records, the gallery objects) or will be (the
    // process and topic lists): only a table can name them here.
    struct Row
    {
        const char *Name;
        int Index;
    };
    const Row rows[] = {
        {"record no longer exists", 43},
        {"positive development process", 46},
        {"negative development process", 77},
        {"gallery resource file", 103},
        {"filter panel with active filters", 125},
        {"filter panel without", 126},
        {"gallery HTML page", 127},
        {"gallery XSL folder", 130},
        {"browser list and gallery picture", 150},
        {"gallery folder", 158},
        {"gallery XSL page", 159},
        {"group of a grouped list", 164},
        {"topic", 165},
    };
    const ZImageList images = ShippedImages();
    for (const Row &row : rows)
        EXPECT_FALSE(images.Icon(row.Index).isNull()) << row.Name << ": image " << row.Index;
}

} // namespace shippedicons
