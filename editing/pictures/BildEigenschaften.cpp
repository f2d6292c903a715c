/*
 * Shows and saves the general properties, sort orders and user-defined fields of one or many
 * pictures. The constructor builds the sheets, pairing each input with a save box in a parallel
 * panel; LoadFromPictures then merges the values over the pictures and shows those they share.
 * Action_OkayExecute writes back only the ticked fields, while user-defined fields appear and are
 * saved without boxes for a single picture alone. The picture keys must be set before loading,
 * since their number decides whether the user data sheet is built or hidden.
 */
#include "pictures/BildEigenschaften.h"

#include "framework/Eigenschaften.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "pictures/PictureEditing.h"
#include "database/DataBase.h"
#include "database/UserFieldControls.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "entities/OrtePersonen.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using columndata::tPersonen;
using columndata::tQualitaeten;

namespace bildeigenschaften {

// Numbers of language texts: the first two are filled with the rejected input, the third with the
// lower and upper limit.
constexpr int kInvalidDateText = 121;
constexpr int kInvalidTimeText = 122;
constexpr int kRangeText = 288;
constexpr int kCaptionLength = 50;
constexpr int kExportCaptionLength = 200;
constexpr int kGroupLength = 30;
// This limit is applied twice, while the text is being edited and again when it is saved.
constexpr int kDescriptionLength = 1900;
// Sort orders start at 1; a stored 0 counts as no order and is shown as a blank field.
constexpr double kSortOrderMin = 1;
constexpr double kSortOrderMax = 99999998;
constexpr int kComboRows = 20;
constexpr int kInputWidth = 340;
constexpr int kNarrowInputWidth = 110;
constexpr int kMemoHeight = 110;
constexpr int kRowSpacing = 6;

// A copyright holder is listed by the text the pictures carry for it, not by its name.
class ZCopyrightItem : public ZRecordItem
{
public:
    using ZRecordItem::ZRecordItem;
    // For a record that is not a person the cast gives null, and the item keeps the text of its
    // base class.
    QString ItemText() const override
    {
        const auto *person = dynamic_cast<const ZPerson *>(Record());
        return person ? person->GetCopyrightText()->AsString() : ZRecordItem::ItemText();
    }
};

// The lines are joined into one text so that descriptions can be compared as a whole. Saving
// splits at the same character, which restores the lines.
QString DescriptionOf(ZBild &picture)
{
    return picture.FieldByID(ZBild::FieldLangText)->AsStrings().join(QLatin1Char('\n'));
}

// A film's copyright holder overrides the picture's own, which the dialog then leaves alone.
bool FilmHoldsCopyright(const ZBild &picture)
{
    const ZFilm *film = picture.SharedFilm();
    if (!film)
        return false;
    const QString holder = film->FieldByID(ZFilm::FieldCopyright)->AsString();
    return !holder.isEmpty() && holder != QLatin1String("-");
}

// Input and box panels share the same margins and spacing, so equal row heights put their rows
// level with each other. AddRow casts the panel's layout to a grid without checking, so the panels
// given to it must be made here. Column 1, which takes the inputs, gets the spare width.
QWidget *NewPanel(const QString &name, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(kRowSpacing);
    grid->setColumnStretch(1, 1);
    return panel;
}

// The sheet with its input panel on the left and the box panel right-aligned beside it.
void PlacePanels(QWidget *sheet, QWidget *inputs, QWidget *boxes)
{
    // Both panels are aligned to the top, since a different start height would shift every box
    // away from its field. Only the inputs stretch in width.
    auto *row = new QHBoxLayout(sheet);
    row->addWidget(inputs, 1, Qt::AlignTop);
    row->addWidget(boxes, 0, Qt::AlignTop | Qt::AlignRight);
}

void SetSortEdit(TBDBFloatEdit *edit)
{
    edit->SetDecimals(0);
    edit->SetNullable(true);
    edit->SetRange(kSortOrderMin, kSortOrderMax);
    edit->SetValue(QVariant());
}

// A blank field is stored as null rather than as a number. Otherwise the value goes through the
// integer, so 12 in the float edit is written as the whole number 12.
void WriteSortOrder(ZBild &picture, uint32_t fieldId, TBDBFloatEdit *edit)
{
    ZField *field = picture.FieldByID(fieldId);
    if (edit->GetValue().isNull())
        field->SetAsVariant(QVariant());
    else
        field->SetAsInteger(edit->GetAsInteger());
}

} // namespace bildeigenschaften

using namespace bildeigenschaften;

TDlgBildEigenschaften::TDlgBildEigenschaften(QWidget *parent)
    : TDlgPictureForm(QStringLiteral("DlgBildEigenschaften"), parent)
{
    setWindowTitle(QStringLiteral("Eigenschaften"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setFocusPolicy(Qt::StrongFocus);
    layout()->addWidget(PageControl);

    // The sheet is created without a parent because addTab hands it to the tab widget, which then
    // owns it.
    Sheet_Allgemeines = new QWidget();
    Sheet_Allgemeines->setObjectName(QStringLiteral("Sheet_Allgemeines"));
    PageControl->addTab(Sheet_Allgemeines, QStringLiteral("Allgemein"));
    Panel_InputFields1 = NewPanel(QStringLiteral("Panel_InputFields1"), Sheet_Allgemeines);
    Panel_CheckBoxes1 = NewPanel(QStringLiteral("Panel_CheckBoxes1"), Sheet_Allgemeines);
    PlacePanels(Sheet_Allgemeines, Panel_InputFields1, Panel_CheckBoxes1);

    Edit_Caption = new TBDBStringEdit(Panel_InputFields1);
    Edit_Caption->setObjectName(QStringLiteral("Edit_Caption"));
    Edit_Caption->SetMaxLength(kCaptionLength);
    Chk_Save_Caption = AddRow(Panel_InputFields1, Panel_CheckBoxes1, QStringLiteral("Label_Caption"),
                              QStringLiteral("Bezeichnung"), Edit_Caption, QStringLiteral("Chk_Save_Caption"));

    Edit_CaptionExport = new TBDBStringEdit(Panel_InputFields1);
    Edit_CaptionExport->setObjectName(QStringLiteral("Edit_CaptionExport"));
    Edit_CaptionExport->SetMaxLength(kExportCaptionLength);
    Chk_Save_CaptionExport =
        AddRow(Panel_InputFields1, Panel_CheckBoxes1, QStringLiteral("Label_CaptionExport"), QStringLiteral("Exporttext"),
               Edit_CaptionExport, QStringLiteral("Chk_Save_CaptionExport"));

    Cb_Qualitaet_ = new TRecordComboBox(Panel_InputFields1);
    Cb_Qualitaet_->setObjectName(QStringLiteral("Cb_Qualitaet_"));
    Chk_Save_Qualitaet = AddRow(Panel_InputFields1, Panel_CheckBoxes1, QStringLiteral("Label_Qualitaet"),
                                QStringLiteral("Qualitätsstufe"), Cb_Qualitaet_, QStringLiteral("Chk_Save_Qualitaet"));

    Edit_MakeDate = new TBDBDateEdit(Panel_InputFields1);
    Edit_MakeDate->setObjectName(QStringLiteral("Edit_MakeDate"));
    // The date may be empty, which is how a ticked box removes the date from the pictures.
    Edit_MakeDate->SetNullable(true);
    Edit_MakeDate->SetValue(QVariant());
    Chk_Save_MakeDate = AddRow(Panel_InputFields1, Panel_CheckBoxes1, QStringLiteral("Label_MakeDate"),
                               QStringLiteral("Aufnahmedatum"), Edit_MakeDate, QStringLiteral("Chk_Save_MakeDate"));

    Edit_MakeTime = new TBDBTimeEdit(Panel_InputFields1);
    Edit_MakeTime->setObjectName(QStringLiteral("Edit_MakeTime"));
    Chk_Save_MakeTime = AddRow(Panel_InputFields1, Panel_CheckBoxes1, QStringLiteral("Label_MakeTime"),
                               QStringLiteral("Aufnahmezeit"), Edit_MakeTime, QStringLiteral("Chk_Save_MakeTime"));

    Cb_Copyright_ = new TRecordComboBox(Panel_InputFields1);
    Cb_Copyright_->setObjectName(QStringLiteral("Cb_Copyright_"));
    Chk_Save_Copyright = AddRow(Panel_InputFields1, Panel_CheckBoxes1, QStringLiteral("Label_Copyright"),
                                QStringLiteral("Copyright"), Cb_Copyright_, QStringLiteral("Chk_Save_Copyright"));

    Edit_Gruppe = new TBDBStringEdit(Panel_InputFields1);
    Edit_Gruppe->setObjectName(QStringLiteral("Edit_Gruppe"));
    Edit_Gruppe->SetMaxLength(kGroupLength);
    // Input is turned to lower case, so "Urlaub" typed here becomes "urlaub".
    Edit_Gruppe->SetCharCase(ecLowerCase);
    Chk_Save_Gruppe = AddRow(Panel_InputFields1, Panel_CheckBoxes1, QStringLiteral("Label_Gruppe"),
                             QStringLiteral("Gruppe"), Edit_Gruppe, QStringLiteral("Chk_Save_Gruppe"));

    Memo_LangText = new QPlainTextEdit(Panel_InputFields1);
    Memo_LangText->setObjectName(QStringLiteral("Memo_LangText"));
    Memo_LangText->setFixedHeight(kMemoHeight);
    // Tab moves on to the next field instead of inserting a tab character into the description.
    Memo_LangText->setTabChangesFocus(true);
    // The filter reports when the memo gains or loses focus, which switches the shortcuts of the
    // confirm action.
    Memo_LangText->installEventFilter(this);
    // The plain text edit knows no length limit: a paste or a keystroke beyond it is cut back.
    connect(Memo_LangText, &QPlainTextEdit::textChanged, this, [this] {
        // The character count includes the closing paragraph mark, hence the minus 1. With 1905
        // characters the count is 1906, so 1905 is compared with 1900 and the last five are
        // removed. The removal raises textChanged again, and that second call returns here because
        // the limit is met.
        if (Memo_LangText->document()->characterCount() - 1 <= kDescriptionLength)
            return;
        // The cut is made at the end of the text, not at the cursor: a letter typed in the middle
        // of a full description pushes out its last character.
        QTextCursor cursor(Memo_LangText->document());
        cursor.setPosition(kDescriptionLength);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
    Chk_Save_LangText = AddRow(Panel_InputFields1, Panel_CheckBoxes1, QStringLiteral("Label_LangText"),
                               QStringLiteral("Beschreibung"), Memo_LangText, QStringLiteral("Chk_Save_LangText"));

    Sheet_Sorting = new QWidget();
    Sheet_Sorting->setObjectName(QStringLiteral("Sheet_Sorting"));
    PageControl->addTab(Sheet_Sorting, QStringLiteral("Sortierung"));
    Panel_InputFields2 = NewPanel(QStringLiteral("Panel_InputFields2"), Sheet_Sorting);
    Panel_CheckBoxes2 = NewPanel(QStringLiteral("Panel_CheckBoxes2"), Sheet_Sorting);
    PlacePanels(Sheet_Sorting, Panel_InputFields2, Panel_CheckBoxes2);
    // The arrays hold the addresses of the member pointers, so the loop below can set the members
    // themselves. Both must keep the same order, as one index serves an edit and its box.
    const std::array<TBDBFloatEdit **, 3> sortEdits{&Edit_SortOrder1, &Edit_SortOrder2, &Edit_SortOrder3};
    const std::array<QCheckBox **, 3> sortBoxes{&Chk_Save_SortOrder1, &Chk_Save_SortOrder2, &Chk_Save_SortOrder3};
    for (size_t i = 0; i < sortEdits.size(); ++i) {
        // Object names and labels count from 1, so index 0 makes Edit_SortOrder1 and "Sortierung
        // 1".
        const QString number = QString::number(i + 1);
        auto *edit = new TBDBFloatEdit(Panel_InputFields2);
        edit->setObjectName(QStringLiteral("Edit_SortOrder") + number);
        SetSortEdit(edit);
        connect(edit, &TBDBRangeEdit::OnMinMaxError, this, &TDlgBildEigenschaften::MinMaxError);
        *sortEdits[i] = edit;
        *sortBoxes[i] = AddRow(Panel_InputFields2, Panel_CheckBoxes2, QStringLiteral("Label_SortOrder") + number,
                               QStringLiteral("Sortierung ") + number, edit, QStringLiteral("Chk_Save_SortOrder") + number);
    }
    // The three sort orders occupy rows 0 to 2; the empty row 3 takes up the spare height so that
    // they stay together at the top.
    static_cast<QGridLayout *>(Panel_InputFields2->layout())->setRowStretch(3, 1);

    Sheet_Benutzerdaten = new QWidget();
    Sheet_Benutzerdaten->setObjectName(QStringLiteral("Sheet_Benutzerdaten"));
    PageControl->addTab(Sheet_Benutzerdaten, QStringLiteral("Benutzerdaten"));
    ScrollBox_Benutzerdaten = new QScrollArea(Sheet_Benutzerdaten);
    ScrollBox_Benutzerdaten->setObjectName(QStringLiteral("ScrollBox_Benutzerdaten"));
    ScrollBox_Benutzerdaten->setWidgetResizable(true);
    ScrollBox_Benutzerdaten->setFrameShape(QFrame::NoFrame);
    (new QVBoxLayout(Sheet_Benutzerdaten))->addWidget(ScrollBox_Benutzerdaten);

    for (TRecordComboBox *combo : {Cb_Qualitaet_, Cb_Copyright_}) {
        combo->setEditable(false);
        combo->setMaxVisibleItems(kComboRows);
        ClearOnDelete(combo);
    }
    connect(Edit_MakeDate, &TBDBEdit::OnInputError, this, &TDlgBildEigenschaften::Edit_MakeDateInputError);
    connect(Edit_MakeTime, &TBDBEdit::OnInputError, this, &TDlgBildEigenschaften::Edit_MakeTimeInputError);

    ApplyPictureEditRight({Panel_InputFields1, Panel_InputFields2}, {Panel_CheckBoxes1, Panel_CheckBoxes2});
    // The quality levels do not depend on the pictures, so they can be listed here, in time for
    // LoadFromPictures to select one.
    FillQualityCombo();
}

// The combo entries own the data records they show. They are cleared here, before the base class
// destroys the combos as child widgets.
TDlgBildEigenschaften::~TDlgBildEigenschaften()
{
    ClearComboRecords(Cb_Qualitaet_);
    ClearComboRecords(Cb_Copyright_);
}

// Adds one line to both panels: label and control on the input side, the save box in the same row
// on the other. The row number is taken from the input grid alone, so the two panels must be
// filled only through this method, in pairs.
QCheckBox *TDlgBildEigenschaften::AddRow(QWidget *inputs, QWidget *boxes, const QString &labelName,
                                         const QString &labelText, QWidget *control, const QString &boxName)
{
    auto *grid = static_cast<QGridLayout *>(inputs->layout());
    // A new QGridLayout already reports one row although it is empty, so the count alone would
    // leave row 0 unused. With nothing at 0,0 the first call takes row 0; the second finds a count
    // of 1 and an item there, and takes row 1.
    const int row = grid->rowCount() == 1 && !grid->itemAtPosition(0, 0) ? 0 : grid->rowCount();
    auto *label = new QLabel(labelText, inputs);
    label->setObjectName(labelName);
    label->setBuddy(control);
    // Only the memo is tall; its label and box line up with its first line instead of its middle.
    const bool tall = qobject_cast<QPlainTextEdit *>(control) != nullptr;
    grid->addWidget(label, row, 0, tall ? Qt::AlignTop : Qt::AlignVCenter);
    // Dates, times and numbers need no room of a text.
    const bool narrow = qobject_cast<TBDBRangeEdit *>(control) || qobject_cast<TBDBDateEdit *>(control)
                        || qobject_cast<TBDBTimeEdit *>(control);
    if (narrow) {
        control->setFixedWidth(kNarrowInputWidth);
        grid->addWidget(control, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        control->setMinimumWidth(kInputWidth);
        grid->addWidget(control, row, 1);
    }

    auto *box = NewSaveBox(boxName, control, boxes);
    auto *boxGrid = static_cast<QGridLayout *>(boxes->layout());
    boxGrid->addWidget(box, row, 0, tall ? Qt::AlignTop : Qt::AlignVCenter);
    // The two panels lay out apart; equal row heights keep each box beside its field.
    const int controlHeight = std::min(control->sizeHint().height(), control->maximumHeight());
    // The control's hint was capped by its maximum height because the memo is fixed at 110: a hint
    // of 192, for example, would otherwise make the row far too high. The tallest of label,
    // control and box sets the row in both grids.
    const int height = std::max({label->sizeHint().height(), controlHeight, box->sizeHint().height()});
    grid->setRowMinimumHeight(row, height);
    boxGrid->setRowMinimumHeight(row, height);
    // Controls of one line are fixed at their hint so that they do not grow with the row. The memo
    // already has its own fixed height.
    if (!tall)
        control->setFixedHeight(control->sizeHint().height());
    return box;
}

// Clears the list first, so it can be called again without doubling entries, and leaves it empty
// when there is no database. The row with the key "-" is left out by the query, as it means no
// quality.
void TDlgBildEigenschaften::FillQualityCombo()
{
    ClearComboRecords(Cb_Qualitaet_);
    if (!DataBase)
        return;
    // Listed by level, not by name.
    const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tQualitaeten)->SelectWhere(
        QStringLiteral("ukey <> ? order by stufe"), false, {QStringLiteral("-")});
    rows->Reset();
    // Each current record is taken over by a unique_ptr and passes through its item into the
    // combo, so the entries outlive the result set.
    while (rows->Next())
        Cb_Qualitaet_->AddRecord(std::make_unique<ZRecordItem>(std::unique_ptr<ZDataRecord>(rows->Current())));
    // A combo selects the first entry added to it by itself. Without this reset, pictures of
    // differing quality would seem to share the lowest level.
    Cb_Qualitaet_->setCurrentIndex(-1);
}

void TDlgBildEigenschaften::FillCopyrightCombo(const QString &mergedKey)
{
    ClearComboRecords(Cb_Copyright_);
    if (!DataBase)
        return;
    // The holder in force is listed even when not marked for copyright.
    const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tPersonen)->SelectWhere(
        QStringLiteral("forcopyright = '1' or ukey = ?"), false, {mergedKey});
    rows->Reset();
    while (rows->Next())
        Cb_Copyright_->AddRecord(std::make_unique<ZCopyrightItem>(std::unique_ptr<ZDataRecord>(rows->Current())));
    // The query sets no order, so the model is sorted once the entries are in. The selection is
    // reset afterwards, as in the quality list.
    Cb_Copyright_->model()->sort(0);
    Cb_Copyright_->setCurrentIndex(-1);
}

// Runs in three steps: build or hide the user data sheet, fold the fields of each picture into
// accumulators, then show what is shared. Fields that differ are not touched and keep the blank
// state from the constructor, so the method is meant for a freshly created dialog.
void TDlgBildEigenschaften::LoadFromPictures()
{
    const bool single = PictureCount() == 1;
    // User-defined fields are not merged, so they are offered for exactly one picture. Their
    // controls must exist before the loop below loads values into them.
    if (single) {
        BuildUserFieldControls(
            QStringLiteral("1000"), this, Sheet_Benutzerdaten,
            [this](TBDBEdit *sender, const QString &min, const QString &max) { MinMaxError(sender, min, max); },
            ScrollBox_Benutzerdaten);
    } else {
        PageControl->setTabVisible(PageControl->indexOf(Sheet_Benutzerdaten), false);
    }

    ZMergedText caption, exportCaption, quality, copyright, group, description;
    ZMerged<QDate> date;
    ZMerged<QTime> time;
    std::array<ZMergedNumber, 3> sortOrders;
    const std::array<uint32_t, 3> sortFields{ZBild::FieldSortOrder1, ZBild::FieldSortOrder2, ZBild::FieldSortOrder3};
    ForEachPicture([&](ZBild &picture) {
        caption.Fold(MergeTextOf(picture, FieldIdCaption));
        exportCaption.Fold(MergeTextOf(picture, ZBild::FieldCaptionExport));
        quality.Fold(MergeTextOf(picture, ZBild::FieldQualitaet));
        date.Fold(picture.FieldByID(ZBild::FieldMakeDate)->AsDate());
        time.Fold(picture.FieldByID(ZBild::FieldMakeTime)->AsTime());
        // This folds the holder in force, which may come from the film, and not the picture's own
        // field. What is shown can therefore differ from the field that saving writes to.
        copyright.Fold(picture.GetEffectiveCopyright()->AsString());
        group.Fold(MergeTextOf(picture, ZBild::FieldGruppe));
        description.Fold(DescriptionOf(picture));
        for (size_t i = 0; i < sortFields.size(); ++i)
            sortOrders[i].Fold(MergeNumberOf(picture, sortFields[i]));
        if (single)
            LoadUserFieldValues(&picture, Sheet_Benutzerdaten);
    });

    // Accepts whatever value is shared; used for fields where no value needs to be ruled out.
    const auto any = [](const auto &) { return true; };
    if (Shows(caption, any))
        Edit_Caption->SetValue(caption.Value());
    if (Shows(exportCaption, any))
        Edit_CaptionExport->SetValue(exportCaption.Value());
    if (quality.Shared())
        SelectComboKey(Cb_Qualitaet_, quality.Value());
    // Pictures that all lack a date share an invalid one, which must not reach the edit; the field
    // then stays blank.
    if (Shows(date, [](const QDate &d) { return d.isValid(); }))
        Edit_MakeDate->SetValue(date.Value());
    if (Shows(time, any))
        Edit_MakeTime->SetValue(time.Value());
    // The list can be filled only now, because it has to include the merged holder, and it must be
    // filled before the selection, which looks for the key among its entries.
    FillCopyrightCombo(copyright.Shared() ? copyright.Value() : QString());
    if (copyright.Shared())
        SelectComboKey(Cb_Copyright_, copyright.Value());
    if (Shows(group, any))
        Edit_Gruppe->SetValue(group.Value());
    if (Shows(description, any))
        Memo_LangText->setPlainText(description.Value());
    TBDBFloatEdit *sortEdits[] = {Edit_SortOrder1, Edit_SortOrder2, Edit_SortOrder3};
    // Three pictures with order 7 show 7, while 7 and 8 leave the field blank. A shared 0 or a
    // missing value is not shown either, since it lies below the edit's range.
    for (size_t i = 0; i < sortOrders.size(); ++i)
        if (Shows(sortOrders[i], [](const std::optional<double> &v) { return v && *v > 0; }))
            sortEdits[i]->SetValue(*sortOrders[i].Value());
    // This comes last, after the inputs have been filled, so that only later changes count. The
    // search covers the whole dialog, and the name prefix restricts it to the save boxes; a new
    // save box must carry that prefix to be reset here.
    for (QCheckBox *box : findChildren<QCheckBox *>())
        if (box->objectName().startsWith(QLatin1String("Chk_Save_")))
            box->setChecked(false);
}

// The callback runs for one picture at a time and reads the inputs directly, so the pictures
// receive the same values. A field whose box is not ticked is skipped, which lets pictures with
// different captions keep them while, say, their group is changed together.
void TDlgBildEigenschaften::Action_OkayExecute()
{
    const bool single = PictureCount() == 1;
    SavePictures(PageControl, QStringLiteral("PICTURE_PROPERTIES_SAVE"), true, [this, single](ZBild &picture) {
        if (Chk_Save_Caption->isChecked())
            picture.FieldByID(FieldIdCaption)->SetAsString(Edit_Caption->text());
        if (Chk_Save_CaptionExport->isChecked())
            picture.FieldByID(ZBild::FieldCaptionExport)->SetAsString(Edit_CaptionExport->text());
        if (Chk_Save_Qualitaet->isChecked()) {
            QString key;
            GetComboKey(Cb_Qualitaet_, key);
            picture.FieldByID(ZBild::FieldQualitaet)->SetAsString(key);
        }
        if (Chk_Save_MakeDate->isChecked()) {
            const QVariant date = Edit_MakeDate->GetValue();
            // A blank date is written as null explicitly, because toDate on a null value would
            // give an invalid date instead.
            if (date.isNull())
                picture.FieldByID(ZBild::FieldMakeDate)->SetAsVariant(QVariant());
            else
                picture.FieldByID(ZBild::FieldMakeDate)->SetAsDate(date.toDate());
        }
        if (Chk_Save_MakeTime->isChecked())
            picture.FieldByID(ZBild::FieldMakeTime)->SetAsTime(Edit_MakeTime->GetValue());
        // The film is checked per picture: if one of three pictures has a film with its own
        // holder, the other two still receive the chosen one.
        if (Chk_Save_Copyright->isChecked() && !FilmHoldsCopyright(picture)) {
            QString key;
            GetComboKey(Cb_Copyright_, key);
            picture.FieldByID(ZBild::FieldCopyright)->SetAsString(key);
        }
        if (Chk_Save_Gruppe->isChecked())
            picture.FieldByID(ZBild::FieldGruppe)->SetAsString(Edit_Gruppe->text());
        if (Chk_Save_LangText->isChecked()) {
            // Applies the length limit once more to the text that is stored. Two lines of text
            // become a list of two strings, matching the join in DescriptionOf.
            const QString text = Memo_LangText->toPlainText().left(kDescriptionLength);
            // An empty memo is no lines: one empty line would be a change of an empty field.
            picture.FieldByID(ZBild::FieldLangText)->SetAsStrings(text.isEmpty() ? QStringList()
                                                                                 : text.split(QLatin1Char('\n')));
        }
        // Ties each box to its field and edit, so that one loop handles the three sort orders. A
        // wrong pairing here would write a value into another order's field.
        const std::pair<QCheckBox *, std::pair<uint32_t, TBDBFloatEdit *>> sorts[] = {
            {Chk_Save_SortOrder1, {ZBild::FieldSortOrder1, Edit_SortOrder1}},
            {Chk_Save_SortOrder2, {ZBild::FieldSortOrder2, Edit_SortOrder2}},
            {Chk_Save_SortOrder3, {ZBild::FieldSortOrder3, Edit_SortOrder3}},
        };
        for (const auto &[box, target] : sorts)
            if (box->isChecked())
                WriteSortOrder(picture, target.first, target.second);
        // User-defined fields have no save boxes, so they are written on each confirmation. The
        // condition matches the one in LoadFromPictures, since the controls are built for a single
        // picture only.
        if (single)
            SaveUserFieldValues(picture, Sheet_Benutzerdaten);
    });
}

// The filter only observes the focus changes of the memo. Each event still goes on to the base
// class, so the memo handles it as usual.
bool TDlgBildEigenschaften::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo_LangText) {
        if (event->type() == QEvent::FocusIn)
            Memo_LangTextEnter();
        else if (event->type() == QEvent::FocusOut)
            Memo_LangTextExit();
    }
    return TDlgPictureForm::eventFilter(watched, event);
}

void TDlgBildEigenschaften::Memo_LangTextEnter()
{
    // Inside the description Enter starts a new line instead of confirming the dialog.
    Action_Okay->setShortcuts({});
}

void TDlgBildEigenschaften::Memo_LangTextExit()
{
    // Gives the confirm action both keys back, Return on the main block and Enter on the number
    // pad. Without this, neither would confirm the dialog after a visit to the description.
    Action_Okay->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
}

void TDlgBildEigenschaften::Edit_MakeDateInputError(TBDBEdit *, const QString &value)
{
    ShowLangErrorFmt(kInvalidDateText, {value});
}

void TDlgBildEigenschaften::Edit_MakeTimeInputError(TBDBEdit *, const QString &value)
{
    ShowLangErrorFmt(kInvalidTimeText, {value});
}

// Serves the sort orders and, through the callback given to BuildUserFieldControls, the
// user-defined fields as well. The limits arrive as finished text, so the message needs no
// knowledge of the field.
void TDlgBildEigenschaften::MinMaxError(TBDBEdit *, const QString &min, const QString &max)
{
    ShowLangErrorFmt(kRangeText, {min, max});
}

// The dialog gets the keys handed in by the transaction before it loads, as LoadFromPictures
// counts and reads those pictures. Ownership moves to RunPictureEditDialog, whose result is passed
// on to the caller.
bool ExecutePictureProperties(const QStringList &keys)
{
    return RunPictureEditDialog(keys, [](const QStringList &locked) {
        std::unique_ptr<TDlgBildEigenschaften> dialog(TDlgOrvena::create<TDlgBildEigenschaften>(ActiveOwnerForm()));
        dialog->SetPictureKeys(locked);
        dialog->LoadFromPictures();
        return std::unique_ptr<QDialog>(std::move(dialog));
    });
}
