#pragma once
// Helpers shared by the dialogs: combo boxes whose items carry catalogue records, the amount
// unit text, and bringing the first entry of a list or tree, or a control's tab page, forward.
#include <QComboBox>
#include <QModelIndex>
#include <QString>

#include <memory>
#include <vector>

class QTreeView;
class QWidget;
class TOrvenaListView;

// What a record combo needs of a catalogue record: its key (field 0, "ukey") and the text the
// item shows. The catalogue's records provide it, so this layer needs none of their classes.
class ZKeyedItem
{
public:
    virtual ~ZKeyedItem() = default;
    virtual QString ItemKey() const = 0;
    virtual QString ItemText() const = 0;
};

// A combo box whose items carry records, also as bar combo on a toolbar. It owns the records:
// the form fills it with freshly loaded ones and clears it before refilling and when it closes.
class TRecordComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TRecordComboBox(QWidget *parent = nullptr);
    ~TRecordComboBox() override;

    // Appends an item with the record's text and takes the record over; returns the index.
    int AddRecord(std::unique_ptr<ZKeyedItem> record);
    // The item's record; nullptr for an item added without one or an index out of range.
    ZKeyedItem *Record(int index) const;
    // Frees every record and deletes all items.
    void ClearRecords();

signals:
    // The change event of the form: the user chose an item, or SelectComboKey selected one.
    // Setting the index from code does not fire it, as the user did not change anything.
    void OnChange();

private:
    std::vector<std::unique_ptr<ZKeyedItem>> FRecords;
};

// The key of the selected item's record; "-" when nothing (or an item without record) is selected.
void GetComboKey(const TRecordComboBox *combo, QString &key);
// The selected item's record, nullptr when nothing is selected.
ZKeyedItem *GetComboRecord(const TRecordComboBox *combo);
inline ZKeyedItem *GetBarComboRecord(const TRecordComboBox *combo) { return GetComboRecord(combo); }
// Selects the first item whose record has the key and fires OnChange; when no item has it,
// nothing changes and nothing fires.
void SelectComboKey(TRecordComboBox *combo, const QString &key);
void ClearComboRecords(TRecordComboBox *combo);
inline void ClearBarComboRecords(TRecordComboBox *combo) { ClearComboRecords(combo); }

// "ml" for 0, "g" for 1; any other type is an internal error (EInternalError after the box).
void AmountUnitText(int unitType, QString &text);

// Selects the first row, scrolls it into view and makes it current; an empty list fires
// OnChange with no row, so the form updates its buttons all the same.
void SelectFirstListItem(TOrvenaListView *list);
// Nothing for an empty tree; otherwise the selection is cleared and the node (invalid: the
// first one) becomes current and selected.
void SelectTreeNode(QTreeView *tree, const QModelIndex &node = QModelIndex());
// Brings the tab page forward that the control lies directly on, then focuses the control.
void FocusOnTabPage(QWidget *control);
