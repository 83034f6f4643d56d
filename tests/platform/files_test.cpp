/*
 * Checks replacing and reading files, telling whether two paths are one file, and converting
 * UTF-8. The file tests work on the real file system, each in a scratch folder of its own.
 * replaceFile gives its writer a scratch path beside the target, and the old file stays until the
 * writer has succeeded; writeFile is held to the same promise. Where a test needs a process that
 * has ended, or a limit that must not bind the test program itself, it forks a child.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/utf8.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

TEST(Files, AFailedWriteLeavesTheOldFileWholeAndNothingElse) {
    const test::ScratchFolder folder;
    writeFile(folder / "稿件", "old");
    const auto failHalfway = [](const std::filesystem::path& scratch) {
        // The temporary stream is closed at the end of this statement, so the partial file is on
        // disk when the exception is thrown.
        std::ofstream(scratch) << "half";
        throw FileError("full");
    };
    EXPECT_THROW(replaceFile(folder / "稿件", failHalfway), FileError);
    EXPECT_EQ(readFile(folder / "稿件"), "old");
    // The one entry is the target; the half-written scratch file is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    EXPECT_THROW(writeFile(folder / "missing/file", "new"), FileError);
    EXPECT_THROW(readFile(folder.path()), FileError);
}

TEST(Files, WritingThroughALinkReplacesTheFileItLeadsTo) {
    const test::ScratchFolder folder;
    std::filesystem::create_directory(folder / "作业");
    writeFile(folder / "作业/稿件.ovl", "old");
    // A relative target is resolved from the folder that holds the link. Renaming a new file onto
    // a link would replace the link itself, so the chain has to be followed to its end before
    // writing.
    std::filesystem::create_symlink("作业/稿件.ovl", folder / "链接.ovl");
    std::filesystem::create_symlink("链接.ovl", folder / "链接的链接.ovl");
    writeFile(folder / "链接的链接.ovl", "new");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "链接.ovl"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "链接的链接.ovl"));
    EXPECT_EQ(readFile(folder / "作业/稿件.ovl"), "new");
    // The scratch file was made beside the file, not beside the link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "作业"), {}), 1);
}

TEST(Files, ScratchFilesOfProcessesNoLongerRunningAreRemovedWhenSavingBesideThem) {
    const test::ScratchFolder folder;
    const pid_t gone = fork();
    // _exit leaves the child without running the exit handlers it inherited from the test program.
    if (gone == 0) _exit(0);
    // Until it is reaped, the child remains a zombie whose id still exists, so the name of a dead
    // process can be used only after this wait.
    waitpid(gone, nullptr, 0);
    // A scratch name holds the id of the process that made it, which is how leftovers are told
    // from files still in use.
    const std::string dead = ".ovelin-" + std::to_string(gone) + "-0";
    const std::string zips = dead + ".a1B2c3";  // where libzip writes the archive first
    const std::string ours = ".ovelin-" + std::to_string(getpid()) + "-7";
    const std::string living = ".ovelin-1-0";  // init runs as long as the machine does
    for (const std::string& name :
         {dead, zips, ours, living, std::string(".ovelin-notes"), std::string("稿件.ovl")})
        std::ofstream(folder / name) << "x";
    writeFile(folder / "稿件.ovl", "new");
    EXPECT_FALSE(std::filesystem::exists(folder / dead));
    EXPECT_FALSE(std::filesystem::exists(folder / zips));
    // Kept are the files of this process and of another running one, and a name with no process id
    // after the prefix.
    for (const std::string& name : {ours, living, std::string(".ovelin-notes")})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
}

TEST(Files, AWriteThatFailsNamesTheFileAndNotItsScratch) {
    const test::ScratchFolder folder;
    // A file that may grow no larger than a kilobyte fails as a full disk does, halfway.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal ends the process when the limit is passed; ignored, it lets the
        // write fail with an error instead.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &small);
        try {
            writeFile(folder / "稿件.ovl", std::string(1 << 20, 'x'));
        } catch (const FileError& error) {
            const std::string message = error.what();
            // The exit status carries the verdict to the parent: 0 for a good message, 2 for a
            // wrong one, and 1 below if no FileError was caught.
            _exit(message.find("稿件.ovl") != std::string::npos &&
                          message.find(".ovelin-") == std::string::npos &&
                          message.find("（") != std::string::npos
                      ? 0
                      : 2);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Fails if a signal ended the child, in which case there is no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0);
    // So does a writer's own message that names the scratch file.
    try {
        // The writer knows only the scratch path, so the name in its message has to be exchanged
        // for the target's on the way out.
        replaceFile(folder / "稿件.ovl", [](const std::filesystem::path& scratch) {
            throw FileError("无法写入文件：" + scratch.string() + "（磁盘已满）");
        });
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "无法写入文件：" + (folder / "稿件.ovl").string() + "（磁盘已满）");
    }
}

TEST(Files, KnowsOneFileByAnyOfItsNames) {
    const test::ScratchFolder folder;
    writeFile(folder / "稿件.pdf", "a");
    writeFile(folder / "其他.pdf", "a");
    std::filesystem::create_directory(folder / "子");
    std::filesystem::create_symlink("../稿件.pdf", folder / "子/链接.pdf");
    std::filesystem::create_hard_link(folder / "稿件.pdf", folder / "硬链接.pdf");
    const auto source = folder / "稿件.pdf";
    EXPECT_TRUE(sameFile(source, source));
    EXPECT_TRUE(sameFile(source, folder / "子/../稿件.pdf"));
    EXPECT_TRUE(sameFile(source, folder / "子/链接.pdf"));
    EXPECT_TRUE(sameFile(source, folder / "硬链接.pdf"));
    EXPECT_FALSE(sameFile(source, folder / "其他.pdf"));  // the same bytes are another file
    EXPECT_FALSE(sameFile(source, folder / "没有.pdf"));
    // A path that leads to no file is not the same file even as itself.
    EXPECT_FALSE(sameFile(folder / "没有.pdf", folder / "没有.pdf"));
    EXPECT_FALSE(sameFile(source, ""));
}

TEST(Utf8, RoundTripsAndReplacesWhatIsMalformed) {
    EXPECT_EQ(decodeUtf8("aé印😀"), U"aé印😀");
    EXPECT_EQ(encodeUtf8(U"aé印😀"), "aé印😀");
    // In turn a lone continuation byte, an overlong form, a sequence cut short, an encoded
    // surrogate and a byte that UTF-8 never uses. Each input becomes a single replacement
    // character, even the one of three bytes.
    for (const char* malformed : {"\x80", "\xC0\x80", "\xE5\x8D", "\xED\xA0\x80", "\xFF"})
        EXPECT_EQ(decodeUtf8(malformed), U"\uFFFD");
}

}  // namespace
}  // namespace ovelin
