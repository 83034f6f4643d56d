#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>
#include <cstdint>

// Window positions and sizes are kept in twips, 15 to a pixel, and colours as the 24-bit numbers
// the settings and the designs give them in: blue in the high byte, red in the low.

namespace ovelin {

inline constexpr int kTwipsPerPixel = 15;

constexpr int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }
/// To the nearest pixel, halves away from zero.
inline int twipsToPixels(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

inline QPoint pixelsToTwips(QPoint pixels) { return pixels * kTwipsPerPixel; }
inline QPoint twipsToPixels(QPoint twips) { return {twipsToPixels(twips.x()), twipsToPixels(twips.y())}; }
inline QSize twipsToPixels(QSize twips) {
    return {twipsToPixels(twips.width()), twipsToPixels(twips.height())};
}

/// A colour written as 0xBBGGRR.
inline QColor colourFromBgr(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
}
inline std::uint32_t colourToBgr(const QColor& colour) {
    return std::uint32_t(colour.blue()) << 16 | std::uint32_t(colour.green()) << 8 |
           std::uint32_t(colour.red());
}

/// The background of the palette's frames, check boxes and option buttons.
inline QColor paletteBackground() { return colourFromBgr(0xE9ECED); }

}  // namespace ovelin
