/*
 * Converts between UTF-8 and code points, putting a replacement character wherever the input is
 * invalid instead of failing.
 */
#include "platform/utf8.h"

#include <bit>

namespace ovelin {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isScalarValue(char32_t code) { return code < 0xD800 || (code > 0xDFFF && code <= 0x10FFFF); }

size_t encodedLength(char32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
    std::u32string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The leading one bits give the sequence length: 0xE2 has three, which leaves 0x0F as the
        // mask and 2 as the first payload bits. A stray continuation byte has one and is rejected
        // below.
        const size_t announced = std::countl_one(lead);
        char32_t code = lead & (0x7F >> announced);
        size_t length = 1;
        // Stops before the first byte that does not continue the sequence, so E2 82 41 gives one
        // replacement and then "A".
        for (; length < announced && at + length < text.size() && (text[at + length] & 0xC0) == 0x80;
             ++length)
            code = code << 6 | (text[at + length] & 0x3F);
        // The length comparison rejects overlong forms: C0 80 uses two bytes for code 0, which
        // needs one.
        const bool valid = announced == 0 || (announced > 1 && length == announced &&
                                              encodedLength(code) == length && isScalarValue(code));
        result += valid ? code : kReplacement;
        at += length;
    }
    return result;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string result;
    for (char32_t code : text) {
        if (!isScalarValue(code)) code = kReplacement;
        const int following = int(encodedLength(code)) - 1;
        // The cast keeps the low byte: with two following bytes, 0xFF80 >> 2 is 0x3FE0, which
        // gives the lead marker 0xE0.
        result += char(following == 0 ? code : (0xFF80 >> following) | code >> 6 * following);
        for (int i = following - 1; i >= 0; --i) result += char(0x80 | (code >> 6 * i & 0x3F));
    }
    return result;
}

}  // namespace ovelin
