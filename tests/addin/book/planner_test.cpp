#include "addin/book/planner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "addin/book/geometry.h"
#include "addin/book/paper.h"

namespace ovelin {
namespace {

// A sheet as seen from above, rows top first and parted by " / ", cells left to right; "t" marks a
// turned page.
std::string picture(const SheetPlan& sheet) {
    std::map<std::pair<int, int>, std::string> cells;
    int rows = 0, columns = 0;
    for (const PagePlacement& placed : sheet.pages) {
        cells[{-placed.row, placed.column}] = std::to_string(placed.page) + (placed.turned ? "t" : "");
        rows = std::max(rows, placed.row + 1);
        columns = std::max(columns, placed.column + 1);
    }
    std::string out;
    for (int row = rows - 1; row >= 0; --row) {
        if (!out.empty()) out += " / ";
        for (int column = 0; column < columns; ++column) {
            if (column) out += " ";
            const auto cell = cells.find({-row, column});
            out += cell == cells.end() ? "-" : cell->second;
        }
    }
    return out;
}

std::vector<std::string> pictures(const BookPlan& plan) {
    std::vector<std::string> out;
    for (const SheetPlan& sheet : plan.sheets) out.push_back(picture(sheet));
    return out;
}

TEST(BookPlan, SheetsOfTheSchemes) {
    const struct {
        BookFold fold;
        const char* scheme;
        int pages;
        Heads heads;
        std::vector<std::string> sheets;
        std::vector<int> leftover;
    } cases[] = {
        {BookFold::Normal, "胶装底面拼2P", 8, Heads::HeadToHead, {"4 1", "2 3", "8 5", "6 7"}, {}},
        {BookFold::Normal, "胶装底面拼2P", 10, Heads::FootToFoot, {"4 1", "2 3", "8 5", "6 7"}, {9, 10}},
        {BookFold::Normal, "骑马订底面拼2P", 10, Heads::HeadToHead, {"10 1", "2 9", "8 3", "4 7"}, {5, 6}},
        // Two-page saddle sheets back each other; an unpaired last one is worked and turned.
        {BookFold::Normal, "骑马订自反拼2P", 8, Heads::HeadToHead, {"8 1", "2 7", "6 3", "4 5"}, {}},
        {BookFold::Normal,
         "骑马订自反拼2P",
         11,
         Heads::HeadToHead,
         {"11 1", "2 10", "9 3", "4 8", "7 5"},
         {6}},
        {BookFold::Normal,
         "胶装底面拼4P",
         16,
         Heads::HeadToHead,
         {"1t 8t / 4 5", "3t 6t / 2 7", "9t 16t / 12 13", "11t 14t / 10 15"},
         {}},
        {BookFold::Normal,
         "胶装底面拼8P",
         16,
         Heads::FootToFoot,
         {"16 1 4 13 / 9t 8t 5t 12t", "14 3 2 15 / 11t 6t 7t 10t"},
         {}},
        {BookFold::Normal,
         "骑马订自反拼8P",
         16,
         Heads::HeadToHead,
         {"1t 16t 15t 2t / 4 13 14 3", "5t 12t 11t 6t / 8 9 10 7"},
         {}},
        {BookFold::Normal, "骑马订自反拼4P", 10, Heads::FootToFoot, {"10 1 / 9t 2t", "8 3 / 7t 4t"}, {5, 6}},
        {BookFold::Accordion,
         "胶装自反拼8P",
         20,
         Heads::HeadToHead,
         {"1t 8t / 4 5 / 3t 6t / 2 7", "9t 16t / 12 13 / 11t 14t / 10 15"},
         {17, 18, 19, 20}},
        {BookFold::Accordion,
         "骑马订底面拼6P",
         12,
         Heads::FootToFoot,
         {"12 1 / 9t 4t / 8 5", "7t 6t / 10 3 / 11t 2t"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + " " + std::to_string(c.pages));
        const BookScheme* scheme = findBookScheme(c.fold, c.scheme);
        ASSERT_NE(scheme, nullptr);
        const BookPlan plan = planBook({scheme, c.pages, c.heads});
        EXPECT_EQ(pictures(plan), c.sheets);
        EXPECT_EQ(plan.leftover, c.leftover);
    }
}

TEST(BookPlan, SaddleSheetwiseOfThirtyTwoPages) {
    const BookPlan plan = planBook({findBookScheme(BookFold::Normal, "骑马订底面拼8P"), 32});
    EXPECT_EQ(pictures(plan), (std::vector<std::string>{
                                  "1t 32t 29t 4t / 8 25 28 5",
                                  "3t 30t 31t 2t / 6 27 26 7",
                                  "9t 24t 21t 12t / 16 17 20 13",
                                  "11t 22t 23t 10t / 14 19 18 15",
                              }));
}

TEST(BookPlan, NumbersSidesAndSignatures) {
    const struct {
        const char* scheme;
        int pages;
        std::vector<int> numbers;
        std::vector<SheetSide> sides;
    } cases[] = {
        {"胶装底面拼2P",
         8,
         {5, 5, 6, 6},
         {SheetSide::Front, SheetSide::Back, SheetSide::Front, SheetSide::Back}},
        {"胶装自反拼4P", 8, {5, 6}, {SheetSide::Both, SheetSide::Both}},
        // Worked and turned schemes label every sheet as its own, also where two sheets back each other.
        {"骑马订自反拼2P", 6, {5, 6, 7}, {SheetSide::Front, SheetSide::Back, SheetSide::Both}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        const BookPlan plan =
            planBook({findBookScheme(BookFold::Normal, c.scheme), c.pages, Heads::HeadToHead, 5});
        std::vector<int> numbers;
        std::vector<SheetSide> sides;
        for (const SheetPlan& sheet : plan.sheets) {
            numbers.push_back(sheet.number);
            sides.push_back(sheet.side);
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(sides, c.sides);
    }
}

TEST(BookPlan, TooFewPagesOrNoSchemeGiveNoSheets) {
    const BookScheme* scheme = findBookScheme(BookFold::Normal, "胶装底面拼8P");
    EXPECT_TRUE(planBook({scheme, 15}).sheets.empty());
    EXPECT_EQ(planBook({scheme, 15}).leftover.size(), 15u);
    EXPECT_TRUE(planBook({scheme, 0}).sheets.empty());
    EXPECT_TRUE(planBook({nullptr, 32}).sheets.empty());
    EXPECT_EQ(findBookScheme(BookFold::Normal, std::string(kSchemeSeparator)), nullptr);
    EXPECT_EQ(findBookScheme(BookFold::Accordion, "胶装底面拼2P"), nullptr);
}

TEST(BookPlan, LocksTakeTheirOwnPagesAndTheLastIsCutToWholeSignatures) {
    const BookScheme* scheme = findBookScheme(BookFold::Normal, "骑马订底面拼2P");
    const struct {
        int pages;
        std::vector<int> locks;
        std::vector<std::string> sheets;
        std::vector<int> leftover;
    } cases[] = {
        // Each lock is a nested booklet of its own pages: 1-8, then 9-12.
        {12, {2, 1}, {"8 1", "2 7", "6 3", "4 5", "12 9", "10 11"}, {}},
        // The second lock wants 8 pages; 6 remain, so it takes one signature and leaves two pages.
        {14, {2, 2}, {"8 1", "2 7", "6 3", "4 5", "12 9", "10 11"}, {13, 14}},
        // No lock reaches past the book.
        {6, {2, 2}, {"4 1", "2 3"}, {5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        const BookPlan plan = planBook({scheme, c.pages, Heads::HeadToHead, 1, c.locks});
        EXPECT_EQ(pictures(plan), c.sheets);
        EXPECT_EQ(plan.leftover, c.leftover);
    }
}

TEST(BookPlan, SewingRowsGiveTheirWholeLocks) {
    EXPECT_EQ(locksOf({{2, 1, 4}, {1, 5, 6}}), (std::vector<int>{2, 2, 1, 1}));
    EXPECT_EQ(locksOf({{2, 1, 5}, {0, 6, 9}, {3, 6, 5}}), (std::vector<int>{2, 2}));
}

TEST(BookPlan, SchemeListsKeepTheirOrder) {
    EXPECT_EQ(
        bookSchemeList(BookFold::Accordion),
        (std::vector<std::string>{"胶装自反拼4P", "胶装自反拼8P", "胶装底面拼4P", "胶装底面拼6P",
                                  "胶装底面拼8P", std::string(kSchemeSeparator), "骑马订自反拼4P",
                                  "骑马订自反拼8P", "骑马订底面拼4P", "骑马订底面拼6P", "骑马订底面拼8P"}));
    EXPECT_EQ(bookSchemeList(BookFold::Normal).size(), 13u);
}

TEST(BookPlan, TheOuterSideAsTheViewerShowsIt) {
    const auto outer = [](const char* name, int pages, Heads heads) {
        SheetPlan sheet;
        sheet.pages = outerSide(*findBookScheme(BookFold::Normal, name), pages, heads);
        return picture(sheet);
    };
    EXPECT_EQ(outer("骑马订底面拼8P", 32, Heads::HeadToHead), "1t 32t 29t 4t / 8 25 28 5");
    EXPECT_EQ(outer("骑马订底面拼8P", 16, Heads::HeadToHead), outer("胶装底面拼8P", 0, Heads::HeadToHead));
    EXPECT_EQ(outer("骑马订自反拼4P", 0, Heads::HeadToHead), "1t 0t / 2 -1");
    EXPECT_EQ(outer("胶装自反拼4P", 0, Heads::FootToFoot), "4 1 / 3t 2t");
}

TEST(SheetLayout, CellsAndSheetSize) {
    const struct {
        BookFold fold;
        const char* scheme;
        SheetMeasures measures;
        double width, height;
        std::vector<double> columns, rows;
    } cases[] = {
        {BookFold::Normal, "胶装底面拼2P", {140, 210, 3, 0}, 292, 222, {6, 146}, {6}},
        {BookFold::Normal, "胶装底面拼2P", {140, 210, 0, 5, 4, 4}, 291, 216, {3, 148}, {3}},
        // The column gap parts the spreads of an eight-page side only.
        {BookFold::Normal, "胶装底面拼4P", {100, 150, 3, 2, 5, 0}, 214, 318, {6, 108}, {6, 162}},
        {BookFold::Normal, "胶装底面拼8P", {100, 150, 3, 2, 5, 4}, 427, 322, {6, 108, 219, 321}, {6, 166}},
        {BookFold::Accordion, "胶装底面拼8P", {100, 150, 3, 0}, 212, 630, {6, 106}, {6, 162, 318, 474}},
        {BookFold::Accordion, "骑马订底面拼6P", {100, 150, 0, 0, 0, 5}, 206, 466, {3, 103}, {3, 158, 313}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        const SheetLayout layout = layoutSheet(*findBookScheme(c.fold, c.scheme)->grid, c.measures);
        EXPECT_DOUBLE_EQ(layout.width, c.width);
        EXPECT_DOUBLE_EQ(layout.height, c.height);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
    }
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST(SpineWidth, LeavesToATenthAndTheGlue) {
    const struct {
        double pages, thickness, width;
    } cases[] = {{101, 0.1, 6.5}, {200, 0.1, 11.5}, {20, 0.085, 2.3}, {0, 0.2, 1.5}, {30, 0.05, 2.3}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(spineWidth(c.pages, c.thickness), c.width) << c.pages;
    EXPECT_EQ(spineCaption(200, 0.1), "书脊11.5mm");
    EXPECT_EQ(spineCaption(1, 0.1), "书脊1.5mm");
}

TEST(PageShift, GrowsTowardsTheMiddleAndPointsToTheSpine) {
    std::vector<double> shifts;
    for (int k = 1; k <= 16; ++k) shifts.push_back(std::round(pageShift(k, 16, 0.1) * 10) / 10);
    EXPECT_EQ(shifts, (std::vector<double>{-0.1, 0.2, -0.3, 0.4, -0.5, 0.6, -0.7, 0.8, -0.8, 0.7, -0.6, 0.5,
                                           -0.4, 0.3, -0.2, 0.1}));
    shifts.clear();
    for (int k = 1; k <= 5; ++k) shifts.push_back(pageShift(k, 5, 1));
    EXPECT_EQ(shifts, (std::vector<double>{-1, 2, -2, 1, 0}));
}

}  // namespace
}  // namespace ovelin
