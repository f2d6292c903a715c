/*
 * Lists the rows of a database table and deletes the one selected, once for record locks and once
 * for connections. ZRowListForm does the loading, selecting and deleting, and asks its subclasses
 * for the cell texts and the confirmation before a delete. ExecuteList is the common entry: it
 * checks the rights, creates the dialog and fills it before showing it.
 */
#include "DlgSperren.h"

#include "DlgSindSieSicher.h"
#include "FormParts.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaListView.h"
#include "PrgConfig.h"
#include "database/DataBase.h"
#include "records/ColumnTable.h"
#include "records/Session.h"

#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int tSperren = 41;
constexpr int tVerbindungen = 43;
constexpr int kDeleteLockText = 9656;
constexpr int kDeleteConnectionText = 9331;
constexpr int kOwnConnectionText = 9332;

// The const_cast is there because Fields() is called on a const record; the field is just read. A
// column that is not found gives an empty text instead of a crash.
QString FieldText(const ZDataRecord &record, const char *column)
{
    const ZField *field = const_cast<ZDataRecord &>(record).Fields().FieldByName(QString::fromLatin1(column));
    return field ? field->AsString() : QString();
}

QString CreatedText(const ZDataRecord &record)
{
    const ZField *field = record.FieldByID(FieldIdCreated);
    return field ? field->AsDisplayText() : QString();
}

// Without a session nobody has the right, so the lists stay closed.
bool MayAdministerLocks()
{
    return Session && Session->AllRights;
}

} // namespace

ZRowListForm::ZRowListForm(const QString &formName, ZDataBase &database, int table, const QString &condition,
                           const QStringList &headers, QWidget *parent)
    : TDlgOrvena(formName, parent), FDataBase(database), FTable(table), FCondition(condition)
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    Action_Refresh = NewAction(QStringLiteral("Action_Refresh"), QStringLiteral("Aktualisieren"), QString(), this);
    Action_Refresh->setShortcut(QKeySequence(Qt::Key_F5));
    Action_Delete = NewAction(QStringLiteral("Action_Delete"), QStringLiteral("Löschen"), QString(), this);
    Action_Delete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Action_Close = NewAction(QStringLiteral("Action_Close"), QStringLiteral("Schließen"), QString(), this);
    Action_Close->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction *action : {Action_Refresh, Action_Delete, Action_Close}) {
        // Attaches the action to the dialog, so its shortcut works wherever the focus is inside
        // it.
        addAction(action);
        // mid(7) cuts off "Action_", so Action_Refresh gets the button name Btn_Refresh.
        bar->addWidget(NewButton(QStringLiteral("Btn_") + action->objectName().mid(7), action, this));
    }
    bar->addStretch();
    layout->addLayout(bar);
    ListView = new TOrvenaListView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    FModel = new QStandardItemModel(0, int(headers.size()), this);
    FModel->setHorizontalHeaderLabels(headers);
    ListView->setModel(FModel);
    ListView->header()->setStretchLastSection(true);
    layout->addWidget(ListView);
    connect(Action_Refresh, &QAction::triggered, this, [this] { Action_RefreshExecute(); });
    connect(Action_Delete, &QAction::triggered, this, [this] { Action_DeleteExecute(); });
    connect(Action_Close, &QAction::triggered, this, &QDialog::accept);
    resize(560, 320);
}

int ZRowListForm::RowCount() const
{
    return FModel->rowCount();
}

QString ZRowListForm::RowKey(int row) const
{
    const QStandardItem *item = FModel->item(row, 0);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

int ZRowListForm::CurrentRow() const
{
    return ListView->currentIndex().isValid() ? ListView->currentIndex().row() : -1;
}

// Ignores rows outside the list. Callers rely on this: refresh passes 0 even for an empty list,
// and delete passes -1 after the last row has gone.
void ZRowListForm::SetCurrentRow(int row)
{
    if (row >= 0 && row < FModel->rowCount())
        ListView->setCurrentIndex(FModel->index(row, 0));
}

void ZRowListForm::Action_RefreshExecute()
{
    ListView->setUpdatesEnabled(false);
    FModel->removeRows(0, FModel->rowCount());
    const std::unique_ptr<ZResultSet> rows = FDataBase.GetTable(FTable)->SelectWhere(FCondition, true);
    while (rows->Next()) {
        QList<QStandardItem *> items;
        // RowTexts must return at least one text, because the key is stored in items[0], and
        // should return one for each heading in the same order.
        for (const QString &text : RowTexts(*rows->Current()))
            items.append(NewCell(text));
        // RowKey reads this back, so a delete finds its record by key and not by the position in a
        // list that may be out of date.
        items[0]->setData(rows->Current()->FieldByID(FieldIdUkey)->AsString(), Qt::UserRole);
        if (IsOwnRow(*rows->Current())) {
            for (QStandardItem *item : items) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
        }
        FModel->appendRow(items);
    }
    // Leaves out the last column, which takes up the remaining width.
    for (int column = 0; column + 1 < FModel->columnCount(); ++column)
        ListView->resizeColumnToContents(column);
    SetCurrentRow(0);
    ListView->setUpdatesEnabled(true);
}

void ZRowListForm::Action_DeleteExecute()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    std::unique_ptr<ZDataRecord> record = FDataBase.GetTable(FTable)->FindByUkey(RowKey(row));
    // Another session may have removed the row meanwhile: the node goes all the same.
    if (record) {
        if (!ConfirmDelete(*record))
            return;
        record->DeleteRecord();
    }
    // Worked out before the removal, while the count still includes the row. Of five rows,
    // deleting row 2 selects 2 again, where the following row has moved up; deleting row 4 selects
    // 3; deleting a sole row gives -1.
    const int next = row + 1 < FModel->rowCount() ? row : row - 1;
    FModel->removeRow(row);
    SetCurrentRow(next);
}

// ---- locks ----

TDlgSperren::TDlgSperren(ZDataBase &database, QWidget *parent)
    : ZRowListForm(QStringLiteral("DlgSperren"), database, tSperren, QStringLiteral("ukey <> '-' order by lockkey"),
                   {QStringLiteral("Sperre"), QStringLiteral("Erzeugt am"), QStringLiteral("Benutzer"), QStringLiteral("Host")},
                   parent)
{
    setWindowTitle(QStringLiteral("Sperren"));
}

QStringList TDlgSperren::RowTexts(const ZDataRecord &record) const
{
    return {FieldText(record, "lockkey"), CreatedText(record), FieldText(record, "iuser"), FieldText(record, "host")};
}

bool TDlgSperren::ConfirmDelete(const ZDataRecord &record)
{
    // The question names who holds the lock, so a lock of a session still at work is not
    // taken away unawares; an answer "always yes" given before still holds.
    const QString key = QStringLiteral("DELETE_LOCKING");
    if (ReadConfirmation(key) == 1)
        return true;
    return AskYesNo(FormatLangText(kDeleteLockText, {FieldText(record, "lockkey"), FieldText(record, "iuser"),
                                                     FieldText(record, "host")}))
        == mrYes;
}

// ---- connections ----

TDlgVerbindungen::TDlgVerbindungen(ZDataBase &database, QWidget *parent)
    : ZRowListForm(QStringLiteral("DlgVerbindungen"), database, tVerbindungen,
                   QStringLiteral("ukey <> '-' order by created desc"),
                   {QStringLiteral("Erzeugt am"), QStringLiteral("Benutzer"), QStringLiteral("Host")}, parent)
{
    setWindowTitle(QStringLiteral("Verbindungen"));
    if (Config)
        Config->RestoreFormPosition(this);
}

QStringList TDlgVerbindungen::RowTexts(const ZDataRecord &record) const
{
    const ZField *creator = record.FieldByID(FieldIdCreator);
    return {CreatedText(record), creator ? creator->AsString() : QString(), FieldText(record, "host")};
}

// Matches the row against the current session. Refresh shows such a row in bold, and ConfirmDelete
// refuses to delete it.
bool TDlgVerbindungen::IsOwnRow(const ZDataRecord &record) const
{
    return Session && record.FieldByID(102)->AsString() == Session->SessionKey;
}

bool TDlgVerbindungen::ConfirmDelete(const ZDataRecord &record)
{
    // Without its row this session would not count for a maintenance run that must be alone.
    if (IsOwnRow(record)) {
        ShowLangError(kOwnConnectionText);
        return false;
    }
    const QString key = QStringLiteral("CONNECTION_DELETE");
    if (ReadConfirmation(key) == 1)
        return true;
    const ZField *creator = record.FieldByID(FieldIdCreator);
    return AskYesNo(FormatLangText(kDeleteConnectionText, {creator ? creator->AsString() : QString(),
                                                           FieldText(record, "host"), CreatedText(record)}))
        == mrYes;
}

// accept, reject and the window's close button all end in done, so the position is saved here
// whichever way the dialog is closed.
void TDlgVerbindungen::done(int result)
{
    if (Config)
        Config->SaveFormPosition(this);
    ZRowListForm::done(result);
}

namespace {

template <class T>
void ExecuteList()
{
    // Returns without a message when no database is open or the user lacks the rights.
    if (!DataBase || !MayAdministerLocks())
        return;
    QPointer<T> dialog = TDlgOrvena::create<T>(*DataBase, ActiveOwnerForm());
    // The first load has to happen here and not in the base constructor: virtual calls made there
    // would not reach the RowTexts of the subclass.
    dialog->Action_RefreshExecute();
    dialog->exec();
    delete dialog.data();
}

} // namespace

void ExecuteRecordLocks()
{
    ExecuteList<TDlgSperren>();
}

void ExecuteConnections()
{
    ExecuteList<TDlgVerbindungen>();
}
