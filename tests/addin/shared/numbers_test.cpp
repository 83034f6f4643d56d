/*
 * Checks, with tables of texts and values, how typed text becomes a number and how a number
 * becomes text again. leadingNumber is the lenient reader and gives 0 when it finds no number;
 * strictNumber and boxNumber keep that case apart, the first with an empty optional, the second
 * with a refusal text for the operator. The refuse functions apply the same kind of bounds to
 * values already read. Rounding and formatting follow, then the helpers for file names and for
 * counting failed host calls.
 */
#include "addin/shared/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "addin/shared/attempt.h"
#include "addin/shared/limits.h"
#include "addin/shared/names.h"

namespace ovelin {
namespace {

// Reading stops at the first character that cannot continue the number, so an exponent counts only
// with digits behind it: "1e+" is 1. No number at all also gives 0, hence a caller of
// leadingNumber cannot tell "mm" from "0". Too large a value becomes an infinity of its sign.
TEST(LeadingNumber, ReadsTheNumberAtTheStartAndNothingElse) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"3", 3},
        {"3mm", 3},
        {"  -0.5 mm", -0.5},
        {"+2", 2},
        {".25", 0.25},
        {"5.", 5},
        {"0.1mm", 0.1},
        {"1e3", 1000},
        {"2E-1", 0.2},
        {"1e", 1},
        {"1e+", 1},
        {"3 mm", 3},
        {"1.2.3", 1.2},
        {"12,5", 12},
        {"\t7\n", 7},
        {"", 0},
        {"mm", 0},
        {"-", 0},
        {".", 0},
        {"-.", 0},
        {"e5", 0},
        {"＋3", 0},
        {"--1", 0},
        {"1 2", 1},
        {"1e999", INFINITY},
        {"-1e999", -INFINITY},
        {"1e-999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

// Blanks around the number are allowed, but any other leftover gives nullopt, not 0, so a unit or
// a comma refuses the whole text.
TEST(StrictNumber, TakesOnlyAWholeNumber) {
    EXPECT_EQ(strictNumber(" 2.5 "), 2.5);
    EXPECT_EQ(strictNumber("-3e2"), -300);
    for (const char* text : {"", " ", "3mm", "3 mm", "1e", ".", "abc", "1,5"})
        EXPECT_EQ(strictNumber(text), std::nullopt) << '"' << text << '"';
}

// Three refusals are kept apart. "0x10" reads as 0 up to the x and is therefore too small, while
// "1e400" counts as too large even though no double holds it.
TEST(BoxNumbers, TakesTheLeadingNumberWithinItsBoundsAndNamesTheBoxOtherwise) {
    const std::string none = "“线宽”不是数字，请输入正确的数值！";
    const std::string small = "“线宽”太小：不能小于 0.001 毫米";
    const std::string large = "“线宽”太大：不能超过 5080 毫米";
    const struct {
        std::string text;
        double value;  // when taken
        std::string refusal;
    } cases[] = {
        {"0.1", 0.1, ""},
        {"  7  ", 7, ""},
        {"3mm", 3, ""},
        {"1,5", 1, ""},  // no grouping: the number ends at the comma
        {"5080", 5080, ""},
        {"", 0, none},
        {"abc", 0, none},
        {"inf", 0, none},
        {"nan", 0, none},
        {std::string(10000, 'a'), 0, none},
        {"0", 0, small},
        {"-0", 0, small},
        {"0x10", 0, small},
        {"1e-320", 0, small},  // a width no PDF number writes
        {"-1", 0, small},
        {"5080.5", 0, large},
        {"1e9", 0, large},
        {"1e400", 0, large},
        {"99999999999999999999", 0, large},
        {std::string(10000, '9'), 0, large},
    };
    for (const auto& c : cases) {
        const BoxNumber read = boxNumber("线宽", c.text, kThinnestLineMm, kLargestPageMm);
        // Two cases are 10000 characters long; the cut keeps a failure message readable.
        const std::string shown = c.text.substr(0, 40);
        EXPECT_EQ(read.refusal, c.refusal) << '"' << shown << '"';
        EXPECT_EQ(bool(read), c.refusal.empty()) << '"' << shown << '"';
        // A refused row's 0 is only a filler, so the value is compared just when the box was
        // taken.
        if (read) {
            EXPECT_EQ(read.value, c.value) << '"' << shown << '"';
        }
    }
    // An offset may lie either way, a length from 0; a count has no unit.
    EXPECT_EQ(refuseOffset("间距", -300), "");
    EXPECT_EQ(refuseOffset("间距", -INFINITY), "“间距”太小：不能小于 -5080 毫米");
    EXPECT_EQ(refuseDistance("开位", -300), "“开位”太小：不能小于 0 毫米");
    EXPECT_EQ(refuseDistance("开位", 0), "");
    EXPECT_EQ(refuseLineWidth("线粗", 0), "“线粗”太小：不能小于 0.001 毫米");
    EXPECT_EQ(refuseOutside("数量", 50000, 1, 32767, ""), "“数量”太大：不能超过 32767");
    // NaN compares false with both bounds, so plain "below" and "above" tests would let it
    // through; it has to be refused, and the lower bound is named.
    EXPECT_EQ(refuseOutside("数量", NAN, 1, 32767, ""), "“数量”太小：不能小于 1");
}

// Only an exact half goes to the even neighbour: 2.5 gives 2, but 2.5001 gives 3. Converting 1e30
// or NaN straight to an integer is undefined in C++, so the expected results are the largest value
// and 0.
TEST(Rounding, GoesHalfToEven) {
    const struct {
        double value;
        long long whole;
    } cases[] = {{0.5, 0},
                 {1.5, 2},
                 {2.5, 2},
                 {3.5, 4},
                 {-0.5, 0},
                 {-1.5, -2},
                 {-2.5, -2},
                 {2.4999, 2},
                 {2.5001, 3},
                 {-2.6, -3},
                 {1e30, std::numeric_limits<long long>::max()},
                 {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.whole) << c.value;

    // 0.125 and 0.375 are exact in binary and so are true halves: 12.5 hundredths go to 12, 37.5
    // to 38.
    EXPECT_EQ(roundTo(0.125, 2), 0.12);
    EXPECT_EQ(roundTo(0.375, 2), 0.38);
    EXPECT_EQ(roundTo(2.675, 2), 2.67);  // a little below 2.675 in binary
    EXPECT_EQ(roundTo(12.5, 0), 12);
    // Negative zero equals zero, so only the sign bit shows that the minus was dropped.
    EXPECT_FALSE(std::signbit(roundTo(-0.001, 2)));
}

TEST(FormatNumber, WritesFifteenDigitsWithAPoint) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "0"},
                 {-0.0, "0"},
                 {3, "3"},
                 {2.50, "2.5"},
                 {0.1 + 0.2, "0.3"},
                 {-12.75, "-12.75"},
                 {1.0 / 3, "0.333333333333333"},
                 {1e20, "1E+20"},
                 {1.5e-7, "1.5E-7"},
                 {123456789012345.0, "123456789012345"},
                 {297.00000000000006, "297"}};
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
    EXPECT_EQ(formatNumber(-42), "-42");

    // The point stays a point whatever the environment's locale says.
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    // setlocale returns null where the German locale is not installed; the checks then run under
    // the unchanged locale and nothing needs resetting.
    EXPECT_EQ(formatNumber(2.5), "2.5");
    EXPECT_EQ(leadingNumber("2.5"), 2.5);
    if (german) std::setlocale(LC_ALL, "C");
}

// The comparison is with stod of the same text, not with the value, because fifteen digits do not
// hold 1.0 / 7 exactly.
TEST(FormatNumber, ReadsBackWhatItWrote) {
    for (const double value : {0.1, 210.0, 1.0 / 7, -5.25e-3, 841.889763779528})
        EXPECT_EQ(leadingNumber(formatNumber(value)), std::stod(formatNumber(value))) << value;
    EXPECT_EQ(strictNumber(formatNumber(1e20)), 1e20);
}

// The extension is removed wherever it occurs, not just at the end: "a.cdrx.cdr" loses both and
// leaves "ax".
TEST(Names, BaseNameDropsEveryOwnExtensionInExactCase) {
    const struct {
        const char* fileName;
        const char* base;
    } cases[] = {{"卡片.cdr", "卡片"}, {"卡片.ovl", "卡片"},   {"Job.CDR", "Job.CDR"},
                 {"a.cdrx.cdr", "ax"}, {"job.pdf", "job.pdf"}, {"", ""},
                 {"x.ovl.cdr", "x"}};
    for (const auto& c : cases) EXPECT_EQ(documentBaseName(c.fileName), c.base) << c.fileName;
}

TEST(Names, FolderPartKeepsTheLastSeparator) {
    EXPECT_EQ(folderPart("D:\\a\\b.cdr"), "D:\\a\\");
    EXPECT_EQ(folderPart("/home/p/b.ovl"), "/home/p/");
    EXPECT_EQ(folderPart("C:\\"), "C:\\");
    EXPECT_EQ(folderPart("a.cdr"), "");
    EXPECT_EQ(trimmed("  a b \t"), "a b");
    EXPECT_EQ(trimmed("   "), "");
}

// Items 1 and 3 throw, so 0, 2 and 4 run. The first message is kept, not the last, and an
// exception that is no HostError passes through to the caller.
TEST(Attempt, SkipsAndCountsFailingHostCallsOnly) {
    Tally tally;
    int ran = 0;
    for (int item = 0; item < 5; ++item)
        attempt(tally, [&] {
            if (item % 2) throw HostError(item == 1 ? "第一个" : "第二个");
            ++ran;
        });
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(tally.done, 3);
    EXPECT_EQ(tally.skipped, 2);
    EXPECT_EQ(tally.firstError, "第一个");
    EXPECT_FALSE(tally.allDone());
    EXPECT_THROW(attempt(tally, [] { throw std::logic_error("bug"); }), std::logic_error);
}

}  // namespace
}  // namespace ovelin
