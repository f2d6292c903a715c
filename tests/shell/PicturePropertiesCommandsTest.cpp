// The main window's picture-properties command and the viewer's, end to end through the editing
// layer's dialog on a real catalogue.
#include "pictures/BildEigenschaften.h"
#include "DialogTestSupport.h"
#include "window/Main.h"
#include "OrvenaEdit.h"
#include "window/PictureActions.h"
#include "PictureTestSupport.h"
#include "QtPrinters.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "viewer/ViewPicture.h"

#include <QAction>
#include <QLabel>

namespace picturepropertiescommandstest {

// Runs the picture-properties command from the main window and from the viewer through the editing
// layer's own dialog, then compares the stored captions with what is shown. Each test first
// inserts its pictures, lists them and selects rows, because the window and the viewer are built
// on the browser that ListAll creates. The prompter and the dialog script must exist before the
// command is triggered, since the dialog runs and closes inside that call.
class PicturePropertiesCommands : public PictureCommandsTest
{
protected:
    static ZPictureDialogs Dialogs()
    {
        ZPictureDialogs dialogs;
        dialogs.ExecutePictureProperties = ExecutePictureProperties;
        return dialogs;
    }

    // The dialog's new title for every picture it shows, confirmed with OK.
    static std::function<void(TDlgBildEigenschaften &)> Retitle(const QString &title, QString *caption = nullptr)
    {
        // Both parameters are captured by value because the function is called after Retitle has
        // returned; the string behind the caption pointer must outlive the script.
        return [title, caption](TDlgBildEigenschaften &dialog) {
            if (caption)
                *caption = dialog.windowTitle();
            dialog.Edit_Caption->setText(title);
            dialog.Action_OkayExecute();
        };
    }
};

TEST_F(PicturePropertiesCommands, TheMainWindowsCommandEditsTheSelectedPictures)
{
    const QString a = InsertFilePicture(1, QStringLiteral("a"), QString());
    const QString b = InsertFilePicture(2, QStringLiteral("b"), QString());
    const QString c = InsertFilePicture(3, QStringLiteral("c"), QString());
    ListAll();
    // Rows follow the film position, so 0 and 2 are a and c; b lies between them unselected and
    // shows whether the edit spills over.
    SelectRows({0, 2});
    QAction *command = Window(Dialogs()).Action(actImageProperties);
    ASSERT_TRUE(command->isEnabled());

    ZScriptedPrompter prompter;
    prompter.AnswerConfirm({mrYes, false, false});
    QString caption;
    ZModalScript<TDlgBildEigenschaften> script(Retitle(QStringLiteral("Gipfel"), &caption));
    command->trigger();
    ASSERT_TRUE(script.Fired());
    EXPECT_EQ(caption, QStringLiteral("Eigenschaften (2 Bilder)"));
    EXPECT_EQ(Read(a)->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Gipfel"));
    EXPECT_EQ(Read(b)->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("b"));
    EXPECT_EQ(Read(c)->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Gipfel"));
    EXPECT_FALSE(FDataBase->InTransaction());
}

TEST_F(PicturePropertiesCommands, TheViewerShowsThePictureAsSavedAfterOkOnly)
{
    // The viewer test uses a real JPEG, while the main window's test gets by with empty paths.
    const QString a = InsertFilePicture(1, QStringLiteral("Bild 1"), WriteJpeg(QStringLiteral("a.jpg"), 64, 48, qRgb(200, 0, 0)));
    ListAll();
    SelectRows({0});
    std::unique_ptr<TDlgViewPicture> viewer(TDlgViewPicture::Create(nullptr, 0, *FBrowser, Dialogs()));
    viewer->resize(640, 480);
    viewer->show();
    ASSERT_TRUE(viewer->Action_Properties->isEnabled());
    ASSERT_EQ(viewer->StatusPanels[5]->text(), QStringLiteral("Bild 1"));
    struct Case
    {
        const char *Name;
        bool Confirm;
        QString Shown;
    };
    // The cancelled case has to come first: it expects the stored "Bild 1", which the confirmed
    // case overwrites with "Gipfel".
    for (const Case &t : {Case{"cancelled", false, QStringLiteral("Bild 1")}, Case{"confirmed", true, QStringLiteral("Gipfel")}}) {
        SCOPED_TRACE(t.Name);
        ZScriptedPrompter prompter;
        if (t.Confirm)
            prompter.AnswerConfirm({mrYes, false, false});
        // Both cases type the new title, so only the way the dialog is closed decides whether it
        // is kept.
        ZModalScript<TDlgBildEigenschaften> script([&t](TDlgBildEigenschaften &dialog) {
            dialog.Edit_Caption->setText(QStringLiteral("Gipfel"));
            if (t.Confirm)
                dialog.Action_OkayExecute();
            else
                dialog.Action_CancelExecute();
        });
        viewer->Action_Properties->trigger();
        ASSERT_TRUE(script.Fired());
        EXPECT_EQ(viewer->CurrentPicture()->FieldByID(FieldIdCaption)->AsString(), t.Shown);
        EXPECT_EQ(viewer->StatusPanels[5]->text(), t.Shown);
        // Read fetches the record from the table again, so this checks the saved value and not the
        // viewer's own record.
        EXPECT_EQ(Read(a)->FieldByID(FieldIdCaption)->AsString(), t.Shown);
        EXPECT_FALSE(FDataBase->InTransaction());
    }
}

} // namespace picturepropertiescommandstest
