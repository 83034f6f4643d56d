#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ovelin {

/// A file could not be read or written. The message names the file and is fit to show.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// All the bytes of a regular file. Throws FileError.
std::string readFile(const std::filesystem::path& file);

/// Lets `write` fill a new file beside `target`, then renames that into place. If anything throws,
/// the new file is removed and an existing target stays whole. The new file is on the disk before the
/// rename, and the rename after it. A symbolic link stays: the file it leads to is replaced. Scratch files
/// left beside it by a process of ours that was killed while writing are removed. A FileError names
/// `target`, never the scratch file.
void replaceFile(const std::filesystem::path& target,
                 const std::function<void(const std::filesystem::path& scratch)>& write);

/// Whether the two names lead to the one file, however they are spelt: relative or absolute, through
/// symbolic links, or as two hard links. False when either does not exist.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

/// replaceFile for bytes that are at hand.
void writeFile(const std::filesystem::path& target, std::string_view bytes);

}  // namespace ovelin
