/*
 * Drives imposition through the palette's controls as a user would and checks the messages, the
 * document and the undo state. Values are typed into the boxes, a button is clicked, and the
 * recorded prompts tell how the run ended. The automatic tests read the grid and the list of
 * copies from the form; the later ones work on selected objects, either laying out their backs or
 * repeating them in steps. Text that is no number, or far too large a one, must end in a refusal
 * or leave the old value.
 */
#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

/// Eight card-sized pages, each with its card, and the palette opened over them; every question is
/// answered with Yes.
class ImposeFromThePalette : public test::PaletteTest {
protected:
    ImposeFromThePalette() : PaletteTest({.width = 90, .height = 54, .pages = 8, .palette = false}) {}
    void SetUp() override {
        // The base set-up runs before its document is used, and the palette opens last, so that it
        // finds the cards in place.
        PaletteTest::SetUp();
        prompts.questionAnswer = MessageAnswer::Yes;
        for (HostPage page : document.Pages().Items()) page.ActiveLayer().CreateRectangle2(0, 0, 90, 54);
        openPalette();
    }
};

TEST_F(ImposeFromThePalette, TheButtonImposesAndOneUndoTakesItBack) {
    ASSERT_TRUE(form());
    // Two by two cells take the four fronts of the eight pages exactly, which makes one sheet with
    // a front and a back.
    setAsUser(control("aSp_N(0)"), "2");
    setAsUser(control("aSp_N(1)"), "2");
    setAsUser(control("aSp_Ch(2)"), "1");  // marks on every sheet
    clickAsUser(control("aSp_Bt(0)"));
    ASSERT_EQ(prompts.said.size(), 1u);
    EXPECT_EQ(prompts.said[0], "     完成拼版！    ");
    ASSERT_EQ(document.Pages().Count(), 2);
    EXPECT_EQ(document.Pages().Item(1).Name(), "第1版面");
    EXPECT_EQ(document.Pages().Item(2).Name(), "第1版底");
    EXPECT_FALSE(document.InCommandGroup());
    document.Undo();
    EXPECT_EQ(document.Pages().Count(), 8);
}

TEST_F(ImposeFromThePalette, ARefusalSaysWhyAndChangesNothing) {
    ASSERT_TRUE(form());
    const std::string before = document.UndoName();
    // Text that is no number counts as 0 here, hence the message for an empty grid.
    setAsUser(control("aSp_N(0)"), "abc");
    clickAsUser(control("aSp_Bt(0)"));
    ASSERT_EQ(prompts.said.size(), 1u);
    EXPECT_EQ(prompts.said[0], "左右或上下拼版数不能为0！");
    EXPECT_EQ(document.Pages().Count(), 8);
    EXPECT_EQ(document.UndoName(), before);
    EXPECT_FALSE(application.Utility().InBatch());
}

TEST_F(ImposeFromThePalette, CopiesStayWithTheirRows) {
    ASSERT_TRUE(form());
    clickAsUser(control("aSp_Bt(8)"));
    auto* list = static_cast<ListView*>(control("pListV"));
    ASSERT_EQ(list->rowCount(), 4);
    // The list holds the fronts 1, 3, 5 and 7. Setting it to 3 picks the row of page 3, which is
    // row index 1.
    setAsUser(list, "3");
    setAsUser(control("aSp_N(4)"), "2.9");
    clickAsUser(control("aSp_Bt(1)"));
    // The count is cut, not rounded, so 2.9 gives 2. The abc below leaves that 2 standing.
    EXPECT_EQ(list->cell(1, 1), "2");
    setAsUser(control("aSp_N(4)"), "abc");
    clickAsUser(control("aSp_Bt(1)"));
    EXPECT_EQ(list->cell(1, 1), "2");
    clickAsUser(control("aSp_Bt(9)"));
    EXPECT_EQ(list->cell(1, 1), "1");
}

// A count no whole number holds stays that large in the list, and the imposition refuses it as too many.
TEST_F(ImposeFromThePalette, AHugeCopyCountIsRefusedAsTooMany) {
    ASSERT_TRUE(form());
    clickAsUser(control("aSp_Bt(8)"));
    auto* list = static_cast<ListView*>(control("pListV"));
    setAsUser(list, "1");
    setAsUser(control("aSp_N(4)"), "1e308");
    clickAsUser(control("aSp_Bt(1)"));
    // A count squeezed into a whole number could turn negative, and a leading minus would show it.
    EXPECT_FALSE(list->cell(0, 1).startsWith("-")) << list->cell(0, 1).toStdString();
    setAsUser(control("aSp_N(0)"), "2");
    setAsUser(control("aSp_N(1)"), "2");
    clickAsUser(control("aSp_Bt(0)"));
    ASSERT_FALSE(prompts.said.empty());
    EXPECT_EQ(prompts.said.back(), "拼数过大，请核对后再进行！");
    EXPECT_EQ(document.Pages().Count(), 8);
}

TEST_F(ImposeFromThePalette, AManualBackGoesOnANewPageThatIsActiveAfterwards) {
    HostLayer layer = document.Pages().Item(1).ActiveLayer();
    HostShape face = layer.Shapes().Item(1);
    face.SetName("Spell_F1");
    HostShape back = layer.CreateRectangle2(0, 100, 90, 54);
    back.SetName("Spell_B1");
    back.Fill().ApplyUniformFill(application.CreateCMYKColor(100, 0, 0, 0));
    HostShape other = layer.CreateRectangle2(100, 0, 90, 54);
    other.SetName("Spell_F2");
    // Only the two faces are selected. The back lies outside the selection and shares its number
    // with Spell_F1, while Spell_F2 has no such partner.
    HostShapeRange layout;
    layout.Add(face);
    layout.Add(other);
    layout.CreateSelection();
    ASSERT_EQ(static_cast<CheckBox*>(control("aSp_Ch(3)"))->value(), 1);  // "底面版"
    clickAsUser(control("aSp_Bt(7)"));
    ASSERT_EQ(prompts.said.back(), "完成拼版！");
    ASSERT_EQ(document.Pages().Count(), 9);
    // The back layout is one group on the new second page, which the next tool works on.
    EXPECT_EQ(document.ActivePage().Index(), 2);
    ASSERT_EQ(document.Pages().Item(2).Shapes().Count(), 1);
    HostShape backs = document.Pages().Item(2).Shapes().Item(1);
    ASSERT_EQ(backs.Shapes().Count(), 2);
    // Each comparison adds 1 for a fully cyan piece, and the drawn back is the one object filled
    // with cyan.
    int cyan = 0;
    for (const HostShape& piece : backs.Shapes().All().Items())
        cyan += piece.Fill().UniformColor().CMYKCyan() == 100;
    EXPECT_EQ(cyan, 1);  // the face found its back; the face without one stands in for itself
}

TEST_F(ImposeFromThePalette, AManualSpacingBeyondAPageIsRefusedLikeTheOtherRefusals) {
    HostLayer layer = document.Pages().Item(1).ActiveLayer();
    HostShapeRange layout;
    layout.Add(layer.Shapes().Item(1));
    layout.Add(layer.CreateRectangle2(100, 0, 90, 54));
    layout.CreateSelection();
    // Taken after the second rectangle is drawn, so that a different name later could come only
    // from the refused run.
    const std::string before = document.UndoName();
    setAsUser(control("aSp_Ch(3)"), "0");  // the back on the same page, so the spacing counts
    setAsUser(control("aSp_N(5)"), "1e9");
    clickAsUser(control("aSp_Bt(7)"));
    ASSERT_EQ(prompts.said.size(), 1u);
    EXPECT_EQ(prompts.said[0], "“间距”太大：不能超过 5080 毫米");
    EXPECT_EQ(prompts.titles[0], "出错啦^_^！");
    EXPECT_EQ(layer.Shapes().Count(), 2);
    EXPECT_EQ(document.UndoName(), before);
}

TEST_F(ImposeFromThePalette, StepAndRepeatCutsTheColumnsAndRoundsTheRowsToEven) {
    // Columns are cut, so 2.7 gives 2. Rows are rounded with a half going to the even number: 2.5
    // gives 2, while 3.5 gives 4 and so 3 x 4 = 12 objects. Zero counts as one in either
    // direction.
    const struct {
        const char *columns, *rows;
        int objects;
    } cases[] = {{"2.5", "0", 2}, {"2.7", "2.7", 6}, {"0", "2.5", 2}, {"3", "3.5", 12}, {"1.9", "1", 1}};
    HostShape card = document.Pages().Item(1).Shapes().Item(1);
    for (const auto& c : cases) {
        card.Select();
        setAsUser(control("SP_LN"), c.columns);
        setAsUser(control("SP_TN"), c.rows);
        clickAsUser(control("Button_SpeS"));
        EXPECT_EQ(document.Pages().Item(1).Shapes().Count(), c.objects) << c.columns << " x " << c.rows;
        // With one object nothing was added, so an Undo here could take back an earlier step, such
        // as the drawing of a card.
        if (c.objects > 1) document.Undo();
    }
}

}  // namespace
}  // namespace ovelin
