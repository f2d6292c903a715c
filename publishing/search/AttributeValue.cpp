/*
 * Asks for the value, or the range between two values, that a search criterion compares an
 * attribute with. The constructor builds a page for each kind of input and shows the one that fits
 * the attribute's data type. OK runs Action_OkayExecute, which reads the fields of that type into
 * FValue1 and FValue2 and then accepts, or returns early and leaves the dialog open.
 * AskAttributeValue wraps this in a modal call and copies the two strings out only after OK, so
 * cancelling leaves the caller's variables untouched.
 */
#include "search/AttributeValue.h"

#include "attributes/AttributeValues.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaEdit.h"
#include "database/DataBase.h"
#include "entities/Attribute.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace attributevalue {

// Shown when the required first value of a text or a date is missing.
constexpr int kValueMissingText = 195;
// Takes the lower and the upper limit as its two arguments.
constexpr int kRangeErrorText = 288;
// Takes the rejected input as its argument.
constexpr int kDateErrorText = 121;

// The order of the calls matters: each page's index in the stack follows from it, and the
// constructor later works out the page to show from the data type.
QWidget *NewPage(QStackedWidget *pages, const char *name)
{
    auto *page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    pages->addWidget(page);
    return page;
}

} // namespace attributevalue

// Just the key, the data type and the unit are kept. Mask, decimals and range are used up while
// the pages are built, so the record need not outlive the constructor.
TDlgAttributeValue::TDlgAttributeValue(const ZDataRecord &attribute, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgAttributeValue"), parent), FAttributeKey(attribute.Ukey())
{
    using namespace attributevalue;
    setWindowTitle(QStringLiteral("Wert eingeben"));
    const ZAttrDefinition definition = ZAttrDefinition::FromRecord(attribute);
    FDataType = definition.DataType;
    FUnit = definition.Einheit;
    // Both the main Return key and the keypad's Enter confirm.
    Action_Okay = NewFormAction(this, "Action_Okay", QStringLiteral("OK"), QString(),
                                {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this] { Action_OkayExecute(); });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), QString(), {QKeySequence(Qt::Key_Escape)},
                                  [this] { reject(); });
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({Action_Okay, Action_Cancel});
    layout->addWidget(bar);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);

    QWidget *text = NewPage(PageControl, "Sheet_atString_");
    auto *textForm = new QFormLayout(text);
    Combo_atString_v1 = new QComboBox(text);
    Combo_atString_v1->setObjectName(QStringLiteral("Combo_atString_v1"));
    Combo_atString_v2 = new QComboBox(text);
    Combo_atString_v2->setObjectName(QStringLiteral("Combo_atString_v2"));
    for (QComboBox *combo : {Combo_atString_v1, Combo_atString_v2}) {
        // Editable, so that a value not yet in the database can be typed. Both lists stay empty
        // until the load button is clicked.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::InsertAlphabetically);
    }
    Btn_atString_Loaddata = new QPushButton(QStringLiteral("Werte aus der Datenbank laden"), text);
    Btn_atString_Loaddata->setObjectName(QStringLiteral("Btn_atString_Loaddata"));
    // Keeps the button from becoming the dialog's default one, so that Return stays with OK.
    Btn_atString_Loaddata->setAutoDefault(false);
    textForm->addRow(NewFormLabel(text, "Label_atString_v1", QStringLiteral("Wert von:")), Combo_atString_v1);
    textForm->addRow(NewFormLabel(text, "Label_atString_v2", QStringLiteral("Wert bis:")), Combo_atString_v2);
    textForm->addRow(Btn_atString_Loaddata);
    connect(Btn_atString_Loaddata, &QPushButton::clicked, this, &TDlgAttributeValue::Btn_atString_LoaddataClick);

    QWidget *mask = NewPage(PageControl, "Sheet_atMask_");
    auto *maskForm = new QFormLayout(mask);
    Edit_atMask_Mask = new QLineEdit(mask);
    Edit_atMask_Mask->setObjectName(QStringLiteral("Edit_atMask_Mask"));
    // The attribute's mask is translated into the form QLineEdit takes. The page is built for each
    // attribute, whatever its data type.
    Edit_atMask_Mask->setInputMask(TranslateEditMask(definition.DataMask).InputMask);
    maskForm->addRow(NewFormLabel(mask, "Label_atMask_Mask", QStringLiteral("Wert")), Edit_atMask_Mask);

    QWidget *yesNo = NewPage(PageControl, "Sheet_atBoolean_");
    auto *yesNoLayout = new QHBoxLayout(yesNo);
    Rb_atBoolean_Yes = new QRadioButton(QStringLiteral("Ja"), yesNo);
    Rb_atBoolean_Yes->setObjectName(QStringLiteral("Rb_atBoolean_Yes"));
    // One of the two is checked from the start, so this page can't be left without an answer.
    Rb_atBoolean_Yes->setChecked(true);
    Rb_atBoolean_No = new QRadioButton(QStringLiteral("Nein"), yesNo);
    Rb_atBoolean_No->setObjectName(QStringLiteral("Rb_atBoolean_No"));
    yesNoLayout->addWidget(Rb_atBoolean_Yes);
    yesNoLayout->addWidget(Rb_atBoolean_No);

    QWidget *selection = NewPage(PageControl, "Sheet_atSelection_");
    auto *selectionLayout = new QVBoxLayout(selection);
    List_atSelection = new QListWidget(selection);
    List_atSelection->setObjectName(QStringLiteral("List_atSelection"));
    selectionLayout->addWidget(List_atSelection);
    // Goes through the action, so a double click takes the same path and the same checks as OK.
    connect(List_atSelection, &QListWidget::itemDoubleClicked, this, [this] { Action_Okay->trigger(); });

    QWidget *number = NewPage(PageControl, "Sheet_atDigit_");
    auto *numberForm = new QFormLayout(number);
    Edit_atDigit_v1 = new TBDBFloatEdit(number);
    Edit_atDigit_v1->setObjectName(QStringLiteral("Edit_atDigit_v1"));
    Edit_atDigit_v2 = new TBDBFloatEdit(number);
    Edit_atDigit_v2->setObjectName(QStringLiteral("Edit_atDigit_v2"));
    // The upper end of the range may stay empty; the lower one isn't made nullable.
    Edit_atDigit_v2->SetNullable(true);
    // Builds one row of field and unit label. The unit label starts empty and gets its text in
    // showEvent. Capturing by reference works because the lambda is used only inside the
    // constructor.
    auto numberRow = [&](const char *labelName, const QString &label, TBDBFloatEdit *edit, const char *unitName) {
        auto *row = new QHBoxLayout;
        // A negative number of decimals counts as none: -1 becomes 0, while 2 stays 2.
        edit->SetDecimals(std::max(0, definition.Dezimals));
        if (definition.HasRange())
            edit->SetRange(definition.MinValue, definition.MaxValue);
        connect(edit, &TBDBRangeEdit::OnMinMaxError, this,
                [](TBDBEdit *, const QString &min, const QString &max) { ShowLangErrorFmt(kRangeErrorText, {min, max}); });
        row->addWidget(edit);
        row->addWidget(NewFormLabel(number, unitName, QString()));
        numberForm->addRow(NewFormLabel(number, labelName, label), row);
    };
    numberRow("Label_atDigit_v1", QStringLiteral("Wert von:"), Edit_atDigit_v1, "Label_atDigit_Unit_1");
    numberRow("Label_atDigit_v2", QStringLiteral("Wert bis:"), Edit_atDigit_v2, "Label_atDigit_Unit_2");
    // Starts as null rather than 0, so that an untouched field means an open range.
    Edit_atDigit_v2->SetValue(QVariant());

    QWidget *date = NewPage(PageControl, "Sheet_atDate_");
    auto *dateForm = new QFormLayout(date);
    Edit_atDate_v1 = new TBDBDateEdit(date);
    Edit_atDate_v1->setObjectName(QStringLiteral("Edit_atDate_v1"));
    Edit_atDate_v2 = new TBDBDateEdit(date);
    Edit_atDate_v2->setObjectName(QStringLiteral("Edit_atDate_v2"));
    for (TBDBDateEdit *edit : {Edit_atDate_v1, Edit_atDate_v2}) {
        // The first date may be empty here too, although it is required: Action_OkayExecute tests
        // for it and shows its own message.
        edit->SetNullable(true);
        connect(edit, &TBDBEdit::OnInputError, this,
                [](TBDBEdit *, const QString &value) { ShowLangErrorFmt(kDateErrorText, {value}); });
    }
    dateForm->addRow(NewFormLabel(date, "Label_atDate_v1", QStringLiteral("Datum von:")), Edit_atDate_v1);
    dateForm->addRow(NewFormLabel(date, "Label_atDate_v2", QStringLiteral("Datum bis:")), Edit_atDate_v2);

    // Only a selection attribute needs its list, so the query is spared for the other types.
    if (FDataType == atSelection && DataBase) {
        const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(columndata::tAttrvalues)
                                                     ->SelectWhere(QStringLiteral("attribute = ? order by caption"), true, {FAttributeKey});
        while (rows->Next()) {
            auto *item = new QListWidgetItem(rows->Current()->FieldByID(FieldIdCaption)->AsString(), List_atSelection);
            // The list shows the caption but the criterion needs the key, so the key travels with
            // the item and is read back on OK.
            item->setData(Qt::UserRole, rows->Current()->Ukey());
        }
        // Preselects the first entry. With an empty list nothing is current, and OK then does
        // nothing.
        if (List_atSelection->count() > 0)
            List_atSelection->setCurrentRow(0);
    }
    // The indexes follow the order in which the pages were added: text 0, mask 1, yes/no 2,
    // selection 3, number 4, date 5. The subtraction needs the type numbers from atMask to atDigit
    // to run in that same order, so that atMask as 2 gives page 1 and atDigit as 5 gives page 4. A
    // new page in between would shift them.
    const int page = FDataType == atString || FDataType == atExif ? 0
                     : FDataType >= atMask && FDataType <= atDigit ? FDataType - 1
                                                                     : 5;
    PageControl->setCurrentIndex(page);
    resize(340, FDataType == atSelection ? 210 : 160);
}

// The unit labels are found by object name, as the constructor keeps no pointer to them; renaming
// them there means renaming them here. They are set after the base class has handled the event, so
// that its handler can't replace the unit.
void TDlgAttributeValue::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    // The unit is the attribute's, not a text of the form.
    for (const char *name : {"Label_atDigit_Unit_1", "Label_atDigit_Unit_2"})
        if (auto *unit = findChild<QLabel *>(QString::fromLatin1(name)))
            unit->setText(FUnit);
    // The focus has to go to a field of the page shown, hence the choice by type.
    switch (FDataType) {
    case atMask: Edit_atMask_Mask->setFocus(); break;
    case atBoolean: Rb_atBoolean_Yes->setFocus(); break;
    case atSelection: List_atSelection->setFocus(); break;
    case atDigit: Edit_atDigit_v1->setFocus(); break;
    case atDate: Edit_atDate_v1->setFocus(); break;
    default: Combo_atString_v1->setFocus(); break;
    }
}

// Clearing comes first, so text already typed is lost and without a database both lists end up
// empty.
void TDlgAttributeValue::Btn_atString_LoaddataClick()
{
    Combo_atString_v1->clear();
    Combo_atString_v2->clear();
    if (!DataBase)
        return;
    QStringList values;
    // Distinct as the criterion compares: "Muller" and "MULLER" are two values to choose from.
    DataBase->RunSelect(QStringLiteral("attrobjdata"),
                        {QStringLiteral("select distinct %1 from attrobjdata where (attribute = ?) and (attrdata is not null) and (attrdata <> '')")
                             .arg(ExactTextColumn(DataBase->SqlDialect(), QStringLiteral("attrdata"))),
                         {FAttributeKey}},
                        [&values](const ZDataRow &row) {
                            values.append(row.ColumnText(0).value_or(QString()));
                            return true;
                        });
    // Sorted without regard to case, so that spellings differing only in case stand together. Both
    // ends of the range offer the same list.
    values.sort(Qt::CaseInsensitive);
    Combo_atString_v1->addItems(values);
    Combo_atString_v2->addItems(values);
    // Adding items to an empty combo box selects the first one. Without this reset, the first
    // value would stand in both fields as if the user had chosen it.
    Combo_atString_v1->setEditText(QString());
    Combo_atString_v2->setEditText(QString());
}

// Reaches accept() only when the values of the current type are complete; each early return keeps
// the dialog open for correction.
void TDlgAttributeValue::Action_OkayExecute()
{
    // Leaving the edit checks it; an invalid value keeps the focus and the dialog stays.
    QWidget *focused = focusWidget();
    // Return triggers OK without taking the focus from the edit, so the check made on leaving it
    // has to be run here.
    if (auto *edit = qobject_cast<TBDBEdit *>(focused); edit && !edit->IsValid(true))
        return;
    // Nothing of an earlier, refused attempt may remain, and a mask has no second value.
    FValue1.clear();
    FValue2.clear();
    switch (FDataType) {
    case atMask: FValue1 = Edit_atMask_Mask->text().trimmed(); break;
    case atBoolean:
        FValue1 = Rb_atBoolean_Yes->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        // Here the second value is no upper end but the text to show: a checked "Ja" gives "1" and
        // the button's caption.
        FValue2 = Rb_atBoolean_Yes->isChecked() ? Rb_atBoolean_Yes->text() : Rb_atBoolean_No->text();
        break;
    case atSelection: {
        const QListWidgetItem *item = List_atSelection->currentItem();
        // Happens when the attribute has no selection values to pick from.
        if (!item)
            return;
        // Key and caption, in the same roles as for yes/no.
        FValue1 = item->data(Qt::UserRole).toString();
        FValue2 = item->text();
        break;
    }
    case atDigit: {
        // Checks both fields again, as only the focused one was checked above. If the first fails,
        // the second isn't looked at.
        if (!Edit_atDigit_v1->IsValid(true) || !Edit_atDigit_v2->IsValid(true))
            return;
        FValue1 = StoredAttrNumber(Edit_atDigit_v1->GetValue().toDouble());
        const QVariant second = Edit_atDigit_v2->GetValue();
        FValue2 = second.isNull() ? QString() : StoredAttrNumber(second.toDouble());
        break;
    }
    case atDate: {
        if (!Edit_atDate_v1->IsValid(true) || !Edit_atDate_v2->IsValid(true))
            return;
        const QDate first = Edit_atDate_v1->GetDate();
        // A nullable date passes IsValid when empty, so the missing value is caught here.
        if (!first.isValid()) {
            ShowLangWarning(attributevalue::kValueMissingText);
            Edit_atDate_v1->setFocus();
            return;
        }
        FValue1 = StoredAttrDate(first);
        const QDate second = Edit_atDate_v2->GetDate();
        // An open end is stored as NoAttrDate(), not as an empty string as it is for numbers and
        // texts.
        FValue2 = second.isValid() ? StoredAttrDate(second) : NoAttrDate();
        break;
    }
    default:
        // Text types end here. Only the first value is required; the second may be empty.
        FValue1 = Combo_atString_v1->currentText().trimmed();
        FValue2 = Combo_atString_v2->currentText().trimmed();
        if (FValue1.isEmpty()) {
            ShowLangWarning(attributevalue::kValueMissingText);
            Combo_atString_v1->setFocus();
            return;
        }
        break;
    }
    accept();
}

bool AskAttributeValue(const ZDataRecord &attribute, QString &value1, QString &value2)
{
    QPointer<TDlgAttributeValue> dialog = TDlgOrvena::create<TDlgAttributeValue>(attribute, QApplication::activeWindow());
    // exec() runs an event loop in which the parent window, and the dialog with it, may be
    // destroyed. The QPointer is then null, so it is tested after exec() and before the values are
    // read.
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    if (ok) {
        value1 = dialog->Value1();
        value2 = dialog->Value2();
    }
    // Deleting a null pointer does nothing, so this also holds when the dialog is already gone.
    delete dialog;
    return ok;
}
