#pragma once

#include "host/host.h"

// A bitmap converted through a PSD file: exported in a colour mode at a resolution, read back, and put
// exactly where the old one was. The file is "CD_CMYK.psd" in a folder private to this user and program,
// so no one else can put a file there in its place.

namespace ovelin {

/// Replaces `bitmap` by its conversion and returns the new one, which is left selected. It takes the old
/// one's size when the sizes differ by less than half a unit, its centre and its place in the stacking
/// order. Throws HostError for a resolution of 0 or less before anything is changed.
HostShape convertThroughPsd(HostDocument document, HostShape bitmap, int dpi, ImageMode mode, bool smoothing,
                            bool transparent);

/// A bitmap made anew through the PSD file in `options.mode` at `options.resolution`. One that had a
/// transparency gets a uniform one of level 0 with the old merge mode on its new pixels, and is painted
/// once more with `options`, so that the new bitmap carries the merge in its pixels. Returns the last
/// shape made, which takes the old one's place.
HostShape recreateThroughPsd(HostShape bitmap, const HostBitmapOptions& options);

}  // namespace ovelin
