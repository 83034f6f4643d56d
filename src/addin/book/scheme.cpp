/*
 * Builds page grids from listed rows and looks book schemes up by fold. schemesOf picks the table
 * that both the list and the lookups read, so a name taken from the list is found again under the
 * same fold. The lookups hand out pointers into those tables, not copies, so the entries must stay
 * where they are.
 */
#include "addin/book/scheme.h"

namespace ovelin {

namespace book_detail {

// The front alone sets the row count, and the back's rows are numbered by it too, so both need the
// same number. With front {{-8, -5}, {1, 4}}, page 8 lands turned in column 0, row 1, and page 1
// upright in column 0, row 0.
PageGrid gridFromRows(Backing backing, const std::vector<std::vector<int>>& front,
                      const std::vector<std::vector<int>>& back) {
    PageGrid grid;
    grid.backing = backing;
    grid.rows = static_cast<int>(front.size());
    grid.columns = front.empty() ? 0 : static_cast<int>(front.front().size());
    const auto cells = [&](const std::vector<std::vector<int>>& rows) {
        std::vector<GridCell> out;
        for (int listed = 0; listed < static_cast<int>(rows.size()); ++listed) {
            const int row = grid.rows - 1 - listed;
            for (int column = 0; column < static_cast<int>(rows[listed].size()); ++column) {
                const int page = rows[listed][column];
                out.push_back({column, row, page < 0 ? -page : page, page < 0});
            }
        }
        return out;
    };
    grid.front = cells(front);
    grid.back = cells(back);
    return grid;
}

}  // namespace book_detail

namespace {

const std::vector<BookScheme>& schemesOf(BookFold fold) {
    return fold == BookFold::Normal ? book_detail::normalSchemes() : book_detail::accordionSchemes();
}

}  // namespace

std::vector<std::string> bookSchemeList(BookFold fold) {
    std::vector<std::string> list;
    for (const BookScheme& scheme : schemesOf(fold)) {
        // The row above decides, so a run of saddle schemes gets one separator as long as their
        // names start otherwise.
        if (scheme.binding == Binding::Saddle && (list.empty() || list.back().starts_with("胶装")))
            list.emplace_back(kSchemeSeparator);
        list.push_back(scheme.name);
    }
    return list;
}

const BookScheme* findBookScheme(BookFold fold, std::string_view name) {
    for (const BookScheme& scheme : schemesOf(fold))
        if (scheme.name == name) return &scheme;
    return nullptr;
}

std::vector<const BookScheme*> allBookSchemes() {
    std::vector<const BookScheme*> all;
    for (BookFold fold : {BookFold::Normal, BookFold::Accordion})
        for (const BookScheme& scheme : schemesOf(fold)) all.push_back(&scheme);
    return all;
}

}  // namespace ovelin
