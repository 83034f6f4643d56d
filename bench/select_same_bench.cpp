// Times select same on a page of 2,000 and of 20,000 shapes (a tenth of them like the reference, a tenth
// in groups) and prints how the time grows: ten times the shapes may cost at most twelve times as long.
// SHAPES sets the smaller count; ONLY_SELECT times the selection alone. With an action (select, delete or
// hide) and a count it runs that once, for a profiler.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "addin/objects/select_same.h"
#include "cpu_time.h"
#include "drawing/api/state.h"

namespace {

using namespace ovelin;

/// The times of the action and of its undo (none for a selection, which is no undo step).
bench::Times<2> timeOn(int shapes, SameAction action, const SameCriteria& criteria) {
    drawing::api::ApplicationState::instance()->reset();
    HostApplication app;
    HostDocument document = app.CreateDocument(1000, 1000);
    const HostColor red = app.CreateCMYKColor(0, 100, 100, 0);
    const HostColor blue = app.CreateCMYKColor(100, 100, 0, 0);
    HostShapeRange members;
    for (int i = 0; i < shapes; ++i) {
        HostShape shape =
            document.ActiveLayer().CreateRectangle2(i % 100 * 10, i / 100 % 100 * 10, 8, i % 7 + 1);
        shape.Fill().ApplyUniformFill(i % 10 == 0 ? red : blue);
        if (i % 10 == 5) members.Add(shape);
        if (members.Count() == 10) {
            members.Group();
            members.RemoveAll();
        }
    }
    document.ActivePage().Shapes().Last().Select();  // the first one made: red, 8 x 1
    SameResult result;
    const double ran =
        bench::coldSeconds([&] { result = selectSame(document, action, {.criteria = criteria}); });
    if (result.found < shapes / 70) std::abort();
    const double undone = bench::coldSeconds([&] {
        if (action != SameAction::Select) document.Undo();
    });
    const bench::Times<2> times{ran, undone};
    document.Close();
    return times;
}

int smallCount() {
    const char* given = std::getenv("SHAPES");
    return given ? std::atoi(given) : 2000;
}

bool report(const char* name, SameAction action, const SameCriteria& criteria) {
    const int n = smallCount();
    const auto times =
        bench::timeInTurn(5, 2, [&](size_t size) { return timeOn(size ? 10 * n : n, action, criteria); });
    const auto& small = times.best[0];
    const auto& large = times.best[1];
    const auto& growth = times.growth[1];
    std::printf("%-22s %6d: %.4f s  %6d: %.4f s  ratio %4.1f", name, n, small[0], 10 * n, large[0],
                growth[0]);
    if (action != SameAction::Select)
        std::printf("   undo %.4f s  %.4f s  ratio %4.1f", small[1], large[1], growth[1]);
    std::printf("\n");
    return growth[0] <= 12 && (action == SameAction::Select || growth[1] <= 12);
}

}  // namespace

int main(int argc, char** argv) {
    // One action (select, delete or hide) once on the given number of shapes, for a profiler.
    if (argc == 3) {
        const std::string action = argv[1];
        const int shapes = std::atoi(argv[2]);
        const bench::Times<2> times = action == "delete"
                                          ? timeOn(shapes, SameAction::Delete, {.fill = true, .size = true})
                                      : action == "hide" ? timeOn(shapes, SameAction::Hide, {.fill = true})
                                                         : timeOn(shapes, SameAction::Select, {.fill = true});
        std::printf("%.4f s, undo %.4f s\n", times[0], times[1]);
        return 0;
    }
    if (std::getenv("ONLY_SELECT"))
        return report("select by fill", SameAction::Select, {.fill = true}) ? 0 : 1;
    bool met = report("select by fill", SameAction::Select, {.fill = true});
    met &= report("delete by fill, size", SameAction::Delete, {.fill = true, .size = true});
    met &= report("hide by fill", SameAction::Hide, {.fill = true});
    return met ? 0 : 1;
}
