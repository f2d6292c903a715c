// The keywords of pictures, the keyword master list and its one-line editor, on a real catalogue
// with the shipped texts.
#include "FilmPicturesTestSupport.h"

#include "DialogTestSupport.h"
#include "FormTexts.h"
#include "HistoryComboBox.h"
#include "Language.h"
#include "MariaDbTestServer.h"
#include "OrvenaListView.h"
#include "PrgConfig.h"
#include "pictures/Stichworte.h"
#include "entities/BildLinks.h"
#include "entities/Users.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using columndata::tBildwoerter;
using columndata::tStichworte;

namespace picturekeywordstest {

// Runs the keyword dialog on real catalogue rows and compares what it shows with what the tables
// hold once it has closed. Tests plant pictures or master keywords first, queue the answers to the
// message boxes, then open the dialog through Run with a callback that acts as the user. Nested
// modal forms are driven by scripts that must exist before the action opening them is triggered,
// since that call returns only after the form has closed. WordRows and MasterKeywords read the
// tables afresh, so a result seen only in a dialog's memory does not pass.
class PictureKeywords : public FilmPicturesTest
{
protected:
    void SetUp() override
    {
        FilmPicturesTest::SetUp();
        ASSERT_TRUE(FConfigDir.isValid());
        Config = new TPrgConfig(FConfigDir.filePath(QStringLiteral("registry")));
    }
    void TearDown() override
    {
        // Config goes before the base class tears down, and is set to null so that no dangling
        // pointer stays behind. FConfigDir is a member and so still exists at this point.
        delete Config;
        Config = nullptr;
        FilmPicturesTest::TearDown();
    }

    // The picture's rows of the word as "<stichwort> <caption>".
    QStringList WordRows(const QString &picture, const QString &word)
    {
        // A picture's automatic word reads "0 " because its caption is empty, a given keyword
        // reads "1 Bergsee". Comparing with a list of one entry therefore also proves that the
        // word has no second row.
        QStringList rows;
        const std::unique_ptr<ZResultSet> found = FDb->GetTable(tBildwoerter)
                                                      ->SelectWhere(QStringLiteral("bild = ? and normiert = ?"), true,
                                                                    {picture, word});
        while (found->Next())
            rows.append(found->Current()->FieldByID(ZBildWort::FieldStichwort)->AsString() + QLatin1Char(' ')
                        + found->Current()->FieldByID(FieldIdCaption)->AsString());
        return rows;
    }

    // The master list's captions in stored order of their text.
    QStringList MasterKeywords()
    {
        QStringList captions;
        const std::unique_ptr<ZResultSet> rows = FDb->GetTable(tStichworte)->SelectAll(true);
        while (rows->Next())
            captions.append(rows->Current()->FieldByID(FieldIdCaption)->AsString());
        // QStringList sorts by character code, so Ä comes after z: Apfel, Zoo, zoo, Äpfel. The
        // dialogs sort Äpfel first, which is why expected stored lists and expected shown lists
        // differ in order.
        captions.sort();
        return captions;
    }

    void Run(const QStringList &pictures, const std::function<void(TDlgStichworte &)> &act)
    {
        RunPictureDialog(ExecutePictureKeywords, pictures, act);
    }

    static QStringList ComboItems(const QComboBox &combo)
    {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items.append(combo.itemText(i));
        return items;
    }

    // The master list's editor, once it shows, takes the text and OK.
    static void AnswerEditor(std::unique_ptr<ZModalScript<TDlgEditStichwort>> &script, const QString &text)
    {
        // The caller keeps the script alive through its own pointer, since the editor opens only
        // after this helper has returned. The text is captured by value for the same reason. Call
        // this before triggering the action that opens the editor.
        script = std::make_unique<ZModalScript<TDlgEditStichwort>>([text](TDlgEditStichwort &editor) {
            editor.Edit_Stichwort->setText(text);
            editor.Action_Okay->trigger();
        });
    }

    // Each test gets its own fixture object and so its own directory, which is deleted with it.
    // Settings written by one test cannot reach the next.
    QTemporaryDir FConfigDir;
};

TEST_F(PictureKeywords, AKeywordJoinsTheAutomaticWordOfOnePictureAndIsNewForTheOther)
{
    const QStringList pictures = AddPictures({QStringLiteral("Am Bergsee"), QStringLiteral("Wald")});
    const QString word = QStringLiteral("BERGSEE");
    // The title "Am Bergsee" has already given the first picture its automatic row. Without this
    // starting point the test could not tell a changed row from a new one.
    ASSERT_EQ(WordRows(pictures[0], word), QStringList{QStringLiteral("0 ")});
    // The first answer confirms adding, the second confirms removing.
    ZScriptedPrompter prompter({mrYes, mrYes});
    Run(pictures, [&](TDlgStichworte &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Stichworte (2 Bilder)"));
        EXPECT_TRUE(dialog.Cb_Stichwort_->isEditable());
        EXPECT_EQ(dialog.List->model()->rowCount(), 0) << "automatic words are no keywords";
        dialog.Cb_Stichwort_->setEditText(QStringLiteral("Bergsee"));
        // Return in the edit field has to add the keyword just as the action does.
        QTest::keyClick(dialog.Cb_Stichwort_->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(RowTexts(*dialog.List->model()), QStringList{QStringLiteral("Bergsee")});
        // The list shows the spelling as entered, while WordOf gives the normalised form under
        // which the row is stored.
        EXPECT_EQ(dialog.WordOf(0), word);
        EXPECT_TRUE(dialog.Cb_Stichwort_->currentText().isEmpty());
        // Both pictures end up alike by different ways: the first one's "0 " row turns into "1
        // Bergsee", the second one's row is new.
        EXPECT_EQ(WordRows(pictures[0], word), QStringList{QStringLiteral("1 Bergsee")});
        EXPECT_EQ(WordRows(pictures[1], word), QStringList{QStringLiteral("1 Bergsee")});
        SaveScreenshot(dialog, QStringLiteral("DlgStichworte.png"));

        // Removed again: the title still holds the word, the other picture's row goes.
        Tick(*dialog.List->model(), {QStringLiteral("Bergsee")});
        dialog.Action_Remove->trigger();
        EXPECT_EQ(dialog.List->model()->rowCount(), 0);
    });
    EXPECT_EQ(WordRows(pictures[0], word), QStringList{QStringLiteral("0 ")});
    EXPECT_TRUE(WordRows(pictures[1], word).isEmpty());
    QStringList confirmations;
    for (const auto &message : prompter.Messages())
        confirmations.append(message.Text);
    // The whole list is compared, so an extra question, or one asked per picture, would fail here.
    EXPECT_EQ(confirmations, (QStringList{QStringLiteral("PICTURE_KEYWORD_ADD"), QStringLiteral("PICTURE_KEYWORD_REMOVE")}));
}

TEST_F(PictureKeywords, OnlyATextOfExactlyOneWordIsGiven)
{
    struct Case
    {
        const char *Name;
        QString Text;  // put into the combo
        // Setting the text as a whole does not pass through key input, where separators are
        // dropped. That is how "Berg See" gets as far as the check for several words.
        bool Typed;    // key by key, else set as a whole
        QList<ZModalResult> Answers;
        QString Word;  // the rows written, none when empty
        QString Caption;
        bool SeveralWords; // the error box 463
    };
    // Typed key by key, "Berg-See" loses its hyphen and becomes the single word BERGSEE with the
    // caption "BergSee". Set as a whole, "Berg See" keeps its space, counts as two words and
    // brings up the error box. "ab" writes nothing either, but without that error.
    const Case cases[] = {
        {"one word", QStringLiteral("Bergsee"), false, {mrYes}, QStringLiteral("BERGSEE"), QStringLiteral("Bergsee"), false},
        {"a slash belongs to the word", QStringLiteral("Berg/See"), false, {mrYes}, QStringLiteral("BERG/SEE"),
         QStringLiteral("Berg/See"), false},
        {"two words", QStringLiteral("Berg See"), false, {}, QString(), QString(), true},
        {"separators cannot be typed", QStringLiteral("Berg-See"), true, {mrYes}, QStringLiteral("BERGSEE"),
         QStringLiteral("BergSee"), false},
        {"two letters give no word", QStringLiteral("ab"), false, {}, QString(), QString(), false},
        {"declined", QStringLiteral("Bergsee"), false, {mrNo}, QString(), QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // New pictures for each case, so that keywords written by an earlier case are not counted.
        const QStringList pictures = AddPictures({QStringLiteral("A"), QStringLiteral("B")});
        ZScriptedPrompter prompter(c.Answers);
        Run(pictures, [&](TDlgStichworte &dialog) {
            if (c.Typed)
                QTest::keyClicks(dialog.Cb_Stichwort_->lineEdit(), c.Text);
            else
                dialog.Cb_Stichwort_->setEditText(c.Text);
            dialog.Action_Add->trigger();
            // Two pictures share the keyword, yet the list shows one row for each word.
            EXPECT_EQ(dialog.List->model()->rowCount(), c.Word.isEmpty() ? 0 : 1);
        });
        for (const QString &picture : pictures) {
            // The query does not name the expected word, so a keyword stored under a wrong form
            // would show up too. Automatic words are left out by stichwort = '1'.
            const std::unique_ptr<ZResultSet> rows = FDb->GetTable(tBildwoerter)
                                                         ->SelectWhere(QStringLiteral("bild = ? and stichwort = '1'"),
                                                                       true, {picture});
            QStringList written;
            while (rows->Next())
                written.append(rows->GetFieldText(ZBildWort::FieldNormiert) + QLatin1Char(' ')
                               + rows->GetFieldText(FieldIdCaption));
            EXPECT_EQ(written, c.Word.isEmpty() ? QStringList() : QStringList{c.Word + QLatin1Char(' ') + c.Caption});
        }
        // The list may be empty, and first() needs at least one entry. In the cases that ask for
        // confirmation the first message is the question, so the comparison with text 463 gives
        // false.
        const bool errorShown = !prompter.Messages().isEmpty() && prompter.Messages().first().Text == GetLangText(463);
        EXPECT_EQ(errorShown, c.SeveralWords);
        if (c.SeveralWords) {
            EXPECT_EQ(prompter.Messages().first().Kind, ZMessageKind::Error);
        }
    }
}

TEST_F(PictureKeywords, FreeKeywordsAreRememberedUntilTheMasterListHasEntries)
{
    const QStringList pictures = AddPictures({QStringLiteral("A")});
    QList<ZModalResult> yes;
    // One confirmation for each of the twelve keywords added below.
    for (int i = 0; i < 12; ++i)
        yes.append(mrYes);
    ZScriptedPrompter prompter(yes);
    QStringList expected;
    Run(pictures, [&](TDlgStichworte &dialog) {
        for (int i = 1; i <= 12; ++i) {
            const QString keyword = QStringLiteral("Wort%1").arg(i);
            dialog.Cb_Stichwort_->setEditText(keyword);
            dialog.Action_Add->trigger();
            // The history shows the latest keyword first.
            expected.prepend(keyword);
        }
    });
    // Ten entries are kept: Wort12 down to Wort3, while Wort2 and Wort1 drop out.
    expected = expected.mid(0, 10);
    // The dialog is opened a second time, so the history has to come from what was kept after the
    // first one closed.
    Run(pictures, [&](TDlgStichworte &dialog) {
        EXPECT_TRUE(dialog.Cb_Stichwort_->isEditable());
        EXPECT_EQ(ComboItems(*dialog.Cb_Stichwort_), expected);
        // The limit of ten concerns the history only; the picture keeps all twelve keywords.
        EXPECT_EQ(dialog.List->model()->rowCount(), 12);
    });

    for (const QString &keyword : {QStringLiteral("Zoo"), QStringLiteral("Apfel"), QStringLiteral("Äpfel")})
        AddCaptionedRow(*FDb, tStichworte, keyword);
    Run(pictures, [&](TDlgStichworte &dialog) {
        // Once the master list has entries, the combo offers only those, and the remembered free
        // keywords are gone from it.
        EXPECT_FALSE(dialog.Cb_Stichwort_->isEditable());
        // Ä sorts as AE.
        EXPECT_EQ(ComboItems(*dialog.Cb_Stichwort_),
                  (QStringList{QStringLiteral("Äpfel"), QStringLiteral("Apfel"), QStringLiteral("Zoo")}));
        // No entry is preselected, so the user has to choose a keyword before adding one.
        EXPECT_EQ(dialog.Cb_Stichwort_->currentIndex(), -1);
    });
}

TEST_F(PictureKeywords, TheBarAndTheListsBoxesNeedTheEditRightAndTheAdministrationAllRights)
{
    const QStringList pictures = AddPictures({QStringLiteral("A")});
    std::unique_ptr<ZBild> picture = LoadPicture(pictures[0]);
    // The keyword is put on the picture directly, caption first and normalised form second, so
    // that the list has a row whose tick box can be checked.
    picture->AddKeyword(QStringLiteral("Bergsee"), QStringLiteral("BERGSEE"));
    struct Case
    {
        const char *Name;
        bool AllRights;
        bool Edit;
        bool Administration;
    };
    // The case with all rights has to come first. The others narrow the rights through GrantOnly,
    // and nothing in the loop widens them again.
    const Case cases[] = {
        {"all rights", true, true, true},
        {"the edit right", false, true, false},
        {"the view right", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        if (!c.AllRights)
            GrantOnly(QStringLiteral("1000"), true, c.Edit, c.Edit);
        Run(pictures, [&](TDlgStichworte &dialog) {
            EXPECT_EQ(!dialog.Tb_Stichworte->isHidden(), c.Edit);
            EXPECT_EQ(dialog.Action_Add->isEnabled(), c.Edit);
            EXPECT_EQ(dialog.Action_Remove->isEnabled(), c.Edit);
            EXPECT_EQ(AllCheckable(*dialog.List->model()), c.Edit);
            EXPECT_EQ(dialog.Action_AdminKeywords->isVisible(), c.Administration);
            EXPECT_EQ(dialog.Action_AdminKeywords->isEnabled(), c.Administration);
            // With the edit right the steps below would really remove the keyword that the check
            // after Run still expects.
            if (c.Edit)
                return;
            // The disabled actions do nothing, by shortcut neither.
            Tick(*dialog.List->model(), {QStringLiteral("Bergsee")});
            dialog.Action_Remove->trigger();
            dialog.Action_Add->trigger();
        });
        EXPECT_EQ(WordRows(pictures[0], QStringLiteral("BERGSEE")), QStringList{QStringLiteral("1 Bergsee")});
    }
}

TEST_F(PictureKeywords, TheAdministrationReplacesTheMasterListAndTheComboFollowsIt)
{
    const QStringList pictures = AddPictures({QStringLiteral("A")});
    // The single answer confirms saving the master list.
    ZScriptedPrompter prompter({mrYes});
    // Declared outside the callbacks, so that the script outlives both forms and can still be
    // asked below whether it fired.
    std::unique_ptr<ZModalScript<TDlgEditStichwort>> editor;
    Run(pictures, [&](TDlgStichworte &dialog) {
        ASSERT_TRUE(dialog.Cb_Stichwort_->isEditable());
        // Three modal forms are nested here: the keyword dialog, the master list and its editor.
        // Each script is set up one level above the form it answers.
        ZModalScript<TDlgDatabaseStichworte> master([&](TDlgDatabaseStichworte &list) {
            AnswerEditor(editor, QStringLiteral("Zoo"));
            list.Action_Add->trigger();
            EXPECT_EQ(list.Keywords(), QStringList{QStringLiteral("Zoo")});
            list.Action_Okay->trigger();
        });
        dialog.Action_AdminKeywords->trigger();
        EXPECT_TRUE(master.Fired());
        // The combo switches from free text to the fixed list while the dialog stays open;
        // reopening it is not needed.
        EXPECT_FALSE(dialog.Cb_Stichwort_->isEditable());
        EXPECT_EQ(ComboItems(*dialog.Cb_Stichwort_), QStringList{QStringLiteral("Zoo")});
        // Saving the master list must not end the transaction of the keyword dialog, which holds
        // the locks on the pictures.
        EXPECT_TRUE(FDb->InTransaction()) << "the pictures stay locked";
    });
    // The pointer stays null if the master list never opened, so it is tested before Fired is
    // called.
    ASSERT_TRUE(editor && editor->Fired());
    EXPECT_EQ(MasterKeywords(), QStringList{QStringLiteral("Zoo")});
}

TEST_F(PictureKeywords, TheAdministrationStaysClosedWhileAnotherUserHoldsTheKeywordLock)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    const std::unique_ptr<ZDataBase> other = OpenMariaDbCatalogue(server);
    ASSERT_TRUE(other);
    // A second connection to the same server: own runs the dialogs while other plays the other
    // user. The lock can only be contested between two connections.
    ZDataBase own;
    own.AttachBackend(OpenMySqlDatabase(server.Params()), false);
    DataBase = &own;
    // Written through own, since the picture has to be in the server's catalogue and not in the
    // fixture's.
    const QString picture = AddCaptionedRow(own, columndata::tBilder, QStringLiteral("A"));
    {
        // The lock lasts as long as this object, so the closing brace of the block frees it for
        // the second half of the test.
        const std::unique_ptr<ZSperre> held = ZSperre::CreateLock(*other, QStringLiteral("KEYWORDS"));
        ASSERT_TRUE(held->Held());
        ZScriptedPrompter prompter;
        ZModalScript<TDlgDatabaseStichworte> master([](TDlgDatabaseStichworte &) {});
        Run({picture}, [](TDlgStichworte &dialog) {
            // The action stays enabled while the lock is taken; the refusal comes only when it is
            // triggered.
            ASSERT_TRUE(dialog.Action_AdminKeywords->isEnabled());
            dialog.Action_AdminKeywords->trigger();
        });
        EXPECT_FALSE(master.Fired());
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages().first().Kind, ZMessageKind::SevereError);
        EXPECT_EQ(prompter.Messages().first().Text, GetLangText(375));
    }
    // Given up, the lock is this user's for as long as the list is open.
    ZScriptedPrompter prompter;
    bool lockedMeanwhile = false;
    ZModalScript<TDlgDatabaseStichworte> master([&](TDlgDatabaseStichworte &) {
        // The attempt is a temporary that ends with this statement, so a lock it did obtain would
        // not be kept.
        lockedMeanwhile = !ZSperre::CreateLock(*other, QStringLiteral("KEYWORDS"))->Held();
    });
    Run({picture}, [](TDlgStichworte &dialog) { dialog.Action_AdminKeywords->trigger(); });
    EXPECT_TRUE(master.Fired());
    EXPECT_TRUE(lockedMeanwhile);
    // After the list has closed, the other user can take the lock again.
    EXPECT_TRUE(ZSperre::CreateLock(*other, QStringLiteral("KEYWORDS"))->Held());
    DataBase = FDb.get();
}

TEST_F(PictureKeywords, TheMasterListEditsInMemoryAndIsWrittenOnlyOnOk)
{
    for (const QString &keyword : {QStringLiteral("Zoo"), QStringLiteral("Apfel"), QStringLiteral("Äpfel")})
        AddCaptionedRow(*FDb, tStichworte, keyword);
    // Ä counts as AE, and AE comes before AP, so Äpfel stands ahead of Apfel.
    const QStringList sorted{QStringLiteral("Äpfel"), QStringLiteral("Apfel"), QStringLiteral("Zoo")};
    struct Case
    {
        const char *Name;
        // The editor's script is handed in by reference, because it has to outlive the call that
        // sets it up.
        std::function<void(TDlgDatabaseStichworte &, std::unique_ptr<ZModalScript<TDlgEditStichwort>> &)> Act;
        QStringList Listed;
        QString Selected;
        QList<ZModalResult> Answers; // to KEYWORDS_SAVE
        QStringList Stored;
    };
    // Edit and Delete work on the current row, so each case picks its row first.
    auto focus = [](TDlgDatabaseStichworte &list, int row) {
        list.List->setCurrentIndex(list.List->model()->index(row, 0));
    };
    const Case cases[] = {
        {"a new keyword sorts in and is selected",
         [](TDlgDatabaseStichworte &list, auto &editor) {
             // The leading space is dropped: the list then holds "Birne", not " Birne".
             AnswerEditor(editor, QStringLiteral(" Birne"));
             list.Action_Add->trigger();
         },
         {QStringLiteral("Äpfel"), QStringLiteral("Apfel"), QStringLiteral("Birne"), QStringLiteral("Zoo")},
         QStringLiteral("Birne"), {mrYes},
         {QStringLiteral("Apfel"), QStringLiteral("Birne"), QStringLiteral("Zoo"), QStringLiteral("Äpfel")}},
        {"an existing one is only selected",
         [](TDlgDatabaseStichworte &list, auto &editor) {
             // The text is already listed, so no second row appears and the selection moves to the
             // existing one.
             AnswerEditor(editor, QStringLiteral("Zoo"));
             list.Action_Add->trigger();
         },
         sorted, QStringLiteral("Zoo"), {mrYes}, {QStringLiteral("Apfel"), QStringLiteral("Zoo"), QStringLiteral("Äpfel")}},
        {"letter case makes another",
         [](TDlgDatabaseStichworte &list, auto &editor) {
             // The comparison is exact, so "zoo" is a new entry and sorts directly after "Zoo".
             AnswerEditor(editor, QStringLiteral("zoo"));
             list.Action_Add->trigger();
         },
         {QStringLiteral("Äpfel"), QStringLiteral("Apfel"), QStringLiteral("Zoo"), QStringLiteral("zoo")},
         QStringLiteral("zoo"), {mrYes},
         {QStringLiteral("Apfel"), QStringLiteral("Zoo"), QStringLiteral("zoo"), QStringLiteral("Äpfel")}},
        {"editing to an existing text keeps both, unsorted",
         [&](TDlgDatabaseStichworte &list, auto &editor) {
             // Row 0 is Äpfel. It becomes Zoo in place, giving Zoo, Apfel, Zoo: editing neither
             // merges equal texts nor sorts again.
             focus(list, 0);
             AnswerEditor(editor, QStringLiteral("Zoo"));
             list.Action_Edit->trigger();
         },
         {QStringLiteral("Zoo"), QStringLiteral("Apfel"), QStringLiteral("Zoo")}, QStringLiteral("Zoo"), {mrYes},
         {QStringLiteral("Apfel"), QStringLiteral("Zoo"), QStringLiteral("Zoo")}},
        {"deleting selects the next",
         [&](TDlgDatabaseStichworte &list, auto &) {
             // Apfel goes from row 1, Zoo moves up into its place and is selected.
             focus(list, 1);
             list.Action_Delete->trigger();
         },
         {QStringLiteral("Äpfel"), QStringLiteral("Zoo")}, QStringLiteral("Zoo"), {mrYes},
         {QStringLiteral("Zoo"), QStringLiteral("Äpfel")}},
        {"deleting the last selects the one before",
         [&](TDlgDatabaseStichworte &list, auto &) {
             // Row 2 is the last one, so no row follows and the selection falls back to Apfel in
             // row 1.
             focus(list, 2);
             // The form's shortcuts work in its active window only.
             list.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
             QTest::keyClick(list.List, Qt::Key_Delete);
         },
         {QStringLiteral("Äpfel"), QStringLiteral("Apfel")}, QStringLiteral("Apfel"), {mrYes},
         {QStringLiteral("Apfel"), QStringLiteral("Äpfel")}},
        {"saving declined",
         [&](TDlgDatabaseStichworte &list, auto &) {
             // Äpfel leaves the list in memory, but the answer No keeps all three rows in the
             // table.
             focus(list, 0);
             list.Action_Delete->trigger();
         },
         {QStringLiteral("Apfel"), QStringLiteral("Zoo")}, QStringLiteral("Apfel"), {mrNo},
         {QStringLiteral("Apfel"), QStringLiteral("Zoo"), QStringLiteral("Äpfel")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Most cases save a changed list, so each starts again from the same three rows.
        FDb->GetTable(tStichworte)->DeleteAll();
        for (const QString &keyword : sorted)
            AddCaptionedRow(*FDb, tStichworte, keyword);
        ZScriptedPrompter prompter(c.Answers);
        std::unique_ptr<ZModalScript<TDlgEditStichwort>> editor;
        // Without this flag a list that never opened would skip the checks in the callback
        // unnoticed.
        bool shown = false;
        // Set up before the list is opened, because ExecuteKeywordMasterList returns only after
        // the list has closed.
        WhenShown<TDlgDatabaseStichworte>([&](TDlgDatabaseStichworte &list) {
            shown = true;
            EXPECT_EQ(list.Keywords(), sorted);
            // The first row is selected on opening, so Edit and Delete have a target at once.
            EXPECT_EQ(list.SelectedKeyword(), sorted.first());
            c.Act(list, editor);
            EXPECT_EQ(list.Keywords(), c.Listed);
            EXPECT_EQ(list.SelectedKeyword(), c.Selected);
            SaveScreenshot(list, QStringLiteral("DlgDatabaseStichworte.png"));
            list.Action_Okay->trigger();
            // Declined, the list stays open and is cancelled by the script.
        });
        ExecuteKeywordMasterList();
        EXPECT_TRUE(shown);
        // Saved or declined, no transaction may stay open afterwards.
        EXPECT_FALSE(FDb->InTransaction());
        EXPECT_EQ(MasterKeywords(), c.Stored);
    }
}

TEST_F(PictureKeywords, TheMasterListWritesNothingOnCancel)
{
    AddCaptionedRow(*FDb, tStichworte, QStringLiteral("Zoo"));
    ZScriptedPrompter prompter;
    WhenShown<TDlgDatabaseStichworte>([](TDlgDatabaseStichworte &list) {
        // No row needs picking: Zoo is the only one and is selected on opening.
        list.Action_Delete->trigger();
        EXPECT_TRUE(list.Keywords().isEmpty());
        QTest::keyClick(list.List, Qt::Key_Escape);
    });
    ExecuteKeywordMasterList();
    EXPECT_EQ(MasterKeywords(), QStringList{QStringLiteral("Zoo")});
    // Cancel drops the deletion without asking, although the list had been changed.
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

TEST_F(PictureKeywords, TheEditorTakesAKeywordOfThreeCharactersWithoutSeparators)
{
    struct Case
    {
        const char *Name;
        QString Start;
        QString Typed; // appended key by key
        bool OkAtStart;
        bool OkAfter;
        QString Result; // after OK
    };
    // The minimum length counts for typed text only: "ab" given at the start can be confirmed,
    // "ab" typed cannot. From "a b-c.d" the space, hyphen and full stop are refused, which leaves
    // "abcd" with four characters.
    const Case cases[] = {
        {"empty", QString(), QString(), false, false, QString()},
        {"a short text it is given", QStringLiteral("ab"), QString(), true, true, QStringLiteral("ab")},
        {"typed too short", QString(), QStringLiteral("ab"), false, false, QString()},
        {"typed long enough, separators refused", QString(), QStringLiteral("a b-c.d"), false, true, QStringLiteral("abcd")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        bool okAtStart = false;
        bool okAfter = false;
        WhenShown<TDlgEditStichwort>([&](TDlgEditStichwort &editor) {
            okAtStart = editor.Action_Okay->isEnabled();
            // Without typing, the second reading shows the state in which the editor opened.
            if (!c.Typed.isEmpty())
                QTest::keyClicks(editor.Edit_Stichwort, c.Typed);
            okAfter = editor.Action_Okay->isEnabled();
            SaveScreenshot(editor, QStringLiteral("DlgEditStichwort.png"));
            // A disabled action ignores trigger, so in the cases without OK the editor ends
            // unconfirmed.
            editor.Action_Okay->trigger();
        });
        QString text = c.Start;
        // The text goes in as the start value and comes back changed only when the editor was
        // confirmed; otherwise the caller's text stays as it was.
        const bool accepted = EditKeywordText(text, nullptr);
        EXPECT_EQ(okAtStart, c.OkAtStart);
        EXPECT_EQ(okAfter, c.OkAfter);
        EXPECT_EQ(accepted, c.OkAfter);
        EXPECT_EQ(text, accepted ? c.Result : c.Start);
    }
}

TEST_F(PictureKeywords, TheFormsShowTheShippedTexts)
{
    const std::pair<const char *, ZFormMaker> forms[] = {
        {"keywords", FormMaker<TDlgStichworte>()},
        {"master list", FormMaker<TDlgDatabaseStichworte>()},
        {"editor", FormMaker<TDlgEditStichwort>()},
    };
    for (const auto &[name, make] : forms) {
        SCOPED_TRACE(name);
        const std::unique_ptr<QWidget> shown = ExpectFormTextsFromLanguageFile(make);
        // Only forms with a child named "List" have a column heading to check; the editor is
        // passed over here.
        if (auto *list = shown->findChild<TOrvenaListView *>(QStringLiteral("List"))) {
            EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Stichwort"));
        }
    }
    // These texts are looked up by number, and the number is printed if its text is missing.
    for (int text : {463, 526, 636})
        EXPECT_FALSE(GetLangText(text).isEmpty()) << text;
}

} // namespace picturekeywordstest
