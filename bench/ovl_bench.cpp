// Times saving and opening .ovl documents of 2,000 and of 20,000 shapes, and prints how the times grow
// with the shapes: both should grow about as the shapes do, at most twelve times for ten times as many.
// Also prints how little copies cost: a thousand copies of one large curve take a few times the room of one.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cpu_time.h"
#include "drawing/formats/ovl.h"

namespace {

using namespace ovelin;
using namespace ovelin::drawing;

Drawing document(int shapes, bool copies) {
    Path large;
    SubPath& sub = large.moveTo({0, 0});
    for (int node = 0; node < 500; ++node)
        sub.curveTo({node * 0.1, 1.5}, {node * 0.2, -1.5}, {node * 0.3, 0});
    const Shape shared = makeCurve(large);
    Layer layer;
    for (int i = 0; i < shapes; ++i) {
        Shape shape = copies ? shared : makeCurve(Path::rectangle({i * 0.01, 0, 5, 5}), ShapeType::Rectangle);
        shape.name = "形状 " + std::to_string(i);
        shape.fill = Fill::uniform(Colour::cmyk(i % 100, 20, 30.5, 0));
        shape.transform = Matrix::translation({i * 0.1, i * 0.2});
        layer.shapes.push_back(std::move(shape));
    }
    Drawing drawing;
    drawing.pages = {Page{.layers = {std::move(layer)}}};
    return drawing;
}

struct Times {
    double save = 0;
    double open = 0;
};

Times time(int shapes, const std::filesystem::path& file) {
    const Drawing drawing = document(shapes, false);
    const double saved = bench::coldSeconds([&] { saveOvl(drawing, file); });
    Drawing back;
    const double opened = bench::coldSeconds([&] { back = loadOvl(file); });
    if (back.pages.at(0).layers.at(0).shapes.size() != size_t(shapes)) std::printf("  shapes lost\n");
    return {saved, opened};
}

}  // namespace

int main() {
    const auto folder = std::filesystem::temp_directory_path() / "ovl_bench";
    std::filesystem::create_directories(folder);
    const auto times = bench::timeInTurn(3, 2, [&](size_t size) {
        const Times both = time(size ? 20000 : 2000, folder / "a.ovl");
        return bench::Times<2>{both.save, both.open};
    });
    const auto& small = times.best[0];
    const auto& large = times.best[1];
    const auto& growth = times.growth[1];
    std::printf("save: 2000 shapes %.4f s, 20000 shapes %.4f s, ratio %.1f (at most 12)\n", small[0],
                large[0], growth[0]);
    std::printf("open: 2000 shapes %.4f s, 20000 shapes %.4f s, ratio %.1f (at most 12)\n", small[1],
                large[1], growth[1]);
    saveOvl(document(1, true), folder / "one.ovl");
    saveOvl(document(1000, true), folder / "copies.ovl");
    const double one = double(std::filesystem::file_size(folder / "one.ovl"));
    const double copies = double(std::filesystem::file_size(folder / "copies.ovl"));
    std::printf(
        "a thousand copies of a curve take %.1f times the room of one (at most 10; a copy of everything "
        "would be a thousand)\n",
        copies / one);
    if (!std::getenv("KEEP")) std::filesystem::remove_all(folder);
    return growth[0] <= 12 && growth[1] <= 12 && copies / one <= 10 ? 0 : 1;
}
