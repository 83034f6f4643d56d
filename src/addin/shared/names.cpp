/*
 * Cuts up file names and paths, and converts lists of fields to and from text separated by single
 * blanks. joinFields cleans each field through storedField, so splitAtBlanks finds the same number
 * of fields again when the list has at least one.
 */
#include "addin/shared/names.h"

namespace ovelin {
std::string documentBaseName(std::string_view fileName) {
    std::string name(fileName);
    // After an erase the rest moves left, so the search resumes at the same index: "a.cdrx.cdr"
    // becomes "ax.cdr", then "ax".
    for (const std::string_view extension : {".cdr", ".ovl"})
        for (auto at = name.find(extension); at != std::string::npos; at = name.find(extension, at))
            name.erase(at, extension.size());
    return name;
}

std::string folderPart(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> splitAtBlanks(std::string_view text) {
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        const auto blank = text.find(' ', start);
        // On the last field `blank` is npos, which as a length takes the rest. Empty text
        // therefore gives one empty field, not none.
        fields.push_back(
            trimmed(text.substr(start, blank == std::string_view::npos ? blank : blank - start)));
        if (blank == std::string_view::npos) return fields;
        start = blank + 1;
    }
}

std::string storedField(std::string_view text) {
    std::string clean;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
    // An inner blank would split the field on reading, and an empty one would be lost among
    // separators: "3", "", "1" is joined as "3 0 1".
    return clean.empty() ? "0" : clean;
}

std::string joinFields(const std::vector<std::string>& fields) {
    std::string joined;
    for (size_t i = 0; i < fields.size(); ++i) joined += (i ? " " : "") + storedField(fields[i]);
    return joined;
}

}  // namespace ovelin
