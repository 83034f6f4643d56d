#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/failure.h"

namespace ovelin {
namespace fs = std::filesystem;
namespace {

constexpr char kScratchPrefix[] = ".ovelin-";

/// Why a file could not be written, in the operator's words.
std::string writingReason(int error) {
    switch (error) {
    case ENOSPC: return "磁盘已满";
    case EDQUOT: return "超出磁盘配额";
    case EACCES:
    case EPERM: return "没有写入权限";
    case EROFS: return "磁盘只读";
    case ENOENT:
    case ENOTDIR: return "文件夹不存在";
    case ENAMETOOLONG: return "文件名太长";
    default: return "写入失败";
    }
}

[[noreturn]] void failWriting(const fs::path& target) {
    throw FileError("无法写入文件：" + target.string() + "（" + writingReason(errno) + "）");
}

/// The file that writing `target` is to change: where a symbolic link leads, however many there are.
fs::path followLinks(fs::path target) {
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
        const fs::path to = fs::read_symlink(target, error);
        if (error) break;
        target = to.is_absolute() ? to : target.parent_path() / to;
    }
    return target;
}

/// Scratch files of ours that a process left when it was killed while it wrote: `.ovelin-PID-N` of a
/// process that no longer runs, and `.ovelin-PID-N.XXXXXX`, which libzip writes first beside that.
void removeLeftScratch(const fs::path& folder) {
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (!directory) return;
    constexpr size_t kFrom = sizeof kScratchPrefix - 1;
    const auto digits = [](const std::string& text) {
        return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.rfind(kScratchPrefix, 0) != 0) continue;
        const size_t dash = name.find('-', kFrom);
        if (dash == std::string::npos) continue;
        const size_t dot = name.find('.', dash);
        const std::string pid = name.substr(kFrom, dash - kFrom);
        const std::string serial =
            name.substr(dash + 1, dot == std::string::npos ? std::string::npos : dot - dash - 1);
        const bool libzips = dot != std::string::npos && name.size() - dot - 1 == 6 &&
                             std::all_of(name.begin() + long(dot) + 1, name.end(),
                                         [](unsigned char c) { return std::isalnum(c); });
        if (!digits(pid) || !digits(serial) || (dot != std::string::npos && !libzips)) continue;
        const pid_t owner = pid_t(std::stol(pid));
        if (owner == getpid() || owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
        unlinkat(dirfd(directory), entry->d_name, 0);
    }
    closedir(directory);
}

fs::path createScratchBeside(const fs::path& target) {
    for (int serial = 0;; ++serial) {
        const fs::path scratch =
            target.parent_path() / (kScratchPrefix + std::to_string(getpid()) + "-" + std::to_string(serial));
        const int descriptor = open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            close(descriptor);
            return scratch;
        }
        if (errno != EEXIST) failWriting(target);
    }
}

/// Puts what was written on the disk: the file's bytes before it is renamed into place, the folder's
/// entry after, so that a power cut leaves the old file or the new one, never an empty one.
void flush(const fs::path& file, int flags, const fs::path& target) {
    const int descriptor = open(file.empty() ? "." : file.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0) failWriting(target);
    const bool flushed = fsync(descriptor) == 0 || errno == EINVAL;  // some file systems flush no folder
    const int error = errno;
    close(descriptor);
    errno = error;
    if (!flushed) failWriting(target);
}

}  // namespace

std::string readFile(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (!error) {
        std::string bytes(size, '\0');
        std::ifstream stream(file, std::ios::binary);
        if (stream.read(bytes.data(), std::streamsize(size))) return bytes;
    }
    throw FileError("无法读取文件：" + file.string());
}

void replaceFile(const fs::path& named, const std::function<void(const fs::path&)>& write) {
    const fs::path target = followLinks(named);
    removeLeftScratch(target.parent_path());
    const fs::path scratch = createScratchBeside(target);
    try {
        try {
            write(scratch);
        } catch (const FileError& error) {
            // The operator knows the file by the name they gave, not by the scratch file's.
            std::string message = error.what();
            for (size_t at; (at = message.find(scratch.string())) != std::string::npos;)
                message.replace(at, scratch.string().size(), named.string());
            if (!readsAsChinese(message)) message = "无法写入文件：" + named.string();
            throw FileError(message);
        }
        std::error_code ignored;
        if (const auto old = fs::status(target, ignored); fs::is_regular_file(old))
            fs::permissions(scratch, old.permissions(), ignored);
        flush(scratch, O_RDONLY, named);
        if (std::rename(scratch.c_str(), target.c_str()) != 0) failWriting(named);
    } catch (...) {
        unlink(scratch.c_str());
        throw;
    }
    flush(target.parent_path(), O_RDONLY | O_DIRECTORY, named);
}

bool sameFile(const fs::path& a, const fs::path& b) {
    // A file is its device and its inode number; names are only ways to it.
    struct stat first {
    }, second{};
    if (a.empty() || b.empty() || stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void writeFile(const fs::path& target, std::string_view bytes) {
    replaceFile(target, [&](const fs::path& scratch) {
        std::ofstream stream(scratch, std::ios::binary);
        stream.write(bytes.data(), std::streamsize(bytes.size()));
        stream.close();
        if (!stream) failWriting(scratch);
    });
}

}  // namespace ovelin
