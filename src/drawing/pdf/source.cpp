#include <mupdf/pdf.h>

#include "drawing/pdf/fragment.h"
#include "drawing/pdf/mupdf.h"
#include "host/error.h"

namespace ovelin::drawing {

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
        fz_stream* stream = fz_open_memory(
            context, reinterpret_cast<const unsigned char*>(opened.bytes_.data()), opened.bytes_.size());
        fz_try(context) { opened.document_ = pdf_open_document_with_stream(context, stream); }
        fz_always(context) { fz_drop_stream(context, stream); }
        fz_catch(context) { fz_rethrow(context); }
        auto* document = static_cast<pdf_document*>(opened.document_);
        locked = pdf_needs_password(context, document) && !pdf_authenticate_password(context, document, "");
        if (!locked) pages = pdf_count_pages(context, document);
    });
    if (locked) throw HostError(quoted + "有密码保护，无法打开");
    if (pages <= 0) throw HostError(quoted + "没有页面，或已损坏得找不到页面");
    return source;
}

PdfSource::~PdfSource() {
    if (!document_) return;
    try {
        withMupdf({}, [this](fz_context* context) {
            pdf_drop_document(context, static_cast<pdf_document*>(document_));
        });
    } catch (const HostError&) {
        // Nothing more can be done for a document that cannot even be closed.
    }
}

}  // namespace ovelin::drawing
