#pragma once
// The placement of a main window's toolbars as a record of its own: area, line, order on the
// line and whether shown, by the toolbars' objectNames. QMainWindow::saveState holds the docks
// and the toolbars in one; keeping the bars apart lets every menu definition have its own bar
// layout without moving the docks, and the dock layout come back before any toolbar exists.
#include <QByteArray>

class QMainWindow;

// The toolbars of the window (its direct QToolBar children) as a record. A floating toolbar is
// recorded on a line of its own at the end of the area it was docked in.
QByteArray SaveToolBarLayout(const QMainWindow *window);

// Places the window's toolbars as the record says. Toolbars the record does not name stay
// where they are; names without a toolbar are skipped. False, with every toolbar unchanged,
// when the record cannot be read.
bool RestoreToolBarLayout(QMainWindow *window, const QByteArray &layout);
