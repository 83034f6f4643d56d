#pragma once

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drawing/model/shape.h"

namespace ovelin::drawing {

inline constexpr char kFirstLayerName[] = "图层 1";

enum class LayerRole { Ordinary, Guides, Desktop };

struct LayerInfo {
    static constexpr int kAboveAll = std::numeric_limits<int>::max();

    std::string name = kFirstLayerName;
    LayerRole role = LayerRole::Ordinary;
    bool visible = true;
    bool printable = true;
    bool editable = true;
    /// Of a master layer: how many of a page's ordinary layers lie below it.
    int level = kAboveAll;

    bool operator==(const LayerInfo&) const = default;
};

/// The transparency group that a page of a PDF blends its artwork in, as the file gave it to the page: a
/// page opened from that file keeps it as its own, unclipped too, so that what blends on it blends alike.
struct PageGroup {
    /// Gray, RGB or CMYK, with the profile of an ICC-based space; None for a group that names no space,
    /// which blends in the press's.
    ColorType space = ColorType::None;
    Shared<ColourProfile> profile;
    bool knockout = false;

    bool operator==(const PageGroup&) const = default;
};

struct PageInfo {
    std::string name;
    std::optional<Size> size;  ///< In millimetres. Without one a page follows the master, which has one.
    std::optional<PageGroup> group;

    bool operator==(const PageInfo&) const = default;
};

/// The printing condition that a PDF's colours were made for, as its catalogue names it: what a PDF/X job
/// tells the printer. Text is UTF-8.
struct OutputIntent {
    std::string subtype = "GTS_PDFX";  ///< /S: GTS_PDFX, GTS_PDFA1, ISO_PDFE1...
    std::string identifier;            ///< /OutputConditionIdentifier, such as "FOGRA39".
    std::string condition;             ///< /OutputCondition.
    std::string registry;              ///< /RegistryName.
    std::string info;                  ///< /Info.
    /// The bytes of the /DestOutputProfile, null without one, and the components it measures.
    std::shared_ptr<const std::string> profile;
    int components = 0;

    bool operator==(const OutputIntent& other) const {
        return subtype == other.subtype && identifier == other.identifier && condition == other.condition &&
               registry == other.registry && info == other.info && components == other.components &&
               (profile == other.profile || (profile && other.profile && *profile == *other.profile));
    }
};

/// What a document keeps besides its pages. Changing it is no undo step.
struct DocumentInfo {
    Unit unit = Unit::Millimetre;
    Point originShift;                               ///< Of the API's origin from a page's lower-left corner.
    std::map<std::string, std::string> pdfSettings;  ///< By option name.
    /// Those of the first PDF opened that names any; published with the pages, however much of them was
    /// parsed or changed.
    std::vector<OutputIntent> outputIntents;

    bool operator==(const DocumentInfo&) const = default;
};

struct Layer {
    LayerInfo info;
    std::vector<Shape> shapes;  ///< Back to front.

    bool operator==(const Layer&) const = default;
};

struct Page {
    PageInfo info;
    std::vector<Layer> layers;  ///< Bottom to top. Document adds the special ones where they are missing.

    bool operator==(const Page&) const = default;
};

/// A whole document as a plain value: what files are read into and written from.
struct Drawing {
    DocumentInfo info;
    Page master = {.info = {.size = Size{210, 297}}};
    std::vector<Page> pages;

    bool operator==(const Drawing&) const = default;
};

/// Shapes, back to front, and the part of their space that is wanted: one page of a PDF, or one picture.
struct Scene {
    Box area;
    std::vector<Shape> shapes;
};

}  // namespace ovelin::drawing
