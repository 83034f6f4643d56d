#pragma once

#include <array>
#include <string>
#include <string_view>

#include "host/host.h"

// The options of the colour find-and-replace tools, kept in the settings store. The palette and the
// separation preview each hold one; the colour tools read and set the fields and call save().

namespace ovelin {

class ColourConfig {
public:
    /// The initial values: both colours CMYK black, fills and outlines replaced, the scope the selection
    /// when something is selected and the page otherwise.
    ColourConfig();

    HostColor Find;
    HostColor Replace;
    bool PreserveTints = false;
    bool ReplaceFills = true;
    bool ReplaceOutlines = true;
    bool ReplaceInsideText = false;
    int Scope = 1;  ///< 0 to 3; 3 is the selection.
    bool AutoClose = false;
    bool ClosePalettes = true;
    bool PickerActive = false;  ///< Not saved.

    void save() const;
    void load();
};

/// A colour's model fields as 32 hexadecimal digits, four to a field; only the low 16 bits of each stay.
std::string colourFieldsText(const std::array<int, 8>& fields);
/// The fields back from such a text, each an unsigned 16-bit value; a field read as far as it has
/// hexadecimal digits, none giving 0. Any length but 32 gives none.
std::optional<std::array<int, 8>> colourFieldsFromText(std::string_view text);

/// The text of CMYK black, the colours' default.
inline constexpr const char* kBlackColourText = "138A0000000000000064000000000000";

}  // namespace ovelin
