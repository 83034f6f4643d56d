/*
 * Implements a shape handle as a document reference plus an id, where the id names one shape or,
 * as kSelectionShape, stands for whatever is selected at the time of the call. A method first
 * turns the handle into node ids through handleTargets or a wrapper of it such as targetsOf or
 * single, and a dead handle or an empty selection ends the call there. Edits then open a Change on
 * the document state and go through the model inside it. Geometry is worked out in layer space and
 * millimetres; toMm, toLayer and fromLayer convert at the edges from and to the caller's units and
 * page coordinates.
 */
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "drawing/api/operations.h"
#include "drawing/api/slots.h"
#include "drawing/pdf/fragment.h"
#include "drawing/pdf/outline_text.h"

namespace ovelin {

using namespace drawing::api;
using drawing::NodeId;
using drawing::Path;
using drawing::Shape;

namespace drawing::api {

// The list returned is never empty, because an empty selection throws and any other id gives
// exactly one entry. Callers depend on that when they take ids.front() without a test. The ids are
// a copy, so later changes to the selection don't reach a list already handed out.
std::vector<NodeId> handleTargets(DocumentState& document, HostId id) {
    document.check();
    if (id == kSelectionShape) {
        auto selected = document.selected();
        if (selected.empty()) throw HostError("没有选择对象");
        return selected;
    }
    checkShape(document, id);
    return {id};
}

namespace {

// Replaces groups by what they hold, depth first and in child order: a group of A and an inner
// group of B and C gives A, B, C. With ofTransparency set, a group that carries transparency
// itself is kept whole and its members are not visited. A shape with hasMembers true but no
// children adds nothing, so the result can be empty even though handleTargets never is.
std::vector<NodeId> shapesBelow(DocumentState& document, HostId id, bool ofTransparency) {
    std::vector<NodeId> result;
    // The lambda takes itself as a parameter because a lambda held in an auto variable can't name
    // itself in its own body.
    const auto visit = [&](auto&& self, NodeId node) -> void {
        const Shape& shape = document.model.shape(node);
        if (shape.hasMembers() && !(ofTransparency && carriesTransparency(shape))) {
            for (NodeId member : document.model.children(node)) self(self, member);
        } else {
            result.push_back(node);
        }
    };
    for (NodeId target : handleTargets(document, id)) visit(visit, target);
    return result;
}

}  // namespace

std::vector<NodeId> paintingShapes(DocumentState& document, HostId id) {
    return shapesBelow(document, id, false);
}

std::vector<NodeId> transparencyShapes(DocumentState& document, HostId id) {
    return shapesBelow(document, id, true);
}

}  // namespace drawing::api

namespace {

// The ids are fixed when the handle is resolved, so an edit that alters the selection midway still
// works on the shapes it began with. The state is only a reference and must not be kept beyond the
// document.
struct Target {
    DocumentState& state;
    std::vector<NodeId> ids;
};

Target targetsOf(const DocumentRef& document, HostId id) {
    DocumentState& state = stateOf(document);
    return {state, handleTargets(state, id)};
}

// Accepts the selection handle too, provided exactly one shape is selected, and gives back that
// shape's real id. Callers go on to dereference document_ directly, which they may do only after
// this call has resolved the document.
NodeId single(const DocumentRef& document, HostId id) {
    auto [state, ids] = targetsOf(document, id);
    if (ids.size() != 1) throw HostError("只能对一个对象这样做");
    return ids.front();
}

Box boundsOfTargets(const Target& target) { return requireBounds(target.state, target.ids); }

// The first target decides the page for the whole handle, so several shapes are measured and
// placed in one coordinate system.
NodeId pageOfTargets(const Target& target) { return target.state.pageFor(target.ids.front()); }

// A centre set by the caller counts only for a single shape; several shapes turn about the middle
// of their joint box. The stored entry is a pair of the point, in layer space, and the model
// revision at which it was set, hence the .first.
Point rotationCentre(const Target& target) {
    if (target.ids.size() == 1) {
        const auto found = target.state.rotationCentres.find(target.ids.front());
        if (found != target.state.rotationCentres.end()) return found->second.first;
    }
    return boundsOfTargets(target).centre();
}

Matrix scalingAbout(double sx, double sy, Point pivot) { return Matrix::scaling(sx, sy).about(pivot); }

// Brings an angle into the range from 0 up to but not including 360. fmod keeps the sign, so -90
// stays -90 and becomes 270 by the addition. The last test is needed because rounding can reach
// 360 again: -1e-12 becomes 359.999999999999, rounds to 360 at nine places, and is returned as 0.
double normalisedDegrees(double degrees) {
    double angle = std::fmod(degrees, 360);
    if (angle < 0) angle += 360;
    angle = std::round(angle * 1e9) / 1e9;
    return angle >= 360 ? 0 : angle;
}

}  // namespace

// Answers false for a missing or closed document where other methods go through stateOf. The
// selection handle exists as long as the document is open, even with nothing selected. Liveness is
// tested before the kind, so the kind is asked only of a node that is still there.
bool HostShape::Exists() const {
    if (!document_ || document_->closed) return false;
    return id_ == kSelectionShape ||
           (document_->model.alive(id_) && document_->model.kind(id_) == drawing::NodeKind::Shape);
}

HostId HostShape::Id() const {
    if (id_ == kSelectionShape) throw HostError("选择没有编号");
    checkShape(stateOf(document_), id_);
    return id_;
}

// Several shapes behind one handle report themselves as a group, and in Name as an empty string,
// rather than raising an error.
ShapeType HostShape::Type() const {
    auto [state, ids] = targetsOf(document_, id_);
    return ids.size() == 1 ? state.model.shape(ids.front()).type : ShapeType::Group;
}

std::string HostShape::Name() const {
    auto [state, ids] = targetsOf(document_, id_);
    return ids.size() == 1 ? state.model.shape(ids.front()).name : "";
}

void HostShape::SetName(const std::string& name) {
    auto [state, ids] = targetsOf(document_, id_);
    Change change(state);
    for (NodeId id : ids) {
        // The edit is made on a copy that is handed back through setShape, so the model learns of
        // the change. Every target gets the same name.
        Shape named = state.model.shape(id);
        named.name = name;
        state.model.setShape(id, std::move(named));
    }
}

HostDocument HostShape::Document() const {
    // Called only for its check of the document; the result is not needed.
    stateOf(document_);
    return Access::document(document_);
}

HostPage HostShape::Page() const {
    const Target target = targetsOf(document_, id_);
    return Access::page(document_, pageOfTargets(target));
}

HostLayer HostShape::Layer() const {
    const NodeId id = single(document_, id_);
    return Access::layer(document_, document_->model.layerOf(id));
}

// Gives an empty handle when the direct parent is not a shape, as for a shape lying straight on a
// layer, or is a shape without members. Only the direct parent is looked at.
HostShape HostShape::ParentGroup() const {
    const NodeId id = single(document_, id_);
    const NodeId parent = document_->model.parent(id);
    if (document_->model.kind(parent) != drawing::NodeKind::Shape ||
        !document_->model.shape(parent).hasMembers())
        return {};
    return Access::shape(document_, parent);
}

HostShape HostShape::ParentPowerClip() const {
    const NodeId id = single(document_, id_);
    // The walk starts at the parent, so a clip is never reported as its own container. Groups in
    // between are stepped over, and the first ancestor that is not a shape ends the search with an
    // empty handle.
    for (NodeId at = document_->model.parent(id); document_->model.kind(at) == drawing::NodeKind::Shape;
         at = document_->model.parent(at))
        if (document_->model.isClip(at)) return Access::shape(document_, at);
    return {};
}

// Children are stored back to front, while the number returned counts from the front starting at
// 1. Among five siblings, index 4 gives 5 - 4 = 1 and index 0 gives 5.
int HostShape::ZOrder() const {
    const NodeId id = single(document_, id_);
    const auto& model = document_->model;
    return static_cast<int>(model.children(model.parent(id)).size() - model.indexOf(id));
}

double HostShape::Width() const { return GetBoundingBox().width; }
double HostShape::Height() const { return GetBoundingBox().height; }

void HostShape::SetWidth(double width) { SetSize(width, Height()); }
void HostShape::SetHeight(double height) { SetSize(Width(), height); }

void HostShape::SetSize(double width, double height) {
    Target target = targetsOf(document_, id_);
    DocumentState& state = target.state;
    // Written as !(width >= 0) rather than width < 0 so that NaN is refused as well, since every
    // comparison with NaN is false.
    if (!(width >= 0) || !(height >= 0) || !std::isfinite(width) || !std::isfinite(height))
        throw HostError("尺寸无效");
    const Box box = boundsOfTargets(target);
    // Turns a wanted length in document units into a scale factor against the present one in
    // millimetres: a box 50 wide that should become 100 mm gives 2. A flat shape has no factor
    // that could stretch it, so along a side of zero length only zero is accepted, and gives 1.
    const auto factor = [&](double wanted, double now) {
        const double mm = state.toMm(wanted);
        if (now > 0) return mm / now;
        if (std::abs(mm - now) < 1e-9) return 1.0;
        throw HostError("对象没有宽度或高度，不能改变尺寸");
    };
    const double sx = factor(width, box.width), sy = factor(height, box.height);
    // Asking for zero on a side that has length gives a factor of 0, which would flatten the shape
    // for good, as no later factor could bring it back.
    if (sx == 0 || sy == 0) throw HostError("尺寸无效");
    Change change(state);
    // Scaling is about the document's reference point on the joint box, so that point stays where
    // it is while the rest grows or shrinks around it.
    transformShapes(state, target.ids, scalingAbout(sx, sy, referencePoint(box, state.reference)));
}

Size HostShape::GetSize() const {
    const Box box = GetBoundingBox();
    return {box.width, box.height};
}

Box HostShape::GetBoundingBox(bool withOutline) const {
    const Target target = targetsOf(document_, id_);
    const auto bounds = unitedBounds(target.state, target.ids, withOutline);
    const NodeId page = pageOfTargets(target);
    // Targets without any extent still need an answer, so they report a box of zero size at the
    // place where the first target's own origin lands on the page.
    if (!bounds) {
        const Point at =
            target.state.fromLayer(page, target.state.model.toLayer(target.ids.front()).map(Point{}));
        return {at.x, at.y, 0, 0};
    }
    return target.state.fromLayer(page, *bounds);
}

double HostShape::PositionX() const { return GetPosition().x; }
double HostShape::PositionY() const { return GetPosition().y; }
// The other coordinate is read back and passed on unchanged, so the shape moves along one axis
// only. The argument is tested before anything is read.
void HostShape::SetPositionX(double x) {
    requireFinite({x});
    SetPosition(x, PositionY());
}
void HostShape::SetPositionY(double y) {
    requireFinite({y});
    SetPosition(PositionX(), y);
}

Point HostShape::GetPosition() const {
    const Target target = targetsOf(document_, id_);
    const Box box = boundsOfTargets(target);
    return target.state.fromLayer(pageOfTargets(target), referencePoint(box, target.state.reference));
}

// Moves the targets so that the reference point of their joint box lands on the given page
// position. One translation serves them all, so their arrangement among themselves is kept. The
// arguments are tested and the bounds taken before the Change opens, so a refusal there leaves no
// edit begun.
void HostShape::SetPosition(double x, double y) {
    Target target = targetsOf(document_, id_);
    if (!std::isfinite(x) || !std::isfinite(y)) throw HostError("坐标无效");
    const Box box = boundsOfTargets(target);
    const Point wanted = target.state.toLayer(pageOfTargets(target), {x, y});
    Change change(target.state);
    transformShapes(target.state, target.ids,
                    Matrix::translation(wanted - referencePoint(box, target.state.reference)));
}

double HostShape::CenterX() const { return GetBoundingBox().centre().x; }
double HostShape::CenterY() const { return GetBoundingBox().centre().y; }
double HostShape::LocationX() const { return GetBoundingBox().x; }
double HostShape::LocationY() const { return GetBoundingBox().y; }

// Chains the shape's way to layer space with the inverse of the page's way from API coordinates to
// the layer, which gives the matrix as the caller sees it, with the transforms of enclosing shapes
// included.
Matrix HostShape::GetMatrix() const {
    const NodeId id = single(document_, id_);
    const DocumentState& state = *document_;
    const Matrix api = state.model.toLayer(id).then(state.apiToLayer(state.pageFor(id)).inverse());
    // Rounding to nine places removes leftovers such as the 6e-17 that a cosine of 90 degrees
    // leaves behind. The comparison with 0 also turns a negative zero into a plain one, as the two
    // compare equal.
    const auto clean = [](double v) {
        const double r = std::round(v * 1e9) / 1e9;
        return r == 0 ? 0.0 : r;
    };
    return {clean(api.a), clean(api.b), clean(api.c), clean(api.d), clean(api.e), clean(api.f)};
}

// The distances are converted as lengths with toMm and not as positions with toLayer, because a
// shift must not pick up the page's origin.
void HostShape::Move(double dx, double dy) {
    Target target = targetsOf(document_, id_);
    if (!std::isfinite(dx) || !std::isfinite(dy)) throw HostError("距离无效");
    Change change(target.state);
    transformShapes(target.state, target.ids,
                    Matrix::translation({target.state.toMm(dx), target.state.toMm(dy)}));
}

// Several shapes turn as one body about a common centre, not each about its own middle.
void HostShape::Rotate(double angle) {
    Target target = targetsOf(document_, id_);
    if (!std::isfinite(angle)) throw HostError("角度无效");
    const Point centre = rotationCentre(target);
    Change change(target.state);
    transformShapes(target.state, target.ids, Matrix::rotation(angle).about(centre));
}

void HostShape::RotateAbout(double angle, double x, double y) {
    Target target = targetsOf(document_, id_);
    if (!std::isfinite(angle) || !std::isfinite(x) || !std::isfinite(y)) throw HostError("角度无效");
    const Point centre = target.state.toLayer(pageOfTargets(target), {x, y});
    Change change(target.state);
    transformShapes(target.state, target.ids, Matrix::rotation(angle).about(centre));
}

// The angle is read from the direction (a, b) of the full matrix to the layer, so the rotation of
// enclosing groups is part of it. With a = 0 and b = 1 it is 90. If both are practically zero
// there is no direction to read and 0 is returned, as it is for several shapes.
double HostShape::RotationAngle() const {
    const Target target = targetsOf(document_, id_);
    if (target.ids.size() != 1) return 0;
    const Matrix m = target.state.model.toLayer(target.ids.front());
    if (std::abs(m.a) < 1e-12 && std::abs(m.b) < 1e-12) return 0;
    return normalisedDegrees(toDegrees(std::atan2(m.b, m.a)));
}

// Turns by the difference only: a shape at 30 set to 90 is rotated by 60, and a shape already at
// the angle is not edited at all. Several shapes report 0, so for them the value acts as a turn
// from where they are now. A NaN passes the comparison here and is refused in Rotate.
void HostShape::SetRotationAngle(double angle) {
    const double turn = angle - RotationAngle();
    if (turn != 0) Rotate(turn);
}

double HostShape::RotationCenterX() const {
    const Target target = targetsOf(document_, id_);
    return target.state.fromLayer(pageOfTargets(target), rotationCentre(target)).x;
}

double HostShape::RotationCenterY() const {
    const Target target = targetsOf(document_, id_);
    return target.state.fromLayer(pageOfTargets(target), rotationCentre(target)).y;
}

// The other coordinate comes from the centre now in force, so the first call turns the default
// middle of the box into a stored centre with one side changed. The centre is kept in layer space
// together with the current model revision. It lives in the document state beside the model, and
// no Change is opened for it.
void HostShape::SetRotationCenterX(double x) {
    requireFinite({x});
    const NodeId id = single(document_, id_);
    DocumentState& state = *document_;
    const NodeId page = state.pageFor(id);
    const Point now = state.fromLayer(page, rotationCentre({state, {id}}));
    state.rotationCentres[id] = {state.toLayer(page, {x, now.y}), state.model.revision()};
}

void HostShape::SetRotationCenterY(double y) {
    requireFinite({y});
    const NodeId id = single(document_, id_);
    DocumentState& state = *document_;
    const NodeId page = state.pageFor(id);
    const Point now = state.fromLayer(page, rotationCentre({state, {id}}));
    state.rotationCentres[id] = {state.toLayer(page, {now.x, y}), state.model.revision()};
}

// The parameter type is written with its namespace because inside the class the plain name Flip
// means this method. The lowest bit mirrors horizontally and the next one vertically, so 3 does
// both, and the middle of the joint box stays in place.
void HostShape::Flip(ovelin::Flip axes) {
    Target target = targetsOf(document_, id_);
    const int flags = static_cast<int>(axes);
    if (flags < 1 || flags > 3) throw HostError("翻转方向无效");
    const Point centre = boundsOfTargets(target).centre();
    Change change(target.state);
    transformShapes(target.state, target.ids, scalingAbout(flags & 1 ? -1 : 1, flags & 2 ? -1 : 1, centre));
}

// Negative factors are accepted and mirror the shape; zero is refused because it would flatten it.
// The fixed point is the document's reference point, unlike Flip and Skew, which work about the
// centre.
void HostShape::Stretch(double factorX, double factorY, bool) {
    Target target = targetsOf(document_, id_);
    if (factorX == 0 || factorY == 0 || !std::isfinite(factorX) || !std::isfinite(factorY))
        throw HostError("缩放比例无效");
    const Point pivot = referencePoint(boundsOfTargets(target), target.state.reference);
    Change change(target.state);
    transformShapes(target.state, target.ids, scalingAbout(factorX, factorY, pivot));
}

void HostShape::Skew(double angleX, double angleY) {
    Target target = targetsOf(document_, id_);
    // The tangent has no usable value at 90 degrees. Taking the remainder by 180 finds the same
    // direction in larger angles as well: 270 leaves 90, and the absolute value covers -90.
    if (std::abs(std::fmod(angleX, 180)) == 90 || std::abs(std::fmod(angleY, 180)) == 90)
        throw HostError("倾斜角度无效");
    const Point centre = boundsOfTargets(target).centre();
    // angleX goes into the term that shifts x with y, and angleY into the one that shifts y with
    // x. An angleX of 45 has a tangent of 1, so a point 10 away from the centre vertically is
    // shifted by 10 horizontally.
    const Matrix skew{1, std::tan(toRadians(angleY)), std::tan(toRadians(angleX)), 1, 0, 0};
    Change change(target.state);
    transformShapes(target.state, target.ids, skew.about(centre));
}

namespace {

// The targets are aligned by their joint box and move together by one offset. The box to align
// with must already be in layer space.
void alignTargets(Target& target, const Box& to, Align align) {
    const Point delta = alignment(boundsOfTargets(target), to, align);
    Change change(target.state);
    if (delta.x != 0 || delta.y != 0) transformShapes(target.state, target.ids, Matrix::translation(delta));
}

// An empty range is let through without comparing documents, since it names no shape that could
// belong elsewhere. Ids of shapes deleted since the range was made are dropped silently, so the
// result can be shorter than the range or empty.
std::vector<NodeId> rangeIds(const DocumentRef& document, const HostShapeRange& range) {
    if (!Access::ids(range).empty() && Access::documentOf(range) != document)
        throw HostError("对象不在这个文档中");
    std::vector<NodeId> alive;
    for (NodeId id : Access::ids(range))
        if (document->model.alive(id)) alive.push_back(id);
    return alive;
}

// Ids mean something only within their own document, so the documents are compared before the id
// is looked up. The other handle may be a selection, but only one of exactly one shape.
NodeId otherShape(const DocumentRef& document, const HostShape& other) {
    if (Access::documentOf(other) != document) throw HostError("对象不在这个文档中");
    return single(document, Access::id(other));
}

}  // namespace

void HostShape::AlignToShape(Align align, const HostShape& other) {
    Target target = targetsOf(document_, id_);
    if (Access::documentOf(other) != document_) throw HostError("对象不在这个文档中");
    // Uses handleTargets rather than otherShape, so the other handle may stand for several shapes,
    // whose joint box is then the one to align with.
    const Box to = requireBounds(target.state, handleTargets(target.state, Access::id(other)));
    alignTargets(target, to, align);
}

void HostShape::AlignToShapeRange(Align align, const HostShapeRange& range) {
    Target target = targetsOf(document_, id_);
    alignTargets(target, requireBounds(target.state, rangeIds(document_, range)), align);
}

void HostShape::AlignToPage(Align align) {
    Target target = targetsOf(document_, id_);
    alignTargets(target, pageBox(target.state, pageOfTargets(target)), align);
}

void HostShape::AlignToPageCenter(Align align) { AlignToPage(align); }

// A point is treated as a box of zero width and height, so the same alignment code serves.
void HostShape::AlignToPoint(Align align, double x, double y) {
    requireFinite({x, y});
    Target target = targetsOf(document_, id_);
    const Point at = target.state.toLayer(pageOfTargets(target), {x, y});
    alignTargets(target, {at.x, at.y, 0, 0}, align);
}

namespace {

// Shapes keep their order among themselves, so those going to the back or forward go front-most first.
void reorder(const DocumentRef& document, HostId handle, bool frontFirst,
             const std::function<size_t(size_t, size_t)>& place) {
    Target target = targetsOf(document, handle);
    Change change(target.state);
    // stacked lists the targets back to front; the flag turns that round.
    auto ordered = stacked(target.state, target.ids);
    if (frontFirst) std::reverse(ordered.begin(), ordered.end());
    for (NodeId id : ordered) {
        auto& model = target.state.model;
        // Count and index are read anew for each shape, since the move before may have shifted
        // them. Sending A and C of A, B, C, D to the front gives B, C, D, A and then B, D, A, C,
        // so A is still behind C.
        const size_t count = model.children(model.parent(id)).size();
        const size_t index = model.indexOf(id);
        const size_t wanted = place(index, count - 1);
        if (wanted != index) model.move(id, model.parent(id), wanted);
    }
}

// Where to put `id` next to `other`, counted with `id` taken out.
void placeBeside(const DocumentRef& document, HostId handle, const HostShape& other, bool inFront) {
    Target target = targetsOf(document, handle);
    const NodeId next = otherShape(document, other);
    auto& model = target.state.model;
    Change change(target.state);
    // Each goes directly beside `next`: in front, front-most first, so that they keep their order.
    auto ordered = stacked(target.state, target.ids);
    if (inFront) std::reverse(ordered.begin(), ordered.end());
    for (NodeId id : ordered) {
        // The shape to be placed beside may itself be among the targets; it then stays as the
        // fixed point for the others.
        if (id == next) continue;
        // Walks up from the neighbour to the root, where the parent is 0. Meeting the shape to be
        // moved on the way means that it would end up inside itself, which would cut both off from
        // the tree.
        for (NodeId at = model.parent(next); at != 0; at = model.parent(at))
            if (at == id) throw HostError("对象不能放进它自己里面");
        const NodeId parent = model.parent(next);
        size_t index = model.indexOf(next);
        // Taking the shape out from below its neighbour moves the neighbour down by one. With A,
        // N, B and A going in front of N, N's index falls from 1 to 0 and A goes in at 1, giving
        // N, A, B; without the correction it would go in at 2, in front of B.
        if (model.parent(id) == parent && model.indexOf(id) < index) --index;
        reparent(target.state, id, parent, inFront ? index + 1 : index);
    }
}

}  // namespace

void HostShape::OrderToFront() {
    reorder(document_, id_, false, [](size_t, size_t last) { return last; });
}
void HostShape::OrderToBack() {
    reorder(document_, id_, true, [](size_t, size_t) { return size_t{0}; });
}
void HostShape::OrderForwardOne() {
    // Capped at the last index, so a shape already front-most stays there.
    reorder(document_, id_, true, [](size_t index, size_t last) { return std::min(index + 1, last); });
}
void HostShape::OrderBackOne() {
    // The indices are unsigned, so 0 has to be tested before subtracting, or it would wrap round
    // to a huge index.
    reorder(document_, id_, false, [](size_t index, size_t) { return index == 0 ? 0 : index - 1; });
}
void HostShape::OrderNextTo(const HostShape& other) { placeBeside(document_, id_, other, true); }
void HostShape::OrderBehind(const HostShape& other) { placeBeside(document_, id_, other, false); }

void HostShape::MoveToLayer(const HostLayer& layer) {
    Target target = targetsOf(document_, id_);
    // The document is compared before checkLayer looks up the id, because the same number could
    // name another node in this document.
    if (Access::documentOf(layer) != document_) throw HostError("图层不在这个文档中");
    const NodeId to = Access::id(layer);
    checkLayer(target.state, to);
    Change change(target.state);
    reparentToEnd(target.state, stacked(target.state, outermost(target.state, target.ids)), to);
}

HostShape HostShape::CopyToLayer(const HostLayer& layer) const {
    const NodeId id = single(document_, id_);
    DocumentState& state = *document_;
    if (Access::documentOf(layer) != document_) throw HostError("图层不在这个文档中");
    const NodeId to = Access::id(layer);
    checkLayer(state, to);
    Change change(state);
    // The copy is given the original's full matrix to the layer as its own transform. It therefore
    // appears in the same place even if the original sits in groups with transforms of their own.
    // It goes in at the end of the layer's list, which is the front.
    const NodeId copy =
        state.model.insertCopy(to, state.model.children(to).size(), id, state.model.toLayer(id));
    return Access::shape(document_, copy);
}

// Copies every target, but the handle returned stands for the first copy only; 0 serves as the
// mark that there is none yet. The method is const because the handle doesn't change, although the
// document does.
HostShape HostShape::Duplicate(double dx, double dy) const {
    Target target = targetsOf(document_, id_);
    if (!std::isfinite(dx) || !std::isfinite(dy)) throw HostError("距离无效");
    Change change(target.state);
    NodeId first = 0;
    for (NodeId id : target.ids) {
        const NodeId copy = duplicateShape(target.state, id, {target.state.toMm(dx), target.state.toMm(dy)});
        if (first == 0) first = copy;
    }
    return Access::shape(document_, first);
}

HostShapeRange HostShape::DuplicateTimes(int count) const {
    Target target = targetsOf(document_, id_);
    if (count <= 0) return {};
    Change change(target.state);
    std::vector<NodeId> copies;
    if (target.ids.size() == 1) {
        const NodeId id = target.ids.front();
        // A selection gets here without checkShape, which handleTargets runs only for the id of a
        // single shape.
        checkShape(target.state, id);
        auto& model = target.state.model;
        // The copies go in with one insertion directly in front of the original, instead of one
        // list edit per copy.
        copies = model.insertCopies(model.parent(id), model.indexOf(id) + 1, id, static_cast<size_t>(count));
    } else {
        // Several shapes behind one handle are copied each time in turn.
        for (int i = 0; i < count; ++i) copies.push_back(Access::id(Duplicate()));
    }
    return Access::range(document_, copies);
}

// Copy number i is shifted by offset number i. All offsets are tested before anything is copied,
// so one bad value leaves the document as it was.
HostShapeRange HostShape::DuplicateAt(const std::vector<Point>& offsets) const {
    Target target = targetsOf(document_, id_);
    for (const Point offset : offsets)
        if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) throw HostError("距离无效");
    if (offsets.empty()) return {};
    if (target.ids.size() != 1) {
        // Several shapes behind one handle are copied each time in turn.
        std::vector<NodeId> copies;
        for (const Point offset : offsets) copies.push_back(Access::id(Duplicate(offset.x, offset.y)));
        return Access::range(document_, copies);
    }
    const NodeId id = target.ids.front();
    checkShape(target.state, id);
    Change change(target.state);
    auto& model = target.state.model;
    const auto moves = [&](size_t i) {
        return Matrix::translation({target.state.toMm(offsets[i].x), target.state.toMm(offsets[i].y)});
    };
    // Moving such a container takes more than changing its own transform, so the copies are first
    // made in place and then moved through transformShape.
    if (model.isClip(id) && !model.shape(id).contentsLocked) {
        // Contents that stay where they are when their container moves are each moved back.
        const std::vector<NodeId> copies =
            model.insertCopies(model.parent(id), model.indexOf(id) + 1, id, offsets.size());
        for (size_t i = 0; i < copies.size(); ++i)
            if (offsets[i].x != 0 || offsets[i].y != 0) transformShape(target.state, copies[i], moves(i));
        return Access::range(document_, copies);
    }
    // Each copy is made where it goes: moved, as transformShape moves a shape, within its parent's space.
    const Matrix parent = model.parentToLayer(id), own = model.shape(id).transform;
    std::vector<Matrix> transforms;
    transforms.reserve(offsets.size());
    // A zero offset takes the original transform as it is, which spares it the rounding of
    // multiplying by a matrix and its inverse.
    for (size_t i = 0; i < offsets.size(); ++i)
        transforms.push_back(offsets[i].x != 0 || offsets[i].y != 0
                                 ? own.then(parent).then(moves(i)).then(parent.inverse())
                                 : own);
    return Access::range(document_,
                         model.insertCopies(model.parent(id), model.indexOf(id) + 1, id, transforms));
}

namespace {

/// The shape and all it holds, counted until the count passes `most`. Contents read only to be counted
/// are let go again, so that they stay as unread as they were.
void countWithin(const Shape& shape, int most, int& count) {
    // The shape itself is counted before its contents are looked at, so once the limit is passed
    // nothing further is read.
    if (++count > most || !shape.contents) return;
    // Must be asked before shapes() is called, since that call is what reads the contents.
    const bool parsed = shape.contents->isParsed();
    for (const Shape& inside : shape.contents->shapes()) {
        countWithin(inside, most, count);
        if (count > most) break;
    }
    if (!parsed) shape.contents->forget();
}

}  // namespace

// Up to `most` the result is exact; beyond it the count stops at most + 1, which only says that
// there are more. With most = 3, a group of ten gives 4. One counter runs through all targets, so
// the limit holds for them together.
int HostShape::CountWithin(int most) const {
    const Target target = targetsOf(document_, id_);
    int count = 0;
    for (NodeId id : outermost(target.state, target.ids)) {
        checkShape(target.state, id);
        countWithin(target.state.model.value(id), most, count);
        if (count > most) break;
    }
    return count;
}

void HostShape::Delete() {
    Target target = targetsOf(document_, id_);
    Change change(target.state);
    for (NodeId id : outermost(target.state, target.ids)) deleteShape(target.state, id);
}

// Each copied shape takes its full matrix to the layer as its own transform, so it no longer
// depends on the groups it was in. The list is built completely before it replaces the
// application's clipboard, so an error on the way leaves the earlier contents there.
void HostShape::Copy() const {
    const Target target = targetsOf(document_, id_);
    std::vector<Shape> copied;
    for (NodeId id : stacked(target.state, outermost(target.state, target.ids))) {
        Shape value = target.state.model.value(id);
        value.transform = target.state.model.toLayer(id);
        copied.push_back(std::move(value));
    }
    target.state.app()->clipboard = std::move(copied);
}

HostShape HostShape::Group() {
    Target target = targetsOf(document_, id_);
    NodeId group = 0;
    {
        // The inner scope ends the Change before the selection is altered.
        Change change(target.state);
        group = groupShapes(target.state, target.ids);
    }
    // Grouping through the selection handle selects the new group alone, so the handle afterwards
    // stands for that group.
    if (id_ == kSelectionShape) select(target.state, {group}, true);
    return Access::shape(document_, group);
}

void HostShape::Ungroup() { UngroupToRange(); }

// Takes apart one level only. Shapes that are not groups pass through, so a selection of a group
// of A and B and a single C gives A, B, C. Through the selection handle, that list also becomes
// the new selection.
HostShapeRange HostShape::UngroupToRange() {
    Target target = targetsOf(document_, id_);
    std::vector<NodeId> members;
    {
        Change change(target.state);
        for (NodeId id : target.ids) {
            if (!target.state.model.shape(id).hasMembers()) {
                members.push_back(id);  // stays as it is, and selected
                continue;
            }
            for (NodeId member : ungroupShape(target.state, id)) members.push_back(member);
        }
    }
    if (id_ == kSelectionShape) select(target.state, members, true);
    return Access::range(document_, members);
}

void HostShape::UngroupAll() {
    Target target = targetsOf(document_, id_);
    std::vector<NodeId> members;
    {
        Change change(target.state);
        for (NodeId id : target.ids)
            for (NodeId member : ungroupAll(target.state, id)) members.push_back(member);
    }
    if (id_ == kSelectionShape) select(target.state, members, true);
}

HostShapeRange HostShape::UngroupOneLevel() { return UngroupToRange(); }

void HostShape::ConvertToCurves() {
    Target target = targetsOf(document_, id_);
    Change change(target.state);
    for (NodeId id : target.ids) convertToCurves(target.state, id);
}

// Merges the outlines of the targets into the first of them, which keeps its id and its place, and
// then removes the others.
HostShape HostShape::Combine() {
    Target target = targetsOf(document_, id_);
    DocumentState& state = target.state;
    std::vector<NodeId> ids = outermost(state, target.ids);
    Change change(state);
    const NodeId first = ids.front();
    // With the even-odd rule, an area covered by two of the outlines becomes a hole.
    Path combined{.fillRule = drawing::FillRule::EvenOdd};
    // The result keeps the first shape's transform, so the outlines have to be expressed in its
    // own space: from each shape's space to the layer, then back through the inverse of the first
    // one's matrix.
    const Matrix into = state.model.toLayer(first).inverse();
    for (NodeId id : ids)
        combined.append(edgeOf(state.model.value(id)).transformed(state.model.toLayer(id).then(into)));
    Shape result = state.model.shape(first);
    result.type = ShapeType::Curve;
    result.text = nullptr;
    result.bitmap = nullptr;
    result.path = drawing::share(std::move(combined));
    // If the first target has members, the paint comes from the first shape inside it. This has to
    // be read here, before the members are removed below.
    if (result.hasMembers()) {
        const Shape value = state.model.value(first);
        if (value.contents && !value.contents->shapes().empty()) {
            result.fill = value.contents->shapes().front().fill;
            result.outline = value.contents->shapes().front().outline;
        }
    }
    // The first shape becomes the combined curve, keeping its handle.
    // Members and the other shapes go in one edit a parent, which shifts each list once.
    if (const std::vector<NodeId> members = state.model.children(first); !members.empty())
        state.model.removeAll(members);
    state.model.setShape(first, std::move(result));
    std::vector<NodeId> others;
    for (NodeId id : ids)
        if (id != first) others.push_back(id);
    if (!others.empty()) {
        // All are checked before the first is removed, so a failed check doesn't leave only some
        // of them gone.
        for (NodeId id : others) checkShape(state, id);
        state.model.removeAll(others);
        const std::unordered_set<NodeId> gone(others.begin(), others.end());
        // Removed shapes must leave the selection too, or it would go on holding ids of dead
        // nodes. The set lets one pass over the selection do this.
        std::erase_if(state.selection, [&](NodeId id) { return gone.contains(id); });
    }
    return Access::shape(document_, first);
}

HostShapeRange HostShape::BreakApart() {
    const NodeId id = single(document_, id_);
    DocumentState& state = *document_;
    const Shape& shape = state.model.shape(id);
    if (!shape.path || shape.hasMembers() || shape.text || shape.bitmap) throw HostError("只能拆分曲线");
    std::vector<NodeId> pieces{id};
    // A curve of one piece is already apart: its own handle is returned and no Change is opened.
    if (shape.path->subPaths.size() < 2) return Access::range(document_, pieces);
    Change change(state);
    // Path and shape are copied because `shape` refers into the model, and the setShape below
    // replaces what it refers to.
    const Path path = *shape.path;
    Shape first = shape;
    first.type = ShapeType::Curve;
    first.path = drawing::share(Path{.subPaths = {path.subPaths.front()}, .fillRule = path.fillRule});
    state.model.setShape(id, first);
    size_t index = state.model.indexOf(id);
    // The original becomes the first piece and keeps its id. The others copy its paint and
    // transform and go in one after the other in front of it: three subpaths at index 4 end up at
    // 4, 5 and 6, in path order.
    for (size_t i = 1; i < path.subPaths.size(); ++i) {
        Shape piece = first;
        piece.path = drawing::share(Path{.subPaths = {path.subPaths[i]}, .fillRule = path.fillRule});
        pieces.push_back(state.model.insertShape(state.model.parent(id), ++index, piece));
    }
    return Access::range(document_, pieces);
}

HostShapeRange HostShape::BreakApartTable() {
    const NodeId id = single(document_, id_);
    if (document_->model.shape(id).type != ShapeType::Table) throw HostError("不是表格");
    return Separate();
}

// Takes one compound shape apart with ungroupShape. Unlike UngroupToRange, it leaves the selection
// handling out and refuses types that are not compound.
HostShapeRange HostShape::Separate() {
    const NodeId id = single(document_, id_);
    DocumentState& state = *document_;
    if (!isCompound(state.model.shape(id).type)) throw HostError("这个对象不能拆分");
    std::vector<NodeId> members;
    {
        Change change(state);
        members = ungroupShape(state, id);
    }
    return Access::range(document_, members);
}

// The last argument to select decides between replacing the selection, as here, and adding to it,
// as in AddToSelection.
void HostShape::Select() {
    DocumentState& state = stateOf(document_);
    select(state, handleTargets(state, id_), true);
}

void HostShape::AddToSelection() {
    DocumentState& state = stateOf(document_);
    select(state, handleTargets(state, id_), false);
}

void HostShape::RemoveFromSelection() {
    DocumentState& state = stateOf(document_);
    // The loop runs over a copy of the ids, so erasing from the selection doesn't disturb it, even
    // when the handle is the selection itself. As the list is edited directly here and not through
    // select, touch is called by hand.
    for (NodeId id : handleTargets(state, id_)) std::erase(state.selection, id);
    state.touch();
}

bool HostShape::Selected() const {
    DocumentState& state = stateOf(document_);
    // For the selection handle the question is whether anything is selected. handleTargets is
    // avoided because it would throw on an empty selection, where the answer here is simply false.
    if (id_ == kSelectionShape) return !state.selected().empty();
    checkShape(state, id_);
    const auto selected = state.selected();
    return std::find(selected.begin(), selected.end(), id_) != selected.end();
}

HostFill HostShape::Fill() const {
    // Called for its checks only. The fill object gets the handle's own id and not the resolved
    // shapes, so one obtained from the selection handle carries the selection id on. Outline and
    // Transparency work the same way.
    handleTargets(stateOf(document_), id_);
    return Access::ofShape<HostFill>(document_, id_);
}

HostOutline HostShape::Outline() const {
    handleTargets(stateOf(document_), id_);
    return Access::ofShape<HostOutline>(document_, id_);
}

HostTransparency HostShape::Transparency() const {
    handleTargets(stateOf(document_), id_);
    return Access::ofShape<HostTransparency>(document_, id_);
}

bool HostShape::BlendsAsOne() const {
    DocumentState& state = stateOf(document_);
    const std::vector<NodeId> targets = handleTargets(state, id_);
    // The same test by which transparencyShapes keeps a group whole; several targets give false.
    return targets.size() == 1 && carriesTransparency(state.model.shape(targets.front()));
}

namespace {

bool allOf(const DocumentRef& document, HostId id, const std::function<bool(const Shape&)>& test) {
    DocumentState& state = stateOf(document);
    const auto shapes = paintingShapes(state, id);
    // Without the test for an empty list, a group that holds nothing would answer true, as all_of
    // does for no elements.
    return !shapes.empty() &&
           std::all_of(shapes.begin(), shapes.end(), [&](NodeId s) { return test(state.model.shape(s)); });
}

/// Sets a flag of each shape that paints for `id` and that `applies` to.
void setFlagOfAll(const DocumentRef& document, HostId id, bool Shape::*flag, bool value,
                  bool (*applies)(const Shape&)) {
    DocumentState& state = stateOf(document);
    const auto shapes = paintingShapes(state, id);
    Change scope(state);
    for (NodeId s : shapes)
        if (applies(state.model.shape(s))) state.model.setFlag(s, flag, value);
}

// Bitmaps keep their overprint setting in the same overprintsFill field as other shapes keep that
// of their fill. These two tests keep the setters apart: with a rectangle and a bitmap selected,
// SetOverprintFill changes only the rectangle and SetOverprintBitmap only the bitmap.
bool isBitmap(const Shape& shape) { return shape.bitmap != nullptr; }
bool isNoBitmap(const Shape& shape) { return !shape.bitmap; }

}  // namespace

bool HostShape::OverprintFill() const {
    return allOf(document_, id_, [](const Shape& s) { return s.overprintsFill; });
}
void HostShape::SetOverprintFill(bool value) {
    setFlagOfAll(document_, id_, &Shape::overprintsFill, value, isNoBitmap);
}
bool HostShape::OverprintOutline() const {
    return allOf(document_, id_, [](const Shape& s) { return s.overprintsOutline; });
}
void HostShape::SetOverprintOutline(bool value) {
    setFlagOfAll(document_, id_, &Shape::overprintsOutline, value, [](const Shape&) { return true; });
}
// True only if every shape that paints is a bitmap with the flag set; one curve among them makes
// it false.
bool HostShape::OverprintBitmap() const {
    return allOf(document_, id_, [](const Shape& s) { return s.bitmap && s.overprintsFill; });
}
void HostShape::SetOverprintBitmap(bool value) {
    setFlagOfAll(document_, id_, &Shape::overprintsFill, value, isBitmap);
}

// Looks at the targets themselves and not at what a group holds, and SetLocked writes the flag at
// the same level.
bool HostShape::Locked() const {
    auto [state, ids] = targetsOf(document_, id_);
    return std::all_of(ids.begin(), ids.end(), [&](NodeId id) { return state.model.shape(id).locked; });
}

void HostShape::SetLocked(bool value) {
    auto [state, ids] = targetsOf(document_, id_);
    Change change(state);
    for (NodeId id : ids) state.model.setFlag(id, &Shape::locked, value);
}

HostShapes HostShape::Shapes() const {
    auto [state, ids] = targetsOf(document_, id_);
    // For the selection, the shapes are listed now, in stacking order; for a group, its id is
    // passed instead of a list.
    if (id_ == kSelectionShape) return Access::shapes(document_, 4, 0, stacked(state, ids));
    if (!state.model.shape(id_).hasMembers()) throw HostError("这个对象不是群组");
    return Access::shapes(document_, 2, id_);
}

// Returns an empty object for a shape that is not a clip, so callers can use this to ask whether
// it is one.
HostPowerClip HostShape::PowerClip() const {
    const NodeId id = single(document_, id_);
    return document_->model.isClip(id) ? Access::ofShape<HostPowerClip>(document_, id) : HostPowerClip{};
}

void HostShape::AddToPowerClip(const HostShape& container, bool centre) {
    Target target = targetsOf(document_, id_);
    const NodeId frame = otherShape(document_, container);
    DocumentState& state = target.state;
    const Shape& frameShape = state.model.shape(frame);
    // A frame needs a path of its own to clip with, so groups, text and shapes without a path are
    // refused before anything is changed.
    if (frameShape.hasMembers() || !frameShape.path || frameShape.text)
        throw HostError("这个对象不能作为图框");
    Change change(state);
    for (NodeId id : stacked(state, outermost(state, target.ids))) {
        if (id == frame) throw HostError("对象不能放进它自己里面");
        // Each shape goes to the end of the frame's list, and as they come back to front their
        // stacking order is kept.
        reparent(state, id, frame, state.model.children(frame).size());
    }
    if (centre) {
        // The contents are centred by their joint box with a single shift, so they keep their
        // arrangement. If either side has no extent there is no centre to work with, and they stay
        // where they are.
        const auto contents = unitedBounds(state, target.ids);
        const auto frameBox = layerBounds(state, frame);
        if (contents && frameBox)
            transformShapes(state, target.ids, Matrix::translation(frameBox->centre() - contents->centre()));
    }
}

void HostShape::EncloseInPowerClip(const HostShape& container) {
    Target target = targetsOf(document_, id_);
    if (target.ids.size() != 1) throw HostError("只能放入一个对象");
    const NodeId id = target.ids.front();
    const NodeId frame = otherShape(document_, container);
    DocumentState& state = target.state;
    drawing::Document& model = state.model;
    const Shape& frameShape = model.shape(frame);
    if (frameShape.hasMembers() || !frameShape.path || frameShape.text)
        throw HostError("这个对象不能作为图框");
    if (!model.children(frame).empty()) throw HostError("图框里已有内容");
    Change change(state);
    // Both positions in layer space are recorded before the tree changes, because toLayer gives
    // something else once the parents have changed.
    const Matrix shapeWorld = model.toLayer(id), frameWorld = model.toLayer(frame);
    model.enclose(id, frame);
    // Gives each node the transform that, followed by its new parent's matrix, yields the recorded
    // position again. The frame is settled first, since the matrix above the enclosed shape
    // depends on it. Nodes whose transform comes out the same are not written.
    for (const auto& [node, world] : {std::pair{frame, frameWorld}, std::pair{id, shapeWorld}}) {
        Shape moved = model.shape(node);
        moved.transform = world.then(model.parentToLayer(node).inverse());
        if (!(moved.transform == model.shape(node).transform)) model.setShape(node, std::move(moved));
    }
}

HostText HostShape::Text() const {
    const NodeId id = single(document_, id_);
    if (!document_->model.shape(id).text) throw HostError("这个对象不是文本");
    // The resolved id is passed on, not the handle's own, so the text object stays with this shape
    // even if the selection changes later.
    return Access::ofShape<HostText>(document_, id);
}

HostCurve HostShape::Curve() const {
    const NodeId id = single(document_, id_);
    const Shape& shape = document_->model.shape(id);
    if (!shape.path || shape.hasMembers() || shape.text || shape.bitmap) throw HostError("这个对象不是曲线");
    return Access::curve(CurveSlot::live(document_, id));
}

HostBitmap HostShape::Bitmap() const {
    const NodeId id = single(document_, id_);
    if (!document_->model.shape(id).bitmap) throw HostError("这个对象不是位图");
    return Access::ofShape<HostBitmap>(document_, id);
}

HostEffects HostShape::Effects() const {
    const NodeId id = single(document_, id_);
    return Access::ofShape<HostEffects>(document_, id);
}

HostEffect HostShape::Effect() const {
    const NodeId id = single(document_, id_);
    return isCompound(document_->model.shape(id).type) ? Access::ofShape<HostEffect>(document_, id)
                                                       : HostEffect{};
}

HostSymbol HostShape::Symbol() const {
    const NodeId id = single(document_, id_);
    if (document_->model.shape(id).type != ShapeType::Symbol) throw HostError("这个对象不是符号");
    return Access::ofShape<HostSymbol>(document_, id);
}

HostEmbeddedContents HostShape::EmbeddedContents() const {
    const NodeId id = single(document_, id_);
    const Shape& shape = document_->model.shape(id);
    if (!shape.embedded) throw HostError("这个对象不是嵌入对象");
    // This is a copy, as the resolutions are adjusted below and the measured values must stay as
    // they are for later calls.
    HostEmbeddedContents used = *contentsUsed(*shape.embedded);
    // Images were measured in the object's own space; a scaled object prints them at another resolution.
    const Matrix& t = shape.transform;
    // The root of the determinant is the mean scale of both directions: doubling width and height
    // gives a determinant of 4 and a scale of 2, so an image of 300 now prints at 150. A scale of
    // 0 is left out below, as it can't be divided by.
    const double scale = std::sqrt(std::abs(t.a * t.d - t.b * t.c));
    if (scale > 0 && scale != 1)
        for (HostEmbeddedImage& image : used.images) {
            image.resolutionX =
                static_cast<int>(std::min(std::lround(image.resolutionX / scale), 1000000000L));
            image.resolutionY =
                static_cast<int>(std::min(std::lround(image.resolutionY / scale), 1000000000L));
        }
    return used;
}

// Returns how many fonts the embedded object still uses afterwards, so 0 means that no font is
// left in it.
int HostShape::OutlineEmbeddedText() {
    auto [state, ids] = targetsOf(document_, id_);
    if (ids.size() != 1 || !state.model.shape(ids.front()).embedded) throw HostError("这个对象不是嵌入对象");
    const NodeId id = ids.front();
    const drawing::PdfFragment& fragment = *state.model.shape(id).embedded;
    // Most objects neither show text nor set a font that no text is shown in: those are not read again.
    const bool setsFont = !fragment.content.empty() && fragment.content.find("Tf") != std::string::npos;
    if (!setsFont && contentsUsed(fragment)->fonts.empty()) return 0;
    const drawing::OutlinedText outlined = drawing::outlineText(fragment);
    // No fragment comes back when there is nothing to replace, and the shape is then left
    // unedited.
    if (outlined.fragment) {
        Change change(state);
        Shape changed = state.model.shape(id);
        changed.embedded = outlined.fragment;
        state.model.setShape(id, std::move(changed));
    }
    // The fragment is fetched from the model again, because the edit above may have replaced the
    // one that `fragment` refers to.
    return static_cast<int>(contentsUsed(*state.model.shape(id).embedded)->fonts.size());
}

// Returns true only if the document was changed. Several targets, shapes that are not clips, and
// contents without a source or without fonts all give false rather than an error.
bool HostShape::UnfontImportedPage() {
    auto [state, ids] = targetsOf(document_, id_);
    if (ids.size() != 1) return false;
    const NodeId id = ids.front();
    const Shape& value = state.model.value(id);
    if (!value.isClip() || !value.contents->source()) return false;
    if (contentsUsed(*value.contents->source())->fonts.empty()) return false;
    Change change(state);
    Shape changed = state.model.shape(id);
    // The new contents are built from the shapes alone, without the source fragment, and the fonts
    // were listed for that fragment. They are put in with setShapeWithContents, since here the
    // contents themselves are what changes.
    changed.contents = std::make_shared<const drawing::Contents>(value.contents->shapes());
    state.model.setShapeWithContents(id, std::move(changed));
    return true;
}

HostDataFields HostShape::DataFields() const {
    const NodeId id = single(document_, id_);
    return Access::ofShape<HostDataFields>(document_, id);
}

// The meaning depends on the type. A polygon gives the number of segments in its first subpath, so
// six segments give 6. A rectangle gives 0 for up to four segments and 1 for more, such as eight
// when its corners have segments of their own. Anything else, or a shape without a path, gives 0.
int HostShape::SubType() const {
    const NodeId id = single(document_, id_);
    const Shape& shape = document_->model.shape(id);
    if (shape.type == ShapeType::Polygon && shape.path && !shape.path->subPaths.empty())
        return static_cast<int>(shape.path->subPaths.front().segments.size());
    if (shape.type == ShapeType::Rectangle && shape.path && !shape.path->subPaths.empty())
        return shape.path->subPaths.front().segments.size() > 4 ? 1 : 0;
    return 0;
}

}  // namespace ovelin
