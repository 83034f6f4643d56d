// Times the page tools, and their undo, on documents of 200 and of 2,000 pages (or selections of 200 and
// 2,000 objects) and prints how the times grow: ten times the pages may cost at most twelve times as long.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "addin/pages/pages.h"
#include "cpu_time.h"
#include "drawing/api/state.h"

namespace {

using namespace ovelin;

/// A document of `pages` pages of `side` mm square, each holding one rectangle of the page's size.
HostDocument pagesWithOneShape(HostApplication& app, int pages, double side = 100) {
    HostDocument document = app.CreateDocument(side, side);
    document.InsertPages(pages - 1, false, 1);
    for (int p = 1; p <= pages; ++p)
        document.Pages().Item(p).ActiveLayer().CreateRectangle2(0, 0, side, side);
    document.Pages().Item(1).Activate();
    return document;
}

bench::Times<2> timeSplit(int objects) {
    HostApplication app;
    HostDocument document = app.CreateDocument(1000, 1000);
    std::vector<HostShape> shapes;
    for (int i = 0; i < objects; ++i)
        shapes.push_back(document.ActiveLayer().CreateRectangle2(i % 50 * 15, i / 50 * 15, 10, 10));
    document.SelectShapes(shapes);
    const double split = bench::coldSeconds([&] {
        if (!splitToPages(document, {}).ran) std::abort();
    });
    const bench::Times<2> times{split, bench::coldSeconds([&] { document.Undo(); })};
    document.Close();
    return times;
}

/// The times of the tool and of its undo.
bench::Times<2> timeOn(int pages, const std::function<void(HostDocument)>& prepare,
                       const std::function<void(HostDocument)>& tool, double side = 100) {
    HostApplication app;
    HostDocument document = pagesWithOneShape(app, pages, side);
    prepare(document);
    const double ran = bench::coldSeconds([&] { tool(document); });
    const bench::Times<2> times{ran, bench::coldSeconds([&] { document.Undo(); })};
    document.Close();
    return times;
}

void report(const char* name, const std::function<bench::Times<2>(int)>& run) {
    const auto times = bench::timeInTurn(5, 2, [&](size_t size) {
        drawing::api::ApplicationState::instance()->reset();
        return run(size ? 2000 : 200);
    });
    const auto& small = times.best[0];
    const auto& large = times.best[1];
    const auto& growth = times.growth[1];
    std::printf("%-12s 200: %.4f s  2000: %.4f s  ratio %4.1f   undo %.4f s  %.4f s  ratio %4.1f\n", name,
                small[0], large[0], growth[0], small[1], large[1], growth[1]);
}

}  // namespace

int main(int argc, char** argv) {
    // With a tool's name and a count it runs that tool once, for a profiler.
    const auto report = [&](const char* name, const std::function<bench::Times<2>(int)>& run) {
        if (argc != 3)
            ::report(name, run);
        else if (argv[1] == std::string(name)) {
            const bench::Times<2> times = run(std::atoi(argv[2]));
            std::printf("%.4f s, undo %.4f s\n", times[0], times[1]);
        }
    };
    report("split", timeSplit);
    report("quick copy", [](int pages) {
        return timeOn(
            pages, [](HostDocument document) { document.Pages().Item(1).Shapes().Item(1).Select(); },
            [](HostDocument document) {
                if (!quickCopy(document, {}).tally.done) std::abort();
            });
    });
    report("page numbers", [](int pages) {
        return timeOn(
            pages,
            [](HostDocument document) { document.ActiveLayer().CreateArtisticText(10, 10, "x").Select(); },
            [](HostDocument document) {
                if (!generatePageNumbers(document, {}).tally.done) std::abort();
            });
    });
    // Ten pages a row, as many rows as that takes, on pages small enough that 2,000 of them fit on one
    // page of a PDF.
    report("grid merge", [](int pages) {
        return timeOn(
            pages, [](HostDocument) {},
            [pages](HostDocument document) {
                mergeToGrid(document, {.columns = 10, .rows = static_cast<double>(pages / 10), .spacing = 2});
                if (document.Pages().Count() != 1) std::abort();
            },
            20);
    });
    report("spreads", [](int pages) {
        return timeOn(
            pages, [](HostDocument) {},
            [](HostDocument document) {
                if (!mergeToSpreads(document, true).ran) std::abort();
            });
    });
    return 0;
}
