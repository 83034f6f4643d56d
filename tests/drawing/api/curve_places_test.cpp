#include "fixture.h"

namespace ovelin {
namespace {

using CurvePlaces = HostFixture;

// Many points asked of at once: a ring (a circle of radius 30 round (50, 50) with a square hole from 40
// to 60) and an open line beside it, which has an outline but no inside.
TEST_F(CurvePlaces, ManyPointsArePlacedInOneQuestion) {
    HostShape ring = layer.CreateEllipse2(50, 50, 30, 30);
    ring.ConvertToCurves();
    HostCurve curve = ring.Curve();
    curve.CreateSubPathThrough({{40, 40}, {60, 40}, {60, 60}, {40, 60}}, true);
    curve.CreateSubPathThrough({{0, 0}, {100, 0}});
    const auto O = PointPlace::Outside, L = PointPlace::OnOutline, I = PointPlace::Inside;
    struct Case {
        Point point;
        PointPlace place;
    };
    const Case cases[] = {
        {{50, 70}, I},     {{25, 50}, I},    {{50, 50}, O},  // in the hole
        {{50, 79.995}, L}, {{50, 80.02}, O}, {{50, 79.98}, I}, {{40, 40}, L},
        {{60, 50.005}, L}, {{59.98, 50}, O}, {{60.02, 50}, I}, {{50, 0.005}, L},  // beside the open line
        {{50, 0.02}, O},   {{-1, 50}, O},    {{101, 50}, O},   {{50, 110}, O},
        {{72, 72}, O},     {{70, 70}, I},
    };
    std::vector<Point> points;
    for (const Case& c : cases) points.push_back(c.point);
    const std::vector<PointPlace> places = curve.PlacesOf(points, 0.01);
    ASSERT_EQ(places.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(places[i], cases[i].place) << cases[i].point.x << " " << cases[i].point.y;
    // A wider tolerance takes in more of the outline.
    EXPECT_EQ(curve.PlacesOf({{50, 80.02}, {59.98, 50}}, 0.05), (std::vector<PointPlace>{L, L}));
    EXPECT_TRUE(curve.PlacesOf({}).empty());
}

}  // namespace
}  // namespace ovelin
