#include <QDeadlineTimer>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include "BenchCatalogue.h"
#include "window/Program.h"
#include "RawReader.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "SqlTrace.h"
#include "records/Session.h"

namespace {

// The program folder is a temporary one holding what each case puts there; the texts the
// fixture loaded are freed, so the run has to load them itself.
class ProgramTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(FProgramDir.isValid());
        FreeLanguageFile();
        FOldProgramDir = ProgramDir;
        ProgramDir = FProgramDir.path() + QLatin1Char('/');
        SQLMonitor->SetActive(false);
        UnregisterLibRawReader();
    }
    void TearDown() override
    {
        ProgramDir = FOldProgramDir;
        SQLMonitor->SetActive(false);
        UnregisterLibRawReader();
        ShellTest::TearDown();
    }

    void PutDefinitionFile()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"),
                                ProgramDir + QStringLiteral("orvena.xml")));
    }
    void PutLanguageFile() { ASSERT_TRUE(WriteProgramLanguageFile(ProgramDir + QStringLiteral("orvena.lng"))); }

private:
    QTemporaryDir FProgramDir;
    QString FOldProgramDir;
};

TEST_F(ProgramTest, MissingRequiredFileEndsTheRunAfterTheErrorBox)
{
    struct Row
    {
        const char *Name;
        bool Definition;
        bool Language;
        int ExitCode;
        const char *Message;
    };
    const Row rows[] = {
        {"no definition file", false, true, 6, "FATAL: orvena.xml not found"},
        {"no language file", true, false, 7, "FATAL: orvena.lng not found"},
        {"neither: the definition file is named", false, false, 6, "FATAL: orvena.xml not found"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        QFile::remove(ProgramDir + QStringLiteral("orvena.xml"));
        QFile::remove(ProgramDir + QStringLiteral("orvena.lng"));
        if (row.Definition)
            PutDefinitionFile();
        if (row.Language)
            PutLanguageFile();
        ZScriptedPrompter prompter;
        EXPECT_EQ(RunOrvena({}), row.ExitCode);
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages().first().Kind, ZMessageKind::SevereError);
        EXPECT_EQ(prompter.Messages().first().Buttons, int(mbCancel));
        EXPECT_EQ(prompter.Messages().first().Text, QString::fromLatin1(row.Message));
        // Nothing of the run exists: it ended before the texts, the session or any window.
        EXPECT_EQ(LanguageList, nullptr);
        EXPECT_EQ(Session, nullptr);
        EXPECT_EQ(MainForm, nullptr);
        EXPECT_EQ(Config, nullptr);
    }
}

// The whole run: the window is shown from inside the message loop and closed there as the
// user would; closing it ends the loop and the run cleans up behind it.
TEST_F(ProgramTest, RunsTheMainWindowUntilItClosesAndEndsInOrder)
{
    PutDefinitionFile();
    PutLanguageFile();
    struct Row
    {
        const char *Name;
        QStringList Arguments;
        bool Monitor;
        bool LibRaw;
    };
    const Row rows[] = {
        {"plain start", {}, false, true},
        {"SQL monitor, no RAW reader", {QStringLiteral("-s"), QStringLiteral("-irs")}, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        SQLMonitor->SetActive(false);
        UnregisterLibRawReader();
        struct Seen
        {
            bool Ran = false;
            bool Visible = false;
            QString Title;
            qsizetype Docks = 0;
            bool HaveSession = false;
            bool HaveTexts = false;
            bool Monitor = false;
            bool LibRaw = false;
        } seen;
        QTimer::singleShot(0, [&seen] {
            seen.Ran = true;
            if (!MainForm)
                return;
            seen.Visible = MainForm->isVisible();
            seen.Title = MainForm->windowTitle();
            seen.Docks = MainForm->findChildren<QDockWidget *>().size();
            seen.HaveSession = Session != nullptr;
            seen.HaveTexts = LanguageList != nullptr;
            seen.Monitor = SQLMonitor->Active();
            seen.LibRaw = LibRawReaderRegistered();
            MainForm->close();
        });
        ZScriptedPrompter prompter;
        EXPECT_EQ(RunOrvena(row.Arguments), 0);
        EXPECT_TRUE(prompter.Messages().isEmpty());

        ASSERT_TRUE(seen.Ran);
        EXPECT_TRUE(seen.Visible);
        EXPECT_EQ(seen.Title, QStringLiteral("Orvena"));
        EXPECT_EQ(seen.Docks, 10);
        EXPECT_TRUE(seen.HaveSession);
        EXPECT_TRUE(seen.HaveTexts);
        EXPECT_EQ(seen.Monitor, row.Monitor);
        EXPECT_EQ(seen.LibRaw, row.LibRaw);
        EXPECT_TRUE(Closing);

        EXPECT_EQ(MainForm, nullptr);
        EXPECT_EQ(Config, nullptr);
        EXPECT_EQ(Session, nullptr);
        EXPECT_EQ(LanguageList, nullptr);
        const ZRegistryStore registry = Registry();
        EXPECT_TRUE(registry.ValueExists(LayoutKeyPath, QStringLiteral("DockLayout")));
        EXPECT_TRUE(registry.ValueExists(MenuKeyPath + QStringLiteral("factory"), QStringLiteral("BarLayout")));
        EXPECT_TRUE(registry.ValueExists(QStringLiteral("Software\\Vorhenmark\\Orvena\\%1.%2\\MainForm")
                                             .arg(ProgVersion.Major)
                                             .arg(ProgVersion.Minor),
                                         QStringLiteral("Position")));
        Closing = false;
    }
}

// Reads the program's error channel, passing it on, until a line holds the text; false when the
// time runs out or the program ends first.
bool WaitForErrorLine(QProcess &program, const QByteArray &text, int ms)
{
    QByteArray seen;
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        const QByteArray chunk = program.readAllStandardError();
        std::fputs(chunk.constData(), stderr);
        seen += chunk;
        for (const QByteArray &line : seen.split('\n'))
            if (line.contains(text))
                return true;
    }
    return false;
}

// The program itself, as a logout, a Ctrl+C or a kill ends it: the settings in an ini file, a
// catalogue open, one signal. The client library's own catch once took the signal there and
// could lose it for the rest of the run, and the detach at the end never returned.
TEST(ProgramSignalTest, OneTerminationSignalEndsTheProgramInIniModeWithTheCatalogueOpen)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString catalogue = home.filePath(QStringLiteral("signal.fdb"));
        ASSERT_TRUE(GenerateOneFilmCatalogue(QStringLiteral(ORVENA_GENCAT), 20, catalogue));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The program says on its error channel when the open has ended.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvena.open.info=true"));
        environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        program.setReadChannel(QProcess::StandardError);
        program.start(QStringLiteral(ORVENA_PROGRAM),
                      {QStringLiteral("-i") + home.filePath(QStringLiteral("orvena.ini")), catalogue});
        ASSERT_TRUE(program.waitForStarted());
        const bool open = WaitForErrorLine(program, "catalogue open: " + QFile::encodeName(catalogue), 60000);
        if (!open) {
            program.kill();
            program.waitForFinished();
        }
        ASSERT_TRUE(open) << "the program never said that it had opened the catalogue";
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        const bool ended = program.waitForFinished(10000);
        std::fputs(program.readAllStandardError().constData(), stderr);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        ASSERT_TRUE(ended) << "the program did not end within ten seconds of one signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("orvena.ini")))) << "the settings were not saved";
    }
}

} // namespace
