#include "addin/marks/marks.h"

#include <gtest/gtest.h>

#include "host/host.h"

namespace ovelin {
namespace {

TEST(Marks, DrawsCornerLinesAndCrossesAroundTheSelection) {
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    HostShape artwork = document.ActiveLayer().CreateRectangle2(10, 10, 100, 50);
    artwork.Select();
    MarkOptions options;
    options.fitPage = false;
    options.label.note = "无";
    options.processPatches = {false, false, false, false};
    const MarksResult plain = drawCropMarks(document, options);
    ASSERT_TRUE(plain.drawn);
    EXPECT_EQ(plain.box, (Box{10, 10, 100, 50}));
    EXPECT_EQ(plain.marks.Count(), 16);
    EXPECT_TRUE(plain.label.IsNull());
    for (const HostShape& line : plain.marks.Items()) {
        EXPECT_DOUBLE_EQ(line.Outline().Width(), 0.1);
        EXPECT_EQ(line.Outline().Color().Type(), ColorType::Registration);
    }

    artwork.Select();
    options.crosses = true;
    options.centredCrosses = true;
    options.label.note = "自反版";
    options.processPatches = {true, true, true, true};
    const MarksResult crossed = drawCropMarks(document, options);
    EXPECT_EQ(crossed.marks.Count(), 16 + 1 + 4);  // lines, the label line and the crosses
    // The colour bar stands before the label, on its line.
    ASSERT_FALSE(crossed.labelLine.IsNull());
    EXPECT_EQ(crossed.labelLine.Shapes().Count(), 2);
    ASSERT_FALSE(crossed.label.IsNull());
    EXPECT_EQ(crossed.label.Text().Range().Text(), "  自反版");
    document.Close();
}

TEST(Marks, SaysSoWhenThereIsNothingToMark) {
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    EXPECT_FALSE(drawCropMarks(document, {}).drawn);
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 0);
    document.Close();
}

}  // namespace
}  // namespace ovelin
