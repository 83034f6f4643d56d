#pragma once

#include <optional>
#include <vector>

#include "addin/book/scheme.h"

// Which page goes where: the book plan as plain data, worked out without a document.

namespace ovelin {

/// How a sheet is printed: the front or the back of a signature's sheet pair, or both sides from one
/// plate (worked and turned).
enum class SheetSide { Front, Back, Both };

/// One book page on a sheet. `page` counts from 1 within the imposed range.
struct PagePlacement {
    int page = 0;
    int column = 0;
    int row = 0;
    bool turned = false;
};

struct SheetPlan {
    int signature = 0;  // from 0, counted over the whole book
    int lock = 0;       // from 0; 0 when the book is not sewn in locks
    /// The number its furniture shows: the first signature number plus the signature, or plus the sheet
    /// for worked and turned schemes, whose every sheet is labelled as its own.
    int number = 0;
    SheetSide side = SheetSide::Front;
    const PageGrid* grid = nullptr;
    std::vector<PagePlacement> pages;
};

struct BookRequest {
    const BookScheme* scheme = nullptr;
    int pageCount = 0;  // pages of the range
    Heads heads = Heads::HeadToHead;
    int firstNumber = 1;  // the first signature's number
    /// Signatures per lock, in order, for a book sewn in locks; each lock is bound on its own (a saddle
    /// scheme nests each lock). Empty: the range is one run.
    std::vector<int> locks;
};

struct BookPlan {
    std::vector<SheetPlan> sheets;
    int signatures = 0;
    /// Pages of the range on no sheet, in order: after the last whole signature, or in the middle of a
    /// saddle book (or lock).
    std::vector<int> leftover;
};

/// Pages of one signature of the scheme: both sides of its sheet pair, or one side worked and turned.
int signaturePages(const BookScheme& scheme);

/// The plan of a book. Sheets come in order, a front before its back; only whole signatures are
/// imposed, and a lock that runs past the pages is cut to the whole signatures that exist.
BookPlan planBook(const BookRequest& request);

/// The front of the outermost sheet of a book of `pageCount` pages, as the scheme viewer shows it: page
/// numbers as planBook would give them, also when the book is shorter than one signature.
std::vector<PagePlacement> outerSide(const BookScheme& scheme, int pageCount, Heads heads);

/// One sewing-list row: signatures per lock, first and last signature (from 1).
struct SewingRow {
    int perLock = 0;
    int first = 0;
    int last = 0;
};

/// The locks that the rows give, as signature counts: each row holds its whole locks only.
std::vector<int> locksOf(const std::vector<SewingRow>& rows);
/// The number of the first signature of the last lock that `rows` list, counted as the sewing run counts:
/// the first row from `firstNumber`, every later one from the signature after the row before it. None
/// when no row holds a whole lock.
std::optional<int> lastLockNumber(int firstNumber, const std::vector<SewingRow>& rows);

}  // namespace ovelin
