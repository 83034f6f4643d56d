/*
 * Asks for one click and looks up the shape there; no click, no shape.
 */
#include "addin/layout/path_pick.h"

namespace ovelin {

HostShape pickPath(HostDocument document) {
    const auto pick = document.WaitUserClick("点击路径");
    if (!pick) return {};
    return document.ActivePage().ShapeAtPoint(pick->x, pick->y, true, kPathPickReach);
}

}  // namespace ovelin
