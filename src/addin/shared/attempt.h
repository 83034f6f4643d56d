#pragma once

#include <string>
#include <utility>

#include "host/error.h"

namespace ovelin {

/// What a tool did with the items of one run: how many it finished and how many it skipped because a
/// host call failed on them. The first failure's message is kept for the report.
struct Tally {
    int done = 0;
    int skipped = 0;
    std::string firstError;

    bool allDone() const { return skipped == 0; }
};

/// Runs `step` for one mark, shape or page. When a host call in it fails, the item is skipped and
/// counted, and the run goes on with the next; the failed call itself changed nothing. Other errors
/// are no item's fault and pass through. Returns whether the step finished.
template <class Step>
bool attempt(Tally& tally, Step&& step) {
    try {
        std::forward<Step>(step)();
    } catch (const HostError& error) {
        if (tally.skipped++ == 0) tally.firstError = error.what();
        return false;
    }
    ++tally.done;
    return true;
}

}  // namespace ovelin
