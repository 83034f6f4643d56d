#pragma once

#include "host/host.h"

// The path a distribution runs along, pointed at by the person.

namespace ovelin {

/// How near a click must come to a path to hit it, mm: a thin line has hardly any painted area.
constexpr double kPathPickReach = 1;

/// Waits for one click on the active page and returns the front-most shape under it, at any depth of
/// groups and clips. Null when the click was cancelled or hit nothing. It only reads: the selection and
/// the document stay as they are, so a cancelled pick leaves no trace.
HostShape pickPath(HostDocument document);

}  // namespace ovelin
