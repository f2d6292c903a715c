// The main window's topic and keyword commands and the keyword master list of the
// administration menu, end to end through the editing layer's dialogs on a real catalogue.
#include "DialogTestSupport.h"
#include "HistoryComboBox.h"
#include "window/Main.h"
#include "window/MainCommands.h"
#include "window/MainDatabase.h"
#include "OrvenaListView.h"
#include "window/PictureActions.h"
#include "PictureTestSupport.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "pictures/Stichworte.h"
#include "pictures/ThemenPflegen.h"
#include "entities/BildLinks.h"
#include "records/Session.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>

namespace topicandkeywordcommandstest {

// Adds a session to the picture command fixture, wires in the real topic and keyword dialogs and
// counts the rows they leave in the database.
class TopicAndKeywordCommands : public PictureCommandsTest
{
protected:
    // A logged-in user with all rights: the edit right on pictures and the administration.
    void SetUp() override
    {
        PictureCommandsTest::SetUp();
        // Kept so that TearDown can put back whatever session was current before the test.
        FPreviousSession = Session;
        FSession = std::make_unique<ZSession>();
        Session = FSession.get();
    }

    // Hides the base class's Window and calls it with the two real dialog functions filled in, so
    // that triggering a command opens the actual dialog.
    TMainForm &Window()
    {
        ZPictureDialogs dialogs;
        dialogs.ExecutePictureTopics = ExecutePictureTopics;
        dialogs.ExecutePictureKeywords = ExecutePictureKeywords;
        return PictureCommandsTest::Window(dialogs);
    }

    void TearDown() override
    {
        // The controller was built on the form and goes first, before the base class cleans up.
        // The global Session is pointed away from FSession before that is destroyed, so it never
        // dangles.
        FController.reset();
        Session = FPreviousSession;
        FSession.reset();
        PictureCommandsTest::TearDown();
    }

    // Counts the rows that meet a condition; the values fill its question marks in order.
    int Rows(const QString &table, const QString &condition, const QVariantList &values)
    {
        return FDataBase->TableByName(table)->CountWhere(condition, values);
    }

    std::unique_ptr<ZMainDatabase> FController;
    std::unique_ptr<ZSession> FSession;
    ZSession *FPreviousSession = nullptr;
};

TEST_F(TopicAndKeywordCommands, TheCommandsEditTheSelectedPictures)
{
    const QString a = InsertFilePicture(1, QStringLiteral("a"), QString());
    const QString b = InsertFilePicture(2, QStringLiteral("b"), QString());
    const QString c = InsertFilePicture(3, QStringLiteral("c"), QString());
    const QString topic = AddCaptionedRow(*FDataBase, FDataBase->TableByName(QStringLiteral("themen"))->RegistryIndex(),
                                          QStringLiteral("Meer"));
    ListAll();
    // Rows 0 and 2 are a and c. Picture b stays unselected to show that the commands leave other
    // pictures alone.
    SelectRows({0, 2});
    TMainForm &form = Window();
    ASSERT_TRUE(form.Action(actImageTopics)->isEnabled());
    ASSERT_TRUE(form.Action(actImageKeywords)->isEnabled());
    ZScriptedPrompter prompter({mrYes, mrYes});

    bool topicsShown = false;
    // The script is set up before the trigger because the dialog runs inside it. Its last step
    // closes the dialog, which lets trigger return; topicsShown proves that the script really ran.
    WhenShown<TDlgThemenPflegen>([&](TDlgThemenPflegen &dialog) {
        topicsShown = true;
        EXPECT_EQ(dialog.PictureKeys(), (QStringList{a, c}));
        // Picks the first topic in the tree; that it is Meer is confirmed by the row counts below,
        // which ask for its key.
        dialog.ThemenTree->setCurrentIndex(dialog.ThemenTree->model()->index(0, 0));
        dialog.Action_Add->trigger();
        dialog.Action_Schliessen->trigger();
    });
    form.Action(actImageTopics)->trigger();
    EXPECT_TRUE(topicsShown);

    bool keywordsShown = false;
    WhenShown<TDlgStichworte>([&](TDlgStichworte &dialog) {
        keywordsShown = true;
        EXPECT_EQ(dialog.PictureKeys(), (QStringList{a, c}));
        dialog.Cb_Stichwort_->setEditText(QStringLiteral("Bergsee"));
        dialog.Action_Add->trigger();
        dialog.Action_Close->trigger();
    });
    form.Action(actImageKeywords)->trigger();
    EXPECT_TRUE(keywordsShown);

    // Both dialogs must have ended their transactions by the time they are closed.
    EXPECT_FALSE(FDataBase->InTransaction());
    // One link each for a and c, none for b. The keyword is typed as Bergsee but looked up as
    // BERGSEE, since the normiert column holds it in capitals.
    for (const QString &picture : {a, b, c}) {
        const int expected = picture == b ? 0 : 1;
        EXPECT_EQ(Rows(QStringLiteral("bildthemen"), QStringLiteral("bild = ? and thema = ?"), {picture, topic}), expected);
        EXPECT_EQ(Rows(QStringLiteral("bildwoerter"), QStringLiteral("bild = ? and normiert = ? and stichwort = '1'"),
                       {picture, QStringLiteral("BERGSEE")}),
                  expected);
    }
}

TEST_F(TopicAndKeywordCommands, TheAdministrationsKeywordCommandOpensTheMasterList)
{
    // The form comes first, as the controller and the commands are attached to it. UpdateActions
    // then sets the enabled states, which the next check reads.
    FForm = std::make_unique<TMainForm>();
    FController = std::make_unique<ZMainDatabase>(*FForm);
    InstallMainCommands(*FForm, *FController);
    FForm->UpdateActions();
    ASSERT_TRUE(FForm->Action(actKeywords)->isEnabled());
    ZScriptedPrompter prompter({mrYes});
    // Declared out here so that the inner script outlives the lambda that creates it. It is
    // created just before Action_Add, which opens the edit dialog from within the list.
    std::unique_ptr<ZModalScript<TDlgEditStichwort>> editor;
    bool shown = false;
    WhenShown<TDlgDatabaseStichworte>([&](TDlgDatabaseStichworte &list) {
        shown = true;
        editor = std::make_unique<ZModalScript<TDlgEditStichwort>>([](TDlgEditStichwort &edit) {
            edit.Edit_Stichwort->setText(QStringLiteral("Bergsee"));
            edit.Action_Okay->trigger();
        });
        list.Action_Add->trigger();
        list.Action_Okay->trigger();
    });
    FForm->Action(actKeywords)->trigger();
    EXPECT_TRUE(shown);
    // Exactly one row: the keyword went through the edit dialog into the master list and was
    // stored.
    EXPECT_EQ(Rows(QStringLiteral("stichworte"), QStringLiteral("caption = ?"), {QStringLiteral("Bergsee")}), 1);
}

} // namespace topicandkeywordcommandstest
