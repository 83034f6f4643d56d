#include "drawing/pdf/ink_space.h"

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <system_error>

#include "drawing/colour/colour_models.h"
#include "drawing/pdf/share_out.h"
#include "host/error.h"

namespace ovelin::drawing {
namespace {

constexpr char kCmykProfile[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

/// The same profiles and intent as the colour models use for single colours, for whole rows of pixels.
/// Without a cache of the last colour, several threads may use one at once.
cmsHTRANSFORM makeTransform(bool toCmyk) {
    cmsHPROFILE press = cmsOpenProfileFromFile(kCmykProfile, "r");
    cmsHPROFILE screen = cmsCreate_sRGBProfile();
    cmsHTRANSFORM made = nullptr;
    constexpr cmsUInt32Number kFlags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;
    if (press && screen)
        made = toCmyk ? cmsCreateTransform(screen, TYPE_RGB_8, press, TYPE_CMYK_8,
                                           INTENT_RELATIVE_COLORIMETRIC, kFlags)
                      : cmsCreateTransform(press, TYPE_CMYK_8, screen, TYPE_RGB_8,
                                           INTENT_RELATIVE_COLORIMETRIC, kFlags);
    if (press) cmsCloseProfile(press);
    if (screen) cmsCloseProfile(screen);
    return made;
}

/// The transforms are kept until the process ends; this holds the screen's where it stays in reach after
/// the future that made it is gone.
std::atomic<cmsHTRANSFORM> keptScreenTransform = nullptr;

/// The way to the screen, made once: on a thread of its own when `how` is async, else by its first user.
const std::shared_future<cmsHTRANSFORM>& screenTransform(std::launch how) {
    static std::once_flag started;
    static std::shared_future<cmsHTRANSFORM> transform;
    std::call_once(started, [how] {
        transform = std::async(how, [] {
                        keptScreenTransform = makeTransform(false);
                        return keptScreenTransform.load();
                    }).share();
    });
    return transform;
}

cmsHTRANSFORM pixelTransform(bool toCmyk) {
    // Each on first use: the screen needs only the way back, and making one costs tens of milliseconds.
    cmsHTRANSFORM transform = nullptr;
    if (toCmyk) {
        static const cmsHTRANSFORM forward = makeTransform(true);
        transform = forward;
    } else {
        transform = screenTransform(std::launch::deferred).get();
    }
    if (!transform) throw HostError("找不到 CMYK 色彩描述文件");
    return transform;
}

}  // namespace

bool isInkColour(const Colour& colour) {
    switch (colour.type) {
    case ColorType::CMYK:
    case ColorType::CMY:
    case ColorType::Registration: return true;
    default: return static_cast<bool>(colour.ink);
    }
}

Rgb rgbOf(const Colour& colour) {
    const Colour rgb = convertColour(colour, ColorType::RGB);
    return {rgb.components[0] / 255, rgb.components[1] / 255, rgb.components[2] / 255};
}

Cmyk separate(const Colour& colour) {
    if (colour.type == ColorType::None) return {};
    const Colour cmyk = convertColour(colour, ColorType::CMYK);
    return {cmyk.components[0], cmyk.components[1], cmyk.components[2], cmyk.components[3]};
}

std::vector<uint8_t> separateRgbPixels(std::span<const uint8_t> rgb) {
    std::vector<uint8_t> cmyk(rgb.size() / 3 * 4);
    cmsDoTransform(pixelTransform(true), rgb.data(), cmyk.data(),
                   static_cast<cmsUInt32Number>(rgb.size() / 3));
    return cmyk;
}

void prepareScreenColours() {
    try {
        screenTransform(std::launch::async);
    } catch (const std::system_error&) {
        // No thread to spare: the first picture makes it.
    }
}

namespace {

/// Converts `count` pixels, a run of equal ones once: most of a view is bare paper, and much of the rest
/// flat colour, and each pixel through the transform costs a tenth of a microsecond.
void convertRuns(cmsHTRANSFORM transform, const uint8_t* cmyk, uint8_t* rgb, size_t count) {
    constexpr size_t kBatch = 4096;
    uint32_t distinct[kBatch];
    size_t runEnds[kBatch];
    uint8_t converted[kBatch * 3];
    const auto pixelAt = [cmyk](size_t i) {
        uint32_t pixel;
        std::memcpy(&pixel, cmyk + 4 * i, 4);
        return pixel;
    };
    for (size_t from = 0; from < count;) {
        size_t runs = 0, at = from;
        while (at < count && runs < kBatch) {
            const uint32_t pixel = pixelAt(at);
            size_t end = at + 1;
            while (end < count && pixelAt(end) == pixel) ++end;
            distinct[runs] = pixel;
            runEnds[runs++] = end;
            at = end;
        }
        cmsDoTransform(transform, distinct, converted, static_cast<cmsUInt32Number>(runs));
        for (size_t run = 0, pixel = from; run < runs; ++run)
            for (; pixel < runEnds[run]; ++pixel) std::memcpy(rgb + 3 * pixel, converted + 3 * run, 3);
        from = at;
    }
}

}  // namespace

void cmykPixelsToRgb(std::span<const uint8_t> cmyk, std::span<uint8_t> rgb) {
    const cmsHTRANSFORM transform = pixelTransform(false);
    const size_t pixels = cmyk.size() / 4;
    // A screenful in a few parts at once: a view is converted every time it is drawn anew.
    constexpr size_t kPart = size_t{1} << 16;
    const size_t parts = std::min<size_t>((pixels + kPart - 1) / kPart, 4);
    const size_t each = parts > 0 ? (pixels + parts - 1) / parts : 0;
    shareOut(parts, parts, [&](size_t part) {
        const size_t from = part * each, count = std::min(pixels, from + each) - std::min(pixels, from);
        if (count > 0) convertRuns(transform, cmyk.data() + from * 4, rgb.data() + from * 3, count);
    });
}

std::array<uint8_t, 3> screenColourOf(const Cmyk& cmyk) {
    return toScreenRgb(Colour::cmyk(cmyk[0], cmyk[1], cmyk[2], cmyk[3]));
}

}  // namespace ovelin::drawing
