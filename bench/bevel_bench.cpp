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

bench::Times<2> seconds(int lines) {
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
    BevelResult result;
    const double elapsed = bench::coldSeconds([&] { result = makeBevel(document, {}); });
    if (!result.done) std::printf("  not done: %s\n", result.message.c_str());
    const double undo = bench::coldSeconds([&] { document.Undo(); });
    document.Close();
    return bench::Times<2>{elapsed, undo};
}

}  // namespace

int main() {
    const auto times = bench::timeInTurn(3, 2, [](size_t size) { return seconds(size ? 1000 : 100); });
    return bench::reportGrowth("bevel", "100 lines", "1,000 lines", times) ? 0 : 1;
}
