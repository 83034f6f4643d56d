/*
 * Computes a grid of equal patches and draws one filled rectangle per colour, running on to
 * further pages as needed. planSheets does the checks and arithmetic without touching the
 * document; makeSwatchSheets draws from its plan, in which place i belongs to colour i.
 */
#include "addin/colour/swatch_sheets.h"

#include "addin/shared/command.h"

namespace ovelin {

std::variant<SwatchSheetPlan, std::string> planSheets(const SwatchSheetOptions& options, int count) {
    // Also guards the divisions below: with both at least 1, perPage cannot be zero.
    if (options.across < 1 || options.down < 1) return std::string("每页至少要排一个色块");
    if (options.width <= 0 || options.height <= 0 || options.gapX < 0 || options.gapY < 0 ||
        options.margin < 0 || options.border < 0)
        return std::string("色块的尺寸不对");
    if (count < 1) return std::string("没有选择颜色");
    SwatchSheetPlan plan;
    // One gap fewer than patches: 9 of 16 mm with gaps of 10 make 144 + 80 = 224, and margins of 7
    // give a page 238 wide.
    const double blockWidth = options.across * options.width + (options.across - 1) * options.gapX;
    const double blockHeight = options.down * options.height + (options.down - 1) * options.gapY;
    plan.pageWidth = blockWidth + 2 * options.margin;
    plan.pageHeight = blockHeight + 2 * options.margin;
    plan.perPage = options.across * options.down;
    // Rounds up: at 117 a page, 117 colours need 1 page and 118 need 2.
    plan.pages = (count + plan.perPage - 1) / plan.perPage;
    for (int index = 0; index < count; ++index) {
        const int onPage = index % plan.perPage;
        const int row = onPage / options.across;
        const int column = onPage % options.across;
        // Rows fill from the top while y grows upwards. With 13 rows of 16 mm, gaps of 14 and
        // margins of 7, row 0 lies at 7 + 376 - 16 = 367 and row 12 at 7, the bottom margin.
        plan.places.push_back(
            {index / plan.perPage + 1, options.margin + column * (options.width + options.gapX),
             options.margin + blockHeight - options.height - row * (options.height + options.gapY)});
    }
    return plan;
}

SwatchSheetResult makeSwatchSheets(HostDocument document, const std::vector<HostColor>& colours,
                                   const SwatchSheetOptions& options) {
    SwatchSheetResult result;
    const auto planned = planSheets(options, int(colours.size()));
    // Returns before the first change to the document.
    if (const auto* error = std::get_if<std::string>(&planned)) {
        result.error = *error;
        return result;
    }
    const SwatchSheetPlan& plan = std::get<SwatchSheetPlan>(planned);
    CommandScope command(document, "生成阵列色块");
    // Plan and border are in millimetres; the unit found here is put back at the end.
    const Unit unit = document.Unit();
    document.SetUnit(Unit::Millimetre);
    HostPage first = document.Pages().Item(1);
    const std::string layerName = first.ActiveLayer().Name();
    first.SetSize(plan.pageWidth, plan.pageHeight);
    // The plan numbers its pages from the document's first, so the new ones must directly follow
    // it.
    if (plan.pages > 1) document.InsertPages(plan.pages - 1, false, 1, plan.pageWidth, plan.pageHeight);
    for (size_t index = 0; index < colours.size(); ++index) {
        const SwatchSheetPlan::Place& place = plan.places[index];
        const HostPage page = document.Pages().Item(place.page);
        HostLayer layer = page.Layers().Find(layerName);
        // A page without a layer of that name takes the patch on its own active layer.
        if (layer.IsNull()) layer = page.ActiveLayer();
        HostShape patch = layer.CreateRectangle2(place.x, place.y, options.width, options.height);
        patch.Fill().ApplyUniformFill(colours[index]);
        if (options.outlined)
            patch.Outline().SetProperties(
                {.width = options.border, .color = HostApplication().CreateCMYKColor(0, 0, 0, 100)});
        else
            patch.Outline().SetNoOutline();
        result.patches.push_back(patch);
    }
    first.Activate();
    document.SetUnit(unit);
    result.pages = plan.pages;
    return result;
}

}  // namespace ovelin
