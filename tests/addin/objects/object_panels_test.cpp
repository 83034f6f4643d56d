/*
 * Works the palette as a user would, setting boxes and clicking buttons by control name, and
 * checks both which controls are enabled and what happens to the document. The lookup of controls,
 * the document and the recorded prompts come with PaletteTest. Control states and the last search
 * carry over from one click to the next within a test, so the steps depend on their order.
 */
#include <gtest/gtest.h>

#include "platform/controls/controls.h"
#include "support/ui/palette_fixture.h"

// Select same and the text tools from their controls on the palette.

namespace ovelin {
namespace {

class ObjectPanels : public test::PaletteTest {
protected:
    ObjectPanels() : PaletteTest({.width = 200, .height = 200}) {}
    // The y position and the height are fixed at 10, so two of these rectangles have the same size
    // exactly when their w is equal.
    HostShape rect(const char* name, double x, double w) {
        HostShape shape = document.ActiveLayer().CreateRectangle2(x, 10, w, 10);
        shape.SetName(name);
        return shape;
    }
};

TEST_F(ObjectPanels, SelectSameBoxesKeepEachOtherInStep) {
    EXPECT_FALSE(control("Check_Sm(7)")->isEnabled());  // 位置, until a box is clicked
    EXPECT_FALSE(control("Text1(0)")->isEnabled());
    struct Case {
        const char* box;
        const char* value;
        std::vector<const char*> enabled;
        std::vector<const char*> disabled;
    };
    // The rows run in order on one palette and build on each other. Row 2 clears the box that row
    // 1 ticked, row 4 starts with box 8 still ticked from row 3, and row 5 shows Ch_Same(0) and
    // Ch_Same(5) enabled again once another box is set.
    const Case cases[] = {
        {"Check_Sm(9)",
         "1",
         {"Text1(0)", "Text1(1)", "cmSame", "sEyedropper", "Check_Sm(7)"},
         {"Check_Sm(0)", "Check_Sm(1)", "Check_Sm(4)", "Check_Sm(5)", "Check_Sm(6)"}},
        {"Check_Sm(9)", "0", {"Check_Sm(0)", "Check_Sm(6)"}, {"Text1(0)", "cmSame"}},
        {"Check_Sm(8)",
         "1",
         {"Ch_Same(2)", "Ch_Same(3)"},
         {"Ch_Same(0)", "Ch_Same(1)", "Ch_Same(4)", "Ch_Same(5)"}},
        // 按选取 takes 全部页 off, after the buttons went by it.
        {"Check_Sm(10)", "1", {"Ch_Same(2)"}, {"Ch_Same(0)"}},
        {"Check_Sm(2)", "1", {"Ch_Same(0)", "Ch_Same(5)"}, {}},
    };
    for (const Case& c : cases) {
        setAsUser(control(c.box), c.value);
        for (const char* name : c.enabled) EXPECT_TRUE(control(name)->isEnabled()) << c.box << " " << name;
        for (const char* name : c.disabled) EXPECT_FALSE(control(name)->isEnabled()) << c.box << " " << name;
    }
    EXPECT_EQ(static_cast<CheckBox*>(control("Check_Sm(8)"))->value(), 0);
}

TEST_F(ObjectPanels, SelectSameFromItsButtons) {
    // a and b are 20 x 10 and c is 30 x 10, so the search from a below finds two of the three.
    HostShape a = rect("a", 10, 20);
    rect("b", 40, 20);
    rect("c", 70, 30);
    // The refusals come one after the other: with no box ticked the user is asked for a criterion,
    // and with one ticked but no shape selected, for a reference.
    clickAsUser(control("Ch_Same(2)"));
    EXPECT_EQ(prompts.said, std::vector<std::string>{"请选择查找相同内容！"});
    setAsUser(control("Check_Sm(4)"), "1");
    clickAsUser(control("Ch_Same(0)"));
    EXPECT_EQ(prompts.said.back(), "请选择参考对象物件");
    a.Select();
    clickAsUser(control("Ch_Same(0)"));
    EXPECT_EQ(document.SelectionRange().Count(), 2);
    document.ClearSelection();
    clickAsUser(control("Ch_Same(1)"));  // again, without a reference
    EXPECT_EQ(document.SelectionRange().Count(), 2);
    clickAsUser(control("Ch_Same(4)"));
    // Each hidden shape sits in a container of its own with this name, so two matches give two
    // containers, and showing everything again leaves none.
    EXPECT_EQ(document.ActivePage().FindShapes("mcd_hide").Count(), 2);
    clickAsUser(control("Ch_Same(5)"));
    EXPECT_EQ(document.ActivePage().FindShapes("mcd_hide").Count(), 0);

    // A custom size that is no number: nothing is deleted.
    setAsUser(control("Check_Sm(9)"), "1");
    setAsUser(control("Text1(0)"), "20");
    setAsUser(control("Text1(1)"), "ten");
    clickAsUser(control("Ch_Same(2)"));
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 3);
    // Now both values are numbers, and 20 x 10 matches a and b. The delete click below takes those
    // two and leaves c.
    setAsUser(control("Text1(1)"), "10");
    EXPECT_FALSE(control("Check_Sm(4)")->isEnabled());  // greyed, and ticked still: it counts
    clickAsUser(control("Ch_Same(2)"));
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 1);
}

TEST_F(ObjectPanels, TextToolsFromTheirButtons) {
    HostShape text = document.ActiveLayer().CreateArtisticText(10, 10, "Hello hello");
    clickAsUser(control("jcbutton3(0)"));
    EXPECT_EQ(prompts.said, std::vector<std::string>{"请选择对象！"});
    text.Select();
    // With a text selected, the same button copies its words into the search box.
    clickAsUser(control("jcbutton3(0)"));
    EXPECT_EQ(static_cast<TextBox*>(control("Find_Tx(0)"))->value(), "Hello hello");
    setAsUser(control("Find_Tx(0)"), "hello");
    setAsUser(control("Find_Tx(1)"), "你好");
    // Case counts here: the second word is replaced and the capitalised "Hello" stays.
    clickAsUser(control("jcbutton3(1)"));
    EXPECT_EQ(text.Text().Range().Text(), "Hello 你好");
    // The style has to land on "Hello" although "HELLO" is typed, so with this box at 0 the search
    // ignores case.
    setAsUser(control("TxRp_All(1)"), "0");
    setAsUser(control("Find_Tx(0)"), "HELLO");
    setAsUser(control("Combo1"), "单细");
    clickAsUser(control("aSp_Bt(11)"));
    clickAsUser(control("jcbutton3(3)"));
    EXPECT_TRUE(text.Text().RangeAt(0, 5).Bold());
    EXPECT_EQ(text.Text().RangeAt(0, 5).Underline(), 1);
    // Positions 5 to 8 are the space and the two characters of 你好, which did not match and must
    // stay plain.
    EXPECT_FALSE(text.Text().RangeAt(5, 8).Bold());
    EXPECT_EQ(document.UndoName(), "字体风格");
}

TEST_F(ObjectPanels, TheColourButtonsMoveTheColourTheWayTheirArrowsPoint) {
    // Finds a button by its caption among the eight Bt_Fb controls, so the test does not depend on
    // which index carries which arrow. If no caption matches, it records a failure and still
    // returns button 0, which gives the caller something to click.
    const auto button = [&](const QString& caption) {
        for (int index = 0; index < 8; ++index)
            if (static_cast<MultiButton*>(control(QString("Bt_Fb(%1)").arg(index)))->text() == caption)
                return control(QString("Bt_Fb(%1)").arg(index));
        ADD_FAILURE() << caption.toStdString();
        return control("Bt_Fb(0)");
    };
    HostShape shape = rect("a", 10, 10);
    shape.Fill().ApplyUniformFill(application.CreateCMYKColor(0, 100, 100, 0));
    shape.Outline().SetProperties({.width = 0.2, .color = application.CreateCMYKColor(100, 0, 0, 0)});
    shape.Select();
    clickAsUser(button("填→边"));
    EXPECT_EQ(shape.Outline().Color().ToString(), "CMYK,USER,0,100,100,0,0");
    // Blue again, so that fill and outline differ. After the first click both are red, and copying
    // red onto red would prove nothing about the direction.
    shape.Outline().Color().CMYKAssign(100, 0, 0, 0);
    shape.Select();
    clickAsUser(button("边→填"));
    EXPECT_EQ(shape.Fill().UniformColor().ToString(), "CMYK,USER,100,0,0,0,0");
}

}  // namespace
}  // namespace ovelin
