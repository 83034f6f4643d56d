/*
 * Turns a caught exception into the one sentence an operator sees. failureMessage first settles
 * memory failures by exception type, then passes on a message that already holds Chinese, and
 * hands what is left to plainReason, which searches the lowercased text for known words. Nothing
 * here keeps state, so the functions may be called in any order.
 */
#include "platform/failure.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <stdexcept>
#include <utility>

namespace ovelin {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which UTF-8
    // bytes become where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

}  // namespace

std::string plainReason(std::string_view libraryMessage) {
    const std::string text = lower(libraryMessage);
    const auto says = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&](const char* word) { return text.find(word) != std::string::npos; });
    };
    // The first row that matches gives the reason: the disk and memory before size, size before damage.
    if (says({"no space left", "disk full", "quota"})) return "磁盘已满";
    if (says({"permission denied", "operation not permitted"})) return "没有写入权限";
    if (says({"read-only file system"})) return "磁盘只读";
    // Tested ahead of size: "cannot allocate memory, image too large" gives 内存不足, though the next
    // row would match it too.
    if (says({"malloc", "out of memory", "insufficient memory", "cannot allocate", "memory allocation",
              "bad_alloc", "bad alloc", "not enough memory"}))
        return "内存不足";
    if (says({"dimensions might overflow", "too large", "too big", "overflow", "maximum supported image",
              "image too wide", "exceeds"}))
        return "图像太大";
    if (says({"compression", "not supported", "unsupported", "not configured"}))
        return "不支持的压缩方式或格式";
    if (says({"password", "encrypt"})) return "文件已加密";
    // Also the answer for an empty or unknown message, so the result is never empty.
    return "文件不完整或已损坏";
}

bool readsAsChinese(std::string_view message) {
    // Our own messages always hold Chinese, with file names and codes quoted among it; a library's hold none.
    bool chinese = false;
    // In UTF-8, bytes from 0xE0 up begin sequences of three or more bytes, as Chinese characters
    // need: 文 is E6 96 87. An accented é is C3 A9, so a library message quoting such a file name
    // still counts as foreign.
    for (const char c : message)
        if (static_cast<unsigned char>(c) >= 0xE0) chinese = true;
    return chinese;
}

std::string failureMessage(const std::exception& error) {
    // Decided by type, since the what() text of these exceptions varies between standard
    // libraries. A length_error comes from a string or vector asked to grow past its maximum size.
    if (dynamic_cast<const std::bad_alloc*>(&error) || dynamic_cast<const std::length_error*>(&error))
        return "内存不足，命令没有完成，文档保持原样";
    const std::string message = error.what();
    if (readsAsChinese(message)) return message;
    return "命令没有完成（" + plainReason(message) + "），文档保持原样";
}

}  // namespace ovelin
