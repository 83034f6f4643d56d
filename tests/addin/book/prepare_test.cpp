#include "addin/book/prepare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "addin/book/check.h"
#include "addin/shared/layers.h"
#include "host/host.h"
#include "platform/prompts.h"
#include "support/recording_prompter.h"

namespace ovelin {
namespace {

using Agreeing = test::RecordingPrompter;

// Pages of 216 x 303 mm, each filled by a rectangle "p<n>".
HostDocument bledBook(int pages) {
    HostApplication application;
    HostDocument document = application.CreateDocument(216, 303, pages);
    for (int n = 1; n <= pages; ++n)
        document.Pages()
            .Item(n)
            .ActiveLayer()
            .CreateRectangle2(0, 0, 216, 303)
            .SetName("p" + std::to_string(n));
    return document;
}

TEST(PrepareBookPages, CutsTheSpineBleedAndShiftsTowardsTheSpine) {
    Agreeing answers;
    answers.questionAnswer = MessageAnswer::Yes;
    HostDocument document = bledBook(4);
    const PrepareResult result = prepareBookPages(document, {true, true, "3", "0.5"});
    ASSERT_TRUE(result.done) << result.message;
    EXPECT_EQ(result.message, "更改出血");
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        HostPage page = document.Pages().Item(n);
        EXPECT_DOUBLE_EQ(page.Width(), 213);
        const HostShape frame = page.Shapes().Item(1);
        ASSERT_FALSE(frame.PowerClip().IsNull());
        EXPECT_EQ(frame.GetBoundingBox(), (Box{0, 0, 213, 303}));
        // The artwork keeps its size; the frame hides the spine strip and the shift.
        const HostShape art = frame.PowerClip().Shapes().FindShape("p" + std::to_string(n));
        ASSERT_FALSE(art.IsNull());
        const double left = art.GetBoundingBox().x;
        // Odd pages lose their left strip and move left; even pages lose the right strip and move right.
        const double shift = (n % 2 ? -1 : 1) * 0.5 * (n <= 2 ? n : 5 - n);
        EXPECT_NEAR(left, (n % 2 ? -3 : 0) + shift, 1e-6);
    }
    document.Undo();
    EXPECT_DOUBLE_EQ(document.Pages().Item(1).Width(), 216);
    EXPECT_TRUE(document.Pages().Item(1).Shapes().Item(1).PowerClip().IsNull());
}

TEST(PrepareBookPages, RefusesNumbersThatCannotServe) {
    const struct {
        const char* bleed;
        const char* thickness;
    } cases[] = {{"abc", "0"}, {"216", "0"}, {"-1", "0"}, {"3", "厚"}, {"3", "1e9"}, {"3", "1e308"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bleed) + " " + c.thickness);
        Agreeing answers;
        answers.questionAnswer = MessageAnswer::Yes;
        HostDocument document = bledBook(2);
        const PrepareResult result = prepareBookPages(document, {true, true, c.bleed, c.thickness});
        EXPECT_FALSE(result.done);
        EXPECT_FALSE(result.message.empty());
        EXPECT_DOUBLE_EQ(document.Pages().Item(1).Width(), 216);
        EXPECT_TRUE(document.Pages().Item(1).Shapes().Item(1).PowerClip().IsNull());
        document.Close();
    }
}

TEST(BookDocumentCheck, KeepsPagesWithArtworkOnAnyLayerAndCountsAfterDeleting) {
    Agreeing answers;
    answers.questionAnswer = MessageAnswer::Yes;
    HostApplication application;
    HostDocument document = application.CreateDocument(100, 150, 5);
    document.Pages().Item(1).ActiveLayer().CreateRectangle2(0, 0, 10, 10);
    document.Pages().Item(3).CreateLayer("文字").CreateRectangle2(0, 0, 10, 10);  // not on the active layer
    document.Pages().Item(3).Layers().Item("图层 1").Activate();
    document.Pages().Item(4).CreateLayer(kScratchLayer).CreateRectangle2(0, 0, 10, 10);
    document.Pages().Item(5).ActiveLayer().CreateRectangle2(0, 0, 10, 10);
    document.Pages().Item(5).SetName("第1手面");
    const BookCheck check = checkBookDocument(document);
    EXPECT_TRUE(check.went);
    // Pages 2 and 4 (only scratch marks) go; page 3 stays; page 5 is an earlier sheet.
    ASSERT_EQ(document.Pages().Count(), 3);
    EXPECT_EQ(check.bookPages, 2);
    EXPECT_NE(std::find(answers.said.begin(), answers.said.end(), "文件有空白页，是否要删除？"),
              answers.said.end());
}

}  // namespace
}  // namespace ovelin
