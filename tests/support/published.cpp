/*
 * Runs a PDF page through MuPDF with a device that writes down what is painted instead of drawing
 * it. readPublishedPage opens the bytes from memory, reads the page's boxes, installs three
 * callbacks on a Recorder and runs the page; strokePath, fillPath and fillText then append to the
 * PublishedPage that the Recorder points to. Coordinates pass through the matrix MuPDF gives with
 * the call, into device space, and then through `toPage`, back to the page's space in millimetres.
 * An exception that leaves withMupdf becomes a test failure.
 */
#include "support/published.h"

#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "drawing/pdf/mupdf.h"

namespace ovelin::test {
namespace {

/// A device that writes down what the page paints into a PublishedPage made outside MuPDF's error frame.
struct Recorder {
    // Has to stay the first member: MuPDF passes the callbacks a pointer to this, and recorder()
    // casts it to the whole struct.
    fz_device base;
    PublishedPage* page;
    fz_matrix toPage;  ///< From the device's space back to the page's, in millimetres.
};

Recorder& recorder(fz_device* device) { return *reinterpret_cast<Recorder*>(device); }

Point toMm(const Recorder& r, fz_point p) {
    const fz_point mapped = fz_transform_point(p, r.toPage);
    return {mapped.x, mapped.y};
}

Box boxToMm(const Recorder& r, fz_rect rect) {
    // Neither kind of rectangle has an extent worth mapping, so both give a default Box.
    if (fz_is_empty_rect(rect) || fz_is_infinite_rect(rect)) return {};
    const fz_rect mapped = fz_transform_rect(rect, r.toPage);
    return Box::between({mapped.x0, mapped.y0}, {mapped.x1, mapped.y1});
}

/// Follows a path into subpaths of points; curves in sixteen lines each.
struct Walk {
    const Recorder* recorder;
    fz_matrix ctm;
    std::vector<std::vector<Point>>* paths;
    // Both are kept in the path's own space; only the points stored by add() are transformed.
    fz_point start, at;

    static Walk& of(void* arg) { return *static_cast<Walk*>(arg); }
    // Appends to the newest subpath, so a moveTo must have come first.
    void add(fz_point p) { paths->back().push_back(toMm(*recorder, fz_transform_point(p, ctm))); }
    void moveTo(fz_point p) {
        paths->emplace_back();
        start = at = p;
        add(p);
    }
    void lineTo(fz_point p) {
        at = p;
        add(p);
    }
    void curveTo(fz_point c1, fz_point c2, fz_point to) {
        const fz_point from = at;
        // Evaluates the cubic Bézier at sixteen even steps. It begins at 1 because the starting
        // point is already stored; halfway the weights are 1/8, 3/8, 3/8 and 1/8, and at i = 16
        // only `to` has weight, so the curve ends exactly there.
        for (int i = 1; i <= 16; ++i) {
            const float t = i / 16.0f, u = 1 - t;
            const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            add({a * from.x + b * c1.x + c * c2.x + d * to.x, a * from.y + b * c1.y + c * c2.y + d * to.y});
        }
        at = to;
    }
};

// The order of the entries is MuPDF's. The three null ones are optional shorthand curves, which
// fz_walk_path passes to the general curve function instead.
const fz_path_walker kWalker = {
    [](fz_context*, void* arg, float x, float y) {
        Walk::of(arg).moveTo({x, y});
    },
    [](fz_context*, void* arg, float x, float y) {
        Walk::of(arg).lineTo({x, y});
    },
    [](fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
        Walk::of(arg).curveTo({x1, y1}, {x2, y2}, {x3, y3});
    },
    [](fz_context*, void* arg) {
        // Closing draws a line back to the start, so a closed subpath ends with the point it began
        // with.
        Walk& w = Walk::of(arg);
        w.lineTo(w.start);
    },
    nullptr,
    nullptr,
    nullptr,
    [](fz_context*, void* arg, float x0, float y0, float x1, float y1) {
        // A rectangle gives five points, the last equal to the first, just like a closed path of
        // four corners.
        Walk& w = Walk::of(arg);
        w.moveTo({x0, y0});
        w.lineTo({x1, y0});
        w.lineTo({x1, y1});
        w.lineTo({x0, y1});
        w.lineTo({x0, y0});
    },
};

// Records each subpath as a stroke of its own, all with the path's width. That width is scaled by
// the square root of the matrix's change in area: stretching by 2 across and 8 up gives a factor
// of 4. Colour and opacity are ignored, so a white stroke is recorded as well.
void strokePath(fz_context* context, fz_device* device, const fz_path* path, const fz_stroke_state* stroke,
                fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params) {
    Recorder& r = recorder(device);
    std::vector<std::vector<Point>> paths;
    Walk walk{&r, ctm, &paths, {0, 0}, {0, 0}};
    fz_walk_path(context, path, &kWalker, &walk);
    // The line width in millimetres, as the path's matrix scales it.
    const double width = (stroke ? stroke->linewidth : 1) * fz_matrix_expansion(fz_concat(ctm, r.toPage));
    for (std::vector<Point>& points : paths) r.page->strokes.push_back({std::move(points), width});
}

void fillPath(fz_context* context, fz_device* device, const fz_path* path, int, fz_matrix ctm, fz_colorspace*,
              const float*, float, fz_color_params) {
    Recorder& r = recorder(device);
    // One box for the whole path, however many subpaths it has; the null stroke state asks for the
    // bounds of the fill alone.
    r.page->fills.push_back(boxToMm(r, fz_bound_path(context, path, nullptr, ctm)));
}

void fillText(fz_context* context, fz_device* device, const fz_text* text, fz_matrix ctm, fz_colorspace*,
              const float*, float, fz_color_params) {
    Recorder& r = recorder(device);
    for (const fz_text_span* span = text->head; span; span = span->next)
        for (int i = 0; i < span->len; ++i) {
            const fz_text_item& item = span->items[i];
            // A negative glyph index marks a further character of a glyph already placed, as with
            // a ligature, and paints nothing itself.
            if (item.gid < 0) continue;
            // The span's matrix gives size and slant for all its items; the position comes from
            // each item and replaces the translation.
            fz_matrix trm = span->trm;
            trm.e = item.x;
            trm.f = item.y;
            const fz_rect box = fz_bound_glyph(context, span->font, item.gid, fz_concat(trm, ctm));
            r.page->glyphs.push_back({item.ucs, boxToMm(r, box)});
        }
}

// Looks the box up on the page and then on its parents in the page tree. A missing value, or one
// that is no array, gives `otherwise`; 72 points become 25.4 mm.
Box pageBox(fz_context* context, pdf_obj* page, pdf_obj* key, const Box& otherwise) {
    pdf_obj* value = pdf_dict_get_inheritable(context, page, key);
    if (!pdf_is_array(context, value)) return otherwise;
    const fz_rect rect = pdf_to_rect(context, value);
    return Box::between({rect.x0 * kMmPerPoint, rect.y0 * kMmPerPoint},
                        {rect.x1 * kMmPerPoint, rect.y1 * kMmPerPoint});
}

struct Job {
    const std::string* pdf;
    int page;
    PublishedPage* out;
};

}  // namespace

PublishedPage readPublishedPage(const std::string& pdf, int page) {
    PublishedPage out;
    Job job{&pdf, page, &out};
    try {
        drawing::withMupdf("读取 PDF", [&job](fz_context* context) {
            fz_buffer* buffer = nullptr;
            fz_stream* stream = nullptr;
            pdf_document* document = nullptr;
            pdf_page* loaded = nullptr;
            fz_device* device = nullptr;
            // fz_try jumps out on an error, and a local changed inside it may lose its value then.
            // fz_var guards against that, so the cleanup sees the pointers as last assigned.
            fz_var(buffer);
            fz_var(stream);
            fz_var(document);
            fz_var(loaded);
            fz_var(device);
            fz_try(context) {
                buffer = fz_new_buffer_from_copied_data(
                    context, reinterpret_cast<const unsigned char*>(job.pdf->data()), job.pdf->size());
                stream = fz_open_buffer(context, buffer);
                document = pdf_open_document_with_stream(context, stream);
                // MuPDF counts pages from 0.
                loaded = pdf_load_page(context, document, job.page - 1);
                PublishedPage& p = *job.out;
                // Read first, because the other two boxes fall back on it.
                p.media = pageBox(context, loaded->obj, PDF_NAME(MediaBox), {});
                p.trim = pageBox(context, loaded->obj, PDF_NAME(TrimBox), p.media);
                p.bleed = pageBox(context, loaded->obj, PDF_NAME(BleedBox), p.media);
                fz_rect mediabox;
                fz_matrix pageToDevice;
                pdf_page_transform(context, loaded, &mediabox, &pageToDevice);
                // The device comes zeroed, and MuPDF skips callbacks that are null, so images,
                // clips and shadings leave no record.
                Recorder* r = reinterpret_cast<Recorder*>(fz_new_device_of_size(context, sizeof(Recorder)));
                device = &r->base;
                r->page = job.out;
                // Undoes MuPDF's page transform, which turns the page to y down, and then scales
                // points to millimetres.
                r->toPage = fz_concat(fz_invert_matrix(pageToDevice), fz_scale(kMmPerPoint, kMmPerPoint));
                device->stroke_path = strokePath;
                device->fill_path = fillPath;
                device->fill_text = fillText;
                // The page's own transform is applied by the run.
                pdf_run_page(context, loaded, device, fz_identity, nullptr);
                fz_close_device(context, device);
            }
            fz_always(context) {
                // Released in reverse order of making. After an early error the later pointers are
                // still null, which MuPDF's drop functions accept.
                fz_drop_device(context, device);
                fz_drop_page(context, &loaded->super);
                pdf_drop_document(context, document);
                fz_drop_stream(context, stream);
                fz_drop_buffer(context, buffer);
            }
            // Passes the error on to withMupdf once the cleanup is done.
            fz_catch(context) { fz_rethrow(context); }
        });
    } catch (const std::exception& error) {
        // The result then holds whatever was recorded before the error.
        ADD_FAILURE() << error.what();
    }
    return out;
}

int publishedPageCount(const std::string& pdf) {
    // Stays 0 when the file cannot be opened, besides the failure recorded below.
    int count = 0;
    try {
        drawing::withMupdf("读取 PDF", [&](fz_context* context) {
            fz_buffer* buffer = nullptr;
            fz_stream* stream = nullptr;
            pdf_document* document = nullptr;
            fz_var(buffer);
            fz_var(stream);
            fz_var(document);
            fz_try(context) {
                buffer = fz_new_buffer_from_copied_data(
                    context, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
                stream = fz_open_buffer(context, buffer);
                document = pdf_open_document_with_stream(context, stream);
                count = pdf_count_pages(context, document);
            }
            fz_always(context) {
                pdf_drop_document(context, document);
                fz_drop_stream(context, stream);
                fz_drop_buffer(context, buffer);
            }
            fz_catch(context) { fz_rethrow(context); }
        });
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    return count;
}

}  // namespace ovelin::test
