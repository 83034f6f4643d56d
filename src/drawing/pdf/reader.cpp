#include "drawing/pdf/reader.h"

#include <mupdf/pdf.h>

#include <charconv>
#include <cmath>
#include <utility>

#include "drawing/pdf/import_device.h"
#include "drawing/pdf/mupdf.h"
#include "host/error.h"
#include "platform/files.h"

namespace ovelin::drawing {
namespace {

/// What a page dictionary says of its place, in PDF points.
struct PageFrame {
    fz_rect box{};     ///< BleedBox, else CropBox, else MediaBox.
    int rotation = 0;  ///< Clockwise, a multiple of 90.
    double userUnit = 1;
    bool guessed = false;  ///< Its MediaBox or UserUnit was of no size, or past what a page can be.
};

/// Boxes beyond this, some 350 metres, are damage rather than artwork.
constexpr float kLargestBox = 1e6f;

bool isUsable(fz_rect rect) {
    const auto within = [](float low, float high) {
        return std::isfinite(low) && std::isfinite(high) && high - low >= 1 && high - low <= kLargestBox &&
               std::abs(low) <= kLargestBox;
    };
    return within(rect.x0, rect.x1) && within(rect.y0, rect.y1);
}

/// The boxes narrow one another: a CropBox within the MediaBox, a BleedBox within the CropBox.
fz_rect narrowed(fz_context* context, pdf_obj* page, pdf_obj* key, fz_rect within) {
    pdf_obj* value = pdf_dict_get_inheritable(context, page, key);
    if (!pdf_is_array(context, value)) return within;
    const fz_rect box = fz_intersect_rect(pdf_to_rect(context, value), within);
    return isUsable(box) ? box : within;
}

PageFrame frameOf(const PdfSource& source, int page) {
    PageFrame frame;
    withMupdf("无法读取“" + source.name() + "”的第 " + std::to_string(page + 1) + " 页",
              [&](fz_context* context) {
                  auto* object = static_cast<pdf_obj*>(source.pageObject(context, page));
                  fz_rect media =
                      pdf_to_rect(context, pdf_dict_get_inheritable(context, object, PDF_NAME(MediaBox)));
                  if (!isUsable(media)) {
                      media = {0, 0, 612, 792};
                      frame.guessed = true;
                  }
                  const fz_rect crop = narrowed(context, object, PDF_NAME(CropBox), media);
                  frame.box = narrowed(context, object, PDF_NAME(BleedBox), crop);
                  const int rotate =
                      pdf_to_int(context, pdf_dict_get_inheritable(context, object, PDF_NAME(Rotate)));
                  frame.rotation = rotate % 90 == 0 ? (rotate % 360 + 360) % 360 : 0;
                  pdf_obj* unitObject = pdf_dict_get(context, object, PDF_NAME(UserUnit));
                  const float unit = pdf_to_real(context, unitObject);
                  if (unit > 0 && unit <= 75000 && std::isfinite(unit))
                      frame.userUnit = unit;
                  else if (unitObject)
                      frame.guessed = true;
              });
    return frame;
}

/// The number that a float read from the file most likely was written as: the shortest decimal that reads
/// as the same float.
double writtenAs(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double written = value;
    std::from_chars(text, end, written);
    return written;
}

double roundedTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

/// Millimetres for a coordinate of a page box, `scale` millimetres to the point, `from` the millimetres of
/// the box's other edge, if this is its far edge. MuPDF keeps numbers as floats, which hold some seven
/// digits: 96 mm written as 272.1259843 points reads as 95.999997 mm. Any number that reads as the same
/// float is as good as that float, so the one that lies the fewest decimals from `from`, down to a
/// ten-thousandth of a millimetre, is taken. Whole points, which a float holds exactly, and edges that no
/// such number fits convert as they were written, free of the float's tail.
double boxMillimetres(float points, double scale, double from = 0) {
    const double written = writtenAs(points);
    if (written != std::floor(written)) {
        for (int decimals = 0; decimals <= 4; ++decimals) {
            const double candidate = from + roundedTo(written * scale - from, decimals);
            if (static_cast<float>(candidate / scale) == points) return candidate;
        }
    }
    return roundedTo(written * scale, 9);
}

std::string lowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

Shape embeddedObject(std::shared_ptr<const PdfFragment> fragment) {
    Shape shape = makeCurve(Path::rectangle(fragment->bounds), ShapeType::Embedded);
    shape.embedded = std::move(fragment);
    return shape;
}

std::vector<Shape> parseFragment(const std::shared_ptr<const PdfFragment>& fragment) {
    // A page that does not come apart into our shapes, wholly and soundly, stays as it came; so does one
    // whose group knocks out, where each object hides what lies below it, blending or not.
    try {
        if (fragment->content.empty() && fragment->source) {
            const std::optional<PageGroup> group = pageGroupOf(*fragment->source, fragment->page);
            if (group && group->knockout) return {embeddedObject(fragment)};
        }
        ParsedPage parsed = parsePage(*fragment);
        if (!parsed.inexpressible) return std::move(parsed.shapes);
    } catch (const HostError&) {
    }
    return {embeddedObject(fragment)};
}

int pageCount(const PdfSource& source) { return source.pageCount(); }

std::optional<PageGroup> pageGroupOf(const PdfSource& source, int page) {
    std::optional<PageGroup> group;
    fz_buffer* profile = nullptr;
    int components = 0;
    withMupdf(
        "无法读取“" + source.name() + "”的第 " + std::to_string(page + 1) + " 页", [&](fz_context* context) {
            auto* object = static_cast<pdf_obj*>(source.pageObject(context, page));
            pdf_obj* dictionary = pdf_dict_get(context, object, PDF_NAME(Group));
            if (!pdf_name_eq(context, pdf_dict_get(context, dictionary, PDF_NAME(S)), PDF_NAME(Transparency)))
                return;
            group.emplace();
            group->knockout = pdf_dict_get_bool(context, dictionary, PDF_NAME(K));
            pdf_obj* space = pdf_dict_get(context, dictionary, PDF_NAME(CS));
            pdf_obj* family = pdf_is_array(context, space) ? pdf_array_get(context, space, 0) : space;
            const auto byComponents = [](int n) {
                return n == 1   ? ColorType::Gray
                       : n == 3 ? ColorType::RGB
                       : n == 4 ? ColorType::CMYK
                                : ColorType::None;
            };
            if (pdf_name_eq(context, family, PDF_NAME(DeviceGray)) ||
                pdf_name_eq(context, family, PDF_NAME(CalGray)) || pdf_name_eq(context, family, PDF_NAME(G)))
                group->space = ColorType::Gray;
            else if (pdf_name_eq(context, family, PDF_NAME(DeviceRGB)) ||
                     pdf_name_eq(context, family, PDF_NAME(CalRGB)) ||
                     pdf_name_eq(context, family, PDF_NAME(RGB)))
                group->space = ColorType::RGB;
            else if (pdf_name_eq(context, family, PDF_NAME(DeviceCMYK)) ||
                     pdf_name_eq(context, family, PDF_NAME(CMYK)))
                group->space = ColorType::CMYK;
            else if (pdf_name_eq(context, family, PDF_NAME(ICCBased))) {
                pdf_obj* stream = pdf_array_get(context, space, 1);
                components = pdf_dict_get_int(context, stream, PDF_NAME(N));
                group->space = byComponents(components);
                // A profile that cannot be read leaves the space of its number of components.
                fz_try(context) { profile = pdf_load_stream(context, stream); }
                fz_catch(context) { profile = nullptr; }
            }
        });
    if (profile) {
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(mupdfContext(), profile, &data);
        std::string bytes(reinterpret_cast<const char*>(data), size);
        fz_drop_buffer(mupdfContext(), profile);
        if (auto read = ColourProfile::of(std::move(bytes), components); read && read->model == group->space)
            group->profile = std::move(read);
    }
    return group;
}

ImportedPage importPage(std::shared_ptr<const PdfSource> source, int page) {
    if (page < 0 || page >= pageCount(*source))
        throw HostError("“" + source->name() + "”没有第 " + std::to_string(page + 1) + " 页");
    const PageFrame frame = frameOf(*source, page);
    const double scale = kMmPerPoint * frame.userUnit;
    const double left = boxMillimetres(frame.box.x0, scale), bottom = boxMillimetres(frame.box.y0, scale);
    const double right = boxMillimetres(frame.box.x1, scale, left),
                 top = boxMillimetres(frame.box.y1, scale, bottom);
    const Point centre{(left + right) / 2 / scale, (bottom + top) / 2 / scale};
    const Matrix toShape = Matrix::translation(-centre)
                               .then(Matrix::scaling(scale, scale))
                               .then(Matrix::rotation(-frame.rotation));
    Size size{roundedTo(right - left, 9), roundedTo(top - bottom, 9)};
    if (frame.rotation % 180 != 0) std::swap(size.width, size.height);
    const Box bounds = Box::around({}, size);

    auto fragment = std::make_shared<PdfFragment>();
    fragment->source = std::move(source);
    fragment->page = page;
    fragment->toShape = toShape;
    fragment->bounds = bounds;

    Shape container = makeCurve(Path::rectangle(bounds), ShapeType::Rectangle);
    std::optional<PageGroup> group = pageGroupOf(*fragment->source, page);
    container.contents = pageContents(std::move(fragment));
    return {bounds.size(), std::move(container), std::move(group), frame.guessed};
}

std::shared_ptr<const Contents> pageContents(std::shared_ptr<const PdfFragment> page) {
    return std::make_shared<const Contents>(page, [page] { return parseFragment(page); });
}

namespace {

/// The profile stream of an output intent, null when it has none or it cannot be read.
fz_buffer* intentProfile(fz_context* context, pdf_obj* intent, int& components) {
    pdf_obj* profile = pdf_dict_get(context, intent, PDF_NAME(DestOutputProfile));
    if (!pdf_is_stream(context, profile)) return nullptr;
    fz_buffer* bytes = nullptr;
    fz_try(context) { bytes = pdf_load_stream(context, profile); }
    fz_catch(context) { return nullptr; }
    components = pdf_dict_get_int(context, profile, PDF_NAME(N));
    return bytes;
}

/// The output intents that the file's catalogue names, each with its profile; a damaged one is left out.
std::vector<OutputIntent> outputIntentsOf(const PdfSource& source) {
    constexpr int kMost = 8;
    std::vector<OutputIntent> intents(kMost);
    fz_buffer* profiles[kMost] = {};
    int count = 0;
    try {
        withMupdf("无法读取“" + source.name() + "”", [&](fz_context* context) {
            pdf_document* document = static_cast<pdf_document*>(source.document());
            pdf_obj* list = pdf_dict_getp(context, pdf_trailer(context, document), "Root/OutputIntents");
            for (int i = 0; i < pdf_array_len(context, list) && count < kMost; ++i) {
                pdf_obj* intent = pdf_array_get(context, list, i);
                if (!pdf_is_dict(context, intent)) continue;
                OutputIntent& made = intents[count];
                if (const char* subtype = pdf_to_name(context, pdf_dict_get(context, intent, PDF_NAME(S)));
                    *subtype)
                    made.subtype = subtype;
                made.identifier =
                    pdf_dict_get_text_string(context, intent, PDF_NAME(OutputConditionIdentifier));
                made.condition = pdf_dict_get_text_string(context, intent, PDF_NAME(OutputCondition));
                made.registry = pdf_to_text_string(context, pdf_dict_gets(context, intent, "RegistryName"));
                made.info = pdf_dict_get_text_string(context, intent, PDF_NAME(Info));
                profiles[count] = intentProfile(context, intent, made.components);
                ++count;
            }
        });
    } catch (const HostError&) {
        // Damage around the catalogue leaves the intents read so far: the pages may still open.
    }
    intents.resize(count);
    for (int i = 0; i < count; ++i) {
        if (!profiles[i]) continue;
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(mupdfContext(), profiles[i], &data);
        intents[i].profile = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
        fz_drop_buffer(mupdfContext(), profiles[i]);
    }
    return intents;
}

/// Whether every object that `object` leads to is in the file, up to `budget` objects. A file cut short
/// and repaired keeps the pages whose dictionaries came before the cut, with contents and resources that
/// are gone. Page trees are not walked up, nor other pages through their annotations.
bool leadsOnlyToObjects(fz_context* context, pdf_obj* object, std::vector<bool>& seen, int& budget) {
    if (--budget < 0) return true;  // too much to look at: taken as whole
    if (pdf_is_indirect(context, object)) {
        const int number = pdf_to_num(context, object);
        if (number <= 0 || number >= int(seen.size())) return false;
        if (seen[size_t(number)]) return true;
        seen[size_t(number)] = true;
        pdf_obj* resolved = pdf_resolve_indirect(context, object);
        if (!resolved) return false;
        object = resolved;
    }
    if (pdf_is_array(context, object)) {
        for (int i = 0, n = pdf_array_len(context, object); i < n; ++i)
            if (!leadsOnlyToObjects(context, pdf_array_get(context, object, i), seen, budget)) return false;
    } else if (pdf_is_dict(context, object)) {
        for (int i = 0, n = pdf_dict_len(context, object); i < n; ++i) {
            pdf_obj* key = pdf_dict_get_key(context, object, i);
            if (pdf_name_eq(context, key, PDF_NAME(Parent)) || pdf_name_eq(context, key, PDF_NAME(P)))
                continue;
            if (!leadsOnlyToObjects(context, pdf_dict_get_val(context, object, i), seen, budget))
                return false;
        }
    }
    return true;
}

/// The pages (counted from 1) of a repaired file that lead to objects it no longer holds.
std::vector<int> pagesMissingObjects(const PdfSource& source, int count) {
    std::vector<int> missing;
    withMupdf("无法读取“" + source.name() + "”", [&](fz_context* context) {
        auto* document = static_cast<pdf_document*>(source.document());
        std::vector<bool> seen(size_t(std::max(pdf_xref_len(context, document), 0)));
        int budget = 1 << 20;
        for (int page = 0; page < count; ++page) {
            auto* object = static_cast<pdf_obj*>(source.pageObject(context, page));
            pdf_obj* parts[] = {pdf_dict_get(context, object, PDF_NAME(Contents)),
                                pdf_dict_get_inheritable(context, object, PDF_NAME(Resources))};
            for (pdf_obj* part : parts)
                if (!leadsOnlyToObjects(context, part, seen, budget)) {
                    missing.push_back(page + 1);
                    break;
                }
        }
    });
    return missing;
}

}  // namespace

Reading readPdf(std::shared_ptr<const PdfSource> source) {
    Reading reading;
    reading.drawing.info.outputIntents = outputIntentsOf(*source);
    bool repaired = false;
    withMupdf("无法读取“" + source->name() + "”", [&](fz_context* context) {
        repaired = pdf_was_repaired(context, static_cast<pdf_document*>(source->document()));
    });
    if (repaired) reading.warnings.push_back("“" + source->name() + "”已损坏，已尽量修复其交叉引用表后打开");
    // A page whose contents are gone would open blank and fail only as it is published.
    if (repaired)
        if (const std::vector<int> missing = pagesMissingObjects(*source, pageCount(*source));
            !missing.empty()) {
            std::string pages;
            for (size_t i = 0; i < missing.size() && i < 10; ++i)
                pages += (i ? "、" : "") + std::to_string(missing[i]);
            if (missing.size() > 10) pages += " 等 " + std::to_string(missing.size());
            throw HostError("无法打开“" + source->name() + "”：文件不完整或已损坏，第 " + pages +
                            " 页缺少内容");
        }
    if (source->isMiscounted())
        reading.warnings.push_back("“" + source->name() + "”所记的页数与实有的不符，只打开了实有的 " +
                                   std::to_string(source->pageCount()) + " 页");
    const int count = pageCount(*source);
    reading.drawing.pages.reserve(count);
    std::vector<int> guessed;
    for (int page = 0; page < count; ++page) {
        ImportedPage imported = importPage(source, page);
        if (imported.guessed) guessed.push_back(page + 1);
        Page& made = reading.drawing.pages.emplace_back();
        made.info.size = imported.size;
        made.info.group = std::move(imported.group);
        made.layers.push_back({.shapes = {std::move(imported.container)}});
    }
    if (!guessed.empty()) {
        std::string pages;
        for (size_t i = 0; i < guessed.size() && i < 10; ++i)
            pages += (i ? "、" : "") + std::to_string(guessed[i]);
        if (guessed.size() > 10) pages += " 等 " + std::to_string(guessed.size());
        reading.warnings.push_back(
            "“" + source->name() + "”第 " + pages +
            " 页的页面框或单位无效，已按默认值（页面 215.9 × 279.4 毫米，单位 1 点）打开，请核对页面尺寸");
    }
    if (!reading.drawing.pages.empty())
        reading.drawing.master.info.size = reading.drawing.pages.front().info.size;
    return reading;
}

Reading readPdf(std::string bytes, std::string name) {
    return readPdf(PdfSource::fromBytes(std::move(bytes), std::move(name)));
}

Reading readPdf(const std::filesystem::path& file) {
    std::string bytes;
    try {
        bytes = readFile(file);
    } catch (const FileError& error) {
        throw HostError(error.what());
    }
    return readPdf(std::move(bytes), file.filename().string());
}

Reading readForeignFile(const std::filesystem::path& file) {
    const std::string extension = lowerExtension(file);
    if (extension == ".pdf" || extension == ".ai") return readPdf(file);
    if (extension == ".cdr")
        throw HostError(
            "“" + file.filename().string() +
            "”是 CDR 绘图文件，本程序无法读取。请在绘制它的软件中将其导出为 PDF，再打开那个 PDF。");
    throw HostError("无法读取“" + file.filename().string() + "”：不认识这种文件");
}

}  // namespace ovelin::drawing
