#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "drawing/formats/bitmap_file.h"

// Writing bitmap files: JPEG, TIFF and PSD. A picture arrives in bands of rows, from the top, so that a
// sheet rendered band by band is written without ever being whole in memory: the writers hold a few rows
// (TIFF, JPEG) or keep what they have packed in temporary files (PSD, whose planes are written one after
// another).

namespace ovelin::drawing {

struct BitmapExportOptions {
    Resolution resolution{300, 300};
    int jpegQuality = 90;  ///< 1 to 100.
    bool lzw = true;       ///< TIFF: LZW with a predictor; otherwise uncompressed.
    /// Embedded where the file can hold one (TIFF, JPEG and PSD): the profile of the picture's colours.
    std::shared_ptr<const std::string> iccProfile;
};

/// Takes the rows of a picture, band by band.
class BandSink {
public:
    virtual ~BandSink() = default;
    /// `band` has the picture's width, mode and alpha and any number of rows, the next ones. Throws HostError
    /// for a band that does not fit and FileError when the file cannot be written.
    virtual void write(const Pixels& band) = 0;
};

/// Writes a file of `type` (Jpeg, Tiff or Psd) and `format`, whose rows `render` hands to the sink, beside
/// `file`, and renames it into place once every row came. If anything fails or throws, an old file stays
/// whole. JPEG takes black and white, grey, RGB and CMYK and has no alpha, so alpha is left out; TIFF takes
/// them all with alpha (black and white as one bit a pixel); PSD takes grey, RGB and CMYK with alpha, and
/// black and white as grey. Throws HostError for a mode or size that the type cannot hold.
void exportBitmap(const std::filesystem::path& file, BitmapFileType type, const ImageFormat& format,
                  const BitmapExportOptions& options, const std::function<void(BandSink&)>& render);
/// A picture that is at hand, as one band.
void exportBitmap(const std::filesystem::path& file, BitmapFileType type, const Pixels& pixels,
                  const BitmapExportOptions& options = {});

}  // namespace ovelin::drawing
