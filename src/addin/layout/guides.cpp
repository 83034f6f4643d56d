/*
 * Works in two steps: geometry is first turned into a list of GuidePlan values, and addGuides then
 * creates one guide for each plan. Commands 1 to 7 need only the bounding box and go through
 * boxGuides; commands 8 to 14 read nodes or segments in curveGuides, which can refuse with a
 * message. Refusals and empty lists return before the undo step is opened. Positions are in
 * millimetres, since addGuides sets the unit before it reads any geometry.
 */
#include "addin/layout/guides.h"

#include <algorithm>
#include <cmath>

#include "addin/shared/command.h"

namespace ovelin {
namespace {

constexpr double kReach = 50;  // Half the length of a guide aimed through one point, mm.

// The second point is unused here. With throughPoints false, addGuides does not compare the two
// points, so a guide at x = 0 is not mistaken for one between two equal points.
GuidePlan vertical(double x) { return {false, {x, 0}, {}, 90}; }
GuidePlan horizontal(double y) { return {false, {0, y}, {}, 0}; }
GuidePlan through(Point a, Point b) { return {true, a, b, 0}; }

/// The selected nodes of the curve; when none is, all of them, selected first.
HostNodeRange cornerNodes(const HostCurve& curve) {
    // With nothing selected, all nodes become selected in the document and the selection is read
    // again, so callers get a selection range either way.
    HostNodeRange nodes = curve.Selection();
    if (nodes.Count() > 0) return nodes;
    curve.Nodes().All().CreateSelection();
    return curve.Selection();
}

/// The guides of the commands that need a curve, or the refusal.
std::vector<GuidePlan> curveGuides(int index, const HostCurve& curve, const GuideOptions& options,
                                   std::string& refusal) {
    std::vector<GuidePlan> plans;
    // Fills refusal and returns an empty list in one step. addGuides recognises a refusal by the
    // message, not by the empty list.
    const auto refuse = [&](const char* message) {
        refusal = message;
        return std::vector<GuidePlan>{};
    };
    switch (index) {
    case 8: {
        // Only the first subpath is used. If its two end nodes share one position, addGuides drops
        // the plan.
        const HostNodes nodes = curve.SubPaths().Item(1).Nodes();
        plans.push_back(through(nodes.First().GetPosition(), nodes.Last().GetPosition()));
        break;
    }
    case 9:
    case 10: {
        const HostNodeRange nodes = cornerNodes(curve);
        const int n = nodes.Count();
        if (index == 9 && n != 3) return refuse("请选择3个折角节点");
        if (index == 10 && n < 3) return refuse("请选择3个以上折角节点");
        // Items count from 1, and each node is joined to the next, so n nodes give n - 1 guides:
        // three corners give two.
        for (int i = 1; i < n; ++i)
            plans.push_back(through(nodes.Item(i).GetPosition(), nodes.Item(i + 1).GetPosition()));
        // A closed curve also gets the guide between the last and the first node. Four nodes then
        // give four guides instead of three.
        if (index == 10 && curve.Closed())
            plans.push_back(through(nodes.Item(1).GetPosition(), nodes.Item(n).GetPosition()));
        break;
    }
    case 11: {
        // The tangent search takes degrees, but guideAtAngle takes radians, so both forms of the
        // angle are needed.
        const double radians = options.angle * std::atan(1.0) * 4 / 180;
        const HostSubPaths paths = curve.SubPaths();
        for (int p = 1; p <= paths.Count(); ++p) {
            const HostSegments segments = paths.Item(p).Segments();
            for (int s = 1; s <= segments.Count(); ++s) {
                const HostSegment segment = segments.Item(s);
                // Straight segments are passed over. If no curved segment has a matching tangent,
                // the plan list stays empty and no message is given.
                if (segment.Type() != SegmentType::Curve) continue;
                // A guide has no way round: the tangent may run either way along it.
                std::vector<double> touching = segment.FindTangentsAtAngle(options.angle);
                for (const double t : segment.FindTangentsAtAngle(options.angle + 180)) touching.push_back(t);
                // The two searches, for example at 30 and 210 degrees, each add their own
                // parameters. Sorting merges them, so the limit of two below keeps the first two
                // touching points along the segment.
                std::sort(touching.begin(), touching.end());
                for (size_t k = 0; k < touching.size() && k < 2; ++k)
                    plans.push_back(guideAtAngle(segment.GetPointPosition(touching[k]), radians));
            }
        }
        break;
    }
    case 12: {
        // Unlike commands 9 and 10, this reads the selection as it is: with no node selected it
        // refuses and does not fall back on all nodes.
        const HostNodeRange nodes = curve.Selection();
        if (nodes.Count() != 2) return refuse("请选择2个节点");
        plans.push_back(through(nodes.Item(1).GetPosition(), nodes.Item(2).GetPosition()));
        break;
    }
    case 13:
    case 14: {
        const HostNodeRange nodes = curve.Selection();
        if (nodes.Count() != 1) return refuse("请选择1个节点");
        const HostNode node = nodes.Item(1);
        const Point at = node.GetPosition();
        if (index == 14) {
            // The offset shifts the guide both ways: a node at (10, 20) with offset 5 gives a
            // guide through (15, 25).
            plans.push_back({false, {at.x + options.offset, at.y + options.offset}, {}, options.angle});
            break;
        }
        // Both directions are read at the middle of the node's segment, not at the node.
        const HostSegment segment = node.Segment();
        for (const double degrees : {segment.TangentAngleAt(0.5, CurveMeasure::Fraction),
                                     segment.PerpendicularAngleAt(0.5, CurveMeasure::Fraction)}) {
            const double a = degrees * 3.1415926 / 180;
            const Point d{std::cos(a) * kReach, std::sin(a) * kReach};
            // The directions come from the segment's middle, but both guides pass through the
            // node, with their two points 50 to either side of it.
            plans.push_back(through({at.x - d.x, at.y - d.y}, {at.x + d.x, at.y + d.y}));
        }
        break;
    }
    default: break;
    }
    return plans;
}

}  // namespace

// A positive offset moves the side guides away from the box: x = 10, width 40 and offset 5 put the
// left guide at 5 and the right one at 55. A negative offset moves them inwards.
std::vector<GuidePlan> boxGuides(int index, const Box& bounds, double offset) {
    const double x = bounds.x, y = bounds.y, w = bounds.width, h = bounds.height;
    switch (index) {
    case 1: return {vertical(x - offset)};
    case 2: return {horizontal(y + h + offset)};
    case 3: return {vertical(x + w + offset)};
    case 4: return {horizontal(y - offset)};
    case 5:
        return {vertical(x - offset), horizontal(y + h + offset), vertical(x + w + offset),
                horizontal(y - offset)};
    // The centre has no outward side, so the offset moves these guides right and up. The diagonals
    // of command 7 ignore it.
    case 6: return {vertical(x + w / 2 + offset), horizontal(y + h / 2 + offset)};
    case 7: return {through({x, y}, {x + w, y + h}), through({x, y + h}, {x + w, y})};
    default: return {};
    }
}

GuidePlan guideAtAngle(Point at, double radians) {
    const Point d{std::cos(radians) * kReach, std::sin(radians) * kReach};
    // The points lie equally far on both sides, so their middle is the given point again.
    // addGuides relies on this to set the rotation centre without storing a third point.
    GuidePlan plan = through({at.x + d.x, at.y + d.y}, {at.x - d.x, at.y - d.y});
    plan.pivotAtMiddle = true;
    return plan;
}

GuideResult addGuides(HostDocument document, int index, const GuideOptions& options) {
    GuideResult result;
    // An unknown index returns before the document's unit is touched.
    if (index < 1 || index > 14) return result;
    document.SetUnit(Unit::Millimetre);
    const HostShape shape = document.ActiveShape();
    if (shape.IsNull()) return result;
    std::vector<GuidePlan> plans;
    if (index <= 7) {
        plans = boxGuides(index, shape.GetBoundingBox(), options.offset);
    } else {
        if (shape.Type() != ShapeType::Curve) {
            result.message = "只能选曲线";
            return result;
        }
        plans = curveGuides(index, shape.Curve(), options, result.message);
        if (!result.message.empty()) return result;
    }
    // Two nodes on one spot give no direction: the guide through them is left out.
    std::erase_if(plans, [](const GuidePlan& plan) { return plan.throughPoints && plan.a == plan.b; });
    // Reached when the command yielded nothing or its plans were all dropped; returning here
    // avoids an empty undo step.
    if (plans.empty()) return result;

    CommandScope command(document, "辅助线");
    HostLayer layer = document.ActiveLayer();
    for (const GuidePlan& plan : plans) {
        HostShape guide = plan.throughPoints
                              ? layer.CreateGuideThroughPoints(plan.a.x, plan.a.y, plan.b.x, plan.b.y)
                              : layer.CreateGuide(plan.a.x, plan.a.y, plan.angle);
        if (plan.pivotAtMiddle) {
            guide.SetRotationCenterX((plan.a.x + plan.b.x) / 2);
            guide.SetRotationCenterY((plan.a.y + plan.b.y) / 2);
        }
        ++result.made;
    }
    return result;
}

}  // namespace ovelin
