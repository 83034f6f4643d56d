#include "drawing/pdf/mupdf.h"

#include <mupdf/fitz.h>

#include "host/error.h"

namespace ovelin::drawing {

fz_context* mupdfContext() {
    static fz_context* const context = [] {
        fz_context* made = fz_new_context(nullptr, nullptr, 256 << 20);
        if (!made) throw HostError("无法启动 PDF 引擎");
        fz_register_document_handlers(made);
        // Warnings about damaged files reach the user through the readers, not the terminal.
        fz_set_warning_callback(
            made, [](void*, const char*) {}, nullptr);
        return made;
    }();
    return context;
}

void callMupdf(const std::string& what, void (*body)(fz_context*, void*), void* data) {
    fz_context* context = mupdfContext();
    const char* failure = nullptr;
    fz_try(context) { body(context, data); }
    fz_catch(context) { failure = fz_caught_message(context); }
    if (failure) throw HostError(what.empty() ? std::string(failure) : what + "：" + failure);
}

}  // namespace ovelin::drawing
