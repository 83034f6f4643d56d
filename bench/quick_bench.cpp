// Times the whole-document quick commands, and their undo, (the fixes of every page, unlocking everything,
// text to curves) on documents of 10 pages of 1,000 shapes and of 100 pages of 1,000 shapes, and of 10 pages
// of 10,000 shapes, and prints how the times grow: ten times the pages or the shapes may cost at most twelve
// times as long.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "addin/quick/quick.h"
#include "cpu_time.h"
#include "drawing/api/state.h"
#include "platform/prompts.h"
#include "silent_prompter.h"

namespace {

using namespace ovelin;

struct Command {
    const char* name;
    std::function<void(HostDocument)> run;
};

const Command kCommands[] = {
    {"转换四色黑", [](HostDocument document) { applyToAllPages(document, "转换四色黑"); }},
    {"去除白色叠印", [](HostDocument document) { applyToAllPages(document, "去除白色叠印"); }},
    {"锁定容器", [](HostDocument document) { applyToAllPages(document, "锁定容器"); }},
    {"群组", [](HostDocument document) { applyToAllPages(document, "群组"); }},
    {"全部解锁", [](HostDocument document) { unlockAll(document); }},
    {"全部转曲", [](HostDocument document) { allTextToCurves(document, true); }},
};

/// The times of the command and of its undo.
bench::Times<2> once(const Command& command, int pages, int shapes) {
    drawing::api::ApplicationState::instance()->reset();
    HostApplication app;
    HostDocument document = app.CreateDocument(1000, 1000, pages);
    document.BeginCommandGroup("铺满");
    for (int p = 1; p <= pages; ++p) {
        HostLayer layer = document.Pages().Item(p).ActiveLayer();
        for (int i = 0; i < shapes; ++i) {
            const double x = i % 50 * 20, y = i / 50 % 50 * 20;
            HostShape shape = i % 10 == 0 ? layer.CreateArtisticText(x, y, "文字", 12)
                                          : layer.CreateRectangle(x, y, x + 15, y + 15);
            shape.Fill().ApplyUniformFill(i % 2 ? app.CreateCMYKColor(80, 70, 70, 90)
                                                : app.CreateCMYKColor(0, 0, 0, 0));
            shape.SetOverprintFill(true);
            if (i % 7 == 0) shape.SetLocked(true);
        }
    }
    document.EndCommandGroup();
    const double ran = bench::coldSeconds([&] { command.run(document); });
    const bench::Times<2> times{ran, bench::coldSeconds([&] { document.Undo(); })};
    document.Close();
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    // One command by its name, once on the given pages (and shapes a page, 1,000 by default), for a
    // profiler.
    if (argc == 3 || argc == 4) {
        bench::Silent silent;
        installPrompter(&silent);
        for (const Command& command : kCommands)
            if (command.name == std::string(argv[1])) {
                const auto times = once(command, std::atoi(argv[2]), argc == 4 ? std::atoi(argv[3]) : 1000);
                std::printf("%.3fs, undo %.3fs\n", times[0], times[1]);
            }
        installPrompter(nullptr);
        return 0;
    }
    bench::Silent silent;
    installPrompter(&silent);
    std::printf("%-14s %10s %10s %10s %8s %8s   %s\n", "command", "10x1000", "100x1000", "10x10000", "pages",
                "shapes", "undo: pages, shapes");
    for (const Command& command : kCommands) {
        const auto times = bench::timeInTurn(3, 3, [&](size_t size) {
            return size == 0   ? once(command, 10, 1000)
                   : size == 1 ? once(command, 100, 1000)
                               : once(command, 10, 10000);
        });
        const auto& best = times.best;
        const auto& pages = times.growth[1];
        const auto& shapes = times.growth[2];
        std::printf("%-14s %9.3fs %9.3fs %9.3fs %7.1fx %7.1fx   %5.1fx %5.1fx\n", command.name, best[0][0],
                    best[1][0], best[2][0], pages[0], shapes[0], pages[1], shapes[1]);
    }
    installPrompter(nullptr);
    return 0;
}
