/*
 * Gathers the folders, the language and the file names, then runs the installation on them as a
 * chain in which each step starts only if the one before it succeeded. The presence check fills
 * sourceNames_, which the copy into the system folder and the attribute step read, and refill when
 * it is incomplete. Installer changes files through InstallFiles and reports through MessagePort,
 * so the chain can run without touching the real system.
 */
#include "installer/install_steps.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "installer/support_files.h"
#include "platform/platform.h"

namespace lumik::installer {

namespace fs = std::filesystem;

std::string installRootOf(const std::string& sourceFolder) {
    fs::path folder = fs::path(sourceFolder).lexically_normal();
    // "/a/MainBody/" has an empty last part, so one parent_path gives "/a/MainBody" and the next
    // "/a"; without this step the root would be MainBody itself.
    if (!folder.has_filename()) {
        folder = folder.parent_path();  // given with a trailing separator
    }
    return folder.parent_path().string();
}

InstallerState gatherInstallerState() {
    InstallerState state;
    state.systemFolder = platform::systemFolder();
    state.isJapanese = isJapanIgnoringCase(platform::englishCountryName());
    std::error_code error;
    // With an error code a failure gives an empty path instead of an exception, and install() then
    // stops before its first step.
    state.sourceFolder = fs::current_path(error).string();
    state.installRoot = installRootOf(state.sourceFolder);
    state.supportFiles.assign(supportFileNames.begin(), supportFileNames.end());
    state.runtimeLibraryFile = std::string(runtimeLibraryFile);
    return state;
}

// The file layer and the message port are held by reference and must outlive the installer. The
// event loop function must not be empty, since calling an empty one throws.
Installer::Installer(InstallerState state, InstallFiles& files, MessagePort& messages,
                     std::function<void()> runEventLoopOnce)
    : state_(std::move(state)), files_(files), messages_(messages), runEventLoopOnce_(std::move(runEventLoopOnce)) {}

InstallOutcome Installer::install() {
    bool done = false;
    // Nothing may be written to a folder that is not known: "/" and a file name is no system folder.
    if (!state_.systemFolder.empty() && !state_.sourceFolder.empty() && checkPresence()) {
        try {
            // The attributes come last because they make the root read-only, after the copy into
            // it and the removals from it.
            done = copySupportFiles() && copyProgramStarter() && cleanRoot() && setAttributes();
        } catch (const std::exception&) {
            // A step that throws counts as failed, so the closing message is still shown.
            done = false;
        }
    }
    showInstallMessage(messages_, done ? InstallMessage::completion : InstallMessage::trouble, state_.isJapanese);
    return done ? InstallOutcome::completed : InstallOutcome::troubled;
}

bool Installer::checkPresence() {
    // Starting afresh keeps slot n here paired with slot n of supportFiles when the check is
    // repeated.
    sourceNames_.clear();
    for (const std::string& name : state_.supportFiles) {
        std::optional<std::string> found = findName(files_, state_.sourceFolder, name);
        if (!found) {
            return false;
        }
        sourceNames_.push_back(*found);
    }
    return true;
}

bool Installer::copySupportFiles() {
    // Lets the step be called on its own: a check never made, or one that stopped early, leaves
    // fewer names than support files and is made again.
    if (sourceNames_.size() != state_.supportFiles.size() && !checkPresence()) {
        return false;
    }
    // The system folder is ours and may not exist before the first installation.
    if (!files_.createFolder(state_.systemFolder)) {
        return false;
    }
    for (std::size_t slot = 0; slot < state_.supportFiles.size(); ++slot) {
        const std::string& name = state_.supportFiles[slot];
        // A support file already there is never replaced, whatever its version or the case of its name.
        if (findName(files_, state_.systemFolder, name)) {
            continue;
        }
        // Read under the name the source folder really holds, written under the listed one:
        // "ABC.DLL" found for "abc.dll" arrives as "abc.dll".
        if (!files_.copyFile(sourcePath(sourceNames_[slot]), state_.systemFolder + "/" + name)) {
            return false;
        }
    }
    return true;
}

bool Installer::copyProgramStarter() {
    return files_.copyFile(sourcePath(programStarterFile), state_.installRoot + "/" + std::string(programStarterFile));
}

bool Installer::cleanRoot() {
    // The starter ends right after starting the installer; give it the time to.
    for (int pass = 0; pass < cleanUpPasses; ++pass) {
        runEventLoopOnce_();
    }
    for (int attempt = 0; attempt < cleanUpTries; ++attempt) {
        if (removeRootFiles()) {
            return true;
        }
    }
    return false;
}

bool Installer::removeRootFiles() {
    // The attributes are reset first, as a read-only file can refuse removal; if that fails, no
    // removal is tried.
    auto removeNormal = [this](const std::string& path) { return files_.setNormal(path) && files_.removeFile(path); };
    // Gone after an earlier try: then only LumikSetup is left to remove.
    if (std::optional<std::string> library = findName(files_, state_.installRoot, state_.runtimeLibraryFile)) {
        if (!removeNormal(state_.installRoot + "/" + *library)) {
            return false;
        }
    }
    return removeNormal(state_.installRoot + "/" + std::string(installerStarterFile));
}

bool Installer::setAttributes() {
    if (sourceNames_.size() != state_.supportFiles.size() && !checkPresence()) {
        return false;
    }
    for (const std::string& name : sourceNames_) {
        // Uses the names as found, because the listed ones may differ in case from the files.
        if (!files_.setHidden(sourcePath(name))) {
            return false;
        }
    }
    const std::string tools = sourcePath(toolsFolder);
    // MainBody is sourceFolder itself, whatever it is called.
    return files_.setReadOnly(state_.installRoot) &&
           files_.setReadOnly(state_.installRoot + "/" + std::string(programStarterFile)) &&
           files_.setReadOnly(state_.sourceFolder) && files_.setReadOnly(sourcePath(japaneseBuildFile)) &&
           files_.setReadOnly(sourcePath(englishBuildFile)) && files_.setNormal(sourcePath(installerFile)) &&
           files_.setReadOnly(tools) && files_.setReadOnly(tools + "/" + std::string(horizontalCursorFile)) &&
           files_.setReadOnly(tools + "/" + std::string(slantCursorFile));
}

std::string Installer::sourcePath(std::string_view name) const { return state_.sourceFolder + "/" + std::string(name); }

}  // namespace lumik::installer
