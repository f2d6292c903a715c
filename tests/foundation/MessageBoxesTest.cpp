/*
 * Tests the message boxes, the confirmations with their remembered answers, and the internal error
 * that shows a box and then throws. Most tests put a ZScriptedPrompter in place, which hands out
 * prepared answers and records what it was asked, so no window opens. The others let the real
 * dialogs open and answer them from a timer that fires inside the modal event loop. Language texts
 * and settings are globals: the fixtures install them before a test and take them back after it.
 * The handling of exceptions thrown from slots is checked in a separate process by comparing its
 * output.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "DlgInternalErrorBox.h"
#include "DlgSindSieSicher.h"
#include "Language.h"
#include "LanguageSource.h"
#include "MessageBoxes.h"
#include "PrgConfig.h"
#include "ScriptedPrompter.h"

namespace message_boxes_test {

// Text 9250 is the frame the library error routines put around a library's own words. Number 4711
// must stay absent, because the cases for a missing text ask for it.
const char kSource[] =
    "constant,00100,\"Frage?\"\n"
    "constant,00101,\"Film %s hat %d Bilder\"\n"
    "constant,09250,\"Einzelheiten: %s\"\n"
    "DlgSindSieSicher,Caption,\"Sind Sie sicher?\"\n"
    "DlgSindSieSicher,Label1,\"Wirklich löschen?\"\n"
    "DlgSindSieSicher,Btn_Ja,\"&Ja\"\n"
    "DlgSindSieSicher,Btn_Nein,\"&Nein\"\n"
    "DlgInternalErrorBox,Btn_Danke,Danke\n";

// Expected back unchanged in the box, in the exception's id and on the second line of its message.
const char kId[] = "0123456789ABCDEF0123456789ABCDEF";

// A language file built from a source in a temporary folder, loaded for the test's lifetime.
class LanguageFixture : public ::testing::Test
{
protected:
    // A failed ASSERT in here makes gtest skip the test's body, so no test runs without its texts.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QByteArray lng;
        QString error;
        ASSERT_TRUE(BuildLanguageFile(kSource, lng, error)) << error.toStdString();
        const QString path = m_dir.filePath(QStringLiteral("orvena.lng"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lng);
        // The file object is still in scope, so it has to be closed here to get its buffered bytes
        // onto the disk before the loader reads the path.
        file.close();
        ASSERT_TRUE(LoadLanguageFileFrom(path));
    }
    // The list is global; without this the texts would stay loaded for the tests that follow.
    void TearDown() override { FreeLanguageFile(); }

    QTemporaryDir m_dir;
};

using MessageBoxes = LanguageFixture;

struct BoxCase
{
    const char *name;
    // Runs the routine under test and passes its result on; a routine without a result is wrapped
    // in None.
    std::function<ZModalResult()> call;
    ZMessageKind kind;
    // The mb flags of the expected buttons, joined by or; the comparison is exact, so an extra
    // button fails too.
    int buttons;
    QString text;
    ZModalResult answer; // scripted; mrNone for boxes that only inform
};

// Lets a routine without a result fit BoxCase::call. The mrNone it returns equals the answer field
// of those cases, so one comparison serves both sorts.
ZModalResult None(const std::function<void()> &f)
{
    f();
    return mrNone;
}

TEST_F(MessageBoxes, EveryRoutineShowsItsKindButtonsAndText)
{
    // The cases capture these locals by reference, which holds because they are called before the
    // test returns.
    const QVariantList args{QStringLiteral("F1"), 12};
    // Text 101 with the two arguments filled in: F1 replaces %s and 12 replaces %d.
    const QString fmt = QStringLiteral("Film F1 hat 12 Bilder");
    const QString q = QStringLiteral("Frage?");
    const QString t = QStringLiteral("Text");
    using K = ZMessageKind;
    // The scripted answers differ among the asking boxes, so a routine that returned a fixed
    // result would show. Severe errors and the two warnings named Cancel offer a lone Cancel
    // button, the other informing boxes a lone OK. A library's words follow after a blank line and
    // the frame of text 9250; a detail of two blanks trims to nothing, and then both the blank
    // line and the frame are left out.
    const BoxCase cases[] = {
        {"AskYesNo", [&] { return AskYesNo(t); }, K::Confirmation, mbYes | mbNo, t, mrNo},
        {"AskYesNoLang", [] { return AskYesNoLang(100); }, K::Confirmation, mbYes | mbNo, q, mrYes},
        {"AskYesNoLangFmt", [&] { return AskYesNoLangFmt(101, args); }, K::Confirmation, mbYes | mbNo, fmt, mrYes},
        {"AskYesNoCancel", [&] { return AskYesNoCancel(t); }, K::Confirmation, mbYes | mbNo | mbCancel, t, mrCancel},
        {"AskYesNoCancelLang", [] { return AskYesNoCancelLang(100); }, K::Confirmation, mbYes | mbNo | mbCancel, q, mrNo},
        {"AskOkCancelLang", [] { return AskOkCancelLang(100); }, K::Confirmation, mbOK | mbCancel, q, mrOk},
        {"ShowErrorMessage", [&] { return None([&] { ShowErrorMessage(t); }); }, K::Error, mbOK, t, mrNone},
        {"ShowLangError", [] { return None([] { ShowLangError(100); }); }, K::Error, mbOK, q, mrNone},
        {"ShowLangErrorFmt", [&] { return None([&] { ShowLangErrorFmt(101, args); }); }, K::Error, mbOK, fmt, mrNone},
        {"ShowFatalMessage", [&] { return None([&] { ShowFatalMessage(t); }); }, K::SevereError, mbCancel, t, mrNone},
        {"ShowLangFatal", [] { return None([] { ShowLangFatal(100); }); }, K::SevereError, mbCancel, q, mrNone},
        {"ShowLangFatalFmt", [&] { return None([&] { ShowLangFatalFmt(101, args); }); }, K::SevereError, mbCancel, fmt, mrNone},
        {"ShowInfoMessage", [&] { return None([&] { ShowInfoMessage(t); }); }, K::Information, mbOK, t, mrNone},
        {"ShowInfo", [&] { return None([&] { ShowInfo(t); }); }, K::Information, mbOK, t, mrNone},
        {"ShowLangInfo", [] { return None([] { ShowLangInfo(100); }); }, K::Information, mbOK, q, mrNone},
        {"ShowLangInfoFmt", [&] { return None([&] { ShowLangInfoFmt(101, args); }); }, K::Information, mbOK, fmt, mrNone},
        {"ShowWarningMessage", [&] { return None([&] { ShowWarningMessage(t); }); }, K::Warning, mbOK, t, mrNone},
        {"ShowLangWarning", [] { return None([] { ShowLangWarning(100); }); }, K::Warning, mbOK, q, mrNone},
        {"ShowWarningCancel", [&] { return None([&] { ShowWarningCancel(t); }); }, K::Warning, mbCancel, t, mrNone},
        {"ShowLangWarningCancel", [] { return None([] { ShowLangWarningCancel(100); }); }, K::Warning, mbCancel, q, mrNone},
        // What a library said stays below our sentence, trimmed; without it the sentence stands alone.
        {"ShowLibraryError", [&] { return None([&] { ShowLibraryError(t, QStringLiteral(" No space left on device\n")); }); },
         K::Error, mbOK, t + QStringLiteral("\n\nEinzelheiten: No space left on device"), mrNone},
        {"ShowLangLibraryError", [] { return None([] { ShowLangLibraryError(100, QStringLiteral("Permission denied")); }); },
         K::Error, mbOK, q + QStringLiteral("\n\nEinzelheiten: Permission denied"), mrNone},
        {"ShowLangLibraryErrorFmt", [&] { return None([&] { ShowLangLibraryErrorFmt(101, args, QStringLiteral("lock conflict")); }); },
         K::Error, mbOK, fmt + QStringLiteral("\n\nEinzelheiten: lock conflict"), mrNone},
        {"ShowLibraryFatal", [&] { return None([&] { ShowLibraryFatal(t, QStringLiteral("I/O error")); }); },
         K::SevereError, mbCancel, t + QStringLiteral("\n\nEinzelheiten: I/O error"), mrNone},
        {"ShowLangLibraryFatal", [] { return None([] { ShowLangLibraryFatal(100, QStringLiteral("I/O error")); }); },
         K::SevereError, mbCancel, q + QStringLiteral("\n\nEinzelheiten: I/O error"), mrNone},
        {"ShowLangLibraryInfo", [] { return None([] { ShowLangLibraryInfo(100, QStringLiteral("I/O error")); }); },
         K::Information, mbOK, q + QStringLiteral("\n\nEinzelheiten: I/O error"), mrNone},
        {"library error without detail", [&] { return None([&] { ShowLibraryError(t, QStringLiteral("  ")); }); }, K::Error,
         mbOK, t, mrNone},
        // Without the sentence's text the library's words still fill the box.
        {"library error without its text", [] { return None([] { ShowLangLibraryError(4711, QStringLiteral("I/O error")); }); },
         K::Error, mbOK, QStringLiteral("Einzelheiten: I/O error"), mrNone},
        // A missing language text shows an empty box rather than failing.
        {"missing text number", [] { return None([] { ShowLangError(4711); }); }, K::Error, mbOK, QString(), mrNone},
    };
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new prompter for each case starts with no recorded messages, so the count below
        // belongs to this call alone.
        ZScriptedPrompter prompter;
        if (c.answer != mrNone)
            prompter.Answer(c.answer);
        EXPECT_EQ(c.call(), c.answer);
        // Fatal, because first() must not be called on an empty list. It also catches a routine
        // that shows two boxes.
        ASSERT_EQ(prompter.Messages().size(), 1);
        const auto &m = prompter.Messages().first();
        EXPECT_EQ(m.Kind, c.kind);
        EXPECT_EQ(m.Buttons, c.buttons);
        EXPECT_EQ(m.Text, c.text);
    }
}

TEST(InternalError, ShowsTheBoxThenThrowsWithTheIdOnItsOwnLine)
{
    ZScriptedPrompter prompter;
    // Caught by hand instead of with EXPECT_THROW, since both the message and the id of the
    // exception are examined.
    try {
        ShowInternalError(kId);
        // Reached if nothing was thrown; FAIL then leaves the test with an error.
        FAIL() << "ShowInternalError returned";
    } catch (const EInternalError &e) {
        EXPECT_STREQ(e.what(), "#INTERNAL ERROR\n0123456789ABCDEF0123456789ABCDEF");
        EXPECT_EQ(e.id(), QString::fromLatin1(kId));
    }
    // Recorded although the call ended in an exception, which proves that the box comes before the
    // throw.
    EXPECT_EQ(prompter.InternalErrors(), QStringList{QString::fromLatin1(kId)});
    // The box is the only window before the exception; the message comes from whoever catches it.
    EXPECT_EQ(prompter.Texts(), QStringList{QString::fromLatin1(kId)});
}

TEST(InternalError, IsAStdRuntimeError)
{
    // Takes the place of the real box, which would wait for a click.
    ZScriptedPrompter prompter;
    EXPECT_THROW(ShowInternalError(kId), std::runtime_error);
}

// Settings in a temporary registry file, installed as the global Config.
class Confirmations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_config = std::make_unique<TPrgConfig>(m_dir.filePath(QStringLiteral("registry")));
        // Kept so that TearDown can put back the settings the rest of the run works with.
        m_previous = Config;
        Config = m_config.get();
    }
    void TearDown() override
    {
        // The global is turned away first, so that it does not point at the settings object once
        // that is destroyed.
        Config = m_previous;
        m_config.reset();
    }
    // Reads the mark for a confirmation key past ConfirmAction. A key that was never stored gives
    // the default 0, so 0 here means that the question will be asked again.
    int stored(const QString &key) const
    {
        return m_config->ReadInteger(QStringLiteral("Dialogs\\DlgSindSieSicher"), key, 0);
    }

    // Builds the answer a user would give: the button pressed and the state of the two check
    // boxes.
    static ZConfirmAnswer answer(ZModalResult result, bool doNotShowAgain, bool noPixUpdate = false)
    {
        ZConfirmAnswer a;
        a.result = result;
        a.doNotShowAgain = doNotShowAgain;
        a.noPixUpdate = noPixUpdate;
        return a;
    }

    // Declared before m_config, because the settings live in a file in this folder.
    QTemporaryDir m_dir;
    std::unique_ptr<TPrgConfig> m_config;
    TPrgConfig *m_previous = nullptr;
};

TEST_F(Confirmations, AlwaysYesIsStoredUnderTheDialogsNameAndSkipsTheDialog)
{
    ZScriptedPrompter prompter;
    // Just one answer is prepared for two calls: the second call has to take its yes from the
    // stored mark, and the single recorded confirmation proves it.
    prompter.AnswerConfirm(answer(mrYes, true));
    EXPECT_TRUE(ConfirmAction(QStringLiteral("DELETE_RIGHT")));
    EXPECT_EQ(stored(QStringLiteral("DELETE_RIGHT")), 1);

    EXPECT_TRUE(ConfirmAction(QStringLiteral("DELETE_RIGHT")));
    ASSERT_EQ(prompter.Confirmations().size(), 1);
    EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("DELETE_RIGHT"));
    EXPECT_FALSE(prompter.Confirmations()[0].WithUpdate);
}

TEST_F(Confirmations, YesWithoutTheBoxAsksAgainAndNoNeverStores)
{
    struct Case
    {
        const char *name;
        ZConfirmAnswer first;
        bool firstResult;
    };
    // A mark is stored when yes and the ticked box come together. Each case lacks one of the two,
    // so the key must stay at 0 and the second call must ask again.
    const Case cases[] = {
        {"yes, box not ticked", answer(mrYes, false), true},
        {"no, box ticked", answer(mrNo, true), false},
        {"closed, box ticked", answer(mrCancel, true), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are shared by all cases of the loop, so each case gets a key of its own; a
        // mark stored by mistake would otherwise silence the later ones.
        const QString key = QStringLiteral("KEY_") + QString::fromLatin1(c.name);
        ZScriptedPrompter prompter;
        prompter.AnswerConfirm(c.first);
        // Answers the second question. Both answers used up and two confirmations recorded mean
        // that nothing was skipped.
        prompter.AnswerConfirm(answer(mrNo, false));
        EXPECT_EQ(ConfirmAction(key), c.firstResult);
        EXPECT_EQ(stored(key), 0);
        EXPECT_FALSE(ConfirmAction(key));
        EXPECT_EQ(prompter.Confirmations().size(), 2);
    }
}

TEST_F(Confirmations, WithUpdateTellsWhetherToRefreshAtOnce)
{
    struct Case
    {
        const char *name;
        ZConfirmAnswer given;
        bool result;
        bool updateNow; // starts true, so "unchanged" shows
    };
    const Case cases[] = {
        {"yes", answer(mrYes, false, false), true, true},
        {"yes, no refresh", answer(mrYes, false, true), true, false},
        {"no leaves it alone", answer(mrNo, false, false), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZScriptedPrompter prompter;
        prompter.AnswerConfirm(c.given);
        // After a yes the variable must be written, so it starts as the opposite of what is
        // expected: false for "yes", true for "yes, no refresh". After a no it must be left alone,
        // so it starts as true and has to stay true.
        bool updateNow = c.given.result == mrYes ? !c.updateNow : true;
        // The same key can serve all cases because none of the answers ticks the box that would
        // remember it.
        EXPECT_EQ(ConfirmActionWithUpdate(QStringLiteral("PICTURE_ROTATE"), updateNow), c.result);
        EXPECT_EQ(updateNow, c.updateNow);
        ASSERT_EQ(prompter.Confirmations().size(), 1);
        EXPECT_TRUE(prompter.Confirmations()[0].WithUpdate);
    }
}

TEST_F(Confirmations, RememberedKeyWithUpdateRefreshesWithoutAsking)
{
    // Stores the mark directly, without a dialog, just as a ticked yes would.
    RememberConfirmation(QStringLiteral("PICTURE_STORAGE_SAVE"));
    ZScriptedPrompter prompter;
    // Starts as false, so the true below must have been set by the call. With no box there is
    // nobody to decline the refresh, and a remembered yes refreshes at once.
    bool updateNow = false;
    EXPECT_TRUE(ConfirmActionWithUpdate(QStringLiteral("PICTURE_STORAGE_SAVE"), updateNow));
    EXPECT_TRUE(updateNow);
    EXPECT_TRUE(prompter.Confirmations().isEmpty());
}

TEST(ConfirmationsWithoutSettings, AskEveryTime)
{
    TPrgConfig *previous = Config;
    // Without settings there is nowhere to keep a mark, so even a yes with the box ticked asks
    // again the next time.
    Config = nullptr;
    {
        ZScriptedPrompter prompter;
        ZConfirmAnswer yes;
        yes.result = mrYes;
        yes.doNotShowAgain = true;
        prompter.AnswerConfirm(yes);
        prompter.AnswerConfirm(yes);
        EXPECT_TRUE(ConfirmAction(QStringLiteral("IMPORT_IMAGES")));
        EXPECT_TRUE(ConfirmAction(QStringLiteral("IMPORT_IMAGES")));
        EXPECT_EQ(prompter.Confirmations().size(), 2);
    }
    // The global goes back to what it was, since later tests share it.
    Config = previous;
}

// The real dialogs, through the Qt prompter: the test answers from inside their event loop.

template <class Dialog>
void WhenShown(std::function<void(Dialog *)> act)
{
    // Call this before the code that opens the dialog: that code blocks in the dialog's own event
    // loop, and the zero timer fires there, when the dialog is already the active modal widget.
    // The action has to close the dialog, or the blocked call does not return. Locals captured by
    // reference stay valid as long as the dialog is opened in the same scope.
    QTimer::singleShot(0, [act] {
        // Gives null both when no modal window is open and when it is of another class.
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        act(dialog);
    });
}

TEST_F(MessageBoxes, SindSieSicherHidesTheRefreshBoxForPlainConfirmations)
{
    struct Case
    {
        const char *name;
        bool withUpdate;
    };
    for (const Case &c : {Case{"plain", false}, Case{"with update", true}}) {
        SCOPED_TRACE(c.name);
        // Set inside the action. Without the check on it after the call, an action that never ran
        // would take its expectations with it unnoticed.
        bool shown = false;
        WhenShown<TDlgSindSieSicher>([&](TDlgSindSieSicher *dlg) {
            shown = true;
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Sind Sie sicher?"));
            EXPECT_EQ(dlg->Label1->text(), QStringLiteral("Wirklich löschen?"));
            // The refresh box exists in both cases and is just hidden for a plain confirmation.
            EXPECT_EQ(dlg->Chk_NoPixUpdate->isVisible(), c.withUpdate);
            // The offscreen window never becomes active; the focus widget is what it will get.
            EXPECT_EQ(dlg->focusWidget(), dlg->Panel1);
            dlg->Chk_DoNotShowAgain->setChecked(true);
            if (c.withUpdate)
                dlg->Chk_NoPixUpdate->setChecked(true);
            dlg->Btn_Ja->click();
        });
        // Blocks until the click on Btn_Ja ends the dialog, so the action above has finished when
        // the answer is examined.
        const ZConfirmAnswer a = Prompter().confirm(QStringLiteral("KEY"), c.withUpdate);
        EXPECT_TRUE(shown);
        EXPECT_EQ(a.result, mrYes);
        EXPECT_TRUE(a.doNotShowAgain);
        EXPECT_EQ(a.noPixUpdate, c.withUpdate);
    }
}

TEST_F(MessageBoxes, SindSieSicherNeinAndClosingAreNoYes)
{
    // The timer fires once, so each of the two dialogs needs its own WhenShown. The button and
    // closing give different results, mrNo and mrCancel, though ConfirmAction takes both as a
    // refusal.
    WhenShown<TDlgSindSieSicher>([](TDlgSindSieSicher *dlg) { dlg->Btn_Nein->click(); });
    EXPECT_EQ(Prompter().confirm(QStringLiteral("KEY"), false).result, mrNo);
    WhenShown<TDlgSindSieSicher>([](TDlgSindSieSicher *dlg) { dlg->reject(); });
    EXPECT_EQ(Prompter().confirm(QStringLiteral("KEY"), false).result, mrCancel);
}

// Ticking "Immer ja" in the real box answers its key for the rest: no box the next time, nor
// once the settings are read again from their file at the next start; another key still asks.
TEST_F(Confirmations, AlwaysYesTickedInTheRealBoxSilencesItsKeyForTheRest)
{
    const QString key = QStringLiteral("KEYWORDS_SAVE");
    bool shown = false;
    WhenShown<TDlgSindSieSicher>([&](TDlgSindSieSicher *dlg) {
        shown = true;
        dlg->Chk_DoNotShowAgain->setChecked(true);
        dlg->Btn_Ja->click();
    });
    // Fatal, because the rest means something only after a real box was answered with yes and the
    // mark was stored.
    ASSERT_TRUE(ConfirmAction(key));
    ASSERT_TRUE(shown);

    // A box shown now would be the fault: it is counted and closed, so the test cannot hang.
    int boxes = 0;
    QTimer watcher;
    // An interval of 0 fires on each pass of an event loop. No loop runs here unless a box opens
    // one, so the watcher acts only in the case it is meant to catch.
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&boxes] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            ++boxes;
            box->close();
        }
    });
    watcher.start();
    EXPECT_TRUE(ConfirmAction(key));
    // Reads the same registry file anew, as a restart would. The assignment destroys the old
    // object, so Config has to be pointed at the new one before anything uses it.
    m_config = std::make_unique<TPrgConfig>(m_dir.filePath(QStringLiteral("registry")));
    Config = m_config.get();
    EXPECT_TRUE(ConfirmAction(key)) << "the next start asked again";
    // Must stop before the next part, which opens a box that is wanted; the watcher would close
    // it.
    watcher.stop();
    EXPECT_EQ(boxes, 0);

    shown = false;
    WhenShown<TDlgSindSieSicher>([&](TDlgSindSieSicher *dlg) {
        shown = true;
        dlg->Btn_Nein->click();
    });
    // A key without a mark still opens the box, so the yes was remembered for its own key and not
    // for the dialog as a whole.
    EXPECT_FALSE(ConfirmAction(QStringLiteral("PICTURE_KEYWORD_ADD")));
    EXPECT_TRUE(shown) << "another key was silenced too";
}

TEST_F(MessageBoxes, InternalErrorBoxOffersTheIdAndTheMailLink)
{
    bool shown = false;
    WhenShown<TDlgInternalErrorBox>([&](TDlgInternalErrorBox *box) {
        shown = true;
        // The id stands in an edit field, where it can be selected and copied, but the field is
        // read-only so that it cannot be changed by accident.
        EXPECT_EQ(box->Edit_Error->text(), QString::fromLatin1(kId));
        EXPECT_TRUE(box->Edit_Error->isReadOnly());
        EXPECT_EQ(box->Btn_Danke->text(), QStringLiteral("Danke"));
        EXPECT_TRUE(box->Lable_ErrorMail->text().contains(QStringLiteral("href=\"mailto:") + ErrorReportMailAddress()));
        // The link label starts 10 pixels after the end of Lbl_SendTo, so its place depends on the
        // width of that label.
        EXPECT_EQ(box->Lable_ErrorMail->x(), box->Lbl_SendTo->x() + box->Lbl_SendTo->width() + 10);
        box->Btn_Danke->click();
    });
    // The box is modal: the exception comes after the click on Btn_Danke has closed it.
    EXPECT_THROW(ShowInternalError(kId), EInternalError);
    EXPECT_TRUE(shown);
}

// The application object cannot be made in this binary, which has its QApplication already; a
// small program of its own throws from slots under it and reports what the prompter saw.
// The real box keeps the library's text apart, in its smaller second text, and its buttons German.
TEST_F(MessageBoxes, LibraryErrorBoxShowsTheDetailBelowTheSentence)
{
    bool shown = false;
    WhenShown<QMessageBox>([&](QMessageBox *box) {
        shown = true;
        // The scripted prompter sees sentence and detail as one text with a blank line between;
        // the real box splits them into its main and its informative text.
        EXPECT_EQ(box->text(), QStringLiteral("Frage?"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("Einzelheiten: Permission denied"));
        // A detailed text would make Qt add a button that unfolds it, and the detail would be
        // hidden until clicked.
        EXPECT_TRUE(box->detailedText().isEmpty());
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("OK"));
        box->buttons().first()->click();
    });
    ShowLangLibraryError(100, QStringLiteral("Permission denied"));
    EXPECT_TRUE(shown);
}

TEST(OrvenaApplicationNotify, ExceptionsFromSlotsEndInTheErrorBoxNotInTerminate)
{
    QProcess probe;
    // Keeps warnings on the error channel out of the output lines, which are compared exactly.
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.start(QStringLiteral(ORVENA_APPLICATION_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(60000));
    // An exception that escaped would end in std::terminate and abort the process, which QProcess
    // reports as a crash and not as a normal exit.
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.exitCode(), 0);
    // Skipping empty parts drops the one after the final line feed.
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The doubled backslashes match a backslash and an n in the output: a message with line breaks
    // arrives as one line, so splitting at line feeds leaves it whole.
    const QString unexpected = QStringLiteral("message|error|ok|Der Vorgang wurde wegen eines unerwarteten Fehlers "
                                              "abgebrochen.\\nVersuchen Sie es erneut; tritt der Fehler wieder auf, "
                                              "notieren Sie bitte die Meldung darunter.\\n\\nEinzelheiten: ");
    // The internal error gives two lines, its own box and then the message from whoever caught the
    // exception, with the id below the sentence. "loop ended" comes last and shows that the event
    // loop went on after all of the exceptions and finished in the normal way.
    const QStringList expected{
        QStringLiteral("internalError|0123456789ABCDEF0123456789ABCDEF"),
        unexpected + QStringLiteral("#INTERNAL ERROR\\n0123456789ABCDEF0123456789ABCDEF"),
        // A library's English reaches the user only below a German sentence.
        unexpected + QStringLiteral("No space left on device"),
        QStringLiteral("message|error|ok|Unbekannter Fehler"),
        QStringLiteral("loop ended"),
    };
    // Comparing the whole list checks the order too, and an additional box would fail it.
    EXPECT_EQ(lines, expected);
}

} // namespace message_boxes_test
