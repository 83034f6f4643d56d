/*
 * Works out the whole imposition as numbers and names, without touching a document. Options and
 * page list are checked first; then the pages get front or back roles, the fronts are spread copy
 * by copy into one running order, and that order is cut into sheets. Each sheet places its fronts
 * on the grid and derives the backs by mirroring them. The coordinates grow to the right and
 * upwards, and page numbers start at 1 while copies start at 0.
 */
#include "addin/impose/auto_plan.h"

#include <unordered_map>

#include <cmath>

#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

// Kept free on each outer side, so it enters a sheet's width and height twice.
constexpr double kMargin = 6;

double normalisedAngle(double degrees) {
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0) angle += 360;
    // A tiny negative angle plus 360 can round to exactly 360, which has to read as 0.
    return angle == 360 ? 0 : angle;
}

/// The copies that the page list asks of each page it names, in one pass over it: the rows of a page add
/// up, and a row that asks for none leaves the page none.
class CopiesAsked {
public:
    explicit CopiesAsked(const std::vector<PageListRow>& pageList) {
        for (const PageListRow& row : pageList) {
            // A page starts at 1 and a row adds its number less one, so a single row asking for 3
            // gives 1 + 3 - 1 = 3.
            int& copies = byPage_.try_emplace(row.page, 1).first->second;
            // A zero is final: later rows of the same page cannot raise it again.
            if (copies == 0) continue;
            const double asked = std::trunc(row.copies);
            copies = asked < 1 ? 0 : copies + static_cast<int>(asked) - 1;
        }
    }
    /// 1 for a page without a row.
    int of(int page) const {
        const auto found = byPage_.find(page);
        return found == byPage_.end() ? 1 : found->second;
    }

private:
    std::unordered_map<int, int> byPage_;
};

}  // namespace

bool isSheetPage(const std::string& name) { return name.find("第") != std::string::npos; }

int lastSheetNumber(const std::string& lastPageName) {
    // "第12版面" is cut to "第12" and then to "12". A name without "版" is kept whole, because substr
    // accepts npos as a length.
    std::string text = lastPageName.substr(0, lastPageName.find("版"));
    const std::string mark = "第";
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.erase(at, mark.size());
    return static_cast<int>(std::trunc(leadingNumber(text)));
}

std::vector<int> listedPages(const std::vector<std::string>& pageNames, bool oddEvenFrontBack) {
    std::vector<int> own;
    for (std::size_t i = 0; i < pageNames.size(); ++i)
        if (!isSheetPage(pageNames[i])) own.push_back(static_cast<int>(i) + 1);
    std::vector<int> listed;
    for (std::size_t j = 0; j < own.size(); ++j) {
        const double position = static_cast<double>(j + 1);
        // Of 5 own pages, odd and even gives positions 1, 3 and 5, and halves give 1 and 2.
        // planAutoImposition uses the same rule for its fronts, so both must change together.
        if (oddEvenFrontBack ? (j % 2 == 0) : position <= own.size() / 2.0) listed.push_back(own[j]);
    }
    return listed;
}

namespace {
constexpr double kMostAcross = 1000;
constexpr double kMostCells = 100000;
constexpr double kMostCopies = 1000000;
}  // namespace

std::optional<ImposeRefusal> checkGrid(const AutoImposeOptions& options) {
    // Written as a negation so that a NaN, which fails every comparison, is refused as well.
    if (!(options.columns >= 1) || !(options.rows >= 1)) return ImposeRefusal{"左右或上下拼版数不能为0！"};
    // Counts that no sheet can hold are refused before anything is worked out from them.
    if (options.columns > kMostAcross || options.rows > kMostAcross ||
        options.columns * options.rows > kMostCells)
        return ImposeRefusal{"左右或上下拼版数过大，请核对后再进行！"};
    // A gap wider than a PDF page leaves no sheet that a PDF can hold.
    const std::pair<const char*, double> gaps[] = {
        {"开位", options.gapX}, {"开位", options.gapY}, {"间距", options.distance}};
    // A negative gap is measured by its size, so a large overlap is refused like a large gap.
    for (const auto& [box, gap] : gaps)
        if (std::string refusal = refuseLength(box, std::abs(gap)); !refusal.empty())
            return ImposeRefusal{refusal};
    return std::nullopt;
}

PlanOrRefusal planAutoImposition(const AutoImposeOptions& options, const std::vector<PageFacts>& pages,
                                 const std::vector<PageListRow>& pageList, Size cell) {
    // Checked again so that the casts to int and the division by the cell count below hold for any
    // caller.
    if (auto refusal = checkGrid(options)) return {std::nullopt, refusal};
    if (pages.size() < 2) return {std::nullopt, ImposeRefusal{"用本功能文件不能少于2页！"}};

    AutoImposePlan plan;
    // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4; a value of at least 1 never falls to
    // 0.
    plan.columns = static_cast<int>(roundHalfEven(options.columns));
    plan.rows = static_cast<int>(roundHalfEven(options.rows));
    plan.cell = cell;
    // There is one gap fewer than cells: 4 columns of 90 with a gap of 2 take 366, and the margins
    // make the sheet 378 wide.
    const double gridWidth = plan.columns * cell.width + (plan.columns - 1) * options.gapX;
    const double gridHeight = plan.rows * cell.height + (plan.rows - 1) * options.gapY;
    Size sheet{gridWidth + 2 * kMargin, gridHeight + 2 * kMargin};
    // With both sides on one page the grid is needed twice: the 378 above grows by 366 and a
    // distance of 10 to 754.
    if (!options.separateBacks) {
        if (options.leftRight)
            sheet.width += gridWidth + options.distance;
        else
            sheet.height += gridHeight + options.distance;
    }
    const int cells = plan.columns * plan.rows;
    // Summed as a double, so that the limit is tested before the conversion to int could overflow.
    double copies = 0;
    for (const PageListRow& row : pageList)
        if (std::trunc(row.copies) >= 1) copies += std::trunc(row.copies);
    if (copies > kMostCopies) return {std::nullopt, ImposeRefusal{"拼数过大，请核对后再进行！"}};
    plan.totalCopies = static_cast<int>(copies);
    // Whole division, so a remainder gets no sheet of its own: 25 copies on 8 cells make 3 sheets.
    const int sheetCount = plan.totalCopies / cells;
    if (sheetCount < 1)
        return {std::nullopt, ImposeRefusal{"设定的拼版数【" + formatNumber(cells) + "】大于实际【" +
                                            formatNumber(plan.totalCopies) + "】拼数，请核对后再进行！"}};
    if (std::string refusal =
            refusePageSize(sheet.width > sheet.height ? "左右" : "上下", sheet.width, sheet.height);
        !refusal.empty())
        return {std::nullopt, ImposeRefusal{refusal}};

    // Fronts and backs, counted among the document's own pages; sheets already made stay out.
    const CopiesAsked copiesAsked(pageList);
    std::vector<int> own;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (!isSheetPage(pages[i].name)) own.push_back(static_cast<int>(i) + 1);
    // One role for each page of the document, so that page - 1 is the index; pages that are
    // already sheets keep the default role.
    plan.roles.resize(pages.size());
    int fronts = 0, backs = 0;
    // The unused first entry lets a front's number serve directly as the index.
    std::vector<int> frontPageOfNumber{0};
    for (std::size_t j = 0; j < own.size(); ++j) {
        const bool front =
            options.oddEvenFrontBack ? j % 2 == 0 : static_cast<double>(j + 1) <= own.size() / 2.0;
        if (front) frontPageOfNumber.push_back(own[j]);
    }
    // The number of fronts must be known before the second pass, which subtracts it to find a
    // back's partner in halves mode.
    const int listedFronts = static_cast<int>(frontPageOfNumber.size()) - 1;
    for (std::size_t j = 0; j < own.size(); ++j) {
        const int page = own[j];
        PageRole& role = plan.roles[page - 1];
        const bool front =
            options.oddEvenFrontBack ? j % 2 == 0 : static_cast<double>(j + 1) <= own.size() / 2.0;
        if (front) {
            role = {FaceSide::Front, ++fronts, "", copiesAsked.of(page), 0};
            role.name = "Auto_Sf" + formatNumber(role.number);
        } else {
            role.side = FaceSide::Back;
            role.number = ++backs;
            role.name = "Auto_Sb" + formatNumber(role.number);
            // A back's copies are its front's; a back beyond the last front has none and stays single.
            const int frontNumber =
                options.oddEvenFrontBack ? fronts : static_cast<int>(j) + 1 - listedFronts;
            // Of 5 own pages in halves, 2 are fronts; the third back has number 3, beyond the last
            // front, and is left without a partner.
            if (frontNumber >= 1 && frontNumber <= listedFronts && frontNumber == role.number) {
                role.partnerPage = frontPageOfNumber[frontNumber];
                role.copies = copiesAsked.of(role.partnerPage);
            } else {
                role.copies = 1;
            }
        }
    }
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (plan.roles[i].side == FaceSide::Front)
            for (int copy = 0; copy < plan.roles[i].copies; ++copy)
                plan.order.push_back({static_cast<int>(i) + 1, copy});

    // The back of front number k is back number k, copy for copy.
    std::vector<int> backPageOfNumber(static_cast<std::size_t>(backs) + 1, 0);
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (plan.roles[i].side == FaceSide::Back)
            backPageOfNumber[plan.roles[i].number] = static_cast<int>(i) + 1;

    const int firstNumber = [&] {
        // Numbering continues from the document's last page: after "第3版底" the first new sheet is
        // 4, and without a number it is 1.
        const int last = pages.empty() ? 0 : lastSheetNumber(pages.back().name);
        return last > 0 ? last + 1 : 1;
    }();

    for (int s = 0; s < sheetCount; ++s) {
        AutoSheetPlan sheetPlan;
        const std::string number = formatNumber(firstNumber + s);
        sheetPlan.name = "第" + number + "版";
        if (options.separateBacks) {
            sheetPlan.name += "面";
            sheetPlan.backName = "第" + number + "版底";
        }
        sheetPlan.size = sheet;
        const std::size_t first = static_cast<std::size_t>(s) * cells;
        // The second test ends the last sheet early when the order runs out before its cells do.
        for (std::size_t k = 0; k < static_cast<std::size_t>(cells) && first + k < plan.order.size(); ++k) {
            const FaceItem face = plan.order[first + k];
            const Size size = pages[face.page - 1].group;
            // Cells fill row by row from the top left: with 3 columns, k = 4 is the second column
            // of the second row. A face smaller than its cell keeps to the cell's upper left
            // corner.
            const double left = kMargin + static_cast<double>(k % plan.columns) * (cell.width + options.gapX);
            const double top =
                sheet.height - kMargin - static_cast<double>(k / plan.columns) * (cell.height + options.gapY);
            sheetPlan.fronts.push_back({face, {left, top - size.height, size.width, size.height}});
        }
        if (sheetPlan.fronts.empty()) continue;

        // The block encloses the faces really placed, so on a partly filled sheet it can be
        // smaller than the grid.
        Box frontBlock = sheetPlan.fronts.front().box;
        for (const PlacedFront& front : sheetPlan.fronts) frontBlock = frontBlock.united(front.box);
        Box backBlock = frontBlock;
        if (options.separateBacks) {
            backBlock = Box::around({sheet.width / 2, sheet.height / 2}, frontBlock.size());
        } else {
            // The back block keeps the front's size and moves along one axis: head puts it to the
            // right or above, otherwise it lies to the left or below.
            if (options.leftRight)
                backBlock.x = options.head ? frontBlock.right() + options.distance
                                           : frontBlock.x - options.distance - frontBlock.width;
            else
                backBlock.y = options.head ? frontBlock.top() + options.distance
                                           : frontBlock.y - options.distance - frontBlock.height;
            // Both blocks together are centred, so that each keeps the margin on its outer side.
            const Box both = frontBlock.united(backBlock);
            const Point shift = Point{sheet.width / 2, sheet.height / 2} - both.centre();
            // The fronts and both blocks take the same shift before any back is mirrored, as the
            // mirroring mixes their coordinates.
            for (PlacedFront& front : sheetPlan.fronts) front.box = front.box.moved(shift);
            frontBlock = frontBlock.moved(shift);
            backBlock = backBlock.moved(shift);
        }
        for (const PlacedFront& front : sheetPlan.fronts) {
            const Point c = front.box.centre();
            // A left-right turn swaps the distances to the side edges and keeps the height. With a
            // front block from 0 to 100 and a back block from 110, a centre at 20 goes to 110 + 80
            // = 190, which is 20 from the far edge.
            const Point mirrored =
                options.leftRight
                    ? Point{backBlock.x + (frontBlock.right() - c.x), backBlock.y + (c.y - frontBlock.y)}
                    : Point{backBlock.x + (c.x - frontBlock.x), backBlock.y + (frontBlock.top() - c.y)};
            const PageRole& role = plan.roles[front.face.page - 1];
            const double angle = pages[front.face.page - 1].angle;
            // Seen through the sheet, a face turned by a is turned by -a after a left-right turn and by
            // 180 - a after a top-bottom one.
            const double backAngle = options.leftRight ? -angle : 180 - angle;
            PlacedBack back{front.face, std::nullopt, mirrored, normalisedAngle(backAngle)};
            // A planned back is used only if the front's number has one and that back has this
            // copy; otherwise the field stays empty, which tells the imposer to duplicate the
            // front.
            if (role.number < static_cast<int>(backPageOfNumber.size()) &&
                backPageOfNumber[role.number] != 0 &&
                front.face.copy < plan.roles[backPageOfNumber[role.number] - 1].copies)
                back.back = FaceItem{backPageOfNumber[role.number], front.face.copy};
            else
                back.turnBy = normalisedAngle(backAngle - angle);
            sheetPlan.backs.push_back(back);
        }
        plan.sheets.push_back(std::move(sheetPlan));
    }
    return {std::move(plan), std::nullopt};
}

}  // namespace ovelin
