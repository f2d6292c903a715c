// The main window's lab data and storage commands run their dialogs for the pictures selected
// in the browser and write what the user entered.
#include "DialogTestSupport.h"
#include "pictures/Labordaten.h"
#include "pictures/Lagerverwaltung.h"
#include "window/Main.h"
#include "window/PictureActions.h"
#include "PictureTestSupport.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

namespace labandstoragecommandstest {

// Triggers two picture commands on a main window and reads the rows back to see which pictures
// changed. The fixture grants the rights and builds the window with the program's own dialog
// functions, so the path from action to catalogue is the real one. Each case first queues a script
// that fills in and confirms the dialog, then triggers the action. That order matters, because the
// dialog opens and closes inside trigger() and nobody else could answer it.
class LabAndStorageCommands : public PictureCommandsTest
{
protected:
    void SetUp() override
    {
        PictureCommandsTest::SetUp();
        GrantAllRights();
    }

    // The dialogs as the program installs them.
    TMainForm &Window()
    {
        ZPictureDialogs dialogs;
        dialogs.ExecuteLabData = ExecuteLabData;
        dialogs.ExecuteStorageData = ExecuteStorageData;
        return PictureCommandsTest::Window(dialogs);
    }

    void TearDown() override
    {
        // An empty reader takes back the rights granted in SetUp, so that they do not carry over
        // into other tests.
        SetAllRightsReader({});
        PictureCommandsTest::TearDown();
    }

};

TEST_F(LabAndStorageCommands, EachCommandEditsTheSelectedPicturesInItsDialog)
{
    const QString a = InsertFilePicture(1, QStringLiteral("a"), QString());
    const QString b = InsertFilePicture(2, QStringLiteral("b"), QString());
    const QString c = InsertFilePicture(3, QStringLiteral("c"), QString());
    ListAll();
    // Leaves b unselected between two selected pictures. It is the witness that a command writes
    // to the selection only, and the two chosen rows are the "2 Bilder" of the window titles.
    SelectRows({0, 2});
    TMainForm &form = Window();
    struct Case
    {
        const char *Name;
        ZAppAction Command;
        std::function<void(ZScriptedPrompter &)> Script;
        uint32_t Field;
        QString Written;
    };
    const Case cases[] = {
        {"lab data", actImageLaboratory,
         [](ZScriptedPrompter &prompter) {
             WhenShown<TDlgLabordaten>([&prompter](TDlgLabordaten &d) {
                 EXPECT_EQ(d.windowTitle(), QStringLiteral("Labordaten (2 Bilder)"));
                 d.ChooseGradation(QStringLiteral("5"));
                 d.Chk_Save_Gradation->setChecked(true);
                 // Queued before OK is triggered, because the confirmation is asked inside that
                 // call.
                 prompter.AnswerConfirm({mrYes, false, false});
                 d.Action_Okay->trigger();
             });
         },
         ZBild::FieldGradation, QStringLiteral("5")},
        {"storage", actImageInventoryControl,
         [](ZScriptedPrompter &prompter) {
             WhenShown<TDlgLagerverwaltung>([&prompter](TDlgLagerverwaltung &d) {
                 EXPECT_EQ(d.windowTitle(), QStringLiteral("Lagerverwaltung (2 Bilder)"));
                 d.Edit_Ablage->setText(QStringLiteral("Ordner 3"));
                 prompter.AnswerConfirm({mrYes, false, false});
                 d.Action_Okay->trigger();
             });
         },
         ZBild::FieldAblage, QStringLiteral("Ordner 3")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Name);
        ASSERT_TRUE(form.Action(k.Command)->isEnabled());
        // A prompter of its own for each case, so that no queued answer is left over for the next
        // one.
        ZScriptedPrompter prompter;
        k.Script(prompter);
        form.Action(k.Command)->trigger();
        EXPECT_EQ(Read(a)->FieldByID(k.Field)->AsString(), k.Written);
        EXPECT_EQ(Read(b)->FieldByID(k.Field)->AsString(), QString());
        EXPECT_EQ(Read(c)->FieldByID(k.Field)->AsString(), k.Written);
        EXPECT_FALSE(FDataBase->InTransaction());
    }
    // Without a selection there is nothing to edit.
    FBrowser->Selection()->clearSelection();
    // The enabled state is computed anew here, so the checks below see the empty selection.
    form.UpdateActions();
    EXPECT_FALSE(form.Action(actImageLaboratory)->isEnabled());
    EXPECT_FALSE(form.Action(actImageInventoryControl)->isEnabled());
}

} // namespace labandstoragecommandstest
