/*
 * Runs the mark drawing and the plate positioning on real documents and reads back the shapes they
 * leave. Both work from the document's selection, so the artwork is selected before each call that
 * should succeed. Refusals are checked as well: the calls return a negative result and leave the
 * page as it was.
 */
#include "addin/marks/marks.h"

#include <gtest/gtest.h>

#include "addin/marks/ctp.h"

#include "host/host.h"
#include "support/recording_prompter.h"

namespace ovelin {
namespace {

TEST(Marks, DrawsCornerLinesAndCrossesAroundTheSelection) {
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    HostShape artwork = document.ActiveLayer().CreateRectangle2(10, 10, 100, 50);
    artwork.Select();
    MarkOptions options;
    options.fitPage = false;
    // This note together with the patches all switched off leaves the label line with nothing to
    // hold, so the 16 marks are corner lines alone.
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
    // No file name is set, so the text begins with the two spaces that would have followed it.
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

// The job is centred along the gripper edge and stands 45 from it: (660 - 100) / 2 = 280 on the
// bottom, and (660 - 60) / 2 = 300 on the left, where the page is turned. The block keeps 5 from
// the job, 280 + 100 + 5 = 385, and sits 45 further in, at 90. With no side the job keeps its
// offset from the page centre: 60 - 105 = -45, so its centre moves to 275 - 45 = 230 and its x to
// 180.
TEST(Marks, TheJobGoesOnThePlateAtItsGripperWithTheSideLayBlockBeside) {
    const struct {
        int side;
        bool fromTrim;
        double pageWidth, pageHeight;
        Box job, block;
    } cases[] = {
        {3, false, 660, 550, {280, 45, 100, 60}, {385, 90, 10, 20}},   // bottom: block right of the job
        {3, true, 660, 550, {280, 39, 100, 60}, {385, 84, 10, 20}},    // margin counted from the trim
        {0, false, 550, 660, {45, 300, 100, 60}, {90, 285, 20, 10}},   // left: block below, turned
        {-1, false, 550, 660, {180, 191.5, 100, 60}, {0, 0, 10, 20}},  // no side: it keeps the page centre
    };
    test::RecordingPrompter prompts;
    HostApplication application;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + (c.fromTrim ? " from trim" : ""));
        HostDocument document = application.CreateDocument(210, 297);
        HostShape job = document.ActiveLayer().CreateRectangle2(10, 10, 100, 60);
        job.Select();
        CtpOptions options;
        options.plate = "660*550 45";
        options.gripperMargin = 45;
        options.marginFromTrim = c.fromTrim;
        options.gripperSide = c.side;
        ASSERT_TRUE(positionOnCtpPlate(document, options));
        EXPECT_EQ(document.ActivePage().Width(), c.pageWidth);
        EXPECT_EQ(document.ActivePage().Height(), c.pageHeight);
        EXPECT_EQ(job.GetBoundingBox(), c.job);
        ASSERT_EQ(document.ActivePage().Shapes().Count(), 2);
        const HostShape block = document.ActivePage().Shapes().Item(1);  // front first
        EXPECT_EQ(block.GetBoundingBox(), c.block);
        EXPECT_EQ(block.Fill().UniformColor().ToString(), "CMYK,USER,0,100,0,0,0");
        EXPECT_EQ(document.UndoName(), "CTP");
        // A single undo has to take back both the block and the move of the job.
        document.Undo();
        EXPECT_EQ(document.ActivePage().Shapes().Count(), 1);
        EXPECT_EQ(job.GetBoundingBox(), (Box{10, 10, 100, 60}));
        document.Close();
    }
    EXPECT_TRUE(prompts.said.empty());
}

// The selection is checked with a valid plate and the plate with a valid selection, so each call
// can fail for one reason only. Neither may resize the page or add an undo step.
TEST(Marks, APlateIsNeededAndASelection) {
    test::RecordingPrompter prompts;
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    HostShape job = document.ActiveLayer().CreateRectangle2(10, 10, 100, 60);
    const std::string lastStep = document.UndoName();
    CtpOptions options;
    options.plate = "660*550 45";
    EXPECT_FALSE(positionOnCtpPlate(document, options));
    job.Select();
    options.plate = "选择CTP板材";
    EXPECT_FALSE(positionOnCtpPlate(document, options));
    EXPECT_EQ(prompts.said, (std::vector<std::string>{"请选择对象！", "请选择板材！"}));
    EXPECT_EQ(document.ActivePage().Width(), 210);
    EXPECT_EQ(document.UndoName(), lastStep);
    document.Close();
}

}  // namespace
}  // namespace ovelin
