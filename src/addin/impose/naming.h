#pragma once

#include <string>
#include <vector>

#include "host/host.h"

// Faces and backs named for manual imposition: face n is "Spell_F" and n, its back "Spell_B" and n.
// Every test is a case-sensitive search within the name.

namespace ovelin {

bool isFaceName(const std::string& name);     ///< Holds "Spell_F".
bool isBackName(const std::string& name);     ///< Holds "Spell_B".
bool isMarkingName(const std::string& name);  ///< Holds "Spell_".

/// The number of a face or back name: the text between the first and the second `letter` (or to the end),
/// trimmed. "Spell_F12" gives "12" for 'F'.
std::string markingNumber(const std::string& name, char letter);

/// Whether a back and a face belong together: the back's name with every "B" made "F", trimmed, is the
/// face's name, trimmed.
bool arePartners(const std::string& backName, const std::string& faceName);

/// A number list as the refresh leaves it: each text once, first kept, in ascending order of its number.
std::vector<std::string> sortedNumbers(const std::vector<std::string>& numbers);

/// The next counter: one more than the last number of a sorted list, 1 for an empty one.
std::string nextCounter(const std::vector<std::string>& sorted);

struct ManualImposeOptions {
    double spacing = 0;        ///< Between the layout and its back, mm.
    bool separateBack = true;  ///< "底面版": the back layout on a page of its own, after this one.
    bool leftRight = true;     ///< "左右反"; otherwise turned top-bottom.
    bool head = true;          ///< "头": the back to the right (or above); otherwise left (below).
};

/// Builds the back of the selected layout: a mirrored copy beside it (or on a new page), in which every
/// face is replaced by its back and every back by its face, each turned as the sheet turns. Refuses an
/// empty selection and a single object that is not an unnamed group; says "完成拼版！" when done.
/// Returns the message shown.
std::string imposeManually(HostDocument document, const ManualImposeOptions& options);

}  // namespace ovelin
