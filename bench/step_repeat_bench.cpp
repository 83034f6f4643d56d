// Times 单个拼版, the step and repeat of one selected rectangle, 100 across by 10 down and 100 across by
// 100 down, and the undo of each, and prints how much longer the larger grid takes. Ten times the copies
// may take at most twelve times as long.

#include <cstdio>
#include <cstdlib>

#include "addin/impose/quick_impose.h"
#include "cpu_time.h"
#include "drawing/api/state.h"
#include "platform/prompts.h"

namespace {

using namespace ovelin;

class Silent : public Prompter {
public:
    MessageAnswer show(const Message&) override { return MessageAnswer::Ok; }
    std::optional<std::string> input(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::vector<std::string> chooseFiles(const FileQuestion&) override { return {}; }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { return {}; }
    std::optional<Pick> pick(const std::string&, bool) override { return std::nullopt; }
};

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
    Silent silent;
    installPrompter(&silent);
    // With a number across and down it makes that grid once, for a profiler.
    if (argc == 3) {
        const auto times = once(std::atoi(argv[1]), std::atoi(argv[2]));
        std::printf("%.4f s, undo %.4f s\n", times[0], times[1]);
        return 0;
    }
    once(100, 10);
    const auto times =
        bench::timeInTurn(5, 2, [](size_t size) { return size ? once(100, 100) : once(100, 10); });
    const bool met = bench::reportGrowth("单个拼版", "1,000 copies", "10,000 copies", times);
    installPrompter(nullptr);
    return met ? 0 : 1;
}
