#include "addin/book/scheme.h"

// The page grids of the normal fold. Spreads stand side by side across the binding edge; an eight-page
// side holds two spreads per row with the bleed and the column gap between them.

namespace ovelin::book_detail {

const PageGrid& fourPageSheetwiseGrid() {
    static const PageGrid grid = gridFromRows(Backing::HeadToFoot, {{-1, -8}, {4, 5}}, {{-3, -6}, {2, 7}});
    return grid;
}

const PageGrid& fourPageTurnedGrid() {
    static const PageGrid grid = gridFromRows(Backing::HeadToFoot, {{-1, -4}, {2, 3}});
    return grid;
}

const std::vector<BookScheme>& normalSchemes() {
    using enum Binding;
    using enum Sheeting;
    constexpr BookFold fold = BookFold::Normal;
    // Rows top first, cells left to right; a negative page is turned.
    static const PageGrid kTwoSheetwise = gridFromRows(Backing::SideToSide, {{4, 1}}, {{2, 3}});
    static const PageGrid kEightSheetwise = gridFromRows(
        Backing::SideToSide, {{-1, -16, -13, -4}, {8, 9, 12, 5}}, {{-3, -14, -15, -2}, {6, 11, 10, 7}});
    static const PageGrid kTwoTurned = gridFromRows(Backing::SideToSide, {{1, 2}});
    static const PageGrid kEightTurned = gridFromRows(Backing::SideToSide, {{-1, -8, -7, -2}, {4, 5, 6, 3}});
    // The middle leaf of a two-page saddle book of an odd sheet count, worked and turned.
    static const PageGrid kMiddleLeaf = gridFromRows(Backing::SideToSide, {{2, 1}});

    static const std::vector<BookScheme> schemes = {
        {"胶装自反拼2P", fold, Perfect, WorkAndTurn, 2, &kTwoTurned, nullptr, false, false},
        {"胶装自反拼4P", fold, Perfect, WorkAndTurn, 4, &fourPageTurnedGrid(), nullptr, false, false},
        {"胶装自反拼8P", fold, Perfect, WorkAndTurn, 8, &kEightTurned, nullptr, false, false},
        {"胶装底面拼2P", fold, Perfect, Sheetwise, 2, &kTwoSheetwise, nullptr, false, false},
        {"胶装底面拼4P", fold, Perfect, Sheetwise, 4, &fourPageSheetwiseGrid(), nullptr, false, false},
        {"胶装底面拼8P", fold, Perfect, Sheetwise, 8, &kEightSheetwise, nullptr, false, false},
        // Worked and turned, a two-page saddle sheet would back z with a; so its sheets back each other
        // in pairs, and only an unpaired last sheet is worked and turned.
        {"骑马订自反拼2P", fold, Saddle, WorkAndTurn, 2, &kTwoSheetwise, &kMiddleLeaf, true, false},
        {"骑马订自反拼4P", fold, Saddle, WorkAndTurn, 4, &fourPageTurnedGrid(), nullptr, true, false},
        {"骑马订自反拼8P", fold, Saddle, WorkAndTurn, 8, &kEightTurned, nullptr, true, false},
        {"骑马订底面拼2P", fold, Saddle, Sheetwise, 2, &kTwoSheetwise, nullptr, false, false},
        {"骑马订底面拼4P", fold, Saddle, Sheetwise, 4, &fourPageSheetwiseGrid(), nullptr, false, false},
        {"骑马订底面拼8P", fold, Saddle, Sheetwise, 8, &kEightSheetwise, nullptr, false, false},
    };
    return schemes;
}

}  // namespace ovelin::book_detail
