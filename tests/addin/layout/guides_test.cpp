#include "addin/layout/guides.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/host.h"

namespace ovelin {
namespace {

TEST(GuidesTest, TheBoxCommandsPutTheirGuidesOnTheBoundsMovedByTheOffset) {
    const Box box{10, 20, 30, 40};  // Right 40, top 60.
    const GuidePlan left{false, {8, 0}, {}, 90}, top{false, {0, 62}, {}, 0};
    const GuidePlan right{false, {42, 0}, {}, 90}, bottom{false, {0, 18}, {}, 0};
    struct Case {
        int index;
        std::vector<GuidePlan> guides;
    };
    const Case cases[] = {
        {1, {left}},
        {2, {top}},
        {3, {right}},
        {4, {bottom}},
        {5, {left, top, right, bottom}},
        // The centre lines shift by the offset too, right and up.
        {6, {{false, {27, 0}, {}, 90}, {false, {0, 42}, {}, 0}}},
        // The diagonals ignore it.
        {7, {{true, {10, 20}, {40, 60}, 0}, {true, {10, 60}, {40, 20}, 0}}},
        {0, {}},
        {8, {}},
        {15, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(boxGuides(c.index, box, 2), c.guides) << c.index;
    // A negative offset moves the edge guides inward.
    EXPECT_EQ(boxGuides(1, box, -3), (std::vector<GuidePlan>{{false, {13, 0}, {}, 90}}));
}

class GuideCommandTest : public testing::Test {
protected:
    GuideCommandTest() { document_ = application_.CreateDocument(210, 297); }
    ~GuideCommandTest() override { document_.Close(); }

    HostShape curve(const std::vector<Point>& points, bool closed) {
        HostCurve path = document_.CreateCurve();
        path.CreateSubPathThrough(points, closed);
        HostShape shape = document_.ActiveLayer().CreateCurve(path);
        shape.Select();
        return shape;
    }
    HostShapes guides() const { return document_.MasterPage().GuidesLayer().Shapes(); }
    /// The guides as their two ends, oldest first.
    std::vector<std::pair<Point, Point>> lines() const {
        std::vector<std::pair<Point, Point>> result;
        const HostShapes all = guides();
        for (int i = all.Count(); i >= 1; --i) {
            const HostNodes nodes = all.Item(i).Curve().Nodes();
            result.push_back({nodes.First().GetPosition(), nodes.Last().GetPosition()});
        }
        return result;
    }
    /// Whether the guide's line passes through `p` in the direction `degrees` (either way).
    static bool runsThrough(const std::pair<Point, Point>& line, Point p, double degrees) {
        const Point d{line.second.x - line.first.x, line.second.y - line.first.y};
        const double length = std::hypot(d.x, d.y);
        const double a = degrees * std::acos(-1.0) / 180;
        const double across = std::abs(d.x * std::sin(a) - d.y * std::cos(a)) / length;
        const double off = std::abs((p.x - line.first.x) * d.y - (p.y - line.first.y) * d.x) / length;
        return across < 1e-6 && off < 1e-6;
    }

    HostApplication application_;
    HostDocument document_;
};

TEST_F(GuideCommandTest, CornerGuidesJoinTheNodesAndCloseAClosedCurve) {
    curve({{0, 0}, {40, 0}, {40, 30}, {0, 30}}, true);
    const GuideResult result = addGuides(document_, 10, {});
    ASSERT_EQ(result.message, "");
    EXPECT_EQ(result.made, 4);
    const auto made = lines();
    ASSERT_EQ(made.size(), 4u);
    EXPECT_TRUE(runsThrough(made[0], {0, 0}, 0) && runsThrough(made[0], {40, 0}, 0));
    EXPECT_TRUE(runsThrough(made[1], {40, 0}, 90));
    EXPECT_TRUE(runsThrough(made[2], {0, 30}, 0));
    EXPECT_TRUE(runsThrough(made[3], {0, 0}, 90));  // The closing edge, last.
    EXPECT_EQ(document_.UndoName(), "辅助线");
    document_.Undo();
    EXPECT_EQ(guides().Count(), 0);
    // A node doubled on its spot gives no guide of its own; the other edges get theirs.
    curve({{0, 0}, {40, 0}, {40, 0}, {40, 30}}, true);
    EXPECT_EQ(addGuides(document_, 10, {}).made, 3);
}

TEST_F(GuideCommandTest, NodeGuidesFollowTheSelectedNodes) {
    HostShape shape = curve({{0, 0}, {40, 0}, {40, 30}}, false);
    HostCurve path = shape.Curve();
    // The whole line, through its first and last nodes.
    ASSERT_EQ(addGuides(document_, 8, {}).made, 1);
    EXPECT_TRUE(runsThrough(lines()[0], {0, 0}, 36.86989764584402));
    // With no node selected, the three corners are taken.
    shape.Select();
    ASSERT_EQ(addGuides(document_, 9, {}).made, 2);
    EXPECT_TRUE(runsThrough(lines()[2], {40, 30}, 90));
    // One node: a cross of the tangent and the normal, taken at the middle of the node's segment.
    shape.Select();
    HostNodeRange one;
    one.Add(path.Nodes().Item(2));
    one.CreateSelection();
    ASSERT_EQ(addGuides(document_, 13, {}).made, 2);
    EXPECT_TRUE(runsThrough(lines()[3], {40, 0}, 0));
    EXPECT_TRUE(runsThrough(lines()[4], {40, 0}, 90));
    // Through the node at an angle, both coordinates moved by the offset.
    shape.Select();
    ASSERT_EQ(addGuides(document_, 14, {2, 30}).made, 1);
    EXPECT_TRUE(runsThrough(lines()[5], {42, 2}, 30));
    one.Add(path.Nodes().Item(3));
    one.CreateSelection();
    shape.Select();
    ASSERT_EQ(addGuides(document_, 12, {}).made, 1);
    EXPECT_TRUE(runsThrough(lines()[6], {40, 0}, 90));
}

TEST_F(GuideCommandTest, TangentGuidesTouchACircleInTheDirectionAsked) {
    HostShape circle = document_.ActiveLayer().CreateEllipse2(100, 100, 20, 20);
    circle.ConvertToCurves();
    circle.Select();
    ASSERT_GE(addGuides(document_, 11, {0, 30}).made, 2);
    bool above = false, below = false;
    for (const auto& line : lines()) {
        // At 30 degrees, touching: the line is the radius away from the centre.
        const Point d{line.second.x - line.first.x, line.second.y - line.first.y};
        EXPECT_NEAR(std::atan2(d.y, d.x) * 180 / std::acos(-1.0), -150, 1e-6);
        const double side = ((100 - line.first.x) * d.y - (100 - line.first.y) * d.x) / std::hypot(d.x, d.y);
        EXPECT_NEAR(std::abs(side), 20, 0.01);  // The Bézier circle strays by a few microns.
        (side > 0 ? above : below) = true;
    }
    EXPECT_TRUE(above && below);
    // Each turns about the point where it touches.
    const HostShapes all = guides();
    for (int i = 1; i <= all.Count(); ++i)
        EXPECT_NEAR(std::hypot(all.Item(i).RotationCenterX() - 100, all.Item(i).RotationCenterY() - 100), 20,
                    0.01);
    // Straight segments give none.
    curve({{0, 0}, {10, 10}}, false);
    EXPECT_EQ(addGuides(document_, 11, {0, 45}).made, 0);
}

TEST_F(GuideCommandTest, RefusalsMakeNothing) {
    struct Case {
        int index;
        bool rectangle;
        int selectedNodes;
        const char* message;
    };
    const Case cases[] = {
        {8, true, 0, "只能选曲线"},
        {11, true, 0, "只能选曲线"},
        {9, false, 0, "请选择3个折角节点"},  // four nodes, all taken
        {9, false, 2, "请选择3个折角节点"},
        {10, false, 2, "请选择3个以上折角节点"},
        {12, false, 1, "请选择2个节点"},
        {13, false, 0, "请选择1个节点"},
        {14, false, 2, "请选择1个节点"},
        {0, false, 0, ""},
        {15, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        HostShape shape = c.rectangle ? document_.ActiveLayer().CreateRectangle2(0, 0, 10, 10)
                                      : curve({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
        shape.Select();
        if (c.selectedNodes > 0) {
            HostNodeRange nodes;
            for (int i = 1; i <= c.selectedNodes; ++i) nodes.Add(shape.Curve().Nodes().Item(i));
            nodes.CreateSelection();
        }
        const GuideResult result = addGuides(document_, c.index, {});
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.made, 0);
        EXPECT_EQ(guides().Count(), 0);
    }
    document_.ClearSelection();
    EXPECT_EQ(addGuides(document_, 5, {}).made, 0);  // No active shape: nothing, silently.
}

}  // namespace
}  // namespace ovelin
