// The named components' factories.
#include "framework/NamedWidgets.h"

#include "OrvenaBaseDialog.h"
#include "OrvenaListView.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>

// Creates preconfigured form widgets, most of them with an object name by which other code, such
// as the form's wiring, can find them. The results are plain pointers that belong to their Qt
// parent, so callers do not delete them.
QLabel *NewNamedLabel(QWidget *parent, const char *name, const QString &text, QWidget *buddy)
{
    QLabel *label = NewFormLabel(parent, name, text);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QLineEdit *NewNamedEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = Named(new QLineEdit(parent), name);
    edit->setMaxLength(maxLength);
    return edit;
}

QSpinBox *NewNamedSpin(QWidget *parent, const char *name, int minimum, int maximum)
{
    // A spin box starts at 0 and setRange pulls the value into the range: with 1 to 50 it starts
    // at 1.
    auto *spin = Named(new QSpinBox(parent), name);
    spin->setRange(minimum, maximum);
    return spin;
}

QCheckBox *NewNamedCheck(QWidget *parent, const char *name, const QString &text)
{
    return Named(new QCheckBox(text, parent), name);
}

QPushButton *NewNamedButton(QWidget *parent, const char *name, const QString &text)
{
    return Named(new QPushButton(text, parent), name);
}

// Text, enabled state and click all come from the action. No object name is set, so FormCreate
// passes over the button unless the caller names it.
QToolButton *NewActionButton(QWidget *parent, QAction *action)
{
    auto *button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(90);
    return button;
}

QWidget *NewTabPage(QTabWidget *tabs, const char *name, const QString &text)
{
    auto *page = Named(new QWidget(tabs), name);
    tabs->addTab(page, text);
    return page;
}

TOrvenaListView *NewSelectList(QWidget *parent, const QString &name, QStandardItemModel *model)
{
    auto *list = new TOrvenaListView(parent);
    list->setObjectName(name);
    // The view does not take ownership of the model, so the caller must keep it alive.
    list->setModel(model);
    list->setRootIsDecorated(false);
    // Selection covers one whole row at a time, and cells cannot be edited in place.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(true);
    return list;
}
