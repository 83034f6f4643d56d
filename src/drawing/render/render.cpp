#include "drawing/render/render.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>

#include "drawing/pdf/budget.h"
#include "drawing/pdf/ink_space.h"
#include "drawing/pdf/mupdf.h"
#include "drawing/pdf/share_out.h"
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

/// One page's display list as MuPDF made it, with the page it came from and its spot inks.
struct ListedPage {
    fz_document* document = nullptr;
    fz_page* page = nullptr;
    fz_display_list* list = nullptr;
    fz_separations* separations = nullptr;  ///< Null without spots, unless it overprints.
    bool overprints = false;
    /// The file's bytes, which MuPDF reads where they are.
    std::shared_ptr<const std::string> bytes;

    void drop(fz_context* context) {
        fz_drop_separations(context, separations);
        fz_drop_display_list(context, list);
        fz_drop_page(context, page);
        fz_drop_document(context, document);
        *this = {};
    }
};

/// A page of the layers that make a picture: its PDF, the key it is kept under (0: not kept), and where
/// its top-left corner lies on the picture's page, in points from that page's top-left corner.
struct LayerSource {
    std::shared_ptr<const std::string> pdf;
    std::uint64_t key = 0;
    float dx = 0, dy = 0;
};

/// The display lists this thread keeps of layers that come again and again (a view's imported pages),
/// the one used last at the back.
struct KeptLists {
    static constexpr size_t kMost = 12;
    std::vector<std::pair<std::uint64_t, ListedPage>> kept;

    // The thread's MuPDF comes first, so that it ends after these lists when the thread ends: a view's
    // thread asks for its lists before it reads a page, and their documents were dropped in a context
    // already gone, when its tab was closed.
    KeptLists() { mupdfContext(); }
    ~KeptLists() {
        try {
            withMupdf(kTask, [&](fz_context* context) {
                for (auto& [key, listed] : kept) listed.drop(context);
            });
        } catch (const HostError&) {
        }
    }
    ListedPage* find(std::uint64_t key) {
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i].first == key) {
                std::rotate(kept.begin() + std::ptrdiff_t(i), kept.begin() + std::ptrdiff_t(i) + 1,
                            kept.end());
                return &kept.back().second;
            }
        return nullptr;
    }
};
thread_local KeptLists keptLists;

/// MuPDF's view of the picture: the display list of each layer, back to front, where it goes, and the
/// spot inks of them all.
struct Rendering {
    struct Layer {
        ListedPage own;                    ///< What this rendering made and lets go of.
        const ListedPage* kept = nullptr;  ///< Or what the thread keeps.
        fz_matrix place = fz_identity;
        const ListedPage& page() const { return kept ? *kept : own; }
    };
    std::vector<Layer> layers;
    fz_separations* separations = nullptr;

    void drop(fz_context* context) {
        fz_drop_separations(context, separations);
        separations = nullptr;
        for (Layer& layer : layers) layer.own.drop(context);
        layers.clear();
    }
};

}  // namespace

struct RenderStop::Cookie {
    fz_cookie mupdf{};
};
RenderStop::RenderStop() : cookie_(std::make_unique<Cookie>()) {}
RenderStop::~RenderStop() = default;
// MuPDF reads the flag as it goes, which is how its cookie is meant to be used from another thread.
void RenderStop::stop() { reinterpret_cast<volatile int&>(cookie_->mupdf.abort) = 1; }
bool RenderStop::stopped() const { return reinterpret_cast<const volatile int&>(cookie_->mupdf.abort) != 0; }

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

namespace {

/// A device that marks the rows across which a band may not be cut. MuPDF draws a glyph from its cache
/// the same in any band, but it cuts the edges of paths at a band's top, fetches of an image only the part
/// a band shows, and samples shadings, groups, masks and patterns over the band's box, each of which moves
/// a level here and there. So a band ends only on rows that none of these spans.
struct Joints {
    fz_device base;
    unsigned char* joined;  ///< For each row of the device, 1 where a cut above it would show.
    int first;              ///< The device row of joined[0].
    int rows;
};

void join(fz_device* device, fz_rect box) {
    auto* joints = reinterpret_cast<Joints*>(device);
    // Anti-aliasing reaches a pixel beyond the box, a stroke's caps a little further.
    constexpr float kMargin = 3;
    const float top = box.y0 - kMargin, bottom = box.y1 + kMargin;
    if (!(top <= bottom)) return;  // empty, or not a number
    const int from = std::max(1, static_cast<int>(std::max(-1e9f, std::floor(top))) - joints->first + 1);
    const int to =
        std::min(joints->rows, static_cast<int>(std::min(1e9f, std::ceil(bottom))) - joints->first);
    for (int row = from; row < to; ++row) joints->joined[row] = 1;
}

/// Whether a path is made of straight lines along the rows and columns of the device, and of how many:
/// the edges of such a path are cut at a band's top as they are, and a rectangle that clips is only a box.
struct Rectilinear {
    fz_matrix ctm;
    fz_point start, at;
    bool straight;
    int lines;

    static Rectilinear& of(void* arg) { return *static_cast<Rectilinear*>(arg); }
    void lineTo(fz_point to) {
        to = fz_transform_point(to, ctm);
        straight = straight && (to.x == at.x || to.y == at.y);
        at = to;
        ++lines;
    }
};

const fz_path_walker kRectilinearWalker = {
    [](fz_context*, void* arg, float x, float y) {
        Rectilinear& r = Rectilinear::of(arg);
        r.start = r.at = fz_transform_point({x, y}, r.ctm);
    },
    [](fz_context*, void* arg, float x, float y) {
        Rectilinear::of(arg).lineTo({x, y});
    },
    [](fz_context*, void* arg, float, float, float, float, float, float) {
        Rectilinear::of(arg).straight = false;
    },
    [](fz_context*, void* arg) {
        Rectilinear& r = Rectilinear::of(arg);
        r.straight = r.straight && (r.start.x == r.at.x || r.start.y == r.at.y);
        r.at = r.start;
    },
    [](fz_context*, void* arg, float, float, float, float) { Rectilinear::of(arg).straight = false; },
    [](fz_context*, void* arg, float, float, float, float) { Rectilinear::of(arg).straight = false; },
    [](fz_context*, void* arg, float, float, float, float) { Rectilinear::of(arg).straight = false; },
    [](fz_context*, void* arg, float x0, float y0, float x1, float y1) {
        Rectilinear& r = Rectilinear::of(arg);
        r.start = r.at = fz_transform_point({x0, y0}, r.ctm);
        r.lineTo({x1, y0});
        r.lineTo({x1, y1});
        r.lineTo({x0, y1});
        r.lineTo({x0, y0});
    },
};

Rectilinear rectilinear(fz_context* context, const fz_path* path, fz_matrix ctm) {
    Rectilinear r{.ctm = ctm, .start = {0, 0}, .at = {0, 0}, .straight = true, .lines = 0};
    fz_walk_path(context, path, &kRectilinearWalker, &r);
    return r;
}

/// A stroke along one line of the device's rows or columns, with caps that stay square to it.
bool squareStroke(fz_context* context, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm) {
    const auto square = [](fz_linecap cap) { return cap == FZ_LINECAP_BUTT || cap == FZ_LINECAP_SQUARE; };
    if (!stroke || !square(stroke->start_cap) || !square(stroke->end_cap) || !square(stroke->dash_cap))
        return false;
    const Rectilinear r = rectilinear(context, path, ctm);
    return r.straight && r.lines == 1;
}

void joinPath(fz_context* context, fz_device* d, const fz_path* path, int, fz_matrix ctm, fz_colorspace*,
              const float*, float, fz_color_params) {
    if (!rectilinear(context, path, ctm).straight) join(d, fz_bound_path(context, path, nullptr, ctm));
}
void joinStroke(fz_context* context, fz_device* d, const fz_path* path, const fz_stroke_state* stroke,
                fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params) {
    if (!squareStroke(context, path, stroke, ctm)) join(d, fz_bound_path(context, path, stroke, ctm));
}
void joinClip(fz_context* context, fz_device* d, const fz_path* path, int, fz_matrix ctm, fz_rect) {
    if (!rectilinear(context, path, ctm).straight) join(d, fz_bound_path(context, path, nullptr, ctm));
}
void joinClipStroke(fz_context* context, fz_device* d, const fz_path* path, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect) {
    join(d, fz_bound_path(context, path, stroke, ctm));
}
/// Glyphs come from the cache up to a size and as paths beyond it; those of Type 3 fonts may be drawn
/// as their own content.
void joinText(fz_context* context, fz_device* d, const fz_text* text, fz_matrix ctm, fz_colorspace*,
              const float*, float, fz_color_params) {
    for (const fz_text_span* span = text->head; span; span = span->next)
        if (fz_font_t3_procs(context, span->font) || fz_matrix_expansion(fz_concat(span->trm, ctm)) > 128) {
            join(d, fz_bound_text(context, text, nullptr, ctm));
            return;
        }
}
void joinStrokeText(fz_context* context, fz_device* d, const fz_text* text, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params) {
    join(d, fz_bound_text(context, text, stroke, ctm));
}
void joinClipText(fz_context* context, fz_device* d, const fz_text* text, fz_matrix ctm, fz_rect) {
    join(d, fz_bound_text(context, text, nullptr, ctm));
}
void joinClipStrokeText(fz_context* context, fz_device* d, const fz_text* text, const fz_stroke_state* stroke,
                        fz_matrix ctm, fz_rect) {
    join(d, fz_bound_text(context, text, stroke, ctm));
}
void joinShade(fz_context* context, fz_device* d, fz_shade* shade, fz_matrix ctm, float, fz_color_params) {
    join(d, fz_bound_shade(context, shade, ctm));
}
void joinImage(fz_context*, fz_device* d, fz_image*, fz_matrix ctm, float, fz_color_params) {
    join(d, fz_transform_rect(fz_unit_rect, ctm));
}
void joinImageMask(fz_context*, fz_device* d, fz_image*, fz_matrix ctm, fz_colorspace*, const float*, float,
                   fz_color_params) {
    join(d, fz_transform_rect(fz_unit_rect, ctm));
}
void joinClipImageMask(fz_context*, fz_device* d, fz_image*, fz_matrix ctm, fz_rect) {
    join(d, fz_transform_rect(fz_unit_rect, ctm));
}
void joinMask(fz_context*, fz_device* d, fz_rect area, int, fz_colorspace*, const float*, fz_color_params) {
    join(d, area);
}
void joinGroup(fz_context*, fz_device* d, fz_rect area, fz_colorspace*, int, int, int, float) {
    join(d, area);
}
int joinTile(fz_context*, fz_device* d, fz_rect, fz_rect, float, float, fz_matrix, int) {
    join(d, fz_infinite_rect);
    return 1;  // as if drawn already: its content need not be looked at
}

/// Where the band of rows [top, bottom) may be cut into pieces of about the same size, `pieces` at most:
/// the rows that begin the second piece and those after it.
std::vector<int> cutsOf(const std::vector<unsigned char>& joined, int top, int bottom, int pieces) {
    std::vector<int> cuts;
    for (int k = 1; k < pieces; ++k) {
        const int aim = top + static_cast<int>(static_cast<int64_t>(bottom - top) * k / pieces);
        const int after = cuts.empty() ? top : cuts.back();
        // The nearest row that may be cut at, above or below the aim.
        for (int step = 0; aim - step > after || aim + step < bottom; ++step) {
            if (aim - step > after && !joined[static_cast<size_t>(aim - step)]) {
                cuts.push_back(aim - step);
                break;
            }
            if (step > 0 && aim + step < bottom && !joined[static_cast<size_t>(aim + step)]) {
                cuts.push_back(aim + step);
                break;
            }
        }
    }
    return cuts;
}

/// Bands smaller than this are rendered by one thread: views render their tiles on threads of their own.
constexpr size_t kSharedBandBytes = 4 << 20;
/// At most so many threads render one band: MuPDF takes one lock for every allocation, which more threads
/// than this wait for rather than draw.
constexpr size_t kBandThreads = 4;

/// Renders the one page of `pdf`, which shows `area`, band by band; only the pixels `part` of it when
/// given. Rendering a part gives the same pixels as rendering the whole and cutting the part out.
void renderPdfBands(const std::vector<LayerSource>& sources, const Box& area, const RenderOptions& options,
                    const std::function<void(InkRaster& band, int firstRow)>& band,
                    const PixelArea* part = nullptr, RenderStop* stop = nullptr) {
    fz_cookie* cookie = stop ? &stop->cookie().mupdf : nullptr;
    const auto refuseIfStopped = [&] {
        if (stop && stop->stopped()) throw HostError("绘制画面：已停止");
    };
    const double scale = options.dpi / 72;
    const int left = part ? part->x : 0, first = part ? part->y : 0;
    const int width = part
                          ? part->width
                          : std::max(1, static_cast<int>(std::lround(area.width / kMmPerInch * options.dpi)));
    const int height =
        part ? part->height
             : std::max(1, static_cast<int>(std::lround(area.height / kMmPerInch * options.dpi)));
    if (width <= 0 || height <= 0) throw HostError("绘制画面：范围无效");

    Rendering rendering;
    int spotCount = 0;
    PaintBudget budget;
    // Out here, so that a jump inside the run leaves them as they were set.
    fz_device* listDevice = nullptr;
    fz_device* budgetDevice = nullptr;
    rendering.layers.resize(sources.size());
    const auto read = [&](const LayerSource& source, ListedPage& listed) {
        withMupdf(kTask, [&](fz_context* context) {
            fz_stream* stream = nullptr;
            fz_var(stream);
            fz_try(context) {
                const std::string& pdf = *source.pdf;
                listed.bytes = source.pdf;
                stream =
                    fz_open_memory(context, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
                listed.document = fz_open_document_with_stream(context, "application/pdf", stream);
                listed.page = fz_load_page(context, listed.document, 0);
                if (pdf_page* page = pdf_page_from_fz_page(context, listed.page))
                    spendOnType3Glyphs(context, page->doc, page->obj, budget);
                // The page's operators run into the list through the budget, so that a page that asks for
                // endless work is refused rather than run.
                listed.list = fz_new_display_list(context, fz_bound_page(context, listed.page));
                listDevice = fz_new_list_device(context, listed.list);
                budgetDevice = newBudgetDevice(context, listDevice, budget);
                fz_run_page(context, listed.page, budgetDevice, fz_identity, cookie);
                fz_close_device(context, budgetDevice);
                fz_close_device(context, listDevice);
                listed.separations = fz_page_separations(context, listed.page);
                listed.overprints = fz_page_uses_overprint(context, listed.page);
            }
            fz_always(context) {
                fz_drop_device(context, budgetDevice);
                fz_drop_device(context, listDevice);
                budgetDevice = listDevice = nullptr;
                fz_drop_stream(context, stream);
            }
            fz_catch(context) {
                listed.drop(context);
                fz_rethrow(context);
            }
        });
        // MuPDF may end a page's run quietly where the budget or the stop stopped it; such a list is
        // not the page's.
        refuseIfSpent(budget);
        refuseIfStopped();
    };
    struct Dropper {
        Rendering& rendering;
        ~Dropper() {
            try {
                withMupdf(kTask, [&](fz_context* context) { rendering.drop(context); });
            } catch (const HostError&) {
            }
        }
    } dropper{rendering};
    try {
        for (size_t i = 0; i < sources.size(); ++i) {
            const LayerSource& source = sources[i];
            Rendering::Layer& layer = rendering.layers[i];
            layer.place = fz_translate(source.dx, source.dy);
            if (source.key && (layer.kept = keptLists.find(source.key))) continue;
            read(source, layer.own);
            if (!source.key) continue;
            if (keptLists.kept.size() >= KeptLists::kMost) {
                withMupdf(kTask, [&](fz_context* context) { keptLists.kept.front().second.drop(context); });
                keptLists.kept.erase(keptLists.kept.begin());
            }
            keptLists.kept.emplace_back(source.key, std::exchange(layer.own, {}));
            layer.kept = &keptLists.kept.back().second;
        }
    } catch (const HostError&) {
        refuseIfSpent(budget);
        throw;
    }
    // The picture's spot inks: those of its one layer with spots, or those of all of them, each once.
    withMupdf(kTask, [&](fz_context* context) {
        bool overprints = false;
        std::vector<const fz_separations*> withSpots;
        for (const Rendering::Layer& layer : rendering.layers) {
            const ListedPage& page = layer.page();
            overprints = overprints || page.overprints;
            if (page.separations && fz_count_separations(context, page.separations) > 0)
                withSpots.push_back(page.separations);
        }
        if (withSpots.size() == 1) {
            rendering.separations = fz_keep_separations(context, const_cast<fz_separations*>(withSpots[0]));
        } else if (!withSpots.empty()) {
            rendering.separations = fz_new_separations(context, 0);
            std::vector<std::string> names;
            for (const fz_separations* spots : withSpots)
                for (int i = 0; i < fz_count_separations(context, spots); ++i) {
                    const char* name = fz_separation_name(context, spots, i);
                    if (!name || std::find(names.begin(), names.end(), name) != names.end()) continue;
                    names.emplace_back(name);
                    float cmyk[4] = {}, rgb[3] = {};
                    fz_separation_equivalent(context, spots, i, fz_device_cmyk(context), cmyk, nullptr,
                                             fz_default_color_params);
                    fz_separation_equivalent(context, spots, i, fz_device_rgb(context), rgb, nullptr,
                                             fz_default_color_params);
                    const auto byte = [](float v) {
                        return uint32_t(std::clamp(std::lround(v * 255), 0L, 255L));
                    };
                    fz_add_separation_equivalents(
                        context, rendering.separations,
                        byte(rgb[0]) | (byte(rgb[1]) << 8) | (byte(rgb[2]) << 16) | (0xFFu << 24),
                        byte(cmyk[0]) | (byte(cmyk[1]) << 8) | (byte(cmyk[2]) << 16) | (byte(cmyk[3]) << 24),
                        name);
                }
        }
        // Without spots MuPDF simulates overprint only when given separations, be they none.
        if (!rendering.separations && overprints) rendering.separations = fz_new_separations(context, 0);
        if (rendering.separations) {
            spotCount = fz_count_separations(context, rendering.separations);
            for (int i = 0; i < spotCount; ++i)
                fz_set_separation_behavior(context, rendering.separations, i, FZ_SEPARATION_SPOT);
        }
    });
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
    const fz_matrix ctm = fz_scale(static_cast<float>(scale), static_cast<float>(scale));

    // Large bands are rendered by several threads, each its own piece; the rows where they may be cut are
    // found once.
    static const size_t processors = std::max(std::thread::hardware_concurrency(), 1u);
    // So many pieces of a band, which the processors share.
    const size_t threads = options.threads > 0 ? size_t{options.threads} : std::min(processors, kBandThreads);
    std::vector<unsigned char> joined;
    if (threads > 1 && static_cast<size_t>(width) * std::min(rows, height) * n >= kSharedBandBytes) {
        joined.assign(static_cast<size_t>(height) + 1, 0);
        withMupdf(kTask, [&](fz_context* context) {
            fz_device* device = nullptr;
            fz_var(device);
            fz_try(context) {
                device = static_cast<fz_device*>(fz_new_device_of_size(context, sizeof(Joints)));
                auto* joints = reinterpret_cast<Joints*>(device);
                joints->joined = joined.data();
                joints->first = first;
                joints->rows = height;
                device->fill_path = joinPath;
                device->stroke_path = joinStroke;
                device->clip_path = joinClip;
                device->clip_stroke_path = joinClipStroke;
                device->fill_text = joinText;
                device->stroke_text = joinStrokeText;
                device->clip_text = joinClipText;
                device->clip_stroke_text = joinClipStrokeText;
                device->fill_shade = joinShade;
                device->fill_image = joinImage;
                device->fill_image_mask = joinImageMask;
                device->clip_image_mask = joinClipImageMask;
                device->begin_mask = joinMask;
                device->begin_group = joinGroup;
                device->begin_tile = joinTile;
                for (const Rendering::Layer& layer : rendering.layers)
                    fz_run_display_list(context, layer.page().list, device, fz_concat(layer.place, ctm),
                                        fz_infinite_rect, nullptr);
                fz_close_device(context, device);
            }
            fz_always(context) { fz_drop_device(context, device); }
            fz_catch(context) { fz_rethrow(context); }
        });
    }

    raster.samples = std::move(spareSamples);
    for (int top = 0; top < height; top += rows) {
        const int bottom = std::min(height, top + rows);
        raster.height = bottom - top;
        // The band's owner may have taken the samples of the last one. Without alpha this is the clearing.
        raster.samples.assign(static_cast<size_t>(width) * raster.height * n, 0);
        if (options.alpha) raster.alpha.resize(static_cast<size_t>(width) * raster.height);
        // Renders the band's rows [from, to) into their place in it.
        const auto renderRows = [&](int from, int to) {
            unsigned char* samples = raster.samples.data() + static_cast<size_t>(from) * width * n;
            unsigned char* alpha = raster.alpha.data() + static_cast<size_t>(from) * width;
            bool shaped = true;
            const fz_irect box{left, first + top + from, left + width, first + top + to};
            PaintBudget pieceBudget = PaintBudget::painting(box.x0, box.y0, box.x1, box.y1);
            // Where the budget stopped the run, that is the reason, not what MuPDF made of its abort.
            try {
                withMupdf(kTask, [&](fz_context* context) {
                    fz_pixmap* pixmap = nullptr;
                    fz_device* device = nullptr;
                    fz_device* painter = nullptr;
                    fz_var(pixmap);
                    fz_var(device);
                    fz_var(painter);
                    fz_try(context) {
                        // Without alpha MuPDF paints straight into the band's samples, which have its layout.
                        pixmap = withAlpha
                                     ? fz_new_pixmap_with_bbox(context, fz_device_cmyk(context), box,
                                                               rendering.separations, 1)
                                     : fz_new_pixmap_with_bbox_and_data(context, fz_device_cmyk(context), box,
                                                                        rendering.separations, 0, samples);
                        shaped = pixmap->n == static_cast<int>(n) + withAlpha && pixmap->w == width &&
                                 pixmap->h == to - from &&
                                 pixmap->stride == static_cast<ptrdiff_t>(width) * pixmap->n;
                        if (shaped) {
                            if (withAlpha) fz_clear_pixmap(context, pixmap);
                            device = fz_new_draw_device(context, fz_identity, pixmap);
                            // Within the budget of the pixels it covers: a list of few paints may still
                            // cover the piece endlessly often.
                            painter = newBudgetDevice(context, device, pieceBudget);
                            for (const Rendering::Layer& layer : rendering.layers)
                                fz_run_display_list(context, layer.page().list, painter,
                                                    fz_concat(layer.place, ctm), fz_rect_from_irect(box),
                                                    cookie);
                            fz_close_device(context, painter);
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
                                        samples[at * n + i] = a ? static_cast<unsigned char>(std::min(
                                                                      255u, (row[i] * 255u + a / 2) / a))
                                                                : 0;
                                }
                            }
                        }
                    }
                    fz_always(context) {
                        fz_drop_device(context, painter);
                        fz_drop_device(context, device);
                        fz_drop_pixmap(context, pixmap);
                    }
                    fz_catch(context) { fz_rethrow(context); }
                });
            } catch (const HostError&) {
                refuseIfSpent(pieceBudget);
                throw;
            }
            refuseIfSpent(pieceBudget);
            refuseIfStopped();
            if (!shaped) throw HostError("绘制画面：墨层数目不符");
        };
        std::vector<int> cuts;
        if (!joined.empty() && static_cast<size_t>(width) * raster.height * n >= kSharedBandBytes)
            cuts = cutsOf(joined, top, bottom, static_cast<int>(threads));
        if (cuts.empty()) {
            renderRows(0, bottom - top);
        } else {
            cuts.insert(cuts.begin(), top);
            cuts.push_back(bottom);
            std::vector<std::exception_ptr> failures(cuts.size() - 1);
            shareOut(cuts.size() - 1, threads, [&](size_t k) {
                try {
                    renderRows(cuts[k] - top, cuts[k + 1] - top);
                } catch (...) {
                    failures[k] = std::current_exception();
                }
            });
            for (const std::exception_ptr& failure : failures)
                if (failure) std::rethrow_exception(failure);
        }
        band(raster, top);
    }
    spareSamples = std::move(raster.samples);
}

}  // namespace

void renderInkBands(const Scene& scene, const RenderOptions& options,
                    const std::function<void(InkRaster& band, int firstRow)>& band) {
    if (!(options.dpi > 0)) throw HostError("分辨率无效");
    const std::string pdf = writeScenePdf(scene);
    renderPdfBands({{std::shared_ptr<const std::string>(std::shared_ptr<void>(), &pdf)}}, scene.area, options,
                   band);
}

InkRaster renderInks(const Scene& scene, const RenderOptions& options) {
    if (!(options.dpi > 0)) throw HostError("分辨率无效");
    return renderInks(writeScenePdf(scene), scene.area, options);
}

namespace {

/// Beyond its painted box, how far a shape's ink may reach: mitred corners and square caps of its
/// outlines, and the decorations of its text.
double overreachOf(const Shape& shape, double parentScale) {
    // The most the shape's transform stretches a length, however it is turned.
    const Matrix& m = shape.transform;
    const double scale = parentScale * std::hypot(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    double reach = 0;
    if (shape.outline->type != OutlineType::None)
        reach = std::max(0.0, shape.outline->width) * (shape.outline->scalesWithShape ? scale : 1) *
                std::max(shape.outline->miterLimit, 1.5) / 2;
    if (shape.contents && shape.contents->isParsed())
        for (const Shape& member : shape.contents->shapes())
            reach = std::max(reach, overreachOf(member, scale));
    return reach;
}

}  // namespace

std::optional<Box> reachOf(const Shape& shape) {
    std::optional<Box> box = paintedBoundsOf(shape);
    // The writer leaves out what lies nowhere (not a number, or endless).
    if (!box || !std::isfinite(box->x) || !std::isfinite(box->y) || !std::isfinite(box->right()) ||
        !std::isfinite(box->top()))
        return std::nullopt;
    double reach = overreachOf(shape, 1);
    // Underlines and strike-throughs may lie outside the glyphs.
    if (shape.text) reach += std::max(box->width, box->height) / 4;
    return box->grown(reach);
}

LiveScene::LiveScene(std::function<Shape(const Shape&)> view) : view_(std::move(view)) {}
LiveScene::~LiveScene() = default;

std::vector<Box> LiveScene::update(const std::vector<KeyedShape>& shapes,
                                   const std::unordered_set<std::uint64_t>* mayHaveChanged) {
    std::vector<Box> changed;
    const auto mark = [&](const std::optional<Box>& box) {
        if (box) changed.push_back(*box);
        extent_.reset();
    };
    const auto unchanged = [&](const Entry& entry, const Shape& now) {
        return mayHaveChanged && !mayHaveChanged->contains(entry.key) ? true : entry.value == now;
    };
    const auto make = [&](Entry& entry, const KeyedShape& shape) {
        entry = {.key = shape.key, .value = *shape.shape};
        entry.reach = reachOf(entry.value);
        mark(entry.reach);
    };
    // Mostly the shapes stand where they stood, some more or fewer at the end: they are compared in place,
    // and only those that may have changed.
    const size_t common = std::min(shapes.size(), entries_.size());
    bool inPlace = true;
    for (size_t i = 0; i < common && inPlace; ++i) inPlace = entries_[i].key == shapes[i].key;
    if (inPlace) {
        const auto refresh = [&](size_t i) {
            if (unchanged(entries_[i], *shapes[i].shape)) return;
            mark(entries_[i].reach);
            make(entries_[i], shapes[i]);
        };
        if (mayHaveChanged) {
            for (const std::uint64_t key : *mayHaveChanged)
                if (const auto found = index_.find(key); found != index_.end() && found->second < common)
                    refresh(found->second);
        } else {
            for (size_t i = 0; i < common; ++i) refresh(i);
        }
        for (size_t i = common; i < entries_.size(); ++i) {
            mark(entries_[i].reach);
            index_.erase(entries_[i].key);
        }
        entries_.resize(common);
        for (size_t i = common; i < shapes.size(); ++i) {
            index_[shapes[i].key] = entries_.size();
            make(entries_.emplace_back(), shapes[i]);
        }
        return changed;
    }

    std::vector<Entry> next;
    next.reserve(shapes.size());
    std::vector<bool> kept(entries_.size(), false);
    // The unchanged shapes, in their new order, with their old places.
    std::vector<size_t> oldPlaces, newPlaces;
    for (const KeyedShape& shape : shapes) {
        const auto found = index_.find(shape.key);
        Entry* old = found == index_.end() ? nullptr : &entries_[found->second];
        if (old && unchanged(*old, *shape.shape)) {
            kept[found->second] = true;
            oldPlaces.push_back(found->second);
            newPlaces.push_back(next.size());
            next.push_back(std::move(*old));
            continue;
        }
        if (old) {
            kept[found->second] = true;
            mark(old->reach);
        }
        make(next.emplace_back(), shape);
    }
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!kept[i]) mark(entries_[i].reach);
    // Of the unchanged shapes, the most that kept their order among themselves stay unmarked (a longest
    // increasing run of old places); the rest changed places with some of them, and their boxes hold
    // every pixel where two that changed places meet.
    std::vector<size_t> tails;
    std::vector<std::ptrdiff_t> previous(oldPlaces.size(), -1);
    for (size_t i = 0; i < oldPlaces.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), oldPlaces[i],
                                         [&](size_t tail, size_t place) { return oldPlaces[tail] < place; });
        if (at != tails.begin()) previous[i] = std::ptrdiff_t(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> inOrder(oldPlaces.size(), false);
    for (std::ptrdiff_t k = tails.empty() ? -1 : std::ptrdiff_t(tails.back()); k >= 0;
         k = previous[size_t(k)])
        inOrder[size_t(k)] = true;
    for (size_t i = 0; i < oldPlaces.size(); ++i)
        if (!inOrder[i]) mark(next[newPlaces[i]].reach);
    entries_ = std::move(next);
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
    return changed;
}

const std::optional<Box>& LiveScene::extent() const {
    if (!extent_) {
        std::optional<Box> total;
        for (const Entry& entry : entries_) unite(total, entry.reach);
        extent_ = total;
    }
    return *extent_;
}

bool LiveScene::reaches(const Box& box) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return entry.reach && entry.reach->touches(box); });
}

InkRaster LiveScene::render(const Box& frame, double dpi, const PixelArea& part) {
    return renderPart(write(frame, dpi, part), frame, dpi, part);
}

ScenePage LiveScene::write(const Box& frame, double dpi, const PixelArea& part) {
    if (!(dpi > 0)) throw HostError("分辨率无效");
    const double perPixel = kMmPerInch / dpi;
    const Box area{frame.x + part.x * perPixel, frame.top() - (part.y + part.height) * perPixel,
                   part.width * perPixel, part.height * perPixel};
    // With room for the antialiasing at the edges of what reaches in.
    const Box reached = area.grown(2 * perPixel);
    static std::atomic<std::uint64_t> lastKey{0};
    ScenePage page;
    std::vector<ScenePart> parts;
    // The view's shapes that are written with their stream live until it is written.
    std::vector<std::unique_ptr<Shape>> shown;
    const auto flush = [&] {
        if (parts.empty()) return;
        page.layers.push_back(
            {std::make_shared<const std::string>(writeScenePartsPdf(frame, parts)), 0, frame});
        parts.clear();
        shown.clear();
    };
    for (Entry& entry : entries_) {
        if (!entry.reach || !entry.reach->touches(reached)) continue;
        if (!entry.written) {
            const Shape viewed = view_ ? view_(entry.value) : entry.value;
            entry.piece = pieces_.write(viewed);
            entry.written = true;
        }
        if (entry.piece) {
            parts.push_back({&entry.value, entry.piece.get()});
        } else if (entry.value.contents && !entry.value.contents->isParsed()) {
            // An imported page that nothing looked into: its own layer, the same for every part.
            flush();
            if (!entry.alone.pdf) {
                const Shape viewed = view_ ? view_(entry.value) : entry.value;
                entry.alone = {std::make_shared<const std::string>(
                                   writeScenePartsPdf(*entry.reach, {{&viewed, nullptr}})),
                               ++lastKey, *entry.reach};
            }
            page.layers.push_back(entry.alone);
        } else {
            shown.push_back(std::make_unique<Shape>(view_ ? view_(entry.value) : entry.value));
            parts.push_back({shown.back().get(), nullptr});
        }
    }
    flush();
    // A part where nothing reaches is paper, on a page of its own.
    if (page.layers.empty())
        page.layers.push_back({std::make_shared<const std::string>(writeScenePartsPdf(frame, {})), 0, frame});
    return page;
}

InkRaster renderPart(const ScenePage& page, const Box& frame, double dpi, const PixelArea& part,
                     RenderStop* stop) {
    if (!(dpi > 0)) throw HostError("分辨率无效");
    std::vector<LayerSource> sources;
    constexpr double kPointsPerMm = 72 / kMmPerInch;
    for (const ScenePage::Layer& layer : page.layers)
        sources.push_back({layer.pdf, layer.key, float((layer.box.x - frame.x) * kPointsPerMm),
                           float((frame.top() - layer.box.top()) * kPointsPerMm)});
    InkRaster whole;
    renderPdfBands(
        sources, frame, {.dpi = dpi},
        [&](InkRaster& band, int top) {
            if (top == 0) {
                whole = std::move(band);
                return;
            }
            whole.height += band.height;
            whole.samples.insert(whole.samples.end(), band.samples.begin(), band.samples.end());
        },
        &part, stop);
    return whole;
}

InkRaster renderInks(const std::string& pdf, const Box& area, const RenderOptions& options) {
    InkRaster whole;
    renderPdfBands({{std::shared_ptr<const std::string>(std::shared_ptr<void>(), &pdf)}}, area, options,
                   [&](InkRaster& band, int top) {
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
