#pragma once

#include <QEventLoop>
#include <QStringList>
#include <QWidget>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/clock.h"
#include "scripted_prompter.h"

namespace ovelin {

class MainWindow;

/// Runs the application from a script, one command a line, and prints one JSON object a line.
class Driver {
public:
    Driver(MainWindow& window, std::ostream& out);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    /// Runs every line from the event loop; stops at the first that fails, or when the window quits. The
    /// exit status: 0, or 1 after a failure. A command that opens a modal dialog goes on while it is open:
    /// the lines after it run inside the dialog's own loop, so that they reach its controls, and its
    /// "done" comes once the dialog has closed.
    int run(std::istream& script);

private:
    /// Runs the next line of the script.
    void step();
    /// Runs the next line while a modal dialog that a running line opened waits for its user.
    void stepInDialog();
    /// Ends the run with `status`: the dialogs still open are closed as their close buttons would.
    /// Paints the active canvas and waits, with the window's events going on, until its page is rendered;
    /// prints what it shows where it could not be.
    void settleCanvas();
    std::string shownFailure_;  ///< What the canvas last showed in place of its picture.
    const class Canvas* failedCanvas_ = nullptr;
    void finish(int status);
    void execute(const QStringList& words);
    void print(const nlohmann::ordered_json& object);

    MainWindow& window_;
    std::ostream& out_;
    ScriptedPrompter prompter_;
    Prompter* previousPrompter_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
    /// The modal dialog that was open when each running line began, innermost last.
    std::vector<QWidget*> running_;
    /// Lines that run their own dialogs (the press) keep the script out of them.
    bool ownDialogs_ = false;
    bool finished_ = false;
    /// The window paints after each command only when a script asks for it (`paint on`), as a screenshot
    /// paints what it takes: a run that never looks at the window spends nothing on drawing it.
    bool painting_ = false;
    /// The clock a `date` line set, for the rest of the run.
    std::unique_ptr<Clock> clock_;
    Clock* systemClock_ = nullptr;
    QEventLoop* loop_ = nullptr;
    int status_ = 0;
};

/// The document as `dump` prints it.
nlohmann::ordered_json dumpDocument(const HostDocument& document);

}  // namespace ovelin
