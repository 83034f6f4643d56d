#pragma once

#include <optional>
#include <vector>

// The orders of the page tools, as plain numbers: worked out before a document is touched.

namespace ovelin {

/// The order in which split objects take their pages, as indexes into `keys`: ascending keys for left
/// to right, descending for top to bottom, equal keys in the order given.
std::vector<int> splitOrder(const std::vector<double>& keys, bool leftToRight);

/// One spread: the 1-based source pages on its left and right half.
struct SpreadPair {
    int left = 0;
    int right = 0;
};

/// The spreads of `pages` single pages: 2 x (pages / 4) of them, so pages beyond a multiple of four stay
/// single. Saddle order faces the pages as the sheets of a saddle-stitched booklet do (8-1, 2-7, 6-3,
/// 4-5); else reading order (1-2, 3-4, ...).
std::vector<SpreadPair> spreadPairs(int pages, bool saddle);

/// The halves of saddle-stitched spreads in reading order: spread by spread, the 0-based index of the
/// half (2s for the left, 2s + 1 for the right half of spread s) that each page takes. An odd spread
/// (1st, 3rd...) gives its right half to the front run and its left to the back run; an even one the
/// other way round. The front run comes spread by spread, then the back run from the last spread back.
std::vector<int> saddleReadingOrder(int spreads);

/// Which later pages quick copy fills.
enum class PageFilter { All, Odd, Even };

/// The pages after `source` up to `last` that take a copy: every one, or those of one parity.
std::vector<int> filteredTargets(int source, int last, PageFilter filter);
/// Every `interval + 1`-th page after `source` up to `last`; none for a negative interval.
std::vector<int> intervalTargets(int source, int last, int interval);

/// The turn from one page orientation to another (0 "↑", 1 "↓", 2 "←", 3 "→"), in degrees
/// anticlockwise, above -180 and up to 180; none for the same orientation.
std::optional<int> turnBetween(int from, int to);

}  // namespace ovelin
