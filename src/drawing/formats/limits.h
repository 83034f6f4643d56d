#pragma once

#include <cstddef>
#include <cstdint>

// What a file may say it holds before we make room for it. Each is far beyond any real job and small
// enough that this program holds it on an ordinary workstation; a file that claims more is refused from its
// headers, before anything is allocated.

namespace ovelin::drawing {

/// One picture, decoded: its side in pixels, and its samples (all channels, alpha too) in bytes. A press
/// sheet of 1020 x 720 mm in CMYK at 400 dpi holds 0.9 GB.
inline constexpr int64_t kMaxPixelSide = 1 << 18;
inline constexpr uint64_t kMaxPixelSamples = uint64_t(1) << 30;
/// All the layers of one layered picture, decoded, each within the limit of one picture.
inline constexpr uint64_t kMaxLayeredSamples = uint64_t(3) << 30;
/// A picture written in bands is never held whole: it may be larger.
inline constexpr uint64_t kMaxWrittenSamples = uint64_t(3) << 30;

/// One entry of a zip archive of ours, unpacked; all that one archive unpacks to; and how many times its
/// packed size an entry may unpack to, beyond what deflate can give (1032 to 1) as a lie.
inline constexpr size_t kMaxEntryBytes = size_t(1) << 30;
inline constexpr size_t kMaxArchiveBytes = size_t(3) << 30;
inline constexpr uint64_t kMaxPackingRatio = 1100;

/// A document's description: its text, and the values in it (numbers, strings, lists and objects). A
/// document of 100,000 rectangles holds about 7 million values in 50 MB of text.
inline constexpr size_t kMaxDocumentBytes = size_t(512) << 20;
inline constexpr uint64_t kMaxDocumentValues = 20'000'000;

/// A page, as PDF can hold it: 200 inches a side, in points.
inline constexpr double kMaxPagePoints = 14400;

bool fitsPixelLimits(int64_t width, int64_t height, int channels, uint64_t most = kMaxPixelSamples);

}  // namespace ovelin::drawing
