#pragma once

#include <cstdint>

namespace ovelin::drawing {

// How large a picture we decode or write: far beyond any press sheet at press resolution, and small enough
// that a hostile file cannot ask for more memory than a workstation has.
inline constexpr int64_t kMaxPixelSide = 1 << 18;
inline constexpr uint64_t kMaxPixelSamples = uint64_t(3) << 30;

bool fitsPixelLimits(int64_t width, int64_t height, int channels);

}  // namespace ovelin::drawing
