/*
 * Checks the arithmetic of an imposition plan without opening a document. Page facts, the list of
 * wanted copies, the grid options and the card size go in; a refusal with its message or a plan
 * comes out. The plan gives the pages their roles as fronts or backs, fills the cells with copies
 * of the fronts, and mirrors the backs so that they land behind them. Pages named like finished
 * sheets take no part in the pairing but move the sheet numbering on. Positions are measured from
 * the bottom-left corner.
 */
#include "addin/impose/auto_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ovelin {
namespace {

using testing::ElementsAre;

// The empty name marks a page as a source page and not a finished sheet; the last value is its
// angle.
std::vector<PageFacts> cards(int count, Size size = {90, 54}) {
    return std::vector<PageFacts>(static_cast<std::size_t>(count), PageFacts{"", size, 0});
}

std::vector<PageListRow> rows(std::initializer_list<std::pair<int, double>> list) {
    std::vector<PageListRow> result;
    for (const auto& [page, copies] : list) result.push_back({page, copies});
    return result;
}

AutoImposeOptions grid(double columns, double rows) {
    AutoImposeOptions options;
    options.columns = columns;
    options.rows = rows;
    return options;
}

TEST(AutoPlan, RefusesWhatCannotBeImposed) {
    // Some rows break more than one rule and so show the order of the checks. 1e9 x 3 and 500 x
    // 500 also exceed the single copy listed, yet the message about the size wins, and a one-page
    // document is refused for its pages before the missing copies are counted. Half a row counts
    // as none.
    const struct {
        double columns, rows;
        int pages;
        std::vector<PageListRow> list;
        const char* message;
    } cases[] = {
        {0, 2, 8, rows({{1, 1}}), "左右或上下拼版数不能为0！"},
        {2, 0.5, 8, rows({{1, 1}}), "左右或上下拼版数不能为0！"},
        {1e9, 3, 8, rows({{1, 1}}), "左右或上下拼版数过大，请核对后再进行！"},
        {500, 500, 8, rows({{1, 1}}), "左右或上下拼版数过大，请核对后再进行！"},
        {2, 2, 8, rows({{1, 1e9}}), "拼数过大，请核对后再进行！"},
        {2, 2, 1, rows({{1, 1}}), "用本功能文件不能少于2页！"},
        {2, 2, 6, rows({{1, 1}, {3, 1}, {5, 1}}), "设定的拼版数【4】大于实际【3】拼数，请核对后再进行！"},
        {3, 2, 8, rows({{1, 1}, {3, 1}, {5, 1}, {7, 1}}),
         "设定的拼版数【6】大于实际【4】拼数，请核对后再进行！"},
    };
    for (const auto& c : cases) {
        const auto result = planAutoImposition(grid(c.columns, c.rows), cards(c.pages), c.list, {90, 54});
        ASSERT_TRUE(result.refusal) << c.message;
        EXPECT_EQ(result.refusal->message, c.message);
        EXPECT_FALSE(result.plan);
    }
}

TEST(AutoPlan, SplitsFrontsAndBacksAndLeavesSheetsOut) {
    // Odd and even: 6 pages give fronts 1, 3, 5; page 3 asks for 4 copies, and so does its back.
    auto result = planAutoImposition(grid(1, 1), cards(6), rows({{1, 1}, {3, 4}, {5, 1}}), {90, 54});
    ASSERT_TRUE(result.plan);
    std::vector<std::string> names;
    std::vector<int> copies;
    for (const PageRole& role : result.plan->roles) names.push_back(role.name), copies.push_back(role.copies);
    EXPECT_THAT(names, ElementsAre("Auto_Sf1", "Auto_Sb1", "Auto_Sf2", "Auto_Sb2", "Auto_Sf3", "Auto_Sb3"));
    EXPECT_THAT(copies, ElementsAre(1, 1, 4, 4, 1, 1));

    // First half: of 6 pages 1-3 are fronts; page 5 is the back of page 2.
    auto halves = grid(1, 1);
    halves.oddEvenFrontBack = false;
    result = planAutoImposition(halves, cards(6), rows({{1, 1}, {2, 3}, {3, 1}}), {90, 54});
    ASSERT_TRUE(result.plan);
    // Half of six is three, so page 4 backs page 1 and page 5 backs page 2. Roles stand in page
    // order from index 0, which puts page 5 at roles[4]; it takes over the 3 copies asked for page
    // 2.
    EXPECT_EQ(result.plan->roles[4].name, "Auto_Sb2");
    EXPECT_EQ(result.plan->roles[4].partnerPage, 2);
    EXPECT_EQ(result.plan->roles[4].copies, 3);

    // 4 pages and 2 finished sheets: the sheets are neither fronts nor backs.
    auto pages = cards(6);
    pages[4].name = "第1版面";
    pages[5].name = "第1版底";
    auto plain = grid(1, 1);
    plain.oddEvenFrontBack = false;
    result = planAutoImposition(plain, pages, rows({{1, 1}, {2, 1}}), {90, 54});
    ASSERT_TRUE(result.plan);
    // Only the four own pages are halved: 1 and 2 are fronts and 3 is the first back. The finished
    // sheets keep an entry, so the index stays the page number less one.
    EXPECT_EQ(result.plan->roles[2].side, FaceSide::Back);
    EXPECT_EQ(result.plan->roles[4].side, FaceSide::Left);
    EXPECT_EQ(result.plan->roles[5].side, FaceSide::Left);
    EXPECT_THAT(listedPages({"", "", "", "", "第1版面", "第1版底"}, false), ElementsAre(1, 2));
}

TEST(AutoPlan, ListsOwnPagesOnly) {
    EXPECT_THAT(listedPages(std::vector<std::string>(6), true), ElementsAre(1, 3, 5));
    EXPECT_THAT(listedPages(std::vector<std::string>(6), false), ElementsAre(1, 2, 3));
    // Halving rounds down, so the seventh page is not listed.
    EXPECT_THAT(listedPages(std::vector<std::string>(7), false), ElementsAre(1, 2, 3));
    // Odd and even go by position among the own pages, not by page number. With a sheet at page 2
    // the own pages are 1, 3, 4 and 5, and the first and third of these are 1 and 4.
    EXPECT_THAT(listedPages({"", "第1版面", "", "", ""}, true), ElementsAre(1, 4));
}

TEST(AutoPlan, AZeroCopyPageAndItsBackStayUnplaced) {
    const auto result = planAutoImposition(grid(2, 1), cards(6), rows({{1, 0}, {3, 1}, {5, 1}}), {90, 54});
    ASSERT_TRUE(result.plan);
    // Backs are not added to the total: it is one copy of page 3 and one of page 5, which fill
    // both cells of the only sheet.
    EXPECT_EQ(result.plan->totalCopies, 2);
    EXPECT_EQ(result.plan->roles[0].copies, 0);
    EXPECT_EQ(result.plan->roles[1].copies, 0);
    ASSERT_EQ(result.plan->sheets.size(), 1u);
    EXPECT_EQ(result.plan->sheets[0].fronts[0].face.page, 3);
    EXPECT_EQ(result.plan->sheets[0].fronts[1].face.page, 5);
}

TEST(AutoPlan, RowsOfOnePageAddUpUntilOneAsksForNone) {
    const auto result = planAutoImposition(
        grid(2, 1), cards(6), rows({{1, 2}, {3, 2}, {1, 3.7}, {3, 0}, {3, 5}, {5, 1}}), {90, 54});
    ASSERT_TRUE(result.plan);
    EXPECT_EQ(result.plan->roles[0].copies, 4);
    // Page 3 asks for 2, then 0, then 5. The zero settles it at none, and the later row does not
    // bring it back.
    EXPECT_EQ(result.plan->roles[2].copies, 0);
    EXPECT_EQ(result.plan->roles[4].copies, 1);
}

TEST(AutoPlan, NumbersSheetsOnFromTheLastOne) {
    // The number between 第 and 版 is read whole, so 12 is not taken as 1 or 2, and the side after
    // it may be absent. Names of another form give 0, which lets the numbering start at 1.
    const struct {
        const char* lastName;
        int number;
    } cases[] = {{"第3版面", 3}, {"第12版底", 12}, {"第3版", 3}, {"Page 3", 0}, {"", 0}, {"第x版", 0}};
    for (const auto& c : cases) EXPECT_EQ(lastSheetNumber(c.lastName), c.number) << c.lastName;

    auto pages = cards(3);
    pages[2].name = "第3版底";
    auto result = planAutoImposition(grid(1, 1), pages, rows({{1, 2}}), {90, 54});
    ASSERT_TRUE(result.plan);
    // One cell per sheet and two copies make two sheets, numbered on from the 3 in the last page's
    // name.
    ASSERT_EQ(result.plan->sheets.size(), 2u);
    EXPECT_EQ(result.plan->sheets[0].name, "第4版面");
    EXPECT_EQ(result.plan->sheets[0].backName, "第4版底");
    EXPECT_EQ(result.plan->sheets[1].name, "第5版面");

    auto self = grid(1, 1);
    self.separateBacks = false;
    result = planAutoImposition(self, pages, rows({{1, 2}}), {90, 54});
    // A self-backing sheet carries both sides on one page, so its name has neither 面 nor 底 and
    // there is no back name.
    EXPECT_EQ(result.plan->sheets[1].name, "第5版");
    EXPECT_EQ(result.plan->sheets[1].backName, "");
}

TEST(AutoPlan, EightCardsMakeFrontAndBackSheetsWithBacksBehindFronts) {
    auto options = grid(2, 2);
    options.gapX = 2;
    options.gapY = 3;
    const auto result =
        planAutoImposition(options, cards(8), rows({{1, 1}, {3, 1}, {5, 1}, {7, 1}}), {90, 54});
    ASSERT_TRUE(result.plan);
    ASSERT_EQ(result.plan->sheets.size(), 1u);
    const AutoSheetPlan& sheet = result.plan->sheets[0];
    // The width is 6 + 90 + 2 + 90 + 6 = 194 and the height 6 + 54 + 3 + 54 + 6 = 123. As y grows
    // upwards, the top row starts at 6 + 54 + 3 = 63.
    EXPECT_EQ(sheet.size, (Size{194, 123}));
    EXPECT_EQ(sheet.name, "第1版面");
    // Row by row from the top-left corner.
    EXPECT_EQ(sheet.fronts[0].box, (Box{6, 63, 90, 54}));
    EXPECT_EQ(sheet.fronts[1].box, (Box{98, 63, 90, 54}));
    EXPECT_EQ(sheet.fronts[2].box, (Box{6, 6, 90, 54}));
    // Turned left-right, the back of the top-left front lies top-right, upright, on its own page.
    for (std::size_t k = 0; k < 4; ++k) {
        const PlacedBack& back = sheet.backs[k];
        ASSERT_TRUE(back.back);
        EXPECT_EQ(back.back->page, sheet.fronts[k].face.page + 1);
        EXPECT_EQ(back.turnBy, 0);
        // The first front is centred at x = 6 + 45 = 51, so its back is centred at 194 - 51 = 143,
        // at the same height.
        const Point front = sheet.fronts[k].box.centre();
        EXPECT_DOUBLE_EQ(back.centre.x, sheet.size.width - front.x);
        EXPECT_DOUBLE_EQ(back.centre.y, front.y);
    }
}

TEST(AutoPlan, TurnsBacksBySideAndAngle) {
    // The turn starts from 0 for left-right and from 180 otherwise. A back with its own page takes
    // the page angle off once, a page that backs itself takes it off twice, and the result is
    // brought into one full circle. Left-right at 30 gives 330 and 300; the other way at 270 gives
    // 180 - 270 = -90, so 270, and 180 - 540 = -360, so 0.
    const struct {
        bool leftRight;
        double angle;
        double partnered, selfBacked;
    } cases[] = {{true, 0, 0, 0},       {false, 0, 180, 180}, {true, 30, 330, 300},
                 {false, 30, 150, 120}, {true, 90, 270, 180}, {false, 270, 270, 0}};
    for (const auto& c : cases) {
        auto options = grid(1, 1);
        options.leftRight = c.leftRight;
        auto pages = cards(3);  // page 3 is a front without a back
        for (auto& page : pages) page.angle = c.angle;
        const auto result = planAutoImposition(options, pages, rows({{1, 1}, {3, 1}}), {90, 54});
        ASSERT_TRUE(result.plan);
        ASSERT_EQ(result.plan->sheets.size(), 2u);
        EXPECT_EQ(result.plan->sheets[0].backs[0].turnBy, c.partnered) << c.leftRight << ' ' << c.angle;
        // A page without a partner still gets a placement; the empty back tells that no page is
        // there to fill it.
        EXPECT_FALSE(result.plan->sheets[1].backs[0].back);
        EXPECT_EQ(result.plan->sheets[1].backs[0].turnBy, c.selfBacked) << c.leftRight << ' ' << c.angle;
    }
}

TEST(AutoPlan, SelfBackingSheetsHoldBothBlocksWithinTheirMargins) {
    // One block is 2 x 90 + 2 = 182 wide and 2 x 54 + 3 = 111 high. Left-right puts two side by
    // side, 6 + 182 + 10 + 182 + 6 = 386; otherwise they are stacked, 6 + 111 + 10 + 111 + 6 =
    // 244. The first back mirrors the first front on the sheet: 386 - 51 = 335, or 386 - 243 = 143
    // when the fronts lie on the right.
    const struct {
        bool leftRight, head;
        Size size;
        Box fronts;       // the block of fronts
        Point firstBack;  // the back of the top-left front, mirrored across the block
    } cases[] = {
        {true, true, {386, 123}, {6, 6, 182, 111}, {335, 90}},
        {true, false, {386, 123}, {198, 6, 182, 111}, {143, 90}},
        {false, true, {194, 244}, {6, 6, 182, 111}, {51, 154}},
        {false, false, {194, 244}, {6, 127, 182, 111}, {51, 33}},
    };
    for (const auto& c : cases) {
        auto options = grid(2, 2);
        options.gapX = 2;
        options.gapY = 3;
        options.distance = 10;
        options.separateBacks = false;
        options.leftRight = c.leftRight;
        options.head = c.head;
        const auto result =
            planAutoImposition(options, cards(8), rows({{1, 1}, {3, 1}, {5, 1}, {7, 1}}), {90, 54});
        ASSERT_TRUE(result.plan);
        const AutoSheetPlan& sheet = result.plan->sheets.at(0);
        EXPECT_EQ(sheet.size, c.size);
        Box block = sheet.fronts[0].box;
        for (const auto& front : sheet.fronts) block = block.united(front.box);
        EXPECT_EQ(block, c.fronts) << c.leftRight << c.head;
        // The sheet is shrunk by its margin of 6. The 1e-9 gives a little room, so that rounding
        // does not fail a back lying exactly on the margin.
        for (const auto& back : sheet.backs)
            EXPECT_TRUE((Box{0, 0, c.size.width, c.size.height}.grown(-6 + 1e-9).contains(
                Box::around(back.centre, {90, 54}))))
                << back.centre.x << ',' << back.centre.y;
        EXPECT_DOUBLE_EQ(sheet.backs[0].centre.x, c.firstBack.x) << c.leftRight << c.head;
        EXPECT_DOUBLE_EQ(sheet.backs[0].centre.y, c.firstBack.y) << c.leftRight << c.head;
    }
}

TEST(AutoPlan, SpareCopiesStayOffTheSheets) {
    const auto result =
        planAutoImposition(grid(2, 2), cards(8), rows({{1, 3}, {3, 1}, {5, 1}, {7, 1}}), {90, 54});
    ASSERT_TRUE(result.plan);
    // Six copies against four cells leave two over, too few for a second sheet. They stay in the
    // total and in order but are not placed.
    EXPECT_EQ(result.plan->totalCopies, 6);
    ASSERT_EQ(result.plan->sheets.size(), 1u);
    std::vector<int> pages;
    for (const auto& front : result.plan->sheets[0].fronts) pages.push_back(front.face.page);
    EXPECT_THAT(pages, ElementsAre(1, 1, 1, 3));
    EXPECT_EQ(result.plan->order.size(), 6u);
}

}  // namespace
}  // namespace ovelin
