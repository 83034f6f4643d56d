/*
 * The colour list panel is driven through its controls as a user would: collect, filter by kind,
 * convert, and trap with a typed width. Shapes are drawn before the form is loaded, and Bt_Fc(0)
 * fills the list before an action is run on its rows. Results are read from the rows, the shapes,
 * the undo name and the prompts.
 */
#include "addin/colour/colour_list_panel.h"

#include <gtest/gtest.h>

#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

class ColourListPanel : public test::PaletteTest {
protected:
    ColourListPanel() : PaletteTest({.width = 100, .height = 100, .palette = false}) {}
};

TEST_F(ColourListPanel, CollectsFiltersAndConvertsTheTickedRows) {
    const auto rect = [&](const HostColor& fill, double x) {
        HostShape shape = document.ActiveLayer().CreateRectangle2(x, 10, 10, 10);
        shape.Fill().ApplyUniformFill(fill);
        return shape;
    };
    HostShape gold = rect(application.CreateSpotColor("金", {0, 20, 60, 10}), 10);
    HostShape red = rect(application.CreateCMYKColor(0, 100, 100, 0), 30);
    HostShape blue = rect(application.CreateRGBColor(0, 0, 255), 50);
    ASSERT_NE(CD_Form::load(), nullptr);
    clickAsUser(findControl("Bt_Fc(0)"));
    auto* list = static_cast<ListView*>(findControl("clList"));
    // Outlines are black hairlines of their own: listed too.
    EXPECT_GE(list->rowCount(), 3);
    setAsUser(findControl("cbScope(1)"), "RGB色");
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->cell(0, 0), "R:0 G:0 B:255");
    // The filter has left one row, so only the blue square is converted.
    clickAsUser(findControl("Bt_Fc(1)"));
    EXPECT_TRUE(blue.Fill().UniformColor().IsCMYK());
    EXPECT_TRUE(gold.Fill().UniformColor().IsSpot()) << "not ticked, since not shown";
    EXPECT_EQ(document.UndoName(), "专色转四色");
    // The collection after the conversion lists every colour, though the box still names one kind.
    EXPECT_EQ(static_cast<QComboBox*>(findControl("cbScope(1)"))->currentText(), "RGB色");
    // Blue is now CMYK, so a filter still in force would leave no RGB row; three or more rows
    // prove it was dropped.
    EXPECT_GE(list->rowCount(), 3);
    clickAsUser(findControl("Bt_Fc(0)"));
    EXPECT_GE(list->rowCount(), 3);
    EXPECT_TRUE(findControl("cbScope(1)")->isEnabled());
    (void)red;
}

TEST_F(ColourListPanel, ATrapWidthThatCannotBeUsedIsRefusedForWhatItIs) {
    HostShape red = document.ActiveLayer().CreateRectangle2(10, 10, 10, 10);
    red.Fill().ApplyUniformFill(application.CreateCMYKColor(0, 100, 100, 0));
    ASSERT_NE(CD_Form::load(), nullptr);
    clickAsUser(findControl("Bt_Fc(0)"));
    setAsUser(findControl("C_Ovp(0)"), "1");
    setAsUser(findControl("C_Ovp(6)"), "1");
    const struct {
        const char* width;
        const char* said;
    } cases[] = {{"abc", "轮廓宽度不是数字"}, {"3mm", "轮廓宽度不是数字"}, {"-1", "轮廓宽度不能小于0"}};
    for (const auto& c : cases) {
        // Emptied for each case, because the comparison expects exactly one message.
        prompts.said.clear();
        // "3mm" shows that a leading number is not enough, while "-1" is a number and gets a
        // message of its own.
        setAsUser(findControl("Text_Csp(1)"), c.width);
        clickAsUser(findControl("Command_sp(1)"));
        EXPECT_EQ(prompts.said, std::vector<std::string>{c.said}) << c.width;
        // An empty name means the refusal came before any token was written to the shape.
        EXPECT_EQ(red.Name(), "") << c.width;
    }
}

}  // namespace
}  // namespace ovelin
