/*
 * Carries a document handle's calls through to the document's shared state: calls resolve
 * document_ with stateOf, then read or change the model, the selection, the active page or the
 * file name there. Lengths cross between the API's unit and the model's millimetres through fromMm
 * and toMm, and page numbers counted from 1 become positions counted from 0. Requests that are
 * refused leave as a HostError. The most involved path is reading ahead: ReadPagesAhead has
 * threads parse imported pages and run the caller's look on private copies, and TakePageLook later
 * waits for one page's result and translates the copy's ids into the document's.
 */
#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <unordered_set>

#include "drawing/api/operations.h"
#include "drawing/api/slots.h"
#include "drawing/formats/ovl.h"
#include "drawing/pdf/mupdf.h"
#include "platform/files.h"
#include "platform/prompts.h"

namespace ovelin {

using namespace drawing::api;
using drawing::Contents;
using drawing::Drawing;
using drawing::Layer;
using drawing::NodeId;
using drawing::Page;
using drawing::Shape;

int HostDocument::Index() const {
    DocumentState& state = stateOf(document_);
    const auto& all = state.app()->documents;
    const auto at = std::find(all.begin(), all.end(), document_);
    // Counts from 1, so the second of three open documents gives 2; a document that is not in the
    // application's list gives 0.
    return at == all.end() ? 0 : static_cast<int>(at - all.begin()) + 1;
}

void HostDocument::Activate() {
    DocumentState& state = stateOf(document_);
    state.app()->active = document_;
    state.touch();
}

void HostDocument::Close() {
    DocumentState& state = stateOf(document_);
    state.app()->close(document_);
}

std::string HostDocument::FileName() const { return stateOf(document_).fileName; }
std::string HostDocument::FilePath() const { return stateOf(document_).folder; }
std::string HostDocument::FullFileName() const {
    const DocumentState& state = stateOf(document_);
    // The folder carries its own trailing slash, as SaveAs sets it, so the parts join with nothing
    // between: "/art/" and "a.ovl" give "/art/a.ovl".
    return state.folder + state.fileName;
}

// Worked out by comparing revisions, not kept as a flag: an edit that moves the model's revision
// makes the document dirty, and SaveAs notes the revision it wrote. The selection lies outside the
// model's revision check.
bool HostDocument::Dirty() const {
    const DocumentState& state = stateOf(document_);
    return state.model.revision() != state.savedRevision;
}

void HostDocument::Save() {
    DocumentState& state = stateOf(document_);
    // An empty folder counts as never saved, as there is no place to write to; the caller has to
    // name one through SaveAs.
    if (state.folder.empty()) throw HostError("文档还没有保存过，请另存为");
    SaveAs(state.folder + state.fileName);
}

// The order matters: the refusal comes first, then the writing, and the name, folder and saved
// revision change last. When either of the first two throws, the document keeps its old name and
// still counts as dirty if it was.
void HostDocument::SaveAs(const std::string& path) {
    DocumentState& state = stateOf(document_);
    const std::filesystem::path file(path);
    state.app()->refuseSourceFile(path, &state);
    onFile("无法保存", path, [&] { drawing::saveOvl(state.model.snapshot(), file); });
    state.fileName = file.filename().string();
    // The generic form uses forward slashes on Windows too, so "C:\art\a.ovl" gives the folder
    // "C:/art/". A bare file name has no parent and leaves the folder empty.
    state.folder = file.has_parent_path() ? file.parent_path().generic_string() + "/" : "";
    state.savedRevision = state.model.revision();
    state.touch();
}

Unit HostDocument::Unit() const { return stateOf(document_).model.info().unit; }

void HostDocument::SetUnit(ovelin::Unit unit) {
    // An enum can carry a number that none of its names has, so the value is checked before it is
    // stored. A unit added to the enum has to be listed here as well, or it is refused.
    switch (unit) {
    case Unit::Inch:
    case Unit::Millimetre:
    case Unit::Centimetre:
    case Unit::Point: break;
    default: throw HostError("未知的单位");
    }
    stateOf(document_).model.info().unit = unit;
}

double HostDocument::OriginX() const {
    const DocumentState& state = stateOf(document_);
    // The shift is kept in millimetres and converted at each reading, so a change of unit alters
    // the number returned but not the place of the origin.
    return state.fromMm(state.model.info().originShift.x);
}

double HostDocument::OriginY() const {
    const DocumentState& state = stateOf(document_);
    return state.fromMm(state.model.info().originShift.y);
}

void HostDocument::SetOriginX(double x) {
    // Checked before the model is touched, so that a NaN or an infinity is not stored and carried
    // into later conversions.
    requireFinite({x});
    DocumentState& state = stateOf(document_);
    state.model.info().originShift.x = state.toMm(x);
}

void HostDocument::SetOriginY(double y) {
    requireFinite({y});
    DocumentState& state = stateOf(document_);
    state.model.info().originShift.y = state.toMm(y);
}

namespace {

// The drawing counts its origin from the active page's centre, the API's from the lower-left corner.
Size activePageSize(const DocumentRef& document) {
    const DocumentState& state = stateOf(document);
    // Falls back to the first page when the active one is gone, without writing that back as
    // ActivePage does. Taking front() relies on the document having at least one page, which both
    // forms of DeletePages keep to.
    const NodeId page = state.model.alive(state.activePage) ? state.activePage : state.model.pages().front();
    return state.model.pageSize(page);
}

}  // namespace

double HostDocument::DrawingOriginX() const {
    const DocumentState& state = stateOf(document_);
    // Half the page is taken off to get from the corner to the centre: with no shift on a page 210
    // mm wide the result is -105 mm. It depends on the active page, so the same shift reads
    // differently on a page of another size.
    return state.fromMm(state.model.info().originShift.x - activePageSize(document_).width / 2);
}

double HostDocument::DrawingOriginY() const {
    const DocumentState& state = stateOf(document_);
    return state.fromMm(state.model.info().originShift.y - activePageSize(document_).height / 2);
}

void HostDocument::SetDrawingOriginX(double x) {
    requireFinite({x});
    DocumentState& state = stateOf(document_);
    // The reverse of DrawingOriginX: 0 on a page 210 mm wide stores a shift of 105 mm. Both must
    // use the same page size for a value to come back as it was set.
    state.model.info().originShift.x = state.toMm(x) + activePageSize(document_).width / 2;
}

void HostDocument::SetDrawingOriginY(double y) {
    requireFinite({y});
    DocumentState& state = stateOf(document_);
    state.model.info().originShift.y = state.toMm(y) + activePageSize(document_).height / 2;
}

ReferencePoint HostDocument::ReferencePoint() const { return stateOf(document_).reference; }

void HostDocument::SetReferencePoint(ovelin::ReferencePoint point) {
    // Valid points run from 1 to 9; the cast lets a number outside the enum's names be caught
    // here.
    if (static_cast<int>(point) < 1 || static_cast<int>(point) > 9) throw HostError("参考点无效");
    stateOf(document_).reference = point;
}

HostPages HostDocument::Pages() const {
    stateOf(document_);
    // The handle holds the document, not a list of pages: its methods look the pages up at each
    // call and so follow insertions and deletions.
    return Access::ofDocument<HostPages>(document_);
}

HostPage HostDocument::MasterPage() const {
    return Access::page(document_, stateOf(document_).model.master());
}

HostPage HostDocument::ActivePage() const {
    DocumentState& state = stateOf(document_);
    // Undo and Redo do not set activePage, so it may name a page that no longer exists. It is put
    // right here, on reading, which is why this const method writes to the state.
    if (!state.model.alive(state.activePage)) state.activePage = state.model.pages().front();
    return Access::page(document_, state.activePage);
}

HostLayer HostDocument::ActiveLayer() const {
    DocumentState& state = stateOf(document_);
    // Goes through ActivePage, not the stored id, so that a page that is gone is replaced before
    // its layer is asked for.
    return Access::layer(document_, state.activeLayer(Access::id(ActivePage())));
}

HostShape HostDocument::ActiveShape() const {
    DocumentState& state = stateOf(document_);
    const auto selected = state.selected();
    // The last of the selected shapes is the active one; with nothing selected the handle is
    // empty.
    return selected.empty() ? HostShape{} : Access::shape(document_, selected.back());
}

namespace {

// Expects a position already checked to lie within 0 and the number of pages, and a Change opened
// by the caller. The first new page becomes active and the selection is emptied.
NodeId insertPagesAt(DocumentState& state, size_t position, int count, double width, double height) {
    if (count < 1) throw HostError("页数无效");
    // Width and height go together: both 0 keeps the default size of PageInfo, both above 0 sets
    // one, and 210 by 0 is refused, as is a negative value.
    if (width < 0 || height < 0 || (width > 0) != (height > 0)) throw HostError("页面尺寸无效");
    drawing::PageInfo info;
    if (width > 0) info.size = Size{state.toMm(width), state.toMm(height)};
    NodeId first = 0;
    for (int i = 0; i < count; ++i) {
        // The position moves along with i, so the new pages stand in the order they were made:
        // three pages at position 2 take positions 2, 3 and 4.
        const NodeId page = state.model.insertPage(position + static_cast<size_t>(i), info);
        if (i == 0) first = page;
    }
    state.activePage = first;
    state.selection.clear();
    return first;
}

}  // namespace

HostPage HostDocument::InsertPages(int count, bool before, int index, double width, double height) {
    DocumentState& state = stateOf(document_);
    const int pages = static_cast<int>(state.model.pages().size());
    // Index 0 means the end of the list and so makes sense only with before false; other indexes
    // name an existing page from 1.
    if (index < 0 || index > pages || (index == 0 && before)) throw HostError("页码超出范围");
    // With five pages, index 2 gives position 1 when before is true and 2 when it is false; index
    // 0 gives 5, past the last page.
    const size_t position =
        index == 0 ? static_cast<size_t>(pages) : static_cast<size_t>(before ? index - 1 : index);
    Change change(state);
    return Access::page(document_, insertPagesAt(state, position, count, width, height));
}

HostPage HostDocument::InsertPagesAt(int index, bool before, int count) {
    return InsertPages(count, before, index);
}

// Index 0 with before false is the case InsertPages takes as the end of the list.
HostPage HostDocument::AddPages(int count) { return InsertPages(count, false, 0); }

void HostDocument::DeletePages(int first, int count) {
    DocumentState& state = stateOf(document_);
    const auto pages = state.model.pages();
    // Both ends are checked: of five pages, first 4 with count 2 ends at 5 and passes, while count
    // 3 would end at 6 and is refused.
    if (count < 1 || first < 1 || first + count - 1 > static_cast<int>(pages.size()))
        throw HostError("页码超出范围");
    // One page has to stay, since other methods take the first page without asking whether there
    // is one.
    if (count == static_cast<int>(pages.size())) throw HostError("不能删除唯一的页面");
    Change change(state);
    // In one edit of the list of pages, which shifts it once, not once a page, and so does its undo.
    state.model.removeAll({pages.begin() + (first - 1), pages.begin() + (first - 1 + count)});
    if (!state.model.alive(state.activePage)) {
        // The page that followed the deleted ones now stands at first - 1 and becomes active. When
        // the deletion reached the end, the last page does: deleting 4 and 5 of five leaves three,
        // and min(3, 2) picks position 2.
        state.activePage =
            state.model.pages()[std::min(static_cast<size_t>(first - 1), state.model.pages().size() - 1)];
        state.selection.clear();
    }
}

// Only starts the reading, once all the pages have been checked to belong to this document. The
// returned pointer stands for that reading and is for the caller to hold.
std::shared_ptr<const void> HostDocument::ReadPagesAhead(const std::vector<HostPage>& pages) const {
    const DocumentState& state = stateOf(document_);
    std::vector<NodeId> ids;
    for (const HostPage& page : pages) {
        if (Access::documentOf(page) != document_) throw HostError("页面不在这个文档中");
        ids.push_back(Access::id(page));
    }
    return state.model.readAhead(ids);
}

namespace {

/// The looks of one reading ahead, by the imported page (the shape) each is taken at.
struct PageLooks {
    // An entry passes through three hands: ReadPagesAhead fills the first part, take sets the rest
    // on a reading thread, and TakePageLook waits for done and moves the result out.
    struct Entry {
        // Made on the document's thread before the reading begins; only read after.
        size_t place = 0;
        /// The page as a drawing of its own without its shapes, and the imported page's own value.
        Drawing frame;
        Shape holder;
        // Set by the thread that looks, under the lock.
        bool done = false;
        // Typeless, as only the caller knows what its look returns; the shared pointer still
        // destroys it as the type it was made with.
        std::shared_ptr<void> result;
        NodeId copy = 0;  ///< The imported page's id in the copy; its contents follow in order.
        /// How many shapes the page holds, and then each of them at any depth (see numberUnread).
        std::vector<std::uint32_t> layout;
    };

    /// On the reading thread, which holds the holder's contents when `held`: reads them for itself in a
    /// MuPDF context of its own and looks at that copy, which it lets go of before it returns, so that
    /// nothing the reading made leaves the thread but the look's result. False, leaving the contents for
    /// the thread to parse, when there is no result; the walk then looks at the page itself.
    bool take(const HostDocument::PageLook& look, NodeId holder, const Contents& contents, bool held) {
        // Looked up with at, which cannot insert: the map is read by several threads without the
        // lock and must not change its shape while they run.
        Entry& entry = entries.at(holder);
        // The outcome is gathered in locals and handed over at the end, so the lock is not held
        // during the slow parsing and looking.
        std::shared_ptr<void> result;
        NodeId copy = 0;
        std::vector<std::uint32_t> layout;
        if (held) {
            try {
                // Declared first in the block and so destroyed last, after the shapes, the drawing
                // and the state built while it is in force.
                const drawing::PrivateMupdf own;
                std::vector<Shape> shapes = contents.parseAside();
                // How many shapes each holds, the page's first, while all are parsed.
                layout.push_back(static_cast<std::uint32_t>(shapes.size()));
                // Walks depth first, each shape before its members, and takes itself as an
                // argument in order to recurse. A page of two shapes, the first a group of three
                // plain ones, gives 2, 3, 0, 0, 0, 0. Contents still unparsed at any depth end the
                // walk with false, as their count is not known, and no look is taken.
                const auto laid = [&layout](auto&& self, const std::vector<Shape>& members) -> bool {
                    for (const Shape& member : members) {
                        if (!member.contents) {
                            layout.push_back(0);
                            continue;
                        }
                        if (!member.contents->isParsed()) return false;
                        layout.push_back(static_cast<std::uint32_t>(member.contents->shapes().size()));
                        if (!self(self, member.contents->shapes())) return false;
                    }
                    return true;
                };
                if (laid(laid, shapes)) {
                    // The frame and the holder are copied, so the entry stays as the document's
                    // thread made it whatever the look does to the drawing.
                    Drawing drawing = entry.frame;
                    Shape holderValue = entry.holder;
                    holderValue.contents = std::make_shared<const Contents>(std::move(shapes));
                    // The frame was built with exactly one page and one layer, so both front()
                    // calls hold, and the holder becomes that layer's only shape.
                    drawing.pages.front().layers.front().shapes.push_back(std::move(holderValue));
                    auto state =
                        std::make_shared<DocumentState>(ApplicationState::instance(), std::move(drawing));
                    const std::vector<NodeId> top = pageShapes(*state, state->model.pages().front());
                    const std::uint64_t revision = state->model.revision();
                    if (top.size() == 1) {
                        copy = top.front();
                        // The look gets the page's position in the list the caller passed, to tell
                        // pages apart, and a range with the imported page alone.
                        result = look(entry.place, Access::range(state, top));
                    }
                    // A look that changed its copy saw what the page is not: the walk looks at the page
                    // itself.
                    if (state->model.revision() != revision) result = nullptr;
                }
            } catch (...) {
                // Whatever was thrown, in parsing or in the look, counts as no look taken; the
                // page is then left to the walk and nothing escapes from this function into the
                // thread.
                result = nullptr;
            }
        }
        // Must be read before the result is moved into the entry, since the move leaves this
        // pointer null.
        const bool looked = result != nullptr;
        {
            std::lock_guard guard(lock);
            // Set even when there is no result or the contents were not held; otherwise
            // TakePageLook would wait for this entry without end.
            entry.done = true;
            entry.result = std::move(result);
            entry.copy = copy;
            entry.layout = std::move(layout);
        }
        // One condition serves all the entries, so all waiters are woken: a single wake-up could
        // go to one that waits for another page.
        ready.notify_all();
        return looked;
    }

    // Guards the part of an entry that take fills in, not the map and not the fields set before
    // the reading.
    std::mutex lock;
    std::condition_variable ready;
    /// Fixed before the reading begins.
    std::unordered_map<NodeId, Entry> entries;
    /// Goes first, letting the threads end before what they fill.
    std::shared_ptr<const void> reading;
};

}  // namespace

std::shared_ptr<const void> HostDocument::ReadPagesAhead(const std::vector<HostPage>& pages,
                                                         PageLook look) const {
    const DocumentState& state = stateOf(document_);
    std::vector<NodeId> ids, looked;
    auto looks = std::make_shared<PageLooks>();
    // A look is taken only where a thread will parse the contents: not at contents parsed already, and at
    // contents that several shapes share (copies of a page) only for the first.
    std::unordered_set<const Contents*> unparsed;
    for (size_t place = 0; place < pages.size(); ++place) {
        const HostPage& page = pages[place];
        if (Access::documentOf(page) != document_) throw HostError("页面不在这个文档中");
        const NodeId pageId = Access::id(page);
        ids.push_back(pageId);
        const std::vector<NodeId> shapes = pageShapes(state, pageId);
        // Each page goes into ids and is read ahead, but a look needs a page holding exactly one
        // shape, the imported page; others are left to the walk.
        if (!look || shapes.size() != 1) continue;
        const std::shared_ptr<const Contents> contents = state.model.unread(shapes.front());
        if (!contents || contents->isParsed() || !unparsed.insert(contents.get()).second) continue;
        const NodeId holder = shapes.front();
        PageLooks::Entry& entry = looks->entries[holder];
        entry.place = place;
        // The copy takes over the document's settings along with those of the master page, the
        // page and the holder's layer, so a look meets the same unit, origin and page size as in
        // the document.
        entry.frame.info = state.model.info();
        entry.frame.master.info = state.model.pageInfo(state.model.master());
        entry.frame.pages.push_back(
            Page{.info = state.model.pageInfo(pageId),
                 .layers = {Layer{.info = state.model.layerInfo(state.model.parent(holder))}}});
        entry.holder = state.model.shape(holder);
        looked.push_back(holder);
    }
    if (looked.empty()) {
        // With nothing to look at, this is the plain reading ahead. It is still returned inside a
        // PageLooks, because TakePageLook casts what it is given to that type; with no entries it
        // then answers with an empty result.
        looks->reading = state.model.readAhead(ids);
        return looks;
    }
    // A plain pointer, since a shared one kept in the callback could make the looks own themselves
    // through reading and never be freed. It stays valid because reading, the last member, is
    // destroyed before the entries.
    PageLooks* taking = looks.get();
    looks->reading = state.model.readAhead(
        ids, looked, [taking, look = std::move(look)](NodeId holder, const Contents& contents, bool held) {
            return taking->take(look, holder, contents, held);
        });
    // Nothing to read (all read already): the looks are left to the walk.
    if (!looks->reading)
        for (auto& [holder, entry] : looks->entries) entry.done = true;
    return looks;
}

// An empty result means that the caller has to look at the page itself: no reading was given, the
// page did not qualify or the look came to nothing. Otherwise it gets the look's result and a
// function that turns ids seen in the copy into the document's.
HostDocument::PageLookResult HostDocument::TakePageLook(const std::shared_ptr<const void>& reading,
                                                        const HostPage& page) const {
    DocumentState& state = stateOf(document_);
    if (Access::documentOf(page) != document_) throw HostError("页面不在这个文档中");
    if (!reading) return {};
    // Only what ReadPagesAhead with a look returned is taken here.
    auto& looks = *static_cast<PageLooks*>(const_cast<void*>(reading.get()));
    // Asked anew, as the page may have changed since the reading began; it must still hold one
    // shape, and that shape must have an entry.
    const std::vector<NodeId> shapes = pageShapes(state, Access::id(page));
    if (shapes.size() != 1) return {};
    const auto found = looks.entries.find(shapes.front());
    if (found == looks.entries.end()) return {};
    PageLooks::Entry& entry = found->second;
    // The walk takes the look in place of the contents: the threads may read further ahead.
    if (const std::shared_ptr<const Contents> contents = state.model.unread(found->first))
        contents->reached();
    std::unique_lock guard(looks.lock);
    // Blocks until take has finished with this entry, or returns at once when done is set already.
    // The wait gives up the lock while it sleeps, hence a unique_lock.
    looks.ready.wait(guard, [&entry] { return entry.done; });
    // Moved out, so a look can be taken once; a second call for the same page finds null here and
    // returns an empty result.
    std::shared_ptr<void> result = std::move(entry.result);
    guard.unlock();
    if (!result) return {};
    const NodeId holder = found->first;
    // Gives the shapes within the holder a run of ids in the document, from first on, by the
    // counts in layout. A count of 0 leaves nothing to translate to, and the look is dropped.
    const auto [first, count] = state.model.numberUnread(holder, entry.layout);
    if (count == 0) return {};
    // Relies on both sides numbering the shapes in the same order. With copy 7, holder 40, first
    // 100 and count 5, id 7 becomes 40, 8 becomes 100, 12 becomes 104, and 13 gives 0 for unknown.
    // The values are captured by copy, so the function does not need the reading to live on.
    return {std::move(result), [copy = entry.copy, holder, first, count](HostId id) -> HostId {
                if (id == copy) return holder;
                if (id > copy && static_cast<size_t>(id - copy) <= count) return first + (id - copy - 1);
                return 0;
            }};
}

void HostDocument::ReleasePage(const HostPage& page) const {
    if (Access::documentOf(page) != document_) throw HostError("页面不在这个文档中");
    // The document keeps its values apart from those it hands out, so letting go is no change to it.
    stateOf(document_).model.release(Access::id(page));
}

void HostDocument::DeletePages(const std::vector<HostPage>& pages) {
    DocumentState& state = stateOf(document_);
    std::unordered_set<NodeId> gone;
    std::vector<NodeId> ids;
    for (const HostPage& page : pages) {
        if (Access::documentOf(page) != document_) throw HostError("页面不在这个文档中");
        const NodeId id = Access::id(page);
        // All pages are checked before the first is removed, so one bad handle leaves the document
        // as it was.
        checkPage(state, id);
        // A page named twice counts once; otherwise naming one of two pages twice would look like
        // deleting both.
        if (gone.insert(id).second) ids.push_back(id);
    }
    if (ids.empty()) return;
    // Taken before the removal, because the order is needed to find the page that follows the
    // active one.
    const std::vector<NodeId> before = state.model.pages();
    if (ids.size() >= before.size()) throw HostError("不能删除唯一的页面");
    // The active page, when it goes, hands over to the first that stays after it, else the last.
    NodeId next = 0;
    bool passed = false;
    for (NodeId page : before) {
        // Stays true from the active page onward. With pages A, B, C, D and B active, deleting B
        // and C picks D; deleting B, C and D finds none, and next stays 0 for the fallback to the
        // last page.
        passed |= page == state.activePage;
        if (passed && !gone.count(page)) {
            next = page;
            break;
        }
    }
    Change change(state);
    state.model.removeAll(ids);
    if (!state.model.alive(state.activePage)) {
        state.activePage = next ? next : state.model.pages().back();
        state.selection.clear();
    }
}

HostShape HostDocument::SelectionShape() const {
    stateOf(document_);
    return Access::shape(document_, kSelectionShape);
}

HostShapeRange HostDocument::SelectionRange() const {
    return Access::range(document_, stateOf(document_).selected());
}

void HostDocument::ClearSelection() {
    DocumentState& state = stateOf(document_);
    state.selection.clear();
    state.touch();
}

void HostDocument::SelectShapes(const std::vector<HostShape>& shapes) {
    DocumentState& state = stateOf(document_);
    std::vector<NodeId> ids;
    for (const HostShape& shape : shapes) {
        if (Access::documentOf(shape) != document_) throw HostError("对象不在这个文档中");
        if (Access::id(shape) == kSelectionShape) {
            for (NodeId id : state.selected()) ids.push_back(id);
        } else {
            ids.push_back(Access::id(shape));
        }
    }
    select(state, ids, false);
}

void HostDocument::SelectShapes(const HostShapeRange& shapes) {
    DocumentState& state = stateOf(document_);
    std::vector<NodeId> ids;
    // An empty range is let through whatever document it names, and so selects nothing instead of
    // failing.
    if (!Access::ids(shapes).empty() && Access::documentOf(shapes) != document_)
        throw HostError("对象不在这个文档中");
    // Shapes deleted since the range was made are passed over silently, whereas the overload for
    // single shapes hands its ids to select unfiltered.
    for (NodeId id : Access::ids(shapes))
        if (state.model.alive(id)) ids.push_back(id);
    select(state, ids, false);
}

void HostDocument::SelectRanges(const std::vector<HostShapeRange>& ranges) {
    DocumentState& state = stateOf(document_);
    std::vector<NodeId> ids;
    for (const HostShapeRange& range : ranges) {
        if (!Access::ids(range).empty() && Access::documentOf(range) != document_)
            throw HostError("对象不在这个文档中");
        for (NodeId id : Access::ids(range))
            if (state.model.alive(id)) ids.push_back(id);
    }
    select(state, ids, true);
}

// Has to be matched by EndCommandGroup or RollbackCommandGroup; InCommandGroup tells from the
// depth whether a group is still open.
void HostDocument::BeginCommandGroup(const std::string& name) {
    DocumentState& state = stateOf(document_);
    state.model.beginGroup(name);
}

void HostDocument::EndCommandGroup() {
    DocumentState& state = stateOf(document_);
    state.model.endGroup();
    state.touch();
}

void HostDocument::BeginUnrecorded() { stateOf(document_).model.beginAside(); }

void HostDocument::EndUnrecorded() { stateOf(document_).model.endAside(); }

void HostDocument::RollbackCommandGroup() {
    DocumentState& state = stateOf(document_);
    state.model.rollbackGroup();
    state.touch();
}

bool HostDocument::InCommandGroup() const { return stateOf(document_).model.groupDepth() > 0; }

void HostDocument::Undo(int levels) {
    DocumentState& state = stateOf(document_);
    // Stops early when undo reports that nothing was left, so Undo(5) with two steps undoes two; 0
    // or a negative number undoes none.
    for (int i = 0; i < levels && state.model.undo(); ++i) {
    }
    state.touch();
}

void HostDocument::Redo(int levels) {
    DocumentState& state = stateOf(document_);
    for (int i = 0; i < levels && state.model.redo(); ++i) {
    }
    state.touch();
}

bool HostDocument::CanUndo() const { return stateOf(document_).model.canUndo(); }
bool HostDocument::CanRedo() const { return stateOf(document_).model.canRedo(); }
std::string HostDocument::UndoName() const { return stateOf(document_).model.undoName(); }
std::string HostDocument::RedoName() const { return stateOf(document_).model.redoName(); }

int HostDocument::UndoCount() const { return int(stateOf(document_).model.undoCount()); }

void HostDocument::BatchSaveState() {
    DocumentState& state = stateOf(document_);
    // A stack, so saves may be nested, and each BatchRestoreState takes back the latest one.
    state.savedBatches.push_back({state.batchFlag, state.selection});
}

void HostDocument::BatchRestoreState() {
    DocumentState& state = stateOf(document_);
    // A restore without a matching save changes nothing.
    if (state.savedBatches.empty()) return;
    BatchState saved = std::move(state.savedBatches.back());
    state.savedBatches.pop_back();
    state.batchFlag = saved.flag;
    state.selection = std::move(saved.selection);
    state.touch();
}

bool HostDocument::BatchFlag() const { return stateOf(document_).batchFlag; }
void HostDocument::SetBatchFlag(bool value) { stateOf(document_).batchFlag = value; }

bool HostDocument::IsEditing() const {
    DocumentState& state = stateOf(document_);
    // Containers deleted while open for editing are dropped first, so the answer counts only those
    // that still exist; this is why a const method changes the list.
    std::erase_if(state.editing, [&](NodeId id) { return !state.model.alive(id); });
    return !state.editing.empty();
}

HostPowerClip HostDocument::ActivePowerClip() const {
    // Called for its clearing as well as its answer: after it, back() exists and names a living
    // shape, the one entered last.
    if (!IsEditing()) return {};
    return Access::ofShape<HostPowerClip>(document_, stateOf(document_).editing.back());
}

HostCurve HostDocument::CreateCurve() const {
    stateOf(document_);
    // The slot is not given the document, so making the curve adds nothing to the model.
    return Access::curve(CurveSlot::free());
}

namespace {

// The person answers in millimetres from the page's corner; the API counts from its origin, in its unit.
std::optional<HostPick> pick(const DocumentRef& document, const std::string& hint, bool area) {
    const DocumentState& state = stateOf(document);
    const auto answer = prompter().pick(hint, area);
    // No answer from the person is passed on as an empty optional, not as an error.
    if (!answer) return std::nullopt;
    const Point shift = state.model.info().originShift;
    // Only the position is shifted, as width and height are lengths: with the origin at 10 mm, an
    // answer of 35.4 mm lies at 25.4 mm, which is 1 in inches.
    return HostPick{state.fromMm(answer->x - shift.x), state.fromMm(answer->y - shift.y),
                    state.fromMm(answer->width), state.fromMm(answer->height)};
}

}  // namespace

std::optional<HostPick> HostDocument::WaitUserClick(const std::string& hint) {
    return pick(document_, hint, false);
}
std::optional<HostPick> HostDocument::WaitUserArea(const std::string& hint) {
    return pick(document_, hint, true);
}

HostPdfSettings HostDocument::PdfSettings() const {
    stateOf(document_);
    return Access::ofDocument<HostPdfSettings>(document_);
}

HostPrintSettings HostDocument::PrintSettings() const {
    stateOf(document_);
    return Access::ofDocument<HostPrintSettings>(document_);
}

HostWindow HostDocument::ActiveWindow() const {
    stateOf(document_);
    return Access::ofDocument<HostWindow>(document_);
}

// --- Pages -----------------------------------------------------------------------------------------------

int HostPages::Count() const { return static_cast<int>(stateOf(document_).model.pages().size()); }

HostPage HostPages::Item(int index) const {
    const auto& pages = stateOf(document_).model.pages();
    // Pages count from 1 here, so 0 is refused; First and Last rely on this check too.
    if (index < 1 || index > static_cast<int>(pages.size())) throw HostError("页码超出范围");
    return Access::page(document_, pages[static_cast<size_t>(index - 1)]);
}

HostPage HostPages::First() const { return Item(1); }
HostPage HostPages::Last() const { return Item(Count()); }

std::vector<HostPage> HostPages::Items() const {
    std::vector<HostPage> result;
    for (NodeId page : stateOf(document_).model.pages()) result.push_back(Access::page(document_, page));
    return result;
}

}  // namespace ovelin
