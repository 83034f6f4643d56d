#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The per-user settings store. A store is one small text file per application, divided into
// sections; keys and values are strings, and a value keeps its blanks exactly as written (readers
// trim where they want to). Single keys are read and written; nothing is enumerated or deleted.
//
// The files lie in the settings root, which is XDG_CONFIG_HOME/ovelin (or ~/.config/ovelin) unless
// a program points it elsewhere, as the test driver does to run with empty settings of its own.
// Every write goes to a file beside the store that is then renamed into place, so a store is
// always whole; a store that cannot be read reads as empty.

namespace ovelin {

/// The application and section under which the add-in keeps its settings.
inline constexpr std::string_view kSettingsApplication = "Malvor_CD";
inline constexpr std::string_view kSettingsSection = "1.0";

/// The folder that holds the stores.
std::filesystem::path settingsRoot();
/// Points the stores at another folder; an empty path goes back to the user's own.
void setSettingsRoot(const std::filesystem::path& root);

/// The value of `key`, or none when it was never written.
std::optional<std::string> readSetting(std::string_view application, std::string_view section,
                                       std::string_view key);
/// Writes `value` under `key`, creating the store and its folder when needed. Throws FileError.
void writeSetting(std::string_view application, std::string_view section, std::string_view key,
                  std::string_view value);

/// The add-in's own store as it stands now. While a SettingsAsOf made from it lives, the add-in's
/// settings read as they were at that moment; writes go to the store all the same.
class SettingsSnapshot {
public:
    static SettingsSnapshot take();

private:
    friend class SettingsAsOf;
    friend std::optional<std::string> readSetting(std::string_view application, std::string_view section,
                                                  std::string_view key);
    std::optional<std::string> bytes_;
};

class SettingsAsOf {
public:
    explicit SettingsAsOf(const SettingsSnapshot& snapshot);
    ~SettingsAsOf();
    SettingsAsOf(const SettingsAsOf&) = delete;
    SettingsAsOf& operator=(const SettingsAsOf&) = delete;

private:
    const SettingsSnapshot* previous_;
};

/// The add-in's own settings.
std::optional<std::string> readSetting(std::string_view key);
void writeSetting(std::string_view key, std::string_view value);

}  // namespace ovelin
