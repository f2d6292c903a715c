// What every picture description dialog shares: the edit transaction with its row locks on a
// server where another session holds some of the pictures, the merge of many pictures into one
// value, and the base form's save boxes, edit right and save loop.
#include "PropertyDialogTestSupport.h"

#include "Language.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "pictures/PictureEditing.h"
#include "pictures/PictureForm.h"
#include "OtherSession.h"
#include "QtPrinters.h"
#include "entities/Bild.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

using columndata::tBilder;
using columndata::tFilme;

namespace pictureeditingtest {

// A dialog whose modal run is the test's function, so the test acts inside the transaction
// without an event loop.
class ZProbeDialog : public QDialog
{
public:
    // The title is fixed so that a test can see what the edit routine appends to it.
    explicit ZProbeDialog(std::function<int(ZProbeDialog &)> run) : FRun(std::move(run))
    {
        setWindowTitle(QStringLiteral("Probe"));
    }
    // QDialog::exec is virtual, so the edit routine ends up here. The function runs at the point
    // where a user would work with the dialog, and its return value is taken as the dialog's
    // result.
    int exec() override { return FRun(*this); }

private:
    std::function<int(ZProbeDialog &)> FRun;
};

// Gives the tests two sessions on one server database, with one film and five pictures stored
// through the first. Row locks can only be tested this way, as a session does not block itself.
class PictureEditTransaction : public PropertyDialogTest
{
protected:
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        ORVENA_REQUIRE_MARIADB();
        FSessions.Open();
        // A fatal failure inside Open ends just that function, not SetUp. Without this check the
        // lines below would go on to use a session that may not have been opened.
        if (HasFatalFailure())
            return;
        const QString film = AddCaptionedRow(*FMine, tFilme, QStringLiteral("Film"));
        std::unique_ptr<ZDataRecord> filmRecord = FMine->GetTable(tFilme)->FindByUkey(film);
        // Positions count from 1 while FKeys counts from 0, so "Bild 1" is FKeys[0]. The case
        // tables use the indexes of FKeys.
        for (int i = 1; i <= 5; ++i)
            FKeys.append(AddCaptionedRow(*FMine, tBilder, QStringLiteral("Bild %1").arg(i), [&](ZDataRecord &r) {
                r.FieldByID(ZBild::FieldFilm)->SetAsDataRecord(filmRecord.get());
                r.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(i);
            }));
    }
    void TearDown() override
    {
        // The sessions are closed before the base class cleans up, in the reverse order of SetUp.
        FSessions.Close();
        PropertyDialogTest::TearDown();
    }

    // The other user's session takes the row locks of these pictures and keeps them.
    void HoldInOtherSession(const QList<int> &indexes)
    {
        QStringList keys;
        for (int i : indexes)
            keys.append(FKeys[i]);
        FOther->Hold(tBilder, keys);
    }

    bool OtherCanLock(const QString &key) { return FOther->CanLock(tBilder, key); }

    // Reads through the second session and so shows what has been committed. A key without a row
    // gives an empty string, since value(0) on an empty list does not fail.
    QString CaptionSeenByOther(const QString &key)
    {
        const QStringList captions =
            ReadColumn(*FOther->Db().Backend(), QStringLiteral("select caption from bilder where ukey = ?"), {key});
        return captions.value(0);
    }

    ZTwoSessions FSessions;
    // Short names for the two sessions inside FSessions. They are references to the pointers
    // themselves, so they see what Open puts there later, and they must be declared after
    // FSessions because members are initialised in that order.
    std::unique_ptr<ZDataBase> &FMine = FSessions.Mine;
    std::unique_ptr<ZOtherSession> &FOther = FSessions.Other;
    QStringList FKeys;
};

// Walks through the ways in which some of the wanted pictures may not be available. Held pictures
// lead to one question, however many they are; a deleted picture drops out without any. If nothing
// is left or the user stops, no dialog is made and the call returns false.
TEST_F(PictureEditTransaction, PicturesHeldByAnotherUserAreAskedForOnceAndLeftOut)
{
    const QString gone = NewRecordKey();
    struct Case
    {
        const char *Name;
        QList<int> Held;         // by the other session
        bool WithGoneKey;        // a key whose picture was deleted meanwhile, asked second
        QList<ZModalResult> Answers;
        QList<int> Edited;       // the pictures the dialog gets; none: no dialog
    };
    const Case cases[] = {
        {"none held", {}, false, {}, {0, 1, 2, 3, 4}},
        {"two of five held, go on", {1, 3}, false, {mrYes}, {0, 2, 4}},
        {"two of five held, stop", {1, 3}, false, {mrNo}, {}},
        {"all held, go on", {0, 1, 2, 3, 4}, false, {mrYes}, {}},
        // Not counted as held: no question for it.
        {"a deleted picture", {}, true, {}, {0, 1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        HoldInOtherSession(c.Held);
        QStringList keys = FKeys;
        // Put between two existing pictures, so the routine has to go on past the missing row to
        // reach the remaining ones.
        if (c.WithGoneKey)
            keys.insert(1, gone);
        ZScriptedPrompter prompter(c.Answers);
        bool shown = false;
        QStringList given;
        // The dialog is made by a callback that gets the keys actually locked. If the callback is
        // not called, given stays empty, which matches the cases that expect no dialog.
        const bool result = RunPictureEditDialog(keys, [&](const QStringList &locked) {
            given = locked;
            return std::make_unique<ZProbeDialog>([&](ZProbeDialog &dialog) {
                shown = true;
                // The title is extended by the number of pictures being edited, not of those asked
                // for: with two of five held it says 3.
                EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Probe (%1 %2)").arg(c.Edited.size()).arg(GetLangText(62)));
                EXPECT_TRUE(FMine->InTransaction());
                return int(QDialog::Accepted);
            });
        });
        QStringList expected;
        for (int i : c.Edited)
            expected.append(FKeys[i]);
        EXPECT_EQ(shown, !c.Edited.isEmpty());
        EXPECT_EQ(result, !c.Edited.isEmpty());
        EXPECT_EQ(given, expected);
        // A case without answers must not ask at all; the others must ask exactly once, even when
        // all five pictures are held.
        EXPECT_EQ(prompter.Texts(), c.Answers.isEmpty() ? QStringList() : QStringList{GetLangText(369)});
        EXPECT_FALSE(FMine->InTransaction());
        // Ends the hold of this case; otherwise the next one would start with pictures that are
        // still locked.
        FOther->Release();
    }
}

// The return value tells how the dialog ended, not whether anything was stored. What the dialog
// wrote is kept even after a cancel, so a dialog on this routine must hold back its writes until
// the user has confirmed them.
TEST_F(PictureEditTransaction, TheLocksLastAsLongAsTheDialogAndItsWritesAreCommittedEvenAfterCancel)
{
    bool heldWhileOpen = false;
    const bool accepted = RunPictureEditDialog(FKeys.mid(0, 2), [&](const QStringList &) {
        return std::make_unique<ZProbeDialog>([&](ZProbeDialog &) {
            // Tried from the second session while the dialog is open; a lock taken and given back
            // before that point would show here.
            heldWhileOpen = !OtherCanLock(FKeys[0]) && !OtherCanLock(FKeys[1]);
            std::unique_ptr<ZDataRecord> picture = FMine->GetTable(tBilder)->FindByUkey(FKeys[0]);
            picture->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("neu"));
            picture->UpdateRecord();
            // Not yet visible to others: the transaction is still open.
            EXPECT_EQ(CaptionSeenByOther(FKeys[0]), QStringLiteral("Bild 1"));
            return int(QDialog::Rejected);
        });
    });
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_FALSE(FMine->InTransaction());
    EXPECT_TRUE(OtherCanLock(FKeys[0]));
    EXPECT_TRUE(OtherCanLock(FKeys[1]));
    EXPECT_EQ(CaptionSeenByOther(FKeys[0]), QStringLiteral("neu"));
}

// An exception is the one way out that discards the writes: it passes through to the caller, after
// the transaction has been rolled back and the row lock given up.
TEST_F(PictureEditTransaction, AnErrorInTheDialogUndoesWhatItWroteAndReleasesTheLocks)
{
    EXPECT_THROW(RunPictureEditDialog(FKeys.mid(0, 1),
                                      [&](const QStringList &) {
                                          // The return type has to be written out. The body ends
                                          // in a throw and returns nothing, so it would be deduced
                                          // as void and would not fit the dialog's function type.
                                          return std::make_unique<ZProbeDialog>([&](ZProbeDialog &) -> int {
                                              std::unique_ptr<ZDataRecord> picture =
                                                  FMine->GetTable(tBilder)->FindByUkey(FKeys[0]);
                                              picture->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("neu"));
                                              picture->UpdateRecord();
                                              throw std::runtime_error("connection lost");
                                          });
                                      }),
                 std::runtime_error);
    EXPECT_FALSE(FMine->InTransaction());
    EXPECT_EQ(CaptionSeenByOther(FKeys[0]), QStringLiteral("Bild 1"));
    EXPECT_TRUE(OtherCanLock(FKeys[0]));
}

// ---- the merge ----

template <class T> struct ZMergeCase
{
    const char *Name;
    std::vector<T> Values;
    // Two flags are needed for three states: with nothing folded in, both are false, and after the
    // first value exactly one of them is true.
    bool Shared;
    bool Differing;
    T Value; // when shared
};

// Folds the values in the given order, which matters for the case where a later value matches the
// first again. Value is compared just for shared cases, as it has no agreed content otherwise.
template <class T> void CheckMergeCases(const std::vector<ZMergeCase<T>> &cases)
{
    for (const ZMergeCase<T> &c : cases) {
        SCOPED_TRACE(c.Name);
        ZMerged<T> merged;
        for (const T &value : c.Values)
            merged.Fold(value);
        EXPECT_EQ(merged.Shared(), c.Shared);
        EXPECT_EQ(merged.Differing(), c.Differing);
        if (c.Shared) {
            EXPECT_EQ(merged.Value(), c.Value);
        }
    }
}

// Texts are compared exactly, upper and lower case included. An empty text counts as a value: two
// of them are shared, while an empty and a filled one differ.
TEST(PictureMerge, TextsShareOnlyWhenEveryPictureHoldsTheSameExactText)
{
    const QString a = QStringLiteral("Alpen");
    CheckMergeCases<QString>({
        {"no picture", {}, false, false, {}},
        {"one picture", {a}, true, false, a},
        {"three alike", {a, a, a}, true, false, a},
        {"two differ", {a, QStringLiteral("Meer")}, false, true, {}},
        // Once differing, a later match does not bring the value back.
        {"differ, then match the first", {a, QStringLiteral("Meer"), a}, false, true, {}},
        {"case counts", {a, QStringLiteral("alpen")}, false, true, {}},
        {"all empty", {QString(), QString()}, true, false, QString()},
        {"empty and a text", {QString(), a}, false, true, {}},
        // The old marker values are values like any other.
        {"a stored unset marker", {QStringLiteral("x$x")}, true, false, QStringLiteral("x$x")},
        {"a stored differing marker", {QStringLiteral("$x$"), QStringLiteral("$x$")}, true, false, QStringLiteral("$x$")},
    });
}

TEST(PictureMerge, NumbersTellEmptyFromZero)
{
    using N = std::optional<double>;
    // A number left empty is an optional without a value, so it is not equal to a stored 0.0 and
    // the pair counts as differing. Negative numbers have no special meaning either.
    CheckMergeCases<N>({
        {"all empty", {N(), N()}, true, false, N()},
        {"empty and zero", {N(), N(0.0)}, false, true, N()},
        {"zero alike", {N(0.0), N(0.0)}, true, false, N(0.0)},
        {"a sentinel-like value", {N(-2.0), N(-2.0)}, true, false, N(-2.0)},
        {"two values", {N(5.0), N(6.0)}, false, true, N()},
    });
}

// ---- the base form ----

class ZKeyItem : public ZKeyedItem
{
public:
    ZKeyItem(QString key, QString text) : FKey(std::move(key)), FText(std::move(text)) {}
    QString ItemKey() const override { return FKey; }
    QString ItemText() const override { return FText; }

private:
    QString FKey, FText;
};

// The smallest form on the base: a text, a date and a combo with their boxes; OK writes the text
// as caption into every picture.
class ZProbeForm : public TDlgPictureForm
{
public:
    ZProbeForm() : TDlgPictureForm(QStringLiteral("DlgProbe"), nullptr)
    {
        // Inputs and boxes sit in separate containers because the edit right treats them
        // differently: without it the inputs are disabled and the boxes hidden.
        Inputs = new QWidget(this);
        Boxes = new QWidget(this);
        auto *inputs = new QVBoxLayout(Inputs);
        auto *boxes = new QVBoxLayout(Boxes);
        // Handed to SavePictures as the place for the focus, so it needs a focus policy that lets
        // it take the focus away from an edit whose entry has yet to be checked.
        Target = new QWidget(this);
        Target->setFocusPolicy(Qt::StrongFocus);
        Edit = new QLineEdit(Inputs);
        Date = new TBDBDateEdit(Inputs);
        Date->SetNullable(true);
        Combo = new TRecordComboBox(Inputs);
        Combo->AddRecord(std::make_unique<ZKeyItem>(QStringLiteral("K1"), QStringLiteral("eins")));
        Combo->AddRecord(std::make_unique<ZKeyItem>(QStringLiteral("K2"), QStringLiteral("zwei")));
        for (QWidget *control : {static_cast<QWidget *>(Edit), static_cast<QWidget *>(Date), static_cast<QWidget *>(Combo)})
            inputs->addWidget(control);
        // Ties the box to its control, so that a change made by the user in the control ticks the
        // box.
        EditBox = NewSaveBox(QStringLiteral("Chk_Save_Edit"), Edit, Boxes);
        DateBox = NewSaveBox(QStringLiteral("Chk_Save_Date"), Date, Boxes);
        ComboBox = NewSaveBox(QStringLiteral("Chk_Save_Combo"), Combo, Boxes);
        for (QCheckBox *box : {EditBox, DateBox, ComboBox})
            boxes->addWidget(box);
        ClearOnDelete(Combo);
        layout()->addWidget(Inputs);
        layout()->addWidget(Boxes);
        layout()->addWidget(Target);
        // Disables and hides the containers as the user's right demands and returns whether
        // editing is allowed.
        MayEdit = ApplyPictureEditRight({Inputs}, {Boxes});
    }

    // The callback runs once per picture that could be read, and Writes counts those calls.
    // SavePictures reports whether the saving took place, so Saved stays false after a refused
    // entry or a declined question.
    void Action_OkayExecute() override
    {
        Saved = SavePictures(Target, QStringLiteral("PICTURE_PROBE_SAVE"), false, [this](ZBild &picture) {
            ++Writes;
            picture.FieldByID(FieldIdCaption)->SetAsString(Edit->text());
        });
    }

    QWidget *Inputs, *Boxes, *Target;
    QLineEdit *Edit;
    TBDBDateEdit *Date;
    TRecordComboBox *Combo;
    QCheckBox *EditBox, *DateBox, *ComboBox;
    bool MayEdit = false;
    bool Saved = false;
    int Writes = 0;
};

class PictureFormTest : public PropertyDialogTest
{
protected:
    // The film is created with the first picture and reused after that, so the pictures of one
    // test share it.
    QString AddPicture(const QString &caption)
    {
        if (FFilm.isEmpty())
            FFilm = AddCaptionedRow(*FDb, tFilme, QStringLiteral("Film"));
        std::unique_ptr<ZDataRecord> film = FDb->GetTable(tFilme)->FindByUkey(FFilm);
        return AddCaptionedRow(*FDb, tBilder, caption,
                               [&](ZDataRecord &r) { r.FieldByID(ZBild::FieldFilm)->SetAsDataRecord(film.get()); });
    }

    static void Show(QWidget &form)
    {
        form.show();
        // Focus checks need an active window; without it a control would not receive the focus it
        // is given.
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    QString FFilm;
};

// Runs the same three changes twice, before and after the form is shown. The first round stands
// for the code that fills the form and must leave the boxes empty; the second stands for the user
// and must tick them.
TEST_F(PictureFormTest, OnlyTheUsersChangesTickTheBoxes)
{
    ZProbeForm form;
    struct Change
    {
        const char *Name;
        // The value has to change between the rounds, because setting the same one again gives no
        // change to react to. The date, for example, goes from 1 May to 2 May 2020.
        std::function<void(int round)> Make; // another value each round
        QCheckBox *Box;
    };
    const Change changes[] = {
        {"text", [&](int round) { form.Edit->setText(QStringLiteral("neu %1").arg(round)); }, form.EditBox},
        {"date", [&](int round) { form.Date->SetValue(QDate(2020, 5, 1 + round)); }, form.DateBox},
        {"combo", [&](int round) { SelectComboKey(form.Combo, round == 0 ? QStringLiteral("K1") : QStringLiteral("K2")); },
         form.ComboBox},
    };
    // Filling the form before it shows is no change of the user's.
    for (const Change &change : changes) {
        SCOPED_TRACE(change.Name);
        change.Make(0);
        EXPECT_FALSE(change.Box->isChecked());
        // The boxes are kept out of the keyboard order, so Tab moves from input to input.
        EXPECT_EQ(change.Box->focusPolicy(), Qt::NoFocus);
    }
    Show(form);
    for (const Change &change : changes) {
        SCOPED_TRACE(change.Name);
        change.Make(1);
        EXPECT_TRUE(change.Box->isChecked());
    }
}

TEST_F(PictureFormTest, DeleteInAComboClearsItsChoiceAndTicksItsBox)
{
    ZProbeForm form;
    // Chosen before the form is shown, so this step does not tick the box and the tick found below
    // must come from the Delete key.
    SelectComboKey(form.Combo, QStringLiteral("K1"));
    Show(form);
    form.Combo->setFocus();
    QTest::keyClick(form.Combo, Qt::Key_Delete);
    EXPECT_EQ(form.Combo->currentIndex(), -1);
    QString key;
    GetComboKey(form.Combo, key);
    // An empty choice yields "-", the form in which a reference without a target is stored.
    EXPECT_EQ(key, QStringLiteral("-"));
    EXPECT_TRUE(form.ComboBox->isChecked());
}

TEST_F(PictureFormTest, WithoutTheEditRightTheFormOnlyShows)
{
    struct Case
    {
        const char *Name;
        bool Edit;
    };
    for (const Case &c : {Case{"edit right", true}, Case{"view right only", false}}) {
        SCOPED_TRACE(c.Name);
        // The right is set before the form is built, since the form asks for it in its
        // constructor.
        GrantOnly(QStringLiteral("1000"), true, false, c.Edit);
        ZProbeForm form;
        Show(form);
        EXPECT_EQ(form.MayEdit, c.Edit);
        EXPECT_EQ(form.Action_Okay->isEnabled(), c.Edit);
        EXPECT_EQ(form.Inputs->isEnabled(), c.Edit);
        EXPECT_EQ(form.Boxes->isVisible(), c.Edit);
        // Enter does not slip past the disabled action.
        form.SetPictureKeys({AddPicture(QStringLiteral("alt"))});
        // setText also works on a disabled edit, so there is a change that could be saved, and
        // only the missing right prevents it.
        form.Edit->setText(QStringLiteral("neu"));
        ZScriptedPrompter prompter;
        // The question comes up just in the case with the edit right, so an answer is prepared for
        // that one alone.
        if (c.Edit)
            prompter.AnswerConfirm({mrYes, false, false});
        // Triggering a disabled action has no effect, so the save routine is not reached and
        // Writes stays 0 with the view right.
        form.Action_Okay->trigger();
        EXPECT_EQ(form.Writes, c.Edit ? 1 : 0);
    }
}

// The date entry is checked before the user is asked to confirm. The impossible date is reported
// once, the focus goes back to it, the form stays open and the changed text is not written to the
// picture.
TEST_F(PictureFormTest, OkWithAnInvalidEntryLeavesTheFocusThereAndWritesNothing)
{
    const QString picture = AddPicture(QStringLiteral("alt"));
    ZProbeForm form;
    form.SetPictureKeys({picture});
    Show(form);
    form.Edit->setText(QStringLiteral("neu"));
    form.Date->setFocus();
    // A fatal check, as the rest of the test has no meaning unless the focus really is in the date
    // field.
    ASSERT_EQ(QApplication::focusWidget(), form.Date);
    form.Date->setText(QStringLiteral("99.99.9999"));
    ZScriptedPrompter prompter;
    QStringList reported;
    // Collects the rejected texts, which shows both that the error was reported and that it was
    // reported once.
    QObject::connect(form.Date, &TBDBEdit::OnInputError, &form, [&](TBDBEdit *, const QString &text) { reported.append(text); });
    form.Action_OkayExecute();
    EXPECT_FALSE(form.Saved);
    EXPECT_EQ(form.Writes, 0);
    EXPECT_EQ(reported, QStringList{QStringLiteral("99.99.9999")});
    EXPECT_TRUE(prompter.Confirmations().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), form.Date);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Column(tBilder, picture, QStringLiteral("caption")), QStringLiteral("alt"));
}

// Of three keys the middle one has no row, so the loop must carry on past it: after a yes two
// pictures are written, after a no none.
TEST_F(PictureFormTest, TheSaveLoopWritesEachPictureOnceAfterTheConfirmationAndSkipsAGoneOne)
{
    struct Case
    {
        const char *Name;
        ZModalResult Answer;
        int Writes;
        QString Caption;
    };
    for (const Case &c : {Case{"confirmed", mrYes, 2, QStringLiteral("neu")}, Case{"declined", mrNo, 0, QStringLiteral("a")}}) {
        SCOPED_TRACE(c.Name);
        const QString a = AddPicture(QStringLiteral("a"));
        const QString b = AddPicture(QStringLiteral("b"));
        ZProbeForm form;
        form.SetPictureKeys({a, NewRecordKey(), b});
        Show(form);
        form.Edit->setText(QStringLiteral("neu"));
        ZScriptedPrompter prompter;
        prompter.AnswerConfirm({c.Answer, false, false});
        form.Action_OkayExecute();
        // Must be fatal because the entry at index 0 is read next; one question covers all the
        // pictures.
        ASSERT_EQ(prompter.Confirmations().size(), 1);
        EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("PICTURE_PROBE_SAVE"));
        EXPECT_TRUE(prompter.Confirmations()[0].WithUpdate);
        EXPECT_EQ(form.Saved, c.Answer == mrYes);
        EXPECT_EQ(form.Writes, c.Writes);
        // QDialog starts out with the result Rejected, so after a no the form simply has not been
        // accepted.
        EXPECT_EQ(form.result(), c.Answer == mrYes ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(Column(tBilder, a, QStringLiteral("caption")), c.Caption);
        // The case table holds the caption expected for the first picture; after a no the second
        // one must still have its own, "b".
        EXPECT_EQ(Column(tBilder, b, QStringLiteral("caption")), c.Answer == mrYes ? c.Caption : QStringLiteral("b"));
    }
}

} // namespace pictureeditingtest
