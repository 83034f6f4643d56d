// Times opening a PDF of 250 and of 2,500 pages, and taking every page apart, and prints how the times
// grow with the pages and how much cheaper opening is than parsing. Opening the larger file may take at
// most twelve times as long; parsing should cost many times what opening does.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "drawing/pdf/reader.h"

namespace {

using namespace ovelin::drawing;

/// A file of `pages` pages, each with a few hundred paths and a line of text.
std::string book(int pages) {
    std::vector<size_t> offsets;
    std::string out = "%PDF-1.7\n";
    const auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    std::string content = "BT /F1 12 Tf 72 720 Td (A page of the book) Tj ET\n";
    for (int i = 0; i < 300; ++i)
        content +=
            "0 0 0 1 k " + std::to_string(50 + i % 400) + " " + std::to_string(50 + i) + " 20 0.5 re f\n";
    object("<</Type /Catalog /Pages 2 0 R>>");
    std::string kids;
    for (int page = 0; page < pages; ++page) kids += std::to_string(5 + 2 * page) + " 0 R ";
    object("<</Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids +
           "] /MediaBox [0 0 595 842]>>");
    object("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>");
    object("<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream");
    for (int page = 0; page < pages; ++page) {
        object("<</Type /Page /Parent 2 0 R /Resources <</Font <</F1 3 0 R>>>> /Contents 4 0 R>>");
        object("null");
    }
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

struct Times {
    double open = 0;
    double parse = 0;
};

Times time(int pages) {
    const std::string bytes = book(pages);
    const auto start = std::chrono::steady_clock::now();
    const Reading reading = readPdf(bytes, "书.pdf");
    const auto opened = std::chrono::steady_clock::now();
    size_t shapes = 0;
    for (const Page& page : reading.drawing.pages)
        shapes += page.layers.at(0).shapes.at(0).contents->shapes().size();
    const auto parsed = std::chrono::steady_clock::now();
    if (shapes < static_cast<size_t>(pages) * 300) std::printf("  only %zu shapes\n", shapes);
    return {std::chrono::duration<double>(opened - start).count(),
            std::chrono::duration<double>(parsed - opened).count()};
}

}  // namespace

int main() {
    const Times small = time(250), large = time(2500);
    std::printf("open:  250 pages %.4f s, 2500 pages %.4f s, ratio %.1f (at most 12)\n", small.open,
                large.open, large.open / small.open);
    std::printf("parse: 250 pages %.4f s, 2500 pages %.4f s, ratio %.1f (at most 12)\n", small.parse,
                large.parse, large.parse / small.parse);
    std::printf("parsing every page costs %.0f times opening\n", large.parse / large.open);
    return large.open / small.open <= 12 && large.parse / small.parse <= 12 ? 0 : 1;
}
