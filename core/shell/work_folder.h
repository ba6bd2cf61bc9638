// The work folder that holds the two buffer files: private to the user, never a shared fixed path.
#pragma once

#include <string>

#include "core/shell/shell_state.h"

namespace lumik {

// Where the work folder lies: runtimeDirectory + "/lumik" when runtimeDirectory is not empty (the
// user's $XDG_RUNTIME_DIR), else "lumik-<uid>" in temporaryDirectory.
std::string workFolderPath(const std::string& runtimeDirectory, const std::string& temporaryDirectory,
                           unsigned long uid);

// workFolderPath from this process's environment, temporary folder and user.
std::string workFolderPath();

// How the work folder was found.
struct WorkFolderCheck {
    bool usable = false;
    bool created = false;
    std::string problem;  // why it cannot be used, for developers
};

// Creates the folder with mode 0700 when nothing of that name exists. A folder of that name that
// belongs to the user is taken as it is. A symbolic link, anything that is not a folder, or a folder
// of another user is refused, and nothing is touched.
WorkFolderCheck prepareWorkFolder(const std::string& path);

// Names the buffer files "LumikBuf1.bmp" (trimmed picture) and "LumikBuf2.bmp" (converted JPEG)
// in folder.
void setBufferPaths(ShellState& shell, const std::string& folder);

// Deletes the buffer files that exist, and every work item with all it holds; a missing one is
// skipped without a word.
void removeBufferFiles(const ShellState& shell);

// Keeps a file or folder the run made in the work folder among the shell's work items, or lets it go
// from them (once it is deleted, or kept for good).
void addWorkItem(ShellState& shell, const std::string& path);
void forgetWorkItem(ShellState& shell, const std::string& path);

}  // namespace lumik
