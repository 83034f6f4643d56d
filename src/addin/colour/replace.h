#pragma once

#include <optional>
#include <string>

#include "addin/shared/attempt.h"
#include "host/host.h"

// Find and replace one colour throughout the document, a page, the active layer or the selection,
// keeping the tints of named inks.

namespace ovelin {

enum class ReplaceScope { Document = 0, Page = 1, Layer = 2, Selection = 3 };

/// A shape filled with the find colour and without outline first gets an outline of its fill's colour.
struct BorderOptions {
    std::optional<double> width;  ///< Millimetres; none keeps the host's width.
    bool overprint = false;
};

struct ReplaceOptions {
    HostColor find;
    HostColor replace;
    bool preserveTints = false;
    bool fills = true;
    bool outlines = true;
    bool insideText = false;  ///< Characters' own fills, and their outlines with them.
    bool groups = true;       ///< Members of groups too; the contents of clips are always taken.
    bool fountains = false;
    std::optional<BorderOptions> border;
    ReplaceScope scope = ReplaceScope::Selection;
};

struct ReplaceResult {
    int shapes = 0;    ///< Visited.
    int replaced = 0;  ///< Colours changed.
    bool cancelled = false;
    Tally tally;  ///< Shapes on which a host call failed, skipped.
};

/// One undo step "替换颜色". The selection stays as it was.
ReplaceResult replaceColours(HostDocument document, const ReplaceOptions& options);

/// Replaces `colour` in place when it is the find colour; true when it did. With preserveTints a named
/// find colour matches its ink at any tint, and the replacement takes that tint: a named replacement the
/// product of both tints, a process one mixed with white.
bool replaceColour(HostColor colour, const ReplaceOptions& options);

/// A whole-number tint of a tint, truncated: 33 % of 50 % is 16 %.
int tintOfTint(double found, double replacement);

/// `tint` percent of component `a` and the rest of `b` (white's), to the nearest whole number, halves to
/// even: the mixing of hosts before version 11.
long long mixTint(long long a, long long b, long long tint);

/// The colour in place at `tint` percent against white: the host's own blend from version 11, the
/// mixing above, model by model, before.
void tintColour(HostColor& colour, double tint);

/// Equal colours: the host's comparison from version 11, all eight stored fields before.
bool sameColour(const HostColor& a, const HostColor& b);

}  // namespace ovelin
