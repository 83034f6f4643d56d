/*
 * Resizes shapes to a typed width, height or both, either page by page with a page's content as
 * one block, or shape by shape in the selection or on the active page. The typed texts are parsed
 * and range-checked first, and a refusal leaves before the command scope opens, so nothing has
 * been resized by then. targetSize works out the new size for both ways. Failures of single pages
 * or shapes are gathered in the result's tally, from which the closing message is made.
 */
#include "addin/objects/same_size.h"

#include <optional>
#include <utility>

#include "addin/quick/quick.h"
#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"
#include "addin/shared/progress.h"

namespace ovelin {
namespace {

/// The size a shape or block of `width` by `height` takes; none when it cannot be scaled.
std::optional<Size> targetSize(SizeMode mode, double width, double height, double W, double H,
                               bool proportional) {
    switch (mode) {
    case SizeMode::Height:
        // Proportional scaling divides by the height, so a flat horizontal line gives no size and
        // the caller skips its resize.
        if (proportional && height <= 0) return std::nullopt;
        // With H = 50, a 40 by 20 shape becomes 40 * 50 / 20 = 100 wide and 50 high in proportion,
        // or 40 by 50 without it.
        return Size{width * (proportional ? H / height : 1), H};
    case SizeMode::Width:
        if (proportional && width <= 0) return std::nullopt;
        return Size{W, height * (proportional ? W / width : 1)};
    case SizeMode::Both: return Size{W, H};
    }
    return std::nullopt;
}

}  // namespace

PageToolResult sameSize(HostDocument document, SizeMode mode, const SameSizeOptions& options) {
    PageToolResult result;
    if (document.IsNull()) return result;
    document.SetUnit(Unit::Millimetre);
    const std::optional<double> W = strictNumber(options.width);
    const std::optional<double> H = strictNumber(options.height);
    // Returns the result with `ran` still false, which tells the caller that no command was
    // opened.
    const auto refuse = [&](std::string message) {
        result.message = std::move(message);
        result.icon = MessageIcon::None;
        return result;
    };
    // A box that holds no number: the tool does nothing, and says which box.
    if (!W) return refuse(refuseNoNumber("宽度"));
    if (!H) return refuse(refuseNoNumber("高度"));
    // Tested whatever the mode: 0.5 by 0.5 is refused here, while 0.5 by 20 goes on to the checks
    // of the sizes the mode uses.
    if (*W < 1 && *H < 1) return refuse("宽度或高度不能为0");
    // A size the shapes take must be above 0; the other one is not used.
    const bool usesWidth = mode != SizeMode::Height, usesHeight = mode != SizeMode::Width;
    if ((usesWidth && *W <= 0) || (usesHeight && *H <= 0)) return refuse("宽度或高度必须大于0！");
    // Above 0, yet thinner than a line: a shape "1e-320" wide is none.
    if (std::string refusal = usesWidth ? refuseOutside("宽度", *W, kThinnestLineMm, kLargestPageMm) : "";
        !refusal.empty())
        return refuse(refusal);
    if (std::string refusal = usesHeight ? refuseOutside("高度", *H, kThinnestLineMm, kLargestPageMm) : "";
        !refusal.empty())
        return refuse(refusal);
    // The index is kept beside the page because `start` itself may be deleted below.
    HostPage start = document.ActivePage();
    const int startIndex = start.Index();
    {
        // Lives to the end of this block, so the page activation and the messages further down
        // come after the command.
        CommandScope command(document, "统一尺寸");
        result.ran = true;
        if (options.allPages) {
            const std::vector<HostPage> pages = document.Pages().Items();
            int index = 0;
            for (HostPage page : pages) {
                attempt(result.tally, [&] {
                    page.Activate();
                    HostShapeRange block = page.Shapes().All();
                    if (block.Count() == 0) return;
                    if (const auto size =
                            targetSize(mode, block.Width(), block.Height(), *W, *H, options.proportional))
                        block.SetBoundingBox(size->width, size->height);
                    if (options.group) {
                        HostShape group = block.Group();
                        // Grouping replaces the loose shapes by one group, so the range is rebuilt
                        // to hold it and the fit below selects the group.
                        block = HostShapeRange();
                        block.Add(group);
                    }
                    if (options.fit) {
                        document.SelectRanges({block});
                        fitSelectionToPage(document, pageMargin());
                    }
                });
                showProgress(++index, static_cast<int>(pages.size()));
            }
        } else {
            HostShapeRange range = options.selection ? document.SelectionRange() : start.Shapes().All();
            // New pages go in behind page `last`, which then moves on by one. In a document of 3
            // pages the first object gets page 4 and the second page 5, in the order of the range.
            int last = document.Pages().Count();
            for (HostShape shape : range.Items()) {
                attempt(result.tally, [&] {
                    if (const auto size =
                            targetSize(mode, shape.Width(), shape.Height(), *W, *H, options.proportional))
                        shape.SetSize(size->width, size->height);
                    if (!options.fit) return;
                    // The size is read again after SetSize, so the new page matches the resized
                    // shape.
                    HostPage page = document.InsertPages(1, false, last, shape.Width(), shape.Height());
                    shape.MoveToLayer(page.ActiveLayer());
                    shape.AlignToPageCenter(Align::Centre);
                    ++last;
                });
            }
            // A start page that held no shapes stays, and so does the sole page of a document.
            if (!options.selection && options.fit && range.Count() > 0 && document.Pages().Count() > 1)
                start.Delete();
        }
    }
    const int pageCount = document.Pages().Count();
    // After a deletion the index names the page that moved up. From a single page with two
    // objects, pages 2 and 3 are added and page 1 goes; min(1, 2) then activates the first
    // object's page.
    document.Pages().Item(std::min(startIndex, pageCount)).Activate();
    // The all-pages run reports success as well as failure; the object run speaks up just for
    // failures.
    if (options.allPages) {
        result.message = result.tally.allDone() ? "完成统一尺寸！"
                                                : "有" + formatNumber(result.tally.skipped) +
                                                      "个页面未能统一尺寸：" + result.tally.firstError;
        result.icon = MessageIcon::None;
    } else if (!result.tally.allDone()) {
        result.message =
            "有" + formatNumber(result.tally.skipped) + "个对象未能统一尺寸：" + result.tally.firstError;
        result.icon = MessageIcon::Warning;
    }
    return result;
}

}  // namespace ovelin
