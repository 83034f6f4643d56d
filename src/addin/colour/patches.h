#pragma once

#include <string>
#include <vector>

#include "addin/colour/collect.h"
#include "host/host.h"

// Labelled colour patches of the ticked list colours: a row of 10 mm squares, each with its caption,
// grouped above the selection.

namespace ovelin {

/// The caption of a list colour: CMYK and RGB values a line each, a PANTONE ink as "PANTONE " and its
/// number with "C", anything else as it is.
std::string patchCaption(const std::string& text);

struct PatchResult {
    HostShape group;  ///< Null when there was nothing to make.
    int patches = 0;
};

/// One undo step "生成色块". Above the selection, or above the active layer's shapes when nothing is
/// selected; with `fitPage` the page is first sized around them (25 mm wider, 30 mm higher).
PatchResult makeColourPatches(HostDocument document, const std::vector<ListColour>& colours, bool fitPage);

}  // namespace ovelin
