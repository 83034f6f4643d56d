/*
 * Centres each page's artwork, brings the master page to its size, then crops every page with a
 * frame that can cut the spine-side bleed while the artwork is shifted by its leaf. Input is
 * checked before the command opens, so a refusal there leaves the pages as they were. The first
 * loop centres and measures, the size question follows, and only then does the second loop shift,
 * clip and narrow the pages.
 */
#include "addin/book/prepare.h"

#include "addin/book/paper.h"

#include <cmath>

#include "addin/shared/command.h"
#include "addin/shared/layers.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"
#include "addin/shared/progress.h"
#include "platform/prompts.h"

namespace ovelin {

namespace {

// The page's artwork: the shapes of its ordinary layers, the scratch layer left out.
HostShapeRange artwork(const HostPage& page) {
    // The layer "容器" is left out too, since prepareBookPages draws its frames there.
    HostShapeRange shapes;
    for (const HostLayer& layer : page.Layers().Items())
        if (!layer.IsSpecial() && layer.Name() != kScratchLayer && layer.Name() != "容器")
            shapes.AddRange(layer.Shapes().All());
    return shapes;
}

}  // namespace

PrepareResult prepareBookPages(HostDocument document, const PrepareOptions& options) {
    PrepareResult result;
    if (document.IsNull()) return result;
    if (!options.cutSpineBleed && !options.shift) return result;
    const std::string name = options.cutSpineBleed ? "更改出血" : "每P调整";
    // An option not chosen counts as 0, so one path serves both: without a bleed the frame is as
    // wide as the page, and without a step nothing shifts.
    const auto bleed = options.cutSpineBleed ? strictNumber(options.bleed) : std::optional<double>(0);
    const auto step = options.shift ? strictNumber(options.thickness) : std::optional<double>(0);
    if (!bleed || !step || *step < 0) {
        result.message = !bleed ? "出血输入错误！" : "纸张厚度输入错误！";
        return result;
    }
    // Sizes below are read and set in millimetres; each later return has to put the saved unit
    // back.
    const Unit unit = document.Unit();
    document.SetUnit(Unit::Millimetre);
    const double pageWidth = document.ActivePage().Width();
    if (*bleed < 0 || *bleed >= pageWidth) {
        document.SetUnit(unit);
        result.message = "出血应不小于0且小于页面宽度！";
        return result;
    }
    // The middle leaves move furthest: one step for each leaf from the cover.
    if (std::string refused = refuseLength("纸厚", document.Pages().Count() / 2 * *step); !refused.empty()) {
        document.SetUnit(unit);
        result.message = std::move(refused);
        return result;
    }

    CommandScope command(document, name);
    mergeLayers(document, true);
    const int n = document.Pages().Count();
    // Ends as the box of the last page that holds artwork, and keeps a width of 0 when none does,
    // which the tests before SetSize look for.
    Box content{};
    for (int k = 1; k <= n; ++k) {
        HostPage page = document.Pages().Item(k);
        HostShapeRange shapes = artwork(page);
        if (shapes.Count() == 0) continue;
        const Box box = shapes.GetBoundingBox();
        // Moves centre to centre: on a page 210 wide, a box from 10 to 190 has its centre at 100
        // and moves right by 5.
        shapes.Move(page.Width() / 2 - (box.x + box.width / 2), page.Height() / 2 - (box.y + box.height / 2));
        content = shapes.GetBoundingBox();
        showProgress(k, n);
    }
    HostPage last = document.Pages().Item(n);
    if (content.width > 0) document.MasterPage().SetSize(content.width, content.height);
    if (std::trunc(last.Width()) != std::trunc(content.width) ||
        std::trunc(last.Height()) != std::trunc(content.height)) {
        if (!askYesNo("请设置好页面和文件内容尺寸一致，并居中页面！")) {
            document.SetUnit(unit);
            return result;
        }
        if (content.width > 0) document.MasterPage().SetSize(content.width, content.height);
    }
    // Read before the loop, which narrows the last page as well.
    const double width = last.Width(), height = last.Height();
    for (int k = 1; k <= n; ++k) {
        HostPage page = document.Pages().Item(k);
        HostShapeRange shapes = artwork(page);
        HostLayer layer = page.CreateLayer("容器");
        // The frame leaves out the spine side: the left edge of an odd page, the right of an even one.
        const double left = k % 2 ? *bleed : 0;
        // At width 216 and bleed 3 the frame spans 3 to 216 on an odd page and 0 to 213 on an even
        // one.
        HostShape frame = layer.CreateRectangle2(left, 0, width - *bleed, height);
        frame.Fill().ApplyNoFill();
        frame.Outline().SetNoOutline();
        if (shapes.Count() > 0) {
            shapes.Move(pageShift(k, n, *step), 0);
            shapes.AddToPowerClip(frame, false);
        }
        page.SetSize(width - *bleed, height);
        // Comes after SetSize, as the centre meant is that of the narrowed page.
        frame.AlignToPageCenter(Align::Centre);
        showProgress(k, n);
    }
    mergeLayers(document, false);
    last.Activate();
    document.SetUnit(unit);
    result.done = true;
    result.message = name;
    return result;
}

}  // namespace ovelin
