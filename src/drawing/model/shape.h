#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drawing/bitmap/image.h"
#include "drawing/geometry/path.h"
#include "drawing/model/style.h"
#include "drawing/text/text.h"

namespace ovelin::drawing {

class Contents;
/// Content of an imported PDF, kept in that file's own terms; see drawing/pdf.
struct PdfFragment;

/// A shape as a plain value, cheap to copy: all that is large is shared and immutable. Readers make
/// these, writers and painters take them; only Document gives them identity and a history.
struct Shape {
    // What walks, queries and moves read of every shape comes first, so that they touch few of its cache
    // lines: the kind, the flags and the transform share the first, the fill's colour has the second.
    ShapeType type = ShapeType::Curve;
    bool overprintsFill = false;  ///< For a bitmap: its pixels.
    bool overprintsOutline = false;
    /// Overprint mode 0, as a PDF gives it unless it asks for mode 1: an overprinting CMYK colour's zero
    /// components knock out too. Ours overprint in mode 1, where they leave the inks below alone.
    bool overprintsZeros = false;
    bool isLens = false;
    bool locked = false;
    bool contentsLocked = true;  ///< Whether clip contents follow when their container is transformed.
    /// From the shape's own space to its parent's. A layer's space is millimetres from the page centre.
    Matrix transform;

    /// Shared with the shapes that look the same; `edit()` to change one.
    Cow<Fill> fill;
    Cow<Outline> outline;

    /// The geometry of a vector shape; the edge of a bitmap, which is the unit square unless it is
    /// cropped; the box of an embedded object or mesh; two points of a guideline.
    Shared<Path> path;
    Shared<Text> text;
    Shared<Bitmap> bitmap;
    /// What an embedded object or mesh prints, in the shape's own space.
    std::shared_ptr<const PdfFragment> embedded;
    /// The members of a group or compound. On any other shape, contents clipped by it and painted
    /// between its fill and its outline. They lie in the shape's own space.
    std::shared_ptr<const Contents> contents;

    std::string name;
    Cow<Transparency> transparency;
    Shared<std::vector<std::string>> dataFields;

    /// Contents compare by their shapes, or by their source while neither is parsed.
    bool operator==(const Shape& other) const;

    bool hasMembers() const { return type == ShapeType::Group || isCompound(type); }
    bool isClip() const { return contents && !hasMembers(); }
};

/// An immutable list of shapes, back to front, shared by all copies of its owner.
class Contents {
public:
    explicit Contents(std::vector<Shape> shapes) : shapes_(std::move(shapes)), parsed_(true) {}
    /// Contents made when they are first asked for, and again after they were let go: an imported page's,
    /// which `parse` reads from `source`, or shapes that `parse` makes of others, with no source.
    Contents(std::shared_ptr<const PdfFragment> source, std::function<std::vector<Shape>()> parse)
        : source_(std::move(source)), parse_(std::move(parse)) {}

    /// What prints in place of the shapes; null unless the contents are an imported page, unchanged.
    const std::shared_ptr<const PdfFragment>& source() const { return source_; }
    bool isParsed() const { return parsed_.load(std::memory_order_acquire); }
    /// Parses them when they are first asked for, or waits for the thread that reads them ahead.
    const std::vector<Shape>& shapes() const;
    /// Lets go of the shapes of contents that are made when asked for, which are made anew when next asked
    /// for; true also when they were not made. False, keeping them, for contents given as shapes or while a
    /// thread parses them. Only while nobody holds a reference into `shapes()`.
    bool forget() const;

    /// Parses those of these contents that are not parsed yet, in their order, on threads of its own while
    /// the caller goes on, so that a walk through all of them finds them ready. The threads keep no more
    /// than a few dozen ahead of the contents last asked for, so that a walk that lets each go once it is
    /// done holds only a few in memory. Their parsers must be safe to run at the same time on different
    /// contents. Contents whose parse fails stay unparsed, to fail again where they are asked for. Going,
    /// it lets the parses begun end and starts no more.
    ///
    /// `look`, when given, is called on the reading thread for each of the contents before the thread parses
    /// them: with `held` true while the thread holds them for itself, so that the walk waits for them, and
    /// false for each that the threads leave to the walk (parsed or asked for already). A look that holds
    /// them may read them for itself (`parseAside`) and return true, leaving them unparsed; the thread
    /// parses those for which it returns false. It must only read them.
    class ReadingAhead;
    using Look = std::function<bool(const Contents&, bool held)>;
    static std::shared_ptr<const ReadingAhead> readAhead(
        std::vector<std::shared_ptr<const Contents>> contents, Look look = {});
    /// How many threads read ahead: one a processor, up to a few; the processors are counted once. With a
    /// look, which reads on each thread without waiting for the others, more.
    static size_t readingThreads(bool looking = false);

    /// Shapes of their own for a look (see readAhead), parsed as `shapes()` would be, which the contents
    /// neither keep nor wait for; only on the reading thread that holds them. Throws what parsing throws.
    std::vector<Shape> parseAside() const;
    /// Tells the threads reading ahead that the walk came this far, as asking for the shapes does: for
    /// contents whose look the walk takes in their place.
    void reached() const;

    std::optional<Box> bounds(const Matrix& matrix) const;

    bool operator==(const Contents& other) const;

private:
    /// With `lock` held, on contents that no thread parses: parses them with the lock let go meanwhile.
    void parseClaimed(std::unique_lock<std::mutex>& lock) const;

    std::shared_ptr<const PdfFragment> source_;
    /// Only the thread that claimed the contents calls it.
    mutable std::function<std::vector<Shape>()> parse_;
    mutable std::vector<Shape> shapes_;
    mutable std::atomic<bool> parsed_ = false;
    /// Someone other than a thread reading ahead asked for the shapes.
    mutable std::atomic<bool> asked_ = false;
    mutable bool claimed_ = false;  ///< A thread parses them; guarded by the lock of parsing.
    mutable std::optional<std::optional<Box>> ownBounds_;
};

/// What is let go of in bulk: shapes and contents that nobody else may reach any more.
struct Garbage {
    std::vector<Shape> shapes;
    std::vector<std::unique_ptr<Shape>> owned;
    std::vector<std::shared_ptr<const Contents>> contents;
};
/// Destroys `garbage` on a thread of its own, so that letting go of a page's shapes costs the caller
/// nothing; before the program ends, all that was handed over is gone.
void disposeLater(Garbage garbage);
/// Waits until all that was handed to `disposeLater` is gone.
void waitForDisposal();

Shape makeCurve(Path path, ShapeType type = ShapeType::Curve);
Shape makeGroup(std::vector<Shape> members);
Shape makeText(Text text);
/// `place` maps the unit square to where the image goes.
Shape makeBitmap(Bitmap bitmap, const Matrix& place);

/// The tight box of a shape whose parent's space `parent` maps: without outline, around the glyphs of a
/// text, the frame of a clip container. None when the shape has no extent, like an empty text.
std::optional<Box> boundsOf(const Shape& shape, const Matrix& parent = {});
/// The same with the outlines: a box that holds all that the shape paints. `parent` must lead to the page.
std::optional<Box> paintedBoundsOf(const Shape& shape, const Matrix& parent = {});

/// The edge of a shape in its own space: its path, its glyphs, or the edges of all its members.
Path edgeOf(const Shape& shape);

/// Whether the shape's fill (for a bitmap, its pixels) or outline, overprinting, paints every process ink,
/// its zeros too, whatever the overprint mode: grey, RGB, Lab and colour of a profile of its own reach the
/// plates converted, and an image's samples are not spared by the mode. Device CMYK and spots are not.
bool paintsEveryProcessInk(const Shape& shape, bool outline);

/// After a change of `before`'s colours into `after`'s: where an overprinting fill or outline painted in a
/// colour that reaches the plates converted (grey, RGB, Lab, colour of a profile of its own; any image), so
/// painting every process ink, zeros too, and now paints in device CMYK, which overprints in mode 1 unless
/// told otherwise, `after` keeps its zero components knocking out: it hides what it hid.
void keepKnockout(const Shape& before, Shape& after);

}  // namespace ovelin::drawing
