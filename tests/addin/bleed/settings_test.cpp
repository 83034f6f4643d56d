#include "addin/bleed/settings.h"

#include <gtest/gtest.h>

namespace ovelin {
namespace {

TEST(BleedDialog, AnUntouchedDialogWritesTheDefaults) {
    const StoredBleed stored = saveBleedDialog(loadBleedDialog({}));
    EXPECT_EQ(stored.bleed, "3 0.2 True False True False 0.3 10 0.3");
    EXPECT_EQ(stored.bitmap, "True False False 450 X");
    EXPECT_EQ(stored.kinds, "0 1 0 0.5");
    EXPECT_EQ(stored.type, "0 0 1");
}

TEST(BleedDialog, LoadsWhatIsStoredFieldByField) {
    BleedDialogState shown = loadBleedDialog({.bleed = "5 0.1 False True"});
    EXPECT_EQ(shown.boxes[0], "5");
    EXPECT_EQ(shown.boxes[1], "0.1");
    EXPECT_EQ(shown.mode, (std::array<bool, 2>{false, true}));
    // Four fields leave the trim kinds, deviation, factor and shift as they were.
    EXPECT_EQ(shown.trim, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(shown.boxes[4], "0.3");

    // Eight fields fill 0 to 7 and leave the inward shift.
    shown = loadBleedDialog({.bleed = "3 0.2 True False False True 0.5 7"});
    EXPECT_EQ(shown.trim, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(shown.boxes[4], "0.5");
    EXPECT_EQ(shown.boxes[5], "7");
    EXPECT_EQ(shown.boxes[6], "0.3");

    // A field that its control cannot take leaves that control alone; a box takes any text.
    shown = loadBleedDialog({.bleed = "abc 0.2 maybe False",
                             .bitmap = "False True False 300 O",
                             .kinds = "1 x 1 0.8",
                             .type = "1 1"});
    EXPECT_EQ(shown.boxes[0], "abc");
    EXPECT_EQ(shown.mode, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(shown.merge, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(shown.boxes[2], "300");
    EXPECT_EQ(shown.kinds, (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(shown.boxes[3], "0.8");
    // Two fields of "Bleed_Ty" leave the whole-to-bitmap switch at its default.
    EXPECT_EQ(shown.switches, (std::array<int, 3>{1, 1, 1}));
}

TEST(BleedDialog, TypedBlanksNeverShiftTheFields) {
    BleedDialogState state;
    state.boxes[0] = "";        // an emptied bleed box
    state.boxes[1] = " 0. 2 ";  // blanks around and inside
    state.merge = {false, false, false};
    const StoredBleed stored = saveBleedDialog(state);
    EXPECT_EQ(stored.bleed, "0 0.2 True False True False 0.3 10 0.3");
    // No merge button: the letter is empty, as the command expects to refuse.
    EXPECT_EQ(stored.bitmap, "False False False 450 ");
    const BleedDialogState again = loadBleedDialog(stored);
    EXPECT_EQ(again.boxes[1], "0.2");
    EXPECT_EQ(again.trim, state.trim);
}

TEST(BleedOptions, ReadsTheCommandsDefaults) {
    struct Case {
        const char* name;
        StoredBleed stored;
        double bleed, trim, deviation, stretch, shift;
        bool mirror, bitmapsOnly, whole;
    };
    const Case cases[] = {
        {"nothing stored", {}, 3, 0.2, 0.3, 0, 0, true, false, false},
        {"blanks only are absent", {.bleed = "   "}, 3, 0.2, 0.3, 0, 0, true, false, false},
        {"short bleed", {.bleed = "2 0.1 False"}, 2, 0.1, 0.3, 4, 0.3, false, false, false},
        {"eight fields are short",
         {.bleed = "2 0.1 True False True False 0.5 7"},
         2,
         0.1,
         0.3,
         4,
         0.3,
         true,
         false,
         false},
        {"all nine", {.bleed = "4 0 False True True False 0.5 6 0.2"}, 4, 0, 0.5, 6, 0.2, false, true, false},
        {"numbers are leading numbers", {.bleed = "3mm x True"}, 3, 0, 0.3, 4, 0.3, true, false, false},
        {"two switch fields turn the whole to bitmap", {.type = "0 0"}, 3, 0.2, 0.3, 0, 0, true, false, true},
        {"three switch fields", {.type = "1 0 0"}, 3, 0.2, 0.3, 0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BleedOptionsRead read = readBleedOptions(c.stored);
        ASSERT_TRUE(read.options) << read.error;
        const BleedOptions& o = *read.options;
        EXPECT_DOUBLE_EQ(o.bleed, c.bleed);
        EXPECT_DOUBLE_EQ(o.trim, c.trim);
        EXPECT_DOUBLE_EQ(o.deviation, c.deviation);
        EXPECT_DOUBLE_EQ(o.stretch, c.stretch);
        EXPECT_DOUBLE_EQ(o.inwardShift, c.shift);
        EXPECT_EQ(o.mirror, c.mirror);
        EXPECT_EQ(o.trimBitmapsOnly, c.bitmapsOnly);
        EXPECT_EQ(o.wholeToBitmap, c.whole);
    }
}

TEST(BleedOptions, ReadsMergeAndKinds) {
    const BleedOptions absent = *readBleedOptions({}).options;
    EXPECT_EQ(absent.mergeLetter, 'X');
    EXPECT_DOUBLE_EQ(absent.resolution, 450);  // the dialog's own value, never 0
    EXPECT_DOUBLE_EQ(absent.outlineLimit, 0.5);
    EXPECT_FALSE(absent.weldSolids);

    const BleedOptions set =
        *readBleedOptions({.bitmap = "False True False 300 O", .kinds = "1 1 2 0.8"}).options;
    EXPECT_EQ(set.mergeLetter, 'O');
    EXPECT_DOUBLE_EQ(set.resolution, 300);
    EXPECT_TRUE(set.weldFountains && set.weldSolids && set.weldClips);
    EXPECT_DOUBLE_EQ(set.outlineLimit, 0.8);
    EXPECT_EQ(readBleedOptions({.bitmap = "False False True 300 Q"}).options->mergeLetter, 'N');
}

TEST(BleedOptions, RefusesWhatCannotBeRead) {
    const StoredBleed refused[] = {
        {.bleed = "3 0.2"},
        {.bleed = "3 0.2 perhaps"},
        {.bitmap = "True False False 450 "},  // an empty letter leaves four fields
        {.kinds = "0 1 0"},
        {.kinds = "x 1 0 0.5"},
        {.type = "0"},
        {.type = "  "},  // not trimmed as a whole: blank fields are no truth values
        {.bitmap = "True False False 0 X", .type = "0 0 1"},
        {.bleed = "3 0.2 True False True False 0.3 10 0.3", .bitmap = "True False False -5 X"},
    };
    for (const StoredBleed& stored : refused) {
        const BleedOptionsRead read = readBleedOptions(stored);
        EXPECT_FALSE(read.options);
        EXPECT_FALSE(read.error.empty());
    }
    // A resolution of 0 is harmless where nothing is made a bitmap.
    EXPECT_TRUE(readBleedOptions({.bitmap = "True False False 0 X"}).options);
}

}  // namespace
}  // namespace ovelin
