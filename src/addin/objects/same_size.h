#pragma once

#include <string>

#include "addin/pages/pages.h"

// Same size: objects, or each page's content as one block, take a typed width, height or both.

namespace ovelin {

enum class SizeMode { Height = 1, Width = 2, Both = 3 };

struct SameSizeOptions {
    std::string width = "0";  ///< Millimetres, as typed.
    std::string height = "0";
    bool group = false;  ///< "群组": with "全部", each page's content grouped after the resize.
    bool fit = false;    ///< "适合": with "全部" each page fitted to its content, else a page per object.
    bool allPages = false;     ///< "全部": every page's content as one block.
    bool selection = true;     ///< "选择": the selected objects, else every object of the active page.
    bool proportional = true;  ///< "比例": a width or height alone scales the other in proportion.
};

/// The resize as one undo step "统一尺寸". Refuses with "宽度或高度不能为0", changing nothing, when both
/// sizes are below 1 or a size the mode uses is 0 or less; a size that is no number does nothing. An
/// object or block without extent in the measured direction is left as it is.
PageToolResult sameSize(HostDocument document, SizeMode mode, const SameSizeOptions& options);

}  // namespace ovelin
