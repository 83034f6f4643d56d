#pragma once

#include <string>
#include <vector>

#include "addin/preflight/check.h"

// Finding a finding's shape again, and the repairs chosen after a check ("全部修改选择类型").

namespace ovelin {

/// The shape a locator names in `document`, through the clips on the way; null when a step is not found.
/// Reads only: it neither selects nor opens anything.
HostShape locate(HostDocument document, const Locator& locator);

/// The category a summary row or tree node stands for: " 3. 细线边框(12)√" gives "细线边框" and 12.
struct CategoryKey {
    std::string key;
    double count = 0;
};
CategoryKey categoryKey(const std::string& nodeText);

/// The bitmap mode a repair makes, from the mode combo's text; none for "原模式" and unknown texts.
std::optional<ImageMode> targetMode(const std::string& comboText);

struct RepairOutcome {
    bool ran = false;
    std::vector<bool> repaired;  ///< By row asked for: whether that row's repair really ran.
    int notRepaired = 0;         ///< Rows of the category whose repair did not run.
    std::string message;
};

/// Repairs the findings of `rows` that belong to the category `key`. Refuses, saying so, when the results
/// are of a document that is no longer the active one. A row already repaired is left alone.
RepairOutcome repairFindings(HostDocument active, PreflightResults& results, const PreflightOptions& options,
                             const std::string& key, const std::vector<Finding*>& rows);

/// All text to curves, on the active page or on every page; returns how many texts were converted.
int textToCurves(HostDocument document, bool allPages);

}  // namespace ovelin
