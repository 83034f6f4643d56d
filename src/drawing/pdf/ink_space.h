#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "drawing/colour/colour.h"

namespace ovelin::drawing {

// Where colours that are no inks meet the inks: Little CMS with the default CMYK profile for RGB and
// Lab, greys straight onto black. CMYK values never pass through a profile on their way to CMYK.

/// Red, green and blue from 0 to 1.
using Rgb = std::array<double, 3>;

/// Whether the colour prints with inks of its own: CMYK, CMY, a spot or registration.
bool isInkColour(const Colour& colour);
/// A colour as screen RGB.
Rgb rgbOf(const Colour& colour);
/// The CMYK that a colour separates into. Ink colours give their CMYK values, a spot its equivalent at its
/// tint, registration all four at its tint.
Cmyk separate(const Colour& colour);

/// RGB pixels, three bytes each, as CMYK, four bytes each with 0 for no ink.
std::vector<uint8_t> separateRgbPixels(std::span<const uint8_t> rgb);
/// Starts making the conversion of ink pixels to screen colours on a thread of its own, so that the first
/// picture on screen need not wait the tens of milliseconds it takes. Without it, the first use makes it.
void prepareScreenColours();
/// CMYK pixels, 0 for no ink, as screen RGB.
void cmykPixelsToRgb(std::span<const uint8_t> cmyk, std::span<uint8_t> rgb);
/// One CMYK colour, 0 to 100, as screen RGB from 0 to 255.
std::array<uint8_t, 3> screenColourOf(const Cmyk& cmyk);

}  // namespace ovelin::drawing
