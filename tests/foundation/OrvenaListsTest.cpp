/*
 * Checks the history and record combos, the amount unit texts, the list view, tree selection and
 * moving the focus to a control on a tab page. The helpers act on live Qt widgets, and signal
 * spies show what a form would hear: some events must come although nothing changed, others must
 * not come at all. Record ownership is followed with a counter that each destroyed record raises.
 * Models are built by a helper and belong to the test, since a view does not own its model.
 */
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <QHeaderView>
#include <gtest/gtest.h>

#include <memory>

#include "HistoryComboBox.h"
#include "MessageBoxes.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "ScriptedPrompter.h"

namespace {

// ---- history combo ----

QStringList Entries(const QComboBox &combo)
{
    // Collects the entries of the drop-down list in order. The text in the combo's edit line is
    // not part of it.
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries.append(combo.itemText(i));
    return entries;
}

struct HistoryCase
{
    const char *name;
    int maxItems;
    QStringList before; // newest first
    const char *added;
    QStringList after;
};

class HistoryAdd : public ::testing::TestWithParam<HistoryCase>
{
};

TEST_P(HistoryAdd, KeepsNewestFirstWithoutRepeats)
{
    THistoryComboBox combo;
    // addItems bypasses the history rules, so a row can start with more entries than maxItems
    // allows.
    combo.addItems(GetParam().before);
    combo.SetMaxItems(GetParam().maxItems);
    combo.AddToHistory(QString::fromUtf8(GetParam().added));
    EXPECT_EQ(Entries(combo), GetParam().after);
}

// A repeat is found without regard to case and leaves the list as it is, including the old
// spelling and position. A new text goes to the front and the list is then cut from the back: with
// a limit of 2, "f" before e, d, c, b, a leaves just f and e. Blanks around a text are removed
// before it is compared or stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryAdd,
    ::testing::Values(
        HistoryCase{"IntoEmpty", 10, {}, "abc", {"abc"}},
        HistoryCase{"SameTextOtherCaseChangesNothing", 10, {"ABC"}, "abc", {"ABC"}},
        HistoryCase{"RepeatIsNotMovedToTheFront", 10, {"c", "b", "a"}, "a", {"c", "b", "a"}},
        HistoryCase{"OldestGoesBeyondMaxItems", 3, {"c", "b", "a"}, "d", {"d", "c", "b"}},
        HistoryCase{"LoweredMaxItemsTrimsToIt", 2, {"e", "d", "c", "b", "a"}, "f", {"f", "e"}},
        HistoryCase{"BlanksAreTrimmed", 10, {"a"}, "  b  ", {"b", "a"}},
        HistoryCase{"BlankTextIsIgnored", 10, {"a"}, "   ", {"a"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HistoryComboBox, StartsWithTenAndKeepsEntriesWhenTheLimitIsLowered)
{
    THistoryComboBox combo;
    EXPECT_EQ(combo.GetMaxItems(), 10);
    EXPECT_TRUE(combo.isEditable());
    combo.addItems({"c", "b", "a"});
    combo.SetMaxItems(1);
    EXPECT_EQ(combo.count(), 3) << "the entries stay until the next addition";
}

TEST(HistoryComboBox, AddingKeepsWhatTheUserTyped)
{
    THistoryComboBox combo;
    combo.SetMaxItems(2);
    combo.addItems({"b", "a"});
    // Makes "a" the current item. With a limit of 2, adding "c" pushes exactly this one out. Qt
    // then picks another current item and writes its text into the edit line, so AddToHistory has
    // to see that the typed text survives.
    combo.setCurrentIndex(1);
    combo.setEditText(QStringLiteral("Suchtext"));
    combo.AddToHistory(QStringLiteral("c")); // drops "a", the current item
    EXPECT_EQ(combo.currentText(), QStringLiteral("Suchtext"));
}

// ---- record combos ----

// A record that counts its own destruction, so the tests see who frees it.
class ZFakeRecord : public ZKeyedItem
{
public:
    // The counter is only borrowed and must outlive the record, whose destructor writes to it.
    ZFakeRecord(QString key, QString text, int *freed) : FKey(std::move(key)), FText(std::move(text)), FFreed(freed) {}
    ~ZFakeRecord() override { ++*FFreed; }
    QString ItemKey() const override { return FKey; }
    QString ItemText() const override { return FText; }

private:
    QString FKey, FText;
    int *FFreed;
};

class RecordCombo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        combo = std::make_unique<TRecordComboBox>();
        // Each record is handed over by unique_ptr, so from here on the combo owns it. The items
        // get the indexes 0 to 2 in this order.
        for (const auto &[key, text] : {std::pair{"0A1B", "Leica"}, {"0C2D", "Nikon"}, {"0E3F", "Canon"}})
            combo->AddRecord(std::make_unique<ZFakeRecord>(QString::fromLatin1(key), QString::fromUtf8(text), &freed));
    }

    // Declared before the combo and therefore destroyed after it, so the records can still count
    // themselves when the combo goes.
    int freed = 0;
    std::unique_ptr<TRecordComboBox> combo;
};

TEST_F(RecordCombo, ItemsShowTheRecordsText)
{
    EXPECT_EQ(Entries(*combo), QStringList({"Leica", "Nikon", "Canon"}));
}

TEST_F(RecordCombo, KeyAndRecordOfTheSelectedItem)
{
    combo->setCurrentIndex(1);
    QString key;
    GetComboKey(combo.get(), key);
    EXPECT_EQ(key, QStringLiteral("0C2D"));
    ASSERT_NE(GetComboRecord(combo.get()), nullptr);
    EXPECT_EQ(GetComboRecord(combo.get())->ItemText(), QStringLiteral("Nikon"));
    EXPECT_EQ(GetBarComboRecord(combo.get()), GetComboRecord(combo.get()));
}

TEST_F(RecordCombo, NothingSelectedGivesTheNoReferenceKey)
{
    combo->setCurrentIndex(-1);
    // Starting from another text proves that the key is overwritten with "-" and not just left
    // untouched.
    QString key = QStringLiteral("stale");
    GetComboKey(combo.get(), key);
    EXPECT_EQ(key, QStringLiteral("-"));
    EXPECT_EQ(GetComboRecord(combo.get()), nullptr);
}

// An entry like "(keins)" carries no record; form data of its own is not mistaken for one.
TEST_F(RecordCombo, AnItemWithoutRecordHasNoKey)
{
    // The item's data is a plain number. GetComboKey has to recognise a record by more than the
    // data being there, or it would use this number as a pointer.
    combo->addItem(QStringLiteral("(keins)"), QVariant::fromValue(quintptr(0x1234)));
    combo->setCurrentIndex(combo->count() - 1);
    QString key;
    GetComboKey(combo.get(), key);
    EXPECT_EQ(key, QStringLiteral("-"));
}

TEST_F(RecordCombo, SelectComboKeySelectsAndFiresTheChangeEvent)
{
    // The index is set before the spy exists, so the count covers only what SelectComboKey sends.
    combo->setCurrentIndex(0);
    QSignalSpy changes(combo.get(), &TRecordComboBox::OnChange);
    SelectComboKey(combo.get(), QStringLiteral("0E3F"));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(changes.count(), 1);

    // Selecting the item already selected still tells the form.
    SelectComboKey(combo.get(), QStringLiteral("0E3F"));
    // The index does not change this time, so Qt itself would report nothing; SelectComboKey has
    // to fire the event on its own.
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(RecordCombo, AnUnknownKeyChangesNothingAndFiresNothing)
{
    combo->setCurrentIndex(1);
    QSignalSpy changes(combo.get(), &TRecordComboBox::OnChange);
    SelectComboKey(combo.get(), QStringLiteral("FFFF"));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(RecordCombo, SettingTheIndexFromCodeIsNoChangeEvent)
{
    // Qt's currentIndexChanged would fire for the next call. OnChange stays silent, so a form can
    // fill and preset its combos without starting its own handlers.
    QSignalSpy changes(combo.get(), &TRecordComboBox::OnChange);
    combo->setCurrentIndex(2);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(RecordCombo, ClearingFreesEveryRecordAndDeletesTheItems)
{
    ClearComboRecords(combo.get());
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(combo->count(), 0);

    // The combo can be filled again after clearing. The second clearing goes through the toolbar
    // variant, and the total of 4 shows that the first three were not freed twice.
    combo->AddRecord(std::make_unique<ZFakeRecord>(QStringLiteral("1111"), QStringLiteral("Zeiss"), &freed));
    ClearBarComboRecords(combo.get());
    EXPECT_EQ(freed, 4);
    EXPECT_EQ(combo->count(), 0);
}

TEST_F(RecordCombo, TheComboFreesItsRecordsWhenItGoes)
{
    combo.reset();
    EXPECT_EQ(freed, 3);
}

// ---- amount units ----

TEST(AmountUnitText, MillilitresAndGrams)
{
    QString text;
    AmountUnitText(0, text);
    EXPECT_EQ(text, QStringLiteral("ml"));
    AmountUnitText(1, text);
    EXPECT_EQ(text, QStringLiteral("g"));
}

TEST(AmountUnitText, AnyOtherTypeIsAnInternalError)
{
    // Exists before the call so that it can record the internal error, which is reported there as
    // well as thrown.
    ZScriptedPrompter prompter;
    QString text = QStringLiteral("g");
    EXPECT_THROW(AmountUnitText(2, text), EInternalError);
    EXPECT_EQ(prompter.InternalErrors().size(), 1);
    // A failed call leaves the caller's text alone.
    EXPECT_EQ(text, QStringLiteral("g"));
}

// ---- lists and trees ----

std::unique_ptr<QStandardItemModel> ListModel(int rows)
{
    // Two columns exist even with no rows. The items appended below pass into the model's
    // ownership, and the model into the caller's, who keeps it as long as a view uses it.
    auto model = std::make_unique<QStandardItemModel>(0, 2);
    for (int i = 0; i < rows; ++i)
        model->appendRow({new QStandardItem(QStringLiteral("Film %1").arg(i + 1)), new QStandardItem(QStringLiteral("Info"))});
    return model;
}

TEST(OrvenaListView, IsAFlatListSelectingWholeRows)
{
    TOrvenaListView list;
    EXPECT_FALSE(list.rootIsDecorated());
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list.header()->stretchLastSection());
}

TEST(OrvenaListView, ARightClickSelectsTheRowAndTellsTheForm)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new TOrvenaListView(&window);
    layout->addWidget(list);
    auto model = ListModel(3);
    list->setModel(model.get());
    window.resize(300, 200);
    window.show();
    // Without the window on screen the row's rectangle below might not be final and the click
    // could miss.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy changes(list, &TOrvenaListView::OnChange);

    // The click lands in the second column on purpose: the row must be selected as a whole, and
    // the signal must name the row by its first column.
    const QModelIndex second = model->index(1, 1);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualRect(second).center());

    EXPECT_TRUE(list->selectionModel()->isRowSelected(1, QModelIndex()));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>(), model->index(1, 0));
}

TEST(SelectFirstListItem, SelectsAndFocusesTheFirstRow)
{
    TOrvenaListView list;
    auto model = ListModel(3);
    list.setModel(model.get());
    // Starting on the last row gives the call something to change and a selection to clear. The
    // spy comes after it, so this step is not counted.
    list.selectionModel()->setCurrentIndex(model->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QSignalSpy changes(&list, &TOrvenaListView::OnChange);

    SelectFirstListItem(&list);

    EXPECT_EQ(list.currentIndex(), model->index(0, 0));
    EXPECT_TRUE(list.selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_FALSE(list.selectionModel()->isRowSelected(2, QModelIndex()));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>(), model->index(0, 0));
}

// The form updates its buttons from the change event; an empty list must fire it as well.
TEST(SelectFirstListItem, AnEmptyListFiresTheChangeEventWithNoRow)
{
    TOrvenaListView list;
    auto model = ListModel(0);
    list.setModel(model.get());
    QSignalSpy changes(&list, &TOrvenaListView::OnChange);

    SelectFirstListItem(&list);

    ASSERT_EQ(changes.count(), 1);
    // The event still carries an index, but an invalid one, so a handler has to test it before
    // using the row.
    EXPECT_FALSE(changes.at(0).at(0).value<QModelIndex>().isValid());
}

struct TreeCase
{
    const char *name;
    int rows;
    int node; // -1: none given
    int selected; // -1: nothing
};

class SelectTreeNodeCases : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P(SelectTreeNodeCases, ClearsAndSelectsOne)
{
    QTreeView tree;
    // Several rows may be selected in this mode, so the helper cannot rely on the view to drop the
    // old ones.
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto model = ListModel(GetParam().rows);
    tree.setModel(model.get());
    // Two rows are selected beforehand when there are enough of them, to show that the call clears
    // them. The empty tree skips this.
    if (GetParam().rows > 2) {
        tree.selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        tree.selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    SelectTreeNode(&tree, GetParam().node < 0 ? QModelIndex() : model->index(GetParam().node, 0));

    const QModelIndexList rows = tree.selectionModel()->selectedRows();
    if (GetParam().selected < 0) {
        EXPECT_TRUE(rows.isEmpty());
        EXPECT_FALSE(tree.currentIndex().isValid());
        // The checks below read the first selected row, which does not exist here.
        return;
    }
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row(), GetParam().selected);
    EXPECT_EQ(tree.currentIndex().row(), GetParam().selected);
}

// With no node given the first row is taken, and with no rows at all neither selection nor current
// item results.
INSTANTIATE_TEST_SUITE_P(Cases, SelectTreeNodeCases,
                         ::testing::Values(TreeCase{"EmptyTreeNothing", 0, -1, -1},
                                           TreeCase{"NoNodeGivesTheFirst", 4, -1, 0},
                                           TreeCase{"TheGivenNode", 4, 3, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- tab pages ----

class FocusOnTabPageTest : public ::testing::Test
{
protected:
    // Builds two tab pages and a line edit outside them. The first page added is in front, so the
    // controls on the second start out hidden. If the window does not become active, the fatal
    // assertion here keeps the test body from running.
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        tabs = new QTabWidget(&window);
        layout->addWidget(tabs);
        outside = new QLineEdit(&window);
        layout->addWidget(outside);
        auto *page1 = new QWidget;
        auto *page2 = new QWidget;
        auto *page2Layout = new QVBoxLayout(page2);
        onPage2 = new QLineEdit(page2);
        page2Layout->addWidget(onPage2);
        group = new QGroupBox(page2);
        page2Layout->addWidget(group);
        // The parent is the group box, which puts this control one level below the page, unlike
        // onPage2.
        inGroup = new QLineEdit(group);
        tabs->addTab(page1, QStringLiteral("Allgemein"));
        tabs->addTab(page2, QStringLiteral("Technik"));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Owns all the widgets below through the parent chain, so the pointers need no deletion.
    QWidget window;
    QTabWidget *tabs = nullptr;
    QLineEdit *outside = nullptr;
    QLineEdit *onPage2 = nullptr;
    QGroupBox *group = nullptr;
    QLineEdit *inGroup = nullptr;
};

TEST_F(FocusOnTabPageTest, BringsThePageForwardAndFocusesTheControl)
{
    ASSERT_EQ(tabs->currentIndex(), 0);
    FocusOnTabPage(onPage2);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), onPage2);
}

TEST_F(FocusOnTabPageTest, OnlyAControlDirectlyOnThePageTurnsIt)
{
    // The control's parent is the group box and not the page, so no tab is found for it and the
    // first page stays in front.
    FocusOnTabPage(inGroup);
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(FocusOnTabPageTest, AControlOffAnyPageIsJustFocused)
{
    FocusOnTabPage(outside);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), outside);
}

} // namespace
