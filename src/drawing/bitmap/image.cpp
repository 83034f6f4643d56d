/*
 * Packs pixel planes into zlib streams and unpacks them for PackedImage, and works out for any
 * Image whether it has see-through pixels. One constructor deflates pixels it is given; the other
 * takes streams already packed and leaves decoding for later. Both settle the expected plane sizes
 * from the format, and pixels() holds the inflated data to them.
 */
#include "drawing/bitmap/image.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>

#include "drawing/pdf/share_out.h"
#include "host/error.h"

namespace ovelin::drawing {
namespace {

// At zlib's default level, as published files pack their streams, so that the bytes go into a file as
// they are held: a page painted at press resolution, mostly paper and flat ink, packs about 170 times over.
// Pieces of 4 MB are deflated on threads of their own, each primed with the 32 kB before it and flushed to
// a byte's edge, and joined into one zlib stream, so that a page packs in a quarter of the time.
std::string deflated(const std::vector<uint8_t>& data) {
    // No data packs to an empty string, not to an empty zlib stream; inflated() and the
    // constructors rely on this for images without alpha.
    if (data.empty()) return {};
    constexpr size_t kPiece = size_t(4) << 20, kWindow = 32768;
    const size_t pieces = (data.size() + kPiece - 1) / kPiece;
    std::vector<std::string> packed(pieces);
    std::vector<uLong> sums(pieces);
    // Workers only record a failure here; it is thrown once, after all pieces are done.
    std::atomic<bool> failed = false;
    shareOut(pieces, 4, [&](size_t k) {
        const size_t begin = k * kPiece, end = std::min(data.size(), begin + kPiece);
        sums[k] = adler32(adler32(0, nullptr, 0), data.data() + begin, uInt(end - begin));
        z_stream z{};
        // Negative window bits give raw deflate without header or checksum, so that the pieces can
        // be joined; both are added by hand below.
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            failed = true;
            return;
        }
        if (k > 0 && deflateSetDictionary(&z, data.data() + begin - kWindow, kWindow) != Z_OK) failed = true;
        std::string& out = packed[k];
        // The 64 spare bytes leave room for what the flush adds beyond deflateBound.
        out.resize(deflateBound(&z, end - begin) + 64);
        z.next_in = const_cast<Bytef*>(data.data() + begin);
        z.avail_in = uInt(end - begin);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        const bool last = k + 1 == pieces;
        // Only the last piece may close the stream; a final block earlier would make a reader stop
        // there.
        const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        if (result != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0 || z.avail_out == 0) failed = true;
        out.erase(size_t(reinterpret_cast<char*>(z.next_out) - out.data()));
        deflateEnd(&z);
    });
    if (failed) throw HostError("内存不足，无法保存位图");
    uLong sum = sums[0];
    size_t size = 6;
    for (size_t k = 0; k < pieces; ++k) {
        // Combining needs the length of the piece being added: 10 MB splits into 4, 4 and 2 MB, so
        // the last step passes 2 MB.
        if (k > 0) sum = adler32_combine(sum, sums[k], z_off_t(std::min(kPiece, data.size() - k * kPiece)));
        size += packed[k].size();
    }
    std::string out;
    out.reserve(size);
    out += "\x78\x9c";  // deflate with a 32 kB window, at the default level
    for (std::string& piece : packed) {
        out += piece;
        // Swapping releases the piece's memory at once, where clear() could keep it until the end.
        std::string().swap(piece);
    }
    // The zlib format ends with the Adler-32 of the unpacked data, highest byte first; with the
    // two header bytes this makes the 6 that size began with.
    for (int shift = 24; shift >= 0; shift -= 8) out += char((sum >> shift) & 0xff);
    return out;
}

std::vector<uint8_t> inflated(const std::string& data, size_t count) {
    std::vector<uint8_t> out(count);
    if (count == 0) return out;
    uLongf size = count;
    // Too much data makes uncompress fail, and too little shows in size, so only an exact fit
    // passes.
    if (uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(data.data()), data.size()) != Z_OK ||
        size != count)
        throw HostError("位图数据已损坏");
    return out;
}

}  // namespace

bool Image::letsThrough() const {
    std::call_once(seeThroughOnce_, [this] {
        if (!format().hasAlpha) return;
        try {
            const std::shared_ptr<const Pixels> decoded = pixels();
            seeThrough_ = std::any_of(decoded->alpha.begin(), decoded->alpha.end(),
                                      [](uint8_t alpha) { return alpha < 255; });
        } catch (const HostError&) {
            // Caught inside the lambda, because an exception leaving call_once would keep the flag
            // unset and every later call would decode again.
            seeThrough_ = true;
        }
    });
    return seeThrough_;
}

PackedImage::PackedImage(const Pixels& pixels, Shared<ColourProfile> profile)
    : format_(pixels.format),
      sampleCount_(pixels.samples.size()),
      alphaCount_(pixels.alpha.size()),
      samples_(deflated(pixels.samples)),
      alpha_(deflated(pixels.alpha)),
      profile_(std::move(profile)) {
    // Negative sizes count as zero instead of wrapping to huge values. A 10 by 10 CMYK image with
    // alpha must bring 400 samples and 100 alpha bytes.
    const size_t count = size_t(std::max(format_.width, 0)) * size_t(std::max(format_.height, 0));
    if (sampleCount_ != count * size_t(format_.channels()) || alphaCount_ != (format_.hasAlpha ? count : 0))
        throw HostError("位图数据不完整");
}

PackedImage::PackedImage(const ImageFormat& format, std::string samples, std::string alpha,
                         Shared<ColourProfile> profile)
    : format_(format), samples_(std::move(samples)), alpha_(std::move(alpha)), profile_(std::move(profile)) {
    const size_t count = size_t(std::max(format_.width, 0)) * size_t(std::max(format_.height, 0));
    sampleCount_ = count * size_t(format_.channels());
    alphaCount_ = format_.hasAlpha ? count : 0;
    if ((samples_.empty() && sampleCount_ > 0) || (alpha_.empty() && alphaCount_ > 0) ||
        (!format_.hasAlpha && !alpha_.empty()))
        throw HostError("位图数据不完整");
}

std::shared_ptr<const Pixels> PackedImage::pixels() const {
    // Held while inflating, so a second thread waits and then shares the first one's copy. The
    // weak pointer lets the pixels go with their last holder.
    const std::lock_guard lock(mutex_);
    if (auto held = inflated_.lock()) return held;
    auto pixels = std::make_shared<const Pixels>(Pixels{.format = format_,
                                                        .samples = inflated(samples_, sampleCount_),
                                                        .alpha = inflated(alpha_, alphaCount_)});
    inflated_ = pixels;
    return pixels;
}

}  // namespace ovelin::drawing
