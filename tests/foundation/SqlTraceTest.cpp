/*
 * Tests the timing slots, the line format of the SQL trace, the trace file and the separate SQL
 * monitor log. Timing runs on a fake clock whose counter the tests set by hand, and the trace file
 * tests use a fixed timestamp, so that exact values and whole lines can be compared. Clock,
 * timestamp source and program parameters are shared by the process, so the fixtures put them back
 * after each test. Both logs are read back from disk, and a file that cannot be written must lead
 * to one message and not to a failing caller.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "GloVar.h"
#include "ScriptedPrompter.h"
#include "SqlTrace.h"

namespace sql_trace_test {

// A file that cannot be opened gives an empty list. The final line break leaves one empty piece
// behind, which is dropped: "a\n" becomes one line. A blank line before it would still count.
QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The file's permission bits as the system has them; Qt's view mixes in the reader's rights.
int UnixMode(const QString &path)
{
    struct stat st;
    // -1 can equal no permission value, so a missing file fails the comparison.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask removes the file type: a regular file's 0100600 becomes 0600.
    return int(st.st_mode & 07777);
}

// ---- timing ----

class FakeClock : public ZTimingClock
{
public:
    // The frequency is in counter ticks per second, so 1000 makes one tick a millisecond.
    explicit FakeClock(int64_t frequency) : FFrequency(frequency) {}
    int64_t Counter() const override { return Now; }
    int64_t Frequency() const override { return FFrequency; }
    // Set directly by the tests; the clock does not advance by itself.
    int64_t Now = 0;

private:
    int64_t FFrequency;
};

// The clock a test registers is a local of its body, so the pointer is taken back before another
// test does any timing.
class TimingTest : public ::testing::Test
{
protected:
    void TearDown() override { SetTimingClock(nullptr); }
};

TEST_F(TimingTest, ElapsedIsTruncatedToWholeMilliseconds)
{
    struct Case { const char *Name; int64_t Frequency, Start, Stop, Ms; };
    // The fraction is cut, not rounded: 7999 ticks at 1000000 a second are 7.999 ms and give 7,
    // and 2 ticks at 3 a second are 666.67 ms and give 666.
    const Case cases[] = {
        {"JustBelowEight", 1000000, 100, 100 + 7999, 7},
        {"Exactly", 1000000, 0, 250000, 250},
        {"SlowCounter", 3, 0, 2, 666},
        {"NothingElapsed", 1000000, 42, 42, 0},
        // 30 days of a nanosecond counter: the naive (stop - start) * 1000 overflows.
        {"LongRunFastCounter", 1000000000, 0, 30LL * 86400 * 1000000000, 30LL * 86400 * 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FakeClock clock(c.Frequency);
        SetTimingClock(&clock);
        clock.Now = c.Start;
        StartTiming(4);
        clock.Now = c.Stop;
        StopTiming(4);
        EXPECT_EQ(ElapsedMs(4), c.Ms);
    }
}

TEST_F(TimingTest, SlotsAreIndependent)
{
    // One tick is one millisecond here. Slot 2 runs from 0 to 40 and encloses slot 3, from 10 to
    // 25, so 40 and 15 show that neither start overwrote the other.
    FakeClock clock(1000);
    SetTimingClock(&clock);
    clock.Now = 0;
    StartTiming(2); // the formatted select times itself around the select in slot 3
    clock.Now = 10;
    StartTiming(3);
    clock.Now = 25;
    StopTiming(3);
    clock.Now = 40;
    StopTiming(2);
    // Start and stop at the same reading give 0, and slot 10 below must not disturb it.
    StartTiming(1);
    StopTiming(1);
    clock.Now = 50;
    StartTiming(10);
    clock.Now = 51;
    StopTiming(10);
    EXPECT_EQ(ElapsedMs(2), 40);
    EXPECT_EQ(ElapsedMs(3), 15);
    EXPECT_EQ(ElapsedMs(1), 0);
    EXPECT_EQ(ElapsedMs(10), 1);
}

// No fake clock is set, so the real counter is used. Its reading cannot be foretold, and only a
// negative time would be wrong.
TEST_F(TimingTest, RealClockMeasuresForward)
{
    StartTiming(1);
    StopTiming(1);
    EXPECT_GE(ElapsedMs(1), 0);
}

// ---- trace line ----

TEST(SqlTraceLine, Format)
{
    struct Case { const char *Name; int64_t Ms, Rows; QString Table, Statement, Expected; };
    // Both numbers are aligned right in at least four places and grow beyond that when needed.
    // Only a carriage return directly followed by a line feed turns into a blank; either one alone
    // stays. Percent signs are there because chained QString::arg() calls would take a "%1" in the
    // table name for a place to fill.
    const Case cases[] = {
        {"SevenMsIsPaddedToFour", 7, 1, "bilder", "select count(*) from bilder",
         "T | " "   7 ms |    1 | bilder | select count(*) from bilder"},
        {"WideNumbersAreNotCut", 123456, 98765, "ExecSql", "delete from x",
         "T | 123456 ms | 98765 | ExecSql | delete from x"},
        {"CrLfPairsBecomeBlanks", 0, 0, "filme", "select *\r\nfrom filme\r\nwhere 1=1",
         "T |    0 ms |    0 | filme | select * from filme where 1=1"},
        {"SingleLineFeedsStay", 12, 3, "filme", "select *\nfrom filme\r",
         "T |   12 ms |    3 | filme | select *\nfrom filme\r"},
        {"PercentSignsInStatementStayAsTheyAre", 1, 2, "%1", "where caption like '%2%'",
         "T |    1 ms |    2 | %1 | where caption like '%2%'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FormatSqlTraceLine(QStringLiteral("T"), c.Ms, c.Rows, c.Table, c.Statement), c.Expected);
    }
}

TEST(SqlTraceLine, TimestampHasDateAndSeconds)
{
    // Qt's long time format ends in the time zone; the stamp keeps the seconds without it.
    const QString stamp = SqlTraceTimestamp();
    // Asks for a date part, white space and a time with minutes and seconds, whatever separators
    // the locale uses.
    EXPECT_TRUE(stamp.contains(QRegularExpression(QStringLiteral("\\d.*\\s.*\\d+\\D\\d\\d\\D\\d\\d"))))
        << stamp.toStdString();
    // The last two digits of the year fit both a short and a long form: 2023 % 100 is 23, which
    // "2023" contains too.
    EXPECT_TRUE(stamp.contains(QString::number(QDate::currentDate().year() % 100))) << stamp.toStdString();
    EXPECT_FALSE(stamp.endsWith(QDateTime::currentDateTime().timeZoneAbbreviation())) << stamp.toStdString();
}

// ---- trace file ----

class SqlTraceFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FTemp.isValid());
        // Saved before the changes below, so that TearDown() can put the whole set back.
        FSaved = ProgramParameters;
        ProgramParameters.SqlTrace = true;
        ProgramParameters.SqlTraceFile = FTemp.filePath(QStringLiteral("sqltrace.log"));
        SetSqlTraceTimestampSource([] { return QStringLiteral("24.12.2023 18:30:05"); });
    }
    void TearDown() override
    {
        // Takes the fixed timestamp out again, as it would otherwise stay in force for later
        // tests.
        SetSqlTraceTimestampSource({});
        ProgramParameters = FSaved;
    }

    QTemporaryDir FTemp;
    ZProgramParameters FSaved;
};

TEST_F(SqlTraceFileTest, OffWritesNothing)
{
    ProgramParameters.SqlTrace = false;
    WriteSqlTrace(QStringLiteral("bilder"), QStringLiteral("select 1"), 1, 7);
    // Switched off, the trace must not even create an empty file.
    EXPECT_FALSE(QFileInfo::exists(ProgramParameters.SqlTraceFile));
}

TEST_F(SqlTraceFileTest, AppendsOneLinePerStatementToAnOwnerOnlyFile)
{
    WriteSqlTrace(QStringLiteral("bilder"), QStringLiteral("select count(*) from bilder"), 1, 7);
    // The line break inside the statement becomes a blank, so the entry still takes one line.
    WriteSqlTrace(QStringLiteral("filme"), QStringLiteral("update filme\r\nset x=1"), 3, 1250);
    EXPECT_EQ(ReadLines(ProgramParameters.SqlTraceFile),
              (QStringList{"24.12.2023 18:30:05 |    7 ms |    1 | bilder | select count(*) from bilder",
                           "24.12.2023 18:30:05 | 1250 ms |    3 | filme | update filme set x=1"}));
    // The usual creation mask would leave the file readable by others, so the mode has to be set
    // explicitly.
    EXPECT_EQ(UnixMode(ProgramParameters.SqlTraceFile), 0600);
}

// ReadLines() decodes as UTF-8, so an umlaut written in another encoding would not come back as
// the same letter.
TEST_F(SqlTraceFileTest, TextIsUtf8)
{
    WriteSqlTrace(QStringLiteral("orte"), QStringLiteral("select * from orte where caption = 'München'"), 0, 0);
    const QStringList lines = ReadLines(ProgramParameters.SqlTraceFile);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("'München'")));
}

// On Unix a handle kept open would go on writing into the removed file, and nothing would appear
// under the name. The new file holds the second statement alone.
TEST_F(SqlTraceFileTest, DeletedFileStartsAgainWithTheNextStatement)
{
    WriteSqlTrace(QStringLiteral("a"), QStringLiteral("select 1"), 1, 1);
    ASSERT_TRUE(QFile::remove(ProgramParameters.SqlTraceFile));
    WriteSqlTrace(QStringLiteral("b"), QStringLiteral("select 2"), 2, 2);
    EXPECT_EQ(ReadLines(ProgramParameters.SqlTraceFile),
              QStringList{"24.12.2023 18:30:05 |    2 ms |    2 | b | select 2"});
}

TEST_F(SqlTraceFileTest, AppendsToAnExistingFile)
{
    {
        // The inner block closes the file, so its line is on disk before the trace appends to it.
        QFile file(ProgramParameters.SqlTraceFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier run\n");
    }
    WriteSqlTrace(QStringLiteral("a"), QStringLiteral("select 1"), 1, 1);
    EXPECT_EQ(ReadLines(ProgramParameters.SqlTraceFile),
              (QStringList{"earlier run", "24.12.2023 18:30:05 |    1 ms |    1 | a | select 1"}));
}

TEST_F(SqlTraceFileTest, UnwritableFileIsReportedOnceAndDoesNotStopTheCaller)
{
    // The folder does not exist and the trace does not create it, so opening the file fails.
    ProgramParameters.SqlTraceFile = FTemp.filePath(QStringLiteral("no/such/folder/sqltrace.log"));
    ZScriptedPrompter prompter;
    // Returning normally is the point: the statement has run, its transaction must go on.
    WriteSqlTrace(QStringLiteral("a"), QStringLiteral("select 1"), 1, 1);
    WriteSqlTrace(QStringLiteral("b"), QStringLiteral("select 2"), 1, 1);
    WriteSqlTrace(QStringLiteral("c"), QStringLiteral("select 3"), 1, 1);
    // Three statements fail on the same file but give one message, so a long run does not bury the
    // user in boxes.
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages().first().Kind, ZMessageKind::Error);
    // The message is the file name, a line break and then the reason.
    EXPECT_TRUE(prompter.Messages().first().Text.startsWith(ProgramParameters.SqlTraceFile + QLatin1Char('\n')));
    EXPECT_GT(prompter.Messages().first().Text.size(), ProgramParameters.SqlTraceFile.size() + 1); // with the reason
    EXPECT_FALSE(QFileInfo::exists(ProgramParameters.SqlTraceFile));

    // Another file that fails is news to the user.
    ProgramParameters.SqlTraceFile = FTemp.filePath(QStringLiteral("other/missing/sqltrace.log"));
    WriteSqlTrace(QStringLiteral("d"), QStringLiteral("select 4"), 1, 1);
    // The report is held back per file name: the new name adds a second message to the first.
    EXPECT_EQ(prompter.Messages().size(), 2);
}

// ---- SQL monitor ----

class SqlMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FTemp.isValid()); }
    QTemporaryDir FTemp;
};

TEST_F(SqlMonitorTest, InactiveUntilSwitchedOn)
{
    ZSqlMonitor monitor(FTemp.filePath(QStringLiteral("sqlmonitor.log")));
    EXPECT_FALSE(monitor.Active());
    // An entry logged while the monitor is inactive is dropped, not kept for later, and no file
    // appears.
    monitor.Log(QStringLiteral("execute"), QStringLiteral("select 1"));
    EXPECT_FALSE(QFileInfo::exists(monitor.FileName()));
}

TEST_F(SqlMonitorTest, LogsOneLinePerEntryToAnOwnerOnlyFile)
{
    ZSqlMonitor monitor(FTemp.filePath(QStringLiteral("sqlmonitor.log")));
    monitor.SetActive(true);
    monitor.Log(QStringLiteral("connect"), QStringLiteral("localhost:/data/k.fdb"));
    // Unlike the trace line, the monitor also turns a single line feed into a blank, so this
    // statement with both kinds of break stays one entry.
    monitor.Log(QStringLiteral("execute"), QStringLiteral("select *\r\nfrom bilder\nwhere 1=1"));
    const QStringList lines = ReadLines(monitor.FileName());
    ASSERT_EQ(lines.size(), 2);
    // Date and time down to the millisecond, followed by the first separator, as in "2023-12-24
    // 18:30:05.123 | ".
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\| "));
    for (const QString &line : lines)
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(" | connect | localhost:/data/k.fdb")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(" | execute | select * from bilder where 1=1")));
    EXPECT_EQ(UnixMode(monitor.FileName()), 0600);

    // Switching off stops new entries but keeps the file, so the count stays at 2.
    monitor.SetActive(false);
    monitor.Log(QStringLiteral("execute"), QStringLiteral("select 2"));
    EXPECT_EQ(ReadLines(monitor.FileName()).size(), 2);
}

TEST_F(SqlMonitorTest, UnwritableFileIsReportedOnce)
{
    ZSqlMonitor monitor(FTemp.filePath(QStringLiteral("missing/sqlmonitor.log")));
    // Activated before the prompter exists, so the one message counted below comes from the two
    // Log() calls.
    monitor.SetActive(true);
    ZScriptedPrompter prompter;
    monitor.Log(QStringLiteral("execute"), QStringLiteral("select 1"));
    monitor.Log(QStringLiteral("execute"), QStringLiteral("select 2"));
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_TRUE(prompter.Messages().first().Text.startsWith(monitor.FileName()));
}

} // namespace sql_trace_test
