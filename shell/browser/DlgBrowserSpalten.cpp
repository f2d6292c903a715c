/*
 * Moves columns between an assigned and an available list and, on OK, rebuilds the global
 * BrowserColumns from the assigned one. The list items are the working data: the same item object,
 * with its type and width, wanders from list to list, so a width survives removing and adding
 * again while the dialog is open. The assigned list keeps the order the user gives it, the
 * available one stays sorted by title. Cancelling just drops the items and leaves BrowserColumns
 * untouched.
 */
#include "browser/DlgBrowserSpalten.h"

#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "database/DataBase.h"
#include "entities/Bild.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTypeRole = Qt::UserRole;
constexpr int kWidthRole = Qt::UserRole + 1;
constexpr int kColumnKindCount = 46;

// The new item belongs to no list yet; the list it is added to takes ownership.
QListWidgetItem *NewColumnItem(const ZBild &probe, int type, int width)
{
    auto *item = new QListWidgetItem(probe.GetColumnValue(ZBild::ColumnTitle, type));
    item->setData(kTypeRole, type);
    item->setData(kWidthRole, width);
    return item;
}

QAction *NewColumnAction(QObject *parent, const char *name, const char *text)
{
    auto *action = new QAction(QString::fromUtf8(text), parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

// The default action gives the button its text and enabled state and is triggered by a click. The
// expanding width makes the buttons stacked in one column equally wide.
QToolButton *ActionButton(QAction *action, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

TDlgBrowserSpalten::TDlgBrowserSpalten(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgBrowserSpalten"), parent)
{
    setWindowTitle(QStringLiteral("Spalten"));
    Lbl_AssignedColumns = new QLabel(QStringLiteral("Zugewiesene Spalten"), this);
    Lbl_AssignedColumns->setObjectName(QStringLiteral("Lbl_AssignedColumns"));
    Lbl_AvailableColumns = new QLabel(QStringLiteral("Verfügbare Spalten"), this);
    Lbl_AvailableColumns->setObjectName(QStringLiteral("Lbl_AvailableColumns"));
    AssignedColumns_ = new QListWidget(this);
    AssignedColumns_->setObjectName(QStringLiteral("AssignedColumns_"));
    AvailableColumns_ = new QListWidget(this);
    AvailableColumns_->setObjectName(QStringLiteral("AvailableColumns_"));

    Action_Remove = NewColumnAction(this, "Action_Remove", "Entfernen");
    Action_Before = NewColumnAction(this, "Action_Before", "Vorher");
    Action_Add = NewColumnAction(this, "Action_Add", "Hinzufügen");
    Action_After = NewColumnAction(this, "Action_After", "Nachher");
    Action_Okay = NewColumnAction(this, "Action_Okay", "OK");
    Action_Cancel = NewColumnAction(this, "Action_Cancel", "Abbrechen");
    connect(Action_Remove, &QAction::triggered, this, &TDlgBrowserSpalten::Action_RemoveExecute);
    connect(Action_Before, &QAction::triggered, this, &TDlgBrowserSpalten::Action_BeforeExecute);
    connect(Action_Add, &QAction::triggered, this, &TDlgBrowserSpalten::Action_AddExecute);
    connect(Action_After, &QAction::triggered, this, &TDlgBrowserSpalten::Action_AfterExecute);
    connect(Action_Okay, &QAction::triggered, this, &TDlgBrowserSpalten::Action_OkayExecute);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    // A double click has already made its item current, so the slots of the buttons can be used as
    // they are; the item passed by the signal is dropped.
    connect(AvailableColumns_, &QListWidget::itemDoubleClicked, this, &TDlgBrowserSpalten::Action_AddExecute);
    connect(AssignedColumns_, &QListWidget::itemDoubleClicked, this, &TDlgBrowserSpalten::Action_RemoveExecute);

    auto *moves = new QVBoxLayout();
    moves->addStretch();
    for (QAction *action : {Action_Add, Action_Remove, Action_Before, Action_After})
        moves->addWidget(ActionButton(action, this));
    moves->addStretch();
    auto *grid = new QGridLayout();
    grid->addWidget(Lbl_AssignedColumns, 0, 0);
    grid->addWidget(Lbl_AvailableColumns, 0, 2);
    grid->addWidget(AssignedColumns_, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(AvailableColumns_, 1, 2);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ActionButton(Action_Okay, this));
    buttons->addWidget(ActionButton(Action_Cancel, this));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(480, 380);

    // Titles do not depend on the picture; an empty one answers them.
    const ZBild probe(DataBase);
    QList<int> assigned;
    // The constant view keeps the loop from detaching the shared container.
    for (const ZBrowserColumnConfig *column : std::as_const(BrowserColumns)) {
        AssignedColumns_->addItem(NewColumnItem(probe, column->ColumnType, column->Width));
        assigned.append(column->ColumnType);
    }
    // Types already assigned are skipped, so no column is offered twice. The others start with
    // width 0, and this value goes into BrowserColumns if such a column is assigned.
    for (int type = 1; type <= kColumnKindCount; ++type)
        if (!assigned.contains(type))
            AvailableColumns_->addItem(NewColumnItem(probe, type, 0));
    AvailableColumns_->sortItems();
}

// Walks to the first item whose text is not smaller and inserts before it: D going into A, C, E
// stops at row 2. This relies on the list being sorted, and the item must have been taken out of
// its old list before.
void TDlgBrowserSpalten::InsertAvailableSorted(QListWidgetItem *item)
{
    int row = 0;
    while (row < AvailableColumns_->count() && AvailableColumns_->item(row)->text() < item->text())
        ++row;
    AvailableColumns_->insertItem(row, item);
    AvailableColumns_->setCurrentItem(item);
}

void TDlgBrowserSpalten::Action_AddExecute()
{
    const int row = AvailableColumns_->currentRow();
    // An item can be current without being selected, and then nothing is moved. The row is tested
    // first because there is no current item to ask when it is -1.
    if (row < 0 || !AvailableColumns_->currentItem()->isSelected())
        return;
    // takeItem hands the item over without deleting it, and addItem gives it to the other list, so
    // it has an owner again at once.
    QListWidgetItem *item = AvailableColumns_->takeItem(row);
    AssignedColumns_->addItem(item);
    // The added column stands last; being current, it can be moved forward right away.
    AssignedColumns_->setCurrentItem(item);
}

void TDlgBrowserSpalten::Action_RemoveExecute()
{
    const int row = AssignedColumns_->currentRow();
    if (row < 0 || !AssignedColumns_->currentItem()->isSelected())
        return;
    InsertAvailableSorted(AssignedColumns_->takeItem(row));
}

void TDlgBrowserSpalten::MoveAssigned(int step)
{
    const int row = AssignedColumns_->currentRow();
    const int target = row + step;
    // The row needs its own test: without a current item it is -1, and a step of 1 would give the
    // valid-looking target 0.
    if (row < 0 || target < 0 || target >= AssignedColumns_->count())
        return;
    // The target still holds after the item is taken out. Moving B in A, B, C, D from 1 to 2
    // leaves A, C, D, and inserting at 2 gives A, C, B, D.
    QListWidgetItem *item = AssignedColumns_->takeItem(row);
    AssignedColumns_->insertItem(target, item);
    // Taking the item out made another one current; setting it back lets repeated clicks move the
    // same column on.
    AssignedColumns_->setCurrentItem(item);
}

void TDlgBrowserSpalten::Action_BeforeExecute()
{
    MoveAssigned(-1);
}

void TDlgBrowserSpalten::Action_AfterExecute()
{
    MoveAssigned(1);
}

void TDlgBrowserSpalten::Action_OkayExecute()
{
    if (AssignedColumns_->count() == 0)
        return;
    // BrowserColumns holds owning pointers, so the old entries are deleted before the list is
    // cleared. Pointers to them taken earlier are invalid from here on.
    qDeleteAll(BrowserColumns);
    BrowserColumns.clear();
    for (int row = 0; row < AssignedColumns_->count(); ++row) {
        const QListWidgetItem *item = AssignedColumns_->item(row);
        // The width is the one the item came with, as the dialog does not edit it.
        BrowserColumns.append(new ZBrowserColumnConfig{item->data(kTypeRole).toInt(), item->data(kWidthRole).toInt()});
    }
    accept();
}

bool ExecuteBrowserColumns()
{
    QPointer<TDlgBrowserSpalten> dialog = TDlgOrvena::create<TDlgBrowserSpalten>(ActiveOwnerForm());
    const bool ok = dialog->exec() == QDialog::Accepted;
    delete dialog.data();
    return ok;
}
