// Exports pages of a PDF as 300 dpi CMYK TIFF files, one a page, and prints the seconds it took from
// opening the file: scripts/bench sets it beside Ghostscript's tiff32nc device on the same pages.
//
//     tiff_export_bench PDF PAGES FOLDER

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "drawing/api/state.h"
#include "host/host.h"

using namespace ovelin;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tiff_export_bench PDF PAGES FOLDER\n");
        return 2;
    }
    const int pages = std::stoi(argv[2]);
    const std::filesystem::path folder = argv[3];
    const auto start = std::chrono::steady_clock::now();
    HostApplication app;
    HostDocument document = app.OpenDocument(argv[1]);
    HostExportOptions options = app.CreateExportOptions();
    options.ColorMode = ImageMode::CMYK;
    options.ResolutionX = options.ResolutionY = 300;
    for (int page = 1; page <= pages && page <= document.Pages().Count(); ++page) {
        document.Pages().Item(page).Activate();
        const std::string file = (folder / ("page" + std::to_string(page) + ".tif")).string();
        document.Export(file, FileFormat::Tiff, ExportRange::Page, options).Finish();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f\n", seconds);
    return 0;
}
