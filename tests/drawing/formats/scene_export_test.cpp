#include "drawing/formats/scene_export.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/scratch_folder.h"

namespace ovelin::drawing {
namespace {

TEST(SceneExport, RendersBandByBandIntoTheFilesModes) {
    const test::ScratchFolder folder;
    Shape left = makeCurve(Path::rectangle({-10, -5, 10, 10}), ShapeType::Rectangle);
    left.fill = Fill::uniform(Colour::cmyk(10, 20, 30, 40));
    const Scene scene{{-10, -5, 20, 10}, {left}};
    // At 25.4 dpi a pixel is a millimetre: 20 by 10 pixels, the left half inked.
    SceneExportOptions options{.dpi = 25.4, .alpha = true, .bandRows = 3};
    exportScene(folder / "a.tif", scene, options);
    const BitmapReading reading = readBitmap(folder / "a.tif");
    const Pixels pixels = *reading.image->pixels();
    ASSERT_EQ(pixels.format, (ImageFormat{20, 10, ImageMode::CMYK, true}));
    EXPECT_EQ(reading.resolution, (Resolution{25.4, 25.4}));  // TIFF keeps a float, read back to 4 places
    for (const int x : {0, 9, 10, 19}) {
        const size_t at = size_t(5 * 20 + x);
        const std::vector<uint8_t> ink(pixels.samples.begin() + long(at * 4),
                                       pixels.samples.begin() + long(at * 4 + 4));
        const std::vector<uint8_t> expected =
            x < 10 ? std::vector<uint8_t>{26, 51, 77, 102} : std::vector<uint8_t>(4, 0);
        for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(ink[c], expected[c], 1) << x;  // not inverted, in place
        EXPECT_EQ(pixels.alpha[at], x < 10 ? 255 : 0) << x;
    }
    options.bandRows = 0;
    exportScene(folder / "b.tif", scene, options);
    EXPECT_EQ(readFile(folder / "a.tif"), readFile(folder / "b.tif"));

    Shape black = left;
    black.fill = Fill::uniform(Colour::black());
    for (const ImageMode mode : {ImageMode::BlackAndWhite, ImageMode::Gray, ImageMode::RGB}) {
        exportScene(folder / "c.psd", {scene.area, {black}},
                    {.type = BitmapFileType::Psd, .mode = mode, .dpi = 25.4});
        const Pixels back = *readBitmap(folder / "c.psd").image->pixels();
        EXPECT_EQ(back.format.width, 20);
        const int channels = back.format.channels();
        EXPECT_LT(back.samples[size_t(5 * 20 * channels)], 64) << int(mode);          // black ink is dark
        EXPECT_EQ(back.samples[size_t((5 * 20 + 19) * channels)], 255) << int(mode);  // paper
    }
}

TEST(SceneExport, EachPictureStartsOnBlankPaper) {
    // Rendering takes up the memory of the picture before; none of its ink may show in the next one,
    // whether it is made in one band or in several, with alpha or without.
    const test::ScratchFolder folder;
    Shape full = makeCurve(Path::rectangle({-10, -5, 20, 10}), ShapeType::Rectangle);
    full.fill = Fill::uniform(Colour::cmyk(100, 100, 100, 100));
    const Box area{-10, -5, 20, 10};
    for (const int bandRows : {0, 4})
        for (const bool alpha : {false, true}) {
            const SceneExportOptions options{.dpi = 25.4, .alpha = alpha, .bandRows = bandRows};
            exportScene(folder / "full.tif", {area, {full}}, options);
            exportScene(folder / "blank.tif", {area, {}}, options);
            const Pixels blank = *readBitmap(folder / "blank.tif").image->pixels();
            EXPECT_EQ(blank.samples, std::vector<uint8_t>(20 * 10 * 4, 0)) << bandRows << alpha;
        }
}

}  // namespace
}  // namespace ovelin::drawing
