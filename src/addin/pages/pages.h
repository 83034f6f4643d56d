#pragma once

#include <optional>
#include <string>

#include "addin/pages/plan.h"
#include "addin/shared/attempt.h"
#include "host/host.h"
#include "platform/prompts.h"

// Page tools: objects onto pages of their own, single pages into spreads and spreads back into pages.
// Each runs as one undo step on the document it is given and says in its result what the person is
// told; the panel shows it.

namespace ovelin {

/// What a page tool ends with.
struct PageToolResult {
    bool ran = false;     ///< The document changed (one undo step).
    std::string message;  ///< What to tell the person; empty for nothing.
    MessageIcon icon = MessageIcon::Information;
    Tally tally;  ///< Objects or pages placed, and those skipped because a host call failed.
};

/// Ends a tool's result with `done`, shown with `doneIcon`, when no item was skipped; else, as a warning,
/// with how many were not done (`notDone` follows the number: "个对象未能修改：") and the first failure.
void endWithTally(PageToolResult& result, const std::string& done, const std::string& notDone,
                  MessageIcon doneIcon = MessageIcon::None);

struct SplitToPagesOptions {
    bool leftToRight = true;  ///< "从左到右", else "从上到下".
    bool fitPage = true;  ///< "适合页面": the new pages and the start page take the last object's size.
};

/// Puts every selected object onto a page of its own, in order of x (or of y, top first), centred
/// there: one-page documents fill page 1 and add the rest, longer ones add all the pages at the end.
/// Before the order is taken, the i-th selected object is nudged by (i, i) document units, which breaks
/// ties in favour of the later selected ones when reading top to bottom.
PageToolResult splitToPages(HostDocument document, const SplitToPagesOptions& options);

/// Pairs the single pages, one shape on each, into spreads twice as wide: in saddle-stitch order
/// ("按骑马钉") or reading order ("按顺页码"). Pages beyond a multiple of four stay single, ahead of the
/// spreads. Refuses, changing nothing, unless every page holds exactly one shape.
PageToolResult mergeToSpreads(HostDocument document, bool saddle);

struct GridOptions {
    double columns = 2;   ///< "左右列数", its whole part.
    double rows = 0;      ///< "下上行数", its whole part.
    double spacing = 10;  ///< "间隔(mm)".
};

/// The rows proposed for the pages: pages / columns, or one column of all pages when they do not divide
/// evenly (then `columns` becomes 1). None for no columns.
std::optional<int> proposedRows(int pages, int& columns);

/// Gathers every page's content as one group onto page 1, deletes the pages left empty, lays the groups
/// out in page order in rows of `columns` with the spacing between them, and fits page 1 around them.
PageToolResult mergeToGrid(HostDocument document, const GridOptions& options);

/// Turns every page with its content by `angle` (none: by 0): each page's content becomes one group
/// named "R" and the angle, turned about the page's centre, and the page takes its turned size; a blank
/// page just takes its turned size. The page that was active stays active.
PageToolResult rotatePages(HostDocument document, std::optional<int> angle);

struct SplitSpreadsOptions {
    bool twoObjects = true;  ///< Every spread holds its two pages; else one object that is cut in two.
    bool bleed = true;       ///< "四色出血(3mm)": each cut half reaches 3 mm across the fold.
    bool saddle =
        false;  ///< "按骑马钉": the spreads are a saddle-stitched booklet's; pages in reading order.
};

/// Cuts every spread page into two single pages. Refuses, after merging each page's layers into one,
/// when a page does not hold the expected number of objects, and lists those pages. Spread by spread,
/// it asks whether the first page goes to the end.
PageToolResult splitSpreads(HostDocument document, const SplitSpreadsOptions& options);

struct QuickCopyOptions {
    bool group = false;        ///< "群组": everything on each page that took a copy becomes one group.
    bool toBack = false;       ///< "置底": the copies go behind the page's other objects.
    bool useInterval = false;  ///< "间隔": every (interval + 1)-th page, else the filter.
    double interval = 3;       ///< Pages skipped between two copies.
    bool container = false;    ///< "容器": the page's other objects go into the copy, a clip container.
    double copies = 0;         ///< "复制份数": pages after the source; 0 or less for up to the last page.
    PageFilter filter = PageFilter::All;  ///< "奇和偶数页", "奇数页", "偶数页".
};

/// Copies the selection onto later pages at the same place, appending pages when the copies run past
/// the last one. With "偶数页" the source objects go once a copy was placed.
PageToolResult quickCopy(HostDocument document, const QuickCopyOptions& options);

struct PageNumberOptions {
    std::string prefix = "-";  ///< Written before the number.
    std::string first = "1";   ///< The first number, read by its leading number.
    std::string suffix = "-";  ///< Written after the number.
    double interval = 0;       ///< "间隔": pages skipped after each numbered page.
    double copies = 0;    ///< "复制": further pages to number; 1 or less, or an interval above 1, for all.
    bool facing = false;  ///< "生成对页": left and right pages take their own position.
    bool firstLeft = true;    ///< "始页码在左".
    bool fixed = true;        ///< "固定位置": the positions from the four distances, else the template's.
    bool twoOnAPage = false;  ///< "生成在一页": both positions on every page.
    std::string left = "12", leftBottom = "12", right = "12", rightBottom = "12";
};

/// The text of number `number`: the prefix, the number in plain decimals, the suffix.
std::string pageNumberText(const PageNumberOptions& options, double number);

/// Copies the selected template, one text shape at least, onto the following pages with the running
/// number in its texts; every copy but the one on the template's own page is named "mPage". Checks
/// everything first: a refusal changes nothing.
PageToolResult generatePageNumbers(HostDocument document, const PageNumberOptions& options);

/// Deletes every shape named "mPage" on every page, also inside groups and clips.
PageToolResult removePageNumbers(HostDocument document);

}  // namespace ovelin
