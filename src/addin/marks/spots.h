#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

// The spot colours that the colour bar can carry: those of the selection, or of everything on the
// active page at any depth when nothing is selected.

namespace ovelin {

/// A spot colour's name and its colour text.
using SpotColour = std::pair<std::string, std::string>;

/// The spot colours of fills, outlines, one-bit bitmaps and fountain stops, in the order found, each
/// name once with the colour it was first found with.
std::vector<SpotColour> listSpotColours(HostDocument document);

}  // namespace ovelin
