/*
 * Feeds damaged input to the readers of saved drawings and of bitmaps and accepts two outcomes:
 * the input is read, or it is refused with the expected kind of error. Each test writes one good
 * file, then spoils a fresh copy of its content in every round, so damage does not add up from
 * round to round. Saved drawings are damaged at two levels, as raw archive bytes and as entries
 * packed again into a new archive, because raw damage seldom gets past the unpacking.
 */
#include <gtest/gtest.h>

#include <random>

#include "drawing/formats/bitmap_export.h"
#include "drawing/formats/compare.h"
#include "drawing/formats/ovl.h"
#include "drawing/formats/zip_entries.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "host/error.h"
#include "platform/files.h"
#include "support/scratch_folder.h"

namespace ovelin::drawing {
namespace {

namespace fs = std::filesystem;

/// Reading a mutated file either works or fails with a FileError; it never crashes or throws anything else.
void expectReadOrRefused(const fs::path& file, const std::string& how) {
    try {
        loadOvl(file);
    } catch (const FileError&) {
    } catch (const std::exception& other) {
        ADD_FAILURE() << how << ": " << other.what();
    }
}

// Bounded and seeded: the same mutations on every run. What it finds becomes a case in ovl_test.cpp.
TEST(OvlFuzz, MutatedFilesAreReadOrRefused) {
    const test::ScratchFolder folder;
    const fs::path good = folder / "good.ovl", bad = folder / "bad.ovl";
    // Every table of the description has entries: imported PDF content too, unparsed and parsed.
    Drawing drawing = test::randomDrawing(7);
    Drawing imported =
        readPdf(test::pdfOf({{"0 0 1 0 k 10 10 50 50 re f"}, {"1 0 0 0 k 0 0 20 20 re f"}}), "来源.pdf")
            .drawing;
    // Asking for the shapes parses this page's contents, and the result is dropped. Page 0 is left
    // alone, so the saved file holds one imported page of each kind.
    imported.pages[1].layers[0].shapes[0].contents->shapes();
    for (Page& page : imported.pages) drawing.pages.push_back(std::move(page));
    saveOvl(drawing, good);
    const std::string bytes = readFile(good);
    const auto entries = test::zipEntries(good);
    std::mt19937 random(20261228);
    // Gives a number from 0 to n - 1. n must not be 0, since n - 1 would then wrap round to the
    // largest size_t.
    const auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };

    for (int round = 0; round < 300; ++round) {  // the archive's own bytes
        std::string mutated = bytes;
        for (int n = int(below(8)) + 1; n > 0; --n) mutated[below(mutated.size())] = char(below(256));
        // One round in four also cuts the file short, possibly to nothing. This comes last because
        // the overwriting above needs at least one byte to choose from.
        if (below(4) == 0) mutated.resize(below(mutated.size()));
        writeFile(bad, mutated);
        expectReadOrRefused(bad, "archive round " + std::to_string(round));
    }

    constexpr char kTokens[] = "0123456789-.e[]{}\",:tn";
    for (int round = 0; round < 600; ++round) {  // the description and blobs inside a sound archive
        auto changed = entries;
        for (auto& [name, content] : changed) {
            // Empty entries have no byte to change, and below(0) is not allowed. The description
            // is changed in every round, the other entries in about one round of three.
            if (content.empty() || (name != "document.json" && below(3) != 0)) continue;
            for (int n = int(below(4)) + 1; n > 0; --n) {
                const size_t at = below(content.size());
                // Digits for digits keep the structure, so that the checks behind the parser are reached.
                if (std::isdigit(static_cast<unsigned char>(content[at])) && below(2))
                    content[at] = char('0' + below(10));
                else
                    content[at] = kTokens[below(sizeof kTokens - 1)];
            }
        }
        test::writeZip(bad, changed);
        expectReadOrRefused(bad, "content round " + std::to_string(round));
    }
}

TEST(BitmapFuzz, MutatedBitmapsAreReadOrRefused) {
    const test::ScratchFolder folder;
    Pixels pixels{.format = {9, 7, ImageMode::CMYK, true}};
    for (int i = 0; i < 9 * 7 * 4; ++i) pixels.samples.push_back(uint8_t(i * 7));
    pixels.alpha.assign(9 * 7, 200);
    std::mt19937 random(1228);
    const auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    for (const BitmapFileType type : {BitmapFileType::Psd, BitmapFileType::Tiff, BitmapFileType::Jpeg}) {
        exportBitmap(folder / "good", type, pixels);
        const std::string bytes = readFile(folder / "good");
        for (int round = 0; round < 1500; ++round) {
            std::string mutated = bytes;
            for (int n = int(below(6)) + 1; n > 0; --n) mutated[below(mutated.size())] = char(below(256));
            if (below(5) == 0) mutated.resize(below(mutated.size()));
            const auto shared = std::make_shared<const std::string>(mutated);
            try {
                const BitmapReading reading = readBitmap(shared, "fuzz");
                // Reading may put off the decoding, so the pixels are asked for to reach the
                // decoder as well.
                reading.image->pixels();
                if (type == BitmapFileType::Psd) readPsdLayers(mutated, "fuzz");
            } catch (const HostError&) {
            } catch (const std::exception& other) {
                ADD_FAILURE() << "round " << round << ": " << other.what();
            }
        }
    }
}

}  // namespace
}  // namespace ovelin::drawing
