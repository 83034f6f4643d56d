#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "drawing/colour/colour.h"
#include "host/kinds.h"

namespace ovelin::drawing {

struct ImageFormat {
    int width = 0;
    int height = 0;
    ImageMode mode = ImageMode::CMYK;
    bool hasAlpha = false;

    bool operator==(const ImageFormat&) const = default;

    /// Colour samples to a pixel, alpha not counted.
    int channels() const { return mode == ImageMode::CMYK ? 4 : mode == ImageMode::RGB ? 3 : 1; }
};

/// One byte a sample, interleaved, rows from the top without padding. In CMYK 0 is no ink; in the other
/// modes 0 is black (full ink, for a duotone), and a black-and-white image holds only 0 and 255.
struct Pixels {
    ImageFormat format;
    std::vector<uint8_t> samples;
    std::vector<uint8_t> alpha;  ///< A plane of its own, not premultiplied; empty without alpha.

    bool operator==(const Pixels&) const = default;
};

/// The immutable picture of a bitmap shape. It may stay encoded as it came (a JPEG file, an image of an
/// imported PDF), so that it costs little memory and is written out again without loss.
class Image {
public:
    virtual ~Image() = default;

    virtual ImageFormat format() const = 0;
    /// May decode on every call: hold on to the result. Throws HostError for damaged data.
    virtual std::shared_ptr<const Pixels> pixels() const = 0;
    /// The ICC profile that the samples are measured by, when not the program's own.
    virtual Shared<ColourProfile> profile() const { return nullptr; }
    /// Whether its file asks for it to be smoothed where it is scaled up, as a printer then does.
    virtual bool smoothed() const { return false; }
    /// Whether some of its pixels are less than wholly opaque. Decodes the first time, when it has alpha;
    /// damaged pixels count as letting through.
    bool letsThrough() const;

private:
    mutable std::once_flag seeThroughOnce_;
    mutable bool seeThrough_ = false;
};

/// An image that is just its pixels, measured by `profile` where they are not in the program's own colours.
class PixelImage final : public Image {
public:
    explicit PixelImage(Pixels pixels, Shared<ColourProfile> profile = {})
        : pixels_(std::make_shared<const Pixels>(std::move(pixels))), profile_(std::move(profile)) {}

    ImageFormat format() const override { return pixels_->format; }
    std::shared_ptr<const Pixels> pixels() const override { return pixels_; }
    Shared<ColourProfile> profile() const override { return profile_; }

private:
    std::shared_ptr<const Pixels> pixels_;
    Shared<ColourProfile> profile_;
};

/// An image whose pixels are kept deflated, for the pictures the program paints itself: a page painted at
/// press resolution is tens of megabytes as pixels and a few hundred kilobytes packed, so that a book's
/// pages painted as bitmaps stay within memory. The pixels are inflated when wanted, and holders at the
/// same time share one copy.
class PackedImage final : public Image {
public:
    explicit PackedImage(const Pixels& pixels, Shared<ColourProfile> profile = {});
    /// Samples and alpha as packedSamples() and packedAlpha() gave them, as a file keeps them: nothing is
    /// inflated until the pixels are wanted, and pixels() throws HostError then if they do not inflate to
    /// `format`.
    PackedImage(const ImageFormat& format, std::string samples, std::string alpha,
                Shared<ColourProfile> profile = {});

    ImageFormat format() const override { return format_; }
    /// Inflates again unless another holder still has the pixels.
    std::shared_ptr<const Pixels> pixels() const override;
    Shared<ColourProfile> profile() const override { return profile_; }

    /// The samples and the alpha plane as held, each a zlib stream (FlateDecode); alpha is empty without.
    std::span<const uint8_t> packedSamples() const { return bytesOf(samples_); }
    std::span<const uint8_t> packedAlpha() const { return bytesOf(alpha_); }

private:
    static std::span<const uint8_t> bytesOf(const std::string& bytes) {
        return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    }

    ImageFormat format_;
    size_t sampleCount_ = 0, alphaCount_ = 0;
    std::string samples_, alpha_;
    Shared<ColourProfile> profile_;
    mutable std::mutex mutex_;
    mutable std::weak_ptr<const Pixels> inflated_;
};

/// An image laid over the unit square of a shape's own space, its first row at y = 1. A black-and-white
/// one prints its black pixels in the shape's outline colour and its white ones in the shape's fill, if
/// there is one.
struct Bitmap {
    std::shared_ptr<const Image> image;
    std::vector<Colour> inks;  ///< Of a duotone: each prints where the image is dark.

    bool operator==(const Bitmap&) const = default;
};

}  // namespace ovelin::drawing
