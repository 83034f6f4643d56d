#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "addin/preflight/check.h"

// Finding a finding's shape again, and the repairs chosen after a check ("全部修改选择类型").

namespace ovelin {

/// The shape a locator names in `document`, through the clips on the way; null when a step is not found.
/// Reads only: it neither selects nor opens anything.
HostShape locate(HostDocument document, const Locator& locator);

/// Whether `below` paints under `above` on `page`, in true painting order: by layer as the page shows
/// them, then by place among siblings, a clip's contents over the container's own fill. A group and
/// its members are neither under nor over each other.
bool paintsUnder(HostPage page, const HostShape& below, const HostShape& above);

/// The top-level shapes of `page` that touch `shape`'s box and paint under it, back first. `shape` may
/// lie at any depth, inside groups and clips.
HostShapeRange shapesUnder(HostPage page, const HostShape& shape);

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

/// Called after each row that carries its mark, with the number of such rows so far (rows marked before
/// count too) and the seconds since the run began.
using RepairProgressSink = std::function<void(long long done, long long seconds)>;

/// Repairs the findings of `rows` that belong to the category `key`. Refuses, saying so, when the results
/// are of a document that is no longer the active one. A row already repaired is left alone.
RepairOutcome repairFindings(HostDocument active, PreflightResults& results, const PreflightOptions& options,
                             const std::string& key, const std::vector<Finding*>& rows,
                             const RepairProgressSink& progress = {});

/// What the progress splash of a repair shows after `done` marked rows of a category of `count` entries,
/// `last` being the index of the last detail row of the run.
struct RepairStatus {
    std::string status;              ///< "已完成[ 50% ]"; empty once `done` is past `last`.
    std::optional<unsigned> colour;  ///< 0xRRGGBB as the run nears its end; none while it has far to go.
    std::string counter;             ///< "3/12"; empty once `done` is past `count`.
};
RepairStatus repairStatus(long long done, double count, long long last);

}  // namespace ovelin
