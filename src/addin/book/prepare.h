#pragma once

#include <string>

#include "host/host.h"

// Preparing a book's pages before imposition: the bleed on each page's spine side cut away, and each
// page's artwork shifted towards the spine by a step of the paper's thickness that grows towards the
// middle of the book, where the folded leaves push out furthest.

namespace ovelin {

struct PrepareOptions {
    bool cutSpineBleed = false;   // "四边出血改为三边"
    bool shift = false;           // "每页微调"
    std::string bleed = "3";      // width cut from each page, mm
    std::string thickness = "0";  // the shift step, mm
};

struct PrepareResult {
    bool done = false;
    std::string message;  // the step's name when done, else what failed; empty when declined
};

/// In one undo step "更改出血" (or "每P调整" for the shift alone): every page's artwork is clipped into a
/// frame the page's width less the bleed, on the spine side, shifted, and the page narrowed to it.
/// Checks its numbers first; the size question may end it.
PrepareResult prepareBookPages(HostDocument document, const PrepareOptions& options);

}  // namespace ovelin
