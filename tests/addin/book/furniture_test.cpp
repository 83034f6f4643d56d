#include "addin/book/furniture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace ovelin {
namespace {

bool near(double a, double b) { return std::abs(a - b) < 1e-9; }

// For every scheme and a spread of bleeds, binding edges and gaps: each crop line stands on a page's trim
// edge and each trim edge has its marks, every fold cross is centred in the gutter between two pages,
// and nothing is drawn inside the bleed.
TEST(BookFurniture, MarksMeetThePageEdges) {
    const SheetMeasures measures[] = {
        {100, 150, 3, 0, 0, 0}, {100, 150, 5, 4, 6, 7}, {90, 140, 0, 2, 0, 9}, {120, 170, 2.5, 0, 8, 0}};
    for (const BookScheme* scheme : allBookSchemes()) {
        for (const SheetMeasures& m : measures) {
            for (const bool made : {false, true}) {
                SCOPED_TRACE(scheme->name + " bleed " + std::to_string(m.bleed) + (made ? " made" : "") +
                             " edge " + std::to_string(m.bindingEdge) + " gaps " +
                             std::to_string(m.columnGap) + "," + std::to_string(m.rowGap));
                SheetMeasures sheetMeasures = m;
                if (made) sheetMeasures.bleed = 0;  // pages with their bleed abut
                if (made) sheetMeasures.pageWidth += m.bleed, sheetMeasures.pageHeight += 2 * m.bleed;
                const SheetLayout layout = layoutSheet(*scheme->grid, sheetMeasures);
                const BookPlan plan = planBook({scheme, signaturePages(*scheme)});
                FurnitureOptions options;
                options.bleed = m.bleed;
                options.bleedMade = made;
                options.folds = true;
                const SheetFurniture f = planFurniture(*scheme, plan.sheets.front(), layout, options);

                std::set<long> edgesX, edgesY, marksX, marksY;
                const auto mm = [](double v) { return std::lround(v * 1000); };
                for (const SheetBox& trim : f.trims) {
                    edgesX.insert({mm(trim.x), mm(trim.right())});
                    edgesY.insert({mm(trim.y), mm(trim.top())});
                    // The trim box lies within its cell, the bleed outside it.
                    EXPECT_NEAR(trim.width, m.pageWidth, 1e-9);
                    EXPECT_NEAR(trim.height, m.pageHeight, 1e-9);
                }
                const double bleedEdge = made ? 0 : m.bleed;
                for (const MarkLine& line : f.crops) {
                    EXPECT_NEAR(std::hypot(line.x2 - line.x1, line.y2 - line.y1), kMarkLength, 1e-9);
                    if (near(line.x1, line.x2)) {
                        marksX.insert(mm(line.x1));
                        const double inner =
                            std::min(std::abs(line.y2 - f.content.y), std::abs(line.y2 - f.content.top()));
                        EXPECT_NEAR(inner, bleedEdge, 1e-9);
                    } else {
                        marksY.insert(mm(line.y1));
                    }
                }
                EXPECT_EQ(marksX, edgesX);
                EXPECT_EQ(marksY, edgesY);

                const int grid = (scheme->grid->columns - 1) * (scheme->grid->rows - 1);
                ASSERT_EQ(f.folds.size(), 2u * static_cast<size_t>(grid));
                for (size_t i = 0; i < f.folds.size(); i += 2) {
                    const double x = (f.folds[i].x1 + f.folds[i].x2) / 2, y = f.folds[i].y1;
                    // The gutter's two sides are equally far from the cross, in both directions.
                    double leftEdge = -1e9, rightEdge = 1e9, lowEdge = -1e9, highEdge = 1e9;
                    for (int c = 0; c < scheme->grid->columns; ++c) {
                        const SheetBox cell = layout.cell(c, 0);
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

TEST(BookFurniture, EightPageSheetMarksStandAtEveryColumnEdge) {
    // Pages 100 wide, bleed 3, binding edge 5, both gaps 6: the column edges from the content's left.
    const BookScheme* scheme = findBookScheme(BookFold::Normal, "胶装底面拼8P");
    const SheetLayout layout = layoutSheet(*scheme->grid, {100, 300, 3, 5, 6, 6});
    const SheetFurniture f = planFurniture(*scheme, planBook({scheme, 16}).sheets[0], layout, {.bleed = 3});
    std::set<double> xs;
    for (const MarkLine& line : f.crops)
        if (near(line.x1, line.x2)) xs.insert(line.x1 - f.content.x);
    EXPECT_EQ(xs, (std::set<double>{0, 100, 105, 205, 217, 317, 322, 422}));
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
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + " sheet " + std::to_string(c.sheet));
        const BookScheme* scheme = findBookScheme(c.fold, c.scheme);
        const BookPlan plan = planBook({scheme, 4 * signaturePages(*scheme), Heads::HeadToHead, 3});
        const SheetLayout layout = layoutSheet(*scheme->grid, {140, 210, 3, 0});
        const SheetFurniture f =
            planFurniture(*scheme, plan.sheets[c.sheet], layout, {.bleed = 3, .spine = true});
        ASSERT_EQ(f.spine.has_value(), c.marked);
        if (!c.marked) continue;
        EXPECT_DOUBLE_EQ(f.spine->x, c.x);
        EXPECT_DOUBLE_EQ(f.spine->y, c.y);
    }
}

TEST(BookFurniture, RegistrationGripperAndLabelStandOutsideTheBleed) {
    const BookScheme* scheme = findBookScheme(BookFold::Normal, "胶装底面拼8P");
    const SheetLayout layout = layoutSheet(*scheme->grid, {100, 150, 3, 0});
    FurnitureOptions options{.bleed = 3, .gripper = true};
    options.colours = {false, true, false, true};
    const SheetFurniture f = planFurniture(*scheme, planBook({scheme, 16}).sheets[0], layout, options);
    EXPECT_DOUBLE_EQ(f.content.x, 6);
    EXPECT_DOUBLE_EQ(f.content.width, 406);
    ASSERT_EQ(f.registration.size(), 4u);
    EXPECT_DOUBLE_EQ(f.registration[1].y, 6 - 3 - 1.5);
    EXPECT_DOUBLE_EQ(f.registration[2].x, 6 - 3 - 1.5);
    EXPECT_DOUBLE_EQ(f.registration[0].x, 6 + 203);
    ASSERT_TRUE(f.gripperCentre);
    EXPECT_EQ(f.gripperAngle, 0);
    EXPECT_DOUBLE_EQ(f.gripperCentre->first, 6 + 203);
    EXPECT_DOUBLE_EQ(f.labelX, 8);
    EXPECT_DOUBLE_EQ(f.labelY, 312 + 3 + 0.5);
    EXPECT_EQ(f.colourBar, (std::vector<int>{1, 3}));

    const BookScheme* four = findBookScheme(BookFold::Normal, "胶装底面拼4P");
    const SheetFurniture side = planFurniture(*four, planBook({four, 8}).sheets[0],
                                              layoutSheet(*four->grid, {100, 150, 3, 0}), options);
    EXPECT_EQ(side.gripperAngle, -90);
}

}  // namespace
}  // namespace ovelin
