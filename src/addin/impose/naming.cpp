/*
 * Reads role and number out of object names, pairs backs with faces and keeps number lists in
 * order, working on text alone with no shared state.
 */
#include "addin/impose/naming.h"

#include <algorithm>

#include "addin/shared/names.h"
#include "addin/shared/numbers.h"

namespace ovelin {

bool isFaceName(const std::string& name) { return name.find("Spell_F") != std::string::npos; }
bool isBackName(const std::string& name) { return name.find("Spell_B") != std::string::npos; }
bool isMarkingName(const std::string& name) { return name.find("Spell_") != std::string::npos; }

std::string markingNumber(const std::string& name, char letter) {
    const auto first = name.find(letter);
    // A name without the letter gives an empty text, not an error.
    if (first == std::string::npos) return {};
    const auto second = name.find(letter, first + 1);
    return trimmed(
        name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
}

bool arePartners(const std::string& backName, const std::string& faceName) {
    std::string turned = backName;
    std::replace(turned.begin(), turned.end(), 'B', 'F');
    return trimmed(turned) == trimmed(faceName);
}

std::vector<std::string> sortedNumbers(const std::vector<std::string>& numbers) {
    std::vector<std::string> once;
    for (const std::string& number : numbers)
        if (std::find(once.begin(), once.end(), number) == once.end()) once.push_back(number);
    // Compares values, not text, so "9" comes before "10". Texts of equal value keep the order in
    // which they first appeared.
    std::stable_sort(once.begin(), once.end(), [](const std::string& a, const std::string& b) {
        return leadingNumber(a) < leadingNumber(b);
    });
    return once;
}

std::string nextCounter(const std::vector<std::string>& sorted) {
    if (sorted.empty()) return "1";
    // Looks at the last entry alone, so the list must be sorted already: "3", "12" gives 13, and
    // gaps are not filled.
    return formatNumber(leadingNumber(sorted.back()) + 1);
}

}  // namespace ovelin
