#pragma once

#include "addin/pages/pages.h"

// Fill and outline tools on the selected top-level objects: colours between fill and outline, a
// near-black rim around white objects, overprint on, and two near-black fills.

namespace ovelin {

enum class FillOutlineTool {
    FillColourToOutline,  ///< "轮廓上填充色"
    OutlineColourToFill,  ///< "填充上轮廓色"
    Swap,                 ///< "掉转填充边色"
    WhiteRim,             ///< "如30蓝托底黑色块上的白色包肥"
    OverprintFill,        ///< "叠印填充"
    OverprintOutline,     ///< "叠印轮廓"
    UnderlayBlackFill,    ///< C 30 M 1 Y 1 K 100
    NearBlackFill,        ///< C 1 M 1 Y 1 K 100
};

struct FillOutlineOptions {
    bool changeOutline = false;     ///< "更改轮廓": use `width` where a width is set.
    std::string width = "0.1";      ///< mm, as typed.
    bool overprintOutline = false;  ///< "叠印轮廓" beside the width; counts only with changeOutline.
};

/// Runs one tool on the document's selection. The colour tools and the rim are one undo step each;
/// the colour tools keep the objects selected, the rim leaves nothing selected. Overprint is only
/// ever switched on.
PageToolResult runFillOutlineTool(HostDocument document, FillOutlineTool tool,
                                  const FillOutlineOptions& options);

}  // namespace ovelin
