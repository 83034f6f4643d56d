/*
 * Decodes Photoshop files, either to one flat picture or to separate layers, and turns visible
 * layers into bitmap shapes measured in millimetres. readPsd walks the data once with a
 * forward-moving Bytes cursor, so header, colour table, resources, layers and merged picture must
 * be consumed in that order, each to its end. Layers and merged picture share one path:
 * PlaneReader unpacks a plane and reduces it to 8 bits, then interleave weaves the planes into
 * pixels, with the number of colour planes set by coloursOf. Data that fails a check throws
 * HostError through Bytes::fail, so no half-read picture is returned.
 */
#include <zlib.h>

#include <cstring>

#include "drawing/formats/bitmap_file.h"
#include "drawing/formats/limits.h"

#include "host/error.h"
#include "platform/files.h"
#include "platform/utf8.h"

// Photoshop files: big-endian sections one after another (header, colour table, resources, layers, merged
// picture), every length checked against what is left.

namespace ovelin::drawing {
namespace {

// Both caps are tested before the loops that they bound: this one on the layer count, kMaxChannels
// on the header's channel count and on each layer's own.
constexpr int kMaxLayers = 4096;
constexpr int kMaxChannels = 56;

// A forward-moving cursor over bytes that it does not own. The reads all go through take, so that
// one bounds check covers them. Both the bytes and the name must outlive the cursor and the
// cursors made from it by part and section, because it holds a view of the one and a reference to
// the other.
class Bytes {
public:
    Bytes(std::string_view data, const std::string& name) : data_(data), name_(name) {}

    // Never returns, which is why callers such as coloursOf can end a branch with it and give no
    // value.
    [[noreturn]] void fail(const std::string& why) const {
        throw HostError("无法读取图像“" + name_ + "”：" + why);
    }

    size_t left() const { return data_.size() - at_; }
    size_t at() const { return at_; }
    // Compares with what is left instead of adding count to the position, so a huge count cannot
    // wrap around and pass. The result points into the original data and is not a copy.
    std::string_view take(size_t count) {
        if (count > left()) fail("PSD 文件不完整");
        const std::string_view part = data_.substr(at_, count);
        at_ += count;
        return part;
    }
    // Goes through take, so skipping past the end fails just as reading past it does.
    void skip(size_t count) { take(count); }
    uint32_t u8() { return uint8_t(take(1)[0]); }
    uint32_t u16() {
        const std::string_view b = take(2);
        return uint32_t(uint8_t(b[0])) << 8 | uint8_t(b[1]);
    }
    uint32_t u32() { return u16() << 16 | u16(); }
    int32_t i32() { return int32_t(u32()); }
    /// The next `count` bytes, to be read apart.
    Bytes part(size_t count) { return Bytes(take(count), name_); }
    /// A section that starts with its length; the cursor moves past it.
    Bytes section() { return part(u32()); }

private:
    std::string_view data_;
    const std::string& name_;
    size_t at_ = 0;
};

// Filled by readPsd straight from the file. The values mean nothing until the checks there have
// passed, and readLayers and PlaneReader rely on those checks, for instance on depth being 1, 8 or
// 16.
struct Header {
    int channels = 0;
    int width = 0;
    int height = 0;
    int depth = 8;
    int mode = 3;
};

/// PackBits rows, or raw ones, into `rowBytes` a row.
void unpackRows(Bytes& in, int compression, size_t rows, size_t rowBytes, const std::vector<uint32_t>& counts,
                size_t firstCount, uint8_t* out) {
    // Raw planes have no row table: counts may be empty here and firstCount is not looked at.
    if (compression == 0) {
        const std::string_view raw = in.take(rows * rowBytes);
        std::memcpy(out, raw.data(), raw.size());
        return;
    }
    for (size_t row = 0; row < rows; ++row) {
        // Each row gets a cursor of its own, cut to its counted length. Whatever the row leaves
        // unread is passed over, and the next row still starts in the right place.
        Bytes packed = in.part(counts[firstCount + row]);
        uint8_t* const line = out + row * rowBytes;
        size_t filled = 0;
        while (packed.left() > 0 && filled < rowBytes) {
            // The byte is signed: 0 to 127 means that header + 1 literal bytes follow, -1 to -127
            // that the next byte repeats 1 - header times, and -128 does nothing. So 0xFE is -2
            // and repeats a byte 3 times.
            const int header = int8_t(packed.u8());
            if (header >= 0) {
                // Two limits apply: count is what the row still has room for, while the literal is
                // cut to what the packed row still holds. Copying the smaller of them overruns
                // neither buffer.
                const size_t count = std::min<size_t>(size_t(header) + 1, rowBytes - filled);
                const std::string_view literal =
                    packed.take(std::min<size_t>(size_t(header) + 1, packed.left()));
                std::memcpy(line + filled, literal.data(), std::min(count, literal.size()));
                filled += std::min(count, literal.size());
            } else if (header != -128) {
                // A repeat code with no byte after it ends the row; the check below then rejects
                // the row, as it is not full.
                if (packed.left() == 0) break;
                const uint8_t value = uint8_t(packed.u8());
                const size_t count = std::min<size_t>(size_t(1 - header), rowBytes - filled);
                std::memset(line + filled, value, count);
                filled += count;
            }
        }
        // A short row is an error and is not padded. Extra packed bytes after a full row are
        // tolerated.
        if (filled < rowBytes) in.fail("PSD 压缩数据有误");
    }
}

// One-bit rows are padded to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes. At 16 bits the
// same 10 pixels take 20 bytes.
size_t rowBytesOf(int width, int depth) {
    return depth == 1 ? (size_t(width) + 7) / 8 : size_t(width) * size_t(depth / 8);
}

/// Undoes the prediction of ZIP data: each sample of a row (of 8 or 16 bits) was stored as its difference
/// from the one before.
void unpredict(uint8_t* rows, size_t count, size_t rowBytes, int depth) {
    // Every row starts afresh: its first sample is stored as it is, so nothing carries over from
    // the row above.
    for (size_t row = 0; row < count; ++row) {
        uint8_t* line = rows + row * rowBytes;
        if (depth == 8) {
            // The sum wraps at 256, as the stored differences do: 10, 5, 255 becomes 10, 15, 14.
            // Going left to right matters, since each step needs the restored neighbour.
            for (size_t x = 1; x < rowBytes; ++x) line[x] = uint8_t(line[x] + line[x - 1]);
        } else if (depth == 16) {
            // Samples are big-endian pairs and are added whole, so that a carry reaches the high
            // byte: 00 FF followed by the difference 00 02 gives 01 01. The sum wraps at 65536.
            for (size_t x = 2; x + 1 < rowBytes; x += 2) {
                const uint32_t sum =
                    (uint32_t(line[x]) << 8 | line[x + 1]) + (uint32_t(line[x - 2]) << 8 | line[x - 1]);
                line[x] = uint8_t(sum >> 8);
                line[x + 1] = uint8_t(sum);
            }
        }
    }
}

/// One zlib stream of planes, inflated a plane at a time: never more than a plane asks for, so that a small
/// stream cannot make us hold more than the header has promised (and the limits have allowed).
class Inflater {
public:
    // Keeps a pointer into packed and a reference to in, which is used for reporting errors, so
    // both must outlive the inflater.
    Inflater(std::string_view packed, const Bytes& in) : in_(in) {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        stream_.avail_in = uInt(std::min<size_t>(packed.size(), UINT32_MAX));
        if (inflateInit(&stream_) != Z_OK) in.fail("内存不足");
    }
    ~Inflater() { inflateEnd(&stream_); }
    // Not copyable: a z_stream owns zlib's internal state, and two owners would each release it.
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Writes exactly count bytes or throws. The stream keeps its place between calls, so
    // successive calls give successive pieces of the data.
    void fill(uint8_t* out, size_t count) {
        stream_.next_out = out;
        stream_.avail_out = uInt(count);
        while (stream_.avail_out > 0) {
            const int status = inflate(&stream_, Z_SYNC_FLUSH);
            // The stream may end exactly when the output is full. An end with room left means that
            // it held less than the header calls for.
            if (status == Z_STREAM_END && stream_.avail_out > 0) in_.fail("PSD 文件不完整");
            if (status != Z_OK && status != Z_STREAM_END) in_.fail("PSD 压缩数据有误");
            // zlib made progress but has used up its input, and no more will come: the data is cut
            // short.
            if (status == Z_OK && stream_.avail_in == 0 && stream_.avail_out > 0) in_.fail("PSD 文件不完整");
        }
    }

private:
    z_stream stream_{};
    const Bytes& in_;
};

/// Channels of data compressed as a whole (one compression code, then for PackBits the row counts of all
/// the channels, then their rows; for ZIP one stream of them all), one after another as planes of 8-bit
/// samples.
class PlaneReader {
public:
    // Reads what precedes the first plane: the compression code and, for PackBits, the row counts.
    // The cursor is held by reference and moves on with every plane, so it must outlive the
    // reader.
    PlaneReader(Bytes& in, int channels, int width, int height, int depth)
        : in_(in), width_(width), height_(height), depth_(depth) {
        compression_ = int(in.u16());
        // The codes are 0 for raw, 1 for PackBits, 2 for ZIP and 3 for ZIP with prediction.
        if (compression_ > 3) in.fail("不支持这种 PSD 压缩");
        // Covers every channel in the data, even those that are never asked for, because the first
        // packed row begins after the whole table. The table grows as bytes are read, so a short
        // file fails before it gets large.
        if (compression_ == 1)
            for (size_t n = size_t(channels) * size_t(height); n > 0; --n) counts_.push_back(in.u16());
        if (compression_ >= 2) {
            // Prediction works on whole 8-bit or 16-bit samples, and unpredict has no case for
            // single bits.
            if (depth == 1 && compression_ == 3) in.fail("不支持这种 PSD 压缩");
            // Takes the rest of the cursor, as a ZIP stream carries no length of its own here.
            inflater_ = std::make_unique<Inflater>(in.take(in.left()), in);
        }
    }

    // Gives the next plane in stored order as width × height samples. Planes cannot be skipped or
    // read again, and the calls must not exceed the channels given to the constructor, since the
    // row counts end there.
    std::vector<uint8_t> next() {
        const size_t rowBytes = rowBytesOf(width_, depth_);
        if (inflater_) {
            // Grown a band of rows at a time as the stream gives them.
            std::vector<uint8_t> packed;
            constexpr size_t kBand = 256;
            for (size_t row = 0; row < size_t(height_); row += kBand) {
                const size_t rows = std::min(kBand, size_t(height_) - row);
                packed.resize((row + rows) * rowBytes);
                inflater_->fill(packed.data() + row * rowBytes, rows * rowBytes);
            }
            // Runs once the whole plane is there, on packed rows; reducing to 8 bits first would
            // lose the low bytes that the sums need.
            if (compression_ == 3) unpredict(packed.data(), size_t(height_), rowBytes, depth_);
            return toEightBits(std::move(packed), rowBytes);
        }
        // What the data can hold at most, checked before the plane is made: a small file cannot ask for much.
        uint64_t stored = in_.left();
        // For PackBits the limit comes from this channel's own row counts. Rows that total 1000
        // bytes can unpack to 64000 at most, so a larger plane is refused before it is allocated.
        if (compression_ == 1) {
            uint64_t counted = 0;
            for (size_t row = 0; row < size_t(height_); ++row)
                counted += counts_[size_t(channel_) * size_t(height_) + row];
            if (counted > stored) in_.fail("PSD 文件不完整");
            stored = counted * 64;  // a run of two bytes unpacks to at most 128
        }
        if (uint64_t(rowBytes) * uint64_t(height_) > stored) in_.fail("PSD 文件不完整");
        std::vector<uint8_t> packed(rowBytes * size_t(height_));
        // Each channel owns height consecutive entries of the table: with 100 rows, channel 2
        // starts at entry 200. The increment readies the reader for the next call.
        unpackRows(in_, compression_, size_t(height_), rowBytes, counts_,
                   size_t(channel_++) * size_t(height_), packed.data());
        return toEightBits(std::move(packed), rowBytes);
    }

private:
    std::vector<uint8_t> toEightBits(std::vector<uint8_t> packed, size_t rowBytes) const {
        // Returned as it is: at 8 bits a row has exactly width bytes, so the packed rows already
        // are the plane.
        if (depth_ == 8) return packed;
        std::vector<uint8_t> plane(size_t(width_) * size_t(height_));
        for (size_t row = 0; row < size_t(height_); ++row)
            for (size_t x = 0; x < size_t(width_); ++x) {
                const uint8_t* line = packed.data() + row * rowBytes;
                // The leftmost pixel is the highest bit, so pixel 9 is mask 0x40 of the second
                // byte. Sixteen bits are rounded to the nearest of 256 levels: 65535 gives 255,
                // 128 gives 0 and 129 gives 1.
                plane[row * size_t(width_) + x] =
                    depth_ == 1 ? ((line[x / 8] & (0x80 >> (x % 8))) ? 0 : 255)  // set bits are black
                                : uint8_t(((uint32_t(line[2 * x]) << 8 | line[2 * x + 1]) + 128) / 257);
            }
        return plane;
    }

    Bytes& in_;
    int width_, height_, depth_;
    int compression_ = 0;
    int channel_ = 0;
    std::vector<uint32_t> counts_;
    std::unique_ptr<Inflater> inflater_;
};

// Says how stored planes become pixels. Here channels counts the colour planes to read from the
// file, which for an indexed picture is 1 although its pixels have 3 samples.
struct Colours {
    ImageMode mode = ImageMode::RGB;
    int channels = 3;
    std::vector<uint8_t> palette;  ///< Of an indexed file, 256 reds, greens, blues.
};

Colours coloursOf(const Header& h, Bytes& in) {
    switch (h.mode) {
    case 0: return {ImageMode::BlackAndWhite, 1};
    case 1:
    case 8: return {ImageMode::Gray, 1};  // a duotone's own inks are not kept: its grey plane
    // Indexed: one plane of palette positions that interleave expands to RGB. readPsd fills in the
    // palette afterwards.
    case 2: return {ImageMode::RGB, 1};
    case 3: return {ImageMode::RGB, 3};
    case 4: return {ImageMode::CMYK, 4};
    default: in.fail("不支持这种 PSD 颜色模式");
    }
}

/// Interleaves colour planes (and an alpha plane) into pixels.
Pixels interleave(const Colours& colours, int width, int height,
                  const std::vector<const std::vector<uint8_t>*>& planes, const std::vector<uint8_t>* alpha) {
    // A filled palette is what marks a picture as indexed; the mode alone says RGB.
    const bool indexed = !colours.palette.empty();
    Pixels pixels{.format = {width, height, colours.mode, alpha != nullptr}};
    const int out = pixels.format.channels();
    const size_t count = size_t(width) * size_t(height);
    pixels.samples.resize(count * size_t(out));
    for (size_t p = 0; p < count; ++p) {
        if (indexed) {
            const uint8_t index = (*planes[0])[p];
            // The palette holds its reds, greens and blues in three separate runs, so index 5
            // takes bytes 5, 261 and 517.
            for (int c = 0; c < 3; ++c)
                pixels.samples[p * 3 + size_t(c)] = colours.palette[size_t(c) * 256 + index];
            continue;
        }
        for (int c = 0; c < out; ++c) {
            // Photoshop stores CMYK inverted, with 0 for full ink. Turning it round makes 255 full
            // ink; the other modes are copied unchanged.
            const uint8_t v = (*planes[size_t(c)])[p];
            pixels.samples[p * size_t(out) + size_t(c)] =
                colours.mode == ImageMode::CMYK ? uint8_t(255 - v) : v;
        }
    }
    if (alpha) pixels.alpha = *alpha;
    return pixels;
}

// Gathers what one pass has found. The merged picture stays empty when layers were wanted and
// found.
struct PsdFile {
    Header header;
    Colours colours;
    Resolution resolution;
    std::vector<BitmapLayer> layers;
    bool mergedHasTransparency = false;
    Pixels merged;
};

// Prefers the Unicode name, and falls back to the short name in the layer record when there is
// none.
std::string layerName(std::string_view pascal, const std::u16string& unicode) {
    if (!unicode.empty()) {
        std::u32string text;
        for (size_t i = 0; i < unicode.size(); ++i) {
            char32_t c = unicode[i];
            // Joins a surrogate pair into one character: D83D DE00 becomes U+1F600. The index
            // moves on inside the expression, so that the second half is not read again.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < unicode.size() && unicode[i + 1] >= 0xDC00 &&
                unicode[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (unicode[++i] - 0xDC00);
            // Drops zero units, such as a terminator counted in the length.
            if (c != 0) text += c;
        }
        return encodeUtf8(text);
    }
    return encodeUtf8(decodeUtf8(pascal));
}

// Works in two passes, because the file stores the records of all layers first and then their
// channel data in the same order. Needs the header and colours in file to be set already.
void readLayers(Bytes layerInfo, PsdFile& file) {
    if (layerInfo.left() == 0) return;
    int count = int16_t(layerInfo.u16());
    // The sign is a flag of its own: a negative count means that the merged picture's first extra
    // channel is its transparency. -3 still means three layers.
    if (count < 0) {
        count = -count;
        file.mergedHasTransparency = true;
    }
    if (count > kMaxLayers) layerInfo.fail("PSD 图层过多");
    // Sixteen-bit channels are held at two bytes a sample while they are unpacked.
    const int bytesPerSample = file.header.depth == 16 ? 2 : 1;
    struct Record {
        int top, left, bottom, right;
        std::vector<std::pair<int, uint32_t>> channels;  // id, length
        bool visible;
        double opacity;
        std::string name;
    };
    std::vector<Record> records;
    uint64_t samples = 0;  // of all the layers, each of which is held decoded
    for (int layer = 0; layer < count; ++layer) {
        Record r;
        r.top = layerInfo.i32();
        r.left = layerInfo.i32();
        r.bottom = layerInfo.i32();
        r.right = layerInfo.i32();
        const int channels = int(layerInfo.u16());
        if (channels > kMaxChannels) layerInfo.fail("PSD 通道过多");
        for (int c = 0; c < channels; ++c) {
            const int id = int16_t(layerInfo.u16());
            // Ids from 0 up are colour planes, -1 is transparency and lower ones are masks. The
            // length covers the channel's data including its compression code.
            r.channels.emplace_back(id, layerInfo.u32());
        }
        if (layerInfo.take(4) != "8BIM") layerInfo.fail("PSD 图层有误");
        layerInfo.skip(4);  // blend mode
        // Scales 0..255 to percent: 255 gives 100 and 51 gives 20.
        r.opacity = layerInfo.u8() * 100.0 / 255;
        layerInfo.skip(1);  // clipping
        // The bit means hidden, hence the negation.
        r.visible = !(layerInfo.u8() & 2);
        layerInfo.skip(1);
        Bytes extra = layerInfo.section();
        extra.section();  // mask
        extra.section();  // blending ranges
        const size_t nameLength = extra.u8();
        const std::string_view pascal = extra.take(nameLength);
        // The name with its length byte is padded to a multiple of 4: 5 letters make 6 bytes and 2
        // of padding, 3 letters need none.
        extra.skip(std::min(extra.left(), (4 - (nameLength + 1) % 4) % 4));
        std::u16string unicode;
        // Twelve bytes are the smallest block: signature, key and length. An unknown signature
        // ends the search, and the layer keeps the name found so far.
        while (extra.left() >= 12) {
            if (const std::string_view sign = extra.take(4); sign != "8BIM" && sign != "8B64") break;
            const std::string_view key = extra.take(4);
            Bytes block = extra.section();
            if (key == "luni" && block.left() >= 4) {
                const uint32_t length = block.u32();
                if (length * 2 > block.left()) block.fail("PSD 图层名有误");
                for (uint32_t i = 0; i < length; ++i) unicode += char16_t(block.u16());
            }
        }
        r.name = layerName(pascal, unicode);
        // Computed in 64 bits, since the difference of two extreme 32-bit edges does not fit an
        // int.
        const int64_t width = int64_t(r.right) - r.left, height = int64_t(r.bottom) - r.top;
        if (width < 0 || height < 0) layerInfo.fail("PSD 图层范围有误");
        if (width > 0 && height > 0 &&
            !fitsPixelLimits(width, height, int(r.channels.size()) * bytesPerSample))
            layerInfo.fail("PSD 图层过大");
        // Totalled and checked here, in the pass over the records, so that a file with too much in
        // it fails before one plane is decoded.
        samples += uint64_t(width) * uint64_t(height) * std::max<uint64_t>(r.channels.size(), 1) *
                   uint64_t(bytesPerSample);
        if (samples > kMaxLayeredSamples) layerInfo.fail("PSD 图层合计过大");
        records.push_back(std::move(r));
    }
    for (const Record& r : records) {
        const int width = r.right - r.left, height = r.bottom - r.top;  // in range, checked above
        std::map<int, std::vector<uint8_t>> planes;
        for (const auto& [id, length] : r.channels) {
            // Cut out before deciding whether the channel is kept: skipped channels must still
            // move the cursor, or the next one would start inside their data.
            Bytes data = layerInfo.part(length);
            if (id < -1 || width == 0 || height == 0) continue;  // masks are not kept
            planes[id] = PlaneReader(data, 1, width, height, file.header.depth).next();
        }
        if (width == 0 || height == 0) continue;  // a group's markers and empty layers hold no picture
        std::vector<const std::vector<uint8_t>*> colour;
        const int needed = file.colours.channels;
        // Looked up by id, as the file may store a layer's channels in another order. Planes
        // beyond the needed ones are left unused.
        for (int c = 0; c < needed; ++c) {
            const auto found = planes.find(c);
            if (found == planes.end()) layerInfo.fail("PSD 图层缺少通道");
            colour.push_back(&found->second);
        }
        // A layer without this channel gets no alpha plane.
        const auto alpha = planes.find(-1);
        BitmapLayer layer{r.name, {double(r.left), double(r.top)}, nullptr, r.visible, r.opacity};
        layer.image = std::make_shared<const PixelImage>(interleave(
            file.colours, width, height, colour, alpha == planes.end() ? nullptr : &alpha->second));
        file.layers.push_back(std::move(layer));
    }
}

// With wantLayers the merged picture is decoded only if no layer was found; without it, layers are
// skipped and only the sign of their count is read. If expected is given, the size and channel
// count must match it.
PsdFile readPsd(std::string_view bytes, const std::string& name, bool wantLayers,
                const ImageFormat* expected = nullptr) {
    Bytes in(bytes, name);
    if (in.take(4) != "8BPS") in.fail("不是 PSD 文件");
    if (in.u16() != 1) in.fail("不支持大型文档格式（PSB）");
    in.skip(6);
    PsdFile file;
    Header& h = file.header;
    h.channels = int(in.u16());
    // Clearing the top bit keeps the value from turning negative as an int; the size limits are
    // checked below.
    h.height = int(in.u32() & 0x7FFFFFFF);
    h.width = int(in.u32() & 0x7FFFFFFF);
    h.depth = int(in.u16());
    h.mode = int(in.u16());
    if (h.channels < 1 || h.channels > kMaxChannels) in.fail("PSD 通道数有误");
    if (h.depth != 1 && h.depth != 8 && h.depth != 16) in.fail("不支持这种 PSD 位深");
    if (!fitsPixelLimits(h.width, h.height, h.channels * (h.depth == 16 ? 2 : 1))) in.fail("图像太大");
    file.colours = coloursOf(h, in);
    // Read in every mode, even when unused, to bring the cursor to the resources.
    Bytes colourData = in.section();
    if (h.mode == 2) {
        if (colourData.left() < 768) in.fail("PSD 调色板有误");
        const std::string_view table = colourData.take(768);
        file.colours.palette.assign(table.begin(), table.end());
    }
    if ((h.depth == 1) != (h.mode == 0)) in.fail("PSD 位深与颜色模式不符");
    if (h.channels < file.colours.channels) in.fail("PSD 通道数有误");
    // An indexed picture counts as 3 channels, as that is what interleave makes of it.
    if (expected && (expected->width != h.width || expected->height != h.height ||
                     expected->channels() != (file.colours.palette.empty() ? file.colours.channels : 3)))
        in.fail("图像数据前后不一");

    Bytes resources = in.section();
    // Twelve bytes are the smallest resource: signature 4, id 2, empty name with padding 2 and
    // length 4.
    while (resources.left() >= 12) {
        if (resources.take(4) != "8BIM") break;
        const uint32_t id = resources.u16();
        const size_t nameLength = resources.u8();
        // The name and its length byte together take an even number of bytes: an empty name is
        // followed by 1 byte of padding, a name of 5 by none.
        resources.skip(std::min(resources.left(), nameLength + (nameLength % 2 == 0 ? 1 : 0)));
        const uint32_t length = resources.u32();
        Bytes block = resources.part(length);
        if (length % 2) resources.skip(std::min<size_t>(1, resources.left()));
        // The resolution, as 16.16 fixed-point numbers: a stored 4718592 is 4718592 / 65536 = 72.
        // A zero in either direction leaves the default in place.
        if (id == 0x03ED && block.left() >= 16) {
            const double x = block.u32() / 65536.0;
            block.skip(4);
            const double y = block.u32() / 65536.0;
            if (x > 0 && y > 0) file.resolution = {x, y};
        }
    }

    // Taken as one section whether or not layers are wanted, which puts the cursor at the merged
    // picture.
    Bytes layersAndMasks = in.section();
    if (wantLayers && layersAndMasks.left() >= 4)
        readLayers(layersAndMasks.section(), file);
    else if (layersAndMasks.left() >= 6) {
        Bytes info = layersAndMasks.section();
        if (info.left() >= 2) file.mergedHasTransparency = int16_t(info.u16()) < 0;
    }

    // The merged picture: colour channels, then alpha when the layers say that it has transparency.
    const int colourChannels = file.colours.channels;
    // Both conditions matter: an extra channel alone may be a saved selection, and the flag alone
    // does not supply a plane.
    const bool alpha = file.mergedHasTransparency && h.channels > colourChannels;
    const int wanted = colourChannels + (alpha ? 1 : 0);
    if (!wantLayers || file.layers.empty()) {
        // Only the planes that we keep are decoded; the others (saved selections, spot channels) follow them.
        PlaneReader reader(in, h.channels, h.width, h.height, h.depth);
        std::vector<std::vector<uint8_t>> planes;
        for (int channel = 0; channel < wanted; ++channel) planes.push_back(reader.next());
        std::vector<const std::vector<uint8_t>*> colour;
        // These pointers stay valid because planes no longer grows.
        for (int c = 0; c < colourChannels; ++c) colour.push_back(&planes[size_t(c)]);
        file.merged = interleave(file.colours, h.width, h.height, colour,
                                 alpha ? &planes[size_t(colourChannels)] : nullptr);
    }
    return file;
}

}  // namespace

// The flat picture without its layers. The resolution pointer may be null.
Pixels decodePsd(std::string_view bytes, const std::string& name, Resolution* resolution,
                 const ImageFormat* expected) {
    PsdFile file = readPsd(bytes, name, false, expected);
    if (resolution) *resolution = file.resolution;
    return std::move(file.merged);
}

LayeredBitmap readPsdLayers(const std::string& bytes, const std::string& name) {
    PsdFile file = readPsd(bytes, name, true);
    // A file without layers becomes one layer holding the merged picture, so callers find a layer
    // either way.
    if (file.layers.empty())
        file.layers.push_back({"背景", {}, std::make_shared<const PixelImage>(std::move(file.merged))});
    return {file.header.width, file.header.height, file.resolution, std::move(file.layers)};
}

LayeredBitmap readPsdLayers(const std::filesystem::path& file) {
    std::string bytes;
    try {
        bytes = readFile(file);
    } catch (const FileError& error) {
        // Turned into HostError, so that a file that cannot be read and one that cannot be decoded
        // reach the caller as the same type.
        throw HostError(error.what());
    }
    return readPsdLayers(bytes, file.filename().string());
}

// Makes one shape for each visible layer, in the order of the layers, with the picture's centre at
// the origin.
std::vector<Shape> layerShapes(const LayeredBitmap& picture) {
    const double mmX = kMmPerInch / picture.resolution.x, mmY = kMmPerInch / picture.resolution.y;
    std::vector<Shape> shapes;
    for (const BitmapLayer& layer : picture.layers) {
        if (!layer.visible) continue;
        const ImageFormat f = layer.image->format();
        // Pixels count down from the picture's top-left corner; the shape's unit square is its image.
        const double left = (layer.offset.x - picture.width / 2.0) * mmX;
        const double top = (picture.height / 2.0 - layer.offset.y) * mmY;
        Shape shape = makeBitmap({layer.image},
                                 Matrix{f.width * mmX, 0, 0, f.height * mmY, left, top - f.height * mmY});
        shape.name = layer.name;
        // Opacity becomes its complement: 75 percent opaque is a transparency of 25. Fully opaque
        // layers get none.
        if (layer.opacity < 100)
            shape.transparency = Transparency{TransparencyType::Uniform, 100 - layer.opacity};
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

}  // namespace ovelin::drawing
