/*
 * Writes text shapes to PDF and checks that the fonts are embedded, that Ghostscript can read the
 * text back and that ink lands where the glyphs should be. One test also holds the plates against
 * the program's own rendering. The last uses a font that offers nothing but outlines, whose glyphs
 * must reach the page as filled curves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "drawing/pdf/writer.h"
#include "drawing/render/render.h"
#include "support/drawings.h"
#include "support/plates.h"

namespace ovelin::drawing {
namespace {

using test::countObjects;
using test::onePage;

Shape textShape(std::u32string characters, std::string font, double points, Point at) {
    // The characters are copied, not moved, because the single run takes its length from them
    // afterwards.
    Story story{.characters = characters,
                .runs = {{characters.size(), {.fontName = std::move(font), .size = points}}}};
    Shape shape = makeText(Text(std::move(story)));
    shape.transform = Matrix::translation(at);
    return shape;
}

double inkAround(const test::Plates& plates, const std::string& ink, Box area) {
    // Adds up the coverage at points half a millimetre apart, measured from the page's lower left
    // corner. A 40 x 10 mm area has 80 x 20 = 1600 samples, and a total of 1000 equals ten of them
    // at full ink.
    double total = 0;
    for (double x = area.x; x < area.right(); x += 0.5)
        for (double y = area.y; y < area.top(); y += 0.5) total += plates.at(ink, {x, y});
    return total;
}

TEST(WriterText, ChineseTextPrintsInItsEmbeddedSubsetAndStaysSearchable) {
    const std::string pdf =
        writePdf(onePage({120, 40}, {textShape(U"印前测试 Ovelin", "WenQuanYi Zen Hei", 24, {-55, -5})}));
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    const std::vector<std::string> objects = test::qpdfObjects(pdf);
    EXPECT_EQ(countObjects(objects, "/FontFile2"), 1u);
    EXPECT_EQ(countObjects(objects, "/Subtype /Type0"), 1u);
    // The face is over ten megabytes; the file holds the dozen glyphs that it shows.
    EXPECT_LT(pdf.size(), 200'000u);
    // Finding the text needs a way back from glyphs to characters in the file, which drawing the
    // glyphs alone does not.
    EXPECT_NE(test::textWithGhostscript(pdf).find("印前测试 Ovelin"), std::string::npos);
    const test::Plates plates = test::separateWithGhostscript(pdf, 72);
    // The text starts at {60 - 55, 20 - 5} = {5, 15}. At 24 points, about 8.5 mm, it stays below
    // the strip from 30 mm that is checked next.
    EXPECT_GT(inkAround(plates, "Black", {5, 15, 40, 10}), 1000);
    EXPECT_EQ(inkAround(plates, "Black", {5, 30, 110, 8}), 0) << "nothing above the line";
}

TEST(WriterText, TrueTypeAndCffFacesAreEmbeddedInTheirOwnKinds) {
    struct FontCase {
        const char* family;
        const char* program;
    };
    // PDF keeps TrueType programs under FontFile2 and CFF ones under FontFile3.
    for (const FontCase& c :
         {FontCase{"Liberation Serif", "/FontFile2"}, FontCase{"Nimbus Sans", "/FontFile3"}}) {
        const Shape text = textShape(U"Plates 123", c.family, 30, {-55, -5});
        const std::string pdf = writePdf(onePage({120, 40}, {text}));
        EXPECT_EQ(test::qpdfProblems(pdf), "") << c.family;
        EXPECT_EQ(countObjects(test::qpdfObjects(pdf), c.program), 1u) << c.family;
        EXPECT_NE(test::textWithGhostscript(pdf).find("Plates 123"), std::string::npos) << c.family;
        const test::Plates plates = test::separateWithGhostscript(pdf, 72);
        EXPECT_GT(inkAround(plates, "Black", {5, 15, 60, 12}), 1000) << c.family;
        // MuPDF draws the embedded glyphs as Ghostscript does.
        const InkRaster ours =
            renderInks({.area = Box::around({0, 0}, {120, 40}), .shapes = {text}}, {.dpi = 72});
        // Plates count from 0 in the order cyan, magenta, yellow, black.
        const std::vector<uint8_t> black = ours.plate(3);
        // Edges are smoothed differently; the ink laid down is the same.
        const double ourInk = std::accumulate(black.begin(), black.end(), 0.0);
        const auto& theirs = plates.plates.at("Black");
        // The totals can be compared because both rasters cover the same 120 x 40 mm at the same
        // resolution; a tenth is left for the smoothing.
        EXPECT_NEAR(ourInk, std::accumulate(theirs.begin(), theirs.end(), 0.0), ourInk * 0.1) << c.family;
    }
}

/// A font known only by its outlines: every glyph a square.
class OutlineFont final : public Font {
public:
    std::string name() const override { return "Outlines"; }
    const Path& outline(uint32_t) const override { return square_; }
    double advance(uint32_t) const override { return 1; }

private:
    // In ems, the square runs from 0.1 to 0.9 across and from 0 to 0.8 up, which leaves a gap
    // between neighbours.
    Path square_ = [] {
        Path path = Path::rectangle({0.1, 0, 0.8, 0.8});
        path.fillRule = FillRule::NonZero;
        return path;
    }();
};

TEST(WriterText, GlyphsWithoutAProgramAreDrawnAsCurvesInTheRunsColour) {
    const Story story{.characters = U"ab",
                      .runs = {{2, {.fill = Fill::uniform(Colour::cmyk(0, 100, 0, 0))}}}};
    const auto font = std::make_shared<const OutlineFont>();
    // The layout is handed over ready made. Scaled by 10, the squares span 1 to 9 mm and 11 to 19
    // mm and are 8 mm high, so {5, 4} and {15, 4} are their centres.
    TextLayout layout{.runs = {{.font = font,
                                .emToShape = Matrix::scaling(10, 10),
                                .glyphs = {{.glyph = 1, .origin = {0, 0}},
                                           {.glyph = 2, .origin = {10, 0}, .firstCharacter = 1}}}}};
    Shape text = makeText(Text(story, std::move(layout)));
    const std::string pdf = writePdf(onePage({40, 20}, {text}));
    // The search text also matches longer names such as /FontFile2, so no font object of any kind
    // may be there.
    EXPECT_EQ(countObjects(test::qpdfObjects(pdf), "/Font"), 0u);
    const test::Plates plates = test::separateWithGhostscript(pdf, 72);
    EXPECT_NEAR(plates.at("Magenta", {20 + 5, 10 + 4}), 100, 1);
    EXPECT_NEAR(plates.at("Magenta", {20 + 15, 10 + 4}), 100, 1);
    EXPECT_EQ(plates.at("Black", {20 + 5, 10 + 4}), 0);
}

}  // namespace
}  // namespace ovelin::drawing
