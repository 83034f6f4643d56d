/*
 * Sets up one page of a PDF source for a callback: the page's object, resources, matrix and
 * default colour spaces go into a `PageRun`, the callback runs on it, and the colour spaces are
 * dropped whether or not it throws.
 */
#include "drawing/pdf/page_run.h"

#include "drawing/pdf/fragment.h"
#include "drawing/pdf/import_colour.h"

namespace ovelin::drawing {

void callPageRun(const std::string& what, const PdfFragment& fragment,
                 void (*run)(fz_context*, const PageRun&, void*), void* data) {
    withMupdf(what, [&](fz_context* context) {
        PageRun page;
        page.document = static_cast<pdf_document*>(fragment.source->document());
        page.page = static_cast<pdf_obj*>(fragment.source->pageObject(context, fragment.page));
        // A page may take its /Resources from a parent node of the page tree, so a plain lookup on
        // the page could miss them.
        page.resources = pdf_dict_get_inheritable(context, page.page, PDF_NAME(Resources));
        const Matrix& m = fragment.toShape;
        page.toShape = {static_cast<float>(m.a), static_cast<float>(m.b), static_cast<float>(m.c),
                        static_cast<float>(m.d), static_cast<float>(m.e), static_cast<float>(m.f)};
        fz_default_colorspaces* base = nullptr;
        fz_try(context) {
            base = fz_new_default_colorspaces(context);
            // Set before the page's resources are read, so that a /DefaultCMYK there overrides the
            // intent. The intent is borrowed and not dropped here.
            if (fz_colorspace* intent = pdf_document_output_intent(context, page.document))
                fz_set_default_output_intent(context, base, intent);
            // Marked first, a /DefaultCMYK (or grey, or RGB) of a profile is that profile's space.
            markIccSpaces(context, page.resources);
            page.defaults = pdf_update_default_colorspaces(context, base, page.resources);
            pdf_read_ocg(context, page.document);  // What optional content shows in print.
            run(context, page, data);
        }
        fz_always(context) {
            // `defaults` is a reference of its own, to `base` or to a changed copy, so each needs
            // its drop.
            fz_drop_default_colorspaces(context, page.defaults);
            fz_drop_default_colorspaces(context, base);
        }
        fz_catch(context) { fz_rethrow(context); }
    });
}

}  // namespace ovelin::drawing
