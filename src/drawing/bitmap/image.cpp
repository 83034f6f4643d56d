#include "drawing/bitmap/image.h"

#include <zlib.h>

#include <algorithm>

#include "host/error.h"

namespace ovelin::drawing {
namespace {

// At zlib's default level, as published files pack their streams, so that the bytes go into a file as
// they are held: a page painted at press resolution, mostly paper and flat ink, packs about 170 times over.
std::string deflated(const std::vector<uint8_t>& data) {
    if (data.empty()) return {};
    std::string out(compressBound(data.size()), '\0');
    uLongf size = out.size();
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, data.data(), data.size(),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw HostError("内存不足，无法保存位图");
    out.resize(size);
    out.shrink_to_fit();
    return out;
}

std::vector<uint8_t> inflated(const std::string& data, size_t count) {
    std::vector<uint8_t> out(count);
    if (count == 0) return out;
    uLongf size = count;
    if (uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(data.data()), data.size()) != Z_OK ||
        size != count)
        throw HostError("位图数据已损坏");
    return out;
}

}  // namespace

PackedImage::PackedImage(const Pixels& pixels, Shared<ColourProfile> profile)
    : format_(pixels.format),
      sampleCount_(pixels.samples.size()),
      alphaCount_(pixels.alpha.size()),
      samples_(deflated(pixels.samples)),
      alpha_(deflated(pixels.alpha)),
      profile_(std::move(profile)) {
    const size_t count = size_t(std::max(format_.width, 0)) * size_t(std::max(format_.height, 0));
    if (sampleCount_ != count * size_t(format_.channels()) || alphaCount_ != (format_.hasAlpha ? count : 0))
        throw HostError("位图数据不完整");
}

std::shared_ptr<const Pixels> PackedImage::pixels() const {
    const std::lock_guard lock(mutex_);
    if (auto held = inflated_.lock()) return held;
    auto pixels = std::make_shared<const Pixels>(Pixels{.format = format_,
                                                        .samples = inflated(samples_, sampleCount_),
                                                        .alpha = inflated(alpha_, alphaCount_)});
    inflated_ = pixels;
    return pixels;
}

}  // namespace ovelin::drawing
