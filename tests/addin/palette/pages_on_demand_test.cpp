#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QScrollArea>
#include <filesystem>
#include <string>
#include <vector>

#include "addin/colour/replace_panel.h"
#include "addin/palette/cd_form.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/settings.h"
#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

/// The palette with a cache folder of the test's own: the first load measures every page, a later one
/// finds the measure and makes the pages as they are wanted.
class PagesOnDemand : public test::PaletteTest {
protected:
    PagesOnDemand() : PaletteTest({.palette = false}) {}
    void SetUp() override {
        setCacheFolder(cache.path());
        PaletteTest::SetUp();
    }
    void TearDown() override {
        PaletteTest::TearDown();
        setCacheFolder({});
    }

    /// Loads the palette once to have its pages measured, and unloads it again.
    void measure() {
        openPalette();
        for (int i = 0; i < CD_Form::kPages; ++i) ASSERT_TRUE(form()->pageBuilt(i));
        CD_Form::unload();
    }

    struct Look {
        QSize palette;
        std::vector<QImage> pages;
    };
    /// Each page as it shows, brought into view by its button.
    static Look look() {
        Look seen{form()->size(), {}};
        for (int i = 0; i < CD_Form::kPages; ++i) {
            bringIntoView(form()->findChild<QScrollArea*>(QString("Frame1(%1)").arg(i)));
            QApplication::processEvents();
            seen.pages.push_back(
                form()->findChild<QScrollArea*>(QString("Frame1(%1)").arg(i))->grab().toImage());
        }
        return seen;
    }

    test::ScratchFolder cache;
};

TEST_F(PagesOnDemand, PagesMadeLaterLookAsWhenAllWereMadeAtOnce) {
    openPalette();
    const Look allAtOnce = look();
    CD_Form::unload();

    openPalette();
    for (int i = 0; i < CD_Form::kPages; ++i)
        EXPECT_EQ(form()->pageBuilt(i), i == 0 || i == 10) << "page " << i;
    const Look onDemand = look();
    EXPECT_EQ(onDemand.palette, allAtOnce.palette);
    for (int i = 0; i < CD_Form::kPages; ++i)
        EXPECT_EQ(onDemand.pages[i], allAtOnce.pages[i]) << "page " << i;
}

TEST_F(PagesOnDemand, AMeasureOfAnotherFontIsNotUsed) {
    measure();
    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    QApplication::setFont(larger);
    openPalette();
    const int width = form()->width();
    for (int i = 0; i < CD_Form::kPages; ++i) EXPECT_TRUE(form()->pageBuilt(i));
    CD_Form::unload();
    openPalette();  // the larger font's own measure
    EXPECT_FALSE(form()->pageBuilt(5));
    EXPECT_EQ(form()->width(), width);
    CD_Form::unload();
    QApplication::setFont(before);
}

TEST_F(PagesOnDemand, ControlsAndPanelsOfPagesNotShownAreThereWhenAskedFor) {
    measure();
    openPalette();
    ASSERT_FALSE(form()->pageBuilt(5));
    ASSERT_NE(ReplacePanel::instance(), nullptr);  // another page's tool reaches it
    EXPECT_TRUE(form()->pageBuilt(5));
    ASSERT_FALSE(form()->pageBuilt(13));
    EXPECT_EQ(form()->page(13)->objectName(), "Page(13)");
    EXPECT_TRUE(form()->pageBuilt(13));
    EXPECT_FALSE(form()->pageBuilt(7));
    EXPECT_NO_THROW(control("Frame1(7)"));  // a page's scroll area, to be photographed whole
    EXPECT_TRUE(form()->pageBuilt(7));
    ASSERT_FALSE(form()->pageBuilt(9));
    EXPECT_NO_THROW(control("Fd_List(0)"));  // the check's results, made with the checks
    EXPECT_TRUE(form()->pageBuilt(8));
    EXPECT_TRUE(form()->pageBuilt(9));
    EXPECT_NO_THROW(control("Comb_Sp(0)"));  // the book's, found by the name its page had
    EXPECT_TRUE(form()->pageBuilt(6));
    EXPECT_FALSE(form()->pageBuilt(12));
    // A name no page had may be one a part makes later: every page is made before it is given up.
    EXPECT_THROW(control("没有这个控件"), ControlError);
    EXPECT_TRUE(form()->pageBuilt(12));
}

TEST_F(PagesOnDemand, APageMadeLaterReadsTheSettingsAsTheyWereAtTheLoad) {
    measure();
    std::string none;
    for (int i = 0; i < 24; ++i) none += " 0";
    std::string all;
    for (int i = 0; i < 24; ++i) all += " 1";
    writeSetting("Check_Op", none);
    openPalette();
    writeSetting("Check_Op", all);  // after the load: the palette reads it at its next
    EXPECT_FALSE(static_cast<QCheckBox*>(control("Fd_Ch(0)"))->isChecked());
    CD_Form::unload();
    EXPECT_EQ(readSetting("Check_Op"), all);
}

TEST_F(PagesOnDemand, AMeasureNoPageCouldHaveGivenIsMeasuredAgain) {
    openPalette();
    const int width = form()->width();
    CD_Form::unload();
    const std::filesystem::path file = cache.path() / "palette-pages";
    const std::string good = readFile(file);
    // The key, then the widest page, the pages' size hint and smallest size, then what each page holds.
    const size_t first = good.find('\t');
    size_t last = first;
    for (int i = 0; i < 5 && last != std::string::npos; ++i) last = good.find('\t', last + 1);
    ASSERT_NE(last, std::string::npos);
    for (const char* numbers : {"0\t0\t0\t0\t0", "-385\t-504\t-336\t-68\t-68", "99999999\t504\t336\t68\t68",
                                "385\t99999999\t99999999\t68\t68", "1\t504\t336\t68\t68"}) {
        writeFile(file, good.substr(0, first + 1) + numbers + good.substr(last));
        openPalette();
        for (int i = 0; i < CD_Form::kPages; ++i)
            EXPECT_TRUE(form()->pageBuilt(i)) << numbers << " page " << i;
        EXPECT_EQ(form()->width(), width) << numbers;
        CD_Form::unload();
        EXPECT_EQ(readFile(file), good) << numbers;
    }
}

}  // namespace
}  // namespace ovelin
