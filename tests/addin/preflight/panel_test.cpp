#include "addin/preflight/preflight_panel.h"

#include <gtest/gtest.h>

#include "addin/palette/about_dialog.h"
#include "platform/controls/button.h"
#include "platform/settings.h"
#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

/// Two pages; the test opens the palette.
class PreflightPages : public test::PaletteTest {
protected:
    PreflightPages() : PaletteTest({.pages = 2, .palette = false}) {}
    QStringList rows(const char* list) {
        QStringList texts;
        auto* box = static_cast<ListBox*>(control(list));
        for (int i = 0; i < box->count(); ++i) texts << box->rowText(i);
        return texts;
    }
};

TEST_F(PreflightPages, ChecksListsLocatesAndRepairs) {
    HostShape hairline = document.ActiveLayer().CreateRectangle(0, 0, 10, 10);
    hairline.Outline().SetWidth(0.001);
    ASSERT_NE(CD_Form::load(), nullptr);
    setAsUser(control("cbScope(2)"), "全部页");
    clickAsUser(control("tb_Pfd(0)"));
    EXPECT_EQ(readSetting("Check_Op"), " 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1 0 0 1 1 1 1");
    const QStringList summary = rows("Fd_List(0)");
    ASSERT_GE(summary.size(), 3);
    EXPECT_EQ(summary[0], "显示全部查找结果(1/1)");
    EXPECT_EQ(summary.back(), " 1. 细线边框(1)");

    setAsUser(control("Fd_List(0)"), " 1. 细线边框(1)");
    const QStringList details = rows("Fd_List(1)");
    ASSERT_EQ(details.size(), 3);
    EXPECT_EQ(details[1], "==============第 1 页==============");
    // The summary row stands for the whole category; the tree's node for what is ticked in it.
    EXPECT_EQ(static_cast<MultiButton*>(control("tb_Pfd(1)"))->text(), "全部更改");
    setAsUser(control("TreeView1"), " 1. 细线边框(1)");
    EXPECT_EQ(static_cast<MultiButton*>(control("tb_Pfd(1)"))->text(), "更 改");
    EXPECT_EQ(rows("Fd_List(1)"), details);
    document.Pages().Item(2).Activate();
    setAsUser(control("Fd_List(1)"), details[1]);  // a page header goes to its page
    EXPECT_EQ(document.ActivePage().Index(), 1);
    setAsUser(control("Fd_List(1)"), details[2]);
    EXPECT_EQ(document.SelectionRange().Count(), 1);
    EXPECT_EQ(document.SelectionRange().Item(1), hairline);

    setAsUser(control("Fd_T(12)"), "0.3");
    clickAsUser(control("tb_Pfd(1)"));
    EXPECT_EQ(prompts.said.back(), "完成自动修改！");
    EXPECT_EQ(Sd_Dag::instance(), nullptr);  // the run's splash is gone with it
    EXPECT_NEAR(hairline.Outline().Width(), 0.3, 1e-9);
    EXPECT_TRUE(rows("Fd_List(1)")[2].endsWith("√"));

    // The box pairs keep each other in step.
    clickAsUser(control("Rp_Ch(16)"));
    clickAsUser(control("Rp_Ch(17)"));
    EXPECT_FALSE(static_cast<CheckBox*>(control("Rp_Ch(16)"))->value());
    clickAsUser(control("Rp_Ch(19)"));
    EXPECT_FALSE(static_cast<CheckBox*>(control("Rp_Ch(20)"))->value());

    // A custom range outside the document is refused.
    setAsUser(control("cbScope(2)"), "自定页");
    setAsUser(control("Fd_T(13)"), "2");
    setAsUser(control("Fd_T(14)"), "9");
    clickAsUser(control("tb_Pfd(0)"));
    EXPECT_EQ(prompts.said.back(), "请转入正确查找页码！");
}

}  // namespace
}  // namespace ovelin
