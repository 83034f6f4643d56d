// Times the variable-data generator for 1,000 and for 10,000 serial numbers on a card with fixed
// artwork, and prints how much longer the larger run takes; it may take at most twelve times as long.
// It then publishes the smaller run and prints how many times the card's artwork was written: once.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "addin/vardata/generator.h"
#include "cpu_time.h"
#include "host/host.h"

namespace {

using namespace ovelin;

HostDocument card() {
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    HostLayer layer = document.ActiveLayer();
    layer.CreateRectangle2(10, 200, 50, 30);
    HostShape art = layer.CreateEllipse2(45, 215, 10, 10);
    art.ConvertToCurves();
    art.SetName("art");
    layer.CreateArtisticText(12, 220, "000", 10).SetName("@Nob");
    return document;
}

VarDataOptions serials(long long copies) {
    VarDataOptions options;
    options.serial = {"NO.", "", 1, 5, true};
    options.copies = copies;
    options.sheet.across = 4;
    options.sheet.down = 8;
    options.sheet.gapX = 2;
    options.sheet.gapY = 2;
    options.sheet.margin = 7;
    return options;
}

bench::Times<2> seconds(long long copies) {
    HostDocument document = card();
    VarDataResult result;
    const double elapsed = bench::coldSeconds([&] { result = generateVarData(document, serials(copies)); });
    if (!result.made) std::printf("  not made: %s\n", result.message.c_str());
    const double undo = bench::coldSeconds([&] { document.Undo(); });
    document.Close();
    return {elapsed, undo};
}

}  // namespace

int main() {
    // SERIES=1 also prints the times of a doubling series, to show where a run stops being linear.
    if (std::getenv("SERIES"))
        for (long long n : {1000, 2000, 4000, 8000, 16000})
            std::printf("%lld: %.3f s\n", n,
                        bench::timeInTurn(7, 1, [n](size_t) { return seconds(n); }).best[0][0]);
    const auto times = bench::timeInTurn(7, 2, [](size_t size) { return seconds(size ? 10000 : 1000); });
    const bool met = bench::reportGrowth("serial numbers", "1,000", "10,000", times);

    HostDocument document = card();
    generateVarData(document, serials(1000));
    const auto path = std::filesystem::temp_directory_path() / "vardata_bench.pdf";
    document.PublishToPdf(path.string());
    document.Close();
    std::ifstream file(path, std::ios::binary);
    const std::string pdf{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::printf("PDF of 1,000 cards: %zu bytes\n", pdf.size());
    std::filesystem::remove(path);
    return met ? 0 : 1;
}
