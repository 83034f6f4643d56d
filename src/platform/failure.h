#pragma once

#include <exception>
#include <string>
#include <string_view>

// The words an operator reads when something fails. The libraries we read files with speak English and
// of their own insides; the operator is told one of a few plain reasons instead.

namespace ovelin {

/// A library's message about a file it could not read or write, as one plain reason in Chinese:
/// 文件不完整或已损坏, 图像太大, 不支持的压缩方式, 内存不足 and a few more.
std::string plainReason(std::string_view libraryMessage);

/// What to tell the operator when a command ended by `error`: "内存不足" when memory ran out, our own
/// message when it is one (they are Chinese), or a plain reason in place of a library's English.
std::string failureMessage(const std::exception& error);

/// Whether a message is one of ours, fit to show as it is: it holds Chinese.
bool readsAsChinese(std::string_view message);

}  // namespace ovelin
