#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/prompts.h"

namespace ovelin {

/// Answers questions from a queue that the script fills with `answer`, and reports every message box.
/// With nothing queued a question gets OK or Yes, and inputs, file dialogs and picks are cancelled.
class ScriptedPrompter final : public Prompter {
public:
    using Report = std::function<void(const Message&)>;
    explicit ScriptedPrompter(Report report) : report_(std::move(report)) {}

    void queue(std::string answer) { answers_.push_back(std::move(answer)); }
    /// With nothing queued, a file to save goes into `folder` (as "扫描" with the first filter's
    /// extension) and a folder asked for is a new one in it; empty to cancel them again.
    void answerInto(std::string folder) { folder_ = std::move(folder); }
    /// How many message boxes have been shown.
    int shown() const { return shown_; }
    bool pending() const { return !answers_.empty(); }

    MessageAnswer show(const Message& message) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& proposal) override;
    std::vector<std::string> chooseFiles(const FileQuestion& question) override;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& folder) override;
    std::optional<Pick> pick(const std::string& hint, bool area) override;

private:
    /// The next answer, or none; "cancel" and "取消" cancel.
    std::optional<std::string> take();

    Report report_;
    std::deque<std::string> answers_;
    std::string folder_;
    int shown_ = 0;
};

/// "X,Y" or "X,Y,W,H" in millimetres; none when the text is not that.
std::optional<Pick> parsePick(const std::string& text);

}  // namespace ovelin
