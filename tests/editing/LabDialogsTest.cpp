// The darkroom chemistry through its real dialogs on a real catalogue: a recipe's chemicals and
// a process's baths kept in order and rewritten in one transaction, the locks of a bath's and a
// process's kind, and the bath chooser's filter and sorting.
#include "PropertyDialogTestSupport.h"

#include "framework/DialogRegistry.h"
#include "DialogTestSupport.h"
#include "FormTexts.h"
#include "masterdata/LaborDialogs.h"
#include "Language.h"
#include "OrvenaEdit.h"
#include "OrvenaListView.h"
#include "entities/Labor.h"
#include "entities/Stammdaten.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTabWidget>

namespace lab_dialogs_test {

using columndata::tBaeder;
using columndata::tChemikalien;
using columndata::tFilmtypen;
using columndata::tHardware;
using columndata::tHardwaretypen;
using columndata::tProzesse;
using columndata::tProzessbaeder;
using columndata::tRezepturen;

// Tests the dialogs for recipes, chemicals, processes and baths by inserting rows directly,
// driving the actions of a dialog and reading the tables back. Recipes and processes own an
// ordered child list that the dialog edits in memory and that reaches the database only when the
// dialog is applied. Saving deletes the old child rows and inserts the new ones, and database
// triggers are used to detect such a rewrite or to make it fail half way. Scripts for dialogs that
// open modally have to be set up before the action that opens them. Stored results are read
// through Children, Column or StoredRow, independently of what a dialog displays.
class LabDialogsTest : public PropertyDialogTest
{
protected:
    // The position is the number stored in the row, starting at 1 in these tests, while the list
    // in the dialog is addressed from 0.
    QString AddChemical(const QString &recipe, const QString &caption, int position, double amount)
    {
        return AddCaptionedRow(*FDb, tChemikalien, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZChemikalie::FieldRezeptur)->SetAsString(recipe);
            r.FieldByID(ZChemikalie::FieldPosition)->SetAsInteger(position);
            r.FieldByID(ZChemikalie::FieldMenge)->SetAsFloat(amount);
            // Alternates the unit along the list: positions 1, 2 and 3 get units 1, 0 and 1.
            r.FieldByID(ZChemikalie::FieldEinheit)->SetAsInteger(position % 2);
        });
    }
    // The one reference parameter serves both kinds of bath: for type 0 it is the key of a film
    // type, otherwise the key of a photo paper. The other column stays unset.
    QString AddBath(const QString &caption, int type, const QString &reference, int duration, double temperature,
                    const QString &recipe = QString())
    {
        return AddCaptionedRow(*FDb, tBaeder, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZBad::FieldProzessTyp)->SetAsInteger(type);
            r.FieldByID(type == 0 ? ZBad::FieldFilmTyp : ZBad::FieldFotopapier)->SetAsString(reference);
            r.FieldByID(ZBad::FieldDauer)->SetAsInteger(duration);
            r.FieldByID(ZBad::FieldTemperatur)->SetAsFloat(temperature);
            if (!recipe.isEmpty())
                r.FieldByID(ZBad::FieldRezeptur)->SetAsString(recipe);
        });
    }
    // A paper is a hardware row whose hardware type is marked as photo paper, so two rows are
    // needed. Each call makes its own hardware type.
    QString AddPaper(const QString &caption)
    {
        const QString type = AddCaptionedRow(*FDb, tHardwaretypen, QStringLiteral("Papier"), [](ZDataRecord &r) {
            r.FieldByID(ZHardwareTyp::FieldPredefinedTyp)->SetAsInteger(ZHardwareTyp::TypePhotoPaper);
        });
        return AddCaptionedRow(*FDb, tHardware, caption,
                               [&](ZDataRecord &r) { r.FieldByID(ZHardware::FieldHardwareTyp)->SetAsString(type); });
    }
    // The captions of the child rows in position order, with their positions.
    QStringList Children(int table, const QString &ownerColumn, const QString &owner, uint32_t positionField)
    {
        const std::unique_ptr<ZResultSet> rows =
            FDb->GetTable(table)->SelectWhere(ownerColumn + QStringLiteral(" = ?"), true, {owner});
        // The map sorts by position whatever order the rows arrive in. Two rows with the same
        // position would collapse into one entry and show up as a missing text.
        QMap<int, QString> ordered;
        while (rows->Next())
            ordered.insert(rows->Current()->FieldByID(positionField)->AsInteger(),
                           rows->Current()->FieldByID(table == tProzessbaeder ? ZProzessBad::FieldBad : FieldIdCaption)->AsString());
        QStringList texts;
        for (auto it = ordered.cbegin(); it != ordered.cend(); ++it)
            texts.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
        return texts;
    }
    // Goes to the backend directly, past the table classes; the tests use it to create and drop
    // exceptions and triggers.
    void Exec(const QString &statement) { FDb->Backend()->Execute(statement, {}); }

    // The dialog of the stored record, loaded as EditEntity loads it, not shown.
    template <class T> std::unique_ptr<T> Loaded(const QString &code, int table, const QString &key)
    {
        // The cast is unchecked, so T must be the class registered under the given code. The
        // dialog gets no parent and belongs to the returned pointer.
        std::unique_ptr<T> dialog(static_cast<T *>(CreateRegisteredDialog(code, nullptr)));
        // The record has to be set before PrepareForRecord, which fills the dialog from it.
        dialog->SetEditedRecord(ReadEntry(table, key));
        dialog->PrepareForRecord();
        return dialog;
    }
};

} // namespace lab_dialogs_test

using namespace lab_dialogs_test;

TEST_F(LabDialogsTest, ARecipesChemicalsAreKeptInOrderAndRewrittenOnlyWhenTheListChanged)
{
    // The list starts as Wasser, Metol, Soda at positions 1, 2, 3.
    const QString recipe = AddCaptionedRow(*FDb, tRezepturen, QStringLiteral("Rodinal"));
    const QString a = AddChemical(recipe, QStringLiteral("Wasser"), 1, 750);
    const QString b = AddChemical(recipe, QStringLiteral("Metol"), 2, 2.5);
    const QString c = AddChemical(recipe, QStringLiteral("Soda"), 3, 12);
    ZScriptedPrompter prompter;
    // Any write to the list while it is unchanged fails the save.
    Exec(QStringLiteral("create exception e_chem_written 'the list was written'"));
    // A rewrite begins by deleting the old rows, so a trigger on delete is enough to catch one.
    Exec(QStringLiteral("create trigger t_chem_written for chemikalien before delete as begin exception e_chem_written; end"));
    {
        // The scope destroys the dialog before the stored rows are checked.
        auto dialog = Loaded<TDlgRezepturEigenschaften>(QStringLiteral("0410"), tRezepturen, recipe);
        ZOrderedRows &rows = dialog->Chemicals();
        ASSERT_EQ(rows.Count(), 3);
        EXPECT_EQ(rows.Record(1)->Ukey(), b);
        // Unchanged: OK writes no list row.
        EXPECT_FALSE(rows.Changed());
        // Changes the recipe itself but not its list, so Apply has something to save while the
        // trigger still guards the chemicals.
        dialog->Edit_Bezeichnung->setText(QStringLiteral("Rodinal 1+50"));
        ASSERT_TRUE(dialog->Action_ApplyExecute());
        EXPECT_EQ(Column(tRezepturen, recipe, QStringLiteral("caption")), QStringLiteral("Rodinal 1+50"));
        // Has to go before the list is really changed, or the second Apply would be refused.
        Exec(QStringLiteral("drop trigger t_chem_written"));

        // Up moves the last one to second place; removing the first renumbers the rest 1..n.
        rows.SetCurrent(2);
        // Brings the enabled states up to date with the new selection before they are read: the
        // last row cannot move down, and further below the first one cannot move up.
        dialog->UpdateActions();
        EXPECT_FALSE(dialog->Action_Down_Chemical->isEnabled());
        dialog->Action_Up_Chemical->trigger();
        // The selection moves along with the row: Soda goes from index 2 to 1, giving Wasser,
        // Soda, Metol.
        EXPECT_EQ(rows.Current(), 1);
        rows.SetCurrent(0);
        dialog->UpdateActions();
        EXPECT_FALSE(dialog->Action_Up_Chemical->isEnabled());
        // Removes Wasser, leaving Soda and Metol, which are saved as positions 1 and 2 and not as
        // 2 and 3.
        dialog->Action_Remove_Chemical->trigger();
        EXPECT_TRUE(rows.Changed());
        ASSERT_TRUE(dialog->Action_ApplyExecute());
    }
    EXPECT_EQ(Children(tChemikalien, QStringLiteral("rezeptur"), recipe, ZChemikalie::FieldPosition),
              (QStringList{QStringLiteral("1 Soda"), QStringLiteral("2 Metol")}));
    // The rows keep their keys through the rewrite.
    EXPECT_EQ(Column(tChemikalien, c, QStringLiteral("caption")), QStringLiteral("Soda"));
    // The removed chemical is deleted from its table, not merely detached from the recipe.
    EXPECT_TRUE(StoredRow(tChemikalien, a).isEmpty());
    EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
}

// The chemical is entered in a second dialog opened from the recipe and is stored only with the
// recipe's own OK.
TEST_F(LabDialogsTest, AChemicalComesThroughItsDialogWithItsAmountInRangeAndItsUnit)
{
    const QString recipe = AddCaptionedRow(*FDb, tRezepturen, QStringLiteral("Fixierer"));
    ZScriptedPrompter prompter;
    auto dialog = Loaded<TDlgRezepturEigenschaften>(QStringLiteral("0410"), tRezepturen, recipe);
    QStringList refusals;
    // Runs inside the modal dialog that Action_Add_Chemical opens, so it has to exist before the
    // trigger below, which returns only when that dialog has closed.
    ZModalScript<TDlgChemikalie> chemical([&](TDlgChemikalie &form) {
        form.Edit_Bezeichnung->setText(QStringLiteral("Natriumthiosulfat"));
        // An emptied amount reads as 0, below the range's 0.1.
        form.Edit_Menge->clear();
        form.Action_OkayExecute();
        // Copied at this moment, so the refusal is known to come from the first OK and not from
        // the second.
        refusals = prompter.Texts();
        EXPECT_TRUE(form.isVisible());
        form.Edit_Menge->SetValue(200.5);
        form.Cb_Einheit->setCurrentIndex(1);
        form.Action_OkayExecute();
    });
    dialog->Action_Add_Chemical->trigger();
    // Without this check a dialog that never opened would skip the expectations inside the script
    // unnoticed.
    EXPECT_TRUE(chemical.Fired());
    ASSERT_EQ(refusals.size(), 1);
    // Compares only the part of the message before its first placeholder, so the numbers filled in
    // for the range do not matter.
    EXPECT_TRUE(refusals[0].startsWith(GetLangText(288).section(QLatin1Char('%'), 0, 0))) << refusals[0].toStdString();
    ASSERT_EQ(dialog->Chemicals().Count(), 1);
    // Until here the chemical exists only in the list of the recipe dialog; this OK writes it.
    ASSERT_TRUE(dialog->Action_OkayExecute());
    const std::unique_ptr<ZResultSet> rows = FDb->GetTable(tChemikalien)->SelectAll(true);
    ASSERT_TRUE(rows->Next());
    const ZDataRecord &stored = *rows->Current();
    EXPECT_EQ(stored.FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Natriumthiosulfat"));
    EXPECT_DOUBLE_EQ(stored.FieldByID(ZChemikalie::FieldMenge)->AsFloat(), 200.5);
    EXPECT_EQ(stored.FieldByID(ZChemikalie::FieldEinheit)->AsInteger(), 1);
    // The first entry of a new list is numbered 1, not 0.
    EXPECT_EQ(stored.FieldByID(ZChemikalie::FieldPosition)->AsInteger(), 1);
    EXPECT_EQ(stored.FieldByID(ZChemikalie::FieldRezeptur)->AsString(), recipe);
}

// The list is deleted and inserted again row by row: a row that fails half way must not leave
// the recipe or the process with part of its old list, or none.
TEST_F(LabDialogsTest, AFailingRowLeavesTheStoredListsAsTheyWere)
{
    // Both lists are set up before the triggers are created, since these would refuse the test's
    // own inserts as well.
    const QString recipe = AddCaptionedRow(*FDb, tRezepturen, QStringLiteral("Rodinal"));
    AddChemical(recipe, QStringLiteral("Wasser"), 1, 750);
    AddChemical(recipe, QStringLiteral("Metol"), 2, 2.5);
    const QString filmType = AddCaptionedRow(*FDb, tFilmtypen, QStringLiteral("HP5"));
    const QString first = AddBath(QStringLiteral("Entwickler"), 0, filmType, 480, 20, recipe);
    const QString second = AddBath(QStringLiteral("Stopp"), 0, filmType, 60, 20, recipe);
    const QString process = AddCaptionedRow(*FDb, tProzesse, QStringLiteral("HP5 normal"), [&](ZDataRecord &r) {
        r.FieldByID(ZProzess::FieldFilmTyp)->SetAsString(filmType);
    });
    // Puts the baths into the process at positions 1 and 2. The captions stay empty because such a
    // row is identified by its bath.
    for (const auto &[bath, position] : {std::pair{first, 1}, std::pair{second, 2}})
        AddCaptionedRow(*FDb, tProzessbaeder, QString(), [&](ZDataRecord &r) {
            r.FieldByID(ZProzessBad::FieldProzess)->SetAsString(process);
            r.FieldByID(ZProzessBad::FieldPosition)->SetAsInteger(position);
            r.FieldByID(ZProzessBad::FieldBad)->SetAsString(bath);
        });
    Exec(QStringLiteral("create exception e_lab_stop 'refused by the test'"));
    // Refuses only the insert of Wasser. The Up action puts Metol before it, so in list order one
    // row precedes the failing one and a partial list would be possible without the rollback.
    Exec(QStringLiteral("create trigger t_chem_stop for chemikalien before insert as begin "
                        "if (new.caption = 'Wasser') then exception e_lab_stop; end"));
    // The same for the process: the bath that started first is refused, after the other one has
    // been moved ahead of it.
    Exec(QStringLiteral("create trigger t_bath_stop for prozessbaeder before insert as begin "
                        "if (new.bad = '%1') then exception e_lab_stop; end").arg(first));
    // Taken before the attempts and compared afterwards, so the test needs no expected texts of
    // its own.
    const QStringList chemicals = Children(tChemikalien, QStringLiteral("rezeptur"), recipe, ZChemikalie::FieldPosition);
    const QStringList baths = Children(tProzessbaeder, QStringLiteral("prozess"), process, ZProzessBad::FieldPosition);
    ZScriptedPrompter prompter;
    {
        auto dialog = Loaded<TDlgRezepturEigenschaften>(QStringLiteral("0410"), tRezepturen, recipe);
        // The caption is changed too, so that the last check can show the recipe row being rolled
        // back together with its list.
        dialog->Edit_Bezeichnung->setText(QStringLiteral("Rodinal neu"));
        dialog->Chemicals().SetCurrent(1);
        dialog->Action_Up_Chemical->trigger();
        EXPECT_FALSE(dialog->Action_ApplyExecute());
    }
    {
        auto dialog = Loaded<TDlgProzessEigenschaften>(QStringLiteral("0430"), tProzesse, process);
        dialog->Baths().SetCurrent(1);
        dialog->Action_Hoch->trigger();
        EXPECT_FALSE(dialog->Action_ApplyExecute());
    }
    // One message for each failed Apply. Errors raised by the database arrive as messages, while
    // the refusals of input in the other tests are collected in Texts().
    ASSERT_EQ(prompter.Messages().size(), 2);
    // Only the text of the exception is looked for, because the database may put its own wording
    // around it.
    for (const auto &message : prompter.Messages())
        EXPECT_TRUE(message.Text.contains(QLatin1String("refused by the test"))) << message.Text.toStdString();
    EXPECT_EQ(Children(tChemikalien, QStringLiteral("rezeptur"), recipe, ZChemikalie::FieldPosition), chemicals);
    EXPECT_EQ(Children(tProzessbaeder, QStringLiteral("prozess"), process, ZProzessBad::FieldPosition), baths);
    EXPECT_EQ(Column(tRezepturen, recipe, QStringLiteral("caption")), QStringLiteral("Rodinal"));
}

// Baths belong to one kind of process and one film type or paper, so these choices are locked
// while the list has a bath and are released when it is empty again.
TEST_F(LabDialogsTest, AProcessWithBathsKeepsItsKindAndRemovingTheLastBathFreesIt)
{
    const QString recipe = AddCaptionedRow(*FDb, tRezepturen, QStringLiteral("Rodinal"));
    const QString filmType = AddCaptionedRow(*FDb, tFilmtypen, QStringLiteral("HP5"));
    const QString bath = AddBath(QStringLiteral("Entwickler"), 0, filmType, 480, 20.5, recipe);
    ZScriptedPrompter prompter;
    // The process is new and has no stored row, so it cannot come through Loaded; the same steps
    // are done here with a fresh record.
    std::unique_ptr<ZEntry> record = NewEntityRecord(QStringLiteral("0430"));
    std::unique_ptr<TDlgProzessEigenschaften> dialog(
        static_cast<TDlgProzessEigenschaften *>(CreateRegisteredDialog(QStringLiteral("0430"), nullptr)));
    dialog->SetEditedRecord(std::move(record));
    dialog->PrepareForRecord();
    // Without a film type there is nothing to choose baths for.
    EXPECT_FALSE(dialog->Action_Add->isEnabled());
    SelectComboKey(dialog->FilmtypenCombo_, filmType);
    EXPECT_TRUE(dialog->Action_Add->isEnabled());
    // Keeps what the dialog passes to the chooser. The type starts at -1 so that a call that never
    // happened cannot pass for type 0.
    struct Asked
    {
        int Type = -1;
        QString FilmType;
    } asked;
    // Stands in for the modal chooser: setting the key and returning true acts like a user who
    // picked this bath and pressed OK.
    dialog->ChooseBathFn = [&](QString &key, int type, const QString &film, const QString &) {
        asked = {type, film};
        key = bath;
        return true;
    };
    dialog->Action_Add->trigger();
    EXPECT_EQ(asked.Type, 0);
    EXPECT_EQ(asked.FilmType, filmType);
    ASSERT_EQ(dialog->Baths().Count(), 1);
    EXPECT_FALSE(dialog->Cb_Prozesstyp->isEnabled());
    EXPECT_FALSE(dialog->FilmtypenCombo_->isEnabled());
    EXPECT_FALSE(dialog->FotopapierCombo_->isEnabled());
    dialog->Edit_Bezeichnung->setText(QStringLiteral("HP5 normal"));
    ASSERT_TRUE(dialog->Action_ApplyExecute());
    // Read after Apply, when the record has been stored and its key can be used to look up the
    // child rows.
    const QString process = dialog->EditedRecord()->Ukey();
    EXPECT_EQ(Children(tProzessbaeder, QStringLiteral("prozess"), process, ZProzessBad::FieldPosition),
              QStringList{QStringLiteral("1 ") + bath});
    // Loaded again by Apply, it is still locked; the row shows the bath.
    EXPECT_FALSE(dialog->Cb_Prozesstyp->isEnabled());
    // The view hands out its model as the base class; the cast relies on the list being filled
    // through a QStandardItemModel.
    auto *model = static_cast<QStandardItemModel *>(dialog->Lv_Baeder->model());
    EXPECT_EQ(model->item(0, 0)->text(), QStringLiteral("Entwickler"));
    // Recipe, duration and temperature are taken from the bath the row refers to; the process
    // stores only position and bath.
    EXPECT_EQ(model->item(0, 1)->text(), QStringLiteral("Rodinal"));
    EXPECT_EQ(model->item(0, 2)->text(), QStringLiteral("480s"));
    // Built with the default locale because the decimal separator of 20.5 depends on it.
    EXPECT_EQ(model->item(0, 3)->text(), QLocale().toString(20.5) + QStringLiteral("°C"));

    dialog->Baths().SetCurrent(0);
    // Removing the only bath releases the kind at once, before anything is saved.
    dialog->Action_Remove->trigger();
    EXPECT_EQ(dialog->Baths().Count(), 0);
    EXPECT_TRUE(dialog->Cb_Prozesstyp->isEnabled());
    EXPECT_TRUE(dialog->FilmtypenCombo_->isEnabled());
    // Positive development: the film type goes, the paper is needed.
    dialog->SetProcessType(1);
    EXPECT_EQ(dialog->FilmtypenCombo_->currentIndex(), -1);
    EXPECT_FALSE(dialog->FilmtypenCombo_->isEnabled());
    EXPECT_TRUE(dialog->FotopapierCombo_->isEnabled());
    // Switching to type 1 moves the requirement from film type to paper. As no paper is chosen
    // yet, baths cannot be added and Apply is refused.
    EXPECT_FALSE(dialog->Action_Add->isEnabled());
    EXPECT_FALSE(dialog->Action_ApplyExecute());
    // Compares the whole list, so it also shows that none of the earlier steps had reported
    // anything.
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(325)});
}

// A new bath is refused step by step until its references are there; loaded again, its kind and
// references can no longer be changed.
TEST_F(LabDialogsTest, AStoredBathKeepsItsKindAndANewOneNeedsItsReferences)
{
    const QString recipe = AddCaptionedRow(*FDb, tRezepturen, QStringLiteral("Rodinal"));
    const QString filmType = AddCaptionedRow(*FDb, tFilmtypen, QStringLiteral("HP5"));
    ZScriptedPrompter prompter;
    QString key;
    // Fills in the dialog that NewEntityOfType opens below; each failed OK leaves it open, so the
    // script can continue in the same form.
    ZDialogScript script([&](TDlgEigenschaften &form) {
        auto &bath = static_cast<TDlgBadEigenschaften &>(form);
        EXPECT_TRUE(bath.Cb_Prozesstyp->isEnabled());
        bath.Edit_Bezeichnung->setText(QStringLiteral("Entwickler"));
        EXPECT_FALSE(bath.Action_OkayExecute()); // no film type
        SelectComboKey(bath.FilmtypenCombo_, filmType);
        EXPECT_FALSE(bath.Action_OkayExecute()); // no recipe
        SelectComboKey(bath.Control<TRecordComboBox>(QStringLiteral("RezepturenCombo_")), recipe);
        bath.Edit_Dauer->SetValue(90);
        bath.Edit_Temperatur->SetValue(20);
        // The line break is there on purpose: the text must come back from the catalogue with it.
        bath.Control<QPlainTextEdit>(QStringLiteral("Memo_Anwendung"))->setPlainText(QStringLiteral("Kippen\nalle 30s"));
        EXPECT_TRUE(bath.Action_OkayExecute());
    });
    // Creates the bath through the dialog and hands its key back in the second argument, which is
    // needed to find the row.
    NewEntityOfType(QStringLiteral("0420"), key);
    ASSERT_TRUE(script.Fired());
    ASSERT_FALSE(key.isEmpty());
    // One text per refusal and in this order: the missing film type is reported before the missing
    // recipe.
    EXPECT_EQ(prompter.Texts(), (QStringList{GetLangText(321), GetLangText(322)}));
    const QMap<QString, QString> row = StoredRow(tBaeder, key);
    EXPECT_EQ(row.value(QStringLiteral("filmtyp")), filmType);
    EXPECT_EQ(row.value(QStringLiteral("fotopapier")), QStringLiteral("-")); // the catalogue's no reference
    EXPECT_EQ(row.value(QStringLiteral("dauer")), QStringLiteral("90"));

    auto stored = Loaded<TDlgBadEigenschaften>(QStringLiteral("0420"), tBaeder, key);
    EXPECT_FALSE(stored->Cb_Prozesstyp->isEnabled());
    EXPECT_FALSE(stored->FilmtypenCombo_->isEnabled());
    EXPECT_FALSE(stored->FotopapierCombo_->isEnabled());
    // With all three choices locked, the labels still tell which reference applies: the one for
    // the film type stays enabled and the one for the paper does not.
    EXPECT_TRUE(stored->Label_FilmtypenCombo->isEnabled());
    EXPECT_FALSE(stored->Label_FotopapierCombo->isEnabled());
    EXPECT_EQ(stored->Control<QPlainTextEdit>(QStringLiteral("Memo_Anwendung"))->toPlainText(),
              QStringLiteral("Kippen\nalle 30s"));
}

TEST_F(LabDialogsTest, TheBathChooserListsTheBathsOfTheKindSortedByNumberAndANewOneOutsideItIsNotListed)
{
    const QString recipe = AddCaptionedRow(*FDb, tRezepturen, QStringLiteral("Rodinal"));
    const QString hp5 = AddCaptionedRow(*FDb, tFilmtypen, QStringLiteral("HP5"));
    const QString fp4 = AddCaptionedRow(*FDb, tFilmtypen, QStringLiteral("FP4"));
    const QString paper = AddPaper(QStringLiteral("MG IV"));
    // The five baths are inserted in neither name nor temperature order. Two of them fall outside
    // the first filter, one by its film type and one by its kind.
    AddBath(QStringLiteral("Ölbad"), 0, hp5, 120, 24, recipe);
    AddBath(QStringLiteral("Entwickler"), 0, hp5, 90, 18.5, recipe);
    AddBath(QStringLiteral("Zwischenbad"), 0, hp5, 600, 20, recipe);
    AddBath(QStringLiteral("Anderer Film"), 0, fp4, 60, 20, recipe);
    AddBath(QStringLiteral("Papierentwickler"), 1, paper, 60, 20, recipe);
    ZScriptedPrompter prompter;
    TDlgBadAuswaehlen chooser;
    // SetFilter only states what to list; FillList has to follow for the list to take it over.
    chooser.SetFilter(0, hp5, QString());
    chooser.FillList();
    // Umlauts count as their expansion: "Ölbad" as "Oelbad", between "Entwickler" and "Zwischenbad".
    EXPECT_EQ(chooser.ListedNames(),
              (QStringList{QStringLiteral("Entwickler"), QStringLiteral("Ölbad"), QStringLiteral("Zwischenbad")}));
    EXPECT_TRUE(chooser.Action_Okay->isEnabled());
    // Sorts by duration. Compared as texts, "120" and "600" would come before "90" and Entwickler
    // would end up last.
    chooser.SortBy(2);
    // 90 s before 120 s before 600 s: numbers, not texts.
    EXPECT_EQ(chooser.ListedNames(),
              (QStringList{QStringLiteral("Entwickler"), QStringLiteral("Ölbad"), QStringLiteral("Zwischenbad")}));
    // Sorts by temperature, 18.5, 20 and 24, which swaps the last two names and so proves that the
    // order really changed.
    chooser.SortBy(3);
    EXPECT_EQ(chooser.ListedNames(),
              (QStringList{QStringLiteral("Entwickler"), QStringLiteral("Zwischenbad"), QStringLiteral("Ölbad")}));

    // A new bath for another film type is made, but this list does not show it.
    ZDialogScript script([&](TDlgEigenschaften &form) {
        auto &bath = static_cast<TDlgBadEigenschaften &>(form);
        bath.Edit_Bezeichnung->setText(QStringLiteral("Neu für FP4"));
        SelectComboKey(bath.FilmtypenCombo_, fp4);
        SelectComboKey(bath.Control<TRecordComboBox>(QStringLiteral("RezepturenCombo_")), recipe);
        EXPECT_TRUE(bath.Action_OkayExecute());
    });
    chooser.Action_Neu->trigger();
    EXPECT_TRUE(script.Fired());
    // The five baths from above and the new one: it was stored even though the chooser does not
    // list it.
    EXPECT_EQ(Rows(tBaeder), 6);
    EXPECT_EQ(chooser.ListedNames().size(), 3);

    // For type 1 the paper is the reference to filter by and the film type stays empty, the
    // reverse of the first call.
    chooser.SetFilter(1, QString(), paper);
    chooser.FillList();
    EXPECT_EQ(chooser.ListedNames(), QStringList{QStringLiteral("Papierentwickler")});
    // A key that belongs to no film type of this test gives an empty list, and with nothing to
    // choose OK must be disabled.
    chooser.SetFilter(0, QStringLiteral("0000"), QString());
    chooser.FillList();
    EXPECT_TRUE(chooser.ListedNames().isEmpty());
    EXPECT_FALSE(chooser.Action_Okay->isEnabled());
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

TEST_F(LabDialogsTest, TheChemicalAndBathChooserFormsShowOnlyTextsOfTheLanguageFile)
{
    // These two forms are created directly from their classes, unlike the recipe, bath and process
    // dialogs, which the tests above create by their registered codes.
    ExpectFormTextsOfEach({{"chemical", FormMaker<TDlgChemikalie>()}, {"bath choice", FormMaker<TDlgBadAuswaehlen>()}});
}
