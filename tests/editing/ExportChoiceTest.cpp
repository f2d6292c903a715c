// The choice of an export definition for pictures: by group, by caption search, a new one made on
// the spot, on a real catalogue with the shipped texts.
#include "PropertyDialogTestSupport.h"

#include "DialogTestSupport.h"
#include "tools/ExportAuswaehlen.h"
#include "FormTexts.h"
#include "Language.h"
#include "OrvenaEdit.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "entities/ExportDef.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>

namespace exportchoicetest {

// Fixture for the export choice: each test fills the catalogue with definitions, registers a
// callback through WhenShown, and then calls ExecuteChooseExport, which runs the dialog. The
// callback has to be registered first, because the call returns only when the dialog is over.
// FTravel and FWork hold the keys of two groups that SetUp creates anew for each test.
class ExportChoice : public PropertyDialogTest
{
protected:
    void SetUp() override
    {
        // The base class goes first: the rows below are written through FDb, which it provides.
        PropertyDialogTest::SetUp();
        FTravel = AddCaptionedRow(*FDb, tExportgroups, QStringLiteral("Reisen"));
        FWork = AddCaptionedRow(*FDb, tExportgroups, QStringLiteral("arbeit"));
    }

    // A definition of the group ("-": none); noPictures: it takes none.
    QString AddExport(const QString &caption, const QString &group, bool noPictures = false)
    {
        return AddCaptionedRow(*FDb, tExportdefs, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZExportDef::FieldExportGroup)->SetAsString(group);
            r.FieldByID(ZExportDef::FieldNoPictures)->SetAsBoolean(noPictures);
        });
    }

    // The group texts in the order of the combo box, so that a comparison also checks the sorting.
    static QStringList Groups(const TDlgExportAuswaehlen &dialog)
    {
        QStringList texts;
        for (int i = 0; i < dialog.Cb_ExportGruppen_->count(); ++i)
            texts.append(dialog.Cb_ExportGruppen_->itemText(i));
        return texts;
    }

    // The caption of the selected definition, or an empty string when none is selected, which lets
    // a test compare without checking for null.
    static QString Selected(const TDlgExportAuswaehlen &dialog)
    {
        const ZExportDef *definition = dialog.SelectedExport();
        return definition ? definition->FieldByID(FieldIdCaption)->AsString() : QString();
    }

    // Chooses the group as the user does, so its change fires.
    static void ChooseGroup(TDlgExportAuswaehlen &dialog, const QString &key)
    {
        SelectComboKey(dialog.Cb_ExportGruppen_, key);
    }

    // Types the text into the search field and presses Enter there.
    static void Search(TDlgExportAuswaehlen &dialog, const QString &text)
    {
        // Enter only reaches the dialog's handling in an active window, so the search waits for
        // activation. A failed ASSERT leaves just this helper, not the calling test.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.Edit_Filter->setFocus();
        // Clearing first keeps the text of an earlier search from being joined to the new one.
        dialog.Edit_Filter->clear();
        QTest::keyClicks(dialog.Edit_Filter, text);
        QTest::keyClick(dialog.Edit_Filter, Qt::Key_Return);
    }

    QString FTravel;
    QString FWork;
};

TEST_F(ExportChoice, TheGroupsListTheirDefinitionsThatTakePictures)
{
    // Each group gets definitions that take pictures; "Intern" and "Lose ohne Bilder" take none
    // and must be missing from the lists below. "alpen" is in lower case to show that sorting
    // ignores case.
    AddExport(QStringLiteral("Italien"), FTravel);
    AddExport(QStringLiteral("alpen"), FTravel);
    AddExport(QStringLiteral("Intern"), FTravel, true);
    AddExport(QStringLiteral("Bericht"), FWork);
    AddExport(QStringLiteral("Lose"), QStringLiteral("-"));
    AddExport(QStringLiteral("Lose ohne Bilder"), QStringLiteral("-"), true);
    // Text 422 is what the combo box shows for definitions without a group, whose key is "-".
    const QString noGroup = GetLangText(422);
    ASSERT_FALSE(noGroup.isEmpty());
    // The place of the entry without a group depends on the language file, so the expected order
    // is computed here. Comparing in lower case puts "arbeit" before "Reisen"; a plain comparison
    // would put the capital letter first.
    QStringList groups{QStringLiteral("arbeit"), QStringLiteral("Reisen"), noGroup};
    std::sort(groups.begin(), groups.end(),
              [](const QString &a, const QString &b) { return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0; });
    struct Case
    {
        const char *Name;
        QString Group; // empty: as the dialog opens
        QStringList Listed;
    };
    const Case cases[] = {
        {"Reisen", FTravel, {QStringLiteral("alpen"), QStringLiteral("Italien")}},
        {"arbeit", FWork, {QStringLiteral("Bericht")}},
        {"without a group", QStringLiteral("-"), {QStringLiteral("Lose")}},
    };
    // Set inside the callback and checked at the end: if the dialog never appeared, none of the
    // expectations in the callback would have run and the test would pass unnoticed.
    bool shown = false;
    WhenShown<TDlgExportAuswaehlen>([&](TDlgExportAuswaehlen &dialog) {
        shown = true;
        EXPECT_EQ(Groups(dialog), groups);
        EXPECT_EQ(dialog.Cb_ExportGruppen_->currentIndex(), 0);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.Name);
            ChooseGroup(dialog, c.Group);
            EXPECT_EQ(dialog.ListedCaptions(), c.Listed);
            // Changing the group also selects the first row, for example "alpen" for "Reisen".
            // This needs at least one expected caption in every case.
            EXPECT_EQ(Selected(dialog), c.Listed.first());
        }
        dialog.Action_Cancel->trigger();
    });
    // Starts with a value, so that the final check proves that cancelling empties it and does not
    // merely leave it alone.
    QString chosen = QStringLiteral("alt");
    ExecuteChooseExport(chosen);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(ExportChoice, ASearchFindsCaptionsOfAnyGroupAndTheNextGroupChangeListsByGroupAgain)
{
    // Three captions contain "port", but "Portraits intern" takes no pictures and must not be
    // found. The two other hits lie in different groups, which shows that a search ignores the
    // chosen group.
    AddExport(QStringLiteral("Export 2024"), FTravel);
    AddExport(QStringLiteral("Reportage"), FWork);
    AddExport(QStringLiteral("Portraits intern"), FWork, true);
    AddExport(QStringLiteral("Rock 'n' Roll"), QStringLiteral("-"));
    AddExport(QStringLiteral("Alpen"), FTravel);
    AddExport(QStringLiteral("100% Natur"), FTravel);
    AddExport(QStringLiteral("Jahr_1"), FTravel);
    struct Case
    {
        const char *Name;
        QString Typed;
        QString Shown; // what the field shows
        QStringList Listed;
    };
    // The field turns what is typed into capitals, yet "PORT" still finds "Reportage": case does
    // not count. Blanks around the text stay visible in the field but are left out of the
    // comparison, so "  ALPEN " finds "Alpen".
    const Case cases[] = {
        {"letters of two captions", QStringLiteral("port"), QStringLiteral("PORT"),
         {QStringLiteral("Export 2024"), QStringLiteral("Reportage")}},
        {"blanks around it", QStringLiteral("  alpen "), QStringLiteral("  ALPEN "), {QStringLiteral("Alpen")}},
        {"a single quote", QStringLiteral("'n'"), QStringLiteral("'N'"), {QStringLiteral("Rock 'n' Roll")}},
        // Pasted into the statement, this would list every definition.
        {"quotes that would end the text", QStringLiteral("x' or '1'='1"), QStringLiteral("X' OR '1'='1"), {}},
        // As wildcards, these would list every definition.
        {"a percent sign is only compared", QStringLiteral("%"), QStringLiteral("%"), {QStringLiteral("100% Natur")}},
        {"an underscore is only compared", QStringLiteral("_"), QStringLiteral("_"), {QStringLiteral("Jahr_1")}},
        {"the escape character is only compared", QStringLiteral("!_"), QStringLiteral("!_"), {}},
    };
    bool shown = false;
    WhenShown<TDlgExportAuswaehlen>([&](TDlgExportAuswaehlen &dialog) {
        shown = true;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.Name);
            // Back to the four definitions of this group before each search. The cases that expect
            // an empty list would otherwise pass on the empty result of an earlier case.
            ChooseGroup(dialog, FTravel);
            Search(dialog, c.Typed);
            EXPECT_EQ(dialog.Edit_Filter->text(), c.Shown);
            EXPECT_EQ(dialog.ListedCaptions(), c.Listed);
            // Enter searched and did not choose.
            EXPECT_TRUE(dialog.isVisible());
        }
        // The search lists "Export 2024" and "Reportage"; the group change must drop the first, as
        // it belongs to the other group. "Portraits intern" stays out here too.
        Search(dialog, QStringLiteral("port"));
        ChooseGroup(dialog, FWork);
        EXPECT_EQ(dialog.ListedCaptions(), QStringList{QStringLiteral("Reportage")});
        // The button searches as Enter does.
        dialog.Edit_Filter->setText(QStringLiteral("ROCK"));
        dialog.Btn_Suchen->click();
        EXPECT_EQ(dialog.ListedCaptions(), QStringList{QStringLiteral("Rock 'n' Roll")});
        SaveScreenshot(dialog, QStringLiteral("DlgExportAuswaehlen.png"));
        dialog.Action_Cancel->trigger();
    });
    QString chosen;
    ExecuteChooseExport(chosen);
    EXPECT_TRUE(shown);
    // All seven definitions are still there, so no typed text changed the table.
    EXPECT_EQ(Rows(tExportdefs), 7);
}

TEST_F(ExportChoice, ApplyGivesTheSelectedKeyAndWithoutOneShowsText98)
{
    const QString alps = AddExport(QStringLiteral("Alpen"), FTravel);
    const QString italy = AddExport(QStringLiteral("Italien"), FTravel);
    struct Case
    {
        const char *Name;
        // Each action has to end the dialog itself, or ExecuteChooseExport would not return.
        std::function<void(TDlgExportAuswaehlen &)> Act;
        QString Expected;
        int Errors;
    };
    // Finds the list row of a key. It relies on Export(row) and the model's rows having the same
    // order, and gives an invalid index when the key is not listed.
    auto rowOf = [](TDlgExportAuswaehlen &d, const QString &key) {
        for (int row = 0; row < d.ExportCount(); ++row)
            if (d.Export(row)->Ukey() == key)
                return d.ListView->model()->index(row, 0);
        return QModelIndex();
    };
    const Case cases[] = {
        {"Übernehmen on the first", [](TDlgExportAuswaehlen &d) { d.Action_Apply->trigger(); }, alps, 0},
        {"Enter in the list on another",
         [&](TDlgExportAuswaehlen &d) {
             // Alpen comes first and is selected by default, so choosing Italien proves that the
             // user's row counts and not the default one.
             d.ListView->selectionModel()->setCurrentIndex(rowOf(d, italy), QItemSelectionModel::ClearAndSelect);
             d.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
             QTest::keyClick(d.ListView, Qt::Key_Return);
         },
         italy, 0},
        {"double click on another",
         [&](TDlgExportAuswaehlen &d) {
             // visualRect gives viewport coordinates, which is why the clicks go to the viewport
             // and not to the list itself.
             const QPoint at = d.ListView->visualRect(rowOf(d, italy)).center();
             QTest::mouseClick(d.ListView->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(d.ListView->viewport(), Qt::LeftButton, {}, at);
         },
         italy, 0},
        {"Übernehmen without a selection, then Abbrechen",
         [](TDlgExportAuswaehlen &d) {
             // Without a selection, applying shows an error and leaves the dialog open, so this
             // case must cancel afterwards.
             d.ListView->clearSelection();
             d.Action_Apply->trigger();
             EXPECT_TRUE(d.isVisible());
             d.Action_Cancel->trigger();
         },
         QString(), 1},
        {"Esc", [](TDlgExportAuswaehlen &d) { QTest::keyClick(d.ListView, Qt::Key_Escape); }, QString(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new prompter for each case, so that the message count covers this case alone.
        ZScriptedPrompter prompter;
        WhenShown<TDlgExportAuswaehlen>([&](TDlgExportAuswaehlen &dialog) {
            ChooseGroup(dialog, FTravel);
            c.Act(dialog);
        });
        QString chosen = QStringLiteral("alt");
        ExecuteChooseExport(chosen);
        EXPECT_EQ(chosen, c.Expected);
        // ASSERT, because the lines below read the first message and must not run when there is
        // none.
        ASSERT_EQ(prompter.Messages().size(), c.Errors);
        if (c.Errors) {
            EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
            EXPECT_EQ(prompter.Messages()[0].Text, QStringLiteral("Bitte wählen Sie einen Export aus."));
        }
    }
}

TEST_F(ExportChoice, ANewDefinitionJoinsUnlessItTakesNoPicturesAndNeedsTheCreateRight)
{
    // "Anfang", created below, sorts before "Mitte", so when it joins the list it must also become
    // the selected first row.
    AddExport(QStringLiteral("Mitte"), QStringLiteral("-"));
    struct Case
    {
        const char *Name;
        bool NoPictures;
        bool Cancel;
        QStringList Listed;
    };
    const Case cases[] = {
        {"one that takes pictures", false, false, {QStringLiteral("Anfang"), QStringLiteral("Mitte")}},
        {"one that takes none", true, false, {QStringLiteral("Mitte")}},
        {"cancelled", false, true, {QStringLiteral("Mitte")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = Rows(tExportdefs);
        WhenShown<TDlgExportAuswaehlen>([&](TDlgExportAuswaehlen &dialog) {
            ChooseGroup(dialog, QStringLiteral("-"));
            ASSERT_TRUE(dialog.Action_NewExport->isEnabled());
            // The script has to exist before the action is triggered, since the property dialog
            // opens and closes inside that trigger.
            ZDialogScript script([&](TDlgEigenschaften &properties) {
                if (c.Cancel) {
                    properties.Action_Cancel->trigger();
                    return;
                }
                properties.Edit_Bezeichnung->setText(QStringLiteral("Anfang"));
                properties.Control<QCheckBox>(QStringLiteral("Chk_NoPictures"))->setChecked(c.NoPictures);
                EXPECT_TRUE(properties.Action_OkayExecute());
            });
            dialog.Action_NewExport->trigger();
            EXPECT_TRUE(script.Fired());
            EXPECT_EQ(dialog.ListedCaptions(), c.Listed);
            EXPECT_EQ(Selected(dialog), c.Listed.first());
            dialog.Action_Cancel->trigger();
        });
        QString chosen;
        ExecuteChooseExport(chosen);
        // A definition that takes no pictures is still saved: the table grows from 1 to 2 rows
        // although the list shows only "Mitte". Only cancelling leaves the count as it was.
        EXPECT_EQ(Rows(tExportdefs), before + (c.Cancel ? 0 : 1));
        // Removes what the case created, so that the next one starts with "Mitte" alone. After a
        // cancelled case it finds nothing to delete.
        FDb->GetTable(tExportdefs)->DeleteWhere(QStringLiteral("caption = ?"), {QStringLiteral("Anfang")});
    }

    // The rights are cut only after the loop, whose cases need the action enabled. The dialog is
    // created afterwards and has the action disabled without ever being shown.
    GrantOnly(QStringLiteral("1005"), true, false, true);
    std::unique_ptr<TDlgExportAuswaehlen> dialog(TDlgOrvena::create<TDlgExportAuswaehlen>());
    EXPECT_FALSE(dialog->Action_NewExport->isEnabled());
}

TEST_F(ExportChoice, EveryTextTheFormShowsComesFromTheLanguageFile)
{
    const std::unique_ptr<TDlgExportAuswaehlen> shown = ExpectFormTextsOf<TDlgExportAuswaehlen>();
    // The column header belongs to the list's model, so it is checked separately from the texts of
    // the form's components.
    EXPECT_EQ(shown->ListView->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Export"));
    // Ties the message that the apply test compares word for word to text number 98.
    EXPECT_EQ(GetLangText(98), QStringLiteral("Bitte wählen Sie einen Export aus."));
}

} // namespace exportchoicetest
