// A restart of the catalogue's MariaDB while the program runs: a property dialog that was open
// across it saves what was typed once the server is back (or says who changed the record
// meanwhile), and the first listing after it lists the pictures. The server is the suite's own
// (scripts/test-db in a temporary folder), so stopping it disturbs no other suite of the run.
#include "DialogScript.h"
#include "DialogTestSupport.h"
#include "ExplorerTestSupport.h"
#include "OwnMariaDbServer.h"

#include "framework/Eigenschaften.h"
#include "Language.h"
#include "pictures/Aufnahmetechnik.h"
#include "pictures/BildEigenschaften.h"
#include "pictures/Labordaten.h"
#include "pictures/Lagerverwaltung.h"
#include "pictures/Standort.h"
#include "pictures/Stichworte.h"
#include "pictures/ThemenPflegen.h"
#include "records/Session.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <optional>
#include <thread>

namespace serverrestartshelltest {

using R = ZCatalogueRows;

// The tests address these roots by position: Root(0) holds the persons, Root(1) the films, Root(2)
// is the slow listing. sleep() returns 0 when it runs to its end, so the condition keeps every
// picture and only costs time, 0.3 seconds for each row it is checked on. That gives another
// connection time to cut the session, and the text sleep(0.3) is also what that connection looks
// for in the process list, so both have to change together.
const QByteArray kRestartDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<orvena><explorer>
  <node id="Persons" caption="Personen" image="22" update="true">
    <items table="personen" query="personengruppe = '-'" id="Person" image="25" sort="true"/>
  </node>
  <node id="Films" caption="Filme">
    <items table="filme" id="Film" sort="true">
      <images func="sql">select * from bilder where film = '${key}' order by filmpos</images>
    </items>
  </node>
  <node caption="Langsam">
    <images func="sql">select * from bilder where sleep(0.3) = 0 order by filmpos</images>
  </node>
</explorer></orvena>
)";

// The name by which a script recognises the person's property dialog.
const QString kPersonForm = QStringLiteral("DlgPersonEigenschaften");

// Saves the dialog as it opened when ORVENA_SCREENSHOTS names a folder; the assertions stand
// either way.
void KeepShot(QWidget &widget, const QString &name)
{
    const QByteArray folder = qgetenv("ORVENA_SCREENSHOTS");
    if (!folder.isEmpty())
        widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
}

// The server is shared by the tests of a suite, the database is made anew for each test. Tests act
// on an open dialog through a script, store what they see in local variables and check it once the
// dialog has closed.
class ServerRestartShell : public ExplorerTest
{
protected:
    // GoogleTest calls this once per fixture class, and the derived fixtures inherit it, so each
    // of their suites starts a server of its own and stops it at its end.
    static void SetUpTestSuite() { FServer = new ZOwnMariaDbServer; }
    static void TearDownTestSuite()
    {
        delete FServer;
        // TearDown tests this pointer, and the next suite must not find the deleted server in it.
        FServer = nullptr;
    }

    // A failed assertion ends SetUp early and leaves FDatabase, Anna and Film null; TearDown runs
    // all the same and has to cope with that.
    void SetUp() override
    {
        ExplorerTest::SetUp();
        ORVENA_REQUIRE_OWN_MARIADB(*FServer);
        InstallPropertyDialogs();
        GrantAllRights();
        FDatabase = std::make_unique<ZMariaDbTestDatabase>(FServer->Params());
        ASSERT_TRUE(FDatabase->Ok()) << FDatabase->Error().toStdString();
        ASSERT_TRUE(OpenCatalogue(OpenMariaDbCatalogue(*FDatabase)));
        // The group '-' is what the Persons node's query selects; without it Anna would get no
        // node.
        Anna = &Rows->Add("personen", QStringLiteral("Anna"), [](ZDataRecord &r) { R::Text(r, "personengruppe", QStringLiteral("-")); });
        // The number becomes part of the node's caption, by which FilmNode() finds it.
        Film = &Rows->Add("filme", QStringLiteral("Urlaub"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
        // Added in the order of filmpos, by which the listings sort, so Browser.Keys() can be
        // compared with Pictures as it stands.
        for (int position = 1; position <= 3; ++position)
            Pictures.append(Rows->Add("bilder", QStringLiteral("Bild %1").arg(position), [&](ZDataRecord &r) {
                                R::Ref(r, "film", *Film);
                                R::Int(r, "filmpos", position);
                            }).Ukey());
        MakeExplorer(Definition);
        Explorer->RebuildExplorerTree();
        // The nodes of Anna and the film are children, looked up by caption below; expanding their
        // parents brings them into the tree.
        Explorer->ExpandNode(Root(0));
        Explorer->ExpandNode(Root(1));
        ASSERT_NE(PersonNode(QStringLiteral("Anna")), nullptr);
        ASSERT_NE(FilmNode(), nullptr);
    }

    void TearDown() override
    {
        // A failed step must not leave the next test without its server.
        if (FServer && FServer->Paused())
            FServer->Resume();
        // These are set through free functions and would outlast the fixture, so they are emptied
        // before the next test.
        SetEntityEditor(nullptr);
        SetPropertyDialogFactory(nullptr);
        SetAllRightsReader({});
        ExplorerTest::TearDown();
        // The test database goes last, after the base class has let go of the catalogue opened
        // from it.
        FDatabase.reset();
    }

    // Pause() followed by Resume() is the restart of these tests. The server comes back with the
    // same data, but the old sessions are gone, and with them their open transactions and row
    // locks.
    static bool Pause() { return FServer->Pause(); }
    static bool Resume() { return FServer->Resume(); }

    ZExplorerNode *PersonNode(const QString &caption) const { return ChildByCaption(Root(0), caption); }
    // The film's number is shown with four digits, so 1 gives (0001).
    ZExplorerNode *FilmNode() const { return ChildByCaption(Root(1), QStringLiteral("(0001) Urlaub")); }

    void OpenProperties(ZExplorerNode *node)
    {
        ASSERT_NE(node, nullptr);
        // The action itself is given no node. Asking for the popup menu of this node first is what
        // ties the action to it, so the two steps have to stay in this order.
        ASSERT_NE(Explorer->VTreeGetPopupMenu(node), nullptr);
        QAction *action = Explorer->PopupAction(QStringLiteral("Pop_Eigenschaften"));
        ASSERT_NE(action, nullptr);
        action->trigger();
    }

    // Anna's properties from the explorer's popup, with the script acting on the open dialog.
    void EditAnna(const std::function<void(TDlgEigenschaften &)> &act)
    {
        // The script has to be waiting before the dialog opens, as the action returns only when
        // the dialog has closed. Fired() then tells a dialog that never came from one that was
        // handled.
        ZDialogScript script(act, kPersonForm);
        ASSERT_NO_FATAL_FAILURE(OpenProperties(PersonNode(QStringLiteral("Anna"))));
        ASSERT_TRUE(script.Fired());
    }

    // OK as the user clicks it; a dialog it leaves open is cancelled, so the test goes on.
    // Whether OK closed it.
    static bool OkCloses(TDlgEigenschaften &dialog)
    {
        dialog.Action_Okay->trigger();
        if (!dialog.isVisible())
            return true;
        dialog.Action_Cancel->trigger();
        return false;
    }

    // Anna's row as a fresh session reads it.
    QString StoredCaption()
    {
        // A connection of its own sees only what was committed, so a save still hanging in the
        // program's transaction does not pass for stored. The marker for a missing row keeps it
        // apart from an empty caption.
        ZDataBase probe;
        probe.AttachBackend(OpenMySqlDatabase(FDatabase->Params()), false);
        std::unique_ptr<ZDataRecord> row = probe.TableByName(QStringLiteral("personen"))->FindByUkey(Anna->Ukey());
        return row ? row->FieldByID(FieldIdCaption)->AsString() : QStringLiteral("<none>");
    }

    // Another user's save of Anna's row, committed at once.
    void OtherUserRenamesAnna(const QString &caption)
    {
        // The editor is written too, because the program has to name who changed the record. Call
        // this only once the dialog's lock is gone: while it is held, the update would wait for
        // it.
        ZDataBase other;
        other.AttachBackend(OpenMySqlDatabase(FDatabase->Params()), false);
        other.ExecSql(QStringLiteral("update personen set caption = ?, editor = ? where ukey = ?"), {},
                      {caption, QStringLiteral("kurt"), Anna->Ukey()});
    }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const auto &message : Boxes.Messages())
            texts.append(message.Text);
        return texts;
    }

    static ZOwnMariaDbServer *FServer;
    std::unique_ptr<ZMariaDbTestDatabase> FDatabase;
    ZDefinition Definition{kRestartDefinition};
    // Borrowed from Rows, which hands out references to the records it adds; neither is deleted
    // here.
    ZDataRecord *Anna = nullptr;
    ZDataRecord *Film = nullptr;
    QStringList Pictures;
};

ZOwnMariaDbServer *ServerRestartShell::FServer = nullptr;

TEST_F(ServerRestartShell, AnEditOpenAcrossARestartSavesOnOk)
{
    // The script cannot return a value, so the result is carried out by reference and checked
    // after the dialog is gone.
    bool closed = false;
    ASSERT_NO_FATAL_FAILURE(EditAnna([&](TDlgEigenschaften &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Anne"));
        ASSERT_TRUE(Pause());
        ASSERT_TRUE(Resume());
        closed = OkCloses(dialog);
    }));
    EXPECT_TRUE(closed) << MessageTexts().join(QLatin1Char('\n')).toStdString();
    // A restart that is over by the time of OK is repaired without a word to the user.
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(DataBase->InTransaction());
    EXPECT_EQ(StoredCaption(), QStringLiteral("Anne"));
}

TEST_F(ServerRestartShell, OkWhileTheServerIsDownKeepsTheEntriesAndSavesWhenItIsBack)
{
    QString whileDown;
    bool closed = false;
    ASSERT_NO_FATAL_FAILURE(EditAnna([&](TDlgEigenschaften &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Anne"));
        ASSERT_TRUE(Pause());
        // Triggered directly and not through OkCloses(), which would cancel the dialog it finds
        // open and lose the entries this test is about.
        dialog.Action_Okay->trigger();
        // Copied now, while only the first OK has spoken. The check after the dialog compares it
        // with text 9102 up to its first '%', since what follows is filled in at run time.
        whileDown = MessageTexts().join(QLatin1Char('\n'));
        EXPECT_TRUE(dialog.isVisible()) << "no save while the server is away";
        EXPECT_EQ(dialog.Edit_Bezeichnung->text(), QStringLiteral("Anne"));
        ASSERT_TRUE(Resume());
        closed = OkCloses(dialog);
    }));
    // The message of a server that cannot be reached, in German with what to do.
    EXPECT_TRUE(whileDown.startsWith(GetLangText(9102).section(QLatin1Char('%'), 0, 0))) << whileDown.toStdString();
    EXPECT_TRUE(closed) << MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(StoredCaption(), QStringLiteral("Anne"));
}

TEST_F(ServerRestartShell, AChangeOfAnotherUserMeanwhileIsToldAndTheTypedValueKept)
{
    QString told;
    QString shown;
    bool closed = false;
    ASSERT_NO_FATAL_FAILURE(EditAnna([&](TDlgEigenschaften &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Anne"));
        ASSERT_TRUE(Pause());
        ASSERT_TRUE(Resume());
        // The other user's save lands while this dialog's lock is gone.
        OtherUserRenamesAnna(QStringLiteral("Anni"));
        // The first OK must only warn, so again not OkCloses(): the dialog has to stay open for
        // the second one.
        dialog.Action_Okay->trigger();
        told = MessageTexts().join(QLatin1Char('\n'));
        shown = dialog.Edit_Bezeichnung->text();
        if (dialog.isVisible())
            closed = OkCloses(dialog);
    }));
    // Exactly one message over both clicks: the first OK warns, the second saves without asking
    // again.
    ASSERT_EQ(Boxes.Messages().size(), 1) << told.toStdString();
    EXPECT_EQ(Boxes.Messages()[0].Kind, ZMessageKind::Warning);
    EXPECT_TRUE(told.contains(QStringLiteral("kurt"))) << "who";
    EXPECT_TRUE(told.contains(QStringLiteral("caption: Anni"))) << "what: " << told.toStdString();
    EXPECT_EQ(shown, QStringLiteral("Anne")) << "what was typed stays";
    EXPECT_TRUE(closed) << "the second OK saves";
    // Having been told, the user presses OK again, and the typed Anne replaces the other user's
    // Anni.
    EXPECT_EQ(StoredCaption(), QStringLiteral("Anne"));
}

TEST_F(ServerRestartShell, TheFirstListingAfterARestartListsThePictures)
{
    Explorer->SelectNode(FilmNode());
    ASSERT_EQ(Browser.Keys(), Pictures);
    // Leaves the film, so that selecting it after the restart is a change of node and lists again.
    Explorer->SelectNode(Root(0));
    ASSERT_TRUE(Pause());
    ASSERT_TRUE(Resume());
    // Counted just before the listing: one more fill means that the lost session is noticed
    // without the browser being filled twice.
    const int fills = Browser.Fills;
    Explorer->SelectNode(FilmNode());
    EXPECT_EQ(Browser.Keys(), Pictures);
    EXPECT_EQ(Browser.Fills, fills + 1);
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('\n')).toStdString();
}

// The session is cut while the listing's select runs, after the ping found it alive: the
// listing is run once more on a new session.
TEST_F(ServerRestartShell, AListingWhoseSessionIsCutMidwayIsRunOnceMore)
{
    // The server's number for the program's session. The helper thread looks for it in the process
    // list, and at the end it tells the old session from the new one.
    const QString id = ReadColumn(*DataBase->Backend(), QStringLiteral("select connection_id()")).value(0);
    ASSERT_FALSE(id.isEmpty());
    // Written by the thread and read only after join(), which orders the two accesses, so a plain
    // bool is enough.
    bool killed = false;
    const ZConnectParams params = FDatabase->Params();
    std::thread killer([&] {
        // A connection of this thread's own: Qt's connections belong to the thread that made them.
        ZMariaDbAdminConnection admin(params);
        // At most 1000 looks with 5 ms between them, so at least five seconds before it gives up.
        // A select that never shows up then ends the test with a message instead of a hang.
        for (int attempt = 0; attempt < 1000 && admin.Ok(); ++attempt) {
            QVariant running;
            // The number keeps this connection's own query, whose text also speaks of sleep, out
            // of the count. An idle session has no statement text and does not match, so the count
            // is above zero only while the slow select runs.
            if (admin.Exec(QStringLiteral("select count(*) from information_schema.processlist where id = ? and info like ?"),
                           {id.toLongLong(), QStringLiteral("%sleep(0.3)%")}, &running)
                && running.toInt() > 0) {
                // Ends the whole session and not just its statement, as a lost connection would.
                killed = admin.Exec(QStringLiteral("kill connection %1").arg(id.toLongLong()));
                return;
            }
            QThread::msleep(5);
        }
    });
    std::optional<QString> escaped;
    // An exception must not leave the test before join(): destroying a std::thread that is still
    // joinable terminates the program.
    try {
        Explorer->SelectNode(Root(2));
    } catch (const std::exception &error) {
        escaped = QString::fromUtf8(error.what());
    }
    // After this the thread has stopped using id, params and killed, which it holds by reference.
    killer.join();
    ASSERT_TRUE(killed) << "the select was never seen running";
    // The text after << is evaluated only when the check fails, so only when escaped holds a
    // message.
    EXPECT_FALSE(escaped) << escaped->toStdString();
    // Nothing of the interrupted first run may remain: each picture is listed once and in order.
    EXPECT_EQ(Browser.Keys(), Pictures);
    EXPECT_NE(ReadColumn(*DataBase->Backend(), QStringLiteral("select connection_id()")).value(0), id) << "a new session";
}

TEST_F(ServerRestartShell, AListingWhileTheServerIsDownSaysSo)
{
    ASSERT_TRUE(Pause());
    // Counted before the attempt, to show below that the browser's filling is ended even though
    // the select fails.
    const int ends = Browser.Ends;
    try {
        Explorer->SelectNode(FilmNode());
        // Reached only when no exception came; a user would then see an empty list without a
        // reason.
        ADD_FAILURE() << "the listing failed silently";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(GetLangText(9102).section(QLatin1Char('%'), 0, 0)))
            << error.what();
    }
    // One more end and no filling left open: an exception that skipped the end would leave the
    // browser waiting.
    EXPECT_EQ(Browser.Ends, ends + 1);
    EXPECT_FALSE(Browser.Filling);
    ASSERT_TRUE(Resume());
    // Away from the film and back, so that the selection changes and a new listing starts.
    Explorer->SelectNode(Root(0));
    Explorer->SelectNode(FilmNode());
    EXPECT_EQ(Browser.Keys(), Pictures);
}

// A colleague who may only look: the properties open read-only, look it, and lock nothing, so
// an editor can lock the film and its pictures meanwhile.
class ViewOnlyShell : public ServerRestartShell
{
protected:
    // Whether another session could lock the row now; it lets go at once.
    bool OtherLocks(const char *table, const QString &key)
    {
        ZDataBase other;
        other.AttachBackend(OpenMySqlDatabase(FDatabase->Params()), false);
        // A row lock lives as long as its transaction, so one is opened for the attempt and the
        // rollback gives the lock back. Without that, the next attempt of the test would meet this
        // one's lock.
        other.BeginTransaction();
        const bool locked = other.LockRows(*other.TableByName(QString::fromLatin1(table)), QStringLiteral("ukey = ?"), {key});
        other.RollbackTransaction();
        return locked;
    }
};

TEST_F(ViewOnlyShell, ReadOnlyPropertiesLockNothingAndLookReadOnly)
{
    // Each entry sets only the first of its four flags. The scope object has to live as long as
    // the dialogs are opened, so it stays in the test's outermost block.
    ZRightsScope viewOnly({{QStringLiteral("0500"), true, false, false, false}, {QStringLiteral("0100"), true, false, false, false},
                           {QStringLiteral("1000"), true, false, false, false}});
    struct Case
    {
        const char *name;
        ZExplorerNode *node;
        QString form;
        QList<std::pair<const char *, QString>> rows; // what an editor locks meanwhile
    };
    // An editor of the film locks its pictures too, so the film's row is tried together with its
    // first and last picture.
    const Case cases[] = {
        {"person", PersonNode(QStringLiteral("Anna")), kPersonForm, {{"personen", Anna->Ukey()}}},
        {"film", FilmNode(), QStringLiteral("DlgFilmEigenschaften"),
         {{"filme", Film->Ukey()}, {"bilder", Pictures[0]}, {"bilder", Pictures[2]}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList held;
        // The starting values are the opposite of what is expected, so a script that fails before
        // it reads the controls cannot make the checks pass.
        bool nameEnabled = true;
        bool okEnabled = true;
        bool cancelEnabled = false;
        {
            // The inner block ends this script before the next case sets up its own for another
            // dialog.
            ZDialogScript script(
                [&](TDlgEigenschaften &dialog) {
                    // Tried while the dialog is open, the only time at which it could hold a lock.
                    for (const auto &[table, key] : c.rows)
                        if (!OtherLocks(table, key))
                            held.append(QString::fromLatin1(table));
                    KeepShot(dialog, QStringLiteral("viewonly-") + QString::fromLatin1(c.name));
                    nameEnabled = dialog.Edit_Bezeichnung->isEnabled();
                    okEnabled = dialog.Action_Okay->isEnabled();
                    cancelEnabled = dialog.Action_Cancel->isEnabled();
                    dialog.Action_Cancel->trigger();
                },
                c.form);
            ASSERT_NO_FATAL_FAILURE(OpenProperties(c.node));
            ASSERT_TRUE(script.Fired());
        }
        // Lists the tables whose rows could not be locked, so a failure shows whether the person,
        // the film or a picture was held.
        EXPECT_TRUE(held.isEmpty()) << "held by the viewer: " << held.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(nameEnabled) << "the fields look read-only";
        EXPECT_FALSE(okEnabled);
        EXPECT_TRUE(cancelEnabled);
        EXPECT_FALSE(DataBase->InTransaction());
    }
}

} // namespace serverrestartshelltest

namespace serverrestartshelltest {

// The picture dialogs over the three pictures of the film, opened from a shown main window as
// the browser's commands open them.
class PictureEditShell : public ViewOnlyShell
{
protected:
    void SetUp() override
    {
        ViewOnlyShell::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without this
        // check the window would be opened for a test that is not to run.
        if (IsSkipped() || HasFatalFailure())
            return;
        Owner = std::make_unique<QMainWindow>();
        Owner->resize(600, 400);
        Owner->show();
        Owner->activateWindow();
        // Keyboard and mouse events need a window that is really on screen, so the test waits for
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Owner.get()));
    }
    void TearDown() override
    {
        // The window goes before the base class closes the catalogue.
        Owner.reset();
        ViewOnlyShell::TearDown();
    }

    // The title typed into the properties of the first two pictures as a user types it.
    static void TypeTitle(TDlgBildEigenschaften &dialog, const QString &title)
    {
        // Selecting the whole text lets the first key replace what the field shows. Key events
        // take the path of a user's typing, which setText() would bypass.
        dialog.Edit_Caption->setFocus();
        dialog.Edit_Caption->selectAll();
        QTest::keyClicks(dialog.Edit_Caption, title);
    }
    // OK in the dialog's tool bar, clicked; whether it closed the dialog.
    static QToolButton *ButtonOf(TDlgBildEigenschaften &dialog, QAction *action)
    {
        // Compares the buttons' default action with the wanted one, so neither caption nor
        // position matters; null if the action has no button.
        for (QToolButton *button : dialog.dxBarManager->findChildren<QToolButton *>())
            if (button->defaultAction() == action)
                return button;
        return nullptr;
    }
    // OK's confirmation is answered yes.
    bool ClickOk(TDlgBildEigenschaften &dialog)
    {
        QToolButton *button = ButtonOf(dialog, dialog.Action_Okay);
        if (!button) {
            ADD_FAILURE() << "no OK button";
            return false;
        }
        // The question comes up inside the click, so its answer has to be ready before.
        Boxes.AnswerConfirm({mrYes});
        QTest::mouseClick(button, Qt::LeftButton);
        // Unlike OkCloses(), this leaves a refused dialog open. The caller can look at it or try
        // again, and has to cancel it in the end so that the modal call returns.
        return !dialog.isVisible();
    }
    static void ClickCancel(TDlgBildEigenschaften &dialog)
    {
        if (QToolButton *button = ButtonOf(dialog, dialog.Action_Cancel))
            QTest::mouseClick(button, Qt::LeftButton);
        // If the button is missing or did not close the dialog, it is rejected directly; otherwise
        // the modal call would never return and the test would hang.
        if (dialog.isVisible())
            dialog.reject();
    }

    QString Stored(const QString &key, const char *column)
    {
        // Reads through a new session, so only committed values count. A missing row and a missing
        // column each give their own marker, so neither is mistaken for an empty value.
        ZDataBase probe;
        probe.AttachBackend(OpenMySqlDatabase(FDatabase->Params()), false);
        std::unique_ptr<ZDataRecord> row = probe.TableByName(QStringLiteral("bilder"))->FindByUkey(key);
        if (!row)
            return QStringLiteral("<none>");
        const ZField *field = row->GetFields().FieldByName(QString::fromLatin1(column));
        return field ? field->AsString() : QStringLiteral("<no column>");
    }

    void OtherUserSets(const QString &key, const char *column, const QString &value)
    {
        ZDataBase other;
        other.AttachBackend(OpenMySqlDatabase(FDatabase->Params()), false);
        // A column name cannot be bound as a parameter, so it is put into the statement's text and
        // has to be a plain column name from the test itself. The value, the editor and the key
        // are bound.
        other.ExecSql(QStringLiteral("update bilder set %1 = ?, editor = ? where ukey = ?").arg(QString::fromLatin1(column)), {},
                      {value, QStringLiteral("kurt"), key});
    }

    // The properties of the first two pictures with the script acting inside.
    void EditTwoPictures(const std::function<void(TDlgBildEigenschaften &)> &act)
    {
        // Only Bild 1 and Bild 2 are opened; Bild 3 stays out and shows that a save touches no
        // other picture.
        ZModalScript<TDlgBildEigenschaften> script(act);
        ExecutePictureProperties(Pictures.mid(0, 2));
        ASSERT_TRUE(script.Fired());
    }

    std::unique_ptr<QMainWindow> Owner;
};

TEST_F(PictureEditShell, ViewOnlyPictureDialogsLockNoPictureAndOpenNoTransaction)
{
    ZRightsScope viewOnly({{QStringLiteral("0100"), true, false, false, false}, {QStringLiteral("1000"), true, false, false, false}});
    struct Case
    {
        const char *name;
        std::function<void(const QStringList &)> open;
    };
    const Case cases[] = {
        {"properties", [](const QStringList &keys) { ExecutePictureProperties(keys); }},
        {"shooting data", ExecuteShootingData},
        {"lab data", ExecuteLabData},
        {"storage", ExecuteStorageData},
        {"location", ExecutePictureLocation},
        {"keywords", ExecutePictureKeywords},
        {"topics", ExecutePictureTopics},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList held;
        // Starts as true, so a script that never reads the real state fails the check.
        bool inTransaction = true;
        // The script takes any QDialog, so the same checks serve the different dialogs of the
        // table.
        ZModalScript<QDialog> script([&](QDialog &dialog) {
            for (const QString &key : Pictures)
                if (!OtherLocks("bilder", key))
                    held.append(key);
            // Read while the dialog is open; after it has closed, a finished transaction would
            // look the same as none.
            inTransaction = DataBase->InTransaction();
            dialog.reject();
        });
        c.open(Pictures);
        ASSERT_TRUE(script.Fired());
        EXPECT_TRUE(held.isEmpty()) << "held by the viewer: " << held.size();
        EXPECT_FALSE(inTransaction);
        EXPECT_TRUE(Boxes.Messages().isEmpty()) << MessageTexts().join(QLatin1Char('\n')).toStdString();
    }
}

// The fields of one who may only look are off, and the editor's locks land meanwhile.
TEST_F(PictureEditShell, ViewOnlyPropertiesLookReadOnly)
{
    ZRightsScope viewOnly({{QStringLiteral("1000"), true, false, false, false}});
    // Both start as true, so the checks below pass only if the dialog was really seen with its
    // controls off.
    bool captionEnabled = true;
    bool okEnabled = true;
    ASSERT_NO_FATAL_FAILURE(EditTwoPictures([&](TDlgBildEigenschaften &dialog) {
        KeepShot(dialog, QStringLiteral("viewonly-pictures"));
        captionEnabled = dialog.Edit_Caption->isEnabled();
        okEnabled = dialog.Action_Okay->isEnabled();
        ClickCancel(dialog);
    }));
    EXPECT_FALSE(captionEnabled);
    EXPECT_FALSE(okEnabled);
}

TEST_F(PictureEditShell, AnEditOpenAcrossARestartSavesOnOk)
{
    bool closed = false;
    ASSERT_NO_FATAL_FAILURE(EditTwoPictures([&](TDlgBildEigenschaften &dialog) {
        TypeTitle(dialog, QStringLiteral("Neu"));
        ASSERT_TRUE(Pause());
        ASSERT_TRUE(Resume());
        // The restart took the locks of both pictures, so this OK has to win them back before it
        // saves.
        closed = ClickOk(dialog);
        if (!closed)
            ClickCancel(dialog);
    }));
    EXPECT_TRUE(closed) << MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(DataBase->InTransaction());
    EXPECT_EQ(Stored(Pictures[0], "caption"), QStringLiteral("Neu"));
    EXPECT_EQ(Stored(Pictures[1], "caption"), QStringLiteral("Neu"));
    EXPECT_EQ(Stored(Pictures[2], "caption"), QStringLiteral("Bild 3")) << "not in the dialog";
}

TEST_F(PictureEditShell, OkWhileTheServerIsDownKeepsTheEntriesAndSavesWhenItIsBack)
{
    QString whileDown;
    bool openWhileDown = false;
    bool closed = false;
    ASSERT_NO_FATAL_FAILURE(EditTwoPictures([&](TDlgBildEigenschaften &dialog) {
        TypeTitle(dialog, QStringLiteral("Neu"));
        ASSERT_TRUE(Pause());
        // The dialog stays open after the refused OK, which the check of the title and the second
        // ClickOk() depend on.
        openWhileDown = !ClickOk(dialog);
        // Taken before the server returns, so it holds only what the refused OK said.
        whileDown = MessageTexts().join(QLatin1Char('\n'));
        EXPECT_EQ(dialog.Edit_Caption->text(), QStringLiteral("Neu"));
        ASSERT_TRUE(Resume());
        closed = ClickOk(dialog);
        if (!closed)
            ClickCancel(dialog);
    }));
    EXPECT_TRUE(openWhileDown) << "no save while the server is away";
    EXPECT_TRUE(whileDown.startsWith(GetLangText(9102).section(QLatin1Char('%'), 0, 0))) << whileDown.toStdString();
    EXPECT_TRUE(closed) << MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Stored(Pictures[0], "caption"), QStringLiteral("Neu"));
    EXPECT_EQ(Stored(Pictures[1], "caption"), QStringLiteral("Neu"));
}

TEST_F(PictureEditShell, AChangeOfAnotherUserMeanwhileIsToldAndTheTypedValueSavedOnTheSecondOk)
{
    QString told;
    bool openAfterFirstOk = false;
    bool closed = false;
    ASSERT_NO_FATAL_FAILURE(EditTwoPictures([&](TDlgBildEigenschaften &dialog) {
        TypeTitle(dialog, QStringLiteral("Neu"));
        ASSERT_TRUE(Pause());
        ASSERT_TRUE(Resume());
        // The other user's save lands while this dialog's locks are gone.
        OtherUserSets(Pictures[1], "gruppe", QStringLiteral("Ferien"));
        // Only Bild 2 was changed by the other user, yet the whole save is held back, Bild 1
        // included.
        openAfterFirstOk = !ClickOk(dialog);
        told = MessageTexts().join(QLatin1Char('\n'));
        EXPECT_EQ(dialog.Edit_Caption->text(), QStringLiteral("Neu")) << "what was typed stays";
        closed = ClickOk(dialog);
        if (!closed)
            ClickCancel(dialog);
    }));
    EXPECT_TRUE(openAfterFirstOk);
    // The single warning belongs to the first OK; the second one adds none.
    ASSERT_EQ(Boxes.Messages().size(), 1) << told.toStdString();
    EXPECT_EQ(Boxes.Messages()[0].Kind, ZMessageKind::Warning);
    EXPECT_TRUE(told.contains(QStringLiteral("kurt"))) << "who: " << told.toStdString();
    // The message names the picture by its caption, then the changed column and its new value.
    EXPECT_TRUE(told.contains(QStringLiteral("Bild 2 (gruppe: Ferien)"))) << "what: " << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Bild 1"))) << "unchanged: " << told.toStdString();
    EXPECT_TRUE(closed) << "the second OK saves";
    EXPECT_EQ(Stored(Pictures[0], "caption"), QStringLiteral("Neu"));
    EXPECT_EQ(Stored(Pictures[1], "caption"), QStringLiteral("Neu"));
    // The dialog writes the title that was typed and not the whole row as it was read; otherwise
    // it would put the old group back over Ferien.
    EXPECT_EQ(Stored(Pictures[1], "gruppe"), QStringLiteral("Ferien")) << "the other user's field stays";
}

// Nothing was written in the lost session: closing the dialog loses nothing and says nothing.
TEST_F(PictureEditShell, CancelAfterARestartEndsQuietly)
{
    ASSERT_NO_FATAL_FAILURE(EditTwoPictures([&](TDlgBildEigenschaften &dialog) {
        TypeTitle(dialog, QStringLiteral("Neu"));
        ASSERT_TRUE(Pause());
        ASSERT_TRUE(Resume());
        ClickCancel(dialog);
    }));
    EXPECT_TRUE(Boxes.Messages().isEmpty()) << MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(DataBase->InTransaction());
    // The typed title was never saved, so the caption is still the one given in SetUp.
    EXPECT_EQ(Stored(Pictures[0], "caption"), QStringLiteral("Bild 1"));
}

// Held by a colleague who opened the picture after the restart: OK says who holds it and saves
// nothing, the entries stay.
TEST_F(PictureEditShell, APictureLockedByAnotherAfterTheRestartIsToldAndNothingSaved)
{
    bool open = false;
    // Declared outside the script but connected inside it, after the restart: an earlier session
    // would have lost its lock along with the dialog's.
    std::unique_ptr<ZDataBase> other;
    ASSERT_NO_FATAL_FAILURE(EditTwoPictures([&](TDlgBildEigenschaften &dialog) {
        TypeTitle(dialog, QStringLiteral("Neu"));
        ASSERT_TRUE(Pause());
        ASSERT_TRUE(Resume());
        other = std::make_unique<ZDataBase>();
        other->AttachBackend(OpenMySqlDatabase(FDatabase->Params()), false);
        other->BeginTransaction();
        EXPECT_TRUE(other->LockRows(*other->TableByName(QStringLiteral("bilder")), QStringLiteral("ukey = ?"), {Pictures[1]}));
        // The other transaction is still open here, so the dialog cannot lock Bild 2 again and has
        // to refuse.
        open = !ClickOk(dialog);
        other->RollbackTransaction();
        ClickCancel(dialog);
    }));
    EXPECT_TRUE(open);
    ASSERT_EQ(Boxes.RecordLockedBoxes().size(), 1) << "the lock is told";
    // The box names Bild 2, the one that is held, and not the first picture of the selection.
    EXPECT_EQ(Boxes.RecordLockedBoxes()[0].Caption, QStringLiteral("Bild 2"));
    // Bild 1 was free to lock, but it is not saved alone: either both pictures get the title or
    // neither does.
    EXPECT_EQ(Stored(Pictures[0], "caption"), QStringLiteral("Bild 1"));
    EXPECT_EQ(Stored(Pictures[1], "caption"), QStringLiteral("Bild 2"));
}

} // namespace serverrestartshelltest
