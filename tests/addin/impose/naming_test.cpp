/*
 * Checks, on plain strings, how names are told apart as faces, backs and other markings, and how
 * the numbers in them are picked out, ordered and continued.
 */
#include "addin/impose/naming.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ovelin {
namespace {

using testing::ElementsAre;

TEST(Naming, ReadsFacesAndBacksCaseSensitively) {
    const struct {
        const char* name;
        bool face, back, marking;
    } cases[] = {{"Spell_F1", true, false, true},
                 {"Spell_B12", false, true, true},
                 {"Spell_X", false, false, true},
                 {"spell_f1", false, false, false},
                 {"Auto_Sf3", false, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(isFaceName(c.name), c.face) << c.name;
        EXPECT_EQ(isBackName(c.name), c.back) << c.name;
        EXPECT_EQ(isMarkingName(c.name), c.marking) << c.name;
    }
    EXPECT_EQ(markingNumber("Spell_F12", 'F'), "12");
    EXPECT_EQ(markingNumber("Spell_B3", 'B'), "3");
    // The blank before the digits is skipped and reading stops after them, so the later F9 adds
    // nothing.
    EXPECT_EQ(markingNumber("Spell_F 4 F9", 'F'), "4");
    EXPECT_TRUE(arePartners("Spell_B12", " Spell_F12 "));
    EXPECT_FALSE(arePartners("Spell_B1", "Spell_F12"));
}

TEST(Naming, ListsEachNumberOnceInOrder) {
    const auto sorted = sortedNumbers({"3", "1", "10", "1"});
    EXPECT_THAT(sorted, ElementsAre("1", "3", "10"));
    // The counter goes on from the highest number, 10, and leaves the hole at 2 unfilled.
    EXPECT_EQ(nextCounter(sorted), "11");
    EXPECT_EQ(nextCounter({}), "1");
}

}  // namespace
}  // namespace ovelin
