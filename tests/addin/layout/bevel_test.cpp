#include "addin/layout/bevel.h"

#include <gtest/gtest.h>

#include "host/host.h"

namespace ovelin {
namespace {

TEST(BevelTest, ACrossingGetsItsSlopeOnTheSideTheKindAndDirectionChoose) {
    // A crossing at 10, the narrow slope 0.5, the wide one 1.5; `inside` lists the offsets that lie on
    // the kind's side of the outline.
    struct Case {
        BevelKind kind;
        BevelSide side;
        double span;
        std::vector<double> inside;
        std::vector<double> nodes;
    };
    const auto I = BevelKind::Inner, O = BevelKind::Outer;
    const auto L = BevelSide::Left, R = BevelSide::Right;
    const Case cases[] = {
        {I, R, 30, {10.5}, {10.5}},             // narrow slope ahead, taken
        {I, R, 30, {8.5}, {8.5}},               // else the wide one behind
        {I, R, 30, {}, {}},                     // neither: the crossing keeps only its own node
        {I, L, 30, {9.5}, {9.5}},               // the mirror
        {I, L, 30, {11.5}, {11.5}},             //
        {I, L, 0, {11.5}, {11.5}},              // the inner kind knows no narrow crossings
        {O, L, 30, {10.5}, {10.5}},             // the outer kind tries ahead going left
        {O, L, 30, {8.5}, {8.5}},               //
        {O, R, 30, {9.5}, {9.5}},               //
        {O, R, 30, {11.5}, {11.5}},             //
        {O, L, 0.4, {10.5, 9.5}, {10.5, 9.5}},  // narrow: one more node behind
        {O, L, 0.4, {}, {8.5}},                 // the node before it stays untested
        {O, L, 0.5, {}, {}},                    // not narrow at the width itself
        {O, R, 1.4, {11.5}, {11.5, 11.5}},      // narrow going right is below the wide width
        {O, R, 1.5, {}, {}},                    //
    };
    for (const Case& c : cases) {
        BevelOptions options;
        options.kind = c.kind;
        options.side = c.side;
        const auto accepted = [&](double offset) {
            for (const double at : c.inside)
                if (std::abs(at - offset) < 1e-9) return true;
            return false;
        };
        EXPECT_EQ(slopeOffsets(10, c.span, options, accepted), c.nodes)
            << int(c.kind) << int(c.side) << " " << c.span;
    }
}

class BevelCommandTest : public testing::Test {
protected:
    BevelCommandTest() {
        document_ = application_.CreateDocument(210, 297);
        layer_ = document_.ActiveLayer();
    }
    ~BevelCommandTest() override { document_.Close(); }

    /// Three lying lines at y 10, 20 and 30 from x 0 to 100, a short one at y 25 from 40 to 50, and a
    /// standing one at x 45; grouped.
    HostShape texture() {
        std::vector<HostShape> lines;
        for (const double y : {10, 20, 30}) lines.push_back(layer_.CreateLineSegment(0, y, 100, y));
        lines.push_back(layer_.CreateLineSegment(40, 25, 50, 25));
        lines.push_back(layer_.CreateLineSegment(45, 0, 45, 50));
        document_.ClearSelection();
        document_.SelectShapes(lines);
        return document_.SelectionShape().Group();
    }
    static std::vector<Point> nodesOf(const HostShape& line) {
        std::vector<Point> points;
        const HostNodes nodes = line.Curve().Nodes();
        for (int i = 1; i <= nodes.Count(); ++i) points.push_back(nodes.Item(i).GetPosition());
        return points;
    }
    static void expectNodes(const HostShape& line, const std::vector<Point>& expected) {
        const std::vector<Point> got = nodesOf(line);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, 1e-6) << i;
            EXPECT_NEAR(got[i].y, expected[i].y, 1e-6) << i;
        }
    }

    HostApplication application_;
    HostDocument document_;
    HostLayer layer_;
};

TEST_F(BevelCommandTest, TheInnerBevelShiftsWhatRunsUnderTheCutterOverItsSlopes) {
    HostShape group = texture();
    const HostShapes members = group.Shapes();  // Front first: the standing line first.
    HostShape cutter = layer_.CreateRectangle2(30, 15, 30, 20);
    // The cutter selected first: the lines are the lower one all the same.
    document_.ClearSelection();
    document_.SelectShapes({cutter, group});
    BevelOptions options;
    options.side = BevelSide::Right;
    const BevelResult result = makeBevel(document_, options);
    ASSERT_TRUE(result.done) << result.message;
    EXPECT_FALSE(cutter.Exists());
    EXPECT_EQ(document_.UndoName(), "内斜面");
    EXPECT_EQ(document_.SelectionRange().Count(), 0);
    // Going right: the narrow slope after the first crossing, the wide one before the second.
    expectNodes(members.Item(4), {{0, 20}, {30, 20}, {30.5, 21}, {58.5, 21}, {60, 20}, {100, 20}});
    expectNodes(members.Item(5), {{0, 10}, {100, 10}});  // outside: unchanged
    expectNodes(members.Item(2), {{40, 26}, {50, 26}});  // inside: shifted whole
    // Standing: it moves right, crossing the bottom at 15 and the top at 35.
    expectNodes(members.Item(1), {{45, 0}, {45, 15}, {46, 15.5}, {46, 33.5}, {45, 35}, {45, 50}});
    document_.Undo();
    EXPECT_TRUE(cutter.Exists());
    EXPECT_EQ(cutter.Type(), ShapeType::Rectangle);
    expectNodes(members.Item(4), {{0, 20}, {100, 20}});
}

TEST_F(BevelCommandTest, TheOuterBevelMovesTheCrossingsAndSlopesFromOutside) {
    HostShape group = texture();
    const HostShape line = group.Shapes().Item(4);
    // A cutter of two pieces, grouped: joined into one and both used up.
    HostShape a = layer_.CreateRectangle2(30, 15, 30, 20);
    HostShape b = layer_.CreateRectangle2(70, 18, 10, 4);
    document_.ClearSelection();
    document_.SelectShapes({a, b});
    HostShape cutter = document_.SelectionShape().Group();
    document_.ClearSelection();
    document_.SelectShapes({group, cutter});
    BevelOptions options;
    options.kind = BevelKind::Outer;
    options.side = BevelSide::Left;
    ASSERT_TRUE(makeBevel(document_, options).done);
    EXPECT_EQ(document_.UndoName(), "外斜面");
    EXPECT_FALSE(a.Exists() || b.Exists() || cutter.Exists());
    expectNodes(line, {{0, 20},
                       {28.5, 20},
                       {30, 21},
                       {60, 21},
                       {60.5, 20},
                       {68.5, 20},
                       {70, 21},
                       {80, 21},
                       {80.5, 20},
                       {100, 20}});
}

TEST_F(BevelCommandTest, AMemberWithoutASegmentIsLeftAsItIs) {
    HostCurve dot = document_.CreateCurve();
    dot.CreateSubPath(45, 25);
    std::vector<HostShape> members{layer_.CreateLineSegment(0, 20, 100, 20), layer_.CreateCurve(dot)};
    document_.SelectShapes(members);
    HostShape group = document_.SelectionShape().Group();
    HostShape cutter = layer_.CreateRectangle2(30, 15, 30, 20);
    document_.ClearSelection();
    document_.SelectShapes({group, cutter});
    ASSERT_TRUE(makeBevel(document_, {}).done);
    EXPECT_EQ(members[0].Curve().Nodes().Count(), 6);
    EXPECT_EQ(members[1].Curve().Nodes().Count(), 1);
}

TEST_F(BevelCommandTest, RefusesBeforeChangingAnything) {
    HostShape group = texture();
    HostShape cutter = layer_.CreateRectangle2(30, 15, 30, 20);
    HostShape other = layer_.CreateRectangle2(0, 100, 10, 10);
    const char* two = "只选择2个对象，其中底线纹为2个以上线条群组，并保证在底层！";
    struct Case {
        std::vector<HostShape> selected;
        const char* message;
    };
    const Case cases[] = {
        {{}, "请选择对象！"},
        {{cutter}, two},
        {{group, cutter, other}, two},
        // The lower of the two is no group.
        {{cutter, other}, two},
    };
    for (const Case& c : cases) {
        document_.ClearSelection();
        if (!c.selected.empty()) document_.SelectShapes(c.selected);
        const BevelResult result = makeBevel(document_, {});
        EXPECT_FALSE(result.done);
        EXPECT_EQ(result.message, c.message);
    }
    // The group put in front of the cutter: the lower one is now the rectangle, which is refused
    // before anything is converted.
    group.OrderToFront();
    document_.ClearSelection();
    document_.SelectShapes({group, cutter});
    EXPECT_EQ(makeBevel(document_, {}).message, two);
    EXPECT_EQ(cutter.Type(), ShapeType::Rectangle);
    EXPECT_TRUE(cutter.Exists());
    EXPECT_FALSE(document_.CanUndo() && document_.UndoName() == "内斜面");
}

}  // namespace
}  // namespace ovelin
