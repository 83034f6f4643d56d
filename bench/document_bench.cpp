// Times a command of 200 small edits, its undo and its redo, on a page of 1,000 and of 20,000 shapes,
// and prints how the times grow with the document. Edits are recorded as the changes they make, so the
// larger document may cost at most a few times what the smaller does, not twenty.

#include <chrono>
#include <cstdio>
#include <vector>

#include "drawing/api/state.h"
#include "host/host.h"

namespace {

using namespace ovelin;

struct Times {
    double edit = 0;
    double undo = 0;
    double redo = 0;
};

Times time(int shapes) {
    drawing::api::ApplicationState::instance()->reset();
    HostApplication app;
    HostDocument document = app.CreateDocument(1000, 1000);
    HostLayer layer = document.ActiveLayer();
    std::vector<HostShape> made;
    document.BeginCommandGroup("铺满");
    for (int i = 0; i < shapes; ++i)
        made.push_back(layer.CreateRectangle(i % 100 * 10, i / 100 * 5, i % 100 * 10 + 8, i / 100 * 5 + 4));
    document.EndCommandGroup();

    using clock = std::chrono::steady_clock;
    const auto seconds = [](clock::time_point from) {
        return std::chrono::duration<double>(clock::now() - from).count();
    };
    Times times;
    auto start = clock::now();
    document.BeginCommandGroup("移动");
    for (int i = 0; i < 200; ++i) {
        HostShape& shape = made[static_cast<size_t>(i * 37 % shapes)];
        shape.Move(1, 1);
        shape.Fill().UniformColor().CMYKAssign(0, 0, 0, 100);
    }
    document.EndCommandGroup();
    times.edit = seconds(start);
    start = clock::now();
    document.Undo();
    times.undo = seconds(start);
    start = clock::now();
    document.Redo();
    times.redo = seconds(start);
    return times;
}

}  // namespace

int main() {
    const Times small = time(1000), large = time(20000);
    std::printf("edit: %.4f s and %.4f s, ratio %.2f\n", small.edit, large.edit, large.edit / small.edit);
    std::printf("undo: %.4f s and %.4f s, ratio %.2f\n", small.undo, large.undo, large.undo / small.undo);
    std::printf("redo: %.4f s and %.4f s, ratio %.2f\n", small.redo, large.redo, large.redo / small.redo);
    return 0;
}
