/*
 * Checks the clock, the temporary and data folders, and the starting of other programs. Much of
 * this is state of the whole process, so the tests put back what they change: SetClock and
 * ScopedVariable at the end of their scope, the data folder and the process starter by an explicit
 * call.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "environment.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {
using namespace std::chrono_literals;

TEST(Clock, ASetClockMovesOnlyWhenToldAndGivesBackTheOldOne) {
    Clock* system = &clock();
    {
        const WallTime start = WallTime{} + 1000h;
        SetClock fixed(start);
        EXPECT_EQ(&clock(), &fixed);
        // Made after the clock is set, so that it starts and is read on the same clock.
        const Stopwatch watch;
        EXPECT_EQ(watch.ms(), 0);
        fixed.advance(Milliseconds(1500));
        EXPECT_EQ(watch.ms(), 1500);
        EXPECT_EQ(watch.seconds(), 1.5);
        EXPECT_EQ(now(), start + 1500ms);
    }
    EXPECT_EQ(&clock(), system);
    // The system clock moves by itself, so all that can be expected is that it does not run
    // backwards.
    const double before = elapsedMs();
    EXPECT_GE(elapsedMs(), before);
}

TEST(TemporaryFolder, IsPrivateAndTheSameEachTime) {
    const auto& folder = temporaryFolder();
    EXPECT_EQ(&folder, &temporaryFolder());
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The mask leaves the permission bits: full access for the owner and none for others.
    EXPECT_EQ(status.st_mode & 0777, 0700);
}

TEST(DataFolder, FollowsTheUsersDataFolderUnlessPointedElsewhere) {
    const test::ScopedVariable home("HOME", "/home/user");
    {
        const test::ScopedVariable data("XDG_DATA_HOME", "/data");
        EXPECT_EQ(dataFolder(), "/data/ovelin");
        setDataFolder("/shipped");
        EXPECT_EQ(dataFolder(), "/shipped");
        // An empty path withdraws the override, which would otherwise win over the variables
        // checked below.
        setDataFolder({});
    }
    const test::ScopedVariable data("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(dataFolder(), "/home/user/.local/share/ovelin");
}

TEST(Processes, AnArgumentWithBlanksAndQuotesIsOneArgument) {
    const test::ScratchFolder folder;
    // A shell would split this at the blanks and act on the quotes, the semicolon and the
    // substitution. Passed on untouched, it is one file name, so the folder ends up with exactly
    // one entry.
    const auto target = folder / "a 'b' \"c\"; $(rm -rf x)";
    ASSERT_TRUE(startProcess({"touch", target.string()}));
    // The started program is not ours to wait for: look until its file appears.
    for (int tries = 0; tries < 500 && !std::filesystem::exists(target); ++tries)
        std::this_thread::sleep_for(10ms);
    // By now the file has had up to 500 looks, 10 ms apart, about five seconds, to appear.
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    EXPECT_FALSE(startProcess({"ovelin-no-such-program"}));
    EXPECT_FALSE(startProcess({(folder / "missing").string()}));
    EXPECT_FALSE(startProcess({}));
}

TEST(Processes, TheFolderOpenerOpensOnlyFoldersThatExist) {
    const test::ScratchFolder folder;
    std::vector<std::vector<std::string>> started;
    // Records the arguments and reports success without starting anything. The previous starter is
    // returned and has to be installed again before `started`, which the lambda refers to, goes
    // out of scope.
    const auto real = installProcessStarter([&](const std::vector<std::string>& arguments) {
        started.push_back(arguments);
        return true;
    });
    EXPECT_TRUE(openFolder(folder.path()));
    EXPECT_FALSE(openFolder(folder / "missing"));
    writeFile(folder / "file", "");
    EXPECT_FALSE(openFolder(folder / "file"));
    installProcessStarter(real);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", folder.path().string()}));
}

}  // namespace
}  // namespace ovelin
