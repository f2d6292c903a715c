// The favourite choice, the removal of a picture from its favourites and the deletion question,
// on a real catalogue with the shipped texts.
#include "PropertyDialogTestSupport.h"

#include "tools/AskForDeletion.h"
#include "DialogTestSupport.h"
#include "tools/FavoritenDialogs.h"
#include "FormTexts.h"
#include "Language.h"
#include "OrvenaListView.h"
#include "entities/Bild.h"
#include "entities/Favoriten.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using columndata::tBilder;
using columndata::tFavbilder;
using columndata::tFavoriten;
using columndata::tFilme;

namespace favouritedialogstest {

// Fixture for three dialogs around favourites: the choice, the removal of a picture and the
// deletion question. Helpers write favourites, films, pictures and memberships straight into the
// catalogue. The tests then register a callback with WhenShown, call the function that runs the
// dialog, and compare its result with the tables. When a step opens a property dialog on top, a
// ZDialogScript answers it.
class FavouriteDialogs : public PropertyDialogTest
{
protected:
    QString AddFavourite(const QString &caption) { return AddCaptionedRow(*FDb, tFavoriten, caption); }

    // A picture at the position of a film of the number.
    std::unique_ptr<ZBild> AddPicture(int filmNumber, int position)
    {
        // The film comes first because the picture refers to it. Every call makes a film of its
        // own, so two pictures never share one here.
        const QString film = AddCaptionedRow(*FDb, tFilme, QStringLiteral("Film %1").arg(filmNumber), [&](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(filmNumber);
        });
        std::unique_ptr<ZDataRecord> filmRecord = FDb->GetTable(tFilme)->FindByUkey(film);
        const QString key = AddCaptionedRow(*FDb, tBilder, QStringLiteral("Bild"), [&](ZDataRecord &r) {
            r.FieldByID(ZBild::FieldFilm)->SetAsDataRecord(filmRecord.get());
            r.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(position);
        });
        // Reading the picture back gives it as the general record type; release() passes the
        // ownership on to the pointer of the picture type.
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(tBilder)->FindByUkey(key);
        return std::unique_ptr<ZBild>(dynamic_cast<ZBild *>(record.release()));
    }

    // Joins a picture to a favourite through the favourite's own AddPicture instead of writing the
    // link row by hand. The cast to a reference throws if the record is of another type.
    void AddMember(const QString &favourite, const QString &picture)
    {
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(tFavoriten)->FindByUkey(favourite);
        ASSERT_TRUE(dynamic_cast<ZFavorit &>(*record).AddPicture(picture));
    }

    // The captions of the favourites that hold the picture, sorted.
    QStringList FavouritesOf(const QString &picture)
    {
        // One caption for each link row, so a picture linked twice to the same favourite would
        // appear twice. The plain sort puts capitals before small letters: "Familie", "Urlaub",
        // "berge".
        QStringList captions;
        const std::unique_ptr<ZResultSet> rows =
            FDb->GetTable(tFavbilder)->SelectWhere(QStringLiteral("bild = ?"), true, {picture});
        while (rows->Next())
            captions.append(Column(tFavoriten, rows->Current()->FieldByID(ZFavoritenBilder::FieldFavorit)->AsString(),
                                   QStringLiteral("caption")));
        captions.sort();
        return captions;
    }

    // An empty string stands for no selection, so the tests can compare without checking for null.
    static QString SelectedCaption(TDlgFavoritenAuswaehlen &dialog)
    {
        const ZFavorit *favourite = dialog.SelectedFavourite();
        return favourite ? favourite->FieldByID(FieldIdCaption)->AsString() : QString();
    }

    // The new favourite's property dialog, named and saved once it shows.
    static void CreateInDialog(TDlgFavoritenAuswaehlen &dialog, const QString &caption, bool &saved)
    {
        // The script must be in place before Action_Neu is triggered, as the property dialog runs
        // inside that call. saved keeps the caller's value when the script never fires.
        ZDialogScript script([&](TDlgEigenschaften &properties) {
            properties.Edit_Bezeichnung->setText(caption);
            saved = properties.Action_OkayExecute();
        });
        dialog.Action_Neu->trigger();
        EXPECT_TRUE(script.Fired()) << "no property dialog for the new favourite";
    }
};

TEST_F(FavouriteDialogs, TheChoiceListsAllSortedAndANewFavouriteJoinsWithTheFirstSelected)
{
    struct Case
    {
        const char *Name;
        QStringList Existing;
        QString Created;
        QStringList Listed; // after the new one joined
        QString Selected;
    };
    const Case cases[] = {
        {"no favourites yet", {}, QStringLiteral("Zoo"), {QStringLiteral("Zoo")}, QStringLiteral("Zoo")},
        // The first in order, not the new one; case does not count.
        {"the new one sorts last",
         {QStringLiteral("Urlaub"), QStringLiteral("berge")},
         QStringLiteral("Zoo"),
         {QStringLiteral("berge"), QStringLiteral("Urlaub"), QStringLiteral("Zoo")},
         QStringLiteral("berge")},
        {"the new one sorts first",
         {QStringLiteral("Urlaub")},
         QStringLiteral("Alpen"),
         {QStringLiteral("Alpen"), QStringLiteral("Urlaub")},
         QStringLiteral("Alpen")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from its own favourites only; the ones left by the case before would
        // change the order and the counts.
        FDb->GetTable(tFavoriten)->DeleteAll();
        for (const QString &caption : c.Existing)
            AddFavourite(caption);
        // Catches messages during the case. None is expected, so a refused save would show its
        // text in the failure output.
        ZScriptedPrompter prompter;
        bool shown = false;
        bool saved = false;
        QString created;
        WhenShown<TDlgFavoritenAuswaehlen>([&](TDlgFavoritenAuswaehlen &dialog) {
            shown = true;
            EXPECT_EQ(dialog.FavouriteCount(), c.Existing.size());
            // With no favourites there is nothing to choose, and the apply action is disabled from
            // the start.
            EXPECT_EQ(dialog.Action_Apply->isEnabled(), !c.Existing.isEmpty());
            CreateInDialog(dialog, c.Created, saved);
            EXPECT_EQ(dialog.ListedCaptions(), c.Listed);
            // After a new favourite joins, the first row is selected, whichever it is: with
            // "berge" and "Urlaub" in place, creating "Zoo" selects "berge".
            EXPECT_EQ(SelectedCaption(dialog), c.Selected);
            // For the case that began empty, this shows that the new favourite enables the action.
            EXPECT_TRUE(dialog.Action_Apply->isEnabled());
            dialog.Action_Apply->trigger();
        });
        QString chosen = QStringLiteral("alt");
        ExecuteChooseFavourites(chosen);
        // The expectations in the callback count only if the dialog appeared, so the test stops
        // here when it did not.
        ASSERT_TRUE(shown);
        EXPECT_TRUE(saved);
        EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join(QLatin1Char('|')).toStdString();
        // Applying without touching the selection gives the key of the first row, which is not
        // necessarily the new favourite.
        EXPECT_EQ(Column(tFavoriten, chosen, QStringLiteral("caption")), c.Selected);
        EXPECT_EQ(Rows(tFavoriten), c.Existing.size() + 1);
    }
}

TEST_F(FavouriteDialogs, TheChoiceGivesTheSelectedKeyAndNothingAfterCancel)
{
    // Created in reverse order on purpose: sorted, "Familie" is the first row and "Urlaub" the
    // second. The cases that choose "Urlaub" therefore cannot pass on the default selection.
    const QString holiday = AddFavourite(QStringLiteral("Urlaub"));
    const QString family = AddFavourite(QStringLiteral("Familie"));
    struct Case
    {
        const char *Name;
        std::function<void(TDlgFavoritenAuswaehlen &)> Act;
        QString Expected;
    };
    // Turns a key into the index of its row, assuming that Favourite(row) and the model count rows
    // alike. A key that is not listed gives an invalid index.
    auto rowOf = [](TDlgFavoritenAuswaehlen &dialog, const QString &key) {
        for (int row = 0; row < dialog.FavouriteCount(); ++row)
            if (dialog.Favourite(row)->Ukey() == key)
                return dialog.ListView->model()->index(row, 0);
        return QModelIndex();
    };
    const Case cases[] = {
        {"Übernehmen on the first", [](TDlgFavoritenAuswaehlen &d) { d.Action_Apply->trigger(); }, family},
        {"Enter on another row",
         [&](TDlgFavoritenAuswaehlen &d) {
             d.ListView->selectionModel()->setCurrentIndex(rowOf(d, holiday), QItemSelectionModel::ClearAndSelect);
             // The form's shortcuts work in its active window only.
             d.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
             QTest::keyClick(d.ListView, Qt::Key_Return);
         },
         holiday},
        {"double click on another row",
         [&](TDlgFavoritenAuswaehlen &d) {
             // The first click of the pair selects the row, the second chooses it.
             const QPoint at = d.ListView->visualRect(rowOf(d, holiday)).center();
             QTest::mouseClick(d.ListView->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(d.ListView->viewport(), Qt::LeftButton, {}, at);
         },
         holiday},
        {"Abbrechen", [](TDlgFavoritenAuswaehlen &d) { d.Action_Cancel->trigger(); }, QString()},
        {"Esc", [](TDlgFavoritenAuswaehlen &d) { QTest::keyClick(d.ListView, Qt::Key_Escape); }, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        WhenShown<TDlgFavoritenAuswaehlen>([&](TDlgFavoritenAuswaehlen &dialog) {
            dialog.ListView->setFocus();
            SaveScreenshot(dialog, QStringLiteral("DlgFavoritenAuswaehlen.png"));
            c.Act(dialog);
        });
        // A value from before the call, which must be replaced by the chosen key or emptied by a
        // cancel.
        QString chosen = QStringLiteral("alt");
        ExecuteChooseFavourites(chosen);
        EXPECT_EQ(chosen, c.Expected);
    }
}

TEST_F(FavouriteDialogs, ApplyingWithoutASelectionShowsText105AndKeepsTheDialogOpen)
{
    AddFavourite(QStringLiteral("Urlaub"));
    ZScriptedPrompter prompter;
    bool open = false;
    WhenShown<TDlgFavoritenAuswaehlen>([&](TDlgFavoritenAuswaehlen &dialog) {
        // Without a selection the action is disabled, and triggering a disabled action does
        // nothing. The handler is therefore called directly below to reach its own check.
        dialog.ListView->clearSelection();
        EXPECT_FALSE(dialog.Action_Apply->isEnabled());
        dialog.Action_ApplyExecute();
        // Read while the callback runs, because the dialog is over once ExecuteChooseFavourites
        // returns.
        open = dialog.isVisible();
    });
    QString chosen;
    ExecuteChooseFavourites(chosen);
    EXPECT_TRUE(open);
    EXPECT_TRUE(chosen.isEmpty());
    ASSERT_EQ(prompter.Messages().size(), 1);
    // Makes sure that the text exists; otherwise the comparison after it could hold for two empty
    // strings.
    EXPECT_FALSE(GetLangText(105).isEmpty());
    EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(105));
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
}

TEST_F(FavouriteDialogs, TheRemovalTakesThePictureOnlyFromTheTickedFavouritesOnOk)
{
    const QString holiday = AddFavourite(QStringLiteral("Urlaub"));
    const QString family = AddFavourite(QStringLiteral("Familie"));
    const QString hills = AddFavourite(QStringLiteral("berge"));
    // Film number 12 and position 7 give the "12-007" in the window title below: the position is
    // filled up to three digits.
    std::unique_ptr<ZBild> picture = AddPicture(12, 7);
    // A second picture in "Urlaub", there to show that a removal touches no picture but the one
    // asked about.
    std::unique_ptr<ZBild> other = AddPicture(13, 1);
    // In the order of FavouritesOf, with capitals first. The dialog sorts without regard to case
    // and lists "berge" first, so the two expected lists differ.
    const QStringList all{QStringLiteral("Familie"), QStringLiteral("Urlaub"), QStringLiteral("berge")};
    struct Case
    {
        const char *Name;
        QStringList Unticked;
        bool Ok;
        QStringList Remaining;
    };
    const Case cases[] = {
        {"OK with all ticked", {}, true, {}},
        {"OK with one unticked", {QStringLiteral("Urlaub")}, true, {QStringLiteral("Urlaub")}},
        {"OK with all unticked", {QStringLiteral("Urlaub"), QStringLiteral("Familie"), QStringLiteral("berge")}, true, all},
        {"Abbrechen with all ticked", {}, false, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Removals of the case before are undone by building the memberships anew: the first
        // picture in all three favourites, the second only in "Urlaub".
        FDb->GetTable(tFavbilder)->DeleteAll();
        for (const QString &favourite : {holiday, family, hills})
            AddMember(favourite, picture->Ukey());
        AddMember(holiday, other->Ukey());
        bool shown = false;
        WhenShown<TDlgFavoritenBildEntfernen>([&](TDlgFavoritenBildEntfernen &dialog) {
            shown = true;
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bild 12-007 von den Favoriten entfernen"));
            EXPECT_EQ(dialog.ListedCaptions(), (QStringList{QStringLiteral("berge"), QStringLiteral("Familie"),
                                                           QStringLiteral("Urlaub")}));
            for (int row = 0; row < dialog.FavouriteCount(); ++row) {
                // Every favourite starts ticked, so pressing OK at once removes the picture from
                // all of them.
                EXPECT_TRUE(dialog.Ticked(row)) << row;
                // Rows are matched by caption, as their order in the dialog is not the order in
                // which the favourites were created.
                if (c.Unticked.contains(dialog.ListedCaptions()[row]))
                    dialog.SetTicked(row, false);
            }
            SaveScreenshot(dialog, QStringLiteral("DlgFavoritenBildEntfernen.png"));
            (c.Ok ? dialog.Action_Okay : dialog.Action_Cancel)->trigger();
        });
        ExecuteRemoveFromFavourites(*picture);
        ASSERT_TRUE(shown);
        // A favourite keeps the picture if its row was unticked. With "Urlaub" unticked, OK leaves
        // just that one; a cancel leaves all three whatever is ticked.
        EXPECT_EQ(FavouritesOf(picture->Ukey()), c.Remaining);
        EXPECT_EQ(FavouritesOf(other->Ukey()), QStringList{QStringLiteral("Urlaub")});
    }
}

TEST_F(FavouriteDialogs, TheDeletionQuestionIsTrueOnlyForLoeschenWithTheBoxState)
{
    struct Case
    {
        const char *Name;
        bool Tick;
        std::function<void(TDlgAskForDeletion &)> Answer;
        bool Result;
        bool DeleteFiles; // started as true: unchanged unless "Löschen" sets it
    };
    const Case cases[] = {
        {"Löschen, box unticked", false, [](TDlgAskForDeletion &d) { d.Btn_Ok->click(); }, true, false},
        {"Löschen, box ticked", true, [](TDlgAskForDeletion &d) { d.Btn_Ok->click(); }, true, true},
        {"Abbrechen, box ticked", true, [](TDlgAskForDeletion &d) { d.Btn_Cancel->click(); }, false, true},
        // The form sees Esc before the control with the focus.
        {"Esc on the ticked box", true, [](TDlgAskForDeletion &d) { QTest::keyClick(d.Chk_DeleteFiles, Qt::Key_Escape); },
         false, true},
        {"Esc on Löschen", true, [](TDlgAskForDeletion &d) { QTest::keyClick(d.Btn_Ok, Qt::Key_Escape); }, false, true},
        // Enter is taken by no button: it does not delete unasked.
        {"Enter, then Abbrechen", true,
         [](TDlgAskForDeletion &d) {
             // Enter must leave the question open. As the dialog is then still waiting, the case
             // ends it with the cancel button.
             QTest::keyClick(d.Chk_DeleteFiles, Qt::Key_Return);
             EXPECT_TRUE(d.isVisible());
             d.Btn_Cancel->click();
         },
         false, true},
        {"close box", true, [](TDlgAskForDeletion &d) { d.close(); }, false, true},
    };
    // Never shown; it only serves to check that the dialog gets the owner handed to
    // AskPictureDeletion as its parent.
    QWidget owner;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        WhenShown<TDlgAskForDeletion>([&](TDlgAskForDeletion &dialog) {
            EXPECT_EQ(dialog.parentWidget(), &owner);
            // The box starts unticked although deleteFiles comes in as true: the caller's value is
            // no preset for it.
            EXPECT_FALSE(dialog.Chk_DeleteFiles->isChecked());
            dialog.Chk_DeleteFiles->setChecked(c.Tick);
            SaveScreenshot(dialog, QStringLiteral("DlgAskForDeletion.png"));
            c.Answer(dialog);
        });
        // True at the start, so both outcomes can be told apart: confirming with an unticked box
        // turns it to false, while every way of cancelling leaves it true.
        bool deleteFiles = true;
        EXPECT_EQ(AskPictureDeletion(deleteFiles, &owner), c.Result);
        EXPECT_EQ(deleteFiles, c.DeleteFiles);
    }
}

TEST_F(FavouriteDialogs, EveryTextTheThreeFormsShowComesFromTheLanguageFile)
{
    // Each entry pairs a name for the failure trace with a maker, so that one loop can build forms
    // of different classes.
    const std::pair<const char *, ZFormMaker> forms[] = {
        {"choice", FormMaker<TDlgFavoritenAuswaehlen>()},
        {"removal", FormMaker<TDlgFavoritenBildEntfernen>()},
        {"deletion", FormMaker<TDlgAskForDeletion>()},
    };
    for (const auto &[name, make] : forms) {
        SCOPED_TRACE(name);
        const std::unique_ptr<QWidget> shown = ExpectFormTextsFromLanguageFile(make);
        // The column header is no component of its own: the list's line gives it.
        if (auto *list = qobject_cast<TDlgFavoritenListe *>(shown.get())) {
            EXPECT_EQ(list->ListView->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Favorit"));
        }
    }
    EXPECT_FALSE(GetLangText(102).isEmpty());
}

// Several favourites at once: ticked ones go to the list, none ticked is refused with 104, and
// a new favourite joins unticked.
TEST_F(FavouriteDialogs, TheMultipleChoiceGivesTheTickedFavouritesInListOrder)
{
    // The keys of "Sommer" and "Alpen" are kept for the comparison at the end. "Herbst" is never
    // ticked, so its key is not needed.
    const QString summer = AddFavourite(QStringLiteral("Sommer"));
    AddFavourite(QStringLiteral("Herbst"));
    const QString alps = AddFavourite(QStringLiteral("Alpen"));
    ZScriptedPrompter prompter;
    QStringList refusals;
    QStringList captions;
    bool boxes = false;
    // Answers the property dialog that Action_Neu opens further down; it must exist before the
    // choice dialog runs.
    ZDialogScript script([](TDlgEigenschaften &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Winter"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    WhenShown<TDlgFavoritenAuswaehlen>([&](TDlgFavoritenAuswaehlen &dialog) {
        EXPECT_TRUE(dialog.MultiSelect());
        // The count is tested first, so Ticked is only asked for rows that exist.
        boxes = dialog.FavouriteCount() == 3 && !dialog.Ticked(0) && !dialog.Ticked(1) && !dialog.Ticked(2);
        dialog.Action_ApplyExecute();
        // A copy taken right after the refused attempt, so the later check covers the messages up
        // to this point.
        refusals = prompter.Texts();
        EXPECT_TRUE(dialog.isVisible());
        dialog.Action_Neu->trigger();
        captions = dialog.ListedCaptions();
        // Runs after "Winter" has joined, so it also shows that a new favourite comes in unticked
        // and that the others are unchanged.
        for (int row = 0; row < dialog.FavouriteCount(); ++row)
            if (dialog.Ticked(row))
                ADD_FAILURE() << "ticked at the start: " << row;
        // The positions are looked up after "Winter" was added, since a new row can move the
        // others. "Sommer" is ticked before "Alpen" so that the order of ticking differs from the
        // order of the list.
        dialog.SetTicked(captions.indexOf(QStringLiteral("Sommer")), true);
        dialog.SetTicked(captions.indexOf(QStringLiteral("Alpen")), true);
        SaveScreenshot(dialog, QStringLiteral("DlgFavoritenAuswaehlen-multi.png"));
        dialog.Action_ApplyExecute();
    });
    // Both results start with a value: the keys must be replaced, not added to, and the single key
    // must end up empty in this mode.
    QStringList keys{QStringLiteral("alt")};
    QString chosen = QStringLiteral("alt");
    ExecuteChooseFavourites(true, &keys, chosen);
    EXPECT_TRUE(script.Fired());
    EXPECT_TRUE(boxes);
    EXPECT_EQ(refusals, QStringList{GetLangText(104)});
    EXPECT_FALSE(GetLangText(104).isEmpty());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Alpen"), QStringLiteral("Herbst"), QStringLiteral("Sommer"),
                                     QStringLiteral("Winter")}));
    // Alpen before Sommer, as in the list, although they were ticked the other way round.
    EXPECT_EQ(keys, (QStringList{alps, summer}));
    EXPECT_TRUE(chosen.isEmpty());

    // Cancelled: the list and the key are empty.
    WhenShown<TDlgFavoritenAuswaehlen>([](TDlgFavoritenAuswaehlen &dialog) { dialog.Action_Cancel->trigger(); });
    // keys still holds the two entries of the first run, so finding it empty proves that the
    // cancel cleared it.
    ExecuteChooseFavourites(true, &keys, chosen);
    EXPECT_TRUE(keys.isEmpty());
}

} // namespace favouritedialogstest
