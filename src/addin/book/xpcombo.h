#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

// The items of the image combo box, with their tag codes and their item file. Items 0 to 99 may carry a
// tag; in tag mode an item line reads "tag=text". The file holds one item a line, UTF-8.

namespace ovelin {

class ComboItems {
public:
    static constexpr int kTagSlots = 100;
    static constexpr size_t kLineLength = 80;

    bool tagMode() const { return tagMode_; }
    void setTagMode(bool on) { tagMode_ = on; }
    int count() const { return static_cast<int>(items_.size()); }
    const std::string& text(int index) const { return items_.at(index); }
    std::string tag(int index) const;

    /// Adds a line ("tag=text" in tag mode) at `index`, or at the end when it is negative or past the
    /// end. An empty line adds nothing. Returns the new item's index, or -1.
    int add(const std::string& line, int index = -1);
    /// Replaces an item; an index outside the list does nothing.
    void update(int index, const std::string& line);
    /// The line of an item: "tag=text" for a tagged one; without an index, the last.
    std::string line(int index = -1) const;
    /// Removes an item; without an index, the last.
    void remove(int index = -1);
    void clear();
    /// The next item from `start` whose tag equals `code`, capitals or not; `start` moves past it,
    /// back to 0 after the last searchable item. -1 when there is none.
    int findTag(const std::string& code, int& start) const;

    /// Reads the item file; false, with the list unchanged, when it cannot be read or holds no line of
    /// two characters or more. The first such line decides the tag mode.
    bool load(const std::filesystem::path& file);
    /// Writes the item file beside its place and renames it in, so that a failed write leaves the old
    /// file whole. Returns whether it was written.
    bool save(const std::filesystem::path& file) const;

private:
    bool tagMode_ = false;
    std::vector<std::string> items_;
    std::array<std::string, kTagSlots> tags_{};
    int highest_ = 0;  // highest tag slot in use
};

/// Splits an item line at its first "=" into tag and text, both trimmed; a "=" that stands first or last
/// is dropped and the line has no tag. Returns whether it had one.
bool splitItemLine(std::string& line, std::string& tag, std::string& text);

}  // namespace ovelin
