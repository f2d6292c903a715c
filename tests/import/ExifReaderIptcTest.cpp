// The IPTC reader on files whose IPTC block Exiv2 wrote: every dataset of the table under its
// key in table order, repeated datasets joined, the character set of dataset 1:90, and the list
// it is given left as it was.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Cp1252.h"
#include "ExifReader.h"
#include "ExifTestFiles.h"
#include "IptcItems.h"

#include <functional>
#include <ostream>
#include "QtPrinters.h"

namespace {

class IptcReaderFiles : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    QString jpegWith(const QString &name, const std::function<void(Exiv2::IptcData &)> &fill)
    {
        const QString file = path(name);
        WritePlainJpeg(file);
        WriteIptc(file, fill);
        return file;
    }

    QTemporaryDir dir;
};

// Written in reverse table order: the list still comes in the table's order, each dataset under
// its key, the misspelling-free keys exactly as the table has them.
TEST_F(IptcReaderFiles, EveryDatasetOfTheTableInTableOrder)
{
    const QString file = jpegWith(QStringLiteral("all.jpg"), [](Exiv2::IptcData &data) {
        for (auto it = IPTCItemTable.rbegin(); it != IPTCItemTable.rend(); ++it)
            AddIptc(data, it->RecordNo, it->DataSetNo, QByteArray("v") + QByteArray::number(it->DataSetNo));
    });
    QStringList expected;
    for (const ZIPTCItem &item : IPTCItemTable)
        expected.append(QString::fromLatin1(item.Key) + QStringLiteral("=v") + QString::number(item.DataSetNo));
    QStringList list;
    EXPECT_TRUE(ReadIptcData(file, list));
    EXPECT_EQ(list, expected);
    EXPECT_EQ(list.first(), QStringLiteral("ObjectName=v5"));
    EXPECT_EQ(list.last(), QStringLiteral("Subfile=v10"));
}

TEST_F(IptcReaderFiles, RepeatedDatasetsJoinedTrimmed)
{
    const QString file = jpegWith(QStringLiteral("keywords.jpg"), [](Exiv2::IptcData &data) {
        AddIptc(data, 2, 25, "a");
        AddIptc(data, 2, 120, "  Am Rhein  ");
        AddIptc(data, 2, 25, " b");
        AddIptc(data, 2, 25, "c ");
        AddIptc(data, 2, 20, "sport");
        AddIptc(data, 2, 20, "\"winter games\"");
    });
    QStringList list;
    EXPECT_TRUE(ReadIptcData(file, list));
    EXPECT_EQ(list, QStringList({"SupplementalCategory=sport,\"winter games\"", "Keywords=a,b,c",
                                 "ImageCaption=Am Rhein"}));
}

TEST_F(IptcReaderFiles, CharacterSetOfDataset1_90)
{
    const QByteArray cafeUtf8 = QStringLiteral("Café Zürich").toUtf8();
    const QByteArray cafe1252 = StringToCp1252(QStringLiteral("Café Zürich"));
    struct Case
    {
        const char *Name;
        QByteArray CharacterSet; // empty: no dataset 1:90
        QByteArray Bytes;
        QString Expected;
    };
    const QList<Case> cases = {
        {"Utf8Declared", QByteArray("\x1B%G", 3), cafeUtf8, QStringLiteral("City=Café Zürich")},
        {"NoDeclarationIsWindows1252", {}, cafe1252, QStringLiteral("City=Café Zürich")},
        // Without the declaration even valid UTF-8 is taken byte by byte, as the old files were.
        {"Utf8Undeclared", {}, cafeUtf8, QStringLiteral("City=CafÃ© ZÃ¼rich")},
        {"OtherDeclaration", QByteArray("\x1B%/I", 4), cafe1252, QStringLiteral("City=Café Zürich")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = jpegWith(QString::fromLatin1(c.Name) + QStringLiteral(".jpg"), [&](Exiv2::IptcData &data) {
            if (!c.CharacterSet.isEmpty())
                AddIptc(data, 1, 90, c.CharacterSet);
            AddIptc(data, 2, 90, c.Bytes);
        });
        QStringList list;
        EXPECT_TRUE(ReadIptcData(file, list));
        EXPECT_EQ(list, QStringList{c.Expected});
    }
}

TEST_F(IptcReaderFiles, EmptyValuesAndUnlistedDatasetsGiveNoEntry)
{
    const QString file = jpegWith(QStringLiteral("empty.jpg"), [](Exiv2::IptcData &data) {
        AddIptc(data, 2, 5, "   ");
        AddIptc(data, 2, 105, QByteArray("\0hidden", 7));
        AddIptc(data, 2, 200, "not in the table");
        AddIptc(data, 2, 80, "Eva\0rest");
    });
    QStringList list;
    EXPECT_TRUE(ReadIptcData(file, list));
    EXPECT_EQ(list, QStringList({"ByLine=Eva"}));
}

// The list is neither cleared nor sorted, and the answer is about what this call added.
TEST_F(IptcReaderFiles, AppendsAndAnswersForItsOwnEntries)
{
    const QString withIptc = jpegWith(QStringLiteral("city.jpg"), [](Exiv2::IptcData &data) { AddIptc(data, 2, 90, "Bonn"); });
    QStringList list{QStringLiteral("zeta=1"), QStringLiteral("Alpha=2")};
    EXPECT_TRUE(ReadIptcData(withIptc, list));
    EXPECT_EQ(list, QStringList({"zeta=1", "Alpha=2", "City=Bonn"}));

    WritePlainJpeg(path(QStringLiteral("plain.jpg")));
    EXPECT_FALSE(ReadIptcData(path(QStringLiteral("plain.jpg")), list));
    EXPECT_EQ(list.size(), 3);
}

// No extension test: the file is recognised by its content.
TEST_F(IptcReaderFiles, ReadsWhateverTheExtension)
{
    const QString picture = jpegWith(QStringLiteral("real.jpg"), [](Exiv2::IptcData &data) { AddIptc(data, 2, 90, "Bonn"); });
    ASSERT_TRUE(QFile::copy(picture, path(QStringLiteral("real.txt"))));
    QStringList list;
    EXPECT_TRUE(ReadIptcData(path(QStringLiteral("real.txt")), list));
    EXPECT_EQ(list, QStringList({"City=Bonn"}));

    QStringList none;
    EXPECT_FALSE(ReadIptcData(path(QStringLiteral("missing.jpg")), none));
    WriteAll(path(QStringLiteral("letter.jpg")), QByteArray("Dear reader"));
    EXPECT_FALSE(ReadIptcData(path(QStringLiteral("letter.jpg")), none));
    EXPECT_TRUE(none.isEmpty());
}

// The EXIF read keeps the file's IPTC data for the IPTC read right after; the IPTC read must
// still give the file as it is then, whatever happened in between.
TEST_F(IptcReaderFiles, AfterAnExifReadTheIptcIsThatOfTheFileAsItIsNow)
{
    const auto keywords = [](const QByteArray &word) {
        return [word](Exiv2::IptcData &data) {
            data.clear();
            AddIptc(data, 2, 25, word);
        };
    };
    struct Case
    {
        const char *Name;
        std::function<void(const QString &first, const QString &second)> Between;
        bool ReadSecond;
        const char *Expected;
    };
    const Case cases[] = {
        {"nothing in between", [](const QString &, const QString &) {}, false, "Keywords=alt"},
        {"the other file is read", [](const QString &, const QString &) {}, true, "Keywords=zwei"},
        {"rewritten", [&](const QString &first, const QString &) { WriteIptc(first, keywords("neu")); }, false,
         "Keywords=neu"},
        {"rewritten, same size, modification time kept",
         [&](const QString &first, const QString &) {
             const QDateTime modified = QFileInfo(first).lastModified();
             WriteIptc(first, keywords("ALT"));
             QFile file(first);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
         },
         false, "Keywords=ALT"},
        {"replaced by a copy of the other",
         [](const QString &first, const QString &second) {
             ASSERT_TRUE(QFile::remove(first));
             ASSERT_TRUE(QFile::copy(second, first));
         },
         false, "Keywords=zwei"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        const QString first = jpegWith(QStringLiteral("eins.jpg"), keywords("alt"));
        const QString second = jpegWith(QStringLiteral("zwei.jpg"), keywords("zwei"));
        QStringList exif;
        ReadExifData(first, exif);
        row.Between(first, second);
        QStringList list;
        EXPECT_TRUE(ReadIptcData(row.ReadSecond ? second : first, list));
        EXPECT_EQ(list, QStringList({QString::fromLatin1(row.Expected)}));
        // Taken once: a second IPTC read reads the file again and gives the same.
        QStringList again;
        EXPECT_TRUE(ReadIptcData(row.ReadSecond ? second : first, again));
        EXPECT_EQ(again, list);
        QFile::remove(first);
        QFile::remove(second);
    }
}

} // namespace
