/*
 * Finds the shapes that share chosen properties with a reference and selects, deletes, hides or
 * strips them of their outline. A reference shape or custom values become a SameReference,
 * sameQuery turns that into query text, and selectSame runs the query page by page before acting
 * on the collected matches. The search that ran is handed back, so a caller can pass it in again
 * without a reference. Two smaller entry points bring hidden objects back and read a colour and
 * size from the shape under a point. Lengths are handled in millimetres, which selectSame sets as
 * the document unit before reading any.
 */
#include "addin/objects/select_same.h"

#include <algorithm>
#include <vector>

#include "addin/quick/quick.h"
#include "addin/shared/command.h"
#include "addin/shared/numbers.h"
#include "addin/shared/walk.h"

namespace ovelin {
namespace {

// Stands ahead of the font and size comparisons, so that these count for text shapes alone.
constexpr const char* kTextTest = "(@type = 'text:artistic' or @type = 'text:paragraph')";

std::string length(double millimetres) { return "{" + formatNumber(millimetres) + " mm}"; }

// An empty colour stands for "none": "fill" with "" gives @fill.type = 'none', and with a colour
// text gives @fill.color = followed by the quoted text.
std::string colourClause(std::string property, const std::string& colour) {
    property.insert(0, "@");
    property += colour.empty() ? ".type = 'none'" : ".color = ";
    if (!colour.empty()) property += queryText(colour);
    return property;
}

// What the search finds on the active page: at every depth, among the area's shapes, or, while a clip
// is being edited, among those of the layer being edited.
HostShapeRange matchesOnPage(HostDocument document, const std::optional<HostShapeRange>& area,
                             const SameSearch& search) {
    HostShapeRange found;
    // The plain case lets the page be searched directly. With an area or an open clip, the
    // candidates are first gathered at every depth.
    if (!area && !document.IsEditing()) {
        found.AddShapes(deepFind(document.ActivePage(), "", search.type, search.query));
        return found;
    }
    HostShapeRange scope;
    scope.AddShapes(deepShapes(area ? *area : document.ActiveLayer().Shapes().All()));
    // The search is not recursive, because `scope` already holds the nested shapes as entries of
    // their own.
    return scope.Shapes().FindShapes("", search.type, false, search.query);
}

// Whether a group or clip that holds the shape is among `ids`, which are sorted.
bool heldByOneOf(HostShape shape, const std::vector<HostId>& ids) {
    // Climbs one holder at a time, the group first and the clip container when there is no group,
    // until a holder is among the ids or none is left. The shape's own id is not tested.
    for (;;) {
        HostShape parent = shape.ParentGroup();
        if (parent.IsNull()) parent = shape.ParentPowerClip();
        if (parent.IsNull()) return false;
        if (std::binary_search(ids.begin(), ids.end(), parent.Id())) return true;
        shape = parent;
    }
}

}  // namespace

std::string queryText(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

SameReference referenceOf(HostShape shape) {
    SameReference reference;
    reference.type = shape.Type();
    HostFill fill = shape.Fill();
    if (fill.Type() == FillType::Uniform) reference.fillColour = fill.UniformColor().ToString();
    HostOutline outline = shape.Outline();
    // Without an outline the colour stays empty and the width 0, and those are the values the
    // clauses then compare with.
    if (outline.Type() != OutlineType::None) {
        reference.outlineColour = outline.Color().ToString();
        reference.outlineWidth = outline.Width();
    }
    reference.width = roundTo(shape.Width(), 3);
    reference.height = roundTo(shape.Height(), 3);
    const Box box = shape.GetBoundingBox();
    reference.left = box.x;
    // The box's y is its lower edge and y grows upwards: y = 10 with a height of 30 gives a top of
    // 40.
    reference.top = box.y + box.height;
    if (reference.type == ShapeType::Text) {
        HostTextRange text = shape.Text().Range();
        reference.fontName = text.FontName();
        reference.fontSize = roundTo(text.FontSize(), 3);
    }
    return reference;
}

// One custom colour serves as both fill and outline; a null colour or one of type None leaves both
// empty, which the query reads as "none". The sizes count as a pair: if either text is no number,
// neither is taken, and the result is none just when the size is needed.
std::optional<SameReference> customReference(const HostColor& colour, const std::string& width,
                                             const std::string& height, bool needSize) {
    SameReference reference;
    if (!colour.IsNull() && colour.Type() != ColorType::None)
        reference.fillColour = reference.outlineColour = colour.ToString();
    const std::optional<double> w = strictNumber(width), h = strictNumber(height);
    if (w && h) {
        reference.width = *w;
        reference.height = *h;
    } else if (needSize) {
        return std::nullopt;
    }
    return reference;
}

std::string sameQuery(const SameCriteria& criteria, const SameReference& reference) {
    std::vector<std::string> clauses;
    // A ticked type switches off the text and position clauses, even when their boxes are ticked
    // as well.
    const bool textTests = !criteria.type;
    if (textTests && (criteria.font || criteria.fontSize)) {
        std::string clause = kTextTest;
        if (criteria.font) {
            clause += " and @com.text.story.font = ";
            clause += queryText(reference.fontName);
        }
        if (criteria.fontSize) {
            clause += " and @com.text.story.size = ";
            clause += formatNumber(reference.fontSize);
        }
        clauses.push_back(std::move(clause));
    }
    if (criteria.fill) clauses.push_back(colourClause("fill", reference.fillColour));
    if (criteria.outlineColour) clauses.push_back(colourClause("outline", reference.outlineColour));
    if (criteria.outlineWidth) clauses.push_back("@outline.width = " + length(reference.outlineWidth));
    if (criteria.size)
        clauses.push_back("@width = " + length(reference.width) +
                          " and @height = " + length(reference.height));
    if (textTests && criteria.position)
        clauses.push_back("@left = " + length(reference.left) + " and @top = " + length(reference.top));
    std::string query;
    // With no clause the query is empty, as when type alone is ticked; the search's type field
    // then does the narrowing.
    for (const std::string& clause : clauses) query += (query.empty() ? "" : " and ") + clause;
    return query;
}

// Settles the search first, then the area, and opens the command only when both are known, so a
// refusal or a cancelled drag comes before any change. Matches from all searched pages are
// collected before the first one is altered.
SameResult selectSame(HostDocument document, SameAction action, const SameOptions& options) {
    SameResult result;
    if (document.IsNull()) return result;
    const SameCriteria& criteria = options.criteria;
    document.SetUnit(Unit::Millimetre);
    const HostShapeRange selection = document.SelectionRange();
    // The last shape of the selection is the reference. It may be null, which matters only when
    // the search is built from a shape.
    const HostShape last = selection.LastShape();

    SameSearch search;
    // A repeat needs no reference, so the selection may be empty. The area and all-pages settings
    // still come from the present criteria, not from the earlier run.
    if (options.repeat) {
        search = *options.repeat;
    } else {
        std::optional<SameReference> reference;
        if (criteria.custom) {
            reference = customReference(options.customColour, options.customWidth, options.customHeight,
                                        criteria.size);
            if (!reference) {
                result.tool.message = "请输入正确的宽度和高度！";
                result.tool.icon = MessageIcon::Warning;
                return result;
            }
        } else {
            if (last.IsNull()) {
                result.tool.message = "请选择参考对象物件";
                return result;
            }
            reference = referenceOf(last);
        }
        search.query = sameQuery(criteria, *reference);
        // The type travels beside the query, not inside it. It comes from the selected shape even
        // when the other values are custom.
        if (criteria.type && !last.IsNull()) search.type = last.Type();
    }

    std::optional<HostShapeRange> area;
    if (criteria.inArea) {
        const std::optional<HostPick> pick = document.WaitUserArea("框选查找范围");
        // A cancelled drag returns without a search in the result, so the caller can keep its
        // previous one.
        if (!pick) return result;
        area = document.ActivePage().ShapesInRectangle(pick->x, pick->y, pick->width, pick->height, true);
        if (area->Count() == 0) {
            result.missed = true;
            return result;
        }
    }

    HostPage active = document.ActivePage();
    // An area is drawn on the active page, so it overrides the all-pages setting.
    const std::vector<HostPage> pages =
        criteria.allPages && !area ? document.Pages().Items() : std::vector<HostPage>{active};
    HostShapeRange found;
    {
        CommandScope command(document, "选取相同");
        for (HostPage page : pages) {
            attempt(result.tool.tally, [&] {
                // matchesOnPage looks at the active page, so the page has to be activated before
                // the call.
                page.Activate();
                found.AddRange(matchesOnPage(document, area, search));
            });
        }
        result.found = found.Count();
        // Sorted for the binary search in heldByOneOf, and taken while all matches are still in
        // place.
        std::vector<HostId> ids;
        ids.reserve(static_cast<size_t>(result.found));
        for (const HostShape& shape : found.Items()) ids.push_back(shape.Id());
        std::sort(ids.begin(), ids.end());
        if (action == SameAction::Delete) {
            // The outermost matches go in one deletion, which shifts each layer's list once.
            HostShapeRange doomed;
            std::vector<HostShape> outermost;
            // When a group and one of its members both match, the group alone is listed; the
            // member goes with it.
            for (HostShape shape : found.Items())
                if (shape.Exists() && !heldByOneOf(shape, ids)) outermost.push_back(shape);
            doomed.AddShapes(outermost);
            try {
                doomed.Delete();
                // The joint deletion is counted here in one sum; in the fallback, attempt gets the
                // tally for each shape.
                result.tool.tally.done += static_cast<int>(outermost.size());
            } catch (const HostError&) {
                // Nothing went; shape by shape, the ones that can go go and the others are counted.
                for (HostShape shape : outermost) attempt(result.tool.tally, [&] { shape.Delete(); });
            }
        }
        for (HostShape shape : found.Items()) {
            if (action == SameAction::Select || action == SameAction::Delete) break;
            attempt(result.tool.tally, [&] {
                // A match that is gone by now is passed over and does not count as a failure.
                if (!shape.Exists()) return;
                switch (action) {
                case SameAction::RemoveOutline: shape.Outline().SetNoOutline(); break;
                case SameAction::Hide:
                    // Hiding an outer match takes its contents along, so a nested match needs no
                    // step of its own.
                    if (!heldByOneOf(shape, ids)) hideShape(document, shape);
                    break;
                default: break;
                }
            });
        }
        // The search leaves the last searched page active, so the starting page is brought back.
        active.Activate();
        result.tool.ran = action != SameAction::Select && found.Count() > 0;
    }
    if (action == SameAction::Select || action == SameAction::RemoveOutline) {
        std::vector<HostShape> here;
        // Matches on other pages stay in the found count but are left out of the selection.
        for (const HostShape& shape : found.Items())
            if (shape.Page() == active) here.push_back(shape);
        HostShapeRange selected;
        selected.AddShapes(here);
        selected.CreateSelection();
    }
    if (!result.tool.tally.allDone()) {
        result.tool.message = "有" + formatNumber(result.tool.tally.skipped) + "个对象未能处理：" +
                              result.tool.tally.firstError;
        result.tool.icon = MessageIcon::Warning;
    }
    result.search = search;
    return result;
}

PageToolResult showAllHidden(HostDocument document) {
    PageToolResult result;
    if (document.IsNull()) return result;
    CommandScope command(document, "全部显示");
    result.ran = showHidden(document) > 0;
    return result;
}

// The size belongs to the shape first hit on the page, while the colour comes from the innermost
// content reached through its clips. The two can therefore describe different shapes.
std::optional<SamePick> pickSameReference(HostDocument document, double x, double y, bool outline) {
    HostPage page = document.ActivePage();
    HostShape hit = page.ShapeAtPoint(x, y, true);
    if (hit.IsNull()) return std::nullopt;
    // Measured before the descent, since `hit` is replaced on the way into the clips.
    SamePick pick;
    pick.width = hit.Width();
    pick.height = hit.Height();
    // Into the clips: the front-most content whose bounds hold the point, through its groups.
    for (HostPowerClip clip = hit.PowerClip(); !clip.IsNull(); clip = hit.PowerClip()) {
        HostShape inner;
        // A stack of shape lists still to be scanned; groups met on the way are pushed, which
        // avoids recursion.
        std::vector<HostShapes> levels{clip.Shapes()};
        while (!levels.empty() && inner.IsNull()) {
            const HostShapes shapes = levels.back();
            levels.pop_back();
            for (int i = 1; i <= shapes.Count() && inner.IsNull(); ++i) {
                HostShape shape = shapes.Item(i);
                const Box box = shape.GetBoundingBox();
                // A point exactly on an edge of the bounds counts as inside.
                if (x < box.x || x > box.right() || y < box.y || y > box.y + box.height) continue;
                // A group that is itself a clip container is not opened here but taken as the hit,
                // so the outer loop goes on into its clip.
                if (shape.Type() == ShapeType::Group && shape.PowerClip().IsNull())
                    levels.push_back(shape.Shapes());
                else
                    inner = shape;
            }
        }
        // Nothing in the clip lies under the point, so the container remains the source of the
        // colour.
        if (inner.IsNull()) break;
        hit = inner;
    }
    // A colour of type None leaves the pick's colour null; the size is returned all the same.
    const HostColor colour = outline ? hit.Outline().Color() : hit.Fill().UniformColor();
    if (colour.Type() != ColorType::None) pick.colour = colour;
    return pick;
}

}  // namespace ovelin
