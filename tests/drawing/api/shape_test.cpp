/*
 * Covers shapes through the host interface: coordinates and units, transforms, alignment,
 * stacking, grouping, searching, selection, copying and what happens when a call fails. Handles
 * stand for shapes by identity, so they go on working through grouping, undo and redo, and throw
 * while their shape is gone. Layers and groups list their shapes from the front, counting from 1.
 * The last tests hold a call that makes many copies against the same copies made one at a time, by
 * building the same document twice and comparing whole drawings.
 */
#include "fixture.h"

namespace ovelin {
namespace {

using HostApi = HostFixture;

TEST_F(HostApi, ANewDocumentHasItsLayersAndPage) {
    EXPECT_EQ(document.Pages().Count(), 1);
    // One ordinary layer and the guides layer, which is the special one at place 2.
    EXPECT_EQ(document.ActivePage().Layers().Count(), 2);
    EXPECT_EQ(layer.Name(), "图层 1");
    EXPECT_TRUE(document.ActivePage().Layers().Item(2).IsSpecial());
    EXPECT_EQ(app.VersionMajor(), 17);
    EXPECT_EQ(document.ReferencePoint(), ReferencePoint::TopLeft);
    EXPECT_EQ(app.Documents().Count(), 1);
    EXPECT_EQ(app.ActiveDocument(), document);
}

TEST_F(HostApi, PositionsCountFromThePageCornerInTheDocumentUnit) {
    HostShape rect = layer.CreateRectangle(10, 20, 60, 50);
    expectBox(rect.GetBoundingBox(), 10, 20, 50, 30);
    EXPECT_DOUBLE_EQ(rect.PositionX(), 10);  // top-left
    EXPECT_DOUBLE_EQ(rect.PositionY(), 50);
    document.SetReferencePoint(ReferencePoint::Centre);
    // The reference point is now the centre, so a 50 by 30 rectangle put at (105, 148.5) starts at
    // 105 - 25 = 80 and 148.5 - 15 = 133.5.
    rect.SetPosition(105, 148.5);
    expectBox(rect.GetBoundingBox(), 80, 133.5, 50, 30);
    // Changing the unit moves nothing; the same box is just read in centimetres, 80 mm as 8.
    document.SetUnit(Unit::Centimetre);
    expectBox(rect.GetBoundingBox(), 8, 13.35, 5, 3);
    document.SetUnit(Unit::Millimetre);
    // Coordinates count from the origin, so moving it 10 to the right turns 80 into 70.
    document.SetOriginX(10);
    EXPECT_DOUBLE_EQ(rect.GetBoundingBox().x, 70);
}

TEST_F(HostApi, TheDrawingOriginCountsFromTheActivePageCentre) {
    HostShape rect = layer.CreateRectangle(10, 20, 60, 50);
    // The origin stands on the page corner, which lies half of 210 and half of 297 before the
    // centre.
    EXPECT_DOUBLE_EQ(document.DrawingOriginX(), -105);
    EXPECT_DOUBLE_EQ(document.DrawingOriginY(), -148.5);
    // Setting it to minus half the page leaves the origin on the corner.
    document.SetDrawingOriginX(-105);
    document.SetDrawingOriginY(-148.5);
    EXPECT_DOUBLE_EQ(document.OriginX(), 0);
    expectBox(rect.GetBoundingBox(), 10, 20, 50, 30);
    // Any other value shifts every coordinate by the difference, in the document's unit.
    document.SetDrawingOriginX(0);
    document.SetDrawingOriginY(0);
    // With the origin on the centre, 10 - 105 = -95 and 20 - 148.5 = -128.5; the rectangle itself
    // has not moved.
    expectBox(rect.GetBoundingBox(), -95, -128.5, 50, 30);
    document.SetUnit(Unit::Centimetre);
    EXPECT_DOUBLE_EQ(document.DrawingOriginX(), 0);
    // In centimetres now: -10.5 is the -105 mm that puts the origin back on the corner.
    document.SetDrawingOriginX(-10.5);
    document.SetDrawingOriginY(-14.85);
    document.SetUnit(Unit::Millimetre);
    EXPECT_DOUBLE_EQ(document.OriginX(), 0);
    // A page of another size counts from its own centre.
    document.AddPages(1);
    HostPage second = document.Pages().Item(2);
    second.SetSize(100, 50);
    // The drawing origin is measured on the active page, so the second page has to be active
    // before its half sizes, 50 and 25, count.
    second.Activate();
    EXPECT_DOUBLE_EQ(document.DrawingOriginX(), -50);
    EXPECT_DOUBLE_EQ(document.DrawingOriginY(), -25);
    document.SetDrawingOriginX(-40);
    // The centre is 50 from the corner, and 40 before the centre is 10 from the corner.
    EXPECT_DOUBLE_EQ(document.OriginX(), 10);
}

TEST_F(HostApi, ShapesKeepTheirPlaceAgainstThePageCentre) {
    HostShape rect = layer.CreateRectangle(0, 0, 10, 10);
    document.ActivePage().SetSize(100, 100);
    // The rectangle began 105 left of the centre and 148.5 below it. On the new page the centre is
    // at (50, 50), which gives 50 - 105 = -55 and 50 - 148.5 = -98.5.
    expectBox(rect.GetBoundingBox(), -55, -98.5, 10, 10);
}

TEST_F(HostApi, TransformsAndTheAngleTheyGive) {
    HostShape rect = layer.CreateRectangle(0, 0, 40, 20);
    // Turns about the rectangle's centre, (20, 10), so the 40 by 20 box becomes 20 by 40 and
    // starts at (10, -10).
    rect.Rotate(90);
    EXPECT_DOUBLE_EQ(rect.RotationAngle(), 90);
    expectBox(rect.GetBoundingBox(), 10, -10, 20, 40);
    rect.Rotate(-90);
    // The angle is that of the shape's own horizontal direction: this flip turns it round to 180
    // degrees, and the vertical one below leaves it there.
    rect.Flip(Flip::Horizontal);
    EXPECT_DOUBLE_EQ(rect.RotationAngle(), 180);
    rect.Flip(Flip::Vertical);
    EXPECT_DOUBLE_EQ(rect.RotationAngle(), 180);
    expectBox(rect.GetBoundingBox(), 0, 0, 40, 20);
    // Holds the bottom left corner at (0, 0) while the size changes.
    document.SetReferencePoint(ReferencePoint::BottomLeft);
    rect.SetSize(80, 10);
    expectBox(rect.GetBoundingBox(), 0, 0, 80, 10);
    rect.Move(5, -5);
    expectBox(rect.GetBoundingBox(), 5, -5, 80, 10);
    HostShape level = layer.CreateLineSegment(0, 0, 10, 0);
    level.SetSize(20, 0);  // a side without extent keeps its 0
    expectBox(level.GetBoundingBox(), 0, 0, 20, 0);
}

TEST_F(HostApi, AlignmentFlagsAdd) {
    HostShape target = layer.CreateRectangle(100, 100, 140, 120);
    struct Case {
        Align align;
        double x, y;
    };
    // The target spans 100 to 140 and 100 to 120. A 10 wide shape on its right edge starts at 140
    // - 10 = 130, and centred at 120 - 5 = 115. An axis that no flag names keeps its 0.
    for (const Case& c : {Case{Align::Left, 100, 0}, Case{Align::Right, 130, 0}, Case{Align::Top, 0, 110},
                          Case{Align::Bottom, 0, 100}, Case{Align::Centre, 115, 105},
                          Case{Align::Left | Align::Top, 100, 110}}) {
        // A new shape for each case, since an axis left alone would otherwise keep the place the
        // last case gave it.
        HostShape moving = layer.CreateRectangle(0, 0, 10, 10);
        moving.AlignToShape(c.align, target);
        EXPECT_DOUBLE_EQ(moving.GetBoundingBox().x, c.x) << static_cast<int>(c.align);
        EXPECT_DOUBLE_EQ(moving.GetBoundingBox().y, c.y) << static_cast<int>(c.align);
        moving.Delete();
    }
}

TEST_F(HostApi, HandlesSurviveGroupingAndUndo) {
    HostShape a = layer.CreateRectangle(0, 0, 10, 10);
    HostShape b = layer.CreateRectangle(20, 0, 30, 10);
    HostShapeRange both;
    both.Add(a);
    both.Add(b);
    // Grouping and moving become one step under this name, so the single undo below takes back
    // both.
    document.BeginCommandGroup("群组");
    HostShape group = both.Group();
    group.Move(5, 0);
    document.EndCommandGroup();
    EXPECT_EQ(group.Shapes().Count(), 2);
    EXPECT_EQ(a.ParentGroup(), group);
    expectBox(a.GetBoundingBox(), 5, 0, 10, 10);
    expectBox(group.GetBoundingBox(), 5, 0, 30, 10);
    EXPECT_EQ(document.UndoName(), "群组");
    document.Undo();
    EXPECT_FALSE(group.Exists());
    // The handle outlives its group: it throws while the group is undone and works again after the
    // redo, without being fetched anew.
    EXPECT_THROW(group.Width(), HostError);
    expectBox(a.GetBoundingBox(), 0, 0, 10, 10);
    EXPECT_TRUE(a.ParentGroup().IsNull());
    document.Redo();
    EXPECT_TRUE(group.Exists());
    expectBox(b.GetBoundingBox(), 25, 0, 10, 10);
}

TEST_F(HostApi, AFailingCallChangesNothing) {
    HostShape rect = layer.CreateRectangle(0, 0, 10, 10);
    // Counts the undo steps by undoing to the start, then redoes as many so that the document ends
    // as it was.
    const auto steps = [&] {
        int count = 0;
        while (document.CanUndo()) {
            document.Undo();
            ++count;
        }
        for (int i = 0; i < count; ++i) document.Redo();
        return count;
    };
    const int before = steps();
    EXPECT_THROW(rect.SetSize(-1, 5), HostError);
    // A side that has extent cannot be brought to 0; only one that already has none may keep it.
    EXPECT_THROW(rect.SetSize(0, 5), HostError);
    EXPECT_THROW(document.Pages().Item(2), HostError);
    EXPECT_THROW(document.ActivePage().Delete(), HostError);
    // The last argument is the number of corners, and two make no polygon.
    EXPECT_THROW(layer.CreatePolygon(0, 0, 1, 1, 2), HostError);
    EXPECT_THROW(document.ActivePage().FindShapes("", ShapeType::Any, true, "@fill.color ="), HostError);
    HostShape dead = layer.CreateRectangle(0, 0, 1, 1);
    dead.Delete();
    EXPECT_THROW(dead.Move(1, 1), HostError);
    // A null handle throws the same error as a handle whose shape was deleted.
    EXPECT_THROW(HostShape{}.Name(), HostError);
    EXPECT_THROW(rect.AlignToPoint(Align::Left, std::nan(""), 0), HostError);
    EXPECT_THROW(layer.CreateArtisticText(std::nan(""), 0, "x"), HostError);
    // Sizes and moves that carry a shape past what a page can hold, where its bounds would be no number
    EXPECT_THROW(rect.SetSize(1e308, 5), HostError);
    EXPECT_THROW(rect.Move(0, 1e308), HostError);
    EXPECT_THROW(rect.RotateAbout(30, 1e300, 0), HostError);
    // None of the refused calls may add to the count.
    EXPECT_EQ(steps(), before + 2);  // the rectangle made and deleted
    expectBox(rect.GetBoundingBox(), 0, 0, 10, 10);
}

TEST_F(HostApi, OrderAndDuplicates) {
    HostShape back = layer.CreateRectangle(0, 0, 10, 10);
    HostShape front = layer.CreateRectangle(0, 0, 10, 10);
    EXPECT_EQ(layer.Shapes().Item(1), front);  // front first
    HostShape copy = back.Duplicate(1, 0);
    EXPECT_EQ(layer.Shapes().Item(2), copy);  // directly in front of its source
    // Puts it directly in front of the other shape, which is the front of the layer here, so it
    // becomes item 1.
    back.OrderNextTo(front);
    EXPECT_EQ(layer.Shapes().Item(1), back);
    EXPECT_EQ(back.ZOrder(), 1);
}

TEST_F(HostApi, AFewOfALongLayerGroupInTheirStackingAfterTheLayerShifted) {
    std::vector<HostShape> shapes;
    for (int i = 0; i < 60; ++i) shapes.push_back(layer.CreateRectangle(i, 0, i + 1, 1));
    // One by one, so that the places the others last stood at are twenty off.
    for (int i = 0; i < 20; ++i) shapes[size_t(i)].Delete();
    HostShapeRange few;
    // Added out of order on purpose; the group must list its members by their stacking, not by the
    // order of the range.
    few.Add(shapes[50]);
    few.Add(shapes[25]);
    few.Add(shapes[40]);
    HostShape group = few.Group();
    EXPECT_EQ(group.Shapes().All().Items(), (std::vector<HostShape>{shapes[50], shapes[40], shapes[25]}));
    // Shapes 59 down to 51 stand in front of shape 50, which puts it, and so the group, at place
    // 10.
    EXPECT_EQ(group.ZOrder(), 10);  // where the front-most of them stood
}

TEST_F(HostApi, FindShapesMatchesWholeNamesAndEntersGroupsNotClips) {
    HostShape inGroup = layer.CreateRectangle(0, 0, 10, 10);
    inGroup.SetName("目标");
    HostShape other = layer.CreateRectangle(0, 0, 10, 10);
    // Starts with the name searched for but is longer, so it must not match.
    other.SetName("目标 2");
    HostShapeRange pair;
    pair.Add(inGroup);
    pair.Add(other);
    pair.Group();
    HostShape frame = layer.CreateRectangle(0, 0, 50, 50);
    HostShape clipped = layer.CreateRectangle(1, 1, 5, 5);
    // The same name inside a clip: the search enters the group, where it finds inGroup, but not
    // the frame's contents.
    clipped.SetName("目标");
    clipped.AddToPowerClip(frame);
    const HostShapeRange found = document.ActivePage().FindShapes("目标");
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found.Item(1), inGroup);
    EXPECT_FALSE(frame.PowerClip().IsNull());
    EXPECT_EQ(frame.PowerClip().Shapes().Count(), 1);
    expectBox(frame.GetBoundingBox(), 0, 0, 50, 50);
}

TEST_F(HostApi, DeepFindShapesFindsForEachQueryRoundByRoundThroughClips) {
    const auto magenta = [&](double x, double y) {
        HostShape shape = layer.CreateRectangle(x, y, x + 4, y + 4);
        shape.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 100, 0, 0));
        return shape;
    };
    // Made first, so it lies furthest back, and grouped, so that only a search entering groups
    // finds it.
    HostShape behind = magenta(100, 0);
    HostShapeRange pair;
    pair.Add(behind);
    pair.Add(layer.CreateRectangle(120, 0, 130, 10));
    pair.Group();
    HostShape outer = layer.CreateRectangle(0, 0, 50, 50);
    HostShape inner = layer.CreateRectangle(10, 10, 40, 40);
    HostShape deepest = magenta(11, 11);
    // Two clips deep: deepest goes into inner, and inner with it into outer.
    deepest.AddToPowerClip(inner);
    inner.AddToPowerClip(outer);
    HostShape inOuter = magenta(1, 1);
    inOuter.AddToPowerClip(outer);
    // Each query gets its own range, at the query's place in the list.
    const std::vector<HostShapeRange> found = document.ActivePage().DeepFindShapes(
        {"@fill.color.cmyk.m = 100", "@left >= 10.5 and @left <= 11.5", "!@com.powerclip.IsNull"});
    ASSERT_EQ(found.size(), 3u);
    // What a search through the groups finds comes first, though it lies behind the clip.
    EXPECT_EQ(found[0].Items(), (std::vector<HostShape>{behind, inOuter, deepest}));
    EXPECT_EQ(found[1].Items(), std::vector<HostShape>{deepest});  // placed within both clips
    // Only shapes that hold something in a clip match: outer on the page, then inner within it.
    EXPECT_EQ(found[2].Items(), (std::vector<HostShape>{outer, inner}));
    // One unfinished query fails the whole call, though the other is well formed.
    EXPECT_THROW(document.ActivePage().DeepFindShapes({"@left >= 1", "@left >="}), HostError);
}

TEST_F(HostApi, SelectionIsOrderedAndPageChangesClearIt) {
    HostShape a = layer.CreateRectangle(0, 0, 10, 10);
    HostShape b = layer.CreateRectangle(0, 0, 10, 10);
    EXPECT_EQ(document.SelectionRange().Count(), 0);  // creating leaves it alone
    document.SelectShapes({b, a});
    EXPECT_EQ(document.SelectionRange().Item(1), b);
    // The active shape is the one selected last.
    EXPECT_EQ(document.ActiveShape(), a);
    // Selecting a single shape replaces the selection instead of adding to it.
    a.Select();
    EXPECT_EQ(document.SelectionRange().Count(), 1);
    // The inserted page becomes the active one, and that change is what clears the selection.
    HostPage second = document.InsertPages(1, false, 1);
    EXPECT_EQ(document.ActivePage(), second);
    EXPECT_EQ(document.SelectionRange().Count(), 0);
    EXPECT_EQ(second.Index(), 2);
}

TEST_F(HostApi, GuidesLandOnTheMasterPage) {
    // Asked of an ordinary layer, yet the guide goes to a master layer and does not count among
    // the page's shapes.
    HostShape guide = layer.CreateGuide(50, 0, 90);
    EXPECT_EQ(guide.Type(), ShapeType::Guideline);
    EXPECT_TRUE(guide.Layer().Master());
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 0);
}

TEST_F(HostApi, PasteWorksAcrossDocuments) {
    HostShape rect = layer.CreateRectangle(10, 10, 20, 30);
    rect.SetName("原件");
    rect.Copy();
    HostDocument other = app.CreateDocument(210, 297);
    const HostShapeRange pasted = other.ActiveLayer().Paste();
    ASSERT_EQ(pasted.Count(), 1);
    EXPECT_EQ(pasted.Item(1).Name(), "原件");
    // Both pages are the same size, so the pasted shape has the coordinates of its source.
    expectBox(pasted.Item(1).GetBoundingBox(), 10, 10, 10, 20);
    EXPECT_EQ(other.SelectionRange().Count(), 1);
}

TEST_F(HostApi, HitTestsOnlyRead) {
    HostShape filled = layer.CreateRectangle(0, 0, 10, 10);
    filled.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));
    HostShape hollow = layer.CreateRectangle(20, 0, 30, 10);
    HostPage page = document.ActivePage();
    EXPECT_EQ(page.ShapeAtPoint(5, 5), filled);
    // Without a fill the inside of a shape is not hit; its outline is, below, with a tolerance of
    // 0.5.
    EXPECT_TRUE(page.ShapeAtPoint(25, 5).IsNull());
    EXPECT_EQ(page.ShapeAtPoint(20, 5, false, 0.5), hollow);
    EXPECT_EQ(page.ShapesInRectangle(-1, -1, 12, 12).Count(), 1);
    // The last argument also takes shapes the rectangle only touches. Spanning 5 to 20 across and
    // 1 to 5 up, it cuts into the first and reaches the left edge of the second.
    EXPECT_EQ(page.ShapesInRectangle(5, 5, 20, 1, true).Count(), 2);
    EXPECT_FALSE(document.CanRedo());
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(HostApi, RangesKeepDeletedMembersInTheirPlace) {
    HostShapeRange empty;
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.Shapes().Count(), 0);
    // Asked of an empty range, these give a null handle or do nothing; they do not throw.
    EXPECT_TRUE(empty.FirstShape().IsNull());
    EXPECT_TRUE(empty.Group().IsNull());
    empty.Move(5, 5);  // nothing to move
    HostShape a = layer.CreateRectangle(0, 0, 10, 10);
    HostShape b = layer.CreateRectangle(20, 0, 30, 10);
    HostShapeRange range;
    range.Add(a);
    range.Add(b);
    // A shape already in the range is not added again, so the count stays at 2.
    range.Add(a);
    ASSERT_EQ(range.Count(), 2);
    HostShapeRange copy = range;  // a snapshot of its own
    copy.RemoveAll();
    EXPECT_EQ(range.Count(), 2);
    a.Delete();
    EXPECT_EQ(range.Count(), 2);
    EXPECT_EQ(range.Item(2), b);
    EXPECT_EQ(range.Shapes().Count(), 2);
    // The deleted member is passed over: b alone moves from 20 to 21, and the box is b's alone.
    range.Move(1, 0);
    expectBox(range.GetBoundingBox(), 21, 0, 10, 10);
    HostDocument other = app.CreateDocument(100, 100);
    // A range holds shapes of one document and refuses one from another.
    EXPECT_THROW(range.Add(other.ActiveLayer().CreateRectangle(0, 0, 1, 1)), HostError);
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(HostApi, ShapesMovedInTheStackKeepTheirOrder) {
    HostShape a = layer.CreateRectangle(0, 0, 1, 1);
    HostShape b = layer.CreateRectangle(0, 0, 1, 1);
    HostShape c = layer.CreateRectangle(0, 0, 1, 1);
    HostShape d = layer.CreateRectangle(0, 0, 1, 1);
    // Spells the stacking as letters from the front, so that a whole order compares in one go.
    const auto order = [&] {
        std::string names;
        for (int i = 1; i <= layer.Shapes().Count(); ++i) {
            const HostShape s = layer.Shapes().Item(i);
            names += s == a ? "a" : s == b ? "b" : s == c ? "c" : "d";
        }
        return names;  // front first
    };
    ASSERT_EQ(order(), "dcba");
    document.SelectShapes({a, b});
    // Moved together, the two keep their order among themselves: b was in front of a and still is.
    document.SelectionShape().OrderToFront();
    EXPECT_EQ(order(), "badc");
    document.SelectionShape().OrderToBack();
    EXPECT_EQ(order(), "dcba");
    // Directly in front of d, which is the front-most shape, so the result is the same as bringing
    // them to the front.
    document.SelectionShape().OrderNextTo(d);
    EXPECT_EQ(order(), "badc");
    document.SelectionShape().OrderBehind(c);
    EXPECT_EQ(order(), "dcba");
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(HostApi, QueriesSeeTheShapesWhereTheyLie) {
    HostShape white = layer.CreateRectangle(0, 0, 10, 10);
    white.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 0));
    white.Outline().SetWidth(0.1);
    HostShape black = layer.CreateRectangle(100, 0, 110, 10);
    black.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));
    HostShape frame = layer.CreateRectangle(50, 50, 60, 60);
    // Gives the frame contents, which makes it the one shape with a clip for the query below.
    layer.CreateRectangle(51, 51, 52, 52).AddToPowerClip(frame);
    HostPage page = document.ActivePage();
    const auto count = [&](const std::string& query) {
        return page.FindShapes("", ShapeType::Any, true, query).Count();
    };
    EXPECT_EQ(count("@fill.color.isWhite"), 1);
    // The length carries its unit in the braces, unlike the bare numbers in the next query.
    EXPECT_EQ(count("@outline.width < {0.15 mm}"), 1);
    EXPECT_EQ(count("@left >= 99 and @left <= 101"), 1);  // from the page's corner, in millimetres
    EXPECT_EQ(count("!@com.powerclip.IsNull"), 1);
    document.SetUnit(Unit::Centimetre);
    // Bare numbers follow the document's unit: the black rectangle's left edge at 100 mm is now 10
    // cm.
    EXPECT_EQ(count("@left >= 9.9 and @left <= 10.1"), 1);
    EXPECT_THROW(count("@fill.color.isWhite and ("), HostError);
}

TEST_F(HostApi, AGroupStandsAtItsFrontMemberAndUndoPutsEveryMemberBack) {
    std::vector<HostShape> shapes;
    for (const char* name : {"a", "b", "c", "d"}) {
        shapes.push_back(layer.CreateRectangle2(10, 10, 5, 5));
        shapes.back().SetName(name);
    }
    // Writes a group as its first two members in brackets, so it is meant for groups of two.
    const auto order = [&] {  // front first
        std::string names;
        for (int i = 1; i <= layer.Shapes().Count(); ++i) {
            const HostShape shape = layer.Shapes().Item(i);
            names += shape.Type() == ShapeType::Group
                         ? "(" + shape.Shapes().Item(1).Name() + shape.Shapes().Item(2).Name() + ")"
                         : shape.Name();
        }
        return names;
    };
    HostShapeRange members;
    members.Add(shapes[2]);
    members.Add(shapes[0]);
    members.Group();
    // The group takes the place of c, its front-most member, and a leaves the back to join it; b
    // does not move.
    EXPECT_EQ(order(), "d(ca)b");
    document.Undo();
    EXPECT_EQ(order(), "dcba");
    document.Redo();
    EXPECT_EQ(order(), "d(ca)b");
}

// Copies made on another page's layer in one call lie as duplicates moved there would: on top of the
// layer in their stacking order, each where its source lies against its page, and go with one undo.
TEST(HostCopyToLayer, LeavesWhatDuplicatingAndMovingLeave) {
    // Builds the same document each time it is called, so that the two ways of copying start from
    // equal drawings.
    const auto made = [](HostApplication& app) {
        HostDocument document = app.CreateDocument(210, 297, 2);
        HostLayer layer = document.Pages().Item(1).ActiveLayer();
        HostShape back = layer.CreateRectangle(10, 10, 40, 30);
        HostShape middle = layer.CreateEllipse(50, 50, 80, 90);
        middle.Rotate(30);
        layer.CreateRectangle(0, 0, 5, 5);  // not copied
        HostShapeRange group;
        group.Add(layer.CreateRectangle(100, 100, 110, 120));
        group.Add(layer.CreateEllipse(120, 100, 130, 110));
        HostShape front = group.Group();
        HostShapeRange chosen;  // not in their stacking order
        // The order is front, back, middle, so a copy that followed the range instead of the
        // stacking would show in the snapshots.
        for (const HostShape& shape : {front, back, middle}) chosen.Add(shape);
        return std::pair{document, chosen};
    };
    drawing::api::ApplicationState::instance()->reset();
    HostApplication app;
    auto [copied, chosen] = made(app);
    const drawing::Drawing before = drawing::api::Access::documentOf(copied)->model.snapshot();
    copied.BeginCommandGroup("复制");
    const HostShapeRange copies = chosen.CopyToLayer(copied.Pages().Item(2).ActiveLayer());
    copied.EndCommandGroup();
    // The second document takes the long way: duplicates on their own page first, then a move to
    // the other page's layer.
    auto [moved, twins] = made(app);
    HostShapeRange duplicates = twins.Duplicate();
    duplicates.MoveToLayer(moved.Pages().Item(2).ActiveLayer());

    EXPECT_EQ(drawing::api::Access::documentOf(copied)->model.snapshot(),
              drawing::api::Access::documentOf(moved)->model.snapshot());
    ASSERT_EQ(copies.Count(), 3);
    // The copies come back in the order of the chosen shapes, though they are stacked by the
    // stacking of their sources.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(copies.Item(i).Type(), chosen.Item(i).Type()) << i;
        EXPECT_EQ(copies.Item(i).Page().Index(), 2) << i;
    }
    copied.Undo();
    EXPECT_EQ(drawing::api::Access::documentOf(copied)->model.snapshot(), before);
}

// Many copies of a shape made in one call lie as that many duplicates made one after another would, with
// the same ids, and go with one undo.
TEST(HostDuplicateTimes, LeavesWhatDuplicatingOneAfterAnotherLeaves) {
    const auto made = [](HostApplication& app) {
        HostDocument document = app.CreateDocument(210, 297);
        HostLayer layer = document.ActiveLayer();
        layer.CreateRectangle(10, 10, 40, 30);
        HostShapeRange members;
        members.Add(layer.CreateRectangle(100, 100, 110, 120));
        members.Add(layer.CreateEllipse(120, 100, 130, 110));
        HostShape group = members.Group();
        layer.CreateEllipse(50, 50, 80, 90);  // in front of the group, and stays there
        return std::pair{document, group};
    };
    drawing::api::ApplicationState::instance()->reset();
    HostApplication app;
    auto [atOnce, group] = made(app);
    const drawing::Drawing before = drawing::api::Access::documentOf(atOnce)->model.snapshot();
    // No copies gives an empty range. The snapshot was taken before it, so the comparison after
    // the undo would show anything it left.
    EXPECT_EQ(group.DuplicateTimes(0).Count(), 0);
    atOnce.BeginCommandGroup("复制");
    const HostShapeRange copies = group.DuplicateTimes(4);
    atOnce.EndCommandGroup();
    auto [inTurn, twin] = made(app);
    inTurn.BeginCommandGroup("复制");
    // The comparison: four single duplicates, gathered in one command group like the single call
    // above.
    std::vector<HostShape> made4;
    for (int i = 0; i < 4; ++i) made4.push_back(twin.Duplicate());
    inTurn.EndCommandGroup();

    EXPECT_EQ(drawing::api::Access::documentOf(atOnce)->model.snapshot(),
              drawing::api::Access::documentOf(inTurn)->model.snapshot());
    ASSERT_EQ(copies.Count(), 4);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(copies.Item(i).ZOrder(), made4[static_cast<size_t>(i - 1)].ZOrder()) << i;
    atOnce.Undo();
    EXPECT_EQ(drawing::api::Access::documentOf(atOnce)->model.snapshot(), before);
}

// Copies at many offsets made in one call lie as Duplicate with each offset in turn leaves them, in the
// document's unit, with the same ids, and go with one undo: of a group, of a clip whose contents follow
// it and of one whose contents stay, and of a handle of several shapes, which copies them all each time.
// An offset that is no number makes nothing.
TEST(HostDuplicateAt, LeavesWhatDuplicatingAtEachOffsetInTurnLeaves) {
    // In centimetres, as the document's unit is below. No shift at all and shifts to the left and
    // down are among them.
    const std::vector<Point> offsets{{0, 0}, {12.5, 0}, {0, -7}, {25, -7}, {-3, 40}};
    enum Source { Group, FollowingClip, StayingClip, Several };
    for (const Source kind : {Group, FollowingClip, StayingClip, Several}) {
        const auto made = [kind](HostApplication& app) {
            HostDocument document = app.CreateDocument(210, 297);
            document.SetUnit(Unit::Centimetre);
            HostLayer layer = document.ActiveLayer();
            layer.CreateRectangle(1, 1, 4, 3);
            HostShapeRange members;
            members.Add(layer.CreateRectangle(10, 10, 11, 12));
            members.Add(layer.CreateEllipse(12, 10, 13, 11));
            HostShape source;
            if (kind == FollowingClip || kind == StayingClip) {
                // The container is turned by 30 degrees, so the copies have to carry a rotation as
                // well as their contents.
                source = layer.CreateRectangle(9.5, 9.5, 12.5, 11.5);
                source.Rotate(30);
                members.AddToPowerClip(source);
                // Locked contents follow their container when it moves; unlocked ones stay. Both
                // kinds of clip have to copy as single duplicates do.
                source.PowerClip().SetLockContents(kind == FollowingClip);
            } else {
                source = members.Group();
            }
            HostShape other = layer.CreateEllipse(5, 5, 8, 9);  // in front of the source
            document.ClearSelection();
            if (kind == Several) document.SelectShapes({source, other});
            // For several shapes the source is the selection's handle, which stands for the group
            // and the ellipse together.
            return std::pair{document, kind == Several ? document.SelectionShape() : source};
        };
        drawing::api::ApplicationState::instance()->reset();
        HostApplication app;
        auto [atOnce, source] = made(app);
        const drawing::Drawing before = drawing::api::Access::documentOf(atOnce)->model.snapshot();
        EXPECT_EQ(source.DuplicateAt({}).Count(), 0);
        // The first offset is a good one, yet nothing may be made: one bad offset refuses the
        // whole list, as the next comparison shows.
        EXPECT_THROW(source.DuplicateAt({{1, 1}, {std::nan(""), 0}}), HostError);
        EXPECT_EQ(drawing::api::Access::documentOf(atOnce)->model.snapshot(), before);
        atOnce.BeginCommandGroup("复制");
        const HostShapeRange copies = source.DuplicateAt(offsets);
        atOnce.EndCommandGroup();
        auto [inTurn, twin] = made(app);
        inTurn.BeginCommandGroup("复制");
        std::vector<HostShape> each;
        for (const Point offset : offsets) each.push_back(twin.Duplicate(offset.x, offset.y));
        inTurn.EndCommandGroup();

        EXPECT_EQ(drawing::api::Access::documentOf(atOnce)->model.snapshot(),
                  drawing::api::Access::documentOf(inTurn)->model.snapshot())
            << kind;
        // One item for each offset, five in all, even where an offset copies two shapes.
        ASSERT_EQ(copies.Count(), static_cast<int>(offsets.size()));
        for (size_t i = 0; i < each.size(); ++i) {
            // The range counts from 1 and the vector from 0, hence the added 1.
            EXPECT_EQ(copies.Item(static_cast<int>(i) + 1).ZOrder(), each[i].ZOrder()) << kind << i;
            EXPECT_EQ(copies.Item(static_cast<int>(i) + 1).GetBoundingBox(), each[i].GetBoundingBox())
                << kind << i;
        }
        // All the copies were made within one command group, so a single undo removes them.
        atOnce.Undo();
        EXPECT_EQ(drawing::api::Access::documentOf(atOnce)->model.snapshot(), before) << kind;
    }
}

}  // namespace
}  // namespace ovelin
