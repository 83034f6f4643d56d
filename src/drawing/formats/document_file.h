#pragma once

#include <filesystem>

#include "drawing/pdf/reader.h"

namespace ovelin::drawing {

/// A file that opens as a document, chosen by its extension: our own .ovl; a bitmap file (JPEG, PNG, BMP,
/// GIF, TIFF, PSD with its visible layers apart), as one page of its size; or another program's drawing (PDF;
/// for those we cannot read, the error says what to do instead). Throws HostError naming the file.
Reading readDocumentFile(const std::filesystem::path& file);

}  // namespace ovelin::drawing
