/*
 * Works out where temporary, data and cache files go. The temporary folder is made once and then
 * kept for the process, while the data and cache paths are worked out afresh on each call: an
 * override first, then the XDG variable, then the home folder, then /tmp.
 */
#include "platform/folders.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace ovelin {
namespace fs = std::filesystem;
namespace {

/// Removes the folder at exit, only in the process that made it (not in a forked child).
class PrivateFolder {
public:
    PrivateFolder() {
        std::error_code error;
        fs::path base = fs::temp_directory_path(error);
        if (error) base = "/tmp";
        std::string name = (base / "ovelin-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so the buffer must be writable, and `name` is
        // the real path only after this call.
        if (!mkdtemp(name.data())) throw FileError("无法建立临时文件夹：" + name);
        path_ = name;
        owner_ = getpid();
    }
    ~PrivateFolder() {
        if (getpid() != owner_) return;
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    pid_t owner_ = 0;
};

fs::path& dataOverride() {
    static fs::path folder;
    return folder;
}

fs::path& cacheOverride() {
    static fs::path folder;
    return folder;
}

}  // namespace

const fs::path& temporaryFolder() {
    // If the constructor throws, the static stays unmade and the next call tries again.
    static const PrivateFolder folder;
    return folder.path();
}

fs::path dataFolder() {
    if (!dataOverride().empty()) return dataOverride();
    // A relative value is passed over: XDG_DATA_HOME=data leads to the HOME branch.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && fs::path(data).is_absolute())
        return fs::path(data) / "ovelin";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "ovelin";
}

void setDataFolder(const fs::path& folder) { dataOverride() = folder; }

fs::path cacheFolder() {
    if (!cacheOverride().empty()) return cacheOverride();
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache && fs::path(cache).is_absolute())
        return fs::path(cache) / "ovelin";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".cache" / "ovelin";
}

void setCacheFolder(const fs::path& folder) { cacheOverride() = folder; }

}  // namespace ovelin
