// Writing a record through its property dialog on a real catalogue: what OK, Apply, Cancel and
// the close box leave in the table and give back, the rights, an unchanged record that stays
// unwritten, the Delete key of the combos, and a failed save that writes nothing.
#include "PropertyDialogTestSupport.h"

#include "framework/DialogRegistry.h"
#include "Language.h"
#include "database/CustomisingLoad.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include "records/TableNumbers.h"

namespace property_dialog_save_test {

// A row of each simple kind with every field its dialog shows set, references included.
struct ZSeedCase
{
    // Appears in the failure output only; two seeds may share code and table, as the qualities do.
    const char *Name;
    const char *Code;
    int Table;
    // Gets the database as well, so that it can create the rows its record refers to. It may be
    // empty for a kind that needs nothing beyond its caption.
    std::function<void(ZDataBase &, ZDataRecord &)> Fill;
};

// Creates the row to be referred to and returns its key. Each call makes a new row, so the animal
// and the object both owned by Ute refer to two different persons.
QString Ref(ZDataBase &db, int table, const QString &caption,
            const std::function<void(ZDataRecord &)> &fill = {})
{
    return AddCaptionedRow(db, table, caption, fill);
}

// The column must belong to the record's table, since the field is used without a check.
void Set(ZDataRecord &r, const char *column, const QString &value)
{
    r.Fields().FieldByName(QString::fromLatin1(column))->SetAsString(value);
}

const std::vector<ZSeedCase> &SeedCases()
{
    // Built once and shared by the tests. The functions capture nothing and get the database
    // handed in, so they work with whatever catalogue the running test has open.
    static const std::vector<ZSeedCase> cases = {
        {"film kind", "0101", tFilmarten, [](ZDataBase &, ZDataRecord &r) { Set(r, "rahmbar", "1"); }},
        {"maker", "0001", tHersteller, [](ZDataBase &, ZDataRecord &r) { Set(r, "auchfilme", "1"); }},
        {"species", "0201", tGattungen, {}},
        {"animal", "0200", tTiere,
         [](ZDataBase &db, ZDataRecord &r) {
             Set(r, "gattung", Ref(db, tGattungen, QStringLiteral("Hunde")));
             Set(r, "besitzer", Ref(db, tPersonen, QStringLiteral("Ute")));
         }},
        {"object kind", "0301", tObjektarten, {}},
        {"object", "0300", tObjekte,
         [](ZDataBase &db, ZDataRecord &r) {
             Set(r, "objektart", Ref(db, tObjektarten, QStringLiteral("Fahrzeug")));
             Set(r, "besitzer", Ref(db, tPersonen, QStringLiteral("Ute")));
         }},
        {"quality in the list's colours", "1002", tQualitaeten,
         [](ZDataBase &, ZDataRecord &r) {
             Set(r, "stufe", QStringLiteral("7"));
             // The colour is stored as decimal text, so 0x0000FF becomes 255.
             Set(r, "thumbcolor", QString::number(0x0000FF));
         }},
        {"quality in a colour of its own", "1002", tQualitaeten,
         [](ZDataBase &, ZDataRecord &r) {
             Set(r, "stufe", QStringLiteral("8"));
             // Stored as 1193046. The value is not among the colours the list offers, so the
             // dialog has to carry it through loading and saving without replacing it.
             Set(r, "thumbcolor", QString::number(0x123456));
         }},
        // Shown in the default colour, which an untouched save must not write.
        {"quality without a colour", "1002", tQualitaeten,
         [](ZDataBase &, ZDataRecord &r) { Set(r, "stufe", QStringLiteral("9")); }},
        {"storage location", "0700", tLagerorte, {}},
        {"storage place", "0701", tLagerplaetze,
         [](ZDataBase &db, ZDataRecord &r) { Set(r, "lagerort", Ref(db, tLagerorte, QStringLiteral("Keller"))); }},
        {"export definition", "1005", tExportdefs,
         [](ZDataBase &db, ZDataRecord &r) {
             Set(r, "exportgroup", Ref(db, tExportgroups, QStringLiteral("Web")));
             Set(r, "nopictures", QStringLiteral("1"));
         }},
        {"topic group", "1003", tThemengruppen,
         [](ZDataBase &, ZDataRecord &r) {
             // Two lines, so that a save which joined or dropped lines would show up as a changed
             // row.
             r.Fields().FieldByName(QStringLiteral("beschreibung"))->SetAsStrings({QStringLiteral("Erste"), QStringLiteral("Zweite")});
         }},
        {"topic", "1001", tThemen,
         [](ZDataBase &, ZDataRecord &r) {
             // Passing through a number on its way would cost this value its leading zero and
             // change the row.
             Set(r, "iptccode", QStringLiteral("04000000"));
             r.Fields().FieldByName(QStringLiteral("beschreibung"))->SetAsStrings({QStringLiteral("Wirtschaft")});
         }},
        {"person group", "0501", tPersonengruppen, {}},
        {"person", "0500", tPersonen,
         [](ZDataBase &db, ZDataRecord &r) {
             Set(r, "name1", QStringLiteral("Berg"));
             Set(r, "name2", QStringLiteral("Ute"));
             Set(r, "personengruppe", Ref(db, tPersonengruppen, QStringLiteral("Familie")));
             Set(r, "copyright", QStringLiteral("U. Berg"));
             Set(r, "forcopyright", QStringLiteral("1"));
         }},
        {"slide tray", "0600", tDiamagazine,
         [](ZDataBase &db, ZDataRecord &r) {
             const QString location = Ref(db, tLagerorte, QStringLiteral("Schrank"));
             // The location gets two places and the tray refers to the second. A dialog that
             // simply took the first place of the location would be noticed.
             Ref(db, tLagerplaetze, QStringLiteral("Fach 1"), [&](ZDataRecord &p) { Set(p, "lagerort", location); });
             const QString place = Ref(db, tLagerplaetze, QStringLiteral("Fach 2"),
                                       [&](ZDataRecord &p) { Set(p, "lagerort", location); });
             Set(r, "nummer", QStringLiteral("4"));
             Set(r, "diagroup", Ref(db, tDiagroups, QStringLiteral("Urlaub")));
             Set(r, "typ", QStringLiteral("LKM"));
             Set(r, "steckplaetze", QStringLiteral("50"));
             Set(r, "hersteller", Ref(db, tHersteller, QStringLiteral("Leitz")));
             Set(r, "keinebestueckung", QStringLiteral("1"));
             // Location and place must fit together, because the place combo is filled from the
             // selected location. A place from elsewhere could not be shown.
             Set(r, "lagerort", location);
             Set(r, "lagerplatz", place);
         }},
        {"export group", "0021", tExportgroups, {}},
        {"film group", "0023", tFilmgroups, [](ZDataBase &, ZDataRecord &r) { Set(r, "nofilms", QStringLiteral("1")); }},
        {"slide-tray group", "0024", tDiagroups, {}},
    };
    return cases;
}

TEST_F(PropertyDialogTest, ASeededRecordSurvivesLoadAndSaveUnchanged)
{
    // Stands in for the message boxes during all passes; the end of the test checks that it was
    // never used.
    ZScriptedPrompter prompter;
    for (const ZSeedCase &seed : SeedCases()) {
        // Each seed runs twice on a new row, once closed by OK and once by Apply followed by
        // Cancel, since both ways save.
        for (const bool apply : {false, true}) {
            SCOPED_TRACE(std::string(seed.Name) + (apply ? ", Apply then Cancel" : ", OK"));
            // Fill is checked first, because calling an empty std::function throws.
            const QString key = AddCaptionedRow(*FDb, seed.Table, QStringLiteral("Eintrag"),
                                                [&](ZDataRecord &r) { if (seed.Fill) seed.Fill(*FDb, r); });
            // Taken after the row is complete and before the dialog opens, so any difference later
            // comes from the dialog.
            const QMap<QString, QString> before = StoredRow(seed.Table, key);
            // The script has to exist before RunPropertyDialog is called, because it operates the
            // dialog while that call is running.
            ZDialogScript script([apply](TDlgEigenschaften &dialog) {
                if (apply) {
                    EXPECT_TRUE(dialog.Action_ApplyExecute());
                    dialog.Action_CancelExecute();
                } else {
                    EXPECT_TRUE(dialog.Action_OkayExecute());
                }
            });
            // The key comes back although nothing had to be written: saving an unchanged record
            // counts as a success, also when Cancel follows Apply.
            EXPECT_EQ(RunPropertyDialog(ReadEntry(seed.Table, key)), key);
            // Without this check a dialog that never opened would pass, since its row would be
            // unchanged too.
            EXPECT_TRUE(script.Fired());
            // Not even the change stamp moved: nothing was written.
            EXPECT_EQ(StoredRow(seed.Table, key), before);
        }
    }
    EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(PropertyDialogTest, TheDeleteKeyInAComboStoresNoReference)
{
    ZScriptedPrompter prompter;
    for (const ZSeedCase &seed : SeedCases()) {
        const ZDialogDesc *desc = FindPropertyDialogDesc(QString::fromLatin1(seed.Code));
        ASSERT_NE(desc, nullptr);
        // Holds pointers into the registered description, which is not changed while the test
        // runs.
        QList<const ZControlDesc *> combos;
        for (const ZControlDesc &control : desc->Controls)
            if (control.Kind == ZControlKind::RecordCombo)
                combos.append(&control);
        // Kinds without a record combo have nothing to clear. Fill is called unchecked below, so a
        // seed whose dialog has such a combo must provide one.
        if (combos.isEmpty())
            continue;
        SCOPED_TRACE(seed.Name);
        const QString key = AddCaptionedRow(*FDb, seed.Table, QStringLiteral("Eintrag"),
                                            [&](ZDataRecord &r) { seed.Fill(*FDb, r); });
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            // All combos are checked before any is cleared, because they can depend on each other:
            // the place combo of a tray is filled from its location.
            for (const ZControlDesc *control : combos)
                EXPECT_GE(dialog.Control<TRecordComboBox>(QString::fromLatin1(control->Name))->currentIndex(), 0)
                    << control->Name << " shows no stored reference";
            for (const ZControlDesc *control : combos) {
                auto *combo = dialog.Control<TRecordComboBox>(QString::fromLatin1(control->Name));
                QTest::keyClick(combo, Qt::Key_Delete);
                // An index of -1 is the combo's state for no selection, which the save below has
                // to turn into the stored "-".
                EXPECT_EQ(combo->currentIndex(), -1) << control->Name;
            }
            EXPECT_TRUE(dialog.Action_OkayExecute());
        });
        EXPECT_EQ(RunPropertyDialog(ReadEntry(seed.Table, key)), key);
        const QMap<QString, QString> row = StoredRow(seed.Table, key);
        for (const ZControlDesc *control : combos) {
            // The column name is taken from the field the control is described with, so new combos
            // are covered without naming their columns here.
            const QString column = ReadEntry(seed.Table, key)->FieldByID(control->FieldId)->ColumnName();
            EXPECT_EQ(row.value(column), QStringLiteral("-")) << column.toStdString();
        }
    }
}

TEST_F(PropertyDialogTest, OkApplyCancelAndTheCloseBoxDecideKeyAndRow)
{
    // The steps are played in the order in which a case lists them, all on the same open dialog.
    enum Step { Name, Ok, Apply, Cancel, CloseBox };
    struct Case
    {
        const char *Name;
        QList<Step> Steps;
        // Whether the caller gets a key. This depends on whether something was stored, not on the
        // button that closed the dialog: Cancel alone gives none, Cancel after Apply does.
        bool KeyReturned;
        int RowsStored;
    };
    const Case cases[] = {
        {"OK", {Name, Ok}, true, 1},
        {"Cancel", {Name, Cancel}, false, 0},
        {"close box", {Name, CloseBox}, false, 0},
        {"Apply, then Cancel", {Name, Apply, Cancel}, true, 1},
        // What Apply wrote is never lost, however the dialog is closed afterwards.
        {"Apply, then the close box", {Name, Apply, CloseBox}, true, 1},
        {"Apply twice, then OK: one row", {Name, Apply, Name, Apply, Ok}, true, 1},
    };
    ZScriptedPrompter prompter;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Emptied for each case, so that the row count afterwards belongs to this case alone.
        FDb->GetTable(tFilmarten)->DeleteAll();
        // Numbers the names entered. In the last case Dia 1 is applied, then Dia 2 is applied and
        // confirmed, and the single row must end up as Dia 2.
        int names = 0;
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            for (Step step : c.Steps) {
                switch (step) {
                case Name: dialog.Edit_Bezeichnung->setText(QStringLiteral("Dia %1").arg(++names)); break;
                case Ok: EXPECT_TRUE(dialog.Action_OkayExecute()); break;
                case Apply:
                    EXPECT_TRUE(dialog.Action_ApplyExecute());
                    // After the first successful Apply the record counts as stored. The next save
                    // then updates that row, where a record still new would be inserted a second
                    // time.
                    EXPECT_FALSE(dialog.IsNewRecord());
                    break;
                case Cancel: dialog.Action_CancelExecute(); break;
                case CloseBox: dialog.close(); break;
                }
            }
        });
        QString key;
        NewEntityOfType(QStringLiteral("0101"), key);
        EXPECT_TRUE(script.Fired());
        EXPECT_EQ(!key.isEmpty(), c.KeyReturned);
        EXPECT_EQ(Rows(tFilmarten), c.RowsStored);
        if (c.KeyReturned) {
            // The counter now holds the number of the last name entered, so this compares the row
            // with the last change and not the first.
            EXPECT_EQ(Column(tFilmarten, key, QStringLiteral("caption")), QStringLiteral("Dia %1").arg(names));
        }
    }
}

TEST_F(PropertyDialogTest, RightsDecideWhetherAndHowADialogOpens)
{
    // The first two belong to records yet to be created, the other three to rows already in the
    // table.
    enum ZAccess { CreateRight, NoCreateRight, EditRight, ViewRight, NoRight };
    struct Case
    {
        const char *Name;
        ZAccess Access;
        bool Shown;
        // Whether OK and Apply are both enabled. It stays false for a dialog that never opens.
        bool CanSave;
    };
    const Case cases[] = {
        {"new, with the create right", CreateRight, true, true},
        {"new, without it", NoCreateRight, false, false},
        {"existing, with the edit right", EditRight, true, true},
        {"existing, with the view right alone", ViewRight, true, false},
        {"existing, with neither", NoRight, false, false},
    };
    const struct
    {
        const char *Code;
        int Table;
    } kinds[] = {{"0101", tFilmarten}, {"0500", tPersonen}, {"0600", tDiamagazine}};
    for (const auto &kind : kinds) {
        const QString code = QString::fromLatin1(kind.Code);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kind.Code) + ": " + c.Name);
            const bool isNew = c.Access == CreateRight || c.Access == NoCreateRight;
            // The flags are view, create and edit. The view case gives only the first, the create
            // case only the second, and the edit case the first and third, since an existing
            // record must also be seen. The two remaining cases give none.
            GrantOnly(code, c.Access == ViewRight || c.Access == EditRight, c.Access == CreateRight,
                      c.Access == EditRight);
            std::unique_ptr<ZEntry> record;
            QString key;
            if (isNew) {
                record = NewEntityRecord(code);
            } else {
                key = AddCaptionedRow(*FDb, kind.Table, QStringLiteral("Bestand"));
                record = ReadEntry(kind.Table, key);
            }
            // Read now, because the record is moved into RunPropertyDialog below and can no longer
            // be asked afterwards.
            const QString typeName = record->GetTypeName();
            QString title;
            bool canSave = false;
            ZDialogScript script([&](TDlgEigenschaften &dialog) {
                // Title and buttons are copied out while the dialog exists; the comparison happens
                // after it has closed.
                title = dialog.windowTitle();
                canSave = dialog.Action_Okay->isEnabled() && dialog.Action_Apply->isEnabled();
                dialog.Action_CancelExecute();
            });
            // Empty in every case: either the dialog was cancelled without a save or it was never
            // shown.
            EXPECT_TRUE(RunPropertyDialog(std::move(record)).isEmpty());
            // Handles pending events first, so that a dialog appearing late would still be counted
            // against the cases that must show none.
            QApplication::processEvents();
            EXPECT_EQ(script.Fired(), c.Shown);
            if (c.Shown) {
                EXPECT_EQ(canSave, c.CanSave);
                // A new record is titled with the name of its kind, an existing one with the same
                // general text whatever its kind.
                EXPECT_EQ(title, isNew ? typeName : GetLangText(91));
                EXPECT_FALSE(title.isEmpty());
            }
        }
    }
}

TEST_F(PropertyDialogTest, AFailedSaveRollsBackWhatItWroteAndTheDialogStaysUsable)
{
    // A tray about to get a location clears its pictures' storage before the tray itself is
    // written; when the tray's row went away meanwhile, the pictures must keep theirs.
    const QString location = AddCaptionedRow(*FDb, tLagerorte, QStringLiteral("Keller"));
    const QString place = AddCaptionedRow(*FDb, tLagerplaetze, QStringLiteral("Regal"),
                                          [&](ZDataRecord &r) { Set(r, "lagerort", location); });
    // The tray starts without a location, so choosing one in the dialog is a real change.
    const QString tray = AddCaptionedRow(*FDb, tDiamagazine, QStringLiteral("Magazin"), [](ZDataRecord &r) {
        Set(r, "nummer", QStringLiteral("1"));
        Set(r, "steckplaetze", QStringLiteral("36"));
    });
    const QString picture = NewRecordKey();
    // The picture lies in the tray and has a storage of its own. Those are the values the save
    // clears first and the rollback has to bring back.
    FDb->ExecSql(QStringLiteral("insert into bilder (ukey, caption, diamagazin, lagerort, lagerplatz, ablage) "
                                "values (?, ?, ?, ?, ?, ?)"),
                 {}, {picture, QStringLiteral("Bild"), tray, location, place, QStringLiteral("Ordner 3")});
    // The message names the tray as the program shows it (its number before the caption).
    const QString shownAs = ReadEntry(tDiamagazine, tray)->GetDisplayText();
    ZScriptedPrompter prompter;
    bool stillOpen = false;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        // Deleted only now, with the tray already loaded into the dialog, so the save finds out in
        // the middle of its work that the row is gone.
        FDb->ExecSql(QStringLiteral("delete from diamagazine where ukey = ?"), {}, {tray});
        SelectComboKey(dialog.Control<TRecordComboBox>(QStringLiteral("LagerOrtCombo_")), location);
        // The first write of the save succeeds and the one for the tray fails, so OK must report
        // failure and leave the dialog open.
        EXPECT_FALSE(dialog.Action_OkayExecute());
        stillOpen = dialog.isVisible();
        // Nothing is half done: another try fails the same way and writes nothing either.
        EXPECT_FALSE(dialog.Action_ApplyExecute());
        dialog.Action_CancelExecute();
    });
    // No key comes back, because neither try stored anything.
    EXPECT_TRUE(RunPropertyDialog(ReadEntry(tDiamagazine, tray)).isEmpty());
    EXPECT_TRUE(stillOpen);
    // One message for each of the two failed tries. An ASSERT, since the first entry is read next.
    ASSERT_EQ(prompter.Texts().size(), 2);
    // What failed and what to do, the database's reason below it.
    EXPECT_EQ(prompter.Texts()[0], GetLangText(9264) + QStringLiteral("\n\n") + FormatLangText(9250, {FormatLangText(9800, {shownAs})}));
    // Asks the backend directly. The location still being there shows that the clearing, which was
    // written before the failure, was undone.
    EXPECT_EQ(ReadColumn(*FDb->Backend(), QStringLiteral("select lagerort from bilder")), QStringList{location});
    EXPECT_EQ(ReadColumn(*FDb->Backend(), QStringLiteral("select ablage from bilder")), QStringList{QStringLiteral("Ordner 3")});
    // A transaction left open would take in whatever is written next, so a failed save has to end
    // it.
    EXPECT_FALSE(FDb->InTransaction());
}

TEST_F(PropertyDialogTest, AFailedInsertLeavesTheRecordNewAndTheTableEmpty)
{
    // A user-field definition whose column was never made: the insert names a missing column.
    ZScriptedPrompter prompter;
    // This record is only announced to the database and not saved through its dialog, which is the
    // step that would create the column.
    std::unique_ptr<ZDataRecord> definition = FDb->GetTable(1)->CreateRecord();
    definition->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    Set(*definition, "objekt", QStringLiteral("0101"));
    Set(*definition, "nummer", QStringLiteral("7"));
    Set(*definition, "datatyp", QStringLiteral("0"));
    Set(*definition, "groesse", QStringLiteral("20"));
    // From here on a film kind is saved with a user field that its table lacks.
    FDb->AddUserDataDef(*definition);
    bool keptNew = false;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Negativ"));
        EXPECT_FALSE(dialog.Action_OkayExecute());
        // The record must stay new, so that another try inserts it again and does not update a row
        // that was never stored.
        keptNew = dialog.IsNewRecord();
        dialog.Action_CancelExecute();
    });
    QString key;
    NewEntityOfType(QStringLiteral("0101"), key);
    EXPECT_TRUE(script.Fired());
    EXPECT_TRUE(keptNew);
    EXPECT_TRUE(key.isEmpty());
    EXPECT_EQ(Rows(tFilmarten), 0);
    EXPECT_EQ(prompter.Messages().size(), 1);
    // Taken back while the definition still exists, so that later saves of film kinds no longer
    // include the missing column.
    FDb->RemoveUserDataDef(*definition);
}

TEST_F(PropertyDialogTest, TheUserColumnOfADefinitionIsAddedByApplyToo)
{
    ZScriptedPrompter prompter;
    ZDialogScript script([](TDlgEigenschaften &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Archivnummer"));
        // Apply has to create the column by itself, since the dialog is closed with Cancel and OK
        // is never used.
        EXPECT_TRUE(dialog.Action_ApplyExecute());
        dialog.Action_CancelExecute();
    });
    QString key;
    // Field number 3 is stored as 903, the number of its column.
    NewEntityOfType(QStringLiteral("8888"), key,
                    {{101, QStringLiteral("903")}, {102, QStringLiteral("0101")}, {103, QStringLiteral("0")},
                     {104, QStringLiteral("20")}});
    EXPECT_FALSE(key.isEmpty());
    // The statement names the new column, so it can only run if the column exists. No row has to
    // match for that.
    FDb->ExecSql(QStringLiteral("update filmarten set user903 = ?"), {}, {QStringLiteral("x")});
    EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
}

// Registers itself on construction and clears the registration on destruction, so only one may
// live at a time: destroying an older one would also switch off a newer one.
class ZCountingHost : public ZPropertyDialogHost
{
public:
    ZCountingHost() { SetPropertyDialogHost(this); }
    ~ZCountingHost() override { SetPropertyDialogHost(nullptr); }
    void ClearPictures() override { ++Cleared; }
    void AddVolumeMark(ZVolume &) override { ++Marked; }
    int Cleared = 0;
    int Marked = 0;
};

TEST_F(PropertyDialogTest, TheBrowserEmptiesOnlyWhenWhatPicturesShowHasChanged)
{
    using columndata::tGeoobjekte;
    struct Case
    {
        const char *Name;
        const char *Code;
        int Table; // 0: a new record
        bool Change;
        int Cleared;
    };
    // Changing the film kind clears once, while the same dialog confirmed without a change clears
    // nothing. A new film kind clears nothing either, as no picture can refer to it yet, but a new
    // user-field definition does.
    const Case cases[] = {
        {"an existing film kind changed", "0101", tFilmarten, true, 1},
        {"an existing film kind left as it was", "0101", tFilmarten, false, 0},
        {"an existing geo object changed: pictures do not show it", "0037", tGeoobjekte, true, 0},
        {"a new film kind", "0101", 0, true, 0},
        {"a new user-field definition", "8888", 0, true, 1},
    };
    ZScriptedPrompter prompter;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Created inside the loop, so the counters start at 0 for each case and the host is gone
        // before the next one registers.
        ZCountingHost host;
        ZDialogScript script([&c](TDlgEigenschaften &dialog) {
            // Without a change the dialog is still confirmed with OK, so the case checks the save
            // and not merely the opening.
            if (c.Change)
                dialog.Edit_Bezeichnung->setText(QStringLiteral("Geändert"));
            EXPECT_TRUE(dialog.Action_OkayExecute());
        });
        QString key;
        if (c.Table) {
            // A geo object's dialog saves only with both coordinates.
            const QString existing = AddCaptionedRow(*FDb, c.Table, QStringLiteral("Bestand"), [&c](ZDataRecord &r) {
                // Only geo objects have these two columns; setting them for a film kind would ask
                // for fields that do not exist.
                if (c.Table == tGeoobjekte) {
                    r.Fields().FieldByName(QStringLiteral("latitude"))->SetAsString(QStringLiteral("137:04:3000:N"));
                    r.Fields().FieldByName(QStringLiteral("longitude"))->SetAsString(QStringLiteral("192:41:3000:E"));
                }
            });
            key = RunPropertyDialog(ReadEntry(c.Table, existing));
        } else if (QLatin1String(c.Code) == QLatin1String("8888")) {
            NewEntityOfType(QString::fromLatin1(c.Code), key,
                            {{101, QStringLiteral("904")}, {102, QStringLiteral("0101")}, {103, QStringLiteral("2")}});
        } else {
            NewEntityOfType(QString::fromLatin1(c.Code), key);
        }
        // The key comes back in all cases, also for the record left unchanged, which shows that
        // the dialog was confirmed and not refused.
        EXPECT_FALSE(key.isEmpty());
        EXPECT_EQ(host.Cleared, c.Cleared);
        // None of these records is a volume, so the other call of the host must stay unused.
        EXPECT_EQ(host.Marked, 0);
    }
}

} // namespace property_dialog_save_test
