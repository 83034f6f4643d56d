#pragma once

#include <string>

#include "host/handles.h"
#include "host/kinds.h"

namespace ovelin {

class HostBitmapPaletteEntry {
public:
    /// A free colour: changing it changes nothing in the bitmap.
    HostColor Color() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
    int index_ = 0;
};

/// The inks of a duotone, darkest last; empty for other modes.
class HostBitmapPalette {
public:
    int Count() const;
    /// 1-based. Throws HostError outside 1..Count().
    HostBitmapPaletteEntry Item(int index) const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
};

/// The picture of a bitmap shape. Its pixels are shared and immutable: a change makes a new picture.
class HostBitmap {
public:
    ImageMode Mode() const;
    int SizeWidth() const;  ///< Pixels.
    int SizeHeight() const;
    /// Whole dots per inch, as the picture lies on the page.
    int ResolutionX() const;
    int ResolutionY() const;
    /// Whether some of its pixels let what lies below show through: it has alpha, and not all of it is
    /// wholly opaque.
    bool Transparent() const;
    /// Whether the shape shows only part of its picture.
    bool Cropped() const;
    /// Throws away the pixels outside what shows, keeping the look.
    void Crop();
    /// Converts the pixels to another mode (drawing/colour for the colours); the shape keeps its handle.
    void ConvertTo(ImageMode mode);
    HostBitmapPalette Palette() const;
    /// Applies a named effect with its parameter text. Known: "Channel Mixer", whose parameters are
    /// "ChannelMixerEffect InputColourModel=...,OutputChannel=...,Level1=c|m|y|k,..."; others throw
    /// HostError.
    void ApplyEffect(const std::string& name, const std::string& parameters);

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
};

}  // namespace ovelin
