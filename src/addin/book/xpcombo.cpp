/*
 * Keeps the combo box's items beside an array of tags for the first 100, and reads and writes both
 * as text lines. Only the index ties a tag to its item, so inserting or removing has to shift the
 * tags as well as the texts. In tag mode add and update take lines apart with splitItemLine, and
 * line joins them again for save. The mode must be settled before items are added, because add
 * splits a line or keeps it whole by it.
 */
#include "addin/book/xpcombo.h"

#include <algorithm>
#include <cctype>

#include "addin/shared/names.h"
#include "platform/files.h"

namespace ovelin {

// Changes line too: it loses its outer blanks and a "=" at either end. Without a tag, tag and text
// both receive the whole line, so "=a=b" gives "a=b" twice and false.
bool splitItemLine(std::string& line, std::string& tag, std::string& text) {
    line = trimmed(line);
    size_t equals = line.find('=');
    if (equals == 0) {
        line.erase(0, 1);
        equals = std::string::npos;
    } else if (equals != std::string::npos && equals == line.size() - 1) {
        line.pop_back();
        equals = std::string::npos;
    }
    if (equals == std::string::npos) {
        tag = text = line;
        return false;
    }
    tag = trimmed(line.substr(0, equals));
    text = trimmed(line.substr(equals + 1));
    return true;
}

std::string ComboItems::tag(int index) const {
    // The count check hides old strings, which clear leaves in the slots.
    return tagMode_ && index >= 0 && index < kTagSlots && index < count() ? tags_[index] : "";
}

int ComboItems::add(const std::string& given, int index) {
    // With 3 items, index 5 becomes -1 and appends, -4 becomes 0 and inserts in front, and 3
    // stays.
    if (index > count() || index < -1) index = index < -1 ? 0 : -1;
    if (!tagMode_) {
        if (given.empty()) return -1;
        if (index < 0) {
            items_.push_back(given);
            return count() - 1;
        }
        items_.insert(items_.begin() + index, given);
        return index;
    }
    std::string line = given, tag, text;
    // The result is ignored: a line without a tag is its own tag, so an appended "abc" reads back
    // from line as "abc=abc".
    splitItemLine(line, tag, text);
    if (line.empty()) return -1;
    if (index < 0) {
        items_.push_back(text);
        const int added = count() - 1;
        if (added < kTagSlots) {
            tags_[added] = tag;
            highest_ = added;
        }
        return added;
    }
    items_.insert(items_.begin() + index, text);
    const int slot = std::min(index, highest_);
    // Runs from the top down so that no tag is overwritten before it has moved. Starting at slot
    // 98 at most keeps i + 1 inside the array; a tag already in slot 99 drops out.
    for (int i = std::min(highest_, kTagSlots - 2); i >= slot; --i) tags_[i + 1] = tags_[i];
    if (slot < kTagSlots) tags_[slot] = tag;
    highest_ = std::min(highest_ + 1, kTagSlots - 1);
    return index;
}

void ComboItems::update(int index, const std::string& given) {
    if (index < 0 || index >= count()) return;
    // Outside the slots in use the line is stored whole, any "=" included.
    if (!tagMode_ || index >= kTagSlots || index > highest_) {
        items_[index] = given;
        return;
    }
    std::string line = given, tag, text;
    splitItemLine(line, tag, text);
    items_[index] = text;
    tags_[index] = tag;
}

std::string ComboItems::line(int index) const {
    if (index < 0 && items_.empty()) return "";
    if (index < 0) index = count() - 1;
    index = std::min(index, count() - 1);
    if (tagMode_ && index < kTagSlots) return tags_[index] + "=" + items_[index];
    return items_.at(index);
}

void ComboItems::remove(int index) {
    if (items_.empty()) return;
    if (index < 0) index = count() - 1;
    if (index >= count()) return;
    if (tagMode_ && highest_ > 0 && highest_ >= index) {
        // The last slot is emptied after the shift, so an item sliding from index 100 to 99
        // arrives without a tag.
        for (int i = index; i < kTagSlots - 1; ++i) tags_[i] = tags_[i + 1];
        tags_[kTagSlots - 1].clear();
    }
    items_.erase(items_.begin() + index);
}

void ComboItems::clear() {
    items_.clear();
    highest_ = 0;
}

int ComboItems::findTag(const std::string& code, int& start) const {
    const int last = std::min(count() - 1, kTagSlots - 1);
    if (start > last) start = 0;
    const auto upper = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        return text;
    };
    const std::string wanted = upper(trimmed(code));
    if (wanted.empty() || !tagMode_) return -1;
    for (int i = std::max(start, 0); i <= last; ++i) {
        if (upper(tags_[i]) == wanted) {
            // With five items, a match at 2 sets start to 3 and a match at 4 sets it to 0. A
            // failed search does not wrap round to the items before start.
            start = i + 1 > last ? 0 : i + 1;
            return i;
        }
    }
    return -1;
}

bool ComboItems::load(const std::filesystem::path& file) {
    std::string bytes;
    try {
        bytes = readFile(file);
    } catch (const FileError&) {
        return false;
    }
    std::erase(bytes, '\n');
    if (bytes.empty()) return false;
    // The loop below finds a line by its closing carriage return, so the last line needs one too.
    if (bytes.back() != '\r') bytes.push_back('\r');
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = bytes.find('\r', from)) != std::string::npos; from = end + 1) {
        std::string line = bytes.substr(from, end - from);
        // Cut to one character, a comment line fails the two-character test for the first line and
        // is easy to skip later.
        if (!line.empty() && line.front() == ';') line = ";";
        if (line.size() > kLineLength) line.resize(kLineLength);
        lines.push_back(line);
    }
    size_t first = 0;
    while (first < lines.size() && lines[first].size() < 2) ++first;
    if (first == lines.size()) return false;
    // The old list goes only now, after the last check that can return false.
    clear();
    std::string line = lines[first], tag, text;
    // Must precede add, which depends on the mode.
    tagMode_ = splitItemLine(line, tag, text);
    add(line);
    for (size_t i = first + 1; i < lines.size(); ++i) {
        if (lines[i] == ";" || trimmed(lines[i]).empty()) continue;
        add(lines[i]);
    }
    return true;
}

bool ComboItems::save(const std::filesystem::path& file) const {
    std::string bytes;
    // An empty list writes an empty file, which load refuses.
    for (int i = 0; i < count(); ++i) bytes += line(i) + "\r\n";
    try {
        writeFile(file, bytes);
    } catch (const FileError&) {
        return false;
    }
    return true;
}

}  // namespace ovelin
