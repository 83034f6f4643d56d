/*
 * Builds small PDF pages in memory, reads them back and renders each one twice: as the imported
 * page shape, and as the shapes its contents give. Both renderings must land on the same expected
 * ink levels, which are computed apart from the renderer with the colour conversion functions. One
 * test uses colours with embedded ICC profiles, the other plain device RGB reached by six
 * different routes. Each page is laid out in equal parts of flat colour, so that one pixel in the
 * middle of a part stands for all of it.
 */
#include <gtest/gtest.h>

#include "drawing/colour/colour_models.h"
#include "drawing/pdf/ink_space.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "drawing/render/render.h"
#include "platform/files.h"
#include "support/profiles.h"

// Colours and pictures measured by a profile of their own reach the plates through it, whether a page is
// still as it came or its contents are our own shapes.

namespace ovelin::drawing {
namespace {

const std::string kCmykProfile = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";

TEST(RenderProfiles, AnUntouchedPageAndItsShapesPrintTheirProfilesColours) {
    const std::string rgbProfile = test::linearRgbProfile(), cmykProfile = readFile(kCmykProfile);
    test::PdfBuilder builder;
    // The stream's number is needed to refer to it from the colour space, so the profiles go into
    // the builder before anything that uses them. /N gives the number of channels and has to agree
    // with the profile.
    const int rgb = builder.addStream("/N 3", rgbProfile);
    const int cmyk = builder.addStream("/N 4", cmykProfile);
    const std::string rgbSpace = "[/ICCBased " + std::to_string(rgb) + " 0 R]";
    const std::string cmykSpace = "[/ICCBased " + std::to_string(cmyk) + " 0 R]";
    // One pixel, stretched over its part of the page by the cm operator, gives a flat area with no
    // neighbouring samples to blend with.
    const auto image = [&](const std::string& space, const std::string& samples) {
        return builder.addStream(
            "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
            "/ColorSpace " +
                space,
            samples);
    };
    const int rgbImage = image(rgbSpace, "\xC8\x40\x20");
    const int cmykImage = image(cmykSpace, std::string("\x30\x60\x90\x20", 4));
    // A fill, an RGB picture and a CMYK picture, a third of the page each.
    const std::string file = test::pdfOf(
        {{"/C cs 0.2 0.5 0.8 scn 0 0 30 90 re f q 30 0 0 90 30 0 cm /R Do Q q 30 0 0 90 60 0 cm /K Do Q",
          "<</ColorSpace <</C " + rgbSpace + ">> /XObject <</R " + std::to_string(rgbImage) + " 0 R /K " +
              std::to_string(cmykImage) + " 0 R>>>>",
          "/MediaBox [0 0 90 90]"}},
        {}, builder);

    const auto rgbColour = ColourProfile::of(rgbProfile, 3);
    const auto cmykColour = ColourProfile::of(cmykProfile, 4);
    ASSERT_TRUE(rgbColour && cmykColour);
    const auto inks = [](const std::vector<uint8_t>& pixels) {
        return std::array<int, 4>{pixels[0], pixels[1], pixels[2], pixels[3]};
    };
    // PDF components run from 0 to 1 and Colour::rgb from 0 to 255, so 0.2 becomes 51. The profile
    // has to be attached before separating, or the numbers would be taken as ordinary RGB. The
    // result is in percent, and 2.55 brings it to the 0 to 255 of the raster.
    const auto fill = [&](double r, double g, double b) {
        Colour colour = Colour::rgb(r * 255, g * 255, b * 255);
        colour.profile = rgbColour;
        const Cmyk c = separate(colour);
        return std::array<int, 4>{int(std::lround(c[0] * 2.55)), int(std::lround(c[1] * 2.55)),
                                  int(std::lround(c[2] * 2.55)), int(std::lround(c[3] * 2.55))};
    };
    const std::array<int, 4> wanted[3] = {
        fill(0.2, 0.5, 0.8),
        inks(pressCmykPixels(*rgbColour, std::vector<uint8_t>{0xC8, 0x40, 0x20})),
        inks(pressCmykPixels(*cmykColour, std::vector<uint8_t>{0x30, 0x60, 0x90, 0x20})),
    };
    // As if there were no profile: the screen's RGB, and the CMYK samples as they stand.
    const std::array<int, 4> plain[3] = {
        inks(separateRgbPixels(std::vector<uint8_t>{51, 128, 204})),
        inks(separateRgbPixels(std::vector<uint8_t>{0xC8, 0x40, 0x20})),
        {0x30, 0x60, 0x90, 0x20},
    };

    const Reading reading = readPdf(file, "色.pdf");
    const Shape& page = reading.drawing.pages.at(0).layers.at(0).shapes.at(0);
    // Imported pages lie centred on the origin, so the area rendered is centred there too.
    const Box area = Box::around({0, 0}, reading.drawing.pages[0].info.size.value());
    struct Case {
        const char* what;
        std::vector<Shape> shapes;
    };
    const Case cases[] = {
        {"the page as it came", {page}},
        {"its contents as our shapes", page.contents->shapes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At 72 dpi a pixel is one point, which lets the sampling below use the page's own
        // coordinates.
        const InkRaster raster = renderInks(Scene{area, c.shapes}, {.dpi = 72});
        ASSERT_EQ(raster.width, 90);
        EXPECT_EQ(raster.inks.size(), 4u) << "no plate of the profiles' own";
        for (int part = 0; part < 3; ++part) {
            SCOPED_TRACE(part);
            // Samples are interleaved, one byte an ink. For part 1 this is row 45, column 45: (45
            // x 90 + 45) x 4 = 16380.
            const size_t at = (45 * size_t(raster.width) + 15 + 30 * part) * raster.inks.size();
            int furthest = 0, fromPlain = 0;
            for (size_t ink = 0; ink < 4; ++ink) {
                furthest = std::max(furthest, std::abs(raster.samples[at + ink] - wanted[part][ink]));
                fromPlain = std::max(fromPlain, std::abs(wanted[part][ink] - plain[part][ink]));
            }
            EXPECT_LE(furthest, 3);
            // Guards the check above: if the profile gave nearly the same inks as no profile, a
            // renderer that ignored it would pass as well.
            EXPECT_GE(fromPlain, 20) << "a profile that tells apart";
        }
    }
}

TEST(RenderProfiles, DeviceRgbShowsAndSeparatesAlikeUntouchedAndAsOurShapes) {
    // Device RGB set by rg, through a colour space by name, in a picture, an indexed picture and a form:
    // the press's conversion, as our shapes' RGB goes, also while the page is as it came.
    test::PdfBuilder builder;
    // The length is passed because the second byte is zero, where a string made from the literal
    // alone would end.
    const int image = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
        std::string("\xEC\x00\x8B", 3));
    // The palette has two entries, numbered 0 and 1, and the single sample picks the second,
    // EC008B.
    const int indexed = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
        "/ColorSpace [/Indexed /DeviceRGB 1 <000000EC008B>]",
        std::string("\x01", 1));
    const int form = builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 180 30] /Resources <<>>",
                                       "0.925 0 0.545 rg 150 0 30 30 re f");
    // Six parts of 30 points: rg fill, named space, picture, indexed picture, stroke, form. The
    // stroke of width 10 reaches 5 inwards from each side of a 10 point square, so it closes over
    // the middle, where the pixel is read.
    const std::string file =
        test::pdfOf({{"0.925 0 0.545 rg 0 0 30 30 re f /S cs 0.925 0 0.545 sc 30 0 30 30 re f "
                      "q 30 0 0 30 60 0 cm /I Do Q q 30 0 0 30 90 0 cm /X Do Q "
                      "0.925 0 0.545 RG 10 w 130 10 10 10 re S /F Do",
                      "<</ColorSpace <</S /DeviceRGB>> /XObject <</I " + std::to_string(image) + " 0 R /X " +
                          std::to_string(indexed) + " 0 R /F " + std::to_string(form) + " 0 R>>>>",
                      "/MediaBox [0 0 180 30]"}},
                    {}, builder);
    // The same colour as in the page: 0.925 x 255 rounds to 236 and 0.545 x 255 to 139, which are
    // also the bytes EC and 8B of the pictures.
    const std::vector<uint8_t> press = separateRgbPixels(std::vector<uint8_t>{236, 0, 139});

    const Reading reading = readPdf(file, "色.pdf");
    const Shape& page = reading.drawing.pages.at(0).layers.at(0).shapes.at(0);
    const Box area = Box::around({0, 0}, reading.drawing.pages[0].info.size.value());
    struct Case {
        const char* what;
        std::vector<Shape> shapes;
    };
    const Case cases[] = {
        {"the page as it came", {page}},
        {"its contents as our shapes", page.contents->shapes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InkRaster raster = renderInks(Scene{area, c.shapes}, {.dpi = 72});
        ASSERT_EQ(raster.width, 180);
        ASSERT_EQ(raster.inks.size(), 4u);
        for (int part = 0; part < 6; ++part) {
            SCOPED_TRACE(part);
            const size_t at = (15 * size_t(raster.width) + 15 + 30 * part) * raster.inks.size();
            for (size_t ink = 0; ink < 4; ++ink) EXPECT_NEAR(raster.samples[at + ink], press[ink], 3) << ink;
        }
    }
}

}  // namespace
}  // namespace ovelin::drawing
