#include "platform/files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/utf8.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

TEST(Files, AFailedWriteLeavesTheOldFileWholeAndNothingElse) {
    const test::ScratchFolder folder;
    writeFile(folder / "稿件", "old");
    const auto failHalfway = [](const std::filesystem::path& scratch) {
        std::ofstream(scratch) << "half";
        throw FileError("full");
    };
    EXPECT_THROW(replaceFile(folder / "稿件", failHalfway), FileError);
    EXPECT_EQ(readFile(folder / "稿件"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    EXPECT_THROW(writeFile(folder / "missing/file", "new"), FileError);
    EXPECT_THROW(readFile(folder.path()), FileError);
}

TEST(Files, KnowsOneFileByAnyOfItsNames) {
    const test::ScratchFolder folder;
    writeFile(folder / "稿件.pdf", "a");
    writeFile(folder / "其他.pdf", "a");
    std::filesystem::create_directory(folder / "子");
    std::filesystem::create_symlink("../稿件.pdf", folder / "子/链接.pdf");
    std::filesystem::create_hard_link(folder / "稿件.pdf", folder / "硬链接.pdf");
    const auto source = folder / "稿件.pdf";
    EXPECT_TRUE(sameFile(source, source));
    EXPECT_TRUE(sameFile(source, folder / "子/../稿件.pdf"));
    EXPECT_TRUE(sameFile(source, folder / "子/链接.pdf"));
    EXPECT_TRUE(sameFile(source, folder / "硬链接.pdf"));
    EXPECT_FALSE(sameFile(source, folder / "其他.pdf"));  // the same bytes are another file
    EXPECT_FALSE(sameFile(source, folder / "没有.pdf"));
    EXPECT_FALSE(sameFile(folder / "没有.pdf", folder / "没有.pdf"));
    EXPECT_FALSE(sameFile(source, ""));
}

TEST(Utf8, RoundTripsAndReplacesWhatIsMalformed) {
    EXPECT_EQ(decodeUtf8("aé印😀"), U"aé印😀");
    EXPECT_EQ(encodeUtf8(U"aé印😀"), "aé印😀");
    for (const char* malformed : {"\x80", "\xC0\x80", "\xE5\x8D", "\xED\xA0\x80", "\xFF"})
        EXPECT_EQ(decodeUtf8(malformed), U"\uFFFD");
}

}  // namespace
}  // namespace ovelin
