/*
 * Lists the ink plates of a page or selection and hides single plates on screen through covers on
 * a locked master layer, leaving the fills and outlines of the artwork as they are. collectPlates
 * reads the process plates from the host's print separations and the spot plates from a scan of
 * the shapes. That scan also switches on overprint for pure black and tags the shape's name, which
 * untagBlackOverprint later uses to undo it. buildOverlay makes the covers from the plate list,
 * and setPlateHidden afterwards finds one by its name, so it has an effect only once an overlay
 * exists.
 */
#include "addin/sepview/plates.h"

#include <algorithm>
#include <exception>

#include "addin/colour/colours.h"
#include "addin/shared/command.h"
#include "addin/shared/layers.h"
#include "addin/shared/walk.h"

namespace ovelin {

PreviewStep::PreviewStep(HostDocument document)
    : document_(document), exceptions_(std::uncaught_exceptions()) {
    // The command group is opened inside the unrecorded stretch, and the destructor closes the two
    // in the reverse order.
    document_.BeginUnrecorded();
    document_.BeginCommandGroup("");
}

PreviewStep::~PreviewStep() {
    try {
        // Compared with the count at the start, not with zero, so a step made while another
        // exception is already unwinding can still end normally. Made at count 1 and left at 1, it
        // keeps its changes; a throw out of its own scope makes the count 2 and rolls them back.
        // Exceptions caught inside the scope do not count.
        if (std::uncaught_exceptions() > exceptions_)
            document_.RollbackCommandGroup();
        else
            document_.EndCommandGroup();
        document_.EndUnrecorded();
    } catch (const HostError&) {
        // The document went away meanwhile: nothing of it is left to record.
    }
}
namespace {

// printName is matched against the plates of the host's print settings. name is the key used for
// everything after that: plate lists, hidden sets and the names of the covers.
struct ProcessPlate {
    const char* printName;
    const char* name;
    const char* colour;
    const char* letter;
    HostCmyk cmyk;
};
constexpr ProcessPlate kProcessPlates[] = {
    {"Cyan", "青色", "CMYK,USER,100,0,0,0,0", "C", {100, 0, 0, 0}},
    {"Magenta", "品红", "CMYK,USER,0,100,0,0,0", "M", {0, 100, 0, 0}},
    {"Yellow", "黄色", "CMYK,USER,0,0,100,0,0", "Y", {0, 0, 100, 0}},
    {"Black", "黑色", "CMYK,USER,0,0,0,100,0", "K", {0, 0, 0, 100}},
};

// Takes the name as plateName returns it: "青色" is found, "Cyan" is not. Null means a spot ink.
const ProcessPlate* processPlate(const std::string& name) {
    for (const ProcessPlate& plate : kProcessPlates)
        if (name == plate.name) return &plate;
    return nullptr;
}

// A tag follows the shape's own name after this mark; untagging cuts the name there.
constexpr const char* kTagMark = "#";

// With F for the fill tag and O for the outline tag, "logo" becomes "logo#F" and then "logo#F,O",
// or "logo#O" when only the outline is tagged. The search is for the fill tag, so the fill has to
// be tagged before the outline, as scanShape does.
void tag(HostShape shape, const char* tagText) {
    std::string name = shape.Name();
    const size_t mark = name.find(std::string(kTagMark) + kFillTag);
    if (mark == std::string::npos)
        name += std::string(kTagMark) + tagText;
    else
        name += std::string(",") + tagText;
    shape.SetName(name);
}

// Black is 0, 0, 0, 100 here, so neither a 90% black nor a black mixed with other inks counts.
bool isPureBlack(const HostColor& colour, const HostColor& black) {
    return colour.Type() == ColorType::CMYK && colour.IsSame(black);
}

class SpotList {
public:
    void note(const HostColor& colour) {
        if (colour.IsNull() || !colour.IsSpot()) return;
        const std::string name = colour.Name();
        // The first sighting of a name wins. A spot met at 30% and again at 70% gives one plate.
        if (!names_.insert(name).second) return;
        // The tint is set on a clone, so the colour read from the shape is not altered.
        HostColor solid = colour.Clone();
        solid.SetTint(100);  // the plate, not one tint of it
        plates_.push_back({name, solid.ToString()});
    }
    // Moves the plates out but keeps the names, so it belongs after the last note: a colour noted
    // before would not be listed again.
    std::vector<Plate> take() { return std::move(plates_); }
    /// A name already listed, as a whole.
    void known(const std::string& name) { names_.insert(name); }

private:
    std::set<std::string> names_;
    std::vector<Plate> plates_;
};

void scanShape(HostShape shape, SpotList& spots, const HostColor& black) {
    const bool group = shape.Type() == ShapeType::Group;
    const HostFill fill = shape.Fill();
    const HostColor fillColour = fill.UniformColor();
    spots.note(fillColour);
    // Overprint that is already on gets no tag, so that untagBlackOverprint leaves the person's
    // own setting alone. Groups are searched for spots but are neither changed nor tagged.
    if (!group && isPureBlack(fillColour, black) && !shape.OverprintFill()) {
        shape.SetOverprintFill(true);
        tag(shape, kFillTag);
    }
    const HostOutline outline = shape.Outline();
    if (outline.Type() == OutlineType::Solid) {
        const HostColor outlineColour = outline.Color();
        spots.note(outlineColour);
        if (!group && isPureBlack(outlineColour, black) && !shape.OverprintOutline()) {
            shape.SetOverprintOutline(true);
            tag(shape, kOutlineTag);
        }
    }
    if (fill.Type() == FillType::Fountain) {
        const HostFountainColors stops = fill.Fountain().Colors();
        for (int index = 1, count = stops.Count(); index <= count; ++index)
            spots.note(stops.Item(index).Color());
    }
    for (const HostColor& ink : inksInside(shape)) spots.note(ink);
    // The type is tested first, so Bitmap is asked for on bitmaps alone. A duotone keeps its inks
    // in its palette, where the fill and outline do not show them.
    if (shape.Type() == ShapeType::Bitmap && shape.Bitmap().Mode() == ImageMode::Duotone) {
        const HostBitmapPalette inks = shape.Bitmap().Palette();
        for (int index = 1, count = inks.Count(); index <= count; ++index)
            spots.note(inks.Item(index).Color());
    }
    if (shape.Type() == ShapeType::Text)
        forEachColour(shape, {.fills = true, .fountains = false, .outlines = true, .characters = true},
                      [&](HostColor colour, ColourPart) { spots.note(colour); });
}

std::vector<HostShape> everyShape(const HostPage& page) {
    return shapesWithClips(page.FindShapes("", ShapeType::Any, false), true);
}

HostShape findOnLayer(const HostLayer& layer, const std::string& name) {
    return layer.FindShape(name, ShapeType::Any, 0, true);
}

// The border is drawn while the black plate is hidden and has no outline otherwise.
void outlinePage(HostShape border, bool outlined) {
    if (!outlined) {
        border.Outline().SetNoOutline();
        return;
    }
    HostOutlineProperties properties;
    properties.width = 0.001;
    properties.color = HostApplication().CreateCMYKColor(0, 0, 0, 80);
    border.Outline().SetProperties(properties);
}

// The layer stays locked against the person's edits; the preview unlocks it while it changes it.
class Unlocked {
public:
    explicit Unlocked(HostLayer layer) : layer_(std::move(layer)) { layer_.SetEditable(true); }
    // A destructor must not let an exception out, so a failing call is swallowed, for instance
    // when the layer is gone by then.
    ~Unlocked() {
        try {
            layer_.SetEditable(false);
        } catch (const HostError&) {
        }
    }

private:
    HostLayer layer_;
};

}  // namespace

std::string plateName(const std::string& printName) {
    for (const ProcessPlate& plate : kProcessPlates)
        if (printName == plate.printName) return plate.name;
    // Any other name comes back unchanged, so spot inks keep theirs.
    return printName;
}

bool isProcessPlate(const std::string& name) { return processPlate(name) != nullptr; }

// The letters follow the order of the names, and spot inks add nothing. Each process plate adds
// exactly one character, which plateCountCaption relies on when it takes the length as a count.
std::string processLetters(const std::vector<std::string>& names) {
    std::string letters;
    for (const std::string& name : names)
        if (const ProcessPlate* plate = processPlate(name)) letters += plate->letter;
    return letters;
}

// Four process plates and two spots give "4C + 2S  共6个色"; the four alone give "4C  共4个色".
std::string plateCountCaption(const std::vector<std::string>& names) {
    const long long all = static_cast<long long>(names.size());
    const long long process = static_cast<long long>(processLetters(names).size());
    std::string caption = std::to_string(process) + "C";
    if (all > process)
        caption += " + " + std::to_string(all - process) + "S  共";
    else
        caption += "  共";
    return caption + std::to_string(all) + "个色";
}

std::vector<Plate> collectPlates(HostDocument document, bool selectionOnly) {
    std::vector<Plate> plates;
    SpotList spots;
    HostPrintSettings print = document.PrintSettings();
    // The range is the document's for its next print and publish too: it is put back below.
    const PrintRange range = print.PrintRange();
    // Set before the plates are read, so that they answer for the selection or the current page
    // and not for the range last used.
    print.SetPrintRange(selectionOnly ? PrintRange::Selection : PrintRange::CurrentPage);
    HostSeparations separations = print.Separations();
    const bool enabled = separations.Enabled();
    separations.SetEnabled(true);
    const HostSeparationPlates printPlates = separations.Plates();
    for (int index = 1, count = printPlates.Count(); index <= count; ++index) {
        const HostSeparationPlate plate = printPlates.Item(index);
        if (!plate.Enabled() || plate.Name().empty()) continue;
        const std::string name = plateName(plate.Name());
        const ProcessPlate* process = processPlate(name);
        if (!process) continue;  // a spot ink gets its row, and its colour, from the scan
        // Keeps the scan from adding a second row for a spot ink that bears the name of a process
        // plate.
        spots.known(name);
        plates.push_back({name, process->colour});
    }
    // Both print settings are put back before the scan starts, so trouble with a shape cannot
    // leave them changed.
    separations.SetEnabled(enabled);
    print.SetPrintRange(range);

    HostColor black = HostApplication().CreateCMYKColor(0, 0, 0, 100);
    const std::vector<HostShape> shapes =
        selectionOnly ? shapesWithClips(document.SelectionRange(), true) : everyShape(document.ActivePage());
    for (const HostShape& shape : shapes) {
        try {
            scanShape(shape, spots, black);
        } catch (const HostError&) {
            // A shape that cannot be read adds nothing.
        }
    }
    // Process plates come first, in the host's order, then the spots in the order in which the
    // scan met them.
    for (Plate& spot : spots.take()) plates.push_back(std::move(spot));
    return plates;
}

void untagBlackOverprint() {
    HostApplication application;
    const HostDocuments documents = application.Documents();
    for (int index = 1; index <= documents.Count(); ++index) {
        HostDocument document = documents.Item(index);
        // One step for each open document, so that each is closed or rolled back by itself.
        PreviewStep step(document);
        for (const HostPage& page : document.Pages().Items()) {
            for (HostShape shape : everyShape(page)) {
                try {
                    const std::string name = shape.Name();
                    // The search includes the start of the tag, so a shape that the person named
                    // "A#1" is passed over. Reading the tags from the mark onwards keeps the
                    // shape's own name out of the test.
                    const size_t mark = name.find(std::string(kTagMark) + "CD_Ov");
                    if (mark == std::string::npos) continue;
                    const std::string tags = name.substr(mark);
                    if (tags.find(kFillTag) != std::string::npos) shape.SetOverprintFill(false);
                    if (tags.find(kOutlineTag) != std::string::npos) shape.SetOverprintOutline(false);
                    // The name is cut last. If switching off an overprint fails, the tag is still
                    // there for a later run.
                    shape.SetName(name.substr(0, mark));
                } catch (const HostError&) {
                }
            }
        }
    }
}

bool isOverlayLayer(const HostLayer& layer) {
    // The name alone is not enough to claim a layer that removeOverlay will delete. It must also
    // be a master layer, and one shape without the prefix rules it out. kPageBorder therefore has
    // to start with the prefix too. An empty layer with the right name passes.
    if (layer.Name() != kScratchLayer || !layer.Master()) return false;
    const HostShapes shapes = layer.Shapes();
    for (int index = 1, count = shapes.Count(); index <= count; ++index)
        if (!shapes.Item(index).Name().starts_with(kOverlayPrefix)) return false;
    return true;
}

HostLayer overlayLayer(HostDocument document) {
    for (const HostLayer& layer : document.MasterPage().Layers().Items())
        if (isOverlayLayer(layer)) return layer;
    return {};
}

bool removeOverlay(HostDocument document) {
    bool removed = false;
    // Searches afresh after each deletion and so also clears several overlays, without walking a
    // list that has just changed.
    for (HostLayer layer = overlayLayer(document); !layer.IsNull(); layer = overlayLayer(document)) {
        layer.Delete();
        removed = true;
    }
    return removed;
}

void removeOverlays() {
    const HostDocuments documents = HostApplication().Documents();
    for (int index = 1; index <= documents.Count(); ++index) {
        // The try sits inside the loop, so a document that fails does not keep the others from
        // being cleared.
        try {
            HostDocument document = documents.Item(index);
            PreviewStep step(document);
            removeOverlay(document);
        } catch (const HostError&) {
        }
    }
}

HostLayer buildOverlay(HostDocument document, const std::vector<Plate>& plates,
                       const std::set<std::string>& hidden, bool selectionOnly) {
    PreviewStep step(document);
    const Unit unit = document.Unit();
    document.SetUnit(Unit::Millimetre);
    removeOverlay(document);
    HostPage page = document.ActivePage();
    // Remembered because making a layer can change the active one; it is activated again at the
    // end.
    HostLayer active = page.ActiveLayer();
    const HostShapeRange extent =
        selectionOnly ? document.SelectionRange() : page.FindShapes("", ShapeType::Any, false);
    // The margin is shared between both sides. On a page, artwork that starts at x = 10 and is 200
    // wide gets a cover from -490 that is 1200 wide. A selection is covered exactly.
    const double margin = selectionOnly ? 0 : 1000;
    Box box{0, 0, page.Width(), page.Height()};
    if (extent.Count() > 0) box = extent.GetBoundingBox();

    HostLayer layer = document.MasterPage().CreateLayer(kScratchLayer);
    // Above every layer of the page, so that no artwork keeps a hidden plate.
    const std::vector<HostLayer> layers = page.AllLayers().Items();
    // Goes from the end of the list and stops at the first layer that is neither special nor the
    // new one, which as a master layer can appear in the list itself.
    for (auto above = layers.rbegin(); above != layers.rend(); ++above)
        if (!above->IsSpecial() && !(*above == layer)) {
            layer.MoveAbove(*above);
            break;
        }
    HostShape frame = layer.CreateRectangle2(box.x - margin / 2, box.y - margin / 2, box.width + margin,
                                             box.height + margin);
    frame.Fill().ApplyNoFill();
    frame.Outline().SetNoOutline();
    // The frame is the pattern for the covers: its merge mode is set before the duplicates are
    // made, so each cover inherits it. Filled with a plate's colour, a cover takes that ink out of
    // what lies below.
    HostTransparency transparency = frame.Transparency();
    transparency.ApplyUniformTransparency(0);
    transparency.SetAppliedTo(TransparencyTarget::FillAndOutline);
    transparency.SetMergeMode(MergeMode::RemoveInks);
    HostApplication application;
    for (const Plate& plate : plates) {
        if (plate.colour.empty()) continue;
        HostShape cover = frame.Duplicate();
        // Shown plates get a cover as well, without a fill, so that setPlateHidden only has to
        // change the fill.
        if (hidden.contains(plate.name))
            cover.Fill().ApplyUniformFill(application.CreateColorFromString(plate.colour));
        cover.SetName(kOverlayPrefix + plate.name);
    }
    // With the covers made, the pattern becomes the page border. It loses the ink-removing
    // transparency and shrinks to the page, even when the covers follow a selection.
    frame.SetName(kPageBorder);
    frame.Transparency().ApplyNoTransparency();
    frame.SetSize(page.Width(), page.Height());
    frame.AlignToPageCenter(Align::Centre);
    frame.OrderToFront();
    outlinePage(frame, hidden.contains("黑色"));
    // Locked only after the last change to its shapes; later changes go through Unlocked.
    layer.SetEditable(false);
    layer.SetPrintable(false);
    active.Activate();
    document.SetUnit(unit);
    return layer;
}

void setPlateHidden(HostDocument document, const Plate& plate, bool hidden) {
    const HostLayer layer = overlayLayer(document);
    if (layer.IsNull()) return;
    PreviewStep step(document);
    // Declared after the step, so it is destroyed first and the layer is locked again before the
    // step closes.
    Unlocked unlocked(layer);
    HostShape cover = findOnLayer(layer, kOverlayPrefix + plate.name);
    // A plate without a colour got no cover in buildOverlay, so finding none is normal.
    if (!cover.IsNull()) {
        if (hidden && !plate.colour.empty())
            cover.Fill().ApplyUniformFill(HostApplication().CreateColorFromString(plate.colour));
        else
            cover.Fill().ApplyNoFill();
    }
    if (plate.name == "黑色")
        if (HostShape border = findOnLayer(layer, kPageBorder); !border.IsNull()) outlinePage(border, hidden);
}

}  // namespace ovelin
