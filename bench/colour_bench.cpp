// Times the colour replacement, the colour collection and an action by list colour on pages of 2,000 and
// of 20,000 shapes, with a list of 10 and of 1,000 colours, and prints how the times grow: ten times the
// shapes may cost at most twelve times as long, and a hundred times the rows next to nothing more.

#include <cstdio>
#include <string>
#include <vector>

#include "addin/colour/collect.h"
#include "addin/colour/replace.h"
#include "cpu_time.h"
#include "drawing/api/state.h"

namespace {

using namespace ovelin;

// Seconds of processor time for one run's three commands and for the undo of the two that are
// undone.
struct Times {
    double replace = 0;
    double collect = 0;
    double action = 0;
    double undoAction = 0;
    double undoReplace = 0;
};

// Builds a fresh page of `shapes` filled rectangles and a list of `rows` colours, then times the
// three commands one after another on that same document, so the action works on the colours that
// the replacement left.
Times time(int shapes, int rows) {
    drawing::api::ApplicationState::instance()->reset();
    HostApplication app;
    HostDocument document = app.CreateDocument(1000, 1000);
    HostLayer layer = document.ActiveLayer();
    document.BeginCommandGroup("铺满");
    for (int i = 0; i < shapes; ++i) {
        // The grid has 100 by 100 places, so shape 10,000 lands on shape 0: a page of 20,000 holds
        // two rectangles at each place.
        HostShape shape =
            layer.CreateRectangle(i % 100 * 10, i / 100 % 100 * 10, i % 100 * 10 + 8, i / 100 % 100 * 10 + 8);
        // Fifty spot colours take turns, so the colour replaced below fills 40 of 2,000 shapes and
        // 400 of 20,000.
        shape.Fill().ApplyUniformFill(
            app.CreateSpotColor("专色 " + std::to_string(i % 50), {0, 50, 100, 0}, 50));
    }
    document.EndCommandGroup();
    std::vector<ListColour> list;
    // Ten rows name ten of the page's fifty colours; 1,000 rows name all fifty and 950 more that
    // no shape was given.
    for (int row = 0; row < rows; ++row)
        list.push_back({"专色 " + std::to_string(row),
                        app.CreateSpotColor("专色 " + std::to_string(row), {0, 50, 100, 0}).ToString()});

    Times times;
    ReplaceOptions options;
    options.find = app.CreateSpotColor("专色 1", {0, 50, 100, 0});
    options.replace = app.CreateSpotColor("专色 2", {0, 50, 100, 0});
    options.preserveTints = true;
    options.scope = ReplaceScope::Page;
    times.replace = bench::coldSeconds([&] { replaceColours(document, options); });
    times.collect = bench::coldSeconds([&] { collectColours(document, {}); });
    // In the undo group that the list's button 加填充 opens around it.
    times.action = bench::coldSeconds([&] {
        document.BeginCommandGroup("叠印填充");
        applyListColours(document, list, {.action = ListAction::OverprintFill, .overprintFill = true});
        document.EndCommandGroup();
    });
    // Undo takes back the latest command first, so this order must mirror the order above. It also
    // counts on the collection leaving no undo step of its own.
    times.undoAction = bench::coldSeconds([&] { document.Undo(); });
    times.undoReplace = bench::coldSeconds([&] { document.Undo(); });
    document.Close();
    return times;
}

}  // namespace

int main() {
    // Indexes into the array that the lambda below returns; both must keep the same order.
    enum Part { Replace, Collect, Action, UndoAction, UndoReplace };
    // Size 0 is the base that growth is measured against, size 1 has ten times its shapes, and
    // size 2 has its shapes but a hundred times its rows.
    const auto times = bench::timeInTurn(3, 3, [](size_t size) {
        const Times t = size == 0 ? time(2000, 10) : size == 1 ? time(20000, 10) : time(2000, 1000);
        return bench::Times<5>{t.replace, t.collect, t.action, t.undoAction, t.undoReplace};
    });
    const auto& small = times.best[0];
    const auto& large = times.best[1];
    const auto& growth = times.growth[1];
    const auto& manyRows = times.growth[2];
    // The ratio is a median over rounds, so it need not equal the quotient of the two best times
    // printed beside it.
    std::printf("replace   2000: %.3f s  20000: %.3f s  ratio %.1f\n", small[Replace], large[Replace],
                growth[Replace]);
    std::printf("collect   2000: %.3f s  20000: %.3f s  ratio %.1f\n", small[Collect], large[Collect],
                growth[Collect]);
    std::printf("action    2000: %.3f s  20000: %.3f s  ratio %.1f; 1000 rows against 10: ratio %.1f\n",
                small[Action], large[Action], growth[Action], manyRows[Action]);
    std::printf("undo      2000: %.5f s, %.5f s  20000: %.5f s, %.5f s  ratio %.1f, %.1f (action, replace)\n",
                small[UndoAction], small[UndoReplace], large[UndoAction], large[UndoReplace],
                growth[UndoAction], growth[UndoReplace]);
    // Only the action is given the list, so it alone is held to the limit for more rows.
    const bool linear = growth[Replace] < 12 && growth[Collect] < 12 && growth[Action] < 12 &&
                        manyRows[Action] < 2 && growth[UndoAction] < 12 && growth[UndoReplace] < 12;
    std::printf("%s\n", linear ? "linear" : "NOT linear");
    return linear ? 0 : 1;
}
