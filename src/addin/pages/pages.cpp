/*
 * Carries out the page commands: splitting a selection over pages, joining and cutting spreads,
 * copying to many pages, numbering, gathering pages in a grid and turning them. They check their
 * input first, mostly before the undo bracket opens, then work in one CommandScope and report
 * through a PageToolResult. Work on single pages or objects mostly runs inside attempt, whose
 * tally decides the closing message. Lists of pages are taken after pages have been inserted,
 * since later steps index into them. An ActiveAtEnd declared before the bracket activates the
 * chosen page once the bracket has ended.
 */
#include "addin/pages/pages.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "addin/pages/plan.h"
#include "addin/quick/quick.h"
#include "addin/shared/command.h"
#include "addin/shared/layers.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"
#include "addin/shared/pages.h"
#include "addin/shared/progress.h"
#include "addin/shared/walk.h"

namespace ovelin {
namespace {

/// The layer of that name on the page, or its active layer when it has none of that name.
HostLayer layerOn(const HostPage& page, const std::string& name) {
    HostLayer layer = page.Layers().Find(name);
    // A special layer that happens to bear the name is passed over as well, in favour of the
    // active layer.
    if (layer.IsNull() || layer.IsSpecial()) return page.ActiveLayer();
    return layer;
}

/// The closing message when everything was placed; else how many were not, and why.
void closeWith(PageToolResult& result, const std::string& success) {
    endWithTally(result, success, "个对象未能放到页面上：", MessageIcon::Information);
}

constexpr const char* kProblemPages = "\r\r======以下是有问题页面======";

/// The report line of a page that does not hold what it should: "\r第3页 共1对象".
std::string reportLine(int page, int objects) {
    return "\r第" + formatNumber(page) + "页 共" + formatNumber(objects) + "对象";
}

/// Deletes the pages that hold nothing on their ordinary layers, but `keep`, a run of them at a time.
void deleteBlankPages(HostDocument document, const HostPage& keep = {}) {
    const std::vector<HostPage> pages = document.Pages().Items();
    std::vector<bool> blank(pages.size());
    // Blankness is settled for the whole list before anything is deleted. A null `keep` is the
    // default, for callers that protect no page.
    for (size_t i = 0; i < pages.size(); ++i) blank[i] = !(pages[i] == keep) && isPageBlank(pages[i]);
    std::vector<HostPage> doomed;
    for (size_t i = 0; i < pages.size(); ++i)
        if (blank[i]) doomed.push_back(pages[i]);
    // When all pages are blank none is deleted, so the document keeps its pages.
    if (!doomed.empty() && doomed.size() < pages.size()) document.DeletePages(doomed);
}

/// The page that is to be active once a command's bracket has ended and put the saved state back.
/// Declared before the command's scope, so that it acts after it.
struct ActiveAtEnd {
    HostPage page;
    // A page left null, as on an early return, does nothing, and one deleted meanwhile is skipped.
    // Host errors stop here because an exception leaving a destructor would end the program.
    ~ActiveAtEnd() {
        try {
            if (!page.IsNull() && page.Exists()) page.Activate();
        } catch (const HostError&) {
        }
    }
};

}  // namespace

// Overwrites message and icon in both cases, so a caller that wants silence on success must test
// the tally itself, as mergeToSpreads does.
void endWithTally(PageToolResult& result, const std::string& done, const std::string& notDone,
                  MessageIcon doneIcon) {
    if (result.tally.allDone()) {
        result.message = done;
        result.icon = doneIcon;
        return;
    }
    result.message = "有" + formatNumber(result.tally.skipped) + notDone + result.tally.firstError;
    result.icon = MessageIcon::Warning;
}

// Parks the selected objects on the desktop layer, sorts them by position, makes the pages they
// need and then moves them over one at a time, centred. Fewer than two objects are refused before
// anything changes.
PageToolResult splitToPages(HostDocument document, const SplitToPagesOptions& options) {
    PageToolResult result;
    if (document.IsNull()) return result;
    HostPage start = document.ActivePage();
    const double startWidth = start.Width();
    const double startHeight = start.Height();
    if (document.SelectionRange().Count() == 0) return result;
    HostShapeRange selection = document.SelectionRange();
    const int count = selection.Count();
    if (count < 2) {
        result.message = "至少要选择两个物体以上！";
        result.icon = MessageIcon::None;
        return result;
    }

    ActiveAtEnd atEnd;
    CommandScope command(document, "拆分到页面");
    // Set before the first change, since even moving the objects to the desktop alters the
    // document.
    result.ran = true;
    selection.MoveToLayer(start.DesktopLayer());
    std::vector<HostShape> objects = selection.Items();
    std::vector<double> keys;
    keys.reserve(objects.size());
    for (int i = 0; i < count; ++i) {
        // The growing shift gives objects on the same spot different keys: three at x = 10 yield
        // 10, 12 and 13. The shift does not last, as each object is centred on its page later.
        if (i > 0) objects[i].Move(i + 1, i + 1);
        const Box box = objects[i].GetBoundingBox();
        keys.push_back(options.leftToRight ? box.x : box.y);
    }
    const std::vector<int> order = splitOrder(keys, options.leftToRight);

    double width = startWidth;
    double height = startHeight;
    // The object that comes last in the order sets the size of the start page and of all inserted
    // pages.
    if (options.fitPage) {
        HostShape last = objects[order.back()];
        width = last.Width();
        height = last.Height();
        start.SetSize(width, height);
    }
    const int lastPage = document.Pages().Count();
    // A document of one page uses that page for the first object: three objects add two pages and
    // fill pages 1 to 3. With five pages, three are added and base 5 leads to pages 6 to 8.
    const int base = lastPage == 1 ? 0 : lastPage;
    document.InsertPages(lastPage == 1 ? count - 1 : count, false, lastPage, width, height);

    // Read only now, so that the inserted pages are in the list.
    const std::vector<HostPage> pages = document.Pages().Items();
    // Each object goes to the page of its place in the order, but they leave the desktop front first,
    // from the end of its list, which then never shifts.
    std::vector<int> pageOf(static_cast<size_t>(count));
    // Inverts the order: if order is {2, 0, 1}, object 2 gets page 1, object 0 page 2 and object 1
    // page 3.
    for (int k = 1; k <= count; ++k) pageOf[static_cast<size_t>(order[static_cast<size_t>(k - 1)])] = k;
    std::unordered_map<HostId, size_t> objectOf;
    for (size_t i = 0; i < objects.size(); ++i) objectOf.emplace(objects[i].Id(), i);
    std::vector<size_t> leaving;
    leaving.reserve(objects.size());
    std::vector<bool> queued(objects.size());
    // Walks the desktop in its own stacking order and queues the objects of this command; other
    // shapes lying there are ignored. The queued flag keeps an object from being entered twice.
    for (const HostShape& shape : start.DesktopLayer().Shapes().All().Items())
        if (const auto found = objectOf.find(shape.Id()); found != objectOf.end() && !queued[found->second]) {
            queued[found->second] = true;
            leaving.push_back(found->second);
        }
    // Objects the desktop list did not show still get their turn, so the queue holds each object
    // once and the progress reaches its full count.
    for (size_t i = 0; i < objects.size(); ++i)
        if (!queued[i]) leaving.push_back(i);
    int moved = 0;
    for (const size_t i : leaving) {
        HostShape object = objects[i];
        attempt(result.tally, [&] {
            HostPage page = pages[static_cast<size_t>(base + pageOf[i] - 1)];
            page.Activate();
            object.MoveToLayer(page.ActiveLayer());
            object.AlignToPageCenter(Align::Centre);
        });
        showProgress(++moved, count);
    }
    // The page of the last object in the order: index 7, page 8, in the example of five pages and
    // three objects.
    atEnd.page = pages[static_cast<size_t>(base + count - 1)];
    closeWith(result, "完成自动分布到页面！");
    return result;
}

// Checks that each page holds one shape, adds the spread pages behind the existing ones, moves the
// shapes there in pairs and deletes the pages this empties. The refusals come before the bracket,
// so they leave no undo step.
PageToolResult mergeToSpreads(HostDocument document, bool saddle) {
    PageToolResult result;
    if (document.IsNull()) return result;
    std::vector<HostPage> pages = document.Pages().Items();
    const int count = static_cast<int>(pages.size());

    // Each page's one shape is that page; anything else would pair the wrong pages.
    std::string report;
    std::vector<HostShape> shapes;
    shapes.reserve(pages.size());
    for (const HostPage& page : pages) {
        const HostShapes onPage = page.Shapes();
        if (onPage.Count() != 1)
            report += reportLine(page.Index(), onPage.Count());
        else
            shapes.push_back(onPage.Item(1));
    }
    // Past this check shapes has one entry per page, so shapes[p - 1] belongs to page p. The page
    // numbers in the pairs rely on that.
    if (!report.empty()) {
        result.message = "每个页面只能有一个对象！";
        result.message.append(kProblemPages).append(report);
        result.icon = MessageIcon::None;
        return result;
    }
    const std::vector<SpreadPair> pairs = spreadPairs(count, saddle);
    if (pairs.empty()) {
        result.message = "至少要有四个页面才能合并为对页！";
        result.icon = MessageIcon::None;
        return result;
    }
    // The spread size comes from the page before the last, as the pages are walked.
    HostShape reference = shapes[static_cast<size_t>(std::max(count - 2, 0))];
    // One size serves all spreads: with eight pages it is that of page 7, and a width of 210 makes
    // spreads 420 wide.
    const double width = reference.Width();
    const double height = reference.Height();

    ActiveAtEnd atEnd;
    CommandScope command(document, "合并为对页");
    // SetPosition below works from the top left corner; with another reference point the shapes
    // would land elsewhere.
    ReferencePointScope topLeft(document, ReferencePoint::TopLeft);
    result.ran = true;
    const int spreads = static_cast<int>(pairs.size());
    document.InsertPages(spreads, false, count, 2 * width, height);
    const char* layerName = saddle ? "合" : "拼版";
    const std::vector<HostPage> withSpreads = document.Pages().Items();
    for (int s = 1; s <= spreads; ++s) {
        const SpreadPair& pair = pairs[static_cast<size_t>(s - 1)];
        HostShape left = shapes[static_cast<size_t>(pair.left - 1)];
        HostShape right = shapes[static_cast<size_t>(pair.right - 1)];
        // A shape that could not be moved stays on its source page, which is then not blank and
        // survives the deletion below.
        attempt(result.tally, [&] {
            // The spreads follow the sources: with eight source pages the first one has index 8,
            // page 9.
            HostPage spread = withSpreads[static_cast<size_t>(count + s - 1)];
            HostLayer layer = spread.CreateLayer(layerName);
            left.MoveToLayer(layer);
            right.MoveToLayer(layer);
            // The y axis points up, so y = height is the top edge. Both shapes start in the top
            // left corner, then the right one goes over by one page width, from 0 to 210 for
            // example.
            left.SetPosition(0, height);
            right.SetPosition(0, height);
            right.Move(width, 0);
        });
        showProgress(s, spreads);
    }
    // The source pages that gave their shape are empty now; those beyond the spreads keep theirs.
    deleteBlankPages(document);
    mergeLayers(document, true);
    atEnd.page = document.Pages().First();
    // Full success ends without a message; closeWith is called just for its warning.
    if (!result.tally.allDone()) closeWith(result, "");
    return result;
}

namespace {

/// The two halves of a spread cut across its fold, each a clip container holding the whole spread.
struct CutSpread {
    HostShape left;
    HostShape right;
};

// Makes two containers of equal size that overlap by twice the bleed at the fold. A spread 426
// wide with bleed 3 gives containers of 216, the left covering 0 to 216 and the right 210 to 426.
CutSpread cutSpread(HostDocument document, HostShapeRange objects, double bleed) {
    const Box box = objects.GetBoundingBox();
    HostShape left =
        document.ActivePage().ActiveLayer().CreateRectangle(0, 0, box.width / 2 + bleed, box.height);
    left.Fill().ApplyNoFill();
    left.Outline().SetNoOutline();
    left.Move(box.x, box.y);
    HostShape right = left.Duplicate();
    right.Move(right.Width() - 2 * bleed, 0);
    // The copy must be made before the originals go into the left container.
    HostShapeRange copy = objects.Duplicate();
    objects.AddToPowerClip(left);
    // Only the left half is centred here; the right one stays where it was cut, and the callers
    // centre it on its page.
    left.AlignToPageCenter(Align::Centre);
    copy.AddToPowerClip(right);
    return {left, right};
}

}  // namespace

// Merges the layers, checks the object count of all pages, then takes one of two ways. Without
// saddle, the right half of a spread goes to a new page straight after it. With saddle, all halves
// are collected first and then dealt out in reading order.
PageToolResult splitSpreads(HostDocument document, const SplitSpreadsOptions& options) {
    PageToolResult result;
    if (document.IsNull()) return result;
    // The bleed below is given as 3 and the cut is reckoned in document units, so the unit must be
    // millimetres.
    document.SetUnit(Unit::Millimetre);
    ActiveAtEnd atEnd;
    CommandScope command(document, "自动拆分页");
    // Must come before the count, which looks at the active layer alone.
    mergeLayers(document, false);

    const int expected = options.twoObjects ? 2 : 1;
    std::string report;
    for (HostPage page : document.Pages().Items()) {
        page.Activate();
        const int objects = page.ActiveLayer().Shapes().Count();
        if (objects != expected) report += reportLine(page.Index(), objects);
    }
    if (!report.empty()) {
        // The merged layers stay merged, as the step's only change.
        result.ran = true;
        result.message = options.twoObjects ? "页面不能超过或小于两个对象！" : "页面不能超过或小于一个对象！";
        result.message.append(kProblemPages).append(report);
        result.icon = MessageIcon::None;
        return result;
    }
    result.ran = true;
    const double bleed = options.bleed ? 3 : 0;
    HostPage master = document.MasterPage();
    std::vector<HostPage> spreads = document.Pages().Items();
    const int total = static_cast<int>(spreads.size());

    if (!options.saddle) {
        for (HostPage page : spreads) {
            attempt(result.tally, [&] {
                page.Activate();
                const std::string layerName = page.ActiveLayer().Name();
                HostShapeRange objects = page.ActiveLayer().Shapes().All();
                const Box box = objects.GetBoundingBox();
                const auto toNewPage = [&](HostShape shape, double width, double height) {
                    // The index is asked for at the moment of insertion, because earlier
                    // insertions have pushed the page back: the second spread is page 3 once the
                    // first has its new page.
                    HostPage added = document.InsertPages(1, false, page.Index(), width, height);
                    shape.MoveToLayer(layerOn(added, layerName));
                    master.SetSize(width, height);
                    shape.AlignToPageCenter(Align::Centre);
                };
                if (options.twoObjects) {
                    std::vector<HostShape> rights;
                    for (HostShape object : objects.Items()) {
                        // Measured before the object is centred in the next step; afterwards its
                        // place would no longer tell left from right.
                        const Box own = object.GetBoundingBox();
                        object.AlignToPageCenter(Align::Centre);
                        // The right object ends where the pair ends, compared in whole
                        // millimetres: with a pair from 0 to 420, an object ending at 420.0 is
                        // moved to a new page and one ending at 210 stays.
                        if (std::floor(own.x + own.width) == std::floor(box.x + box.width))
                            rights.push_back(object);
                    }
                    for (HostShape right : rights) toNewPage(right, right.Width(), right.Height());
                } else {
                    CutSpread cut = cutSpread(document, objects, bleed);
                    // Both containers have the same size, so the left one can give the new page
                    // its measures. The left half remains on the page it came from.
                    toNewPage(cut.right, cut.left.Width(), cut.left.Height());
                }
                page.Reset();
            });
            showProgress(page.Index(), document.Pages().Count());
        }
        // Asked while the bracket is still open, so a yes belongs to the same undo step as the
        // split.
        if (askYesNo("是否把第一页放在最尾页？")) {
            attempt(result.tally, [&] {
                const int count = document.Pages().Count();
                HostPage active = document.ActivePage();
                HostPage added = document.InsertPages(1, false, count, active.Width(), active.Height());
                HostPage first = document.Pages().Item(1);
                HostShapeRange moving = first.Shapes().All();
                moving.MoveToLayer(layerOn(added, "图层 1"));
                // Only once all of it lies on the new last page is the first one given up.
                if (isPageBlank(first)) document.DeletePages(1, 1);
            });
        }
    } else {
        // Each spread gives its two halves; which is left and which right is known when they are
        // cut, and read from their places when they were two objects already.
        std::vector<HostShape> halves;
        // Filled in pairs: halves[2 * i] is the left and halves[2 * i + 1] the right half of
        // spread i, counted from 0. The reading order below points into this list.
        halves.reserve(spreads.size() * 2);
        for (HostPage page : spreads) {
            page.Activate();
            HostShapeRange objects = page.ActiveLayer().Shapes().All();
            if (options.twoObjects) {
                HostShape first = objects.Item(1);
                HostShape second = objects.Item(2);
                // The order of the shapes on the layer says nothing about their place, so the
                // centres decide.
                if (first.CenterX() > second.CenterX()) std::swap(first, second);
                halves.push_back(first);
                halves.push_back(second);
            } else {
                CutSpread cut = cutSpread(document, objects, bleed);
                cut.right.AlignToPageCenter(Align::Centre);
                halves.push_back(cut.left);
                halves.push_back(cut.right);
            }
            showProgress(page.Index(), total);
        }
        // The last half collected sets the size for all single pages.
        HostShape sizeOf = halves.back();
        const double width = sizeOf.Width();
        const double height = sizeOf.Height();
        // As many pages again as there were spreads, so that the halves get one page each.
        document.InsertPagesAt(total, true, total);
        master.SetSize(width, height);
        for (HostPage page : document.Pages().Items()) page.Reset();
        const std::vector<int> order = saddleReadingOrder(total);
        const std::vector<HostPage> singles = document.Pages().Items();
        for (size_t i = 0; i < order.size(); ++i) {
            // order[i] names the half for page i + 1: a value of 1 would put the right half of the
            // first spread there.
            HostShape half = halves[static_cast<size_t>(order[i])];
            attempt(result.tally, [&] {
                half.MoveToLayer(layerOn(singles[i], "图层 1"));
                half.AlignToPageCenter(Align::Centre);
            });
        }
    }
    atEnd.page = document.Pages().First();
    closeWith(result, "完成自动分页！");
    return result;
}

namespace {

/// The options of quick copy on one page: its other objects into the copy, the copy to the back, and
/// the page grouped, in this order.
void finishCopyPage(HostPage page, HostShapeRange copy, const QuickCopyOptions& options) {
    // quickCopy has refused groups and multiple selections for this option, so the last shape of
    // the copy is its only one. A page without other objects leaves the container empty.
    if (options.container && copy.Count() > 0) {
        HostShapeRange others = page.Shapes().All();
        // Without this the container would be among the shapes to be put into itself.
        others.RemoveRange(copy);
        if (others.Count() > 0) others.AddToPowerClip(copy.LastShape());
    }
    if (options.toBack)
        for (HostShape shape : copy.Items())
            if (shape.Exists()) shape.OrderToBack();
    // Comes last so that the group takes in the container and the new stacking order.
    if (options.group) {
        HostShapeRange all = page.Shapes().All();
        if (all.Count() > 0) all.Group();
    }
}

}  // namespace

// Works out the last page to reach, refuses what would be too much or nothing, then adds missing
// pages and copies the selection to the chosen targets. All refusals precede the bracket and leave
// the document as it was.
PageToolResult quickCopy(HostDocument document, const QuickCopyOptions& options) {
    PageToolResult result;
    if (document.IsNull()) return result;
    if (document.SelectionRange().Count() == 0) {
        result.message = "没有选择物件，请选择物件";
        return result;
    }
    HostShapeRange source = document.SelectionRange();
    if (options.container && (source.Count() > 1 || source.LastShape().Type() == ShapeType::Group)) {
        result.message = "当选择了置入容器时，只能选择单个物件！";
        return result;
    }
    HostPage sourcePage = document.ActivePage();
    const int current = sourcePage.Index();
    const int pageCount = document.Pages().Count();
    if (options.copies > 0 && !options.useInterval) {
        // Counts just the pages that do not exist yet: from page 3 of 5, four copies reach page 7
        // and add two. It stays a double so that a huge entry reaches the refusal before any
        // conversion to int.
        const double added = std::max(0.0, double(roundHalfEven(current + options.copies)) - pageCount);
        std::string refusal = refusePages("复制份数", added);
        // The page limit is judged first; the number of shapes is looked at only if the pages
        // pass.
        if (refusal.empty())
            refusal = refuseShapes("复制份数", std::round(options.copies) * shapesWithin(source));
        if (!refusal.empty()) {
            result.message = refusal;
            return result;
        }
    }
    // An interval works within the existing pages and adds none; the same holds when the number of
    // copies is not above 0.
    const int last = options.copies > 0 && !options.useInterval
                         ? static_cast<int>(roundHalfEven(current + options.copies))
                         : pageCount;
    // Beyond the range of int the interval is as large as int goes, never wrapped round below 0.
    const int interval = roundHalfEvenToInt(options.interval);
    // Tests the entry itself, not the rounded interval, so -0.4 is refused although it would round
    // to 0.
    if (options.useInterval && options.interval < 0) {
        result.message = "间隔页数不能小于0！";
        return result;
    }
    if (options.useInterval && interval > last) {
        result.message = "间隔页数不能大于总页数！";
        return result;
    }
    // A count of copies or an interval that leaves no page to copy to is said, not done as nothing.
    if (options.copies > 0 && !options.useInterval && last <= current) {
        // Reached with fractions that round away: 0.3 copies from page 3 give 3.3, which is page 3
        // again.
        result.message = "“复制份数”太小：不能小于 1";
        return result;
    }
    if (options.useInterval && intervalTargets(current, last, interval).empty()) {
        result.message = "“间隔”太大：当前页之后没有要复制的页面";
        return result;
    }

    ActiveAtEnd atEnd;
    CommandScope command(document, "快速复制");
    result.ran = true;
    // The new pages go behind the existing ones and take the size of the source page.
    if (last > pageCount)
        document.InsertPages(last - pageCount, false, pageCount, sourcePage.Width(), sourcePage.Height());
    mergeLayers(document, false);
    sourcePage.Activate();
    // Read after the merge, with the source page active, so it names the layer that is left.
    // Targets without such a layer use their active one.
    const std::string layerName = sourcePage.ActiveLayer().Name();
    // Both lists hold page numbers counted from 1, hence the target - 1 below.
    const std::vector<int> targets = options.useInterval ? intervalTargets(current, last, interval)
                                                         : filteredTargets(current, last, options.filter);
    int step = 0;
    const std::vector<HostPage> pages = document.Pages().Items();
    for (int target : targets) {
        attempt(result.tally, [&] {
            HostPage page = pages[static_cast<size_t>(target - 1)];
            HostShapeRange copy = source.CopyToLayer(layerOn(page, layerName));
            finishCopyPage(page, copy, options);
        });
        showProgress(++step, static_cast<int>(targets.size()));
    }
    if (!options.useInterval && options.filter == PageFilter::Even) {
        // The source stood in for the even pages only: it goes once one of them has its copy.
        if (result.tally.done > 0) source.Delete();
    } else {
        // The source page gets its options last: had the source been grouped or filled earlier,
        // the copies would have carried that along.
        attempt(result.tally, [&] { finishCopyPage(sourcePage, source, options); });
    }
    atEnd.page = sourcePage;
    closeWith(result, "完成快速复制！");
    return result;
}

// With the prefix "- " and the suffix " -", number 7 reads "- 7 -".
std::string pageNumberText(const PageNumberOptions& options, double number) {
    return options.prefix + formatNumber(number) + options.suffix;
}

namespace {

/// Puts the range at the left or right page position: from the lower-left or lower-right corner of
/// the page it lies on, by the distances.
void placeNumber(HostShapeRange range, bool left, double x, double y) {
    range.AlignToPage(static_cast<Align>(left ? 9 : 10));
    // The distances point into the page from either corner: x = 10, y = 8 moves by (10, 8) from
    // the left and by (-10, 8) from the right.
    range.Move(left ? x : -x, y);
}

// The name "mPage" is what removePageNumbers looks for later; the two must stay the same.
void writeNumber(HostShapeRange copy, const std::string& text, bool mark) {
    for (HostShape shape : copy.Items()) {
        // Looks at the shapes of the range itself, not inside groups, which is why the caller
        // wants a text outside any group.
        if (shape.Type() == ShapeType::Text) shape.Text().Range().SetText(text);
        if (mark) shape.SetName("mPage");
    }
}

}  // namespace

// Uses the selection as a template: each numbered page gets a duplicate with its own text, and the
// template is deleted at the end. Everything that can be refused is checked before the bracket
// opens.
PageToolResult generatePageNumbers(HostDocument document, const PageNumberOptions& options) {
    PageToolResult result;
    if (document.IsNull()) return result;
    const auto refuse = [&](std::string message) {
        result.message = std::move(message);
        return result;
    };
    if (document.SelectionRange().Count() == 0) return refuse("没有选择物件，请选择物件");
    HostShapeRange template_ = document.SelectionRange();
    bool hasText = false;
    // One text among the selected shapes is enough; the others are copied along unchanged.
    for (HostShape shape : template_.Items()) hasText = hasText || shape.Type() == ShapeType::Text;
    if (!hasText) return refuse("选择的对象没有文字或对象群组（如文字对象群组，请先解散群组）");
    HostPage templatePage = document.ActivePage();
    const int current = templatePage.Index();
    const int pageCount = document.Pages().Count();
    if (options.copies > 1 && options.interval <= 1) {
        const double added = std::max(0.0, double(roundHalfEven(current + options.copies)) - pageCount);
        std::string refusal = refusePages("复制", added);
        if (refusal.empty())
            refusal = refuseShapes("复制", std::round(options.copies) * shapesWithin(template_));
        if (!refusal.empty()) return refuse(refusal);
    }
    // Copies count beyond the current page: from page 2, three copies with interval 0 reach page
    // 5. In all other cases the numbering runs to the end of the document.
    const int last = options.copies > 1 && options.interval <= 1
                         ? static_cast<int>(roundHalfEven(current + options.copies))
                         : pageCount;
    if (options.interval < 0) return refuse("间隔页数不能小于0！");
    if (options.interval > last) return refuse("间隔页数不能大于总页数！");
    double dL = leadingNumber(options.left), dLB = leadingNumber(options.leftBottom);
    double dR = leadingNumber(options.right), dRB = leadingNumber(options.rightBottom);
    // The fixed places are distances from the page's corners: past a page's length the numbers would
    // stand off any page.
    if (options.facing && options.fixed)
        for (const auto& [box, distance] :
             {std::pair{"左边", dL}, {"左下", dLB}, {"右边", dR}, {"右下", dRB}})
            if (std::string refusal = refuseOffset(box, distance); !refusal.empty()) return refuse(refusal);
    if (options.facing && !options.fixed) {
        // Measured from where the template stands: 15 from the left edge on a left page becomes 15
        // from the right edge on a right one.
        dL = template_.LeftX() - templatePage.LeftX();
        dLB = template_.BottomY() - templatePage.BottomY();
        dR = dL;
        dRB = dLB;
        // Keeps the template within the left half: on a page 210 wide, a number 20 wide may start
        // at 85 at most, where it ends at the middle, 105.
        const double limit = templatePage.Width() / 2 - template_.Width();
        if (dL > limit) return refuse("对页自定页码位置不能大于" + formatNumber(limit));
    }
    // Each page's number is written in full: past fifteen digits the pages would share one number, and
    // one past any number would read "Infinity".
    const double start = leadingNumber(options.first);
    // An upper bound for both layouts: starting at 1 with last = 10 it is 21, while the largest
    // number two on a page can reach is 20.
    const double lastNumber = std::abs(start) + 2.0 * last;
    if (std::string refusal = refuseOutside("页码", lastNumber, 0, 999999999999999, ""); !refusal.empty())
        return refuse(refusal);

    ActiveAtEnd atEnd;
    CommandScope command(document, "快速生成页码");
    result.ran = true;
    HostShapeRange guides = document.MasterPage().GuidesLayer().Shapes().All();
    if (guides.Count() > 0) guides.Delete();
    if (last > pageCount) document.InsertPages(last - pageCount, false, pageCount);
    mergeLayers(document, false);
    templatePage.Activate();
    const std::string layerName = templatePage.ActiveLayer().Name();
    if (options.facing)
        placeNumber(template_, options.firstLeft, options.firstLeft ? dL : dR, options.firstLeft ? dLB : dRB);

    // The interval is the number of pages left out: 0 numbers every page, 2 goes from page 1 to 4
    // and 7.
    const int step = static_cast<int>(roundHalfEven(options.interval)) + 1;
    // Counts numbered pages, so numbers run on without gaps: pages 1, 4 and 7 starting at 5 get 5,
    // 6 and 7, or with two on a page 5 and 6, 7 and 8, 9 and 10. It advances even when a page
    // fails.
    int k = 0;
    const std::vector<HostPage> pages = document.Pages().Items();
    for (int page = current; page <= last; page += step, ++k) {
        attempt(result.tally, [&] {
            HostPage target = pages[static_cast<size_t>(page - 1)];
            HostShapeRange first = template_.Duplicate();
            // The number at k = 0 is left unmarked, so removePageNumbers later keeps it in place
            // of the deleted template.
            writeNumber(first, pageNumberText(options, start + (options.twoOnAPage ? 2 * k : k)), k > 0);
            if (options.facing && options.twoOnAPage) {
                placeNumber(first, true, dL, dLB);
                // Duplicated from the first number before that leaves the template page, then
                // given the next number and the opposite corner.
                HostShapeRange second = first.Duplicate();
                writeNumber(second, pageNumberText(options, start + 2 * k + 1), true);
                placeNumber(second, false, dR, dRB);
                second.MoveToLayer(layerOn(target, layerName));
            } else if (options.facing) {
                // Sides alternate by numbered page: with firstLeft k = 0 is left, 1 right, 2 left;
                // without it the sides are swapped.
                const bool left = (k % 2 == 0) == options.firstLeft;
                placeNumber(first, left, left ? dL : dR, left ? dLB : dRB);
            }
            // Moved last, so the corner distances above are taken on the template page.
            first.MoveToLayer(layerOn(target, layerName));
        });
        showProgress(page, last);
    }
    // The pass with k = 0 has put a numbered duplicate on the template's own page, so keeping the
    // template would double it.
    template_.Delete();
    atEnd.page = templatePage;
    closeWith(result, "完成自动生成页码！");
    return result;
}

// Finds the numbers by the name writeNumber gave them, at every depth, so they are also found
// after quick grouping. It does not depend on the text they hold.
PageToolResult removePageNumbers(HostDocument document) {
    PageToolResult result;
    if (document.IsNull()) return result;
    ActiveAtEnd atEnd;
    CommandScope command(document, "还原页码");
    result.ran = true;
    const std::vector<HostPage> pages = document.Pages().Items();
    int index = 0;
    for (HostPage page : pages) {
        // The list is made before the deletions, and a shape deleted earlier may have taken others
        // in it along; hence the Exists test before the name is read.
        for (HostShape shape : deepShapes(page))
            if (shape.Exists() && shape.Name() == "mPage") shape.Delete();
        showProgress(++index, static_cast<int>(pages.size()));
    }
    atEnd.page = document.Pages().First();
    result.message = "完成一键还原页码！";
    return result;
}

// Twelve pages in 4 columns give 3 rows. Ten do not divide by 4, so columns is set to 1 for the
// caller and 10 rows come back. Zero columns give no proposal and are left as they are, ahead of
// the division.
std::optional<int> proposedRows(int pages, int& columns) {
    if (columns == 0) return std::nullopt;
    if (pages % columns != 0) {
        columns = 1;
        return pages;
    }
    return pages / columns;
}

// Groups each page's contents, gathers the groups on the first page, lays them in one line and
// then breaks that line into rows. The finished grid is measured before the page is fitted round
// it.
PageToolResult mergeToGrid(HostDocument document, const GridOptions& options) {
    PageToolResult result;
    if (document.IsNull()) return result;
    document.SetUnit(Unit::Millimetre);
    // One page of the grid holds every page: it must fit in a PDF, and the counts in a whole number.
    std::string refusal = refuseNumber("左右列数", std::abs(options.columns), kMostPagesMade);
    if (refusal.empty()) refusal = refuseNumber("下上行数", std::abs(options.rows), kMostPagesMade);
    if (refusal.empty()) refusal = refuseLength("间隔", std::abs(options.spacing));
    if (!refusal.empty()) {
        result.message = refusal;
        return result;
    }
    // Fractions are cut off, not rounded: 2.9 columns are 2, and 0.9 counts as no columns at all.
    const int columns = static_cast<int>(std::trunc(options.columns));
    const int rows = static_cast<int>(std::trunc(options.rows));
    HostPage active = document.ActivePage();
    ActiveAtEnd atEnd;
    CommandScope command(document, "合并页面");
    ReferencePointScope topLeft(document, ReferencePoint::TopLeft);
    result.ran = true;
    const std::vector<HostPage> pages = document.Pages().Items();
    HostPage first = pages.front();
    HostPage master = document.MasterPage();
    std::vector<HostShape> groups;
    groups.reserve(pages.size());
    // One layer takes every page's group; the layers are merged into one below all the same.
    HostLayer gathered;
    for (HostPage page : pages) {
        attempt(result.tally, [&] {
            master.UnlockAllShapes();
            HostShapeRange shapes = page.Shapes().All();
            // This leaves just the lambda, so the loop goes on with the next page.
            if (shapes.Count() == 0) return;  // an empty page gives no group
            HostShape group = shapes.Group();
            // Created with the first group that needs it, so a document of empty pages gets no
            // extra layer.
            if (gathered.IsNull()) gathered = first.CreateLayer("合并");
            group.MoveToLayer(gathered);
            groups.push_back(group);
        });
    }
    // The pages whose groups were moved are blank now. The first page is protected, as it holds
    // the grid or is needed as the page that stays; a page whose group failed still has contents
    // and remains.
    deleteBlankPages(document, first);
    mergeLayers(document, true);
    first.Activate();

    double offset = 0;
    // Group 0 stays put and the others go beside it, or below it when no columns are given. With
    // pages 210 wide and a spacing of 5, the second moves by 215 and the third by 430.
    for (size_t i = 1; i < groups.size(); ++i) {
        if (columns >= 1) {
            offset += groups[i].Width() + options.spacing;
            groups[i].Move(offset, 0);
        } else if (rows >= 1) {
            offset += groups[i].Height() + options.spacing;
            groups[i].Move(0, -offset);
        }
    }
    HostShapeRange all;
    for (const HostShape& group : groups) all.Add(group);
    if (all.Count() == 0) return result;
    Box box = all.GetBoundingBox();
    // Row 1 is already in place. With 3 columns and 7 groups, row 2 takes groups 4 to 6 and row 3
    // takes group 7; a further row would be empty and ends the loop.
    for (int row = 2; columns >= 1 && row <= rows; ++row) {
        HostShapeRange line;
        for (int j = (row - 1) * columns + 1; j <= row * columns && j <= static_cast<int>(groups.size()); ++j)
            line.Add(groups[static_cast<size_t>(j - 1)]);
        if (line.Count() == 0) break;
        // box.y is the lower edge of the row above and the reference point is top left, so the new
        // row hangs below it by the spacing. box then becomes this row, for the next one to hang
        // from.
        line.SetPosition(box.x, box.y - options.spacing);
        box = line.GetBoundingBox();
    }
    // The page fitted round the grid must fit in a PDF; how large it grows is known only once the
    // pages' contents are laid out, so a grid too large is taken back whole.
    const double margin = pageMargin();
    const Box grid = all.GetBoundingBox();
    // The margin counts on both sides: a grid 640 wide with a margin of 5 is judged as 650.
    refusal = refusePageSize("左右列数", grid.width + 2 * margin, 0);
    if (refusal.empty()) refusal = refusePageSize("下上行数", 0, grid.height + 2 * margin);
    if (!refusal.empty()) {
        // Undoes the grouping, moving and deleting as well. atEnd has no page yet, so the page
        // that was active is restored by hand, and ran goes back to false because nothing has
        // changed.
        command.rollback();
        if (active.Exists()) active.Activate();
        result.ran = false;
        result.message = refusal;
        return result;
    }
    // The fitting works on the selection, so the whole grid must be selected first.
    document.SelectShapes(all);
    fitSelectionToPage(document, margin);
    atEnd.page = first;
    return result;
}

// Turns each page's contents as one group about the page centre and swaps the page's sides for a
// quarter turn. Without an angle the contents are still grouped, named "R" and left unturned; with
// 90 the name is "R90".
PageToolResult rotatePages(HostDocument document, std::optional<int> angle) {
    PageToolResult result;
    if (document.IsNull()) return result;
    const int turn = angle.value_or(0);
    // A half turn keeps the page's shape, so 180 leaves width and height alone.
    const bool sideways = turn == 90 || turn == -90;
    const std::string name = "R" + (angle ? formatNumber(*angle) : std::string());
    HostPage active = document.ActivePage();
    ActiveAtEnd atEnd;
    CommandScope command(document, "更改页面方向");
    result.ran = true;
    mergeLayers(document, true);
    HostPage master = document.MasterPage();
    const std::vector<HostPage> pages = document.Pages().Items();
    int index = 0;
    for (HostPage page : pages) {
        attempt(result.tally, [&] {
            // Both are read before the page is resized, as they give the centre of the turn and
            // the swapped size.
            const double width = page.Width();
            const double height = page.Height();
            master.UnlockAllShapes();
            HostShapeRange shapes = page.Shapes().All();
            if (shapes.Count() > 0) {
                HostShape content = shapes.Group();
                content.SetName(name);
                // On a page of 210 by 297 the centre is (105, 148.5), and after a quarter turn the
                // page becomes 297 by 210.
                content.RotateAbout(turn, width / 2, height / 2);
            }
            // Outside the test for shapes, so an empty page is turned along with the rest.
            if (sideways) page.SetSize(height, width);
        });
        showProgress(++index, static_cast<int>(pages.size()));
    }
    atEnd.page = active;
    return result;
}

}  // namespace ovelin
