#include "addin/book/furniture.h"

#include <algorithm>
#include <cmath>

namespace ovelin {

SheetFurniture planFurniture(const BookScheme& scheme, const SheetPlan& sheet, const SheetLayout& layout,
                             const FurnitureOptions& options) {
    SheetFurniture f;
    const PageGrid& grid = *sheet.grid;
    const double bleed = options.bleed;
    f.bleedOffset = options.bleedMade ? 0 : bleed;
    const SheetBox first = layout.cell(0, 0);
    const SheetBox last = layout.cell(grid.columns - 1, grid.rows - 1);
    f.content = {first.x, first.y, last.right() - first.x, last.top() - first.y};

    // A page that carries its bleed is trimmed on its outer sides; the spine side has none.
    const double inset = options.bleedMade ? bleed : 0;
    for (const PagePlacement& placed : sheet.pages) {
        const SheetBox cell = layout.cell(placed.column, placed.row);
        const bool leftOfSpine = placed.column % 2 == 0;
        f.trims.push_back({cell.x + (leftOfSpine ? inset : 0), cell.y + inset, cell.width - inset,
                           cell.height - 2 * inset});
    }
    const double below = f.content.y - f.bleedOffset, above = f.content.top() + f.bleedOffset;
    const double left = f.content.x - f.bleedOffset, right = f.content.right() + f.bleedOffset;

    // The crop marks stand where the press sheet's pages are trimmed and folded apart, as the print
    // shop reads them: each pair at a column edge below and above the block, at a row edge beside it.
    const int p = scheme.pagesPerSide;
    const bool accordion = scheme.fold == BookFold::Accordion;
    const double x0 = f.content.x, y0 = f.content.y, w = layout.pageWidth, h = layout.pageHeight;
    const double b = f.bleedOffset, t = options.bleedMade ? bleed : -bleed, e = options.bindingEdge;
    const double across = accordion ? 0 : options.columnGap, down = options.rowGap;
    if (p > 0) {
        std::vector<double> xs{x0, x0 + w};
        if (e > 0) xs.push_back(x0 + w + e);
        // The fourth column's left edge: across the column gap, and only where a row has four columns.
        if (e > 0 && p == 8 && !accordion) xs.push_back(x0 + 3 * w + 2 * b + 2 * e + across);
        if (p <= 6 || accordion) {
            xs.push_back(x0 + 2 * w + e);
        } else {
            xs.push_back(x0 + 2 * w + e - t - b);
            if (p == 8) {
                xs.push_back(x0 + 2 * w + 3 * b + t + e + across);
                xs.push_back(x0 + 3 * w + 2 * b + e + across);
                xs.push_back(x0 + 4 * w + 2 * b + 2 * e + across);
            }
        }
        for (double x : xs) {
            f.crops.push_back({x, below - kMarkLength, x, below});
            f.crops.push_back({x, above + kMarkLength, x, above});
        }
        const double bledHalf = options.bleedMade ? down / 2 : 0,
                     unbledHalf = options.bleedMade ? 0 : down / 2;
        std::vector<double> ys{y0, f.content.top(), y0 + h + bledHalf};
        if (p > 2) {
            ys.push_back(y0 + h - t + unbledHalf);
            ys.push_back(y0 + h + t + 3 * b + down);
            // The further row edges of a folded strip, from the block's foot as the rows are laid out:
            // the terms below hold from it less one trim line and three bleeds, whatever the bleed.
            const double foot = y0 - t - 3 * b;
            if (accordion && p >= 6) {
                ys.push_back(foot + 2 * h + 4 * b + down);
                ys.push_back(foot + 2 * h + 6 * b + t + 1.5 * down);
                ys.push_back(foot + 2 * h + 8 * b + 2 * t + 2 * down);
            }
            if (accordion && p == 8) {
                ys.push_back(foot + 3 * h + 6 * b + 2 * down);
                ys.push_back(foot + 3 * h + 8 * b + t + 2.5 * down);
                ys.push_back(foot + 3 * h + 10 * b + 2 * t + 3 * down);
            }
        }
        for (double y : ys) {
            f.crops.push_back({left - kMarkLength, y, left, y});
            f.crops.push_back({right, y, right + kMarkLength, y});
        }
    }
    // The corners, on the trim lines: inside the block when the pages carry their bleed, beyond it not.
    const double x1 = f.content.right(), y1 = f.content.top();
    f.corners = {{x0 + t, below - kMarkLength, x0 + t, below}, {x0 + t, above + kMarkLength, x0 + t, above},
                 {x1 - t, below - kMarkLength, x1 - t, below}, {x1 - t, above + kMarkLength, x1 - t, above},
                 {left - kMarkLength, y0 + t, left, y0 + t},   {right, y0 + t, right + kMarkLength, y0 + t},
                 {left - kMarkLength, y1 - t, left, y1 - t},   {right, y1 - t, right + kMarkLength, y1 - t}};

    if (options.folds && grid.rows > 1) {
        std::vector<double> foldXs, foldYs;
        for (int column = 0; column + 1 < grid.columns; ++column)
            foldXs.push_back((layout.cell(column, 0).right() + layout.cell(column + 1, 0).x) / 2);
        for (int row = 0; row + 1 < grid.rows; ++row)
            foldYs.push_back((layout.cell(0, row).top() + layout.cell(0, row + 1).y) / 2);
        for (double y : foldYs) {
            for (double x : foldXs) {
                f.folds.push_back({x + 5, y, x - 5, y});
                f.folds.push_back({x, y + 1, x, y - 1});
            }
        }
    }

    const double middleX = f.content.x + f.content.width / 2, middleY = f.content.y + f.content.height / 2;
    f.registration = {{middleX, above + 1.5, true},
                      {middleX, below - 1.5, true},
                      {left - 1.5, middleY, false},
                      {right + 1.5, middleY, false}};

    if (options.gripper) {
        // Along the left edge where the sheet's gripper edge is its side, else along the foot.
        const bool side =
            scheme.fold == BookFold::Normal ? scheme.pagesPerSide == 4 : scheme.pagesPerSide != 4;
        if (side) {
            f.gripperCentre = std::pair{1.5, middleY};
            f.gripperAngle = -90;
        } else {
            f.gripperCentre = std::pair{middleX, 1.5};
        }
    }

    if (options.spine && scheme.binding == Binding::Perfect && sheet.side == SheetSide::Front &&
        grid.front.size() >= 4) {
        const SheetBox top = layout.cell(0, grid.rows - 1);
        const double spineX = (top.right() + layout.cell(1, grid.rows - 1).x) / 2;
        // Each signature's mark stands 5 mm further along the fold than the last; past the end of the
        // fold the steps begin again at its foot, so that a long book's marks stay on the sheet.
        const int steps = std::max(1, static_cast<int>(std::floor((top.height - 5) / 5 + 1e-9)));
        const int step = sheet.number >= 1 ? (sheet.number - 1) % steps + 1 : sheet.number;
        f.spine = SheetBox{spineX - 1.5, top.y + 5.0 * step, 3, 5};
    }

    f.labelX = f.content.x + inset + 2;
    f.colourBarX = f.content.x + t + b;
    f.labelY = above + 0.5;
    for (int colour = 0; colour < 4; ++colour)
        if (options.colours[colour]) f.colourBar.push_back(colour);
    return f;
}

}  // namespace ovelin
