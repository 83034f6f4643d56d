/*
 * Saves a Drawing as a zip archive, with a JSON description plus numbered binary blobs, and builds
 * the Drawing again from one. On the way out, Writer walks the master and the pages, and puts
 * parts that shapes share into tables, so that the JSON refers to them by index. On the way in,
 * parseDocument bounds the text before it is parsed, and Reader rebuilds the tables in order of
 * dependence, then the pages that point into them. The two classes mirror one another, so a change
 * to what one writes needs the same change in what the other reads. What Reader finds wrong is
 * thrown as Damage, and loadOvl turns that into a FileError naming the file.
 */
#include "drawing/formats/ovl.h"

#include <mupdf/fitz.h>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "drawing/formats/bitmap_file.h"
#include "drawing/formats/limits.h"
#include "drawing/formats/zip.h"
#include "drawing/pdf/fragment.h"
#include "drawing/pdf/import_font.h"
#include "drawing/pdf/import_image.h"
#include "drawing/pdf/mupdf.h"
#include "drawing/pdf/reader.h"
#include "host/error.h"
#include "platform/files.h"
#include "platform/utf8.h"

namespace ovelin::drawing {
namespace {

using nlohmann::json;

constexpr char kDocumentEntry[] = "document.json";
// Written as the first entry and not deflated, the usual custom for zip-based formats, so that the
// type can be seen near the start of the file. Loading here does not look at it: a document is
// known by the "format" member of its description.
constexpr char kMimeEntry[] = "mimetype";
constexpr char kMimeType[] = "application/x-ovelin";

// Limits against hostile files, beside those of limits.h. Our own documents stay far below them.
constexpr int kMaxJsonDepth = 64;
// Counted over the contents table as it is read, since contents can hold shapes that have contents
// of their own. The depth of the JSON does not show this nesting, because contents refer to one
// another by index.
constexpr int kMaxNesting = 200;  ///< Groups in groups, clips in clips.
// 1,048,576 cells. It bounds the number of columns as well as the length of the cell string.
constexpr size_t kMaxPatternCells = 1 << 20;

/// What is wrong with a file being read; becomes a FileError naming the file.
struct Damage {
    // A short phrase without the file's name, which the code that throws does not know; loadOvl
    // sets it in brackets after the path.
    std::string what;
};

// Being noreturn, it can stand as the last statement of a function that returns a value, as in
// enumeration(). Damage derives from nothing, so the catch clauses for HostError inside Reader let
// it through to loadOvl.
[[noreturn]] void damaged(std::string what) { throw Damage{std::move(what)}; }

// ---------------------------------------------------------------------------------------------------
// Blobs: pixels are stored raw, each sample less its left neighbour's, and deflated by the zip.

std::string filterRows(const std::vector<uint8_t>& samples, size_t rowBytes, size_t stride) {
    // Differences wrap modulo 256, so no sample needs more than its one byte. With a stride of 3,
    // the row 10 20 30 12 21 25 becomes 10 20 30 2 1 251, where 251 stands for -5. The first pixel
    // of a row is kept as it is. The samples must be a whole number of rows, since the inner loop
    // walks full rows; image() checks that before calling.
    std::string out(samples.size(), '\0');
    for (size_t row = 0; row < samples.size(); row += rowBytes)
        for (size_t at = 0; at < rowBytes; ++at)
            out[row + at] = char(samples[row + at] - (at >= stride ? samples[row + at - stride] : 0));
    return out;
}

// The inverse of filterRows, given the same row length and stride. It adds to samples already
// restored, not to the filtered ones, so a row has to be done from left to right: 251 after a
// restored 30 gives 281, which wraps to 25. Here too the data must be whole rows, which Reader
// ensures by comparing sizes first.
std::vector<uint8_t> unfilterRows(const std::string& filtered, size_t rowBytes, size_t stride) {
    std::vector<uint8_t> samples(filtered.size());
    for (size_t row = 0; row < samples.size(); row += rowBytes)
        for (size_t at = 0; at < rowBytes; ++at)
            samples[row + at] =
                uint8_t(uint8_t(filtered[row + at]) + (at >= stride ? samples[row + at - stride] : 0));
    return samples;
}

// ---------------------------------------------------------------------------------------------------
// Writing

/// The JPEG file that an image of an imported PDF came as, when it decodes to the very same pixels.
std::shared_ptr<const EncodedImage> jpegOf(const ImportedImage& image) {
    // The file's bytes are copied out inside the callback, because the storage that MuPDF hands
    // over belongs to its own buffer. An early return from the callback leaves isJpeg false, and
    // the image is then stored by its samples.
    std::string copied;
    bool isJpeg = false;
    withMupdf("", [&](fz_context* context) {
        fz_compressed_buffer* compressed = fz_compressed_image_buffer(context, image.image());
        if (!compressed || !compressed->buffer || compressed->params.type != FZ_IMAGE_JPEG) return;
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(context, compressed->buffer, &data);
        isJpeg = true;
        copied.assign(reinterpret_cast<const char*>(data), size);
    });
    // JPEG has no alpha channel, so an image with alpha could not come back whole from the file
    // alone.
    if (!isJpeg || image.format().hasAlpha) return nullptr;
    const auto file = std::make_shared<const std::string>(std::move(copied));
    try {
        const auto decoded = EncodedImage::fromBytes(file, "");
        // A PDF can give the samples of a JPEG another meaning than the bare file has, so the file
        // stands in for the image just when both format and pixels agree. This decodes the picture
        // on both sides, which is the price of keeping the small file. If the file cannot be read
        // by itself, the HostError is dropped and the samples are stored instead.
        if (decoded->format() == image.format() && *decoded->pixels() == *image.pixels()) return decoded;
    } catch (const HostError&) {
    }
    return nullptr;
}

// JSON has no notation for infinity or NaN; the library would write null, which number() refuses
// on opening. Throwing here stops the save while the description is still being made, before
// saveOvl has begun to write a file.
double finite(double value) {
    if (!std::isfinite(value)) throw HostError("无法保存：文档中有无效的数值");
    return value;
}

// These four write bare lists without names. The functions of the same names further down take the
// lists apart in the same order and insist on the same lengths: 2, 2, 4 and 6.
json point(Point p) { return json::array({finite(p.x), finite(p.y)}); }
json size(Size s) { return json::array({finite(s.width), finite(s.height)}); }
json box(const Box& b) { return json::array({finite(b.x), finite(b.y), finite(b.width), finite(b.height)}); }
json matrix(const Matrix& m) {
    return json::array({finite(m.a), finite(m.b), finite(m.c), finite(m.d), finite(m.e), finite(m.f)});
}
// Enumerators are stored as their numbers, which makes those numbers part of the file format:
// renumbering an enumeration would change the meaning of documents already saved.
template <typename E>
int code(E value) {
    return static_cast<int>(value);
}

/// A table of parts that copies share, each written once and known by its index.
struct Table {
    // Keyed by address, so sharing means the very same object; two equal objects at different
    // addresses are written twice. The objects have to stay alive while the table is in use, or a
    // new one could appear at an old address and be taken for it.
    std::unordered_map<const void*, size_t> index;
    json items = json::array();

    // Returns the index of the part at `key`, calling `make` the first time the key is seen and
    // not again.
    template <typename Make>
    size_t intern(const void* key, Make&& make) {
        if (const auto found = index.find(key); found != index.end()) return found->second;
        json item = make();  // Parts within it come first, so that a reader finds them made.
        // The index is taken after make() has run, because make() may add entries to this same
        // table. When contents hold a group with contents of its own, the inner ones are added
        // first as 0 and the outer ones become 1. Taken earlier, the index would be 0 for both.
        const size_t at = items.size();
        items.push_back(std::move(item));
        index.emplace(key, at);
        return at;
    }
};

// Serves for one drawing: document() moves the tables out, so a writer cannot be used again.
// Methods for shared parts return a table index, those for parts written in place return the JSON
// itself.
class Writer {
public:
    // Pages and master are converted first, since converting them is what fills the tables. Moving
    // a table out before that would leave indices in the pages pointing at entries that are not in
    // the file. Fonts are missing from the result, as they can be written once all texts are
    // known; finish() adds them.
    json document(const Drawing& drawing) {
        json pages = json::array();
        for (const Page& page : drawing.pages) pages.push_back(this->page(page));
        json master = page(drawing.master);
        json result = {{"format", "ovelin"}, {"version", kOvlVersion}, {"info", info(drawing.info)}};
        result["inks"] = std::move(inks_.items);
        result["paths"] = std::move(paths_.items);
        result["sources"] = std::move(sources_.items);
        result["fragments"] = std::move(fragments_.items);
        result["images"] = std::move(images_.items);
        result["bitmaps"] = std::move(bitmaps_.items);
        result["fontOrigins"] = std::move(fontOrigins_);
        result["texts"] = std::move(texts_.items);
        result["contents"] = std::move(contents_.items);
        result["master"] = std::move(master);
        result["pages"] = std::move(pages);
        return result;
    }

    // One entry of the archive besides the description. The shared pointer lets a blob be the
    // bytes of a PDF source or a profile without copying them.
    struct Blob {
        std::string name;
        std::shared_ptr<const std::string> bytes;
        bool compress = true;  ///< Not for what is compressed already, like a JPEG.
    };
    // Complete after finish(), which may still add font programs.
    const std::vector<Blob>& blobs() const { return blobs_; }

private:
    /// Bytes that several parts share (a font program, a PDF file) are stored once.
    std::string addBlob(std::shared_ptr<const std::string> bytes, bool compress = true) {
        // The address of the string identifies the blob. Strings made just for this call are
        // covered as well: blobs_ holds on to them, so their addresses cannot be used again while
        // the writer lives.
        const auto [found, added] = blobNames_.try_emplace(bytes.get());
        if (!added) return found->second;
        // The name is the position in blobs_, taken before the blob is added: blobs/0, blobs/1 and
        // so on without gaps. Reader::blob relies on this when it compares the number with the
        // count of blobs.
        found->second = "blobs/" + std::to_string(blobs_.size());
        blobs_.push_back({found->second, std::move(bytes), compress});
        return found->second;
    }

    json info(const DocumentInfo& info) {
        json out = {
            {"unit", code(info.unit)}, {"origin", point(info.originShift)}, {"pdf", info.pdfSettings}};
        // Left out when there are none; the reader takes a missing list as empty.
        if (!info.outputIntents.empty()) {
            json intents = json::array();
            for (const OutputIntent& i : info.outputIntents) {
                json intent = {{"subtype", i.subtype},
                               {"identifier", i.identifier},
                               {"condition", i.condition},
                               {"registry", i.registry},
                               {"info", i.info}};
                // Profile and component count go together: the reader asks for "components" as
                // soon as it finds "profile", and ignores it otherwise.
                if (i.profile) {
                    intent["profile"] = addBlob(i.profile);
                    intent["components"] = i.components;
                }
                intents.push_back(std::move(intent));
            }
            out["outputIntents"] = std::move(intents);
        }
        return out;
    }

    // A page without a size of its own is written with a null size, which optionalMember() reads
    // as absent, so the page comes back still without one instead of with a copy of the master's.
    json page(const Page& page) {
        json layers = json::array();
        for (const Layer& layer : page.layers) {
            const LayerInfo& i = layer.info;
            layers.push_back({{"name", i.name},
                              {"role", code(i.role)},
                              {"visible", i.visible},
                              {"printable", i.printable},
                              {"editable", i.editable},
                              {"level", i.level},
                              {"shapes", shapes(layer.shapes)}});
        }
        json out = {{"name", page.info.name},
                    {"size", page.info.size ? size(*page.info.size) : json()},
                    {"layers", std::move(layers)}};
        if (const std::optional<PageGroup>& g = page.info.group) {
            json group = {{"space", code(g->space)}, {"knockout", g->knockout}};
            // The pointer made here shares ownership of the profile but points at the bytes inside
            // it. Nothing is copied, and the address is the same wherever this profile is used, so
            // addBlob stores it once.
            if (g->profile)
                group["profile"] =
                    addBlob(std::shared_ptr<const std::string>(g->profile.pointer(), &g->profile->bytes));
            out["group"] = std::move(group);
        }
        return out;
    }

    json shapes(const std::vector<Shape>& shapes) {
        json list = json::array();
        for (const Shape& shape : shapes) list.push_back(this->shape(shape));
        return list;
    }

    // Parts that a shape lacks are left out, while the plain properties are written even at their
    // defaults, as the reader demands them. Path, text, bitmap, embedded fragment and contents are
    // indices into tables. Contents lead back to shapes(), and this recursion is how groups within
    // groups are written.
    json shape(const Shape& s) {
        json out = {{"type", code(s.type)},
                    {"name", s.name},
                    {"transform", matrix(s.transform)},
                    {"fill", fill(s.fill)},
                    {"outline", outline(s.outline)},
                    {"transparency", transparency(s.transparency)},
                    {"overprint", json::array({s.overprintsFill, s.overprintsOutline})},
                    {"lens", s.isLens},
                    {"locked", s.locked},
                    {"contentsLocked", s.contentsLocked}};
        // Written when set and left out otherwise; the reader then keeps the default of Shape.
        if (s.overprintsZeros) out["overprintsZeros"] = true;
        if (s.path) out["path"] = path(s.path.pointer());
        if (s.text) out["text"] = text(s.text.pointer());
        if (s.bitmap) out["bitmap"] = bitmap(s.bitmap.pointer());
        if (s.embedded) out["embedded"] = fragment(s.embedded);
        if (s.contents) out["contents"] = contents(s.contents);
        // Data fields are written in place, so shapes that shared one list each get a list of
        // their own on reading.
        if (s.dataFields) out["data"] = *s.dataFields;
        return out;
    }

    // A list of the type, four components, then the ink's index and an object with the profile,
    // where the colour has them. That makes five entries for a plain colour, six with one of the
    // two and seven with both. The reader tells the extras apart by kind, a number or an object,
    // so neither needs a placeholder.
    json colour(const Colour& c) {
        json out = json::array({code(c.type)});
        for (const double component : c.components) out.push_back(finite(component));
        if (c.ink) out.push_back(ink(c.ink.pointer()));
        // A colour of a profile of its own keeps it, written once however many colours it measures.
        if (c.profile)
            out.push_back({{"profile", addBlob(std::shared_ptr<const std::string>(c.profile.pointer(),
                                                                                  &c.profile->bytes))}});
        return out;
    }

    // Five entries, the name and the four components of the equivalent colour, which
    // Reader::document asks for exactly.
    size_t ink(const std::shared_ptr<const Ink>& ink) {
        return inks_.intern(ink.get(), [&] {
            json out = json::array({ink->name});
            for (const double component : ink->equivalent) out.push_back(finite(component));
            return out;
        });
    }

    // A stop is a pair of position and colour; radii and extends are pairs of start and end. The
    // fountain is written in place, since fills and transparencies hold it without a table.
    json fountain(const Fountain& f) {
        json stops = json::array();
        for (const FountainStop& stop : f.stops)
            stops.push_back({finite(stop.position), colour(stop.colour)});
        return {{"type", code(f.type)},
                {"stops", std::move(stops)},
                {"start", point(f.start)},
                {"end", point(f.end)},
                {"radii", json::array({finite(f.startRadius), finite(f.endRadius)})},
                {"extends", json::array({f.extendsStart, f.extendsEnd})},
                {"transform", matrix(f.transform)}};
    }

    // The cells become a string with one character a cell, far shorter than a list of true and
    // false. With 4 columns, "10010110" is two rows of four; the reader refuses a string whose
    // length is no multiple of the columns.
    json pattern(const Pattern& p) {
        std::string cells;
        for (const bool cell : p.cells) cells += cell ? '1' : '0';
        return {{"first", colour(p.first)}, {"second", colour(p.second)},
                {"columns", p.columns},     {"cells", cells},
                {"tile", size(p.tile)},     {"withShape", p.transformsWithShape}};
    }

    // The colour is written whatever the type, and a fountain or pattern whenever there is one, so
    // a fill keeps the parts that its present type does not use.
    json fill(const Fill& f) {
        json out = {{"type", code(f.type)}, {"colour", colour(f.colour)}};
        if (f.fountain) out["fountain"] = fountain(*f.fountain);
        if (f.pattern) out["pattern"] = pattern(*f.pattern);
        return out;
    }

    json outline(const Outline& o) {
        json out = {{"type", code(o.type)},       {"colour", colour(o.colour)},
                    {"width", finite(o.width)},   {"withShape", o.scalesWithShape},
                    {"behindFill", o.behindFill}, {"cap", code(o.cap)},
                    {"join", code(o.join)},       {"miterLimit", finite(o.miterLimit)}};
        // Lengths and phase are written as one object; without it the line is solid, and the
        // reader leaves the dashes unset.
        if (o.dashes) {
            json lengths = json::array();
            for (const double length : o.dashes->lengths) lengths.push_back(finite(length));
            out["dashes"] = {{"lengths", std::move(lengths)}, {"phase", finite(o.dashes->phase)}};
        }
        return out;
    }

    json transparency(const Transparency& t) {
        json out = {{"type", code(t.type)},
                    {"level", finite(t.level)},
                    {"target", code(t.target)},
                    {"mergeMode", code(t.mergeMode)}};
        if (t.fountain) out["fountain"] = fountain(*t.fountain);
        if (t.pattern) out["pattern"] = pattern(*t.pattern);
        return out;
    }

    // A segment has two forms, told apart by their length. A line to (10, 20) takes three entries:
    // 10, 20 and the node type. Anything else takes eight: both control points, the end, the node
    // type and whether it is curved. The short form requires control points of zero, because the
    // reader leaves them at their defaults; a straight segment with other control points takes the
    // long form and keeps them.
    static json inlinePath(const Path& p) {
        json subPaths = json::array();
        for (const SubPath& sub : p.subPaths) {
            json segments = json::array();
            for (const Segment& s : sub.segments) {
                // A straight segment keeps only its end; anything else all it has.
                if (!s.curved && s.control1 == Point{} && s.control2 == Point{})
                    segments.push_back({finite(s.end.x), finite(s.end.y), code(s.endType)});
                else
                    segments.push_back({finite(s.control1.x), finite(s.control1.y), finite(s.control2.x),
                                        finite(s.control2.y), finite(s.end.x), finite(s.end.y),
                                        code(s.endType), s.curved});
            }
            subPaths.push_back({finite(sub.start.x), finite(sub.start.y), sub.closed, std::move(segments)});
        }
        return {{"rule", code(p.fillRule)}, {"subPaths", std::move(subPaths)}};
    }

    // Paths of shapes go through the table. Glyph outlines and text decorations call inlinePath
    // directly and are written where they stand.
    size_t path(const std::shared_ptr<const Path>& p) {
        return paths_.intern(p.get(), [&] { return inlinePath(*p); });
    }

    // Tries the cheapest faithful form first: the encoded file, then the packed samples, and last
    // the decoded pixels. The reader recognises the form by which member is there: "file",
    // "packed" or "samples". The order matters, since asking an encoded or packed image for its
    // pixels would unpack it.
    size_t image(const std::shared_ptr<const Image>& image) {
        return images_.intern(image.get(), [&] {
            // A JPEG stays a JPEG: the file as it came, which decodes to these very pixels.
            std::shared_ptr<const EncodedImage> file = std::dynamic_pointer_cast<const EncodedImage>(image);
            // A null result from jpegOf leaves `file` empty, and the image falls through to the
            // forms below.
            if (const auto* imported = dynamic_cast<const ImportedImage*>(image.get()))
                file = jpegOf(*imported);
            // Samples measured by a profile of their own keep it, stored once however many images it
            // measures.
            const Shared<ColourProfile> profile = image->profile();
            // Applied to all three forms, so the profile is kept whichever is chosen.
            const auto withProfile = [&](json out) {
                if (profile)
                    out["profile"] =
                        addBlob(std::shared_ptr<const std::string>(profile.pointer(), &profile->bytes));
                return out;
            };
            // The format is written beside the file so that opening can build the image without
            // decoding it. The blob is not deflated again, as the file usually holds compressed
            // data already.
            if (file) {
                const ImageFormat f = image->format();
                return withProfile(json{
                    {"width", f.width},
                    {"height", f.height},
                    {"mode", code(f.mode)},
                    {"hasAlpha", f.hasAlpha},
                    {"resolution", json::array({finite(file->resolution().x), finite(file->resolution().y)})},
                    {"file", addBlob(file->bytes(), false)}});
            }
            if (const auto* packed = dynamic_cast<const PackedImage*>(image.get())) {
                // Kept as it is held: a book of pages painted as bitmaps is unpacked neither here nor on
                // opening.
                const ImageFormat f = packed->format();
                // The held bytes are copied into a string of their own, since the view does not
                // own them. Each call gives a new address and therefore a new blob; that an image
                // used twice is stored once is the work of the images table.
                const auto bytes = [&](std::span<const uint8_t> held) {
                    return addBlob(std::make_shared<const std::string>(held.begin(), held.end()), false);
                };
                json out = {{"width", f.width},
                            {"height", f.height},
                            {"mode", code(f.mode)},
                            {"hasAlpha", f.hasAlpha},
                            {"packed", bytes(packed->packedSamples())}};
                if (f.hasAlpha) out["packedAlpha"] = bytes(packed->packedAlpha());
                return withProfile(std::move(out));
            }
            const std::shared_ptr<const Pixels> pixels = image->pixels();
            const ImageFormat& f = pixels->format;
            // Sizes are checked before filterRows, which walks whole rows and would read past the
            // end of a short buffer. An RGB picture of 100 by 50 must have 300 x 50 = 15,000
            // samples, and 5,000 bytes of alpha if it has alpha, none if not.
            const size_t rowBytes = size_t(f.width) * size_t(f.channels());
            if (f.width < 0 || f.height < 0 || pixels->samples.size() != rowBytes * size_t(f.height) ||
                pixels->alpha.size() != (f.hasAlpha ? size_t(f.width) * size_t(f.height) : 0))
                throw HostError("无法保存：文档中的位图数据不完整");
            json out = {
                {"width", f.width}, {"height", f.height}, {"mode", code(f.mode)}, {"hasAlpha", f.hasAlpha}};
            // The stride is the number of channels, so that red is compared with the red of the
            // pixel to its left and not with its own pixel's blue. Alpha is a plane with one byte
            // a pixel, hence a stride of 1 below.
            out["samples"] = addBlob(std::make_shared<const std::string>(
                filterRows(pixels->samples, rowBytes, size_t(f.channels()))));
            if (f.hasAlpha)
                out["alpha"] = addBlob(
                    std::make_shared<const std::string>(filterRows(pixels->alpha, size_t(f.width), 1)));
            return withProfile(std::move(out));
        });
    }

    // The picture and the inks it is painted with are apart, so bitmaps in different inks can
    // share one entry in the images table. A bitmap without an image is written with its inks
    // alone.
    size_t bitmap(const std::shared_ptr<const Bitmap>& b) {
        return bitmaps_.intern(b.get(), [&] {
            json inks = json::array();
            for (const Colour& ink : b->inks) inks.push_back(colour(ink));
            json out = {{"inks", std::move(inks)}};
            if (b->image) out["image"] = image(b->image);
            return out;
        });
    }

    // Run lengths count characters of the story, not bytes of its UTF-8 form. They have to add up
    // to the whole text, or the reader refuses the story.
    json story(const Story& s) {
        json runs = json::array();
        for (const StyleRun& run : s.runs) {
            const CharacterStyle& c = run.style;
            json style = {{"font", c.fontName},
                          {"size", finite(c.size)},
                          {"bold", c.bold},
                          {"italic", c.italic},
                          {"underline", c.underline}};
            if (c.fill) style["fill"] = fill(*c.fill);
            if (c.outline) style["outline"] = outline(*c.outline);
            runs.push_back({{"length", run.length}, {"style", std::move(style)}});
        }
        json out = {{"runs", std::move(runs)}, {"alignment", code(s.alignment)}};
        // Text is kept readable; code points that UTF-8 cannot hold are kept as numbers.
        if (decodeUtf8(encodeUtf8(s.characters)) == s.characters) {
            out["characters"] = encodeUtf8(s.characters);
        } else {
            // Taken when the trip through UTF-8 does not give back the same text. The characters
            // then become a list of code points, 65 for "A", and the reader tells the two forms
            // apart by string or list.
            json codes = json::array();
            for (const char32_t c : s.characters) codes.push_back(uint32_t(c));
            out["characters"] = std::move(codes);
        }
        if (s.frame) out["frame"] = box(*s.frame);
        return out;
    }

    size_t font(const std::shared_ptr<const Font>& font, const std::vector<uint32_t>& glyphs) {
        // A font's glyphs are gathered over all texts that use it before it is written.
        auto& used = fontGlyphs_[font.get()];
        // Holding the font keeps it alive until finishFonts asks for its outlines, and so keeps
        // its address, the key of both tables, from being used for another font.
        used.first = font;
        // A set, so that a glyph used by many texts is written once, and in rising order.
        used.second.insert(glyphs.begin(), glyphs.end());
        // Reserves the index with a null entry. Texts can refer to the font at once, though its
        // glyphs are not all known yet; finishFonts puts the real entry in this place.
        return fonts_.intern(font.get(), [] { return json(); });
    }

    // Has to run after the last text has been converted: a glyph gathered later would be missing
    // from the file. The order in which the map is walked does not matter, since each entry goes
    // to the index reserved for it.
    void finishFonts() {
        for (auto& [key, entry] : fontGlyphs_) {
            const Font& font = *entry.first;
            json glyphs = json::array();
            // Advance and outline are stored for the glyphs in use, so the text can be drawn from
            // the document even if the font has no program to store.
            for (const uint32_t glyph : entry.second)
                glyphs.push_back({glyph, finite(font.advance(glyph)), inlinePath(font.outline(glyph))});
            json out = {{"name", font.name()}, {"glyphs", std::move(glyphs)}};
            if (const auto program = font.program(); program && program->bytes) {
                out["program"] = addBlob(program->bytes);
                out["faceIndex"] = program->faceIndex;
            }
            fonts_.items[fonts_.index.at(key)] = std::move(out);
        }
    }

    // Text that does not keep imported glyphs is saved as its story alone and gets no "layout".
    // Otherwise the placed glyphs are saved too, so that they come back exactly where they stood.
    size_t text(const std::shared_ptr<const Text>& t) {
        return texts_.intern(t.get(), [&] {
            json out = {{"story", story(t->story())}};
            if (!t->keepsImportedGlyphs()) return out;
            const TextLayout& layout = t->layout();
            json runs = json::array();
            for (const GlyphRun& run : layout.runs) {
                json glyphs = json::array();
                // Collected beside the JSON, because font() needs the glyph numbers to know which
                // outlines to store.
                std::vector<uint32_t> ids;
                for (const PlacedGlyph& g : run.glyphs) {
                    glyphs.push_back({g.glyph, finite(g.origin.x), finite(g.origin.y), g.firstCharacter,
                                      g.characterCount});
                    ids.push_back(g.glyph);
                }
                if (!run.font) throw HostError("无法保存：文档中的文字缺少字体");
                runs.push_back({{"font", font(run.font, ids)},
                                {"emToShape", matrix(run.emToShape)},
                                {"styleRun", run.styleRun},
                                {"glyphs", std::move(glyphs)},
                                {"decoration", inlinePath(run.decoration)}});
                // An origin that has no source could not be looked up again, so it is not written
                // and the run goes without one.
                if (const FontOrigin* origin = originOf(run.font); origin && origin->source)
                    runs.back()["origin"] = fontOrigin(*origin);
            }
            out["layout"] = {{"runs", std::move(runs)}, {"overflows", layout.overflows}};
            return out;
        });
    }

    /// Where a source defines a font, once for each font dictionary of each source.
    size_t fontOrigin(const FontOrigin& origin) {
        // A PDF's object numbers mean something just within that file, so the key pairs the object
        // with the index of its source: object 12 of two sources gives two entries. Calling
        // source() here also makes sure that the source is in its table.
        const auto key = std::make_pair(source(origin.source), origin.object);
        if (const auto found = fontOriginIndex_.find(key); found != fontOriginIndex_.end())
            return found->second;
        json widths = json::array();
        for (const FontOrigin::Widths& run : origin.widths)
            widths.push_back({run.first, run.last, run.width});
        fontOrigins_.push_back({{"source", key.first},
                                {"object", origin.object},
                                {"descendant", origin.descendant},
                                {"identity", origin.identity},
                                {"glyphs", origin.glyphs},
                                {"guessed", origin.guessed},
                                {"widths", std::move(widths)},
                                {"otherWidth", origin.otherWidth}});
        return fontOriginIndex_[key] = fontOrigins_.size() - 1;
    }

    size_t source(const std::shared_ptr<const PdfSource>& source) {
        // The PDF file goes in whole, once however many fragments and fonts refer to it.
        return sources_.intern(source.get(), [&] {
            // The source keeps its bytes for as long as it lives, and the drawing keeps it.
            const std::shared_ptr<const std::string> bytes(source, &source->bytes());
            return json{{"name", source->name()}, {"file", addBlob(bytes)}};
        });
    }

    size_t fragment(const std::shared_ptr<const PdfFragment>& f) {
        return fragments_.intern(f.get(), [&] {
            // Without its source a fragment could not be rebuilt, as the reader requires an index
            // here, so the save is refused.
            if (!f->source) throw HostError("无法保存：文档中的 PDF 内容缺少来源文件");
            json out = {{"source", source(f->source)},
                        {"page", f->page},
                        {"toShape", matrix(f->toShape)},
                        {"bounds", box(f->bounds)}};
            // Leaving out empty content carries meaning: on reading, a fragment without it stands
            // for the whole page. An empty blob must therefore not be written, and the reader
            // refuses one.
            if (!f->content.empty())
                out["content"] = addBlob(std::make_shared<const std::string>(f->content));
            return out;
        });
    }

    // There are three cases. Contents not yet parsed keep the fragment alone; parsed ones keep the
    // fragment and their shapes; those without a source keep just shapes. Calling shapes() on the
    // first kind would parse the PDF merely to save it. Inner contents are interned while the
    // outer ones are being made, so they get lower indices, as the reader needs.
    size_t contents(const std::shared_ptr<const Contents>& c) {
        return contents_.intern(c.get(), [&] {
            json out = json::object();
            // Contents still as imported keep only where they came from: they are parsed when looked at.
            if (c->source()) out["fragment"] = fragment(c->source());
            if (c->isParsed() || !c->source()) out["shapes"] = shapes(c->shapes());
            return out;
        });
    }

    // Filled as the pages are walked, and emptied into the result by document() and finish().
    Table inks_, paths_, sources_, fragments_, images_, bitmaps_, fonts_, texts_, contents_;
    json fontOrigins_ = json::array();
    // From source index and object number to the position in fontOrigins_. This stands in for a
    // Table, whose key is an address, because origins are the same when they name the same object.
    std::map<std::pair<size_t, int>, size_t> fontOriginIndex_;
    std::unordered_map<const std::string*, std::string> blobNames_;
    // For each font, the font itself and the glyphs that the texts use so far.
    std::unordered_map<const Font*, std::pair<std::shared_ptr<const Font>, std::set<uint32_t>>> fontGlyphs_;
    std::vector<Blob> blobs_;

public:
    // The entry point, to be called once and before blobs(). The order is needed: document()
    // gathers the glyphs, finishFonts() writes them and may add programs as blobs, and the blobs
    // are counted last. Counted earlier, the number would be too low and the reader would refuse
    // the names of the last ones.
    json finish(const Drawing& drawing) {
        json result = document(drawing);
        finishFonts();
        result["fonts"] = std::move(fonts_.items);
        result["blobs"] = blobs_.size();
        return result;
    }
};

// ---------------------------------------------------------------------------------------------------
// Reading. Every value is checked before it is used: types, ranges, and indices into the tables, which
// may only point back, so that nothing can refer to itself.

/// A font read from a file: the outlines and advances of the glyphs that its texts use.
class StoredFont final : public Font {
public:
    // Takes over everything it is given and refers to nothing in the archive or the JSON, so the
    // font outlives the reading.
    StoredFont(std::string name, std::optional<FontProgram> program,
               std::unordered_map<uint32_t, std::pair<double, Path>> glyphs)
        : name_(std::move(name)), program_(std::move(program)), glyphs_(std::move(glyphs)) {}

    std::string name() const override { return name_; }
    // A glyph that was not stored gives an empty path, static so that the reference stays valid
    // after the call. advance() answers 0 for the same glyph.
    const Path& outline(uint32_t glyph) const override {
        static const Path none;
        const auto found = glyphs_.find(glyph);
        return found == glyphs_.end() ? none : found->second.second;
    }
    double advance(uint32_t glyph) const override {
        const auto found = glyphs_.find(glyph);
        return found == glyphs_.end() ? 0 : found->second.first;
    }
    std::optional<FontProgram> program() const override { return program_; }

private:
    std::string name_;
    std::optional<FontProgram> program_;
    // By glyph number: the advance, then the outline.
    std::unordered_map<uint32_t, std::pair<double, Path>> glyphs_;
};

// Returns a reference into the parsed document, valid while that lives. The key is looked up with
// find() because operator[] on a constant json must not be given a key that is missing.
const json& member(const json& object, const char* key) {
    if (!object.is_object()) damaged(std::string("“") + key + "”不在对象中");
    const auto found = object.find(key);
    if (found == object.end()) damaged(std::string("缺少“") + key + "”");
    return *found;
}

// Null counts as absent, as with the size of a page that has none. A value that is no object is
// still damage, so a wrong type is not mistaken for a part left out.
const json* optionalMember(const json& object, const char* key) {
    if (!object.is_object()) damaged(std::string("“") + key + "”不在对象中");
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// Takes integers as well as fractions, since a whole number may be written without a decimal
// point.
double number(const json& value) {
    if (!value.is_number()) damaged("数值有误");
    const double result = value.get<double>();
    if (!std::isfinite(result)) damaged("数值有误");
    return result;
}

// Fractions are refused, 3.0 too. The library keeps non-negative integers as unsigned, so these
// are compared before the conversion: 2^63 would turn negative as an int64_t. The second check
// covers both branches, and with a range such as 0 to -1, which pick() passes for an empty table,
// nothing gets through.
int64_t integer(const json& value, int64_t lowest, int64_t highest) {
    int64_t result = 0;
    if (value.is_number_unsigned()) {
        const uint64_t got = value.get<uint64_t>();
        if (got > uint64_t(highest)) damaged("整数超出范围");
        result = int64_t(got);
    } else if (value.is_number_integer()) {
        result = value.get<int64_t>();
    } else {
        damaged("应为整数");
    }
    if (result < lowest || result > highest) damaged("整数超出范围");
    return result;
}

// Accepts true and false, but not 0 and 1.
bool boolean(const json& value) {
    if (!value.is_boolean()) damaged("应为真假值");
    return value.get<bool>();
}

// The reference points into the document; callers that keep the text copy it.
const std::string& string(const json& value) {
    if (!value.is_string()) damaged("应为文字");
    return value.get_ref<const std::string&>();
}

// With equal bounds this checks a record of fixed length, which makes the value[0], value[1] that
// follow valid: indexing a constant json past its end is undefined. It returns its argument so
// that it can stand in the head of a loop.
const json& array(const json& value, size_t minimum = 0, size_t maximum = SIZE_MAX) {
    if (!value.is_array() || value.size() < minimum || value.size() > maximum) damaged("列表有误");
    return value;
}

// The number is compared with a list and not simply cast, so the result is one of the named
// values. An enumerator added to the program must be added to the list at its call as well, or
// documents that use it will not open.
template <typename E>
E enumeration(const json& value, std::initializer_list<E> allowed) {
    const auto read = integer(value, INT32_MIN, INT32_MAX);
    for (const E e : allowed)
        if (static_cast<int64_t>(e) == read) return e;
    damaged("未知的类型 " + std::to_string(read));
}

// The list names values and not a range, so its order has no effect and gaps in the numbering are
// refused.
ShapeType shapeType(const json& value) {
    using enum ShapeType;
    return enumeration(
        value, {Rectangle,     Ellipse,   Curve,    Polygon, Bitmap,       Text,   Group,       Guideline,
                Blend,         Extrusion, Embedded, Contour, Dimension,    Bevel,  DropShadow,  Object3D,
                ArtisticMedia, Connector, Mesh,     Table,   CustomEffect, Symbol, PerfectShape});
}

ColorType colorType(const json& value) {
    using enum ColorType;
    return enumeration(value, {None, Pantone, CMYK, CMY, RGB, HSB, HLS, BlackAndWhite, Gray, YIQ, Lab,
                               PantoneHex, Registration, Spot});
}

MergeMode mergeMode(const json& value) {
    using enum MergeMode;
    return enumeration(
        value, {Normal, Difference, Multiply, RemoveInks, Lighten, Darken, Colour, Hue, Saturation,
                Luminosity, Screen, Overlay, SoftLight, HardLight, ColourDodge, ColourBurn, Exclusion});
}

Point point(const json& value) {
    array(value, 2, 2);
    return {number(value[0]), number(value[1])};
}

Size size(const json& value) {
    array(value, 2, 2);
    return {number(value[0]), number(value[1])};
}

Box box(const json& value) {
    array(value, 4, 4);
    return {number(value[0]), number(value[1]), number(value[2]), number(value[3])};
}

// Serves shapes, fountains, fragments and glyph runs alike. The first four parts scale and turn,
// the last two move.
Matrix matrix(const json& value) {
    array(value, 6, 6);
    const Matrix m{number(value[0]), number(value[1]), number(value[2]),
                   number(value[3]), number(value[4]), number(value[5])};
    // Nothing a job holds stands farther than twenty of the largest pages from its page, nor is scaled
    // past a million times: a shape 10^300 mm away is no artwork, and would make a page no PDF holds.
    constexpr double kFarthestMm = 101'600, kLargestScale = 1e6;
    // The largest page is 14,400 points or 5,080 mm a side, and twenty of them make the 101,600 mm
    // above. Each part is judged by itself and without its sign, so mirrored and turned objects
    // pass.
    for (const double part : {m.a, m.b, m.c, m.d})
        if (std::abs(part) > kLargestScale) damaged("对象的大小超出范围");
    if (std::abs(m.e) > kFarthestMm || std::abs(m.f) > kFarthestMm) damaged("对象的位置超出范围");
    return m;
}

// An index equal to the table's size or beyond is refused, and any index into an empty table. As
// tables are filled in order, a part can refer just to what has been read before it.
template <typename T>
const T& pick(const std::vector<T>& table, const json& value) {
    return table[size_t(integer(value, 0, int64_t(table.size()) - 1))];
}

// Reads what Writer::inlinePath makes, for shapes, glyph outlines and decorations.
Path inlinePath(const json& value) {
    Path path;
    path.fillRule = enumeration(member(value, "rule"), {FillRule::EvenOdd, FillRule::NonZero});
    for (const json& sub : array(member(value, "subPaths"))) {
        array(sub, 4, 4);
        // The reference to the new subpath is used until the next moveTo, which may move the
        // subpaths in memory.
        SubPath& made = path.moveTo({number(sub[0]), number(sub[1])});
        made.closed = boolean(sub[2]);
        const json& segments = array(sub[3]);
        made.segments.reserve(segments.size());
        for (const json& s : segments) {
            const auto nodes = {NodeType::Cusp, NodeType::Smooth, NodeType::Symmetrical};
            Segment segment;
            // The short form of a straight segment. Its control points and its curved flag stay as
            // a new Segment has them.
            if (s.is_array() && s.size() == 3) {
                segment.end = {number(s[0]), number(s[1])};
                segment.endType = enumeration(s[2], nodes);
            } else {
                array(s, 8, 8);
                // The file holds the node type before the curved flag, while Segment takes them
                // the other way round, hence s[7] before s[6].
                segment = {{number(s[0]), number(s[1])},
                           {number(s[2]), number(s[3])},
                           {number(s[4]), number(s[5])},
                           boolean(s[7]),
                           enumeration(s[6], nodes)};
            }
            made.segments.push_back(segment);
        }
    }
    return path;
}

class Reader {
public:
    // Keeps a reference to the archive, which must outlive the reader. One reader serves one
    // document, as its tables are never cleared.
    Reader(const ZipReader& zip) : zip_(zip) {}

    // The order of the tables is the order of dependence. Fragments and font origins pick sources,
    // bitmaps pick inks and images, texts pick fonts and origins, contents pick from all that
    // their shapes use, and the pages come last. Moving a table ahead of one it picks from would
    // make its indices look out of range.
    Drawing document(const json& doc) {
        if (string(member(doc, "format")) != "ovelin") damaged("不是印前Ovelin文档");
        // Set before any table, since sources, the first to need a blob, are checked against it.
        // The cap is 16,777,216, which has fewer digits than the nine that blob() allows.
        blobCount_ = size_t(integer(member(doc, "blobs"), 0, 1 << 24));
        for (const json& ink : array(member(doc, "inks"))) {
            array(ink, 5, 5);
            inks_.push_back(
                share(Ink{string(ink[0]), {number(ink[1]), number(ink[2]), number(ink[3]), number(ink[4])}}));
        }
        for (const json& p : array(member(doc, "paths"))) paths_.push_back(share(inlinePath(p)));
        for (const json& p : array(member(doc, "sources"))) sources_.push_back(source(p));
        for (const json& f : array(member(doc, "fragments"))) fragments_.push_back(fragment(f));
        for (const json& i : array(member(doc, "images"))) images_.push_back(image(i));
        for (const json& b : array(member(doc, "bitmaps"))) bitmaps_.push_back(bitmap(b));
        for (const json& f : array(member(doc, "fonts"))) fonts_.push_back(font(f));
        // A document without origins is accepted. An origin that is given up still takes its place
        // here as null, so that the indices of the later ones stay right.
        if (const json* origins = optionalMember(doc, "fontOrigins"))
            for (const json& o : array(*origins)) fontOrigins_.push_back(fontOrigin(o));
        for (const json& t : array(member(doc, "texts"))) texts_.push_back(text(t));
        for (const json& c : array(member(doc, "contents"))) {
            // Only earlier contents are known while this one is read: nothing can hold itself.
            depth_ = 0;
            // Reading the shapes raises depth_ to the depth of the deepest contents they use.
            // Contents of plain shapes leave it at 0 and are noted as 1, contents that hold those
            // are noted as 2, and so on; 200 levels pass and the 201st is refused. This bounds the
            // recursion of code that later walks the drawing.
            std::shared_ptr<const Contents> made = contents(c);
            if (depth_ + 1 > kMaxNesting) damaged("嵌套过深");
            contentDepths_.push_back(depth_ + 1);
            contents_.push_back(std::move(made));
        }
        Drawing drawing;
        const json& info = member(doc, "info");
        drawing.info.unit =
            enumeration(member(info, "unit"), {Unit::Inch, Unit::Millimetre, Unit::Centimetre, Unit::Point});
        drawing.info.originShift = point(member(info, "origin"));
        const json& settings = member(info, "pdf");
        if (!settings.is_object()) damaged("PDF 设置有误");
        // The settings are passed through as they are, whatever their keys, as long as the values
        // are text.
        for (const auto& [key, value] : settings.items()) drawing.info.pdfSettings[key] = string(value);
        if (const json* intents = optionalMember(info, "outputIntents"))
            for (const json& i : array(*intents)) {
                OutputIntent& intent = drawing.info.outputIntents.emplace_back();
                intent.subtype = string(member(i, "subtype"));
                intent.identifier = string(member(i, "identifier"));
                intent.condition = string(member(i, "condition"));
                intent.registry = string(member(i, "registry"));
                intent.info = string(member(i, "info"));
                // The component count is looked for when there is a profile, just as the writer
                // puts it.
                if (const json* profile = optionalMember(i, "profile")) {
                    intent.profile = std::make_shared<const std::string>(blob(*profile));
                    intent.components = int(integer(member(i, "components"), 1, 4));
                }
            }
        drawing.master = page(member(doc, "master"));
        for (const json& p : array(member(doc, "pages"))) drawing.pages.push_back(page(p));
        return drawing;
    }

private:
    // `limit` bounds what the entry may unpack to. Callers that know the exact size pass it, the
    // rest get the general limit for one entry.
    std::string blob(const json& value, size_t limit = kMaxEntryBytes) {
        const std::string& name = string(value);
        // Only the blobs that the description counts are ours to read.
        if (name.rfind("blobs/", 0) != 0) damaged("数据名有误");
        const std::string serial = name.substr(6);
        // The name must be "blobs/" and one to nine digits. The tests before std::stoul keep it
        // from throwing on text that is no number, and nine digits fit an unsigned long even of 32
        // bits. With 5 blobs, blobs/4 is taken and blobs/5 refused.
        if (serial.empty() || serial.size() > 9 ||
            serial.find_first_not_of("0123456789") != std::string::npos || std::stoul(serial) >= blobCount_)
            damaged("数据名有误");
        return zip_.read(name, limit);
    }

    std::shared_ptr<const PdfSource> source(const json& value) {
        const std::string& name = string(member(value, "name"));
        try {
            // The PDF is opened as the document opens, since fragment() needs its page count and
            // fontOrigin() its fonts. A failure is reported under the name the source had.
            return PdfSource::fromBytes(blob(member(value, "file")), name);
        } catch (const HostError&) {
            damaged("其中的 PDF 文件“" + name + "”无法打开");
        }
    }

    std::shared_ptr<const PdfFragment> fragment(const json& value) {
        PdfFragment f;
        f.source = pick(sources_, member(value, "source"));
        f.page = int(integer(member(value, "page"), 0, INT32_MAX));
        // Pages count from 0 here: a source of three pages takes 0, 1 and 2.
        if (f.page >= pageCount(*f.source)) damaged("PDF 页码有误");
        if (const json* c = optionalMember(value, "content")) {
            f.content = blob(*c);
            // Empty content is what tells contents() to take the whole page, so a blob that turns
            // out empty must not pass for that.
            if (f.content.empty()) damaged("PDF 内容有误");
        }
        f.toShape = matrix(member(value, "toShape"));
        f.bounds = box(member(value, "bounds"));
        return std::make_shared<const PdfFragment>(std::move(f));
    }

    std::shared_ptr<const Contents> contents(const json& value) {
        const json* from = optionalMember(value, "fragment");
        const json* list = optionalMember(value, "shapes");
        // Without a fragment there is nothing to parse later, so the shapes have to be there.
        if (!from) {
            if (!list) damaged("缺少“shapes”");
            return std::make_shared<const Contents>(shapes(*list));
        }
        std::shared_ptr<const PdfFragment> f = pick(fragments_, *from);
        if (list) {
            // Parsed already, and unchanged: the shapes as they were, and the source to print them by.
            return std::make_shared<const Contents>(f, [made = shapes(*list)] { return made; });
        }
        // No content means the whole page of the source. In both this case and the next, parsing
        // waits until the shapes are asked for; the function below holds the fragment, and through
        // it the source, until then.
        if (f->content.empty()) return pageContents(std::move(f));
        return std::make_shared<const Contents>(f, [f] { return parseFragment(f); });
    }

    Page page(const json& value) {
        Page page;
        page.info.name = string(member(value, "name"));
        if (const json* s = optionalMember(value, "size")) page.info.size = size(*s);
        if (const json* g = optionalMember(value, "group")) {
            PageGroup& group = page.info.group.emplace();
            group.space = colorType(member(*g, "space"));
            // colorType() admits every colour model, but a group's space is confined to these
            // four.
            if (group.space != ColorType::None && group.space != ColorType::Gray &&
                group.space != ColorType::RGB && group.space != ColorType::CMYK)
                damaged("页面的透明组有误");
            group.knockout = boolean(member(*g, "knockout"));
            if (const json* p = optionalMember(*g, "profile")) {
                const int components = group.space == ColorType::Gray   ? 1
                                       : group.space == ColorType::CMYK ? 4
                                                                        : 3;
                // Profiles are kept by blob name, so that one used by many colours, images and
                // groups is read once and shared. An unreadable one gives null and is refused
                // below.
                auto& known = profiles_[string(*p)];
                if (!known) known = ColourProfile::of(blob(*p), components);
                // The model is compared even when the profile was found in the map, since it may
                // have been loaded for another use: a blob first read for a CMYK image could be
                // named here by an RGB group.
                if (!known || known->model != group.space) damaged("页面透明组的描述文件有误");
                group.profile = known;
            }
        }
        for (const json& l : array(member(value, "layers"))) {
            Layer layer;
            layer.info.name = string(member(l, "name"));
            layer.info.role =
                enumeration(member(l, "role"), {LayerRole::Ordinary, LayerRole::Guides, LayerRole::Desktop});
            layer.info.visible = boolean(member(l, "visible"));
            layer.info.printable = boolean(member(l, "printable"));
            layer.info.editable = boolean(member(l, "editable"));
            layer.info.level = int(integer(member(l, "level"), 0, LayerInfo::kAboveAll));
            layer.shapes = shapes(member(l, "shapes"));
            page.layers.push_back(std::move(layer));
        }
        return page;
    }

    // array() checks the value in the line that reserves, before the loop walks it.
    std::vector<Shape> shapes(const json& value) {
        std::vector<Shape> list;
        list.reserve(array(value).size());
        for (const json& s : value) list.push_back(shape(s));
        return list;
    }

    // Reads the mirror of Writer::shape. Parts from tables are picked as shared pointers, so
    // shapes that shared a path before saving share it again.
    Shape shape(const json& value) {
        Shape s;
        s.type = shapeType(member(value, "type"));
        s.name = string(member(value, "name"));
        s.transform = matrix(member(value, "transform"));
        s.fill = fill(member(value, "fill"));
        s.outline = outline(member(value, "outline"));
        s.transparency = transparency(member(value, "transparency"));
        const json& overprint = array(member(value, "overprint"), 2, 2);
        s.overprintsFill = boolean(overprint[0]);
        s.overprintsOutline = boolean(overprint[1]);
        if (const json* zeros = optionalMember(value, "overprintsZeros")) s.overprintsZeros = boolean(*zeros);
        s.isLens = boolean(member(value, "lens"));
        s.locked = boolean(member(value, "locked"));
        s.contentsLocked = boolean(member(value, "contentsLocked"));
        if (const json* p = optionalMember(value, "path")) s.path = pick(paths_, *p);
        if (const json* t = optionalMember(value, "text")) s.text = pick(texts_, *t);
        if (const json* b = optionalMember(value, "bitmap")) s.bitmap = pick(bitmaps_, *b);
        if (const json* e = optionalMember(value, "embedded")) s.embedded = pick(fragments_, *e);
        if (const json* c = optionalMember(value, "contents")) {
            // The index is kept because two tables that run side by side are asked: the contents
            // and their depths.
            const size_t at = size_t(integer(*c, 0, int64_t(contents_.size()) - 1));
            s.contents = contents_[at];
            // The maximum, since siblings do not add up: a group of depth 2 beside one of depth 5
            // counts as 5.
            depth_ = std::max(depth_, contentDepths_[at]);
        }
        if (const json* d = optionalMember(value, "data")) {
            std::vector<std::string> fields;
            for (const json& field : array(*d)) fields.push_back(string(field));
            s.dataFields = share(std::move(fields));
        }
        return s;
    }

    Colour colour(const json& value) {
        array(value, 5, 7);
        Colour c{colorType(value[0]),
                 {number(value[1]), number(value[2]), number(value[3]), number(value[4])}};
        // Entries after the fifth are an ink's index, if they are no object, or a profile. The
        // change to Spot after the loop has to come after it: it depends on whether an ink was
        // found, and the profile is compared with the type as it was stored.
        for (size_t i = 5; i < value.size(); ++i) {
            if (!value[i].is_object()) {
                c.ink = pick(inks_, value[i]);
                continue;
            }
            // Grey profiles measure one component, CMYK four, and the other types are taken to
            // have three.
            const int components = c.type == ColorType::Gray ? 1 : c.type == ColorType::CMYK ? 4 : 3;
            auto& known = profiles_[string(member(value[i], "profile"))];
            if (!known) known = ColourProfile::of(blob(member(value[i], "profile")), components);
            if (!known || known->model != c.type) damaged("颜色的描述文件有误");
            c.profile = known;
        }
        // The host's palette models name their colour as a spot does; here every named colour is a spot
        // ink, so that its name is shown, written and printed as the name it has.
        if ((c.type == ColorType::Pantone || c.type == ColorType::PantoneHex) && c.ink)
            c.type = ColorType::Spot;
        return c;
    }

    Fountain fountain(const json& value) {
        Fountain f;
        f.type = enumeration(member(value, "type"), {FountainType::Linear, FountainType::Radial});
        for (const json& stop : array(member(value, "stops"))) {
            array(stop, 2, 2);
            f.stops.push_back({number(stop[0]), colour(stop[1])});
        }
        f.start = point(member(value, "start"));
        f.end = point(member(value, "end"));
        // Pairs of start and end, like the extends below.
        const json& radii = array(member(value, "radii"), 2, 2);
        f.startRadius = number(radii[0]);
        f.endRadius = number(radii[1]);
        const json& extends = array(member(value, "extends"), 2, 2);
        f.extendsStart = boolean(extends[0]);
        f.extendsEnd = boolean(extends[1]);
        f.transform = matrix(member(value, "transform"));
        return f;
    }

    Pattern pattern(const json& value) {
        Pattern p;
        p.first = colour(member(value, "first"));
        p.second = colour(member(value, "second"));
        // At least one column, so that the remainder taken below never divides by zero.
        p.columns = int(integer(member(value, "columns"), 1, kMaxPatternCells));
        const std::string& cells = string(member(value, "cells"));
        // The cells must fill whole rows: 10 cells in 4 columns leave 2 over and are refused.
        // Other characters than 0 and 1 are refused too, so the comparison with '1' below decides
        // between just two cases.
        if (cells.size() > kMaxPatternCells || cells.size() % size_t(p.columns) != 0 ||
            cells.find_first_not_of("01") != std::string::npos)
            damaged("图样有误");
        p.cells.assign(cells.size(), false);
        for (size_t at = 0; at < cells.size(); ++at) p.cells[at] = cells[at] == '1';
        p.tile = size(member(value, "tile"));
        p.transformsWithShape = boolean(member(value, "withShape"));
        return p;
    }

    Fill fill(const json& value) {
        Fill f;
        using enum FillType;
        // The using-declaration above makes Fountain and Pattern mean the enumerators in this
        // function, where they would otherwise name the types. The lower-case fountain() and
        // pattern() are still the methods of this reader. The same holds in transparency().
        f.type = enumeration(member(value, "type"), {None, Uniform, Fountain, Pattern});
        f.colour = colour(member(value, "colour"));
        if (const json* x = optionalMember(value, "fountain")) f.fountain = share(fountain(*x));
        if (const json* x = optionalMember(value, "pattern")) f.pattern = share(pattern(*x));
        return f;
    }

    Outline outline(const json& value) {
        Outline o;
        o.type = enumeration(member(value, "type"), {OutlineType::None, OutlineType::Solid});
        o.colour = colour(member(value, "colour"));
        o.width = number(member(value, "width"));
        o.scalesWithShape = boolean(member(value, "withShape"));
        o.behindFill = boolean(member(value, "behindFill"));
        o.cap = enumeration(member(value, "cap"), {LineCap::Butt, LineCap::Round, LineCap::Square});
        o.join = enumeration(member(value, "join"), {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel});
        o.miterLimit = number(member(value, "miterLimit"));
        // Both members are required once there are dashes, as the writer puts them in together.
        if (const json* d = optionalMember(value, "dashes")) {
            Dashes dashes;
            for (const json& length : array(member(*d, "lengths"))) dashes.lengths.push_back(number(length));
            dashes.phase = number(member(*d, "phase"));
            o.dashes = share(std::move(dashes));
        }
        return o;
    }

    Transparency transparency(const json& value) {
        Transparency t;
        using enum TransparencyType;
        // A fountain or pattern is read whenever it is present, whatever the type, as with fills.
        t.type = enumeration(member(value, "type"), {None, Uniform, Fountain, Pattern});
        t.level = number(member(value, "level"));
        t.target = enumeration(
            member(value, "target"),
            {TransparencyTarget::Fill, TransparencyTarget::Outline, TransparencyTarget::FillAndOutline});
        t.mergeMode = mergeMode(member(value, "mergeMode"));
        if (const json* x = optionalMember(value, "fountain")) t.fountain = share(fountain(*x));
        if (const json* x = optionalMember(value, "pattern")) t.pattern = share(pattern(*x));
        return t;
    }

    // Checks the claimed size first, then builds the image from whichever of the three forms is
    // present. The first two stay as they are held, and raw samples alone are turned into pixels
    // here.
    std::shared_ptr<const Image> image(const json& value) {
        ImageFormat f;
        f.width = int(integer(member(value, "width"), 0, kMaxPixelSide));
        f.height = int(integer(member(value, "height"), 0, kMaxPixelSide));
        using enum ImageMode;
        f.mode = enumeration(member(value, "mode"), {BlackAndWhite, Gray, Paletted, RGB, CMYK, Duotone});
        f.hasAlpha = boolean(member(value, "hasAlpha"));
        // Worked out in 64 bits and refused before any samples are read. The sides are at most
        // 262,144, so the products cannot overflow. A CMYK picture of 20,000 by 20,000 would need
        // 1.6 billion samples, above the limit of 1,073,741,824; an RGB one of 10,000 by 10,000
        // needs 300 million and passes.
        const uint64_t rowBytes = uint64_t(f.width) * uint64_t(f.channels());
        if (rowBytes * uint64_t(f.height) > kMaxPixelSamples) damaged("位图过大");
        Shared<ColourProfile> profile;
        if (const json* p = optionalMember(value, "profile")) {
            // Modes other than CMYK and RGB are expected to come with a grey profile. The
            // comparison below is made for profiles found in the map as well as for new ones.
            const ColorType model = f.mode == CMYK  ? ColorType::CMYK
                                    : f.mode == RGB ? ColorType::RGB
                                                    : ColorType::Gray;
            auto& known = profiles_[string(*p)];
            if (!known) known = ColourProfile::of(blob(*p), f.channels());
            if (!known || known->model != model) damaged("位图的描述文件有误");
            profile = known;
        }
        if (const json* file = optionalMember(value, "file")) {
            // Decoded when it is first looked at, not as the document opens.
            const json& resolution = array(member(value, "resolution"), 2, 2);
            const Resolution dpi{number(resolution[0]), number(resolution[1])};
            // A size in millimetres is got by dividing pixels by the resolution, so zero must not
            // get in.
            if (!(dpi.x > 0 && dpi.y > 0)) damaged("位图分辨率有误");
            try {
                // The format from the description is handed over unproved; EncodedImage compares
                // the file with it when the pixels are first wanted, and throws then if they
                // differ.
                return EncodedImage::known(std::make_shared<const std::string>(blob(*file)), "位图", f, dpi,
                                           profile);
            } catch (const HostError&) {
                damaged("其中的位图无法读取");
            }
        }
        if (const json* packed = optionalMember(value, "packed")) {
            // Alpha is demanded when the format has it and is an empty string otherwise.
            // PackedImage throws HostError for data it does not accept, reported below as damage.
            std::string alpha = f.hasAlpha ? blob(member(value, "packedAlpha")) : std::string();
            try {
                return std::make_shared<const PackedImage>(f, blob(*packed), std::move(alpha), profile);
            } catch (const HostError&) {
                damaged("位图数据不完整");
            }
        }
        Pixels pixels{.format = f};
        // The exact size serves as the limit, so the entry cannot unpack to more than the format
        // calls for. The comparison that follows finds the ones that are too short, which
        // unfilterRows could not walk in whole rows.
        const std::string samples = blob(member(value, "samples"), size_t(rowBytes * uint64_t(f.height)));
        if (samples.size() != rowBytes * uint64_t(f.height)) damaged("位图数据不完整");
        pixels.samples = unfilterRows(samples, size_t(rowBytes), size_t(f.channels()));
        if (f.hasAlpha) {
            // One byte a pixel, stored in rows of the picture's width.
            const size_t planeBytes = size_t(f.width) * size_t(f.height);
            const std::string alpha = blob(member(value, "alpha"), planeBytes);
            if (alpha.size() != planeBytes) damaged("位图数据不完整");
            pixels.alpha = unfilterRows(alpha, size_t(f.width), 1);
        }
        return std::make_shared<const PixelImage>(std::move(pixels), std::move(profile));
    }

    // Inks are read in place and share the ink and profile objects of the tables.
    std::shared_ptr<const Bitmap> bitmap(const json& value) {
        Bitmap b;
        if (const json* i = optionalMember(value, "image")) b.image = pick(images_, *i);
        for (const json& ink : array(member(value, "inks"))) b.inks.push_back(colour(ink));
        return std::make_shared<const Bitmap>(std::move(b));
    }

    std::shared_ptr<const Font> font(const json& value) {
        std::optional<FontProgram> program;
        // A face index is required with a program and not looked for without one.
        if (const json* p = optionalMember(value, "program"))
            program = FontProgram{std::make_shared<const std::string>(blob(*p)),
                                  int(integer(member(value, "faceIndex"), 0, INT32_MAX))};
        std::unordered_map<uint32_t, std::pair<double, Path>> glyphs;
        for (const json& g : array(member(value, "glyphs"))) {
            array(g, 3, 3);
            // An entry is the glyph's number, its advance and its outline. If a number comes
            // twice, the later entry replaces the earlier.
            glyphs[uint32_t(integer(g[0], 0, UINT32_MAX))] = {number(g[1]), inlinePath(g[2])};
        }
        return std::make_shared<const StoredFont>(string(member(value, "name")), std::move(program),
                                                  std::move(glyphs));
    }

    // Gives null, not damage, when the source turns out not to define the font: the origin is an
    // extra, and the text has its glyphs without it. Wrong types and ranges are still damage.
    std::shared_ptr<const FontOrigin> fontOrigin(const json& value) {
        auto origin = std::make_shared<FontOrigin>();
        origin->source = pick(sources_, member(value, "source"));
        // Object numbers start at 1, as object 0 of a PDF is never in use. The descendant below
        // may be 0, which means that there is none.
        origin->object = int(integer(member(value, "object"), 1, INT32_MAX));
        origin->descendant = int(integer(member(value, "descendant"), 0, INT32_MAX));
        origin->identity = boolean(member(value, "identity"));
        const json& glyphs = array(member(value, "glyphs"), 0, 0x10000);
        for (const json& glyph : glyphs) origin->glyphs.push_back(uint16_t(integer(glyph, 0, 0xFFFF)));
        if (const json* guessed = optionalMember(value, "guessed"))
            for (const json& code : array(*guessed, 0, 256))
                origin->guessed.push_back(uint8_t(integer(code, 0, 255)));
        for (const json& run : array(member(value, "widths"), 0, 0x10000)) {
            array(run, 3, 3);
            // A run is its first code, its last code and the width they share.
            origin->widths.push_back({uint16_t(integer(run[0], 0, 0xFFFF)),
                                      uint16_t(integer(run[1], 0, 0xFFFF)),
                                      int(integer(run[2], INT32_MIN, INT32_MAX))});
        }
        origin->otherWidth = int(integer(member(value, "otherWidth"), INT32_MIN, INT32_MAX));
        // An origin that names no font of its source is forgotten: the text is written from its glyphs.
        if (!definesFont(*origin->source, origin->object, origin->descendant != 0) ||
            (origin->descendant && !definesFont(*origin->source, origin->descendant, true)))
            return nullptr;
        return origin;
    }

    Story story(const json& value) {
        Story s;
        const json& characters = member(value, "characters");
        if (characters.is_string()) {
            // The form of the value decides: a string is UTF-8, a list holds code points as
            // numbers.
            s.characters = decodeUtf8(string(characters));
        } else {
            for (const json& c : array(characters)) s.characters += char32_t(integer(c, 0, UINT32_MAX));
        }
        size_t covered = 0;
        for (const json& run : array(member(value, "runs"))) {
            StyleRun r;
            // The upper bound is what is left of the text, so `covered` never passes its length
            // and the subtraction cannot wrap. With 10 characters, a run of 6 may be followed by
            // one of at most 4.
            r.length = size_t(integer(member(run, "length"), 0, int64_t(s.characters.size() - covered)));
            covered += r.length;
            const json& style = member(run, "style");
            r.style.fontName = string(member(style, "font"));
            r.style.size = number(member(style, "size"));
            r.style.bold = boolean(member(style, "bold"));
            r.style.italic = boolean(member(style, "italic"));
            r.style.underline = int(integer(member(style, "underline"), INT32_MIN, INT32_MAX));
            if (const json* f = optionalMember(style, "fill")) r.style.fill = fill(*f);
            if (const json* o = optionalMember(style, "outline")) r.style.outline = outline(*o);
            s.runs.push_back(std::move(r));
        }
        // The loop refuses runs that reach too far; this refuses those that stop short, such as 6
        // and 3 for 10 characters.
        if (covered != s.characters.size()) damaged("文字样式与文字不符");
        s.alignment = enumeration(member(value, "alignment"),
                                  {TextAlignment::None, TextAlignment::Left, TextAlignment::Right,
                                   TextAlignment::Centre, TextAlignment::Justified});
        if (const json* f = optionalMember(value, "frame")) s.frame = box(*f);
        return s;
    }

    std::shared_ptr<const Text> text(const json& value) {
        Story s = story(member(value, "story"));
        const json* layout = optionalMember(value, "layout");
        // A text saved as its story alone has no glyph positions to restore.
        if (!layout) return std::make_shared<const Text>(std::move(s));
        TextLayout made;
        for (const json& run : array(member(*layout, "runs"))) {
            GlyphRun r;
            r.font = pick(fonts_, member(run, "font"));
            r.emToShape = matrix(member(run, "emToShape"));
            // An index into the runs of the story just read, so the story must be read before its
            // layout and must not be moved away until the loop is done. A story without runs can
            // have no glyph runs.
            r.styleRun = size_t(integer(member(run, "styleRun"), 0, int64_t(s.runs.size()) - 1));
            for (const json& g : array(member(run, "glyphs"))) {
                array(g, 5, 5);
                r.glyphs.push_back({uint32_t(integer(g[0], 0, UINT32_MAX)),
                                    {number(g[1]), number(g[2])},
                                    uint32_t(integer(g[3], 0, UINT32_MAX)),
                                    uint32_t(integer(g[4], 0, UINT32_MAX))});
            }
            r.decoration = inlinePath(member(run, "decoration"));
            // A null entry is an origin given up on reading, and the run then keeps its plain
            // stored font. Otherwise the font of this run is replaced by one that carries the
            // origin; the entry in fonts_ is left as it was.
            if (const json* origin = optionalMember(run, "origin"))
                if (auto known = pick(fontOrigins_, *origin))
                    r.font = withOrigin(std::move(r.font), std::move(known));
            made.runs.push_back(std::move(r));
        }
        made.overflows = boolean(member(*layout, "overflows"));
        return std::make_shared<const Text>(std::move(s), std::move(made));
    }

    const ZipReader& zip_;
    size_t blobCount_ = 0;
    // The deepest contents met since it was last set to 0, which happens before each entry of the
    // contents table.
    int depth_ = 0;
    std::vector<Shared<Ink>> inks_;
    std::vector<std::shared_ptr<const FontOrigin>> fontOrigins_;
    std::map<std::string, std::shared_ptr<const ColourProfile>> profiles_;  ///< By blob name.
    std::vector<Shared<Path>> paths_;
    std::vector<std::shared_ptr<const PdfSource>> sources_;
    std::vector<std::shared_ptr<const PdfFragment>> fragments_;
    std::vector<std::shared_ptr<const Image>> images_;
    std::vector<std::shared_ptr<const Bitmap>> bitmaps_;
    std::vector<std::shared_ptr<const Font>> fonts_;
    std::vector<std::shared_ptr<const Text>> texts_;
    std::vector<std::shared_ptr<const Contents>> contents_;
    // Runs beside contents_, with the same indices: how many levels each entry holds, itself
    // included.
    std::vector<int> contentDepths_;
};

// Refuses what is too deep or too large by one pass over the text, and then parses it. The pass
// does not judge the syntax; that is left to the parser, whose exceptions loadOvl catches.
json parseDocument(const std::string& text) {
    // The parser keeps its own stack; the limit is for the readers of what it builds. It is checked on the
    // text, outside strings, since the parser's callbacks cost more than the parsing. So is the count of
    // values, which the parser would make objects of twenty times their text's size: each value but the
    // first of a list or an object follows a comma, and each list and object opens with a bracket.
    int depth = 0;
    // Starts at 1 for the outermost value. For {"a":[1,2,3]} the two brackets and two commas make
    // 5: the object, the list and three numbers. An empty list is counted once too often, so the
    // figure may be a little high but is not too low for well-formed text.
    uint64_t values = 1;
    bool inString = false;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string, and brackets or commas inside strings are not counted.
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) damaged("嵌套过深");
            ++values;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',') {
            ++values;
        }
    }
    // Comes after the scan but before the parsing, which is where the memory would be used.
    if (values > kMaxDocumentValues) damaged("内容过多，超出本程序能打开的文档");
    return json::parse(text);
}

}  // namespace

// The description is finished before the file is touched, so a drawing that cannot be saved throws
// while the existing file is still as it was. finish() also completes the list of blobs that the
// callback walks.
void saveOvl(const Drawing& drawing, const std::filesystem::path& file) {
    Writer writer;
    const auto description = std::make_shared<const std::string>(
        writer.finish(drawing).dump(-1, ' ', false, json::error_handler_t::replace));
    // The archive goes to the scratch path that replaceFile gives, not to `file` itself. Text in
    // the description that is not valid UTF-8 has had its bad bytes replaced, where the library
    // would by default have thrown.
    replaceFile(file, [&](const std::filesystem::path& scratch) {
        ZipWriter zip(scratch);
        zip.add(kMimeEntry, std::make_shared<const std::string>(kMimeType), false);
        zip.add(kDocumentEntry, description);
        for (const auto& blob : writer.blobs()) zip.add(blob.name, blob.bytes, blob.compress);
        zip.close();
    });
}

// Opened outside the try, so a failure to open the archive leaves as it was thrown, without the
// message about a damaged document.
Drawing loadOvl(const std::filesystem::path& file) {
    const ZipReader zip(file);
    try {
        const json doc = parseDocument(zip.read(kDocumentEntry, kMaxDocumentBytes));
        // The version is read before the rest, because a newer document may differ in ways that
        // Reader would report as damage, when a newer program is what the user needs.
        const int64_t version = integer(member(doc, "version"), 1, INT32_MAX);
        if (version > kOvlVersion)
            throw FileError("文件 " + file.string() + " 由较新版本的印前Ovelin保存（格式版本 " +
                            std::to_string(version) + "），请升级后再打开");
        // The reader, the JSON and the archive end with this function. What is parsed or decoded
        // later therefore has to own its bytes, as the contents and images made above do.
        return Reader(zip).document(doc);
    } catch (const Damage& damage) {
        throw FileError("文件已损坏，无法打开：" + file.string() + "（" + damage.what + "）");
    } catch (const json::exception&) {
        throw FileError("文件已损坏，无法打开：" + file.string() + "（描述无法读取）");
    } catch (const HostError& error) {  // from the PDF or image readers
        throw FileError("文件已损坏，无法打开：" + file.string() + "（" + error.what() + "）");
    }
}

// Page indices count from 0 and the message from 1, so a missing index 7 is reported as page 8.
// The whole document is loaded even when few pages are wanted.
std::vector<Page> importOvlPages(const std::filesystem::path& file, const std::vector<int>& pages) {
    Drawing drawing = loadOvl(file);
    // The master does not go along with the pages, so a page that relied on its size is given that
    // size now.
    for (Page& page : drawing.pages)
        if (!page.info.size) page.info.size = drawing.master.info.size;
    // An empty list asks for all pages.
    if (pages.empty()) return std::move(drawing.pages);
    std::vector<Page> picked;
    for (const int index : pages) {
        if (index < 0 || size_t(index) >= drawing.pages.size())
            throw HostError("文件 " + file.string() + " 没有第 " + std::to_string(index + 1) + " 页");
        // Copied, not moved, so that the same index may be listed more than once. The pages come
        // in the order of the list.
        picked.push_back(drawing.pages[size_t(index)]);
    }
    return picked;
}

}  // namespace ovelin::drawing
