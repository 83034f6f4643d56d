#include "addin/entry/commands.h"

#include <map>

namespace ovelin {
namespace {

std::map<std::string, Command, std::less<>>& commands() {
    static std::map<std::string, Command, std::less<>> registered;
    return registered;
}

}  // namespace

void registerCommand(std::string name, Command command) { commands()[std::move(name)] = std::move(command); }

bool hasCommand(std::string_view name) { return commands().find(name) != commands().end(); }

bool runCommand(std::string_view name, const CommandArguments& arguments) {
    const auto found = commands().find(name);
    if (found == commands().end()) return false;
    found->second(arguments);
    return true;
}

}  // namespace ovelin
