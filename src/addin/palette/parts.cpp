/*
 * Keeps one process-wide list of page parts: registration appends to it, and a query copies out
 * one page's entries sorted by order.
 */
#include "addin/palette/parts.h"

#include <algorithm>

namespace ovelin {
namespace {

std::vector<PalettePart>& parts() {
    // Built on first use, so registrations made during static initialisation of other files find
    // it ready.
    static std::vector<PalettePart> registered;
    return registered;
}

}  // namespace

void registerPalettePart(int page, int order, PalettePartMaker make) {
    parts().push_back({page, order, std::move(make)});
}

std::vector<PalettePart> palettePartsOf(int page) {
    std::vector<PalettePart> result;
    for (const PalettePart& part : parts())
        if (part.page == page) result.push_back(part);
    std::stable_sort(result.begin(), result.end(),
                     [](const PalettePart& a, const PalettePart& b) { return a.order < b.order; });
    return result;
}

}  // namespace ovelin
