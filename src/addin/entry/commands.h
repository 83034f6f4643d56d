#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Commands of the add-in's subsystems by name, for the entry class and the quick commands to run.
// A subsystem registers its commands from a file of its own:
//
//     const CommandRegistration invert("InvertSelection", [](const CommandArguments&) { ... });

namespace ovelin {

using CommandArguments = std::vector<std::string>;
using Command = std::function<void(const CommandArguments&)>;

/// Registers `command` under `name`; a later registration of the name replaces it.
void registerCommand(std::string name, Command command);
/// Whether a command of this name is there.
bool hasCommand(std::string_view name);
/// Runs the command; false when there is none of that name. What the command throws passes through.
bool runCommand(std::string_view name, const CommandArguments& arguments = {});

/// Registers a command when the program starts.
struct CommandRegistration {
    CommandRegistration(std::string name, Command command) {
        registerCommand(std::move(name), std::move(command));
    }
};

}  // namespace ovelin
