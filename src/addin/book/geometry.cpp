/*
 * Turns a page grid and its measures into the press sheet's size and the left and lower edges of
 * its cells.
 */
#include "addin/book/geometry.h"

namespace ovelin {

SheetLayout layoutSheet(const PageGrid& grid, const SheetMeasures& m) {
    SheetLayout layout;
    const double bleeds = 2 * m.bleed;
    layout.margin = 3 + m.bleed;
    layout.pageWidth = m.pageWidth;
    layout.pageHeight = m.pageHeight;
    const double spread = 2 * m.pageWidth + m.bindingEdge + bleeds + m.columnGap;
    for (int column = 0; column < grid.columns; ++column) {
        layout.columns.push_back(layout.margin + (column / 2) * spread +
                                 (column % 2) * (m.pageWidth + m.bindingEdge));
    }
    const double row = m.pageHeight + bleeds + m.rowGap;
    for (int r = 0; r < grid.rows; ++r) layout.rows.push_back(layout.margin + r * row);
    const int spreads = grid.columns / 2;
    // The 6 is 3 mm for each side, the outer bleeds being counted in `bleeds`: four columns of 210
    // with bleed 3 and no gaps start at 6, 216, 432 and 642, and the width is 858.
    layout.width = spreads * (2 * m.pageWidth + m.bindingEdge + bleeds) + (spreads - 1) * m.columnGap + 6;
    layout.height = grid.rows * (m.pageHeight + bleeds) + (grid.rows - 1) * m.rowGap + 6;
    return layout;
}

}  // namespace ovelin
