#include "drawing/pdf/import_image.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "drawing/pdf/import_colour.h"
#include "drawing/pdf/mupdf.h"
#include "host/error.h"

namespace ovelin::drawing {
namespace {

/// Bytes of samples and alpha that an image may decode to.
constexpr double kLargestDecoded = 2.0 * (1 << 30);

/// A decoded pixmap, let go of on every exit.
class HeldPixmap {
public:
    explicit HeldPixmap(fz_image* image) {
        withMupdf("无法解码图像", [&](fz_context* context) {
            pixmap_ = fz_get_pixmap_from_image(context, image, nullptr, nullptr, nullptr, nullptr);
            // A JPEG 2000 code stream of an indexed space decodes to its indices: the palette gives the
            // colours. MuPDF's other decoders look them up themselves.
            if (pixmap_->colorspace && fz_colorspace_is_indexed(context, pixmap_->colorspace)) {
                fz_pixmap* indices = pixmap_;
                fz_try(context) { pixmap_ = fz_convert_indexed_pixmap_to_base(context, indices); }
                fz_always(context) { fz_drop_pixmap(context, indices); }
                fz_catch(context) {
                    pixmap_ = nullptr;
                    fz_rethrow(context);
                }
            }
        });
    }
    ~HeldPixmap() {
        try {
            withMupdf({}, [this](fz_context* context) { fz_drop_pixmap(context, pixmap_); });
        } catch (...) {
            // Only memory is lost.
        }
    }
    HeldPixmap(const HeldPixmap&) = delete;
    HeldPixmap& operator=(const HeldPixmap&) = delete;

    const fz_pixmap& operator*() const { return *pixmap_; }

    /// The samples of channel `channel` of every pixel, one byte each.
    std::vector<uint8_t> channel(int channel) const {
        const fz_pixmap& pixmap = *pixmap_;
        std::vector<uint8_t> plane(static_cast<size_t>(pixmap.w) * pixmap.h);
        for (int y = 0; y < pixmap.h; ++y) {
            const unsigned char* row = pixmap.samples + static_cast<ptrdiff_t>(y) * pixmap.stride;
            for (int x = 0; x < pixmap.w; ++x)
                plane[static_cast<size_t>(y) * pixmap.w + x] = row[x * pixmap.n + channel];
        }
        return plane;
    }

private:
    fz_pixmap* pixmap_ = nullptr;
};

bool sameBytes(const fz_buffer* a, const fz_buffer* b) {
    return a && b && a->len == b->len && std::memcmp(a->data, b->data, a->len) == 0;
}

/// Whether two of MuPDF's images are the same image of a file: the same encoded bytes, decoded the same
/// way into the same device colours, with the same mask. Threads that read one file at once each open
/// it, so one image of the file comes to them as several of MuPDF's. Images in colours of the file's own
/// (ICC, indexed, separations) are told apart, as they belong to the file each thread opened.
bool sameImage(fz_context* context, fz_image* a, fz_image* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    const auto deviceSpace = [context](fz_colorspace* space) {
        return !space || space == fz_device_gray(context) || space == fz_device_rgb(context) ||
               space == fz_device_cmyk(context);
    };
    if (a->colorspace != b->colorspace || !deviceSpace(a->colorspace)) return false;
    if (a->w != b->w || a->h != b->h || a->n != b->n || a->bpc != b->bpc || a->imagemask != b->imagemask ||
        a->interpolate != b->interpolate || a->use_colorkey != b->use_colorkey ||
        a->use_decode != b->use_decode || a->invert_cmyk_jpeg != b->invert_cmyk_jpeg ||
        a->orientation != b->orientation || a->xres != b->xres || a->yres != b->yres ||
        a->get_pixmap != b->get_pixmap || std::memcmp(a->colorkey, b->colorkey, sizeof a->colorkey) != 0 ||
        std::memcmp(a->decode, b->decode, sizeof a->decode) != 0)
        return false;
    fz_compressed_buffer* first = fz_compressed_image_buffer(context, a);
    fz_compressed_buffer* second = fz_compressed_image_buffer(context, b);
    if (!first || !second || first->params.type != second->params.type ||
        std::memcmp(&first->params, &second->params, sizeof first->params) != 0 ||
        !sameBytes(first->buffer, second->buffer))
        return false;
    return (!a->mask && !b->mask) || sameImage(context, a->mask, b->mask);
}

std::mutex& imagesLock() {
    static std::mutex lock;
    return lock;
}

/// One object for each of MuPDF's images while anything shows it, so that its copies share it. MuPDF's
/// images stay alive while ours does, its own and those it stands for, so a live entry cannot stand for
/// another image.
struct KnownImages {
    std::map<fz_image*, std::weak_ptr<const ImportedImage>> images;
    std::map<std::pair<fz_image*, std::vector<int>>, std::weak_ptr<const ImportedInkPlane>> planes;
};
thread_local KnownImages* privateImages = nullptr;

/// The images of the calling thread's context: the shared ones, or those of its private context.
KnownImages& knownImages(bool own) {
    static auto& shared = *new KnownImages;
    if (!own) return shared;
    if (!privateImages) {
        privateImages = new KnownImages;
        atPrivateMupdfEnd([] { delete std::exchange(privateImages, nullptr); });
    }
    return *privateImages;
}

}  // namespace

std::shared_ptr<const ImportedImage> ImportedImage::of(fz_image* image, int defaultProfile) {
    ImageFormat format{.width = image->w, .height = image->h};
    if (format.width <= 0 || format.height <= 0) return nullptr;
    // Decoded, it would not fit in memory: it stays as the file has it.
    if (static_cast<double>(format.width) * format.height * 5 > kLargestDecoded) return nullptr;
    int type = FZ_COLORSPACE_NONE, inks = 0, xres = 0, yres = 0, profile = -1;
    bool sameSizeMask = true;
    withMupdf("无法读取图像", [&](fz_context* context) {
        fz_colorspace* colourspace = image->colorspace;
        if (colourspace && fz_colorspace_is_indexed(context, colourspace))
            colourspace = colourspace->u.indexed.base;
        if (colourspace) {
            type = fz_colorspace_type(context, colourspace);
            inks = fz_colorspace_n(context, colourspace);
            profile = iccProfileNumber(context, colourspace);
            if (profile < 0 && defaultProfile >= 0 &&
                iccProfile(defaultProfile)->model == (type == FZ_COLORSPACE_GRAY   ? ColorType::Gray
                                                      : type == FZ_COLORSPACE_RGB  ? ColorType::RGB
                                                      : type == FZ_COLORSPACE_CMYK ? ColorType::CMYK
                                                                                   : ColorType::None))
                profile = defaultProfile;
        }
        fz_image_resolution(image, &xres, &yres);
        if (image->mask) sameSizeMask = image->mask->w == image->w && image->mask->h == image->h;
    });
    if (image->imagemask) {
        format.mode = ImageMode::BlackAndWhite;
    } else {
        switch (type) {
        case FZ_COLORSPACE_GRAY: format.mode = ImageMode::Gray; break;
        case FZ_COLORSPACE_RGB: format.mode = ImageMode::RGB; break;
        case FZ_COLORSPACE_CMYK: format.mode = ImageMode::CMYK; break;
        case FZ_COLORSPACE_SEPARATION:
            if (inks != 1) return nullptr;
            format.mode = ImageMode::Duotone;
            break;
        default: return nullptr;
        }
    }
    format.hasAlpha = image->mask || image->use_colorkey;
    if (!sameSizeMask || (image->mask && image->imagemask)) return nullptr;
    auto& known = knownImages(privateMupdf() != nullptr).images;
    const std::lock_guard guard(imagesLock());
    if (auto existing = known[image].lock()) return existing;
    std::erase_if(known, [](const auto& entry) { return entry.second.expired(); });
    for (const auto& [other, entry] : known) {
        auto candidate = entry.lock();
        if (!candidate || candidate->image_ != other) continue;
        bool same = false;
        withMupdf("无法读取图像", [&](fz_context* context) {
            same = sameImage(context, other, image);
            if (same) fz_keep_image(context, image);
        });
        if (!same) continue;
        candidate->aliases_.push_back(image);
        known[image] = candidate;
        return candidate;
    }
    std::shared_ptr<const ImportedImage> made(
        new ImportedImage(image, format, std::max(xres, yres), iccProfile(profile)));
    known[image] = made;
    return made;
}

bool ImportedImage::smoothed() const { return image_->interpolate; }

bool ImportedImage::isMaskedBy(const fz_image* mask) const {
    if (image_->mask == mask) return true;
    const std::lock_guard guard(imagesLock());
    return std::any_of(aliases_.begin(), aliases_.end(),
                       [mask](const fz_image* alias) { return alias->mask == mask; });
}

std::shared_ptr<const EncodedJpx> ImportedImage::jpx() const {
    const std::lock_guard guard(imagesLock());
    return jpx_;
}

void ImportedImage::keepJpx(std::shared_ptr<const EncodedJpx> jpx) const {
    const std::lock_guard guard(imagesLock());
    if (!jpx_) jpx_ = std::move(jpx);
}

ImportedImage::ImportedImage(fz_image* image, ImageFormat format, int resolution,
                             Shared<ColourProfile> profile)
    : image_(image),
      own_(privateMupdf()),
      format_(format),
      resolution_(resolution),
      profile_(std::move(profile)) {
    withMupdf({}, [this](fz_context* context) { fz_keep_image(context, image_); });
}

ImportedImage::~ImportedImage() {
    try {
        requireMupdfContext(own_, "image");
        withMupdf({}, [this](fz_context* context) {
            fz_drop_image(context, image_);
            for (fz_image* alias : aliases_) fz_drop_image(context, alias);
        });
    } catch (...) {
        // Only memory is lost.
    }
}

std::shared_ptr<const Pixels> ImportedImage::pixels() const {
    requireMupdfContext(own_, "image");
    const HeldPixmap decoded(image_);
    const fz_pixmap& pixmap = *decoded;
    const int colours = pixmap.n - pixmap.alpha;
    const bool isMask = format_.mode == ImageMode::BlackAndWhite;
    const int wanted = isMask ? 0 : format_.channels();
    if (pixmap.w != format_.width || pixmap.h != format_.height || colours != wanted ||
        (isMask && !pixmap.alpha))
        throw HostError("图像解码后的尺寸或颜色与其说明不符");

    auto pixels = std::make_shared<Pixels>();
    pixels->format = format_;
    const size_t count = static_cast<size_t>(pixmap.w) * pixmap.h;
    if (isMask) {
        // The mask's alpha is where it paints; our black pixels are the ones that paint.
        pixels->samples = decoded.channel(0);
        for (uint8_t& sample : pixels->samples) sample = sample >= 128 ? 0 : 255;
        pixels->format.hasAlpha = false;
        return pixels;
    }
    pixels->samples.resize(count * wanted);
    for (int c = 0; c < wanted; ++c) {
        const std::vector<uint8_t> plane = decoded.channel(c);
        for (size_t i = 0; i < count; ++i) pixels->samples[i * wanted + c] = plane[i];
    }
    // A duotone's samples count ink; ours count light.
    if (format_.mode == ImageMode::Duotone)
        for (uint8_t& sample : pixels->samples) sample = static_cast<uint8_t>(255 - sample);
    // A soft mask is the image's alpha. With a matte colour, MuPDF hands the masked image over with an alpha
    // channel of its own that is opaque throughout: the mask's alpha is the one that counts.
    const bool ownAlpha = pixmap.alpha && !image_->mask;
    if (image_->mask) {
        const HeldPixmap mask(image_->mask);
        if ((*mask).w != pixmap.w || (*mask).h != pixmap.h || (*mask).n < 1)
            throw HostError("图像的透明蒙版与图像大小不符");
        pixels->alpha = mask.channel(0);
    } else if (pixmap.alpha) {
        pixels->alpha = decoded.channel(colours);
    }
    pixels->format.hasAlpha = !pixels->alpha.empty();
    if (!pixels->alpha.empty() && ownAlpha) {
        // MuPDF premultiplies; ours are not.
        for (size_t i = 0; i < count; ++i) {
            const int a = pixels->alpha[i];
            for (int c = 0; c < wanted; ++c) {
                uint8_t& sample = pixels->samples[i * wanted + c];
                sample = a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (sample * 255 + a / 2) / a));
            }
        }
    }
    return pixels;
}

std::shared_ptr<const ImportedInkPlane> ImportedInkPlane::of(fz_image* image,
                                                             const std::vector<int>& channels) {
    ImageFormat format{.width = image->w,
                       .height = image->h,
                       .mode = channels.size() == 1 ? ImageMode::Duotone : ImageMode::CMYK,
                       .hasAlpha = image->mask || image->use_colorkey};
    if (format.width <= 0 || format.height <= 0 || image->imagemask ||
        (channels.size() != 1 && channels.size() != 4))
        return nullptr;
    if (static_cast<double>(format.width) * format.height * 5 > kLargestDecoded) return nullptr;
    int type = FZ_COLORSPACE_NONE, inks = 0;
    bool sameSizeMask = true;
    withMupdf("无法读取图像", [&](fz_context* context) {
        fz_colorspace* space = image->colorspace;
        if (space && fz_colorspace_is_indexed(context, space)) space = space->u.indexed.base;
        if (space) {
            type = fz_colorspace_type(context, space);
            inks = fz_colorspace_n(context, space);
        }
        if (image->mask) sameSizeMask = image->mask->w == image->w && image->mask->h == image->h;
    });
    if (type != FZ_COLORSPACE_SEPARATION || !sameSizeMask) return nullptr;
    if (std::any_of(channels.begin(), channels.end(), [inks](int c) { return c >= inks; }) ||
        std::all_of(channels.begin(), channels.end(), [](int c) { return c < 0; }))
        return nullptr;
    auto& known = knownImages(privateMupdf() != nullptr).planes;
    const std::lock_guard guard(imagesLock());
    std::weak_ptr<const ImportedInkPlane>& entry = known[{image, channels}];
    if (auto existing = entry.lock()) return existing;
    std::erase_if(known, [](const auto& held) { return held.second.expired(); });
    std::shared_ptr<const ImportedInkPlane> made(new ImportedInkPlane(image, channels, format));
    known[{image, channels}] = made;
    return made;
}

bool ImportedInkPlane::hasPartialAlpha(fz_image* image) {
    const auto between = [](const std::vector<uint8_t>& alpha) {
        return std::any_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a != 0 && a != 255; });
    };
    if (image->mask) return between(HeldPixmap(image->mask).channel(0));
    // A JPEG 2000 image may carry its alpha in its code stream; a colour key is none or full.
    bool jpx = false;
    withMupdf("无法读取图像", [&](fz_context* context) {
        const fz_compressed_buffer* compressed = fz_compressed_image_buffer(context, image);
        jpx = compressed && compressed->params.type == FZ_IMAGE_JPX;
    });
    if (!jpx) return false;
    const HeldPixmap decoded(image);
    return (*decoded).alpha && between(decoded.channel((*decoded).n - 1));
}

bool ImportedInkPlane::isMaskedBy(const fz_image* mask) const { return image_->mask == mask; }

bool ImportedInkPlane::smoothed() const { return image_->interpolate; }

ImportedInkPlane::ImportedInkPlane(fz_image* image, std::vector<int> channels, ImageFormat format)
    : image_(image), own_(privateMupdf()), channels_(std::move(channels)), format_(format) {
    withMupdf({}, [this](fz_context* context) { fz_keep_image(context, image_); });
}

ImportedInkPlane::~ImportedInkPlane() {
    try {
        requireMupdfContext(own_, "image");
        withMupdf({}, [this](fz_context* context) { fz_drop_image(context, image_); });
    } catch (...) {
        // Only memory is lost.
    }
}

std::shared_ptr<const Pixels> ImportedInkPlane::pixels() const {
    requireMupdfContext(own_, "image");
    const HeldPixmap decoded(image_);
    const fz_pixmap& pixmap = *decoded;
    const int colours = pixmap.n - pixmap.alpha;
    if (pixmap.w != format_.width || pixmap.h != format_.height ||
        std::any_of(channels_.begin(), channels_.end(), [colours](int c) { return c >= colours; }))
        throw HostError("图像解码后的尺寸或颜色与其说明不符");
    auto pixels = std::make_shared<Pixels>();
    pixels->format = format_;
    const size_t count = static_cast<size_t>(pixmap.w) * pixmap.h;
    const int wanted = format_.channels();
    // The mask's alpha counts over the opaque one MuPDF gives an image of a matte colour, as above.
    const bool ownAlpha = pixmap.alpha && !image_->mask;
    std::vector<uint8_t> alpha;
    if (image_->mask) {
        const HeldPixmap mask(image_->mask);
        if ((*mask).w != pixmap.w || (*mask).h != pixmap.h || (*mask).n < 1)
            throw HostError("图像的透明蒙版与图像大小不符");
        alpha = mask.channel(0);
    } else if (pixmap.alpha) {
        alpha = decoded.channel(colours);
    }
    pixels->samples.assign(count * wanted, 0);
    for (int c = 0; c < wanted; ++c) {
        if (channels_[c] < 0) continue;
        const std::vector<uint8_t> plane = decoded.channel(channels_[c]);
        for (size_t i = 0; i < count; ++i) {
            int tint = plane[i];
            // MuPDF premultiplies; ours are not.
            if (ownAlpha) tint = alpha[i] == 0 ? 0 : std::min(255, (tint * 255 + alpha[i] / 2) / alpha[i]);
            // A duotone's samples count light, CMYK's ink.
            pixels->samples[i * wanted + c] =
                static_cast<uint8_t>(format_.mode == ImageMode::Duotone ? 255 - tint : tint);
        }
    }
    pixels->alpha = std::move(alpha);
    pixels->format.hasAlpha = !pixels->alpha.empty();
    return pixels;
}

}  // namespace ovelin::drawing
