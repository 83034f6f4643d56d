/*
 * Arranges selected shapes in a row or column in two stages: the plan functions compute target
 * boxes from plain numbers, and the distribute functions read the shapes and move them. A plan
 * returns its boxes at the same indices as its input, so moveTo can pair each shape with its old
 * and new box. The document is set to millimetres before any box is read, because the gap is in
 * millimetres too. All boxes are read and planned before the undo step opens, so an early return
 * leaves no step behind and no move affects a later measurement.
 */
#include "addin/layout/distribute.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

/// The order of the items by their key, ties in selection order.
std::vector<size_t> byKey(const std::vector<double>& keys) {
    // Sorts indices instead of boxes, so the plans can walk in key order and still write each
    // result back to its selection index. Keys 30, 10, 20 give the order 1, 2, 0.
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    return order;
}

/// `box` lined up across with `with` on the axis across the travel.
Box crossed(Box box, const Box& with, Cross cross, bool travelSideways) {
    // Cross::None matches no branch, so the box keeps its position across the travel. The size is
    // subtracted for High because a box is placed by its low corner: a box 10 high against a top
    // at 30 gets y = 20.
    if (travelSideways) {
        if (cross == Cross::High) box.y = with.top() - box.height;
        if (cross == Cross::Middle) box.y = with.centre().y - box.height / 2;
        if (cross == Cross::Low) box.y = with.y;
    } else {
        if (cross == Cross::High) box.x = with.right() - box.width;
        if (cross == Cross::Middle) box.x = with.centre().x - box.width / 2;
        if (cross == Cross::Low) box.x = with.x;
    }
    return box;
}

void moveTo(HostShape shape, const Box& from, const Box& to) {
    // Only the displacement is passed on. An item that stays has identical boxes and causes no
    // call to the host.
    if (from.x != to.x || from.y != to.y) shape.Move(to.x - from.x, to.y - from.y);
}

}  // namespace

std::optional<Direction> directionNamed(std::string_view name) {
    if (name == "上") return Direction::Up;
    if (name == "下") return Direction::Down;
    if (name == "左") return Direction::Left;
    if (name == "右") return Direction::Right;
    if (name == "上下") return Direction::UpDown;
    if (name == "左右") return Direction::LeftRight;
    return std::nullopt;
}

// Text that strictNumber does not accept counts as 0, which puts neighbours edge to edge.
double gapOf(std::string_view text) { return strictNumber(text).value_or(0); }

std::string refuseGap(double gap) { return refuseOffset("间距", gap); }

std::vector<Box> planAroundReference(const std::vector<DistributeItem>& items, const Box& r,
                                     const DistributeOptions& options) {
    // Starts from the present boxes, so an item that no pass lays out, such as the reference
    // itself, is returned where it is.
    std::vector<Box> placed;
    for (const DistributeItem& item : items) placed.push_back(item.box);
    const bool across = sideways(options.direction);
    const Cross cross = across ? options.rowCross : options.columnCross;
    std::vector<double> keys;
    // The order along the axis is judged by left or bottom edges, not by centres.
    for (const DistributeItem& item : items) keys.push_back(across ? item.box.x : item.box.y);
    const std::vector<size_t> order = byKey(keys);
    const double g = options.gap;

    // Lays out the items of one side, in `sequence`, each beyond the last by its size and the gap.
    const auto side = [&](const std::vector<size_t>& sequence, bool forwards, auto&& takes) {
        // acc is the distance from the reference's edge to the far edge of the current item, its
        // gap included. With the reference's right edge at 100, a gap of 5 and widths 20 and 30,
        // acc becomes 25 and then 60, giving x = 105 and x = 130.
        double acc = 0;
        for (const size_t i : sequence) {
            // A skipped item must not add to acc, or it would leave a hole of its own size in the
            // row.
            if (items[i].stays || !takes(i)) continue;
            Box box = crossed(items[i].box, r, cross, across);
            acc += (across ? box.width : box.height) + g;
            if (across)
                box.x = forwards ? r.right() + acc - box.width : r.x - acc;
            else
                box.y = forwards ? r.top() + acc - box.height : r.y - acc;
            placed[i] = box;
        }
    };
    // Backward passes walk from the largest key down, so the item that ends up nearest the
    // reference is the one that was furthest right or highest, and the order along the axis is
    // kept.
    const std::vector<size_t> reversed(order.rbegin(), order.rend());
    const auto all = [](size_t) { return true; };
    const double rKey = across ? r.x : r.y;
    // The two tests are complementary, so a two-way layout places each item exactly once. An item
    // whose edge equals the reference's goes to the left or lower side.
    const auto low = [&](size_t i) { return keys[i] <= rKey; };
    const auto high = [&](size_t i) { return keys[i] > rKey; };
    switch (options.direction) {
    case Direction::Up:
    case Direction::Right: side(order, true, all); break;
    case Direction::Down:
    case Direction::Left: side(reversed, false, all); break;
    case Direction::UpDown:
    case Direction::LeftRight:
        side(reversed, false, low);
        side(order, true, high);
        break;
    }
    return placed;
}

// The edge opposite to the travel decides: moving right keeps the leftmost item, moving up the
// lowest. The two-way directions have no such edge and give -1.
int outermostItem(const std::vector<Box>& boxes, Direction direction) {
    if (boxes.empty()) return -1;
    // Seeded with a real box, so that an empty one at the origin cannot stretch the union.
    Box all = boxes.front();
    for (const Box& box : boxes) all = all.united(box);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        // Left and bottom edges are compared exactly, right and top edges after rounding down.
        // Right edges at 99.2 and 99.8 both count as 99, so the first selected of the two stays.
        const bool passes = direction == Direction::Right  ? b.x == all.x
                            : direction == Direction::Up   ? b.y == all.y
                            : direction == Direction::Left ? std::floor(b.right()) == std::floor(all.right())
                            : direction == Direction::Down ? std::floor(b.top()) == std::floor(all.top())
                                                           : false;
        if (passes) return int(i);
    }
    return -1;
}

std::vector<Box> planFromOutermost(const std::vector<Box>& boxes, const DistributeOptions& options) {
    std::vector<Box> placed = boxes;
    const Direction d = options.direction;
    const int anchorIndex = outermostItem(boxes, d);
    // Without an anchor or a single direction the boxes come back unchanged, and the caller then
    // moves nothing.
    if (anchorIndex < 0 || d == Direction::UpDown || d == Direction::LeftRight) return placed;
    const Box a = boxes[size_t(anchorIndex)];
    const bool across = sideways(d);
    std::vector<double> keys;
    for (const Box& box : boxes) keys.push_back(across ? box.x : box.y);
    std::vector<size_t> order = byKey(keys);
    if (d == Direction::Left || d == Direction::Down) {
        // From the largest key; equal keys still in selection order.
        std::stable_sort(order.begin(), order.end(), [&](size_t p, size_t q) { return keys[p] > keys[q]; });
    }
    const double g = options.gap;
    // Going right or up, positions are measured from the anchor's low edge, so its own size comes
    // first. Going left or down, each item's own size is added before it is placed, so the start
    // is 0. An anchor at x = 0, 20 wide, with gap 5 puts the next item at 25.
    double acc = d == Direction::Right ? a.width + g : d == Direction::Up ? a.height + g : 0;
    for (const size_t i : order) {
        // The anchor is skipped by index wherever it stands in the order: going left it is chosen
        // by its right edge but sorted by its left edge, so a wide anchor need not come first.
        if (int(i) == anchorIndex) continue;
        Box box = crossed(boxes[i], a, across ? options.rowCross : options.columnCross, across);
        const double size = across ? box.width : box.height;
        switch (d) {
        case Direction::Right: box.x = a.x + acc, acc += size + g; break;
        case Direction::Left: acc += size + g, box.x = a.x - acc; break;
        case Direction::Up: box.y = a.y + acc, acc += size + g; break;
        case Direction::Down: acc += size + g, box.y = a.y - acc; break;
        default: break;
        }
        placed[i] = box;
    }
    return placed;
}

DistributeOutcome distributeAroundClick(HostDocument document, const DistributeOptions& options) {
    document.SetUnit(Unit::Millimetre);
    const HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) return DistributeOutcome::NothingSelected;
    const auto pick = document.WaitUserClick("点击作为对齐参照的物件");
    if (!pick) return DistributeOutcome::Cancelled;
    // The reference may lie outside the selection. Then no item is marked as staying and the whole
    // selection moves next to it.
    const HostShape reference = document.ActivePage().ShapeAtPoint(pick->x, pick->y);
    if (reference.IsNull()) return DistributeOutcome::NothingClicked;
    const std::vector<HostShape> shapes = selection.Items();
    std::vector<DistributeItem> items;
    for (const HostShape& shape : shapes) items.push_back({shape.GetBoundingBox(), shape == reference});
    const std::vector<Box> placed = planAroundReference(items, reference.GetBoundingBox(), options);
    // Opened only now, after the returns for a cancelled click and for a click on empty space.
    CommandScope command(document, "自动分布");
    for (size_t i = 0; i < shapes.size(); ++i) moveTo(shapes[i], items[i].box, placed[i]);
    return DistributeOutcome::Done;
}

DistributeOutcome distributeFromOutermost(HostDocument document, const DistributeOptions& options) {
    document.SetUnit(Unit::Millimetre);
    const std::vector<HostShape> shapes = document.SelectionRange().Items();
    if (shapes.empty()) return DistributeOutcome::NothingSelected;
    std::vector<Box> boxes;
    for (const HostShape& shape : shapes) boxes.push_back(shape.GetBoundingBox());
    const std::vector<Box> placed = planFromOutermost(boxes, options);
    UndoScope undo(document, "自动分布");
    for (size_t i = 0; i < shapes.size(); ++i) moveTo(shapes[i], boxes[i], placed[i]);
    return DistributeOutcome::Done;
}

}  // namespace ovelin
