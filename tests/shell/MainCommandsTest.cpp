// The main window's dialog commands: the about box, the database options and the named locks
// in front of the administration dialogs, on real catalogues.
#include "attributes/AttributePflegen.h"
#include "CatalogueFixture.h"
#include "options/ColorList.h"
#include "options/DlgDatabaseOptionen.h"
#include "options/DlgInfoDialog.h"
#include "options/DlgOptionen.h"
#include "DialogTestSupport.h"
#include "GloVar.h"
#include "window/Main.h"
#include "window/MainCommands.h"
#include "window/MainDatabase.h"
#include "MariaDbTestServer.h"
#include "OrvenaLists.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "ShippedLanguage.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "entities/Users.h"
#include "records/ColumnTable.h"
#include "records/Session.h"

#include <QApplication>
#include <QButtonGroup>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include "records/TableNumbers.h"

namespace {

using columndata::tBenutzer;
using columndata::tBilder;
using columndata::tVerbindungen;
using columndata::tGeoprojektionen;

// Two sessions on one server catalogue: another user's, and this one's as the open database.
struct ZTwoSessions
{
    // Declared first and so destroyed last, after both sessions have let go of the server's
    // database.
    ZMariaDbTestDatabase Server;
    std::unique_ptr<ZDataBase> Other;
    ZDataBase Own;

    // Gives false at the first step that fails and sets DataBase only at the end, so the global
    // pointer does not name a half opened session.
    bool Open()
    {
        // The order of the two conditions counts: the catalogue is opened only if the server's
        // database is there.
        if (!Server.Ok() || !(Other = OpenMariaDbCatalogue(Server)))
            return false;
        // Connects with the same parameters as Other, so both see the same lock and connection
        // rows.
        Own.AttachBackend(OpenMySqlDatabase(Server.Params()), false);
        DataBase = &Own;
        return true;
    }
    // Runs before the members are destroyed, so DataBase is cleared while Own still exists.
    ~ZTwoSessions() { DataBase = nullptr; }
};

// Gives the tests a fixed program version and, on request, a local catalogue as the open database.
// The globals it touches are put back in TearDown.
class MainCommandsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Kept for TearDown, because the version is global and other tests in the same process
        // read it too.
        FOldVersion = ProgVersion;
        ProgVersion = ParseProgramVersion(QStringLiteral("6.1.3.2"));
    }
    void TearDown() override
    {
        // The order matters: with DataBase cleared, LoadCustomising drops the settings, and only
        // then does the catalogue they came from go away.
        DataBase = nullptr;
        LoadCustomising(); // frees it without a database
        FDb.reset();
        ProgVersion = FOldVersion;
        ShellTest::TearDown();
    }
    // Called by the tests that need a database, not by SetUp, so that others can run without one
    // or bring their own. It returns void because the ASSERT macros demand it.
    void OpenCatalogue()
    {
        FDb = OpenFirebirdCatalogue(QStringLiteral("commands"));
        ASSERT_NE(FDb, nullptr);
        DataBase = FDb.get();
        LoadCustomising();
        ASSERT_NE(Customising, nullptr);
    }

    // Owns the catalogue; the global DataBase is only a plain pointer to it.
    std::unique_ptr<ZDataBase> FDb;
    ZProgVersion FOldVersion;
};

TEST_F(MainCommandsTest, AboutBoxShowsTheFullVersionAndTheGroupedPictureCount)
{
    {
        TDlgInfoDialog *box = TDlgOrvena::create<TDlgInfoDialog>();
        box->FormCreate();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Info über Orvena"));
        EXPECT_EQ(box->Lbl_Version_->text(), QStringLiteral("Version 6.1.3.2"));
        EXPECT_EQ(box->Lbl_Bilder_->text(), QStringLiteral("0")); // no database
        delete box;
    }
    OpenCatalogue();
    // One transaction for all rows spares a commit for each. It takes at least four digits for a
    // thousands separator to appear.
    FDb->BeginTransaction();
    for (int i = 0; i < 1234; ++i) {
        std::unique_ptr<ZDataRecord> picture = FDb->GetTable(tBilder)->CreateRecord();
        picture->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        picture->InsertRecord();
    }
    FDb->CommitTransaction();
    // The grouping is the program's German one, whatever the system's locale says.
    const QLocale oldLocale;
    // Under this default the number would read "1,234", so the dot below proves that the default
    // is not used.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TDlgInfoDialog *box = TDlgOrvena::create<TDlgInfoDialog>();
    box->FormCreate();
    EXPECT_EQ(box->Lbl_Bilder_->text(), QStringLiteral("1.234"));
    delete box;
    EXPECT_EQ(GroupedCount(12345), QStringLiteral("12.345"));
    EXPECT_EQ(GroupedCount(999), QStringLiteral("999"));
    // The default locale holds for the whole process, so it is put back for the tests that follow.
    QLocale::setDefault(oldLocale);
}

TEST_F(MainCommandsTest, AboutBoxTakesTheMakersLinksFromTheInstallationSettings)
{
    TPrgConfig config;
    // Config points to a local object here and is cleared below before that object goes out of
    // scope.
    Config = &config;
    config.WriteString(QStringLiteral("Installation"), QStringLiteral("MakerMail"), QStringLiteral("info@example.org"));
    config.WriteString(QStringLiteral("Installation"), QStringLiteral("MakerWeb"), QStringLiteral("https://example.org"));
    TDlgInfoDialog *box = TDlgOrvena::create<TDlgInfoDialog>();
    // Read without FormCreate, so the links must already be set when the dialog has been created.
    EXPECT_EQ(box->Label1_->text(), QStringLiteral("info@example.org"));
    EXPECT_EQ(box->Label2_->text(), QStringLiteral("https://example.org"));
    delete box;
    Config = nullptr;
}

TEST_F(MainCommandsTest, DatabaseOptionsRoundTripEverySetting)
{
    OpenCatalogue();
    // Inserted against the alphabet, so that "Alpen" as the first entry below shows the list is
    // sorted by caption.
    const QString north = AddCaptionedRow(*FDb, tGeoprojektionen, QStringLiteral("Nord"));
    const QString alps = AddCaptionedRow(*FDb, tGeoprojektionen, QStringLiteral("Alpen"));
    // The setting holds the key of the row and not its caption, so renaming a projection does not
    // lose the choice.
    Customising->SetString(30001, north);
    Customising->SetInteger(10018, 0x0000FF);
    Customising->SetInteger(10011, 2);
    Customising->SetBool1Flag(31, true);

    TDlgDatabaseOptionen *dialog = TDlgOrvena::create<TDlgDatabaseOptionen>();
    // The list has to be filled before LoadSettings, which selects the stored key among its
    // entries.
    dialog->FillProjections(*FDb);
    ASSERT_EQ(dialog->Cb_GeoProjektionen_->count(), 2);
    EXPECT_EQ(dialog->Cb_GeoProjektionen_->itemText(0), QStringLiteral("Alpen"));
    dialog->LoadSettings(*Customising);
    EXPECT_EQ(dialog->Cb_GeoProjektionen_->currentText(), QStringLiteral("Nord"));
    EXPECT_EQ(SelectedListColor(dialog->Cb_GeoActivePixColor), 0x0000FF);
    EXPECT_EQ(dialog->Rg_Personen_Anzeige->checkedId(), 2);
    EXPECT_TRUE(dialog->Chk_GeoAssignCoords->isChecked());
    // This flag was not set above, so it shows how a missing setting appears.
    EXPECT_FALSE(dialog->Chk_BrowserNoFrame->isChecked());

    // The blanks around the name must be gone once it is stored.
    dialog->Edit_DatabaseName->setText(QStringLiteral("  Archiv Nord  "));
    dialog->Chk_HideUserQuerySQL->setChecked(true);
    dialog->Rg_Personen_Anzeige->button(1)->setChecked(true);
    SelectComboKey(dialog->Cb_GeoProjektionen_, alps);
    // A free colour that later has to come back unchanged, not as some entry near it.
    SelectListColor(dialog->Cb_GeoActivePixColor, 0x123456);
    dialog->Chk_GeoAssignCoords->setChecked(false);
    dialog->Chk_BrowserNoFrame->setChecked(true);
    // Two steps: StoreSettings moves the controls' values into the settings object, and
    // SaveCustomising writes that object to the catalogue.
    dialog->StoreSettings(*Customising);
    ASSERT_TRUE(Customising->SaveCustomising());
    delete dialog;

    // A new object reads its values from the catalogue, so the checks below prove what was written
    // and not what was still in memory.
    ZCustomising stored(FDb.get());
    EXPECT_EQ(stored.GetString(30005), QStringLiteral("Archiv Nord"));
    // The flags come in two groups, each with its own numbers: this one is number 4 of the second
    // group, while 31 and 12 below belong to the first.
    EXPECT_TRUE(stored.GetBool2Flag(4));
    EXPECT_EQ(stored.GetInteger(10011), 1);
    EXPECT_EQ(stored.GetString(30001), alps);
    EXPECT_EQ(stored.GetInteger(10018), 0x123456);
    EXPECT_FALSE(stored.GetBool1Flag(31));
    EXPECT_TRUE(stored.GetBool1Flag(12));

    // Opened again, the dialog shows what was stored, the custom colour among it.
    TDlgDatabaseOptionen *again = TDlgOrvena::create<TDlgDatabaseOptionen>();
    again->FillProjections(*FDb);
    again->LoadSettings(stored);
    EXPECT_EQ(again->Edit_DatabaseName->text(), QStringLiteral("Archiv Nord"));
    EXPECT_TRUE(again->Chk_BrowserNoFrame->isChecked());
    EXPECT_EQ(SelectedListColor(again->Cb_GeoActivePixColor), 0x123456);
    // No map display parameter set chosen is stored as "-".
    again->Cb_GeoProjektionen_->setCurrentIndex(-1);
    again->StoreSettings(stored);
    EXPECT_EQ(stored.GetString(30001), QStringLiteral("-"));
    delete again;
}

TEST_F(MainCommandsTest, DatabaseOptionsCancelledWriteNothing)
{
    OpenCatalogue();
    Customising->SetString(30005, QStringLiteral("Alt"));
    ASSERT_TRUE(Customising->SaveCustomising());
    // Queued before the dialog opens, because ExecuteDatabaseOptions blocks until it closes. The
    // timer fires in the dialog's own event loop, where it is the active modal widget.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TDlgDatabaseOptionen *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Edit_DatabaseName->setText(QStringLiteral("Neu"));
        dialog->Chk_BrowserNoFrame->setChecked(true);
        dialog->Action_Cancel->trigger();
    });
    ExecuteDatabaseOptions();
    // Both places are checked: the settings in memory and, through a new object, the rows in the
    // catalogue.
    EXPECT_EQ(Customising->GetString(30005), QStringLiteral("Alt"));
    EXPECT_EQ(ZCustomising(FDb.get()).GetString(30005), QStringLiteral("Alt"));
    EXPECT_FALSE(ZCustomising(FDb.get()).GetBool1Flag(12));

}

TEST_F(MainCommandsTest, DatabaseOptionsConfirmedAreWrittenToTheCatalogue)
{
    OpenCatalogue();
    bool closedByOk = false;
    QTimer::singleShot(0, [&closedByOk] {
        auto *dialog = qobject_cast<TDlgDatabaseOptionen *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // OK from the caption field: the focus must reach the page control, whose tab widget
        // hands it on to its tab bar.
        dialog->Edit_DatabaseName->setFocus();
        dialog->Edit_DatabaseName->setText(QStringLiteral(" Archiv Süd "));
        dialog->Chk_BrowserNoFrame->setChecked(true);
        dialog->Action_Okay->trigger();
        // OK is handled inside trigger(), so whether the dialog is still visible tells at once if
        // it was accepted.
        closedByOk = !dialog->isVisible();
        if (!closedByOk)
            dialog->Action_Cancel->trigger(); // a refusal must not hang the run
    });
    ExecuteDatabaseOptions();
    // Stops here if OK was refused, since the stored values would then say nothing.
    ASSERT_TRUE(closedByOk);
    ZCustomising stored(FDb.get());
    EXPECT_EQ(stored.GetString(30005), QStringLiteral("Archiv Süd"));
    EXPECT_TRUE(stored.GetBool1Flag(12));
}

// A save that fails: OK shows the error and leaves the dialog open with the user's values; the
// settings in memory stay as stored, so no later save writes them unasked.
TEST_F(MainCommandsTest, DatabaseOptionsThatCannotBeSavedAreShownAndTheDialogStaysOpen)
{
    OpenCatalogue();
    Customising->SetString(30005, QStringLiteral("Alt"));
    ASSERT_TRUE(Customising->SaveCustomising());
    FDb->ExecSql(QStringLiteral("create exception e_customising_blocked 'Einstellungen gesperrt'"));
    // Set up only after the old name has been saved, because from here on every insert into the
    // settings table fails.
    FDb->ExecSql(QStringLiteral("create trigger t_customising_blocked for customising before insert as "
                                "begin exception e_customising_blocked; end"));
    // Takes the error message in place of a message box, which would otherwise wait for a click.
    ZScriptedPrompter prompter;
    bool stayedOpen = false;
    QString shownName;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TDlgDatabaseOptionen *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Edit_DatabaseName->setText(QStringLiteral("Neu"));
        dialog->Action_Okay->trigger();
        // Recorded while the dialog is open; once ExecuteDatabaseOptions returns there is no
        // dialog left to look at.
        stayedOpen = dialog->isVisible();
        shownName = dialog->Edit_DatabaseName->text();
        // Ends the dialog that the failed save left open, so that the blocking call below can
        // return.
        dialog->Action_Cancel->trigger();
    });
    ExecuteDatabaseOptions();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shownName, QStringLiteral("Neu"));
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
    EXPECT_TRUE(prompter.Messages()[0].Text.contains(QStringLiteral("Einstellungen gesperrt")));
    // StoreSettings had to put "Neu" somewhere before the save failed; this checks that the old
    // value is back in memory too.
    EXPECT_EQ(Customising->GetString(30005), QStringLiteral("Alt"));
    EXPECT_EQ(ZCustomising(FDb.get()).GetString(30005), QStringLiteral("Alt"));
}

TEST_F(MainCommandsTest, TheOwnPasswordChangeWritesTheUsersRow)
{
    OpenCatalogue();
    // Adds a row with sign and password only. Field 102 is what the user is found by, field 104 is
    // what the command changes.
    const auto addUser = [this](const QString &sign, const QString &password) {
        std::unique_ptr<ZDataRecord> user = FDb->GetTable(tBenutzer)->CreateRecord();
        user->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        user->FieldByID(102)->SetAsString(sign);
        user->FieldByID(104)->SetAsString(password);
        user->InsertRecord();
    };
    addUser(QStringLiteral("MM"), QStringLiteral("ALT-MM"));
    // The second user is the witness that a change does not reach another row.
    addUser(QStringLiteral("KS"), QStringLiteral("ALT-KS"));
    ZSession session;
    Session = &session;
    // Gives an empty text when there is no such user, so a missing row fails a comparison and does
    // not crash the test.
    const auto passwordOf = [this](const QString &sign) {
        std::unique_ptr<ZEntry> user = FDb->FindUserByShortCode(sign);
        return user ? user->FieldByID(104)->AsString() : QString();
    };
    struct Case
    {
        const char *Name;
        const char *Sign;   // the session's user
        const char *Answer; // what the password dialog gives, empty: cancelled
        bool Asked;
        // The password expected afterwards: that of the session's user if the dialog was asked,
        // otherwise that of KS.
        const char *StoredAfter;
    };
    // In the last case an answer is ready, but the session's sign has no row, so the dialog must
    // not be asked and nothing may be written.
    const Case cases[] = {
        {"cancelled", "MM", "", true, "ALT-MM"},
        {"changed", "MM", "NEU-MM", true, "NEU-MM"},
        {"no such user", "XY", "NEU-XY", false, "ALT-KS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        session.UserShortSign = QString::fromLatin1(c.Sign);
        QString askedWith;
        bool asked = false;
        // The callback stands for the password dialog: it gets the stored password and returns the
        // new one, or an empty text to leave it as it is.
        ChangeOwnPassword([&](const QString &oldStored) {
            asked = true;
            askedWith = oldStored;
            return QString::fromLatin1(c.Answer);
        });
        EXPECT_EQ(asked, c.Asked);
        if (c.Asked) {
            // The dialog compares with the stored password, so the same one can be refused.
            EXPECT_EQ(askedWith, QStringLiteral("ALT-MM"));
            EXPECT_EQ(passwordOf(session.UserShortSign), QString::fromLatin1(c.StoredAfter));
        } else {
            EXPECT_EQ(passwordOf(QStringLiteral("KS")), QString::fromLatin1(c.StoredAfter));
        }
        // Reset for the next case.
        if (std::unique_ptr<ZEntry> user = FDb->FindUserByShortCode(QStringLiteral("MM"))) {
            // Written straight to the row, so that each case starts from the same password
            // whatever the one before it did.
            user->FieldByID(104)->SetAsString(QStringLiteral("ALT-MM"));
            user->UpdateRecord();
        }
    }
    Session = nullptr;
}

TEST_F(MainCommandsTest, ALocalCatalogueGrantsEveryNamedLock)
{
    OpenCatalogue();
    ZScriptedPrompter prompter;
    int runs = 0;
    // The same name is asked for again while the outer call still holds it. Both run, which makes
    // the count 2.
    EXPECT_TRUE(RunUnderLock(QStringLiteral("CONFIGURATION"), [&] {
        ++runs;
        // A second session on a local file would open the dialog too.
        EXPECT_TRUE(RunUnderLock(QStringLiteral("CONFIGURATION"), [&] { ++runs; }));
    }));
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(prompter.Messages().isEmpty());
    // The locks are granted without writing a row, so nothing can be left behind in a local file.
    EXPECT_EQ(FDb->TableByName(QStringLiteral("sperren"))->CountAll(), 0);
}

TEST_F(MainCommandsTest, ALockHeldByAnotherSessionKeepsTheDialogClosed)
{
    // Needs a server, because a local catalogue grants each lock and could not show a refusal.
    ORVENA_REQUIRE_MARIADB();
    ZTwoSessions sessions;
    ASSERT_TRUE(sessions.Open()) << sessions.Server.Error().toStdString();
    ZDataBase &other = *sessions.Other;

    ZScriptedPrompter prompter;
    int runs = 0;
    {
        // The lock lasts as long as this object; the end of the block gives it up.
        std::unique_ptr<ZSperre> held = ZSperre::CreateLock(other, QStringLiteral("USER_MANAGEMENT"));
        ASSERT_TRUE(held->Held());
        // A refused lock shows one error, returns false and does not call the command.
        EXPECT_FALSE(RunUnderLock(QStringLiteral("USER_MANAGEMENT"), [&] { ++runs; }));
        EXPECT_EQ(runs, 0);
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages().front().Kind, ZMessageKind::Error);
        // Who holds it and where a row of a gone session is removed follow the system's text.
        EXPECT_EQ(prompter.Messages().front().Text, GetLangText(375) + QLatin1Char('\n') + FormatLangText(9333, {QStringLiteral("USER_MANAGEMENT"), held->Fields().FieldByName(QStringLiteral("iuser"))->AsString(), held->Fields().FieldByName(QStringLiteral("host"))->AsString(), held->FieldByID(FieldIdCreated)->AsDisplayText()}));
        // Another name is free.
        EXPECT_TRUE(RunUnderLock(QStringLiteral("CONFIGURATION"), [&] { ++runs; }));
        EXPECT_EQ(runs, 1);
    }
    // Once the other session gave it up, the command runs, holding the row while it does.
    EXPECT_TRUE(RunUnderLock(QStringLiteral("USER_MANAGEMENT"), [&] {
        ++runs;
        // Tried from the other session while the command runs. CreateLock returns an object even
        // when refused, so Held() has to be asked.
        EXPECT_FALSE(ZSperre::CreateLock(other, QStringLiteral("USER_MANAGEMENT"))->Held());
    }));
    EXPECT_EQ(runs, 2);
    // Proves that the lock was given up after the command. The temporary object releases it again
    // at the end of the statement.
    EXPECT_TRUE(ZSperre::CreateLock(other, QStringLiteral("USER_MANAGEMENT"))->Held());
    // Still the one message of the refused try: the successful runs show none.
    EXPECT_EQ(prompter.Messages().size(), 1);
}

TEST_F(MainCommandsTest, TheAttributeMaintenanceOpensOnlyUnderItsLock)
{
    ORVENA_REQUIRE_MARIADB();
    ZTwoSessions sessions;
    ASSERT_TRUE(sessions.Open()) << sessions.Server.Error().toStdString();
    ZDataBase &other = *sessions.Other;
    TMainForm form;
    ZMainDatabase controller(form);
    // Connects the actions with their commands; UpdateActions must follow, so that the enabled
    // state is right before the action is triggered.
    InstallMainCommands(form, controller);
    form.UpdateActions();
    QAction *command = form.Action(actAttributes);
    ASSERT_TRUE(command->isEnabled());

    ZScriptedPrompter prompter;
    {
        std::unique_ptr<ZSperre> held = ZSperre::CreateLock(other, QStringLiteral("ATTRIBUTES"));
        ASSERT_TRUE(held->Held());
        // Waits for a dialog that must not come. Its block ends before the second trigger, so it
        // cannot catch the dialog that opens then.
        ZModalScript<TDlgAttributePflegen> script([](TDlgAttributePflegen &) {});
        command->trigger();
        // Gives a dialog that would open late the chance to do so before the script is asked
        // whether it fired.
        QCoreApplication::processEvents();
        EXPECT_FALSE(script.Fired());
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_TRUE(prompter.Messages().front().Text.startsWith(GetLangText(375) + QLatin1Char('\n')));
    }
    bool lockedMeanwhile = false;
    ZModalScript<TDlgAttributePflegen> script([&](TDlgAttributePflegen &dialog) {
        // Tried from the other session while the dialog is open, so it shows the lock lasts as
        // long as the dialog and not just until it opens.
        lockedMeanwhile = !ZSperre::CreateLock(other, QStringLiteral("ATTRIBUTES"))->Held();
        // The trigger below returns only when the dialog is closed.
        dialog.Action_Close->trigger();
    });
    command->trigger();
    EXPECT_TRUE(script.Fired());
    EXPECT_TRUE(lockedMeanwhile);
    EXPECT_TRUE(ZSperre::CreateLock(other, QStringLiteral("ATTRIBUTES"))->Held());
    EXPECT_EQ(prompter.Messages().size(), 1);
}

TEST_F(MainCommandsTest, MaintenanceTakesTheLockBeforeItCountsTheConnections)
{
    ORVENA_REQUIRE_MARIADB();
    ZTwoSessions sessions;
    ASSERT_TRUE(sessions.Open()) << sessions.Server.Error().toStdString();
    ZDataBase &other = *sessions.Other;
    TMainForm form;
    int refreshes = 0;
    // Counts the refreshes of the explorer, which are due after maintenance that ran and not after
    // a refusal.
    form.SetActionHandler(actExplorerRefresh, [&refreshes] { ++refreshes; });
    // Adds a connection row by hand. Maintenance goes by the rows of this table, so the test
    // decides how many sessions seem to be connected.
    const auto connect = [&other] {
        std::unique_ptr<ZDataRecord> row = other.GetTable(tVerbindungen)->CreateRecord();
        row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        row->InsertRecord();
    };
    connect();
    connect();

    ZScriptedPrompter prompter;
    int runs = 0;
    {
        // Another user's maintenance holds the lock: that is what this one is told, whoever is
        // connected.
        std::unique_ptr<ZSperre> held = ZSperre::CreateLock(other, QStringLiteral("LOGIN_DISABLED"));
        ASSERT_TRUE(held->Held());
        // Both obstacles exist at this moment, the held lock and two connections. That text 375 is
        // shown and not 382 proves the lock is tried first.
        EXPECT_FALSE(RunMaintenance(form, [&] { ++runs; }));
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_TRUE(prompter.Messages().back().Text.startsWith(GetLangText(375) + QLatin1Char('\n')));
    }
    // Two sessions connected: text 382, and the lock is given up again.
    EXPECT_FALSE(RunMaintenance(form, [&] { ++runs; }));
    ASSERT_EQ(prompter.Messages().size(), 2);
    EXPECT_TRUE(prompter.Messages().back().Text.startsWith(GetLangText(382) + QLatin1Char('\n')));
    // A refusal because of connections comes after the lock was taken, so this checks that it does
    // not stay behind and shut others out.
    EXPECT_TRUE(ZSperre::CreateLock(other, QStringLiteral("LOGIN_DISABLED"))->Held());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(refreshes, 0);

    // Removes one of the two rows. The one that remains is accepted, since maintenance needs one
    // session of its own.
    std::unique_ptr<ZResultSet> rows = other.GetTable(tVerbindungen)->SelectAll(false);
    ASSERT_TRUE(rows->Next());
    rows->Current()->DeleteRecord();
    // Closes the open result before maintenance starts on the same catalogue.
    rows.reset();
    EXPECT_TRUE(RunMaintenance(form, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(refreshes, 1);
    // The two messages come from the two refusals; the run that succeeded added none.
    EXPECT_EQ(prompter.Messages().size(), 2);
}

} // namespace

namespace {

// Tests the options dialog against a configuration object, without opening the dialog on screen.
class ProgramOptionsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        FConfig = std::make_unique<TPrgConfig>();
    }
    void TearDown() override
    {
        FConfig.reset();
        ShellTest::TearDown();
    }
    // Returns the dialog with the settings loaded. The number of monitors is passed in, so the
    // monitor lists do not depend on the machine running the test.
    std::unique_ptr<TDlgOptionen> Dialog(int monitors = 1)
    {
        std::unique_ptr<TDlgOptionen> dialog(TDlgOrvena::create<TDlgOptionen>());
        dialog->LoadSettings(*FConfig, monitors);
        return dialog;
    }
    std::unique_ptr<TPrgConfig> FConfig;
};

TEST_F(ProgramOptionsTest, ConfirmedSettingsRoundTrip)
{
    TPrgConfig &c = *FConfig;
    // The values are chosen to differ from each other where they can, so that two mixed up
    // controls would be noticed.
    c.SetRememberLastDataBase(true);
    c.SetExtPixProcName(2, QStringLiteral("Gimp"));
    c.SetExtPixProc(2, QStringLiteral("/usr/bin/gimp"));
    c.SetMaxPictures(500);
    c.SetNoGrayScale(true);
    c.SetGridLines(true);
    c.SetDesignation(2);
    c.Viewer->SetViewSize(80);
    c.Viewer->SetShowFrame(true);
    c.Viewer->SetFrameSize(7);
    c.Viewer->SetBackColor(0x808080);
    c.Viewer->SetFontColor(0x102030);
    c.Viewer->SetGammaValue(150);
    c.Viewer->SetGammaUse(false);
    c.Viewer->SetAntiAliasing(2);
    c.Viewer->SetMonitor(1);
    c.SlideShow->SetDelay(3725);
    c.SlideShow->SetRollOverEffect(12);
    c.SlideShow->SetRollOverDuration(3);
    c.SlideShow->SetFrameSize(4);
    c.SetLoadRawPreview(1);
    c.SetLoadJpgThumbNail(3);

    std::unique_ptr<TDlgOptionen> dialog = Dialog();
    // The button group works with steps: 500 pictures is the button with id 2.
    EXPECT_EQ(dialog->Rg_MaxPicturesInBrowser->checkedId(), 2);
    // The configuration counts the editors from 1, the dialog's rows from 0, so editor 2 is row 1.
    EXPECT_EQ(dialog->Edit_App_Bez[1]->text(), QStringLiteral("Gimp"));
    EXPECT_EQ(dialog->Rg_FileDesc->checkedId(), 2);
    // Gamma is kept in hundredths: 150 reads 1.50.
    EXPECT_EQ(dialog->Edit_Gamma->text(), QStringLiteral("1.50"));
    // The track bar ticks the box, then the box takes its own setting.
    EXPECT_FALSE(dialog->Chk_Aktiv->isChecked());
    // The delay is stored in seconds and split over three fields: 3725 = 1 * 3600 + 2 * 60 + 5.
    EXPECT_EQ(dialog->Edit_DelayHours->value(), 1);
    EXPECT_EQ(dialog->Edit_DelayMinutes->value(), 2);
    EXPECT_EQ(dialog->Edit_DelaySeconds->value(), 5);
    // Effect n shows text 646 + n, so effect 12 shows text 658.
    EXPECT_EQ(dialog->Cb_RollOverEffects_->currentText(), GetLangText(647 + 11));
    EXPECT_EQ(dialog->Cb_RollOverEffects_->count(), 32);
    EXPECT_EQ(dialog->Cb_ViewerMonitor->currentText(), QStringLiteral("Anwendung"));
    EXPECT_EQ(SelectedListColor(dialog->Cb_ViewerBackColor), 0x808080);
    dialog->StoreSettings(c);

    // A second object, made while the first still exists, must read the same values, so
    // StoreSettings has to have written them out by now.
    TPrgConfig stored;
    EXPECT_TRUE(stored.GetRememberLastDataBase());
    EXPECT_EQ(stored.GetExtPixProcName(2), QStringLiteral("Gimp"));
    EXPECT_EQ(stored.GetExtPixProc(2), QStringLiteral("/usr/bin/gimp"));
    EXPECT_EQ(stored.GetMaxPictures(), 500);
    EXPECT_TRUE(stored.GetNoGrayScale());
    EXPECT_TRUE(stored.GetGridLines());
    EXPECT_EQ(stored.GetDesignation(), 2);
    EXPECT_EQ(stored.Viewer->GetViewSize(), 80);
    EXPECT_TRUE(stored.Viewer->GetShowFrame());
    EXPECT_EQ(stored.Viewer->GetFrameSize(), 7);
    EXPECT_EQ(stored.Viewer->GetBackColor(), 0x808080);
    EXPECT_EQ(stored.Viewer->GetFontColor(), 0x102030);
    EXPECT_EQ(stored.Viewer->GetGammaValue(), 150);
    EXPECT_FALSE(stored.Viewer->GetGammaUse());
    EXPECT_EQ(stored.Viewer->GetAntiAliasing(), 2);
    EXPECT_EQ(stored.Viewer->GetMonitor(), 1);
    EXPECT_EQ(stored.SlideShow->GetDelay(), 3725);
    EXPECT_EQ(stored.SlideShow->GetRollOverEffect(), 12);
    EXPECT_EQ(stored.SlideShow->GetRollOverDuration(), 3);
    EXPECT_EQ(stored.SlideShow->GetFrameSize(), 4);
    EXPECT_EQ(stored.GetLoadRawPreview(), 1);
    EXPECT_EQ(stored.GetLoadJpgThumbNail(), 3);
}

TEST_F(ProgramOptionsTest, ConversionsOfTheControls)
{
    // The settings below are chosen to fit no plain entry: a count between the steps, a monitor
    // that is not there and an effect outside the numbered ones.
    FConfig->SetMaxPictures(300);
    FConfig->Viewer->SetGammaValue(100);
    FConfig->Viewer->SetMonitor(7);
    FConfig->SlideShow->SetMonitor(3);
    FConfig->SlideShow->SetRollOverEffect(1000);
    std::unique_ptr<TDlgOptionen> dialog = Dialog(2);
    // A number that is no step shows as unlimited and is stored so.
    EXPECT_EQ(dialog->Rg_MaxPicturesInBrowser->checkedId(), 5);
    // Two fixed entries come before the monitors, so two monitors make four entries and "Monitor
    // 2" stands at index 3.
    ASSERT_EQ(dialog->Cb_ViewerMonitor->count(), 4);
    EXPECT_EQ(dialog->Cb_ViewerMonitor->itemText(3), QStringLiteral("Monitor 2"));
    // Monitor 7 does not exist with two monitors, so the list falls back to its first entry, while
    // the 3 of the slide show is valid and stays.
    EXPECT_EQ(dialog->Cb_ViewerMonitor->currentIndex(), 0);
    EXPECT_EQ(dialog->Cb_SlideMonitor->currentIndex(), 3);
    // Effect 1000 stands for text 646, the one just before the numbered effects, and must be
    // stored as 1000 again.
    EXPECT_EQ(dialog->Cb_RollOverEffects_->currentText(), GetLangText(646));
    // Gamma 1.00 with the box ticked is stored as not active.
    dialog->Chk_Aktiv->setChecked(true);
    dialog->Tb_Gamma->setValue(250);
    EXPECT_EQ(dialog->Edit_Gamma->text(), QStringLiteral("2.50"));
    dialog->Tb_Gamma->setValue(100);
    // The box stays ticked at 1.00; only StoreSettings turns this into "not active", as checked at
    // the end.
    EXPECT_TRUE(dialog->Chk_Aktiv->isChecked());
    // Endless play unticks and disables closing by itself.
    dialog->Chk_SlideAutoClose->setChecked(true);
    dialog->Chk_SlideEndlos->setChecked(true);
    // Called by hand, because setChecked does not emit the clicked signal.
    dialog->Chk_SlideEndlosClick();
    EXPECT_FALSE(dialog->Chk_SlideAutoClose->isChecked());
    EXPECT_FALSE(dialog->Chk_SlideAutoClose->isEnabled());
    dialog->Chk_SlideEndlos->setChecked(false);
    dialog->Chk_SlideEndlosClick();
    // The box can be used again but does not get its tick back, which is why closing by itself is
    // stored as off below.
    EXPECT_TRUE(dialog->Chk_SlideAutoClose->isEnabled());
    // The frame width follows its box.
    dialog->Chk_ViewerShowFrame->setChecked(false);
    dialog->Chk_ViewerShowFrameClick();
    EXPECT_FALSE(dialog->Edit_ViewerFrameSize->isEnabled());
    dialog->Chk_ViewerShowFrame->setChecked(true);
    dialog->Chk_ViewerShowFrameClick();
    EXPECT_TRUE(dialog->Edit_ViewerFrameSize->isEnabled());
    dialog->StoreSettings(*FConfig);
    // Unlimited is stored as the largest 32-bit number, so the 300 from the start is replaced.
    EXPECT_EQ(FConfig->GetMaxPictures(), 2147483647);
    EXPECT_FALSE(FConfig->Viewer->GetGammaUse());
    // The fallback for the missing monitor is written back, so the 7 is gone after confirming.
    EXPECT_EQ(FConfig->Viewer->GetMonitor(), 0);
    EXPECT_EQ(FConfig->SlideShow->GetRollOverEffect(), 1000);
    EXPECT_FALSE(FConfig->SlideShow->GetAutoClose());
}

TEST_F(ProgramOptionsTest, AnEditorRowTakesTheChosenProgram)
{
    std::unique_ptr<TDlgOptionen> dialog = Dialog();
    ZScriptedPrompter prompter;
    prompter.AnswerBrowse(QStringLiteral("/opt/bin/retouch"));
    // The row is counted from 0, like the edit fields it fills.
    dialog->Btn_AppClick(2);
    EXPECT_EQ(dialog->Edit_App_Exe[2]->text(), QStringLiteral("/opt/bin/retouch"));
    // Cancelled: the row keeps what it had.
    prompter.AnswerBrowse(QString());
    dialog->Btn_AppClick(2);
    EXPECT_EQ(dialog->Edit_App_Exe[2]->text(), QStringLiteral("/opt/bin/retouch"));
}

} // namespace

// Checks the search for the manual in a temporary folder, growing it step by step from nothing to
// help to manual, and then the message when neither is there.
TEST(Manual, TheInstalledManualWinsOverTheHelpAndWithoutEitherTheUserIsTold)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    EXPECT_TRUE(ManualPath(folder).isEmpty());
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("help")));
    // Creates a file with one byte and tells whether that worked; for the search the content does
    // not matter.
    const auto touch = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    ASSERT_TRUE(touch(folder + QStringLiteral("help/index.html")));
    EXPECT_EQ(ManualPath(folder), folder + QStringLiteral("help/index.html"));
    // The help file is still there, so the changed result shows that the manual is preferred and
    // not merely found.
    ASSERT_TRUE(touch(folder + QStringLiteral("orvena.pdf")));
    EXPECT_EQ(ManualPath(folder), folder + QStringLiteral("orvena.pdf"));

    ZShippedTexts texts;
    QTemporaryDir empty;
    const QString previous = ProgramDir;
    // Ends with a slash, because the file names are appended to the folder directly.
    ProgramDir = empty.path() + QLatin1Char('/');
    ZScriptedPrompter prompter;
    OpenManual();
    // Put back before the first ASSERT, so that a failed check cannot leave the other tests with
    // the empty folder.
    ProgramDir = previous;
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages().front().Kind, ZMessageKind::Error);
    // The message names the folder that was searched.
    EXPECT_EQ(prompter.Texts().front(), FormatLangText(8524, {empty.path() + QLatin1Char('/')}));
    EXPECT_TRUE(prompter.Texts().front().contains(QStringLiteral("help/index.html")));
}

// The help the build puts beside the program covers the main road in German.
TEST(Manual, TheShippedHelpIsGermanHtmlOnTheMainRoad)
{
    // Read from the source tree and not from an installation, so the test needs only the path set
    // by the build.
    QFile help(QStringLiteral(ORVENA_SOURCE_DIR "/resources/help/index.html"));
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    // Decoded as UTF-8, so umlauts in the page or in the topics compare correctly.
    const QString text = QString::fromUtf8(help.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<html lang=\"de\">")));
    for (const char *topic : {"Datenbank anlegen", "Bilder importieren", "Bilder beschreiben", "Bilder finden", "Bilder exportieren"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
}
