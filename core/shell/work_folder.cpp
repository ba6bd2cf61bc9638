/*
 * Chooses a per-user folder for the buffer files, creates or examines it, and deletes what a run
 * left behind. workFolderPath only computes a name; prepareWorkFolder decides whether that name
 * may be used. setBufferPaths then stores the two file names in the ShellState, where
 * removeBufferFiles finds them together with the work items.
 */
#include "core/shell/work_folder.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace lumik {

// The uid keeps users apart in a shared temporary folder: "/tmp" and 1000 give "/tmp/lumik-1000".
std::string workFolderPath(const std::string& runtimeDirectory, const std::string& temporaryDirectory,
                           unsigned long uid) {
    if (!runtimeDirectory.empty()) {
        return (std::filesystem::path(runtimeDirectory) / "lumik").string();
    }
    return (std::filesystem::path(temporaryDirectory) / ("lumik-" + std::to_string(uid))).string();
}

std::string workFolderPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code failed;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(failed);
    if (failed) {
        temporary = "/tmp";
    }
    // An unset variable is passed as an empty string, so unset and empty both lead to the
    // temporary folder.
    return workFolderPath(runtime != nullptr ? runtime : "", temporary.string(), static_cast<unsigned long>(geteuid()));
}

WorkFolderCheck prepareWorkFolder(const std::string& path) {
    WorkFolderCheck check;
    // Creating first and examining only on EEXIST makes the existence test and the creation one
    // step, so nothing can appear between them.
    if (::mkdir(path.c_str(), 0700) == 0) {
        // The umask may have taken bits away, never added any; make the mode exact.
        if (::chmod(path.c_str(), 0700) != 0) {
            // The new folder stays on disk here, though usable and created are both still false.
            check.problem = path + ": cannot set the mode 0700: " + std::strerror(errno);
            return check;
        }
        check.usable = true;
        check.created = true;
        return check;
    }
    if (errno != EEXIST) {
        check.problem = path + ": cannot be created: " + std::strerror(errno);
        return check;
    }
    // Something of that name exists: look at it without following a link.
    struct stat found {};
    if (::lstat(path.c_str(), &found) != 0) {
        check.problem = path + ": cannot be examined: " + std::strerror(errno);
        return check;
    }
    // lstat reports the link itself, so the folder test below would refuse it too; this one gives
    // the exact reason.
    if (S_ISLNK(found.st_mode)) {
        check.problem = path + " is a symbolic link";
        return check;
    }
    if (!S_ISDIR(found.st_mode)) {
        check.problem = path + " is not a folder";
        return check;
    }
    if (found.st_uid != ::geteuid()) {
        check.problem = path + " belongs to user " + std::to_string(found.st_uid) + ", not to this user";
        return check;
    }
    // created stays false, which lets the caller tell a folder that was already there from a new
    // one.
    check.usable = true;
    return check;
}

void setBufferPaths(ShellState& shell, const std::string& folder) {
    const std::filesystem::path base(folder);
    shell.trimmedPicturePath = (base / "LumikBuf1.bmp").string();
    shell.convertedPicturePath = (base / "LumikBuf2.bmp").string();
}

void removeBufferFiles(const ShellState& shell) {
    for (const std::string* path : {&shell.trimmedPicturePath, &shell.convertedPicturePath}) {
        // An empty path means that setBufferPaths has not named the file yet.
        if (path->empty()) {
            continue;
        }
        std::error_code ignored;
        // Only a file of exactly that name; a folder of that name is left alone.
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(*path, ignored))) {
            std::filesystem::remove(*path, ignored);
        }
    }
    for (const std::string& item : shell.workItems) {
        std::error_code ignored;
        // A link is removed itself, never what it points to.
        std::filesystem::remove_all(item, ignored);
    }
}

void addWorkItem(ShellState& shell, const std::string& path) {
    // One entry per path, compared as plain text, so adding the same item twice changes nothing.
    if (std::find(shell.workItems.begin(), shell.workItems.end(), path) == shell.workItems.end()) {
        shell.workItems.push_back(path);
    }
}

void forgetWorkItem(ShellState& shell, const std::string& path) {
    shell.workItems.erase(std::remove(shell.workItems.begin(), shell.workItems.end(), path), shell.workItems.end());
}

}  // namespace lumik
