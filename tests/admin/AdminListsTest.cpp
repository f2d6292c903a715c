// The administrators' lists: users and roles with their delete guards, the lock and connection
// rows between two sessions, and the file formats with their edit dialog.
#include "CatalogueFixture.h"
#include "DialogTestSupport.h"
#include "DlgBenutzerverwaltung.h"
#include "DlgDatabaseFolders.h"
#include "DlgSperren.h"
#include "GloVar.h"
#include "Language.h"
#include "OrvenaListView.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "database/CustomisingLoad.h"
#include "entities/Users.h"
#include "records/ColumnTable.h"
#include "records/Session.h"

#include <QAction>
#include <QFont>
#include <QAbstractButton>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include "records/TableNumbers.h"

namespace {

using columndata::tSperren;
using columndata::tBenutzer;
using columndata::tVerbindungen;
using columndata::tRollen;
using columndata::tDateiformate;

// The property dialog of the editing layer: changes the record as a user would and saves it.
class ZFakeEditor : public ZEntityEditor
{
public:
    // May stay empty; the record is then saved as it came.
    std::function<void(ZEntry &)> Change;
    // Takes over the record, saves it at once and returns its key. A guard in the calling dialog
    // therefore meets a change that the editor has already tried to write.
    QString EditEntity(std::unique_ptr<ZEntry> record) override
    {
        if (Change)
            Change(*record);
        record->UpdateRecord();
        return record->FieldByID(FieldIdUkey)->AsString();
    }
};

// Gives each test a fresh session of its own behind the global Session pointer and puts the
// earlier one back afterwards. Tests change FSession to set the user's sign and rights, or point
// Session at another object to act as somebody else.
class AdminListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPrevious = Session;
        Session = &FSession;
    }
    void TearDown() override
    {
        // A test's editor is a local variable and is gone by now, so the global registration must
        // not be left pointing at it.
        SetEntityEditor(nullptr);
        Session = FPrevious;
    }

    // Adds a user whose caption follows from the sign ("AA" becomes "Name AA") and returns the
    // row's key. Role takes the key of a role row, not its caption.
    static QString AddUser(ZDataBase &db, const QString &sign, const QString &role, bool admin, bool active)
    {
        return AddCaptionedRow(db, tBenutzer, QStringLiteral("Name ") + sign, [&](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("kurzzeichen"))->SetAsString(sign);
            r.Fields().FieldByName(QStringLiteral("rolle"))->SetAsString(role);
            r.Fields().FieldByName(QStringLiteral("aktiv"))->SetAsBoolean(active);
            // Field 106 is the administrator flag; the tests below clear and read it by the same
            // number.
            r.FieldByID(106)->SetAsBoolean(admin);
        });
    }

    // Finds a row by its key, so that the tests need not know the order in which the dialog lists
    // the users. Gives -1 when the key is not listed.
    static int RowOf(TDlgBenutzerverwaltung &dialog, const QString &key)
    {
        for (int row = 0; row < dialog.RowCount(); ++row)
            if (dialog.RowKey(row) == key)
                return row;
        return -1;
    }

    ZSession FSession;
    ZSession *FPrevious = nullptr;
};

} // namespace

TEST_F(AdminListsTest, ARoleThatUsersHoldIsNotDeleted)
{
    auto db = OpenFirebirdCatalogue(QStringLiteral("roles"));
    ASSERT_NE(db, nullptr);
    const QString held = AddCaptionedRow(*db, tRollen, QStringLiteral("b-Redaktion"));
    const QString free = AddCaptionedRow(*db, tRollen, QStringLiteral("A-Gäste"));
    // One user holding the role is enough to protect it; the other role stays without users.
    AddUser(*db, QStringLiteral("MM"), held, false, true);
    ZScriptedPrompter prompter;
    TDlgBenutzerverwaltung dialog(*db);
    ASSERT_TRUE(dialog.OnRolesPage());
    ASSERT_EQ(dialog.RowCount(), 2);
    EXPECT_EQ(dialog.RowKey(0), free); // sorted by caption without regard to case
    dialog.show();
    SaveScreenshot(dialog, QStringLiteral("user-management-roles.png"));

    // Row 1 is the held role. The box offers only Cancel, so this is a refusal and not a question,
    // and no answer is queued for it.
    dialog.SetCurrentRow(1);
    dialog.Action_DeleteExecute();
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(407)});
    EXPECT_EQ(prompter.Messages()[0].Buttons, mbCancel);
    EXPECT_EQ(dialog.RowCount(), 2);
    prompter.Clear();

    // The unused role goes after one confirmation. The held role moves up from row 1 to row 0 and
    // becomes the current one.
    dialog.SetCurrentRow(0);
    prompter.Answer(mrYes);
    dialog.Action_DeleteExecute();
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(49)});
    EXPECT_EQ(dialog.RowCount(), 1);
    EXPECT_EQ(dialog.CurrentRow(), 0);
    // The catalogue is asked as well, since the list alone could drop a row that is still stored.
    EXPECT_EQ(db->GetTable(tRollen)->FindByUkey(free), nullptr);
    EXPECT_NE(db->GetTable(tRollen)->FindByUkey(held), nullptr);
}

TEST_F(AdminListsTest, TheLastActiveAdministratorIsNeitherDeletedNorDemoted)
{
    auto db = OpenFirebirdCatalogue(QStringLiteral("users"));
    ASSERT_NE(db, nullptr);
    const QString role = AddCaptionedRow(*db, tRollen, QStringLiteral("Alle"));
    // The four users cover the cases of the guard: a and b are active administrators, c is active
    // without the rights, and d has the rights but is inactive and so does not count as a
    // remaining administrator.
    const QString a = AddUser(*db, QStringLiteral("AA"), role, true, true);
    const QString b = AddUser(*db, QStringLiteral("BB"), role, true, true);
    const QString c = AddUser(*db, QStringLiteral("CC"), role, false, true);
    const QString d = AddUser(*db, QStringLiteral("DD"), role, true, false);
    ZScriptedPrompter prompter;
    TDlgBenutzerverwaltung dialog(*db);
    dialog.PageControl->setCurrentWidget(dialog.Sheet_Benutzer);
    ASSERT_EQ(dialog.RowCount(), 4);
    dialog.show();
    SaveScreenshot(dialog, QStringLiteral("user-management-users.png"));

    // Of two active administrators either may go; then the other is the last.
    dialog.SetCurrentRow(RowOf(dialog, a));
    // One answer is enough for the two deletions: removing a asks text 49, while b is by then the
    // last active administrator and is refused with text 399 without being asked about.
    prompter.Answer(mrYes);
    dialog.Action_DeleteExecute();
    dialog.SetCurrentRow(RowOf(dialog, b));
    dialog.Action_DeleteExecute();
    EXPECT_EQ(prompter.Texts(), (QStringList{GetLangText(49), GetLangText(399)}));
    EXPECT_NE(db->GetTable(tBenutzer)->FindByUkey(b), nullptr);
    prompter.Clear();

    // Editing may not take the last one's rights or activity away either.
    ZFakeEditor editor;
    // Takes away the administrator flag and leaves the user active.
    editor.Change = [](ZEntry &user) { user.FieldByID(106)->SetAsBoolean(false); };
    SetEntityEditor(&editor);
    dialog.SetCurrentRow(RowOf(dialog, b));
    dialog.Action_EditExecute();
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(399)});
    // Read afresh from the catalogue: the editor called UpdateRecord itself, so a flag that is
    // still set shows that this save was not allowed to stand.
    EXPECT_TRUE(db->GetTable(tBenutzer)->FindByUkey(b)->FieldByID(106)->AsBoolean());
    prompter.Clear();
    // A non-administrator's edit goes through.
    editor.Change = [](ZEntry &user) { user.FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Neu")); };
    dialog.SetCurrentRow(RowOf(dialog, c));
    dialog.Action_EditExecute();
    EXPECT_TRUE(prompter.Messages().isEmpty());
    EXPECT_EQ(db->GetTable(tBenutzer)->FindByUkey(c)->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Neu"));

    // The inactive administrator and the plain user may go; then the sole user may too.
    for (const QString &key : {d, c, b}) {
        // The order matters: b comes last, when no other user is left. With c still there the same
        // deletion would leave users without an active administrator, which is what the guard
        // refused above.
        dialog.SetCurrentRow(RowOf(dialog, key));
        prompter.Answer(mrYes);
        dialog.Action_DeleteExecute();
        EXPECT_EQ(db->GetTable(tBenutzer)->FindByUkey(key), nullptr);
    }
    // Three plain confirmations and no text 399: the guard did not step in for any of them.
    EXPECT_EQ(prompter.Texts(), QStringList(3, GetLangText(49)));
    EXPECT_EQ(dialog.RowCount(), 0);
}

// Runs two catalogue objects on one server database, as two running programs would: what the first
// writes, the dialogs on the second must list and be able to delete. The lock rows come first,
// then the connection rows.
TEST_F(AdminListsTest, LockAndConnectionRowsOfOneSessionAreDeletedFromAnother)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    std::unique_ptr<ZDataBase> first = OpenMariaDbCatalogue(server);
    ASSERT_NE(first, nullptr);
    ZDataBase second;
    // Opens a second connection to the same database, so both objects work on the same rows.
    second.AttachBackend(OpenMySqlDatabase(server.Params()), false);
    // Must be set before the lock is taken, as the question about the lock names this sign as its
    // holder.
    FSession.UserShortSign = QStringLiteral("MM");

    ZScriptedPrompter prompter;
    {
        // With an empty list, deleting has no row to work on and must not ask. The count of two
        // messages further down confirms it, since this prompter is not cleared in between.
        TDlgSperren empty(second);
        empty.Action_RefreshExecute();
        EXPECT_EQ(empty.RowCount(), 0);
        empty.Action_DeleteExecute();
    }
    std::unique_ptr<ZSperre> lock = ZSperre::CreateLock(*first, QStringLiteral("USER_MANAGEMENT"));
    ASSERT_TRUE(lock->Held());
    // The name is already taken through the first catalogue, so the second gets an object that
    // does not hold the lock.
    EXPECT_FALSE(ZSperre::CreateLock(second, QStringLiteral("USER_MANAGEMENT"))->Held());

    TDlgSperren locks(second);
    locks.Action_RefreshExecute();
    ASSERT_EQ(locks.RowCount(), 1);
    // No leaves the row alone; the Yes that follows removes it. Together they make the two
    // messages counted below.
    prompter.Answer(mrNo);
    locks.Action_DeleteExecute();
    EXPECT_EQ(locks.RowCount(), 1);
    prompter.Answer(mrYes);
    locks.Action_DeleteExecute();
    EXPECT_EQ(locks.RowCount(), 0);
    // The question names the lock and who holds it.
    ASSERT_EQ(prompter.Messages().size(), 2);
    EXPECT_EQ(prompter.Messages()[1].Text, FormatLangText(9656, {QStringLiteral("USER_MANAGEMENT"), QStringLiteral("MM"),
                                                                  FSession.ComputerName}));
    EXPECT_EQ(second.GetTable(tSperren)->CountAll(), 0);
    // Deleting the row is what frees the name: the lock can be taken again although the first
    // session's lock object still exists.
    EXPECT_TRUE(ZSperre::CreateLock(second, QStringLiteral("USER_MANAGEMENT"))->Held());
    prompter.Clear();

    // The rows of another session: the own one is never deleted (below).
    ZSession other;
    // A connection row belongs to the session that is current when it is made, so Session points
    // to the other one during the inserts and back to FSession before the dialog opens.
    other.UserShortSign = QStringLiteral("KL");
    Session = &other;
    for (int i = 0; i < 3; ++i)
        first->GetTable(tVerbindungen)->CreateRecord()->InsertRecord();
    Session = &FSession;
    TDlgVerbindungen connections(second);
    connections.Action_RefreshExecute();
    // Of these three rows, one is removed behind the dialog's back and one through the dialog,
    // which leaves the single row counted at the end.
    ASSERT_EQ(connections.RowCount(), 3);
    // A row the other session removed meanwhile goes from the list without a question.
    connections.SetCurrentRow(2);
    // Deleted through the first catalogue, while the list on the second still shows the row as it
    // was at the last refresh.
    first->GetTable(tVerbindungen)->FindByUkey(connections.RowKey(2))->DeleteRecord();
    connections.Action_DeleteExecute();
    EXPECT_TRUE(prompter.Messages().isEmpty());
    EXPECT_EQ(connections.RowCount(), 2);
    EXPECT_EQ(connections.CurrentRow(), 1); // the last node went: the one before it is selected
    // Loaded before the deletion, because the expected question needs the row's start time and the
    // row cannot be read afterwards.
    const std::unique_ptr<ZDataRecord> doomed = first->GetTable(tVerbindungen)->FindByUkey(connections.RowKey(connections.CurrentRow()));
    ASSERT_NE(doomed, nullptr);
    prompter.Answer(mrYes);
    connections.Action_DeleteExecute();
    // The question (not the silenceable confirmation) names the session's user, computer and start.
    EXPECT_TRUE(prompter.Confirmations().isEmpty());
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Text, FormatLangText(9331, {QStringLiteral("KL"), other.ComputerName,
                                                                  doomed->FieldByID(FieldIdCreated)->AsDisplayText()}));
    EXPECT_EQ(first->GetTable(tVerbindungen)->CountAll(), 1);
}

// The question names the session (user, computer, start); the user's own row is shown in bold
// and refused, since without it a maintenance run would not wait for this session.
TEST_F(AdminListsTest, DeletingAConnectionNamesTheSessionAndRefusesTheOwnOne)
{
    auto db = OpenFirebirdCatalogue(QStringLiteral("connections"));
    ASSERT_NE(db, nullptr);
    // The global catalogue is swapped for the length of the test and put back at the end, before
    // db is destroyed.
    ZDataBase *previous = DataBase;
    DataBase = db.get();
    FSession.AllRights = true;
    FSession.UserShortSign = QStringLiteral("MM");
    ZSession other;
    other.UserShortSign = QStringLiteral("KL");
    // The first row is inserted as the other user and the second as the test's own session, so
    // that the dialog can tell them apart.
    Session = &other;
    ZVerbindung theirs(db.get());
    theirs.InsertRecord();
    Session = &FSession;
    ZVerbindung mine(db.get());
    mine.InsertRecord();
    const QString started = theirs.FieldByID(FieldIdCreated)->AsDisplayText();

    ZScriptedPrompter prompter;
    QWidget owner;
    owner.show();
    TDlgVerbindungen dialog(*db, &owner);
    dialog.Action_RefreshExecute();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.RowCount(), 2);
    // The order of the two rows is not assumed: own is 0 or 1, and 1 - own is then the other
    // session's row.
    const int own = dialog.RowKey(0) == mine.Ukey() ? 0 : 1;
    const auto model = dialog.ListView->model();
    EXPECT_TRUE(model->index(own, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model->index(1 - own, 0).data(Qt::FontRole).value<QFont>().bold());
    auto *remove = dialog.findChild<QAbstractButton *>(QStringLiteral("Btn_Delete"));
    ASSERT_NE(remove, nullptr);
    // Selects a row as a user does, by a click in the middle of its first cell, and checks that
    // the dialog took it as the current row. The click goes to the viewport, whose coordinates
    // visualRect uses.
    const auto clickRow = [&](int row) {
        const QRect rect = dialog.ListView->visualRect(model->index(row, 0));
        QTest::mouseClick(dialog.ListView->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_EQ(dialog.CurrentRow(), row);
    };

    // No answer is queued, as the own row brings up a refusal and not a question. Both the list
    // and the table keep their two rows.
    clickRow(own);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(9332));
    EXPECT_EQ(dialog.RowCount(), 2);
    EXPECT_EQ(db->GetTable(tVerbindungen)->CountAll(), 2);

    clickRow(1 - own);
    // After No the other session's row stays selected, so the second click on the button asks
    // about the same row again and Yes removes it.
    prompter.Answer(mrNo);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(prompter.Messages().size(), 2);
    EXPECT_EQ(prompter.Messages()[1].Text, FormatLangText(9331, {QStringLiteral("KL"), other.ComputerName, started}));
    EXPECT_EQ(dialog.RowCount(), 2);
    prompter.Answer(mrYes);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(dialog.RowCount(), 1);
    EXPECT_EQ(db->GetTable(tVerbindungen)->CountAll(), 1);
    // The row left over is the own one, so the deletion took the selected row and not merely any
    // row.
    EXPECT_NE(db->GetTable(tVerbindungen)->FindByUkey(mine.Ukey()), nullptr);
    dialog.hide();
    DataBase = previous;
}

// Follows the formats from the catalogue into the dialog and back, then checks what the edit
// dialog lets through: which characters the extensions field takes, and when the okay action is
// enabled.
TEST_F(AdminListsTest, FileFormatsAreSavedAnewAndTheEditDialogTakesOnlyExtensionKeys)
{
    auto db = OpenFirebirdCatalogue(QStringLiteral("formats"));
    ASSERT_NE(db, nullptr);
    // Field 101 holds the extensions as one text, separated by semicolons. The key is kept to show
    // later that saving does not reuse the row.
    const QString old = AddCaptionedRow(*db, tDateiformate, QStringLiteral("Kodak"), [](ZDataRecord &r) {
        r.FieldByID(101)->SetAsString(QStringLiteral("kdc;dcr"));
    });
    TDlgDatabaseDateiformate dialog;
    LoadFileFormats(*db, dialog);
    ASSERT_EQ(dialog.FormatCount(), 1);
    EXPECT_EQ(dialog.FormatExtensions(0), QStringLiteral("kdc;dcr"));
    // The blanks around both values are deliberate: they are expected back as "Fuji" and "raf".
    dialog.AddFormat(QStringLiteral(" Fuji "), QStringLiteral("raf "));
    SaveFileFormats(*db, dialog);
    const std::unique_ptr<ZResultSet> rows = db->GetTable(tDateiformate)->SelectAll(true);
    QStringList saved;
    while (rows->Next()) {
        // Even the untouched Kodak format comes back under a new key, so nothing may rely on a
        // format's key beyond a save.
        EXPECT_NE(rows->Current()->FieldByID(FieldIdUkey)->AsString(), old);
        saved << rows->Current()->FieldByID(FieldIdCaption)->AsString() + QLatin1Char('=') + rows->Current()->FieldByID(101)->AsString();
    }
    // Sorted here, so that the comparison does not depend on the order in which the rows are read.
    saved.sort();
    EXPECT_EQ(saved, (QStringList{QStringLiteral("Fuji=raf"), QStringLiteral("Kodak=kdc;dcr")}));

    TDlgEditDateiformat edit;
    edit.show();
    EXPECT_FALSE(edit.Action_Okay->isEnabled());
    // Typed key by key, so the field's filter sees each character: capitals become small letters,
    // and the dot, the blank and the minus are dropped, while the semicolon, the underscore and
    // the digit stay.
    QTest::keyClicks(edit.Edit_Extensions, QStringLiteral("JpG. ;_x-1"));
    EXPECT_EQ(edit.Edit_Extensions->text(), QStringLiteral("jpg;_x1"));
    // The extensions are filled in by now, so the caption alone decides: blanks count as empty,
    // and a real name enables the action.
    edit.Edit_Bezeichung->setText(QStringLiteral("   "));
    EXPECT_FALSE(edit.Action_Okay->isEnabled());
    edit.Edit_Bezeichung->setText(QStringLiteral("JPEG"));
    EXPECT_TRUE(edit.Action_Okay->isEnabled());
}

// The folders looked like edits that took typing, which the dialog then dropped: it stores
// nothing, only its buttons set up the store volumes.
TEST_F(AdminListsTest, TheStoreFoldersLookReadOnlyAndTheirButtonsSayWhatTheyDo)
{
    // Loads the shipped texts, from which the buttons' caption is compared below.
    const ZShippedTexts texts;
    auto db = OpenFirebirdCatalogue(QStringLiteral("folders"));
    ASSERT_NE(db, nullptr);
    TDlgDatabaseVerzeichnisse dialog(*db);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const std::pair<QLineEdit *, QPushButton *> rows[] = {{dialog.Edit_PictureDir, dialog.Btn_PictureDir},
                                                          {dialog.Edit_PreviewDir, dialog.Btn_PreviewDir},
                                                          {dialog.Edit_ThumbDir, dialog.Btn_ThumbDir},
                                                          {dialog.Edit_MapsDir, dialog.Btn_MapsDir}};
    for (const auto &[edit, button] : rows) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // Whatever path the field shows at the start is the reference; typing must leave it as it
        // is.
        const QString shown = edit->text();
        QTest::keyClicks(edit, QStringLiteral("/tmp/getippt"));
        EXPECT_EQ(edit->text(), shown);
        // A field with the window's own background colour does not look like one that takes input.
        EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Window));
        EXPECT_EQ(button->text(), GetLangText(9270));
        // Needed beside the comparison above, which two empty texts would pass as well.
        EXPECT_FALSE(button->text().isEmpty());
    }
}

// Calls the five entry points of the administration dialogs for a session without all rights. They
// must return without opening a dialog and without showing a message, and the two that give a
// result must return false.
TEST_F(AdminListsTest, TheAdministratorsRoutinesDoNothingWithoutAllRights)
{
    auto db = OpenFirebirdCatalogue(QStringLiteral("rights"));
    ASSERT_NE(db, nullptr);
    // The routines take no catalogue as a parameter, so the global one is set for the calls and
    // put back after them.
    ZDataBase *previous = DataBase;
    DataBase = db.get();
    FSession.AllRights = false;
    ZScriptedPrompter prompter;
    // Each would open a modal dialog with all rights; without them they return at once.
    ExecuteUserManagement();
    ExecuteRecordLocks();
    ExecuteConnections();
    EXPECT_FALSE(ExecuteDatabaseFolders());
    EXPECT_FALSE(ExecuteFileFormats());
    DataBase = previous;
    EXPECT_TRUE(prompter.Messages().isEmpty());
}
