/*
 * Starts programs detached from this process, through a starter that can be swapped. startProcess
 * and openFolder both go through the installed starter, which is startDetached unless another was
 * put in. That one finds the file, forks twice and learns the outcome from the middle process's
 * exit status and a pipe.
 */
#include "platform/processes.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace ovelin {
namespace fs = std::filesystem;
namespace {

/// The file that execv would run for `program`, found the way a shell finds it.
std::string locate(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string_view rest = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // An empty entry in PATH means the current folder: "/usr/bin::/opt" tries /usr/bin, then
        // ".", then /opt.
        const fs::path candidate = fs::path(folder.empty() ? "." : std::string(folder)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

/// Starts the program as a grandchild, so that it is nobody's child once the middle process has
/// gone. A pipe closed on exec tells whether exec succeeded.
bool startDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    // The lookup and the argument array are finished before the fork, because they allocate
    // memory, which a forked child of a threaded process may not safely do.
    const std::string file = locate(arguments.front());
    if (file.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int report[2];
    // Close-on-exec makes a successful execv shut the program's write end, so the reader sees end
    // of file. A failed one sends its errno first.
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t middle = fork();
    if (middle < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (middle == 0) {
        // Only async-signal-safe calls from here on.
        setsid();
        const pid_t program = fork();
        if (program == 0) {
            execv(file.c_str(), argv.data());
            const int failure = errno;
            [[maybe_unused]] const auto written = write(report[1], &failure, sizeof failure);
            _exit(127);
        }
        _exit(program < 0 ? 1 : 0);
    }
    // Our own write end has to go before the read below, or end of file would never come.
    close(report[1]);
    int status = 0;
    // Reaps the middle process, which exits right after its fork, so this wait is short. A signal
    // may interrupt it, hence the retry.
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int failure = 0;
    ssize_t got;
    while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    // Both checks are needed. When the second fork fails, the pipe is empty (got is 0) but the
    // status is 1; when execv fails, the status is 0 but got is sizeof(int).
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

ProcessStarter& starter() {
    static ProcessStarter current = startDetached;
    return current;
}

}  // namespace

bool startProcess(const std::vector<std::string>& arguments) {
    // An installed starter is never called with an empty list.
    return !arguments.empty() && starter()(arguments);
}

bool openFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return false;
    return startProcess({"xdg-open", fs::absolute(folder, error).string()});
}

ProcessStarter installProcessStarter(ProcessStarter replacement) {
    ProcessStarter previous = std::move(starter());
    // Gives the moved-from starter a definite value again, so it is never left empty.
    starter() = replacement ? std::move(replacement) : ProcessStarter(startDetached);
    return previous;
}

}  // namespace ovelin
