// The search dialog's evaluation: a category's rows into key sets and a result row, the total
// list over the categories, and the result handed to the browser in batches.
#include "search/BildRecherche.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaListView.h"
#include "PrgConfig.h"
#include "search/BildRecherchePages.h"
#include "search/SearchListModel.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/FilmCache.h"
#include "records/TableNumbers.h"

#include <QApplication>
#include <QSet>
#include <QTabWidget>

#include <algorithm>

namespace bildrecherche_evaluation {

constexpr int kCategoryResultText = 781;
constexpr int kTotalResultText = 784;
constexpr int kNoCriterionText = 9001;
constexpr int kNoCategoryCriterionText = 9002;

ZSearchBrowser *InstalledBrowser = nullptr;

class ZWaitCursor
{
public:
    ZWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ZWaitCursor() { QApplication::restoreOverrideCursor(); }
    ZWaitCursor(const ZWaitCursor &) = delete;
    ZWaitCursor &operator=(const ZWaitCursor &) = delete;
};

std::unique_ptr<ZSearchRow> NewResultRow(ZKeySet keys, int captionText)
{
    auto row = std::make_unique<ZSearchRow>();
    row->Order = kResultRowOrder;
    row->Result = true;
    row->Caption = GetLangText(captionText);
    row->Keys = std::move(keys);
    return row;
}

} // namespace bildrecherche_evaluation

void SetSearchBrowser(ZSearchBrowser *browser)
{
    bildrecherche_evaluation::InstalledBrowser = browser;
}

ZSearchBrowser *SearchBrowser()
{
    return bildrecherche_evaluation::InstalledBrowser;
}

void TDlgBildRecherche::TestCategory(QWidget *sheet)
{
    TestCategories({sheet});
}

void TDlgBildRecherche::TestCategories(const std::vector<QWidget *> &sheets)
{
    std::vector<ZSearchCategory *> categories;
    for (QWidget *sheet : sheets) {
        ZSearchCategory *category = CategoryOfSheet(sheet);
        if (!category || category->SearchType == stTotal)
            ShowInternalError("EF019D2235F647F690ED585488BF706C");
        if (!category->Model->Rows().empty())
            categories.push_back(category);
    }
    if (categories.empty())
        return;
    bildrecherche_evaluation::ZWaitCursor wait;
    struct ZRefresh
    {
        std::vector<ZSearchListModel *> Models;
        ~ZRefresh()
        {
            for (ZSearchListModel *model : Models) {
                model->AllChanged();
                model->Sort();
            }
        }
    } refresh;
    std::vector<ZCategoryRows> lists;
    for (ZSearchCategory *category : categories) {
        RemoveResultRow(*category);
        refresh.Models.push_back(category->Model);
        lists.push_back({category->SearchType, &category->Model->Rows()});
    }
    EvaluateCategoriesRows(lists, AskParameters);
    for (ZSearchCategory *category : categories) {
        ZKeySet keys = CombineRowSets(category->Model->Rows(), category->Unite);
        const size_t count = keys.size();
        category->Model->Append(bildrecherche_evaluation::NewResultRow(std::move(keys), bildrecherche_evaluation::kCategoryResultText));
        const int index = PageControl->indexOf(category->Sheet);
        PageControl->setTabText(index, PageControl->tabText(index) + QStringLiteral(" (%1)").arg(count));
    }
}

ZKeySet TDlgBildRecherche::CombineCriteria(QWidget *sheet, bool runTests)
{
    ZSearchCategory *category = CategoryOfSheet(sheet);
    if (!category)
        ShowInternalError("AC3C9647496248808F1E2236F673FFD9");
    if (runTests && category->SearchType != stTotal) {
        const ZSearchRow *result = ResultRow(category->SearchType);
        if (!result) {
            TestCategory(sheet);
            result = ResultRow(category->SearchType);
        }
        return result && result->Keys ? *result->Keys : ZKeySet();
    }
    if (category->SearchType == stTotal) {
        // The categories without a result row are evaluated together, so that those reading
        // the pictures' own columns share one pass over the pictures.
        std::vector<QWidget *> untested;
        for (const auto &row : category->Model->Rows()) {
            QWidget *sheet = row->Result ? nullptr : Category(row->SearchType).Sheet;
            if (sheet && !ResultRow(row->SearchType) && std::find(untested.begin(), untested.end(), sheet) == untested.end())
                untested.push_back(sheet);
        }
        TestCategories(untested);
        for (auto &row : category->Model->Rows())
            if (!row->Result)
                row->Keys = CombineCriteria(Category(row->SearchType).Sheet, true);
    }
    return CombineRowSets(category->Model->Rows(), category->Unite);
}

bool TDlgBildRecherche::HasAnyCriterion()
{
    const ZSearchRows &total = Category(stTotal).Model->Rows();
    return std::any_of(total.begin(), total.end(), [this](const auto &row) {
        return !row->Result && HasCriterion(Category(row->SearchType).Model->Rows());
    });
}

void TDlgBildRecherche::Action_TestExecute()
{
    QWidget *sheet = PageControl->currentWidget();
    const ZSearchCategory *category = CategoryOfSheet(sheet);
    // An evaluation without a criterion would end silently: the user is told what is missing.
    if (category && category->SearchType != stTotal && !HasCriterion(category->Model->Rows())) {
        ShowInfoMessage(FormatLangText(bildrecherche_evaluation::kNoCategoryCriterionText, {GetLangText(category->Page->TabText())}));
        return;
    }
    TestCategory(sheet);
}

void TDlgBildRecherche::Action_TestTotalExecute()
{
    ZSearchCategory &total = Category(stTotal);
    PageControl->setCurrentWidget(total.Sheet);
    QCoreApplication::processEvents();
    if (!HasAnyCriterion()) {
        ShowInfoMessage(GetLangText(bildrecherche_evaluation::kNoCriterionText));
        return;
    }
    bildrecherche_evaluation::ZWaitCursor wait;
    RemoveResultRow(total);
    struct ZRefresh
    {
        ZSearchListModel *Model;
        ~ZRefresh()
        {
            Model->AllChanged();
            Model->Sort();
        }
    } refresh{total.Model};
    ZKeySet keys = CombineCriteria(total.Sheet, true);
    total.Model->Append(bildrecherche_evaluation::NewResultRow(std::move(keys), bildrecherche_evaluation::kTotalResultText));
}

void TDlgBildRecherche::Action_ToBrowserExecute()
{
    ZSearchBrowser *browser = SearchBrowser();
    if (!browser || !DataBase)
        return;
    if (!HasAnyCriterion()) {
        ShowInfoMessage(GetLangText(bildrecherche_evaluation::kNoCriterionText));
        return;
    }
    bildrecherche_evaluation::ZWaitCursor wait;
    browser->BeginFill();
    int found = 0;
    // The browser sorts and shows its pictures by their films, and the film cache starts empty:
    // the listed pictures' films are read together before the fill ends, not one by one.
    QSet<QString> films;
    struct ZEnd
    {
        ZSearchBrowser *Browser;
        int &Found;
        QSet<QString> &Films;
        ~ZEnd()
        {
            // The end runs also while a failed select unwinds; then the films are read one by one.
            try {
                if (DataBase->Backend())
                    CacheFilms(Films);
            } catch (const std::exception &) {
            }
            Browser->EndFill(Found);
        }
    } end{browser, found, films};
    // No row limit: the database spends it on the next picture select, which would be a user
    // query's of the evaluation and cut its keys short; the batches stay far below any browser
    // maximum, and a full browser ends the hand-over.
    DataBase->SetRowLimit(0);
    DataBase->ClearFilmCache();
    Action_TestTotalExecute();
    const ZSearchRow *result = ResultRow(stTotal);
    if (!result || !result->Keys)
        return;
    const ZKeySet keys = *result->Keys;
    found = static_cast<int>(keys.size());
    const int maximum = Config ? Config->GetMaxPictures() : 0;
    ZTable *pictures = DataBase->GetTable(columndata::tBilder);
    // Every full batch is the same select with other keys: prepared once, its list of fifty
    // keys costs the engine more than reading the fifty pictures.
    const ZPreparedSelectsHold prepared(DataBase->Backend());
    for (const ZStatement &batch : PictureBatches(keys)) {
        // A full browser takes no more: the rest is neither read nor listed.
        if (maximum > 0 && browser->PictureCount() >= maximum)
            return;
        const std::unique_ptr<ZResultSet> rows = pictures->SelectWhere(batch.Text, false, batch.Values);
        bool full = false;
        while (rows->Next()) {
            std::unique_ptr<ZDataRecord> record(rows->Current());
            if (full)
                continue;
            std::unique_ptr<ZBild> picture(dynamic_cast<ZBild *>(record.get()));
            if (!picture)
                continue;
            record.release();
            const QString film = picture->FieldByID(ZBild::FieldFilm)->AsString();
            full = !browser->AppendPicture(std::move(picture));
            if (!full && IsRecordKey(film))
                films.insert(film);
        }
        if (full)
            return;
    }
}
