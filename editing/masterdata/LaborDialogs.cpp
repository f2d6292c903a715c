/*
 * Edits the master data of a photo lab: recipes with their chemicals, baths, and processes with
 * their ordered baths. A property dialog loads its EditedRecord() into controls, checks the input
 * and writes it back in SaveToRecord(). Child rows live as records inside the list model under
 * ZOrderedRows, and nothing of them reaches the database until SaveToRecord() deletes the stored
 * rows and inserts the listed ones again. New children come from two modal helpers, EditChemical()
 * and ChooseBath(). The property dialogs open through the registry, so RegisterLaborDialogs() has
 * to run first.
 */
#include "masterdata/LaborDialogs.h"

#include "framework/ChoiceList.h"
#include "framework/NamedWidgets.h"
#include "framework/DialogRegistry.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaEdit.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/Labor.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

using columndata::tBaeder;
using columndata::tChemikalien;
using columndata::tProzessbaeder;
using columndata::tRezepturen;

namespace labordialogs {

// These three are text numbers handed to ShowLangError() when a required choice is empty, in
// ValidateProcessType() and in the bath's ValidateInput().
constexpr int kNoFilmTypeText = 321;
constexpr int kNoRecipeText = 322;
constexpr int kNoPaperText = 325;
constexpr int kNameLength = 80;
// Has to match the code in kBad below: the bath chooser checks the create right with it and opens
// the dialog for a new bath through it.
const QString kBathCode = QStringLiteral("0420");

// Makes a non-nullable number edit with the range 0 to max, both ends included in the call. A
// caller that must exclude zero sets a narrower range afterwards, as the chemical dialog does.
TBDBFloatEdit *Amount(QWidget *parent, const char *name, int decimals, double max)
{
    auto *edit = new TBDBFloatEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDecimals(decimals);
    edit->SetNullable(false);
    edit->SetRange(0, max);
    return edit;
}

// A number edit with its unit after it, as one field of the general tab.
QWidget *WithUnit(QWidget *parent, QWidget *edit, QLabel *unit)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // Setting the parent moves the edit and the label out of the sheet they were created on. From
    // here the box deletes them, while the dialog's member pointers stay valid.
    edit->setParent(box);
    unit->setParent(box);
    row->addWidget(edit);
    row->addWidget(unit);
    row->addStretch();
    return box;
}

QToolBar *ListBar(QWidget *parent, const char *name)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return bar;
}

TOrvenaListView *ReportList(QWidget *parent, const char *name, QStandardItemModel *model)
{
    TOrvenaListView *list = NewSelectList(parent, QString::fromLatin1(name), model);
    // The first column takes the width the other columns leave over.
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->setMinimumSize(440, 200);
    return list;
}

// Marks the header of the given columns as right-aligned. ZOrderedRows::Append() reads this header
// role to align its cells, so call this before any row is appended; rows already there would not
// follow.
void AlignRight(QStandardItemModel *model, std::initializer_list<int> columns)
{
    for (int column : columns)
        model->setHeaderData(column, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
}

// Formats with the default locale and at most ten significant digits, without trailing zeros:
// under a German locale 20.5 becomes "20,5" and 20.0 becomes "20".
QString NumberText(double value)
{
    return QLocale().toString(value, 'g', 10);
}

// Returns a record the caller owns, or null when the key refers to nothing. An empty key and "-"
// both count as no reference and cost no query, so callers have to test the result.
std::unique_ptr<ZDataRecord> FindRow(int table, const QString &key)
{
    if (key.isEmpty() || key == QLatin1String("-"))
        return nullptr;
    return DataBase->GetTable(table)->FindByUkey(key);
}

// A missing row gives an empty text, so a dangling or empty reference shows as a blank cell and
// not as an error.
QString CaptionOf(int table, const QString &key)
{
    const std::unique_ptr<ZDataRecord> row = FindRow(table, key);
    return row ? row->FieldByID(FieldIdCaption)->AsString() : QString();
}

// The rows of the owner in position order, each a record of its own.
std::vector<std::unique_ptr<ZDataRecord>> ChildRows(int table, const QString &ownerColumn, const QString &ownerKey)
{
    // The column names become part of the SQL text, so ownerColumn must be a fixed name from the
    // code; only the owner's key is bound as a value.
    const QString position = DataBase->SpezialFields().PositionColumnName();
    const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(table)->SelectWhere(
        ownerColumn + QStringLiteral(" = ? order by ") + position, false, {ownerKey});
    std::vector<std::unique_ptr<ZDataRecord>> children;
    while (rows->Next()) {
        children.emplace_back(rows->Current());
        // Clears the mark so that Modified() later tells only of changes made after loading, which
        // ZOrderedRows::Changed() builds on.
        children.back()->SetModified(false);
    }
    return children;
}

// A cell of the bath chooser that sorts by its own value: text with umlauts expanded, or number.
class ZBathCell : public QStandardItem
{
public:
    // The shown text and the sort value are separate, so a cell can read "90s" and still sort by
    // 90.
    ZBathCell(const QString &text, const QVariant &sortValue) : QStandardItem(text), FSort(sortValue)
    {
        setEditable(false);
    }
    bool operator<(const QStandardItem &other) const override
    {
        const auto *cell = dynamic_cast<const ZBathCell *>(&other);
        if (!cell)
            return QStandardItem::operator<(other);
        // Only a value stored as double is compared as a number; an int would fall through to the
        // text comparison below. As numbers 90 comes before 600, while as texts "600" would come
        // before "90".
        if (FSort.typeId() == QMetaType::Double)
            return FSort.toDouble() < cell->FSort.toDouble();
        return CompareUmlaut(FSort.toString(), cell->FSort.toString()) < 0;
    }

private:
    QVariant FSort;
};

// Gives the dialog classes one common function signature, so that an instance of this template can
// be registered as a factory. The new dialog is handed over as a plain pointer.
template <class T> TDlgEigenschaften *MakeDialog(const ZDialogDesc &desc, QWidget *parent)
{
    return new T(desc, parent);
}

// The names are stored as typed.
const ZDialogDesc kRezeptur{"0410", "DlgRezepturEigenschaften", "REZEPTUR",
                            {{ZControlKind::RecordCombo, "HawaHerstCombo_", "Hersteller", ZRezeptur::FieldHersteller, 0, 0,
                              0, "AddHawaHerstButton", 0}},
                            true};
// The control name "RezepturenCombo_" is looked up again in TDlgBadEigenschaften::ValidateInput(),
// so both places have to change together.
const ZDialogDesc kBad{"0420", "DlgBadEigenschaften", "BAD",
                       {{ZControlKind::RecordCombo, "RezepturenCombo_", "Rezeptur", ZBad::FieldRezeptur, 0, 0, 0,
                         "AddRezepturButton", 410},
                        {ZControlKind::Memo, "Memo_Anwendung", "Anwendung", ZBad::FieldAnwendung}},
                       true};
// The control list is empty because the process dialog builds its own controls in the constructors
// of its class and of TDlgProzessTypEigenschaften.
const ZDialogDesc kProzess{"0430", "DlgProzessEigenschaften", "PROZESS", {}, true};

} // namespace labordialogs

namespace lab = labordialogs;

// ---- chemical ----

TDlgChemikalie::TDlgChemikalie(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgChemikalie"), parent)
{
    setWindowTitle(QStringLiteral("Chemikalie"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    Edit_Bezeichnung = new QLineEdit(this);
    Edit_Bezeichnung->setObjectName(QStringLiteral("Edit_Bezeichnung"));
    Edit_Bezeichnung->setMaxLength(lab::kNameLength);
    Edit_Bezeichnung->setMinimumWidth(260);
    Label_Bezeichnung = NewNamedLabel(this, "Label_Bezeichnung", "Bezeichnung", Edit_Bezeichnung);
    Edit_Menge = lab::Amount(this, "Edit_Menge", 1, 10000);
    // Replaces the lower limit 0 set by Amount(): 0.1 is the smallest amount above zero that one
    // decimal can show, so an amount of zero is out of range.
    Edit_Menge->SetRange(0.1, 10000);
    Label_Menge = NewNamedLabel(this, "Label_Menge", "Menge", Edit_Menge);
    Cb_Einheit = new QComboBox(this);
    Cb_Einheit->setObjectName(QStringLiteral("Cb_Einheit"));
    // The index of the entry is the stored value, 0 for ml and 1 for g. Reordering the entries
    // would change the meaning of stored chemicals.
    Cb_Einheit->addItems({QStringLiteral("ml"), QStringLiteral("g")});
    Label_Einheit = NewNamedLabel(this, "Label_Einheit", "Einheit", Cb_Einheit);
    grid->addWidget(Label_Bezeichnung, 0, 0);
    grid->addWidget(Edit_Bezeichnung, 0, 1);
    grid->addWidget(Label_Menge, 1, 0);
    grid->addWidget(Edit_Menge, 1, 1, Qt::AlignLeft);
    grid->addWidget(Label_Einheit, 2, 0);
    grid->addWidget(Cb_Einheit, 2, 1, Qt::AlignLeft);
    layout->addLayout(grid);
    // Takes the focus on OK, so the edits check what they hold before anything is taken.
    PanelFocus = new QWidget(this);
    PanelFocus->setObjectName(QStringLiteral("PanelFocus"));
    PanelFocus->setFocusPolicy(Qt::StrongFocus);
    PanelFocus->setFixedSize(1, 1);
    layout->addWidget(PanelFocus);
    Action_Okay = NewChoiceAction(this, "Action_Okay", QStringLiteral("OK"), {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Action_Cancel = NewChoiceAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), {QKeySequence(Qt::Key_Escape)});
    AddChoiceButtons(this, layout, {Action_Okay, Action_Cancel});
    // Tells the user both limits when the edit finds its value out of range, which can happen when
    // the focus leaves it on OK.
    connect(Edit_Menge, &TBDBRangeEdit::OnMinMaxError, this, [](TBDBEdit *, const QString &min, const QString &max) {
        ShowLangErrorFmt(288, {min, max});
    });
    connect(Action_Okay, &QAction::triggered, this, &TDlgChemikalie::Action_OkayExecute);
    connect(Action_Cancel, &QAction::triggered, this, [this] { done(mrCancel); });
}

void TDlgChemikalie::LoadFrom(const ZDataRecord &chemical)
{
    Edit_Bezeichnung->setText(chemical.FieldByID(FieldIdCaption)->AsString());
    Edit_Menge->SetValue(chemical.FieldByID(ZChemikalie::FieldMenge)->AsFloat());
    // The clamp keeps the index on one of the two entries: a stored 5 shows as g, a stored -1 as
    // ml. SaveTo() then writes the shown entry back.
    Cb_Einheit->setCurrentIndex(std::clamp(chemical.FieldByID(ZChemikalie::FieldEinheit)->AsInteger(), 0, 1));
}

// Writes into the caller's record only. Storing it in the database is left to the recipe's
// SaveToRecord(), so a chemical edited here is still dropped if the recipe dialog is cancelled.
void TDlgChemikalie::SaveTo(ZDataRecord &chemical)
{
    chemical.FieldByID(FieldIdCaption)->SetAsString(Edit_Bezeichnung->text());
    chemical.FieldByID(ZChemikalie::FieldMenge)->SetAsFloat(Edit_Menge->GetValue().toDouble());
    chemical.FieldByID(ZChemikalie::FieldEinheit)->SetAsInteger(Cb_Einheit->currentIndex());
}

// Checks in three steps and stays open at the first that fails: the focus move, which makes the
// active edit check itself, then the name, then the amount. The record is not touched here;
// EditChemical() copies the values after the dialog has closed with mrOk.
void TDlgChemikalie::Action_OkayExecute()
{
    if (!MoveFocusFromEdit(this, PanelFocus))
        return;
    if (!CheckRequiredEdit(Edit_Bezeichnung))
        return;
    // An amount never typed in is 0, which lies outside the range as well.
    if (!Edit_Menge->IsValid(true)) {
        Edit_Menge->setFocus();
        return;
    }
    done(mrOk);
}

// Runs the dialog on the given record and returns true only after OK. On cancel the record stays
// exactly as it was, so callers need no copy to go back to.
bool EditChemical(ZDataRecord &chemical)
{
    QPointer<TDlgChemikalie> dialog = TDlgOrvena::create<TDlgChemikalie>(ActiveOwnerForm());
    dialog->LoadFrom(chemical);
    const int result = dialog->exec();
    // exec() runs an event loop in which the dialog can be destroyed, for instance along with its
    // parent. The QPointer is null then, and neither the dialog nor its input may be used.
    if (!dialog)
        return false;
    // Takes over the dialog so that it is deleted on both paths below.
    const std::unique_ptr<TDlgChemikalie> owned(dialog.data());
    if (result != mrOk)
        return false;
    owned->SaveTo(chemical);
    return true;
}

// ---- ordered rows ----

void ZOrderedRows::Clear()
{
    // Removing the rows deletes their items and with them the records, so pointers taken from
    // Record() are invalid afterwards.
    FModel->removeRows(0, FModel->rowCount());
    // An emptied list counts as a fresh start, not as a removal by the user.
    FRemoved = false;
}

// Takes over the record and adds it as the last row. PositionField has to be set before the first
// call, because the position is written here.
void ZOrderedRows::Append(std::unique_ptr<ZDataRecord> record, const QStringList &texts)
{
    // The first cell carries the record and starts without text; SetTexts() fills all cells once
    // the row is in the model.
    QList<QStandardItem *> cells{new ZRecordListItem(std::move(record), QString())};
    for (int column = 1; column < FModel->columnCount(); ++column) {
        auto *cell = new QStandardItem;
        cell->setEditable(false);
        if (column > 0 && FModel->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).isValid())
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cells.append(cell);
    }
    FModel->appendRow(cells);
    SetTexts(FModel->rowCount() - 1, texts);
    ZDataRecord *added = Record(FModel->rowCount() - 1);
    // Positions run from 1 without gaps. If stored rows come with 1, 2, 4, the third is set to 3
    // here, which is why the loading methods call SetUnchanged() after the last Append().
    if (added->FieldByID(PositionField)->AsInteger() != FModel->rowCount())
        added->FieldByID(PositionField)->SetAsInteger(FModel->rowCount());
}

// Changes the shown texts only, never the record. Surplus texts are ignored, and columns without a
// text keep what they show.
void ZOrderedRows::SetTexts(int row, const QStringList &texts)
{
    for (int column = 0; column < FModel->columnCount() && column < texts.size(); ++column)
        FModel->item(row, column)->setText(texts[column]);
}

// The row must exist. The record still belongs to the list, so the pointer must not be kept across
// Remove() or Clear().
ZDataRecord *ZOrderedRows::Record(int row) const
{
    return RecordOfRow(FModel->item(row, 0));
}

int ZOrderedRows::Count() const
{
    return FModel->rowCount();
}

// Returns -1 when no row is current. Move() and Remove() ignore that value, so the actions can
// pass the result on without a check.
int ZOrderedRows::Current() const
{
    const QModelIndex current = FList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// A row outside the list, such as -1 or row 0 of an empty list, clears the current row.
void ZOrderedRows::SetCurrent(int row)
{
    if (row >= 0 && row < FModel->rowCount())
        FList->setCurrentIndex(FModel->index(row, 0));
    else
        FList->setCurrentIndex(QModelIndex());
}

// Shifts a row by step and keeps it current; a move past either end does nothing.
void ZOrderedRows::Move(int row, int step)
{
    const int other = row + step;
    if (row < 0 || other < 0 || row >= Count() || other >= Count())
        return;
    // takeRow() hands the cells over without deleting them, so the record moves along. The target
    // index still fits after the row is out: moving A down in A, B, C leaves B, C, and inserting
    // at 1 gives B, A, C.
    const QList<QStandardItem *> cells = FModel->takeRow(row);
    FModel->insertRow(other, cells);
    Renumber();
    SetCurrent(other);
}

void ZOrderedRows::Remove(int row)
{
    if (row < 0 || row >= Count())
        return;
    FModel->removeRow(row);
    // Has to be remembered apart from the records: removing the last of three rows leaves
    // positions 1 and 2 as they are, so no remaining record would show the change.
    FRemoved = true;
    Renumber();
    // Selects the row that moved up into the gap, or the new last row. In a list now empty the
    // minimum is -1, which clears the current row.
    SetCurrent(std::min(row, Count() - 1));
}

// Brings the position fields back in line with the screen order, row 0 holding position 1. It has
// to follow each change of order, since the rows are later read back from the database by this
// field.
void ZOrderedRows::Renumber()
{
    for (int row = 0; row < Count(); ++row) {
        ZField *position = Record(row)->FieldByID(PositionField);
        // Only a position that really moves marks its record.
        if (position->AsInteger() != row + 1)
            position->SetAsInteger(row + 1);
    }
}

// True after a removal, or when a record carries its modified mark through an edit or a new
// position. The dialogs rewrite the stored rows only in that case.
bool ZOrderedRows::Changed() const
{
    if (FRemoved)
        return true;
    for (int row = 0; row < Count(); ++row)
        if (Record(row)->Modified())
            return true;
    return false;
}

// Makes the present list the state that Changed() compares with. Call it after loading, since
// Append() may have marked records by correcting positions.
void ZOrderedRows::SetUnchanged()
{
    FRemoved = false;
    for (int row = 0; row < Count(); ++row)
        Record(row)->SetModified(false);
}

// ---- recipe ----

TDlgRezepturEigenschaften::TDlgRezepturEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent), FModel(new QStandardItemModel(0, 3, this)), FRows(FModel, nullptr)
{
    Edit_Zielmenge = lab::Amount(Sheet_Allgemein, "Edit_Zielmenge", 1, 10000);
    Label_Zielmenge = NewNamedLabel(Sheet_Allgemein, "Label_Zielmenge", "Zielmenge", Edit_Zielmenge);
    Label_ZielmengeEinheit = NewNamedLabel(Sheet_Allgemein, "Label_ZielmengeEinheit", "ml");
    AddGeneralRow(Label_Zielmenge, lab::WithUnit(Sheet_Allgemein, Edit_Zielmenge, Label_ZielmengeEinheit));

    Sheet_Chemikalien = AddSheet(QStringLiteral("Sheet_Chemikalien"), QStringLiteral("Chemikalien"));
    auto *layout = new QVBoxLayout(Sheet_Chemikalien);
    Bar_Chemikalien = lab::ListBar(Sheet_Chemikalien, "Bar_Chemikalien");
    // Creates an action with its shortcut, ties it to a method of this dialog and puts it on the
    // toolbar, which therefore has to exist already. The texts go through fromUtf8() because they
    // contain umlauts.
    auto action = [this](const char *name, const char *text, const char *hint, QKeySequence key, void (TDlgRezepturEigenschaften::*run)()) {
        QAction *created = NewFormAction(this, name, QString::fromUtf8(text), QString::fromUtf8(hint), {key}, [this, run] { (this->*run)(); });
        Bar_Chemikalien->addAction(created);
        return created;
    };
    Action_Add_Chemical = action("Action_Add_Chemical", "Hinzufügen", "Neue Chemikalie", QKeySequence(Qt::CTRL | Qt::Key_N),
                                 &TDlgRezepturEigenschaften::Action_Add_ChemicalExecute);
    Action_Edit_Chemical = action("Action_Edit_Chemical", "Bearbeiten", "Chemikalie bearbeiten", QKeySequence(Qt::Key_F2),
                                  &TDlgRezepturEigenschaften::Action_Edit_ChemicalExecute);
    Action_Remove_Chemical = action("Action_Remove_Chemical", "Entfernen", "Chemikalie entfernen",
                                    QKeySequence(Qt::CTRL | Qt::Key_Delete), &TDlgRezepturEigenschaften::Action_Remove_ChemicalExecute);
    Action_Up_Chemical = action("Action_Up_Chemical", "Rauf", "Chemikalie eine Position rauf", QKeySequence(Qt::CTRL | Qt::Key_U),
                                &TDlgRezepturEigenschaften::Action_Up_ChemicalExecute);
    Action_Down_Chemical = action("Action_Down_Chemical", "Runter", "Chemikalie eine Position runter",
                                  QKeySequence(Qt::CTRL | Qt::Key_D), &TDlgRezepturEigenschaften::Action_Down_ChemicalExecute);
    FModel->setHorizontalHeaderLabels({QStringLiteral("Bezeichnung"), QStringLiteral("Menge"), QStringLiteral("Einheit")});
    lab::AlignRight(FModel, {1});
    Lv_Chemikalien = lab::ReportList(Sheet_Chemikalien, "Lv_Chemikalien", FModel);
    // The list view exists only now, so the helper built without a view in the initializer list is
    // replaced. PositionField belongs to the replaced object and has to be set after this
    // assignment.
    FRows = ZOrderedRows(FModel, Lv_Chemikalien);
    FRows.PositionField = ZChemikalie::FieldPosition;
    layout->addWidget(Bar_Chemikalien);
    layout->addWidget(Lv_Chemikalien);
    connect(Lv_Chemikalien, &TOrvenaListView::OnChange, this, [this] { UpdateActions(); });
    connect(Lv_Chemikalien, &QAbstractItemView::doubleClicked, this, [this] { Action_Edit_ChemicalExecute(); });
}

// The texts follow the order of the column headers: name, amount, unit. The unit is clamped as in
// the chemical dialog, so the list and the dialog show the same one for an odd stored value.
QStringList TDlgRezepturEigenschaften::ChemicalTexts(const ZDataRecord &chemical)
{
    QString unit;
    AmountUnitText(std::clamp(chemical.FieldByID(ZChemikalie::FieldEinheit)->AsInteger(), 0, 1), unit);
    return {chemical.FieldByID(FieldIdCaption)->AsString(), lab::NumberText(chemical.FieldByID(ZChemikalie::FieldMenge)->AsFloat()),
            unit};
}

void TDlgRezepturEigenschaften::LoadFromRecord()
{
    TDlgEigenschaften::LoadFromRecord();
    ZEntry &recipe = *EditedRecord();
    Edit_Zielmenge->SetValue(recipe.FieldByID(ZRezeptur::FieldZielmenge)->AsFloat());
    FRows.Clear();
    // A new recipe has no stored chemicals, so its list stays empty and no query is made.
    if (!IsNewRecord())
        for (std::unique_ptr<ZDataRecord> &chemical :
             lab::ChildRows(tChemikalien, QStringLiteral("rezeptur"), recipe.Ukey())) {
            // The texts are taken before the record is moved away. Inside the Append() call the
            // order of evaluating the arguments is not fixed, and the pointer could already be
            // empty.
            const QStringList texts = ChemicalTexts(*chemical);
            FRows.Append(std::move(chemical), texts);
        }
    FRows.SetUnchanged();
    FRows.SetCurrent(0);
    // Called directly as well, because an empty list may not report a change of its current row,
    // and the buttons would keep their old state.
    UpdateActions();
}

// Enables only what works on the current row. With three rows and the first current, up is off and
// down is on; with no current row all four are off.
void TDlgRezepturEigenschaften::UpdateActions()
{
    const int row = FRows.Current();
    Action_Up_Chemical->setEnabled(row > 0);
    Action_Down_Chemical->setEnabled(row >= 0 && row < FRows.Count() - 1);
    Action_Edit_Chemical->setEnabled(row >= 0);
    Action_Remove_Chemical->setEnabled(row >= 0);
}

// Saves the recipe's own fields first and then the chemicals as a whole. Because they are replaced
// and not compared one by one, additions, edits, removals and moves all take the same path.
void TDlgRezepturEigenschaften::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    auto &recipe = dynamic_cast<ZRezeptur &>(*EditedRecord());
    recipe.FieldByID(ZRezeptur::FieldZielmenge)->SetAsFloat(Edit_Zielmenge->GetValue().toDouble());
    // An untouched list is not written at all, so the stored chemicals keep their rows.
    if (!FRows.Changed())
        return;
    // Inside the save's transaction: a failing row leaves the stored list as it was.
    recipe.DeleteChemicals();
    for (int row = 0; row < FRows.Count(); ++row) {
        ZDataRecord &chemical = *FRows.Record(row);
        // Loaded, not set: the row of a new recipe is not there yet (see the process's baths).
        chemical.FieldByID(ZChemikalie::FieldRezeptur)->LoadStorageText(recipe.Ukey());
        recipe.InsertChemical(chemical);
    }
}

void TDlgRezepturEigenschaften::Action_Add_ChemicalExecute()
{
    std::unique_ptr<ZEntry> chemical = NewEntityRecord(QStringLiteral("0009"));
    if (!chemical || !EditChemical(*chemical))
        return;
    // The key is given only after OK, so a cancelled dialog uses none up.
    chemical->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    const QStringList texts = ChemicalTexts(*chemical);
    FRows.Append(std::move(chemical), texts);
    FRows.SetCurrent(FRows.Count() - 1);
    UpdateActions();
}

void TDlgRezepturEigenschaften::Action_Edit_ChemicalExecute()
{
    const int row = FRows.Current();
    // EditChemical() works directly on the record in the list and sets it only on OK, so there is
    // nothing to undo on cancel. Afterwards only the shown texts need refreshing.
    if (row < 0 || !EditChemical(*FRows.Record(row)))
        return;
    FRows.SetTexts(row, ChemicalTexts(*FRows.Record(row)));
}

void TDlgRezepturEigenschaften::Action_Remove_ChemicalExecute()
{
    FRows.Remove(FRows.Current());
    UpdateActions();
}

void TDlgRezepturEigenschaften::Action_Up_ChemicalExecute()
{
    FRows.Move(FRows.Current(), -1);
    UpdateActions();
}

void TDlgRezepturEigenschaften::Action_Down_ChemicalExecute()
{
    FRows.Move(FRows.Current(), +1);
    UpdateActions();
}

// ---- process type ----

TDlgProzessTypEigenschaften::TDlgProzessTypEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    Cb_Prozesstyp = new QComboBox(Sheet_Allgemein);
    Cb_Prozesstyp->setObjectName(QStringLiteral("Cb_Prozesstyp"));
    // The index is the stored process type: 0 uses a film type, 1 uses a photo paper. The tests
    // for 0 and 1 in the code below rely on this order.
    Cb_Prozesstyp->addItems({QStringLiteral("Negativentwicklung"), QStringLiteral("Positiventwicklung")});
    Label_Prozesstyp = NewNamedLabel(Sheet_Allgemein, "Label_Prozesstyp", "Prozesstyp", Cb_Prozesstyp);
    AddGeneralRow(Label_Prozesstyp, Cb_Prozesstyp);
    FilmtypenCombo_ = new TRecordComboBox(Sheet_Allgemein);
    FilmtypenCombo_->setObjectName(QStringLiteral("FilmtypenCombo_"));
    FilmtypenCombo_->setMinimumContentsLength(20);
    Label_FilmtypenCombo = NewNamedLabel(Sheet_Allgemein, "Label_FilmtypenCombo", "Filmtyp", FilmtypenCombo_);
    AddGeneralRow(Label_FilmtypenCombo, FilmtypenCombo_);
    FotopapierCombo_ = new TRecordComboBox(Sheet_Allgemein);
    FotopapierCombo_->setObjectName(QStringLiteral("FotopapierCombo_"));
    FotopapierCombo_->setMinimumContentsLength(20);
    Label_FotopapierCombo = NewNamedLabel(Sheet_Allgemein, "Label_FotopapierCombo", "Fotopapier", FotopapierCombo_);
    AddGeneralRow(Label_FotopapierCombo, FotopapierCombo_);
    // activated comes only from a choice by the user, not from setCurrentIndex(). Code that sets
    // the type has to call Cb_ProzesstypChange() itself.
    connect(Cb_Prozesstyp, &QComboBox::activated, this, [this] { Cb_ProzesstypChange(); });
}

int TDlgProzessTypEigenschaften::ProcessType() const
{
    // A combo without a selection has index -1 and counts as type 0.
    return std::max(0, Cb_Prozesstyp->currentIndex());
}

void TDlgProzessTypEigenschaften::SetProcessType(int type)
{
    Cb_Prozesstyp->setCurrentIndex(std::clamp(type, 0, 1));
    Cb_ProzesstypChange();
}

// Leaves only the reference of the chosen type open for input and empties the other combo. Any
// caller that wants both combos locked has to disable them after this call, because it enables one
// of them.
void TDlgProzessTypEigenschaften::Cb_ProzesstypChange()
{
    const bool negative = ProcessType() == 0;
    FilmtypenCombo_->setEnabled(negative);
    Label_FilmtypenCombo->setEnabled(negative);
    FotopapierCombo_->setEnabled(!negative);
    Label_FotopapierCombo->setEnabled(!negative);
    (negative ? FotopapierCombo_ : FilmtypenCombo_)->setCurrentIndex(-1);
}

// The field ids are parameters because baths and processes hold the same three values in different
// fields. The type is set first, since setting it clears the combo of the other type; selecting
// the references earlier could lose one.
void TDlgProzessTypEigenschaften::LoadProcessType(uint32_t typeField, uint32_t filmTypeField, uint32_t paperField)
{
    ZEntry &record = *EditedRecord();
    SetProcessType(record.FieldByID(typeField)->AsInteger());
    // Both combos start empty, so no choice from before stays visible if a stored key selects
    // nothing.
    FilmtypenCombo_->setCurrentIndex(-1);
    FotopapierCombo_->setCurrentIndex(-1);
    SelectComboKey(FilmtypenCombo_, record.FieldByID(filmTypeField)->AsString());
    SelectComboKey(FotopapierCombo_, record.FieldByID(paperField)->AsString());
}

void TDlgProzessTypEigenschaften::SaveProcessType(uint32_t typeField, uint32_t filmTypeField, uint32_t paperField)
{
    ZEntry &record = *EditedRecord();
    const int type = ProcessType();
    record.FieldByID(typeField)->SetAsInteger(type);
    // Only the reference of the process type is kept; the other one is null.
    auto store = [&record](uint32_t field, const TRecordComboBox *combo, bool used) {
        const ZDataRecord *chosen = used ? SelectedComboRecord(combo) : nullptr;
        ZField *target = record.FieldByID(field);
        if (chosen)
            target->SetAsString(chosen->Ukey());
        else if (!target->IsNull())
            target->Clear();
    };
    store(filmTypeField, FilmtypenCombo_, type == 0);
    store(paperField, FotopapierCombo_, type == 1);
}

// Checks only the reference that the current type needs, shows one message and moves the focus to
// the empty combo, so the user lands where input is missing.
bool TDlgProzessTypEigenschaften::ValidateProcessType()
{
    if (ProcessType() == 0 && !SelectedComboRecord(FilmtypenCombo_)) {
        ShowLangError(lab::kNoFilmTypeText);
        FocusOnTabPage(FilmtypenCombo_);
        return false;
    }
    if (ProcessType() == 1 && !SelectedComboRecord(FotopapierCombo_)) {
        ShowLangError(lab::kNoPaperText);
        FocusOnTabPage(FotopapierCombo_);
        return false;
    }
    return true;
}

// ---- bath ----

TDlgBadEigenschaften::TDlgBadEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgProzessTypEigenschaften(desc, parent)
{
    Edit_MengeJeFilm = lab::Amount(Sheet_Allgemein, "Edit_MengeJeFilm", 1, 10000);
    Label_MengeJeFilm = NewNamedLabel(Sheet_Allgemein, "Label_MengeJeFilm", "Menge je Film", Edit_MengeJeFilm);
    AddGeneralRow(Label_MengeJeFilm, lab::WithUnit(Sheet_Allgemein, Edit_MengeJeFilm,
                                                   NewNamedLabel(Sheet_Allgemein, "Label_MengeJeFilmEinheit", "ml")));
    // No decimals: the duration is edited in whole seconds up to 3600 and is stored as an integer.
    Edit_Dauer = lab::Amount(Sheet_Allgemein, "Edit_Dauer", 0, 3600);
    Label_Dauer = NewNamedLabel(Sheet_Allgemein, "Label_Dauer", "Dauer", Edit_Dauer);
    AddGeneralRow(Label_Dauer, lab::WithUnit(Sheet_Allgemein, Edit_Dauer,
                                             NewNamedLabel(Sheet_Allgemein, "Label_DauerEinheit", "Sekunden")));
    Edit_Temperatur = lab::Amount(Sheet_Allgemein, "Edit_Temperatur", 1, 100);
    Label_Temperatur = NewNamedLabel(Sheet_Allgemein, "Label_Temperatur", "Temperatur", Edit_Temperatur);
    AddGeneralRow(Label_Temperatur, lab::WithUnit(Sheet_Allgemein, Edit_Temperatur,
                                                  NewNamedLabel(Sheet_Allgemein, "Label_TemperaturEinheit", "° Celsius")));
    for (TBDBFloatEdit *edit : {Edit_MengeJeFilm, Edit_Dauer, Edit_Temperatur})
        connect(edit, &TBDBRangeEdit::OnMinMaxError, this,
                [this](TBDBEdit *sender, const QString &min, const QString &max) { MinMaxError(sender, min, max); });
}

void TDlgBadEigenschaften::LoadFromRecord()
{
    TDlgEigenschaften::LoadFromRecord();
    ZEntry &bath = *EditedRecord();
    LoadProcessType(ZBad::FieldProzessTyp, ZBad::FieldFilmTyp, ZBad::FieldFotopapier);
    Edit_MengeJeFilm->SetValue(bath.FieldByID(ZBad::FieldMengeJeFilm)->AsFloat());
    Edit_Dauer->SetValue(bath.FieldByID(ZBad::FieldDauer)->AsInteger());
    Edit_Temperatur->SetValue(bath.FieldByID(ZBad::FieldTemperatur)->AsFloat());
    // A stored bath belongs to processes of its kind: its kind stays what it is.
    if (!IsNewRecord()) {
        // Has to come after LoadProcessType(), which enables one of the combos. The labels stay
        // readable where a value is present, so a bath with only a film type shows the paper label
        // greyed.
        Cb_Prozesstyp->setEnabled(false);
        FilmtypenCombo_->setEnabled(false);
        FotopapierCombo_->setEnabled(false);
        Label_Prozesstyp->setEnabled(true);
        Label_FilmtypenCombo->setEnabled(SelectedComboRecord(FilmtypenCombo_) != nullptr);
        Label_FotopapierCombo->setEnabled(SelectedComboRecord(FotopapierCombo_) != nullptr);
    }
}

bool TDlgBadEigenschaften::ValidateInput()
{
    // The checks run in order and stop at the first failure, so the user gets one message at a
    // time.
    if (!CheckRequiredEdit(Edit_Bezeichnung) || !ValidateProcessType())
        return false;
    auto *recipes = Control<TRecordComboBox>(QStringLiteral("RezepturenCombo_"));
    if (!SelectedComboRecord(recipes)) {
        ShowLangError(lab::kNoRecipeText);
        FocusOnTabPage(recipes);
        return false;
    }
    return true;
}

void TDlgBadEigenschaften::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    ZEntry &bath = *EditedRecord();
    bath.FieldByID(ZBad::FieldMengeJeFilm)->SetAsFloat(Edit_MengeJeFilm->GetValue().toDouble());
    bath.FieldByID(ZBad::FieldDauer)->SetAsInteger(Edit_Dauer->GetAsInteger());
    bath.FieldByID(ZBad::FieldTemperatur)->SetAsFloat(Edit_Temperatur->GetValue().toDouble());
    SaveProcessType(ZBad::FieldProzessTyp, ZBad::FieldFilmTyp, ZBad::FieldFotopapier);
}

// Gives the four column texts of a bath in a process: name, recipe name, duration and temperature.
// A duration of 90 and a temperature of 20.5 give "90s" and, under a German locale, "20,5°C".
QStringList BathTexts(const QString &bathKey)
{
    const std::unique_ptr<ZDataRecord> bath = lab::FindRow(tBaeder, bathKey);
    // A bath that is not found still gives four texts, all empty, so its row stays in the list and
    // can be removed.
    if (!bath)
        return {QString(), QString(), QString(), QString()};
    return {bath->FieldByID(FieldIdCaption)->AsString(),
            lab::CaptionOf(tRezepturen, bath->FieldByID(ZBad::FieldRezeptur)->AsString()),
            QStringLiteral("%1s").arg(bath->FieldByID(ZBad::FieldDauer)->AsInteger()),
            QStringLiteral("%1°C").arg(lab::NumberText(bath->FieldByID(ZBad::FieldTemperatur)->AsFloat()))};
}

// ---- process ----

TDlgProzessEigenschaften::TDlgProzessEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgProzessTypEigenschaften(desc, parent), FModel(new QStandardItemModel(0, 4, this)), FRows(FModel, nullptr)
{
    Sheet_Baeder = AddSheet(QStringLiteral("Sheet_Baeder"), QStringLiteral("Bäder"));
    auto *layout = new QVBoxLayout(Sheet_Baeder);
    Bar_Baeder = lab::ListBar(Sheet_Baeder, "Bar_Baeder");
    auto action = [this](const char *name, const char *text, void (TDlgProzessEigenschaften::*run)()) {
        QAction *created = NewFormAction(this, name, QString::fromUtf8(text), QString(), {}, [this, run] { (this->*run)(); });
        Bar_Baeder->addAction(created);
        return created;
    };
    Action_Add = action("Action_Add", "Hinzufügen", &TDlgProzessEigenschaften::Action_AddExecute);
    Action_Hoch = action("Action_Hoch", "Hoch", &TDlgProzessEigenschaften::Action_HochExecute);
    Action_Runter = action("Action_Runter", "Runter", &TDlgProzessEigenschaften::Action_RunterExecute);
    Action_Remove = action("Action_Remove", "Entfernen", &TDlgProzessEigenschaften::Action_RemoveExecute);
    FModel->setHorizontalHeaderLabels(
        {QStringLiteral("Bezeichnung"), QStringLiteral("Rezeptur"), QStringLiteral("Dauer"), QStringLiteral("Temperatur")});
    lab::AlignRight(FModel, {2, 3});
    Lv_Baeder = lab::ReportList(Sheet_Baeder, "Lv_Baeder", FModel);
    // As in the recipe dialog, the helper gets its view only now, and PositionField has to be set
    // on the new object.
    FRows = ZOrderedRows(FModel, Lv_Baeder);
    FRows.PositionField = ZProzessBad::FieldPosition;
    layout->addWidget(Bar_Baeder);
    layout->addWidget(Lv_Baeder);
    // The chooser is called through this pointer, so another function with the same signature can
    // take its place. Action_AddExecute() does nothing while it is null.
    ChooseBathFn = &ChooseBath;
    connect(Lv_Baeder, &TOrvenaListView::OnChange, this, [this] { UpdateActions(); });
    connect(FilmtypenCombo_, &TRecordComboBox::OnChange, this, [this] { ReferenceChange(); });
    connect(FotopapierCombo_, &TRecordComboBox::OnChange, this, [this] { ReferenceChange(); });
}

void TDlgProzessEigenschaften::ReferenceChange()
{
    // Baths are offered by type and reference, so adding one makes sense only once the reference
    // of the current type is chosen.
    Action_Add->setEnabled(SelectedComboRecord(ProcessType() == 0 ? FilmtypenCombo_ : FotopapierCombo_) != nullptr);
}

void TDlgProzessEigenschaften::Cb_ProzesstypChange()
{
    TDlgProzessTypEigenschaften::Cb_ProzesstypChange();
    ReferenceChange();
}

// Locks or frees the type and its references. They have to stay fixed while the list holds baths,
// because those were chosen to match them.
void TDlgProzessEigenschaften::LockRule(bool free)
{
    Cb_Prozesstyp->setEnabled(free);
    // Enables the combo of the current type, so the locking below has to come after it.
    Cb_ProzesstypChange();
    if (!free) {
        FilmtypenCombo_->setEnabled(false);
        FotopapierCombo_->setEnabled(false);
    }
}

void TDlgProzessEigenschaften::LoadFromRecord()
{
    TDlgEigenschaften::LoadFromRecord();
    ZEntry &process = *EditedRecord();
    {
        // The type is set before the references, so clearing the other one empties nothing loaded.
        const QSignalBlocker blocker(Cb_Prozesstyp);
        Cb_Prozesstyp->setCurrentIndex(std::clamp(process.FieldByID(ZProzess::FieldProzessTyp)->AsInteger(), 0, 1));
    }
    Cb_ProzesstypChange();
    FRows.Clear();
    if (!IsNewRecord())
        for (std::unique_ptr<ZDataRecord> &row : lab::ChildRows(tProzessbaeder, QStringLiteral("prozess"), process.Ukey())) {
            // The process row holds only the key of its bath; the texts are read from the bath
            // itself, again before the row is moved into the list.
            const QStringList texts = BathTexts(row->FieldByID(ZProzessBad::FieldBad)->AsString());
            FRows.Append(std::move(row), texts);
        }
    FilmtypenCombo_->setCurrentIndex(-1);
    FotopapierCombo_->setCurrentIndex(-1);
    SelectComboKey(FilmtypenCombo_, process.FieldByID(ZProzess::FieldFilmTyp)->AsString());
    SelectComboKey(FotopapierCombo_, process.FieldByID(ZProzess::FieldFotopapier)->AsString());
    // Has to wait until the rows are in the list and the references are selected: a process with
    // baths opens locked, one without opens free.
    LockRule(FRows.Count() == 0);
    ReferenceChange();
    FRows.SetUnchanged();
    FRows.SetCurrent(0);
    UpdateActions();
}

void TDlgProzessEigenschaften::showEvent(QShowEvent *event)
{
    TDlgProzessTypEigenschaften::showEvent(event);
    // Only the first showing opens the tab with the baths; later ones keep the tab the user was
    // on.
    if (!FShown)
        MainPageControl->setCurrentWidget(Sheet_Baeder);
    FShown = true;
}

bool TDlgProzessEigenschaften::ValidateInput()
{
    return CheckRequiredEdit(Edit_Bezeichnung) && ValidateProcessType();
}

void TDlgProzessEigenschaften::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    // Written before the list is checked, so a changed type or reference is saved even if the
    // baths stayed the same.
    SaveProcessType(ZProzess::FieldProzessTyp, ZProzess::FieldFilmTyp, ZProzess::FieldFotopapier);
    auto &process = dynamic_cast<ZProzess &>(*EditedRecord());
    if (!FRows.Changed())
        return;
    // Inside the save's transaction: a failing row leaves the stored list as it was.
    process.DeleteProcessBaths();
    for (int row = 0; row < FRows.Count(); ++row) {
        ZDataRecord &bath = *FRows.Record(row);
        // Loaded, not set: a new process's row is inserted after its baths, and setting a key
        // looks the referenced row up and drops a key it cannot find yet.
        bath.FieldByID(ZProzessBad::FieldProzess)->LoadStorageText(process.Ukey());
        process.InsertProcessBath(bath);
    }
}

void TDlgProzessEigenschaften::UpdateActions()
{
    const int row = FRows.Current();
    Action_Hoch->setEnabled(row > 0);
    Action_Runter->setEnabled(row >= 0 && row < FRows.Count() - 1);
    Action_Remove->setEnabled(row >= 0);
}

void TDlgProzessEigenschaften::Action_AddExecute()
{
    // Either reference may be missing. It is then passed as an empty key, and SetFilter() uses
    // only the one that fits the type.
    const ZDataRecord *filmType = SelectedComboRecord(FilmtypenCombo_);
    const ZDataRecord *paper = SelectedComboRecord(FotopapierCombo_);
    QString bathKey;
    if (!ChooseBathFn || !ChooseBathFn(bathKey, ProcessType(), filmType ? filmType->Ukey() : QString(),
                                       paper ? paper->Ukey() : QString()))
        return;
    std::unique_ptr<ZEntry> row = NewEntityRecord(QStringLiteral("0010"));
    if (!row)
        return;
    // Each addition gets a row with a key of its own, so the same bath can stand in a process more
    // than once.
    row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    row->FieldByID(ZProzessBad::FieldBad)->SetAsString(bathKey);
    FRows.Append(std::move(row), BathTexts(bathKey));
    FRows.SetCurrent(FRows.Count() - 1);
    // From the first bath on, the type and its reference are fixed.
    LockRule(false);
    UpdateActions();
}

void TDlgProzessEigenschaften::Action_HochExecute()
{
    FRows.Move(FRows.Current(), -1);
    UpdateActions();
}

void TDlgProzessEigenschaften::Action_RunterExecute()
{
    FRows.Move(FRows.Current(), +1);
    UpdateActions();
}

void TDlgProzessEigenschaften::Action_RemoveExecute()
{
    FRows.Remove(FRows.Current());
    // With the last bath gone nothing depends on the type any more, so it can be chosen again.
    if (FRows.Count() == 0)
        LockRule(true);
    UpdateActions();
}

// ---- bath chooser ----

TDlgBadAuswaehlen::TDlgBadAuswaehlen(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgBadAuswaehlen"), parent)
{
    setWindowTitle(QStringLiteral("Bad auswählen"));
    auto *layout = new QVBoxLayout(this);
    FModel = new QStandardItemModel(0, 4, this);
    FModel->setHorizontalHeaderLabels(
        {QStringLiteral("Bezeichnung"), QStringLiteral("Rezeptur"), QStringLiteral("Dauer"), QStringLiteral("Temperatur")});
    lab::AlignRight(FModel, {2, 3});
    ListView = lab::ReportList(this, "ListView", FModel);
    ListView->header()->setSectionsClickable(true);
    layout->addWidget(ListView);
    Action_Neu = NewChoiceAction(this, "Action_Neu", QStringLiteral("Neues Bad"), {QKeySequence(Qt::CTRL | Qt::Key_N)});
    Action_Neu->setToolTip(QStringLiteral("Ein neues Bad anlegen"));
    Action_Okay = NewChoiceAction(this, "Action_Okay", QStringLiteral("OK"), {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Action_Okay->setToolTip(QStringLiteral("Das markierte Bad übernehmen"));
    Action_Cancel = NewChoiceAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), {QKeySequence(Qt::Key_Escape)});
    AddChoiceButtons(this, layout, {Action_Neu, Action_Okay, Action_Cancel});
    // Set once here; UpdateActions() leaves this action alone, so the right is not asked again
    // while the dialog is open.
    Action_Neu->setEnabled(HasRight(lab::kBathCode, kRightCreate));
    connect(ListView->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    connect(ListView, &TOrvenaListView::OnChange, this, [this] { UpdateActions(); });
    connect(ListView, &QAbstractItemView::doubleClicked, this, [this] { Action_OkayExecute(); });
    connect(Action_Neu, &QAction::triggered, this, [this] { Action_NeuExecute(); });
    connect(Action_Okay, &QAction::triggered, this, [this] { Action_OkayExecute(); });
    connect(Action_Cancel, &QAction::triggered, this, [this] { done(mrCancel); });
    resize(560, 340);
}

// Sets the condition for FillList() and has to be called before it. The question marks are filled
// from FValues in order, the type first. For a type other than 0 or 1 an internal error is shown
// and the filter stays as it was.
void TDlgBadAuswaehlen::SetFilter(int processType, const QString &filmType, const QString &paper)
{
    if (processType == 0) {
        FCondition = QStringLiteral("prozesstyp = ? and filmtyp = ?");
        FValues = {0, filmType};
    } else if (processType == 1) {
        FCondition = QStringLiteral("prozesstyp = ? and fotopapier = ?");
        FValues = {1, paper};
    } else {
        ShowInternalError("7C2E9B4A1D6F43E8A5B0C3D7E9F1A264");
    }
}

void TDlgBadAuswaehlen::FillList()
{
    FModel->removeRows(0, FModel->rowCount());
    // Without a condition the list stays empty, so baths are never listed unfiltered.
    if (DataBase && !FCondition.isEmpty()) {
        const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tBaeder)->SelectWhere(FCondition, false, FValues);
        while (rows->Next()) {
            std::unique_ptr<ZDataRecord> bath(rows->Current());
            const QString name = bath->FieldByID(FieldIdCaption)->AsString();
            const QString recipe = lab::CaptionOf(tRezepturen, bath->FieldByID(ZBad::FieldRezeptur)->AsString());
            const int duration = bath->FieldByID(ZBad::FieldDauer)->AsInteger();
            const double temperature = bath->FieldByID(ZBad::FieldTemperatur)->AsFloat();
            // The record moves into the first cell here, so all values needed for the other cells
            // have been read above.
            auto *first = new ZRecordListItem(std::move(bath), name);
            auto *second = new lab::ZBathCell(recipe, recipe);
            // The cast to double matters: ZBathCell compares as numbers only values stored as
            // double.
            auto *third = new lab::ZBathCell(QStringLiteral("%1s").arg(duration), double(duration));
            auto *fourth = new lab::ZBathCell(QStringLiteral("%1°C").arg(lab::NumberText(temperature)), temperature);
            third->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            fourth->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            FModel->appendRow({first, second, third, fourth});
        }
    }
    // New rows come in database order, so the column the user sorted by last is applied again
    // before the first row is selected.
    SortBy(FSortColumn);
    SelectFirstListItem(ListView);
    UpdateActions();
}

// Sorts ascending by the given column and remembers it for the next FillList(). Clicking the same
// header again does not reverse the order.
void TDlgBadAuswaehlen::SortBy(int column)
{
    FSortColumn = std::clamp(column, 0, 3);
    // The first column's cells own the records and sort by their own rule: its rows are put in
    // the order of the names compared with umlauts expanded.
    if (FSortColumn == 0) {
        // Pairs each name with its row number, so that after sorting the names the matching rows
        // can still be found.
        std::vector<std::pair<QString, int>> order;
        for (int row = 0; row < FModel->rowCount(); ++row)
            order.emplace_back(FModel->item(row, 0)->text(), row);
        std::stable_sort(order.begin(), order.end(),
                         [](const auto &a, const auto &b) { return CompareUmlaut(a.first, b.first) < 0; });
        // Taking rows from the bottom leaves the numbers of those above unchanged, and prepending
        // makes rows[i] the former row i. With Stoppbad in row 0 and Fixierbad in row 1, the
        // sorted order appends rows[1] and then rows[0].
        QList<QList<QStandardItem *>> rows;
        for (int row = FModel->rowCount() - 1; row >= 0; --row)
            rows.prepend(FModel->takeRow(row));
        for (const auto &entry : order)
            FModel->appendRow(rows[entry.second]);
    } else {
        FModel->sort(FSortColumn);
    }
}

// An empty key means that no bath is current; the OK button and ChooseBath() both rely on that.
QString TDlgBadAuswaehlen::SelectedKey() const
{
    const QModelIndex current = ListView->currentIndex();
    const ZDataRecord *bath = current.isValid() ? RecordOfRow(FModel->item(current.row(), 0)) : nullptr;
    return bath ? bath->Ukey() : QString();
}

QStringList TDlgBadAuswaehlen::ListedNames() const
{
    QStringList names;
    for (int row = 0; row < FModel->rowCount(); ++row)
        names.append(FModel->item(row, 0)->text());
    return names;
}

void TDlgBadAuswaehlen::UpdateActions()
{
    Action_Okay->setEnabled(!SelectedKey().isEmpty());
}

void TDlgBadAuswaehlen::Action_OkayExecute()
{
    // A double click gets here without passing through the action, so its disabled state does not
    // help and the selection is checked again.
    if (!SelectedKey().isEmpty())
        done(mrOk);
}

void TDlgBadAuswaehlen::Action_NeuExecute()
{
    if (!Action_Neu->isEnabled())
        return;
    QString key;
    // The key stays empty if no bath was created, and the list is then left as it is. After a
    // refill the new bath appears only if it matches the filter of this chooser.
    NewEntityOfType(lab::kBathCode, key);
    if (!key.isEmpty())
        FillList();
}

// Returns true with the key of the chosen bath. The key is cleared at the start, so it is empty
// after a cancel or a closed dialog, whatever the caller passed in.
bool ChooseBath(QString &bathKey, int processType, const QString &filmType, const QString &paper)
{
    bathKey.clear();
    QPointer<TDlgBadAuswaehlen> dialog = TDlgOrvena::create<TDlgBadAuswaehlen>(ActiveOwnerForm());
    dialog->SetFilter(processType, filmType, paper);
    dialog->FillList();
    const int result = dialog->exec();
    // The same care as in EditChemical(): the dialog may have been destroyed while exec() ran.
    if (!dialog)
        return false;
    const std::unique_ptr<TDlgBadAuswaehlen> owned(dialog.data());
    if (result != mrOk)
        return false;
    // Read while the dialog is still alive, because the selection sits in its list and goes with
    // it when the function returns.
    bathKey = owned->SelectedKey();
    return !bathKey.isEmpty();
}

// Ties each description to the factory of its dialog class, so a new property dialog here needs
// both a description above and an entry in this function.
void RegisterLaborDialogs()
{
    RegisterPropertyDialog(lab::kRezeptur, &lab::MakeDialog<TDlgRezepturEigenschaften>);
    RegisterPropertyDialog(lab::kBad, &lab::MakeDialog<TDlgBadEigenschaften>);
    RegisterPropertyDialog(lab::kProzess, &lab::MakeDialog<TDlgProzessEigenschaften>);
}
