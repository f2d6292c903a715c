/*
 * Lets the user give keywords to a set of pictures, take them away again, and maintain the master
 * list that restricts which keywords may be given. The picture dialog is handed its keys through
 * Open, writes each addition or removal to the pictures at once and then rebuilds its list from
 * the database. The master list dialog works differently: it changes only its own model, and
 * ExecuteKeywordMasterList writes the result after OK. Both lists share the item class, the sort
 * order and the list set-up in the stichworte namespace. While the master table holds rows, the
 * picture dialog offers only those; while it is empty, keywords are typed freely and remembered as
 * history.
 */
#include "pictures/Stichworte.h"

#include "framework/ChoiceList.h"
#include "DlgSindSieSicher.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "HistoryComboBox.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "pictures/PictureEditing.h"
#include "pictures/PictureForm.h"
#include "PrgConfig.h"
#include "Tools.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/BildLinks.h"
#include "entities/Users.h"
#include "fields/Fields.h"
#include "records/Session.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QToolBar>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

using columndata::tBildwoerter;
using columndata::tStichworte;

namespace stichworte {

constexpr int kLockHeldText = 375;
constexpr int kSeveralWordsText = 463;
constexpr int kAddingProgressText = 526;
constexpr int kRemovingProgressText = 636;
// This is also the role QStandardItem::setData uses when none is given, so a setData call without
// a role on these items would overwrite the normalised word.
constexpr int kWordRole = Qt::UserRole + 1;
constexpr int kMinimumKeywordLength = 3;

// A keyword row: the text shown and, in the pictures' list, its normalised word.
class ZKeywordItem : public QStandardItem
{
public:
    // The word stays empty for rows of the master list, which are identified by their text alone.
    // Editing in place is off because texts have to pass through the one-line editor and its
    // validator.
    explicit ZKeywordItem(const QString &text, const QString &word = QString()) : QStandardItem(text)
    {
        setEditable(false);
        setData(word, kWordRole);
    }
    // QStandardItemModel::sort compares items with this operator, so both lists follow
    // CompareUmlaut, the same order FillKeywordCombo gives the combo.
    bool operator<(const QStandardItem &other) const override { return CompareUmlaut(text(), other.text()) < 0; }
};

// Refuses the characters that would cut a keyword in two, typed or pasted.
class ZKeywordValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Invalid, unlike Intermediate, makes the line edit refuse the change, so a paste with one
    // separator in it is dropped as a whole. Empty text has no separator and is acceptable; the
    // callers deal with it.
    State validate(QString &input, int &) const override
    {
        return std::any_of(input.cbegin(), input.cend(), IsKeywordSeparator) ? Invalid : Acceptable;
    }
};

// Qt tells the main Return key from the keypad's Enter key, so both are needed for either to
// confirm a dialog.
QList<QKeySequence> EnterKeys()
{
    return {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
}

// The model is passed in and stays owned by the form; the view only refers to it. The form is also
// the parent of the list, so both go with the dialog.
TOrvenaListView *NewKeywordList(QWidget *form, QStandardItemModel *model)
{
    auto *list = new TOrvenaListView(form);
    list->setObjectName(QStringLiteral("List"));
    model->setHorizontalHeaderLabels({QStringLiteral("Stichwort")});
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(true);
    return list;
}

// Without a session nobody counts as having all rights, so the command for the master list stays
// hidden.
bool HasAllRights()
{
    return Session && Session->AllRights;
}

} // namespace stichworte

// ---- the keywords of the pictures ----

TDlgStichworte::TDlgStichworte(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgStichworte"), parent)
{
    setWindowTitle(QStringLiteral("Stichworte"));
    setModal(true);
    resize(580, 400);
    auto *layout = new QVBoxLayout(this);

    Action_Remove = NewFormAction(this, "Action_Remove", QStringLiteral("Entfernen"), QStringLiteral("Stichwort entfernen"),
                                  {QKeySequence(Qt::CTRL | Qt::Key_Delete)}, [this] { Action_RemoveExecute(); });
    Action_Close = NewFormAction(this, "Action_Close", QStringLiteral("Schließen"), QStringLiteral("Fenster schließen"),
                                 {QKeySequence(Qt::Key_Escape)}, [this] { Action_CloseExecute(); });
    Action_Add = NewFormAction(this, "Action_Add", QStringLiteral("Hinzufügen"), QStringLiteral("Stichwort hinzufügen"),
                               {QKeySequence(Qt::CTRL | Qt::Key_A)}, [this] { Action_AddExecute(); });
    Action_AdminKeywords = NewFormAction(this, "Action_AdminKeywords", QStringLiteral("Stichwortliste"),
                                         QStringLiteral("Die Liste der erlaubten Stichworte bearbeiten"), {},
                                         [this] { Action_AdminKeywordsExecute(); });

    Tb_Stichworte = new QToolBar(this);
    Tb_Stichworte->setObjectName(QStringLiteral("Tb_Stichworte"));
    Tb_Stichworte->setMovable(false);
    Tb_Stichworte->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Cb_Stichwort_ = new THistoryComboBox(Tb_Stichworte);
    Cb_Stichwort_->setObjectName(QStringLiteral("Cb_Stichwort_"));
    Cb_Stichwort_->setMinimumWidth(180);
    Cb_Stichwort_->setInsertPolicy(QComboBox::NoInsert);
    // Watches the combo itself, which gets the key presses while it is not editable. The line edit
    // of the editable state gets its own filter in FillKeywordCombo.
    Cb_Stichwort_->installEventFilter(this);
    Tb_Stichworte->addWidget(Cb_Stichwort_);
    Tb_Stichworte->addActions({Action_Add, Action_Remove, Action_AdminKeywords, Action_Close});
    layout->addWidget(Tb_Stichworte);

    FModel = new QStandardItemModel(0, 1, this);
    List = stichworte::NewKeywordList(this, FModel);
    layout->addWidget(List, 1);

    Action_Add->setEnabled(false);
    FillKeywordCombo();
}

// Must run before the dialog is shown. Without the edit right the whole tool bar disappears and
// FillKeywordList leaves out the check boxes, so the keywords can only be read. The master list
// command depends separately on having all rights.
void TDlgStichworte::Open(const QStringList &pictureKeys)
{
    FPictureKeys = pictureKeys;
    FillKeywordList();
    const bool mayEdit = HasRight(QStringLiteral("1000"), kRightEdit);
    Action_Add->setEnabled(mayEdit);
    Action_Remove->setEnabled(mayEdit);
    Tb_Stichworte->setVisible(mayEdit);
    Action_AdminKeywords->setEnabled(stichworte::HasAllRights());
    Action_AdminKeywords->setVisible(stichworte::HasAllRights());
}

// Gives the normalised word, not the visible caption, because RemoveKeyword is called with that
// form. A row that does not exist gives an empty string.
QString TDlgStichworte::WordOf(int row) const
{
    const QStandardItem *item = FModel->item(row, 0);
    return item ? item->data(stichworte::kWordRole).toString() : QString();
}

// Saves the combo's state only while it is editable, the counterpart of the load in
// FillKeywordCombo. With a master list the entries come from the database and are no history to
// keep.
void TDlgStichworte::done(int result)
{
    if (Config && Cb_Stichwort_->isEditable())
        Config->SaveControlState(this, Cb_Stichwort_);
    TDlgOrvena::done(result);
}

// Return and Enter in the combo add the keyword. Without an edit line lineEdit() is null and
// matches no watched object, so only the combo itself counts then.
bool TDlgStichworte::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == Cb_Stichwort_ || watched == Cb_Stichwort_->lineEdit())) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The direct call bypasses the action's own enabled check, so it is repeated here.
            if (Action_Add->isEnabled())
                Action_AddExecute();
            // The key is swallowed even when adding is disabled; otherwise it would travel on to
            // the dialog, where QDialog may press a default button with it.
            return true;
        }
    }
    return TDlgOrvena::eventFilter(watched, event);
}

// Decides between two ways of working. With at least one master keyword the combo is a fixed,
// sorted choice; with none it takes free text with history. It runs at construction and again
// after the master list was edited, so it has to manage the change in both directions.
void TDlgStichworte::FillKeywordCombo()
{
    Cb_Stichwort_->clear();
    if (DataBase && DataBase->GetTable(tStichworte)->CountAll() > 0) {
        // Only master keywords may be given while there are any.
        Cb_Stichwort_->setEditable(false);
        QStringList keywords;
        const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tStichworte)->SelectAll(true);
        while (rows->Next())
            keywords.append(rows->Current()->FieldByID(FieldIdCaption)->AsString());
        std::sort(keywords.begin(), keywords.end(),
                  [](const QString &a, const QString &b) { return CompareUmlaut(a, b) < 0; });
        Cb_Stichwort_->addItems(keywords);
        Cb_Stichwort_->setCurrentIndex(-1);
        return;
    }
    Cb_Stichwort_->setEditable(true);
    Cb_Stichwort_->setInsertPolicy(QComboBox::NoInsert);
    // Becoming editable again after a master list was emptied gives the combo a new line edit.
    if (!Cb_Stichwort_->lineEdit()->validator()) {
        // The validator is a child of the line edit and disappears with it. A missing validator
        // therefore marks a fresh line edit, which also needs the event filter; on an unchanged
        // one neither is installed twice.
        Cb_Stichwort_->lineEdit()->setValidator(new stichworte::ZKeywordValidator(Cb_Stichwort_->lineEdit()));
        Cb_Stichwort_->lineEdit()->installEventFilter(this);
    }
    if (Config)
        Config->LoadControlState(this, Cb_Stichwort_);
    // Comes after the state is loaded, so that the field starts empty whatever the load selected
    // or wrote into it.
    Cb_Stichwort_->setCurrentIndex(-1);
    Cb_Stichwort_->clearEditText();
}

// Shows the union of the keywords of all the pictures. Rows are told apart by normalised word: if
// two pictures hold the same word under different captions, one row appears, with the caption read
// first. The rebuild also clears every tick.
void TDlgStichworte::FillKeywordList()
{
    ZWaitCursor hourglass;
    List->setUpdatesEnabled(false);
    FModel->removeRows(0, FModel->rowCount());
    const bool checkable = HasRight(QStringLiteral("1000"), kRightEdit);
    QSet<QString> listed;
    for (const QString &key : FPictureKeys) {
        const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tBildwoerter)
                                                     ->SelectWhere(QStringLiteral("(bild = ?) and (stichwort = '1')"),
                                                                   true, {key});
        while (rows->Next()) {
            const QString word = rows->Current()->FieldByID(ZBildWort::FieldNormiert)->AsString();
            if (listed.contains(word))
                continue;
            listed.insert(word);
            auto *item = new stichworte::ZKeywordItem(rows->Current()->FieldByID(FieldIdCaption)->AsString(), word);
            // Action_RemoveExecute skips rows that are not checkable, so this flag controls both
            // the box and the removal.
            item->setCheckable(checkable);
            if (checkable)
                item->setCheckState(Qt::Unchecked);
            FModel->appendRow(item);
        }
    }
    FModel->sort(0);
    List->setUpdatesEnabled(true);
}

// Adds one keyword to all the pictures. The text is normalised first and equal results are merged,
// so two identical words count as one and pass, while two different words bring the error and
// change nothing. An empty result or a refused confirmation ends without a message.
void TDlgStichworte::Action_AddExecute()
{
    const QString keyword = Cb_Stichwort_->currentText().trimmed();
    QStringList words;
    NormalizeKeyword(keyword, words);
    words.sort();
    words.removeDuplicates();
    if (words.size() > 1) {
        ShowLangError(stichworte::kSeveralWordsText);
        return;
    }
    if (words.isEmpty() || !ConfirmAction(QStringLiteral("PICTURE_KEYWORD_ADD")))
        return;
    {
        // The guard is sized to the number of pictures, and the callback steps once per picture.
        // Its block also covers the refill, so the progress lasts until the list is up to date.
        ZProgressGuard progress(GetLangText(stichworte::kAddingProgressText), int(FPictureKeys.size()), true, false);
        ForEachPictureOf(FPictureKeys, [&](ZBild &picture) {
            StepProgress();
            picture.AddKeyword(keyword, words.first());
        });
        Cb_Stichwort_->AddToHistory(keyword);
        // Clearing depends on the mode: an editable combo has text to empty, a fixed one only a
        // selection to drop.
        if (Cb_Stichwort_->isEditable())
            Cb_Stichwort_->clearEditText();
        else
            Cb_Stichwort_->setCurrentIndex(-1);
        FillKeywordList();
    }
}

// The ticked words are collected before any picture is touched, because the refill at the end
// discards the rows and their ticks. Each word is then removed from every picture, including those
// that may not have it, as the list does not record which picture a row came from.
void TDlgStichworte::Action_RemoveExecute()
{
    QStringList ticked;
    for (int row = 0; row < FModel->rowCount(); ++row) {
        const QStandardItem *item = FModel->item(row, 0);
        if (item->isCheckable() && item->checkState() == Qt::Checked)
            ticked.append(WordOf(row));
    }
    if (ticked.isEmpty() || !ConfirmAction(QStringLiteral("PICTURE_KEYWORD_REMOVE")))
        return;
    {
        ZProgressGuard progress(GetLangText(stichworte::kRemovingProgressText), int(FPictureKeys.size()), true, false);
        ForEachPictureOf(FPictureKeys, [&ticked](ZBild &picture) {
            StepProgress();
            for (const QString &word : ticked)
                picture.RemoveKeyword(word);
        });
        FillKeywordList();
    }
}

void TDlgStichworte::Action_CloseExecute()
{
    done(QDialog::Rejected);
}

void TDlgStichworte::Action_AdminKeywordsExecute()
{
    if (!DataBase)
        return;
    {
        // The lock is held for as long as the master list is open, since saving replaces the whole
        // table and two editors would overwrite each other. The block ends its lifetime before the
        // combo is read again.
        std::unique_ptr<ZSperre> lock = ZSperre::CreateLock(*DataBase, QStringLiteral("KEYWORDS"));
        if (!lock->Acquire()) {
            ShowLangFatal(stichworte::kLockHeldText);
            return;
        }
        ExecuteKeywordMasterList();
    }
    // Runs after a cancel too. If the last master keyword was deleted, or the first one entered,
    // the combo changes its mode here.
    FillKeywordCombo();
}

// ---- the master list ----

TDlgDatabaseStichworte::TDlgDatabaseStichworte(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgDatabaseStichworte"), parent)
{
    setWindowTitle(QStringLiteral("Stichworte"));
    setModal(true);
    resize(420, 400);
    auto *layout = new QVBoxLayout(this);
    FModel = new QStandardItemModel(0, 1, this);
    List = stichworte::NewKeywordList(this, FModel);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(List, 1);

    Action_Edit = NewFormAction(this, "Action_Edit", QStringLiteral("Bearbeiten"), QStringLiteral("Stichwort bearbeiten"),
                                {QKeySequence(Qt::Key_F2)}, [this] { Action_EditExecute(); });
    Action_Delete = NewFormAction(this, "Action_Delete", QStringLiteral("Entfernen"), QStringLiteral("Stichwort entfernen"),
                                  {QKeySequence(Qt::Key_Delete)}, [this] { Action_DeleteExecute(); });
    Action_Add = NewFormAction(this, "Action_Add", QStringLiteral("Hinzufügen"), QStringLiteral("Stichwort hinzufügen"),
                               {QKeySequence(Qt::Key_Insert)}, [this] { Action_AddExecute(); });
    Action_Okay = NewFormAction(this, "Action_Okay", QStringLiteral("OK"), QString(), stichworte::EnterKeys(),
                                [this] { Action_OkayExecute(); });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), QString(),
                                  {QKeySequence(Qt::Key_Escape)}, [this] { Action_CancelExecute(); });
    AddChoiceButtons(this, layout, {Action_Add, Action_Edit, Action_Delete, Action_Okay, Action_Cancel});
}

// Replaces the model's content with the stored captions. The keys of the records are not kept,
// because saving writes every row anew.
void TDlgDatabaseStichworte::LoadKeywords()
{
    FModel->removeRows(0, FModel->rowCount());
    if (DataBase) {
        const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tStichworte)->SelectAll(true);
        while (rows->Next())
            FModel->appendRow(new stichworte::ZKeywordItem(rows->Current()->FieldByID(FieldIdCaption)->AsString()));
    }
    FModel->sort(0);
    SelectTreeNode(List);
}

QStringList TDlgDatabaseStichworte::Keywords() const
{
    QStringList keywords;
    for (int row = 0; row < FModel->rowCount(); ++row)
        keywords.append(FModel->item(row, 0)->text());
    return keywords;
}

// With no current row the index is invalid, itemFromIndex gives null and the result is an empty
// string.
QString TDlgDatabaseStichworte::SelectedKeyword() const
{
    const QStandardItem *item = FModel->itemFromIndex(List->currentIndex());
    return item ? item->text() : QString();
}

// Rows outside the list are ignored. Action_DeleteExecute relies on this when it passes -1 after
// removing the only entry.
void TDlgDatabaseStichworte::SelectRow(int row)
{
    if (row >= 0 && row < FModel->rowCount())
        SelectTreeNode(List, FModel->index(row, 0));
}

// An entry that already exists is selected instead of added twice. The comparison is
// case-sensitive, so "Berg" and "berg" can stand side by side.
void TDlgDatabaseStichworte::Action_AddExecute()
{
    QString text;
    if (!EditKeywordText(text, this))
        return;
    text = text.trimmed();
    if (text.isEmpty())
        return;
    const QList<QStandardItem *> same = FModel->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!same.isEmpty()) {
        SelectRow(same.first()->row());
        return;
    }
    auto *item = new stichworte::ZKeywordItem(text);
    FModel->appendRow(item);
    FModel->sort(0);
    // The row is asked for after sorting, since the item has moved from the end to its sorted
    // place. The pointer stays valid because sorting moves items without recreating them.
    SelectRow(item->row());
}

// A cancelled editor or a text that is blank after trimming leaves the entry as it was; deleting
// is left to its own action.
void TDlgDatabaseStichworte::Action_EditExecute()
{
    QStandardItem *item = FModel->itemFromIndex(List->currentIndex());
    if (!item)
        return;
    QString text = item->text();
    if (!EditKeywordText(text, this))
        return;
    text = text.trimmed();
    if (!text.isEmpty())
        item->setText(text);
}

// With three rows, removing row 2 leaves two, so row 1 is selected; removing row 0 selects the new
// row 0. Removing the only row gives -1, which SelectRow ignores.
void TDlgDatabaseStichworte::Action_DeleteExecute()
{
    const QModelIndex current = List->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    FModel->removeRow(row);
    // The next entry takes the deleted one's place; after the last, the one before.
    SelectRow(row < FModel->rowCount() ? row : row - 1);
}

// A refused confirmation leaves the dialog open with its changes, so nothing entered is lost.
void TDlgDatabaseStichworte::Action_OkayExecute()
{
    if (ConfirmAction(QStringLiteral("KEYWORDS_SAVE")))
        done(mrOk);
}

void TDlgDatabaseStichworte::Action_CancelExecute()
{
    done(mrCancel);
}

// Edits the master list and stores it after OK; after a cancel the table is not touched. It takes
// no lock itself: Action_AdminKeywordsExecute holds the KEYWORDS lock around the call.
void ExecuteKeywordMasterList()
{
    if (!DataBase)
        return;
    QPointer<TDlgDatabaseStichworte> dialog = TDlgOrvena::create<TDlgDatabaseStichworte>(ActiveOwnerForm());
    dialog->LoadKeywords();
    const int result = dialog->exec();
    // The QPointer turns null if the dialog was destroyed along with its owner while exec was
    // running. Only a dialog that still exists is handed to the unique_ptr, which prevents a
    // double delete.
    if (!dialog)
        return;
    const std::unique_ptr<TDlgDatabaseStichworte> owned(dialog.data());
    if (result != mrOk)
        return;
    const QStringList keywords = owned->Keywords();
    // The list is replaced as a whole or not at all: a failed insert must not leave it emptied.
    // Inside the keywords dialog's transaction this level joins that one.
    DataBase->BeginTransaction();
    // Deleting and inserting form one unit. Any exception rolls this back and is passed on, so the
    // caller learns that the list was not saved.
    try {
        ZTable *table = DataBase->GetTable(tStichworte);
        table->DeleteAll();
        for (const QString &keyword : keywords) {
            std::unique_ptr<ZDataRecord> row = table->CreateRecord();
            // Unchanged keywords get a new key as well, so a key from this table must not be
            // remembered across a save.
            row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
            row->FieldByID(FieldIdCaption)->SetAsString(keyword);
            row->InsertRecord();
        }
        DataBase->CommitTransaction();
    } catch (...) {
        DataBase->RollbackTransaction();
        throw;
    }
}

// ---- the one-line editor ----

TDlgEditStichwort::TDlgEditStichwort(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgEditStichwort"), parent)
{
    setWindowTitle(QStringLiteral("Stichwort"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // Keeps the dialog at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *line = new QHBoxLayout;
    Lbl_Stichwort = new QLabel(QStringLiteral("Stichwort"), this);
    Lbl_Stichwort->setObjectName(QStringLiteral("Lbl_Stichwort"));
    Edit_Stichwort = new QLineEdit(this);
    Edit_Stichwort->setObjectName(QStringLiteral("Edit_Stichwort"));
    Edit_Stichwort->setMaxLength(50);
    Edit_Stichwort->setMinimumWidth(260);
    Edit_Stichwort->setValidator(new stichworte::ZKeywordValidator(Edit_Stichwort));
    Lbl_Stichwort->setBuddy(Edit_Stichwort);
    line->addWidget(Lbl_Stichwort);
    line->addWidget(Edit_Stichwort, 1);
    layout->addLayout(line);

    Action_Okay = NewFormAction(this, "Action_Okay", QStringLiteral("OK"), QString(), stichworte::EnterKeys(),
                                [this] { Action_OkayExecute(); });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), QString(),
                                  {QKeySequence(Qt::Key_Escape)}, [this] { Action_CancelExecute(); });
    AddChoiceButtons(this, layout, {Action_Okay, Action_Cancel});

    connect(Edit_Stichwort, &QLineEdit::textChanged, this, &TDlgEditStichwort::Edit_StichwortChange);
}

// The last line overrides what the change handler has just set. An existing two-letter keyword
// therefore opens with OK enabled and can be confirmed unchanged, while an empty text for a new
// one starts with OK disabled.
void TDlgEditStichwort::SetText(const QString &text)
{
    Edit_Stichwort->setText(text);
    Action_Okay->setEnabled(!text.isEmpty());
}

// From the first change on, the minimum length counts: two characters disable OK, three enable it.
// Spaces count here, because trimming is left to the callers.
void TDlgEditStichwort::Edit_StichwortChange()
{
    Action_Okay->setEnabled(Edit_Stichwort->text().size() >= stichworte::kMinimumKeywordLength);
}

void TDlgEditStichwort::Action_OkayExecute()
{
    done(mrOk);
}

void TDlgEditStichwort::Action_CancelExecute()
{
    done(mrCancel);
}

// The text serves as input and output. It is overwritten only after OK, so on false the caller
// still has its old value. The result comes back untrimmed.
bool EditKeywordText(QString &text, QWidget *owner)
{
    QPointer<TDlgEditStichwort> dialog = TDlgOrvena::create<TDlgEditStichwort>(owner);
    dialog->SetText(text);
    const int result = dialog->exec();
    if (!dialog)
        return false;
    const std::unique_ptr<TDlgEditStichwort> owned(dialog.data());
    if (result != mrOk)
        return false;
    text = owned->Edit_Stichwort->text();
    return true;
}

// The dialog works on the keys handed to the callback, not on the ones passed in here. Open is
// called inside the callback so that the dialog is filled before it is returned, together with its
// ownership, to RunPictureEditDialog.
void ExecutePictureKeywords(const QStringList &keys)
{
    RunPictureEditDialog(keys, [](const QStringList &locked) {
        std::unique_ptr<TDlgStichworte> dialog(TDlgOrvena::create<TDlgStichworte>(ActiveOwnerForm()));
        dialog->Open(locked);
        return std::unique_ptr<QDialog>(std::move(dialog));
    });
}
