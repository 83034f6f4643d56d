#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

// Objects laid one after another along a path: the selection, repeated when asked until the path is
// full, each object's rotation centre on the path (or off it along the normal), turned with the path
// when asked. One distributor serves the button 指定分布, which walks from the path's start, and the
// ring of direction buttons, which start at a corner of the path's box and walk either way, wrapping
// once round the ends.

namespace ovelin {

/// How the spacing is found: "固定间隔" (typed), "指定数量" (from a typed number of sets) or "平均分布"
/// (as many whole sets as fit, less one, spaced evenly). Any other text counts as fixed.
enum class PathSpacing { Fixed, Count, Even };
PathSpacing pathSpacingNamed(std::string_view text);

/// Which side of the path the objects stand on: "上面" along the normal, "下面" against it, any other
/// text ("中心") on it.
enum class PathSide { Above, Centre, Below };
PathSide pathSideNamed(std::string_view text);

struct PathDistributeOptions {
    PathSpacing spacing = PathSpacing::Fixed;
    double gap = 0;  ///< The spacing in mm, or with PathSpacing::Count the number of sets.
    PathSide side = PathSide::Above;
    double distance = 0;  ///< From the path, mm.
    double offset = 0;    ///< Of the start along the path, mm.
    bool rotate = true;   ///< Turn each object with the path.
    bool fill = true;     ///< Repeat the selection for every set.
    /// The button: 17 for 指定分布, 15 to 29 for the ring.
    int button = 17;
};

/// How many sets the path is worked out for, and the spacing between objects.
struct PathSets {
    double sets = 0;
    double gap = 0;
};

/// Why no sets could be worked out: the objects do not fit (said to the person), or the figures admit
/// no answer (a division by zero, more than 32767 sets), which ends the command silently.
enum class PathSetsRefusal { TooLong, NoAnswer };

/// The sets for objects of widths adding up to `totalWidth`, `count` of them, on a path of `length`.
/// Fixed spacing rounds length / (total width + count × gap) to the nearest whole number, halves to
/// even, with no lower bound; even spacing takes that of length / total width less one.
struct PathSetsPlan {
    std::optional<PathSets> sets;
    PathSetsRefusal refusal = PathSetsRefusal::NoAnswer;
};
PathSetsPlan planPathSets(PathSpacing spacing, double typed, int count, double totalWidth, double length);

/// The number of copies of the selection that `sets` asks for: one fewer than its whole part, none
/// below 2.
int pathCopies(double sets);

/// Where the ring's buttons start and which way they walk along a path of box `width` by `height` and
/// `length`: a side button starts at the corner next to it, as on a rectangle path that runs clockwise
/// from its top left corner; the corner buttons, and any other, start at 0 going forwards.
struct PathStart {
    double at = 0;
    bool forwards = true;
};
PathStart pathStart(int button, double width, double height, double length);

/// The distance along the path of an object's centre, `run` being the distance covered before it:
/// forwards at + w/2 + run + offset, less the length once when beyond it; backwards at - w/2 - offset
/// - run, plus the length once when below 0. The designated-path button (17) walks forwards from
/// offset without wrapping.
double pathDistance(int button, const PathStart& start, double width, double run, double offset,
                    double length);

/// What the run adds after an object: its width and the gap; with the objects not turned, also its
/// height and the gap again where the direction of travel (normal less 90) exceeds 270 degrees.
double pathRunAfter(double width, double height, double gap, bool rotate, double normal);

struct PathDistributeResult {
    bool done = false;
    std::string message;  ///< A refusal to show; empty when done or when ended silently.
    HostShape group;      ///< The objects and their copies, grouped.
    int placed = 0;
};

/// Empty when the boxes' numbers can be laid out; else the refusal that names the box, said before the path
/// is touched: a count of sets past 32767, or a spacing, distance or offset past a page's length, which
/// would put the objects off any page.
std::string refusePathOptions(const PathDistributeOptions& options);

/// Lays `objects` along `path` as one undo step, "分布到路径" for the button 17 and "增强分布" for the
/// ring. A typed count of sets whose copies would pass what one command makes is refused first; else the
/// path becomes a curve, and stays one after a refusal. Positions are taken on the
/// path's first subpath, which is read once, before anything moves; the length is the whole curve's.
/// A host failure takes everything back and throws.
PathDistributeResult distributeAlongPath(HostDocument document, HostShape path, const HostShapeRange& objects,
                                         const PathDistributeOptions& options);

}  // namespace ovelin
