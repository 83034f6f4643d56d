/*
 * Checks how a straight or cornered path is turned into a zigzag or a smooth wave. The distances
 * at which nodes go in are tested first as plain numbers, then makeWaveLine runs on a real
 * document and the resulting nodes are read back through the shape. It works on the document's
 * current selection, so a test has to select something before calling it, and a refusal comes back
 * as a message in the result.
 */
#include "addin/layout/wave.h"

#include <gtest/gtest.h>

#include "host/host.h"

namespace ovelin {
namespace {

// The count is round(length / step) - 1, with halves going to the even number: 10.5 gives 10 - 1 =
// 9 but 11.5 gives 12 - 1 = 11. A step of zero or less gives no nodes, and neither does a quotient
// as huge as 1e9 / 1e-3.
TEST(WaveTest, PutsANodeEveryStepButTheLast) {
    struct Case {
        double length, step;
        size_t count;
    };
    for (const Case& c : {Case{100, 1, 99}, Case{10.5, 1, 9}, Case{11.5, 1, 11}, Case{1.4, 1, 0},
                          Case{10, 0, 0}, Case{10, -1, 0}, Case{1e9, 1e-3, 0}, Case{10, 2.5, 3}})
        EXPECT_EQ(waveDistances(c.length, c.step).size(), c.count) << c.length << " " << c.step;
    EXPECT_EQ(waveDistances(10, 2.5), (std::vector<double>{2.5, 5, 7.5}));
}

class WaveLineTest : public testing::Test {
protected:
    WaveLineTest() { document_ = application_.CreateDocument(210, 297); }
    ~WaveLineTest() override { document_.Close(); }

    // Leaves the new shape selected, since that is where makeWaveLine looks for its path.
    HostShape line(const std::vector<Point>& points) {
        HostCurve curve = document_.CreateCurve();
        curve.CreateSubPathThrough(points);
        HostShape shape = document_.ActiveLayer().CreateCurve(curve);
        shape.Select();
        return shape;
    }

    HostApplication application_;
    HostDocument document_;
};

// The path is 8 long, so a step of 1 inserts 8 - 1 = 7 nodes, pushed 0.5 to alternate sides.
TEST_F(WaveLineTest, ABurstLineZigzagsAcrossThePathAndKeepsItsOwnNodes) {
    HostShape shape = line({{0, 0}, {4, 0}, {4, 4}});
    const WaveResult result = makeWaveLine(document_, {LineStyle::Burst, 1, 0.5});
    ASSERT_TRUE(result.done) << result.message;
    EXPECT_EQ(result.inserted, 7);
    const HostNodes nodes = shape.Curve().Nodes();
    ASSERT_EQ(nodes.Count(), 3 + 7);
    // Along the first leg the normal points up, along the second to the left; the first push is against
    // it. The corner at 4 is the path's own node and stays; the new node there follows the first leg.
    const std::vector<Point> expected{{0, 0},   {1, -0.5}, {2, 0.5}, {3, -0.5}, {4, 0},
                                      {4, 0.5}, {4.5, 1},  {3.5, 2}, {4.5, 3},  {4, 4}};
    for (int i = 1; i <= nodes.Count(); ++i) {
        const Point at = nodes.Item(i).GetPosition();
        EXPECT_NEAR(at.x, expected[size_t(i - 1)].x, 1e-9) << i;
        EXPECT_NEAR(at.y, expected[size_t(i - 1)].y, 1e-9) << i;
    }
    EXPECT_EQ(shape.Curve().Segments().Item(1).Type(), SegmentType::Line);
    EXPECT_EQ(document_.UndoName(), "爆炸线");
    document_.Undo();
    EXPECT_EQ(shape.Curve().Nodes().Count(), 3);
}

TEST_F(WaveLineTest, AWaveLinePassesSmoothlyThroughTheSameNodes) {
    HostShape shape = line({{0, 0}, {100, 0}});
    ASSERT_TRUE(makeWaveLine(document_, {LineStyle::Wave, 1, 1}).done);
    const HostNodes nodes = shape.Curve().Nodes();
    // The two ends stay and 99 nodes go between them, so even item numbers are the odd pushes,
    // against the normal.
    ASSERT_EQ(nodes.Count(), 101);
    EXPECT_EQ(nodes.Item(1).GetPosition(), (Point{0, 0}));
    EXPECT_EQ(nodes.Item(101).GetPosition(), (Point{100, 0}));
    for (int i = 2; i <= 100; ++i) {
        EXPECT_NEAR(nodes.Item(i).GetPosition().y, i % 2 == 0 ? -1 : 1, 1e-9) << i;
        EXPECT_EQ(nodes.Item(i).Type(), NodeType::Smooth);
    }
    EXPECT_EQ(shape.Curve().Segments().Item(50).Type(), SegmentType::Curve);
    EXPECT_EQ(document_.UndoName(), "波浪线");
}

// Each selection gets one check further than the last: nothing selected, then a shape that is no
// curve, then a curve with two subpaths.
TEST_F(WaveLineTest, RefusesWhatIsNoSinglePath) {
    document_.ClearSelection();
    EXPECT_EQ(makeWaveLine(document_, {}).message, "没有选择物件，请选择物件");
    document_.ActiveLayer().CreateRectangle2(0, 0, 10, 10).Select();
    EXPECT_EQ(makeWaveLine(document_, {}).message, "只能选择曲线对象！");
    HostCurve two = document_.CreateCurve();
    two.CreateSubPathThrough({{0, 0}, {1, 1}});
    two.CreateSubPathThrough({{5, 0}, {6, 1}});
    document_.ActiveLayer().CreateCurve(two).Select();
    EXPECT_EQ(makeWaveLine(document_, {}).message, "只能选择一个路径！");
    EXPECT_NE(document_.UndoName(), "波浪线");
}

}  // namespace
}  // namespace ovelin
