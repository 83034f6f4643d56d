#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "host/geometry.h"
#include "host/handles.h"
#include "host/kinds.h"

// Curves and their parts. A curve taken from a shape (HostShape::Curve) is live: every change to it is a
// change to the shape, an undo step of its own unless a command group is open. One made by
// HostDocument::CreateCurve is free, a scratch path that belongs to nobody. Copies of a handle share
// their curve. Coordinates are the API's (the shape's page, document unit); indices are 1-based and a
// bad one throws HostError. Parts (subpaths, nodes, segments) are addressed by position: after a node is
// added or removed, handles to later positions name the neighbouring parts.

namespace ovelin {

/// Where a point lies against a closed curve.
enum class PointPlace { Outside = 0, OnOutline = 1, Inside = 2 };

/// A crossing of two subpaths.
struct HostCrossPoint {
    double PositionX = 0;
    double PositionY = 0;
    /// Along the subpath asked of, in the measure asked for.
    double Offset = 0;
    /// Along the other subpath, in the same measure.
    double OtherOffset = 0;
};

/// A point along a subpath and the direction of its normal there, in degrees (the direction of travel
/// is the normal less 90).
struct HostCurvePoint {
    Point point;
    double normal = 0;
};

/// 1-based, in order along the subpath asked of.
class HostCrossPoints {
public:
    int Count() const { return static_cast<int>(points_.size()); }
    /// Throws HostError outside 1..Count().
    const HostCrossPoint& Item(int index) const;

private:
    friend struct drawing::api::Access;
    std::vector<HostCrossPoint> points_;
};

class HostNode {
public:
    /// Its position within its subpath, 1-based.
    int Index() const;
    double PositionX() const;
    double PositionY() const;
    Point GetPosition() const;
    NodeType Type() const;
    void SetType(NodeType type);
    void Move(double dx, double dy);
    /// Moves the node to (x, y), its control points along.
    void PlaceAt(double x, double y);
    /// Removes the node and returns how far the outline moved, at most. Its two segments become one:
    /// where they are pieces of one straight line or one curve, the shape stays as it was (0); two lines
    /// at an angle become the straight line between their far ends, cutting the corner off; any other
    /// pair becomes the curve with the same ends and the same directions there that lies closest to the
    /// pair. The first or last node of an open subpath takes its segment with it, and the figure is how
    /// far that segment reached from the new end. Throws HostError for the last node of a subpath, or
    /// the last two of a closed one.
    double Delete();
    HostSubPath SubPath() const;
    /// The segment that ends at this node; of a first node of an open subpath, the one that starts there.
    HostSegment Segment() const;
    /// Selects it among the curve's selected nodes.
    void Select();

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::CurveSlot> curve_;
    int subPath_ = 0;
    int part_ = 0;
};

class HostNodeRange {
public:
    int Count() const;
    HostNode Item(int index) const;
    void Add(const HostNode& node);
    void SetType(NodeType type);
    /// Makes these the curve's selected nodes.
    void CreateSelection() const;

private:
    friend struct drawing::api::Access;
    std::vector<HostNode> nodes_;
};

class HostNodes {
public:
    int Count() const;
    HostNode Item(int index) const;
    HostNode First() const;
    HostNode Last() const;
    HostNodeRange All() const;

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::CurveSlot> curve_;
    int subPath_ = 0;  ///< 0 for all the nodes of the curve.
};

class HostSegment {
public:
    int Index() const;
    SegmentType Type() const;
    /// A line gets controls on itself, a third of the way from each end.
    void SetType(SegmentType type);
    double Length() const;
    HostNode StartNode() const;
    HostNode EndNode() const;
    /// The point at `position` along the segment.
    Point GetPointPosition(double position, CurveMeasure measure = CurveMeasure::Parameter) const;
    /// Degrees of the tangent and of the normal (the tangent turned by 90) there.
    double TangentAngleAt(double position, CurveMeasure measure = CurveMeasure::Parameter) const;
    double PerpendicularAngleAt(double position, CurveMeasure measure = CurveMeasure::Parameter) const;
    /// The positions, 0, 1 or 2 of them, where the tangent points at `angle`.
    std::vector<double> FindTangentsAtAngle(double angle,
                                            CurveMeasure measure = CurveMeasure::Parameter) const;
    /// Splits the segment at `position`; returns the new node.
    HostNode AddNodeAt(double position, CurveMeasure measure = CurveMeasure::Parameter);

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::CurveSlot> curve_;
    int subPath_ = 0;
    int part_ = 0;
};

class HostSegmentRange {
public:
    int Count() const;
    HostSegment Item(int index) const;
    void Add(const HostSegment& segment);
    void SetType(SegmentType type);

private:
    friend struct drawing::api::Access;
    std::vector<HostSegment> segments_;
};

class HostSegments {
public:
    int Count() const;
    HostSegment Item(int index) const;
    HostSegment First() const;
    HostSegment Last() const;
    HostSegmentRange All() const;

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::CurveSlot> curve_;
    int subPath_ = 0;  ///< 0 for all the segments of the curve.
};

class HostSubPath {
public:
    int Index() const;
    bool Closed() const;
    /// Closing adds a line back to the start unless the subpath already ends there.
    void SetClosed(bool value);
    double Length() const;
    HostNodes Nodes() const;
    HostSegments Segments() const;
    HostNode StartNode() const;
    HostNode EndNode() const;
    /// Extends the subpath from its end (or, with `atStart`, from its start) to (x, y).
    HostSegment AppendLineSegment(double x, double y, bool atStart = false);
    HostSegment AppendCurveSegment(double x, double y, double control1X, double control1Y, double control2X,
                                   double control2Y, bool atStart = false);
    /// Inserts a node at `position` along the subpath, without changing its shape, and returns it. The
    /// position is clamped to the subpath; at an end or an existing node a new node goes in all the same.
    HostNode AddNodeAt(double position, CurveMeasure measure = CurveMeasure::Length);
    /// The point, and the directions of the tangent and of the normal in degrees from 0 up to 360, at
    /// `position` along the subpath. Lengths are true arc lengths; a position beyond either end is
    /// taken at that end.
    Point GetPointPosition(double position, CurveMeasure measure = CurveMeasure::Length) const;
    double TangentAngleAt(double position, CurveMeasure measure = CurveMeasure::Length) const;
    double PerpendicularAngleAt(double position, CurveMeasure measure = CurveMeasure::Length) const;
    /// Where this subpath crosses or touches `other`, in order along this one, each crossing once, with
    /// its offsets along both in `measure`. The start of a closed subpath counts as 0. Straight lines
    /// lying on each other give no crossings.
    HostCrossPoints GetIntersections(const HostSubPath& other,
                                     CurveMeasure measure = CurveMeasure::Length) const;
    /// The points and normals at many distances from the start, in the order given, in one reading of
    /// the path: what GetPointPosition and PerpendicularAngleAt give one by one. Distances beyond the
    /// ends are taken at the ends.
    std::vector<HostCurvePoint> PointsAt(const std::vector<double>& distances) const;
    /// The distance of every node from the start along the subpath, 0 for the start node first.
    std::vector<double> NodeOffsets() const;
    /// Smooths the subpath in one edit: every segment becomes a curve that passes through the same nodes,
    /// every node a smooth one, its handles along the line between its neighbours.
    void Smooth();
    /// Removes the subpath. Throws HostError for a curve's only subpath.
    void Delete();
    Box GetBoundingBox() const;

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::CurveSlot> curve_;
    int subPath_ = 0;
};

class HostSubPaths {
public:
    int Count() const;
    HostSubPath Item(int index) const;

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::CurveSlot> curve_;
};

class HostCurve {
public:
    HostCurve() = default;
    bool IsNull() const { return !slot_; }

    HostSubPaths SubPaths() const;
    /// All the nodes, subpath after subpath.
    HostNodes Nodes() const;
    HostSegments Segments() const;
    /// Whether every subpath is closed. Setting it closes or opens them all.
    bool Closed() const;
    void SetClosed(bool value);
    double Length() const;
    Box GetBoundingBox() const;
    /// A new subpath starting at (x, y); returns it. Here and wherever a curve takes a point, a
    /// coordinate that is no number or lies past 1e37 mm throws HostError and changes nothing.
    HostSubPath CreateSubPath(double x, double y);
    /// A new subpath of straight lines through the points, in one edit; closed back to the first point
    /// when asked. Throws HostError for fewer than two points or a point that is not a number.
    HostSubPath CreateSubPathThrough(const std::vector<Point>& points, bool closed = false);
    /// Takes the paths of `other`.
    void CopyAssign(const HostCurve& other);
    /// Where the point lies against the filled area (open subpaths only have an outline), with
    /// `tolerance` for the outline; curves are followed to within 0.0001, so the answer holds to 0.01.
    PointPlace IsOnCurve(double x, double y, double tolerance = 0.01) const;
    bool IsPointInside(double x, double y) const;
    /// What IsOnCurve says of each point, the curve read once: for tools that ask of many points.
    std::vector<PointPlace> PlacesOf(const std::vector<Point>& points, double tolerance = 0.01) const;
    /// The nearest node within `radius` of the point; none when there is none.
    std::optional<HostNode> FindNodeAtPoint(double x, double y, double radius = 0.5) const;
    /// The selected nodes; none until some are selected (HostNode::Select, HostNodeRange::CreateSelection).
    HostNodeRange Selection() const;
    /// Reverses the direction of every subpath.
    void Reverse();

private:
    friend struct drawing::api::Access;
    explicit HostCurve(std::shared_ptr<drawing::api::CurveSlot> slot) : slot_(std::move(slot)) {}
    std::shared_ptr<drawing::api::CurveSlot> slot_;
};

}  // namespace ovelin
