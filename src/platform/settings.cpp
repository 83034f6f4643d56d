/*
 * Keeps settings in text stores that are parsed whole on a read and rewritten whole on a write,
 * with no cache in between. A read finds the store under the settings root, turns its bytes into
 * nested sorted maps and copies one value out; a write loads the same maps, changes one entry and
 * prints them back. Two function-local statics carry state between calls: the root override and
 * the snapshot in use. While a snapshot is in use, reads of the add-in's own application parse its
 * bytes, whereas writes still load and replace the file.
 */
#include "platform/settings.h"

#include <cstdlib>
#include <map>
#include <utility>

#include "platform/files.h"

namespace ovelin {
namespace fs = std::filesystem;
namespace {

// A store reads as lines: "[section]" opens a section, "key=value" is a setting. In keys and
// values "\\" stands for a backslash, "\n" and "\r" for line breaks; in keys "\=" for "=" and "\[" for a
// leading "[". Anything else is ignored, so a damaged line loses only itself.
using Section = std::map<std::string, std::string, std::less<>>;
using Store = std::map<std::string, Section, std::less<>>;

// An empty path means no override.
fs::path& rootOverride() {
    static fs::path root;
    return root;
}

// Keys need more escaping than values because parse splits a line at the first bare "=": the key
// "[a=b" is written as "\[a\=b", while the same text as a value stays as it is.
std::string escape(std::string_view text, bool key) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '=':
            if (key) out += '\\';
            out += c;
            break;
        case '[':
            // Only a leading "[" could make parse take the line for a section heading, and out is
            // empty only at the first character.
            if (key && out.empty()) out += '\\';
            out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

/// Unescapes up to the first bare "=" when `key`; returns the text and where it stopped.
std::pair<std::string, size_t> unescape(std::string_view text, bool key) {
    std::string out;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // An escaped "=" never reaches this test, because the code below consumes it together with
        // its backslash.
        if (key && c == '=') break;
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    // When no bare "=" was met, the position equals text.size(), which parse takes as "no setting
    // on this line".
    return {out, i};
}

// Headings that repeat continue the same section, and for a repeated key the last line wins.
Store parse(const std::string& bytes) {
    Store store;
    Section* section = nullptr;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = &store[unescape(line.substr(1, line.size() - 2), false).first];
            continue;
        }
        if (!section) continue;
        auto [key, stop] = unescape(line, true);
        // "abc" stops at 3, its full length, and is skipped; "a=" stops at 1 and stores an empty
        // value.
        if (stop >= line.size()) continue;
        (*section)[std::move(key)] = unescape(line.substr(stop + 1), false).first;
    }
    return store;
}

// Output follows the maps' sorted order, so lines that parse ignored and any other order in the
// file do not survive a write.
std::string print(const Store& store) {
    std::string out;
    for (const auto& [name, section] : store) {
        out += '[' + escape(name, false) + "]\n";
        for (const auto& [key, value] : section) out += escape(key, true) + '=' + escape(value, false) + '\n';
    }
    return out;
}

fs::path storeFile(std::string_view application) {
    return settingsRoot() / (std::string(application) + ".conf");
}

Store load(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return {};
    try {
        return parse(readFile(file));
    } catch (const FileError&) {
        return {};
    }
}

// Null means that reads go to the files. The reference lets SettingsAsOf replace the pointer as
// well as read it.
const SettingsSnapshot*& snapshotInUse() {
    static const SettingsSnapshot* snapshot = nullptr;
    return snapshot;
}

}  // namespace

SettingsSnapshot SettingsSnapshot::take() {
    SettingsSnapshot snapshot;
    const fs::path file = storeFile(kSettingsApplication);
    std::error_code error;
    // If the file is missing or unreadable, bytes_ stays unset, and readSetting then finds no
    // settings instead of turning to the live file.
    if (fs::is_regular_file(file, error)) try {
            snapshot.bytes_ = readFile(file);
        } catch (const FileError&) {
        }
    return snapshot;
}

// Holds the snapshot's address, not a copy, so the snapshot must outlive this object. Saving the
// earlier pointer allows nesting, provided the objects end in reverse order of creation.
SettingsAsOf::SettingsAsOf(const SettingsSnapshot& snapshot) : previous_(snapshotInUse()) {
    snapshotInUse() = &snapshot;
}

SettingsAsOf::~SettingsAsOf() { snapshotInUse() = previous_; }

fs::path settingsRoot() {
    if (!rootOverride().empty()) return rootOverride();
    // An unset, empty or relative XDG_CONFIG_HOME is passed over in favour of HOME.
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config && *config && fs::path(config).is_absolute())
        return fs::path(config) / "ovelin";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".config" / "ovelin";
}

void setSettingsRoot(const fs::path& root) { rootOverride() = root; }

std::optional<std::string> readSetting(std::string_view application, std::string_view section,
                                       std::string_view key) {
    const SettingsSnapshot* snapshot = snapshotInUse();
    const Store store = snapshot && application == kSettingsApplication
                            ? (snapshot->bytes_ ? parse(*snapshot->bytes_) : Store())
                            : load(storeFile(application));
    const auto found = store.find(section);
    if (found == store.end()) return std::nullopt;
    const auto value = found->second.find(key);
    if (value == found->second.end()) return std::nullopt;
    return value->second;
}

void writeSetting(std::string_view application, std::string_view section, std::string_view key,
                  std::string_view value) {
    const fs::path file = storeFile(application);
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error) throw FileError("无法建立文件夹：" + file.parent_path().string());
    // Loads the file even while a snapshot is in use, so the other keys keep their current values
    // rather than the snapshot's.
    Store store = load(file);
    store[std::string(section)][std::string(key)] = value;
    writeFile(file, print(store));
}

std::optional<std::string> readSetting(std::string_view key) {
    return readSetting(kSettingsApplication, kSettingsSection, key);
}

void writeSetting(std::string_view key, std::string_view value) {
    writeSetting(kSettingsApplication, kSettingsSection, key, value);
}

}  // namespace ovelin
