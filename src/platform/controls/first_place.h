#pragma once

#include <QRect>
#include <QSize>

class QMainWindow;

// Where a tool window or dialog stands when it is first shown. Left to itself a window manager may
// put a new tool window at the screen's top-left corner, over the host's menu bar and toolbars; so
// each one that has no place of its own yet comes up centred over the host window's working area.

namespace ovelin {

/// The place of a window of `size` centred over `area`, its top no higher than the area's, and then
/// moved in over whichever edges of `screen` it crossed, its top-left kept on the screen before all.
/// Pixels, in screen coordinates.
QRect firstPlace(QSize size, const QRect& area, const QRect& screen);

/// The part of `host` that its menu bar, toolbars and status bar leave free, in screen coordinates.
QRect workingArea(const QMainWindow& host);

/// From now on every tool window and dialog that is shown for the first time and was not moved by
/// its own code comes up at `firstPlace` over `host`'s working area. A window keeps the place it was
/// given, and one the operator moved since keeps that. Ends with the host.
void placeNewWindowsOver(QMainWindow& host);

}  // namespace ovelin
