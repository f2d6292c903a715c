// The small dialogs of the explorer's searches: the full-text term that must have three
// characters, the radius kept in kilometres between calls and refused outside 1 to 999, and the
// import days of a range.
#include "SearchTestSupport.h"

#include "DialogTestSupport.h"
#include "HistoryComboBox.h"
#include "OrvenaEdit.h"
#include "QtPrinters.h"
#include "Tools.h"
#include "search/SearchParameterDialogs.h"
#include "search/SqlParameters.h"
#include "database/Customising.h"
#include "fields/Fields.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

namespace searchparameterdialogstest {

using R = ZCatalogueRows;

// Works the search dialogs through their own widgets and actions while the Ask function that
// opened them is still waiting. Each test sets up a ZModalScript for the dialog type first, then
// calls the Ask function, and afterwards compares what came back through the reference arguments.
// The order matters, as the script has to be in place when the modal dialog appears. The class
// adds nothing to SearchCatalogueTest; it gives these tests a suite name of their own, which runs
// once for each database backend.
class SearchParameterDialogs : public SearchCatalogueTest
{
};

TEST_P(SearchParameterDialogs, TheFullTextSearchNeedsThreeCharactersAndKeepsItsState)
{
    ZModalScript<TDlgVolltextSuche> first([](TDlgVolltextSuche &dialog) {
        EXPECT_FALSE(dialog.Action_Search->isEnabled());
        struct Case
        {
            const char *Typed;
            bool Enabled;
        };
        // Blanks at the ends do not count: "  ab  " is six characters long but leaves two, so the
        // search stays disabled. The last case must be a valid one, because "Rom" is still in the
        // box when the search is triggered below.
        for (const Case c : {Case{"ab", false}, Case{"  ab  ", false}, Case{"abc", true}, Case{" ab ", false}, Case{"Rom", true}})
        {
            dialog.Cb_Stichwort_->setEditText(QString::fromUtf8(c.Typed));
            EXPECT_EQ(dialog.Action_Search->isEnabled(), c.Enabled) << c.Typed;
        }
        dialog.Chk_WholeWords->setChecked(true);
        dialog.Action_Search->trigger();
    });
    QString term;
    // Both flags start as the opposite of what is expected, so the checks after the call prove
    // that it wrote them.
    bool whole = false;
    bool all = true;
    ASSERT_TRUE(AskFullTextSearch(term, whole, all));
    EXPECT_EQ(term, QStringLiteral("Rom"));
    EXPECT_TRUE(whole);
    EXPECT_FALSE(all);
    // The next call finds the history and the boxes as they were left.
    ZModalScript<TDlgVolltextSuche> second([](TDlgVolltextSuche &dialog) {
        EXPECT_EQ(dialog.Cb_Stichwort_->count(), 1);
        EXPECT_TRUE(dialog.Chk_WholeWords->isChecked());
        dialog.Action_Cancel->trigger();
    });
    EXPECT_FALSE(AskFullTextSearch(term, whole, all));
    EXPECT_TRUE(second.Fired());
}

TEST_P(SearchParameterDialogs, TheRadiusIsKeptInKilometresAndRefusedOutsideItsRange)
{
    ZCoordField latitude(nullptr, QStringLiteral("latitude"), 0);
    ZCoordField longitude(nullptr, QStringLiteral("longitude"), 0);
    // The caller passes a radius of 0, for which the dialog offers 10 kilometres.
    ZModalScript<TDlgSucheUmkreis> first([](TDlgSucheUmkreis &dialog) {
        EXPECT_EQ(dialog.Edit_Umkreis->text(), QStringLiteral("10"));
        // The values lie just outside the range on either side. Each refusal leaves the dialog
        // open and shows one message, which makes the two messages counted after the call.
        for (const char *refused : {"0", "1000"}) {
            dialog.Edit_Umkreis->setText(QString::fromLatin1(refused));
            dialog.Action_Ok->trigger();
            EXPECT_TRUE(dialog.isVisible()) << refused;
        }
        dialog.Edit_Umkreis->setText(QStringLiteral("25"));
        dialog.Action_Ok->trigger();
    });
    int radius = 0;
    ASSERT_TRUE(AskSearchRadius(radius, latitude, longitude));
    // The dialog works in kilometres and the caller in metres: 25 becomes 25000.
    EXPECT_EQ(radius, 25000);
    ASSERT_EQ(Boxes.Messages().size(), 2);
    EXPECT_EQ(Boxes.Messages().front().Text, QStringLiteral("Der Wert muss zwischen 1 und 999 liegen."));
    ZModalScript<TDlgSucheUmkreis> second([](TDlgSucheUmkreis &dialog) {
        EXPECT_EQ(dialog.Edit_Umkreis->text(), QStringLiteral("25"));
        dialog.Action_Cancel->trigger();
    });
    // With 0 the dialog falls back to the 25 kept from the accepted call. That it is still 0
    // afterwards shows that cancelling leaves the caller's value alone.
    radius = 0;
    EXPECT_FALSE(AskSearchRadius(radius, latitude, longitude));
    EXPECT_EQ(radius, 0);
    // A radius given by the caller is shown as it is.
    ZModalScript<TDlgSucheUmkreis> third([](TDlgSucheUmkreis &dialog) {
        EXPECT_EQ(dialog.Edit_Umkreis->text(), QStringLiteral("3"));
        dialog.Action_Ok->trigger();
    });
    // 3000 metres are shown as 3 and come back as 3000, so the caller's radius wins over the kept
    // 25.
    radius = 3000;
    EXPECT_TRUE(AskSearchRadius(radius, latitude, longitude));
    EXPECT_EQ(radius, 3000);
}

TEST_P(SearchParameterDialogs, ARangeListsTheImportDaysNewestFirst)
{
    ZDataRecord &film = Rows->Add("filme", QStringLiteral("Film"), [](ZDataRecord &r) { R::Int(r, "nummer", 1); });
    const QDate today = QDate::currentDate();
    int position = 0;
    // Six pictures fall on five different days, since two of them were imported three days ago.
    for (const int daysAgo : {0, 3, 3, 6, 20, 400})
        Rows->Add("bilder", QStringLiteral("Bild"), [&](ZDataRecord &r) {
            R::Ref(r, "film", film);
            R::Int(r, "filmpos", ++position);
            R::Date(r, "imported", today.addDays(-daysAgo));
        });
    const QDate from(2026, 1, 5);
    const QDate to(2026, 1, 9);
    ZModalScript<TDlgSucheImportdatum> script([&](TDlgSucheImportdatum &dialog) {
        // Before a range is chosen nothing is listed; the calendars show the caller's days.
        EXPECT_TRUE(dialog.ListedDays().isEmpty());
        EXPECT_EQ(dialog.Mc_From->selectedDate(), from);
        EXPECT_EQ(dialog.Mc_To->selectedDate(), to);
        dialog.Cb_ImportDatumBereich->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user,
        // so the test emits it itself.
        emit dialog.Cb_ImportDatumBereich->activated(0);
        // The first range takes the days 0, 3 and 6 days back and leaves out 20 and 400. The day
        // with two pictures is listed once.
        EXPECT_EQ(dialog.ListedDays(), (QList<QDate>{today, today.addDays(-3), today.addDays(-6)}));
        dialog.Cb_ImportDatumBereich->setCurrentIndex(5);
        emit dialog.Cb_ImportDatumBereich->activated(5);
        // The last range used here reaches back to all five days, the oldest at the end.
        EXPECT_EQ(dialog.ListedDays().size(), 5);
        EXPECT_EQ(dialog.ListedDays().back(), today.addDays(-400));
        // Choosing a day sets both calendars to it.
        emit dialog.Cb_ImportDatums->activated(1);
        // Entry 1 of the list is the second newest day, three days ago.
        EXPECT_EQ(dialog.Mc_From->selectedDate(), today.addDays(-3));
        EXPECT_EQ(dialog.Mc_To->selectedDate(), today.addDays(-3));
        dialog.Action_Ok->trigger();
    });
    QDate first = from;
    QDate last = to;
    ASSERT_TRUE(AskImportDateRange(first, last));
    EXPECT_TRUE(script.Fired());
    EXPECT_EQ(first, today.addDays(-3));
    EXPECT_EQ(last, today.addDays(-3));
}

TEST_P(SearchParameterDialogs, TheCatalogueSettingHidesTheStatementOfAUserQuery)
{
    ZCustomising settings(FDb.get());
    // The global points to a local object, so it has to be cleared again before the test returns.
    // The checks in between are EXPECTs, which do not leave the test early.
    Customising = &settings;
    for (const bool hidden : {false, true}) {
        settings.SetBool2Flag(4, hidden);
        ZModalScript<TDlgProcessSQLParameters> script([hidden](TDlgProcessSQLParameters &dialog) {
            EXPECT_EQ(dialog.Memo_SQL->isHidden(), hidden);
            dialog.Action_Cancel->trigger();
        });
        // The statement needs a placeholder, as without one AskSQLParameters returns true and
        // shows no dialog.
        QStringList lines{QStringLiteral("select * from bilder where (@bool@ = 1)")};
        EXPECT_FALSE(AskSQLParameters(lines, QString()));
        EXPECT_TRUE(script.Fired());
    }
    Customising = nullptr;
}

// The parameter tells SetUp which database to open, and BackendName turns it into the readable end
// of the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, SearchParameterDialogs, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)), BackendName);

} // namespace searchparameterdialogstest
