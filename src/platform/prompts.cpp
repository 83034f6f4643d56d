/*
 * Sends each question to the prompter currently installed, with a built-in one standing in when
 * there is none. The shortcuts build a Message, pass it to show and reduce the answer to what
 * their caller needs.
 */
#include "platform/prompts.h"

namespace ovelin {
namespace {

/// With nobody to ask: questions take their default, everything else is cancelled.
class DefaultPrompter final : public Prompter {
public:
    MessageAnswer show(const Message& message) override {
        switch (message.buttons) {
        case MessageButtons::Ok:
        case MessageButtons::OkCancel: return MessageAnswer::Ok;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel: return MessageAnswer::Yes;
        }
        // Reached only if `buttons` holds a value outside the enumeration.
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
};

DefaultPrompter defaultPrompter;
// Never null, so the functions below use it unchecked. It does not own its target: an installed
// prompter must outlive its time here.
Prompter* current = &defaultPrompter;

}  // namespace

Prompter* installPrompter(Prompter* prompter) {
    // The first call returns the built-in prompter, not null, so handing the result back later
    // restores the earlier state.
    Prompter* previous = current;
    current = prompter ? prompter : &defaultPrompter;
    return previous;
}

Prompter& prompter() { return *current; }

MessageAnswer showMessage(const std::string& text, const std::string& title, MessageIcon icon) {
    return current->show({text, title, icon, MessageButtons::Ok});
}

bool askYesNo(const std::string& text, const std::string& title) {
    // Any answer but Yes counts as no. With the built-in prompter this is true.
    return current->show({text, title, MessageIcon::Question, MessageButtons::YesNo}) == MessageAnswer::Yes;
}

bool askOkCancel(const std::string& text, const std::string& title) {
    return current->show({text, title, MessageIcon::Question, MessageButtons::OkCancel}) == MessageAnswer::Ok;
}

}  // namespace ovelin
