#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/geometry.h"
#include "host/shape.h"

struct fz_context;

namespace ovelin::drawing {

/// The bytes of an imported PDF file, opened once and shared by everything taken from it. Documents keep
/// it for as long as any of its content is in them; `.ovl` files store the bytes.
class PdfSource : public std::enable_shared_from_this<PdfSource> {
public:
    /// Throws HostError naming `name` when the bytes are no PDF that MuPDF can open.
    static std::shared_ptr<const PdfSource> fromBytes(std::string bytes, std::string name);
    ~PdfSource();
    PdfSource(const PdfSource&) = delete;
    PdfSource& operator=(const PdfSource&) = delete;

    const std::string& bytes() const { return bytes_; }
    /// The file's name, for messages.
    const std::string& name() const { return name_; }
    /// A pdf_document*, opened on `bytes`, for the calling thread; for drawing/pdf only, inside withMupdf.
    /// Threads other than MuPDF's home thread each open the file once more for themselves.
    void* document() const;
    /// The pages that the file really holds, at least one.
    int pageCount() const { return pages_; }
    /// Whether the file claims another number of pages than it holds.
    bool isMiscounted() const { return miscounted_; }
    /// The dictionary (a pdf_obj*, which the document owns) of page `page`, from 0; for drawing/pdf only,
    /// inside withMupdf. Throws MuPDF's error for a page that does not exist.
    void* pageObject(fz_context* context, int page) const;

private:
    PdfSource(std::string bytes, std::string name);

    std::string bytes_;
    std::string name_;
    void* document_ = nullptr;
    int pages_ = 0;
    bool miscounted_ = false;
    /// The object number of each page, read from the page tree once; empty for a tree whose count lies.
    std::vector<int> pageNumbers_;
};

/// Content of an imported PDF kept in its file's own terms: a whole page as it came, or a piece of one
/// that our shapes cannot express (a mesh, an object that only prints right as it is).
struct PdfFragment {
    std::shared_ptr<const PdfSource> source;
    int page = 0;  ///< From 0, in the source.
    /// Empty for the page's own contents. Otherwise a content stream over the page's resources.
    std::string content;
    /// From the page's PDF space (points, y up, the page's own rotation left out) to the shape's own space.
    Matrix toShape;
    /// The area the fragment paints in the shape's own space; for a page, its bleed box.
    Box bounds;

    /// What it prints with, walked once (see contentsUsed); a copy of the fragment starts without.
    struct UsedCache {
        UsedCache() = default;
        UsedCache(const UsedCache&) {}
        UsedCache& operator=(const UsedCache&) { return *this; }
        std::mutex lock;
        std::shared_ptr<const HostEmbeddedContents> value;
    };
    mutable UsedCache used;
};

/// The colour spaces, images and fonts that `fragment` prints with, walking its content and the forms,
/// patterns and Type 3 glyphs it reaches once; later calls give the same answer. Throws HostError when
/// MuPDF cannot interpret it.
std::shared_ptr<const HostEmbeddedContents> contentsUsed(const PdfFragment& fragment);

}  // namespace ovelin::drawing
