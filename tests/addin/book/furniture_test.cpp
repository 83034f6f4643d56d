/*
 * Plans the printer's marks of a book sheet and compares their positions, in millimetres, with
 * values worked out from the page measures. Each test takes a scheme, lays out its grid with
 * layoutSheet, plans the pages with planBook and hands both to planFurniture together with the
 * options. Bleed, binding edge and gaps reach planFurniture twice, inside the layout and as
 * options, so the two must describe the same sheet. Many expectations are offsets from the content
 * box, the block of pages, since its own position on the sheet depends on the bleed. The order of
 * the returned marks counts too: several tests read them in pairs or by index.
 */
#include "addin/book/furniture.h"

#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace ovelin {
namespace {

// The tolerance is absolute: on sheets of a few hundred millimetres the rounding of a few sums
// stays far below 1e-9, while a real displacement lies far above it.
bool near(double a, double b) { return std::abs(a - b) < 1e-9; }

// For every scheme and a spread of bleeds, binding edges and gaps: every crop line is 3 mm long and ends
// where the bleed does, and every fold cross is centred in the gutter between two pages.
TEST(BookFurniture, MarksStandOutsideTheBleedAndFoldsInTheGutters) {
    // The fields are page width, page height, bleed, binding edge, column gap and row gap. The
    // third set has no bleed, so for it the made and the added form must give the same geometry.
    const SheetMeasures measures[] = {
        {100, 150, 3, 0, 0, 0}, {100, 150, 5, 4, 6, 7}, {90, 140, 0, 2, 0, 9}, {120, 170, 2.5, 0, 8, 0}};
    for (const BookScheme* scheme : allBookSchemes()) {
        for (const SheetMeasures& m : measures) {
            for (const bool made : {false, true}) {
                SCOPED_TRACE(scheme->name + " bleed " + std::to_string(m.bleed) + (made ? " made" : "") +
                             " edge " + std::to_string(m.bindingEdge) + " gaps " +
                             std::to_string(m.columnGap) + "," + std::to_string(m.rowGap));
                // Works on a copy, because the untouched measures are still needed below for the
                // options and for the expected trim size.
                SheetMeasures sheetMeasures = m;
                if (scheme->fold == BookFold::Accordion) sheetMeasures.columnGap = 0;  // strips have none
                if (made) sheetMeasures.bleed = 0;  // pages with their bleed abut
                // A page that brings its bleed is wider by one bleed, as the spine side has none,
                // and higher by two. With a bleed of 3, a page of 100 x 150 becomes a cell of 103
                // x 156.
                if (made) sheetMeasures.pageWidth += m.bleed, sheetMeasures.pageHeight += 2 * m.bleed;
                const SheetLayout layout = layoutSheet(*scheme->grid, sheetMeasures);
                const BookPlan plan = planBook({scheme, signaturePages(*scheme)});
                FurnitureOptions options;
                // The true bleed is passed even when the layout was given 0; without it the trim
                // could not be found inside the enlarged cell.
                options.bleed = m.bleed;
                options.bleedMade = made;
                options.folds = true;
                // The binding edge and gaps come from the adjusted copy, so that a folded strip
                // has a column gap of 0 here as well as in the layout.
                options.bindingEdge = sheetMeasures.bindingEdge;
                options.columnGap = sheetMeasures.columnGap;
                options.rowGap = sheetMeasures.rowGap;
                const SheetFurniture f = planFurniture(*scheme, plan.sheets.front(), layout, options);

                // When the bleed is made, the trims must shrink back to the size before
                // enlargement: a cell of 103 x 156 yields 100 x 150 again.
                for (const SheetBox& trim : f.trims) {
                    // The trim box lies within its cell, the bleed outside it.
                    EXPECT_NEAR(trim.width, m.pageWidth, 1e-9);
                    EXPECT_NEAR(trim.height, m.pageHeight, 1e-9);
                }
                // Distance from the content box to the near end of a mark. Cells that include
                // their bleed already reach its outer edge, so nothing is added; otherwise the
                // bleed sticks out of the box and the mark must clear it.
                const double bleedEdge = made ? 0 : m.bleed;
                ASSERT_FALSE(f.crops.empty());
                // Two marks at each of the four corners. A failed ASSERT leaves the whole test, so
                // the remaining schemes and measures are then not tried.
                ASSERT_EQ(f.corners.size(), 8u);
                std::vector<MarkLine> all = f.crops;
                all.insert(all.end(), f.corners.begin(), f.corners.end());
                for (const MarkLine& line : all) {
                    EXPECT_NEAR(std::hypot(line.x2 - line.x1, line.y2 - line.y1), kMarkLength, 1e-9);
                    const bool upright = near(line.x1, line.x2);
                    // Which end is the inner one depends on the direction of drawing. Upright
                    // marks run towards the block, so y2 is near it both below and above. Level
                    // marks run from left to right, so x2 is near on the left side and x1 on the
                    // right. The smaller distance picks the side on which the mark stands.
                    const double inner = upright ? std::min(std::abs(line.y2 - f.content.y),
                                                            std::abs(line.y2 - f.content.top()))
                                                 : std::min(std::abs(line.x2 - f.content.x),
                                                            std::abs(line.x1 - f.content.right()));
                    EXPECT_NEAR(inner, bleedEdge, 1e-9);
                }
                // Each crop mark stands where the sheet is cut: on the edge of a cell or of a trim, or
                // halfway between two neighbouring cells.
                std::vector<double> cuts[2];
                // Index 0 collects the x positions for upright marks, index 1 the y positions for
                // level ones. Repeated values do no harm, since a mark only has to match one of
                // them.
                for (const SheetBox& trim : f.trims) {
                    cuts[0].insert(cuts[0].end(), {trim.x, trim.right()});
                    cuts[1].insert(cuts[1].end(), {trim.y, trim.top()});
                }
                for (int c = 0; c < scheme->grid->columns; ++c) {
                    const SheetBox cell = layout.cell(c, 0);
                    cuts[0].insert(cuts[0].end(), {cell.x, cell.right()});
                    // Where two cells abut, the midpoint equals their common edge; across a gutter
                    // from 205 to 217 it adds 211.
                    if (c > 0) cuts[0].push_back((layout.cell(c - 1, 0).right() + cell.x) / 2);
                }
                for (int r = 0; r < scheme->grid->rows; ++r) {
                    const SheetBox cell = layout.cell(0, r);
                    cuts[1].insert(cuts[1].end(), {cell.y, cell.top()});
                    if (r > 0) cuts[1].push_back((layout.cell(0, r - 1).top() + cell.y) / 2);
                }
                for (const MarkLine& line : f.crops) {
                    const bool upright = near(line.x1, line.x2);
                    // A sheet of one row keeps its third level pair half a row gap above its top.
                    if (!upright && scheme->grid->rows == 1) continue;
                    const double at = upright ? line.x1 : line.y1;
                    const std::vector<double>& where = cuts[upright ? 0 : 1];
                    EXPECT_TRUE(
                        std::any_of(where.begin(), where.end(), [&](double cut) { return near(cut, at); }))
                        << (upright ? "x " : "y ") << at;
                }

                // One cross for each point where an inner column gutter meets an inner row gutter,
                // drawn as two lines. A grid of 4 x 2 has 3 crosses and so 6 lines; a single row
                // has none.
                const int grid = (scheme->grid->columns - 1) * (scheme->grid->rows - 1);
                ASSERT_EQ(f.folds.size(), 2u * static_cast<size_t>(grid));
                for (size_t i = 0; i < f.folds.size(); i += 2) {
                    // The level line of each pair comes first: the middle of its ends gives x and
                    // its constant height gives y. Swapping the two lines would make y the end of
                    // the upright one.
                    const double x = (f.folds[i].x1 + f.folds[i].x2) / 2, y = f.folds[i].y1;
                    // The gutter's two sides are equally far from the cross, in both directions.
                    double leftEdge = -1e9, rightEdge = 1e9, lowEdge = -1e9, highEdge = 1e9;
                    for (int c = 0; c < scheme->grid->columns; ++c) {
                        const SheetBox cell = layout.cell(c, 0);
                        // Finds the nearest cell edge on either side of the cross. The tolerance
                        // lets an edge lying exactly on the cross count for both sides, as happens
                        // where cells abut. If no cell lay on one side, the starting value of 1e9
                        // would remain and the comparison below would fail.
                        if (cell.right() <= x + 1e-9) leftEdge = std::max(leftEdge, cell.right());
                        if (cell.x >= x - 1e-9) rightEdge = std::min(rightEdge, cell.x);
                    }
                    for (int r = 0; r < scheme->grid->rows; ++r) {
                        const SheetBox cell = layout.cell(0, r);
                        if (cell.top() <= y + 1e-9) lowEdge = std::max(lowEdge, cell.top());
                        if (cell.y >= y - 1e-9) highEdge = std::min(highEdge, cell.y);
                    }
                    EXPECT_NEAR(x - leftEdge, rightEdge - x, 1e-9);
                    EXPECT_NEAR(y - lowEdge, highEdge - y, 1e-9);
                }
            }
        }
    }
}

// The marks below and above the block stand at its column edges, those beside it at its row edges, in
// the order the print shop reads them; x and y from the block's lower-left corner.
TEST(BookFurniture, CropMarksStandWhereThePagesAreCutApart) {
    const struct {
        const char* what;
        BookFold fold;
        const char* scheme;
        SheetMeasures measures;
        bool made;
        std::vector<double> xs, ys;
    } cases[] = {
        {"eight, both gaps",
         BookFold::Normal,
         "胶装底面拼8P",
         {100, 300, 3, 5, 6, 6},
         false,
         {0, 100, 105, 322, 205, 217, 317, 422},
         {0, 612, 300, 306, 312}},
        // The fourth column stands across the column gap, whichever gap is ticked.
        {"eight, column gap only",
         BookFold::Normal,
         "胶装底面拼8P",
         {100, 300, 3, 5, 6, 0},
         false,
         {0, 100, 105, 322, 205, 217, 317, 422},
         {0, 606, 300, 303, 306}},
        {"eight, row gap only",
         BookFold::Normal,
         "胶装底面拼8P",
         {100, 300, 3, 5, 0, 6},
         false,
         {0, 100, 105, 316, 205, 211, 311, 416},
         {0, 612, 300, 306, 312}},
        // Two columns of a folded strip: no fourth column to mark.
        {"accordion eight, binding edge",
         BookFold::Accordion,
         "胶装底面拼8P",
         {100, 100, 0, 4, 0, 0},
         true,
         {0, 100, 104, 204},
         {0, 400, 100, 97, 103, 197, 200, 203, 297, 300, 303}},
        {"eight, bleed made",
         BookFold::Normal,
         "胶装底面拼8P",
         {103, 300, 0, 5, 6, 6},
         true,
         {0, 103, 108, 325, 208, 220, 320, 428},
         {0, 606, 303, 297, 309}},
        {"four, no binding edge",
         BookFold::Normal,
         "胶装底面拼4P",
         {100, 150, 3, 0, 0, 0},
         false,
         {0, 100, 200},
         {0, 306, 150, 153, 156}},
        {"two",
         BookFold::Normal,
         "胶装底面拼2P",
         {100, 150, 3, 0, 0, 0},
         false,
         {0, 100, 200},
         {0, 150, 150}},
    };
    // The gutter between the second and third column is the column gap plus a bleed from each
    // side: 6 + 3 + 3 = 12 takes 205 to 217, and without a gap 205 to 211. When the bleed is made,
    // the gutter's marks move into the cells: cells ending at 211 and starting at 217 are marked
    // at 208 and 220.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BookScheme* scheme = findBookScheme(c.fold, c.scheme);
        ASSERT_TRUE(scheme);
        const SheetLayout layout = layoutSheet(*scheme->grid, c.measures);
        FurnitureOptions options{.bleed = 3, .bleedMade = c.made};
        options.bindingEdge = c.measures.bindingEdge;
        options.columnGap = c.measures.columnGap;
        options.rowGap = c.measures.rowGap;
        const SheetFurniture f =
            planFurniture(*scheme, planBook({scheme, signaturePages(*scheme)}).sheets[0], layout, options);
        std::vector<double> xs, ys;
        // The marks come in pairs, one cut marked on two opposite sides of the block, so the first
        // of each pair is enough.
        for (size_t i = 0; i < f.crops.size(); i += 2) {
            const MarkLine& line = f.crops[i];
            if (near(line.x1, line.x2))
                xs.push_back(line.x1 - f.content.x);
            else
                ys.push_back(line.y1 - f.content.y);
        }
        // Compared exactly and in order. This works because the measures are whole millimetres,
        // whose sums and halves a double holds without rounding; a case with a measure such as 0.1
        // could fail through rounding alone.
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(ys, c.ys);
    }
    // Folded strips, the bleed added: the further rows stand at the edges of the rows' bleeds and between
    // them, for a bleed of 3 as for any other.
    const struct {
        const char* scheme;
        double pageHeight, bleed, rowGap;
        std::vector<double> ys;
    } strips[] = {
        {"胶装底面拼8P", 100, 3, 6, {0, 436, 100, 106, 112, 212, 218, 224, 324, 330, 336}},
        {"胶装底面拼6P", 110, 5, 2, {0, 354, 110, 116, 122, 232, 238, 244}},
    };
    // Both strips have gutters of 12: 3 + 6 + 3 and 5 + 2 + 5. The first row of the first strip
    // ends at 100, the next starts at 112, and 106 lies between; the pitch of 112 then gives 212,
    // 218, 224 and so on up to the top at 436.
    for (const auto& c : strips) {
        SCOPED_TRACE(c.scheme);
        const BookScheme* strip = findBookScheme(BookFold::Accordion, c.scheme);
        ASSERT_TRUE(strip);
        FurnitureOptions options{.bleed = c.bleed};
        options.rowGap = c.rowGap;
        const SheetLayout layout = layoutSheet(*strip->grid, {80, c.pageHeight, c.bleed, 0, 0, c.rowGap});
        const SheetFurniture f =
            planFurniture(*strip, planBook({strip, signaturePages(*strip)}).sheets[0], layout, options);
        std::vector<double> ys;
        // Keeps the level marks left of the block, which gives one per cut without relying on the
        // pairs.
        for (const MarkLine& line : f.crops)
            if (near(line.y1, line.y2) && line.x1 < f.content.x) ys.push_back(line.y1 - f.content.y);
        EXPECT_EQ(ys, c.ys);
    }
}

TEST(BookFurniture, CornerMarksStandOnTheTrimLines) {
    const BookScheme* scheme = findBookScheme(BookFold::Normal, "胶装底面拼4P");
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "bleed made" : "bleed added");
        const SheetLayout layout = layoutSheet(*scheme->grid, {100, 150, made ? 0.0 : 3.0, 0});
        const SheetFurniture f =
            planFurniture(*scheme, planBook({scheme, 8}).sheets[0], layout, {.bleed = 3, .bleedMade = made});
        // t is the step from the block's edge to the line of the corner mark, counted inwards, so
        // -3 lies outside the block. b is how far the bleed reaches beyond the block. Their sum,
        // used for the colour bar, is 3 when the bleed is made and 0 when it is added.
        const double t = made ? 3 : -3, b = made ? 0 : 3;
        const double x0 = f.content.x, y0 = f.content.y, x1 = f.content.right(), y1 = f.content.top();
        // The order is part of the expectation: upright marks at the left edge and then the right,
        // below before above, followed by the level marks at the foot and then the head, left
        // before right.
        const std::vector<std::array<double, 4>> expected = {
            {x0 + t, y0 - b - 3, x0 + t, y0 - b}, {x0 + t, y1 + b + 3, x0 + t, y1 + b},
            {x1 - t, y0 - b - 3, x1 - t, y0 - b}, {x1 - t, y1 + b + 3, x1 - t, y1 + b},
            {x0 - b - 3, y0 + t, x0 - b, y0 + t}, {x1 + b, y0 + t, x1 + b + 3, y0 + t},
            {x0 - b - 3, y1 - t, x0 - b, y1 - t}, {x1 + b, y1 - t, x1 + b + 3, y1 - t}};
        ASSERT_EQ(f.corners.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const MarkLine& m = f.corners[i];
            EXPECT_EQ((std::array<double, 4>{m.x1, m.y1, m.x2, m.y2}), expected[i]) << i;
        }
        // The colour bar is measured from the line the sheet label is measured from.
        EXPECT_DOUBLE_EQ(f.colourBarX, x0 + t + b);
    }
}

TEST(BookFurniture, SpineMarkOnFrontSheetsOfPerfectBindingOnly) {
    const struct {
        BookFold fold;
        const char* scheme;
        int sheet;
        bool marked;
        double x, y;
    } cases[] = {
        // Pages 140 x 210, bleed 3: the spine of the first spread at x 146, the top row from y 222.
        {BookFold::Normal, "胶装底面拼4P", 0, true, 144.5, 222 + 5 * 3},
        {BookFold::Normal, "胶装底面拼4P", 2, true, 144.5, 222 + 5 * 4},
        {BookFold::Normal, "胶装底面拼4P", 1, false},  // a back
        {BookFold::Normal, "骑马订底面拼4P", 0, false},
        {BookFold::Normal, "胶装自反拼4P", 0, false},
        {BookFold::Normal, "胶装底面拼2P", 0, false},
        // Accordion six: the top row is the third.
        {BookFold::Accordion, "胶装底面拼6P", 0, true, 144.5, 6 + 2 * 216 + 5 * 3},
    };
    // The unmarked cases leave x and y at 0; they are never compared, as the loop moves on before
    // that.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + " sheet " + std::to_string(c.sheet));
        const BookScheme* scheme = findBookScheme(c.fold, c.scheme);
        // The last argument numbers the first signature 3. Sheets 0 and 1 are its front and back,
        // and sheet 2 is the front of signature 4, which is why its mark stands one step of 5 mm
        // higher.
        const BookPlan plan = planBook({scheme, 4 * signaturePages(*scheme), Heads::HeadToHead, 3});
        const SheetLayout layout = layoutSheet(*scheme->grid, {140, 210, 3, 0});
        const SheetFurniture f =
            planFurniture(*scheme, plan.sheets[c.sheet], layout, {.bleed = 3, .spine = true});
        // Must be an ASSERT: the lines below dereference the mark, which would be undefined if it
        // were absent.
        ASSERT_EQ(f.spine.has_value(), c.marked);
        if (!c.marked) continue;
        EXPECT_DOUBLE_EQ(f.spine->x, c.x);
        EXPECT_DOUBLE_EQ(f.spine->y, c.y);
    }
}

TEST(BookFurniture, ALongBooksSpineMarksBeginAgainAtTheFootOfTheFold) {
    const BookScheme* scheme = findBookScheme(BookFold::Normal, "胶装底面拼4P");
    const SheetLayout layout = layoutSheet(*scheme->grid, {140, 210, 3, 0});
    const SheetBox top = layout.cell(0, scheme->grid->rows - 1);
    const BookPlan plan = planBook({scheme, 120 * signaturePages(*scheme), Heads::HeadToHead, 1});
    // 41 steps of 5 mm fit along a page 210 mm high: the 42nd signature's mark stands where the first's does.
    std::map<int, double> at;
    // The count restarts after 41 steps, so 42 = 41 + 1 and 83 = 2 * 41 + 1 share the place of the
    // first. A 42nd step would start at 210, the very top of the page, and leave no room for the
    // mark's height.
    for (const SheetPlan& sheet : plan.sheets) {
        const SheetFurniture f = planFurniture(*scheme, sheet, layout, {.bleed = 3, .spine = true});
        if (!f.spine) continue;
        EXPECT_GE(f.spine->y, top.y) << sheet.number;
        EXPECT_LE(f.spine->y + f.spine->height, top.y + top.height + 1e-9) << sheet.number;
        at[sheet.number] = f.spine->y;
    }
    // Checked before the lookups, because operator[] on a map inserts 0 for a missing key and
    // would blur the reason for a failure.
    ASSERT_TRUE(at.count(1) && at.count(41) && at.count(42) && at.count(83));
    EXPECT_DOUBLE_EQ(at[1], top.y + 5);
    EXPECT_DOUBLE_EQ(at[41], top.y + 5 * 41);
    EXPECT_DOUBLE_EQ(at[42], at[1]);
    EXPECT_DOUBLE_EQ(at[83], at[1]);
}

TEST(BookFurniture, RegistrationGripperAndLabelStandOutsideTheBleed) {
    const BookScheme* scheme = findBookScheme(BookFold::Normal, "胶装底面拼8P");
    const SheetLayout layout = layoutSheet(*scheme->grid, {100, 150, 3, 0});
    FurnitureOptions options{.bleed = 3, .gripper = true};
    options.colours = {false, true, false, true};
    const SheetFurniture f = planFurniture(*scheme, planBook({scheme, 16}).sheets[0], layout, options);
    // 3 mm of mark and 3 mm of bleed lie left of the block. Its width is four pages of 100 plus
    // the two bleeds in the middle gutter, 406, so its centre lies 203 from its edge.
    EXPECT_DOUBLE_EQ(f.content.x, 6);
    EXPECT_DOUBLE_EQ(f.content.width, 406);
    ASSERT_EQ(f.registration.size(), 4u);
    // Half a mark length beyond the bleed, 1.5 from the sheet's edge, which centres the
    // registration mark in the 3 mm strip of the crop marks.
    EXPECT_DOUBLE_EQ(f.registration[1].y, 6 - 3 - 1.5);
    EXPECT_DOUBLE_EQ(f.registration[2].x, 6 - 3 - 1.5);
    EXPECT_DOUBLE_EQ(f.registration[0].x, 6 + 203);
    ASSERT_TRUE(f.gripperCentre);
    EXPECT_EQ(f.gripperAngle, 0);
    EXPECT_DOUBLE_EQ(f.gripperCentre->first, 6 + 203);
    EXPECT_DOUBLE_EQ(f.labelX, 8);
    // The block's top is 6 + 150 + 6 + 150 = 312; the label clears the bleed above it by 0.5.
    EXPECT_DOUBLE_EQ(f.labelY, 312 + 3 + 0.5);
    // The bar lists the indices of the colours switched on, in rising order.
    EXPECT_EQ(f.colourBar, (std::vector<int>{1, 3}));

    const BookScheme* four = findBookScheme(BookFold::Normal, "胶装底面拼4P");
    // This block is 200 wide and 306 high, taller than wide, whereas the one above is 406 by 306;
    // the gripper mark is turned here and level there.
    const SheetFurniture side = planFurniture(*four, planBook({four, 8}).sheets[0],
                                              layoutSheet(*four->grid, {100, 150, 3, 0}), options);
    EXPECT_EQ(side.gripperAngle, -90);
}

}  // namespace
}  // namespace ovelin
