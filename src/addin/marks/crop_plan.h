#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/geometry.h"

// The printer's marks as plain data: where the crop lines and registration crosses go around a box of
// artwork, what the job label says, and which font the mark texts take. marks.cpp draws them.

namespace ovelin {

/// Bleed, mark length, offset and line width, in millimetres.
struct MarkValues {
    double bleed = 3;
    double length = 3;
    double offset = 0;
    double lineWidth = 0.1;
};

struct CropLine {
    Point from;
    Point to;

    bool operator==(const CropLine&) const = default;
};

/// The crop lines that carry the inner edges of `pieces` out to the margin around `box`: only pieces on
/// an edge of the box give lines, and only for their edges inside it. The left and bottom sides are
/// tested to half a millimetre, the right and top ones by whole millimetres. Unless `singleCut`, a
/// bleed adds the trim lines inset by it. Lines of neighbours that share an edge are both kept.
std::vector<CropLine> innerCutLines(const Box& box, const std::vector<Box>& pieces, const MarkValues& values,
                                    bool singleCut);

/// The crop lines at the four corners of `box`: 8, or 16 with a bleed.
std::vector<CropLine> cornerLines(const Box& box, const MarkValues& values);

/// The font of the mark texts.
struct MarkFont {
    std::string name;
    double size = 8;

    bool operator==(const MarkFont&) const = default;
};

inline constexpr const char* kDefaultMarkFont = "方正大黑简体";

/// The mark font as the setting "Mark_T" keeps it: the font name, a space and the size. The last field is
/// the size when it is a number, and all before it the name, blanks and all; otherwise the whole value is
/// the name and the size is 8. Nothing stored gives the default font at 8.
MarkFont markFont(const std::optional<std::string>& setting);

/// What goes into the job label above the artwork.
struct JobLabelParts {
    std::optional<std::string> fileName;  ///< The document's file name, when asked for.
    std::optional<std::string> date;      ///< "03-14-2016", when asked for.
    std::string note;                     ///< The imposition note; "无" and "-------------" are none.
    std::optional<std::string> company;   ///< The setting "Comp", when asked for.
};

/// The label's text, or empty for no label. Parts are joined by two spaces, so a label without a file
/// name starts with them.
std::string jobLabelText(const JobLabelParts& parts);

/// The date as the job label writes it: month, day and year, "03-14-2016".
std::string labelDate(int year, int month, int day);

/// Where one registration cross goes: its centre, and whether it is turned a quarter so that its long
/// bar runs up and down.
struct CrossPlacement {
    Point centre;
    bool turned = false;

    bool operator==(const CrossPlacement&) const = default;
};

/// The size of a registration cross with the mark length L, unturned: a 12 mm bar through a circle of
/// radius L / 3, and a bar L long across it.
Size crossSize(double length);

/// The registration crosses around `box`: four at the middles of the sides when `centred`; otherwise four
/// along the left and right edges, and, unless `leftAndRightOnly`, four along the bottom and top.
std::vector<CrossPlacement> registrationCrosses(const Box& box, const MarkValues& values, bool centred,
                                                bool leftAndRightOnly);

/// The plate's size from its text, "660*550 45" giving 660 by 550 (the gripper edge first); none without "*".
std::optional<Size> plateSize(const std::string& plate);

/// Empty when marks of `values` can be drawn; else the refusal that names the box: the bleed, the length
/// and the offset from 0 to a page's length (a negative one would draw or fit the page into the artwork),
/// the line's width from the thinnest line to a page's length.
std::string refuseMarkValues(const MarkValues& values);

/// Empty when a plate of `plate`'s size fits on a PDF page and the gripper margin and side-lay distance
/// reach no farther than one; else the refusal, which names the box ("CTP板材", "咬口" or "拉归").
std::string refuseCtp(Size plate, double gripperMargin, double sideLay);

}  // namespace ovelin
