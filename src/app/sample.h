#pragma once

#include "host/host.h"

namespace ovelin {

/// A small job to look at and try the tools on: a business card, front and back, with a spot colour,
/// an overprinting black text and a registration mark.
HostDocument makeSampleJob();

}  // namespace ovelin
