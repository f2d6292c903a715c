/*
 * Builds, fills, checks and saves the property dialogs of attributes and attribute groups, and
 * offers a small list dialog that picks an object kind. In the attribute dialog the chosen data
 * type rules the form: a type change first blanks and disables the dependent controls, then
 * enables those the type uses, so loading must select the type before it fills the fields. List
 * rows carry a key beside their text, and edits to the lists stay in the form until SaveToRecord
 * deletes the stored rows and inserts the listed ones. The group dialog calls the kind dialog with
 * the kinds it does not list yet.
 */
#include "attributes/AttributeEigenschaften.h"

#include "framework/NamedWidgets.h"
#include "framework/ChoiceList.h"
#include "framework/DialogRegistry.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaEdit.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "Prompter.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/Attribute.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

using columndata::tAttrgrpobj;
using columndata::tAttrvalues;

namespace attributeeigenschaften {

constexpr int kMinMaxOrderText = 320;
// Text 195 asks for a file name; an empty mask or EXIF code gets texts of their own.
constexpr int kMaskMissingText = 9660;
constexpr int kExifCodeMissingText = 9661;
constexpr int kValueCaptionText = 767;
constexpr int kValuePromptText = 768;
// A selection value is stored as a caption; a longer one would fail the save.
constexpr int kValueLength = 50;
// Bound of the minimum and maximum fields on both sides of zero; its three decimals match the most
// that Edit_DezimalsChange lets them show.
constexpr double kRangeLimit = 9999999.999;
// The object code that governs Chk_ByExifOnly in the group dialog: the box is enabled while this
// code is in the list.
const QString kPictures = QStringLiteral("1000");

// The seven types with the texts that name them, in code order.
constexpr int kTypeNames[][2] = {{atString, 316}, {atMask, 773},  {atBoolean, 318}, {atSelection, 766},
                                 {atDigit, 317},  {atExif, 326}, {atDate, 531}};

// The key lives in a role of its own, apart from the display text, so setText can rename a row
// without touching its key.
constexpr int kKeyRole = Qt::UserRole + 1;

// A list row: its text shown, its key kept; rows sort by text, letter case ignored.
class ZKeyedRow : public QStandardItem
{
public:
    ZKeyedRow(const QString &key, const QString &text) : QStandardItem(text)
    {
        setEditable(false);
        setData(key, kKeyRole);
    }
    QString Key() const { return data(kKeyRole).toString(); }
    // QStandardItemModel::sort calls this. The comparison is locale-aware, so accented letters
    // fall where the user's language puts them and not by code point. The key takes no part: rows
    // with equal text count as equal.
    bool operator<(const QStandardItem &other) const override
    {
        return QString::localeAwareCompare(text().toLower(), other.text().toLower()) < 0;
    }
};

// Hands back two things: the view through the reference parameter and its model as the result. The
// view starts as a child of the form; callers move it into their panel or layout.
QStandardItemModel *NewOneColumnList(QWidget *form, TOrvenaListView *&list, const char *name, const QString &column)
{
    QStandardItemModel *model = nullptr;
    list = NewChoiceList(form, column, model);
    list->setObjectName(QString::fromLatin1(name));
    return model;
}

// The cast is unchecked, so it holds only while the lists are filled with ZKeyedRow items and
// nothing else. The current index may be invalid, as in an empty list, and then the result is
// null.
ZKeyedRow *FocusedRow(const TOrvenaListView *list, const QStandardItemModel *model)
{
    const QModelIndex current = list->currentIndex();
    return current.isValid() ? static_cast<ZKeyedRow *>(model->item(current.row(), 0)) : nullptr;
}

// Takes the item and not a row number, because an item keeps its identity when sorting moves it;
// its position is looked up here, after the move. Null falls back to the first row.
void SelectRow(TOrvenaListView *list, const QStandardItemModel *model, const QStandardItem *row)
{
    if (!row) {
        SelectFirstListItem(list);
        return;
    }
    const QModelIndex index = model->indexFromItem(row);
    list->setCurrentIndex(index);
    list->scrollTo(index);
}

// The form is the action's parent and also lists it; the bar merely shows it. Disabling the panel
// around the bar therefore does not disable the action itself.
QAction *NewListAction(QWidget *form, QToolBar *bar, const char *name, const QString &text)
{
    auto *action = new QAction(text, form);
    action->setObjectName(QString::fromLatin1(name));
    form->addAction(action);
    bar->addAction(action);
    return action;
}

QToolBar *NewListBar(QWidget *parent, const char *name)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return bar;
}

TBDBFloatEdit *NewNumberEdit(QWidget *parent, const char *name, int decimals)
{
    auto *edit = new TBDBFloatEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDecimals(decimals);
    edit->SetNullable(false);
    return edit;
}

void SetEnabledWithLabel(QWidget *control, QLabel *label, bool enabled)
{
    control->setEnabled(enabled);
    if (label)
        label->setEnabled(enabled);
}

// font() gives a constant reference, so the change is made on a copy and written back.
void SetBold(QLabel *label, bool bold)
{
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

// The entry of the code, as the table's first entry of it.
const TGlobalObjectData *ObjectEntry(const QString &code)
{
    for (const TGlobalObjectData &entry : GlobalObjectTable)
        if (entry.Code == code)
            return &entry;
    return nullptr;
}

// A code the table does not know is shown as itself. Since the row's key is the code in either
// case, such an entry survives loading and saving unchanged.
QString KindName(const QString &code)
{
    const TGlobalObjectData *entry = ObjectEntry(code);
    return entry ? GetLangText(entry->TypeText) : code;
}

// Gives the dialog classes one function signature, so that RegisterPropertyDialog can take a plain
// function pointer for each of them.
template <class T> TDlgEigenschaften *MakeDialog(const ZDialogDesc &desc, QWidget *parent)
{
    return new T(desc, parent);
}

const ZDialogDesc kAttribute{"0049", "DlgAttributeEigenschaften", "ATTRIBUTE", {}};
// A group's name is stored as typed.
const ZDialogDesc kAttributeGroup{"0051", "DlgAttributeGroupEigenschaften", "ATTRIBUTEGROUP", {}, true};

} // namespace attributeeigenschaften

using namespace attributeeigenschaften;

// ---- attribute ----

TDlgAttributeEigenschaften::TDlgAttributeEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    // The combo box stays empty here. LoadFromRecord fills it, because the captions come from the
    // language texts and are sorted by them.
    Cb_DataType_ = new QComboBox(Sheet_Allgemein);
    Cb_DataType_->setObjectName(QStringLiteral("Cb_DataType_"));
    Cb_DataType_->setEditable(false);
    Lbl_Datentyp = NewNamedLabel(Sheet_Allgemein, "Lbl_Datentyp", "Datentyp", Cb_DataType_);
    AddGeneralRow(Lbl_Datentyp, Cb_DataType_);
    Chk_Mandatory = new QCheckBox(QStringLiteral("Pflichtfeld"), Sheet_Allgemein);
    Chk_Mandatory->setObjectName(QStringLiteral("Chk_Mandatory"));
    AddGeneralRow(nullptr, Chk_Mandatory);
    Chk_ForSearch = new QCheckBox(QStringLiteral("Zur Suche zulassen"), Sheet_Allgemein);
    Chk_ForSearch->setObjectName(QStringLiteral("Chk_ForSearch"));
    AddGeneralRow(nullptr, Chk_ForSearch);

    Gb_Groessenangaben = new QGroupBox(QStringLiteral("Größenangaben"), Sheet_Allgemein);
    Gb_Groessenangaben->setObjectName(QStringLiteral("Gb_Groessenangaben"));
    auto *sizes = new QGridLayout(Gb_Groessenangaben);
    Edit_DataSize = NewNumberEdit(Gb_Groessenangaben, "Edit_DataSize", 0);
    Lbl_DataSize = NewNamedLabel(Gb_Groessenangaben, "Lbl_DataSize", "Länge", Edit_DataSize);
    Edit_Dezimals = NewNumberEdit(Gb_Groessenangaben, "Edit_Dezimals", 0);
    Lbl_Dezimals = NewNamedLabel(Gb_Groessenangaben, "Lbl_Dezimals", "Nachkommastellen", Edit_Dezimals);
    Edit_Einheit = new QLineEdit(Gb_Groessenangaben);
    Edit_Einheit->setObjectName(QStringLiteral("Edit_Einheit"));
    Edit_Einheit->setMaxLength(20);
    Lbl_Einheit = NewNamedLabel(Gb_Groessenangaben, "Lbl_Einheit", "Einheit", Edit_Einheit);
    sizes->addWidget(Lbl_DataSize, 0, 0);
    sizes->addWidget(Edit_DataSize, 0, 1);
    sizes->addWidget(Lbl_Dezimals, 0, 2);
    sizes->addWidget(Edit_Dezimals, 0, 3);
    sizes->addWidget(Lbl_Einheit, 1, 0);
    sizes->addWidget(Edit_Einheit, 1, 1, 1, 3);
    AddGeneralRow(nullptr, Gb_Groessenangaben);

    Panel_Values = new QWidget(Sheet_Allgemein);
    Panel_Values->setObjectName(QStringLiteral("Panel_Values"));
    auto *values = new QVBoxLayout(Panel_Values);
    values->setContentsMargins(0, 0, 0, 0);
    Bar_Values = NewListBar(Panel_Values, "Bar_Values");
    // The actions hang on the form and stay enabled when Panel_Values is disabled, which is why
    // their handlers test the panel themselves.
    Action_AddValue = NewListAction(this, Bar_Values, "Action_AddValue", QStringLiteral("Hinzufügen"));
    Action_EditValue = NewListAction(this, Bar_Values, "Action_EditValue", QStringLiteral("Bearbeiten"));
    Action_RemoveValue = NewListAction(this, Bar_Values, "Action_RemoveValue", QStringLiteral("Entfernen"));
    FValues = NewOneColumnList(this, ListValues, "ListValues", QStringLiteral("Auswahlwert"));
    // Moved from the form into the panel, so that enabling or disabling Panel_Values covers the
    // list together with its bar.
    ListValues->setParent(Panel_Values);
    ListValues->setMinimumHeight(120);
    values->addWidget(Bar_Values);
    values->addWidget(ListValues);
    AddGeneralRow(nullptr, Panel_Values);

    Sheet_Optionen = AddSheet(QStringLiteral("Sheet_Optionen"), QStringLiteral("Optionen"));
    auto *options = new QVBoxLayout(Sheet_Optionen);
    Gb_Eingabebereich = new QGroupBox(QStringLiteral("Eingabebereich"), Sheet_Optionen);
    Gb_Eingabebereich->setObjectName(QStringLiteral("Gb_Eingabebereich"));
    auto *range = new QGridLayout(Gb_Eingabebereich);
    Edit_MinValue = NewNumberEdit(Gb_Eingabebereich, "Edit_MinValue", 0);
    Lbl_MinValue = NewNamedLabel(Gb_Eingabebereich, "Lbl_MinValue", "Minimalwert", Edit_MinValue);
    Edit_MaxValue = NewNumberEdit(Gb_Eingabebereich, "Edit_MaxValue", 0);
    Lbl_MaxValue = NewNamedLabel(Gb_Eingabebereich, "Lbl_MaxValue", "Maximalwert", Edit_MaxValue);
    Edit_DataMask = new QLineEdit(Gb_Eingabebereich);
    Edit_DataMask->setObjectName(QStringLiteral("Edit_DataMask"));
    Edit_DataMask->setMaxLength(50);
    Lbl_DataMask = NewNamedLabel(Gb_Eingabebereich, "Lbl_DataMask", "Eingabemaske", Edit_DataMask);
    Edit_ExifCode = new QLineEdit(Gb_Eingabebereich);
    Edit_ExifCode->setObjectName(QStringLiteral("Edit_ExifCode"));
    Edit_ExifCode->setMaxLength(50);
    Lbl_ExifCode = NewNamedLabel(Gb_Eingabebereich, "Lbl_ExifCode", "Exif - Kennung", Edit_ExifCode);
    range->addWidget(Lbl_MinValue, 0, 0);
    range->addWidget(Edit_MinValue, 0, 1);
    range->addWidget(Lbl_MaxValue, 0, 2);
    range->addWidget(Edit_MaxValue, 0, 3);
    range->addWidget(Lbl_DataMask, 1, 0);
    range->addWidget(Edit_DataMask, 1, 1, 1, 3);
    range->addWidget(Lbl_ExifCode, 2, 0);
    range->addWidget(Edit_ExifCode, 2, 1, 1, 3);
    options->addWidget(Gb_Eingabebereich);

    Gb_ZulaessigeZeichen = new QGroupBox(QStringLiteral("Zulässige Zeichen"), Sheet_Optionen);
    Gb_ZulaessigeZeichen->setObjectName(QStringLiteral("Gb_ZulaessigeZeichen"));
    auto *chars = new QGridLayout(Gb_ZulaessigeZeichen);
    Chk_CharsAtoZ = new QCheckBox(QStringLiteral("Buchstaben (A-Z)"), Gb_ZulaessigeZeichen);
    Chk_CharsAtoZ->setObjectName(QStringLiteral("Chk_CharsAtoZ"));
    Chk_Chars0to9 = new QCheckBox(QStringLiteral("Zahlen (0-9)"), Gb_ZulaessigeZeichen);
    Chk_Chars0to9->setObjectName(QStringLiteral("Chk_Chars0to9"));
    Chk_AllChars = new QCheckBox(QStringLiteral("Alle Zeichen zulassen"), Gb_ZulaessigeZeichen);
    Chk_AllChars->setObjectName(QStringLiteral("Chk_AllChars"));
    Edit_SpecialChars = new QLineEdit(Gb_ZulaessigeZeichen);
    Edit_SpecialChars->setObjectName(QStringLiteral("Edit_SpecialChars"));
    Edit_SpecialChars->setMaxLength(200);
    Lbl_SpecialChars = NewNamedLabel(Gb_ZulaessigeZeichen, "Lbl_SpecialChars", "Sonderzeichen", Edit_SpecialChars);
    chars->addWidget(Chk_CharsAtoZ, 0, 0);
    chars->addWidget(Chk_Chars0to9, 0, 1);
    chars->addWidget(Chk_AllChars, 0, 2);
    chars->addWidget(Lbl_SpecialChars, 1, 0);
    chars->addWidget(Edit_SpecialChars, 1, 1, 1, 2);
    options->addWidget(Gb_ZulaessigeZeichen);

    // The items carry no names: the translation finds them as the group's items by index.
    Rg_CharCase = new QGroupBox(QStringLiteral("Buchstaben"), Sheet_Optionen);
    Rg_CharCase->setObjectName(QStringLiteral("Rg_CharCase"));
    auto *cases = new QGridLayout(Rg_CharCase);
    FCharCase = new QButtonGroup(Rg_CharCase);
    // The position in this array becomes the button id and is the number stored in FieldCharCase.
    // Reordering the items would change the meaning of saved attributes.
    const char *caseItems[] = {"Normal", "GROSSBUCHSTABEN", "kleinbuchstaben", "Erster Buchstabe Gross"};
    for (int i = 0; i < 4; ++i) {
        auto *item = new QRadioButton(QString::fromUtf8(caseItems[i]), Rg_CharCase);
        FCharCase->addButton(item, i);
        // Fills the grid column by column: items 0 and 1 go below each other on the left, items 2
        // and 3 on the right. Item 2, for instance, lands in row 2 % 2 = 0, column 2 / 2 = 1.
        cases->addWidget(item, i % 2, i / 2);
    }
    options->addWidget(Rg_CharCase);
    options->addStretch();

    for (TBDBFloatEdit *edit : {Edit_DataSize, Edit_Dezimals, Edit_MinValue, Edit_MaxValue})
        connect(edit, &TBDBRangeEdit::OnMinMaxError, this,
                [this](TBDBEdit *sender, const QString &min, const QString &max) { MinMaxError(sender, min, max); });
    // This signal also fires when code changes the index, so the places that set the index from
    // code block it and call Cb_DataType_Change themselves.
    connect(Cb_DataType_, &QComboBox::currentIndexChanged, this, [this] { Cb_DataType_Change(); });
    // toggled reports changes made by code as well as clicks, but stays silent when setChecked
    // repeats the present state. The callers below rely on both.
    connect(Chk_AllChars, &QCheckBox::toggled, this, [this] { Chk_AllCharsClick(); });
    connect(Edit_Dezimals, &QLineEdit::textChanged, this, [this] { Edit_DezimalsChange(); });
    // textEdited fires for user input and not for setText, so the handler does not call itself.
    // setText moves the cursor to the end; without restoring it, typing in the middle of the code
    // would jump after one letter.
    connect(Edit_ExifCode, &QLineEdit::textEdited, Edit_ExifCode, [this](const QString &typed) {
        const int caret = Edit_ExifCode->cursorPosition();
        Edit_ExifCode->setText(typed.toUpper());
        Edit_ExifCode->setCursorPosition(caret);
    });
    connect(Action_AddValue, &QAction::triggered, this, [this] { Action_AddValueExecute(); });
    connect(Action_EditValue, &QAction::triggered, this, [this] { Action_EditValueExecute(); });
    connect(Action_RemoveValue, &QAction::triggered, this, [this] { Action_RemoveValueExecute(); });
    connect(ListValues, &QAbstractItemView::doubleClicked, this, [this] { Action_EditValueExecute(); });
}

// The code is read from the item's data and not from its index, as the entries are sorted by
// caption. Zero stands for no selection.
int TDlgAttributeEigenschaften::SelectedDataType() const
{
    return Cb_DataType_->currentIndex() < 0 ? 0 : Cb_DataType_->currentData().toInt();
}

// A code that is not in the list leaves selection and form as they are. Otherwise the form is
// reset exactly once: the signal would not fire if the index were already right and would double
// the explicit call if it changed.
void TDlgAttributeEigenschaften::SelectDataType(int code)
{
    const int index = Cb_DataType_->findData(code);
    if (index < 0)
        return;
    {
        const QSignalBlocker blocker(Cb_DataType_);
        Cb_DataType_->setCurrentIndex(index);
    }
    Cb_DataType_Change();
}

// Works in two stages: everything that depends on the type is blanked and disabled, then the
// switch enables what the new type uses. Whatever was entered for the former type is lost, and
// loaded values must be set after this call.
void TDlgAttributeEigenschaften::Cb_DataType_Change()
{
    Chk_Mandatory->setChecked(false);
    Chk_Mandatory->setEnabled(false);
    // The range is opened down to 0 before 0 is set, because a text type leaves it at 1 to 200.
    Edit_DataSize->SetRange(0, 200);
    Edit_DataSize->SetValue(0);
    SetEnabledWithLabel(Edit_DataSize, Lbl_DataSize, false);
    Edit_Dezimals->SetRange(0, 3);
    Edit_Dezimals->SetValue(0);
    SetEnabledWithLabel(Edit_Dezimals, Lbl_Dezimals, false);
    Edit_Einheit->clear();
    SetEnabledWithLabel(Edit_Einheit, Lbl_Einheit, false);
    Edit_DataMask->clear();
    SetEnabledWithLabel(Edit_DataMask, Lbl_DataMask, false);
    SetBold(Lbl_DataMask, false);
    // The range of these two fields is not touched here; LoadFromRecord sets it once, before the
    // first call of this method.
    for (TBDBFloatEdit *edit : {Edit_MinValue, Edit_MaxValue})
        edit->SetValue(0);
    SetEnabledWithLabel(Edit_MinValue, Lbl_MinValue, false);
    SetEnabledWithLabel(Edit_MaxValue, Lbl_MaxValue, false);
    Edit_ExifCode->clear();
    SetEnabledWithLabel(Edit_ExifCode, Lbl_ExifCode, false);
    SetBold(Lbl_ExifCode, false);
    Panel_Values->setEnabled(false);
    // Drops the rows from the form alone. Stored values stay until SaveToRecord replaces them.
    FValues->removeRows(0, FValues->rowCount());
    // Chk_AllChars has to come first. Unchecking it while it is still enabled runs
    // Chk_AllCharsClick, which enables the two other boxes and the special characters; the next
    // passes and the lines after the loop switch them off again.
    for (QCheckBox *box : {Chk_AllChars, Chk_CharsAtoZ, Chk_Chars0to9}) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    Edit_SpecialChars->clear();
    SetEnabledWithLabel(Edit_SpecialChars, Lbl_SpecialChars, false);
    SetCharCaseIndex(0);
    Rg_CharCase->setEnabled(false);

    const int type = SelectedDataType();
    // Yes/no and EXIF attributes cannot be made mandatory, and neither can a form with no type
    // selected; for them the box stays cleared and disabled.
    if (type != atBoolean && type != atExif && type != 0)
        Chk_Mandatory->setEnabled(true);
    switch (type) {
    case atString:
        Edit_DataSize->SetRange(1, 200);
        Edit_DataSize->SetValue(50);
        SetEnabledWithLabel(Edit_DataSize, Lbl_DataSize, true);
        Chk_AllChars->setEnabled(true);
        // Either way Chk_AllCharsClick runs: by hand if the box is already checked, since
        // setChecked would then emit nothing, and otherwise through the toggled signal.
        if (Chk_AllChars->isChecked())
            Chk_AllCharsClick();
        else
            Chk_AllChars->setChecked(true);
        Rg_CharCase->setEnabled(true);
        break;
    case atMask:
        SetEnabledWithLabel(Edit_DataMask, Lbl_DataMask, true);
        // Bold marks the field the type cannot do without; ValidateInput refuses an empty mask.
        // The EXIF code below is treated alike.
        SetBold(Lbl_DataMask, true);
        break;
    case atSelection: Panel_Values->setEnabled(true); break;
    // The length stays disabled at 0 for numbers; decimals, unit and the permitted range describe
    // them instead.
    case atDigit:
        SetEnabledWithLabel(Edit_Dezimals, Lbl_Dezimals, true);
        SetEnabledWithLabel(Edit_Einheit, Lbl_Einheit, true);
        SetEnabledWithLabel(Edit_MinValue, Lbl_MinValue, true);
        SetEnabledWithLabel(Edit_MaxValue, Lbl_MaxValue, true);
        break;
    case atExif:
        SetEnabledWithLabel(Edit_ExifCode, Lbl_ExifCode, true);
        SetBold(Lbl_ExifCode, true);
        break;
    // Yes/no and date attributes need none of the dependent controls and keep the blank state from
    // above.
    default: break;
    }
}

// Permitting all characters excludes the single choices: they are cleared, not just disabled.
// Unchecking the box enables them again but does not bring the former choices back.
void TDlgAttributeEigenschaften::Chk_AllCharsClick()
{
    const bool all = Chk_AllChars->isChecked();
    if (all) {
        Chk_CharsAtoZ->setChecked(false);
        Chk_Chars0to9->setChecked(false);
        Edit_SpecialChars->clear();
    }
    // A switched-off box belongs to another type than text: its companions stay off too.
    const bool own = !all && Chk_AllChars->isEnabled();
    Chk_CharsAtoZ->setEnabled(own);
    Chk_Chars0to9->setEnabled(own);
    SetEnabledWithLabel(Edit_SpecialChars, Lbl_SpecialChars, own);
}

// Carries the number of decimals over to the minimum and maximum while it is being typed. The text
// is read with the default locale; if it is no number, such as an empty field, the edit's own
// value is used. The result is rounded and held within 0 to 3, so a typed 7 gives 3.
void TDlgAttributeEigenschaften::Edit_DezimalsChange()
{
    bool ok = false;
    double decimals = QLocale().toDouble(Edit_Dezimals->text(), &ok);
    if (!ok)
        decimals = Edit_Dezimals->GetValue().toDouble();
    const int rounded = std::clamp(int(std::lround(decimals)), 0, 3);
    Edit_MinValue->SetDecimals(rounded);
    Edit_MaxValue->SetDecimals(rounded);
}

// checkedId is -1 when no button is checked; that counts as 0, the first item.
int TDlgAttributeEigenschaften::CharCaseIndex() const
{
    return std::max(0, FCharCase->checkedId());
}

// Clamping lets a stored number outside the range still select a button: 7 checks item 3 and -1
// checks item 0.
void TDlgAttributeEigenschaften::SetCharCaseIndex(int index)
{
    if (QAbstractButton *item = FCharCase->button(std::clamp(index, 0, 3)))
        item->setChecked(true);
}

// The order matters: ranges and type list first, then the base class, then the type with its
// reset, and the remaining fields last. A field set before SelectDataType would be blanked again.
void TDlgAttributeEigenschaften::LoadFromRecord()
{
    ZEntry &record = *EditedRecord();
    // Set before any value, as the reset below already writes 0 into both fields and the record's
    // figures follow later.
    for (TBDBFloatEdit *edit : {Edit_MinValue, Edit_MaxValue})
        edit->SetRange(-kRangeLimit, kRangeLimit);
    {
        // Clearing, filling and sorting the box move its index several times; unblocked, these
        // moves would reset the form again and again.
        const QSignalBlocker blocker(Cb_DataType_);
        Cb_DataType_->clear();
        for (const auto &type : kTypeNames)
            Cb_DataType_->addItem(GetLangText(type[1]), type[0]);
        // Sorts by the visible captions, so the order depends on the language. Sorting can carry
        // the current entry along, hence the index is set to the first one afterwards.
        Cb_DataType_->model()->sort(0);
        Cb_DataType_->setCurrentIndex(0);
    }
    // Stands in for the blocked signal and prepares the form for the first type, which remains
    // selected if the record's code is not in the list.
    Cb_DataType_Change();

    TDlgEigenschaften::LoadFromRecord();
    const int type = record.FieldByID(ZAttribute::FieldDataType)->AsInteger();
    SelectDataType(type);

    Chk_Mandatory->setChecked(record.FieldByID(ZAttribute::FieldMandatory)->AsBoolean());
    Chk_ForSearch->setChecked(record.FieldByID(ZAttribute::FieldForSearch)->AsBoolean());
    Edit_DataSize->SetValue(record.FieldByID(ZAttribute::FieldDataSize)->AsInteger());
    Edit_Dezimals->SetValue(record.FieldByID(ZAttribute::FieldDezimals)->AsInteger());
    // Called by hand because textChanged stays silent when the loaded number equals the one
    // already shown. Minimum and maximum thus have their decimals before their values arrive
    // below.
    Edit_DezimalsChange();
    Edit_Einheit->setText(record.FieldByID(ZAttribute::FieldEinheit)->AsString());

    FValues->removeRows(0, FValues->rowCount());
    // Values are looked up by the record's key, so there is nothing to read for a record that was
    // not saved yet.
    if (type == atSelection && !IsNewRecord()) {
        const std::unique_ptr<ZResultSet> rows =
            DataBase->GetTable(tAttrvalues)->SelectWhere(QStringLiteral("attribute = ?"), true, {record.Ukey()});
        while (rows->Next())
            AddValueRow(rows->Current()->Ukey(), rows->Current()->FieldByID(FieldIdCaption)->AsString());
        // Sorted once after the last row; with no row given, the first one becomes current.
        SortValues();
    }

    // The type can be chosen until the attribute is first saved. After that the box is locked, so
    // the form of a stored attribute keeps its type.
    const bool stored = !IsNewRecord();
    Cb_DataType_->setEnabled(!stored);
    Lbl_Datentyp->setEnabled(!stored);

    Edit_DataMask->setText(record.FieldByID(ZAttribute::FieldDataMask)->AsString());
    Edit_MinValue->SetValue(record.FieldByID(ZAttribute::FieldMinValue)->AsFloat());
    Edit_MaxValue->SetValue(record.FieldByID(ZAttribute::FieldMaxValue)->AsFloat());
    Edit_ExifCode->setText(record.FieldByID(ZAttribute::FieldExifCode)->AsString());
    // Must precede the single choices. Checking this box clears them, and unchecking it enables
    // them, so values set earlier could be wiped.
    Chk_AllChars->setChecked(record.FieldByID(ZAttribute::FieldAllChars)->AsBoolean());
    Chk_CharsAtoZ->setChecked(record.FieldByID(ZAttribute::FieldCharsAtoZ)->AsBoolean());
    Chk_Chars0to9->setChecked(record.FieldByID(ZAttribute::FieldChars0to9)->AsBoolean());
    Edit_SpecialChars->setText(record.FieldByID(ZAttribute::FieldSpecialChars)->AsString());
    SetCharCaseIndex(record.FieldByID(ZAttribute::FieldCharCase)->AsInteger());

    // A new attribute starts with all characters permitted, whatever its record holds. Both
    // branches end in Chk_AllCharsClick, which clears the single choices loaded just above.
    if (!stored) {
        if (Chk_AllChars->isChecked())
            Chk_AllCharsClick();
        else
            Chk_AllChars->setChecked(true);
    }
}

// The field must lie on Sheet_Optionen. That sheet is brought forward before the focus is set,
// since the user may be looking at the general one.
void TDlgAttributeEigenschaften::ShowOptionError(int text, QWidget *field)
{
    ShowLangError(text);
    MainPageControl->setCurrentWidget(Sheet_Optionen);
    field->setFocus();
}

// Stops at the first fault, so the user gets one message at a time. The checks go by the selected
// type; fields of other types are not examined.
bool TDlgAttributeEigenschaften::ValidateInput()
{
    if (!CheckRequiredEdit(Edit_Bezeichnung))
        return false;
    const int type = SelectedDataType();
    if (type == atMask && Edit_DataMask->text().trimmed().isEmpty()) {
        ShowOptionError(kMaskMissingText, Edit_DataMask);
        return false;
    }
    if (type == atDigit) {
        const double min = Edit_MinValue->GetValue().toDouble();
        const double max = Edit_MaxValue->GetValue().toDouble();
        // Zero in both fields means no limits. Otherwise the minimum must be truly smaller: 0 and
        // 10 pass, -5 and 0 pass, 5 and 5 fail, and 5 with an untouched maximum of 0 fails too.
        if ((min != 0 || max != 0) && !(min < max)) {
            ShowOptionError(kMinMaxOrderText, Edit_MaxValue);
            return false;
        }
    }
    if (type == atExif && Edit_ExifCode->text().trimmed().isEmpty()) {
        ShowOptionError(kExifCodeMissingText, Edit_ExifCode);
        return false;
    }
    return true;
}

// Writes the form as it stands, including fields the type does not use. The cast to a reference
// throws if the edited record is not an attribute.
void TDlgAttributeEigenschaften::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    auto &attribute = dynamic_cast<ZAttribute &>(*EditedRecord());
    const int type = SelectedDataType();
    attribute.FieldByID(ZAttribute::FieldDataType)->SetAsInteger(type);
    attribute.FieldByID(ZAttribute::FieldMandatory)->SetAsBoolean(Chk_Mandatory->isChecked());
    attribute.FieldByID(ZAttribute::FieldForSearch)->SetAsBoolean(Chk_ForSearch->isChecked());
    attribute.FieldByID(ZAttribute::FieldDataSize)->SetAsInteger(Edit_DataSize->GetAsInteger());
    attribute.FieldByID(ZAttribute::FieldDezimals)->SetAsInteger(Edit_Dezimals->GetAsInteger());
    attribute.FieldByID(ZAttribute::FieldEinheit)->SetAsString(Edit_Einheit->text().trimmed());

    // Every row keeps the key it got when it was made, so stored values still find it.
    attribute.DeleteValues();
    // The deletion above ran for whatever type is selected; rows are written back for the
    // selection type alone.
    if (type == atSelection)
        for (const ZValueRow &row : ValueRows()) {
            ZAttrValue value(attribute.DataBase());
            // Reusing the row's key works because the old rows are deleted first; otherwise the
            // insert would meet a record with the same key.
            value.FieldByID(FieldIdUkey)->SetAsString(row.Key);
            value.FieldByID(ZAttrValue::FieldAttribute)->SetAsString(attribute.Ukey());
            value.FieldByID(FieldIdCaption)->SetAsString(row.Text.trimmed());
            value.InsertRecord();
        }

    attribute.FieldByID(ZAttribute::FieldDataMask)->SetAsString(Edit_DataMask->text().trimmed());
    attribute.FieldByID(ZAttribute::FieldMinValue)->SetAsFloat(Edit_MinValue->GetValue().toDouble());
    attribute.FieldByID(ZAttribute::FieldMaxValue)->SetAsFloat(Edit_MaxValue->GetValue().toDouble());
    attribute.FieldByID(ZAttribute::FieldExifCode)->SetAsString(Edit_ExifCode->text().trimmed());
    attribute.FieldByID(ZAttribute::FieldAllChars)->SetAsBoolean(Chk_AllChars->isChecked());
    attribute.FieldByID(ZAttribute::FieldCharsAtoZ)->SetAsBoolean(Chk_CharsAtoZ->isChecked());
    attribute.FieldByID(ZAttribute::FieldChars0to9)->SetAsBoolean(Chk_Chars0to9->isChecked());
    attribute.FieldByID(ZAttribute::FieldSpecialChars)->SetAsString(Edit_SpecialChars->text().trimmed());
    attribute.FieldByID(ZAttribute::FieldCharCase)->SetAsInteger(CharCaseIndex());
}

// Copies keys and texts out in the order shown, so the caller does not depend on the model while
// it writes.
std::vector<TDlgAttributeEigenschaften::ZValueRow> TDlgAttributeEigenschaften::ValueRows() const
{
    std::vector<ZValueRow> rows;
    for (int i = 0; i < FValues->rowCount(); ++i) {
        const auto *row = static_cast<const ZKeyedRow *>(FValues->item(i, 0));
        rows.push_back({row->Key(), row->text()});
    }
    return rows;
}

QStandardItem *TDlgAttributeEigenschaften::FocusedValue() const
{
    return FocusedRow(ListValues, FValues);
}

// The model takes ownership of the row. Nothing is sorted here, so a caller adding several rows
// sorts once at the end.
void TDlgAttributeEigenschaften::AddValueRow(const QString &key, const QString &text)
{
    FValues->appendRow(new ZKeyedRow(key, text));
}

// The item to select is passed as a pointer, which stays valid because sorting rearranges the
// items without recreating them.
void TDlgAttributeEigenschaften::SortValues(QStandardItem *select)
{
    FValues->sort(0);
    SelectRow(ListValues, FValues, select);
}

// The new row exists in the form alone until the dialog is saved.
void TDlgAttributeEigenschaften::Action_AddValueExecute()
{
    if (!Panel_Values->isEnabled())
        return;
    QString answer;
    if (!Prompter().askText({GetLangText(kValueCaptionText), GetLangText(kValuePromptText), QString(), kValueLength}, answer))
        return;
    // An empty choice would offer a blank value that still counts as filled in.
    if (answer.trimmed().isEmpty())
        return;
    // The key is drawn now and not at saving, so the value has its final key from the start.
    // Blanks are trimmed before the cut, so they do not use up the 50 characters; a blank left at
    // the end by the cut is trimmed in SaveToRecord.
    auto *row = new ZKeyedRow(NewRecordKey(), answer.trimmed().left(kValueLength));
    FValues->appendRow(row);
    SortValues(row);
}

// Also runs on a double click in the list. Only the text changes; the key stays, so data that
// refers to the value follows the new wording.
void TDlgAttributeEigenschaften::Action_EditValueExecute()
{
    QStandardItem *row = FocusedValue();
    if (!Panel_Values->isEnabled() || !row)
        return;
    QString answer;
    if (!Prompter().askText({GetLangText(kValueCaptionText), GetLangText(kValuePromptText), row->text(), kValueLength}, answer))
        return;
    if (answer.trimmed().isEmpty())
        return;
    row->setText(answer.trimmed().left(kValueLength));
    // A new text can belong elsewhere in the order, so the list is sorted again and the edited row
    // stays selected.
    SortValues(row);
}

void TDlgAttributeEigenschaften::Action_RemoveValueExecute()
{
    QStandardItem *row = FocusedValue();
    if (!Panel_Values->isEnabled() || !row)
        return;
    // Removing the row destroys the item, so the pointer must not be used afterwards. The stored
    // value disappears when SaveToRecord leaves it out.
    FValues->removeRow(row->row());
    SelectFirstListItem(ListValues);
}

// ---- attribute group ----

TDlgAttributeGroupEigenschaften::TDlgAttributeGroupEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    Chk_Enabled = new QCheckBox(QStringLiteral("Freigegeben"), Sheet_Allgemein);
    Chk_Enabled->setObjectName(QStringLiteral("Chk_Enabled"));
    AddGeneralRow(nullptr, Chk_Enabled);
    Chk_VarCaption = new QCheckBox(QStringLiteral("Variable Bezeichnung"), Sheet_Allgemein);
    Chk_VarCaption->setObjectName(QStringLiteral("Chk_VarCaption"));
    AddGeneralRow(nullptr, Chk_VarCaption);
    Chk_ByExifOnly = new QCheckBox(QStringLiteral("Anlage nur per Exif-Import"), Sheet_Allgemein);
    Chk_ByExifOnly->setObjectName(QStringLiteral("Chk_ByExifOnly"));
    AddGeneralRow(nullptr, Chk_ByExifOnly);
    Lbl_Objects = new QLabel(QStringLiteral("Für folgende Objekte zugelassen:"), Sheet_Allgemein);
    Lbl_Objects->setObjectName(QStringLiteral("Lbl_Objects"));
    AddGeneralRow(nullptr, Lbl_Objects);

    auto *panel = new QWidget(Sheet_Allgemein);
    panel->setObjectName(QStringLiteral("Panel_Objects"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    Bar_Objects = NewListBar(panel, "Bar_Objects");
    Action_AddObject = NewListAction(this, Bar_Objects, "Action_AddObject", QStringLiteral("Hinzufügen"));
    Action_DeleteObject = NewListAction(this, Bar_Objects, "Action_DeleteObject", QStringLiteral("Entfernen"));
    FObjects = NewOneColumnList(this, ListObjects, "ListObjects", QStringLiteral("Objekt"));
    ListObjects->setParent(panel);
    ListObjects->setMinimumHeight(140);
    layout->addWidget(Bar_Objects);
    layout->addWidget(ListObjects);
    AddGeneralRow(nullptr, panel);
    // Set this late because the label is created before the list it belongs to.
    Lbl_Objects->setBuddy(ListObjects);

    connect(Action_AddObject, &QAction::triggered, this, [this] { Action_AddObjectExecute(); });
    connect(Action_DeleteObject, &QAction::triggered, this, [this] { Action_DeleteObjectExecute(); });
}

void TDlgAttributeGroupEigenschaften::LoadFromRecord()
{
    TDlgEigenschaften::LoadFromRecord();
    ZEntry &record = *EditedRecord();
    Chk_VarCaption->setChecked(record.FieldByID(ZAttrGroup::FieldVarCaption)->AsBoolean());
    Chk_ByExifOnly->setChecked(record.FieldByID(ZAttrGroup::FieldByExifOnly)->AsBoolean());
    Chk_Enabled->setChecked(record.FieldByID(ZAttrGroup::FieldEnabled)->AsBoolean());
    // Disabled to begin with; AddObjectRow enables it as soon as the pictures' code turns up among
    // the stored rows.
    Chk_ByExifOnly->setEnabled(false);
    FObjects->removeRows(0, FObjects->rowCount());
    if (!IsNewRecord()) {
        const std::unique_ptr<ZResultSet> rows =
            DataBase->GetTable(tAttrgrpobj)->SelectWhere(QStringLiteral("attrgroup = ?"), true, {record.Ukey()});
        // Codes are trimmed because they are compared exactly, with kPictures and with the codes
        // of GlobalObjectTable; a padded code would match neither.
        while (rows->Next())
            AddObjectRow(rows->Current()->FieldByID(ZAttrGroupObject::FieldObjekt)->AsString().trimmed());
    }
    SortObjects();
}

// Used while loading: it adds without sorting or selecting. Action_AddObjectExecute repeats the
// rule for pictures, so a change to it belongs in both places.
void TDlgAttributeGroupEigenschaften::AddObjectRow(const QString &code)
{
    auto *row = new ZKeyedRow(code, KindName(code));
    FObjects->appendRow(row);
    if (code == kPictures)
        Chk_ByExifOnly->setEnabled(true);
}

void TDlgAttributeGroupEigenschaften::SortObjects(QStandardItem *select)
{
    FObjects->sort(0);
    SelectRow(ListObjects, FObjects, select);
}

// Serves two ends: SaveToRecord writes these codes, and Action_AddObjectExecute leaves them out of
// the choice.
QStringList TDlgAttributeGroupEigenschaften::ListedCodes() const
{
    QStringList codes;
    for (int i = 0; i < FObjects->rowCount(); ++i)
        codes.append(static_cast<const ZKeyedRow *>(FObjects->item(i, 0))->Key());
    return codes;
}

void TDlgAttributeGroupEigenschaften::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    auto &group = dynamic_cast<ZAttrGroup &>(*EditedRecord());
    group.FieldByID(ZAttrGroup::FieldVarCaption)->SetAsBoolean(Chk_VarCaption->isChecked());
    group.FieldByID(ZAttrGroup::FieldByExifOnly)->SetAsBoolean(Chk_ByExifOnly->isChecked());
    group.FieldByID(ZAttrGroup::FieldEnabled)->SetAsBoolean(Chk_Enabled->isChecked());
    // The assignments are replaced as a whole, so removed kinds need no tracking.
    group.DeleteObjectTypes();
    for (const QString &code : ListedCodes()) {
        ZAttrGroupObject kind(group.DataBase());
        // Unlike the values of an attribute, these rows get a fresh key at each save; nothing
        // should refer to an assignment by its key.
        kind.FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        kind.FieldByID(ZAttrGroupObject::FieldAttrGroup)->SetAsString(group.Ukey());
        kind.FieldByID(ZAttrGroupObject::FieldObjekt)->SetAsString(code);
        kind.InsertRecord();
    }
}

void TDlgAttributeGroupEigenschaften::Action_AddObjectExecute()
{
    const QStringList listed = ListedCodes();
    std::vector<TGlobalObjectData> entries;
    QStringList offered;
    // Offers kinds that can carry attributes and are not in the list yet. A code may occur in the
    // table more than once; the first suitable entry is taken and later ones are skipped.
    for (const TGlobalObjectData &entry : GlobalObjectTable)
        if (entry.Attributes && !listed.contains(entry.Code) && !offered.contains(entry.Code)) {
            entries.push_back(entry);
            offered.append(entry.Code);
        }
    // Empty when the user cancels, which is also the only way out if there was nothing to offer.
    const QString code = SelectObjectKind(entries);
    if (code.isEmpty())
        return;
    // The row is built here and not by AddObjectRow, because its pointer is needed to select it
    // after sorting.
    auto *row = new ZKeyedRow(code, KindName(code));
    FObjects->appendRow(row);
    if (code == kPictures)
        Chk_ByExifOnly->setEnabled(true);
    SortObjects(row);
}

void TDlgAttributeGroupEigenschaften::Action_DeleteObjectExecute()
{
    ZKeyedRow *row = FocusedRow(ListObjects, FObjects);
    if (!row)
        return;
    const int at = row->row();
    // The neighbour is fetched before the removal, while the row numbers still hold: the row
    // below, or the one above if the last row goes. With rows 0 to 2, deleting row 2 selects row
    // 1; deleting a sole row leaves nothing to select.
    QStandardItem *next = FObjects->item(at + 1, 0);
    if (!next && at > 0)
        next = FObjects->item(at - 1, 0);
    // Read before removeRow destroys the item. The box is cleared as well as disabled, so a group
    // without pictures does not go on saving the EXIF restriction.
    if (row->Key() == kPictures) {
        Chk_ByExifOnly->setChecked(false);
        Chk_ByExifOnly->setEnabled(false);
    }
    FObjects->removeRow(at);
    if (next)
        SelectRow(ListObjects, FObjects, next);
}

// ---- object kind choice ----

TDlgSelectObject::TDlgSelectObject(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgSelectObject"), parent)
{
    setWindowTitle(QStringLiteral("Objekt auswählen"));
    auto *layout = new QVBoxLayout(this);
    FModel = NewOneColumnList(this, List, "List", QStringLiteral("Objekt"));
    layout->addWidget(List);
    // Lets the dialog see key presses before the list does, which eventFilter needs for the
    // search.
    List->installEventFilter(this);
    // Return and the keypad's Enter are different keys in Qt, so both are bound.
    Action_Okay = NewChoiceAction(this, "Action_Okay", QStringLiteral("OK"),
                                  {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Action_Cancel = NewChoiceAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), {QKeySequence(Qt::Key_Escape)});
    AddChoiceButtons(this, layout, {Action_Okay, Action_Cancel});
    resize(300, 340);

    connect(Action_Okay, &QAction::triggered, this, &TDlgSelectObject::Action_OkayExecute);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    connect(List, &QAbstractItemView::doubleClicked, this, &TDlgSelectObject::Action_OkayExecute);
}

// Rows keep the order of the entries; this list is not sorted. The code becomes the row's key and
// is what the dialog finally yields.
void TDlgSelectObject::SetEntries(const std::vector<TGlobalObjectData> &entries)
{
    FModel->removeRows(0, FModel->rowCount());
    for (const TGlobalObjectData &entry : entries)
        FModel->appendRow(new ZKeyedRow(entry.Code, GetLangText(entry.TypeText)));
    SelectFirstListItem(List);
}

QString TDlgSelectObject::FocusedCode() const
{
    const ZKeyedRow *row = FocusedRow(List, FModel);
    return row ? row->Key() : QString();
}

// With no row selected the dialog simply stays open, so an accepted dialog had a code at that
// moment. Button, keys and double click all pass through here.
void TDlgSelectObject::Action_OkayExecute()
{
    if (!FocusedCode().isEmpty())
        accept();
}

bool TDlgSelectObject::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == List && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // Takes printable characters, the space included. Arrows, Return and Escape, as well as
        // combinations with Ctrl or Alt, go on to the base class. Returning true keeps the list
        // from running its own key search on top.
        if (!typed.isEmpty() && typed.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            SearchIncrementally(typed);
            return true;
        }
    }
    return TDlgOrvena::eventFilter(watched, event);
}

void TDlgSelectObject::SearchIncrementally(const QString &typed)
{
    // Keys typed in quick succession make one search text; each search starts at the top.
    if (!FLastKey.isValid() || FLastKey.elapsed() > QApplication::keyboardInputInterval())
        FSearchText.clear();
    // Restarted with each key, so the interval is measured between keystrokes and not from the
    // first one.
    FLastKey.start();
    FSearchText += typed;
    const QString &text = FSearchText;
    // The first visible row that begins with the text wins, letter case ignored: "fi" finds
    // "Film". If none matches, the selection stays, but the typed text is kept until a pause
    // clears it.
    for (int i = 0; i < FModel->rowCount(); ++i) {
        if (List->isRowHidden(i, QModelIndex()))
            continue;
        const QStandardItem *row = FModel->item(i, 0);
        // For a row shorter than the search text, left returns the whole row, which then differs:
        // "Films" does not match "Film".
        if (row->text().left(text.size()).compare(text, Qt::CaseInsensitive) == 0) {
            SelectRow(List, FModel, row);
            return;
        }
    }
}

// Runs the dialog modally and returns the chosen code, or an empty string if it was not accepted.
QString SelectObjectKind(const std::vector<TGlobalObjectData> &entries)
{
    // The dialog is a child of the active form and would be destroyed with it if that form closed
    // during exec. The guarded pointer then turns null, so it is tested after exec returns, and
    // the delete below becomes harmless.
    QPointer<TDlgSelectObject> dialog = new TDlgSelectObject(ActiveOwnerForm());
    dialog->translate();
    dialog->SetEntries(entries);
    QString code;
    if (dialog->exec() == QDialog::Accepted && dialog)
        code = dialog->FocusedCode();
    delete dialog.data();
    return code;
}

// Passes a factory with each descriptor, so the registry creates these two classes when the
// dialogs are requested.
void RegisterAttributeDialogs()
{
    RegisterPropertyDialog(kAttribute, &MakeDialog<TDlgAttributeEigenschaften>);
    RegisterPropertyDialog(kAttributeGroup, &MakeDialog<TDlgAttributeGroupEigenschaften>);
}
