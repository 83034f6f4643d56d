#pragma once

#include <array>
#include <memory>
#include <string>

#include "drawing/model/shared.h"
#include "host/kinds.h"

namespace ovelin::drawing {

/// Cyan, magenta, yellow and black, each from 0 to 100.
using Cmyk = std::array<double, 4>;

/// A spot ink. Inks of one name print on one plate.
struct Ink {
    std::string name;
    Cmyk equivalent{};

    bool operator==(const Ink&) const = default;
};

/// An ICC profile that a colour's values are measured by, as a file embedded it. Conversions go through it;
/// written unchanged, the colour goes out in a space of this profile again.
struct ColourProfile {
    std::string bytes;
    ColorType model = ColorType::None;  ///< What its values are: Gray, RGB, CMYK or Lab.
    size_t hash = 0;                    ///< Of the bytes, so that unequal profiles compare at once.

    /// Null when the bytes are no profile that converts, or not of the model that `components` values
    /// (1, 3 or 4) take.
    static std::shared_ptr<const ColourProfile> of(std::string bytes, int components);

    bool operator==(const ColourProfile& other) const {
        return hash == other.hash && model == other.model && bytes == other.bytes;
    }
};

/// A colour in its own model. Components are in the model's usual range (CMYK 0 to 100; RGB and grey 0 to
/// 255, grey 0 being black) and keep their fractions, so that imported values print exactly. A spot or
/// registration colour has its tint, 0 to 100, as its first component.
struct Colour {
    ColorType type = ColorType::None;
    std::array<double, 4> components{};
    Shared<Ink> ink;  ///< Set for spot colours only.
    /// Set for Gray, RGB, CMYK and Lab colours that are measured by a profile of their own, not the
    /// program's: they convert through it.
    Shared<ColourProfile> profile;

    static Colour cmyk(double c, double m, double y, double k) { return {ColorType::CMYK, {c, m, y, k}}; }
    static Colour black() { return cmyk(0, 0, 0, 100); }
    static Colour rgb(double r, double g, double b) { return {ColorType::RGB, {r, g, b}}; }
    static Colour gray(double level) { return {ColorType::Gray, {level}}; }
    static Colour registration(double tint = 100) { return {ColorType::Registration, {tint}}; }
    static Colour spot(Shared<Ink> ink, double tint = 100) {
        return {ColorType::Spot, {tint}, std::move(ink)};
    }

    bool operator==(const Colour&) const = default;

    double tint() const { return components[0]; }
};

}  // namespace ovelin::drawing
