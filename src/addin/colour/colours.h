#pragma once

#include <functional>
#include <vector>

#include "host/host.h"

// The colours of a shape, one visitor for every tool that reads or rewrites them: the uniform fill, each
// stop of a fountain once (its ends included), the two colours of a pattern, the outline, and the fill and
// outline of the characters of a text, run by run.

namespace ovelin {

enum class ColourPart { Fill, FountainStop, Pattern, Outline, CharacterFill, CharacterOutline };

/// Which parts the visitor reaches.
struct ColourParts {
    bool fills = true;
    bool fountains = true;
    bool outlines = true;
    bool characters = false;  ///< Runs of characters of one colour, each visited as one live colour.
};

/// Calls `visit` with each live colour of the shape; writing the colour changes the shape. A group is
/// not entered: its members are shapes of their own.
void forEachColour(const HostShape& shape, const ColourParts& parts,
                   const std::function<void(HostColor colour, ColourPart part)>& visit);

/// Whether the colour is of a named ink (spot or library colour), whose tint is its own.
bool isNamedColour(const HostColor& colour);

/// Shapes of the range and, round after round, the contents of the clips among them at any depth;
/// `throughGroups` also takes the members of groups. Each shape once, in the order found.
std::vector<HostShape> shapesWithClips(const HostShapeRange& range, bool throughGroups);

}  // namespace ovelin
