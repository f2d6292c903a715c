/*
 * Runs the picture commands of ZPictureActions and checks what they leave behind in the database,
 * on disk, in the browser's list and in the boxes shown. A test inserts pictures, lists and
 * selects them in the browser, and then calls a command, which works on that selection. The
 * choices a user would make come from the callbacks in ZPictureDialogs and from the answers given
 * to ZScriptedPrompter, which have to be in place before the command runs. The lock tests use two
 * connections to one MariaDB server, where the second holds a row that the command needs. Many
 * checks end by making sure that no transaction stayed open.
 */
#include "window/PictureActions.h"

#include "Language.h"
#include "window/Main.h"
#include "window/PictureFiles.h"
#include "MariaDbTestServer.h"
#include "PictureTestSupport.h"
#include "ScriptedPrompter.h"
#include "browser/ThumbCache.h"
#include "entities/Film.h"
#include "imaging/Bitmap.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

namespace {

// Reads the number stored in the film's own row instead of counting pictures, so a move that
// forgets to update it is noticed. A film that does not exist gives -1, which cannot be mistaken
// for an empty one.
int FilmCount(ZDataBase &database, const QString &filmKey)
{
    std::unique_ptr<ZDataRecord> film = database.GetTable(2)->FindByUkey(filmKey);
    return film ? film->FieldByID(ZFilm::FieldBilder)->AsInteger() : -1;
}

// Brings expected keys into the order that Members returns. The keys are new in each run, so their
// order cannot be written down in a test.
QStringList Sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

// The pictures of a favourite, sorted.
QStringList Members(ZDataBase &database, const QString &favourite)
{
    QStringList keys;
    std::unique_ptr<ZResultSet> rows =
        database.TableByName(QStringLiteral("favbilder"))->SelectWhere(QStringLiteral("favorit = ?"), true, {favourite});
    while (rows->Next())
        keys.append(rows->Current()->Fields().FieldByName(QStringLiteral("bild"))->AsString());
    // Equal keys are not merged, so a picture entered twice in the favourite makes the comparison
    // fail.
    keys.sort();
    return keys;
}

} // namespace

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class PictureActionsTest : public PictureCatalogueTest
{
};

TEST(FreeCopyTarget, SuffixesAddUpOnTheNameOfTheRoundBefore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.jpg"));
    // A name that is still free comes back unchanged.
    EXPECT_EQ(FreeCopyTarget(a), a);
    for (const char *taken : {"a.jpg", "a_1.jpg"}) {
        QFile file(dir.filePath(QString::fromLatin1(taken)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Round one finds a.jpg taken and tries a_1.jpg; round two finds that taken as well and puts
    // its suffix on this name, giving a_1_2.jpg and not a_2.jpg.
    EXPECT_EQ(FreeCopyTarget(a), dir.filePath(QStringLiteral("a_1_2.jpg")));
    QFile bare(dir.filePath(QStringLiteral("noext")));
    ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
    // Without an extension the suffix goes to the very end.
    EXPECT_EQ(FreeCopyTarget(bare.fileName()), dir.filePath(QStringLiteral("noext_1")));
}

TEST_F(PictureActionsTest, SwitchingGreyTwiceGivesTheStartAndADeclinedConfirmationChangesNothing)
{
    const QString gray = InsertFilePicture(1, QStringLiteral("grau"), QString(), [](ZBild &p) {
        p.FieldByID(ZBild::FieldGrayscale)->SetAsBoolean(true);
    });
    const QString colour = InsertFilePicture(2, QStringLiteral("bunt"), QString());
    TDlgBrowser &browser = ListAll();
    browser.SelectAll();
    ZPictureActions actions(browser, {});
    ZScriptedPrompter prompter;

    // The prompter hands out scripted answers, so each run below gets its own one first.
    prompter.AnswerConfirm({mrYes, false, false});
    actions.SwitchPictureDisplay(0);
    // Each picture is turned to the opposite of its own state, not all to one value: the grey one
    // becomes coloured and the coloured one grey in the same run.
    EXPECT_FALSE(Read(gray)->FieldByID(ZBild::FieldGrayscale)->AsBoolean());
    EXPECT_TRUE(Read(colour)->FieldByID(ZBild::FieldGrayscale)->AsBoolean());
    // The listed records show the new state at once.
    EXPECT_TRUE(browser.Picture(1)->FieldByID(ZBild::FieldGrayscale)->AsBoolean());

    prompter.AnswerConfirm({mrNo, false, false});
    actions.SwitchPictureDisplay(0);
    EXPECT_FALSE(Read(gray)->FieldByID(ZBild::FieldGrayscale)->AsBoolean());
    EXPECT_FALSE(FDataBase->InTransaction());

    prompter.AnswerConfirm({mrYes, false, false});
    actions.SwitchPictureDisplay(0);
    EXPECT_TRUE(Read(gray)->FieldByID(ZBild::FieldGrayscale)->AsBoolean());
    EXPECT_FALSE(Read(colour)->FieldByID(ZBild::FieldGrayscale)->AsBoolean());
    // The declined question counts too, so each of the three runs asked exactly once, for both
    // pictures together.
    ASSERT_EQ(prompter.Confirmations().size(), 3);
    EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("PICTURE_SWITCH_GRAYSCALE"));
    EXPECT_TRUE(prompter.Confirmations()[0].WithUpdate);
}

TEST_F(PictureActionsTest, RemovingTheClippingWritesNewStoreFilesAfterTheCommitAndTheBrowserShowsThem)
{
    const QString file = WriteJpeg(QStringLiteral("rot.jpg"), 200, 150, qRgb(255, 0, 0));
    const QString clipped = InsertFilePicture(1, QStringLiteral("ausschnitt"), file, [](ZBild &p) {
        // The clipping covers only part of the 200 by 150 picture, so removing it changes what the
        // preview has to show.
        p.FieldByID(ZBild::FieldWidth)->SetAsInteger(200);
        p.FieldByID(ZBild::FieldHeight)->SetAsInteger(150);
        p.FieldByID(ZBild::FieldClipping)->SetAsRect({11, 11, 60, 60});
    });
    const QString plain = InsertFilePicture(2, QStringLiteral("ganz"), file);
    TDlgBrowser &browser = ListAll();
    browser.SelectAll();
    // The grid has drawn the old, blue thumbnail: it sits in the cache.
    ASSERT_NE(browser.RowThumbnail(0), nullptr);
    ASSERT_TRUE(ThumbnailCache->Contains(clipped));
    const QString clippedPreview = Read(clipped)->GetPreviewFileName();
    const QString plainPreview = Read(plain)->GetPreviewFileName();
    // The file must be missing before the run, or finding it afterwards would not prove that the
    // command wrote it.
    ASSERT_FALSE(QFileInfo::exists(clippedPreview));

    ZPictureActions actions(browser, {});
    ZScriptedPrompter prompter;
    prompter.AnswerConfirm({mrYes, false, false});
    actions.SwitchPictureDisplay(1);

    EXPECT_TRUE(Read(clipped)->FieldByID(ZBild::FieldClipping)->IsNull());
    EXPECT_TRUE(QFileInfo::exists(clippedPreview));
    // Without a clipping there is nothing to write again.
    EXPECT_FALSE(QFileInfo::exists(plainPreview));
    // Read again after the commit: the thumbnail is the original's red, not the cached blue.
    const ZBitmap *thumb = browser.RowThumbnail(0);
    ASSERT_NE(thumb, nullptr);
    const QColor centre = thumb->ToQImage().pixelColor(thumb->Width() / 2, thumb->Height() / 2);
    // Loose limits, because JPEG is lossy and the thumbnail is scaled; red above 200 and blue
    // below 60 still tell the two colours apart.
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.blue(), 60);
    EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("PICTURE_DISPLAY_DETAIL_REMOVE"));
}

TEST_F(PictureActionsTest, DeletingTrashesOnlyOwnFilesNoOtherPictureStillNames)
{
    const QString first = WriteJpeg(QStringLiteral("eins.jpg"), 20, 20, qRgb(1, 2, 3));
    const QString shared = WriteJpeg(QStringLiteral("geteilt.jpg"), 20, 20, qRgb(1, 2, 3));
    // Three cases are deleted together: a file of its own, no file at all, and a file shared with
    // the fourth picture, which stays unselected.
    const QString a = InsertFilePicture(1, QStringLiteral("a"), first);
    const QString b = InsertFilePicture(2, QStringLiteral("b"), QString());
    const QString c = InsertFilePicture(3, QStringLiteral("c"), shared);
    const QString keeper = InsertFilePicture(4, QStringLiteral("d"), shared);
    TDlgBrowser &browser = ListAll();
    SelectRows({0, 1, 2});
    int asked = 0;
    ZPictureDialogs dialogs;
    // The return value says whether to go on, the reference whether the files go too. The counter
    // shows that the question comes once for the run and not once per picture.
    dialogs.AskPictureDeletion = [&asked](bool &deleteFiles) {
        ++asked;
        deleteFiles = true;
        return true;
    };
    ZPictureActions actions(browser, dialogs);
    // The film has no volume: its files are linked, and the trash takes one only when the user
    // says so. The file another picture still names is not asked about.
    ZScriptedPrompter prompter({mrYes});
    actions.DeleteFromDatabase();

    EXPECT_EQ(asked, 1);
    for (const QString &key : {a, b, c})
        EXPECT_FALSE(Read(key)) << key.toStdString();
    EXPECT_TRUE(Read(keeper));
    EXPECT_FALSE(QFileInfo::exists(first));
    // Still the file of the fourth picture.
    EXPECT_TRUE(QFileInfo::exists(shared));
    EXPECT_EQ(ListedKeys(), QStringList{keeper});
    // The database's deleting mark must be gone after the run, or later work would still be taken
    // for part of a deletion.
    EXPECT_FALSE(FDataBase->Deleting());
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Text, FormatLangText(8103, {first}));
}

// A stored name that leads out of the volume folder ("..", or a link inside it) must not bring a
// file of no picture into the trash; a file inside the volume goes without a question, and a
// linked picture's file stays when the user says no.
TEST_F(PictureActionsTest, DeletingWithFilesTouchesOnlyFilesInsideThePicturesVolume)
{
    const QString volumeFolder = FFiles.filePath(QStringLiteral("volume/"));
    const QString outside = WriteJpeg(QStringLiteral("outside/x.jpg"), 10, 10, qRgb(1, 2, 3));
    const QString inside = WriteJpeg(QStringLiteral("volume/drin.jpg"), 10, 10, qRgb(1, 2, 3));
    const QString linkedTarget = WriteJpeg(QStringLiteral("outside/verlinkt.jpg"), 10, 10, qRgb(1, 2, 3));
    // The link lies inside the volume folder but its target outside, so checking the path text
    // alone would take it for a file of the volume.
    ASSERT_TRUE(QFile::link(linkedTarget, volumeFolder + QStringLiteral("link.jpg")));
    const QString linked = WriteJpeg(QStringLiteral("lose.jpg"), 10, 10, qRgb(1, 2, 3));
    std::unique_ptr<ZDataRecord> volume = FDataBase->TableByName(QStringLiteral("volumes"))->CreateRecord();
    volume->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    volume->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Ziel"));
    volume->Fields().FieldByName(QStringLiteral("path"))->SetAsString(volumeFolder);
    volume->InsertRecord();
    std::unique_ptr<ZDataRecord> film = InsertFilm(2);
    // Puts the new film on the volume. The fixture's own film stays without one and serves the
    // linked case.
    film->Fields().FieldByName(QStringLiteral("volume"))->LoadStorageText(volume->Ukey());
    film->SetSaveAnyway(true);
    film->UpdateRecord();
    struct Case
    {
        const char *Name;
        QString Stored; // the file name column
        bool OnVolume;
        QString File;
        bool Gone;
        int Message; // 0: none
    };
    // In the first case volume/ plus ../outside/x.jpg leads to outside/x.jpg. File is the file
    // whose survival is checked, which for the link is its target.
    const QList<Case> cases{
        {"up and out", QStringLiteral("../outside/x.jpg"), true, outside, false, 8102},
        {"link inside", QStringLiteral("link.jpg"), true, linkedTarget, false, 8102},
        {"inside", QStringLiteral("drin.jpg"), true, inside, true, 0},
        {"linked, declined", linked, false, linked, false, 8103},
    };
    int position = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString key = InsertPicture(c.OnVolume ? *film : *FFilm, position++, QString::fromLatin1(c.Name));
        std::unique_ptr<ZBild> picture = Read(key);
        // The name is stored in a second step and the record read again, so that the deletion
        // starts from what the database holds.
        picture->FieldByID(ZBild::FieldFileName)->SetAsString(c.Stored);
        picture->UpdateRecord();
        picture = Read(key);
        // Only 8103 is a question that gets an answer here, and it is no. The cases with 8102 run
        // without a scripted answer.
        ZScriptedPrompter prompter(c.Message == 8103 ? QList<ZModalResult>{mrNo} : QList<ZModalResult>{});
        // The picture's row goes in all four cases; keeping the file does not keep the picture.
        EXPECT_EQ(DeletePicture(*picture, true, nullptr), ZPictureDeletion::Deleted);
        EXPECT_FALSE(Read(key));
        EXPECT_EQ(QFileInfo::exists(c.File), !c.Gone);
        ASSERT_EQ(prompter.Messages().size(), c.Message ? 1 : 0);
        if (c.Message) {
            // Only the text in front of the first placeholder is compared, because the rest
            // depends on the values filled in.
            EXPECT_TRUE(prompter.Messages()[0].Text.startsWith(GetLangText(c.Message).section(QLatin1Char('%'), 0, 0)));
        }
    }
    // The link itself has to stay as well, not just the file it points to.
    EXPECT_TRUE(QFileInfo(volumeFolder + QStringLiteral("link.jpg")).isSymLink());
}

TEST_F(PictureActionsTest, AFailedTrashWarnsAndEndsTheRunWithTheDeletedPictureOffTheList)
{
    // This file is never written, so moving it to the trash fails.
    const QString a = InsertFilePicture(1, QStringLiteral("a"), FFiles.filePath(QStringLiteral("fehlt.jpg")));
    const QString b = InsertFilePicture(2, QStringLiteral("b"), WriteJpeg(QStringLiteral("b.jpg"), 20, 20, qRgb(0, 0, 0)));
    TDlgBrowser &browser = ListAll();
    browser.SelectAll();
    ZPictureDialogs dialogs;
    dialogs.AskPictureDeletion = [](bool &deleteFiles) {
        deleteFiles = true;
        return true;
    };
    ZPictureActions actions(browser, dialogs);
    // Cancel at the warning ends the run. The first picture is already deleted by then, and the
    // second, though selected, is not touched.
    ZScriptedPrompter prompter({mrCancel});
    actions.DeleteFromDatabase();

    EXPECT_FALSE(Read(a));
    EXPECT_TRUE(Read(b));
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(711));
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Warning);
    // The list has to follow the database even when the run ends early, or the browser would go on
    // showing a picture that no longer exists.
    EXPECT_EQ(ListedKeys(), QStringList{b});
    EXPECT_FALSE(FDataBase->Deleting());

    // Declined at the question: nothing happens.
    dialogs.AskPictureDeletion = [](bool &) { return false; };
    ZPictureActions declined(browser, dialogs);
    browser.SelectAll();
    declined.DeleteFromDatabase();
    EXPECT_TRUE(Read(b));
}

TEST_F(PictureActionsTest, MovedPicturesChangeFilmAndStayListedUnlessTheSettingRemovesThem)
{
    std::unique_ptr<ZDataRecord> target = InsertFilm(2);
    const QString a = InsertFilePicture(1, QStringLiteral("a"), QString());
    const QString b = InsertFilePicture(2, QStringLiteral("b"), QString());
    TDlgBrowser &browser = ListAll();
    ZPictureDialogs dialogs;
    int minimum = -1;
    QString chosen;
    // Captures by reference, so the test can change the chosen film between two calls of the same
    // actions object and read which minimum was asked for.
    dialogs.ExecuteChooseFilm = [&](int minimumFree) {
        minimum = minimumFree;
        return chosen;
    };
    ZPictureActions actions(browser, dialogs);
    ZScriptedPrompter prompter;

    SelectRows({0});
    // An empty key stands for a cancelled dialog: the picture keeps its film. The minimum of 1
    // matches the one selected picture.
    actions.AssignToAnotherFilm(); // nothing chosen
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(Read(a)->FieldByID(ZBild::FieldFilm)->AsString(), FFilm->Ukey());

    chosen = target->Ukey();
    Config->SetRemoveAtDragDrop(false);
    SelectRows({0});
    actions.AssignToAnotherFilm();
    EXPECT_EQ(Read(a)->FieldByID(ZBild::FieldFilm)->AsString(), target->Ukey());
    EXPECT_EQ(ListedKeys(), (QStringList{a, b}));

    Config->SetRemoveAtDragDrop(true);
    SelectRows({1});
    actions.AssignToAnotherFilm();
    EXPECT_EQ(Read(b)->FieldByID(ZBild::FieldFilm)->AsString(), target->Ukey());
    // Only the picture moved while the setting was on leaves the list. The first one moved earlier
    // with the setting off and is still there.
    EXPECT_EQ(ListedKeys(), QStringList{a});
    // Both moves count, whether or not the picture stayed listed.
    EXPECT_EQ(FilmCount(*FDataBase, target->Ukey()), 2);
    EXPECT_FALSE(FDataBase->InTransaction());
}

TEST_F(PictureActionsTest, CopiesTakeFreeNamesPlaceholdersAndStopAtAWriteError)
{
    const QString one = WriteJpeg(QStringLiteral("x/a.jpg"), 30, 20, qRgb(10, 200, 10));
    const QString two = WriteJpeg(QStringLiteral("y/a.jpg"), 30, 20, qRgb(10, 200, 10));
    const QString three = WriteJpeg(QStringLiteral("z/a.jpg"), 30, 20, qRgb(10, 200, 10));
    // Three files with the same name from three folders, so the copies have to avoid each other in
    // the target folder: a.jpg, then a_1.jpg, then a_1_2.jpg.
    InsertFilePicture(1, QStringLiteral("1"), one);
    InsertFilePicture(2, QStringLiteral("2"), two);
    InsertFilePicture(3, QStringLiteral("3"), three);
    // Stored in the store under its key, but its copy is named after the imported file.
    InsertFilePicture(4, QStringLiteral("4"), QString(), [this](ZBild &p) {
        // Neither the folders nor the ending of this name may reach the copy: it has to land in
        // the target folder as urlaub.jpg.
        p.FieldByID(ZBild::FieldOrgNam)->SetAsString(QStringLiteral("../../urlaub.tif"));
        const QString pix = p.GetPixFileName();
        // QFile::copy creates no folders, so the one in the store is made first. The source
        // x/a.jpg was written at the start of the test.
        QDir().mkpath(QFileInfo(pix).absolutePath());
        QFile::copy(FFiles.filePath(QStringLiteral("x/a.jpg")), pix);
    });
    // No file anywhere: the placeholder as a bitmap.
    InsertFilePicture(5, QStringLiteral("5"), FFiles.filePath(QStringLiteral("weg.jpg")));
    TDlgBrowser &browser = ListAll();
    browser.SelectAll();
    const QString target = FFiles.filePath(QStringLiteral("ziel"));
    ASSERT_TRUE(QDir().mkpath(target));
    ZPictureActions actions(browser, {});
    {
        // Lives in a block of its own, so that the message count of the second run starts from
        // zero.
        ZScriptedPrompter prompter;
        prompter.AnswerBrowse(target);
        actions.CopyFilesTo();
        EXPECT_TRUE(prompter.Messages().isEmpty());
    }
    QDir folder(target);
    // The exact list also shows that nothing else was written, for instance no second copy under
    // another name.
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
              (QStringList{"a.jpg", "a_1.jpg", "a_1_2.jpg", "urlaub.jpg", "weg.bmp"}));
    QFile copy(folder.filePath(QStringLiteral("a_1.jpg")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    QFile source(two);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Equal bytes mean that the file was copied as it is and not decoded and saved again, which
    // would cost quality.
    EXPECT_EQ(copy.readAll(), source.readAll());
    // The folder is remembered with a slash at the end, even though it was chosen without one.
    EXPECT_EQ(Config->GetCopyToDirectory(), target + QLatin1Char('/'));

    // A folder that is gone by the time the copies are written: one error, then the run stops.
    ZScriptedPrompter prompter;
    prompter.AnswerBrowse(FFiles.filePath(QStringLiteral("nicht-da")));
    actions.CopyFilesTo();
    // Five pictures are selected, so a single message means that the run stopped at the first
    // failure; the text names the first picture's copy.
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
    EXPECT_TRUE(prompter.Messages()[0].Text.contains(QStringLiteral("nicht-da/a.jpg")));
}

TEST_F(PictureActionsTest, EditorsGetThePictureFileAsOneArgument)
{
    // Quotes and spaces would break the name apart if it went through a command line. Passed as a
    // list entry it has to arrive whole.
    const QString file = WriteJpeg(QStringLiteral("mit \"Leer\" zeichen.jpg"), 20, 20, qRgb(0, 0, 0));
    InsertFilePicture(1, QStringLiteral("a"), file);
    TDlgBrowser &browser = ListAll();
    SelectRows({0});
    Config->SetExtPixProc(2, QStringLiteral("/usr/bin/gimp"));
    QString program;
    QStringList arguments;
    ZPictureDialogs dialogs;
    // Records the call and reports success, so no program is started by the test.
    dialogs.StartProgram = [&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return true;
    };
    QString opened;
    dialogs.OpenWithAssociatedProgram = [&](const QString &f) {
        opened = f;
        return true;
    };
    ZPictureActions actions(browser, dialogs);
    actions.OpenInEditor(1); // no first editor configured
    EXPECT_TRUE(program.isEmpty());
    // The number picks the configured editor: only the second is set, so the call with 1 above
    // started nothing.
    actions.OpenInEditor(2);
    EXPECT_EQ(program, QStringLiteral("/usr/bin/gimp"));
    EXPECT_EQ(arguments, QStringList{file});
    actions.OpenExternal();
    EXPECT_EQ(opened, file);
}

TEST_F(PictureActionsTest, CommandsWithoutTheirDialogsStayDisabled)
{
    InsertFilePicture(1, QStringLiteral("a"), QString());
    TDlgBrowser &browser = ListAll();
    SelectRows({0});
    TMainForm form;
    // The form gets the browser's state through this function, and the selection in it is what
    // lets the commands be enabled at all.
    form.SetBrowserStateSource([&browser] { return browser.BrowserState(); });
    const ZAppAction needDialogs[] = {actImageProperties, actDeleteFromDatabase, actAssignToAnotherFilm,
                                      actAddToFavorites, actAssignPersons, actViewInMap};
    // These commands need no callback, so a selected picture is enough for them.
    const ZAppAction own[] = {actSwitchGrayscaling, actRemoveClipping, actCopyFilesTo, actRemoveFromList,
                              actViewFullscreen, actViewSlideShow};

    InstallPictureActions(form, browser, {});
    // Installing alone is not relied on to change the enabled state; UpdateActions works it out
    // again and is called after both installations that are checked.
    form.UpdateActions();
    for (ZAppAction command : needDialogs)
        EXPECT_FALSE(form.Action(command)->isEnabled()) << AppActionName(command).toStdString();
    for (ZAppAction command : own)
        EXPECT_TRUE(form.Action(command)->isEnabled()) << AppActionName(command).toStdString();

    ZPictureDialogs dialogs;
    // The callbacks do nothing useful. That they are set is what enables their commands.
    dialogs.ExecutePictureProperties = [](const QStringList &) { return true; };
    dialogs.AskPictureDeletion = [](bool &) { return false; };
    dialogs.ExecuteChooseFilm = [](int) { return QString(); };
    dialogs.ExecuteChooseFavourite = [] { return QString(); };
    dialogs.EditAssignments = [](int, const QStringList &) {};
    dialogs.ExecuteViewMap = [](const ZPictureList &) {};
    InstallPictureActions(form, browser, dialogs);
    form.UpdateActions();
    for (ZAppAction command : needDialogs)
        EXPECT_TRUE(form.Action(command)->isEnabled()) << AppActionName(command).toStdString();
    InstallPictureActions(form, browser, {});
}

TEST_F(PictureActionsTest, FavouritesTakeEachPictureOnceAndGiveItBackAsOneTransaction)
{
    const int favourites = FDataBase->TableByName(QStringLiteral("favoriten"))->RegistryIndex();
    const QString holiday = AddCaptionedRow(*FDataBase, favourites, QStringLiteral("Urlaub"));
    const QString family = AddCaptionedRow(*FDataBase, favourites, QStringLiteral("Familie"));
    const QString a = InsertFilePicture(1, QStringLiteral("a"), QString());
    const QString b = InsertFilePicture(2, QStringLiteral("b"), QString());
    const QString c = InsertFilePicture(3, QStringLiteral("c"), QString());
    TDlgBrowser &browser = ListAll();
    QString chosen;
    QStringList asked;
    bool failAsking = false;
    ZPictureDialogs dialogs;
    dialogs.ExecuteChooseFavourite = [&chosen] { return chosen; };
    // Stands for the dialog shown when a picture is in several favourites. It changes nothing
    // itself, and can throw to imitate a connection lost in the middle of a run.
    dialogs.ExecuteRemoveFromFavourites = [&](ZBild &picture) {
        asked.append(picture.Ukey());
        if (failAsking)
            throw EDatabaseError(QStringLiteral("connection lost"));
    };
    ZPictureActions actions(browser, dialogs);
    ZScriptedPrompter prompter;
    // One complete run: sets the answer, selects the rows, adds, and checks that the transaction
    // is closed. The rows are positions in the current list, which shifts once pictures leave it.
    auto add = [&](const QString &favourite, std::initializer_list<int> rows) {
        chosen = favourite;
        SelectRows(rows);
        actions.AddToCollection(favourites, dialogs.ExecuteChooseFavourite);
        EXPECT_FALSE(FDataBase->InTransaction());
    };

    add(QString(), {0});          // nothing chosen
    // A key without a row must be noticed before anything is added, or the favourite's members
    // would belong to nothing.
    add(NewRecordKey(), {0});     // chosen, but deleted meanwhile
    EXPECT_TRUE(Members(*FDataBase, holiday).isEmpty());

    Config->SetRemoveAtDragDrop(false);
    add(holiday, {0, 1});
    EXPECT_EQ(Members(*FDataBase, holiday), Sorted({a, b}));
    EXPECT_EQ(ListedKeys(), (QStringList{a, b, c}));
    // With the setting on, what was added leaves the list; a member already stays.
    Config->SetRemoveAtDragDrop(true);
    // Rows 0 and 2 are a and c. The first is a member already, so only c is entered, and only c
    // leaves the list.
    add(holiday, {0, 2});
    EXPECT_EQ(Members(*FDataBase, holiday), Sorted({a, b, c}));
    EXPECT_EQ(ListedKeys(), (QStringList{a, b}));
    Config->SetRemoveAtDragDrop(false);
    // Puts b into a second favourite, which the removal below depends on.
    add(family, {1});
    EXPECT_EQ(Members(*FDataBase, family), QStringList{b});

    // In one favourite: gone without a question. In two: the user is asked. Both stay listed.
    SelectRows({0});
    actions.RemoveFromFavorites();
    // a was only in the holiday favourite, so there is nothing to choose and the callback is not
    // called.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(Members(*FDataBase, holiday), Sorted({b, c}));
    SelectRows({1});
    actions.RemoveFromFavorites();
    // b is in two favourites, so the callback decides. Here it removes nothing, and b stays in
    // both.
    EXPECT_EQ(asked, QStringList{b});
    EXPECT_EQ(ListedKeys(), (QStringList{a, b}));
    EXPECT_FALSE(FDataBase->InTransaction());

    // An error at the second picture takes back the first one's removal too.
    add(holiday, {0});
    failAsking = true;
    SelectRows({0, 1});
    // a is removed without a question, then the callback throws for b. The error reaches the
    // caller, and the rollback has to bring a back, as the member check shows.
    EXPECT_THROW(actions.RemoveFromFavorites(), EDatabaseError);
    EXPECT_FALSE(FDataBase->InTransaction());
    EXPECT_EQ(Members(*FDataBase, holiday), Sorted({a, b, c}));
    EXPECT_EQ(Members(*FDataBase, family), QStringList{b});
}

TEST_F(PictureActionsTest, MapsAndDistancesNeedMapsAndCoordinates)
{
    // Builds a callback that sets both coordinates before the picture is inserted. It keeps only
    // the pointers, which is enough because they point to string literals.
    auto place = [](const char *latitude, const char *longitude) {
        return [=](ZBild &p) {
            p.FieldByID(ZBild::FieldLatitude)->LoadStorageText(QString::fromLatin1(latitude));
            p.FieldByID(ZBild::FieldLongitude)->LoadStorageText(QString::fromLatin1(longitude));
        };
    };
    InsertFilePicture(1, QStringLiteral("a"), QString(), place("137:22:1250:N", "188:32:0000:E"));
    InsertFilePicture(2, QStringLiteral("b"), QString());
    TDlgBrowser &browser = ListAll();
    browser.SelectAll();
    // Stays -1 as long as neither dialog is opened, so it differs from a dialog opened with an
    // empty list.
    int shown = -1;
    ZPictureDialogs dialogs;
    dialogs.ExecuteViewMap = [&shown](const ZPictureList &pictures) { shown = int(pictures.size()); };
    dialogs.ExecuteDistanceTable = [&shown](const ZPictureList &pictures) { shown = int(pictures.size()); };
    ZPictureActions actions(browser, dialogs);
    ZScriptedPrompter prompter;

    // The catalogue has no map yet, and just one of the two pictures has coordinates. Both
    // commands answer with a message of their own and open nothing.
    actions.ViewInMap();
    actions.MeasureDistances();
    EXPECT_EQ(prompter.Texts(), (QStringList{GetLangText(604), GetLangText(587)}));
    EXPECT_EQ(shown, -1);

    AddCaptionedRow(*FDataBase, FDataBase->TableByName(QStringLiteral("landkarten"))->RegistryIndex(),
                    QStringLiteral("Karte"));
    actions.ViewInMap();
    // Both pictures are selected, but only the one with coordinates is handed to the map.
    EXPECT_EQ(shown, 1) << prompter.Texts().join(QLatin1Char('|')).toStdString();
}

// Row locks exist only on a server: another session holds one picture.
class PictureActionsLockTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Without a server nothing is set up here and FMine stays null, so each test has to begin
        // with ORVENA_REQUIRE_MARIADB before it uses any of this.
        if (!MariaDbTestParams())
            return;
        ASSERT_TRUE(FServer.Ok()) << FServer.Error().toStdString();
        FMine = OpenMariaDbCatalogue(FServer);
        ASSERT_NE(FMine, nullptr);
        FOther.AttachBackend(OpenMySqlDatabase(FServer.Params()), false);
        // The global pointer is set before LoadCustomising, which works with the current database.
        // FMine keeps the ownership.
        DataBase = FMine.get();
        Config = new TPrgConfig();
        LoadCustomising();
        const int films = FMine->TableByName(QStringLiteral("filme"))->RegistryIndex();
        const int pictures = FMine->TableByName(QStringLiteral("bilder"))->RegistryIndex();
        FFilm = AddCaptionedRow(*FMine, films, QStringLiteral("Film"));
        FTarget = AddCaptionedRow(*FMine, films, QStringLiteral("Ziel"));
        for (int i = 1; i <= 3; ++i)
            FKeys.append(AddCaptionedRow(*FMine, pictures, QStringLiteral("Bild %1").arg(i), [&](ZDataRecord &r) {
                r.FieldByID(ZBild::FieldFilm)->LoadStorageText(FFilm);
                r.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(i);
            }));
        FBrowser.BeginFill();
        for (const QString &key : FKeys) {
            std::unique_ptr<ZDataRecord> record = FMine->GetTable(pictures)->FindByUkey(key);
            // The ownership moves from the general record pointer to a picture pointer and on to
            // the browser.
            FBrowser.AppendPicture(std::unique_ptr<ZBild>(dynamic_cast<ZBild *>(record.release())));
        }
        FBrowser.EndFill();
        FBrowser.SelectAll();
        FOther.BeginTransaction();
        // The middle picture is locked, so the tests can tell what happened to the one before it
        // and the one after it. The lock lasts until FOther ends its transaction.
        ASSERT_TRUE(FOther.LockRows(*FOther.GetTable(pictures), QStringLiteral("ukey = ?"), {FKeys[1]}));
    }

    void TearDown() override
    {
        // Ends the transaction, and with it the row locks, while the server is still there. If
        // SetUp stopped early, no transaction is open and there is nothing to do.
        if (FOther.InTransaction())
            FOther.RollbackTransaction();
        DataBase = nullptr;
        LoadCustomising(); // frees it without a database
        delete Config;
        Config = nullptr;
        ShellTest::TearDown();
    }

    // Reads from the database and not from the browser's copy, so the checks see what was really
    // stored. A deleted picture gives null.
    std::unique_ptr<ZBild> Read(const QString &key)
    {
        std::unique_ptr<ZDataRecord> record = FMine->TableByName(QStringLiteral("bilder"))->FindByUkey(key);
        return std::unique_ptr<ZBild>(dynamic_cast<ZBild *>(record.release()));
    }

    // Members are destroyed in reverse order: the browser with its records goes first, then the
    // connections, and last the server that they talk to.
    ZMariaDbTestDatabase FServer;
    std::unique_ptr<ZDataBase> FMine;
    ZDataBase FOther;
    QString FFilm, FTarget;
    QStringList FKeys;
    TDlgBrowser FBrowser;
};

TEST_F(PictureActionsLockTest, DisplaySwitchesAskOnceAndSkipTheLockedPicture)
{
    ORVENA_REQUIRE_MARIADB();
    ZPictureActions actions(FBrowser, {});
    {
        // No at the message about the locked picture ends the command before the confirmation is
        // reached, so the unlocked pictures stay unchanged too.
        ZScriptedPrompter prompter({mrNo});
        actions.SwitchPictureDisplay(0);
        EXPECT_TRUE(prompter.Confirmations().isEmpty());
    }
    for (const QString &key : FKeys)
        EXPECT_FALSE(Read(key)->FieldByID(ZBild::FieldGrayscale)->AsBoolean());
    EXPECT_FALSE(FMine->InTransaction());

    // Yes goes on without the locked picture; the confirmation for the rest follows and needs its
    // own answer.
    ZScriptedPrompter prompter({mrYes});
    prompter.AnswerConfirm({mrYes, false, false});
    actions.SwitchPictureDisplay(0);
    EXPECT_EQ(prompter.Messages().size(), 1); // text 369, once
    EXPECT_TRUE(Read(FKeys[0])->FieldByID(ZBild::FieldGrayscale)->AsBoolean());
    EXPECT_FALSE(Read(FKeys[1])->FieldByID(ZBild::FieldGrayscale)->AsBoolean());
    EXPECT_TRUE(Read(FKeys[2])->FieldByID(ZBild::FieldGrayscale)->AsBoolean());
}

TEST_F(PictureActionsLockTest, ALockedPictureEndsTheDeletionAndTheMoveWithoutChange)
{
    ORVENA_REQUIRE_MARIADB();
    ZPictureDialogs dialogs;
    dialogs.AskPictureDeletion = [](bool &deleteFiles) {
        deleteFiles = false;
        return true;
    };
    dialogs.ExecuteChooseFilm = [this](int) { return FTarget; };
    ZPictureActions actions(FBrowser, dialogs);
    ZScriptedPrompter prompter;

    // The move is all or nothing: the first picture is not locked, yet it keeps its film as well.
    actions.AssignToAnotherFilm();
    EXPECT_EQ(prompter.RecordLockedBoxes().size(), 1);
    for (const QString &key : FKeys)
        EXPECT_EQ(Read(key)->FieldByID(ZBild::FieldFilm)->AsString(), FFilm);
    EXPECT_FALSE(FMine->InTransaction());

    FBrowser.SelectAll();
    // The deletion, unlike the move, goes picture by picture: the first is gone for good when the
    // second turns out to be locked, and the run ends there.
    actions.DeleteFromDatabase();
    EXPECT_EQ(prompter.RecordLockedBoxes().size(), 2);
    // Deleted before the locked one, kept from it on.
    EXPECT_FALSE(Read(FKeys[0]));
    EXPECT_TRUE(Read(FKeys[1]));
    EXPECT_TRUE(Read(FKeys[2]));
    // The list has lost the deleted picture although the run did not finish.
    EXPECT_EQ(FBrowser.PictureCount(), 2);
    EXPECT_FALSE(FMine->Deleting());
}

TEST_F(PictureActionsLockTest, AFavouriteAnotherSessionHoldsTakesNoPicture)
{
    ORVENA_REQUIRE_MARIADB();
    const int favourites = FMine->TableByName(QStringLiteral("favoriten"))->RegistryIndex();
    const QString favourite = AddCaptionedRow(*FMine, favourites, QStringLiteral("Urlaub"));
    // A transaction begun after the insert: the one of SetUp reads from before it.
    FOther.RollbackTransaction();
    FOther.BeginTransaction();
    ASSERT_TRUE(FOther.LockRows(*FOther.GetTable(favourites), QStringLiteral("ukey = ?"), {favourite}));
    ZPictureDialogs dialogs;
    dialogs.ExecuteChooseFavourite = [&favourite] { return favourite; };
    ZPictureActions actions(FBrowser, dialogs);
    ZScriptedPrompter prompter;

    // Here the lock is on the favourite's row and not on a picture, so the command stops before it
    // enters any member.
    actions.AddToCollection(favourites, dialogs.ExecuteChooseFavourite);
    EXPECT_EQ(prompter.RecordLockedBoxes().size(), 1);
    EXPECT_TRUE(Members(*FMine, favourite).isEmpty());
    EXPECT_FALSE(FMine->InTransaction());

    // Once the other session lets the favourite go, the pictures go in: a lock on a picture
    // does not keep it out.
    FOther.RollbackTransaction();
    FOther.BeginTransaction();
    const int pictures = FMine->TableByName(QStringLiteral("bilder"))->RegistryIndex();
    ASSERT_TRUE(FOther.LockRows(*FOther.GetTable(pictures), QStringLiteral("ukey = ?"), {FKeys[1]}));
    FBrowser.SelectAll();
    actions.AddToCollection(favourites, dialogs.ExecuteChooseFavourite);
    EXPECT_EQ(Members(*FMine, favourite), Sorted(FKeys));
    // The count is still the one from the first attempt: the second run showed no further box,
    // although a picture was locked.
    EXPECT_EQ(prompter.RecordLockedBoxes().size(), 1);
}

TEST_F(PictureActionsTest, ReloadingTakesTheChosenFileIntoTheStoreOrAsTheNewExternalFile)
{
    const QString stored = InsertFilePicture(1, QStringLiteral("gespeichert"), QString());
    const QString external = InsertFilePicture(2, QStringLiteral("extern"), WriteJpeg(QStringLiteral("alt.jpg"), 20, 20, qRgb(0, 0, 0)));
    const QString replacement = WriteJpeg(QStringLiteral("neu/neu.jpg"), 64, 48, qRgb(250, 250, 0));
    TDlgBrowser &browser = ListAll();
    QStringList imported;
    int opened = 0;
    QStringList chosen;
    ZPictureDialogs dialogs;
    // Notes the key and file of each import, so the test sees which picture was given which file,
    // and how often.
    dialogs.ImportPictureData = [&imported](ZBild &picture, const QString &file) { imported.append(picture.Ukey() + file); };
    dialogs.ExecuteOpenPictures = [&](ZVolume *volume, const QString &) {
        // The fixture's film has no volume, so the dialog must be opened without one.
        EXPECT_EQ(volume, nullptr);
        ++opened;
        return chosen;
    };
    ZPictureActions actions(browser, dialogs);

    SelectRows({0});
    {
        ZScriptedPrompter prompter;
        // An empty answer is a cancelled dialog. No import may happen, and no transaction may stay
        // open behind it.
        prompter.AnswerBrowse(QString()); // cancelled
        actions.ReloadInternalImage();
    }
    EXPECT_TRUE(imported.isEmpty());
    EXPECT_FALSE(FDataBase->InTransaction());
    {
        ZScriptedPrompter prompter;
        prompter.AnswerBrowse(replacement);
        actions.ReloadInternalImage();
    }
    std::unique_ptr<ZBild> copy = Read(stored);
    EXPECT_EQ(copy->FieldByID(ZBild::FieldWidth)->AsInteger(), 64);
    // The picture's data now lies in the store, so the file name column stays empty; a name in it
    // would make the picture an external one.
    EXPECT_TRUE(copy->FieldByID(ZBild::FieldFileName)->AsString().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(copy->GetPixFileName()));
    // The import is given the chosen file and not the copy in the store.
    EXPECT_EQ(imported, QStringList{stored + replacement});
    EXPECT_EQ(Config->GetPixOpenDirectory(), QFileInfo(replacement).absolutePath() + QLatin1Char('/'));

    SelectRows({1});
    // The list of chosen files is still empty: the dialog was opened, but the picture keeps its
    // old file.
    actions.ReloadExternalImage(); // nothing chosen
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(Read(external)->FieldByID(ZBild::FieldFileName)->AsString().endsWith(QStringLiteral("alt.jpg")));
    EXPECT_FALSE(FDataBase->InTransaction());
    chosen = QStringList{replacement};
    actions.ReloadExternalImage();
    std::unique_ptr<ZBild> moved = Read(external);
    // An external picture points to the chosen file itself, wherever it lies. The height of 48
    // shows that the size was read from the new file, as the old one is 20 high.
    EXPECT_EQ(moved->GetFullFileName(), replacement);
    EXPECT_EQ(moved->FieldByID(ZBild::FieldHeight)->AsInteger(), 48);
    // One import for each of the two completed reloads; the cancelled ones added none.
    EXPECT_EQ(imported.size(), 2);
    EXPECT_FALSE(FDataBase->InTransaction());
}
