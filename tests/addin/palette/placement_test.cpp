/*
 * Checks where the palette window may stand, how its settings lists are written and read, and how
 * registered parts are ordered. The placement tests run tables of positions through one function
 * each and name the position that failed. The parts test adds to a registry that other code fills
 * too.
 */
#include "addin/palette/placement.h"

#include <gmock/gmock.h>

#include <gtest/gtest.h>
#include <algorithm>

#include "addin/palette/parts.h"

namespace ovelin {
namespace {

using testing::ElementsAre;

TEST(Placement, KeepsThePaletteWithinReach) {
    // Too near an edge, or past it, the palette moves to an inset of 600 at the sides or 400 at
    // the top. From x 28720 it goes to 24225, but from the bottom edge back to the top.
    const QSize window{3975, 9890}, screen{28800, 16200};
    const struct {
        QPoint from, to;
    } cases[] = {
        {{1200, 800}, {1200, 800}},
        {{1200, 0}, {1200, 400}},
        {{1200, -50}, {1200, 400}},
        {{1200, 16150}, {1200, 400}},  // 50 twips from the bottom edge
        {{0, 800}, {600, 800}},
        {{28720, 800}, {28800 - 3975 - 600, 800}},  // 80 twips from the right edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(keptOnScreen(c.from, window, screen), c.to) << c.from.x() << ',' << c.from.y();
}

TEST(Placement, KeepsAWindowWithinTheHostsFreeArea) {
    // The area ends at x 1000 and y 760, so a window reaching 1165 moves left to 735, and one
    // reaching 900 moves up to 260.
    const QRect area{0, 60, 1000, 700};
    const struct {
        QRect window, kept;
    } cases[] = {
        {{100, 100, 265, 500}, {100, 100, 265, 500}},
        {{100, 20, 265, 500}, {100, 60, 265, 500}},    // over the toolbar: just below it
        {{900, 100, 265, 500}, {735, 100, 265, 500}},  // beyond the right edge
        {{-40, 400, 265, 500}, {0, 260, 265, 500}},    // past the left and the bottom
        {{100, 100, 265, 900}, {100, 60, 265, 700}},   // taller than the area: as tall, its pages scroll
        {{0, 0, 1200, 800}, {0, 60, 1000, 700}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keptWithin(c.window, area), c.kept) << c.window.x() << ',' << c.window.y();
}

TEST(Placement, DocksAtTheHostWindowsEdges) {
    // The host ends at x 1100 and y 900. At the left a gap of 3 docks and 6 does not; at the top
    // 25 docks and 26 does not.
    const QRect host{100, 100, 1000, 800};
    const struct {
        QRect palette;
        bool stateOne;
        std::optional<DockSide> side;
    } cases[] = {
        {{103, 300, 265, 400}, false, DockSide::Left},
        {{106, 300, 265, 400}, false, std::nullopt},
        {{1100 - 265 - 4, 300, 265, 400}, false, DockSide::Right},
        {{400, 125, 265, 400}, false, DockSide::Top},
        {{400, 126, 265, 400}, false, std::nullopt},
        {{400, 600, 265, 400}, false, std::nullopt},  // over the bottom edge
        {{400, 600, 265, 400}, true, DockSide::Top},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dockSideFor(c.palette, host, c.stateOne), c.side) << c.palette.x() << ',' << c.palette.y();
}

TEST(Placement, SlideStepsGrowAndThenLeap) {
    std::vector<int> steps;
    for (int step = 30; steps.size() < 12;) steps.push_back(step = nextSlideStep(step));
    EXPECT_THAT(steps, ElementsAre(60, 90, 120, 150, 180, 210, 240, 270, 300, 726, 1663, 3725));
}

TEST(Placement, SettingsListsKeepEachFieldInItsPlace) {
    // Spaces separate the fields, so those inside a value are dropped and an empty value becomes
    // 0; otherwise later fields would shift when read back.
    EXPECT_EQ(corpSetting({"3", " 3 mm", "", "0.1"}), "3 3mm 0 0.1");
    EXPECT_THAT(settingFields(corpSetting({"", "", "2", ""}), ' '), ElementsAre("0", "0", "2", "0"));
    EXPECT_THAT(settingFields(" 1 0 1", ' '), ElementsAre("1", "0", "1"));
    EXPECT_THAT(settingFields("A4,B5", ','), ElementsAre("A4", "B5"));
    EXPECT_TRUE(settingFields("  ", ',').empty());
    EXPECT_EQ(statesSetting({true, false, true}), "1,0,1");
}

TEST(PaletteParts, StandInTheirOrderOnTheirPage) {
    // After the parts the subsystems put on the page themselves.
    registerPalettePart(12, 1020, [](CD_Form&) { return nullptr; });
    registerPalettePart(12, 1010, [](CD_Form&) { return nullptr; });
    registerPalettePart(13, 5, [](CD_Form&) { return nullptr; });
    std::vector<int> orders;
    for (const PalettePart& part : palettePartsOf(12)) orders.push_back(part.order);
    EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end()));
    ASSERT_GE(orders.size(), 2u);
    // Page 12 may hold other parts, so just the last two are compared; the size check above keeps
    // end() - 2 in range.
    EXPECT_THAT(std::vector<int>(orders.end() - 2, orders.end()), ElementsAre(1010, 1020));
}

}  // namespace
}  // namespace ovelin
