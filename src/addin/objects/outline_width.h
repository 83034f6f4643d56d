#pragma once

#include <optional>
#include <string>

#include "addin/pages/pages.h"

// Outline width by query: every outlined object whose width lies in a range, or meets one comparison,
// takes a new width.

namespace ovelin {

enum class OutlineScope { Document, ActivePage, Selection };  ///< "整个文档", "当前页面", "当前选择".

struct OutlineWidthOptions {
    std::string firstOperator = ">=";   ///< ">=", "==", "<=", ">" or "<".
    std::string firstWidth = "0.001";   ///< mm, as typed.
    std::string secondOperator = "<=";  ///< "<=" or "<"; only after ">" or ">=", where it closes a range.
    std::string secondWidth = "0.2";    ///< mm, as typed.
    std::string newWidth = "0.1";       ///< mm, as typed.
    OutlineScope scope = OutlineScope::Document;
};

/// Whether the first operator stands alone; otherwise the second comparison closes a range.
bool singleComparison(const std::string& firstOperator);

/// The shape query for the widths, e.g. "@outline.width>={0.001 mm} and @outline.width<={0.2 mm}"; the
/// widths are read as numbers first and written back, so nothing typed reaches the query as it stands.
/// None when a width that counts is not a number or an operator is not one of the list's.
std::optional<std::string> outlineWidthQuery(const OutlineWidthOptions& options);

/// Sets the new width on every outlined match of the scope, at every depth, as one undo step
/// "更改边框粗细"; objects without an outline never gain one. The active page stays active.
PageToolResult changeOutlineWidths(HostDocument document, const OutlineWidthOptions& options);

}  // namespace ovelin
