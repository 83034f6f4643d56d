// Times the automatic imposition of 200 and of 2,000 one-card pages, fronts and backs alternating, ten by
// ten on a sheet, and prints how much longer the larger run takes. It may take at most twelve times as
// long.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "addin/impose/auto_impose.h"
#include "cpu_time.h"
#include "host/host.h"

namespace {

using namespace ovelin;

/// The times of the imposition and of its undo.
bench::Times<2> seconds(int pages) {
    HostApplication application;
    HostDocument document = application.CreateDocument(90, 54, pages);
    for (int n = 1; n <= pages; ++n) document.Pages().Item(n).ActiveLayer().CreateRectangle2(0, 0, 90, 54);
    AutoImposeOptions options;
    options.columns = options.rows = 10;
    AutoImposeHooks hooks;
    hooks.pageList = [pages](HostDocument) {
        std::vector<PageListRow> rows;
        for (int n = 1; n <= pages; n += 2) rows.push_back({n, 1});
        return rows;
    };
    AutoImposeResult result;
    const double elapsed =
        bench::coldSeconds([&] { result = imposeAutomatically(document, options, hooks); });
    if (result.outcome != AutoImposeResult::Outcome::Done)
        std::printf("  not done: %s\n", result.message.c_str());
    const double undo = bench::coldSeconds([&] { document.Undo(); });
    document.Close();
    return {elapsed, undo};
}

}  // namespace

int main(int argc, char** argv) {
    // With a number of pages it imposes them once, for a profiler.
    if (argc == 2) {
        std::printf("%.3f s\n", seconds(std::atoi(argv[1]))[0]);
        return 0;
    }
    seconds(200);
    const auto times = bench::timeInTurn(5, 2, [](size_t size) { return seconds(size ? 2000 : 200); });
    return bench::reportGrowth("automatic imposition", "200 pages", "2000 pages", times) ? 0 : 1;
}
