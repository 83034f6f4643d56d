// What an embedded object prints with: its content runs through MuPDF's interpreter, which reaches its forms,
// patterns and Type 3 glyphs, into a device that only takes notes.

#include <algorithm>
#include <cmath>
#include <string_view>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include "drawing/pdf/budget.h"
#include "drawing/pdf/fragment.h"
#include "drawing/pdf/import_colour.h"
#include "drawing/pdf/import_font.h"
#include "drawing/pdf/mupdf.h"
#include "drawing/pdf/page_run.h"
#include "host/error.h"

namespace ovelin::drawing {
namespace {

/// Plain data only: a MuPDF error may jump over anything that runs in the device.
struct Notes {
    HostEmbeddedContents found;
    int maskDepth = 0;  ///< Inside a soft mask, which paints no ink.
};

// MuPDF hands the callbacks a plain fz_device pointer, so base has to stay the first member: only
// then do the device and the NoteDevice share one address. The Notes are borrowed, not owned.
struct NoteDevice {
    fz_device base;
    Notes* notes;
};

// Valid only for a device that newNoteDevice made, since the cast is unchecked.
Notes& notesOf(fz_device* device) { return *reinterpret_cast<NoteDevice*>(device)->notes; }

// Keeps the list in order of first appearance. The search is linear, comparing with the item
// type's own ==.
template <typename T>
void addOnce(std::vector<T>& list, T item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

// Sorts a MuPDF colour space into the host's ink types. A null space returns the default
// HostInkSpace, and so does the type field for a kind the switch does not name.
HostInkSpace inkSpaceOf(fz_context* context, fz_colorspace* space) {
    HostInkSpace ink;
    if (!space) return ink;
    // A palette is judged by the space its entries are in, so this has to come before the profile
    // and type are asked for.
    if (fz_colorspace_is_indexed(context, space)) space = space->u.indexed.base;
    ink.iccBased = iccProfileNumber(context, space) >= 0;
    switch (fz_colorspace_type(context, space)) {
    case FZ_COLORSPACE_GRAY: ink.type = ColorType::Gray; break;
    case FZ_COLORSPACE_RGB:
    case FZ_COLORSPACE_BGR: ink.type = ColorType::RGB; break;
    case FZ_COLORSPACE_CMYK: ink.type = ColorType::CMYK; break;
    case FZ_COLORSPACE_LAB: ink.type = ColorType::Lab; break;
    case FZ_COLORSPACE_SEPARATION: {
        ink.type = ColorType::Spot;
        // Bounded because alone holds FZ_MAX_COLORS entries and is indexed by i below.
        const int n = std::min(fz_colorspace_n(context, space), int(FZ_MAX_COLORS));
        for (int i = 0; i < n; ++i) {
            const char* name = fz_colorspace_colorant(context, space, i);
            const std::string_view text = name ? name : "";
            // "None" leaves no mark and "All" means every plate, so neither is an ink to list. A
            // space with nothing else still comes back as Spot, with empty lists.
            if (text.empty() || text == "None" || text == "All") continue;
            float alone[FZ_MAX_COLORS] = {};
            // One ink at full strength with the others at zero, so that the conversion gives the
            // CMYK equivalent of this ink alone.
            alone[i] = 1;
            float cmyk[4] = {};
            fz_convert_color(context, space, alone, fz_device_cmyk(context), cmyk, nullptr,
                             fz_default_color_params);
            HostCmyk equivalent{};
            // Percentages to one decimal: 0.12345 becomes 123.45, rounds to 123 and is kept as
            // 12.3. Clamping first holds the result within 0 to 100.
            for (int c = 0; c < 4; ++c)
                equivalent[size_t(c)] = std::round(std::clamp(cmyk[c], 0.f, 1.f) * 1000) / 10;
            ink.inks.emplace_back(text);
            // Pushed together with the name, after the skip above, so that inks and equivalents
            // stay parallel by index.
            ink.equivalents.push_back(equivalent);
        }
        break;
    }
    default: break;
    }
    return ink;
}

// Blending inside a soft mask is dropped, because it shapes the mask and not the printed artwork.
void noteBlending(fz_device* device, EmbeddedBlending blending) {
    Notes& notes = notesOf(device);
    if (notes.maskDepth == 0) addOnce(notes.found.blending, blending);
}

void noteAlpha(fz_device* device, float alpha) {
    if (alpha < 1) noteBlending(device, EmbeddedBlending::Alpha);
}

// Paint without a colour space, or in one that inkSpaceOf leaves at ColorType::None, is not
// listed.
void notePaint(fz_context* context, fz_device* device, fz_colorspace* space) {
    Notes& notes = notesOf(device);
    if (notes.maskDepth > 0 || !space) return;
    HostInkSpace ink = inkSpaceOf(context, space);
    if (ink.type != ColorType::None) addOnce(notes.found.paint, std::move(ink));
}

void noteFonts(fz_context* context, fz_device* device, const fz_text* text) {
    // A soft mask paints no ink, but the font its text shows in goes with the file all the same.
    Notes& notes = notesOf(device);
    for (const fz_text_span* span = text->head; span; span = span->next) {
        fz_font* font = span->font;
        if (!font) continue;
        HostEmbeddedFont used;
        // Two subsets of one font differ in their tag, as in ABCDEF+Name and GHIJKL+Name; without
        // it they can fall together in addOnce.
        used.name = withoutSubsetTag(fz_font_name(context, font));
        used.type3 = font->t3procs != nullptr;
        // A font the file only names draws with a stand-in: one of the fourteen that MuPDF carries, or
        // another that it marks as such.
        int length = 0;
        // Looked up by the font's full name, not the trimmed one. The length is required by the
        // call but not used.
        const unsigned char* standard = fz_lookup_base14_font(context, fz_font_name(context, font), &length);
        // The data pointers are compared, not the names: a file may embed a font of its own under
        // a standard name, and that one still counts as embedded.
        const bool carried = standard && font->buffer && font->buffer->data == standard;
        // A Type 3 font's glyphs are procedures in the file itself, so it counts as embedded
        // without a font buffer.
        used.embedded = used.type3 || (font->buffer && !font->flags.ft_substitute && !carried);
        addOnce(notes.found.fonts, std::move(used));
    }
}

// Pixels along an edge over that edge's length: 600 pixels along (30, 40) cover 50 mm, and 600 *
// 25.4 / 50 = 304.8 gives 305. An edge of no length, or NaN, gives 0. The cap keeps a tiny edge
// from overflowing int.
int dotsPerInch(int pixels, float x, float y) {
    const double millimetres = std::hypot(x, y);
    if (!(millimetres > 0)) return 0;
    const double dpi = pixels * 25.4 / millimetres;
    return dpi < 1e9 ? static_cast<int>(std::lround(dpi)) : 1000000000;
}

// paint is the colour a stencil mask is filled with, and null for an image that brings its own
// colours.
void noteImage(fz_context* context, fz_device* device, fz_image* image, fz_matrix ctm, fz_colorspace* paint) {
    Notes& notes = notesOf(device);
    if (notes.maskDepth > 0) return;
    HostEmbeddedImage used;
    used.space = inkSpaceOf(context, image->colorspace);
    used.width = image->w;
    used.height = image->h;
    // The image's unit square lands on the shape's space, in millimetres.
    used.resolutionX = dotsPerInch(image->w, ctm.a, ctm.b);
    // (c, d) is the image's vertical edge after placement, as (a, b) is its horizontal one, so a
    // rotated image is measured along its own sides.
    used.resolutionY = dotsPerInch(image->h, ctm.c, ctm.d);
    addOnce(notes.found.images, std::move(used));
    if (paint) notePaint(context, device, paint);
}

void fillPath(fz_context* context, fz_device* device, const fz_path*, int, fz_matrix, fz_colorspace* space,
              const float*, float alpha, fz_color_params) {
    noteAlpha(device, alpha);
    notePaint(context, device, space);
}
void strokePath(fz_context* context, fz_device* device, const fz_path*, const fz_stroke_state*, fz_matrix,
                fz_colorspace* space, const float*, float alpha, fz_color_params) {
    noteAlpha(device, alpha);
    notePaint(context, device, space);
}
void fillText(fz_context* context, fz_device* device, const fz_text* text, fz_matrix, fz_colorspace* space,
              const float*, float alpha, fz_color_params) {
    noteAlpha(device, alpha);
    noteFonts(context, device, text);
    notePaint(context, device, space);
}
void strokeText(fz_context* context, fz_device* device, const fz_text* text, const fz_stroke_state*,
                fz_matrix, fz_colorspace* space, const float*, float alpha, fz_color_params) {
    noteAlpha(device, alpha);
    noteFonts(context, device, text);
    notePaint(context, device, space);
}
// A text clip lays down no ink of its own, so only its fonts are noted; what is painted through it
// arrives in other calls.
void clipText(fz_context* context, fz_device* device, const fz_text* text, fz_matrix, fz_rect) {
    noteFonts(context, device, text);
}
void clipStrokeText(fz_context* context, fz_device* device, const fz_text* text, const fz_stroke_state*,
                    fz_matrix, fz_rect) {
    noteFonts(context, device, text);
}
// Text that is not painted still refers to its font.
void ignoreText(fz_context* context, fz_device* device, const fz_text* text, fz_matrix) {
    noteFonts(context, device, text);
}
void fillShade(fz_context* context, fz_device* device, fz_shade* shade, fz_matrix, float alpha,
               fz_color_params) {
    noteAlpha(device, alpha);
    notePaint(context, device, shade->colorspace);
}
void fillImage(fz_context* context, fz_device* device, fz_image* image, fz_matrix ctm, float alpha,
               fz_color_params) {
    noteAlpha(device, alpha);
    // A soft mask of the image's own; a stencil mask or colour key only cuts it out.
    if (image->mask && !image->mask->imagemask) noteBlending(device, EmbeddedBlending::MaskedImage);
    noteImage(context, device, image, ctm, nullptr);
}
void fillImageMask(fz_context* context, fz_device* device, fz_image* image, fz_matrix ctm,
                   fz_colorspace* space, const float*, float alpha, fz_color_params) {
    noteAlpha(device, alpha);
    noteImage(context, device, image, ctm, space);
}
void beginMask(fz_context*, fz_device* device, fz_rect, int, fz_colorspace*, const float*, fz_color_params) {
    // Noted before the depth goes up: the outermost mask is seen at depth 0 and recorded. The
    // other way round, noteBlending would drop every soft mask.
    noteBlending(device, EmbeddedBlending::SoftMask);
    ++notesOf(device).maskDepth;
}
void beginGroup(fz_context*, fz_device* device, fz_rect, fz_colorspace*, int, int knockout, int blendmode,
                float alpha) {
    if (knockout) noteBlending(device, EmbeddedBlending::Knockout);
    // blendmode also carries flag bits, so the mode is masked out before it is compared.
    if ((blendmode & FZ_BLEND_MODEMASK) != FZ_BLEND_NORMAL) noteBlending(device, EmbeddedBlending::BlendMode);
    noteAlpha(device, alpha);
}
void endMask(fz_context*, fz_device* device) {
    Notes& notes = notesOf(device);
    // Never below zero: noteBlending records only at exactly 0, so a negative depth would silence
    // it for the rest of the run.
    notes.maskDepth = std::max(0, notes.maskDepth - 1);
}

// Callbacks not set here stay null, and MuPDF passes over those. The Notes must outlive the
// device, which keeps only a pointer to them.
fz_device* newNoteDevice(fz_context* context, Notes& notes) {
    fz_device* device = fz_new_device_of_size(context, sizeof(NoteDevice));
    reinterpret_cast<NoteDevice*>(device)->notes = &notes;
    device->fill_path = fillPath;
    device->stroke_path = strokePath;
    device->fill_text = fillText;
    device->stroke_text = strokeText;
    device->clip_text = clipText;
    device->clip_stroke_text = clipStrokeText;
    device->ignore_text = ignoreText;
    device->fill_shade = fillShade;
    device->fill_image = fillImage;
    device->fill_image_mask = fillImageMask;
    device->begin_mask = beginMask;
    device->begin_group = beginGroup;
    device->end_mask = endMask;
    return device;
}

// Runs the fragment's content through a processor into the budget device, which wraps the note
// device, and returns what the callbacks gathered. Failures leave as HostError, and then the notes
// gathered so far are discarded.
HostEmbeddedContents walk(const PdfFragment& fragment) {
    Notes notes;
    // Out here, so that a jump inside the run leaves them as they were set.
    fz_device* device = nullptr;
    // Null until made, so that the cleanup can drop all four wherever the run stopped; MuPDF's
    // drop functions accept null.
    fz_device* budgeted = nullptr;
    pdf_processor* run = nullptr;
    fz_buffer* content = nullptr;
    PaintBudget budget;
    const std::string what =
        "无法读出“" + fragment.source->name() + "”第 " + std::to_string(fragment.page + 1) + " 页的嵌入对象";
    try {
        withPageRun(what, fragment, [&](fz_context* context, const PageRun& page) {
            fz_try(context) {
                spendOnType3Glyphs(context, page.document, page.page, budget);
                device = newNoteDevice(context, notes);
                budgeted = newBudgetDevice(context, device, budget);
                // "Print" is the usage that optional content is judged by, so layers are taken as
                // they are set for printing rather than for viewing.
                run = pdf_new_run_processor(context, budgeted, page.toShape, "Print", nullptr, page.defaults,
                                            nullptr);
                // Empty content stands for the whole page: its own Contents entry is run.
                if (fragment.content.empty()) {
                    pdf_process_contents(context, run, page.document, page.resources,
                                         pdf_dict_get(context, page.page, PDF_NAME(Contents)), nullptr);
                } else {
                    content = fz_new_buffer_from_copied_data(
                        context, reinterpret_cast<const unsigned char*>(fragment.content.data()),
                        fragment.content.size());
                    // A content stream of its own over the page's resources: the glyph procedure
                    // interprets one without a stream object of the file's.
                    pdf_process_glyph(context, run, page.document, page.resources, content);
                }
                // Closed from the source of the calls inwards: the processor may still send calls
                // to the budget device as it finishes, and that device wraps the note device.
                pdf_close_processor(context, run);
                fz_close_device(context, budgeted);
                fz_close_device(context, device);
            }
            fz_always(context) {
                pdf_drop_processor(context, run);
                fz_drop_buffer(context, content);
                fz_drop_device(context, budgeted);
                fz_drop_device(context, device);
            }
            // Passes the error on to the handler around this callback, once everything has been
            // dropped.
            fz_catch(context) { fz_rethrow(context); }
        });
    } catch (const HostError&) {
        // Comes first so that a run stopped by its budget can be reported as that; otherwise the
        // original error goes on.
        refuseIfSpent(budget, what);
        throw;
    }
    // found is a member, which a plain return would copy.
    return std::move(notes.found);
}

}  // namespace

// Walks the fragment once and keeps the result with it. The lock is held during the walk, so other
// callers for the same fragment wait and then share the result. If the walk throws, nothing is
// stored and the next call tries again.
std::shared_ptr<const HostEmbeddedContents> contentsUsed(const PdfFragment& fragment) {
    std::lock_guard guard(fragment.used.lock);
    if (!fragment.used.value)
        fragment.used.value = std::make_shared<const HostEmbeddedContents>(walk(fragment));
    return fragment.used.value;
}

}  // namespace ovelin::drawing
