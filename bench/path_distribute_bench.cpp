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
double seconds(int sets, int nodes) {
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
    bench::evictCaches();
    const double start = bench::cpuSeconds();
    const PathDistributeResult result = distributeAlongPath(document, path, objects, options);
    const double elapsed = bench::cpuSeconds() - start;
    if (!result.done || result.placed != sets) std::printf("  not done: %s\n", result.message.c_str());
    document.Close();
    return elapsed;
}

/// The best of five of each size, the two taken in turn: a machine that changes pace between them then
/// changes both.
int report(const char* what, const char* small, int smallSets, int smallNodes, const char* large,
           int largeSets, int largeNodes) {
    double smallSeconds = 1e9, largeSeconds = 1e9;
    for (int run = 0; run < 5; ++run) {
        smallSeconds = std::min(smallSeconds, seconds(smallSets, smallNodes));
        largeSeconds = std::min(largeSeconds, seconds(largeSets, largeNodes));
    }
    const double ratio = largeSeconds / smallSeconds;
    std::printf("path distribution, %s: %s %.3f s, %s %.3f s, ratio %.2f (at most 12)\n", what, small,
                smallSeconds, large, largeSeconds, ratio);
    return ratio > 12 ? 1 : 0;
}

}  // namespace

int main() {
    int status = 0;
    status |= report("copies", "3,000", 3000, 200, "30,000", 30000, 200);
    status |= report("path nodes", "2,000", 1000, 2000, "20,000", 1000, 20000);
    return status;
}
