#pragma once

#include <string>
#include <string_view>

// Every std::string of text in the program is UTF-8.

namespace ovelin {

/// Bytes that are not valid UTF-8 become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

}  // namespace ovelin
