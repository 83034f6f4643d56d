#pragma once

#include "host/host.h"

// Layers as commands leave them.

namespace ovelin {

/// The name of the scratch layer that previews draw on, which is never merged.
inline constexpr const char* kScratchLayer = "辅助";

/// On every page with more than two layers, moves the shapes of its ordinary layers (all but "辅助") onto
/// one layer "图层 1", grouped when `group`, and deletes the emptied layers. Pages with one ordinary layer
/// stay as they are; the page that was active is active again.
void mergeLayers(HostDocument document, bool group);

/// Closes every level of clip editing. Stops when a round leaves no level, so it cannot loop.
void leaveEditMode(HostDocument document);

}  // namespace ovelin
