// The search dialog's form: the category table, the filling of the lists and combos, and the
// editing of rows (add, remove, up, down, operators, check boxes, the keyword history).
#include "search/BildRecherche.h"

#include "attributes/AttributeValues.h"
#include "framework/Eigenschaften.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "PrgConfig.h"
#include "Tools.h"
#include "search/AttributeValue.h"
#include "search/SearchListModel.h"
#include "search/SqlParameters.h"
#include "database/DataBase.h"
#include "entities/Attribute.h"
#include "entities/Stammdaten.h"
#include "entities/Volume.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace columndata;

namespace bildrecherche {

constexpr int kKeywordCaptionText = 786;
constexpr int kRightView = 0;
constexpr int kRightCreate = 1;
constexpr int kRightDelete = 3;
constexpr int kKeywordHistory = 10;
const char *const kInquiryType = "0057";

enum class ZListKind { Total, Criterion, Check, Grouped, ThreeLevel };

struct ZCategoryEntry
{
    uint8_t Type;
    const char *Sheet;
    const char *Caption;
    int TabText;
    const char *List;
    ZListKind Kind;
    const char *ItemColumn;
    const char *Combo; // criterion lists only
    int Table;
};

const ZCategoryEntry kCategoryTable[kSearchCategoryCount] = {
    {stTotal, "Sheet_Total", "Gesamt", 0, "ListTotal", ZListKind::Total, "Recherche", "Cb_Total", 0},
    {stAttributes, "Sheet_Attributes", "Attribute", 765, "ListAttributes", ZListKind::Criterion, "Attribut", "Cb_Attributes", tAttributes},
    {stPersons, "Sheet_Persons", "Personen", 22, "ListPersons", ZListKind::Criterion, "Person", "Cb_Persons", tPersonen},
    {stAnimals, "Sheet_Animals", "Tiere", 23, "ListAnimals", ZListKind::Criterion, "Tier", "Cb_Animals", tTiere},
    {stObjects, "Sheet_Objects", "Objekte", 21, "ListObjects", ZListKind::Criterion, "Objekt", "Cb_Objects", tObjekte},
    {stQualities, "Sheet_Qualities", "Qualitätsstufen", 24, "ListQualities", ZListKind::Check, "Qualitätsstufe", nullptr, tQualitaeten},
    {stUserQueries, "Sheet_UserQueries", "Benutzerabfragen", 341, "ListUserQueries", ZListKind::Criterion, "Benutzerabfrage",
     "Cb_UserQueries", tUserqueries},
    {stExports, "Sheet_Exports", "Exporte", 9, "ListExports", ZListKind::Criterion, "Export", "Cb_Exports", tExportdefs},
    {stFavourites, "Sheet_Favourites", "Favoriten", 10, "ListFavourites", ZListKind::Criterion, "Favorit", "Cb_Favourites", tFavoriten},
    {stFilmkinds, "Sheet_Filmkinds", "Filmarten", 296, "ListFilmkinds", ZListKind::Check, "Filmart", nullptr, tFilmarten},
    {stFilms, "Sheet_Films", "Filme", 11, "ListFilms", ZListKind::Grouped, "Film", nullptr, tFilme},
    {stFilmtypes, "Sheet_Filmtypes", "Filmtypen", 297, "ListFilmtypes", ZListKind::Check, "Filmtyp", nullptr, tFilmtypen},
    {stManufacturer, "Sheet_Manufacturer", "Hersteller", 14, "ListManufacturer", ZListKind::Criterion, "Hersteller", "Cb_Manufacturer",
     tHersteller},
    {stSlideTrays, "Sheet_SlideTrays", "Diamagazine", 17, "ListSlideTrays", ZListKind::Grouped, "Diamagazin", nullptr, tDiamagazine},
    {stProcesses, "Sheet_Processes", "Prozesse", 281, "ListProcesses", ZListKind::Check, "Prozess", nullptr, tProzesse},
    {stHardware, "Sheet_Hardware", "Hardware", 16, "ListHardware", ZListKind::Criterion, "Hardware", "Cb_Hardware", tHardware},
    {stTopics, "Sheet_Topics", "Themen", 25, "ListTopics", ZListKind::Criterion, "Thema", "Cb_Topics", tThemen},
    {stLocations, "Sheet_Locations", "Standorte", 26, "ListLocations", ZListKind::ThreeLevel, "Standort", nullptr, tLaender},
    {stVolumes, "Sheet_Volumes", "Volumes", 221, "ListVolumes", ZListKind::Check, "Volume", nullptr, tVolumes},
    {stKeywords, "Sheet_Keywords", "Stichworte", 536, "ListKeywords", ZListKind::Criterion, "Stichwort", "Cb_Keywords", 0},
};

QString TabCaption(const ZCategoryEntry &entry)
{
    const QString text = entry.TabText ? GetLangText(entry.TabText) : QString();
    return text.isEmpty() ? QString::fromUtf8(entry.Caption) : text;
}

QString CaptionOf(const ZDataRecord &record)
{
    return record.FieldByID(FieldIdCaption)->AsString();
}

// A combo item that shows a text of its own (a topic's path) for its record.
class ZSearchComboItem : public ZKeyedItem
{
public:
    ZSearchComboItem(std::unique_ptr<ZDataRecord> record, QString text) : FRecord(std::move(record)), FText(std::move(text)) {}
    QString ItemKey() const override { return FRecord->Ukey(); }
    QString ItemText() const override { return FText; }
    ZDataRecord *Record() const { return FRecord.get(); }

private:
    std::unique_ptr<ZDataRecord> FRecord;
    QString FText;
};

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
    const std::unique_ptr<ZResultSet> rows = condition.isEmpty() ? DataBase->GetTable(table)->SelectAll(false)
                                                                 : DataBase->GetTable(table)->SelectWhere(condition, false, values);
    while (rows->Next())
        records.emplace_back(rows->Current());
    return records;
}

QString DisplayText(const ZDataRecord &record)
{
    if (const auto *entry = dynamic_cast<const ZEntry *>(&record))
        return entry->GetDisplayText();
    return CaptionOf(record);
}

std::unique_ptr<ZSearchRow> CheckRow(const ZDataRecord &record, const QString &caption, ZCheckKind kind = ZCheckKind::Plain)
{
    auto row = std::make_unique<ZSearchRow>();
    row->Key = record.Ukey();
    row->Caption = caption;
    row->CheckKind = kind;
    return row;
}

// Restores the cursor also when an error ends the work.
class ZHourglass
{
public:
    ZHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ZHourglass() { QApplication::restoreOverrideCursor(); }
    ZHourglass(const ZHourglass &) = delete;
    ZHourglass &operator=(const ZHourglass &) = delete;
};

} // namespace bildrecherche

using bildrecherche::kCategoryTable;
using bildrecherche::ZListKind;

// ---- form ----

TDlgBildRecherche::TDlgBildRecherche(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgBildRecherche"), parent)
{
    setWindowTitle(QStringLiteral("Recherche"));
    AskParameters = [](ZStatement &statement, const QString &title) { return AskSQLParameterValues(statement, title); };
    auto action = [this](const char *name, const QString &text, const QString &hint, void (TDlgBildRecherche::*run)()) {
        return NewFormAction(this, name, text, hint, {}, [this, run] {
            try {
                (this->*run)();
            } catch (const EInternalError &) {
                // Its box was shown where it was raised.
            } catch (const std::exception &error) {
                ShowErrorMessage(QString::fromUtf8(error.what()));
            }
        });
    };
    Action_NewInquiry = action("Action_NewInquiry", QStringLiteral("Neu"), QStringLiteral("Neue Recherche"), &TDlgBildRecherche::Action_NewInquiryExecute);
    Action_LoadInquiry = action("Action_LoadInquiry", QStringLiteral("Laden"), QStringLiteral("Die Recherche aus der Datenbank laden"),
                                &TDlgBildRecherche::Action_LoadInquiryExecute);
    Action_SaveInquiry = action("Action_SaveInquiry", QStringLiteral("Speichern"), QString(), &TDlgBildRecherche::Action_SaveInquiryExecute);
    Action_DeleteInquiry = action("Action_DeleteInquiry", QStringLiteral("Löschen"), QStringLiteral("Die Recherche löschen"),
                                  &TDlgBildRecherche::Action_DeleteInquiryExecute);
    Action_TestTotal = action("Action_TestTotal", QStringLiteral("Recherche"), QStringLiteral("Abfrage testen"), &TDlgBildRecherche::Action_TestTotalExecute);
    Action_ToBrowser = action("Action_ToBrowser", QStringLiteral("An Browser"), QString(), &TDlgBildRecherche::Action_ToBrowserExecute);
    Action_Close = NewFormAction(this, "Action_Close", QStringLiteral("Schließen"), QStringLiteral("Fenster schließen"), {}, [this] { close(); });
    Action_AddTotal = action("Action_AddTotal", QStringLiteral("Hinzufügen"), QString(), &TDlgBildRecherche::Action_AddTotalExecute);
    Action_RemoveTotal = action("Action_RemoveTotal", QStringLiteral("Entfernen"), QString(), &TDlgBildRecherche::Action_RemoveTotalExecute);
    Action_Add = action("Action_Add", QStringLiteral("Hinzufügen"), QString(), &TDlgBildRecherche::Action_AddExecute);
    Action_Remove = action("Action_Remove", QStringLiteral("Entfernen"), QString(), &TDlgBildRecherche::Action_RemoveExecute);
    Action_Up = action("Action_Up", QStringLiteral("Rauf"), QString(), &TDlgBildRecherche::Action_UpExecute);
    Action_Down = action("Action_Down", QStringLiteral("Runter"), QString(), &TDlgBildRecherche::Action_DownExecute);
    Action_ChangeOperator = action("Action_ChangeOperator", QStringLiteral("Operator"), QStringLiteral("Vergleichsoperator ändern"),
                                   &TDlgBildRecherche::Action_ChangeOperatorExecute);
    Action_Test = action("Action_Test", QStringLiteral("Recherche"), QStringLiteral("Abfrage testen"), &TDlgBildRecherche::Action_TestExecute);
    Action_CheckAll = action("Action_CheckAll", QStringLiteral("Alle"), QString(), &TDlgBildRecherche::Action_CheckAllExecute);
    Action_UnCheckAll = action("Action_UnCheckAll", QStringLiteral("Keine"), QString(), &TDlgBildRecherche::Action_UnCheckAllExecute);

    auto *layout = new QVBoxLayout(this);
    auto *mainBar = new QToolBar(this);
    mainBar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    mainBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mainBar->addAction(Action_NewInquiry);
    Combo_Inquiries = new TRecordComboBox(this);
    Combo_Inquiries->setObjectName(QStringLiteral("Combo_Inquiries"));
    Combo_Inquiries->setFixedWidth(166);
    QAction *inquiriesCombo = mainBar->addWidget(Combo_Inquiries);
    mainBar->addAction(Action_LoadInquiry);
    mainBar->addAction(Action_SaveInquiry);
    mainBar->addAction(Action_DeleteInquiry);
    mainBar->addSeparator();
    mainBar->addAction(Action_TestTotal);
    mainBar->addAction(Action_ToBrowser);
    mainBar->addAction(Action_Close);
    layout->addWidget(mainBar);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    BuildCategories();

    // Rights on saved searches.
    const QString type = QString::fromLatin1(bildrecherche::kInquiryType);
    const bool canView = HasRight(type, bildrecherche::kRightView);
    const bool canDelete = HasRight(type, bildrecherche::kRightDelete);
    Action_SaveInquiry->setEnabled(false);
    Action_SaveInquiry->setVisible(HasRight(type, bildrecherche::kRightCreate));
    Action_LoadInquiry->setEnabled(canView);
    Action_LoadInquiry->setVisible(canView);
    Action_DeleteInquiry->setEnabled(canDelete);
    Action_DeleteInquiry->setVisible(canDelete);
    inquiriesCombo->setVisible(canView || canDelete);
    setMinimumSize(600, 350);
    resize(760, 480);
    if (Config)
        Config->RestoreFormPosition(this);
}

TDlgBildRecherche::~TDlgBildRecherche() = default;

void TDlgBildRecherche::BuildCategories()
{
    for (int i = 0; i < kSearchCategoryCount; ++i) {
        const bildrecherche::ZCategoryEntry &entry = kCategoryTable[i];
        ZSearchCategory &category = Categories[static_cast<size_t>(i)];
        category.SearchType = entry.Type;
        category.TabText = entry.TabText;
        category.Unite = entry.Kind == ZListKind::Check || entry.Kind == ZListKind::Grouped || entry.Kind == ZListKind::ThreeLevel;
        auto *sheet = new QWidget(PageControl);
        sheet->setObjectName(QString::fromLatin1(entry.Sheet));
        category.Sheet = sheet;
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(2, 2, 2, 2);
        auto *bar = new QToolBar(sheet);
        bar->setObjectName(QString::fromLatin1(entry.Sheet).replace(QStringLiteral("Sheet_"), QStringLiteral("Bar_")));
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        category.Bar = bar;
        layout->addWidget(bar);
        const bool criterion = entry.Kind == ZListKind::Criterion || entry.Kind == ZListKind::Total;
        const ZSearchListModel::Kind kind = entry.Kind == ZListKind::Total
                                                ? ZSearchListModel::Kind::Total
                                                : (criterion ? ZSearchListModel::Kind::Criterion : ZSearchListModel::Kind::Check);
        category.Model = new ZSearchListModel(entry.Type, kind, QString::fromUtf8(entry.ItemColumn), this);
        category.List = new TOrvenaListView(sheet);
        category.List->setObjectName(QString::fromLatin1(entry.List));
        category.List->setModel(category.Model);
        category.List->setRootIsDecorated(entry.Kind == ZListKind::Grouped || entry.Kind == ZListKind::ThreeLevel);
        category.List->setSelectionMode(QAbstractItemView::SingleSelection);
        category.List->header()->setStretchLastSection(false);
        category.List->header()->setSectionResizeMode(criterion ? 1 : 0, QHeaderView::Stretch);
        layout->addWidget(category.List, 1);
        category.Model->BeforeCheck = [this, &category] { RemoveResultRow(category); };
        if (entry.Kind == ZListKind::Grouped || entry.Kind == ZListKind::ThreeLevel)
            category.Model->ImageIndex = [](const ZSearchRow &row) { return row.Group ? 164 : -1; };
        else if (entry.Type == stProcesses)
            category.Model->ImageIndex = [](const ZSearchRow &row) { return row.ProcessType1 ? 46 : (row.ProcessType0 ? 77 : -1); };
        if (criterion) {
            QComboBox *combo = nullptr;
            if (entry.Type == stKeywords) {
                combo = new QComboBox(sheet);
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
            } else {
                combo = new TRecordComboBox(sheet);
                combo->installEventFilter(this);
            }
            combo->setObjectName(QString::fromLatin1(entry.Combo));
            combo->setMinimumWidth(200);
            category.ItemCombo = combo;
            category.OperatorCombo = new QComboBox(sheet);
            category.OperatorCombo->setObjectName(QString::fromLatin1(entry.Combo) + QStringLiteral("Operator"));
            category.OperatorCombo->addItems({QStringLiteral("UND"), QStringLiteral("ODER")});
            bar->addWidget(combo);
            bar->addWidget(category.OperatorCombo);
            if (entry.Type == stTotal) {
                Cb_Total = combo;
                Cb_TotalOperator = category.OperatorCombo;
                bar->addActions({Action_AddTotal, Action_Up, Action_Down, Action_ChangeOperator, Action_RemoveTotal});
                connect(category.List, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
                    const ZSearchRow *row = ZSearchListModel::RowOf(index);
                    if (row && !row->Result)
                        ShowPage(row->SearchType);
                });
            } else {
                bar->addActions({Action_Add, Action_Up, Action_Down, Action_ChangeOperator, Action_Remove, Action_Test});
            }
        } else if (entry.Kind == ZListKind::ThreeLevel) {
            bar->addAction(Action_Test);
        } else {
            bar->addActions({Action_CheckAll, Action_UnCheckAll, Action_Test});
        }
        PageControl->addTab(sheet, bildrecherche::TabCaption(entry));
    }
}

void TDlgBildRecherche::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    if (Cb_Total->count() > 0)
        return;
    for (int i = 1; i < kSearchCategoryCount; ++i) {
        PageControl->setTabVisible(PageControl->indexOf(Categories[static_cast<size_t>(i)].Sheet), false);
        Cb_Total->addItem(bildrecherche::TabCaption(kCategoryTable[i]), i);
    }
    Cb_Total->model()->sort(0);
    Cb_Total->setCurrentIndex(0);
    for (ZSearchCategory &category : Categories)
        if (category.OperatorCombo)
            category.OperatorCombo->setCurrentIndex(0);
}

void TDlgBildRecherche::done(int result)
{
    SaveState();
    TDlgOrvena::done(result);
}

void TDlgBildRecherche::SaveState()
{
    if (FStateSaved || !Config)
        return;
    FStateSaved = true;
    Config->SaveControlState(this, Category(stKeywords).ItemCombo);
    Config->SaveFormPosition(this);
}

bool TDlgBildRecherche::eventFilter(QObject *watched, QEvent *event)
{
    // A letter picks the first item that begins with it.
    auto *combo = qobject_cast<QComboBox *>(watched);
    if (combo && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text().toUpper();
        if (text.size() == 1 && text.at(0).isLetter()) {
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemText(i).left(1).toUpper() == text) {
                    combo->showPopup();
                    combo->setCurrentIndex(i);
                    return true;
                }
        }
    }
    return TDlgOrvena::eventFilter(watched, event);
}

// ---- the category table ----

ZSearchCategory &TDlgBildRecherche::Category(uint8_t searchType)
{
    for (ZSearchCategory &category : Categories)
        if (category.SearchType == searchType)
            return category;
    ShowInternalError("556C7D4674024EBBBB21C0278D4D0E05");
}

ZSearchCategory *TDlgBildRecherche::CategoryOfSheet(const QWidget *sheet)
{
    for (ZSearchCategory &category : Categories)
        if (category.Sheet == sheet)
            return &category;
    return nullptr;
}

QWidget *TDlgBildRecherche::ActivePage() const
{
    return FLoading && FLoadingSheet ? FLoadingSheet : PageControl->currentWidget();
}

void TDlgBildRecherche::ShowPage(uint8_t searchType)
{
    PageControl->setCurrentWidget(Category(searchType).Sheet);
}

const ZSearchRow *TDlgBildRecherche::ResultRow(uint8_t searchType) const
{
    for (const ZSearchCategory &category : Categories)
        if (category.SearchType == searchType)
            for (const auto &row : category.Model->Rows())
                if (row->Result)
                    return row.get();
    return nullptr;
}

// ---- rows ----

int TDlgBildRecherche::NextOrder(const ZSearchCategory &category) const
{
    int order = 0;
    for (const auto &row : category.Model->Rows())
        if (!row->Result)
            order = std::max(order, row->Order);
    return order + 1;
}

void TDlgBildRecherche::ResetTabCaption(ZSearchCategory &category)
{
    const int index = PageControl->indexOf(category.Sheet);
    if (index >= 0 && category.SearchType != stTotal)
        PageControl->setTabText(index, bildrecherche::TabCaption(kCategoryTable[category.SearchType]));
}

void TDlgBildRecherche::RemoveResultRow(ZSearchCategory &category)
{
    ZSearchRows &rows = category.Model->Rows();
    for (const auto &row : rows)
        if (row->Result) {
            category.Model->Remove(row.get());
            break;
        }
    ResetTabCaption(category);
}

ZSearchRow *TDlgBildRecherche::FocusedRow(const ZSearchCategory &category) const
{
    return ZSearchListModel::RowOf(category.List->currentIndex().siblingAtColumn(0));
}

void TDlgBildRecherche::FocusRow(ZSearchCategory &category, const ZSearchRow *row, bool giveFocus)
{
    const QModelIndex index = category.Model->IndexOf(row);
    category.List->setCurrentIndex(index);
    if (index.isValid())
        category.List->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (giveFocus && !FLoading)
        category.List->setFocus();
}

void TDlgBildRecherche::UpdateSaveAction()
{
    bool rows = false;
    for (const auto &row : Category(stTotal).Model->Rows())
        rows = rows || !row->Result;
    Action_SaveInquiry->setEnabled(rows && HasRight(QString::fromLatin1(bildrecherche::kInquiryType), bildrecherche::kRightCreate));
}

void TDlgBildRecherche::UpdateTabOrder()
{
    QTabBar *tabs = PageControl->tabBar();
    for (const auto &row : Category(stTotal).Model->Rows()) {
        if (row->Result)
            continue;
        const int from = PageControl->indexOf(Category(row->SearchType).Sheet);
        const int to = std::min(row->Order, PageControl->count() - 1);
        if (from >= 0 && from != to)
            tabs->moveTab(from, to);
    }
    // A moved tab keeps the place it had while hidden, over the first one, until the bar lays its
    // tabs out anew, which a font change makes it do.
    QEvent relayout(QEvent::FontChange);
    QCoreApplication::sendEvent(tabs, &relayout);
}

void TDlgBildRecherche::Action_AddTotalExecute()
{
    bildrecherche::ZHourglass hourglass;
    if (Cb_Total->currentIndex() < 0)
        return;
    const auto searchType = static_cast<uint8_t>(Cb_Total->currentData().toInt());
    ZSearchCategory &total = Category(stTotal);
    for (const auto &row : total.Model->Rows())
        if (!row->Result && row->SearchType == searchType)
            return;
    RemoveResultRow(total);
    auto row = std::make_unique<ZSearchRow>();
    row->Order = NextOrder(total);
    row->SearchType = searchType;
    row->Caption = Cb_Total->currentText();
    if (!total.Model->Rows().empty())
        total.Model->Rows().back()->Operator = static_cast<uint8_t>(Cb_TotalOperator->currentIndex() + 1);
    ZSearchRow *added = total.Model->Append(std::move(row));
    total.Model->AllChanged();
    total.Model->Sort();
    FocusRow(total, added);
    FillCategory(searchType);
    PageControl->setTabVisible(PageControl->indexOf(Category(searchType).Sheet), true);
    UpdateTabOrder();
    UpdateSaveAction();
}

void TDlgBildRecherche::FillCategory(uint8_t searchType)
{
    switch (searchType) {
    case stKeywords:
        if (Config) {
            QComboBox *combo = Category(stKeywords).ItemCombo;
            combo->clear();
            Config->LoadControlState(this, combo);
            combo->model()->sort(0);
            combo->setEditText(QString());
        }
        break;
    case stQualities:
    case stFilmkinds:
    case stFilmtypes:
    case stVolumes:
    case stProcesses: FillCheckList(searchType); break;
    case stFilms:
    case stSlideTrays: FillGroupedCheckList(searchType); break;
    case stLocations: FillLocations(); break;
    default: FillItemCombo(searchType); break;
    }
}

void TDlgBildRecherche::FillCheckList(uint8_t searchType)
{
    ZSearchCategory &category = Category(searchType);
    category.Model->Clear();
    if (!DataBase)
        return;
    const int table = kCategoryTable[searchType].Table;
    const QString condition = searchType == stVolumes ? QStringLiteral("hidden = '0'") : QString();
    for (const auto &record : bildrecherche::SelectRecords(table, condition)) {
        QString caption = bildrecherche::DisplayText(*record);
        if (const auto *volume = dynamic_cast<const ZVolume *>(record.get()))
            caption = volume->GetDisplayPath();
        auto row = bildrecherche::CheckRow(*record, caption);
        row->Operator = loOr;
        if (searchType == stProcesses) {
            const ZField *type = record->Fields().FieldByName(QStringLiteral("prozesstyp"));
            const int processType = type ? type->AsInteger() : -1;
            row->ProcessType0 = processType == 0;
            row->ProcessType1 = processType == 1;
        }
        category.Model->Append(std::move(row));
    }
    category.Model->Sort();
    if (!category.Model->Rows().empty())
        category.Model->Rows().back()->Operator = loNone;
}

void TDlgBildRecherche::FillGroupedCheckList(uint8_t searchType)
{
    ZSearchCategory &category = Category(searchType);
    category.Model->Clear();
    if (!DataBase)
        return;
    const bool films = searchType == stFilms;
    const int groupTable = films ? tFilmgroups : tDiagroups;
    const int memberTable = films ? tFilme : tDiamagazine;
    const QString groupColumn = films ? QStringLiteral("filmgroup") : QStringLiteral("diagroup");
    int order = 0;
    for (const auto &group : bildrecherche::SelectRecords(groupTable, QStringLiteral("ukey <> '-' order by caption"))) {
        auto groupRow = bildrecherche::CheckRow(*group, bildrecherche::DisplayText(*group), ZCheckKind::TriState);
        groupRow->Group = true;
        groupRow->Order = ++order;
        ZSearchRow *node = category.Model->Append(std::move(groupRow));
        int position = 0;
        for (const auto &member : bildrecherche::SelectRecords(memberTable, groupColumn + QStringLiteral(" = ? order by nummer"), {group->Ukey()})) {
            auto row = bildrecherche::CheckRow(*member, bildrecherche::DisplayText(*member));
            row->Order = ++position;
            row->Operator = loOr;
            category.Model->Append(std::move(row), node);
        }
        if (!node->Children.empty())
            node->Children.back()->Operator = loNone;
    }
    for (const auto &member : bildrecherche::SelectRecords(memberTable, groupColumn + QStringLiteral(" = '-' order by nummer"))) {
        auto row = bildrecherche::CheckRow(*member, bildrecherche::DisplayText(*member));
        row->Order = ++order;
        row->Operator = loOr;
        category.Model->Append(std::move(row));
    }
    category.Model->Sort();
    if (!category.Model->Rows().empty())
        category.Model->Rows().back()->Operator = loNone;
}

void TDlgBildRecherche::FillLocations()
{
    ZSearchCategory &category = Category(stLocations);
    category.Model->Clear();
    if (!DataBase)
        return;
    for (const auto &country : bildrecherche::SelectRecords(tLaender, QStringLiteral("ukey <> '-' order by caption"))) {
        auto countryRow = bildrecherche::CheckRow(*country, bildrecherche::DisplayText(*country));
        countryRow->ThreeLevel = true;
        ZSearchRow *countryNode = category.Model->Append(std::move(countryRow));
        for (const auto &region : bildrecherche::SelectRecords(tRegionen, QStringLiteral("land = ? order by caption"), {country->Ukey()})) {
            ZSearchRow *regionNode = category.Model->Append(bildrecherche::CheckRow(*region, bildrecherche::DisplayText(*region)), countryNode);
            for (const auto &city : bildrecherche::SelectRecords(tStaedte, QStringLiteral("land = ? and region = ? order by caption"),
                                                                 {country->Ukey(), region->Ukey()}))
                category.Model->Append(bildrecherche::CheckRow(*city, bildrecherche::DisplayText(*city)), regionNode);
        }
    }
    category.Model->Sort();
}

void TDlgBildRecherche::FillItemCombo(uint8_t searchType)
{
    ZSearchCategory &category = Category(searchType);
    auto *combo = qobject_cast<TRecordComboBox *>(category.ItemCombo);
    if (!combo)
        ShowInternalError("8C016B1B5EF340DEA6056F0BBF671792");
    ClearBarComboRecords(combo);
    if (!DataBase)
        return;
    const QString condition = searchType == stAttributes ? QStringLiteral("forsearch = '1'") : QString();
    std::vector<std::pair<QString, std::unique_ptr<ZDataRecord>>> items;
    for (auto &record : bildrecherche::SelectRecords(kCategoryTable[searchType].Table, condition)) {
        QString text = bildrecherche::CaptionOf(*record);
        if (const auto *topic = dynamic_cast<const ZThema *>(record.get()))
            topic->GetPath(text);
        items.emplace_back(text, std::move(record));
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.first.toLower(), b.first.toLower()) < 0; });
    for (auto &[text, record] : items)
        combo->AddRecord(std::make_unique<bildrecherche::ZSearchComboItem>(std::move(record), text));
    combo->setCurrentIndex(-1);
}

QString TDlgBildRecherche::CriterionCaption(uint8_t searchType, const ZSearchRow &row, const ZDataRecord *record) const
{
    if (searchType == stKeywords)
        return GetLangText(bildrecherche::kKeywordCaptionText) + QStringLiteral(" = ") + row.Value1;
    const QString caption = record ? bildrecherche::CaptionOf(*record) : QString();
    if (searchType == stTopics) {
        QString path = caption;
        if (const auto *topic = dynamic_cast<const ZThema *>(record))
            topic->GetPath(path);
        return path;
    }
    if (searchType != stAttributes || !record)
        return caption;
    const ZAttrDefinition definition = ZAttrDefinition::FromRecord(*record);
    const QString prefix = caption + QStringLiteral(" = ");
    switch (definition.DataType) {
    case atMask: return prefix + row.Value1;
    case atBoolean:
    case atSelection: return prefix + row.Value2;
    case atDigit:
    case atDate: {
        const QString none = definition.DataType == atDate ? NoAttrDate() : QString();
        QString text = prefix + AttrDisplayText(definition, row.Value1, {}).trimmed();
        if (row.Value2 != none && !row.Value2.isEmpty())
            text += QStringLiteral(" - ") + AttrDisplayText(definition, row.Value2, {}).trimmed();
        return text;
    }
    default: return prefix + row.Value1 + (row.Value2.isEmpty() ? QString() : QStringLiteral(" - ") + row.Value2);
    }
}

void TDlgBildRecherche::Action_AddExecute()
{
    ZSearchCategory *category = CategoryOfSheet(ActivePage());
    if (!category || category->SearchType == stTotal || !category->ItemCombo)
        return;
    const uint8_t searchType = category->SearchType;
    QString key;
    QString value1;
    QString value2;
    const ZDataRecord *record = nullptr;
    if (searchType == stKeywords) {
        if (FLoading) {
            value1 = FLoadingValue1;
            value2 = FLoadingValue2;
        } else {
            QStringList words;
            NormalizeKeyword(category->ItemCombo->currentText(), words);
            if (words.size() != 1)
                return;
            value1 = category->ItemCombo->currentText().trimmed();
            value2 = words.first();
            AddKeywordToHistory(value1);
            category->ItemCombo->setEditText(QString());
        }
        key = value2;
    } else {
        record = bildrecherche::SelectedRecord(category->ItemCombo);
        if (!record)
            return;
        key = record->Ukey();
        if (FLoading) {
            value1 = FLoadingValue1;
            value2 = FLoadingValue2;
        } else if (searchType == stAttributes && !AskAttributeValue(*record, value1, value2)) {
            return;
        }
    }
    RemoveResultRow(*category);
    auto row = std::make_unique<ZSearchRow>();
    row->Order = NextOrder(*category);
    row->SearchType = searchType;
    row->Key = key;
    row->Value1 = value1;
    row->Value2 = value2;
    row->Caption = CriterionCaption(searchType, *row, record);
    ZSearchRows &rows = category->Model->Rows();
    if (!rows.empty())
        rows.back()->Operator = static_cast<uint8_t>(category->OperatorCombo->currentIndex() + 1);
    ZSearchRow *added = category->Model->Append(std::move(row));
    category->Model->AllChanged();
    category->Model->Sort();
    FocusRow(*category, added);
}

void TDlgBildRecherche::AddKeywordToHistory(const QString &text)
{
    const QString entry = text.trimmed();
    QComboBox *combo = Category(stKeywords).ItemCombo;
    if (entry.isEmpty() || combo->findText(entry, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    combo->addItem(entry);
    combo->model()->sort(0);
    if (combo->count() > bildrecherche::kKeywordHistory)
        combo->removeItem(bildrecherche::kKeywordHistory);
}

void TDlgBildRecherche::RemoveFocusedRow(ZSearchCategory &category)
{
    ZSearchRow *focused = FocusedRow(category);
    if (!focused || focused->Result || focused->Parent)
        return;
    ZSearchRows &rows = category.Model->Rows();
    size_t position = 0;
    while (position < rows.size() && rows[position].get() != focused)
        ++position;
    category.Model->Remove(focused);
    int order = 0;
    for (auto &row : rows)
        row->Order = ++order;
    category.Model->AllChanged();
    category.Model->Sort();
    const ZSearchRow *next = position < rows.size() ? rows[position].get() : (rows.empty() ? nullptr : rows.back().get());
    FocusRow(category, next);
}

void TDlgBildRecherche::Action_RemoveExecute()
{
    ZSearchCategory *category = CategoryOfSheet(ActivePage());
    if (!category || category->SearchType == stTotal)
        return;
    RemoveResultRow(*category);
    RemoveFocusedRow(*category);
}

void TDlgBildRecherche::Action_RemoveTotalExecute()
{
    ZSearchCategory &total = Category(stTotal);
    RemoveResultRow(total);
    ZSearchRow *focused = FocusedRow(total);
    if (!focused)
        return;
    ZSearchCategory &category = Category(focused->SearchType);
    PageControl->setTabVisible(PageControl->indexOf(category.Sheet), false);
    ResetTabCaption(category);
    category.Model->Clear();
    RemoveFocusedRow(total);
    UpdateTabOrder();
    UpdateSaveAction();
}

void TDlgBildRecherche::MoveRow(bool up)
{
    ZSearchCategory *category = CategoryOfSheet(PageControl->currentWidget());
    if (!category || category->Model->ListKind() == ZSearchListModel::Kind::Check)
        return;
    RemoveResultRow(*category);
    ZSearchRow *focused = FocusedRow(*category);
    ZSearchRows &rows = category->Model->Rows();
    if (!focused || rows.empty())
        return;
    size_t position = 0;
    while (position < rows.size() && rows[position].get() != focused)
        ++position;
    if (position >= rows.size() || (up && position == 0) || (!up && position + 1 >= rows.size()))
        return;
    ZSearchRow &other = *rows[up ? position - 1 : position + 1];
    // The operators go with the places, not with the rows: the links stay where they were.
    std::swap(focused->Order, other.Order);
    std::swap(focused->Operator, other.Operator);
    category->Model->AllChanged();
    category->Model->Sort();
    FocusRow(*category, focused);
    if (category->SearchType == stTotal)
        UpdateTabOrder();
}

void TDlgBildRecherche::Action_UpExecute()
{
    MoveRow(true);
}

void TDlgBildRecherche::Action_DownExecute()
{
    MoveRow(false);
}

void TDlgBildRecherche::Action_ChangeOperatorExecute()
{
    ZSearchCategory *category = CategoryOfSheet(PageControl->currentWidget());
    if (!category || category->Model->ListKind() == ZSearchListModel::Kind::Check)
        return;
    RemoveResultRow(*category);
    ZSearchRow *focused = FocusedRow(*category);
    ZSearchRows &rows = category->Model->Rows();
    if (!focused || rows.empty() || rows.back().get() == focused)
        return;
    focused->Operator = focused->Operator == loAnd ? loOr : loAnd;
    category->Model->RowChanged(focused);
}

void TDlgBildRecherche::SetAllChecked(bool checked)
{
    ZSearchCategory *category = CategoryOfSheet(PageControl->currentWidget());
    if (!category)
        return;
    for (auto &row : category->Model->Rows()) {
        if (row->HasPlainCheckBox())
            category->Model->SetChecked(row.get(), checked);
        for (auto &child : row->Children)
            if (child->HasPlainCheckBox())
                category->Model->SetChecked(child.get(), checked);
    }
}

void TDlgBildRecherche::Action_CheckAllExecute()
{
    SetAllChecked(true);
}

void TDlgBildRecherche::Action_UnCheckAllExecute()
{
    SetAllChecked(false);
}

void TDlgBildRecherche::ClearSearch()
{
    for (ZSearchCategory &category : Categories) {
        category.Model->Clear();
        if (category.SearchType != stTotal) {
            PageControl->setTabVisible(PageControl->indexOf(category.Sheet), false);
            ResetTabCaption(category);
        }
    }
    PageControl->setCurrentWidget(Category(stTotal).Sheet);
}

void TDlgBildRecherche::Action_NewInquiryExecute()
{
    ClearSearch();
    Combo_Inquiries->setCurrentIndex(-1);
}

void ShowSearchDialog()
{
    QPointer<TDlgBildRecherche> dialog = TDlgOrvena::create<TDlgBildRecherche>(QApplication::activeWindow());
    dialog->LoadInquiryList();
    dialog->exec();
    delete dialog;
}
