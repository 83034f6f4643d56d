#include "drawing/model/shape.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <thread>
#include <unordered_set>

namespace ovelin::drawing {

namespace {

/// Each thread takes a few neighbouring contents at a time: the pages of a file that stand together share
/// more of what its reader must load for them, and a walk in their order still finds the next one soon.
constexpr size_t kReadingRun = 4;
/// Threads that read for a look, each in a MuPDF context of its own. The whole page check of four books
/// of different makers, on fifteen processors at a load of about six, took 0.90 of the time of three
/// threads on four, 0.83 on six, 0.78 on eight and 0.86 on twelve, where the window's thread that joins
/// the findings is left waiting for the threads to start and end, and each copy of the file costs memory.
constexpr size_t kLookingThreads = 8;
/// How far the threads read ahead of the contents the walk asked for last: enough to keep them busy while
/// the walk looks at a page, few enough that a walk which lets pages go holds only these.
size_t readingWindow() {
    static const size_t window = std::max<size_t>(96, 2 * Contents::readingThreads() * kReadingRun);
    return window;
}

std::mutex& parsingLock() {
    static std::mutex lock;
    return lock;
}

std::condition_variable& parsingDone() {
    static std::condition_variable done;
    return done;
}

}  // namespace

void Contents::parseClaimed(std::unique_lock<std::mutex>& lock) const {
    claimed_ = true;
    lock.unlock();
    std::vector<Shape> made;
    try {
        made = parse_();
        made.shrink_to_fit();  // a page of many shapes grew its list by doubling
    } catch (...) {
        lock.lock();
        claimed_ = false;
        parsingDone().notify_all();
        throw;
    }
    lock.lock();
    shapes_ = std::move(made);
    claimed_ = false;
    parsed_.store(true, std::memory_order_release);
    parsingDone().notify_all();
}

void Contents::reached() const {
    if (asked_.load(std::memory_order_relaxed)) return;
    asked_.store(true, std::memory_order_relaxed);
    if (source_) {
        // Threads reading ahead may wait for the walk to come this far.
        std::lock_guard lock(parsingLock());
        parsingDone().notify_all();
    }
}

std::vector<Shape> Contents::parseAside() const { return parse_(); }

const std::vector<Shape>& Contents::shapes() const {
    reached();
    if (parsed_.load(std::memory_order_acquire)) return shapes_;
    std::unique_lock lock(parsingLock());
    parsingDone().wait(lock, [this] { return !claimed_; });
    if (!parsed_.load(std::memory_order_relaxed)) parseClaimed(lock);
    return shapes_;
}

bool Contents::forget() const {
    std::lock_guard lock(parsingLock());
    if (!parse_ || claimed_) return false;
    parsed_.store(false, std::memory_order_release);
    Garbage garbage;
    garbage.shapes.swap(shapes_);
    disposeLater(std::move(garbage));
    return true;
}

namespace {

class Disposer {
public:
    static Disposer& instance() {
        // Never destroyed: its thread may still be at work while the program ends, which waits for it.
        static Disposer* made = [] {
            auto* disposer = new Disposer;
            std::atexit([] { waitForDisposal(); });
            return disposer;
        }();
        return *made;
    }

    void add(Garbage garbage) {
        {
            std::unique_lock guard(lock_);
            // A thread that falls behind, on a busy machine, would hold all that it has yet to destroy:
            // past a few pages the caller destroys its own.
            if (queue_.size() >= kMostQueued) {
                guard.unlock();
                garbage = {};
                return;
            }
            queue_.push_back(std::move(garbage));
            ++pending_;
            if (!started_) {
                try {
                    std::thread([this] { work(); }).detach();
                    started_ = true;
                } catch (const std::system_error&) {
                    // No thread to be had: the caller lets go of it itself.
                    Garbage here = std::move(queue_.back());
                    queue_.pop_back();
                    --pending_;
                    return;
                }
            }
        }
        wake_.notify_one();
    }

    void wait() {
        std::unique_lock guard(lock_);
        done_.wait(guard, [this] { return pending_ == 0; });
    }

private:
    void work() {
        for (;;) {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return !queue_.empty(); });
            Garbage garbage = std::move(queue_.front());
            queue_.pop_front();
            guard.unlock();
            garbage = {};
            guard.lock();
            if (--pending_ == 0) done_.notify_all();
        }
    }

    static constexpr size_t kMostQueued = 8;
    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::deque<Garbage> queue_;
    size_t pending_ = 0;
    bool started_ = false;
};

}  // namespace

void disposeLater(Garbage garbage) { Disposer::instance().add(std::move(garbage)); }

void waitForDisposal() { Disposer::instance().wait(); }

class Contents::ReadingAhead {
public:
    ReadingAhead(std::vector<std::shared_ptr<const Contents>> contents, Look look)
        : contents_(std::move(contents)), look_(std::move(look)) {
        const size_t threads =
            std::min(readingThreads(bool(look_)), (contents_.size() + kReadingRun - 1) / kReadingRun);
        try {
            while (threads_.size() < threads) threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Fewer threads read ahead, or none: the walk parses what it reaches first.
        }
        if (threads_.empty() && look_)
            for (const auto& each : contents_) look_(*each, false);
    }
    ~ReadingAhead() {
        {
            std::lock_guard lock(parsingLock());
            stopping_ = true;
        }
        parsingDone().notify_all();
        for (std::thread& thread : threads_) thread.join();
        // What the walk let go of is gone by the time it ends.
        waitForDisposal();
    }
    ReadingAhead(const ReadingAhead&) = delete;
    ReadingAhead& operator=(const ReadingAhead&) = delete;

private:
    void work() {
        for (size_t first; !stopping_ && (first = next_.fetch_add(kReadingRun)) < contents_.size();) {
            for (size_t at = first; at < std::min(first + kReadingRun, contents_.size()) && !stopping_;
                 ++at) {
                const Contents& contents = *contents_[at];
                std::unique_lock lock(parsingLock());
                const size_t window = readingWindow();
                if (at >= window) {
                    const Contents& behind = *contents_[at - window];
                    parsingDone().wait(
                        lock, [&] { return stopping_ || behind.asked_.load(std::memory_order_relaxed); });
                    if (stopping_) return;
                }
                const bool held = !contents.claimed_ && !contents.parsed_.load(std::memory_order_relaxed) &&
                                  !contents.asked_.load(std::memory_order_relaxed);
                if (held) contents.claimed_ = true;
                lock.unlock();
                bool looked = false;
                if (look_) {
                    try {
                        looked = look_(contents, held);
                    } catch (...) {
                        looked = false;
                    }
                }
                if (!held) continue;
                std::vector<Shape> made;
                bool parsed = false;
                if (!looked) {
                    try {
                        made = contents.parse_();
                        made.shrink_to_fit();  // a page of many shapes grew its list by doubling
                        parsed = true;
                    } catch (...) {
                        // Parsed again where it is asked for, where the failure can be told.
                    }
                }
                lock.lock();
                if (parsed) {
                    contents.shapes_ = std::move(made);
                    contents.parsed_.store(true, std::memory_order_release);
                }
                contents.claimed_ = false;
                lock.unlock();
                parsingDone().notify_all();
            }
        }
    }

    std::vector<std::shared_ptr<const Contents>> contents_;
    Look look_;
    std::atomic<size_t> next_ = 0;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> threads_;
};

size_t Contents::readingThreads(bool looking) {
    // MuPDF takes one lock for every allocation and every reference count, which all threads that share its
    // objects share: beyond three they wait on it more than they gain, and the more so on a busy machine
    // (the check of a 251-page manual took 0.42 s on three threads, 0.50 s on four, 0.65 s on six and 1.2 s
    // on fifteen of fifteen processors). A look reads in a context of its thread's own, which shares none.
    static const size_t processors = std::max<size_t>(std::thread::hardware_concurrency(), 1);
    return std::min<size_t>(processors, looking ? kLookingThreads : 3);
}

std::shared_ptr<const Contents::ReadingAhead> Contents::readAhead(
    std::vector<std::shared_ptr<const Contents>> contents, Look look) {
    std::unordered_set<const Contents*> seen;
    std::erase_if(contents, [&seen](const std::shared_ptr<const Contents>& each) {
        return !each || each->isParsed() || !seen.insert(each.get()).second;
    });
    if (contents.empty()) return nullptr;
    return std::make_shared<const ReadingAhead>(std::move(contents), std::move(look));
}

std::optional<Box> Contents::bounds(const Matrix& matrix) const {
    const auto measure = [this](const Matrix& under) {
        std::optional<Box> total;
        for (const Shape& shape : shapes()) unite(total, boundsOf(shape, under));
        return total;
    };
    if (!matrix.keepsAxes()) return measure(matrix);
    if (!ownBounds_) ownBounds_ = measure({});
    return *ownBounds_ ? std::optional(matrix.map(**ownBounds_)) : std::nullopt;
}

bool Contents::operator==(const Contents& other) const {
    if (this == &other) return true;
    if (!isParsed() && !other.isParsed() && source_ && source_ == other.source_) return true;
    return source_ == other.source_ && shapes() == other.shapes();
}

bool Shape::operator==(const Shape& other) const {
    const bool sameContents =
        contents == other.contents || (contents && other.contents && *contents == *other.contents);
    return sameContents && type == other.type && name == other.name && transform == other.transform &&
           path == other.path && text == other.text && bitmap == other.bitmap && embedded == other.embedded &&
           fill == other.fill && outline == other.outline && transparency == other.transparency &&
           overprintsFill == other.overprintsFill && overprintsOutline == other.overprintsOutline &&
           overprintsZeros == other.overprintsZeros && isLens == other.isLens && locked == other.locked &&
           contentsLocked == other.contentsLocked && dataFields == other.dataFields;
}

Shape makeCurve(Path path, ShapeType type) { return {.type = type, .path = share(std::move(path))}; }

Shape makeGroup(std::vector<Shape> members) {
    return {.type = ShapeType::Group, .contents = std::make_shared<const Contents>(std::move(members))};
}

Shape makeText(Text text) {
    return {.type = ShapeType::Text, .fill = Fill::uniform(Colour::black()), .text = share(std::move(text))};
}

namespace {

/// Whether a colour, overprinting, paints every process ink whatever the overprint mode.
bool paintsEveryProcessInk(const Colour& colour) {
    switch (colour.type) {
    case ColorType::None:
    case ColorType::Spot: return false;
    case ColorType::CMYK: return static_cast<bool>(colour.profile);
    default: return true;
    }
}

bool paintsEveryProcessInk(const Fill& fill) {
    switch (fill.type) {
    case FillType::Uniform: return paintsEveryProcessInk(fill.colour);
    case FillType::Fountain:
        return fill.fountain &&
               std::any_of(fill.fountain->stops.begin(), fill.fountain->stops.end(),
                           [](const FountainStop& s) { return paintsEveryProcessInk(s.colour); });
    case FillType::Pattern:
        return fill.pattern &&
               (paintsEveryProcessInk(fill.pattern->first) || paintsEveryProcessInk(fill.pattern->second));
    default: return false;
    }
}

/// Whether the fill (or the pixels of a bitmap) paints in device CMYK, where the overprint mode counts.
bool paintsDeviceCmyk(const Shape& shape) {
    if (shape.bitmap)
        return shape.bitmap->image && shape.bitmap->image->format().mode == ImageMode::CMYK &&
               !shape.bitmap->image->profile();
    return shape.fill->type != FillType::None && !paintsEveryProcessInk(*shape.fill);
}

}  // namespace

bool paintsEveryProcessInk(const Shape& shape, bool outline) {
    if (outline)
        return shape.outline->type != OutlineType::None && paintsEveryProcessInk(shape.outline->colour);
    if (shape.bitmap) return shape.bitmap->image && shape.bitmap->image->format().mode != ImageMode::Duotone;
    return paintsEveryProcessInk(*shape.fill);
}

void keepKnockout(const Shape& before, Shape& after) {
    if (after.overprintsZeros) return;
    const bool fill = before.overprintsFill && after.overprintsFill && paintsEveryProcessInk(before, false) &&
                      paintsDeviceCmyk(after);
    const bool outline = before.overprintsOutline && after.overprintsOutline &&
                         paintsEveryProcessInk(before, true) && after.outline->type != OutlineType::None &&
                         after.outline->colour.type == ColorType::CMYK && !after.outline->colour.profile;
    if (fill || outline) after.overprintsZeros = true;
}

Shape makeBitmap(Bitmap bitmap, const Matrix& place) {
    static const Shared<Path> unitSquare = share(Path::rectangle({0, 0, 1, 1}));
    return {.type = ShapeType::Bitmap,
            .transform = place,
            .path = unitSquare,
            .bitmap = share(std::move(bitmap))};
}

std::optional<Box> boundsOf(const Shape& shape, const Matrix& parent) {
    const Matrix matrix = shape.transform.then(parent);
    if (shape.hasMembers()) return shape.contents ? shape.contents->bounds(matrix) : std::nullopt;
    if (shape.text) return shape.text->bounds(matrix);
    return shape.path ? shape.path->bounds(matrix) : std::nullopt;
}

std::optional<Box> paintedBoundsOf(const Shape& shape, const Matrix& parent) {
    const Matrix matrix = shape.transform.then(parent);
    std::optional<Box> total;
    if (shape.hasMembers()) {
        if (!shape.contents) return total;
        for (const Shape& member : shape.contents->shapes()) unite(total, paintedBoundsOf(member, matrix));
        return total;
    }
    total = boundsOf(shape, parent);
    if (!total || shape.outline->type == OutlineType::None) return total;
    return total->grown(shape.outline->width * (shape.outline->scalesWithShape ? matrix.meanScale() : 1) / 2);
}

Path edgeOf(const Shape& shape) {
    if (shape.path) return *shape.path;
    Path edge{.fillRule = FillRule::NonZero};
    if (shape.text) {
        for (const GlyphRun& run : shape.text->layout().runs) edge.append(outlineOf(run));
    } else if (shape.contents) {
        for (const Shape& member : shape.contents->shapes())
            edge.append(edgeOf(member).transformed(member.transform));
    }
    return edge;
}

}  // namespace ovelin::drawing
