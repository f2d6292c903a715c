// The slide-tray choice and the filling of a tray, on a real catalogue: what the slots and the
// candidates list, and what each slot action writes.
#include "PropertyDialogTestSupport.h"

#include "DialogTestSupport.h"
#include "tools/Diamagazin.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "entities/Bild.h"
#include "entities/Diamagazine.h"
#include "entities/Favoriten.h"

#include <QAction>
#include <QRadioButton>
#include <QStandardItemModel>

using columndata::tBilder;
using columndata::tFavoriten;
using columndata::tFilme;
using columndata::tFilmtypen;

namespace slidetraydialogstest {

// Builds films, pictures and slide trays as stored rows, drives the two tray dialogs against them,
// and reads the changed columns back from the catalogue. The helpers chain by record key: a film
// type goes into a film, a film into its pictures, and a picture together with a tray into a
// placing. The rows are stored first and the dialog loads its tray afterwards. Slot numbers in the
// catalogue start at 1 while the dialog's rows start at 0, so slot 2 is selected as row 1.
class SlideTrayDialogs : public PropertyDialogTest
{
protected:
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        // The base set-up can leave FDb null. The film types below dereference it, so they are
        // added only when a catalogue is there.
        if (!FDb)
            return;
        FFramedType = AddFilmType(QStringLiteral("Dia"), true);
        FPrintType = AddFilmType(QStringLiteral("Negativ"), false);
    }

    QString AddFilmType(const QString &caption, bool framed)
    {
        // The flag "rahmbar" sits on the film kind, not on the film type. The type only points to
        // its kind by key, so two rows are needed, and the key returned is that of the type, which
        // AddFilm expects.
        const QString kind = AddCaptionedRow(*FDb, tFilmarten, caption, [&](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("rahmbar"))->SetAsBoolean(framed);
        });
        return AddCaptionedRow(*FDb, tFilmtypen, caption, [&](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("filmart"))->SetAsString(kind);
        });
    }

    // A film of the number and type with pictures at the positions.
    QString AddFilm(int number, const QString &type, QList<int> positions, QStringList *pictures = nullptr)
    {
        // The film row comes first because its pictures store its key.
        const QString film = AddCaptionedRow(*FDb, tFilme, QStringLiteral("Film %1").arg(number), [&](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(number);
            r.Fields().FieldByName(QStringLiteral("filmtyp"))->SetAsString(type);
        });
        // Pictures are added in the order of the list, and their keys are appended in the same
        // order. With positions {3, 1, 2}, pictures[2] is therefore the picture at position 2. The
        // list is not cleared, so a second film can append to it.
        for (int position : positions) {
            const QString key = AddCaptionedRow(*FDb, tBilder, QStringLiteral("Bild %1").arg(position), [&](ZDataRecord &r) {
                r.FieldByID(ZBild::FieldFilm)->SetAsString(film);
                r.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(position);
            });
            if (pictures)
                pictures->append(key);
        }
        // The film carries its own count of pictures, which is set here to the number of
        // positions.
        FDb->ExecSql(QStringLiteral("update filme set bilder = ? where ukey = ?"), {}, {int(positions.size()), film});
        return film;
    }

    // The callback runs after the defaults are set, so it can override them, for instance to mark
    // the tray as not to be filled. Without a callback the tray is open for filling.
    QString AddTray(int number, int slotCount, const std::function<void(ZDataRecord &)> &fill = {})
    {
        return AddCaptionedRow(*FDb, tDiamagazine, QStringLiteral("Magazin %1").arg(number), [&](ZDataRecord &r) {
            r.FieldByID(ZDiaMagazin::FieldNummer)->SetAsInteger(number);
            r.FieldByID(ZDiaMagazin::FieldSteckplaetze)->SetAsInteger(slotCount);
            r.FieldByID(ZDiaMagazin::FieldKeineBestueckung)->SetAsBoolean(false);
            if (fill)
                fill(r);
        });
    }

    // Puts the picture into the slot as stored rows, the tray counting it.
    void Place(const QString &tray, const QString &picture, int slot)
    {
        // Nothing is checked here: the slot may be taken or lie beyond the tray, and a tray that
        // held the picture before keeps its count. Slots are numbered from 1.
        FDb->ExecSql(QStringLiteral("update bilder set diamagazin = ?, diamagazinpos = ? where ukey = ?"), {},
                     {tray, slot, picture});
        // The count is a stored column apart from the pictures, so it has to be raised by hand to
        // match the placing.
        FDb->ExecSql(QStringLiteral("update diamagazine set bilder = bilder + 1 where ukey = ?"), {}, {tray});
    }

    // Reads the stored count rather than counting pictures, so an action that moves a slide but
    // forgets the count is noticed.
    int TrayCount(const QString &tray) { return Column(tDiamagazine, tray, QStringLiteral("bilder")).toInt(); }
    // A picture in no tray yields "-", not an empty string, and its slot number is then 0.
    QString TrayOf(const QString &picture) { return Column(tBilder, picture, QStringLiteral("diamagazin")); }
    int SlotOf(const QString &picture) { return Column(tBilder, picture, QStringLiteral("diamagazinpos")).toInt(); }

    // Creates the dialog without running it modally, so a test can call its actions step by step.
    // The caller owns it. A failed load is reported but does not end the test, because an ASSERT
    // cannot be used in a function that returns a value.
    std::unique_ptr<TDlgDiamagazinBestuecken> Filling(const QString &tray)
    {
        auto dialog = std::unique_ptr<TDlgDiamagazinBestuecken>(TDlgOrvena::create<TDlgDiamagazinBestuecken>());
        EXPECT_TRUE(dialog->LoadTray(tray));
        return dialog;
    }

    // The key of each slot's picture, empty for a free slot.
    static QStringList SlotKeys(const TDlgDiamagazinBestuecken &dialog)
    {
        QStringList keys;
        // Row 0 is slot 1. SlotPicture gives null for a free slot, which has to be tested before
        // the key is read.
        for (int row = 0; row < dialog.SlotCount(); ++row)
            keys.append(dialog.SlotPicture(row) ? dialog.SlotPicture(row)->Ukey() : QString());
        return keys;
    }

    // Chooses the combo's entry whose text is given, as the user does.
    static void ChooseSource(TDlgDiamagazinBestuecken &dialog, const QString &text)
    {
        const int index = dialog.Cb_Auswahl_->findText(text);
        // findText returns -1 for a missing text. The ASSERT leaves only this helper, so the
        // calling test goes on with the previous choice.
        ASSERT_GE(index, 0) << text.toStdString();
        dialog.Cb_Auswahl_->setCurrentIndex(index);
        // The handler is called directly because setCurrentIndex reports no change when the entry
        // is already the current one.
        dialog.Cb_Auswahl_Change();
    }

    static QStringList SourceTexts(const TDlgDiamagazinBestuecken &dialog)
    {
        QStringList texts;
        for (int i = 0; i < dialog.Cb_Auswahl_->count(); ++i)
            texts.append(dialog.Cb_Auswahl_->itemText(i));
        return texts;
    }

    static QStringList CandidatePositions(const TDlgDiamagazinBestuecken &dialog)
    {
        QStringList texts;
        // The texts keep the dialog's order, so comparing them checks sorting as well as
        // selection. Position 1 of film 2 reads "2-001".
        for (int row = 0; row < dialog.CandidateCount(); ++row)
            texts.append(dialog.Candidate(row)->GetFilmPosText());
        return texts;
    }

    // Keys of the two film types: slides of the first may go into a tray, pictures of the second
    // may not.
    QString FFramedType;
    QString FPrintType;
};

// Four trays cover the cases: number 2 has ten free slots, number 1 has its single slot taken,
// number 3 is barred from filling, and number 4 is empty. Only 2 and 4 pass the filter.
TEST_F(SlideTrayDialogs, TheChoiceOffersTraysWithFreeSlotsThatMayBeFilled)
{
    QStringList pictures;
    AddFilm(1, FFramedType, {1}, &pictures);
    const QString open = AddTray(2, 10);
    const QString full = AddTray(1, 1);
    Place(full, pictures[0], 1);
    AddTray(3, 10, [](ZDataRecord &r) { r.FieldByID(ZDiaMagazin::FieldKeineBestueckung)->SetAsBoolean(true); });
    const QString another = AddTray(4, 5);

    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        bool shown = false;
        // The callback is registered before the dialog is opened further down. It sets the flag so
        // that a dialog that never appears fails the test instead of skipping the checks inside.
        WhenShown<TDlgDiamagazinAuswaehlen>([&](TDlgDiamagazinAuswaehlen &dialog) {
            shown = true;
            EXPECT_TRUE(dialog.Action_BestueckbareOnly->isChecked());
            EXPECT_EQ(dialog.TrayCount(), 2);
            EXPECT_EQ(dialog.SelectedTrayKey(), open) << "the lowest number first";
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Diamagazin auswählen"));
            SaveScreenshot(dialog, QStringLiteral("slide-tray-choice.png"));
            // Every tray once the toggle is off, sorted by number.
            dialog.Action_BestueckbareOnly->trigger();
            EXPECT_EQ(dialog.TrayCount(), 4);
            EXPECT_EQ(dialog.SelectedTrayKey(), full);
            // The filter goes back on before the choice. Row 1 is then tray 4, whereas in the full
            // list 1, 2, 3, 4 it would be tray 2.
            dialog.Action_BestueckbareOnly->trigger();
            dialog.ListView->selectionModel()->select(dialog.ListView->model()->index(1, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            EXPECT_TRUE(dialog.Action_Okay->isEnabled());
            (ok ? dialog.Action_Okay : dialog.Action_Cancel)->trigger();
        });
        // A value other than empty at the start shows that Cancel clears the variable and does not
        // merely leave it alone.
        QString chosen = QStringLiteral("alt");
        ExecuteChooseSlideTray(chosen);
        EXPECT_TRUE(shown);
        EXPECT_EQ(chosen, ok ? another : QString());
    }
}

// The only tray has ten free slots but is barred, so free slots alone do not make a tray eligible.
// The message appears once and the earlier value of the variable is cleared.
TEST_F(SlideTrayDialogs, WithoutAFillableTrayTheChoiceSaysSoAndDoesNotOpen)
{
    AddTray(1, 10, [](ZDataRecord &r) { r.FieldByID(ZDiaMagazin::FieldKeineBestueckung)->SetAsBoolean(true); });
    ZScriptedPrompter prompter;
    QString chosen = QStringLiteral("alt");
    ExecuteChooseSlideTray(chosen);
    EXPECT_TRUE(chosen.isEmpty());
    ASSERT_EQ(prompter.Texts().size(), 1);
    EXPECT_EQ(prompter.Texts().first(), GetLangText(86));
}

TEST_F(SlideTrayDialogs, TheSlotsShowTheTraysPicturesAndTheFilmsOfferOnlyFreeFramedSlides)
{
    QStringList slides;
    // The positions are deliberately out of order: slides[0] is position 3, slides[1] is position
    // 1 and slides[2] is position 2.
    AddFilm(2, FFramedType, {3, 1, 2}, &slides);
    QStringList prints;
    AddFilm(1, FPrintType, {1}, &prints);
    QStringList placed;
    AddFilm(10, FFramedType, {1}, &placed);
    const QString tray = AddTray(1, 80);
    Place(tray, slides[2], 5);
    Place(tray, placed[0], 1);
    // A slot number outside the tray has no row.
    const QString stray = AddFilm(11, FFramedType, {1}, &placed);
    // Slot 81 of an 80-slot tray. The slide appears in no row, yet it still counts as placed, so
    // film 11 is missing from the sources below.
    Place(tray, placed[1], 81);

    auto dialog = Filling(tray);
    ASSERT_EQ(dialog->SlotCount(), 80);
    // The cast is unchecked: the slot list has to keep a QStandardItemModel, with the slot number
    // in column 0 and the picture's position in column 1.
    auto *slotModel = static_cast<QStandardItemModel *>(dialog->Lv_Bestueckung->model());
    EXPECT_EQ(slotModel->item(0, 0)->text(), QStringLiteral("001"));
    EXPECT_EQ(slotModel->item(79, 0)->text(), QStringLiteral("080"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Diamagazin \"Magazin 1\" bestücken"));
    QStringList expected(80, QString());
    // Slot 1 is index 0 and slot 5 is index 4. The remaining 78 entries stay empty.
    expected[0] = placed[0];
    expected[4] = slides[2];
    EXPECT_EQ(SlotKeys(*dialog), expected);
    EXPECT_EQ(slotModel->item(4, 1)->text(), QStringLiteral("2-002"));
    EXPECT_EQ(dialog->SelectedSlot(), 0);

    // Films of framed kinds that still have slides outside a tray; film 10's one slide is placed.
    EXPECT_TRUE(dialog->Rb_Filme->isChecked());
    // Film 1 is missing because its type cannot be framed, and films 10 and 11 because their
    // single slides already have a tray.
    EXPECT_EQ(SourceTexts(*dialog), QStringList({QStringLiteral("(0002) Film 2")}));
    ChooseSource(*dialog, QStringLiteral("(0002) Film 2"));
    // Position 2 is already in the tray. The other two come sorted by position, although position
    // 3 was stored first.
    EXPECT_EQ(CandidatePositions(*dialog), QStringList({QStringLiteral("2-001"), QStringLiteral("2-003")}));
    (void)stray;
}

// Follows one slot of a three-slot tray through three steps: filling it while free, refusing a
// replacement, and accepting one. The catalogue is read after each step, since the action writes
// at once and not only on closing.
TEST_F(SlideTrayDialogs, AddingPlacesTheSlideAndAskingBeforeReplacingAnOccupiedSlot)
{
    QStringList slides;
    AddFilm(1, FFramedType, {1, 2}, &slides);
    const QString tray = AddTray(1, 3);
    auto dialog = Filling(tray);
    ChooseSource(*dialog, QStringLiteral("(0001) Film 1"));
    dialog->SelectSlot(1);
    dialog->SelectCandidate(0);
    ASSERT_TRUE(dialog->Action_AddFoto->isEnabled());
    dialog->Action_AddFotoExecute();
    EXPECT_EQ(TrayOf(slides[0]), tray);
    EXPECT_EQ(SlotOf(slides[0]), 2);
    EXPECT_EQ(TrayCount(tray), 1);
    // The placed slide leaves the candidates, so row 0 now stands for slides[1].
    EXPECT_EQ(dialog->CandidateCount(), 1);
    EXPECT_EQ(dialog->SelectedSlot(), 2) << "the next slot waits for the next slide";

    // The occupied slot: No keeps it, Yes puts the first slide out and the second in.
    dialog->SelectSlot(1);
    // The selection has moved on to slot 3, so both slot and candidate are selected anew to aim at
    // the occupied slot 2.
    dialog->SelectCandidate(0);
    {
        // The block limits the prompter's life, so the next one starts with its own answer and an
        // empty list of texts.
        ZScriptedPrompter prompter({mrNo});
        dialog->Action_AddFotoExecute();
        EXPECT_EQ(prompter.Texts(), QStringList({GetLangText(87)}));
    }
    EXPECT_EQ(SlotOf(slides[0]), 2);
    EXPECT_EQ(TrayOf(slides[1]), QStringLiteral("-"));
    {
        ZScriptedPrompter prompter({mrYes});
        dialog->Action_AddFotoExecute();
    }
    EXPECT_EQ(TrayOf(slides[0]), QStringLiteral("-"));
    EXPECT_EQ(SlotOf(slides[0]), 0);
    EXPECT_EQ(SlotOf(slides[1]), 2);
    // One slide went out and one came in, so the count returns to 1. Counting only the addition
    // would give 2.
    EXPECT_EQ(TrayCount(tray), 1);
    EXPECT_EQ(SlotKeys(*dialog), QStringList({QString(), slides[1], QString()}));
}

// Covers two side effects of placing a slide: the tray it came from must lower its count, and a
// tray with a storage location replaces the storage noted on the slide itself.
TEST_F(SlideTrayDialogs, ASlideFromAnotherTrayLeavesItAndATrayWithAPlaceClearsTheSlidesOwn)
{
    const QString location = AddCaptionedRow(*FDb, tLagerorte, QStringLiteral("Keller"));
    QStringList slides;
    AddFilm(1, FFramedType, {1}, &slides);
    // The slide gets its own location and filing mark first, so there is something to clear later.
    FDb->ExecSql(QStringLiteral("update bilder set lagerort = ?, ablage = 'Kasten 3' where ukey = ?"), {},
                 {location, slides[0]});
    const QString other = AddTray(2, 5);
    Place(other, slides[0], 4);
    const QString tray = AddTray(1, 5, [&](ZDataRecord &r) { r.FieldByID(ZDiaMagazin::FieldLagerOrt)->SetAsString(location); });

    auto dialog = Filling(tray);
    dialog->Rb_Diamagazine->click();
    EXPECT_EQ(SourceTexts(*dialog), QStringList({QStringLiteral("(0002) Magazin 2")})) << "never the tray itself";
    ChooseSource(*dialog, QStringLiteral("(0002) Magazin 2"));
    ASSERT_EQ(dialog->CandidateCount(), 1);
    dialog->SelectSlot(0);
    // No candidate is selected beforehand: with a single slide in the list the action works on
    // that one.
    dialog->Action_AddFotoExecute();
    EXPECT_EQ(TrayOf(slides[0]), tray);
    EXPECT_EQ(SlotOf(slides[0]), 1);
    // The other tray drops from 1 to 0 while this one rises from 0 to 1, so no slide is counted
    // twice.
    EXPECT_EQ(TrayCount(other), 0);
    EXPECT_EQ(TrayCount(tray), 1);
    // An emptied reference to a record is stored as "-", while the filing mark, being plain text,
    // becomes an empty string.
    EXPECT_EQ(Column(tBilder, slides[0], QStringLiteral("lagerort")), QStringLiteral("-"));
    EXPECT_EQ(Column(tBilder, slides[0], QStringLiteral("ablage")), QString());
}

TEST_F(SlideTrayDialogs, TopicsAndFavouritesOfferTheirFreeFramedSlides)
{
    QStringList slides;
    AddFilm(1, FFramedType, {1, 2}, &slides);
    QStringList prints;
    AddFilm(2, FPrintType, {1}, &prints);
    const QString topic = AddCaptionedRow(*FDb, tThemen, QStringLiteral("Berge"));
    const QString favourite = AddCaptionedRow(*FDb, tFavoriten, QStringLiteral("Beste"));
    // The topic and the favourites each get one slide and one print. The print must be filtered
    // out, and slides[0] must not appear because it is linked to neither.
    for (const QString &picture : {slides[1], prints[0]}) {
        FDb->ExecSql(QStringLiteral("insert into bildthemen (ukey, bild, thema) values (?, ?, ?)"), {},
                     {NewRecordKey(), picture, topic});
        FDb->ExecSql(QStringLiteral("insert into favbilder (ukey, favorit, bild) values (?, ?, ?)"), {},
                     {NewRecordKey(), favourite, picture});
    }
    const QString tray = AddTray(1, 5);
    auto dialog = Filling(tray);
    dialog->Rb_Themen->click();
    // The topic's text starts with the separator, so the search text below needs the leading " / "
    // too.
    EXPECT_EQ(SourceTexts(*dialog), QStringList({QStringLiteral(" / Berge")}));
    ChooseSource(*dialog, QStringLiteral(" / Berge"));
    EXPECT_EQ(CandidatePositions(*dialog), QStringList({QStringLiteral("1-002")}));
    dialog->Rb_Favoriten->click();
    ChooseSource(*dialog, QStringLiteral("Beste"));
    EXPECT_EQ(CandidatePositions(*dialog), QStringList({QStringLiteral("1-002")}));
}

// Each case gives the slots of three slides before and after the action. A slide with slot 0 lies
// outside the tray and must stay there. Gaps between the slides move along when all go up, but
// opening a gap shifts the later ones down.
TEST_F(SlideTrayDialogs, MovingUpAndOpeningAGapShiftTheSlidesByOneSlot)
{
    QStringList s;
    AddFilm(1, FFramedType, {1, 2, 3}, &s);
    struct Case
    {
        const char *Name;
        QList<int> Slots; // slot of s[0], s[1], s[2]; 0: not placed
        int Selected;     // slot number
        bool AllUp;       // "Alle hoch", else "Einfügen"
        QList<int> After;
    };
    const Case cases[] = {
        // Slots 3 B, 4 free, 5 C with slot 2 free: B to 2, C to 4.
        {"all up", {0, 3, 5}, 3, true, {0, 2, 4}},
        // Slots 1 A, 2 B, 3 C, 4 free: a gap at 2.
        {"gap", {1, 2, 3}, 2, false, {1, 3, 4}},
        {"gap at a free slot", {1, 0, 3}, 2, false, {1, 0, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The same three slides serve all cases, so each round first takes them out of the tray
        // used before.
        FDb->ExecSql(QStringLiteral("update bilder set diamagazin = '-', diamagazinpos = 0"), {}, {});
        const QString tray = AddTray(9, 5);
        for (int i = 0; i < 3; ++i)
            if (c.Slots[i] > 0)
                Place(tray, s[i], c.Slots[i]);
        const int before = TrayCount(tray);
        auto dialog = Filling(tray);
        // The case names a slot number, the dialog expects a row: slot 3 is row 2.
        dialog->SelectSlot(c.Selected - 1);
        QAction *action = c.AllUp ? dialog->Action_MoveAllFotoUp : dialog->Action_Einfuegen;
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(SlotOf(s[i]), c.After[i]) << "slide " << i;
            if (c.After[i] > 0) {
                // The ASSERT guards the next line, which would otherwise read a key through a null
                // pointer.
                ASSERT_NE(dialog->SlotPicture(c.After[i] - 1), nullptr);
                EXPECT_EQ(dialog->SlotPicture(c.After[i] - 1)->Ukey(), s[i]);
            }
        }
        // Slides only change slots within the tray, so its count must stay the same.
        EXPECT_EQ(TrayCount(tray), before);
        if (c.AllUp)
            EXPECT_EQ(dialog->SelectedSlot(), c.Selected - 2) << "the slot of the first slide moved";
        else
            EXPECT_EQ(dialog->SlotPicture(c.Selected - 1), nullptr);
        // Each round adds a tray with number 9, so the old one is removed to leave just one.
        FDb->GetTable(tDiamagazine)->DeleteAll();
    }
}

// With slots 2 and 3 taken, removing needs a slide in the slot, and moving up needs a slide with a
// free slot before it. That holds for slot 2 but not for slot 3, whose neighbour is taken.
TEST_F(SlideTrayDialogs, SlotActionsAreEnabledByWhatTheSlotsHold)
{
    QStringList s;
    AddFilm(1, FFramedType, {1, 2}, &s);
    const QString tray = AddTray(1, 3);
    Place(tray, s[0], 2);
    Place(tray, s[1], 3);
    auto dialog = Filling(tray);
    struct Case
    {
        int Slot;
        bool Remove, Up, Insert;
    };
    // The last slot is taken: no gap can open anywhere.
    for (const Case &c : {Case{1, false, false, false}, Case{2, true, true, false}, Case{3, true, false, false}}) {
        SCOPED_TRACE(c.Slot);
        dialog->SelectSlot(c.Slot - 1);
        EXPECT_EQ(dialog->Action_RemFoto->isEnabled(), c.Remove);
        EXPECT_EQ(dialog->Action_MoveFotoUp->isEnabled(), c.Up);
        EXPECT_EQ(dialog->Action_MoveAllFotoUp->isEnabled(), c.Up);
        EXPECT_EQ(dialog->Action_Einfuegen->isEnabled(), c.Insert);
    }
    dialog->SelectSlot(2);
    dialog->Action_RemFoto->trigger();
    EXPECT_EQ(TrayOf(s[1]), QStringLiteral("-"));
    EXPECT_EQ(TrayCount(tray), 1);
    EXPECT_FALSE(dialog->Action_RemFoto->isEnabled());
    // Slot 3 is free again, so the slide in slot 2 has room to move down and a gap can open.
    EXPECT_TRUE(dialog->Action_Einfuegen->isEnabled());
}

// The question on closing offers to undo: Yes takes the slide out again, No keeps it, and Cancel
// returns to the dialog. The close box keeps the filling.
TEST_F(SlideTrayDialogs, ClosingWithYesUndoesTheFillingNoAndTheCloseBoxKeepIt)
{
    QStringList s;
    AddFilm(1, FFramedType, {1}, &s);
    struct Case
    {
        const char *Name;
        ZModalResult Answer; // mrNone: the close box
        bool Kept;
    };
    for (const Case &c : {Case{"yes", mrYes, false}, Case{"no", mrNo, true}, Case{"close box", mrNone, true}}) {
        SCOPED_TRACE(c.Name);
        FDb->ExecSql(QStringLiteral("update bilder set diamagazin = '-', diamagazinpos = 0"), {}, {});
        const QString tray = AddTray(1, 3);
        // The test opens the transaction and commits it after the dialog. With Yes the filling
        // must be gone although the commit still follows, and the dialog must leave no transaction
        // open.
        FDb->BeginTransaction();
        bool shown = false;
        WhenShown<TDlgDiamagazinBestuecken>([&](TDlgDiamagazinBestuecken &dialog) {
            shown = true;
            ChooseSource(dialog, QStringLiteral("(0001) Film 1"));
            dialog.SelectSlot(0);
            dialog.Action_AddFotoExecute();
            SaveScreenshot(dialog, QStringLiteral("slide-tray-filling.png"));
            if (c.Answer == mrNone) {
                // This path sets up no prompter because no answer is scripted for the close box.
                dialog.close();
                return;
            }
            {
                // Cancel keeps the dialog open.
                ZScriptedPrompter prompter({mrCancel});
                dialog.Action_Schliessen->trigger();
                EXPECT_TRUE(dialog.isVisible());
            }
            ZScriptedPrompter prompter({c.Answer});
            dialog.Action_Schliessen->trigger();
            // Only one text is expected, since the Cancel round was recorded by the earlier
            // prompter.
            EXPECT_EQ(prompter.Texts(), QStringList({GetLangText(381)}));
            EXPECT_FALSE(dialog.isVisible());
        });
        FillSlideTray(tray);
        FDb->CommitTransaction();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(FDb->InTransaction());
        EXPECT_EQ(TrayOf(s[0]), c.Kept ? tray : QStringLiteral("-"));
        // Undoing has to restore the tray's count as well as the picture's columns.
        EXPECT_EQ(TrayCount(tray), c.Kept ? 1 : 0);
        FDb->GetTable(tDiamagazine)->DeleteAll();
    }
}

} // namespace slidetraydialogstest
