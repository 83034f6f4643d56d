#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

// Sheets of colour patches from a palette: a grid of filled rectangles, as many pages as it takes, each
// page sized to the grid.

namespace ovelin {

struct SwatchSheetOptions {
    int across = 9;  ///< Patches in a row.
    double gapX = 10;
    int down = 13;  ///< Rows on a page.
    double gapY = 14;
    double width = 16;
    double height = 16;
    double margin = 7;  ///< Around the grid, on every side.
    double border = 0.1;
    bool outlined = true;
};

/// Where the patches go: page by page, rows left to right and from the top down. Millimetres from the
/// lower-left corner of their page.
struct SwatchSheetPlan {
    double pageWidth = 0;
    double pageHeight = 0;
    int perPage = 0;
    int pages = 0;
    struct Place {
        int page = 1;
        double x = 0;
        double y = 0;
    };
    std::vector<Place> places;
};

/// The plan for `count` patches; an error message for a grid that holds none or sizes that are not
/// positive.
std::variant<SwatchSheetPlan, std::string> planSheets(const SwatchSheetOptions& options, int count);

struct SwatchSheetResult {
    std::string error;  ///< Empty when the sheets were made.
    int pages = 0;
    std::vector<HostShape> patches;
};

/// Sizes page 1 to the grid, adds the pages after it and lays the patches in one undo step
/// "生成阵列色块". Nothing changes when the plan fails.
SwatchSheetResult makeSwatchSheets(HostDocument document, const std::vector<HostColor>& colours,
                                   const SwatchSheetOptions& options);

}  // namespace ovelin
