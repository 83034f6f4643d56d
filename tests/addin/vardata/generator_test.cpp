/*
 * Tests the making of numbered cards in two steps: first the calculations on bare values (sheet
 * plan, cell places, serial text, picture paths), then whole runs on a host document. For a run
 * the fixture draws a template whose shape names mark what changes per copy, hands over options
 * with a three-record table, and reads the resulting pages back. A run reports refusals in its
 * result, and the tests check that a refused run leaves the document as it was. A successful run
 * must be undone by a single Undo.
 */
#include "addin/vardata/generator.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <limits>

#include "host/host.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

// With cards of 50 by 30, grid(4, 5) gives a page 4*50 + 3*2 + 2*7 = 220 wide and 5*30 + 4*2 + 2*7
// = 172 high. Gaps lie only between cards, the margin on both sides.
CardSheetOptions grid(double across, double down) {
    CardSheetOptions options;
    options.across = across;
    options.down = down;
    options.gapX = 2;
    options.gapY = 2;
    options.margin = 7;
    return options;
}

// The page size depends on the grid alone, not on the copies: one copy still gets the full 220 by
// 172. The page count rounds up, so 21 copies on 20 cells take 2 sheets and 45 take 3.
TEST(VarDataPlanTest, SizesTheSheetForOneGridAndCountsTheSheets) {
    struct Case {
        const char* what;
        CardSheetOptions options;
        long long copies;
        double pageWidth, pageHeight, margin;
        int pages;
    };
    // Marks widen the margin by their length plus their offset, 7 + 3 + 3 = 13. Both sides grow by
    // 6, which turns 220 by 172 into 232 by 184.
    CardSheetOptions marked = grid(4, 5);
    marked.marks = true;
    marked.markLength = 3;
    marked.markOffset = 3;
    marked.markWidth = 0.1;
    const Case cases[] = {
        {"one sheet", grid(4, 5), 20, 220, 172, 7, 1},
        {"marks add their space", marked, 20, 232, 184, 13, 1},
        {"one more copy takes a sheet", grid(4, 5), 21, 220, 172, 7, 2},
        {"full sheets", grid(4, 5), 40, 220, 172, 7, 2},
        {"a part sheet", grid(4, 5), 45, 220, 172, 7, 3},
        {"4.0 is 4", grid(4.0, 5), 1, 220, 172, 7, 1},
    };
    for (const Case& c : cases) {
        const auto planned = planCardSheet(c.options, 50, 30, c.copies);
        ASSERT_TRUE(planned.plan) << c.what;
        EXPECT_DOUBLE_EQ(planned.plan->pageWidth, c.pageWidth) << c.what;
        EXPECT_DOUBLE_EQ(planned.plan->pageHeight, c.pageHeight) << c.what;
        EXPECT_DOUBLE_EQ(planned.plan->margin, c.margin) << c.what;
        EXPECT_EQ(planned.plan->pages, c.pages) << c.what;
    }
}

// A reset box holds no value, which differs from 0: a gap or margin without a value must refuse
// the plan and not count as none. Each refusal needs a text, since that is what the caller can
// show.
TEST(VarDataPlanTest, RefusesBoxesThatGiveNoGrid) {
    CardSheetOptions noGap = grid(4, 5);
    noGap.gapY.reset();
    CardSheetOptions noMargin = grid(4, 5);
    noMargin.margin.reset();
    const std::pair<CardSheetOptions, long long> cases[] = {
        {grid(0, 5), 10},
        {grid(4, 0), 10},
        {grid(4, 5), 0},
        {grid(4, 5), kMostCopies + 1},
        {grid(4, 5), 1'000'000'000},
        {grid(-1, 5), 10},
        {noGap, 10},
        {noMargin, 10},
        {[] {
             CardSheetOptions none = grid(4, 5);
             none.across.reset();
             return none;
         }(),
         10},
    };
    for (const auto& [options, copies] : cases) {
        const auto planned = planCardSheet(options, 50, 30, copies);
        EXPECT_FALSE(planned.plan);
        EXPECT_FALSE(planned.error.empty());
    }
}

TEST(VarDataPlanTest, AGridPastWhatOneSheetHoldsNamesItsBox) {
    // A count too large is no count below 1: the refusal says which box and how far it may go.
    EXPECT_EQ(planCardSheet(grid(1e9, 5), 50, 30, 10).error, "“左右”太大：不能超过 10000");
    EXPECT_EQ(planCardSheet(grid(4, 20000), 50, 30, 10).error, "“上下”太大：不能超过 10000");
    // A count below 1 gets one message for both directions, although only the first is wrong here.
    EXPECT_EQ(planCardSheet(grid(0, 5), 50, 30, 10).error, "左右和上下的排列数量请输入不小于1的数字！");
}

// Index 44 on sheets of 20 cells is page 2 with 4 left over, which is row 1, column 0 of a grid 4
// wide: right 0, down 30 + 2 = 32. Pages count from 0, and the offsets are taken from the first
// cell, so the margin is not in them.
TEST(VarDataPlanTest, FillsEachSheetRowByRow) {
    const CardSheet plan = *planCardSheet(grid(4, 5), 50, 30, 45).plan;
    struct Case {
        long long index;
        int page;
        double right, down;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{3, 0, 156, 0}, Case{4, 0, 0, 32}, Case{19, 0, 156, 128},
                          Case{20, 1, 0, 0}, Case{44, 2, 0, 32}}) {
        // The card size has to be the one the plan was made with, because a step is the card plus
        // the gap: 52 across and 32 down.
        const CellPlace place = cellOf(plan, c.index, 50, 30);
        EXPECT_EQ(place.page, c.page) << c.index;
        EXPECT_DOUBLE_EQ(place.right, c.right) << c.index;
        EXPECT_DOUBLE_EQ(place.down, c.down) << c.index;
    }
}

// The number is start plus index, set between the two texts: 1 + 6 padded to four places between
// "2014" and "05" gives "2014000705". The places are a minimum, so 95 + 9 in two places stays
// "104" and is not cut.
TEST(VarDataPlanTest, WritesSerialNumbers) {
    struct Case {
        SerialFormat format;
        long long index;
        const char* text;
    };
    const Case cases[] = {
        {{"", "", 1, 2, true}, 0, "01"},
        {{"", "", 1, 2, true}, 9, "10"},
        {{"", "", 1, 2, false}, 0, "1"},
        {{"", "", 95, 2, true}, 9, "104"},
        {{"", "", 1, 4, true}, 0, "0001"},
        {{"NO.", "", 1, 3, true}, 99, "NO.100"},
        {{"2014", "05", 1, 4, true}, 6, "2014000705"},
    };
    for (const Case& c : cases) EXPECT_EQ(serialText(c.format, c.index), c.text);
}

// The path is resolved before it is judged: "sub/../d.jpg" ends inside the folder and is accepted,
// "sub/../../x.jpg" climbs out and is not. Backslashes separate folders too, as tables may carry
// Windows paths.
TEST(VarDataPlanTest, PicturesStayInsideTheirFolder) {
    struct Case {
        const char* value;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"a.jpg", "/data/a.jpg"},   {"sub/b.jpg", "/data/sub/b.jpg"},  {"sub\\c.jpg", "/data/sub/c.jpg"},
        {"../x.jpg", std::nullopt}, {"sub/../../x.jpg", std::nullopt}, {"/etc/passwd", std::nullopt},
        {"", std::nullopt},         {"sub/../d.jpg", "/data/d.jpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(pictureInFolder("/data/", c.value), c.path) << c.value;
}

// The members are built before the constructor body runs, so the scratch folder is ready when the
// pictures are written into it. The document is closed in the destructor, while the application
// and the folder still exist.
class VarDataRunTest : public testing::Test {
protected:
    VarDataRunTest() {
        document_ = application_.CreateDocument(210, 297);
        document_.SetUnit(Unit::Millimetre);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // a.jpg is the picture the first record asks for and place.jpg the one the template shows.
        // gone.jpg, named by the second record, is not written on purpose.
        image.save(QString::fromStdString((folder_ / "a.jpg").string()), "JPG");
        image.save(QString::fromStdString((folder_ / "place.jpg").string()), "JPG");
    }
    ~VarDataRunTest() override { document_.Close(); }

    HostShape placeholder(double x, double y) {
        HostShapeRange placed = document_.ActiveLayer().ImportFile((folder_ / "place.jpg").string());
        HostShape picture = placed.Item(1);
        picture.SetSize(20, 20);
        // SetPosition takes the top edge and y grows upwards, so adding the height of 20 makes x
        // and y the lower left corner, as for CreateRectangle2.
        picture.SetPosition(x, y + 20);
        return picture;
    }

    /// A card of 50 by 30: its back, the serial number, a name and a picture.
    void drawCard() {
        HostLayer layer = document_.ActiveLayer();
        layer.CreateRectangle2(10, 200, 50, 30).SetName("底");
        // "@Nob" marks the serial number, and "@" with a column's header marks the shape that
        // column fills. The back has no "@" and is copied unchanged.
        layer.CreateArtisticText(12, 220, "000", 10).SetName("@Nob");
        layer.CreateArtisticText(12, 205, "姓名", 10).SetName("@姓名");
        placeholder(35, 205).SetName("@图片");
        document_.ClearSelection();
    }

    // Two cells to a sheet make the fixture's three records spill onto a second page. The options
    // hold a pointer to the table, so the table must live until the run is over.
    VarDataOptions options(long long copies) {
        VarDataOptions options;
        options.serial = {"NO.", "", 1, 3, true};
        options.copies = copies;
        options.sheet = grid(2, 1);
        options.table = &table_;
        options.pictureFolder = folder_.path().string() + "/";
        return options;
    }

    /// The page's shapes by their place: rows from the top, each from the left.
    static std::vector<HostShape> byPlace(const HostPage& page) {
        std::vector<HostShape> shapes = page.Shapes().All().Items();
        // The top edge is y + height, negated so that the highest comes first; x decides within a
        // row. The comparison is exact, so shapes belong to one row only if their tops are equal.
        std::sort(shapes.begin(), shapes.end(), [](const HostShape& a, const HostShape& b) {
            const Box p = a.GetBoundingBox(), q = b.GetBoundingBox();
            return std::pair(-(p.y + p.height), p.x) < std::pair(-(q.y + q.height), q.x);
        });
        return shapes;
    }

    // The host lists the shape drawn last first, which is why the expected lists have the name
    // before the serial number although drawCard makes them the other way round.
    static std::vector<std::string> texts(const HostShape& unit) {
        std::vector<std::string> found;
        for (const HostShape& shape : unit.Shapes().All().Items())
            if (shape.Type() == ShapeType::Text) found.push_back(shape.Text().Range().Text());
        return found;
    }

    // Only a bitmap that still has the placeholder's name counts, so a filled-in picture has to
    // take that name over.
    static int pictures(const HostShape& unit) {
        int count = 0;
        for (const HostShape& shape : unit.Shapes().All().Items())
            count += shape.Type() == ShapeType::Bitmap && shape.Name() == "@图片";
        return count;
    }

    HostApplication application_;
    HostDocument document_;
    test::ScratchFolder folder_;
    // The first row is the headers. The three records cover a picture that exists, one that is
    // missing, and one that exists nowhere inside the folder.
    VarTable table_ =
        tableFromCells({{"姓名", "图片"}, {"张三", "a.jpg"}, {"李四", "gone.jpg"}, {"王五", "../a.jpg"}});
};

TEST_F(VarDataRunTest, FillsOneCopyPerRecordOverTheSheetsAsOneStep) {
    drawCard();
    document_.ActiveLayer().CreateGuide(0, 0, 0);
    const VarDataResult result = generateVarData(document_, options(3));
    ASSERT_TRUE(result.made) << result.message;
    EXPECT_EQ(result.status, "共生成2页流水编号");
    ASSERT_EQ(document_.Pages().Count(), 2);
    for (const HostPage& page : document_.Pages().Items()) {
        EXPECT_DOUBLE_EQ(page.Width(), 2 * 50 + 2 + 14);
        EXPECT_DOUBLE_EQ(page.Height(), 30 + 14);
    }
    // The run clears the guide drawn above; the Undo at the end has to bring it back.
    EXPECT_EQ(document_.MasterPage().GuidesLayer().Shapes().Count(), 0);

    const auto first = byPlace(document_.Pages().Item(1));
    const auto second = byPlace(document_.Pages().Item(2));
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 1u);
    const HostShape one = first[0];
    const HostShape two = first[1];
    const HostShape three = second[0];
    EXPECT_EQ(one.GetBoundingBox(), (Box{7, 7, 50, 30}));
    // The second card starts at 7 + 50 + 2 = 59: the margin, one card and one gap.
    EXPECT_EQ(two.GetBoundingBox(), (Box{59, 7, 50, 30}));
    EXPECT_EQ(three.GetBoundingBox(), (Box{7, 7, 50, 30}));
    EXPECT_EQ(texts(one), (std::vector<std::string>{"张三", "NO.001"}));
    EXPECT_EQ(texts(two), (std::vector<std::string>{"李四", "NO.002"}));
    EXPECT_EQ(texts(three), (std::vector<std::string>{"王五", "NO.003"}));
    // Only the file inside the table's folder is placed; a missing or outside one leaves the cell empty.
    EXPECT_EQ(pictures(one), 1);
    EXPECT_EQ(pictures(two), 0);
    EXPECT_EQ(pictures(three), 0);

    EXPECT_EQ(document_.UndoName(), "生成流水码");
    // One Undo must take back everything: the added page, the copies in place of the four template
    // shapes, and the removed guide.
    document_.Undo();
    EXPECT_EQ(document_.Pages().Count(), 1);
    EXPECT_EQ(document_.ActivePage().Shapes().Count(), 4);
    EXPECT_EQ(document_.MasterPage().GuidesLayer().Shapes().Count(), 1);
}

TEST_F(VarDataRunTest, RefusesBeforeChangingAnything) {
    drawCard();
    document_.ActiveLayer().CreateGuide(0, 0, 0);
    // The table has three records, so a fourth copy would have nothing to fill it.
    VarDataOptions tooMany = options(4);
    VarDataOptions noGrid = options(3);
    noGrid.sheet.across.reset();
    VarDataOptions none = options(0);
    // Numbers past what a typed start holds exactly, which would wrap round to negative ones.
    VarDataOptions pastTheLargest = options(3);
    // The last of three copies would be 999999999999998 + 2 = 1000000000000000, one above the
    // limit, although the start itself is allowed.
    pastTheLargest.serial.start = 999999999999998;
    VarDataOptions clamped = options(3);
    clamped.serial.start = std::numeric_limits<long long>::max();
    VarDataOptions belowTheLeast = options(3);
    belowTheLeast.serial.start = std::numeric_limits<long long>::min();
    // All six runs use the same document, so a change left behind by one would also show in the
    // checks after the next.
    for (const VarDataOptions* refused :
         {&tooMany, &noGrid, &none, &pastTheLargest, &clamped, &belowTheLeast}) {
        const VarDataResult result = generateVarData(document_, *refused);
        EXPECT_FALSE(result.made);
        EXPECT_FALSE(result.message.empty());
        EXPECT_EQ(document_.ActivePage().Shapes().Count(), 4);
        EXPECT_EQ(document_.MasterPage().GuidesLayer().Shapes().Count(), 1);
        EXPECT_DOUBLE_EQ(document_.ActivePage().Width(), 210);
    }
    // refusedCount tells the caller, apart from the text, that the number of copies was the
    // reason.
    EXPECT_TRUE(generateVarData(document_, tooMany).refusedCount);
    EXPECT_EQ(generateVarData(document_, pastTheLargest).message,
              "“开始流水码”太大：不能超过 999999999999999");
    EXPECT_EQ(generateVarData(document_, belowTheLeast).message,
              "“开始流水码”太小：不能小于 -999999999999999");
    document_.ActivePage().Shapes().All().Delete();
    EXPECT_EQ(generateVarData(document_, options(1)).message, "文件内没有物件！");
}

// The container is 2 wider than the card on each side, and the cells are laid out by its size: 54
// plus the gap of 2 is a step of 56.
TEST_F(VarDataRunTest, PutsEachCopyIntoItsContainerOnlyWhenThereIsOne) {
    drawCard();
    document_.ActiveLayer().CreateRectangle2(8, 198, 54, 34).SetName("@aP");
    VarDataOptions contained = options(2);
    contained.container = true;
    ASSERT_TRUE(generateVarData(document_, contained).made);
    const auto units = byPlace(document_.ActivePage());
    ASSERT_EQ(units.size(), 2u);
    for (const HostShape& unit : units) {
        EXPECT_FALSE(unit.PowerClip().IsNull());
        // A copy that kept "@aP" would be found as a container by the next search for that name.
        EXPECT_EQ(unit.Name(), "");
        EXPECT_DOUBLE_EQ(unit.Width(), 54);
    }
    // The cells step by the container.
    EXPECT_DOUBLE_EQ(units[1].GetBoundingBox().x - units[0].GetBoundingBox().x, 56);

    // Undo brings the template back, so the second run starts from the same card, now without its
    // container. The option is still set but must then have no effect.
    document_.Undo();
    document_.ActivePage().FindShapes("@aP").Delete();
    document_.ClearSelection();
    ASSERT_TRUE(generateVarData(document_, contained).made);
    for (const HostShape& unit : document_.ActivePage().Shapes().All().Items())
        EXPECT_TRUE(unit.PowerClip().IsNull());
}

// With a single shape there is no group around it, so the name and place are checked on the shape
// itself and not on its children.
TEST_F(VarDataRunTest, APicturePlaceholderAloneIsTheUnit) {
    placeholder(10, 200).SetName("@图片");
    document_.ClearSelection();
    ASSERT_TRUE(generateVarData(document_, options(3)).made);
    // The second record's file is missing, the third's outside the folder: their cells stay empty.
    ASSERT_EQ(document_.Pages().Item(1).Shapes().Count(), 1);
    // The third copy's sheet is still made, even though its only cell stays empty.
    EXPECT_EQ(document_.Pages().Item(2).Shapes().Count(), 0);
    const HostShape picture = document_.Pages().Item(1).Shapes().Item(1);
    EXPECT_EQ(picture.Name(), "@图片");
    EXPECT_EQ(picture.GetBoundingBox(), (Box{7, 7, 20, 20}));
}

// The template lies on page 2, so the run may resize that page and add one behind it, but page 1
// must keep its size and stay empty.
TEST_F(VarDataRunTest, TheTemplatesPageIsTheFirstSheetAndItsLayerIsOnEverySheet) {
    document_.InsertPages(1, false, 1);
    HostPage templatePage = document_.Pages().Item(2);
    templatePage.Activate();
    // drawCard draws on the active layer, so this layer has to be created first for the card to
    // land on it.
    templatePage.CreateLayer("卡片");
    drawCard();
    ASSERT_TRUE(generateVarData(document_, options(3)).made);
    ASSERT_EQ(document_.Pages().Count(), 3);
    EXPECT_DOUBLE_EQ(document_.Pages().Item(1).Width(), 210);
    EXPECT_EQ(document_.Pages().Item(1).Shapes().Count(), 0);
    for (int p : {2, 3}) {
        const HostPage page = document_.Pages().Item(p);
        EXPECT_DOUBLE_EQ(page.Width(), 116) << p;
        ASSERT_GT(page.Shapes().Count(), 0) << p;
        EXPECT_EQ(page.Shapes().Item(1).Layer().Name(), "卡片") << p;
    }
    EXPECT_EQ(document_.ActivePage(), templatePage);
}

// A table without records sets no upper limit on the copies: five are made, and the name keeps the
// template's text since no column fills it.
TEST_F(VarDataRunTest, WithoutATableOnlyTheSerialNumberChanges) {
    drawCard();
    VarDataOptions free = options(5);
    VarTable empty;
    free.table = &empty;
    free.sheet = grid(5, 1);
    ASSERT_TRUE(generateVarData(document_, free).made);
    const auto units = byPlace(document_.ActivePage());
    ASSERT_EQ(units.size(), 5u);
    EXPECT_EQ(texts(units[4]), (std::vector<std::string>{"姓名", "NO.005"}));
}

}  // namespace
}  // namespace ovelin
