#include "drawing/geometry/bezier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovelin::drawing {
namespace {

// y = x² for x from 0 to 1 and y = 1 - x², as cubics (raised from their quadratics).
const Cubic kParabola{{0, 0}, {1.0 / 3, 0}, {2.0 / 3, 1.0 / 3}, {1, 1}};
const Cubic kFalling{{0, 1}, {1.0 / 3, 1}, {2.0 / 3, 2.0 / 3}, {1, 0}};

/// Arc length of y = x² from 0 to a.
double parabolaLength(double a) { return a * std::sqrt(1 + 4 * a * a) / 2 + std::asinh(2 * a) / 4; }

TEST(Bezier, ArcLengthsAreTrueLengths) {
    struct Case {
        const char* name;
        Cubic curve;
        double from, to, length;
    };
    const Case cases[] = {
        {"parabola", kParabola, 0, 1, parabolaLength(1)},
        {"half a parabola", kParabola, 0, 0.5, parabolaLength(0.5)},  // x runs evenly with t
        {"uneven straight line", {{0, 0}, {1, 0}, {2, 0}, {10, 0}}, 0, 1, 10},
        {"control on its end", {{0, 0}, {0, 0}, {5, 0}, {5, 0}}, 0, 1, 5},
        {"empty stretch", kParabola, 0.7, 0.7, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(arcLength(c.curve, c.from, c.to), c.length, 1e-10) << c.name;
}

TEST(Bezier, TheParameterAtALengthReachesIt) {
    const double whole = arcLength(kParabola);
    for (const double share : {0.0, 0.1, 0.37, 0.5, 0.93, 1.0}) {
        const double t = parameterAtLength(kParabola, share * whole, whole);
        EXPECT_NEAR(arcLength(kParabola, 0, t), share * whole, 1e-9) << share;
    }
    EXPECT_EQ(parameterAtLength(kParabola, -1, whole), 0);
    EXPECT_EQ(parameterAtLength(kParabola, whole + 1, whole), 1);
}

TEST(Bezier, FlatteningStaysWithinItsTolerance) {
    std::vector<Point> points{kParabola.p0};
    std::vector<double> parameters;
    flatten(kParabola, 1e-4, points, &parameters);
    ASSERT_EQ(points.size(), parameters.size() + 1);
    EXPECT_EQ(points.back(), kParabola.p3);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // The curve between two points keeps to their chord.
        const double from = i == 0 ? 0 : parameters[i - 1], to = parameters[i];
        const Point middle = kParabola.at((from + to) / 2);
        const Point chord = points[i + 1] - points[i];
        const double off = std::abs((middle.x - points[i].x) * chord.y - (middle.y - points[i].y) * chord.x) /
                           std::hypot(chord.x, chord.y);
        EXPECT_LE(off, 1e-4);
    }
}

TEST(Bezier, CrossingsAreFoundOnBothCurves) {
    const std::vector<CubicCrossing> found = crossings(kParabola, kFalling);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].at.x, std::sqrt(0.5), 1e-10);
    EXPECT_NEAR(found[0].at.y, 0.5, 1e-10);
    EXPECT_NEAR(found[0].t, std::sqrt(0.5), 1e-10);
    EXPECT_NEAR(found[0].u, std::sqrt(0.5), 1e-10);

    // A line through an S crosses it three times, in order along the line.
    const Cubic s{{0, 0}, {10, 20}, {0, -20}, {10, 0}};
    const std::vector<CubicCrossing> three = crossings(Cubic::line({-5, 0}, {15, 0}), s);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_LT(three[0].t, three[1].t);
    EXPECT_LT(three[1].t, three[2].t);
    for (const CubicCrossing& c : three) {
        EXPECT_NEAR(c.at.y, 0, 1e-10);
        EXPECT_NEAR(s.at(c.u).y, 0, 1e-10);
    }
    EXPECT_TRUE(crossings(kParabola, Cubic::line({0, 2}, {1, 2})).empty());
    // A line along the top of a quarter circle touches it once, at its end.
    constexpr double k = 0.5522847498307936 * 50;
    const Cubic quarter{{100, 150}, {100 + k, 150}, {150, 100 + k}, {150, 100}};
    const std::vector<CubicCrossing> touch = crossings(Cubic::line({50, 150}, {130, 150}), quarter);
    ASSERT_EQ(touch.size(), 1u);
    EXPECT_NEAR(touch[0].at.x, 100, 1e-6);
    EXPECT_TRUE(crossings(Cubic::line({0, 0}, {4, 0}), Cubic::line({1, 0}, {3, 0})).empty());
}

TEST(Bezier, PiecesOfOneCurveJoinBackIntoIt) {
    for (const double t : {0.2, 0.5, 0.81}) {
        const auto [left, right] = kParabola.split(t);
        const JoinedCubic joined = joinCubics(left, right);
        EXPECT_EQ(joined.deviation, 0) << t;
        for (const auto& [got, want] :
             {std::pair{joined.curve.p1, kParabola.p1}, {joined.curve.p2, kParabola.p2}}) {
            EXPECT_NEAR(got.x, want.x, 1e-9) << t;
            EXPECT_NEAR(got.y, want.y, 1e-9) << t;
        }
    }
}

TEST(Bezier, OtherPairsJoinIntoTheNearestCurveWithTheirEndDirections) {
    // Two quarter circles of radius 10 make a half circle, which one cubic can only come close to.
    constexpr double k = 0.5522847498307936 * 10;
    const Cubic first{{0, 10}, {k, 10}, {10, k}, {10, 0}};
    const Cubic second{{10, 0}, {10, -k}, {k, -10}, {0, -10}};
    const JoinedCubic joined = joinCubics(first, second);
    EXPECT_GT(joined.deviation, 0.01);
    EXPECT_LT(joined.deviation, 1.0);
    EXPECT_NEAR(joined.curve.p1.y, 10, 1e-12);  // leaves along +x, arrives along -x
    EXPECT_NEAR(joined.curve.p2.y, -10, 1e-12);
    EXPECT_GT(joined.curve.p1.x, k);
    // The figure is the farthest of the pieces' points from the new curve.
    double farthest = 0;
    for (const Cubic& piece : {first, second})
        for (int i = 0; i <= 100; ++i)
            farthest = std::max(farthest, distanceTo(joined.curve, piece.at(i / 100.0)));
    EXPECT_NEAR(joined.deviation, farthest, 0.01);
}

}  // namespace
}  // namespace ovelin::drawing
