#pragma once
// The pages of the picture search: each category's sheet builds its bar and list, fills them from
// the catalogue, edits its rows, and gives the rows a saved search keeps and takes a saved row
// back. The dialog composes them and keeps the category table, the total list's course, the
// evaluation, the saved searches and the hand-over to the browser.
#include "search/SearchRows.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QToolBar;
class TOrvenaListView;
class TRecordComboBox;
class ZDataRecord;
class ZSearchListModel;

// The actions on the pages' bars. They belong to the dialog, whose shortcuts they are, and work
// on the page shown.
struct ZSearchBarActions
{
    QAction *AddTotal = nullptr;
    QAction *RemoveTotal = nullptr;
    QAction *Add = nullptr;
    QAction *Remove = nullptr;
    QAction *Up = nullptr;
    QAction *Down = nullptr;
    QAction *ChangeOperator = nullptr;
    QAction *Test = nullptr;
    QAction *CheckAll = nullptr;
    QAction *UnCheckAll = nullptr;
};

enum class ZSearchListKind { Total, Criterion, Check, Grouped, ThreeLevel };

// A row of the category table: what a page is built from.
struct ZSearchPageEntry
{
    uint8_t Type;
    const char *Sheet;
    const char *Caption;
    int TabText;
    const char *List;
    ZSearchListKind Kind;
    const char *ItemColumn;
    const char *Combo; // criterion lists only
    int Table;
};

const ZSearchPageEntry &SearchPageEntry(uint8_t searchType);

// A category's sheet: its bar, its list and the rows in it.
class ZSearchPage : public QWidget
{
public:
    ZSearchPage(const ZSearchPageEntry &entry, QWidget *parent);

    uint8_t SearchType() const { return FEntry.Type; }
    int TabText() const { return FEntry.TabText; }
    // The language text of the tab, the built-in caption when the language file has none.
    QString TabCaption() const;
    // Check lists unite the sets of their rows instead of intersecting them.
    bool Unite() const;

    // The list or the pick list filled from the catalogue; without a database left empty.
    virtual void Fill() {}
    // The rows a saved search keeps, in list order.
    virtual std::vector<const ZSearchRow *> SavedRows() const;
    // A saved row taken back: a check list checks the row of the key.
    virtual void TakeSavedRow(const QString &key);

    // The list's result row removed, if it has one.
    void RemoveResultRow();
    // The order a new row gets: after the last one, result row aside.
    int NextOrder() const;
    ZSearchRow *FocusedRow() const;
    void FocusRow(const ZSearchRow *row, bool giveFocus);
    // The focused row, not the result row nor a child; the next row takes the focus.
    void RemoveFocusedRow(bool giveFocus);
    // False when there was nothing to move.
    bool MoveFocusedRow(bool up, bool giveFocus);
    // The focused row's link to the next row turned from "UND" to "ODER" or back.
    void ChangeFocusedOperator();
    void SetAllChecked(bool checked);
    // The row of the key anywhere in the tree, result row aside.
    ZSearchRow *FindRowByKey(const QString &key);

    QToolBar *const Bar;
    TOrvenaListView *const List;
    ZSearchListModel *const Model;
    // Criterion lists and the total list only.
    QComboBox *ItemCombo = nullptr;
    QComboBox *OperatorCombo = nullptr;

protected:
    // The link of the list's last row to a row appended after it, as the operator combo says.
    void LinkLastRow();

    const ZSearchPageEntry &FEntry;
};

// "Gesamt": one row per category in use, picked from Cb_Total.
class ZSearchTotalPage : public ZSearchPage
{
    Q_OBJECT
public:
    ZSearchTotalPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QWidget *parent);

    // The categories' captions in Cb_Total, sorted; once, on the first show.
    void Fill() override;
    // The category picked, stTotal when none is.
    uint8_t PickedCategory() const;
    // The picked category's row appended; none when the list holds it already.
    ZSearchRow *AppendCategory();

signals:
    // A category's row double-clicked.
    void CategoryRequested(uint8_t searchType);
};

// A criterion list: rows added from the pick list, linked by "UND" and "ODER".
class ZSearchCriterionPage : public ZSearchPage
{
public:
    ZSearchCriterionPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QWidget *parent);

    // The pick list of the table's records, sorted by caption (topics by their path).
    void Fill() override;
    // A saved row taken back: its record picked; the add action then appends it.
    void TakeSavedRow(const QString &key) override;
    // Key and values of the criterion picked. While a search loads, the values are the saved ones
    // already in the row. False when there is none: nothing picked, an attribute's value not given.
    virtual bool TakeCriterion(ZSearchRow &row, const ZDataRecord *&record, bool loading);
    QString CriterionCaption(const ZSearchRow &row, const ZDataRecord *record) const;
    // Appended after the last row, which the operator combo links to it.
    ZSearchRow *AppendCriterion(std::unique_ptr<ZSearchRow> row);

protected:
    // The page takes the pick list over.
    ZSearchCriterionPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QComboBox *itemCombo, QWidget *parent);
};

// "Stichworte": a typed word, the last ones typed kept in the pick list.
class ZSearchKeywordPage : public ZSearchCriterionPage
{
public:
    // The history is kept under the dialog's name.
    ZSearchKeywordPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QWidget *dialog, QWidget *parent);

    // The history read back.
    void Fill() override;
    // A saved keyword row is appended from its saved values alone.
    void TakeSavedRow(const QString &) override {}
    bool TakeCriterion(ZSearchRow &row, const ZDataRecord *&record, bool loading) override;
    void AddToHistory(const QString &text);
    void SaveHistory() const;

private:
    QWidget *const FDialog;
};

// A check list: one row per record, the checked ones united.
class ZSearchCheckPage : public ZSearchPage
{
public:
    ZSearchCheckPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QWidget *parent);

    void Fill() override;
    std::vector<const ZSearchRow *> SavedRows() const override;
};

// Films and slide trays: the groups' nodes with their members, then the members without group.
class ZSearchGroupedPage : public ZSearchPage
{
public:
    ZSearchGroupedPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QWidget *parent);

    void Fill() override;
    std::vector<const ZSearchRow *> SavedRows() const override;
};

// "Standorte": countries, their regions, their cities.
class ZSearchLocationsPage : public ZSearchPage
{
public:
    ZSearchLocationsPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QWidget *parent);

    void Fill() override;
    std::vector<const ZSearchRow *> SavedRows() const override;
};

// The page of the category, of the class its kind of list needs.
ZSearchPage *NewSearchPage(uint8_t searchType, const ZSearchBarActions &actions, QWidget *dialog, QWidget *parent);
