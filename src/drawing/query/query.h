#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "drawing/colour/colour.h"
#include "drawing/model/shape.h"
#include "host/kinds.h"

// The shape query language. A query is a condition on one shape:
//
//   @fill.color.isWhite or @outline.color.isWhite
//   !@com.powerclip.IsNull
//   @outline.width >= {0.001 mm} and @outline.width <= {0.2 mm}
//   @type = 'text:artistic' and @com.text.story.font = 'Arial'
//
// "@" names a property by a dotted path, whose case does not matter. Literals are numbers, texts in single
// or double quotes (a doubled quote stands for itself), lengths in braces ("{ .2 mm}"; mm, cm, in, pt,
// or none for the document's unit) and true/false. Comparisons are = (also ==), <> (also !=), <, <=, >
// and >=; lengths are equal within 0.001 mm. Arithmetic (+ - * /) binds tighter than comparisons, which
// bind tighter than not (also !), then and (also &&), then or (also ||); parentheses group. A property
// that the shape does not have makes its comparison false, and is false as a condition.

namespace ovelin::drawing {

/// A length, always in millimetres.
struct QueryLength {
    double millimetres = 0;
    bool operator==(const QueryLength&) const = default;
};

/// What a property has: nothing (monostate) when the subject lacks it.
using QueryValue = std::variant<std::monostate, bool, double, QueryLength, std::string, Colour>;

/// Whatever a query can be asked about.
class QuerySubject {
public:
    virtual ~QuerySubject() = default;
    /// The value at a lower-case dotted path such as "outline.width". A colour may stand for all the paths
    /// below it: when "fill.color.rgb.r" is missing, the query asks for "fill.color" and reads the colour.
    virtual QueryValue property(std::string_view path) const = 0;
};

/// A colour's own properties: isWhite, isGray, isCMYK, isSpot, name, type ("cmyk", "rgb"...), tint, and the
/// components of its model, such as cmyk.c or rgb.r (missing in other models). `path` is lower case.
QueryValue colourProperty(const Colour& colour, std::string_view path);

/// A parsed query, cheap to copy and safe to share between threads.
class Query {
public:
    /// Throws HostError with a Chinese message that names the position of a malformed query. An empty one
    /// matches everything.
    static Query parse(std::string_view text);

    const std::string& text() const { return text_; }
    bool isEmpty() const { return !root_; }
    /// Bare numbers that stand for lengths are in `unit`.
    bool matches(const QuerySubject& subject, Unit unit = Unit::Millimetre) const;

    struct Node;

private:
    std::string text_;
    std::shared_ptr<const Node> root_;
};

/// Where a shape lies, for the properties that depend on it.
struct ShapeQueryContext {
    Matrix parent;     ///< From the shape's parent's space to its page's.
    Point pageCorner;  ///< The lower-left corner of the page, in the page's space.
};

/// A shape value as a query subject. Properties: type ("rectangle", "ellipse", "curve", "polygon",
/// "bitmap", "text:artistic", "text:paragraph", "group", "embedded"...), name, locked, fill.type ("none",
/// "uniform", "fountain", "pattern"), fill.color (uniform fills only), fill.overprint, outline.type ("none",
/// "solid"), outline.color, outline.width (0 without an outline), outline.overprint, left, right, top,
/// bottom, width and height (of the tight bounds, from the page's lower-left corner), com.powerclip.isnull,
/// com.powerclip.count, com.text.story.font and com.text.story.size (when the whole text has one),
/// com.text.story.text.
class ShapeSubject final : public QuerySubject {
public:
    ShapeSubject(const Shape& shape, const ShapeQueryContext& context = {})
        : shape_(shape), context_(context) {}
    /// A shape by its own properties, its `contents` null, as a document keeps it: `whole` gives it with
    /// its members or contents, and `place` where it lies, each only when a property first needs it.
    ShapeSubject(const Shape& own, const std::function<const Shape&()>& whole,
                 const std::function<ShapeQueryContext()>& place)
        : shape_(own), whole_(&whole), place_(&place) {}
    QueryValue property(std::string_view path) const override;

private:
    const ShapeQueryContext& context() const {
        if (!context_) context_ = (*place_)();
        return *context_;
    }
    const Shape& whole() const { return whole_ ? (*whole_)() : shape_; }

    const Shape& shape_;
    const std::function<const Shape&()>* whole_ = nullptr;
    const std::function<ShapeQueryContext()>* place_ = nullptr;
    mutable std::optional<ShapeQueryContext> context_;
};

/// Whether the shape matches the query, where it lies as `context` says.
bool matchesQuery(const Query& query, const Shape& shape, const ShapeQueryContext& context = {},
                  Unit unit = Unit::Millimetre);
/// The same for a shape by its own properties, asking `whole` for it with its members or contents and
/// `place` where it lies only if the query needs to know.
bool matchesQuery(const Query& query, const Shape& own, const std::function<const Shape&()>& whole,
                  const std::function<ShapeQueryContext()>& place, Unit unit = Unit::Millimetre);

}  // namespace ovelin::drawing
