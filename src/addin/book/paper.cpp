/*
 * Holds the paper list and works out from a leaf's thickness the spine's width, its caption and
 * each page's shift.
 */
#include "addin/book/paper.h"

#include <cmath>

#include "addin/shared/numbers.h"

namespace ovelin {

const std::vector<Paper>& papers() {
    static const std::vector<Paper> list = {
        {"250g双铜", "0.2"},  {"200g双铜", "0.18"},  {"157g双铜", "0.12"}, {"128g双铜", "0.1"},
        {"105g双铜", "0.08"}, {kPaperSeparator, ""}, {"150g双胶", "0.14"}, {"120g双胶", "0.12"},
        {"100g双胶", "0.1"},  {"80g双胶", "0.085"},  {"70g双胶", "0.075"},
    };
    return list;
}

double spineWidth(double pages, double thickness) {
    // An odd last page adds no leaf: 21 pages count as 10.
    const double leaves = std::trunc(pages / 2);
    // The product is taken to a tenth in decimal: 10 leaves of 0.085 make 0.85, which goes to 0.8.
    return roundTo(roundTo(leaves * thickness, 12), 1) + 1.5;
}

std::string spineCaption(double pages, double thickness) {
    return "书脊" + formatNumber(spineWidth(pages, thickness)) + "mm";
}

double pageShift(int k, int n, double step) {
    // `f` climbs to the middle and falls again: of 8 pages, 1 to 4 get 1 to 4 steps and 5 to 8 get
    // 4 to 1.
    const int half = n / 2;
    const int f = k <= half ? k : 2 * half - k + 1;
    return (k % 2 == 0 ? 1 : -1) * f * step;
}

}  // namespace ovelin
