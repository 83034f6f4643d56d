/*
 * Checks what becomes of page content that plain shapes cannot hold: it is kept as a piece of PDF
 * operators and must print as before. Small PDFs are put together in memory from a builder's
 * objects, a resource dictionary and page operators, then read with readPdf, which gives the page
 * as one clip container. Some tests look at the shapes parsed out of that container, others write
 * the page again without it and compare its plates with those of the source, and the last one
 * lists the inks, images and fonts a kept piece uses.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "drawing/pdf/writer.h"
#include "platform/files.h"
#include "support/plates.h"

// What our shapes cannot express stays as the page's own operators; what prints must not change.

namespace ovelin::drawing {
namespace {

using test::FixturePage;
using test::pdfOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr double kMm = kMmPerPoint;

// Looks at the first page only and relies on its single layer holding a single clip container;
// asking that container for its shapes gets the operators parsed. A missing page, layer or shape
// makes at() throw, which fails the test instead of reading past the end.
std::vector<Shape> parsed(const std::string& file) {
    return readPdf(file, "留.pdf").drawing.pages.at(0).layers.at(0).shapes.at(0).contents->shapes();
}

/// The file's page with its contents taken out of their container, as an operator unclips it, written again.
std::string unclipped(const std::string& file) {
    Reading reading = readPdf(file, "留.pdf");
    Layer& layer = reading.drawing.pages.at(0).layers.at(0);
    // The copy has to be complete before the assignment, because the contents read here belong to
    // the very shape that the assignment throws away.
    layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
    return writePdf(reading.drawing);
}

/// The share of pixels where the plates of two files differ, at 300 dpi: edges may move by a pixel. Over
/// 0.2 %, the pages differ.
double platesApart(const std::string& a, const std::string& b) {
    return test::platesApart(a, b, 300).outside;
}

// The /Fn shading paints the unit square through its matrix, so it covers 40 by 20 points. The
// text must end with the closing marks of /ExtGState and of the whole dictionary, since a later
// test cuts off those four characters to add entries.
const std::string kResources =
    "<</Shading <</Fn <</ShadingType 1 /ColorSpace /DeviceCMYK /Domain [0 1 0 1] /Matrix [40 0 0 20 0 0]"
    " /Function <</FunctionType 2 /Domain [0 1 0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1>>>>>>"
    " /ColorSpace <</Gold [/Separation /Gold /DeviceCMYK <</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0]"
    " /C1 [0 0.2 1 0] /N 1>>] /CM [/DeviceN [/Cyan /Magenta] /DeviceCMYK 1 0 R] /P [/ICCBased 2 0 R]>>"
    " /ExtGState <</Over <</OP true /op true /OPM 1>>>>>>";

// Gives the tint transform object number 1 and the ICC stream number 2, which are the numbers
// written into kResources. A test may add objects after these two, but none before them.
test::PdfBuilder withTintTransform() {
    test::PdfBuilder builder;
    // The program pushes two zeros above the cyan and magenta already on the stack, so a tint of 1
    // 0.5 becomes CMYK 1 0.5 0 0.
    builder.addStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]", "{0 0}");
    builder.addStream("/N 4 /Alternate /DeviceCMYK",
                      std::string(128, '\0'));  // A profile that is no profile.
    return builder;
}

TEST(ReaderKept, AnOperatorOurShapesCannotExpressStaysByItselfWithItsState) {
    // Four paint operations give four shapes in paint order. The transform and the clip stand
    // between q and Q, so they must reach the shading and leave the two squares after it alone.
    const std::string file = pdfOf({FixturePage{"0 0 1 0 k 0 0 60 60 re f "
                                                "q 1 0 0 1 20 10 cm 30 0 m 60 0 l 60 40 l h W n /Fn sh Q "
                                                "0 1 0 0 k 10 70 20 20 re f "
                                                "/Over gs /CM cs 1 0.5 scn 100 10 40 40 re f",
                                                kResources}},
                                   {}, withTintTransform());
    const std::vector<Shape> shapes = parsed(file);
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].type, ShapeType::Curve);
    // The shading was clipped: it comes inside the clip, and its piece sets its own space first.
    ASSERT_TRUE(shapes[1].isClip());
    const Shape& mesh = shapes[1].contents->shapes().at(0);
    ASSERT_EQ(mesh.type, ShapeType::Mesh);
    const PdfFragment& piece = *mesh.embedded;
    EXPECT_THAT(piece.content, HasSubstr("/Fn sh"));
    // The piece is drawn without the operators that came before it on the page, so it has to
    // repeat the transform in force; without it the shading would land 20 by 10 points away.
    EXPECT_THAT(piece.content, HasSubstr("20 10 cm"));
    EXPECT_THAT(piece.content, Not(HasSubstr("re\nf")));  // What was painted before is not painted again.
    // The bounds are where clip and shading meet. The clip's triangle begins at 30 and the shading
    // ends at 40, both moved by 20; less 100, half the page's width, that is -50 to -40 points, or
    // about -17.64 to -14.11 mm.
    const Box bounds = *boundsOf(mesh);
    EXPECT_NEAR(bounds.x, (20 + 30 - 100) * kMm, 0.01);
    EXPECT_NEAR(bounds.right(), (20 + 40 - 100) * kMm, 0.01);
    EXPECT_EQ(shapes[2].type, ShapeType::Curve);
    // Overprinting cyan and magenta alone leaves yellow and black below alone, as our CMYK does that
    // overprints in mode 1.
    EXPECT_EQ(shapes[3].type, ShapeType::Curve);
    EXPECT_TRUE(shapes[3].overprintsFill);

    // Shapes that are right one by one can still print differently together, so the page taken
    // apart is compared with the source as a whole.
    EXPECT_LE(platesApart(file, unclipped(file)), 0.002);
}

TEST(ReaderKept, WhatPrintsIsTheSameWhenTakenApart) {
    // The two cases with kept text put ICC-coloured and CMYK text into one text object, in both
    // orders. The second Tj starts where the first one left the text position, so splitting them
    // must carry that advance along.
    const struct {
        std::string name;
        std::string content;
    } cases[] = {
        {"overprinted spot", "0 0 1 0 k 0 0 100 100 re f /Over gs /Gold cs 1 scn 20 20 40 40 re f"},
        {"soft mask", "0 1 0 0 k 0 0 100 100 re f /Masked gs 0 0 0 1 k 10 10 80 80 re f"},
        {"knockout group", "1 0 0 0 k 0 0 100 100 re f /KO Do"},
        {"function shading in a clip", "q 10 10 60 60 re W n /Fn sh Q 0 0 1 0 k 80 80 20 20 re f"},
        {"text", "BT /F1 24 Tf 0 0 0 1 k 10 40 Td (Ink) Tj 3 Tr (hidden) Tj ET"},
        {"clip by text", "q BT /F1 40 Tf 7 Tr 10 30 Td (Ink) Tj ET 0 1 0 0 k 0 0 200 100 re f Q"},
        {"fountain mask", "0 0 1 0 k 0 0 200 100 re f /Faded gs 0 0 0 1 k 10 10 80 80 re f"},
        {"text kept after text shown",
         "BT /F1 24 Tf 0 0 0 1 k 10 40 Td (Ink) Tj /P cs 1 0 0 0 scn (Kept) Tj ET"},
        {"text kept first", "BT /F1 24 Tf /P cs 1 0 0 0 scn 10 40 Td (Kept) Tj 0 0 0 1 k (Ink) Tj ET"},
        // Scaled up, a printer smooths it when the file asks, and the image takes its alpha with it.
        {"smoothed image", "q 120 0 0 80 10 10 cm /Sm Do Q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new builder for each case starts the numbering again, so that the references in
        // kResources hold.
        test::PdfBuilder builder = withTintTransform();
        // White covers only the left 50 points, and a luminosity mask is black where nothing is
        // painted. Of the square from 10 to 90, just the part from 10 to 50 shows.
        const int mask = builder.addStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group <</S /Transparency /CS /DeviceGray>>",
            "1 g 0 0 50 100 re f");
        // The grey runs from 1 at x = 10 to 0 at x = 90, the same span as the square it masks:
        // opaque at the left edge, half at 50, gone at the right edge.
        const int fade = builder.addStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group <</S /Transparency /CS /DeviceGray>>"
            " /Resources <</Shading <</Fade <</ShadingType 2 /ColorSpace /DeviceGray /Coords [10 0 90 0]"
            " /Extend [true true] /Function <</FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1>>>>>>>>",
            "/Fade sh");
        // The squares overlap from 30 to 60. In a knockout group the second replaces the first
        // there, so the overlap shows half yellow over the page's cyan with no magenta. The form
        // has no resources of its own, so /Half must be in the page's.
        const int knockout = builder.addStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group <</S /Transparency /K true>>",
            "/Half gs 0 1 0 0 k 10 10 50 50 re f 0 0 1 0 k 30 30 50 50 re f");
        const int smoothedMask = builder.addStream(
            "/Type /XObject /Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8"
            " /Interpolate true",
            std::string("\xFF\xFF\x80\xFF\x40\xFF", 6));
        // Three by two pixels of four inks make 24 bytes. The length is passed because a string
        // built from the literal alone would end at its first zero byte.
        const int smoothed = builder.addStream(
            "/Type /XObject /Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceCMYK /BitsPerComponent 8"
            " /Interpolate true /SMask " +
                std::to_string(smoothedMask) + " 0 R",
            std::string("\xFF\x00\x00\x00\x00\xFF\x00\x00\x00\x00\xFF\x00"
                        "\x00\x00\x00\xFF\x80\x80\x00\x00\x00\x00\x00\x00",
                        24));
        const std::string program =
            readFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
        const int font = test::addTrueTypeFont(builder, program, "LiberationSans");
        // Cutting four characters reopens /ExtGState, and the added text closes it after /Half.
        // The last four marks then close /Font and the whole dictionary. An entry added to
        // kResources after /ExtGState would break this.
        const std::string resources =
            kResources.substr(0, kResources.size() - 4) + " /Masked <</SMask <</S /Luminosity /G " +
            std::to_string(mask) + " 0 R>>>> /Faded <</SMask <</S /Luminosity /G " + std::to_string(fade) +
            " 0 R>>>> /Half <</ca 0.5>>>> /XObject <</KO " + std::to_string(knockout) + " 0 R /Sm " +
            std::to_string(smoothed) + " 0 R>> /Font <</F1 " + std::to_string(font) + " 0 R>>>>";
        const std::string file = pdfOf({FixturePage{c.content, resources}}, {}, builder);
        EXPECT_LE(platesApart(file, unclipped(file)), 0.002);
        // Text that clips becomes a clip container of our own, by its glyphs' outlines.
        if (c.name == "clip by text") {
            EXPECT_TRUE(parsed(file).at(0).isClip());
        }
        // A grey fountain that masks one shape becomes its fountain transparency.
        if (c.name == "fountain mask") {
            // Shape 0 is the yellow ground, so the masked square is shape 1.
            EXPECT_EQ(parsed(file).at(1).transparency->type, TransparencyType::Fountain);
        }
    }
}

TEST(ReaderKept, OptionalContentShowsAsTheDefaultConfigurationSays) {
    test::PdfBuilder builder;
    const int first = builder.add("<</Type /OCG /Name (一)>>");
    const int second = builder.add("<</Type /OCG /Name (二)>>");
    const auto ref = [](int object) { return std::to_string(object) + " 0 R"; };
    // The default configuration hides the second group and the alternate one hides the first. A
    // reader that took the alternate would show the wrong square, and one that joined both would
    // show none.
    const std::string catalogue = "/OCProperties <</OCGs [" + ref(first) + " " + ref(second) +
                                  "] /D <</OFF [" + ref(second) + "]>> /Configs [<</OFF [" + ref(first) +
                                  "]>>]>>";
    const int profile = builder.addStream("/N 4 /Alternate /DeviceCMYK", std::string(128, '\0'));
    const std::string resources = "<</Properties <</A " + ref(first) + " /B " + ref(second) +
                                  ">> /ColorSpace <</P [/ICCBased " + ref(profile) + "]>>>>";
    // Hidden, even what would stay as it came stays hidden.
    const std::vector<Shape> shapes = parsed(pdfOf(
        {FixturePage{
            "/OC /A BDC 0 0 10 10 re f EMC /OC /B BDC 20 0 10 10 re f /P cs 1 0 0 0 scn 40 0 10 10 re f EMC",
            resources}},
        {}, builder, catalogue));
    ASSERT_EQ(shapes.size(), 1u);
    // The square left over is the one at x = 0, half a page width left of the centre. The hidden
    // one at 20 would give -80 points.
    EXPECT_NEAR(boundsOf(shapes[0])->x, -100 * kMm, 1e-6);
}

TEST(ReaderKept, IccColourStaysAsItCame) {
    test::PdfBuilder builder;
    const int profile = builder.addStream("/N 4 /Alternate /DeviceCMYK", std::string(128, '\0'));
    const std::string resources = "<</ColorSpace <</P [/ICCBased " + std::to_string(profile) + " 0 R]>>>>";
    // Both ways to leave the ICC space are tried inside q and Q: k, which sets space and colour at
    // once, and cs with scn. The second pair paints nothing, so the page has four shapes.
    const std::vector<Shape> shapes = parsed(pdfOf(
        {FixturePage{"/P cs 0.1 0.2 0.3 0.4 scn 0 0 10 10 re f q 0 0 0 1 k 20 0 10 10 re f Q 40 0 10 10 re f "
                     "q /DeviceCMYK cs 1 0 0 0 scn Q 60 0 10 10 re f",
                     resources}},
        {}, builder));
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].type, ShapeType::Embedded);
    EXPECT_EQ(shapes[1].type, ShapeType::Curve);
    EXPECT_EQ(shapes[2].type, ShapeType::Embedded);  // The ICC colour is back after Q.
    EXPECT_EQ(shapes[3].type, ShapeType::Embedded);
}

// What a kept object prints with is read from its own operators, forms included; the content of a soft
// mask paints no ink and is left out. The same holds for a whole page as it came.
TEST(ReaderKept, WhatAKeptObjectPrintsWithIsListedOnce) {
    test::PdfBuilder builder;
    const std::string program = readFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    const int font =
        test::addTrueTypeFont(builder, program, "ABCDEF+LiberationSans", " /FirstChar 32 /LastChar 126");
    const int profile =
        builder.addStream("/N 3", readFile("/usr/share/color/icc/ghostscript/default_rgb.icc"));
    // With cyan and gold on the stack, the program leaves cyan, 0, gold, 0. Full cyan is thus CMYK
    // 100 0 0 0 and full gold 0 0 100 0, the two colours expected of the DeviceN space below.
    const int tint =
        builder.addStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]", "{ 0 exch 0 }");
    const std::string inks = "[/DeviceN [/Cyan /Gold] /DeviceCMYK " + std::to_string(tint) + " 0 R]";
    const int image = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 4 /Height 2 /BitsPerComponent 8 /ColorSpace " + inks,
        std::string(16, '\x80'));
    // The mask paints in device RGB, which nothing else here does, so a walk that went into soft
    // masks would list one space too many.
    const int mask = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group <</S /Transparency /CS /DeviceRGB>>",
        "0 1 0 rg 0 0 50 50 re f");
    // The image fills 72 by 72 points, one inch each way, so its 4 by 2 pixels also make a
    // resolution of 4 by 2 per inch.
    const int form = builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]",
                                       "q 72 0 0 72 0 0 cm /Im Do Q 0.5 g BT /F 10 Tf 5 5 Td (Hi) Tj ET");
    const std::string resources =
        "<</Font <</F " + std::to_string(font) + " 0 R>> /XObject <</Im " + std::to_string(image) +
        " 0 R /Fm " + std::to_string(form) + " 0 R>> /ColorSpace <</P [/ICCBased " + std::to_string(profile) +
        " 0 R]>> /ExtGState <</M <</SMask <</S /Luminosity /G " + std::to_string(mask) + " 0 R>>>>>>>>";
    // The form is drawn twice, yet its grey, image and font may each be listed only once.
    const std::string content =
        "q /M gs 0 0 0 1 k 0 0 10 10 re f Q /P cs 1 0 0 scn 0 0 5 5 re f /Fm Do /Fm Do";
    const auto source = PdfSource::fromBytes(pdfOf({FixturePage{content, resources}}, {}, builder), "留.pdf");

    // A fragment with empty content stands for the whole page, so it must give the same lists as
    // one that holds the page's operators itself.
    for (const std::string& own : {content, std::string()}) {
        const PdfFragment fragment{source, 0, own, Matrix::scaling(kMm, kMm), {0, 0, 10, 10}};
        const auto used = contentsUsed(fragment);
        EXPECT_EQ(used, contentsUsed(fragment)) << "walked once";
        const HostInkSpace cmyk{ColorType::CMYK}, iccRgb{ColorType::RGB, true}, grey{ColorType::Gray};
        // The spaces come in the order of their first use: k in the page, then /P, then the grey
        // inside the form.
        EXPECT_EQ(used->paint, (std::vector<HostInkSpace>{cmyk, iccRgb, grey})) << own;
        const HostInkSpace deviceN{
            ColorType::Spot, false, {"Cyan", "Gold"}, {{{100, 0, 0, 0}}, {{0, 0, 100, 0}}}};
        EXPECT_EQ(used->images, (std::vector<HostEmbeddedImage>{{deviceN, 4, 2, 4, 2}}));
        // The six letters and the plus sign are the tag PDF puts before the name of a subset font;
        // the listed name goes without it.
        EXPECT_EQ(used->fonts, (std::vector<HostEmbeddedFont>{{"LiberationSans", true, false}}));
    }
}

}  // namespace
}  // namespace ovelin::drawing
