/*
 * Finds the first difference between two drawings and reports it as a readable place, and builds
 * pseudo-random drawings from a seed to feed such comparisons. Comparison walks from document to
 * page, layer and shape, and down into nested contents; an empty string means equal, and the first
 * non-empty result is handed up unchanged, so the message keeps the full path to the spot.
 * Generation draws all its values from one random engine, so the order of calls decides the
 * result. Inks, paths, images and fonts are kept in pools so that several shapes can refer to the
 * same object, and the ink and path pools must be filled before any colour or shape is made.
 */
#include "drawing/formats/compare.h"

#include <random>

#include "drawing/pdf/fragment.h"

namespace ovelin::test {
using namespace drawing;
namespace {

// Marks the places where a mismatch is reported. Callers pass text with a literal part in it, so
// the result is never empty and cannot be mistaken for equality.
std::string differs(const std::string& where) { return where; }

// Declared ahead because compareShape calls it for nested contents, while it calls compareShape
// for each element.
std::string compareShapes(const std::vector<Shape>& a, const std::vector<Shape>& b, const std::string& where);

std::string compareImages(const Image* a, const Image* b, const std::string& where) {
    // With at least one side null, the pointers are equal only if both are null, so absent on both
    // sides counts as a match.
    if (!a || !b) return (a == b) ? "" : differs(where + " image presence");
    if (a->format() != b->format()) return differs(where + " image format");
    if (*a->pixels() != *b->pixels()) return differs(where + " pixels");
    return "";
}

std::string compareFragments(const PdfFragment* a, const PdfFragment* b, const std::string& where) {
    if (!a || !b) return (a == b) ? "" : differs(where + " fragment presence");
    // The source is compared by its bytes and name, not by its address, so two separately loaded
    // copies of one PDF match.
    if (a->source->bytes() != b->source->bytes() || a->source->name() != b->source->name())
        return differs(where + " PDF source");
    if (a->page != b->page || a->content != b->content || a->toShape != b->toShape || a->bounds != b->bounds)
        return differs(where + " fragment");
    return "";
}

// The story is compared for every text, but the layout only where imported glyphs are kept.
std::string compareTexts(const Text* a, const Text* b, const std::string& where) {
    if (!a || !b) return (a == b) ? "" : differs(where + " text presence");
    if (a->story() != b->story()) return differs(where + " story");
    if (a->keepsImportedGlyphs() != b->keepsImportedGlyphs()) return differs(where + " imported");
    // The flags are equal by now, so testing one side is enough.
    if (!a->keepsImportedGlyphs()) return "";
    const TextLayout &la = a->layout(), &lb = b->layout();
    // Equal run counts are established here, which lets the loop index both lists with the same r.
    if (la.overflows != lb.overflows || la.runs.size() != lb.runs.size()) return differs(where + " layout");
    for (size_t r = 0; r < la.runs.size(); ++r) {
        const GlyphRun &ra = la.runs[r], &rb = lb.runs[r];
        const std::string run = where + " glyph run " + std::to_string(r);
        if (ra.emToShape != rb.emToShape || ra.styleRun != rb.styleRun || ra.glyphs != rb.glyphs ||
            ra.decoration != rb.decoration)
            return differs(run);
        // Fonts are separate objects on the two sides, so they are matched by what can be
        // observed: name, program bytes with face index, then the shape and advance of the glyphs
        // in use.
        if (ra.font->name() != rb.font->name()) return differs(run + " font name");
        const auto pa = ra.font->program(), pb = rb.font->program();
        // Presence is compared first, so when pa holds a program pb is known to hold one too and
        // both can be dereferenced.
        if (pa.has_value() != pb.has_value() ||
            (pa && (*pa->bytes != *pb->bytes || pa->faceIndex != pb->faceIndex)))
            return differs(run + " font program");
        // The glyph lists already matched, so walking one side covers both. Glyphs that the run
        // does not place are not compared.
        for (const PlacedGlyph& g : ra.glyphs)
            if (ra.font->outline(g.glyph) != rb.font->outline(g.glyph) ||
                ra.font->advance(g.glyph) != rb.font->advance(g.glyph))
                return differs(run + " glyph " + std::to_string(g.glyph));
    }
    return "";
}

std::string compareShape(const Shape& a, const Shape& b, const std::string& where) {
    // Works on copies, because the members cleared below would otherwise take part in the
    // whole-shape comparison. They get their own checks afterwards, which look at content and give
    // a more exact message.
    Shape plainA = a, plainB = b;
    for (Shape* s : {&plainA, &plainB}) {
        s->text = nullptr;
        s->bitmap = nullptr;
        s->embedded = nullptr;
        s->contents = nullptr;
    }
    if (plainA != plainB) return differs(where + " (" + a.name + ")");
    if (std::string d = compareTexts(a.text.get(), b.text.get(), where); !d.empty()) return d;
    // Inside this branch at least one pointer is null, so unequal pointers mean that only one side
    // has a bitmap.
    if (a.bitmap.get() == nullptr || b.bitmap.get() == nullptr) {
        if (a.bitmap.get() != b.bitmap.get()) return differs(where + " bitmap presence");
    } else {
        if (a.bitmap->inks != b.bitmap->inks) return differs(where + " duotone inks");
        if (std::string d = compareImages(a.bitmap->image.get(), b.bitmap->image.get(), where); !d.empty())
            return d;
    }
    if (std::string d = compareFragments(a.embedded.get(), b.embedded.get(), where); !d.empty()) return d;
    // A shape without contents on either side ends here as equal, since everything else has been
    // compared.
    if (!a.contents || !b.contents)
        return (a.contents == b.contents) ? "" : differs(where + " contents presence");
    if (std::string d =
            compareFragments(a.contents->source().get(), b.contents->source().get(), where + " contents");
        !d.empty())
        return d;
    // Contents still as imported must stay so; parsed ones may come back parsed on demand.
    if (!a.contents->isParsed()) return b.contents->isParsed() ? differs(where + " contents parsed") : "";
    // The slash separates nesting levels in the message: a story mismatch inside a container reads
    // "page 0 layer 1 shape 2/shape 0 story".
    return compareShapes(a.contents->shapes(), b.contents->shapes(), where + "/");
}

std::string compareShapes(const std::vector<Shape>& a, const std::vector<Shape>& b,
                          const std::string& where) {
    // Without this check the loop could index past the end of b, or overlook extra shapes there.
    if (a.size() != b.size()) return differs(where + " shape count");
    for (size_t i = 0; i < a.size(); ++i)
        if (std::string d = compareShape(a[i], b[i], where + "shape " + std::to_string(i)); !d.empty())
            return d;
    return "";
}

std::string comparePages(const Page& a, const Page& b, const std::string& where) {
    if (a.info != b.info || a.layers.size() != b.layers.size())
        return differs(where + " info or layer count");
    for (size_t l = 0; l < a.layers.size(); ++l) {
        // The trailing space lets compareShapes append "shape 0" directly.
        const std::string layer = where + " layer " + std::to_string(l) + " ";
        if (a.layers[l].info != b.layers[l].info) return differs(layer + "info");
        if (std::string d = compareShapes(a.layers[l].shapes, b.layers[l].shapes, layer); !d.empty())
            return d;
    }
    return "";
}

// ---------------------------------------------------------------------------------------------------

/// A font of an imported file, known by its outlines, with or without its program.
class TestFont final : public Font {
public:
    TestFont(std::string name, std::optional<FontProgram> program)
        : name_(std::move(name)), program_(program) {}
    std::string name() const override { return name_; }
    // Builds the rectangle on first request and keeps it, as a reference is returned; std::map
    // does not move its entries when others are added. The width depends on the glyph, so mixed-up
    // glyphs show: glyph 100 gives 0.5 + 0.1 = 0.6.
    const Path& outline(uint32_t glyph) const override {
        auto& path = outlines_[glyph];
        if (path.subPaths.empty()) path = Path::rectangle({0, 0, 0.5 + glyph * 0.001, 0.7});
        return path;
    }
    // Also differs per glyph: 512 gives 0.6 + 0.5 = 1.1.
    double advance(uint32_t glyph) const override { return 0.6 + glyph / 1024.0; }
    std::optional<FontProgram> program() const override { return program_; }

private:
    std::string name_;
    std::optional<FontProgram> program_;
    mutable std::map<uint32_t, Path> outlines_;
};

// Holds the engine and the pools for one drawing. A second call of drawing() would continue the
// random sequence and add to the pools.
class Maker {
public:
    // A seed repeats its drawing within one build. Another standard library may give different
    // values, because the distributions are not fixed by the standard, nor is the order in which
    // function arguments are evaluated.
    explicit Maker(unsigned seed) : random_(seed) {}

    Drawing drawing() {
        // Must come before the pages: colour() and shape() pick an index from these pools, and
        // below() needs at least one entry.
        for (int i = 0; i < 3; ++i) inks_.push_back(share(Ink{"专色 " + std::to_string(i), cmyk()}));
        for (int i = 0; i < 3; ++i) paths_.push_back(share(path()));
        Drawing d;
        d.info.unit = pick({Unit::Inch, Unit::Millimetre, Unit::Centimetre, Unit::Point});
        d.info.originShift = point();
        d.info.pdfSettings = {{"Bleed", number()}, {"文字", "中文"}};
        d.master = page(0);
        // The master always gets a size, whereas other pages keep the default about half the time.
        d.master.info.size = Size{real(10, 2000), real(10, 2000)};
        // Makes one to four pages, numbered downwards: three pages are named 3, 2, 1 in that
        // order.
        for (int p = below(4) + 1; p > 0; --p) d.pages.push_back(page(p));
        return d;
    }

private:
    double real(double low = -1000, double high = 1000) {
        return std::uniform_real_distribution(low, high)(random_);
    }
    // Gives 0 to n - 1, so n must be at least 1.
    int below(int n) { return std::uniform_int_distribution(0, n - 1)(random_); }
    bool coin() { return below(2) == 1; }
    template <typename T>
    T pick(std::initializer_list<T> list) {
        return list.begin()[below(int(list.size()))];
    }
    std::string number() { return std::to_string(real()); }
    Point point() { return {real(), real()}; }
    Matrix matrix() { return {real(-2, 2), real(-2, 2), real(-2, 2), real(-2, 2), real(), real()}; }
    Cmyk cmyk() { return {real(0, 100), real(0, 100), real(0, 100), real(0, 100)}; }

    Colour colour() {
        switch (below(5)) {
        case 0: return Colour::rgb(real(0, 255), real(0, 255), real(0, 255));
        case 1: return Colour::gray(real(0, 255));
        case 2: return Colour::registration(real(0, 100));
        case 3: return Colour::spot(inks_[size_t(below(int(inks_.size())))], real(0, 100));
        default: {
            const Cmyk c = cmyk();
            return Colour::cmyk(c[0], c[1], c[2], c[3]);
        }
        }
    }

    Path path() {
        Path p{.fillRule = pick({FillRule::EvenOdd, FillRule::NonZero})};
        for (int s = below(3) + 1; s > 0; --s) {
            // The reference is used only until the next moveTo, which starts another subpath.
            SubPath& sub = p.moveTo(point());
            for (int n = below(5) + 1; n > 0; --n) {
                if (coin())
                    sub.lineTo(point());
                else
                    sub.curveTo(point(), point(), point());
                // At least one segment has just been added, so back() is valid.
                sub.segments.back().endType = pick({NodeType::Cusp, NodeType::Smooth, NodeType::Symmetrical});
            }
            if (coin()) sub.close();
        }
        return p;
    }

    Fountain fountain() {
        Fountain f{.type = pick({FountainType::Linear, FountainType::Radial})};
        // The middle stop lies between 0 and 1, so the stops stay in ascending order.
        f.stops = {{0, colour()}, {real(0, 1), colour()}, {1, colour()}};
        f.start = point();
        f.end = point();
        f.startRadius = real(0, 50);
        f.endRadius = real(0, 50);
        f.extendsStart = coin();
        f.extendsEnd = coin();
        f.transform = matrix();
        return f;
    }

    Pattern pattern() {
        Pattern p{.first = colour(), .second = colour(), .columns = below(4) + 1};
        p.cells.clear();
        // The cell count is a multiple of the columns, so rows are complete: 3 columns and 2 rows
        // give 6 cells.
        for (int n = p.columns * (below(3) + 1); n > 0; --n) p.cells.push_back(coin());
        p.tile = {real(1, 30), real(1, 30)};
        p.transformsWithShape = coin();
        return p;
    }

    Fill fill() {
        switch (below(4)) {
        case 0: return {};
        case 1: return Fill::uniform(colour());
        case 2: return {FillType::Fountain, {}, share(fountain())};
        default: return {FillType::Pattern, {}, nullptr, share(pattern())};
        }
    }

    Outline outline() {
        if (coin()) return {};
        Outline o = Outline::solid(colour(), real(0, 5));
        o.scalesWithShape = coin();
        o.behindFill = coin();
        o.cap = pick({LineCap::Butt, LineCap::Round, LineCap::Square});
        o.join = pick({LineJoin::Miter, LineJoin::Round, LineJoin::Bevel});
        o.miterLimit = real(1, 20);
        if (coin()) o.dashes = share(Dashes{{real(0, 5), real(0, 5)}, real(0, 3)});
        return o;
    }

    Transparency transparency() {
        Transparency t{.type = pick({TransparencyType::None, TransparencyType::Uniform,
                                     TransparencyType::Fountain, TransparencyType::Pattern})};
        t.level = real(0, 100);
        t.target =
            pick({TransparencyTarget::Fill, TransparencyTarget::Outline, TransparencyTarget::FillAndOutline});
        t.mergeMode =
            pick({MergeMode::Normal, MergeMode::Multiply, MergeMode::RemoveInks, MergeMode::Exclusion});
        // Only the object that belongs to the chosen type is attached; the level, target and merge
        // mode are set for every type, None included.
        if (t.type == TransparencyType::Fountain) t.fountain = share(fountain());
        if (t.type == TransparencyType::Pattern) t.pattern = share(pattern());
        return t;
    }

    std::shared_ptr<const Image> image() {
        // Once the pool has an image, about half the requests return an existing one, so bitmaps
        // share images.
        if (!images_.empty() && coin()) return images_[size_t(below(int(images_.size())))];
        ImageFormat f{below(5) + 1, below(4) + 1,
                      pick({ImageMode::BlackAndWhite, ImageMode::Gray, ImageMode::RGB, ImageMode::CMYK}),
                      coin()};
        Pixels p{.format = f};
        for (int n = f.width * f.height * f.channels(); n > 0; --n) p.samples.push_back(uint8_t(below(256)));
        // Alpha is stored apart from the colour samples, one byte per pixel: a 3 by 2 image gets
        // 6.
        if (f.hasAlpha)
            for (int n = f.width * f.height; n > 0; --n) p.alpha.push_back(uint8_t(below(256)));
        images_.push_back(std::make_shared<const PixelImage>(std::move(p)));
        return images_.back();
    }

    Story story() {
        Story s;
        s.characters = coin() ? U"印前 Ovelin 😀" : U"";
        CharacterStyle style{.fontName = pick({"Arial", "文泉驿正黑"}),
                             .size = real(1, 72),
                             .bold = coin(),
                             .italic = coin(),
                             .underline = below(3)};
        if (coin()) style.fill = fill();
        if (coin()) style.outline = outline();
        const size_t first = s.characters.size() / 2;
        // The run lengths add up to the text length. The 11 code points split into 5 and 6; empty
        // text gives two runs of length 0.
        s.runs = {{first, style}, {s.characters.size() - first, CharacterStyle{}}};
        if (coin()) s.frame = Box{real(), real(), real(0, 200), real(0, 200)};
        s.alignment =
            pick({TextAlignment::None, TextAlignment::Left, TextAlignment::Centre, TextAlignment::Justified});
        return s;
    }

    Text importedText() {
        Story s = story();
        // Created once per Maker, so imported texts share these fonts: one without a program, and
        // two that use the same program bytes with different face indexes.
        if (fonts_.empty()) {
            fonts_.push_back(std::make_shared<const TestFont>("嵌入字体", std::nullopt));
            // The explicit length is needed because the data contains zero bytes; without it the
            // string would end at the first one.
            const auto program = std::make_shared<const std::string>("\0\1\0\0 font program", 18);
            fonts_.push_back(std::make_shared<const TestFont>("Subset+Face", FontProgram{program, 0}));
            fonts_.push_back(std::make_shared<const TestFont>("Subset+Face2", FontProgram{program, 1}));
        }
        TextLayout layout{.overflows = coin()};
        // One glyph run is made per story run, with r linking the two. A run may have no glyphs.
        for (size_t r = 0; r < s.runs.size(); ++r) {
            GlyphRun run{fonts_[size_t(below(int(fonts_.size())))], Matrix::scaling(real(1, 20), real(1, 20)),
                         r};
            for (int n = below(4); n > 0; --n)
                run.glyphs.push_back(
                    {uint32_t(below(3000)), point(), uint32_t(below(10)), uint32_t(below(3))});
            if (coin()) run.decoration = path();
            layout.runs.push_back(std::move(run));
        }
        return Text(std::move(s), std::move(layout));
    }

    Shape shape(int depth) {
        Shape s;
        // Limits the recursion: cases 5 and 6 nest further shapes and are left out once depth
        // exceeds 2, so depth 3 holds only leaves.
        switch (below(depth > 2 ? 5 : 7)) {
        case 4: s = makeText(importedText()); break;

        case 0:
            s = makeCurve(path(), pick({ShapeType::Curve, ShapeType::Rectangle, ShapeType::Ellipse,
                                        ShapeType::Polygon, ShapeType::Guideline}));
            break;
        case 1:
            s = makeCurve(Path{}), s.path = paths_[size_t(below(int(paths_.size())))];  // shared
            break;
        case 2: {
            Bitmap b{image()};
            if (coin()) b.inks = {colour(), colour()};
            s = makeBitmap(std::move(b), matrix());
            break;
        }
        case 3: s = makeText(Text(story())); break;
        case 5: {
            std::vector<Shape> members;
            for (int n = below(3) + 1; n > 0; --n) members.push_back(shape(depth + 1));
            s = makeGroup(std::move(members));
            // Replaces the type set by makeGroup, so the other kinds built from members occur as
            // well.
            s.type = pick({ShapeType::Group, ShapeType::Blend, ShapeType::DropShadow, ShapeType::Symbol});
            break;
        }
        default: {  // a clip container
            s = makeCurve(path(), ShapeType::Rectangle);
            std::vector<Shape> inside;
            for (int n = below(3); n > 0; --n) inside.push_back(shape(depth + 1));
            s.contents = std::make_shared<const Contents>(std::move(inside));
            s.contentsLocked = coin();
            break;
        }
        }
        // The common attributes are set after the switch, because each case assigns the whole
        // shape and would overwrite them.
        s.name = coin() ? "" : "形状 " + number();
        s.transform = matrix();
        // Only plain groups go without fill and outline; blends, drop shadows and symbols do
        // receive them.
        if (s.type != ShapeType::Group) {
            s.fill = fill();
            s.outline = outline();
        }
        s.transparency = transparency();
        s.overprintsFill = coin();
        s.overprintsOutline = coin();
        s.isLens = coin();
        s.locked = coin();
        if (coin()) s.dataFields = share(std::vector<std::string>{number(), "", "数据"});
        return s;
    }

    Page page(int index) {
        Page p{.info = {.name = index ? "页 " + std::to_string(index) : ""}};
        if (coin()) p.info.size = Size{real(10, 1000), real(10, 1000)};
        // Every page starts with an empty guides layer, followed by one to three ordinary layers.
        p.layers.push_back({.info = {.name = "辅助线", .role = LayerRole::Guides}});
        for (int l = below(3) + 1; l > 0; --l) {
            Layer layer{.info = {.name = "图层 " + std::to_string(l),
                                 .visible = coin(),
                                 .printable = coin(),
                                 .editable = coin(),
                                 .level = coin() ? LayerInfo::kAboveAll : below(5)}};
            for (int n = below(5); n > 0; --n) layer.shapes.push_back(shape(0));
            p.layers.push_back(std::move(layer));
        }
        // Copies share everything that is large.
        if (!p.layers.back().shapes.empty()) p.layers.back().shapes.push_back(p.layers.back().shapes.front());
        return p;
    }

    std::mt19937 random_;
    std::vector<Shared<Ink>> inks_;
    std::vector<Shared<Path>> paths_;
    std::vector<std::shared_ptr<const Image>> images_;
    std::vector<std::shared_ptr<const Font>> fonts_;
};

}  // namespace

// The arguments are not interchangeable: if the expected contents are unparsed the actual ones
// must be too, but parsed expected contents accept either state.
std::string differenceBetween(const Drawing& expected, const Drawing& actual) {
    if (expected.info != actual.info) return "document info";
    if (std::string d = comparePages(expected.master, actual.master, "master"); !d.empty()) return d;
    if (expected.pages.size() != actual.pages.size()) return "page count";
    for (size_t p = 0; p < expected.pages.size(); ++p)
        if (std::string d = comparePages(expected.pages[p], actual.pages[p], "page " + std::to_string(p));
            !d.empty())
            return d;
    return "";
}

// Each call starts with a new engine and empty pools, so nothing carries over from earlier
// drawings.
Drawing randomDrawing(unsigned seed) { return Maker(seed).drawing(); }

}  // namespace ovelin::test
