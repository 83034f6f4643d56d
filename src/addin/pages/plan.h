#pragma once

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

}  // namespace ovelin
