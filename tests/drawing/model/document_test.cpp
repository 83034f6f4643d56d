/*
 * Drives a Document through edits, undo, redo, rollback and release, and checks the outcome
 * through its snapshots, node ids and revisions. Small drawings come from rectangle() and
 * makeGroup(), while ImportedPage supplies contents that count how often they are read, which
 * makes late and repeated reading visible. beneath() lists ids with names, so two lists are equal
 * only if the shapes came back in the same order under the same ids. The last test replays seeded
 * random edits and walks the whole history back and forth against stored snapshots.
 */
#include "drawing/model/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "drawing/pdf/fragment.h"
#include "host/error.h"

namespace ovelin::drawing {
namespace {

// All are 10 by 5 and differ in name and x: one at 0 and one at 20 leave a gap of 10 between them.
Shape rectangle(const std::string& name, double x = 0) {
    Shape shape = makeCurve(Path::rectangle({x, 0, 10, 5}), ShapeType::Rectangle);
    shape.name = name;
    return shape;
}

// Needs a page with at least one layer. In a new document the front layer is the ordinary one and
// the guides layer comes after it, so shapes inserted here land on a drawing layer.
NodeId firstLayer(const Document& document, size_t page = 0) {
    return document.children(document.pages().at(page)).front();
}

// A document made from nothing already has one page and a master, each with two layers. The order
// is checked too, since firstLayer() relies on the ordinary layer standing before the guides.
TEST(Document, AddsTheLayersAPageNeeds) {
    Document document;
    ASSERT_EQ(document.pages().size(), 1u);
    const auto& layers = document.children(document.pages()[0]);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(document.layerInfo(layers[0]).name, "图层 1");
    EXPECT_EQ(document.layerInfo(layers[1]).role, LayerRole::Guides);
    const auto& master = document.children(document.master());
    ASSERT_EQ(master.size(), 2u);
    EXPECT_EQ(document.layerInfo(master[0]).role, LayerRole::Guides);
    EXPECT_EQ(document.layerInfo(master[1]).role, LayerRole::Desktop);
    EXPECT_EQ(document.pageSize(document.pages()[0]), (Size{210, 297}));
}

// The input already holds the guides and desktop layers that a new document is given, so reading
// has none to add and the snapshot can equal the drawing exactly.
TEST(Document, ReadsADrawingBackAsItWas) {
    Drawing drawing;
    Page page;
    page.layers.push_back(Layer{.shapes = {rectangle("a"), makeGroup({rectangle("b"), rectangle("c", 20)})}});
    page.layers.push_back(Layer{.info = {.name = kGuidesLayerName, .role = LayerRole::Guides}});
    drawing.pages = {page, page};
    drawing.master.layers = {Layer{.info = {.name = kGuidesLayerName, .role = LayerRole::Guides}},
                             Layer{.info = {.name = kDesktopLayerName, .role = LayerRole::Desktop}}};
    const Document document(drawing);
    EXPECT_EQ(document.snapshot(), drawing);
    const NodeId group = document.children(firstLayer(document)).at(1);
    EXPECT_EQ(document.children(group).size(), 2u);
    // Unchanged members keep the very contents that were read.
    EXPECT_EQ(document.value(group).contents, drawing.pages[0].layers[0].shapes[1].contents);
}

// The function given to the contents counts its calls. children() is what sets it off, so the
// checks that expect no parsing have to stand before that call.
TEST(Document, ParsesClipContentsOnlyWhenAsked) {
    int parsed = 0;
    Shape clip = rectangle("clip");
    clip.contents = std::make_shared<const Contents>(nullptr, [&] {
        ++parsed;
        return std::vector<Shape>{rectangle("inside")};
    });
    Drawing drawing{.pages = {Page{.layers = {Layer{.shapes = {clip}}}}}};
    const Document document(drawing);
    const NodeId id = document.children(firstLayer(document)).at(0);
    // A snapshot hands on the contents it was given instead of building new ones, so taking it
    // costs no parse.
    EXPECT_EQ(document.snapshot().pages[0].layers[0].shapes[0].contents, clip.contents);
    EXPECT_EQ(parsed, 0);
    ASSERT_EQ(document.children(id).size(), 1u);
    EXPECT_EQ(parsed, 1);
    EXPECT_TRUE(document.isClip(id));
    // Having looked inside does not replace the contents: value() still returns those that came
    // in.
    EXPECT_EQ(document.value(id).contents, clip.contents);
}

/// A page as an imported file gives it: contents read from a source, with a clip and a group inside.
struct ImportedPage {
    // Shared, because the reading function holds its own copy of the pointer: test and function
    // count into one number, and the count stays valid for a function that outlives this object.
    std::shared_ptr<int> reads = std::make_shared<int>(0);
    Shape frame = rectangle("frame");

    // Each read builds new shapes with the same names in the same order. Only reading the frame is
    // counted, since the clip and the group inside get their members ready made.
    ImportedPage() {
        frame.contents = std::make_shared<const Contents>(std::make_shared<PdfFragment>(), [reads = reads] {
            ++*reads;
            Shape clip = rectangle("clip");
            clip.contents = std::make_shared<const Contents>(std::vector<Shape>{rectangle("clipped")});
            return std::vector<Shape>{rectangle("a"), clip, makeGroup({rectangle("b"), rectangle("c")})};
        });
    }
};

/// Ids and names of all that a node holds, depth first.
std::vector<std::pair<NodeId, std::string>> beneath(const Document& document, NodeId id) {
    // A node comes right before what it holds, and the walk calls children() on each one, so it
    // reads all late contents below `id`. A test that expects nothing to be read must not call it
    // first.
    std::vector<std::pair<NodeId, std::string>> found;
    for (NodeId child : document.children(id)) {
        found.emplace_back(child, document.shape(child).name);
        for (auto& inner : beneath(document, child)) found.push_back(std::move(inner));
    }
    return found;
}

// Released shapes give back their memory but not their ids: these stay alive, and a later look
// must find the same shape under the same id.
TEST(Document, LetsGoOfImportedContentsThatNothingChangedAndReadsThemAgainWithTheirIds) {
    ImportedPage first, second;
    const Document reader(Drawing{.pages = {Page{.layers = {Layer{.shapes = {first.frame}}}},
                                            Page{.layers = {Layer{.shapes = {second.frame}}}}}});
    Document& document = const_cast<Document&>(reader);
    const NodeId page = document.pages()[0], frame = document.children(firstLayer(document))[0];
    const auto read = beneath(document, frame);
    // In order: a, clip, clipped, the nameless group, b, c. So read[4] is "b", a member of the
    // group two levels below the frame.
    ASSERT_EQ(read.size(), 6u);
    EXPECT_EQ(*first.reads, 1);

    // The count covers the six nodes read from the contents; the frame itself is not among them.
    EXPECT_EQ(document.release(page), 6u);
    EXPECT_EQ(document.release(page), 0u);  // nothing left to let go
    // What only asks whether a shape is there, and where, reads nothing.
    EXPECT_TRUE(document.alive(read[4].first));
    EXPECT_EQ(document.pageOf(read[4].first), page);
    EXPECT_EQ(*first.reads, 1);
    // A look at any of them, even one deep inside, reads the page again and finds each id where it was.
    EXPECT_EQ(document.shape(read[4].first).name, "b");
    // One look at a single shape costs one read of the whole frame, and the walk that follows
    // finds everything already there.
    EXPECT_EQ(*first.reads, 2);
    EXPECT_EQ(beneath(document, frame), read);
    EXPECT_EQ(document.value(frame).contents, first.frame.contents);  // still written as it came

    // A page that an edit reached keeps its shapes, also once the edit is taken back.
    const NodeId other = document.children(firstLayer(document, 1))[0];
    // The second page has a counter of its own, so what happens here does not disturb the numbers
    // of the first.
    const auto otherRead = beneath(document, other);
    Shape renamed = document.shape(otherRead[0].first);
    renamed.name = "改";
    document.setShape(otherRead[0].first, renamed);
    document.undo();
    EXPECT_EQ(document.release(document.pages()[1]), 0u);
    // otherRead[1] is the clip, so this edit adds a shape inside imported contents. Index 9 lies
    // past its single member, and an index beyond the end appends.
    const NodeId added = document.insertShape(otherRead[1].first, 9, rectangle("new"));
    document.undo();
    EXPECT_FALSE(document.alive(added));
    EXPECT_EQ(document.release(document.pages()[1]), 0u);
    // Still the first read: since nothing on this page could be released, nothing had to be read
    // again.
    EXPECT_EQ(*second.reads, 1);

    // A copy holds ids of its own, which it gets back too; an undo reaches shapes let go.
    const NodeId copy = document.insertCopy(firstLayer(document), 9, frame);
    const auto copied = beneath(document, copy);
    // Six shapes below the frame and six below its copy, both on this page.
    EXPECT_EQ(document.release(page), 12u);
    // The shape was let go just above, so the removal works on an id whose shape has to be read
    // back first.
    document.remove(copied[0].first);
    EXPECT_FALSE(document.alive(copied[0].first));
    document.undo();
    EXPECT_TRUE(document.alive(copied[0].first));
    EXPECT_EQ(beneath(document, copy), copied);
    // Editing the copy leaves the frame it was made from with its own ids and names.
    EXPECT_EQ(beneath(document, frame), read);
}

// Follows where a parsed shape is stored: shared with the contents at first, copied once it
// changes or moves, and still readable after the contents were replaced and dropped.
TEST(Document, HoldsParsedShapesOnceAndKeepsThemWhenTheirContentsGo) {
    ImportedPage page;
    const Document reader(Drawing{.pages = {Page{.layers = {Layer{.shapes = {page.frame}}}}}});
    Document& document = const_cast<Document&>(reader);
    const NodeId layer = firstLayer(document), frame = document.children(layer)[0];
    const std::vector<NodeId> read = document.children(frame);
    // A reference into the contents that page.frame keeps alive, so the addresses compared below
    // stay valid to the end of the test.
    const std::vector<Shape>& asRead = page.frame.contents->shapes();
    ASSERT_EQ(read.size(), 3u);
    // The node of a curve is the shape as read; a container holds its own without its contents.
    EXPECT_EQ(&document.shape(read[0]), &asRead[0]);
    // The members of a container are nodes of their own, reached through children(). shape()
    // therefore comes without contents, while value() puts them back in.
    EXPECT_FALSE(document.shape(read[1]).contents);
    // A changed shape, and one that leaves its container, hold copies of their own.
    Shape renamed = document.shape(read[0]);
    renamed.name = "改";
    // The parsed shapes may be in use by others who hold the same contents, so the document must
    // write to a copy: "a" keeps its name there while the node is renamed.
    document.setShape(read[0], renamed);
    EXPECT_NE(&document.shape(read[0]), &asRead[0]);
    EXPECT_EQ(asRead[0].name, "a");
    // The clip's only member moves out to the front of the layer, which leaves the clip empty.
    const NodeId clipped = document.children(read[1])[0];
    document.move(clipped, layer, 0);
    // Locks "b", the group's first member, so that a flag is tested beside a whole new shape and a
    // move.
    document.setFlag(document.children(read[2])[0], &Shape::locked, true);

    // Contents put in place and taken back, then forgotten by a new edit: their nodes stay readable.
    ImportedPage other;
    document.setShapeWithContents(frame, other.frame);
    // Asking for the children reads the new contents and gives their nodes ids, which the test
    // keeps past the undo.
    const std::vector<NodeId> replaced = document.children(frame);
    ASSERT_EQ(replaced.size(), 3u);
    document.undo();
    // Drops the test's own hold on the replaced contents. The insertion that follows then discards
    // the redo step, and the ids in `replaced` must still lead to readable shapes.
    other = ImportedPage{};
    document.insertShape(layer, 9, rectangle("new"));
    EXPECT_EQ(document.shape(replaced[0]).name, "a");
    EXPECT_EQ(document.children(frame), read);
    EXPECT_EQ(document.shape(clipped).name, "clipped");
    EXPECT_TRUE(document.shape(document.children(read[2])[0]).locked);
    std::vector<std::string> names;
    for (const auto& [id, name] : beneath(document, layer)) names.push_back(name);
    // Depth first again: the moved shape, the frame, then its renamed first member, the emptied
    // clip, the nameless group with its two members, and last the shape appended at 9.
    EXPECT_EQ(names, (std::vector<std::string>{"clipped", "frame", "改", "clip", "", "b", "c", "new"}));
}

// touchedSince() takes an earlier revision and lists the nodes changed after it, or returns
// nothing when its memory no longer goes back that far.
TEST(Document, TellsWhichNodesItsChangesTouchedWhileItRemembers) {
    Document document;
    const NodeId layer = firstLayer(document);
    const NodeId group = document.insertShape(layer, 0, makeGroup({rectangle("a"), rectangle("b", 20)}));
    const NodeId lone = document.insertShape(layer, 1, rectangle("c", 40));
    const NodeId member = document.children(group).at(1);
    // value() throws if the changes were forgotten, which fails the test. Sorting and dropping
    // repeats make the comparison independent of the order and number of mentions; the expected
    // lists are in ascending id order.
    const auto touched = [&](std::uint64_t since) {
        std::vector<NodeId> ids = document.touchedSince(since).value();
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    };
    std::uint64_t seen = document.revision();
    EXPECT_TRUE(touched(seen).empty());
    Shape moved = document.shape(member);
    moved.transform = Matrix::translation({1, 1});
    document.setShape(member, moved);
    EXPECT_EQ(touched(seen), (std::vector<NodeId>{group, member})) << "the member and the group it lies in";
    seen = document.revision();
    document.remove(lone);
    // Taking a shape away changes the list of its layer too, so the parent counts as touched along
    // with it.
    EXPECT_EQ(touched(seen), (std::vector<NodeId>{layer, lone}));
    document.undo();
    // `seen` still dates from before the removal, so this span covers both the removal and its
    // undo.
    EXPECT_EQ(touched(seen), (std::vector<NodeId>{layer, lone})) << "an undo touches what it puts back";
    // Thousands of changes later the first ones are forgotten, and it says so.
    for (int i = 0; i < 5000; ++i) document.setFlag(lone, &Shape::locked, i % 2 == 0);
    // An empty result is not the same as an empty list: it means unknown, and a caller has to look
    // at everything anew.
    EXPECT_FALSE(document.touchedSince(seen));
    // One revision back is still remembered, and holds just the last switch of the flag: the shape
    // and the layer it lies in.
    EXPECT_EQ(touched(document.revision() - 1), (std::vector<NodeId>{layer, lone}));
}

// Only the outermost group makes an undo step, and only if something changed within it. Inner
// groups add their edits to it and leave neither a step nor a name.
TEST(Document, GroupsNestAndAnEmptyOneLeavesNoStep) {
    Document document;
    const NodeId layer = firstLayer(document);
    document.beginGroup("外");
    document.beginGroup("内");
    document.endGroup();
    document.endGroup();
    EXPECT_FALSE(document.canUndo());

    document.beginGroup("外");
    const NodeId a = document.insertShape(layer, 9, rectangle("a"));
    document.beginGroup("内");
    document.insertShape(layer, 9, rectangle("b"));
    document.endGroup();
    EXPECT_TRUE(document.alive(a));
    document.endGroup();
    EXPECT_EQ(document.undoName(), "外");
    // One undo takes back both insertions, the one made in the outer group and the one made in the
    // inner.
    EXPECT_TRUE(document.undo());
    EXPECT_TRUE(document.children(layer).empty());
    EXPECT_FALSE(document.alive(a));
    EXPECT_FALSE(document.canUndo());
    EXPECT_TRUE(document.redo());
    EXPECT_EQ(document.children(layer).size(), 2u);
    // Redo revives the shape under its old id, so an id kept by a caller works again.
    EXPECT_TRUE(document.alive(a));
}

// A rollback closes the innermost open group and takes back only what was done in it, leaving the
// enclosing group open.
TEST(Document, RollsBackAnOpenGroup) {
    Document document;
    const NodeId layer = firstLayer(document);
    document.insertShape(layer, 0, rectangle("kept"));
    const Drawing before = document.snapshot();
    document.beginGroup();
    const NodeId b = document.insertShape(layer, 0, rectangle("b"));
    document.beginGroup();
    document.setShape(b, rectangle("renamed"));
    document.rollbackGroup();
    // The inner rollback undid the renaming, but the shape itself belongs to the outer group and
    // is still there.
    EXPECT_EQ(document.shape(b).name, "b");
    document.rollbackGroup();
    EXPECT_EQ(document.snapshot(), before);
    // Rolling back also ends the group, so no endGroup() may follow it.
    EXPECT_EQ(document.groupDepth(), 0);
    EXPECT_TRUE(document.undo());  // the first insertion, a step of its own
    EXPECT_TRUE(document.children(layer).empty());
}

// Covers an unknown id, a shape put straight on a page, a group moved into its own member, a page
// without width, the master removed and a shape removed twice.
TEST(Document, RefusesBadEditsAndChangesNothing) {
    Document document;
    const NodeId layer = firstLayer(document);
    const NodeId group = document.insertShape(layer, 0, makeGroup({rectangle("m")}));
    const NodeId member = document.children(group).at(0);
    const Drawing before = document.snapshot();
    const auto steps = document.revision();
    EXPECT_THROW(document.setShape(12345, rectangle("x")), HostError);
    EXPECT_THROW(document.insertShape(document.pages()[0], 0, rectangle("x")), HostError);
    EXPECT_THROW(document.move(group, member, 0), HostError);
    EXPECT_THROW(document.setPageInfo(document.pages()[0], {.size = Size{0, 10}}), HostError);
    EXPECT_THROW(document.remove(document.master()), HostError);
    document.remove(member);
    EXPECT_THROW(document.remove(member), HostError);
    document.undo();
    EXPECT_EQ(document.snapshot(), before);
    // The content is as before but the revision is not: the removal and its undo each count as a
    // change. Equal documents can thus have different revisions.
    EXPECT_GT(document.revision(), steps);
}

// enclose() puts a shape into a frame and sets the frame where the shape stood, so the stacking
// among the other shapes stays the same.
TEST(Document, AFrameTakesTheEnclosedShapesPlace) {
    Document document;
    const NodeId layer = firstLayer(document);
    std::vector<NodeId> shapes;
    for (int i = 0; i < 5; ++i) shapes.push_back(document.insertShape(layer, 99, rectangle("r")));
    const Drawing before = document.snapshot();
    const NodeId frame = document.insertShape(layer, 99, rectangle("frame"));
    // Before: five shapes at 0 to 4 and the frame at 5. After: the frame stands at 2 with
    // shapes[2] inside it, and the layer holds five children again.
    document.enclose(shapes[2], frame);
    EXPECT_EQ(document.children(layer),
              (std::vector<NodeId>{shapes[0], shapes[1], frame, shapes[3], shapes[4]}));
    EXPECT_EQ(document.children(frame), std::vector<NodeId>{shapes[2]});
    EXPECT_EQ(document.indexOf(frame), 2u);
    EXPECT_TRUE(document.alive(shapes[2]));
    EXPECT_THROW(document.enclose(frame, shapes[2]), HostError);  // a frame into what it holds
    EXPECT_THROW(document.enclose(frame, frame), HostError);
    // Two undos suffice, one for the enclosing and one for the frame's insertion, although
    // enclosing moves two nodes. The two refused calls left no step.
    document.undo();
    document.undo();
    EXPECT_EQ(document.snapshot(), before);
}

// Whoever shows only the list of pages can compare this number and ignore edits of shapes and
// layers.
TEST(Document, ThePagesRevisionMovesWithThePagesOnly) {
    Document document;
    const NodeId layer = firstLayer(document);
    const NodeId page = document.pages()[0];
    struct Case {
        const char* what;
        std::function<void()> edit;
        bool movesPages;
    };
    // The cases share one document and must run in this order: the move to index 1 needs the page
    // added before it, and the undo takes back that move.
    const std::vector<Case> cases = {
        {"a shape added", [&] { document.insertShape(layer, 0, rectangle("r")); }, false},
        {"a layer added", [&] { document.insertLayer(page, 0, {.name = "L"}); }, false},
        {"a page renamed", [&] { document.setPageInfo(page, {.name = "第1版"}); }, true},
        {"a page added", [&] { document.insertPage(1); }, true},
        {"a page moved", [&] { document.move(page, document.root(), 1); }, true},
        {"the move undone", [&] { document.undo(); }, true},
    };
    for (const Case& c : cases) {
        const auto before = document.pagesRevision();
        c.edit();
        EXPECT_EQ(document.pagesRevision() != before, c.movesPages) << c.what;
    }
}

// Any sequence of edits, undone, gives back the same document, and redone the same result.
TEST(Document, RandomEditsUndoAndRedoExactly) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // A fixed seed repeats the same edits with the same standard library, so the seed in a
        // failure message is enough to run that case again.
        std::mt19937 random(seed);
        // Gives 0 to count - 1. The count must not be 0, as count - 1 would wrap round to the
        // largest size_t; hence the switch below always inserts when no shape is alive.
        const auto pick = [&](size_t count) {
            return std::uniform_int_distribution<size_t>(0, count - 1)(random);
        };
        Document document;
        // Ids are only added, so some belong to shapes since removed. Both helpers below ask
        // alive() before they use one.
        std::vector<NodeId> shapes;
        const auto containers = [&] {
            std::vector<NodeId> all;
            for (NodeId page : document.pages())
                for (NodeId layer : document.children(page))
                    if (document.layerInfo(layer).role == LayerRole::Ordinary) all.push_back(layer);
            for (NodeId shape : shapes)
                if (document.alive(shape) && document.shape(shape).type == ShapeType::Group)
                    all.push_back(shape);
            return all;
        };
        const auto aliveShapes = [&] {
            std::vector<NodeId> all;
            for (NodeId shape : shapes)
                if (document.alive(shape)) all.push_back(shape);
            return all;
        };
        // Starts with the untouched document, so that there is one state more than there are undo
        // steps.
        std::vector<Drawing> states{document.snapshot()};
        for (int step = 0; step < 60; ++step) {
            // About a third of the steps bundle three edits into one group, which has to come back
            // as a single undo.
            const bool grouped = pick(3) == 0;
            const auto revision = document.revision();
            if (grouped) document.beginGroup("组");
            for (int edit = 0, edits = grouped ? 3 : 1; edit < edits; ++edit) {
                const auto live = aliveShapes();
                const auto parents = containers();
                // Insertion has two of the eight numbers and each other kind of edit one, so the
                // document tends to fill up.
                switch (live.empty() ? 0 : pick(8)) {
                case 0:
                case 1: {
                    const NodeId parent = parents[pick(parents.size())];
                    Shape shape = pick(4) == 0 ? makeGroup({rectangle("m1"), rectangle("m2", 3)})
                                               : rectangle("r" + std::to_string(step), double(pick(50)));
                    shapes.push_back(document.insertShape(parent, pick(5), shape));
                    // The members of a new group are recorded as well, so later edits can change,
                    // move or remove them on their own.
                    if (shape.type == ShapeType::Group)
                        for (NodeId member : document.children(shapes.back())) shapes.push_back(member);
                    break;
                }
                case 2: {
                    const NodeId shape = live[pick(live.size())];
                    // A copy: the document changes only through setShape(), which has to work out
                    // what differs.
                    Shape changed = document.shape(shape);
                    if (pick(2) == 0) {
                        changed.transform = changed.transform.then(Matrix::translation({1, 2}));
                        changed.name += "'";
                    } else {  // flags, maybe the fill, the outline or the transform too
                        // The lock is always switched, so this branch makes a change even if the
                        // rest of the draws alter nothing.
                        changed.locked = !changed.locked;
                        changed.overprintsOutline = pick(2) == 0;
                        if (pick(2) == 0)
                            changed.fill = Fill::uniform(Colour::cmyk(0, 0, 0, double(pick(100))));
                        if (pick(3) == 0) changed.outline.edit().width = double(pick(5));
                        if (pick(2) == 0)
                            changed.transform = changed.transform.then(Matrix::translation({3, 0}));
                    }
                    document.setShape(shape, changed);
                    break;
                }
                case 3:
                    if (pick(2) == 0)
                        document.remove(live[pick(live.size())]);
                    else  // some at once, maybe a group with its member, maybe one twice
                        document.removeAll(
                            {live[pick(live.size())], live[pick(live.size())], live[pick(live.size())]});
                    break;
                case 4: {
                    const NodeId shape = live[pick(live.size())];
                    const NodeId parent = parents[pick(parents.size())];
                    // A random target may lie inside the shape itself. Such a move is refused
                    // without changing anything, so the run can simply go on.
                    try {
                        document.move(shape, parent, pick(4));
                    } catch (const HostError&) {  // into itself
                    }
                    break;
                }
                case 5: {
                    const NodeId copy =
                        document.insertCopy(parents[pick(parents.size())], 0, live[pick(live.size())]);
                    // Only the copy's own id is recorded; what lies within it is changed only
                    // along with it.
                    shapes.push_back(copy);
                    break;
                }
                case 7: {
                    // Into a frame just made, or into any other shape, which may stand anywhere.
                    const NodeId shape = live[pick(live.size())];
                    // Making a frame and filling it count as one step, even outside a grouped
                    // step; within one, this group is nested.
                    document.beginGroup();
                    NodeId frame = live[pick(live.size())];
                    if (pick(2) == 0) {
                        frame = document.insertShape(parents[pick(parents.size())], 99, rectangle("frame"));
                        shapes.push_back(frame);
                    }
                    try {
                        document.enclose(shape, frame);
                    } catch (const HostError&) {  // into itself or its own member
                    }
                    // Reached after a refusal too, so the group cannot stay open and swallow the
                    // following steps.
                    document.endGroup();
                    break;
                }
                case 6: {
                    if (pick(2) == 0) {
                        document.insertPage(pick(3), {.size = Size{double(100 + pick(50)), 100}});
                    } else if (document.pages().size() > 1) {
                        // Only with more than one page, so a page with a layer to insert into
                        // remains.
                        document.remove(document.pages()[pick(document.pages().size())]);
                    } else {
                        document.setPageInfo(document.pages()[0], {.name = "p", .size = Size{50, 60}});
                    }
                    break;
                }
                }
            }
            if (grouped) document.endGroup();
            // Each step that changed anything is one undo step; an empty group leaves none.
            if (document.revision() != revision) states.push_back(document.snapshot());
        }
        const Drawing last = document.snapshot();
        // The last state is the present one and is skipped. With states S0, S1 and S2, two undos
        // must give S1 and then S0.
        for (auto state = states.rbegin() + 1; state != states.rend(); ++state) {
            ASSERT_TRUE(document.undo()) << "seed " << seed;
            ASSERT_EQ(document.snapshot(), *state) << "seed " << seed;
        }
        // The history ends exactly at the first state; a further step would mean that some edit
        // left one without a change of revision.
        EXPECT_FALSE(document.undo());
        // Redoes until nothing is left. Only the final result is compared, not the states on the
        // way.
        while (document.redo()) {
        }
        EXPECT_EQ(document.snapshot(), last) << "seed " << seed;
    }
}

}  // namespace
}  // namespace ovelin::drawing
