#include "addin/layout/path_pick.h"

#include <gtest/gtest.h>

#include "host/host.h"
#include "support/recording_prompter.h"

namespace ovelin {
namespace {

class Clicks : public test::RecordingPrompter {
public:
    std::optional<Pick> pick(const std::string&, bool) override { return point; }
    std::optional<Pick> point;
};

TEST(PathPickTest, TakesTheShapeUnderTheClickAtAnyDepthAndNothingElse) {
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    HostLayer layer = document.ActiveLayer();
    HostShape line = layer.CreateLineSegment(0, 50, 100, 50);
    HostShape box = layer.CreateRectangle2(150, 150, 20, 20);
    document.SelectShapes({line, box});
    HostShape group = document.SelectionShape().Group();
    document.ClearSelection();
    box.Select();
    Clicks clicks;
    struct Case {
        std::optional<Pick> point;
        HostShape expected;
    };
    const Case cases[] = {
        {Pick{50, 50.5}, line},   // beside the thin line, within reach, inside its group
        {Pick{150.5, 160}, box},  // on the outline of an unfilled one
        {Pick{50, 80}, {}},       // empty space
        {std::nullopt, {}},       // cancelled
    };
    for (const Case& c : cases) {
        clicks.point = c.point;
        const HostShape picked = pickPath(document);
        EXPECT_TRUE(c.expected.IsNull() ? picked.IsNull() : picked == c.expected);
        // Only read: the selection is as it was.
        ASSERT_EQ(document.SelectionRange().Count(), 1);
        EXPECT_EQ(document.SelectionRange().Item(1), box);
    }
    EXPECT_EQ(group.Shapes().Count(), 2);
    document.Close();
}

}  // namespace
}  // namespace ovelin
