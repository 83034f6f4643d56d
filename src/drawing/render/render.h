#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "drawing/colour/colour.h"
#include "drawing/model/drawing.h"

// Every raster of a drawing is MuPDF's rendering of the PDF content that drawing/pdf writes for it,
// rendered in ink space: the four process plates and one plate for each spot ink, with overprint as it
// prints. Screen colours come from the inks afterwards. So what is seen is what the plates carry.

namespace ovelin::drawing {

struct RenderOptions {
    double dpi = 72;
    /// Rows of a band; 0 chooses bands of about 64 MB.
    int bandRows = 0;
    /// Whether to keep where nothing was painted, as `InkRaster::alpha`; otherwise all is on paper.
    bool alpha = false;
};

/// A rectangle of pixels in ink space: for each pixel one byte for each ink, 0 for none and 255 for full.
/// Inks are Cyan, Magenta, Yellow and Black, then the spots, each with its CMYK equivalent (0 to 100).
struct InkRaster {
    int width = 0;
    int height = 0;
    std::vector<Ink> inks;
    std::vector<uint8_t> samples;  ///< Interleaved, rows from the top.
    /// With RenderOptions::alpha, how much was painted at each pixel, 0 for nothing; the inks are then
    /// those of what was painted, not multiplied by it.
    std::vector<uint8_t> alpha;

    size_t inkIndex(const std::string& name) const;  ///< inks.size() when there is no such ink.
    /// One ink's coverage, a byte a pixel, rows from the top.
    std::vector<uint8_t> plate(size_t ink) const;
};

/// A page of the drawing as a scene: its box around the page centre and the shapes of its layers for that
/// use, the master's among them.
Scene pageScene(const Drawing& drawing, size_t page, bool printableOnly);

/// Renders the scene's area at `options.dpi` band by band, top first; `band` gets each band and the row
/// of the whole image where it starts, and may take its samples and alpha away. Memory stays that of one
/// band however large the area. Throws HostError.
void renderInkBands(const Scene& scene, const RenderOptions& options,
                    const std::function<void(InkRaster& band, int firstRow)>& band);
/// The whole area at once, for rasters that fit in memory.
InkRaster renderInks(const Scene& scene, const RenderOptions& options);

/// Which inks show; every one that is not hidden by name.
struct InkVisibility {
    std::set<std::string> hidden;
    bool shows(const std::string& ink) const { return !hidden.contains(ink); }
};

/// The raster as CMYK, four bytes a pixel with 0 for no ink: spots are laid over the process inks as
/// their equivalents would print.
std::vector<uint8_t> composeCmyk(const InkRaster& raster, const InkVisibility& visible = {});
/// The same, taking the raster's own samples where they are the composite already: the four process
/// inks alone, all shown.
std::vector<uint8_t> composeCmyk(InkRaster&& raster, const InkVisibility& visible = {});
/// The raster as the screen shows it, three bytes a pixel: the composed CMYK through the press profile.
std::vector<uint8_t> screenRgb(const InkRaster& raster, const InkVisibility& visible = {});

}  // namespace ovelin::drawing
