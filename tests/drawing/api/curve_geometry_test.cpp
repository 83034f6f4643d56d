/*
 * Measures, probes, intersects and edits curves whose answers are known in closed form. Distances
 * along a path are lengths in document units unless a CurveMeasure says otherwise, and closed
 * shapes here start at the top or top left and run clockwise, which fixes the expected offsets,
 * tangents and outward normals. Tolerances are tight where the curve is exact and looser where
 * Bézier arcs merely approximate a circle. Items are counted from 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"

// Curve operations against known answers: a circle, Bézier arcs and polygons.

namespace ovelin {
namespace {

using CurveGeometry = HostFixture;

/// Arc length of y = x² for x from 0 to a.
double parabolaLength(double a) { return a * std::sqrt(1 + 4 * a * a) / 2 + std::asinh(2 * a) / 4; }

/// y = x² and y = 1 - x² for x from 0 to 1, scaled by `scale`, as free curves.
HostSubPath parabola(HostDocument& document, double scale, bool falling) {
    // A cubic can trace a parabola exactly, so its length can be held to the integral. The end
    // point comes first in the call, then the two controls. With scale 10 the rising arc runs from
    // (0, 0) to (10, 10) with controls (10/3, 0) and (20/3, 10/3), and x grows evenly with the
    // parameter. The returned path is used after the local curve handle has gone.
    HostCurve curve = document.CreateCurve();
    HostSubPath path = curve.CreateSubPath(0, falling ? scale : 0);
    if (falling)
        path.AppendCurveSegment(scale, 0, scale / 3, scale, 2 * scale / 3, 2 * scale / 3);
    else
        path.AppendCurveSegment(scale, scale, scale / 3, 0, 2 * scale / 3, scale / 3);
    return path;
}

TEST_F(CurveGeometry, ACircleIsMeasuredAlongItsArcs) {
    HostShape circle = layer.CreateEllipse2(100, 100, 50, 50);  // from the top, clockwise
    HostSubPath path = circle.Curve().SubPaths().Item(1);
    const double length = path.Length();
    const double quarter = path.Segments().Item(1).Length();
    EXPECT_NEAR(length, 4 * quarter, 1e-9);
    // Four cubic arcs are not quite a circle, so the comparison with 2πr gets a relative
    // tolerance; the comparison with four quarters above needs none of that slack.
    EXPECT_NEAR(length, 2 * std::acos(-1.0) * 50, 2e-4 * length);

    struct Case {
        double share;
        double x, y, tangent;
    };
    // A quarter of the way round clockwise is the rightmost point (150, 100), where the path heads
    // down at 270 degrees. The normal is 90 degrees further, 360, which the fmod below wraps to 0.
    const Case cases[] = {{0, 100, 150, 0}, {0.25, 150, 100, 270}, {0.5, 100, 50, 180}, {0.75, 50, 100, 90}};
    for (const Case& c : cases) {
        const Point at = path.GetPointPosition(c.share * length);
        EXPECT_NEAR(at.x, c.x, 1e-9) << c.share;
        EXPECT_NEAR(at.y, c.y, 1e-9) << c.share;
        EXPECT_NEAR(path.TangentAngleAt(c.share * length), c.tangent, 1e-6) << c.share;
        EXPECT_NEAR(path.PerpendicularAngleAt(c.share * length), std::fmod(c.tangent + 90, 360), 1e-6)
            << c.share;
    }
    // Halfway along a quarter lies on the diagonal, by symmetry, and the normal points out along it.
    const Point eighth = path.GetPointPosition(length / 8);
    EXPECT_NEAR(eighth.x - 100, eighth.y - 100, 1e-9);
    // Between its nodes a cubic quarter arc strays from the true radius by up to about 0.027
    // percent, some 0.014 for radius 50, hence 0.015.
    EXPECT_NEAR(std::hypot(eighth.x - 100, eighth.y - 100), 50, 0.015);
    EXPECT_NEAR(path.PerpendicularAngleAt(length / 8), 45, 1e-6);
}

TEST_F(CurveGeometry, ABezierArcHasItsTrueLength) {
    HostSubPath path = parabola(document, 10, false);
    EXPECT_NEAR(path.Length(), 10 * parabolaLength(1), 1e-9);
    // Half the length is reached where the integral says, not where a chord sum would put it.
    const Point half = path.GetPointPosition(path.Length() / 2);
    // The point is scaled back to the unit parabola, its length from 0 taken from the integral and
    // scaled up again, which must give half of the whole.
    EXPECT_NEAR(10 * parabolaLength(half.x / 10), path.Length() / 2, 1e-8);
    EXPECT_NEAR(half.y, half.x * half.x / 10, 1e-9);
}

TEST_F(CurveGeometry, InsideTestsHoldToAHundredthOfAMillimetre) {
    // On a large circle the chords of a coarse flattening fall well inside the curve.
    HostShape circle = layer.CreateEllipse2(100, 100, 400, 400);
    HostCurve curve = circle.Curve();
    HostSubPath path = curve.SubPaths().Item(1);
    const double length = path.Length();
    for (const double along : {length / 8, length / 8 + 0.37, 3 * length / 8 + 2.9, length / 16 + 1.1}) {
        const Point on = path.GetPointPosition(along);
        const double normal =
            toRadians(path.PerpendicularAngleAt(along));  // outward: the path runs clockwise
        // Steps off the outline along the outward normal: positive goes out, negative goes in.
        const auto off = [&](double by) {
            return Point{on.x + std::cos(normal) * by, on.y + std::sin(normal) * by};
        };
        // The last argument is the width of the band that counts as the outline. A step of 0.003
        // clears a band of 0.001 on either side, while 0.005 stays within one of 0.01 and 0.02 is
        // past it.
        EXPECT_EQ(curve.IsOnCurve(off(-0.003).x, off(-0.003).y, 0.001), PointPlace::Inside) << along;
        EXPECT_EQ(curve.IsOnCurve(off(0.003).x, off(0.003).y, 0.001), PointPlace::Outside) << along;
        EXPECT_EQ(curve.IsOnCurve(off(0.005).x, off(0.005).y, 0.01), PointPlace::OnOutline) << along;
        EXPECT_EQ(curve.IsOnCurve(off(-0.02).x, off(-0.02).y, 0.01), PointPlace::Inside) << along;
    }
    // A polygon with a notch: the notch is outside.
    HostCurve notched = document.CreateCurve();
    // The notch spans x from 10 to 20 above y = 10. The point (15, 9.995) is 0.005 below its
    // floor, beyond the tolerance of 0.001, so it is inside; (25, 29.999) is 0.001 from the top
    // edge, within 0.01.
    notched.CreateSubPathThrough({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}},
                                 true);
    EXPECT_EQ(notched.IsOnCurve(15, 20, 0.01), PointPlace::Outside);
    EXPECT_EQ(notched.IsOnCurve(15, 9.995, 0.001), PointPlace::Inside);
    EXPECT_EQ(notched.IsOnCurve(25, 29.999, 0.01), PointPlace::OnOutline);
}

TEST_F(CurveGeometry, CrossingsCarryTheirOffsetsOnBothCurves) {
    struct Expected {
        double x, y, offset, other;
    };
    struct Case {
        const char* name;
        HostSubPath mine, theirs;
        std::vector<Expected> crossings;
    };
    HostSubPath circle = layer.CreateEllipse2(100, 100, 50, 50).Curve().SubPaths().Item(1);
    const double round = circle.Length();
    const double diagonal = std::sqrt(2.0);
    const double parabolaHalf = 10 * parabolaLength(std::sqrt(0.5));
    HostSubPath square = layer.CreateRectangle2(0, 0, 100, 100).Curve().SubPaths().Item(1);
    // Crossings are listed by their offset on the first path. The square runs (0, 100), (100,
    // 100), (100, 0), (0, 0), so its bottom left corner lies at 300 and its top right at 100. A
    // corner belongs to two segments yet counts once, and a crossing at the start of the closed
    // path has offset 0, not 400. The two parabolas mirror each other and meet at x = 10√0.5, y =
    // 5, equally far along both.
    const Case cases[] = {
        {"line through a circle's centre",
         layer.CreateLineSegment(0, 100, 200, 100).Curve().SubPaths().Item(1),
         circle,
         {{50, 100, 50, 0.75 * round}, {150, 100, 150, 0.25 * round}}},
        {"two Bézier arcs",
         parabola(document, 10, false),
         parabola(document, 10, true),
         {{10 * std::sqrt(0.5), 5, parabolaHalf, parabolaHalf}}},
        {"a diagonal through two corners of a square, each once",
         layer.CreateLineSegment(-10, -10, 110, 110).Curve().SubPaths().Item(1),
         square,
         {{0, 0, 10 * diagonal, 300}, {100, 100, 110 * diagonal, 100}}},
        {"through the start of a closed path",
         layer.CreateLineSegment(-10, 110, 10, 90).Curve().SubPaths().Item(1),
         square,
         {{0, 100, 10 * diagonal, 0}}},
        {"past it", layer.CreateLineSegment(0, 300, 200, 300).Curve().SubPaths().Item(1), circle, {}},
    };
    for (const Case& c : cases) {
        const HostCrossPoints found = c.mine.GetIntersections(c.theirs);
        ASSERT_EQ(found.Count(), static_cast<int>(c.crossings.size())) << c.name;
        for (int i = 1; i <= found.Count(); ++i) {
            const Expected& want = c.crossings[static_cast<size_t>(i - 1)];
            EXPECT_NEAR(found.Item(i).PositionX, want.x, 1e-9) << c.name;
            EXPECT_NEAR(found.Item(i).PositionY, want.y, 1e-9) << c.name;
            EXPECT_NEAR(found.Item(i).Offset, want.offset, 1e-8) << c.name;
            EXPECT_NEAR(found.Item(i).OtherOffset, want.other, 1e-8) << c.name;
        }
    }
    // Asked the other way round, the offsets change places.
    const HostCrossPoints back = circle.GetIntersections(cases[0].mine, CurveMeasure::Fraction);
    // The order now follows the circle: its crossing at a quarter comes first, which is x = 150 on
    // the line, or 150 / 200 = 0.75.
    ASSERT_EQ(back.Count(), 2);
    EXPECT_NEAR(back.Item(1).Offset, 0.25, 1e-10);
    EXPECT_NEAR(back.Item(1).OtherOffset, 0.75, 1e-10);
}

TEST_F(CurveGeometry, DeletingANodeKeepsTheShapeWhereItCan) {
    struct Case {
        const char* name;
        HostShape shape;
        int node;
        double moved;  ///< What Delete reports; negative: some amount above 0.
        int nodesLeft;
    };
    HostShape arc = layer.CreateCurve([&] {
        HostCurve curve = document.CreateCurve();
        curve.CreateSubPath(0, 0).AppendCurveSegment(40, 0, 0, 30, 40, 30);
        return curve;
    }());
    arc.Curve().SubPaths().Item(1).AddNodeAt(17);
    HostShape line = layer.CreateLineSegment(0, 0, 100, 0);
    line.Curve().SubPaths().Item(1).AddNodeAt(30);
    // Without its corner (100, 100) the square closes along the diagonal, which lies 100/√2 from
    // that corner. Removing the end of the open line leaves only its start, 50 away since 30 and
    // 40 give 50. One segment cannot retrace two quarter arcs exactly, so the circle only has
    // bounds.
    const Case cases[] = {
        {"a node added on a curve", arc, 2, 0, 2},
        {"a node added on a line", line, 2, 0, 2},
        {"a square's corner", layer.CreateRectangle2(0, 0, 100, 100), 2, 100 / std::sqrt(2.0), 3},
        {"a circle's node", layer.CreateEllipse2(100, 100, 50, 50), 3, -1, 3},
        {"the end of an open path", layer.CreateLineSegment(0, 0, 30, 40), 2, 50, 1},
    };
    for (const Case& c : cases) {
        HostCurve curve = c.shape.Curve();
        // Length and box have to be taken before the deletion, which edits the shape itself.
        const double before = curve.Length();
        const Box box = c.shape.GetBoundingBox();
        const double moved = curve.Nodes().Item(c.node).Delete();
        EXPECT_EQ(curve.Nodes().Count(), c.nodesLeft) << c.name;
        if (c.moved == 0) {
            EXPECT_EQ(moved, 0) << c.name;
            EXPECT_NEAR(curve.Length(), before, 1e-9) << c.name;
            expectBox(c.shape.GetBoundingBox(), box.x, box.y, box.width, box.height);
        } else if (c.moved > 0) {
            EXPECT_NEAR(moved, c.moved, 1e-9) << c.name;
        } else {
            EXPECT_GT(moved, 0.01) << c.name;
            EXPECT_LT(moved, 5) << c.name;
        }
    }
    // A line stays a line; the joined arc is the arc it was.
    EXPECT_EQ(line.Curve().Segments().Item(1).Type(), SegmentType::Line);
    const Point middle = arc.Curve().SubPaths().Item(1).GetPointPosition(0.5, CurveMeasure::Parameter);
    EXPECT_NEAR(middle.x, 20, 1e-9);
    // At parameter 0.5 the original cubic gives x = (3·40 + 40) / 8 = 20 and y = (3·30 + 3·30) / 8
    // = 22.5, so the two halves were joined into that same curve.
    EXPECT_NEAR(middle.y, 22.5, 1e-9);
    HostCurve last = layer.CreateLineSegment(0, 0, 1, 1).Curve();
    last.Nodes().Item(2).Delete();
    // Deleting the end left one node, and a curve's last node cannot be deleted.
    EXPECT_THROW(last.Nodes().Item(1).Delete(), HostError);
}

TEST_F(CurveGeometry, DeletingTheStartOfAClosedPathMakesTheNextNodeTheStart) {
    HostShape square = layer.CreateRectangle2(0, 0, 100, 100);  // from the top left, clockwise
    HostSubPath path = square.Curve().SubPaths().Item(1);
    EXPECT_NEAR(path.StartNode().Delete(), 100 / std::sqrt(2.0), 1e-9);
    EXPECT_TRUE(path.Closed());
    EXPECT_EQ(path.Nodes().Count(), 3);
    EXPECT_EQ(path.StartNode().GetPosition(), (Point{100, 100}));
    // The right and bottom sides remain, 100 each, and the new closing segment is the diagonal
    // from (0, 0) to (100, 100).
    EXPECT_NEAR(path.Length(), 200 + 100 * std::sqrt(2.0), 1e-9);
    document.Undo();
    EXPECT_EQ(square.Curve().Nodes().Count(), 4);
}

}  // namespace
}  // namespace ovelin
