/*
 * Lets a user view and edit the attribute groups attached to one or several records.
 * EditObjectAttributes opens the dialog and settles the transaction; Setup loads attachments,
 * member attributes and stored values into a tree whose column 0 items own a ZAttrRow. One
 * ZAttributeEditLink at a time lays a control over a value cell and writes the result back to its
 * row. Attribute changes stay in these rows until Action_SaveExecute, where WriteChanges acts on
 * each group's State: 0 is new, 1 is stored, 2 is stored and marked for removal.
 */
#include "attributes/DlgAttribute.h"

#include "DlgSindSieSicher.h"
#include "framework/Eigenschaften.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "ImageList.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "pictures/PictureEditing.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Attribute.h"
#include "entities/Entry.h"
#include "fields/FieldSupport.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using columndata::tAttrgroups;
using columndata::tAttrgrpattr;
using columndata::tAttributes;
using columndata::tAttrobjdata;
using columndata::tAttrobjgroups;
using columndata::tAttrvalues;

namespace dlgattribute {

constexpr int kNewForAllText = 772;
constexpr int kRenameCaptionText = 770;
constexpr int kRenamePromptText = 530;
constexpr int kMissingValueText = 777;
constexpr int kMaskErrorText = 778;
constexpr int kRangeErrorText = 288;
constexpr int kImageRemoved = 43;
constexpr int kImageGroup = 180;
constexpr int kImageDisabledGroup = 111;
constexpr int kImageAttribute = 182;
constexpr int kValueColumn = 1;
// The columns the names and values are written to.
constexpr int kCaptionLength = 50;
constexpr int kValueLength = 200;

// A row of the tree: column 0 owns the row's data and decides the order.
class ZAttrItem : public QStandardItem
{
public:
    // Takes over the row data. The item is not editable for the view itself, because editors are
    // opened through ZAttributeEditLink.
    explicit ZAttrItem(std::unique_ptr<ZAttrRow> row) : Row(std::move(row)) { setEditable(false); }
    // Groups with the same position are ordered by SortText, so the groups at position 1 of
    // several objects stand together in the objects' order. Attributes with the same position
    // compare as equal. The cast needs a ZAttrItem on both sides, so the model may be sorted by
    // column 0 only.
    bool operator<(const QStandardItem &other) const override
    {
        const ZAttrRow &a = *Row;
        const ZAttrRow &b = *static_cast<const ZAttrItem &>(other).Row;
        if (a.Position != b.Position)
            return a.Position < b.Position;
        return a.IsGroup && QString::compare(a.SortText, b.SortText, Qt::CaseSensitive) < 0;
    }
    std::unique_ptr<ZAttrRow> Row;
};

// Rows as high as the tallest editor, so an open editor covers its own row only.
class ZRowDelegate : public QStyledItemDelegate
{
public:
    explicit ZRowDelegate(QObject *parent) : QStyledItemDelegate(parent)
    {
        // Measured on throwaway controls, so the height follows the current style and font.
        QLineEdit edit;
        QComboBox combo;
        FHeight = std::max(edit.sizeHint().height(), combo.sizeHint().height());
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), FHeight));
        return size;
    }

private:
    int FHeight = 0;
};

// Without an image list the rows get an empty icon and remain usable.
QIcon ImageOf(int index)
{
    const ZImageList *images = ProgramImageList();
    return images ? images->Icon(index) : QIcon();
}

// The number edit's text read as its range check reads it; none when it is no number.
std::optional<double> TypedNumber(const TBDBFloatEdit &edit)
{
    const QString text = edit.text().trimmed();
    // An empty edit counts as 0, so with a range of 5 to 10 it is out of range.
    if (text.isEmpty())
        return 0.0;
    QLocale locale;
    // Rejecting group separators keeps a German "1.234" from being read as 1234.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool OutOfRange(const TBDBFloatEdit &edit)
{
    // Text that is no number is not reported as out of range. Both bounds 0 mean no range, the
    // same rule as ZAttrDefinition::HasRange.
    const std::optional<double> value = TypedNumber(edit);
    const double min = edit.GetMin();
    const double max = edit.GetMax();
    return value && (min != 0 || max != 0) && (*value < min || *value > max);
}

void ShowRangeError(const TBDBFloatEdit &edit)
{
    ShowLangErrorFmt(kRangeErrorText, {FieldSupport::FloatToShortText(edit.GetMin()), FieldSupport::FloatToShortText(edit.GetMax())});
}

// The text editor: the attribute's characters only, in its letter case.
class ZAttrTextEdit : public TBDBEdit
{
public:
    ZAttrTextEdit(const ZAttrDefinition &definition, QWidget *parent) : TBDBEdit(parent), FDefinition(definition) {}

protected:
    // Returning false drops the keystroke. An accepted key is replaced through the reference, so
    // the text already has its letter case while it is typed.
    bool FilterKey(QChar &key) override
    {
        if (!AttrCharAllowed(FDefinition, key))
            return false;
        // Typing over a complete selection starts a new text, so the character counts as a word
        // start wherever the cursor stands.
        const bool whole = hasSelectedText() && selectedText() == text();
        key = AttrTypedCase(FDefinition, key, AttrAtWordStart(text(), InsertPosition(), whole));
        return true;
    }

private:
    // A copy, so the editor does not depend on the row while it waits for its deferred deletion.
    ZAttrDefinition FDefinition;
};

// The row of a group's attribute with its start value; none when the attribute is gone.
std::unique_ptr<ZAttrRow> AttributeRow(const ZDataRecord &member, ZTable &attributes, bool newAttachment)
{
    const QString key = member.FieldByID(ZAttrGroupAttr::FieldAttribute)->AsString();
    std::unique_ptr<ZDataRecord> attribute = attributes.FindByUkey(key);
    if (!attribute)
        return nullptr;
    auto row = std::make_unique<ZAttrRow>();
    row->AttributeKey = key;
    row->Definition = ZAttrDefinition::FromRecord(*attribute);
    row->Mandatory = row->Definition.Mandatory;
    row->Caption = attribute->FieldByID(FieldIdCaption)->AsString();
    // The position belongs to the membership, not to the attribute, so one attribute can stand at
    // different places in different groups.
    row->Position = member.FieldByID(ZAttrGroupAttr::FieldSortPos)->AsInteger();
    // FillTree replaces this start value when the attachment has a value record.
    row->Value = InitialAttrValue(row->Definition, newAttachment);
    return row;
}

} // namespace dlgattribute


// ---- ZMaskEdit ----

ZMaskEdit::ZMaskEdit(QWidget *parent) : QLineEdit(parent) {}

void ZMaskEdit::SetEditMask(const QString &storedMask)
{
    FMask = TranslateEditMask(storedMask);
    // The edit and FMask must change together, because Value() matches the displayed text against
    // FMask.Literal position by position.
    setInputMask(FMask.InputMask);
}

bool ZMaskEdit::ValidateEdit()
{
    // An input without any typed character passes, so a masked value can be left empty. With the
    // mask "99.99.9999" the text "12.__.____" fails, while "__.__.____" is accepted.
    FValidateError = !FMask.InputMask.isEmpty() && !hasAcceptableInput() && !Value().isEmpty();
    return !FValidateError;
}

QString ZMaskEdit::Value() const
{
    // displayText() keeps the blank characters. text() leaves them out, and the positions would no
    // longer fit the literals.
    return EditMaskValue(FMask, displayText());
}

// Removes the mask before the text is cleared, so an abandoned, half-filled input no longer counts
// as an error in ValidateEdit.
void ZMaskEdit::DropMask()
{
    FMask = ZEditMask();
    setInputMask(QString());
    clear();
}

// ---- ZAttributeEditLink ----

ZAttributeEditLink::ZAttributeEditLink(TDlgAttribute *dialog, QTreeView *tree,
                                       const QHash<QString, QString> *valueCaptions,
                                       const QMultiHash<QString, QString> *valuesOfAttribute)
    : FDialog(dialog), FTree(tree), FValueCaptions(valueCaptions), FValuesOfAttribute(valuesOfAttribute)
{
}

ZAttributeEditLink::~ZAttributeEditLink()
{
    // The control may be inside one of its own events.
    if (FEdit) {
        // deleteLater waits for the event loop, so the control is hidden at once.
        FEdit->hide();
        FEdit->deleteLater();
    }
}

// Creates the control for the row's data type and fills it from the row, still hidden until
// BeginEdit. False means the type has no editor, and EditNode then drops the link. The node is
// kept as a plain pointer and must outlive the edit.
bool ZAttributeEditLink::PrepareEdit(QStandardItem *node)
{
    if (FEdit) {
        FEdit->hide();
        FEdit->deleteLater();
    }
    FNode = node;
    const ZAttrRow &row = *TDlgAttribute::RowOf(node);
    const ZAttrDefinition &d = row.Definition;
    // The viewport is the parent because visualRect, which supplies the bounds, uses viewport
    // coordinates.
    QWidget *parent = FTree->viewport();
    switch (d.DataType) {
    case atString: {
        auto *edit = new dlgattribute::ZAttrTextEdit(d, parent);
        // A DataSize of 50 limits the text to 50 characters; 500 and 0 both give 200, the length
        // of the column.
        edit->setMaxLength(d.DataSize > 0 ? std::min(d.DataSize, dlgattribute::kValueLength) : dlgattribute::kValueLength);
        edit->setText(row.Value);
        FEdit = edit;
        break;
    }
    case atMask: {
        auto *edit = new ZMaskEdit(parent);
        // The mask has to be set before the text, so that the stored value is laid into its
        // positions.
        edit->SetEditMask(d.DataMask);
        edit->setText(row.Value);
        FEdit = edit;
        break;
    }
    case atBoolean: {
        auto *box = new QCheckBox(row.Caption + QLatin1Char('?'), parent);
        box->setChecked(row.Value == QLatin1String("1"));
        // Without its own background the box would let the cell's text show through.
        box->setAutoFillBackground(true);
        FEdit = box;
        break;
    }
    case atSelection: {
        auto *combo = new QComboBox(parent);
        QList<std::pair<QString, QString>> items;
        // A QMultiHash returns its values in no useful order, hence the sort by caption below.
        for (const QString &key : FValuesOfAttribute->values(row.AttributeKey))
            items.append({FValueCaptions->value(key), key});
        std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
            return QString::localeAwareCompare(a.first, b.first) < 0;
        });
        for (const auto &[caption, key] : items)
            combo->addItem(caption, key);
        const int index = combo->findData(row.Value);
        // A stored key that is not in the list leads to the first value being preselected. An
        // empty list gives -1, for which EditedValue returns the row's old value.
        combo->setCurrentIndex(index >= 0 ? index : (combo->count() > 0 ? 0 : -1));
        FEdit = combo;
        break;
    }
    case atDigit: {
        auto *edit = new TBDBFloatEdit(parent);
        edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        edit->SetDecimals(d.Dezimals);
        if (d.HasRange())
            edit->SetRange(d.MinValue, d.MaxValue);
        const std::optional<double> value = StoredAttrNumberValue(row.Value);
        // An empty or unreadable stored value opens as 0.
        edit->SetValue(ZFloatField::RoundValue(value.value_or(0.0), std::clamp(d.Dezimals, 0, 4)));
        // Leaving the editor with a number out of range keeps the focus in it; the user is told.
        QObject::connect(edit, &TBDBRangeEdit::OnMinMaxError, edit, [edit] { dlgattribute::ShowRangeError(*edit); });
        FEdit = edit;
        break;
    }
    case atDate: {
        auto *edit = new TBDBDateEdit(parent);
        edit->SetNullable(true);
        const QDate date = StoredAttrDateValue(row.Value);
        // An empty QVariant stands for no date, which is why the edit is made nullable first.
        // StoredAttrDate turns it back into "00000000".
        edit->SetValue(date.isValid() ? QVariant(date) : QVariant());
        FEdit = edit;
        break;
    }
    default: return false;
    }
    FEdit->setObjectName(QStringLiteral("Editor"));
    FEdit->hide();
    // The filter sees Enter, the page keys and the arrows before the control can use them itself.
    FEdit->installEventFilter(this);
    return true;
}

void ZAttributeEditLink::BeginEdit()
{
    if (!FEdit)
        return;
    // The position is taken only now, after EditNode has made the cell current and the tree may
    // have scrolled.
    SetBounds(FTree->visualRect(FNode->index().siblingAtColumn(FColumn)));
    FEdit->show();
    FEdit->setFocus(Qt::OtherFocusReason);
}

QRect ZAttributeEditLink::GetBounds() const
{
    return FEdit ? FEdit->geometry() : QRect();
}

// Stretches the control from the cell's left edge to the right edge of the value column. A control
// taller than the row is centred on it: with a row of 20 and a control of 24 pixels it starts 2
// pixels higher.
void ZAttributeEditLink::SetBounds(const QRect &rect)
{
    if (!FEdit)
        return;
    const QHeaderView *header = FTree->header();
    const int right = header->sectionViewportPosition(FColumn) + header->sectionSize(FColumn);
    const int height = std::max(rect.height(), FEdit->sizeHint().height());
    FEdit->setGeometry(rect.left(), rect.top() + (rect.height() - height) / 2, right - rect.left(), height);
}

// True means that the message was shown and the caller has to stop. EndEdit makes the same check
// without a message, so callers that want the user told ask here first.
bool ZAttributeEditLink::RangeErrorShown()
{
    auto *number = qobject_cast<TBDBFloatEdit *>(FEdit.data());
    if (!number || !dlgattribute::OutOfRange(*number))
        return false;
    dlgattribute::ShowRangeError(*number);
    return true;
}

// The static casts rely on PrepareEdit having chosen the control by the same DataType. A type
// added there needs its case here too, or its edits are lost to the default.
QString ZAttributeEditLink::EditedValue() const
{
    const ZAttrRow &row = *TDlgAttribute::RowOf(FNode);
    switch (row.Definition.DataType) {
    case atString: return StoredAttrText(row.Definition, static_cast<QLineEdit *>(FEdit.data())->text());
    case atMask: return static_cast<ZMaskEdit *>(FEdit.data())->Value();
    case atBoolean: return static_cast<QCheckBox *>(FEdit.data())->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    case atSelection: {
        const auto *combo = static_cast<QComboBox *>(FEdit.data());
        return combo->currentIndex() >= 0 ? combo->currentData().toString() : row.Value;
    }
    case atDigit: {
        auto *edit = static_cast<TBDBFloatEdit *>(FEdit.data());
        return StoredAttrNumber(edit->GetValue().toDouble());
    }
    case atDate: return StoredAttrDate(static_cast<TBDBDateEdit *>(FEdit.data())->GetDate());
    default: return row.Value;
    }
}

// Writes the control's value into the row, not into the database. False leaves the control open
// and the row untouched; without an open edit there is nothing to refuse.
bool ZAttributeEditLink::EndEdit()
{
    if (!FEdit || !FNode)
        return true;
    if (auto *number = qobject_cast<TBDBFloatEdit *>(FEdit.data()); number && dlgattribute::OutOfRange(*number))
        return false;
    ZAttrRow &row = *TDlgAttribute::RowOf(FNode);
    row.Value = EditedValue();
    // Compared with the loaded value, not the previous one, so typing the old value back clears
    // the flag and WriteChanges skips the row.
    row.Modified = row.Value != row.LoadedValue;
    FEdit->hide();
    FTree->setFocus(Qt::OtherFocusReason);
    return true;
}

// The row keeps the value it had, since only EndEdit writes to it.
void ZAttributeEditLink::CancelEdit()
{
    if (!FEdit)
        return;
    if (auto *mask = qobject_cast<ZMaskEdit *>(FEdit.data()))
        mask->DropMask();
    FEdit->hide();
}

// Enter finishes the edit, and the page keys finish it and move to the neighbouring row. True
// consumes a key; keys not handled here go on to the control.
bool ZAttributeEditLink::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FEdit || event->type() != QEvent::KeyPress)
        return false;
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    const bool plain = !(keyEvent->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
    // Plain arrows are swallowed so they cannot change a value, for example in the combo box. With
    // Alt or Ctrl they still reach the control, so Alt+Down can open its list.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && plain)
        return true;
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_PageUp && key != Qt::Key_PageDown)
        return false;
    // Range and mask are checked before the edit is ended, so on an error the control stays open
    // with its text.
    if (RangeErrorShown())
        return true;
    if (auto *mask = qobject_cast<ZMaskEdit *>(FEdit.data()); mask && !mask->ValidateEdit()) {
        ShowLangError(dlgattribute::kMaskErrorText);
        return true;
    }
    // Both calls may end this link; nothing of it is touched afterwards.
    TDlgAttribute *dialog = FDialog;
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
        dialog->MoveEditor(key == Qt::Key_PageUp ? Qt::Key_Up : Qt::Key_Down);
    else
        dialog->EndEditing();
    return true;
}

// ---- TDlgAttribute ----

TDlgAttribute::TDlgAttribute(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgAttribute"), parent)
{
    setWindowTitle(QStringLiteral("Attribute"));
    setModal(true);
    setMinimumSize(550, 350);
    resize(640, 440);
    // The lambdas capture only this, and the actions are created with the dialog as their owner.
    Action_Add = NewFormAction(this, "Action_Add", QStringLiteral("Hinzufügen"), QStringLiteral("Gewählte Gruppe hinzufügen"),
                               {QKeySequence(Qt::CTRL | Qt::Key_A)}, [this] { Action_AddExecute(); });
    Action_Remove = NewFormAction(this, "Action_Remove", QStringLiteral("Entfernen"),
                                  QStringLiteral("Gewählte Gruppe entfernen"), {QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                                  [this] { Action_RemoveExecute(); });
    Action_UndoRemove = NewFormAction(this, "Action_UndoRemove", QStringLiteral("Wiederherstellen"), QString(), {},
                                      [this] { Action_UndoRemoveExecute(); });
    Action_Save = NewFormAction(this, "Action_Save", QStringLiteral("Speichern"), QStringLiteral("Änderungen speichern"),
                                {QKeySequence(Qt::CTRL | Qt::Key_S)}, [this] { Action_SaveExecute(); });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), QStringLiteral("Bearbeitung abbrechen"),
                                  {QKeySequence(Qt::Key_Escape)}, [this] { Action_CancelExecute(); });
    Action_MoveUp = NewFormAction(this, "Action_MoveUp", QStringLiteral("Rauf"), QStringLiteral("Gruppe rauf"), {},
                                  [this] { Action_MoveUpExecute(); });
    Action_MoveDown = NewFormAction(this, "Action_MoveDown", QStringLiteral("Runter"), QStringLiteral("Gruppe runter"), {},
                                    [this] { Action_MoveDownExecute(); });
    Action_FullExpand = NewFormAction(this, "Action_FullExpand", QStringLiteral("Alle Knoten öffnen"), QString(), {},
                                      [this] { VTree->expandAll(); });
    Action_FullCollapse = NewFormAction(this, "Action_FullCollapse", QStringLiteral("Alle Knoten schließen"), QString(),
                                        {}, [this] { VTree->collapseAll(); });
    Action_RenameGroup = NewFormAction(this, "Action_RenameGroup", QStringLiteral("Gruppe umbenennen"), QString(), {},
                                       [this] { Action_RenameGroupExecute(); });

    auto *layout = new QHBoxLayout(this);
    dxBarManager = new QToolBar(this);
    dxBarManager->setObjectName(QStringLiteral("dxBarManager"));
    dxBarManager->setOrientation(Qt::Vertical);
    dxBarManager->setMovable(false);
    dxBarManager->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Cb_AttributeGroups_ = new TRecordComboBox(dxBarManager);
    Cb_AttributeGroups_->setObjectName(QStringLiteral("Cb_AttributeGroups_"));
    Cb_AttributeGroups_->setMaxVisibleItems(15);
    Cb_AttributeGroups_->setMinimumWidth(150);
    dxBarManager->addWidget(Cb_AttributeGroups_);
    const QList<QList<QAction *>> groups = {{Action_Add, Action_Remove, Action_UndoRemove},
                                            {Action_MoveUp, Action_MoveDown, Action_RenameGroup},
                                            {Action_FullExpand, Action_FullCollapse},
                                            {Action_Save, Action_Cancel}};
    // Each inner list becomes a block of buttons with a separator in front, the first one set off
    // from the combo box.
    for (const QList<QAction *> &group : groups) {
        dxBarManager->addSeparator();
        for (QAction *action : group)
            dxBarManager->addAction(action);
    }
    layout->addWidget(dxBarManager);

    // Column 0 holds the ZAttrItem with the row data, column 1 a plain item that only shows the
    // value.
    FModel = new QStandardItemModel(0, 2, this);
    FModel->setHorizontalHeaderLabels({QStringLiteral("Attribute"), QStringLiteral("Wert")});
    VTree = new QTreeView(this);
    VTree->setObjectName(QStringLiteral("VTree"));
    VTree->setModel(FModel);
    VTree->setSelectionMode(QAbstractItemView::SingleSelection);
    VTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view's own editing stays off; EditNode is the one way to an editor.
    VTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VTree->setAllColumnsShowFocus(false);
    // Uniform heights let the view measure a single row, which fits because ZRowDelegate gives the
    // rows a common minimum height.
    VTree->setUniformRowHeights(true);
    VTree->setItemDelegate(new dlgattribute::ZRowDelegate(VTree));
    VTree->header()->setMinimumSectionSize(150);
    VTree->header()->setStretchLastSection(true);
    VTree->installEventFilter(this);
    layout->addWidget(VTree, 1);
    // Connected after setModel, because that call gives the view a new selection model and a
    // connection to the former one would be lost.
    connect(VTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { CurrentChanged(current); });
    if (Config)
        Config->RestoreFormPosition(this);
}

TDlgAttribute::~TDlgAttribute() = default;

// Returns null for a null item and for an item of the value column, so callers can pass on what
// they have and test only the result.
ZAttrRow *TDlgAttribute::RowOf(QStandardItem *item)
{
    auto *row = dynamic_cast<dlgattribute::ZAttrItem *>(item);
    return row ? row->Row.get() : nullptr;
}

QStandardItem *TDlgAttribute::FocusedNode() const
{
    // Whichever column is current, the result is the column 0 item, as that one owns the row data.
    const QModelIndex current = VTree->currentIndex();
    return current.isValid() ? FModel->itemFromIndex(current.siblingAtColumn(0)) : nullptr;
}

ZAttrRow *TDlgAttribute::FocusedRow() const
{
    return RowOf(FocusedNode());
}

void TDlgAttribute::Setup(const QString &typeCode, ZTable *table, const QStringList &objectKeys, bool editRight)
{
    FTypeCode = typeCode;
    FTable = table;
    FObjectKeys = objectKeys;
    FEditRight = editRight;
    // The combo box is filled before the tree, because FillTree ends in UpdateActions, which reads
    // the number of groups on offer.
    FillGroups();
    FillTree();
}

void TDlgAttribute::FillGroups()
{
    Cb_AttributeGroups_->ClearRecords();
    // Without the edit right the list stays empty, which also keeps Action_Add, Action_Remove and
    // Action_UndoRemove disabled.
    if (FEditRight) {
        // Offers only enabled groups that are assigned to the edited object type.
        QString condition = QStringLiteral("enabled = '1' and ukey in (select attrgroup from attrgrpobj where objekt = ?)");
        // Picture groups reserved to the EXIF import are attached by it alone.
        if (FTypeCode == QLatin1String("1000"))
            condition += QStringLiteral(" and byexifonly = '0'");
        FillComboFromTable(Cb_AttributeGroups_, tAttrgroups, condition, {FTypeCode});
    }
    const bool any = Cb_AttributeGroups_->count() > 0;
    Cb_AttributeGroups_->setEnabled(FEditRight && any);
    if (any)
        Cb_AttributeGroups_->setCurrentIndex(0);
}

void TDlgAttribute::LoadValueRecords()
{
    // The editor link holds pointers to these two hashes, so they are refilled in place.
    FValueCaptions.clear();
    FValuesOfAttribute.clear();
    std::unique_ptr<ZResultSet> values = DataBase->GetTable(tAttrvalues)->SelectAll(true);
    while (values->Next()) {
        const ZDataRecord *value = values->Current();
        const QString key = value->Ukey();
        // A key met twice would put the same value twice into the selection list of its attribute.
        if (FValueCaptions.contains(key))
            continue;
        FValueCaptions.insert(key, value->FieldByID(FieldIdCaption)->AsString());
        FValuesOfAttribute.insert(value->FieldByID(ZAttrValue::FieldAttribute)->AsString(), key);
    }
}

// The model takes ownership of both items. The returned pointer stays valid through sorting, until
// the row is removed.
QStandardItem *TDlgAttribute::AddRow(QStandardItem *parent, std::unique_ptr<ZAttrRow> row)
{
    auto *node = new dlgattribute::ZAttrItem(std::move(row));
    auto *value = new QStandardItem;
    value->setEditable(false);
    (parent ? parent : FModel->invisibleRootItem())->appendRow({node, value});
    // Called after appendRow, because ShowRow finds the value cell through the parent item.
    ShowRow(node);
    return node;
}

void TDlgAttribute::ShowRow(QStandardItem *node)
{
    const ZAttrRow *row = RowOf(node);
    if (!row)
        return;
    // parent() is null for a top-level item, whose cells hang on the invisible root item.
    QStandardItem *parent = node->parent() ? node->parent() : FModel->invisibleRootItem();
    QStandardItem *value = parent->child(node->row(), dlgattribute::kValueColumn);
    if (row->IsGroup) {
        // A name given to this attachment takes the place of the group's general caption.
        node->setText(row->OwnCaption.isEmpty() ? row->Caption : row->OwnCaption);
        // The removal mark wins over the enabled state, so a disabled group marked for removal
        // shows as removed.
        node->setIcon(dlgattribute::ImageOf(row->State == 2 ? dlgattribute::kImageRemoved : row->Enabled ? dlgattribute::kImageGroup : dlgattribute::kImageDisabledGroup));
        if (value)
            value->setText(row->Value);
        return;
    }
    node->setText(row->Caption);
    QFont font = node->font();
    font.setBold(row->Mandatory);
    node->setFont(font);
    node->setIcon(dlgattribute::ImageOf(dlgattribute::kImageAttribute));
    // The row holds the stored form, such as "12.500" or a value key; only the cell gets the
    // readable text.
    if (value)
        value->setText(AttrDisplayText(row->Definition, row->Value, FValueCaptions));
}

void TDlgAttribute::FillTree()
{
    FModel->removeRows(0, FModel->rowCount());
    LoadValueRecords();
    ZTable *objectGroups = DataBase->GetTable(tAttrobjgroups);
    ZTable *objectData = DataBase->GetTable(tAttrobjdata);
    ZTable *groupAttributes = DataBase->GetTable(tAttrgrpattr);
    ZTable *attributes = DataBase->GetTable(tAttributes);
    ZTable *groups = DataBase->GetTable(tAttrgroups);
    const bool several = FObjectKeys.size() > 1;
    for (const QString &key : FObjectKeys) {
        QString listText;
        QString sortText;
        if (several) {
            // An object that is not found leaves both texts empty; its attachments are listed all
            // the same.
            std::unique_ptr<ZDataRecord> object = FTable->FindByUkey(key);
            if (const auto *entry = dynamic_cast<const ZEntry *>(object.get())) {
                listText = entry->GetListText();
                sortText = entry->GetSortText();
            }
        }
        std::unique_ptr<ZResultSet> attachments = objectGroups->SelectWhere(QStringLiteral("objekt = ?"), true, {key});
        while (attachments->Next()) {
            const ZDataRecord *attachment = attachments->Current();
            auto group = std::make_unique<ZAttrRow>();
            group->IsGroup = true;
            group->State = 1;
            group->ObjectKey = key;
            group->AttachmentKey = attachment->Ukey();
            // The loaded position is kept beside the current one, so WriteChanges can tell whether
            // the group was moved.
            group->Position = group->LoadedPosition = attachment->FieldByID(ZAttrObjGroup::FieldSortPos)->AsInteger();
            group->GroupKey = attachment->FieldByID(ZAttrObjGroup::FieldAttrGroup)->AsString();
            if (std::unique_ptr<ZDataRecord> definition = groups->FindByUkey(group->GroupKey)) {
                group->Caption = definition->FieldByID(FieldIdCaption)->AsString();
                group->Enabled = definition->FieldByID(ZAttrGroup::FieldEnabled)->AsBoolean();
                group->VarCaption = definition->FieldByID(ZAttrGroup::FieldVarCaption)->AsBoolean();
            }
            const ZField *ownCaption = attachment->FieldByID(FieldIdCaption);
            // A null caption means that the attachment has no name of its own.
            if (ownCaption->IsNotNull())
                group->OwnCaption = group->LoadedOwnCaption = ownCaption->AsString();
            if (several) {
                group->Value = listText;
                group->SortText = sortText;
            }
            // Copied before the row is moved into the tree, because the member query below still
            // needs it.
            const QString groupKey = group->GroupKey;
            QStandardItem *node = AddRow(nullptr, std::move(group));

            std::unique_ptr<ZResultSet> values =
                objectData->SelectWhere(QStringLiteral("objgroup = ?"), true, {attachment->Ukey()});
            std::unique_ptr<ZResultSet> members =
                groupAttributes->SelectWhere(QStringLiteral("attrgroup = ?"), true, {groupKey});
            while (members->Next()) {
                std::unique_ptr<ZAttrRow> row = dlgattribute::AttributeRow(*members->Current(), *attributes, false);
                if (!row)
                    continue;
                // The values are read once per attachment and rewound for each member, so a match
                // is found whatever order they come in. The first match is taken.
                values->Reset();
                while (values->Next()) {
                    const ZDataRecord *value = values->Current();
                    if (value->FieldByID(ZAttrObjData::FieldAttribute)->AsString() != row->AttributeKey)
                        continue;
                    // A row that gets no value record here is inserted instead of updated once it
                    // has been edited.
                    row->State = 1;
                    row->ValueKey = value->Ukey();
                    row->Value = row->LoadedValue = value->FieldByID(ZAttrObjData::FieldAttrData)->AsString();
                    break;
                }
                AddRow(node, std::move(row));
            }
        }
    }
    // The queries above name no order, so groups and attributes reach their places only here.
    Resort();
    if (FModel->rowCount() > 0)
        SelectNode(FModel->item(0));
    if (FModel->rowCount() == 1)
        VTree->expand(FModel->index(0, 0));
    UpdateActions();
}

// The sort also descends into child items, so each group's attributes are ordered with it. Items
// are moved, not recreated, and node pointers stay valid.
void TDlgAttribute::Resort()
{
    FModel->sort(0, Qt::AscendingOrder);
}

void TDlgAttribute::SelectNode(QStandardItem *node, int column)
{
    if (!node)
        return;
    const QModelIndex index = node->index().siblingAtColumn(column);
    // This runs CurrentChanged at once, which may end an open edit or queue a new one.
    VTree->setCurrentIndex(index);
    VTree->scrollTo(index);
}

QList<QStandardItem *> TDlgAttribute::GroupNodes() const
{
    // A list taken in display order, so callers can walk the groups without touching the model.
    QList<QStandardItem *> nodes;
    for (int i = 0; i < FModel->rowCount(); ++i)
        nodes.append(FModel->item(i));
    return nodes;
}

bool TDlgAttribute::Editable(QStandardItem *node) const
{
    const ZAttrRow *row = RowOf(node);
    if (!FEditRight || !row || row->IsGroup || row->Definition.DataType == atExif)
        return false;
    const ZAttrRow *group = RowOf(node->parent());
    // The attributes of a group marked for removal are locked until Action_UndoRemove brings it
    // back.
    return !group || group->State != 2;
}

void TDlgAttribute::CurrentChanged(const QModelIndex &current)
{
    // The setCurrentIndex calls made under this flag raise the same signal and would otherwise
    // start the handling anew.
    if (FClosingEditor)
        return;
    QStandardItem *node = current.isValid() ? FModel->itemFromIndex(current.siblingAtColumn(0)) : nullptr;
    // Leaving a row ends its edit, and EndEditing returns false when a number is out of range.
    if (FLink && FLink->Node() != node && !EndEditing()) {
        // The editor refused to end: the focus stays on its row.
        FClosingEditor = true;
        VTree->setCurrentIndex(FLink->Node()->index().siblingAtColumn(dlgattribute::kValueColumn));
        FClosingEditor = false;
        if (FLink->Editor())
            FLink->Editor()->setFocus();
        return;
    }
    // Going to the name column ends the edit even when the row stays the same.
    if (current.column() == 0) {
        EndEditing();
    } else if (Editable(node)) {
        // As a posted message: the editor opens once the tree has finished moving its focus.
        const QPersistentModelIndex target(current.siblingAtColumn(0));
        QMetaObject::invokeMethod(
            this,
            [this, target] {
                // The focus may have moved on before the queued call arrives. Running through
                // several rows therefore opens an editor only in the row where it stops, and the
                // persistent index turns invalid if the row has been removed.
                if (target.isValid() && VTree->currentIndex().siblingAtColumn(0) == QModelIndex(target) &&
                    VTree->currentIndex().column() == dlgattribute::kValueColumn)
                    EditNode(FModel->itemFromIndex(target));
            },
            Qt::QueuedConnection);
    }
    UpdateActions();
}

// Opens the editor for a row once the previous one has ended. A row that already has the open
// editor is left alone, so a second request does not discard what was typed.
void TDlgAttribute::EditNode(QStandardItem *node)
{
    if (!Editable(node) || (FLink && FLink->Node() == node))
        return;
    if (!EndEditing())
        return;
    auto link = std::make_unique<ZAttributeEditLink>(this, VTree, &FValueCaptions, &FValuesOfAttribute);
    // FLink is set only after success, so a set FLink means there is a prepared control.
    if (!link->PrepareEdit(node))
        return;
    FLink = std::move(link);
    // The flag keeps CurrentChanged from queuing another open for the same row.
    FClosingEditor = true;
    VTree->setCurrentIndex(node->index().siblingAtColumn(dlgattribute::kValueColumn));
    FClosingEditor = false;
    FLink->BeginEdit();
}

// True means that no editor is open any more, and callers go on only then. On false the link and
// its control stay as they are.
bool TDlgAttribute::EndEditing()
{
    if (!FLink)
        return true;
    if (!FLink->EndEdit())
        return false;
    QStandardItem *node = FLink->Node();
    // The call may come from the link's own event filter, so the link is deleted later. FLink is
    // null from here on, which is why the node is fetched before.
    FLink.release()->deleteLater();
    ShowRow(node);
    VTree->setFocus(Qt::OtherFocusReason);
    return true;
}

void TDlgAttribute::CancelEditing()
{
    if (!FLink)
        return;
    // The row's value is unchanged, so the cell needs no refresh, unlike in EndEditing.
    FLink->CancelEdit();
    FLink.release()->deleteLater();
    VTree->setFocus(Qt::OtherFocusReason);
}

void TDlgAttribute::MoveEditor(int key)
{
    if (!EndEditing())
        return;
    // Posted, so the tree gets the key after the current event of the closing control. It passes
    // the tree's event filter, moves the current row, and CurrentChanged then opens the next
    // editor.
    QApplication::postEvent(VTree, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

bool TDlgAttribute::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == VTree && event->type() == QEvent::Resize) {
        // The names get half of the width; the value column is the stretched last section and
        // takes the rest.
        VTree->setColumnWidth(0, qRound(VTree->width() * 0.5));
        return false;
    }
    if (watched != VTree || event->type() != QEvent::KeyPress)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const QModelIndex current = VTree->currentIndex();
    // A key press moves the focus from the name to the value column first, so that moving up or
    // down lands on a cell that opens its editor.
    if (current.isValid() && current.column() != dlgattribute::kValueColumn)
        VTree->setCurrentIndex(current.siblingAtColumn(dlgattribute::kValueColumn));
    switch (keyEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: EditNode(FocusedNode()); return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        QKeyEvent moved(QEvent::KeyPress, keyEvent->key() == Qt::Key_PageDown ? Qt::Key_Down : Qt::Key_Up,
                        keyEvent->modifiers());
        // The substituted arrow passes through this filter again, reaches the default case and is
        // then handled by the tree. A page key thus moves by one row.
        QApplication::sendEvent(VTree, &moved);
        return true;
    }
    default: return false;
    }
}

void TDlgAttribute::resizeEvent(QResizeEvent *event)
{
    TDlgOrvena::resizeEvent(event);
    // The editor belongs to no layout, so it has to be fitted to its cell by hand.
    if (FLink && FLink->Node())
        FLink->SetBounds(VTree->visualRect(FLink->Node()->index().siblingAtColumn(dlgattribute::kValueColumn)));
}

void TDlgAttribute::UpdateActions()
{
    const bool add = FEditRight && Cb_AttributeGroups_->count() > 0;
    Action_Add->setEnabled(add);
    Action_Save->setEnabled(FEditRight);
    const ZAttrRow *row = FocusedRow();
    const bool group = row && row->IsGroup;
    Action_Remove->setEnabled(add && group && row->State != 2);
    Action_UndoRemove->setEnabled(add && group && row->State == 2);
    // Moving needs a single object, because with several the tree mixes the groups of different
    // objects, whose positions have nothing to do with each other.
    const bool movable = group && FEditRight && FObjectKeys.size() == 1 && FModel->rowCount() > 1;
    Action_MoveUp->setEnabled(movable);
    Action_MoveDown->setEnabled(movable);
    // The group's definition decides whether an attachment may carry its own name.
    Action_RenameGroup->setEnabled(group && FEditRight && row->VarCaption);
}

void TDlgAttribute::Action_AddExecute()
{
    ZDataRecord *chosen = SelectedComboRecord(Cb_AttributeGroups_);
    // An open edit that cannot be ended stops the action before the tree is changed.
    if (!chosen || !EndEditing())
        return;
    const QList<QStandardItem *> nodes = GroupNodes();
    auto group = std::make_unique<ZAttrRow>();
    group->IsGroup = true;
    group->State = 0;
    // The groups are kept sorted by position, so the last one has the highest: after position 3
    // the new group gets 4, in an empty tree 1.
    group->Position = nodes.isEmpty() ? 1 : RowOf(nodes.last())->Position + 1;
    group->GroupKey = chosen->Ukey();
    group->Caption = chosen->FieldByID(FieldIdCaption)->AsString();
    group->Enabled = chosen->FieldByID(ZAttrGroup::FieldEnabled)->AsBoolean();
    group->VarCaption = chosen->FieldByID(ZAttrGroup::FieldVarCaption)->AsBoolean();
    // With several objects one row stands for the new group on all of them; WriteChanges creates
    // an attachment for each.
    if (FObjectKeys.size() > 1)
        group->Value = GetLangText(dlgattribute::kNewForAllText);
    QStandardItem *node = AddRow(nullptr, std::move(group));

    ZTable *attributes = DataBase->GetTable(tAttributes);
    std::unique_ptr<ZResultSet> members = DataBase->GetTable(tAttrgrpattr)->SelectWhere(
        QStringLiteral("attrgroup = ? order by sortpos"), true, {chosen->Ukey()});
    while (members->Next())
        if (std::unique_ptr<ZAttrRow> row = dlgattribute::AttributeRow(*members->Current(), *attributes, true))
            AddRow(node, std::move(row));
    // Leaves only the new group open, with the focus on its first attribute or on the group itself
    // if it has none.
    VTree->collapseAll();
    Resort();
    VTree->expand(node->index());
    SelectNode(node->hasChildren() ? node->child(0) : node);
    UpdateActions();
}

void TDlgAttribute::Action_RemoveExecute()
{
    QStandardItem *node = FocusedNode();
    ZAttrRow *row = RowOf(node);
    if (!row || !row->IsGroup)
        return;
    // The open editor may belong to a row that is about to go, so it is dropped without storing.
    CancelEditing();
    if (row->State == 0) {
        // The index is read first, because removeRow destroys the item and its row data.
        const int at = node->row();
        FModel->removeRow(at);
        // Selects the group that moved up, or the one before if the last was removed. In an empty
        // tree item(-1) is null, which SelectNode ignores.
        SelectNode(FModel->item(at < FModel->rowCount() ? at : at - 1));
    } else if (row->State == 1) {
        // A stored group stays visible with its mark, so the removal can be undone until saving.
        row->State = 2;
        ShowRow(node);
    }
    UpdateActions();
}

void TDlgAttribute::Action_UndoRemoveExecute()
{
    QStandardItem *node = FocusedNode();
    ZAttrRow *row = RowOf(node);
    if (!row || !row->IsGroup || row->State != 2)
        return;
    // The attribute rows were not touched by the removal mark, so values edited earlier are back
    // in effect.
    row->State = 1;
    ShowRow(node);
    UpdateActions();
}

void TDlgAttribute::MoveGroup(int step)
{
    QStandardItem *node = FocusedNode();
    ZAttrRow *row = RowOf(node);
    if (!row || !row->IsGroup || !EndEditing())
        return;
    // Before the first and after the last group item() gives null and RowOf passes it on, so a
    // move beyond the ends does nothing.
    ZAttrRow *other = RowOf(FModel->item(node->row() + step));
    if (!other)
        return;
    // Swapping positions 1 and 2 and sorting again exchanges the two rows. LoadedPosition stays,
    // so WriteChanges recognises both stored groups as moved.
    std::swap(row->Position, other->Position);
    Resort();
    SelectNode(node);
    UpdateActions();
}

void TDlgAttribute::Action_MoveUpExecute()
{
    MoveGroup(-1);
}

void TDlgAttribute::Action_MoveDownExecute()
{
    MoveGroup(1);
}

void TDlgAttribute::Action_RenameGroupExecute()
{
    QStandardItem *node = FocusedNode();
    ZAttrRow *row = RowOf(node);
    if (!row || !row->IsGroup)
        return;
    QString name;
    if (!Prompter().askText({GetLangText(dlgattribute::kRenameCaptionText), GetLangText(dlgattribute::kRenamePromptText),
                             row->OwnCaption, dlgattribute::kCaptionLength},
                            name))
        return;
    // A longer name would fail the whole save.
    row->OwnCaption = name.trimmed().left(dlgattribute::kCaptionLength);
    ShowRow(node);
}

void TDlgAttribute::Action_SaveExecute()
{
    if (FLink) {
        // Asked before EndEditing, which would refuse an out-of-range number without a message.
        if (FLink->RangeErrorShown())
            return;
        if (!EndEditing()) {
            VTree->setFocus();
            return;
        }
    }
    for (QStandardItem *group : GroupNodes()) {
        // Values of a group that is about to be deleted need not be complete.
        if (RowOf(group)->State == 2)
            continue;
        for (int i = 0; i < group->rowCount(); ++i) {
            const ZAttrRow *row = RowOf(group->child(i));
            // Checks all rows, edited or not, so a mandatory value that was already empty when
            // loaded also stops the save.
            if (row->Mandatory && AttrValueMissing(row->Definition, row->Value)) {
                // The group is opened first, so the row can be scrolled into view and selected
                // before the warning appears.
                VTree->expand(group->index());
                SelectNode(group->child(i));
                ShowLangWarning(dlgattribute::kMissingValueText);
                return;
            }
        }
    }
    if (!ConfirmAction(QStringLiteral("ATTRIBUTES_OBJECT_SAVE")))
        return;
    try {
        ZWaitCursor hourglass;
        WriteChanges();
    } catch (...) {
        // Nothing of a failed save may be committed when the dialog closes.
        if (DataBase->InTransaction())
            DataBase->RollbackTransaction();
        // Calls done directly, because reject() is overridden here and leads to
        // Action_CancelExecute.
        done(Rejected);
        throw;
    }
    accept();
}

// Writes the tree to the database in display order. It opens no transaction and catches nothing;
// Action_SaveExecute rolls back on an exception, and EditObjectAttributes commits after the dialog
// has closed.
void TDlgAttribute::WriteChanges()
{
    ZTable *objectGroups = DataBase->GetTable(tAttrobjgroups);
    ZTable *objectData = DataBase->GetTable(tAttrobjdata);
    auto insertValue = [objectData](const QString &attachment, const ZAttrRow &row) {
        std::unique_ptr<ZDataRecord> value = objectData->CreateRecord();
        value->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        value->FieldByID(ZAttrObjData::FieldObjGroup)->SetAsString(attachment);
        value->FieldByID(ZAttrObjData::FieldAttribute)->SetAsString(row.AttributeKey);
        value->FieldByID(ZAttrObjData::FieldAttrData)->SetAsString(row.Value);
        value->InsertRecord();
    };
    // A missing name is written as null, since FillTree takes a field that is not null for an own
    // name.
    auto setOwnCaption = [](ZDataRecord &attachment, const QString &caption) {
        if (caption.isEmpty())
            attachment.FieldByID(FieldIdCaption)->Clear();
        else
            attachment.FieldByID(FieldIdCaption)->SetAsString(caption);
    };
    for (QStandardItem *node : GroupNodes()) {
        const ZAttrRow &group = *RowOf(node);
        switch (group.State) {
        case 0:
            // Each object gets its own attachment and value records. Unedited rows are written
            // too, so start values are stored: 3 objects and a group of 4 attributes make 3
            // attachments and 12 values.
            for (const QString &object : FObjectKeys) {
                std::unique_ptr<ZDataRecord> attachment = objectGroups->CreateRecord();
                const QString key = NewRecordKey();
                attachment->FieldByID(FieldIdUkey)->SetAsString(key);
                setOwnCaption(*attachment, group.OwnCaption);
                attachment->FieldByID(ZAttrObjGroup::FieldObjekt)->SetAsString(object);
                attachment->FieldByID(ZAttrObjGroup::FieldObjType)->SetAsString(FTypeCode);
                attachment->FieldByID(ZAttrObjGroup::FieldSortPos)->SetAsInteger(group.Position);
                attachment->FieldByID(ZAttrObjGroup::FieldAttrGroup)->SetAsString(group.GroupKey);
                // Inserted before its values, which refer to the attachment by its key.
                attachment->InsertRecord();
                for (int i = 0; i < node->rowCount(); ++i)
                    insertValue(key, *RowOf(node->child(i)));
            }
            break;
        case 1:
            // Only a move or a new name touches the attachment record; edited values are handled
            // separately below.
            if (group.Position != group.LoadedPosition || group.OwnCaption != group.LoadedOwnCaption) {
                if (std::unique_ptr<ZDataRecord> attachment = objectGroups->FindByUkey(group.AttachmentKey)) {
                    setOwnCaption(*attachment, group.OwnCaption);
                    attachment->FieldByID(ZAttrObjGroup::FieldSortPos)->SetAsInteger(group.Position);
                    attachment->UpdateRecord();
                }
            }
            for (int i = 0; i < node->rowCount(); ++i) {
                const ZAttrRow &row = *RowOf(node->child(i));
                if (!row.Modified)
                    continue;
                // The attribute had no value record in this stored attachment, so its first value
                // is inserted. Otherwise the existing record is updated, and skipped if it can no
                // longer be found.
                if (row.State == 0) {
                    insertValue(group.AttachmentKey, row);
                } else if (std::unique_ptr<ZDataRecord> value = objectData->FindByUkey(row.ValueKey)) {
                    value->FieldByID(ZAttrObjData::FieldAttrData)->SetAsString(row.Value);
                    value->UpdateRecord();
                }
            }
            break;
        case 2:
            if (std::unique_ptr<ZDataRecord> attachment = objectGroups->FindByUkey(group.AttachmentKey))
                attachment->DeleteRecord();
            break;
        default: break;
        }
    }
}

void TDlgAttribute::Action_CancelExecute()
{
    // While a value is being edited, closing only ends that edit.
    if (FLink) {
        CancelEditing();
        return;
    }
    // The base class is named, because a plain reject() would come back to this method.
    TDlgOrvena::reject();
}

// Sends the dialog's standard rejection through the same rule, so it cannot throw away an open
// edit together with the dialog.
void TDlgAttribute::reject()
{
    Action_CancelExecute();
}

void TDlgAttribute::closeEvent(QCloseEvent *event)
{
    if (FLink) {
        CancelEditing();
        // Ignoring the event keeps the window open; a second attempt then finds no edit and closes
        // it.
        event->ignore();
        return;
    }
    TDlgOrvena::closeEvent(event);
}

void EditObjectAttributes(const QString &typeCode, const QStringList &objectKeys)
{
    if (!DataBase)
        return;
    ZTable *table = DataBase->TableByTypeCode(typeCode);
    if (!table)
        ShowInternalError("5B0E3C7A1D2F4E6B9A8C7D6E5F4A3B21");
    const bool editRight = HasRight(typeCode, kRightEdit);
    QStringList keys = objectKeys;
    // Records are locked only for a user who may edit. Without that right the dialog opens
    // read-only with the requested keys.
    if (editRight && !LockRecordsForEditing(*table, objectKeys, keys))
        return;
    if (keys.isEmpty())
        return;
    try {
        std::unique_ptr<TDlgAttribute> dialog(TDlgOrvena::create<TDlgAttribute>(ActiveOwnerForm()));
        // With several records the title also gives their number and type.
        if (keys.size() > 1) {
            TGlobalObjectData type;
            GetObjectTypeData(typeCode, type);
            dialog->setWindowTitle(ObjectCountCaption(dialog->windowTitle(), int(keys.size()), type.ListText));
        }
        dialog->Setup(typeCode, table, keys, editRight);
        // The owner may go away during the nested event loop; the guard tells.
        QPointer<TDlgAttribute> guard(dialog.get());
        dialog->exec();
        // If the owner has already deleted the dialog, the pointer must be released without
        // deleting, or the dialog would be destroyed twice.
        if (!guard)
            (void)dialog.release();
        else if (Config)
            Config->SaveFormPosition(dialog.get());
        // Runs after a cancelled dialog too, which ends the open transaction. WriteChanges runs
        // only in a confirmed save, and a failed save has already been rolled back.
        if (editRight && DataBase->InTransaction())
            DataBase->CommitTransaction();
    } catch (...) {
        // The transaction test avoids a second rollback when Action_SaveExecute has already done
        // it.
        if (editRight && DataBase->InTransaction())
            DataBase->RollbackTransaction();
        throw;
    }
}
