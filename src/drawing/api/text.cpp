/*
 * Reads and edits the text of a drawing shape through small handles that hold only a document, a
 * shape id and character positions, never the text itself. A getter goes through storyOf, which
 * checks the shape again, and reads the current story. A setter copies the story, splits its style
 * runs at the ends of the range, changes the copy and hands it to writeStory, which merges the
 * runs and puts a new shape in the model. Run lengths must add up to the number of characters, so
 * the two are changed together. Colours are returned as live slots that repeat this read or write
 * each time they are used.
 */
#include <algorithm>
#include <cmath>

#include "drawing/api/operations.h"
#include "drawing/api/slots.h"
#include "platform/utf8.h"

namespace ovelin {

using namespace drawing::api;
using drawing::CharacterStyle;
using drawing::Colour;
using drawing::NodeId;
using drawing::Shape;
using drawing::Story;
using drawing::StyleRun;

namespace {

// The reference points into the model's current shape, and writeStory replaces that shape. Callers
// that go on to change the text therefore copy the story first, and readers must not keep the
// reference across a write.
const Story& storyOf(const DocumentRef& document, NodeId id) {
    DocumentState& state = stateOf(document);
    checkShape(state, id);
    const Shape& shape = state.model.shape(id);
    if (!shape.text) throw HostError("这个对象不是文本");
    return shape.text->story();
}

// Counts UTF-32 code points, not UTF-8 bytes, so every position in a range is a code point index.
int lengthOf(const Story& story) { return static_cast<int>(story.characters.size()); }

// Makes the runs of `story` break at `at` and returns the index of the run that starts there.
size_t splitAt(Story& story, size_t at) {
    // With runs of 5 and 3 characters and `at` 7, the second run spans 5 to 8, so it is cut into 2
    // and 1 and the result is 2. A position already on a boundary cuts nothing, and one at or past
    // the end gives runs.size(), which works as an end index for loops and erase.
    size_t start = 0;
    for (size_t i = 0; i < story.runs.size(); ++i) {
        const size_t end = start + story.runs[i].length;
        if (at == start) return i;
        if (at < end) {
            StyleRun tail = story.runs[i];
            tail.length = end - at;
            story.runs[i].length = at - start;
            story.runs.insert(story.runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
            return i + 1;
        }
        start = end;
    }
    return story.runs.size();
}

// Brings the runs to one normal form: neighbours with equal styles become one run, and empty runs
// go. At least one run remains even for empty text, because that run carries the style for text
// typed later and because styleAt and restyle read a run without checking that there is one.
void mergeRuns(Story& story) {
    std::vector<StyleRun> merged;
    for (StyleRun& run : story.runs) {
        // A single empty run is kept, since it is the normal form of an empty story.
        if (run.length == 0 && story.runs.size() > 1) continue;
        if (!merged.empty() && merged.back().style == run.style)
            merged.back().length += run.length;
        else
            merged.push_back(std::move(run));
    }
    // Reached when there were no runs or all of several were empty. Skipped runs were not moved
    // from, so the front style can still be read here.
    if (merged.empty())
        merged.push_back(StyleRun{0, story.runs.empty() ? CharacterStyle{} : story.runs.front().style});
    story.runs = std::move(merged);
}

// The style of the character at `at`, or of the last one when the text ends there.
const CharacterStyle& styleAt(const Story& story, size_t at) {
    // An empty run can't match, because `at` is never below its end when it has passed its start.
    // The story must have at least one run, or back() has nothing to return.
    size_t start = 0;
    for (const StyleRun& run : story.runs) {
        if (at < start + run.length) return run.style;
        start += run.length;
    }
    return story.runs.back().style;
}

// The one place where an edited story enters the model. It takes the story by value, so the
// caller's copy can be moved into the new text while the old text is still there to compare with.
void writeStory(const DocumentRef& document, NodeId id, Story story) {
    DocumentState& state = stateOf(document);
    // Merging comes before the comparison below, so splits that ended up changing nothing don't
    // count as different runs.
    mergeRuns(story);
    Change change(state);
    Shape changed = state.model.shape(id);
    const drawing::Text& old = *changed.text;
    // An imported text keeps its own glyphs while its characters and their fonts stay the same.
    const bool sameGlyphs =
        old.keepsImportedGlyphs() && old.story().characters == story.characters &&
        old.story().runs.size() == story.runs.size() &&
        std::equal(story.runs.begin(), story.runs.end(), old.story().runs.begin(),
                   [](const StyleRun& a, const StyleRun& b) {
                       return a.length == b.length && a.style.fontName == b.style.fontName &&
                              a.style.size == b.style.size && a.style.bold == b.style.bold &&
                              a.style.italic == b.style.italic;
                   });
    changed.text = sameGlyphs ? drawing::share(drawing::Text(std::move(story), old.layout()))
                              : drawing::share(drawing::Text(std::move(story)));
    state.model.setShape(id, std::move(changed));
}

// Applies `change` to the characters from `start` up to but not including `end`. It may be called
// once for each of several runs, so it must give the right result when repeated and must not use
// up what it captured.
void restyle(const DocumentRef& document, NodeId id, int start, int end,
             const std::function<void(CharacterStyle&)>& change) {
    Story story = storyOf(document, id);
    if (start == end) {
        // An empty range styles what is typed there: nothing to change in the characters.
        if (!story.characters.empty()) return;
        // An empty story still has its one empty run, and SetText takes the style of new text from
        // there.
        change(story.runs.front().style);
        writeStory(document, id, std::move(story));
        return;
    }
    // The start is split first: a later split at `end` inserts only behind that point, so `first`
    // stays valid. For one run of 10 and the range 3 to 5, the first split gives 3 and 7 with
    // index 1, the second gives 3, 2 and 5 with index 2, and only run 1 is changed.
    const size_t first = splitAt(story, static_cast<size_t>(start));
    const size_t last = splitAt(story, static_cast<size_t>(end));
    for (size_t i = first; i < last; ++i) change(story.runs[i].style);
    writeStory(document, id, std::move(story));
}

// The style that all characters of the range share in one respect, or none.
template <typename Value>
std::optional<Value> sharedStyle(const Story& story, int start, int end,
                                 const std::function<Value(const CharacterStyle&)>& read) {
    // An empty range has no characters to compare, so it reports the style at its position; at the
    // end of the text that is the last run's style.
    if (start == end) return read(styleAt(story, static_cast<size_t>(start)));
    std::optional<Value> found;
    size_t at = 0;
    for (const StyleRun& run : story.runs) {
        const size_t from = at, to = at + run.length;
        at = to;
        // Skips runs that end at or before the range or begin at or after its end, and empty runs,
        // whose style no character shows.
        if (to <= static_cast<size_t>(start) || from >= static_cast<size_t>(end) || run.length == 0) continue;
        Value value = read(run.style);
        if (!found)
            found = std::move(value);
        else if (!(*found == value))
            return std::nullopt;
    }
    return found;
}

}  // namespace

// --- Ranges ----------------------------------------------------------------------------------------------

int HostTextRange::Start() const {
    // Called only for its checks, so that a handle whose shape is no longer text throws instead of
    // returning a number.
    storyOf(document_, shape_);
    return start_;
}

int HostTextRange::End() const {
    const Story& story = storyOf(document_, shape_);
    // The text may have become shorter since the handle was made, so the stored end is cut to the
    // present length.
    return std::min(end_, lengthOf(story));
}

int HostTextRange::Length() const {
    const Story& story = storyOf(document_, shape_);
    return std::min(end_, lengthOf(story)) - start_;
}

std::string HostTextRange::Text() const {
    const Story& story = storyOf(document_, shape_);
    // The end is cut first and the start is then cut to it, so the length below can't be negative.
    // A range of 4 to 9 on a text now 3 long becomes 3 to 3 and reads as an empty string.
    const int end = std::min(end_, lengthOf(story)), start = std::min(start_, end);
    return encodeUtf8(std::u32string_view(story.characters)
                          .substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

// Replaces the range with one run in the style of the character at its start; a range at the end
// of the text takes the last character's style. An empty `text` deletes the range, and writeStory
// then drops the empty run unless it is the only one left.
void HostTextRange::SetText(const std::string& text) {
    Story story = storyOf(document_, shape_);
    const int end = std::min(end_, lengthOf(story)), start = std::min(start_, end);
    // Copied before the runs are split and erased, since a reference into them would not survive
    // that.
    const CharacterStyle style =
        story.runs.empty() ? CharacterStyle{} : styleAt(story, static_cast<size_t>(start));
    const std::u32string characters = decodeUtf8(text);
    const size_t first = splitAt(story, static_cast<size_t>(start));
    const size_t last = splitAt(story, static_cast<size_t>(end));
    // Runs and characters are replaced over the same range, which keeps the sum of the run lengths
    // equal to the number of characters.
    story.runs.erase(story.runs.begin() + static_cast<std::ptrdiff_t>(first),
                     story.runs.begin() + static_cast<std::ptrdiff_t>(last));
    story.runs.insert(story.runs.begin() + static_cast<std::ptrdiff_t>(first),
                      StyleRun{characters.size(), style});
    story.characters.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), characters);
    writeStory(document_, shape_, std::move(story));
    // The handle now covers the new text: writing 3 characters over 6 to 11 leaves it at 6 to 9.
    // Other handles to the same shape keep their old numbers. This comes after the write, so a
    // write that throws leaves the end as it was.
    end_ = start + static_cast<int>(characters.size());
}

std::string HostTextRange::FontName() const {
    // The story found once gives the range's ends too, as Start() and End() read them.
    const Story& story = storyOf(document_, shape_);
    // Characters in different fonts give an empty name, which SetFontName refuses, so it can't be
    // mistaken for a font that was set here.
    return sharedStyle<std::string>(story, start_, std::min(end_, lengthOf(story)),
                                    [](const CharacterStyle& s) { return s.fontName; })
        .value_or("");
}

void HostTextRange::SetFontName(const std::string& name) {
    if (name.empty()) throw HostError("字体名称不能为空");
    restyle(document_, shape_, Start(), End(), [&](CharacterStyle& s) { s.fontName = name; });
}

double HostTextRange::FontSize() const {
    const Story& story = storyOf(document_, shape_);
    // Mixed sizes read as 0, a value SetFontSize doesn't accept.
    return sharedStyle<double>(story, start_, std::min(end_, lengthOf(story)),
                               [](const CharacterStyle& s) { return s.size; })
        .value_or(0);
}

void HostTextRange::SetFontSize(double points) {
    // Written as a negated comparison so that NaN is refused too; isfinite then refuses infinity.
    if (!(points > 0) || !std::isfinite(points)) throw HostError("字号无效");
    restyle(document_, shape_, Start(), End(), [&](CharacterStyle& s) { s.size = points; });
}

bool HostTextRange::Bold() const {
    // False means either that no character is bold or that the range is mixed. Italic() reads the
    // same way.
    return sharedStyle<bool>(storyOf(document_, shape_), Start(), End(),
                             [](const CharacterStyle& s) { return s.bold; })
        .value_or(false);
}

void HostTextRange::SetBold(bool value) {
    restyle(document_, shape_, Start(), End(), [&](CharacterStyle& s) { s.bold = value; });
}

bool HostTextRange::Italic() const {
    return sharedStyle<bool>(storyOf(document_, shape_), Start(), End(),
                             [](const CharacterStyle& s) { return s.italic; })
        .value_or(false);
}

void HostTextRange::SetItalic(bool value) {
    restyle(document_, shape_, Start(), End(), [&](CharacterStyle& s) { s.italic = value; });
}

int HostTextRange::Underline() const {
    // A mixed range reads as 0, just like one where every character has kind 0.
    return sharedStyle<int>(storyOf(document_, shape_), Start(), End(),
                            [](const CharacterStyle& s) { return s.underline; })
        .value_or(0);
}

void HostTextRange::SetUnderline(int kind) {
    if (kind < 0 || kind > 3) throw HostError("下划线类型无效");
    restyle(document_, shape_, Start(), End(), [&](CharacterStyle& s) { s.underline = kind; });
}

// Bit 1 is bold and bit 2 is italic, so 3 is both. Each bit is judged alone: a range that is all
// bold but partly italic gives 1.
int HostTextRange::FontStyle() const { return (Bold() ? 1 : 0) + (Italic() ? 2 : 0); }

void HostTextRange::SetFontStyle(int style) {
    if (style < 0 || style > 3) throw HostError("字体样式无效");
    // Both flags are written each time, so style 1 also turns italic off.
    restyle(document_, shape_, Start(), End(), [&](CharacterStyle& s) {
        s.bold = style & 1;
        s.italic = style & 2;
    });
}

TextAlignment HostTextRange::Alignment() const { return storyOf(document_, shape_).alignment; }

// Alignment belongs to the whole story, so this changes all of the shape's text, however small the
// range is.
void HostTextRange::SetAlignment(TextAlignment alignment) {
    Story story = storyOf(document_, shape_);
    story.alignment = alignment;
    writeStory(document_, shape_, std::move(story));
}

namespace {

// Gives the whole shape, because a character without a fill or outline of its own takes the
// shape's. storyOf is called first for its checks, so callers may use `shape.text` directly.
const Shape& textShape(const DocumentRef& document, NodeId id) {
    storyOf(document, id);
    return document->model.shape(id);
}

/// The colour that all the range's characters share, as a live slot: `read(shape, style)` is one
/// character's colour, and `restyleFor(shape, colour)` says what a character's style becomes when the
/// colour is set.
template <typename Read, typename Restyle>
HostColor sharedCharacterColour(const HostTextRange& range, const DocumentRef& document, NodeId id, Read read,
                                Restyle restyleFor) {
    // Checks now, so that a bad shape fails when the colour is asked for and not only at its first
    // use.
    textShape(document, id);
    // Both functions capture the range, document and id by copy, so the colour can outlive the
    // handle it came from. The ends are worked out again at each use and follow a text that got
    // shorter, but a later SetText on the original handle doesn't move this copy's end.
    return Access::colour(ColourSlot::live(
        document,
        [range, document, id, read] {
            const Shape& shape = textShape(document, id);
            return sharedStyle<Colour>(shape.text->story(), range.Start(), range.End(),
                                       [&](const CharacterStyle& s) { return read(shape, s); })
                .value_or(Colour{});
        },
        [range, document, id, restyleFor](const Colour& colour) {
            // The restyling function is built before restyle replaces the shape, so it must copy
            // what it needs from the shape and not keep the reference.
            restyle(document, id, range.Start(), range.End(), restyleFor(textShape(document, id), colour));
        }));
}

}  // namespace

FillType HostTextRange::FillType() const {
    const Shape& shape = textShape(document_, shape_);
    // The fallback to the shape's fill happens before the comparison, so a character with its own
    // uniform fill and one that inherits a uniform fill count as sharing a type.
    return sharedStyle<ovelin::FillType>(
               shape.text->story(), Start(), End(),
               [&](const CharacterStyle& s) { return s.fill.value_or(shape.fill).type; })
        .value_or(FillType::None);
}

HostColor HostTextRange::FillColor() const {
    return sharedCharacterColour(
        *this, document_, shape_,
        [](const Shape& shape, const CharacterStyle& s) {
            const drawing::Fill fill = s.fill.value_or(shape.fill);
            return fill.type == ovelin::FillType::Uniform ? fill.colour : Colour{};
        },
        [](const Shape&, const Colour& colour) {
            return [colour](CharacterStyle& s) {
                // Setting no colour stores an empty fill on the character. Clearing the optional
                // instead would let the shape's fill show again.
                s.fill = colour.type == ColorType::None ? drawing::Fill{} : drawing::Fill::uniform(colour);
            };
        });
}

void HostTextRange::ApplyUniformFill(const HostColor& colour) {
    if (!Access::slot(colour)) throw HostError("颜色不存在");
    FillColor().CopyAssign(colour);
}

void HostTextRange::ApplyNoFill() {
    // An explicit empty fill, not a cleared optional, so the characters don't fall back to the
    // shape's fill.
    restyle(document_, shape_, Start(), End(), [](CharacterStyle& s) { s.fill = drawing::Fill{}; });
}

void HostTextRange::ApplyFountainFill(const HostColor& start, const HostColor& end) {
    if (!Access::slot(start) || !Access::slot(end)) throw HostError("颜色不存在");
    const Shape& shape = textShape(document_, shape_);
    // The box is measured with the shape's own transform undone and covers the whole shape, not
    // just the range. Without bounds, a unit box keeps the two ends of the gradient apart.
    const auto box = boundsOf(shape, shape.transform.inverse()).value_or(Box{0, 0, 1, 1});
    // Runs from left to right at half height: a box at 2, 0 that is 10 wide and 4 high gives 2, 2
    // to 12, 2. The two colours are read once here, so later changes to the arguments don't reach
    // the fill.
    drawing::Fountain fountain{.type = FountainType::Linear,
                               .stops = {{0, Access::slot(start)->read()}, {1, Access::slot(end)->read()}},
                               .start = {box.x, box.y + box.height / 2},
                               .end = {box.x + box.width, box.y + box.height / 2}};
    const drawing::Fill fill{.type = ovelin::FillType::Fountain,
                             .fountain = drawing::share(std::move(fountain))};
    restyle(document_, shape_, Start(), End(), [&](CharacterStyle& s) { s.fill = fill; });
}

// Gives one live colour for each fountain stop, or two for a pattern. The list is empty when the
// range has mixed fills or another kind of fill.
std::vector<HostColor> HostTextRange::PaintColors() const {
    const Shape& shape = textShape(document_, shape_);
    const auto shared =
        sharedStyle<drawing::Fill>(shape.text->story(), Start(), End(),
                                   [&](const CharacterStyle& s) { return s.fill.value_or(shape.fill); });
    if (!shared) return {};
    size_t count = 0;
    if (shared->type == ovelin::FillType::Fountain && shared->fountain)
        count = shared->fountain->stops.size();
    if (shared->type == ovelin::FillType::Pattern && shared->pattern) count = 2;
    std::vector<HostColor> colours;
    // Local copies let the lambdas below capture by value without holding `this`, so the colours
    // may outlive the range. The ends are fixed numbers here, unlike in sharedCharacterColour.
    const DocumentRef document = document_;
    const NodeId id = shape_;
    const int from = Start(), to = End();
    // Colour `index` of a fill: a fountain's stop, or the pattern's first (0) or second (1) colour.
    const auto colourOf = [](const drawing::Fill& fill, size_t index) {
        if (fill.type == ovelin::FillType::Fountain && fill.fountain && index < fill.fountain->stops.size())
            return fill.fountain->stops[index].colour;
        if (fill.type == ovelin::FillType::Pattern && fill.pattern && index < 2)
            return index == 0 ? fill.pattern->first : fill.pattern->second;
        return Colour{};
    };
    const auto setColour = [](drawing::Fill& fill, size_t index, const Colour& colour) {
        if (fill.type == ovelin::FillType::Fountain && fill.fountain && index < fill.fountain->stops.size()) {
            // The fountain is shared, possibly by several runs and the shape itself, so a changed
            // copy takes its place and other holders keep their colours.
            drawing::Fountain changed = *fill.fountain;
            changed.stops[index].colour = colour;
            fill.fountain = drawing::share(std::move(changed));
            return true;
        }
        if (fill.type == ovelin::FillType::Pattern && fill.pattern && index < 2) {
            drawing::Pattern changed = *fill.pattern;
            (index == 0 ? changed.first : changed.second) = colour;
            fill.pattern = drawing::share(std::move(changed));
            return true;
        }
        // Tells the caller that the fill has no such colour, so that the character's style is left
        // alone.
        return false;
    };
    for (size_t index = 0; index < count; ++index)
        colours.push_back(Access::colour(ColourSlot::live(
            document,
            [=] {
                const Shape& now = textShape(document, id);
                drawing::Fill fill =
                    sharedStyle<drawing::Fill>(now.text->story(), from, to, [&](const CharacterStyle& s) {
                        return s.fill.value_or(now.fill);
                    }).value_or(drawing::Fill{});
                // The fill may have changed since the list was made. A fill that no longer has
                // this colour, or is no longer shared by the range, reads as a default colour.
                return colourOf(fill, index);
            },
            [=](const Colour& colour) {
                const Shape& now = textShape(document, id);
                // `base` is a copy because restyle replaces the shape. A character that inherited
                // its fill gets its own changed copy of it, and the shape's fill stays as it was.
                restyle(document, id, from, to, [&, base = now.fill](CharacterStyle& s) {
                    drawing::Fill fill = s.fill.value_or(base);
                    if (setColour(fill, index, colour)) s.fill = std::move(fill);
                });
            })));
    return colours;
}

OutlineType HostTextRange::OutlineType() const {
    const Shape& shape = textShape(document_, shape_);
    return sharedStyle<ovelin::OutlineType>(
               shape.text->story(), Start(), End(),
               [&](const CharacterStyle& s) { return s.outline.value_or(shape.outline).type; })
        .value_or(OutlineType::None);
}

HostColor HostTextRange::OutlineColor() const {
    return sharedCharacterColour(
        *this, document_, shape_,
        [](const Shape& shape, const CharacterStyle& s) {
            const drawing::Outline outline = s.outline.value_or(shape.outline);
            return outline.type == ovelin::OutlineType::None ? Colour{} : outline.colour;
        },
        [](const Shape& shape, const Colour& colour) {
            return [colour, base = shape.outline](CharacterStyle& s) {
                drawing::Outline outline = s.outline.value_or(base);
                if (colour.type == ColorType::None) {
                    outline.type = ovelin::OutlineType::None;
                } else {
                    // An absent outline is started afresh with width 0, while an existing one
                    // keeps its width and other settings and only changes colour.
                    if (outline.type == ovelin::OutlineType::None)
                        outline = drawing::Outline::solid(colour, 0);
                    outline.colour = colour;
                }
                s.outline = outline;
            };
        });
}

double HostTextRange::OutlineWidth() const {
    const Shape& shape = textShape(document_, shape_);
    const auto width = sharedStyle<double>(shape.text->story(), Start(), End(), [&](const CharacterStyle& s) {
        const drawing::Outline outline = s.outline.value_or(shape.outline);
        // An absent outline counts as width 0 whatever width it still holds, so characters without
        // outlines compare as equal.
        return outline.type == ovelin::OutlineType::None ? 0.0 : outline.width;
    });
    // Widths are stored in millimetres and returned in the document's unit. Mixed widths read as
    // 0.
    return document_->fromMm(width.value_or(0));
}

void HostTextRange::SetOutline(double width, const HostColor& colour) {
    if (!(width >= 0) || !std::isfinite(width)) throw HostError("轮廓宽度无效");
    if (!Access::slot(colour)) throw HostError("颜色不存在");
    // Read once before the restyling, so each run gets the same value even if `colour` is a live
    // slot on this very text.
    const Colour value = Access::slot(colour)->read();
    const double mm = stateOf(document_).toMm(width);
    restyle(document_, shape_, Start(), End(),
            [&](CharacterStyle& s) { s.outline = drawing::Outline::solid(value, mm); });
}

void HostTextRange::SetNoOutline() {
    restyle(document_, shape_, Start(), End(), [](CharacterStyle& s) { s.outline = drawing::Outline{}; });
}

namespace {

// Declared early because HostTextRanges::Item calls it before its definition below.
HostTextRange rangeHandle(const DocumentRef& document, NodeId id, int start, int end);

}  // namespace

HostTextRanges HostTextRange::Characters() const {
    const int start = Start(), end = End();
    HostTextRanges ranges = Access::ofShape<HostTextRanges>(document_, shape_);
    // Only start positions are stored; Item makes a range of one character from each. The list is
    // not updated when the text changes later.
    for (int i = start; i < end; ++i) Access::starts(ranges).push_back(i);
    return ranges;
}

Box HostTextRange::GetBoundingBox() const {
    const Shape& shape = textShape(document_, shape_);
    const int start = Start(), end = End();
    DocumentState& state = *document_;
    const Matrix toLayer = state.model.toLayer(shape_);
    std::optional<Box> total;
    for (const drawing::GlyphRun& run : shape.text->layout().runs) {
        for (const drawing::PlacedGlyph& glyph : run.glyphs) {
            const int first = static_cast<int>(glyph.firstCharacter);
            // One glyph can stand for several characters. A glyph for characters 4 and 5 counts in
            // full for the range 5 to 6, but not for one that starts at 6.
            if (first + static_cast<int>(glyph.characterCount) <= start || first >= end) continue;
            // The order matters: the glyph is scaled from em units into the shape, moved to its
            // origin there, and only then taken to the layer.
            const Matrix place = run.emToShape.then(Matrix::translation(glyph.origin)).then(toLayer);
            drawing::unite(total, run.font->outline(glyph.glyph).bounds(place));
        }
    }
    if (!total) throw HostError("这些字符没有字形");
    return state.fromLayer(state.pageFor(shape_), *total);
}

int HostTextRanges::Count() const {
    storyOf(document_, shape_);
    return static_cast<int>(starts_.size());
}

HostTextRange HostTextRanges::Item(int index) const {
    // Indexes start at 1. On an empty list First() asks for 1 and Last() for 0, so both throw
    // here.
    if (index < 1 || index > Count()) throw HostError("序号超出范围");
    const int start = starts_[static_cast<size_t>(index - 1)];
    return rangeHandle(document_, shape_, start, start + 1);
}

HostTextRange HostTextRanges::First() const { return Item(1); }
HostTextRange HostTextRanges::Last() const { return Item(Count()); }

HostTextRange HostTextRanges::All() const {
    if (Count() == 0) return rangeHandle(document_, shape_, 0, 0);
    // Relies on the positions being in rising order, as Characters() stores them.
    return rangeHandle(document_, shape_, starts_.front(), starts_.back() + 1);
}

namespace {

HostTextRange rangeHandle(const DocumentRef& document, NodeId id, int start, int end) {
    HostTextRange range = Access::ofShape<HostTextRange>(document, id);
    Access::span(range) = {start, end};
    return range;
}

}  // namespace

// --- Text ------------------------------------------------------------------------------------------------

HostShape HostText::Shape() const {
    storyOf(document_, shape_);
    return Access::shape(document_, shape_);
}

bool HostText::IsArtistic() const { return !storyOf(document_, shape_).frame.has_value(); }

bool HostText::Overflow() const {
    const drawing::Shape& shape = textShape(document_, shape_);
    // Only text with a frame can overflow, so artistic text gives false whatever its layout says.
    return shape.text->story().frame.has_value() && shape.text->layout().overflows;
}

Box HostText::Frame() const {
    const Story& story = storyOf(document_, shape_);
    if (!story.frame) throw HostError("美术字没有文本框");
    DocumentState& state = *document_;
    return state.fromLayer(state.pageFor(shape_), state.model.toLayer(shape_).map(*story.frame));
}

void HostText::SetFrame(double width, double height) {
    Story story = storyOf(document_, shape_);
    if (!story.frame) throw HostError("美术字没有文本框");
    if (!(width > 0) || !(height > 0)) throw HostError("文本框尺寸无效");
    const double top = story.frame->top();
    const DocumentState& state = *document_;
    // The top edge stays in place and the box grows or shrinks downwards, since its y is the lower
    // edge. With the top at 30 and a new height of 5, y becomes 25.
    story.frame = Box{story.frame->x, top - state.toMm(height), state.toMm(width), state.toMm(height)};
    writeStory(document_, shape_, std::move(story));
}

HostTextRange HostText::Range() const {
    return rangeHandle(document_, shape_, 0, lengthOf(storyOf(document_, shape_)));
}
HostTextRange HostText::FullRange() const { return Range(); }

HostTextRange HostText::RangeAt(int start, int end) const {
    const int length = lengthOf(storyOf(document_, shape_));
    // Positions start at 0 and the end is exclusive, so an empty range is allowed anywhere,
    // including at the end of the text. Unlike the range getters, this throws instead of cutting
    // the end.
    if (start < 0 || start > end || end > length) throw HostError("文本位置超出范围");
    return rangeHandle(document_, shape_, start, end);
}

HostTextRange HostText::Selection() const {
    storyOf(document_, shape_);
    return rangeHandle(document_, shape_, 0, 0);
}

namespace {

// Folds only the letters A to Z; accented and other letters still have to match exactly.
char32_t folded(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

}  // namespace

int HostText::Replace(const std::string& find, const std::string& replacement, bool caseSensitive, bool all) {
    if (find.empty()) throw HostError("查找的文字不能为空");
    const std::u32string needle = decodeUtf8(find);
    const Story& story = storyOf(document_, shape_);
    const std::u32string& text = story.characters;
    std::vector<size_t> found;
    // The sum is compared, because subtracting the sizes would wrap round when the needle is
    // longer than the text.
    for (size_t at = 0; at + needle.size() <= text.size();) {
        const bool match = std::equal(
            needle.begin(), needle.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
            [&](char32_t a, char32_t b) { return caseSensitive ? a == b : folded(a) == folded(b); });
        if (match) {
            found.push_back(at);
            if (!all) break;
            // Matches don't overlap: \"aa\" in \"aaaa\" is found at 0 and 2.
            at += needle.size();
        } else {
            ++at;
        }
    }
    if (found.empty()) return 0;
    DocumentState& state = stateOf(document_);
    // Stays open across all the replacements, each of which opens a Change of its own in
    // writeStory.
    Change change(state);
    // Works from the back so that positions still to come stay right. In \"ab ab\" with \"ab\"
    // replaced by \"x\", the matches are 0 and 3; replacing 0 first would move the second match to
    // 2. `story` and `text` must not be read from here on, as the first write replaces what they
    // refer to.
    for (auto at = found.rbegin(); at != found.rend(); ++at)
        rangeHandle(document_, shape_, static_cast<int>(*at), static_cast<int>(*at + needle.size()))
            .SetText(replacement);
    return static_cast<int>(found.size());
}

void HostText::ConvertToParagraph() {
    Story story = storyOf(document_, shape_);
    if (story.frame) return;
    const drawing::Shape& shape = document_->model.shape(shape_);
    const auto bounds = shape.text->bounds();
    // The frame is taken from the present bounds, slightly enlarged. Text without bounds gets a
    // box 50 wide and 10 high with its top at 0.
    story.frame = bounds ? bounds->grown(0.5) : Box{0, -10, 50, 10};
    writeStory(document_, shape_, std::move(story));
}

void HostText::ConvertToArtistic() {
    Story story = storyOf(document_, shape_);
    if (!story.frame) return;
    story.frame.reset();
    writeStory(document_, shape_, std::move(story));
}

}  // namespace ovelin
