#pragma once

#include <string>
#include <vector>

// Papers by the thickness of one leaf, and the width of a perfect-bound book's spine.

namespace ovelin {

struct Paper {
    const char* name;
    const char* thickness;  // of one leaf, mm, as the box shows it
};

inline constexpr const char* kPaperSeparator = "===============";

/// The paper list, coated papers first, the separator between them and the uncoated ones.
const std::vector<Paper>& papers();

/// The spine of a book of `pages` pages on leaves `thickness` mm thick: the leaves' width to a tenth,
/// halves to even, and 1.5 mm for the glue. Captioned "书脊11.5mm".
double spineWidth(double pages, double thickness);
std::string spineCaption(double pages, double thickness);

/// The shift of page k (from 1) of n when the pages are prepared: towards the spine, right on even
/// pages and left on odd ones, one step of the leaf's thickness per leaf from the cover.
double pageShift(int k, int n, double step);

}  // namespace ovelin
