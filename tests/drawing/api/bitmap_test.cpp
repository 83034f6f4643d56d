#include "fixture.h"

#include "drawing/colour/colour_models.h"
#include "drawing/pdf/ink_space.h"
#include "drawing/pdf/reader_fixture.h"
#include "platform/files.h"
#include "support/plates.h"
#include "support/profiles.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

using Bitmaps = HostFixture;

TEST_F(Bitmaps, ABitmapPastWhatOneHoldsIsRefusedAndTheShapeStays) {
    // A 4 m strip at 300 dpi is 47,000 pixels long: it filled memory before it was painted.
    HostShape strip = layer.CreateRectangle(0, 0, 4000, 30);
    EXPECT_THROW(strip.ConvertToBitmap({.mode = ImageMode::CMYK, .resolution = 300}), HostError);
    EXPECT_TRUE(strip.Exists());
    EXPECT_EQ(strip.Type(), ShapeType::Rectangle);
    // 25,000 pixels a side passes the side but not the 500 million in all.
    HostShape square = layer.CreateRectangle(0, 0, 2116.7, 2116.7);
    EXPECT_THROW(square.ConvertToBitmap({.mode = ImageMode::Gray, .resolution = 300}), HostError);
    EXPECT_TRUE(square.Exists());
}

TEST_F(Bitmaps, ShapesBecomeBitmapsOfTheirLook) {
    HostShape rect = layer.CreateRectangle(10, 10, 35.4, 35.4);
    rect.Outline().SetNoOutline();
    rect.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 100, 0, 0));
    rect.SetName("方块");
    HostShape bitmap = rect.ConvertToBitmap({.mode = ImageMode::CMYK, .resolution = 100});
    EXPECT_FALSE(rect.Exists());
    EXPECT_EQ(bitmap.Type(), ShapeType::Bitmap);
    EXPECT_EQ(bitmap.Name(), "方块");
    expectBox(bitmap.GetBoundingBox(), 10, 10, 25.4, 25.4);
    HostBitmap picture = bitmap.Bitmap();
    EXPECT_EQ(picture.Mode(), ImageMode::CMYK);
    EXPECT_NEAR(picture.SizeWidth(), 100, 1);
    EXPECT_NEAR(picture.ResolutionX(), 100, 1);
    EXPECT_FALSE(picture.Cropped());
    EXPECT_THROW(layer.CreateRectangle(0, 0, 1, 1).Bitmap(), HostError);
    picture.ConvertTo(ImageMode::Gray);
    EXPECT_EQ(bitmap.Bitmap().Mode(), ImageMode::Gray);
    document.Undo();
    EXPECT_EQ(bitmap.Bitmap().Mode(), ImageMode::CMYK);
}

TEST_F(Bitmaps, ABitmapRedrawnInItsOwnModeKeepsItsSamples) {
    const auto samples = [&](const HostShape& shape) {
        return drawing::api::Access::documentOf(document)
            ->model.shape(drawing::api::Access::id(shape))
            .bitmap->image->pixels()
            ->samples;
    };
    for (const ImageMode mode : {ImageMode::Gray, ImageMode::RGB}) {
        HostShape rect = layer.CreateRectangle(0, 0, 10, 10);
        rect.Outline().SetNoOutline();
        rect.Fill().ApplyUniformFill(app.CreateCMYKColor(10, 60, 30, 50));
        HostShape first = rect.ConvertToBitmap({.mode = mode, .resolution = 127});
        const std::vector<uint8_t> before = samples(first);
        first.Rotate(90);  // turned a quarter, and drawn again at another resolution
        HostShape again = first.ConvertToBitmap({.mode = mode, .resolution = 254});
        const std::vector<uint8_t> after = samples(again);
        const size_t channels = mode == ImageMode::RGB ? 3 : 1;
        ASSERT_EQ(after.size(), before.size() * 4);
        // The middle pixel, as every pixel of a flat picture, comes back as it was.
        const size_t middle = (after.size() / channels / 2 + 10) * channels;
        for (size_t c = 0; c < channels; ++c) EXPECT_EQ(int(after[middle + c]), int(before[c])) << int(mode);
        again.Delete();
    }
}

TEST_F(Bitmaps, AnImageOfAProfileOfItsOwnConvertsThroughItAndKeepsItWhereItsSamplesStay) {
    // An RGB picture of one colour in the file's own profile, which is not the screen's.
    const std::string profile = test::linearRgbProfile();
    const test::ScratchFolder folder;
    test::PdfBuilder builder;
    const int icc = builder.addStream("/N 3", profile);
    const int image = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8"
        " /ColorSpace [/ICCBased " +
            std::to_string(icc) + " 0 R]",
        "\x40\x90\xE0\x40\x90\xE0\x40\x90\xE0\x40\x90\xE0");
    writeFile(folder / "图.pdf", test::pdfOf({{"q 20 0 0 20 0 0 cm /I Do Q",
                                               "<</XObject <</I " + std::to_string(image) + " 0 R>>>>",
                                               "/MediaBox [0 0 20 20]"}},
                                             {}, builder));
    const auto imageOf = [&](const HostShape& shape) {
        return drawing::api::Access::documentOf(document)
            ->model.shape(drawing::api::Access::id(shape))
            .bitmap->image;
    };
    HostShape page = layer.ImportFile((folder / "图.pdf").string()).Item(1);
    HostShape picture = page.PowerClip().ExtractShapes().Item(1);
    const auto own = drawing::ColourProfile::of(profile, 3);
    ASSERT_TRUE(imageOf(picture)->profile());
    ASSERT_EQ(*imageOf(picture)->profile(), *own);

    // Redrawn in its own mode it keeps its samples, and so the profile that measures them.
    HostShape redrawn = picture.ConvertToBitmap({.mode = ImageMode::RGB, .resolution = 72});
    ASSERT_TRUE(imageOf(redrawn)->profile());
    EXPECT_EQ(*imageOf(redrawn)->profile(), *own);
    EXPECT_EQ(imageOf(redrawn)->pixels()->samples[0], 0x40);

    // Converted, its inks are those of its colour through that profile, not of the screen's RGB.
    redrawn.Bitmap().ConvertTo(ImageMode::CMYK);
    const auto converted = imageOf(redrawn);
    EXPECT_FALSE(converted->profile());
    drawing::Colour colour = drawing::Colour::rgb(0x40, 0x90, 0xE0);
    colour.profile = own;
    const drawing::Cmyk wanted = drawing::separate(colour);
    const std::vector<uint8_t> screen = drawing::separateRgbPixels(std::vector<uint8_t>{0x40, 0x90, 0xE0});
    int furthest = 0, fromScreen = 0;
    for (size_t ink = 0; ink < 4; ++ink) {
        const int want = int(std::lround(wanted[ink] * 2.55));
        furthest = std::max(furthest, std::abs(converted->pixels()->samples[ink] - want));
        fromScreen = std::max(fromScreen, std::abs(screen[ink] - want));
    }
    EXPECT_LE(furthest, 1);
    EXPECT_GE(fromScreen, 20) << "a profile that tells apart";
}

TEST_F(Bitmaps, AShapeThatBlendsWithWhatIsBelowStillDoesAsABitmap) {
    // A magenta band under a group that multiplies, of a cyan square under a black one, and under a yellow
    // square that darkens at half alpha.
    const test::ScratchFolder folder;
    test::PdfBuilder builder;
    const int form =
        builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group <</S /Transparency>>",
                          "1 0 0 0 k 20 20 40 60 re f 0 0 0 1 k 40 30 40 40 re f");
    const std::string source =
        test::pdfOf({{"0 1 0 0 k 0 0 200 50 re f q /M gs /G Do Q /D gs 0 0 1 0 k 120 20 50 60 re f",
                      "<</XObject <</G " + std::to_string(form) +
                          " 0 R>> /ExtGState <</M <</BM /Multiply>> /D <</BM /Darken /ca 0.5>>>>>>",
                      "/MediaBox [0 0 200 100]"}},
                    {}, builder);
    writeFile(folder / "job.pdf", source);
    HostDocument job = app.OpenDocument((folder / "job.pdf").string());
    HostShape page = job.ActivePage().Shapes().Item(1);
    int blending = 0;
    for (HostShape shape : page.PowerClip().ExtractShapes().Items()) {
        if (shape.Transparency().MergeMode() == MergeMode::Normal) continue;
        ++blending;
        const MergeMode mode = shape.Transparency().MergeMode();
        HostShape bitmap = shape.ConvertToBitmap(
            {.mode = ImageMode::CMYK, .transparentBackground = true, .resolution = 300});
        EXPECT_EQ(bitmap.Transparency().MergeMode(), mode);
    }
    page.Delete();
    EXPECT_EQ(blending, 2);
    const std::string published = (folder / "published.pdf").string();
    job.PublishToPdf(published);
    EXPECT_LE(test::platesApart(source, readFile(published), 150).outside, 0.002);
}

TEST_F(Bitmaps, TheChannelMixerMovesInk) {
    HostShape rect = layer.CreateRectangle(0, 0, 10, 10);
    rect.Outline().SetNoOutline();
    rect.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));
    HostShape bitmap = rect.ConvertToBitmap({.resolution = 20});
    bitmap.Bitmap().ApplyEffect("Channel Mixer",
                                "ChannelMixerEffect InputColourModel=3,OutputChannel=3,PreviewOutputOnly=0,"
                                "Level1=0|0|0|100,Level2=0|0|0|0,Level3=0|0|0|0,Level4=0|0|0|0");
    const auto pixels = drawing::api::Access::documentOf(document)
                            ->model.shape(drawing::api::Access::id(bitmap))
                            .bitmap->image->pixels();
    EXPECT_EQ(pixels->samples[0], 255);  // cyan takes the black
    EXPECT_EQ(pixels->samples[3], 0);
    EXPECT_THROW(bitmap.Bitmap().ApplyEffect("Blur", ""), HostError);
}

// A painted picture is kept as one zlib stream, packed in pieces on several threads: whatever runs across
// a piece's edge, it comes back sample for sample, alpha too, and far smaller than its pixels.
TEST(PackedImages, GiveBackTheirPixelsWhateverCrossesThePiecesEdges) {
    drawing::Pixels pixels{.format = {3001, 1003, ImageMode::CMYK, true}};
    const size_t count = size_t(3001) * 1003;
    pixels.samples.resize(count * 4);
    pixels.alpha.resize(count);
    uint32_t noise = 12345;
    for (size_t i = 0; i < count * 4; ++i) {
        // Runs of paper, flat ink and a stretch of noise, so that matches reach back over the edges.
        noise = noise * 1103515245 + 12345;
        const size_t row = i / (3001 * 4);
        pixels.samples[i] = row % 7 == 0 ? uint8_t(noise >> 24) : row % 3 == 0 ? uint8_t(i % 5 * 60) : 0;
    }
    for (size_t i = 0; i < count; ++i) pixels.alpha[i] = uint8_t(i / 3001 % 2 ? 255 : i % 256);
    const drawing::PackedImage packed(pixels);
    EXPECT_GT(pixels.samples.size(), size_t(2) * (4 << 20));  // three pieces
    EXPECT_LT(packed.packedSamples().size(), pixels.samples.size() / 3);
    EXPECT_EQ(packed.format(), pixels.format);
    EXPECT_TRUE(*packed.pixels() == pixels);
    EXPECT_EQ(packed.pixels(), packed.pixels()) << "holders at the same time share one copy";

    drawing::Pixels short_ = pixels;
    short_.samples.pop_back();
    EXPECT_THROW(drawing::PackedImage{short_}, HostError);
}

}  // namespace
}  // namespace ovelin
