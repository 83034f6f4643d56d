#include "addin/shared/progress.h"

#include "addin/shared/numbers.h"
#include "host/host.h"
#include "platform/clock.h"

namespace ovelin {
namespace {

double lastWrite = -1e9;  // on the steady clock, in milliseconds

}  // namespace

std::string progressText(int current) { return "页面 " + formatNumber(current) + ": 处理中..."; }

void showProgress(int current, int total) {
    // The status line shows a step only when the last one has stood for 0.2 seconds: a loop over
    // thousands of pages is not held up by showing each, and the window is not asked to catch up
    // thousands of times. The last step of a loop is always shown.
    const double now = elapsedMs();
    if (now - lastWrite <= 200 && current != total) return;
    lastWrite = now;
    HostStatus status = HostApplication().Status();
    try {
        status.BeginProgress(progressText(current), true);
        status.SetProgressMessage(formatNumber(current));
        if (total != 0) status.SetProgress(static_cast<int>(roundHalfEven(current * 100.0 / total)));
    } catch (const HostError&) {
    }
    try {
        status.EndProgress();
    } catch (const HostError&) {
    }
}

}  // namespace ovelin
