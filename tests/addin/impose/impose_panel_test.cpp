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
        PaletteTest::SetUp();
        prompts.questionAnswer = MessageAnswer::Yes;
        for (HostPage page : document.Pages().Items()) page.ActiveLayer().CreateRectangle2(0, 0, 90, 54);
        openPalette();
    }
};

TEST_F(ImposeFromThePalette, TheButtonImposesAndOneUndoTakesItBack) {
    ASSERT_TRUE(form());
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
    setAsUser(list, "3");
    setAsUser(control("aSp_N(4)"), "2.9");
    clickAsUser(control("aSp_Bt(1)"));
    EXPECT_EQ(list->cell(1, 1), "2");
    setAsUser(control("aSp_N(4)"), "abc");
    clickAsUser(control("aSp_Bt(1)"));
    EXPECT_EQ(list->cell(1, 1), "2");
    clickAsUser(control("aSp_Bt(9)"));
    EXPECT_EQ(list->cell(1, 1), "1");
}

}  // namespace
}  // namespace ovelin
