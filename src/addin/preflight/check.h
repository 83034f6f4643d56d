#pragma once

#include <functional>
#include <string>
#include <vector>

#include "addin/preflight/findings.h"
#include "addin/preflight/options.h"
#include "host/host.h"

// The preflight check ("印前检查"): every shape of the pages in scope is classified into the categories
// of print problems; what the repair boxes ask for is repaired on the spot, in one undo step. The scan
// changes nothing else: it unlocks nothing and leaves no clip open.

namespace ovelin {

/// The results of one check, tied to the document it looked at.
struct PreflightResults {
    HostDocument document;
    FindingStore store;
    int pages = 0;  ///< The document's page count at the time.
    Summary summary;
    long long seconds = 0;
};

struct PreflightRun {
    bool ran = false;     ///< False when refused; the results are then as they were.
    std::string message;  ///< The closing message.
};

/// Runs the check; shows the refusals and the closing message ("检查结果"). `replacing` is called once
/// the run goes ahead, just before `results` are emptied: whatever shows the findings lets go of them.
PreflightRun runPreflight(HostDocument document, PreflightOptions& options, PreflightResults& results,
                          const std::function<void()>& replacing = {});

/// Classifies one shape and what it holds into `store`; for tests and the run.
void checkShape(HostShape shape, int page, const PreflightOptions& options, FindingStore& store);

}  // namespace ovelin
