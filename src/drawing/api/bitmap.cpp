/*
 * Turns drawn shapes into pixels and edits the pixels of bitmaps already in a document. A shape
 * becomes a bitmap either by copying its picture's own samples, when it is plain enough, or by
 * painting its inks and composing them for the wanted mode. Edits look the bitmap up and check it,
 * work out new samples apart from the old ones, then swap them in through one shared helper that
 * also settles the profile and the transform. A bitmap lies in the unit square with y upwards
 * while sample rows run from the top, so the row arithmetic flips. Channels, palette entries and
 * effect levels count from 1 on the outside.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "drawing/api/operations.h"
#include "drawing/api/pixels.h"
#include "drawing/api/slots.h"
#include "drawing/colour/colour_models.h"
#include "drawing/render/render.h"

namespace ovelin {

using namespace drawing::api;
using drawing::Colour;
using drawing::ImageFormat;
using drawing::NodeId;
using drawing::Pixels;
using drawing::Shape;

namespace drawing::api {

// Inks are painted once, then composed straight to CMYK or through screen RGB. Grey and
// black-and-white are both derived from that RGB, and a mode with no branch of its own comes back
// as Gray, so callers must read the mode from the result.
Pixels renderPixels(const Scene& scene, ImageMode mode, double dpi, bool transparent) {
    // The test is written as a negated range so that NaN, which fails both comparisons, is refused
    // too.
    if (!(dpi >= 1 && dpi <= 10000)) throw HostError("分辨率超出范围");
    // A bitmap is at most 30,000 pixels a side and 500 million in all: past that a picture is no
    // longer one that memory or a PDF reader holds.
    const double across = scene.area.width / 25.4 * dpi, down = scene.area.height / 25.4 * dpi;
    // Both limits matter: 1000 mm square at 600 dpi is about 23,622 pixels a side, which passes,
    // but about 558 million in all, which does not. Checking here comes before the raster is
    // allocated.
    if (!(across <= 30000 && down <= 30000 && across * down <= 500e6))
        throw HostError("位图太大：每边不能超过 30000 像素，总共不能超过 5 亿像素");
    const InkRaster raster = renderInks(scene, RenderOptions{.dpi = dpi, .alpha = transparent});
    Pixels pixels{.format = {raster.width, raster.height, mode, transparent}};
    const size_t count = static_cast<size_t>(raster.width) * static_cast<size_t>(raster.height);
    if (mode == ImageMode::CMYK) {
        pixels.samples = composeCmyk(raster);
    } else {
        const std::vector<uint8_t> rgb = screenRgb(raster);
        if (mode == ImageMode::RGB) {
            pixels.samples = rgb;
        } else {
            pixels.format.mode =
                mode == ImageMode::BlackAndWhite ? ImageMode::BlackAndWhite : ImageMode::Gray;
            pixels.samples.resize(count);
            for (size_t i = 0; i < count; ++i) {
                // Weighted brightness on the 0 to 255 scale. Pure red gives 0.299 * 255 = 76.2, so
                // 76 in grey and 0 in black-and-white, where 128 is the first value that turns
                // white.
                const double luma = 0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2];
                pixels.samples[i] = pixels.format.mode == ImageMode::BlackAndWhite
                                        ? (luma >= 128 ? 255 : 0)
                                        : static_cast<uint8_t>(std::lround(luma));
            }
        }
    }
    // A raster without alpha counts as fully opaque, so a transparent result has one alpha byte
    // per pixel in either case.
    if (transparent) pixels.alpha = raster.alpha.empty() ? std::vector<uint8_t>(count, 255) : raster.alpha;
    return pixels;
}

// Converts colour by colour, not pixel by pixel: each distinct input value goes through the colour
// conversion once and is then looked up. Size and alpha carry over unchanged, and a picture
// already in the mode is returned as it is.
Pixels convertPixels(const Pixels& from, ImageMode mode, Shared<ColourProfile> profile) {
    if (from.format.mode == mode) return from;
    const auto model = [](ImageMode m) {
        switch (m) {
        case ImageMode::CMYK: return ColorType::CMYK;
        case ImageMode::RGB: return ColorType::RGB;
        default: return ColorType::Gray;
        }
    };
    const ColorType source = model(from.format.mode), target = model(mode);
    Pixels to{.format = from.format, .alpha = from.alpha};
    // Paletted and duotone requests yield plain Gray samples, so the result is labelled with what
    // it holds and not with what was asked for.
    to.format.mode =
        mode == ImageMode::BlackAndWhite || mode == ImageMode::Paletted || mode == ImageMode::Duotone
            ? (mode == ImageMode::BlackAndWhite ? ImageMode::BlackAndWhite : ImageMode::Gray)
            : mode;
    const int inChannels = from.format.channels(), outChannels = to.format.channels();
    const size_t count = static_cast<size_t>(from.format.width) * static_cast<size_t>(from.format.height);
    to.samples.resize(count * static_cast<size_t>(outChannels));
    std::map<std::array<uint8_t, 4>, std::array<uint8_t, 4>> cache;
    for (size_t i = 0; i < count; ++i) {
        // Channels the source lacks stay zero, so equal pixels always make equal keys.
        std::array<uint8_t, 4> key{};
        for (int c = 0; c < inChannels; ++c)
            key[static_cast<size_t>(c)] =
                from.samples[i * static_cast<size_t>(inChannels) + static_cast<size_t>(c)];
        auto found = cache.find(key);
        if (found == cache.end()) {
            Colour colour{source};
            // A profile describes one colour model. One for another model is left off, and the
            // conversion runs without it.
            if (profile && profile->model == source) colour.profile = profile;
            // CMYK components are per cent while samples are bytes, hence the 2.55: byte 255
            // becomes 100 and byte 51 becomes 20. RGB and grey components use the byte scale
            // directly. The way back below mirrors this.
            for (int c = 0; c < inChannels; ++c)
                colour.components[static_cast<size_t>(c)] = source == ColorType::CMYK
                                                                ? key[static_cast<size_t>(c)] / 2.55
                                                                : key[static_cast<size_t>(c)];
            const Colour converted = convertColour(colour, target);
            std::array<uint8_t, 4> value{};
            for (int c = 0; c < outChannels; ++c) {
                const double v = target == ColorType::CMYK
                                     ? converted.components[static_cast<size_t>(c)] * 2.55
                                     : converted.components[static_cast<size_t>(c)];
                // Rounding comes before clamping, and clamping before the narrowing cast, so a
                // value slightly outside the range lands on 0 or 255 instead of wrapping round.
                value[static_cast<size_t>(c)] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            }
            if (to.format.mode == ImageMode::BlackAndWhite) value[0] = value[0] >= 128 ? 255 : 0;
            found = cache.emplace(key, value).first;
        }
        for (int c = 0; c < outChannels; ++c)
            to.samples[i * static_cast<size_t>(outChannels) + static_cast<size_t>(c)] =
                found->second[static_cast<size_t>(c)];
    }
    return to;
}

}  // namespace drawing::api

namespace {

// A bitmap redrawn in its own mode keeps its samples: they are taken from the picture itself, pixel by
// pixel, rather than painted in ink and turned back, which would pass a grey or RGB picture through the
// press profile and return other values. Only a plain picture qualifies: uncropped, without transparency,
// in greys or RGB.
std::optional<Pixels> ownSamples(const Shape& value, const Box& area, const HostBitmapOptions& options) {
    // A bitmap with inks of its own is coloured by them, so its samples alone do not give its
    // look.
    if (value.type != ShapeType::Bitmap || !value.bitmap || !value.bitmap->image ||
        !value.bitmap->inks.empty())
        return std::nullopt;
    if (value.contents || value.transparency->type != TransparencyType::None) return std::nullopt;
    // A crop path whose bounds are the unit square, to within rounding, takes nothing off the
    // picture's extent.
    if (value.path) {
        const std::optional<Box> edge = value.path->bounds();
        const auto off = [](double a, double b) { return std::abs(a - b) > 1e-9; };
        if (!edge || off(edge->x, 0) || off(edge->y, 0) || off(edge->width, 1) || off(edge->height, 1))
            return std::nullopt;
    }
    const ImageFormat own = value.bitmap->image->format();
    if (own.mode != options.mode || (own.mode != ImageMode::RGB && own.mode != ImageMode::Gray))
        return std::nullopt;
    // Repeated from renderPixels because a picture taken over here never passes through it.
    if (!(options.resolution >= 1 && options.resolution <= 10000)) throw HostError("分辨率超出范围");
    // The caller has already set the transform to map the unit square to layer space, so the
    // inverse takes a point of the painted area back into the picture.
    const Matrix inverse = value.transform.inverse();
    const std::shared_ptr<const Pixels> source = value.bitmap->image->pixels();
    // At least one pixel a side, so that a very thin picture still gives a valid bitmap.
    const int width =
        std::max(1, static_cast<int>(std::lround(area.width / kMmPerInch * options.resolution)));
    const int height =
        std::max(1, static_cast<int>(std::lround(area.height / kMmPerInch * options.resolution)));
    const int channels = own.channels();
    const bool alpha = options.transparentBackground || !source->alpha.empty();
    Pixels pixels{.format = {width, height, own.mode, options.transparentBackground}};
    // Samples start white and coverage starts at zero, which is what a pixel outside a turned or
    // skewed picture keeps.
    pixels.samples.assign(static_cast<size_t>(width) * height * channels, 255);
    std::vector<uint8_t> cover(static_cast<size_t>(width) * height, 0);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // Sampled at pixel centres, with row 0 at the top of the area. In an area 10 mm wide
            // and 100 pixels across, column 0 is taken 0.05 mm from the left edge.
            const Point at{area.x + (column + 0.5) * area.width / width,
                           area.y + area.height - (row + 0.5) * area.height / height};
            const Point unit = inverse.map(at);
            // The open and closed ends are swapped in y because rows are counted from the top: y =
            // 1 is the first row, and y = 0 would fall one row past the last.
            if (unit.x < 0 || unit.x >= 1 || unit.y <= 0 || unit.y > 1) continue;
            // Nearest sample, without blending, so values come through exactly. The minimum guards
            // against a product that rounds up to the full width.
            const int sx = std::min(own.width - 1, static_cast<int>(unit.x * own.width));
            const int sy = std::min(own.height - 1, static_cast<int>((1 - unit.y) * own.height));
            const size_t from = static_cast<size_t>(sy) * own.width + sx;
            const size_t to = static_cast<size_t>(row) * width + column;
            for (int c = 0; c < channels; ++c)
                pixels.samples[to * channels + c] = source->samples[from * channels + c];
            cover[to] = source->alpha.empty() ? 255 : source->alpha[from];
        }
    }
    if (options.transparentBackground) {
        pixels.alpha = std::move(cover);
    } else if (alpha) {
        // On paper: what the picture leaves uncovered is white.
        for (size_t i = 0; i < cover.size(); ++i)
            for (int c = 0; c < channels; ++c) {
                uint8_t& sample = pixels.samples[i * channels + c];
                // Blends towards white by coverage: sample 100 at coverage 51 becomes 255 - 155 *
                // 51 / 255 = 224. Full coverage leaves the sample alone and zero coverage gives
                // 255.
                sample = static_cast<uint8_t>(std::lround(255 - (255 - sample) * cover[i] / 255.0));
            }
    }
    return pixels;
}

}  // namespace

// Replaces the shape by a bitmap over its painted bounds, at the same place in the stacking order,
// and returns the new shape. The pixels are made before the document is touched, so an error in
// sizing or rendering leaves the drawing as it was.
HostShape HostShape::ConvertToBitmap(const HostBitmapOptions& options) {
    DocumentState& state = stateOf(document_);
    const auto ids = handleTargets(state, id_);
    if (ids.size() != 1) throw HostError("只能对一个对象这样做");
    const NodeId id = ids.front();
    Shape value = state.model.value(id);
    // The working copy is placed in layer space, where the painted bounds and the resolution are
    // measured in millimetres. The shape in the model is not altered by this.
    value.transform = state.model.toLayer(id);
    // A merge mode blends with what lies below, which is not in the picture: the picture is painted as the
    // shape composes on its own, and blends as the shape did.
    const ovelin::MergeMode mergeMode = value.transparency->mergeMode;
    const bool blends = mergeMode != ovelin::MergeMode::Normal && mergeMode != ovelin::MergeMode::RemoveInks;
    if (blends) value.transparency.edit().mergeMode = ovelin::MergeMode::Normal;
    const auto area = paintedBoundsOf(value);
    if (!area || area->width <= 0 || area->height <= 0) throw HostError("对象没有尺寸，不能转换为位图");
    drawing::Scene scene{.area = *area, .shapes = {value}};
    // Tried first, since rendering would change the samples; an empty result means the shape has
    // to be painted.
    std::optional<Pixels> kept = ownSamples(value, *area, options);
    Pixels pixels =
        kept ? std::move(*kept)
             : renderPixels(scene, options.mode, options.resolution, options.transparentBackground);
    // Samples taken over as they are stay measured by the picture's profile; rendered ones are the press's
    // or the screen's.
    drawing::Shared<drawing::ColourProfile> profile;
    if (kept) profile = value.bitmap->image->profile();
    // Kept packed: a repair may paint every page of a book, and each page's pixels are tens of megabytes.
    auto image = std::make_shared<const drawing::PackedImage>(pixels, std::move(profile));
    // Frees the unpacked samples now, as the packed image has replaced them.
    pixels = {};
    // Maps the unit square onto the painted area: an area 40 by 20 mm at (10, 5) sends (0, 0) to
    // (10, 5) and (1, 1) to (50, 25).
    Shape bitmap = drawing::makeBitmap(drawing::Bitmap{.image = std::move(image)},
                                       Matrix{area->width, 0, 0, area->height, area->x, area->y});
    bitmap.name = value.name;
    if (blends)
        bitmap.transparency =
            drawing::Transparency{.type = TransparencyType::Uniform, .mergeMode = mergeMode};
    Change change(state);
    const NodeId parent = state.model.parent(id);
    // The matrix so far leads to layer space, but a shape's transform is relative to its parent.
    // Without this step a bitmap inside a transformed group would be moved twice.
    bitmap.transform = bitmap.transform.then(state.model.parentToLayer(id).inverse());
    // Inserted next to the old shape while that still has an index; deleting the old one first
    // would lose the position.
    const NodeId made = state.model.insertShape(parent, state.model.indexOf(id) + 1, bitmap);
    deleteShape(state, id);
    return Access::shape(document_, made);
}

// --- Bitmaps ---------------------------------------------------------------------------------------------

namespace {

// Common entry check for the bitmap methods: it throws when the shape is not a bitmap or has no
// image, so callers may use the image without testing it.
const drawing::Bitmap& bitmapOf(const DocumentRef& document, NodeId id) {
    DocumentState& state = stateOf(document);
    checkShape(state, id);
    const Shape& shape = state.model.shape(id);
    if (!shape.bitmap || !shape.bitmap->image) throw HostError("这个对象不是位图");
    return *shape.bitmap;
}

/// The bitmap's picture replaced by `pixels`, which keep the old picture's profile where they are still
/// measured by it.
void replacePixels(const DocumentRef& document, NodeId id, Pixels pixels, bool keepsProfile,
                   const Matrix& unitToOld = {}) {
    DocumentState& state = stateOf(document);
    Change change(state);
    Shape changed = state.model.shape(id);
    drawing::Bitmap bitmap = *changed.bitmap;
    drawing::Shared<drawing::ColourProfile> profile;
    // Left empty when the samples have changed colour model, as the old profile no longer
    // describes them.
    if (keepsProfile) profile = bitmap.image->profile();
    bitmap.image = std::make_shared<drawing::PixelImage>(std::move(pixels), std::move(profile));
    changed.bitmap = drawing::share(std::move(bitmap));
    // `unitToOld` says which part of the old unit square the new picture covers. It is applied
    // before the shape's own transform, so the remaining pixels stay where they were on the page.
    changed.transform = unitToOld.then(changed.transform);
    // Compares with the shape still in the model, so it has to come before setShape.
    drawing::keepKnockout(state.model.shape(id), changed);
    state.model.setShape(id, std::move(changed));
}

// Pixels per inch along one side of the picture, measured after all transforms: 600 pixels over
// 50.8 mm give 300. Taking the length of the mapped side keeps this right for turned pictures, and
// a side of no length gives 0.
double dpi(const DocumentRef& document, NodeId id, Point axis, int pixels) {
    const double mm = std::hypot(document->model.toLayer(id).mapVector(axis).x,
                                 document->model.toLayer(id).mapVector(axis).y);
    return mm > 0 ? std::round(pixels / (mm / kMmPerInch)) : 0;
}

}  // namespace

ImageMode HostBitmap::Mode() const { return bitmapOf(document_, shape_).image->format().mode; }
int HostBitmap::SizeWidth() const { return bitmapOf(document_, shape_).image->format().width; }
int HostBitmap::SizeHeight() const { return bitmapOf(document_, shape_).image->format().height; }

int HostBitmap::ResolutionX() const { return static_cast<int>(dpi(document_, shape_, {1, 0}, SizeWidth())); }

int HostBitmap::ResolutionY() const { return static_cast<int>(dpi(document_, shape_, {0, 1}, SizeHeight())); }

bool HostBitmap::Transparent() const { return bitmapOf(document_, shape_).image->letsThrough(); }

bool HostBitmap::Cropped() const {
    // Called for its checks alone; it throws if the shape is not a bitmap.
    bitmapOf(document_, shape_);
    const Shape& shape = document_->model.shape(shape_);
    if (!shape.path) return false;
    const auto box = shape.path->bounds();
    // The path counts as no crop when it is a single subpath of at most four segments and its
    // bounds are the unit square within rounding.
    const bool square = shape.path->subPaths.size() == 1 && shape.path->subPaths.front().segments.size() <= 4;
    return !(box && square && std::abs(box->x) < 1e-9 && std::abs(box->y) < 1e-9 &&
             std::abs(box->width - 1) < 1e-9 && std::abs(box->height - 1) < 1e-9);
}

// Drops the pixels outside the crop path's bounding box and makes that box the new unit square.
// Nothing happens when the bitmap is not cropped.
void HostBitmap::Crop() {
    const drawing::Bitmap& bitmap = bitmapOf(document_, shape_);
    const Shape& shape = document_->model.shape(shape_);
    if (!Cropped()) return;
    const auto box = shape.path->bounds();
    const auto pixels = bitmap.image->pixels();
    const ImageFormat& format = pixels->format;
    // Rounded outwards so that partly covered pixels are kept: at 100 pixels wide, a box from
    // 0.255 to 0.495 keeps columns 25 up to, but not including, 50. The clamps hold a box reaching
    // past the picture to its real pixels.
    const int left = std::clamp(static_cast<int>(std::floor(box->x * format.width)), 0, format.width);
    const int right =
        std::clamp(static_cast<int>(std::ceil(box->right() * format.width)), left, format.width);
    // These two count upwards from the lower edge, unlike sample rows.
    const int bottom = std::clamp(static_cast<int>(std::floor(box->y * format.height)), 0, format.height);
    const int top =
        std::clamp(static_cast<int>(std::ceil(box->top() * format.height)), bottom, format.height);
    if (right <= left || top <= bottom) throw HostError("裁剪后的位图是空的");
    Pixels cut{.format = format};
    cut.format.width = right - left;
    cut.format.height = top - bottom;
    const int channels = format.channels();
    // Flips to rows from the top: with height 100, bottom 20 and top 90, rows 10 to 79 are copied.
    for (int row = format.height - top; row < format.height - bottom; ++row) {
        const auto start =
            pixels->samples.begin() + (static_cast<std::ptrdiff_t>(row) * format.width + left) * channels;
        cut.samples.insert(cut.samples.end(), start,
                           start + static_cast<std::ptrdiff_t>(cut.format.width) * channels);
        if (!pixels->alpha.empty()) {
            const auto alpha = pixels->alpha.begin() + static_cast<std::ptrdiff_t>(row) * format.width + left;
            cut.alpha.insert(cut.alpha.end(), alpha, alpha + cut.format.width);
        }
    }
    // Built from the whole-pixel cut, not from the crop box, so the outward rounding does not
    // shift the picture. Cutting 50 columns from column 40 of 200 gives x * 0.25 + 0.2.
    const Matrix unitToOld{double(cut.format.width) / format.width,
                           0,
                           0,
                           double(cut.format.height) / format.height,
                           double(left) / format.width,
                           double(bottom) / format.height};
    DocumentState& state = stateOf(document_);
    Change change(state);
    replacePixels(document_, shape_, std::move(cut), true, unitToOld);
    // Read again because replacePixels has just changed the shape. The old path was measured in
    // the old unit square and would crop the smaller picture a second time, so it becomes the full
    // square.
    Shape square = state.model.shape(shape_);
    square.path = drawing::share(drawing::Path::rectangle({0, 0, 1, 1}));
    state.model.setShape(shape_, std::move(square));
}

void HostBitmap::ConvertTo(ImageMode mode) {
    const drawing::Bitmap& bitmap = bitmapOf(document_, shape_);
    if (bitmap.image->format().mode == mode) return;
    // The samples move to another mode, so the old profile serves to read them here and is then
    // dropped.
    replacePixels(document_, shape_, convertPixels(*bitmap.image->pixels(), mode, bitmap.image->profile()),
                  false);
}

HostBitmapPalette HostBitmap::Palette() const {
    bitmapOf(document_, shape_);
    return Access::ofShape<HostBitmapPalette>(document_, shape_);
}

namespace {

// "Level1=100|0|0|0": the share of each input channel in output channel 1, in per cent.
std::map<int, std::array<double, 4>> mixerLevels(const std::string& parameters) {
    std::map<int, std::array<double, 4>> levels;
    size_t at = 0;
    while ((at = parameters.find("Level", at)) != std::string::npos) {
        at += 5;
        const size_t equals = parameters.find('=', at);
        if (equals == std::string::npos) break;
        int channel = 0;
        // If no number follows "Level", the channel stays 0 and the range check below discards the
        // entry.
        std::from_chars(parameters.data() + at, parameters.data() + equals, channel);
        std::array<double, 4> shares{};
        size_t from = equals + 1;
        for (size_t k = 0; k < 4; ++k) {
            const size_t end = parameters.find_first_of("|,", from);
            const std::string number =
                parameters.substr(from, end == std::string::npos ? std::string::npos : end - from);
            shares[k] = std::atof(number.c_str());
            if (end == std::string::npos || parameters[end] == ',') break;
            from = end + 1;
        }
        if (channel >= 1 && channel <= 4) levels[channel] = shares;
        // The search resumes at this level's equals sign, so it always moves forward.
        at = equals;
    }
    return levels;
}

}  // namespace

void HostBitmap::ApplyEffect(const std::string& name, const std::string& parameters) {
    const drawing::Bitmap& bitmap = bitmapOf(document_, shape_);
    if (name != "Channel Mixer") throw HostError("不支持的位图效果：" + name);
    const auto levels = mixerLevels(parameters);
    if (levels.empty()) throw HostError("通道混合器的参数无效");
    const auto source = bitmap.image->pixels();
    // Starts as a copy, so a channel without a level keeps its values, and so does the alpha.
    Pixels mixed = *source;
    const int channels = source->format.channels();
    const size_t count =
        static_cast<size_t>(source->format.width) * static_cast<size_t>(source->format.height);
    for (size_t i = 0; i < count; ++i) {
        // Inputs come from the untouched source. Reading from `mixed` would feed an already mixed
        // channel into the next one.
        const uint8_t* in = source->samples.data() + i * static_cast<size_t>(channels);
        for (const auto& [channel, shares] : levels) {
            // Levels for channels the picture lacks are ignored, such as Level4 on an RGB picture.
            if (channel > channels) continue;
            double value = 0;
            // Shares of 50 and 50 on inputs 200 and 100 give 150. Shares may add up to more than
            // 100 or be negative, which is why the sum is clamped before it is stored.
            for (int k = 0; k < channels; ++k) value += shares[static_cast<size_t>(k)] / 100 * in[k];
            mixed.samples[i * static_cast<size_t>(channels) + static_cast<size_t>(channel - 1)] =
                static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    // Mixing leaves the colour mode alone, so the profile stays with the picture.
    replacePixels(document_, shape_, std::move(mixed), true);
}

int HostBitmapPalette::Count() const { return static_cast<int>(bitmapOf(document_, shape_).inks.size()); }

// Checks the index and returns a handle that holds the position, not the colour; the colour is
// looked up when asked for.
HostBitmapPaletteEntry HostBitmapPalette::Item(int index) const {
    if (index < 1 || index > Count()) throw HostError("序号超出范围");
    return Access::indexed(Access::ofShape<HostBitmapPaletteEntry>(document_, shape_), index);
}

HostColor HostBitmapPaletteEntry::Color() const {
    const drawing::Bitmap& bitmap = bitmapOf(document_, shape_);
    // Checked again because the bitmap's inks may have changed since the entry was handed out.
    if (index_ < 1 || index_ > static_cast<int>(bitmap.inks.size())) throw HostError("序号超出范围");
    return Access::colour(ColourSlot::free(bitmap.inks[static_cast<size_t>(index_ - 1)]));
}

}  // namespace ovelin
