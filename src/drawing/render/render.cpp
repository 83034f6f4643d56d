#include "drawing/render/render.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "drawing/pdf/ink_space.h"
#include "drawing/pdf/mupdf.h"
#include "drawing/pdf/writer.h"
#include "host/error.h"

namespace ovelin::drawing {
namespace {

constexpr char kTask[] = "绘制画面";
constexpr size_t kBandBytes = 64 << 20;
constexpr const char* kProcessInks[] = {"Cyan", "Magenta", "Yellow", "Black"};

/// The samples of the last band rendered on this thread, when its owner gave them back: a band is mostly
/// as large as the one before, and memory already in use costs nothing to touch again, while fresh
/// memory costs a fault a page.
thread_local std::vector<uint8_t> spareSamples;

/// MuPDF's view of the scene's PDF: the page as a display list and its spot inks.
struct Rendering {
    fz_document* document = nullptr;
    fz_page* page = nullptr;
    fz_display_list* list = nullptr;
    fz_separations* separations = nullptr;

    void drop(fz_context* context) {
        fz_drop_separations(context, separations);
        fz_drop_display_list(context, list);
        fz_drop_page(context, page);
        fz_drop_document(context, document);
        *this = {};
    }
};

}  // namespace

size_t InkRaster::inkIndex(const std::string& name) const {
    for (size_t i = 0; i < inks.size(); ++i)
        if (inks[i].name == name) return i;
    return inks.size();
}

std::vector<uint8_t> InkRaster::plate(size_t ink) const {
    const size_t n = inks.size(), count = static_cast<size_t>(width) * height;
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = samples[i * n + ink];
    return out;
}

Scene pageScene(const Drawing& drawing, size_t page, bool printableOnly) {
    const Page& source = drawing.pages.at(page);
    Scene scene{.area = Box::around({0, 0}, pageSize(drawing, source))};
    for (const Layer* layer : pageLayers(drawing, source, printableOnly ? LayerUse::Print : LayerUse::Show))
        scene.shapes.insert(scene.shapes.end(), layer->shapes.begin(), layer->shapes.end());
    return scene;
}

void renderInkBands(const Scene& scene, const RenderOptions& options,
                    const std::function<void(InkRaster& band, int firstRow)>& band) {
    if (!(options.dpi > 0)) throw HostError("分辨率无效");
    const std::string pdf = writeScenePdf(scene);
    const double scale = options.dpi / 72;
    const int width = std::max(1, static_cast<int>(std::lround(scene.area.width / kMmPerInch * options.dpi)));
    const int height =
        std::max(1, static_cast<int>(std::lround(scene.area.height / kMmPerInch * options.dpi)));

    Rendering rendering;
    int spotCount = 0;
    withMupdf(kTask, [&](fz_context* context) {
        fz_stream* stream = nullptr;
        fz_var(stream);
        fz_try(context) {
            stream = fz_open_memory(context, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
            rendering.document = fz_open_document_with_stream(context, "application/pdf", stream);
            rendering.page = fz_load_page(context, rendering.document, 0);
            rendering.list = fz_new_display_list_from_page(context, rendering.page);
            rendering.separations = fz_page_separations(context, rendering.page);
            // Without spots MuPDF simulates overprint only when given separations, be they none.
            if (!rendering.separations && fz_page_uses_overprint(context, rendering.page))
                rendering.separations = fz_new_separations(context, 0);
            if (rendering.separations) {
                spotCount = fz_count_separations(context, rendering.separations);
                for (int i = 0; i < spotCount; ++i)
                    fz_set_separation_behavior(context, rendering.separations, i, FZ_SEPARATION_SPOT);
            }
        }
        fz_always(context) { fz_drop_stream(context, stream); }
        fz_catch(context) {
            rendering.drop(context);
            fz_rethrow(context);
        }
    });
    struct Dropper {
        Rendering& rendering;
        ~Dropper() {
            try {
                withMupdf(kTask, [&](fz_context* context) { rendering.drop(context); });
            } catch (const HostError&) {
            }
        }
    } dropper{rendering};

    InkRaster raster;
    raster.width = width;
    for (int i = 0; i < 4; ++i) {
        Cmyk equivalent{};
        equivalent[i] = 100;
        raster.inks.push_back({kProcessInks[i], equivalent});
    }
    std::vector<std::string> spotNames(spotCount);
    std::vector<Cmyk> spotEquivalents(spotCount);
    withMupdf(kTask, [&](fz_context* context) {
        for (int i = 0; i < spotCount; ++i) {
            float cmyk[4] = {};
            fz_separation_equivalent(context, rendering.separations, i, fz_device_cmyk(context), cmyk,
                                     nullptr, fz_default_color_params);
            for (int c = 0; c < 4; ++c) spotEquivalents[i][c] = cmyk[c] * 100;
        }
    });
    withMupdf(kTask, [&](fz_context* context) {
        for (int i = 0; i < spotCount; ++i) {
            const char* name = fz_separation_name(context, rendering.separations, i);
            spotNames[i] = name ? name : "";
        }
    });
    for (int i = 0; i < spotCount; ++i) raster.inks.push_back({spotNames[i], spotEquivalents[i]});

    const size_t n = raster.inks.size();
    const int rows =
        options.bandRows > 0
            ? options.bandRows
            : static_cast<int>(std::max<size_t>(1, kBandBytes / (static_cast<size_t>(width) * n)));
    const int withAlpha = options.alpha ? 1 : 0;
    raster.samples = std::move(spareSamples);
    for (int top = 0; top < height; top += rows) {
        const int bottom = std::min(height, top + rows);
        raster.height = bottom - top;
        // The band's owner may have taken the samples of the last one. Without alpha this is the clearing.
        raster.samples.assign(static_cast<size_t>(width) * raster.height * n, 0);
        if (options.alpha) raster.alpha.resize(static_cast<size_t>(width) * raster.height);
        unsigned char* samples = raster.samples.data();
        unsigned char* alpha = raster.alpha.data();
        bool shaped = true;
        withMupdf(kTask, [&](fz_context* context) {
            fz_pixmap* pixmap = nullptr;
            fz_device* device = nullptr;
            fz_var(pixmap);
            fz_var(device);
            fz_try(context) {
                const fz_irect box{0, top, width, bottom};
                // Without alpha MuPDF paints straight into the band's samples, which have its layout.
                pixmap = withAlpha ? fz_new_pixmap_with_bbox(context, fz_device_cmyk(context), box,
                                                             rendering.separations, 1)
                                   : fz_new_pixmap_with_bbox_and_data(context, fz_device_cmyk(context), box,
                                                                      rendering.separations, 0, samples);
                shaped = pixmap->n == static_cast<int>(n) + withAlpha && pixmap->w == width &&
                         pixmap->h == bottom - top &&
                         pixmap->stride == static_cast<ptrdiff_t>(width) * pixmap->n;
                if (shaped) {
                    if (withAlpha) fz_clear_pixmap(context, pixmap);
                    const fz_matrix ctm = fz_scale(static_cast<float>(scale), static_cast<float>(scale));
                    device = fz_new_draw_device(context, fz_identity, pixmap);
                    fz_run_display_list(context, rendering.list, device, ctm, fz_rect_from_irect(box),
                                        nullptr);
                    fz_close_device(context, device);
                }
                if (shaped && withAlpha) {
                    // MuPDF premultiplies by alpha, which comes last.
                    for (int y = 0; y < pixmap->h; ++y) {
                        const unsigned char* row = pixmap->samples + y * pixmap->stride;
                        for (int x = 0; x < width; ++x, row += n + 1) {
                            const size_t at = static_cast<size_t>(y) * width + x;
                            const unsigned a = row[n];
                            alpha[at] = static_cast<unsigned char>(a);
                            for (size_t i = 0; i < n; ++i)
                                samples[at * n + i] = a ? static_cast<unsigned char>(
                                                              std::min(255u, (row[i] * 255u + a / 2) / a))
                                                        : 0;
                        }
                    }
                }
            }
            fz_always(context) {
                fz_drop_device(context, device);
                fz_drop_pixmap(context, pixmap);
            }
            fz_catch(context) { fz_rethrow(context); }
        });
        if (!shaped) throw HostError("绘制画面：墨层数目不符");
        band(raster, top);
    }
    spareSamples = std::move(raster.samples);
}

InkRaster renderInks(const Scene& scene, const RenderOptions& options) {
    InkRaster whole;
    renderInkBands(scene, options, [&](InkRaster& band, int top) {
        if (top == 0) {
            whole = std::move(band);
            return;
        }
        whole.height += band.height;
        whole.samples.insert(whole.samples.end(), band.samples.begin(), band.samples.end());
        whole.alpha.insert(whole.alpha.end(), band.alpha.begin(), band.alpha.end());
    });
    return whole;
}

namespace {

/// Whether composing leaves the samples as they are: the four process inks alone, all of them shown.
bool composesToItself(const InkRaster& raster, const InkVisibility& visible) {
    if (raster.inks.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        Cmyk unit{};
        unit[i] = 100;
        if (raster.inks[i].equivalent != unit || !visible.shows(raster.inks[i].name)) return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> composeCmyk(const InkRaster& raster, const InkVisibility& visible) {
    if (composesToItself(raster, visible)) return raster.samples;
    const size_t n = raster.inks.size(), count = static_cast<size_t>(raster.width) * raster.height;
    // Inks darken what is below them: each multiplies the paper that is still left by what it lets
    // through, looked up for each of its 256 levels. A hidden ink lets everything through.
    std::vector<std::array<double, 4>> through(n * 256);
    for (size_t i = 0; i < n; ++i) {
        const bool shown = visible.shows(raster.inks[i].name);
        for (unsigned level = 0; level < 256; ++level) {
            const double coverage = shown ? level / 255.0 : 0;
            for (int c = 0; c < 4; ++c)
                through[i * 256 + level][c] = 1 - coverage * raster.inks[i].equivalent[c] / 100;
        }
    }
    std::vector<uint8_t> cmyk(count * 4);
    for (size_t p = 0; p < count; ++p) {
        const uint8_t* in = &raster.samples[p * n];
        double paper[4] = {1, 1, 1, 1};
        bool inked = false;
        for (size_t i = 0; i < n; ++i) {
            if (!in[i]) continue;
            inked = true;
            const std::array<double, 4>& factor = through[i * 256 + in[i]];
            for (int c = 0; c < 4; ++c) paper[c] *= factor[c];
        }
        if (!inked) continue;
        for (int c = 0; c < 4; ++c) {
            // Rounded half away from zero, as std::lround does, without its call: x is at least 0.
            const double x = std::max(0.0, (1 - paper[c]) * 255);
            const auto whole = static_cast<unsigned>(x);
            cmyk[p * 4 + c] = static_cast<uint8_t>(std::min(255u, whole + (x - whole >= 0.5 ? 1 : 0)));
        }
    }
    return cmyk;
}

std::vector<uint8_t> composeCmyk(InkRaster&& raster, const InkVisibility& visible) {
    if (composesToItself(raster, visible)) return std::move(raster.samples);
    return composeCmyk(raster, visible);
}

std::vector<uint8_t> screenRgb(const InkRaster& raster, const InkVisibility& visible) {
    const std::vector<uint8_t> cmyk = composeCmyk(raster, visible);
    std::vector<uint8_t> rgb(cmyk.size() / 4 * 3);
    cmykPixelsToRgb(cmyk, rgb);
    return rgb;
}

}  // namespace ovelin::drawing
