// Saved searches: the list of inquiries, saving the dialog's lists as summary and detail rows in
// one transaction, loading them back by replaying the add and check actions, deleting.
#include "search/BildRecherche.h"

#include "DlgSindSieSicher.h"
#include "framework/Eigenschaften.h"
#include "GloVar.h"
#include "Language.h"
#include "ObjectTypes.h"
#include "OrvenaLists.h"
#include "Prompter.h"
#include "search/BildRecherchePages.h"
#include "search/SearchListModel.h"
#include "database/DataBase.h"
#include "entities/Inquiry.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QComboBox>
#include <QTabWidget>

using columndata::tInquiries;
using columndata::tInquirydata;

namespace bildrecherche_inquiries {

constexpr int kSaveCaptionText = 787;
constexpr int kSavePromptText = 530;
// The most characters the name prompt is asked to take for a saved search.
constexpr int kNameLength = 50;

// The type held by the variant picks the setter, so callers cast search types and operators to int
// to reach the integer branch. Whatever is neither int nor bool is written as text, as the keys
// and both values are.
void SetField(ZDataRecord &record, uint32_t id, const QVariant &value)
{
    ZField *field = record.FieldByID(id);
    if (value.typeId() == QMetaType::Int)
        field->SetAsInteger(value.toInt());
    else if (value.typeId() == QMetaType::Bool)
        field->SetAsBoolean(value.toBool());
    else
        field->SetAsString(value.toString());
}

// The common start of summary and detail rows: a key of its own, the link to the inquiry, no
// summary, position 0. Nothing is stored yet: the caller overwrites what differs and inserts the
// row.
std::unique_ptr<ZDataRecord> NewDataRow(const QString &inquiry)
{
    std::unique_ptr<ZDataRecord> row = DataBase->GetTable(tInquirydata)->CreateRecord();
    row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    SetField(*row, ZInquiryData::FieldInquiry, inquiry);
    SetField(*row, ZInquiryData::FieldIsSummery, false);
    SetField(*row, ZInquiryData::FieldSortPos, 0);
    return row;
}

} // namespace bildrecherche_inquiries

// The combo is emptied before the database is checked, so without a connection it stays empty
// instead of showing old entries.
void TDlgBildRecherche::LoadInquiryList()
{
    ClearComboRecords(Combo_Inquiries);
    if (!DataBase || !DataBase->Backend())
        return;
    // The records are collected first because the sorting is done here, by the user's locale and
    // regardless of letter case. Captions that compare equal keep the order in which they were
    // read.
    std::vector<std::unique_ptr<ZDataRecord>> inquiries;
    const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tInquiries)->SelectAll(false);
    while (rows->Next())
        inquiries.emplace_back(rows->Current());
    std::stable_sort(inquiries.begin(), inquiries.end(), [](const auto &a, const auto &b) {
        return QString::localeAwareCompare(a->FieldByID(FieldIdCaption)->AsString().toLower(),
                                           b->FieldByID(FieldIdCaption)->AsString().toLower()) < 0;
    });
    for (auto &inquiry : inquiries)
        Combo_Inquiries->AddRecord(std::make_unique<ZRecordItem>(std::move(inquiry)));
    Combo_Inquiries->setCurrentIndex(-1);
}

// The operator stored with a row is its link to the row after it; loading has to shift it by one
// row again.
void TDlgBildRecherche::SaveInquiryRow(const QString &inquiry, uint8_t searchType, const ZSearchRow &row)
{
    std::unique_ptr<ZDataRecord> detail = bildrecherche_inquiries::NewDataRow(inquiry);
    bildrecherche_inquiries::SetField(*detail, ZInquiryData::FieldSearchType, static_cast<int>(searchType));
    bildrecherche_inquiries::SetField(*detail, ZInquiryData::FieldObjekt, row.Key);
    bildrecherche_inquiries::SetField(*detail, ZInquiryData::FieldValue1, row.Value1);
    bildrecherche_inquiries::SetField(*detail, ZInquiryData::FieldValue2, row.Value2);
    bildrecherche_inquiries::SetField(*detail, ZInquiryData::FieldLogicOperator, static_cast<int>(row.Operator));
    // A row with a plain check box is found again by its key alone, so its position stays at the 0
    // set by NewDataRow. Other rows need their order, since their operators link neighbours.
    if (!row.HasPlainCheckBox())
        bildrecherche_inquiries::SetField(*detail, ZInquiryData::FieldSortPos, row.Order);
    detail->InsertRecord();
}

void TDlgBildRecherche::Action_SaveInquiryExecute()
{
    ZSearchCategory &total = Category(stTotal);
    std::vector<const ZSearchRow *> categories;
    // The result row is computed, not entered, and is left out. Without a category row there is
    // nothing to save.
    for (const auto &row : total.Model->Rows())
        if (!row->Result)
            categories.push_back(row.get());
    if (categories.empty() || !DataBase)
        return;
    ZTextRequest request;
    request.Caption = GetLangText(bildrecherche_inquiries::kSaveCaptionText);
    request.Prompt = GetLangText(bildrecherche_inquiries::kSavePromptText);
    request.MaxLength = bildrecherche_inquiries::kNameLength;
    QString name;
    // Cancelling leaves before anything is created. A name of blanks only is trimmed to nothing
    // and asked for again.
    do {
        if (!Prompter().askText(request, name))
            return;
        name = name.trimmed();
    } while (name.isEmpty());

    std::unique_ptr<ZDataRecord> inquiry = DataBase->GetTable(tInquiries)->CreateRecord();
    const QString key = NewRecordKey();
    inquiry->FieldByID(FieldIdUkey)->SetAsString(key);
    inquiry->FieldByID(FieldIdCaption)->SetAsString(name);
    // Half a search saved would load as another search than the one the user saw.
    DataBase->BeginTransaction();
    try {
        inquiry->InsertRecord();
        for (const ZSearchRow *row : categories) {
            std::unique_ptr<ZDataRecord> summary = bildrecherche_inquiries::NewDataRow(key);
            bildrecherche_inquiries::SetField(*summary, ZInquiryData::FieldSortPos, row->Order);
            bildrecherche_inquiries::SetField(*summary, ZInquiryData::FieldIsSummery, true);
            bildrecherche_inquiries::SetField(*summary, ZInquiryData::FieldSearchType, static_cast<int>(row->SearchType));
            bildrecherche_inquiries::SetField(*summary, ZInquiryData::FieldLogicOperator, static_cast<int>(row->Operator));
            summary->InsertRecord();
        }
        // Only categories listed in the total list are saved; rows on other sheets are not. Each
        // page decides which of its rows count.
        for (const ZSearchRow *totalRow : categories)
            for (const ZSearchRow *row : Category(totalRow->SearchType).Page->SavedRows())
                SaveInquiryRow(key, totalRow->SearchType, *row);
        DataBase->CommitTransaction();
    } catch (...) {
        // After the rollback the error goes on to the caller, so the combo below gets an entry
        // only for a committed search.
        DataBase->RollbackTransaction();
        throw;
    }
    Combo_Inquiries->AddRecord(std::make_unique<ZRecordItem>(std::move(inquiry)));
}

// The combo's index is the operator's value less one, so its entries must keep the order of those
// values. Any other operator, or a page without an operator combo, changes nothing.
void TDlgBildRecherche::SelectOperator(QComboBox *combo, uint8_t logicOperator)
{
    if (combo && (logicOperator == loAnd || logicOperator == loOr))
        combo->setCurrentIndex(logicOperator - 1);
}

void TDlgBildRecherche::Action_LoadInquiryExecute()
{
    const int index = Combo_Inquiries->currentIndex();
    ZKeyedItem *selected = GetComboRecord(Combo_Inquiries);
    if (!selected || !DataBase)
        return;
    // The key is copied before the lists are cleared. The clearing comes before the existence
    // check, so the dialog is also empty when the inquiry turns out to be gone.
    const QString inquiry = selected->ItemKey();
    ClearSearch();
    if (DataBase->CountWhere(tInquiries, QStringLiteral("ukey = ?"), {inquiry}) == 0) {
        // Deleted by someone else meanwhile.
        Combo_Inquiries->removeItem(index);
        Combo_Inquiries->setCurrentIndex(-1);
        return;
    }
    // Ends the loading state on every way out, exceptions included; otherwise the dialog would
    // stay without repainting.
    struct ZLoading
    {
        TDlgBildRecherche *Dialog;
        bool &Flag;
        ~ZLoading()
        {
            Flag = false;
            Dialog->setUpdatesEnabled(true);
        }
    } loading{this, FLoading};
    setUpdatesEnabled(false);
    FLoading = true;
    ZTable *data = DataBase->GetTable(tInquirydata);
    const std::unique_ptr<ZResultSet> summaries =
        data->SelectWhere(QStringLiteral("inquiry = ? and issummery = '1' order by sortpos"), true, {inquiry});
    bool first = true;
    uint8_t previousOperator = loNone;
    while (summaries->Next()) {
        const ZDataRecord &summary = *summaries->Current();
        const auto searchType = static_cast<uint8_t>(summary.FieldByID(ZInquiryData::FieldSearchType)->AsInteger());
        const int item = Cb_Total->findData(static_cast<int>(searchType));
        // A category that the combo does not offer, the total list itself and numbers outside the
        // category table are skipped with their details. The previous operator is left alone, so
        // the next category is linked by that of the last one added.
        if (item < 0 || searchType == stTotal || searchType >= kSearchCategoryCount)
            continue;
        Cb_Total->setCurrentIndex(item);
        // The operator combo links the last row to the one being added, so it is set to the
        // operator of the category before. The first row has none before it.
        if (!first)
            SelectOperator(Cb_TotalOperator, previousOperator);
        first = false;
        previousOperator = static_cast<uint8_t>(summary.FieldByID(ZInquiryData::FieldLogicOperator)->AsInteger());
        Action_AddTotalExecute();
        ZSearchCategory &category = Category(searchType);
        const std::unique_ptr<ZResultSet> details = data->SelectWhere(
            QStringLiteral("inquiry = ? and issummery = '0' and searchtype = ? order by sortpos"), true, {inquiry, static_cast<int>(searchType)});
        // The operator of the row added last, one step behind the row being read. With A "ODER", B
        // "UND" and C saved, A is added first, B with the combo at "ODER", C with it at "UND",
        // which restores both links.
        uint8_t remembered = loNone;
        while (details->Next()) {
            const ZDataRecord &detail = *details->Current();
            const QString objekt = detail.FieldByID(ZInquiryData::FieldObjekt)->AsString();
            // Both values must be set before the row is added, as a criterion takes the saved
            // values while a search loads.
            FLoadingValue1 = detail.FieldByID(ZInquiryData::FieldValue1)->AsString();
            FLoadingValue2 = detail.FieldByID(ZInquiryData::FieldValue2)->AsString();
            const auto logicOperator = static_cast<uint8_t>(detail.FieldByID(ZInquiryData::FieldLogicOperator)->AsInteger());
            category.Page->TakeSavedRow(objekt);
            // On a check list the row is already checked by its key; there is nothing to append or
            // link.
            if (category.Unite)
                continue;
            // The category being loaded need not be the page shown, so the add action is told its
            // sheet.
            FLoadingSheet = category.Sheet;
            SelectOperator(category.OperatorCombo, remembered);
            Action_AddExecute();
            remembered = logicOperator;
        }
        FLoadingSheet = nullptr;
    }
    PageControl->setCurrentWidget(Category(stTotal).Sheet);
}

void TDlgBildRecherche::Action_DeleteInquiryExecute()
{
    const int index = Combo_Inquiries->currentIndex();
    // The deletion runs through the record, so an entry that carries none is left alone.
    auto *item = dynamic_cast<ZRecordItem *>(GetComboRecord(Combo_Inquiries));
    if (!item || !DataBase)
        return;
    if (!ConfirmAction(QStringLiteral("DELETE_INQUIRY")))
        return;
    item->Record()->DeleteRecord();
    // Removed only after the deletion went through: if that throws, the entry stays in the list.
    Combo_Inquiries->removeItem(index);
    Combo_Inquiries->setCurrentIndex(-1);
}
