/*
 * Builds small PDFs around JPEG 2000 images, reads them with readPdf, lifts the shapes out of
 * their container and writes the drawing again. Each test first checks the bitmap's format and
 * sample count, then counts /JPXDecode objects in the output to tell a code stream that was kept
 * from one that was converted. Last, Ghostscript separates source and output into ink plates,
 * which are compared pixel by pixel within a tolerance. Everything is built afresh in each case,
 * so the cases share no state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "drawing/formats/ovl.h"
#include "drawing/pdf/jpx_fixture.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "drawing/pdf/writer.h"
#include "platform/files.h"
#include "support/plates.h"
#include "support/scratch_folder.h"

// Images of a file, however encoded, survive being looked into: written again as they came where nothing
// changed them, and decoded at their true size and samples otherwise.

namespace ovelin::drawing {
namespace {

using test::FixturePage;
using test::pdfOf;

/// Four by two pixels of `components` samples, each a ramp of its own.
std::vector<unsigned char> ramp(int components) {
    std::vector<unsigned char> samples;
    // Samples are interleaved, all components of a pixel before the next pixel. The modulo keeps
    // the sum in a byte: pixel 7, component 3 gives 224 + 180 = 404, stored as 148.
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < components; ++c)
            samples.push_back(static_cast<unsigned char>((i * 32 + c * 60) % 256));
    return samples;
}

TEST(ReaderImage, JpegTwoThousandImagesSurviveUnclippingAndPublishing) {
    for (const int components : {1, 3, 4}) {
        SCOPED_TRACE(components);
        const std::string space = components == 1   ? "/DeviceGray"
                                  : components == 3 ? "/DeviceRGB"
                                                    : "/DeviceCMYK";
        // 0 leaves the dictionary without a /ColorSpace, so only the code stream can tell the
        // colours; 1 names the device space; 2 refers to the embedded ICC profile.
        for (const int withSpace : {0, 1, 2}) {
            test::PdfBuilder builder;
            const std::string profile = components == 1   ? "default_gray.icc"
                                        : components == 3 ? "default_rgb.icc"
                                                          : "ps_cmyk.icc";
            const int icc = builder.addStream("/N " + std::to_string(components),
                                              readFile("/usr/share/color/icc/ghostscript/" + profile));
            const std::string codestream = test::jpxOf(4, 2, components, ramp(components));
            // An encoder that produced nothing stops the test here, before the reader could be
            // blamed for it.
            ASSERT_FALSE(codestream.empty());
            const int image = builder.addStream(
                "/Type /XObject /Subtype /Image /Width 4 /Height 2 /BitsPerComponent 8 /Filter /JPXDecode" +
                    (withSpace == 1   ? " /ColorSpace " + space
                     : withSpace == 2 ? " /ColorSpace [/ICCBased " + std::to_string(icc) + " 0 R]"
                                      : std::string()),
                codestream);
            // The matrix stretches the image's unit square to 80 by 40 points, so each of the 4 by
            // 2 pixels becomes a square of 20 points, with a blank margin around the image.
            const std::string file =
                pdfOf({FixturePage{"q 80 0 0 40 10 5 cm /Im Do Q",
                                   "<</XObject <</Im " + std::to_string(image) + " 0 R>>>>",
                                   "/MediaBox [0 0 100 50]"}},
                      {}, builder);
            Reading reading = readPdf(file, "图.pdf");
            Layer& layer = reading.drawing.pages.at(0).layers.at(0);
            // The list is copied in full before the assignment replaces the shapes, among them the
            // container it is read from.
            layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
            ASSERT_EQ(layer.shapes.size(), 1u);
            const Shape& bitmap = layer.shapes[0];
            ASSERT_EQ(bitmap.type, ShapeType::Bitmap);
            const ImageFormat format = bitmap.bitmap->image->format();
            EXPECT_EQ(format.width, 4);
            EXPECT_EQ(format.height, 2);
            EXPECT_EQ(format.channels(), components);
            const auto pixels = bitmap.bitmap->image->pixels();
            // Only the number of samples is checked here, 8 for grey up to 32 for CMYK; their
            // values are judged by the plates below.
            ASSERT_EQ(pixels->samples.size(), 8u * components);
            std::string written;
            ASSERT_NO_THROW(written = writePdf(reading.drawing));
            EXPECT_EQ(test::qpdfProblems(written), "");
            // Unchanged, it goes out as the bytes it came as; where its inks need converting, as its pixels.
            EXPECT_EQ(test::countObjects(test::qpdfObjects(written), "/JPXDecode"), 1u);
            std::string separated;
            ASSERT_NO_THROW(separated =
                                writePdf(reading.drawing, {.processColours = ProcessColours::Separated}));
            // Separating drops the code stream for three components, and for any image with an ICC
            // profile. Grey or CMYK in a device space, or with no space given, keeps it: four
            // components expect 1 with withSpace 1 but 0 with withSpace 2.
            EXPECT_EQ(test::countObjects(test::qpdfObjects(separated), "/JPXDecode"),
                      components == 3 || withSpace == 2 ? 0u : 1u);
            const test::Plates before = test::separateWithGhostscript(file, 300),
                               after = test::separateWithGhostscript(written, 300);
            for (const auto& [ink, plate] : before.plates) {
                ASSERT_TRUE(after.plates.count(ink)) << ink;
                size_t apart = 0;
                // The bytes are promoted to int before subtracting, so a negative difference
                // survives until std::abs. More than 13 of 255, about 5 %, counts as apart, and
                // one pixel in a hundred may be.
                for (size_t i = 0; i < plate.size(); ++i)
                    apart += std::abs(plate[i] - after.plates.at(ink)[i]) > 13;
                EXPECT_LE(apart, plate.size() / 100) << ink;
            }
        }
    }
}

// A layout program's JPEG 2000 image in an indexed space: its code stream holds one component of palette
// indices. Looked into, it keeps its bytes and palette where nothing converts it, prints as the palette says
// where something does, and saves.
TEST(ReaderImage, IndexedJpegTwoThousandImagesPrintThroughTheirPalette) {
    // 236 is 4 times 59, so the four bands are equally high.
    constexpr int kSide = 236;
    // Four bands of indices, the last a row of each entry in turn.
    std::vector<unsigned char> indices(kSide * kSide);
    // Row 60 holds index 60 / 59 = 1 throughout; from row 177 on the column decides, so column 5
    // holds 5 % 4 = 1.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) indices[y * kSide + x] = y < 177 ? y / 59 : x % 4;
    const std::string codestream = test::jpxOf(kSide, kSide, 1, indices);
    ASSERT_FALSE(codestream.empty());
    struct Case {
        // Either a PDF name used as it stands, or the marker "icc", replaced below once the
        // profile has an object number.
        const char* base;
        // The lengths are given because the palettes contain zero bytes, at which a plain C string
        // would end: four entries of four bytes, or of three.
        std::string palette;
        bool converted;  ///< Whether separating converts the palette's colours.
    } cases[] = {
        {"/DeviceCMYK", std::string("\xFF\x00\x00\x00\x00\xC0\x20\x00\x00\x00\x00\xFF\x10\x20\x30\x40", 16),
         false},
        {"icc", std::string("\xFF\x00\x00\x00\xFF\x00\x20\x40\xC0\xFF\xFF\xFF", 12), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        test::PdfBuilder builder;
        std::string base = c.base;
        if (base == "icc")
            base = "[/ICCBased " +
                   std::to_string(builder.addStream(
                       "/N 3", readFile("/usr/share/color/icc/ghostscript/default_rgb.icc"))) +
                   " 0 R]";
        const int lookup = builder.addStream("", c.palette);
        // The 3 after the base space is the highest index, not the number of entries. /Decode [0
        // 255] maps 8-bit samples to themselves, so they stay indices.
        const int image = builder.addStream(
            "/Type /XObject /Subtype /Image /Width 236 /Height 236 /BitsPerComponent 8 /Filter /JPXDecode"
            " /ColorSpace [/Indexed " +
                base + " 3 " + std::to_string(lookup) + " 0 R] /Decode [0 255]",
            codestream);
        const std::string file = pdfOf({FixturePage{"q 80 0 0 80 10 10 cm /Im Do Q",
                                                    "<</XObject <</Im " + std::to_string(image) + " 0 R>>>>",
                                                    "/MediaBox [0 0 100 100]"}},
                                       {}, builder);
        Reading reading = readPdf(file, "图.pdf");
        Layer& layer = reading.drawing.pages.at(0).layers.at(0);
        layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
        ASSERT_EQ(layer.shapes.size(), 1u);
        const Image& picture = *layer.shapes[0].bitmap->image;
        // The image reports the channels of the palette's colours, not the single component of its
        // code stream.
        EXPECT_EQ(picture.format().channels(), c.converted ? 3 : 4);
        std::shared_ptr<const Pixels> pixels;
        ASSERT_NO_THROW(pixels = picture.pixels());
        ASSERT_EQ(pixels->samples.size(), size_t(kSide) * kSide * picture.format().channels());

        std::string written, separated;
        // Both strings are declared outside the macros, whose statements run in a scope of their
        // own.
        ASSERT_NO_THROW(written = writePdf(reading.drawing));
        ASSERT_NO_THROW(separated = writePdf(reading.drawing, {.processColours = ProcessColours::Separated}));
        EXPECT_EQ(test::qpdfProblems(written), "");
        EXPECT_EQ(test::qpdfProblems(separated), "");
        // Unconverted, the code stream goes out as it came, over its palette.
        const std::vector<std::string> objects = test::qpdfObjects(written);
        EXPECT_EQ(test::countObjects(objects, "/JPXDecode"), 1u);
        EXPECT_EQ(test::countObjects(objects, "/Indexed"), 1u);
        EXPECT_EQ(test::countObjects(test::qpdfObjects(separated), "/JPXDecode"), c.converted ? 0u : 1u);
        test::ScratchFolder folder;
        ASSERT_NO_THROW(saveOvl(reading.drawing, folder / "图.ovl"));
        std::string reopened;
        // This output is written from the drawing loaded back, so it shows whether the image and
        // its palette survive saving.
        ASSERT_NO_THROW(reopened = writePdf(loadOvl(folder / "图.ovl")));

        // The source is separated once and serves as the reference for all three outputs.
        const test::Plates source = test::separateWithGhostscript(file, 150);
        for (const std::string* out : {&written, &separated, &reopened}) {
            const test::Plates plates = test::separateWithGhostscript(*out, 150);
            for (const char* ink : {"Cyan", "Magenta", "Yellow", "Black"}) {
                const std::vector<unsigned char>& before = source.plates.at(ink);
                ASSERT_TRUE(plates.plates.count(ink)) << ink;
                const std::vector<unsigned char>& after = plates.plates.at(ink);
                // Equal sizes keep the index into the second plate within bounds in the loop
                // below.
                ASSERT_EQ(before.size(), after.size());
                size_t apart = 0;
                // The RGB palette separates through another conversion than Ghostscript's: a little more
                // way is given there.
                const int within = c.converted ? 20 : 3;
                for (size_t i = 0; i < before.size(); ++i) apart += std::abs(before[i] - after[i]) > within;
                // Half a percent may differ: 200 pixels on a plate of 40,000.
                EXPECT_LE(apart, before.size() / 200) << ink;
            }
        }
    }
}

}  // namespace
}  // namespace ovelin::drawing
