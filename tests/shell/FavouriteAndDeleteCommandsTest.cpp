// The main window's favourite and delete commands and the viewer's, end to end through the
// editing layer's dialogs on a real catalogue.
#include "tools/AskForDeletion.h"
#include "DialogTestSupport.h"
#include "tools/FavoritenDialogs.h"
#include "Fortschrittanzeige.h"
#include "window/Main.h"
#include "OrvenaListView.h"
#include "window/PictureActions.h"
#include "PictureTestSupport.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "viewer/ViewPicture.h"
#include "entities/Favoriten.h"
#include "records/Session.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>

namespace favouriteanddeletecommandstest {

// Runs the favourite and delete actions of the main window and the viewer against a real catalogue
// and reads the tables back to see what changed. A test inserts favourites and pictures, lists and
// selects them in the shared browser, then triggers an action. Dialogs() supplies the callbacks
// given to window and viewer. A dialog runs inside the triggered action, so its answer has to be
// registered with WhenShown, or put into FRemoval, before the trigger. The test for the view-only
// role passes plain stubs instead, because there no question may be reached.
class FavouriteAndDeleteCommands : public PictureCommandsTest
{
protected:
    void SetUp() override
    {
        PictureCommandsTest::SetUp();
        // GetTable() and AddCaptionedRow() take a table's index, not its name, so the index is
        // looked up once here. This uses FDataBase and therefore comes after the base set-up.
        FFavourites = FDataBase->TableByName(QStringLiteral("favoriten"))->RegistryIndex();
    }

    // The editing layer's dialogs as the program installs them; every removal dialog that opens
    // is counted and answered by the test's script.
    ZPictureDialogs Dialogs()
    {
        ZPictureDialogs dialogs;
        // ActiveOwnerForm() is evaluated when the question is asked, so the dialog belongs to the
        // form active at that moment and not to the one active when the callbacks were built.
        dialogs.AskPictureDeletion = [](bool &deleteFiles) { return AskPictureDeletion(deleteFiles, ActiveOwnerForm()); };
        dialogs.ExecuteChooseFavourite = KeyChooser(ExecuteChooseFavourites);
        // The key is noted before the real dialog opens, so FRemovalAsked shows each request even
        // if the dialog is then answered wrongly. The handler is registered anew for each call.
        // The lambda holds the fixture's this pointer and must not be called after the test has
        // ended.
        dialogs.ExecuteRemoveFromFavourites = [this](ZBild &picture) {
            FRemovalAsked.append(picture.Ukey());
            WhenShown<TDlgFavoritenBildEntfernen>(FRemoval);
            ExecuteRemoveFromFavourites(picture);
        };
        return dialogs;
    }

    TMainForm &Window()
    {
        // This method hides the base class's Window(), so the call has to be qualified;
        // unqualified it would look only at the overload declared here.
        return PictureCommandsTest::Window(Dialogs());
    }

    // Reads the link rows whose favorit column holds the given key and returns their picture keys.
    // Sorting makes the result independent of row order. Duplicates are kept, so a picture that
    // joined twice fails a comparison with a list naming it once.
    QStringList Members(const QString &favourite)
    {
        QStringList keys;
        std::unique_ptr<ZResultSet> rows =
            FDataBase->TableByName(QStringLiteral("favbilder"))->SelectWhere(QStringLiteral("favorit = ?"), true, {favourite});
        while (rows->Next())
            keys.append(rows->Current()->FieldByID(ZFavoritenBilder::FieldBild)->AsString());
        keys.sort();
        return keys;
    }

    // Puts a picture into a favourite through the record class, without the commands under test.
    // The favourite must already exist, as the found record is dereferenced at once. A failed
    // ASSERT leaves only this helper, not the calling test.
    void AddMember(const QString &favourite, const QString &picture)
    {
        std::unique_ptr<ZDataRecord> record = FDataBase->GetTable(FFavourites)->FindByUkey(favourite);
        ASSERT_TRUE(dynamic_cast<ZFavorit &>(*record).AddPicture(picture));
    }

    // Makes the row of the favourite with this key both current and the only selected one. If no
    // row has the key, the dialog's selection stays as it was.
    static void Choose(TDlgFavoritenAuswaehlen &dialog, const QString &key)
    {
        for (int row = 0; row < dialog.FavouriteCount(); ++row)
            if (dialog.Favourite(row)->Ukey() == key)
                dialog.ListView->selectionModel()->setCurrentIndex(dialog.ListView->model()->index(row, 0),
                                                                   QItemSelectionModel::ClearAndSelect);
    }

    // Works on its own copy of the list. Expected keys need the same order as Members() returns,
    // and the order of generated keys is not something a test should rely on.
    static QStringList Sorted(QStringList keys)
    {
        keys.sort();
        return keys;
    }

    int FFavourites = 0;
    // The answer to the removal dialog; a test sets it before it triggers the command.
    std::function<void(TDlgFavoritenBildEntfernen &)> FRemoval;
    // Keys of the pictures the removal dialog was requested for, in the order of the requests.
    QStringList FRemovalAsked;
};

// The unselected picture c and the favourite Familie are controls: a command that took every
// listed picture, or the wrong favourite, would show up in the member lists.
TEST_F(FavouriteAndDeleteCommands, AddingTakesTheSelectedPicturesIntoTheChosenFavourite)
{
    const QString holiday = AddCaptionedRow(*FDataBase, FFavourites, QStringLiteral("Urlaub"));
    const QString family = AddCaptionedRow(*FDataBase, FFavourites, QStringLiteral("Familie"));
    const QString a = InsertFilePicture(1, QStringLiteral("a"), QString());
    const QString b = InsertFilePicture(2, QStringLiteral("b"), QString());
    InsertFilePicture(3, QStringLiteral("c"), QString());
    ListAll();
    SelectRows({0, 1});
    TMainForm &form = Window();
    ASSERT_TRUE(form.Action(actAddToFavorites)->isEnabled());

    // Cancelled: nothing joins.
    WhenShown<TDlgFavoritenAuswaehlen>([](TDlgFavoritenAuswaehlen &dialog) { dialog.Action_Cancel->trigger(); });
    form.Action(actAddToFavorites)->trigger();
    EXPECT_TRUE(Members(holiday).isEmpty());
    EXPECT_TRUE(Members(family).isEmpty());

    WhenShown<TDlgFavoritenAuswaehlen>([&holiday](TDlgFavoritenAuswaehlen &dialog) {
        Choose(dialog, holiday);
        dialog.Action_Apply->trigger();
    });
    form.Action(actAddToFavorites)->trigger();
    EXPECT_EQ(Members(holiday), Sorted({a, b}));
    EXPECT_TRUE(Members(family).isEmpty());
    // Neither the cancelled nor the applied run may leave a transaction open.
    EXPECT_FALSE(FDataBase->InTransaction());
}

// Picture a is in both favourites, b only in Urlaub, and c, also in Urlaub, is not selected. So b
// leaves without a question, while a opens the dialog. There Familie is unticked and keeps a, and
// Urlaub stays ticked and loses it. That leaves c in Urlaub and a in Familie.
TEST_F(FavouriteAndDeleteCommands, RemovingAsksOnlyForThePictureInTwoFavouritesAndKeepsItInTheUnticked)
{
    const QString holiday = AddCaptionedRow(*FDataBase, FFavourites, QStringLiteral("Urlaub"));
    const QString family = AddCaptionedRow(*FDataBase, FFavourites, QStringLiteral("Familie"));
    const QString a = InsertFilePicture(1, QStringLiteral("a"), QString());
    const QString b = InsertFilePicture(2, QStringLiteral("b"), QString());
    const QString c = InsertFilePicture(3, QStringLiteral("c"), QString());
    AddMember(holiday, a);
    AddMember(family, a);
    AddMember(holiday, b);
    AddMember(holiday, c);
    ListAll();
    SelectRows({0, 1});
    TMainForm &form = Window();
    ASSERT_TRUE(form.Action(actRemoveFromFavorites)->isEnabled());

    QStringList listed;
    // The captions are copied out so that they can be compared after the dialog has closed. The
    // row to untick is found by caption, which keeps the answer right if the order of the list
    // changes.
    FRemoval = [&listed](TDlgFavoritenBildEntfernen &dialog) {
        listed = dialog.ListedCaptions();
        dialog.SetTicked(static_cast<int>(listed.indexOf(QStringLiteral("Familie"))), false);
        dialog.Action_Okay->trigger();
    };
    form.Action(actRemoveFromFavorites)->trigger();
    EXPECT_EQ(FRemovalAsked, QStringList{a});
    // Urlaub was created first but is listed second: the dialog orders the favourites by caption.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Familie"), QStringLiteral("Urlaub")}));
    EXPECT_EQ(Members(holiday), QStringList{c});
    EXPECT_EQ(Members(family), QStringList{a});
    // The pictures stay listed.
    EXPECT_EQ(FBrowser->PictureCount(), 3);
    EXPECT_FALSE(FDataBase->InTransaction());
}

// The cases share one catalogue and build on each other, so their order matters. Escape leaves a
// in place, the second case deletes b from row 1 but keeps its file, and the third deletes a from
// row 0 together with its file. Only c remains.
TEST_F(FavouriteAndDeleteCommands, DeletingAsksFirstAndTakesTheFilesOnlyWhenTheBoxWasTicked)
{
    const QString fileA = WriteJpeg(QStringLiteral("a.jpg"), 20, 20, qRgb(1, 2, 3));
    const QString fileB = WriteJpeg(QStringLiteral("b.jpg"), 20, 20, qRgb(1, 2, 3));
    const QString fileC = WriteJpeg(QStringLiteral("c.jpg"), 20, 20, qRgb(1, 2, 3));
    const QString a = InsertFilePicture(1, QStringLiteral("a"), fileA);
    const QString b = InsertFilePicture(2, QStringLiteral("b"), fileB);
    const QString c = InsertFilePicture(3, QStringLiteral("c"), fileC);
    ListAll();
    TMainForm &form = Window();
    // The film has no volume: the file of a linked picture goes only after a question of its own.
    ZScriptedPrompter prompter({mrYes});

    struct Case
    {
        const char *Name;
        int Row;
        bool Tick;
        std::function<void(TDlgAskForDeletion &)> Answer;
        // The record and its file are expected separately, since the second case removes the one
        // and keeps the other.
        bool Deleted;
        bool FileGone;
    };
    const Case cases[] = {
        {"Esc with the box ticked", 0, true, [](TDlgAskForDeletion &d) { QTest::keyClick(d.Chk_DeleteFiles, Qt::Key_Escape); },
         false, false},
        {"Löschen without the box", 1, false, [](TDlgAskForDeletion &d) { d.Btn_Ok->click(); }, true, false},
        {"Löschen with the box", 0, true, [](TDlgAskForDeletion &d) { d.Btn_Ok->click(); }, true, true},
    };
    // Both lists have the same order, so the position of a key gives the path of its file.
    const QStringList keys{a, b, c};
    const QStringList files{fileA, fileB, fileC};
    for (const Case &t : cases) {
        SCOPED_TRACE(t.Name);
        // The key is read before the command runs, because after a deletion the same row can hold
        // another picture.
        const QString key = FBrowser->Picture(t.Row)->Ukey();
        const QString file = files[static_cast<int>(keys.indexOf(key))];
        SelectRows({t.Row});
        // The selection has just changed, so the actions are updated before their enabled state is
        // checked.
        form.UpdateActions();
        ASSERT_TRUE(form.Action(actDeleteFromDatabase)->isEnabled());
        // Without this flag the Escape case would also pass if no dialog had opened at all, since
        // nothing is deleted either way.
        bool asked = false;
        WhenShown<TDlgAskForDeletion>([&](TDlgAskForDeletion &dialog) {
            asked = true;
            dialog.Chk_DeleteFiles->setChecked(t.Tick);
            t.Answer(dialog);
        });
        form.Action(actDeleteFromDatabase)->trigger();
        EXPECT_TRUE(asked);
        EXPECT_EQ(Read(key) == nullptr, t.Deleted);
        EXPECT_EQ(ListedKeys().contains(key), !t.Deleted);
        EXPECT_EQ(QFileInfo::exists(file), !t.FileGone);
    }
    EXPECT_EQ(ListedKeys(), QStringList{c});
    // One message for three cases: the separate question about the file came up only for the
    // confirmed deletion with the box ticked. The ASSERT also guards the access to the first
    // message below.
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Text, FormatLangText(8103, {fileA}));
}

TEST_F(FavouriteAndDeleteCommands, TheViewerAddsTheShownPictureAndDeletesItThroughTheSameDialogs)
{
    const QString holiday = AddCaptionedRow(*FDataBase, FFavourites, QStringLiteral("Urlaub"));
    const QString a = InsertFilePicture(1, QStringLiteral("a"), WriteJpeg(QStringLiteral("a.jpg"), 64, 48, qRgb(200, 0, 0)));
    const QString b = InsertFilePicture(2, QStringLiteral("b"), WriteJpeg(QStringLiteral("b.jpg"), 64, 48, qRgb(0, 200, 0)));
    ListAll();
    SelectRows({0});
    std::unique_ptr<TDlgViewPicture> viewer(TDlgViewPicture::Create(nullptr, 0, *FBrowser, Dialogs()));
    viewer->resize(640, 480);
    ASSERT_TRUE(viewer->Action_AddToFavorites->isEnabled());
    ASSERT_TRUE(viewer->Action_DeleteFromDatabase->isEnabled());
    ASSERT_EQ(viewer->CurrentPicture()->Ukey(), a);

    // Applied without choosing a row: the dialog already stands on the only favourite there is.
    WhenShown<TDlgFavoritenAuswaehlen>([](TDlgFavoritenAuswaehlen &dialog) { dialog.Action_Apply->trigger(); });
    viewer->Action_AddToFavorites->trigger();
    EXPECT_EQ(Members(holiday), QStringList{a});

    WhenShown<TDlgAskForDeletion>([](TDlgAskForDeletion &dialog) { dialog.Btn_Ok->click(); });
    viewer->Action_DeleteFromDatabaseExecute();
    EXPECT_FALSE(Read(a));
    EXPECT_EQ(ListedKeys(), QStringList{b});
    // After the deletion the viewer moves on to the remaining picture.
    EXPECT_EQ(viewer->CurrentPicture()->Ukey(), b);
}

TEST_F(FavouriteAndDeleteCommands, TheRoleRightsOnPicturesAndFavouritesEnableTheCommandsInWindowAndViewer)
{
    InsertFilePicture(1, QStringLiteral("a"), QString());
    ListAll();
    SelectRows({0});
    struct Case
    {
        const char *Name;
        bool DeletePictures;
        bool EditFavourites;
    };
    // All four combinations, so that a command following the wrong right, or needing both, fails
    // in at least one of them.
    const Case cases[] = {
        {"neither right", false, false},
        {"deleting pictures only", true, false},
        {"editing favourites only", false, true},
        {"both", true, true},
    };
    ZSession session;
    // The global Session is pointed at a local object for this test. It has to be put back before
    // the function ends, or it would refer to a destroyed session.
    ZSession *previous = Session;
    Session = &session;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The case's delete right is the last flag of entry 1000, its favourites right the third
        // flag of entry 1004. Adding and removing are therefore expected to follow the favourites'
        // right alone, even though they act on selected pictures.
        ZRightsScope rights({{QStringLiteral("1000"), true, true, true, c.DeletePictures},
                             {QStringLiteral("1004"), true, true, c.EditFavourites, false}});
        TMainForm &form = Window();
        // A new window starts without a login, which resets the session to all rights.
        session.AllRights = false;
        form.UpdateActions();
        EXPECT_EQ(form.Action(actDeleteFromDatabase)->isEnabled(), c.DeletePictures);
        EXPECT_EQ(form.Action(actAddToFavorites)->isEnabled(), c.EditFavourites);
        EXPECT_EQ(form.Action(actRemoveFromFavorites)->isEnabled(), c.EditFavourites);
        // Created inside the loop, so that each case gets a viewer set up under its own rights.
        std::unique_ptr<TDlgViewPicture> viewer(TDlgViewPicture::Create(nullptr, 0, *FBrowser, Dialogs()));
        EXPECT_EQ(viewer->Action_DeleteFromDatabase->isEnabled(), c.DeletePictures);
        EXPECT_EQ(viewer->Action_AddToFavorites->isEnabled(), c.EditFavourites);
    }
    Session = previous;
}

// The window and the viewer set up under a role with every right, their commands chosen after a
// login with a role that may only look: every command checks the right again at its start.
TEST_F(FavouriteAndDeleteCommands, AViewOnlyRoleChangesNoPictureThroughCommandsEnabledBefore)
{
    const QString holiday = AddCaptionedRow(*FDataBase, FFavourites, QStringLiteral("Urlaub"));
    const QString a = InsertFilePicture(1, QStringLiteral("a"), WriteJpeg(QStringLiteral("a.jpg"), 64, 48, qRgb(200, 0, 0)));
    ListAll();
    SelectRows({0});
    // Counts the calls of both stubs. It must stay at 0, which shows that a command stops before
    // it asks and not merely before it writes.
    int asked = 0;
    ZPictureDialogs dialogs;
    // Agrees to the deletion, so a command that skipped its check would really remove the picture
    // and be noticed. The removal callback is left unset because no case triggers that command.
    dialogs.AskPictureDeletion = [&asked](bool &deleteFiles) {
        ++asked;
        deleteFiles = false;
        return true;
    };
    dialogs.ExecuteChooseFavourite = [&asked, holiday] {
        ++asked;
        return holiday;
    };
    ZSession session;
    ZSession *previous = Session;
    Session = &session;
    // The window and the viewer are created before the restricted rights apply; this is what
    // leaves their actions enabled for the loop below.
    TMainForm &form = PictureCommandsTest::Window(dialogs);
    std::unique_ptr<TDlgViewPicture> viewer(TDlgViewPicture::Create(nullptr, 0, *FBrowser, dialogs));
    struct Case
    {
        const char *Name;
        QAction *Action;
    };
    const Case cases[] = {
        {"window: delete", form.Action(actDeleteFromDatabase)},
        {"window: add to favourites", form.Action(actAddToFavorites)},
        {"window: grey scale", form.Action(actSwitchGrayscaling)},
        {"viewer: delete", viewer->Action_DeleteFromDatabase},
        {"viewer: add to favourites", viewer->Action_AddToFavorites},
        {"viewer: grey scale", viewer->Action_GrayScale},
    };
    {
        ZRightsScope viewOnly({{QStringLiteral("1000"), true, false, false, false}, {QStringLiteral("1004"), true, false, false, false}});
        session.AllRights = false;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.Name);
            // Still as they were set before the login.
            ASSERT_TRUE(c.Action->isEnabled());
            c.Action->trigger();
            EXPECT_EQ(asked, 0);
            // All effects are checked after every command, not just the one it would have had. The
            // picture must exist before its field is read, hence the ASSERT.
            const std::unique_ptr<ZDataRecord> picture = Read(a);
            ASSERT_NE(picture, nullptr);
            EXPECT_FALSE(picture->FieldByID(ZBild::FieldGrayscale)->AsBoolean());
            EXPECT_TRUE(Members(holiday).isEmpty());
        }
    }
    Session = previous;
}

} // namespace favouriteanddeletecommandstest
