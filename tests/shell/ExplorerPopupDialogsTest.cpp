// The explorer popup's "new" and "Eigenschaften" entries with the real property dialogs on a
// real catalogue: the dialog opens for the node's kind or record, what it saves shows in the
// tree, Cancel writes nothing, and on a server the record stays locked while its dialog is open.
#include "DialogScript.h"
#include "ExplorerTestSupport.h"
#include "MariaDbTestServer.h"

#include "framework/Eigenschaften.h"
#include "OrvenaLists.h"
#include "entities/Entry.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>

namespace {

using R = ZCatalogueRows;

// Persons appear in two places: below their group, or directly under the top node when
// personengruppe is "-". The sortorder puts the groups (0) before the loose persons (1), which is
// why "Familie" is expected ahead of "Otto".
const QByteArray kPersonsDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<orvena><explorer>
  <node id="Persons" caption="Personen" image="22" update="true">
    <items table="personengruppen" id="PersonGroup" image="22" sortorder="0" sort="true">
      <items table="personen" query="personengruppe = '${key}'" id="Person" image="25" sort="true"/>
    </items>
    <items table="personen" query="personengruppe = '-'" id="Person" image="25" sortorder="1" sort="true"/>
  </node>
</explorer></orvena>
)";

// Handed to ZDialogScript along with the steps, to name the form they are meant for.
const QString kPersonForm = QStringLiteral("DlgPersonEigenschaften");

// Saves the dialog as it opened when ORVENA_SCREENSHOTS names a folder (run under xvfb-run to
// look at it); the assertions stand either way.
void Keep(QWidget &widget, const char *name)
{
    const QByteArray folder = qgetenv("ORVENA_SCREENSHOTS");
    if (!folder.isEmpty())
        widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name) + ".png"));
}

// Each test arms a ZDialogScript before it triggers a menu entry, because the script has to act
// while the dialog is open. Tree, stored rows and message boxes are compared afterwards. The
// catalogue is opened by the test or the derived fixture, and Fill needs it open.
class ExplorerPopupDialogsTest : public ExplorerTest
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        InstallPropertyDialogs();
        GrantAllRights();
    }

    void TearDown() override
    {
        // The editor, the factory and the rights reader are set through free functions and not
        // held by the fixture. They are cleared here so that the next test does not inherit them.
        SetEntityEditor(nullptr);
        SetPropertyDialogFactory(nullptr);
        SetAllRightsReader({});
        ExplorerTest::TearDown();
    }

    // A group "Familie" with "Anna", the loose "Otto", and the tree opened down to the group.
    void Fill()
    {
        // The assertions at the end return from this function alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. Otherwise a test would go on with a tree that was not built as
        // expected.
        Group = &Rows->Add("personengruppen", QStringLiteral("Familie"));
        Anna = &Rows->Add("personen", QStringLiteral("Anna"), [&](ZDataRecord &r) { R::Ref(r, "personengruppe", *Group); });
        // A person without a group holds the text "-" in the column, the value the second items
        // element asks for.
        Rows->Add("personen", QStringLiteral("Otto"), [](ZDataRecord &r) { R::Text(r, "personengruppe", QStringLiteral("-")); });
        MakeExplorer(Definition);
        Explorer->RebuildExplorerTree();
        Explorer->ExpandNode(Root(0));
        // GroupNode() finds nothing until the top node has been expanded, so the order of the two
        // calls matters.
        Explorer->ExpandNode(GroupNode());
        ASSERT_EQ(Captions(Root(0)), (QStringList{QStringLiteral("Familie"), QStringLiteral("Otto")}));
        ASSERT_EQ(Captions(GroupNode()), QStringList{QStringLiteral("Anna")});
    }

    // Looked up by caption at each call and not kept, so a test gets the node as the tree has it
    // now. After a rename the new caption must be passed.
    ZExplorerNode *GroupNode() const { return ChildByCaption(Root(0), QStringLiteral("Familie")); }
    ZExplorerNode *PersonNode(const QString &caption) const { return ChildByCaption(GroupNode(), caption); }

    // Opens the popup for the node and triggers its entry as the user's click does.
    void Click(ZExplorerNode *node, const char *entry)
    {
        ASSERT_NE(node, nullptr);
        // The popup is built for the node before its entry is fetched, as its state depends on the
        // node. The entry must also be visible, because trigger() would run a hidden one that no
        // user could reach.
        ASSERT_NE(Explorer->VTreeGetPopupMenu(node), nullptr);
        QAction *action = Explorer->PopupAction(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isVisible()) << entry;
        action->trigger();
    }

    // A dialog that is still open after its OK failed is cancelled, so the test ends instead of
    // waiting for the user.
    static void Confirm(TDlgEigenschaften &dialog)
    {
        // Reports the failure without ending the script, so that the cancel below still runs and
        // the menu call returns.
        dialog.Action_Okay->trigger();
        if (dialog.isVisible()) {
            ADD_FAILURE() << "OK left the dialog open";
            dialog.Action_Cancel->trigger();
        }
    }

    QStringList StoredPersons()
    {
        QStringList captions;
        // The condition holds for each row, so the list covers the whole table and would also show
        // a row saved by mistake. The order is left to the sort below.
        std::unique_ptr<ZResultSet> rows = DataBase->TableByName(QStringLiteral("personen"))->SelectWhere(QStringLiteral("1 = 1"), true, {});
        while (rows->Next())
            captions.append(rows->Current()->FieldByID(FieldIdCaption)->AsString());
        captions.sort();
        return captions;
    }

    QString StoredColumn(const QString &caption, const char *column)
    {
        std::unique_ptr<ZResultSet> rows =
            DataBase->TableByName(QStringLiteral("personen"))->SelectWhere(QStringLiteral("caption = ?"), true, {caption});
        return rows->Next() ? rows->Current()->Fields().FieldByName(QString::fromLatin1(column))->AsString() : QStringLiteral("<none>");
    }

    ZDefinition Definition{kPersonsDefinition};
    ZDataRecord *Group = nullptr;
    ZDataRecord *Anna = nullptr;
};

TEST_F(ExplorerPopupDialogsTest, NewOpensTheKindsDialogForANewRecordAndTheSavedOneJoinsTheTree)
{
    ASSERT_TRUE(OpenFirebird());
    ASSERT_NO_FATAL_FAILURE(Fill());
    struct Case
    {
        const char *name;
        bool inGroup;   // the popup opens on the group node, else on the persons node
        bool confirm;
        QString caption;
    };
    // The cases build on each other: the table starts with Anna and Otto, gains Berta and Carl,
    // and must keep those four after the two cancelled dialogs.
    const Case cases[] = {
        {"on the persons node, OK", false, true, QStringLiteral("Berta")},
        {"on the group node, OK", true, true, QStringLiteral("Carl")},
        {"on the persons node, Cancel", false, false, QStringLiteral("Dora")},
        {"on the group node, Cancel", true, false, QStringLiteral("Emil")},
    };
    QStringList stored = StoredPersons();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZExplorerNode *parent = c.inGroup ? GroupNode() : Root(0);
        const QStringList before = Captions(parent);
        // The name starts with a text the dialog never shows. An empty name is the expected
        // result, so an empty start value could not tell a blank field from one that was never
        // read.
        QString title, shownGroup, shownName = QStringLiteral("<not shown>");
        ZDialogScript script(
            [&](TDlgEigenschaften &dialog) {
                // The fields are read before anything is typed, since the test wants the state in
                // which the dialog opened.
                title = dialog.windowTitle();
                shownName = dialog.Edit_Bezeichnung->text();
                shownGroup = dialog.Control<TRecordComboBox>(QStringLiteral("PersonengruppenCombo_"))->currentText();
                if (c.inGroup && c.confirm)
                    Keep(dialog, "popup-new-person");
                dialog.Edit_Bezeichnung->setText(c.caption);
                if (c.confirm)
                    Confirm(dialog);
                else
                    dialog.Action_Cancel->trigger();
            },
            kPersonForm);
        ASSERT_NO_FATAL_FAILURE(Click(parent, "Pop_NeuesObjectAnlegen"));
        // If no dialog had opened, the cancel cases would find nothing stored and pass, so this
        // must be checked first.
        ASSERT_TRUE(script.Fired());
        EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
        // A new record: its kind's name as the caption, nothing filled in but the node's group.
        std::unique_ptr<ZEntry> kind = NewEntityRecord(QStringLiteral("0500"));
        // The expected title is asked from a fresh record of the kind and not written out here, so
        // it follows the program's own name for it.
        EXPECT_EQ(title, kind->GetTypeName());
        EXPECT_EQ(shownName, QString());
        EXPECT_EQ(shownGroup, c.inGroup ? QStringLiteral("Familie") : QString());
        // Holds after OK and after Cancel alike: neither way out may leave a transaction open.
        EXPECT_FALSE(DataBase->InTransaction());
        QStringList expected = before;
        if (c.confirm) {
            stored.append(c.caption);
            stored.sort();
            expected.append(c.caption);
            // The group is stored by its key when the popup was opened on the group node, and as
            // "-" when it was opened on the top node. Carl therefore gets the key of "Familie" and
            // Berta gets "-".
            EXPECT_EQ(StoredColumn(c.caption, "personengruppe"), c.inGroup ? Group->Ukey() : QStringLiteral("-"));
        }
        EXPECT_EQ(StoredPersons(), stored);
        // Sorted on both sides, so the test asks whether the new node is there and not where. The
        // parent was taken before the click and is read again here, so saving has to add to that
        // node and not replace it.
        QStringList shown = Captions(parent);
        shown.sort();
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(ExplorerPopupDialogsTest, PropertiesOpenForTheNodesRecordAndOnlyASaveReachesRowAndNode)
{
    ASSERT_TRUE(OpenFirebird());
    ASSERT_NO_FATAL_FAILURE(Fill());
    struct Case
    {
        const char *name;
        QString typed;
        bool confirm;
        QString after; // the caption of the row and of its node afterwards
    };
    // Runs in order on the same person: Anna stays Anna after the cancel, becomes Anne with the
    // first OK, and is saved again unchanged in the last case, which must neither fail nor raise a
    // message.
    const Case cases[] = {
        {"Cancel after typing", QStringLiteral("Berta"), false, QStringLiteral("Anna")},
        {"OK", QStringLiteral("Anne"), true, QStringLiteral("Anne")},
        {"OK without a change", QStringLiteral("Anne"), true, QStringLiteral("Anne")},
    };
    QString current = QStringLiteral("Anna");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        ZDialogScript script(
            [&](TDlgEigenschaften &dialog) {
                shown = dialog.Edit_Bezeichnung->text();
                dialog.Edit_Bezeichnung->setText(c.typed);
                if (c.confirm)
                    Confirm(dialog);
                else
                    dialog.Action_Cancel->trigger();
            },
            kPersonForm);
        ASSERT_NO_FATAL_FAILURE(Click(PersonNode(current), "Pop_Eigenschaften"));
        ASSERT_TRUE(script.Fired());
        EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(shown, current);
        EXPECT_FALSE(DataBase->InTransaction());
        // The full list also shows that editing changed the existing row and did not add a second
        // one.
        EXPECT_EQ(StoredPersons(), (QStringList{c.after, QStringLiteral("Otto")}));
        // The dialog was given a new name and nothing else, so the group has to survive the save.
        EXPECT_EQ(StoredColumn(c.after, "personengruppe"), Group->Ukey());
        EXPECT_EQ(Captions(GroupNode()), QStringList{c.after});
        // The next round finds its node by the caption this one left behind.
        current = c.after;
    }
}

// Row locks hold only on a server: another session meets the lock of an open dialog, and a lock
// the other session holds keeps the dialog closed.
class ExplorerPopupDialogsLockTest : public ExplorerPopupDialogsTest
{
protected:
    void SetUp() override
    {
        ExplorerPopupDialogsTest::SetUp();
        // Returns without a failure when no server is configured; the test then ends at its own
        // requirement macro. The state of FServer is asserted after this check, because without
        // parameters it has no server to work with.
        if (!MariaDbTestParams())
            return;
        ASSERT_TRUE(FServer.Ok()) << FServer.Error().toStdString();
        ASSERT_TRUE(OpenCatalogue(OpenMariaDbCatalogue(FServer)));
        // A second session on the same database. A row lock does not stop the session that holds
        // it, so the test needs another one to meet it.
        FOther.AttachBackend(OpenMySqlDatabase(FServer.Params()), false);
        ASSERT_NO_FATAL_FAILURE(Fill());
    }

    void TearDown() override
    {
        // The test holds a lock through this session for a while, and a failed assertion in that
        // stretch would return with the transaction open. It is rolled back before the rest is
        // taken down.
        if (FOther.InTransaction())
            FOther.RollbackTransaction();
        ExplorerPopupDialogsTest::TearDown();
    }

    // Whether the other session can lock Anna's row now; it lets go at once.
    bool OtherLocksAnna()
    {
        // The lock lives as long as its transaction, so the rollback below frees the row again
        // even when the attempt succeeded. Anna is found by key, which still fits after she has
        // been renamed.
        FOther.BeginTransaction();
        const bool locked = FOther.LockRows(*FOther.TableByName(QStringLiteral("personen")), QStringLiteral("ukey = ?"), {Anna->Ukey()});
        FOther.RollbackTransaction();
        return locked;
    }

    ZMariaDbTestDatabase FServer;
    ZDataBase FOther;
};

TEST_F(ExplorerPopupDialogsLockTest, TheOpenDialogHoldsTheRowLockAndALockedRecordOpensNoDialog)
{
    ORVENA_REQUIRE_MARIADB();
    bool lockedWhileOpen = false;
    {
        // The block ends the life of the first script before the second one is created further
        // down.
        ZDialogScript script(
            [&](TDlgEigenschaften &dialog) {
                // Asked from within the script, while the dialog is open and its lock should be in
                // force. The same question after the save must give the opposite answer.
                lockedWhileOpen = !OtherLocksAnna();
                dialog.Edit_Bezeichnung->setText(QStringLiteral("Anne"));
                Confirm(dialog);
            },
            kPersonForm);
        ASSERT_NO_FATAL_FAILURE(Click(PersonNode(QStringLiteral("Anna")), "Pop_Eigenschaften"));
        ASSERT_TRUE(script.Fired());
    }
    EXPECT_TRUE(lockedWhileOpen);
    EXPECT_TRUE(OtherLocksAnna()) << "the commit lets the row go";
    EXPECT_EQ(StoredPersons(), (QStringList{QStringLiteral("Anne"), QStringLiteral("Otto")}));

    FOther.BeginTransaction();
    // Now the other session takes the row and keeps it, so the explorer has to give up before a
    // dialog appears.
    ASSERT_TRUE(FOther.LockRows(*FOther.TableByName(QStringLiteral("personen")), QStringLiteral("ukey = ?"), {Anna->Ukey()}));
    // No step is expected to run. If a dialog did open, this would cancel it, and the test would
    // fail on Fired() and not wait for input.
    ZDialogScript script([](TDlgEigenschaften &dialog) { dialog.Action_Cancel->trigger(); });
    ASSERT_NO_FATAL_FAILURE(Click(PersonNode(QStringLiteral("Anne")), "Pop_Eigenschaften"));
    EXPECT_FALSE(script.Fired());
    EXPECT_EQ(Boxes.RecordLockedBoxes().size(), 1);
    // The refused attempt must not leave its own transaction behind, or it would go on holding
    // whatever it had begun.
    EXPECT_FALSE(DataBase->InTransaction());
    FOther.RollbackTransaction();
    EXPECT_EQ(StoredPersons(), (QStringList{QStringLiteral("Anne"), QStringLiteral("Otto")}));
}

} // namespace
