#pragma once

#include <vector>

#include "addin/book/scheme.h"

// Where the cells of a page grid lie on the press sheet, in millimetres from the sheet's lower-left
// corner, y up.

namespace ovelin {

struct SheetMeasures {
    double pageWidth = 0;
    double pageHeight = 0;
    /// Bleed of one edge, left between pages that are not joined at the spine; 0 when the pages already
    /// carry their bleed.
    double bleed = 0;
    double bindingEdge = 0;  // between the two pages of a spread
    double columnGap = 0;    // between the spreads of a row
    double rowGap = 0;       // between rows
};

struct SheetBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double right() const { return x + width; }
    double top() const { return y + height; }
};

struct SheetLayout {
    double width = 0;
    double height = 0;
    double margin = 0;            // 3 mm and one bleed on every side
    std::vector<double> columns;  // left edge of each column
    std::vector<double> rows;     // lower edge of each row, row 0 the bottom
    double pageWidth = 0;
    double pageHeight = 0;

    SheetBox cell(int column, int row) const {
        return {columns.at(column), rows.at(row), pageWidth, pageHeight};
    }
};

/// The sheet of a grid: columns pair into spreads joined by the binding edge, spreads and rows are
/// parted by two bleeds and their gap, and the margin is 3 mm plus one bleed all round.
SheetLayout layoutSheet(const PageGrid& grid, const SheetMeasures& measures);

}  // namespace ovelin
