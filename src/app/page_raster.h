#pragma once

#include <QImage>
#include <cstdint>

#include "drawing/model/drawing.h"
#include "host/host.h"

// The canvas's picture of a page: the renderer's raster of the page's content, for the part of the page
// that is in view. There is one painter, so what is seen is what prints; the views differ only in what
// they hand it: as it prints (overprints simulated), with every fill knocking out (normal), or every
// shape as a hairline outline (wireframe).

namespace ovelin {

/// The page's visible layers as one scene, back to front, in the view's mode.
drawing::Scene viewScene(const drawing::Drawing& drawing, size_t pageIndex, DisplayMode mode);

class PageRaster {
public:
    /// The part `area` of the page (millimetres from the page's lower-left corner, y up) at
    /// `pixelsPerMillimetre`. The image's top-left pixel is the area's top-left corner. Kept while
    /// neither the page nor the request changes. Throws HostError.
    const QImage& render(const HostPage& page, const Box& area, double pixelsPerMillimetre, DisplayMode mode);

private:
    struct Request {
        const void* document = nullptr;
        std::uint64_t revision = 0;
        HostId page = 0;
        Box area;
        double zoom = 0;
        DisplayMode mode = DisplayMode::Normal;
        bool operator==(const Request&) const = default;
    };
    Request last_;
    QImage image_;
};

}  // namespace ovelin
