#pragma once

#include <optional>
#include <string>

#include "addin/pages/pages.h"

// Select same: the objects of the document that are like a reference object in the properties the
// person ticks, found with one shape query per page, and selected, deleted, stripped of their outline
// or hidden. Hidden objects go into the quick commands' hidden-object containers (addin/quick/quick.h),
// and come out again with showAllHidden.

namespace ovelin {

/// The ticked boxes.
struct SameCriteria {
    bool font = false;           ///< "字体"
    bool fontSize = false;       ///< "字号"
    bool fill = false;           ///< "填充": same fill colour, or no uniform fill.
    bool outlineColour = false;  ///< "边色"
    bool size = false;           ///< "尺寸": width and height.
    bool type = false;           ///< "类型": the shape type, which leaves font, font size and position out.
    bool outlineWidth = false;   ///< "边粗"
    bool position = false;       ///< "位置": left and top.
    bool allPages = false;       ///< "全部页": every page, not the active one.
    bool custom = false;         ///< "自定": the custom colour and size stand in for a reference.
    bool inArea = false;         ///< "按选取": only among the shapes of an area the person drags.

    /// Whether any of the eight property boxes is ticked.
    bool any() const {
        return font || fontSize || fill || outlineColour || size || type || outlineWidth || position;
    }
};

/// What a search compares with, in millimetres and points.
struct SameReference {
    std::string fillColour;     ///< The uniform fill colour's text (HostColor::ToString); empty for none.
    std::string outlineColour;  ///< Empty without an outline.
    double outlineWidth = 0;
    double width = 0;  ///< Rounded to 3 decimals.
    double height = 0;
    double left = 0;
    double top = 0;
    std::string fontName;  ///< Of a text; empty otherwise.
    double fontSize = 0;   ///< Rounded to 3 decimals; 0 for no text.
    ShapeType type = ShapeType::Any;
};

/// The values of a reference shape, read in millimetres.
SameReference referenceOf(HostShape shape);

/// The custom values: `colour` for fill and outline, the typed width and height. None when a size is
/// needed (`needSize`) and a typed one is not a number.
std::optional<SameReference> customReference(const HostColor& colour, const std::string& width,
                                             const std::string& height, bool needSize);

/// A text as a quoted literal of the query language, whatever it holds: "O'Neil" gives 'O''Neil'.
std::string queryText(const std::string& text);

/// The query for the ticked boxes, clause by clause in the order font, font size, fill, outline colour,
/// outline width, size, position, joined by "and"; the text clauses test for (artistic or paragraph)
/// text first. With `type` only fill, outline colour, outline width and size count. Every value is
/// written as a number or a quoted literal, so nothing of a name or colour text can change its meaning.
std::string sameQuery(const SameCriteria& criteria, const SameReference& reference);

/// One search: the shape type (Any for all) and the query.
struct SameSearch {
    ShapeType type = ShapeType::Any;
    std::string query;
};

enum class SameAction { Select = 1, Delete = 2, RemoveOutline = 3, Hide = 4 };

struct SameOptions {
    SameCriteria criteria;
    /// Runs this search again in place of one built from a reference ("重选").
    std::optional<SameSearch> repeat;
    HostColor customColour;  ///< With criteria.custom.
    std::string customWidth;
    std::string customHeight;
};

struct SameResult {
    PageToolResult tool;
    /// The search that ran, for the next "重选"; none when the command stopped before searching.
    std::optional<SameSearch> search;
    int found = 0;        ///< Shapes found on all pages searched.
    bool missed = false;  ///< The dragged area held no shape: the caller beeps.
};

/// The whole command as one undo step "选取相同" (none for a selection, which changes nothing). With
/// criteria.inArea it first waits for the person to drag an area on the active page. Searches the active
/// page, or every page in order, at every depth (group members and clip contents), and ends on the page
/// that was active. Select and RemoveOutline leave the found shapes of the active page selected.
SameResult selectSame(HostDocument document, SameAction action, const SameOptions& options);

/// Takes every hidden object of the active page out of its marker and deletes the marker, as one undo
/// step "全部显示"; nothing stays selected.
PageToolResult showAllHidden(HostDocument document);

/// What the eyedropper takes from the shape under a point of the active page: the colour of the
/// front-most shape there at any depth (its uniform fill, or with `outline` its outline), and the size
/// of the shape that a click picks among the top-level ones, seen through groups. None when nothing is
/// there; colour null when the shape has no such colour.
struct SamePick {
    HostColor colour;
    double width = 0;
    double height = 0;
};
std::optional<SamePick> pickSameReference(HostDocument document, double x, double y, bool outline);

}  // namespace ovelin
