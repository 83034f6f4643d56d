#pragma once

#include <memory>
#include <string>
#include <vector>

#include "drawing/model/shape.h"
#include "drawing/pdf/fragment.h"

namespace ovelin::drawing {

/// How a page came apart.
struct ParsedPage {
    std::vector<Shape> shapes;  ///< Back to front, in the page fragment's shape space.
    /// Something in it has no shape of ours (a soft mask, a tiling pattern, a mesh...): the shapes are
    /// incomplete and the page must stay as it came.
    bool inexpressible = false;
    std::string reason;  ///< What it was, for developers.
};

/// Runs the page of `page` (whose content must be empty) through our importing device. Throws HostError when
/// MuPDF cannot interpret the page.
ParsedPage parsePage(const PdfFragment& page);

}  // namespace ovelin::drawing
