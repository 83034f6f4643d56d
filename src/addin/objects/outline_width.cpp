/*
 * Finds objects by outline width through a host query and gives the matches a new width.
 * outlineWidthQuery turns the typed operators and numbers into the query, and changeOutlineWidths
 * runs it over the selection or page by page inside one undo scope. Objects without an outline are
 * judged apart by takesBareObjects, as the host's tolerance makes the query unreliable for them.
 * All input is checked before the document is touched.
 */
#include "addin/objects/outline_width.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"
#include "addin/shared/walk.h"

namespace ovelin {
namespace {

// Builds one term of the query, so "<=" with "0.2" gives "@outline.width<={0.2 mm}". The operator
// must be on the caller's list and the width is formatted anew from its number, which keeps free
// text out of the query.
std::optional<std::string> comparison(const std::string& op, const std::string& width,
                                      std::initializer_list<std::string_view> allowed) {
    if (std::find(allowed.begin(), allowed.end(), op) == allowed.end()) return std::nullopt;
    const std::optional<double> value = strictNumber(width);
    // The finite test is needed beside the limit, since a NaN compares false with 1e6 and would
    // pass.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > 1e6) return std::nullopt;
    return "@outline.width" + op + "{" + formatNumber(*value) + " mm}";
}

bool holds(const std::string& op, double left, double right) {
    if (op == ">=") return left >= right;
    if (op == "<=") return left <= right;
    if (op == ">") return left > right;
    if (op == "<") return left < right;
    // An operator that is not one of the five holds for nothing.
    return op == "==" && left == right;
}

/// Whether an object without an outline, of width 0, meets the comparisons. The host compares lengths
/// within a thousandth of a millimetre, which would let ">= 0.001" take it; exactly, "<" and "<=" do.
bool takesBareObjects(const OutlineWidthOptions& options) {
    // With >= 0.001 and <= 0.2 the first test, 0 >= 0.001, fails and bare objects are left out.
    // With >= 0 and <= 0.2 both hold, so they are taken.
    const auto first = strictNumber(options.firstWidth);
    if (!first || !holds(options.firstOperator, 0, *first)) return false;
    if (singleComparison(options.firstOperator)) return true;
    const auto second = strictNumber(options.secondWidth);
    return second && holds(options.secondOperator, 0, *second);
}

}  // namespace

// The panel also asks this, to enable or disable its second row, so both agree on when a second
// width counts.
bool singleComparison(const std::string& firstOperator) {
    return firstOperator == "<" || firstOperator == "<=" || firstOperator == "==";
}

std::optional<std::string> outlineWidthQuery(const OutlineWidthOptions& options) {
    const std::optional<std::string> first =
        comparison(options.firstOperator, options.firstWidth, {">=", "==", "<=", ">", "<"});
    // Returns none for a bad first term, or the finished query when one comparison is enough; the
    // second width may then hold any text.
    if (!first || singleComparison(options.firstOperator)) return first;
    const std::optional<std::string> second =
        comparison(options.secondOperator, options.secondWidth, {"<=", "<"});
    if (!second) return std::nullopt;
    return *first + " and " + *second;
}

PageToolResult changeOutlineWidths(HostDocument document, const OutlineWidthOptions& options) {
    PageToolResult result;
    if (document.IsNull()) {
        result.message = "没有打开的文件";
        result.icon = MessageIcon::None;
        return result;
    }
    const std::optional<std::string> query = outlineWidthQuery(options);
    if (!query) {
        result.message = "请输入正确的边框粗细范围！";
        result.icon = MessageIcon::Warning;
        return result;
    }
    const std::optional<double> width = strictNumber(options.newWidth);
    // The negated test refuses a NaN along with zero and negative widths.
    if (!width || !(*width > 0)) {
        result.message = "请输入正确的新边框粗细！";
        result.icon = MessageIcon::Warning;
        return result;
    }
    // Above 0, yet too thin for a PDF's numbers to write, or wider than a page.
    if (result.message = refuseLineWidth("改为", *width); !result.message.empty()) {
        result.icon = MessageIcon::None;
        return result;
    }

    document.SetUnit(Unit::Millimetre);
    // Remembered now because the loop below activates one page after another.
    HostPage active = document.ActivePage();
    const bool bare = takesBareObjects(options);
    const auto change = [&](const std::vector<HostShape>& shapes) {
        HostShapeRange range;
        for (const HostShape& shape : shapes) range.Add(shape);
        // The query filters the flat list from deepShapes, so the search itself need not recurse.
        for (HostShape shape : range.Shapes().FindShapes("", ShapeType::Any, false, *query).Items()) {
            // "<" and "<=" also take the objects without an outline (width 0), which so gain one.
            attempt(result.tally, [&] {
                HostOutline outline = shape.Outline();
                if (outline.Type() == OutlineType::None && !bare) return;
                outline.SetWidth(*width);
            });
        }
    };
    {
        UndoScope undo(document, "更改边框粗细");
        result.ran = true;
        if (options.scope == OutlineScope::Selection) {
            change(deepShapes(document.SelectionRange()));
        } else {
            // The document, or the active page and those before it; from the last to the first.
            std::vector<HostPage> pages = document.Pages().Items();
            // With page 3 of 5 active, the list is cut to pages 1 to 3 and visited as 3, 2, 1.
            if (options.scope != OutlineScope::Document) pages.resize(size_t(active.Index()));
            for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
                page->Activate();
                change(deepShapes(*page));
            }
            active.Activate();
        }
    }
    endWithTally(result, "完成更改边框粗细！", "个对象未能修改：");
    return result;
}

}  // namespace ovelin
