#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drawing/bitmap/image.h"
#include "drawing/model/shape.h"
#include "host/geometry.h"

// Reading bitmap files: JPEG, PNG, BMP, TIFF and PSD (also GIF and the other kinds that MuPDF decodes), in
// black and white, grey, RGB and CMYK, with alpha. A picture keeps its file's bytes, so that a JPEG stays a
// JPEG in memory and in our documents, and is decoded when its pixels are wanted.

namespace ovelin::drawing {

enum class BitmapFileType { Unknown, Jpeg, Png, Bmp, Tiff, Psd, Other };

/// The kind of bitmap file that `bytes` start like. Other is a kind that MuPDF may still decode (GIF,
/// JPEG 2000, PNM...).
BitmapFileType sniffBitmapFile(std::string_view bytes);

/// Dots per inch across and down.
struct Resolution {
    double x = 72;
    double y = 72;

    bool operator==(const Resolution&) const = default;
};

/// The picture of a bitmap file, kept as its bytes and decoded on demand.
class EncodedImage final : public Image {
public:
    /// Decodes the file once to know it. Throws HostError naming `name` for what is no bitmap we can read
    /// or is damaged. The merged picture of a PSD.
    static std::shared_ptr<const EncodedImage> fromBytes(std::shared_ptr<const std::string> bytes,
                                                         std::string name);
    /// A file already known, as our documents keep one: nothing is decoded until the pixels are wanted,
    /// and pixels() throws HostError then if the file does not decode to `format`. Throws HostError when
    /// the bytes are of no kind that we read. `profile` measures its samples where it came with one.
    static std::shared_ptr<const EncodedImage> known(std::shared_ptr<const std::string> bytes,
                                                     std::string name, const ImageFormat& format,
                                                     const Resolution& resolution,
                                                     Shared<ColourProfile> profile = {});

    ImageFormat format() const override { return format_; }
    Shared<ColourProfile> profile() const override { return profile_; }
    /// Decodes again unless another holder still has the pixels.
    std::shared_ptr<const Pixels> pixels() const override;

    const std::shared_ptr<const std::string>& bytes() const { return bytes_; }
    BitmapFileType type() const { return type_; }
    const Resolution& resolution() const { return resolution_; }

private:
    EncodedImage(std::shared_ptr<const std::string> bytes, std::string name)
        : bytes_(std::move(bytes)), name_(std::move(name)) {}

    std::shared_ptr<const std::string> bytes_;
    std::string name_;
    BitmapFileType type_ = BitmapFileType::Unknown;
    ImageFormat format_;
    Resolution resolution_;
    Shared<ColourProfile> profile_;
    mutable std::mutex mutex_;
    mutable std::weak_ptr<const Pixels> decoded_;
};

/// A picture read from a file, at its true size.
struct BitmapReading {
    std::shared_ptr<const EncodedImage> image;
    Resolution resolution;

    /// In millimetres.
    Size size() const;
};

/// Throws HostError naming the file when it cannot be read, is no bitmap we read, or is damaged.
BitmapReading readBitmap(const std::filesystem::path& file);
BitmapReading readBitmap(std::shared_ptr<const std::string> bytes, std::string name);

/// One layer of a PSD file, apart from the others.
struct BitmapLayer {
    std::string name;
    /// Of the layer's top-left corner from the picture's, in pixels, x right and y down.
    Point offset;
    std::shared_ptr<const Image> image;  ///< With the layer's transparency as alpha.
    bool visible = true;
    double opacity = 100;  ///< Per cent.
};

struct LayeredBitmap {
    int width = 0;  ///< Of the whole picture, in pixels.
    int height = 0;
    Resolution resolution;
    std::vector<BitmapLayer> layers;  ///< Bottom first.
};

/// The layers of a PSD file. A file without layers gives its merged picture as one layer named "背景".
/// Throws HostError as readBitmap does.
LayeredBitmap readPsdLayers(const std::string& bytes, const std::string& name);
LayeredBitmap readPsdLayers(const std::filesystem::path& file);

/// A bitmap shape of the picture at its true size, centred on the origin of its parent's space.
Shape bitmapShape(const BitmapReading& reading);
/// The visible layers as bitmap shapes named after them, bottom first, each at its true size and place
/// with the whole picture centred on the origin; a layer's opacity becomes a uniform transparency.
std::vector<Shape> layerShapes(const LayeredBitmap& picture);

/// Decoders, for the readers above and for our own files. Throw HostError naming `name`. A header that
/// disagrees with `expected`, what our document says of the picture, is refused before anything is decoded.
Pixels decodeJpeg(std::string_view bytes, const std::string& name, Resolution* resolution = nullptr,
                  const ImageFormat* expected = nullptr);
Pixels decodeTiff(std::string_view bytes, const std::string& name, Resolution* resolution = nullptr,
                  const ImageFormat* expected = nullptr);
Pixels decodePsd(std::string_view bytes, const std::string& name, Resolution* resolution = nullptr,
                 const ImageFormat* expected = nullptr);
/// PNG, BMP and the rest, by MuPDF.
Pixels decodeWithMupdf(std::string_view bytes, const std::string& name, Resolution* resolution = nullptr,
                       const ImageFormat* expected = nullptr);

}  // namespace ovelin::drawing
