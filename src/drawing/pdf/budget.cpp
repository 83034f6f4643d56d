#include "drawing/pdf/budget.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "host/error.h"

namespace ovelin::drawing {
namespace {

struct Budgeted {
    fz_device base;
    fz_device* target;
    PaintBudget* budget;
};

/// Takes `pixels` of painting from the budget, which counts pixels.
void spendPixels(fz_context* context, PaintBudget& budget, double pixels) {
    if ((budget.pixelsLeft -= pixels) < 0 || !(pixels >= 0)) {
        budget.spent = true;
        fz_throw(context, FZ_ERROR_ABORT, "%s", kTooComplex);
    }
}

fz_device* targetOf(fz_context* context, fz_device* device) {
    auto* self = reinterpret_cast<Budgeted*>(device);
    if (--self->budget->left < 0) {
        self->budget->spent = true;
        fz_throw(context, FZ_ERROR_ABORT, "%s", kTooComplex);
    }
    return self->target;
}

/// The same for a paint over `box` of the device, whose pixels within the budget's area count too.
fz_device* targetOf(fz_context* context, fz_device* device, fz_rect box) {
    auto* self = reinterpret_cast<Budgeted*>(device);
    PaintBudget& budget = *self->budget;
    if (budget.x1 > budget.x0) {
        const double w = std::min<double>(box.x1, budget.x1) - std::max<double>(box.x0, budget.x0);
        const double h = std::min<double>(box.y1, budget.y1) - std::max<double>(box.y0, budget.y0);
        if (w > 0 && h > 0) spendPixels(context, budget, w * h);
    }
    return targetOf(context, device);
}

/// A shading is painted as the triangles of its mesh, each over its own pixels: one call can hold a
/// million triangles that each fill the area. Each costs the pixels of its box within the area (at most
/// its own area) and one pixel more, however small it is.
void spendOnShade(fz_context* context, PaintBudget& budget, fz_shade* shade, fz_matrix ctm) {
    const fz_rect area{float(budget.x0), float(budget.y0), float(budget.x1), float(budget.y1)};
    fz_process_shade(
        context, shade, ctm, area,
        // Only where the triangles lie counts, not their colours.
        [](fz_context*, void*, fz_vertex*, const float*) {},
        [](fz_context* c, void* arg, fz_vertex* a, fz_vertex* b, fz_vertex* d) {
            auto& budget = *static_cast<PaintBudget*>(arg);
            const double own = std::abs((b->p.x - a->p.x) * double(d->p.y - a->p.y) -
                                        (d->p.x - a->p.x) * double(b->p.y - a->p.y)) /
                               2;
            const double w = std::min<double>(std::max({a->p.x, b->p.x, d->p.x}), budget.x1) -
                             std::max<double>(std::min({a->p.x, b->p.x, d->p.x}), budget.x0);
            const double h = std::min<double>(std::max({a->p.y, b->p.y, d->p.y}), budget.y1) -
                             std::max<double>(std::min({a->p.y, b->p.y, d->p.y}), budget.y0);
            spendPixels(c, budget, 1 + (w > 0 && h > 0 ? std::min(own, w * h) : 0));
        },
        &budget);
}

/// A tiling pattern paints its cell once for each step across the area it fills: a cell of a hundredth
/// of a point repeats billions of times over a page. The area and the steps are in the pattern's space,
/// which `ctm` maps onto the device.
void spendOnTiles(fz_context* context, PaintBudget& budget, fz_rect patternArea, float xstep, float ystep,
                  fz_matrix ctm) {
    const fz_rect area = fz_transform_rect(patternArea, ctm);
    const double w = std::min<double>(area.x1, budget.x1) - std::max<double>(area.x0, budget.x0);
    const double h = std::min<double>(area.y1, budget.y1) - std::max<double>(area.y0, budget.y0);
    if (!(w > 0 && h > 0)) return;
    const double cell = std::abs(double(xstep) * ystep * (double(ctm.a) * ctm.d - double(ctm.b) * ctm.c));
    // A cell of no size is refused too: it would repeat without end.
    spendPixels(context, budget, cell > 0 ? w * h / cell + w * h : HUGE_VAL);
}

/// Whether the budget counts pixels, so that a paint's box is worth finding.
bool painting(fz_device* device) {
    const PaintBudget& budget = *reinterpret_cast<Budgeted*>(device)->budget;
    return budget.x1 > budget.x0;
}

/// Closing what was opened is never refused, so that a run stopped inside a form unwinds.
fz_device* closing(fz_device* device) { return reinterpret_cast<Budgeted*>(device)->target; }

/// The walk through what a page may run, to its Type 3 fonts; each object once.
struct Type3Walk {
    fz_context* context;
    pdf_document* document;
    fz_device* counter;
    std::unordered_set<int> seen;
    int depth = 0;

    /// Whether `object` was walked before; marks it walked. Direct objects are walked where they stand.
    bool walked(pdf_obj* object) {
        const int number = pdf_to_num(context, object);
        return number > 0 && !seen.insert(number).second;
    }
    /// The values of `dictionary`'s `key`, each given to `each`.
    template <typename Each>
    void values(pdf_obj* dictionary, pdf_obj* key, Each each) {
        pdf_obj* entries = pdf_dict_get(context, dictionary, key);
        for (int i = 0, n = pdf_dict_len(context, entries); i < n; ++i)
            each(pdf_dict_get_val(context, entries, i));
    }
    void resources(pdf_obj* resources) {
        // MuPDF refuses forms nested far less deep than this.
        if (!pdf_is_dict(context, resources) || walked(resources) || depth > 100) return;
        ++depth;
        values(resources, PDF_NAME(XObject), [&](pdf_obj* object) {
            if (pdf_name_eq(context, pdf_dict_get(context, object, PDF_NAME(Subtype)), PDF_NAME(Form)))
                holder(object);
        });
        values(resources, PDF_NAME(Pattern), [&](pdf_obj* pattern) { holder(pattern); });
        values(resources, PDF_NAME(ExtGState), [&](pdf_obj* state) {
            pdf_obj* mask = pdf_dict_get(context, state, PDF_NAME(SMask));
            if (pdf_is_dict(context, mask)) holder(pdf_dict_get(context, mask, PDF_NAME(G)));
        });
        values(resources, PDF_NAME(Font), [&](pdf_obj* font) { type3(font, resources); });
        --depth;
    }
    /// A form, pattern or appearance: what its own resources hold.
    void holder(pdf_obj* object) {
        if (pdf_is_dict(context, object) && !walked(object))
            resources(pdf_dict_get(context, object, PDF_NAME(Resources)));
    }
    void type3(pdf_obj* font, pdf_obj* around) {
        if (walked(font) ||
            !pdf_name_eq(context, pdf_dict_get(context, font, PDF_NAME(Subtype)), PDF_NAME(Type3)))
            return;
        // Its glyphs may show other fonts: those first, so that what loading them runs is known.
        pdf_obj* own = pdf_dict_get(context, font, PDF_NAME(Resources));
        resources(own);
        values(font, PDF_NAME(CharProcs), [&](pdf_obj* procedure) {
            if (!pdf_is_stream(context, procedure)) return;
            fz_buffer* contents = nullptr;
            fz_var(contents);
            fz_try(context) {
                contents = pdf_load_stream(context, procedure);
                pdf_run_glyph(context, document, own ? own : around, contents, counter, fz_identity, nullptr,
                              nullptr);
            }
            fz_always(context) { fz_drop_buffer(context, contents); }
            fz_catch(context) {
                if (fz_caught(context) == FZ_ERROR_ABORT) fz_rethrow(context);
            }
        });
    }
};

/// Walks what `visit` gives it with a device that only counts, against `budget`.
template <class Visit>
void countType3Glyphs(fz_context* context, pdf_document* document, PaintBudget& budget, const Visit& visit) {
    fz_device* nothing = nullptr;
    fz_device* counter = nullptr;
    fz_var(nothing);
    fz_var(counter);
    fz_try(context) {
        nothing = fz_new_device_of_size(context, sizeof(fz_device));
        counter = newBudgetDevice(context, nothing, budget);
        Type3Walk walk{context, document, counter};
        visit(walk);
        fz_close_device(context, counter);
    }
    fz_always(context) {
        fz_drop_device(context, counter);
        fz_drop_device(context, nothing);
    }
    fz_catch(context) { fz_rethrow(context); }
}

}  // namespace

void spendOnType3GlyphsIn(fz_context* context, pdf_document* document, pdf_obj* resources,
                          PaintBudget& budget) {
    countType3Glyphs(context, document, budget, [&](Type3Walk& walk) { walk.resources(resources); });
}

void spendOnType3Glyphs(fz_context* context, pdf_document* document, pdf_obj* page, PaintBudget& budget) {
    countType3Glyphs(context, document, budget, [&](Type3Walk& walk) {
        walk.resources(pdf_dict_get_inheritable(context, page, PDF_NAME(Resources)));
        pdf_obj* annotations = pdf_dict_get(context, page, PDF_NAME(Annots));
        for (int a = 0, count = pdf_array_len(context, annotations); a < count; ++a)
            walk.values(pdf_array_get(context, annotations, a), PDF_NAME(AP), [&](pdf_obj* look) {
                // An appearance, or one for each state.
                if (pdf_is_stream(context, look)) return walk.holder(look);
                for (int i = 0, n = pdf_dict_len(context, look); i < n; ++i)
                    walk.holder(pdf_dict_get_val(context, look, i));
            });
    });
}

fz_device* newBudgetDevice(fz_context* context, fz_device* target, PaintBudget& budget) {
    auto* self = reinterpret_cast<Budgeted*>(fz_new_device_of_size(context, sizeof(Budgeted)));
    self->target = target;
    self->budget = &budget;
    fz_device& d = self->base;
    d.hints = target->hints;
    d.flags = target->flags;
    d.fill_path = [](fz_context* c, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                     fz_colorspace* cs, const float* colour, float alpha, fz_color_params params) {
        fz_fill_path(
            c, painting(dev) ? targetOf(c, dev, fz_bound_path(c, path, nullptr, ctm)) : targetOf(c, dev),
            path, evenOdd, ctm, cs, colour, alpha, params);
    };
    d.stroke_path = [](fz_context* c, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                       fz_matrix ctm, fz_colorspace* cs, const float* colour, float alpha,
                       fz_color_params params) {
        fz_stroke_path(
            c, painting(dev) ? targetOf(c, dev, fz_bound_path(c, path, stroke, ctm)) : targetOf(c, dev), path,
            stroke, ctm, cs, colour, alpha, params);
    };
    d.clip_path = [](fz_context* c, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                     fz_rect scissor) { fz_clip_path(c, targetOf(c, dev), path, evenOdd, ctm, scissor); };
    d.clip_stroke_path = [](fz_context* c, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                            fz_matrix ctm, fz_rect scissor) {
        fz_clip_stroke_path(c, targetOf(c, dev), path, stroke, ctm, scissor);
    };
    d.fill_text = [](fz_context* c, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
                     const float* colour, float alpha, fz_color_params params) {
        fz_fill_text(
            c, painting(dev) ? targetOf(c, dev, fz_bound_text(c, text, nullptr, ctm)) : targetOf(c, dev),
            text, ctm, cs, colour, alpha, params);
    };
    d.stroke_text = [](fz_context* c, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                       fz_matrix ctm, fz_colorspace* cs, const float* colour, float alpha,
                       fz_color_params params) {
        fz_stroke_text(
            c, painting(dev) ? targetOf(c, dev, fz_bound_text(c, text, stroke, ctm)) : targetOf(c, dev), text,
            stroke, ctm, cs, colour, alpha, params);
    };
    d.clip_text = [](fz_context* c, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
        fz_clip_text(c, targetOf(c, dev), text, ctm, scissor);
    };
    d.clip_stroke_text = [](fz_context* c, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                            fz_matrix ctm, fz_rect scissor) {
        fz_clip_stroke_text(c, targetOf(c, dev), text, stroke, ctm, scissor);
    };
    d.ignore_text = [](fz_context* c, fz_device* dev, const fz_text* text, fz_matrix ctm) {
        fz_ignore_text(c, targetOf(c, dev), text, ctm);
    };
    d.fill_shade = [](fz_context* c, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                      fz_color_params params) {
        if (painting(dev)) spendOnShade(c, *reinterpret_cast<Budgeted*>(dev)->budget, shade, ctm);
        fz_fill_shade(c, targetOf(c, dev), shade, ctm, alpha, params);
    };
    d.fill_image = [](fz_context* c, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                      fz_color_params params) {
        fz_fill_image(c, targetOf(c, dev, fz_transform_rect(fz_unit_rect, ctm)), image, ctm, alpha, params);
    };
    d.fill_image_mask = [](fz_context* c, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                           const float* colour, float alpha, fz_color_params params) {
        fz_fill_image_mask(c, targetOf(c, dev, fz_transform_rect(fz_unit_rect, ctm)), image, ctm, cs, colour,
                           alpha, params);
    };
    d.clip_image_mask = [](fz_context* c, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor) {
        fz_clip_image_mask(c, targetOf(c, dev), image, ctm, scissor);
    };
    d.pop_clip = [](fz_context* c, fz_device* dev) { fz_pop_clip(c, closing(dev)); };
    d.begin_mask = [](fz_context* c, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs,
                      const float* backdrop, fz_color_params params) {
        fz_begin_mask(c, targetOf(c, dev, area), area, luminosity, cs, backdrop, params);
    };
    d.end_mask = [](fz_context* c, fz_device* dev) { fz_end_mask(c, closing(dev)); };
    d.begin_group = [](fz_context* c, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated,
                       int knockout, int blendmode, float alpha) {
        fz_begin_group(c, targetOf(c, dev, area), area, cs, isolated, knockout, blendmode, alpha);
    };
    d.end_group = [](fz_context* c, fz_device* dev) { fz_end_group(c, closing(dev)); };
    d.begin_tile = [](fz_context* c, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep,
                      fz_matrix ctm, int id) {
        if (painting(dev))
            spendOnTiles(c, *reinterpret_cast<Budgeted*>(dev)->budget, area, xstep, ystep, ctm);
        return fz_begin_tile_id(c, targetOf(c, dev), area, view, xstep, ystep, ctm, id);
    };
    d.end_tile = [](fz_context* c, fz_device* dev) { fz_end_tile(c, closing(dev)); };
    d.render_flags = [](fz_context* c, fz_device* dev, int set, int clear) {
        fz_render_flags(c, closing(dev), set, clear);
    };
    d.set_default_colorspaces = [](fz_context* c, fz_device* dev, fz_default_colorspaces* spaces) {
        fz_set_default_colorspaces(c, closing(dev), spaces);
    };
    d.begin_layer = [](fz_context* c, fz_device* dev, const char* name) {
        fz_begin_layer(c, targetOf(c, dev), name);
    };
    d.end_layer = [](fz_context* c, fz_device* dev) { fz_end_layer(c, closing(dev)); };
    return &self->base;
}

void refuseIfSpent(const PaintBudget& budget, const std::string& what) {
    if (budget.spent) throw HostError(what.empty() ? std::string(kTooComplex) : what + "：" + kTooComplex);
}

}  // namespace ovelin::drawing
