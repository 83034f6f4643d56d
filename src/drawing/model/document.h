#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "drawing/model/drawing.h"

namespace ovelin::drawing {

/// Names a node of a document: a page, a layer or a shape. Never reused within a document.
using NodeId = std::int64_t;

enum class NodeKind : std::uint8_t { Root, Page, Layer, Shape };

inline constexpr char kGuidesLayerName[] = "辅助线";
inline constexpr char kDesktopLayerName[] = "桌面";

/// A drawing with identity and a history. Pages hold layers (bottom to top), layers hold shapes (back to
/// front), and groups, compounds and clip containers hold their members or contents as nodes of their
/// own, in the shape's own space. Every node is found by id without a search.
///
/// Edits are recorded as small reversible steps whose cost is that of the change. Command groups nest;
/// only the outermost closes a step, and one that changed nothing leaves none. Every edit outside a group
/// is a step of its own. Undo and redo replay the steps exactly: ids come back with their nodes.
///
/// Removed nodes stay known (`known`) but not `alive`, so that an undo can bring them back.
class Document {
public:
    /// One A4 page.
    Document();
    /// Takes the drawing's pages and layers, adding to every page the layers it lacks: the guides layer
    /// on top and an ordinary "图层 1" when it has no ordinary layer; the master also gets the desktop
    /// layer. Clip contents not yet parsed stay so until something asks for them.
    explicit Document(Drawing drawing);

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    /// The whole document as a value. Contents that were read and are unchanged keep their identity, so
    /// that writers still see the imported source.
    Drawing snapshot() const;

    // Structure.
    NodeId root() const { return root_; }
    NodeId master() const { return master_; }
    /// In page order, the master not counted.
    const std::vector<NodeId>& pages() const { return children(root_); }
    bool known(NodeId id) const { return find(id) != nullptr; }
    /// Known and attached to the document.
    bool alive(NodeId id) const;
    NodeKind kind(NodeId id) const { return skeleton(id).kind; }
    /// 0 for the root and for nodes that are not attached.
    NodeId parent(NodeId id) const { return skeleton(id).parent; }
    /// Back to front, or bottom to top. Parses clip contents when they are first asked for.
    const std::vector<NodeId>& children(NodeId id) const;
    /// Position among the parent's children, 0-based; throws HostError when not attached.
    size_t indexOf(NodeId id) const;
    /// The page or layer above a node; 0 when none (the root, a detached node).
    NodeId pageOf(NodeId id) const;
    NodeId layerOf(NodeId id) const;
    /// Parses on threads of their own, while the caller goes on, the imported contents that these pages or
    /// layers (or the shapes themselves) hold and that are not parsed yet, in this order, for a walk through
    /// all of them. Changes nothing that shows. The reading ahead ends when the returned object goes.
    std::shared_ptr<const void> readAhead(const std::vector<NodeId>& ids) const;
    /// The same, calling `look` on the reading thread for each of `looked` (shapes among those read ahead)
    /// with its contents, as Contents::readAhead calls its look: `held` while the thread holds them, when
    /// the look may read them for itself and return true to leave them unparsed. `look` must read only the
    /// contents it is given, as the document is not its thread's.
    using PageLook = std::function<bool(NodeId holder, const Contents& contents, bool held)>;
    std::shared_ptr<const void> readAhead(const std::vector<NodeId>& ids, const std::vector<NodeId>& looked,
                                          PageLook look) const;
    /// The contents of a shape as they were read and not made nodes (not yet, or not since they were let
    /// go): null when its contents are nodes, when it or its list was changed, or when it holds none.
    std::shared_ptr<const Contents> unread(NodeId id) const;
    /// Gives the contents that the shape `id` holds as they were read, parsed (`unread`), their ids, in the
    /// order in which making their nodes would give them, and lets go of them as `release` would: their
    /// nodes are made when next looked at, with those ids. Returns the first id and how many; none, and
    /// no change, when the contents are not as `unread` gives them or something they hold is not parsed.
    std::pair<NodeId, size_t> numberUnread(NodeId id);
    /// The same for contents that are not parsed, whose shapes `layout` gives: how many the contents hold,
    /// then for each shape at any depth, in the order of their ids, how many members it holds. None, and no
    /// change, when the contents are not as `unread` gives them or the layout does not add up.
    std::pair<NodeId, size_t> numberUnread(NodeId id, const std::vector<std::uint32_t>& layout);
    /// Whether the node's contents are a clip's rather than a group's members.
    bool isClip(NodeId id) const;
    /// Lets go of the parsed contents of the imported pages under `id` (a page, a layer or a shape) that
    /// no edit has reached, as they were read: their nodes keep their ids, and the next look at any of
    /// them reads the contents again and gives each node its id back, so that handles and ids held
    /// elsewhere stay good. Returns how many shapes were let go. Call it on the document's own thread,
    /// while no reference to a value beneath is held.
    size_t release(NodeId id);

    // Values.
    /// A shape's own properties; its `contents` are null, as its members are nodes of their own.
    const Shape& shape(NodeId id) const;
    /// A shape's value with its members or contents, as a writer or a painter wants it. Cached.
    const Shape& value(NodeId id) const;
    const PageInfo& pageInfo(NodeId id) const { return *node(id, NodeKind::Page).page; }
    const LayerInfo& layerInfo(NodeId id) const { return *node(id, NodeKind::Layer).layer; }
    /// A page's size, its own or the master's.
    Size pageSize(NodeId page) const;
    /// Maps the space that holds a node (its parent's own space) to its layer's space, which is
    /// millimetres from the page centre.
    Matrix parentToLayer(NodeId id) const;
    /// Maps a shape's own space to its layer's space.
    Matrix toLayer(NodeId id) const { return shape(id).transform.then(parentToLayer(id)); }
    DocumentInfo& info() { return info_; }
    const DocumentInfo& info() const { return info_; }

    // Edits. Each throws HostError, changing nothing, when an id is unknown or of the wrong kind.
    /// Sets a shape's own properties; the members or contents it holds stay as they are, and the
    /// `contents` of `shape` are ignored.
    void setShape(NodeId id, Shape shape);
    /// Sets a shape to one with members or contents of its own in place of any it held: `shape.contents`,
    /// which become nodes only when first asked for. One edit, which an undo takes back whole.
    void setShapeWithContents(NodeId id, Shape shape);
    /// Sets one of a shape's flags (`&Shape::locked`, `&Shape::overprintsFill` ...), which reads and keeps
    /// no more of the shape than its flags.
    void setFlag(NodeId id, bool Shape::*flag, bool value);
    void setPageInfo(NodeId id, PageInfo info);
    void setLayerInfo(NodeId id, LayerInfo info);
    /// Makes nodes for the shape and its members and puts them at `index` among `parent`'s children
    /// (a layer or a shape); an index past the end puts it in front. Returns its id.
    NodeId insertShape(NodeId parent, size_t index, const Shape& shape);
    /// The same for a copy of an existing node, which gets new ids throughout; with a `transform` the copy
    /// has that one in place of its source's.
    NodeId insertCopy(NodeId parent, size_t index, NodeId source,
                      const std::optional<Matrix>& transform = {});
    /// `count` copies of `source` at `index`, as many insertCopy calls at that index would leave them (the
    /// copy made last first), in one change of the parent's children: a long list takes them in one pass.
    /// Returns them in the order made.
    std::vector<NodeId> insertCopies(NodeId parent, size_t index, NodeId source, size_t count);
    /// The same, a copy for each of `transforms`, which it has in place of its source's.
    std::vector<NodeId> insertCopies(NodeId parent, size_t index, NodeId source,
                                     const std::vector<Matrix>& transforms);
    /// A page with its guides layer and a first layer "图层 1", at `index` among the pages.
    NodeId insertPage(size_t index, PageInfo info = {});
    NodeId insertLayer(NodeId page, size_t index, LayerInfo info);
    /// Detaches the node; its id stays known for undo.
    void remove(NodeId id);
    /// Detaches the nodes as one edit for each parent they leave, which costs that parent's list once
    /// however many leave it, and as much again to undo.
    void removeAll(const std::vector<NodeId>& ids);
    /// Moves the node to `index` among `parent`'s children, counted after it has been taken out.
    void move(NodeId id, NodeId parent, size_t index);
    /// Moves the nodes, in this order, to the end of `parent`'s children, as one edit. They are taken out
    /// last first, so that nodes that stand together at the end of a list cost no shifting of it.
    void moveToEnd(const std::vector<NodeId>& ids, NodeId parent);
    /// Puts the shape `frame` in the place of the shape `id` among its parent's children and `id` at the
    /// end of `frame`'s, as one edit. Only the frame's old list shifts (nothing when it stood at its end, as
    /// a shape just made does), so that wrapping many shapes of a large layer one by one costs no more
    /// than wrapping each alone.
    void enclose(NodeId id, NodeId frame);

    // History.
    void beginGroup(const std::string& name = "");
    /// Closes the innermost group; ignored without one.
    void endGroup();
    /// Takes back what the innermost group did and closes it; ignored without one.
    void rollbackGroup();
    int groupDepth() const { return static_cast<int>(openGroups_.size()); }
    /// Edits made between beginAside and endAside (which nest) change the drawing but stay out of its
    /// history: no step holds them, and undo and redo neither take them back nor make them again. They
    /// are a tool's scratch work that it takes away itself, such as a preview's overlay or the marks it
    /// puts on shapes for a while. A failing call made aside is still rolled back with its group.
    ///
    /// While a shape's name or flags differ from what they were before anything was made aside, the
    /// history keeps the shape as it is without that: every value a step holds of it has the name and
    /// flags as they were, where it has them as made aside. So an undo never brings such a mark back,
    /// whenever the mark is taken off. The marks end where the person's own edits set those values.
    void beginAside() { ++asideDepth_; }
    void endAside() {
        if (asideDepth_ > 0) --asideDepth_;
    }
    bool aside() const { return asideDepth_ > 0; }
    /// Close any open groups first. False when there was nothing to take back or redo.
    bool undo();
    bool redo();
    bool canUndo() const { return !undoSteps_.empty(); }
    bool canRedo() const { return !redoSteps_.empty(); }
    size_t undoCount() const { return undoSteps_.size(); }
    std::string undoName() const { return undoSteps_.empty() ? "" : undoSteps_.back().name; }
    std::string redoName() const { return redoSteps_.empty() ? "" : redoSteps_.back().name; }
    /// Grows by one with every change, undo and redo included; for views that repaint.
    std::uint64_t revision() const { return revision_; }
    /// Grows with every change to the list of pages or to a page's own values, undo and redo included;
    /// for views of the pages alone.
    std::uint64_t pagesRevision() const { return pagesRevision_; }
    /// The nodes that changes since `revision` touched: shapes set, lists of children changed, and the
    /// parents that nodes left or joined. None when the document no longer remembers that far back;
    /// it remembers the last few thousand.
    std::optional<std::vector<NodeId>> touchedSince(std::uint64_t revision) const;

private:
    /// The contents not parsed yet that these nodes, or the nodes below them, hold, in walking order.
    std::vector<std::shared_ptr<const Contents>> unparsedBelow(const std::vector<NodeId>& ids) const;
    /// A shape node's value: one of its own, or, until it is first changed, the shape it was read as in its
    /// parent's contents as read, so that a parsed page holds each shape once. Such a node always stands
    /// among the children of the node whose `original` holds the shape, which keeps it alive: a node that
    /// leaves its parent first takes a copy of its own.
    class ShapeSlot {
    public:
        ShapeSlot() = default;
        explicit ShapeSlot(std::unique_ptr<Shape> own)
            : bits_(reinterpret_cast<std::uintptr_t>(own.release())) {}
        static ShapeSlot borrowed(const Shape& shape) {
            ShapeSlot slot;
            slot.bits_ = reinterpret_cast<std::uintptr_t>(&shape) | kBorrowed;
            return slot;
        }
        ShapeSlot(ShapeSlot&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
        ShapeSlot& operator=(ShapeSlot&& other) noexcept {
            if (this != &other) {
                reset();
                bits_ = std::exchange(other.bits_, 0);
            }
            return *this;
        }
        ~ShapeSlot() { reset(); }

        const Shape* get() const { return reinterpret_cast<const Shape*>(bits_ & ~kBorrowed); }
        const Shape& operator*() const { return *get(); }
        const Shape* operator->() const { return get(); }
        explicit operator bool() const { return bits_ != 0; }
        bool isBorrowed() const { return (bits_ & kBorrowed) != 0; }
        /// The value to change, first copied when it was borrowed.
        Shape& own() {
            if (isBorrowed()) bits_ = reinterpret_cast<std::uintptr_t>(new Shape(*get()));
            return *const_cast<Shape*>(get());
        }
        /// Gives up the value: the shape to destroy when it was the slot's own, else null.
        std::unique_ptr<Shape> release() {
            Shape* own = isBorrowed() ? nullptr : const_cast<Shape*>(get());
            bits_ = 0;
            return std::unique_ptr<Shape>(own);
        }

    private:
        static constexpr std::uintptr_t kBorrowed = 1;  // shapes are aligned to 8 bytes
        void reset() {
            if (!isBorrowed()) delete get();
            bits_ = 0;
        }
        std::uintptr_t bits_ = 0;
    };

    /// What a walk reads of every node (its kind, parent, children and value) fills the first of its two
    /// cache lines; what only pages, layers, containers and imported contents use fills the second.
    struct alignas(64) Node {
        NodeKind kind = NodeKind::Shape;
        bool attached : 1 = false;
        bool holdsContents : 1 = false;  ///< A group's members or a clip's contents, even when empty.
        /// Whether `cachedValue` is set: every edit clears the caches up the tree, and asking here spares
        /// it the second cache line of each node it passes.
        mutable bool cached : 1 = false;
        /// Let go with the imported contents it was read from: only its kind, parent and place are kept,
        /// and the first look at it reads those contents again (see `release`).
        mutable bool dropped : 1 = false;
        /// Where the node last stood among its siblings: where to start looking for it again.
        mutable std::uint32_t placeHint = 0;
        NodeId parent = 0;
        /// A shape node's own value; null for pages and layers, which have none. Held apart, as are the
        /// values of pages and layers and the cache, so that the many nodes of a large document stay small.
        ShapeSlot shape;
        std::vector<NodeId> children;
        /// Contents of a shape not yet turned into nodes; null once they are.
        std::shared_ptr<const Contents> pending;

        /// Contents as they were read, kept while they stay the same.
        std::shared_ptr<const Contents> original;
        std::unique_ptr<PageInfo> page;    ///< Set on pages only.
        std::unique_ptr<LayerInfo> layer;  ///< Set on layers only.
        /// The value with its members, for shapes that have members or contents; a shape without them is
        /// its own value.
        mutable std::unique_ptr<Shape> cachedValue;
        /// Some edit set this node's value or moved it.
        bool touched = false;
        /// Some edit changed the list of its children.
        bool childrenTouched = false;
        /// For contents let go: the ids their nodes had, which they get again when they are read again.
        NodeId reusedFirst = 0;
        std::uint32_t reusedCount = 0;
    };

    /// A shape's fill and outline: what a change of colours sets, held by its edit in place of a whole
    /// shape.
    struct Look {
        Cow<Fill> fill;
        Cow<Outline> outline;
    };

    /// A shape with what it holds, as a node keeps it: members or contents not yet made nodes, or nodes.
    struct Members {
        Shape shape;
        std::shared_ptr<const Contents> pending;
        std::shared_ptr<const Contents> original;
        std::vector<NodeId> children;
        bool holdsContents = false;
    };

    /// A value an edit holds apart; its edit's type tells which.
    struct Held {
        virtual ~Held() = default;
    };
    template <typename T>
    struct HeldValue final : Held {
        explicit HeldValue(T value) : value(std::move(value)) {}
        T value;
    };

    /// One reversible change; applying it returns the change that takes it back. The history of a large
    /// step holds many, most of them attaching and detaching nodes or setting flags, so an edit is kept to
    /// a few words: a value it puts in place is held apart.
    struct Edit {
        /// Attach puts `id` under the parent `other` at `index`; Detach takes it out.
        /// Replace puts `other`, detached, in the place of `id`, which it detaches.
        /// SetShape, SetPage and SetLayer put their held value in place; Children a whole list of children.
        /// SetLook sets a shape's flags, kept in `index`, with a held Look its fill and outline, and with a
        /// `transform` its transform: the many changes that set only those carry no whole shape.
        /// SetContents puts a held Members in place: the shape with what it holds.
        enum class Type : std::uint8_t {
            SetShape,
            SetContents,
            SetLook,
            SetPage,
            SetLayer,
            Attach,
            Detach,
            Replace,
            Children
        };
        Type type = Type::SetShape;
        bool aside = false;  ///< Made aside: dropped from the step when its group closes.
        std::uint32_t index = 0;
        NodeId id = 0;
        NodeId other = 0;
        std::unique_ptr<Held> value;
        std::unique_ptr<Matrix> transform;

        template <typename T>
        T& held() const {
            return static_cast<HeldValue<T>&>(*value).value;
        }
    };

    template <typename T>
    static std::unique_ptr<Held> hold(T value) {
        return std::make_unique<HeldValue<T>>(std::move(value));
    }

    struct Step {
        std::string name;
        std::vector<Edit> undo;  ///< In the order they were made; taken back last first.
    };

    const Node* find(NodeId id) const;
    const Node& node(NodeId id) const;
    /// The node's kind, parent and place, which a node let go keeps: it is not read again for them.
    const Node& skeleton(NodeId id) const;
    const Node& node(NodeId id, NodeKind kind) const;
    Node& mutableNode(NodeId id) { return const_cast<Node&>(node(id)); }
    NodeId newNode(NodeKind kind);
    /// The next of the ids that contents being read again get back, or a new node when none is left.
    NodeId reuseOrNewNode();
    /// Reads again the contents that the dropped node `id` was let go with.
    void restore(NodeId id) const;
    /// Whether the shapes beneath `id` are as they were read and hold the ids from `next` on in order;
    /// counts them into `next`.
    bool untouchedBeneath(NodeId id, NodeId& next) const;
    void dropBeneath(NodeId id, Garbage& garbage);
    /// With `borrow`, the node may hold `shape` itself rather than a copy: it is one of the contents as read
    /// of the parent it goes under, which keep it.
    NodeId build(const Shape& shape, bool borrow = false);
    /// A node about to leave its parent takes its own copy of a shape it holds of the parent's contents.
    void ownValue(Node& leaving);
    NodeId buildCopy(NodeId source);
    std::vector<NodeId> insertCopies(NodeId parent, size_t index, NodeId source, size_t count,
                                     const std::vector<Matrix>* transforms);
    void expand(NodeId id) const;
    void invalidate(NodeId id);
    void setAttached(NodeId id, bool attached);
    /// The edit that puts `id` under `parent` at `index`.
    static Edit attachAt(NodeId id, NodeId parent, size_t index);
    Edit apply(Edit edit);
    /// Applies a step's edits, last first, and returns the step that takes them back.
    Step takeBack(Step step);
    void record(Edit edit);
    /// A shape's name and flags as they were before they were changed aside, and as made aside.
    struct AsideMark {
        std::string cleanName, asideName;
        std::uint32_t cleanFlags = 0, asideFlags = 0;
    };
    /// Notes what an edit made aside (the edit that takes it back, just applied) did to marks.
    void noteAside(const Edit& undo);
    /// Puts the values as they were before anything was made aside into an edit the history keeps.
    void withoutAside(Edit& edit) const;
    /// After the person's edit of a marked shape: the values it set are no longer marks.
    void settleMark(NodeId id);
    void checkParent(NodeId parent, NodeKind child) const;
    /// Where `id` stands among `siblings`, starting near `hint`, which it updates; none when absent.
    std::optional<size_t> placeAmongSiblings(const std::vector<NodeId>& siblings, NodeId id,
                                             std::uint32_t& hint) const;
    Page pageValue(NodeId page) const;

    /// Node `id` at `id - 1`, in blocks of a fixed size: ids are handed out in order and never dropped,
    /// and blocks never move, so that references to nodes stay valid while new ones are made.
    static constexpr unsigned kBlockBits = 8;
    static constexpr size_t kBlockSize = size_t{1} << kBlockBits;
    mutable std::vector<std::unique_ptr<Node[]>> blocks_;
    mutable NodeId nextId_ = 1;
    /// While contents let go are read again: the ids they get back.
    NodeId reuseNext_ = 0;
    NodeId reuseEnd_ = 0;
    NodeId root_ = 0;
    NodeId master_ = 0;
    DocumentInfo info_;

    std::vector<Step> undoSteps_;
    std::vector<Step> redoSteps_;
    Step current_;
    std::vector<size_t> openGroups_;  ///< For each open group, where its edits start in current_.
    int asideDepth_ = 0;
    std::unordered_map<NodeId, AsideMark> marks_;
    std::unordered_set<NodeId> madeAside_;  ///< Nodes attached aside: no list the history keeps holds them.
    std::uint64_t revision_ = 0;
    std::uint64_t pagesRevision_ = 0;
    /// The nodes each change touched, by the revision it made, oldest first; `forgotten_` is the last
    /// revision whose nodes are no longer listed.
    std::vector<std::pair<std::uint64_t, NodeId>> touched_;
    std::uint64_t forgotten_ = 0;
};

}  // namespace ovelin::drawing
