// The main window's four assignment commands and the viewer's three, end to end through the
// editing layer's assignment dialog on a real catalogue.
#include "DialogTestSupport.h"
#include "window/Main.h"
#include "OrvenaListView.h"
#include "window/PictureActions.h"
#include "PictureTestSupport.h"
#include "ScriptedPrompter.h"
#include "viewer/ViewPicture.h"
#include "pictures/Zuordnung.h"
#include "entities/BildLinks.h"
#include "records/Session.h"
#include "records/TableNumbers.h"

#include <QAction>

namespace assignmentcommandstest {

// Adds to the picture fixture what the assignment dialog needs: a session of its own, the dialog
// function and a way to read the stored links back. The tests drive the real dialog and then look
// at the database.
class AssignmentCommands : public PictureCommandsTest
{
protected:
    void SetUp() override
    {
        PictureCommandsTest::SetUp();
        // The program always has a session, and the rights the dialog asks are the session's.
        FPreviousSession = Session;
        // The global pointer refers to a member of this fixture, so it must not outlive it;
        // TearDown puts the previous session back.
        Session = &FSession;
    }

    // The dialogs as the program installs them.
    static ZPictureDialogs Dialogs()
    {
        ZPictureDialogs dialogs;
        dialogs.EditAssignments = EditAssignments;
        return dialogs;
    }

    // Hides the base class's Window, which takes the dialogs as an argument, so that a test here
    // cannot open a main window without the assignment dialog.
    TMainForm &Window()
    {
        return PictureCommandsTest::Window(Dialogs());
    }

    void TearDown() override
    {
        // Reverses the order of SetUp: the session is given back before the base class takes down
        // the rest.
        Session = FPreviousSession;
        PictureCommandsTest::TearDown();
    }

    // The persons the picture's link rows name, by key.
    QStringList PersonsOf(const QString &picture)
    {
        // Stays empty for a picture without link rows, which is what the viewer test expects of
        // the picture not shown.
        QStringList keys;
        const std::unique_ptr<ZResultSet> rows =
            FDataBase->GetTable(columndata::tBildpersonen)->SelectWhere(QStringLiteral("bild = ?"), true, {picture});
        while (rows->Next())
            keys.append(rows->Current()->FieldByID(ZBildPerson::FieldPerson)->AsString());
        return keys;
    }

    // Ticks the entry of the caption in the available list, adds it and closes the dialog.
    static void AddAndClose(TDlgZuordnung &dialog, const QString &caption)
    {
        const int row = TDlgZuordnung::Row(dialog.Lv_Available, caption);
        ASSERT_GE(row, 0);
        TDlgZuordnung::SetTicked(dialog.Lv_Available, row, true);
        ZScriptedPrompter prompter;
        // The answer must be in place before the add command runs, since nobody is there to reply
        // to a confirmation.
        prompter.AnswerConfirm({mrYes, false, false});
        dialog.Action_Add->trigger();
        dialog.Action_Close->trigger();
    }

    ZSession FSession;
    ZSession *FPreviousSession = nullptr;
};

TEST_F(AssignmentCommands, EachCommandOfTheWindowOpensItsKindForTheSelectedPictures)
{
    // The third picture is listed but not selected. The dialog must receive a and b alone, which
    // proves that it gets the selection and not the whole list.
    const QString a = InsertFilePicture(1, QStringLiteral("a"), QString());
    const QString b = InsertFilePicture(2, QStringLiteral("b"), QString());
    InsertFilePicture(3, QStringLiteral("c"), QString());
    const QString anna = AddCaptionedRow(*FDataBase, columndata::tPersonen, QStringLiteral("Anna"));
    // The rows must be listed before SelectRows can address them by number.
    ListAll();
    SelectRows({0, 1});
    TMainForm &form = Window();
    struct Case
    {
        ZAppAction Command;
        int Kind;
        const char *Title;
    };
    const Case cases[] = {
        {actAssignPersons, TDlgZuordnung::KindPersons, "Personen (2 Bilder)"},
        {actAssignAnimals, TDlgZuordnung::KindAnimals, "Tiere (2 Bilder)"},
        {actAssignObjects, TDlgZuordnung::KindObjects, "Objekte (2 Bilder)"},
        {actAssignHardware, TDlgZuordnung::KindHardware, "Hardware (2 Bilder)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Title);
        ASSERT_TRUE(form.Action(c.Command)->isEnabled());
        // The checks on the dialog sit in a callback. Without this flag a command that opens
        // nothing would pass, because none of them would run.
        bool shown = false;
        // Registered before the trigger, because the result is checked as soon as trigger returns.
        WhenShown<TDlgZuordnung>([&](TDlgZuordnung &dialog) {
            shown = true;
            EXPECT_EQ(dialog.Kind(), c.Kind);
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.Title));
            EXPECT_EQ(dialog.PictureKeys(), (QStringList{a, b}));
            // Persons are the one kind that stores something; the other three just have to open
            // with the right kind, title and pictures.
            if (c.Kind == TDlgZuordnung::KindPersons)
                AddAndClose(dialog, QStringLiteral("Anna"));
        });
        form.Action(c.Command)->trigger();
        EXPECT_TRUE(shown);
        // Checked after each command, so a transaction left open is blamed on the kind that left
        // it.
        EXPECT_FALSE(FDataBase->InTransaction());
    }
    // One add in the dialog must have written a link for both selected pictures.
    EXPECT_EQ(PersonsOf(a), QStringList{anna});
    EXPECT_EQ(PersonsOf(b), QStringList{anna});
}

TEST_F(AssignmentCommands, TheViewerAssignsToTheShownPictureOnly)
{
    // The viewer gets real image files to show, while the window test does without any.
    const QString a = InsertFilePicture(1, QStringLiteral("a"), WriteJpeg(QStringLiteral("a.jpg"), 64, 48, qRgb(200, 0, 0)));
    const QString b = InsertFilePicture(2, QStringLiteral("b"), WriteJpeg(QStringLiteral("b.jpg"), 64, 48, qRgb(0, 200, 0)));
    const QString anna = AddCaptionedRow(*FDataBase, columndata::tPersonen, QStringLiteral("Anna"));
    ListAll();
    // Both pictures are selected on purpose: the viewer must assign to the one it shows, even
    // though the browser's selection is larger.
    SelectRows({0, 1});
    std::unique_ptr<TDlgViewPicture> viewer(TDlgViewPicture::Create(nullptr, 0, *FBrowser, Dialogs()));
    viewer->resize(640, 480);
    ASSERT_EQ(viewer->CurrentPicture()->Ukey(), a);
    struct Case
    {
        QAction *Action;
        int Kind;
    };
    // The entries hold the viewer's own actions, so the table can be built only once the viewer
    // exists.
    const Case cases[] = {
        {viewer->Action_Persons, TDlgZuordnung::KindPersons},
        {viewer->Action_Animals, TDlgZuordnung::KindAnimals},
        {viewer->Action_Objects, TDlgZuordnung::KindObjects},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Kind);
        ASSERT_TRUE(c.Action->isEnabled());
        bool shown = false;
        WhenShown<TDlgZuordnung>([&](TDlgZuordnung &dialog) {
            shown = true;
            EXPECT_EQ(dialog.Kind(), c.Kind);
            EXPECT_EQ(dialog.PictureKeys(), QStringList{a});
            if (c.Kind == TDlgZuordnung::KindPersons)
                AddAndClose(dialog, QStringLiteral("Anna"));
        });
        c.Action->trigger();
        EXPECT_TRUE(shown);
    }
    EXPECT_EQ(PersonsOf(a), QStringList{anna});
    // Selected in the browser but not shown, so b must have no link.
    EXPECT_EQ(PersonsOf(b), QStringList{});
    EXPECT_FALSE(FDataBase->InTransaction());
}

} // namespace assignmentcommandstest
