#include "drawing/pdf/writer.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "drawing/colour/colour_models.h"
#include "drawing/formats/bitmap_file.h"
#include "drawing/formats/limits.h"
#include "drawing/pdf/content.h"
#include "drawing/pdf/fonts.h"
#include "drawing/pdf/fragment.h"
#include "drawing/pdf/import_image.h"
#include "drawing/pdf/ink_space.h"
#include "drawing/pdf/mupdf.h"
#include "drawing/pdf/output.h"
#include "drawing/pdf/reader.h"
#include "host/error.h"
#include "platform/files.h"

namespace ovelin::drawing {
namespace {

constexpr double kPointsPerMm = 1 / kMmPerPoint;
constexpr const char* kProcessInks[] = {"Cyan", "Magenta", "Yellow", "Black"};

/// The image's wish to be smoothed where it is scaled up, as its file said it.
std::string smoothing(const Image& image) { return image.smoothed() ? " /Interpolate true" : ""; }

std::string numbers(std::span<const double> values) {
    std::string out;
    for (const double value : values) {
        if (!out.empty()) out += ' ';
        out += pdfNumber(value);
    }
    return out;
}
std::string numbers(std::initializer_list<double> values) {
    return numbers(std::span(values.begin(), values.size()));
}

std::string numberArray(const std::vector<double>& values) {
    std::string out = "[";
    for (const double value : values) out += pdfNumber(value) + " ";
    if (out.size() > 1) out.pop_back();
    return out + "]";
}

std::string boxArray(double x0, double y0, double x1, double y1) {
    return "[" + numbers({x0, y0, x1, y1}) + "]";
}

/// Whether a placement keeps lengths and angles, so that artwork written once in its own space prints the
/// same under it as when it is written out in place.
bool isRigid(const Matrix& m) {
    const double lengthX = std::hypot(m.a, m.b), lengthY = std::hypot(m.c, m.d);
    return std::abs(lengthX - 1) < 1e-9 && std::abs(lengthY - 1) < 1e-9 &&
           std::abs(m.a * m.c + m.b * m.d) < 1e-9;
}

std::string blendModeName(MergeMode mode) {
    switch (mode) {
    case MergeMode::Difference: return "/Difference";
    case MergeMode::Multiply: return "/Multiply";
    case MergeMode::Lighten: return "/Lighten";
    case MergeMode::Darken: return "/Darken";
    case MergeMode::Colour: return "/Color";
    case MergeMode::Hue: return "/Hue";
    case MergeMode::Saturation: return "/Saturation";
    case MergeMode::Luminosity: return "/Luminosity";
    case MergeMode::Screen: return "/Screen";
    case MergeMode::Overlay: return "/Overlay";
    case MergeMode::SoftLight: return "/SoftLight";
    case MergeMode::HardLight: return "/HardLight";
    case MergeMode::ColourDodge: return "/ColorDodge";
    case MergeMode::ColourBurn: return "/ColorBurn";
    case MergeMode::Exclusion: return "/Exclusion";
    default: return "";
    }
}

/// The settings of the graphics state that a painting operation needs beyond the defaults.
struct PaintState {
    bool overprint = false;
    bool overprintZeros = false;  ///< Overprint mode 0: zero components knock out.
    double alpha = 1;
    std::string blendMode;
    int softMask = 0;

    bool isDefault() const { return !overprint && alpha >= 1 && blendMode.empty() && !softMask; }
    std::string dictionary(bool stroke) const {
        std::string out = "<< /Type /ExtGState";
        if (overprint) out += stroke ? " /OP true" : " /OP true /op true";
        if (overprint) out += overprintZeros ? " /OPM 0" : " /OPM 1";
        if (alpha < 1) out += (stroke ? " /CA " : " /ca ") + pdfNumber(alpha);
        if (!blendMode.empty()) out += " /BM " + blendMode;
        if (softMask) out += " /SMask << /Type /Mask /S /Luminosity /G " + objectRef(softMask) + " >>";
        return out + " >>";
    }
};

/// A colour space that a set of colours can share, and each colour's components in it.
struct ColourSpace {
    std::string definition;  ///< A device space's name, or the array of a special one.
    int components = 4;
};

/// The names of the inks that a CMYK colour uses.
std::vector<std::string> processInksOf(const Cmyk& cmyk) {
    std::vector<std::string> inks;
    for (int i = 0; i < 4; ++i)
        if (cmyk[i] > 0) inks.push_back(kProcessInks[i]);
    return inks;
}

class Writer {
public:
    Writer(PdfOutput& out, const PdfOptions& options) : out_(out), options_(options) {
        // Where inks are asked for, the sources' own ICC profiles reach the press through Little CMS as
        // our colours do: MuPDF, which has no colour management here, takes each profile's alternate.
        if (options.processColours == ProcessColours::Separated) {
            out.setProfileAlternate(pressAlternate);
            // So also device RGB of theirs, which it would separate by a formula of its own.
            const std::shared_ptr<const PressGrid> rgb = deviceRgbPressGrid();
            out.setDeviceRgbFunction({"/Size [" + std::to_string(rgb->points) + " " +
                                          std::to_string(rgb->points) + " " + std::to_string(rgb->points) +
                                          "] /BitsPerSample 16",
                                      std::shared_ptr<const std::string>(rgb, &rgb->samples)});
            out.leaveOutOutputIntents();
        }
    }

    static std::optional<PdfOutput::ProfileFunction> pressAlternate(const std::string& bytes,
                                                                    int components) {
        const std::shared_ptr<const ColourProfile> profile = ColourProfile::of(bytes, components);
        const std::shared_ptr<const PressGrid> grid = profile ? pressCmykGrid(*profile) : nullptr;
        if (!grid) return std::nullopt;
        std::string size;
        for (int i = 0; i < components; ++i) size += std::to_string(grid->points) + " ";
        return PdfOutput::ProfileFunction{"/Size [" + size + "] /BitsPerSample 16",
                                          std::shared_ptr<const std::string>(grid, &grid->samples)};
    }

    void countUses(const std::vector<Shape>& shapes) {
        for (const Shape& shape : shapes) {
            if (shape.contents && !shape.contents->source()) {
                // Ours may be made when asked for, as the curves of a text are: made for the count, they
                // go again, to be made once more where they are painted.
                if (++contentsUses_[shape.contents.get()] == 1) {
                    const bool made = !shape.contents->isParsed();
                    countUses(shape.contents->shapes());
                    if (made) shape.contents->forget();
                }
            }
            if (shape.path && !shape.bitmap) ++pathUses_[shape.path.get()];
        }
    }

    void paintAll(const std::vector<Shape>& shapes, const Matrix& parent, Content& content) {
        for (size_t at = 0; at < shapes.size();) {
            size_t end = at + 1;
            if (isPlacedForm(shapes[at], parent))
                while (end < shapes.size() && isPlacedForm(shapes[end], parent) &&
                       sameFillLook(shapes[end], shapes[at]))
                    ++end;
            if (end > at + 1) {
                paintPlacedForms(shapes, at, end, parent, content);
            } else {
                paint(shapes[at], parent, content);
            }
            at = end;
        }
    }

    /// A shape that fills a path many shapes share, only moved from where that path stands, in one colour
    /// and without outline: what the characters of a text become as curves. A run of them with one look is
    /// written as one colour and a move from each to the next, rather than every one on its own.
    bool isPlacedForm(const Shape& shape, const Matrix& parent) const {
        if (shape.type == ShapeType::Guideline || shape.hasMembers() || shape.contents || shape.embedded ||
            shape.bitmap || shape.text || !shape.path || shape.fill->type != FillType::Uniform ||
            shape.fill->colour.type == ColorType::None || shape.outline->type != OutlineType::None ||
            shape.transparency->type != TransparencyType::None)
            return false;
        const Matrix matrix = shape.transform.then(parent);
        if (matrix.a != 1 || matrix.b != 0 || matrix.c != 0 || matrix.d != 1 || !std::isfinite(matrix.e) ||
            !std::isfinite(matrix.f))
            return false;
        const auto uses = pathUses_.find(shape.path.get());
        return uses != pathUses_.end() && uses->second >= 2;
    }

    static bool sameFillLook(const Shape& shape, const Shape& other) {
        return shape.fill == other.fill && shape.overprintsFill == other.overprintsFill &&
               shape.overprintsZeros == other.overprintsZeros;
    }

    void paintPlacedForms(const std::vector<Shape>& shapes, size_t from, size_t to, const Matrix& parent,
                          Content& content) {
        const Shape& first = shapes[from];
        content << "q\n";
        applyState(stateFor(first, false, first.transform.then(parent), [] { return Box{}; }), false,
                   content);
        content << colourOps(first.fill->colour, false, content);
        // Each move is from where the one before was written, so that rounding never adds up.
        Point written;
        for (size_t at = from; at < to; ++at) {
            const Shape& shape = shapes[at];
            const Matrix matrix = shape.transform.then(parent);
            const int form = sharedPathForm(shape, *shape.path, matrix);
            const std::string dx = pdfNumber(matrix.e - written.x), dy = pdfNumber(matrix.f - written.y);
            written.x += std::stod(dx);
            written.y += std::stod(dy);
            content << "1 0 0 1 " + dx + " " + dy + " cm\n" + content.use(ResourceKind::XObject, form) +
                           " Do\n";
        }
        content << "Q\n";
    }
    void paintOne(const Shape& shape, Content& content) { paint(shape, {}, content); }

    /// The definition of an object that this writer made as a colour space of inks or a graphics state
    /// and that names no other object; empty for any other object.
    std::string standaloneDefinition(int number) const {
        const auto standalone = [](const std::string& definition) {
            return definition.find(" 0 R") == std::string::npos;
        };
        for (const auto& [definition, made] : colourSpaces_)
            // A DeviceN space is kept under its names and function rather than its definition.
            if (made == number && standalone(definition) &&
                (definition.starts_with("[/Separation ") || definition == kLinearGrey ||
                 definition == kLabSpace))
                return definition;
        for (const auto& [definition, made] : extGStates_)
            if (made == number && standalone(definition)) return definition;
        return {};
    }

    /// The group that a page blends in: its own, as the PDF it was opened from gave it; else, on a page
    /// where pages of PDF files are placed (a sheet), the group they have, or one in the press's space
    /// where their groups differ. Each placed page is also written as an isolated group of its own, as a
    /// page's group is, so that it blends within itself as it did on its page, whatever the sheet's.
    std::optional<PageGroup> groupOf(const Page& page, const std::vector<const Layer*>& layers) {
        if (page.info.group) return page.info.group;
        std::optional<PageGroup> found;
        bool differ = false;
        for (const Layer* layer : layers) placedGroups(layer->shapes, found, differ);
        if (differ) return PageGroup{.space = ColorType::CMYK};
        return found;
    }

    /// The `/Group` entry of a page, or nothing.
    std::string groupEntry(const std::optional<PageGroup>& group) {
        if (!group) return {};
        std::string entry = " /Group << /S /Transparency";
        if (group->profile)
            entry += " /CS " + objectRef(iccSpaceObject(group->profile));
        else if (group->space == ColorType::Gray)
            entry += " /CS /DeviceGray";
        else if (group->space == ColorType::RGB)
            entry += " /CS /DeviceRGB";
        else if (group->space == ColorType::CMYK)
            entry += " /CS /DeviceCMYK";
        if (group->knockout) entry += " /K true";
        return entry + " >>";
    }

    /// A page object for a content stream, with its boxes in millimetres from the page's lower-left corner.
    int writePage(const Content& content, const Box& media, const Box& trim, const Box& bleed,
                  const std::string& group = {}) {
        const int stream = out_.addStream("<< >>", content.ops);
        // Page boxes to a millionth of a point, so that a page read back has the millimetres it had.
        const auto box = [](const Box& b) {
            std::string out = "[";
            for (const double mm : {b.x, b.y, b.right(), b.top()})
                out += (out.size() > 1 ? " " : "") + pdfNumber(mm * kPointsPerMm, 6);
            return out + "]";
        };
        return out_.add("<< /Type /Page /MediaBox " + box(media) + " /TrimBox " + box(trim) + " /BleedBox " +
                        box(bleed) + group + " /Resources " + content.resourceDictionary() + " /Contents " +
                        objectRef(stream) + " >>");
    }

    void finish() { fonts_.finish(out_, options_.compress); }

private:
    /// The groups of the source pages that these shapes place as they came or keep objects of, as far as
    /// they are read: nothing is parsed to find them.
    void placedGroups(const std::vector<Shape>& shapes, std::optional<PageGroup>& found, bool& differ) {
        for (const Shape& shape : shapes) {
            if (differ) return;
            const PdfFragment* fragment = shape.embedded.get();
            if (!fragment && shape.contents) fragment = shape.contents->source().get();
            if (fragment && fragment->source) {
                auto [it, added] = sourceGroups_.try_emplace({fragment->source.get(), fragment->page});
                if (added) {
                    try {
                        it->second = pageGroupOf(*fragment->source, fragment->page);
                    } catch (const HostError&) {
                    }
                }
                if (it->second) {
                    if (found && *found != *it->second) differ = true;
                    found = it->second;
                }
            } else if (shape.contents && shape.contents->isParsed()) {
                placedGroups(shape.contents->shapes(), found, differ);
            }
        }
    }

    // --- Colours -----------------------------------------------------------------------------------

    int colourSpaceObject(const std::string& definition) {
        auto [it, added] = colourSpaces_.try_emplace(definition, 0);
        if (added) it->second = out_.add(definition);
        return it->second;
    }

    static std::string separationOf(const std::string& ink, const Cmyk& equivalent) {
        return "[/Separation " + pdfName(ink.empty() ? "Unnamed" : ink) +
               " /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [" +
               numbers({equivalent[0] / 100, equivalent[1] / 100, equivalent[2] / 100, equivalent[3] / 100}) +
               "] /N 1 >>]";
    }

    /// A DeviceN space over the inks, with a calculator function that adds their CMYK equivalents up:
    /// its array of names and the function's code.
    struct DeviceN {
        std::string names;
        std::string tintTransform;
    };

    static DeviceN deviceNOf(const std::vector<std::string>& names, const std::vector<Cmyk>& equivalents) {
        const int n = static_cast<int>(names.size());
        DeviceN space{"[", "{"};
        for (const std::string& name : names) space.names += pdfName(name) + " ";
        space.names.back() = ']';
        for (int out = 0; out < 4; ++out) {
            // The stack holds the n inputs and the outputs so far; each term adds to a running sum.
            space.tintTransform += "0";
            for (int i = 0; i < n; ++i) {
                const double share = equivalents[i][out] / 100;
                if (share == 0) continue;
                const int depth = (n - 1 - i) + out + 1;
                space.tintTransform +=
                    " " + std::to_string(depth) + " index " + pdfNumber(share) + " mul add";
            }
            space.tintTransform += " dup 1 gt { pop 1 } if ";
        }
        space.tintTransform += std::to_string(n + 4) + " 4 roll";
        for (int i = 0; i < n; ++i) space.tintTransform += " pop";
        space.tintTransform += "}";
        return space;
    }

    int deviceNObject(const std::vector<std::string>& names, const std::vector<Cmyk>& equivalents) {
        const DeviceN space = deviceNOf(names, equivalents);
        auto [it, added] = colourSpaces_.try_emplace(space.names + space.tintTransform, 0);
        if (added) {
            std::string domain;
            for (size_t i = 0; i < names.size(); ++i) domain += "0 1 ";
            const int function =
                out_.addStream("<< /FunctionType 4 /Domain [" + domain + "] /Range [0 1 0 1 0 1 0 1] >>",
                               space.tintTransform);
            it->second = out_.add("[/DeviceN " + space.names + " /DeviceCMYK " + objectRef(function) + "]");
        }
        return it->second;
    }

    /// The process ink that a duotone's one ink is, at full strength and with no other; -1 for none.
    static int processInkAlone(const std::vector<Colour>& inks) {
        if (inks.size() != 1 || inks[0].type != ColorType::CMYK || inks[0].profile) return -1;
        int found = -1;
        for (int i = 0; i < 4; ++i) {
            const double value = inks[0].components[i];
            if (value == 0) continue;
            if (value != 100 || found >= 0) return -1;
            found = i;
        }
        return found;
    }

    /// The process ink that an overprinting fountain in mode 1 paints alone, its other inks at zero in every
    /// stop; -1 for none. It goes out in a separation of that ink, so that it leaves the other plates alone
    /// everywhere: a CMYK shading would paint them at zero where a printer paints every ink of a shading.
    static int plateAlone(const Shape& shape, const Fountain& fountain) {
        if (!shape.overprintsFill || shape.overprintsZeros || fountain.stops.empty()) return -1;
        int found = -1;
        for (const FountainStop& stop : fountain.stops) {
            if (stop.colour.type != ColorType::CMYK || stop.colour.profile) return -1;
            for (int i = 0; i < 4; ++i) {
                if (stop.colour.components[i] == 0) continue;
                if (found >= 0 && found != i) return -1;
                found = i;
            }
        }
        return found;
    }

    static Cmyk equivalentOfProcess(int index) {
        Cmyk cmyk{};
        cmyk[index] = 100;
        return cmyk;
    }

    /// The operators that make `colour` current for filling or stroking. Empty for no colour.
    std::string colourOps(const Colour& colour, bool stroke, Content& content) {
        const auto& v = colour.components;
        const auto special = [&](int space, const std::string& tints) {
            return content.use(ResourceKind::ColorSpace, space) + (stroke ? " CS " : " cs ") + tints +
                   (stroke ? " SCN\n" : " scn\n");
        };
        const auto cmykOps = [&](const Cmyk& c) {
            return numbers({c[0] / 100, c[1] / 100, c[2] / 100, c[3] / 100}) + (stroke ? " K\n" : " k\n");
        };
        if (linearGreys_)
            return colour.type == ColorType::None
                       ? ""
                       : special(colourSpaceObject(kLinearGrey), pdfNumber(rgbOf(colour)[0]));
        if (colour.ink)
            return special(colourSpaceObject(separationOf(colour.ink->name, colour.ink->equivalent)),
                           pdfNumber(colour.tint() / 100));
        if (keepsProfile(colour)) return special(iccSpaceObject(colour.profile), numbers(iccValues(colour)));
        switch (colour.type) {
        case ColorType::None: return "";
        case ColorType::CMYK:
        case ColorType::CMY: return cmykOps(separate(colour));
        case ColorType::Registration:
            return special(colourSpaceObject(separationOf("All", {100, 100, 100, 100})),
                           pdfNumber(colour.tint() / 100));
        default: break;
        }
        if (options_.processColours == ProcessColours::Separated) return cmykOps(separate(colour));
        switch (colour.type) {
        case ColorType::Gray:
        case ColorType::BlackAndWhite: return pdfNumber(rgbOf(colour)[0]) + (stroke ? " G\n" : " g\n");
        case ColorType::Lab: return special(colourSpaceObject(kLabSpace), numbers({v[0], v[1], v[2]}));
        default: {
            const Rgb rgb = rgbOf(colour);
            return numbers({rgb[0], rgb[1], rgb[2]}) + (stroke ? " RG\n" : " rg\n");
        }
        }
    }

    /// Whether a colour goes out in the space of its own profile, which it does unless inks are asked for.
    bool keepsProfile(const Colour& colour) const {
        return colour.profile && colour.profile->model == colour.type &&
               options_.processColours == ProcessColours::AsTheyAre;
    }
    /// A colour's values as its profile's space takes them.
    static std::vector<double> iccValues(const Colour& colour) {
        const auto& v = colour.components;
        switch (colour.type) {
        case ColorType::Gray: return {v[0] / 255};
        case ColorType::RGB: return {v[0] / 255, v[1] / 255, v[2] / 255};
        case ColorType::CMYK: return {v[0] / 100, v[1] / 100, v[2] / 100, v[3] / 100};
        default: return {v[0], v[1], v[2]};
        }
    }
    /// The ICC-based space of a profile, written once for all colours of equal profiles.
    int iccSpaceObject(const Shared<ColourProfile>& profile) {
        for (const auto& [known, number] : iccSpaces_)
            if (known == profile) return number;
        const ColourProfile& p = *profile;
        const int components = p.model == ColorType::Gray ? 1 : p.model == ColorType::CMYK ? 4 : 3;
        std::string dictionary = "<< /N " + std::to_string(components);
        if (p.model == ColorType::Lab)
            dictionary += " /Range [0 100 -128 127 -128 127]";
        else
            dictionary += p.model == ColorType::Gray  ? " /Alternate /DeviceGray"
                          : p.model == ColorType::RGB ? " /Alternate /DeviceRGB"
                                                      : " /Alternate /DeviceCMYK";
        const int stream = out_.addStream(dictionary + " >>",
                                          std::shared_ptr<const std::string>(profile.pointer(), &p.bytes));
        const int space = out_.add("[/ICCBased " + objectRef(stream) + "]");
        iccSpaces_.emplace_back(profile, space);
        return space;
    }

    static constexpr char kLinearGrey[] = "[/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 1 >>]";
    static constexpr char kLabSpace[] =
        "[/Lab << /WhitePoint [0.9642 1 0.8249] /Range [-128 127 -128 127] >>]";

    /// A colour space that holds all of `colours`, for blends between them, and their components.
    ColourSpace spaceFor(const std::vector<Colour>& colours, std::vector<std::vector<double>>& values) {
        values.clear();
        const bool asTheyAre = options_.processColours == ProcessColours::AsTheyAre;
        const auto all = [&](auto predicate) {
            return std::all_of(colours.begin(), colours.end(), predicate);
        };
        if (linearGreys_) {
            // Masks take their luminosity from greys that are linear, as the transparency levels are.
            for (const Colour& c : colours) values.push_back({rgbOf(c)[0]});
            return {kLinearGrey, 1};
        }
        if (!colours.empty() && keepsProfile(colours.front()) && all([&](const Colour& c) {
                return c.type == colours.front().type && c.profile == colours.front().profile;
            })) {
            for (const Colour& c : colours) values.push_back(iccValues(c));
            return {objectRef(iccSpaceObject(colours.front().profile)),
                    static_cast<int>(values.front().size())};
        }
        if (asTheyAre && all([](const Colour& c) {
                return c.type == ColorType::Gray || c.type == ColorType::BlackAndWhite;
            })) {
            for (const Colour& c : colours) values.push_back({rgbOf(c)[0]});
            return {"/DeviceGray", 1};
        }
        if (asTheyAre && all([](const Colour& c) { return !isInkColour(c) && c.type != ColorType::Lab; }) &&
            !all([](const Colour& c) { return c.type == ColorType::Gray; })) {
            for (const Colour& c : colours) {
                const Rgb rgb = rgbOf(c);
                values.push_back({rgb[0], rgb[1], rgb[2]});
            }
            return {"/DeviceRGB", 3};
        }
        // Inks: process when any colour has some, then each spot in order of appearance.
        std::vector<std::string> spots;
        std::vector<Cmyk> spotEquivalents;
        bool process = false, registration = false;
        for (const Colour& c : colours) {
            if (c.ink) {
                if (std::find(spots.begin(), spots.end(), c.ink->name) == spots.end()) {
                    spots.push_back(c.ink->name);
                    spotEquivalents.push_back(c.ink->equivalent);
                }
            } else if (c.type == ColorType::Registration) {
                registration = true;
            } else {
                process = true;
            }
        }
        if (registration && !process && spots.empty()) {
            for (const Colour& c : colours) values.push_back({c.tint() / 100});
            return {objectRef(colourSpaceObject(separationOf("All", {100, 100, 100, 100}))), 1};
        }
        // "All" cannot join other inks in one space: blended with them, registration prints on the
        // process plates.
        if (registration) process = true;
        if (spots.size() == 1 && !process) {
            for (const Colour& c : colours) values.push_back({c.tint() / 100});
            return {objectRef(colourSpaceObject(separationOf(spots[0], spotEquivalents[0]))), 1};
        }
        if (spots.empty()) {
            for (const Colour& c : colours) {
                const Cmyk cmyk = separate(c);
                values.push_back({cmyk[0] / 100, cmyk[1] / 100, cmyk[2] / 100, cmyk[3] / 100});
            }
            return {"/DeviceCMYK", 4};
        }
        std::vector<std::string> names(std::begin(kProcessInks), std::end(kProcessInks));
        std::vector<Cmyk> equivalents = {equivalentOfProcess(0), equivalentOfProcess(1),
                                         equivalentOfProcess(2), equivalentOfProcess(3)};
        names.insert(names.end(), spots.begin(), spots.end());
        equivalents.insert(equivalents.end(), spotEquivalents.begin(), spotEquivalents.end());
        for (const Colour& c : colours) {
            std::vector<double> tints(names.size(), 0);
            if (c.ink) {
                tints[4 + (std::find(spots.begin(), spots.end(), c.ink->name) - spots.begin())] =
                    c.tint() / 100;
            } else {
                const Cmyk cmyk = separate(c);
                for (int i = 0; i < 4; ++i) tints[i] = cmyk[i] / 100;
            }
            values.push_back(tints);
        }
        return {objectRef(deviceNObject(names, equivalents)), static_cast<int>(names.size())};
    }

    // --- Graphics state ----------------------------------------------------------------------------

    void applyState(const PaintState& state, bool stroke, Content& content) {
        if (state.isDefault()) return;
        const std::string dictionary = state.dictionary(stroke);
        auto [it, added] = extGStates_.try_emplace(dictionary, 0);
        if (added) it->second = out_.add(dictionary);
        content << content.use(ResourceKind::ExtGState, it->second) + " gs\n";
    }

    /// `area`, which gives the painted box, is asked only by a soft mask: most shapes need none.
    template <typename Area>
    PaintState stateFor(const Shape& shape, bool outline, const Matrix& matrix, const Area& area) {
        PaintState state;
        state.overprint = outline ? shape.overprintsOutline : shape.overprintsFill;
        // Written as CMYK for the renderer, such a colour still paints every process ink.
        state.overprintZeros =
            shape.overprintsZeros || (state.overprint && paintsEveryProcessInk(shape, outline));
        const Transparency& t = shape.transparency;
        const bool applies = t.target == TransparencyTarget::FillAndOutline ||
                             (t.target == TransparencyTarget::Outline) == outline;
        if (t.type == TransparencyType::None || !applies) return state;
        state.blendMode = blendModeName(t.mergeMode);
        if (t.type == TransparencyType::Uniform) state.alpha = std::clamp(1 - t.level / 100, 0.0, 1.0);
        if (t.type == TransparencyType::Fountain && t.fountain)
            state.softMask = softMaskFor(*t.fountain, matrix, area());
        if (t.type == TransparencyType::Pattern && t.pattern)
            state.softMask = patternMaskFor(*t.pattern, matrix, area());
        return state;
    }

    /// How opaque a colour makes a transparency: its lightness as a grey.
    static Colour greyOf(const Colour& colour) {
        if (colour.type == ColorType::Gray) return colour;
        const Cmyk ink = separate(colour);
        const Rgb rgb = rgbOf(colour);
        const double light = isInkColour(colour)
                                 ? 1 - std::min(1.0, (ink[0] + ink[1] + ink[2]) / 300 + ink[3] / 100)
                                 : std::clamp(rgb[0] * 0.3 + rgb[1] * 0.59 + rgb[2] * 0.11, 0.0, 1.0);
        return Colour::gray(255 * light);
    }

    int maskForm(const Content& mask, const Box& area) {
        return out_.addStream("<< /Type /XObject /Subtype /Form /BBox " +
                                  boxArray(area.x, area.y, area.right(), area.top()) +
                                  " /Group << /S /Transparency /CS " + kLinearGrey + " >> /Resources " +
                                  mask.resourceDictionary() + " >>",
                              mask.ops);
    }

    /// A luminosity group of the greys of a pattern transparency, over `area` of the content's space.
    int patternMaskFor(const Pattern& pattern, const Matrix& matrix, const Box& area) {
        Pattern grey = pattern;
        grey.first = greyOf(pattern.first);
        grey.second = greyOf(pattern.second);
        linearGreys_ = true;
        const int tiles = patternFor(grey, pattern.transformsWithShape ? matrix : Matrix{});
        linearGreys_ = false;
        Content mask;
        mask << "/Pattern cs " + mask.use(ResourceKind::Pattern, tiles) + " scn " +
                    numbers({area.x, area.y, area.width, area.height}) + " re f\n";
        return maskForm(mask, area);
    }

    /// A luminosity group of the greys of a fountain transparency, over `area` of the content's space.
    int softMaskFor(const Fountain& fountain, const Matrix& matrix, const Box& area) {
        Fountain grey = fountain;
        for (FountainStop& stop : grey.stops) stop.colour = greyOf(stop.colour);
        Content mask;
        linearGreys_ = true;
        const int shading = shadingFor(grey, mask);
        linearGreys_ = false;
        mask << concat(fountain.transform.then(matrix)) << mask.use(ResourceKind::Shading, shading) + " sh\n";
        return maskForm(mask, area);
    }

    // --- Fountains and patterns --------------------------------------------------------------------

    /// `plate`: the process ink that the fountain paints alone, on that plate alone, or -1.
    int shadingFor(const Fountain& fountain, Content&, int plate = -1) {
        std::vector<FountainStop> stops = fountain.stops;
        if (stops.empty()) stops = {{0, Colour::black()}, {1, Colour::black()}};
        for (FountainStop& stop : stops)
            stop.position = std::isfinite(stop.position) ? std::clamp(stop.position, 0.0, 1.0) : 0;
        std::stable_sort(stops.begin(), stops.end(), [](const FountainStop& a, const FountainStop& b) {
            return a.position < b.position;
        });
        if (stops.front().position > 0) stops.insert(stops.begin(), {0, stops.front().colour});
        if (stops.back().position < 1) stops.push_back({1, stops.back().colour});
        if (stops.size() == 1) stops.push_back({1, stops.front().colour});
        std::vector<Colour> colours;
        for (const FountainStop& stop : stops) colours.push_back(stop.colour);
        std::vector<std::vector<double>> values;
        ColourSpace space = spaceFor(colours, values);
        if (plate >= 0) {
            space = {
                objectRef(colourSpaceObject(separationOf(kProcessInks[plate], equivalentOfProcess(plate)))),
                1};
            values.clear();
            for (const Colour& c : colours) values.push_back({separate(c)[plate] / 100});
        }
        const auto segment = [&](size_t i) {
            return "<< /FunctionType 2 /Domain [0 1] /C0 " + numberArray(values[i]) + " /C1 " +
                   numberArray(values[i + 1]) + " /N 1 >>";
        };
        std::string function;
        if (stops.size() == 2) {
            function = segment(0);
        } else {
            std::string functions, bounds, encode;
            for (size_t i = 0; i + 1 < stops.size(); ++i) {
                functions += segment(i) + " ";
                encode += "0 1 ";
                if (i > 0) bounds += pdfNumber(stops[i].position) + " ";
            }
            function = "<< /FunctionType 3 /Domain [0 1] /Functions [" + functions + "] /Bounds [" + bounds +
                       "] /Encode [" + encode + "] >>";
        }
        const std::string extend = std::string(" /Extend [") + (fountain.extendsStart ? "true" : "false") +
                                   " " + (fountain.extendsEnd ? "true" : "false") + "]";
        std::string coords;
        if (fountain.type == FountainType::Radial) {
            coords = "/ShadingType 3 /Coords [" +
                     numbers({fountain.start.x, fountain.start.y, fountain.startRadius, fountain.end.x,
                              fountain.end.y, fountain.endRadius}) +
                     "]";
        } else {
            coords = "/ShadingType 2 /Coords [" +
                     numbers({fountain.start.x, fountain.start.y, fountain.end.x, fountain.end.y}) + "]";
        }
        return out_.add("<< " + coords + " /ColorSpace " + space.definition + " /Function " + function +
                        extend + " >>");
    }

    int patternFor(const Pattern& pattern, const Matrix& tileToDefault) {
        Content tile;
        const int rows = std::max<int>(
            1, (static_cast<int>(pattern.cells.size()) + pattern.columns - 1) / std::max(1, pattern.columns));
        const int columns = std::max(1, pattern.columns);
        // A tile without extent would repeat forever: such a pattern is its background.
        const double w = pattern.tile.width > 0.01 ? pattern.tile.width : 1e6,
                     h = pattern.tile.height > 0.01 ? pattern.tile.height : 1e6;
        const std::string second = colourOps(pattern.second, false, tile);
        if (!second.empty()) tile << second << numbers({0, 0, w, h}) + " re f\n";
        const std::string first = colourOps(pattern.first, false, tile);
        if (!first.empty()) {
            tile << first;
            for (size_t i = 0; i < pattern.cells.size(); ++i) {
                if (!pattern.cells[i]) continue;
                const int row = static_cast<int>(i) / columns, column = static_cast<int>(i) % columns;
                tile << numbers({column * w / columns, h - (row + 1) * h / rows, w / columns, h / rows}) +
                            " re\n";
            }
            tile << "f\n";
        }
        return out_.addStream("<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox " +
                                  boxArray(0, 0, w, h) + " /XStep " + pdfNumber(w) + " /YStep " +
                                  pdfNumber(h) + " /Matrix " + matrixArray(tileToDefault) + " /Resources " +
                                  tile.resourceDictionary() + " >>",
                              tile.ops);
    }

    // --- Shapes ------------------------------------------------------------------------------------

    static std::string fillOperator(FillRule rule) { return rule == FillRule::EvenOdd ? "f*\n" : "f\n"; }
    static std::string clipOperator(FillRule rule) { return rule == FillRule::EvenOdd ? "W* n\n" : "W n\n"; }

    static Box areaOf(const Path& path, const Matrix& matrix) {
        return path.bounds(matrix).value_or(Box{}).grown(1);
    }

    /// Takes the fill's inks out of everything below the path: an overprinting paint of those inks at 0.
    void removeInks(const Colour& colour, const std::string& pathOps, FillRule rule, Content& content) {
        std::vector<std::string> inks;
        std::vector<Cmyk> equivalents;
        if (colour.ink) {
            inks = {colour.ink->name};
            equivalents = {colour.ink->equivalent};
        } else if (colour.type == ColorType::Registration) {
            inks = {"All"};
        } else {
            inks = processInksOf(separate(colour));
            for (const std::string& ink : inks)
                equivalents.push_back(equivalentOfProcess(
                    static_cast<int>(std::find(std::begin(kProcessInks), std::end(kProcessInks), ink) -
                                     std::begin(kProcessInks))));
        }
        if (inks.empty()) return;
        int space;
        if (inks.size() == 1)
            space = colourSpaceObject(
                separationOf(inks[0], equivalents.empty() ? Cmyk{100, 100, 100, 100} : equivalents[0]));
        else
            space = deviceNObject(inks, equivalents);
        std::string zeros;
        for (size_t i = 0; i < inks.size(); ++i) zeros += "0 ";
        content << "q\n";
        applyState({.overprint = true, .overprintZeros = true}, false, content);
        content << content.use(ResourceKind::ColorSpace, space) + " cs " + zeros + "scn\n"
                << pathOps << fillOperator(rule) << "Q\n";
    }

    void paintFill(const Shape& shape, const Path& path, const Matrix& matrix, Content& content) {
        const Fill& fill = shape.fill;
        if (fill.type == FillType::None) return;
        if (fill.type == FillType::Uniform && fill.colour.type == ColorType::None) return;
        std::string pathOps;
        const int form = sharedPathForm(shape, path, matrix);
        if (!form) appendPath(pathOps, path, matrix);
        if (fill.type == FillType::Uniform && shape.transparency->type != TransparencyType::None &&
            shape.transparency->mergeMode == MergeMode::RemoveInks) {
            if (form) appendPath(pathOps, path, matrix);
            removeInks(fill.colour, pathOps, path.fillRule, content);
            return;
        }
        content << "q\n";
        applyState(stateFor(shape, false, matrix, [&] { return areaOf(path, matrix); }), false, content);
        if (fill.type == FillType::Uniform) {
            content << colourOps(fill.colour, false, content);
            if (form)
                content << concat(matrix) << content.use(ResourceKind::XObject, form) + " Do\n";
            else
                content << pathOps << fillOperator(path.fillRule);
        } else if (fill.type == FillType::Fountain && fill.fountain) {
            if (pathOps.empty()) appendPath(pathOps, path, matrix);
            content << pathOps << clipOperator(path.fillRule) << concat(fill.fountain->transform.then(matrix))
                    << content.use(ResourceKind::Shading,
                                   shadingFor(*fill.fountain, content, plateAlone(shape, *fill.fountain))) +
                           " sh\n";
        } else if (fill.type == FillType::Pattern && fill.pattern) {
            if (pathOps.empty()) appendPath(pathOps, path, matrix);
            const Matrix tile = fill.pattern->transformsWithShape ? matrix : Matrix{};
            content << "/Pattern cs " +
                           content.use(ResourceKind::Pattern,
                                       patternFor(*fill.pattern, tile.then(content.toDefault))) +
                           " scn\n"
                    << pathOps << fillOperator(path.fillRule);
        }
        content << "Q\n";
    }

    void paintOutline(const Shape& shape, const Path& path, const Matrix& matrix, Content& content) {
        const Outline& outline = shape.outline;
        if (outline.type == OutlineType::None || outline.colour.type == ColorType::None) return;
        content << "q\n";
        applyState(stateFor(shape, true, matrix, [&] { return areaOf(path, matrix).grown(outline.width); }),
                   true, content);
        content << colourOps(outline.colour, true, content);
        content << pdfNumber(std::max(0.0, outline.width)) + " w " +
                       std::to_string(static_cast<int>(outline.cap)) + " J " +
                       std::to_string(static_cast<int>(outline.join)) + " j " +
                       pdfNumber(std::max(1.0, outline.miterLimit)) + " M\n";
        const auto& lengths = outline.dashes ? outline.dashes->lengths : std::vector<double>{};
        const bool dashed = std::any_of(lengths.begin(), lengths.end(), [](double l) { return l > 0; }) &&
                            std::all_of(lengths.begin(), lengths.end(), [](double l) { return l >= 0; });
        if (dashed)
            content << numberArray(outline.dashes->lengths) + " " + pdfNumber(outline.dashes->phase) + " d\n";
        std::string pathOps;
        if (outline.scalesWithShape) {
            content << concat(matrix);
            appendPath(pathOps, path, {});
        } else {
            appendPath(pathOps, path, matrix);
        }
        content << pathOps << "S\nQ\n";
    }

    /// A form that paints `path` alone, for paths that many shapes share under rigid placements; 0 where
    /// the path is written in place.
    int sharedPathForm(const Shape& shape, const Path& path, const Matrix& matrix) {
        if (!shape.path || shape.path.get() != &path) return 0;
        const auto uses = pathUses_.find(shape.path.get());
        if (uses == pathUses_.end() || uses->second < 2 || !isRigid(matrix)) return 0;
        auto [it, added] = pathForms_.try_emplace(shape.path.get(), 0);
        if (added) {
            std::string ops;
            appendPath(ops, path, {});
            ops += fillOperator(path.fillRule);
            const Box area = areaOf(path, {});
            it->second = out_.addStream("<< /Type /XObject /Subtype /Form /BBox " +
                                            boxArray(area.x, area.y, area.right(), area.top()) + " >>",
                                        ops);
        }
        return it->second;
    }

    void paintPathShape(const Shape& shape, const Path& path, const Matrix& matrix, Content& content) {
        if (shape.outline->behindFill) paintOutline(shape, path, matrix, content);
        paintFill(shape, path, matrix, content);
        if (!shape.outline->behindFill) paintOutline(shape, path, matrix, content);
    }

    void paintText(const Shape& shape, const Matrix& matrix, Content& content) {
        const Story& story = shape.text->story();
        for (const GlyphRun& run : shape.text->layout().runs) {
            Shape look = shape;
            if (run.styleRun < story.runs.size()) {
                const CharacterStyle& style = story.runs[run.styleRun].style;
                if (style.fill) look.fill = *style.fill;
                if (style.outline) look.outline = *style.outline;
            }
            look.path = nullptr;
            // Text without ink, such as the words over a scan, stays text that paints nothing, so that the
            // file can still be searched.
            if (look.fill->type == FillType::None && look.outline->type == OutlineType::None) {
                if (!fonts_.shows(run)) continue;
                content << "q\n3 Tr\n";
                fonts_.show(run, story, matrix, out_, content);
                content << "Q\n";
                continue;
            }
            const bool embeds = fonts_.shows(run) && look.fill->type == FillType::Uniform &&
                                !(look.transparency->type != TransparencyType::None &&
                                  look.transparency->mergeMode == MergeMode::RemoveInks);
            if (!embeds) {
                paintPathShape(look, outlineOf(run), matrix, content);
                continue;
            }
            // The glyphs as text, so that it prints in its own font and can be searched; outlines and
            // underlines as curves. Their outlines as one path are made only where something needs them.
            std::optional<Path> outlines;
            const auto glyphs = [&]() -> const Path& {
                if (!outlines) outlines = outlineOf(run);
                return *outlines;
            };
            const bool outlined =
                look.outline->type != OutlineType::None && look.outline->colour.type != ColorType::None;
            if (outlined && look.outline->behindFill) paintOutline(look, glyphs(), matrix, content);
            if (look.fill->colour.type != ColorType::None) {
                content << "q\n";
                applyState(stateFor(look, false, matrix, [&] { return areaOf(glyphs(), matrix); }), false,
                           content);
                content << colourOps(look.fill->colour, false, content);
                fonts_.show(run, story, matrix, out_, content);
                content << "Q\n";
                if (!run.decoration.subPaths.empty()) paintFill(look, run.decoration, matrix, content);
            }
            if (outlined && !look.outline->behindFill) paintOutline(look, glyphs(), matrix, content);
        }
    }

    int imageFor(const Bitmap& bitmap) {
        std::string inkKey;
        for (const Colour& ink : bitmap.inks) {
            inkKey += std::to_string(static_cast<int>(ink.type)) + (ink.ink ? ink.ink->name : "");
            for (const double component : ink.components) inkKey += "," + pdfNumber(component);
            inkKey += ";";
        }
        const auto key = std::make_pair(bitmap.image.get(), inkKey);
        const auto found = images_.find(key);
        if (found != images_.end()) return found->second;
        if (const int number = passJpeg(bitmap)) {
            images_.emplace(key, number);
            return number;
        }
        if (const int number = passPacked(bitmap)) {
            images_.emplace(key, number);
            return number;
        }
        const std::shared_ptr<const Pixels> pixels = bitmap.image->pixels();
        const ImageFormat& format = pixels->format;
        const size_t count = static_cast<size_t>(format.width) * format.height;
        if (format.width <= 0 || format.height <= 0 || pixels->samples.size() < count * format.channels())
            throw HostError("位图数据不完整");
        std::string dictionary = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(format.width) +
                                 " /Height " + std::to_string(format.height) + smoothing(*bitmap.image);
        // The pixels go into the file as they are held, without a copy, unless they need converting.
        std::string samples;
        std::span<const uint8_t> held;
        if (format.mode == ImageMode::BlackAndWhite) {
            // An image mask: its black pixels paint in the current colour.
            const size_t rowBytes = (static_cast<size_t>(format.width) + 7) / 8;
            samples.assign(rowBytes * format.height, '\0');
            for (int y = 0; y < format.height; ++y)
                for (int x = 0; x < format.width; ++x)
                    if (pixels->samples[static_cast<size_t>(y) * format.width + x] >= 128)
                        samples[y * rowBytes + x / 8] |= static_cast<char>(0x80 >> (x % 8));
            dictionary += " /ImageMask true /BitsPerComponent 1";
        } else {
            dictionary += " /BitsPerComponent 8 /ColorSpace ";
            if (format.mode == ImageMode::CMYK) {
                std::vector<uint8_t> separated = separatedByProfile(
                    *bitmap.image, ColorType::CMYK, std::span(pixels->samples.data(), count * 4));
                if (!separated.empty()) {
                    dictionary += "/DeviceCMYK";
                    samples.assign(reinterpret_cast<const char*>(separated.data()), separated.size());
                } else {
                    dictionary += imageSpace(*bitmap.image, ColorType::CMYK, "/DeviceCMYK");
                    held = std::span(pixels->samples.data(), count * 4);
                }
            } else if (format.mode == ImageMode::RGB) {
                if (options_.processColours == ProcessColours::Separated) {
                    const std::span<const uint8_t> rgb(pixels->samples.data(), count * 3);
                    std::vector<uint8_t> cmyk = separatedByProfile(*bitmap.image, ColorType::RGB, rgb);
                    if (cmyk.empty()) cmyk = separateRgbPixels(rgb);
                    dictionary += "/DeviceCMYK";
                    samples.assign(reinterpret_cast<const char*>(cmyk.data()), cmyk.size());
                } else {
                    dictionary += imageSpace(*bitmap.image, ColorType::RGB, "/DeviceRGB");
                    held = std::span(pixels->samples.data(), count * 3);
                }
            } else if (format.mode == ImageMode::Duotone && !bitmap.inks.empty()) {
                std::vector<std::vector<double>> values;
                std::vector<Colour> inks = bitmap.inks;
                for (Colour& ink : inks)
                    if (ink.ink) ink.components[0] = 100;
                ColourSpace space = spaceFor(inks, values);
                // One process ink alone prints on its own plate: overprinting, it leaves the other three
                // alone, as CMYK would not.
                if (const int process = processInkAlone(inks); process >= 0) {
                    space = {objectRef(colourSpaceObject(
                                 separationOf(kProcessInks[process], equivalentOfProcess(process)))),
                             1};
                    values = {{1}};
                }
                // Each ink prints where the image is dark, at the strength it has in the duotone.
                std::string lookup;
                for (int level = 0; level < 256; ++level) {
                    std::vector<double> mixed(space.components, 0);
                    for (const std::vector<double>& ink : values)
                        for (int i = 0; i < space.components; ++i)
                            mixed[i] = std::min(1.0, mixed[i] + ink[i] * (255 - level) / 255);
                    for (const double v : mixed) lookup += static_cast<char>(std::lround(v * 255));
                }
                dictionary += "[/Indexed " + space.definition + " 255 " + pdfHexString(lookup) + "]";
                held = std::span(pixels->samples.data(), count);
            } else {
                dictionary += imageSpace(*bitmap.image, ColorType::Gray, "/DeviceGray");
                held = std::span(pixels->samples.data(), count);
            }
            if (format.hasAlpha && pixels->alpha.size() >= count) {
                const int mask = out_.addStream(
                    "<< /Type /XObject /Subtype /Image /Width " + std::to_string(format.width) + " /Height " +
                        std::to_string(format.height) + " /ColorSpace /DeviceGray /BitsPerComponent 8" +
                        smoothing(*bitmap.image) + " >>",
                    pixels, std::span(pixels->alpha.data(), count));
                dictionary += " /SMask " + objectRef(mask);
            }
        }
        const int number = held.empty() ? out_.addStream(dictionary + " >>", std::move(samples))
                                        : out_.addStream(dictionary + " >>", pixels, held);
        images_.emplace(key, number);
        return number;
    }

    /// Whether the image's samples must go through its profile on their way out: when inks are asked for
    /// and the profile measures RGB or CMYK (greys go onto black as they are, as grey colours do).
    bool separatesByProfile(const Image& image) const {
        const Shared<ColourProfile> profile = image.profile();
        return profile && options_.processColours == ProcessColours::Separated &&
               (profile->model == ColorType::CMYK || profile->model == ColorType::RGB);
    }
    /// The samples in the press's CMYK through the image's own profile, where they must go through it;
    /// empty otherwise.
    std::vector<uint8_t> separatedByProfile(const Image& image, ColorType model,
                                            std::span<const uint8_t> samples) {
        if (!separatesByProfile(image) || image.profile()->model != model) return {};
        return pressCmykPixels(*image.profile(), samples);
    }

    /// The colour space of an image's samples in `model`: its profile's, where it keeps one, or `device`.
    std::string imageSpace(const Image& image, ColorType model, const char* device) {
        const Shared<ColourProfile> profile = image.profile();
        if (profile && profile->model == model && options_.processColours == ProcessColours::AsTheyAre)
            return objectRef(iccSpaceObject(profile));
        return device;
    }

    /// A picture kept deflated goes into the file as it is held, without being inflated, where its samples
    /// need no converting; 0 where they do.
    int passPacked(const Bitmap& bitmap) {
        const auto* packed = dynamic_cast<const PackedImage*>(bitmap.image.get());
        if (!packed || !bitmap.inks.empty() || separatesByProfile(*packed)) return 0;
        const ImageFormat format = packed->format();
        if (format.width <= 0 || format.height <= 0) return 0;
        std::string space;
        if (format.mode == ImageMode::CMYK) space = imageSpace(*packed, ColorType::CMYK, "/DeviceCMYK");
        if (format.mode == ImageMode::Gray) space = imageSpace(*packed, ColorType::Gray, "/DeviceGray");
        if (format.mode == ImageMode::RGB && options_.processColours == ProcessColours::AsTheyAre)
            space = imageSpace(*packed, ColorType::RGB, "/DeviceRGB");
        if (space.empty() || (format.hasAlpha && packed->packedAlpha().empty())) return 0;
        const std::string size =
            " /Width " + std::to_string(format.width) + " /Height " + std::to_string(format.height);
        std::string dictionary = "<< /Type /XObject /Subtype /Image" + size + smoothing(*packed) +
                                 " /BitsPerComponent 8 /ColorSpace " + space + " /Filter /FlateDecode";
        if (format.hasAlpha) {
            const int mask = out_.addStream("<< /Type /XObject /Subtype /Image" + size +
                                                " /ColorSpace /DeviceGray /BitsPerComponent 8" +
                                                smoothing(*packed) + " /Filter /FlateDecode >>",
                                            bitmap.image, packed->packedAlpha(), true);
            dictionary += " /SMask " + objectRef(mask);
        }
        return out_.addStream(dictionary + " >>", bitmap.image, packed->packedSamples(), true);
    }

    /// A JPEG file's picture goes into the file as the JPEG it is, when its inks need no converting; 0 when
    /// it must be written as pixels.
    int passJpeg(const Bitmap& bitmap) {
        if (auto imported = std::dynamic_pointer_cast<const ImportedImage>(bitmap.image)) {
            if (const int number = passImportedJpx(imported)) return number;
            return passImportedJpeg(imported);
        }
        const auto* encoded = dynamic_cast<const EncodedImage*>(bitmap.image.get());
        if (!encoded || encoded->type() != BitmapFileType::Jpeg || !encoded->bytes()) return 0;
        const ImageFormat format = encoded->format();
        if (format.hasAlpha || separatesByProfile(*encoded)) return 0;
        std::string space;
        if (format.mode == ImageMode::CMYK) space = imageSpace(*encoded, ColorType::CMYK, "/DeviceCMYK");
        if (format.mode == ImageMode::Gray) space = imageSpace(*encoded, ColorType::Gray, "/DeviceGray");
        if (format.mode == ImageMode::RGB && options_.processColours == ProcessColours::AsTheyAre)
            space = imageSpace(*encoded, ColorType::RGB, "/DeviceRGB");
        if (space.empty()) return 0;
        const std::string& bytes = *encoded->bytes();
        // Photoshop's CMYK JPEGs, marked by Adobe's segment, hold their inks inverted.
        const bool inverted = format.mode == ImageMode::CMYK && hasAdobeSegment(bytes);
        return out_.addStream("<< /Type /XObject /Subtype /Image /Width " + std::to_string(format.width) +
                                  " /Height " + std::to_string(format.height) + " /ColorSpace " + space +
                                  " /BitsPerComponent 8 /Filter /DCTDecode" +
                                  (inverted ? " /Decode [1 0 1 0 1 0 1 0]" : "") + " >>",
                              encoded->bytes(),
                              std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), true);
    }

    /// An imported image that its file held in JPEG 2000 goes out as those bytes, in the space it came in,
    /// when its inks need no converting; 0 when it must be written as pixels.
    int passImportedJpx(const std::shared_ptr<const ImportedImage>& imported) {
        const std::shared_ptr<const EncodedJpx> jpx = imported->jpx();
        const ImageFormat format = imported->format();
        if (!jpx || (format.hasAlpha && !jpx->alphaInside) || format.mode == ImageMode::BlackAndWhite ||
            format.mode == ImageMode::Duotone)
            return 0;
        const bool asTheyAre = options_.processColours == ProcessColours::AsTheyAre;
        if (format.mode != ImageMode::CMYK && format.mode != ImageMode::Gray && !asTheyAre) return 0;
        if (imported->profile() && !asTheyAre) return 0;
        std::string dictionary = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(format.width) +
                                 " /Height " + std::to_string(format.height) + " /Filter /JPXDecode" +
                                 smoothing(*imported);
        const ColorType model = format.mode == ImageMode::CMYK  ? ColorType::CMYK
                                : format.mode == ImageMode::RGB ? ColorType::RGB
                                                                : ColorType::Gray;
        std::string space;
        if (imported->profile())
            space = imageSpace(*imported, model, "");
        else if (!jpx->deviceSpace.empty())
            space = "/" + jpx->deviceSpace;
        if (jpx->highest >= 0) {
            // Its code stream holds indices into the palette, which goes with it.
            if (space.empty()) return 0;
            space = "[/Indexed " + space + " " + std::to_string(jpx->highest) + " " +
                    pdfHexString(jpx->palette) + "]";
            if (jpx->decode.size() == 2)
                dictionary +=
                    " /Decode [" + pdfNumber(jpx->decode[0]) + " " + pdfNumber(jpx->decode[1]) + "]";
        }
        if (!space.empty()) dictionary += " /ColorSpace " + space;
        if (jpx->alphaInside) dictionary += " /SMaskInData 1";
        const auto* data = reinterpret_cast<const uint8_t*>(jpx->bytes.data());
        return out_.addStream(dictionary + " >>", jpx, std::span(data, jpx->bytes.size()), true);
    }

    /// An imported image that its file held as a JPEG goes out with the same data and decoding.
    int passImportedJpeg(const std::shared_ptr<const ImportedImage>& imported) {
        const ImageFormat format = imported->format();
        if (format.hasAlpha || format.mode == ImageMode::BlackAndWhite || format.mode == ImageMode::Duotone)
            return 0;
        if (format.mode == ImageMode::RGB && options_.processColours == ProcessColours::Separated) return 0;
        if (separatesByProfile(*imported)) return 0;
        const unsigned char* data = nullptr;
        size_t size = 0;
        int colourTransform = -1, components = 0;
        bool usable = false;
        float decode[8] = {};
        withMupdf("写出图像", [&](fz_context* context) {
            fz_image* image = imported->image();
            fz_compressed_buffer* compressed = fz_compressed_image_buffer(context, image);
            usable = compressed && compressed->buffer && compressed->params.type == FZ_IMAGE_JPEG &&
                     image->bpc == 8 && !image->invert_cmyk_jpeg && !image->mask && !image->imagemask &&
                     image->n >= 1 && image->n <= 4;
            if (!usable) return;
            components = image->n;
            colourTransform = compressed->params.u.jpeg.color_transform;
            for (int i = 0; i < 2 * components && i < 8; ++i) decode[i] = image->decode[i];
            size = fz_buffer_storage(context, compressed->buffer, const_cast<unsigned char**>(&data));
        });
        if (!usable || components != format.channels()) return 0;
        std::string dictionary = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(format.width) +
                                 " /Height " + std::to_string(format.height) + " /ColorSpace " +
                                 (components == 4   ? imageSpace(*imported, ColorType::CMYK, "/DeviceCMYK")
                                  : components == 3 ? imageSpace(*imported, ColorType::RGB, "/DeviceRGB")
                                                    : imageSpace(*imported, ColorType::Gray, "/DeviceGray")) +
                                 " /BitsPerComponent 8 /Filter /DCTDecode" + smoothing(*imported);
        if (colourTransform >= 0)
            dictionary += " /DecodeParms << /ColorTransform " + std::to_string(colourTransform) + " >>";
        std::string decodeArray;
        bool plain = true;
        for (int i = 0; i < 2 * components; ++i) {
            plain = plain && decode[i] == (i % 2 ? 1 : 0);
            decodeArray += pdfNumber(decode[i]) + " ";
        }
        if (!plain) dictionary += " /Decode [" + decodeArray + "]";
        return out_.addStream(dictionary + " >>", imported, std::span(data, size), true);
    }

    static bool hasAdobeSegment(std::string_view jpeg) {
        size_t at = 2;
        while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
            const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
            if (marker == 0xDA || marker == 0xD9) break;  // The image data starts: no more segments.
            const size_t length =
                static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
            if (marker == 0xEE && jpeg.substr(at + 4, 5) == "Adobe") return true;
            at += 2 + length;
        }
        return false;
    }

    void paintBitmap(const Shape& shape, const Matrix& matrix, Content& content) {
        static const Path unitSquare = Path::rectangle({0, 0, 1, 1});
        const Path& edge = shape.path ? *shape.path : unitSquare;
        const bool cropped = edge.bounds() != unitSquare.bounds() || edge.subPaths.size() != 1 ||
                             edge.subPaths[0].segments.size() != 4;
        const bool mask = shape.bitmap->image->format().mode == ImageMode::BlackAndWhite;
        if (mask) paintFill(shape, edge, matrix, content);
        content << "q\n";
        if (cropped) {
            std::string clip;
            appendPath(clip, edge, matrix);
            content << clip << clipOperator(edge.fillRule);
        }
        applyState(stateFor(shape, false, matrix, [&] { return areaOf(edge, matrix); }), false, content);
        if (mask) content << colourOps(shape.outline->colour, false, content);
        content << concat(matrix) << content.use(ResourceKind::XObject, imageFor(*shape.bitmap)) + " Do\nQ\n";
    }

    int importedForm(const PdfFragment& fragment) {
        const auto key = std::make_tuple(fragment.source.get(), fragment.page, fragment.content);
        auto [it, added] = importedForms_.try_emplace(key, 0);
        if (added) it->second = out_.addImportedForm(fragment.source, fragment.page, fragment.content);
        return it->second;
    }

    void paintFragment(const PdfFragment& fragment, const Matrix& matrix, Content& content) {
        if (!fragment.source) return;
        content << "q\n";
        std::string clip;
        appendPath(clip, Path::rectangle(fragment.bounds), matrix);
        content << clip << "W n\n"
                << concat(fragment.toShape.then(matrix))
                << content.use(ResourceKind::XObject, importedForm(fragment)) + " Do\nQ\n";
    }

    /// Members written once as a form when they appear more than once under rigid placements.
    void paintMembers(const Contents& contents, const Matrix& matrix, Content& content) {
        // Members made to be painted go again once they are: a book's texts as curves would otherwise
        // hold every glyph of the book as a shape at once.
        const bool made = !contents.isParsed() && !contents.source();
        paintMembersOnce(contents, matrix, content);
        if (made) contents.forget();
    }

    void paintMembersOnce(const Contents& contents, const Matrix& matrix, Content& content) {
        const auto uses = contentsUses_.find(&contents);
        if (uses == contentsUses_.end() || uses->second < 2 || !isRigid(matrix)) {
            paintAll(contents.shapes(), matrix, content);
            return;
        }
        auto [it, added] = contentsForms_.try_emplace(&contents, 0);
        if (added) {
            Content form;
            form.toDefault = matrix.then(content.toDefault);
            paintAll(contents.shapes(), {}, form);
            const Box area = contents.bounds({}).value_or(Box{}).grown(1000);
            it->second = out_.addStream("<< /Type /XObject /Subtype /Form /BBox " +
                                            boxArray(area.x, area.y, area.right(), area.top()) +
                                            " /Resources " + form.resourceDictionary() + " >>",
                                        form.ops);
        }
        content << "q\n" << concat(matrix) << content.use(ResourceKind::XObject, it->second) + " Do\nQ\n";
    }

    void paint(const Shape& shape, const Matrix& parent, Content& content) {
        const Matrix matrix = shape.transform.then(parent);
        if (shape.type == ShapeType::Guideline) return;
        // A shape flattened to nothing prints nothing, and a matrix without an inverse upsets RIPs.
        if (!std::isnormal(matrix.determinant()) || !std::isfinite(matrix.e) || !std::isfinite(matrix.f))
            return;
        if (shape.hasMembers()) {
            if (!shape.contents) return;
            if (shape.transparency->type == TransparencyType::None ||
                shape.transparency->mergeMode == MergeMode::RemoveInks) {
                paintMembers(*shape.contents, matrix, content);
                return;
            }
            // A transparent group: its members are composed first, then laid over what is below as one.
            Content group;
            group.toDefault = content.toDefault;
            paintMembers(*shape.contents, matrix, group);
            const Box area = paintedBoundsOf(shape, parent).value_or(Box{}).grown(1);
            const int form = out_.addStream("<< /Type /XObject /Subtype /Form /BBox " +
                                                boxArray(area.x, area.y, area.right(), area.top()) +
                                                " /Group << /S /Transparency >> /Resources " +
                                                group.resourceDictionary() + " >>",
                                            group.ops);
            content << "q\n";
            PaintState state = stateFor(shape, false, matrix, [&] { return area; });
            state.overprint = false;
            applyState(state, false, content);
            content << content.use(ResourceKind::XObject, form) + " Do\nQ\n";
            return;
        }
        if (shape.embedded) {
            paintFragment(*shape.embedded, matrix, content);
            return;
        }
        if (shape.bitmap && shape.bitmap->image) {
            paintBitmap(shape, matrix, content);
            return;
        }
        if (shape.text) {
            paintText(shape, matrix, content);
            return;
        }
        if (!shape.path) return;
        if (!shape.contents) {
            paintPathShape(shape, *shape.path, matrix, content);
            return;
        }
        // A clip container: its fill, then its contents clipped by its path, then its outline.
        if (shape.outline->behindFill) paintOutline(shape, *shape.path, matrix, content);
        paintFill(shape, *shape.path, matrix, content);
        content << "q\n";
        std::string clip;
        appendPath(clip, *shape.path, matrix);
        content << clip << clipOperator(shape.path->fillRule);
        if (shape.contents->source())
            paintFragment(*shape.contents->source(), matrix, content);
        else
            paintMembers(*shape.contents, matrix, content);
        content << "Q\n";
        if (!shape.outline->behindFill) paintOutline(shape, *shape.path, matrix, content);
    }

    PdfOutput& out_;
    PdfOptions options_;
    bool linearGreys_ = false;
    FontWriter fonts_;
    std::map<std::string, int> colourSpaces_;
    std::vector<std::pair<Shared<ColourProfile>, int>> iccSpaces_;
    std::map<std::string, int> extGStates_;
    std::map<std::pair<const Image*, std::string>, int> images_;
    std::map<std::tuple<const PdfSource*, int, std::string>, int> importedForms_;
    std::map<const Contents*, int> contentsUses_;
    std::map<const Contents*, int> contentsForms_;
    std::map<const Path*, int> pathUses_;
    std::map<const Path*, int> pathForms_;
    std::map<std::pair<const PdfSource*, int>, std::optional<PageGroup>> sourceGroups_;
};

/// How far a page's printing artwork reaches beyond its trim on each side, in millimetres.
struct Bleed {
    double left = 0, bottom = 0, right = 0, top = 0;
};

/// The largest page a PDF holds, 200 inches (14,400 units) a side, in millimetres.
constexpr double kLargestMediaMm = 14400 * kMmPerPoint;

/// How far the printing artwork reaches beyond the page on each side, so far as a PDF page can hold it.
Bleed reachOf(const Drawing& drawing, const Page& page, const Size& size) {
    // Shapes are placed against the page centre.
    const Box trim{-size.width / 2, -size.height / 2, size.width, size.height};
    std::optional<Box> art;
    for (const Layer* layer : pageLayers(drawing, page, LayerUse::Print))
        for (const Shape& shape : layer->shapes)
            if (shape.type != ShapeType::Guideline) {
                // A shape the writer leaves out (flattened to nothing or lost to NaN) reaches nowhere.
                const std::optional<Box> box = paintedBoundsOf(shape);
                if (box && std::isfinite(box->x) && std::isfinite(box->y) && std::isfinite(box->right()) &&
                    std::isfinite(box->top()))
                    unite(art, box);
            }
    if (!art) return {};
    // Whole hundredths, a platesetter's pixel at 2,540 dpi: neither float noise in the artwork's bounds nor
    // a source whose artwork stands a rounding of its page box beyond it (50 mm on a box of 141.732 points,
    // 49.9999 mm) adds a bleed that nothing could print.
    const auto reach = [](double beyond) {
        return std::isfinite(beyond) ? std::max(std::round(beyond * 1e2) / 1e2, 0.0) : 0.0;
    };
    Bleed out{reach(trim.x - art->x), reach(trim.y - art->y), reach(art->right() - trim.right()),
              reach(art->top() - trim.top())};
    // Artwork past what a PDF page holds is cut where the page must end, evenly where both sides reach.
    const auto fit = [](double& low, double& high, double page) {
        const double room = std::max(0.0, std::floor((kLargestMediaMm - page) * 1e2) / 1e2);
        if (low + high <= room) return;
        low = std::min(low, std::max(room / 2, room - high));
        high = std::min(high, room - low);
    };
    fit(out.left, out.right, size.width);
    fit(out.bottom, out.top, size.height);
    return out;
}

/// The reach as far as the bleed limit lets it count as bleed.
Bleed bleedWithin(const Bleed& reach, double limit) {
    const double most = limit > 0 ? limit : 0;
    return {std::min(reach.left, most), std::min(reach.bottom, most), std::min(reach.right, most),
            std::min(reach.top, most)};
}

/// Whether a shape's content needs no other objects than colour spaces of inks and graphics states, which
/// stand alone: no pictures, text, imported pages, shadings, patterns or forms of transparency.
bool standsAlone(const Shape& shape) {
    if (shape.text || shape.bitmap || shape.embedded) return false;
    if (shape.fill->type != FillType::None && shape.fill->type != FillType::Uniform) return false;
    const Transparency& t = shape.transparency;
    if (t.type != TransparencyType::None &&
        (t.type != TransparencyType::Uniform || t.mergeMode == MergeMode::RemoveInks || shape.hasMembers()))
        return false;
    if (!shape.contents) return true;
    if (shape.contents->source() || !shape.contents->isParsed()) return false;
    return std::all_of(shape.contents->shapes().begin(), shape.contents->shapes().end(), standsAlone);
}

const PdfOptions kSceneOptions{.processColours = ProcessColours::Separated, .compress = false};

/// The trim box of the source page that a page was opened from: when the page holds one imported page as
/// it came, its frame the page itself (the import makes the page the size of its source's bleed box),
/// and that source page has a trim box within it. In millimetres from the page's lower-left corner.
std::optional<Box> sourceTrimOf(const Drawing& drawing, const Page& page, const Size& size) {
    const Box whole{-size.width / 2, -size.height / 2, size.width, size.height};
    const auto near = [](const Box& a, const Box& b) {
        constexpr double kClose = 1e-3;
        return std::abs(a.x - b.x) < kClose && std::abs(a.y - b.y) < kClose &&
               std::abs(a.right() - b.right()) < kClose && std::abs(a.top() - b.top()) < kClose;
    };
    const Shape* opened = nullptr;
    for (const Layer* layer : pageLayers(drawing, page, LayerUse::Print))
        for (const Shape& shape : layer->shapes) {
            if (!shape.isClip() || !shape.path || !shape.contents->source() ||
                shape.contents->source()->content.size() > 0)
                continue;
            const std::optional<Box> frame = boundsOf(shape);
            if (!frame || !near(*frame, whole)) continue;
            if (opened) return std::nullopt;  // Two pages over each other: neither is the page.
            opened = &shape;
        }
    if (!opened) return std::nullopt;
    const PdfFragment& fragment = *opened->contents->source();
    std::optional<Box> trim;
    withMupdf("读取页面框", [&](fz_context* context) {
        pdf_obj* dictionary = static_cast<pdf_obj*>(fragment.source->pageObject(context, fragment.page));
        pdf_obj* box = pdf_dict_get_inheritable(context, dictionary, PDF_NAME(TrimBox));
        if (!pdf_is_array(context, box)) return;
        const fz_rect rect = pdf_to_rect(context, box);
        if (fz_is_empty_rect(rect)) return;
        const Matrix toPage = fragment.toShape.then(opened->transform);
        std::optional<Box> mapped;
        for (const Point corner : {Point{rect.x0, rect.y0}, Point{rect.x1, rect.y0}, Point{rect.x0, rect.y1},
                                   Point{rect.x1, rect.y1}})
            unite(mapped, Box::between(toPage.map(corner), toPage.map(corner)));
        trim = mapped;
    });
    if (!trim) return std::nullopt;
    // To whole ten-thousandths, within the page, and counted from its lower-left corner.
    const auto tidy = [](double mm) { return std::round(mm * 1e4) / 1e4; };
    const double x0 = tidy(std::max(trim->x, whole.x) - whole.x),
                 y0 = tidy(std::max(trim->y, whole.y) - whole.y);
    const double x1 = tidy(std::min(trim->right(), whole.right()) - whole.x),
                 y1 = tidy(std::min(trim->top(), whole.top()) - whole.y);
    if (!(x1 > x0 && y1 > y0)) return std::nullopt;
    const Box inPage{x0, y0, x1 - x0, y1 - y0};
    if (near(inPage, {0, 0, size.width, size.height})) return std::nullopt;
    return inPage;
}

int writeInfo(PdfOutput& out, const PdfOptions& options) {
    std::string info = "<< /Producer " + pdfTextString("印前Ovelin");
    if (!options.author.empty()) info += " /Author " + pdfTextString(options.author);
    if (!options.title.empty()) info += " /Title " + pdfTextString(options.title);
    return out.add(info + " >>");
}

}  // namespace

std::vector<const Layer*> pageLayers(const Drawing& drawing, const Page& page, LayerUse use) {
    std::vector<const Layer*> own, masterLayers;
    for (const Layer& layer : page.layers)
        if (layer.info.role == LayerRole::Ordinary) own.push_back(&layer);
    for (const Layer& layer : drawing.master.layers)
        if (layer.info.role == LayerRole::Ordinary) masterLayers.push_back(&layer);
    std::stable_sort(masterLayers.begin(), masterLayers.end(),
                     [](const Layer* a, const Layer* b) { return a->info.level < b->info.level; });
    std::vector<const Layer*> stack;
    size_t next = 0;
    for (size_t below = 0; below <= own.size(); ++below) {
        while (next < masterLayers.size() &&
               (static_cast<size_t>(std::max(0, masterLayers[next]->info.level)) <= below ||
                below == own.size()))
            stack.push_back(masterLayers[next++]);
        if (below < own.size()) stack.push_back(own[below]);
    }
    std::erase_if(stack, [&](const Layer* layer) {
        return !layer->info.visible || (use == LayerUse::Print && !layer->info.printable);
    });
    return stack;
}

Size pageSize(const Drawing& drawing, const Page& page) {
    return page.info.size.value_or(drawing.master.info.size.value_or(Size{210, 297}));
}

PdfOptions pdfOptionsOf(const DocumentInfo& info) {
    PdfOptions options;
    const auto setting = [&](const char* key) {
        const auto found = info.pdfSettings.find(key);
        return found == info.pdfSettings.end() ? std::string() : found->second;
    };
    options.author = setting("Author");
    options.title = setting("Title");
    const std::string limit = setting("BleedLimit");
    if (!limit.empty()) {
        double millimetres = 0;
        const auto [end, error] = std::from_chars(limit.data(), limit.data() + limit.size(), millimetres);
        if (error == std::errc() && end == limit.data() + limit.size() && std::isfinite(millimetres))
            options.bleed = std::clamp(millimetres, 0.0, kMostBleed);
    }
    return options;
}

namespace {

/// The document's output intents as the catalogue's array, each with its profile; 0 without any.
int writeOutputIntents(PdfOutput& out, const std::vector<OutputIntent>& intents) {
    if (intents.empty()) return 0;
    std::string list = "[";
    for (const OutputIntent& intent : intents) {
        std::string dictionary = "<< /Type /OutputIntent /S " + pdfName(intent.subtype);
        const auto text = [&](const char* key, const std::string& value) {
            if (value.empty()) return;
            const bool ascii =
                std::all_of(value.begin(), value.end(), [](char c) { return c >= ' ' && c < 127; });
            dictionary +=
                std::string(" /") + key + " " + (ascii ? pdfHexString(value) : pdfTextString(value));
        };
        text("OutputConditionIdentifier", intent.identifier);
        text("OutputCondition", intent.condition);
        text("RegistryName", intent.registry);
        text("Info", intent.info);
        if (intent.profile)
            dictionary += " /DestOutputProfile " +
                          objectRef(out.addStream("<< /N " + std::to_string(intent.components) + " >>",
                                                  intent.profile));
        list += objectRef(out.add(dictionary + " >>")) + " ";
    }
    return out.add(list + "]");
}

}  // namespace

std::string writePdf(const Drawing& drawing, const PdfOptions& options) {
    const int count = static_cast<int>(drawing.pages.size());
    const int first = std::max(1, options.firstPage);
    const int last = options.lastPage <= 0 ? count : std::min(count, options.lastPage);
    if (first > last) throw HostError("没有可输出的页面");
    PdfOutput out;
    Writer writer(out, options);
    // Every page fits in PDF before anything is written; the artwork beyond it is cut where a PDF page
    // must end.
    for (int i = first; i <= last; ++i) {
        const Size size = pageSize(drawing, drawing.pages[i - 1]);
        if (!(size.width * kPointsPerMm <= kMaxPagePoints + 0.01 &&
              size.height * kPointsPerMm <= kMaxPagePoints + 0.01))
            throw HostError("第 " + std::to_string(i) + " 页太大：PDF 页面不能超过 5080 毫米");
    }
    for (int i = first; i <= last; ++i)
        for (const Layer* layer : pageLayers(drawing, drawing.pages[i - 1], LayerUse::Print))
            writer.countUses(layer->shapes);
    for (int i = first; i <= last; ++i) {
        const Page& page = drawing.pages[i - 1];
        const Size size = pageSize(drawing, page);
        if (!(size.width > 0 && size.height > 0)) throw HostError("页面尺寸无效");
        // The media box holds all the artwork, so that nothing on the page's layers is cut off; the
        // bleed box reaches as far as the bleed limit lets it; the trim box is the page.
        const Bleed reach = reachOf(drawing, page, size);
        const Bleed bleed = bleedWithin(reach, options.bleed);
        const Box whole{reach.left, reach.bottom, size.width, size.height};
        Box trim = whole;
        // A page opened from a PDF goes out with the trim its source gave it, inside the page.
        if (const std::optional<Box> source = sourceTrimOf(drawing, page, size))
            trim = {reach.left + source->x, reach.bottom + source->y, source->width, source->height};
        const Box media{0, 0, size.width + reach.left + reach.right, size.height + reach.bottom + reach.top};
        const Box bled{whole.x - bleed.left, whole.y - bleed.bottom, size.width + bleed.left + bleed.right,
                       size.height + bleed.bottom + bleed.top};
        Content content;
        content.toDefault = Matrix::translation({size.width / 2 + reach.left, size.height / 2 + reach.bottom})
                                .then(Matrix::scaling(kPointsPerMm, kPointsPerMm));
        content << concat(content.toDefault);
        const std::vector<const Layer*> layers = pageLayers(drawing, page, LayerUse::Print);
        for (const Layer* layer : layers) writer.paintAll(layer->shapes, {}, content);
        const std::string group = writer.groupEntry(writer.groupOf(page, layers));
        out.addPage(writer.writePage(content, media, trim, bled, group));
    }
    writer.finish();
    out.setInfo(writeInfo(out, options));
    if (const int intents = writeOutputIntents(out, drawing.info.outputIntents))
        out.setOutputIntents(intents);
    return out.save(options.compress);
}

void writePdf(const Drawing& drawing, const std::filesystem::path& target, const PdfOptions& options) {
    const std::string bytes = writePdf(drawing, options);
    writeFile(target, bytes);
}

std::string writeScenePdf(const Scene& scene, const PdfOptions& options) {
    if (!(scene.area.width > 0 && scene.area.height > 0)) throw HostError("画面尺寸无效");
    PdfOutput out;
    Writer writer(out, options);
    writer.countUses(scene.shapes);
    Content content;
    content.toDefault =
        Matrix::translation({-scene.area.x, -scene.area.y}).then(Matrix::scaling(kPointsPerMm, kPointsPerMm));
    content << concat(content.toDefault);
    writer.paintAll(scene.shapes, {}, content);
    const Box page{0, 0, scene.area.width, scene.area.height};
    out.addPage(writer.writePage(content, page, page, page));
    writer.finish();
    out.setInfo(writeInfo(out, options));
    return out.save(options.compress);
}

}  // namespace ovelin::drawing

namespace ovelin::drawing {

struct ContentPieceWriter::State {
    PdfOutput out;
    Writer writer{out, kSceneOptions};
};

ContentPieceWriter::ContentPieceWriter() : state_(std::make_unique<State>()) {}
ContentPieceWriter::~ContentPieceWriter() = default;

std::shared_ptr<const ContentPiece> ContentPieceWriter::write(const Shape& shape) {
    if (!standsAlone(shape)) return nullptr;
    Content content;
    content.toDefault = Matrix::scaling(kPointsPerMm, kPointsPerMm);
    content.namePrefix = "k";
    state_->writer.paintOne(shape, content);
    auto piece = std::make_shared<ContentPiece>();
    for (const auto& [kind, entries] : content.resources)
        for (const auto& [name, number] : entries) {
            std::string definition = state_->writer.standaloneDefinition(number);
            if (definition.empty()) return nullptr;
            piece->resources.push_back({kind, name, std::move(definition)});
        }
    piece->ops = std::move(content.ops);
    return piece;
}

std::string writeScenePartsPdf(const Box& area, const std::vector<ScenePart>& parts) {
    if (!(area.width > 0 && area.height > 0)) throw HostError("画面尺寸无效");
    PdfOutput out;
    Writer writer(out, kSceneOptions);
    std::vector<Shape> fresh;
    for (const ScenePart& part : parts)
        if (!part.piece) fresh.push_back(*part.shape);
    writer.countUses(fresh);
    Content content;
    // As `writeScenePdf` writes it. Pieces use no patterns, the one thing that the page's space changes.
    content.toDefault =
        Matrix::translation({-area.x, -area.y}).then(Matrix::scaling(kPointsPerMm, kPointsPerMm));
    content << concat(content.toDefault);
    std::map<std::string, int> defined;
    for (const ScenePart& part : parts) {
        if (!part.piece) {
            writer.paintOne(*part.shape, content);
            continue;
        }
        content.ops += part.piece->ops;
        for (const ContentPiece::Resource& resource : part.piece->resources) {
            auto [it, added] = defined.try_emplace(resource.definition, 0);
            if (added) it->second = out.add(resource.definition);
            content.resources[resource.kind][resource.name] = it->second;
        }
    }
    const Box page{0, 0, area.width, area.height};
    out.addPage(writer.writePage(content, page, page, page));
    writer.finish();
    return out.save(false);
}

}  // namespace ovelin::drawing
