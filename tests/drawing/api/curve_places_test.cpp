#include "fixture.h"

namespace ovelin {
namespace {

using CurvePlaces = HostFixture;

// Asked of many points at once, a curve places each as it would alone: a ring (a circle with a square
// hole), an open line beside it, points on every side, near every edge and on the corners.
TEST_F(CurvePlaces, ManyPointsArePlacedAsEachAlone) {
    HostShape ring = layer.CreateEllipse2(50, 50, 30, 30);
    ring.ConvertToCurves();
    HostCurve curve = ring.Curve();
    curve.CreateSubPathThrough({{40, 40}, {60, 40}, {60, 60}, {40, 60}}, true);
    curve.CreateSubPathThrough({{0, 0}, {100, 0}});
    std::vector<Point> points;
    for (double x = -5; x <= 105; x += 2.5)
        for (double y = -5; y <= 105; y += 2.5) points.push_back({x, y});
    for (const Point corner :
         {Point{40, 40}, Point{60, 60}, Point{50, 80.005}, Point{50, 0.02}, Point{20, 50}})
        points.push_back(corner);
    for (const double tolerance : {0.0, 0.01, 0.5}) {
        const std::vector<PointPlace> places = curve.PlacesOf(points, tolerance);
        ASSERT_EQ(places.size(), points.size());
        int inside = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(places[i], curve.IsOnCurve(points[i].x, points[i].y, tolerance))
                << points[i].x << " " << points[i].y << " " << tolerance;
            inside += places[i] == PointPlace::Inside;
        }
        EXPECT_GT(inside, 100);
    }
    EXPECT_EQ(curve.PlacesOf({{50, 50}, {50, 70}, {50, 0.005}}),
              (std::vector<PointPlace>{PointPlace::Outside, PointPlace::Inside, PointPlace::OnOutline}));
}

}  // namespace
}  // namespace ovelin
