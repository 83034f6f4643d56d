#include "addin/book/scheme_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/controls/user.h"

namespace ovelin {
namespace {

// The viewer's cells, rows top first: the page and whether its head is down.
std::string cells(const SheetPicture& picture) {
    std::map<std::pair<int, int>, std::string> at;
    for (const PagePlacement& placed : picture.pages())
        at[{-placed.row, placed.column}] = std::to_string(placed.page) + (placed.turned ? "v" : "^");
    std::string out;
    int row = 1;
    for (const auto& [key, text] : at) {
        if (key.first != row && !out.empty()) out += " /";
        row = key.first;
        out += " " + text;
    }
    return out;
}

TEST(SchemeViewer, ShowsTheGridThePlacerUses) {
    const struct {
        const char* scheme;
        const char* pages;
        const char* heads;
        std::string cells;
    } cases[] = {
        {"骑马订底面拼8P", "32", "Rd_SP(0)", " 1v 32v 29v 4v / 8^ 25^ 28^ 5^"},
        {"胶装底面拼4P", "", "Rd_SP(0)", " 1v 8v / 4^ 5^"},
        {"胶装底面拼4P", "", "Rd_SP(1)", " 8^ 1^ / 5v 4v"},
        {"骑马订自反拼4P", "", "Rd_SP(0)", " 1v 0v / 2^ -1^"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + " " + c.heads);
        Csp_Form viewer;
        setAsUser(findControl("A_PgN", &viewer), c.pages);
        clickAsUser(findControl(c.heads, &viewer));
        setAsUser(findControl("Comb_Sp", &viewer), c.scheme);
        EXPECT_EQ(cells(*viewer.picture()), c.cells);
    }
}

TEST(SchemeViewer, TheSeparatorShowsNothingNew) {
    Csp_Form viewer;
    setAsUser(findControl("Comb_Sp", &viewer), "胶装自反拼8P");
    const std::string before = cells(*viewer.picture());
    setAsUser(findControl("Comb_Sp", &viewer), "==============");
    EXPECT_EQ(cells(*viewer.picture()), before);
    EXPECT_EQ(static_cast<ComboBox*>(findControl("Comb_Sp", &viewer))->currentText(), "");
}

}  // namespace
}  // namespace ovelin
