/*
 * Works out, as plain numbers and text, the marks round a printed box: cut lines, corner lines,
 * registration crosses, the job label with its font, and the plate size. Nothing is drawn here;
 * the callers get coordinates with y rising towards the top. The line and cross functions share
 * one scheme: a mark starts the offset away from the edge, is as long as the length value, and the
 * bleed shifts positions inwards. They do not check their figures, which is left to
 * refuseMarkValues and refuseCtp.
 */
#include "addin/marks/crop_plan.h"

#include <cmath>
#include <cstdio>

#include "addin/shared/limits.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

/// "a and b differ": different whole millimetres, the fraction dropped.
bool differ(double a, double b) { return std::trunc(a) != std::trunc(b); }

void horizontal(std::vector<CropLine>& lines, double y, double x1, double x2) {
    lines.push_back({{x1, y}, {x2, y}});
}
void vertical(std::vector<CropLine>& lines, double x, double y1, double y2) {
    lines.push_back({{x, y1}, {x, y2}});
}

}  // namespace

// Marks the cuts between pieces, out in the margin of the box. A piece adds lines only on the
// sides where it lies at the box's edge, and an edge that coincides with the box's own is passed
// over, since that is no inner cut. With no pieces the result is empty.
std::vector<CropLine> innerCutLines(const Box& box, const std::vector<Box>& pieces, const MarkValues& v,
                                    bool singleCut) {
    const double X = box.x, Y = box.y, W = box.width, H = box.height;
    const double B = v.bleed, L = v.length, O = v.offset;
    // The second line of a pair lies the bleed inside the piece: a piece ending at 50 with bleed 3
    // gets lines at 50 and 47. With bleed 0 the two would coincide, so only one is made.
    const bool inset = !singleCut && B != 0;
    std::vector<CropLine> lines;
    for (const Box& piece : pieces) {
        const double x = piece.x, y = piece.y, w = piece.width, h = piece.height;
        // Left and right carry the piece's bottom and top edges out; bottom and top its left and right ones.
        const auto sideLines = [&](double from, double to) {
            if (differ(y, Y)) horizontal(lines, y, from, to);
            if (differ(y + h, Y + H)) horizontal(lines, y + h, from, to);
            if (!inset) return;
            if (differ(y, Y)) horizontal(lines, y + B, from, to);
            if (differ(y + h, Y + H)) horizontal(lines, y + h - B, from, to);
        };
        const auto endLines = [&](double from, double to) {
            if (differ(x, X)) vertical(lines, x, from, to);
            if (differ(x + w, X + W)) vertical(lines, x + w, from, to);
            if (!inset) return;
            if (differ(x, X)) vertical(lines, x + B, from, to);
            if (differ(x + w, X + W)) vertical(lines, x + w - B, from, to);
        };
        // Half a millimetre of slack: a piece starting at 0.4 in a box at 0 still counts as lying
        // on the left edge.
        if (x - X <= 0.5) sideLines(x - O - L, x - O);
        // Compared in whole millimetres that may be one apart: in a box ending at 100, a piece
        // ending at 99.2 counts as lying on the edge, one ending at 98.9 does not.
        if (std::floor(X + W) - std::floor(x + w) <= 1) sideLines(x + w + O, x + w + O + L);
        if (y - Y <= 0.5) endLines(y - O - L, y - O);
        if (std::trunc(Y + H) - std::trunc(y + h) <= 1) endLines(y + h + O + L, y + h + O);
    }
    return lines;
}

// Gives eight lines, or sixteen with a bleed. For a box 100 by 50 at the origin with bleed 3,
// length 5 and offset 2, the left lines run from -7 to -2 at the heights 0, 50, 3 and 47.
std::vector<CropLine> cornerLines(const Box& box, const MarkValues& v) {
    const double X = box.x, Y = box.y, W = box.width, H = box.height;
    const double B = v.bleed, L = v.length, O = v.offset;
    std::vector<CropLine> lines;
    const auto across = [&](double from, double to) {
        horizontal(lines, Y, from, to);
        horizontal(lines, Y + H, from, to);
        // The comma joins both calls into one statement, so the if governs the pair.
        if (B != 0) horizontal(lines, Y + B, from, to), horizontal(lines, Y + H - B, from, to);
    };
    const auto upright = [&](double from, double to) {
        vertical(lines, X, from, to);
        vertical(lines, X + W, from, to);
        if (B != 0) vertical(lines, X + B, from, to), vertical(lines, X + W - B, from, to);
    };
    across(X - O - L, X - O);
    across(X + W + O, X + W + O + L);
    upright(Y - O - L, Y - O);
    upright(Y + H + O + L, Y + H + O);
    return lines;
}

// Reads "name size", a name alone or a size alone, filling in the default font or size 8 for what
// is left out: "Serif 10" gives Serif at 10, "10" the default font at 10, "Serif" that font at 8.
MarkFont markFont(const std::optional<std::string>& setting) {
    const std::string value = setting ? trimmed(*setting) : std::string();
    if (value.empty()) return {kDefaultMarkFont, 8};
    // The last blank is the one that counts, so a font name of several words stays whole; if what
    // follows is no number, the entire text is the name.
    const auto space = value.find_last_of(" \t");
    if (space == std::string::npos) {
        if (const auto size = strictNumber(value)) return {kDefaultMarkFont, *size};
        return {value, 8};
    }
    if (const auto size = strictNumber(value.substr(space + 1)))
        return {trimmed(value.substr(0, space)), *size};
    return {value, 8};
}

std::string jobLabelText(const JobLabelParts& parts) {
    std::string text;
    if (parts.fileName) text = documentBaseName(*parts.fileName);
    if (parts.date) text += "  " + *parts.date;
    // A row of dashes and 无 are entries that mean no note, so they add nothing to the label.
    if (!parts.note.empty() && parts.note != "-------------" && parts.note != "无") text += "  " + parts.note;
    // Only the part before the first comma is used; without a comma, find returns npos and substr
    // takes the whole text.
    if (parts.company && !trimmed(*parts.company).empty())
        text += "  " + trimmed(parts.company->substr(0, parts.company->find(',')));
    return trimmed(text).empty() ? std::string() : text;
}

std::string labelDate(int year, int month, int day) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", month, day, year);
    return buffer;
}

// The width never falls below 12: length 5 gives 12 by 5, length 30 gives 20 by 30. The width
// starts to grow once the length passes 18.
Size crossSize(double length) {
    const double radius = length / 3;
    return {std::max(12.0, 2 * radius), std::max(2 * radius, length)};
}

// Each placement is the centre of a cross and whether it is turned; those at the left and right
// sides are turned.
std::vector<CrossPlacement> registrationCrosses(const Box& box, const MarkValues& v, bool centred,
                                                bool leftAndRightOnly) {
    const double X = box.x, Y = box.y, W = box.width, H = box.height;
    const double B = v.bleed, L = v.length, O = v.offset;
    const Size size = crossSize(L);
    std::vector<CrossPlacement> crosses;
    // One cross at the middle of each side, its centre half the length beyond the offset. This
    // layout returns at once, so leftAndRightOnly has no effect on it.
    if (centred) {
        crosses.push_back({{X + W / 2, Y + H + O + L / 2}, false});
        crosses.push_back({{X - O - L / 2, Y + H / 2}, true});
        crosses.push_back({{X + W + O + L / 2, Y + H / 2}, true});
        crosses.push_back({{X + W / 2, Y - O - L / 2}, false});
        return crosses;
    }
    if (!leftAndRightOnly) {
        // Half the width is added so that the cross clears the corner by bleed plus offset: with
        // the box at 0, bleed 3, offset 2 and width 12 the centre is at 11 and the cross spans 5
        // to 17.
        const double left = X + B + O + size.width / 2, right = X + W - B - O - size.width / 2;
        const double bottom = Y - O - L / 2, top = bottom + H + 2 * O + L;
        crosses.push_back({{left, bottom}, false});
        crosses.push_back({{right, bottom}, false});
        crosses.push_back({{left, top}, false});
        crosses.push_back({{right, top}, false});
    }
    // Turned, the cross is as wide as it was high.
    const double left = X - O - L + size.height / 2, right = left + W + L + 2 * O;
    // The width of a turned cross runs up the side, so half the width, not half the height, keeps
    // it clear of the corners.
    const double top = Y + H - O - B - size.width / 2, bottom = Y + B + O + size.width / 2;
    crosses.push_back({{left, top}, true});
    crosses.push_back({{left, bottom}, true});
    crosses.push_back({{right, top}, true});
    crosses.push_back({{right, bottom}, true});
    return crosses;
}

// Takes the first two numbers of a text such as "1030*800*0.3 name": the part after the blank and
// the third number are dropped, leaving 1030 by 800. A text without a star names no size.
std::optional<Size> plateSize(const std::string& plate) {
    if (plate.find('*') == std::string::npos) return std::nullopt;
    const std::string size = plate.substr(0, plate.find(' '));
    const auto star = size.find('*');
    const std::string second = size.substr(star + 1);
    return Size{leadingNumber(size.substr(0, star)), leadingNumber(second.substr(0, second.find('*')))};
}

// Stops at the first value refused, in the order of the table, so the message names a single box;
// an empty string means that all four values pass.
std::string refuseMarkValues(const MarkValues& values) {
    const std::pair<const char*, double> lengths[] = {
        {"出血", values.bleed}, {"线长", values.length}, {"偏移", values.offset}};
    for (const auto& [box, value] : lengths)
        if (std::string refusal = refuseDistance(box, value); !refusal.empty()) return refusal;
    return refuseLineWidth("线粗", values.lineWidth);
}

// The margins may be negative, so their size without the sign is what gets checked.
std::string refuseCtp(Size plate, double gripperMargin, double sideLay) {
    if (std::string refusal = refusePageSize("CTP板材", plate.width, plate.height); !refusal.empty())
        return refusal;
    if (std::string refusal = refuseLength("咬口", std::abs(gripperMargin)); !refusal.empty()) return refusal;
    return refuseLength("拉归", std::abs(sideLay));
}

}  // namespace ovelin
