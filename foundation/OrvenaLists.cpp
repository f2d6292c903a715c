/*
 * Backs the dialogs' combos, lists and trees with small helpers that tolerate a null control. A
 * record combo holds its records in FRecords and puts just their address into the item data, so
 * Record is the way back from an index to a record, and the key functions build on it. List and
 * tree selection goes through firstRow and the view's selection model; in a TOrvenaListView the
 * resulting selection change then reaches the form as OnChange.
 */
#include "OrvenaLists.h"

#include "MessageBoxes.h"
#include "OrvenaListView.h"

#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>

namespace {

// Where an item keeps its record; the combo's list owns it.
constexpr int kRecordRole = Qt::UserRole + 1;

// Counts rows below the view's root index, so a view showing a branch of its model gets that
// branch's first row; invalid without a model or rows.
QModelIndex firstRow(const QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model || model->rowCount(view->rootIndex()) == 0)
        return QModelIndex();
    return model->index(0, 0, view->rootIndex());
}

} // namespace

// ---- record combos ----

TRecordComboBox::TRecordComboBox(QWidget *parent) : QComboBox(parent)
{
    // activated comes from the user's choice alone, which keeps setCurrentIndex in code from
    // firing OnChange.
    connect(this, &QComboBox::activated, this, &TRecordComboBox::OnChange);
}

TRecordComboBox::~TRecordComboBox() = default;

int TRecordComboBox::AddRecord(std::unique_ptr<ZKeyedItem> record)
{
    // The address is taken before the move empties the pointer; it stays good when FRecords grows,
    // since only the owning pointers move.
    ZKeyedItem *item = record.get();
    const QString text = item ? item->ItemText() : QString();
    FRecords.push_back(std::move(record));
    addItem(text);
    const int index = count() - 1;
    setItemData(index, QVariant::fromValue(reinterpret_cast<quintptr>(item)), kRecordRole);
    return index;
}

ZKeyedItem *TRecordComboBox::Record(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    const auto address = itemData(index, kRecordRole).value<quintptr>();
    // Only what this combo owns counts: an item added with data of its own carries no record.
    const auto owned = std::find_if(FRecords.begin(), FRecords.end(), [address](const auto &record) {
        return reinterpret_cast<quintptr>(record.get()) == address;
    });
    // A null record was stored with address 0 and would match its own empty entry, hence the extra
    // test.
    return address != 0 && owned != FRecords.end() ? owned->get() : nullptr;
}

void TRecordComboBox::ClearRecords()
{
    // The items go first: while they exist nothing may point into freed records.
    clear();
    FRecords.clear();
}

void GetComboKey(const TRecordComboBox *combo, QString &key)
{
    const ZKeyedItem *record = GetComboRecord(combo);
    key = record ? record->ItemKey() : QStringLiteral("-");
}

ZKeyedItem *GetComboRecord(const TRecordComboBox *combo)
{
    return combo ? combo->Record(combo->currentIndex()) : nullptr;
}

void SelectComboKey(TRecordComboBox *combo, const QString &key)
{
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        const ZKeyedItem *record = combo->Record(i);
        if (record && record->ItemKey() == key) {
            combo->setCurrentIndex(i);
            // Emitted by hand, as setCurrentIndex does not raise activated.
            emit combo->OnChange();
            return;
        }
    }
}

void ClearComboRecords(TRecordComboBox *combo)
{
    if (combo)
        combo->ClearRecords();
}

// ---- amount units ----

void AmountUnitText(int unitType, QString &text)
{
    switch (unitType) {
    case 0: text = QStringLiteral("ml"); return;
    case 1: text = QStringLiteral("g"); return;
    default: ShowInternalError("FE8461A9E1D349598208105B079E1140");
    }
}

// ---- lists, trees and tab pages ----

void SelectFirstListItem(TOrvenaListView *list)
{
    if (!list)
        return;
    const QModelIndex first = firstRow(list);
    if (!first.isValid()) {
        // No selection change can occur here, so the signal is sent directly.
        emit list->OnChange(QModelIndex());
        return;
    }
    list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(first);
}

void SelectTreeNode(QTreeView *tree, const QModelIndex &node)
{
    if (!tree)
        return;
    const QModelIndex first = firstRow(tree);
    if (!first.isValid())
        return;
    // The following Select flag only adds, so the old selection has to go first.
    tree->clearSelection();
    tree->selectionModel()->setCurrentIndex(node.isValid() ? node : first,
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void FocusOnTabPage(QWidget *control)
{
    if (!control)
        return;
    // A tab widget keeps its pages in a stacked widget of its own.
    QWidget *page = control->parentWidget();
    // The expected chain is control, page, stacked widget, tab widget; a control nested deeper is
    // merely focused.
    QWidget *stack = page ? page->parentWidget() : nullptr;
    if (qobject_cast<QStackedWidget *>(stack))
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget())) {
            const int index = tabs->indexOf(page);
            if (index >= 0)
                tabs->setCurrentIndex(index);
        }
    control->setFocus();
}
