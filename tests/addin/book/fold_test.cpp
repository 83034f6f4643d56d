// Prints the plan of every scheme on paper and folds it: the sheets are backed up as the scheme's grid
// says, cut where a plate was worked and turned, and folded until one stack of leaves is left. A
// scheme passes when each page is placed once, every leaf carries a page 2k - 1 with 2k behind it and
// both heads the same way up, and the folded signatures, gathered or nested, read 1 to N.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addin/book/planner.h"

namespace ovelin {
namespace {

// A printed page as seen from above the sheet, through the paper when it faces down: where its head
// points.
struct Face {
    int page = 0;
    int headX = 0;
    int headY = 1;
};

struct Leaf {
    Face top;
    Face bottom;
};

using Position = std::pair<int, int>;                 // column, row
using Paper = std::map<Position, std::vector<Leaf>>;  // the leaves at each place, top first

Face printed(const PagePlacement& placed, bool reverse, Backing backing) {
    // The reverse is printed upright on its own side; turned head to foot, its head points down as
    // seen from the front.
    const bool down = placed.turned != (reverse && backing == Backing::HeadToFoot);
    return {placed.page, 0, down ? -1 : 1};
}

Position behind(const PageGrid& grid, int column, int row) {
    if (grid.backing == Backing::SideToSide) return {grid.columns - 1 - column, row};
    return {column, grid.rows - 1 - row};
}

// The paper of one printed sheet: the front plate with the back plate behind it.
Paper print(const PageGrid& grid, const SheetPlan& front, const SheetPlan& back) {
    std::map<Position, Face> backs;
    for (const PagePlacement& placed : back.pages)
        backs[behind(grid, placed.column, placed.row)] = printed(placed, true, grid.backing);
    Paper paper;
    for (const PagePlacement& placed : front.pages) {
        const Position at{placed.column, placed.row};
        paper[at].push_back({printed(placed, false, grid.backing), backs.at(at)});
    }
    return paper;
}

// A worked and turned sheet yields two copies of its signature; keep the half at the sheet's origin.
Paper cutInHalf(const PageGrid& grid, Paper paper) {
    std::erase_if(paper, [&](const auto& entry) {
        const auto [column, row] = entry.first;
        return grid.backing == Backing::SideToSide ? column >= grid.columns / 2 : row >= grid.rows / 2;
    });
    return paper;
}

Leaf flipped(Leaf leaf, bool acrossColumns) {
    std::swap(leaf.top, leaf.bottom);
    for (Face* face : {&leaf.top, &leaf.bottom}) (acrossColumns ? face->headX : face->headY) *= -1;
    return leaf;
}

// Folds the part of the paper beyond `line` onto the rest, over it or under it. The folded part must
// not stick out. `line` lies between coordinate line - 1 and line of the axis.
std::optional<Paper> fold(const Paper& paper, bool acrossColumns, int line, bool lowSide, bool over) {
    int low = 1 << 20, high = -(1 << 20);
    for (const auto& [at, leaves] : paper) {
        const int v = acrossColumns ? at.first : at.second;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    if (line <= low || line > high) return std::nullopt;
    const int moving = lowSide ? line - low : high - line + 1;
    const int staying = lowSide ? high - line + 1 : line - low;
    if (moving > staying) return std::nullopt;
    Paper result;
    for (const auto& [at, leaves] : paper) {
        const int v = acrossColumns ? at.first : at.second;
        if ((v < line) != lowSide) {
            auto& stack = result[at];
            stack.insert(over ? stack.end() : stack.begin(), leaves.begin(), leaves.end());
        }
    }
    for (const auto& [at, leaves] : paper) {
        const int v = acrossColumns ? at.first : at.second;
        if ((v < line) != lowSide) continue;
        const int mirrored = 2 * line - 1 - v;
        const Position to = acrossColumns ? Position{mirrored, at.second} : Position{at.first, mirrored};
        std::vector<Leaf> turned;
        for (auto leaf = leaves.rbegin(); leaf != leaves.rend(); ++leaf)
            turned.push_back(flipped(*leaf, acrossColumns));
        auto& stack = result[to];
        stack.insert(over ? stack.begin() : stack.end(), turned.begin(), turned.end());
    }
    return result;
}

// The faces of a folded stack, top to bottom, when every head points the same way; else none.
std::optional<std::vector<int>> read(const std::vector<Leaf>& stack) {
    std::vector<int> pages;
    const Face& first = stack.front().top;
    for (const Leaf& leaf : stack) {
        for (const Face& face : {leaf.top, leaf.bottom}) {
            if (face.headX != first.headX || face.headY != first.headY) return std::nullopt;
            pages.push_back(face.page);
        }
    }
    return pages;
}

bool consecutive(const std::vector<int>& pages, size_t from, size_t to) {
    for (size_t i = from + 1; i < to; ++i)
        if (pages[i] != pages[i - 1] + 1) return false;
    return true;
}

// Tries every sequence of folds and both ways of laying the folded stack down; returns the first
// reading that makes a signature of the binding: pages in order, or for a saddle signature its front
// half and its back half each in order.
std::optional<std::vector<int>> foldSignature(const Paper& paper, Binding binding) {
    if (paper.size() == 1) {
        std::vector<Leaf> stack = paper.begin()->second;
        for (int side = 0; side < 2; ++side) {
            if (const auto pages = read(stack)) {
                const size_t half = pages->size() / 2;
                const bool ok = binding == Binding::Perfect ? consecutive(*pages, 0, pages->size())
                                                            : consecutive(*pages, 0, half) &&
                                                                  consecutive(*pages, half, pages->size());
                if (ok && pages->front() < pages->back()) return pages;
            }
            std::reverse(stack.begin(), stack.end());
            for (Leaf& leaf : stack) leaf = flipped(leaf, true);
        }
        return std::nullopt;
    }
    for (bool acrossColumns : {true, false}) {
        for (int line = -8; line <= 8; ++line) {
            for (bool lowSide : {true, false}) {
                for (bool over : {true, false}) {
                    if (const auto folded = fold(paper, acrossColumns, line, lowSide, over))
                        if (auto pages = foldSignature(*folded, binding)) return pages;
                }
            }
        }
    }
    return std::nullopt;
}

struct Folded {
    std::vector<std::string> faults;
    std::vector<std::vector<int>> signatures;  // each as its folded stack reads
    std::vector<int> locks;                    // lock of each signature
};

Folded printAndFold(const BookScheme& scheme, const BookPlan& plan) {
    Folded out;
    for (size_t i = 0; i < plan.sheets.size(); ++i) {
        const SheetPlan& sheet = plan.sheets[i];
        const PageGrid& grid = *sheet.grid;
        Paper paper;
        if (sheet.side == SheetSide::Front) {
            if (i + 1 >= plan.sheets.size() || plan.sheets[i + 1].side != SheetSide::Back) {
                out.faults.push_back("front sheet without its back");
                continue;
            }
            paper = print(grid, sheet, plan.sheets[++i]);
        } else if (sheet.side == SheetSide::Both) {
            paper = cutInHalf(grid, print(grid, sheet, sheet));
        } else {
            out.faults.push_back("back sheet without its front");
            continue;
        }
        for (const auto& [at, leaves] : paper) {
            const Face& top = leaves.front().top;
            const Face& bottom = leaves.front().bottom;
            const int odd = std::min(top.page, bottom.page);
            if (odd % 2 != 1 || std::max(top.page, bottom.page) != odd + 1)
                out.faults.push_back(std::to_string(top.page) + " backs " + std::to_string(bottom.page));
            else if (top.headX != bottom.headX || top.headY != bottom.headY)
                out.faults.push_back(std::to_string(top.page) + " heads disagree");
        }
        const auto pages = foldSignature(paper, scheme.binding);
        if (!pages) {
            out.faults.push_back("signature " + std::to_string(sheet.signature) + " does not fold");
            continue;
        }
        out.signatures.push_back(*pages);
        out.locks.push_back(sheet.lock);
    }
    return out;
}

// The book as read: perfect signatures gathered one after another, saddle signatures of each lock
// nested, the first outside.
std::vector<int> bind(Binding binding, const Folded& folded) {
    std::vector<int> book;
    for (size_t first = 0; first < folded.signatures.size();) {
        size_t end = first;
        while (end < folded.signatures.size() && folded.locks[end] == folded.locks[first]) ++end;
        if (binding == Binding::Perfect) {
            for (size_t s = first; s < end; ++s)
                book.insert(book.end(), folded.signatures[s].begin(), folded.signatures[s].end());
        } else {
            for (size_t s = first; s < end; ++s) {
                const auto& pages = folded.signatures[s];
                book.insert(book.end(), pages.begin(), pages.begin() + pages.size() / 2);
            }
            for (size_t s = end; s-- > first;) {
                const auto& pages = folded.signatures[s];
                book.insert(book.end(), pages.begin() + pages.size() / 2, pages.end());
            }
        }
        first = end;
    }
    return book;
}

std::vector<int> oneTo(int last) {
    std::vector<int> pages(last);
    for (int i = 0; i < last; ++i) pages[i] = i + 1;
    return pages;
}

std::string describe(const BookScheme& scheme, Heads heads, int pages) {
    return std::string(scheme.fold == BookFold::Normal ? "normal " : "accordion ") + scheme.name +
           (heads == Heads::HeadToHead ? " head to head, " : " foot to foot, ") + std::to_string(pages) +
           " pages";
}

TEST(BookFold, EverySchemeFoldsIntoTheBook) {
    const auto schemes = allBookSchemes();
    ASSERT_EQ(schemes.size(), 22u);
    for (const BookScheme* scheme : schemes) {
        const int perSignature = signaturePages(*scheme);
        // Three signatures, and for the two-page saddle scheme also an odd sheet count.
        std::vector<int> counts = {3 * perSignature};
        if (scheme->tail) counts.push_back(3 * perSignature + scheme->tail->signaturePages());
        for (const int pages : counts) {
            for (const Heads heads : {Heads::HeadToHead, Heads::FootToFoot}) {
                SCOPED_TRACE(describe(*scheme, heads, pages));
                const BookPlan plan = planBook({scheme, pages, heads});
                std::vector<int> placed;
                for (const SheetPlan& sheet : plan.sheets)
                    for (const PagePlacement& page : sheet.pages) placed.push_back(page.page);
                std::sort(placed.begin(), placed.end());
                EXPECT_EQ(placed, oneTo(pages)) << "each page is placed once";
                EXPECT_TRUE(plan.leftover.empty());
                const Folded folded = printAndFold(*scheme, plan);
                EXPECT_EQ(folded.faults, std::vector<std::string>{});
                EXPECT_EQ(bind(scheme->binding, folded), oneTo(pages));
            }
        }
    }
}

TEST(BookFold, SewnLocksAreNestedEachOnItsOwn) {
    const BookScheme* scheme = findBookScheme(BookFold::Normal, "骑马订底面拼4P");
    ASSERT_NE(scheme, nullptr);
    for (const Heads heads : {Heads::HeadToHead, Heads::FootToFoot}) {
        const BookPlan plan = planBook({scheme, 40, heads, 1, {2, 2, 1}});
        const Folded folded = printAndFold(*scheme, plan);
        EXPECT_EQ(folded.faults, std::vector<std::string>{});
        EXPECT_EQ(bind(scheme->binding, folded), oneTo(40));
        EXPECT_EQ(folded.locks, (std::vector<int>{0, 0, 1, 1, 2}));
    }
}

// The fold finds faults that a list of placements would not show: a page put in its partner's cell.
TEST(BookFold, AMisplacedPageIsCaught) {
    const BookScheme* scheme = findBookScheme(BookFold::Accordion, "胶装底面拼6P");
    ASSERT_NE(scheme, nullptr);
    BookPlan plan = planBook({scheme, 12, Heads::HeadToHead});
    auto& pages = plan.sheets[1].pages;
    std::swap(pages[0].page, pages[1].page);  // 6 and 7 change places on the back
    const Folded folded = printAndFold(*scheme, plan);
    EXPECT_NE(folded.faults, std::vector<std::string>{});
    plan = planBook({scheme, 12, Heads::HeadToHead});
    plan.sheets[0].pages[2].turned = !plan.sheets[0].pages[2].turned;
    EXPECT_NE(printAndFold(*scheme, plan).faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace ovelin
