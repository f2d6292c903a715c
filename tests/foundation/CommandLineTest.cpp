#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "GloVar.h"
#include "ScopedEnv.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "SqlTrace.h"
#include "Tools.h"

namespace {

// A program folder, a config home and a folder of start files of its own per test, so the
// defaults that depend on which files exist are under the test's control.
class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FTemp.isValid());
        FRoot = FTemp.path() + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(FRoot + QStringLiteral("prog")));
        ASSERT_TRUE(QDir().mkpath(FRoot + QStringLiteral("cfg")));
        ASSERT_TRUE(QDir().mkpath(FRoot + QStringLiteral("files/folder")));
        FSavedProgramDir = ProgramDir;
        FSavedParameters = ProgramParameters;
        ProgramDir = FRoot + QStringLiteral("prog/");
        FConfig = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", FRoot + QStringLiteral("cfg"));
        FHome = std::make_unique<ScopedEnv>("HOME", FRoot + QStringLiteral("home"));
        // The errors are checked in the user's German.
        FTexts = std::make_unique<ZShippedTexts>();
    }
    void TearDown() override
    {
        FTexts.reset();
        ProgramDir = FSavedProgramDir;
        ProgramParameters = FSavedParameters;
    }

    void Touch(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }

    // {prog}, {data} and {files} stand for the test's folders.
    QString Expand(QString text) const
    {
        text.replace(QStringLiteral("{prog}"), FRoot + QStringLiteral("prog/"));
        text.replace(QStringLiteral("{data}"), FRoot + QStringLiteral("cfg/Vorhenmark/"));
        text.replace(QStringLiteral("{files}"), FRoot + QStringLiteral("files/"));
        return text;
    }

    QTemporaryDir FTemp;
    QString FRoot;
    QString FSavedProgramDir;
    ZProgramParameters FSavedParameters;
    std::unique_ptr<ScopedEnv> FConfig;
    std::unique_ptr<ScopedEnv> FHome;
    std::unique_ptr<ZShippedTexts> FTexts;
};

struct CommandLineCase
{
    const char *Name = "";
    QStringList Arguments;
    bool IniBesideProgram = false; // an orvena.ini lies in the program folder
    // expected
    bool UseIniFile = false;
    QString IniFileName = QStringLiteral("{data}orvena.ini");
    QString StartFile;
    QString RejectedStartFile;
    bool SqlTrace = false;
    QString SqlTraceFile = QStringLiteral("{prog}sqltrace.log");
    bool SqlMonitor = false;
    QString UserName;
    QString Password;
    bool NoRawPlugin = false;
    QStringList Errors;
};

QList<CommandLineCase> CommandLineCases()
{
    QList<CommandLineCase> cases;
    const auto add = [&cases](const char *name, QStringList arguments) -> CommandLineCase & {
        CommandLineCase c;
        c.Name = name;
        c.Arguments = std::move(arguments);
        cases.append(c);
        return cases.last();
    };
    add("NoArguments", {});
    {
        CommandLineCase &c = add("DefaultIniFileBesideProgramWhenItExists", {});
        c.IniBesideProgram = true;
        c.IniFileName = "{prog}orvena.ini";
    }
    {
        CommandLineCase &c = add("IrsSwitchesRawPluginOffAndLeavesSettingsAlone", {"-irs"});
        c.NoRawPlugin = true;
    }
    {
        CommandLineCase &c = add("IrsWithMoreIsASettingsFileName", {"-irsx"});
        c.UseIniFile = true;
        c.IniFileName = "{data}rsx";
    }
    {
        CommandLineCase &c = add("BareIniNameGoesIntoUserDataFolder", {"-ifoo.ini"});
        c.UseIniFile = true;
        c.IniFileName = "{data}foo.ini";
    }
    {
        CommandLineCase &c = add("IniPathWithFolderIsTakenUnchanged", {"-i/srv/cfg/my.ini"});
        c.UseIniFile = true;
        c.IniFileName = "/srv/cfg/my.ini";
    }
    {
        CommandLineCase &c = add("RelativeIniPathWithFolderIsTakenUnchanged", {"-isub/my.ini"});
        c.UseIniFile = true;
        c.IniFileName = "sub/my.ini";
    }
    {
        // Not the user data folder as a file name: that would make the settings unwritable.
        CommandLineCase &c = add("IniAloneUsesTheDefaultFile", {"-i"});
        c.UseIniFile = true;
    }
    {
        CommandLineCase &c = add("IniAloneUsesTheFileBesideProgram", {"-i"});
        c.IniBesideProgram = true;
        c.UseIniFile = true;
        c.IniFileName = "{prog}orvena.ini";
    }
    {
        CommandLineCase &c = add("LaterIniAloneOverridesEarlierName", {"-ifoo.ini", "-i"});
        c.UseIniFile = true;
    }
    {
        CommandLineCase &c = add("TraceAloneWritesSqltraceLogInProgramFolder", {"-q"});
        c.SqlTrace = true;
    }
    {
        CommandLineCase &c = add("BareTraceNameGoesIntoProgramFolder", {"-qtrace.txt"});
        c.SqlTrace = true;
        c.SqlTraceFile = "{prog}trace.txt";
    }
    {
        CommandLineCase &c = add("TracePathWithFolderIsTakenUnchanged", {"-q/var/log/orvena.log"});
        c.SqlTrace = true;
        c.SqlTraceFile = "/var/log/orvena.log";
    }
    {
        CommandLineCase &c = add("MonitorSwitch", {"-s"});
        c.SqlMonitor = true;
    }
    {
        CommandLineCase &c = add("MonitorSwitchMustStandAlone", {"-sx"});
        c.Errors = QStringList{"Ungültiger Parameter: \"-sx\""};
    }
    {
        CommandLineCase &c = add("UserAndPassword", {"-uanna", "-pGeheim 1"});
        c.UserName = "anna";
        c.Password = "Geheim 1";
    }
    add("UserAloneGivesEmptyName", {"-u"});
    {
        CommandLineCase &c = add("LaterUserOverridesEarlier", {"-uanna", "-ubert"});
        c.UserName = "bert";
    }
    {
        CommandLineCase &c = add("ValueIsCutAfter1000Characters", {QStringLiteral("-u") + QString(1200, QLatin1Char('x'))});
        c.UserName = QString(1000, QLatin1Char('x'));
    }
    {
        CommandLineCase &c = add("EveryUnknownOptionIsReportedAndParsingGoesOn", {"-x", "-", "-s", "-Zz"});
        c.SqlMonitor = true;
        c.Errors = QStringList{"Ungültiger Parameter: \"-x\"", "Ungültiger Parameter: \"-\"", "Ungültiger Parameter: \"-Zz\""};
    }
    {
        CommandLineCase &c = add("ExistingFileIsTheStartFile", {"{files}a.fdb"});
        c.StartFile = "{files}a.fdb";
    }
    {
        CommandLineCase &c = add("MissingFileIsNoStartFileAndIsReported", {"{files}missing.fdb"});
        c.RejectedStartFile = "{files}missing.fdb";
    }
    {
        CommandLineCase &c = add("FolderIsNoStartFileAndIsReported", {"{files}folder"});
        c.RejectedStartFile = "{files}folder";
    }
    {
        CommandLineCase &c = add("LastOfTwoExistingFilesWins", {"{files}a.fdb", "{files}b.ocf"});
        c.StartFile = "{files}b.ocf";
    }
    {
        CommandLineCase &c = add("MissingFileLeavesEarlierStartFile", {"{files}a.fdb", "{files}missing.fdb"});
        c.StartFile = "{files}a.fdb";
        c.RejectedStartFile = "{files}missing.fdb";
    }
    add("ALaterFileReplacesTheReportOfAMissingOne", {"{files}missing.fdb", "{files}a.fdb"}).StartFile = "{files}a.fdb";
    return cases;
}

TEST_F(CommandLineTest, Cases)
{
    Touch(FRoot + QStringLiteral("files/a.fdb"));
    Touch(FRoot + QStringLiteral("files/b.ocf"));
    const QString iniBesideProgram = FRoot + QStringLiteral("prog/orvena.ini");
    for (const CommandLineCase &c : CommandLineCases()) {
        SCOPED_TRACE(c.Name);
        QFile::remove(iniBesideProgram);
        if (c.IniBesideProgram)
            Touch(iniBesideProgram);
        QStringList arguments;
        for (const QString &argument : c.Arguments)
            arguments.append(Expand(argument));
        // Left over from the run before: parsing must start from a clean record.
        ProgramParameters.UseIniFile = ProgramParameters.SqlTrace = ProgramParameters.SqlMonitor = true;
        ProgramParameters.UserName = ProgramParameters.Password = ProgramParameters.StartFile = QStringLiteral("old");

        ZScriptedPrompter prompter;
        ParseCommandLine(arguments);

        EXPECT_EQ(ProgramParameters.UseIniFile, c.UseIniFile);
        EXPECT_EQ(ProgramParameters.IniFileName, Expand(c.IniFileName));
        EXPECT_EQ(ProgramParameters.StartFile, Expand(c.StartFile));
        EXPECT_EQ(ProgramParameters.RejectedStartFile, Expand(c.RejectedStartFile));
        EXPECT_EQ(ProgramParameters.SqlTrace, c.SqlTrace);
        EXPECT_EQ(ProgramParameters.SqlTraceFile, Expand(c.SqlTraceFile));
        EXPECT_EQ(ProgramParameters.SqlMonitor, c.SqlMonitor);
        EXPECT_EQ(ProgramParameters.UserName, c.UserName);
        EXPECT_EQ(ProgramParameters.Password, c.Password);
        EXPECT_EQ(ProgramParameters.NoRawPlugin, c.NoRawPlugin);
        EXPECT_EQ(prompter.Texts(), c.Errors);
        for (const ZScriptedPrompter::Message &m : prompter.Messages()) {
            EXPECT_EQ(m.Kind, ZMessageKind::Error);
            EXPECT_EQ(m.Buttons, int(mbOK));
        }
    }
}

TEST_F(CommandLineTest, ARelativeStartFileIsTakenAbsolute)
{
    // The start file is remembered as the last catalogue: relative, it named nothing once the
    // program started from another folder.
    Touch(FRoot + QStringLiteral("files/a.fdb"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(FRoot + QStringLiteral("files")));
    ZScriptedPrompter prompter;
    ParseCommandLine({QStringLiteral("./a.fdb")});
    QDir::setCurrent(before);
    EXPECT_TRUE(QFileInfo(ProgramParameters.StartFile).isAbsolute()) << ProgramParameters.StartFile.toStdString();
    EXPECT_FALSE(ProgramParameters.StartFile.contains(QStringLiteral("./")));
    EXPECT_EQ(QFileInfo(ProgramParameters.StartFile).canonicalFilePath(),
              QFileInfo(FRoot + QStringLiteral("files/a.fdb")).canonicalFilePath());
}

TEST_F(CommandLineTest, WithoutArgumentsReadsTheProgramsOwnWithoutItsName)
{
    ZScriptedPrompter prompter;
    ParseCommandLine();
    const ZProgramParameters fromApplication = ProgramParameters;
    const QStringList fromApplicationMessages = prompter.Texts();
    prompter.Clear();
    ParseCommandLine(QCoreApplication::arguments().mid(1));

    // The program file exists, so taking the name along would make it the start file.
    EXPECT_NE(QFileInfo(fromApplication.StartFile).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(fromApplication.StartFile, ProgramParameters.StartFile);
    EXPECT_EQ(fromApplication.SqlMonitor, ProgramParameters.SqlMonitor);
    EXPECT_EQ(fromApplicationMessages, prompter.Texts());
}

TEST_F(CommandLineTest, UserDataFolderIsCreatedBelowConfigHome)
{
    const QString expected = FRoot + QStringLiteral("cfg/Vorhenmark/");
    ASSERT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(GetUserDataFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(GetUserDataFolder(), expected); // and found again
}

TEST_F(CommandLineTest, UserDataFolderFallsBackToHomeConfigWithParents)
{
    ScopedEnv noConfig("XDG_CONFIG_HOME", QString());
    const QString expected = FRoot + QStringLiteral("home/.config/Vorhenmark/");
    EXPECT_EQ(GetUserDataFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST_F(CommandLineTest, UserDataFolderThatCannotBeCreatedGivesApplicationDataFolder)
{
    // A file in the way blocks the folder even for root, unlike missing write permission.
    Touch(FRoot + QStringLiteral("cfg/Vorhenmark"));
    EXPECT_EQ(GetUserDataFolder(), FRoot + QStringLiteral("cfg/"));
}

TEST_F(CommandLineTest, UnknownFoldersGiveEmptyPaths)
{
    ScopedEnv noConfig("XDG_CONFIG_HOME", QString());
    ScopedEnv noHome("HOME", QString());
    EXPECT_EQ(GetUserDataFolder(), QString());
    EXPECT_EQ(GetUserProfileFolder(), QString());
}

TEST_F(CommandLineTest, ProfileFolderHasTrailingSeparator)
{
    EXPECT_EQ(GetUserProfileFolder(), FRoot + QStringLiteral("home/"));
    ScopedEnv slashed("HOME", FRoot + QStringLiteral("home/"));
    EXPECT_EQ(GetUserProfileFolder(), FRoot + QStringLiteral("home/"));
}

// ---- version ----

struct VersionCase
{
    const char *Name;
    QString Text;
    int32_t Major, Minor, Release, Build;
    QString Digits;
    int64_t Number;
};

class ProgramVersionTest : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(ProgramVersionTest, Parses)
{
    const VersionCase &c = GetParam();
    const ZProgVersion v = ParseProgramVersion(c.Text);
    EXPECT_EQ(v.Major, c.Major);
    EXPECT_EQ(v.Minor, c.Minor);
    EXPECT_EQ(v.Release, c.Release);
    EXPECT_EQ(v.Build, c.Build);
    EXPECT_EQ(v.Text, c.Digits);
    EXPECT_EQ(v.Number, c.Number);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ProgramVersionTest,
    ::testing::Values(
        VersionCase{"FourParts", "6.1.3.2", 6, 1, 3, 2, "0006000100030002", 6000100030002LL},
        VersionCase{"LargeParts", "12.345.6789.42", 12, 345, 6789, 42, "0012034567890042", 12034567890042LL},
        VersionCase{"MissingPartsAreZero", "6.1", 6, 1, 0, 0, "0006000100000000", 6000100000000LL},
        VersionCase{"BuildTakesTheRest", "6.1.3.2.7", 6, 1, 3, 0, "0006000100030000", 6000100030000LL},
        VersionCase{"UnreadableVersion", "?????", 0, 0, 0, 0, "0000000000000000", 0},
        VersionCase{"Empty", "", 0, 0, 0, 0, "0000000000000000", 0}),
    [](const ::testing::TestParamInfo<VersionCase> &info) { return std::string(info.param.Name); });

TEST(ProgramVersion, HigherMinorIsNewerWhateverReleaseAndBuild)
{
    struct Case { const char *Name; const char *Older; const char *Newer; };
    const Case cases[] = {
        {"MinorOverRelease", "6.1.9999.9999", "6.2.0.0"},
        {"MajorOverMinor", "6.9999.9999.9999", "7.0.0.0"},
        {"ReleaseOverBuild", "6.1.2.9999", "6.1.3.0"},
        {"Build", "6.1.3.1", "6.1.3.2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_LT(ParseProgramVersion(QLatin1String(c.Older)).Number, ParseProgramVersion(QLatin1String(c.Newer)).Number);
    }
}

TEST(ProgramVersion, KeyPathsCarryMajorAndMinor)
{
    const ZProgVersion v = ParseProgramVersion(QStringLiteral("6.1.3.2"));
    EXPECT_EQ(LayoutKeyPathOf(v), QStringLiteral("Software\\Vorhenmark\\Orvena\\6.1\\Layout\\"));
    EXPECT_EQ(MenuKeyPathOf(v), QStringLiteral("Software\\Vorhenmark\\Orvena\\6.1\\Menu\\"));
}

TEST(ProgramVersion, StartStateComesFromTheCompiledVersion)
{
    const ZProgVersion compiled = ParseProgramVersion(QStringLiteral(ORVENA_VERSION_TEXT));
    EXPECT_GT(compiled.Number, 0);
    EXPECT_EQ(ProgVersion.Text, compiled.Text);
    EXPECT_EQ(ProgVersion.Number, compiled.Number);
    EXPECT_EQ(LayoutKeyPath, LayoutKeyPathOf(compiled));
    EXPECT_EQ(MenuKeyPath, MenuKeyPathOf(compiled));
    ASSERT_NE(SQLMonitor, nullptr);
    EXPECT_FALSE(SQLMonitor->Active());
    EXPECT_EQ(SQLMonitor->FileName(), ProgramDir + QStringLiteral("sqlmonitor.log"));
    EXPECT_EQ(BrowserSortOrder[0], 3);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(BrowserSortOrder[i], 0);
    EXPECT_TRUE(BrowserColumns.isEmpty());
    EXPECT_EQ(DataBase, nullptr);
    EXPECT_EQ(Customising, nullptr);
    EXPECT_TRUE(Starting);
}

} // namespace
