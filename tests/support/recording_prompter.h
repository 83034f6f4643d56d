#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/prompts.h"

namespace ovelin::test {

/// Answers every message with OK and keeps its text; cancels every other question. It is the prompter
/// while it lives, and puts the one before it back when it goes.
class RecordingPrompter : public Prompter {
public:
    RecordingPrompter() : previous_(installPrompter(this)) {}
    ~RecordingPrompter() override { installPrompter(previous_); }
    RecordingPrompter(const RecordingPrompter&) = delete;
    RecordingPrompter& operator=(const RecordingPrompter&) = delete;

    MessageAnswer show(const Message& message) override {
        said.push_back(message.text);
        return MessageAnswer::Ok;
    }
    std::optional<std::string> input(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::vector<std::string> chooseFiles(const FileQuestion&) override { return {}; }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<Pick> pick(const std::string&, bool) override { return std::nullopt; }

    std::vector<std::string> said;  ///< The texts of the messages shown, in order.

private:
    Prompter* previous_;
};

}  // namespace ovelin::test
