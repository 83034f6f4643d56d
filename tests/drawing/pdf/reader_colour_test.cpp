#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "drawing/colour/colour_models.h"
#include "drawing/formats/ovl.h"
#include "drawing/pdf/ink_space.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "drawing/pdf/writer.h"
#include "platform/files.h"
#include "support/plates.h"
#include "support/scratch_folder.h"

// Colour measured by a profile of the file's own comes in as colour of its kind, with the profile kept.

namespace ovelin::drawing {
namespace {

using test::FixturePage;
using test::pdfOf;
using ::testing::HasSubstr;

const std::string kRgbProfile = "/usr/share/color/icc/ghostscript/default_rgb.icc";
const std::string kGreyProfile = "/usr/share/color/icc/ghostscript/default_gray.icc";
const std::string kCmykProfile = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";

std::vector<Shape> shapesOf(Reading& reading) {
    return reading.drawing.pages.at(0).layers.at(0).shapes.at(0).contents->shapes();
}

/// The file's page with its contents taken out of their container, as an operator unclips it, then
/// `change` applied to them, written again.
std::string unclipped(const std::string& file, const std::function<void(std::vector<Shape>&)>& change = {}) {
    Reading reading = readPdf(file, "色.pdf");
    Layer& layer = reading.drawing.pages.at(0).layers.at(0);
    layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
    if (change) change(layer.shapes);
    return writePdf(reading.drawing);
}

/// The share of pixels of the plates of two files at 300 dpi that differ by more than 5 % ink from the same
/// pixel and its neighbours in the other file (edges may move a pixel), counted over the box `where` (in mm
/// from the lower-left corner) and outside it.
struct Apart {
    double inside = 0;
    double outside = 0;
};
constexpr double kDpi = 300;
Apart platesApart(const std::string& a, const std::string& b, const Box& where = {}) {
    const test::Plates first = test::separateWithGhostscript(a, kDpi),
                       second = test::separateWithGhostscript(b, kDpi);
    EXPECT_EQ(first.width, second.width);
    EXPECT_EQ(first.height, second.height);
    std::set<std::string> inks;
    for (const auto& [ink, coverage] : first.plates) inks.insert(ink);
    for (const auto& [ink, coverage] : second.plates) inks.insert(ink);
    const int width = first.width, height = first.height;
    const std::vector<unsigned char> blank(static_cast<size_t>(width) * height, 0);
    const auto plate = [&](const test::Plates& plates,
                           const std::string& ink) -> const std::vector<unsigned char>& {
        const auto found = plates.plates.find(ink);
        return found == plates.plates.end() ? blank : found->second;
    };
    const auto near = [&](const std::vector<unsigned char>& from, const std::vector<unsigned char>& to,
                          int column, int row) {
        if (std::abs(from[row * width + column] - to[row * width + column]) <= 13) return true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int c = column + dx, r = row + dy;
                if (c < 0 || r < 0 || c >= width || r >= height) continue;
                if (std::abs(from[row * width + column] - to[r * width + c]) <= 13) return true;
            }
        return false;
    };
    std::vector<std::pair<const std::vector<unsigned char>*, const std::vector<unsigned char>*>> pairs;
    for (const std::string& ink : inks) pairs.emplace_back(&plate(first, ink), &plate(second, ink));
    Apart apart;
    double in = 0, out = 0;
    const double mmPerPixel = 25.4 / kDpi;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const Point at{(column + 0.5) * mmPerPixel, (height - row - 0.5) * mmPerPixel};
            const bool inside = where.contains(at);
            bool differs = false;
            for (const auto& [x, y] : pairs)
                differs = differs || !near(*x, *y, column, row) || !near(*y, *x, column, row);
            (inside ? in : out) += 1;
            (inside ? apart.inside : apart.outside) += differs;
        }
    if (in > 0) apart.inside /= in;
    if (out > 0) apart.outside /= out;
    return apart;
}

/// A page of 200 by 100 points: an RGB square, grey text, a CMYK outline and an RGB image, each in a space
/// of an ICC profile, and a DeviceCMYK square.
std::string iccFile() {
    test::PdfBuilder builder;
    const auto profile = [&](const std::string& path, int n) {
        return std::to_string(builder.addStream("/N " + std::to_string(n), readFile(path))) + " 0 R";
    };
    const std::string rgb = profile(kRgbProfile, 3), grey = profile(kGreyProfile, 1),
                      cmyk = profile(kCmykProfile, 4);
    const int image =
        builder.addStream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace [/ICCBased " + rgb +
                              "] /BitsPerComponent 8",
                          std::string("\xFF\x00\x00\x00\x80\xFF", 6));
    const std::string program = readFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    const int font = test::addTrueTypeFont(builder, program, "LiberationSans");
    const std::string resources = "<</ColorSpace <</R [/ICCBased " + rgb + "] /G [/ICCBased " + grey +
                                  "] /C [/ICCBased " + cmyk + "]>> /XObject <</Im " + std::to_string(image) +
                                  " 0 R>> /Font <</F1 " + std::to_string(font) + " 0 R>>>>";
    return pdfOf({FixturePage{"/R cs 0.9 0.2 0.1 scn 10 10 40 40 re f "
                              "BT /F1 30 Tf /G cs 0.3 scn 60 20 Td (Ink) Tj ET "
                              "/C CS 0.1 0.7 0.2 0.05 SCN 4 w 120 10 30 30 re S "
                              "q 40 0 0 20 150 60 cm /Im Do Q "
                              "0 0 1 0 k 10 60 20 20 re f",
                              resources}},
                 {}, builder);
}

TEST(ReaderColour, IccColourComesInAsItsKindWithItsProfile) {
    Reading reading = readPdf(iccFile(), "色.pdf");
    const std::vector<Shape> shapes = shapesOf(reading);
    ASSERT_EQ(shapes.size(), 5u);
    const Colour& square = shapes[0].fill->colour;
    EXPECT_EQ(square.type, ColorType::RGB);
    EXPECT_NEAR(square.components[0], 0.9 * 255, 0.01);
    ASSERT_TRUE(square.profile);
    EXPECT_EQ(square.profile->model, ColorType::RGB);
    EXPECT_EQ(shapes[1].type, ShapeType::Text);
    EXPECT_EQ(shapes[1].fill->colour.type, ColorType::Gray);
    ASSERT_TRUE(shapes[1].fill->colour.profile);
    EXPECT_EQ(shapes[2].outline->colour.type, ColorType::CMYK);
    ASSERT_TRUE(shapes[2].outline->colour.profile);
    EXPECT_EQ(shapes[2].outline->colour.profile->model, ColorType::CMYK);
    ASSERT_EQ(shapes[3].type, ShapeType::Bitmap);
    EXPECT_EQ(shapes[3].bitmap->image->format().mode, ImageMode::RGB);
    ASSERT_TRUE(shapes[3].bitmap->image->profile());
    EXPECT_FALSE(shapes[4].fill->colour.profile);
    // Colours of one profile share it.
    Reading again = readPdf(iccFile(), "色.pdf");
    EXPECT_EQ(shapesOf(again)[0].fill->colour.profile, square.profile);

    // Conversion goes through the file's profile, not the program's RGB: the press CMYK of a profile's
    // colour is not the CMYK of the same values in plain RGB.
    const Colour cmyk = convertColour(shapes[2].outline->colour, ColorType::CMYK);
    EXPECT_FALSE(cmyk.profile);
    EXPECT_EQ(cmyk.type, ColorType::CMYK);
    const Cmyk own = separate(shapes[2].outline->colour);
    double moved = 0;
    for (int i = 0; i < 4; ++i)
        moved = std::max(moved, std::abs(own[i] - shapes[2].outline->colour.components[i]));
    EXPECT_GT(moved, 1);  // The file's CMYK is not the press's.
}

TEST(ReaderColour, ValuesComeInAsTheFileWroteThem) {
    // Tenths are no binary fractions: read through a float, 0.1 of cyan would be 10.000000149 per cent, and
    // taken as a double times 100, 0.29 would be 28.999999999999996 (times 255, 73.94999999999999), which
    // the check and the colour list show an operator.
    test::PdfBuilder builder;
    const int profile = builder.addStream("/N 3", readFile(kRgbProfile));
    const std::string resources =
        "<</ColorSpace <</Gold [/Separation /Gold /DeviceCMYK <</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0]"
        " /C1 [0 0.56 0.53999 0.1] /N 1>>] /R [/ICCBased " +
        std::to_string(profile) + " 0 R]>>>>";
    Reading reading = readPdf(pdfOf({FixturePage{"0.07 0.29 0.58 0.56 k 0 0 10 10 re f "
                                                 "0.1 0.29 0.3 rg 20 0 10 10 re f "
                                                 "0.29 g 40 0 10 10 re f "
                                                 "/Gold cs 0.29 scn 60 0 10 10 re f "
                                                 "/R cs 0.9 0.1 0.6 scn 80 0 10 10 re f",
                                                 resources}},
                                    {}, builder),
                              "色.pdf");
    const std::vector<Shape> shapes = shapesOf(reading);
    ASSERT_EQ(shapes.size(), 5u);
    const struct {
        ColorType type;
        std::vector<double> components;
    } expected[] = {
        {ColorType::CMYK, {7, 29, 58, 56}},   {ColorType::RGB, {25.5, 73.95, 76.5}},
        {ColorType::Gray, {73.95}},           {ColorType::Spot, {29}},
        {ColorType::RGB, {229.5, 25.5, 153}},
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        const Colour& colour = shapes[i].fill->colour;
        EXPECT_EQ(colour.type, expected[i].type);
        // To the last bit: what is shown is the number as it reads.
        for (size_t c = 0; c < expected[i].components.size(); ++c)
            EXPECT_EQ(colour.components[c], expected[i].components[c]) << "component " << c;
    }
    // The spot's own CMYK, from its tint function, too.
    ASSERT_TRUE(shapes[3].fill->colour.ink);
    EXPECT_EQ(shapes[3].fill->colour.ink->equivalent[1], 56);
    EXPECT_EQ(shapes[3].fill->colour.ink->equivalent[2], 53.999);
}

TEST(ReaderColour, PublishedItPrintsAsTheSourceAndKeepsItsProfiles) {
    const std::string file = iccFile();
    const std::string written = unclipped(file);
    EXPECT_EQ(test::qpdfProblems(written), "");
    const std::vector<std::string> objects = test::qpdfObjects(written);
    EXPECT_GE(test::countObjects(objects, "/ICCBased"), 3u);
    EXPECT_EQ(test::countObjects(objects, "/DeviceRGB"),
              test::countObjects(objects, "/Alternate /DeviceRGB"));
    const Apart apart = platesApart(file, written);
    EXPECT_LE(apart.outside, 0.002);

    // A colour changed changes the plates there alone, and goes out in the inks it names.
    const std::string changed = unclipped(
        file, [](std::vector<Shape>& shapes) { shapes[0].fill = Fill::uniform(Colour::cmyk(0, 100, 0, 0)); });
    const Apart moved =
        platesApart(file, changed, Box{9 * kMmPerPoint, 9 * kMmPerPoint, 42 * kMmPerPoint, 42 * kMmPerPoint});
    EXPECT_GT(moved.inside, 0.5);
    EXPECT_LE(moved.outside, 0.002);
}

TEST(ReaderColour, OverprintKeepsItsModeAsPdfMeansIt) {
    // Over cyan: magenta overprinting in mode 0 knocks the cyan out, in mode 1 it does not; white
    // overprinting in mode 1 disappears, in mode 0 it knocks out; grey overprinting knocks out cyan, magenta
    // and yellow whatever the mode.
    const std::string resources =
        "<</ExtGState <</Z <</OP true /op true /OPM 0>> /One <</OP true /op true /OPM 1>>>>>>";
    const std::string file =
        pdfOf({FixturePage{"0.6 0 0 0 k 0 0 200 100 re f "
                           "/Z gs 0 1 0 0 k 10 10 30 30 re f "
                           "/One gs 0 1 0 0 k 50 10 30 30 re f "
                           "0 0 0 0 k 90 10 30 30 re f "
                           "/Z gs 0 0 0 0 k 130 10 30 30 re f "
                           "/One gs 0.5 g 10 60 30 30 re f",
                           resources}});
    Reading reading = readPdf(file, "色.pdf");
    const std::vector<Shape> shapes = shapesOf(reading);
    ASSERT_EQ(shapes.size(), 6u);
    EXPECT_TRUE(shapes[1].overprintsZeros);
    EXPECT_FALSE(shapes[2].overprintsZeros);
    EXPECT_EQ(shapes[5].fill->colour.type, ColorType::Gray);

    const std::string written = unclipped(file);
    EXPECT_LE(platesApart(file, written).outside, 0.002);
    const test::Plates plates = test::separateWithGhostscript(written, 72);
    const auto at = [](double x, double y) { return Point{x * kMmPerPoint, y * kMmPerPoint}; };
    EXPECT_LT(plates.at("Cyan", at(25, 25)), 5);
    EXPECT_GT(plates.at("Cyan", at(65, 25)), 55);
    EXPECT_GT(plates.at("Cyan", at(105, 25)), 55);
    EXPECT_LT(plates.at("Cyan", at(145, 25)), 5);
    EXPECT_LT(plates.at("Cyan", at(25, 75)), 5);
    EXPECT_GT(plates.at("Black", at(25, 75)), 40);

    // A colour changed keeps the shape's mode: the mode-0 square in yellow still knocks the cyan out, and
    // nothing else moves.
    const std::string changed = unclipped(
        file, [](std::vector<Shape>& shapes) { shapes[1].fill = Fill::uniform(Colour::cmyk(0, 0, 100, 0)); });
    const Apart moved = platesApart(
        written, changed, Box{9 * kMmPerPoint, 9 * kMmPerPoint, 32 * kMmPerPoint, 32 * kMmPerPoint});
    EXPECT_LE(moved.outside, 0.002);
    EXPECT_LT(test::separateWithGhostscript(changed, 72).at("Cyan", at(25, 25)), 5);
}

TEST(ReaderColour, WhatAnOverprintingColourKnocksOutStaysKnockedOut) {
    // Over a ground of cyan, yellow and black, each overprinting. In mode 0, a CMYK white, a grey and a
    // black of 50 % knock out the inks they leave at zero, as does a white whose path is then stroked
    // without overprint (one shape of ours for both). In mode 1, so do a DeviceN colour of the four
    // process inks at zero (it paints every ink it names), a grey, an RGB white and a CMYK colour of a
    // profile of its own (they reach the plates converted); a separation of black alone leaves the others.
    test::PdfBuilder builder;
    const int rgb = builder.addStream("/N 3", readFile(kRgbProfile)),
              cmyk = builder.addStream("/N 4", readFile(kCmykProfile)),
              four = builder.addStream("/FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1]",
                                       "{}");
    const std::string black = "/FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1";
    const std::string resources =
        "<</ExtGState <</Z <</OP true /op true /OPM 0>> /One <</OP true /op true /OPM 1>>"
        " /Off <</OP false /op false>>>>"
        " /ColorSpace <</N [/DeviceN [/Cyan /Magenta /Yellow /Black] /DeviceCMYK " +
        std::to_string(four) + " 0 R] /K [/Separation /Black /DeviceCMYK <<" + black + ">>] /R [/ICCBased " +
        std::to_string(rgb) + " 0 R] /C [/ICCBased " + std::to_string(cmyk) + " 0 R]>>>>";
    const std::string file = pdfOf(
        {FixturePage{"0.6 0 0.6 0.2 k 0 0 200 100 re f "
                     "/Z gs 0 0 0 0 k 10 10 20 20 re f 0.5 g 40 10 20 20 re f 0 0 0 0.5 k 70 10 20 20 re f "
                     "/One gs /N cs 0 0 0 0 scn 10 60 20 20 re f 0.5 g 40 60 20 20 re f "
                     "/R cs 1 1 1 scn 70 60 20 20 re f /C cs 0 0 0 0.5 scn 100 60 20 20 re f "
                     "/K cs 0.5 scn 130 60 20 20 re f "
                     "/Z gs 0 0 0 0 k 100 10 20 20 re f /Off gs 0 0 0 1 K 2 w 100 10 20 20 re S",
                     resources}},
        {}, builder);
    const auto at = [](double x, double y) { return Point{x * kMmPerPoint, y * kMmPerPoint}; };
    const Point knocksOut[] = {at(20, 20), at(50, 20), at(80, 20), at(110, 20),
                               at(20, 70), at(50, 70), at(80, 70), at(110, 70)};
    const test::Plates source = test::separateWithGhostscript(file, 72);
    for (const Point& p : knocksOut) EXPECT_LT(source.at("Cyan", p), 30) << p.x << " " << p.y;
    EXPECT_GT(source.at("Cyan", at(140, 70)), 55);

    const std::string written = unclipped(file);
    EXPECT_EQ(test::qpdfProblems(written), "");
    EXPECT_LE(platesApart(file, written).outside, 0.002);

    // Given another colour, each keeps what it knocks out: in CMYK white, all but the black separation
    // still take the ground away.
    const std::string white = unclipped(file, [](std::vector<Shape>& shapes) {
        for (Shape& shape : shapes)
            if (shape.overprintsFill) shape.fill = Fill::uniform(Colour::cmyk(0, 0, 0, 0));
    });
    const test::Plates changed = test::separateWithGhostscript(white, 72);
    for (const Point& p : knocksOut) {
        EXPECT_LT(changed.at("Cyan", p), 30) << p.x << " " << p.y;
        EXPECT_LT(changed.at("Black", p), 30) << p.x << " " << p.y;
    }
    EXPECT_GT(changed.at("Cyan", at(140, 70)), 55);
    EXPECT_GT(changed.at("Black", at(140, 70)), 15);

    // Saved as our own file and opened again, the page prints as the source does.
    test::ScratchFolder folder;
    Reading reading = readPdf(file, "色.pdf");
    Layer& layer = reading.drawing.pages.at(0).layers.at(0);
    layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
    saveOvl(reading.drawing, folder / "色.ovl");
    EXPECT_LE(platesApart(file, writePdf(loadOvl(folder / "色.ovl"))).outside, 0.002);
}

TEST(ReaderColour, CmykOfAProfileOtherThanTheOutputIntentsKeepsIt) {
    // The file is made for the program's own CMYK, its output intent; fills, text and images measured by
    // another CMYK profile, in an ICC-based space or as device CMYK under a /DefaultCMYK (of the page, or
    // of a form), print converted through it, and must still once unclipped; the default stands for device
    // CMYK also as the base of an image's palette. Under a default of the output intent's profile, device
    // CMYK stays device CMYK.
    const std::string device =
        "0.8 0.1 0.1 0 k 10 10 60 60 re f BT /F1 30 Tf 0.1 0.7 0.2 0 k 80 60 Td (Ink) Tj ET "
        "q 40 0 0 40 80 10 cm /Dm Do Q q 40 0 0 40 130 10 cm /Ix Do Q";
    const struct {
        std::string name;
        std::string content;
        std::string defaults;  ///< The page's colour spaces beside the ICC-based one.
        bool measured;         ///< Whether the shapes keep the other profile.
    } cases[] = {
        {"ICC-based", "/C cs 0.8 0.1 0.1 0 scn 10 10 60 60 re f q 40 0 0 40 80 10 cm /Im Do Q", "", true},
        {"device CMYK under the page's default", device, "/DefaultCMYK [/ICCBased 1 0 R]", true},
        {"device CMYK under a form's default", "/Fm Do", "", true},
        {"device CMYK under a default of the output intent's profile", device,
         "/DefaultCMYK [/ICCBased 2 0 R]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PdfBuilder builder;
        ASSERT_EQ(builder.addStream("/N 4", readFile(kCmykProfile)), 1);
        const int intent =
            builder.addStream("/N 4", readFile("/usr/share/color/icc/ghostscript/default_cmyk.icc"));
        ASSERT_EQ(intent, 2);
        const std::string samples("\xFF\x00\x00\x00\x00\xFF\x40\x00\x20\x00\xFF\x00\x00\x00\x00\x80", 16);
        const int image = builder.addStream(
            "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace [/ICCBased 1 0 R] "
            "/BitsPerComponent 8",
            samples);
        const int device = builder.addStream(
            "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceCMYK /BitsPerComponent 8",
            samples);
        const int indexed = builder.addStream(
            "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace [/Indexed "
            "/DeviceCMYK 3 <00800000 FF000000 0040FF00 20000080>]",
            std::string("\x00\x01\x02\x03", 4));
        const int form = builder.addStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources <</ColorSpace <</DefaultCMYK "
            "[/ICCBased 1 0 R]>> /XObject <</Dm " +
                std::to_string(device) + " 0 R>>>>",
            "0.8 0.1 0.1 0 k 10 10 60 60 re f q 40 0 0 40 80 10 cm /Dm Do Q");
        const int font = test::addTrueTypeFont(
            builder, readFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"),
            "LiberationSans");
        const std::string resources = "<</ColorSpace <</C [/ICCBased 1 0 R] " + c.defaults +
                                      ">> /XObject <</Im " + std::to_string(image) + " 0 R /Dm " +
                                      std::to_string(device) + " 0 R /Ix " + std::to_string(indexed) +
                                      " 0 R /Fm " + std::to_string(form) + " 0 R>> /Font <</F1 " +
                                      std::to_string(font) + " 0 R>>>>";
        const std::string file =
            pdfOf({FixturePage{c.content, resources}}, {}, builder,
                  "/OutputIntents [<</Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (CMYK) "
                  "/DestOutputProfile " +
                      std::to_string(intent) + " 0 R>>]");
        Reading reading = readPdf(file, "色.pdf");
        size_t measured = 0;
        std::function<void(const std::vector<Shape>&)> ofProfile = [&](const std::vector<Shape>& shapes) {
            for (const Shape& shape : shapes) {
                if (shape.contents) {
                    ofProfile(shape.contents->shapes());
                } else {
                    const Shared<ColourProfile> profile =
                        shape.bitmap ? shape.bitmap->image->profile() : shape.fill->colour.profile;
                    ++measured;
                    if (!c.measured) {
                        EXPECT_FALSE(profile);
                        continue;
                    }
                    ASSERT_TRUE(profile);
                    EXPECT_EQ(profile->bytes, readFile(kCmykProfile));
                }
            }
        };
        ofProfile(shapesOf(reading));
        EXPECT_GE(measured, 2u);
        const std::string written = unclipped(file);
        EXPECT_EQ(test::qpdfProblems(written), "");
        EXPECT_LE(platesApart(file, written).outside, 0.002);
    }
}

TEST(ReaderColour, ColoursOfSeveralInksBecomeOneShapeAnInk) {
    // Over magenta, with gold and silver below: colours of process inks and spots, or of several spots,
    // painted by one operator each.
    const std::string tint = "/FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /N 1";
    const std::string spaces =
        "/Gold [/Separation /Gold /DeviceCMYK <<" + tint +
        " /C1 [0 0.2 1 0]>>] "
        "/Silver [/Separation /Silver /DeviceCMYK <<" +
        tint +
        " /C1 [0 0 0 0.3]>>] "
        "/CG [/DeviceN [/Cyan /Gold] /DeviceCMYK 1 0 R] /GS [/DeviceN [/Gold /Silver] /DeviceCMYK 1 0 R] "
        "/CM [/DeviceN [/Cyan /Magenta] /DeviceCMYK 1 0 R] /GN [/DeviceN [/Gold /None] /DeviceCMYK 1 0 R] "
        "/KG [/DeviceN [/Black /Gold] /DeviceCMYK 1 0 R]";
    const std::string resources =
        "<</ColorSpace <<" + spaces +
        ">> /ExtGState <</Over <</OP true /op true /OPM 1>>>> /Font <</F1 4 0 R>>"
        " /Shading <</Sh <</ShadingType 2 /ColorSpace [/DeviceN [/Cyan /Gold] /DeviceCMYK 1 0 R]"
        " /Coords [20 0 60 0] /Function <</FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 0] /N 1>>>>"
        " /Sh2 <</ShadingType 2 /ColorSpace [/DeviceN [/Gold /Silver] /DeviceCMYK 1 0 R]"
        " /Coords [20 0 60 0] /Function <</FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 0] /N 1>>>>>>>>";
    const struct {
        std::string name;
        std::string content;
        size_t parts;  ///< The shapes that the painting becomes.
    } cases[] = {
        {"process and spot", "/CG cs 0.7 0.4 scn 20 20 40 40 re f", 2},
        {"two spots, overprinting, one at zero", "/Over gs /GS cs 0.8 0 scn 20 20 40 40 re f", 2},
        {"process inks overprinting, one at zero", "/Over gs /CM cs 0 0.6 scn 20 20 40 40 re f", 2},
        {"a spot and None", "/GN cs 0.5 1 scn 20 20 40 40 re f", 1},
        {"outline", "/CG CS 0.5 1 SCN 6 w 20 20 40 40 re S", 2},
        {"text", "BT /F1 40 Tf /KG cs 1 0.5 scn 20 30 Td (Ink) Tj ET", 2},
        {"shading", "q 20 20 40 40 re W n /Sh sh Q", 1},
        {"shading of two spots, overprinting", "/Over gs q 20 20 40 40 re W n /Sh2 sh Q", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PdfBuilder builder;
        builder.addStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]", "{pop 0 0 0}");
        const int font = test::addTrueTypeFont(
            builder, readFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"),
            "LiberationSans");
        ASSERT_EQ(font, 4);
        const std::string below =
            "0 1 0 0 k 0 0 200 100 re f /Gold cs 0.5 scn 0 0 100 50 re f /Silver cs 1 scn 0 50 100 50 re f ";
        const std::string file = pdfOf({FixturePage{below + c.content, resources}}, {}, builder);
        Reading reading = readPdf(file, "色.pdf");
        const std::vector<Shape> shapes = shapesOf(reading);
        ASSERT_EQ(shapes.size(), 3 + c.parts);
        std::function<void(const std::vector<Shape>&)> noneKept = [&](const std::vector<Shape>& list) {
            for (const Shape& shape : list) {
                EXPECT_NE(shape.type, ShapeType::Embedded);
                if (shape.contents) noneKept(shape.contents->shapes());
            }
        };
        noneKept(shapes);
        if (c.name.starts_with("shading")) {
            EXPECT_EQ(shapes.back().contents->shapes().size(), 2u);  // a fountain an ink
        }
        EXPECT_LE(platesApart(file, unclipped(file)).outside, 0.002);
    }
}

}  // namespace
}  // namespace ovelin::drawing
