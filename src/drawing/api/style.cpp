/*
 * Reads and changes the fills, outlines and transparencies of the shapes behind a handle, which
 * may stand for one shape, a group or the selection. Handles keep a document and an id, and the
 * shapes are looked up anew at each call. Reads go through shared, which needs all shapes to
 * agree, or through firstPainted, which takes the first. Most writes go through changeEach, which
 * edits copies inside one Change; changePaints builds on it for fountains and patterns. Colours
 * are handed out as live slots whose read and write functions come back to these same helpers.
 */
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "drawing/api/operations.h"
#include "drawing/api/slots.h"

namespace ovelin {

using namespace drawing::api;
using drawing::Colour;
using drawing::Fill;
using drawing::Fountain;
using drawing::FountainStop;
using drawing::NodeId;
using drawing::Outline;
using drawing::Pattern;
using drawing::Shape;
using drawing::Transparency;

namespace {

// Also serves as a check, since it throws for a null or closed document and for a dead shape.
std::vector<NodeId> painted(const DocumentRef& document, NodeId id) {
    return paintingShapes(stateOf(document), id);
}

/// The shapes whose own fill and outline, or (`ofTransparency`) transparency, the handle's are.
std::vector<NodeId> styled(DocumentState& state, NodeId id, bool ofTransparency) {
    return ofTransparency ? transparencyShapes(state, id) : paintingShapes(state, id);
}

/// Changes every shape whose own fill and outline, or (`ofTransparency`) transparency, the handle's are,
/// as one step.
void changeEach(const DocumentRef& document, NodeId id, bool ofTransparency,
                const std::function<void(Shape&)>& change) {
    DocumentState& state = stateOf(document);
    // The shapes are resolved before the Change opens, so a dead shape throws without starting a
    // step. An exception from `change` later on rolls back the shapes already written.
    const auto shapes = styled(state, id, ofTransparency);
    Change scope(state);
    for (NodeId shape : shapes) {
        const Shape& before = state.model.shape(shape);
        Shape changed = before;
        change(changed);
        // Runs after the change and before the comparison, so whatever it adjusts in `changed`
        // counts as part of the edit.
        drawing::keepKnockout(before, changed);
        // A shape that ends up equal to what it was is not written to the model.
        if (!(changed == before)) state.model.setShape(shape, std::move(changed));
    }
}

/// Changes every painting shape of the handle, as one step.
void changeEach(const DocumentRef& document, NodeId id, const std::function<void(Shape&)>& change) {
    changeEach(document, id, false, change);
}

/// The value that all painting shapes share, or `mixed`.
template <typename Value>
Value shared(const DocumentRef& document, NodeId id, const std::function<Value(const Shape&)>& read,
             Value mixed, bool ofTransparency = false) {
    // An empty group reads as `mixed`, just as differing shapes do. With fill types Uniform,
    // Uniform and Fountain the result is `mixed` too, so callers pass the value that should stand
    // for "no single answer".
    DocumentState& state = stateOf(document);
    const auto shapes = styled(state, id, ofTransparency);
    if (shapes.empty()) return mixed;
    const Value first = read(state.model.shape(shapes.front()));
    for (NodeId shape : shapes)
        if (!(read(state.model.shape(shape)) == first)) return mixed;
    return first;
}

// Speaks for the whole handle by its first shape, even when the others differ. The reference
// points into the model, so it must not be used after a change to that shape.
const Shape& firstPainted(const DocumentRef& document, NodeId id, bool ofTransparency = false) {
    DocumentState& state = stateOf(document);
    const auto shapes = styled(state, id, ofTransparency);
    if (shapes.empty()) throw HostError("群组中没有对象");
    return state.model.shape(shapes.front());
}

std::shared_ptr<ColourSlot> liveColour(const DocumentRef& document, std::function<Colour()> read,
                                       std::function<void(const Colour&)> write) {
    return ColourSlot::live(document, std::move(read), std::move(write));
}

/// A live colour of every painting shape: it reads the one they all share (no colour when they differ)
/// and writes each.
HostColor sharedColour(const DocumentRef& document, NodeId id, std::function<Colour(const Shape&)> read,
                       std::function<void(Shape&, const Colour&)> write) {
    // The result is dropped on purpose: the call makes a dead shape or a closed document throw
    // when the handle is made, not at its first use.
    painted(document, id);
    // Both functions copy what they need, because the colour outlives this call. They resolve the
    // id each time they run, so the colour of a selection follows what is selected at that moment.
    // The inner lambda may capture by reference, as changeEach has finished with it before
    // returning.
    return Access::colour(liveColour(
        document, [=] { return shared<Colour>(document, id, read, Colour{}); },
        [=](const Colour& colour) { changeEach(document, id, [&](Shape& s) { write(s, colour); }); }));
}

// --- Fountains and patterns: of the fill or of the transparency ---

/// The fountain or the pattern (`Paint`) of a shape or of a const one.
template <typename Paint, typename AnyShape>
auto& paintOf(AnyShape& shape, bool ofTransparency) {
    // Returning auto& keeps the constness of the shape, so one template serves both for looking
    // and for changing.
    if constexpr (std::is_same_v<Paint, Fountain>)
        return ofTransparency ? shape.transparency->fountain : shape.fill->fountain;
    else
        return ofTransparency ? shape.transparency->pattern : shape.fill->pattern;
}

/// The fountain or pattern slot of a fill or a transparency being changed.
template <typename Paint, typename Style>
auto& paintOf(Style& style) {
    if constexpr (std::is_same_v<Paint, Fountain>)
        return style.fountain;
    else
        return style.pattern;
}

/// The fountain or pattern of the first painting shape; refused when it has none.
template <typename Paint>
const Paint& requirePaint(const DocumentRef& document, NodeId id, bool ofTransparency) {
    // Looks at the first shape only; others of the handle may lack the paint, and changePaints
    // passes over those. The test is on the pointer, not on the type of the fill or transparency.
    const auto& paint = paintOf<Paint>(firstPainted(document, id, ofTransparency), ofTransparency);
    if (!paint) throw HostError(std::is_same_v<Paint, Fountain> ? "不是渐变填充" : "不是图样填充");
    return *paint;
}

/// Changes the fountain or pattern of every painting shape that has one, as one step.
template <typename Paint>
void changePaints(const DocumentRef& document, NodeId id, bool ofTransparency,
                  const std::function<void(Paint&)>& change) {
    changeEach(document, id, ofTransparency, [&](Shape& shape) {
        // Looks through a const reference and calls edit() only once a paint is found, so a shape
        // without one stays equal to its former self and changeEach does not write it.
        const Shape& unchanged = shape;
        const auto& paint = paintOf<Paint>(unchanged, ofTransparency);
        if (!paint) return;
        // The paint is shared, so a copy is changed and put in as a new one; whoever else holds
        // the old paint keeps it as it was.
        Paint changed = *paint;
        change(changed);
        if (ofTransparency)
            paintOf<Paint>(shape.transparency.edit()) = drawing::share(std::move(changed));
        else
            paintOf<Paint>(shape.fill.edit()) = drawing::share(std::move(changed));
    });
}

// The own-space box of a painting shape.
Box ownBox(const Shape& shape) {
    // Measured with the inverse of the shape's transform, so a rotated shape gets the box it had
    // before rotation. A shape without bounds gets a unit box, which gives a fountain some length
    // to run over.
    const auto box = boundsOf(shape, shape.transform.inverse());
    return box.value_or(Box{0, 0, 1, 1});
}

Fountain fountainAcross(const Box& box, const Colour& start, const Colour& end, FountainType type,
                        double angle) {
    Fountain fountain{.type = type, .stops = {{0, start}, {1, end}}};
    const Point centre = box.centre();
    // A radial fountain ignores the angle. Its radius is half the diagonal, so it reaches the
    // corners: a box of 30 by 40 gives 25.
    if (type == FountainType::Radial) {
        fountain.start = fountain.end = centre;
        fountain.endRadius = std::hypot(box.width, box.height) / 2;
        return fountain;
    }
    // The reach is half the box's extent along the direction, so the ends touch the box's
    // outermost corners at any angle. For a box of 100 by 50 it is 50 at 0 degrees, 25 at 90 and
    // about 53 at 45.
    const Point direction = Matrix::rotation(angle).mapVector({1, 0});
    const double reach = std::abs(direction.x) * box.width / 2 + std::abs(direction.y) * box.height / 2;
    fountain.start = centre - direction * reach;
    fountain.end = centre + direction * reach;
    return fountain;
}

}  // namespace

// --- Fill ------------------------------------------------------------------------------------------------

FillType HostFill::Type() const {
    // None means either that no shape has a fill or that their types differ, so Fountain() and
    // Pattern() refuse a mixed selection.
    return shared<FillType>(
        document_, shape_, [](const Shape& s) { return s.fill->type; }, FillType::None);
}

void HostFill::ApplyNoFill() {
    changeEach(document_, shape_, [](Shape& s) { s.fill = Fill{}; });
}

// A fountain or pattern fill reads as no colour. Writing replaces the whole fill, so a fountain or
// pattern that was there is gone.
HostColor HostFill::UniformColor() const {
    return sharedColour(
        document_, shape_,
        [](const Shape& s) { return s.fill->type == FillType::Uniform ? s.fill->colour : Colour{}; },
        [](Shape& s, const Colour& colour) { s.fill = Fill::uniform(colour); });
}

void HostFill::ApplyUniformFill(const HostColor& colour) {
    const auto& slot = Access::slot(colour);
    if (!slot) throw HostError("颜色不存在");
    // Read once, before anything changes: the colour may be live and belong to one of the shapes
    // about to be filled.
    const Colour value = slot->read();
    // No colour becomes an empty fill, so that Type() then gives None instead of Uniform.
    changeEach(document_, shape_,
               [&](Shape& s) { s.fill = value.type == ColorType::None ? Fill{} : Fill::uniform(value); });
}

void HostFill::ApplyFountainFill(const HostColor& start, const HostColor& end, FountainType type,
                                 double angle) {
    if (!Access::slot(start) || !Access::slot(end)) throw HostError("颜色不存在");
    if (type != FountainType::Linear && type != FountainType::Radial) throw HostError("渐变类型无效");
    const Colour from = Access::slot(start)->read(), to = Access::slot(end)->read();
    changeEach(document_, shape_, [&](Shape& s) {
        // The box is taken shape by shape, so in a selection the fountain runs across each shape
        // by itself, not across them all together.
        s.fill = Fill{.type = FillType::Fountain,
                      .fountain = drawing::share(fountainAcross(ownBox(s), from, to, type, angle))};
    });
}

HostFountainFill HostFill::Fountain() const {
    if (Type() != FillType::Fountain) throw HostError("不是渐变填充");
    return Access::ofFountain<HostFountainFill>(document_, shape_, false);
}

HostPatternFill HostFill::Pattern() const {
    if (Type() != FillType::Pattern) throw HostError("不是图样填充");
    return Access::ofFountain<HostPatternFill>(document_, shape_, false);
}

// --- Fountains -------------------------------------------------------------------------------------------

FountainType HostFountainFill::Type() const {
    return requirePaint<Fountain>(document_, shape_, ofTransparency_).type;
}

void HostFountainFill::SetType(FountainType type) {
    if (type != FountainType::Linear && type != FountainType::Radial) throw HostError("渐变类型无效");
    // changePaints silently skips shapes without a fountain; this call is what makes the setter
    // throw when the first shape has none.
    requirePaint<Fountain>(document_, shape_, ofTransparency_);
    changePaints<Fountain>(document_, shape_, ofTransparency_, [&](Fountain& f) {
        // Without this, setting Radial a second time would measure between start and end after
        // they have met in the centre, and the radius would become 0.
        if (f.type == type) return;
        f.type = type;
        if (type == FountainType::Radial) {
            const Point centre = (f.start + f.end) * 0.5;
            // The radius must be taken before the two points are moved together. A line from (0,
            // 0) to (100, 0) becomes a circle around (50, 0) with radius 50.
            f.endRadius = std::hypot(f.end.x - f.start.x, f.end.y - f.start.y) / 2;
            f.start = f.end = centre;
            f.startRadius = 0;
        }
    });
}

HostFountainColors HostFountainFill::Colors() const {
    requirePaint<Fountain>(document_, shape_, ofTransparency_);
    return Access::ofFountain<HostFountainColors>(document_, shape_, ofTransparency_);
}

HostColor HostFountainFill::StartColor() const { return Colors().Item(1).Color(); }
HostColor HostFountainFill::EndColor() const {
    // The last stop is found now and its index is kept in the colour; stops added later do not
    // move it.
    const HostFountainColors colours = Colors();
    return colours.Item(colours.Count()).Color();
}

// The angle as seen on the page, from the first shape: the fountain's own transform comes first,
// then the shape's. A fountain at 30 degrees in a shape rotated by 90 reads 120 when its own
// transform adds no turn.
double HostFountainFill::Angle() const {
    const Fountain& fountain = requirePaint<Fountain>(document_, shape_, ofTransparency_);
    DocumentState& state = stateOf(document_);
    // front() has something to return, since requirePaint has already thrown for an empty group.
    const NodeId shape = styled(state, shape_, ofTransparency_).front();
    const Matrix toPage = fountain.transform.then(state.model.toLayer(shape));
    const Point direction = toPage.mapVector(fountain.end - fountain.start);
    // The two points coincide in a radial fountain made here, which therefore has no direction and
    // reads 0.
    if (direction.x == 0 && direction.y == 0) return 0;
    double angle = toDegrees(std::atan2(direction.y, direction.x));
    // atan2 gives negative angles for the lower half of the circle; -90 becomes 270.
    if (angle < 0) angle += 360;
    return std::round(angle * 1e9) / 1e9;
}

int HostFountainColors::Count() const {
    return static_cast<int>(requirePaint<Fountain>(document_, shape_, ofTransparency_).stops.size());
}

// Indexes count from 1. The handle keeps just the number, so later calls have to check again that
// the stop exists.
HostFountainColor HostFountainColors::Item(int index) const {
    if (index < 1 || index > Count()) throw HostError("序号超出范围");
    return Access::indexed(Access::ofFountain<HostFountainColor>(document_, shape_, ofTransparency_), index);
}

HostColor HostFountainColor::Color() const {
    requirePaint<Fountain>(document_, shape_, ofTransparency_);
    // Copied into locals because the lambdas would otherwise capture `this`, and the handle is
    // often a temporary, as in Item(1).Color(), that is gone before the colour is used.
    const DocumentRef document = document_;
    const NodeId id = shape_;
    const bool transparency = ofTransparency_;
    const size_t stop = static_cast<size_t>(index_ - 1);
    // The number of stops may have changed since the handle was made, and may differ between
    // shapes. A missing stop reads as no colour, and writing leaves shapes without it as they are.
    return Access::colour(liveColour(
        document,
        [=] {
            const Fountain& fountain = requirePaint<Fountain>(document, id, transparency);
            return stop < fountain.stops.size() ? fountain.stops[stop].colour : Colour{};
        },
        [=](const Colour& colour) {
            changePaints<Fountain>(document, id, transparency, [&](Fountain& f) {
                if (stop < f.stops.size()) f.stops[stop].colour = colour;
            });
        }));
}

double HostFountainColor::Position() const {
    const Fountain& fountain = requirePaint<Fountain>(document_, shape_, ofTransparency_);
    const size_t stop = static_cast<size_t>(index_ - 1);
    if (stop >= fountain.stops.size()) throw HostError("序号超出范围");
    // Stops are kept from 0 to 1 and reported in percent. The rounding removes noise: 0.07 times
    // 100 is 7.000000000000001 and comes out as 7.
    return std::round(fountain.stops[stop].position * 100 * 1e9) / 1e9;
}

void HostFountainColor::SetPosition(double position) {
    const Fountain& fountain = requirePaint<Fountain>(document_, shape_, ofTransparency_);
    const size_t stop = static_cast<size_t>(index_ - 1);
    // The first and last stop stay where they are. Passing this test also guarantees that both
    // neighbours read below exist.
    if (stop == 0 || stop + 1 >= fountain.stops.size()) throw HostError("渐变的两端不能移动");
    const double at = position / 100;
    // Stops must stay in order: with stops at 0, 0.3 and 1, the middle one may go anywhere from 0
    // to 100 percent. Written as a negation so that NaN is refused too.
    if (!(at >= fountain.stops[stop - 1].position && at <= fountain.stops[stop + 1].position))
        throw HostError("位置超出范围");
    changePaints<Fountain>(document_, shape_, ofTransparency_, [&](Fountain& f) {
        // Another shape may have fewer stops; where this one would be missing or the last, that
        // shape is left alone.
        if (stop + 1 < f.stops.size()) f.stops[stop].position = at;
    });
}

// --- Patterns --------------------------------------------------------------------------------------------

namespace {

HostColor patternColour(const DocumentRef& document, NodeId id, bool ofTransparency, bool first) {
    // Refuses at once when the first shape has no pattern. If the pattern is removed afterwards,
    // reading the colour throws, while writing passes over the shapes that have none.
    requirePaint<Pattern>(document, id, ofTransparency);
    return Access::colour(liveColour(
        document,
        [=] {
            const Pattern& pattern = requirePaint<Pattern>(document, id, ofTransparency);
            return first ? pattern.first : pattern.second;
        },
        [=](const Colour& colour) {
            changePaints<Pattern>(document, id, ofTransparency,
                                  [&](Pattern& p) { (first ? p.first : p.second) = colour; });
        }));
}

}  // namespace

HostColor HostPatternFill::FirstColor() const {
    return patternColour(document_, shape_, ofTransparency_, true);
}
HostColor HostPatternFill::SecondColor() const {
    return patternColour(document_, shape_, ofTransparency_, false);
}

bool HostPatternFill::TransformWithShape() const {
    return requirePaint<Pattern>(document_, shape_, ofTransparency_).transformsWithShape;
}

void HostPatternFill::SetTransformWithShape(bool value) {
    // As in SetType, this makes the call fail where changePaints alone would do nothing.
    requirePaint<Pattern>(document_, shape_, ofTransparency_);
    changePaints<Pattern>(document_, shape_, ofTransparency_,
                          [&](Pattern& p) { p.transformsWithShape = value; });
}

// --- Outline ---------------------------------------------------------------------------------------------

OutlineType HostOutline::Type() const {
    return shared<OutlineType>(
        document_, shape_, [](const Shape& s) { return s.outline->type; }, OutlineType::None);
}

void HostOutline::SetNoOutline() {
    // Only the type changes; width, colour and dashes stay in the shape, so writing a colour later
    // brings the same line back.
    changeEach(document_, shape_, [](Shape& s) { s.outline.edit().type = OutlineType::None; });
}

namespace {

// The width as it shows on the page, in millimetres.
double pageWidth(const DocumentState& state, NodeId id) {
    // A width that scales with its shape is stored in the shape's own space. Stored as 1 in a
    // shape enlarged twice, it shows as 2 mm.
    const Outline& outline = state.model.shape(id).outline;
    if (outline.type == OutlineType::None) return 0;
    return outline.scalesWithShape ? outline.width * state.model.toLayer(id).meanScale() : outline.width;
}

}  // namespace

double HostOutline::Width() const {
    DocumentState& state = stateOf(document_);
    const auto shapes = paintingShapes(state, shape_);
    // An empty group has width 0 here, whereas the getters that use firstPainted throw for it.
    if (shapes.empty()) return 0;
    return state.fromMm(pageWidth(state, shapes.front()));
}

void HostOutline::SetWidth(double width) {
    // The negated comparison catches NaN, and isfinite catches infinity.
    if (!(width >= 0) || !std::isfinite(width)) throw HostError("轮廓宽度无效");
    DocumentState& state = stateOf(document_);
    const double mm = state.toMm(width);
    const auto shapes = paintingShapes(state, shape_);
    Change change(state);
    for (NodeId id : shapes) {
        Shape changed = state.model.shape(id);
        // A shape without an outline gets a whole new solid black one; colour and dashes left over
        // from an earlier outline are not revived.
        if (changed.outline->type == OutlineType::None) changed.outline = Outline::solid(Colour::black(), mm);
        // The reverse of pageWidth: 2 mm asked for in a shape enlarged twice is stored as 1, so
        // that the page shows 2 mm.
        changed.outline.edit().width =
            changed.outline->scalesWithShape ? mm / state.model.toLayer(id).meanScale() : mm;
        state.model.setShape(id, std::move(changed));
    }
}

HostColor HostOutline::Color() const {
    return sharedColour(
        document_, shape_,
        [](const Shape& s) { return s.outline->type == OutlineType::None ? Colour{} : s.outline->colour; },
        [](Shape& s, const Colour& colour) {
            // Writing no colour hides the outline but keeps its former colour and its width. Any
            // other colour makes it solid, even if there was none before.
            if (colour.type == ColorType::None) {
                s.outline.edit().type = OutlineType::None;
                return;
            }
            s.outline.edit().type = OutlineType::Solid;
            s.outline.edit().colour = colour;
        });
}

void HostOutline::SetProperties(const HostOutlineProperties& properties) {
    DocumentState& state = stateOf(document_);
    // All properties are checked before the Change opens, so one bad value leaves every shape
    // untouched. An absent property means "leave as it is".
    if (properties.width && (!(*properties.width >= 0) || !std::isfinite(*properties.width)))
        throw HostError("轮廓宽度无效");
    if (properties.miterLimit && !(*properties.miterLimit >= 1)) throw HostError("斜接限制无效");
    std::optional<Colour> colour;
    if (properties.color) {
        if (!Access::slot(*properties.color)) throw HostError("颜色不存在");
        // Read before any shape changes, since it may be the live colour of one of them.
        colour = Access::slot(*properties.color)->read();
    }
    if (properties.dashes)
        for (double length : *properties.dashes)
            if (!(length >= 0)) throw HostError("虚线长度无效");
    const auto shapes = paintingShapes(state, shape_);
    Change change(state);
    for (NodeId id : shapes) {
        Shape changed = state.model.shape(id);
        Outline& outline = changed.outline.edit();
        // Only a width or a colour brings back a hidden outline; caps, joins or dashes alone are
        // stored while it stays hidden. Without a given colour it returns in black, not in the
        // colour it had before.
        if (outline.type == OutlineType::None && (properties.width || colour)) {
            outline.type = OutlineType::Solid;
            if (!colour) outline.colour = Colour::black();
        }
        // Must come before the width, whose conversion depends on the new setting, not the old
        // one.
        if (properties.scaleWithShape) outline.scalesWithShape = *properties.scaleWithShape;
        if (properties.width) {
            const double mm = state.toMm(*properties.width);
            outline.width = outline.scalesWithShape ? mm / state.model.toLayer(id).meanScale() : mm;
        }
        if (colour) outline.colour = *colour;
        if (properties.behindFill) outline.behindFill = *properties.behindFill;
        if (properties.lineCaps) outline.cap = *properties.lineCaps;
        if (properties.lineJoin) outline.join = *properties.lineJoin;
        if (properties.miterLimit) outline.miterLimit = *properties.miterLimit;
        if (properties.dashes) {
            // An empty list is stored as null, the form that DashLengths turns back into an empty
            // list.
            outline.dashes = properties.dashes->empty()
                                 ? nullptr
                                 : drawing::share(drawing::Dashes{.lengths = *properties.dashes});
        }
        if (!(changed == state.model.shape(id))) state.model.setShape(id, std::move(changed));
    }
}

bool HostOutline::BehindFill() const { return firstPainted(document_, shape_).outline->behindFill; }
bool HostOutline::ScaleWithShape() const { return firstPainted(document_, shape_).outline->scalesWithShape; }
LineCap HostOutline::LineCaps() const { return firstPainted(document_, shape_).outline->cap; }
LineJoin HostOutline::Join() const { return firstPainted(document_, shape_).outline->join; }

std::vector<double> HostOutline::DashLengths() const {
    const auto& dashes = firstPainted(document_, shape_).outline->dashes;
    return dashes ? dashes->lengths : std::vector<double>{};
}

// --- Transparency ----------------------------------------------------------------------------------------

TransparencyType HostTransparency::Type() const {
    // The last argument selects transparencyShapes, so a group with a transparency of its own
    // answers for itself and not through its members.
    return shared<TransparencyType>(
        document_, shape_, [](const Shape& s) { return s.transparency->type; }, TransparencyType::None, true);
}

TransparencyTarget HostTransparency::AppliedTo() const {
    return firstPainted(document_, shape_, true).transparency->target;
}

void HostTransparency::SetAppliedTo(TransparencyTarget target) {
    changeEach(document_, shape_, true, [&](Shape& s) { s.transparency.edit().target = target; });
}

void HostTransparency::ApplyNoTransparency() {
    // Puts back a default transparency, so the target and merge mode are reset as well; the Apply
    // methods below keep both.
    changeEach(document_, shape_, true, [](Shape& s) { s.transparency = Transparency{}; });
}

void HostTransparency::Remove() { ApplyNoTransparency(); }

void HostTransparency::ApplyUniformTransparency(double level) {
    if (!(level >= 0 && level <= 100)) throw HostError("透明度超出范围");
    changeEach(document_, shape_, true, [&](Shape& s) {
        s.transparency.edit().type = TransparencyType::Uniform;
        s.transparency.edit().level = level;
        // The old paints must go: requirePaint looks at the pointer, so a fountain handle taken
        // earlier would otherwise go on working on a uniform transparency.
        s.transparency.edit().fountain = nullptr;
        s.transparency.edit().pattern = nullptr;
    });
}

double HostTransparency::UniformLevel() const {
    const Transparency& transparency = firstPainted(document_, shape_, true).transparency;
    // Fountain and pattern transparencies keep their levels in their colours, so they read 0 here.
    return transparency.type == TransparencyType::Uniform ? transparency.level : 0;
}

void HostTransparency::SetUniformLevel(double level) { ApplyUniformTransparency(level); }

MergeMode HostTransparency::MergeMode() const {
    return firstPainted(document_, shape_, true).transparency->mergeMode;
}

void HostTransparency::SetMergeMode(ovelin::MergeMode mode) {
    changeEach(document_, shape_, true, [&](Shape& s) { s.transparency.edit().mergeMode = mode; });
}

namespace {

drawing::Colour levelGrey(double level) {
    if (!(level >= 0 && level <= 100)) throw HostError("透明度超出范围");
    // Level 0 gives 255, level 50 gives 127.5 and level 100 gives 0.
    return drawing::Colour::gray(255 * (1 - level / 100));  // white is opaque, black clear
}

}  // namespace

void HostTransparency::ApplyFountainTransparency(double startLevel, double endLevel, FountainType type,
                                                 double angle) {
    if (type != FountainType::Linear && type != FountainType::Radial) throw HostError("渐变类型无效");
    // Converted before changeEach, so a level out of range throws before any shape is touched.
    const drawing::Colour from = levelGrey(startLevel), to = levelGrey(endLevel);
    changeEach(document_, shape_, true, [&](Shape& s) {
        s.transparency.edit().type = TransparencyType::Fountain;
        s.transparency.edit().level = 0;
        // The same geometry as for fills, with greys in place of colours; the box is again each
        // shape's own.
        s.transparency.edit().fountain = drawing::share(fountainAcross(ownBox(s), from, to, type, angle));
        s.transparency.edit().pattern = nullptr;
    });
}

void HostTransparency::ApplyPatternTransparency(double firstLevel, double secondLevel,
                                                bool transformWithShape) {
    // The levels do not depend on the shape, so one pattern is built and each shape gets its own
    // shared copy of it.
    const drawing::Pattern pattern{.first = levelGrey(firstLevel),
                                   .second = levelGrey(secondLevel),
                                   .transformsWithShape = transformWithShape};
    changeEach(document_, shape_, true, [&](Shape& s) {
        s.transparency.edit().type = TransparencyType::Pattern;
        s.transparency.edit().level = 0;
        s.transparency.edit().fountain = nullptr;
        s.transparency.edit().pattern = drawing::share(pattern);
    });
}

HostFountainFill HostTransparency::Fountain() const {
    if (Type() != TransparencyType::Fountain) throw HostError("不是渐变透明");
    // The flag makes the fill's handle work on the transparency. Its stop colours are the greys
    // from levelGrey, so a start level of 0 reads as white.
    return Access::ofFountain<HostFountainFill>(document_, shape_, true);
}

HostPatternFill HostTransparency::Pattern() const {
    if (Type() != TransparencyType::Pattern) throw HostError("不是图样透明");
    return Access::ofFountain<HostPatternFill>(document_, shape_, true);
}

}  // namespace ovelin
