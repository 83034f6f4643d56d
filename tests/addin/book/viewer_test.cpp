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
        {"胶装底面拼4P", "", "Rd_SP(1)", " 1^ 8^ / 4v 5v"},  // the same pages, their heads turned
        {"骑马订底面拼8P", "32", "Rd_SP(1)", " 1^ 32^ 29^ 4^ / 8v 25v 28v 5v"},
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

TEST(SchemeViewer, FootToFootTurnsOnlyTheArrows) {
    Csp_Form viewer;
    setAsUser(findControl("Comb_Sp", &viewer), "胶装自反拼8P");
    const std::string heads = cells(*viewer.picture());
    clickAsUser(findControl("Rd_SP(1)", &viewer));
    std::string feet = heads;
    for (char& c : feet) c = c == 'v' ? '^' : c == '^' ? 'v' : c;
    EXPECT_EQ(cells(*viewer.picture()), feet);
    clickAsUser(findControl("Rd_SP(0)", &viewer));
    EXPECT_EQ(cells(*viewer.picture()), heads);
}

TEST(SchemeViewer, TheSeparatorShowsNothingNew) {
    Csp_Form viewer;
    setAsUser(findControl("Comb_Sp", &viewer), "胶装自反拼8P");
    const std::string before = cells(*viewer.picture());
    setAsUser(findControl("Comb_Sp", &viewer), "==============");
    EXPECT_EQ(cells(*viewer.picture()), before);
    EXPECT_EQ(static_cast<ComboBox*>(findControl("Comb_Sp", &viewer))->currentText(), "");
}

TEST(SchemeViewer, TheCornerMarkSitsWhereTheHeadsMeetOrWhereTheFeetPoint) {
    // Boxes of an eight-page side: top row columns 0 to 3 over the bottom row.
    const struct {
        int column, row;
        Corner heads, feet;
    } cases[] = {
        {0, 1, Corner::BottomLeft, Corner::TopRight}, {1, 1, Corner::BottomRight, Corner::TopLeft},
        {2, 1, Corner::BottomLeft, Corner::TopRight}, {3, 1, Corner::BottomRight, Corner::TopLeft},
        {0, 0, Corner::TopLeft, Corner::BottomRight}, {1, 0, Corner::TopRight, Corner::BottomLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        EXPECT_EQ(cornerMark(c.column, c.row, 2, Heads::HeadToHead), c.heads);
        EXPECT_EQ(cornerMark(c.column, c.row, 2, Heads::FootToFoot), c.feet);
    }
}

TEST(SchemeViewer, ItsOtherControlsAreThereAndChangeNothingShown) {
    Csp_Form viewer;
    setAsUser(findControl("A_PgN", &viewer), "32");
    setAsUser(findControl("Comb_Sp", &viewer), "骑马订底面拼8P");
    const std::string before = cells(*viewer.picture());
    for (const char* name : {"XPButton1", "XPButton2", "XPButton3", "Sou_Bt(0)", "Sou_Bt(1)", "Sou_Bt(2)",
                             "Sou_Bt(3)", "Opt_Bf(1)"})
        clickAsUser(findControl(name, &viewer));
    EXPECT_EQ(cells(*viewer.picture()), before);
    // The face and back options are a group of their own: the head option stays.
    EXPECT_TRUE(static_cast<OptionButton*>(findControl("Rd_SP(0)", &viewer))->isChecked());
    EXPECT_TRUE(static_cast<OptionButton*>(findControl("Opt_Bf(1)", &viewer))->isChecked());
    EXPECT_FALSE(findControl("bj(0)", &viewer)->isHidden());
    setAsUser(findControl("Comb_Sp", &viewer), "胶装底面拼4P");
    EXPECT_TRUE(findControl("bj(0)", &viewer)->isHidden());  // a four-page side has no middle gutter
    EXPECT_FALSE(findControl("bj(1)", &viewer)->isHidden());
}

}  // namespace
}  // namespace ovelin
