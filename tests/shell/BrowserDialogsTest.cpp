// The browser's column, sort and thumbnail-size dialogs: what each shows when it opens, what its
// commands do to its lists, and what OK and cancel leave in BrowserColumns, BrowserSortOrder
// and the browser's grid.
#include <gtest/gtest.h>

#include "browser/Browser.h"
#include "browser/DlgBrowserAdjustThumbs.h"
#include "browser/DlgBrowserSortieren.h"
#include "browser/DlgBrowserSpalten.h"
#include "GloVar.h"
#include "ShellTestSupport.h"
#include "entities/Bild.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QApplication>

#include <memory>

namespace {

// A picture without a record is enough here, because the title depends on the column type alone.
// Taking titles from the entity spares the tests from repeating the texts.
QString Title(int type)
{
    return ZBild(nullptr).GetColumnValue(ZBild::ColumnTitle, type);
}

QStringList Texts(const QListWidget &list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts.append(list.item(row)->text());
    return texts;
}

// The dialogs work on the globals BrowserColumns and BrowserSortOrder, so the fixture gives each
// test known columns and puts the sort keys back afterwards.
class BrowserDialogsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        std::copy(std::begin(BrowserSortOrder), std::end(BrowserSortOrder), std::begin(FOldSort));
        SetColumns({{3, 75}, {6, 250}, {7, 70}});
    }
    void TearDown() override
    {
        // The list holds plain pointers and owns what they point to, so the objects are deleted
        // first and the list is cleared at once to leave no dangling entries. It stays empty after
        // the test.
        qDeleteAll(BrowserColumns);
        BrowserColumns.clear();
        std::copy(std::begin(FOldSort), std::end(FOldSort), std::begin(BrowserSortOrder));
        ShellTest::TearDown();
    }
    static void SetColumns(std::initializer_list<ZBrowserColumnConfig> columns)
    {
        qDeleteAll(BrowserColumns);
        BrowserColumns.clear();
        // Each column is copied to the heap because the list takes ownership; the temporaries of
        // the initializer list end with the call.
        for (const ZBrowserColumnConfig &column : columns)
            BrowserColumns.append(new ZBrowserColumnConfig(column));
    }
    // Turns the pointers into pairs of type and width, so that expectations compare contents and
    // order instead of addresses.
    static QList<std::pair<int, int>> Columns()
    {
        QList<std::pair<int, int>> columns;
        for (const ZBrowserColumnConfig *column : std::as_const(BrowserColumns))
            columns.append({column->ColumnType, column->Width});
        return columns;
    }
    static void Select(QListWidget &list, const QString &text)
    {
        // Requires exactly one match, so a title that is missing or occurs twice fails here and
        // not later as a wrong move. The item becomes the current one, which the dialogs' commands
        // act on.
        const QList<QListWidgetItem *> items = list.findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        list.setCurrentItem(items.first());
    }
    // Three pairs of column type and direction for the first, next and last key. Type 0 means no
    // key, and direction 1 means descending.
    uint8_t FOldSort[6]{};
};

TEST_F(BrowserDialogsTest, TheColumnDialogShowsTheAssignedColumnsInOrderAndTheOthersByTitle)
{
    std::unique_ptr<TDlgBrowserSpalten> dialog(TDlgOrvena::create<TDlgBrowserSpalten>());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Spalten"));
    EXPECT_EQ(dialog->Action_Add->toolTip(), QStringLiteral("Die Spalte im Browser anzeigen"));
    EXPECT_EQ(Texts(*dialog->AssignedColumns_), QStringList({Title(3), Title(6), Title(7)}));
    const QStringList available = Texts(*dialog->AvailableColumns_);
    // 43 available and 3 assigned columns make 46, the same number the sort dialog offers in its
    // combo box.
    EXPECT_EQ(available.size(), 43);
    EXPECT_FALSE(available.contains(Title(6)));
    QStringList sorted = available;
    // Compares with QString's own operator, which orders by character code and not by the rules of
    // a language.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(available, sorted);
}

TEST_F(BrowserDialogsTest, AddRemoveAndTheMovesChangeOnlyTheDialogsListsUntilOk)
{
    std::unique_ptr<TDlgBrowserSpalten> dialog(TDlgOrvena::create<TDlgBrowserSpalten>());
    QListWidget &assigned = *dialog->AssignedColumns_;
    QListWidget &available = *dialog->AvailableColumns_;

    Select(available, Title(9));
    // The column leaves the available list and goes to the end of the assigned one, giving 3, 6,
    // 7, 9.
    dialog->Action_Add->trigger();
    EXPECT_EQ(Texts(assigned), QStringList({Title(3), Title(6), Title(7), Title(9)}));
    EXPECT_FALSE(Texts(available).contains(Title(9)));

    // The first stays first, the last stays last; a moved column stays selected.
    Select(assigned, Title(3));
    dialog->Action_Before->trigger();
    EXPECT_EQ(assigned.currentItem()->text(), Title(3));
    EXPECT_EQ(assigned.row(assigned.currentItem()), 0);
    // Swaps 3 with its right neighbour: 3, 6, 7, 9 becomes 6, 3, 7, 9. The selection has to follow
    // the column, or a repeated move would shift a different one.
    dialog->Action_After->trigger();
    EXPECT_EQ(Texts(assigned), QStringList({Title(6), Title(3), Title(7), Title(9)}));
    EXPECT_EQ(assigned.currentItem()->text(), Title(3));
    Select(assigned, Title(9));
    // Column 9 is already in row 3, the last of four, so the command must leave it there.
    dialog->Action_After->trigger();
    EXPECT_EQ(assigned.row(assigned.currentItem()), 3);

    Select(assigned, Title(7));
    dialog->Action_Remove->trigger();
    const QStringList back = Texts(available);
    QStringList sorted = back;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(back, sorted) << "a removed column goes back to its place by title";
    EXPECT_TRUE(back.contains(Title(7)));

    EXPECT_EQ(Columns(), (QList<std::pair<int, int>>{{3, 75}, {6, 250}, {7, 70}})) << "nothing before OK";
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    // With 7 removed the dialog holds 6, 3, 9. OK writes them in that order; 6 and 3 keep the
    // widths they had although they changed places.
    dialog->Action_Okay->trigger();
    EXPECT_EQ(accepted.count(), 1);
    // The added column comes with width 0, which the detail list raises to its minimum.
    EXPECT_EQ(Columns(), (QList<std::pair<int, int>>{{6, 250}, {3, 75}, {9, 0}}));
}

TEST_F(BrowserDialogsTest, OkWithNoColumnLeftDoesNothingAndOneColumnLeftKeepsItsWidth)
{
    std::unique_ptr<TDlgBrowserSpalten> dialog(TDlgOrvena::create<TDlgBrowserSpalten>());
    QListWidget &assigned = *dialog->AssignedColumns_;
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    for (const int type : {3, 6, 7}) {
        Select(assigned, Title(type));
        dialog->Action_Remove->trigger();
    }
    ASSERT_EQ(assigned.count(), 0);
    // An empty selection is not accepted: the dialog stays open and the three columns remain in
    // BrowserColumns.
    dialog->Action_Okay->trigger();
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(BrowserColumns.size(), 3) << "the browser keeps its columns";

    // A double click in the available list adds, as the add command does.
    Select(*dialog->AvailableColumns_, Title(6));
    // The signal is emitted directly with the current item, so no mouse position in a shown list
    // is needed.
    emit dialog->AvailableColumns_->itemDoubleClicked(dialog->AvailableColumns_->currentItem());
    ASSERT_EQ(Texts(assigned), QStringList({Title(6)}));
    dialog->Action_Okay->trigger();
    EXPECT_EQ(accepted.count(), 1);
    // Column 6 was removed and added again, yet keeps its 250. A column that was not in
    // BrowserColumns before, like 9 in the test above, gets 0 instead.
    EXPECT_EQ(Columns(), (QList<std::pair<int, int>>{{6, 250}}));
}

TEST_F(BrowserDialogsTest, TheSortDialogShowsTheKeysAndOkWritesThemBack)
{
    // First key type 6 descending, no second key, third key type 3 ascending.
    const uint8_t keys[6] = {6, 1, 0, 0, 3, 0};
    std::copy(std::begin(keys), std::end(keys), std::begin(BrowserSortOrder));
    std::unique_ptr<TDlgBrowserSortieren> dialog(TDlgOrvena::create<TDlgBrowserSortieren>());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Sortieren"));
    EXPECT_EQ(dialog->Gb_SortNext->title(), QStringLiteral("Anschließend nach"));
    EXPECT_EQ(dialog->Rb_SortLast_Descending->text(), QStringLiteral("Absteigend"));
    ASSERT_EQ(dialog->Cb_SortFirst_->count(), 46);
    EXPECT_EQ(dialog->Cb_SortFirst_->currentText(), Title(6));
    EXPECT_TRUE(dialog->Rb_SortFirst_Descending->isChecked());
    EXPECT_EQ(dialog->Cb_SortNext_->currentIndex(), -1) << "type 0 selects nothing";
    EXPECT_TRUE(dialog->Rb_SortNext_Ascending->isChecked());
    EXPECT_EQ(dialog->Cb_SortLast_->currentText(), Title(3));

    // Delete clears a combo's choice, which is then no key.
    QSignalSpy changed(dialog->Cb_SortFirst_, &QComboBox::currentIndexChanged);
    // Sent straight to the combo box, so the test needs neither a shown dialog nor the keyboard
    // focus.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(dialog->Cb_SortFirst_, &del);
    EXPECT_EQ(dialog->Cb_SortFirst_->currentIndex(), -1);
    EXPECT_EQ(changed.count(), 1);
    // The entries carry the column type as their data, so the choice does not depend on where the
    // title stands in the list.
    dialog->Cb_SortNext_->setCurrentIndex(dialog->Cb_SortNext_->findData(10));
    dialog->Rb_SortNext_Descending->setChecked(true);

    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->Action_Okay->trigger();
    EXPECT_EQ(accepted.count(), 1);
    // Clearing the first combo box sets its type to 0 but leaves its direction at 1, because the
    // radio button was not touched. The second pair is the new choice, 10 descending, and the
    // third is unchanged.
    const uint8_t expected[6] = {0, 1, 10, 1, 3, 0};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(BrowserSortOrder)));
}

TEST_F(BrowserDialogsTest, TheSortDialogsCancelLeavesTheKeys)
{
    const uint8_t keys[6] = {6, 1, 7, 0, 3, 0};
    std::copy(std::begin(keys), std::end(keys), std::begin(BrowserSortOrder));
    std::unique_ptr<TDlgBrowserSortieren> dialog(TDlgOrvena::create<TDlgBrowserSortieren>());
    // A combo box is operated before cancelling, so the comparison covers a dialog that was used
    // and not just opened.
    dialog->Cb_SortFirst_->setCurrentIndex(0);
    dialog->Action_Cancel->trigger();
    EXPECT_TRUE(std::equal(std::begin(keys), std::end(keys), std::begin(BrowserSortOrder)));
}

TEST_F(BrowserDialogsTest, TheSliderScalesTheConfiguredCellAndCancelRestoresTheSizeFromBefore)
{
    // Declared outside both blocks because the dialogs work on this browser directly: it must
    // outlive them, and it carries the settings from the first dialog to the second.
    TDlgBrowser browser;
    browser.ThumbWidth = 150; // a size set before, not the configured 120
    browser.ThumbHeight = 90;
    {
        std::unique_ptr<TDlgBrowserAdjustThumbs> dialog(TDlgOrvena::create<TDlgBrowserAdjustThumbs>(browser));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ThubmNails einstellen"));
        EXPECT_EQ(dialog->TrackBar->value(), 100);
        EXPECT_EQ(browser.ThumbWidth, 120) << "opening resets to the configured size";
        // The slider is a percentage of the configured 120, not of the 150 set above: 120 * 400 /
        // 100 = 480, 120 * 20 / 100 = 24 and 120 * 150 / 100 = 180. Height follows width, so the
        // cell stays square.
        const struct
        {
            int Position, Width;
        } cases[] = {{400, 480}, {20, 24}, {150, 180}};
        for (const auto &c : cases) {
            dialog->TrackBar->setValue(c.Position);
            EXPECT_EQ(browser.ThumbWidth, c.Width) << c.Position;
            EXPECT_EQ(browser.ThumbHeight, c.Width) << c.Position;
        }
        dialog->CheckBox1->setChecked(true);
        EXPECT_TRUE(browser.EnlargeThumbs);
        dialog->ActionCancel->trigger();
        // The size from before the dialog comes back, 150 by 90, and not the configured square
        // that opening had put in its place.
        EXPECT_EQ(browser.ThumbWidth, 150);
        EXPECT_EQ(browser.ThumbHeight, 90);
        EXPECT_TRUE(browser.EnlargeThumbs) << "cancel restores the size only";
    }
    {
        std::unique_ptr<TDlgBrowserAdjustThumbs> dialog(TDlgOrvena::create<TDlgBrowserAdjustThumbs>(browser));
        // The first dialog's tick survived its cancel in the browser, and the new dialog reads it
        // from there.
        EXPECT_TRUE(dialog->CheckBox1->isChecked());
        dialog->TrackBar->setValue(200);
        // From 200 the slider returns to 100, which brings the width back to 120, and the tick is
        // removed in the dialog and the browser alike.
        dialog->ActionReset->trigger();
        EXPECT_EQ(dialog->TrackBar->value(), 100);
        EXPECT_FALSE(dialog->CheckBox1->isChecked());
        EXPECT_FALSE(browser.EnlargeThumbs);
        EXPECT_EQ(browser.ThumbWidth, 120);
        dialog->TrackBar->setValue(60);
        dialog->ActionOkay->trigger();
        // 120 * 60 / 100 = 72, and OK leaves it in place.
        EXPECT_EQ(browser.ThumbWidth, 72);
        // The cell is larger than the thumbnail: 7 + 72 + 7 = 86 wide and 7 + 72 + 5 + 16 + 5 =
        // 105 high.
        EXPECT_EQ(browser.CellSize(), QSize(7 + 72 + 7, 7 + 72 + 5 + 16 + 5));
    }
}

} // namespace
