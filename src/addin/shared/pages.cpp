/*
 * Answers whether a page is empty, and swaps one shape for another.
 */
#include "addin/shared/pages.h"

namespace ovelin {

bool isPageBlank(const HostPage& page) {
    for (const HostLayer& layer : page.Layers().Items())
        if (!layer.IsSpecial() && layer.Shapes().Count() > 0) return false;
    return true;
}

void takePlace(HostShape replacement, HostShape original) {
    // Placed first, since the original must still exist as the reference.
    replacement.OrderNextTo(original);
    original.Delete();
}

}  // namespace ovelin
