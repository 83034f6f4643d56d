#pragma once

#include <string>

#include "addin/shared/attempt.h"
#include "host/host.h"

// Colour modes of a document: bitmaps from one mode to another, or every colour and bitmap to CMYK or
// to grey.

namespace ovelin {

enum class ConversionKind { Bitmaps = 0, Gray = 1, Cmyk = 2 };

/// Which bitmaps "图像转换" takes.
enum class SourceMode { All, Cmyk, Rgb, Gray };

struct ConversionOptions {
    ConversionKind kind = ConversionKind::Bitmaps;
    ImageMode target = ImageMode::CMYK;
    SourceMode source = SourceMode::All;
    int resolution = 350;         ///< Dots per inch of re-made bitmaps.
    bool keepResolution = false;  ///< Convert the pixels as they are instead of painting them anew.
    bool allPages = true;
};

/// Empty when every bitmap that the conversion paints anew fits at the resolution; else the refusal.
std::string conversionRefusal(HostDocument document, const ConversionOptions& options);

/// One undo step named after the kind. Shapes on which a host call fails are skipped and counted.
Tally convertColourModes(HostDocument document, const ConversionOptions& options);

/// The undo step's name and the closing message of each kind.
std::string conversionName(ConversionKind kind);
std::string conversionMessage(ConversionKind kind);

}  // namespace ovelin
