#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "drawing/colour/colour.h"
#include "drawing/model/drawing.h"
#include "drawing/pdf/writer.h"

// Every raster of a drawing is MuPDF's rendering of the PDF content that drawing/pdf writes for it,
// rendered in ink space: the four process plates and one plate for each spot ink, with overprint as it
// prints. Screen colours come from the inks afterwards. So what is seen is what the plates carry.

namespace ovelin::drawing {

/// Stops a render from another thread: the render then throws HostError as soon as MuPDF looks, and
/// keeps nothing it made.
class RenderStop {
public:
    RenderStop();
    ~RenderStop();
    RenderStop(const RenderStop&) = delete;
    RenderStop& operator=(const RenderStop&) = delete;
    void stop();  ///< From any thread.
    bool stopped() const;
    /// What MuPDF reads as it goes.
    struct Cookie;
    Cookie& cookie() { return *cookie_; }

private:
    std::unique_ptr<Cookie> cookie_;
};

struct RenderOptions {
    double dpi = 72;
    /// Rows of a band; 0 chooses bands of about 64 MB.
    int bandRows = 0;
    /// Whether to keep where nothing was painted, as `InkRaster::alpha`; otherwise all is on paper.
    bool alpha = false;
    /// Into how many pieces a large band may be cut, which threads render side by side; 0 for as many as
    /// serve. The pixels are the same for any number.
    unsigned threads = 0;
};

/// A rectangle of pixels in ink space: for each pixel one byte for each ink, 0 for none and 255 for full.
/// Inks are Cyan, Magenta, Yellow and Black, then the spots, each with its CMYK equivalent (0 to 100).
struct InkRaster {
    int width = 0;
    int height = 0;
    std::vector<Ink> inks;
    std::vector<uint8_t> samples;  ///< Interleaved, rows from the top.
    /// With RenderOptions::alpha, how much was painted at each pixel, 0 for nothing; the inks are then
    /// those of what was painted, not multiplied by it.
    std::vector<uint8_t> alpha;

    size_t inkIndex(const std::string& name) const;  ///< inks.size() when there is no such ink.
    /// One ink's coverage, a byte a pixel, rows from the top.
    std::vector<uint8_t> plate(size_t ink) const;
};

/// A page of the drawing as a scene: its box around the page centre and the shapes of its layers for that
/// use, the master's among them.
Scene pageScene(const Drawing& drawing, size_t page, bool printableOnly);

/// Renders the scene's area at `options.dpi` band by band, top first; `band` gets each band and the row
/// of the whole image where it starts, and may take its samples and alpha away. Memory stays that of one
/// band however large the area. Throws HostError.
void renderInkBands(const Scene& scene, const RenderOptions& options,
                    const std::function<void(InkRaster& band, int firstRow)>& band);
/// The whole area at once, for rasters that fit in memory.
InkRaster renderInks(const Scene& scene, const RenderOptions& options);
/// The same for a page that the writer made for rasterising and that shows `area`.
InkRaster renderInks(const std::string& pdf, const Box& area, const RenderOptions& options);

/// The box that holds all ink a shape of a scene may put down, in the scene's space: its painted box with
/// room for mitred corners, square caps and text decorations. None when it paints nothing.
std::optional<Box> reachOf(const Shape& shape);

/// Pixels of a raster: the column and row of the first, from the top left, and how many.
struct PixelArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// A shape of a scene under a key that names it from one look at the scene to the next.
struct KeyedShape {
    std::uint64_t key = 0;
    const Shape* shape = nullptr;
};

/// A picture for the renderer as pages drawn one over the other, back to front, each showing `box` of the
/// scene's space. A layer with a key is the same page wherever that key comes again, and the thread that
/// renders it keeps what MuPDF made of it for the next time: an imported page is interpreted once, not
/// once for each part of the view an edit renders again.
struct ScenePage {
    struct Layer {
        std::shared_ptr<const std::string> pdf;
        std::uint64_t key = 0;  ///< 0 for a page of its own.
        Box box;
    };
    std::vector<Layer> layers;
};

/// A scene that a view shows again and again while it changes. Each shape is kept with the box it reaches
/// and the content it writes, so that after an edit the view learns which parts of the scene changed, and
/// renders a part again writing only the shapes that reach into it, each written once while it stays as
/// it is. What is rendered is what `renderInks` renders of the same shapes.
class LiveScene {
public:
    /// `view` makes the shape as the view shows it (a display mode) from the shape as it is; none shows
    /// shapes as they are.
    explicit LiveScene(std::function<Shape(const Shape&)> view = {});
    ~LiveScene();
    LiveScene(const LiveScene&) = delete;
    LiveScene& operator=(const LiveScene&) = delete;

    /// Takes the scene's shapes as they are now, back to front. Returns the boxes of the scene's space
    /// whose picture may have changed since the last call: the old and the new reach of every shape that
    /// came, went, changed, or changed places with another. With `mayHaveChanged`, a shape under any
    /// other key that stays is taken to be as it was.
    std::vector<Box> update(const std::vector<KeyedShape>& shapes,
                            const std::unordered_set<std::uint64_t>* mayHaveChanged = nullptr);
    size_t size() const { return entries_.size(); }
    /// Whether any shape's ink may reach into the box.
    bool reaches(const Box& box) const;
    /// The box that holds all that the shapes reach; none when they paint nothing.
    const std::optional<Box>& extent() const;
    /// Renders the pixels `part` of `frame`, a box of the scene's space rendered at `dpi`: the same pixels
    /// for any part of one frame. Throws HostError.
    InkRaster render(const Box& frame, double dpi, const PixelArea& part);
    /// What `render` hands the renderer: the pages that show those shapes in `frame`, which `renderPart`
    /// renders on any thread. Throws HostError.
    ScenePage write(const Box& frame, double dpi, const PixelArea& part);

private:
    struct Entry {
        std::uint64_t key = 0;
        Shape value;
        std::optional<Box> reach;
        std::shared_ptr<const ContentPiece> piece;
        bool written = false;  ///< Whether `piece` was made: null then means written with its stream.
        /// An imported page as it came, written once on a page of its own the size of its reach.
        ScenePage::Layer alone;
    };
    std::function<Shape(const Shape&)> view_;
    std::vector<Entry> entries_;
    std::unordered_map<std::uint64_t, size_t> index_;   ///< Of `entries_`, by key.
    mutable std::optional<std::optional<Box>> extent_;  ///< Measured when first asked for after a change.
    ContentPieceWriter pieces_;
};

/// Renders the pixels `part` of the pages that LiveScene::write made for `frame` at `dpi`. It touches nothing
/// of any document, so it may run on any thread. Throws HostError, with `kTooComplex` for a page that asks
/// for more work than any page should.
InkRaster renderPart(const ScenePage& page, const Box& frame, double dpi, const PixelArea& part,
                     RenderStop* stop = nullptr);

/// Which inks show; every one that is not hidden by name.
struct InkVisibility {
    std::set<std::string> hidden;
    bool shows(const std::string& ink) const { return !hidden.contains(ink); }
};

/// The raster as CMYK, four bytes a pixel with 0 for no ink: spots are laid over the process inks as
/// their equivalents would print.
std::vector<uint8_t> composeCmyk(const InkRaster& raster, const InkVisibility& visible = {});
/// The same, taking the raster's own samples where they are the composite already: the four process
/// inks alone, all shown.
std::vector<uint8_t> composeCmyk(InkRaster&& raster, const InkVisibility& visible = {});
/// The raster as the screen shows it, three bytes a pixel: the composed CMYK through the press profile.
std::vector<uint8_t> screenRgb(const InkRaster& raster, const InkVisibility& visible = {});

}  // namespace ovelin::drawing
