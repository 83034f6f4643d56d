/*
 * Turns ten typed sizes, a style and a paper into the flat outlines of a carton, and drops
 * stretches of line that several outlines share. Control starts in checkDie, which refuses bad
 * sizes and may rewrite some in the options; planDie then reads the same options and makes no
 * refusals of its own. It lays the body on x from 0 and y from 0 to H, puts lid, tuck flap, locks
 * and dust flaps above it, derives or draws the bottom, and collects the pieces. Many steps shift
 * or mirror outlines already drawn, so their order matters. strokeOnce is a separate pass over
 * outlines in whatever order it is given, where earlier ones keep the shared lines.
 */
#include "addin/boxdie/plan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

// Equals 4/3 tan(pi/8), the factor appendArc arrives at for a quarter turn: at radius 10 the
// control points stand 5.52 from the ends of the arc.
constexpr double kArc = 0.5522847498;  // A quarter circle as one cubic.

// Needs at least one point, since the first is read unchecked. The closing line is added unless
// the last node already equals the start; a single point gives an outline without segments.
DieOutline polygon(std::initializer_list<Point> points) {
    DieOutline outline;
    auto point = points.begin();
    outline.start = *point;
    for (++point; point != points.end(); ++point) outline.segments.push_back({*point});
    if (!(outline.segments.empty() || outline.segments.back().to == outline.start))
        outline.segments.push_back({outline.start});
    return outline;
}

// Runs up the left side, along the top from left to right, down the right side and back.
// spliceEdge depends on that direction to find the top edge of a rectangular lid.
DieOutline rectangle(double x0, double y0, double x1, double y1) {
    return polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

/// Builds an outline node by node, as the tables give them.
struct Path {
    DieOutline outline;
    explicit Path(Point start) { outline.start = start; }
    // Returns the path itself so that calls chain on a temporary; close() and reads of the outline
    // copy the result out before the temporary ends.
    Path& line(Point to) {
        outline.segments.push_back({to});
        return *this;
    }
    Path& curve(Point to, Point c1, Point c2) {
        outline.segments.push_back({to, true, c1, c2});
        return *this;
    }
    DieOutline close() {
        if (outline.segments.empty() || !(outline.segments.back().to == outline.start)) line(outline.start);
        return outline;
    }
};

/// A rectangle with its two upper corners rounded. The roundness is a percentage of half the shorter
/// side, clamped at 100.
DieOutline roundedTop(double x0, double y0, double x1, double y1, double roundness) {
    // A 100 x 15 flap at roundness 100 gets r = 15 / 2 = 7.5, so its two free corners take up the
    // full height; a 20 x 10 tab at 50 gets 10 / 2 x 0.5 = 2.5.
    const double r = std::min(x1 - x0, y1 - y0) / 2 * std::clamp(roundness, 0.0, 100.0) / 100;
    if (r <= 0) return rectangle(x0, y0, x1, y1);
    return Path({x0, y0})
        .line({x1, y0})
        .line({x1, y1 - r})
        .curve({x1 - r, y1}, {x1, y1 - r + r * kArc}, {x1 - r + r * kArc, y1})
        .line({x0 + r, y1})
        .curve({x0, y1 - r}, {x0 + r - r * kArc, y1}, {x0, y1 - r + r * kArc})
        .close();
}

// The cubic's point at parameter s, from p0 at 0 to p1 at 1. Only bounds() samples it; the
// outlines themselves keep their control points.
Point cubicAt(Point p0, Point c1, Point c2, Point p1, double s) {
    const double u = 1 - s;
    return {u * u * u * p0.x + 3 * u * u * s * c1.x + 3 * u * s * s * c2.x + s * s * s * p1.x,
            u * u * u * p0.y + 3 * u * u * s * c1.y + 3 * u * s * s * c2.y + s * s * s * p1.y};
}

/// A corner fillet: from 2 before the corner on the incoming edge to 2 after it on the outgoing one.
DieSegment fillet(Point to, Point start, Point beyond) { return {to, true, start, beyond}; }

/// A circular arc from angle `from` to `to` (radians, anticlockwise when `to` is larger), as cubics
/// of at most a quarter turn each.
void appendArc(std::vector<DieSegment>& segments, Point centre, double radius, double from, double to) {
    // The small allowance keeps rounding from splitting a turn of exactly one quarter in two. A
    // half circle gives two pieces, and an arc of no length still gives one, which adds a segment
    // that goes nowhere.
    const int pieces = std::max(1, int(std::ceil(std::abs(to - from) / (std::numbers::pi / 2) - 1e-9)));
    // A clockwise arc has a negative step and so a negative k, which turns the control points to
    // the other side without a case of its own.
    const double step = (to - from) / pieces, k = 4.0 / 3 * std::tan(step / 4) * radius;
    // Quarter turns land exactly on their points, so that an outline closes where it started.
    const auto exact = [](double value) { return std::abs(value) < 1e-12 ? 0.0 : value; };
    const auto at = [&](double angle) {
        return Point{centre.x + radius * exact(std::cos(angle)), centre.y + radius * exact(std::sin(angle))};
    };
    for (int i = 0; i < pieces; ++i) {
        const double a0 = from + i * step, a1 = a0 + step;
        const Point p0 = at(a0), p1 = at(a1);
        // Only the end of each piece is stored, so the caller's outline must already stand at the
        // arc's first point; p0 serves just to place the first control point.
        segments.push_back({p1,
                            true,
                            {p0.x - k * std::sin(a0), p0.y + k * std::cos(a0)},
                            {p1.x + k * std::sin(a1), p1.y - k * std::cos(a1)}});
    }
}

/// Replaces the stretch from x = `from` to x = `to` of the straight edge at height `y` by `detour`,
/// which starts at (`from`, y) and ends at (`to`, y). False when no straight edge there runs left to
/// right over both.
bool spliceEdge(DieOutline& outline, double y, double from, double to,
                const std::vector<DieSegment>& detour) {
    constexpr double kTolerance = 1e-9;
    Point previous = outline.start;
    for (std::size_t i = 0; i < outline.segments.size(); ++i) {
        const DieSegment segment = outline.segments[i];
        const Point p = previous, q = segment.to;
        previous = q;
        // Both ends have to lie at height y, so sloping edges and curves are passed over. A
        // closing line that is not stored as a segment is not looked at either.
        if (segment.curve || std::abs(p.y - y) > kTolerance || std::abs(q.y - y) > kTolerance) continue;
        if (!(p.x <= from + kTolerance && q.x >= to - kTolerance)) continue;  // left to right, spanning
        // The edge becomes a line to the start of the detour, the detour, and a line on to the old
        // end q. Since q stays the last node, the segments after it need no change.
        std::vector<DieSegment> replaced{DieSegment{{from, y}}};
        replaced.insert(replaced.end(), detour.begin(), detour.end());
        replaced.push_back({q});
        outline.segments.erase(outline.segments.begin() + std::ptrdiff_t(i));
        outline.segments.insert(outline.segments.begin() + std::ptrdiff_t(i), replaced.begin(),
                                replaced.end());
        return true;
    }
    return false;
}

/// The slot of the safety lock with 加手指位: a rounded opening (lw + 2) x 2m from the top of the lid
/// down, centred on it, with a half circle of radius 5 hanging from the middle of its lower side (a
/// plain rectangle in 简单 mode). The lid's top edge runs round it, and a tuck flap whose hinge lies in
/// the opening loses what of it lies there. Gives back the slot as a cut of its own only when the
/// outlines cannot take it (an opening wider than the hinge between the tuck slits).
DieOutline fingerSlot(DieOutline& lid, DieOutline& tuck, const DieValues& v, bool shaped, bool tuckSlits) {
    constexpr double pi = std::numbers::pi;
    // The top is taken from the lid as drawn. With slits and D = 0 the whole lid ends at the
    // hinge, so the opening is measured from there and depth below stays 0.
    const Box box = lid.bounds();
    const double top = box.y + box.height, cx = box.x + box.width / 2;
    const double sw = v.lw + 2, xl = cx - sw / 2, xr = cx + sw / 2, bottom = top - 2 * v.m;
    if (!shaped) {
        // The detour goes down, across and up again, leaving out the stretch of top edge between
        // xl and xr. An empty outline tells the caller that nothing is left to cut separately.
        if (spliceEdge(lid, top, xl, xr,
                       {DieSegment{{xl, bottom}}, DieSegment{{xr, bottom}}, DieSegment{{xr, top}}}))
            return {};
        return rectangle(xl, bottom, xr, top);
    }
    // With lw 20 and m 2 the opening is 22 x 4, so r = 2 and notch = min(5, 11 - 2) = 5. An
    // opening narrower than it is high takes r from its width instead, which leaves no straight
    // lower side and no notch.
    const double r = std::min(sw, 2 * v.m) / 2;
    const double notch = std::min(5.0, sw / 2 - r);  // within the straight part of the lower side
    const Point left{xl + r, top - r}, right{xr - r, top - r};
    const Point lowLeft{xl + r, bottom + r}, lowRight{xr - r, bottom + r};
    // The lower side of the opening, from the foot of its upper left corner to that of its upper right.
    std::vector<DieSegment> under;
    // When r equals m the upper and lower corner centres coincide and the straight sides vanish;
    // these tests keep lines of no length out.
    if (lowLeft.y < left.y) under.push_back({{xl, lowLeft.y}});
    appendArc(under, lowLeft, r, pi, 1.5 * pi);
    if (notch > 0) {
        under.push_back({{cx - notch, bottom}});
        // From pi to 2 pi the arc passes through its lowest point, so the half circle hangs below
        // the opening.
        appendArc(under, {cx, bottom}, notch, pi, 2 * pi);
    }
    if (lowRight.x > under.back().to.x) under.push_back({{lowRight.x, bottom}});
    appendArc(under, lowRight, r, 1.5 * pi, 2 * pi);
    if (lowRight.y < right.y) under.push_back({{xr, right.y}});

    // Between the tuck slits the lid's edge, the flap's hinge, lies t below the top.
    const bool slit = tuckSlits && v.t > 0 && v.D > 0;
    const double depth = slit ? v.t : 0, edge = top - depth;
    // A hinge deeper than r would meet the straight sides of the opening rather than its rounded
    // ends, and phi would not describe the crossing; the slot is then given back as a cut.
    if (depth <= r) {
        // With r 2 and depth 2, phi is 0 and the edge meets the opening at its full width. With
        // depth 0, phi is a quarter turn and the edge meets it at the centres of the upper
        // corners.
        const double phi = std::asin((r - depth) / r);  // where the edge meets the rounded ends
        const double xa = left.x - r * std::cos(phi), xb = right.x + r * std::cos(phi);
        std::vector<DieSegment> detour;
        // Lid and flap share the opening: the lid's edge goes round below the hinge line, the
        // flap's edge round above it. Both start at xa and end at xb, which spliceEdge needs.
        appendArc(detour, left, r, pi - phi, pi);
        detour.insert(detour.end(), under.begin(), under.end());
        appendArc(detour, right, r, 0, phi);
        std::vector<DieSegment> over;
        appendArc(over, left, r, pi - phi, pi / 2);
        over.push_back({{right.x, top}});
        appendArc(over, right, r, pi / 2, phi);
        // Both splices are tried on copies, so that when the second one fails neither outline has
        // been changed and the slot can still be cut whole. The flap takes part only when the
        // slits put the hinge below the top.
        DieOutline cutLid = lid, cutTuck = tuck;
        if (spliceEdge(cutLid, edge, xa, xb, detour) && (!slit || spliceEdge(cutTuck, edge, xa, xb, over))) {
            lid = cutLid, tuck = cutTuck;
            return {};
        }
    }
    DieOutline slot;
    slot.start = {xl, top - r};
    slot.segments = under;
    appendArc(slot.segments, right, r, 0, pi / 2);
    slot.segments.push_back({{left.x, top}});
    appendArc(slot.segments, left, r, pi / 2, pi);
    return slot;
}

/// The common bounds of outlines, which a range flips about.
Box unite(const std::vector<DieOutline>& outlines) {
    Box all = outlines.front().bounds();
    for (const DieOutline& outline : outlines) {
        const Box b = outline.bounds();
        const double x1 = std::max(all.x + all.width, b.x + b.width),
                     y1 = std::max(all.y + all.height, b.y + b.height);
        all.x = std::min(all.x, b.x), all.y = std::min(all.y, b.y);
        all.width = x1 - all.x, all.height = y1 - all.y;
    }
    return all;
}

bool tuckStyle(DieStyle style) { return style != DieStyle::HalfFlat; }
bool lockStyle(DieStyle style) { return style == DieStyle::TuckLock || style == DieStyle::TuckFlat; }

}  // namespace

// Curves are sampled at 63 inner points, so an extreme between two samples is met only
// approximately. Control points are left out because they may lie well outside the curve. With no
// segments the box is the start point alone.
Box DieOutline::bounds() const {
    double x0 = start.x, x1 = start.x, y0 = start.y, y1 = start.y;
    const auto take = [&](Point p) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    };
    Point from = start;
    for (const DieSegment& segment : segments) {
        if (segment.curve)
            for (int step = 1; step < 64; ++step)
                take(cubicAt(from, segment.c1, segment.c2, segment.to, step / 64.0));
        take(segment.to);
        from = segment.to;
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void DieOutline::move(double dx, double dy) {
    const auto shift = [&](Point& p) { p = {p.x + dx, p.y + dy}; };
    shift(start);
    for (DieSegment& segment : segments) {
        shift(segment.to);
        shift(segment.c1);
        shift(segment.c2);
    }
}

// Mirrors each point about the middle of the given box, not of the outline itself, so several
// outlines flipped about one box keep their places to each other. The node order stays, so an
// outline that ran clockwise then runs anticlockwise.
void DieOutline::flip(bool horizontal, const Box& about) {
    // The mirrored value is the sum of the box's two sides less the old one: for a box from 10 to
    // 30, x = 12 becomes 40 - 12 = 28.
    const double mx = 2 * about.x + about.width, my = 2 * about.y + about.height;
    const auto mirror = [&](Point& p) { p = horizontal ? Point{mx - p.x, p.y} : Point{p.x, my - p.y}; };
    mirror(start);
    for (DieSegment& segment : segments) {
        mirror(segment.to);
        mirror(segment.c1);
        mirror(segment.c2);
    }
}

// Spaces and tabs at either end are ignored; otherwise the name must match exactly. An unlisted
// paper gives 0, which switches off the allowances that depend on thickness. Callers compare the
// result with 2 and 2.5 directly, which works because both are exact in binary.
double boardThickness(const std::string& paper) {
    static const std::pair<const char*, double> kBoards[] = {
        {"250G卡纸", 0.4}, {"350G卡纸", 0.5},  {"400G卡纸", 0.55}, {"450G卡纸", 0.65},
        {"500G卡纸", 0.7}, {"700G卡纸", 0.75}, {"单坑", 2},        {"双坑", 2.5}};
    const auto first = paper.find_first_not_of(" \t");
    const std::string trimmed =
        first == std::string::npos ? "" : paper.substr(first, paper.find_last_not_of(" \t") - first + 1);
    for (const auto& [name, thickness] : kBoards)
        if (trimmed == name) return thickness;
    return 0;
}

// The limits belong to the smaller size: 120 gives 15 and 200 gives 20.
int defaultFlapSize(double length) { return length <= 120 ? 15 : length <= 200 ? 20 : 25; }

// For 100 x 60, x = 22 and 60 - 10 is not below it, so the flag is set and the width is 100 - 60 =
// 40. For 100 x 30, 20 is below 22, so the flag is cleared and the width is 100 - 44 = 56. With
// the first choice and a bottom H of 10, the difference B - A in checkDie comes to exactly 10.
long long lockBottomWidth(double length, double width, bool& bottomHeightTen) {
    const double x = length * 0.22;
    bottomHeightTen = !(width - 10 < x);
    return roundHalfEven(bottomHeightTen ? length - width : length - 2 * x);
}

// Changes the options as well as judging them: a bad field is set to "0" and the bottom W may be
// widened, so planDie has to be given the same object afterwards. The first fault found is
// returned, with its field's index, or -1 when it concerns sizes together.
std::optional<DieRefusal> checkDie(DieOptions& options) {
    // 扣底 H and W are checked only for the styles that draw a lock bottom.
    for (int field = 0; field < 10; ++field) {
        if ((field == 8 || field == 9) && !lockStyle(options.style)) continue;
        const auto value = strictNumber(options.sizes[field]);
        if (!value || !(*value > 0) || !std::isfinite(*value)) {
            options.sizes[field] = "0";
            return DieRefusal{"输入非数字或数值为0,请重新输入！", field};
        }
    }
    // Each size on its own fits on a sheet, and none is so small that a line of it draws nothing.
    static const char* const kLabels[10] = {"长",   "宽",     "高",     "粘位",   "翼仔",
                                            "插口", "锁扣 H", "锁扣 W", "扣底 H", "扣底 W"};
    for (int field = 0; field < 10; ++field) {
        if ((field == 8 || field == 9) && !lockStyle(options.style)) continue;
        const double value = leadingNumber(options.sizes[field]);
        // An empty answer from the range test means that the size is accepted.
        if (std::string refusal = refuseOutside(kLabels[field], value, kThinnestLineMm, kLargestPageMm);
            !refusal.empty())
            return DieRefusal{refusal, field};
    }
    const double L = leadingNumber(options.sizes[0]);
    const double W = leadingNumber(options.sizes[1]);
    if (lockStyle(options.style)) {
        const double bh = leadingNumber(options.sizes[8]);
        const double bw = leadingNumber(options.sizes[9]);
        // A is the stretch beside the bottom tab and B the depth of the bottom flaps, the same
        // values as xl and hb in planDie. With L 100, W 60, H 10 and W 30 for the bottom, A = 35
        // and B = 40 differ by 5, so the bottom W becomes 100 - 2 x 30 = 40 and A drops to 30.
        const double A = (L - bw) / 2, B = W / 2 + bh;
        if (B - A < 10) options.sizes[9] = formatNumber(std::floor(L - 2 * (B - 10)));
    }
    // A width exactly 50 over the length still passes. The bottom W written above stays changed
    // even when this refuses.
    if (W > L + 50) return DieRefusal{"宽不能比长大小超过50mm,请重新输入！", -1};
    return std::nullopt;
}

// Draws with the nominal sizes first and then shifts flaps to the edges that the board's thickness
// moved. The plan keeps its own copy of the size texts, so the flap size cut down below changes
// the plan and not the caller's options.
DiePlan planDie(const DieOptions& options) {
    DiePlan plan;
    for (int i = 0; i < 10; ++i) plan.sizes[i] = options.sizes[i];
    DieValues& v = plan.values;
    const auto size = [&](int field) { return leadingNumber(plan.sizes[field]); };
    // The order of the fields is fixed: checkDie's labels and indexes 8 and 9 follow the same one.
    // For styles without a lock bottom bh and bw were not checked, and no outline of those styles
    // uses them.
    v.L = size(0), v.W = size(1), v.H = size(2), v.g = size(3), v.f = size(4), v.k = size(5);
    v.lh = size(6), v.lw = size(7), v.bh = size(8), v.bw = size(9);
    const DieStyle style = options.style;
    const DieMode mode = options.mode;
    const bool fitted = mode == DieMode::Fitted;
    const bool shaped = mode != DieMode::Simple;

    if (shaped) {
        v.t = boardThickness(options.paper);
        if (v.t == 2) v.m = 2;
        if (v.t == 2.5) v.m = 2.5;
    }
    // A positive a therefore means a fitted plan with a known board that is either HalfFlat or
    // sized by its inside. The branches on a > 0 below rely on this.
    if (fitted && (style == DieStyle::HalfFlat || !options.outerSize)) v.a = v.t;
    // The shoulder: a quarter of the dust flap, within a limit by length.
    v.D = v.L > 20 ? double(roundHalfEven(0.26 * v.f)) : 0;
    static const std::pair<double, double> kShoulders[] = {
        {40, 4}, {60, 5}, {80, 7}, {140, 8}, {180, 9}, {250, 10}, {350, 11}, {450, 12}, {550, 13}};
    // The limits rise with the length, so the first row that fits decides and the later ones
    // change nothing. Above 550 no limit applies.
    for (const auto& [length, limit] : kShoulders)
        if (v.L <= length && v.D > limit) v.D = limit;
    // The size text is rewritten too, so that it agrees with the flap that is drawn.
    if (v.f > 0.55 * v.L) {
        v.f = 0.55 * v.L;
        plan.sizes[4] = formatNumber(v.f);
    }
    // Asks the paper again instead of using v.t, because simple mode does not set v.t while c is
    // set in every mode.
    const std::string board = boardThickness(options.paper) == 2     ? "单坑"
                              : boardThickness(options.paper) == 2.5 ? "双坑"
                                                                     : "";
    v.c = board == "单坑" ? 4 : board == "双坑" ? 5 : 3;

    const double L = v.L, W = v.W, H = v.H, t = v.t, a = v.a, f = v.f, k = v.k, D = v.D, c = v.c;

    // The body, each panel at x = 0 as it is sized, then placed left to right.
    struct Span {
        double y0, y1, width;
    };
    Span front{0, H, L}, side1{0, H, W}, back{0, H, L}, side2{0, H, W};
    if (fitted) {
        const bool outer = options.outerSize;
        // With H 200, W 60 and t 2, an outer-size DoubleTuck gets a front from 2 to 200, a back
        // from 0 to 198, and sides from 2 to 198, the last one 58 wide. By inner size the front
        // runs from 0 to 202 and the back from -2 to 200. The flaps are later shifted to these
        // edges, so a change here needs the matching change there.
        switch (style) {
        case DieStyle::DoubleTuck:
            if (outer)
                front = {t, H, L}, side1 = {t, H - t, W}, back = {0, H - t, L}, side2 = {t, H - t, W - t};
            else
                front = {0, H + t, L}, back = {-t, H, L}, side2 = {0, H, W - t};
            break;
        case DieStyle::TuckLock:
        case DieStyle::TuckFlat:
            if (outer)
                side1 = {0, H - t, W}, back = {0, H - t, L}, side2 = {0, H - t, W - t};
            else
                front = {0, H + t, L}, side2 = {0, H, W - t};
            break;
        case DieStyle::HalfFlat:
            if (outer)
                side1 = {t, H - t, W}, side2 = {t, H - t, W - t};
            else
                front = {-t, H + t, L}, back = {-t, H + t, L}, side2 = {0, H, W - t};
            break;
        }
    }
    // Panels stand at nominal offsets, so the narrower last side ends t earlier without moving its
    // neighbours.
    DiePiece pFront{"front", "", rectangle(0, front.y0, front.width, front.y1)};
    DiePiece pSide1{"side1", "", rectangle(L, side1.y0, L + side1.width, side1.y1)};
    DiePiece pBack{"back", "", rectangle(L + W, back.y0, L + W + back.width, back.y1)};
    DiePiece pSide2{"side2", "", rectangle(2 * L + W, side2.y0, 2 * L + W + side2.width, side2.y1)};

    // The glue flap, its ends chamfered.
    DiePiece glue{"glue", "",
                  shaped ? polygon({{-v.g, 5}, {0, 0}, {0, H}, {-v.g, H - 5}}) : rectangle(-v.g, 0, 0, H)};
    if (fitted && options.outerSize) {
        // Height and bottom repeat those of the side panels, so the glue flap spans the same
        // stretch as they do.
        const double height =
            style == DieStyle::DoubleTuck || style == DieStyle::HalfFlat ? H - 2 * t : H - t;
        const double bottom = style == DieStyle::DoubleTuck ? front.y0
                              : style == DieStyle::HalfFlat ? side1.y0
                                                            : 0;
        const Box box = glue.outline.bounds();
        // With H 200 and t 2 a DoubleTuck flap is squeezed from 200 to 196 and raised by 2, so the
        // chamfer's node at 5 lands at 2 + 4.9 = 6.9. The test avoids a division by zero.
        const double scale = box.height > 0 ? height / box.height : 1;
        DieOutline& o = glue.outline;
        const auto squeeze = [&](Point& p) { p.y = bottom + (p.y - box.y) * scale; };
        squeeze(o.start);
        // Only end points are moved, which is enough because the glue flap has no curves.
        for (DieSegment& segment : o.segments) squeeze(segment.to);
    }

    // The top lid, and on it the tuck flap.
    const double lidDepth = style == DieStyle::HalfFlat ? W / 2 : W;
    DiePiece lid{"lid", "", rectangle(0, H, L, H + lidDepth)};
    DiePiece tuck{"tuck", "", {}};
    if (tuckStyle(style)) {
        if (!shaped) {
            tuck.outline = rectangle(0, W + H, L, W + H + k);
        } else if (options.tuckSlits && t > 0) {
            // The hinge drops t into the lid between the slits, which run D in from each side.
            const double top = W + H, hinge = W + H - t, r = std::min(L - 2 * t, k) / 2;
            // The hinge has to be the first edge, running left to right: the tongue below is
            // inserted at the front of these segments, and spliceEdge looks for an edge in this
            // direction.
            tuck.outline =
                Path({D, hinge})
                    .line({L - D, hinge})
                    .line({L - D, top})
                    .line({L - t, top})
                    .line({L - t, top + k - r})
                    .curve({L - t - r, top + k}, {L - t, top + k - r + r * kArc},
                           {L - t - r + r * kArc, top + k})
                    .line({t + r, top + k})
                    .curve({t, top + k - r}, {t + r - r * kArc, top + k}, {t, top + k - r + r * kArc})
                    .line({t, top})
                    .line({D, top})
                    .close();
            // Follows the same nodes as the tuck flap along slits and hinge, so the shared edges
            // coincide. Without shoulders the lid simply ends at the hinge, which avoids edges of
            // no length.
            lid.outline = D > 0 ? polygon({{0, H},
                                           {0, top},
                                           {D, top},
                                           {D, hinge},
                                           {L - D, hinge},
                                           {L - D, top},
                                           {L, top},
                                           {L, H}})
                                : rectangle(0, H, L, hinge);
        } else {
            tuck.outline =
                roundedTop(options.tuckSlits ? t : 0, W + H, options.tuckSlits ? L - t : L, W + H + k, 100);
        }
    }

    // The safety lock: a tongue cut into the lid under the tuck flap's hinge, and lock tabs on the back
    // panel's top edge and, for a tuck bottom, on the front panel's bottom edge.
    std::vector<DiePiece> locks;
    DiePiece lidCut{"lidCut", "", {}};  // ends as a cut of the lid
    if (options.safetyLock && tuckStyle(style)) {
        const double top = W + H, m2 = 2 * v.m, lw = v.lw, lh = v.lh;
        const double x0 = (L - (lw + 2)) / 2, x1 = x0 + lw + 2;
        if (options.fingerNotch) {
            // Both outlines are passed to be changed in place. An empty result leaves no separate
            // cut, which the tests on lidCut's segments further down take into account.
            lidCut.outline = fingerSlot(lid.outline, tuck.outline, v, shaped, options.tuckSlits);
        } else if (!shaped) {
            lidCut.outline = rectangle(x0, top - m2, x1, top);
        } else {
            // The outline is taken without close() and marked open, so that no line is added along
            // the tongue's lower side and it stays joined to the lid there.
            lidCut.outline =
                Path({x0, top - m2}).line({x0 + 1, top}).line({x1 - 1, top}).line({x1, top - m2}).outline;
            lidCut.outline.open = true;
            // Under the tongue the band that the slits gave the tuck flap goes back to the lid.
            const double hinge = top - t;
            // The reshaping needs the hinge to cross the tongue's sides (t < m2) and the tongue to
            // lie between the two slits.
            if (options.tuckSlits && t > 0 && t < m2 && D <= x0 && x1 <= L - D) {
                // Each side of the tongue leans 1 over the height m2, so xa is where it crosses
                // the hinge: with m2 4 and t 2 that is x0 + 2 / 4 = x0 + 0.5.
                const double xa = x0 + (hinge - (top - m2)) / m2, xb = x1 - (hinge - (top - m2)) / m2;
                const std::vector<Point> tongue = {{xa, hinge}, {x0 + 1, top}, {x1 - 1, top}, {xb, hinge}};
                // Without shoulders the slit nodes would fall on the lid's corners, so the outline
                // is built without them.
                if (D == 0) {
                    DieOutline reshaped;
                    reshaped.start = {0, H};
                    reshaped.segments.push_back({{0, hinge}});
                    for (Point p : tongue) reshaped.segments.push_back({p});
                    for (Point p : {Point{L, hinge}, Point{L, H}, Point{0, H}})
                        reshaped.segments.push_back({p});
                    lid.outline = reshaped;
                } else {
                    DieOutline reshaped;
                    reshaped.start = {0, H};
                    for (Point p : {Point{0, top}, Point{D, top}, Point{D, hinge}})
                        reshaped.segments.push_back({p});
                    for (Point p : tongue) reshaped.segments.push_back({p});
                    for (Point p :
                         {Point{L - D, hinge}, Point{L - D, top}, Point{L, top}, Point{L, H}, Point{0, H}})
                        reshaped.segments.push_back({p});
                    lid.outline = reshaped;
                }
                // The tuck flap's lower edge runs round the tongue.
                DieOutline& flap = tuck.outline;
                // Goes in right after the start, between it and the hinge's far end, so the flap
                // follows the same tongue points as the lid.
                flap.segments.insert(flap.segments.begin(), {DieSegment{tongue[0]}, DieSegment{tongue[1]},
                                                             DieSegment{tongue[2]}, DieSegment{tongue[3]}});
            }
        }
        // Lock tabs: the corners at their free end rounded by half.
        const auto tab = [&](double x, double y, bool roundTop) {
            DieOutline outline =
                shaped ? roundedTop(x, y, x + lw, y + 2 * lh, 50) : rectangle(x, y, x + lw, y + 2 * lh);
            if (!roundTop) outline.flipInPlace(false);
            return outline;
        };
        // Each tab is 2 lh high and starts lh inside the panel, so half of it stands out past the
        // edge. It is placed from the panel's fitted edge and needs no later shift.
        locks.push_back({"topLock", "", tab(L + W + (back.width - lw) / 2, back.y1 - lh, true)});
        if (style == DieStyle::DoubleTuck)
            locks.push_back({"bottomLock", "", tab((L - lw) / 2, front.y0 - lh, false)});
    }

    // The dust flaps (half flaps of 上下半平), the second mirrored on the second side panel.
    const auto dustOutline = [&](double inner, double slope) {
        // Below a width of 50 the step shrinks a little: W = 35 gives 3 - 2.1 / 7 = 2.7.
        const double p = W < 50 ? 3 - ((W / 50) * 3) / 7 : 3;
        // Each millimetre of flap beyond 30 draws the upper corner in by 0.27, so a flap of 50
        // moves it by 5.4; a shorter flap moves it outwards.
        const double q = (f - 30) * 0.27;
        const double x = slope - q;
        return Path({inner, 0})
            .line({inner, D})
            .line({inner - p, D + p})
            .line({x - 11 + 0.8815, f - 2 + 0.1026})
            .curve({x - 13 + 0.4548, f}, {x - 11 + 0.6118, f - 1 + 0.192}, {x - 12 + 0.6275, f})
            .line({c, f})
            .line({c, p})
            .line({0, 0})
            .close();
    };
    const auto halfOutline = [&](double left) {
        // The allowance a lengthens the half flap, so it is deeper than the lid's half by that
        // amount; the shifts in the HalfFlat branch count on this.
        const double h = a + W / 2;
        return Path({left, 0})
            .line({left + c, 3})
            .line({left + c, h})
            .line({W - c, h})
            .line({W - c, 3})
            .line({W, 0})
            .close();
    };
    DieOutline dust1 = !shaped            ? rectangle(0, 0, W, style == DieStyle::HalfFlat ? W / 2 : f)
                       : tuckStyle(style) ? dustOutline(W - t, t + W)
                                          : halfOutline(0);
    dust1.move(L, H);
    // Without fitting this copies the first flap, which already stands on its panel; the fitted
    // outlines still start at y = 0. The alignment below handles both.
    DieOutline dust2 = fitted ? (tuckStyle(style) ? dustOutline(W - 2 * t, W) : halfOutline(t)) : dust1;
    {
        const Box one = dust1.bounds(), two = dust2.bounds();
        // Brings the second flap's left side and top onto those of the first before mirroring it
        // in its own box. For fitted tuck styles with W 60, t 2 and f 30 the base is 56 wide and,
        // after the last shift, runs from 2 to 58 on a panel 58 wide.
        dust2.move(one.x - two.x, (one.y + one.height) - (two.y + two.height));
        dust2.flipInPlace(true);
        dust2.move((style == DieStyle::HalfFlat ? 0 : t) + L + W, 0);
    }
    DiePiece pDust1{"dust1", "", dust1}, pDust2{"dust2", "", dust2};

    std::vector<DiePiece> bottoms;
    if (style == DieStyle::DoubleTuck) {
        DiePiece bottomLid{"bottomLid", "", lid.outline};
        // The bottom pieces are copied before the top ones are shifted for thickness, so these
        // offsets count from the nominal heights. The lid goes from H..H + W to -W - a..-a under
        // the back panel, whose lower edge is at -a.
        bottomLid.outline.move(L + W, -(W + H) - a);
        const Box lidBox = bottomLid.outline.bounds();
        bottomLid.outline.flip(false, lidBox);
        if (!lidCut.outline.segments.empty()) {
            DieOutline bottomCut = lidCut.outline;
            bottomCut.move(L + W, -(W + H) - a);
            // Flipped about the lid's box and not its own, otherwise the cut would stay at its old
            // height while the lid turned over.
            bottomCut.flip(false, lidBox);
            bottomLid.cuts.push_back(bottomCut);
        }
        DiePiece bottomTuck{"bottomTuck", "", tuck.outline};
        // With slits the flap is k + t high. After the flip its hinge lies at -(W + a) + t, which
        // is where the flipped lid has its own.
        bottomTuck.outline.move(L + W, -(2 * W + H + a + k - t));
        bottomTuck.outline.flipInPlace(false);
        DieOutline copy1 = dust1, copy2 = dust1;
        copy1.flipInPlace(true);
        copy1.move(t, 0);
        copy2.move(W + L, 0);
        const Box both = unite({copy1, copy2});
        // Both copies turn over in one common box and stay level; the shift then brings them from
        // H..H + f to -f..0.
        copy1.flip(false, both), copy2.flip(false, both);
        copy1.move(0, -(H + f)), copy2.move(0, -(H + f));
        // Here a > 0 means sizes by the inside, and the step before the pieces are collected takes
        // one a off again. Together they raise the top by a, to the front panel's upper edge at H
        // + t.
        if (a > 0) {
            lid.outline.move(0, 2 * a);
            lidCut.outline.move(0, 2 * a);
            tuck.outline.move(0, 2 * a);
        } else if (fitted && options.outerSize) {
            // By outer size the side panels run from t to H - t, so the dust flaps move in by t at
            // both ends.
            pDust1.outline.move(0, -t), pDust2.outline.move(0, -t);
            copy1.move(0, t), copy2.move(0, t);
        }
        bottoms = {bottomLid, bottomTuck, {"bottomDust1", "", copy1}, {"bottomDust2", "", copy2}};
    } else if (style == DieStyle::HalfFlat) {
        DiePiece backTop{"backTop", "", lid.outline};
        backTop.outline.move(W + L, 0);
        std::vector<DieOutline> copies = {lid.outline, backTop.outline, pDust1.outline, pDust2.outline};
        // The dust flaps come to lie at -(W / 2 + a)..0 and the lid halves at -(W / 2 + a)..-a.
        // After the flip about the common box all four hang from y = 0.
        for (DieOutline& copy : copies) copy.move(0, -(H + W / 2 + a));
        const Box all = unite(copies);
        for (DieOutline& copy : copies) copy.flip(false, all);
        if (a > 0) {
            // By outer size the side panels are shortened by t at each end and their flaps follow
            // them inwards; by inner size front and back are lengthened and their flaps follow
            // outwards. The indexes match the order in which copies was filled.
            if (options.outerSize) {
                pDust1.outline.move(0, -a), pDust2.outline.move(0, -a);
                copies[2].move(0, a), copies[3].move(0, a);
            } else {
                lid.outline.move(0, a), backTop.outline.move(0, a);
                copies[0].move(0, -a), copies[1].move(0, -a);
            }
        }
        // The style has no tuck flap, so the back's upper half takes that place in the list of
        // pieces.
        tuck = backTop;
        bottoms = {{"bottomFront", "", copies[0]},
                   {"bottomBack", "", copies[1]},
                   {"bottomHalf1", "", copies[2]},
                   {"bottomHalf2", "", copies[3]}};
    } else {
        // Lock or flat bottom: a notched front flap, a back flap with its tab, two hook flaps.
        const double hb = W / 2 + v.bh, xl = (L - v.bw) / 2, xr = L - (L - v.bw) / 2;
        // The hooks are as deep as the shorter of the flap depth and (L - bw) / 2 + bh, which
        // makes yc the lesser of bh and W / 2 + bh - (L - bw) / 2. For L 100, W 60, bh 10 and bw
        // 60: hb = 40, hk = 30, yc = 10.
        const double hk = (L - v.bw) / 2 + v.bh > W / 2 + v.bh ? W / 2 + v.bh : (L - v.bw) / 2 + v.bh;
        const double yc = hk - (L - v.bw) / 2;
        // The bottom flaps are drawn upright, free edge near y = 0 and hinge on top, and moved
        // below the body by hang.
        DieOutline frontFlap = rectangle(0, 0, L, hb), backFlap = rectangle(0, 0, L, hb);
        DieOutline hook1 = rectangle(0, 0, W, hb), hook2 = rectangle(0, 0, W, hb);
        if (shaped) {
            Path notched({0, 0});
            notched.line({0, hb}).line({L, hb}).line({L, 0});
            // Only the lock style gets the notch in the front flap; the tab and the hooks are
            // shared with TuckFlat.
            if (style == DieStyle::TuckLock) {
                notched.line({xr + 2, 0});
                notched.outline.segments.push_back(fillet({xr, 2}, {xr + 2, 0}, {xr, -0.16}));
                notched.line({xr, v.bh}).line({xl, v.bh}).line({xl, 2});
                notched.outline.segments.push_back(fillet({xl - 2, 0}, {xl, 2}, {xl + 0.16, 0}));
            }
            frontFlap = notched.close();
            // The last fillet's second control point lies 0.16 under the tab's edge and pulls the
            // curve about 0.0027 below it. Drawing that edge at 0.0027 keeps the flap's lowest
            // point close to 0, which hang assumes.
            Path tab({xl, v.bh});
            tab.line({0, hb}).line({L, hb}).line({xr, v.bh}).line({xr, 2.0027});
            tab.outline.segments.push_back(fillet({xr - 2, 0.0027}, {xr, 2.0027}, {xr + 0.16, 0.0027}));
            tab.line({xl + 2, 0.0027});
            tab.outline.segments.push_back(fillet({xl, 2.0027}, {xl + 2, 0.0027}, {xl, -0.1573}));
            backFlap = tab.close();
            const auto hook = [&](double outer) {
                Path path({0, 0});
                path.line({0, hk}).line({outer, hk}).line({W / 2, yc}).line({W / 2, 2});
                path.outline.segments.push_back(fillet({W / 2 - 2, 0}, {W / 2, 2}, {W / 2 + 0.16, 0}));
                return path.close();
            };
            hook1 = hook(W);
            hook2 = hook(fitted ? W - t : W);
            hook1.flipInPlace(true);
        }
        // Lowers a flap by its own height. This puts the hinge on the panel's edge because the
        // flaps are drawn from y = 0; one drawn elsewhere would end up displaced.
        const auto hang = [](DieOutline& flap, double dx) {
            const Box box = flap.bounds();
            flap.move(dx, -box.height);
        };
        hang(frontFlap, 0), hang(backFlap, L + W), hang(hook1, L), hang(hook2, 2 * L + W);
        // As the body was fitted: by inner size the top rises to the front's edge at H + t, by
        // outer size the dust flaps drop to the sides' edge at H - t.
        if (a > 0) {
            lid.outline.move(0, a);
            lidCut.outline.move(0, a);
            tuck.outline.move(0, a);
        } else if (fitted && options.outerSize) {
            pDust1.outline.move(0, -t), pDust2.outline.move(0, -t);
        }
        bottoms = {{"bottomFront", "", frontFlap},
                   {"bottomBack", "", backFlap},
                   {"hook1", "", hook1},
                   {"hook2", "M", hook2}};
        glue.name = "Z";
        pSide2.name = "M";
        pDust2.name = "M";
    }
    if (fitted && !options.outerSize && style == DieStyle::DoubleTuck) {
        lid.outline.move(0, -a);
        lidCut.outline.move(0, -a);
        tuck.outline.move(0, -a);
    }
    // The lock's cut is one shape with the lid it lies in.
    if (!lidCut.outline.segments.empty()) lid.cuts.push_back(lidCut.outline);
    plan.pieces = {glue, pFront, pSide1, pBack, pSide2, lid, tuck, pDust1, pDust2};
    plan.pieces.insert(plan.pieces.end(), bottoms.begin(), bottoms.end());
    plan.pieces.insert(plan.pieces.end(), locks.begin(), locks.end());
    return plan;
}

namespace {

// Within a hundredth of a millimetre two edges are one cut, as no cutting table tells them apart: the
// tab of a lock bottom's back flap stands 0.0027 mm off the panel's edge.
constexpr double kSame = 0.01;

struct Edge {
    Point from, to;
    bool curve = false;
    Point c1, c2;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

/// The drawn edges, found by the cells of a grid that their boxes cover.
class DrawnEdges {
public:
    void add(const Edge& edge) {
        const std::size_t index = edges_.size();
        edges_.push_back(edge);
        forCells(boxOf(edge), [&](long long key) { cells_[key].push_back(index); });
    }
    /// The edges whose boxes meet that of `edge`, each once.
    std::vector<const Edge*> near(const Edge& edge) const {
        std::vector<std::size_t> found;
        forCells(boxOf(edge), [&](long long key) {
            const auto cell = cells_.find(key);
            if (cell != cells_.end()) found.insert(found.end(), cell->second.begin(), cell->second.end());
        });
        std::sort(found.begin(), found.end());
        // An edge is listed in every cell that its box covers and can be found several times over,
        // hence the sort and unique.
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::vector<const Edge*> out;
        for (const std::size_t index : found) out.push_back(&edges_[index]);
        return out;
    }

private:
    static constexpr double kCell = 25;

    static Box boxOf(const Edge& edge) {
        Box box = Box::between(edge.from, edge.to);
        // A cubic stays within the hull of its four points, so including the control points makes
        // the box cover the whole curve.
        if (edge.curve) box = box.united(Box::between(edge.c1, edge.c2));
        // The margin lets edges that are apart by no more than the tolerance share a cell even
        // across a cell border.
        return box.grown(kSame);
    }
    template <typename F>
    static void forCells(const Box& box, F&& visit) {
        const auto cell = [](double v) {
            return static_cast<long long>(std::floor(std::clamp(v / kCell, -1e6, 1e6)));
        };
        // The clamp keeps y between -1000000 and 1000000, a span below the factor 4000003, so
        // different cells get different keys, and the products fit easily in a long long.
        for (long long x = cell(box.x); x <= cell(box.right()); ++x)
            for (long long y = cell(box.y); y <= cell(box.top()); ++y) visit(x * 4000003 + y);
    }

    std::vector<Edge> edges_;
    std::map<long long, std::vector<std::size_t>> cells_;
};

/// The parts of the straight edge from `a` to `b` that the drawn edges leave, as parameter ranges.
std::vector<std::pair<double, double>> uncovered(Point a, Point b, const std::vector<const Edge*>& drawn) {
    const double length = distance(a, b);
    if (!(length > kSame)) return {};
    const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
    std::vector<std::pair<double, double>> covered;
    for (const Edge* edge : drawn) {
        if (edge->curve) continue;
        // Both ends of the drawn edge on this one's line.
        const auto across = [&](Point p) { return (p.x - a.x) * uy - (p.y - a.y) * ux; };
        const auto along = [&](Point p) { return ((p.x - a.x) * ux + (p.y - a.y) * uy) / length; };
        // Both ends within the tolerance of the line mean that the drawn edge runs along it. Its
        // range may reach outside 0 to 1 or miss it altogether; the sweep deals with that.
        if (std::abs(across(edge->from)) > kSame || std::abs(across(edge->to)) > kSame) continue;
        const double s = along(edge->from), t = along(edge->to);
        covered.push_back({std::min(s, t), std::max(s, t)});
    }
    std::sort(covered.begin(), covered.end());
    std::vector<std::pair<double, double>> left;
    const double same = kSame / length;
    double at = 0;
    // Sweeps the sorted ranges while at holds how far the edge is covered. On an edge of 100 with
    // a drawn stretch from 20 to 50, the ranges 0 to 0.2 and 0.5 to 1 are left. Taking the larger
    // end keeps a short range inside a longer one from moving at back.
    for (const auto& [from, to] : covered) {
        if (from > at + same) left.push_back({at, std::min(from, 1.0)});
        at = std::max(at, to);
        if (at >= 1 - same) break;
    }
    if (at < 1 - same) left.push_back({at, 1});
    std::erase_if(left, [&](const auto& range) { return range.second - range.first <= same; });
    return left;
}

// Curves match as a whole or not at all; there is no partial cover as for straight edges. Drawn
// backwards, the same curve has its ends and its control points swapped, which the second test
// allows for.
bool sameCurve(const Edge& a, const Edge& b) {
    if (!b.curve) return false;
    const auto close = [](Point p, Point q) { return distance(p, q) <= kSame; };
    return (close(a.from, b.from) && close(a.c1, b.c1) && close(a.c2, b.c2) && close(a.to, b.to)) ||
           (close(a.from, b.to) && close(a.c1, b.c2) && close(a.c2, b.c1) && close(a.to, b.from));
}

std::vector<Edge> edgesOf(const DieOutline& outline) {
    std::vector<Edge> edges;
    Point from = outline.start;
    for (const DieSegment& segment : outline.segments) {
        edges.push_back({from, segment.to, segment.curve, segment.c1, segment.c2});
        from = segment.to;
    }
    // A closed outline that does not return to its start gets the missing straight edge here, so
    // that it is compared and recorded like the others.
    if (!outline.open && !(from == outline.start)) edges.push_back({from, outline.start});
    return edges;
}

}  // namespace

// Gives one entry per piece, in the same order. No value means that the piece can be drawn as it
// is; a list holds its remaining runs and replaces all its outlines, and an empty list means that
// everything was drawn before.
std::vector<std::optional<std::vector<DieOutline>>> strokeOnce(
    const std::vector<std::vector<DieOutline>>& pieces) {
    DrawnEdges drawn;
    std::vector<std::optional<std::vector<DieOutline>>> out;
    for (const std::vector<DieOutline>& piece : pieces) {
        std::vector<DieOutline> runs;
        bool whole = true;
        for (const DieOutline& outline : piece) {
            const std::vector<Edge> edges = edgesOf(outline);
            // The stretches left, in order along the outline; those that meet make one run.
            std::vector<DieOutline> left;
            const auto extend = [&](Point from, const DieSegment& segment) {
                // A gap larger than the tolerance starts a new open run. Smaller gaps are bridged
                // by continuing from the end of the previous segment.
                if (left.empty() || distance(left.back().segments.empty() ? left.back().start
                                                                          : left.back().segments.back().to,
                                             from) > kSame)
                    left.push_back({from, {}, true});
                left.back().segments.push_back(segment);
            };
            bool outlineWhole = true;
            for (const Edge& edge : edges) {
                const std::vector<const Edge*> nearby = drawn.near(edge);
                if (edge.curve) {
                    if (std::any_of(nearby.begin(), nearby.end(),
                                    [&](const Edge* e) { return sameCurve(edge, *e); }))
                        outlineWhole = false;
                    else
                        extend(edge.from, {edge.to, true, edge.c1, edge.c2});
                    continue;
                }
                const auto ranges = uncovered(edge.from, edge.to, nearby);
                // Whole edges come back as exactly 0 and 1, so plain comparisons are enough here,
                // and the lambda below returns the original end points without rounding.
                if (ranges.size() != 1 || ranges.front().first > 0 || ranges.front().second < 1)
                    outlineWhole = false;
                const auto at = [&](double t) {
                    if (t <= 0) return edge.from;
                    if (t >= 1) return edge.to;
                    return Point{edge.from.x + (edge.to.x - edge.from.x) * t,
                                 edge.from.y + (edge.to.y - edge.from.y) * t};
                };
                for (const auto& [from, to] : ranges) extend(at(from), {at(to)});
            }
            // Recorded only after the whole outline was tested, so its edges do not cancel each
            // other, and no pointer from near() is still in use when the store grows. Covered
            // edges are added as well.
            for (const Edge& edge : edges) drawn.add(edge);
            if (outlineWhole) {
                runs.push_back(outline);
                continue;
            }
            whole = false;
            // A closed outline cut open joins its last run to its first where they meet at the start.
            if (!outline.open && left.size() > 1) {
                DieOutline& last = left.back();
                DieOutline& first = left.front();
                if (distance(last.segments.back().to, first.start) <= kSame) {
                    last.segments.insert(last.segments.end(), first.segments.begin(), first.segments.end());
                    first = std::move(last);
                    left.pop_back();
                }
            }
            runs.insert(runs.end(), left.begin(), left.end());
        }
        out.push_back(whole ? std::nullopt : std::optional(runs));
    }
    return out;
}

}  // namespace ovelin
