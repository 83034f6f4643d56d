/*
 * Exercises colours, fills, outlines, transparency, welding and trimming through the shape handles
 * that the shared fixture's layer, app and document provide. Handles act on the document's own
 * state, so many checks write through one handle and read back through another, where a copied
 * value would show up as a failure. Input out of range must throw HostError. One helper writes to
 * the model directly to give a group its own transparency, the state from which the last test
 * ungroups, undoes and edits.
 */
#include "fixture.h"

namespace ovelin {
namespace {

using Styles = HostFixture;

TEST_F(Styles, ColoursTakenFromAnOwnerAreLive) {
    HostShape a = layer.CreateRectangle(0, 0, 10, 10);
    HostShape b = layer.CreateRectangle(20, 0, 30, 10);
    a.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 100, 0, 0));
    b.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 100, 0, 0));
    HostShapeRange both;
    both.Add(a);
    both.Add(b);
    HostShape group = both.Group();
    HostColor colour = group.Fill().UniformColor();
    EXPECT_EQ(colour.ToString(), "CMYK,USER,0,100,0,0,0");
    colour.CMYKAssign(100, 0, 0, 0);  // reaches every member
    EXPECT_DOUBLE_EQ(b.Fill().UniformColor().CMYKCyan(), 100);
    // Even a temporary colour handle writes through to its owner. Now b is registration while a is
    // still cyan, so the group's members disagree.
    b.Fill().UniformColor().SetRegistration();
    EXPECT_EQ(group.Fill().UniformColor().Type(), ColorType::None);  // mixed
    EXPECT_FALSE(
        group.Fill().UniformColor().IsSame(group.Fill().UniformColor()));  // no colour equals nothing
    // Clone cuts the tie to the owner: turning the clone white must leave the cyan of a at 100.
    HostColor free = colour.Clone();
    free.CMYKAssign(0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(a.Fill().UniformColor().CMYKCyan(), 100);
    EXPECT_TRUE(free.IsWhite());
}

TEST_F(Styles, ColourValuesOutOfRangeChangeNothing) {
    HostShape a = layer.CreateRectangle(0, 0, 10, 10);
    a.Fill().ApplyUniformFill(app.CreateCMYKColor(10, 20, 30, 40));
    HostColor colour = a.Fill().UniformColor();
    // One bad component rejects the whole assignment: 101 is too high, and the three valid zeros
    // before it must not be stored either, or the string below would no longer read 10,20,30,40.
    EXPECT_THROW(colour.CMYKAssign(0, 0, 0, 101), HostError);
    EXPECT_THROW(colour.RGBAssign(-1, 0, 0), HostError);
    EXPECT_FALSE(colour.FromString("not a colour"));
    EXPECT_EQ(colour.ToString(), "CMYK,USER,10,20,30,40,0");
    HostColor round = app.CreateColor();
    EXPECT_TRUE(round.FromString(colour.ToString()));
    EXPECT_TRUE(round.IsSame(colour));
}

TEST_F(Styles, SpotsHaveAnInkAndATint) {
    HostShape a = layer.CreateRectangle(0, 0, 10, 10);
    HostColor spot = app.CreateSpotColor("专色 1", {0, 50, 100, 0}, 40);
    a.Outline().SetProperties({.width = 0.5, .color = spot});
    HostColor outline = a.Outline().Color();
    EXPECT_TRUE(outline.IsSpot());
    EXPECT_EQ(outline.Name(), "专色 1");
    EXPECT_DOUBLE_EQ(outline.Tint(), 40);
    EXPECT_DOUBLE_EQ(a.Outline().Width(), 0.5);
    HostSeparationPlates plates = document.PrintSettings().Separations().Plates();
    ASSERT_EQ(plates.Count(), 4) << "the print settings list the process plates alone";
    // Items count from 1, so the last of four plates is Item(4).
    EXPECT_EQ(plates.Item(4).Name(), "Black");
}

TEST_F(Styles, AFountainsStopsAreOneList) {
    HostShape a = layer.CreateRectangle(0, 0, 100, 10);
    a.Fill().ApplyFountainFill(app.CreateCMYKColor(0, 0, 0, 0), app.CreateCMYKColor(0, 0, 0, 100));
    ASSERT_EQ(a.Fill().Type(), FillType::Fountain);
    HostFountainColors stops = a.Fill().Fountain().Colors();
    ASSERT_EQ(stops.Count(), 2);
    EXPECT_TRUE(stops.Item(1).Color().IsWhite());
    // The second stop and the fountain's end colour are one value, so a write through the stop
    // list shows in EndColor.
    stops.Item(2).Color().CMYKAssign(0, 0, 100, 0);
    EXPECT_DOUBLE_EQ(a.Fill().Fountain().EndColor().CMYKYellow(), 100);
    EXPECT_DOUBLE_EQ(stops.Item(2).Position(), 100);
    EXPECT_THROW(stops.Item(3), HostError);
    // The first stop is pinned to its end of the fountain and refuses a new position.
    EXPECT_THROW(stops.Item(1).SetPosition(10), HostError);
    EXPECT_DOUBLE_EQ(a.Fill().Fountain().Angle(), 0);
}

TEST_F(Styles, OutlinesAndTransparency) {
    HostShape a = layer.CreateRectangle(0, 0, 10, 10);
    EXPECT_EQ(a.Outline().Type(), OutlineType::Solid);
    a.Outline().SetNoOutline();
    EXPECT_DOUBLE_EQ(a.Outline().Width(), 0);
    // A width given to a shape without an outline brings a solid outline back, with no separate
    // call.
    a.Outline().SetWidth(1);
    EXPECT_EQ(a.Outline().Type(), OutlineType::Solid);
    EXPECT_THROW(a.Outline().SetWidth(-1), HostError);
    a.Transparency().ApplyUniformTransparency(30);
    a.Transparency().SetMergeMode(MergeMode::Multiply);
    EXPECT_EQ(a.Transparency().Type(), TransparencyType::Uniform);
    EXPECT_DOUBLE_EQ(a.Transparency().UniformLevel(), 30);
    EXPECT_EQ(a.Transparency().MergeMode(), MergeMode::Multiply);
    EXPECT_THROW(a.Transparency().ApplyUniformTransparency(101), HostError);
    a.SetOverprintOutline(true);
    EXPECT_TRUE(a.OverprintOutline());
    EXPECT_FALSE(a.OverprintFill());
}

TEST_F(Styles, TheStrokeBecomesAShapeOfItsOwn) {
    HostShape line = layer.CreateLineSegment(0, 0, 100, 0);
    line.Outline().SetProperties({.width = 2, .color = app.CreateCMYKColor(0, 0, 0, 100)});
    // The stroke reaches half its width past both ends of the line: 1 + 100 + 1 gives the 102
    // checked below, and its height is the full width of 2. The line itself remains, without an
    // outline.
    HostShape stroke = line.Outline().ConvertToObject();
    EXPECT_EQ(line.Outline().Type(), OutlineType::None);
    EXPECT_EQ(stroke.Fill().Type(), FillType::Uniform);
    const Box box = stroke.GetBoundingBox();
    EXPECT_NEAR(box.width, 102, 0.01);
    EXPECT_NEAR(box.height, 2, 0.01);
}

TEST_F(Styles, BooleansTakeTheTargetsPlaceAndLook) {
    HostShape target = layer.CreateRectangle(0, 0, 20, 20);
    target.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 100, 0, 0));
    HostShape source = layer.CreateRectangle(10, 0, 30, 20);
    // Weld uses up both shapes. The result joins 0 to 20 with 10 to 30, so it is 30 wide, and has
    // the fill of the argument, not of the shape Weld is called on.
    HostShape welded = source.Weld(target);
    EXPECT_FALSE(source.Exists());
    EXPECT_FALSE(target.Exists());
    expectBox(welded.GetBoundingBox(), 0, 0, 30, 20);
    EXPECT_DOUBLE_EQ(welded.Fill().UniformColor().CMYKMagenta(), 100);
    HostShape cutter = layer.CreateRectangle(0, 0, 10, 20);
    // The shape Trim is called on does the cutting and survives. Taking 0 to 10 away from a shape
    // that spans 0 to 30 leaves x at 10 and a width of 20.
    HostShape trimmed = cutter.Trim(welded);
    EXPECT_TRUE(cutter.Exists());
    expectBox(trimmed.GetBoundingBox(), 10, 0, 20, 20);
}

/// Gives a group a transparency of its own, as the PDF import gives a group that blends; one undo step.
void blendAsOne(const HostShape& group, const drawing::Transparency& transparency) {
    using drawing::api::Access;
    drawing::api::DocumentState& state = *Access::documentOf(group);
    drawing::api::Change change(state);
    // This is a copy, so the new transparency reaches the model only when setShape puts the shape
    // back, while the Change above is still in scope.
    drawing::Shape shape = state.model.shape(Access::id(group));
    shape.transparency = transparency;
    state.model.setShape(Access::id(group), std::move(shape));
}

// Ungrouping may dissolve such a group only if a single member can take over its transparency with
// the same look. Overlapping members, or a fill partly covered by its outline, would show through
// each other once blended separately, and a fountain has no single level to hand over, so those
// groups stay.
TEST_F(Styles, AGroupThatBlendsAsOneKeepsItsTransparencyAndUngroupingLosesNone) {
    using drawing::Transparency;
    const Transparency half{.type = TransparencyType::Uniform, .level = 50, .mergeMode = MergeMode::Multiply};
    const struct {
        std::string name;
        int members;
        bool outlined;
        double memberLevel;  ///< of each member's own uniform transparency; negative for none
        Transparency group;
        double movedLevel;  ///< what the one member has once the group is gone; negative where it stays
    } cases[] = {
        {"two overlapping shapes", 2, false, -1, half, -1},
        {"one shape", 1, false, -1, half, 50},
        {"one shape that is transparent itself", 1, false, 40, half, 70},
        {"one shape with a fill and an outline", 1, true, -1, half, -1},
        {"one shape under a fountain transparency", 1, false, -1,
         Transparency{.type = TransparencyType::Fountain,
                      .mergeMode = MergeMode::Multiply,
                      .fountain = drawing::share(drawing::Fountain{
                          .stops = {{0, drawing::Colour::gray(255)}, {1, drawing::Colour::gray(0)}}})},
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostShapeRange members;
        for (int i = 0; i < c.members; ++i) {
            // Members are 15 wide and 10 apart, so two of them overlap from x 10 to 15.
            HostShape member = layer.CreateRectangle(10 * i, 0, 10 * i + 15, 15);
            member.Fill().ApplyUniformFill(app.CreateCMYKColor(100 * (1 - i), 0, 0, 100 * i));
            if (!c.outlined) member.Outline().SetNoOutline();
            if (c.memberLevel >= 0) member.Transparency().ApplyUniformTransparency(c.memberLevel);
            members.Add(member);
        }
        HostShape group = members.Group();
        EXPECT_FALSE(group.BlendsAsOne());
        blendAsOne(group, c.group);
        ASSERT_TRUE(group.BlendsAsOne());
        EXPECT_FALSE(members.Item(1).BlendsAsOne());
        // The group's transparency is its own, not its members'.
        EXPECT_EQ(group.Transparency().Type(), c.group.type);
        EXPECT_EQ(group.Transparency().MergeMode(), MergeMode::Multiply);
        EXPECT_EQ(members.Item(1).Transparency().Type(),
                  c.memberLevel >= 0 ? TransparencyType::Uniform : TransparencyType::None);

        group.Select();
        const HostShapeRange result = document.SelectionShape().UngroupToRange();
        if (c.movedLevel < 0) {
            // It stays as it is, selected, and so through every way of ungrouping.
            ASSERT_TRUE(group.Exists());
            EXPECT_EQ(result.Count(), 1);
            EXPECT_EQ(result.Item(1), group);
            EXPECT_TRUE(group.Selected());
            // The group must also survive its own UngroupAll and both calls on a range that holds
            // it.
            group.UngroupAll();
            HostShapeRange alone;
            alone.Add(group);
            alone.Ungroup();
            alone.UngroupAll();
            EXPECT_TRUE(group.Exists());
            EXPECT_TRUE(group.BlendsAsOne());
        } else {
            EXPECT_FALSE(group.Exists());
            ASSERT_EQ(result.Count(), 1);
            HostShape member = result.Item(1);
            EXPECT_FALSE(member.BlendsAsOne());
            // Opacities multiply: a member at 40 in a group at 50 keeps 0.6 * 0.5 = 0.3 of its
            // paint, which is level 70. A member without transparency takes the group's 50.
            EXPECT_DOUBLE_EQ(member.Transparency().UniformLevel(), c.movedLevel);
            EXPECT_EQ(member.Transparency().MergeMode(), MergeMode::Multiply);
            // Undo gives the group back with its transparency, and the member its own.
            document.Undo();
            // One undo takes back the ungrouping but not the transparency set by blendAsOne, so
            // the old group handle works again and still reads 50.
            ASSERT_TRUE(group.Exists());
            EXPECT_TRUE(group.BlendsAsOne());
            EXPECT_DOUBLE_EQ(group.Transparency().UniformLevel(), 50);
            EXPECT_EQ(member.Transparency().Type(),
                      c.memberLevel >= 0 ? TransparencyType::Uniform : TransparencyType::None);
        }
        // A change through the group reaches the group's own transparency and leaves the members'.
        if (c.group.type == TransparencyType::Uniform) {
            group.Transparency().SetUniformLevel(20);
            EXPECT_DOUBLE_EQ(group.Transparency().UniformLevel(), 20);
            EXPECT_EQ(members.Item(1).Transparency().Type(),
                      c.memberLevel >= 0 ? TransparencyType::Uniform : TransparencyType::None);
        }
        // The group exists on both paths, kept or restored by undo. Deleting it clears the place
        // where the next case draws.
        group.Delete();
    }
}

}  // namespace
}  // namespace ovelin
