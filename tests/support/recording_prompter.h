#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/prompts.h"

namespace ovelin::test {

/// Keeps the text and title of every message and answers it with OK, or a question with `questionAnswer`;
/// answers an input box with `typed` (cancelled while empty) and keeps what it proposed; gives `files` to
/// a file dialog, keeping its title, and `picked` to a pick; cancels folder dialogs. It is the prompter while
/// it lives, and puts the one before it back when it goes.
class RecordingPrompter : public Prompter {
public:
    RecordingPrompter() : previous_(installPrompter(this)) {}
    ~RecordingPrompter() override { installPrompter(previous_); }
    RecordingPrompter(const RecordingPrompter&) = delete;
    RecordingPrompter& operator=(const RecordingPrompter&) = delete;

    MessageAnswer show(const Message& message) override {
        said.push_back(message.text);
        titles.push_back(message.title);
        const bool question =
            message.buttons == MessageButtons::YesNo || message.buttons == MessageButtons::YesNoCancel;
        return question ? questionAnswer : MessageAnswer::Ok;
    }
    std::optional<std::string> input(const std::string&, const std::string&,
                                     const std::string& proposal) override {
        offered.push_back(proposal);
        return typed;
    }
    std::vector<std::string> chooseFiles(const FileQuestion& question) override {
        fileTitles.push_back(question.title);
        return files;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<Pick> pick(const std::string&, bool) override { return picked; }

    std::vector<std::string> said;        ///< The texts of the messages shown, in order.
    std::vector<std::string> titles;      ///< Their titles.
    std::vector<std::string> offered;     ///< What each input box proposed.
    std::vector<std::string> fileTitles;  ///< The titles of the file dialogs, in order.
    std::optional<std::string> typed;
    MessageAnswer questionAnswer = MessageAnswer::Ok;
    std::vector<std::string> files;
    std::optional<Pick> picked;

private:
    Prompter* previous_;
};

}  // namespace ovelin::test
