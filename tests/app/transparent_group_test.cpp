// A group of an imported page that blends its members as one keeps doing so through the tools that
// dissolve groups for their work, and the check lists its transparency.

#include <gtest/gtest.h>

#include "addin/bleed/bleed.h"
#include "addin/impose/naming.h"
#include "addin/preflight/check.h"
#include "addin/preflight/repair.h"
#include "drawing/api/state.h"
#include "drawing/pdf/reader_fixture.h"
#include "driver.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "support/plates.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

/// A page of 200 x 100 points: a magenta band along its foot, touching three edges, and over it a group at
/// half alpha of a cyan square under a black one that overlaps it.
std::string transparentGroupPdf() {
    test::PdfBuilder builder;
    const int form =
        builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group <</S /Transparency>>",
                          "1 0 0 0 k 20 20 60 60 re f 0 0 0 1 k 50 30 60 40 re f");
    return test::pdfOf({test::FixturePage{"0 1 0 0 k 0 0 200 50 re f /Half gs /G Do",
                                          "<</XObject <</G " + std::to_string(form) +
                                              " 0 R>> /ExtGState <</Half <</ca 0.5 /CA 0.5>>>>>>"}},
                       {}, builder);
}

class TransparentGroup : public testing::Test {
protected:
    TransparentGroup() { setSettingsRoot(settings.path()); }
    ~TransparentGroup() override { setSettingsRoot({}); }

    test::ScratchFolder settings, folder;
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    test::RecordingPrompter prompts;
    HostApplication app;

    std::string published(HostDocument& document, const std::string& name) {
        const std::string path = (folder / name).string();
        document.PublishToPdf(path);
        return readFile(path);
    }

    /// The page opened and every clip on it replaced by its contents, as an operator unclips it.
    HostDocument unclipped() {
        writeFile(folder / "job.pdf", transparentGroupPdf());
        HostDocument document = app.OpenDocument((folder / "job.pdf").string());
        HostShape page = document.ActivePage().Shapes().Item(1);
        document.BeginCommandGroup("提取内容");
        page.PowerClip().ExtractShapes();
        page.Delete();
        document.EndCommandGroup();
        return document;
    }

    /// The groups of the page, at any depth and in bleed pieces too, that blend as one.
    static std::vector<HostShape> blending(const HostDocument& document) {
        std::vector<HostShape> found;
        const auto visit = [&](auto&& self, const std::vector<HostShape>& shapes) -> void {
            for (const HostShape& shape : shapes) {
                if (shape.BlendsAsOne()) found.push_back(shape);
                if (shape.Type() == ShapeType::Group) self(self, shape.Shapes().All().Items());
                if (const HostPowerClip clip = shape.PowerClip(); !clip.IsNull())
                    self(self, clip.Shapes().All().Items());
            }
        };
        visit(visit, document.ActivePage().Shapes().All().Items());
        return found;
    }
};

TEST_F(TransparentGroup, BleedAndImpositionKeepItsPlatesAndUndoTakesBothBack) {
    HostDocument document = unclipped();
    const std::string source = readFile(folder / "job.pdf");
    const std::string before = published(document, "before.pdf");
    const auto dumped = dumpDocument(document);
    ASSERT_EQ(blending(document).size(), 1u);
    EXPECT_LE(test::platesApart(source, before, 300).outside, 0.002);

    BleedOptions options;
    options.insideGroups = true;
    document.ActivePage().Shapes().All().CreateSelection();
    ASSERT_TRUE(autoBleed(document, options).ran);
    // The group is bled as one shape and still blends: within the trim the plates are the source's. The
    // pieces of its bleed hold mirrored copies of it, which lie off the page.
    EXPECT_LE(test::platesApart(source, published(document, "bled.pdf"), 300).outside, 0.002);
    const std::vector<HostShape> bled = blending(document);
    const auto onPage = std::find_if(bled.begin(), bled.end(), [](const HostShape& shape) {
        const Box box = shape.GetBoundingBox();
        return box.x >= 0 && box.y >= 0 && box.right() <= 200 * kMmPerPoint && box.top() <= 100 * kMmPerPoint;
    });
    ASSERT_NE(onPage, bled.end());
    HostShape group = *onPage;
    EXPECT_EQ(group.Transparency().Type(), TransparencyType::Uniform);
    EXPECT_DOUBLE_EQ(group.Transparency().UniformLevel(), 50);

    // The imposition takes the group, selected alone, as one piece and lays a mirrored copy beside the page.
    document.ClearSelection();
    group.Select();
    EXPECT_EQ(imposeManually(document, {.separateBack = false}), "完成拼版！");
    EXPECT_TRUE(group.Exists());
    EXPECT_TRUE(group.BlendsAsOne());
    EXPECT_EQ(blending(document).size(), bled.size() + 1);
    EXPECT_LE(test::platesApart(source, published(document, "imposed.pdf"), 300).outside, 0.002);

    document.Undo();
    document.Undo();
    EXPECT_EQ(dumpDocument(document), dumped);
    EXPECT_LE(test::platesApart(before, published(document, "undone.pdf"), 300).outside, 0.0);
}

TEST_F(TransparentGroup, TheCheckListsItsTransparency) {
    HostDocument document = unclipped();
    ASSERT_EQ(blending(document).size(), 1u);
    const HostShape group = blending(document).front();
    PreflightOptions options;
    options.scope = "全部页";
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    std::vector<std::string> transparencies;
    for (const Finding* finding : results.store.all())
        if (finding->category == Category::Transparency) {
            transparencies.push_back(finding->shownText());
            EXPECT_EQ(locate(document, finding->locator), group);
        }
    EXPECT_EQ(transparencies.size(), 1u);
}

}  // namespace
}  // namespace ovelin
