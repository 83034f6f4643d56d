#include "drawing/formats/scene_export.h"

#include <cmath>

#include "host/error.h"

namespace ovelin::drawing {
namespace {

/// The samples of a band of inks in the mode of the file; the band's own samples are taken where they serve.
Pixels convert(InkRaster& band, const SceneExportOptions& options) {
    Pixels pixels{.format = {band.width, band.height, options.mode, options.alpha}};
    if (options.alpha) pixels.alpha = std::move(band.alpha);
    if (options.mode == ImageMode::CMYK) {
        pixels.samples = composeCmyk(std::move(band), options.inks);
        return pixels;
    }
    std::vector<uint8_t> rgb = screenRgb(band, options.inks);
    if (options.mode == ImageMode::RGB) {
        pixels.samples = std::move(rgb);
        return pixels;
    }
    pixels.samples.resize(rgb.size() / 3);
    for (size_t p = 0; p < pixels.samples.size(); ++p) {
        const double lightness = 0.299 * rgb[3 * p] + 0.587 * rgb[3 * p + 1] + 0.114 * rgb[3 * p + 2];
        pixels.samples[p] = options.mode == ImageMode::Gray ? uint8_t(std::lround(lightness))
                            : lightness < 127.5             ? 0
                                                            : 255;
    }
    return pixels;
}

}  // namespace

void exportScene(const std::filesystem::path& file, const Scene& scene, const SceneExportOptions& options) {
    if (!(options.dpi > 0)) throw HostError("分辨率无效");
    // The renderer's own measure of the area in pixels; a band of another width is refused by the writer.
    const ImageFormat format{std::max(1, int(std::lround(scene.area.width / kMmPerInch * options.dpi))),
                             std::max(1, int(std::lround(scene.area.height / kMmPerInch * options.dpi))),
                             options.mode, options.alpha};
    BitmapExportOptions fileOptions = options.file;
    fileOptions.resolution = {options.dpi, options.dpi};
    const RenderOptions render{.dpi = options.dpi, .bandRows = options.bandRows, .alpha = options.alpha};
    exportBitmap(file, options.type, format, fileOptions, [&](BandSink& sink) {
        renderInkBands(scene, render, [&](InkRaster& band, int) {
            Pixels pixels = convert(band, options);
            sink.write(pixels);
            // The storage goes back to the renderer for the next band: the larger of the two.
            if (pixels.samples.capacity() > band.samples.capacity()) band.samples = std::move(pixels.samples);
        });
    });
}

}  // namespace ovelin::drawing
