#pragma once

#include <functional>
#include <string>
#include <vector>

#include "addin/impose/auto_plan.h"
#include "addin/shared/attempt.h"
#include "host/host.h"

// Automatic imposition on a document: the blank pages cleaned up, every page's artwork grouped and
// named, copied as the page list asks, laid out on new front and back sheets, marked, and the emptied
// pages removed. One undo step takes the imposition back; the clean-up is a step of its own before it.

namespace ovelin {

struct AutoImposeHooks {
    /// The page list as it stands once the blank pages are gone: the panel rebuilds its rows.
    std::function<std::vector<PageListRow>(HostDocument)> pageList;
    /// Draws the printer's marks on the active page, whose name the job label carries.
    std::function<void(HostDocument, const std::string& sheetName)> markSheet;
};

struct AutoImposeResult {
    enum class Outcome { Refused, Cancelled, Done } outcome = Outcome::Refused;
    std::string message;              ///< The refusal, or "     完成拼版！    ".
    std::vector<std::string> sheets;  ///< The names of the sheets made, front and back.
    std::vector<int> placedPages;     ///< Pages (1-based, before the imposition) whose every face was placed.
    Tally tally;
};

/// The finishing message, as the operator sees it.
inline constexpr const char* kImposedMessage = "     完成拼版！    ";

AutoImposeResult imposeAutomatically(HostDocument document, const AutoImposeOptions& options,
                                     const AutoImposeHooks& hooks);

}  // namespace ovelin
