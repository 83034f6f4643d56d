#pragma once

#include <optional>
#include <string>
#include <vector>

#include "addin/shared/attempt.h"
#include "host/host.h"

// The document's colours as the colour page lists them, and the actions on the colours ticked there.

namespace ovelin {

/// One colour of the list: what the row shows and the colour's text.
struct ListColour {
    std::string text;  ///< A spot's name ("◎" before it for a named colour of another kind), or its values.
    std::string colour;  ///< HostColor::ToString.
    bool operator==(const ListColour&) const = default;
};

struct CollectOptions {
    bool allPages = false;
    bool allColours = true;  ///< Process and other colours too, not only spots; white never.
};

/// Every distinct colour of the active page (or of all pages) at any depth, in the order met.
std::vector<ListColour> collectColours(HostDocument document, const CollectOptions& options);

/// "C:0 M:100 Y:100 K:0", "R:255 G:0 B:0", "Gray:128" and the like; none for a spot or a model without
/// a description.
std::optional<std::string> colourDescription(const HostColor& colour);

/// The list filter's items and what a row's text must hold to pass; "所有色" passes everything.
std::string filterKey(const std::string& item);

enum class ListAction { ToCmyk = 0, OverprintFill = 1, TrapOutline = 2, Overprint = 3 };

struct ListActionOptions {
    ListAction action = ListAction::ToCmyk;
    bool allPages = false;
    bool addOutline = false;        ///< Trap: shapes without outline get one.
    double outlineWidth = 0.1;      ///< Millimetres.
    bool overprintOutline = false;  ///< 叠印边
    bool overprintFill = false;     ///< 叠印填
    bool byList = false;            ///< 列表色
};

inline constexpr const char* kTrapToken = "①MV_No";
inline constexpr const char* kFillToken = "②MV_F_No";
inline constexpr const char* kOutlineToken = "③MV_O_No";

/// The name with the token added: the name's own text, then the tokens it carries, in their order.
std::string withToken(const std::string& name, const char* token);

/// Applies the action to every shape, clips' contents included, whose fill, outline or fountain stop is
/// one of the colours. Each shape is looked at once, whatever the number of colours.
Tally applyListColours(HostDocument document, const std::vector<ListColour>& colours,
                       const ListActionOptions& options);

/// Takes the marked trap outlines and overprints out of the whole document. One undo step "还原包肥".
Tally restoreMarks(HostDocument document);

}  // namespace ovelin
