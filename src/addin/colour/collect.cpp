/*
 * Gathers the distinct colours of a document's shapes as list rows, and later changes the shapes
 * whose colours match the rows it is given. Collecting feeds each shape to a Collector, which keys
 * spots by name and other colours by their description. Applying builds one Matcher from the rows
 * and runs applyTo on each shape, which edits the host's colours, outlines and overprint settings
 * in place. Added trap outlines and list overprints are recorded as tokens in the shapes' names,
 * and restoreMarks finds its work by those tokens alone.
 */
#include "addin/colour/collect.h"

#include <cmath>
#include <unordered_set>

#include "addin/colour/colours.h"
#include "addin/shared/command.h"
#include "addin/shared/walk.h"

namespace ovelin {
namespace {

// Shown in front of a row's name but not part of the colour's own name, so withoutMark has to
// strip it before names are compared. filterKey repeats the same character for 自定色.
constexpr const char* kNamedMark = "◎";

// Rounds to the nearest whole number, halves away from zero: 12.5 gives "13". Colours that differ
// by less than the rounding therefore share one description, and so one row.
std::string whole(double value) { return std::to_string(std::lround(value)); }

std::vector<HostPage> pagesOf(HostDocument document, bool allPages) {
    if (allPages) return document.Pages().Items();
    return {document.ActivePage()};
}

std::vector<HostShape> shapesOf(const HostPage& page) {
    return shapesWithClips(page.FindShapes("", ShapeType::Any, false), true);
}

// Builds the list in the order colours are met. Spot names and colour descriptions go into the
// same set of keys, and the first colour to bring a key decides the row's text and colour string.
class Collector {
public:
    explicit Collector(bool allColours) : allColours_(allColours) {}

    // `fromStop` changes which types count as plain: Pantone types for a fountain stop,
    // ColorType::Spot elsewhere. The key is the bare name either way, so a Pantone ink met first
    // as a fill is listed with the mark, and meeting it again in a fountain adds no second row.
    void spot(const HostColor& colour, bool fromStop) {
        if (colour.IsNull() || !colour.IsSpot()) return;
        const ColorType type = colour.Type();
        const bool plain = fromStop ? (type == ColorType::Pantone || type == ColorType::PantoneHex)
                                    : type == ColorType::Spot;
        const std::string name = colour.Name();
        add(name, plain ? name : kNamedMark + name, colour);
    }
    // Takes the colours that spot() turns away; the opposite IsSpot tests mean that no colour is
    // listed by both. The null test stands first because the later ones question the colour
    // itself.
    void described(const HostColor& colour) {
        if (!allColours_ || colour.IsNull() || colour.IsSpot() || colour.Type() == ColorType::None ||
            colour.IsWhite())
            return;
        if (const auto text = colourDescription(colour)) add(*text, *text, colour);
    }
    void shape(const HostShape& shape) {
        const ShapeType type = shape.Type();
        using enum ShapeType;
        const bool vector = type == Rectangle || type == Ellipse || type == Curve || type == Polygon ||
                            type == Text || type == Dimension || type == Connector;
        const bool lineArt = type == Bitmap && shape.Bitmap().Mode() == ImageMode::BlackAndWhite;
        const HostFill fill = shape.Fill();
        if (vector || lineArt) {
            // An empty HostColor stands for "no uniform fill" or "no solid outline"; the IsNull
            // tests in spot() and described() drop it, so the four calls below need no conditions.
            const HostColor fillColour = fill.Type() == FillType::Uniform ? fill.UniformColor() : HostColor();
            const HostColor outline =
                shape.Outline().Type() == OutlineType::Solid ? shape.Outline().Color() : HostColor();
            spot(fillColour, false);
            spot(outline, false);
            described(fillColour);
            described(outline);
        }
        if (type == Bitmap && shape.Bitmap().Mode() == ImageMode::Duotone) {
            // The inks of a duotone, darkest first, listed by name whatever their kind.
            const HostBitmapPalette inks = shape.Bitmap().Palette();
            // Host collections count from 1, so the walk runs from Count() down to 1.
            for (int index = inks.Count(); index >= 1; --index) {
                const HostColor ink = inks.Item(index).Color();
                const std::string name = ink.Name();
                // Goes straight to add(), past the tests of spot() and described(), so a duotone's
                // process ink is listed even when `allColours_` is off.
                add(name, ink.Type() == ColorType::Spot ? name : kNamedMark + name, ink);
            }
        }
        // Not tied to the vector types above: the stops of a fountain fill are read whatever the
        // shape's type.
        if (fill.Type() == FillType::Fountain) {
            const HostFountainColors stops = fill.Fountain().Colors();
            for (int index = 1, count = stops.Count(); index <= count; ++index) {
                const HostColor stop = stops.Item(index).Color();
                spot(stop, true);
                described(stop);
            }
        }
        for (const HostColor& ink : inksInside(shape)) spot(ink, false);
    }
    // Moves the list out, so call it once, after the last shape.
    std::vector<ListColour> take() { return std::move(list_); }

private:
    void add(const std::string& key, const std::string& text, const HostColor& colour) {
        // insert() reports false for a key already held, and the later colour is dropped.
        if (!seen_.insert(key).second) return;
        list_.push_back({text, colour.ToString()});
    }
    bool allColours_;
    std::unordered_set<std::string> seen_;
    std::vector<ListColour> list_;
};

// Turns a row's text back into the name the host reports: "◎Gold" becomes "Gold".
std::string withoutMark(std::string text) {
    for (size_t at = text.find(kNamedMark); at != std::string::npos; at = text.find(kNamedMark))
        text.erase(at, std::string(kNamedMark).size());
    return text;
}

// Removes every occurrence, searching from the start again after each cut, so a token formed by
// the two sides closing up goes too. `token` must not be empty: an empty text is found at once
// every time and the loop would not end.
std::string erased(std::string name, const char* token) {
    const std::string text = token;
    for (size_t at = name.find(text); at != std::string::npos; at = name.find(text))
        name.erase(at, text.size());
    return name;
}

// Holds the wanted colours as two hash sets, so testing a shape's colour costs about the same for
// one row as for hundreds. A colour matches by its name, which serves spots, or by its exact
// ToString text, which serves process colours.
class Matcher {
public:
    explicit Matcher(const std::vector<ListColour>& colours) {
        for (const ListColour& colour : colours) {
            names_.insert(withoutMark(colour.text));
            strings_.insert(colour.colour);
        }
    }
    bool matches(const HostColor& colour) const {
        if (colour.IsNull() || colour.Type() == ColorType::None) return false;
        return names_.contains(colour.Name()) || strings_.contains(colour.ToString());
    }

private:
    std::unordered_set<std::string> names_;
    std::unordered_set<std::string> strings_;
};

// Grays and colours already in CMYK stay as they are; spots and the other models pass.
bool convertible(const HostColor& colour) { return colour.Type() != ColorType::Gray && !colour.IsCMYK(); }

void mark(HostShape shape, const char* token) { shape.SetName(withToken(shape.Name(), token)); }

// Carries out one action on one shape. The fill and the outline of a vector shape are matched
// separately, each by its own colour, so a shape can be changed in one and left alone in the
// other.
void applyTo(HostShape shape, const Matcher& matcher, const ListActionOptions& options) {
    const ShapeType type = shape.Type();
    using enum ShapeType;
    const HostFill fill = shape.Fill();
    HostOutline outline = shape.Outline();
    if (type == Bitmap) {
        // Bitmaps take part in ToCmyk only; the other actions leave them untouched.
        if (options.action != ListAction::ToCmyk || fill.Type() != FillType::Uniform) return;
        HostColor colour = fill.UniformColor();
        if (!matcher.matches(colour)) return;
        if (colour.IsSpot()) colour.ConvertToCMYK();
        if (outline.Type() == OutlineType::Solid)
            if (HostColor stroke = outline.Color(); stroke.IsSpot() && matcher.matches(stroke))
                stroke.ConvertToCMYK();
        return;
    }
    const bool vector = type == Rectangle || type == Ellipse || type == Curve || type == Polygon ||
                        type == Text || type == Dimension || type == Connector;
    if (!vector) return;
    if (fill.Type() == FillType::Uniform) {
        HostColor colour = fill.UniformColor();
        if (matcher.matches(colour)) {
            switch (options.action) {
            case ListAction::ToCmyk:
                // Its own values, so that a tint stays the tint it was.
                if (convertible(colour)) colour.ConvertToCMYK();
                break;
            case ListAction::OverprintFill:
                if (options.overprintFill) {
                    mark(shape, kFillToken);
                    shape.SetOverprintFill(true);
                }
                break;
            case ListAction::TrapOutline:
                // Only a shape without an outline gets one, in a copy of its matched fill colour.
                // The width is in millimetres because applyListColours has set the document's unit
                // to that.
                if (outline.Type() == OutlineType::None && options.addOutline) {
                    HostOutlineProperties properties;
                    properties.width = options.outlineWidth;
                    properties.color = colour.Clone();
                    outline.SetProperties(properties);
                    // Marked only when the outline was added here, so that restoreMarks does not
                    // strip an outline the shape already had.
                    mark(shape, kTrapToken);
                }
                // Asked after the step above, so an outline just added is set to overprint as
                // well.
                if (options.overprintOutline && outline.Type() == OutlineType::Solid && outline.Width() > 0)
                    shape.SetOverprintOutline(true);
                break;
            case ListAction::Overprint:
                if (options.overprintFill && options.byList) {
                    mark(shape, kFillToken);
                    shape.SetOverprintFill(true);
                }
                break;
            }
        }
    }
    if (outline.Type() == OutlineType::Solid) {
        HostColor colour = outline.Color();
        if (matcher.matches(colour)) {
            if (options.action == ListAction::ToCmyk && convertible(colour)) colour.ConvertToCMYK();
            if (options.action == ListAction::Overprint && options.byList && options.overprintOutline) {
                mark(shape, kOutlineToken);
                if (outline.Width() > 0) shape.SetOverprintOutline(true);
            }
        }
    }
    // Stops are judged one by one: in a fountain of three colours with one ticked, only that stop
    // is converted.
    if (options.action == ListAction::ToCmyk && fill.Type() == FillType::Fountain) {
        const HostFountainColors stops = fill.Fountain().Colors();
        for (int index = 1, count = stops.Count(); index <= count; ++index) {
            HostColor stop = stops.Item(index).Color();
            if (matcher.matches(stop) && convertible(stop)) stop.ConvertToCMYK();
        }
    }
}

}  // namespace

// CMYK is asked through IsCMYK before the switch on the type. A model the switch does not name
// gives no text, and described() then leaves the colour out of the list.
std::optional<std::string> colourDescription(const HostColor& colour) {
    if (colour.IsSpot()) return std::nullopt;
    if (colour.IsCMYK())
        return "C:" + whole(colour.CMYKCyan()) + " M:" + whole(colour.CMYKMagenta()) +
               " Y:" + whole(colour.CMYKYellow()) + " K:" + whole(colour.CMYKBlack());
    switch (colour.Type()) {
    case ColorType::Gray: return "Gray:" + whole(colour.GrayLevel());
    case ColorType::RGB:
        return "R:" + whole(colour.RGBRed()) + " G:" + whole(colour.RGBGreen()) +
               " B:" + whole(colour.RGBBlue());
    case ColorType::HLS:
        return "H:" + whole(colour.HLSHue()) + " L:" + whole(colour.HLSLightness()) +
               " S:" + whole(colour.HLSSaturation());
    case ColorType::HSB:
        return "H:" + whole(colour.HSBHue()) + " S:" + whole(colour.HSBSaturation()) +
               " B:" + whole(colour.HSBBrightness());
    case ColorType::Lab:
        return "L:" + whole(colour.LabLightness()) + " A:" + whole(colour.LabA()) +
               " B:" + whole(colour.LabB());
    case ColorType::YIQ:
        return "Y:" + whole(colour.YIQLuma()) + " I:" + whole(colour.YIQChromaI()) +
               " Q:" + whole(colour.YIQChromaQ());
    default: return std::nullopt;
    }
}

// The keys are pieces of the texts built by colourDescription and Collector: "RGB色" gives "R:",
// which is found in "R:255 G:0 B:0". Change a prefix there and the key here must follow.
std::string filterKey(const std::string& item) {
    static const std::pair<const char*, const char*> kKeys[] = {
        {"PANTONE色", "PANTONE"}, {"自定色", "◎"}, {"CMYK色", "C:"}, {"RGB色", "R:"}, {"Gray色", "Gray"}};
    for (const auto& [shown, key] : kKeys)
        if (item == shown) return key;
    return "";
}

std::vector<ListColour> collectColours(HostDocument document, const CollectOptions& options) {
    Collector collector(options.allColours);
    for (const HostPage& page : pagesOf(document, options.allPages))
        for (const HostShape& shape : shapesOf(page)) collector.shape(shape);
    return collector.take();
}

// Strips all three tokens, then appends those the name had plus the new one in fixed order.
// "box②MV_F_No" with the trap token becomes "box①MV_No②MV_F_No", and adding a token twice leaves
// it there once.
std::string withToken(const std::string& name, const char* token) {
    std::string own = name;
    for (const char* each : {kTrapToken, kFillToken, kOutlineToken}) own = erased(own, each);
    for (const char* each : {kTrapToken, kFillToken, kOutlineToken})
        if (std::string(each) == token || name.find(each) != std::string::npos) own += each;
    return own;
}

Tally applyListColours(HostDocument document, const std::vector<ListColour>& colours,
                       const ListActionOptions& options) {
    Tally tally;
    // With nothing to match, leaves before the document's unit is touched.
    if (colours.empty()) return tally;
    const Matcher matcher(colours);
    const Unit unit = document.Unit();
    document.SetUnit(Unit::Millimetre);
    for (const HostPage& page : pagesOf(document, options.allPages))
        for (const HostShape& shape : shapesOf(page))
            attempt(tally, [&] { applyTo(shape, matcher, options); });
    document.SetUnit(unit);
    return tally;
}

// Undoes by token, each token on its own, so a shape carrying several has each effect taken back.
// Unmarked shapes are left alone.
Tally restoreMarks(HostDocument document) {
    Tally tally;
    CommandScope command(document, "还原包肥");
    for (const HostPage& page : document.Pages().Items())
        for (HostShape shape : shapesOf(page))
            attempt(tally, [&] {
                // The tokens are cut from this copy, and the name is written back once at the end,
                // only if it changed.
                std::string name = shape.Name();
                if (name.find(kTrapToken) != std::string::npos) {
                    shape.SetOverprintOutline(false);
                    shape.Outline().SetNoOutline();
                    name = erased(name, kTrapToken);
                }
                if (name.find(kFillToken) != std::string::npos) {
                    shape.SetOverprintFill(false);
                    name = erased(name, kFillToken);
                }
                if (name.find(kOutlineToken) != std::string::npos) {
                    shape.SetOverprintOutline(false);
                    name = erased(name, kOutlineToken);
                }
                if (name != shape.Name()) shape.SetName(name);
            });
    return tally;
}

}  // namespace ovelin
