#include <mupdf/pdf.h>

#include "drawing/pdf/fragment.h"
#include "drawing/pdf/mupdf.h"
#include "host/error.h"

namespace ovelin::drawing {
namespace {

/// Shows optional content as the file's default configuration says. MuPDF starts from the first of the
/// alternative configurations when there are any; printers start from the default one.
void showDefaultOptionalContent(fz_context* context, pdf_document* document) {
    pdf_obj* properties = pdf_dict_getp(context, pdf_trailer(context, document), "Root/OCProperties");
    pdf_obj* groups = pdf_dict_get(context, properties, PDF_NAME(OCGs));
    pdf_obj* standard = pdf_dict_get(context, properties, PDF_NAME(D));
    if (!pdf_is_array(context, groups) || !pdf_is_dict(context, standard)) return;
    pdf_read_ocg(context, document);
    const bool allOff =
        pdf_name_eq(context, pdf_dict_get(context, standard, PDF_NAME(BaseState)), PDF_NAME(OFF));
    pdf_obj* on = pdf_dict_get(context, standard, PDF_NAME(ON));
    pdf_obj* off = pdf_dict_get(context, standard, PDF_NAME(OFF));
    const int count = std::min(pdf_count_layers(context, document), pdf_array_len(context, groups));
    for (int layer = 0; layer < count; ++layer) {
        pdf_obj* group = pdf_array_get(context, groups, layer);
        bool shown = !allOff;
        if (pdf_array_contains(context, on, group)) shown = true;
        if (pdf_array_contains(context, off, group)) shown = false;
        pdf_enable_layer(context, document, layer, shown);
    }
}

/// Whether the page tree holds page `page`, from 0.
bool hasPage(fz_context* context, pdf_document* document, int page) {
    volatile bool found = false;
    fz_try(context) { found = pdf_lookup_page_obj(context, document, page) != nullptr; }
    fz_catch(context) { found = false; }
    return found;
}

/// The pages that the page tree really holds. Its count may lie: a damaged or hostile file can claim
/// more pages than it has objects.
int countPages(fz_context* context, pdf_document* document) {
    const int claimed = std::min(pdf_count_pages(context, document), pdf_xref_len(context, document));
    if (claimed <= 0 || hasPage(context, document, claimed - 1)) return std::max(claimed, 0);
    int found = 0, missing = claimed - 1;  // Page `found - 1` is there, page `missing` is not.
    while (missing - found > 0) {
        const int middle = found + (missing - found) / 2;
        if (hasPage(context, document, middle))
            found = middle + 1;
        else
            missing = middle;
    }
    return found;
}

/// Opens the file on `bytes`, which must outlive it, showing its optional content as a printer does.
/// Null when the file wants a password.
pdf_document* openDocument(fz_context* context, const std::string& bytes) {
    fz_stream* stream =
        fz_open_memory(context, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    pdf_document* document = nullptr;
    fz_try(context) { document = pdf_open_document_with_stream(context, stream); }
    fz_always(context) { fz_drop_stream(context, stream); }
    fz_catch(context) { fz_rethrow(context); }
    if (pdf_needs_password(context, document) && !pdf_authenticate_password(context, document, "")) {
        pdf_drop_document(context, document);
        return nullptr;
    }
    fz_try(context) { showDefaultOptionalContent(context, document); }
    fz_catch(context) {
        // Damaged optional content leaves MuPDF's own choice of what shows.
    }
    return document;
}

}  // namespace

PdfSource::PdfSource(std::string bytes, std::string name)
    : bytes_(std::move(bytes)), name_(std::move(name)) {}

std::shared_ptr<const PdfSource> PdfSource::fromBytes(std::string bytes, std::string name) {
    std::shared_ptr<PdfSource> source(new PdfSource(std::move(bytes), std::move(name)));
    const std::string quoted = "“" + source->name_ + "”";
    if (source->bytes_.empty()) throw HostError(quoted + "是空文件，不是 PDF");
    bool locked = false;
    int pages = 0;
    PdfSource& opened = *source;
    withMupdf("无法打开 PDF 文件" + quoted, [&](fz_context* context) {
        auto* document = openDocument(context, opened.bytes_);
        opened.document_ = document;
        locked = !document;
        if (locked) return;
        pages = countPages(context, document);
        opened.pages_ = pages;
        opened.miscounted_ = pages != pdf_count_pages(context, document);
        // Finding a page by its number then takes no walk through the page tree, which is never changed.
        // MuPDF sizes its map by the tree's own count, so only a true count may have one. The map is
        // copied and given back at once: while MuPDF holds it, each page found through it keeps one more
        // reference to its dictionary, which then outlives the document.
        if (!opened.miscounted_) {
            pdf_load_page_tree(context, document);
            const int* map = document->fwd_page_map;
            if (map && document->map_page_count == pages) opened.pageNumbers_.assign(map, map + pages);
            pdf_drop_page_tree(context, document);
        }
    });
    if (locked) throw HostError(quoted + "有密码保护，无法打开");
    if (pages <= 0) throw HostError(quoted + "没有页面，或已损坏得找不到页面");
    return source;
}

PdfSource::~PdfSource() {
    if (!document_) return;
    try {
        withMupdf({}, [this](fz_context* context) {
            auto* document = static_cast<pdf_document*>(document_);
            pdf_drop_document(context, document);
        });
    } catch (const HostError&) {
        // Nothing more can be done for a document that cannot even be closed.
    }
}

void* PdfSource::document() const {
    if (isMupdfHomeThread()) return document_;
    return threadDocument(shared_from_this(), [this](fz_context* context) {
        pdf_document* document = openDocument(context, bytes_);
        if (!document) fz_throw(context, FZ_ERROR_GENERIC, "文件有密码保护");
        return static_cast<void*>(document);
    });
}

void* PdfSource::pageObject(fz_context* context, int page) const {
    // A thread's own copy of the file numbers its objects as the file does.
    auto* document = static_cast<pdf_document*>(this->document());
    const int number = page >= 0 && page < static_cast<int>(pageNumbers_.size()) ? pageNumbers_[page] : 0;
    if (number > 0 && number < pdf_xref_len(context, document)) {
        // The document's table of objects holds the dictionary for as long as the document is open.
        pdf_obj* object = pdf_load_object(context, document, number);
        pdf_drop_obj(context, object);
        if (pdf_is_dict(context, object)) return object;
    }
    return pdf_lookup_page_obj(context, document, page);
}

}  // namespace ovelin::drawing
