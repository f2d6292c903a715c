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

// Puts the language file's text of the item through set. A missing entry leaves the designed
// text standing, with a line on the log: a blank header or caption hides what a control is for.
// An entry that is there but empty still blanks it, as the language file says.
// The items of the form being translated that kept their designed text; see TranslateForm.
QStringList *FormTextsKept = nullptr;

template <typename Set>
void PutText(const QString &form, const QString &item, const QString &designed, Set set)
{
    QString text;
    if (FindFormText(form, item, text)) {
        set(text);
        return;
    }
    // Most components have no hint, and an action's tooltip falls back to its text.
    if (designed.isEmpty() || item.endsWith(QLatin1String("__hint__")))
        return;
    qInfo().noquote() << "No language text" << form + QLatin1Char('.') + item << "- the designed text stays:" << designed;
    if (FormTextsKept)
        FormTextsKept->append(item);
}

void TranslateHeader(QAbstractItemView *view, const QString &name, const QString &form)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    for (int i = 0; i < model->columnCount(); ++i)
        PutText(form, IndexItem(name, i), model->headerData(i, Qt::Horizontal).toString(),
                [&](const QString &text) { model->setHeaderData(i, Qt::Horizontal, text); });
}

void TranslateItems(QComboBox *combo, const QString &name, const QString &form)
{
    for (int i = 0; i < combo->count(); ++i)
        PutText(form, IndexItem(name, i), combo->itemText(i), [&](const QString &text) { combo->setItemText(i, text); });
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
    auto Put = [&formName](const QString &item, const QString &designed, auto set) {
        PutText(formName, item, designed, set);
    };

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
        Put(name, box->title(), [box](const QString &text) { box->setTitle(text); });
        const auto items = RadioGroupItems(box);
        if (!items.isEmpty()) {
            for (QAbstractButton *item : items)
                Put(IndexItem(name, int(items.indexOf(item))), item->text(), [item](const QString &text) { item->setText(text); });
        } else {
            Put(HintItem(name), box->toolTip(), [box](const QString &text) { box->setToolTip(text); });
        }
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(component)) {
        TranslateItems(combo, name, formName);
        // A combo on a tool bar is a bar combo: its caption and hint belong to it as well.
        if (InToolBar(combo)) {
            if (combo->property("ShowCaption").toBool())
                combo->setProperty("Caption", T(name));
            Put(HintItem(name), combo->toolTip(), [&](const QString &text) { combo->setToolTip(text); });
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
            Put(HintItem(name), action->toolTip(), [&](const QString &text) { action->setToolTip(text); });
        } else {
            Put(name, action->text(), [action](const QString &text) { action->setText(text); });
            Put(HintItem(name), action->toolTip(), [&](const QString &text) { action->setToolTip(text); });
            action->setProperty("category", T(name + QStringLiteral("__category__")));
        }
        return;
    }
    if (auto *menu = qobject_cast<QMenu *>(component)) {
        const QString caption = T(name);
        if (!caption.isEmpty())
            menu->setTitle(caption);
        Put(HintItem(name), menu->menuAction()->toolTip(), [&](const QString &text) { menu->menuAction()->setToolTip(text); });
        return;
    }
    if (auto *label = qobject_cast<QLabel *>(component)) {
        Put(name, label->text(), [label](const QString &text) { label->setText(text); });
        // Static texts of tool and status bars have no hint.
        if (!InToolBar(label) && !qobject_cast<QStatusBar *>(label->parent()))
            Put(HintItem(name), label->toolTip(), [&](const QString &text) { label->setToolTip(text); });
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
        Put(name, button->text(), [button](const QString &text) { button->setText(text); });
        Put(HintItem(name), button->toolTip(), [button](const QString &text) { button->setToolTip(text); });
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
        Put(HintItem(name), static_cast<QWidget *>(component)->toolTip(), [&](const QString &text) { static_cast<QWidget *>(component)->setToolTip(text); });
        return;
    }
    if (auto *dock = qobject_cast<QDockWidget *>(component)) {
        Put(name, dock->windowTitle(), [dock](const QString &text) { dock->setWindowTitle(text); });
        return;
    }
    if (auto *page = qobject_cast<QWidget *>(component)) {
        int index = -1;
        if (QTabWidget *tabs = OwningTabWidget(page, index)) {
            Put(name, tabs->tabText(index), [tabs, index](const QString &text) { tabs->setTabText(index, text); });
            tabs->setTabToolTip(index, T(HintItem(name)));
        }
    }
}

void TranslateForm(QWidget *form)
{
    const QString formName = form->objectName();
    QStringList kept;
    FormTextsKept = &kept;
    PutText(formName, QStringLiteral("Caption"), form->windowTitle(), [form](const QString &text) { form->setWindowTitle(text); });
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
    FormTextsKept = nullptr;
    // Shown as designed but never translated: the shown-texts checks read it, since the text
    // alone no longer tells a missing line.
    form->setProperty(kFormTextsKeptProperty, kept);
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
