/*
 * Builds the parts of a choice form: a one-column list whose row items own their records, actions
 * with shortcuts, and a button row. RecordOfRow leads from a row back to its record, which lives
 * only as long as the item.
 */
#include "framework/ChoiceList.h"
#include "framework/NamedWidgets.h"

#include "OrvenaListView.h"
#include "records/Records.h"

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QToolButton>

ZRecordListItem::ZRecordListItem(std::unique_ptr<ZDataRecord> record, const QString &text, std::optional<int> rank)
    : QStandardItem(text), FRecord(std::move(record)), FRank(rank)
{
    setEditable(false);
}

// Deleting the record through the unique_ptr needs its complete type.
ZRecordListItem::~ZRecordListItem() = default;

bool ZRecordListItem::operator<(const QStandardItem &other) const
{
    const auto *row = dynamic_cast<const ZRecordListItem *>(&other);
    // Ranks count only when both rows have one: 2 comes before 10 whatever the texts say.
    // Otherwise the texts decide, ignoring case.
    if (row && FRank && row->FRank)
        return *FRank < *row->FRank;
    return QString::localeAwareCompare(text().toLower(), other.text().toLower()) < 0;
}

ZDataRecord *RecordOfRow(const QStandardItem *item)
{
    // The cast yields null for a null item as well as for a plain one.
    const auto *row = dynamic_cast<const ZRecordListItem *>(item);
    return row ? row->Record() : nullptr;
}

TOrvenaListView *NewChoiceList(QWidget *form, const QString &column, QStandardItemModel *&model)
{
    // The form owns the model; the caller only gets the pointer.
    model = new QStandardItemModel(0, 1, form);
    model->setHorizontalHeaderLabels({column});
    return NewSelectList(form, QStringLiteral("ListView"), model);
}

QAction *NewChoiceAction(QWidget *form, const char *name, const QString &text, const QList<QKeySequence> &keys)
{
    auto *action = new QAction(text, form);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    // Enter and Esc work while the list or an edit of the form has the focus.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Being the action's parent is not enough: the shortcuts work only once the action is added to
    // the widget.
    form->addAction(action);
    return action;
}

void AddChoiceButtons(QWidget *form, QBoxLayout *layout, std::initializer_list<QAction *> actions)
{
    auto *row = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right.
    row->addStretch();
    for (QAction *action : actions) {
        row->addWidget(NewActionButton(form, action));
    }
    layout->addLayout(row);
}
