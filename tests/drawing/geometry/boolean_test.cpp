#include "drawing/geometry/boolean.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovelin::drawing {
namespace {

Path box(double x, double y, double w, double h) { return Path::rectangle({x, y, w, h}); }

int curvedSegments(const Path& path) {
    int count = 0;
    for (const SubPath& subPath : path.subPaths) {
        for (const Segment& segment : subPath.segments) count += segment.curved;
    }
    return count;
}

Point cubicAt(Point p0, const Segment& s, double t) {
    const double u = 1 - t;
    return p0 * (u * u * u) + s.control1 * (3 * u * u * t) + s.control2 * (3 * u * t * t) +
           s.end * (t * t * t);
}

/// The largest distance from the circle of every curve of the path, sampled along each curve.
double strayFromCircle(const Path& path, Point centre, double radius) {
    double worst = 0;
    for (const SubPath& subPath : path.subPaths) {
        for (size_t s = 0; s < subPath.segments.size(); ++s) {
            const Segment& segment = subPath.segments[s];
            if (!segment.curved) continue;
            for (double t = 0; t <= 1; t += 0.125) {
                const Point p = cubicAt(subPath.startOf(s), segment, t) - centre;
                worst = std::max(worst, std::abs(std::hypot(p.x, p.y) - radius));
            }
        }
    }
    return worst;
}

struct AreaCase {
    const char* name;
    Path subject;
    Path clip;
    BooleanOperation operation;
    double area;
    size_t subPaths;
};

TEST(Boolean, AreasOfCombinedShapes) {
    const AreaCase cases[] = {
        {"overlapping union", box(0, 0, 10, 10), box(5, 5, 10, 10), BooleanOperation::Union, 175, 1},
        {"overlapping intersection", box(0, 0, 10, 10), box(5, 5, 10, 10), BooleanOperation::Intersection, 25,
         1},
        {"overlapping difference", box(0, 0, 10, 10), box(5, 5, 10, 10), BooleanOperation::Difference, 75, 1},
        {"shared edge welds into one", box(0, 0, 10, 10), box(10, 0, 10, 10), BooleanOperation::Union, 200,
         1},
        {"shared edge part welds", box(0, 0, 10, 10), box(10, 2, 5, 4), BooleanOperation::Union, 120, 1},
        {"same square", box(0, 0, 10, 10), box(0, 0, 10, 10), BooleanOperation::Union, 100, 1},
        {"disjoint intersection", box(0, 0, 10, 10), box(20, 0, 5, 5), BooleanOperation::Intersection, 0, 0},
        {"disjoint union", box(0, 0, 10, 10), box(20, 0, 5, 5), BooleanOperation::Union, 125, 2},
        {"hole", box(0, 0, 10, 10), box(2, 2, 2, 2), BooleanOperation::Difference, 96, 2},
        {"touching corner only", box(0, 0, 10, 10), box(10, 10, 5, 5), BooleanOperation::Intersection, 0, 0},
        {"shared edge cuts nothing", box(0, 0, 10, 10), box(10, 0, 10, 10), BooleanOperation::Difference, 100,
         1},
        {"shared edge has no area", box(0, 0, 10, 10), box(10, 0, 10, 10), BooleanOperation::Intersection, 0,
         0},
        {"cut along an edge", box(0, 0, 10, 10), box(0, 0, 5, 10), BooleanOperation::Difference, 50, 1},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Path result = combine(c.subject, c.clip, c.operation);
        EXPECT_NEAR(areaOf(result), c.area, 1e-6);
        EXPECT_EQ(result.subPaths.size(), c.subPaths);
        for (const SubPath& subPath : result.subPaths) EXPECT_TRUE(subPath.closed);
    }
}

TEST(Boolean, KeepsTheSourceCurvesWhereTheySurvive) {
    const Path circle = Path::ellipse({0, 0, 20, 20});
    // Parts of the source curves stray from the circle no more than the curves themselves.
    const double own = strayFromCircle(circle, {10, 10}, 10) + 1e-5;
    // Wholly inside: the very same four curves come back.
    const Path inside = combine(circle, box(-5, -5, 30, 30), BooleanOperation::Intersection);
    ASSERT_EQ(inside.subPaths.size(), 1u);
    EXPECT_EQ(curvedSegments(inside), 4);
    EXPECT_LT(strayFromCircle(inside, {10, 10}, 10), own);
    EXPECT_NEAR(areaOf(inside), areaOf(circle), 1e-6);

    // Cut in half: two quarter curves stay whole, the cut ones are parts of theirs, the cut is a line.
    const Path half = combine(circle, box(-5, -5, 30, 15), BooleanOperation::Intersection);
    ASSERT_EQ(half.subPaths.size(), 1u);
    EXPECT_EQ(curvedSegments(half), 2);
    EXPECT_EQ(half.subPaths[0].segments.size(), 3u);
    EXPECT_LT(strayFromCircle(half, {10, 10}, 10), own);
    EXPECT_NEAR(areaOf(half), areaOf(circle) / 2, 0.05);

    // Cut off-centre: the parts of curves are still on the circle.
    const Path slice = combine(circle, box(3.3, -5, 30, 9.1), BooleanOperation::Intersection);
    EXPECT_GT(curvedSegments(slice), 0);
    EXPECT_LE(curvedSegments(slice), 3);
    EXPECT_LT(strayFromCircle(slice, {10, 10}, 10), own);
}

TEST(Boolean, WeldsCurvesAndLinesWithoutASeam) {
    // A disc welded to a square over its centre: one outline, three quarter curves of the disc.
    const Path welded = combine(Path::ellipse({0, 0, 20, 20}), box(10, 0, 20, 10), BooleanOperation::Union);
    ASSERT_EQ(welded.subPaths.size(), 1u);
    EXPECT_EQ(curvedSegments(welded), 3);
    EXPECT_LT(strayFromCircle(welded, {10, 10}, 10),
              strayFromCircle(Path::ellipse({0, 0, 20, 20}), {10, 10}, 10) + 1e-5);

    const Path all = unite({box(0, 0, 10, 10), box(10, 0, 10, 10), box(0, 10, 20, 5)});
    ASSERT_EQ(all.subPaths.size(), 1u);
    EXPECT_NEAR(areaOf(all), 300, 1e-6);
}

TEST(Boolean, ClipsOpenLinesAndKeepsThemInAUnion) {
    const Path line = Path::line({-5, 5}, {15, 5});
    const Path inside = combine(line, box(0, 0, 10, 10), BooleanOperation::Intersection);
    ASSERT_EQ(inside.subPaths.size(), 1u);
    EXPECT_FALSE(inside.subPaths[0].closed);
    const Box bounds = *inside.bounds();
    EXPECT_NEAR(bounds.x, 0, 1e-6);
    EXPECT_NEAR(bounds.right(), 10, 1e-6);

    const Path outside = combine(line, box(0, 0, 10, 10), BooleanOperation::Difference);
    EXPECT_EQ(outside.subPaths.size(), 2u);
    // A union has nothing to cut a line with: the square and the whole line.
    const Path both = combine(line, box(0, 0, 10, 10), BooleanOperation::Union);
    ASSERT_EQ(both.subPaths.size(), 2u);
    EXPECT_EQ(both.subPaths[1], line.subPaths[0]);
}

TEST(Boolean, HonoursEachOperandsFillRule) {
    // Two nested squares: a ring under even-odd, the whole square under non-zero when both run one way.
    Path nested = box(0, 0, 10, 10);
    nested.append(box(2, 2, 6, 6));
    EXPECT_NEAR(areaOf(nested), 64, 1e-6);
    nested.fillRule = FillRule::NonZero;
    EXPECT_NEAR(areaOf(nested), 100, 1e-6);
    nested.fillRule = FillRule::EvenOdd;
    EXPECT_NEAR(areaOf(combine(nested, box(0, 0, 5, 10), BooleanOperation::Intersection)), 32, 1e-6);
}

}  // namespace
}  // namespace ovelin::drawing
