/*
 * Keeps the entries of the menus, toolbars and browser popup in step with the actions behind them,
 * and reads the definition's attribute texts. A change of an action arrives through the
 * connections made in Follow and is passed to the live entries of that action. A click goes the
 * other way: first to the entries sharing the action or the radio group, then to the action
 * itself. Both ways walk the list that Create fills and Forget empties.
 */
#include "window/MenuBuilder.h"

ZBarItem::ZBarItem(QAction *target, int checkGroup, QObject *parent)
    : QAction(parent), FTarget(target), FCheckGroup(checkGroup)
{
    setCheckable(checkGroup >= 0);
    if (target) {
        // Remembered so that a later change signal, say for enabling, does not overwrite the
        // caption the definition gave the entry.
        FTargetText = target->text();
        setText(FTargetText);
        setEnabled(target->isEnabled());
        setVisible(target->isVisible());
        if (isCheckable() && target->isCheckable())
            setChecked(target->isChecked());
    } else {
        setEnabled(false);
    }
}

ZBarItem *ZBarItems::Create(QAction *target, int checkGroup, QObject *parent)
{
    auto *item = new ZBarItem(target, checkGroup, parent);
    FItems.append(item);
    if (target)
        Follow(target);
    connect(item, &QAction::triggered, this, [this, item](bool checked) { ItemTriggered(item, checked); });
    return item;
}

void ZBarItems::Forget()
{
    FItems.clear();
}

QList<ZBarItem *> ZBarItems::Items() const
{
    QList<ZBarItem *> items;
    for (const QPointer<ZBarItem> &item : FItems)
        if (item)
            items.append(item);
    return items;
}

// The actions live as long as the window, the entries only until the next rebuild: each
// action is connected once and finds its entries when it changes.
void ZBarItems::Follow(QAction *target)
{
    if (FFollowed.contains(target))
        return;
    FFollowed.insert(target);
    connect(target, &QAction::changed, this, [this, target] { TargetChanged(target); });
    connect(target, &QAction::toggled, this, [this, target](bool checked) { TargetToggled(target, checked); });
    // Without this, a new action created at the same address would count as followed and never be
    // connected.
    connect(target, &QObject::destroyed, this, [this, target] { FFollowed.remove(target); });
}

void ZBarItems::TargetChanged(QAction *target)
{
    for (ZBarItem *item : Items()) {
        if (item->FTarget != target)
            continue;
        item->setEnabled(target->isEnabled());
        item->setVisible(target->isVisible());
        if (target->text() != item->FTargetText) {
            item->FTargetText = target->text();
            item->setText(item->FTargetText);
        }
    }
}

void ZBarItems::TargetToggled(QAction *target, bool checked)
{
    for (ZBarItem *item : Items()) {
        if (item->FTarget != target || !item->isCheckable())
            continue;
        // setChecked emits toggled but not triggered, so this does not run the action again.
        item->setChecked(checked);
        if (checked)
            ReleaseGroup(item);
    }
}

void ZBarItems::ItemTriggered(ZBarItem *item, bool checked)
{
    const QPointer<ZBarItem> guard(item);
    if (item->isCheckable()) {
        // A radio button stays down when clicked again.
        if (item->FCheckGroup > 0 && !checked)
            item->setChecked(true);
        for (ZBarItem *other : Items())
            if (other != item && other->isCheckable() && item->FTarget && other->FTarget == item->FTarget)
                other->setChecked(item->isChecked());
        if (item->isChecked())
            ReleaseGroup(item);
    }
    // Held weakly and apart from the entry, because the handler may rebuild the menus or delete
    // the action.
    QPointer<QAction> target = item->FTarget;
    if (!target)
        return;
    target->trigger();
    // What the action's handler made of its checked state wins over the click.
    if (target && target->isCheckable())
        TargetToggled(target, target->isChecked());
}

void ZBarItems::ReleaseGroup(ZBarItem *item)
{
    // Groups 0 and -1 have no partners. Entries of the same action stay checked together, even
    // within one group.
    if (item->FCheckGroup <= 0)
        return;
    for (ZBarItem *other : Items())
        if (other->FCheckGroup == item->FCheckGroup && other->isCheckable()
            && (!item->FTarget || other->FTarget != item->FTarget) && other != item)
            other->setChecked(false);
}

int MenuImageIndex(const QByteArray &text)
{
    // " 12 " gives 12; "-3" and "x" give -1.
    bool ok = false;
    const int index = text.trimmed().toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

int MenuCheckGroup(const QByteArray &text)
{
    // Tested before trimming: "" gives -1, but a single blank is no number and gives 1. "3" gives
    // 3 and "-2" gives 0.
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const int group = text.trimmed().toInt(&ok);
    if (!ok)
        return 1;
    return group < 0 ? 0 : group;
}

int MenuPaintStyle(const QByteArray &text)
{
    const QByteArray style = text.toLower();
    if (style == "caption")
        return 1;
    if (style == "captioninmenu")
        return 2;
    if (style == "captionglyph")
        return 3;
    return 0;
}

Qt::ToolButtonStyle ToolButtonStyleOf(int paintStyle, bool hasCaption)
{
    switch (paintStyle) {
    case 1: return Qt::ToolButtonTextOnly;
    // On a toolbar the caption is left out; that style shows it in menus only.
    case 2: return Qt::ToolButtonIconOnly;
    case 3: return Qt::ToolButtonTextBesideIcon;
    default: return hasCaption ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    }
}
