/*
 * Works out grid places from sizes, counts and gaps alone, without touching a document. Y grows
 * upwards, so lower rows have smaller values.
 */
#include "addin/impose/quick_impose.h"

#include <algorithm>

namespace ovelin {

std::vector<Point> mixedGridCorners(const std::vector<Box>& objects, int columns, int rows, double gapX,
                                    double gapY) {
    std::vector<Point> corners;
    if (objects.empty()) return corners;
    // The line (or column) from object 1, each object after the one before it.
    const Point first{objects[0].x, objects[0].top()};
    corners.push_back(first);
    double offset = 0;
    for (std::size_t i = 1; i < objects.size(); ++i) {
        // With widths 30 and 50 and a gap of 5, the second object starts 35 and the third 90 to
        // the right of the first. Without columns the same sum runs downwards over the heights.
        if (columns > 0) {
            offset += objects[i - 1].width + gapX;
            corners.push_back({first.x + offset, first.y});
        } else {
            offset += objects[i - 1].height + gapY;
            corners.push_back({first.x, first.y - offset});
        }
    }
    // The box around objects from up to, but not including, to; the span must not be empty.
    // Corners are upper-left while a box starts at its bottom, hence the height taken off.
    const auto blockOf = [&](std::size_t from, std::size_t to) {
        Box block{corners[from].x, corners[from].y - objects[from].height, objects[from].width,
                  objects[from].height};
        for (std::size_t i = from; i < to; ++i)
            block = block.united(
                {corners[i].x, corners[i].y - objects[i].height, objects[i].width, objects[i].height});
        return block;
    };
    // A single line or column is already in place.
    if (columns <= 0 || rows <= 0) return corners;
    Box last = blockOf(0, corners.size());
    for (int r = 0; r < rows; ++r) {
        const std::size_t from = static_cast<std::size_t>(r) * columns;
        const std::size_t to = std::min(corners.size(), from + columns);
        // Stops when the objects run out before the rows do.
        if (from >= to) break;
        const Box row = blockOf(from, to);
        // If the block above ends at y 100 and the gap is 5, this row's top goes to 95, with left
        // edges aligned.
        const Point shift{last.x - row.x, last.y - gapY - row.top()};
        for (std::size_t i = from; i < to; ++i) corners[i] = corners[i] + shift;
        // The next row hangs from this one's new place, so its tallest object decides the
        // distance.
        last = row.moved(shift);
    }
    return corners;
}

std::vector<Point> repeatOffsets(Size object, int columns, int rows, double gapX, double gapY) {
    std::vector<Point> offsets;
    // A count below 1 becomes 1. For 2 by 2 with a 50 by 30 object and gaps of 5, the offsets are
    // (55, 0), (0, -35) and (55, -35).
    const int across = std::max(columns, 1), down = std::max(rows, 1);
    for (int r = 0; r < down; ++r)
        for (int c = 0; c < across; ++c)
            if (r || c) offsets.push_back({c * (object.width + gapX), -r * (object.height + gapY)});
    return offsets;
}

}  // namespace ovelin
