// Times 单个拼版, the step and repeat of one selected rectangle, 100 across by 10 and by 100 down and 999 by
// 100, and the undo of each, and prints how much longer each larger grid takes than the one before it. Ten
// times the copies may take at most twelve times as long.

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "addin/impose/quick_impose.h"
#include "cpu_time.h"
#include "drawing/api/state.h"
#include "platform/prompts.h"
#include "silent_prompter.h"

namespace {

using namespace ovelin;

/// The times of the grid of `columns` by `rows` and of its undo.
bench::Times<2> once(int columns, int rows) {
    drawing::api::ApplicationState::instance()->reset();
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    document.ActiveLayer().CreateRectangle2(0, 0, 2, 1).Select();
    const QuickGridBoxes boxes{std::to_string(columns), std::to_string(rows), "0", "0"};
    QuickResult result;
    const double made = bench::coldSeconds([&] { result = imposeRepeated(document, boxes, {}); });
    if (!result.refusal.empty()) std::printf("  refused: %s\n", result.refusal.c_str());
    const double undone = bench::coldSeconds([&] { document.Undo(); });
    document.Close();
    return {made, undone};
}

}  // namespace

int main(int argc, char** argv) {
    // Memory freed stays with the process, as in a program that has held a large job before. Otherwise
    // the allocator keeps what the smaller grids free and hands it back to them, but gives back to the
    // system the 50 MB of the largest each round, which then pays the system for fresh pages every time:
    // twice as long on the clock for the same instructions.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    bench::Silent silent;
    installPrompter(&silent);
    // With a number across and down it makes that grid once, for a profiler.
    if (argc == 3) {
        const auto times = once(std::atoi(argv[1]), std::atoi(argv[2]));
        std::printf("%.4f s, undo %.4f s\n", times[0], times[1]);
        return 0;
    }
    once(100, 10);
    // 1,000, 10,000 and 99,900 copies and the object.
    const auto times = bench::timeInTurn(5, 3, [](size_t size) {
        return size == 0 ? once(100, 10) : size == 1 ? once(100, 100) : once(999, 100);
    });
    const auto& best = times.best;
    const auto& growth = times.growth;
    std::printf(
        "单个拼版, 1,000 copies: %.2f ms, 10,000: %.2f ms, 99,900: %.1f ms, ratios %.2f and %.2f; undo "
        "%.2f ms, %.2f ms, %.1f ms, ratios %.2f and %.2f (at most 12)\n",
        best[0][0] * 1e3, best[1][0] * 1e3, best[2][0] * 1e3, growth[1][0], growth[2][0] / growth[1][0],
        best[0][1] * 1e3, best[1][1] * 1e3, best[2][1] * 1e3, growth[1][1], growth[2][1] / growth[1][1]);
    const bool met = growth[1][0] <= 12 && growth[1][1] <= 12 && growth[2][0] / growth[1][0] <= 12 &&
                     growth[2][1] / growth[1][1] <= 12;
    installPrompter(nullptr);
    return met ? 0 : 1;
}
