// What a parsed shape costs: the size of the values, and the heap that a document of parsed pages really
// takes, by kind of shape (curves, text runs, clips, groups) and for whole books.
//
//     shape_bytes_bench [PDF...]
//
// For each kind a page of 20,000 of them is read, opened as a document and parsed to its last node; the
// heap it holds then, less that of the document opened and not parsed, over the shapes, is the kind's cost.
// A clip holds one curve and a group two, so their rows count the container with what it holds. Each PDF
// given is parsed whole in the same way.

#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drawing/model/document.h"
#include "drawing/pdf/reader.h"

namespace {

using namespace ovelin::drawing;

size_t heap() {
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::string file(const std::string& content, const std::string& resources) {
    std::vector<size_t> offsets;
    std::string out = "%PDF-1.7\n";
    const auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<</Type /Catalog /Pages 2 0 R>>");
    object("<</Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 595 842]>>");
    object("<</Type /Page /Parent 2 0 R /Resources <<" + resources + ">> /Contents 4 0 R>>");
    object("<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream");
    object("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>");
    const std::string group = "0 0 0 1 k 0 0 4 1 re f 0 0 1 4 re f";
    object("<</Type /XObject /Subtype /Form /BBox [0 0 5 5] /Group <</S /Transparency /I true>> /Length " +
           std::to_string(group.size()) + ">>\nstream\n" + group + "\nendstream");
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<</Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R>>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

size_t walk(const Document& document, NodeId id) {
    size_t shapes = document.kind(id) == NodeKind::Shape ? 1 : 0;
    for (const NodeId child : document.children(id)) shapes += walk(document, child);
    return shapes;
}

struct Cost {
    size_t shapes = 0;
    double bytes = 0;  ///< A shape, on average.
};

/// The heap of `reading`'s document parsed whole, above that of it opened, per shape.
Cost parsed(Reading reading) {
    const size_t before = heap();
    Document document(std::move(reading.drawing));
    size_t shapes = 0;
    for (const NodeId page : document.pages()) shapes += walk(document, page) - 1;  // not the page's frame
    const size_t after = heap();
    return {shapes, shapes ? double(after - before) / double(shapes) : 0};
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int kCount = 20000;
    const auto repeat = [](const auto& item) {
        std::string content;
        for (int i = 0; i < kCount; ++i) content += item(i);
        return content;
    };
    const auto at = [](int i) {
        return std::to_string(20 + i % 500) + " " + std::to_string(20 + i / 50) + " ";
    };
    struct Kind {
        const char* name;
        std::string content;
        int shapesEach;
    };
    const std::vector<Kind> kinds = {
        {"curve (rectangle, filled)", repeat([&](int i) { return "0 0 0 1 k " + at(i) + "4 1 re f\n"; }), 1},
        {"curve (8 segments, stroked)", repeat([&](int i) {
             return "1 0 0 0 K 0.3 w " + at(i) + "m 1 1 l 2 0 3 2 4 1 c 5 3 l 6 1 l 7 2 l 8 0 l h S\n";
         }),
         1},
        {"text run (12 characters)",
         repeat([&](int i) { return "BT /F1 8 Tf " + at(i) + "Td (Twelve chars) Tj ET\n"; }), 1},
        {"clip holding one curve",
         repeat([&](int i) { return "q " + at(i) + "4 1 re W n 0 0 0 1 k " + at(i) + "4 1 re f Q\n"; }), 2},
        {"group of two curves", repeat([&](int i) { return "q 1 0 0 1 " + at(i) + "cm /X1 Do Q\n"; }), 2},
    };
    std::printf("sizeof: Shape %zu, Fill %zu, Outline %zu, Transparency %zu, Colour %zu, Path %zu\n",
                sizeof(Shape), sizeof(Fill), sizeof(Outline), sizeof(Transparency), sizeof(Colour),
                sizeof(Path));
    const std::string resources = "/Font <</F1 5 0 R>> /XObject <</X1 6 0 R>>";
    for (const Kind& kind : kinds) {
        const Cost cost = parsed(readPdf(file(kind.content, resources), "形状.pdf"));
        std::printf("%-30s %6zu shapes, %7.0f bytes a shape, %7.0f an item\n", kind.name, cost.shapes,
                    cost.bytes, cost.bytes * double(cost.shapes) / kCount);
    }
    for (int i = 1; i < argc; ++i) {
        const size_t before = heap();
        Reading reading = readPdf(std::filesystem::path(argv[i]));
        const size_t opened = heap();
        const Cost cost = parsed(std::move(reading));
        std::printf("%s: opened %.1f MB, parsed %zu shapes, %.0f bytes a shape, %.1f MB in all\n", argv[i],
                    double(opened - before) / 1e6, cost.shapes, cost.bytes,
                    double(opened - before + cost.bytes * double(cost.shapes)) / 1e6);
    }
}
