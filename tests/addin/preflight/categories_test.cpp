/*
 * Runs the preflight check over documents built to hold known print problems, and compares what it
 * lists with what was put in. The fixture gives each test a fresh document with all searches on
 * and all repairs off; a test adds shapes, calls runPreflight and reads the shared results. One
 * test saves and reopens the document and expects the same counts, one looks at how a combined
 * finding is worded and counted, and the last turns on two repairs and measures their effect in
 * the published PDF.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "addin/preflight/check.h"
#include "addin/preflight/repair.h"
#include "drawing/api/state.h"
#include "drawing/pdf/reader_fixture.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "support/plates.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

// A page of what our shapes cannot express: a function shading under a clip, kept as a mesh, and
// colour by a profile that is no profile, kept as an embedded object; and a curve whose first subpath is a
// point closed on itself, which has a node and no segment.
std::string pageOfKeptContent() {
    test::PdfBuilder builder;
    // The resources below refer to this stream as object 1, so it must be the first thing added to
    // the builder.
    builder.addStream("/N 4 /Alternate /DeviceCMYK", std::string(128, '\0'));
    const std::string resources =
        "<</Shading <</Fn <</ShadingType 1 /ColorSpace /DeviceCMYK /Domain [0 1 0 1] /Matrix [40 0 0 20 0 0]"
        " /Function <</FunctionType 2 /Domain [0 1 0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1>>>>>>"
        " /ColorSpace <</P [/ICCBased 1 0 R]>>"
        " /ExtGState <</Over <</OP true /op true /OPM 1>>>>>>";
    // The q and Q operators confine the triangular clip to the shading; without them the square
    // and the curve that follow would be clipped as well.
    return test::pdfOf({test::FixturePage{"q 30 10 m 60 10 l 60 50 l h W n /Fn sh Q "
                                          "/P cs 1 0.5 0 0 scn 100 10 40 40 re f "
                                          "0 0 0 1 k 150 10 m h 150 10 m 170 10 l 170 30 l h f",
                                          resources}},
                       {}, builder);
}

class PreflightCategories : public testing::Test {
protected:
    PreflightCategories() {
        setSettingsRoot(settings.path());
        options.scope = "全部页";
        options.find.fill(1);
        options.repair.fill(0);
        options.limits[0] = "4";  // a rectangle made a curve has many nodes
    }
    // The body runs before the members are destroyed, so the settings root is already given up
    // when the scratch folder goes.
    ~PreflightCategories() override { setSettingsRoot({}); }

    HostShape box(double x, double y, const HostColor& fill) {
        HostShape shape = layer.CreateRectangle(x, y, x + 8, y + 8);
        shape.Fill().ApplyUniformFill(fill);
        return shape;
    }
    HostShape photo(double x, double y, int dpi, ImageMode mode = ImageMode::CMYK) {
        return box(x, y, app.CreateCMYKColor(0, 40, 80, 0))
            .ConvertToBitmap({.mode = mode, .resolution = dpi});
    }
    // The two parts overlap and together span x to x + 10, so compounds placed 20 apart stay clear
    // of each other.
    HostShape compound(double x, ShapeType type) {
        HostShapeRange parts;
        parts.Add(box(x, 200, app.CreateCMYKColor(0, 0, 0, 40)));
        parts.Add(box(x + 2, 202, app.CreateCMYKColor(60, 0, 0, 0)));
        return parts.CreateCompound(type);
    }
    // A category without findings has no key here, so comparing two of these maps also compares
    // which categories occurred.
    std::map<Category, int> counts() const {
        std::map<Category, int> found;
        for (const Finding* finding : results.store.all()) ++found[finding->category];
        return found;
    }

    test::ScratchFolder settings, folder;
    // The value is not used; the initialiser is there to reset the shared application state.
    // Members are initialised in the order they stand, so this must stay above app and document.
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(297, 297);
    HostLayer layer = document.ActiveLayer();
    test::RecordingPrompter prompts;
    PreflightOptions options;
    PreflightResults results;
};

TEST_F(PreflightCategories, EveryCategoryThatCanOccurIsFoundAgainInTheSavedAndReopenedDocument) {
    writeFile((folder / "kept.pdf").string(), pageOfKeptContent());
    layer.ImportFile((folder / "kept.pdf").string());
    // The mesh lies in the clip that the page's own clip holds.
    const std::function<HostShape(const HostShapes&)> meshIn = [&](const HostShapes& shapes) {
        // Searches depth first, going into a shape's clip before moving on to the next shape. The
        // search calls itself by name, which is why it is held in a std::function and captured by
        // reference.
        for (const HostShape& shape : shapes.All().Items()) {
            if (shape.Type() == ShapeType::Mesh) return shape;
            if (!shape.PowerClip().IsNull())
                if (HostShape inside = meshIn(shape.PowerClip().Shapes()); !inside.IsNull()) return inside;
        }
        return HostShape();
    };
    HostShape mesh = meshIn(layer.Shapes());
    ASSERT_FALSE(mesh.IsNull());
    mesh.Transparency().ApplyUniformTransparency(30);

    // The boxes are 8 mm wide and stand 10 mm apart, so each problem has a shape of its own and
    // neighbours do not touch.
    box(0, 0, app.CreateCMYKColor(0, 0, 0, 100)).ConvertToCurves();
    box(10, 0, app.CreateCMYKColor(0, 0, 0, 0)).Outline().SetWidth(0.001);
    box(20, 0, app.CreateCMYKColor(100, 100, 100, 100));
    box(30, 0, app.CreateSpotColor("金色", {0, 20, 60, 20}));
    box(40, 0, app.CreateRGBColor(255, 0, 0));
    box(50, 0, app.CreateCMYKColor(0, 0, 0, 0)).SetOverprintFill(true);
    box(60, 0, app.CreateCMYKColor(0, 0, 0, 0))
        .Fill()
        .ApplyFountainFill(app.CreateCMYKColor(0, 0, 0, 0), app.CreateCMYKColor(100, 0, 0, 0));
    box(70, 0, app.CreateCMYKColor(0, 50, 0, 0)).Transparency().ApplyUniformTransparency(50);
    box(80, 0, app.CreateCMYKColor(0, 50, 0, 0))
        .Transparency()
        .ApplyFountainTransparency(0, 90, FountainType::Radial);
    box(90, 0, app.CreateCMYKColor(0, 50, 0, 0)).Transparency().ApplyPatternTransparency(0, 60, false);
    box(100, 0, app.CreateCMYKColor(0, 0, 50, 0)).SetLocked(true);
    box(110, 0, app.CreateCMYKColor(0, 0, 50, 0)).Effects().SetLens(true);
    HostShape frame = box(120, 0, app.CreateCMYKColor(0, 0, 0, 10));
    box(121, 1, app.CreateCMYKColor(20, 0, 0, 0)).AddToPowerClip(frame);
    // Contents left unlocked are a finding of their own beside the clip itself, so this one frame
    // accounts for two categories.
    HostPowerClip(frame.PowerClip()).SetLockContents(false);
    layer.CreateArtisticText(140, 4, "印前", 12, "Arial");

    photo(0, 100, 300);
    photo(10, 100, 50);
    photo(20, 100, 3000);
    photo(30, 100, 300).Rotate(30);
    HostShape cropped = photo(40, 100, 300);
    // The rectangle covers only the middle 4 mm of a photo that runs from 40 to 48, so the result
    // is a bitmap with hidden edges. Cropped() confirms the setup before the check relies on it.
    EXPECT_TRUE(layer.CreateRectangle(42, 102, 46, 106).Intersect(cropped, false, false).Bitmap().Cropped());
    photo(50, 100, 300).SetName("图层 1 副本");
    photo(60, 100, 300, ImageMode::BlackAndWhite);
    photo(70, 100, 300).Transparency().ApplyUniformTransparency(40);

    const std::pair<double, ShapeType> compounds[] = {
        {0, ShapeType::Blend},       {20, ShapeType::Extrusion}, {40, ShapeType::Contour},
        {60, ShapeType::DropShadow}, {80, ShapeType::Table},     {100, ShapeType::Symbol},
    };
    // The type is confirmed at once, so a category missing later points to the check and not to
    // how the shape was made.
    for (const auto& [x, type] : compounds) EXPECT_EQ(compound(x, type).Type(), type);
    EXPECT_THROW(compound(120, ShapeType::Group), HostError);  // a group is no effect

    ASSERT_TRUE(runPreflight(document, options, results).ran);
    const std::map<Category, int> found = counts();
    // Three slots take nothing.
    std::set<Category> expected, listed;
    // The expected set comes from the rule table: rules with an empty label are left out, and so
    // is BadCrop. A newly labelled rule makes this test fail until a shape that triggers it is
    // added above.
    for (const CategoryRule& rule : kCategoryRules)
        if (*rule.label && rule.category != Category::BadCrop) expected.insert(rule.category);
    for (const auto& [category, count] : found) listed.insert(category);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(results.store.counter(Counter::Radial), 1);
    EXPECT_EQ(results.store.unchecked(), 0);

    // The check made the symbol its objects; taken back, the document is saved as it was made.
    document.Undo();
    // Finding the symbol again shows that a single Undo took back what the check did to it.
    EXPECT_EQ(layer.FindShapes("", ShapeType::Symbol).Count(), 1);
    const std::string saved = (folder / "every.ovl").string();
    document.SaveAs(saved);
    document.Close();
    HostDocument reopened = app.OpenDocument(saved);
    // The same results object is filled again. The counts of the first run were copied into found,
    // so equality also shows that the second run does not add to the first.
    ASSERT_TRUE(runPreflight(reopened, options, results).ran);
    EXPECT_EQ(counts(), found);
}

TEST_F(PreflightCategories, AFountainFillOnARadialTransparencyIsCountedUnderTheTokenItShows) {
    HostShape shape = box(0, 0, app.CreateCMYKColor(0, 50, 0, 0));
    shape.Transparency().ApplyFountainTransparency(0, 80, FountainType::Radial);
    shape.Fill().ApplyFountainFill(app.CreateCMYKColor(0, 0, 0, 0), app.CreateCMYKColor(0, 100, 0, 0));
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    const auto all = results.store.all();
    ASSERT_EQ(all.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the varying id out of it.
    EXPECT_EQ(all[0]->shownText().rfind("透明效果＋渐变●射线(id:", 0), 0u) << all[0]->shownText();
    const auto& tokens = results.store.tokens();
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), all[0]->token()), tokens.end());
    // Once among the radial entries and once under its own token.
    EXPECT_EQ(results.summary.found, 2);
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(PreflightCategories, HairlineAndLowResolutionRepairsShowOnThePublishedPlates) {
    HostShape line = box(10, 10, app.CreateCMYKColor(0, 0, 0, 0));
    line.Outline().SetWidth(0.001);
    HostShape picture = photo(40, 10, 50);
    // Both calls write to the same path, but the bytes are returned, so the first PDF remains
    // available for comparison after the second is published.
    const auto publish = [&] {
        const std::string pdf = (folder / "plates.pdf").string();
        document.PublishToPdf(pdf);
        return readFile(pdf);
    };
    const auto imageWidths = [](const std::string& pdf) {
        std::vector<int> widths;
        for (const std::string& object : test::qpdfObjects(pdf)) {
            if (object.find("/Subtype /Image") == std::string::npos) continue;
            const auto at = object.find("/Width ");
            if (at != std::string::npos) widths.push_back(std::stoi(object.substr(at + 7)));
        }
        return widths;
    };
    // A 1 mm line centred on the edge at x 10 covers 9.5 to 10.5, so x 9.65 takes ink only once
    // the line has been widened. The box's own fill has no ink to confuse the reading.
    const Point outside{10 - 0.35, 14};  // just off the box's left edge, where a 1 mm line reaches
    const std::string before = publish();
    EXPECT_EQ(test::separateWithGhostscript(before, 200).at("Black", outside), 0);
    ASSERT_EQ(imageWidths(before).size(), 1u);
    // 8 mm at 50 dpi is 15.7 pixels, so a width of 15 or 16 passes.
    EXPECT_NEAR(imageWidths(before)[0], 8 / 25.4 * 50, 1);

    // The fixture turned every repair off, so only these two change the document before it is
    // published again.
    options.repair[0] = options.repair[1] = 1;
    options.limits[8] = "1";    // the hairline's new width
    options.limits[9] = "300";  // the low resolution's new one
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    const std::string after = publish();
    const test::Plates plates = test::separateWithGhostscript(after, 200);
    EXPECT_GT(plates.at("Black", outside), 90);
    // The point lies in the middle of the picture, which was filled with 40 magenta and 80 yellow;
    // the limits leave room below those values.
    EXPECT_GT(plates.at("Magenta", {44, 14}), 30);  // the picture prints where it did, in its inks
    EXPECT_GT(plates.at("Yellow", {44, 14}), 60);
    // The picture and the mask of its transparent background.
    ASSERT_FALSE(imageWidths(after).empty());
    for (const int width : imageWidths(after)) {  // 300 dpi across the 8 mm box and its anti-aliased edge
        // The bounds come to 94.5 and 100.4 pixels, so widths from 95 to 100 pass.
        EXPECT_GE(width, 8 / 25.4 * 300);
        EXPECT_LE(width, 8.5 / 25.4 * 300);
    }
    EXPECT_FALSE(picture.Exists());  // replaced by the bitmap made at the new resolution
}

}  // namespace
}  // namespace ovelin
