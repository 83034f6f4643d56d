#pragma once

#include <functional>
#include <string>

#include "host/host.h"
#include "platform/prompts.h"

// The one handler behind the buttons `Off_Bt` of the palette page 增强功能 (and the two of the frame
// "∝ 增强字体转曲还原 <"): each frame hands it its tool, and every button ends the same way.

namespace ovelin {

/// What a tool tells the page's handler.
struct EnhancedOutcome {
    std::string message;  ///< Shown when not empty; plainly, with only an OK button, unless titled.
    bool finish = true;   ///< Whether the closing steps run: nothing selected, the host window in front.
    std::string title = {};
    MessageIcon icon = MessageIcon::None;
};

/// Runs `tool` on the active document, set to millimetres, and shows its message. A host failure is
/// reported under "出错啦" and the closing steps still run. Without a document window it does nothing.
void runEnhancedButton(const std::function<EnhancedOutcome(HostDocument)>& tool);

using PathTool =
    std::function<EnhancedOutcome(HostDocument document, HostShape path, HostShapeRange objects)>;

/// The way in of the distributions along a path: the selection is required ("请选择对象！"), then the
/// person clicks the path (path_pick.h); a cancelled click, or one on empty space, ends it silently and
/// before any undo step. The tool gets the path and the selected objects and opens its own step. The
/// designated-path button ends with its tool; the others with the closing steps.
void runPathButton(bool designated, const PathTool& tool);

}  // namespace ovelin
