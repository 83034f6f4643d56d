#pragma once

#include "host/host.h"

// The check a book needs before it is imposed: its layers merged, its blank pages gone, one unit per
// page. Each repair is offered, never forced.

namespace ovelin {

struct BookCheck {
    bool went = true;   // false when the person kept the blank pages, which ends the check
    int bookPages = 0;  // pages that are no earlier sheet, counted after the repairs
};

/// In one undo step "检查空白页和没群组面": clears the guides, unlocks the master's shapes, offers to merge
/// the layers, to delete the blank pages and to group each page's shapes. A page is blank when no
/// ordinary layer but "辅助" holds a shape; a page whose name holds "第" is an earlier sheet.
BookCheck checkBookDocument(HostDocument document);

/// Whether the page's ordinary layers, "辅助" left out, hold any shape.
bool pageHasArtwork(const HostPage& page);
/// Whether the page is a sheet of an earlier imposition.
bool isImposedSheet(const HostPage& page);

}  // namespace ovelin
