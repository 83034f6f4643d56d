/*
 * Checks the arithmetic behind the bleed on plain boxes, without a host document: edge contact,
 * trimming, the boxes of mirrored pieces and strips, and the progress text. Most tests run a table
 * of cases or the shared table of side rules through one function and compare the results with
 * numbers worked out by hand. All boxes have their origin at the bottom left, so top is y plus
 * height.
 */
#include "addin/bleed/plan.h"

#include <gtest/gtest.h>

namespace ovelin {
namespace {

// The right and top edges are deliberately fractional, so that lying within the deviation and
// sharing a whole millimetre give different answers.
constexpr Box kTrim{10, 20, 100.9 - 10, 200.3 - 20};  // right edge at 100.9, top at 200.3

TEST(BleedPlan, FindsTheEdgesAShapeLiesAt) {
    struct Case {
        const char* name;
        Box shape;
        std::array<bool, 4> at;  // right, left, top, bottom
        // These drive the trimming and do not simply count the flags: 0.35 inside the right edge
        // sets no flag but gives kx 1, and 0.1 inside the left edge sets a flag but gives kx 0.
        int kx, ky;
    };
    const Case cases[] = {
        {"the whole trim", kTrim, {true, true, true, true}, 2, 2},
        {"0.25 inside the right edge", {50, 50, 100.65 - 50, 10}, {true, false, false, false}, 1, 0},
        {"0.35 inside the right edge", {50, 50, 100.55 - 50, 10}, {false, false, false, false}, 1, 0},
        // The same whole millimetre counts for the trim even farther than the deviation.
        {"right edge at 100.05", {10, 50, 100.05 - 10, 10}, {false, true, false, false}, 2, 0},
        {"0.1 inside the left edge", {10.1, 50, 20, 10}, {false, true, false, false}, 0, 0},
        {"beyond the bottom", {40, 15, 20, 10}, {false, false, false, true}, 0, 0},
        {"top compared to three places", {40, 150, 20, 200.6 - 150}, {false, false, true, false}, 0, 1},
        {"inside", {40, 50, 20, 10}, {false, false, false, false}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a deviation of 0.3, a right edge at 100.65 is 0.25 away from 100.9 and counts as
        // touching, while one at 100.55 is 0.35 away and does not.
        const EdgeContact contact = edgeContact(kTrim, c.shape, 0.3);
        EXPECT_EQ(contact.at, c.at);
        EXPECT_EQ(contact.kx, c.kx);
        EXPECT_EQ(contact.ky, c.ky);
    }
}

TEST(BleedPlan, TrimsByTheCountedSidesAndKeepsSlivers) {
    EdgeContact both;
    both.kx = 2;
    both.ky = 1;
    // The width loses the trim twice and the height once: 50 - 2 * 0.2 = 49.6 and 30 - 0.2 = 29.8.
    EXPECT_EQ(trimmedSize({50, 30}, both, 0.2), (Size{49.6, 29.8}));
    EXPECT_EQ(trimmedSize({50, 30}, both, 0), (Size{50, 30}));
    // A hairline rule at the edge would vanish: it is kept untrimmed.
    EXPECT_EQ(trimmedSize({0.3, 30}, both, 0.2), std::nullopt);
    // One side without room is enough for the whole size to be refused, even though the width of
    // 50 could be trimmed.
    EXPECT_EQ(trimmedSize({50, 0}, both, 0.2), std::nullopt);
}

TEST(BleedPlan, PiecesMirrorOutwardsAndOverlapByTheShift) {
    const Box shape{0, 0, 40, 20};
    struct Case {
        BleedSide side;
        double factor, shift;
        Box piece;
    };
    const Case cases[] = {
        {BleedSide::Right, 1, 0, {40, 0, 40, 20}},       {BleedSide::Right, 10, 0.3, {39.7, 0, 400, 20}},
        {BleedSide::Left, 1, 0.3, {-39.7, 0, 40, 20}},   {BleedSide::Top, 1, 0.3, {0, 19.7, 40, 20}},
        {BleedSide::Bottom, 4, 0.5, {0, -79.5, 40, 80}},
    };
    for (const Case& c : cases) {
        // The table is indexed by the enum's value, so its rows have to stay in the order of
        // BleedSide.
        const BleedSideRule& rule = kBleedSides[static_cast<int>(c.side)];
        // For the bottom with factor 4 and shift 0.5, the height is 20 * 4 = 80, and the piece
        // starts at -80 + 0.5 = -79.5, so that its top overlaps the shape by 0.5.
        const Box piece = pieceBox(shape, rule, c.factor, c.shift);
        EXPECT_NEAR(piece.x, c.piece.x, 1e-9) << rule.name;
        EXPECT_NEAR(piece.y, c.piece.y, 1e-9) << rule.name;
        EXPECT_NEAR(piece.width, c.piece.width, 1e-9) << rule.name;
        EXPECT_NEAR(piece.height, c.piece.height, 1e-9) << rule.name;
        // The stretch mirrors across the edge: negative across it, 1 along it.
        const Point stretch = pieceStretch(rule, c.factor);
        EXPECT_EQ(rule.acrossVertical ? stretch.x : stretch.y, -c.factor);
        EXPECT_EQ(rule.acrossVertical ? stretch.y : stretch.x, 1);
    }
}

TEST(BleedPlan, StripsReachTheBleedEdgeAndTheCorners) {
    const Box trim{0, 0, 100, 50};
    const Box frame = trim.grown(3);
    // Starts from a real strip rather than an empty box, which could pull the origin into the
    // union.
    Box covered = stripBox(trim, kBleedSides[0], 3, 0.3);
    for (const BleedSideRule& rule : kBleedSides) {
        const Box strip = stripBox(trim, rule, 3, 0.3);
        EXPECT_TRUE(frame.contains(strip)) << rule.name;
        // The side decides which edge of the strip faces the trim: the right strip is measured
        // from its left edge, the left strip from its right edge, and so on.
        covered = covered.united(strip);
        // Each strip reaches 0.3 back over the trim.
        const double inside = rule.side == BleedSide::Right  ? trim.right() - strip.x
                              : rule.side == BleedSide::Left ? strip.right() - trim.x
                              : rule.side == BleedSide::Top  ? trim.top() - strip.y
                                                             : strip.top() - trim.y;
        EXPECT_NEAR(inside, 0.3, 1e-9) << rule.name;
    }
    // The strips must reach the frame's outermost edges on all four sides and not pass them.
    EXPECT_EQ(covered, frame);
}

TEST(BleedPlan, StatusByThirds) {
    EXPECT_EQ(bleedStatus(1, 30).text, "");
    // A third of 30 is 10, so 11 is just past it, as 21 is just past two thirds.
    EXPECT_EQ(bleedStatus(11, 30).text, "已完成1/3。。。");
    EXPECT_EQ(bleedStatus(21, 30).text, "已完成2/3。。。");
    EXPECT_EQ(bleedStatus(29, 40).colour, std::nullopt);
    EXPECT_EQ(bleedStatus(85, 90).text, "将完成。。。");
    EXPECT_EQ(bleedStatus(85, 90).colour, 0xC000C0u);
    // Three shapes remain here, as they do for 1 of 4 below; with five remaining, at 85, the text
    // is still the one before "done".
    EXPECT_EQ(bleedStatus(87, 90).colour, 0xFF0000u);
    // With four shapes or fewer, the red "done" already shows after the first.
    EXPECT_EQ(bleedStatus(1, 4).text, "已完成。。。");
    EXPECT_EQ(bleedStatus(1, 4).colour, 0xFF0000u);
}

}  // namespace
}  // namespace ovelin
