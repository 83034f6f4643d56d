#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

// Rows and columns with a fixed gap: the selection laid out next to a reference that the operator
// clicks, or from the selection's own outermost object. Each object keeps its order along the axis;
// across it, it is lined up with the reference as the panel's toggles say.

namespace ovelin {

enum class Direction { Up, Down, Left, Right, UpDown, LeftRight };

/// "上", "下", "左", "右", "上下", "左右".
std::optional<Direction> directionNamed(std::string_view name);
constexpr bool sideways(Direction d) {
    return d == Direction::Left || d == Direction::Right || d == Direction::LeftRight;
}

/// Which edges line up across the row or column.
enum class Cross { None, Low, Middle, High };  ///< Low: bottoms or left edges; High: tops or right edges.

struct DistributeOptions {
    Direction direction = Direction::Right;
    double gap = 0;
    Cross rowCross = Cross::High;    ///< For the sideways directions: tops by default.
    Cross columnCross = Cross::Low;  ///< For up and down: left edges by default.
};

/// One object of the plan: its box, and whether it is the one that stays.
struct DistributeItem {
    Box box;
    bool stays = false;
};

/// Where each object's box goes, around the box `reference`; the items in selection order.
std::vector<Box> planAroundReference(const std::vector<DistributeItem>& items, const Box& reference,
                                     const DistributeOptions& options);

/// Which item stays for a one-way direction: the first in selection order on the selection's outer
/// edge opposite to the direction (right and top edges compared by whole millimetres); -1 for none.
int outermostItem(const std::vector<Box>& boxes, Direction direction);

/// Where each box goes when the outermost one stays.
std::vector<Box> planFromOutermost(const std::vector<Box>& boxes, const DistributeOptions& options);

/// The gap box's text: a number, or 0 when it holds none.
double gapOf(std::string_view text);
/// Empty when neighbours may lie `gap` apart, either way; else the refusal that names the gap box: a gap
/// past a page's length puts the shapes off any page, and one of many digits loses their sizes.
std::string refuseGap(double gap);

enum class DistributeOutcome { Done, NothingSelected, Cancelled, NothingClicked };

/// Lays the selection out next to the shape the operator clicks, as one undo step "自动分布".
DistributeOutcome distributeAroundClick(HostDocument document, const DistributeOptions& options);
/// Lays the selection out from its outermost object, as one undo step "自动分布"; the selection stays.
DistributeOutcome distributeFromOutermost(HostDocument document, const DistributeOptions& options);

}  // namespace ovelin
