/*
 * Hands PDF bytes to the command-line tools gs and qpdf and turns what they write into values a
 * test can compare. The functions that start a tool put the PDF into a scratch folder of their own
 * and read the results before that folder goes on return. For plates, Ghostscript writes one TIFF
 * per ink; readPlate turns them into coverage arrays, which Plates looks up by ink and place and
 * platesApart compares pixel by pixel. Except in qpdfProblems, which returns the complaint, a
 * tool's failure is recorded as a test failure and the function carries on.
 */
#include "support/plates.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>

#include "platform/files.h"
#include "support/scratch_folder.h"

namespace ovelin::test {
namespace {

/// Runs a shell command; its standard output and error, and whether it exited with 0.
std::pair<std::string, bool> run(const std::string& command) {
    std::string output;
    // Error output joins standard output in the one pipe, so a failed expectation can print the
    // tool's own message.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {"popen failed", false};
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
    // This is a wait status, not the bare exit code: it is 0 only after a normal exit with 0, so a
    // tool ended by a signal counts as failed too.
    const int status = pclose(pipe);
    return {output, status == 0};
}

// Single quotes keep the shell from splitting or expanding the path; the path itself must contain
// none.
std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

/// An 8-bit grey TIFF as coverage, 255 for full ink.
std::vector<unsigned char> readPlate(const std::filesystem::path& file, int& width, int& height) {
    // On failure the plate is empty and `width` and `height` keep the values they had.
    TIFF* tiff = TIFFOpen(file.c_str(), "r");
    if (!tiff) {
        ADD_FAILURE() << "cannot read " << file;
        return {};
    }
    uint32_t w = 0, h = 0;
    uint16_t bits = 0, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    std::vector<unsigned char> plate(static_cast<size_t>(w) * h);
    std::vector<unsigned char> row(TIFFScanlineSize(tiff));
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(samples, 1);
    // Rows are read in ascending order, as compressed strips require. With MINISWHITE a sample is
    // coverage already; otherwise 0 is black and the sample is turned round, so 255 (paper)
    // becomes 0 and 55 becomes 200.
    for (uint32_t y = 0; y < h; ++y) {
        TIFFReadScanline(tiff, row.data(), y);
        for (uint32_t x = 0; x < w; ++x)
            plate[y * w + x] = photometric == PHOTOMETRIC_MINISWHITE ? row[x] : 255 - row[x];
    }
    TIFFClose(tiff);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return plate;
}

}  // namespace

double Plates::at(const std::string& ink, Point mm) const {
    const auto found = plates.find(ink);
    // This comes before the bounds check, so a point off the page goes unreported for an ink
    // without a plate.
    if (found == plates.end()) return 0;
    const int x = static_cast<int>(std::floor(mm.x / kMmPerInch * dpi));
    // Points count upwards and rows downwards. At 36 dpi a point 25.4 mm up is 36 pixels up, which
    // on a page 100 pixels high is row 100 - 1 - 36 = 63.
    const int y = height - 1 - static_cast<int>(std::floor(mm.y / kMmPerInch * dpi));
    if (x < 0 || y < 0 || x >= width || y >= height) {
        ADD_FAILURE() << "(" << mm.x << ", " << mm.y << ") mm is off the page";
        return 0;
    }
    return found->second[static_cast<size_t>(y) * width + x] / 2.55;
}

std::vector<std::string> Plates::inksAt(Point mm) const {
    std::vector<std::string> inks;
    // The threshold of 0.5 % drops a coverage value of 1 (0.39 %) and keeps 2 (0.78 %).
    for (const auto& [ink, plate] : plates)
        if (at(ink, mm) > 0.5) inks.push_back(ink);
    return inks;
}

namespace {

Plates separate(const std::string& pdf, double dpi, int page, bool exactFills, const char* box) {
    const ScratchFolder folder;
    writeFile(folder / "in.pdf", pdf);
    // -c starts PostScript code and -f ends it, so with `exactFills` the adjustment is zero before
    // the input file runs.
    const auto [output, ok] =
        // Ghostscript chooses a page by running ahead to it, and then finds no spot colour of a page with
        // transparency beyond 72 dpi: their plates come out empty. The first page is the first page of the
        // separated file as it stands.
        run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=tiffsep " + std::string(box) +
            (page == 1 ? std::string()
                       : " -dFirstPage=" + std::to_string(page) + " -dLastPage=" + std::to_string(page)) +
            " -r" + std::to_string(dpi) + " -sOutputFile=" + quoted(folder / "p.tif") +
            (exactFills ? " -c \"0 0 .setfilladjust2\" -f " : " ") + quoted(folder / "in.pdf"));
    EXPECT_TRUE(ok) << output;
    Plates plates{.dpi = dpi};
    // Separations are named p(INK).tif; p.tif is the composite.
    const std::regex name(R"(p\((.*)\)\.tif)");
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        std::smatch match;
        // The match refers into this string, so the name needs a variable that lives as long as
        // the match is used.
        const std::string file = entry.path().filename().string();
        // p(Cyan).tif is stored under Cyan. Each plate read sets the same width and height again,
        // which relies on the plates of a page sharing one size.
        if (std::regex_match(file, match, name))
            plates.plates[match[1]] = readPlate(entry.path(), plates.width, plates.height);
    }
    EXPECT_FALSE(plates.plates.empty()) << output;
    return plates;
}

}  // namespace

Plates separateWithGhostscript(const std::string& pdf, double dpi, int page, bool exactFills) {
    return separate(pdf, dpi, page, exactFills, "-dUseTrimBox");
}

Plates separateBleedWithGhostscript(const std::string& pdf, double dpi, int page) {
    return separate(pdf, dpi, page, false, "-dUseBleedBox");
}

PlatesApart platesApart(const std::string& a, const std::string& b, double dpi, const Box& where,
                        bool exactFills) {
    const Plates first = separateWithGhostscript(a, dpi, 1, exactFills),
                 second = separateWithGhostscript(b, dpi, 1, exactFills);
    EXPECT_EQ(first.width, second.width);
    EXPECT_EQ(first.height, second.height);
    const int width = std::min(first.width, second.width), height = std::min(first.height, second.height);
    std::set<std::string> inks;
    for (const auto& [ink, coverage] : first.plates) inks.insert(ink);
    for (const auto& [ink, coverage] : second.plates) inks.insert(ink);
    const size_t stride = first.width;
    // Stands in for an ink that a file lacks and for a plate of another size. It lives out here
    // because `plate` returns references to it.
    const std::vector<unsigned char> blank(stride * first.height, 0);
    // The written-out return type makes this a reference; a deduced one would copy a whole plate
    // at each call.
    const auto plate = [&](const Plates& plates,
                           const std::string& ink) -> const std::vector<unsigned char>& {
        const auto found = plates.plates.find(ink);
        return found == plates.plates.end() || found->second.size() != blank.size() ? blank : found->second;
    };
    // Whether the pixel at column, row of `from` is near that pixel or one of its neighbours in `to`.
    const auto near = [&](const std::vector<unsigned char>& from, const std::vector<unsigned char>& to,
                          int column, int row) {
        const int value = from[row * stride + column];
        // The clamped bounds keep the 3 by 3 neighbourhood on the page. A difference of 13 out of
        // 255 is the 5 % allowed.
        for (int r = std::max(0, row - 1); r <= std::min(height - 1, row + 1); ++r)
            for (int c = std::max(0, column - 1); c <= std::min(width - 1, column + 1); ++c)
                if (std::abs(value - to[r * stride + c]) <= 13) return true;
        return false;
    };
    std::vector<bool> differs(blank.size(), false);
    for (const std::string& ink : inks) {
        const auto &x = plate(first, ink), &y = plate(second, ink);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                const size_t at = row * stride + column;
                // A pixel marked by one ink stays marked and is not examined again, so it counts
                // once however many inks differ there.
                if (differs[at] || x[at] == y[at]) continue;
                // Both directions are needed. Where only the first file has a line one pixel wide,
                // the blank pixel of the second finds blank neighbours beside the line and looks
                // near, while the line's 255 finds nothing like it in the second.
                differs[at] = !near(x, y, column, row) || !near(y, x, column, row);
            }
    }
    PlatesApart apart;
    double in = 0, out = 0;
    const double mmPerPixel = kMmPerInch / dpi;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            // The centre of the pixel decides, with rows turned to count from below: the bottom
            // row, height - 1, lies half a pixel above the lower edge.
            const bool inside =
                where.contains(Point{(column + 0.5) * mmPerPixel, (first.height - row - 0.5) * mmPerPixel});
            (inside ? in : out) += 1;
            (inside ? apart.inside : apart.outside) += differs[row * stride + column];
        }
    // A region without pixels keeps its share of 0 instead of dividing by zero.
    if (in > 0) apart.inside /= in;
    if (out > 0) apart.outside /= out;
    return apart;
}

std::string textWithGhostscript(const std::string& pdf) {
    const ScratchFolder folder;
    writeFile(folder / "in.pdf", pdf);
    const auto [output, ok] =
        run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=" + quoted(folder / "out.txt") +
            " " + quoted(folder / "in.pdf"));
    EXPECT_TRUE(ok) << output;
    return std::filesystem::exists(folder / "out.txt") ? readFile(folder / "out.txt") : "";
}

std::string qpdfProblems(const std::string& pdf) {
    const ScratchFolder folder;
    writeFile(folder / "in.pdf", pdf);
    const auto [output, ok] = run("qpdf --check " + quoted(folder / "in.pdf"));
    // qpdf exits with 0 only when it found neither errors nor warnings.
    const bool warned =
        output.find("WARNING") != std::string::npos || output.find("error:") != std::string::npos;
    const std::string problems = ok && !warned ? "" : output;
    return problems;
}

std::vector<std::string> qpdfObjects(const std::string& pdf) {
    const ScratchFolder folder;
    writeFile(folder / "in.pdf", pdf);
    // Without object streams every object is written out under its own "N 0 obj" line, which the
    // search below depends on.
    const auto [output, ok] = run("qpdf --qdf --object-streams=disable " + quoted(folder / "in.pdf") + " " +
                                  quoted(folder / "out.pdf"));
    EXPECT_TRUE(ok) << output;
    const std::string text = readFile(folder / "out.pdf");
    // Each object starts on a line of its own: "N 0 obj".
    std::vector<size_t> starts;
    for (size_t at = text.find(" 0 obj\n"); at != std::string::npos; at = text.find(" 0 obj\n", at + 1)) {
        // Steps back from the match over the object number, so "12 0 obj" starts at the 1. A match
        // without digits, or not at the start of a line, is text within an object and is passed
        // over.
        size_t line = at;
        while (line > 0 && std::isdigit(static_cast<unsigned char>(text[line - 1]))) --line;
        if (line < at && (line == 0 || text[line - 1] == '\n')) starts.push_back(line);
    }
    std::vector<std::string> objects;
    for (size_t i = 0; i < starts.size(); ++i) {
        // An entry runs up to the next object's start; the last one runs to the end of the file
        // and so takes in the cross-reference table and trailer.
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        objects.push_back(text.substr(starts[i], end - starts[i]));
    }
    return objects;
}

// A plain substring search that counts an object once however often it matches: "/Type /Page" also
// finds "/Type /Pages".
size_t countObjects(const std::vector<std::string>& objects, const std::string& what) {
    return std::count_if(objects.begin(), objects.end(),
                         [&](const std::string& object) { return object.find(what) != std::string::npos; });
}

}  // namespace ovelin::test
