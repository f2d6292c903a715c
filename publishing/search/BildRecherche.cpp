// The search dialog's form: the category table over the pages, the total list's course (tabs
// shown and ordered as it says), and the editing actions run on the page shown.
#include "search/BildRecherche.h"

#include "GloVar.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "PrgConfig.h"
#include "search/BildRecherchePages.h"
#include "search/SearchListModel.h"
#include "search/SqlParameters.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace bildrecherche {

// Passed to HasRight together with kInquiryType; they decide which actions on saved searches are
// offered.
constexpr int kRightView = 0;
constexpr int kRightCreate = 1;
constexpr int kRightDelete = 3;
const char *const kInquiryType = "0057";

// Restores the cursor also when an error ends the work.
class ZHourglass
{
public:
    ZHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ZHourglass() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors and each one set needs exactly one restore. A copy would restore
    // twice, so copying is ruled out.
    ZHourglass(const ZHourglass &) = delete;
    ZHourglass &operator=(const ZHourglass &) = delete;
};

} // namespace bildrecherche

// ---- form ----

TDlgBildRecherche::TDlgBildRecherche(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgBildRecherche"), parent)
{
    setWindowTitle(QStringLiteral("Recherche"));
    AskParameters = [](ZStatement &statement, const QString &title) { return AskSQLParameterValues(statement, title); };
    // Wraps a member function into an action that lets no standard exception through, as Qt's
    // event loop isn't made to have exceptions pass through it. EInternalError is caught first, so
    // that it doesn't bring up a second message box.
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
    // The visibility of a widget in a toolbar is switched through the action addWidget returns,
    // not through the widget, so the action is kept for the rights below.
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
    // Has to come after the actions and PageControl are made, because the pages receive the action
    // pointers and become tabs of PageControl.
    BuildCategories();

    // Rights on saved searches.
    const QString type = QString::fromLatin1(bildrecherche::kInquiryType);
    const bool canView = HasRight(type, bildrecherche::kRightView);
    const bool canDelete = HasRight(type, bildrecherche::kRightDelete);
    // The total list starts empty, so there is nothing to save yet. UpdateSaveAction switches this
    // on later.
    Action_SaveInquiry->setEnabled(false);
    Action_SaveInquiry->setVisible(HasRight(type, bildrecherche::kRightCreate));
    Action_LoadInquiry->setEnabled(canView);
    Action_LoadInquiry->setVisible(canView);
    Action_DeleteInquiry->setEnabled(canDelete);
    Action_DeleteInquiry->setVisible(canDelete);
    // The list of saved searches serves both loading and deleting, so either right is enough to
    // show it.
    inquiriesCombo->setVisible(canView || canDelete);
    setMinimumSize(600, 350);
    resize(760, 480);
    // Comes after resize, so that a stored position wins over the default size.
    if (Config)
        Config->RestoreFormPosition(this);
}

TDlgBildRecherche::~TDlgBildRecherche() = default;

void TDlgBildRecherche::BuildCategories()
{
    ZSearchBarActions actions;
    actions.AddTotal = Action_AddTotal;
    actions.RemoveTotal = Action_RemoveTotal;
    actions.Add = Action_Add;
    actions.Remove = Action_Remove;
    actions.Up = Action_Up;
    actions.Down = Action_Down;
    actions.ChangeOperator = Action_ChangeOperator;
    actions.Test = Action_Test;
    actions.CheckAll = Action_CheckAll;
    actions.UnCheckAll = Action_UnCheckAll;
    // The index is also the search type, and 0 is taken to be the total page: showEvent hides the
    // tabs from 1 on.
    for (int i = 0; i < kSearchCategoryCount; ++i) {
        const auto searchType = static_cast<uint8_t>(i);
        ZSearchPage *page = NewSearchPage(searchType, actions, this, PageControl);
        ZSearchCategory &category = Categories[static_cast<size_t>(i)];
        category.SearchType = searchType;
        category.Page = page;
        // The same object as Page, kept as a plain widget for comparing with what the tab widget
        // returns.
        category.Sheet = page;
        category.List = page->List;
        category.Model = page->Model;
        category.Unite = page->Unite();
        category.ItemCombo = page->ItemCombo;
        category.OperatorCombo = page->OperatorCombo;
        // The hook drops the category's result row. It may hold a reference to the entry because
        // Categories is a member array whose elements don't move.
        category.Model->BeforeCheck = [this, &category] { RemoveResultRow(category); };
        PageControl->addTab(page, page->TabCaption());
    }
    // The casts rely on NewSearchPage making a ZSearchTotalPage for stTotal and a
    // ZSearchKeywordPage for stKeywords.
    FTotal = static_cast<ZSearchTotalPage *>(Category(stTotal).Page);
    FKeywords = static_cast<ZSearchKeywordPage *>(Category(stKeywords).Page);
    Cb_Total = FTotal->ItemCombo;
    Cb_TotalOperator = FTotal->OperatorCombo;
    connect(FTotal, &ZSearchTotalPage::CategoryRequested, this, &TDlgBildRecherche::ShowPage);
}

// A dialog can get several show events. A filled Cb_Total marks the setup as done, so a later one
// doesn't hide tabs already in use.
void TDlgBildRecherche::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    if (Cb_Total->count() > 0)
        return;
    // Starts at 1 to leave the total page visible. A category gets its tab back when it is added
    // to the total list.
    for (int i = 1; i < kSearchCategoryCount; ++i)
        PageControl->setTabVisible(PageControl->indexOf(Categories[static_cast<size_t>(i)].Sheet), false);
    FTotal->Fill();
    // Pages without an operator have no combo box here.
    for (ZSearchCategory &category : Categories)
        if (category.OperatorCombo)
            category.OperatorCombo->setCurrentIndex(0);
}

// accept() and reject() both end in done(), so saving here covers each way of ending the dialog.
void TDlgBildRecherche::done(int result)
{
    SaveState();
    TDlgOrvena::done(result);
}

void TDlgBildRecherche::SaveState()
{
    // Saves once at most. Without Config neither the keyword history nor the window position is
    // kept.
    if (FStateSaved || !Config)
        return;
    FStateSaved = true;
    FKeywords->SaveHistory();
    Config->SaveFormPosition(this);
}

// ---- the category table ----

ZSearchCategory &TDlgBildRecherche::Category(uint8_t searchType)
{
    for (ZSearchCategory &category : Categories)
        if (category.SearchType == searchType)
            return category;
    // There is no entry to return a reference to, so this call has to leave by an exception. It is
    // for a type missing from the table, which is a programming error.
    ShowInternalError("556C7D4674024EBBBB21C0278D4D0E05");
}

// Gives nullptr for a widget that is no category page; the callers take that as nothing to do.
ZSearchCategory *TDlgBildRecherche::CategoryOfSheet(const QWidget *sheet)
{
    for (ZSearchCategory &category : Categories)
        if (category.Sheet == sheet)
            return &category;
    return nullptr;
}

QWidget *TDlgBildRecherche::ActivePage() const
{
    // While a saved search is loaded, the editing actions work on the sheet being loaded, without
    // it having to be the tab shown.
    return FLoading && FLoadingSheet ? FLoadingSheet : PageControl->currentWidget();
}

void TDlgBildRecherche::ShowPage(uint8_t searchType)
{
    PageControl->setCurrentWidget(Category(searchType).Sheet);
}

// Works for each category, not just the total. The row belongs to the model, so the pointer must
// not be used after the result row is removed.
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

void TDlgBildRecherche::ResetTabCaption(ZSearchCategory &category)
{
    // The total tab keeps its text. The index is looked up each time, as UpdateTabOrder moves the
    // tabs.
    const int index = PageControl->indexOf(category.Sheet);
    if (index >= 0 && category.SearchType != stTotal)
        PageControl->setTabText(index, category.Page->TabCaption());
}

// Called before a list is edited: the result row belongs to the criteria as they were, and so does
// a caption set for it.
void TDlgBildRecherche::RemoveResultRow(ZSearchCategory &category)
{
    category.Page->RemoveResultRow();
    ResetTabCaption(category);
}

void TDlgBildRecherche::UpdateSaveAction()
{
    // Result rows don't count as content: a list holding nothing but a result row leaves saving
    // disabled, while one category row is enough to enable it.
    bool rows = false;
    for (const auto &row : Category(stTotal).Model->Rows())
        rows = rows || !row->Result;
    Action_SaveInquiry->setEnabled(rows && HasRight(QString::fromLatin1(bildrecherche::kInquiryType), bildrecherche::kRightCreate));
}

// Makes the tabs follow the total list. Moving a tab in the bar moves its page along, and hidden
// tabs count in the indexes too.
void TDlgBildRecherche::UpdateTabOrder()
{
    QTabBar *tabs = PageControl->tabBar();
    for (const auto &row : Category(stTotal).Model->Rows()) {
        if (row->Result)
            continue;
        const int from = PageControl->indexOf(Category(row->SearchType).Sheet);
        // Order is used directly as the tab index and capped at the last tab: with five tabs, an
        // Order of 7 gives index 4.
        const int to = std::min(row->Order, PageControl->count() - 1);
        if (from >= 0 && from != to)
            tabs->moveTab(from, to);
    }
    // A moved tab keeps the place it had while hidden, over the first one, until the bar lays its
    // tabs out anew, which a font change makes it do.
    QEvent relayout(QEvent::FontChange);
    // sendEvent delivers at once and doesn't take ownership, which is why the event can live on
    // the stack.
    QCoreApplication::sendEvent(tabs, &relayout);
}

void TDlgBildRecherche::Action_AddTotalExecute()
{
    bildrecherche::ZHourglass hourglass;
    // Null means no category was added; tabs and save action then stay as they are.
    ZSearchRow *added = FTotal->AppendCategory();
    if (!added)
        return;
    FTotal->FocusRow(added, !FLoading);
    ZSearchCategory &category = Category(added->SearchType);
    // The page is filled only now that its category is wanted, and before its tab appears.
    category.Page->Fill();
    PageControl->setTabVisible(PageControl->indexOf(category.Sheet), true);
    // Has to follow the append, because it reads the order from the rows of the total list.
    UpdateTabOrder();
    UpdateSaveAction();
}

void TDlgBildRecherche::Action_AddExecute()
{
    ZSearchCategory *category = CategoryOfSheet(ActivePage());
    // Pages that take no criteria fail this cast, and the action does nothing on them.
    auto *page = category ? dynamic_cast<ZSearchCriterionPage *>(category->Page) : nullptr;
    if (!page)
        return;
    auto row = std::make_unique<ZSearchRow>();
    row->SearchType = category->SearchType;
    // A loaded criterion brings its values along. They have to be in the row before TakeCriterion,
    // which is told by FLoading that a search is being loaded.
    if (FLoading) {
        row->Value1 = FLoadingValue1;
        row->Value2 = FLoadingValue2;
    }
    const ZDataRecord *record = nullptr;
    if (!page->TakeCriterion(*row, record, FLoading))
        return;
    // Comes only after the criterion was taken, so a cancelled entry leaves the result standing,
    // and before the new row is numbered and appended, so that it doesn't end up behind the result
    // row.
    RemoveResultRow(*category);
    row->Order = page->NextOrder();
    row->Caption = page->CriterionCaption(*row, record);
    // AppendCriterion takes over the row and returns it for the focus; until then a refused row is
    // freed on return.
    page->FocusRow(page->AppendCriterion(std::move(row)), !FLoading);
}

void TDlgBildRecherche::AddKeywordToHistory(const QString &text)
{
    FKeywords->AddToHistory(text);
}

void TDlgBildRecherche::Action_RemoveExecute()
{
    ZSearchCategory *category = CategoryOfSheet(ActivePage());
    // Removing a row of the total list must also empty and hide the category's page, which
    // Action_RemoveTotalExecute does.
    if (!category || category->SearchType == stTotal)
        return;
    RemoveResultRow(*category);
    category->Page->RemoveFocusedRow(!FLoading);
}

void TDlgBildRecherche::Action_RemoveTotalExecute()
{
    ZSearchCategory &total = Category(stTotal);
    // Goes first, so that the focused row read next can't be the result row.
    RemoveResultRow(total);
    ZSearchRow *focused = FTotal->FocusedRow();
    if (!focused)
        return;
    // The search type has to be read while the focused row still exists; it is removed further
    // down.
    ZSearchCategory &category = Category(focused->SearchType);
    PageControl->setTabVisible(PageControl->indexOf(category.Sheet), false);
    ResetTabCaption(category);
    // The criteria go with the category, so adding it again starts with an empty page.
    category.Model->Clear();
    FTotal->RemoveFocusedRow(!FLoading);
    UpdateTabOrder();
    UpdateSaveAction();
}

// Works on the tab shown, not on ActivePage. Categories marked Unite are left alone.
void TDlgBildRecherche::MoveRow(bool up)
{
    ZSearchCategory *category = CategoryOfSheet(PageControl->currentWidget());
    if (!category || category->Unite)
        return;
    RemoveResultRow(*category);
    // Only a move that took place in the total list changes the order of the tabs; in a criterion
    // list it concerns just that page.
    if (category->Page->MoveFocusedRow(up, !FLoading) && category->SearchType == stTotal)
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
    if (!category || category->Unite)
        return;
    // A changed operator gives a different result, so the old one goes first.
    RemoveResultRow(*category);
    category->Page->ChangeFocusedOperator();
}

void TDlgBildRecherche::SetAllChecked(bool checked)
{
    if (ZSearchCategory *category = CategoryOfSheet(PageControl->currentWidget()))
        category->Page->SetAllChecked(checked);
}

void TDlgBildRecherche::Action_CheckAllExecute()
{
    SetAllChecked(true);
}

void TDlgBildRecherche::Action_UnCheckAllExecute()
{
    SetAllChecked(false);
}

// Empties all lists, the total included, and hides the category tabs. The pages themselves stay
// and are used again.
void TDlgBildRecherche::ClearSearch()
{
    for (ZSearchCategory &category : Categories) {
        category.Model->Clear();
        if (category.SearchType != stTotal) {
            PageControl->setTabVisible(PageControl->indexOf(category.Sheet), false);
            ResetTabCaption(category);
        }
    }
    // Hiding the current tab makes the tab widget choose another one, so the total page is
    // selected explicitly.
    PageControl->setCurrentWidget(Category(stTotal).Sheet);
}

void TDlgBildRecherche::Action_NewInquiryExecute()
{
    ClearSearch();
    // Leaves no saved search selected, while the list of them stays available for loading.
    Combo_Inquiries->setCurrentIndex(-1);
}

void ShowSearchDialog()
{
    QPointer<TDlgBildRecherche> dialog = TDlgOrvena::create<TDlgBildRecherche>(QApplication::activeWindow());
    // Fills the list of saved searches before the dialog appears.
    dialog->LoadInquiryList();
    dialog->exec();
    // If the parent window took the dialog down during exec(), the QPointer is null and nothing is
    // deleted twice.
    delete dialog;
}
