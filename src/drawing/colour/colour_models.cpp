/*
 * Converts colours between their models, the press's CMYK, the screen's RGB and Lab, and also
 * compares, names, mixes, writes and reads them. convertColour is the way in: it takes the result
 * of convertUnclamped and clamps it when the type has changed. Below it rgbOf, cmykOf and labOf
 * first look for transforms of the colour's own profile, then use a formula or the transforms in
 * Profiles. rgbOf sends inks through cmykOf, while cmykOf sends RGB, HSB, HLS and YIQ through
 * rgbOf. The Little CMS transforms are shared by all callers, made on first use and kept until the
 * program ends.
 */
#include "drawing/colour/colour_models.h"

#include <lcms2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <vector>

namespace ovelin::drawing {

namespace {

// The CMYK that stands for the press throughout. Where it cannot be opened, Profiles converts
// between RGB and CMYK by plain formulas instead.
constexpr const char* kPressProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// Transforms between the press, the screen (sRGB) and Lab (D50). Made once; without the pixel cache they
// may be used from any thread.
class Profiles {
public:
    // The first caller opens the profiles and builds the transforms. The language runs the
    // initialisation of a local static once and makes other threads wait for it.
    static const Profiles& get() {
        static const Profiles profiles;
        return profiles;
    }

    // RGB is 0 to 1 here and CMYK 0 to 100, as Little CMS counts doubles, so callers divide a
    // Colour's RGB values by 255 first.
    Cmyk rgbToCmyk(const std::array<double, 3>& rgb) const { return run<Cmyk>(rgbToCmyk_, rgb); }
    std::array<double, 3> cmykToRgb(const Cmyk& cmyk) const {
        return run<std::array<double, 3>>(cmykToRgb_, cmyk);
    }
    Cmyk labToCmyk(const std::array<double, 3>& lab) const { return run<Cmyk>(labToCmyk_, lab); }
    std::array<double, 3> cmykToLab(const Cmyk& cmyk) const {
        return run<std::array<double, 3>>(cmykToLab_, cmyk);
    }
    std::array<double, 3> rgbToLab(const std::array<double, 3>& rgb) const {
        return run<std::array<double, 3>>(rgbToLab_, rgb);
    }
    std::array<double, 3> labToRgb(const std::array<double, 3>& lab) const {
        return run<std::array<double, 3>>(labToRgb_, lab);
    }

private:
    Profiles() {
        cmsHPROFILE press = cmsOpenProfileFromFile(kPressProfile, "r");
        cmsHPROFILE screen = cmsCreate_sRGBProfile();
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        // Without the cache a transform keeps no last pixel that threads would overwrite for each
        // other. Black point compensation fits the darkest tone of one space to that of the other,
        // so that shadows keep their detail.
        const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION;
        const auto make = [&](cmsHPROFILE from, cmsUInt32Number in, cmsHPROFILE to, cmsUInt32Number out) {
            // A profile that did not open gives a null transform, which run tests for, so the
            // pairs that do not need the missing profile still work.
            return from && to ? cmsCreateTransform(from, in, to, out, INTENT_RELATIVE_COLORIMETRIC, flags)
                              : nullptr;
        };
        rgbToCmyk_ = make(screen, TYPE_RGB_DBL, press, TYPE_CMYK_DBL);
        cmykToRgb_ = make(press, TYPE_CMYK_DBL, screen, TYPE_RGB_DBL);
        labToCmyk_ = make(lab, TYPE_Lab_DBL, press, TYPE_CMYK_DBL);
        cmykToLab_ = make(press, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL);
        rgbToLab_ = make(screen, TYPE_RGB_DBL, lab, TYPE_Lab_DBL);
        labToRgb_ = make(lab, TYPE_Lab_DBL, screen, TYPE_RGB_DBL);
        // A finished transform no longer needs its profiles, so the handles can be closed here
        // while the transforms live on.
        for (cmsHPROFILE profile : {press, screen, lab})
            if (profile) cmsCloseProfile(profile);
    }
    ~Profiles() {
        for (cmsHTRANSFORM transform : {rgbToCmyk_, cmykToRgb_, labToCmyk_, cmykToLab_, rgbToLab_, labToRgb_})
            if (transform) cmsDeleteTransform(transform);
    }

    template <typename Out, typename In>
    static Out run(cmsHTRANSFORM transform, const In& in) {
        Out out{};
        if (transform) {
            cmsDoTransform(transform, in.data(), out.data(), 1);
        } else if constexpr (std::tuple_size_v<In> == 3 && std::tuple_size_v<Out> == 4) {
            // No press profile: the plain complement, with grey replaced by black.
            const double k = 1 - *std::max_element(in.begin(), in.end());
            // Example: 0.5, 0.25, 0.25 has k = 0.5 and gives 0, 50, 50 and 50 for black. Pure
            // black has k = 1, where the division would be by zero, so its three inks are set to
            // 0.
            for (size_t i = 0; i < 3; ++i) out[i] = k < 1 ? (1 - in[i] - k) / (1 - k) * 100 : 0;
            out[3] = k * 100;
        } else if constexpr (std::tuple_size_v<In> == 4) {
            // For RGB this undoes the formula above: 0, 50, 50, 50 gives 1 * 0.5, 0.5 * 0.5 and
            // 0.5 * 0.5, which is 0.5, 0.25, 0.25 again.
            for (size_t i = 0; i < 3; ++i) out[i] = (1 - in[i] / 100) * (1 - in[3] / 100);
        }
        return out;
    }

    cmsHTRANSFORM rgbToCmyk_ = nullptr, cmykToRgb_ = nullptr, labToCmyk_ = nullptr, cmykToLab_ = nullptr,
                  rgbToLab_ = nullptr, labToRgb_ = nullptr;
};

/// The ways from a colour's own profile to the press, the screen and Lab, made on first use of each profile
/// and kept: a file has few profiles, and each is asked for again by every colour that it measures.
class ProfileTransforms {
public:
    // Finds transforms by the profile's hash, then by its bytes, since unequal profiles may share
    // a hash; hence the multimap. Entries are never removed and each object is held by its own
    // pointer, so a returned pointer stays valid as the map grows.
    static const ProfileTransforms* of(const ColourProfile& profile) {
        static std::mutex lock;
        static std::multimap<size_t, std::unique_ptr<const ProfileTransforms>> known;
        // Held while the transforms are made too, so that two threads asking for one new profile
        // do not both make them.
        const std::lock_guard guard(lock);
        for (auto [it, end] = known.equal_range(profile.hash); it != end; ++it)
            if (it->second->bytes_ == profile.bytes) return it->second.get();
        auto made = std::unique_ptr<const ProfileTransforms>(new ProfileTransforms(profile));
        if (!made->toCmyk_ || !made->toRgb_ || !made->toLab_) made.reset();
        return known.emplace(profile.hash, std::move(made))->second.get();
    }
    // The pixel transform is made only when pixels are asked for, so it may still be null here.
    ~ProfileTransforms() {
        for (cmsHTRANSFORM transform : {toCmyk_, toRgb_, toLab_, pixelsToCmyk_})
            if (transform) cmsDeleteTransform(transform);
    }

    /// The way to the press's CMYK sampled on a grid, made on first use.
    std::shared_ptr<const PressGrid> grid() const {
        // The object is shared as const between threads, so the grid is filled under a once flag.
        // For grey and Lab the body returns early and the grid stays null.
        std::call_once(gridMade_, [this] {
            if (model_ != ColorType::RGB && model_ != ColorType::CMYK) return;
            const int inputs = model_ == ColorType::RGB ? 3 : 4;
            // Readers interpolate between the points; CMYK's four inputs make each point cost more, so it
            // gets fewer.
            const int points = inputs == 3 ? 25 : 13;
            auto made = std::make_shared<PressGrid>();
            made->points = points;
            // 25 points on three inputs make 15625 samples, 13 points on four make 28561. Each
            // takes 8 bytes: four inks of two bytes.
            size_t total = 1;
            for (int i = 0; i < inputs; ++i) total *= size_t(points);
            made->samples.reserve(total * 8);
            // Carries no profile, and needs none: cmyk below runs this object's transform on the
            // bare components.
            Colour colour{model_};
            for (size_t index = 0; index < total; ++index) {
                // The index is read as digits in base points, the first component being the lowest
                // digit and so varying fastest. With 25 points, index 27 has the digits 2, 1, 0:
                // red 2 / 24 * 255 = 21.25, green 10.625, blue 0.
                size_t rest = index;
                for (int i = 0; i < inputs; ++i) {
                    const double at = double(rest % size_t(points)) / (points - 1);
                    rest /= size_t(points);
                    colour.components[size_t(i)] = model_ == ColorType::RGB ? at * 255 : at * 100;
                }
                for (const double ink : cmyk(colour)) {
                    // Full ink is 65535, stored high byte first. Half ink is 32767.5, which rounds
                    // to 32768 and is written as the bytes 80 and 00 in hex. The clamp keeps a
                    // value slightly out of range from wrapping round.
                    const auto value = uint16_t(std::lround(std::clamp(ink / 100, 0.0, 1.0) * 65535));
                    made->samples += char(value >> 8);
                    made->samples += char(value & 0xFF);
                }
            }
            grid_ = std::move(made);
        });
        return grid_;
    }

    /// Samples of one byte, in the profile's model, as the press's CMYK, four bytes a pixel with 0 for no
    /// ink. Empty for a model that has no pixels of ours (Lab) or a transform that cannot be made.
    std::vector<uint8_t> pressPixels(std::span<const uint8_t> samples) const {
        // Only profiles that measure pictures need this transform, so it is made at the first
        // call. Lab leaves the format at 0 and the transform null, which gives the empty result
        // below.
        std::call_once(pixelsMade_, [this] {
            const cmsUInt32Number in = model_ == ColorType::Gray   ? TYPE_GRAY_8
                                       : model_ == ColorType::RGB  ? TYPE_RGB_8
                                       : model_ == ColorType::CMYK ? TYPE_CMYK_8
                                                                   : 0;
            if (!in) return;
            // The constructor closed its handles, so the profile is opened again from the bytes
            // kept in this object.
            cmsHPROFILE own =
                cmsOpenProfileFromMem(bytes_.data(), static_cast<cmsUInt32Number>(bytes_.size()));
            cmsHPROFILE press = cmsOpenProfileFromFile(kPressProfile, "r");
            if (own && press)
                pixelsToCmyk_ = cmsCreateTransform(own, in, press, TYPE_CMYK_8, INTENT_RELATIVE_COLORIMETRIC,
                                                   cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION);
            for (cmsHPROFILE held : {own, press})
                if (held) cmsCloseProfile(held);
        });
        if (!pixelsToCmyk_) return {};
        const size_t channels = model_ == ColorType::Gray ? 1 : model_ == ColorType::RGB ? 3 : 4;
        // Bytes that do not fill a whole pixel at the end are dropped: 10 bytes of RGB are 3
        // pixels and give 12 bytes of CMYK.
        const size_t count = samples.size() / channels;
        std::vector<uint8_t> cmyk(count * 4);
        // In rows of a million pixels, so that a transform's run never overflows its count.
        constexpr size_t kRun = size_t{1} << 20;
        // Both offsets count in pixels but differ in width: the input moves by the profile's
        // channels, the output by four. The last run takes only what is left.
        for (size_t from = 0; from < count; from += kRun)
            cmsDoTransform(pixelsToCmyk_, samples.data() + from * channels, cmyk.data() + from * 4,
                           static_cast<cmsUInt32Number>(std::min(kRun, count - from)));
        return cmyk;
    }

    // Reads only the components, taking them to be in this profile's model. ownProfile checks that
    // before a colour comes here.
    Cmyk cmyk(const Colour& colour) const { return run<Cmyk>(toCmyk_, colour); }
    std::array<double, 3> rgb(const Colour& colour) const {
        return run<std::array<double, 3>>(toRgb_, colour);
    }
    std::array<double, 3> lab(const Colour& colour) const {
        return run<std::array<double, 3>>(toLab_, colour);
    }

private:
    // Opens all four profiles, makes the three transforms for single colours and closes the
    // profiles again. The bytes are copied because the object outlives the ColourProfile it was
    // made from.
    explicit ProfileTransforms(const ColourProfile& profile) : bytes_(profile.bytes), model_(profile.model) {
        cmsHPROFILE own =
            cmsOpenProfileFromMem(profile.bytes.data(), static_cast<cmsUInt32Number>(profile.bytes.size()));
        cmsHPROFILE press = cmsOpenProfileFromFile(kPressProfile, "r");
        cmsHPROFILE screen = cmsCreate_sRGBProfile();
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        // ColourProfile::of gives a profile one of four models, so what remains after the three
        // tests is CMYK.
        const cmsUInt32Number in = model_ == ColorType::Gray  ? TYPE_GRAY_DBL
                                   : model_ == ColorType::RGB ? TYPE_RGB_DBL
                                   : model_ == ColorType::Lab ? TYPE_Lab_DBL
                                                              : TYPE_CMYK_DBL;
        const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION;
        // The source is the same each time, so only the target and its format vary. A profile that
        // did not open leaves the transform null, which of checks before it hands the object out.
        const auto make = [&](cmsHPROFILE to, cmsUInt32Number out) {
            return own && to ? cmsCreateTransform(own, in, to, out, INTENT_RELATIVE_COLORIMETRIC, flags)
                             : nullptr;
        };
        toCmyk_ = make(press, TYPE_CMYK_DBL);
        toRgb_ = make(screen, TYPE_RGB_DBL);
        toLab_ = make(lab, TYPE_Lab_DBL);
        for (cmsHPROFILE held : {own, press, screen, lab})
            if (held) cmsCloseProfile(held);
    }

    template <typename Out>
    Out run(cmsHTRANSFORM transform, const Colour& colour) const {
        // Little CMS counts grey and RGB from 0 to 1, CMYK in percent and Lab as it is.
        const auto& v = colour.components;
        // A Colour counts grey and RGB to 255, so 51 becomes 0.2. CMYK and Lab already have the
        // range that Little CMS wants.
        const double scale = model_ == ColorType::Gray || model_ == ColorType::RGB ? 1.0 / 255 : 1;
        // All four values are passed whatever the model; the transform reads as many as its input
        // format has.
        const std::array<double, 4> in = {v[0] * scale, v[1] * scale, v[2] * scale, v[3] * scale};
        Out out{};
        cmsDoTransform(transform, in.data(), out.data(), 1);
        return out;
    }

    // Serves twice: to tell apart profiles with equal hashes, and to open the profile again for
    // pixels.
    std::string bytes_;
    ColorType model_;
    cmsHTRANSFORM toCmyk_ = nullptr, toRgb_ = nullptr, toLab_ = nullptr;
    // Mutable because the object is handed out as const and shared; each flag guards the one
    // member filled after construction, the grid or the pixel transform.
    mutable std::once_flag pixelsMade_, gridMade_;
    mutable std::shared_ptr<const PressGrid> grid_;
    mutable cmsHTRANSFORM pixelsToCmyk_ = nullptr;
};

/// The transforms of a colour measured by a profile of its own; null for any other colour.
const ProfileTransforms* ownProfile(const Colour& colour) {
    // A profile counts only while the colour is in the model that the profile measures. Otherwise
    // the components would be read in the wrong units, and the colour is treated as the program's
    // own.
    if (!colour.profile || colour.profile->model != colour.type) return nullptr;
    return ProfileTransforms::of(*colour.profile);
}

using Rgb = std::array<double, 3>;  // 0 to 1.

// Used before values reach a transform or a byte, since YIQ and press colours can come out below 0
// or above 1 as RGB.
double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

// Hue in degrees, the other two from 0 to 1.
Rgb fromHue(double hue, double chroma, double minimum) {
    // Wraps any hue into 0 to 360 and counts it in sixths of the circle. fmod keeps the sign, so
    // 360 is added and wrapped again: -30 becomes 330, which is 5.5, and 360 becomes 0.
    const double h = std::fmod(std::fmod(hue, 360) + 360, 360) / 60;
    // The middle component, which rises through one sixth and falls through the next. At a hue of
    // 30, h is 0.5 and x is half the chroma, so the result before the minimum is chroma, chroma /
    // 2, 0.
    const double x = chroma * (1 - std::abs(std::fmod(h, 2) - 1));
    Rgb rgb{};
    switch (static_cast<int>(h)) {
    case 0: rgb = {chroma, x, 0}; break;
    case 1: rgb = {x, chroma, 0}; break;
    case 2: rgb = {0, chroma, x}; break;
    case 3: rgb = {0, x, chroma}; break;
    case 4: rgb = {x, 0, chroma}; break;
    default: rgb = {chroma, 0, x}; break;
    }
    // The minimum is the share of grey, common to all three components.
    for (double& c : rgb) c += minimum;
    return rgb;
}

// The inverse of fromHue for the hue alone, in degrees from 0 up to 360. Greys have no hue and
// give 0, which also avoids dividing by a chroma of 0.
double hueOf(const Rgb& rgb) {
    const double high = std::max({rgb[0], rgb[1], rgb[2]}), low = std::min({rgb[0], rgb[1], rgb[2]});
    const double chroma = high - low;
    if (chroma <= 0) return 0;
    double hue = 0;
    // Around red the difference may be negative, so it is lifted by 6 and wrapped: 1, 0, 0.5 gives
    // -0.5 + 6 = 5.5, a hue of 330. The offsets 2 and 4 place green at 120 and blue at 240.
    if (high == rgb[0])
        hue = std::fmod((rgb[1] - rgb[2]) / chroma + 6, 6);
    else if (high == rgb[1])
        hue = (rgb[2] - rgb[0]) / chroma + 2;
    else
        hue = (rgb[0] - rgb[1]) / chroma + 4;
    return hue * 60;
}

// YIQ over RGB of 0 to 1, and its exact inverse. Stored, I and Q are centred on 128 and scaled to reach
// 1 and 255 at their extremes, so that every component is 0 to 255 and greys have 128 exactly.
constexpr double kChromaScale[3] = {255, 127 / 0.595716, 127 / 0.522591};
constexpr double kChromaOffset[3] = {0, 128, 128};
// The first row sums to 1 and also weighs the grey in grayOf. The other two sum to 0, so equal
// red, green and blue give no chroma and are stored as 128. Changed values must keep these sums,
// and the scales above must follow the largest entry of each row.
constexpr double kYiq[3][3] = {
    {0.299, 0.587, 0.114}, {0.595716, -0.274453, -0.321263}, {0.211456, -0.522591, 0.311135}};

// Computed from kYiq rather than written out as rounded numbers, so that a colour taken to YIQ and
// back returns to its value apart from rounding in the arithmetic.
std::array<std::array<double, 3>, 3> inverseYiq() {
    const auto& m = kYiq;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    std::array<std::array<double, 3>, 3> inverse{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the next two indices cyclically gives each cofactor its sign without a
            // separate factor. The rows come from c and the columns from r because the inverse
            // uses the transposed cofactors.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inverse[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    return inverse;
}

// The models that a colour can be converted into. Spot and registration colours name an ink or all
// plates, which no calculation from other values yields, so they can be sources but not targets.
bool isProcess(ColorType type) {
    using enum ColorType;
    return type == CMYK || type == CMY || type == RGB || type == HSB || type == HLS ||
           type == BlackAndWhite || type == Gray || type == YIQ || type == Lab;
}

// How many of the four components carry meaning; loops over a colour must stop here. Types without
// values give 0, so such loops do nothing for them.
size_t componentCount(ColorType type) {
    using enum ColorType;
    switch (type) {
    case CMYK: return 4;
    case CMY:
    case RGB:
    case HSB:
    case HLS:
    case YIQ:
    case Lab: return 3;
    case Gray:
    case BlackAndWhite:
    case Registration:
    case Spot: return 1;
    default: return 0;
    }
}

// Whether component i of the model can be negative.
bool isSigned(ColorType type, size_t i) { return type == ColorType::Lab && (i == 1 || i == 2); }

Cmyk cmykOf(const Colour& colour);

// The colour as screen RGB, 0 to 1; not through the press for colours that have no ink.
Rgb rgbOf(const Colour& colour) {
    const auto& v = colour.components;
    // Must come before the formulas, which hold only for the program's own spaces.
    if (const ProfileTransforms* own = ownProfile(colour)) return own->rgb(colour);
    switch (colour.type) {
    case ColorType::RGB: return {v[0] / 255, v[1] / 255, v[2] / 255};
    case ColorType::CMY: return {1 - v[0] / 255, 1 - v[1] / 255, 1 - v[2] / 255};
    case ColorType::Gray: return {v[0] / 255, v[0] / 255, v[0] / 255};
    // Any value but 0 is white, as in cmykOf, grayOf and isWhite.
    case ColorType::BlackAndWhite: return v[0] != 0 ? Rgb{1, 1, 1} : Rgb{0, 0, 0};
    case ColorType::HSB: {
        // Example: 0, 50, 80 has brightness 0.8, chroma 0.4 and minimum 0.4, and gives 0.8, 0.4,
        // 0.4.
        const double brightness = v[2] / 100, chroma = brightness * v[1] / 100;
        return fromHue(v[0], chroma, brightness - chroma);
    }
    case ColorType::HLS: {
        const double lightness = v[1] / 100, saturation = v[2] / 100;
        // Chroma can be largest at half lightness and shrinks towards black and white. Lightness
        // 75 with saturation 100 has chroma 0.5 and minimum 0.75 - 0.25 = 0.5, so a hue of 0 gives
        // 1, 0.5, 0.5.
        const double chroma = (1 - std::abs(2 * lightness - 1)) * saturation;
        return fromHue(v[0], chroma, lightness - chroma / 2);
    }
    case ColorType::YIQ: {
        static const auto inverse = inverseYiq();
        Rgb rgb{};
        double unit[3];
        for (int i = 0; i < 3; ++i) unit[i] = (v[i] - kChromaOffset[i]) / kChromaScale[i];
        for (int r = 0; r < 3; ++r)
            rgb[r] = inverse[r][0] * unit[0] + inverse[r][1] * unit[1] + inverse[r][2] * unit[2];
        return rgb;
    }
    case ColorType::Lab: return Profiles::get().labToRgb({v[0], v[1], v[2]});
    case ColorType::None: return {1, 1, 1};
    // CMYK, spot and registration colours are shown as they would print: first as press inks, then
    // through the press profile to the screen.
    default: return Profiles::get().cmykToRgb(cmykOf(colour));
    }
}

Cmyk cmykOf(const Colour& colour) {
    const auto& v = colour.components;
    if (const ProfileTransforms* own = ownProfile(colour)) return own->cmyk(colour);
    switch (colour.type) {
    case ColorType::CMYK: return {v[0], v[1], v[2], v[3]};
    // 255 is full ink, and 255 / 2.55 = 100. No black is taken out of the three inks.
    case ColorType::CMY: return {v[0] / 2.55, v[1] / 2.55, v[2] / 2.55, 0};
    // Grey goes on the black plate alone instead of through the press profile, which could build
    // it from all four inks. A level of 153 gives 100 - 60 = 40.
    case ColorType::Gray: return {0, 0, 0, 100 - v[0] / 2.55};
    case ColorType::BlackAndWhite: return {0, 0, 0, v[0] != 0 ? 0.0 : 100.0};
    // Registration marks must appear on every plate, so all four inks get the tint.
    case ColorType::Registration: return {v[0], v[0], v[0], v[0]};
    case ColorType::Spot: {
        // A spot colour without an ink has no known equivalent and becomes no ink at all.
        Cmyk cmyk = colour.ink ? colour.ink->equivalent : Cmyk{};
        // The tint thins the equivalent evenly: 0, 100, 50, 0 at a tint of 40 gives 0, 40, 20, 0.
        for (double& c : cmyk) c *= v[0] / 100;
        return cmyk;
    }
    case ColorType::Lab: return Profiles::get().labToCmyk({v[0], v[1], v[2]});
    case ColorType::None: return {};
    default: {
        // RGB, HSB, HLS and YIQ come here, each with its own case in rgbOf, so the call does not
        // come back.
        const Rgb rgb = rgbOf(colour);
        return Profiles::get().rgbToCmyk({clamp01(rgb[0]), clamp01(rgb[1]), clamp01(rgb[2])});
    }
    }
}

std::array<double, 3> labOf(const Colour& colour) {
    const auto& v = colour.components;
    if (const ProfileTransforms* own = ownProfile(colour)) return own->lab(colour);
    switch (colour.type) {
    case ColorType::Lab: return {v[0], v[1], v[2]};
    case ColorType::CMYK:
    case ColorType::Spot:
    // Inks go from the press straight to Lab. By way of the screen, those outside its gamut would
    // be cut to what it can show.
    case ColorType::Registration: return Profiles::get().cmykToLab(cmykOf(colour));
    default: {
        const Rgb rgb = rgbOf(colour);
        return Profiles::get().rgbToLab({clamp01(rgb[0]), clamp01(rgb[1]), clamp01(rgb[2])});
    }
    }
}

double grayOf(const Colour& colour) {
    const auto& v = colour.components;
    // Returns the stored level even when the colour has a profile of its own.
    if (colour.type == ColorType::Gray) return v[0];
    if (colour.type == ColorType::BlackAndWhite) return v[0] != 0 ? 255 : 0;
    // Black ink alone mirrors the grey case of cmykOf, so a grey survives the way there and back:
    // 40 of black gives 255 - 102 = 153.
    if (colour.type == ColorType::CMYK && v[0] == 0 && v[1] == 0 && v[2] == 0) return 255 - v[3] * 2.55;
    // The press's cyan lies outside the screen's gamut: its red reads below 0 and would darken the grey
    // to black, so the screen colour is clamped first, as for every other model.
    Rgb rgb = rgbOf(colour);
    for (double& c : rgb) c = clamp01(c);
    return std::clamp(255 * (kYiq[0][0] * rgb[0] + kYiq[0][1] * rgb[1] + kYiq[0][2] * rgb[2]), 0.0, 255.0);
}

// The fourth component is set to 0 because equality of colours compares all four. The result has
// neither ink nor profile, so it is measured by the program's own spaces.
Colour processColour(ColorType model, const std::array<double, 3>& v) {
    return {model, {v[0], v[1], v[2], 0}};
}

void appendNumber(std::string& text, double value) {
    if (value == 0) value = 0;  // No "-0".
    char buffer[32];
    // Gives the shortest text that reads back as the same double, with a point in any locale. That
    // takes 24 characters at most, so the buffer holds it.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

std::optional<double> readNumber(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole field must be a number: empty text, spaces and trailing characters are refused.
    // from_chars accepts inf and nan, so these need the test of their own.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Splits at commas into at most the given number of fields, the last of which keeps its further
// commas: "a,b,c" with 2 gives "a" and "b,c". Empty text gives one empty field. The views point
// into the text and must not outlive it.
std::vector<std::string_view> splitFields(std::string_view text, size_t most) {
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < most) {
        const size_t comma = text.find(',');
        if (comma == std::string_view::npos) break;
        fields.push_back(text.substr(0, comma));
        text.remove_prefix(comma + 1);
    }
    fields.push_back(text);
    return fields;
}

// Both colourToString and parseColour use these names, so changing one makes text written earlier
// unreadable.
constexpr std::pair<ColorType, std::string_view> kModelNames[] = {
    {ColorType::CMYK, "CMYK"}, {ColorType::CMY, "CMY"},
    {ColorType::RGB, "RGB"},   {ColorType::HSB, "HSB"},
    {ColorType::HLS, "HLS"},   {ColorType::BlackAndWhite, "BW"},
    {ColorType::Gray, "GRAY"}, {ColorType::YIQ, "YIQ"},
    {ColorType::Lab, "LAB"},   {ColorType::Registration, "REGISTRATION"},
    {ColorType::Spot, "SPOT"},
};

// Its result is stored in the model fields and compared with names later, so the function must not
// change; std::hash promises no lasting value.
uint32_t nameHash(std::string_view name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    // The cast keeps bytes above 127 from being widened as negative numbers. The multiplication is
    // meant to wrap at 32 bits.
    for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

Colour whiteIn(ColorType model) {
    switch (model) {
    case ColorType::RGB: return Colour::rgb(255, 255, 255);
    case ColorType::HSB: return {model, {0, 0, 100}};
    // The order is hue, lightness, saturation, so white has its 100 in the middle, unlike HSB.
    case ColorType::HLS: return {model, {0, 100, 0}};
    case ColorType::Gray: return Colour::gray(255);
    case ColorType::BlackAndWhite: return {model, {1}};
    case ColorType::YIQ: return {model, {255, 128, 128}};
    case ColorType::Lab: return {model, {100, 0, 0}};
    // CMYK and CMY come here: no ink is white.
    default: return {model, {}};
    }
}

Colour convertUnclamped(const Colour& colour, ColorType model);

}  // namespace

std::shared_ptr<const ColourProfile> ColourProfile::of(std::string bytes, int components) {
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    if (!profile) return nullptr;
    // The colour space is read from the profile itself and must agree with the number of
    // components that the file uses; a mismatch leaves the model at None and returns null.
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
    cmsCloseProfile(profile);
    ColorType model = ColorType::None;
    if (space == cmsSigGrayData && components == 1) model = ColorType::Gray;
    if (space == cmsSigRgbData && components == 3) model = ColorType::RGB;
    if (space == cmsSigCmykData && components == 4) model = ColorType::CMYK;
    if (space == cmsSigLabData && components == 3) model = ColorType::Lab;
    if (model == ColorType::None) return nullptr;
    auto made = std::make_shared<ColourProfile>();
    // The hash must be taken before the next statement moves the bytes away.
    made->hash = std::hash<std::string>{}(bytes);
    made->bytes = std::move(bytes);
    made->model = model;
    // Makes the transforms now and keeps them, so the first colour with this profile finds them
    // ready.
    if (!ProfileTransforms::of(*made)) return nullptr;
    return made;
}

// Null also for grey and Lab profiles, for which no grid is made, so callers need another way for
// those.
std::shared_ptr<const PressGrid> pressCmykGrid(const ColourProfile& profile) {
    const ProfileTransforms* transforms = ProfileTransforms::of(profile);
    return transforms ? transforms->grid() : nullptr;
}

// The grid for RGB without a profile. It is made once from convertColour, so its points agree with
// the conversion of single colours.
std::shared_ptr<const PressGrid> deviceRgbPressGrid() {
    static const std::shared_ptr<const PressGrid> grid = [] {
        constexpr int kPoints = 25;  // as for a profile of RGB
        auto made = std::make_shared<PressGrid>();
        made->points = kPoints;
        made->samples.reserve(size_t(kPoints) * kPoints * kPoints * 8);
        // Red is innermost and varies fastest, the same order as in ProfileTransforms::grid, so
        // one reader can serve both.
        for (int blue = 0; blue < kPoints; ++blue)
            for (int green = 0; green < kPoints; ++green)
                for (int red = 0; red < kPoints; ++red) {
                    // Multiplies before dividing, so the last point is exactly 255. Its corner is
                    // then recognised as white and gets exactly no ink.
                    const auto at = [](int i) { return 255.0 * i / (kPoints - 1); };
                    const Colour cmyk =
                        convertColour(Colour::rgb(at(red), at(green), at(blue)), ColorType::CMYK);
                    for (int i = 0; i < 4; ++i) {
                        const auto value = uint16_t(
                            std::lround(std::clamp(cmyk.components[size_t(i)] / 100, 0.0, 1.0) * 65535));
                        made->samples += char(value >> 8);
                        made->samples += char(value & 0xFF);
                    }
                }
        return made;
    }();
    return grid;
}

std::vector<uint8_t> pressCmykPixels(const ColourProfile& profile, std::span<const uint8_t> samples) {
    const ProfileTransforms* transforms = ProfileTransforms::of(profile);
    return transforms ? transforms->pressPixels(samples) : std::vector<uint8_t>{};
}

Colour convertColour(const Colour& colour, ColorType model) {
    Colour converted = convertUnclamped(colour, model);
    // A colour that comes back in its old type is left alone, so imported values are not cut. This
    // holds also when its own profile took it into the program's space of the same model.
    if (converted.type != colour.type) {
        // Profiles and formulas can stray a little outside a model's range.
        const std::array<double, 4> low =
            model == ColorType::Lab ? std::array<double, 4>{0, -128, -128} : std::array<double, 4>{};
        const std::array<double, 4> high =
            model == ColorType::CMYK                             ? std::array<double, 4>{100, 100, 100, 100}
            : model == ColorType::HSB || model == ColorType::HLS ? std::array<double, 4>{360, 100, 100}
            : model == ColorType::Lab                            ? std::array<double, 4>{100, 127, 127}
            : model == ColorType::BlackAndWhite                  ? std::array<double, 4>{1}
                                                                 : std::array<double, 4>{255, 255, 255};
        // Stops at the model's own components, so the zeros that fill up the shorter bounds are
        // not applied.
        for (size_t i = 0; i < componentCount(model); ++i)
            converted.components[i] = std::clamp(converted.components[i], low[i], high[i]);
    }
    return converted;
}

namespace {

// Does the conversion for convertColour, which clamps the result. A colour that cannot be
// converted comes back unchanged, so callers who need the model must look at the type.
Colour convertUnclamped(const Colour& colour, ColorType model) {
    // A colour of a profile of its own converts through it, also into its own model: into the program's
    // CMYK, say, which is the press's and not the profile's.
    const bool ownProfile = colour.profile && colour.profile->model == colour.type &&
                            ProfileTransforms::of(*colour.profile) && isProcess(model);
    if ((colour.type == model && !ownProfile) || colour.type == ColorType::None || !isProcess(model))
        return colour;
    // Grey of its own profile keeps its level and only loses the profile.
    if (ownProfile && model == ColorType::Gray && colour.type == model)
        return Colour::gray(colour.components[0]);
    // Paper is white in every model.
    if (isWhite(colour)) return whiteIn(model);
    switch (model) {
    case ColorType::CMYK: {
        const Cmyk c = cmykOf(colour);
        return Colour::cmyk(c[0], c[1], c[2], c[3]);
    }
    case ColorType::Lab: return processColour(model, labOf(colour));
    case ColorType::Gray: return Colour::gray(grayOf(colour));
    // Half way between 0 and 255, so 127 becomes black and 128 white.
    case ColorType::BlackAndWhite: return {model, {grayOf(colour) >= 127.5 ? 1.0 : 0.0}};
    default: break;
    }
    // The remaining models are all computed from screen RGB. Their formulas need values of 0 to 1,
    // which rgbOf does not promise, hence the clamp.
    Rgb rgb = rgbOf(colour);
    for (double& c : rgb) c = clamp01(c);
    switch (model) {
    case ColorType::RGB: return processColour(model, {rgb[0] * 255, rgb[1] * 255, rgb[2] * 255});
    case ColorType::CMY:
        return processColour(model, {255 - rgb[0] * 255, 255 - rgb[1] * 255, 255 - rgb[2] * 255});
    case ColorType::HSB: {
        const double high = std::max({rgb[0], rgb[1], rgb[2]}), low = std::min({rgb[0], rgb[1], rgb[2]});
        // The inverse of the HSB case in rgbOf: 0.8, 0.4, 0.4 gives 0, 50, 80. Black has a highest
        // value of 0 and takes a saturation of 0 instead of dividing by it.
        return processColour(model, {hueOf(rgb), high > 0 ? (high - low) / high * 100 : 0, high * 100});
    }
    case ColorType::HLS: {
        const double high = std::max({rgb[0], rgb[1], rgb[2]}), low = std::min({rgb[0], rgb[1], rgb[2]});
        const double lightness = (high + low) / 2;
        // Black and white would make the divisor 0, but there high equals low and the first branch
        // is taken. For 1, 0.5, 0.5 lightness is 0.75 and saturation 0.5 / 0.5 = 1.
        const double saturation = high == low ? 0 : (high - low) / (1 - std::abs(2 * lightness - 1));
        return processColour(model, {hueOf(rgb), lightness * 100, saturation * 100});
    }
    case ColorType::YIQ: {
        std::array<double, 3> yiq{};
        for (int r = 0; r < 3; ++r)
            yiq[r] = kChromaOffset[r] +
                     kChromaScale[r] * (kYiq[r][0] * rgb[0] + kYiq[r][1] * rgb[1] + kYiq[r][2] * rgb[2]);
        return processColour(model, yiq);
    }
    default: return colour;
    }
}

}  // namespace

// For display only: clamps to what the screen can show and rounds to whole steps, so 0.5 becomes
// 128. A colour of type None comes out white.
std::array<uint8_t, 3> toScreenRgb(const Colour& colour) {
    const Rgb rgb = rgbOf(colour);
    std::array<uint8_t, 3> screen{};
    for (size_t i = 0; i < 3; ++i) screen[i] = static_cast<uint8_t>(std::lround(clamp01(rgb[i]) * 255));
    return screen;
}

// Empty for a type that has no name in the table, None among them; colourToString takes that as a
// colour it cannot write.
std::string_view modelName(ColorType model) {
    for (const auto& [type, name] : kModelNames)
        if (type == model) return name;
    return "";
}

// Writes model, palette, components and a closing 0, such as "CMYK,USER,0,100,0,0,0". Values keep
// their fractions, but a profile is not written.
std::string colourToString(const Colour& colour) {
    const std::string_view model = modelName(colour.type);
    if (model.empty()) return "";
    std::string text(model);
    text += ",USER";
    const size_t count = componentCount(colour.type);
    for (size_t i = 0; i < count; ++i) {
        text += ',';
        appendNumber(text, colour.components[i]);
    }
    // A spot has its tint, the four equivalent inks and the name, such as
    // "SPOT,USER,50,0,100,50,0,Name". The name stands last because it may contain commas.
    if (colour.type == ColorType::Spot) {
        for (const double c : colour.ink ? colour.ink->equivalent : Cmyk{}) {
            text += ',';
            appendNumber(text, c);
        }
        text += ',';
        if (colour.ink) text += colour.ink->name;
    } else {
        text += ",0";
    }
    return text;
}

std::optional<Colour> parseColour(std::string_view text) {
    // Only the model's name is needed at first, for it decides how many fields the rest must have.
    const auto head = splitFields(text, 2);
    if (head.size() < 2) return std::nullopt;
    std::optional<ColorType> model;
    for (const auto& [type, name] : kModelNames)
        if (head[0] == name) model = type;
    if (!model) return std::nullopt;
    const size_t count = componentCount(*model);
    const bool spot = *model == ColorType::Spot;
    // Model, palette, components, then 0, or for a spot the equivalent and the name.
    const size_t total = 2 + count + (spot ? 5 : 1);
    // CMYK has 2 + 4 + 1 = 7 fields and a spot 2 + 1 + 5 = 8. Surplus commas stay in the last
    // field: part of the name for a spot, but for other models no longer "0" and so refused.
    const auto fields = splitFields(text, total);
    if (fields.size() != total || fields[1] != "USER") return std::nullopt;
    Colour colour{*model};
    for (size_t i = 0; i < count; ++i) {
        const auto value = readNumber(fields[2 + i]);
        if (!value) return std::nullopt;
        colour.components[i] = *value;
    }
    if (spot) {
        Ink ink{.name = std::string(fields.back())};
        for (size_t i = 0; i < 4; ++i) {
            // Index 3 follows model, palette and tint, the single component of a spot.
            const auto value = readNumber(fields[3 + i]);
            if (!value) return std::nullopt;
            ink.equivalent[i] = *value;
        }
        colour.ink = share(std::move(ink));
    } else if (fields.back() != "0") {
        return std::nullopt;
    }
    // Numbers that parse may still lie outside the model, such as 300 for red, and are refused
    // here.
    if (!isInRange(colour)) return std::nullopt;
    return colour;
}

bool isInRange(const Colour& colour) {
    using enum ColorType;
    struct Range {
        double low, high;
    };
    std::array<Range, 4> ranges{};
    switch (colour.type) {
    case CMYK: ranges = {{{0, 100}, {0, 100}, {0, 100}, {0, 100}}}; break;
    case CMY:
    case RGB: ranges = {{{0, 255}, {0, 255}, {0, 255}}}; break;
    case HSB:
    case HLS: ranges = {{{0, 360}, {0, 100}, {0, 100}}}; break;
    case Gray: ranges = {{{0, 255}}}; break;
    case BlackAndWhite: ranges = {{{0, 1}}}; break;
    case YIQ: ranges = {{{0, 255}, {0, 255}, {0, 255}}}; break;
    case Lab: ranges = {{{0, 100}, {-128, 127}, {-128, 127}}}; break;
    case Registration:
    case Spot: ranges = {{{0, 100}}}; break;
    // No colour at all is valid; other types without a range are not.
    default: return colour.type == None;
    }
    // Written as a negated test so that NaN, for which every comparison is false, counts as out of
    // range.
    for (size_t i = 0; i < componentCount(colour.type); ++i)
        if (!(colour.components[i] >= ranges[i].low && colour.components[i] <= ranges[i].high)) return false;
    if (colour.type == Spot && colour.ink)
        for (const double c : colour.ink->equivalent)
            if (!(c >= 0 && c <= 100)) return false;
    return true;
}

// Equality for a person's eye, unlike operator==: components may differ by less than half a unit,
// so 49.6 matches 50 but 49.5 does not. Profiles are not compared, and None does not match even
// itself. It is not transitive: 0 matches 0.4 and 0.4 matches 0.8, but 0 does not match 0.8.
bool isSameColour(const Colour& a, const Colour& b) {
    if (a.type != b.type || a.type == ColorType::None) return false;
    const size_t count = componentCount(a.type);
    for (size_t i = 0; i < count; ++i)
        if (std::abs(a.components[i] - b.components[i]) >= 0.5) return false;
    // Inks of one name are the same whatever their equivalents say, and a missing ink counts as a
    // nameless one.
    if (a.type == ColorType::Spot) return (a.ink ? a.ink->name : "") == (b.ink ? b.ink->name : "");
    return true;
}

// Tests the values in the colour's own model without converting, which lets convertUnclamped call
// it first. Values beyond the end of a range count as white too.
bool isWhite(const Colour& colour) {
    const auto& v = colour.components;
    switch (colour.type) {
    case ColorType::CMYK: return v[0] <= 0 && v[1] <= 0 && v[2] <= 0 && v[3] <= 0;
    case ColorType::CMY: return v[0] <= 0 && v[1] <= 0 && v[2] <= 0;
    case ColorType::RGB: return v[0] >= 255 && v[1] >= 255 && v[2] >= 255;
    case ColorType::HSB: return v[1] <= 0 && v[2] >= 100;
    // Full lightness is white at any hue and saturation, whereas HSB also needs a saturation of 0.
    case ColorType::HLS: return v[1] >= 100;
    case ColorType::Gray: return v[0] >= 255;
    case ColorType::BlackAndWhite: return v[0] != 0;
    case ColorType::YIQ: return v[0] >= 255 && std::abs(v[1] - 128) < 1e-9 && std::abs(v[2] - 128) < 1e-9;
    case ColorType::Lab: return v[0] >= 100 && std::abs(v[1]) < 1e-9 && std::abs(v[2]) < 1e-9;
    case ColorType::Registration:
    case ColorType::Spot: return v[0] <= 0;
    // None is not white here, although rgbOf shows it as white.
    default: return false;
    }
}

// Exact comparisons without tolerance or conversion. CMYK is grey only when black is its single
// ink, so a grey built from the other inks does not count, nor does a spot or registration colour.
bool isGray(const Colour& colour) {
    const auto& v = colour.components;
    switch (colour.type) {
    case ColorType::Gray:
    case ColorType::BlackAndWhite: return true;
    case ColorType::CMYK: return v[0] == 0 && v[1] == 0 && v[2] == 0;
    case ColorType::CMY:
    case ColorType::RGB: return v[0] == v[1] && v[1] == v[2];
    case ColorType::HSB: return v[1] == 0;
    case ColorType::HLS: return v[2] == 0;
    case ColorType::YIQ: return v[1] == 128 && v[2] == 128;
    case ColorType::Lab: return v[1] == 0 && v[2] == 0;
    default: return false;
    }
}

bool isCmyk(const Colour& colour) { return colour.type == ColorType::CMYK; }

bool isSpot(const Colour& colour) {
    return colour.type == ColorType::Spot || colour.type == ColorType::Pantone ||
           colour.type == ColorType::PantoneHex;
}

// The name for people: an ink's own name, or rounded components such as "C:0 M:50 Y:100 K:0", with
// the model in front if asked for. It loses fractions, so colourToString is the one to store.
std::string colourName(const Colour& colour, bool withModel) {
    if (colour.type == ColorType::Spot) {
        const std::string name = colour.ink ? colour.ink->name : "";
        return withModel ? "SPOT " + name : name;
    }
    if (colour.type == ColorType::Registration) return "Registration";
    static constexpr std::pair<ColorType, std::array<const char*, 4>> labels[] = {
        {ColorType::CMYK, {"C:", "M:", "Y:", "K:"}}, {ColorType::CMY, {"C:", "M:", "Y:"}},
        {ColorType::RGB, {"R:", "G:", "B:"}},        {ColorType::HSB, {"H:", "S:", "B:"}},
        {ColorType::HLS, {"H:", "L:", "S:"}},        {ColorType::Gray, {"Gray:"}},
        {ColorType::BlackAndWhite, {"BW:"}},         {ColorType::YIQ, {"Y:", "I:", "Q:"}},
        {ColorType::Lab, {"L:", "A:", "B:"}},
    };
    std::string name = withModel ? std::string(modelName(colour.type)) : "";
    for (const auto& [type, names] : labels) {
        if (type != colour.type) continue;
        for (size_t i = 0; i < componentCount(type); ++i) {
            // The space goes before each part but the first, so a name without the model does not
            // begin with one.
            if (!name.empty()) name += ' ';
            name += names[i];
            appendNumber(name, std::round(colour.components[i]));
        }
    }
    return name;
}

// Tint is the share of the first colour: 100 gives it alone and 0 the other. The result stays in
// the first colour's model, except that a spot or registration colour mixed with foreign ink
// becomes CMYK.
Colour blendColours(const Colour& colour, const Colour& other, double tint) {
    const double t = std::clamp(tint, 0.0, 100.0) / 100;
    const auto mix = [t](double a, double b) { return t * a + (1 - t) * b; };
    if (colour.type == ColorType::None) return colour;
    if (colour.type == ColorType::Spot || colour.type == ColorType::Registration) {
        const bool sameInk = other.type == colour.type &&
                             (colour.type == ColorType::Registration ||
                              (colour.ink ? colour.ink->name : "") == (other.ink ? other.ink->name : ""));
        // Over white or over the same ink only the tint changes, and the result still prints on
        // its own plate. A tint of 80 at a share of 25 gives 20 over white, and 50 over the same
        // ink at 40.
        if (sameInk || isWhite(other)) {
            Colour blended = colour;
            blended.components[0] = mix(colour.tint(), sameInk ? other.tint() : 0);
            return blended;
        }
        // Two different inks have no common plate, so both are reduced to their process
        // equivalents.
        const Cmyk a = cmykOf(colour), b = cmykOf(other);
        return Colour::cmyk(mix(a[0], b[0]), mix(a[1], b[1]), mix(a[2], b[2]), mix(a[3], b[3]));
    }
    if (colour.type == ColorType::HSB || colour.type == ColorType::HLS) {
        // Hues do not mix as numbers: through RGB.
        const Colour a = convertColour(colour, ColorType::RGB);
        const Colour b = isWhite(other) ? whiteIn(ColorType::RGB) : convertColour(other, ColorType::RGB);
        Colour blended = a;
        for (size_t i = 0; i < 3; ++i) blended.components[i] = mix(a.components[i], b.components[i]);
        return convertColour(blended, colour.type);
    }
    // White is exactly white in every model, whatever the paper looks like on screen.
    const Colour theirs = isWhite(other) ? whiteIn(colour.type) : convertColour(other, colour.type);
    // Starts from a copy, so the components that the model does not use and the profile stay as
    // they were.
    Colour blended = colour;
    for (size_t i = 0; i < componentCount(colour.type); ++i)
        blended.components[i] = mix(colour.components[i], theirs.components[i]);
    // This model knows only 0 and 1, so a mix is decided by its larger part, and an even one
    // becomes white.
    if (colour.type == ColorType::BlackAndWhite) blended.components[0] = blended.components[0] >= 0.5 ? 1 : 0;
    return blended;
}

// Packs a colour into whole numbers: the type, its components from field 1, and for a spot the
// equivalent in fields 2 to 5 and a hash of the name in 6 and 7. Fractions, the profile and the
// name itself are lost.
ModelFields modelFields(const Colour& colour) {
    ModelFields fields{};
    fields[0] = 5000 + static_cast<int32_t>(colour.type);
    const size_t count = componentCount(colour.type);
    for (size_t i = 0; i < count; ++i) fields[1 + i] = static_cast<int32_t>(std::lrint(colour.components[i]));
    if (colour.type == ColorType::Spot && colour.ink) {
        for (size_t i = 0; i < 4; ++i)
            fields[2 + i] = static_cast<int32_t>(std::lrint(colour.ink->equivalent[i]));
        const uint32_t hash = nameHash(colour.ink->name);
        // The hash is split because modelFieldsToHex keeps only 16 bits of a field.
        fields[6] = static_cast<int32_t>(hash >> 16);
        fields[7] = static_cast<int32_t>(hash & 0xFFFF);
    }
    return fields;
}

std::optional<Colour> colourFromModelFields(const ModelFields& fields, std::span<const Ink> inks) {
    const int32_t code = fields[0] - 5000;
    const auto model = static_cast<ColorType>(code);
    if (code <= 0 || !(isProcess(model) || model == ColorType::Registration || model == ColorType::Spot))
        return std::nullopt;
    Colour colour{model};
    for (size_t i = 0; i < componentCount(model); ++i) {
        int32_t value = fields[1 + i];
        // Read back from hex, a negative Lab value appears as its 16-bit pattern: 65526 - 65536 =
        // -10. Other components cannot be negative and are left alone.
        if (isSigned(model, i) && value > 32767 && value <= 65535) value -= 65536;
        colour.components[i] = value;
    }
    if (model == ColorType::Spot) {
        // Joins the two halves; the masks drop any sign bits, so a half of 0x8000 or more is
        // joined correctly even if it was held as negative.
        const uint32_t hash =
            (static_cast<uint32_t>(fields[6]) & 0xFFFF) << 16 | (static_cast<uint32_t>(fields[7]) & 0xFFFF);
        // The fields hold no name, so it is recovered by hashing each known ink; the first match
        // wins.
        const auto known = std::find_if(inks.begin(), inks.end(),
                                        [&](const Ink& ink) { return nameHash(ink.name) == hash; });
        // A known ink is taken whole, with its own equivalent rather than that in the fields. An
        // unknown one stays nameless and has just the equivalent from the fields.
        Ink ink = known != inks.end() ? *known : Ink{};
        if (known == inks.end())
            for (size_t i = 0; i < 4; ++i) ink.equivalent[i] = fields[2 + i];
        colour.ink = share(std::move(ink));
    }
    return colour;
}

// Four digits a field, highest first, with negative numbers as their 16-bit pattern: 5000 becomes
// 1388 and -10 becomes FFF6.
std::string modelFieldsToHex(const ModelFields& fields) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const int32_t field : fields) {
        const auto value = static_cast<uint32_t>(field) & 0xFFFF;
        for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xF];
    }
    return text;
}

std::optional<ModelFields> modelFieldsFromHex(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    ModelFields fields{};
    for (size_t i = 0; i < 8; ++i) {
        const std::string_view digits = text.substr(4 * i, 4);
        uint32_t value = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        // The sign is not restored here, so FFF6 comes back as 65526. colourFromModelFields does
        // that, since it depends on the model.
        fields[i] = static_cast<int32_t>(value & 0xFFFF);
    }
    return fields;
}

}  // namespace ovelin::drawing
