/*
 * Implements the page and layer handles: they turn document units and page coordinates into layer
 * space, check their arguments, and read or edit the shared DocumentState. A handle holds just a
 * document reference and a node id, so methods resolve both again through pageState or layerState
 * before using the model. Model edits open a Change first, while activation writes the state
 * directly and calls touch. Searches collect node ids with the operations helpers and wrap them as
 * handles through Access at the end. The Create methods for curves and text build a Shape in layer
 * space and hand it to place, which picks the parent; guides take their own way through
 * placeGuide.
 */
#include <algorithm>
#include <cmath>

#include "drawing/api/operations.h"
#include "drawing/api/slots.h"
#include "platform/utf8.h"

namespace ovelin {

using namespace drawing::api;
using drawing::LayerInfo;
using drawing::LayerRole;
using drawing::NodeId;
using drawing::Path;
using drawing::Shape;

namespace {

// The check comes before the state is handed out, so a caller can use the id on the model without
// testing it again. Methods that need nothing from the state still call this for the check alone,
// as Id and Layers do. Exists does its own test instead, so that it can answer false.
DocumentState& pageState(const DocumentRef& document, NodeId page) {
    DocumentState& state = stateOf(document);
    checkPage(state, page);
    return state;
}

DocumentState& layerState(const DocumentRef& document, NodeId layer) {
    DocumentState& state = stateOf(document);
    checkLayer(state, layer);
    return state;
}

bool isOrdinary(const DocumentState& state, NodeId layer) {
    return state.model.layerInfo(layer).role == LayerRole::Ordinary;
}

// A page's layers with the master's among them, bottom first, as they show.
std::vector<NodeId> allLayers(const DocumentState& state, NodeId page) {
    // This is a copy, so inserting the master's layers below leaves the model's own list as it is.
    std::vector<NodeId> result = state.model.children(page);
    // The master's children are already the whole answer here; going on would insert them a second
    // time.
    if (page == state.model.master()) return result;
    for (NodeId layer : state.model.children(state.model.master())) {
        const int level = state.model.layerInfo(layer).level;
        size_t position = result.size();
        // A layer marked kAboveAll skips the count and is appended at the end, on top of what is
        // there so far.
        if (level != LayerInfo::kAboveAll) {
            int ordinary = 0;
            // The level says how many ordinary layers lie below the master layer; special layers
            // are stepped over without counting. With page layers A and B and one master layer of
            // level 1, the loop stops at position 1 and gives A, master layer, B. Level 0 puts it
            // at the bottom, and a level beyond the ordinary layers present puts it at the end.
            for (position = 0; position < result.size() && ordinary < level; ++position)
                if (isOrdinary(state, result[position])) ++ordinary;
        }
        result.insert(result.begin() + static_cast<std::ptrdiff_t>(position), layer);
    }
    return result;
}

}  // namespace

// --- Page ------------------------------------------------------------------------------------------------

bool HostPage::Exists() const { return document_ && !document_->closed && document_->model.alive(id_); }
HostId HostPage::Id() const {
    pageState(document_, id_);
    return id_;
}

HostDocument HostPage::Document() const {
    pageState(document_, id_);
    return Access::document(document_);
}

// Pages count from 1, in the numbering MoveTo takes, which leaves 0 free to mean the master page.
int HostPage::Index() const {
    const DocumentState& state = pageState(document_, id_);
    if (id_ == state.model.master()) return 0;
    return static_cast<int>(state.model.indexOf(id_)) + 1;
}

bool HostPage::IsMaster() const { return pageState(document_, id_).model.master() == id_; }
std::string HostPage::Name() const { return pageState(document_, id_).model.pageInfo(id_).name; }

void HostPage::SetName(const std::string& name) {
    DocumentState& state = pageState(document_, id_);
    Change change(state);
    auto info = state.model.pageInfo(id_);
    info.name = name;
    state.model.setPageInfo(id_, std::move(info));
}

double HostPage::Width() const {
    const DocumentState& state = pageState(document_, id_);
    return state.fromMm(state.model.pageSize(id_).width);
}

double HostPage::Height() const {
    const DocumentState& state = pageState(document_, id_);
    return state.fromMm(state.model.pageSize(id_).height);
}

void HostPage::SetSize(double width, double height) {
    DocumentState& state = pageState(document_, id_);
    // Written as negated comparisons so that NaN fails too, since any comparison with NaN is
    // false. Infinity passes the first two tests and is caught by isfinite.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        throw HostError("页面尺寸无效");
    Change change(state);
    auto info = state.model.pageInfo(id_);
    info.size = Size{state.toMm(width), state.toMm(height)};
    state.model.setPageInfo(id_, std::move(info));
}

// Removes the size stored on the page itself. Called on the master, it does this for the whole
// list of pages rather than for the master's own info.
void HostPage::Reset() {
    DocumentState& state = pageState(document_, id_);
    Change change(state);
    const auto clear = [&](NodeId page) {
        auto info = state.model.pageInfo(page);
        // A page without a size of its own is left alone, so no needless write reaches the model.
        if (!info.size) return;
        info.size.reset();
        state.model.setPageInfo(page, std::move(info));
    };
    if (id_ == state.model.master()) {
        for (NodeId page : state.model.pages()) clear(page);
    } else {
        clear(id_);
    }
}

// pageBox answers in layer space, in millimetres from the page centre; fromLayer turns that into
// the coordinates callers use. The four edge getters below all read from this box, so they agree
// with one another.
Box HostPage::GetBoundingBox() const {
    const DocumentState& state = pageState(document_, id_);
    return state.fromLayer(id_, pageBox(state, id_));
}

double HostPage::LeftX() const { return GetBoundingBox().x; }
double HostPage::BottomY() const { return GetBoundingBox().y; }
double HostPage::RightX() const { return GetBoundingBox().right(); }
double HostPage::TopY() const { return GetBoundingBox().top(); }

void HostPage::Activate() {
    DocumentState& state = pageState(document_, id_);
    if (id_ == state.model.master()) throw HostError("不能激活主页面");
    // Node ids in the selection belong to the page being left, so a real switch drops them.
    // Activating the page that is already active keeps the selection.
    if (state.activePage != id_) state.selection.clear();
    state.activePage = id_;
    state.touch();
}

void HostPage::MoveTo(int position) {
    DocumentState& state = pageState(document_, id_);
    const int count = static_cast<int>(state.model.pages().size());
    // Positions run from 1 to the number of pages, and the range check must come before the cast
    // to size_t below, where position 0 would wrap round to a huge index.
    if (id_ == state.model.master() || position < 1 || position > count) throw HostError("页码超出范围");
    Change change(state);
    state.model.move(id_, state.model.root(), static_cast<size_t>(position - 1));
}

void HostPage::Delete() {
    DocumentState& state = pageState(document_, id_);
    if (id_ == state.model.master()) throw HostError("不能删除主页面");
    // A document keeps at least one page besides the master; the choice of a new active page below
    // relies on that, as it indexes a list that must not be empty.
    if (state.model.pages().size() == 1) throw HostError("不能删除唯一的页面");
    Change change(state);
    // Read before the removal, since afterwards the node has no place to ask for.
    const size_t index = state.model.indexOf(id_);
    state.model.remove(id_);
    if (state.activePage == id_) {
        // The page that moved into the gap becomes active, or the new last page when the last was
        // deleted. Of three pages, deleting index 0 gives min(0, 1) = 0, the former second page;
        // deleting index 2 gives min(2, 1) = 1.
        state.activePage = state.model.pages()[std::min(index, state.model.pages().size() - 1)];
        state.selection.clear();
    }
}

HostLayers HostPage::Layers() const {
    pageState(document_, id_);
    return Access::layers(document_, id_, false);
}

HostLayers HostPage::AllLayers() const {
    pageState(document_, id_);
    return Access::layers(document_, id_, true);
}

HostLayer HostPage::ActiveLayer() const {
    DocumentState& state = pageState(document_, id_);
    return Access::layer(document_, state.activeLayer(id_));
}

namespace {

// Returns the lowest layer with the role, and throws rather than returning 0, so callers can wrap
// the result without a test.
NodeId layerOfRole(const DocumentState& state, NodeId page, LayerRole role) {
    for (NodeId layer : state.model.children(page))
        if (state.model.layerInfo(layer).role == role) return layer;
    throw HostError("页面没有这个图层");
}

}  // namespace

HostLayer HostPage::GuidesLayer() const {
    return Access::layer(document_, layerOfRole(pageState(document_, id_), id_, LayerRole::Guides));
}

// Looks among the master's layers and not the page's own, so all pages of a document answer with
// the same layer.
HostLayer HostPage::DesktopLayer() const {
    const DocumentState& state = pageState(document_, id_);
    return Access::layer(document_, layerOfRole(state, state.model.master(), LayerRole::Desktop));
}

// Puts the new layer above the page's topmost ordinary layer but below special layers stacked on
// top, and makes it the page's active layer.
HostLayer HostPage::CreateLayer(const std::string& name) {
    DocumentState& state = pageState(document_, id_);
    Change change(state);
    const auto& layers = state.model.children(id_);
    // Walks down from the top past special layers. For A, B, Guides it goes from 3 to 2, so the
    // new layer lands between B and Guides. A page without ordinary layers ends at 0.
    size_t index = layers.size();
    while (index > 0 && !isOrdinary(state, layers[index - 1])) --index;
    // On the master the result of the walk is overridden, and the new layer goes to the very
    // bottom.
    if (id_ == state.model.master()) index = 0;
    const NodeId layer = state.model.insertLayer(id_, index, LayerInfo{.name = name});
    state.activeLayers[id_] = layer;
    return Access::layer(document_, layer);
}

HostShapes HostPage::Shapes() const {
    pageState(document_, id_);
    return Access::shapes(document_, 0, id_);
}

namespace {

// A shape by its id, straight from the document's map: the one under `owner` (a page or a layer), at its
// top or, with `recursive`, within its groups; clip contents are not entered.
HostShape shapeById(const DocumentRef& document, NodeId owner, HostId id, const std::string& name,
                    ShapeType type, bool recursive) {
    // Reads the state without a check of its own: callers must have passed pageState or layerState
    // first, as both FindShape methods do.
    const DocumentState& state = *document;
    const auto& model = state.model;
    // The id comes from the caller and may be stale or name a page or layer. Such ids give a null
    // handle instead of an error, like a search that finds nothing. The alive test must precede
    // kind, which is asked about an existing node.
    if (id <= 0 || !model.alive(id) || model.kind(id) != drawing::NodeKind::Shape) return {};
    NodeId parent = model.parent(id);
    // Climbs from the shape to the layer that holds it. A parent shape without members is a
    // container whose contents are not searched, so the climb ends there with a null handle;
    // without recursive, a parent that is a shape at all ends it.
    while (model.kind(parent) == drawing::NodeKind::Shape) {
        if (!recursive || !model.shape(parent).hasMembers()) return {};
        parent = model.parent(parent);
    }
    // After the climb, parent is a layer. For a layer owner it must be that very layer. For a page
    // owner the layer must lie on the page and be ordinary, which matches pageShapes, so a lookup
    // by id finds no guides that a lookup by name would miss.
    const bool under =
        model.kind(owner) == drawing::NodeKind::Layer
            ? parent == owner
            : model.parent(parent) == owner && model.layerInfo(parent).role == LayerRole::Ordinary;
    // Name and type still have to match when an id is given; an empty name and ShapeType::Any let
    // everything through.
    const Shape& shape = model.shape(id);
    if (!under || (!name.empty() && shape.name != name) || (type != ShapeType::Any && shape.type != type))
        return {};
    return Access::shape(document, id);
}

}  // namespace

HostShape HostPage::FindShape(const std::string& name, ShapeType type, HostId id, bool recursive) const {
    const DocumentState& state = pageState(document_, id_);
    // A non-zero id is looked up directly, without walking the page. Otherwise the search runs
    // front first and stops at its first match, so of several shapes with one name the front-most
    // is returned.
    if (id != 0) return shapeById(document_, id_, id, name, type, recursive);
    const auto found = findShapes(state, pageShapes(state, id_), name, type, recursive, "", true);
    return found.empty() ? HostShape{} : Access::shape(document_, found.front());
}

HostShapeRange HostPage::FindShapes(const std::string& name, ShapeType type, bool recursive,
                                    const std::string& query) const {
    const DocumentState& state = pageState(document_, id_);
    return Access::range(document_, findShapes(state, pageShapes(state, id_), name, type, recursive, query));
}

std::vector<HostShapeRange> HostPage::DeepFindShapes(const std::vector<std::string>& queries,
                                                     const std::string& name, ShapeType type) const {
    const DocumentState& state = pageState(document_, id_);
    std::vector<HostShapeRange> result;
    // The result list is a temporary that lives as long as the loop, so its entries can be moved
    // out. The ranges come back in the order of the queries, including empty ones for queries
    // without a match.
    for (std::vector<NodeId>& found : deepFindShapes(state, pageShapes(state, id_), name, type, queries))
        result.push_back(Access::range(document_, std::move(found)));
    return result;
}

namespace {

// Front-most last, as a click picks the last one.
std::vector<NodeId> hitsAt(const DocumentState& state, NodeId page, Point point, bool deep,
                           double tolerance) {
    std::vector<NodeId> result;
    const auto visit = [&](auto&& self, NodeId id) -> void {
        // A shape that is not hit ends the visit of its whole subtree, so members are tested only
        // where their parent is hit.
        if (!hitsShape(state, id, point, tolerance)) return;
        // With deep, a hit group is replaced by its hit members. If the tolerance or the group's
        // own test gives a hit but no member does, the group itself is reported. A shape that has
        // children but no members is reported as well as its children, and after them, so it
        // counts as the one in front.
        if (deep && state.model.shape(id).contents == nullptr && !state.model.children(id).empty()) {
            const auto& children = state.model.children(id);
            const size_t before = result.size();
            for (NodeId child : children) self(self, child);
            if (result.size() > before && state.model.shape(id).hasMembers()) return;
        }
        result.push_back(id);
    };
    // pageShapes lists front first, while children are stored back to front. Turning the top level
    // round makes both levels run the same way, which ShapeAtPoint relies on when it takes the
    // last entry.
    auto top = pageShapes(state, page);
    std::reverse(top.begin(), top.end());
    for (NodeId id : top) visit(visit, id);
    return result;
}

}  // namespace

HostShapeRange HostPage::ShapesAtPoint(double x, double y, bool deep, double tolerance) const {
    const DocumentState& state = pageState(document_, id_);
    const Point point = state.toLayer(id_, {x, y});
    // The tolerance arrives in document units and is converted to the millimetres that hitsShape
    // expects; a negative one counts as zero.
    return Access::range(document_, hitsAt(state, id_, point, deep, std::max(0.0, state.toMm(tolerance))));
}

HostShape HostPage::ShapeAtPoint(double x, double y, bool deep, double tolerance) const {
    const HostShapeRange found = ShapesAtPoint(x, y, deep, tolerance);
    // Items count from 1, so the item at Count() is the last, and thus front-most, hit.
    return found.Count() == 0 ? HostShape{} : found.Item(found.Count());
}

HostShapeRange HostPage::ShapesInRectangle(double x, double y, double width, double height, bool touching,
                                           bool deep) const {
    const DocumentState& state = pageState(document_, id_);
    if (width < 0 || height < 0) throw HostError("尺寸无效");
    const Point corner = state.toLayer(id_, {x, y});
    // The point (x, y) is the corner with the lowest coordinates, and the sides extend from it to
    // the right and upwards. A side of zero is allowed.
    const Box area{corner.x, corner.y, state.toMm(width), state.toMm(height)};
    std::vector<NodeId> result;
    const auto visit = [&](auto&& self, NodeId id) -> void {
        const auto bounds = layerBounds(state, id);
        // A shape without extent, such as an empty text, can neither touch nor lie within the
        // area.
        if (!bounds) return;
        // A shape that qualifies is reported whole and its members are not visited, so no group
        // appears together with its own members. Deep search enters only groups that fail the
        // test: where one of two members lies inside the area and touching is false, the group
        // fails and that member alone is reported.
        if (touching ? area.touches(*bounds) : area.contains(*bounds)) {
            result.push_back(id);
        } else if (deep && state.model.shape(id).hasMembers()) {
            for (NodeId child : state.model.children(id)) self(self, child);
        }
    };
    auto top = pageShapes(state, id_);
    std::reverse(top.begin(), top.end());
    for (NodeId id : top) visit(visit, id);
    return Access::range(document_, result);
}

void HostPage::UnlockAllShapes() {
    DocumentState& state = pageState(document_, id_);
    Change change(state);
    // Unlocks the shape itself, then goes down through members. Contents of shapes that are not
    // groups or compounds are not entered and keep their locks.
    const auto visit = [&](auto&& self, NodeId id) -> void {
        state.model.setFlag(id, &Shape::locked, false);
        if (state.model.shape(id).hasMembers())
            for (NodeId child : state.model.children(id)) self(self, child);
    };
    // Special layers of the page are included, as are hidden and non-editable ones; layers of the
    // master are not.
    for (NodeId layer : state.model.children(id_))
        for (NodeId shape : state.model.children(layer)) visit(visit, shape);
}

HostShapeRange HostPage::SelectAll() {
    DocumentState& state = pageState(document_, id_);
    std::vector<NodeId> all;
    for (NodeId layer : state.model.children(id_)) {
        const auto& info = state.model.layerInfo(layer);
        // Takes only what a user could pick and edit: top-level, unlocked shapes on the page's own
        // ordinary layers that are visible and editable.
        if (info.role != LayerRole::Ordinary || !info.editable || !info.visible) continue;
        for (NodeId shape : state.model.children(layer))
            if (!state.model.shape(shape).locked) all.push_back(shape);
    }
    // The page is made active along with the selection, which is replaced as a whole, so nothing
    // selected on the page left behind stays selected.
    if (state.activePage != id_) state.activePage = id_;
    select(state, all, true);
    return Access::range(document_, all);
}

// --- Layers ----------------------------------------------------------------------------------------------

int HostLayers::Count() const {
    const DocumentState& state = pageState(document_, page_);
    return static_cast<int>((withMaster_ ? allLayers(state, page_) : state.model.children(page_)).size());
}

// Index 1 is the bottom layer. With the master's layers included, the numbers follow the merged
// order of allLayers, so one layer can have different numbers in Layers and AllLayers.
HostLayer HostLayers::Item(int index) const {
    const DocumentState& state = pageState(document_, page_);
    const auto layers = withMaster_ ? allLayers(state, page_) : state.model.children(page_);
    if (index < 1 || index > static_cast<int>(layers.size())) throw HostError("图层序号超出范围");
    return Access::layer(document_, layers[static_cast<size_t>(index - 1)]);
}

// Names need not be unique: the lowest match wins. No match gives a null handle, which Item by
// name turns into an error.
HostLayer HostLayers::Find(const std::string& name) const {
    const DocumentState& state = pageState(document_, page_);
    for (NodeId layer : withMaster_ ? allLayers(state, page_) : state.model.children(page_))
        if (state.model.layerInfo(layer).name == name) return Access::layer(document_, layer);
    return {};
}

HostLayer HostLayers::Item(const std::string& name) const {
    HostLayer found = Find(name);
    if (found.IsNull()) throw HostError("没有名为“" + name + "”的图层");
    return found;
}

std::vector<HostLayer> HostLayers::Items() const {
    std::vector<HostLayer> result;
    for (int i = 1, count = Count(); i <= count; ++i) result.push_back(Item(i));
    return result;
}

bool HostLayer::Exists() const { return document_ && !document_->closed && document_->model.alive(id_); }

HostId HostLayer::Id() const {
    layerState(document_, id_);
    return id_;
}

std::string HostLayer::Name() const { return layerState(document_, id_).model.layerInfo(id_).name; }

namespace {

// The shared path for the layer setters. The callback edits a copy of the info, which is written
// back only if it differs, so setting a value that is already there does not call setLayerInfo.
void changeLayer(const DocumentRef& document, NodeId layer, const std::function<void(LayerInfo&)>& change) {
    DocumentState& state = layerState(document, layer);
    Change scope(state);
    LayerInfo info = state.model.layerInfo(layer);
    change(info);
    if (!(info == state.model.layerInfo(layer))) state.model.setLayerInfo(layer, std::move(info));
}

}  // namespace

void HostLayer::SetName(const std::string& name) {
    // Renaming is refused for special layers; the visible, printable and editable switches below
    // have no such limit.
    if (IsSpecial()) throw HostError("不能重命名特殊图层");
    changeLayer(document_, id_, [&](LayerInfo& info) { info.name = name; });
}

HostPage HostLayer::Page() const {
    return Access::page(document_, layerState(document_, id_).model.pageOf(id_));
}

bool HostLayer::IsSpecial() const { return !isOrdinary(layerState(document_, id_), id_); }
bool HostLayer::Master() const {
    const DocumentState& state = layerState(document_, id_);
    return state.model.pageOf(id_) == state.model.master();
}
bool HostLayer::Visible() const { return layerState(document_, id_).model.layerInfo(id_).visible; }
void HostLayer::SetVisible(bool value) {
    changeLayer(document_, id_, [&](LayerInfo& info) { info.visible = value; });
}
bool HostLayer::Printable() const { return layerState(document_, id_).model.layerInfo(id_).printable; }
void HostLayer::SetPrintable(bool value) {
    changeLayer(document_, id_, [&](LayerInfo& info) { info.printable = value; });
}
bool HostLayer::Editable() const { return layerState(document_, id_).model.layerInfo(id_).editable; }
void HostLayer::SetEditable(bool value) {
    changeLayer(document_, id_, [&](LayerInfo& info) { info.editable = value; });
}

void HostLayer::Activate() {
    DocumentState& state = layerState(document_, id_);
    const NodeId page = state.model.pageOf(id_);
    // A layer of the master is recorded under the page now active, since it serves other pages
    // than its own. A page's own layer is recorded under that page, even while another page is
    // active.
    state.activeLayers[page == state.model.master() ? state.activePage : page] = id_;
    state.touch();
}

void HostLayer::Delete() {
    DocumentState& state = layerState(document_, id_);
    if (!isOrdinary(state, id_)) throw HostError("不能删除特殊图层");
    const NodeId page = state.model.pageOf(id_);
    const auto& layers = state.model.children(page);
    const auto ordinary =
        std::count_if(layers.begin(), layers.end(), [&](NodeId l) { return isOrdinary(state, l); });
    // A page must keep one ordinary layer, however many special ones it has: with A and Guides,
    // ordinary is 1 and deleting A throws. The master may lose its last one.
    if (page != state.model.master() && ordinary <= 1) throw HostError("页面至少要有一个图层");
    Change change(state);
    state.model.remove(id_);
    // Removing the layer takes its shapes along. This must follow the removal, as it drops the ids
    // that are no longer alive.
    std::erase_if(state.selection, [&](NodeId id) { return !state.model.alive(id); });
}

void HostLayer::MoveAbove(const HostLayer& other) {
    DocumentState& state = layerState(document_, id_);
    // Node ids mean something only within their own document, so the documents are compared before
    // the other layer's id is looked up in this one.
    if (Access::documentOf(other) != document_) throw HostError("图层不在这个文档中");
    checkLayer(state, Access::id(other));
    const NodeId page = state.model.pageOf(id_), otherPage = state.model.pageOf(Access::id(other));
    if (Access::id(other) == id_) return;
    Change change(state);
    if (page == otherPage) {
        // The index counts places after the layer has been taken out of the list. In A, B, C, D,
        // moving A above C uses C's index 2, giving B, C, A, D. Moving D above B uses 1 + 1 = 2,
        // giving A, B, D, C.
        state.model.move(id_, page,
                         state.model.indexOf(Access::id(other)) +
                             (state.model.indexOf(Access::id(other)) > state.model.indexOf(id_) ? 0 : 1));
    } else if (page == state.model.master()) {
        // A master layer cannot move into another page's list; it gets a level instead, the number
        // of ordinary layers up to and including the other one. Above B in A, B, C, the level is
        // 2, and allLayers then places it after B. The level is stored once, on the layer, so it
        // applies to other pages too.
        int below = 0;
        for (NodeId layer : state.model.children(otherPage)) {
            if (isOrdinary(state, layer)) ++below;
            if (layer == Access::id(other)) break;
        }
        // changeLayer opens a Change of its own inside the one already open here, so Change has to
        // allow nesting.
        changeLayer(document_, id_, [&](LayerInfo& info) { info.level = below; });
    } else {
        throw HostError("图层不在同一页面上");
    }
}

void HostLayer::MoveBelow(const HostLayer& other) {
    DocumentState& state = layerState(document_, id_);
    if (Access::documentOf(other) != document_) throw HostError("图层不在这个文档中");
    checkLayer(state, Access::id(other));
    // Unlike MoveAbove, this has no form for a master layer and a page's layer: both must have the
    // same parent page.
    if (state.model.pageOf(id_) != state.model.pageOf(Access::id(other)))
        throw HostError("图层不在同一页面上");
    if (Access::id(other) == id_) return;
    Change change(state);
    const size_t target = state.model.indexOf(Access::id(other));
    // As in MoveAbove, the index is the one after the layer has been taken out. In A, B, C, D,
    // moving A below C uses 2 - 1 = 1, giving B, A, C, D; moving D below B uses 1, giving A, D, B,
    // C.
    state.model.move(id_, state.model.pageOf(id_), target > state.model.indexOf(id_) ? target - 1 : target);
}

HostShapes HostLayer::Shapes() const {
    layerState(document_, id_);
    return Access::shapes(document_, 1, id_);
}

HostShape HostLayer::FindShape(const std::string& name, ShapeType type, HostId id, bool recursive) const {
    const DocumentState& state = layerState(document_, id_);
    if (id != 0) return shapeById(document_, id_, id, name, type, recursive);
    const auto found = findShapes(state, childrenFrontFirst(state, id_), name, type, recursive, "", true);
    return found.empty() ? HostShape{} : Access::shape(document_, found.front());
}

HostShapeRange HostLayer::FindShapes(const std::string& name, ShapeType type, bool recursive,
                                     const std::string& query) const {
    const DocumentState& state = layerState(document_, id_);
    return Access::range(document_,
                         findShapes(state, childrenFrontFirst(state, id_), name, type, recursive, query));
}

namespace {

drawing::Outline defaultOutline() { return drawing::Outline::solid(drawing::Colour::black(), 0.2); }

// The last step of the Create methods for curves and text. It expects the shape in layer space and
// puts it in front of its new siblings, by inserting at the end of a list that runs back to front.
HostShape place(const DocumentRef& document, NodeId layer, Shape shape) {
    DocumentState& state = layerState(document, layer);
    Change change(state);
    // The parent is the layer itself or, while a clip is being edited, the container of that clip.
    const NodeId parent = state.targetParent(layer);
    const NodeId id = state.model.insertShape(parent, state.model.children(parent).size(), shape);
    // In a clip being edited, the new shape lies in the container's own space.
    if (parent != layer) {
        Shape inside = state.model.shape(id);
        // Undoes the container's own mapping, so that the shape still shows where it was asked
        // for. In a container shifted by (10, 0), a shape meant for (30, 5) is stored at (20, 5),
        // and the container carries it back to (30, 5).
        inside.transform = inside.transform.then(state.model.toLayer(parent).inverse());
        state.model.setShape(id, std::move(inside));
    }
    return Access::shape(document, id);
}

Box boxBetween(const DocumentState& state, NodeId page, double x1, double y1, double x2, double y2) {
    // The negated form also rejects NaN, which would pass a plain test for being too large. It
    // runs before the conversion, so no such value gets into a box.
    for (const double value : {x1, y1, x2, y2})
        if (!(std::abs(value) <= kFarthest)) throw HostError("坐标无效");
    return Box::between(state.toLayer(page, {x1, y1}), state.toLayer(page, {x2, y2}));
}

}  // namespace

HostShape HostLayer::CreateRectangle(double x1, double y1, double x2, double y2, double topLeft,
                                     double topRight, double bottomRight, double bottomLeft) {
    const DocumentState& state = layerState(document_, id_);
    const Box box = boxBetween(state, state.pageFor(id_), x1, y1, x2, y2);
    std::array<double, 4> radii{state.toMm(topLeft), state.toMm(topRight), state.toMm(bottomRight),
                                state.toMm(bottomLeft)};
    // Half the shorter side is the most that two corners can share. For a box of 40 by 20 the
    // limit is 10, so a radius of 15 becomes 10. Negative radii throw before this limit is
    // applied.
    const double limit = std::min(box.width, box.height) / 2;
    for (double& radius : radii) {
        if (radius < 0) throw HostError("圆角半径无效");
        radius = std::min(radius, limit);
    }
    Shape shape = drawing::makeCurve(Path::rectangle(box, radii), ShapeType::Rectangle);
    shape.outline = defaultOutline();
    return place(document_, id_, std::move(shape));
}

HostShape HostLayer::CreateRectangle2(double x, double y, double width, double height) {
    // Checked here because the call below passes on two corners, from which a negative size could
    // not be told apart from corners given in another order.
    if (width < 0 || height < 0) throw HostError("尺寸无效");
    return CreateRectangle(x, y, x + width, y + height);
}

HostShape HostLayer::CreateEllipse(double x1, double y1, double x2, double y2) {
    const DocumentState& state = layerState(document_, id_);
    Shape shape = drawing::makeCurve(Path::ellipse(boxBetween(state, state.pageFor(id_), x1, y1, x2, y2)),
                                     ShapeType::Ellipse);
    shape.outline = defaultOutline();
    return place(document_, id_, std::move(shape));
}

HostShape HostLayer::CreateEllipse2(double centreX, double centreY, double radiusX, double radiusY) {
    if (radiusX < 0 || radiusY < 0) throw HostError("尺寸无效");
    // Turns centre and radii into opposite corners: centre (50, 40) with radii 20 and 10 gives
    // (30, 30) and (70, 50).
    return CreateEllipse(centreX - radiusX, centreY - radiusY, centreX + radiusX, centreY + radiusY);
}

HostShape HostLayer::CreateLineSegment(double x1, double y1, double x2, double y2) {
    const DocumentState& state = layerState(document_, id_);
    const NodeId page = state.pageFor(id_);
    // Called only for its check of the coordinates. The box itself is dropped because it does not
    // tell which ends the line joins; the points are converted singly below and keep their order
    // from start to end.
    boxBetween(state, page, x1, y1, x2, y2);
    Shape shape =
        drawing::makeCurve(Path::line(state.toLayer(page, {x1, y1}), state.toLayer(page, {x2, y2})));
    shape.outline = defaultOutline();
    return place(document_, id_, std::move(shape));
}

HostShape HostLayer::CreateCurve(const HostCurve& curve) {
    const DocumentState& state = layerState(document_, id_);
    const auto& slot = Access::slot(curve);
    if (!slot) throw HostError("曲线不存在");
    // The result is a new path in layer space; the curve behind the handle keeps its own
    // coordinates.
    const Path path = slot->read().transformed(state.apiToLayer(state.pageFor(id_)));
    if (path.subPaths.empty()) throw HostError("曲线是空的");
    Shape shape = drawing::makeCurve(path);
    shape.outline = defaultOutline();
    return place(document_, id_, std::move(shape));
}

HostShape HostLayer::CreatePolygon(double x1, double y1, double x2, double y2, int corners) {
    if (corners < 3 || corners > 500) throw HostError("边数无效");
    const DocumentState& state = layerState(document_, id_);
    const Box box = boxBetween(state, state.pageFor(id_), x1, y1, x2, y2);
    Path path;
    // The corners lie on the ellipse inscribed in the box, starting at the middle of the top edge.
    // The reference points into path, so path must not gain another sub-path or be moved from
    // while it is in use.
    auto& sub = path.moveTo({box.centre().x, box.top()});
    for (int i = 1; i < corners; ++i) {
        // Goes clockwise from the top. Four corners give the angles 0, -90 and -180 degrees for i
        // = 1 to 3: right, bottom and left. The product starts with a double, so dividing by
        // corners does not truncate. An odd number need not fill the box: a triangle's lower
        // corners lie a quarter of the height above its bottom edge.
        const double angle = std::numbers::pi / 2 - 2 * std::numbers::pi * i / corners;
        sub.lineTo({box.centre().x + box.width / 2 * std::cos(angle),
                    box.centre().y + box.height / 2 * std::sin(angle)});
    }
    sub.close();
    sub.closed = true;
    Shape shape = drawing::makeCurve(std::move(path), ShapeType::Polygon);
    shape.outline = defaultOutline();
    return place(document_, id_, std::move(shape));
}

namespace {

// Shared by both kinds of text: without a frame the text is artistic, with one it is paragraph
// text. The position is not set here; callers add it as the shape's transform.
Shape makeTextShape(const std::string& text, double size, const std::string& font, TextAlignment alignment,
                    std::optional<Box> frame) {
    if (!(size > 0) || !std::isfinite(size)) throw HostError("字号无效");
    drawing::Story story;
    story.characters = decodeUtf8(text);
    // One run covers the whole text. Its length is taken from the decoded characters and not from
    // the UTF-8 bytes, so the characters must be set before this line.
    story.runs = {{story.characters.size(), drawing::CharacterStyle{.fontName = font, .size = size}}};
    story.alignment = alignment;
    story.frame = frame;
    return drawing::makeText(drawing::Text(std::move(story)));
}

}  // namespace

HostShape HostLayer::CreateArtisticText(double x, double y, const std::string& text, double size,
                                        const std::string& font, TextAlignment alignment) {
    requireFinite({x, y});
    const DocumentState& state = layerState(document_, id_);
    Shape shape = makeTextShape(text, size, font, alignment, std::nullopt);
    // The story holds no position, so the given point becomes the shape's translation.
    shape.transform = Matrix::translation(state.toLayer(state.pageFor(id_), {x, y}));
    return place(document_, id_, std::move(shape));
}

HostShape HostLayer::CreateParagraphText(double x1, double y1, double x2, double y2, const std::string& text,
                                         double size, const std::string& font, TextAlignment alignment) {
    const DocumentState& state = layerState(document_, id_);
    const Box box = boxBetween(state, state.pageFor(id_), x1, y1, x2, y2);
    // A frame needs an area to set text in, so two corners on one horizontal or vertical line are
    // refused.
    if (box.width <= 0 || box.height <= 0) throw HostError("文本框尺寸无效");
    // The frame starts at the origin and the transform carries the position. A box at (10, 20) of
    // 50 by 30 becomes the frame (0, 0, 50, 30) moved by (10, 20).
    Shape shape = makeTextShape(text, size, font, alignment, Box{0, 0, box.width, box.height});
    shape.transform = Matrix::translation({box.x, box.y});
    return place(document_, id_, std::move(shape));
}

namespace {

HostShape placeGuide(const DocumentRef& document, Point a, Point b) {
    DocumentState& state = stateOf(document);
    // Two equal points fix no direction. Tested before the Change opens, so a refused guide leaves
    // the document untouched.
    if (a == b) throw HostError("辅助线需要两个不同的点");
    Shape guide = drawing::makeCurve(Path::line(a, b), ShapeType::Guideline);
    guide.outline = drawing::Outline::solid(drawing::Colour::rgb(0, 0, 255), 0);
    Change change(state);
    // A guide goes to the master's guides layer, whichever layer the handle names, and it does not
    // pass through place, so a clip being edited is never its parent.
    NodeId layer = 0;
    for (NodeId candidate : state.model.children(state.model.master()))
        if (state.model.layerInfo(candidate).role == LayerRole::Guides) layer = candidate;
    const NodeId id = state.model.insertShape(layer, state.model.children(layer).size(), guide);
    return Access::shape(document, id);
}

}  // namespace

HostShape HostLayer::CreateGuide(double x, double y, double angle) {
    requireFinite({x, y, angle});
    const DocumentState& state = layerState(document_, id_);
    const Point at = state.toLayer(state.pageFor(id_), {x, y});
    // Only the direction matters: the length of 100 just keeps the second point apart from the
    // first. Angle 0 gives a point 100 to the right, hence a horizontal guide.
    const Point direction = Matrix::rotation(angle).mapVector({100, 0});
    return placeGuide(document_, at, at + direction);
}

HostShape HostLayer::CreateGuideThroughPoints(double x1, double y1, double x2, double y2) {
    requireFinite({x1, y1, x2, y2});
    const DocumentState& state = layerState(document_, id_);
    const NodeId page = state.pageFor(id_);
    return placeGuide(document_, state.toLayer(page, {x1, y1}), state.toLayer(page, {x2, y2}));
}

HostShapeRange HostLayer::Paste() {
    DocumentState& state = layerState(document_, id_);
    // A copy of the list, so the loop below does not depend on the clipboard staying unchanged.
    const auto clipboard = state.app()->clipboard;
    if (clipboard.empty()) throw HostError("剪贴板是空的");
    std::vector<NodeId> pasted;
    {
        // The inner block ends this Change before the selection is set.
        Change change(state);
        const NodeId parent = state.targetParent(id_);
        // Does for the whole list what place does for one shape: nothing is changed on a layer,
        // while inside a clip the container's mapping is undone so the shapes keep their place on
        // the page.
        const Matrix into = parent == id_ ? Matrix{} : state.model.toLayer(parent).inverse();
        // Taken by value because the transform is altered. Appending one by one keeps the
        // clipboard's order, with its last shape in front.
        for (Shape shape : clipboard) {
            shape.transform = shape.transform.then(into);
            pasted.push_back(state.model.insertShape(parent, state.model.children(parent).size(), shape));
        }
    }
    select(state, pasted, true);
    return Access::range(document_, pasted);
}

}  // namespace ovelin
