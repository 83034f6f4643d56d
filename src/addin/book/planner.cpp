/*
 * Assigns book pages to sheet cells. planBook makes one run over the whole range, or one for each
 * lock, and a run takes signatures while enough pages remain. A signature copies its grid's cells,
 * replaces their numbers with book pages and appends one or two sheets to the shared plan. Two
 * counters, for pages used from the front and from the back of the run, let perfect and saddle
 * books share this path.
 */
#include "addin/book/planner.h"

#include <algorithm>

namespace ovelin {

namespace {

// Foot to foot, the two pages of every spread change places and both turn over; a side of two pages
// has one spread, whose feet meet nothing, and stays as it is.
std::vector<PagePlacement> sideOf(const std::vector<GridCell>& cells, Heads heads) {
    const bool swap = heads == Heads::FootToFoot && cells.size() > 2;
    std::vector<PagePlacement> side;
    side.reserve(cells.size());
    // `^ 1` swaps columns 0 and 1, and 2 and 3; comparing `turned` with `swap` flips it only when
    // the pages change places.
    for (const GridCell& cell : cells)
        side.push_back({cell.page, swap ? cell.column ^ 1 : cell.column, cell.row, cell.turned != swap});
    return side;
}

// Lays out the runs of a book one signature after another. Page numbers are kept within the run until
// the run's first page is added at the end of each signature.
class Planner {
public:
    Planner(const BookRequest& request, BookPlan& plan) : request_(request), plan_(plan) {}

    void run(int firstPage, int pageCount, int lock) {
        const BookScheme& scheme = *request_.scheme;
        front_ = 0;
        back_ = 0;
        first_ = firstPage;
        count_ = pageCount;
        const PageGrid& grid = *scheme.grid;
        while (count_ - front_ - back_ >= grid.signaturePages()) signature(grid, lock);
        // The tail is tried once, for what the main grid can no longer fill: of 10 saddle pages on
        // a 4-page grid, a 2-page tail takes 5 and 6.
        if (scheme.tail && count_ - front_ - back_ >= scheme.tail->signaturePages())
            signature(*scheme.tail, lock);
        for (int page = front_ + 1; page <= count_ - back_; ++page) plan_.leftover.push_back(first_ + page);
    }

private:
    void signature(const PageGrid& grid, int lock) {
        const int pages = grid.signaturePages();
        const bool saddle = request_.scheme->binding == Binding::Saddle;
        // A saddle signature takes its lower half from the front of the run and its upper half
        // from the back: with 16 pages and 4 to a signature, cells 1 to 4 hold 1, 2, 15, 16, and
        // the next time 3, 4, 13, 14.
        const auto bookPage = [&](int i) {
            if (!saddle || i <= pages / 2) return front_ + i;
            return count_ - back_ - (pages - i);
        };
        const auto sheet = [&](const std::vector<GridCell>& cells, SheetSide side) {
            SheetPlan plan;
            plan.signature = plan_.signatures;
            plan.lock = lock;
            const bool turned = request_.scheme->sheeting == Sheeting::WorkAndTurn;
            // Both counts are read before this sheet and signature are added, so numbering starts
            // at firstNumber, and a front and back numbered by signature share one number.
            plan.number =
                request_.firstNumber + (turned ? static_cast<int>(plan_.sheets.size()) : plan_.signatures);
            plan.side = side;
            plan.grid = &grid;
            plan.pages = sideOf(cells, request_.heads);
            for (PagePlacement& placed : plan.pages) placed.page = first_ + bookPage(placed.page);
            plan_.sheets.push_back(std::move(plan));
        };
        if (grid.hasBack()) {
            sheet(grid.front, SheetSide::Front);
            sheet(grid.back, SheetSide::Back);
        } else {
            sheet(grid.front, SheetSide::Both);
        }
        if (saddle) {
            front_ += pages / 2;
            back_ += pages - pages / 2;
        } else {
            front_ += pages;
        }
        ++plan_.signatures;
    }

    const BookRequest& request_;
    BookPlan& plan_;
    int first_ = 0;  // pages of the range before this run
    int count_ = 0;  // pages of this run
    int front_ = 0;  // pages of the run taken from its front
    int back_ = 0;   // and from its back
};

}  // namespace

int signaturePages(const BookScheme& scheme) { return scheme.grid ? scheme.grid->signaturePages() : 0; }

BookPlan planBook(const BookRequest& request) {
    BookPlan plan;
    // Planner::run reads the scheme and its grid unchecked, so this test has to come first.
    if (!request.scheme || !request.scheme->grid || request.pageCount < 1) return plan;
    Planner planner(request, plan);
    if (request.locks.empty()) {
        planner.run(0, request.pageCount, 0);
        return plan;
    }
    const int pages = signaturePages(*request.scheme);
    int first = 0;
    for (int lock = 0; lock < static_cast<int>(request.locks.size()); ++lock) {
        const int wanted = std::max(0, request.locks[lock]) * pages;
        // Cut to whole signatures: with 40 pages, 16 to a signature and locks of 2 and 2, the
        // first run takes 32, the second comes to 0 and ends the loop, and 33 to 40 are left over.
        const int run = std::min(wanted, (request.pageCount - first) / pages * pages);
        if (run <= 0) break;
        planner.run(first, run, lock);
        first += run;
    }
    for (int page = first + 1; page <= request.pageCount; ++page) plan.leftover.push_back(page);
    std::sort(plan.leftover.begin(), plan.leftover.end());
    return plan;
}

std::vector<PagePlacement> outerSide(const BookScheme& scheme, int pageCount, Heads heads) {
    // The numbering is that of a first signature, with nothing yet taken from front or back.
    const int pages = scheme.grid->signaturePages();
    std::vector<PagePlacement> side = sideOf(scheme.grid->front, heads);
    for (PagePlacement& placed : side)
        if (scheme.binding == Binding::Saddle && placed.page > pages / 2)
            placed.page = pageCount - (pages - placed.page);
    return side;
}

std::vector<int> locksOf(const std::vector<SewingRow>& rows) {
    std::vector<int> locks;
    for (const SewingRow& row : rows) {
        if (row.perLock < 1) continue;
        // The division drops the rest: signatures 1 to 10 at 4 per lock give two locks, and 9 and
        // 10 go into none.
        for (int count = (row.last - row.first + 1) / row.perLock; count > 0; --count)
            locks.push_back(row.perLock);
    }
    return locks;
}

std::optional<int> lastLockNumber(int firstNumber, const std::vector<SewingRow>& rows) {
    std::optional<int> number;
    int base = firstNumber;
    for (const SewingRow& row : rows) {
        const int locks = row.perLock > 0 ? (row.last - row.first + 1) / row.perLock : 0;
        if (locks >= 1) number = base + (locks - 1) * row.perLock;
        // The base moves on even past a row without a whole lock, while `number` keeps its last
        // value. From 1, a row of 4 over 1 to 8 gives 5, and one of 3 over 9 to 14 then gives 12.
        base = row.last + 1;
    }
    return number;
}

}  // namespace ovelin
