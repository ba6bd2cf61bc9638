#include "launchers/lumik_setup/start_installer.h"

#include <optional>

#include "installer/install_steps.h"
#include "installer/support_files.h"

namespace lumik::launchers {

bool startInstaller(const std::string& startFolder, bool isJapanese, installer::InstallFiles& files,
                    installer::MessagePort& messages, const ProgramStarter& startProgram) {
    const std::string mainBody = startFolder + "/" + std::string(installer::mainBodyFolder);
    const std::string library(installer::runtimeLibraryFile);
    auto started = [&]() -> bool {
        const std::optional<std::string> rootLibrary = installer::findName(files, startFolder, library);
        if (!rootLibrary) {
            return false;
        }
        // The copy in MainBody is replaced by a new file, not rewritten in place: a program that has it
        // loaded (this one, when the root's name differs in case) keeps the old one intact.
        const std::string target = mainBody + "/" + library;
        files.removeFile(target);
        if (!files.copyFile(startFolder + "/" + *rootLibrary, target) ||
            !files.setNormal(startFolder + "/" + *rootLibrary)) {
            return false;
        }
        const std::optional<std::string> setupCore = installer::findName(files, mainBody, installer::installerFile);
        return setupCore && startProgram(mainBody + "/" + *setupCore, mainBody);
    };
    if (started()) {
        return true;
    }
    installer::showInstallMessage(messages, installer::InstallMessage::trouble, isJapanese);
    return false;
}

}  // namespace lumik::launchers
