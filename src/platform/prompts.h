#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the program asks of the person in front of it. Tools and the built-in host ask through these
// functions; the application installs the windows that answer them, the test driver a queue of answers.
// Without either, questions get their default and everything else is cancelled.

namespace ovelin {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct Message {
    std::string text;
    std::string title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

struct FileQuestion {
    std::string title;
    std::string folder;                ///< Where the dialog starts; empty for the last one used.
    std::string fileName;              ///< Proposed, for saving.
    std::vector<std::string> filters;  ///< "PDF 文件 (*.pdf)", in the order shown.
    bool saving = false;
    bool many = false;  ///< Lets the user choose several files.
};

/// Where the person marks a point or an area on the active page, in millimetres from its lower-left corner.
struct Pick {
    double x = 0;
    double y = 0;
    double width = 0;  ///< Of an area; 0 for a point.
    double height = 0;
};

/// Answers the questions. Every member is modal: it returns when the person has answered.
class Prompter {
public:
    virtual ~Prompter() = default;

    virtual MessageAnswer show(const Message& message) = 0;
    /// None when cancelled.
    virtual std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                             const std::string& proposal) = 0;
    /// The chosen paths, "/" separated; empty when cancelled.
    virtual std::vector<std::string> chooseFiles(const FileQuestion& question) = 0;
    virtual std::optional<std::string> chooseFolder(const std::string& title, const std::string& folder) = 0;
    /// `area` asks for a rectangle dragged out rather than a click. None when cancelled (Escape).
    virtual std::optional<Pick> pick(const std::string& hint, bool area) = 0;
};

/// Installs the prompter in use and returns the one it replaces; null restores the default.
Prompter* installPrompter(Prompter* prompter);
Prompter& prompter();

/// Shortcuts for the common cases.
MessageAnswer showMessage(const std::string& text, const std::string& title = "温馨提示",
                          MessageIcon icon = MessageIcon::Information);
bool askYesNo(const std::string& text, const std::string& title = "温馨提示");
bool askOkCancel(const std::string& text, const std::string& title = "温馨提示");

}  // namespace ovelin
