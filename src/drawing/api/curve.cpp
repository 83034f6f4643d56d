/*
 * Reads, measures, edits and hit-tests the paths of curves for the host API. A CurveSlot holds a
 * free path or names a shape in a document, and maps between the shape's own coordinates and those
 * of the API. Handles on subpaths, segments and nodes carry the slot and numbers counted from 1,
 * so each use looks the part up again, and after an edit a number can mean another part. An edit
 * reads a copy of the path, changes it and writes it back whole. Positions along a path come as a
 * length, a fraction of the length or a parameter.
 */
#include <algorithm>
#include <cmath>

#include "drawing/api/operations.h"
#include "drawing/api/slots.h"
#include "drawing/geometry/bezier.h"

namespace ovelin {

using namespace drawing::api;
using drawing::FillRule;
using drawing::NodeId;
using drawing::Path;
using drawing::Shape;

namespace drawing::api {

// Setting value_ marks the slot as free: the path is then used as it is, with no mapping and no
// document, and selection() returns the slot's own list.
std::shared_ptr<CurveSlot> CurveSlot::free(Path path) {
    auto slot = std::make_shared<CurveSlot>();
    slot->value_ = std::make_shared<Path>(std::move(path));
    return slot;
}

// Keeps the shape's id and not its path, so each read() fetches the path as it is at that moment.
std::shared_ptr<CurveSlot> CurveSlot::live(DocumentRef document, NodeId shape) {
    auto slot = std::make_shared<CurveSlot>();
    slot->document_ = std::move(document);
    slot->shape_ = shape;
    return slot;
}

namespace {

// Goes from the shape's own space up to its layer, then into API space by the inverse of the
// API-to-layer map. read() applies this and write() its inverse, so a path that is read and
// written back lands where it was, apart from rounding.
Matrix ownToApi(const DocumentState& state, NodeId shape) {
    return state.model.toLayer(shape).then(state.apiToLayer(state.pageFor(shape)).inverse());
}

}  // namespace

Path CurveSlot::read() const {
    if (value_) return *value_;
    const DocumentState& state = stateOf(document_);
    // stored() is evaluated before the argument, so its checks on the shape run before ownToApi()
    // asks where the shape is.
    return stored().transformed(ownToApi(state, shape_));
}

// For a live slot the path is in the shape's own coordinates, which will do for counts and flags;
// lengths and positions need read(). Use the reference before the next write(), which overwrites
// or replaces the path behind it.
const Path& CurveSlot::stored() const {
    if (value_) return *value_;
    const DocumentState& state = stateOf(document_);
    checkShape(state, shape_);
    const Shape& shape = state.model.shape(shape_);
    if (!shape.path) throw HostError("这个对象不是曲线");
    return *shape.path;
}

void CurveSlot::write(const Path& path) {
    if (value_) {
        *value_ = path;
        return;
    }
    DocumentState& state = stateOf(document_);
    checkShape(state, shape_);
    Change change(state);
    // The shape is copied, changed and set again as a whole. The path arrives in API coordinates,
    // hence the inverse map.
    Shape changed = state.model.shape(shape_);
    changed.path = share(path.transformed(ownToApi(state, shape_).inverse()));
    // Once a path has been written, its outline need no longer be a rectangle, ellipse or polygon,
    // so these become plain curves. Moving one corner of a rectangle therefore leaves a Curve.
    // Other types stay as they are.
    if (changed.type == ShapeType::Rectangle || changed.type == ShapeType::Ellipse ||
        changed.type == ShapeType::Polygon)
        changed.type = ShapeType::Curve;
    state.model.setShape(shape_, std::move(changed));
}

// A live slot uses the list kept in the document state under the shape's id, so handles on the
// same shape share one selection even through different slots. It is returned by reference, and
// Select() and CreateSelection() edit it in place.
std::vector<std::pair<int, int>>& CurveSlot::selection() {
    if (value_) return selection_;
    return stateOf(document_).nodeSelection[shape_];
}

}  // namespace drawing::api

namespace {

// --- Curve mathematics: drawing/geometry/bezier.h on the segments of a subpath ---

drawing::Cubic cubicOf(const drawing::SubPath& sub, size_t segment) {
    // A segment stores where it ends but not where it starts; startOf() supplies that. Lines are
    // turned into cubics too, so that joining and crossing need to handle one form.
    const drawing::Segment& s = sub.segments[segment];
    const Point from = sub.startOf(segment);
    if (!s.curved) return drawing::Cubic::line(from, s.end);
    return {from, s.control1, s.control2, s.end};
}

Point pointOn(const drawing::SubPath& sub, size_t segment, double t) {
    const drawing::Segment& s = sub.segments[segment];
    const Point from = sub.startOf(segment);
    // On a line t is also the share of the length: t = 0.25 from (0,0) to (8,0) gives (2,0).
    if (!s.curved) return from + (s.end - from) * t;
    return cubicOf(sub, segment).at(t);
}

// The vector isn't scaled to length 1, as callers need just its direction. A line of no length
// gives (0,0), for which angleOf() returns 0.
Point tangentOn(const drawing::SubPath& sub, size_t segment, double t) {
    const drawing::Segment& s = sub.segments[segment];
    if (!s.curved) return s.end - sub.startOf(segment);
    return cubicOf(sub, segment).direction(t);
}

/// The true length of a segment, up to parameter `upTo`.
double segmentLength(const drawing::SubPath& sub, size_t segment, double upTo = 1) {
    const drawing::Segment& s = sub.segments[segment];
    const Point from = sub.startOf(segment);
    // upTo is a parameter and not a distance. On a line the two are proportional, so a
    // multiplication is enough; a cubic has to be measured.
    if (!s.curved) return std::hypot(s.end.x - from.x, s.end.y - from.y) * upTo;
    return drawing::arcLength(cubicOf(sub, segment), 0, upTo);
}

double subPathLength(const drawing::SubPath& sub) {
    double length = 0;
    for (size_t i = 0; i < sub.segments.size(); ++i) length += segmentLength(sub, i);
    return length;
}

// The parameter on a segment at which `distance` along it is reached.
double parameterAt(const drawing::SubPath& sub, size_t segment, double distance) {
    const double whole = segmentLength(sub, segment);
    // A segment without length has a single place, and the division below would fail on it.
    if (whole <= 0) return 0;
    // Distances beyond the line stop at its ends: 30 along a line of 20 gives t = 1.
    if (!sub.segments[segment].curved) return std::clamp(distance / whole, 0.0, 1.0);
    return drawing::parameterAtLength(cubicOf(sub, segment), distance, whole);
}

// The segment counts from 0 here, unlike the numbers in the handles; t runs from 0 to 1 along it.
struct Place {
    size_t segment = 0;
    double t = 0;
};

// A fraction is turned into a distance and then treated like a length, while a parameter ignores
// lengths altogether. A finite position outside the subpath gives its nearer end.
Place placeAt(const drawing::SubPath& sub, double position, CurveMeasure measure) {
    if (sub.segments.empty()) throw HostError("子路径没有线段");
    double distance = position;
    if (measure == CurveMeasure::Fraction) distance = position * subPathLength(sub);
    if (measure == CurveMeasure::Parameter) {
        // A parameter over the whole subpath: each segment takes an equal share.
        const double scaled = std::clamp(position, 0.0, 1.0) * static_cast<double>(sub.segments.size());
        // With 4 segments, position 0.6 scales to 2.4, which is segment 2 at t = 0.4. Position 1
        // scales to 4; min() brings the index back to 3 and leaves t = 1.
        const size_t segment = std::min(static_cast<size_t>(scaled), sub.segments.size() - 1);
        return {segment, scaled - static_cast<double>(segment)};
    }
    if (!std::isfinite(distance)) throw HostError("位置不是数字");
    distance = std::max(distance, 0.0);
    for (size_t i = 0; i < sub.segments.size(); ++i) {
        const double length = segmentLength(sub, i);
        // Segments of 10 and 20: distance 15 fails here for the first, leaves 5 and lands on the
        // second. Distance 10 belongs to the end of the first and not the start of the second, and
        // the 1e-9 keeps rounding from changing that. The last segment takes whatever remains.
        if (distance <= length + 1e-9 || i + 1 == sub.segments.size())
            return {i, parameterAt(sub, i, std::min(distance, length))};
        distance -= length;
    }
    return {sub.segments.size() - 1, 1};
}

/// Splits segment `segment` at `t`; returns the index of the new node (the end of the first half).
void splitSegment(drawing::SubPath& sub, size_t segment, double t) {
    // s refers into the vector that insert() may move, so both halves are completed before the
    // vector is changed.
    drawing::Segment& s = sub.segments[segment];
    const Point from = sub.startOf(segment);
    // The new node gets the default type on a line and Smooth on a curve. The old end keeps its
    // type, which the second half takes over.
    drawing::Segment first, second;
    if (!s.curved) {
        first.end = from + (s.end - from) * t;
        second.end = s.end;
        second.endType = s.endType;
    } else {
        // De Casteljau's construction: interpolating at t again and again gives the control points
        // of two cubics that together trace the old one exactly. p012, middle and p123 lie on one
        // line, so the curve runs smoothly through the new node.
        const Point p01 = from + (s.control1 - from) * t, p12 = s.control1 + (s.control2 - s.control1) * t,
                    p23 = s.control2 + (s.end - s.control2) * t;
        const Point p012 = p01 + (p12 - p01) * t, p123 = p12 + (p23 - p12) * t;
        const Point middle = p012 + (p123 - p012) * t;
        first = {p01, p012, middle, true, NodeType::Smooth};
        second = {p123, p23, s.end, true, s.endType};
    }
    sub.segments[segment] = first;
    sub.segments.insert(sub.segments.begin() + static_cast<std::ptrdiff_t>(segment) + 1, second);
}

// Degrees counted from the positive x axis towards the positive y axis. atan2 gives -180..180, so
// (0,-1) comes out as -90 and becomes 270.
double angleOf(Point v) {
    double angle = toDegrees(std::atan2(v.y, v.x));
    if (angle < 0) angle += 360;
    // Rounding to nine decimals removes the noise of the arithmetic: 89.99999999999 is returned as
    // 90.
    return std::round(angle * 1e9) / 1e9;
}

/// Outlines are flattened this close for the tests of where a point lies.
constexpr double kFlatness = 1e-4;

// The list begins with the subpath's start and so is never empty, even without segments;
// PlacesOf() relies on that when it calls front().
std::vector<Point> flattenSub(const drawing::SubPath& sub) {
    std::vector<Point> points{sub.start};
    for (size_t i = 0; i < sub.segments.size(); ++i) {
        if (sub.segments[i].curved)
            drawing::flatten(cubicOf(sub, i), kFlatness, points);
        else
            points.push_back(sub.segments[i].end);
    }
    return points;
}

// Zero for parallel vectors, positive when b is turned from a in the direction from x to y. The
// sign doesn't tell whether parallel vectors point the same way; that takes a dot product.
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

}  // namespace

// --- Handles on parts: each reads the path, finds its part and writes the path back -----------------------

namespace {

// The result is a copy in API coordinates. Editing it changes nothing until it is given to the
// slot's write().
Path readCurve(const std::shared_ptr<CurveSlot>& slot) {
    if (!slot) throw HostError("曲线不存在");
    return slot->read();
}

/// For counts and flags: the kept path, neither copied nor mapped.
const Path& storedCurve(const std::shared_ptr<CurveSlot>& slot) {
    if (!slot) throw HostError("曲线不存在");
    return slot->stored();
}

// Callers count from 1 and the vector from 0. The reference points into path, which must outlive
// it.
drawing::SubPath& subPathOf(Path& path, int index) {
    if (index < 1 || index > static_cast<int>(path.subPaths.size())) throw HostError("子路径序号超出范围");
    return path.subPaths[static_cast<size_t>(index - 1)];
}

const drawing::SubPath& subPathOf(const Path& path, int index) {
    // The cast is there to share the range check; nothing is changed, and the result leaves as
    // const again.
    return subPathOf(const_cast<Path&>(path), index);
}

int nodeCount(const drawing::SubPath& sub) { return static_cast<int>(sub.nodeCount()); }

void checkNode(const drawing::SubPath& sub, int node) {
    if (node < 1 || node > nodeCount(sub)) throw HostError("节点序号超出范围");
}

// Node 1 is the start and node n the end of segments[n - 2], so node 3 ends the second segment.
// The number isn't tested here: call checkNode() first. In a closed subpath the last segment ends
// at node 1, which has no second number.
Point nodePosition(const drawing::SubPath& sub, int node) {
    return node == 1 ? sub.start : sub.segments[static_cast<size_t>(node - 2)].end;
}

void checkSegment(const drawing::SubPath& sub, int segment) {
    if (segment < 1 || segment > static_cast<int>(sub.segments.size())) throw HostError("线段序号超出范围");
}

// The curve's nodes in order, as (subpath, node).
std::vector<std::pair<int, int>> allNodes(const Path& path) {
    // Subpaths of 4 and 3 nodes give (1,1) to (1,4), then (2,1) to (2,3). The place in this list
    // is the node's number across the whole curve.
    std::vector<std::pair<int, int>> nodes;
    for (size_t s = 0; s < path.subPaths.size(); ++s)
        for (int n = 1; n <= nodeCount(path.subPaths[s]); ++n) nodes.emplace_back(static_cast<int>(s) + 1, n);
    return nodes;
}

std::vector<std::pair<int, int>> allSegments(const Path& path) {
    std::vector<std::pair<int, int>> segments;
    for (size_t s = 0; s < path.subPaths.size(); ++s)
        for (size_t n = 1; n <= path.subPaths[s].segments.size(); ++n)
            segments.emplace_back(static_cast<int>(s) + 1, static_cast<int>(n));
    return segments;
}

}  // namespace

namespace {

HostNode nodeHandle(const std::shared_ptr<CurveSlot>& slot, int subPath, int node) {
    return Access::curvePart<HostNode>(slot, subPath, node);
}

}  // namespace

// Returns the number held in the handle, but throws if the path no longer has such a node.
int HostNode::Index() const {
    Path path = readCurve(curve_);
    checkNode(subPathOf(path, subPath_), part_);
    return part_;
}

double HostNode::PositionX() const { return GetPosition().x; }
double HostNode::PositionY() const { return GetPosition().y; }

Point HostNode::GetPosition() const {
    Path path = readCurve(curve_);
    const drawing::SubPath& sub = subPathOf(path, subPath_);
    checkNode(sub, part_);
    return nodePosition(sub, part_);
}

NodeType HostNode::Type() const {
    Path path = readCurve(curve_);
    const drawing::SubPath& sub = subPathOf(path, subPath_);
    checkNode(sub, part_);
    // A node's type is stored on the segment that ends at it. For node 1 that is the last segment
    // of a closed subpath; in an open one no segment ends there and it counts as Cusp.
    if (part_ == 1) return sub.closed && !sub.segments.empty() ? sub.segments.back().endType : NodeType::Cusp;
    return sub.segments[static_cast<size_t>(part_ - 2)].endType;
}

void HostNode::SetType(NodeType type) {
    Path path = readCurve(curve_);
    drawing::SubPath& sub = subPathOf(path, subPath_);
    checkNode(sub, part_);
    if (part_ == 1) {
        // In an open subpath there is no place to store a type for the first node, so nothing
        // changes and Type() goes on giving Cusp.
        if (sub.closed && !sub.segments.empty()) sub.segments.back().endType = type;
    } else {
        sub.segments[static_cast<size_t>(part_ - 2)].endType = type;
    }
    curve_->write(path);
}

// Moves the node and the control points attached to it by the same amount, so the curve keeps its
// directions at the node. The control points at the far ends of the two segments stay put, and
// lines have none to move.
void HostNode::Move(double dx, double dy) {
    requireFinite({dx, dy});
    Path path = readCurve(curve_);
    drawing::SubPath& sub = subPathOf(path, subPath_);
    checkNode(sub, part_);
    const Point by{dx, dy};
    const auto moveEnd = [&](size_t segment) {
        sub.segments[segment].end = sub.segments[segment].end + by;
        if (sub.segments[segment].curved)
            sub.segments[segment].control2 = sub.segments[segment].control2 + by;
    };
    const auto moveStart = [&](size_t segment) {
        if (sub.segments[segment].curved)
            sub.segments[segment].control1 = sub.segments[segment].control1 + by;
    };
    if (part_ == 1) {
        sub.start = sub.start + by;
        if (!sub.segments.empty()) moveStart(0);
        // A closed subpath holds its first node twice, as the start and as the end of the last
        // segment. Moving one alone would tear the loop open.
        if (sub.closed && !sub.segments.empty()) moveEnd(sub.segments.size() - 1);
    } else {
        const size_t ending = static_cast<size_t>(part_ - 2);
        moveEnd(ending);
        // The last node of an open subpath has no segment after it. In a closed one, the closing
        // segment follows the last node.
        if (ending + 1 < sub.segments.size()) moveStart(ending + 1);
    }
    curve_->write(path);
}

// Goes through Move(), so the attached control points follow. Numbers that aren't finite make the
// difference not finite either, and Move() refuses that.
void HostNode::PlaceAt(double x, double y) {
    const Point now = GetPosition();
    Move(x - now.x, y - now.y);
}

namespace {

/// Segments `first` and `first + 1` become one; returns how far the new one strays from the pair.
double joinSegments(drawing::SubPath& sub, size_t first) {
    // Both references point into the vector, so merged is completed before erase() shifts what
    // they refer to.
    const drawing::Segment& before = sub.segments[first];
    const drawing::Segment& after = sub.segments[first + 1];
    drawing::Segment merged{.end = after.end, .endType = after.endType};
    double deviation = 0;
    if (!before.curved && !after.curved) {
        // Two lines stay a line: the corner is cut off, unless it lay on the line already.
        const Point from = sub.startOf(first), ab = after.end - from, ap = before.end - from;
        const double squared = ab.x * ab.x + ab.y * ab.y;
        // The deviation is how far the removed corner lies from the new line. For (0,0), (5,3),
        // (10,0): squared is 100, t is 50 / 100 = 0.5, nearest is (5,0) and the deviation 3. When
        // the outer points coincide, t is 0 and the distance to that point counts.
        const double t = squared > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / squared, 0.0, 1.0) : 0;
        const Point nearest = from + ab * t;
        deviation = std::hypot(before.end.x - nearest.x, before.end.y - nearest.y);
        if (deviation < 1e-9) deviation = 0;
    } else {
        const drawing::JoinedCubic joined = drawing::joinCubics(cubicOf(sub, first), cubicOf(sub, first + 1));
        merged.control1 = joined.curve.p1;
        merged.control2 = joined.curve.p2;
        merged.curved = true;
        deviation = joined.deviation;
    }
    sub.segments.erase(sub.segments.begin() + static_cast<std::ptrdiff_t>(first) + 1);
    sub.segments[first] = merged;
    return deviation;
}

/// How far a dropped end segment reached from the point where the subpath now ends.
double reachOf(const drawing::SubPath& sub, size_t segment, Point newEnd) {
    double reach = 0;
    // Takes 33 evenly spaced parameters, both ends included. For a curve the result can fall
    // slightly short of the true greatest distance.
    for (int i = 0; i <= 32; ++i) {
        const Point p = pointOn(sub, segment, i / 32.0);
        reach = std::max(reach, std::hypot(p.x - newEnd.x, p.y - newEnd.y));
    }
    return reach;
}

}  // namespace

// Returns how far the outline departs from what it was, in API units. A node between two segments
// has them merged into one; an end node of an open subpath goes together with its segment.
double HostNode::Delete() {
    Path path = readCurve(curve_);
    drawing::SubPath& sub = subPathOf(path, subPath_);
    checkNode(sub, part_);
    // At least one node must remain in an open subpath and two in a closed one. This also ensures
    // the segments that the branches below take for granted.
    if (nodeCount(sub) <= 1 || (sub.closed && nodeCount(sub) <= 2))
        throw HostError("不能删除子路径的最后一个节点");
    double deviation = 0;
    const size_t count = sub.segments.size();
    if (part_ == 1 && sub.closed) {
        // Turn the loop so that the next node is the start and this one lies between the last two segments.
        std::rotate(sub.segments.begin(), sub.segments.begin() + 1, sub.segments.end());
        // With nodes A, B, C, the segments AB, BC, CA have become BC, CA, AB. The start moves to
        // B, the end of AB, and joining the last two segments gives CB, which drops A.
        sub.start = sub.segments.back().end;
        deviation = joinSegments(sub, count - 2);
    } else if (part_ == 1) {
        // Measured while the old start and the segment are still in place, as the next two lines
        // remove both.
        deviation = reachOf(sub, 0, sub.segments.front().end);
        sub.start = sub.segments.front().end;
        sub.segments.erase(sub.segments.begin());
    } else if (static_cast<size_t>(part_ - 1) == count) {
        // An open subpath has one node more than segments, so this is its last node. In a closed
        // one the highest node number equals the segment count, so that node goes to the join
        // below instead.
        deviation = reachOf(sub, count - 1, sub.startOf(count - 1));
        sub.segments.pop_back();
    } else {
        deviation = joinSegments(sub, static_cast<size_t>(part_ - 2));
    }
    curve_->write(path);
    return deviation;
}

HostSubPath HostNode::SubPath() const {
    Path path = readCurve(curve_);
    subPathOf(path, subPath_);
    HostSubPath result = Access::curve(curve_).SubPaths().Item(subPath_);
    return result;
}

HostSegment HostNode::Segment() const {
    Path path = readCurve(curve_);
    const drawing::SubPath& sub = subPathOf(path, subPath_);
    checkNode(sub, part_);
    // Gives the segment that arrives at the node: segment 2 for node 3, and the last one for node
    // 1 of a closed subpath. Nothing arrives at node 1 of an open subpath, so the segment leaving
    // it is taken.
    const int segment = part_ == 1 ? (sub.closed ? static_cast<int>(sub.segments.size()) : 1) : part_ - 1;
    return SubPath().Segments().Item(segment);
}

void HostNode::Select() {
    if (!curve_) throw HostError("曲线不存在");
    auto& selected = curve_->selection();
    const std::pair<int, int> me{subPath_, part_};
    // A node that is selected already isn't added again and keeps its place in the order.
    if (std::find(selected.begin(), selected.end(), me) == selected.end()) selected.push_back(me);
}

int HostNodeRange::Count() const { return static_cast<int>(nodes_.size()); }

HostNode HostNodeRange::Item(int index) const {
    if (index < 1 || index > Count()) throw HostError("序号超出范围");
    return nodes_[static_cast<size_t>(index - 1)];
}

void HostNodeRange::Add(const HostNode& node) { nodes_.push_back(node); }

void HostNodeRange::SetType(NodeType type) {
    for (const HostNode& node : nodes_) {
        // SetType() works through the slot, so calling it on a copy of the handle changes the same
        // curve. Each node is a separate read and write of the path.
        HostNode copy = node;
        copy.SetType(type);
    }
}

void HostNodeRange::CreateSelection() const {
    // These become the selected nodes: those selected before on their curves are let go.
    for (const HostNode& node : nodes_)
        if (const auto& curve = Access::slot(node)) curve->selection().clear();
    // This loop has to follow the clearing of all the curves. Clearing and selecting in one pass
    // would drop nodes chosen earlier on the same curve.
    for (const HostNode& node : nodes_) {
        HostNode copy = node;
        copy.Select();
    }
}

namespace {

struct Parts {
    // Subpath 0 stands for the whole curve, here as in the node and segment collections.
    static std::vector<HostNode> nodes(const std::shared_ptr<CurveSlot>& slot, int subPath) {
        const Path path = readCurve(slot);
        std::vector<HostNode> result;
        for (const auto& [s, n] : allNodes(path))
            if (subPath == 0 || s == subPath) result.push_back(nodeHandle(slot, s, n));
        return result;
    }
};

}  // namespace

int HostNodes::Count() const {
    // Counted, not made into handles.
    const Path& path = storedCurve(curve_);
    // A subpath number that no longer fits gives 0 here, while Item() throws for it.
    if (subPath_ != 0)
        return subPath_ >= 1 && subPath_ <= static_cast<int>(path.subPaths.size())
                   ? nodeCount(path.subPaths[static_cast<size_t>(subPath_ - 1)])
                   : 0;
    int count = 0;
    for (const drawing::SubPath& sub : path.subPaths) count += nodeCount(sub);
    return count;
}

HostNode HostNodes::Item(int index) const {
    // The index runs over what the collection covers. On a whole curve with subpaths of 4 and 3
    // nodes, 5 is node 1 of the second subpath.
    const auto nodes = Parts::nodes(curve_, subPath_);
    if (index < 1 || index > static_cast<int>(nodes.size())) throw HostError("节点序号超出范围");
    return nodes[static_cast<size_t>(index - 1)];
}

HostNode HostNodes::First() const { return Item(1); }
// With no nodes this asks for Item(0), which throws.
HostNode HostNodes::Last() const { return Item(Count()); }

HostNodeRange HostNodes::All() const {
    HostNodeRange range;
    for (const HostNode& node : Parts::nodes(curve_, subPath_)) range.Add(node);
    return range;
}

// --- Segments --------------------------------------------------------------------------------------------

namespace {

// Checks both numbers and returns a reference into path. Callers that go on using it keep the path
// in a local, since a temporary would take the subpath with it.
const drawing::SubPath& segmentSub(const Path& path, int subPath, int segment) {
    const drawing::SubPath& sub = subPathOf(const_cast<Path&>(path), subPath);
    checkSegment(sub, segment);
    return sub;
}

double measureToT(const drawing::SubPath& sub, size_t segment, double position, CurveMeasure measure) {
    switch (measure) {
    case CurveMeasure::Parameter: return std::clamp(position, 0.0, 1.0);
    // A fraction is a share of the length. On a curve 0.5 is therefore the middle by distance,
    // which need not be t = 0.5.
    case CurveMeasure::Fraction: return parameterAt(sub, segment, position * segmentLength(sub, segment));
    case CurveMeasure::Length: return parameterAt(sub, segment, position);
    }
    return 0;
}

}  // namespace

int HostSegment::Index() const {
    segmentSub(readCurve(curve_), subPath_, part_);
    return part_;
}

SegmentType HostSegment::Type() const {
    const Path path = readCurve(curve_);
    return segmentSub(path, subPath_, part_).segments[static_cast<size_t>(part_ - 1)].curved
               ? SegmentType::Curve
               : SegmentType::Line;
}

void HostSegment::SetType(SegmentType type) {
    Path path = readCurve(curve_);
    drawing::SubPath& sub = subPathOf(path, subPath_);
    checkSegment(sub, part_);
    drawing::Segment& s = sub.segments[static_cast<size_t>(part_ - 1)];
    const Point from = sub.startOf(static_cast<size_t>(part_ - 1));
    if (type == SegmentType::Curve && !s.curved) {
        // Control points at one third and two thirds keep the line exactly as it was: from (0,0)
        // to (9,0) they are (3,0) and (6,0).
        s.control1 = from + (s.end - from) * (1.0 / 3);
        s.control2 = from + (s.end - from) * (2.0 / 3);
        s.curved = true;
    } else if (type == SegmentType::Line && s.curved) {
        // The bend is lost for good: changing back to Curve later starts from the straight line.
        s.control1 = s.control2 = {};
        s.curved = false;
    }
    curve_->write(path);
}

double HostSegment::Length() const {
    const Path path = readCurve(curve_);
    return segmentLength(segmentSub(path, subPath_, part_), static_cast<size_t>(part_ - 1));
}

HostNode HostSegment::StartNode() const {
    const Path path = readCurve(curve_);
    segmentSub(path, subPath_, part_);
    // Segment k starts at node k, in open and closed subpaths alike.
    return nodeHandle(curve_, subPath_, part_);
}

HostNode HostSegment::EndNode() const {
    const Path path = readCurve(curve_);
    const drawing::SubPath& sub = segmentSub(path, subPath_, part_);
    // Segment k ends at node k + 1, except the last one of a closed subpath, which returns to node
    // 1. With 4 segments and 4 nodes, segment 4 would give 5 and gets 1.
    const int end = part_ + 1 > nodeCount(sub) ? 1 : part_ + 1;
    return nodeHandle(curve_, subPath_, end);
}

Point HostSegment::GetPointPosition(double position, CurveMeasure measure) const {
    const Path path = readCurve(curve_);
    const drawing::SubPath& sub = segmentSub(path, subPath_, part_);
    const size_t s = static_cast<size_t>(part_ - 1);
    return pointOn(sub, s, measureToT(sub, s, position, measure));
}

double HostSegment::TangentAngleAt(double position, CurveMeasure measure) const {
    const Path path = readCurve(curve_);
    const drawing::SubPath& sub = segmentSub(path, subPath_, part_);
    const size_t s = static_cast<size_t>(part_ - 1);
    return angleOf(tangentOn(sub, s, measureToT(sub, s, position, measure)));
}

double HostSegment::PerpendicularAngleAt(double position, CurveMeasure measure) const {
    double angle = TangentAngleAt(position, measure) + 90;
    // Keeps the result below a full turn: a tangent of 300 gives 390, returned as 30.
    return angle >= 360 ? angle - 360 : angle;
}

// Returns the places where the segment runs in the direction of angle, in order along it and in
// the given measure; the list is empty when there are none. Running in exactly the opposite
// direction doesn't count.
std::vector<double> HostSegment::FindTangentsAtAngle(double angle, CurveMeasure measure) const {
    const Path path = readCurve(curve_);
    const drawing::SubPath& sub = segmentSub(path, subPath_, part_);
    const size_t s = static_cast<size_t>(part_ - 1);
    const drawing::Segment& seg = sub.segments[s];
    const Point from = sub.startOf(s);
    const Point d = Matrix::rotation(angle).mapVector({1, 0});
    std::vector<double> found;
    if (!seg.curved) {
        const Point v = seg.end - from;
        // A line has one direction throughout, so it answers with its start or not at all. The
        // cross product is held against the line's length to make the test independent of its
        // size, and the dot product must be positive. A line of no length finds nothing.
        if (std::abs(cross(v, d)) < 1e-9 * std::hypot(v.x, v.y) && v.x * d.x + v.y * d.y > 0)
            found.push_back(0);
    } else {
        // The tangent's cross product with d is a quadratic in t.
        const Point a = seg.control1 - from, b = seg.control2 - seg.control1, c = seg.end - seg.control2;
        // For (0,0), (0,1), (1,1), (1,0) and angle 0: ka = -1, kb = 0, kc = 1, so qa = 0, qb = 2,
        // qc = -1. The equation is linear and gives t = 0.5, the top of the arch.
        const double ka = cross(a, d), kb = cross(b, d), kc = cross(c, d);
        const double qa = ka - 2 * kb + kc, qb = 2 * (kb - ka), qc = ka;
        std::vector<double> roots;
        // Without a quadratic term the formula below would divide by zero, so the linear equation
        // is solved. If qb vanishes as well, no single t stands out and none is reported.
        if (std::abs(qa) < 1e-12) {
            if (std::abs(qb) > 1e-12) roots.push_back(-qc / qb);
        } else {
            const double disc = qb * qb - 4 * qa * qc;
            if (disc >= 0) {
                roots.push_back((-qb - std::sqrt(disc)) / (2 * qa));
                roots.push_back((-qb + std::sqrt(disc)) / (2 * qa));
            }
        }
        std::sort(roots.begin(), roots.end());
        for (double t : roots) {
            // Roots just outside the segment through rounding are kept and then clamped onto its
            // end.
            if (t < -1e-9 || t > 1 + 1e-9) continue;
            t = std::clamp(t, 0.0, 1.0);
            const Point tangent = cubicOf(sub, s).derivative(t);
            // The cross product is zero for the opposite direction too, so the dot product
            // decides. This also drops places where the derivative vanishes and there is no
            // direction.
            if (tangent.x * d.x + tangent.y * d.y <= 0) continue;
            // A double root appears twice. The roots are sorted, so a comparison with the last one
            // kept is enough.
            if (!found.empty() && std::abs(found.back() - t) < 1e-9) continue;
            found.push_back(t);
        }
    }
    // The search works in t throughout, and the results are converted at the end. A segment of no
    // length gives 0 for each fraction.
    if (measure != CurveMeasure::Parameter) {
        const double whole = segmentLength(sub, s);
        for (double& t : found)
            t = measure == CurveMeasure::Length ? segmentLength(sub, s, t)
                                                : (whole > 0 ? segmentLength(sub, s, t) / whole : 0);
    }
    return found;
}

HostNode HostSegment::AddNodeAt(double position, CurveMeasure measure) {
    Path path = readCurve(curve_);
    drawing::SubPath& sub = subPathOf(path, subPath_);
    checkSegment(sub, part_);
    const size_t s = static_cast<size_t>(part_ - 1);
    const double t = measureToT(sub, s, position, measure);
    // At either end the existing node is returned and the path isn't written, whereas
    // HostSubPath::AddNodeAt() puts in a new node even there.
    if (t <= 1e-9) return StartNode();
    if (t >= 1 - 1e-9) return EndNode();
    splitSegment(sub, s, t);
    curve_->write(path);
    // Splitting segment k puts the new node straight after node k, so its number is k + 1. Later
    // nodes and segments of this subpath move up by one, and handles that hold their numbers now
    // mean their predecessors.
    return nodeHandle(curve_, subPath_, part_ + 1);
}

int HostSegmentRange::Count() const { return static_cast<int>(segments_.size()); }

HostSegment HostSegmentRange::Item(int index) const {
    if (index < 1 || index > Count()) throw HostError("序号超出范围");
    return segments_[static_cast<size_t>(index - 1)];
}

void HostSegmentRange::Add(const HostSegment& segment) { segments_.push_back(segment); }

void HostSegmentRange::SetType(SegmentType type) {
    for (const HostSegment& segment : segments_) {
        HostSegment copy = segment;
        copy.SetType(type);
    }
}

int HostSegments::Count() const {
    const Path& path = storedCurve(curve_);
    // Throws for a subpath number that no longer fits, where HostNodes::Count() gives 0.
    if (subPath_ != 0) return static_cast<int>(subPathOf(path, subPath_).segments.size());
    size_t count = 0;
    for (const drawing::SubPath& sub : path.subPaths) count += sub.segments.size();
    return static_cast<int>(count);
}

HostSegment HostSegments::Item(int index) const {
    const Path path = readCurve(curve_);
    if (subPath_ != 0) {
        checkSegment(subPathOf(const_cast<Path&>(path), subPath_), index);
        return Access::curvePart<HostSegment>(curve_, subPath_, index);
    }
    const auto all = allSegments(path);
    if (index < 1 || index > static_cast<int>(all.size())) throw HostError("线段序号超出范围");
    // The index counts across the whole curve: with subpaths of 4 and 3 segments, 6 is segment 2
    // of the second subpath.
    const auto& [subPath, segment] = all[static_cast<size_t>(index - 1)];
    return Access::curvePart<HostSegment>(curve_, subPath, segment);
}

HostSegment HostSegments::First() const { return Item(1); }
HostSegment HostSegments::Last() const { return Item(Count()); }

HostSegmentRange HostSegments::All() const {
    HostSegmentRange range;
    for (int i = 1, count = Count(); i <= count; ++i) range.Add(Item(i));
    return range;
}

// --- Subpaths --------------------------------------------------------------------------------------------

int HostSubPath::Index() const {
    Path path = readCurve(curve_);
    subPathOf(path, subPath_);
    return subPath_;
}

bool HostSubPath::Closed() const { return subPathOf(storedCurve(curve_), subPath_).closed; }

void HostSubPath::SetClosed(bool value) {
    Path path = readCurve(curve_);
    drawing::SubPath& sub = subPathOf(path, subPath_);
    // Asking for the present state writes nothing, so a document shape sees no Change.
    if (sub.closed == value) return;
    if (value) {
        if (sub.segments.empty()) throw HostError("子路径太短，不能闭合");
        sub.close();
        sub.closed = true;
    } else {
        // The segments stay. The end of the last one, which was the first node until now, becomes
        // a node of its own at the same spot.
        sub.closed = false;
    }
    curve_->write(path);
}

double HostSubPath::Length() const {
    Path path = readCurve(curve_);
    return subPathLength(subPathOf(path, subPath_));
}

HostNodes HostSubPath::Nodes() const {
    // Called for its range check alone. The handle keeps the number, and its own methods check
    // again later.
    subPathOf(storedCurve(curve_), subPath_);
    return Access::curvePart<HostNodes>(curve_, subPath_);
}

HostSegments HostSubPath::Segments() const {
    subPathOf(storedCurve(curve_), subPath_);
    return Access::curvePart<HostSegments>(curve_, subPath_);
}

HostNode HostSubPath::StartNode() const { return Nodes().First(); }
HostNode HostSubPath::EndNode() const { return Nodes().Last(); }

HostSegment HostSubPath::AppendLineSegment(double x, double y, bool atStart) {
    requireFinite({x, y});
    Path path = readCurve(curve_);
    drawing::SubPath& sub = subPathOf(path, subPath_);
    if (sub.closed) throw HostError("闭合的子路径不能延长");
    if (atStart) {
        // Segments are stored from start to end, so one put in front runs from the new point to
        // the old start. From start (0,0), adding (-5,0) gives the start (-5,0) and a first
        // segment ending at (0,0). The old start must be read before the next line overwrites it.
        // The other node and segment numbers go up by one.
        sub.segments.insert(sub.segments.begin(), drawing::Segment{.end = sub.start});
        sub.start = {x, y};
    } else {
        sub.lineTo({x, y});
    }
    curve_->write(path);
    return Segments().Item(atStart ? 1 : static_cast<int>(sub.segments.size()));
}

HostSegment HostSubPath::AppendCurveSegment(double x, double y, double c1x, double c1y, double c2x,
                                            double c2y, bool atStart) {
    requireFinite({x, y, c1x, c1y, c2x, c2y});
    Path path = readCurve(curve_);
    drawing::SubPath& sub = subPathOf(path, subPath_);
    if (sub.closed) throw HostError("闭合的子路径不能延长");
    if (atStart) {
        // The first control point belongs to the existing end of the subpath and the second to the
        // new point. This segment is stored from the new point towards the old start, so the two
        // change places.
        sub.segments.insert(sub.segments.begin(), drawing::Segment{{c2x, c2y}, {c1x, c1y}, sub.start, true});
        sub.start = {x, y};
    } else {
        sub.curveTo({c1x, c1y}, {c2x, c2y}, {x, y});
    }
    curve_->write(path);
    return Segments().Item(atStart ? 1 : static_cast<int>(sub.segments.size()));
}

HostNode HostSubPath::AddNodeAt(double position, CurveMeasure measure) {
    if (!std::isfinite(position)) throw HostError("位置不是数字");
    Path path = readCurve(curve_);
    drawing::SubPath& sub = subPathOf(path, subPath_);
    if (sub.segments.empty()) throw HostError("子路径没有线段");
    // Outside the path counts as its nearer end; at an end or at a node a new node still goes in there.
    const double whole = measure == CurveMeasure::Length ? subPathLength(sub) : 1;
    // The length is capped at the whole length, and the other two measures at 1. NaN and infinity
    // were refused above, before clamp() sees them.
    const Place place = placeAt(sub, std::clamp(position, 0.0, whole), measure);
    // No shortcut for t = 0 or t = 1: such a split leaves a segment without length beside the new
    // node.
    splitSegment(sub, place.segment, std::clamp(place.t, 0.0, 1.0));
    curve_->write(path);
    // Splitting the segment with index i puts the new node between nodes i + 1 and i + 2, so it
    // takes the number i + 2.
    return nodeHandle(curve_, subPath_, static_cast<int>(place.segment) + 2);
}

Point HostSubPath::GetPointPosition(double position, CurveMeasure measure) const {
    Path path = readCurve(curve_);
    const drawing::SubPath& sub = subPathOf(path, subPath_);
    const Place place = placeAt(sub, position, measure);
    return pointOn(sub, place.segment, place.t);
}

double HostSubPath::TangentAngleAt(double position, CurveMeasure measure) const {
    Path path = readCurve(curve_);
    const drawing::SubPath& sub = subPathOf(path, subPath_);
    const Place place = placeAt(sub, position, measure);
    return angleOf(tangentOn(sub, place.segment, place.t));
}

double HostSubPath::PerpendicularAngleAt(double position, CurveMeasure measure) const {
    double angle = TangentAngleAt(position, measure) + 90;
    return angle >= 360 ? angle - 360 : angle;
}

namespace {

/// The distance from the start of each segment, and the whole length last.
std::vector<double> segmentStarts(const drawing::SubPath& sub) {
    // Segments of 10 and 20 give {0, 10, 30}: one entry more than there are segments, so back() is
    // the whole length.
    std::vector<double> starts{0};
    for (size_t i = 0; i < sub.segments.size(); ++i) starts.push_back(starts.back() + segmentLength(sub, i));
    return starts;
}

/// A place on segment `segment` at `t`, in `measure` over the whole subpath.
double measured(const drawing::SubPath& sub, const std::vector<double>& starts, size_t segment, double t,
                CurveMeasure measure) {
    if (measure == CurveMeasure::Parameter)
        return (static_cast<double>(segment) + t) / static_cast<double>(sub.segments.size());
    // With starts {0, 10, 30}, the middle of a straight second segment is at 10 + 10 = 20, or 20 /
    // 30 as a fraction.
    double along = starts[segment] + segmentLength(sub, segment, t);
    // The start of a closed subpath is also its end: it is named once, as 0.
    if (sub.closed && along >= starts.back() - 1e-9) along = 0;
    if (measure == CurveMeasure::Length) return along;
    return starts.back() > 0 ? along / starts.back() : 0;
}

}  // namespace

// Tries each segment of this subpath against each of the other and returns the crossings in order
// along this one. Offset is the place on this subpath and OtherOffset the place on the other, both
// in the given measure.
HostCrossPoints HostSubPath::GetIntersections(const HostSubPath& other, CurveMeasure measure) const {
    Path mine = readCurve(curve_);
    Path theirs = readCurve(other.curve_);
    const drawing::SubPath& a = subPathOf(mine, subPath_);
    const drawing::SubPath& b = subPathOf(theirs, other.subPath_);
    const std::vector<double> startsA = segmentStarts(a), startsB = segmentStarts(b);
    // Compared by content, since the two sides were read into separate copies and their addresses
    // differ even for one subpath. When a subpath is crossed with itself, a pair of segments is
    // tried both ways round, so a crossing can appear twice with its offsets exchanged.
    const bool same = a == b;
    std::vector<Box> boxesB;
    for (size_t j = 0; j < b.segments.size(); ++j) {
        // A Bézier curve stays within the hull of its control points, so the box around those four
        // holds the whole segment. It may be larger than needed, which costs an extra test but
        // loses no crossing.
        const drawing::Cubic c = cubicOf(b, j);
        boxesB.push_back(Box::between(
            {std::min({c.p0.x, c.p1.x, c.p2.x, c.p3.x}), std::min({c.p0.y, c.p1.y, c.p2.y, c.p3.y})},
            {std::max({c.p0.x, c.p1.x, c.p2.x, c.p3.x}), std::max({c.p0.y, c.p1.y, c.p2.y, c.p3.y})}));
    }
    HostCrossPoints result;
    auto& points = Access::points(result);
    for (size_t i = 0; i < a.segments.size(); ++i) {
        const drawing::Cubic ca = cubicOf(a, i);
        const Box boxA = Box::between(
            {std::min({ca.p0.x, ca.p1.x, ca.p2.x, ca.p3.x}), std::min({ca.p0.y, ca.p1.y, ca.p2.y, ca.p3.y})},
            {std::max({ca.p0.x, ca.p1.x, ca.p2.x, ca.p3.x}), std::max({ca.p0.y, ca.p1.y, ca.p2.y, ca.p3.y})});
        for (size_t j = 0; j < b.segments.size(); ++j) {
            // Asked of itself, a segment would lie on itself everywhere: it is not asked.
            if (same && i == j) continue;
            // A cheap test that spares most of the work of crossings(). The box is grown a little
            // so that rounding doesn't separate boxes that just touch.
            if (!boxA.grown(1e-9).touches(boxesB[j])) continue;
            for (const drawing::CubicCrossing& crossing : drawing::crossings(ca, cubicOf(b, j))) {
                const HostCrossPoint found{crossing.at.x, crossing.at.y,
                                           measured(a, startsA, i, crossing.t, measure),
                                           measured(b, startsB, j, crossing.u, measure)};
                // A crossing at a node is found on the segments either side of it.
                const bool repeated = std::any_of(points.begin(), points.end(), [&](const HostCrossPoint& c) {
                    // The offsets have to agree as well as the point: a subpath may pass one spot
                    // twice, and those are different crossings.
                    return std::hypot(c.PositionX - found.PositionX, c.PositionY - found.PositionY) < 1e-7 &&
                           std::abs(c.Offset - found.Offset) < 1e-7 &&
                           std::abs(c.OtherOffset - found.OtherOffset) < 1e-7;
                });
                if (!repeated) points.push_back(found);
            }
        }
    }
    std::sort(points.begin(), points.end(),
              [](const HostCrossPoint& x, const HostCrossPoint& y) { return x.Offset < y.Offset; });
    return result;
}

std::vector<HostCurvePoint> HostSubPath::PointsAt(const std::vector<double>& distances) const {
    Path path = readCurve(curve_);
    const drawing::SubPath& sub = subPathOf(path, subPath_);
    if (sub.segments.empty()) throw HostError("子路径没有线段");
    std::vector<double> ends;  // The distance of each segment's end from the start.
    double total = 0;
    // The lengths are added up once and serve all the distances asked for, where separate calls to
    // GetPointPosition() would measure the subpath anew each time.
    for (size_t i = 0; i < sub.segments.size(); ++i) ends.push_back(total += segmentLength(sub, i));
    std::vector<HostCurvePoint> points;
    points.reserve(distances.size());
    for (const double wanted : distances) {
        if (!std::isfinite(wanted)) throw HostError("位置不是数字");
        const double distance = std::clamp(wanted, 0.0, total);
        // Finds the first segment whose end reaches the distance. With ends {10, 30}, a distance
        // of 15 gives segment 1 and leaves 5 along it; 10 gives the end of segment 0.
        const size_t segment =
            std::min(static_cast<size_t>(std::lower_bound(ends.begin(), ends.end(), distance) - ends.begin()),
                     sub.segments.size() - 1);
        const double before = segment == 0 ? 0 : ends[segment - 1];
        const double t = parameterAt(sub, segment, distance - before);
        double normal = angleOf(tangentOn(sub, segment, t)) + 90;
        if (normal >= 360) normal -= 360;
        points.push_back({pointOn(sub, segment, t), normal});
    }
    return points;
}

std::vector<double> HostSubPath::NodeOffsets() const {
    Path path = readCurve(curve_);
    const drawing::SubPath& sub = subPathOf(path, subPath_);
    std::vector<double> offsets{0};
    double total = 0;
    // A closed subpath's last segment ends at its start, which is no node of its own.
    const size_t ends = sub.closed && !sub.segments.empty() ? sub.segments.size() - 1 : sub.segments.size();
    // A closed square with sides of 10 gives 0, 10, 20, 30; its full length of 40 isn't listed.
    for (size_t i = 0; i < ends; ++i) offsets.push_back(total += segmentLength(sub, i));
    return offsets;
}

// Keeps the nodes where they are and replaces each segment by the cubic of a Catmull-Rom spline,
// in which the tangent at a node runs parallel to the line between its neighbours. Existing
// control points are discarded.
void HostSubPath::Smooth() {
    Path path = readCurve(curve_);
    drawing::SubPath& sub = subPathOf(path, subPath_);
    const size_t count = sub.segments.size();
    if (count == 0) return;
    // The nodes in order; a closed subpath's last segment leads back to the first.
    std::vector<Point> nodes{sub.start};
    // An open subpath lists the ends of all its segments, count + 1 nodes with the start. A closed
    // one leaves out the last end, which is the start again.
    for (size_t i = 0; i + 1 < count || (!sub.closed && i < count); ++i) nodes.push_back(sub.segments[i].end);
    const size_t n = nodes.size();
    const auto node = [&](long long i) {
        // A closed subpath wraps round. C++ gives -1 % n as -1, so n is added before the second
        // remainder to reach n - 1. An open subpath repeats its end node instead, which stands in
        // for the missing neighbour.
        if (sub.closed)
            return nodes[static_cast<size_t>((i % static_cast<long long>(n) + static_cast<long long>(n)) %
                                             static_cast<long long>(n))];
        return nodes[static_cast<size_t>(std::clamp<long long>(i, 0, static_cast<long long>(n) - 1))];
    };
    for (size_t i = 0; i < count; ++i) {
        const auto k = static_cast<long long>(i);
        const Point from = node(k), to = node(k + 1);
        drawing::Segment& segment = sub.segments[i];
        // For open nodes (0,0), (6,0), (6,6) the first segment takes node(-1) as (0,0), so
        // control1 is (6,0) / 6 = (1,0), and control2 is (6,0) - (6,6) / 6 = (5,-1).
        segment.control1 = from + (to - node(k - 1)) * (1.0 / 6);
        segment.control2 = to - (node(k + 2) - from) * (1.0 / 6);
        segment.end = to;
        segment.curved = true;
        // The far end of an open subpath has no segment to run on into, so it is a Cusp.
        segment.endType = !sub.closed && i + 1 == count ? NodeType::Cusp : NodeType::Smooth;
    }
    curve_->write(path);
}

void HostSubPath::Delete() {
    Path path = readCurve(curve_);
    subPathOf(path, subPath_);
    // A curve must keep at least one subpath. Deleting one lowers the numbers of those after it,
    // so handles on them then mean the next subpath along.
    if (path.subPaths.size() == 1) throw HostError("不能删除曲线唯一的子路径");
    path.subPaths.erase(path.subPaths.begin() + subPath_ - 1);
    curve_->write(path);
}

Box HostSubPath::GetBoundingBox() const {
    Path path = readCurve(curve_);
    const drawing::SubPath& sub = subPathOf(path, subPath_);
    // The subpath is put in a path of its own to use bounds(). Where that yields nothing, a box of
    // no size at the start stands in.
    return Path{.subPaths = {sub}}.bounds().value_or(Box{sub.start.x, sub.start.y, 0, 0});
}

const HostCrossPoint& HostCrossPoints::Item(int index) const {
    if (index < 1 || index > Count()) throw HostError("序号超出范围");
    return points_[static_cast<size_t>(index - 1)];
}

int HostSubPaths::Count() const { return static_cast<int>(storedCurve(curve_).subPaths.size()); }

HostSubPath HostSubPaths::Item(int index) const {
    // Called for its range check alone; what it returns isn't needed.
    subPathOf(storedCurve(curve_), index);
    return Access::curvePart<HostSubPath>(curve_, index);
}

// --- Curve -----------------------------------------------------------------------------------------------

HostSubPaths HostCurve::SubPaths() const {
    storedCurve(slot_);
    return Access::curvePart<HostSubPaths>(slot_);
}

HostNodes HostCurve::Nodes() const {
    storedCurve(slot_);
    return Access::curvePart<HostNodes>(slot_);
}

HostSegments HostCurve::Segments() const {
    readCurve(slot_);
    return Access::curvePart<HostSegments>(slot_);
}

bool HostCurve::Closed() const {
    const Path path = readCurve(slot_);
    // all_of() is true for an empty list, so a curve without subpaths is ruled out first.
    return !path.subPaths.empty() && std::all_of(path.subPaths.begin(), path.subPaths.end(),
                                                 [](const drawing::SubPath& s) { return s.closed; });
}

void HostCurve::SetClosed(bool value) {
    Path path = readCurve(slot_);
    for (drawing::SubPath& sub : path.subPaths) {
        // Subpaths without segments are passed over, where HostSubPath::SetClosed() throws.
        // Closed() can therefore still be false after SetClosed(true).
        if (value && !sub.closed && !sub.segments.empty()) {
            sub.close();
            sub.closed = true;
        } else if (!value) {
            sub.closed = false;
        }
    }
    slot_->write(path);
}

double HostCurve::Length() const {
    const Path path = readCurve(slot_);
    double length = 0;
    for (const drawing::SubPath& sub : path.subPaths) length += subPathLength(sub);
    return length;
}

// A path without bounds gives a default Box.
Box HostCurve::GetBoundingBox() const { return readCurve(slot_).bounds().value_or(Box{}); }

HostSubPath HostCurve::CreateSubPath(double x, double y) {
    requireFinite({x, y});
    Path path = readCurve(slot_);
    path.moveTo({x, y});
    slot_->write(path);
    // The new subpath goes last, so the number of subpaths after moveTo() is its number. It is a
    // lone start point until a segment is appended.
    return SubPaths().Item(static_cast<int>(path.subPaths.size()));
}

HostSubPath HostCurve::CreateSubPathThrough(const std::vector<Point>& points, bool closed) {
    if (points.size() < 2) throw HostError("至少要两个点");
    // The points are tested before the path is read or changed, so one bad number leaves the curve
    // as it was.
    for (const Point& point : points) requireFinite({point.x, point.y});
    Path path = readCurve(slot_);
    drawing::SubPath sub;
    sub.start = points.front();
    sub.segments.reserve(points.size());
    for (size_t i = 1; i < points.size(); ++i) sub.lineTo(points[i]);
    if (closed) sub.close();
    path.subPaths.push_back(std::move(sub));
    slot_->write(path);
    return SubPaths().Item(static_cast<int>(path.subPaths.size()));
}

void HostCurve::CopyAssign(const HostCurve& other) {
    // The path is read in API coordinates and mapped by the target's own write(), so it keeps its
    // place even between shapes with different transformations. Reading first also allows
    // assigning a curve to itself.
    const Path path = readCurve(other.slot_);
    if (!slot_) throw HostError("曲线不存在");
    slot_->write(path);
}

PointPlace HostCurve::IsOnCurve(double x, double y, double tolerance) const {
    return PlacesOf({{x, y}}, tolerance).front();
}

// A point on the outline counts as inside, with no tolerance around it.
bool HostCurve::IsPointInside(double x, double y) const { return IsOnCurve(x, y, 0) != PointPlace::Outside; }

// Tests each point against the outlines first, so OnOutline takes precedence over Inside. Points
// that are left send a ray to the right and count where it crosses closed subpaths. Subpaths are
// flattened once for the whole list, which makes one call with many points much cheaper than many
// calls.
std::vector<PointPlace> HostCurve::PlacesOf(const std::vector<Point>& points, double tolerance) const {
    const Path path = readCurve(slot_);
    // Each subpath flattened once, with its bounds: most points lie far from most of them, so the
    // outline test and the count of crossings to the right pass them by.
    struct Outline {
        std::vector<Point> line;
        bool closed = false;
        double left = 0, bottom = 0, right = 0, top = 0;
    };
    std::vector<Outline> outlines;
    for (const drawing::SubPath& sub : path.subPaths) {
        Outline outline{flattenSub(sub), sub.closed};
        outline.left = outline.right = outline.line.front().x;
        outline.bottom = outline.top = outline.line.front().y;
        for (const Point& q : outline.line) {
            outline.left = std::min(outline.left, q.x), outline.right = std::max(outline.right, q.x);
            outline.bottom = std::min(outline.bottom, q.y), outline.top = std::max(outline.top, q.y);
        }
        outlines.push_back(std::move(outline));
    }
    // Squared distances are compared with this, which saves a square root for each piece.
    const double reach = tolerance * tolerance;
    const auto onOutline = [tolerance, reach](const Outline& outline, Point p) {
        if (p.x < outline.left - tolerance || p.x > outline.right + tolerance ||
            p.y < outline.bottom - tolerance || p.y > outline.top + tolerance)
            return false;
        const std::vector<Point>& line = outline.line;
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const Point a = line[i], b = line[i + 1], ab = b - a;
            const double length = ab.x * ab.x + ab.y * ab.y;
            // The nearest place on the piece, held within its ends. A piece without length is
            // treated as a point, which avoids dividing by zero.
            const double t =
                length > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length, 0.0, 1.0) : 0;
            const Point off = p - (a + ab * t);
            if (off.x * off.x + off.y * off.y <= reach) return true;
        }
        return false;
    };
    std::vector<PointPlace> places;
    places.reserve(points.size());
    for (const Point& p : points) {
        if (std::any_of(outlines.begin(), outlines.end(),
                        [&](const Outline& o) { return onOutline(o, p); })) {
            places.push_back(PointPlace::OnOutline);
            continue;
        }
        int winding = 0, crossings = 0;
        for (const Outline& outline : outlines) {
            // Open subpaths enclose nothing, though they do count in the outline test. An outline
            // wholly to the left of the point can't meet a ray going right.
            if (!outline.closed || p.y < outline.bottom || p.y > outline.top || outline.right <= p.x)
                continue;
            const std::vector<Point>& line = outline.line;
            for (size_t i = 0; i + 1 < line.size(); ++i) {
                const Point a = line[i], b = line[i + 1];
                // A corner exactly at the height of the ray counts as below it, so the two pieces
                // that meet there give one crossing when the outline passes through and none or
                // two when it turns back. Level pieces are skipped, so the division below never
                // meets b.y == a.y.
                if ((a.y <= p.y) == (b.y <= p.y)) continue;
                // For the point (5,5) in a square from (0,0) to (10,10), the right side meets the
                // ray at x = 10 and counts, while the left side at x = 0 doesn't. One crossing,
                // going up or down, makes winding 1 or -1: inside.
                if (a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x) > p.x) {
                    ++crossings;
                    winding += b.y > a.y ? 1 : -1;
                }
            }
        }
        // Inside two nested rings there are 2 crossings, so EvenOdd gives Outside. Otherwise the
        // direction matters: rings drawn the same way give a winding of 2 or -2, Inside, and
        // opposite ways give 0, a hole.
        const bool inside = path.fillRule == FillRule::EvenOdd ? crossings % 2 == 1 : winding != 0;
        places.push_back(inside ? PointPlace::Inside : PointPlace::Outside);
    }
    return places;
}

std::optional<HostNode> HostCurve::FindNodeAtPoint(double x, double y, double radius) const {
    const Path path = readCurve(slot_);
    std::optional<HostNode> best;
    // Starting from radius leaves out nodes farther away. A node exactly at the radius is
    // accepted, and of several equally near the last in order wins.
    double nearest = radius;
    for (const auto& [s, n] : allNodes(path)) {
        const Point at = nodePosition(path.subPaths[static_cast<size_t>(s - 1)], n);
        const double distance = std::hypot(at.x - x, at.y - y);
        if (distance <= nearest) {
            nearest = distance;
            best = nodeHandle(slot_, s, n);
        }
    }
    return best;
}

HostNodeRange HostCurve::Selection() const {
    readCurve(slot_);
    HostNodeRange range;
    const Path path = readCurve(slot_);
    for (const auto& [s, n] : slot_->selection()) {
        // The selection is kept as plain numbers, which can outlast the nodes they stood for.
        // Those that no longer fit are left out of the result but stay in the list.
        if (s < 1 || s > static_cast<int>(path.subPaths.size()) ||
            n > nodeCount(path.subPaths[static_cast<size_t>(s - 1)]))
            continue;
        range.Add(nodeHandle(slot_, s, n));
    }
    return range;
}

void HostCurve::Reverse() {
    Path path = readCurve(slot_);
    for (drawing::SubPath& sub : path.subPaths) {
        // Built apart from sub, because startOf() still needs the old segments while the loop
        // runs. The new start is the old end.
        drawing::SubPath reversed{.start = sub.end(), .closed = sub.closed};
        for (size_t i = sub.segments.size(); i-- > 0;) {
            const drawing::Segment& s = sub.segments[i];
            // Each segment now ends where it used to start, and its control points change places
            // to keep the shape. A path from A through B to C becomes C, B, A.
            reversed.segments.push_back({s.control2, s.control1, sub.startOf(i), s.curved, s.endType});
        }
        sub = std::move(reversed);
    }
    slot_->write(path);
}

}  // namespace ovelin
