// What the user sees of the users', lab and user query dialogs: each opens with every page
// titled from the language file, and with ORVENA_SCREENSHOT_DIR set each page goes to a picture.
#include "PropertyDialogTestSupport.h"

#include "DialogTestSupport.h"
#include "masterdata/LaborDialogs.h"
#include "records/TableNumbers.h"
#include "entities/Labor.h"
#include "entities/Users.h"

#include <QLineEdit>
#include <QTabWidget>

namespace own_dialogs_shown_test {

using columndata::tBaeder;
using columndata::tBenutzer;
using columndata::tFilmtypen;
using columndata::tProzessbaeder;
using columndata::tProzesse;
using columndata::tRechte;
using columndata::tRezepturen;
using columndata::tChemikalien;
using columndata::tRollen;

// Runs a record's dialog through the normal entry routine and walks through its pages while it is
// open. The titles are handed back, so a test can compare them as one list.
class OwnDialogsShown : public PropertyDialogTest
{
protected:
    // Shows the record's dialog and each of its pages; the titles of the visible pages.
    QStringList ShowPages(std::unique_ptr<ZEntry> record, const QString &name)
    {
        QStringList titles;
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            // Goes by page index and skips hidden pages, so a picture keeps the number of its
            // page. With page 1 hidden, for example, the files are numbered 0 and 2.
            for (int i = 0; i < dialog.MainPageControl->count(); ++i) {
                if (!dialog.MainPageControl->isTabVisible(i))
                    continue;
                dialog.MainPageControl->setCurrentIndex(i);
                titles.append(dialog.MainPageControl->tabText(i));
                // A loose lower limit that catches a dialog whose layout has collapsed.
                EXPECT_GT(dialog.width(), 200);
                SaveScreenshot(dialog, QStringLiteral("%1-%2.png").arg(name).arg(i));
            }
            // Ends the modal run without storing anything; RunPropertyDialog would otherwise not
            // return.
            dialog.Action_CancelExecute();
        });
        RunPropertyDialog(std::move(record));
        // If no dialog came, the titles would merely be empty; this check names the dialog that
        // failed to open.
        EXPECT_TRUE(script.Fired()) << name.toStdString();
        return titles;
    }
};

} // namespace own_dialogs_shown_test

using namespace own_dialogs_shown_test;

// First builds a small catalogue in which the records refer to one another, then opens the dialogs
// one by one from a table of cases. The bath chooser and the chemical dialog are shown directly at
// the end, because they are not opened through RunPropertyDialog.
TEST_F(OwnDialogsShown, EveryPageOfTheDialogsHasItsTitle)
{
    // The rows are added in the order of their references, as the fill callbacks need the key of
    // the row they point to: the role comes before its right and user, and recipe and film type
    // before the bath.
    const QString role = AddCaptionedRow(*FDb, tRollen, QStringLiteral("Redaktion"), [](ZDataRecord &r) {
        r.FieldByID(ZRolle::FieldAktiv)->SetAsBoolean(true);
        r.FieldByID(ZRolle::FieldXmlMenu)->SetAsString(QStringLiteral("redaktion.xml"));
        r.FieldByID(ZRolle::FieldXmlMenuCrc)->SetAsString(QStringLiteral("1A2B3C4D"));
    });
    AddCaptionedRow(*FDb, tRechte, QStringLiteral("Bilder bearbeiten"), [&](ZDataRecord &r) {
        r.FieldByID(ZRecht::FieldRolle)->SetAsString(role);
        r.FieldByID(ZRecht::FieldObjekt)->SetAsString(QStringLiteral("1000"));
        r.FieldByID(ZRecht::FieldAnzeigen)->SetAsBoolean(true);
        r.FieldByID(ZRecht::FieldBearbeiten)->SetAsBoolean(true);
    });
    const QString user = AddCaptionedRow(*FDb, tBenutzer, QStringLiteral("Max Muster"), [&](ZDataRecord &r) {
        r.FieldByID(ZBenutzer::FieldKurzzeichen)->SetAsString(QStringLiteral("MM"));
        r.FieldByID(ZBenutzer::FieldRolle)->SetAsString(role);
        r.FieldByID(ZBenutzer::FieldAktiv)->SetAsBoolean(true);
        r.FieldByID(ZBenutzer::FieldAdmin)->SetAsBoolean(true);
    });
    const QString recipe = AddCaptionedRow(*FDb, tRezepturen, QStringLiteral("Rodinal"));
    AddCaptionedRow(*FDb, tChemikalien, QStringLiteral("Metol"), [&](ZDataRecord &r) {
        r.FieldByID(ZChemikalie::FieldRezeptur)->SetAsString(recipe);
        r.FieldByID(ZChemikalie::FieldPosition)->SetAsInteger(1);
        r.FieldByID(ZChemikalie::FieldMenge)->SetAsFloat(2.5);
        r.FieldByID(ZChemikalie::FieldEinheit)->SetAsInteger(1);
    });
    const QString filmType = AddCaptionedRow(*FDb, tFilmtypen, QStringLiteral("HP5"));
    const QString bath = AddCaptionedRow(*FDb, tBaeder, QStringLiteral("Entwickler"), [&](ZDataRecord &r) {
        r.FieldByID(ZBad::FieldRezeptur)->SetAsString(recipe);
        r.FieldByID(ZBad::FieldFilmTyp)->SetAsString(filmType);
        r.FieldByID(ZBad::FieldDauer)->SetAsInteger(480);
        r.FieldByID(ZBad::FieldTemperatur)->SetAsFloat(20);
        r.FieldByID(ZBad::FieldMengeJeFilm)->SetAsFloat(300);
        r.FieldByID(ZBad::FieldAnwendung)->SetAsStrings({QStringLiteral("Die ersten 30 s kippen,"), QStringLiteral("dann jede Minute.")});
    });
    const QString process = AddCaptionedRow(*FDb, tProzesse, QStringLiteral("HP5 in Rodinal"), [&](ZDataRecord &r) {
        r.FieldByID(ZProzess::FieldFilmTyp)->SetAsString(filmType);
    });
    // Links process and bath by their keys and needs no caption of its own, so it is added once
    // both exist.
    AddCaptionedRow(*FDb, tProzessbaeder, QString(), [&](ZDataRecord &r) {
        r.FieldByID(ZProzessBad::FieldProzess)->SetAsString(process);
        r.FieldByID(ZProzessBad::FieldPosition)->SetAsInteger(1);
        r.FieldByID(ZProzessBad::FieldBad)->SetAsString(bath);
    });
    // The query text is stored as a list of lines, here two.
    const QString query = AddCaptionedRow(*FDb, columndata::tUserqueries, QStringLiteral("Große Bilder"), [](ZDataRecord &r) {
        r.FieldByID(101)->SetAsStrings({QStringLiteral("select * from bilder"), QStringLiteral("where breite > 3000")});
    });

    // Record is a function, not a finished record, so each entry is read or created just when its
    // turn comes and can then be moved into the dialog.
    struct Case
    {
        const char *Name;
        std::function<std::unique_ptr<ZEntry>()> Record;
        QStringList Titles;
    };
    const QString general = QStringLiteral("Allgemein");
    const Case cases[] = {
        {"DlgRolleEigenschaften", [&] { return ReadEntry(tRollen, role); }, {general, QStringLiteral("Rechte")}},
        {"DlgRechtEigenschaften",
         [&] {
             // This dialog is opened for a new right, not for the one stored above. The role is
             // set beforehand, since the record is handed over directly and nothing else would
             // fill that reference.
             std::unique_ptr<ZEntry> right = NewEntityRecord(QStringLiteral("0020"));
             right->FieldByID(ZRecht::FieldRolle)->SetAsString(role);
             return right;
         },
         {general}},
        {"DlgBenutzerEigenschaften", [&] { return ReadEntry(tBenutzer, user); }, {general}},
        {"DlgRezepturEigenschaften", [&] { return ReadEntry(tRezepturen, recipe); },
         {general, QStringLiteral("Chemikalien"), QStringLiteral("Benutzerdaten")}},
        {"DlgBadEigenschaften", [&] { return ReadEntry(tBaeder, bath); },
         {general, QStringLiteral("Anwendung"), QStringLiteral("Benutzerdaten")}},
        {"DlgProzessEigenschaften", [&] { return ReadEntry(tProzesse, process); },
         {general, QStringLiteral("Bäder"), QStringLiteral("Benutzerdaten")}},
        {"DlgUserDataEigenschaften", [&] { return NewEntityRecord(QStringLiteral("8888")); }, {general}},
        {"DlgUserQueryEigenschaften", [&] { return ReadEntry(columndata::tUserqueries, query); }, {general}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList titles = ShowPages(c.Record(), QString::fromLatin1(c.Name));
        // A kind without user-field definitions shows no "Benutzerdaten" page.
        QStringList expected = c.Titles;
        // The table lists the full set of pages and the user data page is taken out here. For the
        // recipe, "Allgemein", "Chemikalien" and "Benutzerdaten" become the first two.
        expected.removeAll(QStringLiteral("Benutzerdaten"));
        EXPECT_EQ(titles, expected);
    }

    TDlgBadAuswaehlen chooser;
    // The filter has to be set before the list is filled. The one bath in the catalogue belongs to
    // this film type, so exactly "Entwickler" must be listed.
    chooser.SetFilter(0, filmType, QString());
    chooser.FillList();
    chooser.show();
    EXPECT_EQ(chooser.ListedNames(), QStringList{QStringLiteral("Entwickler")});
    SaveScreenshot(chooser, QStringLiteral("DlgBadAuswaehlen.png"));
    TDlgChemikalie chemical;
    // This record is built in memory and not stored; the dialog takes its values through LoadFrom,
    // so no catalogue row is needed for it.
    std::unique_ptr<ZEntry> metol = NewEntityRecord(QStringLiteral("0009"));
    metol->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Metol"));
    metol->FieldByID(ZChemikalie::FieldMenge)->SetAsFloat(2.5);
    chemical.LoadFrom(*metol);
    chemical.show();
    EXPECT_EQ(chemical.Edit_Bezeichnung->text(), QStringLiteral("Metol"));
    SaveScreenshot(chemical, QStringLiteral("DlgChemikalie.png"));
}
