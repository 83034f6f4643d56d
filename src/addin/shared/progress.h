#pragma once

#include <string>

// Progress of a page loop in the host's status line.

namespace ovelin {

/// One step: "页面 3: 处理中..." with the step's number as the message, and the percentage of `total`.
/// Steps are shown at most every 0.2 seconds, and the last one of a loop always. Each shown step opens and
/// ends its own display, also when the person cancels; the cancel does not stop the loop. A total of 0
/// shows the text without a percentage.
void showProgress(int current, int total);

/// The status text of a step.
std::string progressText(int current);

}  // namespace ovelin
