#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

// What MuPDF may do for one page. A page can be small and still ask for endless work: forms that draw
// the next form twice, forty deep, make 2^40 paints out of a few kilobytes. Every run of a page's
// operators (the renderer's, the import's, the notes on embedded objects) goes through a budget device,
// which counts what it is asked to do and, past the budget, stops the run; the caller then refuses the
// page with `kTooComplex` and the program goes on.

struct fz_context;
struct fz_device;
struct pdf_document;
struct pdf_obj;

namespace ovelin::drawing {

/// How many calls of MuPDF's device one run of a page may make: paints, clips, groups and the forms
/// entered (each clips to its box). A page of 100,000 rectangles (the most a command makes) makes 100,000,
/// each clipped on its own 300,000, and the fullest page of a 142-page manual 843.
inline constexpr std::int64_t kMostDeviceCalls = 1'000'000;

/// What a page that needs more says.
inline constexpr char kTooComplex[] = "页面内容过于复杂，无法显示";

/// How many times over a run that paints pixels may cover them: a few calls can each fill the whole
/// area, and their pixels are the work.
inline constexpr double kMostCoverings = 200;

/// The work left to a run, shared by the devices that count it.
struct PaintBudget {
    std::int64_t left = kMostDeviceCalls;
    /// For a run that paints pixels, those pixels of the device (none: the run paints none), and how many
    /// of them the run's paints may still cover, counted by their boxes within the area.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double pixelsLeft = 0;
    bool spent = false;  ///< Whether a run was stopped for it.

    /// A budget for painting the device's pixels from (x0, y0) to (x1, y1).
    static PaintBudget painting(int x0, int y0, int x1, int y1) {
        PaintBudget budget{.x0 = x0, .y0 = y0, .x1 = x1, .y1 = y1};
        budget.pixelsLeft = kMostCoverings * std::max(1.0, double(x1 - x0) * double(y1 - y0)) + 1e7;
        return budget;
    }
};

/// A device that hands every call on to `target` and counts it against `budget`; past it, it throws
/// MuPDF's abort, which the interpreter passes up through every form. What was opened before is closed
/// on the way out. Call inside withMupdf; drop it before `target`.
fz_device* newBudgetDevice(fz_context* context, fz_device* target, PaintBudget& budget);

/// Runs every glyph procedure of the Type 3 fonts that `page` (a page's dictionary) may show, through its
/// resources, forms, patterns, soft masks and annotations' appearances, against `budget`: MuPDF runs a
/// Type 3 font's glyphs once when it loads the font, past any device, so that a glyph drawing forms that
/// draw the next twice never ends. Throws MuPDF's abort when the budget is spent; a glyph that cannot be
/// read is left to the run of the page. Call inside withMupdf, before the page is run.
void spendOnType3Glyphs(fz_context* context, pdf_document* document, pdf_obj* page, PaintBudget& budget);

/// The same for what `resources` may show, a content stream's of its own.
void spendOnType3GlyphsIn(fz_context* context, pdf_document* document, pdf_obj* resources,
                          PaintBudget& budget);

/// Throws HostError with `kTooComplex` (after `what` when given) when the budget was spent; call after a
/// run failed, so that MuPDF's abort becomes the reason.
void refuseIfSpent(const PaintBudget& budget, const std::string& what = {});

}  // namespace ovelin::drawing
