/*
 * Turns the bytes of a bitmap file into 8-bit samples with a separate alpha. The first bytes
 * choose the decoder: libjpeg, libtiff, decodePsd or, for the other known kinds, MuPDF. A decoder
 * reads the header first and holds it to the pixel limits and, where the caller passes one, to an
 * expected format, so that a false claim is refused before its memory is asked for. EncodedImage
 * keeps the encoded bytes and decodes them when pixels are wanted, sharing a result that is still
 * in use. Refusals leave as HostError with the picture's name, once the C library's state is
 * released.
 */
#include "drawing/formats/bitmap_file.h"

#include <array>
#include <csetjmp>
#include <cstring>
#include <optional>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <mupdf/fitz.h>
#include <tiffio.h>

#include "drawing/formats/limits.h"
#include "drawing/pdf/mupdf.h"
#include "host/error.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace ovelin::drawing {
namespace {

// Being noreturn, it may end a function that returns a value, as decode does for an unknown type.
[[noreturn]] void refuse(const std::string& name, const std::string& why) {
    throw HostError("无法读取图像“" + name + "”：" + why);
}

// The sides come as 64 bits so that a TIFF's unsigned 4294967295 stays a large number and does not
// turn into -1. Empty is tested first because fitsPixelLimits also fails for zero, which would be
// reported as too large.
void checkSize(const std::string& name, int64_t width, int64_t height, int channels) {
    if (width <= 0 || height <= 0) refuse(name, "图像为空");
    if (!fitsPixelLimits(width, height, channels)) refuse(name, "图像太大");
}

/// A picture whose header disagrees with what our document says of it is refused before it is decoded: it
/// could ask for any amount of memory.
void checkExpected(const std::string& name, const ImageFormat* expected, int64_t width, int64_t height,
                   int channels) {
    // Null means that nothing is known of the picture yet, as when fromBytes reads it for the
    // first time. Alpha is not compared here; EncodedImage::pixels compares the whole format after
    // decoding.
    if (expected &&
        (expected->width != width || expected->height != height || expected->channels() != channels))
        refuse(name, "图像数据前后不一");
}

/// An alpha that is opaque everywhere (as BMP files and libtiff's RGBA pictures have) is none.
void dropOpaqueAlpha(Pixels& pixels) {
    if (pixels.format.hasAlpha &&
        std::all_of(pixels.alpha.begin(), pixels.alpha.end(), [](uint8_t a) { return a == 255; })) {
        // The flag and the vector change together: code here reads alpha samples by the flag, so
        // one must not outlive the other.
        pixels.format.hasAlpha = false;
        pixels.alpha.clear();
    }
}

// Divides a colour by its alpha, rounding to nearest: 64 at alpha 128 gives (16320 + 64) / 128 =
// 128. A colour above its alpha, such as 200 at 100, would give 510 and is held at 255. Alpha 0
// has no colour to recover and gives 0, which also avoids dividing by zero.
uint8_t unpremultiplied(uint8_t value, uint8_t alpha) {
    if (alpha == 0 || alpha == 255) return alpha == 0 ? 0 : value;
    return uint8_t(std::min(255, (value * 255 + alpha / 2) / alpha));
}

// ---------------------------------------------------------------------------------------------------
// JPEG, by libjpeg. Its errors are longjmps back into decodeJpeg, which keeps all it made on the heap.

struct JpegError {
    // Must stay the first member: libjpeg knows only the address of this part, and jumpOnError
    // casts that address back to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's error_exit, which would end the process. The text is formatted before the
// jump, while the error's details are at hand. longjmp runs no destructors, so no object that
// needs one may be created between setjmp in decodeJpeg and a libjpeg call that can fail.
void jumpOnError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

// Lives on the heap because plain locals changed after setjmp have no defined value once longjmp
// returns there. Only the pointer to this, set before setjmp, is needed after the jump.
struct JpegDecoding {
    jpeg_decompress_struct info{};
    JpegError error{};
    Pixels pixels;
    int orientation = 1;
};

/// The orientation of an Exif block ("Exif\0\0" and a TIFF header), 1 to 8 as TIFF counts them; 1 without.
int exifOrientation(std::string_view exif) {
    // Fourteen bytes are the six of the prefix and the eight of the TIFF header. The prefix is
    // given its length because the literal holds zeros, at the first of which a plain conversion
    // would stop.
    if (exif.size() < 14 || exif.substr(0, 6) != std::string_view("Exif\0\0", 6)) return 1;
    const std::string_view tiff = exif.substr(6);
    const bool little = tiff.substr(0, 2) == "II";
    if (!little && tiff.substr(0, 2) != "MM") return 1;
    // A read past the end gives 0 rather than failing, so a cut block ends as having no
    // orientation.
    const auto u16 = [&](size_t at) -> uint32_t {
        if (at + 2 > tiff.size()) return 0;
        const auto a = uint8_t(tiff[at]), b = uint8_t(tiff[at + 1]);
        return little ? uint32_t(b) << 8 | a : uint32_t(a) << 8 | b;
    };
    // Built of two u16 reads whose order follows the byte order: 08 00 00 00 after "II" and 00 00
    // 00 08 after "MM" both give 8.
    const auto u32 = [&](size_t at) -> uint32_t {
        return little ? u16(at + 2) << 16 | u16(at) : u16(at) << 16 | u16(at + 2);
    };
    // Offsets count from the TIFF header, not from the start of the Exif block, hence the view
    // without the prefix.
    const size_t directory = u32(4);
    if (directory + 2 > tiff.size()) return 1;
    const uint32_t entries = u16(directory);
    for (uint32_t entry = 0; entry < entries; ++entry) {
        // An entry is 12 bytes: tag 2, type 2, count 4, value 4. With the directory at 8, the
        // first entry is at 10 and the second at 22. The count of entries is the file's claim, so
        // the loop also stops where the block ends.
        const size_t at = directory + 2 + size_t(entry) * 12;
        if (at + 12 > tiff.size()) break;
        // 0x0112 is the orientation tag and type 3 a 16-bit number. Such a number sits in the
        // first two bytes of the value field in either byte order, so u16 at 8 reads it.
        if (u16(at) == 0x0112 && u16(at + 2) == 3) {
            const uint32_t value = u16(at + 8);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

/// The pixels turned and mirrored as an Exif orientation says they are to be shown.
void orient(Pixels& pixels, int orientation) {
    // Only samples are turned, not alpha: decodeJpeg, the caller, makes pictures without alpha.
    if (orientation <= 1 || orientation > 8) return;
    const ImageFormat from = pixels.format;
    const size_t w = size_t(from.width), h = size_t(from.height), n = size_t(from.channels());
    // Orientations 5 to 8 include a quarter turn, so the sides change places.
    const bool swaps = orientation >= 5;
    Pixels turned{.format = from};
    if (swaps) std::swap(turned.format.width, turned.format.height);
    turned.samples.resize(pixels.samples.size());
    const size_t outWidth = swaps ? h : w;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            size_t tx = x, ty = y;  // where the stored pixel (x, y) is shown
            // For orientation 6 and a stored picture 3 wide and 2 high, the stored top left (0, 0)
            // goes to (1, 0), the top right of a picture 2 wide and 3 high, and the stored (2, 1)
            // goes to (0, 2), its bottom left.
            switch (orientation) {
            case 2: tx = w - 1 - x; break;
            case 3: tx = w - 1 - x, ty = h - 1 - y; break;
            case 4: ty = h - 1 - y; break;
            case 5: tx = y, ty = x; break;
            case 6: tx = h - 1 - y, ty = x; break;
            case 7: tx = h - 1 - y, ty = w - 1 - x; break;
            case 8: tx = y, ty = w - 1 - x; break;
            }
            // The target row is as long as the turned picture is wide, the source row as the
            // stored one. Each stored pixel has one target of its own, so the result is filled
            // without gaps.
            std::memcpy(&turned.samples[(ty * outWidth + tx) * n], &pixels.samples[(y * w + x) * n], n);
        }
    pixels = std::move(turned);
}

// Unit 1 is dots per inch and 2 dots per centimetre: 118 per centimetre become 299.72 per inch.
// With unit 0 the two numbers give only the shape of a pixel, so the default resolution is
// returned, as it is when either is zero.
Resolution jfifResolution(int unit, double x, double y) {
    if (unit == 1 && x > 0 && y > 0) return {x, y};
    if (unit == 2 && x > 0 && y > 0) return {x * 2.54, y * 2.54};
    return {};
}

}  // namespace

// The order matters: a negative side would become a huge unsigned number in the product, and the
// sides are bounded before they are multiplied. A channel count below 1 counts as 1, so it cannot
// make the product vanish.
bool fitsPixelLimits(int64_t width, int64_t height, int channels, uint64_t most) {
    return width > 0 && height > 0 && width <= kMaxPixelSide && height <= kMaxPixelSide &&
           uint64_t(width) * uint64_t(height) * uint64_t(std::max(channels, 1)) <= most;
}

// Decodes in the order libjpeg demands: error handling, source, markers to keep, header, output
// colours, rows. The result is turned as Exif asks, so its format has the sides as shown, not as
// stored. `resolution` and `expected` may be null.
Pixels decodeJpeg(std::string_view bytes, const std::string& name, Resolution* resolution,
                  const ImageFormat* expected) {
    const auto state = std::make_unique<JpegDecoding>();
    JpegDecoding* const s = state.get();
    // The handlers are set before jpeg_create_decompress, which can itself report an error.
    s->info.err = jpeg_std_error(&s->error.manager);
    s->error.manager.error_exit = jumpOnError;
    // Keeps libjpeg's messages off the standard error stream.
    s->error.manager.output_message = [](j_common_ptr) {};
    // A file that ends early is damaged, not grey at the bottom, and costs no more memory than it holds:
    // whether its bytes run out or its data does, before the marker that ends it.
    s->error.manager.emit_message = [](j_common_ptr info, int level) {
        // Level -1 is a warning, and higher levels are traces. Warnings other than these two are
        // passed over and decoding goes on.
        if (level == -1 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
            jumpOnError(info);
    };
    // Returns 0 at first and 1 when jumpOnError comes back. libjpeg's struct has no destructor, so
    // it is destroyed before refuse throws; the message is in our own state and survives that.
    if (setjmp(s->error.jump)) {
        jpeg_destroy_decompress(&s->info);
        refuse(name, plainReason(s->error.message));
    }
    jpeg_create_decompress(&s->info);
    // libjpeg reads straight from `bytes` without a copy, so they must stay alive until the
    // decompressor is destroyed.
    jpeg_mem_src(&s->info, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
    // Must come before the header is read, as libjpeg skips application markers it was not asked
    // to keep. Exif is in APP1, and 0xFFFF is enough for the longest marker.
    jpeg_save_markers(&s->info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&s->info, TRUE);
    // APP1 also carries other data, such as XMP, for which exifOrientation gives 1, so the search
    // goes on until a block gives something else.
    for (jpeg_saved_marker_ptr marker = s->info.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1 && s->orientation == 1)
            s->orientation = exifOrientation(
                std::string_view(reinterpret_cast<const char*>(marker->data), marker->data_length));
    ImageFormat& f = s->pixels.format;
    // Photoshop's CMYK JPEGs, which carry Adobe's marker, hold the inks inverted.
    bool inverted = false;
    switch (s->info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        s->info.out_color_space = JCS_GRAYSCALE;
        f.mode = ImageMode::Gray;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        s->info.out_color_space = JCS_CMYK;
        f.mode = ImageMode::CMYK;
        // Only noted here; the samples are inverted after the last row has been decoded.
        inverted = s->info.saw_Adobe_marker;
        break;
    default:
        // Takes in YCbCr, the usual case, which libjpeg converts. A colour space it cannot convert
        // to RGB ends in jumpOnError.
        s->info.out_color_space = JCS_RGB;
        f.mode = ImageMode::RGB;
        break;
    }
    if (!fitsPixelLimits(s->info.image_width, s->info.image_height, f.channels())) {
        // An exception thrown from here does not pass through the setjmp branch, so the
        // decompressor has to be released by hand before each refusal.
        jpeg_destroy_decompress(&s->info);
        refuse(name, "图像太大");
    }
    if (expected) {
        // The expected format has the sides as shown. A picture stored as 4000 x 3000 with
        // orientation 6 is therefore compared as 3000 x 4000.
        const bool turned = s->orientation >= 5;
        const int64_t w = turned ? s->info.image_height : s->info.image_width,
                      h = turned ? s->info.image_width : s->info.image_height;
        if (expected->width != w || expected->height != h || expected->channels() != f.channels()) {
            jpeg_destroy_decompress(&s->info);
            refuse(name, "图像数据前后不一");
        }
    }
    // A progressive file keeps all its coefficients while it decodes, twice the samples: past what one
    // picture may hold, libjpeg refuses rather than asks for the memory.
    s->info.mem->max_memory_to_use = long(kMaxPixelSamples);
    jpeg_start_decompress(&s->info);

    f.width = int(s->info.output_width);
    f.height = int(s->info.output_height);
    const size_t rowBytes = size_t(f.width) * size_t(f.channels());
    while (s->info.output_scanline < s->info.output_height) {
        // Grown by one row at a time, so memory follows what was really decoded and not what the
        // header claims. The row pointer is taken anew after each resize, which may move the
        // buffer; jpeg_read_scanlines advances output_scanline.
        s->pixels.samples.resize(rowBytes * (size_t(s->info.output_scanline) + 1));
        JSAMPROW row = s->pixels.samples.data() + rowBytes * s->info.output_scanline;
        jpeg_read_scanlines(&s->info, &row, 1);
    }
    // Can still jump, for a file that breaks off before its end marker.
    jpeg_finish_decompress(&s->info);
    // The density fields belong to the decompressor and are read before it is destroyed.
    if (resolution) *resolution = jfifResolution(s->info.density_unit, s->info.X_density, s->info.Y_density);
    jpeg_destroy_decompress(&s->info);
    if (inverted)
        for (uint8_t& sample : s->pixels.samples) sample = uint8_t(255 - sample);
    // Cameras store the picture as the sensor saw it and say how it is to be shown.
    orient(s->pixels, s->orientation);
    // The resolution turns with the picture: 300 x 150 dpi as stored is 150 x 300 as shown.
    if (resolution && s->orientation >= 5) std::swap(resolution->x, resolution->y);
    // A member of the heap state is not moved on return by itself; without std::move the whole
    // picture would be copied.
    return std::move(s->pixels);
}

// ---------------------------------------------------------------------------------------------------
// TIFF, by libtiff from memory.

namespace {

// What libtiff's callbacks work on: a view and a read position. It owns nothing, and libtiff holds
// its address, so it must outlive the TIFF handle; decodeTiff declares it first for that reason.
struct MemoryFile {
    std::string_view bytes;
    toff_t at = 0;
};

// libtiff's classic error handler gets no pointer of ours, so the text is passed on through a
// variable, one for each thread. It holds the last error only.
thread_local std::string tiffMessage;

void rememberTiffError(const char*, const char* format, va_list arguments) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    tiffMessage = message;
}

// The handlers are set for the whole process, not for this handle. The "m" in the mode turns off
// memory mapping, so libtiff reads through the callbacks.
TIFF* openTiffInMemory(MemoryFile& file) {
    TIFFSetErrorHandler(rememberTiffError);
    TIFFSetWarningHandler(nullptr);
    return TIFFClientOpen(
        "memory", "rm", &file,
        [](thandle_t handle, tdata_t buffer, tsize_t size) -> tsize_t {
            auto* f = static_cast<MemoryFile*>(handle);
            // A read near the end gives what is left: at 90 of 100 bytes, a request for 20 gets
            // 10. A position at or past the end gives 0, which libtiff sees as a short read.
            const toff_t count =
                std::min<toff_t>(toff_t(size), f->at < f->bytes.size() ? f->bytes.size() - f->at : 0);
            std::memcpy(buffer, f->bytes.data() + f->at, count);
            f->at += count;
            return tsize_t(count);
        },
        [](thandle_t, tdata_t, tsize_t) -> tsize_t { return -1; },
        [](thandle_t handle, toff_t offset, int whence) -> toff_t {
            auto* f = static_cast<MemoryFile*>(handle);
            const toff_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? f->bytes.size() : 0;
            // Any position is accepted, also one past the end, and the read callback deals with
            // it. toff_t is unsigned, so a negative offset wraps and still steps back.
            f->at = base + offset;
            return f->at;
        },
        [](thandle_t) { return 0; },
        [](thandle_t handle) -> toff_t { return static_cast<MemoryFile*>(handle)->bytes.size(); },
        [](thandle_t, tdata_t*, toff_t*) { return 0; }, [](thandle_t, tdata_t, toff_t) {});
}

// Lets unique_ptr close the handle when refuse throws in the middle of a decode.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

/// The rows of one plane (or of all samples, interleaved), decoded but not yet converted.
std::vector<uint8_t> readTiffPlane(TIFF* tiff, const std::string& name, uint32_t width, uint32_t height,
                                   size_t rowBytes, uint16_t plane) {
    // Grown as the data decodes, so that a small file cannot make us hold what its header claims.
    std::vector<uint8_t> rows;
    if (TIFFIsTiled(tiff)) {
        uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        const tmsize_t tileBytes = TIFFTileSize(tiff);
        // A tile is held whole as it decodes: one that the header makes larger than a picture may be is
        // refused before it is made.
        if (tileWidth == 0 || tileHeight == 0 || tileBytes <= 0 || tileWidth > kMaxPixelSide ||
            tileHeight > kMaxPixelSide || uint64_t(tileBytes) > kMaxPixelSamples)
            refuse(name, "TIFF 分块有误");
        const size_t tileRowBytes = size_t(tileBytes) / tileHeight;
        // For 8-bit RGB 100 pixels wide, rowBytes is 300 and this is 300 * 8 / 100 = 24.
        const size_t bitsPerPixel = rowBytes * 8 / width;  // whole bytes per pixel in tiled files
        std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
        for (uint32_t y = 0; y < height; y += tileHeight) {
            // The last row of tiles may reach below the picture and is cut: with 100 rows and
            // tiles of 64, this holds 64 rows and then 100.
            rows.resize(std::min<size_t>(height, size_t(y) + tileHeight) * rowBytes);
            for (uint32_t x = 0; x < width; x += tileWidth) {
                if (TIFFReadTile(tiff, tile.data(), x, y, 0, plane) < 0)
                    refuse(name, plainReason(tiffMessage));
                const size_t from = size_t(x) * bitsPerPixel / 8;
                // The last column is cut likewise. For 100 pixels of RGB and tiles 64 wide, the
                // tile at x = 64 starts at byte 192, and only 300 - 192 = 108 of its 192 bytes a
                // row are copied.
                const size_t count = std::min(tileRowBytes, rowBytes - from);
                for (uint32_t row = 0; row < tileHeight && y + row < height; ++row)
                    std::memcpy(rows.data() + (y + row) * rowBytes + from, tile.data() + row * tileRowBytes,
                                count);
            }
        }
        return rows;
    }
    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // Without the tag libtiff gives the largest 32-bit number, meaning one strip. Clamping it to
    // the height keeps the sum below from wrapping, and the lower bound keeps the division from
    // meeting a zero. checkSize has made sure that the height is at least 1.
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    // Rounded up: 100 rows in strips of 32 make 4 strips, the last with 4 rows.
    const uint32_t stripsPerPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
    for (uint32_t strip = 0; strip < stripsPerPlane; ++strip) {
        const uint32_t first = strip * rowsPerStrip;
        const size_t want = size_t(std::min(rowsPerStrip, height - first)) * rowBytes;
        rows.resize(first * rowBytes + want);
        // Separate planes store the strips of one plane after those of another, so with 4 strips a
        // plane, strip 1 of plane 2 is number 9. Interleaved files pass plane 0.
        if (TIFFReadEncodedStrip(tiff, strip + plane * stripsPerPlane, rows.data() + first * rowBytes,
                                 tmsize_t(want)) < 0)
            refuse(name, plainReason(tiffMessage));
    }
    return rows;
}

// The way for layouts that decodeTiff does not convert itself, such as palettes: libtiff renders
// the whole picture to RGBA, so the result is RGB whatever the file held.
Pixels tiffAsRgba(TIFF* tiff, const std::string& name, uint32_t width, uint32_t height) {
    std::vector<uint32_t> raster(size_t(width) * height);
    // Top left is asked for because libtiff's rasters otherwise start at the bottom. The final 0
    // tells it not to stop at the first read error.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        refuse(name, "不支持这种 TIFF（" + plainReason(tiffMessage) + "）");
    Pixels pixels{.format = {int(width), int(height), ImageMode::RGB, true}};
    pixels.samples.reserve(raster.size() * 3);
    pixels.alpha.reserve(raster.size());
    for (const uint32_t p : raster) {
        // The raster's colours are premultiplied, whereas Pixels holds them plain.
        const uint8_t a = uint8_t(TIFFGetA(p));
        pixels.samples.push_back(unpremultiplied(uint8_t(TIFFGetR(p)), a));
        pixels.samples.push_back(unpremultiplied(uint8_t(TIFFGetG(p)), a));
        pixels.samples.push_back(unpremultiplied(uint8_t(TIFFGetB(p)), a));
        pixels.alpha.push_back(a);
    }
    dropOpaqueAlpha(pixels);
    return pixels;
}

}  // namespace

// Reads the tags, checks size and expected format, then takes one of two ways: common layouts are
// converted sample by sample from the raw planes, and others go through tiffAsRgba.
Pixels decodeTiff(std::string_view bytes, const std::string& name, Resolution* resolution,
                  const ImageFormat* expected) {
    MemoryFile file{bytes};
    const std::unique_ptr<TIFF, TiffCloser> tiff(openTiffInMemory(file));
    if (!tiff) refuse(name, "不是 TIFF 文件或已损坏");
    TIFF* t = tiff.get();
    // TIFFGetField leaves its target alone when a tag is absent, so these starting values count: a
    // missing width stays 0 and is refused as empty.
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samplesPerPixel = 1, photometric = PHOTOMETRIC_MINISWHITE,
             planar = PLANARCONFIG_CONTIG;
    uint16_t extraCount = 0, inkSet = INKSET_CMYK, unit = RESUNIT_INCH;
    uint16_t* extraTypes = nullptr;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inkSet);
    checkSize(name, width, height, samplesPerPixel);
    if (resolution) {
        float x = 0, y = 0;
        TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
        // TIFF keeps a float: 25.4 comes back as 25.4 and not as 25.399999618.
        const auto exact = [](double dpi) { return std::round(dpi * 1e4) / 1e4; };
        // Both numbers must be there and positive, otherwise the default stands. Units other than
        // centimetres, also none at all, are read as inches.
        if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(t, TIFFTAG_YRESOLUTION, &y) && x > 0 &&
            y > 0)
            *resolution = unit == RESUNIT_CENTIMETER ? Resolution{exact(x * 2.54), exact(y * 2.54)}
                                                     : Resolution{exact(x), exact(y)};
        else
            *resolution = {};
    }

    // Samples that carry colour: RGB with one alpha has 4 samples, 1 of them extra, so 3.
    const int colours = samplesPerPixel - extraCount;
    ImageFormat f{int(width), int(height), ImageMode::RGB, false};
    if (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)
        f.mode = bits == 1 ? ImageMode::BlackAndWhite : ImageMode::Gray;
    else if (photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK)
        f.mode = ImageMode::CMYK;
    // The sample count must match the mode exactly, so RGB with a fourth sample not declared as
    // extra goes to libtiff. So does grey of 4 bits, as the reader below knows only 1, 8 and 16.
    const bool direct = (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
                         photometric == PHOTOMETRIC_RGB || f.mode == ImageMode::CMYK) &&
                        colours == f.channels() &&
                        (bits == 8 || bits == 16 || (bits == 1 && samplesPerPixel == 1));
    if (!direct) {
        checkExpected(name, expected, width, height, 3);  // read as RGB
        return tiffAsRgba(t, name, width, height);
    }

    // Only the first extra sample can be the alpha, and only if the file labels it so; other
    // extras are decoded but left out of the result.
    const bool alpha = extraCount > 0 && extraTypes &&
                       (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA);
    const bool premultiplied = alpha && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    f.hasAlpha = alpha;
    checkExpected(name, expected, width, height, f.channels());
    const size_t bytesPerSample = bits == 16 ? 2 : 1;
    // Each sample of each pixel, as 8 bits, wherever the planes put it.
    std::vector<std::vector<uint8_t>> planes;
    // Expects `planes` to be filled before the first call. `sample` counts colours first and then
    // extras, so `colours` is the index of the alpha.
    const auto sampleAt = [&](size_t pixel, int sample, size_t row) -> uint8_t {
        const std::vector<uint8_t>& rows =
            planar == PLANARCONFIG_SEPARATE ? planes[size_t(sample)] : planes[0];
        const size_t perPixel = planar == PLANARCONFIG_SEPARATE ? 1 : samplesPerPixel;
        const size_t rowBytes =
            (planar == PLANARCONFIG_SEPARATE ? 1 : samplesPerPixel) * width * bytesPerSample;
        if (bits == 1) {
            // Rows of single bits fill up to whole bytes, with the leftmost pixel in the highest
            // bit: pixel 10 is in byte 1 under the mask 0x20.
            const bool set = rows[row * ((width + 7) / 8) + pixel / 8] & (0x80 >> (pixel % 8));
            // A set bit is white where zero is black, and black where zero is white. One-bit
            // pictures thus leave here the right way round.
            return set == (photometric == PHOTOMETRIC_MINISBLACK) ? 255 : 0;
        }
        // In interleaved 8-bit RGB 100 pixels wide, sample 1 of pixel 5 in row 2 is at 2 * 300 + 5
        // * 3 + 1 = 616.
        const size_t at =
            row * rowBytes +
            (pixel * perPixel + (planar == PLANARCONFIG_SEPARATE ? 0 : size_t(sample))) * bytesPerSample;
        if (bits == 8) return rows[at];
        uint16_t wide;
        // libtiff has already put 16-bit samples into the machine's byte order. Copying them
        // avoids a read from an unaligned address.
        std::memcpy(&wide, &rows[at], 2);
        // Rounds to the nearest of 256 steps, as 65535 = 255 * 257: 65535 gives 255 and 32896
        // gives 128.
        return uint8_t((wide + 128) / 257);
    };
    if (planar == PLANARCONFIG_SEPARATE) {
        // Extra samples have planes too and are read with the rest, so that the alpha can be found
        // by its index.
        for (uint16_t sample = 0; sample < samplesPerPixel; ++sample)
            planes.push_back(readTiffPlane(t, name, width, height, width * bytesPerSample, sample));
    } else {
        planes.push_back(
            readTiffPlane(t, name, width, height,
                          bits == 1 ? (width + 7) / 8 : size_t(width) * samplesPerPixel * bytesPerSample, 0));
    }
    Pixels pixels{.format = f};
    pixels.samples.reserve(size_t(width) * height * size_t(f.channels()));
    if (alpha) pixels.alpha.reserve(size_t(width) * height);
    for (size_t row = 0; row < height; ++row)
        for (size_t x = 0; x < width; ++x) {
            const uint8_t a = alpha ? sampleAt(x, colours, row) : 255;
            for (int c = 0; c < colours; ++c) {
                uint8_t v = sampleAt(x, c, row);
                // Division by alpha comes before the inversion, because it was the stored value
                // that was multiplied. One-bit samples are not inverted again, sampleAt having
                // done it.
                if (premultiplied) v = unpremultiplied(v, a);
                if (photometric == PHOTOMETRIC_MINISWHITE && bits != 1) v = uint8_t(255 - v);
                pixels.samples.push_back(v);
            }
            if (alpha) pixels.alpha.push_back(a);
        }
    return pixels;
}

// ---------------------------------------------------------------------------------------------------
// PNG, BMP, GIF and the rest, by MuPDF, whose pixmaps come premultiplied.

namespace {

// Does not check the length: four bytes must be there from `at`. The casts keep a byte above 127
// from spreading its sign where char is signed.
uint32_t bigEndian(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
}

/// Whether a PNG has its pixel size in metres, or a BMP any pixel size; other kinds count as stating one.
bool statesResolution(std::string_view bytes) {
    const BitmapFileType type = sniffBitmapFile(bytes);
    // Byte 38 of a BMP starts the horizontal pixels per metre; zero there means that none is
    // stated.
    if (type == BitmapFileType::Bmp)
        return bytes.size() >= 46 && (bytes.substr(38, 4) != std::string_view("\0\0\0\0", 4));
    if (type != BitmapFileType::Png) return true;
    // Starts after the 8 bytes of signature. A chunk is its length, its type, the data and a
    // checksum, 12 bytes besides the data, so a 13-byte IHDR at 8 leads to the next chunk at 33.
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = bigEndian(bytes, at);
        const std::string_view chunk = bytes.substr(at + 4, 4);
        // The data starts at 8 within the chunk with two 4-byte numbers, so the unit is at 16; 1
        // means metres.
        if (chunk == "pHYs") return length >= 9 && at + 17 <= bytes.size() && bytes[at + 16] == 1;
        // pHYs has to come before the pixel data, so the search ends at IDAT, and also at a length
        // that the file cannot hold.
        if (chunk == "IDAT" || length > bytes.size()) return false;
        at += 12 + size_t(length);
    }
    return false;
}

}  // namespace

Pixels decodeWithMupdf(std::string_view bytes, const std::string& name, Resolution* resolution,
                       const ImageFormat* expected) {
    Pixels pixels;
    // Set inside the lambda and acted on after it: a C++ exception thrown within fz_try would skip
    // fz_always and leave MuPDF's error stack out of step.
    bool tooLarge = false, disagrees = false;
    int xres = 0, yres = 0;
    withMupdf("无法读取图像“" + name + "”", [&](fz_context* context) {
        fz_buffer* buffer = nullptr;
        fz_image* image = nullptr;
        fz_pixmap* pixmap = nullptr;
        // MuPDF's errors are longjmps too; fz_var keeps these pointers valid for fz_always after
        // one.
        fz_var(buffer);
        fz_var(image);
        fz_var(pixmap);
        fz_try(context) {
            buffer = fz_new_buffer_from_copied_data(
                context, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            image = fz_new_image_from_buffer(context, buffer);
            // Tested on the image's header, before the pixmap is made. One channel more leaves
            // room for an alpha.
            if (!fitsPixelLimits(image->w, image->h, image->n + 1)) {
                tooLarge = true;
            } else if (expected && (expected->width != image->w || expected->height != image->h)) {
                disagrees = true;
            } else {
                pixmap = fz_get_pixmap_from_image(context, image, nullptr, nullptr, nullptr, nullptr);
                // As the file gives it; fz_image_resolution would make up one where it gives none.
                xres = image->xres;
                yres = image->yres;
                const int alpha = fz_pixmap_alpha(context, pixmap);
                // MuPDF counts alpha among the components.
                const int n = fz_pixmap_components(context, pixmap) - alpha;
                const int w = fz_pixmap_width(context, pixmap), h = fz_pixmap_height(context, pixmap);
                ImageFormat& f = pixels.format;
                f = {w, h, n == 4 ? ImageMode::CMYK : n == 3 ? ImageMode::RGB : ImageMode::Gray, alpha != 0};

                const unsigned char* samples = fz_pixmap_samples(context, pixmap);
                const ptrdiff_t stride = fz_pixmap_stride(context, pixmap);
                const int total = n + alpha;
                pixels.samples.resize(size_t(w) * size_t(h) * size_t(n));
                if (alpha) pixels.alpha.resize(size_t(w) * size_t(h));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // Rows are found by the stride, which need not equal the width times the
                        // components.
                        const unsigned char* p = samples + y * stride + x * total;
                        const size_t at = size_t(y) * size_t(w) + size_t(x);
                        const uint8_t a = alpha ? p[n] : 255;
                        for (int c = 0; c < n; ++c)
                            pixels.samples[at * size_t(n) + size_t(c)] = unpremultiplied(p[c], a);
                        if (alpha) pixels.alpha[at] = a;
                    }
                // MuPDF keeps CMYK as inks, as we do.
            }
        }
        // Runs after success and after failure. What was not reached is still null, which the drop
        // functions accept.
        fz_always(context) {
            fz_drop_pixmap(context, pixmap);
            fz_drop_image(context, image);
            fz_drop_buffer(context, buffer);
        }
        fz_catch(context) { fz_rethrow(context); }
    });
    if (tooLarge) refuse(name, "图像太大");
    if (disagrees) refuse(name, "图像数据前后不一");
    // Comes before the test for black and white, which asks for a picture without alpha.
    dropOpaqueAlpha(pixels);
    // A PNG of one bit of grey is black and white.
    if (bytes.size() > 25 && sniffBitmapFile(bytes) == BitmapFileType::Png && bytes[24] == 1 &&
        bytes[25] == 0 && pixels.format.mode == ImageMode::Gray && !pixels.format.hasAlpha) {
        // The IHDR data starts at byte 16 with two 4-byte sides, so byte 24 is the bit depth and
        // 25 the colour type, where 0 is grey. One-bit palettes have another type and keep their
        // mode.
        pixels.format.mode = ImageMode::BlackAndWhite;
        for (uint8_t& sample : pixels.samples) sample = sample < 128 ? 0 : 255;
    }
    if (resolution)
        *resolution = xres > 0 && yres > 0 ? Resolution{double(xres), double(yres)} : Resolution{};
    // MuPDF gives PNG and BMP files that state none a resolution of its own; they are 72 dpi, as elsewhere.
    if (resolution && !statesResolution(bytes)) *resolution = {};
    return pixels;
}

// ---------------------------------------------------------------------------------------------------

BitmapFileType sniffBitmapFile(std::string_view b) {
    // substr shortens itself to what is there, so a file shorter than the prefix just does not
    // match.
    const auto starts = [&](std::string_view prefix) { return b.substr(0, prefix.size()) == prefix; };
    if (starts("\xFF\xD8\xFF")) return BitmapFileType::Jpeg;
    if (starts("\x89PNG\r\n\x1A\n")) return BitmapFileType::Png;
    if (starts("BM")) return BitmapFileType::Bmp;
    // Signatures with a zero inside are given their length, or the comparison would stop short of
    // it. The forms with "+" are BigTIFF.
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)) ||
        starts(std::string_view("II+\0", 4)) || starts(std::string_view("MM\0+", 4)))
        return BitmapFileType::Tiff;
    if (starts("8BPS")) return BitmapFileType::Psd;
    // GIF, JPEG 2000 as a file or a bare codestream, and the Netpbm family P1 to P7.
    if (starts("GIF8") || starts(std::string_view("\0\0\0\x0CjP", 6)) || starts("\xFF\x4F\xFF\x51") ||
        (b.size() > 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7'))
        return BitmapFileType::Other;
    return BitmapFileType::Unknown;
}

namespace {

Pixels decode(BitmapFileType type, std::string_view bytes, const std::string& name, Resolution* resolution,
              const ImageFormat* expected = nullptr) {
    switch (type) {
    case BitmapFileType::Jpeg: return decodeJpeg(bytes, name, resolution, expected);
    case BitmapFileType::Tiff: return decodeTiff(bytes, name, resolution, expected);
    case BitmapFileType::Psd: return decodePsd(bytes, name, resolution, expected);
    case BitmapFileType::Png:
    case BitmapFileType::Bmp:
    case BitmapFileType::Other: return decodeWithMupdf(bytes, name, resolution, expected);
    case BitmapFileType::Unknown: break;
    }
    // Reached for Unknown, the one case that breaks out of the switch.
    refuse(name, "不认识这种图像文件");
}

}  // namespace

// Decodes at once, because format and resolution are learnt from the decoded picture; a damaged
// file is therefore refused here. `bytes` must not be null.
std::shared_ptr<const EncodedImage> EncodedImage::fromBytes(std::shared_ptr<const std::string> bytes,
                                                            std::string name) {
    std::shared_ptr<EncodedImage> image(new EncodedImage(std::move(bytes), std::move(name)));
    image->type_ = sniffBitmapFile(*image->bytes_);
    auto pixels = std::make_shared<const Pixels>(
        decode(image->type_, *image->bytes_, image->name_, &image->resolution_));
    image->format_ = pixels->format;
    image->decoded_ = pixels;
    return image;
}

namespace {

/// A JPEG's frame header as width, height and components, read by walking its markers; none when the file
/// holds no frame header before its data.
std::optional<std::array<int64_t, 3>> jpegFrame(std::string_view b) {
    // Skips the start marker, which is not checked here because sniffBitmapFile has seen it.
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (uint8_t(b[at]) != 0xFF) return std::nullopt;
        const uint8_t marker = uint8_t(b[at + 1]);
        // Any number of 0xFF bytes may fill the space before a marker, so one is skipped at a
        // time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // End of image or start of scan: a frame header would have come before either.
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
        const size_t length = size_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
        // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // conditioning).
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // After marker and length come one byte of precision, then the height, the width and the
        // component count; width is returned first.
        if (frame && at + 10 <= b.size())
            return std::array<int64_t, 3>{int64_t(uint8_t(b[at + 7])) << 8 | uint8_t(b[at + 8]),
                                          int64_t(uint8_t(b[at + 5])) << 8 | uint8_t(b[at + 6]),
                                          int64_t(uint8_t(b[at + 9]))};
        // The length counts its own two bytes but not the marker's. Even a length of 0 moves on by
        // 2, so the walk ends.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

// Takes format and resolution from the caller and decodes nothing, which keeps opening cheap. What
// is not checked here is compared when pixels() decodes.
std::shared_ptr<const EncodedImage> EncodedImage::known(std::shared_ptr<const std::string> bytes,
                                                        std::string name, const ImageFormat& format,
                                                        const Resolution& resolution,
                                                        Shared<ColourProfile> profile) {
    std::shared_ptr<EncodedImage> image(new EncodedImage(std::move(bytes), std::move(name)));
    image->profile_ = std::move(profile);
    image->type_ = sniffBitmapFile(*image->bytes_);
    if (image->type_ == BitmapFileType::Unknown) refuse(image->name_, "不认识这种图像文件");
    // What the picture's own header says is checked as the document opens, so that a picture that claims
    // more than its description is refused then and not when it is first drawn. A camera's picture may be
    // stored turned.
    if (image->type_ == BitmapFileType::Jpeg) {
        const auto frame = jpegFrame(*image->bytes_);
        // Either order of the sides passes, since the orientation is not read here; decodeJpeg
        // later takes it into account and compares strictly.
        if (!frame || !((frame->at(0) == format.width && frame->at(1) == format.height) ||
                        (frame->at(0) == format.height && frame->at(1) == format.width)))
            refuse(image->name_, "图像数据前后不一");
    }
    image->format_ = format;
    image->resolution_ = resolution;
    return image;
}

// The lock is held while decoding, so a second thread waits and gets the same pixels instead of
// decoding them again. The image does not keep the pixels alive: when the last user lets go, the
// next call decodes anew.
std::shared_ptr<const Pixels> EncodedImage::pixels() const {
    const std::lock_guard lock(mutex_);
    if (auto held = decoded_.lock()) return held;
    auto pixels = std::make_shared<const Pixels>(decode(type_, *bytes_, name_, nullptr, &format_));
    // The decoders compare sizes and, in part, channels beforehand; this covers the rest of the
    // format. A refused picture is not remembered.
    if (pixels->format != format_) refuse(name_, "图像数据前后不一");
    decoded_ = pixels;
    return pixels;
}

// In millimetres: 3000 pixels at 300 dpi are 10 inches, 254 mm. It uses the reading's own
// resolution, which must not be zero.
Size BitmapReading::size() const {
    const ImageFormat f = image->format();
    return {f.width * kMmPerInch / resolution.x, f.height * kMmPerInch / resolution.y};
}

// The matrix scales the unit square to the picture's size and moves its centre to the origin: 254
// x 100 mm is shifted by -127 and -50.
Shape bitmapShape(const BitmapReading& reading) {
    const Size size = reading.size();
    return makeBitmap({reading.image},
                      Matrix{size.width, 0, 0, size.height, -size.width / 2, -size.height / 2});
}

BitmapReading readBitmap(std::shared_ptr<const std::string> bytes, std::string name) {
    BitmapReading reading;
    reading.image = EncodedImage::fromBytes(std::move(bytes), std::move(name));
    reading.resolution = reading.image->resolution();
    return reading;
}

BitmapReading readBitmap(const std::filesystem::path& file) {
    std::shared_ptr<const std::string> bytes;
    // Only the reading of the file is inside the try. Its FileError becomes a HostError, so
    // callers meet one type whether the file cannot be read or cannot be decoded.
    try {
        bytes = std::make_shared<const std::string>(readFile(file));
    } catch (const FileError& error) {
        throw HostError(error.what());
    }
    // Messages name the file without its folder.
    return readBitmap(std::move(bytes), file.filename().string());
}

}  // namespace ovelin::drawing
