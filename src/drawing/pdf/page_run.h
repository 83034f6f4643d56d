#pragma once

#include <string>

#include "drawing/pdf/mupdf.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

// Every run of a page's operators through MuPDF's interpreter, the import's and the walk over what an
// embedded object uses, starts from the same state: what printing of that page would see.

namespace ovelin::drawing {

struct PdfFragment;

/// What a run of a fragment's page needs besides its device. MuPDF owns all of it.
struct PageRun {
    pdf_document* document = nullptr;
    pdf_obj* page = nullptr;  ///< The page's dictionary: the run needs no more, and loading the page would
                              ///< read its links and annotations too.
    pdf_obj* resources = nullptr;
    /// The page's own default colour spaces, then the file's output intent where it has none.
    fz_default_colorspaces* defaults = nullptr;
    fz_matrix toShape;  ///< From the page's space straight to the fragment's shape, the page's own transform
                        ///< left out.
};

/// Runs `run(context, page, data)` inside withMupdf(`what`) for the page of `fragment`, with its ICC-based
/// spaces marked and the optional content that shows in print chosen. `run` may jump; like any body of
/// withMupdf it keeps no C++ object with a destructor alive, and releases what it makes in its own
/// fz_always.
void callPageRun(const std::string& what, const PdfFragment& fragment,
                 void (*run)(fz_context*, const PageRun&, void*), void* data);

/// callPageRun for a lambda, which may capture by reference.
template <typename F>
void withPageRun(const std::string& what, const PdfFragment& fragment, F&& run) {
    callPageRun(
        what, fragment,
        [](fz_context* context, const PageRun& page, void* data) { (*static_cast<F*>(data))(context, page); },
        &run);
}

}  // namespace ovelin::drawing
