#include "addin/book/suo_dialog.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>
#include <vector>

#include "platform/controls/user.h"
#include "platform/prompts.h"
#include "support/recording_prompter.h"

namespace ovelin {
namespace {

using Listening = test::RecordingPrompter;

TEST(SuoForm, AddsWholeLocksAndRefusesTheRest) {
    const struct {
        const char* perLock;
        const char* last;
        std::string said;
        std::string row;
        std::string lastAfter;
    } cases[] = {
        {"3", "5", "", "3 1 - 3", "5"},
        {"2", "5", "", "2 1 - 4", "5"},
        {"0", "5", "每锁手数输入错误！", "", "5"},
        {"", "5", "每锁手数输入错误！", "", "5"},
        {"2 x", "5", "每锁手数输入错误！", "", "5"},
        {"1.5", "5", "每锁手数输入错误！", "", "5"},
        {"6", "5", "每锁手数不能大于剩余手数！", "", "5"},
        {"3", "2", "每锁手数不能大于范围手数1！", "", "2"},
        {"1", "9", "每锁手数不能大于剩余手数！", "", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.perLock) + " to " + c.last);
        Listening listening;
        SuoForm form(1, 5);
        QSignalSpy rows(&form, &SuoForm::rowAdded);
        setAsUser(findControl("Text_NS", &form), c.perLock);
        setAsUser(findControl("Text_LS", &form), c.last);
        clickAsUser(findControl("OKButton", &form));
        EXPECT_EQ(listening.said,
                  c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
        ASSERT_EQ(rows.count(), c.row.empty() ? 0 : 1);
        if (!c.row.empty()) {
            EXPECT_EQ(rows.front().front().toString().toStdString(), c.row);
        }
        EXPECT_EQ(static_cast<TextBox*>(findControl("Text_LS", &form))->value(), c.lastAfter);
    }
}

TEST(SuoForm, TheNextRowStartsAfterTheLastAndTheLastRowCompletesTheList) {
    SuoForm form(4, 6);
    QSignalSpy rows(&form, &SuoForm::rowAdded);
    QSignalSpy complete(&form, &SuoForm::listComplete);
    EXPECT_EQ(static_cast<QLabel*>(findControl("Status", &form))->text(), "从第4手    剩余3手    共6手");
    setAsUser(findControl("Text_NS", &form), "1");
    setAsUser(findControl("Text_LS", &form), "4");
    clickAsUser(findControl("OKButton", &form));
    EXPECT_EQ(static_cast<TextBox*>(findControl("Text_FS", &form))->value(), "5");
    EXPECT_EQ(complete.count(), 0);
    setAsUser(findControl("Text_NS", &form), "2");
    clickAsUser(findControl("OKButton", &form));
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.at(1).front().toString().toStdString(), "2 5 - 6");
    EXPECT_EQ(complete.count(), 1);
}

}  // namespace
}  // namespace ovelin
