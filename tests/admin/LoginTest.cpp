// The login against the users table, the change of password and the password's stored form.
#include "CatalogueFixture.h"
#include "DlgLogin.h"
#include "Language.h"
#include "Passwords.h"
#include "ScriptedPrompter.h"
#include "Tools.h"
#include "records/ColumnTable.h"
#include "records/Session.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include "records/TableNumbers.h"

namespace {

using columndata::tBenutzer;
using columndata::tRollen;

// The defaults describe a user who may log in, so a test spells out just what departs from that.
// Positions matter: in {sign, hash, true, false, {}, false} the empty date means no last day and
// the final false is the role's state, not the account's.
struct ZUserRow
{
    ZUserRow(QString sign, QString stored, bool active = true, bool admin = false, QDate activeUntil = {},
             bool roleActive = true, bool changePassword = false)
        : Sign(std::move(sign)), Stored(std::move(stored)), Active(active), Admin(admin), ActiveUntil(activeUntil),
          RoleActive(roleActive), ChangePassword(changePassword)
    {
    }
    QString Sign;
    QString Stored;
    bool Active;
    bool Admin;
    QDate ActiveUntil;
    bool RoleActive;
    bool ChangePassword;
};

// Each test runs on a session of its own: the global Session is pointed at FSession in SetUp and
// put back in TearDown, since FSession goes away with the fixture.
class LoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FDataBase = OpenFirebirdCatalogue(QStringLiteral("login"));
        ASSERT_NE(FDataBase, nullptr);
        FPrevious = Session;
        Session = &FSession;
        FSession.AllRights = true;
    }
    void TearDown() override { Session = FPrevious; }

    // A user with a role of its own; the key of the user.
    QString AddUser(const ZUserRow &row)
    {
        // The role comes first because the user's row stores its key. Menu file names carry the
        // sign, such as menu-U1.xml for U1, so a test can tell that the login took the role of the
        // right user.
        const QString role = AddCaptionedRow(*FDataBase, tRollen, QStringLiteral("Rolle ") + row.Sign, [&](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("aktiv"))->SetAsBoolean(row.RoleActive);
            r.Fields().FieldByName(QStringLiteral("xmlmenu"))->SetAsString(QStringLiteral("menu-") + row.Sign + ".xml");
            r.Fields().FieldByName(QStringLiteral("xmlmenucrc"))->SetAsString(QStringLiteral("1A2B3C4D"));
        });
        return AddCaptionedRow(*FDataBase, tBenutzer, row.Sign, [&](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("kurzzeichen"))->SetAsString(row.Sign);
            r.Fields().FieldByName(QStringLiteral("passwort"))->SetAsString(row.Stored);
            r.Fields().FieldByName(QStringLiteral("rolle"))->SetAsString(role);
            r.Fields().FieldByName(QStringLiteral("aktiv"))->SetAsBoolean(row.Active);
            r.Fields().FieldByName(QStringLiteral("passaendern"))->SetAsBoolean(row.ChangePassword);
            r.FieldByID(106)->SetAsBoolean(row.Admin);
            if (row.ActiveUntil.isValid())
                r.Fields().FieldByName(QStringLiteral("aktivbis"))->SetAsDate(row.ActiveUntil);
        });
    }

    QString StoredPassword(const QString &key)
    {
        return FDataBase->GetTable(tBenutzer)->FindByUkey(key)->Fields().FieldByName(QStringLiteral("passwort"))->AsString();
    }

    // The dialog is not shown; the tests call the button's handler directly and read result(), so
    // no event loop is needed.
    std::unique_ptr<TDlgLogin> Dialog(const QString &sign, const QString &password)
    {
        std::unique_ptr<TDlgLogin> dialog(TDlgOrvena::create<TDlgLogin>(*FDataBase));
        dialog->Edit_User->setText(sign);
        dialog->Edit_Password->setText(password);
        return dialog;
    }

    std::unique_ptr<ZDataBase> FDataBase;
    ZSession FSession;
    ZSession *FPrevious = nullptr;
};

} // namespace

TEST_F(LoginTest, TheAccountsStateDecidesTheLogin)
{
    // Today and yesterday are counted from the database's date, so a test machine whose clock is
    // on another day does not shift the two last-day cases.
    const QDate today = FDataBase->GetServerDate();
    ASSERT_TRUE(today.isValid());
    const QString hash = HashPassword(QStringLiteral("ABC12"));
    struct Case
    {
        const char *Name;
        ZUserRow Row;
        QString Typed;
        bool LogsIn;
    };
    // An account that is not active is refused even to an administrator. The last day itself still
    // counts, and administrators pass both an expired date and an inactive role. The first row
    // also types the password in lower case with spaces around it, which must match the hash of
    // ABC12.
    const Case cases[] = {
        {"plain user", {QStringLiteral("U1"), hash}, QStringLiteral(" abc12 "), true},
        {"inactive account", {QStringLiteral("U2"), hash, false}, QStringLiteral("ABC12"), false},
        {"last day today", {QStringLiteral("U3"), hash, true, false, today}, QStringLiteral("ABC12"), true},
        {"last day yesterday", {QStringLiteral("U4"), hash, true, false, today.addDays(-1)}, QStringLiteral("ABC12"), false},
        {"administrator past the last day", {QStringLiteral("U5"), hash, true, true, today.addDays(-1)}, QStringLiteral("ABC12"), true},
        {"inactive role", {QStringLiteral("U6"), hash, true, false, {}, false}, QStringLiteral("ABC12"), false},
        {"administrator of an inactive role", {QStringLiteral("U7"), hash, true, true, {}, false}, QStringLiteral("ABC12"), true},
        {"inactive administrator", {QStringLiteral("U8"), hash, false, true}, QStringLiteral("ABC12"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        AddUser(c.Row);
        // Wipes what an earlier successful row left behind; otherwise the sign expected to be
        // empty after a refusal would still be the last user's.
        FSession.Reset();
        ZScriptedPrompter prompter;
        auto dialog = Dialog(c.Row.Sign.toLower(), c.Typed);
        dialog->Btn_AnmeldenClick();
        if (c.LogsIn) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_TRUE(prompter.Messages().isEmpty());
            EXPECT_EQ(FSession.UserShortSign, c.Row.Sign);
            EXPECT_EQ(FSession.AllRights, c.Row.Admin);
            EXPECT_EQ(FSession.RoleMenuFile, QStringLiteral("menu-") + c.Row.Sign + ".xml");
            EXPECT_EQ(FSession.RoleMenuCrc, QStringLiteral("1A2B3C4D"));
        } else {
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
            // Rejected is 0 and so is the result of a dialog still open, hence the message count
            // and text carry the proof. Text 401 is for a right password on a barred account; a
            // wrong try gets 402.
            ASSERT_EQ(prompter.Messages().size(), 1);
            EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(401));
            EXPECT_EQ(prompter.Messages()[0].Buttons, mbCancel);
            EXPECT_TRUE(FSession.UserShortSign.isEmpty());
        }
    }
}

TEST_F(LoginTest, TheThirdWrongTryClosesTheDialogAndAQuoteInTheSignIsJustAWrongTry)
{
    AddUser({QStringLiteral("MM"), HashPassword(QStringLiteral("ABC12"))});
    ZScriptedPrompter prompter;
    // If the sign were pasted into the query, its quote would end the text and the added condition
    // would hold for every row. It has to be looked up as plain text, find nobody and count as the
    // first wrong try.
    auto dialog = Dialog(QStringLiteral("MM' or '1'='1"), QStringLiteral("ABC12"));
    dialog->Btn_AnmeldenClick();
    EXPECT_EQ(dialog->FailedCount(), 1);
    EXPECT_EQ(dialog->result(), 0);
    dialog->Edit_User->setText(QStringLiteral("MM"));
    dialog->Edit_Password->setText(QStringLiteral("ABC13"));
    dialog->Btn_AnmeldenClick();
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_TRUE(dialog->Edit_Password->text().isEmpty());
    dialog->Edit_Password->setText(QStringLiteral("XYZ99"));
    dialog->Btn_AnmeldenClick();
    EXPECT_EQ(dialog->FailedCount(), 3);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // An unknown sign and a wrong password give the same text, so the answer does not tell which
    // of the two was wrong.
    EXPECT_EQ(prompter.Texts(), QStringList(3, GetLangText(402)));
    EXPECT_TRUE(FSession.UserShortSign.isEmpty());
}

TEST_F(LoginTest, AForcedChangeStoresTheNewPasswordAndACancelledOneEndsTheLogin)
{
    const QString key = AddUser({QStringLiteral("MM"), HashPassword(QStringLiteral("ABC12")), true, false, {}, true, true});
    ZScriptedPrompter prompter;
    {
        auto dialog = Dialog(QStringLiteral("MM"), QStringLiteral("ABC12"));
        // An empty result from this callback stands for a cancelled change.
        dialog->ChangePassword = [](const QString &) { return QString(); };
        dialog->Btn_AnmeldenClick();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    // The cancelled change left the flag and the old password in place, so the same login leads to
    // the callback again.
    auto dialog = Dialog(QStringLiteral("MM"), QStringLiteral("ABC12"));
    QString given;
    // The callback receives the stored form, not the typed text, and returns the new password's
    // stored form; so given is checked with PasswordMatches below.
    dialog->ChangePassword = [&given](const QString &old) {
        given = old;
        return HashPassword(QStringLiteral("NEU99"));
    };
    dialog->Btn_AnmeldenClick();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(PasswordMatches(QStringLiteral("ABC12"), given));
    const std::unique_ptr<ZDataRecord> user = FDataBase->GetTable(tBenutzer)->FindByUkey(key);
    EXPECT_FALSE(user->Fields().FieldByName(QStringLiteral("passaendern"))->AsBoolean());
    EXPECT_TRUE(PasswordMatches(QStringLiteral("NEU99"), StoredPassword(key)));
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

TEST_F(LoginTest, AnOldScrambledPasswordLogsInOnceAndIsAHashAfterwards)
{
    const QString old = ScramblePassword(QStringLiteral("ABC12"), false);
    const QString key = AddUser({QStringLiteral("MM"), old});
    ZScriptedPrompter prompter;
    auto first = Dialog(QStringLiteral("MM"), QStringLiteral("abc12"));
    first->Btn_AnmeldenClick();
    EXPECT_EQ(first->result(), QDialog::Accepted);
    const QString stored = StoredPassword(key);
    EXPECT_TRUE(stored.startsWith(QLatin1String("$2b$")));
    EXPECT_EQ(stored.size(), 60);
    auto second = Dialog(QStringLiteral("MM"), QStringLiteral("ABC12"));
    second->Btn_AnmeldenClick();
    EXPECT_EQ(second->result(), QDialog::Accepted);
    // A renewed hash would get a new salt and so a different text; equality shows that the second
    // login did not write the password again.
    EXPECT_EQ(StoredPassword(key), stored);
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

TEST(PasswordChange, TheNewPasswordIsChecked)
{
    const QString old = HashPassword(QStringLiteral("ALT12"));
    struct Case
    {
        const char *New;
        const char *Repeat;
        QString Old;
        int Text; // 0: accepted, -1: the invalid-password notice
    };
    // Blank input gets a text of its own. Four characters are too few and five will do; letters
    // alone, digits alone, and a space or hyphen inside are refused. The comparison with the old
    // password trims and ignores case, so alt12 counts as ALT12; with no old password stored there
    // is nothing to compare.
    const Case cases[] = {
        {"   ", "   ", old, 405},
        {"ABCD1", "ABCD1", old, 0},
        {"ABC1", "ABC1", old, -1},
        {"ABCDE", "ABCDE", old, -1},
        {"12345", "12345", old, -1},
        {"AB 12C", "AB 12C", old, -1},
        {"AB-12C", "AB-12C", old, -1},
        {"ABCD1", "ABCD2", old, 403},
        {" alt12 ", "ALT12", old, 404},
        {"ALT12", "ALT12", QString(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.New);
        ZScriptedPrompter prompter;
        int notices = 0;
        SetInvalidPasswordHook([&notices] { ++notices; });
        std::unique_ptr<TDlgChangePassword> dialog(TDlgOrvena::create<TDlgChangePassword>(c.Old));
        dialog->Edit_NewPass->setText(QString::fromUtf8(c.New));
        dialog->Edit_RetypedPass->setText(QString::fromUtf8(c.Repeat));
        dialog->Btn_ApplyClick();
        // The hook refers to the local notices, so it has to go before the end of this round.
        SetInvalidPasswordHook({});
        if (c.Text == 0) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_TRUE(PasswordMatches(QString::fromUtf8(c.New), dialog->NewStored()));
            continue;
        }
        EXPECT_EQ(dialog->result(), 0);
        EXPECT_TRUE(dialog->NewStored().isEmpty());
        // Each refusal uses one channel: -1 raises notices to 1 with no prompter text, while 403
        // leaves notices at 0 and brings one text.
        EXPECT_EQ(notices, c.Text == -1 ? 1 : 0);
        EXPECT_EQ(prompter.Texts(), c.Text > 0 ? QStringList{GetLangText(c.Text)} : QStringList{});
        EXPECT_TRUE(dialog->Edit_NewPass->text().isEmpty());
        EXPECT_TRUE(dialog->Edit_RetypedPass->text().isEmpty());
    }
}

TEST(Passwords, TheStoredFormIsASaltedHashOfTheTrimmedUpperCasePassword)
{
    const QString a = HashPassword(QStringLiteral("Abc12"));
    const QString b = HashPassword(QStringLiteral("ABC12"));
    // Both inputs become ABC12 before hashing, so the difference can only come from the salt.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 60);
    for (const QString &typed : {QStringLiteral("abc12"), QStringLiteral("ABC12"), QStringLiteral("  Abc12 ")}) {
        EXPECT_TRUE(PasswordMatches(typed, a));
        EXPECT_TRUE(PasswordMatches(typed, b));
    }
    EXPECT_FALSE(PasswordMatches(QStringLiteral("ABC13"), a));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("ABC12"), QString()));
    // Longer than the old scrambler's 30 characters: the tail still counts.
    const QString longHash = HashPassword(QString(30, QLatin1Char('A')) + QStringLiteral("12"));
    // Both texts have 32 characters and differ in the last. Cut off at 30, each would be thirty
    // times A and they would match.
    EXPECT_FALSE(PasswordMatches(QString(30, QLatin1Char('A')) + QStringLiteral("13"), longHash));
    // Starts as true, so the false below proves that the call wrote it; the scrambled form then
    // turns it back to true.
    bool legacy = true;
    EXPECT_TRUE(PasswordMatches(QStringLiteral("ABC12"), a, &legacy));
    EXPECT_FALSE(legacy);
    EXPECT_TRUE(PasswordMatches(QStringLiteral("abc12"), ScramblePassword(QStringLiteral("ABC12"), false), &legacy));
    EXPECT_TRUE(legacy);
}
