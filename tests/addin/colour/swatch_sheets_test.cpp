/*
 * Checks the sheet layout first as pure arithmetic from planSheets, then as shapes that
 * makeSwatchSheets puts into a document. Both take the same options and refuse the same empty
 * grids, so a refusal can be compared with an untouched page.
 */
#include "addin/colour/swatch_sheets.h"

#include <gtest/gtest.h>

#include "host/host.h"

namespace ovelin {
namespace {

TEST(SwatchSheets, PlanOfTheDefaultGrid) {
    const auto planned = planSheets({}, 120);
    ASSERT_TRUE(std::holds_alternative<SwatchSheetPlan>(planned));
    const SwatchSheetPlan& plan = std::get<SwatchSheetPlan>(planned);
    // Nine across: 9 * 16 for the patches, 8 * 10 for the gaps and 14 for the margins make 238.
    EXPECT_DOUBLE_EQ(plan.pageWidth, 238);
    // Thirteen down: 13 * 16 + 12 * 14 = 376, and the margins add 14. Heights count from the
    // bottom of the page, hence the top row's large y.
    EXPECT_DOUBLE_EQ(plan.pageHeight, 390);
    EXPECT_EQ(plan.perPage, 117);
    EXPECT_EQ(plan.pages, 2);
    // The first at the top left, the tenth starts the second row, the 118th the second page.
    EXPECT_DOUBLE_EQ(plan.places[0].x, 7);
    EXPECT_DOUBLE_EQ(plan.places[0].y, 7 + 376 - 16);
    EXPECT_DOUBLE_EQ(plan.places[9].x, 7);
    EXPECT_DOUBLE_EQ(plan.places[9].y, 7 + 376 - 16 - 30);
    EXPECT_EQ(plan.places[117].page, 2);
    EXPECT_DOUBLE_EQ(plan.places[117].y, plan.places[0].y);
}

TEST(SwatchSheets, AGridThatHoldsNothingIsRefusedFirst) {
    struct Case {
        SwatchSheetOptions options;
        int count;
    };
    // Each row spoils a single value, so no refusal can hide behind another.
    const Case cases[] = {{{.across = 0}, 5}, {{.down = 0}, 5}, {{.width = 0}, 5}, {{}, 0}};
    HostApplication app;
    for (const Case& c : cases) {
        EXPECT_TRUE(std::holds_alternative<std::string>(planSheets(c.options, c.count)));
        HostDocument document = app.CreateDocument(100, 100);
        const SwatchSheetResult result = makeSwatchSheets(
            document, std::vector<HostColor>(size_t(c.count), app.CreateCMYKColor(0, 0, 0, 50)), c.options);
        EXPECT_FALSE(result.error.empty());
        EXPECT_DOUBLE_EQ(document.Pages().Item(1).Width(), 100) << "nothing changed";
        document.Close();
    }
}

TEST(SwatchSheets, PageOneIsSizedWhateverPageIsActive) {
    HostApplication app;
    HostDocument document = app.CreateDocument(100, 100, 2);
    document.Pages().Item(2).Activate();
    const SwatchSheetOptions options{.across = 2, .down = 2};
    std::vector<HostColor> colours;
    for (int k = 1; k <= 5; ++k) colours.push_back(app.CreateCMYKColor(0, 0, 0, k * 10));
    const SwatchSheetResult result = makeSwatchSheets(document, colours, options);
    ASSERT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(result.pages, 2);
    // Five colours at four to a page need two sheets, and one page is added to the two that were
    // there.
    EXPECT_EQ(document.Pages().Count(), 3);
    EXPECT_DOUBLE_EQ(document.Pages().Item(1).Width(), 2 * 16 + 10 + 14);
    EXPECT_EQ(document.Pages().Item(1).Shapes().Count(), 4);
    EXPECT_EQ(document.Pages().Item(2).Shapes().Count(), 1);
    // The patches come back in the order of the colours given: index 4 is the fifth, with 5 * 10
    // black.
    EXPECT_DOUBLE_EQ(result.patches[4].Fill().UniformColor().CMYKBlack(), 50);
    document.Undo();
    EXPECT_EQ(document.Pages().Count(), 2);
    EXPECT_DOUBLE_EQ(document.Pages().Item(1).Width(), 100);
    document.Close();
}

}  // namespace
}  // namespace ovelin
