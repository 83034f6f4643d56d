// The fragment's operators go through MuPDF's interpreter into a processor that writes them out again as
// they came, except that text is drawn as paths: the processor keeps the text state itself, as the
// interpreter hands it no more than the operators.

#include "drawing/pdf/outline_text.h"

#include <cstring>
#include <utility>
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
    bool shown = false;       ///< The fragment shows any text of its own.
    bool named = false;       ///< It sets a font, shown or not.
    int glyphDepth = 0;       ///< Inside Type 3 glyph procedures drawn in place.
    bool uncoloured = false;  ///< Inside one that says d1: it paints in the colour of the text it draws.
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
        const bool uncoloured = current->uncoloured;
        ++current->glyphDepth;
        current->uncoloured = false;
        fz_try(context) {
            pdf_process_glyph(context, out, current->document, current->resources, font->t3procs[gid]);
        }
        fz_always(context) {
            --current->glyphDepth;
            current->uncoloured = uncoloured;
        }
        fz_catch(context) { fz_rethrow(context); }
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
void opD1(fz_context*, pdf_processor*, float, float, float, float, float, float) {
    if (current->glyphDepth > 0) current->uncoloured = true;
}
// A glyph that says d1 has no colour of its own: what it sets is ignored, as a renderer ignores it.
void opCS(fz_context* context, pdf_processor* proc, const char* name, fz_colorspace* space) {
    if (!current->uncoloured) current->original.op_CS(context, proc, name, space);
}
void opcs(fz_context* context, pdf_processor* proc, const char* name, fz_colorspace* space) {
    if (!current->uncoloured) current->original.op_cs(context, proc, name, space);
}
void opSCpattern(fz_context* context, pdf_processor* proc, const char* name, pdf_pattern* pattern, int n,
                 float* colour) {
    if (!current->uncoloured) current->original.op_SC_pattern(context, proc, name, pattern, n, colour);
}
void opscpattern(fz_context* context, pdf_processor* proc, const char* name, pdf_pattern* pattern, int n,
                 float* colour) {
    if (!current->uncoloured) current->original.op_sc_pattern(context, proc, name, pattern, n, colour);
}
void opSCshade(fz_context* context, pdf_processor* proc, const char* name, fz_shade* shade) {
    if (!current->uncoloured) current->original.op_SC_shade(context, proc, name, shade);
}
void opscshade(fz_context* context, pdf_processor* proc, const char* name, fz_shade* shade) {
    if (!current->uncoloured) current->original.op_sc_shade(context, proc, name, shade);
}
void opSCcolour(fz_context* context, pdf_processor* proc, int n, float* colour) {
    if (!current->uncoloured) current->original.op_SC_color(context, proc, n, colour);
}
void opsccolour(fz_context* context, pdf_processor* proc, int n, float* colour) {
    if (!current->uncoloured) current->original.op_sc_color(context, proc, n, colour);
}
void opG(fz_context* context, pdf_processor* proc, float g) {
    if (!current->uncoloured) current->original.op_G(context, proc, g);
}
void opg(fz_context* context, pdf_processor* proc, float g) {
    if (!current->uncoloured) current->original.op_g(context, proc, g);
}
void opRG(fz_context* context, pdf_processor* proc, float r, float g, float b) {
    if (!current->uncoloured) current->original.op_RG(context, proc, r, g, b);
}
void oprg(fz_context* context, pdf_processor* proc, float r, float g, float b) {
    if (!current->uncoloured) current->original.op_rg(context, proc, r, g, b);
}
void opK(fz_context* context, pdf_processor* proc, float c, float m, float y, float k) {
    if (!current->uncoloured) current->original.op_K(context, proc, c, m, y, k);
}
void opk(fz_context* context, pdf_processor* proc, float c, float m, float y, float k) {
    if (!current->uncoloured) current->original.op_k(context, proc, c, m, y, k);
}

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
    proc->op_CS = opCS;
    proc->op_cs = opcs;
    proc->op_SC_pattern = opSCpattern;
    proc->op_sc_pattern = opscpattern;
    proc->op_SC_shade = opSCshade;
    proc->op_sc_shade = opscshade;
    proc->op_SC_color = opSCcolour;
    proc->op_sc_color = opsccolour;
    proc->op_G = opG;
    proc->op_g = opg;
    proc->op_RG = opRG;
    proc->op_rg = oprg;
    proc->op_K = opK;
    proc->op_k = opk;
}

/// A content stream written again by an outliner; jumps on MuPDF's errors.
struct Rewritten {
    fz_buffer* written = nullptr;
    int converted = 0;
    bool shown = false, named = false;
};

/// Runs `content` (or, without it, the page's `contents`) over `resources` through a fresh outliner into
/// `into.written`, which the caller drops.
void rewrite(fz_context* context, Outliner& outliner, pdf_document* document, pdf_obj* resources,
             fz_buffer* content, pdf_obj* contents, Rewritten& into) {
    outliner.saved.clear();
    outliner.state = TextState{};
    outliner.tm = outliner.tlm = fz_identity;
    outliner.clip = nullptr;
    outliner.clipping = false;
    outliner.converted = 0;
    outliner.shown = outliner.named = false;
    Outliner* const outer = current;
    current = &outliner;
    fz_try(context) {
        into.written = fz_new_buffer(context, 1024);
        outliner.out = pdf_new_buffer_processor(context, into.written, 1);
        outliner.document = document;
        outliner.resources = resources;
        takeOver(outliner.out);
        if (content)
            pdf_process_glyph(context, outliner.out, document, resources, content);
        else
            pdf_process_contents(context, outliner.out, document, resources, contents, nullptr);
        pdf_close_processor(context, outliner.out);
    }
    fz_always(context) {
        pdf_drop_processor(context, outliner.out);
        fz_drop_path(context, outliner.clip);
        outliner.clip = nullptr;
        into.converted = outliner.converted;
        into.shown = outliner.shown;
        into.named = outliner.named;
        current = outer;
    }
    fz_catch(context) { fz_rethrow(context); }
}

/// Whether `content` names `name` as an operand: a slash, the name, then a delimiter or the end.
bool names(const std::string& content, const char* name) {
    const std::string token = std::string("/") + name;
    for (size_t at = content.find(token); at != std::string::npos; at = content.find(token, at + 1)) {
        const size_t after = at + token.size();
        if (after == content.size() || std::strchr(" \t\r\n\f/[]<>(){}%", content[after])) return true;
    }
    return false;
}

bool namedIn(const std::string* content, const char* name) {
    if (!content) return true;
    bool plain = true;
    for (const char* c = name; *c; ++c)
        plain = plain && *c > ' ' && *c < 127 && !std::strchr("#/[]<>(){}%", *c);
    return !plain || names(*content, name);
}

/// A form, tiling pattern or soft mask's group written again with its text as outlines.
struct FormText {
    int number = 0;           ///< Its object in the file.
    std::string content;      ///< Decoded.
    bool keepsFonts = false;  ///< Some of its text stays text.
    /// Where it has no resources of its own, those it takes: the object they are, or else the object
    /// (a page or form) whose resources they are.
    bool inherits = false;
    int inherited = 0, inheritedFrom = 0;
};

/// Resources and the object that holds them, by number, as a copy of the file finds them again.
struct Held {
    pdf_obj* resources = nullptr;
    int owner = 0;
};

/// Everything that a walk of the content streams below one resource dictionary finds and writes again.
struct FormWalk {
    Outliner outliner;  ///< Each stream's in turn.
    std::vector<int> seen;
    int depth = 0;  ///< Of the forms inside forms being walked.
    std::vector<FormText> forms;
    int converted = 0;
};

void walkResources(fz_context* context, pdf_document* document, Held held, const std::string* content,
                   FormWalk& walk);

/// Writes the stream `form`, drawn over `resources` where it has none of its own, again if it shows or
/// names text, and walks what it draws with.
void walkStream(fz_context* context, pdf_document* document, pdf_obj* form, Held resources, FormWalk& walk) {
    const int number = pdf_to_num(context, form);
    if (number <= 0 || !pdf_is_stream(context, form)) return;
    for (int known : walk.seen)
        if (known == number) return;
    walk.seen.push_back(number);
    pdf_obj* own = pdf_dict_get(context, form, PDF_NAME(Resources));
    const Held drawnWith = pdf_is_dict(context, own) ? Held{own, number} : resources;
    fz_buffer* content = pdf_load_stream(context, form);
    Rewritten rewritten;
    fz_try(context) {
        rewrite(context, walk.outliner, document, drawnWith.resources, content, nullptr, rewritten);
        if (rewritten.shown || rewritten.named) {
            unsigned char* data = nullptr;
            const size_t size = fz_buffer_storage(context, rewritten.written, &data);
            FormText text;
            text.number = number;
            text.content.assign(reinterpret_cast<const char*>(data), size);
            text.keepsFonts = text.content.find("Tf") != std::string::npos;
            text.inherits = !pdf_is_dict(context, own);
            text.inherited = pdf_to_num(context, resources.resources);
            text.inheritedFrom = resources.owner;
            // One whose text all stays text is left as it came.
            if (rewritten.converted > 0 || !text.keepsFonts) walk.forms.push_back(std::move(text));
            walk.converted += rewritten.converted;
        }
        // Forms nested deeper than any real job's keep their text, which is then counted.
        constexpr int kDeepest = 24;
        if (walk.depth < kDeepest) {
            ++walk.depth;
            walkResources(context, document, drawnWith, nullptr, walk);
            --walk.depth;
        }
    }
    fz_always(context) {
        fz_drop_buffer(context, content);
        fz_drop_buffer(context, rewritten.written);
    }
    fz_catch(context) { fz_rethrow(context); }
}

/// Walks the forms, tiling patterns and soft masks' groups of `resources` (those that `content` names,
/// with it), and theirs in turn.
void walkResources(fz_context* context, pdf_document* document, Held held, const std::string* content,
                   FormWalk& walk) {
    pdf_obj* resources = held.resources;
    if (!pdf_is_dict(context, resources)) return;
    const auto each = [&](pdf_obj* kind, auto&& visit) {
        pdf_obj* entries = pdf_dict_get(context, resources, kind);
        for (int i = 0, n = pdf_dict_len(context, entries); i < n; ++i)
            if (namedIn(content, pdf_to_name(context, pdf_dict_get_key(context, entries, i))))
                visit(pdf_dict_get_val(context, entries, i));
    };
    each(PDF_NAME(XObject), [&](pdf_obj* object) {
        if (pdf_name_eq(context, pdf_dict_get(context, object, PDF_NAME(Subtype)), PDF_NAME(Form)))
            walkStream(context, document, object, held, walk);
    });
    each(PDF_NAME(Pattern), [&](pdf_obj* object) {
        if (pdf_dict_get_int(context, object, PDF_NAME(PatternType)) == 1)
            walkStream(context, document, object, held, walk);
    });
    each(PDF_NAME(ExtGState), [&](pdf_obj* state) {
        pdf_obj* mask = pdf_dict_get(context, state, PDF_NAME(SMask));
        if (pdf_is_dict(context, mask))
            walkStream(context, document, pdf_dict_get(context, mask, PDF_NAME(G)), held, walk);
    });
}

/// An output into a buffer that it can also seek in and be read back from, as an update appended to a file
/// reads the file's end.
struct BufferOut {
    fz_buffer* buffer;
    size_t at = 0;
};

fz_output* bufferOutput(fz_context* context, BufferOut& state) {
    fz_output* out = fz_new_output(
        context, 0, &state,
        [](fz_context* c, void* arg, const void* data, size_t size) {
            auto& to = *static_cast<BufferOut*>(arg);
            const size_t end = to.at + size;
            if (end > to.buffer->len) fz_resize_buffer(c, to.buffer, end), to.buffer->len = end;
            std::memcpy(to.buffer->data + to.at, data, size);
            to.at = end;
        },
        nullptr, nullptr);
    out->tell = [](fz_context*, void* arg) { return static_cast<int64_t>(static_cast<BufferOut*>(arg)->at); };
    out->seek = [](fz_context* c, void* arg, int64_t offset, int whence) {
        auto& to = *static_cast<BufferOut*>(arg);
        const int64_t from = whence == SEEK_CUR   ? int64_t(to.at)
                             : whence == SEEK_END ? int64_t(to.buffer->len)
                                                  : 0;
        if (from + offset < 0 || from + offset > int64_t(to.buffer->len))
            fz_throw(c, FZ_ERROR_GENERIC, "seek outside the buffer");
        to.at = size_t(from + offset);
    };
    out->truncate = [](fz_context*, void* arg) {
        auto& to = *static_cast<BufferOut*>(arg);
        to.buffer->len = to.at;
    };
    out->as_stream = [](fz_context* c, void* arg) {
        return fz_open_buffer(c, static_cast<BufferOut*>(arg)->buffer);
    };
    return out;
}

/// The file of `source` with `forms` written in place of theirs: their text outlines, and their resources
/// without fonts where no text stays. Appended as an update, so that every other object keeps its bytes.
/// Copies bytes into a string out of line: a string's own code inlined between a MuPDF try and its end
/// keeps locals in registers that the jump of a failure would clobber.
[[gnu::noinline]] void copyInto(std::string& into, const unsigned char* data, size_t size) {
    into.assign(reinterpret_cast<const char*>(data), size);
}

std::string withForms(fz_context* context, const std::string& bytes, const std::vector<FormText>& forms) {
    fz_stream* stream =
        fz_open_memory(context, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    pdf_document* document = nullptr;
    fz_buffer* written = nullptr;
    fz_buffer* content = nullptr;
    fz_output* out = nullptr;
    BufferOut sink{nullptr};
    std::string result;
    fz_var(document);
    fz_var(written);
    fz_var(content);
    fz_var(out);
    fz_try(context) {
        document = pdf_open_document_with_stream(context, stream);
        if (pdf_needs_password(context, document)) pdf_authenticate_password(context, document, "");
        for (const FormText& form : forms) {
            pdf_obj* object = pdf_new_indirect(context, document, form.number, 0);
            fz_try(context) {
                content = fz_new_buffer_from_copied_data(
                    context, reinterpret_cast<const unsigned char*>(form.content.data()),
                    form.content.size());
                pdf_update_stream(context, document, object, content, 0);
                pdf_dict_del(context, object, PDF_NAME(Filter));
                pdf_dict_del(context, object, PDF_NAME(DecodeParms));
                fz_drop_buffer(context, std::exchange(content, nullptr));
                if (!form.keepsFonts) {
                    // Its own resources, or those it took from what drew it, copied without the fonts that
                    // nothing here shows any more; what else shares them keeps them.
                    pdf_obj* resources = pdf_dict_get(context, object, PDF_NAME(Resources));
                    if (form.inherits) {
                        // The document's table of objects holds what is loaded for as long as it is open.
                        pdf_obj* holder = pdf_load_object(
                            context, document, form.inherited > 0 ? form.inherited : form.inheritedFrom);
                        pdf_drop_obj(context, holder);
                        resources = form.inherited > 0
                                        ? holder
                                        : pdf_dict_get_inheritable(context, holder, PDF_NAME(Resources));
                    }
                    if (pdf_is_dict(context, resources)) {
                        pdf_obj* copy = pdf_copy_dict(context, pdf_resolve_indirect(context, resources));
                        pdf_dict_del(context, copy, PDF_NAME(Font));
                        pdf_dict_put_drop(context, object, PDF_NAME(Resources), copy);
                    }
                }
            }
            fz_always(context) { pdf_drop_obj(context, object); }
            fz_catch(context) { fz_rethrow(context); }
        }
        written = fz_new_buffer(context, bytes.size() + 4096);
        sink.buffer = written;
        out = bufferOutput(context, sink);
        pdf_write_options options = pdf_default_write_options;
        options.do_incremental = 1;
        // The update counts its offsets from the start of what it is written to.
        fz_write_data(context, out, bytes.data(), bytes.size());
        pdf_write_document(context, document, out, &options);
        fz_close_output(context, out);
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(context, written, &data);
        copyInto(result, data, size);
    }
    fz_always(context) {
        fz_drop_output(context, out);
        fz_drop_buffer(context, written);
        fz_drop_buffer(context, content);
        pdf_drop_document(context, document);
        fz_drop_stream(context, stream);
    }
    fz_catch(context) { fz_rethrow(context); }
    return result;
}

/// The source with its forms written again, into `file`, out of line for the same reason as copyInto.
[[gnu::noinline]] void formsWritten(std::string& file, fz_context* context, const std::string& bytes,
                                    const std::vector<FormText>& forms) {
    file = withForms(context, bytes, forms);
}

}  // namespace

OutlinedText outlineText(const PdfFragment& fragment) {
    // Out here, so that a jump inside the run leaves them as they were set.
    fz_buffer* content = nullptr;
    Rewritten own;
    FormWalk walk;
    std::string text, file;
    int formsConverted = 0;
    bool formsChanged = false;
    withPageRun(
        "无法读出“" + fragment.source->name() + "”第 " + std::to_string(fragment.page + 1) + " 页的嵌入对象",
        fragment, [&](fz_context* context, const PageRun& page) {
            fz_try(context) {
                if (fragment.content.empty()) {
                    rewrite(context, walk.outliner, page.document, page.resources, nullptr,
                            pdf_dict_get(context, page.page, PDF_NAME(Contents)), own);
                } else {
                    content = fz_new_buffer_from_copied_data(
                        context, reinterpret_cast<const unsigned char*>(fragment.content.data()),
                        fragment.content.size());
                    rewrite(context, walk.outliner, page.document, page.resources, content, nullptr, own);
                }
                unsigned char* data = nullptr;
                const size_t size = fz_buffer_storage(context, own.written, &data);
                copyInto(text, data, size);
                // The forms that it draws, and theirs, with their text as outlines in a file of their own.
                walkResources(context, page.document,
                              Held{page.resources, pdf_is_indirect(context, page.page)
                                                       ? pdf_to_num(context, page.page)
                                                       : pdf_obj_parent_num(context, page.page)},
                              fragment.content.empty() ? nullptr : &fragment.content, walk);
                formsConverted = walk.converted;
                if (!walk.forms.empty()) {
                    formsWritten(file, context, fragment.source->bytes(), walk.forms);
                    formsChanged = true;
                }
            }
            fz_always(context) {
                fz_drop_buffer(context, content);
                fz_drop_buffer(context, own.written);
                own.written = nullptr;
            }
            fz_catch(context) { fz_rethrow(context); }
        });
    OutlinedText result;
    result.converted = own.converted + formsConverted;
    if (!own.shown && !own.named && !formsChanged) return result;
    auto outlined = std::make_shared<PdfFragment>();
    outlined->source =
        formsChanged ? PdfSource::fromBytes(std::move(file), fragment.source->name()) : fragment.source;
    outlined->page = fragment.page;
    outlined->content = std::move(text);
    outlined->toShape = fragment.toShape;
    outlined->bounds = fragment.bounds;
    result.fragment = std::move(outlined);
    return result;
}

}  // namespace ovelin::drawing
