#pragma once

#include <memory>
#include <string>
#include <vector>

#include "drawing/bitmap/image.h"

struct fz_context;
struct fz_image;

namespace ovelin::drawing {

/// The bytes of a JPEG 2000 image as its file held them, which MuPDF decodes as it reads them.
struct EncodedJpx {
    std::string bytes;
    std::string
        deviceSpace;  ///< The device space that the file named for it; empty for its own or a profile's.
    bool alphaInside = false;  ///< Whether its alpha is in the code stream (SMaskInData).
    /// For an indexed space, whose code stream holds indices: the palette as the file gave it, in the base
    /// space (the device space above, or the image's profile), and the highest index; empty and -1 otherwise.
    std::string palette;
    int highest = -1;
    std::vector<float> decode;  ///< The image's /Decode of an indexed space, as the file gave it; or none.
};

/// An image of an imported PDF, kept as the file encoded it and decoded only when its pixels are asked
/// for. Its alpha is the image's soft mask or colour-key mask.
class ImportedImage final : public Image {
public:
    /// The same object for the same image while any is alive, also for the same image of a file read on
    /// several threads; any thread. An image of a thread's private context (see PrivateMupdf) is one of
    /// that context alone, used and let go of on its thread. Null when our images cannot hold it: samples in
    /// inks other than grey, RGB or CMYK, or a soft mask of another size. `profile` is the number of the
    /// profile that device samples of the image's kind, or of its palette's, are measured by where it is
    /// painted (a default space of the resources), -1 for none; one of the image's own space comes first.
    static std::shared_ptr<const ImportedImage> of(fz_image* image, int profile = -1);
    ~ImportedImage() override;
    ImportedImage(const ImportedImage&) = delete;
    ImportedImage& operator=(const ImportedImage&) = delete;

    ImageFormat format() const override { return format_; }
    std::shared_ptr<const Pixels> pixels() const override;
    Shared<ColourProfile> profile() const override { return profile_; }

    /// The MuPDF image, for drawing/pdf: its compressed buffer is what the file held.
    fz_image* image() const { return image_; }
    bool smoothed() const override;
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
    fz_context* own_ = nullptr;  ///< The private context it was made in; null for the shared ones.
    /// MuPDF's other images that this one stands for, kept alive with it; guarded by the lock of `of`.
    mutable std::vector<fz_image*> aliases_;
    ImageFormat format_;
    int resolution_ = 0;
    Shared<ColourProfile> profile_;
    mutable std::shared_ptr<const EncodedJpx> jpx_;  ///< Guarded by the lock of `of`.
};

/// Some of the inks of an imported image whose samples are inks of a separation or DeviceN space: the
/// picture of a bitmap that prints those inks of the image alone. Each ink of such an image becomes a
/// bitmap of its own, so that every ink is a colour the tools can name.
class ImportedInkPlane final : public Image {
public:
    /// `channels` are the image's components that make the plane's samples: one, for a duotone of that
    /// component, or four (-1 where none), for CMYK. The same object for the same image and channels while
    /// any is alive; any thread, and of a private context as ImportedImage. Null when our images cannot hold
    /// the image.
    static std::shared_ptr<const ImportedInkPlane> of(fz_image* image, const std::vector<int>& channels);
    /// Whether the image's alpha takes values between none and full, decoding its mask if need be: parts
    /// that print one above the other are the same as the image only where it is opaque or absent.
    static bool hasPartialAlpha(fz_image* image);
    ~ImportedInkPlane() override;
    ImportedInkPlane(const ImportedInkPlane&) = delete;
    ImportedInkPlane& operator=(const ImportedInkPlane&) = delete;

    ImageFormat format() const override { return format_; }
    std::shared_ptr<const Pixels> pixels() const override;
    bool smoothed() const override;

    /// Whether `mask` is the soft mask of the image.
    bool isMaskedBy(const fz_image* mask) const;

private:
    ImportedInkPlane(fz_image* image, std::vector<int> channels, ImageFormat format);

    fz_image* image_;
    fz_context* own_ = nullptr;
    std::vector<int> channels_;
    ImageFormat format_;
};

}  // namespace ovelin::drawing
