// The searches from the main window on a generated catalogue: the search command opens the
// picture search, whose composed search lists its pictures in the browser and says how many,
// and the full-text, import-date and radius commands open their dialogs and list pictures
// instead of returning without a word.
//
// With ORVENA_SCREENSHOT_DIR set, search-dialog.png and search-result.png are saved there; run
// it under a real X server (xvfb-run, QT_QPA_PLATFORM=xcb) for pictures with the platform's fonts.
#include "BenchCatalogue.h"
#include "browser/Browser.h"
#include "CatalogueRows.h"
#include "DialogTestSupport.h"
#include "explorer/Explorer.h"
#include "FirebirdTestEnv.h"
#include "HistoryComboBox.h"
#include "OrvenaEdit.h"
#include "panels/Panels.h"
#include "entities/Bild.h"
#include "OrvenaLists.h"
#include "PictureCorrections.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "StartedMainWindow.h"
#include "window/Main.h"
#include "window/MainCommands.h"
#include "window/MainDatabase.h"
#include "window/MainViews.h"
#include "search/BildRecherche.h"
#include "search/SearchListModel.h"
#include "search/SearchParameterDialogs.h"
#include "search/SqlParameters.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "fields/Fields.h"
#include "records/Session.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

namespace searchwindowtest {

// Tests address the generated pictures as Pictures[0] to Pictures[5], and the radius test needs
// the sixth as its far one, so a smaller number breaks them.
constexpr int kGenerated = 6;
using R = ZCatalogueRows;

// Each test gets its own generated catalogue in a temporary folder and its own main window. The
// tests add their rows through Rows before they run a command, and name pictures by their index in
// Pictures.
class SearchWindowTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetEmbeddedFirebirdFolder(FirebirdTestFolder());
        ProgVersion = ParseProgramVersion(QStringLiteral("6.1.0.0"));
        ASSERT_TRUE(FFolder.isValid());
        FFile = FFolder.filePath(QStringLiteral("search.fdb"));
        ASSERT_TRUE(GenerateOneFilmCatalogue(QStringLiteral(ORVENA_GENCAT), kGenerated, FFile));
        // The global Session borrows this member, so TearDown has to clear it before the fixture
        // is destroyed.
        Session = &FSession;
        InstallPictureCorrections();
        // A fatal assertion in the helper returns only from the helper; without this wrapper SetUp
        // would go on with a window that never started.
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(FFile, {1280, 800}, Form, Controller));
        Rows = std::make_unique<ZCatalogueRows>(*DataBase);
        // Ordered by filmpos, so an index in Pictures is the place on the film. The keys are
        // trimmed so that padding cannot spoil the comparison with the browser's keys. Returning
        // true asks for the next row.
        DataBase->RunSelect(QStringLiteral("test"), {QStringLiteral("select ukey from bilder order by filmpos"), {}}, [this](const ZDataRow &row) {
            Pictures.append(row.ColumnText(0).value_or(QString()).trimmed());
            return true;
        });
        ASSERT_EQ(Pictures.size(), kGenerated);
        // Messages from the start are dropped, so a test that expects none sees only its own.
        Boxes.Clear();
    }

    void TearDown() override
    {
        // Rows was built on the open DataBase and goes first, then the window, then its
        // controller. Left to the destructors, the controller would go before the window, as
        // members are destroyed in reverse order of declaration.
        Rows.reset();
        Form.reset();
        Controller.reset();
        SetPictureCorrections(nullptr);
        TDlgExifDatenAnzeige::ClearTagCaptions();
        Session = nullptr;
        ShellTest::TearDown();
    }

    // Sorted, so the tests compare which pictures are listed and not their order; a picture listed
    // twice would still show as an extra key.
    QStringList Listed() const
    {
        QStringList keys;
        for (int row = 0; row < DlgBrowser->PictureCount(); ++row)
            keys.append(DlgBrowser->Picture(row)->Ukey());
        keys.sort();
        return keys;
    }
    // Expected keys need the same sorting, because key order need not follow film order.
    QStringList Sorted(QStringList keys) const
    {
        keys.sort();
        return keys;
    }
    // A disabled QAction ignores trigger(), so that is checked first, or the test would fail later
    // for no visible reason. The dialog runs inside trigger(): its script has to exist before this
    // call and has finished when it returns.
    void Run(ZAppAction command)
    {
        QAction *action = Form->Action(command);
        ASSERT_TRUE(action->isEnabled()) << int(command);
        action->trigger();
    }
    void ExecSql(const QString &statement, const QVariantList &values)
    {
        DataBase->ExecSql(statement, {}, values);
    }

    QTemporaryDir FFolder;
    QString FFile;
    ZSession FSession;
    ZScriptedPrompter Boxes;
    std::unique_ptr<TMainForm> Form;
    std::unique_ptr<ZMainDatabase> Controller;
    std::unique_ptr<ZCatalogueRows> Rows;
    QStringList Pictures;
};

TEST_F(SearchWindowTest, TheSearchCommandListsAComposedSearchInTheBrowser)
{
    ZDataRecord &anna = Rows->Add("personen", QStringLiteral("Anna"));
    ZDataRecord &bert = Rows->Add("personen", QStringLiteral("Bert"));
    // Even indexes go to Anna and odd ones to Bert: Anna is on pictures 0, 2 and 4, Bert on 1.
    for (int i : {0, 1, 2, 4})
        Rows->Add("bildpersonen", QString(), [&](ZDataRecord &r) {
            R::Text(r, "bild", Pictures[i]);
            R::Ref(r, "person", i % 2 == 0 ? anna : bert);
        });
    // The keyword is on 0, 1 and 3. Picture 2 and 4 have a person without the keyword, 3 the
    // keyword without a person and 5 neither, so only 0 and 1 meet both conditions.
    for (int i : {0, 1, 3})
        Rows->Add("bildwoerter", QString(), [&](ZDataRecord &r) {
            R::Text(r, "bild", Pictures[i]);
            R::Text(r, "normiert", QStringLiteral("BERGSEE"));
        });

    ZModalScript<TDlgBildRecherche> script([](TDlgBildRecherche &dialog) {
        // The link values count from one and the combo's entries from zero, hence link - 1. The
        // category is found by the type stored as item data, which does not depend on the caption
        // shown.
        auto addCategory = [&dialog](uint8_t type, int link) {
            dialog.Cb_TotalOperator->setCurrentIndex(link - 1);
            dialog.Cb_Total->setCurrentIndex(dialog.Cb_Total->findData(int(type)));
            dialog.Action_AddTotal->trigger();
        };
        // Action_Add is shared by the categories, so the sheet has to be current before it is
        // triggered. findText gives -1 for an unknown caption, so the person has to be in the
        // catalogue before the dialog opens.
        auto addPerson = [&dialog](const QString &caption, int link) {
            ZSearchCategory &persons = dialog.Category(stPersons);
            dialog.PageControl->setCurrentWidget(persons.Sheet);
            persons.OperatorCombo->setCurrentIndex(link - 1);
            persons.ItemCombo->setCurrentIndex(persons.ItemCombo->findText(caption));
            dialog.Action_Add->trigger();
        };
        addCategory(stPersons, loAnd);
        addPerson(QStringLiteral("Anna"), loOr);
        addPerson(QStringLiteral("Bert"), loOr);
        addCategory(stKeywords, loAnd);
        ZSearchCategory &keywords = dialog.Category(stKeywords);
        dialog.PageControl->setCurrentWidget(keywords.Sheet);
        // Typed in mixed case while the row holds BERGSEE: the search has to find it regardless of
        // case.
        keywords.ItemCombo->setEditText(QStringLiteral("Bergsee"));
        dialog.Action_Add->trigger();
        addCategory(stFilms, loAnd);
        dialog.PageControl->setCurrentWidget(dialog.Category(stFilms).Sheet);
        // The catalogue has one film, so checking all of them adds a third condition without
        // narrowing the result.
        dialog.Action_CheckAll->trigger();
        dialog.Action_TestTotal->trigger();
        const ZSearchRow *result = dialog.ResultRow(stTotal);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Keys->size(), 2U);
        dialog.resize(900, 520);
        SaveScreenshot(dialog, QStringLiteral("search-dialog.png"));
        // The result goes to the browser first; closing then lets Run() return to the checks.
        dialog.Action_ToBrowser->trigger();
        dialog.Action_Close->trigger();
    });
    Run(actSearchInquiry);
    ASSERT_TRUE(script.Fired());
    // (Anna or Bert) and the keyword, on the one film.
    EXPECT_EQ(Listed(), Sorted({Pictures[0], Pictures[1]}));
    EXPECT_EQ(Form->StatusBar->StatusText->text(), QStringLiteral("2 Bilder"));
    SaveScreenshot(*Form, QStringLiteral("search-result.png"));
    // The count follows the list when a picture leaves it.
    DlgBrowser->RemovePictures(*DlgBrowser->Picture(0));
    // One picture takes the singular, two took the plural above.
    EXPECT_EQ(Form->StatusBar->StatusText->text(), QStringLiteral("1 Bild"));
}

TEST_F(SearchWindowTest, AFullBrowserSaysHowManyTheSearchFound)
{
    ZDataRecord &anna = Rows->Add("personen", QStringLiteral("Anna"));
    for (int i : {0, 2, 4})
        Rows->Add("bildpersonen", QString(), [&](ZDataRecord &r) {
            R::Text(r, "bild", Pictures[i]);
            R::Ref(r, "person", anna);
        });
    // Set before the search runs: three pictures match and two fit, so the status text has to give
    // both numbers.
    Config->SetMaxPictures(2);
    // One category with one person leaves nothing to combine, so the operator combos stay as they
    // open.
    ZModalScript<TDlgBildRecherche> script([](TDlgBildRecherche &dialog) {
        dialog.Cb_Total->setCurrentIndex(dialog.Cb_Total->findData(int(stPersons)));
        dialog.Action_AddTotal->trigger();
        ZSearchCategory &persons = dialog.Category(stPersons);
        dialog.PageControl->setCurrentWidget(persons.Sheet);
        persons.ItemCombo->setCurrentIndex(persons.ItemCombo->findText(QStringLiteral("Anna")));
        dialog.Action_Add->trigger();
        dialog.Action_ToBrowser->trigger();
        dialog.Action_Close->trigger();
    });
    Run(actSearchInquiry);
    ASSERT_TRUE(script.Fired());
    EXPECT_EQ(DlgBrowser->PictureCount(), 2);
    EXPECT_EQ(Form->StatusBar->StatusText->text(), QStringLiteral("Die Recherche fand 3 Bilder; der Browser zeigt die ersten 2."));
}

TEST_F(SearchWindowTest, TheFullTextCommandAsksItsTermAndListsThePictures)
{
    for (int i : {1, 2})
        Rows->Add("bildwoerter", QString(), [&](ZDataRecord &r) {
            R::Text(r, "bild", Pictures[i]);
            R::Text(r, "normiert", QStringLiteral("URLAUB"));
        });
    ZModalScript<TDlgVolltextSuche> script([](TDlgVolltextSuche &dialog) {
        // The term is typed in lower case, the stored word is URLAUB.
        dialog.Cb_Stichwort_->setEditText(QStringLiteral("urlaub"));
        dialog.Action_Search->trigger();
    });
    Run(actSearchFulltext);
    ASSERT_TRUE(script.Fired());
    EXPECT_EQ(Listed(), Sorted({Pictures[1], Pictures[2]}));
}

TEST_F(SearchWindowTest, TheImportDateCommandAsksItsDaysAndListsThePictures)
{
    const QDate today = QDate::currentDate();
    // First every picture is put 30 days back, then one is moved to two days ago. In the other
    // order the general update would wipe out the single one. From seven days ago to today, only
    // Pictures[3] is inside.
    ExecSql(QStringLiteral("update bilder set imported = ?"), {DateStamp(today.addDays(-30))});
    ExecSql(QStringLiteral("update bilder set imported = ? where ukey = ?"), {DateStamp(today.addDays(-2)), Pictures[3]});
    ZModalScript<TDlgSucheImportdatum> script([&](TDlgSucheImportdatum &dialog) {
        // The explorer's last week, as it starts.
        EXPECT_EQ(dialog.Mc_From->selectedDate(), today.addDays(-7));
        EXPECT_EQ(dialog.Mc_To->selectedDate(), today);
        dialog.Action_Ok->trigger();
    });
    Run(actSearchByImportDate);
    ASSERT_TRUE(script.Fired());
    EXPECT_EQ(Listed(), QStringList{Pictures[3]});
}

TEST_F(SearchWindowTest, TheRadiusCommandAsksItsRadiusAroundTheSelectedPicture)
{
    // These fields belong to no record; they only turn degrees into the text the columns store.
    ZCoordField latitude(nullptr, QStringLiteral("latitude"), 0);
    ZCoordField longitude(nullptr, QStringLiteral("longitude"), 0);
    // The shifted values count from the south pole and from 180 degrees west, so they are not
    // negative: 47.5 north becomes 137.5 and 11.2 east becomes 191.2.
    latitude.SetShiftedLatitude(90.0 + 47.5);
    longitude.SetShiftedLongitude(180.0 + 11.2);
    ZCoordField farLatitude(nullptr, QStringLiteral("latitude"), 0);
    // 4.5 degrees further north is about 500 km, far outside the radius of 50 entered below.
    farLatitude.SetShiftedLatitude(90.0 + 52.0);
    ExecSql(QStringLiteral("update bilder set latitude = ?, longitude = ?"), {latitude.AsStorageText(), longitude.AsStorageText()});
    ExecSql(QStringLiteral("update bilder set latitude = ? where ukey = ?"), {farLatitude.AsStorageText(), Pictures[5]});
    // The film's pictures in the browser, the first one selected.
    Run(actSearchAllWithoutFilter);
    ASSERT_EQ(DlgBrowser->PictureCount(), kGenerated);
    QListView *view = DlgBrowser->ThumbViewer;
    // The selected picture is the centre of the search. It has to be one of the five near ones;
    // around Pictures[5] the result would be a different list.
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_NE(DlgBrowser->GetSelectedPicture(), nullptr);
    // Brings the commands up to date with the new selection before Run() checks that the radius
    // command is enabled.
    Form->UpdateActions();
    ZModalScript<TDlgSucheUmkreis> script([](TDlgSucheUmkreis &dialog) {
        // A filled label shows that the dialog took over the selected picture's position.
        EXPECT_FALSE(dialog.Label_Latitude_->text().isEmpty());
        dialog.Edit_Umkreis->setText(QStringLiteral("50"));
        dialog.Action_Ok->trigger();
    });
    Run(actSearchPerimeter);
    ASSERT_TRUE(script.Fired());
    QStringList near = Pictures.mid(0, 5);
    EXPECT_EQ(Listed(), Sorted(near));
}

TEST_F(SearchWindowTest, AUserQueryNodeAsksItsPlaceholdersBeforeItRuns)
{
    ZDataRecord &query = Rows->Add("userqueries", QStringLiteral("Nach Titel"), [](ZDataRecord &r) {
        // The placeholder between the @ signs is replaced by the entry, and the % after it makes
        // the query match any caption that starts with it.
        r.Fields().FieldByName(QStringLiteral("sqlquery"))->SetAsStrings({QStringLiteral("select * from bilder where caption like '@text;Titel@%'")});
    });
    QString title;
    DataBase->RunSelect(QStringLiteral("test"), {QStringLiteral("select caption from bilder where ukey = ?"), {Pictures[2]}},
                        [&title](const ZDataRow &row) {
                            title = row.ColumnText(0).value_or(QString()).trimmed();
                            // One row is enough, so the select stops here.
                            return false;
                        });
    ExplorerNodeData node;
    node.Key = query.Ukey();
    ZModalScript<TDlgProcessSQLParameters> script([&title](TDlgProcessSQLParameters &dialog) {
        EXPECT_TRUE(dialog.windowTitle().endsWith(QStringLiteral("[Nach Titel]"))) << dialog.windowTitle().toStdString();
        // The dialog's entry field is found by its object name; the script ends here if it has
        // another one.
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("UD1"));
        ASSERT_NE(edit, nullptr);
        // Ten characters at most: a shorter title is entered whole, and both forms match the
        // picture's own caption.
        edit->setText(title.left(10));
        dialog.Action_Apply->trigger();
    });
    // SearchUserquery is called directly instead of by selecting a node, so the test opens and
    // closes the listing around it.
    DlgExplorer->BeginPictureListing();
    DlgExplorer->SearchUserquery(node);
    DlgExplorer->EndPictureListing();
    ASSERT_TRUE(script.Fired());
    // Other generated captions may start with the same ten characters, so the list may hold more
    // than this picture.
    EXPECT_TRUE(Listed().contains(Pictures[2]));
    EXPECT_TRUE(Boxes.Messages().isEmpty());
}

} // namespace searchwindowtest
