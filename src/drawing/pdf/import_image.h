#pragma once

#include <memory>
#include <string>
#include <vector>

#include "drawing/bitmap/image.h"

struct fz_image;

namespace ovelin::drawing {

/// The bytes of a JPEG 2000 image as its file held them, which MuPDF decodes as it reads them.
struct EncodedJpx {
    std::string bytes;
    std::string
        deviceSpace;  ///< The device space that the file named for it; empty for its own or a profile's.
    bool alphaInside = false;  ///< Whether its alpha is in the code stream (SMaskInData).
};

/// An image of an imported PDF, kept as the file encoded it and decoded only when its pixels are asked
/// for. Its alpha is the image's soft mask or colour-key mask.
class ImportedImage final : public Image {
public:
    /// The same object for the same image while any is alive, also for the same image of a file read on
    /// several threads; any thread. Null when our images cannot hold it: samples in
    /// inks other than grey, RGB or CMYK, or a soft mask of another size.
    static std::shared_ptr<const ImportedImage> of(fz_image* image);
    ~ImportedImage() override;
    ImportedImage(const ImportedImage&) = delete;
    ImportedImage& operator=(const ImportedImage&) = delete;

    ImageFormat format() const override { return format_; }
    std::shared_ptr<const Pixels> pixels() const override;
    Shared<ColourProfile> profile() const override { return profile_; }

    /// The MuPDF image, for drawing/pdf: its compressed buffer is what the file held.
    fz_image* image() const { return image_; }
    /// Whether `mask` is the soft mask of MuPDF's image, or of one that this one stands for.
    bool isMaskedBy(const fz_image* mask) const;
    /// Pixels an inch, as the file states them; 0 when it does not.
    int resolution() const { return resolution_; }
    /// A JPEG 2000 image's bytes, so that it is written as it came; null for other images, and for those
    /// whose bytes were not at hand. Any thread.
    std::shared_ptr<const EncodedJpx> jpx() const;
    /// Keeps those bytes, unless some are kept already. Any thread.
    void keepJpx(std::shared_ptr<const EncodedJpx> jpx) const;

private:
    ImportedImage(fz_image* image, ImageFormat format, int resolution, Shared<ColourProfile> profile);

    fz_image* image_;
    /// MuPDF's other images that this one stands for, kept alive with it; guarded by the lock of `of`.
    mutable std::vector<fz_image*> aliases_;
    ImageFormat format_;
    int resolution_ = 0;
    Shared<ColourProfile> profile_;
    mutable std::shared_ptr<const EncodedJpx> jpx_;  ///< Guarded by the lock of `of`.
};

}  // namespace ovelin::drawing
