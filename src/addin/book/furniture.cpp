#include "addin/book/furniture.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace ovelin {

namespace {

// Coordinates compared to a micrometre, so that two page edges that meet give one mark.
double key(double value) { return std::round(value * 1000) / 1000; }

}  // namespace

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
    std::set<double> xs, ys;
    for (const PagePlacement& placed : sheet.pages) {
        const SheetBox cell = layout.cell(placed.column, placed.row);
        const bool leftOfSpine = placed.column % 2 == 0;
        SheetBox trim{cell.x + (leftOfSpine ? inset : 0), cell.y + inset, cell.width - inset,
                      cell.height - 2 * inset};
        f.trims.push_back(trim);
        xs.insert({key(trim.x), key(trim.right())});
        ys.insert({key(trim.y), key(trim.top())});
    }
    const double below = f.content.y - f.bleedOffset, above = f.content.top() + f.bleedOffset;
    const double left = f.content.x - f.bleedOffset, right = f.content.right() + f.bleedOffset;
    for (double x : xs) {
        f.crops.push_back({x, below - kMarkLength, x, below});
        f.crops.push_back({x, above + kMarkLength, x, above});
    }
    for (double y : ys) {
        f.crops.push_back({left - kMarkLength, y, left, y});
        f.crops.push_back({right, y, right + kMarkLength, y});
    }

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
        f.spine = SheetBox{spineX - 1.5, top.y + 5.0 * sheet.number, 3, 5};
    }

    f.labelX = f.content.x + inset + 2;
    f.labelY = above + 0.5;
    for (int colour = 0; colour < 4; ++colour)
        if (options.colours[colour]) f.colourBar.push_back(colour);
    return f;
}

}  // namespace ovelin
