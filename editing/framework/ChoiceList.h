#pragma once
// What the small choice forms share: a one-column list whose rows own the catalogue records they
// show and free them with themselves, and the row of action buttons under it.
#include <QKeySequence>
#include <QList>
#include <QStandardItem>

#include <initializer_list>
#include <memory>
#include <optional>

class QAction;
class QBoxLayout;
class QStandardItemModel;
class QWidget;
class TOrvenaListView;
class ZDataRecord;

class ZRecordListItem : public QStandardItem
{
public:
    // Rows sort by rank when both have one, else by text, ignoring letter case.
    ZRecordListItem(std::unique_ptr<ZDataRecord> record, const QString &text, std::optional<int> rank = std::nullopt);
    ~ZRecordListItem() override;

    ZDataRecord *Record() const { return FRecord.get(); }
    void SetRank(std::optional<int> rank) { FRank = rank; }
    bool operator<(const QStandardItem &other) const override;

private:
    std::unique_ptr<ZDataRecord> FRecord;
    std::optional<int> FRank;
};

// The record of a list row (an item of the model's first column); nullptr for none.
ZDataRecord *RecordOfRow(const QStandardItem *item);

// The list "ListView" of the form with one column of the header text, one row selectable at a
// time; model receives its model.
TOrvenaListView *NewChoiceList(QWidget *form, const QString &column, QStandardItemModel *&model);
// An action of the form whose keys work wherever the focus is inside it.
QAction *NewChoiceAction(QWidget *form, const char *name, const QString &text, const QList<QKeySequence> &keys);
// The actions as buttons in one row, right-aligned, at the end of the layout.
void AddChoiceButtons(QWidget *form, QBoxLayout *layout, std::initializer_list<QAction *> actions);
