/*
 * Checks that two check boxes on the marks panel stay in step and that markOptions reports what
 * they show. Ticking the centred crosses clears and disables the two-sides box; unticking them
 * ticks and enables it.
 */
#include "addin/marks/marks_panel.h"

#include <gtest/gtest.h>

#include "platform/controls/button.h"
#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

using MarksFromThePalette = test::PaletteTest;

TEST_F(MarksFromThePalette, CentredCrossesAndCrossesOnTwoSidesTakeTurns) {
    auto* centred = static_cast<CheckBox*>(control("Check_Md(1)"));
    auto* twoSides = static_cast<CheckBox*>(control("Check_Md(3)"));
    // The clicks below toggle the box, so the sequence makes sense only from a ticked start.
    ASSERT_EQ(centred->value(), 1);
    EXPECT_EQ(twoSides->value(), 0);
    EXPECT_FALSE(twoSides->isEnabled());
    // Unticking the centred crosses puts them on the left and right sides, and lets the person choose.
    clickAsUser(centred);
    EXPECT_EQ(twoSides->value(), 1);
    EXPECT_TRUE(twoSides->isEnabled());
    MarkOptions options = MarksPanel::instance()->markOptions();
    EXPECT_FALSE(options.centredCrosses);
    EXPECT_TRUE(options.leftAndRightCrosses);
    // Once enabled, the second box can be cleared too, leaving both options off.
    clickAsUser(twoSides);
    EXPECT_FALSE(MarksPanel::instance()->markOptions().leftAndRightCrosses);
    clickAsUser(centred);
    EXPECT_EQ(twoSides->value(), 0);
    EXPECT_FALSE(twoSides->isEnabled());
    options = MarksPanel::instance()->markOptions();
    EXPECT_TRUE(options.centredCrosses);
    EXPECT_FALSE(options.leftAndRightCrosses);
}

}  // namespace
}  // namespace ovelin
