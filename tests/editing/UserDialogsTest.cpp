// Users, roles and rights through their real dialogs on a real catalogue: new ones from the user
// management, the first user as administrator, the rules that keep the last active
// administrator, the short sign and the password, and a role's list of rights.
#include "PropertyDialogTestSupport.h"

#include "masterdata/BenutzerDialogs.h"
#include "DialogTestSupport.h"
#include "DlgBenutzerverwaltung.h"
#include "Language.h"
#include "OrvenaEdit.h"
#include "Passwords.h"
#include "Tools.h"
#include "entities/Users.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace user_dialogs_test {

using columndata::tBenutzer;
using columndata::tRechte;
using columndata::tRollen;

// The helpers write and read rows of FDb directly, past the dialogs, so a test can build any
// starting state and compare a dialog's outcome with the stored row instead of with the widgets.
class UserDialogsTest : public PropertyDialogTest
{
protected:
    // Returns the new row's key, which AddUser and Choose take as the role and ReadEntry takes to
    // open the role itself.
    QString AddRole(const QString &caption)
    {
        return AddCaptionedRow(*FDb, tRollen, caption, [](ZDataRecord &r) { r.FieldByID(ZRolle::FieldAktiv)->SetAsBoolean(true); });
    }
    // Storing the row past the dialog skips the checks on short sign, password and last
    // administrator. For the sign AA the caption becomes "Name AA". FieldPassAendern is not set
    // here, and the password test relies on it reading as false.
    QString AddUser(const QString &sign, const QString &role, bool admin, bool active)
    {
        return AddCaptionedRow(*FDb, tBenutzer, QStringLiteral("Name ") + sign, [&](ZDataRecord &r) {
            r.FieldByID(ZBenutzer::FieldKurzzeichen)->SetAsString(sign);
            r.FieldByID(ZBenutzer::FieldRolle)->SetAsString(role);
            r.FieldByID(ZBenutzer::FieldAktiv)->SetAsBoolean(active);
            r.FieldByID(ZBenutzer::FieldAdmin)->SetAsBoolean(admin);
            // Every user made here starts with the same known password, so a later PasswordMatches
            // with ALT1 tells whether the old one still holds.
            r.FieldByID(ZBenutzer::FieldPasswort)->SetAsString(HashPassword(QStringLiteral("ALT1")));
        });
    }
    // The caller owns the record, which is a snapshot: after a further save the row has to be read
    // again. The tests treat a null result as a missing row.
    std::unique_ptr<ZDataRecord> User(const QString &key) { return FDb->GetTable(tBenutzer)->FindByUkey(key); }

    // Runs the user's dialog with the action; whatever the action leaves open is cancelled.
    QString EditUser(const QString &key, const std::function<void(TDlgBenutzerEigenschaften &)> &act)
    {
        // Capturing the action by reference works because the script fires inside
        // RunPropertyDialog below, before this function returns. The cast relies on the entry
        // being a row of tBenutzer, whose dialog is the user's.
        ZDialogScript script([&act](TDlgEigenschaften &dialog) {
            act(static_cast<TDlgBenutzerEigenschaften &>(dialog));
            // An accepted OK has already closed the dialog, while a refused one leaves it open.
            // Without the cancel the modal run below would not return after a refusal.
            if (dialog.isVisible())
                dialog.Action_CancelExecute();
        });
        // The script has to exist before this call, which returns once the dialog is closed. The
        // result is the user's key after a save and empty after a cancel, and the tests use that
        // to tell the two apart.
        const QString saved = RunPropertyDialog(ReadEntry(tBenutzer, key));
        EXPECT_TRUE(script.Fired());
        return saved;
    }
};

// Returns void because ASSERT_GE needs that. A failing assertion leaves just this function, so the
// calling script still runs on to its end.
void Choose(TRecordComboBox *combo, const QString &key)
{
    SelectComboKey(combo, key);
    ASSERT_GE(combo->currentIndex(), 0);
}

} // namespace user_dialogs_test

using namespace user_dialogs_test;

// The user management used to give a new record its key before the dialog, which then took it
// for a stored row and reported it lost; and a user saved without a password on a catalogue
// without users locked everybody out.
TEST_F(UserDialogsTest, NewRoleAndUserFromTheUserManagementAreSavedAndFoundAgain)
{
    // Lives for the whole test, so its texts add up over both dialogs and can be compared once
    // more at the end.
    ZScriptedPrompter prompter;
    TDlgBenutzerverwaltung management(*FDb);
    ASSERT_TRUE(management.OnRolesPage());
    // Starts as true so that a script that never looked at the tab cannot satisfy the EXPECT_FALSE
    // further down.
    bool rightsShown = true;
    {
        ZDialogScript script([&rightsShown](TDlgEigenschaften &dialog) {
            auto &role = static_cast<TDlgRolleEigenschaften &>(dialog);
            rightsShown = role.MainPageControl->isTabVisible(role.MainPageControl->indexOf(role.Sheet_Rechte));
            role.Edit_Bezeichnung->setText(QStringLiteral("Redaktion"));
            role.Chk_Aktive->setChecked(true);
            EXPECT_TRUE(role.Action_OkayExecute());
        }, QStringLiteral("DlgRolleEigenschaften"));
        // Blocks until the script has closed the dialog it opens. The action makes a record of the
        // kind whose page is showing, here a role.
        management.Action_NeuExecute();
        ASSERT_TRUE(script.Fired());
    }
    EXPECT_FALSE(rightsShown); // rights need a stored role
    ASSERT_EQ(management.RowCount(), 1);
    // The key comes from the management's own list, which proves that the list was refreshed after
    // the save. The same key then picks the role for the user.
    const QString roleKey = management.RowKey(0);
    const std::unique_ptr<ZDataRecord> role = FDb->GetTable(tRollen)->FindByUkey(roleKey);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Redaktion"));
    EXPECT_TRUE(role->FieldByID(ZRolle::FieldAktiv)->AsBoolean());

    // From here on the same Action_Neu creates a user instead of a role.
    management.PageControl->setCurrentWidget(management.Sheet_Benutzer);
    bool firstIsAdministrator = false;
    bool adminLocked = false;
    QStringList refusals;
    {
        // One dialog plays both attempts: OK without a password is refused and leaves it open,
        // then the password is added and the second OK saves. The other inputs stay as they were
        // between the two.
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            auto &user = static_cast<TDlgBenutzerEigenschaften &>(dialog);
            firstIsAdministrator = user.Chk_Admin->isChecked() && user.Chk_Aktive->isChecked();
            adminLocked = !user.Chk_Admin->isEnabled() && !user.Chk_Aktive->isEnabled() && !user.Edit_AktivBis->isEnabled();
            user.Edit_Kurzzeichen->setText(QStringLiteral("mm"));
            user.Edit_Bezeichnung->setText(QStringLiteral("Max Muster"));
            Choose(user.RollenCombo_, roleKey);
            // The lockout: without a password nobody could ever log in again.
            EXPECT_FALSE(user.Action_OkayExecute());
            // Copied between the two attempts, so this list holds what the first OK said. The
            // comparison at the end of the test then shows that the second OK added nothing.
            refusals = prompter.Texts();
            EXPECT_EQ(FDb->GetTable(tBenutzer)->CountAll(), 0);
            user.Edit_Passwort->setText(QStringLiteral("GEHEIM1"));
            EXPECT_TRUE(user.Action_OkayExecute());
        }, QStringLiteral("DlgBenutzerEigenschaften"));
        management.Action_NeuExecute();
        ASSERT_TRUE(script.Fired());
    }
    EXPECT_TRUE(firstIsAdministrator);
    EXPECT_TRUE(adminLocked);
    EXPECT_EQ(refusals, QStringList{GetLangText(397)});
    ASSERT_EQ(management.RowCount(), 1);
    const std::unique_ptr<ZDataRecord> user = User(management.RowKey(0));
    ASSERT_NE(user, nullptr);
    // Entered as "mm" through setText and stored as "MM", so the upper case does not depend on the
    // sign being typed key by key.
    EXPECT_EQ(user->FieldByID(ZBenutzer::FieldKurzzeichen)->AsString(), QStringLiteral("MM"));
    EXPECT_EQ(user->FieldByID(ZBenutzer::FieldRolle)->AsString(), roleKey);
    EXPECT_TRUE(user->FieldByID(ZBenutzer::FieldAdmin)->AsBoolean());
    EXPECT_TRUE(user->FieldByID(ZBenutzer::FieldAktiv)->AsBoolean());
    // The script never touches this flag: the dialog sets it because a password was entered here.
    EXPECT_TRUE(user->FieldByID(ZBenutzer::FieldPassAendern)->AsBoolean());
    EXPECT_TRUE(user->FieldByID(ZBenutzer::FieldAktivBis)->IsNull());
    // The login's comparison accepts it, in whatever case it is typed.
    EXPECT_TRUE(PasswordMatches(QStringLiteral(" geheim1 "), user->FieldByID(ZBenutzer::FieldPasswort)->AsString()));
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(397)});
}

// Each case breaks one rule and meets the others, so exactly one text is expected for it.
TEST_F(UserDialogsTest, TheInputChecksComeInTheirOrderAndKeepTheDialogOpen)
{
    const QString role = AddRole(QStringLiteral("Alle"));
    // This user serves two ends: the catalogue has an active administrator, which leaves the boxes
    // of a new user free, and the sign AA is taken.
    AddUser(QStringLiteral("AA"), role, true, true);
    struct Case
    {
        const char *Name;
        const char *Sign;
        bool WithRole;
        const char *Password;
        int Text;
    };
    // The first case enters "aa" against the stored "AA", so the search for duplicates must not
    // depend on case. The third enters two blanks, which have to count as no sign at all.
    const Case cases[] = {
        {"a short sign another user has", "aa", true, "PASS1", 398},
        {"no role", "BB", false, "PASS1", 395},
        {"no short sign", "  ", true, "PASS1", 396},
        {"no password for a new user", "BB", true, "", 397},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new prompter for each case keeps the refusals of earlier cases out of the comparison
        // below.
        ZScriptedPrompter prompter;
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            auto &user = static_cast<TDlgBenutzerEigenschaften &>(dialog);
            // A second user chooses freely.
            EXPECT_TRUE(user.Chk_Admin->isEnabled());
            EXPECT_FALSE(user.Chk_Admin->isChecked());
            user.Edit_Kurzzeichen->setText(QString::fromLatin1(c.Sign));
            if (c.WithRole)
                Choose(user.RollenCombo_, role);
            user.Edit_Passwort->setText(QString::fromLatin1(c.Password));
            EXPECT_FALSE(user.Action_OkayExecute());
            EXPECT_TRUE(user.isVisible());
            // The refused OK left the dialog open, and NewEntityOfType returns once it is closed.
            user.Action_CancelExecute();
        });
        QString key;
        // The key is an output that stays empty when nothing was saved. The script's cast relies
        // on this code opening the user's dialog.
        NewEntityOfType(QStringLiteral("0017"), key);
        EXPECT_TRUE(script.Fired());
        EXPECT_TRUE(key.isEmpty());
        EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(c.Text)});
        // The one row is the user AA from the start: none of the refused inputs reached the table.
        EXPECT_EQ(Rows(tBenutzer), 1);
    }
}

// The steps build on each other. Demoting a makes b the last active administrator, the loop then
// tries to take that from b, and the final step promotes a again from the state the first one
// left.
TEST_F(UserDialogsTest, TheLastActiveAdministratorKeepsItsRightsAndActivityOnEdit)
{
    const QString role = AddRole(QStringLiteral("Alle"));
    const QString a = AddUser(QStringLiteral("AA"), role, true, true);
    const QString b = AddUser(QStringLiteral("BB"), role, true, true);
    ZScriptedPrompter prompter;

    // Of two active administrators either may be demoted.
    EXPECT_EQ(EditUser(a, [](TDlgBenutzerEigenschaften &user) {
                  EXPECT_TRUE(user.Chk_Admin->isEnabled());
                  user.Chk_Admin->setChecked(false);
                  // The date becomes available as soon as the administrator box is cleared, before
                  // any save, because it is locked for administrators alone.
                  EXPECT_TRUE(user.Edit_AktivBis->isEnabled());
                  EXPECT_TRUE(user.Action_OkayExecute());
              }),
              a);
    EXPECT_FALSE(User(a)->FieldByID(ZBenutzer::FieldAdmin)->AsBoolean());

    // Now b is the last: its boxes are locked, and a save that would demote or deactivate it is
    // refused however the boxes came to change.
    for (const bool demote : {true, false}) {
        SCOPED_TRACE(demote ? "demoted" : "deactivated");
        // Cleared for each pass, so that each sees its own single refusal and the first pass drops
        // nothing into the second.
        prompter.Clear();
        EXPECT_TRUE(EditUser(b, [demote](TDlgBenutzerEigenschaften &user) {
                        EXPECT_FALSE(user.Chk_Admin->isEnabled());
                        EXPECT_FALSE(user.Chk_Aktive->isEnabled());
                        // A disabled check box ignores clicks but still obeys setChecked. The next
                        // step uses this to get past the lock, so that the check made on OK is
                        // tested by itself.
                        EXPECT_FALSE(user.Edit_AktivBis->isEnabled());
                        (demote ? user.Chk_Admin : user.Chk_Aktive)->setChecked(false);
                        EXPECT_FALSE(user.Action_OkayExecute());
                    }).isEmpty());
        EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(399)});
        // Read again from the table: the box was cleared in the dialog, but the stored row must
        // still hold both flags.
        EXPECT_TRUE(User(b)->FieldByID(ZBenutzer::FieldAdmin)->AsBoolean());
        EXPECT_TRUE(User(b)->FieldByID(ZBenutzer::FieldAktiv)->AsBoolean());
    }
    prompter.Clear();

    // Administrators have no last active date: ticking the box empties it.
    EXPECT_EQ(EditUser(a, [](TDlgBenutzerEigenschaften &user) {
                  // The date goes in while a is still an ordinary user and the edit is enabled.
                  // Set after the tick it would not show that ticking empties it.
                  user.Edit_AktivBis->SetValue(QDate(2030, 1, 31));
                  user.Chk_Admin->setChecked(true);
                  EXPECT_TRUE(user.Edit_AktivBis->text().isEmpty());
                  EXPECT_FALSE(user.Edit_AktivBis->isEnabled());
                  EXPECT_TRUE(user.Action_OkayExecute());
              }),
              a);
    EXPECT_TRUE(User(a)->FieldByID(ZBenutzer::FieldAdmin)->AsBoolean());
    // The date 31 January 2030 was in the edit for a moment; it must not have reached the row.
    EXPECT_TRUE(User(a)->FieldByID(ZBenutzer::FieldAktivBis)->IsNull());
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

TEST_F(UserDialogsTest, APasswordSetHereMustBeChangedAndAnEmptyOneKeepsTheOld)
{
    const QString role = AddRole(QStringLiteral("Alle"));
    // AA is the active administrator, so the edits of the ordinary user BB stay clear of the rule
    // about the last one.
    AddUser(QStringLiteral("AA"), role, true, true);
    const QString b = AddUser(QStringLiteral("BB"), role, false, true);
    // The stored form is kept for an exact comparison, as the dialog shows an empty password edit
    // and gives no hint of what is stored.
    const QString before = User(b)->FieldByID(ZBenutzer::FieldPasswort)->AsString();
    ZScriptedPrompter prompter;

    // Re-saved with its own short sign and no password typed: accepted, the password stays.
    EXPECT_EQ(EditUser(b, [](TDlgBenutzerEigenschaften &user) {
                  EXPECT_TRUE(user.Edit_Passwort->text().isEmpty());
                  user.Edit_EMail->setText(QStringLiteral("Max@Example.ORG"));
                  EXPECT_TRUE(user.Action_OkayExecute());
              }),
              b);
    EXPECT_EQ(User(b)->FieldByID(ZBenutzer::FieldPasswort)->AsString(), before);
    // The demand to change the password comes from entering one, not from saving the user, so this
    // save leaves it off.
    EXPECT_FALSE(User(b)->FieldByID(ZBenutzer::FieldPassAendern)->AsBoolean());
    // The address is stored in lower case although it was entered with capitals.
    EXPECT_EQ(User(b)->FieldByID(ZBenutzer::FieldEmail)->AsString(), QStringLiteral("max@example.org"));

    EXPECT_EQ(EditUser(b, [](TDlgBenutzerEigenschaften &user) {
                  // A text in this edit is what separates the two saves: empty keeps the stored
                  // password, anything entered replaces it and sets the change flag.
                  user.Edit_Passwort->setText(QStringLiteral("NEU22"));
                  EXPECT_TRUE(user.Action_OkayExecute());
              }),
              b);
    const std::unique_ptr<ZDataRecord> changed = User(b);
    EXPECT_TRUE(changed->FieldByID(ZBenutzer::FieldPassAendern)->AsBoolean());
    EXPECT_TRUE(PasswordMatches(QStringLiteral("neu22"), changed->FieldByID(ZBenutzer::FieldPasswort)->AsString()));
    // The new password replaces the old one rather than being accepted beside it.
    EXPECT_FALSE(PasswordMatches(QStringLiteral("ALT1"), changed->FieldByID(ZBenutzer::FieldPasswort)->AsString()));
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

TEST_F(UserDialogsTest, TheShortSignAndPasswordTakeLettersDigitsAndUnderscoreInUpperCase)
{
    const QString role = AddRole(QStringLiteral("Alle"));
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        auto &user = static_cast<TDlgBenutzerEigenschaften &>(dialog);
        user.Edit_Kurzzeichen->setFocus();
        // Real key strokes pass through the edit's filter one at a time. Of the eight typed here
        // the hyphen, the blank and the question mark are dropped, and the five left arrive as
        // ABC_1.
        QTest::keyClicks(user.Edit_Kurzzeichen, QStringLiteral("ab-c_1 ?"));
        EXPECT_EQ(user.Edit_Kurzzeichen->text(), QStringLiteral("ABC_1"));
        QTest::keyClicks(user.Edit_Passwort, QStringLiteral("x.y9"));
        EXPECT_EQ(user.Edit_Passwort->text(), QStringLiteral("XY9"));
        EXPECT_EQ(user.Edit_Passwort->echoMode(), QLineEdit::Password);
        EXPECT_EQ(user.Edit_Kurzzeichen->maxLength(), 12);
        EXPECT_EQ(user.Edit_Passwort->maxLength(), 30);
        // The dialog is cancelled because the test is about input alone; no user is stored.
        user.Action_CancelExecute();
    });
    QString key;
    NewEntityOfType(QStringLiteral("0017"), key);
    EXPECT_TRUE(script.Fired());
}

// Two dialogs are nested: the role's script triggers New, which opens the right's dialog, and the
// second script answers that one while the first still waits. The dialog names given to the
// scripts keep them apart.
TEST_F(UserDialogsTest, ARolesRightsAreListedWithTheirLettersAndEditedOneByOne)
{
    const QString role = AddRole(QStringLiteral("Redaktion"));
    // This right occupies the kind 0100 for the role, which makes the same choice in the new right
    // a duplicate. Show and create together give the letters AE expected below.
    AddCaptionedRow(*FDb, tRechte, QStringLiteral("Filme sehen"), [&](ZDataRecord &r) {
        r.FieldByID(ZRecht::FieldRolle)->SetAsString(role);
        r.FieldByID(ZRecht::FieldObjekt)->SetAsString(QStringLiteral("0100"));
        r.FieldByID(ZRecht::FieldAnzeigen)->SetAsBoolean(true);
        r.FieldByID(ZRecht::FieldErzeugen)->SetAsBoolean(true);
    });
    ZScriptedPrompter prompter;
    QStringList kinds;
    QStringList first;
    QStringList added;
    QStringList refusals;
    bool editOffForSearches = false;
    // Set up before the role's dialog opens, since New blocks until this script has finished with
    // the right's dialog.
    ZDialogScript rightScript([&](TDlgEigenschaften &dialog) {
        auto &right = static_cast<TDlgRechtEigenschaften &>(dialog);
        for (int i = 0; i < right.Cb_Objekt->count(); ++i)
            kinds.append(right.Cb_Objekt->itemData(i).toString());
        right.Edit_Bezeichnung->setText(QStringLiteral("Suchen"));
        // The same kind a second time, then no right at all, are refused.
        right.ChooseKind(QStringLiteral("0100"));
        right.Chk_Anzeigen->setChecked(true);
        EXPECT_FALSE(right.Action_OkayExecute());
        right.ChooseKind(QStringLiteral("0057"));
        right.Chk_Anzeigen->setChecked(false);
        EXPECT_FALSE(right.Action_OkayExecute());
        // Two refusals have come by now, the duplicate kind first and the missing rights second,
        // and their texts are compared in that order at the end.
        refusals = prompter.Texts();
        right.Chk_Bearbeiten->setChecked(true);
        // The kind is chosen a second time so that its limits are applied to a box ticked after
        // the first choice. The box must come out both cleared and disabled.
        right.ChooseKind(QStringLiteral("0057"));
        editOffForSearches = !right.Chk_Bearbeiten->isChecked() && !right.Chk_Bearbeiten->isEnabled();
        right.Chk_Anzeigen->setChecked(true);
        right.Chk_Loeschen->setChecked(true);
        EXPECT_TRUE(right.Action_OkayExecute());
    }, QStringLiteral("DlgRechtEigenschaften"));
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        auto &roleDialog = static_cast<TDlgRolleEigenschaften &>(dialog);
        EXPECT_TRUE(roleDialog.MainPageControl->isTabVisible(roleDialog.MainPageControl->indexOf(roleDialog.Sheet_Rechte)));
        ASSERT_EQ(roleDialog.RightCount(), 1);
        first = roleDialog.RowTexts(0);
        roleDialog.Action_New->trigger();
        // The trigger returns after the nested dialog has closed, so the list already shows the
        // new right. It is added as row 1 and becomes the current one.
        ASSERT_EQ(roleDialog.RightCount(), 2);
        added = roleDialog.RowTexts(1);
        EXPECT_EQ(roleDialog.CurrentRightRow(), 1);
        // Deleted at once; cancelling the role afterwards does not bring it back.
        roleDialog.SetCurrentRightRow(0);
        // The answer has to be waiting before Delete is triggered, because its question is asked
        // during that call.
        prompter.Answer(mrYes);
        roleDialog.Action_Delete->trigger();
        EXPECT_EQ(roleDialog.RightCount(), 1);
        roleDialog.Action_CancelExecute();
    }, QStringLiteral("DlgRolleEigenschaften"));
    // Empty because the role's dialog was cancelled. The rights were still written and deleted on
    // their own, as the table shows below.
    EXPECT_TRUE(RunPropertyDialog(ReadEntry(tRollen, role)).isEmpty());
    EXPECT_TRUE(script.Fired());
    EXPECT_TRUE(rightScript.Fired());

    // A row reads caption, name of the kind, letters. The second one was ticked for show and
    // delete and so ends in AL.
    EXPECT_EQ(first, (QStringList{QStringLiteral("Filme sehen"), GetLangText(295), QStringLiteral("AE")}));
    EXPECT_EQ(added, (QStringList{QStringLiteral("Suchen"), GetLangText(789), QStringLiteral("AL")}));
    EXPECT_EQ(refusals, (QStringList{GetLangText(406), GetLangText(408)}));
    EXPECT_TRUE(editOffForSearches);
    // Only the kinds a right can name, each once; users, roles and rights are none of them.
    EXPECT_TRUE(kinds.contains(QStringLiteral("1000")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("0057")));
    for (const char *code : {"0017", "0019", "0020", "0009", "8888"}) {
        EXPECT_FALSE(kinds.contains(QString::fromLatin1(code))) << code;
    }
    // A set drops duplicates, so equal sizes mean that no kind is offered twice.
    EXPECT_EQ(kinds.size(), QSet<QString>(kinds.begin(), kinds.end()).size());
    for (const TGlobalObjectData &entry : GlobalObjectTable) {
        if (entry.RightsApply) {
            EXPECT_FALSE(GetLangText(entry.TypeText).isEmpty()) << entry.Code.toStdString();
        }
    }
    // One right was stored at the start, one was added and one deleted, so one remains, and the
    // checks below show that it is the added one.
    ASSERT_EQ(Rows(tRechte), 1);
    const std::unique_ptr<ZResultSet> rights = FDb->GetTable(tRechte)->SelectAll(true);
    ASSERT_TRUE(rights->Next());
    // The reference points to the row held by the result set, so rights has to stay alive for as
    // long as right is read.
    const ZDataRecord &right = *rights->Current();
    EXPECT_EQ(right.FieldByID(ZRecht::FieldObjekt)->AsString().trimmed(), QStringLiteral("0057"));
    EXPECT_EQ(right.FieldByID(ZRecht::FieldRolle)->AsString(), role);
    // The edit box was ticked for a moment before the kind was chosen again; the stored row shows
    // that this tick was really dropped.
    EXPECT_FALSE(right.FieldByID(ZRecht::FieldBearbeiten)->AsBoolean());
    EXPECT_TRUE(right.FieldByID(ZRecht::FieldLoeschen)->AsBoolean());
}

TEST_F(UserDialogsTest, AMenuFileIsStoredByItsLowerCaseNameAndChecksumAndDeleteClearsBoth)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The capitals in the name and the extension show the change to lower case, and the long path
    // shows that the file's bare name is kept without its folder.
    const QString file = folder.filePath(QStringLiteral("Redaktion.XML"));
    {
        // The block closes the file, so its content is on disk before the checksum is taken.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<orvena/>");
    }
    QString crc;
    QString error;
    // The expected checksum is worked out from the same file instead of being written into the
    // test, then compared in upper case, the form in which the dialog shows and stores it.
    ASSERT_TRUE(GetFileCrc32(512, file, crc, error));
    const QString role = AddRole(QStringLiteral("Redaktion"));
    ZScriptedPrompter prompter;
    // Two answers, because the button is clicked twice: once before Delete empties the edits and
    // once after, to have something to save.
    prompter.AnswerOpenFile(file);
    prompter.AnswerOpenFile(file);
    QString cleared;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        auto &roleDialog = static_cast<TDlgRolleEigenschaften &>(dialog);
        roleDialog.Btn_GetXMLMenu->click();
        EXPECT_EQ(roleDialog.Edit_XMLMenu->text(), QStringLiteral("redaktion.xml"));
        EXPECT_EQ(roleDialog.Edit_XMLMenuCrc->text(), crc.toUpper());
        QTest::keyClick(roleDialog.Edit_XMLMenu, Qt::Key_Delete);
        // The two texts are joined, so the result is empty only if Delete, pressed in the name's
        // edit, cleared the checksum as well.
        cleared = roleDialog.Edit_XMLMenu->text() + roleDialog.Edit_XMLMenuCrc->text();
        roleDialog.Btn_GetXMLMenu->click();
        EXPECT_TRUE(roleDialog.Action_OkayExecute());
    });
    EXPECT_EQ(RunPropertyDialog(ReadEntry(tRollen, role)), role);
    EXPECT_TRUE(script.Fired());
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_EQ(Column(tRollen, role, QStringLiteral("xmlmenu")), QStringLiteral("redaktion.xml"));
    EXPECT_EQ(Column(tRollen, role, QStringLiteral("xmlmenucrc")), crc.toUpper());
    ASSERT_EQ(prompter.OpenFileRequests().size(), 2);
    EXPECT_EQ(prompter.OpenFileRequests()[0].StartFolder, ProgramDir);
}

TEST(RightLetters, FollowTheLanguageOfTheTextFile)
{
    // Must be in place before RightLetters is called, since the letters come from the language's
    // texts.
    ZShippedTexts texts;
    // The shipped file is German.
    EXPECT_EQ(RightLetters(true, true, true, true), QStringLiteral("AEBL"));
    // A right that is not given leaves no gap: the first and the fourth alone give two letters
    // side by side.
    EXPECT_EQ(RightLetters(true, false, false, true), QStringLiteral("AL"));
    EXPECT_EQ(RightLetters(false, false, false, false), QString());
}
