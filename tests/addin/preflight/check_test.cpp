#include "addin/preflight/check.h"
#include "addin/colour/collect.h"
#include "addin/colour/convert.h"
#include "addin/preflight/repair.h"
#include "addin/quick/quick.h"
#include "addin/sepview/plates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <malloc.h>

#include "drawing/api/state.h"
#include "drawing/pdf/reader_fixture.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "platform/settings.h"
#include "support/plates.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

using Quiet = test::RecordingPrompter;

class Preflight : public testing::Test {
protected:
    Preflight() { setSettingsRoot(settings.path()); }
    ~Preflight() override { setSettingsRoot({}); }

    test::ScratchFolder settings;
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(210, 297);
    HostLayer layer = document.ActiveLayer();
    Quiet prompts;

    HostShape box(double x, HostColor fill) {
        HostShape shape = layer.CreateRectangle(x, 10, x + 10, 20);
        shape.Fill().ApplyUniformFill(fill);
        return shape;
    }

    std::vector<std::string> texts(const PreflightResults& results) {
        std::vector<std::string> shown;
        for (const DetailRow& row : allDetailRows(results.store, results.pages))
            if (row.finding) shown.push_back(row.text());
        return shown;
    }
};

TEST_F(Preflight, FindsThePrintProblemsAndRepairsThoseTicked) {
    HostShape rgb = box(0, app.CreateRGBColor(255, 0, 0));
    HostShape hairline = box(20, app.CreateCMYKColor(0, 0, 0, 0));
    hairline.Outline().SetWidth(0.001);
    HostShape black = box(40, app.CreateCMYKColor(100, 100, 100, 100));
    HostShape white = box(60, app.CreateCMYKColor(0, 0, 0, 0));
    white.SetOverprintFill(true);
    HostShape spot = box(80, app.CreateSpotColor("金色", {0, 20, 60, 20}));
    HostShape photo = box(100, app.CreateCMYKColor(0, 50, 50, 0)).ConvertToBitmap({.resolution = 50});

    PreflightOptions options;
    options.scope = "全部页";
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    const std::string id = [&](const HostShape& s) { return numberText(double(s.Id())); }(rgb);
    const std::vector<std::string> found = texts(results);
    const std::vector<std::string> expected = {
        "细线边框(id:" + numberText(double(hairline.Id())) + "): .001mm ",
        "低精度位图# 50 x 50dpi CMYK位图",
        "4色黑(id:" + numberText(double(black.Id())) + "):填充 100C 100M 100Y 100K √",
        "文档专色(id:" + numberText(double(spot.Id())) + "):填充 金色",
        "白色叠印(id:" + numberText(double(white.Id())) + "):填充叠印",
        "RGB矢量图(id:" + id + "):填充 RGB(255,0,0)",
    };
    EXPECT_EQ(found, expected);
    EXPECT_EQ(black.Fill().UniformColor().CMYKCyan(), 0);  // rich black is repaired by default
    EXPECT_EQ(results.store.counter(Counter::CmykBitmaps), 1);
    EXPECT_EQ(results.store.checked(), 6);
    EXPECT_EQ(prompts.said.back().substr(0, std::string("文档检查已毕！").size()), "文档检查已毕！");
    EXPECT_EQ(document.UndoName(), "印前检查");

    // With the other repairs ticked, a second check finds nothing of the repaired kinds.
    options.repair[0] = options.repair[1] = options.repair[4] = options.repair[5] = 1;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    const std::vector<std::string> left = texts(results);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].substr(0, std::string("正常位图").size()), "正常位图");
    EXPECT_EQ(left[1].substr(0, std::string("RGB矢量图").size()), "RGB矢量图");  // no repair of its own
    EXPECT_FALSE(spot.Fill().UniformColor().IsSpot());
    EXPECT_FALSE(white.OverprintFill());
    EXPECT_NEAR(hairline.Outline().Width(), 0.1, 1e-9);
}

TEST_F(Preflight, MarksOnlyTheEntriesWhoseRepairRan) {
    HostShape shape = box(0, app.CreateCMYKColor(100, 100, 100, 100));
    shape.Outline().SetWidth(0.001);
    shape.Outline().Color().CopyAssign(app.CreateCMYKColor(0, 0, 0, 0));
    shape.SetOverprintOutline(true);
    PreflightOptions options;  // rich black repaired, white overprint not
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    const auto found = texts(results);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[1].substr(found[1].size() - 3), "√");  // 4色黑
    EXPECT_EQ(found[2].find("√"), std::string::npos);      // 白色叠印, not repaired
}

TEST_F(Preflight, RefusesBadRangesAndLimitsBeforeLooking) {
    box(0, app.CreateRGBColor(0, 0, 255));
    PreflightOptions options;
    PreflightResults results;
    const std::pair<const char*, const char*> ranges[] = {{"0", "1"}, {"2", "9"}, {"1", "0"}};
    for (const auto& [from, to] : ranges) {
        options.scope = "自定页";
        options.limits[13] = from;
        options.limits[14] = to;
        EXPECT_FALSE(runPreflight(document, options, results).ran);
        EXPECT_EQ(prompts.said.back(), "请转入正确查找页码！");
    }
    options.scope = "当前页";
    options.limits[5] = "6x";
    EXPECT_FALSE(runPreflight(document, options, results).ran);
    EXPECT_TRUE(results.store.empty());
    EXPECT_EQ(readSetting("CF_Set"), " 10000 0.001 72 2400 75 6x 68 90 0.1 300 1200");  // stored all the same
}

TEST_F(Preflight, ClipsAreEnteredAndTheirContentsLocated) {
    HostShape frame = layer.CreateRectangle(0, 0, 50, 50);
    HostShape inside = box(5, app.CreateRGBColor(0, 255, 0));
    inside.AddToPowerClip(frame);
    HostPowerClip(frame.PowerClip()).SetLockContents(false);
    frame.SetLocked(true);
    PreflightOptions options;
    options.repair[10] = options.repair[11] = 0;
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    const auto all = results.store.all();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->category, Category::Locked);
    EXPECT_EQ(all[1]->category, Category::Clip);
    EXPECT_EQ(all[2]->category, Category::UnlockedClip);
    EXPECT_EQ(all[3]->category, Category::RgbVector);
    EXPECT_EQ(all[3]->locator,
              (Locator{1, {{ShapeType::Rectangle, frame.Id()}, {ShapeType::Rectangle, inside.Id()}}}));
    EXPECT_TRUE(frame.Locked());  // the check unlocks nothing unasked
    EXPECT_FALSE(document.IsEditing());
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

// A low-resolution grey or RGB picture drawn again at the repair's resolution in its own mode keeps its
// values: grey 128 stays 128, and RGB does not shift.
TEST_F(Preflight, ARedrawnBitmapKeepsItsValues) {
    const auto samples = [&](const HostShape& shape) {
        return drawing::api::Access::documentOf(document)
            ->model.shape(drawing::api::Access::id(shape))
            .bitmap->image->pixels()
            ->samples;
    };
    HostShape grey =
        box(0, app.CreateGrayColor(128)).ConvertToBitmap({.mode = ImageMode::Gray, .resolution = 50});
    HostShape colour =
        box(30, app.CreateRGBColor(200, 40, 90)).ConvertToBitmap({.mode = ImageMode::RGB, .resolution = 50});
    const std::vector<uint8_t> greyBefore = samples(grey), colourBefore = samples(colour);
    PreflightOptions options;
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    std::vector<Finding*> low;
    for (Finding* finding : results.store.allMutable())
        if (finding->category == Category::LowResolution) low.push_back(finding);
    ASSERT_EQ(low.size(), 2u);
    options.bitmapMode = "原模式";
    const RepairOutcome outcome = repairFindings(document, results, options, "低精度位图", low);
    EXPECT_EQ(outcome.repaired, (std::vector<bool>{true, true}));
    int checked = 0;
    for (const HostShape& made : layer.FindShapes("", ShapeType::Bitmap).Items()) {
        ASSERT_GE(made.Bitmap().ResolutionX(), 250);
        const bool isGrey = made.Bitmap().Mode() == ImageMode::Gray;
        const std::vector<uint8_t> before = isGrey ? greyBefore : colourBefore, after = samples(made);
        // The middle of the picture, in the middle row, away from the edges.
        const size_t channels = isGrey ? 1 : 3;
        const auto middle = [&](int width, int height) {
            return (static_cast<size_t>(height / 2) * static_cast<size_t>(width) +
                    static_cast<size_t>(width / 2)) *
                   channels;
        };
        const size_t at = middle(made.Bitmap().SizeWidth(), made.Bitmap().SizeHeight()),
                     from = middle(20, 20);
        for (size_t c = 0; c < channels; ++c) EXPECT_EQ(int(after[at + c]), int(before[from + c]));
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

// Painting clips anew as bitmaps on every page of a book keeps each page's picture packed: what the
// document holds afterwards grows by far less than the pixels the pages were painted at (7.6 MB a page
// here), and undo gives the clips back.
TEST_F(Preflight, ClipsPaintedAsBitmapsOnEveryPageKeepTheirPicturesPacked) {
    constexpr int kPages = 24;
    document.AddPages(kPages - 1);
    std::vector<Box> frames;
    for (int p = 1; p <= kPages; ++p) {
        document.Pages().Item(p).Activate();
        HostLayer own = document.ActiveLayer();
        HostShape frame = own.CreateRectangle(10, 10, 110, 110);
        frame.Outline().SetNoOutline();
        HostShape inside = own.CreateRectangle(20 + p, 20, 60 + p, 40);
        inside.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 100, 0, 0));
        inside.AddToPowerClip(frame);
        frames.push_back(frame.GetBoundingBox());
    }
    document.Pages().Item(1).Activate();
    PreflightOptions options;
    options.scope = "全部页";
    options.limits[11] = "350";
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    std::vector<Finding*> clips;
    for (Finding* finding : results.store.allMutable())
        if (finding->category == Category::Clip) clips.push_back(finding);
    ASSERT_EQ(clips.size(), size_t(kPages));

    const auto held = [] {
        const struct mallinfo2 info = mallinfo2();
        return double(info.uordblks + info.hblkhd);
    };
    const double before = held();
    const RepairOutcome outcome = repairFindings(document, results, options, "精确剪裁", clips);
    const double grown = held() - before;
    EXPECT_EQ(outcome.repaired, std::vector<bool>(kPages, true));
    EXPECT_LT(grown, kPages * 1e6) << "the pages' pixels stay in memory as painted";

    for (int p = 1; p <= kPages; ++p) {
        const std::vector<HostShape> shapes = document.Pages().Item(p).Shapes().All().Items();
        ASSERT_EQ(shapes.size(), 1u);
        const HostShape made = shapes.front();
        ASSERT_EQ(made.Type(), ShapeType::Bitmap);
        EXPECT_NEAR(made.GetBoundingBox().x, frames[size_t(p - 1)].x, 1e-6);
        EXPECT_NEAR(made.GetBoundingBox().width, frames[size_t(p - 1)].width, 1e-6);
        EXPECT_EQ(made.Bitmap().ResolutionX(), 350);
        // The magenta box shows where it was: 15 mm up and 15 + p mm in, at 350 dpi from the top left.
        const auto pixels = drawing::api::Access::documentOf(document)
                                ->model.shape(drawing::api::Access::id(made))
                                .bitmap->image->pixels();
        const auto at = [&](double x, double y) {
            const size_t column = size_t(x / 25.4 * 350), row = size_t((100 - y) / 25.4 * 350);
            return pixels->samples[(row * size_t(pixels->format.width) + column) * 4 + 1];
        };
        EXPECT_EQ(int(at(15 + p, 15)), 255);
        EXPECT_EQ(int(at(5 + p, 15)), 0);
    }
    document.Undo();
    for (int p = 1; p <= kPages; ++p) {
        const std::vector<HostShape> shapes = document.Pages().Item(p).Shapes().All().Items();
        ASSERT_EQ(shapes.size(), 1u);
        ASSERT_FALSE(shapes.front().PowerClip().IsNull());
        EXPECT_EQ(HostPowerClip(shapes.front().PowerClip()).Shapes().Count(), 1);
    }
}

// Resampling during the check to more pixels than a bitmap holds leaves the picture as it is and its
// finding unrepaired; a resolution it can hold still resamples.
TEST_F(Preflight, ResamplesOnlyToABitmapThatCanBeHeld) {
    HostShape large = layer.CreateRectangle(0, 0, 300, 200);
    large.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 50, 50, 0));
    large = large.ConvertToBitmap({.resolution = 20});
    PreflightOptions options;
    options.scope = "全部页";
    options.repair[1] = 1;
    // Past the finest resolution a bitmap is painted at, the check is refused before it looks; within it,
    // a bitmap too large for its pixels is listed and left as it was.
    const struct {
        const char* resolution;
        bool ran;
        bool repaired;
    } cases[] = {{"1e9", false, false}, {"1e308", false, false}, {"5000", true, false}, {"60", true, true}};
    for (const auto& c : cases) {
        options.limits[9] = c.resolution;
        PreflightResults results;
        EXPECT_EQ(runPreflight(document, options, results).ran, c.ran) << c.resolution;
        const HostShape bitmap = layer.FindShape("", ShapeType::Bitmap);
        EXPECT_EQ(bitmap.Bitmap().ResolutionX(), c.repaired ? 60 : 20) << c.resolution;
        if (!c.ran) continue;
        int low = 0;
        for (const Finding* finding : results.store.allMutable())
            if (finding->category == Category::LowResolution) {
                ++low;
                EXPECT_EQ(finding->repaired, c.repaired) << c.resolution;
            }
        EXPECT_EQ(low, 1) << c.resolution;
    }
}

TEST_F(Preflight, RepairsTheChosenCategoryAndLocatesThroughClips) {
    HostShape hairline = box(0, app.CreateCMYKColor(0, 0, 0, 0));
    hairline.Outline().SetWidth(0.001);
    HostShape frame = layer.CreateRectangle(50, 0, 100, 50);
    HostShape inner = box(60, app.CreateCMYKColor(0, 0, 0, 0));
    inner.Outline().SetWidth(0.001);
    inner.AddToPowerClip(frame);
    HostShape rgbPhoto =
        box(120, app.CreateRGBColor(0, 0, 255)).ConvertToBitmap({.mode = ImageMode::RGB, .resolution = 300});
    PreflightOptions options;
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    std::vector<Finding*> hairlines;
    for (Finding* finding : results.store.allMutable())
        if (finding->category == Category::Hairline) hairlines.push_back(finding);
    ASSERT_EQ(hairlines.size(), 2u);
    // The page's shapes are checked front first: the clip's contents come before the hairline behind it.
    ASSERT_EQ(hairlines[0]->locator.steps.size(), 2u);
    EXPECT_EQ(locate(document, hairlines[0]->locator), inner);
    EXPECT_EQ(locate(document, hairlines[1]->locator), hairline);
    Locator lost = hairlines[0]->locator;
    lost.steps[0].id = hairline.Id();  // no container there: the last step is not reached
    EXPECT_TRUE(locate(document, lost).IsNull());

    const CategoryKey key = categoryKey(" 1. 细线边框(2)");
    EXPECT_EQ(key.key, "细线边框");
    EXPECT_EQ(key.count, 2);
    options.limits[12] = "0.2";
    RepairOutcome outcome = repairFindings(document, results, options, key.key, hairlines);
    ASSERT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.repaired, (std::vector<bool>{true, true}));
    EXPECT_NEAR(hairline.Outline().Width(), 0.2, 1e-9);
    EXPECT_NEAR(inner.Outline().Width(), 0.2, 1e-9);
    EXPECT_EQ(hairlines[0]->shownText().substr(hairlines[0]->shownText().size() - 3), "√");
    EXPECT_EQ(document.UndoName(), "全部修改选择类型");

    // A category without a repair marks nothing and says so; a bitmap row changes mode as chosen.
    std::vector<Finding*> clips, bitmaps;
    for (Finding* finding : results.store.allMutable()) {
        if (finding->category == Category::Clip) clips.push_back(finding);
        if (finding->category == Category::NormalBitmap) bitmaps.push_back(finding);
    }
    outcome = repairFindings(document, results, options, "精确剪裁x", clips);
    EXPECT_EQ(outcome.repaired, std::vector<bool>{false});
    options.bitmapMode = "CMYK位图";
    ASSERT_EQ(bitmaps.size(), 1u);
    const Box photoBox = rgbPhoto.GetBoundingBox();
    const int photoPlace = rgbPhoto.ZOrder();
    outcome = repairFindings(document, results, options, "正常位图", bitmaps);
    EXPECT_EQ(outcome.repaired, std::vector<bool>{true});
    // Converted through a PSD file into a new bitmap at the old one's place and size.
    EXPECT_FALSE(rgbPhoto.Exists());
    HostShape converted = layer.FindShape("", ShapeType::Bitmap);
    ASSERT_FALSE(converted.IsNull());
    EXPECT_EQ(converted.Bitmap().Mode(), ImageMode::CMYK);
    EXPECT_NEAR(converted.GetBoundingBox().x, photoBox.x, 1e-6);
    EXPECT_NEAR(converted.GetBoundingBox().width, photoBox.width, 1e-6);
    EXPECT_EQ(converted.ZOrder(), photoPlace);

    // Results of another document repair nothing.
    HostDocument other = app.CreateDocument(100, 100);
    EXPECT_FALSE(repairFindings(other, results, options, "细线边框", hairlines).ran);
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(Preflight, ACheckThatRepairsNothingLeavesAnImportedPageAsItCame) {
    test::ScratchFolder folder;
    {
        HostDocument art = app.CreateDocument(100, 60);
        HostShape ground = art.ActiveLayer().CreateRectangle(0, 0, 100, 60);
        ground.Fill().ApplyUniformFill(app.CreateRGBColor(0, 128, 255));
        ground.Outline().SetWidth(0.001);
        art.PublishToPdf((folder / "art.pdf").string());
        art.Close();
    }
    document.Activate();
    layer.ImportFile((folder / "art.pdf").string());
    PreflightOptions options;
    options.repair.fill(0);
    options.repair[20] = 1;
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    bool rgb = false, hairline = false;
    for (const Finding* finding : results.store.all()) {
        rgb = rgb || finding->category == Category::RgbVector;
        hairline = hairline || finding->category == Category::Hairline;
    }
    EXPECT_TRUE(rgb);
    EXPECT_TRUE(hairline);
    const auto forms = [&] {
        const std::string pdf = (folder / "out.pdf").string();
        document.PublishToPdf(pdf);
        int count = 0;
        for (const std::string& object : test::qpdfObjects(readFile(pdf)))
            if (object.find("/Subtype /Form") != std::string::npos) ++count;
        return count;
    };
    EXPECT_EQ(forms(), 1);  // the page is written as the source's own form
    // The check let the page go once it had looked; each finding's shape is found in it read again.
    for (const Finding* finding : results.store.all()) {
        const HostShape found = locate(document, finding->locator);
        ASSERT_FALSE(found.IsNull()) << finding->shownText();
        EXPECT_EQ(found.Id(), finding->locator.steps.back().id);
        EXPECT_EQ(found.Type(), finding->locator.steps.back().type);
    }
    // A repair changes the page: it is then written as our own shapes.
    options.repair[0] = 1;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    EXPECT_EQ(forms(), 0);
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(Preflight, ChosenRepairsShowOnThePlatesAndASecondCheckListsNothingOfThem) {
    HostShape rgb = box(0, app.CreateRGBColor(255, 0, 0));
    HostShape black = box(20, app.CreateCMYKColor(100, 100, 100, 100));
    HostShape gold = box(40, app.CreateSpotColor("金色", {0, 20, 60, 20}));
    HostShape white = box(60, app.CreateCMYKColor(0, 0, 0, 0));
    white.SetOverprintFill(true);
    HostShape under = layer.CreateRectangle(55, 12, 75, 18);  // what the white must knock out
    under.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));
    under.OrderToBack();
    PreflightOptions options;
    options.repair.fill(0);
    options.repair[18] = options.repair[19] = options.repair[20] = 1;
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    for (const char* key : {"RGB矢量图", "4色黑", "文档专色", "白色叠印"}) {
        std::vector<Finding*> rows;
        for (Finding* finding : results.store.allMutable())
            if (belongsTo(*finding, key)) rows.push_back(finding);
        ASSERT_EQ(rows.size(), 1u) << key;
        EXPECT_EQ(repairFindings(document, results, options, key, rows).repaired, std::vector<bool>{true})
            << key;
    }
    test::ScratchFolder folder;
    const std::string pdf = (folder / "fixed.pdf").string();
    document.PublishToPdf(pdf);
    const test::Plates plates = test::separateWithGhostscript(readFile(pdf), 72);
    EXPECT_GT(plates.at("Yellow", {5, 15}), 50);  // red as process ink
    EXPECT_EQ(plates.at("Cyan", {25, 15}), 0);    // black on the black plate only
    EXPECT_GT(plates.at("Black", {25, 15}), 90);
    EXPECT_EQ(plates.plates.count("金色"), 0u);  // no spot plate left
    EXPECT_GT(plates.at("Magenta", {45, 15}), 10);
    EXPECT_EQ(plates.at("Black", {65, 15}), 0);  // the white knocks out again
    EXPECT_GT(plates.at("Black", {57, 15}), 90);

    ASSERT_TRUE(runPreflight(document, options, results).ran);
    for (const Finding* finding : results.store.all()) {
        EXPECT_NE(finding->category, Category::RgbVector);
        EXPECT_NE(finding->category, Category::RichBlack);
        EXPECT_NE(finding->category, Category::SpotColour);
        EXPECT_NE(finding->category, Category::WhiteOverprint);
    }
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST(PreflightKeys, RowsAndNodesNameTheirCategory) {
    const std::pair<const char*, const char*> keys[] = {
        {" 1. 细线边框(3)√", "细线边框"}, {"锁定对象(2)", "锁定对象"},  {" 2. 透明效果(1)", "透明效果"},
        {"射线渐变及效果(4)", "射线"},    {"位图(1)", "位图●射线"},     {"图形(2)", "●射线("},
        {"图样透明未锁定(1)", "▲未锁定"}, {" 4. ◎近似PSD位图(1)", "◎"}, {"", ""},
    };
    for (const auto& [row, key] : keys) EXPECT_EQ(categoryKey(row).key, key) << row;
    EXPECT_EQ(categoryKey(" 12. 4色黑(7)").count, 7);
    EXPECT_EQ(targetMode("灰阶位图"), ImageMode::Gray);
    EXPECT_EQ(targetMode("原模式"), std::nullopt);
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(Preflight, TextsNameTheirFontAndOverflow) {
    HostShape title = layer.CreateArtisticText(10, 100, "印前检查", 12, "Arial");
    HostShape story =
        layer.CreateParagraphText(10, 10, 20, 14, "一段放不下的很长很长很长很长的文字", 24, "Arial");
    HostShape empty = layer.CreateArtisticText(10, 200, "", 12, "Arial");
    title.Fill().UniformColor().CMYKAssign(100, 100, 100, 100);
    story.Fill().UniformColor().RGBAssign(0, 0, 255);
    PreflightOptions options;
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    // Text in RGB is listed with the RGB vector art, and converting it repairs it.
    std::vector<Finding*> rgb;
    for (Finding* finding : results.store.allMutable())
        if (finding->category == Category::RgbVector) rgb.push_back(finding);
    ASSERT_EQ(rgb.size(), 1u);
    EXPECT_EQ(rgb[0]->shownText(), "RGB矢量图(id:" + numberText(double(story.Id())) + "):文字填充");
    EXPECT_EQ(repairFindings(document, results, options, "RGB矢量图", rgb).repaired, std::vector<bool>{true});
    EXPECT_TRUE(story.Fill().UniformColor().IsCMYK());
    std::vector<std::string> fonts;
    for (const Finding* finding : results.store.all())
        if (finding->category == Category::Font) fonts.push_back(finding->shownText());
    ASSERT_EQ(fonts.size(), 2u);  // the empty text has no font entry
    EXPECT_EQ(fonts[0], "文档字体(id:" + numberText(double(story.Id())) + "):文本溢出 24pt Arial");
    EXPECT_EQ(fonts[1], "文档字体(id:" + numberText(double(title.Id())) + "): 12pt Arial");
    EXPECT_EQ(results.store.counter(Counter::TextOverflow), 1);
    EXPECT_EQ(title.Fill().UniformColor().CMYKCyan(), 0);  // rich black text repaired with the default box
    // The document fonts' repair: every text becomes curves, and one that draws nothing leaves nothing.
    EXPECT_EQ(allTextToCurves(document, false), 3);
    EXPECT_TRUE(layer.FindShape("", ShapeType::Text).IsNull());
    EXPECT_FALSE(empty.Exists());
    EXPECT_TRUE(title.Exists());
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST(PreflightRepairSplash, CountsAndColoursFollowTheMarkedRows) {
    struct Case {
        long long done;
        double count;
        long long last;
        const char* status;
        std::optional<unsigned> colour;
        const char* counter;
    };
    const Case cases[] = {
        {1, 12, 13, "已完成[ 8% ]", std::nullopt, "1/12"},
        {21, 30, 31, "已完成[ 70% ]", 0xC04000, "21/30"},
        {85, 90, 91, "已完成[ 94% ]", 0xC000C0, "85/90"},
        {12, 12, 13, "已完成[ 100% ]", 0xFF0000, "12/12"},
        {1, 3, 3, "已完成[ 33% ]", 0xFF0000, "1/3"},  // a short run is red from its first row
        {5, 3, 3, "", 0xFF0000, ""},                  // past the last row and the count: nothing more
    };
    for (const Case& c : cases) {
        const RepairStatus shown = repairStatus(c.done, c.count, c.last);
        EXPECT_EQ(shown.status, c.status) << c.done << "/" << c.count;
        EXPECT_EQ(shown.colour, c.colour) << c.done << "/" << c.count;
        EXPECT_EQ(shown.counter, c.counter) << c.done << "/" << c.count;
    }
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(Preflight, TheShapesTroddenOnFollowThePaintingOrderAcrossLayersGroupsAndClips) {
    // On the first layer, back to front: a ground, a clip holding three shapes, a group of two. A second
    // layer above holds a cover.
    HostShape ground = box(0, app.CreateCMYKColor(0, 0, 0, 10));
    HostShape frame = layer.CreateRectangle(0, 0, 60, 40);
    HostShape back = box(2, app.CreateCMYKColor(10, 0, 0, 0));
    HostShape found = box(4, app.CreateCMYKColor(20, 0, 0, 0));
    HostShape front = box(6, app.CreateCMYKColor(30, 0, 0, 0));
    HostShapeRange contents;
    for (const HostShape& shape : {back, found, front}) contents.Add(shape);
    contents.AddToPowerClip(frame);
    HostShape member = box(8, app.CreateCMYKColor(0, 10, 0, 0));
    HostShape other = box(9, app.CreateCMYKColor(0, 20, 0, 0));
    HostShapeRange pair;
    pair.Add(member);
    pair.Add(other);
    HostShape group = pair.Group();
    HostShape cover = document.ActivePage().CreateLayer("上层").CreateRectangle(0, 0, 50, 50);
    ASSERT_EQ(HostPowerClip(frame.PowerClip()).Shapes().Count(), 3);
    ASSERT_EQ(found.ZOrder(), 2);

    struct Case {
        const char* what;
        HostShape below, above;
        bool under;
    };
    const Case cases[] = {
        {"a shape further back on the layer", ground, found, true},
        {"the clip's own fill under its contents", frame, found, true},
        {"contents behind it in the clip", back, found, true},
        {"contents in front of it", front, found, false},
        {"a group in front of the clip", group, found, false},
        {"a member of that group", member, found, false},
        {"a layer above", cover, found, false},
        {"under the layer above", found, cover, true},
        {"a group and its member", group, member, false},
        {"a member and its group", member, group, false},
        {"itself", found, found, false},
    };
    HostPage page = document.ActivePage();
    for (const Case& c : cases) EXPECT_EQ(paintsUnder(page, c.below, c.above), c.under) << c.what;

    const HostShapeRange under = shapesUnder(page, found);
    EXPECT_EQ(under.Count(), 2);
    EXPECT_TRUE(under.Contains(ground));
    EXPECT_TRUE(under.Contains(frame));
}

}  // namespace
}  // namespace ovelin

#include "drawing/pdf/reader_fixture.h"

namespace ovelin {
namespace {

// A page whose one object is an isolated group that blends: an RGB fill, an RGB image, a spot fill and a font
// that the file only names. It stays as it came, and the check still lists all that is inside.
std::string blendingGroupPdf() {
    test::PdfBuilder builder;
    const int image = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
        std::string("\xFF\x00\x00\x00\x00\xFF", 6));
    const int tint = builder.add("<</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1>>");
    const int font = builder.add("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>");
    const int form = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group <</S /Transparency /I true /CS /DeviceRGB>>"
        " /Resources <</XObject <</Im0 " +
            std::to_string(image) + " 0 R>> /ColorSpace <</CS0 [/Separation /Gold /DeviceCMYK " +
            std::to_string(tint) + " 0 R]>> /Font <</F1 " + std::to_string(font) +
            " 0 R>> /ExtGState <</M <</BM /Multiply>>>>>>",
        "1 0 0 rg 10 10 80 40 re f /M gs q 20 0 0 10 20 20 cm /Im0 Do Q /CS0 cs 1 scn 50 30 60 40 re f"
        " BT /F1 12 Tf 0 g 120 60 Td (Gold) Tj ET");
    return test::pdfOf({{"q /G0 gs /Fm0 Do Q", "<</XObject <</Fm0 " + std::to_string(form) +
                                                   " 0 R>> /ExtGState <</G0 <</ca 0.5 /BM /Multiply>>>>>>"}},
                       {}, builder);
}

TEST_F(Preflight, AnEmbeddedObjectListsTheColoursImagesAndFontsInsideItAndIsNotRepairedInPlace) {
    test::ScratchFolder folder;
    writeFile(folder / "group.pdf", blendingGroupPdf());
    layer.ImportFile((folder / "group.pdf").string());
    HostShape page = layer.Shapes().Item(1);
    const HostShapeRange taken = page.PowerClip().ExtractShapes();
    page.Delete();
    ASSERT_EQ(taken.Count(), 1);
    const HostShape kept = taken.Item(1);
    ASSERT_EQ(kept.Type(), ShapeType::Embedded);

    const HostEmbeddedContents used = kept.EmbeddedContents();
    EXPECT_EQ(used.fonts, (std::vector<HostEmbeddedFont>{{"Helvetica", false, false}}));
    ASSERT_EQ(used.images.size(), 1u);
    EXPECT_EQ(used.images[0].space.type, ColorType::RGB);
    EXPECT_EQ(used.images[0].width, 2);
    EXPECT_EQ(used.images[0].resolutionX, 7);  // two pixels over 20 points
    EXPECT_EQ(used.images[0].resolutionY, 7);

    PreflightOptions options;
    options.scope = "全部页";
    options.find[20] = 1;
    options.repair[5] = 1;  // spots to process: not where the spot is inside an embedded object
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    std::map<Category, std::string> found;
    for (const Finding* finding : results.store.all()) {
        found[finding->category] += finding->shownText();
        EXPECT_FALSE(finding->marked()) << finding->shownText();
        const HostShape located = locate(document, finding->locator);
        EXPECT_EQ(located, kept) << finding->shownText();
    }
    const std::string id = numberText(double(kept.Id()));
    EXPECT_EQ(found[Category::Embedded], "OLE物体(id:" + id + "):");
    EXPECT_EQ(found[Category::SpotColour], "文档专色(id:" + id + "):内含 Gold");
    EXPECT_EQ(found[Category::RgbVector], "RGB矢量图(id:" + id + "):内含 RGB");
    EXPECT_EQ(found[Category::Font], "文档字体(id:" + id + "):内含 Helvetica 未嵌入");
    EXPECT_EQ(found[Category::LowResolution], "低精度位图# 7 x 7dpi RGB位图 内含");
    EXPECT_EQ(results.store.counter(Counter::RgbBitmaps), 1);
    EXPECT_EQ(found.count(Category::Unused11), 0u);

    // The repairs that cannot reach inside count what they leave as not repaired.
    for (const std::string key : {"文档专色", "RGB矢量图"}) {
        std::vector<Finding*> rows;
        for (Finding* finding : results.store.allMutable())
            if (finding->shownText().find(key) != std::string::npos) rows.push_back(finding);
        ASSERT_EQ(rows.size(), 1u);
        const RepairOutcome outcome = repairFindings(document, results, options, key, rows);
        EXPECT_EQ(outcome.notRepaired, 1) << key;
        EXPECT_EQ(kept.Type(), ShapeType::Embedded);
    }

    // The colour list and the plate list name the ink inside, with what it stands for in CMYK.
    const HostColor gold = app.CreateSpotColor("Gold", {0, 20, 80, 10});
    const std::vector<ListColour> colours = collectColours(document, {.allPages = true, .allColours = false});
    EXPECT_EQ(colours, (std::vector<ListColour>{{"Gold", gold.ToString()}}));
    const std::vector<Plate> plates = collectPlates(document, false);
    ASSERT_FALSE(plates.empty());
    EXPECT_EQ(plates.back(), (Plate{"Gold", gold.ToString()}));
}

TEST_F(Preflight, AnImageOfSeveralInksListsEachInkOnceItsPageIsLookedInto) {
    // An image in cyan, gold and silver comes in as a bitmap an ink: the check, the colour list and the plate
    // list name each spot.
    test::PdfBuilder builder;
    const int tint = builder.addStream("/FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1]",
                                       "{pop pop 0 0.2 0.8 0.1}");
    const int image = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace [/DeviceN "
        "[/Cyan /Gold /Silver] /DeviceCMYK " +
            std::to_string(tint) + " 0 R] /BitsPerComponent 8",
        std::string("\xFF\x80\x00\x00\x40\xFF", 6));
    test::ScratchFolder folder;
    writeFile(folder / "inks.pdf", test::pdfOf({{"q 20 0 0 10 20 20 cm /Im0 Do Q",
                                                 "<</XObject <</Im0 " + std::to_string(image) + " 0 R>>>>"}},
                                               {}, builder));
    layer.ImportFile((folder / "inks.pdf").string());
    HostShape page = layer.Shapes().Item(1);
    const HostShapeRange taken = page.PowerClip().ExtractShapes();
    page.Delete();
    ASSERT_EQ(taken.Count(), 3);

    PreflightOptions options;
    options.scope = "全部页";
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    std::vector<std::string> spots;
    for (const Finding* finding : results.store.all())
        if (finding->category == Category::SpotColour) spots.push_back(finding->shownText());
    ASSERT_EQ(spots.size(), 2u);
    // Front first: the silver bitmap lies above the gold one.
    EXPECT_NE(spots[0].find("位图 Silver"), std::string::npos) << spots[0];
    EXPECT_NE(spots[1].find("位图 Gold"), std::string::npos) << spots[1];

    std::vector<std::string> listed;
    for (const ListColour& colour : collectColours(document, {.allPages = true, .allColours = false}))
        listed.push_back(colour.text);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Gold"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Silver"), listed.end());
    std::vector<std::string> plates;
    for (const Plate& plate : collectPlates(document, false)) plates.push_back(plate.name);
    EXPECT_EQ(plates, (std::vector<std::string>{"青色", "品红", "黄色", "黑色", "Silver", "Gold"}));
}

TEST_F(Preflight, LabColourInsideAnEmbeddedObjectIsListedWithRgb) {
    // A tiling pattern, which stays as it came, whose cell paints in Lab.
    test::PdfBuilder builder;
    const std::string lab = "[/Lab <</WhitePoint [0.9642 1 0.8249] /Range [-128 127 -128 127]>>]";
    const int pattern = builder.addStream(
        "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
        "/YStep 10 /Resources <</ColorSpace <</L " +
            lab + ">>>>",
        "/L cs 50 20 -30 scn 0 0 5 5 re f");
    test::ScratchFolder folder;
    writeFile(folder / "lab.pdf", test::pdfOf({{"/Pattern cs /P scn 0 0 100 100 re f",
                                                "<</Pattern <</P " + std::to_string(pattern) + " 0 R>>>>"}},
                                              {}, builder));
    layer.ImportFile((folder / "lab.pdf").string());
    HostShape page = layer.Shapes().Item(1);
    const HostShapeRange taken = page.PowerClip().ExtractShapes();
    page.Delete();
    ASSERT_EQ(taken.Count(), 1);
    const HostShape kept = taken.Item(1);
    ASSERT_EQ(kept.Type(), ShapeType::Embedded);

    PreflightOptions options;
    options.scope = "全部页";
    options.find[20] = 1;
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    std::string listed;
    for (const Finding* finding : results.store.all())
        if (finding->category == Category::RgbVector) listed += finding->shownText();
    EXPECT_EQ(listed, "RGB矢量图(id:" + numberText(double(kept.Id())) + "):内含 Lab");
}

TEST_F(Preflight, AMeshListsItsInksWhetherOrNotMeshesAreLookedFor) {
    test::PdfBuilder builder;
    const int tint = builder.add("<</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.5 0 0 0] /N 1>>");
    const int shading = builder.addStream(
        "/ShadingType 4 /ColorSpace [/Separation /Teal /DeviceCMYK " + std::to_string(tint) +
            " 0 R] /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 200 0 100 0 1]",
        std::string("\x00\x00\x00\xFF\x00\xFF\x00\x80\x00\x00\xFF\x00", 12));
    test::ScratchFolder folder;
    writeFile(
        folder / "mesh.pdf",
        test::pdfOf({{"/Sh sh", "<</Shading <</Sh " + std::to_string(shading) + " 0 R>>>>"}}, {}, builder));
    layer.ImportFile((folder / "mesh.pdf").string());
    HostShape page = layer.Shapes().Item(1);
    const HostShapeRange taken = page.PowerClip().ExtractShapes();
    page.Delete();
    ASSERT_EQ(taken.Count(), 1);
    ASSERT_EQ(taken.Item(1).Type(), ShapeType::Mesh);
    for (const int meshes : {0, 1}) {
        PreflightOptions options;
        options.scope = "全部页";
        options.find[11] = meshes;
        PreflightResults results;
        ASSERT_TRUE(runPreflight(document, options, results).ran);
        std::vector<std::string> spots;
        for (const Finding* finding : results.store.all())
            if (finding->category == Category::SpotColour) spots.push_back(finding->shownText());
        EXPECT_EQ(spots, std::vector<std::string>{"文档专色(id:" + numberText(double(taken.Item(1).Id())) +
                                                  "):内含 Teal"})
            << meshes;
    }
}

// Pages as imported are classified by the threads that read them, each in a copy of its page; pages that
// hold something to repair, or that were changed or looked into, here. Both give the same findings, with the
// document's ids, and their shapes are found again once the pages were let go.
TEST_F(Preflight, PagesClassifiedWhereTheyAreReadGiveWhatTheDocumentItselfGives) {
    test::PdfBuilder builder;
    const int tint = builder.add("<</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1>>");
    const int font = builder.add("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>");
    const int image = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
        std::string("\xFF\x00\x00\x00\x00\xFF", 6));
    const std::string resources = "<</ColorSpace <</CS0 [/Separation /Gold /DeviceCMYK " +
                                  std::to_string(tint) + " 0 R]>> /Font <</F1 " + std::to_string(font) +
                                  " 0 R>> /XObject <</Im0 " + std::to_string(image) + " 0 R>>>>";
    const std::vector<test::FixturePage> pages = {
        {"1 0 0 rg 0.05 w 10 10 50 20 re B BT /F1 6 Tf 0 g 10 50 Td (Small) Tj ET", resources},
        {"0.8 0.7 0.7 1 k 10 10 50 20 re f q 10 10 30 30 re W n /CS0 cs 1 scn 0 0 90 90 re f Q", resources},
        {"q 20 0 0 10 20 20 cm /Im0 Do Q 0 0 1 rg 60 40 20 20 re f", resources},
        {"0 0 0 1 k 5 5 20 20 re f q 10 10 30 30 re W n 1 0 0 rg 0 0 90 90 re f Q", resources}};
    // A book long enough for every reading thread to read several runs of pages, each in a context of its
    // own, which all meet the same font and image.
    std::vector<test::FixturePage> bookPages;
    for (int copy = 0; copy < 24; ++copy) bookPages.insert(bookPages.end(), pages.begin(), pages.end());
    test::ScratchFolder folder;
    writeFile(folder / "book.pdf", test::pdfOf(bookPages, {}, builder));
    writeFile(folder / "four.pdf", test::pdfOf(pages, {}, builder));

    struct Seen {
        std::vector<std::string> rows, tokens;
        std::vector<long long> counts;
        bool operator==(const Seen&) const = default;
    };
    const auto check = [&](bool lookFirst) {
        HostDocument book = app.OpenDocument((folder / "book.pdf").string());
        // Pages looked into before, in order, are checked here, as pages changed by hand would be.
        if (lookFirst)
            for (int page = 1; page <= book.Pages().Count(); ++page)
                (void)book.Pages().Item(page).Shapes().Item(1).PowerClip().Shapes().Count();
        PreflightOptions options;
        options.scope = "全部页";
        options.find[20] = 1;
        options.repair.fill(0);
        options.repair[3] = 1;  // the rich black of the second page is repaired, which is done here
        PreflightResults results;
        EXPECT_TRUE(runPreflight(book, options, results).ran);
        Seen seen;
        for (const Finding* finding : results.store.all()) {
            seen.rows.push_back(finding->shownText() + " @" + finding->locator.text());
            const HostShape found = locate(book, finding->locator);
            EXPECT_FALSE(found.IsNull()) << finding->shownText();
            if (!found.IsNull()) {
                EXPECT_EQ(found.Type(), finding->locator.steps.back().type);
            }
        }
        seen.tokens = results.store.tokens();
        for (int counter = 1; counter <= 12; ++counter)
            seen.counts.push_back(results.store.counter(Counter(counter)));
        seen.counts.push_back(results.store.checked());
        seen.counts.push_back(results.store.unchecked());
        // A second check finds the pages let go, and reads them again with the same ids; the rich black is
        // repaired.
        PreflightResults again;
        EXPECT_TRUE(runPreflight(book, options, again).ran);
        std::vector<std::string> rows, expected;
        for (const Finding* finding : again.store.all())
            rows.push_back(finding->shownText() + " @" + finding->locator.text());
        for (const std::string& row : seen.rows)
            if (row.find("4色黑") == std::string::npos) expected.push_back(row);
        EXPECT_EQ(rows, expected);
        book.Close();
        return seen;
    };
    const Seen threaded = check(false);
    const Seen here = check(true);
    EXPECT_EQ(threaded, here);
    const auto has = [&](const std::string& part) {
        return std::any_of(threaded.rows.begin(), threaded.rows.end(),
                           [&](const std::string& row) { return row.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("RGB矢量图"));
    EXPECT_TRUE(has("文档专色"));
    EXPECT_TRUE(has("4色黑"));
    EXPECT_TRUE(has("文档字体"));
    EXPECT_TRUE(has("RGB位图"));

    {
        // Every shape of every page was checked: 24 times those of the four pages alone.
        HostDocument four = app.OpenDocument((folder / "four.pdf").string());
        PreflightOptions options;
        options.scope = "全部页";
        PreflightResults results;
        ASSERT_TRUE(runPreflight(four, options, results).ran);
        EXPECT_EQ(threaded.counts[12], 24 * results.store.checked());
        four.Close();
    }

    // A copy of an imported page on a page of its own shares what was read of it: the copy is checked
    // here, the page it came from where it is read.
    HostDocument book = app.OpenDocument((folder / "four.pdf").string());
    const HostPage added = book.AddPages(1);
    (void)book.Pages().Item(1).Shapes().Item(1).CopyToLayer(added.ActiveLayer());
    PreflightOptions options;
    options.scope = "全部页";
    options.find[20] = 1;
    PreflightResults results;
    ASSERT_TRUE(runPreflight(book, options, results).ran);
    int rgb = 0;
    for (const Finding* finding : results.store.all())
        if (finding->category == Category::RgbVector) {
            ++rgb;
            EXPECT_FALSE(locate(book, finding->locator).IsNull()) << finding->shownText();
        }
    EXPECT_EQ(rgb, 4);  // the fill of each first page, and the red of the last page twice
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(Preflight, ConvertedColoursThatOverprintStillKnockOutWhatTheyHid) {
    // Over a ground of cyan, yellow and black, overprinting in mode 1: an ICC-based RGB white and green, a
    // DeviceRGB white, a grey, a Lab colour and an RGB image. Each paints every process plate, its zeros too;
    // converted to CMYK by a repair or a tool, it must still, or the ground prints where the source has
    // paper or the colour alone.
    test::ScratchFolder folder;
    test::PdfBuilder builder;
    const int profile =
        builder.addStream("/N 3", readFile("/usr/share/color/icc/ghostscript/default_rgb.icc"));
    const int image = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
        std::string("\xFF\xFF\xFF\x20\xC0\x40", 6));
    const std::string resources =
        "<</ExtGState <</One <</OP true /op true /OPM 1>>>> /ColorSpace <</R [/ICCBased " +
        std::to_string(profile) +
        " 0 R] /L [/Lab <</WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127]>>]>> /XObject <</Im " +
        std::to_string(image) + " 0 R>>>>";
    const std::string source = (folder / "source.pdf").string();
    writeFile(source,
              test::pdfOf({test::FixturePage{
                              "0.6 0 0.6 0.2 k 0 0 200 100 re f /One gs "
                              "/R cs 1 1 1 scn 10 10 30 30 re f /R cs 0.2 0.7 0.3 scn 50 10 30 30 re f "
                              "1 1 1 rg 90 10 30 30 re f 0.5 g 130 10 30 30 re f "
                              "/L cs 60 30 -20 scn 10 55 30 30 re f q 60 0 0 30 50 55 cm /Im Do Q",
                              resources}},
                          {}, builder));
    const struct {
        const char* name;
        std::function<void(HostDocument)> convert;
    } cases[] = {
        {"转为CMYK",
         [&](HostDocument opened) {
             PreflightOptions options;
             options.repair.fill(0);
             options.repair[20] = 1;
             PreflightResults results;
             ASSERT_TRUE(runPreflight(opened, options, results).ran);
             std::vector<Finding*> rows;
             for (Finding* finding : results.store.allMutable())
                 if (belongsTo(*finding, "RGB矢量图")) rows.push_back(finding);
             ASSERT_EQ(rows.size(), 3u);
             const RepairOutcome outcome = repairFindings(opened, results, options, "RGB矢量图", rows);
             EXPECT_EQ(outcome.repaired, std::vector<bool>(3, true));
         }},
        {"全转为CMYK",
         [](HostDocument opened) {
             EXPECT_TRUE(convertColourModes(opened, {.kind = ConversionKind::Cmyk}).allDone());
         }},
        {"转为四色",
         [](HostDocument opened) {
             const std::vector<ListColour> all = collectColours(opened, {});
             EXPECT_TRUE(applyListColours(opened, all, {.action = ListAction::ToCmyk}).allDone());
         }},
        {"图像转换",
         [](HostDocument opened) {
             EXPECT_TRUE(convertColourModes(opened, {.kind = ConversionKind::Bitmaps,
                                                     .target = ImageMode::CMYK,
                                                     .source = SourceMode::Rgb,
                                                     .keepResolution = true})
                             .allDone());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostDocument opened = app.OpenDocument(source);
        HostShape page = opened.ActivePage().Shapes().Item(1);
        page.PowerClip().ExtractShapes();
        page.Delete();
        c.convert(opened);
        const std::string published = (folder / "published.pdf").string();
        opened.PublishToPdf(published);
        const test::PlatesApart apart = test::platesApart(readFile(source), readFile(published), 150);
        EXPECT_LE(apart.outside, 0.002);
        opened.Close();
    }

    // A shape of our own as well: an RGB white that overprints hides the black below it, also once CMYK.
    document.Activate();
    HostShape under = layer.CreateRectangle(0, 0, 40, 40);
    under.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));
    HostShape white = box(10, app.CreateRGBColor(255, 255, 255));
    white.SetOverprintFill(true);
    white.Fill().UniformColor().ConvertToCMYK();
    ASSERT_TRUE(white.Fill().UniformColor().IsCMYK());
    const std::string own = (folder / "own.pdf").string();
    document.PublishToPdf(own);
    const test::Plates plates = test::separateWithGhostscript(readFile(own), 72);
    EXPECT_EQ(plates.at("Black", {15, 15}), 0);
    EXPECT_GT(plates.at("Black", {5, 15}), 90);
}

}  // namespace
}  // namespace ovelin
