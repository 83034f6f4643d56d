#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/prompts.h"

namespace ovelin::bench {

/// Answers every question as a person who presses Enter would, and chooses nothing: a timed command
/// never waits on a dialog.
class Silent : public Prompter {
public:
    MessageAnswer show(const Message&) override { return MessageAnswer::Ok; }
    std::optional<std::string> input(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::vector<std::string> chooseFiles(const FileQuestion&) override { return {}; }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { return {}; }
    std::optional<Pick> pick(const std::string&, bool) override { return std::nullopt; }
};

}  // namespace ovelin::bench
