/*
 * Checks how a prompter that answers from a queue of strings turns each string into a message
 * button, an input value, file paths, a folder or a picked place. Every test queues its answers
 * first and then asks in the same order, because the question that takes an answer uses it up. The
 * callback given to the constructor shows the tests which messages were reported.
 */
#include "scripted_prompter.h"

#include <gtest/gtest.h>

namespace ovelin {
namespace {

TEST(ScriptedPrompter, QuestionsTakeTheQueuedAnswerOrAgree) {
    const struct {
        MessageButtons buttons;
        const char* queued;  // null: nothing queued
        // An answer that names none of the offered buttons falls to the refusing one: "cancel" to
        // YesNo gives No, and "no" to OkCancel gives Cancel.
        MessageAnswer answer;
    } cases[] = {
        {MessageButtons::YesNo, nullptr, MessageAnswer::Yes},
        {MessageButtons::YesNo, "no", MessageAnswer::No},
        {MessageButtons::YesNo, "否", MessageAnswer::No},
        {MessageButtons::YesNo, "Yes", MessageAnswer::Yes},
        {MessageButtons::YesNo, "cancel", MessageAnswer::No},
        {MessageButtons::YesNoCancel, "cancel", MessageAnswer::Cancel},
        {MessageButtons::YesNoCancel, "取消", MessageAnswer::Cancel},
        {MessageButtons::OkCancel, nullptr, MessageAnswer::Ok},
        {MessageButtons::OkCancel, "cancel", MessageAnswer::Cancel},
        {MessageButtons::OkCancel, "no", MessageAnswer::Cancel},
        {MessageButtons::Ok, nullptr, MessageAnswer::Ok},
    };
    for (const auto& c : cases) {
        std::vector<std::string> reported;
        ScriptedPrompter prompter(
            [&](const Message& message) { reported.push_back(message.title + ":" + message.text); });
        if (c.queued) prompter.queue(c.queued);
        EXPECT_EQ(prompter.show({"继续吗？", "温馨提示", MessageIcon::Question, c.buttons}), c.answer)
            << (c.queued ? c.queued : "(none)");
        EXPECT_EQ(reported, (std::vector<std::string>{"温馨提示:继续吗？"}));
        EXPECT_FALSE(prompter.pending());
    }
}

TEST(ScriptedPrompter, APlainMessageLeavesTheQueueForTheNextQuestion) {
    int reports = 0;
    ScriptedPrompter prompter([&](const Message&) { ++reports; });
    prompter.queue("3.5");
    EXPECT_EQ(prompter.show({"完成自动加出血！", "温馨提示"}), MessageAnswer::Ok);
    EXPECT_EQ(prompter.input("出血：", "加出血框", "3"), "3.5");
    EXPECT_EQ(prompter.input("出血：", "加出血框", "3"), std::nullopt);  // none queued: cancelled
    // Only the message reaches the callback; the two input calls are not reported.
    EXPECT_EQ(reports, 1);
}

TEST(ScriptedPrompter, FilesFoldersAndPicks) {
    ScriptedPrompter prompter([](const Message&) {});
    // Eight answers serve nine questions, so the last chooseFiles meets an empty queue. The pair
    // of paths is queued twice: with many set both come back, without it the first alone.
    for (const char* answer : {"/jobs/a.pdf|/jobs/b.pdf", "/jobs/a.pdf|/jobs/b.pdf", "/out", "12,30",
                               "12,30,40,20", "12,30,40,20", "cancel", "nonsense"})
        prompter.queue(answer);
    EXPECT_EQ(prompter.chooseFiles({.many = true}), (std::vector<std::string>{"/jobs/a.pdf", "/jobs/b.pdf"}));
    EXPECT_EQ(prompter.chooseFiles({}), (std::vector<std::string>{"/jobs/a.pdf"}));
    EXPECT_EQ(prompter.chooseFolder("", ""), "/out");
    const auto point = prompter.pick("", false);
    ASSERT_TRUE(point);
    EXPECT_EQ(std::make_pair(point->x, point->y), std::make_pair(12.0, 30.0));
    const auto area = prompter.pick("", true);
    ASSERT_TRUE(area);
    EXPECT_EQ(std::make_pair(area->width, area->height), std::make_pair(40.0, 20.0));
    EXPECT_EQ(prompter.pick("", false)->width, 0);  // an area given for a point is a point
    EXPECT_EQ(prompter.pick("", true), std::nullopt);
    EXPECT_EQ(prompter.pick("", true), std::nullopt);
    EXPECT_EQ(prompter.chooseFiles({}), std::vector<std::string>{});
}

}  // namespace
}  // namespace ovelin
