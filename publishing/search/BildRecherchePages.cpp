/*
 * Builds the tab pages of the picture search, one per category, each pairing a toolbar with a list
 * view over its own row model. NewSearchPage looks up the category in a fixed table and its list
 * kind picks the page class. Fill loads the choices, from database tables for most categories and
 * from the stored configuration for keywords. Criterion pages and the total page then collect rows
 * that are chained by an operator, while check pages hold all choices and report the ticked ones
 * through SavedRows. Rows belong to the model, so the row pointers handed out last only as long as
 * the rows do.
 */
#include "search/BildRecherchePages.h"

#include "attributes/AttributeValues.h"
#include "framework/Eigenschaften.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "PrgConfig.h"
#include "Tools.h"
#include "search/AttributeValue.h"
#include "search/SearchListModel.h"
#include "database/DataBase.h"
#include "entities/Attribute.h"
#include "entities/Stammdaten.h"
#include "entities/Volume.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace columndata;

namespace bildrecherchepages {

// Language text number that CriterionCaption puts in front of a keyword, before the equals sign.
constexpr int kKeywordCaptionText = 786;
// Serves as a count limit and as an index in AddToHistory: with 11 entries, index 10 is the one
// beyond the limit.
constexpr int kKeywordHistory = 10;

// Indexed directly by search type, so an entry's place must match the value of its st constant.
// The sheet, list and combo strings become widget object names. The combo name is null for the
// kinds without a pick list, and the table is 0 for the total and keyword pages, which do not load
// records from one table.
const ZSearchPageEntry kCategoryTable[kSearchCategoryCount] = {
    {stTotal, "Sheet_Total", "Gesamt", 0, "ListTotal", ZSearchListKind::Total, "Recherche", "Cb_Total", 0},
    {stAttributes, "Sheet_Attributes", "Attribute", 765, "ListAttributes", ZSearchListKind::Criterion, "Attribut", "Cb_Attributes", tAttributes},
    {stPersons, "Sheet_Persons", "Personen", 22, "ListPersons", ZSearchListKind::Criterion, "Person", "Cb_Persons", tPersonen},
    {stAnimals, "Sheet_Animals", "Tiere", 23, "ListAnimals", ZSearchListKind::Criterion, "Tier", "Cb_Animals", tTiere},
    {stObjects, "Sheet_Objects", "Objekte", 21, "ListObjects", ZSearchListKind::Criterion, "Objekt", "Cb_Objects", tObjekte},
    {stQualities, "Sheet_Qualities", "Qualitätsstufen", 24, "ListQualities", ZSearchListKind::Check, "Qualitätsstufe", nullptr, tQualitaeten},
    {stUserQueries, "Sheet_UserQueries", "Benutzerabfragen", 341, "ListUserQueries", ZSearchListKind::Criterion, "Benutzerabfrage",
     "Cb_UserQueries", tUserqueries},
    {stExports, "Sheet_Exports", "Exporte", 9, "ListExports", ZSearchListKind::Criterion, "Export", "Cb_Exports", tExportdefs},
    {stFavourites, "Sheet_Favourites", "Favoriten", 10, "ListFavourites", ZSearchListKind::Criterion, "Favorit", "Cb_Favourites", tFavoriten},
    {stFilmkinds, "Sheet_Filmkinds", "Filmarten", 296, "ListFilmkinds", ZSearchListKind::Check, "Filmart", nullptr, tFilmarten},
    {stFilms, "Sheet_Films", "Filme", 11, "ListFilms", ZSearchListKind::Grouped, "Film", nullptr, tFilme},
    {stFilmtypes, "Sheet_Filmtypes", "Filmtypen", 297, "ListFilmtypes", ZSearchListKind::Check, "Filmtyp", nullptr, tFilmtypen},
    {stManufacturer, "Sheet_Manufacturer", "Hersteller", 14, "ListManufacturer", ZSearchListKind::Criterion, "Hersteller", "Cb_Manufacturer",
     tHersteller},
    {stSlideTrays, "Sheet_SlideTrays", "Diamagazine", 17, "ListSlideTrays", ZSearchListKind::Grouped, "Diamagazin", nullptr, tDiamagazine},
    {stProcesses, "Sheet_Processes", "Prozesse", 281, "ListProcesses", ZSearchListKind::Check, "Prozess", nullptr, tProzesse},
    {stHardware, "Sheet_Hardware", "Hardware", 16, "ListHardware", ZSearchListKind::Criterion, "Hardware", "Cb_Hardware", tHardware},
    {stTopics, "Sheet_Topics", "Themen", 25, "ListTopics", ZSearchListKind::Criterion, "Thema", "Cb_Topics", tThemen},
    {stLocations, "Sheet_Locations", "Standorte", 26, "ListLocations", ZSearchListKind::ThreeLevel, "Standort", nullptr, tLaender},
    {stVolumes, "Sheet_Volumes", "Volumes", 221, "ListVolumes", ZSearchListKind::Check, "Volume", nullptr, tVolumes},
    {stKeywords, "Sheet_Keywords", "Stichworte", 536, "ListKeywords", ZSearchListKind::Criterion, "Stichwort", "Cb_Keywords", 0},
};

// A language text wins if the entry has a number for it and the lookup yields something. Otherwise
// the built-in caption is used, as for the total page, whose number is 0.
QString TabCaptionOf(const ZSearchPageEntry &entry)
{
    const QString text = entry.TabText ? GetLangText(entry.TabText) : QString();
    return text.isEmpty() ? QString::fromUtf8(entry.Caption) : text;
}

// A letter typed into a pick list picks its first item that begins with it.
class ZComboLetterJump : public QObject
{
public:
    // The combo becomes the parent and so deletes the filter with itself, which is why callers
    // create it with new and keep no pointer.
    explicit ZComboLetterJump(QComboBox *combo) : QObject(combo) { combo->installEventFilter(this); }

protected:
    // Both sides are compared in upper case, so "b" finds "Berlin". The scan starts at the first
    // item each time, so pressing the same letter again does not step on to the next match. Keys
    // that give no single letter, such as arrows or digits, and letters without a match go on to
    // the normal handling.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (combo && event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text().toUpper();
            if (text.size() == 1 && text.at(0).isLetter()) {
                for (int i = 0; i < combo->count(); ++i)
                    if (combo->itemText(i).left(1).toUpper() == text) {
                        // Returning true after this consumes the key press, so the combo's own
                        // keyboard search does not move the selection again.
                        combo->showPopup();
                        combo->setCurrentIndex(i);
                        return true;
                    }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Reads the plain caption field, while DisplayText further down prefers the text an entry composes
// for itself.
QString CaptionOf(const ZDataRecord &record)
{
    return record.FieldByID(FieldIdCaption)->AsString();
}

// A combo item that shows a text of its own (a topic's path) for its record.
class ZSearchComboItem : public ZKeyedItem
{
public:
    // Takes over the record, and Record() only lends it out. A pointer from there is valid until
    // the combo drops this item.
    ZSearchComboItem(std::unique_ptr<ZDataRecord> record, QString text) : FRecord(std::move(record)), FText(std::move(text)) {}
    QString ItemKey() const override { return FRecord->Ukey(); }
    QString ItemText() const override { return FText; }
    ZDataRecord *Record() const { return FRecord.get(); }

private:
    std::unique_ptr<ZDataRecord> FRecord;
    QString FText;
};

// Gives null for a combo that is no record combo, for one without a selection, and for an item of
// another class than ZSearchComboItem. The record stays the property of the combo item.
ZDataRecord *SelectedRecord(QComboBox *combo)
{
    auto *records = qobject_cast<TRecordComboBox *>(combo);
    if (!records)
        return nullptr;
    if (auto *item = dynamic_cast<ZSearchComboItem *>(GetComboRecord(records)))
        return item->Record();
    return nullptr;
}

// Every row of the table as records the caller takes over, in the select's order.
std::vector<std::unique_ptr<ZDataRecord>> SelectRecords(int table, const QString &condition, const QVariantList &values = {})
{
    std::vector<std::unique_ptr<ZDataRecord>> records;
    // An empty condition reads the whole table and leaves the values unused. A condition is passed
    // on as it is, which lets the Fill methods append an "order by" to it; the values fill its
    // question marks in order.
    const std::unique_ptr<ZResultSet> rows = condition.isEmpty() ? DataBase->GetTable(table)->SelectAll(false)
                                                                 : DataBase->GetTable(table)->SelectWhere(condition, false, values);
    while (rows->Next())
        records.emplace_back(rows->Current());
    return records;
}

// Entries supply their own display text; a record of any other class falls back to its caption
// field.
QString DisplayText(const ZDataRecord &record)
{
    if (const auto *entry = dynamic_cast<const ZEntry *>(&record))
        return entry->GetDisplayText();
    return CaptionOf(record);
}

// Sets only key, caption and kind of check box. Order, operator and the group or level flags are
// up to the Fill method that calls it.
std::unique_ptr<ZSearchRow> CheckRow(const ZDataRecord &record, const QString &caption, ZCheckKind kind = ZCheckKind::Plain)
{
    auto row = std::make_unique<ZSearchRow>();
    row->Key = record.Ukey();
    row->Caption = caption;
    row->CheckKind = kind;
    return row;
}

// Searches depth first, a row before its children, through any number of levels. A result row is
// skipped as a match because it stands for no stored choice. Null means the key is not in the
// list, for example when the record of a saved search has since been deleted.
ZSearchRow *FindRow(ZSearchRows &rows, const QString &key)
{
    for (auto &row : rows) {
        if (!row->Result && row->Key == key)
            return row.get();
        if (ZSearchRow *found = FindRow(row->Children, key))
            return found;
    }
    return nullptr;
}

// The order of the two items matters: LinkLastRow stores the index plus one, so "UND" becomes 1
// and "ODER" becomes 2. The object name is the item combo's name with "Operator" added, such as
// "Cb_TotalOperator".
QComboBox *NewOperatorCombo(QWidget *parent, const char *itemCombo)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(itemCombo) + QStringLiteral("Operator"));
    combo->addItems({QStringLiteral("UND"), QStringLiteral("ODER")});
    return combo;
}

} // namespace bildrecherchepages

using bildrecherchepages::kCategoryTable;

// The returned reference points into the static table, so it stays valid for the whole run. The
// check comes first because the type is used as an array index without further tests.
const ZSearchPageEntry &SearchPageEntry(uint8_t searchType)
{
    if (searchType >= kSearchCategoryCount)
        ShowInternalError("2F6A0C51B8E94D0B9E1D7C35A4F08B62");
    return kCategoryTable[searchType];
}

// ---- every page ----

ZSearchPage::ZSearchPage(const ZSearchPageEntry &entry, QWidget *parent)
    : QWidget(parent), Bar(new QToolBar(this)), List(new TOrvenaListView(this)),
      Model(new ZSearchListModel(entry.Type,
                                 entry.Kind == ZSearchListKind::Total
                                     ? ZSearchListModel::Kind::Total
                                     : (entry.Kind == ZSearchListKind::Criterion ? ZSearchListModel::Kind::Criterion : ZSearchListModel::Kind::Check),
                                 QString::fromUtf8(entry.ItemColumn), this)),
      FEntry(entry)
{
    // The bar's name is derived from the sheet's, so "Sheet_Films" gives "Bar_Films". Renaming a
    // sheet in the table therefore renames its bar too.
    setObjectName(QString::fromLatin1(entry.Sheet));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    Bar->setObjectName(QString::fromLatin1(entry.Sheet).replace(QStringLiteral("Sheet_"), QStringLiteral("Bar_")));
    Bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(Bar);
    // Taken from the model's kind, where total and criterion are distinct and check, grouped and
    // three-level lists all count as Check.
    const bool criterion = Model->ListKind() != ZSearchListModel::Kind::Check;
    const bool tree = entry.Kind == ZSearchListKind::Grouped || entry.Kind == ZSearchListKind::ThreeLevel;
    List->setObjectName(QString::fromLatin1(entry.List));
    List->setModel(Model);
    List->setRootIsDecorated(tree);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->header()->setStretchLastSection(false);
    // The stretched column is 1 in total and criterion lists and 0 in check lists. The last
    // section must not stretch by itself, or it would compete with this one for the free width.
    List->header()->setSectionResizeMode(criterion ? 1 : 0, QHeaderView::Stretch);
    layout->addWidget(List, 1);
    // The model asks this function for a row's image, and -1 stands for none. In trees only group
    // rows get one; in the process list it follows the two type flags that ZSearchCheckPage::Fill
    // sets.
    if (tree)
        Model->ImageIndex = [](const ZSearchRow &row) { return row.Group ? 164 : -1; };
    else if (entry.Type == stProcesses)
        Model->ImageIndex = [](const ZSearchRow &row) { return row.ProcessType1 ? 46 : (row.ProcessType0 ? 77 : -1); };
}

QString ZSearchPage::TabCaption() const
{
    return bildrecherchepages::TabCaptionOf(FEntry);
}

// True for check, grouped and three-level pages, whose Fill methods link list entries with loOr
// where they set an operator; false for the total and criterion pages, where each row carries its
// chosen operator.
bool ZSearchPage::Unite() const
{
    return Model->ListKind() == ZSearchListModel::Kind::Check;
}

// This version returns every top-level row except the result row, ticked or not, which suits lists
// where a row's presence is the choice. The check pages override it to return ticked rows only.
std::vector<const ZSearchRow *> ZSearchPage::SavedRows() const
{
    std::vector<const ZSearchRow *> rows;
    for (const auto &row : Model->Rows())
        if (!row->Result)
            rows.push_back(row.get());
    return rows;
}

// Ticks the row with the saved key. A key no longer in the list is passed over silently. Fill has
// to run first, since the rows must exist to be found.
void ZSearchPage::TakeSavedRow(const QString &key)
{
    if (ZSearchRow *row = FindRowByKey(key))
        Model->SetChecked(row, true);
}

// Returns straight after the removal, because removing a row changes the very list the loop is
// walking through.
void ZSearchPage::RemoveResultRow()
{
    for (const auto &row : Model->Rows())
        if (row->Result) {
            Model->Remove(row.get());
            return;
        }
}

// One more than the highest order in use, not the row count: orders 1, 2 and 5 give 6, and an
// empty list gives 1. The result row is left out so that its order cannot push the number up.
int ZSearchPage::NextOrder() const
{
    int order = 0;
    for (const auto &row : Model->Rows())
        if (!row->Result)
            order = std::max(order, row->Order);
    return order + 1;
}

// The current cell may be in any column, so the lookup goes through column 0 of the same row.
ZSearchRow *ZSearchPage::FocusedRow() const
{
    return ZSearchListModel::RowOf(List->currentIndex().siblingAtColumn(0));
}

void ZSearchPage::FocusRow(const ZSearchRow *row, bool giveFocus)
{
    const QModelIndex index = Model->IndexOf(row);
    List->setCurrentIndex(index);
    // Setting the current index alone need not highlight the whole row, so the selection is set
    // explicitly as well. Without a valid index there is nothing to select.
    if (index.isValid())
        List->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (giveFocus)
        List->setFocus();
}

// Result rows and child rows cannot be removed, only top-level choices. The focus then moves to
// the row that takes the freed place, or to the new last row: of three rows, removing the second
// focuses the former third, and removing the third focuses the second.
void ZSearchPage::RemoveFocusedRow(bool giveFocus)
{
    ZSearchRow *focused = FocusedRow();
    if (!focused || focused->Result || focused->Parent)
        return;
    ZSearchRows &rows = Model->Rows();
    // The position has to be found before the removal, because afterwards the pointer no longer
    // leads to a row.
    size_t position = 0;
    while (position < rows.size() && rows[position].get() != focused)
        ++position;
    Model->Remove(focused);
    // Closes the gap so that orders run from 1 without holes: after removing order 2 from 1, 2, 3
    // the remaining rows get 1 and 2.
    int order = 0;
    for (auto &row : rows)
        row->Order = ++order;
    Model->AllChanged();
    Model->Sort();
    const ZSearchRow *next = position < rows.size() ? rows[position].get() : (rows.empty() ? nullptr : rows.back().get());
    FocusRow(next, giveFocus);
}

// Swaps the focused row with its neighbour and returns false if nothing moved: no focus, a row
// that is not at top level, or already at the end in that direction.
bool ZSearchPage::MoveFocusedRow(bool up, bool giveFocus)
{
    ZSearchRow *focused = FocusedRow();
    ZSearchRows &rows = Model->Rows();
    if (!focused || rows.empty())
        return false;
    size_t position = 0;
    while (position < rows.size() && rows[position].get() != focused)
        ++position;
    // A child row is not found by the loop, so its position equals the size and the first test
    // rejects it. The other two keep the neighbour's index inside the list.
    if (position >= rows.size() || (up && position == 0) || (!up && position + 1 >= rows.size()))
        return false;
    ZSearchRow &other = *rows[up ? position - 1 : position + 1];
    // The operators go with the places, not with the rows: the links stay where they were.
    std::swap(focused->Order, other.Order);
    // With A UND B ODER C, moving B up gives B UND A ODER C. Moving C up instead hands it B's ODER
    // and leaves B, now last, with the operator C had.
    std::swap(focused->Operator, other.Operator);
    Model->AllChanged();
    Model->Sort();
    FocusRow(focused, giveFocus);
    return true;
}

// The last row has no successor to be linked with, so its operator is left alone. Any operator
// other than loAnd turns into loAnd, not just loOr.
void ZSearchPage::ChangeFocusedOperator()
{
    ZSearchRow *focused = FocusedRow();
    ZSearchRows &rows = Model->Rows();
    if (!focused || rows.empty() || rows.back().get() == focused)
        return;
    focused->Operator = focused->Operator == loAnd ? loOr : loAnd;
    Model->RowChanged(focused);
}

// Covers top-level rows and their direct children, which is enough for the check and grouped pages
// that offer these actions. Rows without a plain check box are skipped themselves, but their
// children are still visited.
void ZSearchPage::SetAllChecked(bool checked)
{
    for (auto &row : Model->Rows()) {
        if (row->HasPlainCheckBox())
            Model->SetChecked(row.get(), checked);
        for (auto &child : row->Children)
            if (child->HasPlainCheckBox())
                Model->SetChecked(child.get(), checked);
    }
}

ZSearchRow *ZSearchPage::FindRowByKey(const QString &key)
{
    return bildrecherchepages::FindRow(Model->Rows(), key);
}

// An operator links a row to the one after it, so this must run before a new row is appended;
// afterwards it would mark the new row instead of its predecessor. In an empty list there is
// nothing to link.
void ZSearchPage::LinkLastRow()
{
    if (!Model->Rows().empty())
        Model->Rows().back()->Operator = static_cast<uint8_t>(OperatorCombo->currentIndex() + 1);
}

// ---- the total list ----

ZSearchTotalPage::ZSearchTotalPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QWidget *parent)
    : ZSearchPage(entry, parent)
{
    // A category is picked from a fixed list of captions, not from records.
    ItemCombo = new TRecordComboBox(this);
    ItemCombo->setObjectName(QString::fromLatin1(entry.Combo));
    ItemCombo->setMinimumWidth(200);
    new bildrecherchepages::ZComboLetterJump(ItemCombo);
    OperatorCombo = bildrecherchepages::NewOperatorCombo(this, entry.Combo);
    Bar->addWidget(ItemCombo);
    Bar->addWidget(OperatorCombo);
    Bar->addActions({actions.AddTotal, actions.Up, actions.Down, actions.ChangeOperator, actions.RemoveTotal});
    // A double click on a category asks for its page through the signal. The result row has no
    // category of its own and is ignored.
    connect(List, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const ZSearchRow *row = ZSearchListModel::RowOf(index);
        if (row && !row->Result)
            emit CategoryRequested(row->SearchType);
    });
}

// Runs only once, since the categories are fixed and a later call would list them twice. Starting
// at 1 leaves out the total page itself. Each item carries its table index as data, which keeps
// caption and category together when the items are sorted.
void ZSearchTotalPage::Fill()
{
    if (ItemCombo->count() > 0)
        return;
    for (int i = 1; i < kSearchCategoryCount; ++i)
        ItemCombo->addItem(bildrecherchepages::TabCaptionOf(kCategoryTable[i]), i);
    ItemCombo->model()->sort(0);
    ItemCombo->setCurrentIndex(0);
    OperatorCombo->setCurrentIndex(0);
}

// stTotal doubles as "nothing picked", as it is not among the items; AppendCategory relies on
// this.
uint8_t ZSearchTotalPage::PickedCategory() const
{
    return ItemCombo->currentIndex() < 0 ? static_cast<uint8_t>(stTotal) : static_cast<uint8_t>(ItemCombo->currentData().toInt());
}

// Each category can be added only once. Null is returned for a repeated category as well as for an
// empty pick, and the list, including its result row, is then left unchanged.
ZSearchRow *ZSearchTotalPage::AppendCategory()
{
    const uint8_t searchType = PickedCategory();
    if (searchType == stTotal)
        return nullptr;
    for (const auto &row : Model->Rows())
        if (!row->Result && row->SearchType == searchType)
            return nullptr;
    // Must come before LinkLastRow, which would otherwise put the operator on the result row
    // instead of the last category.
    RemoveResultRow();
    auto row = std::make_unique<ZSearchRow>();
    row->Order = NextOrder();
    row->SearchType = searchType;
    row->Caption = ItemCombo->currentText();
    LinkLastRow();
    ZSearchRow *added = Model->Append(std::move(row));
    Model->AllChanged();
    Model->Sort();
    return added;
}

// ---- criterion lists ----

ZSearchCriterionPage::ZSearchCriterionPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QWidget *parent)
    : ZSearchCriterionPage(entry, actions, new TRecordComboBox, parent)
{
    // Only this constructor adds the letter jump. The keyword page goes through the other one, as
    // its combo is editable and typed letters have to remain text.
    new bildrecherchepages::ZComboLetterJump(ItemCombo);
}

// The combo arrives without a parent and becomes the page's property through setParent. The
// pointer is handed in so that a derived page can supply another kind of combo while the bar is
// built in one place.
ZSearchCriterionPage::ZSearchCriterionPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QComboBox *itemCombo, QWidget *parent)
    : ZSearchPage(entry, parent)
{
    ItemCombo = itemCombo;
    ItemCombo->setParent(this);
    ItemCombo->setObjectName(QString::fromLatin1(entry.Combo));
    ItemCombo->setMinimumWidth(200);
    OperatorCombo = bildrecherchepages::NewOperatorCombo(this, entry.Combo);
    Bar->addWidget(ItemCombo);
    Bar->addWidget(OperatorCombo);
    Bar->addActions({actions.Add, actions.Up, actions.Down, actions.ChangeOperator, actions.Remove, actions.Test});
}

// Reloads the combo from the database; records picked before the call are gone with their items.
// The keyword page overrides this, so its plain combo does not reach the cast.
void ZSearchCriterionPage::Fill()
{
    auto *combo = qobject_cast<TRecordComboBox *>(ItemCombo);
    if (!combo)
        ShowInternalError("8C016B1B5EF340DEA6056F0BBF671792");
    ClearBarComboRecords(combo);
    if (!DataBase)
        return;
    // Only attributes marked for searching are offered; the other categories load their whole
    // table.
    const QString condition = SearchType() == stAttributes ? QStringLiteral("forsearch = '1'") : QString();
    std::vector<std::pair<QString, std::unique_ptr<ZDataRecord>>> items;
    for (auto &record : bildrecherchepages::SelectRecords(FEntry.Table, condition)) {
        // The text starts as the caption; for a topic GetPath replaces it with the path, so topics
        // are sorted and shown by path.
        QString text = bildrecherchepages::CaptionOf(*record);
        if (const auto *topic = dynamic_cast<const ZThema *>(record.get()))
            topic->GetPath(text);
        items.emplace_back(text, std::move(record));
    }
    // Compares lower-case texts by the rules of the locale, so case does not split the list. Texts
    // that differ only in case count as equal and stay in the order of the select.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.first.toLower(), b.first.toLower()) < 0; });
    for (auto &[text, record] : items)
        combo->AddRecord(std::make_unique<bildrecherchepages::ZSearchComboItem>(std::move(record), text));
    // Leaves nothing preselected, so TakeCriterion returns false until an item is picked.
    combo->setCurrentIndex(-1);
}

// Here a saved key selects an item in the combo instead of ticking a row, so that a following
// TakeCriterion with loading set can read the record from it. An unknown key leaves the combo
// without a selection, and TakeCriterion then fails.
void ZSearchCriterionPage::TakeSavedRow(const QString &key)
{
    auto *combo = qobject_cast<TRecordComboBox *>(ItemCombo);
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->Record(i) && combo->Record(i)->ItemKey() == key) {
            combo->setCurrentIndex(i);
            return;
        }
}

// Fills the row's key, and for attributes also its values. The record is lent by the combo and
// must not be used after the next Fill. False means nothing was picked or the value dialog did not
// succeed.
bool ZSearchCriterionPage::TakeCriterion(ZSearchRow &row, const ZDataRecord *&record, bool loading)
{
    record = bildrecherchepages::SelectedRecord(ItemCombo);
    if (!record)
        return false;
    row.Key = record->Ukey();
    // The order of the tests matters: while loading, the user is not asked, because the values
    // come from the saved search. The other categories need no value at all.
    return loading || SearchType() != stAttributes || AskAttributeValue(*record, row.Value1, row.Value2);
}

// The text shown for a criterion. Topics show their path, keywords and attributes add a value, and
// the remaining categories show the bare caption. A missing record gives an empty caption, except
// for keywords, which do not need one.
QString ZSearchCriterionPage::CriterionCaption(const ZSearchRow &row, const ZDataRecord *record) const
{
    if (SearchType() == stKeywords)
        return GetLangText(bildrecherchepages::kKeywordCaptionText) + QStringLiteral(" = ") + row.Value1;
    const QString caption = record ? bildrecherchepages::CaptionOf(*record) : QString();
    if (SearchType() == stTopics) {
        QString path = caption;
        if (const auto *topic = dynamic_cast<const ZThema *>(record))
            topic->GetPath(path);
        return path;
    }
    if (SearchType() != stAttributes || !record)
        return caption;
    const ZAttrDefinition definition = ZAttrDefinition::FromRecord(*record);
    const QString prefix = caption + QStringLiteral(" = ");
    // The data type decides which value is readable: Value1 for masks, Value2 for booleans and
    // selections. Digits and dates are a range from Value1 to Value2, formatted through the
    // definition.
    switch (definition.DataType) {
    case atMask: return prefix + row.Value1;
    case atBoolean:
    case atSelection: return prefix + row.Value2;
    case atDigit:
    case atDate: {
        // The second value is left out when it is empty or, for dates, equals the marker for no
        // date, so a single value is shown without a dash.
        const QString none = definition.DataType == atDate ? NoAttrDate() : QString();
        QString text = prefix + AttrDisplayText(definition, row.Value1, {}).trimmed();
        if (row.Value2 != none && !row.Value2.isEmpty())
            text += QStringLiteral(" - ") + AttrDisplayText(definition, row.Value2, {}).trimmed();
        return text;
    }
    // With caption "Ort", values "a" and "b" give "Ort = a - b", and an empty second value gives
    // "Ort = a".
    default: return prefix + row.Value1 + (row.Value2.isEmpty() ? QString() : QStringLiteral(" - ") + row.Value2);
    }
}

// Links the previous last row first and then appends. No order is assigned here and no result row
// is removed, so the caller has to see to both beforehand, for instance with NextOrder and
// RemoveResultRow.
ZSearchRow *ZSearchCriterionPage::AppendCriterion(std::unique_ptr<ZSearchRow> row)
{
    LinkLastRow();
    ZSearchRow *added = Model->Append(std::move(row));
    Model->AllChanged();
    Model->Sort();
    return added;
}

// ---- keywords ----

namespace bildrecherchepages {

QComboBox *NewKeywordCombo()
{
    auto *combo = new QComboBox;
    combo->setEditable(true);
    // Keeps Enter from adding the typed text by itself; entries get in only through AddToHistory,
    // which checks for duplicates.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

} // namespace bildrecherchepages

ZSearchKeywordPage::ZSearchKeywordPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QWidget *dialog, QWidget *parent)
    : ZSearchCriterionPage(entry, actions, bildrecherchepages::NewKeywordCombo(), parent), FDialog(dialog)
{
}

// Reloads the history from the configuration. Without a configuration the combo keeps what it has.
// The edit text is emptied last, since loading items may leave one of them in the field.
void ZSearchKeywordPage::Fill()
{
    if (!Config)
        return;
    ItemCombo->clear();
    Config->LoadControlState(FDialog, ItemCombo);
    ItemCombo->model()->sort(0);
    ItemCombo->setEditText(QString());
}

// Keywords have no record, so record is set to null. A new entry must normalize to exactly one
// word; empty input or several words are refused, and the text stays in the field. When loading,
// the caller must already have filled Value2, as the key is taken from it.
bool ZSearchKeywordPage::TakeCriterion(ZSearchRow &row, const ZDataRecord *&record, bool loading)
{
    record = nullptr;
    if (!loading) {
        QStringList words;
        NormalizeKeyword(ItemCombo->currentText(), words);
        if (words.size() != 1)
            return false;
        // Value1 keeps the spelling for display, while Value2 holds the normalized word and
        // becomes the key. Two spellings that normalize to the same word thus get the same key.
        row.Value1 = ItemCombo->currentText().trimmed();
        row.Value2 = words.first();
        AddToHistory(row.Value1);
        ItemCombo->setEditText(QString());
    }
    row.Key = row.Value2;
    return true;
}

void ZSearchKeywordPage::AddToHistory(const QString &text)
{
    const QString entry = text.trimmed();
    // The comparison is exact and case-sensitive: "Berlin" and "berlin" are two entries, but the
    // same spelling is not stored twice.
    if (entry.isEmpty() || ItemCombo->findText(entry, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    ItemCombo->addItem(entry);
    ItemCombo->model()->sort(0);
    if (ItemCombo->count() > bildrecherchepages::kKeywordHistory)
        ItemCombo->removeItem(bildrecherchepages::kKeywordHistory);
}

// Must be given the same dialog and combo as the load in Fill. Nothing calls it here when a word
// is added, so the history lasts beyond the dialog only if the owner calls it.
void ZSearchKeywordPage::SaveHistory() const
{
    if (Config)
        Config->SaveControlState(FDialog, ItemCombo);
}

// ---- check lists ----

namespace bildrecherchepages {

void AddCheckActions(QToolBar *bar, const ZSearchBarActions &actions)
{
    bar->addActions({actions.CheckAll, actions.UnCheckAll, actions.Test});
}

// Appends a pointer to the row itself, not a copy, so the list is usable only until the model is
// cleared or the row removed.
void AppendChecked(const ZSearchRow &row, std::vector<const ZSearchRow *> &rows)
{
    if (row.Checked())
        rows.push_back(&row);
}

} // namespace bildrecherchepages

ZSearchCheckPage::ZSearchCheckPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QWidget *parent)
    : ZSearchPage(entry, parent)
{
    bildrecherchepages::AddCheckActions(Bar, actions);
}

// Looks at top-level rows only, since this page's list is flat.
std::vector<const ZSearchRow *> ZSearchCheckPage::SavedRows() const
{
    std::vector<const ZSearchRow *> rows;
    for (const auto &row : Model->Rows())
        if (!row->Result)
            bildrecherchepages::AppendChecked(*row, rows);
    return rows;
}

void ZSearchCheckPage::Fill()
{
    Model->Clear();
    if (!DataBase)
        return;
    // Hidden volumes are not offered; every other check category lists its whole table.
    const QString condition = SearchType() == stVolumes ? QStringLiteral("hidden = '0'") : QString();
    for (const auto &record : bildrecherchepages::SelectRecords(FEntry.Table, condition)) {
        QString caption = bildrecherchepages::DisplayText(*record);
        if (const auto *volume = dynamic_cast<const ZVolume *>(record.get()))
            caption = volume->GetDisplayPath();
        auto row = bildrecherchepages::CheckRow(*record, caption);
        row->Operator = loOr;
        if (SearchType() == stProcesses) {
            const ZField *type = record->Fields().FieldByName(QStringLiteral("prozesstyp"));
            // -1 stands for a missing field and matches neither type, so both flags stay false and
            // the row gets no image.
            const int processType = type ? type->AsInteger() : -1;
            row->ProcessType0 = processType == 0;
            row->ProcessType1 = processType == 1;
        }
        Model->Append(std::move(row));
    }
    Model->Sort();
    // Each row was linked to its successor with loOr, but the last has none. This has to follow
    // Sort, as only then is it settled which row is last.
    if (!Model->Rows().empty())
        Model->Rows().back()->Operator = loNone;
}

ZSearchGroupedPage::ZSearchGroupedPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QWidget *parent)
    : ZSearchPage(entry, parent)
{
    bildrecherchepages::AddCheckActions(Bar, actions);
}

// Returns ticked members, not the groups: a group's box only sums up its children, so the group
// itself is not saved. Members without a group stand at top level and are taken directly.
std::vector<const ZSearchRow *> ZSearchGroupedPage::SavedRows() const
{
    std::vector<const ZSearchRow *> rows;
    for (const auto &row : Model->Rows()) {
        if (row->Result)
            continue;
        if (row->Group) {
            for (const auto &member : row->Children)
                bildrecherchepages::AppendChecked(*member, rows);
        } else {
            bildrecherchepages::AppendChecked(*row, rows);
        }
    }
    return rows;
}

// Loads films or slide trays as a tree: first the groups by caption with their members by number,
// then the members without a group. The key '-' marks "no group", so it is excluded from the
// groups and selected on its own for the second part.
void ZSearchGroupedPage::Fill()
{
    Model->Clear();
    if (!DataBase)
        return;
    const bool films = SearchType() == stFilms;
    const int groupTable = films ? tFilmgroups : tDiagroups;
    const int memberTable = films ? tFilme : tDiamagazine;
    const QString groupColumn = films ? QStringLiteral("filmgroup") : QStringLiteral("diagroup");
    int order = 0;
    for (const auto &group : bildrecherchepages::SelectRecords(groupTable, QStringLiteral("ukey <> '-' order by caption"))) {
        auto groupRow = bildrecherchepages::CheckRow(*group, bildrecherchepages::DisplayText(*group), ZCheckKind::TriState);
        groupRow->Group = true;
        groupRow->Order = ++order;
        // Append returns the row now owned by the model, and it serves as the parent for the
        // members that follow.
        ZSearchRow *node = Model->Append(std::move(groupRow));
        int position = 0;
        for (const auto &member :
             bildrecherchepages::SelectRecords(memberTable, groupColumn + QStringLiteral(" = ? order by nummer"), {group->Ukey()})) {
            auto row = bildrecherchepages::CheckRow(*member, bildrecherchepages::DisplayText(*member));
            row->Order = ++position;
            row->Operator = loOr;
            Model->Append(std::move(row), node);
        }
        // Within a group the last member ends its own chain of loOr links, separately from the top
        // level.
        if (!node->Children.empty())
            node->Children.back()->Operator = loNone;
    }
    for (const auto &member : bildrecherchepages::SelectRecords(memberTable, groupColumn + QStringLiteral(" = '-' order by nummer"))) {
        auto row = bildrecherchepages::CheckRow(*member, bildrecherchepages::DisplayText(*member));
        // Continues the count of the groups, so after three groups the first member without one
        // gets order 4 and sorts below them.
        row->Order = ++order;
        row->Operator = loOr;
        Model->Append(std::move(row));
    }
    Model->Sort();
    if (!Model->Rows().empty())
        Model->Rows().back()->Operator = loNone;
}

ZSearchLocationsPage::ZSearchLocationsPage(const ZSearchPageEntry &entry, const ZSearchBarActions &actions, QWidget *parent)
    : ZSearchPage(entry, parent)
{
    Bar->addAction(actions.Test);
}

// Countries, regions and cities are each taken if ticked themselves. Unlike in the grouped page,
// an upper level is a choice of its own, so a row is returned before any ticked rows below it.
std::vector<const ZSearchRow *> ZSearchLocationsPage::SavedRows() const
{
    std::vector<const ZSearchRow *> rows;
    for (const auto &country : Model->Rows()) {
        if (country->Result)
            continue;
        bildrecherchepages::AppendChecked(*country, rows);
        for (const auto &region : country->Children) {
            bildrecherchepages::AppendChecked(*region, rows);
            for (const auto &city : region->Children)
                bildrecherchepages::AppendChecked(*city, rows);
        }
    }
    return rows;
}

// Builds the tree from three tables, with one select per country for its regions and one per
// region for its cities. The city select needs both keys, and the "order by caption" keeps each
// level alphabetical.
void ZSearchLocationsPage::Fill()
{
    Model->Clear();
    if (!DataBase)
        return;
    for (const auto &country : bildrecherchepages::SelectRecords(tLaender, QStringLiteral("ukey <> '-' order by caption"))) {
        auto countryRow = bildrecherchepages::CheckRow(*country, bildrecherchepages::DisplayText(*country));
        // Only the country row carries the flag; regions and cities are recognizable by having a
        // parent.
        countryRow->ThreeLevel = true;
        ZSearchRow *countryNode = Model->Append(std::move(countryRow));
        for (const auto &region :
             bildrecherchepages::SelectRecords(tRegionen, QStringLiteral("land = ? order by caption"), {country->Ukey()})) {
            ZSearchRow *regionNode =
                Model->Append(bildrecherchepages::CheckRow(*region, bildrecherchepages::DisplayText(*region)), countryNode);
            for (const auto &city : bildrecherchepages::SelectRecords(tStaedte, QStringLiteral("land = ? and region = ? order by caption"),
                                                                      {country->Ukey(), region->Ukey()}))
                Model->Append(bildrecherchepages::CheckRow(*city, bildrecherchepages::DisplayText(*city)), regionNode);
        }
    }
    Model->Sort();
}

// The list kind alone picks the class, except that keywords are a criterion list with a page of
// their own. Only that page needs the dialog, under which its history is loaded and saved. The new
// page belongs to the parent passed in.
ZSearchPage *NewSearchPage(uint8_t searchType, const ZSearchBarActions &actions, QWidget *dialog, QWidget *parent)
{
    const ZSearchPageEntry &entry = SearchPageEntry(searchType);
    switch (entry.Kind) {
    case ZSearchListKind::Total: return new ZSearchTotalPage(entry, actions, parent);
    case ZSearchListKind::Criterion:
        if (searchType == stKeywords)
            return new ZSearchKeywordPage(entry, actions, dialog, parent);
        return new ZSearchCriterionPage(entry, actions, parent);
    case ZSearchListKind::Check: return new ZSearchCheckPage(entry, actions, parent);
    case ZSearchListKind::Grouped: return new ZSearchGroupedPage(entry, actions, parent);
    case ZSearchListKind::ThreeLevel: return new ZSearchLocationsPage(entry, actions, parent);
    }
    ShowInternalError("6B0E3F2A9C7D4E18A5B61F0D2C8E4A93");
}
