// The fragment's operators go through MuPDF's interpreter into a processor that writes them out again as
// they came, except that text is drawn as paths: the processor keeps the text state itself, as the
// interpreter hands it no more than the operators.

#include "drawing/pdf/outline_text.h"

#include <vector>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include "drawing/pdf/page_run.h"

namespace ovelin::drawing {
namespace {

struct TextState {
    float charSpace = 0, wordSpace = 0, scale = 1, leading = 0, size = 0, rise = 0;
    int render = 0;
    pdf_font_desc* font = nullptr;  ///< Held by the interpreter's resources for the run.
    char fontName[128] = {};        ///< Its name among the resources.
};

/// Plain data and MuPDF objects only: a MuPDF error may jump over the callbacks.
struct Outliner {
    pdf_processor* out = nullptr;
    pdf_processor original{};  ///< The writing processor's own callbacks.
    pdf_document* document = nullptr;
    pdf_obj* resources = nullptr;
    TextState state;
    std::vector<TextState> saved;
    fz_matrix tm = fz_identity, tlm = fz_identity;
    fz_path* clip = nullptr;  ///< Glyph outlines of the text object that add to the clip at its end.
    bool clipping = false;
    int converted = 0;
    bool shown = false;  ///< The fragment shows any text of its own.
    bool named = false;  ///< It sets a font, shown or not.
};

thread_local Outliner* current = nullptr;

// --- Writing paths through the writing processor ---------------------------------------------------

void moveTo(fz_context* context, void* arg, float x, float y) {
    current->original.op_m(context, static_cast<pdf_processor*>(arg), x, y);
}
void lineTo(fz_context* context, void* arg, float x, float y) {
    current->original.op_l(context, static_cast<pdf_processor*>(arg), x, y);
}
void curveTo(fz_context* context, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
    current->original.op_c(context, static_cast<pdf_processor*>(arg), x1, y1, x2, y2, x3, y3);
}
void closePath(fz_context* context, void* arg) {
    current->original.op_h(context, static_cast<pdf_processor*>(arg));
}

void writePath(fz_context* context, const fz_path* path) {
    fz_path_walker walker{};
    walker.moveto = moveTo;
    walker.lineto = lineTo;
    walker.curveto = curveTo;
    walker.closepath = closePath;
    fz_walk_path(context, path, &walker, current->out);
}

/// A path being copied, and the point a subpath starts from until it draws anything: a subpath that draws
/// nothing, such as the lone point a font may give a space, is left out, as a printer that grows fills
/// paints it as a dot.
struct PathCopy {
    fz_path* to;
    float x = 0, y = 0;
    bool pending = false, drawn = false;
};

void startDrawing(fz_context* context, PathCopy& copy) {
    if (copy.pending) fz_moveto(context, copy.to, copy.x, copy.y);
    copy.pending = false;
    copy.drawn = true;
}

/// Adds the subpaths of `from` that draw anything to `to`.
void appendPath(fz_context* context, const fz_path* from, fz_path* to) {
    fz_path_walker walker{};
    walker.moveto = [](fz_context*, void* arg, float x, float y) {
        auto& copy = *static_cast<PathCopy*>(arg);
        copy.x = x, copy.y = y, copy.pending = true, copy.drawn = false;
    };
    walker.lineto = [](fz_context* c, void* arg, float x, float y) {
        auto& copy = *static_cast<PathCopy*>(arg);
        startDrawing(c, copy);
        fz_lineto(c, copy.to, x, y);
    };
    walker.curveto = [](fz_context* c, void* arg, float x1, float y1, float x2, float y2, float x3,
                        float y3) {
        auto& copy = *static_cast<PathCopy*>(arg);
        startDrawing(c, copy);
        fz_curveto(c, copy.to, x1, y1, x2, y2, x3, y3);
    };
    walker.closepath = [](fz_context* c, void* arg) {
        auto& copy = *static_cast<PathCopy*>(arg);
        if (copy.drawn) fz_closepath(c, copy.to);
    };
    PathCopy copy{to};
    fz_walk_path(context, from, &walker, &copy);
}

// --- Showing text ------------------------------------------------------------------------------------

/// Whether the text of the current font can be drawn as paths here.
bool outlinable(fz_context* context) {
    const TextState& s = current->state;
    if (!s.font || !s.font->font || s.font->wmode) return false;
    fz_font* font = s.font->font;
    if (!font->t3procs) return true;
    // Type 3 glyphs are drawn in place, which needs their resources to be those of the fragment's page.
    auto* own = static_cast<pdf_obj*>(font->t3resources);
    return !own || pdf_dict_len(context, own) == 0 || pdf_objcmp(context, own, current->resources) == 0;
}

/// Draws one glyph of the current font at the text matrix: its outline added to `glyphs`, or, for a Type 3
/// glyph, its procedure run in place.
void drawGlyph(fz_context* context, int cid, fz_path* glyphs) {
    TextState& s = current->state;
    const fz_matrix trm = fz_concat(fz_make_matrix(s.size * s.scale, 0, 0, s.size, 0, s.rise), current->tm);
    fz_font* font = s.font->font;
    const int gid = pdf_font_cid_to_gid(context, s.font, cid);
    if (font->t3procs) {
        if (gid < 0 || gid > 255 || !font->t3procs[gid] || s.render == 3 || s.render == 7) return;
        const fz_matrix glyph = fz_concat(font->t3matrix, trm);
        pdf_processor* out = current->out;
        current->original.op_q(context, out);
        current->original.op_cm(context, out, glyph.a, glyph.b, glyph.c, glyph.d, glyph.e, glyph.f);
        // The glyph's own text state starts afresh and goes when it is drawn.
        const TextState outer = s;
        const fz_matrix tm = current->tm, tlm = current->tlm;
        pdf_process_glyph(context, out, current->document, current->resources, font->t3procs[gid]);
        current->state = outer;
        current->tm = tm;
        current->tlm = tlm;
        current->original.op_Q(context, out);
        return;
    }
    fz_path* outline = fz_outline_glyph(context, font, gid, trm);
    if (!outline) return;  // a space, or any glyph without an outline: nothing to draw
    fz_try(context) { appendPath(context, outline, glyphs); }
    fz_always(context) { fz_drop_path(context, outline); }
    fz_catch(context) { fz_rethrow(context); }
}

void advance(float tx) { current->tm = fz_pre_translate(current->tm, tx, 0); }

/// Draws the glyphs of a string, moving the text matrix past each.
void showString(fz_context* context, fz_path* glyphs, unsigned char* text, size_t length) {
    TextState& s = current->state;
    unsigned char* end = text + length;
    while (text < end) {
        unsigned int code = 0;
        const int bytes = pdf_decode_cmap(s.font->encoding, text, end, &code);
        text += bytes;
        int cid = pdf_lookup_cmap(s.font->encoding, code);
        if (cid < 0) cid = 0;
        drawGlyph(context, cid, glyphs);
        float width = pdf_lookup_hmtx(context, s.font, cid).w * 0.001f * s.size + s.charSpace;
        if (code == 32 && bytes == 1) width += s.wordSpace;
        advance(width * s.scale);
    }
}

/// Paints the glyphs of one text-showing operator as its rendering mode says, and keeps them for the clip.
void paintGlyphs(fz_context* context, fz_path* glyphs) {
    const int render = current->state.render;
    pdf_processor* out = current->out;
    const bool any = !fz_is_empty_rect(fz_bound_path(context, glyphs, nullptr, fz_identity));
    if (any && render != 3 && render != 7) {
        writePath(context, glyphs);
        switch (render % 4) {
        case 0: current->original.op_f(context, out); break;
        case 1: current->original.op_S(context, out); break;
        default: current->original.op_B(context, out); break;
        }
    }
    if (render >= 4) {
        current->clipping = true;
        if (any) {
            if (!current->clip) current->clip = fz_new_path(context);
            appendPath(context, glyphs, current->clip);
        }
    }
}

/// One text-showing operator: drawn as outlines where the font allows, else written as text of its own
/// text object at the text matrix.
template <typename Show, typename Write>
void show(fz_context* context, Show&& glyphsOf, Write&& asText) {
    current->shown = true;
    if (!current->state.font) return;
    if (!outlinable(context)) {
        pdf_processor* out = current->out;
        const TextState& s = current->state;
        current->original.op_BT(context, out);
        current->original.op_Tf(context, out, s.fontName, s.font, s.size);
        current->original.op_Tc(context, out, s.charSpace);
        current->original.op_Tw(context, out, s.wordSpace);
        current->original.op_Tz(context, out, s.scale * 100);
        current->original.op_Ts(context, out, s.rise);
        current->original.op_Tr(context, out, s.render);
        const fz_matrix& m = current->tm;
        current->original.op_Tm(context, out, m.a, m.b, m.c, m.d, m.e, m.f);
        asText();
        current->original.op_ET(context, out);
        // The text matrix moves on as the text did, measured by drawing nothing.
        glyphsOf(nullptr);
        return;
    }
    fz_path* glyphs = fz_new_path(context);
    fz_try(context) {
        glyphsOf(glyphs);
        paintGlyphs(context, glyphs);
        ++current->converted;
    }
    fz_always(context) { fz_drop_path(context, glyphs); }
    fz_catch(context) { fz_rethrow(context); }
}

/// The glyphs of a string into `glyphs`; with none, only the text matrix moves.
void stringInto(fz_context* context, fz_path* glyphs, char* text, size_t length) {
    if (glyphs) {
        showString(context, glyphs, reinterpret_cast<unsigned char*>(text), length);
        return;
    }
    // Measured alone: a Type 3 font with resources is not drawn here.
    TextState& s = current->state;
    auto* at = reinterpret_cast<unsigned char*>(text);
    unsigned char* end = at + length;
    while (at < end) {
        unsigned int code = 0;
        const int bytes = pdf_decode_cmap(s.font->encoding, at, end, &code);
        at += bytes;
        int cid = pdf_lookup_cmap(s.font->encoding, code);
        if (cid < 0) cid = 0;
        float width =
            (s.font->wmode ? 0 : pdf_lookup_hmtx(context, s.font, cid).w * 0.001f * s.size) + s.charSpace;
        if (code == 32 && bytes == 1) width += s.wordSpace;
        advance(width * s.scale);
    }
}

void arrayInto(fz_context* context, fz_path* glyphs, pdf_obj* array) {
    for (int i = 0, n = pdf_array_len(context, array); i < n; ++i) {
        pdf_obj* item = pdf_array_get(context, array, i);
        if (pdf_is_string(context, item)) {
            stringInto(context, glyphs, const_cast<char*>(pdf_to_str_buf(context, item)),
                       pdf_to_str_len(context, item));
        } else if (pdf_is_number(context, item)) {
            const TextState& s = current->state;
            advance(-pdf_to_real(context, item) * 0.001f * s.size * s.scale);
        }
    }
}

void nextLine() {
    current->tlm = fz_pre_translate(current->tlm, 0, -current->state.leading);
    current->tm = current->tlm;
}

// --- The operators that the processor handles itself -------------------------------------------------

void opQ(fz_context* context, pdf_processor* proc) {
    current->saved.push_back(current->state);
    current->original.op_q(context, proc);
}
void opRestore(fz_context* context, pdf_processor* proc) {
    if (!current->saved.empty()) {
        current->state = current->saved.back();
        current->saved.pop_back();
    }
    current->original.op_Q(context, proc);
}
void opBT(fz_context*, pdf_processor*) {
    current->tm = current->tlm = fz_identity;
    current->clipping = false;
}
void opET(fz_context* context, pdf_processor* proc) {
    if (current->clipping) {
        // The glyphs of the text object's clipping modes clip from here on; none clip everything away.
        if (current->clip)
            writePath(context, current->clip);
        else
            current->original.op_re(context, proc, 0, 0, 0, 0);
        current->original.op_W(context, proc);
        current->original.op_n(context, proc);
    }
    fz_drop_path(context, current->clip);
    current->clip = nullptr;
    current->clipping = false;
}
// The text state is kept here and written only with text that stays text, so that what is drawn as
// outlines names no font.
void opTc(fz_context*, pdf_processor*, float value) { current->state.charSpace = value; }
void opTw(fz_context*, pdf_processor*, float value) { current->state.wordSpace = value; }
void opTz(fz_context*, pdf_processor*, float value) { current->state.scale = value / 100; }
void opTL(fz_context*, pdf_processor*, float value) { current->state.leading = value; }
void opTf(fz_context*, pdf_processor*, const char* name, pdf_font_desc* font, float size) {
    current->named = true;
    current->state.font = font;
    current->state.size = size;
    fz_strlcpy(current->state.fontName, name, sizeof current->state.fontName);
}
void opTr(fz_context*, pdf_processor*, int render) { current->state.render = render; }
void opTs(fz_context*, pdf_processor*, float rise) { current->state.rise = rise; }
void opTd(fz_context*, pdf_processor*, float tx, float ty) {
    current->tlm = fz_pre_translate(current->tlm, tx, ty);
    current->tm = current->tlm;
}
void opTD(fz_context* context, pdf_processor* proc, float tx, float ty) {
    current->state.leading = -ty;
    opTd(context, proc, tx, ty);
}
void opTm(fz_context*, pdf_processor*, float a, float b, float c, float d, float e, float f) {
    current->tm = current->tlm = fz_make_matrix(a, b, c, d, e, f);
}
void opTstar(fz_context*, pdf_processor*) { nextLine(); }
void opTj(fz_context* context, pdf_processor* proc, char* text, size_t length) {
    show(
        context, [&](fz_path* glyphs) { stringInto(context, glyphs, text, length); },
        [&] { current->original.op_Tj(context, proc, text, length); });
}
void opTJ(fz_context* context, pdf_processor* proc, pdf_obj* array) {
    show(
        context, [&](fz_path* glyphs) { arrayInto(context, glyphs, array); },
        [&] { current->original.op_TJ(context, proc, array); });
}
void opSquote(fz_context* context, pdf_processor* proc, char* text, size_t length) {
    nextLine();
    opTj(context, proc, text, length);
}
void opDquote(fz_context* context, pdf_processor* proc, float wordSpace, float charSpace, char* text,
              size_t length) {
    opTw(context, proc, wordSpace);
    opTc(context, proc, charSpace);
    opSquote(context, proc, text, length);
}
// A Type 3 glyph drawn in place says its width to no one.
void opD0(fz_context*, pdf_processor*, float, float) {}
void opD1(fz_context*, pdf_processor*, float, float, float, float, float, float) {}

void takeOver(pdf_processor* proc) {
    current->original = *proc;
    proc->op_q = opQ;
    proc->op_Q = opRestore;
    proc->op_BT = opBT;
    proc->op_ET = opET;
    proc->op_Tc = opTc;
    proc->op_Tw = opTw;
    proc->op_Tz = opTz;
    proc->op_TL = opTL;
    proc->op_Tf = opTf;
    proc->op_Tr = opTr;
    proc->op_Ts = opTs;
    proc->op_Td = opTd;
    proc->op_TD = opTD;
    proc->op_Tm = opTm;
    proc->op_Tstar = opTstar;
    proc->op_Tj = opTj;
    proc->op_TJ = opTJ;
    proc->op_squote = opSquote;
    proc->op_dquote = opDquote;
    proc->op_d0 = opD0;
    proc->op_d1 = opD1;
}

}  // namespace

OutlinedText outlineText(const PdfFragment& fragment) {
    Outliner outliner;
    Outliner* const outer = current;
    current = &outliner;
    // Out here, so that a jump inside the run leaves them as they were set.
    fz_buffer* written = nullptr;
    fz_buffer* content = nullptr;
    std::string text;
    try {
        withPageRun(
            "无法读出“" + fragment.source->name() + "”第 " + std::to_string(fragment.page + 1) +
                " 页的嵌入对象",
            fragment, [&](fz_context* context, const PageRun& page) {
                fz_try(context) {
                    written = fz_new_buffer(context, 1024);
                    outliner.out = pdf_new_buffer_processor(context, written, 1);
                    outliner.document = page.document;
                    outliner.resources = page.resources;
                    takeOver(outliner.out);
                    if (fragment.content.empty()) {
                        pdf_process_contents(context, outliner.out, page.document, page.resources,
                                             pdf_dict_get(context, page.page, PDF_NAME(Contents)), nullptr);
                    } else {
                        content = fz_new_buffer_from_copied_data(
                            context, reinterpret_cast<const unsigned char*>(fragment.content.data()),
                            fragment.content.size());
                        pdf_process_glyph(context, outliner.out, page.document, page.resources, content);
                    }
                    pdf_close_processor(context, outliner.out);
                    unsigned char* data = nullptr;
                    const size_t size = fz_buffer_storage(context, written, &data);
                    text.assign(reinterpret_cast<const char*>(data), size);
                }
                fz_always(context) {
                    pdf_drop_processor(context, outliner.out);
                    fz_drop_path(context, outliner.clip);
                    outliner.clip = nullptr;
                    fz_drop_buffer(context, content);
                    fz_drop_buffer(context, written);
                }
                fz_catch(context) { fz_rethrow(context); }
            });
    } catch (...) {
        current = outer;
        throw;
    }
    current = outer;
    OutlinedText result;
    result.converted = outliner.converted;
    if (!outliner.shown && !outliner.named) return result;
    auto outlined = std::make_shared<PdfFragment>();
    outlined->source = fragment.source;
    outlined->page = fragment.page;
    outlined->content = std::move(text);
    outlined->toShape = fragment.toShape;
    outlined->bounds = fragment.bounds;
    result.fragment = std::move(outlined);
    return result;
}

}  // namespace ovelin::drawing
