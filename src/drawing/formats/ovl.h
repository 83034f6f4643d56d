#pragma once

#include <filesystem>
#include <vector>

#include "drawing/model/drawing.h"

// Our own documents: a zip of one JSON description and of blobs (pixels, image files, font programs,
// imported PDF files). Everything of the model is kept exactly, and what copies share (paths, texts,
// bitmaps, images, contents, inks, fonts, PDF sources) is written once and shared again when read.

namespace ovelin::drawing {

/// The version that saveOvl writes. Files of a later version are refused.
inline constexpr int kOvlVersion = 1;

/// Writes `drawing` beside `file` and renames it into place: a failed save leaves an old file whole.
/// Throws FileError when the file cannot be written, HostError when the drawing holds what no file can
/// (a coordinate that is not a number).
void saveOvl(const Drawing& drawing, const std::filesystem::path& file);

/// Throws FileError naming the file when it cannot be read, is damaged, or is of a later version.
Drawing loadOvl(const std::filesystem::path& file);

/// The pages of an .ovl, for importing into another document: all of them, or those at the given
/// indices (from 0) in that order. A page that follows its file's master gets the master's size.
/// Throws FileError as loadOvl does, and HostError for an index that the file does not have.
std::vector<Page> importOvlPages(const std::filesystem::path& file, const std::vector<int>& pages = {});

}  // namespace ovelin::drawing
