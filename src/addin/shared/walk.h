#pragma once

#include <functional>
#include <vector>

#include "host/host.h"

// Shapes at every depth: the members of groups and the contents of clips, also of clips within groups
// and of clips within clips.

namespace ovelin {

/// Every shape of the page (its ordinary layers) at every depth, each once: first the shapes that a
/// search through groups finds, then what the clips among them hold, and so on round by round.
std::vector<HostShape> deepShapes(const HostPage& page);
/// The same for the shapes of a range, such as the selection.
std::vector<HostShape> deepShapes(const HostShapeRange& range);

/// The front-most shape under the point at any depth, or null. Only reads: the selection, the clips
/// and the document stay as they are.
HostShape deepShapeAt(const HostPage& page, Point point);

}  // namespace ovelin
