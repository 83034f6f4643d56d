#pragma once

#include <filesystem>

// The folders the program keeps its files in.

namespace ovelin {

/// A folder private to this process (mode 0700), made on first use and removed with all it holds
/// when the process exits normally. Throws FileError when it cannot be made.
const std::filesystem::path& temporaryFolder();

/// Where the add-in's data lies: XDG_DATA_HOME/ovelin, or ~/.local/share/ovelin. Not created here.
std::filesystem::path dataFolder();
/// Points the data folder elsewhere; an empty path goes back to the user's own.
void setDataFolder(const std::filesystem::path& folder);

/// Where the program keeps what it can make again: XDG_CACHE_HOME/ovelin, or ~/.cache/ovelin. Not
/// created here.
std::filesystem::path cacheFolder();
/// Points the cache folder elsewhere; an empty path goes back to the user's own.
void setCacheFolder(const std::filesystem::path& folder);

}  // namespace ovelin
