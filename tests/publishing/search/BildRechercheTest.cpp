// The search dialog offscreen on a small catalogue: categories in the total list and their tabs,
// operators that keep their places, tri-state groups, the keyword history, the rights on saved
// searches, saving and loading a search, user queries with parameters, and the hand-over to
// the browser.
#include "SearchTestSupport.h"

#include "DialogTestSupport.h"
#include "QtPrinters.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "search/BildRecherche.h"
#include "search/SearchListModel.h"
#include "search/SqlParameters.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QCheckBox>
#include <QTabWidget>

#include <set>

namespace bildrecherchetest {

using R = ZCatalogueRows;

// Keeps what the search hands over, full after Capacity pictures.
class ZFakeSearchBrowser : public ZSearchBrowser
{
public:
    // Construction puts this object in place as the search browser and destruction takes it out
    // again. A test therefore declares it before triggering the hand-over, and as a local it is
    // gone before TearDown deletes the dialog.
    ZFakeSearchBrowser() { SetSearchBrowser(this); }
    ~ZFakeSearchBrowser() override { SetSearchBrowser(nullptr); }
    void BeginFill() override
    {
        Keys.clear();
        ++Fills;
    }
    // The picture is owned here and dies on return, so nothing but its key survives. The capacity
    // is checked before the key is stored: with Capacity 70 the seventieth picture is kept and the
    // next call answers false with 70 keys held.
    bool AppendPicture(std::unique_ptr<ZBild> picture) override
    {
        if (static_cast<int>(Keys.size()) >= Capacity)
            return false;
        Keys.push_back(picture->Ukey());
        return true;
    }
    int PictureCount() const override { return static_cast<int>(Keys.size()); }
    // The number found is kept apart from the keys, because a full browser holds fewer pictures
    // than the search found.
    void EndFill(int found) override { Found = found; }

    ZKeySet Keys;
    int Capacity = 1000000;
    int Fills = 0;
    // No count can be -1, so a value of 0 or more shows that EndFill was called.
    int Found = -1;
};

class BildRecherche : public SearchCatalogueTest
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so the
        // state has to be asked here before Rows is used.
        SearchCatalogueTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The film that Picture() uses when a test names none. Its number 1 is taken, so films
        // added by the tests start at 2.
        Film = &Rows->Add("filme", QStringLiteral("Film"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
    }
    void TearDown() override
    {
        // The dialog goes before the catalogue it works on is torn down. After a skipped SetUp the
        // pointer is still null, and deleting null does nothing.
        delete Dialog;
        SearchCatalogueTest::TearDown();
    }

    // The position counts on over all films of a test, so no two pictures get the same filmpos,
    // whichever film they lie on.
    ZDataRecord &Picture(const QString &caption, ZDataRecord *film = nullptr)
    {
        return Rows->Add("bilder", caption, [&](ZDataRecord &r) {
            R::Ref(r, "film", film ? *film : *Film);
            R::Int(r, "filmpos", ++FPosition);
        });
    }
    void Assign(const ZDataRecord &picture, const ZDataRecord &person)
    {
        Rows->Add("bildpersonen", QString(), [&](ZDataRecord &r) {
            R::Ref(r, "bild", picture);
            R::Ref(r, "person", person);
        });
    }

    // Replaces the dialog by a new one, so a second call within a test sees just what was stored
    // outside the dialog. References to categories, models or rows taken from the earlier dialog
    // are invalid afterwards.
    TDlgBildRecherche &Open()
    {
        delete Dialog;
        Dialog = TDlgOrvena::create<TDlgBildRecherche>();
        Dialog->LoadInquiryList();
        Dialog->show();
        return *Dialog;
    }

    // The operator combo lists the operators from 1 on, hence the index one below the value: loOr,
    // which is 2, sits at index 1. trigger() does nothing on a disabled action, so this path also
    // needs Action_AddTotal to be enabled, unlike the direct calls of the Execute methods
    // elsewhere.
    void AddCategory(uint8_t searchType, int logicOperator = loAnd)
    {
        Dialog->Cb_TotalOperator->setCurrentIndex(logicOperator - 1);
        Dialog->Cb_Total->setCurrentIndex(Dialog->Cb_Total->findData(static_cast<int>(searchType)));
        Dialog->Action_AddTotal->trigger();
    }
    // Action_Add is told no category, so the category's page must be the current one before it is
    // triggered. The operator chosen here ends up on the row before the new one. Apart from
    // keywords, the category must have a TRecordComboBox, as the cast's result is used directly.
    void AddCriterion(uint8_t searchType, const QString &key, int logicOperator = loAnd)
    {
        ZSearchCategory &category = Dialog->Category(searchType);
        Dialog->PageControl->setCurrentWidget(category.Sheet);
        category.OperatorCombo->setCurrentIndex(logicOperator - 1);
        if (searchType == stKeywords) {
            category.ItemCombo->setEditText(key);
        } else {
            auto *combo = qobject_cast<TRecordComboBox *>(category.ItemCombo);
            // Clears the choice first, so that a key missing from the combo leaves nothing
            // selected instead of the record picked for an earlier criterion.
            combo->setCurrentIndex(-1);
            for (int i = 0; i < combo->count(); ++i)
                if (combo->Record(i)->ItemKey() == key)
                    combo->setCurrentIndex(i);
        }
        Dialog->Action_Add->trigger();
    }
    // Caption and operator of each row but the result row, in list order.
    QStringList Listed(uint8_t searchType) const
    {
        QStringList rows;
        // Walks the top level alone: children of a group or of a country do not appear. A row
        // reads like "1 Personen 2", which is order, caption and operator.
        for (const auto &row : Dialog->Category(searchType).Model->Rows())
            if (!row->Result)
                rows.append(QStringLiteral("%1 %2 %3").arg(row->Order).arg(row->Caption).arg(row->Operator));
        return rows;
    }
    QStringList VisibleTabs() const
    {
        // Hidden pages stay in the control and are skipped here. Object names are compared, not
        // tab texts, since a tab's text gains a count such as "Personen (2)" after a test run.
        QStringList tabs;
        for (int i = 0; i < Dialog->PageControl->count(); ++i)
            if (Dialog->PageControl->isTabVisible(i))
                tabs.append(Dialog->PageControl->widget(i)->objectName());
        return tabs;
    }
    ZSearchRow *RowByCaption(uint8_t searchType, const QString &caption)
    {
        // Searches depth first and returns the first match, or null. It is a std::function because
        // the lambda has to call itself for the children. The pointer belongs to the model and
        // holds only as long as the row does.
        std::function<ZSearchRow *(ZSearchRows &)> find = [&](ZSearchRows &rows) -> ZSearchRow * {
            for (auto &row : rows) {
                if (row->Caption == caption)
                    return row.get();
                if (ZSearchRow *child = find(row->Children))
                    return child;
            }
            return nullptr;
        };
        return find(Dialog->Category(searchType).Model->Rows());
    }
    // The move, remove and change actions take no row as an argument; they work on the current row
    // of the current page, so both are set here before such an action is triggered.
    void Focus(uint8_t searchType, const QString &caption)
    {
        ZSearchCategory &category = Dialog->Category(searchType);
        Dialog->PageControl->setCurrentWidget(category.Sheet);
        category.List->setCurrentIndex(category.Model->IndexOf(RowByCaption(searchType, caption)));
    }

    TDlgBildRecherche *Dialog = nullptr;
    ZDataRecord *Film = nullptr;
    int FPosition = 0;
};

TEST_P(BildRecherche, CategoriesComeOnceAndTheirTabsFollowTheTotalList)
{
    Open();
    EXPECT_EQ(VisibleTabs(), QStringList{QStringLiteral("Sheet_Total")});
    AddCategory(stPersons);
    AddCategory(stKeywords, loOr);
    AddCategory(stQualities);
    // A category already in the list changes nothing.
    AddCategory(stPersons);
    // A new category's operator is written to the row before it, and the last row holds 0. Adding
    // Stichworte with loOr gave Personen its 2, adding Qualitätsstufen with loAnd gave Stichworte
    // its 1.
    EXPECT_EQ(Listed(stTotal), (QStringList{QStringLiteral("1 Personen 2"), QStringLiteral("2 Stichworte 1"), QStringLiteral("3 Qualitätsstufen 0")}));
    EXPECT_EQ(VisibleTabs(), (QStringList{QStringLiteral("Sheet_Total"), QStringLiteral("Sheet_Persons"), QStringLiteral("Sheet_Keywords"),
                                          QStringLiteral("Sheet_Qualities")}));
    // A new category's page stays behind the page shown until its tab is chosen.
    EXPECT_EQ(Dialog->PageControl->currentWidget(), Dialog->Category(stTotal).Sheet);
    for (uint8_t type : {stPersons, stKeywords, stQualities})
        EXPECT_FALSE(Dialog->Category(type).Sheet->isVisible()) << int(type);
    // Each tab shown lies right of the one before it, none over the first.
    int previousRight = -1;
    for (int i = 0; i < Dialog->PageControl->count(); ++i)
        if (Dialog->PageControl->isTabVisible(i)) {
            const QRect tab = Dialog->PageControl->tabBar()->tabRect(i);
            // QRect::right() is the last pixel inside the tab, so an adjoining tab starts one
            // further and passes the strict comparison. Starting from -1 lets a first tab at x = 0
            // pass.
            EXPECT_GT(tab.left(), previousRight) << Dialog->PageControl->tabText(i).toStdString();
            previousRight = tab.right();
        }
    // Moving a category moves its tab; the links stay at their places.
    Focus(stTotal, QStringLiteral("Qualitätsstufen"));
    Dialog->Action_Up->trigger();
    // The operators read 2, 1, 0 before and after the move: captions change places, operators
    // belong to the position. Were they carried along, the last row would hold 1 and the middle
    // one 0.
    EXPECT_EQ(Listed(stTotal), (QStringList{QStringLiteral("1 Personen 2"), QStringLiteral("2 Qualitätsstufen 1"), QStringLiteral("3 Stichworte 0")}));
    EXPECT_EQ(VisibleTabs(), (QStringList{QStringLiteral("Sheet_Total"), QStringLiteral("Sheet_Persons"), QStringLiteral("Sheet_Qualities"),
                                          QStringLiteral("Sheet_Keywords")}));
    // Removing a category hides its tab; the rest are renumbered and keep their operators.
    Focus(stTotal, QStringLiteral("Personen"));
    Dialog->Action_RemoveTotal->trigger();
    EXPECT_EQ(Listed(stTotal), (QStringList{QStringLiteral("1 Qualitätsstufen 1"), QStringLiteral("2 Stichworte 0")}));
    EXPECT_EQ(VisibleTabs(), (QStringList{QStringLiteral("Sheet_Total"), QStringLiteral("Sheet_Qualities"), QStringLiteral("Sheet_Keywords")}));
    Dialog->Action_NewInquiryExecute();
    EXPECT_EQ(VisibleTabs(), QStringList{QStringLiteral("Sheet_Total")});
    EXPECT_TRUE(Listed(stTotal).isEmpty());
}

TEST_P(BildRecherche, OperatorsStayInPlaceAndAChangeDropsTheResultRow)
{
    ZDataRecord &a = Rows->Add("personen", QStringLiteral("A"));
    ZDataRecord &b = Rows->Add("personen", QStringLiteral("B"));
    ZDataRecord &c = Rows->Add("personen", QStringLiteral("C"));
    ZDataRecord &ab = Picture(QStringLiteral("AB"));
    ZDataRecord &bc = Picture(QStringLiteral("BC"));
    ZDataRecord &ac = Picture(QStringLiteral("AC"));
    // Each picture shows two of the three persons, so A, B and C each match two pictures and no
    // two persons match the same pair.
    Assign(ab, a), Assign(ab, b), Assign(bc, b), Assign(bc, c), Assign(ac, a), Assign(ac, c);
    Open();
    AddCategory(stPersons);
    AddCriterion(stPersons, a.Ukey());
    AddCriterion(stPersons, b.Ukey(), loOr);
    AddCriterion(stPersons, c.Ukey(), loAnd);
    // The first row takes the operator chosen when the second was added.
    EXPECT_EQ(Listed(stPersons), (QStringList{QStringLiteral("1 A 2"), QStringLiteral("2 B 1"), QStringLiteral("3 C 0")}));
    // Runs the category of the current page, which AddCriterion left on the persons. A or B gives
    // all three pictures, and C then keeps BC and AC. Had "UND" been applied first, A or (B and C)
    // would have given all three, so the expected set tells the two readings apart.
    Dialog->Action_TestExecute();
    const ZSearchRow *result = Dialog->ResultRow(stPersons);
    ASSERT_NE(result, nullptr);
    // Key sets are compared element by element, so order counts. The std::set puts the expected
    // keys in ascending order without duplicates, whatever order the records got their keys in.
    std::set<QString> expected{bc.Ukey(), ac.Ukey()};
    EXPECT_EQ(*result->Keys, ZKeySet(expected.begin(), expected.end()));
    EXPECT_EQ(Dialog->PageControl->tabText(Dialog->PageControl->currentIndex()), QStringLiteral("Personen (2)"));
    SaveScreenshot(*Dialog, QStringLiteral("search-persons.png"));

    Focus(stPersons, QStringLiteral("C"));
    Dialog->Action_Up->trigger();
    // The result belongs to the order of rows it was computed for. With C in second place the rows
    // mean (A or C) and B, so the old set and the count in the tab would be wrong.
    EXPECT_EQ(Dialog->ResultRow(stPersons), nullptr);
    EXPECT_EQ(Dialog->PageControl->tabText(Dialog->PageControl->currentIndex()), QStringLiteral("Personen"));
    EXPECT_EQ(Listed(stPersons), (QStringList{QStringLiteral("1 A 2"), QStringLiteral("2 C 1"), QStringLiteral("3 B 0")}));
    // C stayed the current row when it moved up, so Down needs no new Focus and restores the first
    // order.
    Dialog->Action_Down->trigger();
    EXPECT_EQ(Listed(stPersons), (QStringList{QStringLiteral("1 A 2"), QStringLiteral("2 B 1"), QStringLiteral("3 C 0")}));
    // The last row keeps 0; another row's operator flips.
    Dialog->Action_ChangeOperator->trigger();
    Focus(stPersons, QStringLiteral("A"));
    Dialog->Action_ChangeOperator->trigger();
    EXPECT_EQ(Listed(stPersons), (QStringList{QStringLiteral("1 A 1"), QStringLiteral("2 B 1"), QStringLiteral("3 C 0")}));
    // Removing the last row leaves the new last row's operator as it was.
    Focus(stPersons, QStringLiteral("C"));
    Dialog->Action_RemoveExecute();
    EXPECT_EQ(Listed(stPersons), (QStringList{QStringLiteral("1 A 1"), QStringLiteral("2 B 1")}));
    Dialog->Action_TestExecute();
    // B is now last and still holds 1, which has nothing to link to and must not spoil the result.
    // A has AB and AC, B has AB and BC, and "UND" leaves AB.
    EXPECT_EQ(*Dialog->ResultRow(stPersons)->Keys, ZKeySet{ab.Ukey()});
}

TEST_P(BildRecherche, GroupNodesFollowTheirFilmsAndUniteThem)
{
    ZDataRecord &group = Rows->Add("filmgroups", QStringLiteral("Urlaub"));
    ZDataRecord &one = Rows->Add("filme", QStringLiteral("Eins"), [&](ZDataRecord &r) {
        R::Int(r, "nummer", 2);
        R::Ref(r, "filmgroup", group);
    });
    ZDataRecord &two = Rows->Add("filme", QStringLiteral("Zwei"), [&](ZDataRecord &r) {
        R::Int(r, "nummer", 3);
        R::Ref(r, "filmgroup", group);
    });
    ZDataRecord &p1 = Picture(QStringLiteral("1"), &one);
    ZDataRecord &p2 = Picture(QStringLiteral("2"), &two);
    // This picture lies on the default film, which is not in the group and stays unchecked. It
    // would show up in the result if the group took in too much.
    Picture(QStringLiteral("3"));
    Open();
    AddCategory(stFilms);
    ZSearchCategory &films = Dialog->Category(stFilms);
    ZSearchRow *groupRow = films.Model->Rows().front().get();
    ASSERT_TRUE(groupRow->Group);
    ASSERT_EQ(groupRow->Children.size(), 2U);
    const QModelIndex first = films.Model->IndexOf(groupRow->Children[0].get());
    const QModelIndex second = films.Model->IndexOf(groupRow->Children[1].get());
    // Checked through setData, the way a view changes a check box. The group's state follows from
    // its children: one of two checked is partial, both are checked, and taking one away makes it
    // partial again.
    films.Model->setData(first, Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(groupRow->CheckState, Qt::PartiallyChecked);
    films.Model->setData(second, Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(groupRow->CheckState, Qt::Checked);
    films.Model->setData(first, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(groupRow->CheckState, Qt::PartiallyChecked);
    Dialog->PageControl->setCurrentWidget(films.Sheet);
    films.List->expandAll();
    SaveScreenshot(*Dialog, QStringLiteral("search-films.png"));
    // The opposite direction: checking the group node passes the state down to both films, one of
    // which was unchecked just before.
    films.Model->setData(films.Model->IndexOf(groupRow), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(groupRow->Children[0]->Checked() && groupRow->Children[1]->Checked());
    Dialog->PageControl->setCurrentWidget(films.Sheet);
    Dialog->Action_TestExecute();
    std::set<QString> expected{p1.Ukey(), p2.Ukey()};
    EXPECT_EQ(*Dialog->ResultRow(stFilms)->Keys, ZKeySet(expected.begin(), expected.end()));
    // The group's count is the sum of its checked films'.
    EXPECT_EQ(films.Model->CellText(*groupRow, 1), QStringLiteral("2"));
    // Unchecking changes what the list would find, so the result row has to go along with the
    // check marks.
    Dialog->Action_UnCheckAllExecute();
    EXPECT_EQ(groupRow->CheckState, Qt::Unchecked);
    EXPECT_EQ(Dialog->ResultRow(stFilms), nullptr);
}

TEST_P(BildRecherche, TheKeywordHistoryKeepsTenAndAKeywordIsOneWord)
{
    Open();
    AddCategory(stKeywords);
    struct Case
    {
        const char *Typed;
        bool Added;
    };
    // Two-letter words do not count as keywords, and exactly one word must remain. "ab cd" leaves
    // none and "Bergsee Hütte" leaves two, so both are refused; "ab Bergsee" leaves one.
    const Case cases[] = {{"ab cd", false}, {"Bergsee Hütte", false}, {"ab Bergsee", true}, {"  Élan  ", true}};
    for (const Case &c : cases)
        AddCriterion(stKeywords, QString::fromUtf8(c.Typed));
    QStringList rows;
    // Key and Value2 hold the normalized word in capitals without accents, Value1 the text as
    // typed but trimmed. Exactly two rows in the list also prove that the refused inputs left none
    // behind.
    for (const auto &row : Dialog->Category(stKeywords).Model->Rows())
        rows.append(row->Key + QLatin1Char('|') + row->Value1 + QLatin1Char('|') + row->Value2);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("BERGSEE|ab Bergsee|BERGSEE"), QStringLiteral("ELAN|Élan|ELAN")}));
    QComboBox *combo = Dialog->Category(stKeywords).ItemCombo;
    combo->clear();
    // From b to k makes ten words, which fills the history exactly and leaves room to sort one
    // word before them and one after.
    for (char letter = 'b'; letter <= 'k'; ++letter)
        Dialog->AddKeywordToHistory(QStringLiteral("%1wort").arg(QLatin1Char(letter)));
    ASSERT_EQ(combo->count(), 10);
    // An eleventh that sorts last goes again; one that sorts first stays and the last goes.
    Dialog->AddKeywordToHistory(QStringLiteral("zwort"));
    EXPECT_EQ(combo->findText(QStringLiteral("zwort")), -1);
    Dialog->AddKeywordToHistory(QStringLiteral("awort"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("awort"));
    EXPECT_EQ(combo->findText(QStringLiteral("kwort")), -1);
    EXPECT_EQ(combo->count(), 10);
    // Saved on closing, restored when keywords are added again.
    Dialog->close();
    Open();
    AddCategory(stKeywords);
    // The count of ten comes from stored settings, as Open() has deleted the dialog that held the
    // words. Restoring waits for the category to be added, so AddCategory must come before the
    // combo is read.
    EXPECT_EQ(Dialog->Category(stKeywords).ItemCombo->count(), 10);
}

TEST_P(BildRecherche, TheActionsOnSavedSearchesFollowTheRights)
{
    struct Case
    {
        const char *Name;
        bool View, Create, Delete;
    };
    const Case cases[] = {
        {"all", true, true, true}, {"view only", true, false, false}, {"create only", false, true, false}, {"delete only", false, false, true}, {"none", false, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        GrantOnly(QStringLiteral("0057"), c.View, c.Create, c.Delete);
        // The dialog is built anew after every change of rights, so its actions start from the
        // rights just granted.
        Open();
        EXPECT_EQ(Dialog->Action_LoadInquiry->isVisible(), c.View);
        EXPECT_EQ(Dialog->Action_SaveInquiry->isVisible(), c.Create);
        // Visibility follows the right, enabling follows the content: with an empty total list
        // there is nothing to save, even for a user who may create searches.
        EXPECT_FALSE(Dialog->Action_SaveInquiry->isEnabled());
        EXPECT_EQ(Dialog->Action_DeleteInquiry->isVisible(), c.Delete);
        // Loading and deleting both need a saved search to be selected, so either right is enough
        // to show the combo.
        EXPECT_EQ(Dialog->Combo_Inquiries->isVisible(), c.View || c.Delete);
        AddCategory(stPersons);
        EXPECT_EQ(Dialog->Action_SaveInquiry->isEnabled(), c.Create);
        // The category just added is the current row and the only one, so this empties the total
        // list and disables saving again.
        Dialog->Action_RemoveTotalExecute();
        EXPECT_FALSE(Dialog->Action_SaveInquiry->isEnabled());
    }
}

TEST_P(BildRecherche, ASavedSearchLoadsBackAsItWasSaved)
{
    ZDataRecord &a = Rows->Add("personen", QStringLiteral("A"));
    ZDataRecord &b = Rows->Add("personen", QStringLiteral("B"));
    ZDataRecord &c = Rows->Add("personen", QStringLiteral("C"));
    ZDataRecord &country = Rows->Add("laender", QStringLiteral("Italien"));
    ZDataRecord &region = Rows->Add("regionen", QStringLiteral("Toskana"), [&](ZDataRecord &r) { R::Ref(r, "land", country); });
    Rows->Add("staedte", QStringLiteral("Siena"), [&](ZDataRecord &r) {
        R::Ref(r, "land", country);
        R::Ref(r, "region", region);
    });
    Rows->Add("qualitaeten", QStringLiteral("Gut"), [](ZDataRecord &r) { R::Int(r, "stufe", 1); });
    Open();
    AddCategory(stPersons);
    AddCriterion(stPersons, a.Ukey());
    AddCriterion(stPersons, b.Ukey(), loOr);
    AddCriterion(stPersons, c.Ukey(), loAnd);
    AddCategory(stLocations, loOr);
    for (const char *place : {"Italien", "Toskana", "Siena"})
        ASSERT_NE(RowByCaption(stLocations, QString::fromLatin1(place)), nullptr) << place;
    // Country and city are checked and the region between them is not. That mix comes back only if
    // each level is stored for itself and no state is passed up or down the tree.
    Dialog->Category(stLocations).Model->SetChecked(RowByCaption(stLocations, QStringLiteral("Italien")), true);
    Dialog->Category(stLocations).Model->SetChecked(RowByCaption(stLocations, QStringLiteral("Siena")), true);
    AddCategory(stKeywords, loAnd);
    AddCriterion(stKeywords, QStringLiteral("Bergsee"));
    // A category without rows is saved as its summary alone.
    AddCategory(stQualities, loAnd);
    // Both lists are noted before saving, to compare order, captions and operators with what a new
    // dialog loads.
    const QStringList persons = Listed(stPersons);
    const QStringList total = Listed(stTotal);

    // The answers are queued before the action that asks for them. The blank name is refused and
    // asked again, hence two requests, and the second answer is trimmed to "Sommer".
    Boxes.AnswerText(QStringLiteral("   "));
    Boxes.AnswerText(QStringLiteral(" Sommer "));
    Dialog->Action_SaveInquiry->trigger();
    EXPECT_EQ(Boxes.TextRequests().size(), 2);
    ASSERT_EQ(Dialog->Combo_Inquiries->count(), 1);
    EXPECT_EQ(Dialog->Combo_Inquiries->itemText(0), QStringLiteral("Sommer"));
    // Four summaries; three persons, a country and a city, a keyword.
    EXPECT_EQ(FDb->CountWhere(columndata::tInquirydata, QStringLiteral("issummery = '1'")), 4);
    EXPECT_EQ(FDb->CountWhere(columndata::tInquirydata, QStringLiteral("issummery = '0'")), 6);
    EXPECT_EQ(FDb->CountWhere(columndata::tInquirydata, QStringLiteral("issummery = '0' and sortpos = 0")), 2);

    // Cancelling the name writes nothing.
    Boxes.AnswerText(std::nullopt);
    Dialog->Action_SaveInquiry->trigger();
    EXPECT_EQ(FDb->GetTable(columndata::tInquiries)->CountAll(), 1);

    // A new dialog starts without criteria, so everything compared below comes from the database.
    Open();
    ASSERT_EQ(Dialog->Combo_Inquiries->count(), 1);
    Dialog->Combo_Inquiries->setCurrentIndex(0);
    Dialog->Action_LoadInquiry->trigger();
    EXPECT_EQ(Listed(stTotal), total);
    EXPECT_EQ(Listed(stPersons), persons);
    for (const char *place : {"Italien", "Toskana", "Siena"})
        ASSERT_NE(RowByCaption(stLocations, QString::fromLatin1(place)), nullptr) << place;
    // A loaded check list shows the catalogue's rows with the saved ones ticked. Toskana is
    // therefore present and unchecked, although no row was saved for it.
    EXPECT_TRUE(RowByCaption(stLocations, QStringLiteral("Italien"))->Checked());
    EXPECT_FALSE(RowByCaption(stLocations, QStringLiteral("Toskana"))->Checked());
    EXPECT_TRUE(RowByCaption(stLocations, QStringLiteral("Siena"))->Checked());
    EXPECT_EQ(Listed(stKeywords).size(), 1);
    // No quality was saved, yet the row "Gut" is there: the list is filled from the catalogue when
    // the category is loaded.
    ASSERT_EQ(Dialog->Category(stQualities).Model->Rows().size(), 1U);
    EXPECT_FALSE(Dialog->Category(stQualities).Model->Rows().front()->Checked());

    // Deleting asks first and takes the criteria rows with it.
    Boxes.Answer(mrYes);
    Dialog->Action_DeleteInquiry->trigger();
    EXPECT_EQ(Dialog->Combo_Inquiries->count(), 0);
    EXPECT_EQ(FDb->GetTable(columndata::tInquiries)->CountAll(), 0);
    // The count covers the summaries as well as the criteria rows, so nothing of the deleted
    // search is left over.
    EXPECT_EQ(FDb->GetTable(columndata::tInquirydata)->CountAll(), 0);
}

TEST_P(BildRecherche, ASavedSearchKeepsTheCheckedRowsOfEachKindOfCheckList)
{
    // Each kind of check list gives the rows it saves itself: of a group its checked films, not the
    // node, beside the checked films without a group; of a plain list its checked rows.
    ZDataRecord &group = Rows->Add("filmgroups", QStringLiteral("Urlaub"));
    for (const auto &[caption, number] : {std::pair{"Eins", 2}, std::pair{"Zwei", 3}})
        Rows->Add("filme", QString::fromLatin1(caption), [&](ZDataRecord &r) {
            R::Int(r, "nummer", number);
            R::Ref(r, "filmgroup", group);
        });
    Rows->Add("qualitaeten", QStringLiteral("Gut"), [](ZDataRecord &r) { R::Int(r, "stufe", 1); });
    Rows->Add("qualitaeten", QStringLiteral("Mittel"), [](ZDataRecord &r) { R::Int(r, "stufe", 2); });
    Open();
    AddCategory(stFilms);
    AddCategory(stQualities, loOr);
    ZSearchCategory &films = Dialog->Category(stFilms);
    for (const char *caption : {"Urlaub", "(0002) Eins", "(0003) Zwei", "(0001) Film"})
        ASSERT_NE(RowByCaption(stFilms, QString::fromLatin1(caption)), nullptr) << caption;
    ASSERT_NE(RowByCaption(stQualities, QStringLiteral("(02) Mittel")), nullptr);
    // One of the group's two films is checked, so the group node is partially checked at the time
    // of saving and must not be written as a row of its own.
    films.Model->SetChecked(RowByCaption(stFilms, QStringLiteral("(0003) Zwei")), true);
    films.Model->SetChecked(RowByCaption(stFilms, QStringLiteral("(0001) Film")), true);
    Dialog->Category(stQualities).Model->SetChecked(RowByCaption(stQualities, QStringLiteral("(02) Mittel")), true);

    Boxes.AnswerText(QStringLiteral("Gemischt"));
    Dialog->Action_SaveInquiry->trigger();
    // The two rows are Zwei and Film. A saved group node would make it three.
    EXPECT_EQ(FDb->CountWhere(columndata::tInquirydata, QStringLiteral("issummery = '0' and searchtype = ?"), {int(stFilms)}), 2);
    EXPECT_EQ(FDb->CountWhere(columndata::tInquirydata, QStringLiteral("issummery = '0' and searchtype = ?"), {int(stQualities)}), 1);

    Open();
    Dialog->Combo_Inquiries->setCurrentIndex(0);
    Dialog->Action_LoadInquiry->trigger();
    const struct
    {
        uint8_t Type;
        const char *Caption;
        bool Checked;
    } cases[] = {{stFilms, "Urlaub", false},      {stFilms, "(0002) Eins", false}, {stFilms, "(0003) Zwei", true},
                 {stFilms, "(0001) Film", true}, {stQualities, "(01) Gut", false}, {stQualities, "(02) Mittel", true}};
    for (const auto &c : cases) {
        const ZSearchRow *row = RowByCaption(c.Type, QString::fromLatin1(c.Caption));
        ASSERT_NE(row, nullptr) << c.Caption;
        // Checked() is true for a fully checked row alone, so the group with one of its two films
        // ticked counts as unchecked here.
        EXPECT_EQ(row->Checked(), c.Checked) << c.Caption;
    }
}

TEST_P(BildRecherche, ASaveThatFailsHalfWayLeavesNoHalfSearch)
{
    // The keyword's rows are refused: the inquiry and the persons' rows were written before.
    FDb->ExecSql(QStringLiteral("alter table inquirydata add constraint no_keywords check (searchtype <> 19)"), {});
    ZDataRecord &a = Rows->Add("personen", QStringLiteral("A"));
    Open();
    AddCategory(stPersons);
    AddCriterion(stPersons, a.Ukey());
    // No keyword needs to be added: even a category without criteria is saved with a summary row,
    // and that row carries the refused search type.
    AddCategory(stKeywords);
    Boxes.AnswerText(QStringLiteral("Halb"));
    Dialog->Action_SaveInquiry->trigger();
    ASSERT_EQ(Boxes.Messages().size(), 1);
    EXPECT_EQ(Boxes.Messages().front().Kind, ZMessageKind::Error);
    // The inquiry and the persons' rows were already written when the error came, so empty tables
    // mean that the whole save was rolled back as one transaction.
    EXPECT_EQ(FDb->GetTable(columndata::tInquiries)->CountAll(), 0);
    EXPECT_EQ(FDb->GetTable(columndata::tInquirydata)->CountAll(), 0);
    EXPECT_EQ(Dialog->Combo_Inquiries->count(), 0);
    EXPECT_FALSE(FDb->InTransaction());
}

TEST_P(BildRecherche, AnInquiryGoneMeanwhileLeavesTheListWithoutAWord)
{
    Open();
    AddCategory(stPersons);
    Boxes.AnswerText(QStringLiteral("Weg"));
    Dialog->Action_SaveInquiry->trigger();
    ASSERT_EQ(Dialog->Combo_Inquiries->count(), 1);
    // Deleted behind the dialog's back, the criteria before the inquiries they belong to. The
    // combo still offers the entry.
    FDb->ExecSql(QStringLiteral("delete from inquirydata"), {});
    FDb->ExecSql(QStringLiteral("delete from inquiries"), {});
    Dialog->Combo_Inquiries->setCurrentIndex(0);
    Dialog->Action_LoadInquiry->trigger();
    EXPECT_EQ(Dialog->Combo_Inquiries->count(), 0);
    EXPECT_TRUE(Boxes.Messages().isEmpty());
}

TEST_P(BildRecherche, AUserQueryRowAsksItsParametersInTheDialog)
{
    // The quote in the caption matters: the placeholder stands inside quotes in the statement, and
    // the typed value must not end that literal.
    ZDataRecord &brien = Picture(QStringLiteral("O'Brien"));
    Picture(QStringLiteral("Rom"));
    Rows->Add("userqueries", QStringLiteral("Titel"), [](ZDataRecord &r) {
        r.Fields().FieldByName(QStringLiteral("sqlquery"))->SetAsStrings(
            {QStringLiteral("select * from bilder"), QStringLiteral("where caption = '@text;Titel@' and (@bool@ = 1)")});
    });
    Open();
    AddCategory(stUserQueries);
    auto *combo = qobject_cast<TRecordComboBox *>(Dialog->Category(stUserQueries).ItemCombo);
    ASSERT_EQ(combo->count(), 1);
    AddCriterion(stUserQueries, combo->Record(0)->ItemKey());

    // Cancelled: the row finds nothing.
    ZModalScript<TDlgProcessSQLParameters> cancel([](TDlgProcessSQLParameters &dialog) {
        EXPECT_EQ(dialog.ParameterCount(), 2);
        // The title names the row's order and the query's caption, so a user with several queries
        // in the list knows which one is asking.
        EXPECT_TRUE(dialog.windowTitle().endsWith(QStringLiteral(" [1: Titel]"))) << dialog.windowTitle().toStdString();
        dialog.Action_Cancel->trigger();
    });
    // This call returns only after the parameter dialog has closed, so the script that answers it
    // has to exist beforehand.
    Dialog->Action_TestExecute();
    // The expectations inside the script run only if the dialog appeared. Without this check, a
    // dialog that never opened would go unnoticed.
    EXPECT_TRUE(cancel.Fired());
    // Cancelling still produces a result row, with an empty set. That differs from a null result
    // row, which means that no test was run.
    EXPECT_TRUE(Dialog->ResultRow(stUserQueries)->Keys->empty());

    ZModalScript<TDlgProcessSQLParameters> apply([](TDlgProcessSQLParameters &dialog) {
        // The inputs are named UD and the parameter's position in the statement. The second
        // placeholder has no title of its own and is labelled by number and text instead.
        dialog.findChild<QLineEdit *>(QStringLiteral("UD1"))->setText(QStringLiteral("O'Brien"));
        auto *check = dialog.findChild<QCheckBox *>(QStringLiteral("UD2"));
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->text(), QStringLiteral("Param 2 (@bool@)"));
        check->setChecked(true);
        SaveScreenshot(dialog, QStringLiteral("sql-parameters.png"));
        dialog.Action_Apply->trigger();
    });
    // The parameters are asked again on each run, so the cancelled run leaves nothing behind. The
    // ticked box makes (@bool@ = 1) true, and the caption alone decides.
    Dialog->Action_TestExecute();
    EXPECT_TRUE(apply.Fired());
    EXPECT_EQ(*Dialog->ResultRow(stUserQueries)->Keys, ZKeySet{brien.Ukey()});
}

TEST_P(BildRecherche, TheBrowserGetsTheResultUntilItIsFull)
{
    ZDataRecord &a = Rows->Add("personen", QStringLiteral("A"));
    std::set<QString> all;
    // With 120 pictures the keys need more than one batch of at most fifty, so the hand-over has
    // to go on past the first.
    for (int i = 0; i < 120; ++i) {
        ZDataRecord &p = Picture(QStringLiteral("Bild %1").arg(i));
        Assign(p, a);
        all.insert(p.Ukey());
    }
    ZFakeSearchBrowser browser;
    Open();
    // Without a row in the total list the browser stays empty, and the user is told why.
    Dialog->Action_ToBrowser->trigger();
    EXPECT_TRUE(browser.Keys.empty());
    EXPECT_EQ(Boxes.Messages().size(), 1);
    Boxes.Clear();
    AddCategory(stPersons);
    AddCriterion(stPersons, a.Ukey());
    Dialog->Action_ToBrowser->trigger();
    // The batches come in key order, the pictures of a batch in the server's.
    NormalizeKeySet(browser.Keys);
    EXPECT_EQ(browser.Keys, ZKeySet(all.begin(), all.end()));
    EXPECT_EQ(browser.Found, 120);
    // A full browser stops the hand-over and learns how many were found.
    browser.Capacity = 70;
    Dialog->Action_ToBrowser->trigger();
    // The limit of 70 falls inside the second batch, so the hand-over must stop in the middle of
    // one. BeginFill cleared the keys of the first run, so these 70 are new.
    EXPECT_EQ(browser.Keys.size(), 70U);
    EXPECT_EQ(browser.Found, 120);
    // A row limit left on the connection would cut short statements that have nothing to do with
    // the hand-over.
    EXPECT_EQ(FDb->RowLimit(), 0);

    // A user query among the criteria reads all its rows, however small the browser is.
    Rows->Add("userqueries", QStringLiteral("Alle"), [](ZDataRecord &r) {
        r.Fields().FieldByName(QStringLiteral("sqlquery"))->SetAsStrings({QStringLiteral("select * from bilder")});
    });
    Config->SetMaxPictures(10);
    browser.Capacity = 10;
    AddCategory(stUserQueries);
    auto *queries = qobject_cast<TRecordComboBox *>(Dialog->Category(stUserQueries).ItemCombo);
    ASSERT_EQ(queries->count(), 1);
    AddCriterion(stUserQueries, queries->Record(0)->ItemKey());
    Dialog->Action_ToBrowser->trigger();
    // The persons and the query both match all 120 pictures, joined by "UND". If the query were
    // cut off at the ten pictures the browser takes, the intersection and this count would drop to
    // 10.
    EXPECT_EQ(browser.Found, 120);
    EXPECT_EQ(Dialog->ResultRow(stUserQueries)->Keys->size(), 120U);
    EXPECT_EQ(browser.Keys.size(), 10U);
}

// A search with nothing to look for once ended without a word: the user is told why nothing
// happened, for the whole search and for one category, and a search with a criterion runs as
// before.
TEST_P(BildRecherche, ASearchWithoutACriterionSaysWhy)
{
    ZDataRecord &a = Rows->Add("personen", QStringLiteral("A"));
    ZDataRecord &picture = Picture(QStringLiteral("Bild"));
    Assign(picture, a);
    Rows->Add("qualitaeten", QStringLiteral("Gut"), [](ZDataRecord &r) { R::Int(r, "stufe", 1); });
    ZFakeSearchBrowser browser;
    Open();
    const QString noCriterion = GetLangText(9001);
    // Pins the start of the text itself. The comparisons below use the looked-up text on both
    // sides and would not notice if the number stood for another message.
    ASSERT_TRUE(noCriterion.startsWith(QStringLiteral("Die Recherche enthält kein Kriterium")));
    // True for exactly one message, with this text and of the information kind. The size is tested
    // first, so front() is not called on an empty list, and clearing afterwards makes every check
    // count just its own messages.
    auto told = [&](const QString &text) {
        const bool once = Boxes.Messages().size() == 1 && Boxes.Messages().front().Text == text
                          && Boxes.Messages().front().Kind == ZMessageKind::Information;
        Boxes.Clear();
        return once;
    };

    Dialog->Action_TestTotal->trigger();
    EXPECT_TRUE(told(noCriterion));
    Dialog->Action_ToBrowser->trigger();
    EXPECT_TRUE(told(noCriterion));
    // BeginFill was not called, so a search without a criterion leaves the browser's present
    // pictures alone.
    EXPECT_EQ(browser.Fills, 0);

    // Categories without a criterion row, and a check list with nothing checked.
    AddCategory(stPersons);
    AddCategory(stQualities);
    Dialog->Action_TestTotal->trigger();
    EXPECT_TRUE(told(noCriterion));
    EXPECT_EQ(Dialog->ResultRow(stTotal), nullptr);
    Dialog->PageControl->setCurrentWidget(Dialog->Category(stPersons).Sheet);
    // Action_Test looks at the category of the current page and names it in its message, while
    // Action_TestTotal speaks of the whole search.
    Dialog->Action_Test->trigger();
    EXPECT_TRUE(told(QStringLiteral("Die Kategorie „Personen“ enthält kein Kriterium, es gibt nichts zu suchen. "
                                    "Fügen Sie ein Kriterium hinzu oder haken Sie Einträge an.")));
    EXPECT_EQ(Dialog->ResultRow(stPersons), nullptr);

    AddCriterion(stPersons, a.Ukey());
    Dialog->Action_Test->trigger();
    Dialog->Action_ToBrowser->trigger();
    EXPECT_TRUE(Boxes.Messages().isEmpty());
    // The unchecked qualities join with "UND" and leave nothing, as the search combines.
    EXPECT_EQ(browser.Fills, 1);
    ASSERT_NE(Dialog->ResultRow(stPersons), nullptr);
    EXPECT_EQ(*Dialog->ResultRow(stPersons)->Keys, ZKeySet{picture.Ukey()});
}

// Every test above runs once on Firebird and once on MySQL, each time with its own SetUp and
// TearDown.
INSTANTIATE_TEST_SUITE_P(Backends, BildRecherche, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)), BackendName);

} // namespace bildrecherchetest
