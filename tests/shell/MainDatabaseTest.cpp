// The main window with its database controller: the start database from the command line and
// from the remembered setting, the title and explorer caption around open and close, and the
// open of a catalogue that needs a login, and of one the new-database wizard made.
#include "CatalogueFixture.h"
#include "window/Defs.h"
#include "DlgLogin.h"
#include "DlgNewInternalDatabase.h"
#include "FileDialogs.h"
#include "window/MainDatabase.h"
#include "ObjectTypes.h"
#include "OrvenaApplication.h"
#include "PrgConfig.h"
#include "Passwords.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "database/DataBase.h"
#include "records/ColumnTable.h"
#include "records/Session.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QFileInfo>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include "records/TableNumbers.h"


namespace {

using columndata::tBenutzer;

// Each test gets a catalogue file of its own and a session behind the global Session pointer. A
// fatal failure in SetUp keeps the test body from running, while TearDown still runs.
class MainDatabaseTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The global points into the fixture, so TearDown has to clear it before FSession is
        // destroyed.
        Session = &FSession;
        // The expected titles, such as "Orvena 6.1", show the first two parts of this version.
        ProgVersion = ParseProgramVersion(QStringLiteral("6.1.0.0"));
        FFile = NewFirebirdCatalogueFile(QStringLiteral("mainwindow"));
        ASSERT_FALSE(FFile.isEmpty());
        // This name comes back in the window title and the explorer caption once the file is open.
        MarkCatalogueInUse(FFile, QStringLiteral("Archiv Süd"));
    }
    void TearDown() override
    {
        Session = nullptr;
        ShellTest::TearDown();
    }

    // Shows the window and lets its auto-open timer run.
    static void ShowAndWaitForAutoOpen(TMainForm &form)
    {
        form.show();
        // The timer clears Starting, then opens before it returns.
        QDeadlineTimer deadline(5000);
        // The timer's handler runs wholly inside processEvents, so when the loop sees Starting
        // false the open has ended too. Starting must be true on entry: if it were already false,
        // the loop would end at once and nothing would have been waited for.
        while (Starting && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        // A fatal failure in this helper ends only the helper; the calling test goes on to its own
        // checks.
        ASSERT_FALSE(Starting) << "the auto-open timer never fired";
    }

    ZSession FSession;
    QString FFile;
};

TEST_F(MainDatabaseTest, TheStartFileOfTheCommandLineOpensAndCloses)
{
    ProgramParameters.StartFile = FFile;
    TMainForm form;
    // The controller is declared after the window it refers to, so it is destroyed first.
    ZMainDatabase controller(form);
    EXPECT_TRUE(form.Action(actOpen)->isEnabled());
    EXPECT_TRUE(form.Action(actNew)->isEnabled());
    ShowAndWaitForAutoOpen(form);
    ASSERT_NE(DataBase, nullptr);
    EXPECT_EQ(DataBase->DatabaseFileName(), FFile);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Orvena 6.1 [Archiv Süd]"));
    EXPECT_EQ(ApplicationTitle(), form.windowTitle()) << "the application title takes the title";
    EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains(QStringLiteral("Archiv")))
        << "Qt appends its display name to every dialog's title";
    EXPECT_EQ(form.dxPanelExplorer->windowTitle(), QStringLiteral("Archiv Süd"));
    EXPECT_TRUE(form.Action(actClose)->isEnabled());
    EXPECT_EQ(Config->GetDataBase(), FFile) << "the file opened is remembered";

    form.Action(actClose)->trigger();
    EXPECT_EQ(DataBase, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Orvena 6.1"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Orvena 6.1"));
    // Without a catalogue the caption falls back to a text of the language file instead of keeping
    // the old name.
    EXPECT_EQ(form.dxPanelExplorer->windowTitle(), GetLangText(645));
}

TEST_F(MainDatabaseTest, ATerminationSignalClosesTheWindowWithTheCatalogueStillAttached)
{
    // The settings in an ini file once left the client library's thread to take the signal, and
    // the detach afterwards never ended; a signal at once, before that thread was ready, was lost.
    struct Case
    {
        const char *Name;
        bool IniMode;
        bool AtOnce;
    };
    for (const Case &c : {Case{"registry", false, false}, Case{"ini file", true, false},
                          Case{"ini file, signal at once", true, true}, Case{"registry, signal at once", false, true}}) {
        SCOPED_TRACE(c.Name);
        // The round before left Starting false and Closing true. Without this reset the wait for
        // the auto-open would end at once, and the check of Closing would pass without any signal.
        Starting = true;
        Closing = false;
        ProgramParameters.StartFile = FFile;
        // The window makes the settings object, so the choice between ini file and registry has to
        // be made before the window exists. The file name is set in the registry rounds as well;
        // this flag alone decides.
        ProgramParameters.UseIniFile = c.IniMode;
        ProgramParameters.IniFileName = ConfigPath(QStringLiteral("orvena.ini"));
        TMainForm form;
        ZMainDatabase controller(form);
        ShowAndWaitForAutoOpen(form);
        ASSERT_NE(DataBase, nullptr);
        ASSERT_EQ(Config->GetSaveToIniFile(), c.IniMode);
        // kill() addresses the process and not a thread, so the system may hand the signal to any
        // thread that does not block it, one of the client library's included.
        if (c.AtOnce)
            ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        else
            SendTerminationSignalAfterAttaching();
        // The window closes only while events are processed, so the loop pumps them until it is
        // hidden, for at most ten seconds.
        QDeadlineTimer deadline(10000);
        while (form.isVisible() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(Closing);
        // The client library did not shut the attachment down: the catalogue still answers, and
        // closes in order.
        ASSERT_NE(DataBase, nullptr);
        // Made before the catalogue is used again, so that a message shown by the query or by the
        // close is recorded and fails the last check.
        ZScriptedPrompter prompter;
        // The query needs a working attachment; the pointer alone would also be set if the
        // attachment behind it had been shut down.
        EXPECT_NO_THROW(DataBase->CountConnections());
        QElapsedTimer clock;
        clock.start();
        controller.CloseDatabase(false);
        EXPECT_LT(clock.elapsed(), 5000) << "the catalogue took long to close";
        EXPECT_EQ(DataBase, nullptr);
        EXPECT_TRUE(prompter.Messages().empty());
    }
}

TEST_F(MainDatabaseTest, TheRememberedDatabaseOpensOnlyWhenRememberingIsOn)
{
    // The remembered file exists in both rounds, so the setting alone decides whether DataBase is
    // set.
    for (const bool remember : {false, true}) {
        SCOPED_TRACE(remember ? "remembering on" : "remembering off");
        Starting = true;
        TMainForm form;
        ZMainDatabase controller(form);
        // Config exists only once the window is made, and the values are read when the timer
        // fires, so they are set between construction and show.
        Config->SetRememberLastDataBase(remember);
        Config->SetDataBase(FFile);
        ShowAndWaitForAutoOpen(form);
        EXPECT_EQ(DataBase != nullptr, remember);
        // In the first round nothing is open here, so this call also has to cope with having no
        // catalogue.
        form.CloseDatabase();
    }
}

TEST_F(MainDatabaseTest, ARememberedFileThatIsGoneOpensNothing)
{
    TMainForm form;
    ZMainDatabase controller(form);
    Config->SetRememberLastDataBase(true);
    // The suffix turns the name into that of a file that does not exist. A remembered file that is
    // gone is passed over without a message, unlike a rejected start file of the command line,
    // which is reported.
    Config->SetDataBase(FFile + QStringLiteral(".weg"));
    ZScriptedPrompter prompter;
    ShowAndWaitForAutoOpen(form);
    EXPECT_EQ(DataBase, nullptr);
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

TEST_F(MainDatabaseTest, ACatalogueWithUsersOpensAfterTheLoginAndStaysClosedWhenItIsCancelled)
{
    {
        // The user is written through a separate database object, which is gone at the end of this
        // block, before the controller opens the same file.
        ZDataBase db;
        db.SetDatabaseFileName(FFile);
        ASSERT_TRUE(db.Connect(sqlFirebird));
        // The record is declared after the database it comes from and so is destroyed before it.
        std::unique_ptr<ZDataRecord> user = db.GetTable(tBenutzer)->CreateRecord();
        user->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        user->Fields().FieldByName(QStringLiteral("kurzzeichen"))->SetAsString(QStringLiteral("MM"));
        // The hash is made from capitals, while the login below types "abc12" and "mm" and must
        // still succeed: the case of sign and password does not count.
        user->Fields().FieldByName(QStringLiteral("passwort"))->SetAsString(HashPassword(QStringLiteral("ABC12")));
        user->Fields().FieldByName(QStringLiteral("aktiv"))->SetAsBoolean(true);
        user->FieldByID(106)->SetAsBoolean(true);
        user->InsertRecord();
    }
    TMainForm form;
    ZMainDatabase controller(form);
    ZScriptedPrompter prompter;
    // The login is a modal dialog of its own: answered from the event loop it runs, once it shows.
    QTimer poll;
    // Arms the timer for one login. It has to run before OpenDatabaseFile, which does not return
    // until the modal dialog is answered. The inner function outlives this call, so it takes logIn
    // by value, while poll lives until the test ends.
    const auto answerLogin = [&poll](bool logIn) {
        // Without this the handler of the cancelled login would stay connected and reject the
        // second dialog too.
        poll.disconnect();
        QObject::connect(&poll, &QTimer::timeout, [&poll, logIn] {
            // Null until the login is the active modal window; the timer then simply tries again
            // 10 ms later.
            auto *login = qobject_cast<TDlgLogin *>(QApplication::activeModalWidget());
            if (!login)
                return;
            // Stopped before answering, so no further tick can answer twice. A stopped timer is
            // also the proof that the dialog appeared, which the test checks after each open.
            poll.stop();
            if (!logIn) {
                login->reject();
                return;
            }
            login->Edit_User->setText(QStringLiteral("mm"));
            login->Edit_Password->setText(QStringLiteral("abc12"));
            login->Btn_AnmeldenClick();
        });
        poll.start(10);
    };
    answerLogin(false);
    controller.OpenDatabaseFile(FFile, false);
    EXPECT_FALSE(poll.isActive()) << "no login dialog";
    EXPECT_EQ(DataBase, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Orvena 6.1"));

    answerLogin(true);
    controller.OpenDatabaseFile(FFile, false);
    EXPECT_FALSE(poll.isActive()) << "no login dialog";
    EXPECT_NE(DataBase, nullptr);
    EXPECT_EQ(FSession.UserShortSign, QStringLiteral("MM"));
    EXPECT_TRUE(prompter.Messages().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    controller.CloseDatabase(true);
}

TEST_F(MainDatabaseTest, ACatalogueMadeByTheWizardOpens)
{
    // Declared first and so removed last, after the catalogue inside it has been closed.
    QTemporaryDir dir;
    ZNewDatabaseRequest request;
    request.Folder = dir.path() + QLatin1Char('/');
    request.Name = QStringLiteral("Neues Archiv");
    // In place before the creation, so that messages of the creation as well as of the open would
    // be recorded.
    ZScriptedPrompter prompter;
    CreateNewDatabase(request);
    TMainForm form;
    ZMainDatabase controller(form);
    EXPECT_TRUE(form.Action(actNew)->isEnabled());
    controller.OpenDatabaseFile(NewDatabasePath(request), false);
    ASSERT_NE(DataBase, nullptr);
    EXPECT_EQ(DataBase->DatabaseFileName(), NewDatabasePath(request));
    EXPECT_TRUE(prompter.Messages().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    controller.CloseDatabase(true);
}

TEST_F(MainDatabaseTest, NewAndOpenAskBeforeTheOpenCatalogueIsReplaced)
{
    const QString other = NewFirebirdCatalogueFile(QStringLiteral("replacement"));
    ASSERT_FALSE(other.isEmpty());
    MarkCatalogueInUse(other, QStringLiteral("Archiv Nord"));
    TMainForm form;
    ZMainDatabase controller(form);
    // What the wizard or the open dialog gives; an empty name is a cancel.
    QString chosen;
    bool chosenReadOnly = false;
    // The function reads chosen by reference, so each round's value reaches the wizard without
    // setting it again.
    controller.NewDatabaseWizard = [&chosen] { return chosen; };
    struct Case
    {
        const char *Name;
        ZAppAction Command;
        bool Chosen;
        QList<ZModalResult> Answers; // empty: no question may come
        bool Replaced;
    };
    // The choice comes before the question. A cancelled choice asks nothing, "open declined" asks
    // once and keeps FFile, and "open agreed" asks once and ends with the other file.
    const Case cases[] = {
        {"open cancelled", actOpen, false, {}, false},
        {"open declined", actOpen, true, {mrNo}, false},
        {"open agreed", actOpen, true, {mrYes}, true},
        {"new cancelled", actNew, false, {}, false},
        {"new declined", actNew, true, {mrNo}, false},
        {"new agreed", actNew, true, {mrYes}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each round closes its catalogue at the end, so each starts again with FFile open.
        controller.OpenDatabaseFile(FFile, false);
        ASSERT_NE(DataBase, nullptr);
        chosen = c.Chosen ? other : QString();
        // Only the open dialog can ask for read-only. The wizard gives just a name, so a catalogue
        // it replaces the old one with must be writable.
        chosenReadOnly = c.Command == actOpen;
        {
            ZScriptedPrompter prompter(c.Answers);
            if (c.Command == actOpen)
                prompter.AnswerOpenFile(chosen, chosenReadOnly);
            form.Action(c.Command)->trigger();
            if (c.Command == actOpen) {
                ASSERT_EQ(prompter.OpenFileRequests().size(), 1);
                const ZOpenFileRequest &request = prompter.OpenFileRequests().front();
                EXPECT_EQ(request.FormName, QStringLiteral("DlgOpenDataBase"));
                EXPECT_EQ(request.Filter, GetLangText(469));
                EXPECT_TRUE(request.ShowReadOnly);
            }
            // One message for each scripted answer: a cancelled round must have none, an answered
            // one exactly one.
            ASSERT_EQ(prompter.Messages().size(), c.Answers.size());
            if (!c.Answers.isEmpty()) {
                EXPECT_EQ(prompter.Messages().front().Text, GetLangText(9560));
            }
        }
        ASSERT_NE(DataBase, nullptr);
        EXPECT_EQ(DataBase->DatabaseFileName(), c.Replaced ? other : FFile);
        // When nothing was replaced the first catalogue is still open, and the chosen read-only
        // state says nothing about it.
        if (c.Replaced) {
            EXPECT_EQ(DataBase->ReadOnly(), chosenReadOnly);
        }
        controller.CloseDatabase(true);
    }
    // With no catalogue open there is nothing to replace and nothing to ask.
    ZScriptedPrompter prompter;
    prompter.AnswerOpenFile(other);
    form.Action(actOpen)->trigger();
    ASSERT_NE(DataBase, nullptr);
    EXPECT_EQ(DataBase->DatabaseFileName(), other);
    EXPECT_TRUE(prompter.Messages().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    controller.CloseDatabase(true);
}

// The program's own folder holds no catalogues here: until a catalogue was opened from a
// folder, the dialog must not start there, and afterwards it starts where the last one was.
TEST_F(MainDatabaseTest, TheOpenDialogStartsInTheFolderOfTheLastCatalogueOpened)
{
    // The test keeps a settings object of its own to look into it directly. The guard is declared
    // before the window and after config, so Config is cleared once window and controller are gone
    // but before the object ends.
    TPrgConfig config;
    Config = &config;
    const auto restore = qScopeGuard([] { Config = nullptr; });
    const QString other = NewFirebirdCatalogueFile(QStringLiteral("elsewhere"));
    ASSERT_FALSE(other.isEmpty());
    MarkCatalogueInUse(other, QStringLiteral("Archiv West"));
    TMainForm form;
    ZMainDatabase controller(form);
    const QString folder = QFileInfo(other).absolutePath();
    struct Step
    {
        const char *Name;
        QString Answer;
        QString StartFolder;
        bool Remembered;
    };
    // The steps build on each other. The second dialog still starts without a folder, because only
    // its answer makes one known; the third starts there, and its cancel leaves the catalogue of
    // the second open.
    const Step steps[] = {
        {"cancelled, nothing remembered", QString(), QString(), false},
        {"opened", other, QString(), true},
        {"started in the folder of the one opened", QString(), folder, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.Name);
        ZScriptedPrompter prompter;
        prompter.AnswerOpenFile(step.Answer);
        form.Action(actOpen)->trigger();
        ASSERT_EQ(prompter.OpenFileRequests().size(), 1);
        EXPECT_EQ(prompter.OpenFileRequests().front().StartFolder, step.StartFolder);
        EXPECT_EQ(config.IsOpenDirectoryRemembered(), step.Remembered);
        if (step.Remembered) {
            EXPECT_EQ(config.GetOpenDirectory(), folder);
        }
    }
    ASSERT_NE(DataBase, nullptr);
    EXPECT_EQ(DataBase->DatabaseFileName(), other);
    controller.CloseDatabase(true);
}

TEST_F(MainDatabaseTest, TheControllerMayOutliveTheWindow)
{
    // Hands the controller out of the scope in which its window lived. The checks inside are
    // EXPECT because ASSERT returns without a value, which a function returning the controller
    // cannot do.
    auto controller = [&] {
        auto *form = new TMainForm();
        auto made = std::make_unique<ZMainDatabase>(*form);
        made->OpenDatabaseFile(FFile, false);
        EXPECT_NE(DataBase, nullptr);
        delete form; // closes the catalogue through the controller
        EXPECT_EQ(DataBase, nullptr);
        return made;
    }();
    // The destructor runs with the window already deleted, so it must not reach for it any more.
    controller.reset();
    EXPECT_EQ(DataBase, nullptr);
}

// The program's filters alternate name and patterns, parted by "|", with ";" between patterns. Qt
// wants the patterns in brackets with blanks between them and ";;" between entries, so
// "A|*.a|B|*.b" becomes "A (*.a);;B (*.b)".
TEST(FileDialogFilter, PairsOfNameAndPatterns)
{
    const struct
    {
        const char *name;
        QString filter;
        QString expected;
    } cases[] = {
        {"one pair", QStringLiteral("Firebird|*.fdb"), QStringLiteral("Firebird (*.fdb)")},
        {"several patterns", QStringLiteral("Alle|*.fdb;*.fbc"), QStringLiteral("Alle (*.fdb *.fbc)")},
        {"two pairs", QStringLiteral("A|*.a|B|*.b"), QStringLiteral("A (*.a);;B (*.b)")},
        {"a name without patterns is dropped", QStringLiteral("A|*.a|B"), QStringLiteral("A (*.a)")},
        {"empty", QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileDialogFilter(c.filter), c.expected) << c.name;
}

TEST(FileDialogFilter, TheOpenFilterOfTheLanguageFileOffersEveryCatalogueKind)
{
    QFile source(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.de.txt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(source.readAll());
    const qsizetype at = text.indexOf(QStringLiteral("constant,00469,\""));
    ASSERT_GE(at, 0);
    // 16 is the length of the text searched for, so start is the first character after the opening
    // quote; the filter runs from there to the next quote.
    const qsizetype start = at + 16;
    const QString filter = FileDialogFilter(text.mid(start, text.indexOf(QLatin1Char('"'), start) - start));
    // The first entry is the one that has to list all kinds together; later entries do not count
    // here.
    const QString all = filter.section(QStringLiteral(";;"), 0, 0);
    for (const char *extension : {"*.fdb", "*.fbc", "*.mysql", "*.ado", "*.ora", "*.bdb", "*.oxf"})
        EXPECT_TRUE(all.contains(QLatin1String(extension))) << extension;
}

} // namespace
