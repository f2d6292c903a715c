/*
 * Shows roles and users on two tab pages and lets an administrator create, edit and delete them.
 * Each page has a list over its own item model; the first cell of a row carries the record's key,
 * and the actions use that key to read the record afresh from the database before they touch it.
 * The visible page decides which table an action works on. Creating reloads the whole list, while
 * editing and deleting change just the affected row. Two guards query the database first: a role
 * still assigned to users stays, and so does the last active administrator among several users.
 */
#include "DlgBenutzerverwaltung.h"

#include "FormParts.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaListView.h"
#include "UserColumns.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "entities/Entry.h"
#include "records/ColumnTable.h"
#include "records/Session.h"

#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace usercolumns;

constexpr int kConfirmText = 49;
constexpr int kLastAdministratorText = 399;
constexpr int kRoleInUseText = 407;

TOrvenaListView *NewList(const QString &name, QStandardItemModel *model, QWidget *parent)
{
    auto *list = new TOrvenaListView(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setRootIsDecorated(false);
    return list;
}

// Asks the installed property dialog for a new row of the table: its key, empty when cancelled.
// The record goes without a key: the dialog takes a keyed record for a stored one and would
// update a row that is not there.
QString NewEntity(ZDataBase &database, int table)
{
    std::unique_ptr<ZDataRecord> record = database.GetTable(table)->CreateRecord();
    auto *entry = dynamic_cast<ZEntry *>(record.get());
    if (!entry)
        return QString();
    // Ownership moves from the record pointer to the entry pointer below. Without the release both
    // would delete the same object; when the cast fails, the record pointer still owns it and
    // frees it.
    record.release();
    QString key;
    EditEntity(std::unique_ptr<ZEntry>(entry), key);
    return key;
}

// Gives null both for a key that finds no record and for a record that is no ZEntry, so callers
// need a single check. The release hands the object over as in NewEntity.
std::unique_ptr<ZEntry> ReadEntry(ZDataBase &database, int table, const QString &key)
{
    std::unique_ptr<ZDataRecord> record = database.GetTable(table)->FindByUkey(key);
    auto *entry = dynamic_cast<ZEntry *>(record.get());
    if (!entry)
        return nullptr;
    record.release();
    return std::unique_ptr<ZEntry>(entry);
}

} // namespace

TDlgBenutzerverwaltung::TDlgBenutzerverwaltung(ZDataBase &database, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgBenutzerverwaltung"), parent), FDataBase(database)
{
    setWindowTitle(QStringLiteral("Benutzerverwaltung"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    Action_Neu = NewAction(QStringLiteral("Action_Neu"), QStringLiteral("Neu"), QString(), this);
    Action_Neu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    Action_Edit = NewAction(QStringLiteral("Action_Edit"), QStringLiteral("Bearbeiten"), QString(), this);
    Action_Edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    Action_Delete = NewAction(QStringLiteral("Action_Delete"), QStringLiteral("Löschen"), QString(), this);
    Action_Delete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Action_Close = NewAction(QStringLiteral("Action_Close"), QStringLiteral("Schließen"), QString(), this);
    Action_Close->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction *action : {Action_Neu, Action_Edit, Action_Delete, Action_Close}) {
        // Adding the action to the dialog itself makes its shortcut work wherever the focus is
        // inside the window.
        addAction(action);
        // Cutting the seven characters of "Action_" leaves the rest for the button's name:
        // "Action_Neu" becomes "Btn_Neu". Another prefix length would give wrong names.
        bar->addWidget(NewButton(QStringLiteral("Btn_") + action->objectName().mid(7), action, this));
    }
    bar->addStretch();
    layout->addLayout(bar);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    FRoles = new QStandardItemModel(0, 2, this);
    FRoles->setHorizontalHeaderLabels({QStringLiteral("Bezeichnung"), QStringLiteral("XML-Menü")});
    FUsers = new QStandardItemModel(0, 4, this);
    FUsers->setHorizontalHeaderLabels(
        {QStringLiteral("Rolle"), QStringLiteral("Kurzzeichen"), QStringLiteral("Name"), QStringLiteral("Aktiv bis")});
    Sheet_Rollen = new QWidget(PageControl);
    Sheet_Rollen->setObjectName(QStringLiteral("Sheet_Rollen"));
    Sheet_Benutzer = new QWidget(PageControl);
    Sheet_Benutzer->setObjectName(QStringLiteral("Sheet_Benutzer"));
    ListRollen = NewList(QStringLiteral("ListRollen"), FRoles, Sheet_Rollen);
    ListBenutzer = NewList(QStringLiteral("ListBenutzer"), FUsers, Sheet_Benutzer);
    (new QVBoxLayout(Sheet_Rollen))->addWidget(ListRollen);
    (new QVBoxLayout(Sheet_Benutzer))->addWidget(ListBenutzer);
    PageControl->addTab(Sheet_Rollen, QStringLiteral("Rollen"));
    PageControl->addTab(Sheet_Benutzer, QStringLiteral("Benutzer"));
    layout->addWidget(PageControl);
    // The name columns take the remaining width.
    ListRollen->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Resize modes are set per section, so the sections must exist already: the models were
    // created with their columns and attached in NewList before this point.
    ListBenutzer->header()->setSectionResizeMode(2, QHeaderView::Stretch);

    connect(Action_Neu, &QAction::triggered, this, [this] { Action_NeuExecute(); });
    connect(Action_Edit, &QAction::triggered, this, [this] { Action_EditExecute(); });
    connect(Action_Delete, &QAction::triggered, this, [this] { Action_DeleteExecute(); });
    connect(Action_Close, &QAction::triggered, this, &QDialog::accept);
    connect(ListRollen, &QTreeView::doubleClicked, this, [this] { Action_EditExecute(); });
    connect(ListBenutzer, &QTreeView::doubleClicked, this, [this] { Action_EditExecute(); });
    resize(620, 400);
    // Loading comes last because it fills the models and sets the current rows of both lists.
    LoadRoles();
    LoadUsers();
    ListRollen->setFocus();
}

bool TDlgBenutzerverwaltung::OnRolesPage() const
{
    return PageControl->currentWidget() == Sheet_Rollen;
}

QStandardItemModel *TDlgBenutzerverwaltung::ActiveModel() const
{
    return OnRolesPage() ? FRoles : FUsers;
}

TOrvenaListView *TDlgBenutzerverwaltung::ActiveList() const
{
    return OnRolesPage() ? ListRollen : ListBenutzer;
}

int TDlgBenutzerverwaltung::RowCount() const
{
    return ActiveModel()->rowCount();
}

// The key sits only on the item in column 0. A row without an item there, or a row number out of
// range, gives an empty string.
QString TDlgBenutzerverwaltung::RowKey(int row) const
{
    const QStandardItem *item = ActiveModel()->item(row, 0);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

int TDlgBenutzerverwaltung::CurrentRow() const
{
    const QModelIndex index = ActiveList()->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void TDlgBenutzerverwaltung::SetCurrentRow(int row)
{
    // Out-of-range rows are ignored, so the -1 that is left after deleting the only row needs no
    // special case in the caller.
    if (row >= 0 && row < RowCount())
        ActiveList()->setCurrentIndex(ActiveModel()->index(row, 0));
}

void TDlgBenutzerverwaltung::LoadRoles()
{
    FRoles->removeRows(0, FRoles->rowCount());
    const std::unique_ptr<ZResultSet> rows = FDataBase.GetTable(tRollen)->SelectAll(true);
    while (rows->Next()) {
        const ZDataRecord &role = *rows->Current();
        QStandardItem *caption = NewCell(FieldText(role, FieldIdCaption));
        // The caption cell carries two hidden values: the key under UserRole, which RowKey reads,
        // and the upper-case caption one role higher as the sort key. Upper case keeps "admin"
        // ahead of "Beta"; comparing the raw text could put capitals first.
        caption->setData(FieldText(role, FieldIdUkey), Qt::UserRole);
        caption->setData(FieldText(role, FieldIdCaption).toUpper(), Qt::UserRole + 1);
        FRoles->appendRow({caption, NewCell(FieldText(role, RoleMenu))});
    }
    FRoles->setSortRole(Qt::UserRole + 1);
    FRoles->sort(0);
    // Clearing the model has dropped the current row. Choosing the first one after the sort gives
    // Edit and Delete a target again.
    if (FRoles->rowCount() > 0)
        ListRollen->setCurrentIndex(FRoles->index(0, 0));
}

// Writes into cells that must already exist: LoadUsers appends four blank ones first, and an edit
// reuses the row on display. The role's caption is looked up in the role table for each user; a
// role that isn't found leaves the cell empty.
void TDlgBenutzerverwaltung::FillUserRow(int row, const ZDataRecord &user)
{
    const std::unique_ptr<ZDataRecord> role = FDataBase.GetTable(tRollen)->FindByUkey(FieldText(user, UserRole));
    const ZField *until = user.FieldByID(UserActiveUntil);
    const QStringList texts = {role ? FieldText(*role, FieldIdCaption) : QString(), FieldText(user, UserShortSign),
                               FieldText(user, FieldIdCaption), until ? until->AsDisplayText() : QString()};
    for (int column = 0; column < texts.size(); ++column) {
        QStandardItem *item = FUsers->item(row, column);
        item->setText(texts[column]);
        // Administrators are recognised by a bold short sign. The flag is set in both directions,
        // so the cell turns normal again when an edited user loses the right.
        if (column == 1) {
            QFont font = item->font();
            font.setBold(FieldFlag(user, UserAdmin));
            item->setFont(font);
        }
    }
    // The key goes on column 0, although the sort runs over column 1, because RowKey reads column
    // 0 on both pages.
    FUsers->item(row, 0)->setData(FieldText(user, FieldIdUkey), Qt::UserRole);
    // The sort below goes by the short sign.
    FUsers->item(row, 1)->setData(FieldText(user, UserShortSign).toUpper(), Qt::UserRole + 1);
}

void TDlgBenutzerverwaltung::LoadUsers()
{
    FUsers->removeRows(0, FUsers->rowCount());
    const std::unique_ptr<ZResultSet> rows = FDataBase.GetTable(tBenutzer)->SelectAll(true);
    while (rows->Next()) {
        // FillUserRow fetches the items by row and column, so the row needs its four cells before
        // it can be filled.
        FUsers->appendRow({NewCell({}), NewCell({}), NewCell({}), NewCell({})});
        FillUserRow(FUsers->rowCount() - 1, *rows->Current());
    }
    FUsers->setSortRole(Qt::UserRole + 1);
    FUsers->sort(1);
    if (FUsers->rowCount() > 0)
        ListBenutzer->setCurrentIndex(FUsers->index(0, 0));
}

void TDlgBenutzerverwaltung::Action_NeuExecute()
{
    // The page is read once before the modal dialog opens, so the list reloaded afterwards belongs
    // to the table that got the new row.
    const bool roles = OnRolesPage();
    if (NewEntity(FDataBase, roles ? tRollen : tBenutzer).isEmpty())
        return;
    if (roles)
        LoadRoles();
    else
        LoadUsers();
}

// The cheap tests come first: a sole user, someone without the administrator flag or an inactive
// user is never protected. What remains is an active administrator, and a count of 1 then means it
// is this one. With two active administrators the count is 2 and either may go.
bool TDlgBenutzerverwaltung::IsLastActiveAdministrator(const ZDataRecord &user)
{
    ZTable *users = FDataBase.GetTable(tBenutzer);
    if (users->CountAll() <= 1 || !FieldFlag(user, UserAdmin) || !FieldFlag(user, UserActive))
        return false;
    // The administrator column's name is supplied by the database object, so it can't be written
    // into the condition as "aktiv" is.
    const QString admin = FDataBase.SpezialFields().AdminColumnName();
    return users->CountWhere(admin + QStringLiteral(" = 1 and aktiv = 1")) == 1;
}

void TDlgBenutzerverwaltung::Action_EditExecute()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const bool roles = OnRolesPage();
    const int table = roles ? tRollen : tBenutzer;
    // The record is read by key and not taken from the list, so the dialog starts from the stored
    // values. If it no longer exists, nothing opens.
    std::unique_ptr<ZEntry> record = ReadEntry(FDataBase, table, RowKey(row));
    if (!record)
        return;
    // Whether this user is the one active administrator the others depend on, before the edit.
    const bool lastAdministrator = !roles && IsLastActiveAdministrator(*record);
    // The key comes back empty when the dialog was cancelled. The record itself has been moved
    // away by then, which is why the administrator test had to run earlier.
    QString key;
    EditEntity(std::move(record), key);
    if (key.isEmpty())
        return;
    // Reading the row again gives the guard and the list what was really stored by the dialog.
    std::unique_ptr<ZEntry> changed = ReadEntry(FDataBase, table, key);
    if (!changed)
        return;
    if (lastAdministrator && !(FieldFlag(*changed, UserAdmin) && FieldFlag(*changed, UserActive))) {
        // Demoting or deactivating the last active administrator would lock everyone out of
        // the administration: refused like deleting it, the flags go back. The user dialog
        // refuses it before it saves; this holds for any other editor too.
        changed->FieldByID(UserAdmin)->SetAsBoolean(true);
        changed->FieldByID(UserActive)->SetAsBoolean(true);
        changed->UpdateRecord();
        ShowLangFatal(kLastAdministratorText);
    }
    // The row is refreshed in place without sorting, so the index taken before the dialog still
    // names the same entry.
    if (roles) {
        FRoles->item(row, 0)->setText(FieldText(*changed, FieldIdCaption));
        FRoles->item(row, 1)->setText(FieldText(*changed, RoleMenu));
    } else {
        FillUserRow(row, *changed);
    }
}

void TDlgBenutzerverwaltung::Action_DeleteExecute()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const bool roles = OnRolesPage();
    std::unique_ptr<ZDataRecord> record = FDataBase.GetTable(roles ? tRollen : tBenutzer)->FindByUkey(RowKey(row));
    if (record) {
        if (roles) {
            // Counts the users that refer to this role's key; even one blocks the deletion, since
            // that user would be left with a role that no longer exists.
            if (FDataBase.GetTable(tBenutzer)->CountWhere(QStringLiteral("rolle = ?"), {RowKey(row)}) > 0) {
                ShowLangFatal(kRoleInUseText);
                return;
            }
        } else if (IsLastActiveAdministrator(*record)) {
            ShowLangFatal(kLastAdministratorText);
            return;
        }
        // The question comes after the guards, so nobody is asked to confirm a deletion that would
        // then be refused.
        if (AskYesNoLang(kConfirmText) != mrYes)
            return;
        record->DeleteRecord();
    }
    // Picks the neighbour before the row count changes. Of five rows, deleting row 2 keeps index
    // 2, where the next entry moves up; deleting row 4 goes to 3; deleting the only row gives -1.
    // A record already gone from the database skips the deletion, but its row still leaves the
    // list.
    const int next = row + 1 < RowCount() ? row : row - 1;
    ActiveModel()->removeRow(row);
    SetCurrentRow(next);
}

void ExecuteUserManagement()
{
    if (!DataBase || !Session || !Session->AllRights)
        return;
    // The dialog has a parent and could be destroyed along with it while exec runs. The QPointer
    // turns null in that case, and deleting null does nothing.
    QPointer<TDlgBenutzerverwaltung> dialog = TDlgOrvena::create<TDlgBenutzerverwaltung>(*DataBase, ActiveOwnerForm());
    dialog->exec();
    delete dialog.data();
}
