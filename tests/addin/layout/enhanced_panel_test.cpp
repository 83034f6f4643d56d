// The page 增强功能 through its real buttons: guides and bevels each one undo step that survives saving,
// reopening and publishing; refusals; and the two buttons without a command.

#include <gtest/gtest.h>

#include <filesystem>

#include "addin/layout/enhanced_panel.h"
#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

// Each test fills controls and presses buttons by name, then reads the result from the document
// and the messages from the prompter.
class EnhancedPage : public test::PaletteTest {
protected:
    // Guides are counted on the master page, so shapes on the active page don't enter the number.
    static int guidesOf(const HostDocument& of) { return of.MasterPage().GuidesLayer().Shapes().Count(); }
    /// Saves, reopens and returns the copy; the caller closes it.
    HostDocument reopened(const std::string& name) {
        const std::string path = (settings.path() / name).string();
        document.SaveAs(path);
        return application.OpenDocument(path);
    }
};

// The four guides are made in the order left, top, right, bottom, and one undo has to remove them
// all.
TEST_F(EnhancedPage, GuideButtonsMakeOneStepThatIsSaved) {
    HostShape box = document.ActiveLayer().CreateRectangle2(10, 10, 40, 40);
    box.Select();
    setAsUser(control("a_Off(3)"), "2 mm");  // The leading number counts.
    click("Off_Bt(5)");
    EXPECT_EQ(guidesOf(document), 4);
    EXPECT_EQ(document.UndoName(), "辅助线");
    EXPECT_EQ(document.SelectionRange().Count(), 0);
    // Shapes are numbered from the front, so the guide made first, the left one, is the last item.
    // It stands at 10 - 2 = 8.
    const Box left = document.MasterPage().GuidesLayer().Shapes().Item(4).GetBoundingBox();
    EXPECT_NEAR(left.x, 8, 1e-9);
    HostDocument copy = reopened("guides.ovl");
    EXPECT_EQ(guidesOf(copy), 4);
    copy.Close();
    document.Undo();
    EXPECT_EQ(guidesOf(document), 0);

    // A curve command on a rectangle refuses, and the page still ends as always: nothing selected.
    box.Select();
    click("Off_Bt(9)");
    EXPECT_EQ(prompts.said, (std::vector<std::string>{"只能选曲线"}));
    EXPECT_EQ(guidesOf(document), 0);
    EXPECT_EQ(document.SelectionRange().Count(), 0);
}

TEST_F(EnhancedPage, TheBevelButtonEmbossesTheLinesAsChosenAndKeepsARefusedSelection) {
    HostLayer layer = document.ActiveLayer();
    std::vector<HostShape> lines;
    for (const double y : {20, 30}) lines.push_back(layer.CreateLineSegment(0, y, 100, y));
    document.SelectShapes(lines);
    HostShape group = document.SelectionShape().Group();
    // The ellipse spans x 30 to 70 and y 10 to 40, so both lines run through it. Being drawn after
    // the group, it lies in front, as the bevel requires of the cutter.
    HostShape cutter = layer.CreateEllipse2(50, 25, 20, 15);

    cutter.Select();
    click("Off_Bt(0)");
    EXPECT_EQ(prompts.said.back(), "只选择2个对象，其中底线纹为2个以上线条群组，并保证在底层！");
    EXPECT_EQ(document.SelectionRange().Count(), 1);

    setAsUser(control("Off_T(1)"), "1");  // 外斜面
    setAsUser(control("a_Off(1)"), "2");  // the shift
    // This adds the group to the cutter, which is still selected because the refusal kept the
    // selection. Had it been cleared, the command would see one object and refuse again.
    document.SelectShapes({group});
    click("Off_Bt(0)");
    EXPECT_EQ(document.UndoName(), "外斜面");
    EXPECT_FALSE(cutter.Exists());
    EXPECT_EQ(document.SelectionRange().Count(), 0);
    // The line at y 30 was drawn later and is therefore item 1.
    const HostShape line = group.Shapes().Item(2);  // y 20
    const int nodes = line.Curve().Nodes().Count();
    EXPECT_GT(nodes, 2);
    // The shift of 2 lifts the part under the cutter from y 20 to 22.
    EXPECT_NEAR(line.GetBoundingBox().top(), 22, 1e-9);

    HostDocument copy = reopened("bevel.ovl");
    // The cutter is used up, so the group is the page's first shape in the copy as well.
    const HostShape kept = copy.ActivePage().Shapes().Item(1).Shapes().Item(2);
    EXPECT_EQ(kept.Curve().Nodes().Count(), nodes);
    EXPECT_NEAR(kept.GetBoundingBox().top(), 22, 1e-9);
    const std::string pdf = (settings.path() / "bevel.pdf").string();
    copy.PublishToPdf(pdf);
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    copy.Close();

    document.Undo();
    // A single undo brings back the cutter and the line's two original nodes together.
    EXPECT_TRUE(cutter.Exists());
    EXPECT_EQ(line.Curve().Nodes().Count(), 2);
}

TEST_F(EnhancedPage, AWaveButtonKeepsARefusedSelectionAndClearsItAfterItsStep) {
    HostShape box = document.ActiveLayer().CreateRectangle2(10, 10, 40, 40);
    box.Select();
    click("Off_Bt(35)");
    EXPECT_EQ(prompts.said, (std::vector<std::string>{"只能选择曲线对象！"}));
    // A refusal leaves the rectangle selected, so the user can correct the choice; only a finished
    // step clears the selection.
    EXPECT_EQ(document.SelectionRange().Count(), 1);
    HostShape line = document.ActiveLayer().CreateLineSegment(0, 100, 50, 100);
    line.Select();
    click("Off_Bt(35)");
    EXPECT_EQ(document.UndoName(), "爆炸线");
    // The line was drawn with one segment and now has 50, hence 51 nodes.
    EXPECT_EQ(line.Curve().Nodes().Count(), 51);
    EXPECT_EQ(document.SelectionRange().Count(), 0);
}

// Answers each request for a click with the point the test has set, whatever the prompt says; an
// empty point stands for a cancelled click.
class Clicks : public test::RecordingPrompter {
public:
    std::optional<Pick> pick(const std::string&, bool) override { return point; }
    std::optional<Pick> point;
};

TEST_F(EnhancedPage, APathToolRunsOnlyOnAClickedPathWithASelection) {
    // Creating the prompter is enough to put it in use: it is handed to nobody, yet the clicks and
    // messages below go through it.
    Clicks clicks;
    HostShape path = document.ActiveLayer().CreateLineSegment(0, 100, 100, 100);
    HostShape box = document.ActiveLayer().CreateRectangle2(10, 10, 5, 5);
    struct Case {
        bool selected;
        std::optional<Pick> click;
        bool designated;
        std::vector<std::string> said;
        bool ran;
        int selectedAfter;
    };
    // The first case clicks right on the path and is still refused, since nothing is selected. A
    // cancelled click or one that misses the path ends silently and keeps the selection. The last
    // two differ only in the designated flag, which decides whether the selection outlives the
    // tool.
    const Case cases[] = {
        {false, Pick{50, 100}, false, {"请选择对象！"}, false, 0},
        {true, std::nullopt, false, {}, false, 1},   // cancelled
        {true, Pick{50, 150}, false, {}, false, 1},  // empty space
        {true, Pick{50, 100}, false, {}, true, 0},   // the closing steps clear the selection
        {true, Pick{50, 100}, true, {}, true, 1},    // the designated path ends with its tool
    };
    for (const Case& c : cases) {
        document.ClearSelection();
        if (c.selected) box.Select();
        // One prompter serves all the cases, so messages of the case before must go first.
        clicks.said.clear();
        clicks.point = c.click;
        bool ran = false;
        runPathButton(c.designated, [&](HostDocument, HostShape picked, HostShapeRange objects) {
            ran = true;
            EXPECT_EQ(picked, path);
            // Only the selected rectangle is passed as an object; the clicked path comes
            // separately and isn't counted.
            EXPECT_EQ(objects.Count(), 1);
            return EnhancedOutcome{};
        });
        EXPECT_EQ(clicks.said, c.said);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(document.SelectionRange().Count(), c.selectedAfter);
    }
}

TEST_F(EnhancedPage, TheButtonsWithoutACommandOnlyClearTheSelection) {
    HostShape box = document.ActiveLayer().CreateRectangle2(10, 10, 40, 40);
    // Taken after the rectangle is drawn, so the comparison at the end shows a step added by
    // either button under another name.
    const std::string step = document.UndoName();
    for (const char* name : {"Off_Bt(31)", "Off_Bt(32)"}) {
        // Selected anew for each button, because the first one has already cleared the selection.
        box.Select();
        click(name);
        EXPECT_EQ(document.SelectionRange().Count(), 0) << name;
    }
    EXPECT_TRUE(prompts.said.empty());
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 1);
    EXPECT_EQ(document.UndoName(), step);
}

}  // namespace
}  // namespace ovelin
