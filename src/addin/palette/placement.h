#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <string>
#include <vector>

// Where the palette may stand, as plain rules: kept on the screen when shown, docked at the host
// window's edge or embedded in it when a drag ends, and how far each tick of the edge slide goes.
// Positions in twips unless said otherwise.

namespace ovelin {

/// Moves a window's top-left so that it can be reached: a top at or above 0, or so low that less than
/// two thirds of the window would show, becomes `top`; a left at or left of 0 becomes `left`; a left
/// within 100 of the screen's right edge puts the right edge `left` short of it.
QPoint keptOnScreen(QPoint position, QSize window, QSize screen, int top = 400, int left = 600);

/// A window kept within `area`: no wider or taller than it, and moved in over whichever edges it
/// crossed. Pixels.
QRect keptWithin(const QRect& window, const QRect& area);

/// Where a window was meant to stand in the host's free area: so far from the area's top and from the side
/// of it that the window stood nearer to, at its own size. A smaller area may push the window in; once the
/// area grows again, the window goes back to where it was meant to stand. Pixels.
struct AreaAnchor {
    bool fromRight = false;
    QPoint offset;  ///< From the area's top-left, or, from its right, how far the window's right edge is in.
    QSize size;
};
AreaAnchor anchorWithin(const QRect& window, const QRect& area);
/// The window `anchor` stands for in `area`, before it is kept within it.
QRect anchoredIn(const AreaAnchor& anchor, const QRect& area);

enum class DockSide { Left = 0, Right = 1, Top = 2 };

/// The edge a palette dropped at `palette` docks at, given the host window `host` (screen pixels) and
/// whether the host window is minimised-state 1; none when it lies inside and is embedded.
std::optional<DockSide> dockSideFor(const QRect& palette, const QRect& host, bool hostStateOne);

/// The next step of the edge slide from `step`: 30 more, and above 300 then 2.2 times as far.
int nextSlideStep(int step);

/// "Corp": the four mark boxes, each field without blanks and an empty one as "0".
std::string corpSetting(const std::vector<std::string>& boxes);
/// The fields of a list kept in one setting, split at `separator`; blanks around the value are dropped.
std::vector<std::string> settingFields(const std::string& value, char separator);
/// Check-box states joined by ",": "1,0,1".
std::string statesSetting(const std::vector<bool>& states);

}  // namespace ovelin
