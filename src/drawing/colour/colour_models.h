#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/colour/colour.h"

// The colour models and the conversions between them. Component ranges, by model:
//   CMYK   cyan, magenta, yellow, black: 0 to 100
//   CMY    cyan, magenta, yellow: 0 to 255
//   RGB    red, green, blue: 0 to 255
//   HSB    hue 0 to 360, saturation and brightness 0 to 100
//   HLS    hue 0 to 360, lightness and saturation 0 to 100
//   Gray   level 0 (black) to 255 (white)
//   BlackAndWhite  0 black, 1 white
//   YIQ    luma, in-phase and quadrature 0 to 255; the chromas are 128 for greys
//   Lab    lightness 0 to 100, a and b about -128 to 127, under D50
//   Registration, Spot  tint 0 to 100
// Process CMYK passes through no profile on its way to CMYK; RGB and Lab reach CMYK through the press
// profile, and CMYK reaches the screen through it.

namespace ovelin::drawing {

/// The colour in another model. Spot and registration colours become process colours of their look;
/// converting to Spot or Registration, or a colour of no model, gives the colour unchanged.
Colour convertColour(const Colour& colour, ColorType model);

/// Samples of an image measured by `profile`, one byte each and interleaved (CMYK with 0 for no ink), as the
/// press's CMYK through that profile: four bytes a pixel, 0 for no ink. Empty for a profile that does not
/// convert.
std::vector<uint8_t> pressCmykPixels(const ColourProfile& profile, std::span<const uint8_t> samples);

/// A profile's way to the press's CMYK, sampled: `points` values of each input from 0 to 1, the first input
/// varying fastest, and at each the four inks as 16-bit numbers, high byte first, from 0 for no ink to 65535.
/// These are the samples of a PDF function of type 0, for a renderer without colour management.
struct PressGrid {
    int points = 0;
    std::string samples;
};
/// Null for a profile that does not convert, or of grey or Lab (greys go onto black as they are).
std::shared_ptr<const PressGrid> pressCmykGrid(const ColourProfile& profile);
/// The same for RGB of no profile of its own, as convertColour takes it to CMYK.
std::shared_ptr<const PressGrid> deviceRgbPressGrid();

/// What to paint on screen for the colour; white for none.
std::array<uint8_t, 3> toScreenRgb(const Colour& colour);

/// The colour as text that parseColour reads back exactly, such as "CMYK,USER,0,0,0,100,0". Fields are
/// separated by ","; the first names the model, the second is the palette ("USER"), the components follow
/// in the model's order, then 0. A spot colour is "SPOT,USER," tint, its ink's CMYK equivalent and then its
/// name, which may hold commas. A colour of no model gives "".
std::string colourToString(const Colour& colour);
/// None when the text is not such a colour, or its components are out of range.
std::optional<Colour> parseColour(std::string_view text);

/// Whether every component lies in its model's range, above; a colour of no model is.
bool isInRange(const Colour& colour);

/// Same model and components within half a unit; spot colours also of the same ink name.
bool isSameColour(const Colour& a, const Colour& b);
/// Prints nothing or shows white: also a spot or registration colour of tint 0.
bool isWhite(const Colour& colour);
/// Without hue: grey and black-and-white colours, CMYK of black alone, and balanced components elsewhere.
bool isGray(const Colour& colour);
bool isCmyk(const Colour& colour);
bool isSpot(const Colour& colour);
/// A spot colour's ink name, "Registration" for the registration colour, otherwise a description such as
/// "C:0 M:0 Y:0 K:100"; with `withModel`, the model's name comes first, as in "CMYK C:0 M:0 Y:0 K:100".
std::string colourName(const Colour& colour, bool withModel = false);
/// The model's name as colourToString writes it: "CMYK", "RGB", "SPOT"...
std::string_view modelName(ColorType model);

/// `tint` percent of `colour` and the rest of `other`, in `colour`'s model. A spot or registration colour
/// blended with white, or with itself, keeps its ink and changes its tint.
Colour blendColours(const Colour& colour, const Colour& other, double tint);

/// Eight whole numbers: the model code (5000 + the ColorType), then the components rounded, 0 in the rest.
/// A spot colour gives its tint, its equivalent's C, M, Y and K, and a 32-bit hash of its name in the last
/// two fields, high half first.
using ModelFields = std::array<int32_t, 8>;
ModelFields modelFields(const Colour& colour);
/// The colour of such fields; a spot colour takes the ink whose name has the hash from `inks`, or an ink
/// without a name when none has. Values above 32767 count as negative for components that can be, as when
/// they were stored in 16 bits. None for an unknown model code.
std::optional<Colour> colourFromModelFields(const ModelFields& fields, std::span<const Ink> inks = {});

/// The fields as 32 uppercase hexadecimal digits, four to a field, each keeping the low 16 bits.
std::string modelFieldsToHex(const ModelFields& fields);
/// Each field is read up to its first character that is not a hexadecimal digit (none gives 0), as an
/// unsigned 16-bit value. None unless the text has exactly 32 characters.
std::optional<ModelFields> modelFieldsFromHex(std::string_view text);

}  // namespace ovelin::drawing
