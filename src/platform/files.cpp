#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace ovelin {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void failWriting(const fs::path& target) {
    throw FileError("无法写入文件：" + target.string() + "（" + std::strerror(errno) + "）");
}

fs::path createScratchBeside(const fs::path& target) {
    for (int serial = 0;; ++serial) {
        const fs::path scratch =
            target.parent_path() / (".ovelin-" + std::to_string(getpid()) + "-" + std::to_string(serial));
        const int descriptor = open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            close(descriptor);
            return scratch;
        }
        if (errno != EEXIST) failWriting(target);
    }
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

void replaceFile(const fs::path& target, const std::function<void(const fs::path&)>& write) {
    const fs::path scratch = createScratchBeside(target);
    try {
        write(scratch);
        std::error_code ignored;
        if (const auto old = fs::status(target, ignored); fs::is_regular_file(old))
            fs::permissions(scratch, old.permissions(), ignored);
        if (std::rename(scratch.c_str(), target.c_str()) != 0) failWriting(target);
    } catch (...) {
        unlink(scratch.c_str());
        throw;
    }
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
        if (!stream) failWriting(target);
    });
}

}  // namespace ovelin
