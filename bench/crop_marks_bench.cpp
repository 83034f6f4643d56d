// Times 生成角线 over everything on a page that earlier presses marked: 25 rectangles marked again and
// again, each press marking every shape the last ones made, until the page holds about 6,000 shapes and,
// one press later, four times as many. Prints the time of the next press on each and how much longer the
// larger takes: four times the shapes may take at most 4.8 times as long.

#include <cstdio>
#include <cstdlib>

#include "addin/marks/marks.h"
#include "cpu_time.h"
#include "drawing/api/state.h"
#include "platform/prompts.h"
#include "silent_prompter.h"

namespace {

using namespace ovelin;

void press(HostDocument document) {
    document.BeginCommandGroup("生成角线");
    drawCropMarks(document, MarkOptions{});
    document.EndCommandGroup();
}

/// The times of the press after `presses` earlier ones and of its undo, and how many shapes it marked.
struct Run {
    bench::Times<2> times;
    int shapes = 0;
};

Run once(int presses) {
    drawing::api::ApplicationState::instance()->reset();
    HostApplication application;
    HostDocument document = application.CreateDocument(420, 297);
    HostLayer layer = document.ActiveLayer();
    for (int i = 0; i < 25; ++i) layer.CreateRectangle2(100 + i % 5 * 40, 60 + i / 5 * 35, 30, 25);
    for (int n = 0; n < presses; ++n) press(document);
    Run run;
    run.shapes = layer.Shapes().Count();
    run.times[0] = bench::coldSeconds([&] { press(document); });
    run.times[1] = bench::coldSeconds([&] { document.Undo(); });
    document.Close();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    bench::Silent silent;
    installPrompter(&silent);
    // With a number of earlier presses it times the next one once, for a profiler.
    if (argc == 2) {
        const Run run = once(std::atoi(argv[1]));
        std::printf("%d shapes: %.4f s, undo %.4f s\n", run.shapes, run.times[0], run.times[1]);
        return 0;
    }
    int shapes[2] = {};
    const auto times = bench::timeInTurn(3, 2, [&](size_t size) {
        const Run run = once(size ? 5 : 4);
        shapes[size] = run.shapes;
        return run.times;
    });
    const auto& growth = times.growth[1];
    std::printf(
        "生成角线 on the marks of earlier presses, %d shapes: %.3f s, %d shapes: %.3f s, ratio %.2f; "
        "undo %.4f s, %.4f s, ratio %.2f (at most 4.8 for %.1f times the shapes)\n",
        shapes[0], times.best[0][0], shapes[1], times.best[1][0], growth[0], times.best[0][1],
        times.best[1][1], growth[1], double(shapes[1]) / shapes[0]);
    installPrompter(nullptr);
    return growth[0] <= 4.8 ? 0 : 1;
}
