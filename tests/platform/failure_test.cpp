/*
 * Checks how failures are put into words for the user. plainReason maps a library's English
 * message to a short Chinese reason, while failureMessage chooses by the type of the exception and
 * uses such a reason for errors that are not the program's own.
 */
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/files.h"

namespace ovelin {
namespace {

TEST(Failure, TheLibrariesWordsBecomeAFewPlainReasons) {
    // The samples carry sizes, codes and other details that differ from one failure to the next,
    // so a match has to rest on the words around them.
    const struct {
        const char* library;
        const char* reason;
    } cases[] = {
        {"malloc of 960000000 bytes failed", "内存不足"},
        {"Insufficient memory (case 4)", "内存不足"},
        {"image dimensions might overflow", "图像太大"},
        {"Maximum supported image dimension is 65500 pixels", "图像太大"},
        {"non-page object in page tree", "文件不完整或已损坏"},
        {"source object number out of range", "文件不完整或已损坏"},
        {"Premature end of JPEG file", "文件不完整或已损坏"},
        {"Bogus Huffman table definition", "文件不完整或已损坏"},
        {"Compression scheme 34676 strip decoding is not implemented", "不支持的压缩方式或格式"},
        {"Unsupported JPEG process: SOF type 0xc3", "不支持的压缩方式或格式"},
        {"Write error: No space left on device", "磁盘已满"},
        {"Permission denied", "没有写入权限"},
        {"needs a password", "文件已加密"},
    };
    for (const auto& c : cases) EXPECT_EQ(plainReason(c.library), c.reason) << c.library;
}

TEST(Failure, ACommandsFailureSaysWhatHappenedInChinese) {
    EXPECT_NE(failureMessage(std::bad_alloc()).find("内存不足"), std::string::npos);
    // Containers throw std::length_error when asked to grow past their maximum size; it is
    // reported like exhausted memory.
    EXPECT_NE(failureMessage(std::length_error("vector::_M_default_append")).find("内存不足"),
              std::string::npos);
    // Ours pass as they are; a library's English is replaced by its reason.
    EXPECT_EQ(failureMessage(FileError("无法读取文件：稿件.pdf")), "无法读取文件：稿件.pdf");
    const std::string english = failureMessage(std::runtime_error("cannot find page 3"));
    EXPECT_NE(english.find("文件不完整或已损坏"), std::string::npos);
    // The reason stands in place of the English text and is not added to it.
    EXPECT_EQ(english.find("page"), std::string::npos);
}

}  // namespace
}  // namespace ovelin
