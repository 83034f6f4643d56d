#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "addin/book/geometry.h"
#include "addin/book/planner.h"

// The furniture of one book sheet as data: crop marks at the page edges, fold crosses in the gutters,
// registration marks, the gripper label, the spine collation mark, the sheet label and the colour bar.
// All of it is worked out from the sheet's grid, the same one the pages were placed on.

namespace ovelin {

struct FurnitureOptions {
    double bleed = 0;        // of one edge
    bool bleedMade = false;  // the pages carry their bleed on the three outer sides
    bool gripper = false;
    bool spine = false;
    bool folds = false;
    std::array<bool, 4> colours{};  // cyan, magenta, yellow, black
    double bindingEdge = 0;         // as typed: a negative one moves the marks beyond the spine
    double columnGap = 0;           // between the spreads of a row
    double rowGap = 0;              // between rows
};

struct MarkLine {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

struct RegistrationMark {
    double x = 0;  // centre
    double y = 0;
    bool horizontal = true;  // the long arm runs along the side it marks
};

struct SheetFurniture {
    SheetBox content;  // the block of pages
    /// Where the content's bleed ends: the content itself when the pages carry their bleed.
    double bleedOffset = 0;
    std::vector<SheetBox> trims;  // the trim box of each placed page, in the sheet's order
    /// 3 mm long, outside the bleed: the marks below and above the block at its column edges, then
    /// those beside it at its row edges, each pair in that order.
    std::vector<MarkLine> crops;
    std::vector<MarkLine> folds;    // a cross at every meeting of a spine, spread or row fold
    std::vector<MarkLine> corners;  // two at each corner of the block, on its trim lines
    std::vector<RegistrationMark> registration;
    /// The gripper label "咬        口": its centre and turn, when wanted.
    std::optional<std::pair<double, double>> gripperCentre;
    double gripperAngle = 0;
    /// The spine collation mark: a block on the first spread's spine fold of the top row, 5 mm further
    /// along for every signature number; its number reads with the turned pages.
    std::optional<SheetBox> spine;
    /// The sheet label's lower-left corner; it is at most 85 mm wide.
    double labelX = 0;
    double labelY = 0;
    /// The colour bar stands on the top bleed edge, 5 mm and the label's width right of this line, where
    /// the label is measured from; its patches in order.
    double colourBarX = 0;
    std::vector<int> colourBar;  // 0 cyan, 1 magenta, 2 yellow, 3 black
};

inline constexpr double kMarkLength = 3;
inline constexpr double kLabelWidth = 85;
// 咬 and 口 eight half-em blanks apart, as four ideographic blanks: the registration mark and the row's
// crop marks pass between them whatever width the face gives an ASCII blank.
inline constexpr const char* kGripperText = "咬\u3000\u3000\u3000\u3000口";

SheetFurniture planFurniture(const BookScheme& scheme, const SheetPlan& sheet, const SheetLayout& layout,
                             const FurnitureOptions& options);

}  // namespace ovelin
