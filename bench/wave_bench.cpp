// Times the wave line on a path that gets 10,000 and 100,000 new nodes, and prints how much longer the
// larger one takes; it may take at most twelve times as long.

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "addin/layout/wave.h"
#include "cpu_time.h"
#include "host/host.h"

namespace {

using namespace ovelin;

bench::Times<2> seconds(int nodes, LineStyle style) {
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    HostCurve curve = document.CreateCurve();
    HostSubPath path = curve.CreateSubPath(0, 0);
    path.AppendLineSegment(100, 0);
    path.AppendCurveSegment(200, 100, 150, 0, 200, 50);
    path.AppendLineSegment(200, 200);
    document.ActiveLayer().CreateCurve(curve).Select();
    const double length = path.Length();
    WaveResult result;
    const double elapsed = bench::coldSeconds([&] {
        result = makeWaveLine(document, {style, length / (nodes + 1), 1});
    });
    if (!result.done || result.inserted != nodes) std::printf("  not done: %s\n", result.message.c_str());
    const double undo = bench::coldSeconds([&] { document.Undo(); });
    document.Close();
    return bench::Times<2>{elapsed, undo};
}

}  // namespace

int main() {
    int status = 0;
    for (const LineStyle style : {LineStyle::Burst, LineStyle::Wave}) {
        const auto times =
            bench::timeInTurn(3, 2, [style](size_t size) { return seconds(size ? 100000 : 10000, style); });
        if (!bench::reportGrowth(style == LineStyle::Wave ? "wave line" : "burst line", "10,000 nodes",
                                 "100,000 nodes", times))
            status = 1;
    }
    return status;
}
