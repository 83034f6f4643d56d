#include <cmath>
#include <optional>

#include "drawing/api/operations.h"
#include "drawing/api/slots.h"
#include "drawing/geometry/boolean.h"

// Weld, trim and intersect on any shape, and an outline made an object. The areas come from
// drawing/geometry's booleans, which keep the source curves; the result takes the target's place and look.

namespace ovelin {

using namespace drawing::api;
using drawing::BooleanOperation;
using drawing::Contents;
using drawing::NodeId;
using drawing::Path;
using drawing::Shape;
using drawing::SubPath;

namespace {

// A shape's area in layer space.
Path layerEdge(const DocumentState& state, NodeId id) {
    return edgeOf(state.model.value(id)).transformed(state.model.toLayer(id));
}

NodeId onlyShape(DocumentState& state, HostId id) {
    const auto ids = handleTargets(state, id);
    if (ids.size() != 1) throw HostError("只能对一个对象这样做");
    return ids.front();
}

/// The area a shape covers, in layer space: its path, its glyphs, a clip's frame, its members' edges.
std::vector<Path> areasOf(const DocumentState& state, NodeId id) {
    const Shape value = state.model.value(id);
    const Matrix toLayer = state.model.toLayer(id);
    std::vector<Path> areas;
    if (value.hasMembers()) {
        for (const Shape& member : value.contents->shapes()) {
            Path edge = edgeOf(member).transformed(member.transform.then(toLayer));
            for (SubPath& subPath : edge.subPaths)
                subPath.closed = subPath.closed || !subPath.segments.empty();
            areas.push_back(std::move(edge));
        }
    } else {
        areas.push_back(edgeOf(value).transformed(toLayer));
    }
    return areas;
}

Path unitedArea(const std::vector<Path>& areas) {
    if (areas.size() == 1) return areas.front();
    return drawing::unite(areas);
}

Path unitSquare() { return Path::rectangle({0, 0, 1, 1}); }

/// The shape cut by `area` (in the space that `ownToLayer` maps the shape's own space to); none when
/// nothing of it is left. Members, contents and pixels stay what they are: groups are cut member by
/// member, a clip's frame and a bitmap's edge are cut, and what has no edge of its own is clipped.
std::optional<Shape> cut(const Shape& value, const Matrix& ownToLayer, const Path& area,
                         BooleanOperation operation) {
    // Worked out in millimetres, where the booleans keep their precision, whatever the shape's own scale.
    const Matrix toOwn = ownToLayer.inverse();
    const auto combined = [&](const Path& path) {
        return drawing::combine(path.transformed(ownToLayer), area, operation).transformed(toOwn);
    };
    if (value.hasMembers()) {
        std::vector<Shape> kept;
        for (const Shape& member : value.contents->shapes())
            if (auto part = cut(member, member.transform.then(ownToLayer), area, operation))
                kept.push_back(*part);
        if (kept.empty()) return std::nullopt;
        Shape group = value;
        group.type = ShapeType::Group;
        group.contents = std::make_shared<const Contents>(std::move(kept));
        return group;
    }
    if (value.type == ShapeType::Embedded || value.type == ShapeType::Mesh) {
        // What prints cannot be cut: it goes into a clip of the part that is left of its box.
        const Path frame = combined(value.path ? *value.path : unitSquare());
        if (frame.subPaths.empty()) return std::nullopt;
        Shape inside = value;
        inside.transform = {};
        Shape clip = drawing::makeCurve(frame);
        clip.transform = value.transform;
        clip.contents = std::make_shared<const Contents>(std::vector<Shape>{inside});
        return clip;
    }
    Shape result = value;
    if (value.type == ShapeType::Text) {
        result.type = ShapeType::Curve;
        result.text = nullptr;
        result.path = drawing::share(combined(edgeOf(value)));
    } else if (value.type == ShapeType::Bitmap) {
        result.path = drawing::share(combined(value.path ? *value.path : unitSquare()));
    } else {
        if (!value.path) throw HostError("这个对象不能修剪");
        result.path = drawing::share(combined(*value.path));
        result.type = ShapeType::Curve;
    }
    if (result.path->subPaths.empty()) return std::nullopt;
    return result;
}

/// Puts the result in the target's place and takes away what is not left.
HostShape place(const DocumentRef& document, DocumentState& state, NodeId source, NodeId target, Shape result,
                bool leaveSource, bool leaveTarget) {
    Change change(state);
    const NodeId made =
        state.model.insertShape(state.model.parent(target), state.model.indexOf(target) + 1, result);
    if (!leaveTarget) deleteShape(state, target);
    if (!leaveSource && state.model.alive(source)) deleteShape(state, source);
    state.touch();
    return Access::shape(document, made);
}

HostShape cutWith(const DocumentRef& document, HostId sourceHandle, const HostShape& targetHandle,
                  BooleanOperation operation, bool leaveSource, bool leaveTarget) {
    DocumentState& state = stateOf(document);
    if (Access::documentOf(targetHandle) != document) throw HostError("对象不在这个文档中");
    const NodeId source = onlyShape(state, sourceHandle);
    const NodeId target = onlyShape(state, Access::id(targetHandle));
    if (source == target) throw HostError("不能对自己这样做");
    const Path area = unitedArea(areasOf(state, source));
    const Shape value = state.model.value(target);
    std::optional<Shape> result =
        cut(value, value.transform.then(state.model.parentToLayer(target)), area, operation);
    if (!result) {
        // Nothing is left: nothing is made and nothing consumed.
        return {};
    }
    return place(document, state, source, target, *result, leaveSource, leaveTarget);
}

}  // namespace

HostShape HostShape::Intersect(const HostShape& target, bool leaveSource, bool leaveTarget) {
    return cutWith(document_, id_, target, BooleanOperation::Intersection, leaveSource, leaveTarget);
}

HostShape HostShape::Trim(const HostShape& target, bool leaveSource, bool leaveTarget) {
    return cutWith(document_, id_, target, BooleanOperation::Difference, leaveSource, leaveTarget);
}

HostShape HostShape::Weld(const HostShape& targetHandle, bool leaveSource, bool leaveTarget) {
    DocumentState& state = stateOf(document_);
    if (Access::documentOf(targetHandle) != document_) throw HostError("对象不在这个文档中");
    const NodeId source = onlyShape(state, id_);
    const NodeId target = onlyShape(state, Access::id(targetHandle));
    if (source == target) throw HostError("不能对自己这样做");
    const Shape value = state.model.value(target);
    if (value.type == ShapeType::Bitmap || value.type == ShapeType::Embedded || value.type == ShapeType::Mesh)
        throw HostError("这个对象不能焊接");
    // Welded in millimetres, then given back in the target's own space, where its fill and pen are set.
    const Matrix targetToLayer = state.model.toLayer(target);
    std::vector<Path> areas = areasOf(state, source);
    Shape result = value;
    if (value.hasMembers()) {
        // A group welds into one curve with the look of its front member.
        const auto& members = value.contents->shapes();
        for (const Shape& member : members)
            areas.push_back(edgeOf(member).transformed(member.transform.then(targetToLayer)));
        const Shape& front = members.empty() ? value : members.back();
        result = drawing::makeCurve({});
        result.transform = value.transform;
        result.fill = front.fill;
        result.outline = front.outline;
        result.transparency = front.transparency;
        result.overprintsFill = front.overprintsFill;
        result.overprintsOutline = front.overprintsOutline;
        result.overprintsZeros = front.overprintsZeros;
        result.name = value.name;
    } else {
        areas.push_back(edgeOf(value).transformed(targetToLayer));
        result.type = ShapeType::Curve;
        result.text = nullptr;
    }
    result.path = drawing::share(drawing::unite(areas).transformed(targetToLayer.inverse()));
    if (result.path->subPaths.empty()) throw HostError("焊接后没有留下任何东西");
    return place(document_, state, source, target, result, leaveSource, leaveTarget);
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
    if (shape.outline->type == OutlineType::None) throw HostError("这个对象没有轮廓");
    const double width =
        std::max(shape.outline->scalesWithShape ? shape.outline->width * state.model.toLayer(id).meanScale()
                                                : shape.outline->width,
                 0.05);
    const Path area = strokeArea(layerEdge(state, id), width);
    if (area.subPaths.empty()) throw HostError("轮廓是空的");
    Change change(state);
    Shape stroke = drawing::makeCurve(area.transformed(state.model.parentToLayer(id).inverse()));
    stroke.fill = drawing::Fill::uniform(shape.outline->colour);
    stroke.overprintsFill = shape.overprintsOutline;
    stroke.overprintsZeros = shape.overprintsOutline && shape.overprintsZeros;
    Shape without = shape;
    without.outline.edit().type = OutlineType::None;
    const NodeId made = state.model.insertShape(state.model.parent(id), state.model.indexOf(id) + 1, stroke);
    state.model.setShape(id, std::move(without));
    return Access::shape(document_, made);
}

}  // namespace ovelin
