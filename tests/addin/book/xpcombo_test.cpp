#include "addin/book/xpcombo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

ComboItems loaded(const std::string& bytes, bool expected = true) {
    test::ScratchFolder folder;
    const auto file = folder.path() / "items.txt";
    writeFile(file, bytes);
    ComboItems items;
    EXPECT_EQ(items.load(file), expected);
    return items;
}

std::vector<std::string> lines(const ComboItems& items) {
    std::vector<std::string> out;
    for (int i = 0; i < items.count(); ++i) out.push_back(items.line(i));
    return out;
}

TEST(ComboItems, ReadsTheItemFile) {
    const struct {
        const char* name;
        std::string bytes;
        bool tagMode;
        std::vector<std::string> lines;
    } cases[] = {
        {"tagged", " a1 = 第一手 \r\nb2=第二手\r\n", true, {"a1=第一手", "b2=第二手"}},
        {"an equals sign first or last is dropped", "=甲\r\n乙=丙\r\n", false, {"甲", "乙=丙"}},
        {"a short first line is skipped, later kept", "x\r\n甲乙\r\nx\r\n", false, {"甲乙", "x"}},
        {"comments and blank lines are no items", "ab\r\n;cd\r\n   \r\n ;ef\r\n", false, {"ab", " ;ef"}},
        {"line feeds alone make one line, cut to 80",
         std::string(50, 'a') + "\n" + std::string(50, 'b'),
         false,
         {std::string(50, 'a') + std::string(30, 'b')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ComboItems items = loaded(c.bytes);
        EXPECT_EQ(items.tagMode(), c.tagMode);
        EXPECT_EQ(lines(items), c.lines);
    }
    loaded("", false);
    loaded("a\r\nb\r\n", false);
}

TEST(ComboItems, SavesWhatItReadsAndTagsOnlyTheFirstHundred) {
    ComboItems items;
    items.setTagMode(true);
    for (int i = 0; i < 120; ++i) items.add("t" + std::to_string(i) + "=item" + std::to_string(i));
    EXPECT_EQ(items.line(99), "t99=item99");
    EXPECT_EQ(items.line(100), "item100");
    test::ScratchFolder folder;
    const auto file = folder.path() / "items.txt";
    ASSERT_TRUE(items.save(file));
    ComboItems again;
    ASSERT_TRUE(again.load(file));
    EXPECT_EQ(lines(again), lines(items));
}

TEST(ComboItems, AFailedSaveSaysSo) {
    test::ScratchFolder folder;
    const auto target = folder.path() / "items.txt";
    std::filesystem::create_directory(target);  // nothing can be renamed onto it
    ComboItems items;
    items.add("new");
    EXPECT_FALSE(items.save(target));
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_TRUE(items.save(folder.path() / "other.txt"));
}

TEST(ComboItems, TagsStepThroughTheItemsThatCarryThem) {
    ComboItems items;
    items.setTagMode(true);
    for (const char* line : {"A=one", "B=two", "A=three"}) items.add(line);
    int start = 0;
    EXPECT_EQ(items.findTag("a", start), 0);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(items.findTag("a", start), 2);
    EXPECT_EQ(start, 0);  // past the last searchable item
    EXPECT_EQ(items.findTag("c", start), -1);
    items.add("C=zero", 0);
    EXPECT_EQ(items.tag(0), "C");
    EXPECT_EQ(items.tag(1), "A");
    items.remove(0);
    EXPECT_EQ(items.tag(0), "A");
    EXPECT_EQ(items.add(""), -1);
}

}  // namespace
}  // namespace ovelin
