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

/// How copies of the die are laid out ("自动拼"): counts and gaps as typed ("左右", "开位", "上下", "开位").
struct DieImposition {
    bool enabled = false;
    std::string columns = "2", columnGap = "0", rows = "4", rowGap = "5";
    int arrangement = 0;  ///< 顺拼, 反扣, 错位; read for the lock and flat bottoms only.
};

struct DieResult {
    std::optional<DieRefusal> refusal;  ///< Set when the fields were refused; nothing was drawn.
    HostShape die;                      ///< The combined die.
    DiePlan plan;
};

/// Checks and rewrites the fields of `options`, then draws the die in one undo step and selects it.
/// With an imposition the die stays a group of its pieces and is copied into a block, which is selected.
DieResult drawDie(HostDocument document, DieOptions& options, const DieImposition& imposition = {});

/// Copies `die` into columns and rows (member 1 is the die itself) and groups them.
HostShape imposeDies(HostShape die, const DieOptions& options, const DieImposition& imposition);

/// "尺寸长x宽x高mm" centred 5 mm above the selection, on the active layer. Says "没有选择物件，请选择物件"
/// when nothing is selected.
HostShape sizeLabel(HostDocument document, const DieOptions& options);

/// The outline as a free curve.
HostCurve dieCurve(HostDocument document, const DieOutline& outline);
/// The piece's outline and its cuts as one free curve of several subpaths.
HostCurve dieCurve(HostDocument document, const DiePiece& piece);

}  // namespace ovelin
