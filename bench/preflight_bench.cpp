// Times the preflight check of a page of 10,000 and of 100,000 shapes, each an RGB fill with a hairline,
// and the repair of all their hairlines, and the check of one curve of 400 and of 4,000 small closed
// subpaths, as lettering turned into curves gives; and prints how the times grow: ten times the shapes or
// subpaths may cost at most twelve times as long.

#include <cstdio>
#include <vector>

#include "addin/preflight/check.h"
#include "addin/preflight/repair.h"
#include "cpu_time.h"
#include "drawing/api/state.h"
#include "platform/prompts.h"
#include "silent_prompter.h"

namespace {

using namespace ovelin;

struct Times {
    double check = 0;
    double repair = 0;
};

Times time(int shapes) {
    drawing::api::ApplicationState::instance()->reset();
    HostApplication app;
    HostDocument document = app.CreateDocument(1000, 1000);
    HostLayer layer = document.ActiveLayer();
    document.BeginCommandGroup("铺满");
    const HostColor red = app.CreateRGBColor(255, 0, 0);
    for (int i = 0; i < shapes; ++i) {
        HostShape shape =
            layer.CreateRectangle(i % 100 * 10, i / 100 % 100 * 10, i % 100 * 10 + 8, i / 100 % 100 * 10 + 8);
        shape.Fill().ApplyUniformFill(red);
        shape.Outline().SetWidth(0.001);
    }
    document.EndCommandGroup();

    PreflightOptions options;
    options.repair[3] = 0;
    PreflightResults results;
    Times times;
    times.check = bench::coldSeconds([&] { runPreflight(document, options, results); });
    std::vector<Finding*> hairlines;
    for (Finding* finding : results.store.allMutable())
        if (finding->category == Category::Hairline) hairlines.push_back(finding);
    times.repair =
        bench::coldSeconds([&] { repairFindings(document, results, options, "细线边框", hairlines); });
    return times;
}

// The check asks each subpath of a curve whether it is closed and how many nodes and segments it has;
// twenty checks of the one curve.
double curveCheck(int subPaths) {
    drawing::api::ApplicationState::instance()->reset();
    HostApplication app;
    HostDocument document = app.CreateDocument(1000, 1000);
    HostCurve curve = document.CreateCurve();
    for (int i = 0; i < subPaths; ++i) {
        const double x = i % 100 * 10, y = i / 100 * 10;
        curve.CreateSubPathThrough({{x, y}, {x + 8, y}, {x, y + 8}}, true);
    }
    HostShape shape = document.ActiveLayer().CreateCurve(curve);
    PreflightOptions options;
    return bench::coldSeconds([&] {
        for (int run = 0; run < 20; ++run) {
            FindingStore store;
            checkShape(shape, 1, options, store);
        }
    });
}

}  // namespace

int main() {
    bench::Silent silent;
    installPrompter(&silent);
    const Times small = time(10000), large = time(100000);
    std::printf("check:  %.3f s for 10,000 shapes, %.3f s for 100,000: %.1f times\n", small.check,
                large.check, large.check / small.check);
    std::printf("repair: %.3f s for 10,000 shapes, %.3f s for 100,000: %.1f times\n", small.repair,
                large.repair, large.repair / small.repair);
    const double few = curveCheck(400), many = curveCheck(4000);
    std::printf("curve:  %.3f s for 400 subpaths, %.3f s for 4,000: %.1f times\n", few, many, many / few);
    installPrompter(nullptr);
    return large.check / small.check <= 12 && large.repair / small.repair <= 12 && many / few <= 12 ? 0 : 1;
}
