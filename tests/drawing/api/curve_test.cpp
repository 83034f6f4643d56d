/*
 * Exercises curves through the host's handles: building a free curve, editing the curve of a
 * placed shape, reading crossings and tangents, and combining or breaking apart shapes. A free
 * curve comes from the document and enters the drawing when the layer makes a shape of it, while a
 * shape's own curve edits that shape in place. Expected lengths, angles and boxes are worked out
 * from the coordinates in each test, and items count from 1.
 */
#include "fixture.h"

namespace ovelin {
namespace {

using Curves = HostFixture;

TEST_F(Curves, FreeCurvesBuildShapes) {
    HostCurve curve = document.CreateCurve();
    HostSubPath path = curve.CreateSubPath(0, 0);
    path.AppendLineSegment(100, 0);
    path.AppendLineSegment(100, 50);
    // Closing adds a segment but no node: the side from (100, 50) back to (0, 0), about 111.803
    // long, brings the length to about 261.803.
    path.SetClosed(true);
    EXPECT_EQ(path.Nodes().Count(), 3);
    EXPECT_EQ(path.Segments().Count(), 3);
    EXPECT_NEAR(curve.Length(), 100 + 50 + std::hypot(100, 50), 1e-9);
    HostShape shape = layer.CreateCurve(curve);
    expectBox(shape.GetBoundingBox(), 0, 0, 100, 50);
    // The slanted side runs along y = x / 2. At x = 90 it is at 45, so y = 10 lies under it and
    // inside; at x = 10 it is at 5, so y = 40 lies beyond it.
    EXPECT_EQ(shape.Curve().IsOnCurve(90, 10), PointPlace::Inside);
    EXPECT_EQ(shape.Curve().IsOnCurve(50, 0.005), PointPlace::OnOutline);
    EXPECT_EQ(shape.Curve().IsOnCurve(10, 40), PointPlace::Outside);
}

TEST_F(Curves, PointsBeyondAnyPageAreRefusedAndChangeNothing) {
    // Each number is finite, but a shape through them would have bounds that are no number.
    HostCurve curve = document.CreateCurve();
    EXPECT_THROW(curve.CreateSubPath(-1e308, 0), HostError);
    HostSubPath path = curve.CreateSubPath(0, 0);
    EXPECT_THROW(path.AppendLineSegment(1e308, 0), HostError);
    // The end point comes first and is harmless here; it is the first control point, at 1e300,
    // that has to be refused.
    EXPECT_THROW(path.AppendCurveSegment(10, 0, 1e300, 0, 5, 0), HostError);
    // Only the start node is left, so the next line runs from (0, 0) and the length is exactly its
    // own 1e9.
    EXPECT_EQ(path.Nodes().Count(), 1);
    path.AppendLineSegment(1e9, 0);  // far, but a number a page can still hold
    EXPECT_DOUBLE_EQ(curve.Length(), 1e9);
    EXPECT_THROW(layer.CreateRectangle(0, 0, 1e308, 10), HostError);
    EXPECT_THROW(layer.CreateLineSegment(-1e300, 0, 0, 0), HostError);
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 0);
}

TEST_F(Curves, AShapesCurveIsLive) {
    HostShape line = layer.CreateLineSegment(0, 0, 100, 0);
    HostSubPath path = line.Curve().SubPaths().Item(1);
    // The place is a distance along the path, not a fraction: 25 of the 100.
    HostNode middle = path.AddNodeAt(25);
    EXPECT_DOUBLE_EQ(middle.PositionX(), 25);
    EXPECT_EQ(line.Curve().Nodes().Count(), 3);
    middle.Move(0, 10);
    expectBox(line.GetBoundingBox(), 0, 0, 100, 10);
    // A fraction of 0.99 falls on the second piece, from (25, 10) to (100, 0). It runs at about
    // -7.6 degrees, so its perpendicular stands at about 82.4.
    EXPECT_NEAR(path.PerpendicularAngleAt(0.99, CurveMeasure::Fraction), 90 + toDegrees(std::atan2(-10, 75)),
                1e-6);
    middle.Delete();
    expectBox(line.GetBoundingBox(), 0, 0, 100, 0);
    // One undo takes back the deletion alone; the node returns to where the move had put it, at a
    // height of 10.
    document.Undo();
    expectBox(line.GetBoundingBox(), 0, 0, 100, 10);
    EXPECT_THROW(line.Curve().Nodes().Item(9), HostError);
}

TEST_F(Curves, CrossingsComeInOrderAlongTheSubpath) {
    HostShape line = layer.CreateLineSegment(0, 0, 100, 0);
    HostShape box = layer.CreateRectangle(20, -10, 60, 10);
    // The box's outline meets y = 0 at x = 20 and x = 60. The line starts at 0, so there the
    // offset along it equals x.
    const HostCrossPoints crossings =
        line.Curve().SubPaths().Item(1).GetIntersections(box.Curve().SubPaths().Item(1));
    ASSERT_EQ(crossings.Count(), 2);
    EXPECT_NEAR(crossings.Item(1).PositionX, 20, 1e-9);
    EXPECT_NEAR(crossings.Item(2).Offset, 60, 1e-9);
}

TEST_F(Curves, SegmentsKnowTheirTangents) {
    HostCurve curve = document.CreateCurve();
    HostSubPath path = curve.CreateSubPath(0, 0);
    HostSegment arc = path.AppendCurveSegment(100, 0, 0, 50, 100, 50);
    EXPECT_EQ(arc.Type(), SegmentType::Curve);
    // The control points (0, 50) and (100, 50) mirror each other about x = 50, so the curve is
    // level halfway, at a height of 0.375 * 50 + 0.375 * 50 = 37.5.
    EXPECT_NEAR(arc.TangentAngleAt(0.5), 0, 1e-9);
    const auto flat = arc.FindTangentsAtAngle(0);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_NEAR(flat[0], 0.5, 1e-9);
    const Point top = arc.GetPointPosition(0.5);
    EXPECT_NEAR(top.y, 37.5, 1e-9);
    arc.SetType(SegmentType::Line);
    EXPECT_NEAR(curve.Length(), 100, 1e-9);
}

TEST_F(Curves, BreakApartAndCombineKeepTheLook) {
    HostShape a = layer.CreateRectangle(0, 0, 10, 10);
    HostShape b = layer.CreateRectangle(20, 0, 30, 10);
    a.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 100, 0));
    document.SelectShapes({a, b});
    HostShape combined = document.SelectionShape().Combine();
    EXPECT_EQ(combined, a);
    EXPECT_FALSE(b.Exists());
    EXPECT_EQ(combined.Curve().SubPaths().Count(), 2);
    const HostShapeRange pieces = combined.BreakApart();
    ASSERT_EQ(pieces.Count(), 2);
    expectBox(pieces.Item(2).GetBoundingBox(), 20, 0, 10, 10);
    // The second piece stems from b, which was never filled, so its yellow comes from the combined
    // shape.
    EXPECT_DOUBLE_EQ(pieces.Item(2).Fill().UniformColor().CMYKYellow(), 100);
}

TEST_F(Curves, CombiningAGroupAndShapesIsOneStepThatUndoes) {
    HostShapeRange members;
    members.Add(layer.CreateRectangle(0, 0, 10, 10));
    members.Add(layer.CreateEllipse(20, 0, 30, 10));
    const HostShape group = members.Group();
    const HostShape other = layer.CreateRectangle(40, 0, 50, 10);
    const HostShape last = layer.CreateRectangle(60, 0, 70, 10);
    const drawing::Drawing before = drawing::api::Access::documentOf(document)->model.snapshot();
    document.SelectShapes({group, other, last});
    const HostShape combined = document.SelectionShape().Combine();
    // The group counts through its two members, and each of the two rectangles adds one more: 2 +
    // 1 + 1 = 4.
    EXPECT_EQ(combined.Curve().SubPaths().Count(), 4);
    EXPECT_FALSE(other.Exists());
    EXPECT_FALSE(last.Exists());
    EXPECT_EQ(layer.Shapes().Count(), 1);
    document.Undo();
    EXPECT_EQ(drawing::api::Access::documentOf(document)->model.snapshot(), before);
    EXPECT_TRUE(other.Exists());
}

}  // namespace
}  // namespace ovelin
