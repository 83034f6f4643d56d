#pragma once

#include "platform/prompts.h"

namespace ovelin {

class MainWindow;

/// Answers the program's questions with dialogs over the window, and picks on its canvas.
class WindowPrompter final : public Prompter {
public:
    explicit WindowPrompter(MainWindow& window) : window_(window) {}

    MessageAnswer show(const Message& message) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& proposal) override;
    std::vector<std::string> chooseFiles(const FileQuestion& question) override;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& folder) override;
    std::optional<Pick> pick(const std::string& hint, bool area) override;

private:
    MainWindow& window_;
    std::string lastFolder_;
};

}  // namespace ovelin
