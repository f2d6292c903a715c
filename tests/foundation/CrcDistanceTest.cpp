#include <gtest/gtest.h>

#include "MessageBoxes.h"
#include "ScriptedPrompter.h"
#include "Tools.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

struct DataCrcCase
{
    const char *name;
    QByteArray data;
    uint32_t crc;
};

class Crc32Cases : public ::testing::TestWithParam<DataCrcCase> {};

TEST_P(Crc32Cases, MatchesTheStandardValue)
{
    EXPECT_EQ(Crc32(GetParam().data), GetParam().crc);
}

INSTANTIATE_TEST_SUITE_P(
    Crc, Crc32Cases,
    ::testing::Values(DataCrcCase{"Empty", QByteArray(), 0x00000000u},
                      DataCrcCase{"Abc", "abc", 0x352441C2u},
                      DataCrcCase{"CheckValue", "123456789", 0xCBF43926u},
                      DataCrcCase{"Sentence", "The quick brown fox jumps over the lazy dog", 0x414FA339u},
                      DataCrcCase{"HighAndZeroBytes", QByteArray("\xFF\x00\x80", 3), 0xAC616EDFu}),
    [](const auto &info) { return std::string(info.param.name); });

QString CrcText(const QByteArray &data)
{
    return QStringLiteral("%1").arg(Crc32(data), 8, 16, QLatin1Char('0')).toUpper();
}

class FileCrc : public ::testing::Test
{
protected:
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(data), data.size());
        return path;
    }

    static QByteArray randomBytes(int size)
    {
        QRandomGenerator random(1110);
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &b : bytes)
            b = static_cast<char>(random.bounded(256));
        return bytes;
    }

    QTemporaryDir dir;
};

TEST_F(FileCrc, AbcGivesItsCrcWithAnyBlockCount)
{
    const QString path = writeFile(QStringLiteral("abc.txt"), "abc");
    for (const int kib : {1, 2, 64, 100000}) {
        QString crc, error;
        EXPECT_TRUE(FileCrc32(kib, path, crc, error)) << kib;
        EXPECT_EQ(crc, QStringLiteral("352441C2")) << kib;
        EXPECT_TRUE(error.isEmpty()) << kib;
    }
}

TEST_F(FileCrc, TextKeepsLeadingZeros)
{
    const QString path = writeFile(QStringLiteral("zero.txt"), "Orvena472");
    QString crc, error;
    ASSERT_TRUE(FileCrc32(1, path, crc, error));
    EXPECT_EQ(crc, QStringLiteral("00FCD0DF"));
}

struct BlockCase
{
    const char *name;
    int kib;
    int fileSize;
    int covered;
};

class FileCrcBlocks : public FileCrc, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(FileCrcBlocks, CoversOnlyTheFirstBlocks)
{
    const BlockCase &c = GetParam();
    const QByteArray data = randomBytes(c.fileSize);
    const QString path = writeFile(QStringLiteral("picture.bin"), data);
    QString crc, error;
    ASSERT_TRUE(FileCrc32(c.kib, path, crc, error)) << error.toStdString();
    EXPECT_EQ(crc, CrcText(data.left(c.covered)));
    if (c.covered < c.fileSize) {
        EXPECT_NE(crc, CrcText(data));
    }
}

// The large cases span several reads, so a loop that stops after the first one shows.
INSTANTIATE_TEST_SUITE_P(
    Crc, FileCrcBlocks,
    ::testing::Values(BlockCase{"OneKiBOfFiveThousandBytes", 1, 5000, 1024},
                      BlockCase{"FourKiBOfFiveThousandBytes", 4, 5000, 4096},
                      BlockCase{"FiveKiBCoverTheWholeFile", 5, 5000, 5000},
                      BlockCase{"ZeroReadsOneKiB", 0, 5000, 1024},
                      BlockCase{"NegativeReadsOneKiB", -3, 5000, 1024},
                      BlockCase{"ManyReadsCut", 256, 300 * 1024, 256 * 1024},
                      BlockCase{"ManyReadsWholeFile", 1000, 300 * 1024 + 17, 300 * 1024 + 17}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FileCrc, EmptyFileIsReadable)
{
    const QString path = writeFile(QStringLiteral("empty.bin"), QByteArray());
    QString crc, error;
    EXPECT_TRUE(FileCrc32(1, path, crc, error));
    EXPECT_EQ(crc, QStringLiteral("00000000"));
}

// A file that cannot be read must not pass as an empty one: every unreadable picture would
// otherwise count as a duplicate of every other.
TEST_F(FileCrc, MissingFileHasNoCrc)
{
    QString crc = QStringLiteral("stale"), error;
    EXPECT_FALSE(FileCrc32(1, dir.filePath(QStringLiteral("missing.jpg")), crc, error));
    EXPECT_TRUE(crc.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FileCrc, FolderHasNoCrc)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QString crc, error;
    EXPECT_FALSE(FileCrc32(1, dir.filePath(QStringLiteral("folder")), crc, error));
    EXPECT_TRUE(crc.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FileCrc, FileWithoutReadPermissionHasNoCrc)
{
    const QString path = writeFile(QStringLiteral("locked.jpg"), "abc");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that ignore file permissions";
    QString crc, error;
    EXPECT_FALSE(FileCrc32(1, path, crc, error));
    EXPECT_TRUE(crc.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FileCrc, GetFileCrc32GivesTheSameAsFileCrc32)
{
    const QByteArray data = randomBytes(3000);
    const QString path = writeFile(QStringLiteral("picture.bin"), data);
    QString crc, error;
    ASSERT_TRUE(GetFileCrc32(2, path, crc, error));
    EXPECT_EQ(crc, CrcText(data.left(2048)));
    EXPECT_FALSE(GetFileCrc32(2, dir.filePath(QStringLiteral("missing.jpg")), crc, error));
}

struct DistanceCase
{
    const char *name;
    const char *latitude1;
    const char *longitude1;
    const char *latitude2;
    const char *longitude2;
    int32_t metres;
};

class CalcDistanceCases : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(CalcDistanceCases, MeasuresWholeMetres)
{
    const DistanceCase &c = GetParam();
    const auto text = [](const char *s) { return QString::fromLatin1(s); };
    EXPECT_EQ(CalcDistance(text(c.latitude1), text(c.longitude1), text(c.latitude2), text(c.longitude2)),
              c.metres);
    EXPECT_EQ(CalcDistance(text(c.latitude2), text(c.longitude2), text(c.latitude1), text(c.longitude1)),
              c.metres)
        << "reversed";
}

// One degree is 111120 m exactly; the floating-point result lies a hair below it.
INSTANTIATE_TEST_SUITE_P(
    Distance, CalcDistanceCases,
    ::testing::Values(
        DistanceCase{"IdenticalPositions", "137:22:1250:N", "188:32:0000:E", "137:22:1250:N", "188:32:0000:E", 0},
        DistanceCase{"OneDegreeAlongMeridian", "137:00:0000:N", "188:00:0000:E", "138:00:0000:N", "188:00:0000:E", 111120},
        DistanceCase{"OneDegreeSouthernMeridian", "080:00:0000:S", "171:00:0000:W", "079:00:0000:S", "171:00:0000:W", 111120},
        DistanceCase{"OneDegreeAlongEquator", "090:00:0000:N", "180:00:0000:E", "090:00:0000:N", "181:00:0000:E", 111120},
        DistanceCase{"HalfDegreeFromMinutes", "137:00:0000:N", "188:00:0000:E", "137:30:0000:N", "188:00:0000:E", 55560},
        DistanceCase{"HundredthDegreeFromSeconds", "137:00:0000:N", "188:00:0000:E", "137:00:3600:N", "188:00:0000:E", 1111},
        DistanceCase{"AcrossEquator", "091:00:0000:N", "188:00:0000:E", "089:00:0000:S", "188:00:0000:E", 222240},
        DistanceCase{"AcrossZeroMeridian", "090:00:0000:N", "181:00:0000:E", "090:00:0000:N", "179:00:0000:W", 222240},
        DistanceCase{"HalfCircle", "090:00:0000:N", "180:00:0000:E", "090:00:0000:N", "360:00:0000:E", 20001600},
        DistanceCase{"NoHemisphereCountsAsZero", "000:00:0000:0", "000:00:0000:0", "091:00:0000:N", "180:00:0000:E", 111120},
        DistanceCase{"EmptyTextCountsAsZero", "", "", "091:00:0000:N", "180:00:0000:E", 111120},
        // These texts differ, yet the cosine rounds above 1, where acos has no value.
        DistanceCase{"CosineRoundedAboveOne", "172:34:0000:N", "188:00:0000:E", "172:34:0000:N", "188:00:0001:E", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Distance, SignedDegreesMeasureAcrossEquatorAndMeridian)
{
    EXPECT_EQ(CalcDistanceDegrees(-1.0, 8.0, 1.0, 8.0), 222240);
    EXPECT_EQ(CalcDistanceDegrees(0.0, -1.0, 0.0, 1.0), 222240);
    EXPECT_EQ(CalcDistanceDegrees(47.0, 8.0, 48.0, 8.0), 111120);
    EXPECT_EQ(CalcDistanceDegrees(47.0, 8.0, 47.0, 8.0), 0);
}

TEST(Distance, UnknownHemisphereIsAnInternalError)
{
    ZScriptedPrompter prompter;
    EXPECT_THROW(CalcDistance(QStringLiteral("137:00:0000:X"), QStringLiteral("188:00:0000:E"),
                              QStringLiteral("138:00:0000:N"), QStringLiteral("188:00:0000:E")),
                 EInternalError);
    EXPECT_EQ(prompter.InternalErrors(), QStringList{QStringLiteral("A29476CCDF4248D286EA6648DC824180")});
}

} // namespace
