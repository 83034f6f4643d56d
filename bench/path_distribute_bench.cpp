// Times distribution along a path at two sizes and prints how much longer the larger one takes; ten
// times the work may take at most twelve times as long. Once in copies (3,000 and 30,000 on one path),
// once in the path's nodes (1,000 objects on paths of 2,000 and 20,000 nodes).

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "addin/layout/path_distribute.h"
#include "cpu_time.h"
#include "host/host.h"

namespace {

using namespace ovelin;

/// Seconds to lay `sets` copies of a 2 mm square along a wavy path of `nodes` nodes.
bench::Times<2> seconds(int sets, int nodes) {
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    HostLayer layer = document.ActiveLayer();
    HostCurve curve = document.CreateCurve();
    std::vector<Point> points;
    for (int i = 0; i < nodes; ++i) points.push_back({i * 4000.0 / nodes, 100 + (i % 2) * 0.5});
    curve.CreateSubPathThrough(points);
    HostShape path = layer.CreateCurve(curve);
    HostShapeRange objects;
    objects.Add(layer.CreateRectangle2(0, 0, 2, 2));
    PathDistributeOptions options;
    options.spacing = PathSpacing::Count;
    options.gap = sets;
    PathDistributeResult result;
    const double elapsed =
        bench::coldSeconds([&] { result = distributeAlongPath(document, path, objects, options); });
    if (!result.done || result.placed != sets) std::printf("  not done: %s\n", result.message.c_str());
    const double undo = bench::coldSeconds([&] { document.Undo(); });
    document.Close();
    return bench::Times<2>{elapsed, undo};
}

int report(const char* what, const char* small, int smallSets, int smallNodes, const char* large,
           int largeSets, int largeNodes) {
    const auto times = bench::timeInTurn(5, 2, [&](size_t size) {
        return size ? seconds(largeSets, largeNodes) : seconds(smallSets, smallNodes);
    });
    const std::string title = std::string("path distribution, ") + what;
    return bench::reportGrowth(title.c_str(), small, large, times) ? 0 : 1;
}

}  // namespace

int main() {
    int status = 0;
    status |= report("copies", "3,000", 3000, 200, "30,000", 30000, 200);
    status |= report("path nodes", "2,000", 1000, 2000, "20,000", 1000, 20000);
    return status;
}
