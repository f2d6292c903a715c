#pragma once
// The picture search (TDlgBildRecherche): criteria of nineteen categories on pages of their
// own, joined by "UND" and "ODER", combined on the total page, evaluated into picture keys and
// handed to the browser; searches saved under a name and loaded again.
#include "OrvenaBaseDialog.h"
#include "search/SearchEvaluation.h"
#include "search/SearchRows.h"

#include <QString>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QTabWidget;
class QWidget;
class TOrvenaListView;
class TRecordComboBox;
class ZBild;
class ZSearchKeywordPage;
class ZSearchListModel;
class ZSearchPage;
class ZSearchTotalPage;

// Where the search lists its result: the main window's browser.
class ZSearchBrowser
{
public:
    virtual ~ZSearchBrowser() = default;
    // Empties the browser and begins a bulk update.
    virtual void BeginFill() = 0;
    // False once the browser is full: the picture was not taken.
    virtual bool AppendPicture(std::unique_ptr<ZBild> picture) = 0;
    virtual int PictureCount() const = 0;
    // Ends the bulk update; found is the number of pictures the search found.
    virtual void EndFill(int found) = 0;
};
// Not owned; nullptr removes it.
void SetSearchBrowser(ZSearchBrowser *browser);
ZSearchBrowser *SearchBrowser();

// Shows the search modally and frees it.
void ShowSearchDialog();

// An entry of the category table: the category's page and, for the lookups, its parts.
struct ZSearchCategory
{
    uint8_t SearchType = stTotal;
    ZSearchPage *Page = nullptr;
    QWidget *Sheet = nullptr;
    TOrvenaListView *List = nullptr;
    ZSearchListModel *Model = nullptr;
    bool Unite = false;
    QComboBox *ItemCombo = nullptr;
    QComboBox *OperatorCombo = nullptr;
};

class TDlgBildRecherche : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgBildRecherche(QWidget *parent = nullptr);
    ~TDlgBildRecherche() override;

    void LoadInquiryList();

    // Lookups in the category table.
    ZSearchCategory &Category(uint8_t searchType);
    ZSearchCategory *CategoryOfSheet(const QWidget *sheet);

    // The editing actions.
    void Action_NewInquiryExecute();
    void Action_AddTotalExecute();
    void Action_RemoveTotalExecute();
    void Action_AddExecute();
    void Action_RemoveExecute();
    void Action_UpExecute();
    void Action_DownExecute();
    void Action_ChangeOperatorExecute();
    void Action_CheckAllExecute();
    void Action_UnCheckAllExecute();
    // The evaluation.
    void Action_TestExecute();
    void Action_TestTotalExecute();
    void Action_ToBrowserExecute();
    void TestCategory(QWidget *sheet);
    // Whether a category of the total list holds a criterion to evaluate.
    bool HasAnyCriterion();
    // Evaluates the categories together and appends each one's result row.
    void TestCategories(const std::vector<QWidget *> &sheets);
    ZKeySet CombineCriteria(QWidget *sheet, bool runTests);
    // Saved searches.
    void Action_SaveInquiryExecute();
    void Action_LoadInquiryExecute();
    void Action_DeleteInquiryExecute();

    void AddKeywordToHistory(const QString &text);
    void ClearSearch();
    // The total list's result row; nullptr when there is none.
    const ZSearchRow *ResultRow(uint8_t searchType) const;
    // The page whose list the editing actions work on.
    QWidget *ActivePage() const;
    void ShowPage(uint8_t searchType);

    // Asks a user query's placeholders; tests replace it.
    ZSqlParameterAsker AskParameters;

    std::array<ZSearchCategory, kSearchCategoryCount> Categories;
    QTabWidget *PageControl = nullptr;
    TRecordComboBox *Combo_Inquiries = nullptr;
    QComboBox *Cb_Total = nullptr;
    QComboBox *Cb_TotalOperator = nullptr;
    QAction *Action_NewInquiry = nullptr;
    QAction *Action_LoadInquiry = nullptr;
    QAction *Action_SaveInquiry = nullptr;
    QAction *Action_DeleteInquiry = nullptr;
    QAction *Action_TestTotal = nullptr;
    QAction *Action_ToBrowser = nullptr;
    QAction *Action_Close = nullptr;
    QAction *Action_AddTotal = nullptr;
    QAction *Action_RemoveTotal = nullptr;
    QAction *Action_Add = nullptr;
    QAction *Action_Remove = nullptr;
    QAction *Action_Up = nullptr;
    QAction *Action_Down = nullptr;
    QAction *Action_ChangeOperator = nullptr;
    QAction *Action_Test = nullptr;
    QAction *Action_CheckAll = nullptr;
    QAction *Action_UnCheckAll = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void BuildCategories();
    void RemoveResultRow(ZSearchCategory &category);
    void UpdateTabOrder();
    void UpdateSaveAction();
    void ResetTabCaption(ZSearchCategory &category);
    void MoveRow(bool up);
    void SetAllChecked(bool checked);
    void SaveState();
    void SaveInquiryRow(const QString &inquiry, uint8_t searchType, const ZSearchRow &row);
    void SelectOperator(QComboBox *combo, uint8_t logicOperator);

    ZSearchTotalPage *FTotal = nullptr;
    ZSearchKeywordPage *FKeywords = nullptr;
    bool FLoading = false;
    QWidget *FLoadingSheet = nullptr;
    QString FLoadingValue1;
    QString FLoadingValue2;
    bool FStateSaved = false;
};
