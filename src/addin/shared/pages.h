#pragma once

#include <string>

#include "host/host.h"

// Pages and places in the stacking order, as tools ask about them.

namespace ovelin {

/// Whether no ordinary layer of the page holds a shape. Guides, and the master's layers, do not count.
bool isPageBlank(const HostPage& page);

/// `replacement` takes `original`'s place: it goes into the same parent (layer, group or clip) at the same
/// place in the stacking order, and `original` is deleted.
void takePlace(HostShape replacement, HostShape original);

}  // namespace ovelin
