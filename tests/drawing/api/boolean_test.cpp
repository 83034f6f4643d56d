/*
 * Intersects, welds and trims simple shapes through the host objects, and turns an outline into a
 * shape of its own. The boolean method is called on one shape and takes the other as its target;
 * the target decides where the result stands and how it looks, and flags decide which operands
 * survive. The tests then compare boxes, types, stacking places and the existence of the operands.
 * Coordinates are chosen so that the expected boxes follow from plain arithmetic.
 */
#include <gtest/gtest.h>

#include "drawing/api/state.h"
#include "host/host.h"

namespace ovelin {
namespace {

class Booleans : public testing::Test {
protected:
    // Members are initialised in the order they are declared, so this one has to stay first: the
    // shared application state is reset before the application, document and layer below are made
    // from it.
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(210, 297);
    HostLayer layer = document.ActiveLayer();

    HostShape filled(double x1, double y1, double x2, double y2, HostColor colour) {
        HostShape shape = layer.CreateRectangle(x1, y1, x2, y2);
        shape.Fill().ApplyUniformFill(colour);
        return shape;
    }
};

void expectBox(const Box& box, const Box& expected) {
    EXPECT_NEAR(box.x, expected.x, 1e-6);
    EXPECT_NEAR(box.y, expected.y, 1e-6);
    EXPECT_NEAR(box.width, expected.width, 1e-6);
    EXPECT_NEAR(box.height, expected.height, 1e-6);
}

TEST_F(Booleans, IntersectCutsEveryKindToTheRectangle) {
    const HostColor red = app.CreateCMYKColor(0, 100, 100, 0);
    HostShape frame = layer.CreateRectangle(0, 0, 50, 50);
    struct Case {
        const char* name;
        HostShape target;
        Box expected;
        ShapeType type;
    };
    HostShape bitmap = filled(40, 10, 70, 20, red).ConvertToBitmap({.resolution = 72});
    const Box pixels = bitmap.GetBoundingBox();  // whole pixels reach a little beyond the rectangle
    HostShapeRange members;
    members.Add(filled(-10, 0, 10, 10, red));
    members.Add(filled(100, 100, 110, 110, red));  // outside: dropped from the cut group
    HostShape group = members.Group();
    HostShape clip = layer.CreateEllipse(30, 30, 70, 70);
    filled(30, 30, 70, 70, red).AddToPowerClip(clip);
    // Boxes are x, y, width, height, whereas rectangles are drawn from two corners. The frame
    // spans 0 to 50, so the rectangle 40..60 by -5..5 leaves 40..50 by 0..5, or {40, 0, 10, 5}. Of
    // the ellipse around (50, 50) only the lower left quarter remains, which still touches x = 30
    // and y = 30.
    const Case cases[] = {
        {"rectangle", filled(40, -5, 60, 5, red), {40, 0, 10, 5}, ShapeType::Curve},
        {"bitmap keeps its pixels",
         bitmap,
         {pixels.x, pixels.y, 50 - pixels.x, pixels.height},
         ShapeType::Bitmap},
        {"group member by member", group, {0, 0, 10, 10}, ShapeType::Group},
        {"clip's frame", clip, {30, 30, 20, 20}, ShapeType::Curve},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostShape inside;
        // The first flag keeps the frame for the next case, the second lets the target be
        // consumed. The result is declared outside because the macro runs its statement in a block
        // of its own.
        ASSERT_NO_THROW(inside = frame.Intersect(c.target, true, false));
        ASSERT_FALSE(inside.IsNull());
        EXPECT_FALSE(c.target.Exists());
        EXPECT_TRUE(frame.Exists());
        EXPECT_EQ(inside.Type(), c.type);
        expectBox(inside.GetBoundingBox(), c.expected);
    }
    // The cut bitmap shows part of its picture, the group lost its far member, the clip keeps its contents.
    const std::vector<HostShape> made = layer.Shapes().All().Items();
    // Fatal on a mismatch, since the lines below index into the list. The rectangle leads because
    // it was drawn last, inside the table of cases.
    ASSERT_EQ(made.size(),
              5u);  // front first: the rectangle's, the clip's, the group's, the bitmap's, the frame
    EXPECT_EQ(made[1].PowerClip().Shapes().Count(), 1);
    EXPECT_EQ(made[2].Shapes().Count(), 1);
    EXPECT_TRUE(made[3].Bitmap().Cropped());

    // Nothing in common: nothing made, nothing consumed.
    HostShape far = filled(100, 0, 110, 10, red);
    EXPECT_TRUE(frame.Intersect(far, false, false).IsNull());
    EXPECT_TRUE(far.Exists());
    EXPECT_TRUE(frame.Exists());
}

TEST_F(Booleans, WeldJoinsTouchingShapesSeamlesslyWithTheTargetsLook) {
    const HostColor cyan = app.CreateCMYKColor(100, 0, 0, 0), black = app.CreateCMYKColor(0, 0, 0, 100);
    HostShape left = filled(0, 0, 10, 10, black);
    HostShape right = filled(10, 0, 20, 10, cyan);
    right.SetOverprintFill(true);
    HostShape back = filled(50, 50, 60, 60, black);  // stacking: the weld stays where the target was
    back.OrderToBack();
    // Read only after the other shape has gone to the back, as that move changes the stacking.
    const int place = right.ZOrder();
    HostShape welded = left.Weld(right);
    EXPECT_FALSE(left.Exists());
    EXPECT_FALSE(right.Exists());
    expectBox(welded.GetBoundingBox(), {0, 0, 20, 10});
    EXPECT_EQ(welded.Curve().SubPaths().Count(), 1);
    EXPECT_TRUE(welded.Fill().UniformColor().IsSame(cyan));
    EXPECT_TRUE(welded.OverprintFill());
    EXPECT_EQ(welded.ZOrder(), place);

    // A disc welded to a square keeps its curves.
    HostShape disc = layer.CreateEllipse(100, 100, 120, 120);
    HostShape square = filled(110, 100, 130, 110, black);
    HostShape joined = square.Weld(disc);
    int curved = 0;
    for (int s = 1; s <= joined.Curve().Segments().Count(); ++s)
        curved += joined.Curve().Segments().Item(s).Type() == SegmentType::Curve;
    // The disc's centre (110, 110) is the square's top left corner, so the square swallows the
    // lower right quarter. Three of the four arcs remain.
    EXPECT_EQ(curved, 3);
}

TEST_F(Booleans, TrimAndUndoAsOneStep) {
    const HostColor black = app.CreateCMYKColor(0, 0, 0, 100);
    HostShape target = filled(0, 0, 20, 20, black);
    HostShape cutter = layer.CreateRectangle(10, -5, 30, 30);
    // The group makes the trim a single undo step: one Undo brings the target back and removes the
    // result.
    document.BeginCommandGroup("修剪");
    HostShape trimmed = cutter.Trim(target);
    document.EndCommandGroup();
    expectBox(trimmed.GetBoundingBox(), {0, 0, 10, 20});
    EXPECT_TRUE(cutter.Exists());
    EXPECT_FALSE(target.Exists());
    document.Undo();
    EXPECT_TRUE(target.Exists());
    EXPECT_FALSE(trimmed.Exists());
}

TEST_F(Booleans, AnOutlineBecomesAnObjectInItsColour) {
    HostShape shape = layer.CreateRectangle(0, 0, 20, 10);
    shape.Outline().SetWidth(1);
    const HostColor red = app.CreateCMYKColor(0, 100, 100, 0);
    shape.Outline().Color().CopyAssign(red);
    HostShape stroke = shape.Outline().ConvertToObject();
    EXPECT_EQ(shape.Outline().Type(), OutlineType::None);
    // A width of 1 lies half on either side of the path: 0 - 0.5 = -0.5 at the low edges, 20 + 1 =
    // 21 wide and 10 + 1 = 11 high.
    expectBox(stroke.GetBoundingBox(), {-0.5, -0.5, 21, 11});
    EXPECT_TRUE(stroke.Fill().UniformColor().IsSame(red));
    EXPECT_EQ(stroke.Outline().Type(), OutlineType::None);
    EXPECT_EQ(stroke.ZOrder(), shape.ZOrder() - 1);
}

}  // namespace
}  // namespace ovelin
