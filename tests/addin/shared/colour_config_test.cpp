/*
 * Pins the text form of a colour: eight fields of four hexadecimal digits, 32 characters in all,
 * written and read back.
 */
#include "addin/shared/colour_config.h"

#include <gtest/gtest.h>

namespace ovelin {
namespace {

TEST(ColourConfigText, KeepsSixteenBitsOfEachField) {
    EXPECT_EQ(colourFieldsText({5002, 0, 0, 0, 100, 0, 0, 0}), kBlackColourText);
    // Higher bits drop away: -1 gives FFFF, 65536 gives 0000 and 0x12345 gives 2345. Read back,
    // FFFF is 65535, not -1.
    EXPECT_EQ(colourFieldsText({-1, 65536, 0x12345, 0, 0, 0, 0, 0}), "FFFF0000234500000000000000000000");
    EXPECT_EQ(colourFieldsFromText(kBlackColourText), (std::array<int, 8>{5002, 0, 0, 0, 100, 0, 0, 0}));
    EXPECT_EQ(colourFieldsFromText("FFFF0000234500000000000000000000")->at(0), 65535);
    // A field is read as far as it has digits.
    EXPECT_EQ(colourFieldsFromText("1Z3400000000000000000000000000ab")->at(0), 1);
    EXPECT_EQ(colourFieldsFromText("ZZZZ0000000000000000000000000000")->at(0), 0);
    EXPECT_EQ(colourFieldsFromText("000000000000000000000000000000ab")->at(7), 0xab);
    // 31 and 33 digits are refused outright.
    EXPECT_EQ(colourFieldsFromText(std::string(31, '0')), std::nullopt);
    EXPECT_EQ(colourFieldsFromText(std::string(33, '0')), std::nullopt);
}

}  // namespace
}  // namespace ovelin
