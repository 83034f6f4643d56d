// Times the bevel of 100 and of 1,000 lines under the same lettering, and prints how much longer the larger
// one takes; it may take at most twelve times as long.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "addin/layout/bevel.h"
#include "cpu_time.h"
#include "host/host.h"

namespace {

using namespace ovelin;

double seconds(int lines) {
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    HostLayer layer = document.ActiveLayer();
    std::vector<HostShape> texture;
    // The same band of the lettering, however many lines cross it.
    for (int i = 0; i < lines; ++i) {
        const double y = 105 + 30.0 * i / lines;
        texture.push_back(layer.CreateLineSegment(0, y, 200, y));
    }
    document.SelectShapes(texture);
    HostShape group = document.SelectionShape().Group();
    HostShape lettering = layer.CreateArtisticText(10, 110, "Ovelin 印前", 120);
    document.ClearSelection();
    document.SelectShapes({group, lettering});
    bench::evictCaches();
    const double start = bench::cpuSeconds();
    const BevelResult result = makeBevel(document, {});
    const double elapsed = bench::cpuSeconds() - start;
    if (!result.done) std::printf("  not done: %s\n", result.message.c_str());
    document.Close();
    return elapsed;
}

}  // namespace

int main() {
    const auto times = bench::bestInTurn(3, 2, [](size_t size) { return seconds(size ? 1000 : 100); });
    const double small = times[0], large = times[1];
    std::printf("bevel, 100 lines: %.3f s, 1,000 lines: %.3f s, ratio %.2f (at most 12)\n", small, large,
                large / small);
    return large / small > 12 ? 1 : 0;
}
