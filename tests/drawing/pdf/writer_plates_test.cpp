/*
 * Prints small drawings through writePdf, has Ghostscript split the file into one plate per ink,
 * and samples those plates at chosen points. A case gives a point and the inks expected there, and
 * expectInks compares it with the plates found. Sample points sit well inside a shape or well
 * clear of it, so smoothed edges do not matter.
 */
#include <gtest/gtest.h>

#include "drawing/pdf/writer.h"
#include "support/drawings.h"
#include "support/plates.h"

namespace ovelin::drawing {
namespace {

using test::onePage;
using test::Plates;
using test::rectangle;
using test::separateWithGhostscript;

struct InkCase {
    const char* what;
    Point at;  ///< From the page centre, in millimetres.
    std::map<std::string, double> inks;
};

void expectInks(const Plates& plates, Size page, const std::vector<InkCase>& cases) {
    for (const InkCase& c : cases) {
        // Cases count from the page centre but plates from the lower left corner: on a 100 x 60
        // page {-35, 15} is read at {15, 45}.
        const Point onPage = c.at + Point{page.width / 2, page.height / 2};
        for (const auto& [ink, plate] : plates.plates) {
            const auto wanted = c.inks.find(ink);
            // An ink the case does not list must be absent, so a case with no inks demands blank
            // paper on every plate.
            EXPECT_NEAR(plates.at(ink, onPage), wanted == c.inks.end() ? 0 : wanted->second, 1.5)
                << c.what << ", plate " << ink;
        }
        // The loop above sees only plates that exist; without this one, an ink whose plate is
        // missing would pass unnoticed.
        for (const auto& [ink, coverage] : c.inks)
            EXPECT_TRUE(plates.plates.contains(ink)) << c.what << ": no plate " << ink;
    }
}

const Shared<Ink> kGold = share(Ink{"Gold", {0, 20, 100, 0}});
constexpr Size kPage{100, 60};

/// Cyan under an overprinting and a knocked-out black, a spot and a registration mark.
Drawing separationSheet() {
    // Order matters, as later shapes paint over earlier ones. The registration mark starts at y =
    // 22, above the cyan that ends at 20, so its inks are its own.
    return onePage(kPage, {
                              rectangle({-40, -20, 80, 40}, Colour::cmyk(100, 0, 0, 0)),
                              rectangle({-30, -10, 20, 20}, Colour::black(), true),
                              rectangle({10, -10, 20, 20}, Colour::black()),
                              rectangle({-5, -5, 10, 10}, Colour::spot(kGold, 50)),
                              rectangle({40, 22, 6, 6}, Colour::registration()),
                          });
}

const std::vector<InkCase> kSeparationCases = {
    {"cyan alone", {-35, 15}, {{"Cyan", 100}}},
    {"black overprints cyan", {-20, 0}, {{"Cyan", 100}, {"Black", 100}}},
    {"black knocks cyan out", {20, 0}, {{"Black", 100}}},
    {"a spot at its tint knocks out", {0, 0}, {{"Gold", 50}}},
    {"registration is on every plate",
     {43, 25},
     {{"Cyan", 100}, {"Magenta", 100}, {"Yellow", 100}, {"Black", 100}, {"Gold", 100}}},
    {"paper", {-45, -25}, {}},
};

TEST(WriterPlates, EveryInkLandsOnItsOwnPlate) {
    const std::string pdf = writePdf(separationSheet());
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    expectInks(separateWithGhostscript(pdf), kPage, kSeparationCases);
}

TEST(WriterPlates, FillRulesClipsAndOutlinesCoverWhatTheySay) {
    Path ring = Path::rectangle({-20, -20, 40, 40});
    // Both rectangles run the same way round, so the inner one is a hole under even-odd and filled
    // under non-zero.
    ring.append(Path::rectangle({-10, -10, 20, 20}));
    Shape evenOdd = makeCurve(ring);
    evenOdd.transform = Matrix::translation({-25, 0});
    evenOdd.fill = Fill::uniform(Colour::cmyk(100, 0, 0, 0));
    Shape nonZero = evenOdd;
    // The copy gets a path of its own, so the changed rule does not reach evenOdd.
    nonZero.path = share([&] {
        Path path = ring;
        path.fillRule = FillRule::NonZero;
        return path;
    }());
    nonZero.transform = Matrix::translation({25, 0});

    Shape clip = makeCurve(Path::rectangle({-5, -5, 10, 10}));
    // The contents reach 8 mm from the centre and the clip 5 mm, so 3 mm must be cut off on each
    // side.
    clip.contents = std::make_shared<const Contents>(
        std::vector<Shape>{rectangle({-8, -8, 16, 16}, Colour::cmyk(0, 100, 0, 0))});
    // Centred on the edge at 5 mm, a 2 mm outline covers 4 to 6 mm. The sample at 5.5 mm therefore
    // meets yellow, and the one at 7 mm meets neither outline nor clipped contents.
    clip.outline = Outline::solid(Colour::cmyk(0, 0, 100, 0), 2);
    clip.transform = Matrix::translation({0, 25});

    const std::string pdf = writePdf(onePage({100, 70}, {evenOdd, nonZero, clip}));
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    expectInks(separateWithGhostscript(pdf, 72), {100, 70},
               {
                   {"even-odd ring", {-25 - 15, 0}, {{"Cyan", 100}}},
                   {"even-odd hole", {-25, 0}, {}},
                   {"non-zero fills the hole", {25, 0}, {{"Cyan", 100}}},
                   {"clipped contents", {-2, 23}, {{"Magenta", 100}}},
                   {"contents outside the clip", {0, 25 + 7}, {}},
                   {"the outline over the contents", {0, 25 + 5.5}, {{"Yellow", 100}}},
               });
}

}  // namespace
}  // namespace ovelin::drawing
