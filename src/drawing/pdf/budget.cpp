#include "drawing/pdf/budget.h"

#include <mupdf/fitz.h>

#include <algorithm>

#include "host/error.h"

namespace ovelin::drawing {
namespace {

struct Budgeted {
    fz_device base;
    fz_device* target;
    PaintBudget* budget;
};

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
        if (w > 0 && h > 0 && (budget.pixelsLeft -= w * h) < 0) {
            budget.spent = true;
            fz_throw(context, FZ_ERROR_ABORT, "%s", kTooComplex);
        }
    }
    return targetOf(context, device);
}

/// Whether the budget counts pixels, so that a paint's box is worth finding.
bool painting(fz_device* device) {
    const PaintBudget& budget = *reinterpret_cast<Budgeted*>(device)->budget;
    return budget.x1 > budget.x0;
}

/// Closing what was opened is never refused, so that a run stopped inside a form unwinds.
fz_device* closing(fz_device* device) { return reinterpret_cast<Budgeted*>(device)->target; }

}  // namespace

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
        fz_fill_shade(c, painting(dev) ? targetOf(c, dev, fz_bound_shade(c, shade, ctm)) : targetOf(c, dev),
                      shade, ctm, alpha, params);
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
