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

TEST(Utf8, RoundTripsAndReplacesWhatIsMalformed) {
    EXPECT_EQ(decodeUtf8("aé印😀"), U"aé印😀");
    EXPECT_EQ(encodeUtf8(U"aé印😀"), "aé印😀");
    for (const char* malformed : {"\x80", "\xC0\x80", "\xE5\x8D", "\xED\xA0\x80", "\xFF"})
        EXPECT_EQ(decodeUtf8(malformed), U"\uFFFD");
}

}  // namespace
}  // namespace ovelin
