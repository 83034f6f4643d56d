// Times the book imposition of 200 and of 2,000 pages, plain and sewn in locks, and prints how much
// longer the larger book takes, with the peak memory. The larger book may take at most twelve times
// as long.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "addin/book/book.h"
#include "cpu_time.h"
#include "host/host.h"

namespace {

using namespace ovelin;

HostDocument book(int pages) {
    HostApplication application;
    HostDocument document = application.CreateDocument(140, 210, pages);
    for (int n = 1; n <= pages; ++n) {
        HostLayer layer = document.Pages().Item(n).ActiveLayer();
        layer.CreateRectangle2(0, 0, 140, 210);
        layer.CreateArtisticText(20, 20, "第" + std::to_string(n) + "页", 12);
    }
    return document;
}

bench::Times<2> seconds(int pages, bool sewn) {
    HostDocument document = book(pages);
    BookOptions options;
    options.scheme = "骑马订底面拼8P";
    options.allPages = true;
    options.cropMarks = std::getenv("NOMARKS") == nullptr;
    options.foldMarks = true;
    options.gripper = true;
    options.date = "01-01-2027";
    if (sewn) options.sewing = {{2, 1, pages / 16}}, options.sewn = true;
    BookResult result;
    const double elapsed = bench::coldSeconds([&] { result = imposeBook(document, options); });
    if (!result.done) std::printf("  not done: %s\n", result.message.c_str());
    const double undo = bench::coldSeconds([&] { document.Undo(); });
    document.Close();
    return bench::Times<2>{elapsed, undo};
}

}  // namespace

int main(int argc, char** argv) {
    // With a number of pages it imposes them once, plain, for a profiler.
    if (argc == 2) {
        const bench::Times<2> times = seconds(std::atoi(argv[1]), false);
        std::printf("%.3f s, undo %.4f s\n", times[0], times[1]);
        return 0;
    }
    seconds(200, false);
    bool met = true;
    for (const bool sewn : {false, true}) {
        // The best of several runs, after a first one that loads what every run needs: what the machine's
        // other work adds to a run is noise, not the tool's.
        const auto times =
            bench::timeInTurn(7, 2, [&](size_t size) { return seconds(size ? 2000 : 200, sewn); });
        met &= bench::reportGrowth(sewn ? "sewn in locks of 2" : "one run", "200 pages", "2000 pages", times);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The buffer that clears the caches stays in memory from its first use on.
    const double peak = (double(usage.ru_maxrss) * 1024 - double(bench::kEvictionBytes)) / (1 << 20);
    std::printf("peak memory %.0f MB (under 300)\n", peak);
    return met && peak < 300 ? 0 : 1;
}
