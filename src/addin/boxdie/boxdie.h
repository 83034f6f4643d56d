#pragma once

#include <optional>

#include "addin/boxdie/plan.h"
#include "host/host.h"

// Drawing a carton's die line ("生成盒模") on the active layer: the plan's pieces as curves, combined
// into one die whose outline is the die-cut ink, overprinting, so that it makes a plate of its own and
// leaves the process plates alone.

namespace ovelin {

/// The die-cut ink.
inline constexpr const char* kDieInk = "刀版";

struct DieResult {
    std::optional<DieRefusal> refusal;  ///< Set when the fields were refused; nothing was drawn.
    HostShape die;                      ///< The combined die.
    DiePlan plan;
};

/// Checks and rewrites the fields of `options`, then draws the die in one undo step and selects it.
DieResult drawDie(HostDocument document, DieOptions& options);

/// The outline as a free curve.
HostCurve dieCurve(HostDocument document, const DieOutline& outline);

}  // namespace ovelin
