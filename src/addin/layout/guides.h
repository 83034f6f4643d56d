#pragma once

#include <string>
#include <vector>

#include "host/host.h"

// Guides from the active shape's geometry: outside its bounds at an offset, through its centre, along its
// diagonals, through nodes of a curve, touching its curved segments in a direction, and through a node at
// an angle. Each button of the frame "∝ 增强辅助线 <" is one command, told apart by its index, 1 to 14.

namespace ovelin {

struct GuideOptions {
    double offset = 0;  ///< mm, outward from the bounds; the centre and node guides shift by it too.
    double angle = 0;   ///< Degrees, for the tangent guides and the guide through one node.
};

/// One guide to make: through `a` at `angle` degrees, or through `a` and `b`.
struct GuidePlan {
    bool throughPoints = false;
    Point a;
    Point b;
    double angle = 0;
    bool pivotAtMiddle = false;  ///< The guide turns about the middle of a and b, where it was aimed from.

    bool operator==(const GuidePlan&) const = default;
};

/// The guides of the commands that need only the bounds (1 to 7), in the order they are made; none for
/// any other index.
std::vector<GuidePlan> boxGuides(int index, const Box& bounds, double offset);

/// The guide through (x, y) in the direction `radians`, as two points 50 either way.
GuidePlan guideAtAngle(Point at, double radians);

struct GuideResult {
    std::string message;  ///< A refusal, shown as it is; empty when the command refused nothing.
    int made = 0;
};

/// Makes the guides of command `index` from the active shape, as one undo step "辅助线". With no
/// active shape, or an index outside 1 to 14, it makes nothing and says nothing.
GuideResult addGuides(HostDocument document, int index, const GuideOptions& options);

}  // namespace ovelin
