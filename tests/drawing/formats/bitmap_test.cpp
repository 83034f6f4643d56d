/*
 * Writes pictures with exportBitmap and reads them back with readBitmap or readPsdLayers, and
 * feeds the readers PNG, BMP, TIFF and PSD data built here byte by byte or with libtiff. The
 * expected value is mostly a Pixels: a format, interleaved samples and, where there is alpha, a
 * separate plane of one byte a pixel. Damaged input must end in a HostError, whose message several
 * tests check for the file's name or the reason. Tests that limit or measure memory do their work
 * in a forked child, which reports through its exit code.
 */
#include <gtest/gtest.h>

#include <array>

#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include "drawing/formats/bitmap_export.h"
#include "drawing/formats/bitmap_file.h"
#include "drawing/formats/ovl.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "host/error.h"
#include "platform/files.h"
#include "support/scratch_folder.h"

namespace ovelin::drawing {
namespace {

namespace fs = std::filesystem;

/// A picture whose every sample differs from its neighbours, so that a sample put in the wrong place shows.
Pixels sample(ImageMode mode, bool alpha, int width = 37, int height = 5) {
    // Samples are interleaved and row by row. The casts to uint8_t wrap, which is intended: sample
    // 7 is 7 * 37 + 1 = 260 and is stored as 4.
    Pixels p{.format = {width, height, mode, alpha}};
    const int channels = p.format.channels();
    for (int i = 0; i < width * height * channels; ++i)
        p.samples.push_back(mode == ImageMode::BlackAndWhite ? ((i * 7 / 3) % 2 ? 255 : 0)
                                                             : uint8_t(i * 37 + i / 5));
    // Alpha is kept apart from the samples and has one value a pixel whatever the mode, so its
    // length is width * height.
    if (alpha)
        for (int i = 0; i < width * height; ++i) p.alpha.push_back(uint8_t(255 - i * 11));
    return p;
}

const char* nameOf(ImageMode mode) {
    switch (mode) {
    case ImageMode::BlackAndWhite: return "1-bit";
    case ImageMode::Gray: return "grey";
    case ImageMode::RGB: return "RGB";
    case ImageMode::CMYK: return "CMYK";
    default: return "other";
    }
}

TEST(Bitmaps, TiffAndPsdKeepEverySampleExactly) {
    const test::ScratchFolder folder;
    // The resolution has a fraction and differs between the axes, so that rounding or swapped axes
    // would show.
    const BitmapExportOptions options{.resolution = {254.5, 150}};
    for (const BitmapFileType type : {BitmapFileType::Tiff, BitmapFileType::Psd})
        for (const ImageMode mode :
             {ImageMode::BlackAndWhite, ImageMode::Gray, ImageMode::RGB, ImageMode::CMYK})
            for (const bool alpha : {false, true}) {
                const std::string what = std::string(type == BitmapFileType::Tiff ? "TIFF " : "PSD ") +
                                         nameOf(mode) + (alpha ? " with alpha" : "");
                const Pixels pixels = sample(mode, alpha);
                // The name has no extension, and every round writes over the same file. The reader
                // therefore has to tell TIFF from PSD by the content.
                const fs::path file = folder / "图像";
                exportBitmap(file, type, pixels, options);
                const BitmapReading reading = readBitmap(file);
                EXPECT_EQ(reading.image->type(), type) << what;
                // Only the mode is changed: one-bit samples are already held as 0 or 255, so the
                // same bytes are valid as grey.
                Pixels expected = pixels;
                // One bit a pixel only goes without alpha, and PSD has it only as grey.
                if (mode == ImageMode::BlackAndWhite && (alpha || type == BitmapFileType::Psd))
                    expected.format.mode = ImageMode::Gray;
                EXPECT_EQ(*reading.image->pixels(), expected) << what;
                EXPECT_EQ(reading.resolution, options.resolution) << what;
                // The size is in millimetres: 37 pixels at 254.5 dpi.
                EXPECT_DOUBLE_EQ(reading.size().width, 37 * 25.4 / 254.5) << what;
            }
}

TEST(Bitmaps, TiffOfManyStripsKeepsEverySample) {
    // Noise fills the LZW table again and again; runs make long codes; the last strip is short, and a
    // picture of hundreds of rows is packed in several batches of strips.
    enum class Content { Noise, Runs, Flat };
    // The width of 9001 is 8 * 1125 + 1, so the last byte of a packed one-bit row holds a single
    // pixel. The 3-row picture covers a file that is far smaller than a batch.
    struct Case {
        ImageMode mode;
        bool alpha;
        int width;
        int height;
        Content content;
        bool lzw;
    };
    const Case cases[] = {
        {ImageMode::CMYK, false, 4000, 301, Content::Noise, true},
        {ImageMode::CMYK, false, 4000, 301, Content::Runs, true},
        {ImageMode::CMYK, false, 4000, 301, Content::Runs, false},
        {ImageMode::Gray, true, 1500, 250, Content::Noise, true},
        {ImageMode::RGB, false, 777, 3, Content::Flat, true},
        {ImageMode::BlackAndWhite, false, 9001, 200, Content::Runs, true},
        {ImageMode::BlackAndWhite, false, 9001, 200, Content::Noise, true},
    };
    const test::ScratchFolder folder;
    for (const Case& c : cases) {
        Pixels pixels{.format = {c.width, c.height, c.mode, c.alpha}};
        const size_t count = size_t(c.width) * size_t(c.height) * size_t(pixels.format.channels());
        uint32_t noise = 12345;
        for (size_t i = 0; i < count; ++i) {
            // A fixed seed gives the same picture in each run, and the unsigned arithmetic wraps
            // by definition. The top byte is taken below because the low bits of such a generator
            // repeat after short periods.
            noise = noise * 1103515245 + 12345;
            const uint8_t value = c.content == Content::Noise  ? uint8_t(noise >> 24)
                                  : c.content == Content::Runs ? uint8_t(i / 997 % 3 * 100)
                                                               : 42;
            // One-bit pictures are cut at 128, so the run values 0, 100 and 200 become 0, 0 and
            // 255: black runs of 1994 pixels and white ones of 997.
            pixels.samples.push_back(c.mode == ImageMode::BlackAndWhite ? (value < 128 ? 0 : 255) : value);
        }
        if (c.alpha)
            for (int i = 0; i < c.width * c.height; ++i) pixels.alpha.push_back(uint8_t(i % 251));
        const std::string what = std::string(nameOf(c.mode)) + " " + std::to_string(c.width) + " x " +
                                 std::to_string(c.height) + (c.lzw ? " LZW" : " raw");
        exportBitmap(folder / "a.tif", BitmapFileType::Tiff, pixels, {.lzw = c.lzw});
        EXPECT_EQ(*readBitmap(folder / "a.tif").image->pixels(), pixels) << what;
    }
}

TEST(Bitmaps, TiffOfBandsThatCutStripsIsTheFileOfOnePicture) {
    // The whole strips of a band are packed on several threads, those a band begins or ends row by row:
    // however the bands fall, the file is the one of the picture in one piece, byte for byte.
    struct Case {
        ImageMode mode;
        bool alpha;
        bool lzw;
        // For {5, 1, 300, 7} and 601 rows the bands start at rows 0, 5, 6 and 306, then every 7
        // rows, and the last has a single row.
        std::vector<int> bands;  ///< Rows of the bands, the last one repeated to the end.
    };
    const Case cases[] = {
        {ImageMode::CMYK, false, true, {1000}},          // one band, many pieces
        {ImageMode::CMYK, false, true, {45}},            // bands that cut strips
        {ImageMode::CMYK, false, true, {5, 1, 300, 7}},  // a strip's end, then whole strips and the rest
        {ImageMode::CMYK, false, false, {45}},
        {ImageMode::Gray, true, true, {33, 200}},       // alpha after each pixel
        {ImageMode::BlackAndWhite, false, true, {37}},  // one bit a pixel
    };
    const test::ScratchFolder folder;
    for (const Case& c : cases) {
        const int width = 1000, height = 601;
        Pixels whole{.format = {width, height, c.mode, c.alpha}};
        const size_t channels = size_t(whole.format.channels());
        uint32_t noise = 99;
        for (size_t i = 0; i < size_t(width) * height * channels; ++i) {
            noise = noise * 1103515245 + 12345;
            // Noise in some rows, flat runs in others, so that the table fills and long codes come.
            const uint8_t value =
                (i / (width * channels)) % 3 == 0 ? uint8_t(noise >> 24) : uint8_t(i / 4001 * 50);
            whole.samples.push_back(c.mode == ImageMode::BlackAndWhite ? (value < 128 ? 0 : 255) : value);
        }
        if (c.alpha)
            for (int i = 0; i < width * height; ++i) whole.alpha.push_back(uint8_t(i % 253));
        const std::string what = std::string(nameOf(c.mode)) + (c.lzw ? " LZW" : " raw") + " bands of " +
                                 std::to_string(c.bands.front());
        exportBitmap(folder / "whole.tif", BitmapFileType::Tiff, whole, {.lzw = c.lzw});
        exportBitmap(
            folder / "bands.tif", BitmapFileType::Tiff, whole.format, {.lzw = c.lzw}, [&](BandSink& sink) {
                size_t next = 0;
                for (int top = 0; top < height;) {
                    // The index stops at the last entry while `next` goes on counting, and the
                    // height is cut to the rows that remain: bands of 45 are 13 full ones and one
                    // of 16.
                    const int rows = std::min(c.bands[std::min(next++, c.bands.size() - 1)], height - top);
                    Pixels band{.format = {width, rows, c.mode, c.alpha}};
                    // Samples are counted in bytes, rows * width * channels, while the alpha below
                    // is counted in pixels; mixing the two up would shift one against the other.
                    const auto first = whole.samples.begin() + long(size_t(top) * width * channels);
                    band.samples.assign(first, first + long(size_t(rows) * width * channels));
                    if (c.alpha)
                        band.alpha.assign(whole.alpha.begin() + long(top) * width,
                                          whole.alpha.begin() + long(top + rows) * width);
                    sink.write(band);
                    top += rows;
                }
            });
        // Equal files alone would not show that the content is right, since both could be wrong in
        // the same way. The second check decodes the banded file and compares it with the source.
        EXPECT_EQ(readFile(folder / "bands.tif"), readFile(folder / "whole.tif")) << what;
        EXPECT_EQ(*readBitmap(folder / "bands.tif").image->pixels(), whole) << what;
    }
}

TEST(Bitmaps, BandsMakeTheSameFileAsOnePictureAndMustFit) {
    const test::ScratchFolder folder;
    const Pixels whole = sample(ImageMode::CMYK, true, 23, 17);
    // The 17 rows are given as bands of 7, 7 and 3, so the last band is a short one.
    const auto inBands = [&](BandSink& sink) {
        for (int top = 0; top < 17; top += 7) {
            const int rows = std::min(7, 17 - top);
            Pixels band{.format = {23, rows, ImageMode::CMYK, true}};
            band.samples.assign(whole.samples.begin() + top * 23 * 4,
                                whole.samples.begin() + (top + rows) * 23 * 4);
            band.alpha.assign(whole.alpha.begin() + top * 23, whole.alpha.begin() + (top + rows) * 23);
            sink.write(band);
        }
    };
    for (const BitmapFileType type : {BitmapFileType::Tiff, BitmapFileType::Psd, BitmapFileType::Jpeg}) {
        exportBitmap(folder / "whole", type, whole);
        exportBitmap(folder / "bands", type, whole.format, {}, inBands);
        EXPECT_EQ(readFile(folder / "whole"), readFile(folder / "bands"));

        // The file from the good export is the target of the failing ones too. A failed export
        // must leave it byte for byte as it was.
        const std::string before = readFile(folder / "whole");
        const auto tooNarrow = [](BandSink& sink) { sink.write(sample(ImageMode::CMYK, true, 22, 1)); };
        // One row too few can't be noticed by any single write; the error has to come once the
        // callback has returned. The band that is too narrow, and the row past the end, can be
        // refused by the write itself.
        const auto tooFew = [&](BandSink& sink) { sink.write(sample(ImageMode::CMYK, true, 23, 16)); };
        const auto tooMany = [&](BandSink& sink) {
            sink.write(whole);
            sink.write(sample(ImageMode::CMYK, true, 23, 1));
        };
        for (const auto& render :
             {std::function<void(BandSink&)>(tooNarrow), std::function<void(BandSink&)>(tooFew),
              std::function<void(BandSink&)>(tooMany)})
            EXPECT_THROW(exportBitmap(folder / "whole", type, whole.format, {}, render), HostError);
        EXPECT_EQ(readFile(folder / "whole"), before);
    }
    // After nine failed exports only "whole" and "bands" are in the folder, so no partial output
    // stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 2);
}

TEST(Bitmaps, JpegKeepsModeSizeAndResolutionAndItsInksAreNotInverted) {
    const test::ScratchFolder folder;
    for (const ImageMode mode : {ImageMode::Gray, ImageMode::RGB, ImageMode::CMYK}) {
        Pixels flat{.format = {16, 8, mode, false}};
        // Each channel has its own low value. Inverted ink would come back as 230 instead of 25,
        // far outside the tolerance of 2, and swapped channels would be off by at least 25. Flat
        // areas keep the loss of JPEG compression small enough for that tolerance.
        const uint8_t values[] = {25, 51, 76, 102};
        for (int i = 0; i < 16 * 8; ++i)
            for (int c = 0; c < flat.format.channels(); ++c) flat.samples.push_back(values[c]);
        exportBitmap(folder / "a.jpg", BitmapFileType::Jpeg, flat,
                     {.resolution = {300, 300}, .jpegQuality = 95});
        const BitmapReading reading = readBitmap(folder / "a.jpg");
        EXPECT_EQ(reading.image->format(), flat.format) << nameOf(mode);
        EXPECT_EQ(reading.resolution, (Resolution{300, 300}));
        const Pixels back = *reading.image->pixels();
        for (size_t i = 0; i < back.samples.size(); ++i)
            ASSERT_NEAR(back.samples[i], flat.samples[i], 2) << nameOf(mode) << " sample " << i;
    }
    // Quality is the trade of size for fidelity.
    const Pixels busy = sample(ImageMode::RGB, false, 64, 64);
    exportBitmap(folder / "low.jpg", BitmapFileType::Jpeg, busy, {.jpegQuality = 20});
    exportBitmap(folder / "high.jpg", BitmapFileType::Jpeg, busy, {.jpegQuality = 98});
    EXPECT_LT(readFile(folder / "low.jpg").size(), readFile(folder / "high.jpg").size());
}

TEST(Bitmaps, JpegOfACameraIsShownTurnedAsItsExifSays) {
    const test::ScratchFolder folder;
    // Left half black, right half white: after a quarter turn the border runs across instead of
    // down, which can't be mistaken for the stored picture.
    Pixels halves{.format = {16, 8, ImageMode::Gray, false}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) halves.samples.push_back(x < 8 ? 0 : 255);
    exportBitmap(folder / "a.jpg", BitmapFileType::Jpeg, halves,
                 {.resolution = {300, 150}, .jpegQuality = 100});
    std::string jpeg = readFile(folder / "a.jpg");
    // Orientation 6: the stored picture is to be turned a quarter clockwise.
    const std::string exif =
        std::string("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
    // The segment goes in at offset 2, straight after the two-byte marker that starts a JPEG. Its
    // big-endian length counts its own two bytes but not the marker: 32 + 2 = 34. The Exif literal
    // is given its length of 32 because it contains zero bytes.
    jpeg.insert(2, std::string("\xFF\xE1", 2) + char(0) + char(exif.size() + 2) + exif);
    const BitmapReading reading = readBitmap(std::make_shared<const std::string>(jpeg), "相机.jpg");
    const Pixels shown = *reading.image->pixels();
    // Width and height have changed places. This must hold before the samples are indexed, since
    // the row length below is the new width of 8.
    ASSERT_EQ(shown.format, (ImageFormat{8, 16, ImageMode::Gray, false}));
    EXPECT_LT(shown.samples[2 * 8 + 4], 20);    // the left half is now on top
    EXPECT_GT(shown.samples[13 * 8 + 4], 235);  // the right half below
    // The resolution turns with the picture: 300 by 150 as stored becomes 150 by 300.
    EXPECT_EQ(reading.resolution, (Resolution{150, 300}));
}

TEST(Bitmaps, ProfilesAreEmbeddedWhereAsked) {
    const test::ScratchFolder folder;
    const auto profile = std::make_shared<const std::string>(std::string(600, 'p') + "ICC profile bytes");
    exportBitmap(folder / "a.tif", BitmapFileType::Tiff, sample(ImageMode::CMYK, false),
                 {.iccProfile = profile});
    // libtiff is used directly here, so the profile is found by a reader other than our own.
    TIFF* tiff = TIFFOpen((folder / "a.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t length = 0;
    void* data = nullptr;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &data));
    // The data belongs to the open TIFF, so it is compared before the file is closed.
    EXPECT_EQ(std::string(static_cast<const char*>(data), length), *profile);
    TIFFClose(tiff);
    for (const BitmapFileType type : {BitmapFileType::Jpeg, BitmapFileType::Psd}) {
        exportBitmap(folder / "b", type, sample(ImageMode::RGB, false), {.iccProfile = profile});
        // The profile is searched for as plain bytes, which works because it is stored
        // uncompressed and short enough to stay in one piece. The second export to the same name
        // shows that none is embedded unasked.
        EXPECT_NE(readFile(folder / "b").find(*profile), std::string::npos);
        exportBitmap(folder / "b", type, sample(ImageMode::RGB, false));
        EXPECT_EQ(readFile(folder / "b").find("ICC profile bytes"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------------------
// Files that other programs write, made here byte by byte.

std::string pngChunk(const std::string& type, const std::string& data) {
    // A PNG chunk is length, type, data and checksum. The length counts the data alone, while the
    // CRC covers the type and the data; the conversion to char keeps the low byte of each shifted
    // value.
    std::string chunk;
    for (const int shift : {24, 16, 8, 0}) chunk += char(data.size() >> shift);
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    chunk += body;
    for (const int shift : {24, 16, 8, 0}) chunk += char(crc >> shift);
    return chunk;
}

std::string bigEndian32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

/// A PNG of `rows` (each without its filter byte), at `dpm` dots per metre.
std::string png(int width, int height, int depth, int colourType, const std::vector<std::string>& rows,
                uint32_t dpm) {
    std::string raw;
    // Filter byte 0 means the row is stored without prediction.
    for (const std::string& row : rows) raw += '\0' + row;
    std::string packed(compressBound(uLong(raw.size())), '\0');
    // `size` goes in as the capacity of the buffer and comes out as the length used, so the string
    // has to be cut to it afterwards.
    uLongf size = uLongf(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(size);
    // The three zero bytes are the compression method, the filter method and no interlacing.
    const std::string header = bigEndian32(uint32_t(width)) + bigEndian32(uint32_t(height)) + char(depth) +
                               char(colourType) + std::string(3, '\0');
    // The trailing 1 gives the unit as the metre. With `dpm` 0 the chunk is left out altogether,
    // for the case of a file that states no resolution.
    const std::string density = dpm ? pngChunk("pHYs", bigEndian32(dpm) + bigEndian32(dpm) + "\1") : "";
    return "\x89PNG\r\n\x1A\n" + pngChunk("IHDR", header) + density + pngChunk("IDAT", packed) +
           pngChunk("IEND", "");
}

TEST(Bitmaps, PngAndBmpOfEveryKindAtTheirResolution) {
    struct Case {
        const char* name;
        std::string file;
        Pixels expected;
        double dpi;
    };
    // In the one-bit case the bytes A5 80 are 10100101 10, read from the highest bit, with set
    // bits white; the six bits after the tenth pixel are padding and must not appear.
    const Case cases[] = {
        {"1-bit PNG",
         png(10, 2, 1, 0, {"\xA5\x80", "\xFF\xC0"}, 11811),
         {{10, 2, ImageMode::BlackAndWhite, false},
          {255, 0, 255, 0, 0, 255, 0, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
         300},
        {"PNG without a resolution",
         png(1, 1, 8, 0, {std::string(1, '\x10')}, 0),
         {{1, 1, ImageMode::Gray, false}, {16}},
         72},
        {"grey PNG",
         png(3, 1, 8, 0, {std::string("\x00\x80\xFF", 3)}, 3937),
         {{3, 1, ImageMode::Gray, false}, {0, 128, 255}},
         100},
        {"RGBA PNG",
         png(2, 1, 8, 6, {std::string("\xFF\x00\x00\xFF\x00\x00\xFF\x80", 8)}, 11811),
         {{2, 1, ImageMode::RGB, true}, {255, 0, 0, 0, 0, 255}, {255, 128}},
         300},
        // Two pixels, blue then white, bottom row first as BMP has it; 2835 dots a metre is 72 dpi.
        {"24-bit BMP",
         std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\2\0\0\0\2\0\0\0\1\0\x18\0\0\0\0\0\x10\0\0\0"
                     "\x13\x0B\0\0"
                     "\x13\x0B\0\0\0\0\0\0\0\0\0\0"
                     "\xFF\0\0\xFF\xFF\xFF\0\0"
                     "\0\0\xFF\0\xFF\0\0\0",
                     70),
         {{2, 2, ImageMode::RGB, false}, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}},
         72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BitmapReading reading = readBitmap(std::make_shared<const std::string>(c.file), c.name);
        EXPECT_EQ(*reading.image->pixels(), c.expected);
        // Dots a metre are whole numbers and don't hit the dpi exactly: 11811 * 0.0254 = 299.9994.
        EXPECT_NEAR(reading.resolution.x, c.dpi, 0.5);
        // The format is asked of the image as well as of its decoded pixels, and the two must
        // agree.
        EXPECT_EQ(reading.image->format(), c.expected.format);
    }
}

TEST(Bitmaps, TiffOfSixteenBitsInSeparatePlanesAndTiles) {
    const test::ScratchFolder folder;
    const fs::path file = folder / "tiles.tif";
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    // Neither side is a multiple of the tile's 16, so each plane takes two by two tiles, and those
    // at the right and bottom reach past the picture.
    const uint32_t width = 20, height = 18;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
    // 100 dots a centimetre have to come back as 254 dpi.
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 100.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 100.0f);
    // Multiplying by 257 puts the same byte in both halves of the sixteen bits, so dividing by 257
    // gives the exact eight-bit value that the reader should return: 200 becomes 51400 and then
    // 200 again.
    const auto value = [](uint32_t x, uint32_t y, int c) {
        return uint16_t(((x * 13 + y * 7 + c * 50) % 256) * 257);
    };
    std::vector<uint16_t> tile(16 * 16);
    for (int c = 0; c < 4; ++c)
        for (uint32_t ty = 0; ty < height; ty += 16)
            for (uint32_t tx = 0; tx < width; tx += 16) {
                // The parts of a tile beyond the picture are filled by the same formula, so a
                // reader that ran past the edge would bring in plausible but misplaced values.
                for (uint32_t y = 0; y < 16; ++y)
                    for (uint32_t x = 0; x < 16; ++x) tile[y * 16 + x] = value(tx + x, ty + y, c);
                // With separate planes each tile holds one channel, and the last argument says
                // which. The reader has to interleave the four planes again.
                TIFFWriteTile(tiff, tile.data(), tx, ty, 0, uint16_t(c));
            }
    // Closing writes the directory, so the file can be read only after this.
    TIFFClose(tiff);
    const BitmapReading reading = readBitmap(file);
    const Pixels back = *reading.image->pixels();
    ASSERT_EQ(back.format, (ImageFormat{20, 18, ImageMode::CMYK, false}));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(back.samples[(y * width + x) * 4 + uint32_t(c)], value(x, y, c) / 257)
                    << x << "," << y;
    EXPECT_NEAR(reading.resolution.x, 254, 1e-9);
}

TEST(Bitmaps, TiffOfOtherWritersKinds) {
    const test::ScratchFolder folder;
    struct Case {
        const char* name;
        // These go into the tags of the same names. `extra` is the kind of one extra sample, and 0
        // means that the tag isn't written.
        uint16_t photometric, bits, samples, extra;
        std::string row;  ///< The one row of the picture, as stored.
        Pixels expected;
    };
    // Expected values worked out: 200 with white at zero is 255 - 200 = 55; the byte 40 is 010 for
    // its three pixels; 100 premultiplied by alpha 128 is 100 * 255 / 128 = 199; index 1 of the
    // palette is the only entry that isn't black.
    const Case cases[] = {
        {"white is zero",
         PHOTOMETRIC_MINISWHITE,
         8,
         1,
         0,
         std::string("\0\xC8", 2),
         {{2, 1, ImageMode::Gray}, {255, 55}}},
        {"one bit, set for white",
         PHOTOMETRIC_MINISBLACK,
         1,
         1,
         0,
         "\x40",
         {{3, 1, ImageMode::BlackAndWhite}, {0, 255, 0}}},
        {"premultiplied alpha",
         PHOTOMETRIC_RGB,
         8,
         4,
         EXTRASAMPLE_ASSOCALPHA,
         std::string("\x64\0\0\x80", 4),
         {{1, 1, ImageMode::RGB, true}, {199, 0, 0}, {128}}},
        {"palette",
         PHOTOMETRIC_PALETTE,
         8,
         1,
         0,
         std::string("\1\0", 2),
         {{2, 1, ImageMode::RGB}, {255, 0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / "a.tif";
        TIFF* tiff = TIFFOpen(file.c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(c.expected.format.width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, c.bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, c.samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, c.photometric);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        if (c.extra) TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &c.extra);
        // A TIFF colour map has 65536 levels and one entry for each value of the sample, here 256.
        // The full 65535 has to come down to 255.
        std::vector<uint16_t> red(256, 0), green(256, 0), blue(256, 0);
        red[1] = 65535;
        if (c.photometric == PHOTOMETRIC_PALETTE)
            TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        // TIFFWriteScanline takes a buffer it may write to, so it gets a copy and the case stays
        // const.
        std::string row = c.row;
        TIFFWriteScanline(tiff, row.data(), 0, 0);
        TIFFClose(tiff);
        EXPECT_EQ(*readBitmap(file).image->pixels(), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------------

class PsdBuilder {
public:
    // Only the low byte is kept, so the callers below can pass shifted values without masking
    // them.
    void u8(uint32_t v) { bytes += char(v); }
    // Bytes go out highest first, as PSD requires; u32 builds on this with its upper half first.
    void u16(uint32_t v) { u8(v >> 8), u8(v); }
    void u32(uint32_t v) { u16(v >> 16), u16(v); }
    std::string bytes;
};

struct PsdLayer {
    std::string name;
    int top, left, height, width;
    // Ids from 0 up are the colour planes, -1 is the layer's transparency and -2 its user mask.
    // The order of the list is the order in the file.
    std::vector<std::pair<int, uint8_t>> channels;  ///< id and the flat value of the plane
    bool hidden = false;
};

/// An RGB file of 8 by 6 pixels with these layers, stored raw, and a merged picture of one grey.
std::string psdWithLayers(const std::vector<PsdLayer>& layers) {
    // The fixed header is 26 bytes: signature, version, six reserved bytes, channels, height,
    // width, depth and mode. Tests below patch it by offset, with the height at 14 and the depth
    // at 22, so changes here have to keep those places.
    PsdBuilder file;
    file.bytes = "8BPS";
    file.u16(1);
    file.bytes += std::string(6, '\0');
    file.u16(3);
    file.u32(6);
    file.u32(8);
    file.u16(8);
    file.u16(3);
    file.u32(0);
    file.u32(0);
    // The layer part is built apart because its length stands in front of it and is known only at
    // the end.
    PsdBuilder info;
    info.u16(uint32_t(layers.size()));
    for (const PsdLayer& l : layers) {
        // The rectangle is stored as top, left, bottom, right, so the size of a layer exists only
        // as a difference of two edges.
        info.u32(uint32_t(l.top));
        info.u32(uint32_t(l.left));
        info.u32(uint32_t(l.top + l.height));
        info.u32(uint32_t(l.left + l.width));
        info.u16(uint32_t(l.channels.size()));
        for (const auto& [id, v] : l.channels) {
            // A negative id is written as two's complement, -1 as FFFF. The length that follows
            // counts the two bytes of the compression code before the plane.
            info.u16(uint32_t(uint16_t(int16_t(id))));
            info.u32(uint32_t(2 + l.width * l.height));
        }
        info.bytes += "8BIMnorm";
        info.u8(255);
        info.u8(0);
        // Bit 1 of the flags hides the layer, so 0 is a visible one.
        info.u8(l.hidden ? 2 : 0);
        info.u8(0);
        PsdBuilder extra;
        // Two empty blocks come first, the mask data and the blending ranges. The name after them
        // takes 1 + 3 = 4 bytes, which is the multiple of four that the format asks for, so no
        // padding is needed.
        extra.u32(0);
        extra.u32(0);
        extra.u8(3);
        extra.bytes += "abc";  // the Pascal name, superseded by the Unicode one
        extra.bytes += "8BIMluni";
        // Copying byte by byte gives right UTF-16 only for ASCII names. The one other name in use
        // is therefore set as a literal; a new non-ASCII name would need the same.
        std::u16string name(l.name.begin(), l.name.end());
        if (l.name == "背景") name = u"背景";
        extra.u32(uint32_t(4 + 2 * name.size()));
        extra.u32(uint32_t(name.size()));
        for (const char16_t c : name) extra.u16(c);
        info.u32(uint32_t(extra.bytes.size()));
        info.bytes += extra.bytes;
    }
    // The planes follow after the records of all layers, in the order of the records. A reader
    // finds each one only by adding up the lengths given there.
    for (const PsdLayer& l : layers)
        for (const auto& [id, v] : l.channels) {
            info.u16(0);
            info.bytes += std::string(size_t(l.width * l.height), char(v));
        }
    // The section holds the length of the layer part, that part, and the empty global mask's
    // length, hence 4 on either side.
    file.u32(uint32_t(4 + info.bytes.size() + 4));
    file.u32(uint32_t(info.bytes.size()));
    file.bytes += info.bytes;
    file.u32(0);
    file.u16(0);
    // The merged picture is 0x80 throughout, a value none of the tests' layers have in their
    // colour planes, so it shows which of the two was read.
    file.bytes += std::string(8 * 6 * 3, '\x80');
    return file.bytes;
}

TEST(Bitmaps, PsdOfOtherDepthsAndModes) {
    /// A file of one merged picture, stored raw.
    const auto psd = [](int width, int height, int depth, int mode, int channels, const std::string& colours,
                        const std::string& planes) {
        // Same header as above, but with an optional colour table and no layers: the two zero
        // lengths after the table are the resources and the layer section.
        PsdBuilder file;
        file.bytes = "8BPS";
        file.u16(1);
        file.bytes += std::string(6, '\0');
        file.u16(uint32_t(channels));
        file.u32(uint32_t(height));
        file.u32(uint32_t(width));
        file.u16(uint32_t(depth));
        file.u16(uint32_t(mode));
        file.u32(uint32_t(colours.size()));
        file.bytes += colours;
        file.u32(0);
        file.u32(0);
        file.u16(0);
        return file.bytes + planes;
    };
    // The table holds 256 reds, then 256 greens, then 256 blues, so entry n has its green at 256 +
    // n.
    std::string palette(768, '\0');
    palette[2] = '\xFF';        // entry 2 is red
    palette[256 + 1] = '\x80';  // entry 1 half green
    struct Case {
        const char* name;
        std::string file;
        Pixels expected;
    };
    // PSD stores CMYK inverted: FF 00 80 7F reads as 0, 255, 127, 128, and the fifth plane is
    // dropped. In bitmap mode A0 is 101, and set bits are black, the reverse of the one-bit PNG
    // above.
    const Case cases[] = {
        {"16-bit grey",
         psd(2, 1, 16, 1, 1, "", std::string("\xFF\xFF\x80\x00", 4)),
         {{2, 1, ImageMode::Gray}, {255, 128}}},
        {"bitmap mode, set bits black",
         psd(3, 1, 1, 0, 1, "", "\xA0"),
         {{3, 1, ImageMode::BlackAndWhite}, {0, 255, 0}}},
        {"indexed",
         psd(2, 1, 8, 2, 1, palette, std::string("\2\1", 2)),
         {{2, 1, ImageMode::RGB}, {255, 0, 0, 0, 128, 0}}},
        {"CMYK with a spot channel after it",
         psd(1, 1, 8, 4, 5, "", std::string("\xFF\x00\x80\x7F\x11", 5)),
         {{1, 1, ImageMode::CMYK}, {0, 255, 127, 128}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(*readBitmap(std::make_shared<const std::string>(c.file), "a.psd").image->pixels(),
                  c.expected);
    }
}

TEST(Bitmaps, PsdChannelsPackedByZipWithOrWithoutPrediction) {
    // An RGB picture of 3 by 2 pixels, 8 or 16 bits, whose samples rise along each row, packed by zlib as a
    // whole (the merged picture) or a channel at a time (a layer's), each row's samples as differences
    // from the one before where the file says it predicts them.
    constexpr int kWidth = 3, kHeight = 2;
    // The highest value is 80 + 60 + 7 + 1 = 148, so samples fit in a byte, and no two neighbours
    // in a row are equal.
    const auto sample = [](int channel, int x, int y) { return 40 * channel + 30 * x + 7 * y + 1; };
    const auto plane = [&](int channel, int depth, bool predicted) {
        std::string rows;
        for (int y = 0; y < kHeight; ++y) {
            // Prediction starts afresh in each row, so the first sample is stored whole. Row 0 of
            // channel 0 is 1, 31, 61 and is stored as 1, 30, 30.
            int before = 0;
            for (int x = 0; x < kWidth; ++x) {
                const int value = depth == 8 ? sample(channel, x, y) : sample(channel, x, y) * 257;
                // The mask keeps the difference within the sample's width, so at sixteen bits it
                // is taken on the whole sample, 30 * 257 = 7710, and not on each byte.
                const int stored = predicted ? (value - before) & (depth == 8 ? 0xFF : 0xFFFF) : value;
                before = value;
                if (depth == 16) rows += char(stored >> 8);
                rows += char(stored & 0xFF);
            }
        }
        return rows;
    };
    const auto packed = [](const std::string& raw) {
        uLongf size = compressBound(uLong(raw.size()));
        std::string out(size, '\0');
        compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                 uLong(raw.size()));
        out.resize(size);
        return out;
    };
    Pixels expected{.format = {kWidth, kHeight, ImageMode::RGB, false}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) expected.samples.push_back(uint8_t(sample(c, x, y)));
    for (const int depth : {8, 16})
        for (const int compression : {2, 3}) {
            SCOPED_TRACE(std::to_string(depth) + " bits, compression " + std::to_string(compression));
            const bool predicted = compression == 3;
            PsdBuilder header;
            header.bytes = "8BPS";
            header.u16(1);
            header.bytes += std::string(6, '\0');
            header.u16(3);
            header.u32(kHeight);
            header.u32(kWidth);
            header.u16(uint32_t(depth));
            header.u16(3);
            header.u32(0);
            header.u32(0);
            // The merged picture alone.
            PsdBuilder merged = header;
            // A zero length says there are no layers, so the picture follows directly. Its three
            // planes are joined before packing and make a single stream.
            merged.u32(0);
            merged.u16(uint32_t(compression));
            merged.bytes +=
                packed(plane(0, depth, predicted) + plane(1, depth, predicted) + plane(2, depth, predicted));
            EXPECT_EQ(
                *readBitmap(std::make_shared<const std::string>(merged.bytes), "合并.psd").image->pixels(),
                expected);
            // One layer over the whole picture, each channel its own stream.
            PsdBuilder info;
            info.u16(1);
            info.u32(0), info.u32(0), info.u32(kHeight), info.u32(kWidth);
            info.u16(3);
            std::vector<std::string> channels;
            // The channels are packed first because the layer's record has to give their packed
            // lengths before any of the data.
            for (int c = 0; c < 3; ++c) channels.push_back(packed(plane(c, depth, predicted)));
            for (int c = 0; c < 3; ++c) {
                info.u16(uint32_t(c));
                info.u32(uint32_t(2 + channels[size_t(c)].size()));
            }
            info.bytes += "8BIMnorm";
            info.u8(255), info.u8(0), info.u8(0), info.u8(0);
            // 12 bytes of extra data: two empty blocks of four and the short name with its length
            // byte.
            info.u32(12);
            info.u32(0), info.u32(0);
            info.u8(3);
            info.bytes += "one";
            for (const std::string& channel : channels) {
                info.u16(uint32_t(compression));
                info.bytes += channel;
            }
            PsdBuilder layered = header;
            layered.u32(uint32_t(4 + info.bytes.size()));
            layered.u32(uint32_t(info.bytes.size()));
            layered.bytes += info.bytes;
            layered.u16(0);
            // The merged picture is all zeros, so the expected samples can only have come from the
            // layer.
            layered.bytes += std::string(size_t(kWidth * kHeight * 3 * depth / 8), '\0');
            const LayeredBitmap picture = readPsdLayers(layered.bytes, "层.psd");
            ASSERT_EQ(picture.layers.size(), 1u);
            EXPECT_EQ(*picture.layers[0].image->pixels(), expected);
            // A stream that ends early is damage, not a short picture.
            std::string cut = merged.bytes;
            cut.resize(cut.size() - 6);
            // The call to pixels() is inside the check, so the error may come while reading or
            // only while decoding.
            EXPECT_THROW(readBitmap(std::make_shared<const std::string>(cut), "短.psd").image->pixels(),
                         HostError);
        }
}

TEST(Bitmaps, PsdLayersApartOrMerged) {
    // The second layer is hidden, smaller than the page and set off from its corner. It has a
    // transparency plane of 128 and a mask plane of 0.
    const std::string psd = psdWithLayers({
        {"背景", 0, 0, 6, 8, {{0, 255}, {1, 255}, {2, 255}}},
        {"Logo", 1, 2, 2, 3, {{-1, 128}, {0, 200}, {1, 10}, {2, 20}, {-2, 0}}, true},
    });
    const LayeredBitmap picture = readPsdLayers(psd, "层.psd");
    const auto& layers = picture.layers;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].name, "背景");
    EXPECT_EQ(layers[0].image->format(), (ImageFormat{8, 6, ImageMode::RGB, false}));
    EXPECT_EQ(layers[1].name, "Logo");
    EXPECT_EQ(layers[1].offset, (Point{2, 1}));
    EXPECT_FALSE(layers[1].visible);
    const auto logo = layers[1].image->pixels();
    // The -1 plane makes this layer one with alpha; the background has none and stays plain RGB.
    // The mask plane of zeros isn't worked into the alpha, which stays at 128 in all six pixels.
    EXPECT_EQ(logo->format, (ImageFormat{3, 2, ImageMode::RGB, true}));
    EXPECT_EQ(std::vector<uint8_t>(logo->samples.begin(), logo->samples.begin() + 3),
              (std::vector<uint8_t>{200, 10, 20}));
    EXPECT_EQ(logo->alpha, std::vector<uint8_t>(6, 128));
    EXPECT_EQ(picture.resolution, Resolution{});  // none in the file: 72 dpi
    // As shapes: the hidden layer is left out, the picture is centred and at its true size.
    const auto shapes = layerShapes(picture);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].name, "背景");
    EXPECT_EQ(boundsOf(shapes[0]), (Box{-4 * 25.4 / 72, -3 * 25.4 / 72, 8 * 25.4 / 72, 6 * 25.4 / 72}));
    // A copy is changed, with the layer made visible and its opacity set to 40. As a shape that
    // becomes a transparency of 100 - 40 = 60.
    auto shown = picture;
    shown.layers[1].visible = true;
    shown.layers[1].opacity = 40;
    const Shape logoShape = layerShapes(shown).at(1);
    EXPECT_EQ(logoShape.transparency->level, 60);
    const double px = 25.4 / 72;
    const Box box = *boundsOf(logoShape);
    EXPECT_NEAR(box.x, -2 * px, 1e-12);     // two pixels right of the left edge, at -4
    EXPECT_NEAR(box.top(), 2 * px, 1e-12);  // one pixel below the top edge, at 3
    EXPECT_NEAR(box.width, 3 * px, 1e-12);

    // Read as a plain bitmap, the same file gives its merged picture, the flat 0x80, and not its
    // layers put together.
    const Pixels merged = *readBitmap(std::make_shared<const std::string>(psd), "层.psd").image->pixels();
    EXPECT_EQ(merged, (Pixels{{8, 6, ImageMode::RGB, false}, std::vector<uint8_t>(8 * 6 * 3, 0x80)}));

    // Our own files with alpha carry it as a layer, which reads back as one.
    const test::ScratchFolder folder;
    exportBitmap(folder / "a.psd", BitmapFileType::Psd, sample(ImageMode::CMYK, true));
    const auto ours = readPsdLayers(folder / "a.psd").layers;
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].name, "图层 1");
    EXPECT_EQ(*ours[0].image->pixels(), sample(ImageMode::CMYK, true));
}

TEST(Bitmaps, EncodedImagesStayEncodedInOurDocuments) {
    const test::ScratchFolder folder;
    exportBitmap(folder / "photo.jpg", BitmapFileType::Jpeg, sample(ImageMode::CMYK, false));
    const BitmapReading reading = readBitmap(folder / "photo.jpg");
    // With the default options the picture comes out at 300 dpi. It is centred on the origin, so
    // its left and bottom edges are at minus half the size, hence the divisor 600.
    EXPECT_EQ(boundsOf(bitmapShape(reading)),
              (Box{-37 * 25.4 / 600, -5 * 25.4 / 600, 37 * 25.4 / 300, 5 * 25.4 / 300}));
    Drawing drawing;
    drawing.pages = {Page{.layers = {Layer{.shapes = {makeBitmap({reading.image}, {})}}}}};
    saveOvl(drawing, folder / "a.ovl");
    const Drawing back = loadOvl(folder / "a.ovl");
    // The cast is the test itself: an image that had been stored as plain pixels would give null
    // here.
    const auto* image =
        dynamic_cast<const EncodedImage*>(back.pages[0].layers[0].shapes[0].bitmap->image.get());
    ASSERT_NE(image, nullptr);
    // The saved document holds the JPEG's own bytes, so saving doesn't compress the picture a
    // second time and lose quality.
    EXPECT_EQ(*image->bytes(), readFile(folder / "photo.jpg"));
    EXPECT_EQ(image->resolution(), reading.resolution);
    EXPECT_EQ(*image->pixels(), *reading.image->pixels());
}

TEST(Bitmaps, JpegImagesOfImportedPdfsAreStoredAsTheirFiles) {
    const test::ScratchFolder folder;
    exportBitmap(folder / "photo.jpg", BitmapFileType::Jpeg, sample(ImageMode::RGB, false));
    const std::string jpeg = readFile(folder / "photo.jpg");
    test::PdfBuilder builder;
    // The builder returns the object's number, which the page's resources then refer to as /Im0.
    // The sizes in the dictionary must match the 37 by 5 pixels of the sample.
    const int image = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 37 /Height 5 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
        "/Filter /DCTDecode",
        jpeg);
    Drawing drawing = readPdf(test::pdfOf({{"q 37 0 0 5 10 10 cm /Im0 Do Q",
                                            "<</XObject <</Im0 " + std::to_string(image) + " 0 R>>>>"}},
                                          "", builder),
                              "图.pdf")
                          .drawing;
    // Parsed, the page is our own shapes, among them the bitmap.
    const Shape& page = drawing.pages[0].layers[0].shapes[0];
    // The place of the bitmap among the page's shapes isn't assumed; it is looked for before
    // saving and again after loading.
    const Shape* bitmap = nullptr;
    for (const Shape& shape : page.contents->shapes())
        if (shape.bitmap) bitmap = &shape;
    ASSERT_NE(bitmap, nullptr);
    saveOvl(drawing, folder / "a.ovl");
    const Drawing back = loadOvl(folder / "a.ovl");
    const Shape* again = nullptr;
    for (const Shape& shape : back.pages[0].layers[0].shapes[0].contents->shapes())
        if (shape.bitmap) again = &shape;
    ASSERT_NE(again, nullptr);
    const auto* encoded = dynamic_cast<const EncodedImage*>(again->bitmap->image.get());
    ASSERT_NE(encoded, nullptr);
    // The image data that came out of the PDF is the complete JPEG file, byte for byte, so loading
    // gives the same encoded image.
    EXPECT_EQ(*encoded->bytes(), jpeg);
    EXPECT_EQ(*encoded->pixels(), *bitmap->bitmap->image->pixels());
}

TEST(Bitmaps, DamagedOrUnknownFilesAreRefusedByName) {
    const test::ScratchFolder folder;
    exportBitmap(folder / "a.tif", BitmapFileType::Tiff, sample(ImageMode::RGB, true));
    exportBitmap(folder / "a.jpg", BitmapFileType::Jpeg, sample(ImageMode::RGB, false));
    exportBitmap(folder / "a.psd", BitmapFileType::Psd, sample(ImageMode::RGB, true));
    for (const char* name : {"a.tif", "a.jpg", "a.psd"}) {
        const std::string whole = readFile(folder / name);
        // Half of a file still has a valid start, so the type is recognised and the error has to
        // come from the missing rest.
        writeFile(folder / "坏图", whole.substr(0, whole.size() / 2));
        try {
            readBitmap(folder / "坏图");
            // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW
            // because the message is checked as well.
            ADD_FAILURE() << name << " cut in half was read";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find("坏图"), std::string::npos) << error.what();
        }
    }
    writeFile(folder / "b.txt", "hello");
    EXPECT_THROW(readBitmap(folder / "b.txt"), HostError);
    EXPECT_THROW(readBitmap(folder / "none.png"), HostError);
    // Files that end early are refused, not padded; and a header alone does not make us hold its picture.
    exportBitmap(folder / "big.jpg", BitmapFileType::Jpeg, sample(ImageMode::RGB, false, 64, 64));
    const std::string jpeg = readFile(folder / "big.jpg");
    // At three quarters the headers and most of the rows are there. A decoder that fills in
    // missing rows would return a picture, which must not pass.
    EXPECT_THROW(
        readBitmap(std::make_shared<const std::string>(jpeg.substr(0, jpeg.size() * 3 / 4)), "cut.jpg"),
        HostError);
    // The 26 bytes of the header are followed by three empty sections of four bytes each and the
    // code for raw data, and then nothing.
    std::string header = psdWithLayers({}).substr(0, 26) + std::string(12, '\0') + std::string("\0\0", 2);
    header.replace(14, 8, std::string("\x00\x00\x3A\x98\x00\x00\x3A\x98", 8));  // 15000 by 15000
    try {
        readBitmap(std::make_shared<const std::string>(header), "head.psd");
        ADD_FAILURE() << "a header alone was read";
    } catch (const HostError& error) {
        // The reason must be that the file is incomplete, not that it is too large: 15000 * 15000
        // * 3 is 675 MB, which is within the limit.
        EXPECT_NE(std::string(error.what()).find("不完整"), std::string::npos) << error.what();
    }
    // Found by the fuzz test: a layer whose left edge is the least integer, so that its width overflows.
    std::string farLeft = psdWithLayers({{"x", 0, 0, 1, 9, {{0, 1}, {1, 1}, {2, 1}}}});
    // Offset 48 is the left edge of the first layer: 26 bytes of header, two empty sections of 4,
    // two lengths of 4, the layer count of 2 and the top edge of 4. The right edge stays at 9.
    farLeft.replace(48, 4, std::string("\x80\0\0\0", 4));
    EXPECT_THROW(readPsdLayers(farLeft, "far.psd"), HostError);
    // A header that promises more than any picture may hold.
    std::string huge = psdWithLayers({});
    // Both sides become 0x100000 = 1,048,576 pixels, so the size has to be worked out in more than
    // 32 bits to be refused.
    huge.replace(14, 8, std::string("\x00\x10\x00\x00\x00\x10\x00\x00", 8));
    try {
        readBitmap(std::make_shared<const std::string>(huge), "huge.psd");
        ADD_FAILURE() << "a huge picture was read";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("图像太大"), std::string::npos) << error.what();
    }
    // Sixteen-bit samples are held at two bytes: 14,000 by 14,000 in RGB is within the limit at eight bits
    // and past it at sixteen.
    std::string deep = psdWithLayers({});
    // 14,000 * 14,000 * 3 is 588 MB at one byte a sample and 1,176 MB at two. Only the depth
    // patched in below makes the difference.
    deep.replace(14, 8, std::string("\x00\x00\x36\xB0\x00\x00\x36\xB0", 8));
    deep.replace(22, 2, std::string("\x00\x10", 2));
    try {
        readBitmap(std::make_shared<const std::string>(deep), "deep.psd");
        ADD_FAILURE() << "a sixteen-bit picture past the limit was read";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("图像太大"), std::string::npos) << error.what();
    }
}

TEST(Bitmaps, HeadersThatClaimMoreThanMemoryHoldsAreRefusedBeforeDecoding) {
    // Small files whose headers ask for more than 2 GB of address space holds, or for rows they do not have,
    // each refused by name and reason within that much address space rather than running out of it. A TIFF of
    // 100 by 100 pixels in tiles of 65536 by 65536 16-bit CMYK pixels (32 GB a tile):
    const auto tiff = [] {
        // A little-endian TIFF whose directory starts at offset 8. Each entry in the table is tag,
        // type, count and value, in rising order of tags as the format demands.
        std::string out("II*\0\x08\0\0\0", 8);
        const std::vector<std::array<uint32_t, 4>> tags = {
            {256, 4, 1, 100},   {257, 4, 1, 100}, {258, 3, 1, 16}, {259, 3, 1, 1},
            {262, 3, 1, 5},     {277, 3, 1, 4},   {284, 3, 1, 1},  {322, 4, 1, 65536},
            {323, 4, 1, 65536}, {324, 4, 1, 8},   {325, 4, 1, 64}};
        const auto put = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i));
        };
        put(uint32_t(tags.size()), 2);
        for (const auto& [tag, type, count, value] : tags) {
            put(tag, 2), put(type, 2), put(count, 4);
            // Type 3 values are two bytes wide, but four are written: in little-endian order the
            // value comes first and the rest is zero, so one call serves both types.
            put(value, 4);
        }
        put(0, 4);
        return out + std::string(64, '\0');
    }();
    // A layered PSD of 13 layers of 8192 by 8192 pixels in four channels each packed by zlib from 64 KB:
    // each layer within the limit of one picture, all of them 3.3 GB.
    const auto psd = [] {
        constexpr uint32_t kSide = 8192;
        constexpr int kLayers = 13, kChannels = 4;
        // One plane is 8192 * 8192 = 64 MiB and 13 layers of 4 planes hold 52 of them, 3.25 GiB.
        // Since zeros pack so well, the file itself stays small enough to be built in memory.
        const std::string zeros(size_t(kSide) * kSide, '\0');
        uLongf size = compressBound(uLong(zeros.size()));
        std::string plane(size, '\0');
        compress2(reinterpret_cast<Bytef*>(plane.data()), &size, reinterpret_cast<const Bytef*>(zeros.data()),
                  uLong(zeros.size()), 9);
        plane.resize(size);
        // The compression code is put in front of the plane here, so its size already includes
        // those two bytes and the records below add none.
        plane = std::string("\0\x02", 2) + plane;
        PsdBuilder file;
        file.bytes = "8BPS";
        file.u16(1);
        file.bytes += std::string(6, '\0');
        file.u16(4), file.u32(kSide), file.u32(kSide), file.u16(8), file.u16(3);
        file.u32(0), file.u32(0);
        PsdBuilder info;
        info.u16(kLayers);
        for (int layer = 0; layer < kLayers; ++layer) {
            info.u32(0), info.u32(0), info.u32(kSide), info.u32(kSide);
            info.u16(kChannels);
            for (int channel = -1; channel < kChannels - 1; ++channel)
                info.u16(uint16_t(int16_t(channel))), info.u32(uint32_t(plane.size()));
            info.bytes += "8BIMnorm";
            // One word for four single bytes: opacity 255, then clipping, flags and filler at 0,
            // so the layer is visible.
            info.u32(0xFF000000);
            info.u32(12), info.u32(0), info.u32(0), info.u8(3);
            info.bytes += "abc";
        }
        for (int n = 0; n < kLayers * kChannels; ++n) info.bytes += plane;
        // The layer part is padded to an even length, as the format asks.
        if (info.bytes.size() % 2) info.u8(0);
        file.u32(uint32_t(4 + info.bytes.size()));
        file.u32(uint32_t(info.bytes.size()));
        file.bytes += info.bytes;
        file.u16(0);
        return file.bytes;
    }();
    // A JPEG of 64 by 64 pixels whose frame header says 18,000 by 18,000 (972 MB, within the limit): its
    // data ends at the marker that ends the file, long before the rows it claims.
    const test::ScratchFolder folder;
    exportBitmap(folder / "small.jpg", BitmapFileType::Jpeg, sample(ImageMode::RGB, false, 64, 64));
    std::string jpeg = readFile(folder / "small.jpg");
    const size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // The frame header has the two-byte marker, a two-byte length and one byte of precision before
    // the height and width, hence offset 5. 0x4650 is 18,000, and only these four bytes change.
    jpeg.replace(frame + 5, 4, std::string("\x46\x50\x46\x50", 4));
    struct Case {
        const char* name;
        // A reference, since the layered file runs to megabytes; the strings it refers to live
        // until the end of the test.
        const std::string& bytes;
        const char* says;
    } cases[] = {
        {"tiles.tif", tiff, "分块"}, {"layers.psd", psd, "图层合计过大"}, {"claims.jpg", jpeg, "不完整"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child must leave by _exit on every path. Returning would run the rest of the tests a
        // second time and remove the scratch folder that the parent still uses.
        if (child == 0) {
            // The limit covers address space, so even reserving too much fails, without the memory
            // being touched. It is set in the child because a lowered hard limit can't be raised
            // again by an ordinary process.
            const rlimit most{size_t(2) << 30, size_t(2) << 30};
            setrlimit(RLIMIT_AS, &most);
            try {
                if (std::string_view(c.name).ends_with(".psd"))
                    readPsdLayers(c.bytes, c.name);
                else
                    readBitmap(std::make_shared<const std::string>(c.bytes), c.name);
                _exit(1);  // read
            } catch (const HostError& error) {
                // The message must hold both the file's name and the reason given in the table, so
                // being refused for some other cause counts as a failure.
                const std::string message = error.what();
                _exit(message.find(c.name) != std::string::npos && message.find(c.says) != std::string::npos
                          ? 0
                          : 2);
            } catch (...) {
                _exit(3);  // out of memory, or another failure than ours
            }
        }
        int status = 0;
        waitpid(child, &status, 0);
        // False if a signal ended the child, as a crash would; the exit code means something only
        // after this.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read, 2: another message, 3: another failure";
    }
}

TEST(Bitmaps, APressSheetIsWrittenInBandsWithinItsMemory) {
    // 1020 x 720 mm at 300 dpi in CMYK: 410 MB of samples, rendered and written a band at a time.
    const test::ScratchFolder folder;
    // This gives 12047 by 8504 pixels.
    const int width = int(std::lround(1020 / 25.4 * 300)), height = int(std::lround(720 / 25.4 * 300));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Peak memory is a high-water mark of the whole process, so it is measured in a child, where
    // earlier tests' peaks don't count.
    if (child == 0) {
        exportBitmap(folder / "sheet.tif", BitmapFileType::Tiff, {width, height, ImageMode::CMYK, false}, {},
                     [&](BandSink& sink) {
                         // One buffer serves all bands and takes about 3 MB: 12047 * 64 * 4 bytes.
                         Pixels band{.format = {width, 64, ImageMode::CMYK, false}};
                         for (int top = 0; top < height; top += 64) {
                             // 8504 rows are 132 bands of 64 and a last one of 56, so the height
                             // and the samples are set anew each time.
                             band.format.height = std::min(64, height - top);
                             band.samples.assign(size_t(width) * size_t(band.format.height) * 4,
                                                 uint8_t(top / 64));
                             sink.write(band);
                         }
                     });
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // The limit of 300 MB lies below the 410 MB of the whole picture, so holding the picture
        // in one piece at any moment would fail the test.
        _exit(usage.ru_maxrss < 300 * 1024 ? 0 : 1);  // kilobytes
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Only the size is read back, from the tags, without decoding the samples.
    TIFF* tiff = TIFFOpen((folder / "sheet.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t writtenWidth = 0, writtenHeight = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &writtenWidth);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &writtenHeight);
    TIFFClose(tiff);
    EXPECT_EQ(writtenWidth, uint32_t(width));
    EXPECT_EQ(writtenHeight, uint32_t(height));
}

}  // namespace
}  // namespace ovelin::drawing
