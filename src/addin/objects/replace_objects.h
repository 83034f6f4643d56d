#pragma once

#include "addin/pages/pages.h"

// Replace objects: every selected object gives way to a copy of an object the person then picks,
// centred on it, at its place in the stacking order and, by the options, at its size and angle.

namespace ovelin {

enum class ReplaceSize { Keep, Force, Fit };  ///< "大小不变", "强制大小", "适合对象".

struct ReplaceOptions {
    bool forceAngle = true;  ///< "强制角度": the copy stands at the replaced object's angle.
    bool keep = true;        ///< "保留对象": the picked object(s) stay.
    bool many = false;       ///< "替换多物": an area of as many objects as are selected, pairwise.
    ReplaceSize size = ReplaceSize::Keep;
};

/// Puts `replacement` (already a copy) where `old` was and deletes `old`. The old object is measured
/// upright. With Fit, a size of 0 on either side leaves the copy's size alone.
void replaceOneObject(HostShape old, HostShape replacement, const ReplaceOptions& options);

struct ReplaceResult {
    PageToolResult tool;
    bool missed = false;  ///< The pick hit no object: the caller beeps.
};

/// The whole command, as one undo step "替换对象": waits for the person's click (or area), then
/// replaces. Nothing changes when nothing is selected, when the pick is abandoned or hits nothing.
ReplaceResult replaceObjects(HostDocument document, const ReplaceOptions& options);

}  // namespace ovelin
