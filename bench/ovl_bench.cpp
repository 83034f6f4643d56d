// Times saving and opening .ovl documents of 2,000 and of 20,000 shapes, and prints how the times grow
// with the shapes: both should grow about as the shapes do, at most twelve times for ten times as many.
// Also prints how little copies cost: a thousand copies of one large curve take a few times the room of one.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
    const auto start = std::chrono::steady_clock::now();
    saveOvl(drawing, file);
    const auto saved = std::chrono::steady_clock::now();
    const Drawing back = loadOvl(file);
    const auto opened = std::chrono::steady_clock::now();
    if (back.pages.at(0).layers.at(0).shapes.size() != size_t(shapes)) std::printf("  shapes lost\n");
    return {std::chrono::duration<double>(saved - start).count(),
            std::chrono::duration<double>(opened - saved).count()};
}

}  // namespace

int main() {
    const auto folder = std::filesystem::temp_directory_path() / "ovl_bench";
    std::filesystem::create_directories(folder);
    const Times small = time(2000, folder / "a.ovl"), large = time(20000, folder / "a.ovl");
    std::printf("save: 2000 shapes %.4f s, 20000 shapes %.4f s, ratio %.1f (at most 12)\n", small.save,
                large.save, large.save / small.save);
    std::printf("open: 2000 shapes %.4f s, 20000 shapes %.4f s, ratio %.1f (at most 12)\n", small.open,
                large.open, large.open / small.open);
    saveOvl(document(1, true), folder / "one.ovl");
    saveOvl(document(1000, true), folder / "copies.ovl");
    const double one = double(std::filesystem::file_size(folder / "one.ovl"));
    const double copies = double(std::filesystem::file_size(folder / "copies.ovl"));
    std::printf(
        "a thousand copies of a curve take %.1f times the room of one (at most 10; a copy of everything "
        "would be a thousand)\n",
        copies / one);
    if (!std::getenv("KEEP")) std::filesystem::remove_all(folder);
    return large.save / small.save <= 12 && large.open / small.open <= 12 && copies / one <= 10 ? 0 : 1;
}
