// The main window's map commands: the administration's calibration, map import and display
// parameters, through the publishing and editing layers' dialogs on a real catalogue.
#include "DialogTestSupport.h"
#include "maps/MapForms.h"
#include "masterdata/GeoDialogs.h"
#include "Language.h"
#include "PictureTestSupport.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "window/Main.h"
#include "window/MainCommands.h"
#include "window/MainDatabase.h"
#include "records/Session.h"

#include <QAction>
#include <QTreeWidget>

namespace mapcommandstest {

// Puts a whole main window on top of the picture fixture's catalogue. SetUp swaps its own session
// into the global Session, makes the form, makes the database controller on that form and then
// installs the command handlers; TearDown undoes this in reverse.
class MapCommands : public PictureCommandsTest
{
protected:
    void SetUp() override
    {
        PictureCommandsTest::SetUp();
        FPreviousSession = Session;
        FSession = std::make_unique<ZSession>();
        Session = FSession.get();
        FForm = std::make_unique<TMainForm>();
        FController = std::make_unique<ZMainDatabase>(*FForm);
        InstallMainCommands(*FForm, *FController);
        // The tests read isEnabled() straight from the actions, so their state is brought up to
        // date once the handlers are in.
        FForm->UpdateActions();
    }
    void TearDown() override
    {
        // The controller was made on the form, so it goes first. The global pointer is put back
        // before the session is freed, so it never dangles during the base TearDown.
        FController.reset();
        FForm.reset();
        Session = FPreviousSession;
        FSession.reset();
        PictureCommandsTest::TearDown();
    }

    std::unique_ptr<TMainForm> FForm;
    std::unique_ptr<ZMainDatabase> FController;
    std::unique_ptr<ZSession> FSession;
    ZSession *FPreviousSession = nullptr;
};

} // namespace mapcommandstest

using namespace mapcommandstest;

TEST_F(MapCommands, WithoutAMapFolderCalibrationAndImportOnlyWarn)
{
    ASSERT_TRUE(FDataBase->GetMapsDir().isEmpty());
    for (ZAppAction command : {actRegisterMaps, actImportMaps}) {
        ASSERT_TRUE(FForm->Action(command)->isEnabled());
        // A new prompter for each command, so a count of 1 means this command's own message.
        ZScriptedPrompter prompter;
        FForm->Action(command)->trigger();
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Warning);
        EXPECT_EQ(prompter.Messages()[0].Text, NoMapFolderMessage());
        EXPECT_TRUE(prompter.Messages()[0].Text.startsWith(GetLangText(629)));
    }
}

TEST_F(MapCommands, TheDisplayParametersCommandOpensTheirList)
{
    AddCaptionedRow(*FDataBase, FDataBase->TableByName(QStringLiteral("geoprojektionen"))->RegistryIndex(),
                    QStringLiteral("Rot"));
    ASSERT_TRUE(FForm->Action(actDisplayParametersForMaps)->isEnabled());
    // No row count can be -1, so the last check also fails if the dialog was never shown.
    int rows = -1;
    WhenShown<TDlgProjektionsParameter>([&](TDlgProjektionsParameter &list) {
        rows = list.ListView->topLevelItemCount();
        list.Action_Close->trigger();
    });
    FForm->Action(actDisplayParametersForMaps)->trigger();
    EXPECT_EQ(rows, 1);
}
