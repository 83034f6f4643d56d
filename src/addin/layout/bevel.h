#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

// Bevel line textures: a group of lines embossed under a cutter shape. Wherever a line runs under the
// cutter it is shifted sideways, with a slope where it crosses the cutter's outline: just inside the
// outline (inner bevel) or just outside it (outer bevel). The direction decides on which side of a
// crossing the narrow slope lies; the other gets the extra width too.
//
// The engine, embossLines, serves every command that reliefs curves under a cutter: it opens no undo
// step, shows nothing and leaves the cutter in place.

namespace ovelin {

enum class BevelKind { Inner, Outer };
enum class BevelSide { Left, Right };

struct BevelOptions {
    BevelKind kind = BevelKind::Inner;
    BevelSide side = BevelSide::Left;
    double width = 0.5;  ///< Of the narrow slope, mm.
    double extra = 1;    ///< Added to the width on the wide side, mm.
    double shift = 1;    ///< How far the part under the cutter moves, mm: up for a lying line, else right.
};

/// The offsets a slope node of the crossing at `offset` may take: the one tried first, the one tried when
/// that is refused, and the one more of a crossing close to the next.
struct SlopeTries {
    double first = 0;
    double second = 0;
    double narrow = 0;
};
SlopeTries slopeTries(double offset, const BevelOptions& options);

/// The offsets along a line of the slope nodes that a crossing at `offset` gets, in the order they go
/// in. `span` is the distance along the line between its first and last crossing with the same outline;
/// `accepted` tells whether a node at an offset lies on the kind's side of the outline.
std::vector<double> slopeOffsets(double offset, double span, const BevelOptions& options,
                                 const std::function<bool(double)>& accepted);

/// Converts `lines` (a group) and `cutter` to curves, joins the pieces of a group cutter into one curve,
/// and embosses the first path of every curve within `lines` where it runs under the cutter. Returns
/// the cutter as it is now, one curve. Host failures throw HostError and end it there.
HostShape embossLines(HostShape lines, HostShape cutter, const BevelOptions& options);

struct BevelResult {
    bool done = false;
    std::string message;  ///< The refusal, when not done.
};

/// Embosses the lower of the two selected objects, a group of lines, under the other, which is used up:
/// one undo step "内斜面" or "外斜面".
BevelResult makeBevel(HostDocument document, const BevelOptions& options);

}  // namespace ovelin
