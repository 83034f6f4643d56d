#include "addin/pages/plan.h"

#include <algorithm>
#include <numeric>

namespace ovelin {

std::vector<int> splitOrder(const std::vector<double>& keys, bool leftToRight) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return leftToRight ? keys[a] < keys[b] : keys[a] > keys[b]; });
    return order;
}

std::vector<SpreadPair> spreadPairs(int pages, bool saddle) {
    std::vector<SpreadPair> pairs;
    const int spreads = pages > 0 ? 2 * (pages / 4) : 0;
    pairs.reserve(spreads);
    for (int s = 1; s <= spreads; ++s) {
        if (!saddle) {
            pairs.push_back({2 * s - 1, 2 * s});
        } else if (s % 2 == 1) {
            const int a = s - 1;
            pairs.push_back({pages - a, a + 1});
        } else {
            const int a = s - 2;
            pairs.push_back({a + 2, pages - a - 1});
        }
    }
    return pairs;
}

std::vector<int> saddleReadingOrder(int spreads) {
    std::vector<int> front;
    std::vector<int> back;
    for (int s = 0; s < std::max(spreads, 0); ++s) {
        const bool odd = s % 2 == 0;  // the 1st, 3rd... spread
        front.push_back(odd ? 2 * s + 1 : 2 * s);
        back.push_back(odd ? 2 * s : 2 * s + 1);
    }
    front.insert(front.end(), back.rbegin(), back.rend());
    return front;
}

std::vector<int> filteredTargets(int source, int last, PageFilter filter) {
    std::vector<int> targets;
    for (int page = source + 1; page <= last; ++page)
        if (filter == PageFilter::All || (page % 2 == 1) == (filter == PageFilter::Odd))
            targets.push_back(page);
    return targets;
}

std::vector<int> intervalTargets(int source, int last, int interval) {
    std::vector<int> targets;
    if (interval < 0) return targets;
    for (int page = source + interval + 1; page <= last; page += interval + 1) targets.push_back(page);
    return targets;
}

std::optional<int> turnBetween(int from, int to) {
    if (from == to) return std::nullopt;
    constexpr int kAngles[] = {0, 180, 90, -90};
    int turn = kAngles[to & 3] - kAngles[from & 3];
    while (turn > 180) turn -= 360;
    while (turn <= -180) turn += 360;
    return turn;
}

}  // namespace ovelin
