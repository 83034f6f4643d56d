/*
 * Builds small PDF files in memory, reads them back with readPdf and checks the shapes, fills,
 * text, images and clips that come out. A test writes page content in PDF operators and hands it
 * to pdfOf with its resources and a PdfBuilder holding extra objects. The parsed shapes lie in the
 * contents of the first shape of a page's first layer, and parse walks down to them for one-page
 * cases. Expected places are written in PDF points, which onPage turns into millimetres from the
 * page centre. Where an object number is spelled out in a string, such as 1 0 R, the order of the
 * addStream calls has to match it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "drawing/model/document.h"
#include "drawing/pdf/import_font.h"
#include "drawing/pdf/mupdf.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "platform/files.h"

namespace ovelin::drawing {
namespace {

using test::FixturePage;
using test::pdfOf;

constexpr double kMm = kMmPerPoint;
// In millimetres wherever it is used on points and lengths that have been through kMm.
constexpr double kTolerance = 1e-4;

/// The page's contents, parsed; on a page of 200 by 100 points, whose centre is the origin of our shapes.
std::vector<Shape> parse(const std::string& content, const std::string& resources = "<<>>",
                         const test::PdfBuilder& builder = {}) {
    // The reading ends with this function, so the shapes go back by value. Tests that bind a
    // reference to the shapes keep their own Reading alive beside it.
    const Reading reading = readPdf(pdfOf({FixturePage{content, resources}}, {}, builder), "测试.pdf");
    return reading.drawing.pages.at(0).layers.at(0).shapes.at(0).contents->shapes();
}

// True for a single Embedded shape whose content string is empty; keptAsContent asks for the
// opposite, a string that holds something. The null check on embedded comes before its content is
// looked at.
bool keptWhole(const std::vector<Shape>& shapes) {
    return shapes.size() == 1 && shapes[0].type == ShapeType::Embedded && shapes[0].embedded &&
           shapes[0].embedded->content.empty();
}

/// One object that prints a piece of the page as it came.
bool keptAsContent(const std::vector<Shape>& shapes, ShapeType type = ShapeType::Embedded) {
    return shapes.size() == 1 && shapes[0].type == type && shapes[0].embedded &&
           !shapes[0].embedded->content.empty();
}

// From points measured from the lower-left corner to millimetres from the centre. It holds for an
// unturned page of 200 by 100 points: (10, 20) becomes (-90, -30) times kMm. A turned page needs
// its places written out by hand.
Point onPage(double x, double y) { return {(x - 100) * kMm, (y - 50) * kMm}; }

// Checks the two axes apart, so a failure names the coordinate that is off.
void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

// Inks are compared by name and CMYK equivalent, not by pointer, since the reader makes its own
// Ink objects. If one side has an ink and the other has none, the line on their presence fails and
// the block below is skipped, so no null ink is followed.
void expectColour(const Colour& actual, const Colour& expected) {
    EXPECT_EQ(actual.type, expected.type);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(actual.components[i], expected.components[i], 1e-4) << i;
    EXPECT_EQ(static_cast<bool>(actual.ink), static_cast<bool>(expected.ink));
    if (actual.ink && expected.ink) {
        EXPECT_EQ(actual.ink->name, expected.ink->name);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(actual.ink->equivalent[i], expected.ink->equivalent[i], 1e-3);
    }
}

// Resources for the colour tests. The tint functions of type 2 have N 1, so they blend in a
// straight line from C0 to C1: Gold at 0.5 is 0, 0.1, 0.5, 0 in CMYK. Mixed takes its tint
// function from object 1, so a builder used with these resources must be given that function
// before anything else.
const std::string kInks =
    "<</ColorSpace <<"
    "/Gold [/Separation /Gold /DeviceCMYK <</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 1 0] /N "
    "1>>]"
    "/Reg [/Separation /All /DeviceCMYK <</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1>>]"
    "/Nothing [/Separation /None /DeviceCMYK <</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N "
    "1>>]"
    "/Cyan [/Separation /Cyan /DeviceCMYK <</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1>>]"
    "/Mixed [/DeviceN [/Cyan /Gold] /DeviceCMYK 1 0 R]"
    ">> /ExtGState <</Over <</OP true /op true /OPM 1>>>>>>";

// Components come out in the ranges of the model: CMYK and tints run from 0 to 100, grey and RGB
// from 0 to 255, so 0.25 of blue is 63.75. A Separation named Cyan becomes plain process cyan, All
// becomes the registration colour, and an unknown name such as Gold stays a spot ink. A spot tint
// of 0 still keeps its ink.
TEST(ReaderParse, FillsKeepTheirColourModelInkAndOverprint) {
    const Shared<Ink> gold = share(Ink{"Gold", {0, 20, 100, 0}});
    const struct {
        std::string colour;
        Colour expected;
        bool overprint = false;
    } cases[] = {
        {"0.1 0.2 0.3 0.4 k", Colour::cmyk(10, 20, 30, 40)}, {"0.5 g", Colour::gray(127.5)},
        {"1 0 0.25 rg", Colour::rgb(255, 0, 63.75)},         {"/Gold cs 0.5 scn", Colour::spot(gold, 50)},
        {"/Gold cs 0 scn", Colour::spot(gold, 0)},           {"/Reg cs 1 scn", Colour::registration(100)},
        {"/Cyan cs 0.3 scn", Colour::cmyk(30, 0, 0, 0)},     {"/Mixed cs 0 1 scn", Colour::spot(gold, 100)},
        {"/Mixed cs 0.5 0 scn", Colour::cmyk(50, 0, 0, 0)},  {"/Over gs 0 0 0 1 k", Colour::black(), true},
    };
    // The first stream added becomes object 1, which Mixed in kInks points to. Traced for c and g,
    // the stack goes c g g, then c g 0.2g, then c 0.2g g, and the last 0 is black.
    test::PdfBuilder builder;
    // Cyan and gold to CMYK: c g -> c, 0.2 g, g, 0.
    builder.addStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]", "{dup 0.2 mul exch 0}");
    // The colour operators stand before the same rectangle in each case, so a difference in the
    // result comes from the colour alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        const std::vector<Shape> shapes = parse(c.colour + " 10 20 30 40 re f", kInks, builder);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].fill->type, FillType::Uniform);
        expectColour(shapes[0].fill->colour, c.expected);
        EXPECT_EQ(shapes[0].overprintsFill, c.overprint);
    }
    // The None colorant leaves no mark in PDF, and here it leaves no shape either, not one without
    // fill.
    EXPECT_TRUE(parse("/Nothing cs 1 scn 10 20 30 40 re f", kInks, builder).empty());
    // Process and spot ink at once: a CMYK shape that knocks out, and the spot overprinting it.
    const std::vector<Shape> mixed = parse("/Mixed cs 0.5 0.5 scn 10 20 30 40 re f", kInks, builder);
    // The order counts: the process shape lies below and knocks out, and the spot above must
    // overprint, or it would wipe out the cyan beneath it.
    ASSERT_EQ(mixed.size(), 2u);
    expectColour(mixed[0].fill->colour, Colour::cmyk(50, 0, 0, 0));
    EXPECT_FALSE(mixed[0].overprintsFill);
    expectColour(mixed[1].fill->colour, Colour::spot(gold, 50));
    EXPECT_TRUE(mixed[1].overprintsFill);
}

TEST(ReaderParse, PathsAreInMillimetresAgainstThePageCentre) {
    // Four paths, one line each. The first has a line, a curve and a close. The second is drawn at
    // double scale with a dashed round pen. The third is filled and stroked at once, after Q has
    // put the pen back to its default width of 1. The fourth is stroked under a slant.
    const std::vector<Shape> shapes = parse(
        "10 20 m 30 20 l 30 40 50 60 70 80 c h f "
        "q 2 0 0 2 0 0 cm 1 0 0 0 K 3 w [2 1] 0 d 1 J 1 j 10 10 m 20 10 l S Q "
        "0 1 0 0 k 1 0 0 0 K 40 40 20 10 re B "
        "q 1 0 0.5 1 0 0 cm 10 10 m 20 10 l S Q");
    ASSERT_EQ(shapes.size(), 4u);

    const SubPath& filled = shapes[0].path->subPaths.at(0);
    // The identity shows that the points already stand in page millimetres, with nothing left for
    // the transform to do.
    EXPECT_EQ(shapes[0].transform, Matrix{});
    expectNear(filled.start, onPage(10, 20));
    // The line, the curve and a third segment that the close brings, leading from (70, 80) back to
    // the start at (10, 20).
    ASSERT_EQ(filled.segments.size(), 3u);
    EXPECT_TRUE(filled.segments[1].curved);
    expectNear(filled.segments[1].control1, onPage(30, 40));
    expectNear(filled.segments[1].end, onPage(70, 80));
    EXPECT_TRUE(filled.closed);
    EXPECT_EQ(shapes[0].outline->type, OutlineType::None);

    const Outline& pen = shapes[1].outline;
    EXPECT_EQ(shapes[1].fill->type, FillType::None);
    expectNear(shapes[1].path->subPaths.at(0).start, onPage(20, 20));
    // A matrix that scales both axes alike is folded into the pen: width 3 at double scale is 6
    // points, and the dashes 2 and 1 become 4 and 2. The pen then no longer needs to scale with
    // the shape.
    EXPECT_NEAR(pen.width, 6 * kMm, kTolerance);
    EXPECT_FALSE(pen.scalesWithShape);
    ASSERT_TRUE(pen.dashes);
    EXPECT_THAT(pen.dashes->lengths, ::testing::ElementsAre(::testing::DoubleNear(4 * kMm, kTolerance),
                                                            ::testing::DoubleNear(2 * kMm, kTolerance)));
    EXPECT_EQ(pen.cap, LineCap::Round);
    EXPECT_EQ(pen.join, LineJoin::Round);
    expectColour(pen.colour, Colour::cmyk(100, 0, 0, 0));

    // Filled and stroked at once: one shape.
    EXPECT_EQ(shapes[2].fill->type, FillType::Uniform);
    expectColour(shapes[2].fill->colour, Colour::cmyk(0, 100, 0, 0));
    EXPECT_EQ(shapes[2].outline->type, OutlineType::Solid);
    expectColour(shapes[2].outline->colour, Colour::cmyk(100, 0, 0, 0));
    EXPECT_NEAR(shapes[2].outline->width, 1 * kMm, kTolerance);

    // A slanted pen stays in its own space.
    EXPECT_TRUE(shapes[3].outline->scalesWithShape);
    // Under a slant no single width would be right in every direction, so the width stays 1 in the
    // path's own units and the transform carries both the slant and the change to millimetres. The
    // start goes through the transform to be compared: x is 10 + 0.5 * 10 = 15, y stays 10.
    EXPECT_NEAR(shapes[3].outline->width, 1, kTolerance);
    expectNear(shapes[3].transform.map(shapes[3].path->subPaths.at(0).start), onPage(10 + 5, 10));
}

TEST(ReaderParse, TurnedPagesComeApartTurned) {
    const Reading reading =
        readPdf(pdfOf({FixturePage{"0 0 m 10 0 l 10 5 l h f", "<<>>", "/MediaBox [0 0 200 100] /Rotate 90"}}),
                "转.pdf");
    const std::vector<Shape>& shapes =
        reading.drawing.pages.at(0).layers.at(0).shapes.at(0).contents->shapes();
    ASSERT_EQ(shapes.size(), 1u);
    // Shown turned clockwise: the page's lower-left corner is at the top left, its x axis runs down.
    const SubPath& path = shapes[0].path->subPaths.at(0);
    // Turned, the page is 100 points wide and 200 high, and a point (x, y) lands at (y - 50, 100 -
    // x) from the centre. So (0, 0) goes to (-50, 100), (10, 0) to (-50, 90) and (10, 5) to (-45,
    // 90).
    expectNear(path.start, {-50 * kMm, 100 * kMm});
    expectNear(path.segments.at(0).end, {-50 * kMm, 90 * kMm});
    expectNear(path.segments.at(1).end, {-45 * kMm, 90 * kMm});
}

TEST(ReaderParse, ClipsBecomeClipContainersOfWhatTheyClip) {
    // The outer clip holds a rectangle and an inner clip, which holds another rectangle. The black
    // square comes after both Q operators and so stands outside. The last clip has nothing painted
    // in it and must leave no empty container, which is why two shapes are expected at the top.
    const std::vector<Shape> shapes = parse(
        "q 0 0 50 50 re W n 1 0 0 0 k 10 10 100 100 re f "
        "q 5 5 m 20 5 l 20 20 l h W* n 0 0 1 0 k 0 0 200 100 re f Q Q "
        "0 0 0 1 k 0 0 5 5 re f q 0 0 1 1 re W n Q");
    ASSERT_EQ(shapes.size(), 2u);
    ASSERT_TRUE(shapes[0].isClip());
    EXPECT_EQ(shapes[0].fill->type, FillType::None);
    EXPECT_EQ(shapes[0].outline->type, OutlineType::None);
    // The bounds are those of the clip path, not of what it holds: the rectangle inside runs to
    // 110, yet the frame ends at 50.
    const Box frame = *boundsOf(shapes[0]);
    expectNear({frame.x, frame.y}, onPage(0, 0));
    expectNear({frame.right(), frame.top()}, onPage(50, 50));
    const std::vector<Shape>& inside = shapes[0].contents->shapes();
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_FALSE(inside[0].isClip());
    ASSERT_TRUE(inside[1].isClip());
    // W* asks for the even-odd rule, which has to survive on the clip's own path.
    EXPECT_EQ(inside[1].path->fillRule, FillRule::EvenOdd);
    EXPECT_EQ(inside[1].contents->shapes().size(), 1u);
    expectColour(shapes[1].fill->colour, Colour::black());
}

TEST(ReaderParse, TextKeepsItsCharactersFontSizeAndPlaces) {
    const std::string font = "/Font <</F1 <</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>>>";
    // The matrix scales by 0.3, so size 40 becomes 12 points and the start (33.33, 66.67) becomes
    // (10, 20). Mode 0 gives one shape, mode 2 gives two and mode 3 gives one, four in all.
    const std::vector<Shape> shapes = parse(
        "0.3 0 0 0.3 0 0 cm BT /F1 40 Tf 0 0 0 1 k 33.3333333 66.6666667 Td (Hi) Tj 2 Tr 1 0 0 0 K (!) Tj 3 "
        "Tr (x) "
        "Tj ET",
        "<<" + font + ">>");
    ASSERT_EQ(shapes.size(), 4u);
    const Shape& text = shapes[0];
    ASSERT_EQ(text.type, ShapeType::Text);
    const Story& story = text.text->story();
    EXPECT_EQ(story.characters, U"Hi");
    ASSERT_EQ(story.runs.size(), 1u);
    EXPECT_EQ(story.runs[0].length, 2u);
    EXPECT_EQ(story.runs[0].style.fontName, "Helvetica");
    // Compared exactly: the product of 40 and 0.3 has to come out as a plain 12, without a
    // rounding rest.
    EXPECT_EQ(story.runs[0].style.size, 12);
    EXPECT_TRUE(text.text->keepsImportedGlyphs());
    expectColour(text.fill->colour, Colour::black());

    // The first baseline starts at the shape's origin, and the glyphs stand where the file put them.
    expectNear(text.transform.map(Point{}), onPage(10, 20));
    const GlyphRun& run = text.text->layout().runs.at(0);
    ASSERT_EQ(run.glyphs.size(), 2u);
    expectNear(run.glyphs[0].origin, {});
    // The advance is a fraction of the font size, so the second glyph stands at advance * 12
    // points, turned into millimetres. Glyph origins count from the shape's origin, not from the
    // page.
    const double advance = run.font->advance(run.glyphs[0].glyph);
    EXPECT_GT(advance, 0.5);
    expectNear(run.glyphs[1].origin, {advance * 12 * kMm, 0});
    EXPECT_FALSE(run.font->outline(run.glyphs[0].glyph).subPaths.empty());
    const Box box = *boundsOf(text);
    EXPECT_NEAR(box.height, 0.72 * 12 * kMm, 0.3);  // About the height of a capital.

    // Filled and stroked text comes as a fill and a stroke; invisible text stays, without ink.
    EXPECT_EQ(shapes[1].text->story().characters, U"!");
    EXPECT_EQ(shapes[2].outline->type, OutlineType::Solid);
    expectColour(shapes[2].outline->colour, Colour::cmyk(100, 0, 0, 0));
    EXPECT_EQ(shapes[3].text->story().characters, U"x");
    EXPECT_EQ(shapes[3].fill->type, FillType::None);
    EXPECT_EQ(shapes[3].outline->type, OutlineType::None);
}

TEST(ReaderParse, EmbeddedFontsKeepTheirProgram) {
    // Reads a font installed on the machine; its bytes are both what goes into the PDF and what
    // must come out again.
    const std::string program = readFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    test::PdfBuilder builder;
    const int font =
        test::addTrueTypeFont(builder, program, "ABCDEF+LiberationSans", " /FirstChar 32 /LastChar 126");
    const std::string resources = "<</Font <</F1 " + std::to_string(font) + " 0 R>>>>";
    const Reading reading =
        readPdf(pdfOf({FixturePage{"BT /F1 10 Tf 5 5 Td (Ab) Tj ET", resources}}, {}, builder), "字体.pdf");
    const std::vector<Shape>& shapes =
        reading.drawing.pages.at(0).layers.at(0).shapes.at(0).contents->shapes();
    ASSERT_EQ(shapes.size(), 1u);
    const GlyphRun& run = shapes[0].text->layout().runs.at(0);
    EXPECT_EQ(run.font->name(), "LiberationSans");
    EXPECT_EQ(shapes[0].text->story().characters, U"Ab");
    // The program has to be the file's bytes unchanged, while the name has lost its subset tag.
    const std::optional<FontProgram> embedded = run.font->program();
    ASSERT_TRUE(embedded);
    EXPECT_EQ(*embedded->bytes, program);
    // A tag is six capitals and a plus sign. The small f in the second name breaks that pattern,
    // so the name must come back untouched.
    EXPECT_EQ(withoutSubsetTag("ABCDEF+Name"), "Name");
    EXPECT_EQ(withoutSubsetTag("ABCDEf+Name"), "ABCDEf+Name");
}

TEST(ReaderParse, ImagesStayEncodedAndDecodeWithTheirAlpha) {
    test::PdfBuilder builder;
    const int image = test::addSoftMaskedImage(builder);
    // One row of eight one-bit pixels, 0x0F being 00001111: the left four are clear and paint, the
    // right four are set and do not.
    const int stencil = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 8 /Height 1 /ImageMask true"
        " /BitsPerComponent 1",
        std::string("\x0F", 1));
    const std::string resources =
        "<</XObject <</Im " + std::to_string(image) + " 0 R /St " + std::to_string(stencil) + " 0 R>>>>";
    const Reading reading = readPdf(pdfOf({FixturePage{"q 40 0 0 20 10 30 cm /Im Do Q q 0 1 0 0 k 80 0 0 10 "
                                                       "100 0 cm /St Do Q q 9 0 0 9 0 0 cm /Im Do Q",
                                                       resources}},
                                          {}, builder),
                                    "图.pdf");
    const std::vector<Shape>& shapes =
        reading.drawing.pages.at(0).layers.at(0).shapes.at(0).contents->shapes();
    ASSERT_EQ(shapes.size(), 3u);
    // Placed twice, the image is one, as in the file.
    EXPECT_EQ(shapes[2].bitmap->image, shapes[0].bitmap->image);
    const Shape& bitmap = shapes[0];
    ASSERT_EQ(bitmap.type, ShapeType::Bitmap);
    // The first row lies at y = 1 of the unit square.
    expectNear(bitmap.transform.map(Point{0, 1}), onPage(10, 50));
    expectNear(bitmap.transform.map(Point{1, 0}), onPage(50, 30));
    const Image& picture = *bitmap.bitmap->image;
    // Two pixels in one row, still CMYK instead of being turned into RGB, with alpha from the soft
    // mask. The samples below are four bytes a pixel, the alpha one byte a pixel.
    EXPECT_EQ(picture.format(), (ImageFormat{2, 1, ImageMode::CMYK, true}));
    const auto pixels = picture.pixels();
    EXPECT_THAT(pixels->samples, ::testing::ElementsAre(0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x00, 0x80));
    EXPECT_THAT(pixels->alpha, ::testing::ElementsAre(0xFF, 0x40));

    const Shape& stencilled = shapes[1];
    EXPECT_EQ(stencilled.bitmap->image->format().mode, ImageMode::BlackAndWhite);
    // The colour that paints a stencil is the fill colour of the page, 0 1 0 0 k, but on the shape
    // it is kept in the outline.
    expectColour(stencilled.outline->colour, Colour::cmyk(0, 100, 0, 0));
    // A set bit of a mask leaves the page alone; a clear one paints.
    EXPECT_THAT(stencilled.bitmap->image->pixels()->samples,
                ::testing::ElementsAre(0, 0, 0, 0, 255, 255, 255, 255));
}

TEST(ReaderParse, AnImageBlendedWithTheMatteOfItsSoftMaskComesInWithTheMasksAlpha) {
    // The colours are premultiplied over black, as the mask's matte says: a logo on a transparent ground
    // came in opaque, its ground black.
    test::PdfBuilder builder;
    // Coverage of full, about half and none. The length is passed with the bytes because they hold
    // a zero, at which a plain C string would end.
    const int mask = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 3 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8"
        " /Matte [0 0 0]",
        std::string("\xFF\x80\x00", 3));
    // The same red three times, already multiplied by its coverage: 200, 30, 30 at full, 100, 15,
    // 15 at half, and black at none.
    const int image = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 3 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
        "/SMask " +
            std::to_string(mask) + " 0 R",
        std::string("\xC8\x1E\x1E\x64\x0F\x0F\x00\x00\x00", 9));
    const Reading reading =
        readPdf(pdfOf({FixturePage{"q 30 0 0 10 10 10 cm /Im Do Q",
                                   "<</XObject <</Im " + std::to_string(image) + " 0 R>>>>"}},
                      {}, builder),
                "蒙版.pdf");
    const std::vector<Shape>& shapes =
        reading.drawing.pages.at(0).layers.at(0).shapes.at(0).contents->shapes();
    ASSERT_EQ(shapes.size(), 1u);
    const auto pixels = shapes[0].bitmap->image->pixels();
    EXPECT_THAT(pixels->alpha, ::testing::ElementsAre(0xFF, 0x80, 0x00));
    ASSERT_EQ(pixels->samples.size(), 9u);
    // Half covered, the colour is the full one again, not half of it.
    const int full[] = {200, 30, 30, 200, 30, 30};
    // Undoing the multiplication gives 100 * 255 / 128, about 199, and 15 * 255 / 128, about 30,
    // hence a tolerance of 2 for rounding. The third pixel is left out, as its colour cannot be
    // won back at zero alpha.
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(pixels->samples[i], full[i], 2) << "sample " << i;
}

TEST(ReaderParse, PagesReadTogetherOnThreadsAreThoseReadOneByOneAndShareFontsAndImages) {
    const std::string program = readFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    test::PdfBuilder builder;
    const int font =
        test::addTrueTypeFont(builder, program, "ABCDEF+LiberationSans", " /FirstChar 32 /LastChar 126");
    const int image = test::addSoftMaskedImage(builder);
    const std::string resources = "<</Font <</F1 " + std::to_string(font) + " 0 R>> /XObject <</Im " +
                                  std::to_string(image) + " 0 R>>>>";
    std::vector<FixturePage> pages;
    // Text and rectangle width both depend on the page number, so contents that land on the wrong
    // page show up as a difference. The font and image are the same objects on all the pages.
    for (int page = 1; page <= 24; ++page)
        pages.push_back({"BT /F1 10 Tf 5 5 Td (Page " + std::to_string(page) +
                             ") Tj ET q 40 0 0 20 10 30 cm /Im Do Q 0 0 1 rg 10 10 " + std::to_string(page) +
                             " 5 re f",
                         resources});
    const std::string bytes = pdfOf(pages, {}, builder);

    Document together(readPdf(bytes, "一起.pdf").drawing);
    // Reads all the pages ahead in one document; the second one is opened from the same bytes
    // without this call and serves as the measure.
    const auto readingAhead = together.readAhead(together.pages());
    const Document oneByOne(readPdf(bytes, "逐页.pdf").drawing);

    const Font* sharedFont = nullptr;
    const Image* sharedImage = nullptr;
    for (size_t page = 0; page < pages.size(); ++page) {
        // From page to layer to the container shape, the same path parse takes, here through the
        // document's node ids. The children of the container are the text, the image and the
        // rectangle, in the order they were drawn.
        const NodeId frame = together.children(together.children(together.pages()[page])[0])[0];
        const NodeId alone = oneByOne.children(oneByOne.children(oneByOne.pages()[page])[0])[0];
        const std::vector<NodeId>& read = together.children(frame);
        const std::vector<NodeId>& expected = oneByOne.children(alone);
        ASSERT_EQ(read.size(), 3u) << page;
        ASSERT_EQ(expected.size(), 3u) << page;
        ASSERT_EQ(together.shape(read[1]).type, ShapeType::Bitmap) << page;
        ASSERT_EQ(oneByOne.shape(expected[1]).type, ShapeType::Bitmap) << page;
        const Shape& text = together.shape(read[0]);
        EXPECT_EQ(text.text->story().characters, oneByOne.shape(expected[0]).text->story().characters);
        const std::string number = std::to_string(page + 1);
        // The digits are ASCII, so widening them one by one gives the right UTF-32 string.
        EXPECT_EQ(text.text->story().characters, U"Page " + std::u32string(number.begin(), number.end()));
        EXPECT_EQ(text.transform, oneByOne.shape(expected[0]).transform);
        EXPECT_EQ(together.shape(read[2]).path, oneByOne.shape(expected[2]).path) << page;
        // Threads each open the file, yet its one font and its one image stay one.
        const Font* font = text.text->layout().runs.at(0).font.get();
        const Image* picture = together.shape(read[1]).bitmap->image.get();
        // The first page sets the font and image that the later pages are held against, by
        // address.
        if (!sharedFont) sharedFont = font, sharedImage = picture;
        EXPECT_EQ(font, sharedFont) << page;
        EXPECT_EQ(picture, sharedImage) << page;
        EXPECT_THAT(picture->pixels()->alpha, ::testing::ElementsAre(0xFF, 0x40));
    }
    ASSERT_TRUE(sharedFont);
    EXPECT_EQ(*sharedFont->program()->bytes, program);
}

TEST(ReaderParse, AFontOrImageReadInAThreadsOwnContextStopsTheProgramWhenUsedOutsideIt) {
    test::PdfBuilder builder;
    const int font = test::addTrueTypeFont(
        builder, readFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"),
        "ABCDEF+LiberationSans", " /FirstChar 32 /LastChar 126");
    const int image = test::addSoftMaskedImage(builder);
    const std::string resources = "<</Font <</F1 " + std::to_string(font) + " 0 R>> /XObject <</Im " +
                                  std::to_string(image) + " 0 R>>>>";
    const Reading reading = readPdf(
        pdfOf({{"BT /F1 10 Tf 5 5 Td (Own) Tj ET q 40 0 0 20 10 30 cm /Im Do Q", resources}}, {}, builder),
        "自己.pdf");
    const std::shared_ptr<const Contents> contents =
        reading.drawing.pages.at(0).layers.at(0).shapes.at(0).contents;
    // What a thread read in its own context and let leave it.
    const auto leaked = [&contents] {
        // Declared outside the thread, so that the shapes outlive the PrivateMupdf inside it. They
        // then carry a font and an image whose context has gone with its thread.
        std::vector<Shape> shapes;
        std::thread([&] {
            const PrivateMupdf own;
            shapes = contents->parseAside();
        }).join();
        return shapes;
    };
    // The guarded statements start threads, and this style runs each of them in a freshly executed
    // process instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Shape 0 is the text and shape 1 the image, in drawing order. The pattern must be found in
    // what the dying process writes to stderr, so it is tied to the wording of the reader's
    // message.
    EXPECT_DEATH((void)leaked().at(0).text->layout().runs.at(0).font->outline(40), "font of a thread's own");
    EXPECT_DEATH((void)leaked().at(1).bitmap->image->pixels(), "image of a thread's own");
    // Read and let go of on its thread, as the page check does, nothing is left behind.
    std::thread([&] {
        const PrivateMupdf own;
        // Declared after the context, so the shapes are destroyed before it. Swapping the two
        // lines would let them outlive it.
        const std::vector<Shape> shapes = contents->parseAside();
        EXPECT_EQ(shapes.size(), 2u);
        EXPECT_FALSE(shapes.at(0).text->layout().runs.at(0).font->outline(40).subPaths.empty());
        EXPECT_EQ(shapes.at(1).bitmap->image->pixels()->alpha.size(), 2u);
    }).join();
    // parseAside hands out its result without storing it, so the shared contents still count as
    // unparsed after it.
    EXPECT_FALSE(contents->isParsed());
}

TEST(ReaderParse, AxialAndRadialShadingsBecomeFountains) {
    const std::string shadings =
        "<</Shading <<"
        "/Ax <</ShadingType 2 /ColorSpace /DeviceCMYK /Coords [10 0 110 0] /Extend [true false]"
        " /Function <</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0.5 0 0] /N 1>>>>"
        "/Ra <</ShadingType 3 /ColorSpace /DeviceGray /Coords [50 50 0 50 50 40]"
        " /Function <</FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2>>>>"
        "/Fn <</ShadingType 1 /ColorSpace /DeviceGray"
        " /Function <</FunctionType 2 /Domain [0 1 0 1] /C0 [0] /C1 [1] /N 1>>>>"
        ">>>>";
    // The axial blend is painted through a clip, the radial one under a double scale without a
    // clip.
    const std::vector<Shape> shapes =
        parse("q 0 0 100 50 re W n /Ax sh Q q 2 0 0 2 0 0 cm /Ra sh Q", shadings);
    ASSERT_EQ(shapes.size(), 2u);
    const Shape& clip = shapes[0];
    ASSERT_TRUE(clip.isClip());
    const Shape& axial = clip.contents->shapes().at(0);
    ASSERT_EQ(axial.fill->type, FillType::Fountain);
    const Fountain& linear = *axial.fill->fountain;
    EXPECT_EQ(linear.type, FountainType::Linear);
    EXPECT_TRUE(linear.extendsStart);
    EXPECT_FALSE(linear.extendsEnd);
    // Start and end lie in the fountain's own space and have to go through its transform before
    // they can be compared with places on the page.
    expectNear(linear.transform.map(linear.start), onPage(10, 0));
    expectNear(linear.transform.map(linear.end), onPage(110, 0));
    ASSERT_EQ(linear.stops.size(), 2u);
    expectColour(linear.stops[0].colour, Colour::cmyk(0, 0, 0, 0));
    expectColour(linear.stops[1].colour, Colour::cmyk(100, 50, 0, 0));
    // It paints where the clip lets it.
    const Box painted = *boundsOf(axial);
    // The shading has no outline of its own; the shape made for it takes the size of the clip box,
    // 100 by 50 points.
    expectNear({painted.x, painted.y}, onPage(0, 0));
    expectNear({painted.right(), painted.top()}, onPage(100, 50));

    const Fountain& radial = *shapes[1].fill->fountain;
    EXPECT_EQ(radial.type, FountainType::Radial);
    // The radius stays 40, as written, because the double scale sits in the transform. The centre,
    // mapped through it, goes from (50, 50) to (100, 100).
    EXPECT_NEAR(radial.endRadius, 40, kTolerance);
    expectNear(radial.transform.map(radial.end), onPage(100, 100));
    // A curved blend needs more stops than its ends, and they follow it.
    ASSERT_GT(radial.stops.size(), 4u);
    // The function has N 2, so grey at position t is t * t: at 0.5 it is about 64 of 255. The
    // tolerance allows one step of 255.
    for (const FountainStop& stop : radial.stops)
        EXPECT_NEAR(stop.colour.components[0], stop.position * stop.position * 255, 1.01);

    // A shading given by a function over the plane has no fountain to match, so it must come back
    // as a Mesh that still carries its content.
    EXPECT_TRUE(keptAsContent(parse("/Fn sh", shadings), ShapeType::Mesh));
}

TEST(ReaderParse, TransparencyBecomesOursOrStaysAsItCame) {
    const std::string states =
        "<</ExtGState <<"
        "/Half <</ca 0.5 /CA 0.5>> /Multiply <</BM /Multiply>> /Both <</BM /Screen /ca 0.25>>"
        "/Masked <</SMask <</S /Luminosity /G 99 0 R>>>>"
        ">>>>";
    // Level counts transparency, not opacity: ca 0.5 gives 50 and ca 0.25 gives 75. A blend mode
    // alone still makes a uniform transparency, with level 0.
    const struct {
        std::string state;
        Transparency expected;
    } cases[] = {
        {"/Half gs", {.type = TransparencyType::Uniform, .level = 50}},
        {"/Multiply gs", {.type = TransparencyType::Uniform, .level = 0, .mergeMode = MergeMode::Multiply}},
        {"/Both gs", {.type = TransparencyType::Uniform, .level = 75, .mergeMode = MergeMode::Screen}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const std::vector<Shape> shapes = parse(c.state + " 0 0 10 10 re f", states);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].transparency, c.expected);
    }
    test::PdfBuilder builder;
    const int mask = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group <</S /Transparency"
        " /CS /DeviceGray>>",
        "1 g 0 0 50 50 re f");
    // White on the left half and mid grey on the right. Luminosity makes the grey let half the
    // paint through, which a clip, showing or hiding, cannot express.
    const int greys = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group <</S /Transparency"
        " /CS /DeviceGray>>",
        "1 g 0 0 50 50 re f 0.5 g 50 0 50 50 re f");
    const std::string masked = "<</ExtGState <</M <</SMask <</S /Luminosity /G " + std::to_string(mask) +
                               " 0 R>>>> /Greys <</SMask <</S /Luminosity /G " + std::to_string(greys) +
                               " 0 R>>>>>>>>";
    // A mask of one white shape is a clip by it; one of two greys stays as it came.
    const auto contents = [&](const std::string& content) {
        test::PdfBuilder copy = builder;
        // The lambda returns by value, so the shapes are copied before the temporary Reading is
        // gone.
        return readPdf(pdfOf({FixturePage{content, masked}}, {}, copy), "蒙版.pdf")
            .drawing.pages.at(0)
            .layers.at(0)
            .shapes.at(0)
            .contents->shapes();
    };
    const std::vector<Shape> clipped = contents("/M gs 0 0 100 100 re f");
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_TRUE(clipped[0].isClip());
    EXPECT_TRUE(keptAsContent(contents("/Greys gs 0 0 100 100 re f")));
}

TEST(ReaderParse, DamagedOrRunawayContentGivesWhatCanBeShownWithoutCrashing) {
    std::string deep;
    // The q operators are left open on purpose, so this piles up 3000 levels of saved state and
    // clips before the one fill.
    for (int i = 0; i < 3000; ++i) deep += "q 0 0 100 100 re W n ";
    deep += "0 0 10 10 re f";
    const struct {
        std::string name;
        std::string content;
    } cases[] = {
        {"deep clips", deep},
        {"unbalanced", "Q Q Q 0 0 10 10 re f q q"},
        {"garbage", "0 0 10 10 re f 1 2 3 xyz [[[ (unclosed"},
        {"bad operands", "/Foo cs 1 scn 0 0 m f 1 0 0 0 1 2 3 4 5 6 7 k 0 0 10 10 re f"},
        {"a form that draws itself", "/Self Do 0 0 10 10 re f"},
        {"forms deep in forms", "/Deep Do 0 0 10 10 re f"},
    };
    // Object 1 draws itself; objects 2 to 400 each draw the next.
    test::PdfBuilder builder;
    // Has to be added first: its own resources name it as object 1.
    builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources <</XObject <</Self 1 0 R>>>>",
        "0 0 5 5 re f /Self Do");
    // The numbers follow the order of adding, so form 2 becomes object 2 and so on. Object 400
    // points to 401, which is the plain form added after the loop and ends the chain.
    for (int form = 2; form <= 400; ++form)
        builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources <</XObject <</Next " +
                              std::to_string(form + 1) + " 0 R>>>>",
                          "q 0.99 0 0 0.99 0 0 cm 0 0 5 5 re f /Next Do Q");
    builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0 0 1 1 re f");
    const std::string forms = "<</XObject <</Self 1 0 R /Deep 2 0 R>>>>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Shape> shapes = parse(c.content, forms, builder);
        // Stops here on an empty list, as back() below needs at least one shape.
        ASSERT_FALSE(shapes.empty());
        // Either outcome will do: the page kept whole as one embedded shape, or parsed shapes of
        // which the last has bounds.
        EXPECT_TRUE(keptWhole(shapes) || boundsOf(shapes.back()));
    }
}

}  // namespace
}  // namespace ovelin::drawing
