/*
 * Carries out operations on an ordered list of shape ids from one document, and serves the shape
 * lists, clip containers, effects and data fields that read the same document state by id. A range
 * stores ids rather than shapes, so its operations usually pass them through membersOf first,
 * which leaves out the deleted ones. Geometry is worked out in layer millimetres; arguments and
 * results cross over through toMm, toLayer and fromLayer. Direct edits to the model are made while
 * a Change on the document's state is alive. Combining and clipping instead lend the range to the
 * document as its selection, call the shape operation and put the old selection back.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "drawing/api/operations.h"
#include "drawing/api/slots.h"
#include "drawing/pdf/reader.h"
#include "drawing/query/query.h"

namespace ovelin {

using namespace drawing::api;
using drawing::NodeId;
using drawing::Shape;

namespace {

// The usable part of a range at the moment of a call. The state is null just when the range has no
// document, and then the ids are empty too, so a non-empty id list is proof enough that the state
// may be dereferenced.
struct Members {
    DocumentState* state = nullptr;
    std::vector<NodeId> ids;  ///< Those that exist, in the range's order.
};

// A range may outlive its shapes, so ids are filtered here on each call instead of being purged
// when something is deleted. With ids 5, 9, 12 and 9 deleted the result is 5, 12, while the
// range's own list still holds three. No document gives an empty result, not an error.
Members membersOf(const DocumentRef& document, const std::vector<NodeId>& ids) {
    if (!document) return {};
    DocumentState& state = stateOf(document);
    Members members{&state, {}};
    for (NodeId id : ids)
        if (state.model.alive(id) && state.model.kind(id) == drawing::NodeKind::Shape)
            members.ids.push_back(id);
    return members;
}

// For operations that have no answer without a member, such as a position, a size or an alignment.
// Those that can simply do nothing call membersOf and return early instead.
Members nonEmpty(const DocumentRef& document, const std::vector<NodeId>& ids) {
    Members members = membersOf(document, ids);
    if (members.ids.empty()) throw HostError("范围中没有对象");
    return members;
}

// The first surviving member decides the page for the whole range, so a range spread over several
// pages is measured against one of them. Needs a non-empty list, because front() on an empty
// vector is undefined.
NodeId pageOf(const Members& members) { return members.state->pageFor(members.ids.front()); }

}  // namespace

// Counts stored ids, deleted shapes included, so that the positions used by Item, IndexOf and
// Remove do not shift when a shape is deleted.
int HostShapeRange::Count() const { return static_cast<int>(ids_.size()); }

// Positions start at 1, so Item(1) reads ids_[0]. The id is not tested for being alive here.
HostShape HostShapeRange::Item(int index) const {
    if (index < 1 || index > Count()) throw HostError("序号超出范围");
    return Access::shape(document_, ids_[static_cast<size_t>(index - 1)]);
}

// Looks at surviving members only, so it can differ from Item(1): with ids 5, 9 and 5 deleted this
// gives 9, while Item(1) still refers to 5.
HostShape HostShapeRange::FirstShape() const {
    const Members members = membersOf(document_, ids_);
    return members.ids.empty() ? HostShape{} : Access::shape(document_, members.ids.front());
}

HostShape HostShapeRange::LastShape() const {
    const Members members = membersOf(document_, ids_);
    return members.ids.empty() ? HostShape{} : Access::shape(document_, members.ids.back());
}

// The 4 is the owner kind that listed() answers with the ids handed in; there is no owning node,
// hence the 0.
HostShapes HostShapeRange::Shapes() const { return Access::shapes(document_, 4, 0, ids_); }

std::vector<HostShape> HostShapeRange::Items() const {
    std::vector<HostShape> result;
    for (NodeId id : ids_) result.push_back(Access::shape(document_, id));
    return result;
}

bool HostShapeRange::Contains(const HostShape& shape) const { return IndexOf(shape) > 0; }

// Returns a position from 1, or 0 when absent, which Contains and RemoveShape rely on. The
// documents are compared first because an id means something only within its own document.
int HostShapeRange::IndexOf(const HostShape& shape) const {
    if (Access::documentOf(shape) != document_) return 0;
    const auto at = std::find(ids_.begin(), ids_.end(), Access::id(shape));
    return at == ids_.end() ? 0 : static_cast<int>(at - ids_.begin()) + 1;
}

// One handle may expand to several ids, so a single call can append more than one member. The
// range takes on the document only after the expansion has succeeded and the document check has
// passed, so a failed call leaves it unchanged. Ids already present keep their old place.
void HostShapeRange::Add(const HostShape& shape) {
    const DocumentRef& document = Access::documentOf(shape);
    DocumentState& state = stateOf(document);
    if (document_ && document != document_) throw HostError("范围只能包含同一文档中的对象");
    std::vector<NodeId> added = handleTargets(state, Access::id(shape));
    document_ = document;
    for (NodeId id : added)
        if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) ids_.push_back(id);
}

// An empty source returns before the document check, so it neither raises an error nor ties this
// range to a document.
void HostShapeRange::AddRange(const HostShapeRange& range) {
    if (range.ids_.empty()) return;
    if (document_ && range.document_ != document_) throw HostError("范围只能包含同一文档中的对象");
    stateOf(range.document_);
    document_ = range.document_;
    // Once per call, so that a range built up from many others costs what they hold.
    std::unordered_set<NodeId> present(ids_.begin(), ids_.end());
    // insert().second is true only for an id not met before, which skips duplicates while keeping
    // first-seen order: 3, 7 plus 7, 2, 2 gives 3, 7, 2. Adding a range to itself appends nothing,
    // so the list being walked is not altered.
    for (NodeId id : range.ids_)
        if (present.insert(id).second) ids_.push_back(id);
}

// The first shape fixes the document for the rest if the range had none. Shapes are taken one by
// one, so those before one that throws stay in the range.
void HostShapeRange::AddShapes(const std::vector<HostShape>& shapes) {
    std::unordered_set<NodeId> present(ids_.begin(), ids_.end());
    for (const HostShape& shape : shapes) {
        const DocumentRef& document = Access::documentOf(shape);
        DocumentState& state = stateOf(document);
        if (document_ && document != document_) throw HostError("范围只能包含同一文档中的对象");
        document_ = document;
        for (NodeId id : handleTargets(state, Access::id(shape)))
            if (present.insert(id).second) ids_.push_back(id);
    }
}

// Members after the removed one move down a place; a caller removing by position in a loop should
// count downwards.
void HostShapeRange::Remove(int index) {
    if (index < 1 || index > Count()) throw HostError("序号超出范围");
    ids_.erase(ids_.begin() + index - 1);
}

void HostShapeRange::RemoveShape(const HostShape& shape) {
    const int index = IndexOf(shape);
    if (index > 0) Remove(index);
}

void HostShapeRange::RemoveRange(const HostShapeRange& range) {
    if (range.document_ != document_) return;
    std::erase_if(ids_, [&](NodeId id) {
        return std::find(range.ids_.begin(), range.ids_.end(), id) != range.ids_.end();
    });
}

// Only the ids go. The document stays, so an emptied range still refuses shapes of another
// document.
void HostShapeRange::RemoveAll() { ids_.clear(); }
HostShapeRange HostShapeRange::Clone() const { return *this; }

// The joint box is computed in layer coordinates and converted for the first member's page. No
// surviving member is an error, but members that have no bounds give a default box.
Box HostShapeRange::GetBoundingBox(bool withOutline) const {
    const Members members = nonEmpty(document_, ids_);
    const auto bounds = unitedBounds(*members.state, members.ids, withOutline);
    if (!bounds) return {};
    return members.state->fromLayer(pageOf(members), *bounds);
}

// Width and Height answer 0 for a range without ids, whereas the edge and centre getters below
// throw through GetBoundingBox. The test is on stored ids, so a range whose shapes are all deleted
// throws here as well.
double HostShapeRange::Width() const { return ids_.empty() ? 0 : GetBoundingBox().width; }
double HostShapeRange::Height() const { return ids_.empty() ? 0 : GetBoundingBox().height; }
double HostShapeRange::LeftX() const { return GetBoundingBox().x; }
double HostShapeRange::RightX() const { return GetBoundingBox().right(); }
double HostShapeRange::BottomY() const { return GetBoundingBox().y; }
double HostShapeRange::TopY() const { return GetBoundingBox().top(); }
double HostShapeRange::CenterX() const { return GetBoundingBox().centre().x; }
double HostShapeRange::CenterY() const { return GetBoundingBox().centre().y; }

// Which point of the box counts as the position depends on the document's reference setting.
// SetPosition measures from the same point, so the two must keep using the same reference and the
// same box.
Point HostShapeRange::GetPosition() const {
    const Members members = nonEmpty(document_, ids_);
    const Box box = requireBounds(*members.state, members.ids);
    return members.state->fromLayer(pageOf(members), referencePoint(box, members.state->reference));
}

namespace {

// Applies one matrix to the members as a body, in layer coordinates. The Change lives until the
// function returns and so spans the transformation.
void transformMembers(const Members& members, const Matrix& matrix) {
    Change change(*members.state);
    transformShapes(*members.state, members.ids, matrix);
}

}  // namespace

// An empty range returns before the arguments are checked. The distances need only toMm and not
// toLayer, since an offset has a length but no origin.
void HostShapeRange::Move(double dx, double dy) {
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return;
    if (!std::isfinite(dx) || !std::isfinite(dy)) throw HostError("距离无效");
    transformMembers(members, Matrix::translation({members.state->toMm(dx), members.state->toMm(dy)}));
}

// The move is the difference between the wanted and the present reference point: from (10, 20) to
// (15, 18) in layer millimetres is a translation by (5, -2).
void HostShapeRange::SetPosition(double x, double y) {
    const Members members = nonEmpty(document_, ids_);
    const Box box = requireBounds(*members.state, members.ids);
    const Point wanted = members.state->toLayer(pageOf(members), {x, y});
    transformMembers(members, Matrix::translation(wanted - referencePoint(box, members.state->reference)));
}

// The turn is about the centre of the joint box, so members keep their arrangement instead of each
// spinning in place.
void HostShapeRange::Rotate(double angle) {
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return;
    if (!std::isfinite(angle)) throw HostError("角度无效");
    const Point centre = requireBounds(*members.state, members.ids).centre();
    transformMembers(members, Matrix::rotation(angle).about(centre));
}

// The value is read as two bits: 1 mirrors x, 2 mirrors y and 3 does both. For 2 the scaling is
// (1, -1) about the centre of the joint box, which therefore stays where it is.
void HostShapeRange::Flip(ovelin::Flip axes) {
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return;
    const int flags = static_cast<int>(axes);
    if (flags < 1 || flags > 3) throw HostError("翻转方向无效");
    const Point centre = requireBounds(*members.state, members.ids).centre();
    transformMembers(members, Matrix::scaling(flags & 1 ? -1 : 1, flags & 2 ? -1 : 1).about(centre));
}

void HostShapeRange::SetSize(double width, double height) {
    const Members members = nonEmpty(document_, ids_);
    // Written as !(width > 0) rather than width <= 0 so that NaN, for which every such comparison
    // is false, is refused too.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        throw HostError("尺寸无效");
    const Box box = requireBounds(*members.state, members.ids);
    // Checked before the division below: a straight horizontal line has no height, and no factor
    // could give it one.
    if (box.width <= 0 || box.height <= 0) throw HostError("对象没有宽度或高度，不能改变尺寸");
    // The box is in millimetres, so the wanted size is converted before dividing. A box 40 wide
    // that should become 60 gets the factor 1.5.
    const double sx = members.state->toMm(width) / box.width, sy = members.state->toMm(height) / box.height;
    transformMembers(members, Matrix::scaling(sx, sy).about(referencePoint(box, members.state->reference)));
}

void HostShapeRange::SetBoundingBox(double width, double height) { SetSize(width, height); }

// Only zero and non-finite factors are refused, since zero would flatten the shapes beyond
// recovery. A negative factor is allowed and mirrors about the reference point, which stays fixed:
// with it at x = 10 and a factor of 2, a point at x = 15 goes to 20.
void HostShapeRange::Stretch(double factorX, double factorY, bool) {
    const Members members = nonEmpty(document_, ids_);
    if (factorX == 0 || factorY == 0 || !std::isfinite(factorX) || !std::isfinite(factorY))
        throw HostError("缩放比例无效");
    const Box box = requireBounds(*members.state, members.ids);
    transformMembers(members,
                     Matrix::scaling(factorX, factorY).about(referencePoint(box, members.state->reference)));
}

namespace {

// Moves the members together by one offset, so their arrangement is kept. When they are already
// aligned the offset is zero and no Change is opened.
void alignMembers(const Members& members, const Box& to, Align align) {
    const Point delta = alignment(requireBounds(*members.state, members.ids), to, align);
    if (delta.x != 0 || delta.y != 0) transformMembers(members, Matrix::translation(delta));
}

// The surviving members of the range to align to. Ids of another document are refused because they
// would be looked up in the wrong model.
std::vector<NodeId> otherIds(const DocumentRef& document, const DocumentRef& other,
                             const std::vector<NodeId>& ids) {
    if (other != document) throw HostError("对象不在这个文档中");
    return membersOf(other, ids).ids;
}

}  // namespace

// The target handle may stand for several shapes, in which case their joint box is what the
// members are aligned to.
void HostShapeRange::AlignToShape(Align align, const HostShape& shape) {
    const Members members = nonEmpty(document_, ids_);
    if (Access::documentOf(shape) != document_) throw HostError("对象不在这个文档中");
    alignMembers(members, requireBounds(*members.state, handleTargets(*members.state, Access::id(shape))),
                 align);
}

void HostShapeRange::AlignToShapeRange(Align align, const HostShapeRange& range) {
    const Members members = nonEmpty(document_, ids_);
    alignMembers(members, requireBounds(*members.state, otherIds(document_, range.document_, range.ids_)),
                 align);
}

// Aligns the range as one body to the page of its first member; AlignShapesToPage treats each
// member separately.
void HostShapeRange::AlignToPage(Align align) {
    const Members members = nonEmpty(document_, ids_);
    alignMembers(members, pageBox(*members.state, pageOf(members)), align);
}

void HostShapeRange::AlignToPageCenter(Align align) { AlignToPage(align); }

void HostShapeRange::AlignShapesToPage(Align align) {
    const Members members = nonEmpty(document_, ids_);
    // Opened around the loop because alignMembers opens a Change of its own for each shape it
    // moves; those nest inside this one.
    Change change(*members.state);
    for (NodeId id : members.ids) {
        // A list of one makes the member's own box the thing aligned, and its own page the target,
        // even when the range covers several pages.
        const Members one{members.state, {id}};
        alignMembers(one, pageBox(*members.state, members.state->pageFor(id)), align);
    }
}

HostShape HostShapeRange::Group() {
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return {};
    Change change(*members.state);
    return Access::shape(document_, groupShapes(*members.state, members.ids));
}

// Built by grouping the members and then changing the type of that group, so the contents are
// arranged just as Group would arrange them. The type is checked first, which means a wrong one is
// an error even for an empty range.
HostShape HostShapeRange::CreateCompound(ShapeType type) {
    if (!isCompound(type)) throw HostError("不是效果对象的类型");
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return {};
    Change change(*members.state);
    const NodeId compound = groupShapes(*members.state, members.ids);
    // A copy is altered and handed back through setShape, so that the change passes through the
    // model.
    Shape made = members.state->model.shape(compound);
    made.type = type;
    members.state->model.setShape(compound, std::move(made));
    return Access::shape(document_, compound);
}

// Members that are not groups are left as they are. The range's own ids are not updated, so the
// freed children do not become members.
void HostShapeRange::Ungroup() {
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return;
    Change change(*members.state);
    for (NodeId id : members.ids)
        if (members.state->model.shape(id).type == ShapeType::Group) ungroupShape(*members.state, id);
}

void HostShapeRange::UngroupAll() {
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return;
    Change change(*members.state);
    for (NodeId id : members.ids)
        if (members.state->model.shape(id).type == ShapeType::Group) ungroupAll(*members.state, id);
}

// The offset is given in document units. The copies come back as a new range in this range's
// order, and this range keeps its originals.
HostShapeRange HostShapeRange::Duplicate(double dx, double dy) const {
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return {};
    if (!std::isfinite(dx) || !std::isfinite(dy)) throw HostError("距离无效");
    Change change(*members.state);
    std::vector<NodeId> copies;
    for (NodeId id : members.ids)
        copies.push_back(
            duplicateShape(*members.state, id, {members.state->toMm(dx), members.state->toMm(dy)}));
    return Access::range(document_, copies);
}

// The layer's document and the layer itself are checked before the Change is opened, so a refused
// target starts no edit.
HostShapeRange HostShapeRange::CopyToLayer(const HostLayer& layer) const {
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return {};
    if (Access::documentOf(layer) != document_) throw HostError("图层不在这个文档中");
    DocumentState& state = *members.state;
    const NodeId to = Access::id(layer);
    checkLayer(state, to);
    Change change(state);
    std::unordered_map<NodeId, NodeId> copyOf;
    // Each copy goes in at the end of the layer's children, which is its front, so working in
    // stacking order keeps the copies layered as the originals are. The size is read anew each
    // time because the list grows with every copy. The transform up to the layer is passed because
    // the copy sits directly in a layer, whatever parent the original has.
    for (NodeId id : stacked(state, outermost(state, members.ids)))
        copyOf[id] = state.model.insertCopy(to, state.model.children(to).size(), id, state.model.toLayer(id));
    std::vector<NodeId> copies;
    // Returns to the range's order, which may differ from the stacking order. For a range 8, 3
    // stacked as 3, 8 and copied to 20, 21, the result is 21, 20. A member that outermost() left
    // out has no entry and is skipped.
    for (NodeId id : members.ids)
        if (const auto found = copyOf.find(id); found != copyOf.end()) copies.push_back(found->second);
    return Access::range(document_, copies);
}

void HostShapeRange::Delete() {
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return;
    Change change(*members.state);
    // All in one edit a parent, so that deleting many shapes of one layer shifts its list once.
    const std::vector<NodeId> gone = outermost(*members.state, members.ids);
    // Every shape is checked before the first is removed, so one that is refused stops the call
    // with nothing deleted.
    for (NodeId id : gone) checkShape(*members.state, id);
    members.state->model.removeAll(gone);
    // The selection would otherwise keep ids of shapes that no longer exist. The range's own ids
    // are left alone, since membersOf drops them in later calls.
    const std::unordered_set<NodeId> removed(gone.begin(), gone.end());
    std::erase_if(members.state->selection, [&](NodeId id) { return removed.contains(id); });
}

void HostShapeRange::ConvertToCurves() {
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return;
    Change change(*members.state);
    for (NodeId id : members.ids) convertToCurves(*members.state, id);
}

// Each member becomes a bitmap of its own rather than one picture of them all, and the results
// keep the range's order.
HostShapeRange HostShapeRange::ConvertToBitmap(const HostBitmapOptions& options) {
    const Members members = membersOf(document_, ids_);
    std::vector<NodeId> bitmaps;
    if (members.ids.empty()) return {};
    Change change(*members.state);
    for (NodeId id : members.ids) {
        HostShape converted = Access::shape(document_, id).ConvertToBitmap(options);
        bitmaps.push_back(Access::id(converted));
    }
    return Access::range(document_, bitmaps);
}

// The work is done by the shape operation on the selection handle, so the range is lent to the
// document as its selection for the length of the call.
HostShape HostShapeRange::Combine() {
    const Members members = nonEmpty(document_, ids_);
    DocumentState& state = *members.state;
    const auto saved = state.selection;
    state.selection = members.ids;
    HostShape combined;
    try {
        combined = Access::shape(document_, kSelectionShape).Combine();
    } catch (...) {
        // The user's selection has to come back on this path too, or a failed call would leave the
        // range selected in its place. The error is then passed on.
        state.selection = saved;
        throw;
    }
    state.selection = saved;
    return combined;
}

void HostShapeRange::MoveToLayer(const HostLayer& layer) {
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return;
    if (Access::documentOf(layer) != document_) throw HostError("图层不在这个文档中");
    checkLayer(*members.state, Access::id(layer));
    Change change(*members.state);
    const NodeId to = Access::id(layer);
    // Passed in stacking order, so that shapes appended one after another to the layer keep their
    // layering among themselves.
    reparentToEnd(*members.state, stacked(*members.state, outermost(*members.state, members.ids)), to);
}

// Lends the range as the selection in the same way as Combine, with the selection restored on
// success and on failure.
void HostShapeRange::AddToPowerClip(const HostShape& container, bool centre) {
    const Members members = membersOf(document_, ids_);
    if (members.ids.empty()) return;
    DocumentState& state = *members.state;
    const auto saved = state.selection;
    state.selection = members.ids;
    try {
        Access::shape(document_, kSelectionShape).AddToPowerClip(container, centre);
    } catch (...) {
        state.selection = saved;
        throw;
    }
    state.selection = saved;
}

namespace {

// Moves each member within its own parent while keeping the members' mutual order. Take children
// 1, 2, 3, 4 from back to front and members 1 and 3. To the front, 1 goes last and then 3, giving
// 2, 4, 1, 3. To the back the order is reversed, so 3 goes first and then 1, giving 1, 3, 2, 4.
void orderMembers(const Members& members, bool front) {
    if (members.ids.empty()) return;
    Change change(*members.state);
    auto ordered = stacked(*members.state, outermost(*members.state, members.ids));
    if (!front) std::reverse(ordered.begin(), ordered.end());
    for (NodeId id : ordered) {
        auto& model = members.state->model;
        const NodeId parent = model.parent(id);
        // The shape is already one of these children, so the last place it can take is size() - 1,
        // not size().
        model.move(id, parent, front ? model.children(parent).size() - 1 : 0);
    }
}

}  // namespace

void HostShapeRange::OrderToFront() { orderMembers(membersOf(document_, ids_), true); }
void HostShapeRange::OrderToBack() { orderMembers(membersOf(document_, ids_), false); }

namespace {

// Locked members are not filtered out beforehand; if they were, Unlock could not reach them.
void lockMembers(const Members& members, bool locked) {
    if (members.ids.empty()) return;
    Change change(*members.state);
    for (NodeId id : members.ids) members.state->model.setFlag(id, &Shape::locked, locked);
}

}  // namespace

void HostShapeRange::Lock() { lockMembers(membersOf(document_, ids_), true); }
void HostShapeRange::Unlock() { lockMembers(membersOf(document_, ids_), false); }

// The clipboard belongs to the application and receives shape values, not ids, so it does not
// depend on the originals staying alive. An empty range throws before the clipboard is touched and
// so leaves its contents in place.
void HostShapeRange::Copy() const {
    const Members members = nonEmpty(document_, ids_);
    std::vector<Shape> copied;
    for (NodeId id : stacked(*members.state, outermost(*members.state, members.ids))) {
        Shape value = members.state->model.value(id);
        // A nested shape's own transform is relative to its parent, which is not copied with it,
        // so it is replaced by the full transform up to the layer.
        value.transform = members.state->model.toLayer(id);
        copied.push_back(std::move(value));
    }
    members.state->app()->clipboard = std::move(copied);
}

// Creating a selection from a range without a document means selecting nothing, so the active
// document's selection is cleared if there is one.
void HostShapeRange::CreateSelection() const {
    if (!document_) {
        if (const auto& active = ApplicationState::instance()->active) active->selection.clear();
        return;
    }
    const Members members = membersOf(document_, ids_);
    select(*members.state, members.ids, true);
}

void HostShapeRange::AddToSelection() const {
    const Members members = membersOf(document_, ids_);
    // The state is null for a range without a document, and adding nothing then changes nothing.
    // The false adds to the selection where CreateSelection replaces it.
    if (members.state) select(*members.state, members.ids, false);
}

// --- Live lists ------------------------------------------------------------------------------------------

namespace {

// Works out the list afresh on each call, which is what keeps HostShapes live. Owner 0 is a page,
// 1 a layer, 2 and 3 a shape whose children are listed, and anything else a range with its ids
// handed in. The owning node is checked first, so a list whose owner was deleted is an error
// rather than empty.
std::vector<NodeId> listed(const DocumentRef& document, int owner, NodeId id,
                           const std::vector<NodeId>& ids) {
    if (owner == 4 && !document) return ids;  // an empty range belongs to no document
    DocumentState& state = stateOf(document);
    switch (owner) {
    case 0: checkPage(state, id); return pageShapes(state, id);
    case 1: checkLayer(state, id); return childrenFrontFirst(state, id);
    case 2:
    case 3: checkShape(state, id); return childrenFrontFirst(state, id);
    default: return ids;  // a range's members keep their places, deleted ones too
    }
}

// A range's list keeps deleted ids, and a search must not start from those. Without a document the
// result is empty, so callers that return on an empty result may dereference the document
// afterwards.
std::vector<NodeId> aliveOnly(const DocumentRef& document, std::vector<NodeId> ids) {
    if (!document) return {};
    std::erase_if(ids, [&](NodeId id) { return !document->model.alive(id); });
    return ids;
}

}  // namespace

int HostShapes::Count() const {
    return static_cast<int>(listed(document_, static_cast<int>(owner_), ownerId_, ids_).size());
}

HostShape HostShapes::Item(int index) const {
    if (owner_ != Owner::Page && owner_ != Owner::Range) {
        // Front first: straight from the owner's children, without listing them.
        DocumentState& state = stateOf(document_);
        owner_ == Owner::Layer ? checkLayer(state, ownerId_) : checkShape(state, ownerId_);
        const auto& children = state.model.children(ownerId_);
        if (index < 1 || index > static_cast<int>(children.size())) throw HostError("序号超出范围");
        // Children are stored back to front while positions count from the front: of three
        // children Item(1) reads children[2] and Item(3) reads children[0]. The check above keeps
        // the unsigned subtraction from wrapping.
        return Access::shape(document_, children[children.size() - static_cast<size_t>(index)]);
    }
    const auto all = listed(document_, static_cast<int>(owner_), ownerId_, ids_);
    if (index < 1 || index > static_cast<int>(all.size())) throw HostError("序号超出范围");
    return Access::shape(document_, all[static_cast<size_t>(index - 1)]);
}

HostShape HostShapes::First() const { return Item(1); }
// On an empty list this asks for Item(0), which is out of range and throws, just as First does.
HostShape HostShapes::Last() const { return Item(Count()); }

// The result is a snapshot: its ids are fixed now, while the list itself goes on following its
// owner.
HostShapeRange HostShapes::All() const {
    return Access::range(document_, listed(document_, static_cast<int>(owner_), ownerId_, ids_));
}

HostShape HostShapes::FindShape(const std::string& name, ShapeType type, bool recursive,
                                const std::string& query) const {
    const auto roots = aliveOnly(document_, listed(document_, static_cast<int>(owner_), ownerId_, ids_));
    if (roots.empty()) return {};
    const auto found = findShapes(*document_, roots, name, type, recursive, query, true);
    return found.empty() ? HostShape{} : Access::shape(document_, found.front());
}

HostShapeRange HostShapes::FindShapes(const std::string& name, ShapeType type, bool recursive,
                                      const std::string& query) const {
    const auto roots = aliveOnly(document_, listed(document_, static_cast<int>(owner_), ownerId_, ids_));
    if (roots.empty()) {
        drawing::Query::parse(query);  // a malformed query is an error all the same
        return Access::range(document_, {});
    }
    return Access::range(document_, findShapes(*document_, roots, name, type, recursive, query));
}

// --- Clips -----------------------------------------------------------------------------------------------

namespace {

// Gate for the clip methods: the shape must exist and still be a clip at the time of each call,
// since the handle holds just its id.
DocumentState& clipState(const DocumentRef& document, NodeId id) {
    DocumentState& state = stateOf(document);
    checkShape(state, id);
    if (!state.model.isClip(id)) throw HostError("这个对象没有图框内容");
    return state;
}

}  // namespace

HostShape HostPowerClip::Container() const {
    clipState(document_, shape_);
    return Access::shape(document_, shape_);
}

HostShapes HostPowerClip::Shapes() const {
    clipState(document_, shape_);
    // Owner kind 3 makes listed() read the clip's children, so the result follows later changes to
    // the contents.
    return Access::shapes(document_, 3, shape_);
}

bool HostPowerClip::LockContents() const {
    return clipState(document_, shape_).model.shape(shape_).contentsLocked;
}

void HostPowerClip::SetLockContents(bool value) {
    DocumentState& state = clipState(document_, shape_);
    // Setting the value it already has returns before a Change is opened.
    if (state.model.shape(shape_).contentsLocked == value) return;
    Change change(state);
    state.model.setFlag(shape_, &Shape::contentsLocked, value);
}

HostShapeRange HostPowerClip::ExtractShapes() {
    DocumentState& state = clipState(document_, shape_);
    Change change(state);
    // The contents of a PDF page taken out onto a page of ours blend in that page's group from now on,
    // where the page has none of its own.
    if (const std::shared_ptr<const drawing::Contents>& held = state.model.value(shape_).contents;
        held && held->source() && held->source()->source && held->source()->content.empty())
        if (const NodeId page = state.model.pageOf(shape_);
            page && state.model.kind(page) == drawing::NodeKind::Page && !state.model.pageInfo(page).group)
            try {
                if (std::optional<drawing::PageGroup> group =
                        drawing::pageGroupOf(*held->source()->source, held->source()->page)) {
                    // Copied whole and written back with just the group replaced, so the page's
                    // other properties stay as they were.
                    drawing::PageInfo info = state.model.pageInfo(page);
                    info.group = std::move(group);
                    state.model.setPageInfo(page, std::move(info));
                }
            } catch (const HostError&) {
                // A page dictionary that cannot be read has no group to keep; its contents come out alike.
            }
    const NodeId parent = state.model.parent(shape_);
    // The contents go directly in front of the clip in its parent, in their own order: with the
    // clip at index 2, two shapes land at 3 and 4. The clip itself is not removed.
    size_t index = state.model.indexOf(shape_) + 1;
    // Has to be a copy, because reparent takes shapes out of the very list being walked.
    const std::vector<NodeId> contents = state.model.children(shape_);
    for (NodeId id : contents) reparent(state, id, parent, index++);
    // Ends any editing of this clip, whose contents have just left it.
    std::erase(state.editing, shape_);
    return Access::range(document_, contents);
}

// The clip is entered in the editing list once, however often this is called. No Change is opened
// because the editing list and the selection lie outside the model; touch() is called instead.
void HostPowerClip::EnterEditMode() {
    DocumentState& state = clipState(document_, shape_);
    if (std::find(state.editing.begin(), state.editing.end(), shape_) == state.editing.end())
        state.editing.push_back(shape_);
    state.selection.clear();
    state.touch();
}

// Asks only for the document and not for a valid clip, so editing can be ended even after the
// shape was deleted. Erasing an id that is not listed does nothing.
void HostPowerClip::FinishEditing() {
    DocumentState& state = stateOf(document_);
    std::erase(state.editing, shape_);
    state.touch();
}

// --- Effects, symbols, data fields -----------------------------------------------------------------------

ShapeType HostEffect::Type() const {
    DocumentState& state = stateOf(document_);
    checkShape(state, shape_);
    return state.model.shape(shape_).type;
}

// An effect is not a node of its own but a view of the shape with the same id, so the shadow
// returned is that very shape, or an empty handle for other types.
HostShape HostEffect::DropShadow() const {
    DocumentState& state = stateOf(document_);
    checkShape(state, shape_);
    if (state.model.shape(shape_).type != ShapeType::DropShadow) return {};
    return Access::shape(document_, shape_);
}

HostShape HostEffect::Shape() const {
    checkShape(stateOf(document_), shape_);
    return Access::shape(document_, shape_);
}

int HostEffects::Count() const {
    DocumentState& state = stateOf(document_);
    checkShape(state, shape_);
    const auto& shape = state.model.shape(shape_);
    return (isCompound(shape.type) ? 1 : 0) + (shape.isLens ? 1 : 0);
}

HostEffect HostEffects::Item(int index) const {
    DocumentState& state = stateOf(document_);
    checkShape(state, shape_);
    if (index < 1 || index > Count() || !isCompound(state.model.shape(shape_).type))
        throw HostError("序号超出范围");
    return Access::ofShape<HostEffect>(document_, shape_);
}

// A lens is a flag on the shape, so the shape itself is returned when the flag is set.
HostShape HostEffects::Lens() const {
    DocumentState& state = stateOf(document_);
    checkShape(state, shape_);
    return state.model.shape(shape_).isLens ? Access::shape(document_, shape_) : HostShape{};
}

void HostEffects::SetLens(bool value) {
    DocumentState& state = stateOf(document_);
    checkShape(state, shape_);
    if (state.model.shape(shape_).isLens == value) return;
    Change change(state);
    Shape changed = state.model.shape(shape_);
    changed.isLens = value;
    state.model.setShape(shape_, std::move(changed));
}

// The symbol is taken apart as a group would be, and the ids that ungroupShape returns form the
// new range.
HostShapeRange HostSymbol::RevertToObjects() {
    DocumentState& state = stateOf(document_);
    checkShape(state, shape_);
    Change change(state);
    return Access::range(document_, ungroupShape(state, shape_));
}

int HostDataFields::Count() const {
    DocumentState& state = stateOf(document_);
    checkShape(state, shape_);
    const auto& fields = state.model.shape(shape_).dataFields;
    return fields ? static_cast<int>(fields->size()) : 0;
}

// One position past the end is allowed, which is how a field is added: with two fields, Item(3)
// reads as an empty string until SetValue appends it.
HostDataField HostDataFields::Item(int index) const {
    if (index < 1 || index > Count() + 1) throw HostError("序号超出范围");
    return Access::indexed(Access::ofShape<HostDataField>(document_, shape_), index);
}

std::string HostDataField::Value() const {
    DocumentState& state = stateOf(document_);
    checkShape(state, shape_);
    const auto& fields = state.model.shape(shape_).dataFields;
    if (!fields || index_ > static_cast<int>(fields->size())) return "";
    return (*fields)[static_cast<size_t>(index_ - 1)];
}

void HostDataField::SetValue(const std::string& value) {
    DocumentState& state = stateOf(document_);
    checkShape(state, shape_);
    Change change(state);
    Shape changed = state.model.shape(shape_);
    // The stored list is held through a shared pointer, so a copy is edited and a new list put in
    // its place; other holders of the old one keep what they had.
    std::vector<std::string> fields = changed.dataFields ? *changed.dataFields : std::vector<std::string>{};
    // Checked again because the list may have become shorter since Item gave out this position. At
    // most one new field can be appended, so no gaps arise.
    if (index_ > static_cast<int>(fields.size()) + 1) throw HostError("序号超出范围");
    if (index_ > static_cast<int>(fields.size())) fields.resize(static_cast<size_t>(index_));
    fields[static_cast<size_t>(index_ - 1)] = value;
    changed.dataFields = drawing::share(std::move(fields));
    state.model.setShape(shape_, std::move(changed));
}

}  // namespace ovelin
