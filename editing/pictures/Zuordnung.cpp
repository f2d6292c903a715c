/*
 * Assigns persons, animals, objects or hardware to a set of locked pictures with one dialog for
 * all four. Setup picks a row of kKinds, and from then on the fill methods take their tables,
 * columns and texts from that row and the edits take the picture's member functions from it. The
 * left list shows what the pictures have, the right one what a group or a search offers; ticked
 * rows or a double click supply the records, which ApplyToPictures applies to each picture before
 * it rebuilds the left list. The rows own their records and the methods pass borrowed pointers.
 * FSearchText carries a search into a single filling of the right list.
 */
#include "pictures/Zuordnung.h"

#include "framework/ChoiceList.h"
#include "DlgSindSieSicher.h"
#include "framework/Eigenschaften.h"
#include "framework/NamedWidgets.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "pictures/PictureEditing.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/BildLinks.h"
#include "entities/EntrySupport.h"
#include "entities/Film.h"
#include "fields/Fields.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

using columndata::tBilder;
using columndata::tBildhardware;
using columndata::tBildobjekte;
using columndata::tBildpersonen;
using columndata::tBildtiere;
using columndata::tGattungen;
using columndata::tHardware;
using columndata::tHardwaretypen;
using columndata::tObjektarten;
using columndata::tObjekte;
using columndata::tPersonen;
using columndata::tPersonengruppen;
using columndata::tTiere;

namespace zuordnung {

// Everything that differs between the four kinds: tables, texts, the searched columns and the
// picture's operations.
struct ZAssignmentKind
{
    // Holds the records that can be assigned; they fill both lists.
    int MasterTable;
    int GroupTable;
    // Column of the master table with the key of the record's group, compared with the entry
    // chosen in the group box.
    const char *GroupColumn;
    int LinkTable;
    // Field of the link row that holds the master record's key; the picture's key is in the column
    // "bild" for all kinds.
    uint32_t LinkField;
    // Used twice: to ask for the right to create, and to tell NewEntityRecord what to create.
    const char *RightCode;
    int CaptionText;
    int NewText;
    // Asked before adding. Removing puts the general question kSureText for every kind.
    const char *ConfirmKey;
    // A null entry is an unused place and is skipped when the search condition is built.
    std::array<const char *, 3> SearchColumns;
    // Member pointers let ApplyToPictures run either operation without knowing the kind.
    void (ZBild::*Add)(const ZDataRecord &);
    void (ZBild::*Remove)(const ZDataRecord &);
};

// Setup uses the kind as subscript, so the order of the rows is part of the interface: 0 persons,
// 1 animals, 2 objects, 3 hardware. A new or moved row needs the kind constants to follow,
// including KindHardware, which FillAssigned tests.
const ZAssignmentKind kKinds[] = {
    {tPersonen, tPersonengruppen, "personengruppe", tBildpersonen, ZBildPerson::FieldPerson, "0500", 22, 517,
     "PICTURE_PERSON_ADD", {"caption", "name1", "name2"}, &ZBild::AddPerson, &ZBild::RemovePerson},
    {tTiere, tGattungen, "gattung", tBildtiere, ZBildTier::FieldTier, "0200", 23, 518, "PICTURE_ANIMAL_ADD",
     {"caption", nullptr, nullptr}, &ZBild::AddAnimal, &ZBild::RemoveAnimal},
    {tObjekte, tObjektarten, "objektart", tBildobjekte, ZBildObjekt::FieldObjekt, "0300", 21, 519,
     "PICTURE_OBJECT_ADD", {"caption", nullptr, nullptr}, &ZBild::AddObject, &ZBild::RemoveObject},
    {tHardware, tHardwaretypen, "hardwaretyp", tBildhardware, ZBildHardware::FieldHardware, "0400", 16, 527,
     "PICTURE_HARDWARE_ADD", {"caption", "exifmake", "exifmodel"}, &ZBild::AddHardware, &ZBild::RemoveHardware},
};

// Numbers of language texts: the first names the group entry for records without a group, the
// second is the question before removing.
constexpr int kNoGroupText = 422;
constexpr int kSureText = 49;
// "%" + text + "%" must fit the shortest searched column (50 characters): a longer bound value
// is a truncation error on Firebird, not a search without hits.
constexpr int kFilterLength = 48;

// A list row that owns the master record it shows, with its tick box.
QStandardItem *NewAssignmentItem(std::unique_ptr<ZDataRecord> record)
{
    // Taken before the record moves into the item, which leaves the pointer null.
    const QString caption = record->FieldByID(FieldIdCaption)->AsString();
    auto *item = new ZRecordListItem(std::move(record), caption);
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
    return item;
}

// The cast is unchecked and relies on the constructor, which gives both lists a
// QStandardItemModel. A proxy model put in between would break every method that reads rows
// through here.
QStandardItemModel *ModelOf(const TOrvenaListView *list)
{
    return static_cast<QStandardItemModel *>(list->model());
}

std::unique_ptr<ZBild> LoadPicture(ZTable &pictures, const QString &key)
{
    // The type is tested while the first pointer still owns the record, so a record of another
    // type is freed on return. Release comes after the test, when the new owner is certain. A key
    // that is not found also gives null.
    std::unique_ptr<ZDataRecord> record = pictures.FindByUkey(key);
    if (!dynamic_cast<ZBild *>(record.get()))
        return nullptr;
    return std::unique_ptr<ZBild>(static_cast<ZBild *>(record.release()));
}

} // namespace zuordnung

// Creates widgets and connections without touching the database. The captions set here are
// replaced by Setup once the kind is known.
TDlgZuordnung::TDlgZuordnung(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgZuordnung"), parent)
{
    setWindowTitle(QStringLiteral("Personen"));
    setModal(true);
    auto newAction = [this](const char *name, const QString &text, const QString &hint, const QKeySequence &key) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        // Attaching the action to the dialog makes its shortcut work in the whole window, whether
        // or not a button shows it.
        addAction(action);
        return action;
    };
    Action_Add = newAction("Action_Add", QStringLiteral("Hinzufügen"), QString(), QKeySequence(Qt::CTRL | Qt::Key_A));
    Action_Remove =
        newAction("Action_Remove", QStringLiteral("Entfernen"), QString(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Action_New = newAction("Action_New", QStringLiteral("Neu"), QStringLiteral("Neu anlegen"), QKeySequence(Qt::Key_Insert));
    Action_Close = newAction("Action_Close", QStringLiteral("Schließen"), QStringLiteral("Fenster schließen"),
                             QKeySequence(Qt::Key_Escape));
    Action_Search = newAction("Action_Search", QStringLiteral("Suchen"), QStringLiteral("Suchen"), QKeySequence(Qt::Key_F2));

    auto *layout = new QVBoxLayout(this);
    dxBarManager = new QToolBar(this);
    dxBarManager->setObjectName(QStringLiteral("dxBarManager"));
    dxBarManager->setMovable(false);
    dxBarManager->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Action_Search is left out, as it has its own button beside the filter edit.
    for (QAction *action : {Action_Add, Action_Remove, Action_New, Action_Close}) {
        if (action == Action_Close)
            dxBarManager->addSeparator();
        auto *button = new QToolButton(dxBarManager);
        // Drops the seven characters "Action_", so "Action_Add" gives the button name
        // "Button_Add".
        button->setObjectName(QStringLiteral("Button_") + action->objectName().mid(7));
        button->setDefaultAction(action);
        dxBarManager->addWidget(button);
    }
    layout->addWidget(dxBarManager);

    FAssigned = new QStandardItemModel(0, 1, this);
    FAvailable = new QStandardItemModel(0, 1, this);
    for (QStandardItemModel *model : {FAssigned, FAvailable})
        model->setHorizontalHeaderLabels({QStringLiteral("Personen")});

    auto *lists = new QHBoxLayout;
    Lv_Assigned = NewSelectList(this, QStringLiteral("Lv_Assigned"), FAssigned);
    lists->addWidget(Lv_Assigned, 1);

    auto *right = new QVBoxLayout;
    Cb_Gruppen_ = new TRecordComboBox(this);
    Cb_Gruppen_->setObjectName(QStringLiteral("Cb_Gruppen_"));
    Cb_Gruppen_->setMaxVisibleItems(20);
    right->addWidget(Cb_Gruppen_);
    auto *search = new QHBoxLayout;
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    Edit_Filter->setMaxLength(zuordnung::kFilterLength);
    search->addWidget(Edit_Filter, 1);
    Btn_Search = new QToolButton(this);
    Btn_Search->setObjectName(QStringLiteral("Btn_Search"));
    Btn_Search->setDefaultAction(Action_Search);
    search->addWidget(Btn_Search);
    right->addLayout(search);
    Lv_Available = NewSelectList(this, QStringLiteral("Lv_Available"), FAvailable);
    right->addWidget(Lv_Available, 1);
    lists->addLayout(right, 1);
    layout->addLayout(lists, 1);
    resize(560, 420);

    // The edit keeps what is typed in upper case, as the columns are compared upper-cased.
    connect(Edit_Filter, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // Remembered because setText moves the cursor to the end, which would disturb typing
            // in the middle of the text. setText does not emit textEdited, so this handler does
            // not call itself.
            const int cursor = Edit_Filter->cursorPosition();
            // Upper case can be longer than what was typed: "straße" has 6 characters, "STRASSE"
            // 7. The result is therefore cut to the limit again and the cursor kept inside it.
            Edit_Filter->setText(upper.left(zuordnung::kFilterLength));
            Edit_Filter->setCursorPosition(qMin(cursor, int(Edit_Filter->text().size())));
        }
    });
    // Enter in the edit runs the search.
    connect(Edit_Filter, &QLineEdit::returnPressed, this, &TDlgZuordnung::Action_SearchExecute);
    connect(Action_Add, &QAction::triggered, this, &TDlgZuordnung::Action_AddExecute);
    connect(Action_Remove, &QAction::triggered, this, &TDlgZuordnung::Action_RemoveExecute);
    connect(Action_New, &QAction::triggered, this, &TDlgZuordnung::Action_NewExecute);
    connect(Action_Close, &QAction::triggered, this, &TDlgZuordnung::Action_CloseExecute);
    connect(Action_Search, &QAction::triggered, this, &TDlgZuordnung::Action_SearchExecute);
    connect(Cb_Gruppen_, &TRecordComboBox::OnChange, this, &TDlgZuordnung::Cb_Gruppen_Change);
    connect(Lv_Available, &QAbstractItemView::doubleClicked, this, &TDlgZuordnung::Lv_AvailableDblClick);
}

// Has to run before any other method that uses the kind, since they read FKindData without a
// check. It chooses the kind, takes over the pictures, sets texts and rights and then fills the
// lists.
void TDlgZuordnung::Setup(int kind, const QStringList &pictureKeys)
{
    // The kind becomes an array subscript below, so it must lie between 0 and 3.
    if (kind < 0 || kind >= int(std::size(zuordnung::kKinds)))
        ShowInternalError("3B7E0C95A2D14F6E8C41B9D05E7A2F13");
    FKind = kind;
    FKindData = &zuordnung::kKinds[kind];
    FPictureKeys = pictureKeys;
    const QString caption = GetLangText(FKindData->CaptionText);
    setWindowTitle(caption);
    for (QStandardItemModel *model : {FAssigned, FAvailable})
        model->setHorizontalHeaderLabels({caption});
    Action_New->setText(GetLangText(FKindData->NewText));
    // Creating depends on the right for this kind of record, while adding and removing below share
    // one edit right for all four kinds.
    Action_New->setEnabled(HasRight(QString::fromLatin1(FKindData->RightCode), kRightCreate));
    const bool mayEdit = HasRight(QStringLiteral("1000"), kRightEdit);
    Action_Add->setEnabled(mayEdit);
    Action_Remove->setEnabled(mayEdit);
    FillAssigned();
    // Comes before FillAvailable, which reads the group selected here.
    FillGroups();
    FillAvailable();
}

QStringList TDlgZuordnung::Captions(const TOrvenaListView *list)
{
    QStringList captions;
    const QStandardItemModel *model = zuordnung::ModelOf(list);
    for (int row = 0; row < model->rowCount(); ++row)
        captions.append(model->item(row, 0)->text());
    return captions;
}

// Gives the first row with this caption or -1. Captions need not be unique, so the code that must
// identify a record uses ContainsRecord with its key.
int TDlgZuordnung::Row(const TOrvenaListView *list, const QString &caption)
{
    return int(Captions(list).indexOf(caption));
}

// The row keeps ownership; the pointer ends when the row is removed or the list refilled.
ZDataRecord *TDlgZuordnung::RecordAt(const TOrvenaListView *list, int row)
{
    return RecordOfRow(zuordnung::ModelOf(list)->item(row, 0));
}

void TDlgZuordnung::SetTicked(TOrvenaListView *list, int row, bool ticked)
{
    // A row outside the list has no item and is ignored; Ticked answers false for it.
    if (QStandardItem *item = zuordnung::ModelOf(list)->item(row, 0))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool TDlgZuordnung::Ticked(const TOrvenaListView *list, int row)
{
    const QStandardItem *item = zuordnung::ModelOf(list)->item(row, 0);
    return item && item->checkState() == Qt::Checked;
}

// Compares keys, so records that share a caption count as different. It relies on each row having
// a record, as NewAssignmentItem provides.
bool TDlgZuordnung::ContainsRecord(const TOrvenaListView *list, const QString &key)
{
    const QStandardItemModel *model = zuordnung::ModelOf(list);
    for (int row = 0; row < model->rowCount(); ++row)
        if (RecordAt(list, row)->Ukey() == key)
            return true;
    return false;
}

// Keeps the left list to one row per record, whichever picture or field names it. Both cheap tests
// come before the database is asked, and a key without a record adds nothing.
void TDlgZuordnung::AddAssigned(const QString &key)
{
    if (!entrysupport::IsKey(key) || ContainsRecord(Lv_Assigned, key))
        return;
    std::unique_ptr<ZDataRecord> record = DataBase->GetTable(FKindData->MasterTable)->FindByUkey(key);
    if (record)
        FAssigned->appendRow(zuordnung::NewAssignmentItem(std::move(record)));
}

// Rebuilds the list as the union over all pictures: two pictures that share a person give one row
// for that person. Ticks are lost and the old records destroyed, so pointers from the earlier rows
// end here.
void TDlgZuordnung::FillAssigned()
{
    ZWaitCursor hourglass;
    Lv_Assigned->setUpdatesEnabled(false);
    FAssigned->removeRows(0, FAssigned->rowCount());
    if (DataBase) {
        ZTable *links = DataBase->GetTable(FKindData->LinkTable);
        ZTable *pictures = DataBase->GetTable(tBilder);
        for (const QString &key : FPictureKeys) {
            const std::unique_ptr<ZResultSet> rows = links->SelectWhere(QStringLiteral("bild = ?"), true, {key});
            while (rows->Next())
                AddAssigned(rows->Current()->FieldByID(FKindData->LinkField)->AsString());
            // For the other kinds the link rows are complete, and loading the picture would be
            // wasted work.
            if (FKind != KindHardware)
                continue;
            // Camera and lens are fields, not link rows; the film's camera stands for its pictures'.
            const std::unique_ptr<ZBild> picture = zuordnung::LoadPicture(*pictures, key);
            if (!picture)
                continue;
            const ZFilm *film = picture->SharedFilm();
            QString camera = film ? film->FieldByID(ZFilm::FieldKamera)->AsString() : QString();
            // With no film, or a film without a camera key, the picture's own camera is used. If
            // the film has camera A and the picture camera B, A is listed and B is not.
            if (!entrysupport::IsKey(camera))
                camera = picture->FieldByID(ZBild::FieldKamera)->AsString();
            AddAssigned(camera);
            AddAssigned(picture->FieldByID(ZBild::FieldObjektiv)->AsString());
        }
    }
    FAssigned->sort(0);
    Lv_Assigned->setUpdatesEnabled(true);
}

void TDlgZuordnung::FillGroups()
{
    // The old entries go first; otherwise a second call would list every group twice.
    ClearComboRecords(Cb_Gruppen_);
    if (!DataBase)
        return;
    ZTable *groups = DataBase->GetTable(FKindData->GroupTable);
    // Chosen, it lists the records without a group.
    std::unique_ptr<ZDataRecord> none = groups->CreateRecord();
    // This record exists for the box alone and is not stored here. Its key "-" is what
    // FillAvailable then compares with the group column, so the entry needs no special case there.
    none->FieldByID(FieldIdUkey)->SetAsString(QStringLiteral("-"));
    none->FieldByID(FieldIdCaption)->SetAsString(GetLangText(zuordnung::kNoGroupText));
    Cb_Gruppen_->AddRecord(std::make_unique<ZRecordItem>(std::move(none)));
    const std::unique_ptr<ZResultSet> rows = groups->SelectAll(false);
    while (rows->Next())
        Cb_Gruppen_->AddRecord(std::make_unique<ZRecordItem>(std::unique_ptr<ZDataRecord>(rows->Current())));
    // Sorted before the selection, so that index 0 is the first entry in the order shown. Which
    // entry that is depends on the captions; the one for records without a group has no fixed
    // place.
    Cb_Gruppen_->model()->sort(0);
    Cb_Gruppen_->setCurrentIndex(0);
}

// Fills the right list in one of two ways: by the search text if there is one, otherwise by the
// selected group. A search ignores the group box.
void TDlgZuordnung::FillAvailable()
{
    Lv_Available->setUpdatesEnabled(false);
    FAvailable->removeRows(0, FAvailable->rowCount());
    if (DataBase) {
        QString condition;
        QVariantList values;
        if (!FSearchText.isEmpty()) {
            QStringList any;
            // Adds one condition and one bound value per used column, in step, so that each
            // condition finds its value. Persons get three conditions joined by "or" with the same
            // text bound three times, animals one condition and one value.
            for (const char *column : FKindData->SearchColumns)
                if (column) {
                    any.append(QLatin1Char('(') + LikeAnywhereCondition(QStringLiteral("upper(%1)").arg(QLatin1String(column)))
                               + QLatin1Char(')'));
                    values.append(FSearchText);
                }
            condition = any.join(QStringLiteral(" or "));
        } else {
            const ZKeyedItem *group = GetComboRecord(Cb_Gruppen_);
            condition = QLatin1String(FKindData->GroupColumn) + QStringLiteral(" = ?");
            // With no entry selected the records without a group are listed.
            values.append(group ? group->ItemKey() : QStringLiteral("-"));
        }
        // With false the rows hand over their records, which the new items then own. FillAssigned
        // passes true for the link rows, as it takes a key from each and keeps none.
        const std::unique_ptr<ZResultSet> rows =
            DataBase->GetTable(FKindData->MasterTable)->SelectWhere(condition, false, values);
        while (rows->Next())
            FAvailable->appendRow(zuordnung::NewAssignmentItem(std::unique_ptr<ZDataRecord>(rows->Current())));
    }
    FAvailable->sort(0);
    Lv_Available->setUpdatesEnabled(true);
    SelectFirstListItem(Lv_Available);
    // The text counts for one filling. Left in place, it would override the next choice in the
    // group box.
    FSearchText.clear();
}

// Collects borrowed pointers in row order. The list must not be refilled while they are in use.
QList<const ZDataRecord *> TDlgZuordnung::TickedRecords(const TOrvenaListView *list) const
{
    QList<const ZDataRecord *> records;
    for (int row = 0; row < zuordnung::ModelOf(list)->rowCount(); ++row)
        if (Ticked(list, row))
            records.append(RecordAt(list, row));
    return records;
}

void TDlgZuordnung::ApplyToPictures(const QList<const ZDataRecord *> &records, ZPictureOperation operation)
{
    {
        // The inner block ends the wait cursor before FillAssigned sets its own.
        ZWaitCursor hourglass;
        ZTable *pictures = DataBase->GetTable(tBilder);
        // Each picture is loaded once and takes all records before the next one: three pictures
        // and two records make six calls. A key that yields no picture is skipped.
        for (const QString &key : FPictureKeys)
            if (const std::unique_ptr<ZBild> picture = zuordnung::LoadPicture(*pictures, key))
                for (const ZDataRecord *record : records)
                    (picture.get()->*operation)(*record);
    }
    // Must stay last. When removing, the records belong to rows of the left list, and this call
    // destroys them. The right list is not rebuilt, so its ticks remain after adding.
    FillAssigned();
}

// Asks once for the whole batch, not per record or picture; a refusal changes nothing.
void TDlgZuordnung::AddToPictures(const QList<const ZDataRecord *> &records)
{
    if (ConfirmAction(QString::fromLatin1(FKindData->ConfirmKey)))
        ApplyToPictures(records, FKindData->Add);
}

void TDlgZuordnung::Action_AddExecute()
{
    // Checked here as well, because the method is public in use and can be called without going
    // through the action.
    if (!Action_Add->isEnabled() || !DataBase)
        return;
    const QList<const ZDataRecord *> records = TickedRecords(Lv_Available);
    if (!records.isEmpty())
        AddToPictures(records);
}

void TDlgZuordnung::Lv_AvailableDblClick(const QModelIndex &index)
{
    // The double click adds as the action does, so it needs the same right.
    if (!index.isValid() || !Action_Add->isEnabled() || !DataBase)
        return;
    // Takes the row under the mouse alone, whatever is ticked elsewhere.
    if (const ZDataRecord *record = RecordAt(Lv_Available, index.row()))
        AddToPictures({record});
}

void TDlgZuordnung::Action_RemoveExecute()
{
    if (!Action_Remove->isEnabled() || !DataBase)
        return;
    const QList<const ZDataRecord *> records = TickedRecords(Lv_Assigned);
    // The selection is tested first, so no question appears when nothing is ticked.
    if (!records.isEmpty() && AskYesNoLang(zuordnung::kSureText) == mrYes)
        ApplyToPictures(records, FKindData->Remove);
}

void TDlgZuordnung::Action_NewExecute()
{
    if (!Action_New->isEnabled() || !DataBase)
        return;
    // Returns the key of the new record; an empty key adds no row.
    const QString key = RunPropertyDialog(NewEntityRecord(QString::fromLatin1(FKindData->RightCode)));
    if (!key.isEmpty())
        if (std::unique_ptr<ZDataRecord> record = DataBase->GetTable(FKindData->MasterTable)->FindByUkey(key)) {
            // The record joins the right list without regard to the group or search shown there,
            // so it can be assigned straight away. It is neither ticked nor given to the pictures,
            // and the next filling keeps it only if it matches.
            FAvailable->appendRow(zuordnung::NewAssignmentItem(std::move(record)));
            FAvailable->sort(0);
            SelectFirstListItem(Lv_Available);
        }
    Lv_Available->setFocus();
}

void TDlgZuordnung::Action_CloseExecute()
{
    done(mrCancel);
}

// Trims and upper-cases the text to match the upper-cased columns: " Meier " becomes "%MEIER%".
// The text is handed over in FSearchText, which FillAvailable uses and clears.
void TDlgZuordnung::Action_SearchExecute()
{
    // An empty search is "%%": every row, over all groups.
    FSearchText = LikeAnywhere(Edit_Filter->text().trimmed().toUpper());
    FillAvailable();
}

// FSearchText is empty by now, since each filling clears it, so the group decides. What stands in
// the filter edit is kept but has no effect until the next search.
void TDlgZuordnung::Cb_Gruppen_Change()
{
    FillAvailable();
}

// Setup gets the locked keys, so pictures that could not be locked are neither listed nor changed.
// The dialog is released into a pointer of the base type, which hands ownership to the caller of
// the callback.
void EditAssignments(int kind, const QStringList &pictureKeys)
{
    RunPictureEditDialog(pictureKeys, [kind](const QStringList &locked) {
        std::unique_ptr<TDlgZuordnung> dialog(TDlgOrvena::create<TDlgZuordnung>(ActiveOwnerForm()));
        dialog->Setup(kind, locked);
        return std::unique_ptr<QDialog>(dialog.release());
    });
}
