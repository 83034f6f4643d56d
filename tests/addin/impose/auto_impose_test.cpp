/*
 * Runs the whole automatic imposition on a host document and checks the sheets, the undo step and
 * the state left behind. The fixture makes eight card pages, four fronts each followed by its
 * back. The hook supplies the list of copies from the page names, the imposition replaces the
 * source pages with sheets, and faces() reads the placed groups back by name. A run has to end
 * with the command group and the batch closed, whether it succeeds or refuses.
 */
#include "addin/impose/auto_impose.h"

#include <gtest/gtest.h>

#include <map>

#include "host/host.h"

namespace ovelin {
namespace {

class AutoImpose : public testing::Test {
protected:
    void SetUp() override {
        document = application.CreateDocument(90, 54, 8);
        for (HostPage page : document.Pages().Items()) {
            page.Activate();
            HostShape card = page.ActiveLayer().CreateRectangle2(0, 0, 90, 54);
            card.SetName("card" + std::to_string(page.Index()));
            // A mark off the centre, so that a back turned the wrong way shows.
            page.ActiveLayer().CreateRectangle2(5, 40, 10, 10);
        }
        document.ClearSelection();
    }
    void TearDown() override { document.Close(); }

    AutoImposeHooks hooks(double copies = 1) {
        AutoImposeHooks result;
        // The hook is kept in the result and called after this function has returned, so copies is
        // captured by value; a reference would dangle.
        result.pageList = [copies](HostDocument impose) {
            std::vector<std::string> names;
            for (const HostPage& page : impose.Pages().Items()) names.push_back(page.Name());
            std::vector<PageListRow> rows;
            for (const int page : listedPages(names, true)) rows.push_back({page, copies});
            return rows;
        };
        return result;
    }

    /// The boxes of the page groups on a sheet, by name.
    static std::map<std::string, Box> faces(const HostPage& sheet) {
        std::map<std::string, Box> boxes;
        // The named page groups sit one level down, inside a group on the sheet. The map keeps one
        // box per name, so several copies of a page on one sheet would fold into a single entry.
        for (const HostShape& shape : sheet.Shapes().All().Items())
            for (const HostShape& member : shape.Shapes().All().Items())
                if (member.Name().starts_with("Auto_S")) boxes[member.Name()] = member.GetBoundingBox();
        return boxes;
    }

    HostApplication application;
    HostDocument document;
};

TEST_F(AutoImpose, EightCardsBecomeAFrontAndABackSheetThatOneUndoTakesBack) {
    AutoImposeOptions options;
    options.columns = 2;
    options.rows = 2;
    const auto result = imposeAutomatically(document, options, hooks());
    ASSERT_EQ(result.outcome, AutoImposeResult::Outcome::Done) << result.message;
    EXPECT_EQ(result.message, "     完成拼版！    ");
    EXPECT_EQ(result.sheets, (std::vector<std::string>{"第1版面", "第1版底"}));
    ASSERT_EQ(document.Pages().Count(), 2);
    const HostPage front = document.Pages().Item(1), back = document.Pages().Item(2);
    EXPECT_EQ(front.Name(), "第1版面");
    EXPECT_EQ(back.Name(), "第1版底");
    // Two cards of 90 and two margins of 6 make 192, and two of 54 with the same margins make 120;
    // there is no gap between the cards.
    EXPECT_DOUBLE_EQ(front.Width(), 192);
    EXPECT_DOUBLE_EQ(front.Height(), 120);

    const auto fronts = faces(front), backs = faces(back);
    ASSERT_EQ(fronts.size(), 4u);
    ASSERT_EQ(backs.size(), 4u);
    for (const auto& [name, box] : fronts) {
        std::string partner = name;
        // Index 6 is the letter after "Auto_S", so Auto_Sf1 becomes Auto_Sb1.
        partner[6] = 'b';
        ASSERT_TRUE(backs.contains(partner)) << partner;
        // A front at x = 6 ends at 96, so its back has to start at 192 - 96 = 96.
        const Box& behind = backs.at(partner);
        // Turned left-right: the back lies behind its front when the sheet is turned over.
        EXPECT_NEAR(behind.x, front.Width() - box.right(), 1e-6) << name;
        EXPECT_NEAR(behind.y, box.y, 1e-6) << name;
    }

    EXPECT_EQ(document.UndoName(), "自动拼版");
    document.Undo();
    // All eight source pages return, unnamed and with card and mark, so removing them and building
    // the sheets must lie in the same undo step.
    ASSERT_EQ(document.Pages().Count(), 8);
    for (const HostPage& page : document.Pages().Items()) {
        EXPECT_EQ(page.Name(), "");
        EXPECT_EQ(page.Shapes().Count(), 2);
    }
    EXPECT_FALSE(document.InCommandGroup());
    EXPECT_FALSE(application.Utility().InBatch());
}

TEST_F(AutoImpose, ARefusalChangesNothingAndLeavesNothingOpen) {
    AutoImposeOptions options;
    options.columns = 3;
    options.rows = 2;  // six cells for four copies
    const std::string before = document.UndoName();
    const auto result = imposeAutomatically(document, options, hooks());
    EXPECT_EQ(result.outcome, AutoImposeResult::Outcome::Refused);
    EXPECT_EQ(result.message, "设定的拼版数【6】大于实际【4】拼数，请核对后再进行！");
    EXPECT_EQ(document.Pages().Count(), 8);
    // A run that opened and closed a command group before refusing could still leave an undo
    // entry, which this would show.
    EXPECT_EQ(document.UndoName(), before);
    EXPECT_FALSE(document.InCommandGroup());
    EXPECT_FALSE(application.Utility().InBatch());
    // Events and batch mode belong to the application, so a state left switched would outlast this
    // document.
    EXPECT_TRUE(application.EventsOn());
}

TEST_F(AutoImpose, SpareCopiesKeepTheirPages) {
    AutoImposeOptions options;
    options.columns = 2;
    options.rows = 1;
    const auto result = imposeAutomatically(document, options, hooks(3));  // 12 copies, 6 sheets
    ASSERT_EQ(result.outcome, AutoImposeResult::Outcome::Done);
    // Four fronts with 3 copies each fill 12 cells, two to a sheet. The six sheets count twice, as
    // each has a front page and a back page.
    EXPECT_EQ(result.sheets.size(), 12u);
    EXPECT_EQ(document.Pages().Count(), 12);
    EXPECT_EQ(document.Pages().Item(12).Name(), "第6版底");
}

}  // namespace
}  // namespace ovelin
