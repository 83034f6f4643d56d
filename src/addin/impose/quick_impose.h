#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

// Quick imposition of the selection: several different objects moved into a grid ("混合拼版"), or one
// object repeated in a grid ("单个拼版"). Both plan the places first and then move or copy.

namespace ovelin {

/// The boxes of the frame "∝ 快速拼版 <", as typed.
struct QuickGridBoxes {
    std::string columns, rows, gapX, gapY;
};

/// Where each object of a mixed grid goes: the upper-left corners, in the order of the objects. Objects
/// line up from object 1, each after the one before it by that one's width (or height, for a single
/// column) and the gap; rows then stand one under the other, the first under the line's bottom.
std::vector<Point> mixedGridCorners(const std::vector<Box>& objects, int columns, int rows, double gapX,
                                    double gapY);

/// The offsets of a single object's copies from it, row by row, the object itself (0, 0) left out.
std::vector<Point> repeatOffsets(Size object, int columns, int rows, double gapX, double gapY);

struct QuickResult {
    std::string refusal;     ///< Empty when the grid was made.
    HostShapeRange objects;  ///< The grid, for the marks.
};

/// Moves the selected objects into the grid, in the undo step "混合拼版". `mark` draws the marks around
/// the selected grid when asked.
QuickResult imposeMixed(HostDocument document, const QuickGridBoxes& boxes,
                        const std::function<void()>& mark);
/// Repeats the one selected object, in the undo step "自动拼版".
QuickResult imposeRepeated(HostDocument document, const QuickGridBoxes& boxes,
                           const std::function<void()>& mark);

}  // namespace ovelin
