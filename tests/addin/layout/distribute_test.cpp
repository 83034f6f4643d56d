/*
 * Checks how objects are lined up with a gap, either around a clicked reference or starting from
 * the outermost of them. The planning functions are tried first on plain boxes of x, y, width and
 * height, with y growing upward. The last test then runs both commands on a real document, where
 * the outcome, the undo step and the selection count as well.
 */
#include "addin/layout/distribute.h"

#include <gtest/gtest.h>

#include "host/host.h"
#include "platform/prompts.h"
#include "support/recording_prompter.h"

namespace ovelin {
namespace {

// The row alignment acts across a horizontal layout and the column alignment across a vertical
// one, so a case sets just the one its direction uses.
DistributeOptions way(Direction direction, double gap, Cross row = Cross::None, Cross column = Cross::None) {
    return {direction, gap, row, column};
}

TEST(DistributeTest, LaysOutAroundTheReferenceWithTheGapBetweenAll) {
    const Box r{100, 100, 10, 20};
    struct Case {
        const char* what;
        std::vector<DistributeItem> items;
        DistributeOptions options;
        std::vector<Box> placed;
    };
    // The placed boxes stand in the order of the items, not in the order of the layout. In the
    // first case the object at x 20 comes first, at 110 + 2 = 112, and the one at x 50 follows at
    // 112 + 4 + 2 = 118. Centred on the reference's middle at y 110, their bottoms are 106 and
    // 108.
    const Case cases[] = {
        {"right, in their order, centred across",
         {{{50, 0, 6, 4}}, {{20, 50, 4, 8}}},
         way(Direction::Right, 2, Cross::Middle),
         {{118, 108, 6, 4}, {112, 106, 4, 8}}},
        {"left, nearest first",
         {{{50, 0, 6, 4}}, {{20, 50, 4, 8}}},
         way(Direction::Left, 1),
         {{93, 0, 6, 4}, {88, 50, 4, 8}}},
        {"up with left edges",
         {{{0, 10, 5, 5}}, {{0, 0, 5, 3}}},
         way(Direction::Up, 0, Cross::None, Cross::Low),
         {{100, 123, 5, 5}, {100, 120, 5, 3}}},
        {"down with right edges",
         {{{0, 10, 5, 5}}, {{0, 0, 5, 3}}},
         way(Direction::Down, 1, Cross::None, Cross::High),
         {{105, 94, 5, 5}, {105, 90, 5, 3}}},
        {"both sides keep their side; an equal key goes left",
         {{{100, 0, 2, 2}}, {{300, 0, 3, 3}}, {{0, 0, 4, 4}}},
         way(Direction::LeftRight, 0, Cross::Low),
         {{98, 100, 2, 2}, {110, 100, 3, 3}, {94, 100, 4, 4}}},
        {"the reference among them stays",
         {{{100, 100, 10, 20}, true}, {{0, 0, 5, 5}}},
         way(Direction::Right, 3, Cross::High),
         {{100, 100, 10, 20}, {113, 115, 5, 5}}},
    };
    for (const Case& c : cases) EXPECT_EQ(planAroundReference(c.items, r, c.options), c.placed) << c.what;
}

// The anchor lies opposite to the direction: going right starts from the leftmost object, going up
// from the lowest. Boxes 1 and 2 share the left edge 0, and the first one wins.
TEST(DistributeTest, FindsTheOutermostObject) {
    const std::vector<Box> boxes{{10, 10, 5.2, 5}, {0, 0, 15.7, 5}, {0, 20, 3, 5}};
    EXPECT_EQ(outermostItem(boxes, Direction::Right), 1);
    EXPECT_EQ(outermostItem(boxes, Direction::Up), 1);
    // Right edges 15.2 and 15.7 lie in the same millimetre: the first in selection order stays.
    EXPECT_EQ(outermostItem(boxes, Direction::Left), 0);
    EXPECT_EQ(outermostItem(boxes, Direction::Down), 2);
    EXPECT_EQ(outermostItem({}, Direction::Down), -1);
}

TEST(DistributeTest, LaysOutFromTheOutermostObject) {
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        DistributeOptions options;
        std::vector<Box> placed;
    };
    // In the case going down, the box with its top at 60 stays. The next top is 50 - 1 = 49, which
    // puts the box of height 4 at 45, and the last lands at 45 - 1 - 2 = 42. Their centres share x
    // 5.
    const Case cases[] = {
        {"right with tops",
         {{0, 0, 10, 10}, {30, 5, 5, 3}},
         way(Direction::Right, 3, Cross::High),
         {{0, 0, 10, 10}, {13, 7, 5, 3}}},
        {"an object on the anchor's left edge is laid out too",
         {{0, 0, 10, 10}, {0, 20, 4, 4}, {40, 0, 2, 2}},
         way(Direction::Right, 1),
         {{0, 0, 10, 10}, {11, 20, 4, 4}, {16, 0, 2, 2}}},
        {"left, the rightmost stays",
         {{0, 0, 4, 4}, {20, 0, 5, 5}},
         way(Direction::Left, 2),
         {{14, 0, 4, 4}, {20, 0, 5, 5}}},
        {"down with centres, the highest first",
         {{0, 0, 2, 2}, {0, 50, 10, 10}, {0, 20, 4, 4}},
         way(Direction::Down, 1, Cross::None, Cross::Middle),
         {{4, 42, 2, 2}, {0, 50, 10, 10}, {3, 45, 4, 4}}},
        {"up, the lowest stays",
         {{0, 30, 2, 2}, {0, 0, 3, 3}},
         way(Direction::Up, 0),
         {{0, 3, 2, 2}, {0, 0, 3, 3}}},
        {"one object stays", {{5, 5, 1, 1}}, way(Direction::Right, 9), {{5, 5, 1, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(planFromOutermost(c.boxes, c.options), c.placed) << c.what;
}

TEST(DistributeTest, AGapThatIsNoNumberIsNone) {
    EXPECT_EQ(gapOf("2.5"), 2.5);
    EXPECT_EQ(gapOf(" 3 "), 3);
    EXPECT_EQ(gapOf(""), 0);
    EXPECT_EQ(gapOf("abc"), 0);
    // The whole text has to be a number apart from blanks around it; a unit after it makes the gap
    // 0.
    EXPECT_EQ(gapOf("3mm"), 0);
}

TEST(DistributeTest, RunsOnTheDocumentAsOneStep) {
    test::RecordingPrompter clicker;
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    HostLayer layer = document.ActiveLayer();
    HostShape reference = layer.CreateRectangle2(100, 100, 10, 20);
    reference.Fill().ApplyUniformFill(application.CreateCMYKColor(0, 0, 0, 100));
    HostShape a = layer.CreateRectangle2(0, 0, 5, 5);
    HostShape b = layer.CreateRectangle2(20, 40, 4, 4);
    document.SelectShapes(std::vector<HostShape>{a, b});

    // No pick is set yet, which counts as a cancelled click.
    EXPECT_EQ(distributeAroundClick(document, way(Direction::Right, 2, Cross::High)),
              DistributeOutcome::Cancelled);
    clicker.picked = Pick{1, 200};
    EXPECT_EQ(distributeAroundClick(document, way(Direction::Right, 2)), DistributeOutcome::NothingClicked);
    EXPECT_EQ(a.GetBoundingBox(), (Box{0, 0, 5, 5}));
    // Neither failed attempt may leave an undo step.
    EXPECT_NE(document.UndoName(), "自动分布");

    clicker.picked = Pick{105, 110};
    EXPECT_EQ(distributeAroundClick(document, way(Direction::Right, 2, Cross::High)),
              DistributeOutcome::Done);
    // Both tops meet the reference's top at 120. The first object starts at 110 + 2 = 112, the
    // second at 112 + 5 + 2 = 119.
    EXPECT_EQ(a.GetBoundingBox(), (Box{112, 115, 5, 5}));
    EXPECT_EQ(b.GetBoundingBox(), (Box{119, 116, 4, 4}));
    EXPECT_EQ(reference.GetBoundingBox(), (Box{100, 100, 10, 20}));
    EXPECT_EQ(document.UndoName(), "自动分布");
    EXPECT_EQ(document.SelectionRange().Count(), 0);
    document.Undo();
    EXPECT_EQ(a.GetBoundingBox(), (Box{0, 0, 5, 5}));

    document.SelectShapes(std::vector<HostShape>{a, b, reference});
    EXPECT_EQ(distributeFromOutermost(document, way(Direction::Up, 1, Cross::None, Cross::Low)),
              DistributeOutcome::Done);
    // The lowest object stays at y 0 with its top at 5, so this one goes to 5 + 1 = 6 and the
    // reference to 10 + 1 = 11.
    EXPECT_EQ(b.GetBoundingBox(), (Box{0, 6, 4, 4}));
    EXPECT_EQ(reference.GetBoundingBox(), (Box{0, 11, 10, 20}));
    // This command keeps the selection, while the one with the click clears it.
    EXPECT_EQ(document.SelectionRange().Count(), 3);
    document.Close();
}

}  // namespace
}  // namespace ovelin
