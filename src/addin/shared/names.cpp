#include "addin/shared/names.h"

namespace ovelin {
std::string documentBaseName(std::string_view fileName) {
    std::string name(fileName);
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

}  // namespace ovelin
