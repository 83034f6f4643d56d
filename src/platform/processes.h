#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Starting other programs. A program is started from a list of arguments, never through a shell,
// so a path with blanks or quotes is one argument and nothing in it is interpreted.

namespace ovelin {

/// Starts `arguments[0]` (looked up in PATH when it has no "/") with the rest as its arguments and
/// does not wait for it. False when it could not be started; the started program is not our child,
/// so it outlives us and leaves nothing to reap.
bool startProcess(const std::vector<std::string>& arguments);

/// Opens a folder in the desktop's file manager. False when the folder does not exist or no file
/// manager could be started.
bool openFolder(const std::filesystem::path& folder);

/// What starts processes: the test driver records the requests in place of running them.
using ProcessStarter = std::function<bool(const std::vector<std::string>& arguments)>;
/// Installs a starter and returns the one it replaces; an empty one restores the real one.
ProcessStarter installProcessStarter(ProcessStarter starter);

}  // namespace ovelin
