#include "OrvenaBaseDialog.h"

#include "Language.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

QString IndexItem(const QString &name, int index)
{
    return QStringLiteral("%1__%2__").arg(name).arg(index);
}

QString HintItem(const QString &name)
{
    return name + QStringLiteral("__hint__");
}

bool InToolBar(const QObject *object)
{
    return qobject_cast<const QToolBar *>(object->parent()) != nullptr;
}

// A menu item is an action its menu made; actions of the form's action list have the form
// (or another non-menu object) as parent.
bool IsMenuItem(const QAction *action)
{
    return qobject_cast<QMenu *>(action->parent()) || qobject_cast<QMenuBar *>(action->parent());
}

// A control linked to an action takes its texts from the action.
bool LinkedToAction(const QObject *object)
{
    const auto *tool = qobject_cast<const QToolButton *>(object);
    return tool && tool->defaultAction();
}

// The tab widget and index of a page; a page sits in the tab widget's inner stack.
QTabWidget *OwningTabWidget(QWidget *page, int &index)
{
    QWidget *stack = page->parentWidget();
    if (!qobject_cast<QStackedWidget *>(stack))
        return nullptr;
    auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
    if (!tabs)
        return nullptr;
    index = tabs->indexOf(page);
    return index >= 0 ? tabs : nullptr;
}

// The items of a radio group are its radio buttons without a name of their own.
QList<QAbstractButton *> RadioGroupItems(QGroupBox *box)
{
    QList<QAbstractButton *> items;
    const auto buttons = box->findChildren<QRadioButton *>();
    for (QRadioButton *button : buttons)
        if (button->objectName().isEmpty())
            items.append(button);
    return items;
}

void TranslateHeader(QAbstractItemView *view, const QString &name, const QString &form)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    for (int i = 0; i < model->columnCount(); ++i)
        model->setHeaderData(i, Qt::Horizontal, GetFormText(form, IndexItem(name, i)));
}

void TranslateItems(QComboBox *combo, const QString &name, const QString &form)
{
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemText(i, GetFormText(form, IndexItem(name, i)));
}

} // namespace

void TranslateComponent(const QString &formName, QObject *component)
{
    const QString name = component->objectName();
    if (name.isEmpty() || name.endsWith(QLatin1Char('_')))
        return;
    // Qt names the inner parts of its widgets (dock buttons, clear actions of edits); they
    // are none of the form's components.
    if (name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1String("_q_")))
        return;
    auto T = [&formName](const QString &item) { return GetFormText(formName, item); };

    if (auto *tabs = qobject_cast<QTabWidget *>(component)) {
        if (tabs->count() > 0)
            tabs->setCurrentIndex(0);
        return;
    }
    // List views (tree, table) and the virtual trees alike: one header text per column.
    if (qobject_cast<QTreeView *>(component) || qobject_cast<QTableView *>(component)) {
        TranslateHeader(static_cast<QAbstractItemView *>(component), name, formName);
        return;
    }
    if (auto *box = qobject_cast<QGroupBox *>(component)) {
        box->setTitle(T(name));
        const auto items = RadioGroupItems(box);
        if (!items.isEmpty()) {
            for (int i = 0; i < items.size(); ++i)
                items[i]->setText(T(IndexItem(name, i)));
        } else {
            box->setToolTip(T(HintItem(name)));
        }
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(component)) {
        TranslateItems(combo, name, formName);
        // A combo on a tool bar is a bar combo: its caption and hint belong to it as well.
        if (InToolBar(combo)) {
            if (combo->property("ShowCaption").toBool())
                combo->setProperty("Caption", T(name));
            combo->setToolTip(T(HintItem(name)));
        }
        return;
    }
    if (auto *action = qobject_cast<QAction *>(component)) {
        if (action->isSeparator())
            return;
        if (IsMenuItem(action)) {
            const QString caption = T(name);
            if (!caption.isEmpty())
                action->setText(caption);
            action->setToolTip(T(HintItem(name)));
        } else {
            action->setText(T(name));
            action->setToolTip(T(HintItem(name)));
            action->setProperty("category", T(name + QStringLiteral("__category__")));
        }
        return;
    }
    if (auto *menu = qobject_cast<QMenu *>(component)) {
        const QString caption = T(name);
        if (!caption.isEmpty())
            menu->setTitle(caption);
        menu->menuAction()->setToolTip(T(HintItem(name)));
        return;
    }
    if (auto *label = qobject_cast<QLabel *>(component)) {
        label->setText(T(name));
        // Static texts of tool and status bars have no hint.
        if (!InToolBar(label) && !qobject_cast<QStatusBar *>(label->parent()))
            label->setToolTip(T(HintItem(name)));
        return;
    }
    if (auto *tool = qobject_cast<QToolButton *>(component); tool && InToolBar(tool)) {
        const QString caption = T(name);
        if (!caption.isEmpty())
            tool->setText(caption);
        const QString hint = T(HintItem(name));
        if (!hint.isEmpty())
            tool->setToolTip(hint);
        return;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(component)) {
        if (LinkedToAction(button))
            return;
        button->setText(T(name));
        button->setToolTip(T(HintItem(name)));
        return;
    }
    if (qobject_cast<QPlainTextEdit *>(component) || qobject_cast<QTextEdit *>(component)) {
        const QString text = T(name);
        if (!text.isEmpty()) {
            if (auto *plain = qobject_cast<QPlainTextEdit *>(component))
                plain->setPlainText(text);
            else
                static_cast<QTextEdit *>(component)->setPlainText(text);
        }
        static_cast<QWidget *>(component)->setToolTip(T(HintItem(name)));
        return;
    }
    if (auto *dock = qobject_cast<QDockWidget *>(component)) {
        dock->setWindowTitle(T(name));
        return;
    }
    if (auto *page = qobject_cast<QWidget *>(component)) {
        int index = -1;
        if (QTabWidget *tabs = OwningTabWidget(page, index)) {
            tabs->setTabText(index, T(name));
            tabs->setTabToolTip(index, T(HintItem(name)));
        }
    }
}

void TranslateForm(QWidget *form)
{
    const QString formName = form->objectName();
    form->setWindowTitle(GetFormText(formName, QStringLiteral("Caption")));
    // findChildren walks the tree in the order the components were created under their
    // parents, which is the order of the form's component list.
    // Setting a text may replace inner objects of a widget (a label's text control, for one),
    // so the snapshot holds guarded pointers.
    QList<QPointer<QObject>> components;
    for (QObject *component : form->findChildren<QObject *>())
        components.append(component);
    for (const QPointer<QObject> &component : std::as_const(components))
        if (component)
            TranslateComponent(formName, component);
}

TDlgOrvena::TDlgOrvena(const QString &formName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(formName);
}

void TDlgOrvena::reject()
{
    if (isWindow())
        QDialog::reject();
}

void TDlgOrvena::translate()
{
    if (m_translated)
        return;
    m_translated = true;
    TranslateForm(this);
}

void TDlgOrvena::TranslateComponent(QObject *component)
{
    ::TranslateComponent(objectName(), component);
}

QAction *NewFormAction(QWidget *form, const char *name, const QString &text, const QString &hint,
                       const QList<QKeySequence> &keys, const std::function<void()> &execute)
{
    auto *action = new QAction(text, form);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    form->addAction(action);
    QObject::connect(action, &QAction::triggered, form, [action, execute] {
        if (action->isEnabled())
            execute();
    });
    return action;
}

QLabel *NewFormLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
