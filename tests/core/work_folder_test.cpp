// The private work folder: where it lies, how it is made, and what is refused without being touched.
#include "core/shell/work_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/bmp_builder.h"

namespace lumik {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Uses lstat, so a symbolic link would report its own mode and not its target's. The mask drops
// the file type and keeps the permission, set-id and sticky bits. If lstat fails, the zeroed
// struct makes the result 0.
mode_t modeOf(const fs::path& path) {
    struct stat found {};
    EXPECT_EQ(::lstat(path.c_str(), &found), 0);
    return found.st_mode & 07777;
}

// A runtime folder that is set wins, and the user id then plays no part in the path. In the
// temporary folder, which users share, the id keeps their folders apart.
TEST(WorkFolderPath, RuntimeFolderWhenSetElseTheUsersFolderInTheTemporaryFolder) {
    EXPECT_EQ(workFolderPath("/run/user/1000", "/tmp", 1000), "/run/user/1000/lumik");
    EXPECT_EQ(workFolderPath("", "/tmp", 1000), "/tmp/lumik-1000");
    EXPECT_EQ(workFolderPath("", "/var/tmp", 0), "/var/tmp/lumik-0");
}

TEST(PrepareWorkFolder, CreatesAMissingFolderPrivateToTheUser) {
    TempFolder temp;
    const fs::path folder = temp.path() / "lumik";
    // The umask belongs to the whole process, so it is put back right after the call, before any
    // check. With 0 nothing is masked out, and the 0700 found below must come from the mode the
    // code itself asked for.
    const mode_t previous = ::umask(0);  // a careless umask must not widen the folder
    const WorkFolderCheck check = prepareWorkFolder(folder.string());
    ::umask(previous);
    EXPECT_TRUE(check.usable) << check.problem;
    EXPECT_TRUE(check.created);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(modeOf(folder), 0700u);
}

// The mode 0750 differs from the 0700 of a new folder, so finding it unchanged shows that an
// existing folder is not adjusted. The file inside must survive as well.
TEST(PrepareWorkFolder, TakesTheUsersOwnFolderAsItIs) {
    TempFolder temp;
    const fs::path folder = temp.path() / "lumik";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0750);
    testing::writeFile(folder / "LumikBuf1.bmp", {1, 2, 3});
    const WorkFolderCheck check = prepareWorkFolder(folder.string());
    EXPECT_TRUE(check.usable) << check.problem;
    EXPECT_FALSE(check.created);
    EXPECT_EQ(modeOf(folder), 0750u);
    EXPECT_EQ(testing::readFile(folder / "LumikBuf1.bmp").size(), 3u);
}

// The target is a folder of the same user, so the link alone is the reason for the refusal.
TEST(PrepareWorkFolder, RefusesASymbolicLinkAndLeavesItsTargetAlone) {
    TempFolder temp;
    const fs::path target = temp.path() / "elsewhere";
    fs::create_directory(target);
    ::chmod(target.c_str(), 0755);
    const fs::path folder = temp.path() / "lumik";
    fs::create_directory_symlink(target, folder);
    const WorkFolderCheck check = prepareWorkFolder(folder.string());
    EXPECT_FALSE(check.usable);
    EXPECT_NE(check.problem.find("symbolic link"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(folder));
    EXPECT_EQ(modeOf(target), 0755u);
}

TEST(PrepareWorkFolder, RefusesAFileOfThatName) {
    TempFolder temp;
    const fs::path folder = temp.path() / "lumik";
    testing::writeFile(folder, {7});
    const WorkFolderCheck check = prepareWorkFolder(folder.string());
    EXPECT_FALSE(check.usable);
    EXPECT_NE(check.problem.find("not a folder"), std::string::npos);
    // The single byte is still there, so the file was neither replaced nor emptied.
    EXPECT_EQ(testing::readFile(folder), std::vector<std::uint8_t>{7});
}

TEST(PrepareWorkFolder, RefusesAFolderOfAnotherUser) {
    // chown to another user needs root, so for ordinary users the test is skipped and not failed.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    TempFolder temp;
    const fs::path folder = temp.path() / "lumik";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    const WorkFolderCheck check = prepareWorkFolder(folder.string());
    EXPECT_FALSE(check.usable);
    EXPECT_NE(check.problem.find("belongs to user 65534"), std::string::npos);
}

// The parent folder is missing too, and only the last level would be created. This fails for root
// as well, which a folder without write permission would not.
TEST(PrepareWorkFolder, ReportsAFolderThatCannotBeCreated) {
    TempFolder temp;
    const WorkFolderCheck check = prepareWorkFolder((temp.path() / "missing" / "lumik").string());
    EXPECT_FALSE(check.usable);
    EXPECT_NE(check.problem.find("cannot be created"), std::string::npos);
}

TEST(BufferFiles, AreNamedInTheFolderAndRemovedWhenPresent) {
    TempFolder temp;
    ShellState shell;
    setBufferPaths(shell, temp.path().string());
    EXPECT_EQ(shell.trimmedPicturePath, (temp.path() / "LumikBuf1.bmp").string());
    EXPECT_EQ(shell.convertedPicturePath, (temp.path() / "LumikBuf2.bmp").string());

    removeBufferFiles(shell);  // neither exists: nothing happens
    testing::writeFile(shell.trimmedPicturePath, {1});
    testing::writeFile(shell.convertedPicturePath, {2});
    // A file of another name in the same folder shows that only the two buffer files are removed,
    // not the folder's whole content.
    testing::writeFile(temp.file("other.bmp"), {3});
    removeBufferFiles(shell);
    EXPECT_FALSE(fs::exists(shell.trimmedPicturePath));
    EXPECT_FALSE(fs::exists(shell.convertedPicturePath));
    EXPECT_TRUE(fs::exists(temp.file("other.bmp")));
}

}  // namespace
}  // namespace lumik
