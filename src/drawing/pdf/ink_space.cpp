#include "drawing/pdf/ink_space.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>

#include "host/error.h"

namespace ovelin::drawing {
namespace {

constexpr char kCmykProfile[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

cmsHPROFILE cmykProfile() {
    static const cmsHPROFILE profile = [] {
        cmsHPROFILE opened = cmsOpenProfileFromFile(kCmykProfile, "r");
        if (!opened) throw HostError("找不到 CMYK 色彩描述文件");
        return opened;
    }();
    return profile;
}

cmsHTRANSFORM makeTransform(cmsHPROFILE from, cmsUInt32Number fromFormat, cmsHPROFILE to,
                            cmsUInt32Number toFormat) {
    cmsHTRANSFORM transform = cmsCreateTransform(from, fromFormat, to, toFormat, INTENT_RELATIVE_COLORIMETRIC,
                                                 cmsFLAGS_BLACKPOINTCOMPENSATION);
    if (!transform) throw HostError("无法建立色彩转换");
    return transform;
}

cmsHPROFILE srgbProfile() {
    static const cmsHPROFILE profile = cmsCreate_sRGBProfile();
    return profile;
}

cmsHTRANSFORM rgbToCmyk(bool bytes) {
    static const cmsHTRANSFORM forBytes =
        makeTransform(srgbProfile(), TYPE_RGB_8, cmykProfile(), TYPE_CMYK_8);
    static const cmsHTRANSFORM forDoubles =
        makeTransform(srgbProfile(), TYPE_RGB_DBL, cmykProfile(), TYPE_CMYK_DBL);
    return bytes ? forBytes : forDoubles;
}

cmsHTRANSFORM cmykToRgb(bool bytes) {
    static const cmsHTRANSFORM forBytes =
        makeTransform(cmykProfile(), TYPE_CMYK_8, srgbProfile(), TYPE_RGB_8);
    static const cmsHTRANSFORM forDoubles =
        makeTransform(cmykProfile(), TYPE_CMYK_DBL, srgbProfile(), TYPE_RGB_DBL);
    return bytes ? forBytes : forDoubles;
}

cmsHTRANSFORM labToCmyk() {
    static const cmsHTRANSFORM transform = [] {
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM made = makeTransform(lab, TYPE_Lab_DBL, cmykProfile(), TYPE_CMYK_DBL);
        cmsCloseProfile(lab);
        return made;
    }();
    return transform;
}

Rgb fromHue(double hue, double chroma, double lightnessOffset) {
    const double h = std::fmod(std::fmod(hue, 360) + 360, 360) / 60;
    const double x = chroma * (1 - std::abs(std::fmod(h, 2) - 1));
    Rgb rgb{};
    if (h < 1)
        rgb = {chroma, x, 0};
    else if (h < 2)
        rgb = {x, chroma, 0};
    else if (h < 3)
        rgb = {0, chroma, x};
    else if (h < 4)
        rgb = {0, x, chroma};
    else if (h < 5)
        rgb = {x, 0, chroma};
    else
        rgb = {chroma, 0, x};
    for (double& c : rgb) c = std::clamp(c + lightnessOffset, 0.0, 1.0);
    return rgb;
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
    const auto& v = colour.components;
    switch (colour.type) {
    case ColorType::RGB: return {v[0] / 255, v[1] / 255, v[2] / 255};
    case ColorType::HSB: {
        const double value = v[2] / 100, chroma = value * v[1] / 100;
        return fromHue(v[0], chroma, value - chroma);
    }
    case ColorType::HLS: {
        const double lightness = v[1] / 100, chroma = (1 - std::abs(2 * lightness - 1)) * v[2] / 100;
        return fromHue(v[0], chroma, lightness - chroma / 2);
    }
    case ColorType::YIQ: {
        const double y = v[0] / 255, i = (v[1] - 128) / 255, q = (v[2] - 128) / 255;
        return {std::clamp(y + 0.956 * i + 0.621 * q, 0.0, 1.0),
                std::clamp(y - 0.272 * i - 0.647 * q, 0.0, 1.0),
                std::clamp(y - 1.106 * i + 1.703 * q, 0.0, 1.0)};
    }
    case ColorType::Gray:
    case ColorType::BlackAndWhite: return {v[0] / 255, v[0] / 255, v[0] / 255};
    default: return {0, 0, 0};
    }
}

Cmyk separate(const Colour& colour) {
    const auto& v = colour.components;
    if (colour.ink) {
        Cmyk out = colour.ink->equivalent;
        for (double& c : out) c *= colour.tint() / 100;
        return out;
    }
    switch (colour.type) {
    case ColorType::None: return {};
    case ColorType::CMYK: return {v[0], v[1], v[2], v[3]};
    case ColorType::CMY: return {v[0], v[1], v[2], 0};
    case ColorType::Registration: return {v[0], v[0], v[0], v[0]};
    case ColorType::Gray:
    case ColorType::BlackAndWhite: return {0, 0, 0, 100 - v[0] / 2.55};
    case ColorType::Lab: {
        const cmsCIELab lab{v[0], v[1], v[2]};
        double cmyk[4];
        cmsDoTransform(labToCmyk(), &lab, cmyk, 1);
        return {cmyk[0], cmyk[1], cmyk[2], cmyk[3]};
    }
    default: {
        const Rgb rgb = rgbOf(colour);
        double cmyk[4];
        cmsDoTransform(rgbToCmyk(false), rgb.data(), cmyk, 1);
        return {cmyk[0], cmyk[1], cmyk[2], cmyk[3]};
    }
    }
}

std::vector<uint8_t> separateRgbPixels(std::span<const uint8_t> rgb) {
    std::vector<uint8_t> cmyk(rgb.size() / 3 * 4);
    cmsDoTransform(rgbToCmyk(true), rgb.data(), cmyk.data(), static_cast<cmsUInt32Number>(rgb.size() / 3));
    return cmyk;
}

void cmykPixelsToRgb(std::span<const uint8_t> cmyk, std::span<uint8_t> rgb) {
    cmsDoTransform(cmykToRgb(true), cmyk.data(), rgb.data(), static_cast<cmsUInt32Number>(cmyk.size() / 4));
}

std::array<uint8_t, 3> screenColourOf(const Cmyk& cmyk) {
    double rgb[3];
    cmsDoTransform(cmykToRgb(false), cmyk.data(), rgb, 1);
    return {static_cast<uint8_t>(std::lround(std::clamp(rgb[0], 0.0, 1.0) * 255)),
            static_cast<uint8_t>(std::lround(std::clamp(rgb[1], 0.0, 1.0) * 255)),
            static_cast<uint8_t>(std::lround(std::clamp(rgb[2], 0.0, 1.0) * 255))};
}

}  // namespace ovelin::drawing
