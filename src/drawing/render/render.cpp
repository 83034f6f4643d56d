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

namespace {

/// Renders the one page of `pdf`, which shows `area`, band by band; only the pixels `part` of it when
/// given. Rendering a part gives the same pixels as rendering the whole and cutting the part out.
void renderPdfBands(const std::string& pdf, const Box& area, const RenderOptions& options,
                    const std::function<void(InkRaster& band, int firstRow)>& band,
                    const PixelArea* part = nullptr) {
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
                const fz_irect box{left, first + top, left + width, first + bottom};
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

}  // namespace

void renderInkBands(const Scene& scene, const RenderOptions& options,
                    const std::function<void(InkRaster& band, int firstRow)>& band) {
    if (!(options.dpi > 0)) throw HostError("分辨率无效");
    renderPdfBands(writeScenePdf(scene), scene.area, options, band);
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
    if (!(dpi > 0)) throw HostError("分辨率无效");
    const double perPixel = kMmPerInch / dpi;
    const Box area{frame.x + part.x * perPixel, frame.top() - (part.y + part.height) * perPixel,
                   part.width * perPixel, part.height * perPixel};
    // With room for the antialiasing at the edges of what reaches in.
    const Box reached = area.grown(2 * perPixel);
    std::vector<ScenePart> parts;
    // The view's shapes that are written with their stream live until it is written.
    std::vector<std::unique_ptr<Shape>> shown;
    for (Entry& entry : entries_) {
        if (!entry.reach || !entry.reach->touches(reached)) continue;
        if (!entry.written) {
            const Shape viewed = view_ ? view_(entry.value) : entry.value;
            entry.piece = pieces_.write(viewed);
            entry.written = true;
        }
        if (entry.piece) {
            parts.push_back({&entry.value, entry.piece.get()});
        } else {
            shown.push_back(std::make_unique<Shape>(view_ ? view_(entry.value) : entry.value));
            parts.push_back({shown.back().get(), nullptr});
        }
    }
    InkRaster whole;
    renderPdfBands(
        writeScenePartsPdf(frame, parts), frame, {.dpi = dpi},
        [&](InkRaster& band, int top) {
            if (top == 0) {
                whole = std::move(band);
                return;
            }
            whole.height += band.height;
            whole.samples.insert(whole.samples.end(), band.samples.begin(), band.samples.end());
        },
        &part);
    return whole;
}

InkRaster renderInks(const std::string& pdf, const Box& area, const RenderOptions& options) {
    InkRaster whole;
    renderPdfBands(pdf, area, options, [&](InkRaster& band, int top) {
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
