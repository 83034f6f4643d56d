#include "drawing/api/operations.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "drawing/query/query.h"

namespace ovelin::drawing::api {

void requireFinite(std::initializer_list<double> values) {
    for (double value : values)
        if (!(std::abs(value) <= kFarthest)) throw HostError("数值无效");
}

void checkShape(const DocumentState& document, NodeId id) {
    document.check();
    if (id <= 0 || !document.model.alive(id) || document.model.kind(id) != NodeKind::Shape)
        throw HostError("对象不存在");
}

void checkPage(const DocumentState& document, NodeId id) {
    document.check();
    if (!document.model.alive(id) || document.model.kind(id) != NodeKind::Page) throw HostError("页面不存在");
}

void checkLayer(const DocumentState& document, NodeId id) {
    document.check();
    if (!document.model.alive(id) || document.model.kind(id) != NodeKind::Layer)
        throw HostError("图层不存在");
}

std::optional<Box> layerBounds(const DocumentState& document, NodeId id, bool withOutline) {
    const Shape& value = document.model.value(id);
    const Matrix parent = document.model.parentToLayer(id);
    return withOutline ? paintedBoundsOf(value, parent) : boundsOf(value, parent);
}

std::optional<Box> unitedBounds(const DocumentState& document, const std::vector<NodeId>& ids,
                                bool withOutline) {
    std::optional<Box> total;
    for (NodeId id : ids) unite(total, layerBounds(document, id, withOutline));
    return total;
}

Box requireBounds(const DocumentState& document, const std::vector<NodeId>& ids) {
    const auto bounds = unitedBounds(document, ids);
    if (!bounds) throw HostError("对象没有尺寸");
    return *bounds;
}

Point referencePoint(const Box& box, ReferencePoint point) {
    switch (point) {
    case ReferencePoint::TopRight: return {box.right(), box.top()};
    case ReferencePoint::TopMiddle: return {box.centre().x, box.top()};
    case ReferencePoint::TopLeft: return {box.x, box.top()};
    case ReferencePoint::MiddleLeft: return {box.x, box.centre().y};
    case ReferencePoint::BottomLeft: return {box.x, box.y};
    case ReferencePoint::BottomMiddle: return {box.centre().x, box.y};
    case ReferencePoint::BottomRight: return {box.right(), box.y};
    case ReferencePoint::MiddleRight: return {box.right(), box.centre().y};
    case ReferencePoint::Centre: break;
    }
    return box.centre();
}

Point alignment(const Box& moving, const Box& target, Align align) {
    const int flags = static_cast<int>(align);
    Point delta;
    switch (flags & 3) {
    case 1: delta.x = target.x - moving.x; break;
    case 2: delta.x = target.right() - moving.right(); break;
    case 3: delta.x = target.centre().x - moving.centre().x; break;
    default: break;
    }
    switch (flags & 12) {
    case 4: delta.y = target.top() - moving.top(); break;
    case 8: delta.y = target.y - moving.y; break;
    case 12: delta.y = target.centre().y - moving.centre().y; break;
    default: break;
    }
    return delta;
}

Box pageBox(const DocumentState& document, NodeId page) {
    return Box::around({0, 0}, document.model.pageSize(page));
}

void transformShape(DocumentState& document, NodeId id, const Matrix& matrix) {
    Document& model = document.model;
    const Matrix parent = model.parentToLayer(id);
    Shape changed = model.shape(id);
    const Matrix before = changed.transform;
    changed.transform = before.then(parent).then(matrix).then(parent.inverse());
    const bool keepContents = model.isClip(id) && !changed.contentsLocked;
    const Matrix after = changed.transform;
    model.setShape(id, std::move(changed));
    if (keepContents) {
        const Matrix undo = before.then(after.inverse());
        for (NodeId child : std::vector<NodeId>(model.children(id))) {
            Shape content = model.shape(child);
            content.transform = content.transform.then(undo);
            model.setShape(child, std::move(content));
        }
    }
    auto centre = document.rotationCentres.find(id);
    if (centre != document.rotationCentres.end()) centre->second.first = matrix.map(centre->second.first);
}

void transformShapes(DocumentState& document, const std::vector<NodeId>& ids, const Matrix& matrix) {
    checkReach(document, ids, matrix);
    for (NodeId id : outermost(document, ids)) transformShape(document, id, matrix);
}

void checkReach(const DocumentState& document, const std::vector<NodeId>& ids, const Matrix& matrix) {
    const auto box = unitedBounds(document, ids);
    if (!box) return;
    for (const Point corner : {Point{box->x, box->y}, Point{box->right(), box->y}, Point{box->x, box->top()},
                               Point{box->right(), box->top()}}) {
        const Point to = matrix.map(corner);
        if (!(std::abs(to.x) <= kFarthest && std::abs(to.y) <= kFarthest))
            throw HostError("位置或尺寸超出范围");
    }
}

namespace {

// Where shapes lie in their page's stacking: the layer's place, then their place at every level. A few
// places are looked up one by one; past that a parent's children are counted once, so that keying all
// of a page costs as much as the page, and keying one shape no more than its own lookups.
class StackingKeys {
public:
    explicit StackingKeys(const Document& model) : model_(model) {}

    std::vector<size_t> operator()(NodeId id) {
        std::vector<size_t> key;
        for (NodeId at = id; at != 0 && model_.kind(at) != NodeKind::Page; at = model_.parent(at))
            key.push_back(place(at));
        std::reverse(key.begin(), key.end());
        return key;
    }

private:
    size_t place(NodeId id) {
        const NodeId parent = model_.parent(id);
        if (parent == 0) return model_.indexOf(id);  // not in the document: says so
        if (++lookups_[parent] <= kLookupsBeforeCounting) return model_.indexOf(id);
        if (counted_.insert(parent).second) {
            const std::vector<NodeId>& children = model_.children(parent);
            for (size_t i = 0; i < children.size(); ++i) places_[children[i]] = i;
        }
        const auto found = places_.find(id);
        return found != places_.end() ? found->second : model_.indexOf(id);
    }

    static constexpr int kLookupsBeforeCounting = 16;
    const Document& model_;
    std::unordered_map<NodeId, int> lookups_;
    std::unordered_set<NodeId> counted_;
    std::unordered_map<NodeId, size_t> places_;
};

}  // namespace

namespace {

/// A set of some of a document's ids, as one bit for each id from the least to the greatest of them: ids
/// are handed out in order, so those of a page's shapes lie close together, and the set costs a bit for
/// each and no search.
class IdBits {
public:
    /// Room for `ids`; it holds none of them yet.
    explicit IdBits(const std::vector<NodeId>& ids) {
        if (ids.empty()) return;
        const auto [least, greatest] = std::minmax_element(ids.begin(), ids.end());
        least_ = *least;
        bits_.resize(static_cast<size_t>(*greatest - *least) + 1);
    }
    bool contains(NodeId id) const {
        return id >= least_ && static_cast<size_t>(id - least_) < bits_.size() &&
               bits_[static_cast<size_t>(id - least_)];
    }
    /// False when it was there already. `id` must be one of those it was made for.
    bool insert(NodeId id) {
        auto bit = bits_[static_cast<size_t>(id - least_)];
        if (bit) return false;
        bit = true;
        return true;
    }

private:
    NodeId least_ = 0;
    std::vector<bool> bits_;
};

}  // namespace

/// Fewer shapes than a list's length over this are put in order by their own places.
constexpr size_t kFewOfMany = 16;

std::vector<NodeId> stacked(const DocumentState& document, std::vector<NodeId> ids) {
    if (ids.size() < 2) {  // nothing to order: no need to count anyone's siblings
        for (NodeId id : ids)
            if (document.model.parent(id) == 0) document.model.indexOf(id);  // not in the document: says so
        return ids;
    }
    // All of one parent, as a group's members or a layer's copies are: its children in order, once over.
    const NodeId parent = document.model.parent(ids.front());
    if (parent != 0 &&
        std::all_of(ids.begin(), ids.end(), [&](NodeId id) { return document.model.parent(id) == parent; })) {
        const std::vector<NodeId>& children = document.model.children(parent);
        if (ids.size() * kFewOfMany < children.size()) {
            // A few of a long list, as a small group of a large layer: each one's place is found near
            // where it last stood, without counting the others.
            std::vector<std::pair<size_t, NodeId>> placed;
            placed.reserve(ids.size());
            for (NodeId id : ids) placed.emplace_back(document.model.indexOf(id), id);
            std::stable_sort(placed.begin(), placed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<NodeId> result;
            result.reserve(ids.size());
            for (const auto& [place, id] : placed) result.push_back(id);
            return result;
        }
        IdBits wanted(ids);
        for (NodeId id : ids) wanted.insert(id);
        std::vector<NodeId> result;
        result.reserve(ids.size());
        for (NodeId child : children)
            if (wanted.contains(child)) result.push_back(child);
        if (result.size() == ids.size()) return result;
    }
    StackingKeys keyOf(document.model);
    std::vector<std::pair<std::vector<size_t>, NodeId>> keyed;
    for (NodeId id : ids) keyed.emplace_back(keyOf(id), id);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<NodeId> result;
    for (const auto& [key, id] : keyed) result.push_back(id);
    return result;
}

std::vector<NodeId> outermost(const DocumentState& document, const std::vector<NodeId>& ids) {
    IdBits all(ids), seen(ids);
    for (NodeId id : ids) all.insert(id);
    std::vector<NodeId> result;
    for (NodeId id : ids) {
        if (!seen.insert(id)) continue;
        bool inner = false;
        for (NodeId at = document.model.parent(id); at != 0 && !inner; at = document.model.parent(at))
            inner = all.contains(at);
        if (!inner) result.push_back(id);
    }
    return result;
}

void reparent(DocumentState& document, NodeId id, NodeId parent, size_t index) {
    Document& model = document.model;
    const Matrix world = model.toLayer(id);
    model.move(id, parent, index);
    Shape moved = model.shape(id);
    moved.transform = world.then(model.parentToLayer(id).inverse());
    if (!(moved.transform == model.shape(id).transform)) model.setShape(id, std::move(moved));
}

void reparentToEnd(DocumentState& document, const std::vector<NodeId>& ids, NodeId parent) {
    Document& model = document.model;
    std::vector<Matrix> worlds;
    worlds.reserve(ids.size());
    for (NodeId id : ids) worlds.push_back(model.toLayer(id));
    model.moveToEnd(ids, parent);
    for (size_t i = 0; i < ids.size(); ++i) {
        Shape moved = model.shape(ids[i]);
        moved.transform = worlds[i].then(model.parentToLayer(ids[i]).inverse());
        if (!(moved.transform == model.shape(ids[i]).transform)) model.setShape(ids[i], std::move(moved));
    }
}

NodeId groupShapes(DocumentState& document, const std::vector<NodeId>& ids) {
    for (NodeId id : ids) checkShape(document, id);
    const std::vector<NodeId> members = stacked(document, outermost(document, ids));
    if (members.empty()) return 0;
    Document& model = document.model;
    const NodeId page = model.pageOf(members.front());
    for (NodeId id : members)
        if (model.pageOf(id) != page) throw HostError("不能群组不同页面上的对象");
    const NodeId front = members.back();
    const NodeId parent = model.parent(front);
    const NodeId group = model.insertShape(parent, model.indexOf(front) + 1, makeGroup({}));
    reparentToEnd(document, members, group);  // all at once, keeping where each stands on the page
    return group;
}

bool carriesTransparency(const Shape& shape) {
    return shape.hasMembers() && shape.transparency != Transparency{};
}

namespace {

/// The transparency that `member`, alone in `group`, prints the same with once the group is gone: a
/// uniform one of the whole group over a member that blends normally, whose alpha then multiplies. A
/// member that paints both a fill and an outline would blend them one over the other, not as one; a
/// fountain or pattern lies in the group's space, and a clip's transparency is not its contents'. Nothing
/// where the group must stay.
std::optional<Transparency> transparencyAlone(const Shape& group, const Shape& member, bool clips) {
    const Transparency& outer = group.transparency;
    if (outer.type != TransparencyType::Uniform || outer.target != TransparencyTarget::FillAndOutline ||
        outer.mergeMode == MergeMode::RemoveInks)
        return std::nullopt;
    if (clips || member.embedded || member.overprintsFill || member.overprintsOutline) return std::nullopt;
    if (!member.hasMembers() && member.fill->type != FillType::None &&
        member.outline->type != OutlineType::None)
        return std::nullopt;
    const Transparency& own = member.transparency;
    if (own == Transparency{}) return outer;
    if (own.type != TransparencyType::Uniform || own.mergeMode != MergeMode::Normal ||
        own.target != TransparencyTarget::FillAndOutline)
        return std::nullopt;
    Transparency both = outer;
    both.level = 100 - (100 - own.level) * (100 - outer.level) / 100;
    return both;
}

}  // namespace

std::vector<NodeId> ungroupShape(DocumentState& document, NodeId group) {
    checkShape(document, group);
    Document& model = document.model;
    const Shape& dissolved = model.shape(group);
    if (!dissolved.hasMembers()) return {};
    const std::vector<NodeId> members = model.children(group);
    std::optional<Transparency> moved;
    if (carriesTransparency(dissolved)) {
        if (members.size() == 1) {
            const Shape& member = model.shape(members.front());
            const bool clips =
                !member.hasMembers() && (member.contents || !model.children(members.front()).empty());
            moved = transparencyAlone(dissolved, member, clips);
        }
        if (!moved) return {group};  // dissolved, it would no longer blend its members as one
    }
    const NodeId parent = model.parent(group);
    size_t index = model.indexOf(group);
    for (NodeId id : members) reparent(document, id, parent, index++);
    if (moved) {
        Shape member = model.shape(members.front());
        member.transparency = *moved;
        model.setShape(members.front(), std::move(member));
    }
    model.remove(group);
    std::erase(document.selection, group);
    return members;
}

std::vector<NodeId> ungroupAll(DocumentState& document, NodeId group) {
    std::vector<NodeId> result;
    for (NodeId member : ungroupShape(document, group)) {
        if (member != group && document.model.shape(member).type == ShapeType::Group) {
            for (NodeId inner : ungroupAll(document, member)) result.push_back(inner);
        } else {
            result.push_back(member);
        }
    }
    return result;
}

NodeId duplicateShape(DocumentState& document, NodeId id, Point offset) {
    checkShape(document, id);
    Document& model = document.model;
    const NodeId copy = model.insertCopy(model.parent(id), model.indexOf(id) + 1, id);
    if (offset.x != 0 || offset.y != 0) transformShape(document, copy, Matrix::translation(offset));
    return copy;
}

void deleteShape(DocumentState& document, NodeId id) {
    checkShape(document, id);
    document.model.remove(id);
    std::erase(document.selection, id);
}

namespace {

/// What the curves of a text take from it where its characters have no look of their own.
struct TextLook {
    Fill fill;
    Outline outline;
    bool overprintsFill = false;
    bool overprintsOutline = false;
    bool overprintsZeros = false;
    /// The text's own stretch, which the curves take into their outlines: they are then only moved, and a
    /// writer draws each glyph from one outline however the text was sized.
    Matrix scale;
};

/// The curves a text becomes: one for each glyph that shows, where it stood, holding the outline that all
/// characters showing that glyph at that size share, and one for each run's underlines.
std::vector<Shape> glyphCurves(const Text& text, const TextLook& look) {
    std::vector<Shape> curves;
    const auto& styles = text.story().runs;
    size_t most = 0;
    for (const GlyphRun& run : text.layout().runs) most += run.glyphs.size() + 1;
    curves.reserve(most);
    for (const GlyphRun& run : text.layout().runs) {
        const CharacterStyle* style = run.styleRun < styles.size() ? &styles[run.styleRun].style : nullptr;
        Shape piece{.overprintsFill = look.overprintsFill,
                    .overprintsOutline = look.overprintsOutline,
                    .overprintsZeros = look.overprintsZeros};
        piece.fill = style && style->fill ? *style->fill : look.fill;
        piece.outline = style && style->outline ? *style->outline : look.outline;
        for (const PlacedGlyph& placed : run.glyphs) {
            Shared<Path> outline = sharedOutline(run.font, placed.glyph, run.emToShape.then(look.scale));
            if (outline->subPaths.empty()) continue;
            piece.path = std::move(outline);
            piece.transform = Matrix::translation(look.scale.map(placed.origin));
            curves.push_back(piece);
        }
        if (!run.decoration.subPaths.empty()) {
            piece.path = share(run.decoration.transformed(look.scale));
            piece.transform = {};
            curves.push_back(std::move(piece));
        }
    }
    return curves;
}

}  // namespace

void convertToCurves(DocumentState& document, NodeId id) {
    Document& model = document.model;
    const Shape& shape = model.shape(id);
    if (shape.hasMembers()) {
        for (NodeId member : std::vector<NodeId>(model.children(id))) convertToCurves(document, member);
        return;
    }
    switch (shape.type) {
    case ShapeType::Rectangle:
    case ShapeType::Ellipse:
    case ShapeType::Polygon: {
        Shape changed = shape;
        changed.type = ShapeType::Curve;
        model.setShape(id, std::move(changed));
        return;
    }
    case ShapeType::Text: {
        const Shape value = model.value(id);
        // An upright stretch goes into the outlines, the rest stays the shape's; only where nothing else
        // lies in the text's own space: fountains, patterns and outlines that scale with it.
        const Matrix& own = shape.transform;
        const auto plain = [](const Fill& fill, const Outline& outline) {
            return (fill.type == FillType::None || fill.type == FillType::Uniform) &&
                   (outline.type == OutlineType::None || !outline.scalesWithShape);
        };
        bool upright = own.b == 0 && own.c == 0 && own.a > 0 && own.d > 0 &&
                       plain(shape.fill, shape.outline) &&
                       (shape.transparency->type == TransparencyType::None ||
                        shape.transparency->type == TransparencyType::Uniform);
        for (const StyleRun& run : value.text->story().runs)
            upright =
                upright && plain(run.style.fill.value_or(Fill{}), run.style.outline.value_or(Outline{}));
        const Matrix scale = upright ? Matrix::scaling(own.a, own.d) : Matrix{};
        const Matrix placed = upright ? Matrix::translation({own.e, own.f}) : own;
        const TextLook look{
            shape.fill, shape.outline, shape.overprintsFill, shape.overprintsOutline, shape.overprintsZeros,
            scale};
        const std::vector<Shape> curves = glyphCurves(*value.text, look);
        Shape changed = shape;
        changed.text = nullptr;
        if (curves.size() <= 1) {
            // One glyph, or none, is one curve where the text stood.
            changed.type = ShapeType::Curve;
            if (curves.empty()) {
                changed.path = share(edgeOf(value));
            } else {
                changed.path = curves[0].path;
                changed.transform = curves[0].transform.then(placed);
                changed.fill = curves[0].fill;
                changed.outline = curves[0].outline;
            }
            model.setShape(id, std::move(changed));
            return;
        }
        // A group of one curve a character, made when something looks inside: until then only the text
        // that they are made of is kept, and written, its glyphs each once.
        changed.type = ShapeType::Group;
        changed.transform = placed;
        changed.path = nullptr;
        changed.fill = Fill{};
        changed.outline = Outline{};
        // The outlines are held here, so that each stays the one object of its glyph while the curves
        // are let go and made again, as a writer does.
        std::vector<Shared<Path>> outlines;
        for (const Shape& curve : curves)
            if (std::find(outlines.begin(), outlines.end(), curve.path) == outlines.end())
                outlines.push_back(curve.path);
        changed.contents = std::make_shared<const Contents>(
            nullptr,
            [text = value.text, look, outlines = std::move(outlines)] { return glyphCurves(*text, look); });
        model.setShapeWithContents(id, std::move(changed));
        return;
    }
    default: return;
    }
}

std::vector<NodeId> childrenFrontFirst(const DocumentState& document, NodeId parent) {
    const auto& children = document.model.children(parent);
    return {children.rbegin(), children.rend()};
}

std::vector<NodeId> pageShapes(const DocumentState& document, NodeId page) {
    std::vector<NodeId> result;
    const auto& layers = document.model.children(page);
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        if (document.model.layerInfo(*layer).role != LayerRole::Ordinary) continue;
        for (NodeId shape : childrenFrontFirst(document, *layer)) result.push_back(shape);
    }
    return result;
}

namespace {

using Polyline = std::vector<Point>;

std::vector<Polyline> flatten(const Path& path) {
    std::vector<Polyline> lines;
    for (const SubPath& sub : path.subPaths) {
        Polyline& line = lines.emplace_back();
        line.push_back(sub.start);
        Point from = sub.start;
        for (const Segment& segment : sub.segments) {
            if (!segment.curved) {
                line.push_back(segment.end);
            } else {
                for (int step = 1; step <= 16; ++step) {
                    const double t = step / 16.0, u = 1 - t;
                    line.push_back(from * (u * u * u) + segment.control1 * (3 * u * u * t) +
                                   segment.control2 * (3 * u * t * t) + segment.end * (t * t * t));
                }
            }
            from = segment.end;
        }
        if (sub.closed && !(line.back() == line.front())) line.push_back(line.front());
    }
    return lines;
}

double distanceToSegment(Point p, Point a, Point b) {
    const Point ab = b - a, ap = p - a;
    const double length = ab.x * ab.x + ab.y * ab.y;
    const double t = length > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / length, 0.0, 1.0) : 0;
    const Point nearest = a + ab * t;
    return std::hypot(p.x - nearest.x, p.y - nearest.y);
}

bool inside(const std::vector<Polyline>& lines, Point p, FillRule rule) {
    int winding = 0, crossings = 0;
    for (const Polyline& line : lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            const Point a = line[i], b = line[(i + 1) % line.size()];
            if ((a.y <= p.y) != (b.y <= p.y)) {
                const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
                if (x > p.x) {
                    ++crossings;
                    winding += b.y > a.y ? 1 : -1;
                }
            }
        }
    }
    return rule == FillRule::EvenOdd ? crossings % 2 == 1 : winding != 0;
}

bool nearEdge(const std::vector<Polyline>& lines, Point p, double tolerance) {
    for (const Polyline& line : lines)
        for (size_t i = 0; i + 1 < line.size(); ++i)
            if (distanceToSegment(p, line[i], line[i + 1]) <= tolerance) return true;
    return false;
}

bool hits(const Shape& shape, const Matrix& parent, Point p, double tolerance) {
    const Matrix matrix = shape.transform.then(parent);
    if (shape.hasMembers()) {
        if (!shape.contents) return false;
        for (const Shape& member : shape.contents->shapes())
            if (hits(member, matrix, p, tolerance)) return true;
        return false;
    }
    if (shape.type == ShapeType::Guideline) return false;
    if (shape.text) {
        const auto box = shape.text->bounds(matrix);
        return box && box->grown(tolerance).contains(p);
    }
    if (!shape.path) {
        const auto box = boundsOf(shape, parent);
        return box && box->grown(tolerance).contains(p);
    }
    const auto lines = flatten(shape.path->transformed(matrix));
    const bool within = inside(lines, p, shape.path->fillRule);
    if (shape.isClip() && within) {
        for (const Shape& content : shape.contents->shapes())
            if (hits(content, matrix, p, tolerance)) return true;
    }
    if (within && (shape.fill->type != FillType::None || shape.bitmap || shape.embedded)) return true;
    double pen = tolerance;
    if (shape.outline->type != OutlineType::None)
        pen += shape.outline->width * (shape.outline->scalesWithShape ? matrix.meanScale() : 1) / 2;
    return nearEdge(lines, p, std::max(pen, 1e-6));
}

}  // namespace

bool hitsShape(const DocumentState& document, NodeId id, Point point, double tolerance) {
    return hits(document.model.value(id), document.model.parentToLayer(id), point, tolerance);
}

namespace {

// One walk of shapes under some roots, front first, that tests each shape against every query at once,
// entering groups when recursive but never clips, and lists the clips it passes for a walk of their own.
class Search {
public:
    Search(const DocumentState& document, const std::string& name, ShapeType type, bool recursive,
           const std::vector<Query>& queries, bool firstOnly)
        : document_(document),
          model_(document.model),
          name_(name),
          type_(type),
          recursive_(recursive),
          queries_(queries),
          firstOnly_(firstOnly) {
        found.resize(queries.size());
    }

    /// False once the first match was wanted and found.
    bool walk(const std::vector<NodeId>& roots) {
        for (NodeId root : roots)
            if (visit(root)) return false;
        return true;
    }

    std::vector<std::vector<NodeId>> found;  ///< For each query.
    std::vector<NodeId>* clips = nullptr;    ///< When set, gets the clips passed, in order.

private:
    bool visit(NodeId id) {
        const Shape& shape = model_.shape(id);
        if ((name_.empty() || shape.name == name_) && (type_ == ShapeType::Any || shape.type == type_)) {
            current_ = id;
            context_.reset();
            for (size_t i = 0; i < queries_.size(); ++i) {
                const Query& query = queries_[i];
                if (!query.isEmpty() && !matchesQuery(query, shape, whole_, place_, model_.info().unit))
                    continue;
                found[i].push_back(id);
                if (firstOnly_) return true;
            }
        }
        if (clips && model_.isClip(id)) clips->push_back(id);
        if (recursive_ && shape.hasMembers()) {
            const auto& members = model_.children(id);
            for (auto member = members.rbegin(); member != members.rend(); ++member)
                if (visit(*member)) return true;
        }
        return false;
    }

    ShapeQueryContext placeOf(NodeId id) const {
        const Size size = model_.pageSize(document_.pageFor(id));
        const Point shift = model_.info().originShift;
        return {.parent = model_.parentToLayer(id),
                .pageCorner = {shift.x - size.width / 2, shift.y - size.height / 2}};
    }

    const DocumentState& document_;
    const Document& model_;
    const std::string& name_;
    ShapeType type_;
    bool recursive_;
    const std::vector<Query>& queries_;
    bool firstOnly_;
    // Where the shape being tested lies: worked out once for all the queries, and only when one of them
    // reaches a property that depends on it.
    NodeId current_ = 0;
    std::optional<ShapeQueryContext> context_;
    const std::function<ShapeQueryContext()> place_ = [this] {
        if (!context_) context_ = placeOf(current_);
        return *context_;
    };
    // A shape with its members, built only for a query that asks for what they make up (bounds, a
    // clip's contents): its colours and flags are its own.
    const std::function<const Shape&()> whole_ = [this]() -> const Shape& { return model_.value(current_); };
};

}  // namespace

std::vector<NodeId> findShapes(const DocumentState& document, const std::vector<NodeId>& roots,
                               const std::string& name, ShapeType type, bool recursive,
                               const std::string& query, bool firstOnly) {
    const std::vector<Query> queries{Query::parse(query)};
    Search search(document, name, type, recursive, queries, firstOnly);
    search.walk(roots);
    return std::move(search.found.front());
}

std::vector<std::vector<NodeId>> deepFindShapes(const DocumentState& document,
                                                const std::vector<NodeId>& roots, const std::string& name,
                                                ShapeType type, const std::vector<std::string>& queries) {
    std::vector<Query> parsed;
    parsed.reserve(queries.size());
    for (const std::string& query : queries) parsed.push_back(Query::parse(query));
    Search search(document, name, type, true, parsed, false);
    std::vector<NodeId> clips;
    search.clips = &clips;
    search.walk(roots);
    // The clips found at one depth are walked after all of that depth, in the order they were found;
    // their own clips join the end of the list.
    for (size_t next = 0; next < clips.size(); ++next) search.walk(childrenFrontFirst(document, clips[next]));
    return std::move(search.found);
}

void select(DocumentState& document, const std::vector<NodeId>& ids, bool replace) {
    for (NodeId id : ids) checkShape(document, id);
    if (replace) document.selection.clear();
    std::set<NodeId> chosen(document.selection.begin(), document.selection.end());
    for (NodeId id : ids)
        if (chosen.insert(id).second) document.selection.push_back(id);
    document.touch();
}

}  // namespace ovelin::drawing::api
