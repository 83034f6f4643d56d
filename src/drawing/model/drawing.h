#pragma once

#include <limits>
#include <map>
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

struct PageInfo {
    std::string name;
    std::optional<Size> size;  ///< In millimetres. Without one a page follows the master, which has one.

    bool operator==(const PageInfo&) const = default;
};

/// What a document keeps besides its pages. Changing it is no undo step.
struct DocumentInfo {
    Unit unit = Unit::Millimetre;
    Point originShift;                               ///< Of the API's origin from a page's lower-left corner.
    std::map<std::string, std::string> pdfSettings;  ///< By option name.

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
