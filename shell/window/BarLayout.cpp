/*
 * Stores toolbar placement as a small binary record and puts it back. Saving sorts the bars by
 * area and geometry and turns changes of line into break flags. Restoring parses and checks the
 * whole record before it touches the window, then takes the named bars out and adds them again in
 * record order. Both sides have to agree on field order, field types and stream version.
 */
#include "window/BarLayout.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QMainWindow>
#include <QSet>
#include <QToolBar>

#include <algorithm>

namespace {

constexpr quint32 kMagic = 0x4F424C31; // "OBL1"
// Refuses a damaged count before the loop starts reading entries.
constexpr qint32 kMaxEntries = 10000;
// Fixed so that a record written under one Qt release reads the same under another.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// The stream carries no type tags, so these types have to match what SaveToolBarLayout writes,
// qint32 for the area included.
struct Entry
{
    QString Name;
    qint32 Area = Qt::TopToolBarArea;
    bool LineBreak = false; // starts a new line of its area
    bool Visible = true;
};

// Accepts exactly one of the four areas; none or a combination fails. Restoring relies on this
// before it casts the number to the enum.
bool ValidArea(qint32 area)
{
    return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea || area == Qt::LeftToolBarArea
           || area == Qt::RightToolBarArea;
}

bool Horizontal(Qt::ToolBarArea area)
{
    return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
}

QList<QToolBar *> ToolBarsOf(const QMainWindow *window)
{
    return window->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly);
}

} // namespace

QByteArray SaveToolBarLayout(const QMainWindow *window)
{
    struct Placed
    {
        QToolBar *Bar;
        Qt::ToolBarArea Area;
        bool Floating;
        int Line;     // the coordinate across the area's lines
        int Position; // the coordinate along a line
    };
    QList<Placed> placed;
    for (QToolBar *bar : ToolBarsOf(window)) {
        const Qt::ToolBarArea area = window->toolBarArea(bar);
        if (!ValidArea(area))
            continue;
        const QRect geometry = bar->geometry();
        const bool horizontal = Horizontal(area);
        placed.append({bar, area, bar->isFloating(), horizontal ? geometry.y() : geometry.x(),
                       horizontal ? geometry.x() : geometry.y()});
    }
    // The geometry gives the order of lines and of the bars on a line; a window never laid out
    // has all bars at one spot and keeps the order they were added in.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        if (a.Area != b.Area)
            return a.Area < b.Area;
        if (a.Floating != b.Floating)
            return !a.Floating;
        // Floating bars compare as equal, so the stable sort keeps them in their existing order.
        if (a.Floating)
            return false;
        if (a.Line != b.Line)
            return a.Line < b.Line;
        return a.Position < b.Position;
    });

    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kMagic << qint32(placed.size());
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const Placed &p = placed.at(i);
        const bool first = i == 0 || placed.at(i - 1).Area != p.Area;
        // Three top bars at y 0, 0 and 30 get false, false, true. The first bar of an area never
        // gets a break. toolBarBreak catches breaks that the geometry does not show yet.
        const bool lineBreak = !first && (p.Floating || placed.at(i - 1).Line != p.Line || window->toolBarBreak(p.Bar));
        // isHidden reads the bar's own state, so bars of a window not yet shown are not recorded
        // as hidden.
        out << p.Bar->objectName() << qint32(p.Area) << lineBreak << !p.Bar->isHidden();
    }
    return record;
}

bool RestoreToolBarLayout(QMainWindow *window, const QByteArray &layout)
{
    QDataStream in(layout);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    qint32 count = 0;
    in >> magic >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || count < 0 || count > kMaxEntries)
        return false;
    QList<Entry> entries;
    for (qint32 i = 0; i < count; ++i) {
        Entry entry;
        in >> entry.Name >> entry.Area >> entry.LineBreak >> entry.Visible;
        if (in.status() != QDataStream::Ok || !ValidArea(entry.Area))
            return false;
        entries.append(entry);
    }
    // Left-over bytes mean a different format. Nothing has been changed up to here.
    if (!in.atEnd())
        return false;

    // Unnamed bars cannot be found again, and of two bars with one name the first is used.
    QHash<QString, QToolBar *> byName;
    for (QToolBar *bar : ToolBarsOf(window))
        if (!bar->objectName().isEmpty() && !byName.contains(bar->objectName()))
            byName.insert(bar->objectName(), bar);

    QList<std::pair<QToolBar *, Entry>> moves;
    QSet<QToolBar *> taken;
    for (const Entry &entry : std::as_const(entries)) {
        QToolBar *bar = byName.value(entry.Name);
        // Skips a second entry for the same bar, which would otherwise be added twice.
        if (!bar || taken.contains(bar))
            continue;
        taken.insert(bar);
        moves.append({bar, entry});
    }
    // Taken out first, so every recorded bar goes back in record order behind the bars the
    // record does not know.
    for (const auto &move : std::as_const(moves))
        window->removeToolBar(move.first);
    QSet<qint32> areasInUse;
    for (QToolBar *bar : ToolBarsOf(window))
        if (!taken.contains(bar) && ValidArea(window->toolBarArea(bar)))
            areasInUse.insert(window->toolBarArea(bar));
    for (const auto &[bar, entry] : std::as_const(moves)) {
        const auto area = static_cast<Qt::ToolBarArea>(entry.Area);
        // A break needs a bar before it. If the record holds A, then B on a new line, and A no
        // longer exists, B starts the area without an empty line above it.
        if (entry.LineBreak && areasInUse.contains(entry.Area))
            window->addToolBarBreak(area);
        window->addToolBar(area, bar);
        // removeToolBar hid the bar, so its visibility has to be set after it is back.
        bar->setVisible(entry.Visible);
        areasInUse.insert(entry.Area);
    }
    return true;
}
