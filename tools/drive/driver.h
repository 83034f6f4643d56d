#pragma once

#include <QStringList>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

#include "host/host.h"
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

    /// Runs every line; stops at the first that fails. The exit status: 0, or 1 after a failure.
    int run(std::istream& script);

private:
    void execute(const QStringList& words);
    void print(const nlohmann::ordered_json& object);

    MainWindow& window_;
    std::ostream& out_;
    ScriptedPrompter prompter_;
    Prompter* previousPrompter_;
};

/// The document as `dump` prints it.
nlohmann::ordered_json dumpDocument(const HostDocument& document);

}  // namespace ovelin
