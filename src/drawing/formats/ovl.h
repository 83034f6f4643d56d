#pragma once

#include <filesystem>
#include <vector>

#include "drawing/model/drawing.h"

// Our own documents: a zip of one JSON description and of blobs (pixels, image files, font programs,
// imported PDF files). Everything of the model is kept exactly, and what copies share (paths, texts,
// bitmaps, images, contents, inks, fonts, PDF sources) is written once and shared again when read.
//
// The archive holds "mimetype" (stored first, uncompressed), "document.json" and "blobs/N". The description
// has "format" ("ovelin"), "version", "info", "blobs" (how many), the tables "inks", "paths", "sources",
// "fragments", "images", "bitmaps", "fonts", "texts" and "contents", then "master" and "pages". Shapes
// refer to table entries by index, and an entry only to entries before it. Numbers are written so that
// they read back to the same double. An image is either its file ("file": a JPEG, PNG, TIFF or PSD as it
// came), its samples and alpha deflated as the program keeps a picture it painted ("packed"), or its
// samples and alpha, each row stored as differences from the pixel to its left. Contents
// that are an imported PDF page still as it came keep only their fragment and are parsed when looked at.

namespace ovelin::drawing {

/// The version that saveOvl writes. Files of a later version are refused.
inline constexpr int kOvlVersion = 2;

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
