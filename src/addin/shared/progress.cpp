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
    HostStatus status = HostApplication().Status();
    try {
        status.BeginProgress(progressText(current), true);
        status.SetProgressMessage(formatNumber(current));
        if (total != 0 && elapsedMs() - lastWrite > 200) {
            lastWrite = elapsedMs();
            status.SetProgress(static_cast<int>(roundHalfEven(current * 100.0 / total)));
        }
    } catch (const HostError&) {
    }
    try {
        status.EndProgress();
    } catch (const HostError&) {
    }
}

}  // namespace ovelin
