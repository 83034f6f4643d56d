#pragma once

#include <filesystem>

#include "drawing/formats/bitmap_export.h"
#include "drawing/render/render.h"

namespace ovelin::drawing {

struct SceneExportOptions {
    BitmapFileType type = BitmapFileType::Tiff;  ///< Jpeg, Tiff or Psd.
    ImageMode mode = ImageMode::CMYK;            ///< BlackAndWhite, Gray, RGB or CMYK.
    double dpi = 300;
    bool alpha = false;  ///< Keep where nothing was painted as transparent.
    int bandRows = 0;    ///< As RenderOptions::bandRows.
    InkVisibility inks;
    BitmapExportOptions file;  ///< Quality, compression and profile; the resolution is `dpi`.
};

/// Renders the scene band by band into a bitmap file, never holding more than a band of it: CMYK as the
/// inks print (spots laid over as their equivalents), RGB as the screen shows them, grey as the lightness
/// of that, black and white as grey cut at its middle. Throws HostError, and FileError when the file
/// cannot be written; an old file stays whole.
void exportScene(const std::filesystem::path& file, const Scene& scene, const SceneExportOptions& options);

}  // namespace ovelin::drawing
