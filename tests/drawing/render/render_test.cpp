/*
 * Tests the renderer that turns a Scene into an InkRaster, with one interleaved byte for each ink
 * of a pixel, and the steps after it that make CMYK or screen RGB. The results are held against
 * Ghostscript's plates, against levels worked out by hand, or against a second rendering by
 * another route, such as bands, threads or a LiveScene. A LiveScene is first given keyed shapes by
 * update, which returns the boxes that changed, and then renders any part of an area. The mixed
 * sheet for it extends the ink sheet of the first tests, so a change to that sheet reaches both
 * groups.
 */
#include "drawing/render/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <tuple>
#include <unordered_set>

#include "drawing/pdf/budget.h"
#include "drawing/pdf/ink_space.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "drawing/pdf/writer.h"
#include "host/error.h"
#include "support/drawings.h"
#include "support/plates.h"

namespace ovelin::drawing {
namespace {

using test::rectangle;

// The equivalent is in percent: full gold shows as 20% magenta and 100% yellow, the 51 and 255
// expected of composites below.
const Shared<Ink> kGold = share(Ink{"Gold", {0, 20, 100, 0}});

/// Cyan under an overprinting and a knocked-out black, a spot over both, registration, and a blend.
Scene inkSheet() {
    // The black given here is replaced at once by the gradient, which runs from a process ink to a
    // spot and so has to change on both plates along its length.
    Shape fountain = rectangle({-45, -28, 90, 6}, Colour::black());
    fountain.fill =
        Fill{.type = FillType::Fountain,
             .fountain = share(Fountain{.stops = {{0, Colour::cmyk(0, 100, 0, 0)}, {1, Colour::spot(kGold)}},
                                        .start = {-45, 0},
                                        .end = {45, 0}})};
    // Later shapes paint over earlier ones, so cyan has to come first to lie under the blacks. The
    // third argument of rectangle makes it overprint; the same black without it knocks the cyan
    // out.
    return {.area = Box::around({0, 0}, {100, 60}),
            .shapes = {rectangle({-40, -20, 80, 40}, Colour::cmyk(100, 0, 0, 0)),
                       rectangle({-30, -10, 20, 20}, Colour::black(), true),
                       rectangle({10, -10, 20, 20}, Colour::black()),
                       rectangle({-5, -5, 10, 10}, Colour::spot(kGold, 50)),
                       rectangle({-12, 12, 10, 6}, Colour::spot(kGold), true),
                       rectangle({40, 22, 6, 6}, Colour::registration()), fountain}};
}

TEST(Render, PlatesAgreeWithGhostscript) {
    const Scene scene = inkSheet();
    const double dpi = 2 * kMmPerInch;  // Two pixels a millimetre, so that edges fall between pixels.
    const InkRaster ours = renderInks(scene, {.dpi = dpi});
    const test::Plates judge = test::separateWithGhostscript(writeScenePdf(scene), dpi);
    ASSERT_EQ(ours.width, judge.width);
    ASSERT_EQ(ours.height, judge.height);
    ASSERT_EQ(ours.inks.size(), 5u);
    // Plates are matched by name, so the order in which Ghostscript lists them does not matter.
    // The sizes asserted above let both plates share one index.
    for (size_t ink = 0; ink < ours.inks.size(); ++ink) {
        const std::string& name = ours.inks[ink].name;
        ASSERT_TRUE(judge.plates.contains(name)) << name;
        const std::vector<uint8_t> plate = ours.plate(ink);
        const std::vector<unsigned char>& theirs = judge.plates.at(name);
        // Edges may be anti-aliased differently; the areas must agree.
        size_t differing = 0;
        // A pixel counts as different beyond 24 of 255 levels. The sheet has 200 x 120 = 24000
        // pixels, so fewer than 240 may differ on a plate.
        for (size_t i = 0; i < plate.size(); ++i) differing += std::abs(plate[i] - theirs[i]) > 24;
        EXPECT_LT(differing, plate.size() / 100) << name;
    }
    EXPECT_EQ(ours.inks[4].equivalent, (Cmyk{0, 20, 100, 0}));
}

TEST(Render, RemovingInksTakesThemOutOfWhatIsBelow) {
    // The remover covers the left half only and names cyan and magenta. There both go to 0 while
    // the 50% black, 127 of 255, stays, and the right half shows what was below before.
    Shape remover = rectangle({0, 0, 10, 10}, Colour::cmyk(100, 100, 0, 0));
    remover.transparency =
        Transparency{.type = TransparencyType::Uniform, .mergeMode = MergeMode::RemoveInks};
    const Scene scene{.area = {0, 0, 20, 10},
                      .shapes = {rectangle({0, 0, 20, 10}, Colour::cmyk(100, 100, 0, 50)), remover}};
    // At 25.4 dpi a pixel is one millimetre, so the row and column in the index are the place on
    // the scene.
    const InkRaster raster = renderInks(scene, {.dpi = 25.4});
    ASSERT_EQ(raster.inks.size(), 4u);
    const uint8_t* removed = &raster.samples[(5 * 20 + 5) * 4];
    const uint8_t* kept = &raster.samples[(5 * 20 + 15) * 4];
    EXPECT_EQ((std::vector<int>{removed[0], removed[1], removed[2], removed[3]}),
              (std::vector<int>{0, 0, 0, 127}));
    EXPECT_EQ((std::vector<int>{kept[0], kept[1], kept[2], kept[3]}), (std::vector<int>{255, 255, 0, 127}));
}

TEST(Render, OverprintShowsOnPagesOfProcessInksAlone) {
    const Scene scene{.area = {0, 0, 20, 10},
                      .shapes = {rectangle({0, 0, 20, 10}, Colour::cmyk(100, 0, 0, 0)),
                                 rectangle({0, 0, 10, 10}, Colour::black(), true),
                                 rectangle({10, 0, 10, 10}, Colour::black())}};
    // With no spot in the scene the raster has just the four process plates, and overprinting
    // still has to be honoured rather than treated as ordinary painting.
    const InkRaster raster = renderInks(scene, {.dpi = 25.4});
    ASSERT_EQ(raster.inks.size(), 4u);
    EXPECT_EQ(raster.samples[(5 * 20 + 5) * 4 + 0], 255) << "cyan under the overprinting black";
    EXPECT_EQ(raster.samples[(5 * 20 + 15) * 4 + 0], 0) << "cyan knocked out";
    EXPECT_EQ(raster.samples[(5 * 20 + 15) * 4 + 3], 255);
}

TEST(Render, OverprintingColoursOfOtherModelsKnockOutAsThePressPrintsThem) {
    // Over cyan, overprinting: grey and RGB white reach the press converted and paint every process ink,
    // zeros too; the renderer, which is given them as CMYK, must paint them so. CMYK black leaves the cyan.
    const Scene scene{.area = {0, 0, 30, 10},
                      .shapes = {rectangle({0, 0, 30, 10}, Colour::cmyk(100, 0, 0, 0)),
                                 rectangle({0, 0, 10, 10}, Colour::gray(127.5), true),
                                 rectangle({10, 0, 10, 10}, Colour::rgb(255, 255, 255), true),
                                 rectangle({20, 0, 10, 10}, Colour::cmyk(0, 0, 0, 50), true)}};
    const InkRaster raster = renderInks(scene, {.dpi = 25.4});
    ASSERT_EQ(raster.inks.size(), 4u);
    // AsTheyAre leaves the grey and the RGB in the PDF, so that Ghostscript does the conversion
    // and decides which inks are painted. Written as CMYK, the file would no longer test that.
    const test::Plates press = test::separateWithGhostscript(
        writeScenePdf(scene, {.processColours = ProcessColours::AsTheyAre, .compress = false}), 25.4);
    for (const int column : {5, 15, 25}) {
        SCOPED_TRACE(column);
        const uint8_t* ours = &raster.samples[(5 * 30 + column) * 4];
        // The plates are asked for a percentage at a point, hence the half added to reach the
        // pixel's centre and the 2.55 to compare with levels.
        EXPECT_NEAR(ours[0], press.at("Cyan", {column + 0.5, 5.5}) * 2.55, 3);
        EXPECT_NEAR(ours[3], press.at("Black", {column + 0.5, 5.5}) * 2.55, 3);
    }
    // Fixed values besides the comparison: the grey must have removed the cyan, and the CMYK black
    // must have left it whole.
    EXPECT_EQ(raster.samples[(5 * 30 + 5) * 4 + 0], 0);
    EXPECT_EQ(raster.samples[(5 * 30 + 25) * 4 + 0], 255);
}

TEST(Render, BandsMakeTheSameImageAsOnePiece) {
    const Scene scene = inkSheet();
    const InkRaster whole = renderInks(scene, {.dpi = 30});
    InkRaster banded;
    int bands = 0, nextRow = 0;
    // Bands have to arrive from the first row on without gaps, which firstRow checks. Only then
    // does appending their samples, all of the same row width, rebuild the whole image.
    renderInkBands(scene, {.dpi = 30, .bandRows = 7}, [&](const InkRaster& band, int firstRow) {
        EXPECT_EQ(firstRow, nextRow);
        nextRow += band.height;
        ++bands;
        banded.samples.insert(banded.samples.end(), band.samples.begin(), band.samples.end());
    });
    // Division rounded up, since the last band may be short: 60 mm at 30 dpi is 71 rows, which
    // makes 10 bands of 7 and one of a single row.
    EXPECT_EQ(bands, (whole.height + 6) / 7);
    ASSERT_EQ(banded.samples.size(), whole.samples.size());
    // Shadings are sampled over each band's own box, which may move a level by one.
    size_t differing = 0;
    for (size_t i = 0; i < whole.samples.size(); ++i)
        differing += std::abs(banded.samples[i] - whole.samples[i]) > 2;
    EXPECT_EQ(differing, 0u);
}

TEST(Render, ALargeBandComesOutTheSameInPieces) {
    // Threads render pieces of a large band, cut only on rows that no path with slanted edges, image,
    // shading or large glyph crosses: MuPDF draws each of them a little otherwise in a piece. Each of
    // these crosses the middle row, where a band of this size is cut in two.
    Pixels gradient{.format = {900, 300, ImageMode::CMYK, false}};
    // The pattern repeats every 251 samples and a row has 3600, so each row starts 86 samples
    // further into it than the one before. A piece shifted by a row would therefore show.
    for (int i = 0; i < 900 * 300 * 4; ++i) gradient.samples.push_back(uint8_t(i * 7 % 251));
    Shape ellipse = makeCurve(Path::ellipse({-38, -6, 60, 11}), ShapeType::Ellipse);
    ellipse.fill = Fill::uniform(Colour::cmyk(0, 60, 0, 0));
    Shape fountain = rectangle({-60, -5, 100, 11}, Colour::black());
    fountain.fill =
        Fill{.type = FillType::Fountain,
             .fountain = share(Fountain{.stops = {{0, Colour::cmyk(0, 100, 0, 0)}, {1, Colour::spot(kGold)}},
                                        .start = {-60, -5},
                                        .end = {40, 6}})};
    Story story{.characters = U"Ov", .runs = {{2, {.fontName = "Liberation Sans", .size = 100}}}};
    Shape heading = makeText(Text(std::move(story)));
    heading.transform = Matrix::translation({-20, -12});
    // The matrix maps the unit square to 110 x 30 mm from (-55, -15), so the picture reaches as
    // far above the middle row as below it.
    const Shape image =
        makeBitmap({.image = std::make_shared<const PixelImage>(gradient)}, Matrix{110, 0, 0, 30, -55, -15});
    const std::pair<const char*, Shape> cases[] = {
        {"slanted edges", ellipse}, {"image", image}, {"shading", fountain}, {"large glyphs", heading}};
    for (const auto& [what, shape] : cases)
        for (const bool alpha : {false, true}) {
            const Scene scene{.area = Box::around({0, 0}, {130, 70}),
                              .shapes = {rectangle({-64, -34, 128, 68}, Colour::cmyk(10, 0, 0, 0)), shape}};
            const InkRaster one = renderInks(scene, {.dpi = 300, .alpha = alpha, .threads = 1});
            // Without this the comparison could pass with nothing cut. At 300 dpi the area is 1535
            // x 827 pixels, about 5 million bytes with four inks, over the 4 MiB asked for.
            ASSERT_GE(one.samples.size(), size_t{4} << 20) << "large enough to be cut";
            const InkRaster two = renderInks(scene, {.dpi = 300, .alpha = alpha, .threads = 2});
            // Equal to the byte, with no tolerance: the number of threads must not be visible in
            // the result.
            EXPECT_EQ(two.samples, one.samples) << what << (alpha ? " with alpha" : "");
            EXPECT_EQ(two.alpha, one.alpha) << what;
        }
}

TEST(Render, AlphaKeepsWhereNothingWasPainted) {
    Shape half = rectangle({5, 0, 5, 10}, Colour::cmyk(0, 80, 0, 0));
    half.transparency = Transparency{.type = TransparencyType::Uniform, .level = 50};
    const Scene scene{.area = {0, 0, 15, 10},
                      .shapes = {rectangle({0, 0, 5, 10}, Colour::cmyk(0, 80, 0, 0)), half}};
    const InkRaster raster = renderInks(scene, {.dpi = 25.4, .alpha = true});
    ASSERT_EQ(raster.alpha.size(), 15u * 10);
    // Samples hold the ink of what was painted, not thinned by alpha: 80% magenta is 204 both in
    // the solid and in the half transparent part, and only alpha falls from 255 to 128. Where
    // nothing was painted both are 0.
    struct Case {
        int x;
        int alpha;
        int magenta;
    };
    for (const Case& c : {Case{2, 255, 204}, Case{7, 128, 204}, Case{12, 0, 0}}) {
        EXPECT_NEAR(raster.alpha[5 * 15 + c.x], c.alpha, 2) << c.x;
        EXPECT_NEAR(raster.samples[(5 * 15 + c.x) * 4 + 1], c.magenta, 3) << c.x;
    }
}

TEST(Render, APressSheetRendersInBandsOfBoundedSize) {
    // 1020 x 720 mm at 300 dpi is 400 MB of CMYK at once; in bands it stays within 64 MB a band.
    const Scene sheet{.area = Box::around({0, 0}, {1020, 720}),
                      .shapes = {rectangle({-500, -350, 1000, 700}, Colour::cmyk(10, 20, 30, 40))}};
    size_t largest = 0;
    int rows = 0, width = 0;
    // The bands are measured and dropped, so the test never holds the whole sheet. No bandRows is
    // given, which leaves their height to the renderer.
    renderInkBands(sheet, {.dpi = 300}, [&](const InkRaster& band, int firstRow) {
        EXPECT_EQ(firstRow, rows);
        largest = std::max(largest, band.samples.size());
        rows += band.height;
        width = band.width;
    });
    // The size is rounded to the nearest pixel: 1020 / 25.4 x 300 is 12047.2 and 720 / 25.4 x 300
    // is 8503.9. A row then takes 48188 bytes, so a band within the limit has at most 1392 rows.
    EXPECT_EQ(width, 12047);
    EXPECT_EQ(rows, 8504);
    EXPECT_LE(largest, size_t{64} << 20);
}

TEST(Render, HiddenInksLeaveTheScreenAndTheComposite) {
    const Scene scene{.area = {0, 0, 10, 10}, .shapes = {rectangle({0, 0, 10, 10}, Colour::spot(kGold))}};
    const InkRaster raster = renderInks(scene, {.dpi = 10});
    const std::vector<uint8_t> cmyk = composeCmyk(raster);
    EXPECT_NEAR(cmyk[1], 0.2 * 255, 2);
    EXPECT_EQ(cmyk[2], 255);
    // Gold is the only ink on the sheet, so hiding it has to leave white paper, 255 in the
    // channels read below.
    const std::vector<uint8_t> shown = screenRgb(raster), hidden = screenRgb(raster, {.hidden = {"Gold"}});
    EXPECT_GT(shown[0], shown[2] + 100) << "gold on screen is yellowish";
    EXPECT_EQ(hidden[0], 255);
    EXPECT_EQ(hidden[2], 255);
}

TEST(Render, ScreenColoursOfManyPixelsAreThoseOfEachAlone) {
    // Runs of paper and of flat colour, single pixels between them, and more colours than one batch holds.
    std::vector<uint8_t> cmyk;
    // A fixed seed gives the same pixels on each run, so a failure can be repeated. The arithmetic
    // is unsigned and wraps around by design of the language.
    uint32_t seed = 7;
    const auto next = [&seed] { return seed = seed * 1664525 + 1013904223; };
    while (cmyk.size() < 4 * 30000) {
        const uint32_t value = next() % 4 == 0 ? 0 : next();
        // Either a single pixel or a run of 1 to 40 of the same value. The last run may go past
        // 30000 pixels, which is why the sizes below come from the vector itself.
        const size_t run = next() % 3 == 0 ? 1 + next() % 40 : 1;
        for (size_t i = 0; i < run; ++i)
            for (int channel = 0; channel < 4; ++channel) cmyk.push_back(uint8_t(value >> (8 * channel)));
    }
    std::vector<uint8_t> together(cmyk.size() / 4 * 3);
    cmykPixelsToRgb(cmyk, together);
    for (size_t i = 0; i < cmyk.size() / 4; ++i) {
        uint8_t alone[3];
        // One pixel at a time there are no runs and no batches, so this is the reference for the
        // conversion of many together.
        cmykPixelsToRgb(std::span(cmyk).subspan(4 * i, 4), alone);
        ASSERT_TRUE(std::equal(alone, alone + 3, together.begin() + 3 * i)) << "pixel " << i;
    }
}

TEST(Render, TheCompositeLaysEachInkOverThePaperThatIsLeft) {
    const Ink cyan{"Cyan", {100, 0, 0, 0}}, magenta{"Magenta", {0, 100, 0, 0}},
        yellow{"Yellow", {0, 0, 100, 0}}, black{"Black", {0, 0, 0, 100}};
    struct Case {
        std::vector<uint8_t> inks;
        std::vector<uint8_t> composite;
        std::vector<uint8_t> withoutGold;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{10, 20, 30, 255, 0}, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {{0, 0, 0, 0, 255}, {0, 51, 255, 0}, {0, 0, 0, 0}},
        // Magenta half-way under full gold: 1 - (1 - 128/255) x 0.8 of the paper is inked.
        {{0, 128, 0, 0, 255}, {0, 153, 255, 0}, {0, 128, 0, 0}},
        {{255, 0, 0, 0, 128}, {255, 26, 128, 0}, {255, 0, 0, 0}},
    };
    // Each case is one pixel of a raster one row high. The samples hold five bytes a pixel in the
    // order of inks, gold last, while the composites read below hold four.
    InkRaster raster{
        .width = int(std::size(cases)), .height = 1, .inks = {cyan, magenta, yellow, black, *kGold}};
    for (const Case& c : cases) raster.samples.insert(raster.samples.end(), c.inks.begin(), c.inks.end());
    const std::vector<uint8_t> shown = composeCmyk(raster),
                               hidden = composeCmyk(raster, {.hidden = {"Gold"}});
    // In the last case gold at 128 adds 0.2 x 128, rounded to 26, of magenta and 128 of yellow,
    // and leaves the full cyan alone. With gold hidden each pixel returns to its process inks.
    for (size_t p = 0; p < std::size(cases); ++p) {
        EXPECT_EQ(std::vector<uint8_t>(shown.begin() + 4 * p, shown.begin() + 4 * p + 4), cases[p].composite)
            << p;
        EXPECT_EQ(std::vector<uint8_t>(hidden.begin() + 4 * p, hidden.begin() + 4 * p + 4),
                  cases[p].withoutGold)
            << p;
    }
    // The process inks alone are their own composite, whether the raster is lent or given.
    InkRaster process{.width = 2,
                      .height = 1,
                      .inks = {cyan, magenta, yellow, black},
                      .samples = {1, 2, 3, 4, 250, 128, 0, 255}};
    EXPECT_EQ(composeCmyk(process), process.samples);
    // Hiding works on process inks as well: the fourth byte of each pixel becomes 0 and the others
    // stay.
    EXPECT_EQ(composeCmyk(process, {.hidden = {"Black"}}),
              (std::vector<uint8_t>{1, 2, 3, 0, 250, 128, 0, 0}));
    // Kept aside first, because the raster is moved from in the next line and its samples can no
    // longer be relied on.
    const std::vector<uint8_t> samples = process.samples;
    EXPECT_EQ(composeCmyk(std::move(process)), samples);
}

TEST(Render, ColoursThatAreNoInksAreSeparatedBeforeTheyAreRendered) {
    const Colour red = Colour::rgb(230, 30, 40);
    const Shared<Ink> gold = share(Ink{"金色", {0, 20, 100, 0}});
    const Scene scene{
        .area = {0, 0, 20, 10},
        .shapes = {rectangle({0, 0, 10, 10}, red), rectangle({10, 0, 10, 10}, Colour::spot(gold, 40))}};
    const InkRaster raster = renderInks(scene, {.dpi = 25.4});
    ASSERT_EQ(raster.inks.size(), 5u);
    EXPECT_EQ(raster.inks[4].name, "金色");
    const Cmyk expected = separate(red);
    // Five inks make five bytes a pixel. The red must be spread over the process plates as
    // separate gives it, and the gold tint must stay on its own plate, at 0.4 x 255 = 102.
    for (size_t ink = 0; ink < 4; ++ink)
        EXPECT_NEAR(raster.samples[(5 * 20 + 5) * 5 + ink], expected[ink] * 2.55, 2);
    EXPECT_NEAR(raster.samples[(5 * 20 + 15) * 5 + 4], 0.4 * 255, 2);
}

TEST(Render, APageSceneHoldsWhatShowsOnThePage) {
    // Four shapes in four layers, one of them on the master. For a page of 20 x 10 the area is
    // centred on the origin, and the shape outside it still belongs to the scene.
    Drawing drawing;
    drawing.master.layers = {{.info = {.level = 0}, .shapes = {rectangle({-5, -5, 2, 2}, Colour::black())}}};
    drawing.pages.push_back(
        {.info = {.size = Size{20, 10}},
         .layers = {{.shapes = {rectangle({0, 0, 1, 1}, Colour::black())}},
                    {.info = {.printable = false}, .shapes = {rectangle({1, 1, 1, 1}, Colour::black())}},
                    {.info = {.visible = false}, .shapes = {rectangle({2, 2, 1, 1}, Colour::black())}}}});
    EXPECT_EQ(pageScene(drawing, 0, true).area, (Box{-10, -5, 20, 10}));
    EXPECT_EQ(pageScene(drawing, 0, true).shapes.size(), 2u);
    // With false the layer that is not printable counts as well, and the invisible one stays out.
    // The master's shape comes first, so it lies beneath those of the page.
    const Scene shown = pageScene(drawing, 0, false);
    ASSERT_EQ(shown.shapes.size(), 3u);
    EXPECT_EQ(shown.shapes[0], drawing.master.layers[0].shapes[0]);
}

}  // namespace
}  // namespace ovelin::drawing

namespace ovelin::drawing {
namespace {

// Holds pointers into the given vector, so that vector must stay alive and must not be resized
// while the result is in use. Keys count up from first in painting order.
std::vector<KeyedShape> keyed(const std::vector<Shape>& shapes, std::uint64_t first = 1) {
    std::vector<KeyedShape> out;
    for (const Shape& shape : shapes) out.push_back({first++, &shape});
    return out;
}

/// The sheet of inks with what is written with its stream beside what is kept in pieces: a transparent
/// group, a half transparent outline and a shape cut down by its clip.
std::vector<Shape> mixedSheet() {
    std::vector<Shape> shapes = inkSheet().shapes;
    Shape group = makeGroup({test::rectangle({-20, 5, 15, 15}, Colour::cmyk(0, 100, 0, 0)),
                             test::rectangle({-10, 10, 15, 15}, Colour::spot(kGold))});
    group.transparency = Transparency{.type = TransparencyType::Uniform, .level = 40};
    Shape ring = test::rectangle({20, 5, 12, 12}, Colour::black());
    // Without a fill only the outline paints, so the transparency and the multiply blend act on
    // the ring alone.
    ring.fill = Fill{};
    ring.outline = Outline::solid(Colour::cmyk(0, 0, 100, 0), 2);
    ring.transparency =
        Transparency{.type = TransparencyType::Uniform, .level = 50, .mergeMode = MergeMode::Multiply};
    Shape clip = test::rectangle({-45, 15, 20, 10}, Colour::cmyk(20, 0, 0, 0));
    // The content spans -50 to -30 by 10 to 30 and its container -45 to -25 by 15 to 25, so just
    // the overlap of 15 x 10 may show the grey.
    clip.contents = std::make_shared<const Contents>(
        std::vector<Shape>{test::rectangle({-50, 10, 20, 20}, Colour::cmyk(0, 0, 0, 60))});
    shapes.insert(shapes.end(), {group, ring, clip});
    return shapes;
}

TEST(LiveScene, PaintsEveryPartAsTheWholeSceneDoes) {
    const std::vector<Shape> shapes = mixedSheet();
    LiveScene live;
    // To an empty LiveScene each shape is new, so one box comes back for each.
    EXPECT_EQ(live.update(keyed(shapes)).size(), shapes.size());
    const double dpi = 4 * kMmPerInch;
    // The whole sheet, a corner, a strip across its middle, and beyond it where nothing is.
    for (const Box area :
         {Box::around({0, 0}, {100, 60}), Box{-50, 0, 25, 30}, Box{-50, -2.5, 100, 5}, Box{60, 40, 10, 10}}) {
        const InkRaster whole = renderInks(Scene{area, shapes}, {.dpi = dpi});
        // Composites are compared instead of plates, so the two renderers may list their inks
        // differently as long as the resulting colour is the same.
        const std::vector<uint8_t> plain = composeCmyk(whole);
        // All of it, twice (the second time from the kept pieces), and a part in the middle of it.
        const PixelArea all{0, 0, whole.width, whole.height},
            middle{whole.width / 3, whole.height / 4, whole.width / 2, whole.height / 3};
        // For the 400 x 240 pixels of the whole sheet the middle part starts at (133, 60) and is
        // 200 x 80. Its pixels are found in the whole by adding part.x and part.y to the column
        // and row.
        for (const PixelArea part : {all, all, middle}) {
            const InkRaster ours = live.render(area, dpi, part);
            ASSERT_EQ(ours.width, part.width);
            ASSERT_EQ(ours.height, part.height);
            const std::vector<uint8_t> composed = composeCmyk(ours);
            size_t differing = 0;
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width * 4; ++x)
                    differing += composed[size_t(y * part.width * 4 + x)] !=
                                 plain[size_t((part.y + y) * whole.width * 4 + part.x * 4 + x)];
            EXPECT_EQ(differing, 0u) << area.x << " " << area.y << " " << part.x;
        }
    }
}

TEST(LiveScene, PaintsAnImportedPageAsTheWholeSceneDoesWithInksOfItsOwnAndOurs) {
    // A page of cyan, an overprinting black and a spot of its own, between our shapes: cyan below, and
    // above it a spot it also has, one it has not, and an overprinting black.
    const std::string gold =
        "[/Separation /Gold /DeviceCMYK <</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 1 0] /N "
        "1>>]";
    const Reading reading = readPdf(
        test::pdfOf(
            "1 0 0 0 k 10 10 150 60 re f /G gs 0 0 0 1 k 40 20 40 40 re f /Gold cs 0.7 scn 90 30 60 50 re f",
            "<</ColorSpace <</Gold " + gold + ">> /ExtGState <</G <</OP true /op true /OPM 1>>>>>>"),
        "墨.pdf");
    const Shape page = reading.drawing.pages.at(0).layers.at(0).shapes.at(0);
    // The page must still be unparsed here, or the test would go through our own shapes and not
    // through the imported page.
    ASSERT_TRUE(page.contents && !page.contents->isParsed());
    const Shared<Ink> silver = share(Ink{"Silver", {0, 0, 0, 30}});
    // The gold of ours has the name and equivalent of the page's spot, while silver is unknown to
    // the page and needs a plate added for it.
    std::vector<Shape> shapes = {rectangle({-30, -15, 20, 20}, Colour::cmyk(60, 0, 0, 0)), page,
                                 rectangle({5, -5, 20, 10}, Colour::spot(kGold, 40)),
                                 rectangle({-5, 0, 15, 10}, Colour::spot(silver)),
                                 rectangle({-25, -5, 10, 10}, Colour::black(), true)};
    const Box area = Box::around({0, 0}, {80, 40});
    const double dpi = 4 * kMmPerInch;
    const InkRaster whole = renderInks(Scene{area, shapes}, {.dpi = dpi});
    const std::vector<uint8_t> plain = composeCmyk(whole);
    for (const bool above : {true, false}) {
        SCOPED_TRACE(above ? "our shapes above it" : "the page alone");
        const std::vector<Shape> scene = above ? shapes : std::vector<Shape>{page};
        const InkRaster alone = renderInks(Scene{area, scene}, {.dpi = dpi});
        const std::vector<uint8_t> expected = above ? plain : composeCmyk(alone);
        // A new scene for each pass, so that nothing kept from the pass before can take part.
        LiveScene live;
        live.update(keyed(scene));
        // Twice whole, the second time from the page the renderer kept, and a part in the middle.
        const PixelArea all{0, 0, whole.width, whole.height},
            middle{whole.width / 3, whole.height / 4, whole.width / 2, whole.height / 3};
        for (const PixelArea part : {all, all, middle}) {
            const std::vector<uint8_t> composed = composeCmyk(live.render(area, dpi, part));
            int furthest = 0;
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width * 4; ++x)
                    furthest =
                        std::max(furthest,
                                 std::abs(composed[size_t(y * part.width * 4 + x)] -
                                          expected[size_t((part.y + y) * whole.width * 4 + part.x * 4 + x)]));
            // An imported page may differ by one level through rounding, where the test of our own
            // shapes allows none.
            EXPECT_LE(furthest, 1) << part.x;
        }
    }
}

TEST(LiveScene, ARenderStoppedFromAnotherThreadEndsAndKeepsNothingItMade) {
    // An imported page of 2^40 paints, which takes the renderer a while to refuse.
    const Reading reading = readPdf(test::formsDrawingTheNextTwice(40), "无尽.pdf");
    const std::vector<Shape> shapes = {reading.drawing.pages.at(0).layers.at(0).shapes.at(0)};
    const Box area = Box::around({0, 0}, {80, 40});
    const double dpi = 4 * kMmPerInch;
    LiveScene live;
    live.update(keyed(shapes));
    const PixelArea all{0, 0, 320, 160};
    // Written once on this thread and rendered twice below. The second pass would show if the
    // stopped one had left something behind.
    const ScenePage page = live.write(area, dpi, all);
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "run to its end");
        RenderStop stop;
        std::string failure;
        // The exception is caught inside the thread, since one that left it would end the whole
        // program. The message is read only after join, which puts the write before the read.
        std::thread renderer([&] {
            try {
                renderPart(page, area, dpi, all, &stop);
            } catch (const HostError& error) {
                failure = error.what();
            }
        });
        // This may come before the renderer has begun or while it works, and has to end it with an
        // error in both cases.
        if (stopped) stop.stop();
        renderer.join();
        // Stopped, it says so; the same page afterwards is refused for its work, not shown half made.
        EXPECT_EQ(failure.find(kTooComplex) == std::string::npos, stopped) << failure;
        // Needed beside the check above, which an empty message would also satisfy in the stopped
        // pass.
        EXPECT_FALSE(failure.empty());
    }
}

TEST(LiveScene, NamesThePlacesThatChangedAndNoOthers) {
    const std::vector<Shape> before = {test::rectangle({0, 0, 10, 10}, Colour::black()),
                                       test::rectangle({20, 0, 10, 10}, Colour::black()),
                                       test::rectangle({40, 0, 10, 10}, Colour::black())};
    Shape moved = before[1];
    moved.transform = Matrix::translation({0, 30});
    // Sorted, because the test asks which boxes are named and not in which order.
    const auto boxes = [](std::vector<Box> got) {
        std::sort(got.begin(), got.end(), [](const Box& a, const Box& b) {
            return std::tie(a.x, a.y, a.width, a.height) < std::tie(b.x, b.y, b.width, b.height);
        });
        return got;
    };
    // Keys say which shape is which and the list gives the painting order. A move names the old
    // and the new place. A change of order names only the shape that was passed by the others:
    // from 1, 2, 3 to 2, 3, 1 it is shape 1, since 2 and 3 keep their order.
    const struct {
        const char* edit;
        std::vector<Shape> after;
        std::vector<std::uint64_t> keys;
        std::vector<Box> changed;
    } cases[] = {
        {"nothing", before, {1, 2, 3}, {}},
        {"moved", {before[0], moved, before[2]}, {1, 2, 3}, {{20, 0, 10, 10}, {20, 30, 10, 10}}},
        {"added", {before[0], before[1], before[2], moved}, {1, 2, 3, 4}, {{20, 30, 10, 10}}},
        {"removed", {before[0], before[2]}, {1, 3}, {{20, 0, 10, 10}}},
        {"to the front", {before[1], before[2], before[0]}, {2, 3, 1}, {{0, 0, 10, 10}}},
        {"to the back", {before[2], before[0], before[1]}, {3, 1, 2}, {{40, 0, 10, 10}}},
    };
    for (const auto& c : cases) {
        LiveScene live;
        live.update(keyed(before));
        std::vector<KeyedShape> now;
        for (size_t i = 0; i < c.after.size(); ++i) now.push_back({c.keys[i], &c.after[i]});
        EXPECT_EQ(boxes(live.update(now)), boxes(c.changed)) << c.edit;
        // The first update has taken over the new state, so the same list again has nothing to
        // report.
        EXPECT_TRUE(live.update(now).empty()) << c.edit;
    }
    // Told which shapes may have changed, it looks at those alone.
    LiveScene live;
    live.update(keyed(before));
    const std::vector<Shape> after = {before[0], moved, before[2]};
    const std::unordered_set<std::uint64_t> none, second{2};
    // Shape 2 has moved but is not among the keys given, so nothing is reported and the scene
    // keeps its old state. The next update, told of key 2, can therefore still name the old place
    // as well as the new one.
    EXPECT_TRUE(live.update(keyed(after), &none).empty());
    EXPECT_EQ(boxes(live.update(keyed(after), &second)), boxes({{20, 0, 10, 10}, {20, 30, 10, 10}}));
}

}  // namespace
}  // namespace ovelin::drawing
