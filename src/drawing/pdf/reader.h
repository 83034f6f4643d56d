#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drawing/model/drawing.h"
#include "drawing/pdf/fragment.h"

// Reading PDF files into drawings. Opening is cheap: every page becomes one clip container whose contents
// are the page as it came, and they are parsed into our own shapes only when something first looks inside
// (Contents::shapes()). Nothing of the file's ink is lost either way: what our shapes cannot express is
// kept as an embedded object that prints as it did.

namespace ovelin::drawing {

/// A drawing read from a file, and what was found damaged on the way, in words fit to show.
struct Reading {
    Drawing drawing;
    std::vector<std::string> warnings;
};

/// One page of a PDF as it goes onto a layer.
struct ImportedPage {
    /// The page's BleedBox, else its CropBox, else its MediaBox, in millimetres, turned as the page is shown.
    Size size;
    /// A clip container without fill or outline, the rectangle of that box centred on (0, 0), holding the
    /// page's contents, unparsed.
    Shape container;
    /// The page's own transparency group, where it has one.
    std::optional<PageGroup> group;
    /// Its MediaBox was of no size or past any page, and Letter was taken for it, or its UserUnit was, and
    /// the unit of one point.
    bool guessed = false;
};

/// Each page of the file becomes one page of the drawing, of its size, holding its container on "图层 1".
/// Throws HostError naming `name` for bytes that are no PDF, an encrypted file or one without pages. A file
/// that had to be repaired opens with a warning.
Reading readPdf(std::shared_ptr<const PdfSource> source);
Reading readPdf(std::string bytes, std::string name);
/// Also throws HostError when the file cannot be read.
Reading readPdf(const std::filesystem::path& file);

int pageCount(const PdfSource& source);
/// The transparency group of page `page`, from 0, of the source; nothing for a page without one. Throws
/// HostError for a page that cannot be read.
std::optional<PageGroup> pageGroupOf(const PdfSource& source, int page);
/// Page `page`, from 0, of the source. Throws HostError for a page that does not exist or cannot be read.
ImportedPage importPage(std::shared_ptr<const PdfSource> source, int page);

/// The contents of a whole imported page, parsed on first use; also for documents that stored the
/// fragment. `page.content` must be empty.
std::shared_ptr<const Contents> pageContents(std::shared_ptr<const PdfFragment> page);

/// The shapes of a fragment, in the shape space of `fragment.toShape`, back to front. A page that cannot be
/// parsed comes back as one embedded object that prints it as it is.
std::vector<Shape> parseFragment(const std::shared_ptr<const PdfFragment>& fragment);

/// An embedded object (type 12) that prints `fragment` as it is: its path is the fragment's bounds.
Shape embeddedObject(std::shared_ptr<const PdfFragment> fragment);

/// A drawing of another program by the file's extension: PDF (and PDF-based .ai) files are read; for the
/// formats we cannot read, the error says so and suggests exporting a PDF.
Reading readForeignFile(const std::filesystem::path& file);

}  // namespace ovelin::drawing
