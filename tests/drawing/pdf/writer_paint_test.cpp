/*
 * Paints shapes with writePdf on a page of 100 x 100 mm and checks, plate by plate, how much of
 * each ink Ghostscript finds at chosen points. The tests cover bitmaps, transparency, fountains,
 * patterns and outlines, and pass their file to expectInks, which also fails on ink that a case
 * does not name. Points are given from the page centre, as the shapes are. Shapes given to onePage
 * print in their order, later ones on top, which the blending cases rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include <jpeglib.h>

#include "drawing/formats/bitmap_file.h"
#include "drawing/pdf/import_image.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/writer.h"
#include "drawing/render/render.h"
#include "support/drawings.h"
#include "support/plates.h"

namespace ovelin::drawing {
namespace {

using test::onePage;
using test::rectangle;

// The image fills a unit square that the matrix stretches to place and then moves. With the two
// steps swapped the offset would be scaled too: the corner 1, 1 of a 20 x 10 bitmap at -40, 20 has
// to land on -20, 30.
Shape bitmap(ImageFormat format, std::vector<uint8_t> samples, Box place, std::vector<uint8_t> alpha = {}) {
    // Set before alpha is moved into the pixels, as a moved-from vector no longer tells whether
    // there was any.
    format.hasAlpha = !alpha.empty();
    auto image = std::make_shared<const PixelImage>(
        Pixels{.format = format, .samples = std::move(samples), .alpha = std::move(alpha)});
    return makeBitmap(
        {.image = image},
        Matrix::scaling(place.width, place.height).then(Matrix::translation({place.x, place.y})));
}

// Its plate is found by this name. The four numbers must not reach the process plates: where a
// case names Gold alone, those plates are expected at 0.
const Shared<Ink> kGold = share(Ink{"Gold", {0, 20, 100, 0}});
constexpr Size kPage{100, 100};

struct InkCase {
    const char* what;
    Point at;  ///< From the page centre.
    // Percent of coverage by plate name. A plate left out must be empty at this point, so {}
    // stands for bare paper.
    std::map<std::string, double> inks;
};

// The tolerance is in percent of coverage; tests with soft transitions widen it to 4.
void expectInks(const std::string& pdf, const std::vector<InkCase>& cases, double tolerance = 2) {
    const test::Plates plates = test::separateWithGhostscript(pdf, 72);
    for (const InkCase& c : cases) {
        // Plates are looked up from the lower-left corner, so half the page is added: -35, 25
        // becomes 15, 75.
        const Point onPage = c.at + Point{kPage.width / 2, kPage.height / 2};
        for (const auto& [ink, plate] : plates.plates) {
            const auto wanted = c.inks.find(ink);
            EXPECT_NEAR(plates.at(ink, onPage), wanted == c.inks.end() ? 0 : wanted->second, tolerance)
                << c.what << ", plate " << ink;
        }
        // The loop above visits only the plates that the file has, so an ink whose plate is
        // missing altogether would slip through without this check.
        for (const auto& [ink, coverage] : c.inks)
            EXPECT_TRUE(plates.plates.contains(ink)) << c.what << ": no plate " << ink;
    }
}

TEST(WriterPaint, BitmapsPrintTheirPixelsInTheirModes) {
    // Two pixels of CMYK; the right one half transparent over yellow.
    const Shape cmyk = bitmap({.width = 2, .height = 1, .mode = ImageMode::CMYK},
                              {255, 0, 0, 0, 0, 0, 0, 255}, {-40, 20, 20, 10}, {255, 0});
    // Black and white: black pixels in the outline colour, white ones in the fill.
    Shape mask =
        bitmap({.width = 2, .height = 1, .mode = ImageMode::BlackAndWhite}, {0, 255}, {0, 20, 20, 10});
    // In black and white mode the samples choose between the shape's two colours: 0, the left
    // pixel, takes the outline's magenta and 255, the right one, the fill's yellow. The outline's
    // width of 0 leaves it to give just the colour.
    mask.fill = Fill::uniform(Colour::cmyk(0, 0, 100, 0));
    mask.outline = Outline::solid(Colour::cmyk(0, 100, 0, 0), 0);
    // A duotone of gold and black: both print where the image is dark.
    Shape duotone =
        bitmap({.width = 2, .height = 1, .mode = ImageMode::Duotone}, {0, 255}, {-40, -10, 20, 10});
    // The bitmap is replaced by a new one that keeps the same image and adds the inks. Sample 0
    // prints both inks in full and 255 neither.
    duotone.bitmap =
        share(Bitmap{.image = duotone.bitmap->image, .inks = {Colour::spot(kGold), Colour::black()}});
    // The yellow rectangle comes first and lies under the right half of the CMYK bitmap alone, x
    // from -30 to -20. The pixel there is black with alpha 0, so yellow without any black shows
    // that the pixel is left out entirely.
    const std::string pdf = writePdf(
        onePage(kPage, {rectangle({-30, 20, 10, 10}, Colour::cmyk(0, 0, 100, 0)), cmyk, mask, duotone}));
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    expectInks(pdf, {
                        {"a cyan pixel", {-35, 25}, {{"Cyan", 100}}},
                        {"a transparent pixel shows what is below", {-25, 25}, {{"Yellow", 100}}},
                        {"a black mask pixel", {5, 25}, {{"Magenta", 100}}},
                        {"a white mask pixel", {15, 25}, {{"Yellow", 100}}},
                        {"a dark duotone pixel", {-35, -5}, {{"Gold", 100}, {"Black", 100}}},
                        {"a light duotone pixel", {-25, -5}, {}},
                    });
}

/// A JPEG file of solid colour, CMYK ones inverted under Adobe's segment as Photoshop writes them.
std::string jpegOf(int width, int height, std::vector<uint8_t> pixel) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // libjpeg keeps this pointer for as long as info is in use, so both live in the same scope.
    // The standard handler ends the program on an error, hence no return codes are checked here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Given a null pointer and a size of 0, jpeg_mem_dest allocates the buffer itself and leaves
    // freeing it to the caller, which is what free does below.
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &data, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = static_cast<int>(pixel.size());
    // Has to be set before jpeg_set_defaults, which derives the file's colour space from it. For
    // CMYK that also turns on the Adobe segment.
    info.in_color_space = pixel.size() == 4 ? JCS_CMYK : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    // pixel is a copy, so the caller's values stay as they were: 0, 255, 0, 128 is stored as 255,
    // 0, 255, 127.
    if (pixel.size() == 4)
        for (uint8_t& ink : pixel) ink = 255 - ink;
    jpeg_start_compress(&info, TRUE);
    // The colour is solid, so one row serves for every line of the image; jpeg_write_scanlines
    // moves next_scanline on.
    std::vector<uint8_t> row;
    for (int x = 0; x < width; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // data and size are final only after jpeg_finish_compress, which flushes the last bytes and
    // reports the buffer it ended up with.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    free(data);
    return bytes;
}

TEST(WriterPaint, JpegFilesGoIntoTheFileAsTheyAre) {
    const auto place = [](const std::string& jpeg, Box box) {
        const auto image = EncodedImage::fromBytes(std::make_shared<const std::string>(jpeg), "照片.jpg");
        return makeBitmap({.image = image},
                          Matrix::scaling(box.width, box.height).then(Matrix::translation({box.x, box.y})));
    };
    // The ink expected of the first is 255 / 255 = 100 magenta and 128 / 255 = 50 black. The
    // second is light, not ink, so 64 gives (255 - 64) / 255, about 75 black.
    const std::string cmyk = jpegOf(400, 400, {0, 255, 0, 128}), grey = jpegOf(400, 400, {64});
    const std::string pdf =
        writePdf(onePage(kPage, {place(cmyk, {-40, 0, 30, 30}), place(grey, {10, 0, 30, 30})}));
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    // Finding the complete JPEG in the PDF's bytes shows that it was neither decoded and
    // compressed again nor wrapped in a second compression.
    EXPECT_NE(pdf.find(cmyk), std::string::npos);
    EXPECT_NE(pdf.find(grey), std::string::npos);
    expectInks(pdf, {
                        {"inks of a CMYK JPEG", {-25, 15}, {{"Magenta", 100}, {"Black", 50}}},
                        {"a grey one", {25, 15}, {{"Black", 75}}},
                    });
    // Read back and written again, they are still the same JPEGs.
    const ImportedPage imported = importPage(PdfSource::fromBytes(pdf, "照片.pdf"), 0);
    const std::vector<Shape>& parsed = imported.container.contents->shapes();
    ASSERT_EQ(parsed.size(), 2u);
    ASSERT_TRUE(parsed[0].bitmap);
    // An image of the reader's own type is what the drawing holds now, no longer an EncodedImage,
    // and the writer must still hand on the original bytes from it.
    EXPECT_TRUE(std::dynamic_pointer_cast<const ImportedImage>(parsed[0].bitmap->image));
    const std::string again = writePdf(onePage(kPage, parsed));
    EXPECT_NE(again.find(cmyk), std::string::npos);
    EXPECT_NE(again.find(grey), std::string::npos);
    expectInks(again, {{"inks of a CMYK JPEG read back", {-25, 15}, {{"Magenta", 100}, {"Black", 50}}}});
    // MuPDF reads them alike.
    const InkRaster raster =
        renderInks({.area = {-40, 0, 30, 30}, .shapes = {place(cmyk, {-40, 0, 30, 30})}}, {.dpi = 10});
    // Four samples a pixel in the order C, M, Y, K, so + 1 is magenta and + 3 black. At 10 dpi the
    // 30 mm are about 12 pixels, which puts row 5, column 5 near the middle. Samples run to 255,
    // so half black is 128 here, not 50.
    EXPECT_NEAR(raster.samples[(5 * raster.width + 5) * 4 + 1], 255, 3);
    EXPECT_NEAR(raster.samples[(5 * raster.width + 5) * 4 + 3], 128, 3);
}

TEST(WriterPaint, TransparencyBlendsAndRemovesInks) {
    Shape half = rectangle({-40, 20, 20, 20}, Colour::black());
    half.transparency = Transparency{.type = TransparencyType::Uniform, .level = 50};
    Shape remover = rectangle({0, 20, 10, 20}, Colour::cmyk(100, 0, 0, 0));
    // Below it lies a rectangle of 100 cyan and 60 black. The remover's own 100 cyan takes the
    // cyan away and adds none, and the black stays at 60.
    remover.transparency =
        Transparency{.type = TransparencyType::Uniform, .mergeMode = MergeMode::RemoveInks};
    Shape fading = rectangle({-40, -30, 80, 10}, Colour::black());
    // White in a transparency's fountain is opaque and black is clear. A point 1 mm from the
    // start, at x = -39, is 1 / 80 of the way and so still 98.75 opaque, within the tolerance of
    // 4.
    fading.transparency = Transparency{
        .type = TransparencyType::Fountain,
        .fountain = share(Fountain{
            .stops = {{0, Colour::gray(255)}, {1, Colour::gray(0)}}, .start = {-40, 0}, .end = {40, 0}})};
    // Members of a transparent group are composed first: where they overlap the group is still half.
    Shape group = makeGroup(
        {rectangle({-40, -5, 20, 10}, Colour::black()), rectangle({-30, -5, 20, 10}, Colour::black())});
    // Were the members blended one by one, their overlap would reach 50 + 25 = 75 black; the case
    // at -25, 0 expects 50.
    group.transparency = Transparency{.type = TransparencyType::Uniform, .level = 50};
    // A pattern transparency: its white cells opaque, its black ones clear.
    Shape sieve = rectangle({20, -50, 20, 18}, Colour::black());
    // Uses the default cells and tile, as the pattern test does. With tiles of 10 mm the point
    // 22.5, -32.5 lies 2.5, 7.5 into its tile, a set cell, and 27.5, -32.5 lies 7.5, 7.5 into it,
    // a clear one.
    sieve.transparency =
        Transparency{.type = TransparencyType::Pattern,
                     .pattern = share(Pattern{.first = Colour::gray(255), .second = Colour::gray(0)})};
    const std::string pdf = writePdf(onePage(kPage, {rectangle({0, 20, 20, 20}, Colour::cmyk(100, 0, 0, 60)),
                                                     half, remover, fading, group, sieve}));
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    expectInks(pdf,
               {
                   {"half transparent black", {-30, 30}, {{"Black", 50}}},
                   {"the remover takes cyan out and leaves black", {5, 30}, {{"Black", 60}}},
                   {"beside the remover", {15, 30}, {{"Cyan", 100}, {"Black", 60}}},
                   {"opaque end of the fountain transparency", {-39, -25}, {{"Black", 100}}},
                   {"its middle", {0, -25}, {{"Black", 50}}},
                   {"its clear end", {39, -25}, {}},
                   {"a transparent group", {-35, 0}, {{"Black", 50}}},
                   {"where its members overlap", {-25, 0}, {{"Black", 50}}},
                   {"an opaque cell of the pattern", {22.5, -32.5}, {{"Black", 100}}},
                   {"a clear cell", {27.5, -32.5}, {}},
               },
               4);
}

TEST(WriterPaint, FountainsBlendInTheirStopsInks) {
    // Start and end lie on y = 0 although the shapes stand at 30 and 10: only the position along
    // the axis counts, so x = 0 is the middle in both.
    const auto fountain = [](Colour from, Colour to, double y) {
        Shape shape = rectangle({-40, y, 80, 10}, Colour::black());
        shape.fill = Fill{
            .type = FillType::Fountain,
            .fountain = share(Fountain{.stops = {{0, from}, {1, to}}, .start = {-40, 0}, .end = {40, 0}})};
        return shape;
    };
    Shape radial = rectangle({-10, -40, 20, 20}, Colour::black());
    // Both circles share the centre 0, -30 and the outer radius is 10, so a point 5 mm out is half
    // way from full magenta to nothing.
    radial.fill = Fill{
        .type = FillType::Fountain,
        .fountain = share(Fountain{.type = FountainType::Radial,
                                   .stops = {{0, Colour::cmyk(0, 100, 0, 0)}, {1, Colour::cmyk(0, 0, 0, 0)}},
                                   .start = {0, -30},
                                   .end = {0, -30},
                                   .endRadius = 10})};
    // In the second fountain one stop is process and the other spot, so each ink has to fade on
    // its own plate: 50 of both in the middle. At -39.5 the Gold is 0.5 / 80, or 0.6 percent,
    // which passes as 0 under the tolerance.
    const std::string pdf =
        writePdf(onePage(kPage, {fountain(Colour::spot(kGold, 0), Colour::spot(kGold), 30),
                                 fountain(Colour::cmyk(0, 100, 0, 0), Colour::spot(kGold), 10), radial}));
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    expectInks(pdf,
               {
                   {"a spot's tints", {0, 35}, {{"Gold", 50}}},
                   {"process into a spot", {0, 15}, {{"Magenta", 50}, {"Gold", 50}}},
                   {"its process end", {-39.5, 15}, {{"Magenta", 100}}},
                   {"the centre of a radial fountain", {0, -30}, {{"Magenta", 100}}},
                   {"half way out", {5, -30}, {{"Magenta", 50}}},
               },
               4);
}

TEST(WriterPaint, PatternsRepeatTheirTwoColourTile) {
    Shape checked = rectangle({-40, -40, 80, 80}, Colour::black());
    // The second colour is painted, not left open: clear cells print cyan. Columns, cells and tile
    // stay at their defaults.
    checked.fill =
        Fill{.type = FillType::Pattern,
             .pattern = share(Pattern{.first = Colour::spot(kGold), .second = Colour::cmyk(100, 0, 0, 0)})};
    const std::string pdf = writePdf(onePage(kPage, {checked}));
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    // Tiles of 10 mm lie from the page centre; their top-left cell and bottom-right cell are set.
    expectInks(pdf, {
                        {"a set cell", {2.5, 7.5}, {{"Gold", 100}}},
                        {"the next set cell", {7.5, 2.5}, {{"Gold", 100}}},
                        {"a clear cell", {7.5, 7.5}, {{"Cyan", 100}}},
                        {"a tile away", {-7.5, -2.5}, {{"Gold", 100}}},
                        {"outside the shape", {45, 45}, {}},
                    });
}

TEST(WriterPaint, OutlinesKeepTheirWidthDashesAndCaps) {
    Shape line = makeCurve(Path::line({-40, 30}, {40, 30}));
    line.outline = Outline::solid(Colour::black(), 4);
    // Lengths are millimetres along the line, not multiples of the 4 mm pen: on from -40 to -30,
    // then off to -20, which puts -35 in a dash and -25 in a gap.
    line.outline.edit().dashes = share(Dashes{.lengths = {10, 10}});
    Shape scaled = makeCurve(Path::line({-20, 0}, {20, 0}));
    scaled.transform = Matrix::scaling(2, 2);  // Its 2 mm pen grows to 4 mm; the other outline's does not.
    scaled.outline = Outline::solid(Colour::cmyk(100, 0, 0, 0), 2);
    scaled.outline.edit().scalesWithShape = true;
    // A square cap adds half the pen's width at the ends. The scaled line ends at 40 and its pen
    // is 4 mm wide, so ink reaches 42 and covers the point at 41.5.
    scaled.outline.edit().cap = LineCap::Square;
    // Starts as a copy of scaled, and the edits below must not reach back into it: the cyan cases
    // still expect the first outline's colour and scaling.
    Shape fixed = scaled;
    fixed.outline.edit().scalesWithShape = false;
    fixed.outline.edit().colour = Colour::cmyk(0, 100, 0, 0);
    // The move comes after the scaling, so it stays 20 mm. The pen stays 2 mm wide and reaches 1
    // mm from the middle, which takes in 0.7 and leaves out 1.5.
    fixed.transform = Matrix::scaling(2, 2).then(Matrix::translation({0, -20}));
    const std::string pdf = writePdf(onePage(kPage, {line, scaled, fixed}));
    expectInks(pdf, {
                        {"a dash", {-35, 31.5}, {{"Black", 100}}},
                        {"a gap", {-25, 30}, {}},
                        {"a scaled pen", {0, 1.5}, {{"Cyan", 100}}},
                        {"its square cap", {41.5, 0}, {{"Cyan", 100}}},
                        {"a fixed pen", {0, -20 + 0.7}, {{"Magenta", 100}}},
                        {"beyond it", {0, -20 + 1.5}, {}},
                    });
}

TEST(WriterPaint, DegenerateValuesStillMakeACleanFile) {
    Shape flat = rectangle({0, 0, 10, 10}, Colour::black());
    flat.transform = Matrix::scaling(1, 0);
    Shape lost = rectangle({0, 0, 10, 10}, Colour::black());
    // Has no ink case, as it has no place on the page; it is here so that the file it is written
    // into still passes qpdf.
    lost.transform = Matrix::translation({std::numeric_limits<double>::quiet_NaN(), 0});
    Shape emptyTile = rectangle({-40, -40, 20, 20}, Colour::black());
    emptyTile.fill = Fill{.type = FillType::Pattern,
                          .pattern = share(Pattern{.first = Colour::black(),
                                                   .second = Colour::cmyk(100, 0, 0, 0),
                                                   .columns = 0,
                                                   .cells = {},
                                                   .tile = {0, 0}})};
    Shape noDashes = makeCurve(Path::line({0, -30}, {30, -30}));
    noDashes.outline = Outline::solid(Colour::cmyk(0, 100, 0, 0), 1);
    // A dash array of zeros is not valid in PDF, so it cannot be passed on as it is; the line is
    // expected unbroken.
    noDashes.outline.edit().dashes = share(Dashes{.lengths = {0, 0}});
    Shape wildStops = rectangle({0, 20, 20, 10}, Colour::black());
    // The stops lie outside 0 to 1 and in falling order. Both are yellow, so the case asks only
    // that the fountain still paints, not which stop wins.
    wildStops.fill = Fill{.type = FillType::Fountain,
                          .fountain = share(Fountain{
                              .stops = {{1.5, Colour::cmyk(0, 0, 100, 0)}, {-2, Colour::cmyk(0, 0, 100, 0)}},
                              .start = {0, 0},
                              .end = {20, 0}})};
    // The broken shapes share one page, and the flattened and the unplaceable one come first: the
    // shapes behind them must still print.
    const std::string pdf = writePdf(onePage(kPage, {flat, lost, emptyTile, noDashes, wildStops}));
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    expectInks(pdf, {
                        {"a flattened shape", {5, 0}, {}},
                        {"a pattern without a tile is its background", {-30, -30}, {{"Cyan", 100}}},
                        {"dashes of nothing are a solid line", {15, -30}, {{"Magenta", 100}}},
                        {"stops outside the fountain", {10, 25}, {{"Yellow", 100}}},
                    });
}

}  // namespace
}  // namespace ovelin::drawing
