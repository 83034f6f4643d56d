#include "drawing/formats/bitmap_export.h"

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on
#include <tiffio.h>

#include "drawing/formats/limits.h"
#include "host/error.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/utf8.h"

namespace ovelin::drawing {
namespace {

[[noreturn]] void cannotWrite(const std::filesystem::path& file, const std::string& why = {}) {
    // libjpeg's and libtiff's own words become a plain reason.
    const std::string reason = why.empty() || readsAsChinese(why) ? why : plainReason(why);
    throw FileError("无法写入文件：" + file.string() + (reason.empty() ? "" : "（" + reason + "）"));
}

/// What every writer does with the bands: checks that they fit and counts the rows.
class Writer : public BandSink {
public:
    Writer(const std::filesystem::path& file, const ImageFormat& format) : file_(file), format_(format) {}

    void write(const Pixels& band) final {
        const ImageFormat& f = band.format;
        const size_t rows = f.width > 0 ? band.samples.size() / (size_t(f.width) * size_t(f.channels())) : 0;
        if (f.width != format_.width || f.mode != format_.mode || f.hasAlpha != format_.hasAlpha ||
            f.height < 0 || size_t(f.height) != rows ||
            band.samples.size() != rows * size_t(f.width) * size_t(f.channels()) ||
            band.alpha.size() != (f.hasAlpha ? rows * size_t(f.width) : 0))
            throw HostError("图像条带与图像不符");
        if (rowsWritten_ + f.height > format_.height) throw HostError("图像条带超出了图像");
        writeRows(band, 0, f.height);
    }

    void finish() {
        if (rowsWritten_ != format_.height) throw HostError("图像还缺少一些行");
        complete();
    }

protected:
    /// The `count` rows of `band` from row `from`, which fit.
    virtual void writeRows(const Pixels& band, int from, int count) {
        const ImageFormat& f = band.format;
        for (int row = from; row < from + count; ++row) {
            const size_t pixel = size_t(row) * size_t(f.width);
            writeRow(band.samples.data() + pixel * size_t(f.channels()),
                     f.hasAlpha ? band.alpha.data() + pixel : nullptr);
            ++rowsWritten_;
        }
    }
    /// One row of samples, and of alpha when the picture has it.
    virtual void writeRow(const uint8_t* samples, const uint8_t* alpha) = 0;
    virtual void complete() = 0;

    std::filesystem::path file_;
    ImageFormat format_;
    int rowsWritten_ = 0;
};

/// Makes pieces 0 to `count` - 1 with `make` on helpers, one a processor, and hands each to `take` on this
/// thread, in order. A helper takes the next piece while fewer than two a helper wait for `take`, so
/// memory stays that of a few pieces. What either throws ends the work and is thrown again here; without
/// a helper to be had, this thread does it all.
template <typename Piece>
void makeInOrder(int count, const std::function<Piece(int)>& make, const std::function<void(Piece&)>& take) {
    // Asked once: the system reads it from files each time.
    static const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const unsigned helpers = std::min(processors, unsigned(std::max(count, 1)));
    const int window = int(2 * helpers);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<Piece>> waiting(static_cast<size_t>(window));
    int taken = 0, taking = 0;
    std::exception_ptr failure;
    const auto fail = [&] {
        {
            const std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
        }
        changed.notify_all();
    };
    const auto help = [&] {
        for (;;) {
            int k = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return failure || taken >= count || taken < taking + window; });
                if (failure || taken >= count) return;
                k = taken++;
            }
            try {
                Piece piece = make(k);
                {
                    const std::lock_guard lock(mutex);
                    waiting[size_t(k % window)] = std::move(piece);
                }
                changed.notify_all();
            } catch (...) {
                fail();
                return;
            }
        }
    };
    std::vector<std::jthread> running;
    if (count > 1) try {
            for (unsigned t = 0; t < helpers; ++t) running.emplace_back(help);
        } catch (const std::system_error&) {
            // Fewer helpers, or none.
        }
    if (running.empty()) {
        for (int k = 0; k < count; ++k) {
            Piece piece = make(k);
            take(piece);
        }
        return;
    }
    for (int k = 0; k < count; ++k) {
        std::optional<Piece> piece;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return failure || waiting[size_t(k % window)]; });
            if (failure) break;
            piece.swap(waiting[size_t(k % window)]);
        }
        try {
            take(*piece);
        } catch (...) {
            fail();
            break;
        }
        {
            const std::lock_guard lock(mutex);
            ++taking;
        }
        changed.notify_all();
    }
    running.clear();
    if (failure) std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------------------
// JPEG. libjpeg's errors are longjmps, caught in the small functions below, with only libjpeg between.

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct JpegState {
    jpeg_compress_struct info{};
    JpegError error{};
    std::FILE* out = nullptr;
};

void jumpOnError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

bool startJpeg(JpegState* s, const ImageFormat& f, const BitmapExportOptions& options) {
    if (setjmp(s->error.jump)) return false;
    jpeg_create_compress(&s->info);
    jpeg_stdio_dest(&s->info, s->out);
    s->info.image_width = JDIMENSION(f.width);
    s->info.image_height = JDIMENSION(f.height);
    const bool cmyk = f.mode == ImageMode::CMYK, rgb = f.mode == ImageMode::RGB;
    s->info.input_components = cmyk ? 4 : rgb ? 3 : 1;
    s->info.in_color_space = cmyk ? JCS_CMYK : rgb ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&s->info);
    jpeg_set_quality(&s->info, std::clamp(options.jpegQuality, 1, 100), TRUE);
    // The resolution goes into the JFIF marker, which readers take from CMYK files too.
    s->info.write_JFIF_header = TRUE;
    s->info.density_unit = 1;
    s->info.X_density = UINT16(std::clamp(std::lround(options.resolution.x), 1L, 65535L));
    s->info.Y_density = UINT16(std::clamp(std::lround(options.resolution.y), 1L, 65535L));
    jpeg_start_compress(&s->info, TRUE);
    if (options.iccProfile)
        jpeg_write_icc_profile(&s->info, reinterpret_cast<const JOCTET*>(options.iccProfile->data()),
                               unsigned(options.iccProfile->size()));
    return true;
}

bool writeJpegRow(JpegState* s, JSAMPROW row) {
    if (setjmp(s->error.jump)) return false;
    jpeg_write_scanlines(&s->info, &row, 1);
    return true;
}

bool finishJpeg(JpegState* s) {
    if (setjmp(s->error.jump)) return false;
    jpeg_finish_compress(&s->info);
    return true;
}

class JpegWriter final : public Writer {
public:
    JpegWriter(const std::filesystem::path& file, const ImageFormat& format,
               const BitmapExportOptions& options)
        : Writer(file, format), state_(std::make_unique<JpegState>()) {
        state_->info.err = jpeg_std_error(&state_->error.manager);
        state_->error.manager.error_exit = jumpOnError;
        state_->out = std::fopen(file.c_str(), "wb");
        if (!state_->out) cannotWrite(file);
        if (!startJpeg(state_.get(), format, options)) cannotWrite(file, state_->error.message);
        row_.resize(size_t(format.width) * size_t(format.channels()));
    }
    ~JpegWriter() override {
        jpeg_destroy_compress(&state_->info);
        if (state_->out) std::fclose(state_->out);
    }

private:
    void writeRow(const uint8_t* samples, const uint8_t*) override {
        // Photoshop's convention, which readers expect with Adobe's marker: CMYK inks stored inverted.
        if (format_.mode == ImageMode::CMYK)
            for (size_t i = 0; i < row_.size(); ++i) row_[i] = uint8_t(255 - samples[i]);
        else
            std::memcpy(row_.data(), samples, row_.size());
        if (!writeJpegRow(state_.get(), row_.data())) cannotWrite(file_, state_->error.message);
    }

    void complete() override {
        if (!finishJpeg(state_.get())) cannotWrite(file_, state_->error.message);
        const bool closed = std::fclose(state_->out) == 0;
        state_->out = nullptr;
        if (!closed) cannotWrite(file_);
    }

    std::unique_ptr<JpegState> state_;
    std::vector<uint8_t> row_;
};

// ---------------------------------------------------------------------------------------------------
// TIFF, by libtiff, which lays out the file, while the strips are packed here: LZW and its predictor are
// most of the work of a large picture, so the whole strips of a band are packed straight from its rows on
// one thread a processor, a few strips to each, and written in order. The packing of a strip depends on
// nothing else, so the file is the same whatever the number of threads.

thread_local std::string tiffMessage;

void rememberTiffError(const char*, const char* format, va_list arguments) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    tiffMessage = message;
}

/// Strips packed by one thread at a time: a piece of about half a megabyte, small enough that a page's
/// pieces keep every processor busy to the end.
constexpr int kStripsAPiece = 4;

/// TIFF's LZW: codes of 9 to 12 bits, most significant bit first, a clear code before the first and
/// whenever the table is full, and the code width grows one code early, as TIFF readers expect.
class LzwPacker {
public:
    /// Packs `length` bytes into `packed`, which only grows, and returns how many bytes they took.
    size_t pack(const uint8_t* in, size_t length, std::vector<uint8_t>& packed) {
        // A code of at most 12 bits for each byte, and a few clear codes and the end code besides.
        if (packed.size() < 2 * length + 16) packed.resize(2 * length + 16);
        out_ = packed.data();
        bits_ = 0;
        pending_ = 0;
        reset();
        put(kClear);
        if (length > 0) {
            uint32_t string = in[0];
            size_t zeros = string == 0 ? 1 : 0;  // how long the string is when it is all zeros, else 0
            size_t zerosEnd = 0;                 // the end of the last run of zeros looked at
            for (size_t i = 1; i < length; ++i) {
                const uint8_t next = in[i];
                // After the predictor most bytes are 0, whose strings have a table of their own; and a
                // string of zeros followed by more jumps along the run as far as the table's strings of
                // zeros reach, as the byte-by-byte walk would.
                if (next == 0) {
                    if (zeros > 0) {
                        if (zerosEnd <= i) zerosEnd = endOfZeros(in, i, length);
                        const size_t jump = std::min(zerosEnd - i, runs_.size() - 1 - zeros);
                        if (jump > 0) {
                            zeros += jump;
                            string = runs_[zeros];
                            i += jump - 1;
                            continue;
                        }
                    }
                    if (const uint16_t code = zeroChild_[string]) {
                        string = code;
                        continue;
                    }
                    put(string);
                    zeroChild_[string] = uint16_t(next_);
                    if (zeros > 0) runs_.push_back(uint16_t(next_));  // one zero longer than the longest
                } else {
                    const uint32_t key = (string << 8) | next;
                    uint32_t slot = hash(key);
                    for (; slots_[slot] != kEmpty; slot = (slot + 1) & kSlotMask)
                        if ((slots_[slot] >> 12) == key) break;
                    if (slots_[slot] != kEmpty) {
                        string = slots_[slot] & 0xFFF;
                        zeros = 0;
                        continue;
                    }
                    put(string);
                    slots_[slot] = (key << 12) | next_;
                }
                ++next_;
                string = next;
                zeros = next == 0 ? 1 : 0;
                if (next_ == kFull) {
                    put(kClear);
                    reset();
                } else if (next_ > (1u << width_) - 1) {
                    ++width_;
                }
            }
            put(string);
            // The reader adds a code for this last one too, and may widen before the end code.
            if (++next_ == kFull)
                put(kClear), width_ = 9;
            else if (next_ > (1u << width_) - 1)
                ++width_;
        }
        put(kEnd);
        if (bits_ > 0) *out_++ = uint8_t(pending_ << (8 - bits_));
        return size_t(out_ - packed.data());
    }

private:
    static constexpr uint32_t kClear = 256, kEnd = 257, kFirst = 258, kFull = 4094;
    static constexpr uint32_t kSlots = 1 << 14, kSlotMask = kSlots - 1, kEmpty = 0xFFFFFFFF;

    /// The first byte after `at` that is not 0, or `length`: eight bytes at a time.
    static size_t endOfZeros(const uint8_t* in, size_t at, size_t length) {
        for (uint64_t eight; at + 8 <= length; at += 8) {
            std::memcpy(&eight, in + at, 8);
            if (eight) break;
        }
        while (at < length && in[at] == 0) ++at;
        return at;
    }

    static uint32_t hash(uint32_t key) { return ((key * 2654435761u) >> 18) & kSlotMask; }

    void reset() {
        std::fill(slots_.begin(), slots_.end(), kEmpty);
        std::fill(zeroChild_.begin(), zeroChild_.end(), 0);
        runs_.assign({0, 0});
        next_ = kFirst;
        width_ = 9;
    }

    void put(uint32_t code) {
        pending_ = (pending_ << width_) | code;
        bits_ += width_;
        while (bits_ >= 8) {
            bits_ -= 8;
            *out_++ = uint8_t(pending_ >> bits_);
        }
    }

    /// The strings in the table but those that end in 0, looked up by their prefix's code and last byte:
    /// the key in the upper 20 bits and the string's code in the lower 12.
    std::vector<uint32_t> slots_ = std::vector<uint32_t>(kSlots, kEmpty);
    /// For each code the code of its string and a 0, or 0 (no string's code) for none yet.
    std::vector<uint16_t> zeroChild_ = std::vector<uint16_t>(4096, 0);
    /// The codes of the strings of zeros, by their length from 1 (the byte itself) to the longest.
    std::vector<uint16_t> runs_;
    uint32_t next_ = kFirst;
    uint32_t width_ = 9;
    uint64_t pending_ = 0;
    uint32_t bits_ = 0;
    uint8_t* out_ = nullptr;
};

/// TIFF's horizontal predictor on a row of `length` 8-bit samples: each sample less the same one of the
/// pixel before it.
void predictRow(const uint8_t* row, uint8_t* predicted, size_t length, size_t samplesPerPixel) {
    const size_t first = std::min(length, samplesPerPixel);
    std::memcpy(predicted, row, first);
    size_t i = first;
    // Sixteen samples at a time: the row is most of what a page's export touches.
    using Sixteen = uint8_t __attribute__((vector_size(16)));
    for (; i + 16 <= length; i += 16) {
        Sixteen here, before;
        std::memcpy(&here, row + i, 16);
        std::memcpy(&before, row + i - samplesPerPixel, 16);
        here -= before;
        std::memcpy(predicted + i, &here, 16);
    }
    for (; i < length; ++i) predicted[i] = uint8_t(row[i] - row[i - samplesPerPixel]);
}

class TiffWriter final : public Writer {
public:
    TiffWriter(const std::filesystem::path& file, const ImageFormat& format,
               const BitmapExportOptions& options)
        : Writer(file, format), lzw_(options.lzw) {
        TIFFSetErrorHandler(rememberTiffError);
        TIFFSetWarningHandler(nullptr);
        const uint64_t bytes =
            uint64_t(format.width) * uint64_t(format.height) * uint64_t(format.channels() + format.hasAlpha);
        // Past what 32-bit offsets reach, even if nothing compresses, the file becomes a BigTIFF.
        tiff_ = TIFFOpen(file.c_str(), bytes > (uint64_t(3) << 30) ? "w8" : "w");
        if (!tiff_) cannotWrite(file, tiffMessage);
        const bool bilevel = format.mode == ImageMode::BlackAndWhite;
        const int colours = format.channels();
        samplesPerPixel_ = colours + (format.hasAlpha ? 1 : 0);
        TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, uint32_t(format.width));
        TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, uint32_t(format.height));
        TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, bilevel && !format.hasAlpha ? 1 : 8);
        TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samplesPerPixel_));
        TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        uint16_t photometric = PHOTOMETRIC_MINISBLACK;
        if (format.mode == ImageMode::RGB) photometric = PHOTOMETRIC_RGB;
        if (format.mode == ImageMode::CMYK) {
            photometric = PHOTOMETRIC_SEPARATED;
            TIFFSetField(tiff_, TIFFTAG_INKSET, INKSET_CMYK);
        }
        packsBits_ = bilevel && !format.hasAlpha;
        if (packsBits_) photometric = PHOTOMETRIC_MINISWHITE;  // one bit a pixel, set for black
        TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, photometric);
        if (format.hasAlpha) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff_, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        TIFFSetField(tiff_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff_, TIFFTAG_XRESOLUTION, float(options.resolution.x));
        TIFFSetField(tiff_, TIFFTAG_YRESOLUTION, float(options.resolution.y));
        if (lzw_) {
            TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            if (!packsBits_) TIFFSetField(tiff_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        } else {
            TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        }
        if (options.iccProfile)
            TIFFSetField(tiff_, TIFFTAG_ICCPROFILE, uint32_t(options.iccProfile->size()),
                         options.iccProfile->data());
        rowBytes_ =
            packsBits_ ? (size_t(format.width) + 7) / 8 : size_t(format.width) * size_t(samplesPerPixel_);
        // Strips of about 128 kB: large enough that packing each on its own costs nothing, small enough
        // that one stays in the processor's cache while it is packed.
        stripRows_ = int(std::clamp<size_t>((size_t(128) << 10) / rowBytes_, 1, size_t(format.height)));
        TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, uint32_t(stripRows_));
        strip_.resize(size_t(stripRows_) * rowBytes_);
    }
    ~TiffWriter() override {
        if (tiff_) TIFFClose(tiff_);
    }

private:
    /// Strips of a piece of the picture, packed one after another, and where each ends.
    struct Packed {
        uint32_t firstStrip = 0;
        std::vector<uint8_t> bytes;
        std::vector<size_t> ends;
    };

    /// Packs the `rows` rows of samples (and alpha) from row `top`, which are whole strips or end the
    /// picture. Any number of threads may pack at once.
    Packed pack(const uint8_t* samples, const uint8_t* alpha, int top, int rows) const {
        // Each thread keeps what it packs with, from one piece to the next.
        thread_local std::vector<uint8_t> stored, interleaved, packed;
        thread_local LzwPacker packer;
        Packed out{.firstStrip = uint32_t(top / stripRows_)};
        const size_t width = size_t(format_.width), pixelBytes = width * size_t(format_.channels());
        for (int from = 0; from < rows; from += stripRows_) {
            const int count = std::min(stripRows_, rows - from);
            stored.resize(size_t(count) * rowBytes_);
            for (int row = 0; row < count; ++row) {
                const size_t at = size_t(from + row);
                storeRow(samples + at * pixelBytes, alpha ? alpha + at * width : nullptr,
                         stored.data() + size_t(row) * rowBytes_, interleaved);
            }
            if (lzw_) {
                const size_t size = packer.pack(stored.data(), stored.size(), packed);
                out.bytes.insert(out.bytes.end(), packed.begin(), packed.begin() + long(size));
            } else {
                out.bytes.insert(out.bytes.end(), stored.begin(), stored.end());
            }
            out.ends.push_back(out.bytes.size());
        }
        return out;
    }

    void put(const Packed& packed) {
        size_t start = 0;
        for (size_t strip = 0; strip < packed.ends.size(); ++strip) {
            if (TIFFWriteRawStrip(tiff_, packed.firstStrip + uint32_t(strip),
                                  const_cast<uint8_t*>(packed.bytes.data() + start),
                                  tmsize_t(packed.ends[strip] - start)) < 0)
                cannotWrite(file_, tiffMessage);
            start = packed.ends[strip];
        }
    }

    /// The whole strips of a band are packed on several threads at once, straight from its rows, a few
    /// strips to a piece; the rows of a strip that the band begins or ends go row by row.
    void writeRows(const Pixels& band, int from, int count) override {
        const int completing = std::min(count, (stripRows_ - rowsWritten_ % stripRows_) % stripRows_);
        Writer::writeRows(band, from, completing);
        from += completing;
        count -= completing;
        const int whole = rowsWritten_ + count == format_.height ? count : count / stripRows_ * stripRows_;
        if (whole > 0) {
            const int rows = stripRows_ * kStripsAPiece, top = rowsWritten_;
            const size_t width = size_t(format_.width), pixelBytes = width * size_t(format_.channels());
            makeInOrder<Packed>((whole + rows - 1) / rows,
                                [&](int k) {
                                    const size_t row = size_t(from + k * rows);
                                    return pack(band.samples.data() + row * pixelBytes,
                                                format_.hasAlpha ? band.alpha.data() + row * width : nullptr,
                                                top + k * rows, std::min(rows, whole - k * rows));
                                },
                                [&](Packed& packed) { put(packed); });
            rowsWritten_ += whole;
        }
        Writer::writeRows(band, from + whole, count - whole);
    }

    /// A row as the file stores it: one bit a pixel, alpha after each pixel's colours, and the predictor
    /// where it applies.
    void storeRow(const uint8_t* samples, const uint8_t* alpha, uint8_t* row,
                  std::vector<uint8_t>& interleaved) const {
        const size_t width = size_t(format_.width), colours = size_t(format_.channels());
        if (packsBits_) {
            std::fill(row, row + rowBytes_, 0);
            for (size_t x = 0; x < width; ++x)
                if (samples[x] < 128) row[x / 8] |= uint8_t(0x80 >> (x % 8));
            return;
        }
        if (alpha) {
            interleaved.resize(rowBytes_);
            for (size_t x = 0; x < width; ++x) {
                std::memcpy(&interleaved[x * (colours + 1)], samples + x * colours, colours);
                interleaved[x * (colours + 1) + colours] = alpha[x];
            }
            samples = interleaved.data();
        }
        if (lzw_)
            predictRow(samples, row, rowBytes_, size_t(samplesPerPixel_));
        else
            std::memcpy(row, samples, rowBytes_);
    }

    void writeRow(const uint8_t* samples, const uint8_t* alpha) override {
        const int inStrip = rowsWritten_ % stripRows_;
        storeRow(samples, alpha, strip_.data() + size_t(inStrip) * rowBytes_, interleaved_);
        const int rows = rowsWritten_ + 1;
        if (inStrip + 1 < stripRows_ && rows < format_.height) return;
        const size_t bytes = size_t(inStrip + 1) * rowBytes_;
        uint8_t* data = strip_.data();
        size_t size = bytes;
        if (lzw_) {
            size = packer_.pack(strip_.data(), bytes, packed_);
            data = packed_.data();
        }
        if (TIFFWriteRawStrip(tiff_, uint32_t(rowsWritten_ / stripRows_), data, tmsize_t(size)) < 0)
            cannotWrite(file_, tiffMessage);
    }

    void complete() override {
        TIFF* const tiff = tiff_;
        tiff_ = nullptr;
        const bool flushed = TIFFFlush(tiff) == 1;
        TIFFClose(tiff);
        if (!flushed) cannotWrite(file_, tiffMessage);
    }

    TIFF* tiff_ = nullptr;
    bool lzw_ = true;
    int samplesPerPixel_ = 1;
    bool packsBits_ = false;
    size_t rowBytes_ = 0;
    int stripRows_ = 1;
    std::vector<uint8_t> strip_;  ///< The rows of the strip being written, as they are stored.
    std::vector<uint8_t> interleaved_;
    std::vector<uint8_t> packed_;
    LzwPacker packer_;
};

// ---------------------------------------------------------------------------------------------------
// PSD. Its planes follow one another, so each channel's rows are packed into a temporary file of its own
// as they come, and the file is put together at the end.

constexpr int kMaxPsdSide = 30000;

class BigEndian {
public:
    std::string bytes;
    void u8(uint32_t v) { bytes += char(v & 0xFF); }
    void u16(uint32_t v) { u8(v >> 8), u8(v); }
    void u32(uint32_t v) { u16(v >> 16), u16(v); }
    void text(std::string_view s) { bytes += s; }
};

/// PackBits, as PSD and TIFF use it.
void packBits(const uint8_t* row, size_t length, std::string& out) {
    size_t at = 0;
    while (at < length) {
        size_t run = 1;
        while (at + run < length && run < 128 && row[at + run] == row[at]) ++run;
        if (run >= 2) {
            out += char(int8_t(1 - int(run)));
            out += char(row[at]);
            at += run;
            continue;
        }
        size_t literal = 1;
        while (at + literal < length && literal < 128 &&
               !(at + literal + 1 < length && row[at + literal] == row[at + literal + 1]))
            ++literal;
        out += char(literal - 1);
        out.append(reinterpret_cast<const char*>(row + at), literal);
        at += literal;
    }
}

struct TemporaryFile {
    std::FILE* file = std::tmpfile();
    ~TemporaryFile() {
        if (file) std::fclose(file);
    }
};

class PsdWriter final : public Writer {
public:
    PsdWriter(const std::filesystem::path& file, const ImageFormat& format,
              const BitmapExportOptions& options)
        : Writer(file, format), options_(options) {
        channels_ = format.channels() + (format.hasAlpha ? 1 : 0);
        for (int c = 0; c < channels_; ++c) {
            planes_.push_back(std::make_unique<TemporaryFile>());
            if (!planes_.back()->file) cannotWrite(file, "无法建立临时文件");
        }
        rowLengths_.resize(size_t(channels_));
        out_ = std::fopen(file.c_str(), "wb");
        if (!out_) cannotWrite(file);
    }
    ~PsdWriter() override {
        if (out_) std::fclose(out_);
    }

private:
    void writeRow(const uint8_t* samples, const uint8_t* alpha) override {
        const size_t width = size_t(format_.width), colours = size_t(format_.channels());
        const bool cmyk = format_.mode == ImageMode::CMYK;
        plane_.resize(width);
        for (int c = 0; c < channels_; ++c) {
            if (size_t(c) < colours) {
                for (size_t x = 0; x < width; ++x) {
                    const uint8_t v = samples[x * colours + size_t(c)];
                    plane_[x] = cmyk ? uint8_t(255 - v) : v;  // Photoshop keeps CMYK inverted
                }
            } else {
                std::memcpy(plane_.data(), alpha, width);
            }
            packed_.clear();
            packBits(plane_.data(), width, packed_);
            if (std::fwrite(packed_.data(), 1, packed_.size(), planes_[size_t(c)]->file) != packed_.size())
                cannotWrite(file_, "临时文件写满了");
            rowLengths_[size_t(c)].push_back(uint16_t(packed_.size()));
        }
    }

    uint64_t packedSize(int channel) const {
        uint64_t total = 0;
        for (const uint16_t length : rowLengths_[size_t(channel)]) total += length;
        return total;
    }

    void put(const std::string& bytes) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) cannotWrite(file_);
    }

    void copyPlane(int channel) {
        std::FILE* from = planes_[size_t(channel)]->file;
        std::rewind(from);
        char buffer[1 << 16];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, from)) > 0;)
            if (std::fwrite(buffer, 1, got, out_) != got) cannotWrite(file_);
    }

    void putRowLengths(int channel) {
        BigEndian lengths;
        for (const uint16_t length : rowLengths_[size_t(channel)]) lengths.u16(length);
        put(lengths.bytes);
    }

    void complete() override {
        const int colours = format_.channels();
        const bool alpha = format_.hasAlpha;
        BigEndian head;
        head.text("8BPS");
        head.u16(1);
        head.text(std::string(6, '\0'));
        head.u16(uint32_t(channels_));
        head.u32(uint32_t(format_.height));
        head.u32(uint32_t(format_.width));
        head.u16(8);
        head.u16(format_.mode == ImageMode::CMYK ? 4 : format_.mode == ImageMode::RGB ? 3 : 1);
        head.u32(0);  // no colour table

        BigEndian resources;
        const auto resource = [&](uint32_t id, const std::string& data) {
            resources.text("8BIM");
            resources.u16(id);
            resources.u16(0);  // an empty name, padded
            resources.u32(uint32_t(data.size()));
            resources.text(data);
            if (data.size() % 2) resources.u8(0);
        };
        BigEndian resolution;
        for (const double dpi : {options_.resolution.x, options_.resolution.y}) {
            resolution.u32(uint32_t(std::lround(dpi * 65536)));
            resolution.u16(1);  // shown in pixels per inch
            resolution.u16(1);
        }
        resource(0x03ED, resolution.bytes);
        if (options_.iccProfile) resource(0x040F, *options_.iccProfile);
        head.u32(uint32_t(resources.bytes.size()));
        head.text(resources.bytes);

        // With alpha, one layer of the whole picture carries it, as Photoshop expects of transparency.
        BigEndian layers;
        if (alpha) {
            layers.u16(uint32_t(
                uint16_t(int16_t(-1))));  // one layer; the merged picture's first extra channel is alpha
            layers.u32(0);
            layers.u32(0);
            layers.u32(uint32_t(format_.height));
            layers.u32(uint32_t(format_.width));
            layers.u16(uint32_t(channels_));
            for (int c = 0; c < channels_; ++c) {
                layers.u16(uint32_t(uint16_t(int16_t(c < colours ? c : -1))));
                layers.u32(uint32_t(2 + 2 * uint64_t(format_.height) + packedSize(c)));
            }
            layers.text("8BIMnorm");
            layers.u8(255);
            layers.u8(0);
            layers.u8(0);
            layers.u8(0);
            const std::string name = "Layer 1";
            const std::u32string unicode = U"图层 1";
            BigEndian extra;
            extra.u32(0);
            extra.u32(0);
            extra.u8(uint32_t(name.size()));
            extra.text(name);
            while ((extra.bytes.size() - 8) % 4) extra.u8(0);
            BigEndian luni;
            luni.u32(uint32_t(unicode.size()));
            for (const char32_t c : unicode) luni.u16(uint32_t(c));
            if (luni.bytes.size() % 4) luni.u16(0);
            extra.text("8BIMluni");
            extra.u32(uint32_t(luni.bytes.size()));
            extra.text(luni.bytes);
            layers.u32(uint32_t(extra.bytes.size()));
            layers.text(extra.bytes);
        }
        uint64_t channelData = 0;
        if (alpha)
            for (int c = 0; c < channels_; ++c)
                channelData += 2 + 2 * uint64_t(format_.height) + packedSize(c);
        const uint64_t layerInfo = alpha ? layers.bytes.size() + channelData : 0;
        const uint64_t padded = layerInfo + layerInfo % 2;
        BigEndian section;
        section.u32(uint32_t(alpha ? 4 + padded + 4 : 0));
        if (alpha) section.u32(uint32_t(padded));
        put(head.bytes);
        put(section.bytes);
        if (alpha) {
            put(layers.bytes);
            for (int c = 0; c < channels_; ++c) {
                put(std::string("\0\1", 2));
                putRowLengths(c);
                copyPlane(c);
            }
            if (layerInfo % 2) put(std::string(1, '\0'));
            put(std::string(4, '\0'));  // no global mask
        }
        put(std::string("\0\1", 2));
        for (int c = 0; c < channels_; ++c) putRowLengths(c);
        for (int c = 0; c < channels_; ++c) copyPlane(c);
        std::FILE* const out = out_;
        out_ = nullptr;
        if (std::fclose(out) != 0) cannotWrite(file_);
    }

    BitmapExportOptions options_;
    int channels_ = 0;
    std::vector<std::unique_ptr<TemporaryFile>> planes_;
    std::vector<std::vector<uint16_t>> rowLengths_;
    std::vector<uint8_t> plane_;
    std::string packed_;
    std::FILE* out_ = nullptr;
};

}  // namespace

void exportBitmap(const std::filesystem::path& file, BitmapFileType type, const ImageFormat& format,
                  const BitmapExportOptions& options, const std::function<void(BandSink&)>& render) {
    if (!fitsPixelLimits(format.width, format.height, format.channels() + 1, kMaxWrittenSamples))
        throw HostError("图像尺寸有误：" + std::to_string(format.width) + " x " +
                        std::to_string(format.height));
    if (format.mode == ImageMode::Paletted || format.mode == ImageMode::Duotone)
        throw HostError("这种颜色模式的图像无法导出");
    if (type == BitmapFileType::Psd && (format.width > kMaxPsdSide || format.height > kMaxPsdSide))
        throw HostError("PSD 图像的边长不能超过 30000 像素");
    if (type == BitmapFileType::Jpeg && (format.width > 65500 || format.height > 65500))
        throw HostError("JPEG 图像的边长不能超过 65500 像素");
    if (type != BitmapFileType::Jpeg && type != BitmapFileType::Tiff && type != BitmapFileType::Psd)
        throw HostError("只能导出 JPEG、TIFF 和 PSD 图像");
    replaceFile(file, [&](const std::filesystem::path& scratch) {
        std::unique_ptr<Writer> writer;
        if (type == BitmapFileType::Jpeg) {
            // JPEG holds no alpha; its one-bit pictures are grey ones.
            ImageFormat without = format;
            without.hasAlpha = false;
            auto jpeg = std::make_unique<JpegWriter>(scratch, without, options);
            struct Dropping final : BandSink {
                JpegWriter& jpeg;
                explicit Dropping(JpegWriter& to) : jpeg(to) {}
                void write(const Pixels& band) override {
                    if (!band.format.hasAlpha) return jpeg.write(band);
                    Pixels opaque{.format = band.format, .samples = band.samples};
                    opaque.format.hasAlpha = false;
                    jpeg.write(opaque);
                }
            } dropping(*jpeg);
            render(format.hasAlpha ? static_cast<BandSink&>(dropping) : *jpeg);
            jpeg->finish();
            return;
        }
        if (type == BitmapFileType::Tiff)
            writer = std::make_unique<TiffWriter>(scratch, format, options);
        else
            writer = std::make_unique<PsdWriter>(scratch, format, options);
        render(*writer);
        writer->finish();
    });
}

void exportBitmap(const std::filesystem::path& file, BitmapFileType type, const Pixels& pixels,
                  const BitmapExportOptions& options) {
    exportBitmap(file, type, pixels.format, options, [&](BandSink& sink) { sink.write(pixels); });
}

}  // namespace ovelin::drawing
