/*
 * Checks the geometry and text of print marks as plain values, without a document. Corner lines,
 * inner cut lines and registration crosses are computed from a bounding box and one set of mark
 * values, and the expected coordinates are compared exactly. The remaining tests cover the text
 * side: the font setting, the job label and the plate name, each parsed or joined with fallbacks
 * for absent parts.
 */
#include "addin/marks/crop_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace ovelin {
namespace {

using testing::Contains;
using testing::ElementsAre;

// Looks for an exact match, end points in order, so x1 has to be the left end.
bool hasHorizontal(const std::vector<CropLine>& lines, double y, double x1, double x2) {
    return std::count(lines.begin(), lines.end(), CropLine{{x1, y}, {x2, y}}) > 0;
}

// Each corner has one horizontal and one vertical line, 8 in all, and a bleed adds a second set
// moved inwards by it: 10 + 3 = 13 and 60 - 3 = 57. An offset of 2 puts the near end at 10 - 2 = 8
// and the far end at 8 - 3 = 5.
TEST(CropMarks, CornersHaveEightLinesOrSixteenWithABleed) {
    const Box box{10, 10, 100, 50};
    const auto lines = cornerLines(box, {3, 3, 0, 0.1});
    EXPECT_EQ(lines.size(), 16u);
    for (const double y : {10.0, 60.0, 13.0, 57.0}) EXPECT_TRUE(hasHorizontal(lines, y, 7, 10)) << y;
    for (const double x : {10.0, 110.0, 13.0, 107.0}) EXPECT_THAT(lines, Contains(CropLine{{x, 7}, {x, 10}}));
    EXPECT_EQ(cornerLines(box, {0, 3, 0, 0.1}).size(), 8u);
    // An offset moves every line out by it.
    EXPECT_TRUE(hasHorizontal(cornerLines(box, {0, 3, 2, 0.1}), 10, 5, 8));
    // A lone piece that fills the box has no inner edge, so nothing is drawn.
    EXPECT_TRUE(innerCutLines(box, {box}, {3, 3, 0, 0.1}, false).empty());
}

// Two inner boundaries with two ends each, drawn by the pieces on both sides, make 2 * 2 * 2 = 8
// lines. With a bleed of 3 the boundary at 30 splits into 33 and 27, which doubles them to 16.
TEST(CropMarks, InnerEdgesOfAGridGetLinesInTheMargin) {
    // 2 x 2 pieces of 50 x 30 that touch.
    const Box box{0, 0, 100, 60};
    const std::vector<Box> pieces = {{0, 30, 50, 30}, {50, 30, 50, 30}, {0, 0, 50, 30}, {50, 0, 50, 30}};
    const auto plain = innerCutLines(box, pieces, {0, 3, 0, 0.1}, false);
    // The row boundary at y = 30 is drawn by both left pieces, once each.
    EXPECT_EQ(std::count(plain.begin(), plain.end(), CropLine{{-3, 30}, {0, 30}}), 2);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), CropLine{{50, -3}, {50, 0}}), 2);
    EXPECT_EQ(plain.size(), 8u);

    const auto bled = innerCutLines(box, pieces, {3, 3, 0, 0.1}, false);
    EXPECT_TRUE(hasHorizontal(bled, 33, -3, 0));
    EXPECT_TRUE(hasHorizontal(bled, 27, -3, 0));
    EXPECT_EQ(bled.size(), 16u);
    EXPECT_EQ(innerCutLines(box, pieces, {3, 3, 0, 0.1}, true).size(), 8u);
}

TEST(CropMarks, SidesAreFoundToHalfAMillimetreOrByWholeMillimetres) {
    const Box box{0, 0, 100, 100};
    const struct {
        Box piece;
        bool left, bottom;
    } cases[] = {{{0.4, 0.4, 20, 20}, true, true}, {{0.6, 0.6, 20, 20}, false, false}};
    // A piece 0.4 from the left counts as lying on that side, one 0.6 away does not. The line
    // starts from the piece's own edge, not from the box.
    for (const auto& c : cases) {
        const auto lines = innerCutLines(box, {c.piece}, {0, 3, 0, 0.1}, true);
        EXPECT_EQ(hasHorizontal(lines, c.piece.top(), c.piece.x - 3, c.piece.x), c.left) << c.piece.x;
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             CropLine{{c.piece.right(), c.piece.y - 3}, {c.piece.right(), c.piece.y}}) > 0,
                  c.bottom);
    }
    // On the right, 99.5 lies one whole millimetre from 100 and so on that side; 98.5 lies two away.
    const auto right = innerCutLines(box, {{70, 40, 29.5, 20}}, {0, 3, 0, 0.1}, true);
    EXPECT_TRUE(hasHorizontal(right, 40, 99.5, 102.5));
    EXPECT_TRUE(innerCutLines(box, {{70, 40, 28.5, 20}}, {0, 3, 0, 0.1}, true).empty());
}

// The last word is the size only if it is a number; otherwise the whole text is the font name and
// the size is 8. An empty setting acts like an absent one.
TEST(MarkFont, ReadsTheLastFieldAsTheSize) {
    const struct {
        std::optional<std::string> setting;
        MarkFont font;
    } cases[] = {
        {std::nullopt, {"方正大黑简体", 8}},
        {"", {"方正大黑简体", 8}},
        {"Arial 12", {"Arial", 12}},
        {"Liberation Sans 9.5", {"Liberation Sans", 9.5}},
        {"Liberation Sans", {"Liberation Sans", 8}},
        {"黑体", {"黑体", 8}},
        {"  宋体 10 ", {"宋体", 10}},
    };
    for (const auto& c : cases) EXPECT_EQ(markFont(c.setting), c.font) << c.setting.value_or("(none)");
}

// An absent file name still leaves its separator, so a label can begin with two spaces, while an
// empty or placeholder note and a blank company add nothing. The company is cut at its comma, and
// .ovl is dropped from the file name where .CDR stays.
TEST(JobLabel, JoinsItsPartsByTwoSpaces) {
    const struct {
        JobLabelParts parts;
        const char* text;
    } cases[] = {
        {{std::nullopt, std::nullopt, "无", std::nullopt}, ""},
        {{std::nullopt, "03-14-2016", "无", std::nullopt}, "  03-14-2016"},
        {{"Job.CDR", std::nullopt, "", std::nullopt}, "Job.CDR"},
        {{"卡片.ovl", "03-14-2016", "自反版", "印前公司,1"}, "卡片  03-14-2016  自反版  印前公司"},
        {{std::nullopt, std::nullopt, "-------------", " 公司 "}, "  公司"},
        {{std::nullopt, std::nullopt, "", "  "}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(jobLabelText(c.parts), c.text);
    EXPECT_EQ(labelDate(2016, 3, 14), "03-14-2016");
}

TEST(RegistrationCrosses, StandOutsideTheArtwork) {
    const Box box{0, 0, 100, 50};
    const MarkValues values{3, 3, 0, 0.1};
    EXPECT_EQ(crossSize(3), (Size{12, 3}));
    EXPECT_EQ(crossSize(24), (Size{16, 24}));

    const auto corners = registrationCrosses(box, values, false, false);
    ASSERT_EQ(corners.size(), 8u);
    // The bottom-left bar runs from X + 3 to X + 15 at height Y - 1.5.
    EXPECT_EQ(corners[0], (CrossPlacement{{9, -1.5}, false}));
    EXPECT_EQ(corners[1], (CrossPlacement{{91, -1.5}, false}));
    EXPECT_EQ(corners[3], (CrossPlacement{{91, 51.5}, false}));
    // Turned along the left edge: across the band of the left crop lines, its top at Y + H - 3.
    EXPECT_EQ(corners[4], (CrossPlacement{{-1.5, 41}, true}));
    EXPECT_EQ(corners[5], (CrossPlacement{{-1.5, 9}, true}));
    EXPECT_EQ(corners[7], (CrossPlacement{{101.5, 9}, true}));

    EXPECT_EQ(registrationCrosses(box, values, false, true).size(), 4u);
    EXPECT_THAT(registrationCrosses(box, values, true, true),
                ElementsAre(CrossPlacement{{50, 51.5}, false}, CrossPlacement{{-1.5, 25}, true},
                            CrossPlacement{{101.5, 25}, true}, CrossPlacement{{50, -1.5}, false}));
}

// A third factor and whatever follows the space are ignored. Text without a size gives no value.
TEST(Plates, GiveTheirSizeGripperEdgeFirst) {
    EXPECT_EQ(plateSize("660*550 45"), (Size{660, 550}));
    EXPECT_EQ(plateSize("1030*800"), (Size{1030, 800}));
    EXPECT_EQ(plateSize("660*550*2 45"), (Size{660, 550}));
    EXPECT_EQ(plateSize("选择CTP板材"), std::nullopt);
}

}  // namespace
}  // namespace ovelin
