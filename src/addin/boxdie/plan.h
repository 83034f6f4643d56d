#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/geometry.h"

// The die line of a folding carton as plain geometry: the outlines of its panels and flaps, in
// millimetres, y up, with the lower-left corner of the front panel at the origin. Every kind of flap
// is one outline with its sizes as parameters; the thickness corrections of "修位" are a table by
// style. Nothing here depends on a document.

namespace ovelin {

enum class DieStyle {
    DoubleTuck = 0,
    TuckLock = 1,
    TuckFlat = 2,
    HalfFlat = 3
};  ///< 上下双插 上插下扣 上插下平 上下半平
enum class DieMode { Simple = 0, Normal = 1, Fitted = 2 };  ///< 简单 正常 修位

/// What the dialog holds.
struct DieOptions {
    DieStyle style = DieStyle::DoubleTuck;
    DieMode mode = DieMode::Normal;
    /// The texts of the ten size fields: 长 宽 高 粘位 翼仔 插口 锁扣 H, W, 扣底 H, W.
    std::string sizes[10] = {"180", "50", "210", "20", "35", "20", "20", "40", "20", "120"};
    std::string paper = "单坑";
    bool tuckSlits = true;    ///< 插口扣位
    bool outerSize = true;    ///< 外尺寸, read in 修位 only
    bool safetyLock = false;  ///< 加保险扣: a tongue cut into the lid under the tuck flap, and lock tabs
    /// 加手指位, read with the safety lock only: the slot becomes a rounded opening cut out of the lid's top
    /// edge, with a half circle below it for a fingertip.
    bool fingerNotch = false;
};

/// One segment of an outline: a line to `to`, or a cubic through `c1` and `c2` when `curve`.
struct DieSegment {
    Point to;
    bool curve = false;
    Point c1, c2;
};

/// An outline: a start and its segments, the last one ending where it started unless it is open.
struct DieOutline {
    Point start;
    std::vector<DieSegment> segments;
    bool open = false;  ///< A cut line that does not come back to its start.

    Box bounds() const;
    void move(double dx, double dy);
    /// Mirrors about the vertical (horizontal = true) or horizontal middle line of `about`.
    void flip(bool horizontal, const Box& about);
    void flipInPlace(bool horizontal) { flip(horizontal, bounds()); }
};

struct DiePiece {
    std::string role;  ///< "front", "side1", "back", "side2", "glue", "lid", "tuck", "dust1", ...
    std::string name;  ///< The shape's name in the document; mostly empty.
    DieOutline outline;
    /// Cut lines inside the piece that are one shape with it, as further subpaths: the safety lock's
    /// tongue or opening in a lid.
    std::vector<DieOutline> cuts;
};

/// The values that follow from the sizes, the board and the mode.
struct DieValues {
    double L = 0, W = 0, H = 0, g = 0, f = 0, k = 0, lh = 0, lw = 0, bh = 0, bw = 0;
    double t = 0;  ///< Board thickness.
    double m = 1;  ///< Half-height of a lock slot.
    double D = 0;  ///< Shoulder depth of the tuck slits and dust flaps.
    double a = 0;  ///< Inner allowance of 修位.
    double c = 3;  ///< Hinge corner of the dust flaps.
};

struct DiePlan {
    std::vector<DiePiece> pieces;
    DieValues values;
    /// The field texts as the checks left them (扣底 W and 翼仔 may be rewritten).
    std::string sizes[10];
};

/// A refusal: the message and the field to focus (-1 for none).
struct DieRefusal {
    std::string message;
    int field = -1;
};

/// Checks the fields, rewrites those that must follow the others, and lays out every piece.
/// A refused field has its text set to "0" in `options`.
std::optional<DieRefusal> checkDie(DieOptions& options);
DiePlan planDie(const DieOptions& options);

/// What each piece adds to a die cut once: the stretches of its outlines that no outline before it
/// draws. Edges two pieces share (a panel's fold, a flap's hinge, the edges where copies meet) are drawn
/// by the first of them only. For a piece of which nothing is drawn before, none: it keeps its outlines
/// as they are; for the others the runs that are left, as open outlines (none for a piece that others
/// draw whole). Straight stretches count as shared where they lie on each other, curves where they are
/// the same.
std::vector<std::optional<std::vector<DieOutline>>> strokeOnce(
    const std::vector<std::vector<DieOutline>>& pieces);

/// Board thickness of a paper name (trimmed); 0 for a name not known.
double boardThickness(const std::string& paper);
/// The default of 粘位, 插口 and 扣底 H for a length: 15 up to 120, 20 up to 200, 25 above.
int defaultFlapSize(double length);
/// 扣底 W from 长 and 宽; sets `bottomHeightTen` when 扣底 H is to become 10.
long long lockBottomWidth(double length, double width, bool& bottomHeightTen);

}  // namespace ovelin
