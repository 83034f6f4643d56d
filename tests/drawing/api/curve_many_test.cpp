/*
 * Checks path operations that handle many points or nodes in one call, and the insertion of single
 * nodes. Bulk results are compared with the one-by-one queries or with offsets worked out by hand.
 * Smoothing and node insertion change the path in place, so each of their cases builds a new
 * curve.
 */
#include <gtest/gtest.h>

#include "fixture.h"

namespace ovelin {
namespace {

using CurvesAtOnce = HostFixture;

TEST_F(CurvesAtOnce, PointsAtManyDistancesAreThoseAskedOneByOne) {
    HostCurve curve = document.CreateCurve();
    HostSubPath path = curve.CreateSubPath(0, 0);
    path.AppendLineSegment(10, 0);
    path.AppendCurveSegment(20, 10, 15, 0, 20, 5);
    path.AppendLineSegment(20, 30);
    // The values cover both lines, the curve and the joint at 10, where the direction is the same
    // from either side. They are not sorted: -5 follows 1000, and results must keep the order of
    // the input.
    const std::vector<double> distances{0, 3, 10, 12.5, 18, 30, 1000, -5};
    const std::vector<HostCurvePoint> many = path.PointsAt(distances);
    ASSERT_EQ(many.size(), distances.size());
    const double length = path.Length();
    for (size_t i = 0; i < distances.size(); ++i) {
        // PointsAt is expected to clamp by itself, so -5 must match the start and 1000 the end.
        const double d = std::clamp(distances[i], 0.0, length);
        const Point one = path.GetPointPosition(d);
        EXPECT_NEAR(many[i].point.x, one.x, 1e-6) << d;
        EXPECT_NEAR(many[i].point.y, one.y, 1e-6) << d;
        EXPECT_NEAR(many[i].normal, path.PerpendicularAngleAt(d), 1e-6) << d;
    }
    EXPECT_NEAR(many[1].normal, 90, 1e-9);
    EXPECT_NEAR(many[6].normal, 180, 1e-9);  // up the last line, the normal points left
}

TEST_F(CurvesAtOnce, NodeOffsetsCountEveryNodeOnce) {
    HostCurve open = document.CreateCurve();
    HostSubPath line = open.CreateSubPathThrough({{0, 0}, {3, 4}, {3, 10}});
    // The first segment is 5 long (3 and 4), the second 6, giving 0, 5 and 11.
    EXPECT_EQ(line.NodeOffsets(), (std::vector<double>{0, 5, 11}));
    HostCurve closed = document.CreateCurve();
    HostSubPath square = closed.CreateSubPathThrough({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true);
    EXPECT_TRUE(square.Closed());
    EXPECT_EQ(square.Nodes().Count(), 4);
    // Four nodes give four offsets; the full length 8, back at the start, is not listed again.
    EXPECT_EQ(square.NodeOffsets(), (std::vector<double>{0, 2, 4, 6}));
    EXPECT_THROW(closed.CreateSubPathThrough({{1, 1}}), HostError);
    // A path needs at least two points, and their coordinates must be numbers.
    EXPECT_THROW(closed.CreateSubPathThrough({{1, 1}, {NAN, 0}}), HostError);
}

TEST_F(CurvesAtOnce, SmoothingKeepsTheNodesAndTurnsThemSmooth) {
    struct Case {
        const char* what;
        std::vector<Point> points;
        bool closed;
    };
    const Case cases[] = {
        {"open zigzag", {{0, 0}, {1, 1}, {2, -1}, {3, 1}, {4, 0}}, false},
        {"closed square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true},
    };
    for (const Case& c : cases) {
        HostCurve curve = document.CreateCurve();
        HostSubPath path = curve.CreateSubPathThrough(c.points, c.closed);
        path.Smooth();
        const HostNodes nodes = path.Nodes();
        ASSERT_EQ(nodes.Count(), int(c.points.size())) << c.what;
        for (int i = 1; i <= nodes.Count(); ++i) {
            EXPECT_EQ(nodes.Item(i).GetPosition(), c.points[size_t(i - 1)]) << c.what << i;
            // The two ends of an open path have a neighbour on one side only, so their type is
            // left unchecked. A closed path has no such ends.
            const bool end = !c.closed && (i == 1 || i == nodes.Count());
            if (!end) {
                EXPECT_EQ(nodes.Item(i).Type(), NodeType::Smooth) << c.what << i;
            }
        }
        for (int i = 1; i <= path.Segments().Count(); ++i)
            EXPECT_EQ(path.Segments().Item(i).Type(), SegmentType::Curve) << c.what;
        // Smooth: the direction does not turn at an inner node.
        const HostSegment first = path.Segments().Item(1);
        const HostSegment second = path.Segments().Item(2);
        EXPECT_NEAR(first.TangentAngleAt(1), second.TangentAngleAt(0), 1e-6) << c.what;
    }
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(CurvesAtOnce, AddingANodeAlwaysInsertsOneAndKeepsTheShape) {
    struct Case {
        const char* what;
        double position;
        Point at;
        int index;
    };
    // A position outside the path is clamped to it, and a node is added even where one already
    // stands. At 10 the new node takes index 2 and pushes the old one to 3. At the start it goes
    // after the first node, beyond the end before the last, so the end nodes keep their roles.
    const Case cases[] = {
        {"inside a segment", 5, {5, 0}, 2},  {"at an inner node", 10, {10, 0}, 2},
        {"at the start", 0, {0, 0}, 2},      {"before the start", -3, {0, 0}, 2},
        {"beyond the end", 99, {10, 10}, 3},
    };
    for (const Case& c : cases) {
        HostCurve curve = document.CreateCurve();
        HostSubPath path = curve.CreateSubPathThrough({{0, 0}, {10, 0}, {10, 10}});
        const HostNode node = path.AddNodeAt(c.position);
        EXPECT_EQ(path.Nodes().Count(), 4) << c.what;
        EXPECT_EQ(node.GetPosition(), c.at) << c.what;
        EXPECT_EQ(node.Index(), c.index) << c.what;
        // A node added on top of another makes a segment of length 0, so the total stays 10 + 10.
        EXPECT_DOUBLE_EQ(path.Length(), 20) << c.what;
    }
}

}  // namespace
}  // namespace ovelin
