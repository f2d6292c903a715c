// The filter panel on a real catalogue: its lists, the quality and date filters, the person,
// object and animal filters with their grouped query and the key lists they hand the explorer,
// the dock caption, item removal and the reset when a catalogue closes.
#include "ExplorerTestSupport.h"

#include "panels/DlgFilter.h"

#include <QCalendarWidget>
#include <QDockWidget>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using R = ZCatalogueRows;

// The tree has a single root node whose query lists the pictures in filmpos order, so Root(0)
// stands for the whole catalogue of five pictures.
const QByteArray kFilterDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<orvena>
  <explorer>
    <node caption="Alle">
      <images func="sql">select * from bilder order by filmpos</images>
    </node>
  </explorer>
</orvena>
)";

// Captions come back in row order, unsorted, so a comparison with them also proves the order of
// the list.
QStringList ListCaptions(const QListWidget *list)
{
    QStringList captions;
    for (int row = 0; row < list->count(); ++row)
        captions.append(list->item(row)->text());
    return captions;
}

// Sets the state of each row, so a caption left out of captions is unchecked again and nothing
// carries over from an earlier call. A caption that is not in the list is ignored silently.
void Check(QListWidget *list, const QStringList &captions)
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(captions.contains(list->item(row)->text()) ? Qt::Checked : Qt::Unchecked);
}

// Gives each test a fresh catalogue with five pictures and a panel wired to an explorer. The tests
// press the panel's own buttons, then read the result from the explorer's key lists, the dock
// caption or the pictures in the browser.
class FilterPanelTest : public ExplorerTest
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        // A failed assertion leaves SetUp here and skips the test body, but TearDown still runs,
        // with no explorer or dock made yet.
        ASSERT_TRUE(OpenFirebird());
        // The levels 2, 1 and 10 are added in this order so that only a numeric sort gives "sehr
        // gut", "gut", "naja". Sorting by caption would start with "gut", and sorting the levels
        // as text would put 10 before 2.
        Good = &Rows->Add("qualitaeten", QStringLiteral("gut"), [](ZDataRecord &r) { R::Int(r, "stufe", 2); });
        Best = &Rows->Add("qualitaeten", QStringLiteral("sehr gut"), [](ZDataRecord &r) { R::Int(r, "stufe", 1); });
        Rows->Add("qualitaeten", QStringLiteral("naja"), [](ZDataRecord &r) { R::Int(r, "stufe", 10); });
        Anna = &Rows->Add("personen", QStringLiteral("Anna"));
        Bert = &Rows->Add("personen", QStringLiteral("Bert"));
        Carl = &Rows->Add("personen", QStringLiteral("Carl"));
        ZDataRecord &film = Rows->Add("filme", QStringLiteral("Film"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
        int position = 0;
        // Adds a picture to the one film, numbering filmpos from 1 upwards. A null quality or an
        // invalid date leaves that field unset, which gives the filters pictures with missing
        // values to deal with.
        auto picture = [&](const char *caption, const ZDataRecord *quality, QDate made) -> ZDataRecord & {
            return Rows->Add("bilder", QString::fromUtf8(caption), [&](ZDataRecord &r) {
                R::Ref(r, "film", film);
                R::Int(r, "filmpos", ++position);
                if (quality)
                    R::Ref(r, "qualitaet", *quality);
                if (made.isValid())
                    R::Date(r, "makedate", made);
            });
        };
        ZDataRecord &both = picture("Anna und Bert", Good, QDate(2010, 5, 1));
        ZDataRecord &anna = picture("Anna", Best, QDate(2012, 5, 1));
        // Anna twice, no Bert: counting rows would take it for a picture of both.
        ZDataRecord &twice = picture("Anna doppelt", nullptr, QDate());
        // Shares its quality with "Anna und Bert" but was made two months later, so the date
        // filter can separate the two once the quality filter has let both through.
        ZDataRecord &carl = picture("Carl", Good, QDate(2010, 7, 1));
        // Has a date but neither person nor quality, so only the date filter can let it through.
        picture("Niemand", nullptr, QDate(2010, 8, 1));
        Assign(both, *Anna);
        Assign(both, *Bert);
        Assign(anna, *Anna);
        Assign(twice, *Anna);
        Assign(twice, *Anna);
        Assign(carl, *Carl);

        MakeExplorer(Definition);
        Dock = std::make_unique<QDockWidget>();
        auto *content = new QWidget(Dock.get());
        auto *layout = new QVBoxLayout(content);
        // The dock owns content, and content owns the panel through the Qt parent chain. Panel is
        // therefore a plain pointer that dangles once the dock is deleted.
        Panel = new TDlgFilter(content);
        layout->addWidget(Panel);
        Dock->setWidget(content);
        // As the main window names its dock panel.
        Dock->setWindowTitle(GetLangText(360));
        // The two are linked both ways: the panel hands its key lists to the explorer, and the
        // explorer asks the panel as its filter source.
        Panel->SetExplorer(Explorer.get());
        Explorer->SetFilterSource(Panel);
        // The panel makes its pages when it is first shown, as its tab comes to the front.
        Dock->show();
        // The tests reach into the panel's widgets without further null checks, so they must not
        // start if the pages were not made.
        ASSERT_NE(Panel->PageControl, nullptr);
    }

    void TearDown() override
    {
        // The explorer has to let go of the panel before the dock deletes it, or it would keep a
        // pointer to a dead object. Explorer is null when SetUp stopped early.
        if (Explorer)
            Explorer->SetFilterSource(nullptr);
        Dock.reset();
        ExplorerTest::TearDown();
    }

    // Writes one link row per call and does not look for an existing one, which is what allows the
    // same person to be linked twice to a picture.
    void Assign(const ZDataRecord &picture, const ZDataRecord &person)
    {
        Rows->Add("bildpersonen", QString(), [&](ZDataRecord &r) {
            R::Ref(r, "bild", picture);
            R::Ref(r, "person", person);
        });
    }

    // Runs the explorer's filtered search and returns the captions sorted, so expectations don't
    // depend on the result order. As a side effect the search result replaces whatever the browser
    // showed before.
    QStringList Listed()
    {
        Explorer->SearchAllWithFilterExecute();
        QStringList captions;
        for (const auto &picture : Browser.Pictures)
            captions.append(picture->FieldByID(FieldIdCaption)->AsString());
        captions.sort();
        return captions;
    }

    // Goes through click(), so a checkable button toggles and its handlers run as for a user. On a
    // disabled button it does nothing.
    void Press(QToolButton *button)
    {
        button->click();
    }

    ZDefinition Definition{kFilterDefinition};
    std::unique_ptr<QDockWidget> Dock;
    TDlgFilter *Panel = nullptr;
    ZDataRecord *Good = nullptr;
    ZDataRecord *Best = nullptr;
    ZDataRecord *Anna = nullptr;
    ZDataRecord *Bert = nullptr;
    ZDataRecord *Carl = nullptr;
};

TEST_F(FilterPanelTest, ListsFillSortedAndAllAndNoneCheckThem)
{
    Press(Panel->TBtn_QualitAktualisieren);
    EXPECT_EQ(ListCaptions(Panel->Lv_Qualitaeten), (QStringList{QStringLiteral("sehr gut"), QStringLiteral("gut"), QStringLiteral("naja")}));
    // Showing a page with an empty list fills it.
    Panel->PageControl->setCurrentWidget(Panel->Sheet_Personen);
    EXPECT_EQ(ListCaptions(Panel->Lv_Personen), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bert"), QStringLiteral("Carl")}));
    Press(Panel->TBtn_AllePersonen);
    for (int row = 0; row < Panel->Lv_Personen->count(); ++row)
        EXPECT_EQ(Panel->Lv_Personen->item(row)->checkState(), Qt::Checked);
    Press(Panel->TBtn_KeinePersonen);
    for (int row = 0; row < Panel->Lv_Personen->count(); ++row)
        EXPECT_EQ(Panel->Lv_Personen->item(row)->checkState(), Qt::Unchecked);

    // A deleted person leaves its list, the others stay.
    Panel->RemoveFilterItem(QStringLiteral("Lv_Personen"), Bert->Ukey());
    EXPECT_EQ(ListCaptions(Panel->Lv_Personen), (QStringList{QStringLiteral("Anna"), QStringLiteral("Carl")}));
    // Anna's key is sent to the objects list, so the persons list must keep both rows: the list
    // name decides where an item is removed, not the key alone.
    Panel->RemoveFilterItem(QStringLiteral("Lv_Objekte"), Anna->Ukey());
    EXPECT_EQ(Panel->Lv_Personen->count(), 2);
}

TEST_F(FilterPanelTest, PersonFilterHandsThePicturesCarryingEveryCheckedPersonToTheExplorer)
{
    Press(Panel->TBtn_PersonenAktualisieren);
    struct Case
    {
        QStringList checked;
        bool on;
        QStringList listed;
    };
    const QList<Case> cases = {
        {{}, false, {}},
        // Bert and Carl never appear together.
        {{QStringLiteral("Bert"), QStringLiteral("Carl")}, false, {}},
        {{QStringLiteral("Anna")}, true, {QStringLiteral("Anna"), QStringLiteral("Anna doppelt"), QStringLiteral("Anna und Bert")}},
        {{QStringLiteral("Anna"), QStringLiteral("Bert")}, true, {QStringLiteral("Anna und Bert")}},
    };
    // Each case has to start with the filter off. A case that finds nothing leaves the button up
    // by itself; one that switches the filter on presses it a second time at the end.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.checked.join(QLatin1Char(',')).toStdString());
        Check(Panel->Lv_Personen, c.checked);
        Press(Panel->TBtn_PersonenFilterActive);
        EXPECT_EQ(Panel->TBtn_PersonenFilterActive->isChecked(), c.on);
        // No value means no person filter. A selection without a common picture must leave it so,
        // rather than hand over an empty list.
        EXPECT_EQ(Explorer->PersonFilterKeys.has_value(), c.on);
        // While on, the selection that made it cannot change.
        EXPECT_EQ(Panel->Lv_Personen->isEnabled(), !c.on);
        EXPECT_EQ(Panel->TBtn_AllePersonen->isEnabled(), !c.on);
        if (c.on) {
            EXPECT_TRUE(std::is_sorted(Explorer->PersonFilterKeys->cbegin(), Explorer->PersonFilterKeys->cend()));
            EXPECT_EQ(Listed(), c.listed);
            // Off again: the key list goes, the list is usable.
            Press(Panel->TBtn_PersonenFilterActive);
            EXPECT_FALSE(Explorer->PersonFilterKeys.has_value());
            EXPECT_TRUE(Panel->Lv_Personen->isEnabled());
        }
    }
    // With the filter off after the last case, all five pictures are found again.
    EXPECT_EQ(Listed().size(), 5);
}

TEST_F(FilterPanelTest, QualityAndDateFiltersAndTheCaptionCountingThem)
{
    Press(Panel->TBtn_QualitAktualisieren);
    const QString caption = Dock->windowTitle();
    // Nothing checked: the button pops up again, the caption stays.
    Press(Panel->TBtn_QualityFilterActive);
    EXPECT_FALSE(Panel->TBtn_QualityFilterActive->isChecked());
    EXPECT_EQ(Dock->windowTitle(), caption);

    Check(Panel->Lv_Qualitaeten, {QStringLiteral("gut")});
    Press(Panel->TBtn_QualityFilterActive);
    EXPECT_TRUE(Panel->TBtn_QualityFilterActive->isChecked());
    EXPECT_FALSE(Panel->Lv_Qualitaeten->isEnabled());
    EXPECT_EQ(Panel->CheckedQualityKeys(), QStringList{Good->Ukey()});
    EXPECT_EQ(Dock->windowTitle(), FormatLangText(361, {1}));
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Anna und Bert"), QStringLiteral("Carl")}));

    // Of the two "gut" pictures, the one of 1 May 2010 lies before the range and the one of 1 July
    // lies on its last day, so this also proves that the end date is included.
    Panel->LoadDates(QDate(2010, 6, 1), QDate(2010, 7, 1));
    Press(Panel->TBtn_DateFilterActive);
    EXPECT_EQ(Dock->windowTitle(), FormatLangText(361, {2}));
    EXPECT_EQ(Listed(), QStringList{QStringLiteral("Carl")});

    // A picture without shooting date never passes the date filter.
    Press(Panel->TBtn_QualityFilterActive);
    // The range changes while the date filter is on, and the next search must already use it. It
    // spans every dated picture, so only the undated one of the five drops out.
    Panel->LoadDates(QDate(1900, 1, 1), QDate(2100, 1, 1));
    EXPECT_FALSE(Listed().contains(QStringLiteral("Anna doppelt")));
    EXPECT_EQ(Listed().size(), 4);

    // A click in a calendar is kept in the settings.
    Panel->Mc_DateFrom->setSelectedDate(QDate(2011, 3, 4));
    // Setting the selected date from code does not emit clicked, so the signal is sent by hand to
    // reach the panel's handler.
    emit Panel->Mc_DateFrom->clicked(QDate(2011, 3, 4));
    EXPECT_EQ(Config->GetFromDate(), QDate(2011, 3, 4));
}

// Switching a filter lists the node the browser shows again at once; a search that took the
// node's place in the browser stays as it is.
TEST_F(FilterPanelTest, SwitchingAFilterListsTheShownNodeAgainButNoSearchInItsPlace)
{
    // Unlike Listed(), this reads the browser as it stands and starts no search, so it shows what
    // the button press alone did.
    auto shown = [this] {
        QStringList captions;
        for (const auto &picture : Browser.Pictures)
            captions.append(picture->FieldByID(FieldIdCaption)->AsString());
        captions.sort();
        return captions;
    };
    const QStringList good{QStringLiteral("Anna und Bert"), QStringLiteral("Carl")};
    Press(Panel->TBtn_QualitAktualisieren);
    Check(Panel->Lv_Qualitaeten, {QStringLiteral("gut")});
    // The tree must be built before Root(0) can be fetched from it.
    Explorer->RebuildExplorerTree();
    Explorer->ShowNodePictures(Root(0));
    ASSERT_EQ(shown().size(), 5);
    Press(Panel->TBtn_QualityFilterActive);
    ASSERT_TRUE(Panel->TBtn_QualityFilterActive->isChecked());
    EXPECT_EQ(shown(), good) << "switched on, the list still showed every picture";
    Press(Panel->TBtn_QualityFilterActive);
    EXPECT_EQ(shown().size(), 5) << "switched off, the list still showed the filtered pictures";

    Press(Panel->TBtn_QualityFilterActive);
    ASSERT_EQ(Listed(), good) << "the search, filtered by quality";
    Panel->LoadDates(QDate(2010, 6, 1), QDate(2010, 7, 1));
    Press(Panel->TBtn_DateFilterActive);
    // Now only the date filter is on. Listing the node again would leave just "Carl", so finding
    // both "gut" pictures still there proves that the browser was not touched.
    Press(Panel->TBtn_QualityFilterActive);
    EXPECT_EQ(shown(), good) << "the search's result was replaced by the node's pictures";
}

TEST_F(FilterPanelTest, ClosingTheCatalogueSwitchesEveryFilterOffAndEmptiesTheLists)
{
    Press(Panel->TBtn_QualitAktualisieren);
    Press(Panel->TBtn_PersonenAktualisieren);
    Check(Panel->Lv_Qualitaeten, {QStringLiteral("gut")});
    Press(Panel->TBtn_QualityFilterActive);
    // Carl is on one picture, so the person filter finds something and stays on. Without a match
    // the count below would not reach 3.
    Check(Panel->Lv_Personen, {QStringLiteral("Carl")});
    Press(Panel->TBtn_PersonenFilterActive);
    Press(Panel->TBtn_DateFilterActive);
    ASSERT_EQ(Panel->ActiveFilterCount(), 3);
    ASSERT_TRUE(Explorer->PersonFilterKeys.has_value());

    Panel->ResetFilters();
    EXPECT_EQ(Panel->ActiveFilterCount(), 0);
    EXPECT_FALSE(Explorer->PersonFilterKeys.has_value());
    EXPECT_FALSE(Explorer->ObjectFilterKeys.has_value());
    EXPECT_FALSE(Explorer->AnimalFilterKeys.has_value());
    for (QListWidget *list : {Panel->Lv_Qualitaeten, Panel->Lv_Personen, Panel->Lv_Objekte, Panel->Lv_Tiere}) {
        EXPECT_EQ(list->count(), 0) << list->objectName().toStdString();
        // The active filters had locked the quality and person lists, so the reset has to unlock
        // them as well as empty them.
        EXPECT_TRUE(list->isEnabled());
    }
    EXPECT_EQ(Dock->windowTitle(), GetLangText(360));
}

} // namespace
