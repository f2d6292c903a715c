#pragma once
// The pieces the main window builds its menus, toolbars and browser popup from: the entries
// bound to its actions (ZBarItem) and the reading of the definition file's attributes.
#include <QAction>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

// One entry of a menu, toolbar or popup. It shows its own caption, image and shortcut, follows
// its action in enabled and visible state (and in caption once the action's caption changes,
// as the external editors' do), and triggering it runs the action. Without an action it stays
// disabled.
class ZBarItem : public QAction
{
    Q_OBJECT
public:
    // checkGroup: -1 a plain entry, 0 an independent check button, above 0 the radio group.
    ZBarItem(QAction *target, int checkGroup, QObject *parent);

    QAction *Target() const { return FTarget; }
    int CheckGroup() const { return FCheckGroup; }

private:
    friend class ZBarItems;
    QPointer<QAction> FTarget;
    int FCheckGroup;
    QString FTargetText; // the action's caption last seen, to notice a change
};

// The entries of all bars and the popup, so that check buttons of one group index act as
// radio buttons across the bars and entries of one action show its checked state alike.
class ZBarItems : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    ZBarItem *Create(QAction *target, int checkGroup, QObject *parent);
    // The bars are being discarded: their entries take no further part.
    void Forget();
    QList<ZBarItem *> Items() const;

private:
    void Follow(QAction *target);
    void TargetChanged(QAction *target);
    void TargetToggled(QAction *target, bool checked);
    void ItemTriggered(ZBarItem *item, bool checked);
    // The item is checked now: uncheck the others of its radio group.
    void ReleaseGroup(ZBarItem *item);

    QList<QPointer<ZBarItem>> FItems;
    QSet<QAction *> FFollowed;
};

// The "image" attribute: the image-list index, -1 when it is no number.
int MenuImageIndex(const QByteArray &text);
// The "check" attribute: -1 when empty (no check button), else the group index, 1 when it is
// no number; a negative number gives an independent check button like 0.
int MenuCheckGroup(const QByteArray &text);
// The "style" attribute, letter case ignored: "standard" 0, "caption" 1, "captioninmenu" 2,
// "captionglyph" 3; anything else 0.
int MenuPaintStyle(const QByteArray &text);
// How a toolbar button paints in that style: the standard style shows image and text when the
// button has a caption of its own, else the image only.
Qt::ToolButtonStyle ToolButtonStyleOf(int paintStyle, bool hasCaption);
