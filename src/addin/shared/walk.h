#pragma once

#include <functional>
#include <string>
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

/// What one copy of the range makes: its members and all they hold, counted up to just past the most one
/// command makes (limits.h).
double shapesWithin(const HostShapeRange& range);

/// The shapes of the page at every depth that have the name (when not empty), the type (when not Any)
/// and match the query (when not empty), each once: first those a search through the groups finds, then
/// those in the clips it finds, clip by clip. Costs one walk over the page, not a call a shape.
std::vector<HostShape> deepFind(const HostPage& page, const std::string& name = "",
                                ShapeType type = ShapeType::Any, const std::string& query = "");
/// What `deepFind` finds with each of the queries, from one walk over the page.
std::vector<std::vector<HostShape>> deepFindEach(const HostPage& page,
                                                 const std::vector<std::string>& queries);

/// The front-most shape under the point at any depth, or null. Only reads: the selection, the clips
/// and the document stay as they are.
HostShape deepShapeAt(const HostPage& page, Point point);

/// The spot inks that an embedded object or mesh prints with, each once in the order first met, as solid
/// spot colours; the process inks of its DeviceN spaces are left out. None for any other shape.
std::vector<HostColor> inksInside(const HostShape& shape);

}  // namespace ovelin
