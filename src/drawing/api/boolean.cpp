#include <cmath>

#include "drawing/api/operations.h"
#include "drawing/api/slots.h"
#include "drawing/geometry/boolean.h"

namespace ovelin {

using namespace drawing::api;
using drawing::BooleanOperation;
using drawing::NodeId;
using drawing::Path;
using drawing::Shape;

namespace {

// A shape's area in layer space.
Path layerEdge(const DocumentState& state, NodeId id) {
    return edgeOf(state.model.value(id)).transformed(state.model.toLayer(id));
}

// The look a result takes: the target's, or its first painting member's.
Shape lookOf(DocumentState& state, NodeId target) {
    const auto painting = paintingShapes(state, target);
    Shape look = state.model.shape(painting.empty() ? target : painting.front());
    Shape result = drawing::makeCurve({});
    result.name = state.model.shape(target).name;
    result.fill = look.fill;
    result.outline = look.outline;
    result.transparency = look.transparency;
    result.overprintsFill = look.overprintsFill;
    result.overprintsOutline = look.overprintsOutline;
    return result;
}

HostShape boolean(const DocumentRef& document, HostId source, const HostShape& targetHandle,
                  BooleanOperation operation, bool leaveSource, bool leaveTarget) {
    DocumentState& state = stateOf(document);
    const auto sources = handleTargets(state, source);
    if (Access::documentOf(targetHandle) != document) throw HostError("对象不在这个文档中");
    const auto targets = handleTargets(state, Access::id(targetHandle));
    if (targets.size() != 1) throw HostError("只能有一个目标对象");
    const NodeId target = targets.front();
    for (NodeId id : sources)
        if (id == target) throw HostError("对象不能和它自己运算");
    std::vector<Path> edges;
    for (NodeId id : sources) edges.push_back(layerEdge(state, id));
    const Path from = drawing::unite(edges);
    const Path onto = layerEdge(state, target);
    Path area;
    switch (operation) {
    case BooleanOperation::Union: area = drawing::unite({from, onto}); break;
    case BooleanOperation::Intersection:
        area = drawing::combine(onto, from, BooleanOperation::Intersection);
        break;
    case BooleanOperation::Difference:
        area = drawing::combine(onto, from, BooleanOperation::Difference);
        break;
    }
    if (area.subPaths.empty()) throw HostError("运算的结果是空的");
    Change change(state);
    Shape result = lookOf(state, target);
    result.path = drawing::share(area.transformed(state.model.parentToLayer(target).inverse()));
    const NodeId made =
        state.model.insertShape(state.model.parent(target), state.model.indexOf(target) + 1, result);
    if (!leaveSource)
        for (NodeId id : outermost(state, sources)) deleteShape(state, id);
    if (!leaveTarget) deleteShape(state, target);
    return Access::shape(document, made);
}

}  // namespace

HostShape HostShape::Weld(const HostShape& target, bool leaveSource, bool leaveTarget) {
    return boolean(document_, id_, target, BooleanOperation::Union, leaveSource, leaveTarget);
}

HostShape HostShape::Trim(const HostShape& target, bool leaveSource, bool leaveTarget) {
    return boolean(document_, id_, target, BooleanOperation::Difference, leaveSource, leaveTarget);
}

HostShape HostShape::Intersect(const HostShape& target, bool leaveSource, bool leaveTarget) {
    return boolean(document_, id_, target, BooleanOperation::Intersection, leaveSource, leaveTarget);
}

namespace {

// The area a pen of `width` covers along the path: a band along every stretch, round at the nodes.
Path strokeArea(const Path& path, double width) {
    std::vector<Path> pieces;
    const double half = width / 2;
    const auto disc = [&](Point centre) {
        Path round;
        auto& sub = round.moveTo(centre + Point{half, 0});
        for (int i = 1; i < 24; ++i) {
            const double angle = 2 * std::numbers::pi * i / 24;
            sub.lineTo(centre + Point{half * std::cos(angle), half * std::sin(angle)});
        }
        sub.close();
        sub.closed = true;
        pieces.push_back(std::move(round));
    };
    for (const drawing::SubPath& sub : path.subPaths) {
        std::vector<Point> points{sub.start};
        Point from = sub.start;
        for (const drawing::Segment& segment : sub.segments) {
            const int steps = segment.curved ? 24 : 1;
            for (int k = 1; k <= steps; ++k) {
                const double t = double(k) / steps, u = 1 - t;
                points.push_back(segment.curved
                                     ? from * (u * u * u) + segment.control1 * (3 * u * u * t) +
                                           segment.control2 * (3 * u * t * t) + segment.end * (t * t * t)
                                     : segment.end);
            }
            from = segment.end;
        }
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Point a = points[i], b = points[i + 1], along = b - a;
            const double length = std::hypot(along.x, along.y);
            if (length <= 0) continue;
            const Point normal{-along.y / length * half, along.x / length * half};
            Path band;
            auto& quad = band.moveTo(a + normal);
            quad.lineTo(b + normal);
            quad.lineTo(b - normal);
            quad.lineTo(a - normal);
            quad.close();
            quad.closed = true;
            pieces.push_back(std::move(band));
        }
        for (size_t i = 0; i < points.size(); ++i)
            if (i == 0 || i + 1 == points.size() || !(points[i] == points[i - 1])) disc(points[i]);
    }
    return drawing::unite(pieces);
}

}  // namespace

HostShape HostOutline::ConvertToObject() {
    DocumentState& state = stateOf(document_);
    const auto shapes = paintingShapes(state, shape_);
    if (shapes.size() != 1) throw HostError("只能对一个对象这样做");
    const NodeId id = shapes.front();
    const Shape& shape = state.model.shape(id);
    if (shape.outline.type == OutlineType::None) throw HostError("这个对象没有轮廓");
    const double width =
        std::max(shape.outline.scalesWithShape ? shape.outline.width * state.model.toLayer(id).meanScale()
                                               : shape.outline.width,
                 0.05);
    const Path area = strokeArea(layerEdge(state, id), width);
    if (area.subPaths.empty()) throw HostError("轮廓是空的");
    Change change(state);
    Shape stroke = drawing::makeCurve(area.transformed(state.model.parentToLayer(id).inverse()));
    stroke.fill = drawing::Fill::uniform(shape.outline.colour);
    stroke.overprintsFill = shape.overprintsOutline;
    Shape without = shape;
    without.outline.type = OutlineType::None;
    const NodeId made = state.model.insertShape(state.model.parent(id), state.model.indexOf(id) + 1, stroke);
    state.model.setShape(id, std::move(without));
    return Access::shape(document_, made);
}

}  // namespace ovelin
