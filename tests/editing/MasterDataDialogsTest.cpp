// The rules the simple master-data dialogs add to the base: proposed and unique numbers of
// quality levels and slide trays, the tray's storage taken from its pictures, the location and
// place pair, persons' display names, topics, the add buttons, and the explorer's entries.
#include "PropertyDialogTestSupport.h"

#include "Language.h"
#include "database/Customising.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

// Columns are addressed by database name and filled as text, number columns such as stufe
// included, so a fill callback needs no field ids.
void Set(ZDataRecord &r, const char *column, const QString &value)
{
    r.Fields().FieldByName(QString::fromLatin1(column))->SetAsString(value);
}

QSpinBox *Spin(TDlgEigenschaften &dialog, const char *name)
{
    return dialog.Control<QSpinBox>(QString::fromLatin1(name));
}

} // namespace

// One level with stufe 5 exists, so the dialog of a new level must open with 6. The script then
// tries the taken 5, is refused, puts the proposal back and saves in the same dialog. It is set up
// before NewEntityOfType because the dialog runs inside that call, and the local variables carry
// what it saw out to the checks below.
TEST_F(PropertyDialogTest, QualityLevelsAreProposedInTurnAndNeverUsedTwice)
{
    const QString good = AddCaptionedRow(*FDb, tQualitaeten, QStringLiteral("Gut"),
                                         [](ZDataRecord &r) { Set(r, "stufe", QStringLiteral("5")); });
    ZScriptedPrompter prompter;
    int proposed = 0;
    QString colour;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        proposed = Spin(dialog, "Edit_Stufe")->value();
        colour = dialog.Control<QComboBox>(QStringLiteral("Cb_ThumbColor"))->currentText();
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Sehr gut"));
        Spin(dialog, "Edit_Stufe")->setValue(5);
        // A refused OK returns false and leaves the dialog usable, which is why the next lines can
        // correct the number and confirm again.
        EXPECT_FALSE(dialog.Action_OkayExecute());
        Spin(dialog, "Edit_Stufe")->setValue(proposed);
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    NewEntityOfType(QStringLiteral("1002"), key);
    EXPECT_EQ(proposed, 6);
    EXPECT_EQ(colour, GetFormText(QStringLiteral("DlgQualitaetsstufeEigenschaften"), QStringLiteral("Cb_ThumbColor__8__")));
    // The list is compared as a whole: one message for the taken 5, and none for the OK that went
    // through.
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(170)});
    EXPECT_EQ(Column(tQualitaeten, key, QStringLiteral("stufe")), QStringLiteral("6"));
    // The colour is stored as a decimal number in text form: 0xC0C0C0 is read back as 12632256.
    EXPECT_EQ(Column(tQualitaeten, key, QStringLiteral("thumbcolor")), QString::number(0xC0C0C0));

    // Saving a level under its own number is no clash.
    prompter.Clear();
    // This dialog leaves the number at 5, the value its own row already holds. The uniqueness
    // check must therefore leave out the record being edited, or no existing level could be
    // renamed.
    ZDialogScript again([](TDlgEigenschaften &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Gut genug"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    // The returned key equals the one passed in, so the row was updated in place and no second
    // level was created.
    EXPECT_EQ(RunPropertyDialog(ReadEntry(tQualitaeten, good)), good);
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_EQ(Column(tQualitaeten, good, QStringLiteral("caption")), QStringLiteral("Gut genug"));
}

// At the first OK the tray has all three faults at once: no name, no slots and a taken number.
// Just one message comes per try, so the check stops at the first fault it finds. The script then
// mends one fault at a time, which brings up the messages 88, 89 and 90 in turn.
TEST_F(PropertyDialogTest, SlideTraysCheckNameSlotsAndNumberInThatOrder)
{
    AddCaptionedRow(*FDb, tDiamagazine, QStringLiteral("Alt"), [](ZDataRecord &r) {
        Set(r, "nummer", QStringLiteral("12"));
        Set(r, "steckplaetze", QStringLiteral("50"));
    });
    ZScriptedPrompter prompter;
    int proposed = 0;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        proposed = Spin(dialog, "Edit_Nummer")->value();
        // The clash is set up before the first OK, so it is present in all three refused tries and
        // still gets reported last.
        Spin(dialog, "Edit_Nummer")->setValue(12);
        EXPECT_FALSE(dialog.Action_OkayExecute()); // no name
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Neu"));
        EXPECT_FALSE(dialog.Action_OkayExecute()); // no slots
        Spin(dialog, "Edit_Steckplaetze")->setValue(36);
        EXPECT_FALSE(dialog.Action_OkayExecute()); // number taken
        Spin(dialog, "Edit_Nummer")->setValue(proposed);
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    NewEntityOfType(QStringLiteral("0600"), key);
    // The highest number in the table is 12, so the proposal is 12 + 1 = 13.
    EXPECT_EQ(proposed, 13);
    EXPECT_EQ(prompter.Texts(), (QStringList{GetLangText(88), GetLangText(89), GetLangText(90)}));
    EXPECT_EQ(Column(tDiamagazine, key, QStringLiteral("nummer")), QStringLiteral("13"));
    EXPECT_EQ(Column(tDiamagazine, key, QStringLiteral("steckplaetze")), QStringLiteral("36"));
}

// Two trays hold one picture apiece with the same storage. Giving the first tray a location must
// clear the storage of its own picture and leave that of the other tray's picture as it was.
TEST_F(PropertyDialogTest, ALocationForATrayTakesTheStorageOfItsPicturesAway)
{
    // This location gets no places, so the combo must leave it out and end up with one entry
    // instead of two.
    AddCaptionedRow(*FDb, tLagerorte, QStringLiteral("Leer"));
    const QString cellar = AddCaptionedRow(*FDb, tLagerorte, QStringLiteral("Keller"));
    // "B Regal" is inserted before "A Regal" on purpose: if the places came in the order of
    // insertion, the wrong one would be preselected.
    const QString second = AddCaptionedRow(*FDb, tLagerplaetze, QStringLiteral("B Regal"),
                                           [&](ZDataRecord &r) { Set(r, "lagerort", cellar); });
    const QString first = AddCaptionedRow(*FDb, tLagerplaetze, QStringLiteral("A Regal"),
                                          [&](ZDataRecord &r) { Set(r, "lagerort", cellar); });
    const QString tray = AddCaptionedRow(*FDb, tDiamagazine, QStringLiteral("Magazin"), [](ZDataRecord &r) {
        Set(r, "nummer", QStringLiteral("1"));
        Set(r, "steckplaetze", QStringLiteral("36"));
    });
    const QString other = AddCaptionedRow(*FDb, tDiamagazine, QStringLiteral("Anderes"), [](ZDataRecord &r) {
        Set(r, "nummer", QStringLiteral("2"));
        Set(r, "steckplaetze", QStringLiteral("36"));
    });
    // The pictures are inserted by plain SQL with location, place and ablage all filled, so a
    // later change in any of the three columns shows.
    for (const QString &owner : {tray, other})
        FDb->ExecSql(QStringLiteral("insert into bilder (ukey, caption, diamagazin, lagerort, lagerplatz, ablage) "
                                    "values (?, ?, ?, ?, ?, ?)"),
                     {}, {NewRecordKey(), QStringLiteral("Bild"), owner, cellar, second, QStringLiteral("Kasten")});
    ZScriptedPrompter prompter;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        auto *locations = dialog.Control<TRecordComboBox>(QStringLiteral("LagerOrtCombo_"));
        auto *places = dialog.Control<TRecordComboBox>(QStringLiteral("LagerPlatzCombo_"));
        // A location without places is not offered; none chosen leaves the places off.
        EXPECT_EQ(locations->count(), 1);
        EXPECT_EQ(locations->findText(QStringLiteral("Leer")), -1);
        EXPECT_FALSE(places->isEnabled());
        // Choosing a location fills the second combo with that location's places, enables it and
        // selects its first entry.
        SelectComboKey(locations, cellar);
        EXPECT_TRUE(places->isEnabled());
        ASSERT_EQ(places->count(), 2);
        EXPECT_EQ(GetComboRecord(places)->ItemKey(), first); // the first by caption
        // Delete clears the location, and the places follow: the list is emptied and switched off,
        // so no place can stay behind without its location.
        QTest::keyClick(locations, Qt::Key_Delete);
        EXPECT_FALSE(places->isEnabled());
        EXPECT_EQ(places->count(), 0);
        // The choice was just cleared, so it is made again; the save has to start from a chosen
        // location and the place that was preselected with it.
        SelectComboKey(locations, cellar);
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    EXPECT_EQ(RunPropertyDialog(ReadEntry(tDiamagazine, tray)), tray);
    EXPECT_EQ(Column(tDiamagazine, tray, QStringLiteral("lagerort")), cellar);
    EXPECT_EQ(Column(tDiamagazine, tray, QStringLiteral("lagerplatz")), first);
    // The three columns are joined into one text for a single comparison. A reference without a
    // target is stored as "-", and ablage must be an empty text, not NULL, since joining with NULL
    // would give NULL instead of "-/-/".
    const QString storage = QStringLiteral("select lagerort || '/' || lagerplatz || '/' || ablage from bilder "
                                           "where diamagazin = ?");
    EXPECT_EQ(ReadColumn(*FDb->Backend(), storage, {tray}), QStringList{QStringLiteral("-/-/")});
    EXPECT_EQ(ReadColumn(*FDb->Backend(), storage, {other}),
              QStringList{cellar + QLatin1Char('/') + second + QStringLiteral("/Kasten")});
}

// Runs the same input through the three values of setting 10011. With 0 the name is free and stays
// "Frei"; with 1 it is built as "Berg, Ute" and with 2 as "Ute Berg", and in both of these cases
// the field is read-only.
TEST_F(PropertyDialogTest, APersonsDisplayNameFollowsTheDatabasesRule)
{
    const struct
    {
        int Rule;
        const char *Shown;
        bool ReadOnly;
    } cases[] = {{0, "Frei", false}, {1, "Berg, Ute", true}, {2, "Ute Berg", true}};
    ZCustomising settings(FDb.get());
    // The global pointer refers to a local object, so it has to be reset before the test ends;
    // otherwise it would point to a destroyed object.
    Customising = &settings;
    ZScriptedPrompter prompter;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Rule);
        settings.SetInteger(10011, c.Rule);
        bool readOnly = false;
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            readOnly = dialog.Edit_Bezeichnung->isReadOnly();
            // QLineEdit accepts setText even when it is read-only. "Frei" is therefore entered
            // under all three rules, and rules 1 and 2 have to replace it with the name built from
            // the two parts.
            dialog.Edit_Bezeichnung->setText(QStringLiteral("Frei"));
            dialog.Control<QLineEdit>(QStringLiteral("Edit_Name1"))->setText(QStringLiteral("Berg"));
            dialog.Control<QLineEdit>(QStringLiteral("Edit_Name2"))->setText(QStringLiteral("Ute"));
            // The blanks around the text must be gone from the stored value.
            dialog.Control<QLineEdit>(QStringLiteral("Edit_Copyrigth"))->setText(QStringLiteral("  U. Berg "));
            EXPECT_TRUE(dialog.Action_OkayExecute());
        });
        QString key;
        NewEntityOfType(QStringLiteral("0500"), key);
        EXPECT_EQ(readOnly, c.ReadOnly);
        EXPECT_EQ(Column(tPersonen, key, QStringLiteral("caption")), QString::fromUtf8(c.Shown));
        EXPECT_EQ(Column(tPersonen, key, QStringLiteral("copyright")), QStringLiteral("U. Berg"));
    }
    Customising = nullptr;
}

// The caption keeps its outer blanks here, unlike a film group's, which is trimmed. The test also
// covers the OK shortcut around the memo, the lower-case code and the preset topic group.
TEST_F(PropertyDialogTest, TopicsKeepTheirCaptionAsTypedAndTheirCodeInLowerCase)
{
    const QString group = AddCaptionedRow(*FDb, tThemengruppen, QStringLiteral("Natur"));
    ZScriptedPrompter prompter;
    QList<QKeySequence> insideMemo;
    QList<QKeySequence> afterMemo;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral(" Bäume "));
        auto *code = dialog.Control<QLineEdit>(QStringLiteral("Edit_IPTCCode"));
        // The code is typed key by key, as a user would do it; setText would bypass a validator
        // and the key handling of the edit.
        QTest::keyClicks(code, QStringLiteral("AbC"));
        auto *memo = dialog.Control<QPlainTextEdit>(QStringLiteral("Memo_Beschreibung"));
        // The focus events are sent straight to the memo, so the result does not depend on which
        // window the system has made active. While the memo has the focus, OK must have no
        // shortcut, or Return would confirm the dialog instead of starting a new line.
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(memo, &in);
        insideMemo = dialog.Action_Okay->shortcuts();
        memo->setPlainText(QStringLiteral("Laub\nNadel"));
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(memo, &out);
        // Leaving the memo has to bring the shortcuts back; without that Return would no longer
        // confirm the dialog from the other fields.
        afterMemo = dialog.Action_Okay->shortcuts();
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    // The pair presets field 101 of the new record with the group's key. The script does not touch
    // the group, so the stored themengruppe can come from this preset alone.
    NewEntityOfType(QStringLiteral("1001"), key, {{101, group}});
    EXPECT_TRUE(insideMemo.isEmpty());
    EXPECT_TRUE(afterMemo.contains(QKeySequence(Qt::Key_Return)));
    EXPECT_EQ(Column(tThemen, key, QStringLiteral("caption")), QStringLiteral(" Bäume "));
    EXPECT_EQ(Column(tThemen, key, QStringLiteral("iptccode")), QStringLiteral("abc"));
    EXPECT_EQ(Column(tThemen, key, QStringLiteral("themengruppe")), group);
    // The memo text is split at its line break, so "Laub\nNadel" comes back as two strings.
    EXPECT_EQ(ReadEntry(tThemen, key)->FieldByID(103)->AsStrings(), (QStringList{QStringLiteral("Laub"), QStringLiteral("Nadel")}));
}

// Two scripts wait at the same time, each bound to a dialog by name. The outer one clicks the add
// button, which brings up the second dialog and with it the nested script; after that the outer
// script goes on and saves.
TEST_F(PropertyDialogTest, AnAddButtonCreatesTheReferencedRecordAndChoosesIt)
{
    ZScriptedPrompter prompter;
    bool outerHidden = false;
    bool outerBack = false;
    ZDialogScript nested(
        [&](TDlgEigenschaften &dialog) {
            // Records that the nested dialog came up; the flag is checked once both dialogs are
            // closed.
            outerHidden = true;
            dialog.Edit_Bezeichnung->setText(QStringLiteral("Katzen"));
            EXPECT_TRUE(dialog.Action_OkayExecute());
        },
        QStringLiteral("DlgGattungEigenschaften"));
    ZDialogScript outer(
        [&](TDlgEigenschaften &dialog) {
            dialog.Edit_Bezeichnung->setText(QStringLiteral("Mieze"));
            auto *button = dialog.findChild<QToolButton *>(QStringLiteral("AddGattungButton"));
            ASSERT_TRUE(button->isEnabled());
            // The click returns after the nested dialog has been closed, so the lines below can
            // already look at its result in the combo.
            button->click();
            outerBack = dialog.isVisible() && dialog.isEnabled();
            EXPECT_EQ(dialog.Control<TRecordComboBox>(QStringLiteral("GattungenCombo_"))->currentText(),
                      QStringLiteral("Katzen"));
            EXPECT_TRUE(dialog.Action_OkayExecute());
        },
        QStringLiteral("DlgTierEigenschaften"));
    QString key;
    NewEntityOfType(QStringLiteral("0200"), key);
    EXPECT_TRUE(outerHidden);
    EXPECT_TRUE(outerBack);
    const QStringList species = ReadColumn(*FDb->Backend(), QStringLiteral("select ukey from gattungen"));
    // A fatal check, because species[0] is read next and must exist. It also shows that the button
    // stored exactly one record.
    ASSERT_EQ(species.size(), 1);
    EXPECT_EQ(Column(tTiere, key, QStringLiteral("gattung")), species[0]);
}

// The new maker is saved with the films-only box ticked and is then filtered out of the tray's
// maker combo. The user gets message 92 in place of a new choice, while the record itself stays in
// the table.
TEST_F(PropertyDialogTest, AMakerOfFilmsOnlyIsNotOfferedForHardware)
{
    ZScriptedPrompter prompter;
    ZDialogScript nested(
        [&](TDlgEigenschaften &dialog) {
            dialog.Edit_Bezeichnung->setText(QStringLiteral("Agfa"));
            dialog.findChild<QCheckBox *>(QStringLiteral("Chk_NurFilme"))->setChecked(true);
            EXPECT_TRUE(dialog.Action_OkayExecute());
        },
        QStringLiteral("DlgHerstellerEigenschaften"));
    // Starts at -1 so that the expected 0 proves that the outer script ran and counted the
    // entries.
    int offered = -1;
    ZDialogScript outer(
        [&](TDlgEigenschaften &dialog) {
            dialog.findChild<QToolButton *>(QStringLiteral("AddHawaHerstButton"))->click();
            offered = dialog.Control<TRecordComboBox>(QStringLiteral("HawaHerstCombo_"))->count();
            // The tray is cancelled, yet the maker created from within its dialog must remain, as
            // the row count at the end shows.
            dialog.Action_CancelExecute();
        },
        QStringLiteral("DlgDiamagazinEigenschaften"));
    QString key;
    NewEntityOfType(QStringLiteral("0600"), key);
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(92)});
    EXPECT_EQ(Rows(tHersteller), 1); // saved all the same
}

// The confirming round comes first and stores "Diapositiv". The second round enters "Verworfen"
// and cancels, so it must still find "Diapositiv". Turning the rounds around would make the last
// check fail for the cancelled one.
TEST_F(PropertyDialogTest, TheExplorersPropertiesEntryEditsUnderALockAndCommitsOnConfirm)
{
    const QString kind = AddCaptionedRow(*FDb, tFilmarten, QStringLiteral("Dia"));
    ZScriptedPrompter prompter;
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        bool inTransaction = false;
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            // Read while the dialog is open, because the transaction has to be over again by the
            // time the call returns.
            inTransaction = DataBase->InTransaction();
            dialog.Edit_Bezeichnung->setText(confirm ? QStringLiteral("Diapositiv") : QStringLiteral("Verworfen"));
            if (confirm)
                EXPECT_TRUE(dialog.Action_OkayExecute());
            else
                dialog.Action_CancelExecute();
        });
        // The key comes back after a confirmed edit, and an empty string after a cancelled one.
        EXPECT_EQ(EditRecordProperties(QStringLiteral("0101"), kind), confirm ? kind : QString());
        EXPECT_TRUE(inTransaction);
        EXPECT_FALSE(FDb->InTransaction());
        EXPECT_EQ(Column(tFilmarten, kind, QStringLiteral("caption")), QStringLiteral("Diapositiv"));
    }
    // A key that names no row opens nothing.
    EXPECT_TRUE(EditRecordProperties(QStringLiteral("0101"), NewRecordKey()).isEmpty());
}

// Confirms a new film group with blanks around its caption. They are trimmed before the row is
// stored, and the ticked box is kept as "1".
TEST_F(PropertyDialogTest, AFilmGroupKeepsItsNoFilmsFlag)
{
    ZScriptedPrompter prompter;
    ZDialogScript script([](TDlgEigenschaften &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("  Archiv  "));
        dialog.findChild<QCheckBox *>(QStringLiteral("Chk_NoFilms"))->setChecked(true);
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    NewEntityOfType(QStringLiteral("0023"), key);
    EXPECT_EQ(Column(tFilmgroups, key, QStringLiteral("caption")), QStringLiteral("Archiv"));
    EXPECT_EQ(Column(tFilmgroups, key, QStringLiteral("nofilms")), QStringLiteral("1"));
}

// The dialog is confirmed without any input, so what the new row holds comes from the copy itself.
// Type, maker and slots are taken over, the name gets a prefix, and the number 7 is replaced by
// the next free one, 8.
TEST_F(PropertyDialogTest, ACopyIsANewRecordWithTheSourcesValuesAndANumberOfItsOwn)
{
    const QString maker = AddCaptionedRow(*FDb, tHersteller, QStringLiteral("Leitz"));
    const QString tray = AddCaptionedRow(*FDb, tDiamagazine, QStringLiteral("Magazin"), [&](ZDataRecord &r) {
        Set(r, "nummer", QStringLiteral("7"));
        Set(r, "steckplaetze", QStringLiteral("50"));
        Set(r, "typ", QStringLiteral("LKM"));
        Set(r, "hersteller", maker);
    });
    ZScriptedPrompter prompter;
    QString shownName;
    int shownNumber = 0;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        shownName = dialog.Edit_Bezeichnung->text();
        shownNumber = Spin(dialog, "Edit_Nummer")->value();
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    // Any class of the tray's code will do: a copy asks only for the same type code.
    const ZEntryClass trayClass = [](ZRecordContext *db) -> std::unique_ptr<ZEntry> {
        return std::make_unique<ZTableEntry>(db, QStringLiteral("0600"));
    };
    CopyEntity(trayClass, *ReadEntry(tDiamagazine, tray), key);
    ASSERT_FALSE(key.isEmpty());
    EXPECT_NE(key, tray);
    EXPECT_EQ(shownName, GetLangText(449) + QStringLiteral(" Magazin"));
    EXPECT_EQ(shownNumber, 8);
    EXPECT_EQ(Column(tDiamagazine, key, QStringLiteral("typ")), QStringLiteral("LKM"));
    EXPECT_EQ(Column(tDiamagazine, key, QStringLiteral("hersteller")), maker);
    EXPECT_EQ(Column(tDiamagazine, key, QStringLiteral("steckplaetze")), QStringLiteral("50"));
    // The source has to keep its own number; the copy must not write back to it.
    EXPECT_EQ(Column(tDiamagazine, tray, QStringLiteral("nummer")), QStringLiteral("7"));
}

// A second session holds the row lock first, and the entry must then give a locked message instead
// of a dialog. Once that lock is gone, the same call has to work normally.
TEST_F(PropertyDialogTest, OnAServerTheExplorersPropertiesEntryOpensNothingWhileAnotherSessionHoldsTheRow)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    std::unique_ptr<ZDataBase> mine = OpenMariaDbCatalogue(server);
    ASSERT_NE(mine, nullptr);
    // EditRecordProperties takes no database argument, so the session it works in is set through
    // the global pointer.
    DataBase = mine.get();
    const QString kind = AddCaptionedRow(*mine, tFilmarten, QStringLiteral("Dia"));
    ZDataBase other;
    other.AttachBackend(OpenMySqlDatabase(server.Params()), false);
    // A row lock lasts until its transaction ends, so the other session keeps this one open for as
    // long as the row is to be held.
    other.BeginTransaction();
    std::unique_ptr<ZDataRecord> held = other.GetTable(tFilmarten)->FindByUkey(kind);
    ASSERT_TRUE(held->LockForEdit());

    ZScriptedPrompter prompter;
    {
        // Should a dialog come up after all, this script cancels it, so the test fails at the
        // checks below rather than waiting for input. The enclosing block ends the script before
        // the next one is set up.
        ZDialogScript script([](TDlgEigenschaften &dialog) { dialog.Action_CancelExecute(); });
        EXPECT_TRUE(EditRecordProperties(QStringLiteral("0101"), kind).isEmpty());
        // Lets waiting events run first, so that a script call still pending would be counted by
        // the check that follows.
        QApplication::processEvents();
        EXPECT_FALSE(script.Fired());
        EXPECT_EQ(prompter.RecordLockedBoxes().size(), 1);
        EXPECT_FALSE(mine->InTransaction());
    }
    other.RollbackTransaction();

    ZDialogScript script([](TDlgEigenschaften &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Diapositiv"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    EXPECT_EQ(EditRecordProperties(QStringLiteral("0101"), kind), kind);
    const QString caption = QStringLiteral("select caption from filmarten where ukey = ?");
    // Read through the other session, which sees the new caption because the edit has been
    // committed.
    EXPECT_EQ(ReadColumn(*other.Backend(), caption, {kind}), QStringList{QStringLiteral("Diapositiv")});
}
