#pragma once

#include "addin/pages/pages.h"

// Remove sharp corners: the outlines of a scope get mitre joins with a limit of 45 or round joins and
// caps, and may be set behind the fill or to scale with their shape.

namespace ovelin {

enum class CornerJoin { Unchanged, Mitre45, Round };

struct CornerOptions {
    CornerJoin join = CornerJoin::Unchanged;  ///< "斜接45°" or "圆角"; neither leaves the joins.
    bool scaleWithShape = false;              ///< "按比例放大".
    bool behindFill = false;                  ///< "按后台填充".
    bool allPages = true;                     ///< "全部", else the active page.
};

/// Every outlined object of the scope, at every depth, as one undo step "去除尖角": on the active page the
/// selected objects when there are any, else all. The flags are only ever switched on. Says
/// "完成去除尖角！" when done.
PageToolResult removeSharpCorners(HostDocument document, const CornerOptions& options);

}  // namespace ovelin
