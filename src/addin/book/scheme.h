#pragma once

#include <string>
#include <string_view>
#include <vector>

// The book schemes as data. A scheme is a page grid, a binding and a way of printing the sheet; the
// planner turns it into sheets and the placer, the marks and the scheme viewer read the same grid.

namespace ovelin {

enum class BookFold { Normal, Accordion };
enum class Binding { Perfect, Saddle };
enum class Sheeting { Sheetwise, WorkAndTurn };
/// How the reverse is backed up: the sheet turned over about its vertical centre line (side to side)
/// or about its horizontal one (head to foot).
enum class Backing { SideToSide, HeadToFoot };
enum class Heads { HeadToHead, FootToFoot };

/// One page of a grid: column 0 is the left, row 0 the bottom. `page` counts from 1 within the
/// signature; a turned page stands on its head.
struct GridCell {
    int column = 0;
    int row = 0;
    int page = 0;
    bool turned = false;
};

/// The pages of one signature on its press sheet, with their head to head arrangement. A grid with a
/// back plate fills a front and a back sheet; one without is printed on both sides from one plate.
struct PageGrid {
    int columns = 0;
    int rows = 0;
    Backing backing = Backing::SideToSide;
    std::vector<GridCell> front;
    std::vector<GridCell> back;

    bool hasBack() const { return !back.empty(); }
    /// Pages of one signature: both plates, or the one plate.
    int signaturePages() const { return static_cast<int>(front.size() + back.size()); }
};

struct BookScheme {
    std::string name;  // as listed, "胶装底面拼4P"
    BookFold fold = BookFold::Normal;
    Binding binding = Binding::Perfect;
    Sheeting sheeting = Sheeting::Sheetwise;
    int pagesPerSide = 0;
    const PageGrid* grid = nullptr;
    /// A last, smaller signature for the pages that one more sheet can still take, or none.
    const PageGrid* tail = nullptr;
    /// Where the sheets go: after the range's page count rather than after its last page.
    bool sheetsAfterPageCount = false;
    /// Whether the start button stays enabled while pages are left to impose.
    bool startStaysEnabled = false;
};

/// The list of the book panel for a fold, in order, the separator row included.
std::vector<std::string> bookSchemeList(BookFold fold);
/// The scheme of that name for the fold, or nullptr (the separator, an empty or unknown name).
const BookScheme* findBookScheme(BookFold fold, std::string_view name);
/// Every scheme of both folds.
std::vector<const BookScheme*> allBookSchemes();

inline constexpr std::string_view kSchemeSeparator = "======================";

namespace book_detail {
const std::vector<BookScheme>& normalSchemes();
const std::vector<BookScheme>& accordionSchemes();
/// Builds a grid from rows listed top first, cells left to right; a negative page is turned.
PageGrid gridFromRows(Backing backing, const std::vector<std::vector<int>>& front,
                      const std::vector<std::vector<int>>& back = {});
}  // namespace book_detail

}  // namespace ovelin
