/*
 * Keeps a drawing as a tree of numbered nodes, root over pages over layers over shapes, and
 * changes it through edits that can be taken back. The contents of a shape may wait unread until
 * they are looked at, and can be let go again while their nodes keep their ids. An editing call
 * checks its arguments, passes an edit to apply, and hands the inverse that comes back to record,
 * which files it in the history. Undo and redo run those inverses through apply again, without
 * record. Changes made aside are tracked apart, so that the history does not carry them.
 */
#include "drawing/model/document.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

#include "host/error.h"

namespace ovelin::drawing {

namespace {

// Contents that hold no shapes still count, so an empty container remains a container.
bool holdsMembers(const Shape& shape) { return shape.contents != nullptr; }

// A shape's flags, one bit each, as an edit that sets only its look keeps them.
std::uint32_t flagsOf(const Shape& shape) {
    // The bit positions must match those in setFlags, as edits carry the flags between shapes as
    // one number. A shape that is a locked lens and nothing more gives 4 + 8 = 12.
    return std::uint32_t{shape.overprintsFill} | std::uint32_t{shape.overprintsOutline} << 1 |
           std::uint32_t{shape.isLens} << 2 | std::uint32_t{shape.locked} << 3 |
           std::uint32_t{shape.contentsLocked} << 4 | std::uint32_t{shape.overprintsZeros} << 5;
}

void setFlags(Shape& shape, std::uint32_t flags) {
    shape.overprintsFill = flags & 1;
    shape.overprintsOutline = flags & 2;
    shape.isLens = flags & 4;
    shape.locked = flags & 8;
    shape.contentsLocked = flags & 16;
    shape.overprintsZeros = flags & 32;
}

// Whether the two differ at most in their flags, fill, outline and transform; contents are not looked at.
bool sameButLook(const Shape& a, const Shape& b) {
    // A field compared here cannot be changed by a SetLook edit, which would lose the difference;
    // setShape then takes the SetShape edit instead.
    return a.type == b.type && a.path == b.path && a.text == b.text && a.bitmap == b.bitmap &&
           a.embedded == b.embedded && a.dataFields == b.dataFields && a.transparency == b.transparency &&
           a.name == b.name;
}

}  // namespace

Document::Document() : Document(Drawing{.pages = {Page{}}}) {}

Document::Document(Drawing drawing) : info_(std::move(drawing.info)) {
    // The root is made first and marked attached by hand. It has no parent to be attached to, and
    // alive() needs the mark on the whole chain up to it.
    root_ = newNode(NodeKind::Root);
    mutableNode(root_).attached = true;

    const auto addLayer = [this](NodeId page, LayerInfo info) {
        const NodeId layer = newNode(NodeKind::Layer);
        Node& node = mutableNode(layer);
        *node.layer = std::move(info);
        node.parent = page;
        node.attached = true;
        mutableNode(page).children.push_back(layer);
        return layer;
    };
    const auto addPage = [&](Page& page, bool isMaster) {
        const NodeId id = newNode(NodeKind::Page);
        Node& node = mutableNode(id);
        *node.page = std::move(page.info);
        // The master page gets the root as its parent too, but it is not put in the root's list of
        // children. It therefore counts as alive, while indexOf finds no place for it.
        node.parent = root_;
        node.attached = true;
        bool hasOrdinary = false, hasGuides = false, hasDesktop = false;
        for (const Layer& layer : page.layers) {
            hasOrdinary |= layer.info.role == LayerRole::Ordinary;
            hasGuides |= layer.info.role == LayerRole::Guides;
            hasDesktop |= layer.info.role == LayerRole::Desktop;
        }
        // An ordinary page without an ordinary layer gets one before its other layers. Missing
        // guides and desktop layers are added after them, so a page given no layers ends up with
        // an ordinary layer and then the guides.
        if (!hasOrdinary && !isMaster) addLayer(id, LayerInfo{});
        for (Layer& layer : page.layers) {
            const NodeId layerId = addLayer(id, std::move(layer.info));
            for (const Shape& shape : layer.shapes) {
                const NodeId shapeId = build(shape);
                Node& shapeNode = mutableNode(shapeId);
                shapeNode.parent = layerId;
                shapeNode.attached = true;
                mutableNode(layerId).children.push_back(shapeId);
            }
        }
        if (!hasGuides) addLayer(id, LayerInfo{.name = kGuidesLayerName, .role = LayerRole::Guides});
        if (isMaster && !hasDesktop)
            addLayer(id, LayerInfo{.name = kDesktopLayerName, .role = LayerRole::Desktop});
        return id;
    };

    // Pages without a size of their own take the master's, so the master is given one before any
    // page is built.
    if (!drawing.master.info.size) drawing.master.info.size = Size{210, 297};
    master_ = addPage(drawing.master, true);
    if (drawing.pages.empty()) drawing.pages.emplace_back();
    for (Page& page : drawing.pages) mutableNode(root_).children.push_back(addPage(page, false));
}

// --- Reading ---------------------------------------------------------------------------------------------

const Document::Node* Document::find(NodeId id) const {
    // Id 0 and ids not handed out yet give null. Id n sits at index n - 1: the high bits pick the
    // block and the low bits the slot. Adding a block does not move the nodes in the others, so
    // references to nodes hold while new ones are made.
    if (id < 1 || id >= nextId_) return nullptr;
    const auto at = static_cast<size_t>(id - 1);
    return &blocks_[at >> kBlockBits][at & (kBlockSize - 1)];
}

const Document::Node& Document::skeleton(NodeId id) const {
    // Also gives dropped nodes, without reading their contents again. That is enough for walks
    // that need just the kind and the parent, as in pageOf and layerOf.
    const Node* found = find(id);
    if (!found) throw HostError("对象不存在");
    return *found;
}

const Document::Node& Document::node(NodeId id) const {
    const Node* found = find(id);
    if (!found) throw HostError("对象不存在");
    // A dropped node is a placeholder without a value. Its contents are read again here, so even a
    // const call can fill in nodes. If that does not bring the node back, it counts as missing.
    if (found->dropped) {
        restore(id);
        if (found->dropped) throw HostError("对象不存在");
    }
    return *found;
}

const Document::Node& Document::node(NodeId id, NodeKind kind) const {
    const Node& found = node(id);
    if (found.kind != kind) throw HostError("对象的种类不对");
    return found;
}

bool Document::alive(NodeId id) const {
    // Being attached to a parent is not enough: the members of a removed group are still attached
    // to the group, and it is the group that is not. The walk thus goes on to the root. It uses
    // find, so dropped nodes are not read again.
    for (;;) {
        const Node* found = find(id);
        if (!found || !found->attached) return false;
        if (found->kind == NodeKind::Root) return true;
        id = found->parent;
    }
}

const std::vector<NodeId>& Document::children(NodeId id) const {
    // Makes the children first if the contents are still waiting. The list returned is the live
    // one and changes with later edits of this node.
    expand(id);
    return node(id).children;
}

namespace {

/// The node's place among its siblings. It is looked for first near where it stood last, since
/// inserting or removing a few siblings moves it only a few places (walking the pages in order then costs
/// one look each), and otherwise from the front, where taking a parent's children away in order finds
/// each at once.
constexpr size_t kNear = 8;

std::optional<size_t> placeAmong(const std::vector<NodeId>& siblings, NodeId id, std::uint32_t& hint) {
    const size_t count = siblings.size();
    // With a hint of 20 the places 12 to 28 are tried first. A hint beyond the end of the list can
    // leave this window empty, and the full search below then decides. If the id is not found, the
    // hint stays as it was.
    const size_t from = hint > kNear ? hint - kNear : 0, to = std::min(count, hint + kNear + 1);
    for (size_t at = from; at < to; ++at)
        if (siblings[at] == id) return hint = static_cast<std::uint32_t>(at);
    const auto found = std::find(siblings.begin(), siblings.end(), id);
    if (found == siblings.end()) return std::nullopt;
    return hint = static_cast<std::uint32_t>(found - siblings.begin());
}

/// Whether `part` is `whole` with some of its ids taken out, the rest in the same order. Ids of one list
/// are all different.
bool isSubsequence(const std::vector<NodeId>& part, const std::vector<NodeId>& whole) {
    // One pass is enough because the ids differ: {2, 5} is found in {1, 2, 3, 5} by matching 2 and
    // then 5. An empty list is a subsequence of any list, and equal lists are subsequences of each
    // other.
    size_t found = 0;
    for (NodeId id : whole)
        if (found < part.size() && part[found] == id) ++found;
    return found == part.size();
}

}  // namespace

std::optional<size_t> Document::placeAmongSiblings(const std::vector<NodeId>& siblings, NodeId id,
                                                   std::uint32_t& hint) const {
    // Taken before the search, which overwrites the hint. In a list of 1000, a node remembered at
    // 100 and found at 400 has all siblings noted anew; found at 150, it lies in the first quarter
    // and just its own hint changes.
    const size_t last = hint;
    const auto place = placeAmong(siblings, id, hint);
    // Found far from where it stood, by a search of much of the list: the siblings' own places are then
    // likely as old, as after many shifts of the list, and each would cost such a search. Noting them all
    // anew costs no more than a few searches, and keeps the next lookups near.
    if (place && (*place > last + kNear || *place + kNear < last) && *place >= siblings.size() / 4)
        for (size_t at = 0; at < siblings.size(); ++at)
            find(siblings[at])->placeHint = static_cast<std::uint32_t>(at);
    return place;
}

size_t Document::indexOf(NodeId id) const {
    const Node& child = node(id);
    if (!child.attached || child.parent == 0) throw HostError("对象不在文档中");
    // The hint is passed by reference into the node itself, so a lookup leaves its result there
    // for the next one.
    const auto place = placeAmongSiblings(children(child.parent), id, child.placeHint);
    if (!place) throw HostError("对象不在文档中");
    return *place;
}

NodeId Document::pageOf(NodeId id) const {
    // Gives 0 for the root and for a node whose chain of parents ends before a page, as in a
    // removed subtree.
    while (id != 0) {
        const Node& current = skeleton(id);
        if (current.kind == NodeKind::Page) return id;
        if (current.kind == NodeKind::Root) return 0;
        id = current.parent;
    }
    return 0;
}

NodeId Document::layerOf(NodeId id) const {
    while (id != 0) {
        const Node& current = skeleton(id);
        if (current.kind == NodeKind::Layer) return id;
        // Climbs through shapes alone. Reaching a page or the root means that the node does not
        // lie in a layer, and gives 0.
        if (current.kind != NodeKind::Shape) return 0;
        id = current.parent;
    }
    return 0;
}

bool Document::isClip(NodeId id) const {
    const Node& found = node(id, NodeKind::Shape);
    // holdsContents is tested along with the children because the list is empty while contents
    // wait to be read, and also for a container without members.
    return (found.holdsContents || !found.children.empty()) && !found.shape->hasMembers();
}

// The shape without its members: its contents are null here, as the nodes beneath stand for them.
// value() gives the shape with them.
const Shape& Document::shape(NodeId id) const { return *node(id, NodeKind::Shape).shape; }

// Puts a shape together with its contents, member by member, and keeps the result until invalidate
// drops it. A shape that has no contents is returned as it stands, without a copy. The reference
// must not be held across an edit of the shape or of anything inside it.
const Shape& Document::value(NodeId id) const {
    const Node& found = node(id, NodeKind::Shape);
    if (!found.pending && !found.holdsContents && found.children.empty()) return *found.shape;
    if (found.cachedValue) return *found.cachedValue;
    Shape whole = *found.shape;
    // Waiting contents are handed on as they are, so asking for the value does not read them. This
    // has to come before the children are looked at, since there are none yet.
    if (found.pending) {
        whole.contents = found.pending;
    } else if (found.holdsContents || !found.children.empty()) {
        std::vector<Shape> members;
        members.reserve(found.children.size());
        for (NodeId child : found.children) members.push_back(value(child));
        // If the members still equal what was read, the same contents object is shared instead of
        // making a new one. Taking an edit back thus also brings the first object back.
        if (found.original && found.original->shapes() == members)
            whole.contents = found.original;
        else
            whole.contents = std::make_shared<const Contents>(std::move(members));
    }
    found.cachedValue = std::make_unique<Shape>(std::move(whole));
    found.cached = true;
    return *found.cachedValue;
}

Size Document::pageSize(NodeId page) const {
    const PageInfo& info = pageInfo(page);
    if (info.size) return *info.size;
    return pageInfo(master_).size.value_or(Size{210, 297});
}

Matrix Document::parentToLayer(NodeId id) const {
    // Starts at the parent, so the shape's own transform is not part of the result. The transforms
    // are chained from the innermost container outwards, and the first node that is not a shape
    // ends the walk.
    Matrix total;
    NodeId at = node(id, NodeKind::Shape).parent;
    while (at != 0) {
        const Node& current = node(at);
        if (current.kind != NodeKind::Shape) break;
        if (current.shape) total = total.then(current.shape->transform);
        at = current.parent;
    }
    return total;
}

Page Document::pageValue(NodeId page) const {
    Page result{.info = pageInfo(page)};
    for (NodeId layer : children(page)) {
        Layer& out = result.layers.emplace_back(Layer{.info = layerInfo(layer)});
        for (NodeId shape : children(layer)) out.shapes.push_back(value(shape));
    }
    return result;
}

Drawing Document::snapshot() const {
    // The master is stored apart from the pages, as it is not among the root's children.
    Drawing result{.info = info_, .master = pageValue(master_)};
    for (NodeId page : pages()) result.pages.push_back(pageValue(page));
    return result;
}

// --- Building nodes --------------------------------------------------------------------------------------

NodeId Document::newNode(NodeKind kind) {
    // Ids are handed out in unbroken order, which the ranges of reused ids depend on. A new block
    // is made when the index reaches a multiple of the block size. Pages and layers get their info
    // object at once, so callers can assign through the pointer.
    const auto at = static_cast<size_t>(nextId_ - 1);
    if (at % kBlockSize == 0) blocks_.push_back(std::make_unique<Node[]>(kBlockSize));
    Node& made = blocks_[at >> kBlockBits][at & (kBlockSize - 1)];
    made.kind = kind;
    if (kind == NodeKind::Page) made.page = std::make_unique<PageInfo>();
    if (kind == NodeKind::Layer) made.layer = std::make_unique<LayerInfo>();
    return nextId_++;
}

NodeId Document::reuseOrNewNode() {
    // Inside an expansion of contents that had nodes before, the ids of that range are used up in
    // order. A range starting at 0 means there is none, and a used-up range falls back to new
    // nodes.
    if (reuseNext_ == 0 || reuseNext_ >= reuseEnd_) return newNode(NodeKind::Shape);
    const NodeId id = reuseNext_++;
    Node& again = *const_cast<Node*>(find(id));
    // Clears the dropped mark along with everything else. No kind is set afterwards, so a fresh
    // Node has to start out as a shape.
    again = Node{};
    return id;
}

void Document::ownValue(Node& leaving) {
    // A borrowed value lies in the contents of the container above. A node that leaves the
    // container can outlast those contents, so it takes its own copy while they are still there.
    if (leaving.shape.isBorrowed()) leaving.shape.own();
}

// Makes a node for the shape and, if its contents are parsed, nodes for everything beneath. The id
// is taken before those of the members, so a subtree is numbered container first, which release
// and numberUnread count on. The new node has no parent until the caller attaches it.
NodeId Document::build(const Shape& shape, bool borrow) {
    const NodeId id = reuseOrNewNode();
    {
        Node& created = mutableNode(id);
        // Borrowing refers to the shape in place, so it must outlive the node's use of it. A shape
        // with contents is copied instead, because its contents pointer has to be cleared: the
        // nodes beneath take its role.
        if (borrow && !shape.contents) {
            created.shape = ShapeSlot::borrowed(shape);
        } else {
            created.shape = ShapeSlot(std::make_unique<Shape>(shape));
            created.shape.own().contents = nullptr;
        }
        created.holdsContents = holdsMembers(shape);
        created.original = shape.contents;
    }
    if (!shape.contents) return id;
    // Unparsed contents are just kept; expand makes the children at the first look.
    if (!shape.contents->isParsed()) {
        mutableNode(id).pending = shape.contents;
        return id;
    }
    for (const Shape& member : shape.contents->shapes()) {
        // The members may be borrowed, since they belong to the contents that this node holds on
        // to as its original.
        const NodeId child = build(member, true);
        Node& childNode = mutableNode(child);
        childNode.parent = id;
        childNode.attached = true;
        mutableNode(id).children.push_back(child);
    }
    return id;
}

NodeId Document::buildCopy(NodeId source) {
    // Reads the source's contents first, so that there are children to copy.
    expand(source);
    const NodeId id = newNode(NodeKind::Shape);
    {
        const Node& from = node(source);
        Node& created = mutableNode(id);
        // The value is copied even if the source borrows its own, so the copy does not depend on
        // the source's container. The original is shared, which lets value() give back the same
        // contents while the copy's members are unchanged.
        created.shape = ShapeSlot(std::make_unique<Shape>(*from.shape));
        created.holdsContents = from.holdsContents;
        created.original = from.original;
        created.pending = from.pending;
    }
    const std::vector<NodeId> members = node(source).children;
    for (NodeId member : members) {
        const NodeId child = buildCopy(member);
        Node& childNode = mutableNode(child);
        childNode.parent = id;
        childNode.attached = true;
        mutableNode(id).children.push_back(child);
    }
    return id;
}

// Turns waiting contents into child nodes. It is const because the tree means the same before and
// after, yet it does change nodes, so it must not run on two threads at once. Without waiting
// contents it returns at once, which lets callers use it freely before touching the children.
void Document::expand(NodeId id) const {
    Node& found = const_cast<Node&>(node(id));
    if (!found.pending) return;
    const std::shared_ptr<const Contents> contents = std::move(found.pending);
    auto& self = const_cast<Document&>(*this);
    // Contents read again give their nodes the ids they had, in the order they were first made.
    const NodeId first = std::exchange(found.reusedFirst, 0);
    // Without nodes from before both numbers are 0, and the range 0 to 0 makes build take new ids.
    const NodeId end = first + std::exchange(found.reusedCount, 0);
    // The range of an expansion under way is set aside and put back on both ways out, so the next
    // build does not take ids from a range that is not its own.
    const NodeId outerNext = std::exchange(self.reuseNext_, first),
                 outerEnd = std::exchange(self.reuseEnd_, end);
    try {
        // Members can be borrowed just when the node keeps these same contents as its original.
        // Otherwise nothing here would hold them after this call, and their values are copied.
        const bool borrow = contents == found.original;
        for (const Shape& member : contents->shapes()) {
            const NodeId child = self.build(member, borrow);
            Node& childNode = *const_cast<Node*>(find(child));
            childNode.parent = id;
            childNode.attached = true;
            found.children.push_back(child);
        }
    } catch (...) {
        self.reuseNext_ = outerNext;
        self.reuseEnd_ = outerEnd;
        throw;
    }
    self.reuseNext_ = outerNext;
    self.reuseEnd_ = outerEnd;
}

void Document::restore(NodeId id) const {
    // The nearest node above that is not dropped holds the contents to read again.
    NodeId at = id;
    // Dropped nodes keep their parent for this climb. Expanding the container found makes its
    // nodes again under their old ids, the asked one among them. If the climb runs out of nodes,
    // nothing happens and the caller reports the object as missing.
    const Node* current = find(at);
    while (current && current->dropped) current = find(at = current->parent);
    if (current) expand(at);
}

// Whether the nodes beneath are just as build made them: in unbroken id order, container before
// members, and without edits. For children 5 and 8, where 5 holds 6 and 7, next goes from 5 to 9,
// one past the last. After a false answer next has no meaning.
bool Document::untouchedBeneath(NodeId id, NodeId& next) const {
    const Node& container = *find(id);
    // Waiting contents inside, or a changed list of children, rule it out, since the whole could
    // then not be made again from the outer contents alone.
    if (container.pending || container.childrenTouched) return false;
    for (NodeId child : container.children) {
        const Node& member = *find(child);
        if (child != next++ || member.touched || member.dropped || member.kind != NodeKind::Shape)
            return false;
        if ((member.holdsContents || !member.children.empty()) && !untouchedBeneath(child, next))
            return false;
    }
    return true;
}

void Document::dropBeneath(NodeId id, Garbage& garbage) {
    Node& container = *const_cast<Node*>(find(id));
    for (NodeId child : container.children) {
        // The inner nodes go first, because resetting this member below clears the list through
        // which they are reached.
        dropBeneath(child, garbage);
        Node& member = *const_cast<Node*>(find(child));
        // The heavy parts are moved into the garbage instead of being freed here, so that the
        // caller can have them disposed of later.
        if (auto own = member.shape.release()) garbage.owned.push_back(std::move(own));
        if (member.cachedValue) garbage.owned.push_back(std::move(member.cachedValue));
        if (member.original) garbage.contents.push_back(std::move(member.original));
        const NodeId parent = member.parent;
        const std::uint32_t place = member.placeHint;
        member = Node{};
        // The parent, place and attached mark survive the reset. Through them alive, pageOf and
        // restore still work on a dropped node.
        member.parent = parent;
        member.placeHint = place;
        member.attached = true;
        member.dropped = true;
    }
    // Swapping with an empty list gives the memory back, which clear() would not do.
    std::vector<NodeId>().swap(container.children);
}

// Lets go of contents that can be read again and returns how many nodes were dropped. It tries the
// whole of a container first and goes down to the children just if that is not possible, so an
// edited group can still release the untouched groups inside it.
size_t Document::release(NodeId id) {
    const Node* found = find(id);
    if (!found || found->dropped) return 0;
    size_t released = 0;
    if (found->kind == NodeKind::Shape && found->original && !found->pending && !found->children.empty()) {
        NodeId next = found->children.front();
        const NodeId first = next;
        // The order matters: forget() changes the contents, so it is asked last, after the nodes
        // beneath have been found untouched.
        if (untouchedBeneath(id, next) && found->original->forget()) {
            Node& container = mutableNode(id);
            Garbage garbage;
            dropBeneath(id, garbage);
            disposeLater(std::move(garbage));
            // The node goes back to waiting for the same contents, and the range is noted for
            // expand. With nodes 5 to 8 beneath, first is 5, next is 9 and the count is 4.
            container.pending = container.original;
            container.reusedFirst = first;
            container.reusedCount = static_cast<std::uint32_t>(next - first);
            return static_cast<size_t>(next - first);
        }
    }
    // Contents still waiting have no live nodes beneath, so there is nothing to let go.
    if (found->pending) return 0;
    for (NodeId child : found->children) released += release(child);
    return released;
}

std::vector<std::shared_ptr<const Contents>> Document::unparsedBelow(const std::vector<NodeId>& ids) const {
    std::vector<std::shared_ptr<const Contents>> waiting;
    const auto collect = [&](auto&& self, NodeId id) -> void {
        const Node* found = find(id);
        if (!found) return;
        if (found->pending) waiting.push_back(found->pending);
        // Walks down through pages and layers but not into shapes: the outermost waiting contents
        // are gathered, and those nested in shapes are left out.
        if (found->kind != NodeKind::Shape)
            for (NodeId child : found->children) self(self, child);
    };
    for (NodeId id : ids) collect(collect, id);
    return waiting;
}

std::shared_ptr<const void> Document::readAhead(const std::vector<NodeId>& ids) const {
    return Contents::readAhead(unparsedBelow(ids));
}

std::shared_ptr<const void> Document::readAhead(const std::vector<NodeId>& ids,
                                                const std::vector<NodeId>& looked, PageLook look) const {
    std::vector<std::shared_ptr<const Contents>> waiting = unparsedBelow(ids);
    // Read only by the threads, and not changed while they run.
    auto holders = std::make_shared<std::unordered_map<const Contents*, NodeId>>();
    // Maps contents to the node that waits for them, so that look can be told an id. If two nodes
    // wait for the same contents, the first one in the list is kept.
    for (NodeId id : looked)
        if (const Node* found = find(id); found && found->pending) holders->emplace(found->pending.get(), id);
    return Contents::readAhead(std::move(waiting),
                               [holders, look = std::move(look)](const Contents& contents, bool held) {
                                   // Contents that were not among the looked ones give false
                                   // without a call to look. The callback shares ownership of the
                                   // map, which therefore outlasts this call.
                                   const auto holder = holders->find(&contents);
                                   return holder != holders->end() && look(holder->second, contents, held);
                               });
}

std::shared_ptr<const Contents> Document::unread(NodeId id) const {
    const Node* found = find(id);
    // Waiting contents qualify while they are the ones the node was made with and neither the node
    // nor its list of children was edited. Neither the node nor its contents are read by asking.
    if (!found || found->dropped || found->kind != NodeKind::Shape || !found->pending ||
        found->pending != found->original || found->touched || found->childrenTouched)
        return nullptr;
    return found->pending;
}

// Gives ids to the shapes inside unread contents without making their full nodes. The result is
// the first id and the count, in the order in which build would number them; {0, 0} means that it
// cannot be done.
std::pair<NodeId, size_t> Document::numberUnread(NodeId id) {
    const std::shared_ptr<const Contents> contents = unread(id);
    if (!contents || !contents->isParsed()) return {0, 0};
    size_t count = 0;
    const auto counted = [&count](auto&& self, const std::vector<Shape>& shapes) -> bool {
        for (const Shape& shape : shapes) {
            ++count;
            if (!shape.contents) continue;
            // Nested contents that are not parsed hide how many shapes they hold, so the whole
            // count fails.
            if (!shape.contents->isParsed() || !self(self, shape.contents->shapes())) return false;
        }
        return true;
    };
    if (!counted(counted, contents->shapes()) || count == 0) return {0, 0};
    Node& container = mutableNode(id);
    if (container.reusedCount != 0) {
        // Read before and let go: its nodes are there, waiting for the same contents again.
        if (container.reusedCount != count) return {0, 0};
        contents->forget();
        return {container.reusedFirst, count};
    }
    // The nodes are made as `release` leaves them: each knows only its kind, parent and place.
    const NodeId first = nextId_;
    const auto number = [this](auto&& self, NodeId parent, const std::vector<Shape>& shapes) -> void {
        std::uint32_t place = 0;
        for (const Shape& shape : shapes) {
            const NodeId made = newNode(NodeKind::Shape);
            Node& member = *const_cast<Node*>(find(made));
            member.parent = parent;
            member.placeHint = place++;
            member.attached = true;
            member.dropped = true;
            if (shape.contents) self(self, made, shape.contents->shapes());
        }
    };
    // A group of two followed by one more shape is numbered group, its two members, then the last:
    // four ids in a row. expand hands them out again in that same order.
    number(number, id, contents->shapes());
    // Should they stay (a thread still holds them), the next look makes the nodes from them as they are.
    contents->forget();
    container.reusedFirst = first;
    container.reusedCount = static_cast<std::uint32_t>(count);
    return {first, count};
}

// Does the same from a list of counts, so that the contents need not be parsed. The first entry is
// the number of top shapes; after it comes one entry per shape, container before members, with the
// number of its members.
std::pair<NodeId, size_t> Document::numberUnread(NodeId id, const std::vector<std::uint32_t>& layout) {
    const std::shared_ptr<const Contents> contents = unread(id);
    if (!contents || layout.size() < 2) return {0, 0};
    // Parsed contents are numbered from the shapes themselves, and the layout just has to agree on
    // the count. A failed numbering has count 0, which cannot match, as the layout has at least
    // two entries.
    if (contents->isParsed()) {
        const auto numbered = numberUnread(id);
        return numbered.second + 1 == layout.size() ? numbered : std::pair<NodeId, size_t>{0, 0};
    }
    // The members of all shapes but the top ones add up to the shapes.
    size_t members = 0;
    for (size_t at = 1; at < layout.size(); ++at) members += layout[at];
    // For {2, 2, 0, 0, 0}, two top shapes of which the first holds two, 2 + 2 equals the four
    // shapes listed. Counts that do not add up are refused before any id is used.
    if (layout.front() + members != layout.size() - 1) return {0, 0};
    const size_t count = layout.size() - 1;
    Node& container = mutableNode(id);
    if (container.reusedCount != 0)
        return container.reusedCount == count ? std::pair{container.reusedFirst, count}
                                              : std::pair<NodeId, size_t>{0, 0};
    const NodeId first = nextId_;
    size_t at = 1;
    const auto number = [&](auto&& self, NodeId parent, std::uint32_t shapes) -> bool {
        for (std::uint32_t place = 0; place < shapes; ++place) {
            if (at >= layout.size()) return false;
            const NodeId made = newNode(NodeKind::Shape);
            Node& member = *const_cast<Node*>(find(made));
            member.parent = parent;
            member.placeHint = place;
            member.attached = true;
            member.dropped = true;
            // Reading the entry moves on to the next one, so the members of this shape take the
            // entries that follow it, ahead of its next sibling.
            if (const std::uint32_t inner = layout[at++]; inner != 0 && !self(self, made, inner))
                return false;
        }
        return true;
    };
    number(number, id, layout.front());
    container.reusedFirst = first;
    container.reusedCount = static_cast<std::uint32_t>(count);
    return {first, count};
}

void Document::invalidate(NodeId id) {
    while (id != 0) {
        Node* found = const_cast<Node*>(find(id));
        if (!found || found->kind != NodeKind::Shape) return;
        // A node without a cached value does not end the climb: a plain shape has none, while the
        // container around it may. The climb ends at the layer, as layers and pages keep no such
        // value.
        if (found->cached) {
            found->cachedValue.reset();
            found->cached = false;
        }
        id = found->parent;
    }
}

// --- Editing ---------------------------------------------------------------------------------------------

// An edit keeps the place in a few bytes; one past any list puts the node at the end.
Document::Edit Document::attachAt(NodeId id, NodeId parent, size_t index) {
    // Capping the index keeps a large one from wrapping: 4294967296 would become 0 and put the
    // node first instead of last.
    return {.type = Edit::Type::Attach,
            .index = static_cast<std::uint32_t>(
                std::min<size_t>(index, std::numeric_limits<std::uint32_t>::max())),
            .id = id,
            .other = parent};
}

// The history holds many edits in a large document: they must move, never be copied, when its lists grow.
static_assert(std::is_nothrow_move_constructible_v<Shape> && std::is_nothrow_move_constructible_v<PageInfo> &&
              std::is_nothrow_move_constructible_v<LayerInfo>);

std::optional<std::vector<NodeId>> Document::touchedSince(std::uint64_t revision) const {
    // Changes up to this revision may have been forgotten, so no complete answer can be given.
    // Otherwise the ids come newest first, may repeat, and can name nodes that have since left the
    // drawing.
    if (revision < forgotten_) return std::nullopt;
    std::vector<NodeId> ids;
    for (auto it = touched_.rbegin(); it != touched_.rend() && it->first > revision; ++it)
        ids.push_back(it->second);
    return ids;
}

// Carries out one edit and returns the edit that takes it back. It does not touch the history:
// editing calls pass the result to record, while undo, redo and rollback call it directly. It does
// raise the revision, so taking an edit back counts as a change as well.
Document::Edit Document::apply(Edit edit) {
    ++revision_;
    Node& target = mutableNode(edit.id);
    {
        // Older changes are forgotten half at a time, so that remembering costs a few words a change.
        constexpr size_t kRemembered = 4096;
        if (touched_.size() >= kRemembered) {
            forgotten_ = touched_[kRemembered / 2 - 1].first;
            touched_.erase(touched_.begin(), touched_.begin() + kRemembered / 2);
        }
        touched_.emplace_back(revision_, edit.id);
        // The parent is noted as it was before the edit, so a node taken out still marks the place
        // it left.
        if (target.parent) touched_.emplace_back(revision_, target.parent);
        if (edit.other) touched_.emplace_back(revision_, edit.other);
    }
    if (target.kind == NodeKind::Page) ++pagesRevision_;
    // What an edit reached is never let go with the contents it was read from, also when it is undone.
    target.touched = true;
    if (edit.type == Edit::Type::Attach) mutableNode(edit.other).childrenTouched = true;
    // Has to happen before the switch, where the target's parent is set to 0.
    if (edit.type == Edit::Type::Detach || edit.type == Edit::Type::Replace)
        if (Node* parent = const_cast<Node*>(find(target.parent))) parent->childrenTouched = true;
    if (edit.type == Edit::Type::Replace) mutableNode(edit.other).touched = true;
    if (edit.type == Edit::Type::Children) target.childrenTouched = true;
    switch (edit.type) {
    // The new value and the old change places: the edit that takes this one back keeps the same block.
    case Edit::Type::SetShape:
        // own() comes first because a borrowed value belongs to the contents and must not be
        // changed.
        std::swap(target.shape.own(), edit.held<Shape>());
        invalidate(edit.id);
        return edit;
    case Edit::Type::SetContents: {
        // Value, waiting contents, original and children change places together, so that either
        // state can come back whole. Nodes made for the old contents live on in the edit and keep
        // their ids.
        Members& held = edit.held<Members>();
        std::swap(target.shape.own(), held.shape);
        std::swap(target.pending, held.pending);
        std::swap(target.original, held.original);
        std::swap(target.children, held.children);
        const bool holds = target.holdsContents;
        target.holdsContents = held.holdsContents;
        held.holdsContents = holds;
        target.childrenTouched = true;
        // After the swap the edit holds the children that leave. The target's list has entries
        // just when an edit brings back children made before; new contents start with none and are
        // expanded later.
        for (NodeId child : held.children) {
            Node& leaving = mutableNode(child);
            ownValue(leaving);
            leaving.parent = 0;
            leaving.attached = false;
        }
        for (size_t i = 0; i < target.children.size(); ++i) {
            Node& coming = mutableNode(target.children[i]);
            coming.parent = edit.id;
            coming.attached = true;
            coming.placeHint = static_cast<std::uint32_t>(i);
        }
        invalidate(edit.id);
        return edit;
    }
    case Edit::Type::SetLook: {
        Shape& shape = target.shape.own();
        const std::uint32_t flags = flagsOf(shape);
        setFlags(shape, edit.index);
        edit.index = flags;
        // Fill and outline travel together, and the transform on its own, so an edit that changes
        // just the flags carries neither.
        if (edit.value) {
            Look& look = edit.held<Look>();
            std::swap(shape.fill, look.fill);
            std::swap(shape.outline, look.outline);
        }
        if (edit.transform) std::swap(shape.transform, *edit.transform);
        invalidate(edit.id);
        return edit;
    }
    case Edit::Type::SetPage: std::swap(*target.page, edit.held<PageInfo>()); return edit;
    case Edit::Type::SetLayer: std::swap(*target.layer, edit.held<LayerInfo>()); return edit;
    case Edit::Type::Attach: {
        // The children must be there before the index is capped and the node inserted. Otherwise
        // the contents read later would be appended after the new node.
        expand(edit.other);
        Node& parent = mutableNode(edit.other);
        const size_t index = std::min<size_t>(edit.index, parent.children.size());
        parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(index), edit.id);
        target.placeHint = static_cast<std::uint32_t>(index);
        target.parent = edit.other;
        target.attached = true;
        invalidate(edit.other);
        // The inverse needs no index, since Detach looks the place up itself.
        return {.type = Edit::Type::Detach, .id = edit.id};
    }
    case Edit::Type::Detach: {
        const NodeId parentId = target.parent;
        Node& parent = mutableNode(parentId);
        const auto place = placeAmongSiblings(parent.children, edit.id, target.placeHint);
        if (!place) throw HostError("对象不在文档中");
        const size_t index = *place;
        parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(index));
        ownValue(target);
        target.parent = 0;
        target.attached = false;
        invalidate(parentId);
        // The index found before the erase is where the inverse puts the node back.
        return attachAt(edit.id, parentId, index);
    }
    case Edit::Type::Children: {
        // Replaces the whole list in one edit, so many nodes can come or go without shifting the
        // list for each. The children must exist first, because the old list is what the inverse
        // holds.
        expand(edit.id);
        if (target.kind == NodeKind::Root) ++pagesRevision_;
        std::vector<NodeId>& now = target.children;
        const std::vector<NodeId>& next = edit.held<std::vector<NodeId>>();
        // One list the other with some taken out, as a removal and its undo are: only the nodes that leave
        // or come back are touched. Those that stay keep the places they remember, which are found again
        // near them or noted anew when first looked for far off.
        if (next.size() <= now.size() && isSubsequence(next, now)) {
            size_t kept = 0;
            for (NodeId child : now) {
                if (kept < next.size() && next[kept] == child) {
                    ++kept;
                    continue;
                }
                Node& leaving = mutableNode(child);
                ownValue(leaving);
                leaving.parent = 0;
                leaving.attached = false;
            }
        } else if (isSubsequence(now, next)) {
            size_t kept = 0;
            for (size_t i = 0; i < next.size(); ++i) {
                if (kept < now.size() && now[kept] == next[i]) {
                    ++kept;
                    continue;
                }
                Node& coming = mutableNode(next[i]);
                coming.parent = edit.id;
                coming.attached = true;
                coming.placeHint = static_cast<std::uint32_t>(i);
            }
        } else {
            // For a mixed change all nodes are first detached and then those of the new list
            // attached. The other way round, a node in both lists would end up detached.
            for (NodeId child : now) {
                Node& leaving = mutableNode(child);
                leaving.parent = 0;
                leaving.attached = false;
            }
            for (size_t i = 0; i < next.size(); ++i) {
                Node& staying = mutableNode(next[i]);
                staying.parent = edit.id;
                staying.attached = true;
                staying.placeHint = static_cast<std::uint32_t>(i);
            }
            // Done last, when the mark tells who really left, so that nodes that stay are not
            // given copies of values they can go on borrowing.
            for (NodeId child : now)
                if (!find(child)->attached) ownValue(mutableNode(child));
        }
        // now and next refer to the lists being swapped, so this comes after the loops. The edit
        // then holds the old list and is its own inverse.
        std::swap(now, edit.held<std::vector<NodeId>>());
        invalidate(edit.id);
        return edit;
    }
    case Edit::Type::Replace: {
        const NodeId parentId = target.parent;
        Node& parent = mutableNode(parentId);
        const auto place = placeAmongSiblings(parent.children, edit.id, target.placeHint);
        Node& other = mutableNode(edit.other);
        // Checked before the list changes. A node that is already attached elsewhere would
        // otherwise stand in two lists.
        if (!place || other.attached) throw HostError("对象不在文档中");
        parent.children[*place] = edit.other;
        other.placeHint = static_cast<std::uint32_t>(*place);
        other.parent = parentId;
        other.attached = true;
        ownValue(target);
        target.parent = 0;
        target.attached = false;
        invalidate(parentId);
        // The inverse is the same kind of edit with the two ids exchanged.
        return {.type = Edit::Type::Replace, .id = edit.other, .other = edit.id};
    }
    }
    throw HostError("无效的修改");
}

// Takes the inverse that apply returned and files it. Edits made aside stay out of the history and
// leave the steps to redo in place; an ordinary edit clears those steps.
void Document::record(Edit edit) {
    if (asideDepth_ > 0) {
        noteAside(edit);
        // Kept in the open group only so that a failing call can still be rolled back.
        if (openGroups_.empty()) return;
        edit.aside = true;
        current_.undo.push_back(std::move(edit));
        return;
    }
    if (!marks_.empty() || !madeAside_.empty()) {
        // The held value is cleaned before the mark is settled, since settling changes the mark
        // that the cleaning compares with.
        withoutAside(edit);
        if (edit.type == Edit::Type::SetShape || edit.type == Edit::Type::SetLook) settleMark(edit.id);
    }
    redoSteps_.clear();
    // An edit outside a group becomes a step of its own.
    if (openGroups_.empty()) {
        Step step;
        step.undo.push_back(std::move(edit));
        undoSteps_.push_back(std::move(step));
    } else {
        current_.undo.push_back(std::move(edit));
    }
}

void Document::noteAside(const Edit& undo) {
    if (undo.type == Edit::Type::Detach) {
        // The undo of an attachment: the node came into the drawing aside.
        madeAside_.insert(undo.id);
        return;
    }
    if (undo.type == Edit::Type::Attach) {
        // Taken out aside again: the lists kept from now on cannot hold it, and those kept before were
        // kept without it.
        madeAside_.erase(undo.id);
        return;
    }
    if (undo.type != Edit::Type::SetShape && undo.type != Edit::Type::SetLook) return;
    const Shape& now = *node(undo.id, NodeKind::Shape).shape;
    // The clean values are noted at the first change aside and kept through later ones, while the
    // aside values follow the node.
    auto [mark, fresh] = marks_.try_emplace(undo.id);
    if (fresh) {
        // The values before this first change aside: those the undo holds.
        if (undo.type == Edit::Type::SetShape) {
            mark->second.cleanName = undo.held<Shape>().name;
            mark->second.cleanFlags = flagsOf(undo.held<Shape>());
        } else {
            // SetLook does not change the name, so the current one is also the earlier one. The
            // earlier flags are in the index.
            mark->second.cleanName = now.name;
            mark->second.cleanFlags = undo.index;
        }
    }
    mark->second.asideName = now.name;
    mark->second.asideFlags = flagsOf(now);
    // A node changed back to its clean state needs no mark any more.
    if (mark->second.asideName == mark->second.cleanName &&
        mark->second.asideFlags == mark->second.cleanFlags)
        marks_.erase(mark);
}

void Document::withoutAside(Edit& edit) const {
    if (edit.type == Edit::Type::Children && edit.value && !madeAside_.empty()) {
        // Lists of children held by the history leave out nodes that came in aside.
        std::erase_if(edit.held<std::vector<NodeId>>(), [&](NodeId id) { return madeAside_.contains(id); });
        return;
    }
    const auto found = marks_.find(edit.id);
    if (found == marks_.end()) return;
    const AsideMark& mark = found->second;
    // A flag as made aside becomes the flag as it was; flags the aside left alone stay as held.
    const std::uint32_t marked = mark.cleanFlags ^ mark.asideFlags;
    const auto clean = [&](std::uint32_t flags) {
        // With clean 0 and aside 8, held flags of 9 still have bit 8 as the aside set it, so they
        // become 1. Held flags of 1 differ from the aside there and stay 1.
        const std::uint32_t asMadeAside = ~(flags ^ mark.asideFlags) & marked;
        return (flags & ~asMadeAside) | (mark.cleanFlags & asMadeAside);
    };
    if (edit.type == Edit::Type::SetShape) {
        Shape& held = edit.held<Shape>();
        // The name is put back just if it is still the one given aside; a name set since then is
        // kept.
        if (mark.cleanName != mark.asideName && held.name == mark.asideName) held.name = mark.cleanName;
        setFlags(held, clean(flagsOf(held)));
    } else if (edit.type == Edit::Type::SetLook) {
        edit.index = clean(edit.index);
    }
}

void Document::settleMark(NodeId id) {
    const auto found = marks_.find(id);
    if (found == marks_.end()) return;
    AsideMark& mark = found->second;
    const Shape& now = *node(id, NodeKind::Shape).shape;
    // Once the name has been changed from the one given aside, both sides take the new one and
    // nothing is left to put back.
    if (now.name != mark.asideName) mark.cleanName = mark.asideName = now.name;
    // Flags the person's edit set differently from the aside are theirs now.
    const std::uint32_t taken = flagsOf(now) ^ mark.asideFlags;
    // With clean 0, aside 8 and now 9, bit 1 is taken: clean becomes 1, aside 9, and the mark
    // stays for bit 8. With now 1, both become 1 and the mark goes.
    mark.cleanFlags = (mark.cleanFlags & ~taken) | (flagsOf(now) & taken);
    mark.asideFlags = flagsOf(now);
    if (mark.cleanName == mark.asideName && mark.cleanFlags == mark.asideFlags) marks_.erase(found);
}

void Document::checkParent(NodeId parent, NodeKind child) const {
    if (!alive(parent)) throw HostError("对象不存在");
    const NodeKind kind = node(parent).kind;
    // Shapes go into layers or other shapes, layers into pages, and pages into the root. Being
    // alive is required as well, so nothing can be put into a removed subtree.
    const bool fits = child == NodeKind::Shape   ? kind == NodeKind::Layer || kind == NodeKind::Shape
                      : child == NodeKind::Layer ? kind == NodeKind::Page
                                                 : kind == NodeKind::Root;
    if (!fits) throw HostError("对象不能放在那里");
}

void Document::setShape(NodeId id, Shape shape) {
    const Shape& current = *node(id, NodeKind::Shape).shape;
    // The members are nodes of their own and stay as they are; setShapeWithContents is the call
    // that replaces them.
    shape.contents = nullptr;
    if (sameButLook(current, shape)) {
        // When just the look differs, a smaller edit without the whole shape goes into the
        // history. The flags are passed even if unchanged, because apply writes all six.
        Edit edit{.type = Edit::Type::SetLook, .index = flagsOf(shape), .id = id};
        // One difference is enough to send both, as apply swaps fill and outline together.
        if (!(shape.fill == current.fill) || !(shape.outline == current.outline))
            edit.value = hold(Look{std::move(shape.fill), std::move(shape.outline)});
        if (!(shape.transform == current.transform))
            edit.transform = std::make_unique<Matrix>(shape.transform);
        record(apply(std::move(edit)));
        return;
    }
    record(apply({.type = Edit::Type::SetShape, .id = id, .value = hold(std::move(shape))}));
}

void Document::setShapeWithContents(NodeId id, Shape shape) {
    // Called for its checks: it throws if the node is missing or is not a shape.
    node(id, NodeKind::Shape);
    // Worked out before the contents are moved out of the shape on the next line. Waiting and
    // original contents are then the same object, so expand may borrow from it; null contents
    // leave the shape without members.
    Members members{.holdsContents = holdsMembers(shape)};
    members.pending = members.original = std::move(shape.contents);
    members.shape = std::move(shape);
    record(apply({.type = Edit::Type::SetContents, .id = id, .value = hold(std::move(members))}));
}

void Document::setFlag(NodeId id, bool Shape::*flag, bool value) {
    const Shape& current = *node(id, NodeKind::Shape).shape;
    // Setting a flag to the value it has leaves no step in the history. The flag must be one of
    // the six that flagsOf packs, or the edit would not carry it.
    if (current.*flag == value) return;
    Shape flagged = current;
    flagged.*flag = value;
    const std::uint32_t flags = flagsOf(flagged);
    record(apply({.type = Edit::Type::SetLook, .index = flags, .id = id}));
}

void Document::setPageInfo(NodeId id, PageInfo info) {
    node(id, NodeKind::Page);
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    // No size at all is allowed and means the master's.
    if (info.size && (!(info.size->width > 0) || !(info.size->height > 0))) throw HostError("页面尺寸无效");
    record(apply({.type = Edit::Type::SetPage, .id = id, .value = hold(std::move(info))}));
}

void Document::setLayerInfo(NodeId id, LayerInfo info) {
    node(id, NodeKind::Layer);
    record(apply({.type = Edit::Type::SetLayer, .id = id, .value = hold(std::move(info))}));
}

NodeId Document::insertShape(NodeId parent, size_t index, const Shape& shape) {
    // The parent is checked before nodes are built, so a refused call uses up no ids.
    checkParent(parent, NodeKind::Shape);
    const NodeId id = build(shape);
    record(apply(attachAt(id, parent, index)));
    return id;
}

NodeId Document::insertCopy(NodeId parent, size_t index, NodeId source,
                            const std::optional<Matrix>& transform) {
    checkParent(parent, NodeKind::Shape);
    node(source, NodeKind::Shape);
    const NodeId id = buildCopy(source);
    // The given matrix replaces the copy's transform; it is not combined with it.
    if (transform) mutableNode(id).shape.own().transform = *transform;
    record(apply(attachAt(id, parent, index)));
    return id;
}

std::vector<NodeId> Document::insertCopies(NodeId parent, size_t index, NodeId source, size_t count) {
    return insertCopies(parent, index, source, count, nullptr);
}

std::vector<NodeId> Document::insertCopies(NodeId parent, size_t index, NodeId source,
                                           const std::vector<Matrix>& transforms) {
    return insertCopies(parent, index, source, transforms.size(), &transforms);
}

std::vector<NodeId> Document::insertCopies(NodeId parent, size_t index, NodeId source, size_t count,
                                           const std::vector<Matrix>* transforms) {
    checkParent(parent, NodeKind::Shape);
    node(source, NodeKind::Shape);
    std::vector<NodeId> copies;
    // Asking for no copies leaves neither an edit nor a step.
    if (count == 0) return copies;
    copies.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        copies.push_back(buildCopy(source));
        if (transforms) mutableNode(copies.back()).shape.own().transform = (*transforms)[i];
    }
    const std::vector<NodeId>& now = children(parent);
    const auto at = now.begin() + static_cast<std::ptrdiff_t>(std::min(index, now.size()));
    std::vector<NodeId> next;
    next.reserve(now.size() + count);
    next.insert(next.end(), now.begin(), at);
    // Inserted last copy first, as if each had been put at the same index in turn: copies c1 and
    // c2 at index 1 of {A, B} give {A, c2, c1, B}. The list returned stays in the order of making.
    next.insert(next.end(), copies.rbegin(), copies.rend());
    next.insert(next.end(), at, now.end());
    record(apply({.type = Edit::Type::Children, .id = parent, .value = hold(std::move(next))}));
    return copies;
}

NodeId Document::insertPage(size_t index, PageInfo info) {
    if (info.size && (!(info.size->width > 0) || !(info.size->height > 0))) throw HostError("页面尺寸无效");
    const NodeId page = newNode(NodeKind::Page);
    *mutableNode(page).page = std::move(info);
    // The layers are put in while the page is still outside the drawing. The one attachment below
    // thus brings in the whole page, and one undo takes it out.
    for (LayerInfo layer : {LayerInfo{}, LayerInfo{.name = kGuidesLayerName, .role = LayerRole::Guides}}) {
        const NodeId id = newNode(NodeKind::Layer);
        Node& created = mutableNode(id);
        *created.layer = std::move(layer);
        created.parent = page;
        created.attached = true;
        mutableNode(page).children.push_back(id);
    }
    record(apply(attachAt(page, root_, index)));
    return page;
}

NodeId Document::insertLayer(NodeId page, size_t index, LayerInfo info) {
    checkParent(page, NodeKind::Layer);
    const NodeId id = newNode(NodeKind::Layer);
    *mutableNode(id).layer = std::move(info);
    record(apply(attachAt(id, page, index)));
    return id;
}

void Document::remove(NodeId id) {
    if (!alive(id) || id == root_ || id == master_) throw HostError("对象不存在");
    record(apply({.type = Edit::Type::Detach, .id = id}));
}

void Document::removeAll(const std::vector<NodeId>& ids) {
    // All ids are checked before the first change, so one bad id leaves the drawing as it was.
    for (NodeId id : ids)
        if (!alive(id) || id == root_ || id == master_) throw HostError("对象不存在");
    std::unordered_map<NodeId, std::vector<NodeId>> leaving;
    std::vector<NodeId> parents;
    for (NodeId id : ids) {
        auto& of = leaving[node(id).parent];
        // An empty list means that this parent is met for the first time, which keeps the parents
        // in the order of the ids.
        if (of.empty()) parents.push_back(node(id).parent);
        of.push_back(id);
    }
    beginGroup();
    for (NodeId parentId : parents) {
        std::vector<NodeId> gone = std::move(leaving[parentId]);
        // Sorted for the binary search below, which also makes an id given twice harmless. Each
        // parent then gets one edit, whatever the number of children it loses.
        std::sort(gone.begin(), gone.end());
        std::vector<NodeId> kept;
        for (NodeId child : node(parentId).children)
            if (!std::binary_search(gone.begin(), gone.end(), child)) kept.push_back(child);
        record(apply({.type = Edit::Type::Children, .id = parentId, .value = hold(std::move(kept))}));
    }
    endGroup();
}

void Document::move(NodeId id, NodeId parent, size_t index) {
    if (!alive(id) || id == root_ || id == master_) throw HostError("对象不存在");
    checkParent(parent, node(id).kind);
    // Starts at the new parent itself, so moving a node into itself is refused as well as into its
    // descendants.
    for (NodeId at = parent; at != 0; at = node(at).parent)
        if (at == id) throw HostError("对象不能放进它自己里面");
    beginGroup();
    record(apply({.type = Edit::Type::Detach, .id = id}));
    // The index counts in the list after the node was taken out: moving A in {A, B, C} to index 2
    // gives {B, C, A}.
    record(apply(attachAt(id, parent, index)));
    endGroup();
}

void Document::moveToEnd(const std::vector<NodeId>& ids, NodeId parent) {
    for (NodeId id : ids) {
        if (!alive(id) || id == root_ || id == master_) throw HostError("对象不存在");
        checkParent(parent, node(id).kind);
        for (NodeId at = parent; at != 0; at = node(at).parent)
            if (at == id) throw HostError("对象不能放进它自己里面");
    }
    beginGroup();
    // Taken out last first, so that ids given in sibling order do not shift the places of those
    // still to come. An id listed twice is detached once.
    for (auto id = ids.rbegin(); id != ids.rend(); ++id)
        if (node(*id).attached) record(apply({.type = Edit::Type::Detach, .id = *id}));
    for (NodeId id : ids) record(apply(attachAt(id, parent, node(parent).children.size())));
    endGroup();
}

void Document::enclose(NodeId id, NodeId frame) {
    node(id, NodeKind::Shape);
    node(frame, NodeKind::Shape);
    if (!alive(id) || id == frame) throw HostError("对象不存在");
    // Both directions are checked: the frame must not already contain the shape, nor the shape the
    // frame.
    for (NodeId at = parent(id); at != 0; at = node(at).parent)
        if (at == frame) throw HostError("对象不能放进它自己里面");
    for (NodeId at = parent(frame); at != 0; at = node(at).parent)
        if (at == id) throw HostError("对象不能放进它自己里面");
    beginGroup();
    // Replace accepts just a detached frame, so one that is already in the drawing is taken out
    // first.
    if (node(frame).attached) record(apply({.type = Edit::Type::Detach, .id = frame}));
    // The frame takes the shape's place among its siblings. That detaches the shape, which can
    // then go in as the frame's last child.
    record(apply({.type = Edit::Type::Replace, .id = id, .other = frame}));
    record(apply(attachAt(id, frame, children(frame).size())));
    endGroup();
}

// --- History ---------------------------------------------------------------------------------------------

void Document::beginGroup(const std::string& name) {
    if (openGroups_.empty()) current_ = Step{.name = name};
    // Remembers how many edits there were at the start, which is as far as a rollback of this
    // group goes. The name comes from the outermost group; those of inner groups are not used.
    openGroups_.push_back(current_.undo.size());
}

void Document::endGroup() {
    if (openGroups_.empty()) return;
    openGroups_.pop_back();
    // Inner groups just close; their edits become part of the outermost one, which makes a single
    // step.
    if (!openGroups_.empty()) return;
    // Edits made aside were kept for a rollback that can no longer come. If nothing else is left,
    // no step is made.
    std::erase_if(current_.undo, [](const Edit& edit) { return edit.aside; });
    if (!current_.undo.empty()) undoSteps_.push_back(std::move(current_));
    current_ = {};
}

void Document::rollbackGroup() {
    if (openGroups_.empty()) return;
    const size_t start = openGroups_.back();
    while (current_.undo.size() > start) {
        // Type and id are read before the edit is moved into apply, which uses it up.
        const Edit& last = current_.undo.back();
        const bool markedAside =
            last.aside && (last.type == Edit::Type::SetShape || last.type == Edit::Type::SetLook);
        const NodeId id = last.id;
        // Called without record, and the inverse is let go, so what was rolled back can be neither
        // undone nor redone.
        apply(std::move(current_.undo.back()));
        current_.undo.pop_back();
        // A mark made aside that the rollback took off, or changed back part of the way.
        if (const auto found = markedAside ? marks_.find(id) : marks_.end(); found != marks_.end()) {
            const Shape& now = *node(id, NodeKind::Shape).shape;
            found->second.asideName = now.name;
            found->second.asideFlags = flagsOf(now);
            if (now.name == found->second.cleanName && flagsOf(now) == found->second.cleanFlags)
                marks_.erase(found);
        }
    }
    endGroup();
}

// Each edit, last first, is replaced by the one that takes it back, in the list that held it: a large
// step's list is neither made again nor written to memory that is new to it.
Document::Step Document::takeBack(Step step) {
    const bool marked = !marks_.empty() || !madeAside_.empty();
    for (auto edit = step.undo.rbegin(); edit != step.undo.rend(); ++edit) {
        *edit = apply(std::move(*edit));
        if (!marked) continue;
        withoutAside(*edit);
        if (edit->type == Edit::Type::SetShape || edit->type == Edit::Type::SetLook) settleMark(edit->id);
    }
    // The list must end with the edit to run first next time. Undoing e1, e2 runs from the back
    // and leaves the redo of e1 in front, so it is turned round to put that one last.
    std::reverse(step.undo.begin(), step.undo.end());
    return step;
}

bool Document::undo() {
    while (!openGroups_.empty()) endGroup();
    // Open groups have been closed by now, so their edits form the step that is taken back first.
    if (undoSteps_.empty()) return false;
    Step step = std::move(undoSteps_.back());
    undoSteps_.pop_back();
    // The same step moves over to the other list with its edits inverted and its name kept. Since
    // this does not go through record, the remaining steps to redo stay.
    redoSteps_.push_back(takeBack(std::move(step)));
    return true;
}

bool Document::redo() {
    while (!openGroups_.empty()) endGroup();
    if (redoSteps_.empty()) return false;
    Step step = std::move(redoSteps_.back());
    redoSteps_.pop_back();
    // Mirrors undo: the inverted step returns to the undo list, and earlier and later steps keep
    // their order.
    undoSteps_.push_back(takeBack(std::move(step)));
    return true;
}

}  // namespace ovelin::drawing
