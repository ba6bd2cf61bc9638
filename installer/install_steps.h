// The install steps of SetupCore without its window: the presence check, the copies into the system
// folder, LumikRun copied up into the root, the root's clean-up, the attributes and the closing message.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/install_files.h"
#include "installer/install_messages.h"

namespace lumik::installer {

// The files of the installation, by the names they have in MainBody and in the root.
inline constexpr std::string_view programStarterFile = "LumikRun";
inline constexpr std::string_view installerStarterFile = "LumikSetup";
inline constexpr std::string_view installerFile = "SetupCore";
inline constexpr std::string_view englishBuildFile = "LumikE";
inline constexpr std::string_view japaneseBuildFile = "LumikJ";
inline constexpr std::string_view mainBodyFolder = "MainBody";
inline constexpr std::string_view toolsFolder = "tools";
inline constexpr std::string_view horizontalCursorFile = "HVCross.ico";
inline constexpr std::string_view slantCursorFile = "45Cross.ico";

// The values held while the installer runs.
struct InstallerState {
    std::string sourceFolder;               // the current folder at start: root/MainBody
    std::string installRoot;                // the folder that holds sourceFolder
    std::string systemFolder;               // empty when it cannot be determined
    bool isJapanese = false;                // the language of the closing message
    std::vector<std::string> supportFiles;  // the fourteen names in slot order
    std::string runtimeLibraryFile;         // slot 7
};

// The folder that holds sourceFolder, whatever sourceFolder is called.
std::string installRootOf(const std::string& sourceFolder);

// The values from the system: the system folder, the language, the current folder and the folder that
// holds it, the fourteen support files.
InstallerState gatherInstallerState();

enum class InstallOutcome { completed, troubled };

class Installer {
public:
    // The event loop runs this often before the root's clean-up, so that the starter has ended.
    static constexpr int cleanUpPasses = 100;
    // How often the removals of the root's clean-up are tried before the installation gives up.
    static constexpr int cleanUpTries = 5;

    Installer(InstallerState state, InstallFiles& files, MessagePort& messages,
              std::function<void()> runEventLoopOnce);

    // Every step from the presence check to the end, then the completion message; at the first step
    // that fails, the trouble message and nothing more. A system folder that cannot be determined
    // fails before anything is changed.
    InstallOutcome install();

    // The steps one by one; each says whether it succeeded and shows nothing.
    bool checkPresence();       // every support file in sourceFolder, the case of letters aside
    bool copySupportFiles();    // each one the system folder lacks, under any case, copied there
    bool copyProgramStarter();  // LumikRun copied up into the root
    bool cleanRoot();           // the root's run-time library and LumikSetup removed
    bool setAttributes();       // support files hidden, the installation read-only, SetupCore normal

    const InstallerState& state() const { return state_; }

private:
    bool removeRootFiles();
    std::string sourcePath(std::string_view name) const;

    InstallerState state_;
    InstallFiles& files_;
    MessagePort& messages_;
    std::function<void()> runEventLoopOnce_;
    // The support files by the names under which sourceFolder holds them, in slot order.
    std::vector<std::string> sourceNames_;
};

}  // namespace lumik::installer
