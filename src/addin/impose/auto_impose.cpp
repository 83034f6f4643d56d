/*
 * Carries out on the document what the planner has worked out from page sizes and the page list.
 * The order is fixed: check the grid, clean up, read the pages, plan, count the shapes to be made,
 * and only then group, copy and place. Groups and copies are kept in a map by page and copy
 * number, through which the sheets find their faces. Single host failures go into the tally and
 * the work continues; refusals and a cancel return early, before the imposition itself starts.
 */
#include "addin/impose/auto_impose.h"

#include <map>

#include "addin/shared/command.h"
#include "addin/shared/layers.h"
#include "addin/shared/limits.h"
#include "addin/shared/pages.h"
#include "addin/shared/progress.h"
#include "addin/shared/walk.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

AutoImposeResult refused(std::string message) {
    // The outcome already defaults to Refused, so the message is all that has to be set.
    AutoImposeResult result;
    result.message = std::move(message);
    return result;
}

/// Deletes the pages in one deletion, which shifts the list of pages once, and only if that fails one by
/// one in their order, counting those that could not go.
void deletePages(HostDocument document, const std::vector<HostPage>& pages, Tally& tally) {
    if (pages.empty()) return;
    try {
        document.DeletePages(pages);
        // One successful deletion counts as many successes as it had pages, to match the tally of
        // the one by one path.
        tally.done += static_cast<int>(pages.size());
    } catch (const HostError&) {
        for (HostPage page : pages) attempt(tally, [&] { page.Delete(); });
    }
}

/// Deletes the guides, and the blank pages when the operator agrees. False when the operator cancels.
bool cleanUp(HostDocument document, Tally& tally) {
    UndoScope step(document, "检查空白页和没群组面");
    HostPage master = document.MasterPage();
    attempt(tally, [&] { master.GuidesLayer().Shapes().All().Delete(); });
    attempt(tally, [&] { master.UnlockAllShapes(); });
    // The blank pages are collected first and deleted afterwards, so the page list does not shift
    // while it is being read.
    std::vector<HostPage> blank;
    for (const HostPage& page : document.Pages().Items())
        if (isPageBlank(page)) blank.push_back(page);
    // Without blank pages the operator is not asked anything.
    if (blank.empty()) return true;
    if (!askOkCancel("文件有空白页，是否要删除？")) return false;
    deletePages(document, blank, tally);
    return true;
}

void centreOn(HostShape shape, Point centre) {
    // Moves by the difference of the centres: from (10, 20) to a target (50, 25) it is 40 and 5.
    const Box box = shape.GetBoundingBox();
    shape.Move(centre.x - box.centre().x, centre.y - box.centre().y);
}

/// What the imposition makes: a group of each page's artwork, and for each of its copies and each front
/// that backs itself a copy of that group and all it holds. A page's artwork is counted only when it is
/// copied, so that a job of single copies reads no page.
double shapesMade(const AutoImposePlan& plan, const std::vector<HostPage>& pages) {
    // Keeps the count of a page once it is read, since the same page can be asked for by many
    // placed backs.
    std::map<int, double> copyOf;
    const auto copy = [&](int page) {
        auto [at, fresh] = copyOf.try_emplace(page, 0);
        // The 1 is the group itself, on top of what it holds.
        if (fresh) at->second = 1 + shapesWithin(pages[static_cast<std::size_t>(page - 1)].Shapes().All());
        return at->second;
    };
    double made = 0;
    // Counting stops soon after the limit is passed; the caller needs to know that it is exceeded,
    // not by how much.
    for (std::size_t i = 0; i < plan.roles.size() && made <= kMostShapesMade; ++i) {
        const PageRole& role = plan.roles[i];
        if (role.side == FaceSide::Left) continue;
        made += 1;
        // A page holding 4 shapes with 3 copies makes 1 group and 2 copies of 5 shapes, 11 in all.
        if (role.copies > 1) made += (role.copies - 1) * copy(static_cast<int>(i) + 1);
    }
    for (const AutoSheetPlan& sheet : plan.sheets)
        for (const PlacedBack& placed : sheet.backs) {
            if (made > kMostShapesMade) return made;
            if (!placed.back) made += copy(placed.front.page);
        }
    return made;
}

}  // namespace

AutoImposeResult imposeAutomatically(HostDocument document, const AutoImposeOptions& options,
                                     const AutoImposeHooks& hooks) {
    // Set before any size is read, because the boxes read here, the sheet sizes and the gaps are
    // compared as plain numbers.
    document.SetUnit(Unit::Millimetre);
    // Tested ahead of the clean-up, so that a grid refused here leaves the pages as they were.
    if (auto refusal = checkGrid(options)) return refused(refusal->message);

    AutoImposeResult result;
    if (!cleanUp(document, result.tally)) {
        result.outcome = AutoImposeResult::Outcome::Cancelled;
        return result;
    }
    // Read after the clean-up, since its rows name pages by number. Without a hook the list is
    // empty, asks for no copies, and the planner refuses.
    const std::vector<PageListRow> pageList =
        hooks.pageList ? hooks.pageList(document) : std::vector<PageListRow>{};

    HostPages pages = document.Pages();
    const int pageCount = pages.Count();
    std::vector<PageFacts> facts;
    // These handles are kept for the whole run; entry i - 1 stays the source page i while sheets
    // are added behind.
    std::vector<HostPage> sourcePages = pages.Items();
    for (const HostPage& page : sourcePages) {
        PageFacts fact{page.Name(), {}, 0};
        const HostShapeRange shapes = page.Shapes().All();
        // An empty page keeps the default size and is not asked for a box.
        if (shapes.Count() > 0) fact.group = shapes.GetBoundingBox().size();
        facts.push_back(fact);
    }
    Size cell;
    if (pageCount > 0) {
        const HostShapes first = pages.Item(1).Shapes();
        // The grid cell takes the size of the Last() shape on page 1, whereas each page's own size
        // above covers its whole artwork.
        if (first.Count() > 0) cell = first.Last().GetBoundingBox().size();
    }
    const PlanOrRefusal planned = planAutoImposition(options, facts, pageList, cell);
    if (planned.refusal) return refused(planned.refusal->message);
    const AutoImposePlan& plan = *planned.plan;
    // Refused before the first group is made, so that too large a job leaves the artwork
    // ungrouped.
    if (const std::string refusal = refuseShapes("拼数", shapesMade(plan, sourcePages)); !refusal.empty())
        return refused(refusal);

    {
        CommandScope command(document, "自动拼版");
        // Every page's artwork becomes one named group, followed by its copies.
        std::map<std::pair<int, int>, HostShape> faces;
        for (int i = 1; i <= pageCount; ++i) {
            const PageRole& role = plan.roles[i - 1];
            if (role.side == FaceSide::Left) continue;
            attempt(result.tally, [&] {
                HostPage page = sourcePages[i - 1];
                page.Activate();
                HostShape group = page.Shapes().All().Group();
                // A page that yields no group gets no entry in the map, and the placing below then
                // passes it over.
                if (group.IsNull()) return;
                group.SetName(role.name);
                // Copy 0 is the group itself and the duplicates follow: with 3 copies, 2
                // duplicates become copies 1 and 2.
                faces[{i, 0}] = group;
                const HostShapeRange copies = group.DuplicateTimes(role.copies - 1);
                for (int copy = 1; copy < role.copies; ++copy) faces[{i, copy}] = copies.Item(copy);
            });
            showProgress(i, pageCount);
        }
        // Gives a null shape for a face that was never made, which both placing loops test for.
        const auto face = [&](const FaceItem& item) {
            const auto found = faces.find({item.page, item.copy});
            return found == faces.end() ? HostShape() : found->second;
        };

        // New sheets go behind the last source page, so the source pages keep their numbers.
        int after = pageCount;
        std::map<int, int> placedFaces;
        for (std::size_t s = 0; s < plan.sheets.size(); ++s) {
            const AutoSheetPlan& sheet = plan.sheets[s];
            HostPage front = document.InsertPages(1, false, after, sheet.size.width, sheet.size.height);
            front.SetName(sheet.name);
            HostLayer frontLayer = front.CreateLayer("拼版");
            for (const PlacedFront& placed : sheet.fronts) {
                HostShape shape = face(placed.face);
                if (shape.IsNull()) continue;
                // A face counts as placed only when the move succeeded; these counts decide below
                // which source pages may go.
                if (attempt(result.tally, [&] {
                        shape.MoveToLayer(frontLayer);
                        const Box box = shape.GetBoundingBox();
                        shape.Move(placed.box.x - box.x, placed.box.y - box.y);
                    }))
                    ++placedFaces[placed.face.page];
            }
            // Without separate backs, the backs go onto the front's own page and layer.
            HostPage backPage = front;
            HostLayer backLayer = frontLayer;
            if (!sheet.backName.empty()) {
                // Inserted directly behind its front, so that front and back stay neighbours.
                backPage = document.InsertPages(1, false, front.Index(), sheet.size.width, sheet.size.height);
                backPage.SetName(sheet.backName);
                backLayer = backPage.CreateLayer("拼版");
            }
            for (const PlacedBack& placed : sheet.backs) {
                attempt(result.tally, [&] {
                    HostShape back = placed.back ? face(*placed.back) : HostShape();
                    // Covers both a front without a planned back and a planned back whose group
                    // could not be made; either way a duplicate of the front stands in.
                    if (back.IsNull()) {
                        const HostShape own = face(placed.front);
                        if (own.IsNull()) return;
                        back = own.Duplicate();
                    } else {
                        ++placedFaces[placed.back->page];
                    }
                    back.MoveToLayer(backLayer);
                    // Turned before centring, because a turn can change the bounding box that the
                    // centring measures.
                    if (placed.turnBy != 0) back.Rotate(placed.turnBy);
                    centreOn(back, placed.centre);
                });
            }
            if (options.marks && hooks.markSheet) {
                if (!sheet.backName.empty()) {
                    // The marks hook draws on the active page, so each page is activated just
                    // before its call.
                    backPage.Activate();
                    attempt(result.tally, [&] { hooks.markSheet(document, sheet.backName); });
                }
                front.Activate();
                attempt(result.tally, [&] { hooks.markSheet(document, sheet.name); });
            }
            result.sheets.push_back(sheet.name);
            if (!sheet.backName.empty()) result.sheets.push_back(sheet.backName);
            // The next sheet follows the back page, or the front where no back page was made.
            after = backPage.Index();
            showProgress(static_cast<int>(s) + 1, static_cast<int>(plan.sheets.size()));
        }

        // The pages whose artwork went onto the sheets are empty now; one by one, if it comes to that,
        // they go from the last.
        std::vector<HostPage> emptied;
        for (int i = 1; i <= pageCount; ++i) {
            const HostPage& page = sourcePages[i - 1];
            // Both tests are needed: a page with 3 copies of which 2 were placed stays, and so
            // does one that still holds artwork.
            if (placedFaces.contains(i) && placedFaces[i] >= plan.roles[i - 1].copies && isPageBlank(page)) {
                result.placedPages.push_back(i);
                emptied.push_back(page);
            }
        }
        deletePages(document, {emptied.rbegin(), emptied.rend()}, result.tally);
        attempt(result.tally, [&] { mergeLayers(document, true); });
    }
    // Done also covers a run with single failures; the caller learns of those from the tally.
    result.outcome = AutoImposeResult::Outcome::Done;
    result.message = kImposedMessage;
    return result;
}

}  // namespace ovelin
