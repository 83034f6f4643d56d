/*
 * Turns a colour's eight model fields into fixed-width hexadecimal text and back, so that each
 * field is found by position alone, without separators.
 */
#include "addin/shared/colour_config.h"

namespace ovelin {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string colourFieldsText(const std::array<int, 8>& fields) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const int field : fields) {
        // Going through unsigned gives negative fields a defined pattern: -1 is written FFFF and
        // reads back as 65535.
        const auto word = static_cast<unsigned>(field) & 0xFFFFu;
        for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(word >> shift) & 0xFu];
    }
    return text;
}

std::optional<std::array<int, 8>> colourFieldsFromText(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    std::array<int, 8> fields{};
    for (std::size_t i = 0; i < 8; ++i) {
        int value = 0;
        for (const char c : text.substr(i * 4, 4)) {
            const int digit = hexDigit(c);
            // Only this field ends here; the next still starts at its own fourth character. "1G23"
            // gives 1 and "G123" gives 0.
            if (digit < 0) break;
            value = value * 16 + digit;
        }
        fields[i] = value;
    }
    return fields;
}

}  // namespace ovelin
