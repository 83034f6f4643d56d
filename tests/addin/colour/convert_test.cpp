/*
 * Bitmaps, fills, outlines and fountain stops are converted between colour modes, and the tests
 * check which objects change, what they keep and how far the range reaches. Each call to
 * convertColourModes gets its kind, target, source mode and range in one options value and returns
 * a tally of the work. A converted bitmap can be a new shape, so the tests fetch it again from the
 * page instead of relying on the old handle.
 */
#include "addin/colour/convert.h"

#include <gtest/gtest.h>

#include "host/host.h"

namespace ovelin {
namespace {

class Convert : public ::testing::Test {
protected:
    // Two pages, so that a run over the whole document can be told from one on the active page.
    void SetUp() override { document = app.CreateDocument(100, 100, 2); }
    void TearDown() override { document.Close(); }
    HostShape bitmapOf(ImageMode mode, double x) {
        HostShape art = document.ActiveLayer().CreateRectangle2(x, 10, 10, 10);
        art.Fill().ApplyUniformFill(app.CreateRGBColor(200, 30, 30));
        // Made at 72, well below the 150 asked for later, so a change of resolution is visible.
        return art.ConvertToBitmap({.mode = mode, .resolution = 72});
    }
    HostApplication app;
    HostDocument document;
};

TEST_F(Convert, BitmapsOfTheSourceModeBecomeTheTarget) {
    struct Case {
        SourceMode source;
        ImageMode from;
        bool converted;
    };
    // SourceMode::All still leaves a grey bitmap alone, as the last case shows.
    const Case cases[] = {
        {SourceMode::Rgb, ImageMode::RGB, true},   {SourceMode::Rgb, ImageMode::CMYK, false},
        {SourceMode::Cmyk, ImageMode::CMYK, true}, {SourceMode::Gray, ImageMode::Gray, true},
        {SourceMode::All, ImageMode::RGB, true},   {SourceMode::All, ImageMode::Gray, false},
    };
    for (const Case& c : cases) {
        HostShape bitmap = bitmapOf(c.from, 10);
        // The target differs from the starting mode in every case, so comparing the mode with it
        // is enough to tell whether the bitmap was converted.
        const ImageMode target = c.from == ImageMode::CMYK ? ImageMode::RGB : ImageMode::CMYK;
        const Tally tally = convertColourModes(
            document,
            {.kind = ConversionKind::Bitmaps, .target = target, .source = c.source, .resolution = 150});
        // Holds for the cases that convert nothing too: a bitmap passed over is no failure.
        EXPECT_TRUE(tally.allDone());
        HostShape now = document.ActivePage().Shapes().Item(1);
        EXPECT_EQ(now.Bitmap().Mode() == target, c.converted) << int(c.source) << " " << int(c.from);
        if (c.converted) {
            EXPECT_NEAR(now.Bitmap().ResolutionX(), 150, 2) << "the resolution asked for";
        }
        // Item(1) above finds the right shape only if each pass starts with an empty page.
        now.Delete();
    }
}

TEST_F(Convert, AnRgbBitmapIsMadeAnewInItsPlaceWithItsName) {
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged);
        // One square under the bitmap and one over it give the stacking order something to get
        // wrong.
        HostShape below = document.ActiveLayer().CreateRectangle2(0, 0, 5, 5);
        HostShape old = bitmapOf(ImageMode::RGB, 30);
        HostShape above = document.ActiveLayer().CreateRectangle2(90, 90, 5, 5);
        old.SetName("标记");
        if (merged) {
            old.Transparency().ApplyUniformTransparency(0);
            old.Transparency().SetMergeMode(MergeMode::Multiply);
        }
        const Box was = old.GetBoundingBox();
        // Read beforehand, since the old bitmap no longer exists after the conversion and the new
        // one is looked up at this position.
        const int order = old.ZOrder();
        const std::string lastStep = document.UndoName();
        const Tally tally = convertColourModes(
            document, {.kind = ConversionKind::Bitmaps, .target = ImageMode::CMYK, .resolution = 150});
        EXPECT_TRUE(tally.allDone()) << tally.firstError;
        EXPECT_FALSE(old.Exists());
        HostShape made = document.ActivePage().Shapes().Item(order);
        ASSERT_EQ(made.Type(), ShapeType::Bitmap);
        EXPECT_EQ(made.Bitmap().Mode(), ImageMode::CMYK);
        EXPECT_NEAR(made.Bitmap().ResolutionX(), 150, 2);
        EXPECT_EQ(made.Name(), "标记");
        const Box now = made.GetBoundingBox();
        EXPECT_NEAR(now.x, was.x, 1e-6);
        EXPECT_NEAR(now.y, was.y, 1e-6);
        EXPECT_NEAR(now.width, was.width, 1e-6);
        EXPECT_NEAR(now.height, was.height, 1e-6);
        document.Undo();
        // A single undo must lead back to the step before the conversion, so making the new bitmap
        // and removing the old one count as one step.
        EXPECT_EQ(document.UndoName(), lastStep);
        // The old handle is valid again after the undo, which is why the cleanup deletes old and
        // not made.
        EXPECT_TRUE(old.Exists());
        EXPECT_FALSE(made.Exists());
        for (HostShape shape : {below, old, above}) shape.Delete();
    }
}

TEST_F(Convert, EveryColourToCmykOrGreyOnEveryPage) {
    HostShape rgb = document.ActiveLayer().CreateRectangle2(10, 10, 10, 10);
    rgb.Fill().ApplyUniformFill(app.CreateRGBColor(0, 128, 255));
    rgb.Outline().SetProperties({.width = 1, .color = app.CreateSpotColor("金", {0, 20, 60, 10}, 50)});
    // Page 2 stays active during both runs, so the first one reaches the rgb square only because
    // it covers all pages.
    document.Pages().Item(2).Activate();
    HostShape fountain = document.ActiveLayer().CreateRectangle2(10, 10, 10, 10);
    fountain.Fill().ApplyFountainFill(app.CreateRGBColor(255, 0, 0), app.CreateGrayColor(100));
    const Tally tally =
        convertColourModes(document, {.kind = ConversionKind::Cmyk, .target = ImageMode::CMYK});
    EXPECT_TRUE(tally.allDone());
    EXPECT_TRUE(rgb.Fill().UniformColor().IsCMYK());
    EXPECT_TRUE(rgb.Outline().Color().IsCMYK());
    EXPECT_TRUE(fountain.Fill().Fountain().StartColor().IsCMYK());
    // This stop started as grey, so the CMYK run is not limited to RGB colours.
    EXPECT_TRUE(fountain.Fill().Fountain().EndColor().IsCMYK());
    EXPECT_EQ(document.UndoName(), "颜色转换为CMYK");
    convertColourModes(document,
                       {.kind = ConversionKind::Gray, .target = ImageMode::Gray, .allPages = false});
    EXPECT_TRUE(fountain.Fill().Fountain().StartColor().IsGray());
    EXPECT_TRUE(rgb.Fill().UniformColor().IsCMYK()) << "page 1 was not in the range";
}

}  // namespace
}  // namespace ovelin
