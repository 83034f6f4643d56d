/*
 * Colour list entries are turned into captions and into a row of patches on the page, and the
 * tests check the line breaks, the position, the undo step and the page size.
 */
#include "addin/colour/patches.h"

#include <gtest/gtest.h>

#include "host/host.h"

namespace ovelin {
namespace {

// Process components go on lines of their own, and a numbered PANTONE name breaks before its
// number, with "185 U" becoming "185C". Grey, marked and bare names stay as they are.
TEST(Patches, Captions) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:0 M:100 Y:100 K:0", "C:0\rM:100\rY:100\rK:0"},
        {"R:255 G:0 B:0", "R:255\rG:0\rB:0"},
        {"PANTONE 185 U", "PANTONE \r185C"},
        {"Gray:128", "Gray:128"},
        {"◎金", "◎金"},
        {"PANTONE", "PANTONE"},
    };
    for (const auto& [text, caption] : cases) EXPECT_EQ(patchCaption(text), caption) << text;
}

TEST(Patches, ARowAboveTheSelectionInOneGroup) {
    HostApplication app;
    HostDocument document = app.CreateDocument(210, 297);
    HostShape art = document.ActiveLayer().CreateRectangle2(50, 50, 100, 60);
    art.Select();
    const std::vector<ListColour> colours{{"C:0 M:100 Y:100 K:0", "CMYK,USER,0,100,100,0,0"},
                                          {"   ", "CMYK,USER,0,0,0,0,0"},
                                          {"R:255 G:0 B:0", app.CreateRGBColor(255, 0, 0).ToString()}};
    const PatchResult result = makeColourPatches(document, colours, false);
    ASSERT_FALSE(result.group.IsNull());
    // The entry with a blank text makes no patch, so three entries give two patches, with two
    // shapes each in the group.
    EXPECT_EQ(result.patches, 2);
    EXPECT_EQ(result.group.Shapes().Count(), 4);
    const Box box = result.group.GetBoundingBox();
    EXPECT_NEAR(box.y, 50 + 60 + 3, 0.01) << "3 mm above the selection";
    // The selection runs from 50 to 150, so its middle is at 100.
    EXPECT_NEAR(box.x + box.width / 2, 100, 0.01) << "centred over it";
    EXPECT_EQ(document.UndoName(), "生成色块");
    document.Undo();
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 1);

    art.Select();
    makeColourPatches(document, colours, true);
    // With true the page itself gets a new size, down from 210 x 297.
    EXPECT_DOUBLE_EQ(document.ActivePage().Width(), 125);
    EXPECT_DOUBLE_EQ(document.ActivePage().Height(), 90);
    document.Close();
}

}  // namespace
}  // namespace ovelin
