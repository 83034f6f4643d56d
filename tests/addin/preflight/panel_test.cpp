/*
 * Drives the preflight palette by its controls, as a user would, and checks both what it shows and
 * what happens to the shapes. A run over the chosen pages fills the summary list and the tree;
 * choosing a row in either fills the detail list, and choosing a detail row goes to its page or
 * selects its shape, ready for the repair button. Each step works on what the one before left
 * chosen, so the order of the clicks matters. The detail rows stand for findings of the latest
 * run, which the next run replaces.
 */
#include "addin/preflight/preflight_panel.h"

#include <gtest/gtest.h>

#include <functional>

#include "addin/palette/about_dialog.h"
#include "platform/controls/button.h"
#include "platform/settings.h"
#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

/// Two pages; the test opens the palette.
class PreflightPages : public test::PaletteTest {
protected:
    PreflightPages() : PaletteTest({.pages = 2, .palette = false}) {}
    // Copies the texts, so a result can still be compared after the list has been refilled. The
    // cast is unchecked: `list` must name a RowList.
    QStringList rows(const char* list) {
        QStringList texts;
        auto* box = static_cast<RowList*>(control(list));
        for (int i = 0; i < box->count(); ++i) texts << box->rowText(i);
        return texts;
    }
    /// The first summary row that holds `part`.
    QString summaryRow(const char* part) {
        // Searching by part spares the tests the row's number and count. The first match wins, so
        // `part` has to be distinctive; without a match the test is marked failed but goes on with
        // an empty string.
        for (const QString& row : rows("Fd_List(0)"))
            if (row.contains(QString::fromUtf8(part))) return row;
        ADD_FAILURE() << "no summary row with " << part;
        return {};
    }
    // Call it once the shapes are drawn, as the run starts at once. A failed ASSERT here leaves
    // only this helper, not the test that called it.
    void runOnAllPages() {
        ASSERT_NE(CD_Form::load(), nullptr);
        setAsUser(control("cbScope(2)"), "全部页");
        clickAsUser(control("tb_Pfd(0)"));
    }
};

// One shape is radial by its fill, the other only by its transparency over a uniform fill; both
// have to reach the same node. The text on page 2 is there to give the summary a font row.
TEST_F(PreflightPages, TheTreeCountsEveryRadialShapeAndKeepsTheFontsWhole) {
    HostLayer first = document.Pages().Item(1).ActiveLayer();
    HostShape filled = first.CreateRectangle(0, 0, 20, 20);
    filled.Fill().ApplyFountainFill(application.CreateCMYKColor(0, 0, 0, 0),
                                    application.CreateCMYKColor(100, 0, 0, 0), FountainType::Radial);
    HostShape faded = first.CreateRectangle(30, 0, 50, 20);
    faded.Fill().ApplyUniformFill(application.CreateCMYKColor(0, 100, 0, 0));
    faded.Transparency().ApplyFountainTransparency(0, 80, FountainType::Radial);
    document.Pages().Item(2).ActiveLayer().CreateArtisticText(10, 10, "字", 12);
    runOnAllPages();
    // The check leaves the last page it looked at active.
    EXPECT_EQ(document.ActivePage().Index(), 2);

    // Under the radial row: the radial fountain fill and the radial transparency alike.
    setAsUser(control("TreeView1"), "图形(2)");
    // Four rows are the blank one, the page header and the two findings, whose order is left open
    // below.
    const QStringList details = rows("Fd_List(1)");
    ASSERT_EQ(details.size(), 4);
    EXPECT_TRUE(details[2].startsWith("填充渐变●射线(") || details[3].startsWith("填充渐变●射线("))
        << details.join("|").toStdString();

    auto* all = static_cast<CheckBox*>(control("Rp_Ch(18)"));
    // Cleared first, so that the 1 read below can only come from choosing the font row. The box is
    // hidden there as well, and comes back with the next node.
    all->setValue(0);
    setAsUser(control("TreeView1"), summaryRow("文档字体"));
    EXPECT_EQ(all->value(), 1);
    EXPECT_TRUE(all->isHidden());
    setAsUser(control("TreeView1"), "图形(2)");
    EXPECT_FALSE(all->isHidden());
}

TEST_F(PreflightPages, TheBitmapOptionsShowOnlyForTheRepairThatPaintsABitmap) {
    HostLayer layer = document.ActiveLayer();
    layer.CreateRectangle(0, 0, 20, 20).Fill().ApplyUniformFill(application.CreateRGBColor(255, 0, 0));
    layer.CreateRectangle(30, 0, 50, 20)
        .Fill()
        .ApplyFountainFill(application.CreateCMYKColor(0, 0, 0, 0), application.CreateCMYKColor(100, 0, 0, 0),
                           FountainType::Linear);
    runOnAllPages();
    auto* button = static_cast<MultiButton*>(control("tb_Pfd(1)"));
    // isHidden() reads the frame's own flag, whereas isVisible() would also be false whenever a
    // parent is not shown.
    QWidget* options = control("Frame3(32)");
    // RGB vectors are converted as colours: no mode, resolution, smoothing or transparency to choose.
    setAsUser(control("TreeView1"), summaryRow("RGB矢量图"));
    EXPECT_EQ(button->text(), "转为CMYK");
    EXPECT_TRUE(options->isHidden());
    setAsUser(control("TreeView1"), summaryRow("填充渐变"));
    EXPECT_EQ(button->text(), "转 图");
    EXPECT_FALSE(options->isHidden());
    // Going back proves that the frame is hidden again after it was shown, and was not merely
    // hidden from the start.
    setAsUser(control("TreeView1"), summaryRow("RGB矢量图"));
    EXPECT_TRUE(options->isHidden());
}

// The spot colour's name holds the same √ that ends a repaired row. A finding judged by its text
// would look repaired already, and its repair button would be disabled.
TEST_F(PreflightPages, ARepairGoesByTheFindingNotByItsText) {
    HostShape spot = document.ActiveLayer().CreateRectangle(0, 0, 20, 20);
    spot.Fill().ApplyUniformFill(application.CreateSpotColor("金√", {0, 20, 60, 20}));
    HostShape thin = document.ActiveLayer().CreateRectangle(30, 0, 50, 20);
    thin.Outline().SetWidth(0.001);
    runOnAllPages();
    setAsUser(control("TreeView1"), summaryRow("文档专色"));
    QStringList details = rows("Fd_List(1)");
    ASSERT_EQ(details.size(), 3);
    ASSERT_TRUE(details[2].contains("金√"));
    setAsUser(control("Fd_List(1)"), details[2]);
    EXPECT_TRUE(control("tb_Pfd(1)")->isEnabled());  // the name's mark is no repair's
    clickAsUser(control("tb_Pfd(1)"));
    EXPECT_EQ(prompts.said.back(), "完成自动修改！");
    EXPECT_FALSE(spot.Fill().UniformColor().IsSpot());
    EXPECT_TRUE(rows("Fd_List(1)")[2].endsWith("√"));

    // A repair that cannot run is counted, and its row stays unmarked.
    setAsUser(control("TreeView1"), summaryRow("细线边框"));
    details = rows("Fd_List(1)");
    setAsUser(control("Fd_List(1)"), details[2]);
    // A width of 0 is what the hairline repair cannot run with, so the closing message counts one
    // item not repaired.
    setAsUser(control("Fd_T(12)"), "0");
    clickAsUser(control("tb_Pfd(1)"));
    EXPECT_EQ(prompts.said.back(), "完成自动修改！\r有1项未能修改。");
    EXPECT_FALSE(rows("Fd_List(1)")[2].endsWith("√"));
    EXPECT_FALSE(static_cast<TreeView*>(control("TreeView1"))->currentItem()->text(0).endsWith("√"));
}

TEST_F(PreflightPages, ChecksListsLocatesAndRepairs) {
    HostShape hairline = document.ActiveLayer().CreateRectangle(0, 0, 10, 10);
    hairline.Outline().SetWidth(0.001);
    ASSERT_NE(CD_Form::load(), nullptr);
    setAsUser(control("cbScope(2)"), "全部页");
    clickAsUser(control("tb_Pfd(0)"));
    // The run also stores the ticks, here still the defaults.
    EXPECT_EQ(readSetting("Check_Op"), " 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1 0 0 1 1 1 1");
    const QStringList summary = rows("Fd_List(0)");
    ASSERT_GE(summary.size(), 3);
    // One finding among one object checked; the second page is empty.
    EXPECT_EQ(summary[0], "显示全部查找结果(1/1)");
    EXPECT_EQ(summary.back(), " 1. 细线边框(1)");

    setAsUser(control("Fd_List(0)"), " 1. 细线边框(1)");
    const QStringList details = rows("Fd_List(1)");
    ASSERT_EQ(details.size(), 3);
    EXPECT_EQ(details[1], "==============第 1 页==============");
    // The summary row stands for the whole category; the tree's node for what is ticked in it.
    EXPECT_EQ(static_cast<MultiButton*>(control("tb_Pfd(1)"))->text(), "全部更改");
    setAsUser(control("TreeView1"), " 1. 细线边框(1)");
    EXPECT_EQ(static_cast<MultiButton*>(control("tb_Pfd(1)"))->text(), "更 改");
    EXPECT_EQ(rows("Fd_List(1)"), details);
    // Page 2 is made active first, or the header's jump to page 1 would show nothing.
    document.Pages().Item(2).Activate();
    setAsUser(control("Fd_List(1)"), details[1]);  // a page header goes to its page
    EXPECT_EQ(document.ActivePage().Index(), 1);
    setAsUser(control("Fd_List(1)"), details[2]);
    EXPECT_EQ(document.SelectionRange().Count(), 1);
    EXPECT_EQ(document.SelectionRange().Item(1), hairline);

    setAsUser(control("Fd_T(12)"), "0.3");
    clickAsUser(control("tb_Pfd(1)"));
    EXPECT_EQ(prompts.said.back(), "完成自动修改！");
    EXPECT_EQ(Sd_Dag::instance(), nullptr);  // the run's splash is gone with it
    EXPECT_NEAR(hairline.Outline().Width(), 0.3, 1e-9);
    EXPECT_TRUE(rows("Fd_List(1)")[2].endsWith("√"));

    // The box pairs keep each other in step.
    clickAsUser(control("Rp_Ch(16)"));
    clickAsUser(control("Rp_Ch(17)"));
    EXPECT_FALSE(static_cast<CheckBox*>(control("Rp_Ch(16)"))->value());
    clickAsUser(control("Rp_Ch(19)"));
    EXPECT_FALSE(static_cast<CheckBox*>(control("Rp_Ch(20)"))->value());

    // A custom range outside the document is refused.
    setAsUser(control("cbScope(2)"), "自定页");
    // The range starts on a real page, but ends at 9 in a document of two, which is enough to
    // refuse it.
    setAsUser(control("Fd_T(13)"), "2");
    setAsUser(control("Fd_T(14)"), "9");
    clickAsUser(control("tb_Pfd(0)"));
    EXPECT_EQ(prompts.said.back(), "请转入正确查找页码！");
}

TEST_F(PreflightPages, TheListsLetGoOfTheFindingsARunReplaces) {
    HostShape hairline = document.ActiveLayer().CreateRectangle(0, 0, 10, 10);
    hairline.Outline().SetWidth(0.001);
    runOnAllPages();
    setAsUser(control("Fd_List(0)"), summaryRow("显示全部查找结果"));
    const QStringList shown = rows("Fd_List(1)");
    ASSERT_EQ(shown.size(), 3);
    // The third list runs row for row beside the details: index 2 is the hairline in both, here as
    // its locator, with page 1, shape type 1 and the id.
    EXPECT_EQ(rows("Fd_List(2)")[2], " 1@ 1, " + QString::number(hairline.Id()));

    // A refused run keeps what is shown; one that goes ahead has emptied the lists by the time it closes,
    // as their rows are the findings it replaced.
    struct Watching : test::RecordingPrompter {
        // Has to be set before the first message arrives, since calling an empty std::function
        // throws.
        std::function<void()> seen;
        MessageAnswer show(const Message& message) override {
            seen();
            return RecordingPrompter::show(message);
        }
    } watching;
    std::vector<int> counts;
    // Counts the detail rows while a message is on show, a moment that cannot be seen once the
    // click has returned.
    watching.seen = [&] { counts.push_back(static_cast<RowList*>(control("Fd_List(1)"))->count()); };
    setAsUser(control("cbScope(2)"), "自定页");
    // Page 3 does not exist here, so this first run is refused and the three rows stay.
    setAsUser(control("Fd_T(13)"), "3");
    clickAsUser(control("tb_Pfd(2)"));
    EXPECT_EQ(rows("Fd_List(1)"), shown);
    setAsUser(control("cbScope(2)"), "全部页");
    clickAsUser(control("tb_Pfd(2)"));
    // The last entry is compared with itself: this fixes the refusal and that exactly two messages
    // came, but not the wording of the second.
    EXPECT_EQ(watching.said, (std::vector<std::string>{"请转入正确查找页码！", watching.said.back()}));
    EXPECT_EQ(counts, (std::vector<int>{3, 0}));
    EXPECT_EQ(rows("Fd_List(1)"), shown);  // the new findings, listed as the run lists them
    // The row listed anew has to lead to the shape by its new finding, not just carry the same
    // text.
    setAsUser(control("Fd_List(1)"), shown[2]);
    EXPECT_EQ(document.SelectionRange().Item(1), hairline);
}

}  // namespace
}  // namespace ovelin
