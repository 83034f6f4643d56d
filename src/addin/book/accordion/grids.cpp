#include "addin/book/scheme.h"

// The page grids of the accordion fold: one spread per row, the rows folded back and forth. Four-page
// sides share the normal fold's grids.

namespace ovelin::book_detail {

const PageGrid& fourPageSheetwiseGrid();
const PageGrid& fourPageTurnedGrid();

const std::vector<BookScheme>& accordionSchemes() {
    using enum Binding;
    using enum Sheeting;
    constexpr BookFold fold = BookFold::Accordion;
    // Rows top first, cells left to right; a negative page is turned.
    static const PageGrid kSixSheetwise =
        gridFromRows(Backing::HeadToFoot, {{-1, -12}, {4, 9}, {-5, -8}}, {{6, 7}, {-3, -10}, {2, 11}});
    static const PageGrid kEightSheetwise =
        gridFromRows(Backing::HeadToFoot, {{-1, -16}, {4, 13}, {-5, -12}, {8, 9}},
                     {{-7, -10}, {6, 11}, {-3, -14}, {2, 15}});
    static const PageGrid kEightTurned =
        gridFromRows(Backing::HeadToFoot, {{-1, -8}, {4, 5}, {-3, -6}, {2, 7}});

    static const std::vector<BookScheme> schemes = {
        {"胶装自反拼4P", fold, Perfect, WorkAndTurn, 4, &fourPageTurnedGrid(), nullptr, false, true},
        {"胶装自反拼8P", fold, Perfect, WorkAndTurn, 8, &kEightTurned, nullptr, false, true},
        {"胶装底面拼4P", fold, Perfect, Sheetwise, 4, &fourPageSheetwiseGrid(), nullptr, false, true},
        {"胶装底面拼6P", fold, Perfect, Sheetwise, 6, &kSixSheetwise, nullptr, false, true},
        {"胶装底面拼8P", fold, Perfect, Sheetwise, 8, &kEightSheetwise, nullptr, false, true},
        {"骑马订自反拼4P", fold, Saddle, WorkAndTurn, 4, &fourPageTurnedGrid(), nullptr, true, true},
        {"骑马订自反拼8P", fold, Saddle, WorkAndTurn, 8, &kEightTurned, nullptr, true, true},
        {"骑马订底面拼4P", fold, Saddle, Sheetwise, 4, &fourPageSheetwiseGrid(), nullptr, false, true},
        {"骑马订底面拼6P", fold, Saddle, Sheetwise, 6, &kSixSheetwise, nullptr, false, true},
        {"骑马订底面拼8P", fold, Saddle, Sheetwise, 8, &kEightSheetwise, nullptr, false, true},
    };
    return schemes;
}

}  // namespace ovelin::book_detail
