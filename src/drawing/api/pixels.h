#pragma once

#include "drawing/bitmap/image.h"
#include "drawing/model/drawing.h"

// Rasters for bitmap conversion and export: the renderer's inks turned into the pixels of an image mode.

namespace ovelin::drawing::api {

/// The scene's area at `dpi` in `mode` (CMYK, RGB, grey or black and white). With `transparent`, where
/// nothing was painted is clear. Throws HostError.
Pixels renderPixels(const Scene& scene, ImageMode mode, double dpi, bool transparent);
/// The same picture in another mode, pixel by pixel through drawing/colour: through `profile` where the
/// samples are measured by one of their own.
Pixels convertPixels(const Pixels& pixels, ImageMode mode, Shared<ColourProfile> profile = {});

}  // namespace ovelin::drawing::api
